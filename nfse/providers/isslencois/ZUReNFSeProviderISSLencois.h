#pragma once

// ISSLencois: two SOAP 1.2 operations, "GerarNotaFiscal" and "CancelarNotaFiscal", each taking
// the municipal registration, the validation password and the request document escaped, in the
// service's "apl2" namespace. The requests are the provider's own "Nota" documents, validated
// against its two schemas before they leave; nothing is signed.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;

// ISSLencois's service: its two operations, in the city's "apl2" namespace.
const TServicoWSNFSe& ServicoISSLencois();

class TZUReNFSeProviderISSLencois : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderISSLencois(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderISSLencois() override;

  void Configuracao() override;

protected:

  // The note goes as it was written: it is the request.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The note of the list that the returned NFS-e names (by its number, then by its PAS number
  // as the NFS-e or the RPS number of a note), none when no note does: the NFS-e is then added.
  TNotaFiscal* NotaDoRetorno(const TZUReXmlNode* ANota) const;
};

}  // namespace tarvo::nfse
