#include "nfe/services/RetInutNFe.h"

#include <exception>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfe {

namespace {

using T = TZUReTipoCampo;

constexpr auto Filho = &ObterFilho;
constexpr auto Texto = &ObterTextoFilho;
constexpr auto Inteiro = &ObterInteiroFilho;

}  // namespace

TRetInutNFe::TRetInutNFe() = default;
TRetInutNFe::~TRetInutNFe() = default;

bool TRetInutNFe::LerXml(const TZUReXmlNode* ARaiz) {
  if (Trim(XmlRetorno).empty()) return false;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!raiz) return false;
    versao = ObterConteudoAtributo(raiz->Attributes().GetItem("versao"));

    // A processed invalidation holds the request's infInut too: the answer's is the one
    // inside retInutNFe.
    const TZUReXmlNode* grupo = Filho(raiz, "retInutNFe");
    const TZUReXmlNode* inf = Filho(grupo ? grupo : raiz, "infInut");
    if (!inf) return true;

    Id = ObterConteudoAtributo(inf->Attributes().GetItem("Id"));
    // tpAmb is read leniently: an unknown code leaves production.
    bool ok = false;
    tpAmb = StrToTpAmb(ok, Texto(inf, "tpAmb"));
    LerRetorno(inf, crVerAplic | crCStat | crXMotivo | crCUF | crDhRecbto);
    ano = Inteiro(inf, "ano");
    CNPJ = ObterCNPJCPFNode(inf);
    Modelo = Inteiro(inf, "mod");
    Serie = Inteiro(inf, "serie");
    nNFIni = Inteiro(inf, "nNFIni");
    nNFFin = Inteiro(inf, "nNFFin");
    nProt = Texto(inf, "nProt");
    xJust = Texto(inf, "xJust");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo::nfe
