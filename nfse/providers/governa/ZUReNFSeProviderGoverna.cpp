/*
 * Exchanges RPS lots, queries by RPS and cancellations with the Governa service over SOAP 1.1.
 * ServicoGoverna describes the calls and the clean-up of their answers, while Configuracao sets
 * what the provider offers and loads the file version and the namespace, so it has to run before a
 * request is built. The Preparar methods either record one error and stop or fill ArquivoEnvio,
 * and every request starts with the fields of Cabecalho. The Tratar methods read ArquivoRetorno in
 * two passes, first the validation messages and then the result items, where a flag other than "V"
 * becomes an error.
 */
#include "nfse/providers/governa/ZUReNFSeProviderGoverna.h"

#include "dfe/base/StrUtils.h"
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
#include "nfse/providers/governa/NFSeR_Governa.h"
#include "nfse/providers/governa/NFSeW_Governa.h"

namespace tarvo::nfse {

namespace {

// The message element of the answer's clean-up for a text that is no XML (an error page's words).
constexpr const char* kValidacaoTextoGoverna = "tcValida";

// Builds a leaf element holding text; enclosing elements use Xml instead, which takes markup
// already built.
std::string CampoGoverna(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// A text that is no XML as one validation message with that text, under the root "a" that the
// answer extraction takes as it stands.
std::string ErroGoverna(const std::string& texto) {
  // The flag "E" matters: being different from "V", it makes the SemErro test in Configuracao
  // treat the message as an error, and the text then arrives as its description.
  return TElementoXml(kValidacaoTextoGoverna).Xml(CampoGoverna("tsFlgEtt", "E") + CampoGoverna("tsDesOco", texto));
}

// Derives the names of a call from the operation: "RecepcionarLoteRps" gives the element
// "tem:RecepcionarLoteRps" and the result tag "RecepcionarLoteRpsResult", with the given root as
// the second tag to look for.
TOperacaoWSNFSe OperacaoGoverna(TMetodo metodo, const std::string& nome, const std::string& raiz) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  // The namespace ends with "/": the action is the namespace followed by the operation's name.
  o.SoapAction = "{NameSpace}" + nome;
  // The prefix has to be the one declared in the NameSpaces of ServicoGoverna, as does that of the
  // parameter below.
  o.Elemento = "tem:" + nome;
  o.Parametros = {ParametroMensagemNFSe("tem:pArquivoXML")};
  o.TagsRetorno = {nome + "Result", raiz};
  return o;
}

// The answer's document read by Ler from its root.
template <class F>
void LerRespostaGoverna(const TNFSeWebserviceResponse& R, const F& Ler) {
  // The nodes live only as long as this local document, so Ler must copy out what it needs and
  // keep no pointer to them. If there is no root, Ler is not called and the response stays as it
  // is.
  TZUReXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  if (const TZUReXmlNode* raiz = doc.Root()) Ler(raiz);
}

// A result item's flag not "V" as an error with its occurrence text (else its whole text).
void ErroDoResultadoGoverna(const TZUReXmlNode* item, TNFSeWebserviceResponse& R) {
  // A missing or empty flag also differs from "V", so such an item is reported as an error with an
  // empty code.
  const std::string flag = ObterTextoFilho(item, "tsFlgRet");
  if (flag == "V") return;
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = flag;
  e.Descricao = ObterTextoFilho(item, "tsDesOco");
  if (e.Descricao.empty()) e.Descricao = Trim(item->Content());
}

}  // namespace

const TServicoWSNFSe& ServicoGoverna() {
  using M = TMetodo;
  // Built once, on the first call, and then shared by reference; the language makes that first
  // initialisation thread-safe.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:tem=\"{NameSpace}\""};
    // No published schema or table gives the provider's namespace: the city's table must.
    r.ExigeNameSpace = true;
    r.Operacoes = {
        OperacaoGoverna(M::tmRecepcionar, "RecepcionarLoteRps", "tcRetornoLoteRps"),
        OperacaoGoverna(M::tmConsultarNFSePorRps, "RecepcionarConsultaRPS", "tcRetornoConsultaRPS"),
        OperacaoGoverna(M::tmCancelarNFSe, "RecepcionarLoteNotasCanceladas", "tcRetornoLoteCancelamento"),
    };
    // The wrapping by ErroGoverna is listed last because it is meant for the text left after the
    // page, the envelope and the escaping have been dealt with.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,    &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RetornoAparadoNFSe,  &TextoComoGrupoNFSe<&ErroGoverna>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderGoverna::TZUReNFSeProviderGoverna(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderGoverna::~TZUReNFSeProviderGoverna() = default;

void TZUReNFSeProviderGoverna::Configuracao() {
  // The base configuration goes first so that the settings below override its defaults.
  TZUReNFSeProviderProprio::Configuracao();
  // Every validation message not flagged "V" is an error with the flag as its code and
  // "tsDesOco" (else the message's whole text) as its description.
  CamposMensagem = {.Codigo = "tsFlgEtt",
                    .Descricao = "tsDesOco",
                    .DescricaoDoConteudo = true,
                    .SemErro = [](const TZUReXmlNode* m) { return ObterTextoFilho(m, "tsFlgEtt") == "V"; }};
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaLote = false;
  g.ConsultaNFSe = false;
  g.DetalharServico = true;
  g.Autenticacao.RequerCertificado = false;
  // The access key takes the place of a certificate as identification, and Cabecalho puts it in
  // every request.
  g.Autenticacao.RequerChaveAcesso = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.ConsultarRps = d.CancelarNfse = true;
  using M = TMetodo;
  // These three methods are the ones with an entry in the Operacoes of ServicoGoverna. Offering
  // another one means adding it there, here and among the available services above.
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarNFSePorRps, M::tmCancelarNFSe};
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  // Kept in a member because Cabecalho writes it into each request later.
  FpVersaoArquivo = g.Params().ValorParametro("VersaoArquivo");

  const TConfigWebServices& w = ConfigWebServices();
  // Only environment code 2 selects the test service; any other code takes the production entry,
  // and with it that entry's namespace.
  const TWebserviceInfo& info = Owner()->Configuracoes().WebServices().AmbienteCodigo() == 2 ? w.Homologacao() : w.Producao();
  SetXmlNameSpace(info.NameSpace);
  ConfigSchemas().Validar = false;
}

std::string TZUReNFSeProviderGoverna::Cabecalho() const {
  // The registration is reduced to its digits, so "12.345-6" is sent as "123456"; the file version
  // and the key go as configured.
  const auto& e = Owner()->Configuracoes().Geral().Emitente();
  return CampoGoverna("tsCodCadBic", OnlyNumbers(e.InscMun)) + CampoGoverna("tsVrsArq", FpVersaoArquivo) +
         CampoGoverna("tsChvAcs", e.WSChaveAcesso);
}

std::string TZUReNFSeProviderGoverna::PrepararRpsParaLote(const std::string& xml) {
  // The writer may have put a namespace on the root of each RPS; inside the lot the element goes
  // without attributes.
  return ComRaizSemAtributos(xml, "tcRps");
}

void TZUReNFSeProviderGoverna::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = TElementoXml("tcLoteRps").Xml(Cabecalho() + Params.Xml);
}

// Each caller passes the message tag of its own operation, but ErroGoverna builds its group
// without knowing the operation. A root named "a" therefore switches to that group's tag, without
// which the text of an error page would go unnoticed.
void TZUReNFSeProviderGoverna::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                   const std::string& AListTag, const std::string& AMessageTag) {
  // The clean-up's own document names its one message so.
  const bool limpo = ANode && ANode->Name() == "a";
  TZUReNFSeProviderProprio::LerMensagensRetorno(ANode, R, AListTag,
                                                limpo ? std::string(kValidacaoTextoGoverna) : AMessageTag);
}

void TZUReNFSeProviderGoverna::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaGoverna(R, [&](const TZUReXmlNode* raiz) {
      // The validation messages come before the items because an answer may hold nothing else:
      // without "tcRetRps" the method ends with these messages alone.
      LerMensagensRetorno(raiz, R, "", "tcValidaLoteRps");
      R.Sucesso = R.Erros.Count() == 0;
      const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("tcRetRps");
      if (!lista) return;
      // Tells a list without any result item from one with results; only the former adds X203 at
      // the end.
      bool algum = false;
      for (const TZUReXmlNode* item : lista->Childrens()) {
        if (item->LocalName() != "tcInfRetRps") continue;
        algum = true;
        ErroDoResultadoGoverna(item, R);
        TNFSeResumoCollectionItem& s = *R.Resumos.New();
        s.NumeroRps = ObterTextoFilho(item, "tsNumRps");
        s.NumeroNota = ObterTextoFilho(item, "tsNumNot");
        s.CodigoVerificacao = ObterTextoFilho(item, "tsCodVer");
        s.Situacao = ObterTextoFilho(item, "tsFlgRet");
        s.DescSituacao = ObterTextoFilho(item, "tsDesOco");
        // The response has a single set of these fields, so each item overwrites the previous one
        // and the last item of the lot prevails. The results of all items are in Resumos.
        R.NumeroRps = s.NumeroRps;
        R.NumeroNota = s.NumeroNota;
        R.CodigoVerificacao = s.CodigoVerificacao;
        R.Situacao = s.Situacao;
        R.DescSituacao = s.DescSituacao;
      }
      if (!algum) AdicionarMensagem(R.Erros, X203);
    });
  });
}

void TZUReNFSeProviderGoverna::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The checks stop at the first missing value, so one error is reported at a time and
  // ArquivoEnvio is not filled.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  if (R.CodigoVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  // The query spells its tag "tsNumRPS" while the answers are read with "tsNumRps"; the two names
  // are not interchangeable.
  R.ArquivoEnvio = TElementoXml("tcConsultaRPS")
                       .Xml(Cabecalho() + TElementoXml("tcInfConsultaRPS")
                                              .Xml(CampoGoverna("tsNumRPS", R.NumeroRps) +
                                                   CampoGoverna("tsCodVer", R.CodigoVerificacao)));
}

void TZUReNFSeProviderGoverna::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaGoverna(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", "tcValidaConsultaRPS");
      R.Sucesso = R.Erros.Count() == 0;
      const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("tcRetConsultaRPS");
      // Only the first result item is read, as the query names a single RPS. Unlike the lot's
      // answer, one without an item adds no X203 and leaves just the validation messages.
      const TZUReXmlNode* item = lista ? lista->Childrens().FindAnyNs("tcInfRetConsultaRPS") : nullptr;
      if (!item) return;
      R.NumeroRps = ObterTextoFilho(item, "tsNumRps");
      R.NumeroNota = ObterTextoFilho(item, "tsNumNot");
      R.CodigoVerificacao = ObterTextoFilho(item, "tsCodVer");
      R.Situacao = ObterTextoFilho(item, "tsFlgRet");
      R.DescSituacao = ObterTextoFilho(item, "tsDesOco");
      // A consultation the system refused says so only in the item's flag.
      ErroDoResultadoGoverna(item, R);
    });
  });
}

void TZUReNFSeProviderGoverna::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& i = R.InfCancelamento;
  // Number, verification code and reason are all mandatory and are checked in this order; the
  // first one missing ends the method before a request is built.
  if (i.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (i.CodVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  if (i.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  R.ArquivoEnvio =
      TElementoXml("tcLoteCancelamento")
          .Xml(Cabecalho() + TElementoXml("tcNotCan")
                                 .Xml(TElementoXml("tcInfNotCan")
                                          .Xml(CampoGoverna("tsNumNot", i.NumeroNFSe) +
                                               CampoGoverna("tsCodVer", i.CodVerificacao) +
                                               CampoGoverna("tsDesMotCan", i.MotCancelamento))));
}

void TZUReNFSeProviderGoverna::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaGoverna(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", "tcValidaLoteCancelamento");
      R.Sucesso = R.Erros.Count() == 0;
      const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("tcRetNotCan");
      // Without the list there is no result per note, and the validation messages read above are
      // the whole outcome.
      if (!lista) return;
      bool algum = false;
      for (const TZUReXmlNode* item : lista->Childrens()) {
        if (item->LocalName() != "tcInfRetNotCan") continue;
        algum = true;
        // One summary per note, also for a refused one, so the caller finds its flag and
        // occurrence text here besides the error added below.
        TNFSeResumoCollectionItem& s = *R.Resumos.New();
        s.NumeroNota = ObterTextoFilho(item, "tsNumNot");
        s.CodigoVerificacao = ObterTextoFilho(item, "tsCodVer");
        s.Situacao = ObterTextoFilho(item, "tsFlgRet");
        s.DescSituacao = ObterTextoFilho(item, "tsDesOco");
        R.NumeroNota = s.NumeroNota;
        R.CodigoVerificacao = s.CodigoVerificacao;
        R.Situacao = s.Situacao;
        R.DescSituacao = s.DescSituacao;
        // A note the system did not cancel is no success, whatever the lot's validation said.
        ErroDoResultadoGoverna(item, R);
      }
      // A list that came without a single "tcInfRetNotCan" confirms nothing, so it is recorded as
      // an error.
      if (!algum) AdicionarMensagem(R.Erros, X203);
    });
  });
}

}  // namespace tarvo::nfse
