/*
 * Moves the message that generates one RPS into a city's namespace by editing its finished text,
 * while the other operations go out as the family writes them. ValidarSchema is the hook: it
 * replaces ArquivoEnvio with what the subclass's MensagemDaGeracao returns and then runs the
 * inherited check. Both cities look for the xmlns declaration exactly as AtributoXml spells it, so
 * a change in how the family writes its root must keep that text findable. ISSRio also takes its
 * generated note from another place in the answer.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSRio.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

namespace tarvo::nfse {

namespace {

// The declaration of the layout's namespace as the family's messages carry it on their root.
std::string DeclaracaoAbrasf1NaGeracao() { return AtributoXml("xmlns", TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1); }

}  // namespace

// -- The generation in the city's namespace --------------------------------------------------

TZUReNFSeProviderGeracaoNaCidade::~TZUReNFSeProviderGeracaoNaCidade() = default;

void TZUReNFSeProviderGeracaoNaCidade::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  if (AMetodo == TMetodo::tmGerar) R.ArquivoEnvio = MensagemDaGeracao(R.ArquivoEnvio);
  TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo);
}

// -- ISSRecife -------------------------------------------------------------------------------

TZUReNFSeProviderISSRecife::~TZUReNFSeProviderISSRecife() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSRecife::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return NovoAbrasf1<TZUReNFSeProviderISSRecife>(AOwner, ALinha);
}

std::string TZUReNFSeProviderISSRecife::MensagemDaGeracao(const std::string& AMensagem) const {
  return StringReplace(AMensagem, DeclaracaoAbrasf1NaGeracao(),
                       AtributoXml("xmlns:ns2", NameSpaceAbrasf1) + AtributoXml("xmlns", NameSpaceGeracao));
}

// -- ISSRio ----------------------------------------------------------------------------------

TZUReNFSeProviderISSRio::~TZUReNFSeProviderISSRio() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSRio::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return NovoAbrasf1<TZUReNFSeProviderISSRio>(AOwner, ALinha);
}

std::string TZUReNFSeProviderISSRio::MensagemDaGeracao(const std::string& AMensagem) const {
  const std::string mensagem =
      StringReplace(AMensagem, DeclaracaoAbrasf1NaGeracao(), AtributoXml("xmlns", NameSpaceGeracao));
  // This comes second because, done first, the declaration given to InfRps would itself be open to
  // the replacement by the city's. The match needs the Id as the first attribute: <InfRps Id="1"
  // gains the layout's xmlns before Id, and the declaration brings its own leading space.
  return StringReplace(mensagem, "<InfRps " + AtributoId() + "=",
                       "<InfRps" + DeclaracaoAbrasf1NaGeracao() + " " + AtributoId() + "=");
}

void TZUReNFSeProviderISSRio::LerNotasDoEnvio(const TZUReXmlNode* ARaiz, TNFSeEmiteResponse& R) {
  // Only the single-RPS mode has the CompNfse under the root.
  if (R.ModoEnvio != TmodoEnvio::meUnitario) {
    TZUReNFSeProviderABRASFv1::LerNotasDoEnvio(ARaiz, R);
    return;
  }
  // The note, else X203: an answer without a whole note never passes for an issued one.
  ProcessarNotas(ARaiz->Childrens().FindAllAnyNs("CompNfse"), R, true);
}

}  // namespace tarvo::nfse
