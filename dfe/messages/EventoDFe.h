#pragma once

// The request of a family's events, the part the families share: one event of its list with
// its signature and result (TItemEventoDFe), and the base of the family's request writer
// (TEventoDFe) with the lot number, the event layout version, the text sent and the alert for a
// list above its limit. The family writes its own root, its events and their details.

#include <cstdint>
#include <memory>
#include <string>

#include "dfe/enums/ZUReDFeConversao.h"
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

// The fields every family's infEvento begins with, as the family gives them: the author's
// document already cleaned and the time already written.
struct TCamposEventoDFe {
  int cOrgao = 0;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string Documento;
  // The key's element ("chNFe"), the key and the alert for an invalid one.
  const char* TagChave = "";
  std::string Chave;
  const char* AlertaChave = "";
  std::string dhEvento;
  std::string tpEvento;
  int nSeqEvento = 0;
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
  // cOrgao, tpAmb, the author's CNPJ (14 characters) or else CPF, the key, dhEvento, tpEvento
  // and nSeqEvento appended to AInf, with the alerts of an invalid document or key.
  void GerarCamposEvento(TZUReXmlNode& AInf, const TCamposEventoDFe& ACampos);

  std::string FXmlEnvio;
};

}  // namespace tarvo
