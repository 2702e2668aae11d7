#pragma once

// The lot result (consReciCTe / retConsReciCTe). TCTeRetRecepcao queries a receipt until the
// lot is processed (a first wait, then bounded repeats), puts each document's protocol into
// its document and builds and saves the processed envelope of the authorised ones.
// TCTeRecibo is the single query of a receipt that only reads the answer.

#include <functional>
#include <memory>
#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/ConsReciDFe.h"

namespace tarvo::cte {

// What the two receipt queries share: address, operation, request and the reading of the answer.
class TCTeConsultaRecibo : public TCTeWebService {
public:
  ~TCTeConsultaRecibo() override;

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
  TRetConsReciDFe& CTeRetorno() const { return *FCTeRetorno; }

protected:
  TCTeConsultaRecibo(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);

  // The answer emptied and a new answer reader.
  void LimparResposta();
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  // RetWS cut out and read into CTeRetorno; the answer's fields copied.
  void LerResposta();

  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
  std::unique_ptr<TRetConsReciDFe> FCTeRetorno;
  TRetornoDFe FRetorno;
  int FcMsg = 0;
  std::string FxMsg;
  std::string FRecibo;
};

class TCTeRetRecepcao : public TCTeConsultaRecibo {
public:
  TCTeRetRecepcao(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeRetRecepcao() override;

  // The answer is emptied and the protocols it had written into documents that were not
  // authorised are wiped; an authorised document keeps its protocol.
  void Clear() override;
  // Waits WebServices.AguardarConsultaRet, then queries until the lot is no longer being
  // processed (105), at most Tentativas + 1 times, IntervaloTentativas (at least a second)
  // apart. True when the lot was processed and at least one document is confirmed.
  bool Executar() override;

  const std::string& Protocolo() const { return FProtocolo; }
  const std::string& ChaveCTe() const { return FChaveCTe; }

  // The waits go through this function (milliseconds); by default the thread sleeps.
  void SetAguardar(std::function<void(unsigned)> AAguardar) { FAguardar = std::move(AAguardar); }

protected:
  bool TratarResposta() override;
  // The status stays the lot result's between the queries.
  void FinalizarServico() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarMsgLog() override;

private:
  bool TratarRespostaFinal();

  std::string FProtocolo;
  std::string FChaveCTe;
  std::function<void(unsigned)> FAguardar;
};

class TCTeRecibo : public TCTeConsultaRecibo {
public:
  TCTeRecibo(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeRecibo() override;

  void Clear() override;

protected:
  // True for a processed lot (104); no document is touched.
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
};

}  // namespace tarvo::cte
