#pragma once

// The lot result (consReciCTe / retConsReciCTe). TCTeRetRecepcao queries a receipt until the
// lot is processed (a first wait, then bounded repeats), puts each document's protocol into
// its document and builds and saves the processed envelope of the authorised ones.
// TCTeRecibo is the single query of a receipt that only reads the answer.

#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/messages/ConsReciDFe.h"
#include "dfe/transport/ConsultaReciboDFe.h"

namespace tarvo::cte {

// What the two receipt queries of the CT-e add to the shared shape: the lot's version and its
// address and operation.
class TCTeConsultaRecibo : public TConsultaReciboDFe<TCTeWebService> {
public:
  ~TCTeConsultaRecibo() override;

  TRetConsReciDFe& CTeRetorno() const { return RetornoLote(); }

protected:
  TCTeConsultaRecibo(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);

  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;

  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
};

class TCTeRetRecepcao : public TRetRecepcaoDFe<TCTeConsultaRecibo> {
public:
  TCTeRetRecepcao(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeRetRecepcao() override;

  // The answer is emptied and the protocols it had written into documents that were not
  // authorised are wiped; an authorised document keeps its protocol.
  void Clear() override;

  const std::string& ChaveCTe() const { return ChaveDFe(); }

protected:
  // The status stays the lot result's between the queries.
  void FinalizarServico() override;
  std::string GerarMsgLog() override;
  bool ConcluirLote() override;
};

class TCTeRecibo : public TReciboDFe<TCTeConsultaRecibo> {
public:
  TCTeRecibo(TZUReCTe* AOwner, TConhecimentos& AConhecimentos);
  ~TCTeRecibo() override;

  void Clear() override;

protected:
  std::string GerarMsgLog() override;
};

}  // namespace tarvo::cte
