/*
 * Configures the provider for EL's SOAP service, builds its request messages and reads its answers
 * back into the responses and the loaded notes. Emission wraps the inherited one in a login and a
 * logout: AbreSessao stores the hash in FPHash, GerarMsgDadosEmitir puts it in the batch message,
 * and FechaSessao sends it a last time and clears it, so that order is fixed. The consultations
 * and the cancellation come in pairs, a Preparar method that writes ArquivoEnvio and a
 * TratarRetorno method that reads ArquivoRetorno. The readers start in LerRetornoEL, which also
 * collects the service's messages as errors. Notes found in an answer are matched to the loaded
 * ones by number and rebuilt through GerarXmlNfse.
 */
#include "nfse/providers/el/ZUReNFSeProviderEL.h"

#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/el/NFSeR_EL.h"
#include "nfse/providers/el/NFSeW_EL.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoEL() {
  // Built once, on the first call, and kept until the program ends; Configuracao hands out its
  // address, so it must stay static.
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enSoap11;
    s.MimeType = "text/xml";
    s.UseOuterXml = true;
    // The login and the logout are described here with the others because Trocar also creates its
    // client by method.
    for (M m : {M::tmRecepcionar, M::tmConsultarLote, M::tmConsultarSituacao, M::tmConsultarNFSePorRps,
                M::tmConsultarNFSe, M::tmCancelarNFSe, M::tmAbrirSessao, M::tmFecharSessao}) {
      TOperacaoWSNFSe o;
      o.Metodo = m;
      // Following return makes the transport read the answer, so a fault answered under HTTP
      // 200 is an error too.
      o.TagsRetorno = {"return"};
      // The batch and the logout both carry the session's hash in this element, see
      // GerarMsgDadosEmitir and PrepararFecharSessao.
      if (m == M::tmRecepcionar || m == M::tmFecharSessao) o.ElementosSecretos = {"hashIdentificador"};
      // In the login it is the answer that holds the hash: TratarRetornoAbrirSessao takes it from
      // return's own text.
      if (m == M::tmAbrirSessao) o.ElementosSecretos = {"return"};
      s.Operacoes.push_back(std::move(o));
    }
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &CargaReturnNFSe};
    return s;
  }();
  return servico;
}

namespace {

using SL = TSituacaoLoteRps;
// Read in both directions, by SituacaoLoteRpsToStr and StrToSituacaoLoteRps, so each code and each
// value must stay unique.
constexpr TCodigoNFSe<SL> kSituacaoLoteEL[] = {{SL::sLoteNaoProcessado, "1"},
                                             {SL::sLoteProcessadoErro, "2"},
                                             {SL::sLoteProcessadoAviso, "3"},
                                             {SL::sLoteProcessadoSucesso, "4"}};
using RE = TnfseRegimeEspecialTributacao;
// Having no special regime has a code of its own, "0", instead of an empty text.
constexpr TCodigoNFSe<RE> kRegimeEL[] = {{RE::retNenhum, "0"},
                                       {RE::retMicroempresaMunicipal, "1"},
                                       {RE::retEstimativa, "2"},
                                       {RE::retSociedadeProfissionais, "3"},
                                       {RE::retCooperativa, "4"},
                                       {RE::retMicroempresarioIndividual, "5"},
                                       {RE::retMicroempresarioEmpresaPP, "6"}};
using ST = TnfseSituacaoTributaria;
// "1" is the tax not withheld and "2" the tax withheld, as SituacaoTributariaDescricao words them.
constexpr TCodigoNFSe<ST> kSituacaoTributariaEL[] = {{ST::stNormal, "1"}, {ST::stRetencao, "2"}};

// The content of the first element of the name, any prefix, any letter case; the whole element
// with Inteiro.
std::string TrechoEL(const std::string& xml, const char* nome, bool Inteiro = false) {
  return ExtrairConteudoTag(xml, nome, Inteiro, true, true);
}

// Tells a return that holds markup from one that holds plain text; text nodes do not count.
bool TemElementosEL(const TZUReXmlNode* no) {
  for (const TZUReXmlNode* f : no->Childrens())
    if (f->NodeType() == TZUReXmlNodeType::ntElement) return true;
  return false;
}

// The answer's text split at "|", a part between double quotes kept whole.
std::vector<std::string> PartesMensagemEL(const std::string& texto) {
  // Starts with one empty part, so the result is never empty and a caller may read part 0
  // unchecked: "" gives one empty part, "a|b" gives "a" and "b".
  std::vector<std::string> r(1);
  bool aspas = false;
  for (char c : texto) {
    // The quote only switches the state; it is still appended below and stays in the part.
    if (c == '"') aspas = !aspas;
    if (c == '|' && !aspas)
      r.emplace_back();
    else
      r.back() += c;
  }
  return r;
}

// Digits only: a CNPJ configured as 00.000.000/0000-00 goes out as its 14 digits.
std::string CnpjEmitenteEL(const TZUReNFSeX& c) { return OnlyNumbers(c.Configuracoes().Geral().Emitente().CNPJ); }

}  // namespace

TZUReNFSeProviderEL::TZUReNFSeProviderEL(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}

TZUReNFSeProviderEL::~TZUReNFSeProviderEL() = default;

// The inherited settings come first, so that the ones below override them.
void TZUReNFSeProviderEL::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  // The batch is answered with a protocol, not with notes; the situation and batch consultations
  // are then made with that protocol.
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.NumMaxRpsEnviar = MaxRps;
  g.DetalharServico = true;
  // The login is the issuer's CNPJ and web-service password: no user name.
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  g.Autenticacao.LoginSemUsuario = true;
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  s.EnviarLoteAssincrono = true;
  s.ConsultarSituacao = true;
  s.ConsultarLote = true;
  s.ConsultarRps = true;
  s.ConsultarNfse = true;
  s.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  // The login and the logout are left out although ServicoEL describes them: they are steps of
  // Emite, not operations offered on their own.
  g.Oferecidas = TOperacoesNFSe{M::tmRecepcionar, M::tmConsultarSituacao, M::tmConsultarLote, M::tmConsultarNFSePorRps,
                                M::tmConsultarNFSe, M::tmCancelarNFSe};
  SetXmlNameSpace(NameSpaceLeiaute);
  SetNomeXSD("el-nfse.xsd");
  // The schema's name is set above, but validation against it stays off.
  ConfigSchemas().Validar = false;
  SetServicoWS(&ServicoEL());
}

std::string TZUReNFSeProviderEL::NameSpaceMensagens() const {
  // Environment code 2 takes the test service's entry; other codes take production's.
  const TWebserviceInfo& w = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2
                                 ? ConfigWebServices().Homologacao()
                                 : ConfigWebServices().Producao();
  // The fallback keeps the el prefix bound to a namespace when the table gives none.
  return w.NameSpace.empty() ? std::string(NameSpaceLeiaute) : w.NameSpace;
}

std::string TZUReNFSeProviderEL::Mensagem(const std::string& ANome, const std::string& AConteudo) const {
  // AConteudo goes in as markup, so the caller must have escaped it; the callers here build it
  // from TElementoXml, with values passed through Texto. The children carry no prefix, only the
  // message element does.
  return TElementoXml("el:", ANome).Atributo("xmlns:el", NameSpaceMensagens()).Xml(AConteudo);
}

// -- The session ------------------------------------------------------------------------------

void TZUReNFSeProviderEL::Emite() {
  // Results of an earlier emission are cleared here because a refused login returns before the
  // inherited emission runs.
  TNFSeEmiteResponse& R = EmiteResponse();
  R.Sucesso = false;
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
  // Without a session there is nothing to send and nothing to close; AbreSessao has already put
  // its errors in R.
  if (!AbreSessao(R)) return;
  // Must run between login and logout: GerarMsgDadosEmitir reads FPHash, which FechaSessao
  // empties.
  TZUReNFSeProviderProprio::Emite();
  FechaSessao(R);
  // The logout may have added errors after the batch was judged, so success is decided again: a
  // batch that went through still ends as unsuccessful if the logout failed.
  R.Sucesso = R.Sucesso && R.Erros.Count() == 0;
}

// Sends R.ArquivoEnvio through a client made for AMetodo and stores the answer in R; AChamada
// picks the client's function to call. Exceptions derived from std::exception do not leave it:
// they become an X999 error with Sucesso false, which the callers test before reading the answer.
void TZUReNFSeProviderEL::Trocar(TNFSeWebserviceResponse& R, TMetodo AMetodo, const std::string& APrefixo,
                                 const TChamadaEL& AChamada) {
  std::unique_ptr<TZUReNFSeXWebservice> ws;
  try {
    SetStatus(TStatusZUReNFSe::stNFSeEnvioWebService);
    ws = CriarServiceClient(AMetodo);
    ws->SetPrefixo(APrefixo);
    R.ArquivoRetorno = AChamada(*ws, ConfigMsgDados().DadosCabecalho, R.ArquivoEnvio);
    // Says only that the exchange was completed; the reading methods set it again from the errors
    // found in the answer.
    R.Sucesso = true;
  } catch (const std::exception& e) {
    R.Sucesso = false;
    AdicionarMensagem(R.Erros, X999, e.what());
  }
  // The client is null when its creation threw. Otherwise the envelopes are copied even after a
  // failed call, so what was sent and received can still be examined.
  if (ws) {
    R.EnvelopeEnvio = ws->Envio();
    R.EnvelopeRetorno = ws->Retorno();
  }
}

// Runs the login on a response of its own: prepare, exchange, read, each step only if the one
// before left no error. FPHash is emptied first, so a hash of an earlier session cannot reach this
// batch.
bool TZUReNFSeProviderEL::AbreSessao(TNFSeEmiteResponse& E) {
  FPHash.clear();
  SetStatus(TStatusZUReNFSe::stNFSeAbrirSessao);
  TNFSeAbreSessaoResponse R;
  R.NumeroLote = E.NumeroLote;
  PrepararAbrirSessao(R);
  if (R.Erros.Count() == 0) {
    Trocar(R, TMetodo::tmAbrirSessao, E.NumeroLote,
           [](TZUReNFSeXWebservice& ws, const std::string& c, const std::string& m) { return ws.AbrirSessao(c, m); });
    if (R.Sucesso) {
      SetStatus(TStatusZUReNFSe::stNFSeAguardaProcesso);
      TratarRetornoAbrirSessao(R);
    }
  }
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
  // R is local and ends with this method, so its errors are copied into the emission's response,
  // the one the caller sees.
  for (int i = 0; i < R.Erros.Count(); ++i) *E.Erros.New() = *R.Erros.Items(i);
  // Keeps the rule that a hash is held only when true is returned, even if an error was added
  // after the hash was stored.
  if (R.Erros.Count() > 0) FPHash.clear();
  return R.Erros.Count() == 0;
}

// Checks the batch number, the issuer's CNPJ and the password in that order and reports just the
// first one missing. On an error ArquivoEnvio is not written, and AbreSessao then sends nothing.
void TZUReNFSeProviderEL::PrepararAbrirSessao(TNFSeAbreSessaoResponse& R) {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  if (R.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  else if (OnlyNumbers(e.CNPJ).empty()) AdicionarMensagem(R.Erros, X130);
  else if (Trim(e.WSSenha).empty()) AdicionarMensagem(R.Erros, X120);
  if (R.Erros.Count() > 0) return;
  using E = TElementoXml;
  // The password is sent as configured; Trim above serves only to detect a blank one.
  R.ArquivoEnvio = Mensagem("autenticarContribuinte",
                            E("identificacaoPrestador").Texto(OnlyNumbers(e.CNPJ)) + E("senha").Texto(e.WSSenha));
}

void TZUReNFSeProviderEL::TratarRetornoAbrirSessao(TNFSeAbreSessaoResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* retorno = LerRetornoEL(doc, R);
    // A null return has always left an error in R, so leaving here cannot pass for a successful
    // login.
    if (!retorno || R.Erros.Count() > 0) return;
    // A login refused without a message still answers no hash: no session, no batch.
    const std::string hash = TemElementosEL(retorno) ? std::string() : Trim(retorno->Content());
    // Reached by an empty return and also by one with child elements, whose text is not taken for
    // a hash.
    if (hash.empty()) {
      AdicionarMensagem(R.Erros, X213);
      return;
    }
    // FPHash serves the batch and the logout; the response gets its own copy.
    FPHash = hash;
    R.HashIdent = hash;
  });
  // Replaces the true set by Trocar, which meant only that an answer arrived. It stands after
  // LerRetorno so that errors added during the whole reading count.
  R.Sucesso = R.Erros.Count() == 0;
}

// Mirrors AbreSessao with a local response, but it ends the session on this side in either case,
// answered or not.
void TZUReNFSeProviderEL::FechaSessao(TNFSeEmiteResponse& E) {
  SetStatus(TStatusZUReNFSe::stNFSeFecharSessao);
  TNFSeFechaSessaoResponse R;
  R.NumeroLote = E.NumeroLote;
  // Copied into the response because PrepararFecharSessao takes the hash from there and not from
  // FPHash.
  R.HashIdent = FPHash;
  PrepararFecharSessao(R);
  Trocar(R, TMetodo::tmFecharSessao, E.NumeroLote,
         [](TZUReNFSeXWebservice& ws, const std::string& c, const std::string& m) { return ws.FecharSessao(c, m); });
  if (R.Sucesso) {
    SetStatus(TStatusZUReNFSe::stNFSeAguardaProcesso);
    TratarRetornoFecharSessao(R);
  }
  // The session is over, whatever the logout answered: its hash opens nothing any more.
  FPHash.clear();
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
  // Includes the X999 of an exchange that failed, so Emite sees it when it decides success.
  for (int i = 0; i < R.Erros.Count(); ++i) *E.Erros.New() = *R.Erros.Items(i);
}

void TZUReNFSeProviderEL::PrepararFecharSessao(TNFSeFechaSessaoResponse& R) {
  R.ArquivoEnvio = Mensagem("finalizarSessao", TElementoXml("hashIdentificador").Texto(R.HashIdent));
}

void TZUReNFSeProviderEL::TratarRetornoFecharSessao(TNFSeFechaSessaoResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    // Called for the messages it puts in R; the returned node has nothing else to read.
    LerRetornoEL(doc, R);
  });
  R.Sucesso = R.Erros.Count() == 0;
}

// -- The batch --------------------------------------------------------------------------------

std::string TZUReNFSeProviderEL::PrepararRpsParaLote(const std::string& xml) {
  // The content is wrapped again in a bare Rps, which drops a prefix or attributes of the original
  // element, so that it takes the default namespace LoteRps declares.
  return "<Rps>" + TrechoEL(xml, "Rps") + "</Rps>";
}

// Builds the batch as a document of its own, with P.Xml as its list of RPS, and then places it as
// text in the message that carries the session's hash. It needs an open session, since FPHash is
// read here.
void TZUReNFSeProviderEL::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const std::string cnpj = CnpjEmitenteEL(*FAOwner);
  const std::string im = OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().InscMun);
  // The Id is the batch number filled with zeros to 13 characters: "42" gets 11 zeros and becomes
  // "0000000000042". A number of 13 or more is kept as it is; without that test the unsigned
  // subtraction would wrap round to a huge count.
  const std::string id = R.NumeroLote.size() < 13 ? std::string(13 - R.NumeroLote.size(), '0') + R.NumeroLote
                                                  : R.NumeroLote;
  using E = TElementoXml;
  // IndicacaoCpfCnpj is "2" for the 14 digits of a CNPJ and "1" for another length.
  const std::string lote =
      E("LoteRps")
          .Atributo("xmlns", NameSpaceLeiaute)
          .Atributo("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance")
          .Atributo("xmlns:xsd", "http://www.w3.org/2001/XMLSchema")
          .Atributo("xsi:schemaLocation", std::string(NameSpaceLeiaute) + " el-nfse.xsd ")
          .Xml(E("Id").Texto(id) + E("NumeroLote").Texto(R.NumeroLote) +
               E("QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
               E("IdentificacaoPrestador")
                   .Xml(E("CpfCnpj").Texto(cnpj) + E("IndicacaoCpfCnpj").Texto(cnpj.size() == 14 ? "2" : "1") +
                        E("InscricaoMunicipal").Texto(im)) +
               E("ListaRps").Xml(P.Xml));
  // CDATA lets the batch travel as text inside arquivo, with its markup unescaped and its
  // namespace declarations apart from the message's.
  R.ArquivoEnvio = Mensagem("EnviarLoteRpsEnvio", E("identificacaoPrestador").Texto(cnpj) +
                                                      E("hashIdentificador").Texto(FPHash) +
                                                      E("arquivo").Xml(EmCDATA(lote)));
}

// Stores the protocol, which PrepararConsultarSituacao and PrepararConsultarLoteRps require.
void TZUReNFSeProviderEL::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* retorno = LerRetornoEL(doc, R);
    if (!retorno) return;
    R.Data = ObterDataHoraFilho(retorno, "dataRecebimento");
    const std::string lote = ObterTextoFilho(retorno, "numeroLote");
    // An answer without a batch number leaves the number the batch was sent with.
    if (!lote.empty()) R.NumeroLote = lote;
    R.Protocolo = ObterTextoFilho(retorno, "numeroProtocolo");
  });
}

// -- Answers ----------------------------------------------------------------------------------

const TZUReXmlNode* TZUReNFSeProviderEL::LerRetornoEL(TZUReXmlDocument& Documento, TNFSeWebserviceResponse& R) {
  // Returns the node the readers work on, or null with at least one error in R. A node can also
  // come back together with errors, when the service sent messages inside it. The node belongs to
  // Documento, so the caller must keep that document alive while using it.
  const std::string& texto = R.ArquivoRetorno;
  if (!TextoEhXml(texto)) {
    // A page or a line of text instead of an answer: its words are the error.
    auto* e = R.Erros.New();
    e->Descricao = Trim(texto);
    return nullptr;
  }
  Documento.LoadFromXml(texto);
  const TZUReXmlNode* raiz = Documento.Root();
  if (!raiz) {
    AdicionarMensagem(R.Erros, X201);
    return nullptr;
  }
  // Read before return is looked for, so that X201 is added below only when the service gave no
  // message of its own.
  LerMensagensRetorno(raiz, R, "return", "mensagens");
  // The answer may arrive with return as its root or with return one level below; both are
  // accepted.
  const TZUReXmlNode* retorno = raiz->LocalName() == "return" ? raiz : ObterFilho(raiz, "return");
  if (!retorno && R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X201);
  return retorno;
}

void TZUReNFSeProviderEL::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                              const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  const TZUReXmlNode* lista = ObterFilho(ANode, AListTag);
  // When the root is return itself it has no such child, and the messages are looked for directly
  // in the node.
  if (!lista) lista = ANode;
  for (const TZUReXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    // A message may hold its text in an inner element also named mensagens; otherwise the item's
    // own content is the text.
    std::string texto = Trim(ObterTextoFilho(item, "mensagens"));
    if (texto.empty()) texto = Trim(item->Content());
    auto* e = R.Erros.New();
    // Without the separator there is no code to take out, and the whole text becomes the
    // description.
    if (texto.find(" - ") == std::string::npos) {
      e->Descricao = texto;
      continue;
    }
    // "E1 - Invalid number - Check it" becomes "E1|Invalid number|Check it" and gives code,
    // description and correction. A separator between double quotes does not split, because
    // PartesMensagemEL keeps quoted text together.
    const std::vector<std::string> partes = PartesMensagemEL(StringReplace(texto, " - ", "|"));
    e->Codigo = Trim(partes[0]);
    e->Descricao = partes.size() > 1 ? Trim(partes[1]) : std::string();
    // The correction is filled only when there are exactly three parts; "E1 - Invalid number"
    // leaves it empty.
    if (partes.size() == 3) e->Correcao = Trim(partes[2]);
  }
}

std::string TZUReNFSeProviderEL::GerarXmlNfse(const std::string& AXmlRps, const std::string& ARetornado) {
  // A note that has only its previous NFS-e keeps that NFS-e's groups.
  std::string r = TrechoEL(AXmlRps, "Rps");
  // Happens when GuardarNota had no RPS text and passed the previous NFS-e; the groups sought
  // below have the same names in both.
  if (r.empty()) r = TrechoEL(AXmlRps, "Nfse");
  // Copies a group with its own tags from the source note, so it goes into the new document
  // unchanged.
  auto inteiro = [&](const char* nome) { return TrechoEL(r, nome, true); };
  using E = TElementoXml;
  // The returned texts come from a serialised element: escaped already.
  const std::string identificacao = E("IdentificacaoNfse")
                                        .Xml(E("Numero").Xml(TrechoEL(ARetornado, "numero")) +
                                             E("NumeroRps").Xml(TrechoEL(ARetornado, "rpsNumero")) +
                                             E("Serie").Texto("NFS-e") + inteiro("Tipo"));
  // The Id and the two numbers come from the answer, the series is fixed, and the remaining groups
  // come from the source note.
  return E("notasFiscais")
      .Atributo("xmlns", NameSpaceLeiaute)
      .Xml(E("Nfse").Xml(E("Id").Xml(TrechoEL(ARetornado, "idNota")) + inteiro("LocalPrestacao") + inteiro("IssRetido") +
                         inteiro("DataEmissao") + identificacao + inteiro("DadosPrestador") +
                         inteiro("DadosTomador") + inteiro("Servicos") + inteiro("Valores") + inteiro("Status")));
}

void TZUReNFSeProviderEL::GuardarNota(TNotaFiscal& Nota, const std::string& ARetornado) {
  // The RPS is preferred as source; a note loaded from an NFS-e alone has only that document to
  // offer.
  const std::string fonte = Nota.XmlRps().empty() ? Nota.XmlNfse() : Nota.XmlRps();
  // Loaded before saving, so that the note already holds the new document when SalvarXmlNfse
  // receives it.
  CarregarXmlNfse(&Nota, GerarXmlNfse(fonte, ARetornado));
  SalvarXmlNfse(Nota);
}

void TZUReNFSeProviderEL::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  // The protocol is the only key of this consultation besides the issuer; without it no message is
  // built.
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  using E = TElementoXml;
  R.ArquivoEnvio = Mensagem("ConsultarSituacaoLoteRpsEnvio", E("identificacaoPrestador").Texto(CnpjEmitenteEL(*FAOwner)) +
                                                                 E("numeroProtocolo").Texto(R.Protocolo));
}

void TZUReNFSeProviderEL::TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* retorno = LerRetornoEL(doc, R);
    if (!retorno) return;
    R.NumeroLote = ObterTextoFilho(retorno, "numeroLote");
    // The service's code is kept as received and its wording goes apart: "4" is read as
    // sLoteProcessadoSucesso and described as "Lote Processado com Sucesso".
    R.Situacao = ObterTextoFilho(retorno, "situacaoLoteRps");
    bool ok = false;
    R.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, R.Situacao));
  });
}

void TZUReNFSeProviderEL::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // As in the situation consultation, the batch is found by its protocol, not by its number.
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  using E = TElementoXml;
  R.ArquivoEnvio = Mensagem("ConsultarLoteRpsEnvio", E("identificacaoPrestador").Texto(CnpjEmitenteEL(*FAOwner)) +
                                                         E("numeroProtocolo").Texto(R.Protocolo));
}

// Handles two shapes of answer: a list of nfeRpsNotaFiscal, each summarised and matched to a
// loaded note, or a single note whose fields stand directly in the node. The response's own fields
// are read from the node in both cases, before the shape is known.
void TZUReNFSeProviderEL::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* n = LerRetornoEL(doc, R);
    if (!n) return;
    // When the notes are grouped under notasFiscais, the reading goes on from there; otherwise it
    // stays at return.
    if (const TZUReXmlNode* notas = ObterFilho(n, "notasFiscais")) n = notas;
    // Adds a summary to the response and returns a copy of it, since the lambda's deduced return
    // type drops the reference.
    auto resumir = [&R](const TZUReXmlNode* no) {
      TNFSeResumoCollectionItem& r = *R.Resumos.New();
      r.idNota = ObterTextoFilho(no, "idNota");
      r.idRps = ObterTextoFilho(no, "idRps");
      r.NumeroNota = ObterTextoFilho(no, "numero");
      r.Data = ObterDataHoraFilho(no, "dataProcessamento");
      r.Situacao = ObterTextoFilho(no, "situacao");
      r.NumeroRps = ObterTextoFilho(no, "rpsNumero");
      return r;
    };
    R.Data = ObterDataHoraFilho(n, "dataProcessamento");
    R.idNota = ObterTextoFilho(n, "idNota");
    R.idRps = ObterTextoFilho(n, "idRps");
    R.NumeroNota = ObterTextoFilho(n, "numero");
    R.Situacao = ObterTextoFilho(n, "situacao");
    R.NumeroRps = ObterTextoFilho(n, "rpsNumero");
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    // With no note loaded there is nothing to update, and the method ends with the response's
    // fields alone, without summaries.
    if (notas.Count() == 0) return;
    const TZUReXmlNodeArray itens = n->Childrens().FindAllAnyNs("nfeRpsNotaFiscal");
    for (const TZUReXmlNode* item : itens) {
      // The reference prolongs the life of the returned copy to the end of this pass of the loop.
      const TNFSeResumoCollectionItem& resumo = resumir(item);
      // The RPS number is compared as text and the first note that matches takes the document; an
      // item without a match remains as a summary only.
      for (int i = 0; i < notas.Count(); ++i)
        if (notas.Items(i)->NFSe().IdentificacaoRps.Numero == resumo.NumeroRps) {
          GuardarNota(*notas.Items(i), item->OuterXml());
          break;
        }
    }
    // The list was handled above; what follows is for the single note.
    if (!itens.empty()) return;
    // Neither a list nor a note number: the answer brought no note, which is reported as X203.
    if (R.NumeroNota.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    resumir(n);
    // Sought first by the NFS-e number and then by the RPS number, which also finds a note that
    // does not have its NFS-e number yet.
    TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
    if (!nota) nota = notas.FindByRps(R.NumeroRps);
    if (nota) GuardarNota(*nota, n->OuterXml());
  });
}

// The note an answer returns (its nfeRpsNotaFiscal when Descer finds one), into the response;
// with Guardar, also into the note of its RPS.
void TZUReNFSeProviderEL::LerNotaRetornada(TNFSeWebserviceResponse& R, bool Descer, bool Guardar) {
  // Shared by the consultations by RPS and by NFS-e number and by the cancellation, which differ
  // only in the two flags.
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* n = LerRetornoEL(doc, R);
    if (!n) return;
    // When nothing is found below, or Descer is false, the fields are read from return itself.
    if (const TZUReXmlNode* nota = Descer ? ObterFilho(n, "nfeRpsNotaFiscal") : nullptr) n = nota;
    R.Data = ObterDataHoraFilho(n, "dataProcessamento");
    R.idNota = ObterTextoFilho(n, "idNota");
    R.NumeroNota = ObterTextoFilho(n, "numero");
    R.Situacao = ObterTextoFilho(n, "situacao");
    // The cancellation stops here: its response is filled, but the loaded notes are left as they
    // are.
    if (!Guardar) return;
    R.NumeroRps = ObterTextoFilho(n, "rpsNumero");
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    // Only the first note with this RPS number is updated; without a match the response still
    // holds what was returned.
    for (int i = 0; i < notas.Count(); ++i)
      if (notas.Items(i)->NFSe().IdentificacaoRps.Numero == R.NumeroRps) {
        GuardarNota(*notas.Items(i), n->OuterXml());
        break;
      }
  });
}

void TZUReNFSeProviderEL::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // Without an RPS number the request is not built and X102 is reported.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  using E = TElementoXml;
  R.ArquivoEnvio = Mensagem("ConsultarNfseRpsEnvio", E("identificacaoRps").Texto(R.NumeroRps) +
                                                         E("identificacaoPrestador").Texto(CnpjEmitenteEL(*FAOwner)));
}

void TZUReNFSeProviderEL::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // Looks for the note one level down and stores it in the matching loaded note.
  LerNotaRetornada(R, true, true);
}

void TZUReNFSeProviderEL::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // Only the initial number of the query is used: this request asks for one NFS-e, not for a
  // range.
  if (R.InfConsultaNFSe.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  R.Metodo = TMetodo::tmConsultarNFSe;
  using E = TElementoXml;
  R.ArquivoEnvio = Mensagem("ConsultarNfseEnvio", E("identificacaoPrestador").Texto(CnpjEmitenteEL(*FAOwner)) +
                                                      E("numeroNfse").Texto(R.InfConsultaNFSe.NumeroIniNFSe));
}

void TZUReNFSeProviderEL::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // The fields are read directly from return here, and the note found is stored.
  LerNotaRetornada(R, false, true);
}

void TZUReNFSeProviderEL::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // The request identifies the note by the issuer's CNPJ and this number alone, so an empty number
  // stops it with X108.
  if (R.InfCancelamento.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  using E = TElementoXml;
  R.ArquivoEnvio = Mensagem("CancelarNfseEnvio", E("identificacaoPrestador").Texto(CnpjEmitenteEL(*FAOwner)) +
                                                     E("numeroNfse").Texto(R.InfCancelamento.NumeroNFSe));
}

void TZUReNFSeProviderEL::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // Fills the response from the returned note without rebuilding a loaded one.
  LerNotaRetornada(R, true, false);
}

// -- Codes ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderEL::SituacaoLoteRpsToStr(TSituacaoLoteRps t) {
  return CodigoDaTabelaNFSe<SL>(t, kSituacaoLoteEL);
}
TSituacaoLoteRps TZUReNFSeProviderEL::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  // Inverse of SituacaoLoteRpsToStr over the same table; ok is the caller's to receive the
  // outcome.
  return ValorDaTabelaNFSe<SL>(ok, s, kSituacaoLoteEL);
}
std::string TZUReNFSeProviderEL::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  switch (t) {
    case SL::sLoteNaoProcessado: return "Lote Não Processado";
    case SL::sLoteProcessadoErro: return "Lote Processado com Erro";
    case SL::sLoteProcessadoAviso: return "Lote Processado com Aviso";
    case SL::sLoteProcessadoSucesso: return "Lote Processado com Sucesso";
    // Values outside EL's four situations have no description and give an empty text.
    default: return {};
  }
}
std::string TZUReNFSeProviderEL::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return CodigoDaTabelaNFSe<RE>(t, kRegimeEL);
}
TnfseRegimeEspecialTributacao TZUReNFSeProviderEL::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  // Uses the table of RegimeEspecialTributacaoToStr, so a code that is written reads back as the
  // same regime.
  return ValorDaTabelaNFSe<RE>(ok, s, kRegimeEL);
}
std::string TZUReNFSeProviderEL::SituacaoTributariaToStr(TnfseSituacaoTributaria t) {
  return CodigoDaTabelaNFSe<ST>(t, kSituacaoTributariaEL);
}
TnfseSituacaoTributaria TZUReNFSeProviderEL::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<ST>(ok, s, kSituacaoTributariaEL);
}
std::string TZUReNFSeProviderEL::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) {
  switch (t) {
    case ST::stRetencao: return "Retido";
    case ST::stNormal: return "Não Retido";
    // Only the two situations of kSituacaoTributariaEL are worded; others give an empty text.
    default: return {};
  }
}

}  // namespace tarvo::nfse
