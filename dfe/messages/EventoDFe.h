#pragma once

// The request of a family's events, the part the families share: one event of its list with
// its signature and result (TItemEventoDFe), and the base of the family's request writer
// (TEventoDFe) with the lot number, the event layout version, the text sent and the alert for a
// list above its limit. The family writes its own root, its events and their details.

#include <cstdint>
#include <memory>
#include <string>

#include "dfe/xml/Signature.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace tarvo {

// One event of a family's list (TInfEvento, the family's event): the event, its signature
// (written when its URI is set) and the authority's result (TRetInfEvento) with, once the
// event service has built it, the processed event.
template <class TInfEvento, class TRetInfEvento>
struct TItemEventoDFe {
  TInfEvento InfEvento;
  TSignature signature;
  TRetInfEvento RetInfEvento;
  std::string XML;
};

class TEventoDFe : public TZUReXmlWriter {
public:
  ~TEventoDFe() override;

  std::int64_t idLote = 0;
  // The event layout version the request is written in.
  std::string Versao;

  // The output of the last GerarXml, without line breaks.
  const std::string& XmlEnvio() const { return FXmlEnvio; }

protected:
  TEventoDFe();

  // The base options: an event request has no options of its own.
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override;
  // "Número de ocorrências maior que o máximo permitido - Máximo " + AMaximo when the list of
  // ATag holds more than AMaximo items; the items are written all the same.
  void AlertaLimite(const std::string& ATag, int AQuantidade, int AMaximo);
  // XmlEnvio: the document written, without its line breaks.
  void GuardarXmlEnvio();

  std::string FXmlEnvio;
};

}  // namespace tarvo
