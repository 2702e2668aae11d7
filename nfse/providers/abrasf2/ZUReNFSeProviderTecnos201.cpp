/*
 * Adapts the ABRASF 2.01 family to the Tecnos web service. The writer wraps the declaration and
 * the service data in elements of the system's own and composes the declaration's Id, while the
 * provider composes the Ids of the lot and of the cancellation from zero-filled numbers. Before
 * two of the queries are signed, the provider inserts the issuer's company name into their text.
 * Answers pass through a chain of functions that also brings the synchronous answer to a single
 * root name. The code tables at the top serve the provider's conversions, which the writer calls
 * through Provider().
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderTecnos201.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// The digits, zero-filled on the left to the width; a longer number keeps its first digits.
std::string DigitosComZerosTecnos(const std::string& texto, std::size_t largura) {
  // "RPS-12" with a width of 9 gives "000000012", and a text without digits gives nine zeros, so
  // the result has the asked width in every case.
  const std::string d = OnlyNumbers(texto);
  return d.size() >= largura ? d.substr(0, largura) : std::string(largura - d.size(), '0') + d;
}

// The synchronous answer comes under either name of its root.
std::string RaizSincronaComDadosTecnos(const std::string& ARetorno) {
  // The short name does not occur inside the long one, since "ComDados" stands in the middle, so
  // an answer already under the long root is left alone. The long name is the one listed as the
  // root of tmRecepcionarSincrono.
  return StringReplace(ARetorno, "EnviarLoteRpsSincronoResposta", "EnviarLoteRpsSincronoComDadosResposta");
}

using RE = TnfseRegimeEspecialTributacao;
// Each row holds the value, the code sent and the text shown; one table serves the three regime
// conversions at the end of the class, which keeps them consistent.
constexpr TCodigoDescritoNFSe<RE> kRegimesTecnos[] = {
    {RE::retNenhum, "0", "0 - Nenhum"},
    {RE::retMicroempresaMunicipal, "1", "1 - Microempresa municipal"},
    {RE::retEstimativa, "2", "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3", "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4", "4 - Cooperativa"},
    {RE::retMicroempresarioIndividual, "5", "5 - Microempresário Individual (MEI)"},
    {RE::retMicroempresarioEmpresaPP, "6", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
};
using RR = TnfseResponsavelRetencao;
// The codes start at 1 for rtNenhum, unlike the regimes above, which start at 0, so the
// enumerator's position must not be taken for the code.
constexpr TCodigoDescritoNFSe<RR> kResponsaveisTecnos[] = {
    {RR::rtNenhum, "1", "1 - Nenhum"},
    {RR::rtTomador, "2", "2 - Tomador"},
    {RR::rtIntermediario, "3", "3 - Intermediário"},
};

}  // namespace

const TServicoWSNFSe& ServicoTecnos201() {
  // Assembled on the first call and shared afterwards; callers get a constant reference that lasts
  // as long as the program.
  static const TServicoWSNFSe s = [] {
    const struct {
      M Metodo;
      const char* Nome;
      const char* Resultado;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "mRecepcaoLoteRPS", "mRecepcaoLoteRPSResult", "RecepcaoLoteRPSResposta"},
        {M::tmRecepcionarSincrono, "mEnvioLoteRPSSincronoComRetornoLista",
         "mEnvioLoteRPSSincronoComRetornoListaResult", "EnviarLoteRpsSincronoComDadosResposta"},
        {M::tmConsultarLote, "mConsultaLoteRPS", "mConsultaLoteRPSResult", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "mConsultaNFSePorFaixa", "mConsultaNFSePorFaixaResult",
         "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "mConsultaNFSePorRPS", "mConsultaNFSePorRPSResult", "ConsultarNfseRpsResposta"},
        // The system's own spellings: "Servicos" in the operation, "Servico" in its result.
        {M::tmConsultarNFSeServicoPrestado, "mConsultaNFSeServicosPrestados", "mConsultaNFSeServicoPrestadosResult",
         "ConsultarNfseServicoPrestadosResposta"},
        {M::tmConsultarNFSeServicoTomado, "mConsultaNFSeServicosTomadosIntermediados",
         "mConsultaNFSeServicosTomadosIntermediadosResult", "ConsultaNFSeServicosTomadosIntermediadosResposta"},
        {M::tmCancelarNFSe, "mCancelamentoNFSe", "mCancelamentoNFSeResult", "CancelarNfseResposta"},
    };
    // No service namespace of its own is published: the city's, else the family's; the action
    // is the namespace, a "/" and the operation.
    TServicoWSNFSe r = ServicoSoap11Abrasf2("", TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2);
    r.SoapActionPadrao = "{NameSpace}";
    // Supplies the "/" between namespace and operation, because the action below joins
    // "{SoapAction}" and the name with nothing between them. A namespace "urn:cidade" thus gives
    // "urn:cidade/mCancelamentoNFSe".
    r.SoapActionComBarraFinal = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Nome;
      // The namespace is declared as the default on the operation itself, so unprefixed elements
      // inside it belong to it as well.
      op.Elemento = std::string(o.Nome) + " xmlns=\"{NameSpace}\"";
      op.Parametros = {ParametroMensagemNFSe("remessa")};
      // First the element the operation returns, then the root of the message expected inside it.
      op.TagsRetorno = {o.Resultado, o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    // RaizSincronaComDadosTecnos is placed after the decoding and the removal of the declaration,
    // so it is handed the message itself rather than its envelope.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,       &ExtrairBodyNFSe,    &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,  &RaizSincronaComDadosTecnos, &SaidaVaziaComoRetornoVazioNFSe,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

// -- Writer and reader --------------------------------------------------------------------------

TNFSeW_Tecnos201::~TNFSeW_Tecnos201() = default;

void TNFSeW_Tecnos201::DefinirIDDeclaracao() {
  // "1", the provider's document and the RPS number in 16 digits. For a 14-digit CNPJ and RPS 25
  // that is "1", the CNPJ and "0000000000000025", 31 characters in all; the fixed width keeps the
  // document and the number from running into each other.
  NFSe->InfID.ID = "1" + OnlyNumbers(NFSe->Prestador.IdentificacaoPrestador.CpfCnpj) +
                   DigitosComZerosTecnos(NFSe->IdentificacaoRps.Numero, 16);
}

TNFSeWClass::TNoXml TNFSeW_Tecnos201::GerarInfDeclaracaoPrestacaoServico() {
  // The family's declaration becomes the child of this wrapper. The wrapper's name has to equal
  // XmlRps.DocElemento set in Configuracao, where the signature of the RPS is placed.
  TNoXml no = CreateElement("tcDeclaracaoPrestacaoServico");
  no->AppendChild(TNFSeW_ABRASFv2::GerarInfDeclaracaoPrestacaoServico());
  return no;
}

// Wraps the family's values and the remaining service fields in one tcDadosServico. The order of
// the AppendChild calls is the order of the elements in the message, so a field cannot be moved
// without changing the layout.
TNFSeWClass::TNoXml TNFSeW_Tecnos201::GerarValores() {
  using enum TZUReTipoCampo;
  const TDadosServico& s = NFSe->Servico;
  TZUReNFSeXProvider& p = Provider();
  TNoXml no = CreateElement("tcDadosServico");
  no->AppendChild(TNFSeW_ABRASFv2::GerarValores());
  no->AppendChild(AddNode(tcStr, "#20", "IssRetido", 1, 1, 1, p.SituacaoTributariaToStr(s.Valores.IssRetido),
                          "Indicador de ISS Retido"));
  // The code comes from the provider, whose override reads kResponsaveisTecnos: a withholding by
  // the customer (rtTomador) is written as 2. The number of occurrences is a writer setting, as it
  // also is for CodigoPais and MunicipioIncidencia.
  no->AppendChild(AddNode(tcStr, "#21", "ResponsavelRetencao", 1, 1, NrOcorrRespRetencao,
                          p.ResponsavelRetencaoToStr(s.ResponsavelRetencao), "Indicador de Responsável pela Retenção"));
  no->AppendChild(AddNode(tcStr, "#29", "ItemListaServico", 1, 5, 1,
                          FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                          "Código do Item da Lista Prestação de Serviços"));
  // Punctuation is stripped so the code fits the seven positions: "6201-5/01" becomes "6201501".
  no->AppendChild(AddNode(tcStr, "#30", "CodigoCnae", 1, 7, 1, OnlyNumbers(s.CodigoCnae),
                          "Classificação Nacional de Atividades Econômicas"));
  no->AppendChild(AddNode(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, 0, s.CodigoTributacaoMunicipio,
                          "Codigo de tributação pelo ISSQN do municipio"));
  no->AppendChild(AddNode(tcStr, "#32", "Discriminacao", 1, 2000, 1, ComQuebrasDeLinha(s.Discriminacao),
                          "Discriminação do Serviço"));
  no->AppendChild(AddNode(tcStr, "#33", "CodigoMunicipio", 1, 7, 1, OnlyNumbers(s.CodigoMunicipio),
                          "Código IBGE do município"));
  no->AppendChild(
      AddNode(tcInt, "#34", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, s.CodigoPais, "Código do País"));
  no->AppendChild(AddNode(tcStr, "#35", "ExigibilidadeISS", 1, 1, 1, p.ExigibilidadeISSToStr(s.ExigibilidadeISS),
                          "Indicador da Exigibilidade do ISS"));
  no->AppendChild(AddNode(tcInt, "#36", "MunicipioIncidencia", 7, 7, NrOcorrMunIncid, s.MunicipioIncidencia,
                          "Municipio de Incidencia"));
  no->AppendChild(AddNode(tcStr, "#37", "NumeroProcesso", 1, 30, 1, s.NumeroProcesso, "Número do Processo"));
  return no;
}

TNFSeR_Tecnos201::~TNFSeR_Tecnos201() = default;

bool TNFSeR_Tecnos201::LerXml() {
  // The family's reading must come first, since it fills the field that is inverted below. The
  // inversion applies to an NFSe and not to other kinds of XML: snSim becomes snNao, and any other
  // value becomes snSim. The result of the family's reading is returned unchanged.
  const bool lido = TNFSeR_ABRASFv2::LerXml();
  if (tpXML == TtpXML::txmlNFSe)
    NFSe->OptanteSimplesNacional =
        NFSe->OptanteSimplesNacional == TnfseSimNao::snSim ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  return lido;
}

// -- Provider -----------------------------------------------------------------------------------

TZUReNFSeProviderTecnos201::~TZUReNFSeProviderTecnos201() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderTecnos201::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderTecnos201>(AOwner, Linha);
}

void TZUReNFSeProviderTecnos201::Configuracao() {
  // The family's defaults are loaded first; the lines below replace some of them and would be lost
  // in the opposite order.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
  // Agrees with the operation table of ServicoTecnos201, which has no row for a substitution.
  ConfigGeral().ServicosDisponibilizados.SubstituirNfse = false;
  // The signature of each RPS sits in its tcDeclaracaoPrestacaoServico.
  ConfigMsgDados().XmlRps.DocElemento = "tcDeclaracaoPrestacaoServico";
  // The element inside the wrapper, as the writer's GerarInfDeclaracaoPrestacaoServico nests it;
  // the two names here and the writer must change together.
  ConfigMsgDados().XmlRps.InfElemento = "InfDeclaracaoPrestacaoServico";
  FpCancelamentoNaCidadeConfigurada = true;
}

std::string TZUReNFSeProviderTecnos201::GerarIdLote(const std::string& NumeroLote) {
  // Composed of "1", the current year, the configured issuer's CNPJ and the lot number in 16
  // digits. Lot 7 in 2025 gives "12025", the 14 digits of the CNPJ and "0000000000000007", 35
  // characters. The year comes from the clock at the moment of the call, so the same lot number
  // gets another Id in another year.
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  return AtributoXml(ConfigGeral().Identificador, "1" + FormatDateTime("yyyy", Now()) + OnlyNumbers(e.CNPJ) +
                                                      DigitosComZerosTecnos(NumeroLote, 16));
}

std::string TZUReNFSeProviderTecnos201::GerarIdCancelamento(const std::string& Cnpj, const std::string&,
                                                            const std::string& Numero) {
  // Shorter than the lot's Id: no leading "1" and no year, just the document and the note's number
  // in 9 digits, so note 1234 ends in "000001234". The second parameter is required by the
  // overridden signature and plays no part.
  return AtributoXml(ConfigGeral().Identificador, OnlyNumbers(Cnpj) + DigitosComZerosTecnos(Numero, 9));
}

std::string TZUReNFSeProviderTecnos201::ComRazaoSocial(const std::string& AEnvio) const {
  // Accents are removed from the configured name before it is put into the element.
  const std::string razao =
      TElementoXml("RazaoSocial").Texto(RemoverAcentosAscii(FAOwner->Configuracoes().Geral().Emitente().RazSocial));
  // Right after the issuer's document: before its municipal registration, or alone after the
  // document when the issuer has none.
  const std::size_t prestador = AEnvio.find("<Prestador>");
  if (prestador == std::string::npos) return AEnvio;
  // The search starts at Prestador, so a CpfCnpj that appears earlier in the message is not
  // mistaken for the issuer's. If either mark is missing the message is returned as it came,
  // without the name.
  const std::size_t documento = AEnvio.find("</CpfCnpj>", prestador);
  if (documento == std::string::npos) return AEnvio;
  const std::size_t depois = documento + std::string("</CpfCnpj>").size();
  // The name is inserted without checking for one already there, so the method has to run once per
  // message.
  return AEnvio.substr(0, depois) + razao + AEnvio.substr(depois);
}

void TZUReNFSeProviderTecnos201::AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // The name goes in before the family's signing step; added afterwards, it would change content
  // that a signature already covers.
  R.ArquivoEnvio = ComRazaoSocial(R.ArquivoEnvio);
  TZUReNFSeProviderAbrasf2Linha::AssinarConsultarLoteRps(R);
}

void TZUReNFSeProviderTecnos201::AssinarConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // Same order as in the lot query: the text is completed first, then handed to the family to be
  // signed.
  R.ArquivoEnvio = ComRazaoSocial(R.ArquivoEnvio);
  TZUReNFSeProviderAbrasf2Linha::AssinarConsultarNFSeporRps(R);
}

std::string TZUReNFSeProviderTecnos201::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return CodigoDaTabelaNFSe<RE>(t, kRegimesTecnos);
}
TnfseRegimeEspecialTributacao TZUReNFSeProviderTecnos201::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  // The inverse of RegimeEspecialTributacaoToStr over the same table, with ok reporting the
  // outcome of the lookup to the caller.
  return ValorDaTabelaNFSe<RE>(ok, s, kRegimesTecnos);
}
std::string TZUReNFSeProviderTecnos201::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  return DescricaoDaTabelaNFSe<RE>(t, kRegimesTecnos);
}
std::string TZUReNFSeProviderTecnos201::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) {
  // Used by the writer's GerarValores for ResponsavelRetencao, so a change to the table reaches
  // the messages sent.
  return CodigoDaTabelaNFSe<RR>(t, kResponsaveisTecnos);
}
TnfseResponsavelRetencao TZUReNFSeProviderTecnos201::StrToResponsavelRetencao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<RR>(ok, s, kResponsaveisTecnos);
}
std::string TZUReNFSeProviderTecnos201::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) {
  return DescricaoDaTabelaNFSe<RR>(t, kResponsaveisTecnos);
}

}  // namespace tarvo::nfse
