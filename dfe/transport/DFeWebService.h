#pragma once

// The template of one SOAP 1.2 call to a tax authority's web service. Every NF-e and CT-e
// service class derives from it and fills its hooks; the base fixes the order of the steps,
// the envelope, the saved request and answer files (secrets masked), the send through the
// owner's certificate facade, the handling of transport failures (retry, handled, time-out),
// the logging through the owner and the raising of errors.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo {

class TZUReDFe;
class TDocumentoDFe;
class TConfiguracoes;
class TGeradorOpcoes;
class TZUReXmlWriterOptions;
class TZUReXmlNode;
class TZUReXmlDocument;

// The program's plain message box, for logged messages that no handler took when
// WebServices.Visualizar is on. Unset, nothing is shown.
void DefinirExibirMensagemDFe(std::function<void(const std::string&)> exibir);

// The result a SOAP answer carries: the answer is parsed as XML (never entity-decoded as a
// whole) and the first of the named elements (local names, any case, in order of preference)
// that has content gives it: its child elements' markup, each with the namespaces it uses
// declared, or, when it holds only text, that text, parsed in turn and given back as markup
// when it is an XML document (the services that return their result as escaped text). Empty
// when the answer does not parse or holds none of the elements.
std::string ExtrairResultadoSoap(const std::string& RespostaSoap, const std::vector<std::string>& Elementos);

// The same keeping the parsed answer: Texto is what ExtrairResultadoSoap gives, and Raiz, when
// the result is one element, that element in the parsed answer, so that the answer readers
// read it without parsing the result's text again (nullptr otherwise).
struct TResultadoSoap {
  TResultadoSoap();
  ~TResultadoSoap();
  TResultadoSoap(const TResultadoSoap&) = delete;
  TResultadoSoap& operator=(const TResultadoSoap&) = delete;
  void Clear();

  std::string Texto;
  const TZUReXmlNode* Raiz = nullptr;
  std::unique_ptr<TZUReXmlDocument> Resposta;  // the SOAP answer
  std::unique_ptr<TZUReXmlDocument> Interno;   // a result sent as escaped text
};
void ExtrairResultadoSoap(const std::string& RespostaSoap, const std::vector<std::string>& Elementos,
                          TResultadoSoap& Resultado);

// The answer a service gives, for telling it from an answer of another kind (the status
// service's to a consultation when an address points at the wrong service, a proxy's page):
// the local names its root may take (compared without regard to letter case: authorities write
// "retConsStatServCte" and "retConsStatServCTe") and the namespace it must be in.
struct TRespostaEsperada {
  std::vector<std::string> Raizes;
  std::string NameSpace;
};

// Empty when Raiz (the answer's result element; nullptr when the result was no single element)
// is of the kind expected; else the refusal: "Resposta de outro tipo para <servico>: esperada
// <retConsSitNFe> (namespace), recebida <retConsStatServ> (namespace), cStat 107 - Servico em
// Operacao", without the answer itself.
std::string RecusaDaResposta(const TZUReXmlNode* Raiz, const TRespostaEsperada& Esperada, const std::string& Servico);

// The text with what its names say is secret (passwords, tokens, security codes, a
// credential's key) replaced by "****", the rest byte for byte (MascararSegredos).
std::string MascararSegredosXml(const std::string& xml);

// The generic sends of the families post a caller's text to a caller's address: the request
// and the answer may carry a certificate's data or a security code, so only a connection that
// authenticates the server may carry them.
bool EnderecoEnvioSeguro(const std::string& url);
// "Endereço recusado para o envio: <url> (somente endereços https são aceitos)".
std::string MensagemEnderecoEnvioRecusado(const std::string& url);
// The value of the first versao attribute of a message ("" without one).
std::string VersaoDaMensagem(const std::string& xml);

// The wait-and-repeat of a lot result: after AEspera milliseconds AChamada runs and, while it
// answers true (the lot is still being processed) and fewer than ATentativas repeats were
// made, runs again after AIntervalo milliseconds (at least a second). The waits go through
// AAguardar (the thread sleeps when it is empty). The last call's answer.
bool RepetirEnquantoEmProcessamento(unsigned AEspera, unsigned AIntervalo, int ATentativas,
                                    const std::function<void(unsigned)>& AAguardar,
                                    const std::function<bool()>& AChamada);

class TDFeWebService {
public:
  explicit TDFeWebService(TZUReDFe* AOwner);
  virtual ~TDFeWebService();
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  // One call: true when TratarResposta judged the answer a success; false when the call
  // failed and the owner's log handler marked the failure handled.
  virtual bool Executar();
  virtual void Clear();

  bool UsaIntegrador() const;
  // The owner's writer options into the older string generator (and the time-zone setting
  // into the process-wide one) / into a typed writer.
  void AjustarOpcoes(TGeradorOpcoes& Opcoes) const;
  void AjustarOpcoesWriter(TZUReXmlWriterOptions& Opcoes) const;

  // The name of the object's own class, as the messages give it.
  std::string ClassName() const;

  const std::string& SoapVersion() const { return FPSoapVersion; }
  const std::string& SoapEnvelopeAtributtes() const { return FPSoapEnvelopeAtributtes; }
  const std::string& HeaderElement() const { return FPHeaderElement; }
  const std::string& BodyElement() const { return FPBodyElement; }
  const std::string& Servico() const { return FPServico; }
  const std::string& SoapAction() const { return FPSoapAction; }
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& AuthorizationHeader() const { return FPAuthorizationHeader; }
  const std::string& URL() const { return FPURL; }
  const std::string& VersaoServico() const { return FPVersaoServico; }
  const std::string& CabMsg() const { return FPCabMsg; }
  const std::string& DadosMsg() const { return FPDadosMsg; }
  const std::string& EnvelopeSoap() const { return FPEnvelopeSoap; }
  const std::string& RetornoWS() const { return FPRetornoWS; }
  const std::string& RetWS() const { return FPRetWS; }
  const std::string& Msg() const { return FPMsg; }
  const std::string& ArqEnv() const { return FPArqEnv; }
  const std::string& ArqResp() const { return FPArqResp; }
  bool ValidateReturnCode() const { return FPValidateReturnCode; }

protected:
  virtual void FazerLog(const std::string& Msg, bool Exibir);
  virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  virtual void InicializarServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void DefinirDadosIntegrador();
  virtual void DefinirEnvelopeSoap();
  virtual void SalvarEnvio();
  virtual void EnviarDados();
  virtual bool TratarResposta();
  virtual void SalvarResposta();
  virtual void FinalizarServico();
  // Raises "Erro ao obter resposta do webservice." (with the answer as it came, its secrets
  // masked) when RetWS is empty.
  virtual void VerificarSemResposta();
  virtual std::string GetUrlWsd() const;
  virtual void AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                          const std::string& MsgErro, const std::string& SignatureNode = "",
                          const std::string& SelectionNamespaces = "", const std::string& IdSignature = "");
  virtual std::string GerarMsgLog();
  virtual std::string GerarMsgErro(const std::exception& E);
  virtual std::string GerarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string GerarUFSoap();
  virtual std::string GerarPrefixoArquivo();
  // The answer as it came, for an error's text: its secrets masked, cut after some kilobytes.
  std::string RespostaParaErro() const;
  // What a saved request or answer file holds; the base masks the secrets, the configured
  // ones (Segredos) in every form they take.
  virtual std::string ConteudoParaGravar(const std::string& xml) const;
  // The configured values that never reach a saved file: the certificate's password, the
  // proxy's, the technical manager's CSRT.
  virtual std::vector<std::string> Segredos() const;
  // FPRetWS (trimmed) from the SOAP answer FPRetornoWS, keeping the parsed result. A result of
  // another kind than Esperada is refused before anything is taken from it: the call raises
  // EZUReDFeException (an error of the exchange: no document changes, the next pass asks
  // again) with the refusal and the answer as it came, its secrets masked. An empty result is
  // left to VerificarSemResposta.
  void ExtrairResultado(const std::vector<std::string>& Elementos, const TRespostaEsperada& Esperada);
  // The result's element as parsed from the answer, for the answer readers; nullptr when the
  // result is no single element or FPRetWS no longer holds it (the readers then parse FPRetWS).
  const TZUReXmlNode* RetWSNo() const;

  TConfiguracoes& Configuracoes() const;

  // -- A lot's protocols into its documents, the same in every family.
  // The document, once processed, saved over the file it came from when that exists, and
  // under its default name when that is another file.
  void SalvarDocumentoProcessado(TDocumentoDFe& ADocumento) const;
  // AErros takes ATexto on a line of its own: one document's fault must not keep the others
  // of the lot from their protocols, so the faults are gathered and reported after them.
  static void AcrescentarErro(std::string& AErros, const std::string& ATexto);
  // The gathered faults logged as "ERRO: " + AErros; true when there are none or the log
  // handler took them, false when the family must raise them.
  bool ErrosDoLoteTratados(const std::string& AErros) const;
  // ATexto followed by the writer's alerts, each on a line of its own: the refusal of a
  // protocol that does not make a processed envelope with its document.
  static std::string ComAlertas(std::string ATexto, const std::vector<std::string>& AAlertas);

  std::string FPSoapVersion;
  std::string FPSoapEnvelopeAtributtes;
  std::string FPHeaderElement;
  std::string FPBodyElement;
  std::string FPCabMsg;
  std::string FPDadosMsg;
  std::string FPEnvelopeSoap;
  std::string FPRetornoWS;
  std::string FPRetWS;
  TResultadoSoap FPResultado;
  std::string FPMsg;
  std::string FPURL;
  std::string FPVersaoServico;
  TConfiguracoes* FPConfiguracoes = nullptr;
  TZUReDFe* FPDFeOwner = nullptr;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPServico;
  std::string FPSoapAction;
  std::string FPMimeType;
  std::string FPAuthorizationHeader;
  bool FPValidateReturnCode = true;
  // The time stamp of the running call: its request and answer files share it.
  std::string FPCarimboChamada;

private:
  void EnviarPeloIntegrador();
};

}  // namespace tarvo
