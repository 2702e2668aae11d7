#pragma once

// The web services of the MDF-e (one national authoriser, SVRS) and the holder the component
// keeps them in. Each service is the SOAP call template of the families with the MDF-e's
// header (mdfeCabecMsg with the state and the layout version), its operation from the service
// table's name and the answer read into its own fields.

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/transport/DFeWebService.h"
#include "dfe/transport/StatusServicoDFe.h"
#include "mdfe/model/EventoMDFe.h"
#include "mdfe/model/MDFe.h"

namespace tarvo::mdfe {

class TZUReMDFe;
class TManifestos;
enum class TStatusZUReMDFe : int;

class TMDFeWebService : public TDFeWebService {
public:
  explicit TMDFeWebService(TZUReMDFe* AOwner);
  ~TMDFeWebService() override;

  // The base's Clear, the facade set to present the client certificate.
  void Clear() override;

protected:
  // AServico: the table's key ("MDFeConsulta"); AMetodo: the operation ("mdfeConsultaMDF").
  void Servico(const char* AServico, const char* AMetodo, TStatusZUReMDFe AStatus);
  void InicializarServico() override;
  void FinalizarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  std::string GerarVersaoDadosSoap() override;
  // The state of the request: the issuer's, from the settings.
  virtual std::string UFDoPedido() const;
  // The result element of the operation, then the answer's own root.
  void ExtrairResposta(const char* ARaiz);

  TZUReMDFe& ZUReMDFe() const { return *FPZUReMDFe; }

  TZUReMDFe* FPZUReMDFe;
  std::string FServicoTabela;
  std::string FMetodo;
  TStatusZUReMDFe FStatus;
};

class TMDFeStatusServico : public TStatusServicoDFe<TMDFeWebService> {
public:
  explicit TMDFeStatusServico(TZUReMDFe* AOwner);
  ~TMDFeStatusServico() override;
  void Clear() override;

protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

// The synchronous authorisation: the signed manifest alone, compressed, to MDFeRecepcaoSinc.
class TMDFeRecepcaoSinc : public TMDFeWebService {
public:
  TMDFeRecepcaoSinc(TZUReMDFe* AOwner, TManifestos& AManifestos);
  ~TMDFeRecepcaoSinc() override;
  void Clear() override;

  TRetornoDFe Retorno;
  TProtMDFe Protocolo;
  std::string XMLProtocolo;  // protMDFe as received

protected:
  std::string UFDoPedido() const override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  TManifestos& FManifestos;
};

// The receipt of a batch sent to the asynchronous service before it was switched off.
class TMDFeRetRecepcao : public TMDFeWebService {
public:
  explicit TMDFeRetRecepcao(TZUReMDFe* AOwner);
  ~TMDFeRetRecepcao() override;
  void Clear() override;

  std::string Recibo;
  TRetornoDFe Retorno;
  std::vector<TProtMDFe> Protocolos;

protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

class TMDFeConsulta : public TMDFeWebService {
public:
  TMDFeConsulta(TZUReMDFe* AOwner, TManifestos& AManifestos);
  ~TMDFeConsulta() override;
  void Clear() override;

  std::string Chave;
  TRetornoDFe Retorno;
  TProtMDFe Protocolo;
  std::string XMLProtocolo;
  // The events the answer brings, as procEventoMDFe texts, and what they are.
  std::vector<std::string> Eventos;
  // The last registered cancellation or closing the answer brings: the trip's state.
  bool Cancelado = false;
  bool Encerrado = false;

protected:
  std::string UFDoPedido() const override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  TManifestos& FManifestos;
};

// The issuer's manifests still open (consMDFeNaoEnc): 111 found, 112 none.
class TMDFeConsNaoEnc : public TMDFeWebService {
public:
  explicit TMDFeConsNaoEnc(TZUReMDFe* AOwner);
  ~TMDFeConsNaoEnc() override;
  void Clear() override;

  struct TNaoEncerrado {
    std::string chMDFe;
    std::string nProt;
  };
  std::string CNPJCPF;
  TRetornoDFe Retorno;
  std::vector<TNaoEncerrado> NaoEncerrados;

protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
};

// One event (eventoMDFe), signed, to MDFeRecepcaoEvento; the answer goes into the event.
class TMDFeEnvEvento : public TMDFeWebService {
public:
  explicit TMDFeEnvEvento(TZUReMDFe* AOwner);
  ~TMDFeEnvEvento() override;
  void Clear() override;

  TEventoMDFe* Evento = nullptr;
  // The event and its answer as the authority registered it (procEventoMDFe).
  std::string XMLProcessado;

protected:
  std::string UFDoPedido() const override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
};

// The documents of interest by NSU (distMDFe / retDistMDFe).
class TMDFeDistribuicao : public TMDFeWebService {
public:
  explicit TMDFeDistribuicao(TZUReMDFe* AOwner);
  ~TMDFeDistribuicao() override;
  void Clear() override;

  struct TDocumentoDistribuido {
    std::string NSU;
    std::string Schema;
    std::string XML;
  };
  std::string ultNSU;
  // Which documents (the layout's codes): 0 authorised by the state, 1 loaded, 2 unloaded or 3
  // crossing it, 8 the three of them, 9 every one that names it.
  int indDFe = 9;
  TRetornoDFe Retorno;
  std::string ultNSURetorno;
  std::vector<TDocumentoDistribuido> Documentos;

protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

class TWebServicesMDFe {
public:
  TWebServicesMDFe(TZUReMDFe* AOwner, TManifestos& AManifestos);
  ~TWebServicesMDFe();
  TWebServicesMDFe(const TWebServicesMDFe&) = delete;
  TWebServicesMDFe& operator=(const TWebServicesMDFe&) = delete;

  TMDFeStatusServico& StatusServico() const { return *FStatus; }
  TMDFeRecepcaoSinc& Enviar() const { return *FEnviar; }
  TMDFeRetRecepcao& RetRecepcao() const { return *FRetRecepcao; }
  TMDFeConsulta& Consulta() const { return *FConsulta; }
  TMDFeConsNaoEnc& ConsNaoEnc() const { return *FConsNaoEnc; }
  TMDFeEnvEvento& EnvEvento() const { return *FEnvEvento; }
  TMDFeDistribuicao& Distribuicao() const { return *FDistribuicao; }

private:
  std::unique_ptr<TMDFeStatusServico> FStatus;
  std::unique_ptr<TMDFeRecepcaoSinc> FEnviar;
  std::unique_ptr<TMDFeRetRecepcao> FRetRecepcao;
  std::unique_ptr<TMDFeConsulta> FConsulta;
  std::unique_ptr<TMDFeConsNaoEnc> FConsNaoEnc;
  std::unique_ptr<TMDFeEnvEvento> FEnvEvento;
  std::unique_ptr<TMDFeDistribuicao> FDistribuicao;
};

}  // namespace tarvo::mdfe
