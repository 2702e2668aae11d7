/*
 * Adapts the family's messages to FISSLex at two points. Before sending, ValidarSchema checks a
 * query whole and then strips its root; after the answer, NoDasNotas picks the node under which
 * the notes are found. Both choose by TMetodo, and operations they don't list keep the family's
 * form.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderFISSLex.h"

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

namespace tarvo::nfse {

TZUReNFSeProviderFISSLex::~TZUReNFSeProviderFISSLex() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderFISSLex::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return NovoAbrasf1<TZUReNFSeProviderFISSLex>(AOwner, ALinha);
}

void TZUReNFSeProviderFISSLex::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  // Set after the family's Configuracao, which therefore cannot overwrite it.
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
}

void TZUReNFSeProviderFISSLex::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // The check has to come before the cut, because the schema describes the message with its root.
  // A message with errors stays whole.
  TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo);
  if (R.Erros.Count() > 0) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  const TDocElement* mensagem = nullptr;
  const char* raiz = nullptr;
  switch (AMetodo) {
    case TMetodo::tmConsultarSituacao: mensagem = &m.ConsultarSituacao; raiz = "ConsultarSituacaoLoteRpsEnvio"; break;
    case TMetodo::tmConsultarLote: mensagem = &m.ConsultarLote; raiz = "ConsultarLoteRpsEnvio"; break;
    case TMetodo::tmConsultarNFSePorRps: mensagem = &m.ConsultarNFSeRps; raiz = "ConsultarNfseRpsEnvio"; break;
    case TMetodo::tmConsultarNFSe: mensagem = &m.ConsultarNFSe; raiz = "ConsultarNfseEnvio"; break;
    default: return;
  }
  const std::string inicio = "<" + std::string(raiz) + AtributoXml("xmlns", mensagem->xmlns) + ">";
  const std::string fim = "</" + std::string(raiz) + ">";
  const std::string& envio = R.ArquivoEnvio;
  const std::size_t a = envio.find(inicio);
  const std::size_t b = a == std::string::npos ? std::string::npos : envio.rfind(fim);
  // The last test covers a closing tag found before the end of the opening one; the unsigned
  // length below would then wrap to a huge number.
  if (a == std::string::npos || b == std::string::npos || b < a + inicio.size()) {
    AdicionarMensagem(R.Erros, X800, "a mensagem não começa por " + inicio + ", a raiz que o sistema espera.");
    return;
  }
  // With the opening tag at 0 and 60 characters long, and the closing tag at 200, this keeps 140
  // characters from position 60.
  R.ArquivoEnvio = envio.substr(a + inicio.size(), b - a - inicio.size());
}

const TZUReXmlNode* TZUReNFSeProviderFISSLex::NoDasNotas(const TZUReXmlNode* ARaiz, TMetodo AMetodo) const {
  const char* envoltorio = nullptr;
  switch (AMetodo) {
    case TMetodo::tmConsultarLote: envoltorio = "Consultarloterpsresposta"; break;
    case TMetodo::tmConsultarNFSePorRps: envoltorio = "Consultarnfserpsresposta"; break;
    case TMetodo::tmConsultarNFSe: envoltorio = "Consultarnfseresposta"; break;
    default: return ARaiz;
  }
  const TZUReXmlNode* no = ObterFilho(ARaiz, envoltorio);
  // An answer without the wrapper is read from its root.
  return no ? no : ARaiz;
}

}  // namespace tarvo::nfse
