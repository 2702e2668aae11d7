/*
 * Reads the answer to a number-range invalidation into flat fields. LerXml takes the root, finds
 * the answer's infInut and copies its children, leaving the status fields to the inherited
 * LerRetorno.
 */
#include "nfe/services/RetInutNFe.h"

#include <exception>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfe {

TRetInutNFe::TRetInutNFe() = default;
TRetInutNFe::~TRetInutNFe() = default;

bool TRetInutNFe::LerXml(const TZUReXmlNode* ARaiz) {
  // Text made only of blanks counts as empty, and the test applies even when ARaiz is given.
  if (Trim(XmlRetorno).empty()) return false;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!raiz) return false;
    versao = ObterConteudoAtributo(raiz->Attributes().GetItem("versao"));

    // A processed invalidation holds the request's infInut too: the answer's is the one
    // inside retInutNFe.
    const TZUReXmlNode* grupo = ObterFilho(raiz, "retInutNFe");
    // When the root has no retInutNFe child, infInut is sought directly under the root.
    const TZUReXmlNode* inf = ObterFilho(grupo ? grupo : raiz, "infInut");
    // Without infInut the result is still true, with only versao read.
    if (!inf) return true;

    Id = ObterConteudoAtributo(inf->Attributes().GetItem("Id"));
    // tpAmb is read leniently: an unknown code leaves production.
    bool ok = false;
    tpAmb = StrToTpAmb(ok, ObterTextoFilho(inf, "tpAmb"));
    LerRetorno(inf, crVerAplic | crCStat | crXMotivo | crCUF | crDhRecbto);
    ano = ObterInteiroFilho(inf, "ano");
    CNPJ = ObterCNPJCPFNode(inf);
    Modelo = ObterInteiroFilho(inf, "mod");
    Serie = ObterInteiroFilho(inf, "serie");
    nNFIni = ObterInteiroFilho(inf, "nNFIni");
    nNFFin = ObterInteiroFilho(inf, "nNFFin");
    nProt = ObterTextoFilho(inf, "nProt");
    xJust = ObterTextoFilho(inf, "xJust");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo::nfe
