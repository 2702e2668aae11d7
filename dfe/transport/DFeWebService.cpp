/*
 * Runs a SOAP web service call as a template: Executar sets up the service, builds message and
 * envelope, saves and sends them, then has the answer read, logged and saved. Concrete services
 * override the hooks for URL, action, message and answer, whose base versions just raise an error.
 * State passes through members: FPDadosMsg goes into FPEnvelopeSoap, the raw reply lands in
 * FPRetornoWS, and ExtrairResultado reduces it to FPRetWS and a parsed FPResultado. Free functions
 * extract and check results, vet addresses and repeat calls while a lot is still being processed.
 */
#include "dfe/transport/DFeWebService.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "dfe/base/Base64.h"
#include "dfe/base/MascaraSegredos.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/NomeDaClasse.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/DocumentosDFe.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/transport/HttpCurl.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/LeituraXml.h"
#include "dfe/xml/MarcacaoIsolada.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace tarvo {

namespace {

// A function-local static is built on first use, so the mutex and the callback below are ready
// even when another static initialiser registers a callback. Hold this mutex for each access to
// Exibir().
std::mutex& TravaExibir() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& Exibir() {
  static std::function<void(const std::string&)> f;
  return f;
}

// Searches depth first in document order and returns the first element whose local name matches
// without regard to case. A match with blank content is passed over, but its children and the
// elements after it are still searched.
const TZUReXmlNode* Buscar(const TZUReXmlNode* no, const std::string& nome) {
  if (!no || no->NodeType() != TZUReXmlNodeType::ntElement) return nullptr;
  if (SameText(no->LocalName(), nome) && !Trim(no->Content()).empty()) return no;
  for (const TZUReXmlNode* filho : no->Childrens())
    if (const TZUReXmlNode* achado = Buscar(filho, nome)) return achado;
  return nullptr;
}

std::string NamespaceDe(const TZUReXmlNode* no) {
  const xmlNode* n = no->XmlNode();
  return n && n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "";
}

// Accepts the Base64 alphabet followed by at most two '=': "QUJD" and "QQ==" pass, while "<a/>"
// stops at its first character. The length is not tested, so "abc" passes too and the decoder has
// the last word.
bool EhBase64(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = 0;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '/')) ++i;
  std::size_t iguais = 0;
  while (i < s.size() && s[i] == '=') ++i, ++iguais;
  return i == s.size() && iguais <= 2;
}

}  // namespace

void DefinirExibirMensagemDFe(std::function<void(const std::string&)> exibir) {
  std::lock_guard<std::mutex> t(TravaExibir());
  Exibir() = std::move(exibir);
}

TResultadoSoap::TResultadoSoap() = default;
TResultadoSoap::~TResultadoSoap() = default;

// Raiz points into the tree owned by Resposta or Interno, so it is cleared along with them and
// must not be used after this call.
void TResultadoSoap::Clear() {
  Texto.clear();
  Raiz = nullptr;
  Resposta.reset();
  Interno.reset();
}

// Tries the names in the order given and stops at the first one found. Child elements are returned
// as joined markup, otherwise the trimmed text is returned. A blank or unparseable reply, or one
// with none of the names, leaves Resultado empty rather than throwing.
void ExtrairResultadoSoap(const std::string& RespostaSoap, const std::vector<std::string>& Elementos,
                          TResultadoSoap& Resultado) {
  Resultado.Clear();
  if (Trim(RespostaSoap).empty()) return;
  auto doc = std::make_unique<TZUReXmlDocument>();
  try {
    doc->LoadFromXml(RespostaSoap);
  } catch (const std::exception&) {
    return;
  }
  for (const std::string& nome : Elementos) {
    const TZUReXmlNode* achado = Buscar(doc->Root(), nome);
    if (!achado) continue;
    const TZUReXmlNode* unico = nullptr;
    int elementos = 0;
    for (const TZUReXmlNode* filho : achado->Childrens())
      if (filho->NodeType() == TZUReXmlNodeType::ntElement) {
        if (++elementos == 1) unico = filho;
        Resultado.Texto += MarcacaoIsolada(filho->XmlNode());
      }
    if (elementos > 0) {
      // Raiz is set only for a single element; with two or more, Texto holds them all but there is
      // no one root to offer.
      if (elementos == 1) Resultado.Raiz = unico;
      // Moving the pointer leaves the document where it is, so Raiz stays valid for as long as
      // Resultado owns it.
      Resultado.Resposta = std::move(doc);
      return;
    }
    // A result sent as escaped text (or CDATA) was decoded once by the parser; when it is a
    // document it is checked by parsing it on its own.
    std::string texto = Trim(achado->Content());
    if (!texto.empty() && texto[0] == '<') {
      auto interno = std::make_unique<TZUReXmlDocument>();
      try {
        interno->LoadFromXml(texto);
        if (interno->Root()) {
          Resultado.Texto = MarcacaoIsolada(interno->Root()->XmlNode());
          Resultado.Raiz = interno->Root();
          Resultado.Interno = std::move(interno);
          return;
        }
      } catch (const std::exception&) {
      }
    }
    // Text that does not parse as a document is kept as plain text, with Raiz left null.
    Resultado.Texto = std::move(texto);
    return;
  }
}

std::string ExtrairResultadoSoap(const std::string& RespostaSoap, const std::vector<std::string>& Elementos) {
  TResultadoSoap r;
  ExtrairResultadoSoap(RespostaSoap, Elementos, r);
  return std::move(r.Texto);
}

std::string MascararSegredosXml(const std::string& xml) { return MascararSegredos(xml); }

// An empty return means the answer is accepted, which is also the case when no roots are expected.
// The namespace must match exactly, the root's local name without regard to case. Otherwise the
// result is the message to show; expected roots a and b appear in it as "<a> ou <b>".
std::string RecusaDaResposta(const TZUReXmlNode* Raiz, const TRespostaEsperada& Esperada, const std::string& Servico) {
  if (Esperada.Raizes.empty()) return {};
  if (Raiz && Raiz->NodeType() == TZUReXmlNodeType::ntElement && NamespaceDe(Raiz) == Esperada.NameSpace)
    for (const std::string& nome : Esperada.Raizes)
      if (SameText(Raiz->LocalName(), nome)) return {};
  std::string esperadas;
  for (const std::string& nome : Esperada.Raizes) esperadas += (esperadas.empty() ? "<" : " ou <") + nome + ">";
  std::string r = "Resposta de outro tipo para " + Servico + ": esperada " + esperadas + " (" + Esperada.NameSpace +
                  "), recebida ";
  // A null root also covers a result made of plain text or of several elements.
  if (!Raiz || Raiz->NodeType() != TZUReXmlNodeType::ntElement) return r + "uma resposta que não é um elemento só";
  const std::string ns = NamespaceDe(Raiz);
  r += "<" + Raiz->LocalName() + "> (" + (ns.empty() ? std::string("sem namespace") : ns) + ")";
  // The answer's own words, when it has them, say what it was.
  const std::string cStat = Trim(ObterTextoFilho(Raiz, "cStat")), xMotivo = Trim(ObterTextoFilho(Raiz, "xMotivo"));
  if (!cStat.empty()) r += ", cStat " + cStat + (xMotivo.empty() ? std::string() : " - " + xMotivo);
  return r;
}

// ---------------------------------------------------------------------------------------------

TDFeWebService::TDFeWebService(TZUReDFe* AOwner) : FPDFeOwner(AOwner) {
  // Without an owner FPConfiguracoes is not taken from anywhere, and Configuracoes() throws while
  // it is null.
  if (AOwner) FPConfiguracoes = &AOwner->Configuracoes();
  FPSoapVersion = "soap12";
  FPHeaderElement = "nfeCabecMsg";
  FPBodyElement = "nfeDadosMsg";
  // The soap12 prefix declared here has to agree with FPSoapVersion, which DefinirEnvelopeSoap
  // uses as the prefix of the envelope tags. Changing one without the other gives an undeclared
  // prefix.
  FPSoapEnvelopeAtributtes =
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
  FPValidateReturnCode = true;
  // The class is named because a virtual call made during construction would not reach a derived
  // override anyway.
  TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

// typeid on the object gives its dynamic type, so messages built in this base class name the
// concrete service.
std::string TDFeWebService::ClassName() const { return NomeDaClasse(typeid(*this)); }

// Fills FPRetWS and FPResultado from the raw reply. An empty result returns quietly and is left to
// VerificarSemResposta; an answer of the wrong type throws.
void TDFeWebService::ExtrairResultado(const std::vector<std::string>& Elementos, const TRespostaEsperada& Esperada) {
  ExtrairResultadoSoap(FPRetornoWS, Elementos, FPResultado);
  FPRetWS = Trim(FPResultado.Texto);
  // Both texts are kept identical after trimming, because RetWSNo compares them to decide whether
  // the parsed root still applies.
  if (FPRetWS.size() != FPResultado.Texto.size()) FPResultado.Texto = FPRetWS;
  if (FPRetWS.empty()) return;
  const std::string recusa = RecusaDaResposta(FPResultado.Raiz, Esperada, ClassName());
  if (recusa.empty()) return;
  // Nothing of it is kept: a reader must not take a cStat or a receipt from it.
  FPRetWS.clear();
  FPResultado.Clear();
  throw EZUReDFeException(recusa + kCRLF + RespostaParaErro());
}

std::string TDFeWebService::RespostaParaErro() const {
  constexpr std::size_t kMaximo = 4096;
  // Masking comes before the cut, so a secret cannot be split in two before the masking sees it.
  std::string texto = MascararSegredosXml(FPRetornoWS);
  if (texto.size() > kMaximo) {
    // The limit is in bytes. UTF-8 continuation bytes have the form 10xxxxxx, so if byte 4096 is
    // the second byte of a two-byte letter, the cut moves back to 4095 and drops the whole letter.
    std::size_t corte = kMaximo;
    while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;  // whole characters
    texto = texto.substr(0, corte) + "...";
  }
  return texto;
}

const TZUReXmlNode* TDFeWebService::RetWSNo() const {
  // Code that has changed FPRetWS since the extraction gets null here instead of a tree that no
  // longer matches the text.
  return FPResultado.Raiz && FPRetWS == FPResultado.Texto ? FPResultado.Raiz : nullptr;
}

TConfiguracoes& TDFeWebService::Configuracoes() const {
  if (!FPConfiguracoes) throw EZUReDFeException("Componente DFe não informado para: " + ClassName());
  return *FPConfiguracoes;
}

void TDFeWebService::Clear() {
  FPDadosMsg.clear();
  FPRetornoWS.clear();
  FPRetWS.clear();
  FPResultado.Clear();
  FPMsg.clear();
  if (UsaIntegrador()) FPDFeOwner->Integrador()->Clear();
}

bool TDFeWebService::UsaIntegrador() const { return FPDFeOwner && FPDFeOwner->Integrador() != nullptr; }

void TDFeWebService::AjustarOpcoes(TGeradorOpcoes& Opcoes) const {
  TConfiguracoes& c = Configuracoes();
  Opcoes.FormatoAlerta = c.Geral().FormatoAlerta();
  Opcoes.RetirarAcentos = c.Geral().RetirarAcentos();
  Opcoes.RetirarEspacos = c.Geral().RetirarEspacos();
  Opcoes.IdentarXML = c.Geral().IdentarXML();
  Opcoes.QuebraLinha = c.WebServices().QuebradeLinha();
  // The time zone setting is copied as well, which AjustarOpcoesWriter does not do.
  TimeZoneConf().Assign(c.WebServices().TimeZoneConf());
}

void TDFeWebService::AjustarOpcoesWriter(TZUReXmlWriterOptions& Opcoes) const {
  TConfiguracoes& c = Configuracoes();
  Opcoes.FormatoAlerta = c.Geral().FormatoAlerta();
  Opcoes.RetirarAcentos = c.Geral().RetirarAcentos();
  Opcoes.RetirarEspacos = c.Geral().RetirarEspacos();
  Opcoes.IdentarXML = c.Geral().IdentarXML();
  Opcoes.QuebraLinha = c.WebServices().QuebradeLinha();
}

// ---------------------------------------------------------------------------------------------
// Logging and errors

void TDFeWebService::FazerLog(const std::string& Msg, bool Exibir_) {
  if (Msg.empty() || !FPDFeOwner) return;
  bool tratado = false;
  FPDFeOwner->FazerLog(Msg, tratado);
  // The display callback is a fallback: it runs only when the owner's log handler left the message
  // unhandled, the caller asked for display and the configuration allows it.
  if (!tratado && Exibir_ && Configuracoes().WebServices().Visualizar()) {
    std::function<void(const std::string&)> f;
    {
      // The callback is copied under the lock and called outside it, so it can register another
      // callback without deadlocking on this mutex.
      std::lock_guard<std::mutex> t(TravaExibir());
      f = Exibir();
    }
    if (f) f(Msg);
  }
}

// With an owner the error is delegated to it. Without one it is thrown here, with the text of E on
// a new line after Msg, or alone when Msg is empty.
void TDFeWebService::GerarException(const std::string& Msg, const std::exception* E) {
  if (!FPDFeOwner) {
    throw EZUReDFeException(E ? (Msg.empty() ? std::string(E->what()) : Msg + kCRLF + E->what()) : Msg);
  }
  FPDFeOwner->GerarException(Msg, E);
}

// ---------------------------------------------------------------------------------------------
// A lot's protocols into its documents

void TDFeWebService::SalvarDocumentoProcessado(TDocumentoDFe& ADocumento) const {
  std::string gravado;
  std::error_code ec;
  // The error_code form makes a path that cannot be examined count as no file instead of throwing.
  if (!ADocumento.NomeArq().empty() && std::filesystem::is_regular_file(ADocumento.NomeArq(), ec)) {
    if (FPDFeOwner->Gravar(ADocumento.NomeArq(), ADocumento.XMLOriginal(), "", true)) gravado = ADocumento.NomeArq();
  }
  // The document is written again when the first write did not happen or when its computed name
  // differs from the file just updated, so both paths can end up holding it.
  if (gravado.empty() || ADocumento.CalcularNomeArquivoCompleto() != gravado) ADocumento.GravarXML();
}

void TDFeWebService::AcrescentarErro(std::string& AErros, const std::string& ATexto) {
  if (!AErros.empty()) AErros += "\r\n";
  AErros += ATexto;
}

// No errors counts as handled. Otherwise the owner's log handler decides, and without an owner the
// answer is false.
bool TDFeWebService::ErrosDoLoteTratados(const std::string& AErros) const {
  if (AErros.empty()) return true;
  bool tratado = false;
  if (FPDFeOwner) FPDFeOwner->FazerLog("ERRO: " + AErros, tratado);
  return tratado;
}

std::string TDFeWebService::ComAlertas(std::string ATexto, const std::vector<std::string>& AAlertas) {
  for (const std::string& a : AAlertas) ATexto += "\r\n" + a;
  return ATexto;
}

bool EnderecoEnvioSeguro(const std::string& url) { return StartsText("https://", Trim(url)) && Trim(url).size() > 8; }

std::string MensagemEnderecoEnvioRecusado(const std::string& url) {
  return "Endereço recusado para o envio: " + url + " (somente endereços https são aceitos)";
}

std::string VersaoDaMensagem(const std::string& xml) {
  TLeitor leitor;
  leitor.Arquivo = xml;
  leitor.Grupo = xml;
  return leitor.rAtributo("versao").AsString();
}

// AChamada returns true while the lot is still being processed, and so does this function when the
// attempts run out. ATentativas counts the repeats after the first call: with 3 there are at most
// 4 calls, and with 0 there is just one.
bool RepetirEnquantoEmProcessamento(unsigned AEspera, unsigned AIntervalo, int ATentativas,
                                    const std::function<void(unsigned)>& AAguardar,
                                    const std::function<bool()>& AChamada) {
  auto aguardar = [&](unsigned ms) {
    if (AAguardar) AAguardar(ms);
    else if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  aguardar(AEspera);
  // Repeats are at least 1000 ms apart, so an interval of 200 becomes 1000. The initial wait has
  // no such minimum, and a supplied AAguardar replaces the sleep in both cases.
  const unsigned intervalo = AIntervalo > 1000 ? AIntervalo : 1000;
  bool emProcessamento = AChamada();
  for (int tentativas = 0; emProcessamento && tentativas < ATentativas; ++tentativas) {
    aguardar(intervalo);
    emProcessamento = AChamada();
  }
  return emProcessamento;
}

// ---------------------------------------------------------------------------------------------
// The template

bool TDFeWebService::Executar() {
  // The stamp is taken once per call, so the request and response files share the same prefix even
  // if the clock moves on in between.
  FPCarimboChamada = FormatDateTime("yyyymmddhhnnss", Now());
  FazerLog("Inicio " + ClassName(), false);
  // This runs outside the try, so a failure during set-up does not reach FinalizarServico.
  InicializarServico();
  bool resultado = false;
  try {
    DefinirDadosMsg();
    if (UsaIntegrador()) DefinirDadosIntegrador();
    DefinirEnvelopeSoap();
    // Saved before sending, so a copy of the request can exist even when the transmission fails.
    // It shows the envelope as it was before EnviarDados converts it to UTF-8.
    SalvarEnvio();
    try {
      EnviarDados();
      try {
        resultado = TratarResposta();
        // The handler runs inside the inner try, so if it throws the answer is still logged and
        // saved.
        if (FPDFeOwner->OnTransmitted()) FPDFeOwner->OnTransmitted()(FPEnvelopeSoap, FPDFeOwner->SSL().HTTPResultCode());
      } catch (...) {
        // The answer is logged and saved also when reading it failed.
        FazerLog(GerarMsgLog(), true);
        SalvarResposta();
        throw;
      }
      FazerLog(GerarMsgLog(), true);
      SalvarResposta();
    } catch (const EZUReDFeException& e) {
      // An EZUReDFeException is offered to the log handler first; if the handler takes it,
      // Executar returns false instead of throwing. Other standard exceptions go through
      // GerarException with the service's own message.
      bool tratado = false;
      FPDFeOwner->FazerLog(std::string("ERRO: ") + e.what(), tratado);
      if (!tratado) throw;
      resultado = false;
    } catch (const std::exception& e) {
      resultado = false;
      GerarException(GerarMsgErro(e), &e);
    }
  } catch (...) {
    FinalizarServico();
    throw;
  }
  FinalizarServico();
  return resultado;
}

void TDFeWebService::InicializarServico() {
  Clear();
  DefinirURL();
  if (FPURL.empty()) GerarException("URL não definida para: " + ClassName());
  DefinirServicoEAction();
  if (FPServico.empty()) GerarException("Servico não definido para: " + ClassName());
  if (FPSoapAction.empty()) GerarException("SoapAction não definido para: " + ClassName());
  // "*" is how a service states that it has no SOAPAction: it passes the emptiness check above and
  // is cleared only afterwards.
  if (FPSoapAction == "*") FPSoapAction.clear();
}

// Clears both fields before raising, so no service name or action from an earlier call remains.
void TDFeWebService::DefinirServicoEAction() {
  FPServico.clear();
  FPSoapAction.clear();
  GerarException("DefinirServicoEAction não implementado para: " + ClassName());
}

void TDFeWebService::DefinirURL() { GerarException("DefinirURL não implementado para: " + ClassName()); }

void TDFeWebService::DefinirDadosMsg() {
  FPDadosMsg.clear();
  GerarException("DefinirDadosMsg não implementado para: " + ClassName());
}

void TDFeWebService::DefinirDadosIntegrador() {
  auto integrador = FPDFeOwner->Integrador();
  if (!integrador) return;
  integrador->Clear();
  integrador->SetParametro("versaoDados", FPVersaoServico);
  integrador->SetParametro("cUF", std::to_string(Configuracoes().WebServices().UFCodigo()));
}

// The service namespace goes on both the header and the body element, and an empty FPHeaderElement
// leaves the SOAP header out. FPDadosMsg is inserted unescaped, so it must be well-formed markup
// without an XML declaration, which is allowed only at the start of a document.
void TDFeWebService::DefinirEnvelopeSoap() {
  const std::string& p = FPSoapVersion;
  const std::string ns = AtributoXml("xmlns", FPServico);
  std::string env = "<" + p + ":Envelope " + FPSoapEnvelopeAtributtes + ">";
  if (!FPHeaderElement.empty()) {
    env += "<" + p + ":Header><" + FPHeaderElement + ns + ">" + GerarCabecalhoSoap() + "</" + FPHeaderElement +
           "></" + p + ":Header>";
  }
  env += "<" + p + ":Body><" + FPBodyElement + ns + ">" + FPDadosMsg + "</" + FPBodyElement + "></" + p + ":Body>";
  env += "</" + p + ":Envelope>";
  FPEnvelopeSoap = env;
}

// These configured values are passed to the masking, so they can be recognised in the saved text
// by their content.
std::vector<std::string> TDFeWebService::Segredos() const {
  if (!FPConfiguracoes) return {};
  return {FPConfiguracoes->Certificados().Senha(), FPConfiguracoes->WebServices().ProxyPass(),
          FPConfiguracoes->RespTec().CSRT()};
}

std::string TDFeWebService::ConteudoParaGravar(const std::string& xml) const { return MascararSegredos(xml, Segredos()); }

void TDFeWebService::SalvarEnvio() {
  // An empty FPArqEnv turns saving off for the service. Otherwise two settings act independently:
  // with prefix P and name n, the general one writes P-n.xml with the message and the web service
  // one writes P-n-soap.xml with the envelope.
  if (FPArqEnv.empty()) return;
  const std::string prefixo = GerarPrefixoArquivo();
  TConfiguracoes& c = Configuracoes();
  if (c.Geral().Salvar())
    FPDFeOwner->Gravar(prefixo + "-" + FPArqEnv + ".xml", ConteudoParaGravar(FPDadosMsg), "", XmlEstaAssinado(FPDadosMsg));
  if (c.WebServices().Salvar())
    FPDFeOwner->Gravar(prefixo + "-" + FPArqEnv + "-soap.xml", ConteudoParaGravar(FPEnvelopeSoap), "",
                       XmlEstaAssinado(FPEnvelopeSoap));
}

void TDFeWebService::SalvarResposta() {
  if (FPArqResp.empty()) return;
  const std::string prefixo = GerarPrefixoArquivo();
  TConfiguracoes& c = Configuracoes();
  if (c.Geral().Salvar()) FPDFeOwner->Gravar(prefixo + "-" + FPArqResp + ".xml", ConteudoParaGravar(FPRetWS), "", true);
  // The raw reply survives the rejection in ExtrairResultado, which clears only the extracted
  // part, so it can still be saved for diagnosis.
  if (c.WebServices().Salvar())
    FPDFeOwner->Gravar(prefixo + "-" + FPArqResp + "-soap.xml", ConteudoParaGravar(FPRetornoWS), "", true);
}

void TDFeWebService::EnviarDados() {
  FPRetWS.clear();
  FPRetornoWS.clear();
  TDFeSSL& ssl = FPDFeOwner->SSL();
  TCertificadosConf& cert = Configuracoes().Certificados();

  // Expiry is checked only when a certificate is configured by serial number, content or file, and
  // the setting asks for it. Stopping here avoids starting a transmission with an expired
  // certificate.
  if ((!cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty()) &&
      cert.VerificarValidade()) {
    TDateTime venc = ssl.CertDataVenc();
    if (Now() > venc)
      throw EZUReDFeException("Data de Validade do Certificado já expirou: " + FormatDateTime("dd/mm/yyyy", venc));
  }

  // A signed envelope is posted as the signer wrote it (UTF-8 already).
  if ((FPMimeType.empty() || ContainsText(FPMimeType, "xml")) && !FPEnvelopeSoap.empty() &&
      !XmlEstaAssinado(FPEnvelopeSoap))
    FPEnvelopeSoap = ConverterXmlParaUTF8(FPEnvelopeSoap);

  bool retentar = false;
  // Each pass is one attempt. Only the OnTransmitError handler can ask for another by setting
  // retentar, and no limit is applied here, so the handler has to decide when to stop.
  do {
    retentar = false;
    bool tratado = false;
    // Cleared on each pass, so a retry does not start with the partial reply of the attempt before
    // it.
    FPRetWS.clear();
    FPRetornoWS.clear();
    int codigoHttp = 0;
    int codigoInterno = 0;
    try {
      if (FPDFeOwner->OnTransmit()) {
        FPDFeOwner->OnTransmit()(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPRetornoWS, codigoHttp,
                                 codigoInterno);
        // An OnTransmit handler replaces the transport altogether. Its failure is recognised by an
        // exception or a non-zero internal code; the HTTP code is merely passed on to the error
        // handler.
        if (codigoInterno != 0) throw EZUReDFeException("Erro ao Transmitir");
      } else if (UsaIntegrador()) {
        EnviarPeloIntegrador();
      } else {
        try {
          FPRetornoWS = ssl.Enviar(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPAuthorizationHeader,
                                   FPValidateReturnCode);
        } catch (...) {
          // The codes are read before the exception leaves this block, since the outer catch
          // passes them on and tests them for a time-out.
          codigoHttp = ssl.HTTPResultCode();
          codigoInterno = ssl.InternalErrorCode();
          throw;
        }
        codigoHttp = ssl.HTTPResultCode();
        codigoInterno = ssl.InternalErrorCode();
      }
    } catch (...) {
      // The original exception is held so that it can be rethrown with its own type after the
      // handler has run.
      std::exception_ptr falha = std::current_exception();
      if (FPDFeOwner->OnTransmitError())
        FPDFeOwner->OnTransmitError()(codigoHttp, codigoInterno, FPURL, FPEnvelopeSoap, FPSoapAction, retentar,
                                      tratado);
      // Both numberings of the transports are read as a time-out: the socket one (10060) and
      // the WinINet one (12002) that the SOAP transport reports.
      if (CodigoErroEhTimeOut(codigoInterno)) throw EZUReDFeExceptionTimeOut("Connection Time Out");
      // An error marked as handled ends the loop without throwing. Executar then goes on to
      // TratarResposta, possibly with an empty reply.
      if (!retentar && !tratado) std::rethrow_exception(falha);
    }
  } while (retentar);
}

void TDFeWebService::EnviarPeloIntegrador() {
  auto integrador = FPDFeOwner->Integrador();
  integrador->SetParametro("dados", EncodeBase64(FPEnvelopeSoap));
  std::vector<std::string> linhas = integrador->Enviar();
  // A good answer has at least 7 lines, with the payload at index 6. A shorter one is an error: 5
  // lines throw the text at index 2, while 2 lines have no such text and give the fixed message.
  if (linhas.size() < 7) {
    if (linhas.size() < 3) throw EZUReDFeException("Resposta do Integrador inválida");
    throw EZUReDFeException(linhas[2]);
  }
  const std::string& r = linhas[6];
  // A payload that does not look like Base64, or fails to decode, is taken as it stands.
  auto decodificada = EhBase64(r) ? TryDecodeBase64(r) : std::nullopt;
  FPRetornoWS = decodificada ? *decodificada : r;
}

bool TDFeWebService::TratarResposta() {
  GerarException("TratarResposta não implementado para: " + ClassName());
  return false;
}

void TDFeWebService::FinalizarServico() {}

// For use by TratarResposta overrides after the extraction. The raw reply, masked and shortened,
// is added to the message when there was one, which tells an unreadable answer from no answer.
void TDFeWebService::VerificarSemResposta() {
  if (!FPRetWS.empty()) return;
  std::string msg = "Erro ao obter resposta do webservice.";
  if (!FPRetornoWS.empty()) msg += kCRLF + RespostaParaErro();
  throw EZUReDFeException(msg);
}

std::string TDFeWebService::GetUrlWsd() const { return FPDFeOwner->GetNameSpaceURI() + "/wsdl/"; }

void TDFeWebService::AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                                const std::string& MsgErro, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature) {
  try {
    // The signed text replaces FPDadosMsg only on success, because a throwing Assinar never
    // reaches the assignment.
    FPDadosMsg = FPDFeOwner->SSL().Assinar(AXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                           IdSignature, "", "");
  } catch (const std::exception& e) {
    GerarException(MsgErro + (MsgErro.empty() ? "" : kCRLF) + e.what());
  }
}

std::string TDFeWebService::GerarMsgLog() { return {}; }
std::string TDFeWebService::GerarMsgErro(const std::exception&) { return {}; }

std::string TDFeWebService::GerarCabecalhoSoap() {
  // Taking the version into a local first fixes the order of the two hook calls; the operands of +
  // could be evaluated in either order.
  std::string versao = GerarVersaoDadosSoap();
  return GerarUFSoap() + versao;
}

std::string TDFeWebService::GerarVersaoDadosSoap() {
  GerarException("GerarVersaoDadosSoap não implementado para: " + ClassName());
  return {};
}

std::string TDFeWebService::GerarUFSoap() {
  return "<cUF>" + std::to_string(Configuracoes().WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::GerarPrefixoArquivo() {
  // The current time serves only when no stamp has been set. After Executar the stamp remains, so
  // later files of the same object keep that prefix until the next run.
  return FPCarimboChamada.empty() ? FormatDateTime("yyyymmddhhnnss", Now()) : FPCarimboChamada;
}

}  // namespace tarvo
