/*
 * Builds the situation query for one access key and turns the authority's answer into fields.
 * LerXml takes either a parsed tree or the text in XmlRetorno, reads the head first, and lets the
 * status found there decide whether the protocol and the cancellation group are taken. The events
 * are read whatever the status, each by a reader of its own that works on the element's isolated
 * text.
 */
#include "cte/services/ConsSitCTe.h"

#include <exception>

#include "cte/model/ProcCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/ConsSitDFe.h"
#include "dfe/transport/DFeWebService.h"
#include "dfe/xml/MarcacaoIsolada.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::cte {

namespace {

// The situations whose answer carries the document's protocol: processed, cancelled and a
// processed lot.
bool TemProtocolo(int cStat) {
  switch (cStat) {
    case 100: case 101: case 104: case 150: case 151: case 155:
      return true;
    default:
      return false;
  }
}

// These codes are a subset of those in TemProtocolo, so a cancelled document can fill both the
// protocol and the cancellation group.
bool Cancelado(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }

// An environment code other than "1" or "2" reads as production: the answer's own head is
// read whatever it says.
TZUReTipoAmbiente AmbienteTolerante(const std::string& codigo) {
  TZUReTipoAmbiente a = TZUReTipoAmbiente::taProducao;
  // Production is set again on failure, so the result does not depend on what the conversion
  // leaves in a.
  if (!TryStrToTipoAmbiente(codigo, a)) a = TZUReTipoAmbiente::taProducao;
  return a;
}

}  // namespace

std::string TConsSitCTe::GerarXML() const { return GerarConsSitDFe("CTe", NAMESPACE_CTE, Versao, tpAmb, chCTe); }

std::string TConsSitCTe::ObterNomeArquivo() const { return NomeArquivoConsSitDFe(chCTe); }

TRetConsSitCTe::TRetConsSitCTe(std::string AVersao)
    : FprotCTe(std::make_unique<TProcDFe>(std::move(AVersao), std::string("xmlns=\"") + NAMESPACE_CTE + "\"",
                                          "cteProc", "CTe")),
      FretCancCTe(std::make_unique<TRetCancCTe>()),
      FprocEventoCTe(std::make_unique<TRetEventoCTeCollection>()) {}

TRetConsSitCTe::~TRetConsSitCTe() = default;

bool TRetConsSitCTe::LerXml(const TZUReXmlNode* ARaiz) {
  if (!ARaiz && Trim(XmlRetorno).empty()) return false;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* root = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!root) return false;
    // The environment is left out of the common read because the next line reads it tolerantly.
    LerRetorno(root, crTodos & ~crTpAmb);
    tpAmb = AmbienteTolerante(ObterTextoFilho(root, "tpAmb"));
    nRec = ObterTextoFilho(root, "nRec");
    chCTe = ObterTextoFilho(root, "chCTe");

    const TZUReXmlNode* prot = root->Childrens().FindAnyNs("protCTe");
    // cStat must already hold the answer's status here, which is why the head is read first.
    if (prot && TemProtocolo(cStat)) {
      XMLprotCTe = MarcacaoIsoladaXml(prot);
      FprotCTe->XML_prot = XMLprotCTe;
      if (const TZUReXmlNode* inf = prot->Childrens().FindAnyNs("infProt")) {
        const TZUReXmlNode* fisco = inf->Childrens().FindAnyNs("infFisco");
        // infFisco is accepted inside infProt or, failing that, beside it under protCTe.
        if (!fisco) fisco = prot->Childrens().FindAnyNs("infFisco");
        FprotCTe->LerProtocolo(inf, fisco);
        FprotCTe->chDFe = ObterTextoFilho(inf, "chCTe");
      }
    }

    // Zeroed first, so an answer without the group does not show the status of an earlier read.
    FretCancCTe->cStat = 0;
    // The group may stand directly under the root or inside retCancCTe.
    const TZUReXmlNode* infCanc = root->Childrens().FindAnyNs("infCanc");
    if (!infCanc)
      if (const TZUReXmlNode* canc = root->Childrens().FindAnyNs("retCancCTe"))
        infCanc = canc->Childrens().FindAnyNs("infCanc");
    if (infCanc && Cancelado(cStat)) {
      TRetCancCTe& r = *FretCancCTe;
      r.LerRetorno(infCanc, crTodos & ~(crVersao | crTpAmb));
      r.tpAmb = AmbienteTolerante(ObterTextoFilho(infCanc, "tpAmb"));
      r.chCTe = ObterTextoFilho(infCanc, "chCTe");
      r.nProt = ObterTextoFilho(infCanc, "nProt");
    }

    // A new list keeps the events of an earlier read from piling up.
    FprocEventoCTe = std::make_unique<TRetEventoCTeCollection>();
    for (const TZUReXmlNode* ev : root->Childrens().FindAllAnyNs("procEventoCTe")) {
      TRetEventoCTe& r = FprocEventoCTe->Add()->RetEventoCTe;
      r.XmlRetorno = MarcacaoIsoladaXml(ev);
      r.XML = r.XmlRetorno;
      r.LerXml();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo::cte
