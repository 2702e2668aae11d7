/*
 * Talks to the SigISS service for three operations: issuing a note, consulting one by its number
 * and cancelling one. The Preparar methods check the input and build the request, or add an error
 * and leave no request; the service tables say under which SOAP action it is sent and how the raw
 * answer is cleaned. Each Tratar method then goes through LerRespostaSigISS, which parses the
 * answer and collects its messages before the method picks out its own fields. That order matters,
 * because the later steps look at R.Erros to decide whether to go on. Versions 1.01 and 1.03
 * override just the steps in which their messages differ.
 */
#include "nfse/providers/sigiss/ZUReNFSeProviderSigISS.h"

#include "dfe/base/StrUtils.h"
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
#include "nfse/providers/sigiss/NFSeR_SigISS.h"
#include "nfse/providers/sigiss/NFSeW_SigISS.h"

namespace tarvo::nfse {

namespace {

constexpr const char* kNameSpaceSigISS = "urn:sigiss_ws";

std::string ElementoSigISS(const std::string& nome, const std::string& valor) {
  return TElementoXml(nome).Texto(valor);
}

// A text that is no XML (an error page's words) as one message item that reads as an error.
std::string ErroSigISS(const std::string& texto) {
  // Builds the same shape that LerMensagensRetorno reads. The text goes into both fields because
  // that method needs a failing DescricaoErro and shows DescricaoProcesso as the description; the
  // empty id keeps the item from being taken for an alert.
  return TElementoXml("DescricaoErros")
      .Xml(TElementoXml("item").Xml(TElementoXml("id").Vazio() + ElementoSigISS("DescricaoErro", texto) +
                                    ElementoSigISS("DescricaoProcesso", texto)));
}

// The body's content, its escaped markup undone once, without declaration, prefixes or
// indentation; a page or a bare text as one error.
std::vector<TPassoRetornoNFSe> TratamentoSigISS() {
  // The steps run on each other's result, so their order counts: the body is taken out before its
  // escaped content is decoded, and prefixes and declaration can be removed only once that content
  // is markup again. Wrapping a bare text as an error comes last, when whatever is still not XML
  // can be recognised.
  return {&PaginaHtmlComoTextoNFSe,       &ExtrairBodyNFSe,      &DecodificarRetornoEscapadoNFSe,
          &RemoverPrefixosDesnecessarios, &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,
          &RetornoAparadoNFSe,            &TextoComoGrupoNFSe<&ErroSigISS>};
}

TOperacaoWSNFSe OperacaoSigISS(TMetodo metodo, const std::string& nome) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  // The placeholder is the city's action base. With the defaults of this service, "GerarNota" ends
  // up as "urn:sigiss_ws#GerarNota".
  o.SoapAction = "{SoapAction}#" + nome;
  o.Dados = TDadosMsgNFSe::dmXml;
  return o;
}

// Only the name of the consultation differs between the versions, so it is the one parameter;
// issuing and cancelling keep their names in both.
TServicoWSNFSe NovoServicoSigISS(const std::string& consulta) {
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enSoap11;
  s.MimeType = "text/xml";
  s.NameSpaces = NameSpacesRpcNFSe();
  // The prefix names the service's namespace, never the city's action base, which may be the
  // service's own address.
  s.NameSpaces.push_back("xmlns:urn=\"{NameSpace}\"");
  s.NameSpacePadrao = kNameSpaceSigISS;
  // The city's action base; where the table gives none, the service's namespace, which is the
  // base of every SigISS action.
  s.SoapActionPadrao = "{NameSpace}";
  using M = TMetodo;
  s.Operacoes = {OperacaoSigISS(M::tmGerar, "GerarNota"), OperacaoSigISS(M::tmConsultarNFSe, consulta),
                 OperacaoSigISS(M::tmCancelarNFSe, "CancelarNota")};
  s.TratamentoRetorno = TratamentoSigISS();
  return s;
}

// An empty text counts as success, so a caller for whom empty means "not given" has to test that
// first, as LerMensagensRetorno does for the step. "Sem erros" must be the whole text, while
// "sucesso" may stand anywhere, as in "Nota cancelada com sucesso"; both comparisons are
// case-sensitive.
bool TextoDeSucesso(const std::string& s) {
  return s.empty() || s == "Sem erros" || s.find("sucesso") != std::string::npos;
}

}  // namespace

const TServicoWSNFSe& ServicoSigISS() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const TServicoWSNFSe s = NovoServicoSigISS("ConsultarNotaPrestador");
  return s;
}

const TServicoWSNFSe& ServicoSigISS103() {
  static const TServicoWSNFSe s = NovoServicoSigISS("ConsultarNfseServicoPrestado");
  return s;
}

std::string LimparRetornoSigISS(const std::string& ARetorno) {
  // The RPC attributes are removed first and loose ampersands escaped on the result. A bare "&",
  // common in links, is not well-formed XML and would stop the parser.
  return EscaparEComercialSoltoNFSe(SemAtributosRpcNFSe(ARetorno));
}

TZUReNFSeProviderSigISS::TZUReNFSeProviderSigISS(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderSigISS::~TZUReNFSeProviderSigISS() = default;
TZUReNFSeProviderSigISS101::~TZUReNFSeProviderSigISS101() = default;
TZUReNFSeProviderSigISS103::~TZUReNFSeProviderSigISS103() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSigISS::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSigISS>(AOwner);
}
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSigISS101::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSigISS101>(AOwner);
}
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSigISS103::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSigISS103>(AOwner);
}

void TZUReNFSeProviderSigISS::Configuracao() {
  // The inherited settings come first, because the lines below replace some of them.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  // One RPS per request: the "GerarNota" document has room for a single "DescricaoRps".
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.NumMaxRpsEnviar = 1;
  g.UseCertificateHTTP = false;
  g.Autenticacao.RequerLogin = true;
  // Versions 1.00 and 1.01 know the issuer by its CNPJ and password.
  g.Autenticacao.LoginSemUsuario = true;
  // Everything is switched off before the three supported services are switched on, so nothing
  // enabled by the base class stays on offer.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarUnitario = d.ConsultarNfse = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmConsultarNFSe, M::tmCancelarNFSe};
  SetXmlNameSpace(kNameSpaceSigISS);
  ConfigMsgDados().GerarNFSe.DocElemento = "GerarNota";
  ConfigSchemas().Validar = false;
}

void TZUReNFSeProviderSigISS103::Configuracao() {
  // Takes over all settings of 1.00 and then changes the one that differs; in the other order the
  // base would set it back.
  TZUReNFSeProviderSigISS::Configuracao();
  // The user's CPF travels in every message of 1.03.
  ConfigGeral().Autenticacao.LoginSemUsuario = false;
}

// -- Requests ----------------------------------------------------------------------------------

std::string TZUReNFSeProviderSigISS::PrepararRpsParaLote(const std::string& xml) { return xml; }

void TZUReNFSeProviderSigISS::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = Params.Xml;
}

std::string TZUReNFSeProviderSigISS::DadosEmitente(bool AComCpf) const {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // The elements are joined in the order ccm, cnpj, cpf, senha, with cpf present only when asked
  // for. Here the CPF is the configured web service user, trimmed but not reduced to digits.
  return ElementoSigISS("ccm", Trim(e.InscMun)) + ElementoSigISS("cnpj", Trim(e.CNPJ)) +
         (AComCpf ? ElementoSigISS("cpf", Trim(e.WSUser)) : std::string()) + ElementoSigISS("senha", Trim(e.WSSenha));
}

std::string TZUReNFSeProviderSigISS::NameSpace103(TNFSeWebserviceResponse& R) const {
  // Environment code 2 selects the homologation entry of the city table; any other code selects
  // production.
  const bool homologacao = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2;
  const TWebserviceInfo& i = homologacao ? ConfigWebServices().Homologacao() : ConfigWebServices().Producao();
  const std::string ns = Trim(i.XMLNameSpace);
  // In 1.03 the namespace belongs to the city, so there is no constant to fall back on. The error
  // is recorded here and the empty result tells the caller to stop without adding another.
  if (ns.empty())
    AdicionarMensagem(R.Erros, X999,
                      "Não informado o XMLNameSpace de " + std::string(homologacao ? "Homologação" : "Produção") +
                          " na tabela de cidades, favor entrar em contato com a Prefeitura ou Provedor.");
  return ns;
}

void TZUReNFSeProviderSigISS::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // Only the first number of the requested range is used, since the message asks for one note.
  const std::string numero = R.InfConsultaNFSe.NumeroIniNFSe;
  if (numero.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  R.Metodo = TMetodo::tmConsultarNFSe;
  // "Nota" stands beside "DadosPrestador", not inside it; 1.03 puts the number in the same group
  // as the credentials.
  R.ArquivoEnvio = TElementoXml("ConsultarNotaPrestador")
                       .Atributo("xmlns", kNameSpaceSigISS)
                       .Xml(TElementoXml("DadosPrestador").Xml(DadosEmitente(false)) + ElementoSigISS("Nota", numero));
}

void TZUReNFSeProviderSigISS103::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  const std::string numero = R.InfConsultaNFSe.NumeroIniNFSe;
  if (numero.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Asked for only after the number is known to be there, so a missing number is reported alone
  // and not together with a missing namespace.
  const std::string ns = NameSpace103(R);
  if (ns.empty()) return;
  R.Metodo = TMetodo::tmConsultarNFSe;
  R.ArquivoEnvio = TElementoXml("ConsultarNfseServicoPrestado")
                       .Atributo("xmlns", ns)
                       .Xml(TElementoXml("ConsultarNfseServicoPrestadoEnvio")
                                .Xml(DadosEmitente(true) + ElementoSigISS("numero_nfse", numero)));
}

void TZUReNFSeProviderSigISS::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Versions 1.00 and 1.01 send the reason as free text and so demand it; 1.03 demands a code
  // instead.
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  R.ArquivoEnvio = TElementoXml("CancelarNota")
                       .Atributo("xmlns", kNameSpaceSigISS)
                       .Xml(TElementoXml("DadosCancelaNota")
                                .Xml(DadosEmitente(false) + ElementoSigISS("nota", c.NumeroNFSe) +
                                     ElementoSigISS("motivo", c.MotCancelamento) + ElementoSigISS("email", c.email)));
}

// The checks are those of 1.00, but the message has two groups: the issuer in "DadosPrestador" and
// the cancellation in "DescricaoCancelaNota". In 1.00 both share "DadosCancelaNota".
void TZUReNFSeProviderSigISS101::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  R.ArquivoEnvio = TElementoXml("CancelarNota")
                       .Atributo("xmlns", kNameSpaceSigISS)
                       .Xml(TElementoXml("DadosPrestador").Xml(DadosEmitente(false)) +
                            TElementoXml("DescricaoCancelaNota")
                                .Xml(ElementoSigISS("nota", c.NumeroNFSe) + ElementoSigISS("motivo", c.MotCancelamento) +
                                     ElementoSigISS("email", c.email)));
}

void TZUReNFSeProviderSigISS103::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // The reason's text is neither required nor sent in this version; "cod_cancelamento" takes its
  // place.
  if (c.CodCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X109);
    return;
  }
  const std::string ns = NameSpace103(R);
  if (ns.empty()) return;
  R.ArquivoEnvio = TElementoXml("CancelarNota")
                       .Atributo("xmlns", ns)
                       .Xml(TElementoXml("DescricaoCancelaNota")
                                .Xml(DadosEmitente(true) + ElementoSigISS("nota", c.NumeroNFSe) +
                                     ElementoSigISS("cod_cancelamento", c.CodCancelamento) +
                                     ElementoSigISS("email", c.email)));
}

// -- Answers -----------------------------------------------------------------------------------

void TZUReNFSeProviderSigISS::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  // The list is looked for under the expected name, then as "Mensagens", and finally the node
  // itself is taken. The last case serves an answer whose root is already "DescricaoErros", such
  // as the one ErroSigISS builds.
  const TZUReXmlNode* lista = ANode->Childrens().FindAnyNs(AListTag);
  if (!lista) lista = ANode->Childrens().FindAnyNs("Mensagens");
  if (!lista) lista = ANode;
  for (const TZUReXmlNode* item : lista->Childrens()) {
    if (item->LocalName() != AMessageTag) continue;
    const std::string codigo = Trim(ObterTextoFilho(item, "id"));
    const std::string erro = Trim(ObterTextoFilho(item, "DescricaoErro"));
    const std::string processo = Trim(ObterTextoFilho(item, "DescricaoProcesso"));
    // The system names the error in DescricaoErro and the step in DescricaoProcesso. An error
    // text stands even without a step; a success text in either, an empty DescricaoErro or an
    // id beginning with "A" makes no error.
    const bool erroSucesso = TextoDeSucesso(erro);
    // The emptiness test matters: TextoDeSucesso accepts an empty text, so without it an error
    // sent without a step would pass as success.
    const bool processoSucesso = !processo.empty() && TextoDeSucesso(processo);
    const bool alerta = !codigo.empty() && codigo.front() == 'A';
    TNFSeEventoCollectionItem* e = nullptr;
    // "CNPJ inválido" with step "Validação" becomes an error; "Sem erros" with "Nota gerada com
    // sucesso" becomes an alert. An item that is no error and names no step leaves nothing behind.
    if (!alerta && !erroSucesso && !processoSucesso)
      e = R.Erros.New();
    else if (!processo.empty())
      e = R.Alertas.New();
    if (!e) continue;
    e->Codigo = codigo;
    // The step is the description and the error text the correction. When there is no step, the
    // error text moves up to the description and the correction stays empty.
    e->Descricao = processo.empty() ? erro : processo;
    e->Correcao = processo.empty() ? std::string() : erro;
    if (e->Descricao.empty()) e->Descricao = Trim(item->Content());
  }
}

void TZUReNFSeProviderSigISS::LerRespostaSigISS(TNFSeWebserviceResponse& R,
                                                const std::function<void(const TZUReXmlNode*)>& Ler) {
  LerRetorno(R, [&] {
    // The cleaned text is stored back, so the response keeps exactly what was parsed.
    R.ArquivoRetorno = LimparRetornoSigISS(R.ArquivoRetorno);
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) return;
    // Messages are read before the callback because ConferirResultado and the consultations test
    // R.Erros. The nodes handed to Ler belong to the local document and must not be kept after it
    // returns.
    LerMensagensRetorno(raiz, R, "DescricaoErros", "item");
    Ler(raiz);
  });
}

void TZUReNFSeProviderSigISS::ConferirResultado(const TZUReXmlNode* ARetorno, TNFSeWebserviceResponse& R) const {
  // Steps in only when the answer gave no error of its own, so it must run after the messages were
  // read. Resultado empty or "1" passes; "0" without any message becomes an error with code "0",
  // so a refusal does not go unnoticed.
  if (!ARetorno || R.Erros.Count() > 0) return;
  const std::string resultado = Trim(ObterTextoFilho(ARetorno, "Resultado"));
  if (resultado.empty() || resultado == "1") return;
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = resultado;
  e.Descricao = "O sistema respondeu Resultado \"" + resultado + "\" sem informar o erro.";
}

void TZUReNFSeProviderSigISS::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaSigISS(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("RetornoNota");
    if (!retorno) return;
    // The fields are filled before the result is judged, so a refused issue still shows what the
    // system returned.
    R.Situacao = ObterTextoFilho(retorno, "Resultado");
    R.Protocolo = ObterTextoFilho(retorno, "autenticidade");
    R.NumeroNota = ObterTextoFilho(retorno, "Nota");
    // An ampersand that was escaped twice is still "&amp;" after parsing, which would spoil the
    // link: "a=1&amp;b=2" becomes "a=1&b=2".
    R.Link = StringReplace(ObterTextoFilho(retorno, "LinkImpressao"), "&amp;", "&");
    ConferirResultado(retorno, R);
  });
}

void TZUReNFSeProviderSigISS::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRespostaSigISS(R, [&](const TZUReXmlNode* raiz) {
    std::string numeroRps;
    if (const TZUReXmlNode* d = raiz->Childrens().FindAnyNs("DadosNota")) {
      numeroRps = ObterTextoFilho(d, "num_rps");
      R.Situacao = ObterTextoFilho(d, "StatusNFe");
      R.NumeroNota = ObterTextoFilho(d, "nota");
      R.CodigoVerificacao = ObterTextoFilho(d, "autenticidade");
      R.Protocolo = R.CodigoVerificacao;
      R.Link = StringReplace(ObterTextoFilho(d, "LinkImpressao"), "&amp;", "&");
      R.NumeroRps = numeroRps;
    }
    // The fields above are kept even with errors, but no note is loaded or saved then.
    if (R.Erros.Count() > 0) return;
    // The RPS number links the answer to a note already in the list; without one, nullptr is
    // passed on. The whole root is loaded, not just "DadosNota", so an answer without that group
    // is still tried as a note.
    TNotaFiscal* nota = numeroRps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(numeroRps);
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, raiz->OuterXml(), R)) SalvarXmlNfse(*carregada);
  });
}

void TZUReNFSeProviderSigISS103::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRespostaSigISS(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("RetornoNota");
    const TZUReXmlNode* espelho = retorno ? retorno->Childrens().FindAnyNs("EspelhoNfse") : nullptr;
    const TZUReXmlNode* nfse = espelho ? espelho->Childrens().FindAnyNs("Nfse") : nullptr;
    // The mirror lies at RetornoNota, EspelhoNfse, Nfse. If a level is missing there is no note to
    // read, and only the messages already collected remain.
    if (!nfse) return;
    if (const TZUReXmlNode* id = nfse->Childrens().FindAnyNs("IdentificacaoNfse")) {
      R.NumeroNota = ObterTextoFilho(id, "Numero");
      R.CodigoVerificacao = ObterTextoFilho(id, "CodigoVerificacao");
      R.Protocolo = R.CodigoVerificacao;
      R.Link = StringReplace(ObterTextoFilho(id, "LinkImpressao"), "&amp;", "&");
      R.Situacao = ObterTextoFilho(id, "StatusNfse");
    }
    const TZUReXmlNode* dados = nfse->Childrens().FindAnyNs("DadosNfse");
    if (!dados || R.Erros.Count() > 0) return;
    R.NumeroRps = ObterTextoFilho(dados, "RpsNumero");
    TNotaFiscal* nota = R.NumeroRps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(R.NumeroRps);
    // The content of "RetornoNota" is loaded without that wrapper, so the text starts at what it
    // holds, the mirror included. Only a note that was really loaded is saved.
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, retorno->InnerXml(), R)) SalvarXmlNfse(*carregada);
  });
}

void TZUReNFSeProviderSigISS::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // Same course as issuing, with the result code checked last, but this answer is not searched for
  // an authenticity code.
  LerRespostaSigISS(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("RetornoNota");
    if (!retorno) return;
    R.Situacao = ObterTextoFilho(retorno, "Resultado");
    R.NumeroNota = ObterTextoFilho(retorno, "Nota");
    R.Link = StringReplace(ObterTextoFilho(retorno, "LinkImpressao"), "&amp;", "&");
    ConferirResultado(retorno, R);
  });
}

}  // namespace tarvo::nfse
