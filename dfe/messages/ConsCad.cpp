#include "dfe/messages/ConsCad.h"

#include <exception>

#include "dfe/base/StrUtils.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

namespace {

constexpr const char* kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

using T = TZUReTipoCampo;

constexpr auto Texto = &ObterTextoFilho;
constexpr auto Inteiro = &ObterInteiroFilho;
std::string Preencher(const std::string& s, std::size_t largura) {
  return !s.empty() && s.size() < largura ? PadLeft(s, largura, '0') : s;
}

}  // namespace

TConsCad::TConsCad() = default;
TConsCad::~TConsCad() = default;

std::string TConsCad::GerarXML() const {
  std::string xml = std::string("<ConsCad xmlns=\"") + kNameSpaceNFe + "\" versao=\"" + EscaparXml(Versao) + "\">";
  xml += "<infCons><xServ>CONS-CAD</xServ>";
  xml += "<UF>" + EscaparXml(UF) + "</UF>";
  if (!IE.empty()) xml += "<IE>" + EscaparXml(IE) + "</IE>";
  else if (!CNPJ.empty()) xml += "<CNPJ>" + EscaparXml(CNPJ) + "</CNPJ>";
  else xml += "<CPF>" + EscaparXml(CPF) + "</CPF>";
  xml += "</infCons></ConsCad>";
  return xml;
}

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

bool TRetConsCad::LerXML(const TZUReXmlNode* ARaiz) {
  if (XmlRetorno.empty()) return false;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* root = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    FInfCad.Clear();
    if (!root) return true;
    versao = ObterConteudoAtributo(root->Attributes().GetItem("versao"));
    const TZUReXmlNode* infCons = root->Childrens().FindAnyNs("infCons");
    if (!infCons) return true;
    CNPJ = Preencher(Texto(infCons, "CNPJ"), 14);
    CPF = Preencher(Texto(infCons, "CPF"), 11);
    LerRetorno(infCons, crVerAplic | crCStat | crXMotivo | crCUF);
    UF = Texto(infCons, "UF");
    IE = Texto(infCons, "IE");
    dhCons = ObterDataHoraFilho(infCons, "dhCons", T::tcDatHor);

    for (const TZUReXmlNode* n : infCons->Childrens().FindAllAnyNs("infCad")) {
      TInfCadCollectionItem* item = FInfCad.New();
      item->IE = Texto(n, "IE");
      item->CNPJ = Preencher(Texto(n, "CNPJ"), 14);
      item->CPF = Preencher(Texto(n, "CPF"), 11);
      item->UF = Texto(n, "UF");
      item->cSit = Inteiro(n, "cSit");
      item->indCredNFe = Inteiro(n, "indCredNFe");
      item->indCredCTe = Inteiro(n, "indCredCTe");
      item->xNome = Texto(n, "xNome");
      item->xFant = Texto(n, "xFant");
      item->xRegApur = Texto(n, "xRegApur");
      item->CNAE = Inteiro(n, "CNAE");
      item->dIniAtiv = ObterDataHoraFilho(n, "dIniAtiv", T::tcDat);
      item->dUltSit = ObterDataHoraFilho(n, "dUltSit", T::tcDat);
      item->dBaixa = ObterDataHoraFilho(n, "dBaixa", T::tcDat);
      item->IEUnica = Texto(n, "IEUnica");
      item->IEAtual = Texto(n, "IEAtual");
      const TZUReXmlNode* ender = n->Childrens().FindAnyNs("ender");
      item->xLgr = Texto(ender, "xLgr");
      item->nro = Texto(ender, "nro");
      item->xCpl = Texto(ender, "xCpl");
      item->xBairro = Texto(ender, "xBairro");
      item->cMun = Inteiro(ender, "cMun");
      item->xMun = Texto(ender, "xMun");
      item->CEP = Texto(ender, "CEP");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo
