#pragma once

// One call to a municipal NFS-e web service. The provider's factory makes one object per call
// (component, operation, address, HTTP method, content type and the provider's service row),
// the operation template calls one operation method with the header text and the data message,
// keeps the extracted answer, Envio and Retorno, and destroys the object.
//
// How a municipality is called is data: the provider's row (TServicoWSNFSe) names the envelope
// variant, the content type, the HTTP method, the fault element, the headers, the SOAP header,
// the names that differ by environment, the answer's clean-up steps and, per operation, the SOAP
// action, the request element and its parameters, the route, the answer tags and the
// namespaces. A provider whose service fits no row overrides one operation method, or one hook.
//
// A call runs: build the body, save the request files, check the certificate's validity,
// transmit (a transport failure may be retried by the component's OnTransmitError handler, at
// most WebServices.Tentativas times, WebServices.IntervaloTentativas apart), save the raw
// answer, take out an HTML part, detect a SOAP fault, extract the operation's answer, save it,
// return it. Every failure leaves the call as an exception; the template reports it as X999.
// The saved files never hold the web-service credentials in the clear.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nfse/framework/NFSeEnvelopes.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo {
class TDFeSSLHttpClass;
class TZUReXmlDocument;
class THttpHeader;
}  // namespace tarvo

namespace tarvo::nfse {

class TZUReNFSeX;
class TConfiguracoesNFSe;

// The text in a CDATA section ("<![CDATA[" … "]]>"), a "]]>" of the text split over two
// sections, as the data message goes in dmCDATA.
std::string EmCDATA(std::string_view s);

// How the data message goes inside the request element.
enum class TDadosMsgNFSe {
  dmXml,    // as markup
  dmTexto,  // escaped as text ("&lt;…")
  dmCDATA,  // in a CDATA section
  // What lies inside its root element, as markup: the message's own root left out, its
  // children placed right inside the request element (a system whose operation element stands
  // for that root).
  dmConteudo
};

// Where a value that a call sends comes from: the row's own text, the issuer's settings
// (Configuracoes.Geral.Emitente), the city, or the two texts the operation is called with.
enum class TFonteValorNFSe {
  fvTexto,            // the row's text, as written
  fvWSUser,
  fvWSSenha,
  fvWSSenhaMD5,       // the MD5 of the password's Windows-1252 bytes, 32 lower-case hexadecimal digits
  fvWSChaveAcesso,
  fvWSChaveAutoriz,
  fvWSFraseSecr,
  fvCNPJ,             // Emitente.CNPJ as configured
  fvCNPJNumeros,      // its digits
  fvInscMun,
  fvCodigoMunicipio,  // Geral.CodigoMunicipio in decimal
  fvParametro,        // the city's parameter named by the row's text (Params)
  fvCabecalho,        // the header text the operation is called with
  fvMensagem,          // the data message
  fvMensagemDeclarada, // the data message behind the UTF-8 XML declaration
  fvToken,             // the token of the component's last token operation (WebService.GerarToken)
  // The password as some systems take it instead of the password itself: HashSenhaSHA1NFSe.
  fvWSSenhaHashSHA1,
  // HTTP Basic authentication: "Basic " and the Base64 of WSUser ":" WSSenha in Windows-1252.
  fvAutenticacaoBasica
};

struct TValorNFSe {
  TFonteValorNFSe Fonte = TFonteValorNFSe::fvTexto;
  std::string Texto;  // fvTexto: the text; fvParametro: the parameter's name
  bool Minusculas = false;  // the value in lower case (a key the system compares so)
};
inline TValorNFSe ValorTextoNFSe(std::string texto) { return {TFonteValorNFSe::fvTexto, std::move(texto)}; }
inline TValorNFSe ValorDeNFSe(TFonteValorNFSe fonte) { return {fonte, {}}; }
inline TValorNFSe ValorParametroNFSe(std::string nome) { return {TFonteValorNFSe::fvParametro, std::move(nome)}; }

// An element of the request element: the header, the data message, a login, a city code… A
// value of the settings or the city is always escaped as text; only the header and the message
// may go as markup or CDATA.
struct TParametroWSNFSe {
  // "arg0" (attributes allowed); empty, also once the names by environment are put in: the value
  // right inside.
  std::string Elemento;
  TValorNFSe Valor;
  TDadosMsgNFSe Dados = TDadosMsgNFSe::dmTexto;
  std::string TipoXsi;   // "xsd:string": written as xsi:type when the operation is RPC-encoded
  // The element that holds this parameter together with the next ones of the same group
  // ("sis:pParam" around a login and its password); empty: none.
  std::string Grupo = {};
};

// An HTTP header of the call; its value is the pieces joined.
struct TCabecalhoHttpNFSe {
  std::string Nome;
  std::vector<TValorNFSe> Valor;
  // Sent only in production (a flag the system reads as "this is no test").
  bool SoEmProducao = false;
};

// A name of the row that differs between the environments: every text of the row (action,
// elements, namespaces, answer tags, route, header templates) has the key ("{Servico}")
// replaced by the value of the current environment.
struct TNomeAmbienteNFSe {
  std::string Chave;
  std::string Producao;
  std::string Homologacao;
};

// One step of the answer's clean-up: a text in, a text out.
using TPassoRetornoNFSe = std::string (*)(const std::string&);
// The SOAP header text of a call, made from the component's settings at the moment of the call.
using TGeradorCabecalhoSoapNFSe = std::string (*)(const TConfiguracoesNFSe&);

// The content of the SOAP Body of the text, without its tags; the text itself without one. As
// a clean-up step it runs through the client's ExtrairBody, which only the SOAP variants apply.
std::string ExtrairBodyNFSe(const std::string& texto);

// One operation of a municipal service. The texts may name the city's addresses of the current
// environment: "{SoapAction}", "{NameSpace}" and "{XMLNameSpace}" (the city and provider table's
// keys of those names), "{NameSpace.<name>}" (its key "NameSpace.<name>", a system's named
// namespaces), "{BaseURL}" (the scheme and host of the call's address, without the "/"
// after it), a parameter of the city's Params ("{Param:AliasCidade}", empty when it has none),
// and the keys of the names by environment.
struct TOperacaoWSNFSe {
  TMetodo Metodo = TMetodo::tmRecepcionar;
  std::string SoapAction;
  // The request element ("nfse:RecepcionarLoteRps", attributes allowed); empty: the data
  // message is the request.
  std::string Elemento;
  // An element between the request element and its children ("trib:Gerarnfserequest",
  // attributes allowed); empty: none.
  std::string ElementoInterno;
  // Its child carrying the header text ("nfseCabecMsg"); empty: no such child.
  std::string ElementoCabecalho;
  // Its child carrying the data message ("nfseDadosMsg"); empty: the message right inside.
  std::string ElementoDados;
  TDadosMsgNFSe Dados = TDadosMsgNFSe::dmXml;
  // The path of the answer, from the root of the treated answer.
  std::vector<std::string> TagsRetorno;
  // The header text goes into the SOAP header instead of the request element.
  bool CabecalhoSoap = false;
  // The HTTP method of this operation; empty: the service's.
  std::string MetodoHttp;
  // The content type of this operation (a login posting JSON where the documents go as XML);
  // empty: the service's, or what the provider gave the call.
  std::string MimeType;
  // The request element's children in order, in place of ElementoCabecalho and ElementoDados:
  // the header, the message and the values beside them (arg0/arg1, a login, a city code).
  std::vector<TParametroWSNFSe> Parametros;
  // SOAP-RPC: the request element carries the SOAP encoding style and each parameter with a
  // TipoXsi its xsi:type (the row declares the xsi and xsd prefixes on the envelope).
  bool CodificacaoRpc = false;
  // Appended to the address: texts as written, every other value trimmed and percent-encoded
  // ("/api/" + WSUser, "?codigo=" + a parameter).
  std::vector<TValorNFSe> Rota;
  // Headers of this operation, after the service's.
  std::vector<TCabecalhoHttpNFSe> CabecalhosHttp;
  // Names of this operation by environment, before the service's.
  std::vector<TNomeAmbienteNFSe> NomesPorAmbiente;
  // Declarations on the SOAP envelope for this operation, after the service's.
  std::vector<std::string> NameSpaces;
  // The request opens with the UTF-8 XML declaration.
  bool ComDeclaracaoXml = false;
  // Elements of this operation's request and answer whose text is a secret the settings do not
  // hold (a session's hash, a token the system hands out): the saved files never hold that text,
  // in any form it takes there, and an answer of this operation that is no markup is masked whole.
  std::vector<std::string> ElementosSecretos;
};

// How one municipal system is called: a provider's row names one.
struct TServicoWSNFSe {
  TEnvelopeNFSe Envelope = TEnvelopeNFSe::enSoap11;
  std::string MetodoHttp = "POST";
  std::string MimeType;  // empty: the variant's own
  // Declarations on the SOAP envelope, each a whole attribute ("xmlns:nfse=\"{NameSpace}\"").
  std::vector<std::string> NameSpaces;
  // Where a fault is read: the element and its code and message children (local names).
  std::string FaultNode = "Fault";
  std::string FaultCodeNode = "faultcode";
  std::string FaultMsgNode = "faultstring";
  bool UseOuterXml = true;  // the answer node with its own tags, else its text content
  std::vector<TOperacaoWSNFSe> Operacoes;
  // Headers of every operation.
  std::vector<TCabecalhoHttpNFSe> CabecalhosHttp;
  // The SOAP header of every call, after an operation's own header text: the template's texts
  // as markup, the header and the message as given, every setting escaped; then the generator's.
  std::vector<TValorNFSe> ModeloCabecalhoSoap;
  TGeradorCabecalhoSoapNFSe GeradorCabecalhoSoap = nullptr;
  std::vector<TNomeAmbienteNFSe> NomesPorAmbiente;
  // What "{NameSpace}" stands for when the city's table gives no namespace: the provider's
  // published one, else its family's. Empty: the city's value, empty as it may be.
  std::string NameSpacePadrao;
  // What "{SoapAction}" stands for when the city's table gives no action base ("{NameSpace}": the
  // service namespace); and whether the base is always followed by "/" before the operation's name.
  std::string SoapActionPadrao;
  bool SoapActionComBarraFinal = false;
  // What the call takes from the city's table and cannot go without (none of the defaults above
  // stands in for it): an operation of a city whose table leaves one of them empty for the
  // current environment is refused before anything is built, never sent with an empty
  // namespace or an action without its base. Parameters are named as the city's Params name
  // them ("AliasCidade").
  bool ExigeNameSpace = false;
  bool ExigeXMLNameSpace = false;  // the messages' namespace, as the provider took it from there
  bool ExigeSoapAction = false;
  // The city's named namespaces ("{NameSpace.<name>}", its keys "<Pro|Hom>NameSpace.<name>").
  std::vector<std::string> NameSpacesNomeadosExigidos;
  std::vector<std::string> ParametrosExigidos;
  // Parameters the production addresses are built from and homologation goes without (a city's
  // alias in the path of the production service only).
  std::vector<std::string> ParametrosExigidosEmProducao;
  // The answer's clean-up, in order, before the answer tags are followed.
  std::vector<TPassoRetornoNFSe> TratamentoRetorno = {&ExtrairBodyNFSe};
  // A REST body sent as the UTF-8 it is (a message that declares UTF-8, a JSON text) rather
  // than in Windows-1252.
  bool CorpoUtf8 = false;
  // An answer without a body is the system's answer, which its answer step reports (X201), not
  // a failed exchange: a REST system that answers nothing has still answered.
  bool RespostaVaziaLida = false;
  // The calls carry the issuer's credentials (a user and password in a form or a Basic header, a
  // key in the body): they go to an https address only, any other being refused before anything
  // is built or sent.
  bool CredenciaisSomenteHttps = false;

  // The row of the operation; none when the system does not offer it.
  const TOperacaoWSNFSe* Operacao(TMetodo metodo) const;
};

// The SOAP 1.1 service of the ABRASF WSDLs: every operation a request element "<prefixo>:<nome>Request"
// of the city's namespace, SOAP action "{SoapAction}<nome>", with the header and the data message as
// CDATA in nfseCabecMsg and nfseDadosMsg, and the answer as the text of outputXML.
TServicoWSNFSe ServicoSoapCabecDados(const std::string& prefixo,
                                     const std::vector<std::pair<TMetodo, std::string>>& operacoes);
// The header as arg0 and the message as arg1, both escaped as text, inside the element
// "<prefixo>:<nome>"; answer tags "return" and the answer root.
struct TOperacaoArgumentosNFSe {
  TMetodo Metodo;
  std::string Nome;
  std::string RaizRetorno;
};
TServicoWSNFSe ServicoSoapArg0Arg1(const std::string& prefixo, const std::vector<TOperacaoArgumentosNFSe>& operacoes);
// One parameter element holding the message escaped as text ("inputXML", "xml", "mensagemXML").
TParametroWSNFSe ParametroMensagemNFSe(const std::string& elemento, TDadosMsgNFSe dados = TDadosMsgNFSe::dmTexto);
// The namespace of the xsi prefix (schema instances: xsi:type, xsi:schemaLocation).
inline constexpr const char* kNameSpaceXsi = "http://www.w3.org/2001/XMLSchema-instance";
// The declarations of the xsi and xsd prefixes that RPC-encoded parameters name.
std::vector<std::string> NameSpacesRpcNFSe();

// The text with every character outside the unreserved set of URLs written "%XX".
std::string CodificarSegmentoURLNFSe(std::string_view texto);

// The name of an operation as the messages give it ("Consultar Lote").
std::string NomeServicoNFSe(TMetodo metodo);
// The suffixes of the files a call of the operation saves: request, answer.
std::pair<std::string, std::string> SufixosArquivosNFSe(TMetodo metodo);
// The address up to the "/" after the host; the whole address when it has none.
std::string GetBaseURLNFSe(std::string_view url);

class TZUReNFSeXWebservice {
public:
  TZUReNFSeXWebservice(TZUReNFSeX* AOwner, TMetodo AMetodo, const std::string& AURL, const std::string& AMethod,
                       const std::string& AMimeType, const TServicoWSNFSe* AServico = nullptr);
  virtual ~TZUReNFSeXWebservice();
  TZUReNFSeXWebservice(const TZUReNFSeXWebservice&) = delete;
  TZUReNFSeXWebservice& operator=(const TZUReNFSeXWebservice&) = delete;

  // -- The operations. The base runs the operation of the service row; without a row it raises
  // "Serviço <name> não implementado para este provedor.".
  virtual std::string Recepcionar(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarLote(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarSituacao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorChave(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorFaixa(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSeServicoPrestado(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSeServicoTomado(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarLinkNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string SubstituirNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string GerarToken(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string AbrirSessao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string FecharSessao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string TesteEnvio(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string EnviarEvento(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarEvento(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarDFe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarParam(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarSeqRps(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ObterDANFSE(const std::string& ACabecalho, const std::string& AMSG);

  // One call without SOAP header content / with it. The message is the request element;
  // answer tags and namespace declarations as in TOperacaoWSNFSe.
  std::string Executar(const std::string& SoapAction, const std::string& Message,
                       const std::vector<std::string>& Tags, const std::vector<std::string>& NameSpaces);
  std::string ExecutarComCabecalho(const std::string& SoapAction, const std::string& Message,
                                   const std::string& Cabecalho, const std::vector<std::string>& Tags,
                                   const std::vector<std::string>& NameSpaces);

  const std::string& Prefixo() const { return FPrefixo; }
  void SetPrefixo(const std::string& v) { FPrefixo = v; }
  const std::string& Path() const { return FPath; }
  void SetPath(const std::string& v) { FPath = v; }
  const std::string& HtmlRetorno() const { return FHtmlRetorno; }
  const std::string& Method() const { return FPMethod; }
  const std::string& URL() const { return FPURL; }
  std::string BaseURL() const { return GetBaseURLNFSe(FPURL); }
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& Envio() const { return FPEnvio; }
  const std::string& Retorno() const { return FPRetorno; }
  TMetodo Metodo() const { return FPMetodo; }
  const std::string& ArqEnv() const { return FPArqEnv; }
  const std::string& ArqResp() const { return FPArqResp; }

protected:
  virtual void FazerLog(const std::string& Msg, bool Exibir);
  virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  virtual std::string ExtrairBody(const std::string& ARetorno);
  virtual std::string GerarPrefixoArquivo();
  virtual void SalvarEnvio(const std::string& ADadosSoap, const std::string& ADadosMsg);
  virtual void SalvarRetornoSoap(const std::string& ADadosSoap);
  virtual void SalvarRetorno(const std::string& ADadosMsg);
  virtual void SetHeaders(THttpHeader& AHeaderReq);
  // The body of the variant; takes the component's HTTP client and clears it.
  virtual std::string GerarEnvelope(const std::string& Message, const std::string& SoapAction,
                                    const std::string& Cabecalho, const std::vector<std::string>& NameSpaces);
  virtual std::string ExtrairRetorno(const std::string& ARetorno, const std::vector<std::string>& Tags);
  virtual std::string TratarXmlRetornado(const std::string& ARetorno);
  virtual void VerificarFaultSoap(const TZUReXmlDocument& Documento);
  virtual void VerificarValidadeCertificado();
  virtual void Transmitir(const std::string& SoapAction);
  virtual void EnviarHttp(int& HttpResultCode, int& InternalErrorCode);
  virtual void ConfigurarHttp();
  virtual void LevantarExcecaoHttp(int HttpResultCode);
  // What a saved file holds: the text with the web-service credentials masked.
  virtual std::string ConteudoParaGravar(const std::string& texto) const;

  // The row's operation for the method; raises "Serviço … não implementado" without one.
  std::string ExecutarOperacao(TMetodo AMetodo, const std::string& ACabecalho, const std::string& AMSG);
  // The text with the city's addresses of the current environment and the row's names by
  // environment in place of the placeholders.
  std::string ExpandirEndereco(const std::string& texto) const;
  // The value of its source; the operation's texts are given for fvCabecalho and fvMensagem.
  std::string ValorNFSe(const TValorNFSe& valor, const std::string& ACabecalho = {},
                        const std::string& AMSG = {}) const;
  // The SOAP header of a call of the operation: its header text, the row's template and the
  // row's generator.
  std::string CabecalhoSoapDaOperacao(const TOperacaoWSNFSe& op, const std::string& ACabecalho) const;
  // The address as an error text or the transmit-error handler shows it.
  std::string URLParaMostrar() const;
  TConfiguracoesNFSe& Configuracoes() const;

  std::string FPrefixo;
  std::string FPath;
  std::string FHtmlRetorno;
  TDFeSSLHttpClass* FPHttpClient = nullptr;
  std::string FPMethod;
  std::string FPFaultNode = "Fault";
  std::string FPFaultCodeNode = "faultcode";
  std::string FPFaultMsgNode = "faultstring";
  TZUReNFSeX* FPDFeOwner = nullptr;
  std::string FPURL;
  std::string FPMimeType;
  std::string FPEnvio;
  std::string FPRetorno;
  bool FUseOuterXml = true;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPMsgOrig;
  TMetodo FPMetodo;
  const TServicoWSNFSe* FPServico = nullptr;
  const TOperacaoWSNFSe* FPOperacao = nullptr;  // the row's operation of the call, if any
  TEnvelopeNFSe FPEnvelope = TEnvelopeNFSe::enSoap11;
  std::string FPBound;  // the forms' boundary, chosen at creation

private:
  // The secrets of the settings and the last token, and the texts of the operation's secret
  // elements in the text.
  std::vector<std::string> Segredos(const std::string& texto = {}) const;
  // The row's operation of the call, else the service's operation of the method, else none.
  const TOperacaoWSNFSe* OperacaoAtual() const;
  void GravarArquivo(const std::string& NomeArquivo, const std::string& Conteudo, TFormatoArq Formato,
                     bool ManterDeclaracao, bool CorpoDoEnvio);
  int FHttpStatus = 0;
};

// The text with the web-service credentials (segredos) masked in every form they take and
// whatever its names say is secret: MascararSegredos.
std::string MascararSegredosNFSe(const std::string& texto, const std::vector<std::string>& segredos);
// The secrets of the settings that a saved file never holds: the issuer's web-service
// password, pass phrase and keys (in the letter cases a system may be sent them), the
// certificate's password and the proxy's.
std::vector<std::string> SegredosNFSe(const TConfiguracoesNFSe& AConfiguracoes);
// Base64 of the SHA-1 of the password's Windows-1252 bytes after its letters a to z are made
// upper case: what a system that never receives the password itself compares. It stands for the
// password, so the saved files mask it as they mask the password.
std::string HashSenhaSHA1NFSe(const std::string& senha);
// The text with the content of every element of that local name (any prefix) masked.
std::string MascararConteudoElementoNFSe(const std::string& texto, const std::string& nome);

}  // namespace tarvo::nfse
