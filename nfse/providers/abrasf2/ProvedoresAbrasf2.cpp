#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

#include <optional>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf2/CabecalhosAbrasf2.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProvider4R200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderABase201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderADPM203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAEG202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAbaco204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAdm201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderAsten202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderBetha202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderCenti202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderCitta203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderDBSeller204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderDSF200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderDataSmart202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderElmar202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderEloTech203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderFiorilli200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderFisco203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderFuturize202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderGiss204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderIPM204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSDigital200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSGoiania200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSJoinville204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSNet204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSPortoVelho200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSVitoria200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderLibre204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderMegaSoft200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderModernizacaoPublica202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderPRODAUB204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderPronim202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderPublicSoft203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSaatri201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSafeWeb200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSiapNet200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSiapSistemas203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigCorp203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigep200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSilTecnologia203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSimplISS203.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderTecnos201.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderVersaTecnologia200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderfintelISS202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProvideriiBrasil204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSmarAPD204.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoWsdlAbrasf2() {
  static const TServicoWSNFSe servico =
      ServicoSoapCabecDados("nfse", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                     {TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"},
                                     {TMetodo::tmGerar, "GerarNfse"},
                                     {TMetodo::tmTeste, "RecepcionarLoteRps"},
                                     {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
                                     {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
                                     {TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"},
                                     {TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"},
                                     {TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado"},
                                     {TMetodo::tmCancelarNFSe, "CancelarNfse"},
                                     {TMetodo::tmSubstituirNFSe, "SubstituirNfse"}});
  return servico;
}

namespace {

using LA2 = TLeiauteAbrasf2;

// What a city on the general 2.04 schema changes in the family's writer.
constexpr TAjusteAbrasf2 kAjustesSchema204[] = {
    {&LA2::TagTomador, "TomadorServico"}, {&LA2::NrOcorrCodigoNBS, 0},      {&LA2::NrOcorrDiscriminacao_1, -1},
    {&LA2::NrOcorrDiscriminacao_2, 1},    {&LA2::NrOcorrCodigoMunic_1, -1}, {&LA2::NrOcorrCodigoMunic_2, 1},
};

using A = TAssinarNFSe;
using CM = TConfigMsgDados;
using CS = TConfigSchemas;

// Giss: one schema per message, each its own namespace under the provider's base.
constexpr TNameSpaceMensagemNFSe kNameSpacesGiss204[] = {
    {&CM::XmlRps, "tipos-v2_04.xsd"},
    {&CM::LoteRps, "enviar-lote-rps-envio-v2_04.xsd"},
    {&CM::LoteRpsSincrono, "enviar-lote-rps-sincrono-envio-v2_04.xsd"},
    {&CM::GerarNFSe, "gerar-nfse-envio-v2_04.xsd"},
    {&CM::ConsultarLote, "consultar-lote-rps-envio-v2_04.xsd"},
    {&CM::ConsultarNFSeRps, "consultar-nfse-rps-envio-v2_04.xsd"},
    {&CM::ConsultarNFSePorFaixa, "consultar-nfse-faixa-envio-v2_04.xsd"},
    {&CM::ConsultarNFSeServicoPrestado, "consultar-nfse-servico-prestado-envio-v2_04.xsd"},
    {&CM::ConsultarNFSeServicoTomado, "consultar-nfse-servico-tomado-envio-v2_04.xsd"},
    {&CM::CancelarNFSe, "cancelar-nfse-envio-v2_04.xsd"},
    {&CM::SubstituirNFSe, "substituir-nfse-envio-v2_04.xsd"},
};
constexpr TSchemaMensagemNFSe kSchemasGiss204[] = {
    {&CS::Recepcionar, "enviar-lote-rps-envio-v2_04.xsd"},
    {&CS::RecepcionarSincrono, "enviar-lote-rps-sincrono-envio-v2_04.xsd"},
    {&CS::GerarNFSe, "gerar-nfse-envio-v2_04.xsd"},
    {&CS::ConsultarLote, "consultar-lote-rps-envio-v2_04.xsd"},
    {&CS::ConsultarNFSeRps, "consultar-nfse-rps-envio-v2_04.xsd"},
    {&CS::ConsultarNFSePorFaixa, "consultar-nfse-faixa-envio-v2_04.xsd"},
    {&CS::ConsultarNFSeServicoPrestado, "consultar-nfse-servico-prestado-envio-v2_04.xsd"},
    {&CS::ConsultarNFSeServicoTomado, "consultar-nfse-servico-tomado-envio-v2_04.xsd"},
    {&CS::CancelarNFSe, "cancelar-nfse-envio-v2_04.xsd"},
    {&CS::SubstituirNFSe, "substituir-nfse-envio-v2_04.xsd"},
};
// ISSVitoria writes the federal taxes and the ISS of every RPS, zero included.
constexpr TAjusteAbrasf2 kAjustesISSVitoria200[] = {
    {&LA2::NrOcorrValorPis, 1},  {&LA2::NrOcorrValorCofins, 1}, {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},   {&LA2::NrOcorrValorCsll, 1},   {&LA2::NrOcorrValorIss, 1},
};
constexpr TAjusteAbrasf2 kAjustesGiss204[] = {
    {&LA2::NrOcorrCodigoPaisServico, 0},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::TagTomador, "TomadorServico"},
};

// Prodata writes the federal taxes and the rate of every RPS, zero included, never the ISS value,
// and the service item with its dot and without its first leading zero whatever the city says.
constexpr TAjusteAbrasf2 kAjustesProdata201[] = {
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrValorIss, -1},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
};
// MegaSoft's reduced RPS: the date and time of emission, the RPS identified by its number, none
// of the regime, Simples, incentive and ISS value, the service's code, CNAE, withholding party,
// liability, incidence and country left out, its municipal code and description after the
// service's city, the taker's CEP before its city and neither its state nor its country.
constexpr TAjusteAbrasf2 kAjustesMegaSoft200[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&LA2::NrOcorrSerieRPS, -1},
    {&LA2::NrOcorrTipoRPS, -1},
    {&LA2::NrOcorrCompetencia, -1},
    {&LA2::NrOcorrRegimeEspecialTributacao, -1},
    {&LA2::NrOcorrOptanteSimplesNacional, -1},
    {&LA2::NrOcorrIncentCultural, -1},
    {&LA2::NrOcorrValorIss, -1},
    {&TNFSeWClass::NrOcorrItemListaServico, -1},
    {&LA2::NrOcorrCodigoCNAE, -1},
    {&LA2::NrOcorrRespRetencao, -1},
    {&LA2::NrOcorrExigibilidadeISS, -1},
    {&LA2::NrOcorrMunIncid, -1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrCodTribMun_1, -1},
    {&LA2::NrOcorrCodTribMun_2, 0},
    {&LA2::NrOcorrDiscriminacao_1, -1},
    {&LA2::NrOcorrDiscriminacao_2, 1},
    {&LA2::NrOcorrInfAdicional, 0},
    {&LA2::NrOcorrUFTomador, -1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::NrOcorrCepTomador, -1},
    {&LA2::NrOcorrCepTomador_2, 0},
};
// MegaSoft validates only its two messages, against its own schema.
constexpr TSchemaMensagemNFSe kSchemasMegaSoft200[] = {
    {&CS::GerarNFSe, "nfse_v01.xsd"},
    {&CS::ConsultarNFSeRps, "nfse_v01.xsd"},
};
// SystemPro writes the taxes, the ISS and the rate of every RPS, zero included, the tourism
// tax and the daily rates when given, and the RPS group only where the city asks for it.
constexpr TAjusteAbrasf2 kAjustesSystemPro201[] = {
    {&LA2::NrOcorrValorPis, 1},     {&LA2::NrOcorrValorCofins, 1}, {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},      {&LA2::NrOcorrValorCsll, 1},   {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},     {&LA2::NrOcorrValorTTS, 0},    {&LA2::NrOcorrQuantDiarias, 0},
    {&LA2::GerarTagRps, false},     {&LA2::GerarTagRps, true, "GerarGrupoRps"},
};

// GovDigital writes the rate as a fraction unless the city asks for the percentage.
constexpr TAjusteAbrasf2 kAjustesGovDigital200[] = {
    {&TNFSeWClass::DivAliq100, true},
    {&TNFSeWClass::DivAliq100, false, "NaoDividir100"},
};
// GestaoISS writes the service item as digits only, whatever the city says.
constexpr TAjusteAbrasf2 kAjustesGestaoISS202[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
};
// PublicSoft writes the declaration's Id as the first element of the declaration too.
constexpr TAjusteAbrasf2 kAjustesPublicSoft203[] = {{&LA2::NrOcorrID, 1}};
// iiBrasil names its Rps "Rps" with the number's digits and the series (no "_"), writes the rates
// to two decimals, the taker as TomadorServico always with its update and foreign flags, and none
// of the countries, liability, incidence, regime, Simples and incentive.
constexpr TAjusteAbrasf2 kAjustesiiBrasil204[] = {
    {&LA2::PrefixoIDRps, "Rps"},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::NrOcorrAtualizaTomador, 1},
    {&LA2::NrOcorrTomadorExterior, 1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::NrOcorrExigibilidadeISS, -1},
    {&LA2::NrOcorrMunIncid, -1},
    {&LA2::NrOcorrRegimeEspecialTributacao, -1},
    {&LA2::NrOcorrOptanteSimplesNacional, -1},
    {&LA2::NrOcorrIncentCultural, -1},
};
// Centi writes the dates with their time, the rates to two decimals, the service item without
// the dot and its first leading zero (as the note holds it where the city asks), the municipal
// code always, the withheld ISS when informed, and none of the ISS value, the conditioned
// discount, the liability, the ISS liability, the CNAE, the competence, the Simples and the
// incentive.
constexpr TAjusteAbrasf2 kAjustesCenti202[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao, "NaoFormatarItemServico"},
    {&LA2::NrOcorrCodTribMun_1, 1},
    {&LA2::NrOcorrIssRetido, 0},
    {&LA2::NrOcorrValorIss, -1},
    {&LA2::NrOcorrDescCond, -1},
    {&LA2::NrOcorrRespRetencao, -1},
    {&LA2::NrOcorrExigibilidadeISS, -1},
    {&LA2::NrOcorrCodigoCNAE, -1},
    {&LA2::NrOcorrCompetencia, -1},
    {&LA2::NrOcorrOptanteSimplesNacional, -1},
    {&LA2::NrOcorrIncentCultural, -1},
};
// and the rate of an issuer of the Simples Nacional always, of any other when it has one.
bool OptanteSimplesNacional(const TNFSe& N) { return N.OptanteSimplesNacional == TnfseSimNao::snSim; }
constexpr TAjusteAbrasf2 kAliquotaQuandoInformada[] = {{&LA2::NrOcorrAliquota, 0}};
constexpr TAjusteAbrasf2 kAliquotaSempre[] = {{&LA2::NrOcorrAliquota, 1}};
constexpr TRegraNotaAbrasf2 kRegrasNotaGestaoISS202[] = {
    {nullptr, kAliquotaQuandoInformada},
    {&OptanteSimplesNacional, kAliquotaSempre},
};
// SisPMJP writes the service item without the dot and without its first leading zero, the rates
// to two decimals,
constexpr TAjusteAbrasf2 kAjustesSisPMJP202[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
};
// and the ISS value only under the municipal micro-enterprise regime, or, for an issuer outside
// the Simples Nacional, under the micro and small enterprise one: never otherwise, even with a
// value.
bool IssDeclaradoSisPMJP(const TNFSe& N) {
  using R = TnfseRegimeEspecialTributacao;
  const R r = N.RegimeEspecialTributacao;
  if (N.OptanteSimplesNacional == TnfseSimNao::snNao)
    return r == R::retMicroempresaMunicipal || r == R::retMicroempresarioEmpresaPP;
  return r == R::retMicroempresaMunicipal;
}
constexpr TAjusteAbrasf2 kValorIssNunca[] = {{&LA2::NrOcorrValorIss, -1}};
constexpr TAjusteAbrasf2 kValorIssSempre[] = {{&LA2::NrOcorrValorIss, 1}};
constexpr TRegraNotaAbrasf2 kRegrasNotaSisPMJP202[] = {
    {nullptr, kValorIssNunca},
    {&IssDeclaradoSisPMJP, kValorIssSempre},
};
// ISSCamacari writes the service item as the note holds it.
constexpr TAjusteAbrasf2 kAjustesISSCamacari201[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsNaoSeAplica},
};
// ISSPortoVelho always writes the special tax regime, in its own codes.
constexpr TAjusteAbrasf2 kAjustesISSPortoVelho200[] = {
    {&LA2::NrOcorrRegimeEspecialTributacao, 1},
};
// PRODAUB writes the taker as TomadorServico (InformacoesComplementares only when given, as the
// family's 2.04 rule has it).
constexpr TAjusteAbrasf2 kAjustesPRODAUB204[] = {
    {&LA2::TagTomador, "TomadorServico"},
};
// Virtual writes the withholdings, rates and discounts of every RPS, zero or empty included, and
// no declaration Id (its system knows none).
constexpr TAjusteAbrasf2 kAjustesVirtual202[] = {
    {&LA2::NrOcorrValorPis, 1},         {&LA2::NrOcorrValorCofins, 1},      {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},          {&LA2::NrOcorrValorCsll, 1},        {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrOutrasRet, 1},        {&LA2::NrOcorrAliquota, 1},         {&LA2::NrOcorrDescIncond, 1},
    {&LA2::NrOcorrDescCond, 1},         {&LA2::NrOcorrInscEstInter, 1},     {&LA2::NrOcorrRespRetencao, 1},
    {&LA2::NrOcorrCodigoPaisServico, 1}, {&LA2::NrOcorrMunIncid, 1},        {&LA2::NrOcorrRazaoSocialInterm, 1},
    {&LA2::GerarIDDeclaracao, false},
};
// Sintese writes the rates to two decimals, the taker as TomadorServico and no country in its
// address.
constexpr TAjusteAbrasf2 kAjustesSintese204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
};
// SysISS writes the service item without the dot and without its first leading zero.
constexpr TAjusteAbrasf2 kAjustesSysISS202[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
};
// Betha writes the service item as digits only and never the country of the service.
constexpr TAjusteAbrasf2 kAjustesBetha202[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&LA2::NrOcorrCodigoPaisServico, -1},
};
// WebISS 2.02 writes the service item as digits only, and the rate always for an issuer in the
// Simples Nacional.
constexpr TAjusteAbrasf2 kAjustesWebISS202[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&LA2::AliquotaSempreNoSimples, true},
};
// SimplISS 2.03 writes the values, rates and discounts of every RPS, zero included, the rate to
// two decimals (four where the city asks), the service's other information when given, and the
// RPS's Id.
constexpr TAjusteAbrasf2 kAjustesSimplISS203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe4, "Aliquota4Casas"},
    {&LA2::NrOcorrOutrasInformacoes_2, 0},
    {&LA2::NrOcorrValorDeducoes, 1},
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrOutrasRet, 1},
    {&LA2::NrOcorrValTotTrib, 1},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrDescIncond, 1},
    {&LA2::NrOcorrDescCond, 1},
    {&LA2::NrOcorrCodigoPaisServico, 1},
    {&TNFSeWClass::GerarIDRps, true},
};
// Tiplan 2.03 declares the ABRASF 2 schema's namespace on every declaration.
constexpr TAjusteAbrasf2 kAjustesTiplan203[] = {
    {&LA2::NameSpaceDeclaracao, TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2},
};
// SilTecnologia 2.03 writes the rate always, to two decimals, the complementary information when
// given and never the service's country.
constexpr TAjusteAbrasf2 kAjustesSilTecnologia203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrInformacoesComplemetares, 0},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
};
// SmarAPD 2.03 writes the rates to two decimals, always with the rate, the total of taxes where
// known and never the country of the service.
constexpr TAjusteAbrasf2 kAjustesSmarAPD203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrValTotTrib, 0},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
};
// SmarAPD 2.04 as 2.03 without a required rate, with the taker as TomadorServico, no country in
// its address and the complementary information where given.
constexpr TAjusteAbrasf2 kAjustesSmarAPD204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrValTotTrib, 0},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrInformacoesComplemetares, 0},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
};
// DSF 2.00 and 2.03 write the rate to two decimals and the RPS without a namespace of its own.
constexpr TAjusteAbrasf2 kAjustesDSF200[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::GerarNSRps, false},
};

// ISSNet 2.04 writes the rates to two decimals, the service's description and city after its
// NBS code, the code of municipal taxation, the NBS and the complementary data when given, the
// taker as TomadorServico, and no country (its writer adds the service's for a taker abroad).
constexpr TAjusteAbrasf2 kAjustesISSNet204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrCodTribMun_1, 0},
    {&LA2::NrOcorrCodigoNBS, 0},
    {&LA2::NrOcorrInformacoesComplemetares, 0},
    {&LA2::NrOcorrDiscriminacao_1, -1},
    {&LA2::NrOcorrDiscriminacao_2, 1},
    {&LA2::NrOcorrCodigoMunic_1, -1},
    {&LA2::NrOcorrCodigoMunic_2, 1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
};
// DBSeller 2.04 writes the taker as TomadorServico without a country, no country of the
// service, and every amount, rate and discount, zero included.
constexpr TAjusteAbrasf2 kAjustesDBSeller204[] = {
    {&LA2::TagTomador, "TomadorServico"}, {&LA2::NrOcorrCodigoPaisTomador, -1}, {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrValorDeducoes, 1},      {&LA2::NrOcorrValorIss, 1},           {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrDescIncond, 1},         {&LA2::NrOcorrDescCond, 1},           {&LA2::NrOcorrOutrasRet, 1},
    {&LA2::NrOcorrValTotTrib, 1},         {&LA2::NrOcorrValorPis, 1},           {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},          {&LA2::NrOcorrValorIr, 1},            {&LA2::NrOcorrValorCsll, 1},
};
// Abaco 2.04 writes the taker as TomadorServico without a country.
constexpr TAjusteAbrasf2 kAjustesAbaco204[] = {
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
};
// ABase writes the other information when it is given.
constexpr TAjusteAbrasf2 kAjustesABase201[] = {
    {&LA2::NrOcorrOutrasInformacoes, 0},
};
// Adm writes the taker as TomadorServico.
constexpr TAjusteAbrasf2 kAjustesAdm201[] = {
    {&LA2::TagTomador, "TomadorServico"},
};
// ADPM writes the rates to two decimals, whatever the city says.
constexpr TAjusteAbrasf2 kAjustesADPM203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
};
// DataSmart writes the other information when given, never the municipal code of the service,
// an Id on the RPS and none on the declaration.
constexpr TAjusteAbrasf2 kAjustesDataSmart202[] = {
    {&LA2::NrOcorrOutrasInformacoes, 0},
    {&LA2::NrOcorrCodTribMun_1, -1},
    {&LA2::GerarIDDeclaracao, false},
    {&TNFSeWClass::GerarIDRps, true},
};
// Asten writes the authorisation key as the Token of the RPS's issuer.
constexpr TAjusteAbrasf2 kAjustesAsten202[] = {
    {&LA2::NrOcorrToken, 1},
};
// Fiorilli writes the competence as a date and the taker's country when given.
constexpr TAjusteAbrasf2 kAjustesFiorilli200[] = {
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDat},
    {&LA2::NrOcorrCodigoPaisTomador, 0},
};
// ISSDigital writes the service item without dot or leading zero, the ISS, the rate and the
// environment of every RPS, and the issuer's password and pass phrase in its Prestador.
constexpr TAjusteAbrasf2 kAjustesISSDigital200[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrProducao, 1},
    {&LA2::NrOcorrSenha, 1},
    {&LA2::NrOcorrFraseSecreta, 1},
    {&TNFSeWClass::GerarIDRps, true},
};
// ISSe writes the service item as digits only and the federal taxes, the ISS and the rate of
// every RPS.
constexpr TAjusteAbrasf2 kAjustesISSe201[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},
};
// Sigep: the date and time of emission, the item dotted without its first zero, a two-digit
// liability code, the taker's street type and state registration and its phone's area code
// when given; no competence, series, ISS value or withholding, no country, incidence, regime,
// Simples or incentive.
constexpr TAjusteAbrasf2 kAjustesSigep200[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
    {&TNFSeWClass::NrMinExigISS, 2},
    {&TNFSeWClass::NrMaxExigISS, 2},
    {&LA2::NrOcorrTipoLogradouro, 0},
    {&LA2::NrOcorrLogradouro, 0},
    {&LA2::NrOcorrEndereco, -1},
    {&LA2::NrOcorrDDD, 0},
    {&LA2::NrOcorrTipoTelefone, 0},
    {&LA2::NrOcorrInscEstTomador_1, 0},
    {&LA2::NrOcorrCompetencia, -1},
    {&LA2::NrOcorrSerieRPS, -1},
    {&LA2::NrOcorrValorIss, -1},
    {&LA2::NrOcorrIssRetido, -1},
    {&LA2::NrOcorrRespRetencao, -1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::NrOcorrMunIncid, -1},
    {&LA2::NrOcorrRegimeEspecialTributacao, -1},
    {&LA2::NrOcorrOptanteSimplesNacional, -1},
    {&LA2::NrOcorrIncentCultural, -1},
};
constexpr TSchemaMensagemNFSe kSchemasSigep200[] = {
    {&CS::ConsultarNFSePorFaixa, "***"},
    {&CS::ConsultarNFSeServicoPrestado, "***"},
    {&CS::ConsultarNFSeServicoTomado, "***"},
    {&CS::SubstituirNFSe, "***"},
};
// Coplan writes the federal taxes, the ISS and the discounts of every RPS, zero included, the
// rate to two decimals, the service item as digits only whatever the city says and the taker's
// state registration when given;
constexpr TAjusteAbrasf2 kAjustesCoplan201[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&LA2::NrOcorrInscEstTomador_1, 0},
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrDescCond, 1},
    {&LA2::NrOcorrDescIncond, 1},
};
// and the withholding party only of an RPS whose ISS is withheld.
bool IssNormal(const TNFSe& N) { return N.Servico.Valores.IssRetido == TnfseSituacaoTributaria::stNormal; }
constexpr TAjusteAbrasf2 kResponsavelQuandoInformado[] = {{&LA2::NrOcorrRespRetencao, 0}};
constexpr TAjusteAbrasf2 kResponsavelNunca[] = {{&LA2::NrOcorrRespRetencao, -1}};
constexpr TRegraNotaAbrasf2 kRegrasNotaCoplan201[] = {
    {nullptr, kResponsavelQuandoInformado},
    {&IssNormal, kResponsavelNunca},
};
// DeISS writes the federal taxes, deductions, other withholdings, discounts, the total of the
// taxes and the taker's country of every RPS, zero included, and the rate to two decimals;
constexpr TAjusteAbrasf2 kAjustesDeISS203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrDescCond, 1},
    {&LA2::NrOcorrDescIncond, 1},
    {&LA2::NrOcorrValTotTrib, 1},
    {&LA2::NrOcorrValorDeducoes, 1},
    {&LA2::NrOcorrOutrasRet, 1},
    {&LA2::NrOcorrCodigoPaisTomador, 1},
};
// and the ISS value where the ISS is withheld or due elsewhere than the issuer's city, never
// where it is due at home. The codes are compared as numbers: "03525300" is the city 3525300,
// and a city code that is no number is no city of the issuer.
bool IssDeclaradoDeISS(const TNFSe& N) {
  if (N.Servico.Valores.IssRetido == TnfseSituacaoTributaria::stRetencao) return true;
  const std::string codigo = Trim(N.Prestador.Endereco.CodigoMunicipio);
  const std::optional<int> prestador =
      IsAllDigits(codigo) && codigo.size() < 10 ? std::optional<int>(std::stoi(codigo)) : std::nullopt;
  return !prestador || *prestador != N.Servico.MunicipioIncidencia;
}
constexpr TRegraNotaAbrasf2 kRegrasNotaDeISS203[] = {
    {nullptr, kValorIssNunca},
    {&IssDeclaradoDeISS, kValorIssSempre},
};
// Digifred writes the dates with their time, the rate to two decimals and never the country of
// the service.
constexpr TAjusteAbrasf2 kAjustesDigifred200[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrCodigoPaisServico, -1},
};

// Actcon writes dates without their time and the taker as TomadorServico in 2.01; in 2.02 the
// emission with its time (without where the city asks for dates), the taker as Tomador and the
// rate as a fraction unless the city asks for the percentage.
constexpr TAjusteAbrasf2 kAjustesActcon201[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDat},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDat},
    {&LA2::TagTomador, "TomadorServico"},
};
constexpr TAjusteAbrasf2 kAjustesActcon202[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDat, "DataEmissao=Date"},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDat},
    {&TNFSeWClass::DivAliq100, true},
    {&TNFSeWClass::DivAliq100, false, "NaoDividir100"},
    {&LA2::TagTomador, "Tomador"},
};

// ModernizacaoPublica writes the Id of every Rps group: "rps", the number's digits, the series and the type.
constexpr TAjusteAbrasf2 kAjustesModernizacaoPublica202[] = {
    {&TNFSeWClass::GerarIDRps, true},
    {&LA2::PrefixoIDRps, "rps"},
    {&LA2::ComposicaoIDRps, TComposicaoIdRps::cirDigitosSerieTipo},
};
// Sudoeste writes the Id of every Rps group and the rate as a fraction of the note's percentage
// (a rate below 1 % is still a percentage), to four decimals so that 2.5 % stays 0.025; where
// the city asks for the percentage, to two.
constexpr TAjusteAbrasf2 kAjustesSudoeste202[] = {
    {&TNFSeWClass::GerarIDRps, true},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe4},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2, "NaoDividir100"},
    {&TNFSeWClass::DivAliq100, true},
    {&TNFSeWClass::DivAliq100, false, "NaoDividir100"},
    {&TNFSeWClass::AliquotaEmPercentual, true},
};

// Citta writes the Id of every Rps group.
constexpr TAjusteAbrasf2 kAjustesCitta203[] = {{&TNFSeWClass::GerarIDRps, true}};
// Desenvolve writes the rate, to two decimals, and the CNAE of every RPS.
constexpr TAjusteAbrasf2 kAjustesDesenvolve203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrCodigoCNAE, 1},
};

// Libre writes the taker as TomadorServico, without a country, and the rate to two decimals
// whatever the city says.
constexpr TAjusteAbrasf2 kAjustesLibre204[] = {
    {&LA2::TagTomador, "TomadorServico"},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
};
// NotaInteligente writes the taker as TomadorServico.
constexpr TAjusteAbrasf2 kAjustesNotaInteligente200[] = {{&LA2::TagTomador, "TomadorServico"}};

// Link3 writes the ISS value and the rate of every RPS. Its system asks for no Id on the
// declaration, but it signs every RPS and a signature's reference names the Id of the element
// it covers: the declaration keeps its Id, or the signature would cover nothing.
constexpr TAjusteAbrasf2 kAjustesLink3200[] = {
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},
};
// NEAInformatica writes the federal taxes and the ISS of every RPS, zero included.
constexpr TAjusteAbrasf2 kAjustesNEAInformatica200[] = {
    {&LA2::NrOcorrValorPis, 1},  {&LA2::NrOcorrValorCofins, 1}, {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},   {&LA2::NrOcorrValorCsll, 1},   {&LA2::NrOcorrValorIss, 1},
};

// Fisco writes the rate to two decimals.
constexpr TAjusteAbrasf2 kAjustesFisco203[] = {{&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2}};
// eReceita writes the rate of every RPS, to two decimals, and the service item with its dot and
// without its first leading zero.
constexpr TAjusteAbrasf2 kAjusteseReceita202[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrAliquota, 1},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
};

// Etherium 2.03 writes the service item with its dot whatever the city says and the rate to two
// decimals; 2.04 the rate always, to two decimals, the dates without their time, the taker as
// TomadorServico with its CEP always and no country, and its complementary information when
// given.
constexpr TAjusteAbrasf2 kAjustesEtherium203[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacao},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
};
constexpr TAjusteAbrasf2 kAjustesEtherium204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDat},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDat},
    {&LA2::NrOcorrInformacoesComplemetares, 0},
    {&LA2::NrOcorrCepTomador, 1},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
};

// Sistemas4R writes the dates with their time and the Id on the inner Rps group, the one its
// signature covers, not on the declaration.
constexpr TAjusteAbrasf2 kAjustes4R200[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&LA2::GerarIDDeclaracao, false},
    {&TNFSeWClass::GerarIDRps, true},
};

// SiapSistemas writes the rates to two decimals, the dates without their time, the declaration's
// Id as its first element, no special regime and no country of the service, and the taker as
// TomadorServico.
constexpr TAjusteAbrasf2 kAjustesSiapSistemas203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDat},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDat},
    {&LA2::NrOcorrID, 1},
    {&LA2::NrOcorrRegimeEspecialTributacao, -1},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::TagTomador, "TomadorServico"},
};

// ISSJoinville writes the service item with its dot and without its first leading zero, the rate
// to two decimals, no country, the taker as TomadorServico and the Id of every Rps group.
constexpr TAjusteAbrasf2 kAjustesISSJoinville204[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
    {&TNFSeWClass::GerarIDRps, true},
};

// fintelISS 2.00 writes the rate and the country of the service always and the payment date when
// given; 2.02 the dates with their time, the taker as TomadorServico, the Id on the Rps group
// and not on the declaration, the rate, the country, the taxes and the ISS always and the other
// information when given; 2.04 the dates without their time and the taker as TomadorServico.
constexpr TAjusteAbrasf2 kAjustesfintelISS200[] = {
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrCodigoPaisServico, 1},
    {&LA2::NrOcorrDataPagamento, 0},
};
constexpr TAjusteAbrasf2 kAjustesfintelISS202[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::GerarIDDeclaracao, false},
    {&TNFSeWClass::GerarIDRps, true},
    {&LA2::PrefixoIDRps, "rps"},
    {&LA2::ComposicaoIDRps, TComposicaoIdRps::cirNumeroSerie},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::NrOcorrCodigoPaisServico, 1},
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrOutrasInformacoes, 0},
};
constexpr TAjusteAbrasf2 kAjustesfintelISS204[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDat},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDat},
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::GerarIDDeclaracao, true},
    {&TNFSeWClass::GerarIDRps, false},
};

// EL 2.04 writes the rates to two decimals whatever the city says, the taker as TomadorServico
// with its Cep always and no country in its address.
constexpr TAjusteAbrasf2 kAjustesEL204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::NrOcorrCepTomador, 1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
};
// IPM 2.04 writes the rates to two decimals, the taker as TomadorServico without a country, and
// of the IBS/CBS group neither the operation's kind nor the recipient.
constexpr TAjusteAbrasf2 kAjustesIPM204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::TagTomador, "TomadorServico"},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&TNFSeWClass::NrOcorrtpOper, -1},
    {&TNFSeWClass::NrOcorrindDest, -1},
    {&TNFSeWClass::GerarDest, false},
    {&TNFSeWClass::GerargReeRepRes, false},
};
// What most rows sign: every RPS, the batch and the cancellation.
constexpr unsigned kAssinarRpsLoteCancelamento =
    A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::RpsSubstituirNFSe;

// Every operation but the three of the sending: what a system that only takes RPS does not offer.
constexpr TOperacoesNFSe kSoAEmissao = {TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSePorRps,
                                        TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                                        TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmCancelarNFSe,
                                        TMetodo::tmSubstituirNFSe, TMetodo::tmTeste};

// Infisc 2.01: the taker's country always, the Rps in no namespace of its own (it takes the
// envelope's) and named "rps" + its number and series as stored.
constexpr TAjusteAbrasf2 kAjustesInfisc201[] = {
    {&LA2::NrOcorrCodigoPaisTomador, 1},
    {&TNFSeWClass::GerarNSRps, false},
    {&LA2::PrefixoIDRps, "rps"},
    {&LA2::ComposicaoIDRps, TComposicaoIdRps::cirNumeroSerie},
};
// Infisc 2.03: the taker's country always, the rate to two decimals.
constexpr TAjusteAbrasf2 kAjustesInfisc203[] = {
    {&LA2::NrOcorrCodigoPaisTomador, 1},
    {&TNFSeWClass::GerarNSRps, true},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
};
// RLZ 2.03: the rate to two decimals, four where the city asks.
constexpr TAjusteAbrasf2 kAjustesRLZ203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe4, "Aliquota4Casas"},
};
// What Infisc signs in both of its ABRASF versions: every RPS, the batch, the queries and the
// cancellation.
constexpr unsigned kAssinarInfisc = A::Rps | A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps |
                                    A::ConsultarNFSePorFaixa | A::ConsultarNFSeServicoPrestado |
                                    A::ConsultarNFSeServicoTomado | A::CancelarNFSe;

// Infisc 2.01's cabecalho declares no namespace: it takes the envelope's default one, as the
// messages do.
std::string CabecalhoInfisc201(const TZUReNFSeXProvider& P) {
  return TElementoXml("cabecalho")
      .Atributo("versao", P.ConfigWebServices().VersaoAtrib)
      .Xml(TElementoXml("versaoDados").Texto(P.ConfigWebServices().VersaoDados));
}

// Saatri writes the ISS value and the rate of every RPS and names its Rps "rps" with the number's
// digits, the series and the type.
constexpr TAjusteAbrasf2 kAjustesSaatri201[] = {
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},
    {&TNFSeWClass::GerarIDRps, true},
    {&LA2::PrefixoIDRps, "rps"},
    {&LA2::ComposicaoIDRps, TComposicaoIdRps::cirDigitosSerieTipo},
};
// SSInformatica writes the rates to two decimals, whatever the city says.
constexpr TAjusteAbrasf2 kAjustesSSInformatica203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
};
// SafeWeb writes the dates with their time, the rate always and to two decimals, an Id on the
// Rps ("rps", the number's digits and the series) and none on the declaration.
constexpr TAjusteAbrasf2 kAjustesSafeWeb200[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrAliquota, 1},
    {&LA2::GerarIDDeclaracao, false},
    {&TNFSeWClass::GerarIDRps, true},
    {&LA2::PrefixoIDRps, "rps"},
};
// SH3 writes the ISS value and the rate of every RPS.
constexpr TAjusteAbrasf2 kAjustesSH3200[] = {
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},
};
// TcheInfo writes the rates to two decimals, the complementary information when given, the
// taker as TomadorServico and no country, neither the service's nor the taker's.
constexpr TAjusteAbrasf2 kAjustesTcheInfo204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrInformacoesComplemetares, 0},
    {&LA2::NrOcorrCodigoPaisServico, -1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
};
// SigCorp 2.03 writes the rates to two decimals and the federal taxes, the ISS and the
// discounts of every RPS, zero included.
constexpr TAjusteAbrasf2 kAjustesSigCorp203[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrValorPis, 1},
    {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},
    {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrDescIncond, 1},
    {&LA2::NrOcorrDescCond, 1},
};
// SigCorp 2.04 writes the rate to two decimals (where the note states one: the layout makes it
// optional), the complementary information when given, the taker as TomadorServico with its CEP
// always and without a country.
constexpr TAjusteAbrasf2 kAjustesSigCorp204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrInformacoesComplemetares, 0},
    {&LA2::NrOcorrCepTomador, 1},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
};
// VersaTecnologia writes the rates as fractions unless the city asks for percentages, and the
// federal taxes, the ISS, the other withholdings, the discounts, the withholding party, the
// service's country and the intermediary's name of every RPS, empty or zero included;
constexpr TAjusteAbrasf2 kAjustesVersaTecnologia200[] = {
    {&TNFSeWClass::DivAliq100, true},          {&TNFSeWClass::DivAliq100, false, "NaoDividir100"},
    {&LA2::NrOcorrValorPis, 1},                {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},               {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},               {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrOutrasRet, 1},               {&LA2::NrOcorrDescIncond, 1},
    {&LA2::NrOcorrDescCond, 1},                {&LA2::NrOcorrRespRetencao, 1},
    {&LA2::NrOcorrCodigoPaisServico, 1},       {&LA2::NrOcorrRazaoSocialInterm, 1},
};
// 2.01 the taker as TomadorServico, the withholding party only when given and the deductions
// always;
constexpr TAjusteAbrasf2 kAjustesVersaTecnologia201[] = {
    {&TNFSeWClass::DivAliq100, true},          {&TNFSeWClass::DivAliq100, false, "NaoDividir100"},
    {&LA2::NrOcorrValorPis, 1},                {&LA2::NrOcorrValorCofins, 1},
    {&LA2::NrOcorrValorInss, 1},               {&LA2::NrOcorrValorIr, 1},
    {&LA2::NrOcorrValorCsll, 1},               {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrOutrasRet, 1},               {&LA2::NrOcorrDescIncond, 1},
    {&LA2::NrOcorrDescCond, 1},                {&LA2::NrOcorrCodigoPaisServico, 1},
    {&LA2::NrOcorrRazaoSocialInterm, 1},       {&LA2::TagTomador, "TomadorServico"},
    {&LA2::NrOcorrRespRetencao, 0},            {&LA2::NrOcorrValorDeducoes, 1},
};
// Tecnos writes the dates with their time, the item dotted without its first zero whatever the
// city says, the rates to two decimals, the declaration in the ABRASF namespace, the service's
// data in its own group, and the values, codes and identifications of every RPS, empty or zero
// included.
constexpr TAjusteAbrasf2 kAjustesTecnos201[] = {
    {&TNFSeWClass::FormatoEmissao, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::GerarTagServicos, false},
    {&LA2::NameSpaceDeclaracao, TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2},
    {&LA2::NrOcorrValorPis, 1},          {&LA2::NrOcorrValorCofins, 1},        {&LA2::NrOcorrValorInss, 1},
    {&LA2::NrOcorrValorIr, 1},           {&LA2::NrOcorrValorCsll, 1},          {&LA2::NrOcorrValorIss, 1},
    {&LA2::NrOcorrAliquota, 1},          {&LA2::NrOcorrTipoNota, 1},           {&LA2::NrOcorrSiglaUF, 1},
    {&LA2::NrOcorrIdCidade, 1},          {&LA2::NrOcorrEspDoc, 1},             {&LA2::NrOcorrSerieTal, 1},
    {&LA2::NrOcorrFormaPag, 1},          {&LA2::NrOcorrCodigoPaisServico, 1},  {&LA2::NrOcorrCodigoPaisTomador, 1},
    {&LA2::NrOcorrDescIncond, 1},        {&LA2::NrOcorrDescCond, 1},           {&LA2::NrOcorrComplTomador, 1},
    {&LA2::NrOcorrNaturezaOperacao, 1},  {&LA2::NrOcorrBaseCalcCRS, 1},        {&LA2::NrOcorrIrrfInd, 1},
    {&LA2::NrOcorrValorDeducoes, 1},     {&LA2::NrOcorrOutrasRet, 1},          {&LA2::NrOcorrRespRetencao, 1},
    {&LA2::NrOcorrNumParcelas, 1},       {&LA2::NrOcorrRazaoSocialPrest, 1},   {&LA2::NrOcorrPercCargaTrib, 1},
    {&LA2::NrOcorrValorCargaTrib, 1},    {&LA2::NrOcorrPercCargaTribMun, 1},   {&LA2::NrOcorrValorCargaTribMun, 1},
    {&LA2::NrOcorrPercCargaTribEst, 1},  {&LA2::NrOcorrValorCargaTribEst, 1},  {&LA2::NrOcorrOutrasInformacoes, 1},
    {&LA2::NrOcorrRegimeEspecialTributacao, 1}, {&LA2::NrOcorrRazaoSocialInterm, 1},
    {&LA2::NrOcorrInscEstInter, 1},      {&LA2::NrOcorrInscMunTomador, 1},
};
// Tecnos validates its eight messages against its own files; the others it does not offer.
constexpr TSchemaMensagemNFSe kSchemasTecnos201[] = {
    {&CS::ConsultarLote, "ConsultarLoteRpsEnvio.xsd"},
    {&CS::ConsultarNFSeRps, "ConsultarNfseRpsEnvio.xsd"},
    {&CS::ConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio.xsd"},
    {&CS::ConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio.xsd"},
    {&CS::CancelarNFSe, "CancelarNfseEnvio.xsd"},
    {&CS::GerarNFSe, "GeracaoNFSe.xsd"},
    {&CS::RecepcionarSincrono, "EnviarLoteRpsSincronoEnvio.xsd"},
    {&CS::SubstituirNFSe, "SubstituicaoNFSe.xsd"},
};
// The one code of its answers that reports a remark, not a failure.
constexpr std::string_view kCodigosAlertaTecnos201[] = {"A0000"};
// Tributus writes the rates to two decimals, the taker as TomadorServico without a country and
// an Id on the Rps.
constexpr TAjusteAbrasf2 kAjustesTributus204[] = {
    {&TNFSeWClass::FormatoAliq, TZUReTipoCampo::tcDe2},
    {&LA2::NrOcorrCodigoPaisTomador, -1},
    {&LA2::TagTomador, "TomadorServico"},
    {&TNFSeWClass::GerarIDRps, true},
};

const TProvedorNFSeInfo kProvedoresAbrasf2[] = {
    // A system of the general 2.04 schema, for the tests.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderAbrasf2Teste,
     .Teste = true,
     .Assinar = A::Rps | A::CancelarNFSe | A::RpsSubstituirNFSe,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesSchema204},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderGiss204,
     .Fabrica = &TZUReNFSeProviderGiss204::New,
     .Escritor = &EscritorAbrasf2<TNFSeW_Giss204>, .Leitor = &LeitorNFSe<TNFSeR_Giss204>,
     .Servico = &ServicoGiss204(),
     .Assinar = A::Rps | A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::ConsultarNFSePorFaixa |
                A::ConsultarNFSeServicoPrestado | A::ConsultarNFSeServicoTomado | A::CancelarNFSe | A::RpsGerarNFSe |
                A::SubstituirNFSe,
     .NameSpaceBase = "http://www.giss.com.br/",
     .NameSpaces = kNameSpacesGiss204,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NameSpaceCabecalho = "cabecalho-v2_04.xsd",
     .Schemas = kSchemasGiss204,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesGiss204},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderProdata201,
     .Servico = &ServicoProdata201(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesProdata201},
    // MegaSoft: one RPS per call, signed, and its query by RPS.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderMegaSoft200,
     .Fabrica = &TZUReNFSeProviderMegaSoft200::New, .Escritor = &EscritorAbrasf2<TNFSeW_MegaSoft200>,
     .Servico = &ServicoMegaSoft200(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmRecepcionarSincrono, TMetodo::tmConsultarLote,
                       TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                       TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmCancelarNFSe, TMetodo::tmSubstituirNFSe},
     .Assinar = A::RpsGerarNFSe,
     .NomeXSD = "***",
     .Schemas = kSchemasMegaSoft200,
     .ModoEnvio = TmodoEnvio::meUnitario,
     .VersaoDados = "1.00",
     .VersaoAtrib = "1.00",
     .Ajustes = kAjustesMegaSoft200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSystemPro201,
     .Servico = &ServicoSystemPro201(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSePorRps,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado},
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::RpsSubstituirNFSe,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesSystemPro201},
    // GovDigital 2.01 sends what 2.00 sends, its versions included.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderGovDigital200,
     .Servico = &ServicoGovDigital200(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .Ajustes = kAjustesGovDigital200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderGovDigital201,
     .Servico = &ServicoGovDigital200(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .Ajustes = kAjustesGovDigital200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderGestaoISS202,
     .Servico = &ServicoGestaoISS202(),
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesGestaoISS202,
     .RegrasDaNota = kRegrasNotaGestaoISS202},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSCamacari201,
     .Servico = &ServicoISSCamacari201(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesISSCamacari201},
    // ISSLegal signs nothing and wants the issuer's authorisation key.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSLegal203,
     .Servico = &ServicoISSLegal203(),
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAutorizacao = true},
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03"},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSPortoVelho200,
     .Fabrica = &TZUReNFSeProviderISSPortoVelho200::New,
     .Servico = &ServicoISSPortoVelho200(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .Ajustes = kAjustesISSPortoVelho200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderPRODAUB204,
     .Fabrica = &TZUReNFSeProviderPRODAUB204::New, .Escritor = &EscritorAbrasf2<TNFSeW_PRODAUB204>,
     .Servico = &ServicoPRODAUB204(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesPRODAUB204},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSintese204,
     .Servico = &ServicoSintese204(),
     .Assinar = A::Rps | A::LoteRps | A::RpsGerarNFSe | A::CancelarNFSe,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesSintese204},
    // SysISS is sent the message alone, never the header.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSysISS202,
     .Servico = &ServicoSysISS202(),
     .Assinar = A::LoteRps,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesSysISS202},
    // Virtual signs nothing and presents no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderVirtual202,
     .Servico = &ServicoVirtual202(),
     .UseCertificateHTTP = false,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesVirtual202},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSVitoria200,
     .Fabrica = &TZUReNFSeProviderISSVitoria200::New,
     .Servico = &ServicoISSVitoria200(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .VersaoDados = "2.01",
     .Ajustes = kAjustesISSVitoria200},
    // SiapNet signs every RPS and the batch, never the cancellation or the substitution.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSiapNet200,
     .Fabrica = &TZUReNFSeProviderSiapNet200::New, .Leitor = &LeitorNFSe<TNFSeR_SiapNet200>,
     .Servico = &ServicoSiapNet200(),
     .Assinar = A::Rps | A::LoteRps | A::RpsGerarNFSe},
    // SisPMJP signs the batch alone.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSisPMJP202,
     .Servico = &ServicoSisPMJP202(),
     .Assinar = A::LoteRps,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesSisPMJP202,
     .RegrasDaNota = kRegrasNotaSisPMJP202},
    // Betha 2.02: the system's namespace for every message and for the header.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderBetha202,
     .Fabrica = &TZUReNFSeProviderBetha202::New,
     .Servico = &ServicoBetha202(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .PrefixoIdLote = "lote",
     .NameSpace = TZUReNFSeProviderBetha::NameSpace,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NomeXSD = "nfse_v202.xsd",
     .UseCertificateHTTP = false,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesBetha202},
    // EL 2.04: every RPS and the batch signed, the batch's prestador in its element, the range's
    // final number always, the 2.04 header in the RPS namespace.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderEL204,
     .Servico = &ServicoEL204(),
     .Assinar = A::Rps | A::LoteRps,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesEL204},
    // IPM 2.04: no identifier attribute and no version on the batch, its own schema, the
    // issuer's login (its Basic authorisation) and no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderIPM204,
     .Fabrica = &TZUReNFSeProviderIPM204::New,
     .Escritor = &EscritorAbrasf2<TNFSeW_IPM204>, .Leitor = &LeitorNFSe<TNFSeR_IPM204>,
     .Servico = &ServicoIPM204(),
     .NaoOferecidas = {TMetodo::tmConsultarNFSeServicoTomado},
     .Identificador = "",
     .NomeXSD = "nfse_rt.xsd",
     .QuebradeLinha = "\\n",
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .AtribVerLote = "",
     .Ajustes = kAjustesIPM204},
    // WebISS 2.02: every RPS, the batch, the cancellation and the substitution signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderWebISS202,
     .Servico = &ServicoWebISS202(),
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesWebISS202},
    // Elmar: only the sending, over REST with the issuer's access key as a bearer token; no
    // schema check, nothing signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderElmar202,
     .Fabrica = &TZUReNFSeProviderElmar202::New,
     .Servico = &ServicoElmar202(),
     .NaoOferecidas = kSoAEmissao,
     .Validar = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAcesso = true},
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .AtribVerLote = "versao"},
    // PublicSoft: REST with a token of its own; every RPS, the batch, the cancellation and the
    // substitution signed, no schema check; the range query has no route.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderPublicSoft203,
     .Fabrica = &TZUReNFSeProviderPublicSoft203::New,
     .Servico = &ServicoPublicSoft203(),
     .Oferecidas = {TMetodo::tmGerarToken},
     .NaoOferecidas = {TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmTeste},
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .Validar = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true, .RequerChaveAcesso = true},
     .Ajustes = kAjustesPublicSoft203},
    // iiBrasil: one NFS-e per request, proved by the integrity code of the issuer's access key;
    // nothing signed, no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProvideriiBrasil204,
     .Fabrica = &TZUReNFSeProvideriiBrasil204::New, .Escritor = &EscritorAbrasf2<TNFSeW_iiBrasil204>,
     .Servico = &ServicoiiBrasil204(),
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .ModoEnvio = TmodoEnvio::meUnitario,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAcesso = true},
     .CancPreencherSerieNfse = true,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesiiBrasil204},
    // Centi: one RPS per call over REST with the web-service login in the JSON body; every
    // message in the system's namespace, the RPS and the cancellation signed; no range query,
    // so none follows a cancellation.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderCenti202,
     .Fabrica = &TZUReNFSeProviderCenti202::New, .Leitor = &LeitorNFSe<TNFSeR_Centi202>,
     .Servico = &ServicoCenti202(),
     .Oferecidas = {TMetodo::tmGerar, TMetodo::tmConsultarNFSePorRps, TMetodo::tmCancelarNFSe},
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmRecepcionarSincrono, TMetodo::tmTeste, TMetodo::tmConsultarLote,
                       TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                       TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmSubstituirNFSe},
     .Assinar = kAssinarRpsLoteCancelamento,
     .NameSpace = TZUReNFSeProviderCenti202::NameSpace,
     .ModoEnvio = TmodoEnvio::meUnitario,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .CancPreencherCodVerificacao = true,
     .ConsultaNFSe = false,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesCenti202},
    // SimplISS 2.03: the asynchronous batch, every RPS, the batch and the generation's RPS
    // signed; the synchronous batch not offered.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSimplISS203,
     .Fabrica = &TZUReNFSeProviderSimplISS203::New, .Leitor = &LeitorNFSe<TNFSeR_SimplISS203>,
     .Servico = &ServicoSimplISS203(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono},
     .Assinar = A::Rps | A::LoteRps | A::RpsGerarNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .QuebradeLinha = "&#xD;&#xA;",
     .GerarNSLoteRps = true,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesSimplISS203},
    // Tiplan 2.03: up to three RPS in a generation; the batch, the cancellation and the
    // generation's RPS signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderTiplan203,
     .Servico = &ServicoTiplan203(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NumMaxRpsGerar = 3,
     .QuebradeLinha = "\\s\\n",
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesTiplan203},
    // SilTecnologia 2.03: the batch, the queries, the cancellation and the RPS of a generation
    // or a substitution signed; the range query with its final number always.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSilTecnologia203,
     .Fabrica = &TZUReNFSeProviderSilTecnologia203::New,
     .Servico = &ServicoSilTecnologia203(),
     .Assinar = A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::ConsultarNFSePorFaixa |
                A::ConsultarNFSeServicoPrestado | A::ConsultarNFSeServicoTomado | A::CancelarNFSe | A::RpsGerarNFSe |
                A::RpsSubstituirNFSe,
     .IncluirURI = false,
     .QuebradeLinha = "\\s\\n",
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesSilTecnologia203},
    // SmarAPD 2.03: called as SilTecnologia 2.03 is, the batch, the queries of a lot and of an RPS,
    // the cancellation and the RPS of the unit and substitution messages signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSmarAPD203,
     .Servico = &ServicoSilTecnologia203(),
     .Assinar = A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::CancelarNFSe | A::RpsGerarNFSe |
                A::RpsSubstituirNFSe,
     .IncluirURI = false,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesSmarAPD203},
    // SmarAPD 2.04: the same messages signed, the ABRASF header, the provider in the batch; its
    // class chooses the form of the calls and the RPS's signature by the city's SubVersao.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSmarAPD204,
     .Fabrica = &TZUReNFSeProviderSmarAPD204::New,
     .Assinar = A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::CancelarNFSe | A::RpsGerarNFSe |
                A::RpsSubstituirNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesSmarAPD204},
    // DSF 2.00: every RPS and the batch signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDSF200,
     .Fabrica = &TZUReNFSeProviderDSF200::New,
     .Servico = &ServicoDSF200(),
     .Assinar = A::Rps | A::LoteRps,
     .QuebradeLinha = "&#xD;&#xA;",
     .Ajustes = kAjustesDSF200},
    // DSF 2.03: no namespace on any message, every message signed but the substitution's whole.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDSF203,
     .Fabrica = &TZUReNFSeProviderDSF203::New,
     .Servico = &ServicoDSF203(),
     .Assinar = A::Rps | A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::ConsultarNFSePorFaixa |
                A::ConsultarNFSeServicoPrestado | A::ConsultarNFSeServicoTomado | A::CancelarNFSe | A::RpsGerarNFSe |
                A::RpsSubstituirNFSe,
     .NameSpace = "",
     .NomeXSD = "nfse_v2-03_ima.xsd",
     .QuebradeLinha = "\\s\\n",
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesDSF200},
    // ISSCampinas 2.03: DSF 2.03's messages and service, the substitution signed whole too.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSCampinas203,
     .Fabrica = &TZUReNFSeProviderDSF203::New,
     .Servico = &ServicoDSF203(),
     .Assinar = A::Rps | A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::ConsultarNFSePorFaixa |
                A::ConsultarNFSeServicoPrestado | A::ConsultarNFSeServicoTomado | A::CancelarNFSe | A::RpsGerarNFSe |
                A::RpsSubstituirNFSe | A::SubstituirNFSe,
     .NameSpace = "",
     .NomeXSD = "nfse_v2-03_ima.xsd",
     .QuebradeLinha = "\\s\\n",
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesDSF200},
    // ISSNet 2.04: every message signed but the batch query, each signature over the whole
    // document it is made in; the link query; line breaks as the system writes them.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSNet204,
     .Fabrica = &TZUReNFSeProviderISSNet204::New, .Escritor = &EscritorAbrasf2<TNFSeW_ISSNet204>,
     .Servico = &ServicoISSNet204(),
     .Oferecidas = {TMetodo::tmConsultarLinkNFSe},
     .Assinar = A::Rps | A::LoteRps | A::ConsultarNFSeRps | A::ConsultarNFSePorFaixa | A::ConsultarNFSeServicoPrestado |
                A::ConsultarNFSeServicoTomado | A::ConsultarLinkNFSe | A::CancelarNFSe | A::RpsGerarNFSe |
                A::SubstituirNFSe,
     .IncluirURI = false,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .QuebradeLinha = "\\s\\n",
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "1.00",
     .Ajustes = kAjustesISSNet204},
    // Pronim 2.02 and 2.03: the batch, the single RPS and the cancellation signed; every message
    // without a namespace.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderPronim202,
     .Fabrica = &TZUReNFSeProviderPronim202::New, .Escritor = &EscritorAbrasf2<TNFSeW_Pronim202>,
     .Servico = &ServicoPronim202(),
     .Assinar = A::LoteRps | A::RpsGerarNFSe | A::CancelarNFSe,
     .NameSpace = "",
     .VersaoDados = "2.02",
     .VersaoAtrib = "202"},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderPronim203,
     .Fabrica = &TZUReNFSeProviderPronim202::New, .Escritor = &EscritorAbrasf2<TNFSeW_Pronim202>,
     .Servico = &ServicoPronim202(),
     .Assinar = A::LoteRps | A::RpsGerarNFSe | A::CancelarNFSe,
     .NameSpace = "",
     .VersaoDados = "2.03",
     .VersaoAtrib = "203"},
    // DBSeller 2.04: the batch signed over the whole message (no Id attributes), in the ABRASF
    // 1.x namespace, without the version attribute; the range's final number always.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDBSeller204,
     .Fabrica = &TZUReNFSeProviderDBSeller204::New,
     .Servico = &ServicoDBSeller204(),
     .Assinar = A::LoteRps,
     .Identificador = "",
     .NameSpace = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .AtribVerLote = "",
     .Ajustes = kAjustesDBSeller204},
    // Abaco 2.04: the asynchronous batch only, every RPS and the cancellation signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderAbaco204,
     .Servico = &ServicoAbaco204(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar},
     .Assinar = A::Rps | A::CancelarNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "201001",
     .Ajustes = kAjustesAbaco204},
    // AEG: the keys inside each message, nothing signed, no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderAEG202,
     .Fabrica = &TZUReNFSeProviderAEG202::New,
     .Servico = &ServicoAEG202(),
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAcesso = true, .RequerChaveAutorizacao = true},
     .GerarNSLoteRps = true,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02"},
    // ABase: its four operations, no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderABase201,
     .Fabrica = &TZUReNFSeProviderABase201::New,
     .Servico = &ServicoABase201(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmSubstituirNFSe},
     .Assinar = kAssinarRpsLoteCancelamento,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesABase201},
    // Adm: the user name and the two keys inside the messages, the password never asked for.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderAdm201,
     .Fabrica = &TZUReNFSeProviderAdm201::New,
     .Servico = &ServicoAdm201(),
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .NomeXSD = "nfse_v201.xsd",
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerCertificado = true,
                                            .RequerLogin = true,
                                            .RequerChaveAcesso = true,
                                            .RequerChaveAutorizacao = true,
                                            .LoginSemSenha = true},
     .VersaoDados = "2.01",
     .VersaoAtrib = "1.00",
     .Ajustes = kAjustesAdm201},
    // ADPM: the authorisation key in the HTTP header of every call.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderADPM203,
     .Servico = &ServicoADPM203(),
     .Assinar = A::Rps | A::CancelarNFSe | A::RpsGerarNFSe,
     .UseAuthorizationHeader = true,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerCertificado = true, .RequerChaveAutorizacao = true},
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesADPM203},
    // DataSmart: one RPS per call with the login in the call, no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDataSmart202,
     .Fabrica = &TZUReNFSeProviderDataSmart202::New,
     .Servico = &ServicoDataSmart202(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmRecepcionarSincrono, TMetodo::tmTeste,
                       TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSeServicoPrestado,
                       TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmSubstituirNFSe},
     .ModoEnvio = TmodoEnvio::meUnitario,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesDataSmart202},
    // Asten: the authorisation key as the Token of every issuer identification.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderAsten202,
     .Fabrica = &TZUReNFSeProviderAsten202::New,
     .Servico = &ServicoAsten202(),
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAutorizacao = true},
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesAsten202},
    // EloTech: its own schema and namespace, no Id attributes, the requester block in every
    // message; the password alone as its login, no client certificate. The cancellation sends
    // no verification code, so none is asked for.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderEloTech203,
     .Fabrica = &TZUReNFSeProviderEloTech203::New,
     .Escritor = &EscritorAbrasf2<TNFSeW_Elotech203>, .Leitor = &LeitorNFSe<TNFSeR_EloTech203>,
     .Servico = &ServicoEloTech203(),
     .NaoOferecidas = {TMetodo::tmGerar, TMetodo::tmTeste},
     .Identificador = "",
     .NameSpace = TZUReNFSeProviderEloTech203::NameSpace,
     .NomeXSD = "nfse_v2_03.xsd",
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true, .LoginSemUsuario = true},
     .CancPreencherCodVerificacao = false,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .UsarNumLoteConsLote = true,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03"},
    // Fiorilli: the login after each message; what it signs is its class's rule.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderFiorilli200,
     .Fabrica = &TZUReNFSeProviderFiorilli200::New,
     .Servico = &ServicoFiorilli200(),
     .QuebradeLinha = "\\s\\n",
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerCertificado = true, .RequerLogin = true},
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .Ajustes = kAjustesFiorilli200},
    // Futurize: one RPS per call, no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderFuturize202,
     .Fabrica = &TZUReNFSeProviderFuturize202::New,
     .Servico = &ServicoFuturize202(),
     .Assinar = A::Rps | A::CancelarNFSe | A::RpsGerarNFSe,
     .ModoEnvio = TmodoEnvio::meUnitario,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02"},
    // ISSDigital: nothing signed, no client certificate, the password and the pass phrase as its
    // login.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSDigital200,
     .Fabrica = &TZUReNFSeProviderISSDigital200::New,
     .Servico = &ServicoISSDigital200(),
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true, .RequerFraseSecreta = true, .LoginSemUsuario = true},
     .Ajustes = kAjustesISSDigital200},
    // ISSe: the batch, the cancellation and the unit RPS signed; the city's action base names its
    // operations.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSe201,
     .Servico = &ServicoISSe201(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .QuebradeLinha = "\\s\\n",
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesISSe201},
    // ISSGoiania: the unit emission, signed whole, and the consultation by RPS; its schema is
    // named, no validation runs.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSGoiania200,
     .Fabrica = &TZUReNFSeProviderISSGoiania200::New,
     .Escritor = &EscritorAbrasf2<TNFSeW_ISSGoiania200>, .Leitor = &LeitorNFSe<TNFSeR_ISSGoiania200>,
     .Servico = &ServicoISSGoiania200(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmRecepcionarSincrono, TMetodo::tmTeste,
                       TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmCancelarNFSe, TMetodo::tmSubstituirNFSe},
     .Assinar = A::LoteGerarNFSe,
     .IncluirURI = false,
     .NomeXSD = "nfse_gyn_v02.xsd",
     .Validar = false,
     .ModoEnvio = TmodoEnvio::meUnitario,
     .QuebradeLinha = "\\s\\n"},
    // Sigep: the credentials inside every message, no Id attributes, the reason and the
    // verification code in the cancellation.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSigep200,
     .Fabrica = &TZUReNFSeProviderSigep200::New,
     .Servico = &ServicoSigep200(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmTeste, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmSubstituirNFSe},
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .IncluirURI = false,
     .Identificador = "",
     .Schemas = kSchemasSigep200,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerCertificado = true, .RequerLogin = true, .RequerChaveAcesso = true},
     .CancPreencherMotivo = true,
     .CancPreencherCodVerificacao = true,
     .VersaoDados = "1.01",
     .VersaoAtrib = "1.01",
     .Ajustes = kAjustesSigep200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderCoplan201,
     .Servico = &ServicoCoplan201(),
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesCoplan201,
     .RegrasDaNota = kRegrasNotaCoplan201},
    // DeISS: the city's namespace and action for the environment.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDeISS203,
     .Servico = &ServicoDeISS203(),
     .Assinar = kAssinarRpsLoteCancelamento | A::SubstituirNFSe,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesDeISS203,
     .RegrasDaNota = kRegrasNotaDeISS203},
    // Actcon: every namespace and action the city's, per environment, and a schema folder per
    // environment; the batch, the cancellation and the substitution signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderActcon201,
     .Servico = &ServicoActcon200(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::RpsSubstituirNFSe | A::SubstituirNFSe,
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente,
     .NomeXSD = "nfse_v201.xsd",
     .PastaSchemas = TPastaSchemasNFSe::Ambiente,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .VersaoDados = "2.01",
     .VersaoAtrib = "1.00",
     .Ajustes = kAjustesActcon201},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderActcon202,
     .Servico = &ServicoActcon200(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::RpsSubstituirNFSe | A::SubstituirNFSe,
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente,
     .NomeXSD = "nfse_v202.xsd",
     .PastaSchemas = TPastaSchemasNFSe::Ambiente,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .VersaoDados = "2.02",
     .VersaoAtrib = "1.00",
     .Ajustes = kAjustesActcon202},
    // ModernizacaoPublica: no client certificate, the cancellation's reason required.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderModernizacaoPublica202,
     .Fabrica = &TZUReNFSeProviderModernizacaoPublica202::New,
     .Escritor = &EscritorAbrasf2<TNFSeW_ModernizacaoPublica202>,
     .Servico = &ServicoModernizacaoPublica202(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .NomeXSD = "nfse_v202.xsd",
     .UseCertificateHTTP = false,
     .CancPreencherMotivo = true,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesModernizacaoPublica202},
    // Sudoeste signs nothing; the cancellation's reason required, the range's final number
    // always sent.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSudoeste202,
     .Fabrica = &TZUReNFSeProviderListaErroAbrasf2::New,
     .Servico = &ServicoSudoeste202(),
     .CancPreencherMotivo = true,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjustesSudoeste202},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderCitta203,
     .Fabrica = &TZUReNFSeProviderCitta203::New,
     .Servico = &ServicoCitta203(),
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .AtribVerLote = "versao",
     .Ajustes = kAjustesCitta203},
    // Desenvolve: no client certificate, the queries signed too, no range, services or
    // substitution.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDesenvolve203,
     .Servico = &ServicoDesenvolve203(),
     .NaoOferecidas = {TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                       TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmSubstituirNFSe},
     .Assinar = A::Rps | A::LoteRps | A::ConsultarLote | A::ConsultarNFSeRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesDesenvolve203},
    // Libre: asynchronous batches only, nothing signed, no Ids, no version on the batch, the
    // messages in the ABRASF 1.x namespace and the envelope's in the city's.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderLibre204,
     .Fabrica = &TZUReNFSeProviderLibre204::New, .Leitor = &LeitorNFSe<TNFSeR_Libre204>,
     .Servico = &ServicoLibre204(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar},
     .Identificador = "",
     .NameSpace = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .AtribVerLote = "",
     .Ajustes = kAjustesLibre204},
    // NotaInteligente: batches, the unit send, the batch query, cancellation and substitution.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderNotaInteligente200,
     .Servico = &ServicoNotaInteligente200(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono, TMetodo::tmConsultarNFSePorRps,
                       TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                       TMetodo::tmConsultarNFSeServicoTomado},
     .Assinar = kAssinarRpsLoteCancelamento,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .Ajustes = kAjustesNotaInteligente200},
    // Mitra: nothing signed, no client certificate, its own schema for every message.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderMitra200,
     .Servico = &ServicoMitra200(),
     .NomeXSD = "rps_importacao_manual.xsd",
     .UseCertificateHTTP = false},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderLink3200,
     .Servico = &ServicoLink3200(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .Ajustes = kAjustesLink3200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderNEAInformatica200,
     .Servico = &ServicoNEAInformatica200(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .QuebradeLinha = "|",
     .Ajustes = kAjustesNEAInformatica200},
    // Fisco: SOAP 1.2 to the city's service address of the environment, the messages sent
    // without the ABRASF namespace they are validated with, the dates day/month/year.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderFisco203,
     .Fabrica = &TZUReNFSeProviderFisco203::New, .Leitor = &LeitorNFSe<TNFSeR_Fisco203>,
     .Servico = &ServicoFisco203(),
     .SemNameSpaceNoEnvio = true,
     .FormatoDataRetorno = TZUReTipoCampo::tcDatVcto,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .AtribVerLote = "versao",
     .Ajustes = kAjustesFisco203},
    // eReceita: the city's namespace and action of the environment, no client certificate, no
    // queries of services.
    {.Classe = TClasseAbrasf2::TZUReNFSeProvidereReceita202,
     .Servico = &ServicoeReceita202(),
     .NaoOferecidas = {TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado},
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .Ajustes = kAjusteseReceita202},
    // Etherium 2.03: its service's namespace, of the header too, and its dates month/day/year;
    // no queries of services.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderEtherium203,
     .Servico = &ServicoEtherium203(),
     .NaoOferecidas = {TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado},
     .Assinar = kAssinarRpsLoteCancelamento,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NameSpaceCabecalho = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2,
     .FormatoDataRetorno = TZUReTipoCampo::tcDatUSA,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesEtherium203},
    // Etherium 2.04: the city's namespace of the environment, the base of its actions.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderEtherium204,
     .Servico = &ServicoEtherium204(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::SubstituirNFSe,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesEtherium204},
    // Sistemas4R: the synchronous batch, its query, the query by RPS and the cancellation. A line
    // break of a text goes as "<br>", which the message carries escaped once.
    {.Classe = TClasseAbrasf2::TZUReNFSeProvider4R200,
     .Fabrica = &TZUReNFSeProvider4R200::New,
     .Servico = &Servico4R200(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmGerar, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmSubstituirNFSe},
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .QuebradeLinha = "<br>",
     .Ajustes = kAjustes4R200},
    // SiapSistemas: batches, the unit send, the batch query and the cancellation; nothing signed
    // or validated.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSiapSistemas203,
     .Fabrica = &TZUReNFSeProviderSiapSistemas203::New,
     .Servico = &ServicoSiapSistemas203(),
     .NaoOferecidas = {TMetodo::tmConsultarNFSePorRps, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmSubstituirNFSe},
     .IncluirURI = false,
     .Validar = false,
     .AtribVerLote = "",
     .Ajustes = kAjustesSiapSistemas203},
    // Isaneto: the batch, the cancellation and the substitution signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderIsaneto203,
     .Servico = &ServicoIsaneto203(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsSubstituirNFSe | A::SubstituirNFSe,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .AtribVerLote = "versao"},
    // ISSJoinville: the city's namespaces and action base of the environment, a schema folder
    // per environment; asynchronous batches, their query, the query by RPS and cancellation. A
    // line break of a text goes as the two characters "\n".
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderISSJoinville204,
     .Fabrica = &TZUReNFSeProviderISSJoinville204::New,
     .Servico = &ServicoISSJoinville204(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmSubstituirNFSe},
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente,
     .NomeXSD = "nfse_v2-04.xsd",
     .PastaSchemas = TPastaSchemasNFSe::Ambiente,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .QuebradeLinha = "\\n",
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesISSJoinville204},
    // fintelISS: 2.00 and 2.02 through its own operations, their schemas in a folder per city;
    // 2.02 in the city's production namespace, its batch without a version; 2.04 through the
    // ABRASF operations.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderfintelISS200,
     .Servico = &ServicofintelISS200(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .NomeXSD = "nfseV202.xsd",
     .PastaSchemas = TPastaSchemasNFSe::CodigoIBGE,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .AtribVerLote = "versao",
     .Ajustes = kAjustesfintelISS200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderfintelISS202,
     .Fabrica = &TZUReNFSeProviderfintelISS202::New, .Escritor = &EscritorAbrasf2<TNFSeW_fintelISS202>,
     .Servico = &ServicofintelISS202(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Producao,
     .NomeXSD = "nfseV202.xsd",
     .PastaSchemas = TPastaSchemasNFSe::CodigoIBGE,
     .VersaoDados = "2.02",
     .VersaoAtrib = "2.02",
     .AtribVerLote = "",
     .Ajustes = kAjustesfintelISS202},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderfintelISS204,
     .Servico = &ServicofintelISS204(),
     .Assinar = A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .NomeXSD = "nfseV204.xsd",
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .AtribVerLote = "versao",
     .Ajustes = kAjustesfintelISS204},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderDigifred200,
     .Servico = &ServicoDigifred200(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .Ajustes = kAjustesDigifred200},
    // Saatri 2.01 and 2.03: the user and the password in a UsernameToken of every call, no client
    // certificate; every RPS, the lot, the cancellation and the substitution's RPS signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSaatri201,
     .Fabrica = &TZUReNFSeProviderSaatri201::New, .Escritor = &EscritorAbrasf2<TNFSeW_Saatri201>,
     .Servico = &ServicoSaatri201(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesSaatri201},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSaatri203,
     .Fabrica = &TZUReNFSeProviderSaatri201::New, .Escritor = &EscritorAbrasf2<TNFSeW_Saatri201>,
     .Servico = &ServicoSaatri201(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesSaatri201},
    // SSInformatica 2.03: a UsernameToken of every call with its nonce and digest (the user and
    // the CNPJ, no password); each RPS of a lot signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSSInformatica203,
     .Servico = &ServicoSSInformatica203(),
     .Assinar = A::Rps,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true, .LoginSemSenha = true},
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesSSInformatica203},
    // SafeWeb 2.00: asynchronous lots, its own header made for every call with the user as its
    // login; every RPS, the lot, the cancellation and the substitution's RPS signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSafeWeb200,
     .Fabrica = &TZUReNFSeProviderSafeWeb200::New, .Escritor = &EscritorAbrasf2<TNFSeW_SafeWeb200>,
     .Servico = &ServicoSafeWeb200(),
     .NaoOferecidas = {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar, TMetodo::tmTeste,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado},
     .Assinar = kAssinarRpsLoteCancelamento,
     .GeradorCabecalho = &CabecalhoSafeWeb,
     .ModoEnvio = TmodoEnvio::meLoteAssincrono,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true, .LoginSemSenha = true},
     .Ajustes = kAjustesSafeWeb200},
    // SH3 2.00: the lot alone signed, line breaks written as the system's marker, the answer under
    // the element the city names.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSH3200,
     .Servico = &ServicoSH3200(),
     .Assinar = A::LoteRps,
     .QuebradeLinha = "&lt;br&gt",
     .Ajustes = kAjustesSH3200},
    // Siam 2.00: the synchronous lot, its consultation and the cancellation; no client
    // certificate. No layout namespace of its own is published: the family's.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSiam200,
     .Servico = &ServicoSiam200(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmGerar, TMetodo::tmTeste, TMetodo::tmConsultarNFSePorRps,
                       TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                       TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmSubstituirNFSe},
     .UseCertificateHTTP = false},
    // TcheInfo 2.04: one RPS per call, its query and the cancellation; no Id attributes, its own
    // cabecalho made for every call with the user and the password; no client certificate.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderTcheInfo204,
     .Servico = &ServicoTcheInfo204(),
     .NaoOferecidas = {TMetodo::tmRecepcionar, TMetodo::tmRecepcionarSincrono, TMetodo::tmTeste,
                       TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSePorFaixa,
                       TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSeServicoTomado,
                       TMetodo::tmSubstituirNFSe},
     .Assinar = A::CancelarNFSe | A::RpsGerarNFSe,
     .IncluirURI = false,
     .Identificador = "",
     .GeradorCabecalho = &CabecalhoTcheInfo,
     .ModoEnvio = TmodoEnvio::meUnitario,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesTcheInfo204},
    // SigCorp 2.03: the RPS and the cancellation signed, no client certificate, line breaks as "|".
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSigCorp203,
     .Fabrica = &TZUReNFSeProviderSigCorp203::New, .Leitor = &LeitorNFSe<TNFSeR_SigCorp203>,
     .Servico = &ServicoSigCorp203(),
     .Assinar = A::Rps | A::CancelarNFSe | A::RpsGerarNFSe,
     .QuebradeLinha = "|",
     .UseCertificateHTTP = false,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesSigCorp203},
    // SigCorp 2.04: the city's namespace and action; the RPS, the lot, the cancellation and the
    // substitution signed; the range's final number always; line breaks as "|".
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderSigCorp204,
     .Fabrica = &TZUReNFSeProviderSigCorp204::New,
     .Servico = &ServicoSigCorp204CDATA(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::SubstituirNFSe,
     .QuebradeLinha = "|",
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesSigCorp204},
    // VersaTecnologia 2.00, 2.01 and 2.02: every RPS, the lot, the cancellation and the unit RPS
    // signed, no client certificate; 2.01 and 2.02 validate against the city's own schemas.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderVersaTecnologia200,
     .Fabrica = &TZUReNFSeProviderVersaTecnologia200::New,
     .Servico = &ServicoVersaTecnologia202(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .UseCertificateHTTP = false,
     .Ajustes = kAjustesVersaTecnologia200},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderVersaTecnologia201,
     .Fabrica = &TZUReNFSeProviderVersaTecnologia200::New,
     .Servico = &ServicoVersaTecnologia201(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .NomeXSD = "nfse_v201.xsd",
     .PastaSchemas = TPastaSchemasNFSe::CodigoIBGE,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.01",
     .VersaoAtrib = "201",
     .Ajustes = kAjustesVersaTecnologia201},
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderVersaTecnologia202,
     .Fabrica = &TZUReNFSeProviderVersaTecnologia200::New,
     .Servico = &ServicoVersaTecnologia202(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .NomeXSD = "nfse_v202.xsd",
     .PastaSchemas = TPastaSchemasNFSe::CodigoIBGE,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.02",
     .VersaoAtrib = "202",
     .Ajustes = kAjustesVersaTecnologia200},
    // Tecnos 2.01: every RPS, the unit RPS and the cancellation signed; the cancellation's reason
    // required; the range's final number always.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderTecnos201,
     .Fabrica = &TZUReNFSeProviderTecnos201::New,
     .Escritor = &EscritorAbrasf2<TNFSeW_Tecnos201>, .Leitor = &LeitorNFSe<TNFSeR_Tecnos201>,
     .Servico = &ServicoTecnos201(),
     .NaoOferecidas = {TMetodo::tmGerar, TMetodo::tmSubstituirNFSe},
     .Assinar = A::Rps | A::RpsGerarNFSe | A::CancelarNFSe,
     .NomeXSD = "***",
     .Schemas = kSchemasTecnos201,
     .CancPreencherMotivo = true,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "20.01",
     .VersaoAtrib = "20.01",
     .CodigosAlerta = kCodigosAlertaTecnos201,
     .Ajustes = kAjustesTecnos201},
    // Tributus 2.04: the authorisation key in the query string of every call, the Ids named "id";
    // every RPS, the lot, the cancellation and the substitution's RPS signed.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderTributus204,
     .Servico = &ServicoTributus204(),
     .Assinar = kAssinarRpsLoteCancelamento,
     .Identificador = "id",
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAutorizacao = true},
     .GerarPrestadorLoteRps = true,
     .VersaoDados = "2.04",
     .VersaoAtrib = "2.04",
     .Ajustes = kAjustesTributus204},
    // Infisc 2.01: the messages in no namespace, under the envelope's default ABRASF one. No
    // schema takes a message of no namespace, and the declaration cannot be added for the
    // check alone: it would change what the signatures cover.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderInfisc201,
     .Servico = &ServicoInfisc201(),
     .Assinar = kAssinarInfisc,
     .NameSpace = "",
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .GeradorCabecalho = &CabecalhoInfisc201,
     .Validar = false,
     .VersaoDados = "2.01",
     .VersaoAtrib = "2.01",
     .Ajustes = kAjustesInfisc201},
    // Infisc 2.03: the family's namespaces and header; the cancellation names the series and
    // the range query its final number.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderInfisc203,
     .Servico = &ServicoInfisc201(),
     .Assinar = kAssinarInfisc | A::RpsGerarNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .CancPreencherSerieNfse = true,
     .ConsultaPorFaixaPreencherNumNfseFinal = true,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesInfisc203},
    // RLZ 2.03: every RPS and the batch signed, no client certificate on the exchange.
    {.Classe = TClasseAbrasf2::TZUReNFSeProviderRLZ203,
     .Servico = &ServicoRLZ203(),
     .Assinar = A::Rps | A::LoteRps,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .UseCertificateHTTP = false,
     .VersaoDados = "2.03",
     .VersaoAtrib = "2.03",
     .Ajustes = kAjustesRLZ203},
};

}  // namespace

TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha)
    : TZUReNFSeProviderABRASFv2(AOwner), FLinha(Linha) {}

TZUReNFSeProviderAbrasf2Linha::~TZUReNFSeProviderAbrasf2Linha() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAbrasf2Linha::New(TZUReNFSeX* AOwner,
                                                                      const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderAbrasf2Linha>(AOwner, Linha);
}

void TZUReNFSeProviderAbrasf2Linha::Configuracao() {
  TZUReNFSeProviderABRASFv2::Configuracao();
  SetServicoWS(&ServicoWsdlAbrasf2());
  AplicarLinhaNFSe(*this, FLinha);
  if (FLinha.FormatoDataRetorno) {
    FpFormatoDataRecebimento = *FLinha.FormatoDataRetorno;
    FpFormatoDataEmissao = *FLinha.FormatoDataRetorno;
    FpFormatoDataHora = *FLinha.FormatoDataRetorno;
  }
}

void TZUReNFSeProviderAbrasf2Linha::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  TZUReNFSeProviderABRASFv2::ValidarSchema(R, AMetodo);
  if (R.Erros.Count() > 0 || !FLinha.SemNameSpaceNoEnvio.value_or(false)) return;
  R.ArquivoEnvio = SemAtributoNasTagsNFSe(R.ArquivoEnvio, AtributoXml("xmlns", ConfigMsgDados().XmlRps.xmlns));
}

std::string SemAtributoNasTagsNFSe(const std::string& texto, const std::string& atributo) {
  std::string r;
  r.reserve(texto.size());
  bool naTag = false;
  for (std::size_t i = 0; i < texto.size();) {
    if (naTag && texto.compare(i, atributo.size(), atributo) == 0) {
      i += atributo.size();
      continue;
    }
    const char c = texto[i++];
    if (c == '<') naTag = true;
    if (c == '>') naTag = false;
    r += c;
  }
  return r;
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderAbrasf2Linha::CriarGeradorXml(TNFSe& ANFSe) {
  if (std::unique_ptr<TNFSeWClass> w = EscritorDaLinhaNFSe(ANFSe)) return w;
  return EscritorDaLinha<TNFSeW_ABRASFv2>();
}

std::unique_ptr<TNFSeRClass> TZUReNFSeProviderAbrasf2Linha::CriarLeitorXml(TNFSe& ANFSe) {
  if (std::unique_ptr<TNFSeRClass> r = LeitorDaLinhaNFSe(ANFSe)) return r;
  return LeitorDe<TNFSeR_ABRASFv2>(ANFSe);
}

std::span<const TProvedorNFSeInfo> ProvedoresAbrasf2() { return kProvedoresAbrasf2; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse) {
  const TProvedorNFSeInfo* l = LinhaDaClasse(kProvedoresAbrasf2, AClasse);
  return l ? CriarProvedorAbrasf2(AOwner, *l) : nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return CriarProvedorDaLinha(AOwner, ALinha, &TZUReNFSeProviderAbrasf2Linha::New);
}

}  // namespace tarvo::nfse
