// Barueri's catalogue of the codes its return file reports against the records of a remessa
// file, and its texts of two enumerations.

#include <array>
#include <string>

#include "dfe/base/StrUtils.h"
#include "nfse/providers/issbarueri/ZUReNFSeProviderISSBarueri.h"

namespace tarvo::nfse {

namespace {

// One row of the error catalogue. StrToCodigoErro searches the rows by code and hands back the row
// number, which CodigoErroToDescr and CodigoErroToCorrecao then use to fetch the two texts, so a
// row's position is its identity outside this table. The members are plain pointers to string
// literals, which live as long as the program and let the whole table be constexpr.
struct TCodigoErroBarueri {
  // Kept as text because the leading zeros count: "000" is a code of its own. No two rows share a
  // code, so the first match in a search is the only one.
  const char* Codigo;
  // Must not be null, since CodigoErroToDescr builds a std::string straight from it.
  const char* Descricao;
  // What the user has to change before sending again. It is under the same non-null rule as the
  // description, because CodigoErroToCorrecao converts it without a check.
  const char* Correcao;
};

// Correction shared by "258" and "259", the two rows about a competence already closed: one for
// cancelling or replacing an NF-e, the other for the issue date of an RPS. Editing it changes
// both.
constexpr const char* kRetificarBarueri =
    "Para prosseguir é necessário retificar o movimento através do menu \"Retificar Serviços Prestados\"";
// Correction shared by the date errors "208" and "252". The adjacent literals are joined by the
// compiler with nothing between them, so the blank that ends each piece is what keeps the words
// apart.
constexpr const char* kDataAAAAMMDDBarueri =
    "A data informada deverá estar no formato AAAAMMDD, ou seja, 4 dígitos para ano seguido de 2 dígitos para o "
    "mês seguido de 2 dígitos para o dia.";
// Unlike the two constants above, this one fills the description column. Rows "000", "500" and
// "600" share it and differ only in their correction, so showing the description alone would not
// tell these three errors apart.
constexpr const char* kLayoutForaBarueri = "Lay-Out do arquivo fora dos padrões";

// In the service's order: header, RPS record ("201" to "250" follow its fields), retention
// record, trailer, the file as a whole; "999" stands for a code outside the catalogue.
constexpr std::array<TCodigoErroBarueri, 82> kCodigosErroBarueri = {{
    {"100", "Tipo de Registro Inválido", "Informar Tipo Especificado: 1"},
    {"101", "Inscrição do Prestador de Serviços não encontrada na base de dados da PMB",
     "Informar a Inscrição Municipal do Prestador cadastrada na PMB"},
    {"102", "Identificação da Remessa do Contribuinte inválida ou já informada em outro arquivo de remessa",
     "Informar Número válido e único/exclusivo. Um número outra enviado jamais poderá ser enviado novamente"},
    {"200", "Tipo de Registro Inválido", "Informar Tipo Especificado: 2"},
    {"201", "Tipo de RPS Inválido", "Informar Tipo Especificado: RPS / RPS-C"},
    {"202", "Número de Série do RPS Inválida", "Informar uma Série do RPS Válida"},
    {"203", "Número de Série da Nf-e Inválida", "Informar uma Série da NF-e Válida"},
    {"204", "Número de RPS não Informado ou inválido. Numeração máxima permitida 0009999999",
     "Informar um Número de RPS Válido"},
    {"205", "Número de RPS já enviado", "Informar um Número de RPS ainda não enviado"},
    {"206", "Numero do RPS enviado em Duplicidade no Arquivo",
     "Informar o RPS apenas uma vez no arquivo, caso envie vários arquivos simultâneos enviar o RPS uma vez em "
     "apenas 1 dos arquivos."},
    {"207", "NF-e não consta na base de dados da PMB, não pode ser cancelada/substituida",
     "Informar o Número de uma NF-e existente"},
    {"208", "Data Inválida", kDataAAAAMMDDBarueri},
    {"209", "Data de Emissão não poderá ser inferior a 09/09/2008", "Informar uma Data de Emissão Válida"},
    {"210", "Data de Emissão do RPS não pode ser superior a Data de Hoje", "Informar uma Data de Emissão Válida"},
    {"211", "Hora de Emissão do RPS Inválida",
     "A hora informada deverá estar no formato HHMMSS, ou seja, 2 dígitos para hora em seguida 2 dígitos para os "
     "minutos e e 2 dígitos para os segundos."},
    {"212", "Situação do RPS Inválida", "Informar a Situação Especificada: E para RPS Enviado / C para RPS Cancelado"},
    {"213", "Código do Motivo de Cancelamento Inválido",
     "Informar o Código Especificado: 01 para Extravio / 02 para Dados Incorretos / 03 para Substituição"},
    {"214", "Campo Descrição do Cancelamento não informado", "Informar a Descrição do Cancelamento"},
    {"215", "NFe não pode ser cancelada, guia em aberto para nota fiscal correspondente",
     "Cancelar a guia correspondente a nota fiscal"},
    {"216", "Código de Atividade não encontrada na base da PMB", "Informar um Código de Atividade Válido"},
    {"217", "Local da Prestação do Serviço Inválido",
     "Informar o Local Especificado:1 para serviço prestado no Município / 2 para serviço prestado fora do "
     "Município / 3 para serviço prestado fora do País"},
    {"218", "Serviço Prestado em Vias Públicas Inválido",
     "Informe 1 para serviço prestado em vias públicas / 2 para serviço não prestado em vias públicas."},
    {"219", "Campo Endereco do Serviço Prestado é obrigatório", "Informar Endereço"},
    {"220", "Campo Número do Logradouro do Serviço Prestado é obrigatório", "Informar Número do Logradouro"},
    {"221", "Campo Bairro do Serviço Prestado é obrigatório", "Informar Bairro"},
    {"222", "Campo Cidade do Serviço Prestado é obrigatório", "Informar Cidade"},
    {"223", "Campo UF do Serviço Prestado é obrigatório", "Informar UF"},
    {"224", "Campo UF do Serviço Prestado invalido", "Informar uma UF Válida"},
    {"225", "Campo CEP do Serviço Prestado invalido", "Informar CEP"},
    {"226", "Quantidade de Serviço não deverá ser inferior a zero e/ou Quantidade de Serviço deverá ser numérico",
     "Informar uma Quantidade Válida"},
    {"227", "Valor do Serviço não pode ser menor que zero e/ou Valor do Serviço deverá ser numérico",
     "Informar um Valor Válido"},
    {"228", "Reservado", "Reservado"},
    {"229", "Reservado", "Reservado"},
    {"230",
     "Valor Total das Retenções não deverá ser inferior a zero e/ou Valor Total das Retenções deverá ser numérico",
     "Informar um Valor Válido"},
    {"231", "Valor Total das Retenções não poderá ser superior ao Valor Total do serviço prestado",
     "Informar um Valor Válido"},
    {"232", "Valor Total dos Retenções não confere com os valores deduçoes informadas para este RPS",
     "Informar Somatória dos Valores de Retenções informadas no registro 3 referente a este RPS"},
    {"233", "Identificador de tomodor estrangeiro inválido",
     "Informe 1 Para Tomador Estrangeiro 2 para Tomador Brasileiro"},
    {"234", "Código do Pais de Nacionalidade do Tomador Estrangeiro inválido", "Informar um Código de País Válido"},
    {"235", "Identificador se Serviço Prestado é exportação inválido",
     "Informe 1 Para Serviço exportado 2 para Serviço não exportado."},
    {"236", "Indicador CPF/CNPJ Inválido", "Informar Indicador do CPF/CNPJ Especificado:1 para CPF / 2 para CNPJ"},
    {"237", "CPNJ do Tomador Inválido", "Informar um CPF/CNPJ Válido"},
    {"238", "Campo Nome ou Razão Social do Tomador de Serviços é Obrigatório", "Informar Nome ou Razão Social"},
    {"239", "Campo Endereço do Tomador de Serviços é Obrigatório", "Informar Endereço"},
    {"240", "Campo Número do Logradouro do Tomador de Serviços", "Informar Número do Logradouro"},
    {"241", "Campo Bairro do Tomador de Serviços é Obrigatório", "Informar Bairro"},
    {"242", "Campo Cidade do Tomador de Serviços é Obrigatório", "Informar Cidade"},
    {"243", "Campo UF do Tomador de Serviços é Obrigatório", "Informar UF"},
    {"244", "Campo UF do Tomador de Serviços Inválido", "Informar uma UF Válida"},
    {"245", "Campo CEP do Tomador de Serviços Inválido", "Informar CEP"},
    {"246", "Email do Tomador de Serviços Inválido", "Informar um Email Válido"},
    {"247", "Campo Fatura deverá ser numérico", "Informar um Número de Fatura Válido"},
    {"248", "Valor da Fatura não deverá ser inferior a zero e/ou Valor da Fatura deverá ser numérico",
     "Informar um Valor Válido"},
    {"249", "Campo Forma de Pagamento não informado", "Informar a Forma de Pagamento"},
    {"250", "Campo Discriminação de Serviço não informado e/ou fora dos padrões estabelecidos no layout",
     "Informar a Discriminação do Serviço"},
    {"251",
     "Valor Total do Serviço superior ao permitido (campo valor do serviço multiplicado pelo campo quantidade)",
     "Informar um Valor Válido"},
    {"252", "Data Inválida", kDataAAAAMMDDBarueri},
    {"253", "NFe não pode ser cancelada, data de emissão superior a 90 dias",
     "Cancelar apenas NF-e emitidas há no máximo 90 dias"},
    {"254", "Nota Fiscal Já Cancelada", "Não enviar o cancelamento de uma NF-e já cancelada"},
    {"255", "Nota Fiscal com valores zerados",
     "O valor da nota fiscal é calculado: (quantidade do serviço x preço unitário) + valor \"VN\" informado no "
     "registro 3. Esse resultado pode ser zero desde que o valor do serviço ou VN seja diferente de zero."},
    {"256", "Contribuinte com condição diferente de ativo",
     "Artigo 3º. Os contribuintes com restrições cadastrais estão impedidos de utilizar os sistemas ora "
     "instituídos. -Contribuinte com situação diferente de ativo não poderá converter RPS emitidos após a data da "
     "alteração da situação. Dúvidas entrar em contato com o Depto. Técnico de Tributos Mobiliários"},
    {"257", "Nota Fiscal enviada em Duplicidade no Arquivo", "Informar a Nota Fiscal apenas uma vez no arquivo"},
    {"258", "NFe não pode ser cancelada ou substituida competência já encerrada", kRetificarBarueri},
    {"259", "Data de Emissão do RPS refere-se a competência já encerrada", kRetificarBarueri},
    {"260", "Código de Atividade não permitido",
     "Informar um Código de Atividade vinculado ao Perfil do Contribuinte ou um Código de Atividade tributada."},
    {"261", "Código de Atividade Bloqueado",
     "Informar um Código de Atividade vinculado ao Perfil do Contribuinte (Atingido o limite permitido de notas "
     "para atividade não vinculadas ao cadastro do contribuinte)."},
    {"300", "Tipo de Registro Inválido", "Informar Tipo Especificado: 3"},
    {"301", "Código de Outros Valores Inválido",
     "Informar o Código Especificado: 01 - para IRRF 02 - para PIS/PASEP 03 - para COFINS 04 - para CSLL VN - para "
     "Valor não Incluso na Base de Cálculo (exceto tributos federais). Esse campo somado ao valor total dos "
     "serviços resulta no Valor total da nota."},
    {"302",
     "Caso seja retenção: Valor da Retenção não poderá ser menor/igual a zero Caso seja \"VN\" Valor deve ser "
     "diferente de zero",
     "Caso não tenha retenção não informar o registro ou informe um valor maior que zero. Se for \"VN\" informar um "
     "valor diferente de zero ou simplesmente não informe esse registro"},
    {"303", "Soma do serviço prestado e valor \"VN\" não poderá ser inferior a zero.", "Informar um Valor Válido"},
    {"304", "Código de Outros Valores envia", "Informar o Código de Outros Valores apenas uma vez por RPS"},
    {"305",
     "Conforme Lei Complementar 419 / 2017, ficam revogados, a partir de 30 de dezembro de 2017, todos os regimes "
     "especiais e soluções de consulta cujo resultado ermitiu redução do preço do serviço ou da base de cálculo do "
     "Imposto Sobre Serviço de Qualquer Natureza.",
     "Não informar este tipo de dedução para RPS cuja a data base de cálculo seja superior à 29/12/2017."},
    {"400", "Tipo de Registro Inválido", "Informar Tipo Especificado: 9"},
    {"401", "Número de Linhas não confere com número de linhas do tipo 1,2,3 e 9 enviadas no arquivo",
     "Informe o número de linhas (tipo 1,2,3 e 9)"},
    {"402", "Valor Total dos Serviços não confere os valores de serviços enviados no arquivo",
     "Informar Somatória dos Valores Totais de Serviços Prestados (Soma dos valores dos serviços multiplicados "
     "pelas quantidades de cada serviço)"},
    {"403",
     "Valor Total das Retenções e Total de outros valores informados no registro 3 não confere com total informado",
     "Informar Somatória dos Valores Totais lançados no Registro tipo 3."},
    {"000", kLayoutForaBarueri,
     "O arquivo enviado não é um arquivo de Remessa da NFe de Barueri. Enviar um arquivo com os Registros: 1, 2, 9 "
     "e opcionalmente o registro tipo 3"},
    {"500", kLayoutForaBarueri, "Os registros válidos esperados no arquivo são tipo: 1,2,3 e 9"},
    {"600", kLayoutForaBarueri, "Deve haver apenas 1 registro tipo 9 e esse deve ser o último registro do arquivo"},
    {"700", "Quantidade de RPS superior ao padrão", "Enviar um arquivo com no máximo 1000 RPS"},
    {"900", "Tamanho do Registro diferente da especificação do layout",
     "Reveja as posições/tamanho para cada registro, certifique-se que o tamanho dos registros conferem com o "
     "layout e contém o caracter de fim de linha conforme especificado no layout"},
    {"901", "Arquivo com ausência de um dos Registros: 1, 2 ou 9",
     "Reveja os registros do arquivo, certifique-se que todos registros mencionados estão presentes em seu arquivo. "
     "Também certifique-se que todos os registros do arquivo contém o caracter de fim de linha conforme "
     "especificado no layout"},
    {"999", "Desconhecido", "Desconhecido"},
}};

// Row of "999", and also the answer for a code that is not found. It has to stay the last index of
// the table, its size less one (82 - 1). A new code placed before "999" means raising both the
// array size and this constant, and it shifts the index of every row after it. If the size grew
// without a new row, the last element would hold null pointers.
constexpr int kIndiceDesconhecidoBarueri = 81;

// One state of an uploaded file, tying the service's text to the enumeration value and to the
// wording for the user. The three TSituacaoLoteRps methods below all search this one table, so a
// new state is a single new row.
struct TSituacaoBarueri {
  // Text exactly as the service writes it, sign included: "-2" and "2" are different states.
  const char* Texto;
  // Appears in one row only, so converting to text and back gives the same value.
  TSituacaoLoteRps Valor;
  const char* Descricao;
};
// The size follows from the rows, so nothing else needs adjusting when one is added. The first row
// has a second role: StrToSituacaoLoteRps returns its value for an unknown text, so reordering the
// rows would change that fallback.
constexpr TSituacaoBarueri kSituacoesBarueri[] = {
    {"-2", TSituacaoLoteRps::sLoteNaoProcessado, "Aguardando Processamento"},
    {"-1", TSituacaoLoteRps::sLoteEmProcessamento, "Em Processamento"},
    {"0", TSituacaoLoteRps::sLoteValidado, "Arquivo Validado"},
    {"1", TSituacaoLoteRps::sLoteImportado, "Arquivo Importado"},
    {"2", TSituacaoLoteRps::sLoteProcessadoErro, "Arquivo com Erros"},
};

// Pairs the service's digit with the taxation type; both directions of the conversion read the
// same rows.
struct TTributacaoBarueri {
  const char* Texto;
  TTipoTributacaoRPS Valor;
};
// As with the states, the first row doubles as the fallback value of StrToTipoTributacaoRPS, so
// its place matters.
constexpr TTributacaoBarueri kTributacoesBarueri[] = {
    {"1", TTipoTributacaoRPS::ttTribnoMun},
    {"2", TTipoTributacaoRPS::ttTribforaMun},
    {"3", TTipoTributacaoRPS::ttTribnoMunIsento},
    {"4", TTipoTributacaoRPS::ttTribnoMunSuspensa},
};

}  // namespace

// Linear search, needed because the rows follow the service's order and not the numeric one: "000"
// comes after "403", at index 75. Example: "201" is row 4 and the codes run without gaps up to
// "261", so "208" gives 11 and "252" gives 55. The result is within 0..81 in every case and can go
// directly to the two text methods.
int TZUReNFSeProviderISSBarueri::StrToCodigoErro(bool& ok, const std::string& ACodigo) {
  for (std::size_t i = 0; i < kCodigosErroBarueri.size(); ++i)
    if (SameText(ACodigo, kCodigosErroBarueri[i].Codigo)) {
      // Set on both ways out, so the caller need not initialise it.
      ok = true;
      return static_cast<int>(i);
    }
  // This flag is the only thing that separates an unknown code from a real "999": both return 81,
  // but "999" is found in the table and leaves ok true.
  ok = false;
  return kIndiceDesconhecidoBarueri;
}

// Expects an index from StrToCodigoErro, not the service's code: passing 208 instead of 11 is out
// of range and gives "Desconhecido".
std::string TZUReNFSeProviderISSBarueri::CodigoErroToDescr(int AIndice) {
  // The range test has to come before the cast below: -1 turned into std::size_t would become a
  // huge index, and operator[] of std::array does not check bounds. Index 81 also stops here, so
  // the last row read is 80, "901".
  if (AIndice < 0 || AIndice >= kIndiceDesconhecidoBarueri) return "Desconhecido";
  return kCodigosErroBarueri[static_cast<std::size_t>(AIndice)].Descricao;
}

// Companion of CodigoErroToDescr with the same range rule, so one index gives a matching pair of
// texts. For 11 ("208") the description is "Data Inválida" and the correction explains the
// AAAAMMDD format.
std::string TZUReNFSeProviderISSBarueri::CodigoErroToCorrecao(int AIndice) {
  if (AIndice < 0 || AIndice >= kIndiceDesconhecidoBarueri) return "Desconhecido";
  return kCodigosErroBarueri[static_cast<std::size_t>(AIndice)].Correcao;
}

// Turns a state into the service's text by searching on the value: sLoteImportado gives "1".
std::string TZUReNFSeProviderISSBarueri::SituacaoLoteRpsToStr(TSituacaoLoteRps t) {
  for (const TSituacaoBarueri& s : kSituacoesBarueri)
    if (s.Valor == t) return s.Texto;
  // A state without a row in the table gives an empty string and no other signal, so a caller that
  // may hold such a value has to test for it.
  return {};
}

// Reverse of SituacaoLoteRpsToStr: "2" gives sLoteProcessadoErro with ok true.
TSituacaoLoteRps TZUReNFSeProviderISSBarueri::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  for (const TSituacaoBarueri& x : kSituacoesBarueri)
    if (SameText(s, x.Texto)) {
      ok = true;
      return x.Valor;
    }
  ok = false;
  // The value returned for an unknown text is sLoteNaoProcessado, the same as for a genuine "-2".
  // A caller that ignores ok would take an unrecognised answer for a file still waiting to be
  // processed.
  return kSituacoesBarueri[0].Valor;
}

// Wording for the user, looked up by value and not by the service's text. Starting from an answer
// such as "-1", it is first converted by StrToSituacaoLoteRps, and the result gives "Em
// Processamento" here.
std::string TZUReNFSeProviderISSBarueri::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  for (const TSituacaoBarueri& s : kSituacoesBarueri)
    if (s.Valor == t) return s.Descricao;
  return {};
}

// Digit for a taxation type: ttTribforaMun gives "2". Types outside the four rows have no digit
// and come back as an empty string.
std::string TZUReNFSeProviderISSBarueri::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) {
  for (const TTributacaoBarueri& x : kTributacoesBarueri)
    if (x.Valor == t) return x.Texto;
  return {};
}

// Reads the digit back into the type: "3" gives ttTribnoMunIsento with ok true.
TTipoTributacaoRPS TZUReNFSeProviderISSBarueri::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  for (const TTributacaoBarueri& x : kTributacoesBarueri)
    if (SameText(s, x.Texto)) {
      ok = true;
      return x.Valor;
    }
  ok = false;
  // An unknown text yields ttTribnoMun, which is also the proper answer for "1", so the result
  // means something only when ok is true.
  return kTributacoesBarueri[0].Valor;
}

}  // namespace tarvo::nfse
