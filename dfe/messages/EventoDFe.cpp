#include "dfe/messages/EventoDFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

TEventoDFe::TEventoDFe() = default;
TEventoDFe::~TEventoDFe() = default;

std::unique_ptr<TZUReXmlWriterOptions> TEventoDFe::CreateOptions() const {
  return std::make_unique<TZUReXmlWriterOptions>();
}

void TEventoDFe::AlertaLimite(const std::string& ATag, int AQuantidade, int AMaximo) {
  if (AQuantidade > AMaximo)
    wAlerta("#1", ATag, "", "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(AMaximo));
}

void TEventoDFe::GuardarXmlEnvio() {
  std::string xml = Document().Xml();
  xml = StringReplace(xml, "\r\n", "");
  xml = StringReplace(xml, "\r", "");
  FXmlEnvio = StringReplace(xml, "\n", "");
}

}  // namespace tarvo
