#pragma once

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TGerador;
}

namespace tarvo::cte {

// The namespace of the CT-e family layouts.
inline constexpr const char* NAMESPACE_CTE = "http://www.portalfiscal.inf.br/cte";

// The authorisation protocol of a CT-e family document and the builder of its processed
// envelope: cteProc around a CTe, cteOSProc around a CTeOS, GTVeProc around a GTVe and
// cteSimpProc around a CTeSimp, each followed by its protCTe. Every TCTe holds one as procCTe,
// which the reader fills from a processed document and the print-out reads; the web services
// make one per protocol received and store what GerarXML writes.
class TProcCTe : public TProtocoloDFe {
public:
  TProcCTe();
  // A copy takes the values and gets a generator of its own.
  TProcCTe(const TProcCTe& Source);
  TProcCTe& operator=(const TProcCTe& Source);
  ~TProcCTe();

  // Copies every value of the source; the generator and its output stay as they are.
  void Assign(const TProcCTe& Source);

  // Builds the envelope into Gerador().ArquivoFormatoXML, on one line after the declaration.
  // The document element is copied character for character from XML_CTe, so its signature stays
  // valid, and XML_prot follows it unchanged. When both texts are empty they are first assembled
  // from files: the signed document at PathCTe and its protocol from the lot-result answer
  // (PathRetConsReciCTe), the situation answer (PathRetConsSitCTe) or, with neither named, the
  // protocol members below (nProt as the caller left it). Failures are alerts in
  // Gerador().ListaDeAlertas, never exceptions; an envelope that does not parse as one document
  // is dropped with an alert. True only when an envelope was written; the
  // output is cleared first, so it never keeps an earlier build.
  bool GerarXML();

  TGerador& Gerador() { return *FGerador; }
  const TGerador& Gerador() const { return *FGerador; }

  // File form of the envelope: the signed document and an answer holding its protocol.
  std::string PathCTe;
  std::string PathRetConsReciCTe;
  std::string PathRetConsSitCTe;

  // The protocol: the base's fields and the document's key.
  std::string chCTe;
  std::string Versao;  // versao of the envelope and of the protocol ("4.00")

  std::string XML_CTe;   // the signed document
  std::string XML_prot;  // the protCTe element, complete with its tags

private:
  void MontarDeArquivos();
  std::string ProtocoloDoLote();
  std::string ProtocoloDaSituacao();
  std::string ProtocoloDosMembros() const;

  std::unique_ptr<TGerador> FGerador;
};

}  // namespace tarvo::cte
