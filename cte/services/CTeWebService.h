#pragma once

// The CT-e specialisation of the SOAP call template: every CT-e service of the component
// derives from TCTeWebService. It names the SOAP header and body elements of the CT-e
// services, finds the service's address and version through the component's service-address
// table, writes the versaoDados header field, and reports the component's status while the
// call runs.

#include <string>

#include "cte/model/ConversaoCTe.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo::cte {

class TZUReCTe;
class TConfiguracoesCTe;
class Conhecimento;
class TConhecimentos;

class TCTeWebService : public TDFeWebService {
public:
  // AConhecimentos: the component's document list, for the services whose answers reach the
  // documents; null for the others.
  explicit TCTeWebService(TZUReCTe* AOwner, TConhecimentos* AConhecimentos = nullptr);
  ~TCTeWebService() override;

  // The base's Clear, the status back to stCTeIdle and the facade set to present the client
  // certificate. Each service sets its own status and layout on top.
  void Clear() override;

  TStatusZUReCTe Status() const { return FPStatus; }
  TLayOutCTe Layout() const { return FPLayout; }

protected:
  // The base's start of a call; then the component takes the service's status.
  void InicializarServico() override;
  // Address and version of Layout for the configured model, authority and environment.
  void DefinirURL() override;
  // "<versaoDados>" + the service version (looked up when DefinirURL found none) + "</versaoDados>".
  std::string GerarVersaoDadosSoap() override;
  // The base's end of a call; then the component goes back to stCTeIdle.
  void FinalizarServico() override;

  // The component takes this service's status; goes back to stCTeIdle.
  void AnunciarStatus() const;
  void AnunciarOcioso() const;

  TZUReCTe& ZUReCTe() const;
  TConfiguracoesCTe& ConfiguracoesCTe() const;

  // The section authority of a document's state: "SVC-RS" or "SVC-SP" in their contingency
  // emissions, else the state's letters.
  std::string AutoridadeDoDocumento(int cUF) const;
  // The address and version of ALayout for the lot services: model and state of the list's
  // first document (the configured ones without documents; a document of another environment
  // than the configured one is refused), the contingency authority or the state, and the
  // layout version AVersaoDF. ATpAmb becomes the configured environment.
  void DefinirURLDosConhecimentos(TLayOutCTe ALayout, TVersaoCTe AVersaoDF, TZUReTipoAmbiente& ATpAmb);
  // The layout version of the list's first document (2, 3 or 4; any other number ve200); the
  // configured one without documents.
  TVersaoCTe VersaoDosConhecimentos() const;

  // -- Protocols into the documents.
  // The document of the list whose key is the one given; null when none (or no list).
  Conhecimento* LocalizarConhecimento(const std::string& AChave) const;
  // With Geral.ValidarDigest, a protocol digest that does not match the document's signature
  // digest (DigestDoProtocoloConfere) raises EZUReCTeException "DigestValue do documento … não confere.".
  void ConferirDigest(const Conhecimento& ACTe, const std::string& digVal) const;
  // The document's XMLOriginal becomes its processed envelope (the signed document and the
  // protocol as received); raises EZUReCTeException when the two do not make one.
  void GerarCTeProc(Conhecimento& ACTe, const std::string& AXMLProt, const std::string& AVersao) const;
  // With Arquivos.Salvar (and a processed document when only those are kept): over the file
  // the document came from, when it exists, and under its default name when that is another.
  void SalvarCTeProcessado(Conhecimento& ACTe) const;

  TConhecimentos* FPConhecimentos = nullptr;

  TStatusZUReCTe FPStatus = TStatusZUReCTe::stCTeIdle;
  TLayOutCTe FPLayout = TLayOutCTe::LayCTeStatusServico;
  TZUReCTe* FPZUReCTe = nullptr;
};

}  // namespace tarvo::cte
