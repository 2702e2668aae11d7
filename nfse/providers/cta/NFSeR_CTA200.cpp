#include "nfse/providers/cta/NFSeR_CTA200.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

std::string TextoCTA200(const TZUReXmlNode* pai, const std::string& nome) { return Trim(ObterTextoFilho(pai, nome)); }

}  // namespace

TNFSeR_CTA200::~TNFSeR_CTA200() = default;

bool TNFSeR_CTA200::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("NOTA") != std::string::npos; }

bool TNFSeR_CTA200::LerXmlNfse(const TZUReXmlNode* raiz) {
  LerNumeros(raiz);
  LerCampoLink();
  return true;
}

bool TNFSeR_CTA200::LerXmlRps(const TZUReXmlNode* raiz) {
  LerNumeros(raiz);
  return true;
}

void TNFSeR_CTA200::LerNumeros(const TZUReXmlNode* raiz) {
  // A note the system returns (the Nfse of a batch's answer, the nfse of a cancellation's) keeps
  // its numbers, so that its file and later lookups find it by them.
  TNFSe& n = *NFSe;
  const TZUReXmlNode* nf = ObterFilho(raiz, "nf");
  if (nf) {
    n.Numero = TextoCTA200(nf, "numero_nfse");
    n.CodigoVerificacao = TextoCTA200(nf, "cod_verificador_autenticidade");
    n.Link = StringReplace(TextoCTA200(nf, "link_nfse"), "&amp;", "&");
    n.IdentificacaoRps.Numero = TextoCTA200(ObterFilho(raiz, "rps"), "nro_recibo_provisorio");
  } else if (ObterFilho(raiz, "NumeroNFSe")) {
    n.Numero = TextoCTA200(raiz, "NumeroNFSe");
    n.CodigoVerificacao = TextoCTA200(raiz, "CodigoVerificacao");
    n.Link = StringReplace(TextoCTA200(raiz, "LinkNFSe"), "&amp;", "&");
    n.IdentificacaoRps.Numero = TextoCTA200(ObterFilho(raiz, "IdentificacaoRps"), "Numero");
  }
}

}  // namespace tarvo::nfse
