/*
 * Turns the fields of a security-code request into XML text, and an answer back into status fields
 * and a list of codes. The two directions share no state. The caller fills the request fields
 * before GerarXML and sets XmlRetorno before LerXml.
 */
#include "nfe/services/AdmCSCNFCe.h"

#include <exception>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfe {

TAdmCSCNFCe::TAdmCSCNFCe() = default;
TAdmCSCNFCe::~TAdmCSCNFCe() = default;

std::string TAdmCSCNFCe::GerarXML() const {
  using E = TElementoXml;
  std::string corpo = E("tpAmb").Texto(TpAmbToStr(tpAmb)) + E("indOp").Texto(IndOperacaoToStr(indOP)) +
                      E("raizCNPJ").Texto(raizCNPJ);
  // An idCsc of 7 is written as 000007; the other operations ignore idCsc and codigoCsc even when
  // set.
  if (indOP == TdfeIndOperacao::ioRevogaCSC)
    corpo += E("dadosCsc").Xml(E("idCsc").Texto(IntToStrZero(idCsc, 6)) + E("codigoCsc").Texto(codigoCsc));
  return E("admCscNFCe").Atributo("xmlns", NAMESPACE_NFE).Atributo("versao", Versao).Xml(corpo);
}

std::string TAdmCSCNFCe::ObterNomeArquivo() const { return FormatDateTime("yyyymmddhhnnss", Now()) + "-ped-csc.xml"; }

TRetdadosCscCollection::~TRetdadosCscCollection() = default;

TRetAdmCSCNFCe::TRetAdmCSCNFCe() = default;
TRetAdmCSCNFCe::~TRetAdmCSCNFCe() = default;

bool TRetAdmCSCNFCe::LerXml(const TZUReXmlNode* ARaiz) {
  // Checked even when ARaiz is given, so a parsed node alone is not enough.
  if (Trim(XmlRetorno).empty()) return false;
  try {
    // Declared outside the reading steps because raiz may point into it.
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!raiz) return false;
    // tpAmb and indOp are read leniently: an unknown code leaves the first value of its set.
    LerRetorno(raiz, crVersao | crCStat | crXMotivo);
    bool ok = false;
    tpAmb = StrToTpAmb(ok, ObterTextoFilho(raiz, "tpAmb"));
    indOP = StrToIndOperacao(ok, ObterTextoFilho(raiz, "indOp"));
    dadosCsc.Clear();
    for (const TZUReXmlNode* n : raiz->Childrens().FindAllAnyNs("dadosCsc")) {
      TRetdadosCscCollectionItem& item = *dadosCsc.New();
      item.idCsc = ObterInteiroFilho(n, "idCsc");
      item.codigoCsc = ObterTextoFilho(n, "codigoCsc");
    }
    // True means the text was read: a rejection status or an answer without dadosCsc also ends
    // here.
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo::nfe
