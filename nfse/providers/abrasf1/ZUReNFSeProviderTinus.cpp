/*
 * Chooses the namespace of the messages by environment and adapts the checked text to what is
 * sent. Each prepare override, and the creation of the RPS writer, sets the namespace before
 * handing over to the base class. Validation then works on a temporary copy in the production
 * namespace, puts the original text back and, for layout 1.00, renames the root. That order
 * matters, because the text sent must keep the namespace it was signed in.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderTinus.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"

namespace tarvo::nfse {

namespace {

// The root of each message, named "Arg" in layout 1.00.
const char* RaizDaMensagem(TMetodo m) {
  // These names must match the roots the messages are built with, since the rename in
  // ValidarSchema looks for them. A null result means the method's root is left alone.
  switch (m) {
    case TMetodo::tmRecepcionar: return "EnviarLoteRpsEnvio";
    case TMetodo::tmConsultarSituacao: return "ConsultarSituacaoLoteRpsEnvio";
    case TMetodo::tmConsultarLote: return "ConsultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case TMetodo::tmConsultarNFSe: return "ConsultarNfseEnvio";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseEnvio";
    default: return nullptr;
  }
}

}  // namespace

TZUReNFSeProviderTinus::~TZUReNFSeProviderTinus() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderTinus::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderTinus>(AOwner, ALinha);
}

// The layout 1.02 row is told apart by its class, not by its version. For it, neither the
// namespace choice nor the swap during validation takes place.
bool TZUReNFSeProviderTinus::NameSpaceProprio() const {
  return Linha().Classe != TClasseAbrasf1::TZUReNFSeProviderTinus102;
}

bool TZUReNFSeProviderTinus::Homologacao() const {
  return FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2;
}

// Sets the production namespace as well as the homologation one, so a provider kept across a
// change of environment follows it in both directions.
void TZUReNFSeProviderTinus::AplicarNameSpaceDoAmbiente() {
  if (NameSpaceProprio()) SetXmlNameSpace(Homologacao() ? NameSpaceHomologacao : NameSpace);
}

// The namespace is set before the writer is created, for an RPS may be written without any prepare
// method having run.
std::unique_ptr<TNFSeWClass> TZUReNFSeProviderTinus::CriarGeradorXml(TNFSe& ANFSe) {
  AplicarNameSpaceDoAmbiente();
  return TZUReNFSeProviderABRASFv1::CriarGeradorXml(ANFSe);
}

void TZUReNFSeProviderTinus::PrepararEmitir(TNFSeEmiteResponse& R) {
  AplicarNameSpaceDoAmbiente();
  TZUReNFSeProviderABRASFv1::PrepararEmitir(R);
}

void TZUReNFSeProviderTinus::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  AplicarNameSpaceDoAmbiente();
  TZUReNFSeProviderABRASFv1::PrepararConsultarSituacao(R);
}

void TZUReNFSeProviderTinus::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  AplicarNameSpaceDoAmbiente();
  TZUReNFSeProviderABRASFv1::PrepararConsultarLoteRps(R);
}

void TZUReNFSeProviderTinus::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  AplicarNameSpaceDoAmbiente();
  TZUReNFSeProviderABRASFv1::PrepararConsultarNFSeporRps(R);
}

void TZUReNFSeProviderTinus::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  AplicarNameSpaceDoAmbiente();
  TZUReNFSeProviderABRASFv1::PrepararConsultarNFSe(R);
}

void TZUReNFSeProviderTinus::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  AplicarNameSpaceDoAmbiente();
  TZUReNFSeProviderABRASFv1::PrepararCancelarNFSe(R);
}

void TZUReNFSeProviderTinus::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // Keeps the exact text, because undoing the replacement afterwards could also change places that
  // held the production namespace from the start.
  const std::string mensagem = R.ArquivoEnvio;
  if (NameSpaceProprio() && Homologacao()) R.ArquivoEnvio = StringReplace(mensagem, NameSpaceHomologacao, NameSpace);
  TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo);
  // Restored whether or not the check found errors; anything the base call left in this field is
  // overwritten.
  R.ArquivoEnvio = mensagem;
  // After a failed check the message keeps its full root name, as it does in every layout other
  // than 1.00.
  if (R.Erros.Count() > 0 || ConfigGeral().Versao != TVersaoNFSe::ve100) return;
  // The signatures cover the elements below the root: its name is not part of them.
  if (const char* raiz = RaizDaMensagem(AMetodo)) R.ArquivoEnvio = RenomearElementoXml(R.ArquivoEnvio, raiz, "Arg");
}

}  // namespace tarvo::nfse
