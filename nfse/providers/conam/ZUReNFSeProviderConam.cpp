/*
 * Talks to the Conam web service over SOAP 1.1, from the description of its operations to the
 * reading of its answers. Each Preparar method checks its input, then the login, and leaves the
 * request in R.ArquivoEnvio; a non-empty R.Erros ends the preparation before that. The matching
 * TratarRetorno method parses R.ArquivoRetorno through LerRespostaConam and fills the same R.
 * Sending is asynchronous: the protocol read from the emission's answer is what the queries for
 * situation and notes require. The component's list of notes is shared, being the source of the
 * lot and the place where returned notes are stored.
 */
#include "nfse/providers/conam/ZUReNFSeProviderConam.h"

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/providers/conam/NFSeR_Conam.h"
#include "nfse/providers/conam/NFSeW_Conam.h"

namespace tarvo::nfse {

namespace {

std::string ElementoConam(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// A text that is no XML (an error page's words) as the one message of an answer, under the root
// "a" that the answer extraction takes as it stands.
std::string MensagemConam(const std::string& texto) {
  // The empty Id matters: LerMensagensRetorno takes it neither for a success nor for an
  // acceptance, so the text ends up among the errors.
  return TElementoXml("Messages").Xml(
      TElementoXml("Message").Xml(TElementoXml("Id").Vazio() + ElementoConam("Description", texto)));
}

// One name yields both identifiers: PROCESSARPS gives the action "NFeaction/AWS_NFE.PROCESSARPS"
// and the element "nfe:ws_nfe.PROCESSARPS". The prefix nfe has to agree with the namespace
// declared in ServicoConam.
TOperacaoWSNFSe OperacaoConam(TMetodo metodo, const std::string& nome, std::vector<std::string> tags) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = "NFeaction/AWS_NFE." + nome;
  o.Elemento = "nfe:ws_nfe." + nome;
  o.TagsRetorno = std::move(tags);
  return o;
}

// The content of the first element of that local name, as markup.
std::string ConteudoDoRegistroConam(const std::string& xml, const std::string& nome) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(xml);
  const TZUReXmlNode* raiz = doc.Root();
  // The root is tested first because the writer's record is itself the root of its document; a
  // lookup among the children alone would miss it. If neither matches, the result is an empty
  // text.
  const TZUReXmlNode* e = raiz && SameText(raiz->LocalName(), nome) ? raiz : ObterFilho(raiz, nome);
  std::string r;
  if (e)
    for (const TZUReXmlNode* f : e->Childrens()) r += f->OuterXml();
  return r;
}

// Formats with two decimals and drops a zero that stands alone before the point: 0.5 gives ".50",
// -0.5 gives "-.50", and 10.5 stays "10.50". The rfind calls with position 0 are tests for a
// prefix.
std::string ValorNotaConam(double v) {
  std::string t = FormatFloatFixed(v, 2);
  if (t.rfind("0.", 0) == 0) t.erase(0, 1);
  else if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
  return t;
}

}  // namespace

const TServicoWSNFSe& ServicoConam() {
  using M = TMetodo;
  // Built on the first call and shared by later ones, so callers get a reference to one constant
  // description that lives as long as the program.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:nfe=\"NFe\""};
    // Unlike the other four operations, this one passes its message in the parameter Xml_entrada,
    // and its answer lies two tags deep.
    TOperacaoWSNFSe link = OperacaoConam(M::tmConsultarLinkNFSe, "IMPRESSAOLINKNFSE", {"Xml_saida", "SDT_IMPRESSAO_OUT"});
    link.Parametros = {ParametroMensagemNFSe("Xml_entrada")};
    r.Operacoes = {OperacaoConam(M::tmRecepcionar, "PROCESSARPS", {"Sdt_processarpsout"}),
                   OperacaoConam(M::tmConsultarSituacao, "CONSULTAPROTOCOLO", {"Sdt_consultaprotocoloout"}),
                   OperacaoConam(M::tmConsultarLote, "CONSULTANOTASPROTOCOLO", {"Sdt_consultanotasprotocoloout"}),
                   link,
                   OperacaoConam(M::tmCancelarNFSe, "CANCELANOTAELETRONICA", {"Sdt_retornocancelanfe"})};
    // The link's answer comes escaped inside Xml_saida: undone once, before the tags are followed.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,         &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe,  &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,                &RemoverCaracteresDesnecessarios,
                           &RemoverPrefixosDesnecessarios,   &EscaparEComercialSoltoNFSe,
                           &TextoComoGrupoNFSe<&MensagemConam>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderConam::~TZUReNFSeProviderConam() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderConam::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderConam>(AOwner);
}

// The inherited settings are applied first, so that the values below replace them.
void TZUReNFSeProviderConam::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Identificador = "";
  // The literal is two backslash characters once compiled; the RPS writer puts them where a text
  // has a line break.
  g.QuebradeLinha = "\\\\";
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaNFSe = false;
  // Access is by user and password inside each message, not by certificate; ConferirLogin checks
  // that both are filled in.
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  // Everything is switched off before the flags are set, so no service inherited from the base
  // settings remains on offer.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  // The system has no query by RPS: it is not offered where a settings window would show it.
  d.EnviarLoteAssincrono = d.ConsultarSituacao = d.ConsultarLote = d.ConsultarLinkNfse = d.CancelarNfse = true;
  using M = TMetodo;
  // This list, the flags above and the operations in ServicoConam name the same five services, and
  // a service added or removed has to change in all three.
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarSituacao, M::tmConsultarLote, M::tmConsultarLinkNFSe,
                  M::tmCancelarNFSe};
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

// The lot's form of an amount has a comma but the same missing zero: 1234.5 gives "1234,50" and
// 0.5 gives ",50". The cancellation uses ValorNotaConam directly and so keeps the point.
std::string TZUReNFSeProviderConam::NumeroDoLote(double Valor) { return StringReplace(ValorNotaConam(Valor), ".", ","); }

// -- Situations -------------------------------------------------------------------------------

namespace {
// One row ties the system's code to the framework's situation and to its description. The three
// conversions below all search this table, so a new situation needs just one more row.
struct TSituacaoConam {
  const char* Codigo;
  TSituacaoLoteRps Valor;
  const char* Descricao;
};
constexpr TSituacaoConam kSituacoesConam[] = {
    {"1", TSituacaoLoteRps::sLoteNaoProcessado, "Aguardando Processamento"},
    {"2", TSituacaoLoteRps::sLoteEmProcessamento, "Em Processamento"},
    {"3", TSituacaoLoteRps::sLoteProcessadoErro, "Lote Processado com Erro"},
    {"4", TSituacaoLoteRps::sLoteProcessadoAviso, "Lote Processado com Aviso"},
    {"5", TSituacaoLoteRps::sLoteProcessadoSucesso, "Lote Processado com Sucesso"},
};
}  // namespace

// A situation that has no row in the table gives an empty code.
std::string TZUReNFSeProviderConam::SituacaoLoteRpsToStr(TSituacaoLoteRps t) {
  for (const auto& s : kSituacoesConam)
    if (s.Valor == t) return s.Codigo;
  return {};
}

// For an unknown code the value returned is the same as for code "1", so the caller has to look at
// ok before using it. Spaces around the code are ignored.
TSituacaoLoteRps TZUReNFSeProviderConam::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  for (const auto& x : kSituacoesConam)
    if (SameText(x.Codigo, Trim(s))) {
      ok = true;
      return x.Valor;
    }
  ok = false;
  return TSituacaoLoteRps::sLoteNaoProcessado;
}

std::string TZUReNFSeProviderConam::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  for (const auto& s : kSituacoesConam)
    if (s.Valor == t) return s.Descricao;
  return {};
}

// -- Requests ---------------------------------------------------------------------------------

bool TZUReNFSeProviderConam::ConferirLogin(TNFSeWebserviceResponse& R) {
  // Reports one problem at a time, the user before the password. The result covers all of R.Erros,
  // so an error added earlier by the caller also makes it false.
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  if (e.WSUser.empty()) AdicionarMensagem(R.Erros, X119);
  else if (e.WSSenha.empty()) AdicionarMensagem(R.Erros, X120);
  return R.Erros.Count() == 0;
}

// WSUser travels as CodigoUsuario and WSSenha as CodigoContribuinte. The link query asks for the
// version here, while the emission states it within SDTRPS.
std::string TZUReNFSeProviderConam::Login(bool ComVersao) const {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return TElementoXml("Login").Xml(ElementoConam("CodigoUsuario", e.WSUser) +
                                   ElementoConam("CodigoContribuinte", e.WSSenha) +
                                   (ComVersao ? ElementoConam("Versao", "2.00") : std::string()));
}

// Works in three steps: generates the XML of each RPS, goes through the notes once to collect
// records, dates and totals, then wraps it all in the lot's header and closing record. Any error
// on the way returns with R.ArquivoEnvio not yet assigned.
void TZUReNFSeProviderConam::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  const int n = notas.Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (R.Erros.Count() > 0) return;

  std::vector<std::string> rps;
  if (!GerarRpsDoEnvio(R, n, ConfigAssinar().Rps || ConfigAssinar().RpsGerarNFSe, rps)) return;
  // The count check above guarantees this first item. Its tax regime, adhesion date and Simples
  // rate are the ones declared for the whole lot.
  const TNFSe& primeira = notas.Items(0)->NFSe();
  // Both ends start at the first note and are widened in the loop, so the notes need not be
  // sorted: issue days 5, 2 and 9 give a period from 2 to 9. Year and month of the lot come from
  // the earliest date.
  TDateTime inicio = primeira.DataEmissao;
  TDateTime fim = primeira.DataEmissao;
  int reg30 = 0, reg40 = 0;
  double servicos = 0, deducoes = 0, iss = 0, issRetido = 0, tributos = 0;
  std::string registros;
  for (int i = 0; i < n; ++i) {
    const TNFSe& nota = notas.Items(i)->NFSe();
    const TValores& v = nota.Servico.Valores;
    if (nota.DataEmissao < inicio) inicio = nota.DataEmissao;
    if (nota.DataEmissao > fim) fim = nota.DataEmissao;
    for (double a : {v.AliquotaPis, v.AliquotaCofins, v.AliquotaCsll, v.AliquotaInss, v.AliquotaIr})
      if (a > 0) ++reg30;
    reg40 += nota.Genericos.Count();
    servicos += v.ValorServicos;
    deducoes += v.ValorDeducoes;
    iss += v.ValorIss;
    issRetido += v.ValorIssRetido;
    tributos += v.ValorIr + v.ValorCofins + v.ValorPis + v.ValorInss + v.ValorCsll;
    // rps[i] belongs to note i, so both lists must keep the same order. The record is wrapped in a
    // plain tag again, which leaves out whatever attributes or prefix its own element carried.
    registros += "<Reg20Item>" + ConteudoDoRegistroConam(rps[i], "Reg20Item") + "</Reg20Item>";
  }
  if (!ConferirLogin(R)) return;
  registros = AjustarQuebraDeLinha(registros, "");

  std::string regime;
  // Being in the Simples takes precedence over the kind of liability, which is looked at just for
  // the others. This regime alone sends an adhesion date and a rate next to its code.
  if (primeira.OptanteSimplesNacional == TnfseSimNao::snSim) {
    regime = ElementoConam("TipoTrib", "4") +
             ElementoConam("DtAdeSN", FormatDateTime("dd/mm/yyyy", primeira.DataOptanteSimplesNacional)) +
             ElementoConam("AlqIssSN_IP", NumeroDoLote(primeira.Servico.Valores.AliquotaSN));
  } else {
    // Several liabilities share a code: non-incidence, exemption and immunity give "2", and both
    // kinds of suspension give "3". With fixed ISS regime stays empty, and the lot carries no
    // TipoTrib.
    switch (primeira.Servico.ExigibilidadeISS) {
      case TnfseExigibilidadeISS::exiExigivel: regime = ElementoConam("TipoTrib", "1"); break;
      case TnfseExigibilidadeISS::exiNaoIncidencia:
      case TnfseExigibilidadeISS::exiIsencao:
      case TnfseExigibilidadeISS::exiImunidade: regime = ElementoConam("TipoTrib", "2"); break;
      case TnfseExigibilidadeISS::exiSuspensaDecisaoJudicial:
      case TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo: regime = ElementoConam("TipoTrib", "3"); break;
      case TnfseExigibilidadeISS::exiExportacao: regime = ElementoConam("TipoTrib", "5"); break;
      case TnfseExigibilidadeISS::exiISSFixo: break;
    }
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // The totals are added up as doubles and rounded when written: services of 100.50 and 0.25 give
  // ValorNFS "100,75". QtdReg40 is left out when the notes have no additional fields, whereas the
  // other counts and totals are written even at zero.
  const std::string reg90 =
      TElementoXml("Reg90").Xml(ElementoConam("QtdRegNormal", std::to_string(n)) +
                                ElementoConam("ValorNFS", NumeroDoLote(servicos)) +
                                ElementoConam("ValorISS", NumeroDoLote(iss)) +
                                ElementoConam("ValorDed", NumeroDoLote(deducoes)) +
                                ElementoConam("ValorIssRetTom", NumeroDoLote(issRetido)) +
                                ElementoConam("QtdReg30", std::to_string(reg30)) +
                                ElementoConam("ValorTributos", NumeroDoLote(tributos)) +
                                (reg40 > 0 ? ElementoConam("QtdReg40", std::to_string(reg40)) : std::string()));
  // The records are joined as ready markup, since they are XML already; passing them as text would
  // turn their tags into content.
  R.ArquivoEnvio = TElementoXml("Sdt_processarpsin")
                       .Xml(Login() + TElementoXml("SDTRPS").Xml(
                                          ElementoConam("Ano", FormatDateTime("yyyy", inicio)) +
                                          ElementoConam("Mes", FormatDateTime("mm", inicio)) +
                                          ElementoConam("CPFCNPJ", e.CNPJ) +
                                          ElementoConam("DTIni", FormatDateTime("dd/mm/yyyy", inicio)) +
                                          ElementoConam("DTFin", FormatDateTime("dd/mm/yyyy", fim)) + regime +
                                          ElementoConam("Versao", "2.00") + "<Reg20>" + registros + "</Reg20>" +
                                          reg90));
}

void TZUReNFSeProviderConam::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  // The protocol is the one TratarRetornoEmitir stored from the answer to the lot; without it
  // there is nothing to ask about, and the login is not even checked.
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  if (!ConferirLogin(R)) return;
  R.ArquivoEnvio = TElementoXml("Sdt_consultaprotocoloin").Xml(ElementoConam("Protocolo", R.Protocolo) + Login());
}

void TZUReNFSeProviderConam::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  if (!ConferirLogin(R)) return;
  // Same content as the situation query under another root element; this answer can bring the
  // notes themselves.
  R.ArquivoEnvio = TElementoXml("Sdt_consultanotasprotocoloin").Xml(ElementoConam("Protocolo", R.Protocolo) + Login());
}

void TZUReNFSeProviderConam::PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  const TInfConsultaLinkNFSe& i = R.InfConsultaLinkNFSe;
  // The checks form one chain, so a request with several gaps reports the first alone, and the
  // next one shows up on the following try. A competence or an RPS number of zero counts as not
  // filled in.
  if (i.Competencia == 0) AdicionarMensagem(R.Erros, X131);
  else if (i.NumeroNFSe.empty()) AdicionarMensagem(R.Erros, X108);
  else if (i.SerieNFSe.empty()) AdicionarMensagem(R.Erros, X112);
  else if (i.NumeroRps == 0) AdicionarMensagem(R.Erros, X102);
  else if (i.SerieRps.empty()) AdicionarMensagem(R.Erros, X103);
  if (R.Erros.Count() > 0 || !ConferirLogin(R)) return;
  // The month goes out as a plain number, "3" for March, unlike the lot's Mes, which is written
  // with two digits as "03".
  R.ArquivoEnvio =
      TElementoXml("SDT_IMPRESSAO_IN")
          .Xml(Login(true) +
               TElementoXml("Nota").Xml(ElementoConam("Competencia_Mes", std::to_string(StrToIntDef(FormatDateTime("m", i.Competencia), 0))) +
                                        ElementoConam("Competencia_Ano", FormatDateTime("yyyy", i.Competencia)) +
                                        ElementoConam("RPS_Serie", i.SerieRps) +
                                        ElementoConam("RPS_Numero", std::to_string(i.NumeroRps)) +
                                        ElementoConam("Nota_Serie", i.SerieNFSe) + ElementoConam("Nota_Numero", i.NumeroNFSe)));
}

void TZUReNFSeProviderConam::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  // The note is identified by its own number and series together with those of its RPS, and its
  // value is required too: zero is refused as missing. As in the link query, the first gap found
  // is the one reported.
  if (c.NumeroNFSe.empty()) AdicionarMensagem(R.Erros, X108);
  else if (c.SerieNFSe.empty()) AdicionarMensagem(R.Erros, X112);
  else if (c.NumeroRps == 0) AdicionarMensagem(R.Erros, X102);
  else if (c.SerieRps.empty()) AdicionarMensagem(R.Erros, X103);
  else if (c.ValorNFSe == 0) AdicionarMensagem(R.Erros, X113);
  else if (c.MotCancelamento.empty()) AdicionarMensagem(R.Erros, X110);
  if (R.Erros.Count() > 0 || !ConferirLogin(R)) return;
  // ValorNota uses the form with a point, so 0.5 goes as ".50", where the lot would have a comma.
  // PodeCancelarGuia is a constant "S" and does not depend on the caller's data.
  R.ArquivoEnvio = TElementoXml("Sdt_cancelanfe")
                       .Xml(Login() + TElementoXml("Nota").Xml(
                                          ElementoConam("SerieNota", c.SerieNFSe) + ElementoConam("NumeroNota", c.NumeroNFSe) +
                                          ElementoConam("SerieRPS", c.SerieRps) +
                                          ElementoConam("NumeroRps", std::to_string(c.NumeroRps)) +
                                          ElementoConam("ValorNota", ValorNotaConam(c.ValorNFSe)) +
                                          ElementoConam("MotivoCancelamento", c.MotCancelamento) +
                                          ElementoConam("PodeCancelarGuia", "S")));
}

// -- Answers ----------------------------------------------------------------------------------

void TZUReNFSeProviderConam::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                 const std::string&, const std::string&) {
  // Sorts the system's messages into errors and alerts. The names of group and item passed by the
  // callers are ignored, as the layout's own are fixed here.
  if (!ANode) return;
  const TZUReXmlNode* lista = ObterFilho(ANode, "Messages");
  // Without a Messages group the Message elements are looked for directly under the node.
  if (!lista) lista = ANode;
  for (const TZUReXmlNode* m : lista->Childrens().FindAllAnyNs("Message")) {
    const std::string id = ObterTextoFilho(m, "Id");
    // These two ids confirm success and are skipped; recorded as errors, they would make a good
    // answer look like a failure.
    if (id == "OK" || id == "EXITO") continue;
    // The acceptance of a file is worth showing but is no failure, so it becomes an alert. Every
    // id not named here, an empty one included, counts as an error.
    TNFSeEventoCollectionItem& e = id == "Arquivo Aceito" ? *R.Alertas.New() : *R.Erros.New();
    e.Codigo = id;
    e.Descricao = ObterTextoFilho(m, "Description");
  }
}

// Common frame of the answer handlers: parses the answer and hands its root to Ler. The document
// lives just for that call, so Ler must copy what it needs and keep no node pointers. Without a
// root Ler is not called.
void TZUReNFSeProviderConam::LerRespostaConam(TNFSeWebserviceResponse& R,
                                              const std::function<void(const TZUReXmlNode*)>& Ler) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    if (doc.Root()) Ler(doc.Root());
  });
}

void TZUReNFSeProviderConam::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaConam(R, [&](const TZUReXmlNode* raiz) {
    LerMensagensRetorno(raiz, R, "Messages", "Message");
    // Kept for the later queries, which refuse to run without a protocol.
    R.Protocolo = ObterTextoFilho(raiz, "Protocolo");
  });
}

void TZUReNFSeProviderConam::TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  LerRespostaConam(R, [&](const TZUReXmlNode* raiz) {
    LerMensagensRetorno(raiz, R, "Messages", "Message");
    R.Protocolo = ObterTextoFilho(raiz, "PrtCSerRps");
    R.Situacao = ObterTextoFilho(raiz, "PrtXSts");
    // The raw code stays in R.Situacao in any case, and the description is filled when the table
    // knows it: "4" gives "Lote Processado com Aviso", an unknown code a blank text.
    bool ok = false;
    const TSituacaoLoteRps s = StrToSituacaoLoteRps(ok, R.Situacao);
    R.DescSituacao = ok ? SituacaoLoteRpsToDescr(s) : std::string();
  });
}

void TZUReNFSeProviderConam::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRespostaConam(R, [&](const TZUReXmlNode* raiz) {
    LerMensagensRetorno(raiz, R, "Messages", "Message");
    const TZUReXmlNode* notasXml = ObterFilho(raiz, "XML_Notas");
    // An answer without this group is not an error in itself; the messages read above say what
    // there is to say. A group present but without Reg20 is reported as X203.
    if (!notasXml) return;
    const TZUReXmlNode* reg20 = ObterFilho(notasXml, "Reg20");
    if (!reg20) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    TNotasFiscais& notas = Owner()->NotasFiscais();
    for (const TZUReXmlNode* item : reg20->Childrens().FindAllAnyNs("Reg20Item")) {
      const std::string numeroRps = ObterTextoFilho(item, "NumRps");
      // The Reg20 around the record is what makes the reader take it for an issued note; a bare
      // Reg20Item would be read as an RPS.
      const std::string registro = "<Reg20>" + item->OuterXml() + "</Reg20>";
      // A record that cannot be read is that record's error, and the others are still stored:
      // it is read on its own first, so that it leaves neither a half-read note nor a note of
      // the component cleared.
      try {
        TNFSe prova;
        auto leitor = CriarLeitorXml(prova);
        leitor->SetArquivo(registro);
        leitor->LerXml();
      } catch (const std::exception& e) {
        TNFSeEventoCollectionItem& erro = *R.Erros.New();
        erro.Descricao = "RPS " + numeroRps + ": " + e.what();
        continue;
      }
      {
        // The record goes to the component's note with that RPS number, now that the trial reading
        // has succeeded. If no note comes back, the record gets no summary and is not saved.
        TNotaFiscal* nota = CarregarXmlNfse(notas.FindByRps(numeroRps), registro, R);
        if (!nota) continue;
        const TNFSe& n = nota->NFSe();
        // The summary is filled from the loaded note and not from the XML, so it shows the values
        // as the model holds them.
        TNFSeResumoCollectionItem& r = *R.Resumos.New();
        r.NumeroNota = n.Numero;
        r.SerieNota = n.SeriePrestacao;
        r.NumeroRps = n.IdentificacaoRps.Numero;
        r.SerieRps = n.IdentificacaoRps.Serie;
        r.Data = n.DataEmissao;
        r.Link = n.Link;
        r.CodigoVerificacao = n.CodigoVerificacao;
        r.Situacao = StatusNFSeToStr(n.SituacaoNfse);
        SalvarXmlNfse(*nota);
      }
    }
  });
}

void TZUReNFSeProviderConam::TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  LerRespostaConam(R, [&](const TZUReXmlNode* raiz) {
    // Success has to be stated: a value other than "true", whatever its case, or a missing element
    // leads to the branch for refusals and leaves R.Link untouched.
    if (!SameText(Trim(ObterTextoFilho(raiz, "Sucesso")), "true")) {
      LerMensagensRetorno(raiz, R, "Messages", "Message");
      // A refusal is one whatever it says.
      if (R.Erros.Count() == 0) {
        TNFSeEventoCollectionItem& e = *R.Erros.New();
        e.Descricao = "O sistema respondeu Sucesso \"false\" sem informar o erro.";
      }
      return;
    }
    const TZUReXmlNode* lista = ObterFilho(raiz, "Lista_Notas");
    const TZUReXmlNode* nota = ObterFilho(lista, "Nota");
    if (!lista) return;
    if (!nota) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // The request asked for a single note, so one Nota is looked up and its address taken.
    R.Link = ObterTextoFilho(nota, "LinkImpressao");
  });
}

void TZUReNFSeProviderConam::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaConam(R, [&](const TZUReXmlNode* raiz) {
    // No separate flag of success is read here: a refusal shows itself as an error taken from the
    // messages.
    LerMensagensRetorno(raiz, R, "Messages", "Message");
    R.Protocolo = ObterTextoFilho(raiz, "PrtCSerRps");
  });
}

}  // namespace tarvo::nfse
