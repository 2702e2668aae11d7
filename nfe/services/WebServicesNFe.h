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
  // fetches the batch result. A false answer of either service is raised with its Msg.
  bool Envia(std::int64_t ALote, bool ASincrono = false, bool AZipado = false);
  bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);

  // The event batch service, over the component's EventoNFe.
  TNFeEnvEvento& EnvEvento() const { return *FEnvEvento; }

private:
  TRAVuZEv* FRAVuZEv;
  std::unique_ptr<TNFeStatusServico> FStatusServico;
  std::unique_ptr<TNFeRecepcao> FEnviar;
  std::unique_ptr<TNFeRetRecepcao> FRetorno;
  std::unique_ptr<TNFeRecibo> FRecibo;
  std::unique_ptr<TNFeConsulta> FConsulta;
  std::unique_ptr<TNFeEnvEvento> FEnvEvento;
};

}  // namespace tarvo::nfe
