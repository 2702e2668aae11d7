#pragma once

// The submission of the component's documents. A CT-e of layout 3.00 may go as a lot
// (enviCTe), answered with a receipt that the lot result later queries; a synchronous CT-e,
// every CT-e of layout 4.00, a CT-e OS, a simplified CT-e and a GTV-e go alone and are
// answered at once with their protocol, which is copied into the document (it becomes its
// processed envelope) and saved.

#include <memory>
#include <string>

#include "cte/services/CTeWebService.h"
#include "cte/services/ConsSitCTe.h"
#include "dfe/messages/RecepcaoDFe.h"
#include "dfe/messages/RetEnvDFe.h"

namespace tarvo::cte {

class TCTeRecepcao : public TCTeWebService, public TRecepcaoDFe {
public:
  TCTeRecepcao(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeRecepcao() override;

  // The answer emptied and new answer readers; Lote and Sincrono stay.
  void Clear() override;

  // The body before it was packed (gzip + Base64), in the packed modes.
  const std::string& MsgUnZip() const { return FMsgUnZip; }
  const TRetConsSitCTe& CTeRetornoSincrono() const { return *FCTeRetornoSincrono; }

protected:
  // Layout 4.00 always goes synchronously; the layout of the call is the first document's.
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  // Lot: true when received (103). One document: true when its protocol is an authorisation.
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  // The call goes as a lot of CT-e (moCTe, not synchronous).
  bool ModoLote() const;
  bool Empacotado() const;

  std::string FMsgUnZip;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
  std::unique_ptr<TretEnvDFe> FRetEnvio;
  std::unique_ptr<TRetConsSitCTe> FCTeRetornoSincrono;
};

}  // namespace tarvo::cte
