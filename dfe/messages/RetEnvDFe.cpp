/*
 * Turns the answer to a batch submission into fields: the inherited LerRetorno takes the common
 * part, then the receipt group, when present, fills the receipt object. An exception on the way
 * becomes a false result.
 */
#include "dfe/messages/RetEnvDFe.h"

#include <exception>

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

TretEnvDFe::TretEnvDFe() = default;
TretEnvDFe::~TretEnvDFe() = default;

bool TretEnvDFe::LerXml(const TZUReXmlNode* ARaiz) {
  if (XmlRetorno.empty()) return false;
  using T = TZUReTipoCampo;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* root = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!root) return true;
    const auto& filhos = root->Childrens();
    LerRetorno(root);
    // Emptied first, so an answer without infRec does not keep the receipt of an earlier read.
    FinfRec = TInfRec();
    if (const TZUReXmlNode* rec = filhos.FindAnyNs("infRec")) {
      const auto& r = rec->Childrens();
      FinfRec.nRec = ObterConteudoNode(r.FindAnyNs("nRec"), T::tcStr).AsString();
      FinfRec.dhRecbto = ObterConteudoNode(r.FindAnyNs("dhRecbto"), T::tcDatHor).AsDateTime();
      FinfRec.tMed = ObterConteudoNode(r.FindAnyNs("tMed"), T::tcInt).AsInteger();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo
