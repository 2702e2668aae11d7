#pragma once

// The batch result (consReciNFe / retConsReciNFe). TNFeRetRecepcao queries a receipt until the
// batch is processed (a first wait, then bounded retries), puts each note's protocol into its
// note and builds and saves the nfeProc of the authorised and denied notes. TNFeRecibo is the
// single query of a receipt that only reads the answer.

#include <functional>
#include <memory>
#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/messages/ConsReciDFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

// What the two receipt queries share: address, operation, request and the reading of the answer.
class TNFeConsultaRecibo : public TNFeWebService {
public:
  ~TNFeConsultaRecibo() override;

  const std::string& versao() const { return FRetorno.versao; }
  TZUReTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  int cStat() const { return FRetorno.cStat; }
  int cUF() const { return FRetorno.cUF; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  int cMsg() const { return FcMsg; }
  const std::string& xMsg() const { return FxMsg; }
  std::string Recibo() const { return Trim(FRecibo); }
  void SetRecibo(const std::string& v) { FRecibo = v; }
  TRetConsReciDFe& NFeRetorno() const { return *FNFeRetorno; }

protected:
  TNFeConsultaRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);

  // The answer emptied and a new answer reader.
  void LimparResposta();
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  // RetWS cut out and read into NFeRetorno; the answer's fields copied.
  void LerResposta();

  TdfeVersaoDF FVersaoDF = TdfeVersaoDF::ve400;
  std::unique_ptr<TRetConsReciDFe> FNFeRetorno;
  // The answer's common fields, as last read (the environment and state of the settings before).
  TRetornoDFe FRetorno;
  int FcMsg = 0;
  std::string FxMsg;
  std::string FRecibo;
};

class TNFeRetRecepcao : public TNFeConsultaRecibo {
public:
  TNFeRetRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeRetRecepcao() override;

  // The answer is emptied; the protocols already written into the notes stay there.
  void Clear() override;
  // Waits WebServices.AguardarConsultaRet, then queries until the batch is no longer in
  // processing (105), at most Tentativas + 1 times, IntervaloTentativas (at least a second)
  // apart. True when the batch was processed and at least one note is confirmed.
  bool Executar() override;

  const std::string& Protocolo() const { return FProtocolo; }
  const std::string& ChaveNFe() const { return FChaveNFe; }

  // The waits go through this function (milliseconds); by default the thread sleeps.
  void SetAguardar(std::function<void(unsigned)> AAguardar) { FAguardar = std::move(AAguardar); }

protected:
  bool TratarResposta() override;
  void FinalizarServico() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarMsgLog() override;

private:
  bool FinalizarProcessamento();

  std::string FProtocolo;
  std::string FChaveNFe;
  std::function<void(unsigned)> FAguardar;
};

class TNFeRecibo : public TNFeConsultaRecibo {
public:
  TNFeRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeRecibo() override;

  void Clear() override;

protected:
  // True for a processed batch (104); the protocols stay in NFeRetorno, no note is touched.
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
};

}  // namespace tarvo::nfe
