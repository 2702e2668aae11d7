#pragma once

// The service objects of the CT-e component, one per web service, created with the component
// and living as long as it does; and the sends that chain the submission and the lot result.

#include <cstdint>
#include <memory>
#include <string>

namespace tarvo::cte {

class TZUReCTe;
class TCTeStatusServico;
class TCTeRecepcao;
class TCTeRetRecepcao;
class TCTeRecibo;
class TCTeConsulta;
class TCTeEnvioWebService;
class TCTeInutilizacao;
class TCTeConsultaCadastro;
class TCTeEnvEvento;
class TDistribuicaoDFe;

class TWebServices {
public:
  explicit TWebServices(TZUReCTe* AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TZUReCTe& ZUReCTe() const { return *FZUReCTe; }
  TCTeStatusServico& StatusServico() const { return *FStatusServico; }
  TCTeRecepcao& Enviar() const { return *FEnviar; }
  TCTeRetRecepcao& Retorno() const { return *FRetorno; }
  TCTeRecibo& Recibo() const { return *FRecibo; }
  TCTeConsulta& Consulta() const { return *FConsulta; }
  TCTeInutilizacao& Inutilizacao() const { return *FInutilizacao; }
  TCTeConsultaCadastro& ConsultaCadastro() const { return *FConsultaCadastro; }
  TCTeEnvEvento& EnvEvento() const { return *FEnvEvento; }
  TDistribuicaoDFe& DistribuicaoDFe() const { return *FDistribuicaoDFe; }
  TCTeEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }

  // Sends the component's documents as lot ALote and, unless the answer came with the
  // submission, fetches the lot result. A false answer of either service is raised with its
  // Msg; when the log handler takes that error the send ends with false.
  bool Envia(std::int64_t ALote, bool ASincrono = false);
  bool Envia(const std::string& ALote, bool ASincrono = false);
  // A CT-e OS: the submission alone, its answer always comes with it.
  bool EnviaOS(std::int64_t ALote);
  bool EnviaOS(const std::string& ALote);

  // Invalidates the range of numbers of a series. A CNPJ whose check digits fail raises
  // EZUReCTeException "CNPJ: <digits>, inválido."; a false answer is raised with its Msg.
  void Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                 int NumeroInicial, int NumeroFinal);

private:
  TZUReCTe* FZUReCTe;
  std::unique_ptr<TCTeStatusServico> FStatusServico;
  std::unique_ptr<TCTeRecepcao> FEnviar;
  std::unique_ptr<TCTeRetRecepcao> FRetorno;
  std::unique_ptr<TCTeRecibo> FRecibo;
  std::unique_ptr<TCTeConsulta> FConsulta;
  std::unique_ptr<TCTeInutilizacao> FInutilizacao;
  std::unique_ptr<TCTeConsultaCadastro> FConsultaCadastro;
  std::unique_ptr<TCTeEnvEvento> FEnvEvento;
  std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
  std::unique_ptr<TCTeEnvioWebService> FEnvioWebService;
};

}  // namespace tarvo::cte
