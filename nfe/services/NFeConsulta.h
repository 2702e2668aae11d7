#pragma once

// The note-situation query by access key (consSitNFe / retConsSitNFe). What it learns goes into
// the matching note of the component's collection: the authorisation protocol (the note becomes
// its nfeProc) and, as separate files, the events registered for the note.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/transport/ConsultaSituacaoDFe.h"
#include "nfe/model/ProcNFe.h"
#include "nfe/services/ConsSitNFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeConsulta : public TConsultaSituacaoDFe<TNFeWebService> {
public:
  TNFeConsulta(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeConsulta() override;

  // The answer emptied; NFeChave and ExtrairEventos stay.
  void Clear() override;

  const std::string& NFeChave() const { return ChaveDFe(); }
  // Takes the key's letters and digits when they form a valid access key; another value raises
  // ERAVuZEvException "Chave "…" inválida.".
  void SetNFeChave(const std::string& AValue);
  // Protocolo: of the authorisation, or of the cancellation when the note is cancelled.
  // The note with its events (NFeDFe), when the answer brought events.
  const std::string& RetNFeDFe() const { return FRetNFeDFe; }
  TProcNFe& protNFe() { return *FprotNFe; }
  const TProcNFe& protNFe() const { return *FprotNFe; }
  TRetCancNFe& retCancNFe() { return *FretCancNFe; }
  TRetEventoNFeCollection& procEventoNFe() { return *FprocEventoNFe; }
  const TRetEventoNFeCollection& procEventoNFe() const { return *FprocEventoNFe; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  // The header names the note's state, not the configured one.
  std::string GerarUFSoap() override;
  // True when the note is authorised (100, 150) or cancelled (101, 135, 151, 155).
  bool TratarResposta() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarMsgLog() override;

private:
  // Each processed event of the answer as a file of its own ("-procEventoNFe.xml") in the
  // event folder of its type, with SalvarEvento.
  void SalvarEventos(const TRetConsSitNFe& ARetorno);
  // The answer's processed events, each self-contained, one after the other.
  std::string TextoEventos(const TRetConsSitNFe& ARetorno) const;

  int FcUFChave = 0;
  std::string FRetNFeDFe;
  std::unique_ptr<TProcNFe> FprotNFe;
  std::unique_ptr<TRetCancNFe> FretCancNFe;
  std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};

}  // namespace tarvo::nfe
