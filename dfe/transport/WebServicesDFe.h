#pragma once

// The holder of a document family's service objects, one per web service, created with the
// component and living as long as it does, one shape for the families; and the two chains they
// share: the send followed by the lot result, and the invalidation of a range. The family gives
// its classes (TFamilia), the documents and event list they work on, its own services and the
// checks that come before a chain.

#include <cstdint>
#include <memory>
#include <string>

namespace tarvo {

// TFamilia names the family's classes: TComponente, TStatusServico, TRecepcao, TRetRecepcao,
// TRecibo, TConsulta, TInutilizacao, TConsultaCadastro, TEnvEvento, TDistribuicaoDFe and
// TEnvioWebService.
template <class TFamilia>
class TWebServicesDFe {
public:
  using TComponente = typename TFamilia::TComponente;

  TWebServicesDFe(const TWebServicesDFe&) = delete;
  TWebServicesDFe& operator=(const TWebServicesDFe&) = delete;

  typename TFamilia::TStatusServico& StatusServico() const { return *FStatusServico; }
  typename TFamilia::TRecepcao& Enviar() const { return *FEnviar; }
  typename TFamilia::TRetRecepcao& Retorno() const { return *FRetorno; }
  typename TFamilia::TRecibo& Recibo() const { return *FRecibo; }
  typename TFamilia::TConsulta& Consulta() const { return *FConsulta; }
  typename TFamilia::TInutilizacao& Inutilizacao() const { return *FInutilizacao; }
  typename TFamilia::TConsultaCadastro& ConsultaCadastro() const { return *FConsultaCadastro; }
  // The event service, over the component's event list.
  typename TFamilia::TEnvEvento& EnvEvento() const { return *FEnvEvento; }
  typename TFamilia::TDistribuicaoDFe& DistribuicaoDFe() const { return *FDistribuicaoDFe; }
  typename TFamilia::TEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }

protected:
  // The services of the component's documents and event list.
  template <class TDocumentos, class TEventos>
  TWebServicesDFe(TComponente* AOwner, TDocumentos& ADocumentos, TEventos& AEventos)
      : FComponente(AOwner),
        FStatusServico(std::make_unique<typename TFamilia::TStatusServico>(AOwner)),
        FEnviar(std::make_unique<typename TFamilia::TRecepcao>(AOwner, ADocumentos)),
        FRetorno(std::make_unique<typename TFamilia::TRetRecepcao>(AOwner, ADocumentos)),
        FRecibo(std::make_unique<typename TFamilia::TRecibo>(AOwner, ADocumentos)),
        FConsulta(std::make_unique<typename TFamilia::TConsulta>(AOwner, ADocumentos)),
        FInutilizacao(std::make_unique<typename TFamilia::TInutilizacao>(AOwner)),
        FConsultaCadastro(std::make_unique<typename TFamilia::TConsultaCadastro>(AOwner)),
        FEnvEvento(std::make_unique<typename TFamilia::TEnvEvento>(AOwner, AEventos)),
        FDistribuicaoDFe(std::make_unique<typename TFamilia::TDistribuicaoDFe>(AOwner)),
        FEnvioWebService(std::make_unique<typename TFamilia::TEnvioWebService>(AOwner)) {}

  // Freed in the order of creation.
  ~TWebServicesDFe() {
    FStatusServico.reset();
    FEnviar.reset();
    FRetorno.reset();
    FRecibo.reset();
    FConsulta.reset();
    FInutilizacao.reset();
    FConsultaCadastro.reset();
    FEnvEvento.reset();
    FDistribuicaoDFe.reset();
    FEnvioWebService.reset();
  }

  // The send and the lot result emptied and the send given its lot; the family then sets what
  // else its send takes.
  void PrepararEnvio(const std::string& ALote) {
    FEnviar->Clear();
    FRetorno->Clear();
    FEnviar->SetLote(ALote);
  }

  // The prepared send and, when AConsultarRetorno and the send's answer was not final, the lot
  // result of its receipt. A false answer of either service is raised with its Msg; a failure
  // the log handler takes is still no success, and nothing further is asked.
  bool ExecutarEnvio(bool AConsultarRetorno) {
    if (!FEnviar->Executar()) {
      FComponente->GerarException(FEnviar->Msg());
      return false;
    }
    if (!AConsultarRetorno) return true;
    // A synchronous answer is final unless it is only a receipt (103).
    if (FEnviar->Sincrono() && (FEnviar->Recibo().empty() || FEnviar->cStat() != 103)) return true;

    FRetorno->SetRecibo(FEnviar->Recibo());
    if (!FRetorno->Executar()) {
      FComponente->GerarException(FRetorno->Msg());
      return false;
    }
    return true;
  }

  // The invalidation of the range of one series, the issuer's number already checked by the
  // family. A refused range is raised with the authority's reason (false when the log handler
  // takes that error).
  bool ExecutarInutilizacao(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                            int Serie, int NumeroInicial, int NumeroFinal) {
    typename TFamilia::TInutilizacao& inu = *FInutilizacao;
    inu.SetCNPJ(ACNPJ);
    inu.SetModelo(Modelo);
    inu.SetSerie(Serie);
    inu.SetAno(Ano);
    inu.SetNumeroInicial(NumeroInicial);
    inu.SetNumeroFinal(NumeroFinal);
    inu.SetJustificativa(AJustificativa);
    if (inu.Executar()) return true;
    FComponente->GerarException(inu.Msg());
    return false;
  }

  TComponente* FComponente;

private:
  std::unique_ptr<typename TFamilia::TStatusServico> FStatusServico;
  std::unique_ptr<typename TFamilia::TRecepcao> FEnviar;
  std::unique_ptr<typename TFamilia::TRetRecepcao> FRetorno;
  std::unique_ptr<typename TFamilia::TRecibo> FRecibo;
  std::unique_ptr<typename TFamilia::TConsulta> FConsulta;
  std::unique_ptr<typename TFamilia::TInutilizacao> FInutilizacao;
  std::unique_ptr<typename TFamilia::TConsultaCadastro> FConsultaCadastro;
  std::unique_ptr<typename TFamilia::TEnvEvento> FEnvEvento;
  std::unique_ptr<typename TFamilia::TDistribuicaoDFe> FDistribuicaoDFe;
  std::unique_ptr<typename TFamilia::TEnvioWebService> FEnvioWebService;
};

}  // namespace tarvo
