/*
 * Builds the requests of the ABRASF 1.x layout and reads its answers, with the provider's row
 * deciding which operations exist and which shape they take. For an operation, a preparing method
 * checks the response object's input, adds an error and stops when something is missing, else
 * fills the parameters from which a GerarMsgDados method writes ArquivoEnvio. The matching reading
 * method parses the answer inside LerRetorno, collects messages first and then the data. Returned
 * notes go through the owner's list of notes, which sending and queries share. Configuracao has to
 * run before the rest, since they read the settings it leaves.
 */
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

#include <cctype>
#include <set>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ValoresDaResposta.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/NFSeR_ABRASFv1.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"

namespace tarvo::nfse {

namespace {

// The letters and digits of a text: what of an answer's value may name a file.
std::string LetrasEDigitos(const std::string& texto) {
  std::string r;
  // The loop variable is unsigned because isalnum is undefined for negative values, which accented
  // bytes would give where char is signed.
  for (unsigned char c : texto)
    if (std::isalnum(c)) r += static_cast<char>(c);
  return r;
}

// The element's markup with the namespaces it inherits declared on it: a note cut out of an
// answer keeps the namespace it was signed in, so the system's signature still verifies.
std::string ComNameSpacesHerdados(const TZUReXmlNode* no) {
  std::string xml = no->OuterXml();
  // The set starts with the prefixes the element declares itself, then the walk goes from the
  // parent outwards. A prefix is added once, so the nearest declaration wins, as in XML scoping:
  // with "ds" on the element and both "ds" and the default namespace on its parent, just the
  // default one is copied.
  std::set<std::string> declarados;
  for (const TZUReXmlNamespace* ns : no->Namespaces()) declarados.insert(ns->Prefixo());
  std::string declaracoes;
  for (const TZUReXmlNode* p = no->Parent(); p; p = p->Parent())
    for (const TZUReXmlNamespace* ns : p->Namespaces())
      if (declarados.insert(ns->Prefixo()).second)
        declaracoes += AtributoXml(ns->Prefixo().empty() ? "xmlns" : "xmlns:" + ns->Prefixo(), ns->Content());
  if (declaracoes.empty()) return xml;
  // Finds the end of the element's name, the search starting after the "<". For "<CompNfse>" that
  // is position 9, the ">", and the declarations go in there, ahead of any attributes the tag
  // already has.
  const std::size_t fim = xml.find_first_of(" />", 1);
  return fim == std::string::npos ? xml : xml.insert(fim, declaracoes);
}

// Line breaks removed (a blank text stays as it is).
std::string SemQuebrasDeLinha(const std::string& texto) {
  if (Trim(texto).empty()) return texto;
  std::string r;
  for (char c : texto)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

// The returned notes of a list: its CompNfse children, else its ComplNfse ones.
TZUReXmlNodeArray ItensDaLista(const TZUReXmlNode* lista) {
  TZUReXmlNodeArray itens = lista->Childrens().FindAllAnyNs("CompNfse");
  if (itens.empty()) itens = lista->Childrens().FindAllAnyNs("ComplNfse");
  return itens;
}

// Text that is not an integer counts as 0, so ProcessarCompNfse treats a missing RPS number and a
// number 0 alike.
int InteiroOuZero(const std::string& s) {
  auto v = TryStrToInt(Trim(s));
  return v ? *v : 0;
}

// The operation that carries a sending of the mode.
TMetodo OperacaoDoModoAbrasf1(TmodoEnvio modo) {
  // A mode without a case of its own is taken as the asynchronous batch.
  switch (modo) {
    case TmodoEnvio::meLoteSincrono: return TMetodo::tmRecepcionarSincrono;
    case TmodoEnvio::meUnitario: return TMetodo::tmGerar;
    case TmodoEnvio::meTeste: return TMetodo::tmTeste;
    default: return TMetodo::tmRecepcionar;
  }
}

// The namespace of XML Schema the split cancellation declares beside its own and xsi.
constexpr const char* kNameSpaceXsd = "http://www.w3.org/2001/XMLSchema";

}  // namespace

TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha)
    : TZUReNFSeXProvider(AOwner), FLinha(ALinha) {}

TZUReNFSeProviderABRASFv1::~TZUReNFSeProviderABRASFv1() = default;

void TZUReNFSeProviderABRASFv1::Configuracao() {
  // The base settings come first because the lines below replace some of them.
  TZUReNFSeXProvider::Configuracao();

  FpFormatoDataRecebimento = TZUReTipoCampo::tcDatHor;
  FpFormatoDataEmissao = TZUReTipoCampo::tcDatHor;
  FpFormatoDataHora = TZUReTipoCampo::tcDatHor;

  TConfigGeral& g = ConfigGeral();
  g.Layout = TLayout::loABRASF;
  // The RPS of the 1.x layouts and their NFS-e, which states no version of its own.
  g.LeiauteLido = {{"InfRps", "InfNfse"}, "", ""};
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaSitLote = true;
  g.ConsultaPorFaixa = false;
  TZUReNFSeXServicosDispobilizados& sd = g.ServicosDisponibilizados;
  sd.EnviarLoteAssincrono = true;
  sd.ConsultarSituacao = true;
  sd.ConsultarLote = true;
  sd.ConsultarRps = true;
  sd.ConsultarNfse = true;
  sd.CancelarNfse = true;
  using M = TMetodo;
  // This set is what PrepararEmitir and PrepararConsultarNFSe test before building a request: an
  // operation outside it ends in X001. The flags above describe the same offer, so a change to one
  // side needs the other.
  g.Oferecidas = {M::tmRecepcionar,         M::tmConsultarSituacao, M::tmConsultarLote,
                  M::tmConsultarNFSePorRps, M::tmConsultarNFSe,     M::tmCancelarNFSe};
  g.RecusadasComX001 = {M::tmSubstituirNFSe};

  SetXmlNameSpace(NameSpaceAbrasf1);
  ConfigWebServices().VersaoDados = "1.00";
  ConfigWebServices().VersaoAtrib = "1.00";
  // The period query of this layout travels as the note query.
  ConfigMsgDados().ConsultarNFSePorFaixa.InfElemento.clear();
  ConfigMsgDados().ConsultarNFSePorFaixa.DocElemento = "ConsultarNfseEnvio";

  ConfigMsgDados().DadosCabecalho = GetCabecalho();
  SetServicoWS(&ServicoAbrasf1());

  // The row is applied after the family's defaults, so what it sets stands over them. The lines
  // below derive flags and element names from the result and must stay after this call.
  AplicarLinhaNFSe(*this, FLinha);

  // What the row adds to the family's operations.
  const TOperacoesNFSe& o = g.Oferecidas;
  // These two flags are assigned rather than just switched on, so they follow the set in both
  // directions when a row adds or drops the operation.
  sd.EnviarLoteSincrono = o.Contem(M::tmRecepcionarSincrono);
  sd.EnviarUnitario = o.Contem(M::tmGerar);
  if (o.Contem(M::tmConsultarNFSePorFaixa)) {
    g.ConsultaPorFaixa = true;
    sd.ConsultarFaixaNfse = true;
    ConfigMsgDados().ConsultarNFSePorFaixa.DocElemento = "ConsultarNfseFaixaEnvio";
  }
  // The generation in a batch signs that batch.
  if (FLinha.LoteNaGeracao.value_or(false)) ConfigMsgDados().GerarNFSe.InfElemento = "LoteRps";
  // This form has no Pedido element: the request is CancelarNfseEnvio with Prestador and the
  // note's number inside, as PrepararCancelarNFSe writes it, so the element names set here must
  // match that.
  if (FormaDoCancelamento() == TCancelamentoNFSe::PrestadorENumero) {
    ConfigMsgDados().CancelarNFSe.InfElemento = "Prestador";
    ConfigMsgDados().CancelarNFSe.DocElemento = "CancelarNfseEnvio";
  }
}

std::string TZUReNFSeProviderABRASFv1::GetSchemaPath() const {
  return PastaSchemasNFSe(ConfigSchemas().Pasta, ConfigGeral(), TZUReNFSeXProvider::GetSchemaPath());
}

std::string TZUReNFSeProviderABRASFv1::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) {
  // The row's own wording comes first, the first match winning; a nature it does not describe
  // keeps the base text.
  for (const TDescricaoNaturezaNFSe& d : FLinha.DescricoesNatureza)
    if (d.Natureza == t) return std::string(d.Descricao);
  return TZUReNFSeXProvider::NaturezaOperacaoDescricao(t);
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderABRASFv1::CriarGeradorXml(TNFSe& ANFSe) {
  // A writer named by the row takes precedence; a null result means the row names none and the
  // family's writer is used. CriarLeitorXml chooses the reader the same way.
  if (std::unique_ptr<TNFSeWClass> w = EscritorDaLinhaNFSe(ANFSe)) return w;
  return EscritorAbrasf1(*this, FLinha, ANFSe);
}

std::unique_ptr<TNFSeRClass> TZUReNFSeProviderABRASFv1::CriarLeitorXml(TNFSe& ANFSe) {
  if (std::unique_ptr<TNFSeRClass> r = LeitorDaLinhaNFSe(ANFSe)) return r;
  return LeitorDe<TNFSeR_ABRASFv1>(ANFSe);
}

// -- Pieces of the requests -------------------------------------------------------------------

bool TZUReNFSeProviderABRASFv1::PrepararConsultaProtocolo(TNFSeWebserviceResponse& R, const TDocElement& E,
                                                          TNFSeParamsResponse& P) const {
  // On false the protocol is missing, P is left unfilled and the callers write no request.
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return false;
  }
  MontarNameSpaces(E, E, P);
  return true;
}

std::string TZUReNFSeProviderABRASFv1::GerarConsultaProtocolo(const std::string& ARaiz, const std::string& AProtocolo,
                                                             const TNFSeParamsResponse& P) const {
  // The situation query and the batch query differ just in their root element: both carry
  // Prestador followed by Protocolo, so a change here alters both.
  return TElementoXml(P.Prefixo, ARaiz).AtributosProntos(P.NameSpace).Xml(
      GerarPrestador(P) + TElementoXml(P.Prefixo, "Protocolo").Texto(AProtocolo));
}

std::string TZUReNFSeProviderABRASFv1::GerarPrestador(const TNFSeParamsResponse& P) const {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // The container takes the message's prefix and its children take the second one, which may
  // differ when the layout keeps its types in a namespace of their own.
  return TElementoXml(P.Prefixo, "Prestador").Xml(GerarCnpjEmitente(P.Prefixo2) + GetInscMunic(e.InscMun, P.Prefixo2));
}

std::string TZUReNFSeProviderABRASFv1::GerarCnpjEmitente(const std::string& APrefixo) const {
  // Punctuation is dropped before the number is written. The row decides between a CpfCnpj group
  // and a bare Cnpj element; when it says nothing, the bare element is used.
  const std::string cnpj = OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().CNPJ);
  if (FLinha.CpfCnpjEmitente.value_or(false))
    return TElementoXml(APrefixo, "CpfCnpj").Xml(GetCpfCnpj(cnpj, APrefixo));
  return TElementoXml(APrefixo, "Cnpj").Texto(cnpj);
}

// -- Batch ------------------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv1::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  const bool unitario = R.ModoEnvio == TmodoEnvio::meUnitario;
  // The checks run one after another without returning, so the user gets all the errors of a
  // sending at once; the return after them keeps an invalid batch from being built or signed.
  if (!ConfigGeral().Oferecidas.Contem(OperacaoDoModoAbrasf1(R.ModoEnvio))) AdicionarMensagem(R.Erros, X001);
  if (EnvioEmLote(R.ModoEnvio) && R.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  if (notas.Count() < 1) AdicionarMensagem(R.Erros, X002);
  if (notas.Count() > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, notas.Count()));
  // The minimum does not apply to a single generation. With MinRps 2 and one note, a batch gets
  // X005 while a generation passes; the maximum above holds for both.
  if (!unitario && notas.Count() < R.MinRps) AdicionarMensagem(R.Erros, X005, DescricaoX005(R.MinRps, notas.Count()));
  if (R.Erros.Count() > 0) return;

  const TConfigMsgDados& m = ConfigMsgDados();
  // A test sending takes the asynchronous batch's message, as it is neither unitary nor
  // synchronous.
  const TDocElement& mensagem =
      unitario ? m.GerarNFSe : R.ModoEnvio == TmodoEnvio::meLoteSincrono ? m.LoteRpsSincrono : m.LoteRps;
  TNFSeParamsResponse P;
  MontarParametros(mensagem, P);

  // The two lists run in parallel: position i of one is the note and of the other its XML.
  // AssinarRpsDasNotas receives both, so they must keep the same length and order.
  std::vector<TNotaFiscal*> lote;
  std::vector<std::string> rps;
  for (int i = 0; i < notas.Count(); ++i) {
    lote.push_back(notas.Items(i));
    // One UTF-8 document on one line: the signature covers exactly what is sent.
    rps.push_back(SemQuebrasDeLinha(ConverterXmlParaUTF8(lote.back()->GerarXML())));
  }
  // Signing comes before the list is joined, because the batch has to hold the signed texts. A
  // false result ends the preparation with ArquivoEnvio not written.
  if (!AssinarRpsDasNotas(R, lote, rps, unitario ? ConfigAssinar().RpsGerarNFSe : ConfigAssinar().Rps)) return;

  std::string lista;
  // An XML declaration is legal only at the start of a document, so it is removed from each RPS
  // before they are joined inside the batch.
  for (const std::string& xml : rps) lista += PrepararRpsParaLote(RemoverDeclaracaoXml(xml));
  P.Xml = SemQuebrasDeLinha(lista);
  P.NameSpace2 = ConfigMsgDados().GerarNSLoteRps ? P.NameSpace : std::string();
  const TConfigWebServices& w = ConfigWebServices();
  // The leading blank is part of the value because the text is placed straight into the tag:
  // "versao" and "1.00" give the attribute versao="1.00" after a blank. Without an attribute name
  // the batch states no version.
  if (!w.AtribVerLote.empty()) P.Versao = " " + w.AtribVerLote + "=\"" + w.VersaoDados + "\"";
  // The batch number becomes part of a ready-made attribute, where nothing escapes it later, so it
  // is escaped here.
  P.IdAttr = GerarIdLote(EscaparValorXml(R.NumeroLote));
  GerarMsgDadosEmitir(R, P);
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const TElementoXml raiz = TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace);
  // A generation outside a batch has no LoteRps, number or quantity: the RPS sits directly under
  // the root.
  if (!EnvioEmLote(R.ModoEnvio)) {
    R.ArquivoEnvio = raiz.Xml(P.Xml);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& T = P.Prefixo2;
  // QuantidadeRps comes from the owner's list, while P.Xml was built from that list by
  // PrepararEmitir. The list must not change between the two, or the quantity would no longer
  // match the RPS that follow it.
  R.ArquivoEnvio = raiz.Xml(
      TElementoXml(P.Prefixo, "LoteRps")
          .AtributosProntos(P.NameSpace2 + P.IdAttr + P.Versao)
          .Xml(TElementoXml(T, "NumeroLote").Texto(R.NumeroLote) + GerarCnpjEmitente(T) + GetInscMunic(e.InscMun, T) +
               TElementoXml(T, "QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
               TElementoXml(T, "ListaRps").Xml(P.Xml)));
}

bool TZUReNFSeProviderABRASFv1::EnvioEmLote(TmodoEnvio AModo) const {
  // Every mode except the unitary one sends a batch; the unitary one does too when the row puts a
  // batch in the generation, and then PrepararEmitir also demands a batch number.
  return AModo != TmodoEnvio::meUnitario || FLinha.LoteNaGeracao.value_or(false);
}

void TZUReNFSeProviderABRASFv1::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    // The document is declared outside the nodes' use and lives until the end of the callback,
    // since raiz and what is found under it are pointers into it.
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // LerMensagensRetorno stops at the first list it finds, so an answer with both lists needs the
    // second call below. The test for both matters: with the batch list alone, this first call has
    // already read it and a second one would repeat its messages.
    LerMensagensRetorno(raiz, R.Erros);
    // An answer with both lists has the batch's messages beside the RPS's: none is lost.
    if (ObterFilho(raiz, "ListaMensagemRetorno") && ObterFilho(raiz, "ListaMensagemRetornoLote"))
      LerMensagensRetorno(raiz, R.Erros, "ListaMensagemRetornoLote");
    R.Data = ObterDataHoraFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento);
    R.Protocolo = ObterTextoFilho(raiz, "Protocolo");
    // An asynchronous batch ends here with its protocol, the notes being fetched later by the
    // batch query. A rejected sending of another mode ends here as well, so X202 is not added to
    // the reason the system gave.
    if (R.ModoEnvio == TmodoEnvio::meLoteAssincrono || R.Erros.Count() > 0) return;
    // A synchronous batch and a generation are answered with their notes.
    LerNotasDoEnvio(raiz, R);
  });
}

void TZUReNFSeProviderABRASFv1::LerNotasDoEnvio(const TZUReXmlNode* ARaiz, TNFSeEmiteResponse& R) {
  const TZUReXmlNode* lista = ObterFilho(ARaiz, "ListaNfse");
  if (!lista) {
    AdicionarMensagem(R.Erros, X202);
    return;
  }
  // The last argument keeps R.Situacao as it is, so notes returned by a sending do not mark it "4"
  // as a query does.
  ProcessarNotas(ItensDaLista(lista), R, true);
}

void TZUReNFSeProviderABRASFv1::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  TNFSeParamsResponse P;
  if (PrepararConsultaProtocolo(R, ConfigMsgDados().ConsultarSituacao, P)) GerarMsgDadosConsultarSituacao(R, P);
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosConsultarSituacao(TNFSeConsultaSituacaoResponse& R,
                                                               TNFSeParamsResponse& P) {
  R.ArquivoEnvio = GerarConsultaProtocolo("ConsultarSituacaoLoteRpsEnvio", R.Protocolo, P);
}

void TZUReNFSeProviderABRASFv1::TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R.Erros);
    // Success is settled by the messages before the other fields are read, and the batch number is
    // still taken from a rejected answer.
    R.Sucesso = R.Erros.Count() == 0;
    R.NumeroLote = ObterTextoFilho(raiz, "NumeroLote");
    R.Situacao = ObterTextoFilho(raiz, "Situacao");
    // A rejected query ends the polling after a sending: "3" is a situation above 2.
    if (!R.Sucesso) R.Situacao = "3";
    bool ok = false;
    // The description is made from the value after the override above, so a rejected query is
    // described by "3" whatever the answer said.
    R.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, R.Situacao));
  });
}

void TZUReNFSeProviderABRASFv1::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  TNFSeParamsResponse P;
  if (PrepararConsultaProtocolo(R, ConfigMsgDados().ConsultarLote, P)) GerarMsgDadosConsultarLoteRps(R, P);
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R,
                                                              TNFSeParamsResponse& P) {
  R.ArquivoEnvio = GerarConsultaProtocolo("ConsultarLoteRpsEnvio", R.Protocolo, P);
}

void TZUReNFSeProviderABRASFv1::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // Set before the parsing, so an answer that is rejected or cannot be read still leaves a
  // situation that ends the polling. An accepted answer replaces it below; when nothing came back,
  // the earlier value stays.
  if (!R.ArquivoRetorno.empty()) R.Situacao = "3";
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // The list has to be found before the messages are read, because its presence decides where
    // they go: with notes they are alerts and the reading goes on, without notes they are errors
    // and it stops.
    const TZUReXmlNode* lista = ObterFilho(NoDasNotas(raiz, TMetodo::tmConsultarLote), "ListaNfse");
    // Messages beside the batch's notes are warnings: the notes were issued.
    LerMensagensRetorno(raiz, lista ? R.Alertas : R.Erros);
    R.Sucesso = R.Erros.Count() == 0;
    if (!R.Sucesso) return;
    // This overwrites the "3" set at the start and may leave the text empty. In that case
    // ProcessarNotas writes "4" once a note has been read; with a situation such as "4" or "2" in
    // the answer, the system's own value is kept.
    R.Situacao = ObterTextoFilho(raiz, "SituacaoLoteRps");
    if (!lista) {
      AdicionarMensagem(R.Erros, X202);
      return;
    }
    // The situation the system answered stands; without one, the notes say it was processed.
    ProcessarNotas(ItensDaLista(lista), R, !R.Situacao.empty());
  });
}

// -- Queries of notes -------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv1::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // Only the number is demanded; series and type go into the request as they were given.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  TNFSeParamsResponse P;
  MontarParametros(ConfigMsgDados().ConsultarNFSeRps, P);
  GerarMsgDadosConsultarNFSeporRps(R, P);
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                 TNFSeParamsResponse& P) {
  const std::string& T = P.Prefixo2;
  R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(TElementoXml(P.Prefixo, "IdentificacaoRps")
                                .Xml(TElementoXml(T, "Numero").Texto(R.NumeroRps) +
                                     TElementoXml(T, "Serie").Texto(R.SerieRps) +
                                     TElementoXml(T, "Tipo").Texto(R.TipoRps)) +
                            GerarPrestador(P));
}

void TZUReNFSeProviderABRASFv1::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The notes held stay: an empty answer or a rejection leaves the RPS just sent in the list.
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R.Erros);
    R.Sucesso = R.Erros.Count() == 0;
    if (!R.Sucesso) return;
    // The note is looked for directly under this node by both spellings of its element, then
    // inside a ListaNfse. Just one note is taken, as the query names one RPS.
    const TZUReXmlNode* notas = NoDasNotas(raiz, TMetodo::tmConsultarNFSePorRps);
    const TZUReXmlNode* container = ObterFilho(notas, "CompNfse");
    if (!container) container = ObterFilho(notas, "ComplNfse");
    // Some systems answer the query by RPS with the note query's list.
    if (!container) container = ObterFilho(ObterFilho(notas, "ListaNfse"), "CompNfse");
    if (!container) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // Some answers wrap the content once more in tcCompNfse. From here on the innermost container
    // is used, because the note, its cancellation and its substitution are all read as its
    // children.
    const TZUReXmlNode* no = ObterFilho(container, "tcCompNfse");
    if (!no) no = container;
    VerificarNfseCancelada(no, R);
    LerSubstituicaoNfse(no, R);
    const TZUReXmlNode* inf = ObterFilho(ObterFilho(no, "Nfse"), "InfNfse");
    // A container without its note returned no note: never a success.
    if (!inf) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // The general layout spells the attribute "id", others "Id".
    const TZUReXmlAttribute* id = inf->Attributes()["Id"];
    // XML attribute names are case-sensitive, hence the two lookups.
    R.idNota = ObterConteudoAtributo(id ? id : inf->Attributes()["id"]);
    R.NumeroNota = NumeroDaResposta(ObterTextoFilho(inf, "Numero"), ConfigGeral().DigitosNumeroNFSe, "Número da NFS-e");
    R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
    R.Data = ObterDataHoraFilho(inf, "DataEmissao", FpFormatoDataEmissao);
    R.Link = ObterTextoFilho(inf, "LinkVisualizacaoNfse");

    // A note of another RPS is not the answer to this query.
    const TZUReXmlNode* rps = ObterFilho(inf, "IdentificacaoRps");
    // The check stands before the list is touched, so a note of another RPS neither replaces the
    // one held nor is saved. The response has already taken the number, code and date by then.
    if (!NotaDoRpsConsultado(ObterTextoFilho(rps, "Numero"), ObterTextoFilho(rps, "Serie"), R)) return;
    TNotaFiscal* nota = FAOwner->NotasFiscais().FindByRps(R.NumeroRps, Trim(R.SerieRps));
    // The whole container is loaded, not just the note, so a cancellation beside it is kept in the
    // XML. The pointer returned replaces the one found and is the one to save, as the search may
    // have found nothing.
    nota = CarregarXmlNfse(nota, ComNameSpacesHerdados(no));
    SalvarXmlNfse(*nota);
  });
}

void TZUReNFSeProviderABRASFv1::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  TInfConsultaNFSe& i = R.InfConsultaNFSe;
  using C = TtpConsulta;
  const TOperacoesNFSe& oferecidas = ConfigGeral().Oferecidas;
  // A row may send a query by number as a range. If the range operation is not offered, the query
  // by number goes on to the note query below, whereas a query by range meets X001 in the second
  // switch.
  const bool faixa =
      i.tpConsulta == C::tcPorFaixa || (i.tpConsulta == C::tcPorNumero && FLinha.ConsultaNumeroPorFaixa.value_or(false));
  if (faixa && oferecidas.Contem(TMetodo::tmConsultarNFSePorFaixa)) {
    PrepararConsultarNFSeporFaixa(R);
    return;
  }
  if (!oferecidas.Contem(TMetodo::tmConsultarNFSe)) {
    AdicionarMensagem(R.Erros, X001);
    return;
  }
  // The operation is recorded before the unsupported kinds are refused, so the response names what
  // was asked for even when it ends in X001.
  switch (i.tpConsulta) {
    case C::tcPorFaixa: R.Metodo = TMetodo::tmConsultarNFSePorFaixa; break;
    case C::tcServicoPrestado: R.Metodo = TMetodo::tmConsultarNFSeServicoPrestado; break;
    case C::tcServicoTomado: R.Metodo = TMetodo::tmConsultarNFSeServicoTomado; break;
    case C::tcPorChave: R.Metodo = TMetodo::tmConsultarNFSePorChave; break;
    default: R.Metodo = TMetodo::tmConsultarNFSe; break;
  }
  switch (i.tpConsulta) {
    case C::tcPorFaixa:
    case C::tcServicoPrestado:
    case C::tcServicoTomado:
    case C::tcPorCodigoVerificacao:
    case C::tcPorChave: AdicionarMensagem(R.Erros, X001); return;
    default: break;
  }

  TNFSeParamsResponse P;
  MontarNameSpaces(ConfigMsgDados().ConsultarNFSe, ConfigMsgDados().ConsultarNFSe, P);
  const std::string& Pm = P.Prefixo;
  const std::string& T = P.Prefixo2;
  using E = TElementoXml;
  // The criteria add up: each block joins the request when its own field is filled, and a query
  // with none of them carries just the Prestador. The order matters, as XML Schema sequences fix
  // the order of elements.
  std::string criterios;
  // Just the first number of the input is used here, reduced to digits; the final one belongs to
  // the range query.
  if (const std::string numero = OnlyNumbers(i.NumeroIniNFSe); !numero.empty())
    criterios += E(Pm, "NumeroNfse").Texto(numero);
  // Both dates are needed, zero meaning no date: with one of them alone the period is left out of
  // the request.
  if (i.DataInicial > 0 && i.DataFinal > 0)
    criterios += E(Pm, "PeriodoEmissao")
                     .Xml(E(Pm, "DataInicial").Texto(FormatDateTime("yyyy-mm-dd", i.DataInicial)) +
                          E(Pm, "DataFinal").Texto(FormatDateTime("yyyy-mm-dd", i.DataFinal)));
  if (!i.CNPJTomador.empty())
    criterios += E(Pm, "Tomador").Xml(E(T, "CpfCnpj").Xml(GetCpfCnpj(i.CNPJTomador, T)) + GetInscMunic(i.IMTomador, T));
  // The intermediary is identified by its CNPJ or CPF; a name without that number adds nothing.
  if (!i.CNPJInter.empty())
    criterios += E(Pm, "IntermediarioServico")
                     .Xml((i.RazaoInter.empty() ? std::string() : E(T, "RazaoSocial").Texto(i.RazaoInter)) +
                          E(T, "CpfCnpj").Xml(GetCpfCnpj(i.CNPJInter, T)) + GetInscMunic(i.IMInter, T));
  P.Xml = criterios;
  // GerarMsgDadosConsultarNFSe names the root by this field, so it must be set before the call.
  P.TagEnvio = ConfigMsgDados().ConsultarNFSe.DocElemento;
  GerarMsgDadosConsultarNFSe(R, P);
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(GerarPrestador(P) + P.Xml);
}

void TZUReNFSeProviderABRASFv1::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  // The initial number is required and the final one optional: "10" and an empty final number send
  // NumeroNfseInicial 10 alone.
  const std::string inicial = OnlyNumbers(i.NumeroIniNFSe);
  if (inicial.empty()) {
    AdicionarMensagem(R.Erros, X105);
    return;
  }
  TNFSeParamsResponse P;
  MontarParametros(ConfigMsgDados().ConsultarNFSePorFaixa, P);
  std::string faixa = TElementoXml(P.Prefixo2, "NumeroNfseInicial").Texto(inicial);
  if (const std::string final = OnlyNumbers(i.NumeroFinNFSe); !final.empty())
    faixa += TElementoXml(P.Prefixo2, "NumeroNfseFinal").Texto(final);
  P.Xml = TElementoXml(P.Prefixo, "Faixa").Xml(faixa);
  GerarMsgDadosConsultarNFSeporFaixa(R, P);
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R,
                                                                   TNFSeParamsResponse& P) {
  // The page goes after the range and is sent even for a query of a single page.
  R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(GerarPrestador(P) + P.Xml +
                            TElementoXml(P.Prefixo, "Pagina").Texto(std::to_string(R.InfConsultaNFSe.Pagina)));
}

void TZUReNFSeProviderABRASFv1::TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  // After a query the list holds exactly the notes it returned.
  FAOwner->NotasFiscais().Clear();
  // The clearing above stands outside LerRetorno, so the list is emptied even when the answer is
  // empty or cannot be read. The query by RPS does the opposite and keeps the notes held.
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // Messages do not end the reading here: notes beside them are still processed, and an answer
    // with messages and no list gets X202 as well.
    LerMensagensRetorno(raiz, R.Erros);
    const TZUReXmlNode* lista = ObterFilho(NoDasNotas(raiz, R.Metodo), "ListaNfse");
    if (!lista) {
      AdicionarMensagem(R.Erros, X202);
      return;
    }
    ProcessarNotas(ItensDaLista(lista), R, false);
  });
}

// -- Cancellation -----------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv1::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // This form carries neither code nor reason, so it returns before those are checked.
  if (FormaDoCancelamento() == TCancelamentoNFSe::PrestadorENumero) {
    TNFSeParamsResponse P;
    MontarNameSpaces(ConfigMsgDados().CancelarNFSe, ConfigMsgDados().CancelarNFSe, P);
    // The closing quote in the searched text ties the match to the end of an attribute's value: a
    // namespace ending in "_envio_v03.xsd" becomes one ending in "_envio", and the same text in
    // the middle of a value stays.
    P.NameSpace = StringReplace(P.NameSpace, "_v03.xsd\"", "\"");
    R.ArquivoEnvio = TElementoXml(P.Prefixo, "CancelarNfseEnvio")
                         .AtributosProntos(P.NameSpace)
                         .Xml(GerarPrestador(P) + TElementoXml(P.Prefixo, "NumeroNfse").Texto(c.NumeroNFSe));
    return;
  }
  if (c.CodCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X109);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  TNFSeParamsResponse P;
  if (CancelamentoSeparado()) {
    // The code is a number of up to four digits: any other text is refused here, never sent
    // as a code the issuer did not choose.
    const std::string codigo = Trim(c.CodCancelamento);
    // "7" and "0007" pass, while "12345" and "E1" are refused. GerarMsgDadosCancelarNFSe relies on
    // this check when it turns the code into a number.
    if (codigo.empty() || codigo.size() > 4 || OnlyNumbers(codigo) != codigo) {
      AdicionarMensagem(R.Erros, X109);
      return;
    }
    // The split form declares its namespaces by hand and sets no Id, since its
    // InfPedidoCancelamento carries a namespace in the attribute's place.
    P.NameSpace = AtributoXml("xmlns", ConfigMsgDados().CancelarNFSe.xmlns) + AtributoXml("xmlns:xsd", kNameSpaceXsd) +
                  AtributoXml("xmlns:xsi", kNameSpaceXsi);
  } else {
    // The Id is made from the issuer's digits and the note's number. The number is escaped because
    // the result is written as a finished attribute.
    P.IdAttr = GerarIdCancelamento(OnlyNumbers(e.CNPJ), OnlyNumbers(e.InscMun), EscaparValorXml(c.NumeroNFSe));
    MontarNameSpaces(ConfigMsgDados().CancelarNFSe, ConfigMsgDados().CancelarNFSe, P);
  }
  // The reason is demanded and sent just when the settings ask for it; otherwise P.Motivo stays
  // empty and adds no element.
  if (ConfigGeral().CancPreencherMotivo) {
    // A reason of blanks is no reason: the system would keep an empty one.
    const std::string motivo = Trim(c.MotCancelamento);
    if (motivo.empty()) {
      AdicionarMensagem(R.Erros, X110);
      return;
    }
    P.Motivo = TElementoXml(P.Prefixo2, "MotivoCancelamento").Texto(motivo);
  }
  GerarMsgDadosCancelarNFSe(R, P);
}

TCancelamentoNFSe TZUReNFSeProviderABRASFv1::FormaDoCancelamento() const {
  // A row that names no form gets the family's, so the special branches run just for rows that ask
  // for them.
  return FLinha.Cancelamento.value_or(TCancelamentoNFSe::Familia);
}

bool TZUReNFSeProviderABRASFv1::CancelamentoSeparado() const {
  return FormaDoCancelamento() == TCancelamentoNFSe::Separado;
}

void TZUReNFSeProviderABRASFv1::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const bool separado = CancelamentoSeparado();
  const std::string& T = P.Prefixo2;
  using E = TElementoXml;
  const std::string identificacao =
      E(T, "IdentificacaoNfse")
          .Xml(E(T, "Numero").Texto(R.InfCancelamento.NumeroNFSe) + E(T, "Cnpj").Texto(OnlyNumbers(e.CNPJ)) +
               GetInscMunic(e.InscMun, T) + E(T, "CodigoMunicipio").Texto(ConfigGeral().CodIBGE));
  // The split form sends the code with four digits, so "7" becomes "0007"; the family's form sends
  // it as the caller gave it.
  const std::string codigo = separado ? IntToStrZero(InteiroOuZero(R.InfCancelamento.CodCancelamento), 4)
                                      : R.InfCancelamento.CodCancelamento;
  // In the split form this element declares the namespace of the RPS types itself. It needs to,
  // because Pedido around it undoes the default namespace and its children would otherwise inherit
  // none.
  const std::string inf =
      E(T, "InfPedidoCancelamento")
          .AtributosProntos(separado ? AtributoXml("xmlns", ConfigMsgDados().XmlRps.xmlns) : P.IdAttr)
          .Xml(identificacao + E(T, "CodigoCancelamento").Texto(codigo) + P.Motivo);
  // The split schemas leave Pedido in no namespace: its default is undone there.
  R.ArquivoEnvio = E(P.Prefixo, "CancelarNfseEnvio")
                       .AtributosProntos(P.NameSpace)
                       .Xml(E(P.Prefixo, "Pedido").AtributosProntos(separado ? AtributoXml("xmlns", "") : "").Xml(inf));
}

void TZUReNFSeProviderABRASFv1::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  TRetCancelamento& ret = R.RetCancelamento;
  if (FormaDoCancelamento() == TCancelamentoNFSe::PrestadorENumero) {
    LerRetorno(R, [&] {
      TZUReXmlDocument doc;
      const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
      LerMensagensRetorno(raiz, R.Erros);
      // The element's absence is kept apart from a false value: without it ret.Sucesso is not
      // written, and the check below uses that emptiness to tell silence from a refusal. An answer
      // with just a valid DataHora still counts as an answer.
      if (ObterFilho(raiz, "Sucesso"))
        ret.Sucesso = ObterConteudoFilho(raiz, "Sucesso", TZUReTipoCampo::tcBool).AsBoolean() ? "true" : "false";
      ret.DataHora = ObterDataHoraFilho(raiz, "DataHora", FpFormatoDataHora);
      // An answer that neither confirms nor rejects is no confirmation.
      if (R.Erros.Count() == 0 && ret.Sucesso.empty() && ret.DataHora <= 0) AdicionarMensagem(R.Erros, X209);
    });
    return;
  }
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R.Erros);

    // Two different gaps are reported: no cancellation element at all gives X209, and one without
    // a Confirmacao gives X204.
    const TZUReXmlNode* no = NoDoCancelamento(raiz);
    if (!no) {
      AdicionarMensagem(R.Erros, X209);
      return;
    }
    const TZUReXmlNode* confirmacao = ObterFilho(no, "Confirmacao");
    if (!confirmacao) {
      AdicionarMensagem(R.Erros, X204);
      return;
    }
    // The moment directly under Confirmacao goes by either name. A date is enough to set the
    // situation here, as some layouts confirm with the moment alone.
    ret.DataHora = ObterDataHoraFilho(confirmacao, "DataHoraCancelamento", FpFormatoDataHora);
    if (ret.DataHora == 0) ret.DataHora = ObterDataHoraFilho(confirmacao, "DataHora", FpFormatoDataHora);
    ret.Situacao = ret.DataHora > 0 ? "Cancelado" : "";

    // Without the echoed request or its note identification the reading stops and no proof is
    // saved; the date and situation read above stand.
    if (!LerPedidoCancelamento(confirmacao, ret)) return;

    const TZUReXmlNode* infConf = ObterFilho(confirmacao, "InfConfirmacaoCancelamento");
    // A confirmation without this element ends here with the result already set. With it, the
    // inner date replaces the outer one.
    if (!infConf) return;
    ret.Sucesso = ObterTextoFilho(infConf, "Sucesso");
    ret.DataHora = ObterDataHoraFilho(infConf, "DataHora", FpFormatoDataHora);
    // The inner confirmation decides: undated, it withdraws the "Cancelado" that an outer date may
    // have set, and no proof is written.
    if (ret.DataHora <= 0) {
      ret.Situacao.clear();
      return;
    }
    ret.Situacao = "Cancelado";

    // The proof: the request's Pedido as it was signed, beside the system's confirmation, under
    // the request's namespace declarations, so the Pedido's signature still verifies.
    const std::string& envio = R.ArquivoEnvio;
    // Takes whatever stands in the root tag between its name and the ">": a tag with one xmlns
    // declaration gives that declaration. It works with or without a prefix, as the search starts
    // at the local name.
    std::string atributos;
    if (std::size_t p = envio.find("CancelarNfseEnvio"); p != std::string::npos) {
      p += std::string_view("CancelarNfseEnvio").size();
      if (const std::size_t f = envio.find('>', p); f != std::string::npos) atributos = Trim(envio.substr(p, f - p));
    }
    // Both parts are cut from the text sent and the text received instead of being built again
    // from the fields read, since a rebuilt Pedido could differ from the one signed.
    const std::string pedido = ObterConteudoTag(envio, "Pedido", true, true);
    const std::string confirmacaoXml = ObterConteudoTag(R.ArquivoRetorno, "InfConfirmacaoCancelamento", true, true);
    const std::string prova = TElementoXml("Cancelamento")
                                  .AtributosProntos(atributos.empty() ? std::string() : " " + atributos)
                                  .Xml(pedido + confirmacaoXml);
    // Named by the note: the letters and digits of the answer's Id, else the note's number.
    std::string nome = LetrasEDigitos(IdDoRetornoComoNome(ret.Pedido.InfID.ID));
    if (nome.empty()) nome = LetrasEDigitos(R.InfCancelamento.NumeroNFSe);
    R.PathNome = SalvarXmlCancelamento(nome + "-procCancNFSe", prova);
  });
}

const TZUReXmlNode* TZUReNFSeProviderABRASFv1::NoDoCancelamento(const TZUReXmlNode* ARaiz) const {
  // The confirmation may sit in Cancelamento or in RetCancelamento, with or without an
  // NfseCancelamento inside. The inner element is preferred and the outer one serves without it;
  // with neither outer element the result is null and the caller reports X209.
  const TZUReXmlNode* no = ObterFilho(ARaiz, "Cancelamento");
  if (!no) no = ObterFilho(ARaiz, "RetCancelamento");
  if (const TZUReXmlNode* n = ObterFilho(no, "NfseCancelamento")) no = n;
  return no;
}

bool TZUReNFSeProviderABRASFv1::LerPedidoCancelamento(const TZUReXmlNode* ANo, TRetCancelamento& ret) const {
  const TZUReXmlNode* inf = ObterFilho(ObterFilho(ANo, "Pedido"), "InfPedidoCancelamento");
  // The fields are filled as they are found, so a false return may leave the Id and the code set:
  // that happens when InfPedidoCancelamento exists without IdentificacaoNfse.
  if (!inf) return false;
  ret.Pedido.InfID.ID = ObterConteudoAtributo(inf->Attributes()[AtributoId()]);
  ret.Pedido.CodigoCancelamento = ObterTextoFilho(inf, "CodigoCancelamento");
  const TZUReXmlNode* ident = ObterFilho(inf, "IdentificacaoNfse");
  if (!ident) return false;
  TIdentificacaoNfse& n = ret.Pedido.IdentificacaoNfse;
  n.Numero = ObterTextoFilho(ident, "Numero");
  n.Cnpj = ObterTextoFilho(ident, "Cnpj");
  n.InscricaoMunicipal = ObterTextoFilho(ident, "InscricaoMunicipal");
  n.CodigoMunicipio = ObterTextoFilho(ident, "CodigoMunicipio");
  return true;
}

// -- Answer reading ---------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv1::LerMensagensRetorno(const TZUReXmlNode* ARaiz, TNFSeEventoCollection& ALista,
                                                    const std::string& AListName, const std::string& AItemName) {
  if (!ARaiz) return;
  // The named list is tried first, then two other spellings, and at last the root itself, for
  // systems that put their messages directly under it. The first list found is the one read, even
  // if it is empty.
  const TZUReXmlNode* lista = ObterFilho(ARaiz, AListName);
  if (!lista) lista = ObterFilho(ARaiz, "ListaMensagemRetornoLote");
  if (!lista) lista = ObterFilho(ARaiz, "Listamensagemretorno");
  if (!lista) lista = ARaiz;
  TZUReXmlNodeArray itens = lista->Childrens().FindAllAnyNs(AItemName);
  if (itens.empty()) itens = lista->Childrens().FindAllAnyNs("tcMensagemRetorno");
  // Some systems write the children in lower case: either spelling, each message once.
  auto filho = [](const TZUReXmlNode* item, const char* nome, const char* minusculo) {
    std::string texto = ObterTextoFilho(item, nome);
    return texto.empty() ? ObterTextoFilho(item, minusculo) : texto;
  };
  for (const TZUReXmlNode* item : itens) {
    const std::string mensagem = filho(item, "Mensagem", "mensagem");
    // The text decides whether an item counts: one with a code but no message adds no event.
    if (mensagem.empty()) continue;
    TNFSeEventoCollectionItem* e = ALista.New();
    e->Codigo = filho(item, "Codigo", "codigo");
    e->Descricao = mensagem;
    e->Correcao = filho(item, "Correcao", "correcao");
  }
}

// Here the notes hang from the answer's root whatever the operation. The readers of queries ask
// this method before looking for ListaNfse or CompNfse.
const TZUReXmlNode* TZUReNFSeProviderABRASFv1::NoDasNotas(const TZUReXmlNode* ARaiz, TMetodo) const { return ARaiz; }

void TZUReNFSeProviderABRASFv1::VerificarNfseCancelada(const TZUReXmlNode* C, TNFSeWebserviceResponse& R) {
  // A note without this element leaves the response's cancellation fields as they were.
  const TZUReXmlNode* cancelamento = ObterFilho(C, "NfseCancelamento");
  if (!cancelamento) return;
  const TZUReXmlNode* confirmacao = ObterFilho(cancelamento, "Confirmacao");
  if (!confirmacao) confirmacao = ObterFilho(cancelamento, "ConfirmacaoCancelamento");
  if (const TZUReXmlNode* inf = ObterFilho(confirmacao, "InfConfirmacaoCancelamento")) {
    // Here a cancellation needs both a date and Sucesso true: a dated answer with Sucesso false
    // keeps its date but gets no "Nota Cancelada".
    R.DataCanc = ObterDataHoraFilho(inf, "DataHora", FpFormatoDataHora);
    if (R.DataCanc == 0) R.DataCanc = ObterDataHoraFilho(inf, "DataHoraCancelamento", FpFormatoDataHora);
    R.SucessoCanc = ObterConteudoFilho(inf, "Sucesso", TZUReTipoCampo::tcBool).AsBoolean();
  } else if (confirmacao) {
    // The layouts derived from this one that confirm with the moment alone: a confirmation
    // dated is a cancellation done.
    R.DataCanc = ObterDataHoraFilho(confirmacao, "DataHoraCancelamento", FpFormatoDataHora);
    R.SucessoCanc = R.DataCanc > 0;
  }
  // One response object serves all the notes of an answer, so the text is cleared first: an
  // unconfirmed cancellation must not keep the description of a note read before it.
  R.DescSituacao.clear();
  if (R.DataCanc > 0 && R.SucessoCanc) R.DescSituacao = "Nota Cancelada";
}

bool TZUReNFSeProviderABRASFv1::ProcessarCompNfse(const TZUReXmlNode* N, const TZUReXmlNode* C,
                                                  TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* inf = ObterFilho(N, "InfNfse");
  // Returning before the summary is created keeps Resumos free of empty entries for notes that
  // could not be read.
  if (!inf) return false;
  const TZUReXmlNode* rps = ObterFilho(inf, "IdentificacaoRps");
  TNFSeResumoCollectionItem* resumo = R.Resumos.New();
  resumo->NumeroNota = NumeroDaResposta(ObterTextoFilho(inf, "Numero"), ConfigGeral().DigitosNumeroNFSe, "Número da NFS-e");
  resumo->CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
  resumo->NumeroRps = ObterTextoFilho(rps, "Numero");
  resumo->SerieRps = ObterTextoFilho(rps, "Serie");
  // The response itself holds one note's data, so with several notes the last one read remains
  // here while Resumos keeps one entry for each.
  R.NumeroNota = resumo->NumeroNota;
  R.CodigoVerificacao = resumo->CodigoVerificacao;
  R.NumeroRps = resumo->NumeroRps;
  R.SerieRps = resumo->SerieRps;

  TNotasFiscais& notas = FAOwner->NotasFiscais();
  // An RPS number above zero finds the note by number and series, "15" for instance. An empty one
  // or "0" means the note came from no RPS, and it is looked for by its own number.
  TNotaFiscal* nota = InteiroOuZero(resumo->NumeroRps) > 0 ? notas.FindByRps(resumo->NumeroRps, resumo->SerieRps)
                                                           : notas.FindByNFSe(resumo->NumeroNota);
  // The container is loaded with its inherited namespaces, and the note returned is saved before
  // its file name goes into the summary.
  nota = CarregarXmlNfse(nota, ComNameSpacesHerdados(C));
  SalvarXmlNfse(*nota);
  resumo->NomeArq = nota->NomeArq();
  return true;
}

void TZUReNFSeProviderABRASFv1::ProcessarNotas(const std::vector<TZUReXmlNode*>& AItens, TNFSeWebserviceResponse& R,
                                               bool ManterSituacao) {
  // An item without its note is one error; the notes beside it are still kept.
  bool semNfse = AItens.empty();
  for (TZUReXmlNode* item : AItens) {
    // An item may hold several tcCompNfse or be the container itself; in the second case it is put
    // in the list alone, so one loop serves both shapes.
    TZUReXmlNodeArray containers = item->Childrens().FindAllAnyNs("tcCompNfse");
    if (containers.empty()) containers.push_back(item);
    for (const TZUReXmlNode* c : containers) {
      VerificarNfseCancelada(c, R);
      LerSubstituicaoNfse(c, R);
      // A returned note that cannot be read is one error; the notes beside it are kept.
      if (!ProcessarCompNfse(ObterFilho(c, "Nfse"), c, R)) {
        semNfse = true;
        continue;
      }
      // "4" is written once a note has really been read, so a list of unreadable items does not
      // mark the batch as processed.
      if (!ManterSituacao) R.Situacao = "4";
    }
  }
  // The error is added after the loop, so three unreadable notes give one X203 and not three.
  if (semNfse) AdicionarMensagem(R.Erros, X203);
}

// The service comes in by value, so the namespace is set on a copy that is then returned.
TServicoWSNFSe ServicoComNameSpaceAbrasf1(TServicoWSNFSe s, const char* nameSpace) {
  s.NameSpacePadrao = nameSpace;
  return s;
}

// The city's table gives the address and the SOAP action root; the namespace too, else the family's.
const TServicoWSNFSe& ServicoAbrasf1() {
  // Built on the first call and kept for the life of the program. Configuracao passes on its
  // address, so it must not become a local or a temporary object.
  static const TServicoWSNFSe servico = ServicoComNameSpaceAbrasf1(
      ServicoSoapCabecDados("ws", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                   {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps"},
                                   {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
                                   {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
                                   {TMetodo::tmConsultarNFSe, "ConsultarNfse"},
                                   {TMetodo::tmCancelarNFSe, "CancelarNfse"}}),
      TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1);
  return servico;
}

}  // namespace tarvo::nfse
