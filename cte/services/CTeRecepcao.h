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
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/RetEnvDFe.h"

namespace tarvo::cte {

// The longest body an authority takes (500 KB).
inline constexpr std::size_t TamanhoMaximoDadosCTe = 500u * 1024u;

class TCTeRecepcao : public TCTeWebService {
public:
  TCTeRecepcao(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeRecepcao() override;

  // The answer emptied and new answer readers; Lote and Sincrono stay.
  void Clear() override;

  std::string Lote() const { return Trim(FLote); }
  void SetLote(const std::string& v) { FLote = v; }
  bool Sincrono() const { return FSincrono; }
  void SetSincrono(bool v) { FSincrono = v; }
  std::string Recibo() const { return Trim(FRecibo); }
  const std::string& versao() const { return FRetorno.versao; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  TZUReTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
  int cStat() const { return FRetorno.cStat; }
  int cUF() const { return FRetorno.cUF; }
  TDateTime dhRecbto() const { return FRetorno.dhRecbto; }
  int TMed() const { return FTMed; }
  const std::string& Protocolo() const { return FProtocolo; }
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

  std::string FLote;
  bool FSincrono = false;
  std::string FRecibo;
  std::string FProtocolo;
  std::string FMsgUnZip;
  int FTMed = 0;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
  TRetornoDFe FRetorno;
  std::unique_ptr<TretEnvDFe> FRetEnvio;
  std::unique_ptr<TRetConsSitCTe> FCTeRetornoSincrono;
};

}  // namespace tarvo::cte
