#pragma once

// The batch result (consReciNFe / retConsReciNFe). TNFeRetRecepcao queries a receipt until the
// batch is processed (a first wait, then bounded retries), puts each note's protocol into its
// note and builds and saves the nfeProc of the authorised and denied notes. TNFeRecibo is the
// single query of a receipt that only reads the answer.

#include <string>

#include "dfe/messages/ConsReciDFe.h"
#include "dfe/transport/ConsultaReciboDFe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

// What the two receipt queries of the NF-e add to the shared shape: the batch's version, its
// address and operation (the authorisation's or the older reception's), and the integrator's
// method.
class TNFeConsultaRecibo : public TConsultaReciboDFe<TNFeWebService> {
public:
  ~TNFeConsultaRecibo() override;

  TRetConsReciDFe& NFeRetorno() const { return RetornoLote(); }

protected:
  TNFeConsultaRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);

  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;

  TdfeVersaoDF FVersaoDF = TdfeVersaoDF::ve400;
};

class TNFeRetRecepcao : public TRetRecepcaoDFe<TNFeConsultaRecibo> {
public:
  TNFeRetRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeRetRecepcao() override;

  // The answer is emptied; the protocols already written into the notes stay there.
  void Clear() override;

  const std::string& ChaveNFe() const { return ChaveDFe(); }

protected:
  // The status stays the batch result's for the whole sequence of queries.
  void FinalizarServico() override;
  std::string GerarMsgLog() override;
  bool ConcluirLote() override;
};

class TNFeRecibo : public TReciboDFe<TNFeConsultaRecibo> {
public:
  TNFeRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeRecibo() override;

  void Clear() override;

protected:
  std::string GerarMsgLog() override;
};

}  // namespace tarvo::nfe
