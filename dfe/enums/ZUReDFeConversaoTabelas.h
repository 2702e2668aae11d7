#pragma once

// The code tables of the shared enumerations, one row per member in declaration order. Private
// to the two converter sources (ZUReDFeConversao.cpp and DFeConversao.cpp), which share them.

#include <string_view>

namespace tarvo::tabelas {

inline constexpr std::string_view TipoImpressao[] = {"0", "1", "2", "3", "4", "5"};
inline constexpr std::string_view TipoAmbiente[] = {"1", "2"};
inline constexpr std::string_view TipoEmissao[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
inline constexpr std::string_view ProcessoEmissao[] = {"0", "1", "2", "3"};
inline constexpr std::string_view Modal[] = {"01", "02", "03", "04", "05", "06"};
inline constexpr std::string_view Indicador[] = {"1", "0"};
inline constexpr std::string_view IndicadorEx[] = {"", "1", "0"};
inline constexpr std::string_view SituacaoDFe[] = {"1", "2", "3", "4"};
inline constexpr std::string_view TipoNFe[] = {"0", "1"};
inline constexpr std::string_view OrigemMercadoria[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
inline constexpr std::string_view CSOSNIcms[] = {"",    "101", "102", "103", "201", "202",
                                                 "203", "300", "400", "500", "900"};
inline constexpr std::string_view CSOSNIcmsGrupo[] = {"",    "101", "102", "102", "201", "202",
                                                      "202", "102", "102", "500", "900"};
// PIS and COFINS share their 33 codes.
inline constexpr std::string_view CSTPisCofins[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99",
};
inline constexpr std::string_view TipoRodado[] = {"00", "01", "02", "03", "04", "05", "06"};
inline constexpr std::string_view TipoCarroceria[] = {"00", "01", "02", "03", "04", "05"};
inline constexpr std::string_view tpIntegra[] = {"", "1", "2"};
inline constexpr std::string_view UnidTransp[] = {"1", "2", "3", "4", "5", "6", "7"};
inline constexpr std::string_view UnidCarga[] = {"1", "2", "3", "4"};
inline constexpr std::string_view tpProp[] = {"0", "1", "2"};
inline constexpr std::string_view UnidMed[] = {"00", "01", "02", "03", "04", "05"};
inline constexpr std::string_view TipoNavegacao[] = {"0", "1"};
inline constexpr std::string_view indIEDest[] = {"1", "2", "9"};
inline constexpr std::string_view RegTribISSQN[] = {"1", "2", "3", "4", "5", "6", "0"};
inline constexpr std::string_view indIncentivo[] = {"1", "2"};
inline constexpr std::string_view tpEnteGov[] = {"", "1", "2", "3", "4", "5", "6"};
inline constexpr std::string_view tpOperGov[] = {"", "1", "2"};
inline constexpr std::string_view CSTIBSCBS[] = {
    "",    "000", "010", "011", "200", "220", "221", "222", "400", "410",
    "510", "515", "550", "620", "800", "810", "811", "820", "830",
};
inline constexpr std::string_view cCredPres[] = {"",   "01", "02", "03", "04", "05", "06",
                                                 "07", "08", "09", "10", "11", "12", "13"};
inline constexpr std::string_view SchemaDFe[] = {
    "schresNFe",   "schresEvento",      "schprocNFe", "schprocEventoNFe", "schresCTe",
    "schprocCTe",  "schprocCTeOS",      "schprocEventoCTe", "schresMDFe", "schprocMDFe",
    "schprocEventoMDFe", "schresBPe",   "schprocBPe", "schprocEventoBPe", "schprocGTVe",
    "schprocCTeSimp",
};

struct CSTIcmsLinha {
  std::string_view Codigo;     // table form: the layout code
  std::string_view Codigo2;    // pair-form writer
  std::string_view Leitura;    // text the pair-form reader expects; empty row = not read
  bool Lido;                   // read by the pair-form reader
  std::string_view Descricao;  // CT-e print-out
};

inline constexpr CSTIcmsLinha CSTIcms[] = {
    {"", "", "", true, "VAZIO"},
    {"00", "00", "00", true, "00 - TRIBUTAÇÃO NORMAL DO ICMS"},
    {"10", "10", "10", true, "10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
    {"20", "20", "20", true, "20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS"},
    {"30", "30", "30", true, "30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
    {"40", "40", "40", true, "40 - ICMS ISENÇÃO"},
    {"41", "41", "41", true, "41 - ICMS NÃO TRIBUTADO"},
    {"45", "45", "45", true, "45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO"},
    {"50", "50", "50", true, "50 - ICMS SUSPENSÃO"},
    {"51", "51", "51", true, "51 - ICMS DIFERIDO"},
    {"60", "60", "60", true, "60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"70", "70", "70", true, "70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
    {"80", "80", "80", true, "80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"},
    {"81", "81", "81", true, "81 - ICMS DEVIDO À OUTRA UF"},
    {"90", "90", "90", true, "90 - ICMS OUTROS"},
    {"90", "90", "91", true, "90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE"},
    {"SN", "SN", "SN", true, "90 - SIMPLES NACIONAL"},
    {"10", "10", "10part", true, "10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA"},
    {"90", "90", "90part", true, "90 - OUTROS - PARTILHA"},
    {"41", "41", "41rep", true, "41 - NÃO TRIBUTADO - REPASSE"},
    {"60", "60", "60rep", true, "60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE"},
    {"02", "02", "02", true, "02 - Tributação monofásica própria sobre combustíveis"},
    {"15", "15", "15", true, "15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis"},
    {"53", "53", "53", true, "53 - Tributação monofásica sobre combustíveis com recolhimento diferido"},
    {"61", "61", "61", true, "61 - Tributação monofásica sobre combustíveis cobrada anteriormente"},
    {"01", "", "", false, "01"},
    {"12", "", "", false, "12"},
    {"13", "", "", false, "13"},
    {"14", "", "", false, "14"},
    {"21", "", "", false, "21"},
    {"72", "", "", false, "72"},
    {"73", "", "", false, "73"},
    {"74", "", "", false, "74"},
};

struct TipoEventoLinha {
  std::string_view Codigo;
  std::string_view Nome;  // empty: the member has no name
};

inline constexpr TipoEventoLinha TipoEvento[] = {
    {"-99999", "NaoMapeado"},
    {"110110", "CCe"},
    {"110111", "Cancelamento"},
    {"210200", "ManifDestConfirmacao"},
    {"210210", "ManifDestCiencia"},
    {"210220", "ManifDestDesconhecimento"},
    {"210240", "ManifDestOperNaoRealizada"},
    {"110112", "Encerramento"},
    {"110113", "EPEC"},
    {"110114", "InclusaoCondutor"},
    {"110160", "MultiModal"},
    {"310620", "RegistroPassagem"},
    {"510620", "RegistroPassagemBRId"},
    {"110140", "EPECNFe"},
    {"610600", "RegistroCTe"},
    {"610501", "RegistroPassagemNFeCancelado"},
    {"610550", "RegistroPassagemNFeRFID"},
    {"610601", "CTeCancelado"},
    {"610611", "MDFeCancelado"},
    {"990900", "VistoriaSuframa"},
    {"111500", "PedProrrog1"},
    {"111501", "PedProrrog2"},
    {"111502", "CanPedProrrog1"},
    {"111503", "CanPedProrrog2"},
    {"411500", "EventoFiscoPP1"},
    {"411501", "EventoFiscoPP2"},
    {"411502", "EventoFiscoCPP1"},
    {"411503", "EventoFiscoCPP2"},
    {"610500", "RegistroPassagemNFe"},
    {"990910", "ConfInternalizacao"},
    {"000000", "CTeAutorizado"},
    {"610610", "MDFeAutorizado"},
    {"610110", "PrestDesacordo"},
    {"110170", "GTV"},
    {"310610", "MDFeAutorizado2"},
    {"110115", "NaoEmbarque"},
    {"310611", "MDFeCancelado2"},
    {"610614", "MDFeAutorizadoComCTe"},
    {"610510", "RegPasNfeProMDFe"},
    {"610514", "RegPasNfeProMDFeCte"},
    {"610554", "RegPasAutMDFeComCte"},
    {"610615", "CancelamentoMDFeAutComCTe"},
    {"790700", "AverbacaoExportacao"},
    {"240130", "AutCteComplementar"},
    {"240131", "CancCteComplementar"},
    {"240140", "CTeSubstituicao"},
    {"240150", "CTeAnulacao"},
    {"240160", "LiberacaoEPEC"},
    {"240170", "LiberacaoPrazoCanc"},
    {"440130", "AutorizadoRedespacho"},
    {"440140", "AutorizadoRedespIntermed"},
    {"440150", "AutorizadoSubcontratacao"},
    {"440160", "AutorizadoServMultimodal"},
    {"110112", "CancelamentoPorSubstituicao"},
    {"110116", "AlteracaoPoltrona"},
    {"110180", ""},
    {"110181", ""},
    {"110115", ""},
    {"240140", ""},
    {"240150", ""},
    {"240170", ""},
    {"110116", ""},
    {"110117", "ExcessoBagagem"},
    {"310112", "EncerramentoFisco"},
    {"110130", "ComprEntregaNFe"},
    {"110131", "CancComprEntregaNFe"},
    {"110150", "AtorInteressadoNFe"},
    {"610130", "ComprEntregaCTe"},
    {"610131", "CancComprEntregaCTe"},
    {"110117", ""},
    {"110118", ""},
    {"610111", "CancPrestDesacordo"},
    {"110190", "InsucessoEntregaCTe"},
    {"110191", "CancInsucessoEntregaCTe"},
    {"110192", ""},
    {"110193", ""},
    {"110750", "ConcFinanceira"},
    {"110751", "CancConcFinanceira"},
    {"510630", "RegistroPassagemMDFe"},
    {"110001", "CancGenerico"},
    {"112110", "PagIntegLibCredPresAdq"},
    {"112120", "ImporALCZFM"},
    {"112130", "PerecPerdaRouboFurtoTranspContratFornec"},
    {"112140", "FornecNaoRealizPagAntec"},
    {"211110", "SolicApropCredPres"},
    {"211120", "DestItemConsPessoal"},
    {"211124", "PerecPerdaRouboFurtoTranspContratAqu"},
    {"211128", "AceiteDebitoApuracaoNotaCredito"},
    {"211130", "ImobilizacaoItem"},
    {"211140", "SolicApropCredCombustivel"},
    {"211150", "SolicApropCredBensServicos"},
    {"212110", "ManifPedTransfCredIBSSucessao"},
    {"212120", "ManifPedTransfCredCBSSucessao"},
};

static_assert(std::size(CSTIcms) == 33);
static_assert(std::size(TipoEvento) == 93);

}  // namespace tarvo::tabelas
