/*
 * Talks to a SOAP service in four operations: issuing a token, issuing notes, querying by number
 * and cancelling. A Preparar method builds the request's inner XML in ArquivoEnvio, or records one
 * error and returns without building it when a required value is missing; the matching Tratar
 * method parses ArquivoRetorno, taking the messages first and the data after them. Sending works
 * on the whole list of notes: GerarMsgDadosEmitir fills FpEnvios, then TratarRetornoEmitir reads
 * the first answer and sends the remaining entries itself, so the two must run in that order on
 * the same provider.
 */
#include "nfse/providers/siappa/ZUReNFSeProviderSiappa.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/siappa/NFSeR_Siappa.h"
#include "nfse/providers/siappa/NFSeW_Siappa.h"

namespace tarvo::nfse {

namespace {

constexpr const char* kCorrecaoTokenSiappa =
    "Gere um novo token (GerarToken) e informe-o em Emitente.WSChaveAutoriz antes de repetir a operação.";
constexpr const char* kSemInformacoesSiappa = "Webservice não retornou informações";

// The namespace travels inside the element's name: "ws_gera_token" gives an opening
// "ws_gera_token.Execute" with its xmlns, and "ws_gera_token.ExecuteResponse" as the tag to find
// in the answer. The procedure's name must therefore come bare, without either suffix.
TOperacaoWSNFSe OperacaoSiappa(TMetodo metodo, const std::string& procedimento) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.Elemento = procedimento + ".Execute xmlns=\"issqnwebev3v2\"";
  o.Dados = TDadosMsgNFSe::dmXml;
  o.TagsRetorno = {procedimento + ".ExecuteResponse"};
  return o;
}

// A date and time as the service writes it, day first; 0 when there is none.
TDateTime DataHoraSiappa(const TZUReXmlNode* pai, const std::string& nome) {
  const std::string texto = ObterTextoFilho(pai, nome);
  return texto.empty() ? 0 : LerDataHora(texto, "DD/MM/YYYY");
}

}  // namespace

const TServicoWSNFSe& ServicoSiappa() {
  using M = TMetodo;
  // Built at the first call and kept until the program ends, so a caller may hold on to the
  // reference. The initialisation of a local static is thread-safe.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    TOperacaoWSNFSe token = OperacaoSiappa(M::tmGerarToken, "ws_gera_token");
    // The token the service hands out is a secret the settings may not hold yet.
    token.ElementosSecretos = {"Ws_000_out_token"};
    r.Operacoes = {token, OperacaoSiappa(M::tmRecepcionarSincrono, "ws_gera_nfse_token"),
                   OperacaoSiappa(M::tmConsultarNFSe, "ws_consulta_nfse_token"),
                   OperacaoSiappa(M::tmCancelarNFSe, "ws_cancela_nfse_token")};
    r.TratamentoRetorno = {&TextoNoEncodingDeclaradoNFSe, &PaginaHtmlComoTextoNFSe,        &ExtrairBodyNFSe,
                           &RemoverIdentacao,          &RemoverCaracteresDesnecessarios, &TextoComoErrosNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderSiappa::TZUReNFSeProviderSiappa(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderSiappa::~TZUReNFSeProviderSiappa() = default;

void TZUReNFSeProviderSiappa::Configuracao() {
  // The base runs first so that the assignments below override what it sets.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  g.Autenticacao.RequerLogin = true;
  g.Autenticacao.RequerChaveAutorizacao = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  // Its lots go synchronously: that is the sending the settings show.
  d.EnviarLoteSincrono = d.ConsultarNfse = d.CancelarNfse = d.GerarToken = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  using M = TMetodo;
  // The same four operations appear here, in the flags above and in ServicoSiappa's Operacoes. An
  // operation added to or taken from one of them needs the same change in the others.
  g.Oferecidas = {M::tmRecepcionarSincrono, M::tmGerarToken, M::tmConsultarNFSe, M::tmCancelarNFSe};
  ConfigSchemas().Validar = false;
}

// The RPS passes unchanged; GerarMsgDadosEmitir removes the declaration and treats the line breaks
// itself.
std::string TZUReNFSeProviderSiappa::PrepararRpsParaLote(const std::string& xml) { return xml; }

// The three codes keep their places even when one is empty: with no provider's code, two blanks
// stand between the service's and the taker's.
std::string TZUReNFSeProviderSiappa::CidadesDoLocal(const TNFSe& ANota) {
  return ANota.Servico.CodigoMunicipio + " " + ANota.Prestador.Endereco.CodigoMunicipio + " " +
         ANota.Tomador.Endereco.CodigoMunicipio;
}

// Homologation alone gives "T"; another value of the enumeration gives "D".
std::string TZUReNFSeProviderSiappa::OpcaoExecucao(TZUReTipoAmbiente AAmbiente) {
  return AAmbiente == TZUReTipoAmbiente::taHomologacao ? "T" : "D";
}

// Works from the configured environment's numeric code: 1 gives "D" and every other code gives
// "T".
std::string TZUReNFSeProviderSiappa::OpcaoExecucao() const {
  return Owner()->Configuracoes().WebServices().AmbienteCodigo() == 1 ? "D" : "T";
}

std::string TZUReNFSeProviderSiappa::AjustarQuebraDeLinha(const std::string& Texto, const std::string&) {
  // A text of blanks alone goes back as it came, not trimmed.
  if (Trim(Texto).empty()) return Texto;
  // The line break after the document's last tag is none of its text: it would stand as
  // character data inside the procedure's element.
  return StringReplace(StringReplace(StringReplace(Trim(Texto), "\r\n", "\n"), "\r", "\n"), "\n", "&#10;");
}

// The prefix makes the field names, so "ws_003_in" gives "ws_003_in_prest_insc_seq". The CNPJ goes
// as digits only, however it is punctuated in the settings. PrepararGerarToken does not use this
// method, because its request has no token field yet.
std::string TZUReNFSeProviderSiappa::Identificacao(const std::string& p) const {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return TElementoXml(p + "_prest_insc_seq").Texto(e.WSUser) + TElementoXml(p + "_prest_cnpj").Texto(OnlyNumbers(e.CNPJ)) +
         TElementoXml(p + "_prest_ws_senha").Texto(e.WSSenha) +
         TElementoXml(p + "_prest_ws_token").Texto(e.WSChaveAutoriz);
}

// -- Messages ------------------------------------------------------------------------------------

void TZUReNFSeProviderSiappa::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  // Without a node no error is added, so the callers test the root or its record again afterwards.
  if (!ANode) return;
  auto adicionar = [&](const std::string& codigo, const std::string& mensagem) {
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Codigo = codigo;
    e.Descricao = mensagem;
    // The advice to get a new token is attached by the message's wording, not by its code.
    if (TokenExpiradoNFSe(mensagem)) e.Correcao = kCorrecaoTokenSiappa;
  };
  // An answer that came as text or JSON, in the clean-up's own document.
  if (ANode->LocalName() == "a") {
    if (const TZUReXmlNode* erros = ObterFilho(ANode, "erros"))
      for (const TZUReXmlNode* e : erros->Childrens().FindAllAnyNs("erro"))
        adicionar(ObterTextoFilho(e, "codigo"), ObterTextoFilho(e, "descricao"));
    // Such an answer has no records, so the prefix and the tag are not used for it.
    return;
  }
  const std::string& p = AListTag;
  for (const TZUReXmlNode* m : ANode->Childrens().FindAllAnyNs(AMessageTag)) {
    // The token answer is why the second field is tried: a filled "_out_token" differs from "N"
    // and counts as success, while an empty one falls through to "N" and becomes an error. A
    // status of "S" adds nothing. Several matching children are judged one by one.
    std::string status = ObterTextoFilho(m, p + "_out_status_retorno");
    if (status.empty()) status = ObterTextoFilho(m, p + "_out_token");
    if (status.empty()) status = "N";
    if (status == "N") adicionar(ObterTextoFilho(m, p + "_out_codigo_retorno"), ObterTextoFilho(m, p + "_out_msg_retorno"));
  }
}

// -- Issue ---------------------------------------------------------------------------------------

void TZUReNFSeProviderSiappa::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse&) {
  // The procedure takes one RPS: each note goes in a request of its own, the first through the
  // template, the others from the answer step, so that every answer reaches its own note.
  FpEnvios.clear();
  // Entry i of FpEnvios belongs to note i of this list, and TratarRetornoEmitir pairs them by that
  // index. The order of the notes must not change between the two methods. The XML declaration is
  // removed because it may not stand inside another element.
  TNotasFiscais& notas = Owner()->NotasFiscais();
  for (int i = 0; i < notas.Count(); ++i)
    FpEnvios.push_back(AjustarQuebraDeLinha(ExcluirDeclaracaoXml(notas.Items(i)->XmlRps()), ""));
  // With no notes the request stays empty, and TratarRetornoEmitir then returns without reading
  // anything.
  R.ArquivoEnvio = FpEnvios.empty() ? std::string() : FpEnvios.front();
}

// Expects this note's answer already in R.ArquivoRetorno. R collects the errors of the whole
// batch, so the count taken on entry separates this note's errors from those of the notes before
// it.
void TZUReNFSeProviderSiappa::LerRetornoNota(TNFSeEmiteResponse& R, TNotaFiscal* ANota, const std::string& APrefixo) {
  const int antes = R.Erros.Count();
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, R, "ws_001", "Sdt_ws_001_out_gera_nfse_token");
    // The record is looked up even after an error was added, because its absence needs a message
    // of its own when nothing else explains it.
    const TZUReXmlNode* nfse = raiz ? ObterFilho(raiz, "Sdt_ws_001_out_gera_nfse_token") : nullptr;
    if (!nfse) {
      // An answer without its record issued nothing, whatever else it says.
      if (R.Erros.Count() == antes) AdicionarMensagem(R.Erros, X203);
      return;
    }
    // A refused note keeps the number, code and link it had, and R keeps those of the note before
    // it.
    if (R.Erros.Count() > antes) return;
    // R has room for one note, so after a batch these fields hold the last one issued. Each note
    // receives its own copy below.
    R.NumeroNota = ObterTextoFilho(nfse, "ws_001_out_nfse_numero");
    R.Data = DataHoraSiappa(nfse, "ws_001_out_nfse_data_hora");
    R.CodigoVerificacao = ObterTextoFilho(nfse, "ws_001_out_nfse_cod_validacao");
    R.Link = ObterTextoFilho(nfse, "ws_001_out_nfse_url_emissao");
    if (!ANota || R.NumeroNota.empty()) return;
    TNFSe& n = ANota->NFSe();
    n.Numero = R.NumeroNota;
    n.CodigoVerificacao = R.CodigoVerificacao;
    n.Link = R.Link;
    n.SituacaoNfse = TStatusNFSe::snNormal;
  });
  if (APrefixo.empty()) return;
  // With antes = 2 and three errors now in the list, only the item at index 2 gets the prefix.
  // Starting at 0 would prefix the earlier notes' errors a second time.
  for (int i = antes; i < R.Erros.Count(); ++i) R.Erros.Items(i)->Descricao.insert(0, APrefixo);
}

void TZUReNFSeProviderSiappa::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  // The smaller of the two counts keeps both indexes in range if the list of notes changed after
  // the requests were built.
  const std::size_t total = std::min<std::size_t>(FpEnvios.size(), static_cast<std::size_t>(notas.Count()));
  // The errors name their RPS only in a batch, as in "RPS 15: ...". For a single note the prefix
  // is empty and the message stays as the service wrote it.
  auto prefixo = [&](std::size_t i) {
    return total > 1 ? "RPS " + notas.Items(static_cast<int>(i))->NFSe().IdentificacaoRps.Numero + ": " : std::string();
  };
  if (total == 0) return;
  // The first answer is read before the loop, which overwrites R.ArquivoRetorno with each later
  // one.
  LerRetornoNota(R, notas.Items(0), prefixo(0));
  // A refusal by the service does not end the loop: LerRetornoNota records it and the next note is
  // still sent. An exception while calling does end it.
  for (std::size_t i = 1; i < total; ++i) {
    TNotaFiscal* nota = notas.Items(static_cast<int>(i));
    try {
      std::unique_ptr<TZUReNFSeXWebservice> ws = CriarServiceClient(TMetodo::tmRecepcionarSincrono);
      // Lot 7 and RPS 15 give "7-15", which tells the requests of one batch apart.
      ws->SetPrefixo(R.NumeroLote + "-" + nota->NFSe().IdentificacaoRps.Numero);
      R.ArquivoRetorno = ws->RecepcionarSincrono(ConfigMsgDados().DadosCabecalho, FpEnvios[i]);
    } catch (const std::exception& e) {
      // The service is out of reach: the notes after this one are not sent.
      AdicionarMensagem(R.Erros, X999, e.what())->Descricao.insert(0, prefixo(i));
      break;
    }
    LerRetornoNota(R, nota, prefixo(i));
  }
}

// -- Token ---------------------------------------------------------------------------------------

void TZUReNFSeProviderSiappa::PrepararGerarToken(TNFSeGerarTokenResponse& R) {
  // Clearing comes first, since it would otherwise wipe the errors added below.
  R.Clear();
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  if (e.WSUser.empty()) {
    AdicionarMensagem(R.Erros, X119);
    return;
  }
  if (e.WSSenha.empty()) {
    AdicionarMensagem(R.Erros, X120);
    return;
  }
  // Four sibling elements without a common parent. The names begin with a capital "Ws", unlike
  // those of the other operations.
  R.ArquivoEnvio = TElementoXml("Ws_000_in_prest_insc_seq").Texto(e.WSUser) +
                   TElementoXml("Ws_000_in_prest_cnpj").Texto(OnlyNumbers(e.CNPJ)) +
                   TElementoXml("Ws_000_in_prest_ws_senha").Texto(e.WSSenha) +
                   TElementoXml("Ws_000_in_opc_execucao").Texto(OpcaoExecucao());
}

void TZUReNFSeProviderSiappa::TratarRetornoGerarToken(TNFSeGerarTokenResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    // The wrapper gives the answer a single root of our own, so that both a text answer "a" and
    // the ExecuteResponse element are its children. LerMensagensRetorno searches a node's children
    // and would miss the response if it were the root. The declaration must go because it cannot
    // stand inside the wrapper.
    doc.LoadFromXml("<retorno>" + ExcluirDeclaracaoXml(R.ArquivoRetorno) + "</retorno>");
    const TZUReXmlNode* raiz = doc.Root();
    if (const TZUReXmlNode* texto = ObterFilho(raiz, "a")) {
      // The node "a" itself is passed, because LerMensagensRetorno recognises a text answer by the
      // name of the node it receives.
      LerMensagensRetorno(texto, R, "", "");
      return;
    }
    LerMensagensRetorno(raiz, R, "Ws_000", "ws_gera_token.ExecuteResponse");
    const TZUReXmlNode* resposta = ObterFilho(raiz, "ws_gera_token.ExecuteResponse");
    // Without its element the answer holds no token: that is what the caller asked for.
    if (!resposta) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X213);
      return;
    }
    if (R.Erros.Count() > 0) return;
    R.Token = ObterTextoFilho(resposta, "Ws_000_out_token");
    R.DataExpiracao = DataHoraSiappa(resposta, "Ws_000_out_data_expiracao");
    // An empty token without a status already became an error above. This line covers a status
    // other than "N" that came with no token.
    if (R.Token.empty()) AdicionarMensagem(R.Erros, X213);
  });
}

// -- Query by number -----------------------------------------------------------------------------

void TZUReNFSeProviderSiappa::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& c = R.InfConsultaNFSe;
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // The conditions are tried in order and the first one that holds picks the single message, so a
  // user who left out several values learns of them one at a time. A date of 0 counts as not
  // given.
  const TMensagemNFSe* falta = c.DataInicial == 0       ? &X115
                               : c.NumeroIniNFSe.empty()  ? &X108
                               : c.CodServ.empty()        ? &X123
                               : c.CodVerificacao.empty() ? &X117
                               : e.WSUser.empty()         ? &X119
                               : e.WSSenha.empty()        ? &X120
                                                          : nullptr;
  if (falta) {
    AdicionarMensagem(R.Erros, *falta);
    return;
  }
  R.Metodo = TMetodo::tmConsultarNFSe;
  const std::string p = "ws_003_in";
  // The service finds the note by year and month, number, activity and validation code. The year
  // and month come from DataInicial, so 10 May 2023 gives 2023 and month 05; it must fall in the
  // note's own month.
  R.ArquivoEnvio = TElementoXml("Sdt_ws_003_in_cons_nfse_token")
                       .Xml(Identificacao(p) + TElementoXml(p + "_nfse_ano").Texto(FormatDateTime("yyyy", c.DataInicial)) +
                            TElementoXml(p + "_nfse_mes").Texto(FormatDateTime("mm", c.DataInicial)) +
                            TElementoXml(p + "_nfse_numero").Texto(c.NumeroIniNFSe) +
                            TElementoXml(p + "_nfse_cod_especie").Texto("10") +
                            TElementoXml(p + "_nfse_cod_atividade").Texto(c.CodServ) +
                            TElementoXml(p + "_nfse_cod_validacao").Texto(c.CodVerificacao) +
                            TElementoXml(p + "_nfse_opcao_envio_e_mail").Texto("N") +
                            TElementoXml(p + "_opcao_execucao").Texto(OpcaoExecucao()));
}

void TZUReNFSeProviderSiappa::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, R, "ws_003", "Sdt_ws_003_out_cons_nfse_token");
    // The errors of a text answer are already in R, and the missing-record message below would
    // only hide them.
    if (raiz && raiz->LocalName() == "a") return;
    const TZUReXmlNodeArray registros =
        raiz ? raiz->Childrens().FindAllAnyNs("Sdt_ws_003_out_cons_nfse_token") : TZUReXmlNodeArray{};
    // A missing root ends here too, as an empty list.
    if (registros.empty()) {
      AdicionarMensagem(R.Erros, X803, kSemInformacoesSiappa);
      return;
    }
    for (const TZUReXmlNode* r : registros) {
      const std::string numero = ObterTextoFilho(r, "ws_003_out_nfse_numero");
      // A record without a number, such as one that carries just an error message, has no note to
      // load.
      if (numero.empty()) continue;
      // A note already in the list with this number is handed over for loading. The result can be
      // null, which is tested below, after R has taken its values.
      TNotaFiscal* nota = CarregarXmlNfse(Owner()->NotasFiscais().FindByNFSe(numero), r->OuterXml(), R);
      R.NumeroNota = numero;
      R.Data = DataHoraSiappa(r, "ws_003_out_nfse_data_hora");
      R.Link = StringReplace(ObterTextoFilho(r, "ws_003_out_nfse_url_emissao"), "&amp;", "&");
      if (!nota) continue;
      TNFSe& n = nota->NFSe();
      // The record fills what loading left blank and does not replace what the note already has.
      if (n.Numero.empty()) n.Numero = numero;
      if (n.Link.empty()) n.Link = R.Link;
      if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = ObterTextoFilho(r, "ws_003_out_nfse_cod_validacao");
      // The cancelled state is recognised by this phrase in the message, compared in lower case.
      // Without it the note is marked normal, whatever state it had.
      const bool cancelada = LowerCase(ObterTextoFilho(r, "ws_003_out_msg_retorno")).find("nfs-e de teste está cancelada") !=
                             std::string::npos;
      n.StatusRps = cancelada ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
      n.SituacaoNfse = cancelada ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
    }
  });
}

// -- Cancellation --------------------------------------------------------------------------------

void TZUReNFSeProviderSiappa::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // The same order of checks as in the query, with the issue date in place of DataInicial.
  const TMensagemNFSe* falta = c.DataEmissaoNFSe == 0   ? &X122
                               : c.NumeroNFSe.empty()     ? &X108
                               : c.CodServ.empty()        ? &X123
                               : c.CodVerificacao.empty() ? &X117
                               : e.WSUser.empty()         ? &X119
                               : e.WSSenha.empty()        ? &X120
                                                          : nullptr;
  if (falta) {
    AdicionarMensagem(R.Erros, *falta);
    return;
  }
  const std::string p = "ws_002_in";
  // The query's fields without the e-mail option, under the "ws_002_in" prefix.
  R.ArquivoEnvio =
      TElementoXml("Sdt_ws_002_in_canc_nfse_token")
          .Xml(Identificacao(p) + TElementoXml(p + "_nfse_ano").Texto(FormatDateTime("yyyy", c.DataEmissaoNFSe)) +
               TElementoXml(p + "_nfse_mes").Texto(FormatDateTime("mm", c.DataEmissaoNFSe)) +
               TElementoXml(p + "_nfse_numero").Texto(c.NumeroNFSe) + TElementoXml(p + "_nfse_cod_especie").Texto("10") +
               TElementoXml(p + "_nfse_cod_atividade").Texto(c.CodServ) +
               TElementoXml(p + "_nfse_cod_validacao").Texto(c.CodVerificacao) +
               TElementoXml(p + "_opcao_execucao").Texto(OpcaoExecucao()));
}

void TZUReNFSeProviderSiappa::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, R, "ws_002", "Sdt_ws_002_out_canc_nfse_token");
    if (raiz && raiz->LocalName() == "a") return;
    const TZUReXmlNode* c = raiz ? ObterFilho(raiz, "Sdt_ws_002_out_canc_nfse_token") : nullptr;
    if (!c) {
      AdicionarMensagem(R.Erros, X803, kSemInformacoesSiappa);
      return;
    }
    // The message is kept for a refusal as well as for a success.
    R.RetCancelamento.MsgCanc = ObterTextoFilho(c, "ws_002_out_msg_retorno");
    // A filled DataHora marks a cancellation the service accepted. It is the day on which the
    // answer is read, because no date is taken from the answer.
    if (ObterTextoFilho(c, "ws_002_out_status_retorno") == "S") R.RetCancelamento.DataHora = Today();
  });
}

}  // namespace tarvo::nfse
