#pragma once

// The service objects of the CT-e component, one per web service, created with the component
// and living as long as it does; and the sends that chain the submission and the lot result.

#include <cstdint>
#include <string>

#include "dfe/transport/WebServicesDFe.h"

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

struct TServicosCTe {
  using TComponente = TZUReCTe;
  using TStatusServico = TCTeStatusServico;
  using TRecepcao = TCTeRecepcao;
  using TRetRecepcao = TCTeRetRecepcao;
  using TRecibo = TCTeRecibo;
  using TConsulta = TCTeConsulta;
  using TInutilizacao = TCTeInutilizacao;
  using TConsultaCadastro = TCTeConsultaCadastro;
  using TEnvEvento = TCTeEnvEvento;
  using TDistribuicaoDFe = cte::TDistribuicaoDFe;
  using TEnvioWebService = TCTeEnvioWebService;
};

class TWebServices : public TWebServicesDFe<TServicosCTe> {
public:
  explicit TWebServices(TZUReCTe* AOwner);
  ~TWebServices();

  TZUReCTe& ZUReCTe() const { return *FComponente; }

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
};

}  // namespace tarvo::cte
