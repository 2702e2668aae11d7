#pragma once

// The CT-e situation query by access key (consSitCTe / retConsSitCTe, service
// "CTeConsultaProtocolo"). What it learns goes into the matching document of the component's
// list: the authorisation protocol (the document becomes its processed envelope) and, as
// files of their own, the events registered for it.

#include <memory>
#include <string>

#include "cte/model/ProcCTe.h"
#include "cte/services/CTeWebService.h"
#include "cte/services/ConsSitCTe.h"
#include "dfe/base/DateTime.h"
#include "dfe/transport/ConsultaSituacaoDFe.h"

namespace tarvo::cte {

class TCTeConsulta : public TConsultaSituacaoDFe<TCTeWebService> {
public:
  TCTeConsulta(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeConsulta() override;

  // The answer emptied; CTeChave and ExtrairEventos stay.
  void Clear() override;

  const std::string& CTeChave() const { return ChaveDFe(); }
  // Takes the key's letters and digits when they form a valid access key; another value
  // raises EZUReCTeException "Chave "…" inválida.".
  void SetCTeChave(const std::string& AValue);
  // Protocolo: of the cancellation, of a cancellation event, or of the authorisation.
  // The processed document with its events (CTeDFe), when the answer brought events.
  const std::string& RetCTeDFe() const { return FRetCTeDFe; }
  TProcCTe& protCTe() { return *FprotCTe; }
  const TProcCTe& protCTe() const { return *FprotCTe; }
  const TRetCancCTe& retCancCTe() const { return *FretCancCTe; }
  const TRetEventoCTeCollection& procEventoCTe() const { return *FprocEventoCTe; }

protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  // True when the document is authorised (100, 150) or cancelled (101, 151, 155).
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  // The header names the key's state, not the configured one.
  std::string GerarUFSoap() override;
  std::string GerarPrefixoArquivo() override;

private:
  // Each processed event of the answer as a file of its own ("-procEventoCTe.xml", kept as
  // received) in the event folder of its type, with SalvarEvento.
  void SalvarEventos() const;
  // The document's protocol and envelope from the answer, and its files.
  void AtualizarConhecimento(Conhecimento& ACTe, const TRetConsSitCTe& ARetorno);

  std::string FRetCTeDFe;
  std::unique_ptr<TProcCTe> FprotCTe;
  std::unique_ptr<TRetCancCTe> FretCancCTe;
  std::unique_ptr<TRetEventoCTeCollection> FprocEventoCTe;
};

}  // namespace tarvo::cte
