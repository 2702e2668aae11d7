#pragma once

// The service objects of the NF-e component, one per web service, created with the component
// and living as long as it does; and the batch send, which chains the batch authorisation and
// the batch result.

#include <cstdint>
#include <memory>
#include <string>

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

class TWebServices {
public:
  explicit TWebServices(TRAVuZEv* AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TRAVuZEv& RAVuZEv() const { return *FRAVuZEv; }
  TNFeStatusServico& StatusServico() const { return *FStatusServico; }
  TNFeRecepcao& Enviar() const { return *FEnviar; }
  TNFeRetRecepcao& Retorno() const { return *FRetorno; }
  TNFeRecibo& Recibo() const { return *FRecibo; }
  TNFeConsulta& Consulta() const { return *FConsulta; }

  // Sends the component's notes as batch ALote and, unless the synchronous answer was final,
  // fetches the batch result. A false answer of either service is raised with its Msg (false
  // when the log handler takes that error).
  bool Envia(std::int64_t ALote, bool ASincrono = false, bool AZipado = false);
  bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);

  // The event batch service, over the component's EventoNFe.
  TNFeEnvEvento& EnvEvento() const { return *FEnvEvento; }
  // -- Invalidation, registry, CSC, distribution and the generic send.
  TNFeInutilizacao& Inutilizacao() const { return *FInutilizacao; }
  TNFeConsultaCadastro& ConsultaCadastro() const { return *FConsultaCadastro; }
  TAdministrarCSCNFCe& AdministrarCSCNFCe() const { return *FAdministrarCSCNFCe; }
  TDistribuicaoDFe& DistribuicaoDFe() const { return *FDistribuicaoDFe; }
  TNFeEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }
  // Invalidates the range of one series: the issuer's CNPJ or CPF is checked first (the NF-e
  // exception "CNPJ: <number>, inválido."), the justification when it is set; a refused range
  // is raised with the authorizer's reason (false when the log handler takes that error).
  bool Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                 int NumeroInicial, int NumeroFinal);

private:
  TRAVuZEv* FRAVuZEv;
  std::unique_ptr<TNFeStatusServico> FStatusServico;
  std::unique_ptr<TNFeRecepcao> FEnviar;
  std::unique_ptr<TNFeRetRecepcao> FRetorno;
  std::unique_ptr<TNFeRecibo> FRecibo;
  std::unique_ptr<TNFeConsulta> FConsulta;
  std::unique_ptr<TNFeInutilizacao> FInutilizacao;
  std::unique_ptr<TNFeConsultaCadastro> FConsultaCadastro;
  std::unique_ptr<TNFeEnvEvento> FEnvEvento;
  std::unique_ptr<TAdministrarCSCNFCe> FAdministrarCSCNFCe;
  std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
  std::unique_ptr<TNFeEnvioWebService> FEnvioWebService;
};

}  // namespace tarvo::nfe
