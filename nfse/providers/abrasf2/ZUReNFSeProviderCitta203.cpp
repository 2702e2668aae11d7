/*
 * Turns a validated ABRASF 2.03 message into the text this system accepts, and reads its codes for
 * ISS withholding. ValidarSchema runs the family's check and, when that leaves no error, passes
 * the outgoing text through MensagemDoServico, which edits it as plain text according to the
 * method. The order cannot be swapped, because the conversion removes the namespace and the root
 * name that the ABRASF form has.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderCitta203.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

TZUReNFSeProviderCitta203::~TZUReNFSeProviderCitta203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderCitta203::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderCitta203>(AOwner, Linha);
}

TnfseSituacaoTributaria TZUReNFSeProviderCitta203::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  using ST = TnfseSituacaoTributaria;
  ok = true;
  // Blank text trims to empty, so "  " reads as stNenhum with ok still true, while "3" clears ok.
  const std::string t = UpperCase(Trim(s));
  if (t == "1") return ST::stRetencao;
  if (t == "0") return ST::stNormal;
  if (t == "2") return ST::stSubstituicao;
  if (t.empty()) return ST::stNenhum;
  ok = false;
  return ST::stRetencao;
}

std::string TZUReNFSeProviderCitta203::MensagemDoServico(const std::string& AMensagem, TMetodo AMetodo,
                                                         const std::string& ANameSpace) {
  using M = TMetodo;
  // The new root is not always the old one with a prefix: ConsultarNfseFaixaEnvio becomes
  // nfse:ConsultarNfsePorFaixaEnvio. A method with no row here keeps its root name.
  static const struct {
    TMetodo Metodo;
    const char* De;
    const char* Para;
  } raizes[] = {
      {M::tmRecepcionar, "EnviarLoteRpsEnvio", "nfse:RecepcionarLoteRpsEnvio"},
      {M::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "nfse:RecepcionarLoteRpsSincronoEnvio"},
      {M::tmGerar, "GerarNfseEnvio", "nfse:GerarNfseEnvio"},
      {M::tmConsultarLote, "ConsultarLoteRpsEnvio", "nfse:ConsultarLoteRpsEnvio"},
      {M::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "nfse:ConsultarNfseRpsEnvio"},
      {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio", "nfse:ConsultarNfsePorFaixaEnvio"},
      {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", "nfse:ConsultarNfseServicoPrestadoEnvio"},
      {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", "nfse:ConsultarNfseServicoTomadoEnvio"},
      {M::tmCancelarNFSe, "CancelarNfseEnvio", "nfse:CancelarNfseEnvio"},
      {M::tmSubstituirNFSe, "SubstituirNfseEnvio", "nfse:SubstituirNfseEnvio"},
  };
  // The declarations go first, because the batch step below looks for a bare <Rps> tag with no
  // attribute in it.
  std::string r = SemAtributoNasTagsNFSe(AMensagem, AtributoXml("xmlns", ANameSpace));
  for (const auto& raiz : raizes)
    if (raiz.Metodo == AMetodo) r = RenomearElementoXml(r, raiz.De, raiz.Para);
  // The outer element of each RPS of a batch in lower case; the inner one, with its Id, keeps its
  // name.
  if (AMetodo == M::tmRecepcionar || AMetodo == M::tmRecepcionarSincrono) {
    r = StringReplace(r, "<Rps><InfDecla", "<rps><InfDecla");
    r = StringReplace(r, "Servico></Rps>", "Servico></rps>");
  }
  return r;
}

void TZUReNFSeProviderCitta203::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // The message is checked in its ABRASF form, then given the system's.
  TZUReNFSeProviderABRASFv2::ValidarSchema(R, AMetodo);
  // After a failed check the message stays in its ABRASF form.
  if (R.Erros.Count() > 0) return;
  R.ArquivoEnvio = MensagemDoServico(R.ArquivoEnvio, AMetodo, ConfigMsgDados().XmlRps.xmlns);
}

}  // namespace tarvo::nfse
