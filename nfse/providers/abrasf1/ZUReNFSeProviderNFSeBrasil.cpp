/*
 * Describes the service's SOAP operations, writes the RPS and batch sent to it, and reads its
 * answers back into the note list. ServicoNFSeBrasil holds the operations and the steps that clean
 * a raw answer. The provider's Preparar and GerarMsgDados methods fill ArquivoEnvio; after the
 * call, its TratarRetorno methods find the RespostaLoteRps, collect messages and, for the batch
 * and RPS queries, pass the notes to LerNotas. LerNotas loads each note from its own XML, and the
 * reader turns the system's amounts and dates into the model's values. The response object carries
 * state between the steps, so a value refused in Preparar leaves its error there.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFSeBrasil.h"

#include <cmath>
#include <regex>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using No = const TZUReXmlNode*;
using enum TZUReTipoCampo;

// Bound to xsi on the root of the test batch, beside the city's own value; the normal batch does
// not use it.
constexpr const char* kNameSpaceXsiNFSeBrasil = "http://www.w3.org/2001/XMLSchema-instance";

// The answer freed of what the system puts around its documents: every declaration, CDATA
// sections, indentation, prefixes, the currency sign; an "&" that starts no reference escaped.
std::string LimparRetornoNFSeBrasil(const std::string& ARetorno) {
  // The calls run from the innermost outwards: CDATA goes before indentation and prefixes, so that
  // a document that sat inside a section passes through those later steps too.
  std::string r = RemoverCaracteresDesnecessarios(
      RemoverPrefixosDesnecessarios(RemoverIdentacao(RemoverCDATA(ExcluirDeclaracaoXml(ARetorno, true)))));
  // The sign is taken out of the whole text, descriptions included. "R$ 10,50" leaves " 10,50",
  // whose leading space ValorDoTexto trims before it reads the number.
  return EscaparEComercialSoltoNFSe(StringReplace(r, "R$", ""));
}

// A text that is no document (a refusal, a page's words) as the one error of an answer.
std::string TextoComoRespostaNFSeBrasil(const std::string& ARetorno) {
  const std::string texto = Trim(ARetorno);
  // An empty answer and one that is already XML go back exactly as they came, not trimmed; only
  // loose words are wrapped.
  if (texto.empty() || TextoEhXml(texto)) return ARetorno;
  // The text lands in a/RespostaLoteRps/erros/erro, where RespostaNFSeBrasil finds it as the
  // root's child and LerErrosEAvisos reads it like an error the service itself sent.
  return TElementoXml("a").Xml(
      TElementoXml("RespostaLoteRps").Xml(TElementoXml("erros").Xml(TElementoXml("erro").Texto(texto))));
}

// Builds one row of the service table. The element name and the SOAP action come apart because
// they differ for the test batch: testarLoteRPSRequest in the body, testarLoteRPS in the action.
TOperacaoWSNFSe OperacaoRpcNFSeBrasil(TMetodo AMetodo, const std::string& AOperacao, const std::string& AAcao,
                            TParametroWSNFSe AProprio, std::vector<std::string> ATags) {
  using F = TFonteValorNFSe;
  TOperacaoWSNFSe op;
  op.Metodo = AMetodo;
  // The urn prefix must be the one that ServicoNFSeBrasil declares in NameSpaces; changing one
  // without the other leaves the element with an unbound prefix.
  op.Elemento = "urn:tm_lote_rps_service." + AOperacao;
  op.SoapAction = "{NameSpace}#tm_lote_rps_service." + AAcao;
  op.CodificacaoRpc = true;
  TValorNFSe chave = ValorDeNFSe(F::fvWSChaveAcesso);
  // Set on this local value only, so the lower case applies to hashValidador and not to other uses
  // of the access key.
  chave.Minusculas = true;
  // The operation's own parameter stands first and the three identifying ones follow in this
  // order, the same for each operation in the table.
  op.Parametros = {std::move(AProprio),
                   {"codMunicipio", ValorDeNFSe(F::fvCodigoMunicipio), TDadosMsgNFSe::dmTexto, "xsd:string"},
                   {"cnpjPrestador", ValorDeNFSe(F::fvCNPJNumeros), TDadosMsgNFSe::dmTexto, "xsd:string"},
                   {"hashValidador", chave, TDadosMsgNFSe::dmTexto, "xsd:string"}};
  op.TagsRetorno = std::move(ATags);
  return op;
}

}  // namespace

const TServicoWSNFSe& ServicoNFSeBrasil() {
  // Built once, at the first call, and kept until the program ends, so callers may hold the
  // reference. City-dependent parts stay as the {NameSpace} mark instead of being fixed here.
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enSoap11;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:urn=\"{NameSpace}\""};
    for (const std::string& ns : NameSpacesRpcNFSe()) s.NameSpaces.push_back(ns);
    // The system publishes no service namespace: the city's table gives it, else the family's.
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
    s.UseOuterXml = true;
    // TextoComoRespostaNFSeBrasil stands last because it judges whether the text is XML, which can
    // only be told once the page, the envelope, the escapes and the wrapping have been dealt with.
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &LimparRetornoNFSeBrasil, &TextoComoRespostaNFSeBrasil};
    const TParametroWSNFSe mensagem = {"xml", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmCDATA,
                                       "xsd:string"};
    // The test operation takes the same xml parameter, but as text instead of a CDATA section;
    // copying first keeps the real batch's parameter as it was.
    TParametroWSNFSe mensagemTexto = mensagem;
    mensagemTexto.Dados = TDadosMsgNFSe::dmTexto;
    auto valor = [](const char* nome) { return ParametroMensagemNFSe(nome); };
    // The batch query and the RPS query name only the return tag: their handlers call
    // FormatarRetornoConsulta, which looks inside that tag itself when no RespostaLoteRps is
    // there.
    s.Operacoes = {
        OperacaoRpcNFSeBrasil(M::tmRecepcionar, "importarLoteRPS", "importarLoteRPS", mensagem, {"return", "RespostaLoteRps"}),
        OperacaoRpcNFSeBrasil(M::tmTeste, "testarLoteRPSRequest", "testarLoteRPS", mensagemTexto, {"return", "RespostaLoteRps"}),
        OperacaoRpcNFSeBrasil(M::tmConsultarLote, "consultarLoteRPS", "consultarLoteRPS", valor("protocolo"), {"return"}),
        OperacaoRpcNFSeBrasil(M::tmConsultarNFSePorRps, "consultarRPS", "consultarRPS", valor("numeroRPS"), {"return"}),
        OperacaoRpcNFSeBrasil(M::tmConsultarNFSe, "consultarNFSE", "consultarNFSE", valor("numeroNFSE"),
                    {"return", "ConsultarNfseResposta"}),
        OperacaoRpcNFSeBrasil(M::tmCancelarNFSe, "cancelarNFSE", "cancelarNFSE", valor("numeroNFSE"),
                    {"return", "ConsultarNfseResposta"}),
    };
    return s;
  }();
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

void TNFSeW_NFSeBrasil::Configuracao() {
  // The family's settings come first, since the lines below replace some of them; called last, it
  // could put its own values back.
  TNFSeW_ABRASFv1::Configuracao();
  FormatoAliq = tcDe2;
  NrOcorrInscEstTomador = 0;
  // GerarTomador below reads the telephone and e-mail settings itself, so a change here alters the
  // taker group directly.
  NrOcorrComplTomador = NrOcorrFoneTomador = NrOcorrEmailTomador = 1;
  NrOcorrAliquota = NrOcorrValorDeducoes = NrOcorrValorPis = NrOcorrValorCofins = NrOcorrValorInss = NrOcorrValorIr =
      NrOcorrValorCsll = NrOcorrValorIss = NrOcorrOutrasRet = NrOcorrDescIncond = NrOcorrDescCond = 1;
  NrOcorrBaseCalc = NrOcorrValLiq = -1;
  NrOcorrOptanteSN = NrOcorrIncentCult = -1;
  NrOcorrValorISSRetido_1 = NrOcorrValorISSRetido_2 = -1;
}

bool TNFSeW_NFSeBrasil::GerarXml() {
  // Alerts and document are emptied first, so that a writer used for a second RPS carries nothing
  // over from the one before.
  ListaDeAlertas.clear();
  Document().Clear();
  TNoXml raiz = CreateElement("Rps");
  TNoXml infRps = GerarInfRps();
  // Has to run before the move below: it works on the group through the pointer, which is null
  // once the group has been handed to the root.
  RestaurarGrupoLido(*infRps);
  raiz->AppendChild(std::move(infRps));
  DefinirRaiz(std::move(raiz));
  return true;
}

void TNFSeW_NFSeBrasil::DefinirIDRps() { NFSe->InfID.ID = NFSe->IdentificacaoRps.Numero; }

TNFSeWClass::TNoXml TNFSeW_NFSeBrasil::GerarServico() {
  const TDadosServico& s = NFSe->Servico;
  // The children appear in the XML in the order they are appended, values first and municipality
  // last, so moving a line here changes the message's layout.
  TNoXml no = CreateElement("Servico");
  no->AppendChild(GerarValores());
  // Both the code as the model holds it and its formatted form are passed; the format comes from
  // FormatoItemListaServico, not from this method.
  no->AppendChild(AddNodeLido("Servico", "#29", "ItemListaServico", 1, 5, NrOcorrItemListaServico, s.ItemListaServico,
                              FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                              "Código do Item da Lista Prestação de Serviços"));
  no->AppendChild(AddNode(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, 0, s.CodigoTributacaoMunicipio,
                          "Codigo de tributação pelo ISSQN do municipio"));
  // Punctuation goes before the size applies: "6201-5/00" becomes "6201500", which just fits the
  // seven characters.
  no->AppendChild(AddNode(tcStr, "#30", "CodigoCnae", 1, 7, 1, OnlyNumbers(s.CodigoCnae),
                          "Classificação Nacional de Atividades Econômicas"));
  no->AppendChild(AddNode(tcStr, "#32", "Discriminacao", 1, 2000, 1, ComQuebrasDeLinha(s.Discriminacao),
                          "Discriminação do Serviço"));
  // The note's general remarks travel inside Servico under this name; LerServico brings them back
  // from the same element into OutrasInformacoes.
  no->AppendChild(AddNode(tcStr, "#32", "Observacoes", 1, 2000, 0, ComQuebrasDeLinha(NFSe->OutrasInformacoes),
                          "Observações"));
  no->AppendChild(GerarCodigoMunicipioServico());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_NFSeBrasil::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  // A taker known only by a registration, or by address parts other than the street, does not
  // count as present: null is returned and the group is left out.
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
      t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return nullptr;
  TNoXml no = CreateElement("Tomador");
  // "EX" in the state marks a foreign taker. Only the identification is skipped; name, address and
  // contacts are still written.
  if (t.Endereco.UF != "EX") no->AppendChild(GerarIdentificacaoTomador());
  no->AppendChild(AddNode(tcStr, "#38", "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"));
  no->AppendChild(GerarEndereco());
  no->AppendChild(AddNode(tcStr, "#47", "Email", 1, 80, NrOcorrEmailTomador, t.Contato.Email, "Endereço de E-mail"));
  no->AppendChild(
      AddNode(tcStr, "#46", "Telefone", 1, 11, NrOcorrFoneTomador, OnlyNumbers(t.Contato.Telefone), "Telefone"));
  return no;
}

// The base fixes the array at three places, so the unused one stays null instead of being dropped.
std::array<TNFSeWClass::TNoXml, 3> TNFSeW_NFSeBrasil::GerarCodigoMunicipioTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  return {AddNode(tcStr, "#43", "CodigoMunicipio", 1, 7, 0, OnlyNumbers(e.CodigoMunicipio), "Código IBGE do município"),
          AddNode(tcStr, "#44", "Uf", 1, 2, 0, e.UF, "Sigla da UF"), nullptr};
}

// -- Reader -----------------------------------------------------------------------------------

double TNFSeR_NFSeBrasil::ValorDoTexto(const std::string& ATexto, const std::string& AElemento) const {
  const std::string t = Trim(ATexto);
  if (t.empty()) return 0;
  // The comma decides the form. Without one the point is the decimal mark, so "1.500" reads as
  // 1.5, whereas "1.500,00" reads as 1500.
  const std::size_t virgula = t.find(',');
  if (virgula == std::string::npos)
    return LerDecimalLeiaute(t, AElemento, kCasasQuaisquer, false, TSeparadorDecimal::sdPonto).value_or(0);
  // The points of the comma form only part groups of three digits, as the system writes them.
  const std::string inteira = t.substr(0, virgula);
  // Accepts "1.500", "12.345.678" and plain "1500"; refuses "15.00", an empty whole part as in
  // ",25", and a minus sign. The pattern is static so that it is compiled only once.
  static const std::regex grupos("[0-9]{1,3}(\\.[0-9]{3})*|[0-9]+");
  if (!std::regex_match(inteira, grupos))
    throw EConvertError("Valor inválido para " + AElemento + " (número decimal): " + t);
  // For "1.500,25" the whole part "1.500" becomes "1500", ",25" is put back, and the text
  // "1500,25" is read with the comma as decimal mark, giving 1500.25.
  return LerDecimalLeiaute(StringReplace(inteira, ".", "") + t.substr(virgula), AElemento, kCasasQuaisquer, false,
                           TSeparadorDecimal::sdVirgula)
      .value_or(0);
}

// The element name is passed twice on purpose: once to find the text, once so that a conversion
// error can say which element held the bad value.
double TNFSeR_NFSeBrasil::Valor(No p, const std::string& nome) const { return ValorDoTexto(ObterTextoFilho(p, nome), nome); }

namespace {

// "DD/MM/YYYY", a time after it allowed; the layouts' ISO form too.
TDateTime DataNFSeBrasil(No p, const std::string& nome) {
  const std::string t = Trim(ObterTextoFilho(p, nome));
  if (t.empty()) return 0;
  // The fourth group lets a time follow but is not read: "15/03/2024 10:20:00" gives 15 March 2024
  // with no time of day.
  static const std::regex br("([0-9]{2})/([0-9]{2})/([0-9]{4})(.*)");
  std::smatch m;
  // Text in another form is left to the general date reader, which fetches it again from the node.
  if (!std::regex_match(t, m, br)) return ObterDataHoraFilho(p, nome, tcDatHor);
  TDateTime d = 0;
  // The pattern checks digits only, so a day such as 31/02/2024 gets this far and is refused here.
  // The groups are turned round, from day, month, year to year, month, day.
  if (!TryEncodeDate(std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[1]), d))
    throw EConvertError("Valor inválido para " + nome + " (data): " + t);
  return d;
}

}  // namespace

TDateTime TNFSeR_NFSeBrasil::LerDataEmissao(No n) { return DataNFSeBrasil(n, "DataEmissao"); }
TDateTime TNFSeR_NFSeBrasil::LerDataEmissaoRps(No n) { return DataNFSeBrasil(n, "DataEmissaoRps"); }

TDateTime TNFSeR_NFSeBrasil::LerCompetencia(No n) {
  const std::string t = Trim(ObterTextoFilho(n, "Competencia"));
  if (t.empty()) return 0;
  // "202403", "2024-03" and "2024-03-15" all give 1 March 2024; "20240315" does not match, since a
  // day needs its hyphen. The day itself is not checked, as it is discarded.
  static const std::regex forma("([0-9]{4})-?([0-9]{2})(-[0-9]{2}.*)?");
  std::smatch m;
  TDateTime d = 0;
  // The order of the two tests matters: the groups hold numbers for stoi only after the match has
  // succeeded.
  if (!std::regex_match(t, m, forma) || !TryEncodeDate(std::stoi(m[1]), std::stoi(m[2]), 1, d))
    throw EConvertError("Valor inválido para Competencia (ano e mês): " + t);
  return d;
}

void TNFSeR_NFSeBrasil::LerInfNfse(No e) {
  No i = ObterFilho(e, "InfNfse");
  // Without InfNfse the note keeps the values it had; no error is raised here.
  if (!i) return;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  NFSe->infNFSe.ID = ObterConteudoAtributo(i->Attributes().Items(p.ConfigGeral().Identificador));
  NFSe->Numero = ObterTextoFilho(i, "Numero");
  NFSe->CodigoVerificacao = ObterTextoFilho(i, "CodigoVerificacao");
  NFSe->DataEmissao = LerDataEmissao(i);
  NFSe->NfseSubstituida = ObterTextoFilho(i, "NfseSubstituida");
  NFSe->IdentificacaoRps.Numero = ObterTextoFilho(i, "NumeroRps");
  // Only the RPS number is taken from the note; series and type are set to these fixed values
  // whatever the RPS was sent with.
  NFSe->IdentificacaoRps.Serie = "1";
  NFSe->IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  NFSe->DataEmissaoRps = LerDataEmissaoRps(i);
  NFSe->NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(i, "NaturezaOperacao"));
  NFSe->RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, ObterTextoFilho(i, "RegimeEspecialTributacao"));
  NFSe->OptanteSimplesNacional = p.StrToSimNao(ok, ObterTextoFilho(i, "OptanteSimplesNacional"));
  NFSe->IncentivadorCultural = p.StrToSimNao(ok, ObterTextoFilho(i, "IncentivadorCultural"));
  NFSe->Competencia = LerCompetencia(i);
  // Must come before LerServico, which replaces this text when the service group has an
  // Observacoes element.
  NFSe->OutrasInformacoes = ComQuebras(ObterTextoFilho(i, "OutrasInformacoes"));
  LerServico(i);
  NFSe->ValorCredito = Valor(i, "ValorCredito");
  LerPrestadorServico(i);
  LerTomadorServico(i);
  LerIntermediarioServico(i);
  LerOrgaoGerador(i);
  LerConstrucaoCivil(i);
}

void TNFSeR_NFSeBrasil::LerServico(No i) {
  No s = ObterFilho(i, "Servico");
  if (!s) return;
  TDadosServico& sv = NFSe->Servico;
  LerValores(s);
  const std::string codigo = ObterTextoFilho(s, "ItemListaServico");
  // An empty code bypasses both the normalising and the table lookup, which leaves the description
  // to the fallback below.
  sv.ItemListaServico = codigo.empty() ? std::string() : NormatizarItemListaServico(codigo);
  sv.xItemListaServico = sv.ItemListaServico.empty() ? std::string() : ItemListaServicoDescricao(sv.ItemListaServico);
  // A code the service table does not know keeps the description the note gives.
  if (sv.xItemListaServico.empty()) sv.xItemListaServico = ObterTextoFilho(s, "DescricaoItemListaServico");
  sv.CodigoCnae = ObterTextoFilho(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = ObterTextoFilho(s, "CodigoTributacaoMunicipio");
  sv.Discriminacao = ComQuebras(ObterTextoFilho(s, "Discriminacao"));
  // Works on the description after its line breaks have been restored, so it has to follow the
  // assignment above.
  LerItensDiscriminacao(sv.Discriminacao);
  // Tests that the element is there, not that it has text: an empty Observacoes therefore clears
  // the remarks read in LerInfNfse.
  if (ObterFilho(s, "Observacoes"))
    NFSe->OutrasInformacoes = ComQuebras(ObterTextoFilho(s, "Observacoes"));
  sv.CodigoMunicipio = ObterTextoFilho(s, "CodigoMunicipio");
  // The note gives a numeric municipality code while the model keeps a name. Missing or
  // non-numeric text counts as 0, and a code without a known name leaves the field as it was.
  const int prestacao = TryStrToInt(Trim(ObterTextoFilho(s, "MunicipioPrestacaoServico"))).value_or(0);
  if (prestacao > 0) {
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(prestacao, uf);
    if (!nome.empty()) sv.MunicipioPrestacaoServico = nome;
  }
}

// Element names are spelt as the system returns them, such as ValorPIS and AliquotaServicos; a
// misspelt one would go unnoticed, since an amount without text reads as 0.
void TNFSeR_NFSeBrasil::LerValores(No s) {
  No v = ObterFilho(s, "Valores");
  if (!v) return;
  TZUReNFSeXProvider& p = Provider();
  TValores& vl = NFSe->Servico.Valores;
  bool ok = false;
  vl.ValorServicos = Valor(v, "ValorServicos");
  vl.ValorDeducoes = Valor(v, "ValorDeducoes");
  vl.ValorPis = Valor(v, "ValorPIS");
  vl.ValorCofins = Valor(v, "ValorCOFINS");
  vl.ValorInss = Valor(v, "ValorINSS");
  vl.ValorIr = Valor(v, "ValorIR");
  vl.ValorCsll = Valor(v, "ValorCSLL");
  vl.ValorIss = Valor(v, "ValorISS");
  vl.OutrasRetencoes = Valor(v, "OutrasRetencoes");
  vl.BaseCalculo = Valor(v, "BaseCalculo");
  vl.Aliquota = Valor(v, "AliquotaServicos");
  vl.ValorIssRetido = Valor(v, "ValorISSRetido");
  vl.DescontoCondicionado = Valor(v, "ValorDescontoCondicionado");
  vl.DescontoIncondicionado = Valor(v, "ValorDescontoIncondicionado");
  vl.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(v, "ISSRetido"));
  // Rounded to four decimals before the test: 1234.56789 becomes 1234.5679, while 0.00004 becomes
  // 0 and so does not replace the net value already held.
  const double liquido = std::round(Valor(v, "ValorLiquidoNFSe") * 10000) / 10000;
  if (liquido != 0) vl.ValorLiquidoNfse = liquido;
  // Sums the five federal amounts only; the withheld ISS and OutrasRetencoes stay out of it.
  vl.RetencoesFederais = vl.ValorPis + vl.ValorCofins + vl.ValorInss + vl.ValorIr + vl.ValorCsll;
  // Computed, not read: services of 1000.00 with discounts of 50.00 and 30.00 give 920.00.
  // Deductions and withholdings do not lower it.
  vl.ValorTotalNotaFiscal = vl.ValorServicos - vl.DescontoCondicionado - vl.DescontoIncondicionado;
}

void TNFSeR_NFSeBrasil::LerPrestadorServico(No i) {
  No pr = ObterFilho(i, "PrestadorServico");
  if (!pr) return;
  TDadosPrestador& p = NFSe->Prestador;
  if (No id = ObterFilho(pr, "IdentificacaoPrestador")) {
    p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(id, "CNPJ");
    // Both spellings of the tag are accepted, with the upper-case one first.
    if (p.IdentificacaoPrestador.CpfCnpj.empty()) p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(id, "Cnpj");
    p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
  }
  p.RazaoSocial = SemAmpEscapado(ObterTextoFilho(pr, "RazaoSocial"));
  p.NomeFantasia = ObterTextoFilho(pr, "NomeFantasia");
  if (No a = ObterFilho(pr, "Endereco")) {
    LerCamposEndereco(a, p.Endereco, "", "", "");
    std::string uf;
    // The city name comes from the municipality code rather than from the note's text; a code that
    // is not a number is looked up as 0.
    p.Endereco.xMunicipio = ObterNomeMunicipioUF(TryStrToInt(p.Endereco.CodigoMunicipio).value_or(0), uf);
    // A state given in the note wins; the one that belongs to the municipality code only fills a
    // gap.
    if (p.Endereco.UF.empty()) p.Endereco.UF = uf;
  }
  LerContato(pr, p.Contato);
}

void TNFSeR_NFSeBrasil::LerTomadorServico(No i) {
  No t = ObterFilho(i, "TomadorServico");
  if (!t) return;
  TDadosTomador& d = NFSe->Tomador;
  if (No id = ObterFilho(t, "IdentificacaoTomador")) {
    // Unlike the provider's group, which is read for a CNPJ only, the taker may be a person or a
    // company, so either document is looked for.
    d.IdentificacaoTomador.CpfCnpj = CpfOuCnpj(id);
    d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
    d.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(id, "InscricaoEstadual");
  }
  d.RazaoSocial = SemAmpEscapado(ObterTextoFilho(t, "RazaoSocial"));
  if (No a = ObterFilho(t, "Endereco")) {
    LerCamposEndereco(a, d.Endereco, "", "", "");
    std::string uf;
    d.Endereco.xMunicipio = ObterNomeMunicipioUF(TryStrToInt(d.Endereco.CodigoMunicipio).value_or(0), uf);
    // The same rule as for the provider: the note's own state is kept, and the code supplies one
    // only when it is missing.
    if (d.Endereco.UF.empty()) d.Endereco.UF = uf;
  }
  LerContato(t, d.Contato);
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderNFSeBrasil::~TZUReNFSeProviderNFSeBrasil() = default;

// The caller owns the new provider; AOwner is the component whose settings and note list the
// methods below use.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderNFSeBrasil::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderNFSeBrasil>(AOwner, ALinha);
}

void TZUReNFSeProviderNFSeBrasil::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  // Set after the family's configuration so that it prevails. PrepararEmitir replaces it at
  // emission, when the environment in use decides which value applies.
  SetXmlNameSpace("");
}

void TZUReNFSeProviderNFSeBrasil::PrepararEmitir(TNFSeEmiteResponse& R) {
  const bool homologacao = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2;
  // The value is chosen afresh at each emission, so a change of environment between two batches
  // takes effect without configuring the provider again.
  const std::string ns = homologacao ? ConfigWebServices().Homologacao().XMLNameSpace
                                     : ConfigWebServices().Producao().XMLNameSpace;
  // The location is one value of one attribute: the program declares xsi itself. A city's value
  // that would carry more is an error of the emission, as a missing city datum is: nothing is sent.
  if (ns.find_first_of("\"'<>") != std::string::npos) {
    AdicionarMensagem(R.Erros, X999, "O XMLNameSpace da cidade para o provedor NFSeBrasil deve ser só o endereço do "
                                     "esquema (rps.xsd), sem aspas nem outras declarações: " + ns);
    return;
  }
  // Has to precede the family's PrepararEmitir, so that the preparation works with this emission's
  // value and not with that of an earlier one.
  SetXmlNameSpace(ns);
  TZUReNFSeProviderABRASFv1::PrepararEmitir(R);
}

void TZUReNFSeProviderNFSeBrasil::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  using E = TElementoXml;
  // The test batch has no LoteRps, number or issuer data: the RPS XML sits directly under the
  // sending tag.
  if (R.ModoEnvio == TmodoEnvio::meTeste) {
    // The value goes in as ready-made attribute text, not escaped at this point, which is why
    // PrepararEmitir refuses quotes and angle brackets. Without a namespace the xsi declaration is
    // left out as well.
    const std::string ns = P.NameSpace.empty() ? std::string() : P.NameSpace + AtributoXml("xmlns:xsi", kNameSpaceXsiNFSeBrasil);
    R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio).AtributosProntos(ns).Xml(P.Xml);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // The identifying attribute is written only when the configuration names one, and it repeats the
  // batch number that NumeroLote carries.
  const std::string atributos =
      AtributoXml("codMunicipio", std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio())) +
      AtributoXml("versao", "1.00") +
      (ConfigGeral().Identificador.empty() ? std::string() : AtributoXml(ConfigGeral().Identificador, R.NumeroLote));
  // QuantidadeRps is the size of the note list, not a count of P.Xml, so the two agree only while
  // P.Xml holds one RPS for each note of that list. The CNPJ is reduced to its digits.
  R.ArquivoEnvio = E("EnviarLoteRpsEnvio")
                       .Xml(E("LoteRps").AtributosProntos(atributos).Xml(
                           E("NumeroLote").Texto(R.NumeroLote) + E("Cnpj").Texto(OnlyNumbers(e.CNPJ)) +
                           GetInscMunic(e.InscMun) +
                           E("QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
                           E("ListaRps").Xml(P.Xml)));
}

// Only direct children of the node are examined, and each erros or avisos element gives at most
// one message. Just the description is filled, as the text comes without a code. A null node is
// accepted and adds nothing.
void TZUReNFSeProviderNFSeBrasil::LerErrosEAvisos(No no, TNFSeWebserviceResponse& R) {
  if (!no) return;
  for (const TZUReXmlNode* filho : no->Childrens()) {
    if (filho->NodeType() != TZUReXmlNodeType::ntElement) continue;
    const bool erros = filho->LocalName() == "erros";
    if (!erros && filho->LocalName() != "avisos") continue;
    const std::string texto = Trim(ObterTextoFilho(filho, erros ? "erro" : "aviso"));
    if (texto.empty()) continue;
    // Both kinds share the loop and part only here: erros go to the response's errors, avisos to
    // its alerts.
    TNFSeEventoCollectionItem* m = (erros ? R.Erros : R.Alertas).New();
    m->Descricao = texto;
  }
}

// Replaces the family's reading of messages for the code inherited from it. The list and item
// names passed in are ignored, and avisos are not collected; the handlers in this class call
// LerErrosEAvisos instead.
void TZUReNFSeProviderNFSeBrasil::LerMensagensRetorno(No ARaiz, TNFSeEventoCollection& ALista, const std::string&,
                                                     const std::string&) {
  if (!ARaiz) return;
  for (const TZUReXmlNode* filho : ARaiz->Childrens()) {
    if (filho->NodeType() != TZUReXmlNodeType::ntElement || filho->LocalName() != "erros") continue;
    const std::string texto = Trim(ObterTextoFilho(filho, "erro"));
    if (!texto.empty()) ALista.New()->Descricao = texto;
  }
}

namespace {

// The RespostaLoteRps of an answer: its root, else the root's child.
No RespostaNFSeBrasil(No raiz) {
  if (!raiz) return nullptr;
  // Looks no deeper than one level below the root, which is enough for the wrapper element used
  // when a plain text is turned into an answer.
  return raiz->LocalName() == "RespostaLoteRps" ? raiz : ObterFilho(raiz, "RespostaLoteRps");
}

// A protocol holds digits; a text without any is none.
std::string ProtocoloNFSeBrasil(No resposta) {
  const std::string p = Trim(ObterTextoFilho(resposta, "protocolo"));
  // "Lote 123" is kept whole, words included; a text such as "não gerado" becomes an empty
  // protocol.
  return p.find_first_of("0123456789") == std::string::npos ? std::string() : p;
}

}  // namespace

void TZUReNFSeProviderNFSeBrasil::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    // The document owns the nodes, so resposta is valid only inside this block; what must outlast
    // it is copied into the response.
    TZUReXmlDocument doc;
    No resposta = RespostaNFSeBrasil(CarregarRespostaAbrasf(doc, R));
    if (!resposta) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    // Messages do not end the reading: status and protocol are taken even when the answer brought
    // errors.
    LerErrosEAvisos(resposta, R);
    R.Situacao = Trim(ObterTextoFilho(resposta, "status"));
    R.Protocolo = ProtocoloNFSeBrasil(resposta);
  });
}

std::string TZUReNFSeProviderNFSeBrasil::FormatarRetornoConsulta(const std::string& ARetorno) {
  // A plain text search is enough to tell a structured answer, which passes through unchanged.
  if (ARetorno.find("RespostaLoteRps") != std::string::npos) return ARetorno;
  // With an empty return tag the wrapped error is empty too; LerErrosEAvisos skips it, and the
  // batch query then reports X202 from LerNotas.
  const std::string texto = Trim(DecodificarTextoXml(ExtrairConteudoTag(ARetorno, "return", false, true, true)));
  return TElementoXml("a").Xml(
      TElementoXml("RespostaLoteRps").Xml(TElementoXml("erros").Xml(TElementoXml("erro").Texto(texto))));
}

// Returns how many notes were stored. AResumo also copies the note's number, verification code,
// date and Id into the response, for a query that expects a single note.
int TZUReNFSeProviderNFSeBrasil::LerNotas(No resposta, TNFSeWebserviceResponse& R, bool AResumo) {
  No notas = ObterFilho(resposta, "notas");
  if (!notas) {
    AdicionarMensagem(R.Erros, X202);
    return 0;
  }
  const TZUReXmlNodeArray itens = notas->Childrens().FindAllAnyNs("nota");
  if (itens.empty()) {
    AdicionarMensagem(R.Erros, X203);
    return 0;
  }
  int lidas = 0;
  for (No item : itens) {
    No xml = ObterFilho(item, "xml");
    No comp = ObterFilho(xml, "CompNfse");
    // Follows nota/xml/CompNfse/Nfse/InfNfse in one go and tests only the end, so it needs
    // ObterFilho to answer null for a null parent.
    No inf = ObterFilho(ObterFilho(comp, "Nfse"), "InfNfse");
    // A nota that carries no note is reported; the notes beside it are still stored.
    if (!inf) {
      AdicionarMensagem(R.Erros, X203);
      continue;
    }
    const std::string numero = Trim(ObterTextoFilho(inf, "Numero"));
    TNotasFiscais& lista = FAOwner->NotasFiscais();
    // Taken before loading, so that the handler below can tell whether this note was added to the
    // list or was already in it.
    const int antes = lista.Count();
    try {
      // A note already listed under this number is filled again instead of being added twice.
      // CompNfse is passed as text, so the note is parsed independently of this answer.
      TNotaFiscal* nota = CarregarXmlNfse(lista.FindByNFSe(numero), comp->OuterXml(), R);
      SalvarXmlNfse(*nota);
    } catch (const std::exception& e) {
      // A note whose values cannot be read is not kept half read: its error names it.
      if (lista.Count() > antes) lista.Delete(lista.Count() - 1);
      AdicionarMensagem(R.Erros, X803, "NFS-e " + numero + ": " + e.what());
      continue;
    }
    if (AResumo) {
      // With more than one nota, these fields end up holding the last one stored.
      R.NumeroNota = numero;
      R.CodigoVerificacao = Trim(ObterTextoFilho(inf, "CodigoVerificacao"));
      R.Data = DataNFSeBrasil(inf, "DataEmissao");
      R.idNota = Trim(ObterConteudoAtributo(inf->Attributes().Items("Id")));
    }
    // One stored note is enough to replace the status set by the caller, even if other notas
    // failed.
    R.Situacao = "4";
    ++lidas;
  }
  return lidas;
}

void TZUReNFSeProviderNFSeBrasil::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // A protocol made only of spaces counts as missing; ArquivoEnvio is then left untouched and X101
  // tells why.
  if (Trim(R.Protocolo).empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  R.ArquivoEnvio = Trim(R.Protocolo);
}

void TZUReNFSeProviderNFSeBrasil::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRetorno(R, [&] {
    // The starting value: a non-empty status replaces it below, and LerNotas replaces either once
    // a note is stored.
    R.Situacao = "3";
    // Must come before the parsing, which would otherwise meet a bare message instead of a
    // document.
    R.ArquivoRetorno = FormatarRetornoConsulta(R.ArquivoRetorno);
    TZUReXmlDocument doc;
    No resposta = RespostaNFSeBrasil(CarregarRespostaAbrasf(doc, R));
    if (!resposta) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    LerErrosEAvisos(resposta, R);
    if (const std::string s = Trim(ObterTextoFilho(resposta, "status")); !s.empty()) R.Situacao = s;
    // Runs even after errors, so an answer with erros but no notas ends up with X202 beside its
    // own messages.
    LerNotas(resposta, R, false);
  });
}

void TZUReNFSeProviderNFSeBrasil::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (Trim(R.NumeroRps).empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  // The bare number is the whole message; the series and type of the RPS are not sent.
  R.ArquivoEnvio = Trim(R.NumeroRps);
}

void TZUReNFSeProviderNFSeBrasil::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    R.ArquivoRetorno = FormatarRetornoConsulta(R.ArquivoRetorno);
    TZUReXmlDocument doc;
    No raiz = CarregarRespostaAbrasf(doc, R);
    // When the root is itself the answer both pointers are equal, and the check below keeps its
    // messages from being listed twice.
    No resposta = RespostaNFSeBrasil(raiz);
    // Where the system puts the lists for this query is not fixed: the root's and the answer's.
    if (resposta != raiz) LerErrosEAvisos(raiz, R);
    if (!resposta) {
      // X202 is added only when the root gave no error of its own, so a message from the service
      // is not buried under a general one.
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X202);
      return;
    }
    LerErrosEAvisos(resposta, R);
    R.Protocolo = ProtocoloNFSeBrasil(resposta);
    LerNotas(resposta, R, true);
  });
}

void TZUReNFSeProviderNFSeBrasil::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  // Set before the check, so the response names its method even when the query is refused for want
  // of a number.
  R.Metodo = TMetodo::tmConsultarNFSe;
  if (Trim(R.InfConsultaNFSe.NumeroIniNFSe).empty()) {
    AdicionarMensagem(R.Erros, X105);
    return;
  }
  // Only the first number of the range is sent, since the operation takes a single numeroNFSE.
  R.ArquivoEnvio = Trim(R.InfConsultaNFSe.NumeroIniNFSe);
}

void TZUReNFSeProviderNFSeBrasil::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  if (Trim(R.InfCancelamento.NumeroNFSe).empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // The number alone identifies the note to cancel; nothing else from InfCancelamento goes into
  // the message.
  R.ArquivoEnvio = Trim(R.InfCancelamento.NumeroNFSe);
}

}  // namespace tarvo::nfse
