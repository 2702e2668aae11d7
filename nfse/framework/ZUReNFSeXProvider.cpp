/*
 * Turns the enumerated fields of an NFS-e into the codes and texts of a layout and back, and makes
 * the empty parameter groups a provider starts with. Apart from one yes/no text, the conversions
 * hand a constant table to one of three small lookups: value to code, code to value, or value to
 * user text. They read no member of the provider, so a result depends on the argument and the
 * table alone. Row order is part of the behaviour, because the first row is the answer for an
 * unknown code. The methods are virtual one by one: an override of one direction leaves the
 * opposite direction and the description on the tables here.
 */
#include "nfse/framework/ZUReNFSeXProvider.h"

#include <initializer_list>
#include <utility>

#include "dfe/enums/ZUReDFeException.h"

namespace tarvo::nfse {

namespace {

// A table is a light view: copying it into a lookup copies no rows. The rows live as long as the
// list object they initialise, so the constants below last for the whole program. The texts are
// views as well and must point at literals, since a view of a temporary string would dangle.
template <class E>
using TLinhas = std::initializer_list<std::pair<E, std::string_view>>;

// The code of the last row that carries the value.
template <class E>
std::string Codigo(E t, TLinhas<E> linhas) {
  // Starts as an empty view, which is what a value without a row returns.
  std::string_view codigo;
  // There is no early exit, so a later row of the same value replaces an earlier one. With rows
  // "2" and then "" for one value, the result is "".
  for (const auto& [valor, c] : linhas)
    if (valor == t) codigo = c;
  return std::string(codigo);
}

// The value of the first row whose code equals the text; none gives the first row's value.
template <class E>
E Valor(bool& ok, std::string_view s, TLinhas<E> linhas) {
  // Here the first match wins, the opposite of Codigo. The comparison ignores letter case, so two
  // codes of one table that differ only in case could not be told apart.
  for (const auto& [valor, c] : linhas)
    if (MesmoTextoNFSe(c, s)) {
      // The flag is written on both ways out, so the caller need not set it beforehand.
      ok = true;
      return valor;
    }
  // The flag is the only sign of failure, because the value returned below is an ordinary member
  // that could also have been read from a valid code.
  ok = false;
  // The table must have at least one row, as begin() of an empty one cannot be read. Putting a new
  // row in front of a table changes what unknown codes return.
  return linhas.begin()->first;
}

// The fixed text of a value; empty for a value without one.
template <class E>
std::string Descricao(E t, TLinhas<E> linhas) {
  // The text is copied into a string before returning, so callers may pass a table written in
  // place that ends with the call.
  for (const auto& [valor, d] : linhas)
    if (valor == t) return std::string(d);
  return {};
}

using SL = TSituacaoLoteRps;
// An unknown code such as "9" reads as sLoteNaoRecibo with ok false.
const TLinhas<SL> kSituacaoLote = {
    {SL::sLoteNaoRecibo, "1"}, {SL::sLoteNaoProcessado, "2"}, {SL::sLoteProcessadoErro, "3"},
    {SL::sLoteProcessadoSucesso, "4"}};

// Used for writing only. The reading table cannot serve here: Codigo takes the last row, so snNao
// would be written as "" instead of "2".
const TLinhas<TnfseSimNao> kSimNao = {{TnfseSimNao::snSim, "1"}, {TnfseSimNao::snNao, "2"}};
// Reading also takes an empty text for "no".
const TLinhas<TnfseSimNao> kSimNaoLeitura = {
    {TnfseSimNao::snSim, "1"}, {TnfseSimNao::snNao, "2"}, {TnfseSimNao::snNao, ""}};

// An empty text is a value of its own here: "" gives snoNenhum, while the plain yes/no field reads
// the same text as snNao. An unknown text gives snoSim with ok false, so ok must be looked at
// before the value.
const TLinhas<TnfseSimNaoOpc> kSimNaoOpc = {
    {TnfseSimNaoOpc::snoSim, "1"}, {TnfseSimNaoOpc::snoNao, "2"}, {TnfseSimNaoOpc::snoNenhum, ""}};

using RE = TnfseRegimeEspecialTributacao;
// The row without a code comes first, so both "" and an unknown "15" return retNenhum; ok is true
// for the first and false for the second.
const TLinhas<RE> kRegime = {
    {RE::retNenhum, ""}, {RE::retMicroempresaMunicipal, "1"}, {RE::retEstimativa, "2"},
    {RE::retSociedadeProfissionais, "3"}, {RE::retCooperativa, "4"}, {RE::retMicroempresarioIndividual, "5"},
    {RE::retMicroempresarioEmpresaPP, "6"}, {RE::retLucroReal, "7"}, {RE::retLucroPresumido, "8"},
    {RE::retSimplesNacional, "9"}, {RE::retImune, "10"}, {RE::retEmpresaIndividualRELI, "11"},
    {RE::retEmpresaPP, "12"}, {RE::retMicroEmpresario, "13"}, {RE::retOutros, "14"}};
// The numbers in front are typed by hand and repeat the codes of kRegime, so a changed code has to
// be changed in both tables. retNenhum has no row and is described by an empty text.
const TLinhas<RE> kRegimeDescricao = {
    {RE::retMicroempresaMunicipal, "1 - Microempresa municipal"},
    {RE::retEstimativa, "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4 - Cooperativa"},
    {RE::retMicroempresarioIndividual, "5 - Microempresário Individual (MEI)"},
    {RE::retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retLucroReal, "7 - Lucro Real"},
    {RE::retLucroPresumido, "8 - Lucro Presumido"},
    {RE::retSimplesNacional, "9 - Simples Nacional"},
    {RE::retImune, "10 - Imune"},
    {RE::retEmpresaIndividualRELI, "11 - Empresa Individual de Resp. Limitada (EIRELI)"},
    {RE::retEmpresaPP, "12 - Empresa de Pequeno Porte (EPP)"},
    {RE::retMicroEmpresario, "13 - Microempresário"},
    {RE::retOutros, "14 - Outros/Sem Vinculo"}};

using ST = TnfseSituacaoTributaria;
// An empty text is a valid reading, stNenhum with ok true, but an unknown one such as "4" falls
// back to stRetencao with ok false.
const TLinhas<ST> kSituacaoTributaria = {
    {ST::stRetencao, "1"}, {ST::stNormal, "2"}, {ST::stSubstituicao, "3"}, {ST::stNenhum, ""}};

using RR = TnfseResponsavelRetencao;
// Two rows carry the empty code: an empty text reads as the first, the provider.
const TLinhas<RR> kResponsavel = {
    {RR::rtTomador, "1"}, {RR::rtPrestador, ""}, {RR::rtIntermediario, "2"}, {RR::rtNenhum, ""}};

using TP = TTipoPessoa;
// There is no row for an empty text, so a missing code reads as tpPFNaoIdentificada with ok false.
const TLinhas<TP> kTipoPessoa = {{TP::tpPFNaoIdentificada, "1"}, {TP::tpPF, "2"}, {TP::tpPJdoMunicipio, "3"},
                                 {TP::tpPJforaMunicipio, "4"}, {TP::tpPJforaPais, "5"}};

using EX = TnfseExigibilidadeISS;
// An empty or unknown code gives exiExigivel with ok false; a caller that ignores ok would take a
// missing field for a chargeable service.
const TLinhas<EX> kExigibilidade = {
    {EX::exiExigivel, "1"}, {EX::exiNaoIncidencia, "2"}, {EX::exiIsencao, "3"},
    {EX::exiExportacao, "4"}, {EX::exiImunidade, "5"}, {EX::exiSuspensaDecisaoJudicial, "6"},
    {EX::exiSuspensaProcessoAdministrativo, "7"}, {EX::exiISSFixo, "8"}};
// Kept apart from the codes, so a provider that overrides the codes of this field still shows
// these numbers unless it overrides the description too.
const TLinhas<EX> kExigibilidadeDescricao = {
    {EX::exiExigivel, "1 - Exigível"}, {EX::exiNaoIncidencia, "2 - Não Incidência"},
    {EX::exiIsencao, "3 - Isenção"}, {EX::exiExportacao, "4 - Exportação"},
    {EX::exiImunidade, "5 - Imunidade"}, {EX::exiSuspensaDecisaoJudicial, "6 - Suspensa Decisao Judicial"},
    {EX::exiSuspensaProcessoAdministrativo, "7 - Suspensa Processo Administrativo"},
    {EX::exiISSFixo, "8 - ISS Fixo"}};

// trNone is read only from "0". Because trRPS holds the first row, an empty or unknown text gives
// trRPS with ok false, not trNone.
const TLinhas<TTipoRPS> kTipoRPS = {
    {TTipoRPS::trRPS, "1"}, {TTipoRPS::trNFConjugada, "2"}, {TTipoRPS::trCupom, "3"}, {TTipoRPS::trNone, "0"}};

using SR = TSituacaoTrib;
// Written in lower case but read in either: "TT" gives tsTibutadaNoTomador, which is written back
// as "tt".
const TLinhas<SR> kSituacaoTrib = {{SR::tsTributadaNoPrestador, "tp"}, {SR::tsTibutadaNoTomador, "tt"},
                                   {SR::tsIsenta, "is"}, {SR::tsImune, "im"}, {SR::tsNaoTributada, "nt"}};

using TR = TTributacao;
// These letters belong to this field alone. "F", "M", "N" and "T" also occur in kTipoTributacaoRPS
// for other values, so a code must go through the operation of its own field. An unknown letter
// gives ttIsentaISS with ok false.
const TLinhas<TR> kTributacao = {
    {TR::ttIsentaISS, "C"}, {TR::ttNaoIncidencianoMunic, "E"}, {TR::ttImune, "F"},
    {TR::ttExigibilidadeSusp, "K"}, {TR::ttNaoTributavel, "N"}, {TR::ttTributavel, "T"},
    {TR::ttTributavelFixo, "G"}, {TR::ttTributavelSN, "H"}, {TR::ttMEI, "M"}};
// The leading letters repeat the codes of kTributacao and must be kept in step with them.
const TLinhas<TR> kTributacaoDescricao = {
    {TR::ttIsentaISS, "C - Isenta de ISS"},
    {TR::ttNaoIncidencianoMunic, "E - Não Incidência no Município"},
    {TR::ttImune, "F - Imune"},
    {TR::ttExigibilidadeSusp, "K - Exigibilidade Susp.Dec.J/Proc.A"},
    {TR::ttNaoTributavel, "N - Não Tributável"},
    {TR::ttTributavel, "T - Tributável"},
    {TR::ttTributavelFixo, "G - Tributável Fixo"},
    {TR::ttTributavelSN, "H - Tributável S.N."},
    {TR::ttMEI, "M - Micro Empreendedor Individual(MEI)"}};

using TD = TTipoDeducao;
// Not in member order: the codes follow the layout.
const TLinhas<TD> kTipoDeducao = {{TD::tdNenhum, "1"}, {TD::tdMateriais, "2"}, {TD::tdPercentual, "3"},
                                  {TD::tdValor, "4"}, {TD::tdPercMateriais, "5"}, {TD::tdVeiculacao, "6"},
                                  {TD::tdIntermediacao, "7"}};

// The codes are whole words, matched without regard to case. dpNenhum answers both "" with ok true
// and an unknown word with ok false.
const TLinhas<TDeducaoPor> kDeducaoPor = {
    {TDeducaoPor::dpNenhum, ""}, {TDeducaoPor::dpPercentual, "Percentual"}, {TDeducaoPor::dpValor, "Valor"}};

using TT = TTipoTributacaoRPS;
// "F" means ttTribforaMun here but ttImune in kTributacao. An unknown letter gives ttTribnoMun
// with ok false.
const TLinhas<TT> kTipoTributacaoRPS = {
    {TT::ttTribnoMun, "T"}, {TT::ttTribforaMun, "F"}, {TT::ttTribnoMunIsento, "A"},
    {TT::ttTribforaMunIsento, "B"}, {TT::ttTribnoMunImune, "M"}, {TT::ttTribforaMunImune, "N"},
    {TT::ttTribnoMunSuspensa, "X"}, {TT::ttTribforaMunSuspensa, "V"}, {TT::ttExpServicos, "P"}};

using CP = TnfseCondicaoPagamento;
// The debit card is "4" and the credit card "5", though credit comes first among the members.
const TLinhas<CP> kCondicaoPag = {{CP::cpAVista, "1"}, {CP::cpNaApresentacao, "2"}, {CP::cpAPrazo, "3"},
                                  {CP::cpCartaoDebito, "4"}, {CP::cpCartaoCredito, "5"}};

// Any text other than "1" or "2" gives srNormal with ok false, so an unread status looks like a
// valid RPS unless ok is checked.
const TLinhas<TStatusRPS> kStatusRPS = {{TStatusRPS::srNormal, "1"}, {TStatusRPS::srCancelado, "2"}};

using NO = TnfseNaturezaOperacao;
// The texts carry the code they stand for first; no52 and no114 carry another number, as the
// layouts that use them print it.
const TLinhas<NO> kNaturezaDescricao = {
    {NO::no1, "1 - Tributação no município"},
    {NO::no2, "2 - Tributação fora do município"},
    {NO::no3, "3 - Isenção"},
    {NO::no4, "4 - Imune"},
    {NO::no5, "5 - Exigibilidade susp. por decisão judicial"},
    {NO::no6, "6 - Exigibilidade susp. por proced. adm."},
    {NO::no51, "5.1 - Tributacao No Municipio com retenção de ISS"},
    {NO::no52, "9 - Tributacao No Municipio Sem Retenção de ISS"},
    {NO::no58, "5.8 - Não tributável"},
    {NO::no59, "7 - Simples Nacional (Dentro Estado)"},
    {NO::no61, "6.1 - Tributacao No Municipio Com Retenção de ISS"},
    {NO::no62, "6.2 - Tributacao No Municipio Sem Retenção de ISS"},
    {NO::no63, "6.3 - Tributação fora do municipio com retenção de ISS"},
    {NO::no64, "6.4 - Tributacao fora do municipio sem retenção de ISS"},
    {NO::no68, "6.8 - Não tributável"},
    {NO::no69, "8 - Simples Nacional (Fora Estado)"},
    {NO::no78, "7.8 - Não tributável"},
    {NO::no79, "7.9 - Imposto recolhido pelo regime único de arrecadação"},
    {NO::no101, "101 - ISS devido no município"},
    {NO::no103, "103 - ISENTO"},
    {NO::no106, "106 - ISS FIXO"},
    {NO::no107, "107 - ISS devido para o Municipio (Simples Nacional)"},
    {NO::no108, "108 - ISS devido para outro Muinicipio (Simples Nacional)"},
    {NO::no110, "110 - ISS retido pelo tomador devido para outros municipios (Simples Nacional)"},
    {NO::no111, "111 - ISS RECOLHIDO NO PROJETO"},
    {NO::no112, "112 - ISS NÃO TRIBUTÁVEL"},
    {NO::no113, "113 - Nota Eletronica Avulsa"},
    {NO::no114, "104 - ISS devido para origem prestado outro Município"},
    {NO::no115, "115 - ISS devido para municipio, prestado em outro municipio"},
    {NO::no121, "121 - ISS Fixo (Sociedade de Profissionais)"},
    {NO::no201, "201 - ISS retido pelo tomador ou intermediário do serviço"},
    {NO::no301, "301 - Operação imune, isenta ou não tributada"},
    {NO::no501, "501 - ISS devido no município (Simples Nacional)"},
    {NO::no511, "511 - Prestação de serviço no município - iss mensal sem retenção na fonte"},
    {NO::no512, "512 - Prestação de serviço no município - iss mensal com retenção na fonte"},
    {NO::no515, "515 - Prestação de serviço iss distribuido por rateio com retenção na fonte"},
    {NO::no521, "521 - Construção civil - no município - iss mensal sem retenção na fonte"},
    {NO::no522, "522 - Construção civil - no município - iss mensal com retenção na fonte"},
    {NO::no539, "539 - Prestacao de serviço - recolhimento antecipado"},
    {NO::no541, "541 - MEI (Simples Nacional)"},
    {NO::no549, "549 - Prestacao de serviço - isento ou imune - nao tributavel"},
    {NO::no601, "601 - ISS retido pelo tomador ou intermediário do serviço (Simples Nacional)"},
    {NO::no611, "611 - Prestação de serviço em outro município - iss mensal sem retenção na fonte"},
    {NO::no612, "612 - Prestação de serviço em outro município - iss mensal com retenção na fonte"},
    {NO::no613, "613 - Prestação de serviço em outro município - iss mensal devido no local da prestaçâo"},
    {NO::no615, "615 - Prestação de serviço em outro município - devido em outro município - semretenção na fonte"},
    {NO::no621, "621 - Construção civil - outro município - iss mensal sem retenção na fonte"},
    {NO::no622, "622 - Construção civil - em outro município - iss mensal com retenção na fonte"},
    {NO::no701, "701 - Operação imune, isenta ou não tributada (Simples Nacional)"},
    {NO::no711, "711 - Prestação de serviço para o exterior - iss mensal sem retenção na fonte"},
    {NO::no712, "712 - Prestação de serviço para o exterior - iss mensal com retenção na fonte"},
    {NO::no901, "901 - ISS retido ou sujeito à substituição tributária devido no município"},
    {NO::no902, "902 - ISS retido ou sujeito à substituição tributária devido para outro município"},
    {NO::no911, "911 - Prestação de serviço não enquadrada nas situações anteriores - sem retenção"},
    {NO::no912, "912 - Prestação de serviço não enquadrada nas situações anteriores - com retenção"},
    {NO::no921, "921 - ISS a ser recolhido pelo prestador do serviço"},
    {NO::no931, "931 - Serviço imune, isento ou não tributado"},
    {NO::no951, "951 - ISS retido ou sujeito à substituição tributária no município (prestador optante pelo Simples Nacional)"},
    {NO::no952, "952 - ISS retido ou sujeito à substituição tributária, devido para outro município (prestador optante pelo Simples"},
    {NO::no971, "971 - ISS a ser recolhido pelo prestador do serviço (prestador optante pelo Simples Nacional)"},
    {NO::no981, "981 - Serviço imune, isento ou não tributado (prestador optante pelo Simples Nacional)"},
    {NO::no991, "991 - Nota Fiscal de Serviços Avulsa (ISS pago antecipadamente pelo prestador)"}};

}  // namespace

TZUReNFSeXProvider::TZUReNFSeXProvider(TZUReNFSeX* AOwner) : FAOwner(AOwner) {
  // Checked before any group is made. The exception leaves no provider behind, so the rest of the
  // class can use FAOwner without testing it for null.
  if (!FAOwner) throw EZUReDFeException("Componente ZUReNFSeX não informado");
  // The Config… accessors dereference these pointers without a test, so all five groups must exist
  // before Configuracao fills them, which Criar does right after construction.
  FConfigGeral = std::make_unique<TConfigGeral>();
  FConfigWebServices = std::make_unique<TConfigWebServices>();
  FConfigMsgDados = std::make_unique<TConfigMsgDados>();
  FConfigAssinar = std::make_unique<TConfigAssinar>();
  FConfigSchemas = std::make_unique<TConfigSchemas>();
}

// Frees the five groups through their unique_ptr members. The owner and the two table rows are
// held as plain pointers and are left alone.
TZUReNFSeXProvider::~TZUReNFSeXProvider() = default;

std::string TZUReNFSeXProvider::SituacaoLoteRpsToStr(TSituacaoLoteRps t) { return Codigo(t, kSituacaoLote); }
// The enumeration to return is deduced from the table, so passing the table of another field does
// not compile.
TSituacaoLoteRps TZUReNFSeXProvider::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  return Valor(ok, s, kSituacaoLote);
}
std::string TZUReNFSeXProvider::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  // The rows exist until the end of this statement, which is enough because Descricao returns its
  // own string. The enumeration is deduced from t, as braced rows take no part in the deduction.
  // These texts carry no code in front.
  return Descricao(t, {{SL::sLoteNaoRecibo, "Lote Não Recebido"},
                       {SL::sLoteNaoProcessado, "Lote Não Processado"},
                       {SL::sLoteProcessadoErro, "Lote Processado com Erro"},
                       {SL::sLoteProcessadoSucesso, "Lote Processado com Sucesso"}});
}

std::string TZUReNFSeXProvider::SimNaoToStr(TnfseSimNao t) { return Codigo(t, kSimNao); }
// With the reading table, "" misses "1" and "2", matches the third row and gives snNao with ok
// true. An unknown "3" gives snSim with ok false.
TnfseSimNao TZUReNFSeXProvider::StrToSimNao(bool& ok, const std::string& s) { return Valor(ok, s, kSimNaoLeitura); }
// A plain choice rather than a lookup, so a value other than snSim shows as "Não" and never as an
// empty text.
std::string TZUReNFSeXProvider::SimNaoDescricao(TnfseSimNao t) { return t == TnfseSimNao::snSim ? "Sim" : "Não"; }

std::string TZUReNFSeXProvider::SimNaoOpcToStr(TnfseSimNaoOpc t) { return Codigo(t, kSimNaoOpc); }
TnfseSimNaoOpc TZUReNFSeXProvider::StrToSimNaoOpc(bool& ok, const std::string& s) { return Valor(ok, s, kSimNaoOpc); }

std::string TZUReNFSeXProvider::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return Codigo(t, kRegime);
}
TnfseRegimeEspecialTributacao TZUReNFSeXProvider::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return Valor(ok, s, kRegime);
}
std::string TZUReNFSeXProvider::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  return Descricao(t, kRegimeDescricao);
}

std::string TZUReNFSeXProvider::SituacaoTributariaToStr(TnfseSituacaoTributaria t) {
  return Codigo(t, kSituacaoTributaria);
}
TnfseSituacaoTributaria TZUReNFSeXProvider::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  return Valor(ok, s, kSituacaoTributaria);
}
std::string TZUReNFSeXProvider::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) {
  // stNenhum has no row and gives an empty text; the numbers in front are the codes of
  // kSituacaoTributaria.
  return Descricao(t, {{ST::stRetencao, "1 - Sim"}, {ST::stNormal, "2 - Nao"}, {ST::stSubstituicao, "3 - Substituicao"}});
}

std::string TZUReNFSeXProvider::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) {
  // rtPrestador and rtNenhum are both written as an empty text, so rtNenhum does not survive
  // writing and reading back: it returns as rtPrestador.
  return Codigo(t, kResponsavel);
}
TnfseResponsavelRetencao TZUReNFSeXProvider::StrToResponsavelRetencao(bool& ok, const std::string& s) {
  return Valor(ok, s, kResponsavel);
}
std::string TZUReNFSeXProvider::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) {
  // The number shown is not always the code written: rtPrestador shows "3 - Prestador" while its
  // code is empty, and reading "3" matches no row. Do not derive one from the other.
  return Descricao(t, {{RR::rtTomador, "1 - Tomador"},
                       {RR::rtPrestador, "3 - Prestador"},
                       {RR::rtIntermediario, "2 - Intermediário"}});
}

std::string TZUReNFSeXProvider::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) {
  // The number shown cannot be worked out from the member's name: no59 begins with "7" and no69
  // with "8". A value without a row gives an empty text.
  return Descricao(t, kNaturezaDescricao);
}

std::string TZUReNFSeXProvider::TipoPessoaToStr(TTipoPessoa t) { return Codigo(t, kTipoPessoa); }
TTipoPessoa TZUReNFSeXProvider::StrToTipoPessoa(bool& ok, const std::string& s) { return Valor(ok, s, kTipoPessoa); }

std::string TZUReNFSeXProvider::ExigibilidadeISSToStr(TnfseExigibilidadeISS t) { return Codigo(t, kExigibilidade); }
TnfseExigibilidadeISS TZUReNFSeXProvider::StrToExigibilidadeISS(bool& ok, const std::string& s) {
  return Valor(ok, s, kExigibilidade);
}
std::string TZUReNFSeXProvider::ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) {
  return Descricao(t, kExigibilidadeDescricao);
}

std::string TZUReNFSeXProvider::TipoRPSToStr(TTipoRPS t) { return Codigo(t, kTipoRPS); }
TTipoRPS TZUReNFSeXProvider::StrToTipoRPS(bool& ok, const std::string& s) { return Valor(ok, s, kTipoRPS); }

std::string TZUReNFSeXProvider::SituacaoTribToStr(TSituacaoTrib t) { return Codigo(t, kSituacaoTrib); }
TSituacaoTrib TZUReNFSeXProvider::StrToSituacaoTrib(bool& ok, const std::string& s) {
  return Valor(ok, s, kSituacaoTrib);
}

std::string TZUReNFSeXProvider::TributacaoToStr(TTributacao t) { return Codigo(t, kTributacao); }
TTributacao TZUReNFSeXProvider::StrToTributacao(bool& ok, const std::string& s) { return Valor(ok, s, kTributacao); }
std::string TZUReNFSeXProvider::TributacaoDescricao(TTributacao t) { return Descricao(t, kTributacaoDescricao); }

std::string TZUReNFSeXProvider::TipoDeducaoToStr(TTipoDeducao t) { return Codigo(t, kTipoDeducao); }
TTipoDeducao TZUReNFSeXProvider::StrToTipoDeducao(bool& ok, const std::string& s) { return Valor(ok, s, kTipoDeducao); }

std::string TZUReNFSeXProvider::DeducaoPorToStr(TDeducaoPor t) { return Codigo(t, kDeducaoPor); }
TDeducaoPor TZUReNFSeXProvider::StrToDeducaoPor(bool& ok, const std::string& s) { return Valor(ok, s, kDeducaoPor); }

std::string TZUReNFSeXProvider::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) { return Codigo(t, kTipoTributacaoRPS); }
// Pairs with the writer above through one table whose codes are all different, so each value
// listed there reads back as itself.
TTipoTributacaoRPS TZUReNFSeXProvider::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  return Valor(ok, s, kTipoTributacaoRPS);
}

std::string TZUReNFSeXProvider::CondicaoPagToStr(TnfseCondicaoPagamento t) { return Codigo(t, kCondicaoPag); }
TnfseCondicaoPagamento TZUReNFSeXProvider::StrToCondicaoPag(bool& ok, const std::string& s) {
  // An unknown code gives cpAVista with ok false, the first row of the table.
  return Valor(ok, s, kCondicaoPag);
}

std::string TZUReNFSeXProvider::StatusRPSToStr(TStatusRPS t) { return Codigo(t, kStatusRPS); }
TStatusRPS TZUReNFSeXProvider::StrToStatusRPS(bool& ok, const std::string& s) { return Valor(ok, s, kStatusRPS); }

}  // namespace tarvo::nfse
