/*
 * Returns NFS-e response objects to a blank state, so that one object can serve many operations in
 * turn. Each override of Clear runs the base reset first and then, where its class has more to
 * reset, its own fields, so the descendant's value wins where both set the same field. The classes
 * that show just a destructor here inherit Clear unchanged.
 */
#include "nfse/framework/NFSeWebserviceResponse.h"

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse {

bool TNFSeCancelamento::Cancelada() const { return DataHora > 0 && !Trim(Motivo).empty(); }

// Assigning a new object resets every field, including one added to the struct later.
void TNFSeParamsResponse::Clear() { *this = TNFSeParamsResponse{}; }

TNFSeWebserviceResponse::~TNFSeWebserviceResponse() = default;

// Copy assignment is deleted for this class, so the fields are reset one by one; a new field keeps
// the previous operation's value until it gets a line here.
void TNFSeWebserviceResponse::Clear() {
  Situacao.clear();
  DescSituacao.clear();
  NumeroLote.clear();
  Sucesso = false;
  SucessoCanc = false;
  NumeroNota.clear();
  SerieNota.clear();
  Data = 0;

  idNota.clear();
  idRps.clear();
  Link.clear();
  Protocolo.clear();
  NumeroRps.clear();
  SerieRps.clear();
  idEvento.clear();
  tpEvento = TtpEvento::teCancelamento;
  nSeqEvento = 0;
  HtmlRetorno.clear();

  Erros.Clear();
  Alertas.Clear();
  Resumos.Clear();

  EnvelopeEnvio.clear();
  EnvelopeRetorno.clear();
  ArquivoEnvio.clear();
  ArquivoRetorno.clear();
}

void TNFSeEmiteResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  MaxRps = 0;
  MinRps = 0;
  // Clear and construction differ here: a new response has meAutomatico, a cleared one
  // meLoteAssincrono.
  ModoEnvio = TmodoEnvio::meLoteAssincrono;
  CodigoVerificacao.clear();
  NomeArq.clear();
}

void TNFSeConsultaSituacaoResponse::Clear() { TNFSeWebserviceResponse::Clear(); }

void TNFSeConsultaLoteRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  CodigoVerificacao.clear();
}

void TNFSeConsultaNFSeporRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  TipoRps.clear();
  // The base Clear keeps this field and NumNotaSubstituidora, so without these lines the previous
  // query's values would remain.
  CodigoVerificacao.clear();
  NumNotaSubstituidora.clear();
  CNPJCPFTomador.clear();
  Cancelamento = TNFSeCancelamento{};
  InfConsultaNFSe = TInfConsultaNFSe{};
}

void TNFSeConsultaNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Metodo = TMetodo::tmConsultarNFSe;
  InfConsultaNFSe = TInfConsultaNFSe{};
}

void TNFSeConsultaLinkNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Metodo = TMetodo::tmConsultarLinkNFSe;
  InfConsultaLinkNFSe = TInfConsultaLinkNFSe{};
}

void TNFSeCancelaNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  InfCancelamento = TInfCancelamento{};
  RetCancelamento = TRetCancelamento{};
}

TNFSeSubstituiNFSeResponse::~TNFSeSubstituiNFSeResponse() = default;

void TNFSeGerarTokenResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Token.clear();
  DataExpiracao = 0;
}

void TNFSeEnviarEventoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Token.clear();
  DataExpiracao = 0;
}

void TNFSeConsultarEventoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  ChaveNFSe.clear();
  // Must come after the base Clear, which sets tpEvento to teCancelamento.
  tpEvento = TtpEvento::teNenhum;
  nSeqEvento = 0;
}

void TNFSeConsultarDFeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NSU = -1;
  ChaveNFSe.clear();
}

void TNFSeConsultarParamResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  // A new response starts with pmAliquota instead.
  tpParamMunic = TParamMunic::pmConvenio;
  CodigoMunicipio = 0;
  CodigoServico.clear();
  Competencia = 0;
  NumeroBeneficio.clear();
  Parametros.clear();
}

void TNFSeConsultarSeqRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  CodCid.clear();
  IMPrestador.clear();
  CPFCNPJRemetente.clear();
  NroUltimoRps = 0;
}

void TNFSeObterDANFSEResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Metodo = TMetodo::tmObterDANFSE;
  ChaveNFSe.clear();
}

TNFSeAbreSessaoResponse::~TNFSeAbreSessaoResponse() = default;
TNFSeFechaSessaoResponse::~TNFSeFechaSessaoResponse() = default;

}  // namespace tarvo::nfse
