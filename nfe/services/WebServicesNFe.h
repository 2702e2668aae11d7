#pragma once

// The service objects of the NF-e component, one per web service, created with the component
// and living as long as it does; and the batch send, which chains the batch authorisation and
// the batch result.

#include <cstdint>
#include <memory>
#include <string>

#include "dfe/transport/WebServicesDFe.h"

namespace tarvo::nfe {

class TRAVuZEv;
class TNFeStatusServico;
class TNFeRecepcao;
class TNFeRetRecepcao;
class TNFeRecibo;
class TNFeConsulta;
class TNFeEnvEvento;
class TNFeInutilizacao;
class TNFeConsultaCadastro;
class TAdministrarCSCNFCe;
class TDistribuicaoDFe;
class TNFeEnvioWebService;

struct TServicosNFe {
  using TComponente = TRAVuZEv;
  using TStatusServico = TNFeStatusServico;
  using TRecepcao = TNFeRecepcao;
  using TRetRecepcao = TNFeRetRecepcao;
  using TRecibo = TNFeRecibo;
  using TConsulta = TNFeConsulta;
  using TInutilizacao = TNFeInutilizacao;
  using TConsultaCadastro = TNFeConsultaCadastro;
  using TEnvEvento = TNFeEnvEvento;
  using TDistribuicaoDFe = nfe::TDistribuicaoDFe;
  using TEnvioWebService = TNFeEnvioWebService;
};

class TWebServices : public TWebServicesDFe<TServicosNFe> {
public:
  explicit TWebServices(TRAVuZEv* AOwner);
  ~TWebServices();

  TRAVuZEv& RAVuZEv() const { return *FComponente; }

  // Sends the component's notes as batch ALote and, unless the synchronous answer was final,
  // fetches the batch result. A false answer of either service is raised with its Msg (false
  // when the log handler takes that error).
  bool Envia(std::int64_t ALote, bool ASincrono = false, bool AZipado = false);
  bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);

  TAdministrarCSCNFCe& AdministrarCSCNFCe() const { return *FAdministrarCSCNFCe; }
  // Invalidates the range of one series: the issuer's CNPJ or CPF is checked first (the NF-e
  // exception "CNPJ: <number>, inválido."), the justification when it is set; a refused range
  // is raised with the authorizer's reason (false when the log handler takes that error).
  bool Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                 int NumeroInicial, int NumeroFinal);

private:
  std::unique_ptr<TAdministrarCSCNFCe> FAdministrarCSCNFCe;
};

}  // namespace tarvo::nfe
