/*
 * Describes the service, configures the component for it, translates its codes, builds its two
 * requests and handles their answers. ServicoISSCambe holds the envelope, the security header and
 * the operations, while the provider class supplies the body of each request. An issue sends the
 * RPS exactly as written; a query is assembled from the number range or the period. Both answers
 * end in TratarRetornoNFSe, which collects the messages, then loads and saves the notes found.
 */
#include "nfse/providers/isscambe/ZUReNFSeProviderISSCambe.h"

#include "dfe/base/DateTime.h"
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
#include "nfse/providers/isscambe/NFSeR_ISSCambe.h"
#include "nfse/providers/isscambe/NFSeW_ISSCambe.h"

namespace tarvo::nfse {

namespace {

// Read in both directions, by CodigoCambe and ValorCambe. The order of the rows matters at the
// top: the first one is the value ValorCambe returns for an unknown code.
const std::pair<TTipoPessoa, const char*> kTiposPessoaCambe[] = {
    {TTipoPessoa::tpPJdoMunicipio, "1"}, {TTipoPessoa::tpPJforaMunicipio, "2"}, {TTipoPessoa::tpPF, "3"},
    {TTipoPessoa::tpPFNaoIdentificada, "4"}, {TTipoPessoa::tpPJforaPais, "5"}};

// Immunity shares no code with exemption: a note immune from the tax is not sent as exempt.
const std::pair<TSituacaoTrib, const char*> kSituacoesCambe[] = {
    {TSituacaoTrib::tsTributadaNoPrestador, "1"}, {TSituacaoTrib::tsFixo, "2"},
    {TSituacaoTrib::tsTibutadaNoTomador, "3"},    {TSituacaoTrib::tsOutroMunicipio, "4"},
    {TSituacaoTrib::tsIsenta, "5"},               {TSituacaoTrib::tsNaoTributada, "6"}};

// Gives empty text for a value with no row. The writer relies on this to notice a tax situation
// without a code and raise its alert.
template <class E, std::size_t N>
std::string CodigoCambe(const std::pair<E, const char*> (&tabela)[N], E valor) {
  for (const auto& [v, c] : tabela)
    if (v == valor) return c;
  return {};
}

// Spaces around the code are ignored, so " 3 " finds the row "3". With no match ok is false and
// the first row's value comes back, so a caller must look at ok to tell this fallback from a real
// match.
template <class E, std::size_t N>
E ValorCambe(const std::pair<E, const char*> (&tabela)[N], bool& ok, const std::string& codigo) {
  for (const auto& [v, c] : tabela)
    if (SameText(Trim(codigo), c)) {
      ok = true;
      return v;
    }
  ok = false;
  return tabela[0].first;
}

// For plain text; groups use Xml instead, which takes elements already built.
std::string CampoCambe(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// The namespace is left as the placeholder {NameSpace} inside the element's opening tag, because
// it belongs to the city's table and is not known here.
TOperacaoWSNFSe OperacaoCambe(TMetodo metodo, const std::string& elemento) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.Elemento = elemento + " xmlns=\"{NameSpace}\"";
  o.Dados = TDadosMsgNFSe::dmXml;
  return o;
}

}  // namespace

const TServicoWSNFSe& ServicoISSCambe() {
  using M = TMetodo;
  using F = TFonteValorNFSe;
  // Built on the first call and kept for the life of the program, so the reference returned stays
  // valid.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    // No published schema or table gives the schema's or the security header's namespace: the
    // city's table must, or nothing is sent.
    r.ExigeNameSpace = true;
    // This name must match the one in the header's placeholder {NameSpace.auth}.
    r.NameSpacesNomeadosExigidos = {"auth"};
    // Fixed text and values alternate, and their order forms the XML: user, password, then the
    // CNPJ as digits. Moving or dropping one piece would break the tags around it.
    r.ModeloCabecalhoSoap = {ValorTextoNFSe("<auth:authentication xmlns:auth=\"{NameSpace.auth}\"><auth:username>"),
                             ValorDeNFSe(F::fvWSUser),
                             ValorTextoNFSe("</auth:username><auth:password>"),
                             ValorDeNFSe(F::fvWSSenha),
                             ValorTextoNFSe("</auth:password><auth:CNPJ>"),
                             ValorDeNFSe(F::fvCNPJNumeros),
                             ValorTextoNFSe("</auth:CNPJ></auth:authentication>")};
    r.Operacoes = {OperacaoCambe(M::tmGerar, "GeracaoNFSeRequest"),
                   OperacaoCambe(M::tmConsultarNFSePorFaixa, "ConsultarNFSeRequest")};
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,     &ExtrairBodyNFSe,           &DecodificarRetornoEscapadoNFSe,
                           &RemoverPrefixosDesnecessarios, &EscaparEComercialSoltoNFSe, &RetornoAparadoNFSe,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderISSCambe::TZUReNFSeProviderISSCambe(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderISSCambe::~TZUReNFSeProviderISSCambe() = default;

// The base configuration comes first, and the settings below then replace its choices where this
// service differs.
void TZUReNFSeProviderISSCambe::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  // Each "MensagemRetorno" of the list with a "Mensagem" as an error; no list, no error.
  CamposMensagem = {.Codigo = "Codigo",
                    .Descricao = "Mensagem",
                    .Correcao = "Correcao",
                    .SemDescricaoIgnorada = true,
                    .SemListaNada = true};
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.UseCertificateHTTP = false;
  // One RPS per request: GerarMsgDadosEmitir passes on a single XML with no batch around it.
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaNFSe = false;
  g.Autenticacao.RequerCertificado = false;
  // The user and password go into the header that ServicoISSCambe defines; no certificate is asked
  // for, as nothing is signed.
  g.Autenticacao.RequerLogin = true;
  g.ServicosDisponibilizados.EnviarUnitario = g.ServicosDisponibilizados.ConsultarFaixaNfse = true;
  // Keep this list in step with the two flags above and with the operations in ServicoISSCambe: a
  // method offered here needs an operation there to carry it.
  g.Oferecidas = {TMetodo::tmGerar, TMetodo::tmConsultarNFSePorFaixa};
  SetNomeXSD("nfse-cambe-schema-v1_0.xsd");
  // The schema's name is set, but validation against it is switched off.
  ConfigSchemas().Validar = false;
}

std::string TZUReNFSeProviderISSCambe::TipoPessoaToStr(TTipoPessoa t) { return CodigoCambe(kTiposPessoaCambe, t); }
TTipoPessoa TZUReNFSeProviderISSCambe::StrToTipoPessoa(bool& ok, const std::string& s) {
  return ValorCambe(kTiposPessoaCambe, ok, s);
}
std::string TZUReNFSeProviderISSCambe::SituacaoTribToStr(TSituacaoTrib t) { return CodigoCambe(kSituacoesCambe, t); }
TSituacaoTrib TZUReNFSeProviderISSCambe::StrToSituacaoTrib(bool& ok, const std::string& s) {
  return ValorCambe(kSituacoesCambe, ok, s);
}

// The same element that the writer produces, but filled from the issuer's configuration, because a
// query has no note to take the registration from.
std::string TZUReNFSeProviderISSCambe::DadosPrestador() const {
  return TElementoXml("dadosPrestador")
      .Xml(CampoCambe("prestadorCMC", OnlyNumbers(Owner()->Configuracoes().Geral().Emitente().InscMun)));
}

std::string TZUReNFSeProviderISSCambe::PrepararRpsParaLote(const std::string& xml) { return xml; }

void TZUReNFSeProviderISSCambe::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  // The written RPS is the whole body; the operation's element is described in ServicoISSCambe and
  // must not be added here.
  R.ArquivoEnvio = Params.Xml;
}

void TZUReNFSeProviderISSCambe::TratarRetornoNFSe(TNFSeWebserviceResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) return;
    LerMensagensRetorno(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    R.Sucesso = R.Erros.Count() == 0;
    const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("ListaDadosNFSeInfo");
    int lidas = 0;
    for (const TZUReXmlNode* dados : lista ? lista->Childrens() : raiz->Childrens()) {
      // Without a list the loop walks the root's children and skips each of them, so lidas stays
      // 0.
      if (!lista || dados->LocalName() != "DadosNFSe") continue;
      const TZUReXmlNode* espelho = dados->Childrens().FindAnyNs("EspelhoXML");
      const TZUReXmlNode* nfse = espelho ? espelho->Childrens().FindAnyNs("NFSe") : nullptr;
      const TZUReXmlNode* id = nfse ? nfse->Childrens().FindAnyNs("identificacaoNFSe") : nullptr;
      // An entry without its identification is passed over before the count, so an answer holding
      // only such entries is treated as having no NFS-e.
      if (!id) continue;
      ++lidas;
      const std::string numero = ObterTextoFilho(id, "numero");
      // With several notes in one answer, the number and the link left in R are those of the last
      // one.
      R.NumeroNota = numero;
      R.Link = StringReplace(ObterTextoFilho(id, "linkImpressao"), "&amp;", "&");
      // An empty number is not searched for, so it cannot pick up a stored note.
      TNotaFiscal* nota = numero.empty() ? nullptr : Owner()->NotasFiscais().FindByNFSe(numero);
      // Each NFS-e is stored in a document of its own, in the answer's form.
      const std::string xml = "<" + raiz->LocalName() + "><ListaDadosNFSeInfo>" + dados->OuterXml() +
                              "</ListaDadosNFSeInfo></" + raiz->LocalName() + ">";
      // The wrapping built above is what lets LerXmlNfse read the entry: its descent begins at the
      // list or the list's parent, so a bare "DadosNFSe" would fill nothing.
      if (TNotaFiscal* carregada = CarregarXmlNfse(nota, xml, R)) SalvarXmlNfse(*carregada);
    }
    // An answer that neither reports an error nor holds an NFS-e is no success.
    if (lidas == 0 && R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
  });
}

// Issue and query answer in the same form, so both go through the one handler.
void TZUReNFSeProviderISSCambe::TratarRetornoEmitir(TNFSeEmiteResponse& R) { TratarRetornoNFSe(R); }

void TZUReNFSeProviderISSCambe::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  const std::string tomados = CampoCambe("servicosTomados", "2");
  if (i.tpConsulta == TtpConsulta::tcPorFaixa) {
    // Both ends of the range are required; a missing one reports its error and returns before any
    // request text is set.
    if (i.NumeroIniNFSe.empty()) {
      AdicionarMensagem(R.Erros, X105);
      return;
    }
    if (i.NumeroFinNFSe.empty()) {
      AdicionarMensagem(R.Erros, X106);
      return;
    }
    R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
    R.ArquivoEnvio = tomados +
                     TElementoXml("faixaNumero")
                         .Xml(CampoCambe("numeroInicial", i.NumeroIniNFSe) + CampoCambe("numeroFinal", i.NumeroFinNFSe) +
                              CampoCambe("tipoFaixa", "1")) +
                     DadosPrestador();
    return;
  }
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  std::string faixa;
  // A date of 0 means not given. The period is written only when both dates are present; with just
  // one, the request carries no "faixaData". The format gives 2 March 2024 as "2024-03-02".
  if (i.DataInicial != 0 && i.DataFinal != 0)
    faixa = TElementoXml("faixaData")
                .Xml(CampoCambe("dataInicial", FormatDateTime("yyyy-mm-dd", i.DataInicial)) +
                     CampoCambe("dataFinal", FormatDateTime("yyyy-mm-dd", i.DataFinal)) + CampoCambe("tipoFaixa", "1"));
  R.ArquivoEnvio = tomados + faixa + DadosPrestador();
}

void TZUReNFSeProviderISSCambe::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoNFSe(R);
}

}  // namespace tarvo::nfse
