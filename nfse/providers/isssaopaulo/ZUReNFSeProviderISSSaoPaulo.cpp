/*
 * Builds São Paulo's requests, signs their fixed-width texts and reads the answers back into the
 * component. The Preparar methods check the input, record an error and return if something is
 * missing, and otherwise pass a header and a body to Pedido, whose text becomes ArquivoEnvio. The
 * Tratar methods parse ArquivoRetorno inside LerRetorno, taking the messages first and then the
 * header or the notes. FPVersaoDFe is shared by both the configuration and the requests: it
 * decides the Versao attribute, the schema names and how a CNPJ is normalised, so Configuracao has
 * to run before a request is prepared.
 */
#include "nfse/providers/isssaopaulo/ZUReNFSeProviderISSSaoPaulo.h"

#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/CamposFixos.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/LeituraProprio.h"
#include "nfse/providers/isssaopaulo/NFSeR_ISSSaoPaulo.h"
#include "nfse/providers/isssaopaulo/NFSeW_ISSSaoPaulo.h"

namespace tarvo::nfse {

namespace {

// The layout's namespace, as its schemas give it; the SOAP actions are made from it.
constexpr const char* kNameSpaceSaoPaulo = "http://www.prefeitura.sp.gov.br/nfe";

// For plain values only; content that is already markup goes through TElementoXml's Xml instead,
// as the nested elements below do.
std::string CampoSP(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// The document's characters as "CNPJ" (exactly 14) or "CPF" (any other count, none included).
std::string CpfOuCnpjSP(const std::string& documento, bool versao2) {
  // The length is taken after normalising, so punctuation in the input does not affect the choice:
  // 14 characters left give CNPJ, 11 give CPF, and an empty document gives an empty CPF element.
  const std::string d = TNFSeW_ISSSaoPaulo::Documento(documento, versao2);
  return CampoSP(d.size() == 14 ? "CNPJ" : "CPF", d);
}

// A text that is no XML (an error page's words) as the one error of an answer, under the root
// "a" that the answer extraction takes as it stands.
std::string ErroSP(const std::string& texto) {
  // Codigo and Descricao are the names LerMensagensRetorno looks for, so the page's words end up
  // as the description of an ordinary entry in R.Erros, with an empty code.
  return TElementoXml("Erro").Xml(TElementoXml("Codigo").Vazio() + CampoSP("Descricao", texto));
}

// One row of the service table. The action is a separate argument because it cannot be derived
// from the request's name: TesteEnvioLoteRPSRequest goes with "testeenvio", while
// EnvioLoteRPSRequest goes with "envioLoteRPS".
TOperacaoWSNFSe OperacaoSP(TMetodo metodo, const std::string& pedido, const std::string& acao,
                           const std::string& raiz) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = std::string(kNameSpaceSaoPaulo) + "/ws/" + acao;
  // The "nfe:" prefix here and in the parameters is bound by the declaration that
  // ServicoISSSaoPaulo puts in NameSpaces; the two must change together.
  o.Elemento = "nfe:" + pedido;
  o.TagsRetorno = {"RetornoXML", raiz};
  // The version travels beside the message as text of its own, taken from the header value, for
  // which Configuracao sets DadosCabecalho to the bare version number.
  o.Parametros = {{"nfe:VersaoSchema", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, ""},
                  ParametroMensagemNFSe("nfe:MensagemXML")};
  return o;
}

}  // namespace

// The table is built on the first call and kept for the life of the program, so callers may hold
// the reference. It depends on no provider instance; what varies by version comes in through the
// parameters.
const TServicoWSNFSe& ServicoISSSaoPaulo() {
  using M = TMetodo;
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {std::string("xmlns:nfe=\"") + kNameSpaceSaoPaulo + "\""};
    // Some rows share a request on purpose: the queries by RPS and by number both send
    // ConsultaNFeRequest and differ only in the key inside Detalhe, and the test send is answered
    // with the same root as the real batch send.
    r.Operacoes = {
        OperacaoSP(M::tmRecepcionar, "EnvioLoteRPSRequest", "envioLoteRPS", "RetornoEnvioLoteRPS"),
        OperacaoSP(M::tmTeste, "TesteEnvioLoteRPSRequest", "testeenvio", "RetornoEnvioLoteRPS"),
        OperacaoSP(M::tmGerar, "EnvioRPSRequest", "envioRPS", "RetornoEnvioRPS"),
        OperacaoSP(M::tmConsultarSituacao, "ConsultaInformacoesLoteRequest", "consultaInformacoesLote",
                   "RetornoInformacoesLote"),
        OperacaoSP(M::tmConsultarLote, "ConsultaLoteRequest", "consultaLote", "RetornoConsulta"),
        OperacaoSP(M::tmConsultarNFSePorRps, "ConsultaNFeRequest", "consultaNFe", "RetornoConsulta"),
        OperacaoSP(M::tmConsultarNFSe, "ConsultaNFeRequest", "consultaNFe", "RetornoConsulta"),
        OperacaoSP(M::tmConsultarNFSeServicoPrestado, "ConsultaNFeEmitidasRequest", "consultaNFeEmitidas",
                   "RetornoConsulta"),
        OperacaoSP(M::tmConsultarNFSeServicoTomado, "ConsultaNFeRecebidasRequest", "consultaNFeRecebidas",
                   "RetornoConsulta"),
        OperacaoSP(M::tmCancelarNFSe, "CancelamentoNFeRequest", "cancelamentoNFe", "RetornoCancelamentoNFe"),
    };
    // The answer document escaped in RetornoXML, undone once; its own declaration gone.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RetornoAparadoNFSe, &TextoComoGrupoNFSe<&ErroSP>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderISSSaoPaulo::TZUReNFSeProviderISSSaoPaulo(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderISSSaoPaulo::~TZUReNFSeProviderISSSaoPaulo() = default;

// The caller owns the provider returned. The table row is not needed here, because the settings
// that depend on the city are fixed in Configuracao.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSSaoPaulo::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderISSSaoPaulo>(AOwner);
}

void TZUReNFSeProviderISSSaoPaulo::Configuracao() {
  // The base goes first so that the assignments below override its defaults.
  TZUReNFSeProviderProprio::Configuracao();
  // Set before the header data and the schema names further down, which both copy its value; a
  // later change of version takes effect only when Configuracao runs again.
  FPVersaoDFe = Owner()->Configuracoes().Geral().Versao() == TVersaoNFSe::ve200 ? "2" : "1";

  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.QuebradeLinha = "|";
  // The asynchronous batch is the default, and the synchronous one is not among the services
  // enabled below; PrepararEmitir refuses it with X001.
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.EnviarUnitario = d.TestarEnvio = d.ConsultarSituacao = d.ConsultarLote = d.ConsultarRps =
      d.ConsultarNfse = d.ConsultarServicoPrestado = d.ConsultarServicoTomado = d.CancelarNfse = true;
  using M = TMetodo;
  // These are the same ten methods that have a row in ServicoISSSaoPaulo; a method added here
  // needs its operation there.
  g.Oferecidas = {M::tmRecepcionar,
                  M::tmGerar,
                  M::tmTeste,
                  M::tmConsultarSituacao,
                  M::tmConsultarLote,
                  M::tmConsultarNFSePorRps,
                  M::tmConsultarNFSe,
                  M::tmConsultarNFSeServicoPrestado,
                  M::tmConsultarNFSeServicoTomado,
                  M::tmCancelarNFSe};

  TConfigAssinar& a = ConfigAssinar();
  // The flags cover whole request documents. The signature inside each RPS is separate and is made
  // by GerarAssinaturaRps.
  a.LoteRps = a.LoteGerarNFSe = a.ConsultarSituacao = a.ConsultarLote = a.ConsultarNFSeRps = a.ConsultarNFSe =
      a.ConsultarNFSeServicoPrestado = a.ConsultarNFSeServicoTomado = a.CancelarNFSe = true;
  a.IncluirURI = false;
  a.AssinaturaAdicional = true;

  SetXmlNameSpace(kNameSpaceSaoPaulo);
  // The DocElemento names are read back by the Preparar methods as the root of each request, and
  // AssinarConsultarNFSe uses them again to sign, so a name changed here changes both the document
  // and what is signed.
  TConfigMsgDados& m = ConfigMsgDados();
  m.UsarNumLoteConsLote = true;
  m.GerarNSLoteRps = true;
  m.DadosCabecalho = FPVersaoDFe;
  m.LoteRps.DocElemento = "PedidoEnvioLoteRPS";
  m.LoteRps.InfElemento = "RPS";
  m.GerarNFSe.DocElemento = "PedidoEnvioRPS";
  m.ConsultarSituacao.DocElemento = "PedidoInformacoesLote";
  m.ConsultarLote.DocElemento = "PedidoConsultaLote";
  m.ConsultarNFSeRps.DocElemento = "PedidoConsultaNFe";
  m.ConsultarNFSe.DocElemento = "PedidoConsultaNFe";
  m.ConsultarNFSeServicoPrestado.DocElemento = "PedidoConsultaNFePeriodo";
  m.ConsultarNFSeServicoTomado.DocElemento = "PedidoConsultaNFePeriodo";
  m.CancelarNFSe.DocElemento = "PedidoCancelamentoNFe";

  SetNomeXSD("***");
  TConfigSchemas& s = ConfigSchemas();
  // Joins root, version digit and extension: "PedidoEnvioRPS_v0" with version "2" gives
  // PedidoEnvioRPS_v02.xsd, with version "1" PedidoEnvioRPS_v01.xsd.
  auto xsd = [&](const char* raiz) { return std::string(raiz) + FPVersaoDFe + ".xsd"; };
  // The test send carries the same document as the real batch, hence the same schema.
  s.Recepcionar = s.Teste = xsd("PedidoEnvioLoteRPS_v0");
  s.GerarNFSe = xsd("PedidoEnvioRPS_v0");
  s.ConsultarSituacao = xsd("PedidoInformacoesLote_v0");
  s.ConsultarLote = xsd("PedidoConsultaLote_v0");
  s.ConsultarNFSeRps = s.ConsultarNFSe = xsd("PedidoConsultaNFe_v0");
  s.ConsultarNFSeServicoPrestado = s.ConsultarNFSeServicoTomado = xsd("PedidoConsultaNFePeriodo_v0");
  s.CancelarNFSe = xsd("PedidoCancelamentoNFe_v0");
}

// -- Codes ---------------------------------------------------------------------------------------

std::string TZUReNFSeProviderISSSaoPaulo::SituacaoLoteRpsToStr(TSituacaoLoteRps t) {
  // The layout reports a batch only as succeeded or failed, so the other states have no text and
  // give an empty string.
  switch (t) {
    case TSituacaoLoteRps::sLoteProcessadoSucesso: return "true";
    case TSituacaoLoteRps::sLoteProcessadoErro: return "false";
    default: return {};
  }
}

TSituacaoLoteRps TZUReNFSeProviderISSSaoPaulo::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  ok = true;
  if (SameText(s, "true")) return TSituacaoLoteRps::sLoteProcessadoSucesso;
  if (SameText(s, "false")) return TSituacaoLoteRps::sLoteProcessadoErro;
  // The state returned with ok false is still the success value, so a caller must look at ok
  // before using it, as TratarRetornoConsultarSituacao does.
  ok = false;
  return TSituacaoLoteRps::sLoteProcessadoSucesso;
}

std::string TZUReNFSeProviderISSSaoPaulo::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  switch (t) {
    case TSituacaoLoteRps::sLoteProcessadoSucesso: return "Lote Processado com Sucesso";
    case TSituacaoLoteRps::sLoteProcessadoErro: return "Lote Processado com Erro";
    default: return {};
  }
}

// -- Signed strings ------------------------------------------------------------------------------

std::string TZUReNFSeProviderISSSaoPaulo::TextoAssinaturaRps(const TNFSe& n) {
  // Order and widths are part of what is signed: a field moved, trimmed or widened shifts those
  // after it and changes the signature. The values come from the same note the writer turns into
  // XML, so both must be taken from it in the same state.
  const TValores& v = n.Servico.Valores;
  // The status is the one the RPS states (StatusRPS); the string and the element never differ.
  const std::string status = n.StatusRps == TStatusRPS::srCancelado ? "C" : "N";
  // One letter, S for retained and N for normal; another state adds none.
  std::string retido;
  if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) retido = "S";
  else if (v.IssRetido == TnfseSituacaoTributaria::stNormal) retido = "N";
  // The documents as the RPS writes them: in version 2 an alphanumeric CNPJ keeps its letters.
  // Version 2's schema documents the same string as version 1's.
  const bool v2 = Versao2();
  const std::string tomador = TNFSeW_ISSSaoPaulo::Documento(n.Tomador.IdentificacaoTomador.CpfCnpj, v2);
  // Taker type by length of the normalised document: 11 characters give 1 (CPF), 14 give 2 (CNPJ),
  // and anything else, a missing document included, gives 3.
  const std::string tipoTomador = tomador.size() == 11 ? "1" : tomador.size() == 14 ? "2" : "3";
  // Widths in order: registration 8, series 5, number 12, date 8, tax type 1, status 1, retention
  // 1, services 15, deductions 15, service code 5, taker type 1, taker 14. Together 86, when tax
  // type and retention give one character each.
  std::string texto = CampoADireita(Trim(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal), 8) +
                      CampoAEsquerda(n.IdentificacaoRps.Serie, 5) + CampoADireita(Trim(n.IdentificacaoRps.Numero), 12) +
                      FormatDateTime("yyyymmdd", n.DataEmissao) +
                      TipoTributacaoRPSToStr(n.TipoTributacaoRPS) +
                      status + retido + CampoADireita(CentavosDe(v.ValorServicos), 15) +
                      CampoADireita(CentavosDe(v.ValorDeducoes), 15) +
                      CampoADireita(OnlyNumbers(n.Servico.ItemListaServico), 5) + tipoTomador +
                      CampoADireita(tomador, 14);
  const std::string intermediario = TNFSeW_ISSSaoPaulo::Documento(n.Intermediario.Identificacao.CpfCnpj, v2);
  // Unlike the taker, an intermediary without a full CPF or CNPJ adds nothing at all, not even
  // padding, and the text ends at the taker.
  if (intermediario.size() == 11 || intermediario.size() == 14) {
    std::string retidoIntermediario;
    if (n.Intermediario.IssRetido == TnfseSituacaoTributaria::stRetencao) retidoIntermediario = "S";
    else if (n.Intermediario.IssRetido == TnfseSituacaoTributaria::stNormal) retidoIntermediario = "N";
    // Type 1, document 14 and retention 1 add 16 characters, which takes 86 to 102.
    texto += (intermediario.size() == 11 ? "1" : "2") + CampoADireita(intermediario, 14) + retidoIntermediario;
  }
  return texto;
}

std::string TZUReNFSeProviderISSSaoPaulo::TextoAssinaturaCancelamento(const std::string& AInscricao,
                                                                      const std::string& ANumeroNFSe) {
  // Both values lose their punctuation before being fitted, so "1.234.567-8" fills the first field
  // exactly as 12345678. The result is 20 characters when neither value is longer than its field.
  return CampoADireita(OnlyNumbers(AInscricao), 8) + CampoADireita(OnlyNumbers(ANumeroNFSe), 12);
}

// Run as the callback that PrepararEmitir gives to GerarRpsAssinados, so the note's values must be
// final by then. The text signed does not include Assinatura itself, so signing a note again
// simply replaces the earlier value. Converting from UTF-8 matters because an accented letter
// takes two bytes there and one in Windows-1252, which would give another digest.
void TZUReNFSeProviderISSSaoPaulo::GerarAssinaturaRps(TNFSe& ANFSe) {
  // The signature is defined over the text's ANSI bytes.
  ANFSe.Assinatura = Owner()->SSL().CalcHash(Utf8ToWin1252(TextoAssinaturaRps(ANFSe)), dgstSHA1, outBase64, true);
}

// -- Requests ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderISSSaoPaulo::Remetente() const {
  // The sender is the issuer in the settings, not the provider named in a note, and its document
  // goes through the same CNPJ or CPF choice as the others.
  return TElementoXml("CPFCNPJRemetente")
      .Xml(CpfOuCnpjSP(Owner()->Configuracoes().Geral().Emitente().CNPJ, Versao2()));
}

std::string TZUReNFSeProviderISSSaoPaulo::InscricaoPrestador() const {
  // Digits only, as in the text signed for a cancellation, so that the key and the signature state
  // the same registration.
  return CampoSP("InscricaoPrestador", OnlyNumbers(Owner()->Configuracoes().Geral().Emitente().InscMun));
}

std::string TZUReNFSeProviderISSSaoPaulo::Pedido(const std::string& ADocElemento, const std::string& ACabecalho,
                                                 const std::string& ADepois) const {
  // Puts the root in the layout's namespace and Cabecalho, through its empty xmlns, in none;
  // without that the header's elements would inherit the root's namespace. ADepois is added as it
  // stands, so callers give their Detalhe or RPS an empty xmlns of its own.
  TElementoXml raiz(ADocElemento);
  // The batch entry's namespace serves for all request kinds, not just for the batch.
  const std::string& ns = ConfigMsgDados().LoteRps.xmlns;
  if (!ns.empty()) raiz.Atributo("xmlns", ns);
  return raiz.Xml(TElementoXml("Cabecalho").Atributo("xmlns", "").Atributo("Versao", FPVersaoDFe).Xml(ACabecalho) +
                  ADepois);
}

namespace {

// What lies between the start and end tags of the RPS element of the writer's text.
std::string ConteudoDoRps(const std::string& xml) {
  // Tags are searched in a lower-case copy and the positions applied to the original text, which
  // relies on LowerCase keeping the length in bytes.
  const std::string minusculo = LowerCase(xml);
  std::size_t a = minusculo.find("<rps");
  // Skips elements whose name merely begins with "rps", since only '>' or a space may follow the
  // name. Reading four past the match stays in bounds: at the very end of a string the index
  // yields a null character.
  while (a != std::string::npos && minusculo[a + 4] != '>' && minusculo[a + 4] != ' ')
    a = minusculo.find("<rps", a + 1);
  if (a == std::string::npos) {
    // A prefixed root: "<p:RPS".
    a = minusculo.find(":rps");
    // Goes back from the colon to the '<' that opens the prefixed tag; if there is none, the
    // position becomes npos and the result is empty.
    if (a != std::string::npos) a = minusculo.rfind('<', a);
  }
  if (a == std::string::npos) return {};
  const std::size_t inicio = xml.find('>', a);
  // The last closing tag of the text is taken as the RPS's own, so the RPS must be the outermost
  // element. In "<RPS><A>2</A></RPS>" the start tag ends at 4 and the last "</" is at 13, which
  // leaves the 8 characters "<A>2</A>".
  const std::size_t fim = minusculo.rfind("</");
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio) return {};
  return xml.substr(inicio + 1, fim - inicio - 1);
}

}  // namespace

std::string TZUReNFSeProviderISSSaoPaulo::RpsDoPedido(const std::string& AXmlRps) {
  // Only the content is kept: the writer's own start tag, with its prefix, attributes and
  // namespace declarations, is replaced by a bare RPS with an empty xmlns. Text in which no RPS is
  // found gives an empty RPS element.
  return TElementoXml("RPS").Atributo("xmlns", "").Xml(ConteudoDoRps(AXmlRps));
}

void TZUReNFSeProviderISSSaoPaulo::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  // The checks that follow do not stop at the first failure, so the caller gets the messages
  // together; nothing is signed or built if R.Erros holds an entry.
  const int n = notas.Count();
  if (R.ModoEnvio == TmodoEnvio::meLoteSincrono) AdicionarMensagem(R.Erros, X001);
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (R.Erros.Count() > 0) return;

  TLoteRpsAssinados l;
  // Signs and writes the notes and gathers in l their texts with the dates and totals for the
  // batch header. When it returns false, no request is built.
  if (!GerarRpsAssinados(R, [this](TNFSe& nfse) { GerarAssinaturaRps(nfse); }, l)) return;

  std::string corpo;
  for (const std::string& x : l.Rps) corpo += RpsDoPedido(x);
  corpo = AjustarQuebraDeLinha(corpo, "");

  // The single send has only the sender in its header; the dates, count and totals belong to the
  // batch. Other modes, the test included, fall through to the batch document.
  if (R.ModoEnvio == TmodoEnvio::meUnitario) {
    R.ArquivoEnvio = Pedido(ConfigMsgDados().GerarNFSe.DocElemento, Remetente(), corpo);
    return;
  }
  // The first note decides the transaction flag for the whole batch; the notes after it are not
  // consulted. Index 0 exists because an empty list was refused above.
  const bool transacao = notas.Items(0)->NFSe().Transacao == TnfseSimNao::snSim;
  R.ArquivoEnvio = Pedido(ConfigMsgDados().LoteRps.DocElemento,
                          Remetente() + CampoSP("transacao", transacao ? "true" : "false") +
                              CampoSP("dtInicio", FormatDateTime("yyyy-mm-dd", l.Inicio)) +
                              CampoSP("dtFim", FormatDateTime("yyyy-mm-dd", l.Fim)) + CampoSP("QtdRPS", std::to_string(n)) +
                              CampoSP("ValorTotalServicos", TotalDoCabecalho(l.ValorServicos)) +
                              CampoSP("ValorTotalDeducoes", TotalDoCabecalho(l.ValorDeducoes)),
                          corpo);
}

void TZUReNFSeProviderISSSaoPaulo::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  // The batch number is the only input checked; the sender and the registration come from the
  // settings.
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  R.ArquivoEnvio = Pedido(ConfigMsgDados().ConsultarSituacao.DocElemento,
                          Remetente() + CampoSP("NumeroLote", R.NumeroLote) + InscricaoPrestador());
}

void TZUReNFSeProviderISSSaoPaulo::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  // Unlike the status query, this one sends no registration, only the sender and the batch number.
  R.ArquivoEnvio = Pedido(ConfigMsgDados().ConsultarLote.DocElemento, Remetente() + CampoSP("NumeroLote", R.NumeroLote));
}

void TZUReNFSeProviderISSSaoPaulo::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // Only the number is required. The registration in the key is the configured issuer's, so the
  // query reaches only RPS of that issuer.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  // TiposNFe_v01.xsd and TiposNFe_v02.xsd: an RPS may have no series (the writer sends none when
  // the note has none), and its key then has none.
  const std::string chave = TElementoXml("ChaveRPS").Xml(
      InscricaoPrestador() + (R.SerieRps.empty() ? std::string() : CampoSP("SerieRPS", R.SerieRps)) +
      CampoSP("NumeroRPS", R.NumeroRps));
  R.ArquivoEnvio = Pedido(ConfigMsgDados().ConsultarNFSeRps.DocElemento, Remetente(),
                          TElementoXml("Detalhe").Atributo("xmlns", "").Xml(chave));
}

void TZUReNFSeProviderISSSaoPaulo::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  // R.Metodo is set along with the document, because the period queries and the query by number
  // are different operations of the service.
  switch (R.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcServicoPrestado:
      R.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararConsultarNFSeServicoPrestado(R);
      return;
    case TtpConsulta::tcServicoTomado:
      R.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararConsultarNFSeServicoTomado(R);
      return;
    default: break;
  }
  R.Metodo = TMetodo::tmConsultarNFSe;
  // Kinds other than the two period ones arrive here and use NumeroIniNFSe alone: a range from 10
  // to 20 asks for note 10, and a query without that number is refused with X108.
  if (R.InfConsultaNFSe.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  const std::string chave =
      TElementoXml("ChaveNFe").Xml(InscricaoPrestador() + CampoSP("NumeroNFe", R.InfConsultaNFSe.NumeroIniNFSe));
  R.ArquivoEnvio = Pedido(ConfigMsgDados().ConsultarNFSe.DocElemento, Remetente(),
                          TElementoXml("Detalhe").Atributo("xmlns", "").Xml(chave));
}

void TZUReNFSeProviderISSSaoPaulo::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using T = TtpConsulta;
  const T t = R.InfConsultaNFSe.tpConsulta;
  if (t == T::tcPorFaixa || t == T::tcPorPeriodo || t == T::tcPorChave) {
    // The document is the query by number's, which the system's schema takes only signed.
    const TDocElement& e = ConfigMsgDados().ConsultarNFSe;
    // Takes the flag and element names from the entry PrepararConsultarNFSe built the document
    // with; given another entry's names, the signer would look for a root that is not there.
    AssinarMensagem(R, ConfigAssinar().ConsultarNFSe, e.DocElemento, e.InfElemento, e.DocElemento);
    return;
  }
  TZUReNFSeProviderProprio::AssinarConsultarNFSe(R);
}

void TZUReNFSeProviderISSSaoPaulo::PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  PrepararPeriodo(R, true);
}

void TZUReNFSeProviderISSSaoPaulo::PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  PrepararPeriodo(R, false);
}

// Serves both directions. Its checks run in order and stop at the first one that fails, so a
// single call reports one missing value at a time.
void TZUReNFSeProviderISSSaoPaulo::PrepararPeriodo(TNFSeConsultaNFSeResponse& R, bool Prestado) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  const std::string& documento = Prestado ? i.CNPJPrestador : i.CNPJTomador;
  if (documento.empty()) {
    AdicionarMensagem(R.Erros, Prestado ? X137 : X127);
    return;
  }
  // Zero stands for a date that was not given; the order of the two dates is not checked here.
  if (i.DataInicial == 0) {
    AdicionarMensagem(R.Erros, X115);
    return;
  }
  if (i.DataFinal == 0) {
    AdicionarMensagem(R.Erros, X116);
    return;
  }
  // The schemas' documentation of PedidoConsultaNFePeriodo: the registration of the issuer, whose
  // notes issued are asked, is required (the query's, else the settings'); the taker's, for the
  // notes received, only where the query gives it.
  const std::string inscricao =
      OnlyNumbers(Prestado ? (i.IMPrestador.empty() ? Owner()->Configuracoes().Geral().Emitente().InscMun : i.IMPrestador)
                           : i.IMTomador);
  // For notes received, an empty registration is accepted and the Inscricao element is left out
  // further down.
  if (Prestado && inscricao.empty()) {
    AdicionarMensagem(R.Erros, X129);
    return;
  }
  // Set again, though PrepararConsultarNFSe has already done so, because the two public-service
  // wrappers can also be entered directly.
  R.Metodo = Prestado ? TMetodo::tmConsultarNFSeServicoPrestado : TMetodo::tmConsultarNFSeServicoTomado;
  const TConfigMsgDados& m = ConfigMsgDados();
  R.ArquivoEnvio = Pedido(Prestado ? m.ConsultarNFSeServicoPrestado.DocElemento : m.ConsultarNFSeServicoTomado.DocElemento,
                          Remetente() + TElementoXml("CPFCNPJ").Xml(CpfOuCnpjSP(documento, Versao2())) +
                              (inscricao.empty() ? std::string() : CampoSP("Inscricao", inscricao)) +
                              CampoSP("dtInicio", FormatDateTime("yyyy-mm-dd", i.DataInicial)) +
                              CampoSP("dtFim", FormatDateTime("yyyy-mm-dd", i.DataFinal)) +
                              CampoSP("NumeroPagina", std::to_string(i.Pagina)));
}

void TZUReNFSeProviderISSSaoPaulo::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const std::string& numero = R.InfCancelamento.NumeroNFSe;
  if (numero.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Signing comes before the document is built. A failure of the certificate layer becomes message
  // X801 with the exception's text, and ArquivoEnvio stays as it was; GerarAssinaturaRps, by
  // contrast, lets the exception through.
  std::string assinatura;
  try {
    assinatura = Owner()->SSL().CalcHash(
        Utf8ToWin1252(TextoAssinaturaCancelamento(Owner()->Configuracoes().Geral().Emitente().InscMun, numero)),
        dgstSHA1, outBase64, true);
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X801, e.what());
    return;
  }
  // The number is reduced to digits here just as in the signed text, so key and signature name the
  // same note.
  const std::string detalhe =
      TElementoXml("Detalhe")
          .Atributo("xmlns", "")
          .Xml(TElementoXml("ChaveNFe").Xml(InscricaoPrestador() + CampoSP("NumeroNFe", OnlyNumbers(numero))) +
               CampoSP("AssinaturaCancelamento", assinatura));
  R.ArquivoEnvio = Pedido(ConfigMsgDados().CancelarNFSe.DocElemento, Remetente() + CampoSP("transacao", "false"), detalhe);
}

// -- Answers -------------------------------------------------------------------------------------

void TZUReNFSeProviderISSSaoPaulo::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                       const std::string&, const std::string& AMessageTag) {
  // Without a node there are no messages to read, and neither list is touched.
  if (!ANode) return;
  auto ler = [](const TZUReXmlNode* m, TNFSeEventoCollectionItem& e) {
    e.Codigo = ObterTextoFilho(m, "Codigo");
    e.Descricao = ObterTextoFilho(m, "Descricao");
    // A message tied to an RPS gets its identity in Correcao: number 15 of series A reads
    // "Numero/Série Rps: 15/A". Messages without ChaveRPS leave that field alone.
    if (const TZUReXmlNode* chave = m->Childrens().FindAnyNs("ChaveRPS"))
      e.Correcao =
          "Numero/Série Rps: " + ObterTextoFilho(chave, "NumeroRPS") + "/" + ObterTextoFilho(chave, "SerieRPS");
  };
  // Only direct children are looked at. Errors are kept even without a description, whereas an
  // Alerta without one is passed over before an entry is created for it.
  for (const TZUReXmlNode* m : ANode->Childrens())
    if (m->LocalName() == AMessageTag) ler(m, *R.Erros.New());
  for (const TZUReXmlNode* m : ANode->Childrens())
    if (m->LocalName() == "Alerta" && !ObterTextoFilho(m, "Descricao").empty()) ler(m, *R.Alertas.New());
}

namespace {

// The answer's document read by Ler from its root.
template <class F>
void LerRespostaSP(const TNFSeWebserviceResponse& R, const F& Ler) {
  // The document lives only while Ler runs, so nodes handed to it must not be kept; what is needed
  // later has to be copied out as text.
  TZUReXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  Ler(doc.Root());
}

}  // namespace

void TZUReNFSeProviderISSSaoPaulo::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaSP(R, [&](const TZUReXmlNode* raiz) {
      // Messages are read before the header, so an answer that reports errors still yields its
      // Sucesso and batch number when it carries them.
      LerMensagensRetorno(raiz, R, "", "Erro");
      if (const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho")) {
        R.Situacao = ObterTextoFilho(cab, "Sucesso");
        if (const TZUReXmlNode* info = cab->Childrens().FindAnyNs("InformacoesLote"))
          R.NumeroLote = ObterTextoFilho(info, "NumeroLote");
      }
      LerChavesNFeRPS(raiz->Childrens().FindAnyNs("ChaveNFeRPS"), R);
    });
  });
}

void TZUReNFSeProviderISSSaoPaulo::TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaSP(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", "Erro");
      const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho");
      // An answer without a header keeps the errors already read and leaves status, description
      // and batch number as they were.
      if (!cab) return;
      R.Situacao = ObterTextoFilho(cab, "Sucesso");
      // A header that does not say how the lot went describes nothing.
      bool ok = false;
      // "true" gives "Lote Processado com Sucesso". An empty or unknown text also returns the
      // success state, but with ok false, and the next line then leaves the description empty.
      const TSituacaoLoteRps s = StrToSituacaoLoteRps(ok, R.Situacao);
      R.DescSituacao = ok ? SituacaoLoteRpsToDescr(s) : std::string();
      if (const TZUReXmlNode* info = cab->Childrens().FindAnyNs("InformacoesLote"))
        R.NumeroLote = ObterTextoFilho(info, "NumeroLote");
    });
  });
}

// Shared by the batch, RPS, number and both period queries, whose answers list their notes as NFe
// children of the root.
void TZUReNFSeProviderISSSaoPaulo::TratarRetornoListaNFe(TNFSeWebserviceResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaSP(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", "Erro");
      if (const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho"))
        R.Situacao = ObterTextoFilho(cab, "Sucesso");
      TNotasFiscais& notas = Owner()->NotasFiscais();
      bool alguma = false;
      for (const TZUReXmlNode* nfe : raiz->Childrens()) {
        if (nfe->LocalName() != "NFe") continue;
        alguma = true;
        const TZUReXmlNode* chaveRps = nfe->Childrens().FindAnyNs("ChaveRPS");
        const TZUReXmlNode* chaveNfe = nfe->Childrens().FindAnyNs("ChaveNFe");
        const std::string numeroRps = chaveRps ? ObterTextoFilho(chaveRps, "NumeroRPS") : std::string();
        const std::string numeroNfe = chaveNfe ? ObterTextoFilho(chaveNfe, "NumeroNFe") : std::string();
        // Matches the answer to a loaded note by NFS-e number first. The RPS number is the
        // fallback, for notes that do not have their NFS-e number yet, and it is the weaker match
        // because the series is not compared.
        TNotaFiscal* alvo = numeroNfe.empty() ? nullptr : notas.FindByNFSe(numeroNfe);
        if (!alvo && !numeroRps.empty()) alvo = notas.FindByRps(numeroRps);
        // Only this NFe element is passed on, not the whole list, and a note is saved only if the
        // loading returned one.
        if (TNotaFiscal* carregada = CarregarXmlNfse(alvo, nfe->OuterXml(), R)) SalvarXmlNfse(*carregada);
      }
      // A list without notes that gave its reasons needs no other.
      if (!alguma && R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
    });
  });
}

void TZUReNFSeProviderISSSaoPaulo::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  TratarRetornoListaNFe(R);
}
void TZUReNFSeProviderISSSaoPaulo::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  TratarRetornoListaNFe(R);
}
void TZUReNFSeProviderISSSaoPaulo::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoListaNFe(R);
}
void TZUReNFSeProviderISSSaoPaulo::TratarRetornoConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoListaNFe(R);
}
void TZUReNFSeProviderISSSaoPaulo::TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoListaNFe(R);
}

void TZUReNFSeProviderISSSaoPaulo::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaSP(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", "Erro");
      if (const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho"))
        R.Situacao = ObterTextoFilho(cab, "Sucesso");
    });
  });
}

}  // namespace tarvo::nfse
