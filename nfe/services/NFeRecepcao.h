#pragma once

// The batch send (enviNFe): the signed notes of the component's collection, packed or not,
// for asynchronous processing (the answer is a receipt, queried later) or synchronous
// processing (the answer carries the note's protocol, which goes into the note with its
// nfeProc). NFC-e batches are always synchronous and hold one note.

#include <memory>
#include <string>

#include "dfe/messages/RecepcaoDFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo {
class TretEnvDFe;
}

namespace tarvo::nfe {

class TRetConsSitNFe;

class TNFeRecepcao : public TNFeWebService, public TRecepcaoDFe {
public:
  TNFeRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeRecepcao() override;

  // Empties the answer; Lote, Sincrono and Zipado stay.
  void Clear() override;

  bool Zipado() const { return FZipado; }
  void SetZipado(bool v) { FZipado = v; }

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarMsgLog() override;

private:
  bool LeituraAssincrona() const;
  // The answer read as a receipt (retEnviNFe with infRec); true for 103.
  bool LerRespostaAssincrona();

  TdfeVersaoDF FVersaoDF = TdfeVersaoDF::ve400;
  std::unique_ptr<TretEnvDFe> FRetEnvNFe;
  std::unique_ptr<TRetConsSitNFe> FRetConsSitNFe;

  bool FZipado = false;
  // The last answer was read as a receipt (also a synchronous send the authorizer took for
  // later processing).
  bool FRespostaAssincrona = true;
};

}  // namespace tarvo::nfe
