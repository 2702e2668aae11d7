/*
 * Builds the taxpayer registry query and reads its answer. TConsultaCadastroDFe keeps the search
 * key, and its setters let at most one of IE, CNPJ and CPF be filled; GerarConsCad copies the key
 * into a TConsCad, which writes the XML. On the way back, TRetConsCad::LerXML takes the common
 * fields from infCons and adds one list item for each infCad.
 */
#include "dfe/messages/ConsCad.h"

#include <exception>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

namespace {

constexpr const char* kNameSpaceNFe = kNameSpaceConsCad;

using T = TZUReTipoCampo;

// Restores leading zeros, so "191" at width 11 becomes "00000000191". Empty stays empty, which
// keeps an absent number apart from one made of zeros, and longer text is left alone.
std::string Preencher(const std::string& s, std::size_t largura) {
  return !s.empty() && s.size() < largura ? PadLeft(s, largura, '0') : s;
}

}  // namespace

TConsCad::TConsCad() = default;
TConsCad::~TConsCad() = default;

std::string TConsCad::GerarXML() const {
  using E = TElementoXml;
  std::string cons = E("xServ").Texto("CONS-CAD") + E("UF").Texto(UF);
  // Exactly one key element is written, in the order IE, CNPJ, CPF. The order matters when a
  // TConsCad is filled directly, without the setters that clear the other keys.
  if (!IE.empty()) cons += E("IE").Texto(IE);
  else if (!CNPJ.empty()) cons += E("CNPJ").Texto(CNPJ);
  else cons += E("CPF").Texto(CPF);
  return E("ConsCad").Atributo("xmlns", kNameSpaceNFe).Atributo("versao", Versao).Xml(E("infCons").Xml(cons));
}

// An empty value clears only this field: after SetCNPJ("123"), SetIE("") keeps the CNPJ, so
// callers can pass all three keys in turn, blank ones included.
void TConsultaCadastroDFe::SetIE(const std::string& v) {
  FIE = v;
  if (v.empty()) return;
  FCNPJ.clear();
  FCPF.clear();
}

void TConsultaCadastroDFe::SetCNPJ(const std::string& v) {
  FCNPJ = v;
  if (v.empty()) return;
  FIE.clear();
  FCPF.clear();
}

void TConsultaCadastroDFe::SetCPF(const std::string& v) {
  FCPF = v;
  if (v.empty()) return;
  FIE.clear();
  FCNPJ.clear();
}

std::string TConsultaCadastroDFe::GerarConsCad(const std::string& AVersao) const {
  TConsCad cons;
  cons.UF = FUF;
  cons.IE = FIE;
  cons.CNPJ = FCNPJ;
  cons.CPF = FCPF;
  cons.Versao = AVersao;
  return cons.GerarXML();
}

TInfCadCollection::~TInfCadCollection() = default;

TRetConsCad::TRetConsCad() = default;
TRetConsCad::~TRetConsCad() = default;

// True means that reading raised no error, not that data was found: an answer without a root or
// without infCons also gives true. Callers should look at the status fields and the list as well.
bool TRetConsCad::LerXML(const TZUReXmlNode* ARaiz) {
  if (XmlRetorno.empty()) return false;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* root = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    // Done before the root check so that an answer with no root does not keep registrations from
    // an earlier read.
    FInfCad.Clear();
    if (!root) return true;
    versao = ObterConteudoAtributo(root->Attributes().GetItem("versao"));
    const TZUReXmlNode* infCons = root->Childrens().FindAnyNs("infCons");
    if (!infCons) return true;
    CNPJ = Preencher(ObterTextoFilho(infCons, "CNPJ"), 14);
    CPF = Preencher(ObterTextoFilho(infCons, "CPF"), 11);
    LerRetorno(infCons, crVerAplic | crCStat | crXMotivo | crCUF);
    UF = ObterTextoFilho(infCons, "UF");
    IE = ObterTextoFilho(infCons, "IE");
    dhCons = ObterDataHoraFilho(infCons, "dhCons", T::tcDatHor);

    for (const TZUReXmlNode* n : infCons->Childrens().FindAllAnyNs("infCad")) {
      // The item joins the list before its fields are read, so a false result can leave a partly
      // filled list.
      TInfCadCollectionItem* item = FInfCad.New();
      item->IE = ObterTextoFilho(n, "IE");
      item->CNPJ = Preencher(ObterTextoFilho(n, "CNPJ"), 14);
      item->CPF = Preencher(ObterTextoFilho(n, "CPF"), 11);
      item->UF = ObterTextoFilho(n, "UF");
      item->cSit = ObterInteiroFilho(n, "cSit");
      item->indCredNFe = ObterInteiroFilho(n, "indCredNFe");
      item->indCredCTe = ObterInteiroFilho(n, "indCredCTe");
      item->xNome = ObterTextoFilho(n, "xNome");
      item->xFant = ObterTextoFilho(n, "xFant");
      item->xRegApur = ObterTextoFilho(n, "xRegApur");
      item->CNAE = ObterInteiroFilho(n, "CNAE");
      item->dIniAtiv = ObterDataHoraFilho(n, "dIniAtiv", T::tcDat);
      item->dUltSit = ObterDataHoraFilho(n, "dUltSit", T::tcDat);
      item->dBaixa = ObterDataHoraFilho(n, "dBaixa", T::tcDat);
      item->IEUnica = ObterTextoFilho(n, "IEUnica");
      item->IEAtual = ObterTextoFilho(n, "IEAtual");
      const TZUReXmlNode* ender = n->Childrens().FindAnyNs("ender");
      item->xLgr = ObterTextoFilho(ender, "xLgr");
      item->nro = ObterTextoFilho(ender, "nro");
      item->xCpl = ObterTextoFilho(ender, "xCpl");
      item->xBairro = ObterTextoFilho(ender, "xBairro");
      item->cMun = ObterInteiroFilho(ender, "cMun");
      item->xMun = ObterTextoFilho(ender, "xMun");
      item->CEP = ObterTextoFilho(ender, "CEP");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo
