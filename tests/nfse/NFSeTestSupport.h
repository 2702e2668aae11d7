#pragma once

// What the NFS-e writer and reader tests share: a component with a provider of the ABRASF 1.00
// family's settings, and the schema check by xmllint.

#include <memory>
#include <string>

#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

inline constexpr const char* kNamespaceAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
inline constexpr const char* kNamespaceNacional = "http://www.sped.fazenda.gov.br/nfse";

// A provider as the family's set-up leaves it: Id attribute "id", line break ";", the layout's
// namespace on the RPS.
struct TProvedorDeTeste {
  std::unique_ptr<TZUReNFSeX> Componente = TZUReDFe::Criar<TZUReNFSeX>();
  std::unique_ptr<TZUReNFSeXProvider> Provedor = std::make_unique<TZUReNFSeXProvider>(Componente.get());

  TProvedorDeTeste() {
    Provedor->ConfigGeral().Identificador = "id";
    Provedor->ConfigGeral().QuebradeLinha = ";";
    Provedor->ConfigMsgDados().XmlRps.xmlns = kNamespaceAbrasf1;
  }
  TZUReNFSeXProvider* operator->() const { return Provedor.get(); }
  TZUReNFSeXProvider* get() const { return Provedor.get(); }
};

// xmllint's verdict on the text against the schema; empty when it validates.
inline std::string ErrosDeSchema(const std::string& xml, const std::string& xsd) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando("xmllint --noout --schema '" + xsd + "' '" + arquivo + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

}  // namespace tarvo::nfse::teste
