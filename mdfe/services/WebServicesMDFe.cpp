/*
 * Calls the MDF-e web services: status, authorisation, batch receipt, query by key, manifests not
 * closed, events and distribution. Each class names its operation in its constructor, builds the
 * request in DefinirDadosMsg and reads the answer in TratarResposta, whose result says whether the
 * authority's status counts as success. TMDFeWebService supplies the address, the SOAP action and
 * the component's status around the call. Input fields survive Clear, while the results of the
 * previous call are emptied by it. Authorisation and query also write the protocol back into the
 * matching manifest of the shared list.
 */
#include "mdfe/services/WebServicesMDFe.h"

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/messages/ConsSitDFe.h"
#include "dfe/messages/ConsStatServ.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "mdfe/model/MDFeXmlReader.h"
#include "mdfe/services/Manifestos.h"
#include "mdfe/services/ZUReMDFe.h"

namespace tarvo::mdfe {

namespace {

using enum TStatusZUReMDFe;
using N = const TZUReXmlNode*;

// A null node gives null back, so lookups can be chained several levels deep and tested once at
// the end.
N Filho(N no, const char* nome) { return no ? no->Childrens().FindAnyNs(nome) : nullptr; }
// A missing element and an empty one look the same to the caller: both give an empty string.
std::string Texto(N no, const char* nome) {
  N f = Filho(no, nome);
  return f ? Trim(f->Content()) : std::string();
}

// The answer's root: the element of that name, the parsed result itself or one below it.
N Raiz(const TZUReXmlDocument& doc, const char* nome) {
  // Looks at the root and its direct children only; an element buried deeper comes back as null,
  // which the callers turn into an exception.
  N r = doc.Root();
  if (!r) return nullptr;
  if (r->LocalName() == nome) return r;
  return Filho(r, nome);
}

constexpr const char* kVersao = "3.00";

std::string Campo(std::string_view nome, std::string_view valor) { return TElementoXml(nome).Texto(valor); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMDFeWebService

TMDFeWebService::TMDFeWebService(TZUReMDFe* AOwner)
    : TDFeWebService(AOwner), FPZUReMDFe(AOwner), FStatus(stMDFeIdle) {
  // Defaults for the derived services. Their constructors run after this one, so a service can
  // still change them, as TMDFeRecepcaoSinc does with the header.
  FPHeaderElement = "mdfeCabecMsg";
  FPBodyElement = "mdfeDadosMsg";
}
TMDFeWebService::~TMDFeWebService() = default;

void TMDFeWebService::Clear() {
  TDFeWebService::Clear();
  // Set again at each Clear because the SSL object belongs to the component and is shared by its
  // services, so another call may have left it otherwise.
  if (FPZUReMDFe) FPZUReMDFe->SSL().SetUseCertificateHTTP(true);
}

// Called from the derived constructors. The table name later selects the address and forms the
// namespace, the method forms the action and the name of the result element, and the status is
// shown while the call runs.
void TMDFeWebService::Servico(const char* AServico, const char* AMetodo, TStatusZUReMDFe AStatus) {
  FServicoTabela = AServico;
  FMetodo = AMetodo;
  FStatus = AStatus;
}

void TMDFeWebService::InicializarServico() {
  TDFeWebService::InicializarServico();
  ZUReMDFe().SetStatus(FStatus);
}

void TMDFeWebService::FinalizarServico() {
  TDFeWebService::FinalizarServico();
  // Returns the component to idle, the counterpart of the status set in InicializarServico.
  ZUReMDFe().SetStatus(stMDFeIdle);
}

std::string TMDFeWebService::UFDoPedido() const { return ZUReMDFe().Configuracoes().WebServices().UF(); }

void TMDFeWebService::DefinirURL() {
  // The distribution service is looked up in the table under version 1.00, the others under 3.00.
  double versao = FServicoTabela == "MDFeDistribuicaoDFe" ? 1.00 : 3.00;
  FPURL.clear();
  ZUReMDFe().LerServico(FServicoTabela, UFDoPedido(), ZUReMDFe().Configuracoes().WebServices().Ambiente(), versao,
                        FPURL);
  // Formatted after the lookup, from the same variable that was passed to it, with two decimals:
  // 3.00 gives "3.00".
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TMDFeWebService::DefinirServicoEAction() {
  // For MDFeConsulta with mdfeConsultaMDF the action is the base address followed by
  // "MDFeConsulta/mdfeConsultaMDF". DefinirURL uses the same table name, so address and action
  // cannot name different services.
  FPServico = GetUrlWsd() + FServicoTabela;
  FPSoapAction = FPServico + "/" + FMetodo;
}

std::string TMDFeWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + std::string(kVersao) + "</versaoDados>"; }

void TMDFeWebService::ExtrairResposta(const char* ARaiz) {
  // For the method mdfeConsultaMDF the wrapper looked for is "mdfeConsultaMDFResult". The
  // TratarResposta methods parse FPRetWS only after this call, so it has to come first in each of
  // them.
  ExtrairResultado({FMetodo + "Result", ARaiz}, {{ARaiz}, NAMESPACE_MDFE});
  VerificarSemResposta();
}

// ---------------------------------------------------------------------------------------------
// Status

TMDFeStatusServico::TMDFeStatusServico(TZUReMDFe* AOwner) : TStatusServicoDFe(AOwner) {
  Servico("MDFeStatusServico", "mdfeStatusServicoMDF", stMDFeStatusServico);
}
TMDFeStatusServico::~TMDFeStatusServico() = default;

void TMDFeStatusServico::Clear() {
  TMDFeWebService::Clear();
  LimparResposta();
}

void TMDFeStatusServico::DefinirDadosMsg() {
  // consStatServMDFe carries no state: one authoriser serves them all.
  TConsStatServ cons(kVersao, "xmlns=\"" + std::string(NAMESPACE_MDFE) + "\"", "MDFe", false);
  cons.tpAmb = Configuracoes().WebServices().Ambiente();
  FPDadosMsg = cons.GerarXML();
}

bool TMDFeStatusServico::TratarResposta() {
  ExtrairResposta("retConsStatServMDFe");
  TRetConsStatServ ret("MDFe");
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(RetWSNo());
  // Fills FRetorno, which the next line reads. Only 107 counts as the service being in operation;
  // another status gives false with the answer still stored.
  GuardarResposta(ret);
  return FRetorno.cStat == 107;
}

// ---------------------------------------------------------------------------------------------
// Synchronous authorisation

TMDFeRecepcaoSinc::TMDFeRecepcaoSinc(TZUReMDFe* AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {
  Servico("MDFeRecepcaoSinc", "mdfeRecepcao", stMDFeRecepcao);
  // The synchronous service takes the compressed manifest in the body alone.
  FPHeaderElement.clear();
}
TMDFeRecepcaoSinc::~TMDFeRecepcaoSinc() = default;

void TMDFeRecepcaoSinc::Clear() {
  TMDFeWebService::Clear();
  FPArqEnv = "env-sinc";
  FPArqResp = "rec-sinc";
  Retorno.LimparRetorno(FPConfiguracoes);
  // TratarResposta fills the protocol only when the answer brings one, so without this reset a
  // refused manifest would show the protocol of the call before.
  Protocolo = TProtMDFe();
  XMLProtocolo.clear();
}

std::string TMDFeRecepcaoSinc::UFDoPedido() const {
  // The state comes from the first loaded manifest. The count is tested here too because an empty
  // list has no item to read; the settings then decide, and DefinirDadosMsg refuses the request.
  return FManifestos.Count() > 0 ? CodigoParaUF(FManifestos.Items(0)->MDFe().ide.cUF) : TMDFeWebService::UFDoPedido();
}

void TMDFeRecepcaoSinc::DefinirDadosMsg() {
  if (FManifestos.Count() != 1)
    GerarException("O MDF-e é autorizado um por vez: " + std::to_string(FManifestos.Count()) + " carregados.");
  // Only the MDFe element is sent, even if the stored text has something around it.
  const std::string doc =
      ExtrairElementoComNameSpace(FManifestos.Items(0)->XMLAssinado(), "MDFe", NAMESPACE_MDFE);
  if (doc.empty()) GerarException("MDFe não encontrado no XML assinado.");
  // Compressed first, then encoded, since the gzip bytes are binary and could not stand as text in
  // the SOAP body. FPDadosMsg is therefore not XML for this service.
  FPDadosMsg = EncodeBase64(CompactarGZip(doc));
}

bool TMDFeRecepcaoSinc::TratarResposta() {
  ExtrairResposta("retMDFe");
  TZUReXmlDocument doc;
  doc.LoadFromXml(FPRetWS);
  N ret = Raiz(doc, "retMDFe");
  if (!ret) GerarException("Retorno da autorização do MDF-e (retMDFe) não encontrado.");
  Retorno.LerRetorno(ret);
  // The reason of the answer itself stands only until a protocol is found, whose own reason is the
  // more precise one.
  FPMsg = Retorno.xMotivo;
  if (N prot = Filho(ret, "protMDFe")) {
    LerProtMDFe(prot, Protocolo);
    XMLProtocolo = prot->OuterXml();
    FPMsg = Protocolo.xMotivo;
    Manifesto* m = FManifestos.Localizar(Protocolo.chMDFe);
    // An authorised manifest is rebuilt as mdfeProc, which also brings the protocol into its
    // model. A refused one gets just the protocol fields, so its status can be read while its
    // texts stay unchanged.
    if (m && TZUReMDFe::cStatAutorizado(Protocolo.cStat)) m->GerarProcessado(XMLProtocolo);
    else if (m) m->MDFe().procMDFe = Protocolo;
    // The protocol's status decides, whether or not its key matches a loaded manifest. An answer
    // without protMDFe ends as false.
    return TZUReMDFe::cStatAutorizado(Protocolo.cStat);
  }
  return false;
}

std::string TMDFeRecepcaoSinc::GerarMsgLog() {
  return Retorno.TextoLogRetorno() + LinhaLog("Chave", Protocolo.chMDFe) + LinhaLog("Protocolo", Protocolo.nProt) +
         LinhaLog("Status do MDF-e", std::to_string(Protocolo.cStat) + " " + Protocolo.xMotivo);
}

// ---------------------------------------------------------------------------------------------
// Receipt of an old batch

TMDFeRetRecepcao::TMDFeRetRecepcao(TZUReMDFe* AOwner) : TMDFeWebService(AOwner) {
  Servico("MDFeRetRecepcao", "mdfeRetRecepcao", stMDFeRetRecepcao);
}
TMDFeRetRecepcao::~TMDFeRetRecepcao() = default;

void TMDFeRetRecepcao::Clear() {
  TMDFeWebService::Clear();
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  Retorno.LimparRetorno(FPConfiguracoes);
  Protocolos.clear();
}

void TMDFeRetRecepcao::DefinirDadosMsg() {
  // The receipt number is reduced to its digits, so it may be given with punctuation.
  FPDadosMsg = TElementoXml("consReciMDFe")
                   .Atributo("xmlns", NAMESPACE_MDFE)
                   .Atributo("versao", kVersao).Xml(Campo("tpAmb", TpAmbToStr(Configuracoes().WebServices().Ambiente())) +
                       Campo("nRec", OnlyNumbers(Recibo)));
}

bool TMDFeRetRecepcao::TratarResposta() {
  ExtrairResposta("retConsReciMDFe");
  TZUReXmlDocument doc;
  doc.LoadFromXml(FPRetWS);
  N ret = Raiz(doc, "retConsReciMDFe");
  if (!ret) GerarException("Retorno da consulta do recibo (retConsReciMDFe) não encontrado.");
  Retorno.LerRetorno(ret);
  FPMsg = Retorno.xMotivo;
  for (N p : ret->Childrens().FindAllAnyNs("protMDFe")) {
    // The entry is created first and filled in place through back(), which spares a copy.
    Protocolos.emplace_back();
    LerProtMDFe(p, Protocolos.back());
  }
  // 104 says that the batch was processed, not that its manifests were authorised: each entry of
  // Protocolos has its own status. No loaded manifest is changed here.
  return Retorno.cStat == 104;
}

// ---------------------------------------------------------------------------------------------
// Situation of one key

TMDFeConsulta::TMDFeConsulta(TZUReMDFe* AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {
  Servico("MDFeConsulta", "mdfeConsultaMDF", stMDFeConsulta);
}
TMDFeConsulta::~TMDFeConsulta() = default;

void TMDFeConsulta::Clear() {
  TMDFeWebService::Clear();
  FPArqEnv = "ped-sit";
  FPArqResp = "sit";
  // Chave is the caller's input and is not cleared, unlike the answer, the protocol, the events
  // and the two flags.
  Retorno.LimparRetorno(FPConfiguracoes);
  Protocolo = TProtMDFe();
  XMLProtocolo.clear();
  Eventos.clear();
  Cancelado = Encerrado = false;
}

// The state is read from the key being asked about, which may differ from the issuer's in the
// settings. When none can be read from it, the settings are used.
std::string TMDFeConsulta::UFDoPedido() const {
  const int uf = ExtrairUFChaveAcesso(Chave);
  return uf > 0 ? CodigoParaUF(uf) : TMDFeWebService::UFDoPedido();
}

void TMDFeConsulta::DefinirDadosMsg() {
  // Checked and sent without separators, while the message repeats the key as it was typed.
  if (!ValidarChave(OnlyAlphaNum(Chave))) GerarException("Chave do MDF-e inválida: " + Chave);
  FPDadosMsg = GerarConsSitDFe("MDFe", NAMESPACE_MDFE, kVersao, Configuracoes().WebServices().Ambiente(),
                               OnlyAlphaNum(Chave));
}

bool TMDFeConsulta::TratarResposta() {
  ExtrairResposta("retConsSitMDFe");
  TZUReXmlDocument doc;
  doc.LoadFromXml(FPRetWS);
  N ret = Raiz(doc, "retConsSitMDFe");
  if (!ret) GerarException("Retorno da consulta do MDF-e (retConsSitMDFe) não encontrado.");
  Retorno.LerRetorno(ret, crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo | crCUF);
  FPMsg = Retorno.xMotivo;
  // The protocol is optional in this answer; without it Protocolo and XMLProtocolo stay as Clear
  // left them.
  if (N prot = Filho(ret, "protMDFe")) {
    LerProtMDFe(prot, Protocolo);
    XMLProtocolo = prot->OuterXml();
  }
  for (N ev : ret->Childrens().FindAllAnyNs("procEventoMDFe")) {
    // Kept before the status test below, so Eventos also holds events that were not registered.
    Eventos.push_back(ev->OuterXml());
    const std::string tipo = Texto(Filho(Filho(ev, "eventoMDFe"), "infEvento"), "tpEvento");
    // A missing or unreadable status becomes 0 instead of raising an exception.
    const int cStat = StrToIntDef(Texto(Filho(Filho(ev, "retEventoMDFe"), "infEvento"), "cStat"), 0);
    if (!TZUReMDFe::cStatEventoRegistrado(cStat)) continue;
    // The flags are only ever set in this loop, so the order of the events does not matter, and
    // both can be true after one answer.
    if (TipoEventoMDFe(tipo) == TZUReTipoEvento::teCancelamento) Cancelado = true;
    if (TipoEventoMDFe(tipo) == TZUReTipoEvento::teEncerramento) Encerrado = true;
  }
  // 100 authorised, 101 cancelled, 132 closed: the authority knows the manifest.
  const bool conhecido = Retorno.cStat == 100 || Retorno.cStat == 101 || Retorno.cStat == 132;
  // Completes a loaded manifest whose own answer was lost. It needs the key to match, a protocol
  // with an authorised status and a model not yet authorised; a manifest already authorised is not
  // rebuilt by asking again.
  if (conhecido && !XMLProtocolo.empty())
    if (Manifesto* m = FManifestos.Localizar(Chave); m && !m->Autorizado() && TZUReMDFe::cStatAutorizado(Protocolo.cStat))
      m->GerarProcessado(XMLProtocolo);
  return conhecido;
}

std::string TMDFeConsulta::GerarMsgLog() {
  return Retorno.TextoLogRetorno(crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo | crCUF) +
         LinhaLog("Chave", Chave) + LinhaLog("Protocolo", Protocolo.nProt);
}

// ---------------------------------------------------------------------------------------------
// Not closed

TMDFeConsNaoEnc::TMDFeConsNaoEnc(TZUReMDFe* AOwner) : TMDFeWebService(AOwner) {
  Servico("MDFeConsNaoEnc", "mdfeConsNaoEnc", stMDFeConsNaoEnc);
}
TMDFeConsNaoEnc::~TMDFeConsNaoEnc() = default;

void TMDFeConsNaoEnc::Clear() {
  TMDFeWebService::Clear();
  FPArqEnv = "ped-cons-mdfe-naoenc";
  FPArqResp = "cons-mdfe-naoenc";
  Retorno.LimparRetorno(FPConfiguracoes);
  NaoEncerrados.clear();
}

void TMDFeConsNaoEnc::DefinirDadosMsg() {
  // Letters are kept along with digits. A number typed as 000.000.000-00 shrinks to 11 characters
  // and goes out as CPF; other lengths go out as CNPJ, which is sound only because the validation
  // comes first.
  const std::string doc = OnlyAlphaNum(CNPJCPF);
  if (!ValidarCNPJouCPF(doc)) GerarException("CNPJ ou CPF do emitente inválido: " + CNPJCPF);
  FPDadosMsg = TElementoXml("consMDFeNaoEnc")
                   .Atributo("xmlns", NAMESPACE_MDFE)
                   .Atributo("versao", kVersao).Xml(Campo("tpAmb", TpAmbToStr(Configuracoes().WebServices().Ambiente())) +
                       Campo("xServ", "CONSULTAR NÃO ENCERRADOS") +
                       Campo(doc.size() == 11 ? "CPF" : "CNPJ", doc));
}

bool TMDFeConsNaoEnc::TratarResposta() {
  ExtrairResposta("retConsMDFeNaoEnc");
  TZUReXmlDocument doc;
  doc.LoadFromXml(FPRetWS);
  N ret = Raiz(doc, "retConsMDFeNaoEnc");
  if (!ret) GerarException("Retorno da consulta de não encerrados (retConsMDFeNaoEnc) não encontrado.");
  Retorno.LerRetorno(ret, crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo | crCUF);
  FPMsg = Retorno.xMotivo;
  for (N inf : ret->Childrens().FindAllAnyNs("infMDFe")) NaoEncerrados.push_back({Texto(inf, "chMDFe"), Texto(inf, "nProt")});
  // 112 is a success as well: having no open manifest is a proper answer, and NaoEncerrados is
  // then empty.
  return Retorno.cStat == 111 || Retorno.cStat == 112;
}

std::string TMDFeConsNaoEnc::GerarMsgLog() {
  std::string s = Retorno.TextoLogRetorno(crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo | crCUF);
  for (const TNaoEncerrado& n : NaoEncerrados) s += LinhaLog("Não encerrado", n.chMDFe + " " + n.nProt);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Events

TMDFeEnvEvento::TMDFeEnvEvento(TZUReMDFe* AOwner) : TMDFeWebService(AOwner) {
  Servico("MDFeRecepcaoEvento", "mdfeRecepcaoEvento", stMDFeEvento);
}
TMDFeEnvEvento::~TMDFeEnvEvento() = default;

void TMDFeEnvEvento::Clear() {
  TMDFeWebService::Clear();
  FPArqEnv = "ped-eve";
  FPArqResp = "eve";
  // Evento is not owned and stays set through Clear. It must live until TratarResposta has written
  // the answer into it.
  XMLProcessado.clear();
}

std::string TMDFeEnvEvento::UFDoPedido() const {
  // Without an event the state falls back to the settings, and the missing event is reported by
  // DefinirDadosMsg.
  const int uf = Evento ? ExtrairUFChaveAcesso(Evento->chMDFe) : 0;
  return uf > 0 ? CodigoParaUF(uf) : TMDFeWebService::UFDoPedido();
}

void TMDFeEnvEvento::DefinirDadosMsg() {
  if (!Evento) GerarException("Nenhum evento a enviar.");
  TZUReMDFe& dfe = ZUReMDFe();
  TEventoMDFe& e = *Evento;
  // An event with no detail schema is one the issuer does not send, so it stops here before a
  // layout is looked up.
  if (e.EsquemaDetalhe().empty())
    GerarException("Evento " + e.CodigoEvento() + " não é enviado pelo emitente do MDF-e.");
  // The package of the event's own date; an event the row no longer receives is refused here.
  const TLinhaCalendario& linha = dfe.LeiauteDoEvento(e);
  for (const std::string& retirado : linha.Regras.EventosRetirados)
    if (retirado == e.CodigoEvento())
      GerarException("Evento " + e.CodigoEvento() + " não é mais recebido pela autoridade (" + linha.Fonte + ").");
  const std::string pacote = dfe.PastaDoPacote(linha, "evento " + e.Id());

  std::string alertas;
  const std::string modelo = GerarXmlEvento(e, false, &alertas);
  // A single alert from the writer stops the sending, before the certificate is used.
  if (!alertas.empty()) GerarException("Evento " + e.Id() + " com erros:\r\n" + alertas);
  std::string assinado;
  try {
    assinado = dfe.SSL().Assinar(modelo, "eventoMDFe", "infEvento", "", "", "", "", "");
  } catch (const std::exception& ex) {
    // A signing error is raised again through GerarException, so it reaches the caller in the same
    // form as the other refusals of this service.
    GerarException(std::string("Falha ao assinar o evento do MDF-e: ") + ex.what());
  }
  std::string msg;
  const std::string detalhe = GerarXmlDetalheEvento(e);
  // The detail is validated alone against its own schema and then the event around it. The schema
  // file has the same name as the detail, except for evIncDFeMDFe, whose file is
  // evInclusaoDFeMDFe.
  if (!dfe.SSL().Validar(detalhe, TZUReMDFe::ArquivoSchema(pacote, e.EsquemaDetalhe() == "evIncDFeMDFe"
                                                                       ? "evInclusaoDFeMDFe"
                                                                       : e.EsquemaDetalhe()),
                         msg))
    GerarException("Falha na validação do detalhe do evento " + e.Id() + ":\r\n" + msg);
  if (!dfe.SSL().Validar(assinado, TZUReMDFe::ArquivoSchema(pacote, "eventoMDFe"), msg))
    GerarException("Falha na validação do evento " + e.Id() + ":\r\n" + msg);
  // An XML declaration is allowed only at the start of a document, and this text goes inside other
  // elements, here and again in procEventoMDFe.
  FPDadosMsg = RemoverDeclaracaoXml(assinado);
}

bool TMDFeEnvEvento::TratarResposta() {
  ExtrairResposta("retEventoMDFe");
  TRetEventoMDFe r = LerRetEventoMDFe(FPRetWS);
  // Stored before the status is judged, so a refused event also carries its code and reason.
  Evento->RetInfEvento = r;
  FPMsg = r.xMotivo;
  const bool registrado = TZUReMDFe::cStatEventoRegistrado(r.cStat);
  if (registrado)
    XMLProcessado = "<procEventoMDFe xmlns=\"" + std::string(NAMESPACE_MDFE) + "\" versao=\"3.00\">" + FPDadosMsg +
                    r.XML + "</procEventoMDFe>";
  return registrado;
}

std::string TMDFeEnvEvento::GerarMsgLog() {
  // The log can be asked for when no event was set, and is then empty.
  if (!Evento) return {};
  const TRetEventoMDFe& r = Evento->RetInfEvento;
  return LinhaLog("Evento", Evento->CodigoEvento() + " " + Evento->chMDFe) +
         LinhaLog("Status Código", std::to_string(r.cStat)) + LinhaLog("Status Descrição", r.xMotivo) +
         LinhaLog("Protocolo", r.nProt);
}

// ---------------------------------------------------------------------------------------------
// Distribution

TMDFeDistribuicao::TMDFeDistribuicao(TZUReMDFe* AOwner) : TMDFeWebService(AOwner) {
  Servico("MDFeDistribuicaoDFe", "mdfeDistDFeInteresse", stMDFeDistDFeInt);
}
TMDFeDistribuicao::~TMDFeDistribuicao() = default;

void TMDFeDistribuicao::Clear() {
  TMDFeWebService::Clear();
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  Retorno.LimparRetorno(FPConfiguracoes);
  // ultNSU, the starting point, is left alone. Nothing here moves it forward: a caller that wants
  // the next documents has to copy ultNSURetorno into it.
  ultNSURetorno.clear();
  Documentos.clear();
}

void TMDFeDistribuicao::DefinirDadosMsg() {
  // ultNSU is padded to 15 digits: "123" goes out as "000000000000123". An empty or unreadable
  // value becomes 0, that is fifteen zeros.
  FPDadosMsg = TElementoXml("distMDFe")
                   .Atributo("xmlns", NAMESPACE_MDFE)
                   .Atributo("versao", kVersao)
                   .Xml(Campo("tpAmb", TpAmbToStr(Configuracoes().WebServices().Ambiente())) +
                        Campo("verAplic", "Tarvo") + Campo("indDFe", std::to_string(indDFe)) + Campo("indCompRet", "0") +
                        Campo("ultNSU", IntToStrZero(StrToInt64Def(OnlyNumbers(ultNSU), 0), 15)));
}

bool TMDFeDistribuicao::TratarResposta() {
  ExtrairResposta("retDistMDFe");
  TZUReXmlDocument doc;
  doc.LoadFromXml(FPRetWS);
  N ret = Raiz(doc, "retDistMDFe");
  if (!ret) GerarException("Retorno da distribuição (retDistMDFe) não encontrado.");
  Retorno.LerRetorno(ret, crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo);
  FPMsg = Retorno.xMotivo;
  ultNSURetorno = Texto(ret, "ultNSU");
  // An answer without loteDistMDFe is valid and leaves Documentos empty.
  if (N lote = Filho(ret, "loteDistMDFe")) {
    for (N proc : lote->Childrens().FindAllAnyNs("proc")) {
      TDocumentoDistribuido d;
      // A missing attribute leaves its field empty and the document is still added, so the list
      // has one entry for each proc.
      if (const TZUReXmlAttribute* a = proc->Attributes().Items("NSU")) d.NSU = a->Content();
      if (const TZUReXmlAttribute* a = proc->Attributes().Items("schema")) d.Schema = a->Content();
      // The first child is taken as the document; a proc without children gives an entry with
      // empty XML.
      if (proc->Childrens().Count() > 0) d.XML = proc->Childrens()[0]->OuterXml();
      Documentos.push_back(std::move(d));
    }
  }
  return Retorno.cStat == 137 || Retorno.cStat == 138;
}

// ---------------------------------------------------------------------------------------------

TWebServicesMDFe::TWebServicesMDFe(TZUReMDFe* AOwner, TManifestos& AManifestos)
    : FStatus(std::make_unique<TMDFeStatusServico>(AOwner)),
      FEnviar(std::make_unique<TMDFeRecepcaoSinc>(AOwner, AManifestos)),
      FRetRecepcao(std::make_unique<TMDFeRetRecepcao>(AOwner)),
      FConsulta(std::make_unique<TMDFeConsulta>(AOwner, AManifestos)),
      FConsNaoEnc(std::make_unique<TMDFeConsNaoEnc>(AOwner)),
      FEnvEvento(std::make_unique<TMDFeEnvEvento>(AOwner)),
      FDistribuicao(std::make_unique<TMDFeDistribuicao>(AOwner)) {}
// The services are owned and end here, but the manifest list that authorisation and query refer to
// is only borrowed, as is the component, so both must outlive any call made through this holder.
TWebServicesMDFe::~TWebServicesMDFe() = default;

}  // namespace tarvo::mdfe
