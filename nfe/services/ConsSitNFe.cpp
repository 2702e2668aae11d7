/*
 * Builds the note-situation query and reads its answer. LerXml takes the common answer fields
 * first, because cStat then decides whether the protocol and the old-style cancellation are read;
 * the events are read whatever cStat is. It works on the node handed in or parses XmlRetorno
 * itself, and turns a standard exception into false.
 */
#include "nfe/services/ConsSitNFe.h"

#include <exception>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/ConsSitDFe.h"
#include "dfe/transport/DFeWebService.h"
#include "dfe/xml/MarcacaoIsolada.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {

namespace {

// The situations whose answer carries the note's protocol: processed, cancelled, a processed
// batch (synchronous send) and denied use.
bool TemProtocolo(int cStat) {
  switch (cStat) {
    case 100: case 101: case 104: case 110: case 150: case 151: case 155: case 301: case 302: case 303:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string TConsSitNFe::GerarXML() const { return GerarConsSitDFe("NFe", NAMESPACE_NFE, Versao, tpAmb, chNFe); }

std::string TConsSitNFe::ObterNomeArquivo() const { return NomeArquivoConsSitDFe(chNFe); }

TRetConsSitNFe::TRetConsSitNFe(std::string AVersao)
    : FprotNFe(std::make_unique<TProcDFe>(std::move(AVersao), std::string("xmlns=\"") + NAMESPACE_NFE + "\"",
                                          "nfeProc", "NFe")),
      FretCancNFe(std::make_unique<TRetCancNFe>()),
      FprocEventoNFe(std::make_unique<TRetEventoNFeCollection>()) {}

TRetConsSitNFe::~TRetConsSitNFe() = default;

bool TRetConsSitNFe::LerXml(const TZUReXmlNode* ARaiz) {
  // XmlRetorno must be filled even when ARaiz is given, or nothing is read.
  if (Trim(XmlRetorno).empty()) return false;
  try {
    // Declared outside the parse because root may point into it; it has to live until the last
    // node is read.
    TZUReXmlDocument doc;
    const TZUReXmlNode* root = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!root) return false;
    LerRetorno(root);
    nRec = ObterTextoFilho(root, "nRec");
    chNfe = ObterTextoFilho(root, "chNFe");

    const TZUReXmlNode* prot = root->Childrens().FindAnyNs("protNFe");
    if (prot && TemProtocolo(cStat)) {
      XMLprotNFe = MarcacaoIsoladaXml(prot);
      FprotNFe->XML_prot = XMLprotNFe;
      if (const TZUReXmlNode* inf = prot->Childrens().FindAnyNs("infProt")) {
        FprotNFe->LerProtocolo(inf);
        FprotNFe->chDFe = ObterTextoFilho(inf, "chNFe");
      }
    }

    // Zero marks an answer without an old-style cancellation; only the block below can fill it
    // again.
    FretCancNFe->cStat = 0;
    const TZUReXmlNode* canc = root->Childrens().FindAnyNs("retCancNFe");
    const TZUReXmlNode* infCanc = canc ? canc->Childrens().FindAnyNs("infCanc") : nullptr;
    if (infCanc && (cStat == 101 || cStat == 151 || cStat == 155)) {
      TRetCancNFe& r = *FretCancNFe;
      r.LerRetorno(infCanc, crTodos & ~crVersao);
      r.chNFE = ObterTextoFilho(infCanc, "chNFe");
      r.nProt = ObterTextoFilho(infCanc, "nProt");
    }

    // A new collection keeps the events of an earlier read out. References obtained from
    // procEventoNFe() before this call dangle afterwards.
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
    for (const TZUReXmlNode* ev : root->Childrens().FindAllAnyNs("procEventoNFe")) {
      TRetEventoNFe& r = FprocEventoNFe->Add()->RetEventoNFe;
      r.XmlRetorno = MarcacaoIsoladaXml(ev);
      r.XML = r.XmlRetorno;
      r.LerXml(ev);
    }
    return true;
  } catch (const std::exception&) {
    // Fields read before the exception keep their new values, so the result must be checked before
    // they are used.
    return false;
  }
}

}  // namespace tarvo::nfe
