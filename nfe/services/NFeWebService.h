#pragma once

// The NF-e specialisation of the SOAP call template: every NF-e and NFC-e service of the
// component derives from TNFeWebService. It finds the service's address, operation namespace
// and version through the component, leaves out the SOAP header for layout 4.00, writes the
// versaoDados header field, keeps the certificate facade's SSL type and the header element as
// they were before the call, and reports the component's status while the call runs.

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/ssl/SSLTypes.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo {
class TProcDFe;
}

namespace tarvo::nfe {

class TRAVuZEv;
class TConfiguracoesNFe;
class NotaFiscal;
class TNotasFiscais;
class TProcNFe;

// Denied use (110, 301, 302, 303): the note is processed and must be kept with its protocol,
// although it may not be used.
bool CstatDenegada(int AValue);

class TNFeWebService : public TDFeWebService {
public:
  // ANotasFiscais: the component's note collection, for the services whose answers reach
  // the notes; null for the others.
  explicit TNFeWebService(TRAVuZEv* AOwner, TNotasFiscais* ANotasFiscais = nullptr);
  ~TNFeWebService() override;

  // The base's Clear, the status back to stIdle and the facade set to present the client
  // certificate. Each service sets its own status, layout and file-name stems on top.
  void Clear() override;

  TStatusRAVuZEv Status() const { return FPStatus; }
  TLayOut Layout() const { return FPLayout; }

  // The model of an access key (digits 21–22); the configured model for an empty key or one
  // whose model digits are no NF-e model.
  TdfeModeloDF ObterModeloDF(const std::string& AChave) const;

protected:
  // The base's (Clear, DefinirURL, DefinirServicoEAction and their checks); then the SSL type
  // and header element are saved, the header is dropped for layout 4.00 and the component
  // takes the service's status.
  void InicializarServico() override;
  // Address, operation, action and version of Layout for the configured state (or the
  // contingency authority), environment and layout version.
  void DefinirURL() override;
  std::string GerarVersaoDadosSoap() override;
  // The base's parameters, then the integrator's component name: "NFE" or "NFCE".
  void DefinirDadosIntegrador() override;
  // The NF-e step, then the parameter "versaoDados" of the configured layout and the remote
  // method, in homologation when the configured environment is 2.
  void DefinirDadosIntegradorMetodo(const std::string& Metodo);
  // An NF-e (model 55) never travels through the integrator: it is unlinked during the send.
  void EnviarDados() override;
  // Restores the SSL type and header element and sets the component idle.
  void FinalizarServico() override;

  // The operation and action of layout 4.00 and of the older layouts, each only where the
  // address table gave none: Servico = namespace + "/wsdl/" + the operation ("…4" for 4.00,
  // "…2" before); the 4.00 action is Servico + "/" + Acao4, the older one is Servico.
  void DefinirServicoEActionPadrao(const std::string& Operacao4, const std::string& Acao4,
                                   const std::string& OperacaoAnterior);

  // The layout version of the collection's first note; the configured one without notes.
  TdfeVersaoDF VersaoDFDasNotas() const;
  // DefinirURL of the batch services: model and state of the first note (the configuration's
  // without notes; a note of another environment than the configured one is refused), the
  // authorisation layout or the older reception one by EhAutorizacao, and the address of the
  // notes' state or of the contingency authority. TpAmb becomes the configured environment.
  void DefinirURLDoLote(TdfeVersaoDF AVersaoDF, TLayOut ALayAutorizacao, TLayOut ALayRecepcao,
                        TZUReTipoAmbiente& TpAmb);
  // InicializarServico of the batch services: AVersaoDF := VersaoDFDasNotas, the NF-e step, and
  // the SOAP header decided by the batch's own layout (none for 4.00).
  void InicializarServicoDoLote(TdfeVersaoDF& AVersaoDF);
  // DefinirServicoEAction of the batch services: the older reception's operation, the
  // authorisation's before 4.00, or the 4.00 one with its action (each where the address table
  // gave none).
  void DefinirServicoEActionDoLote(TdfeVersaoDF AVersaoDF, TLayOut ALayRecepcao, const std::string& OperacaoRecepcao,
                                   const std::string& OperacaoAutorizacao, const std::string& Operacao4,
                                   const std::string& Acao4);
  // The section key of the address table: the contingency authority of the emission type
  // (SVC-AN, SVC-RS), else the state's letters.
  std::string ChaveAutorizador(int cUF) const;

  // RetWS out of RetornoWS: the result of the first of the named elements (any case, any
  // prefix) that has content; an answer sent as escaped text is parsed as the XML it holds.
  // The result must be an answer of ARaiz (or of one of ARaizes) in the NF-e namespace.
  void ExtrairRetWS(const std::vector<std::string>& Elementos, std::vector<std::string> ARaizes);

  // -- Protocols into the notes.
  // The note whose access key is the key given (letters and digits compared); null when none.
  NotaFiscal* LocalizarNota(const std::string& AChave) const;
  // With Geral.ValidarDigest, a protocol digest that does not match the note's signature digest
  // (DigestDoProtocoloConfere) raises ERAVuZEvException "DigestValue do documento … não confere.".
  void ConferirDigest(const NotaFiscal& ANota, const std::string& digVal) const;
  // The protocol's fields (infProt of protNFe, with the element as received in XML_prot) into
  // the note's procNFe.
  void GravarProtocoloNaNota(NotaFiscal& ANota, const TProcDFe& AProt, const std::string& AVersao) const;
  // The same into any protocol holder.
  static void CopiarProtocolo(TProcNFe& ADestino, const TProcDFe& AProt, const std::string& AVersao);
  // The note's XMLOriginal becomes its nfeProc (the signed note and the protocol as received);
  // raises ERAVuZEvException when the two do not make one.
  void GerarNFeProcDaNota(NotaFiscal& ANota, const std::string& AXMLProt, const std::string& AVersao) const;
  // With Arquivos.Salvar (and a note that is processed when only processed notes are kept):
  // over the file the note came from, when it exists, and under its default name when that is
  // another file.
  void SalvarNotaProcessada(NotaFiscal& ANota) const;

  // The component takes this service's status; goes back to idle.
  void AnunciarStatus() const;
  void AnunciarOcioso() const;

  TRAVuZEv& RAVuZEv() const;
  TConfiguracoesNFe& ConfiguracoesNFe() const;
  TNotasFiscais* NotasFiscais() const { return FPNotasFiscais; }
  // The layout version of the configuration.
  TdfeVersaoDF VersaoDFConfigurada() const;

  TSSLType FOldSSLType = LT_TLSv1_2;
  std::string FOldHeaderElement;
  TStatusRAVuZEv FPStatus = TStatusRAVuZEv::stIdle;
  TLayOut FPLayout = TLayOut::LayNfeStatusServico;
  TRAVuZEv* FPRAVuZEv = nullptr;
  TNotasFiscais* FPNotasFiscais = nullptr;
};

}  // namespace tarvo::nfe
