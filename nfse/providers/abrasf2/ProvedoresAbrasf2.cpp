#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderBetha202.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderGiss204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderIPM204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSPortoVelho200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSVitoria200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderMegaSoft200.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderPRODAUB204.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSiapNet200.h"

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
// WebISS 2.02 writes the service item as digits only.
constexpr TAjusteAbrasf2 kAjustesWebISS202[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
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
     .Fabrica = &TZUReNFSeProviderMegaSoft200::New,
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
     .Fabrica = &TZUReNFSeProviderPRODAUB204::New,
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
     .Fabrica = &TZUReNFSeProviderSiapNet200::New,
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
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderAbrasf2Linha::CriarGeradorXml(TNFSe&) {
  return EscritorDaLinha<TNFSeW_ABRASFv2>();
}

std::unique_ptr<TNFSeRClass> TZUReNFSeProviderAbrasf2Linha::CriarLeitorXml(TNFSe&) {
  return TNFSeRClass::Criar<TNFSeR_ABRASFv2>(this);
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
