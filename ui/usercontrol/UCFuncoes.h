#pragma once

#include <span>

namespace tarvo {

// The rights (funções) that the windows check through TUserControl::Permite. The codes are
// stored in the user-control tables and shared by every station: never renumber them.
namespace UCFuncao {
// User-control module (module 1)
constexpr int AcessoCadUsuario = 1;
constexpr int IncluirUsuario = 2;
constexpr int AlterarUsuario = 3;
constexpr int ExcluirUsuario = 4;
constexpr int RedefinirSenha = 5;
constexpr int AcessoCadPerfil = 6;
constexpr int AlterarPerfil = 7;
constexpr int ExcluirPerfil = 8;
constexpr int IncluirPerfil = 9;
constexpr int AdicionarUsuarioPerfil = 10;
constexpr int RemoverUsuarioPerfil = 11;
constexpr int AdicionarPermissaoPerfil = 12;
constexpr int RemoverPermissaoPerfil = 13;
constexpr int AdicionarPerfilUsuario = 14;
constexpr int RemoverPerfilUsuario = 15;
constexpr int AdicionarPermissaoUsuario = 16;
constexpr int RemoverPermissaoUsuario = 17;
// Fiscal documents (module 2)
constexpr int EnviarNotas = 18;
constexpr int CadastroEmails = 19;
constexpr int InutilizarNumeros = 20;
constexpr int SaidaGerarRetorno = 21;
constexpr int SaidaTxtSefaz = 22;
constexpr int SaidaExcluirNota = 23;
constexpr int SaidaChaveAcesso = 24;
constexpr int SaidaConsultarSefaz = 25;
constexpr int SaidaImprimirDanfe = 26;
constexpr int SaidaCancelarNota = 27;
constexpr int SaidaVisualizarDanfe = 28;
constexpr int SaidaXmlNota = 29;
constexpr int SaidaDistribuirXml = 30;
constexpr int SaidaXmlCancelamento = 31;
constexpr int GerenciarLotes = 32;
constexpr int EntradaConsultarSefaz = 33;
constexpr int EntradaChaveAcesso = 34;
constexpr int EntradaDistribuirXml = 35;
constexpr int GerenciarNotasEntrada = 36;
constexpr int GerenciarNotasSaida = 37;
constexpr int Parametros = 39;
constexpr int GerarArquivos = 40;
constexpr int ImportarXml = 41;
constexpr int CompactarEnviar = 43;
constexpr int EntradaVisualizarImpressao = 44;
constexpr int EntradaXmlNota = 45;
constexpr int EntradaXmlCancelamento = 46;
constexpr int Relatorios = 47;
constexpr int CartaCorrecao = 48;
constexpr int NovaCartaCorrecao = 49;
// The payment linkage of an issued note is an event of an authorised note as the correction
// letter is: the same right.
constexpr int VincularPagamento = CartaCorrecao;
constexpr int EmailCartaCorrecao = 50;
constexpr int CadastroCamposCCe = 51;
constexpr int GerenciarNFSe = 52;
constexpr int NFSeImprimir = 53;
constexpr int NFSeAtualizarStatus = 54;
constexpr int NFSeCancelar = 55;
constexpr int NFSeXmlRecebido = 56;
constexpr int NFSeXmlNota = 57;
constexpr int NFSeXmlCancelamento = 58;
constexpr int NFSeExcluir = 59;
constexpr int ManifestoDestinatario = 60;
}  // namespace UCFuncao

struct TUCModuloInfo {
  int ModCod;
  const char* ModNome;
};

struct TUCFuncaoInfo {
  int FunCod;
  const char* FunNome;  // UCFUNCOES.FUNNOME, at most 50 characters
  int ModCod;
};

// The modules and rights this program checks, as the first run writes them into UCMODULO and
// UCFUNCOES. Codes 38 and 42 are checked by no command and have no row.
std::span<const TUCModuloInfo> UCModulos();
std::span<const TUCFuncaoInfo> UCFuncoes();
// The right of the code, or nullptr.
const TUCFuncaoInfo* UCFuncaoPorCodigo(int funCod);

}  // namespace tarvo
