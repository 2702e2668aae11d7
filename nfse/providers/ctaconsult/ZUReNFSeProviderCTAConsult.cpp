/*
 * Connects the CTAConsult service to the framework: it configures the two operations offered,
 * issuing one note and cancelling one, builds their requests and reads their answers. To issue,
 * PrepararEmitir checks the quantities and sets the header before the inherited flow runs;
 * PrepararRpsParaLote unwraps the written note and GerarMsgDadosEmitir wraps the content in
 * "nfseLote". A cancellation is built whole in PrepararCancelarNFSe. The header is kept in the
 * shared ConfigMsgDados, so each preparation sets its own before the request goes out. Both
 * answers pass through LerRespostaCTAConsult, and a plain text is first turned into the same error
 * list.
 */
#include "nfse/providers/ctaconsult/ZUReNFSeProviderCTAConsult.h"

#include <cmath>
#include <functional>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/ctaconsult/NFSeR_CTAConsult.h"
#include "nfse/providers/ctaconsult/NFSeW_CTAConsult.h"

namespace tarvo::nfse {

namespace {

// Texto takes a value, while Xml, used by the callers around it, takes markup that is already
// built.
std::string ElementoCTAConsult(const std::string& nome, const std::string& valor) {
  return TElementoXml(nome).Texto(valor);
}

// A text that is no XML (an error page's words) as the one error of the answer's list.
std::string ErroCTAConsult(const std::string& texto) {
  // Uses the names that LerRespostaCTAConsult passes to LerMensagensRetorno, so the text arrives
  // as an ordinary error with an empty code. Here "erros" is the root itself, which works because
  // the "erro" elements are also looked for directly under the root.
  return TElementoXml("erros").Xml(
      TElementoXml("erro").Xml(TElementoXml("codigo").Vazio() + ElementoCTAConsult("descricao", texto)));
}

// The one source for code, value and description. Each value and each code appears once, so a
// conversion there and back gives the same value; a new row must keep that.
constexpr TCodigoDescritoNFSe<TTributacao> kTributacoesCTAConsult[] = {
    {TTributacao::ttIsentaISS, "1", "1 - Isenta de ISS"},
    {TTributacao::ttImune, "2", "2 - Imune"},
    {TTributacao::ttExigibilidadeSusp, "3", "3 - Exigibilidade Susp.Dec.J/Proc.A"},
    {TTributacao::ttTributavel, "4", "4 - Tributável"},
    {TTributacao::ttNaoIncidencianoMunic, "5", "5 - Não Incidência no Município"},
    {TTributacao::ttTributavelSN, "6", "6 - Tributável S.N."},
    {TTributacao::ttTributavelFixo, "7", "7 - Tributável Fixo"},
    {TTributacao::ttNaoTributavel, "8", "8 - Não Tributável"},
    {TTributacao::ttMEI, "9", "9 - Micro Empreendedor Individual(MEI)"},
};

}  // namespace

// Built on the first call and shared afterwards; the reference stays valid for the rest of the
// program.
const TServicoWSNFSe& ServicoCTAConsult() {
  static const TServicoWSNFSe s = [] {
    // Both methods call the operation "executar" and differ in the element that holds the result.
    TServicoWSNFSe r = ServicoSoapArg0Arg1(
        "wsn", {{TMetodo::tmGerar, "executar", "retornoNfseLote"},
                {TMetodo::tmCancelarNFSe, "executar", "retornoCancelamentoNfseLote"}});
    r.MimeType = "text/xml";
    r.ExigeNameSpace = true;
    r.ExigeXMLNameSpace = true;
    // The order matters: the page, the envelope, the escaping and the prefixes are dealt with
    // first, and ErroCTAConsult stands last, to wrap only what is still no XML after them.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,        &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverCaracteresDesnecessarios, &RemoverPrefixosDesnecessarios,
                           &RetornoAparadoNFSe,              &TextoComoGrupoNFSe<&ErroCTAConsult>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderCTAConsult::~TZUReNFSeProviderCTAConsult() = default;

// The provider table's row is not needed, as all settings are made in Configuracao.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderCTAConsult::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderCTAConsult>(AOwner);
}

void TZUReNFSeProviderCTAConsult::Configuracao() {
  // The inherited settings come first, so that those below replace them.
  TZUReNFSeProviderProprio::Configuracao();
  // Each "erro" of "erros" (else of the root) is an error, its "descricao" else its whole text.
  CamposMensagem = {.Codigo = "codigo", .Descricao = "descricao", .DescricaoDoConteudo = true};
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  // One note goes in each request, in line with the only two services switched on below.
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.DetalharServico = true;
  g.ConsultaLote = false;
  g.ConsultaNFSe = false;
  g.Autenticacao.RequerCertificado = false;
  // The key required here is the one Autenticacao sends as the token.
  g.Autenticacao.RequerChaveAutorizacao = true;
  // Clears every service before two are switched on, so nothing inherited stays offered.
  // Oferecidas must name the same two operations.
  g.ServicosDisponibilizados = {};
  g.ServicosDisponibilizados.EnviarUnitario = g.ServicosDisponibilizados.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmCancelarNFSe};
  ConfigMsgDados().UsarNumLoteConsLote = true;
  SetNomeXSD("***");
  TConfigSchemas& s = ConfigSchemas();
  // Each operation has a schema of its own, and validation is switched on for both.
  s.GerarNFSe = "RecepcaoNFSe_v1.00.xsd";
  s.CancelarNFSe = "CancelamentoNFSe_v1.00.xsd";
  s.Validar = true;
}

std::string TZUReNFSeProviderCTAConsult::TributacaoToStr(TTributacao t) {
  return CodigoDaTabelaNFSe<TTributacao>(t, kTributacoesCTAConsult);
}

// Spaces around the code do not matter: " 4 " is read as "4" and gives ttTributavel.
TTributacao TZUReNFSeProviderCTAConsult::StrToTributacao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TTributacao>(ok, Trim(s), kTributacoesCTAConsult);
}

std::string TZUReNFSeProviderCTAConsult::TributacaoDescricao(TTributacao t) {
  return DescricaoDaTabelaNFSe<TTributacao>(t, kTributacoesCTAConsult);
}

// -- Requests ----------------------------------------------------------------------------------

void TZUReNFSeProviderCTAConsult::DefinirCabecalho(const std::string& ARaiz) {
  // Only the environment code 2 counts as homologation; any other value is written as "1". ARaiz
  // differs for issuing and cancelling, so a header set for one does not serve the other.
  const bool homologacao = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2;
  ConfigMsgDados().DadosCabecalho = TElementoXml(ARaiz)
                                        .Atributo("xmlns", ConfigMsgDados().XmlRps.xmlns)
                                        .Xml(ElementoCTAConsult("versao", "1.00") +
                                             ElementoCTAConsult("ambiente", homologacao ? "2" : "1"));
}

std::string TZUReNFSeProviderCTAConsult::Autenticacao() const {
  // The token is the issuer's WSChaveAutoriz, placed inside the body of both requests and not in
  // the header.
  return TElementoXml("autenticacao")
      .Xml(ElementoCTAConsult("token", FAOwner->Configuracoes().Geral().Emitente().WSChaveAutoriz));
}

std::string TZUReNFSeProviderCTAConsult::CidadeTOM() const {
  // The city comes from the configuration, not from the note, and is converted as the layout uses
  // TOM codes.
  return CodIBGEToCodTOM(FAOwner->Configuracoes().Geral().CodigoMunicipio());
}

// Goes through all notes and items before giving up, so the user sees every fractional quantity at
// once.
void TZUReNFSeProviderCTAConsult::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  for (int i = 0; i < notas.Count(); ++i) {
    const TItemServicoCollection& itens = notas.Items(i)->NFSe().Servico.ItemServico;
    for (int j = 0; j < itens.Count(); ++j) {
      const double q = itens.Items(j)->Quantidade;
      // An exact comparison: 2.0 passes and 1.5 is refused. It keeps the writer's rounding
      // harmless, since llround would turn 1.5 into 2 units without a word.
      if (q == std::floor(q)) continue;
      TNFSeEventoCollectionItem& e = *R.Erros.New();
      e.Descricao = "O item " + std::to_string(j + 1) + " tem a quantidade " + FormatFloatFixed(q, 4) +
                    ", que o sistema da cidade só aceita em unidades inteiras.";
    }
  }
  // With an error in the list, neither the header nor the inherited preparation is reached.
  if (R.Erros.Count() > 0) return;
  DefinirCabecalho("cabecalhoNfseLote");
  TZUReNFSeProviderProprio::PrepararEmitir(R);
}

std::string TZUReNFSeProviderCTAConsult::PrepararRpsParaLote(const std::string& xml) {
  // Tags are searched in a lower-case copy, but the text is cut from the original; the positions
  // serve both because the copy has the same length.
  const std::string minusculas = LowerCase(xml);
  std::size_t inicio = minusculas.find("<nfse");
  // Passes over elements whose name merely begins with "nfse": in "<nfseLote><nfse>" the match at
  // 0 is rejected, as an "l" follows, and the one at 10 is taken.
  while (inicio != std::string::npos && minusculas.compare(inicio, 6, "<nfse>") != 0 &&
         minusculas.compare(inicio, 6, "<nfse ") != 0)
    inicio = minusculas.find("<nfse", inicio + 1);
  const std::size_t fim = minusculas.rfind("</nfse>");
  // A text without both tags is returned whole, as it may already be bare content.
  if (inicio == std::string::npos || fim == std::string::npos) return xml;
  // The content starts after the tag's own ">", so attributes are dropped with it. In
  // "<nfse>abc</nfse>" it starts at 6, the closing tag is at 9, and "abc" remains.
  const std::size_t conteudo = xml.find('>', inicio) + 1;
  // The test comes before the subtraction because the positions are unsigned: a closing tag before
  // the content would otherwise give a huge length.
  return fim < conteudo ? std::string() : xml.substr(conteudo, fim - conteudo);
}

void TZUReNFSeProviderCTAConsult::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  // The note's groups stand directly under "nfseLote", without an "nfse" element around them,
  // which is why PrepararRpsParaLote removes it. "dtEmissao" is the moment the request is built,
  // not a date of the note.
  R.ArquivoEnvio = TElementoXml("nfseLote")
                       .Atributo("xmlns", ConfigMsgDados().XmlRps.xmlns)
                       .Xml(ElementoCTAConsult("codigoMunicipio", CidadeTOM()) +
                            ElementoCTAConsult("dtEmissao", FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now())) +
                            ElementoCTAConsult("notaIntermediada", "2") + Autenticacao() + Params.Xml);
}

// Needs the note's number, its key and its issue date. The checks stop at the first one missing,
// so a call adds at most one error and then builds no request.
void TZUReNFSeProviderCTAConsult::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.ChaveNFSe.empty()) {
    AdicionarMensagem(R.Erros, X118);
    return;
  }
  // A TDateTime of 0 stands for a date that was not given.
  if (c.DataEmissaoNFSe == 0) {
    AdicionarMensagem(R.Erros, X122);
    return;
  }
  DefinirCabecalho("cabecalhoCancelamentoNfseLote");
  // Unlike in the issuing request, "dtEmissao" is here the date of the note being cancelled.
  R.ArquivoEnvio = TElementoXml("cancelamentoNfseLote")
                       .Atributo("xmlns", ConfigMsgDados().XmlRps.xmlns)
                       .Xml(ElementoCTAConsult("codigoMunicipio", CidadeTOM()) +
                            ElementoCTAConsult("dtEmissao", FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", c.DataEmissaoNFSe)) +
                            Autenticacao() + ElementoCTAConsult("numeroNota", c.NumeroNFSe) +
                            ElementoCTAConsult("chaveSeguranca", c.ChaveNFSe));
}

// -- Answers -----------------------------------------------------------------------------------

void TZUReNFSeProviderCTAConsult::LerRespostaCTAConsult(TNFSeWebserviceResponse& R,
                                                        const std::function<void(const TZUReXmlNode*)>& Ler) {
  // The common path of both answers: the protocol and the status first, then the fields of the
  // caller's Ler, then the messages. The status is only stored, not judged, and the errors are
  // looked for whatever it says.
  LerRaizRetorno(R, [&](const TZUReXmlNode* raiz) {
    R.Protocolo = ObterTextoFilho(raiz, "protocolo");
    R.Situacao = ObterTextoFilho(raiz, "codigoStatus");
    Ler(raiz);
    LerMensagensRetorno(raiz, R, "erros", "erro");
  });
}

// "chaveSeguranca" becomes the verification code. A cancellation sends its ChaveNFSe under the
// same tag, so this value is worth keeping.
void TZUReNFSeProviderCTAConsult::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaCTAConsult(R, [&](const TZUReXmlNode* raiz) {
    R.NumeroNota = ObterTextoFilho(raiz, "numeroNota");
    R.Link = ObterTextoFilho(raiz, "linkPdfNota");
    R.CodigoVerificacao = ObterTextoFilho(raiz, "chaveSeguranca");
  });
}

// Nothing beyond the common fields is read, hence the empty function.
void TZUReNFSeProviderCTAConsult::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaCTAConsult(R, [](const TZUReXmlNode*) {});
}

}  // namespace tarvo::nfse
