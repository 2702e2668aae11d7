/*
 * Writes the service-status request and reads its answer. Both start from texts given at creation,
 * and the reader works on XmlRetorno, which the caller sets before LerXml.
 */
#include "dfe/messages/ConsStatServ.h"

#include <exception>

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

TConsStatServ::TConsStatServ(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, bool AGerarcUF)
    : FVersao(std::move(AVersao)),
      FNameSpace(std::move(ANameSpace)),
      FtagGrupoMsg(std::move(AtagGrupoMsg)),
      FGerarcUF(AGerarcUF) {}

TConsStatServ::~TConsStatServ() = default;

std::string TConsStatServ::GerarXML() const {
  using E = TElementoXml;
  std::string corpo = E("tpAmb").Texto(TipoAmbienteToStr(tpAmb));
  // The body is joined in element order, so the optional cUF has to go in between tpAmb and xServ.
  if (FGerarcUF) corpo += E("cUF").Texto(std::to_string(cUF));
  corpo += E("xServ").Texto("STATUS");
  // The namespace comes whole (xmlns="…").
  return E("consStatServ" + FtagGrupoMsg).AtributosProntos(" " + FNameSpace).Atributo("versao", FVersao).Xml(corpo);
}

std::string TConsStatServ::ObterNomeArquivo() const { return FormatDateTime("yyyymmddhhnnss", Now()) + "-ped-sta.xml"; }

TRetConsStatServ::TRetConsStatServ(std::string AtagGrupoMsg) : FtagGrupoMsg(std::move(AtagGrupoMsg)) {}
TRetConsStatServ::~TRetConsStatServ() = default;

bool TRetConsStatServ::LerXml(const TZUReXmlNode* ARaiz) {
  // Applies with ARaiz too: an empty XmlRetorno ends the reading before the parsed answer is
  // looked at.
  if (XmlRetorno.empty()) return false;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* root = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (root) {
      const auto& filhos = root->Childrens();
      // Runs before the three fields below; if it raises, they keep the values they had.
      LerRetorno(root);
      tMed = ObterConteudoNode(filhos.FindAnyNs("tMed"), TZUReTipoCampo::tcInt).AsInteger();
      dhRetorno = ObterConteudoNode(filhos.FindAnyNs("dhRetorno"), TZUReTipoCampo::tcDatHor).AsDateTime();
      xObs = ObterConteudoNode(filhos.FindAnyNs("xObs"), TZUReTipoCampo::tcStr).AsString();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo
