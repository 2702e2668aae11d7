/*
 * Builds and reads the messages of an RPC-style city service that issues, queries and cancels an
 * NFS-e. A static table gives each operation its SOAP action, and Configuracao declares the same
 * operations as offered. The query and cancellation preparations check the request, then the
 * credentials, and write ArquivoEnvio only when both pass; issuing sends the RPS as the writer
 * made it. Answers are read from ArquivoRetorno and judged by the text of "okk", which must be
 * "OK" for issuing and queries but a link for a cancellation.
 */
#include "nfse/providers/webfisco/ZUReNFSeProviderWebFisco.h"

#include <string>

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
#include "nfse/providers/webfisco/NFSeR_WebFisco.h"
#include "nfse/providers/webfisco/NFSeW_WebFisco.h"

namespace tarvo::nfse {

namespace {

std::string ParametroWebFisco(const std::string& nome, const std::string& valor) {
  // The xsi prefix is used here without being declared, so the envelope around these elements has
  // to declare it; the writer's EnvNfe declares its own.
  return TElementoXml(nome).Atributo("xsi:type", "xsd:string").Texto(valor);
}

TOperacaoWSNFSe OperacaoWebFisco(TMetodo metodo, const std::string& acao) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = "{SoapAction}" + acao;
  o.TagsRetorno = {"return", "item"};
  return o;
}

// "20/05/2024 10:00" style dates of a year-first text and its time.
TDateTime DataHoraRespostaWebFisco(const TZUReXmlNode* raiz) {
  // The parts are cut by position: "2024-05-20" gives 2024, 5 and 20. A day-first "20/05/2024"
  // yields "20/0" as its year, which is no number, so the result is 0, the same as for a missing
  // date.
  const std::string d = StringReplace(Trim(ObterTextoFilho(raiz, "nfedata")), "-", "/");
  if (d.size() < 10) return 0;
  const int ano = StrToIntDef(d.substr(0, 4), 0);
  const int mes = StrToIntDef(d.substr(5, 2), 0);
  const int dia = StrToIntDef(d.substr(8, 2), 0);
  if (ano < 1 || mes < 1 || mes > 12 || dia < 1 || dia > 31) return 0;
  TDateTime r = EncodeDate(ano, mes, dia);
  const std::string h = Trim(ObterTextoFilho(raiz, "nfehora"));
  // The time needs its seconds: "10:00:00" is added to the date, while a shorter "10:00" leaves it
  // at midnight.
  if (h.size() >= 8)
    r += EncodeTime(StrToIntDef(h.substr(0, 2), 0), StrToIntDef(h.substr(3, 2), 0), StrToIntDef(h.substr(6, 2), 0));
  return r;
}

// A text that is no XML (an error page's words) as the status of an answer, under the root "a"
// that the answer extraction takes as it stands: one error with those words.
std::string StatusWebFisco(const std::string& texto) {
  return TElementoXml("okk").Texto(texto);
}

}  // namespace

const TServicoWSNFSe& ServicoWebFisco() {
  using M = TMetodo;
  // Built once, on the first call, and kept for the life of the program, so the reference returned
  // stays valid.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = NameSpacesRpcNFSe();
    // No source gives the systems' action bases: a city whose table gives none is refused
    // before anything is built.
    r.ExigeSoapAction = true;
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &TextoComoGrupoNFSe<&StatusWebFisco>};
    // Issuing is the one operation whose path depends on the environment; the queries and the
    // cancellation name the same path for both.
    r.NomesPorAmbiente = {{"{EnvioWebFisco}", "wsnfeenvia.php/EnvNfe", "wsnfe_teste_homologacao.php/EnvNfe"}};
    r.Operacoes = {OperacaoWebFisco(M::tmGerar, "{EnvioWebFisco}"),
                   OperacaoWebFisco(M::tmConsultarNFSePorRps, "wsnfeconsultaxml.php/ConsultaNfe"),
                   OperacaoWebFisco(M::tmConsultarNFSe, "wsnfeconsultaxml.php/ConsultaNfe"),
                   OperacaoWebFisco(M::tmCancelarNFSe, "wsnfecancela.php/CancelaNfe")};
    return r;
  }();
  return s;
}

TZUReNFSeProviderWebFisco::~TZUReNFSeProviderWebFisco() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderWebFisco::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderWebFisco>(AOwner);
}

void TZUReNFSeProviderWebFisco::Configuracao() {
  // The base goes first because the settings below replace what it leaves.
  TZUReNFSeProviderProprio::Configuracao();
  // Each message: its Codigo and Descricao, or its whole text as the description.
  CamposMensagem = {.Codigo = "Codigo", .Descricao = "Descricao", .DescricaoDoConteudo = true};
  TConfigGeral& g = ConfigGeral();
  g.Identificador = "";
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.UseCertificateHTTP = false;
  g.DetalharServico = true;
  g.Autenticacao.RequerLogin = true;
  // Emptied before the four services are switched on, so that none the base enabled remains. These
  // flags, Oferecidas and the operations of ServicoWebFisco describe the same set and have to
  // change together.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarUnitario = d.ConsultarNfse = d.ConsultarRps = d.CancelarNfse = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmConsultarNFSePorRps, M::tmConsultarNFSe, M::tmCancelarNFSe};
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

void TZUReNFSeProviderWebFisco::PrepararEmitir(TNFSeEmiteResponse& R) {
  // The message names its first item's description: an RPS without items is that RPS's error.
  const TNotasFiscais& notas = Owner()->NotasFiscais();
  // Goes through all the notes before stopping, so one attempt reports each RPS without items. A
  // single such RPS keeps the whole call from reaching the base preparation.
  for (int i = 0; i < notas.Count(); ++i) {
    const TNFSe& n = notas.Items(i)->NFSe();
    if (n.Servico.ItemServico.Count() > 0) continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Descricao = "RPS " + n.IdentificacaoRps.Numero + ": nenhum item de serviço informado.";
  }
  if (R.Erros.Count() > 0) return;
  TZUReNFSeProviderProprio::PrepararEmitir(R);
}

void TZUReNFSeProviderWebFisco::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = Params.Xml;
}

bool TZUReNFSeProviderWebFisco::ConferirCredenciais(TNFSeWebserviceResponse& R) {
  const TConfiguracoesNFSe& c = Owner()->Configuracoes();
  const TEmitenteConfNFSe& e = c.Geral().Emitente();
  // The chain stops at the first missing value, so one call adds at most one error. The result
  // looks at the whole list, however: an error already in R also makes it false.
  if (e.CNPJ.empty()) AdicionarMensagem(R.Erros, X130);
  else if (e.WSUser.empty()) AdicionarMensagem(R.Erros, X119);
  else if (e.WSSenha.empty()) AdicionarMensagem(R.Erros, X120);
  else if (c.Geral().CNPJPrefeitura().empty()) AdicionarMensagem(R.Erros, X133);
  return R.Erros.Count() == 0;
}

std::string TZUReNFSeProviderWebFisco::ParametrosIniciais() const {
  const TConfiguracoesNFSe& c = Owner()->Configuracoes();
  const TEmitenteConfNFSe& e = c.Geral().Emitente();
  return ParametroWebFisco("usuario", Trim(e.WSUser)) + ParametroWebFisco("pass", Trim(e.WSSenha)) +
         ParametroWebFisco("prf", c.Geral().CNPJPrefeitura()) + ParametroWebFisco("usr", Trim(e.CNPJ));
}

void TZUReNFSeProviderWebFisco::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  if (!ConferirCredenciais(R)) return;
  // "tipo" tells the service how to read "ctr": 2 makes it an RPS number, 1 an NFS-e number.
  R.ArquivoEnvio = TElementoXml("ConsultaNfe")
                       .Xml(ParametrosIniciais() + ParametroWebFisco("ctr", R.NumeroRps) + ParametroWebFisco("tipo", "2"));
}

void TZUReNFSeProviderWebFisco::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // Only the initial number is used: the query asks for a single note, not a range.
  if (R.InfConsultaNFSe.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (!ConferirCredenciais(R)) return;
  R.Metodo = TMetodo::tmConsultarNFSe;
  R.ArquivoEnvio = TElementoXml("ConsultaNfe")
                       .Xml(ParametrosIniciais() + ParametroWebFisco("ctr", R.InfConsultaNFSe.NumeroIniNFSe) +
                            ParametroWebFisco("tipo", "1"));
}

void TZUReNFSeProviderWebFisco::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty() && c.NumeroRps == 0) {
    AdicionarMensagem(R.Erros, X134);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  if (!ConferirCredenciais(R)) return;
  // The RPS number wins when both are given: RPS 15 with NFS-e "900" sends "ctr" 15 and "tipo" 2.
  // Zero means no RPS number.
  const bool porRps = c.NumeroRps != 0;
  R.ArquivoEnvio = TElementoXml("CancelaNfe")
                       .Xml(ParametrosIniciais() +
                            ParametroWebFisco("ctr", porRps ? std::to_string(c.NumeroRps) : c.NumeroNFSe) +
                            ParametroWebFisco("tipo", porRps ? "2" : "1") + ParametroWebFisco("obs", c.MotCancelamento));
}

bool TZUReNFSeProviderWebFisco::LerSituacao(const TZUReXmlNode* raiz, TNFSeWebserviceResponse& R) {
  R.Situacao = ObterTextoFilho(raiz, "okk");
  // The comparison is exact, case included. Any other text becomes the error's description, since
  // Configuracao sets DescricaoDoConteudo.
  if (R.Situacao == "OK") return true;
  LerMensagensRetorno(raiz, R, "", "okk");
  // An answer without its status succeeded no more than one that says otherwise.
  if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
  return false;
}

void TZUReNFSeProviderWebFisco::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    // The result is not needed, as a refusal is already in R.Erros. No note number is taken from
    // this answer; LerConsulta reads it from a query's.
    LerSituacao(doc.Root(), R);
  });
}

void TZUReNFSeProviderWebFisco::LerConsulta(TNFSeWebserviceResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    // The status is kept while the fields below are read, so even a refused query fills the
    // response with whatever the answer carried.
    const bool ok = LerSituacao(raiz, R);
    R.NumeroRps = ObterTextoFilho(raiz, "nfenumerorps");
    R.NumeroNota = ObterTextoFilho(raiz, "nfenumero");
    R.Data = DataHoraRespostaWebFisco(raiz);
    R.CodigoVerificacao = ObterTextoFilho(raiz, "nfeautenticacao");
    // A link still escaped after parsing is unescaped here: "a=1&amp;b=2" becomes "a=1&b=2".
    R.Link = StringReplace(ObterTextoFilho(raiz, "nfelink"), "&amp;", "&");
    if (UpperCase(ObterTextoFilho(raiz, "nfestatus")) == "SIM") R.DescSituacao = "NFSe Cancelada";
    // A refusal carries no NFS-e: no note is changed by it.
    if (!ok) return;
    TNotasFiscais& notas = Owner()->NotasFiscais();
    // The RPS number is tried first, and the NFS-e number only when that finds no note.
    TNotaFiscal* nota = R.NumeroRps.empty() ? nullptr : notas.FindByRps(R.NumeroRps);
    if (!nota && !R.NumeroNota.empty()) nota = notas.FindByNFSe(R.NumeroNota);
    if (TNotaFiscal* n = CarregarXmlNfse(nota, raiz->OuterXml(), R)) SalvarXmlNfse(*n);
  });
}

void TZUReNFSeProviderWebFisco::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) { LerConsulta(R); }

void TZUReNFSeProviderWebFisco::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) { LerConsulta(R); }

void TZUReNFSeProviderWebFisco::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    TRetCancelamento& c = R.RetCancelamento;
    // A successful cancellation answers with a link in "okk" instead of "OK", so LerSituacao would
    // take it for a refusal.
    c.MsgCanc = ObterTextoFilho(raiz, "okk");
    c.Link = StringReplace(c.MsgCanc, "&amp;", "&");
    const std::string inicio = LowerCase(c.Link.substr(0, 5));
    if (inicio == "https" || inicio == "http:" || inicio.rfind("www.", 0) == 0) {
      c.Sucesso = "SIM";
      return;
    }
    c.Sucesso = "NÃO";
    // The refusal's words were copied into Link for the test; they stay in MsgCanc alone.
    c.Link.clear();
    LerMensagensRetorno(raiz, R, "", "okk");
    if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X209);
  });
}

}  // namespace tarvo::nfse
