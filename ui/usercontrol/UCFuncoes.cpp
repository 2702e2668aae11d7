/*
 * Holds the fixed catalogue of modules and rights and hands it out read-only, as whole lists or
 * one right looked up by code. TUserControl::CompletarDadosPadrao walks both lists before each
 * login dialog and inserts the rows whose code the database lacks, modules first and then rights.
 * Rows already there are matched by code alone and left as they are, so a name changed here
 * reaches only databases that do not have that code yet. The tables are constant and nothing
 * writes to them at run time.
 */
#include "ui/usercontrol/UCFuncoes.h"

namespace tarvo {

namespace {

// A right points to its module through ModCod, so a new module needs its row here before rights in
// Funcoes use its number. The names pass through QString::fromUtf8 on their way to the database,
// so the accented literals must stay UTF-8.
const TUCModuloInfo Modulos[] = {
    {1, "CONTROLE DE USUÁRIOS"},
    {2, "DOCUMENTOS FISCAIS"},
};

// One row for each distinct code, in ascending order: 1 to 17 in module 1 and 18 to 60 in module
// 2, without 38 and 42. Give a new right a code above the highest one in use.
// ConcederFuncoesNovasAoAdministrador grants the administrator's profile only codes above the mark
// kept in CONTROLE: with the mark at 60, a new 61 is granted at the next start, while a new 38
// would be inserted into UCFUNCOES but not granted. VincularPagamento has no row because it shares
// code 48 with CartaCorrecao.
const TUCFuncaoInfo Funcoes[] = {
    // FunCod                                FunNome                                       ModCod
    {UCFuncao::AcessoCadUsuario,           "ACESSO AO CADASTRO DE USUÁRIOS",                 1},
    {UCFuncao::IncluirUsuario,             "INCLUIR USUÁRIOS",                               1},
    {UCFuncao::AlterarUsuario,             "ALTERAR USUÁRIOS",                               1},
    {UCFuncao::ExcluirUsuario,             "EXCLUIR USUÁRIOS",                               1},
    {UCFuncao::RedefinirSenha,             "REDEFINIR SENHAS DE OUTROS USUÁRIOS",            1},
    {UCFuncao::AcessoCadPerfil,            "ACESSO AO CADASTRO DE PERFIL",                   1},
    {UCFuncao::AlterarPerfil,              "ALTERAR PERFIL",                                 1},
    {UCFuncao::ExcluirPerfil,              "EXCLUIR PERFIL",                                 1},
    {UCFuncao::IncluirPerfil,              "INCLUIR PERFIL",                                 1},
    {UCFuncao::AdicionarUsuarioPerfil,     "ADICIONAR USUÁRIOS NO PERFIL",                   1},
    {UCFuncao::RemoverUsuarioPerfil,       "REMOVER USUÁRIOS DO PERFIL",                     1},
    {UCFuncao::AdicionarPermissaoPerfil,   "ADICIONAR UMA PERMISSÃO AO PERFIL",              1},
    {UCFuncao::RemoverPermissaoPerfil,     "REMOVER UMA PERMISSÃO DO PERFIL",                1},
    // "PEFIL" is how the installed databases spell these two; the names are data, keep them.
    {UCFuncao::AdicionarPerfilUsuario,     "ADICIONAR UM PEFIL AO USUÁRIO",                  1},
    {UCFuncao::RemoverPerfilUsuario,       "REMOVER UM PEFIL DO USUÁRIO",                    1},
    {UCFuncao::AdicionarPermissaoUsuario,  "ADICIONAR UMA PERMISSÃO AO USUÁRIO",             1},
    {UCFuncao::RemoverPermissaoUsuario,    "REMOVER UMA PERMISSÃO DO USUÁRIO",               1},
    {UCFuncao::EnviarNotas,                "ENVIAR NOTAS",                                   2},
    {UCFuncao::CadastroEmails,             "CADASTRO DE EMAILS",                             2},
    {UCFuncao::InutilizarNumeros,          "INUTILIZAR NÚMERO DE NOTAS",                     2},
    {UCFuncao::SaidaGerarRetorno,          "NOTAS DE SAÍDA: GERAR RETORNO",                  2},
    {UCFuncao::SaidaTxtSefaz,              "NOTAS DE SAÍDA: TXT PADRÃO SEFAZ",               2},
    {UCFuncao::SaidaExcluirNota,           "NOTAS DE SAÍDA: EXCLUIR NOTA",                   2},
    {UCFuncao::SaidaChaveAcesso,           "NOTAS DE SAÍDA: CHAVE DE ACESSO",                2},
    {UCFuncao::SaidaConsultarSefaz,        "NOTAS DE SAÍDA: CONSULTAR SEFAZ",                2},
    {UCFuncao::SaidaImprimirDanfe,         "NOTAS DE SAÍDA: IMPRIMIR DANFE",                 2},
    {UCFuncao::SaidaCancelarNota,          "NOTAS DE SAÍDA: CANCELAR NOTA",                  2},
    {UCFuncao::SaidaVisualizarDanfe,       "NOTAS DE SAÍDA: VISUALIZAR DANFE",               2},
    {UCFuncao::SaidaXmlNota,               "NOTAS DE SAÍDA: XML DA NOTA",                    2},
    {UCFuncao::SaidaDistribuirXml,         "NOTAS DE SAÍDA: DISTRIBUIR XML",                 2},
    {UCFuncao::SaidaXmlCancelamento,       "NOTAS DE SAÍDA: XML DO CANCELAMENTO",            2},
    {UCFuncao::GerenciarLotes,             "GERENCIAR LOTES ENVIADOS",                       2},
    {UCFuncao::EntradaConsultarSefaz,      "NOTAS DE ENTRADA: CONSULTAR SEFAZ",              2},
    {UCFuncao::EntradaChaveAcesso,         "NOTAS DE ENTRADA: CHAVE DE ACESSO",              2},
    {UCFuncao::EntradaDistribuirXml,       "NOTAS DE ENTRADA: DISTRIBUIR XML",               2},
    {UCFuncao::GerenciarNotasEntrada,      "GERENCIAR NOTAS DE ENTRADA",                     2},
    {UCFuncao::GerenciarNotasSaida,        "GERENCIAR NOTAS DE SAÍDA",                       2},
    {UCFuncao::Parametros,                 "PARÂMETROS",                                     2},
    {UCFuncao::GerarArquivos,              "GERAR ARQUIVOS",                                 2},
    {UCFuncao::ImportarXml,                "IMPORTAR XML (ENTRADAS E SAÍDAS)",               2},
    {UCFuncao::CompactarEnviar,            "COMPACTAR E ENVIAR ARQUIVOS",                    2},
    {UCFuncao::EntradaVisualizarImpressao, "NOTAS DE ENTRADA: VISUALIZAR IMPRESSÃO",         2},
    {UCFuncao::EntradaXmlNota,             "NOTAS DE ENTRADA: XML DA NOTA",                  2},
    {UCFuncao::EntradaXmlCancelamento,     "NOTAS DE ENTRADA: XML DO CANCELAMENTO",          2},
    {UCFuncao::Relatorios,                 "RELATÓRIOS",                                     2},
    {UCFuncao::CartaCorrecao,              "CARTA DE CORREÇÃO",                              2},
    {UCFuncao::NovaCartaCorrecao,          "NOVA CARTA DE CORREÇÃO",                         2},
    {UCFuncao::EmailCartaCorrecao,         "ENVIAR CARTA DE CORREÇÃO POR EMAIL",             2},
    {UCFuncao::CadastroCamposCCe,          "CADASTRO DE CAMPOS DA CARTA DE CORREÇÃO",        2},
    {UCFuncao::GerenciarNFSe,              "GERENCIAR NFSE",                                 2},
    {UCFuncao::NFSeImprimir,               "NFSE: IMPRIMIR",                                 2},
    {UCFuncao::NFSeAtualizarStatus,        "NFSE: ATUALIZAR STATUS",                         2},
    {UCFuncao::NFSeCancelar,               "NFSE: CANCELAR",                                 2},
    {UCFuncao::NFSeXmlRecebido,            "NFSE: XML RECEBIDO",                             2},
    {UCFuncao::NFSeXmlNota,                "NFSE: XML DA NOTA",                              2},
    {UCFuncao::NFSeXmlCancelamento,        "NFSE: XML DO CANCELAMENTO",                      2},
    {UCFuncao::NFSeExcluir,                "NFSE: EXCLUIR",                                  2},
    {UCFuncao::ManifestoDestinatario,      "MANIFESTO DO DESTINATÁRIO",                      2},
};

}  // namespace

// The span is a view of the static array, not a copy, so it stays valid for the whole run and
// callers have nothing to release.
std::span<const TUCModuloInfo> UCModulos() { return Modulos; }
// Rows come in table order, which is also code order; a caller that needs them grouped by module
// can rely on module 1 coming first.
std::span<const TUCFuncaoInfo> UCFuncoes() { return Funcoes; }

// A plain scan is enough for 58 rows. The result points into the static table, so it can be kept
// but must not be deleted. Code 48 gives the "CARTA DE CORREÇÃO" row, also when asked for as
// VincularPagamento.
const TUCFuncaoInfo* UCFuncaoPorCodigo(int funCod) {
  // The loop variable has to be a reference: the address of a copy would dangle once the function
  // returns.
  for (const auto& f : Funcoes)
    if (f.FunCod == funCod) return &f;
  // Codes without a row, such as 0, 38, 42 or 61, end here, so callers must test the result before
  // using it.
  return nullptr;
}

}  // namespace tarvo
