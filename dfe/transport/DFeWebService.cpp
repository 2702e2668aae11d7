#include "dfe/transport/DFeWebService.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/NomeDaClasse.h"
#include "dfe/base/StrUtils.h"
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
#include "dfe/xml/ZUReXmlDocument.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace tarvo {

namespace {

std::mutex& TravaExibir() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& Exibir() {
  static std::function<void(const std::string&)> f;
  return f;
}

// The element copied into a document of its own, so that every namespace it uses is declared
// on it, and written without declaration.
std::string MarcacaoIsolada(xmlNodePtr no) {
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
  xmlNodePtr copia = xmlDocCopyNode(no, doc.get(), 1);
  if (!copia) return {};
  xmlDocSetRootElement(doc.get(), copia);
  std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buf(xmlBufferCreate(), xmlBufferFree);
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_DECL);
  if (!ctx) return {};
  xmlSaveTree(ctx, copia);
  xmlSaveClose(ctx);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                     static_cast<std::size_t>(xmlBufferLength(buf.get())));
}

const TZUReXmlNode* Buscar(const TZUReXmlNode* no, const std::string& nome) {
  if (!no || no->NodeType() != TZUReXmlNodeType::ntElement) return nullptr;
  if (SameText(no->LocalName(), nome) && !Trim(no->Content()).empty()) return no;
  for (const TZUReXmlNode* filho : no->Childrens())
    if (const TZUReXmlNode* achado = Buscar(filho, nome)) return achado;
  return nullptr;
}

bool EhBase64(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = 0;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '/')) ++i;
  std::size_t iguais = 0;
  while (i < s.size() && s[i] == '=') ++i, ++iguais;
  return i == s.size() && iguais <= 2;
}

// Local names (lower case) of the elements whose text is a secret.
bool ElementoSecreto(std::string nome) {
  nome = LowerCase(nome);
  static const char* const nomes[] = {"senha",      "password",     "pass",        "pwd",    "token",
                                      "accesstoken", "access_token", "csc",         "codigocsc",
                                      "chaveprivada", "privatekey",  "secret",      "clientsecret",
                                      "client_secret", "contrasenha", "senhaweb"};
  for (const char* n : nomes)
    if (nome == n) return true;
  return false;
}

}  // namespace

std::string MarcacaoIsoladaXml(const TZUReXmlNode* no) { return no ? MarcacaoIsolada(no->XmlNode()) : std::string(); }

void DefinirExibirMensagemDFe(std::function<void(const std::string&)> exibir) {
  std::lock_guard<std::mutex> t(TravaExibir());
  Exibir() = std::move(exibir);
}

TResultadoSoap::TResultadoSoap() = default;
TResultadoSoap::~TResultadoSoap() = default;

void TResultadoSoap::Clear() {
  Texto.clear();
  Raiz = nullptr;
  Resposta.reset();
  Interno.reset();
}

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
      if (elementos == 1) Resultado.Raiz = unico;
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
    Resultado.Texto = std::move(texto);
    return;
  }
}

std::string ExtrairResultadoSoap(const std::string& RespostaSoap, const std::vector<std::string>& Elementos) {
  TResultadoSoap r;
  ExtrairResultadoSoap(RespostaSoap, Elementos, r);
  return std::move(r.Texto);
}

namespace {

constexpr const char* kMascara = "****";
// Inner documents carried as text within inner documents: deeper than this is not looked into.
constexpr int kProfundidadeInterna = 4;

std::string NomeSemPrefixo(std::string_view nome) {
  std::size_t dp = nome.find(':');
  return std::string(dp == std::string_view::npos ? nome : nome.substr(dp + 1));
}

// For a text that does not parse (a truncated answer, a fragment): from each start tag of a
// secret element to its end tag (or to the end of the text) everything is masked, comments and
// CDATA included, and so is the quoted value of each secret attribute.
std::string MascararLexico(const std::string& xml) {
  std::string out;
  out.reserve(xml.size());
  std::size_t i = 0;
  while (i < xml.size()) {
    std::size_t lt = xml.find('<', i);
    if (lt == std::string::npos) {
      out.append(xml, i, std::string::npos);
      break;
    }
    out.append(xml, i, lt - i);
    std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) gt = xml.size() - 1;
    std::string tag = xml.substr(lt, gt + 1 - lt);
    i = gt + 1;
    const bool abertura = tag.size() > 1 && tag[1] != '/' && tag[1] != '?' && tag[1] != '!';
    if (!abertura) {
      out += tag;
      continue;
    }
    // Secret attributes: name="value" or name='value'.
    std::string limpa;
    for (std::size_t p = 0; p < tag.size();) {
      std::size_t igual = tag.find('=', p);
      if (igual == std::string::npos) {
        limpa.append(tag, p, std::string::npos);
        break;
      }
      std::size_t aspas = tag.find_first_of("\"'", igual);
      std::size_t fechar = aspas == std::string::npos ? std::string::npos : tag.find(tag[aspas], aspas + 1);
      if (fechar == std::string::npos) {
        limpa.append(tag, p, std::string::npos);
        break;
      }
      std::size_t n = igual;
      while (n > p && std::isspace(static_cast<unsigned char>(tag[n - 1]))) --n;
      std::size_t ini = n;
      while (ini > p && !std::isspace(static_cast<unsigned char>(tag[ini - 1])) && tag[ini - 1] != '<') --ini;
      limpa.append(tag, p, aspas + 1 - p);
      limpa += ElementoSecreto(NomeSemPrefixo(tag.substr(ini, n - ini))) ? std::string(kMascara)
                                                                          : tag.substr(aspas + 1, fechar - aspas - 1);
      limpa += tag[fechar];
      p = fechar + 1;
    }
    out += limpa;
    std::size_t fimNome = tag.find_first_of(" \t\r\n/>", 1);
    const std::string nome = tag.substr(1, fimNome == std::string::npos ? std::string::npos : fimNome - 1);
    if (tag.size() >= 2 && tag[tag.size() - 2] == '/') continue;
    if (!ElementoSecreto(NomeSemPrefixo(nome))) continue;
    std::size_t fim = xml.find("</" + nome, i);
    if (fim == std::string::npos) fim = xml.size();
    if (fim > i) out += kMascara;
    i = fim;
  }
  return out;
}

bool MascararArvore(xmlNodePtr raiz, int profundidade);

// A text that carries a document (or a run of elements) of its own: masked as one; the text as
// it was when it holds nothing to mask.
bool MascararTextoInterno(std::string& texto, int profundidade) {
  if (texto.find('<') == std::string::npos || profundidade > kProfundidadeInterna) return false;
  auto mascarar = [&](const std::string& t, bool envolvido) -> bool {
    TErroLibXml2 erro;
    TDocXml doc = LerDocumentoXml(t, erro);
    xmlNodePtr r = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!r) return false;
    if (!MascararArvore(r, profundidade + 1)) return true;  // parsed, nothing to mask
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buf(xmlBufferCreate(), xmlBufferFree);
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_DECL);
    if (!ctx) return false;
    if (envolvido)
      for (xmlNodePtr c = r->children; c; c = c->next) xmlSaveTree(ctx, c);
    else
      xmlSaveTree(ctx, r);
    xmlSaveClose(ctx);
    std::string novo(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                     static_cast<std::size_t>(xmlBufferLength(buf.get())));
    if (!envolvido && StartsStr("<?xml", TrimLeft(texto))) {
      std::string inicio = TrimLeft(texto);
      novo = inicio.substr(0, inicio.find("?>") + 2) + novo;
    }
    texto = std::move(novo);
    return true;
  };
  const std::string original = texto;
  if (mascarar(original, false) || mascarar("<r>" + original + "</r>", true)) return texto != original;
  texto = MascararLexico(original);
  return texto != original;
}

bool TemTexto(xmlNodePtr no) {
  xmlChar* c = xmlNodeGetContent(no);
  bool tem = false;
  for (const xmlChar* p = c; p && *p && !tem; ++p) tem = !std::isspace(*p);
  xmlFree(c);
  return tem;
}

// Masks the secrets under raiz, in place; true when something changed.
bool MascararArvore(xmlNodePtr raiz, int profundidade) {
  bool mudou = false;
  for (xmlNodePtr n = raiz; n;) {
    bool descer = true;
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr a = n->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 0);
        std::string valor = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        std::string novo = valor;
        if (ElementoSecreto(reinterpret_cast<const char*>(a->name)) && !valor.empty()) novo = kMascara;
        else MascararTextoInterno(novo, profundidade);
        if (novo != valor) {
          xmlNodeSetContent(reinterpret_cast<xmlNodePtr>(a), BAD_CAST novo.c_str());
          mudou = true;
        }
      }
      if (ElementoSecreto(reinterpret_cast<const char*>(n->name)) && TemTexto(n)) {
        xmlNodeSetContent(n, BAD_CAST kMascara);
        mudou = true;
        descer = false;
      }
    } else if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
      std::string texto = reinterpret_cast<const char*>(n->content);
      if (MascararTextoInterno(texto, profundidade)) {
        xmlNodeSetContent(n, BAD_CAST texto.c_str());
        mudou = true;
      }
    }
    if (descer && n->type == XML_ELEMENT_NODE && n->children) {
      n = n->children;
      continue;
    }
    while (n != raiz && !n->next) n = n->parent;
    n = n == raiz ? nullptr : n->next;
  }
  return mudou;
}

// Whether a secret's name may name an element or an attribute of the text (escaped inner
// documents keep their names as written): most exchanges carry none, and are saved without a
// second parse. Only names count: a certificate's or a signature's Base64 holds any letters.
bool PodeTerSegredo(const std::string& xml) {
  static const char* const raizes[] = {"senha", "pass", "pwd", "token", "csc", "chaveprivada", "privatekey", "secret"};
  const std::string t = LowerCase(xml);
  auto deNome = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; };
  auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (const char* r : raizes) {
    for (std::size_t p = t.find(r); p != std::string::npos; p = t.find(r, p + 1)) {
      std::size_t ini = p;
      while (ini > 0 && deNome(t[ini - 1])) --ini;
      if (ini > 0 && t[ini - 1] == ':') {  // a prefix
        --ini;
        while (ini > 0 && deNome(t[ini - 1])) --ini;
      }
      std::size_t fim = p;
      while (fim < t.size() && deNome(t[fim])) ++fim;
      if (ini == 0) continue;
      const char antes = t[ini - 1];
      // "<name", "</name", and escaped once or more: "&lt;name", "&amp;lt;/name".
      const bool elemento = antes == '<' || (antes == '/' && ini >= 2 && t[ini - 2] == '<') ||
                            (antes == ';' && ini >= 3 && t.compare(ini - 3, 3, "lt;") == 0) ||
                            (antes == '/' && ini >= 4 && t.compare(ini - 4, 3, "lt;") == 0);
      // An attribute: name, "=", a quoted value (Base64's padding "==" is no attribute).
      std::size_t valor = fim;
      while (valor < t.size() && branco(t[valor])) ++valor;
      bool atributo = branco(antes) && valor < t.size() && t[valor] == '=';
      if (atributo) {
        ++valor;
        while (valor < t.size() && branco(t[valor])) ++valor;
        atributo = valor < t.size() && (t[valor] == '"' || t[valor] == '\'');
      }
      if (elemento || atributo) return true;
    }
  }
  return false;
}

}  // namespace

std::string MascararSegredosXml(const std::string& xml) {
  if (!PodeTerSegredo(xml)) return xml;
  TErroLibXml2 erro;
  TDocXml doc = LerDocumentoXml(xml, erro);
  xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!raiz) return MascararLexico(xml);
  if (!MascararArvore(raiz, 0)) return xml;
  std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buf(xmlBufferCreate(), xmlBufferFree);
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_DECL);
  if (!ctx) return MascararLexico(xml);
  xmlSaveTree(ctx, raiz);
  xmlSaveClose(ctx);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                static_cast<std::size_t>(xmlBufferLength(buf.get())));
  if (StartsStr("<?xml", xml)) {
    std::size_t f = xml.find("?>");
    if (f != std::string::npos) r = xml.substr(0, f + 2) + r;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------

TDFeWebService::TDFeWebService(TZUReDFe* AOwner) : FPDFeOwner(AOwner) {
  if (AOwner) FPConfiguracoes = &AOwner->Configuracoes();
  FPSoapVersion = "soap12";
  FPHeaderElement = "nfeCabecMsg";
  FPBodyElement = "nfeDadosMsg";
  FPSoapEnvelopeAtributtes =
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
  FPValidateReturnCode = true;
  TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

std::string TDFeWebService::ClassName() const { return NomeDaClasse(typeid(*this)); }

void TDFeWebService::ExtrairResultado(const std::vector<std::string>& Elementos) {
  ExtrairResultadoSoap(FPRetornoWS, Elementos, FPResultado);
  FPRetWS = Trim(FPResultado.Texto);
  if (FPRetWS.size() != FPResultado.Texto.size()) FPResultado.Texto = FPRetWS;
}

const TZUReXmlNode* TDFeWebService::RetWSNo() const {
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
  if (!tratado && Exibir_ && Configuracoes().WebServices().Visualizar()) {
    std::function<void(const std::string&)> f;
    {
      std::lock_guard<std::mutex> t(TravaExibir());
      f = Exibir();
    }
    if (f) f(Msg);
  }
}

void TDFeWebService::GerarException(const std::string& Msg, const std::exception* E) {
  if (!FPDFeOwner) {
    throw EZUReDFeException(E ? (Msg.empty() ? std::string(E->what()) : Msg + kCRLF + E->what()) : Msg);
  }
  FPDFeOwner->GerarException(Msg, E);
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

bool RepetirEnquantoEmProcessamento(unsigned AEspera, unsigned AIntervalo, int ATentativas,
                                    const std::function<void(unsigned)>& AAguardar,
                                    const std::function<bool()>& AChamada) {
  auto aguardar = [&](unsigned ms) {
    if (AAguardar) AAguardar(ms);
    else if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  aguardar(AEspera);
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
  FPCarimboChamada = FormatDateTime("yyyymmddhhnnss", Now());
  FazerLog("Inicio " + ClassName(), false);
  InicializarServico();
  bool resultado = false;
  try {
    DefinirDadosMsg();
    if (UsaIntegrador()) DefinirDadosIntegrador();
    DefinirEnvelopeSoap();
    SalvarEnvio();
    try {
      EnviarDados();
      try {
        resultado = TratarResposta();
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
  if (FPSoapAction == "*") FPSoapAction.clear();
}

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

std::string TDFeWebService::ConteudoParaGravar(const std::string& xml) const { return MascararSegredosXml(xml); }

void TDFeWebService::SalvarEnvio() {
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
  if (c.WebServices().Salvar())
    FPDFeOwner->Gravar(prefixo + "-" + FPArqResp + "-soap.xml", ConteudoParaGravar(FPRetornoWS), "", true);
}

void TDFeWebService::EnviarDados() {
  FPRetWS.clear();
  FPRetornoWS.clear();
  TDFeSSL& ssl = FPDFeOwner->SSL();
  TCertificadosConf& cert = Configuracoes().Certificados();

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
  do {
    retentar = false;
    bool tratado = false;
    FPRetWS.clear();
    FPRetornoWS.clear();
    int codigoHttp = 0;
    int codigoInterno = 0;
    try {
      if (FPDFeOwner->OnTransmit()) {
        FPDFeOwner->OnTransmit()(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPRetornoWS, codigoHttp,
                                 codigoInterno);
        if (codigoInterno != 0) throw EZUReDFeException("Erro ao Transmitir");
      } else if (UsaIntegrador()) {
        EnviarPeloIntegrador();
      } else {
        try {
          FPRetornoWS = ssl.Enviar(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPAuthorizationHeader,
                                   FPValidateReturnCode);
        } catch (...) {
          codigoHttp = ssl.HTTPResultCode();
          codigoInterno = ssl.InternalErrorCode();
          throw;
        }
        codigoHttp = ssl.HTTPResultCode();
        codigoInterno = ssl.InternalErrorCode();
      }
    } catch (...) {
      std::exception_ptr falha = std::current_exception();
      if (FPDFeOwner->OnTransmitError())
        FPDFeOwner->OnTransmitError()(codigoHttp, codigoInterno, FPURL, FPEnvelopeSoap, FPSoapAction, retentar,
                                      tratado);
      // Both numberings of the transports are read as a time-out: the socket one (10060) and
      // the WinINet one (12002) that the SOAP transport reports.
      if (CodigoErroEhTimeOut(codigoInterno)) throw EZUReDFeExceptionTimeOut("Connection Time Out");
      if (!retentar && !tratado) std::rethrow_exception(falha);
    }
  } while (retentar);
}

void TDFeWebService::EnviarPeloIntegrador() {
  auto integrador = FPDFeOwner->Integrador();
  integrador->SetParametro("dados", EncodeBase64(FPEnvelopeSoap));
  std::vector<std::string> linhas = integrador->Enviar();
  if (linhas.size() < 7) {
    if (linhas.size() < 3) throw EZUReDFeException("Resposta do Integrador inválida");
    throw EZUReDFeException(linhas[2]);
  }
  const std::string& r = linhas[6];
  auto decodificada = EhBase64(r) ? TryDecodeBase64(r) : std::nullopt;
  FPRetornoWS = decodificada ? *decodificada : r;
}

bool TDFeWebService::TratarResposta() {
  GerarException("TratarResposta não implementado para: " + ClassName());
  return false;
}

void TDFeWebService::FinalizarServico() {}

void TDFeWebService::VerificarSemResposta() {
  if (!FPRetWS.empty()) return;
  std::string msg = "Erro ao obter resposta do webservice.";
  if (!FPRetornoWS.empty()) msg += kCRLF + FPRetornoWS;
  throw EZUReDFeException(msg);
}

std::string TDFeWebService::GetUrlWsd() const { return FPDFeOwner->GetNameSpaceURI() + "/wsdl/"; }

void TDFeWebService::AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                                const std::string& MsgErro, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature) {
  try {
    FPDadosMsg = FPDFeOwner->SSL().Assinar(AXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                           IdSignature, "", "");
  } catch (const std::exception& e) {
    GerarException(MsgErro + (MsgErro.empty() ? "" : kCRLF) + e.what());
  }
}

std::string TDFeWebService::GerarMsgLog() { return {}; }
std::string TDFeWebService::GerarMsgErro(const std::exception&) { return {}; }

std::string TDFeWebService::GerarCabecalhoSoap() {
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
  return FPCarimboChamada.empty() ? FormatDateTime("yyyymmddhhnnss", Now()) : FPCarimboChamada;
}

}  // namespace tarvo
