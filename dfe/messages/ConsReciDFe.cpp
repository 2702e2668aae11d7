/*
 * Writes the batch-result query for one receipt and reads the answer back into a protocol list.
 * The family tag given at creation completes the element names on both sides, so "CTe" writes
 * consReciCTe and looks for retConsReciCTe, protCTe and chCTe. The reader takes the common answer
 * fields first, because the status among them decides whether the protocols are read.
 */
#include "dfe/messages/ConsReciDFe.h"

#include <exception>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/MarcacaoIsolada.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

namespace {

using T = TZUReTipoCampo;

// The answer element: the root, or the first element of that local name below it (an answer
// kept inside a wrapper of its own).
const TZUReXmlNode* Procurar(const TZUReXmlNode* no, const std::string& nome) {
  if (!no || no->NodeType() != TZUReXmlNodeType::ntElement) return nullptr;
  if (no->LocalName() == nome) return no;
  // Depth first in document order, so the first match wins and the elements after it are not
  // visited.
  for (const TZUReXmlNode* filho : no->Childrens())
    if (const TZUReXmlNode* achado = Procurar(filho, nome)) return achado;
  return nullptr;
}

}  // namespace

TConsReciDFe::TConsReciDFe(std::string AVersao, std::string AtagGrupoMsg, std::string ANameSpace)
    : FVersao(std::move(AVersao)),
      FtagGrupoMsg(std::move(AtagGrupoMsg)),
      FNameSpace(std::move(ANameSpace)),
      FGerador(std::make_unique<TGerador>()) {}

TConsReciDFe::~TConsReciDFe() = default;

bool TConsReciDFe::GerarXML() {
  TGerador& g = *FGerador;
  // Text and alerts are emptied first, so a second call neither appends to the earlier request nor
  // returns false for an old alert.
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo("consReci" + FtagGrupoMsg + " " + FNameSpace + AtributoXml("versao", FVersao));
  g.wCampo(T::tcStr, "BP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
  g.wGrupo("/consReci" + FtagGrupoMsg);
  return g.ListaDeAlertas.empty();
}

std::string TConsReciDFe::ObterNomeArquivo() const { return OnlyNumbers(nRec) + "-ped-rec.xml"; }

TRetConsReciDFe::TRetConsReciDFe(std::string AtagGrupoMsg) : FtagGrupoMsg(std::move(AtagGrupoMsg)) {}

TRetConsReciDFe::~TRetConsReciDFe() = default;

bool TRetConsReciDFe::LerXML(const TZUReXmlNode* ARaiz) {
  // The text is tested even when ARaiz is given: a caller passing the parsed answer must still set
  // XmlRetorno.
  if (Trim(XmlRetorno).empty()) return false;
  try {
    // Declared beside ret because the nodes read below may belong to it.
    TZUReXmlDocument doc;
    const TZUReXmlNode* ret = Procurar(RaizDoRetorno(ARaiz, XmlRetorno, doc), "retConsReci" + FtagGrupoMsg);
    if (!ret) return false;
    LerRetorno(ret);
    nRec = ObterTextoFilho(ret, "nRec");
    cMsg = ObterInteiroFilho(ret, "cMsg");
    xMsg = ObterTextoFilho(ret, "xMsg");

    // Emptied before the status test, so a reused object whose new answer is not 104 keeps no
    // protocols of the previous one.
    FProtDFe.Clear();
    if (cStat != 104) return true;
    for (const TZUReXmlNode* prot : ret->Childrens().FindAllAnyNs("prot" + FtagGrupoMsg)) {
      TProtDFeCollectionItem& item = *FProtDFe.New();
      item.XMLprotDFe = MarcacaoIsoladaXml(prot);
      const TZUReXmlNode* inf = prot->Childrens().FindAnyNs("infProt");
      // The entry is already in the list by now: a protocol without infProt stays there with its
      // XML and default fields.
      if (!inf) continue;
      item.LerProtocolo(inf);
      item.chDFe = ObterTextoFilho(inf, "ch" + FtagGrupoMsg);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo
