/*
 * Adapts the ABRASF 2.04 exchange to ISSNet and adds a query for the links that show a note. The
 * service table extends the family's operations, the writer makes some fields required according
 * to the note and the city's parameters, and the provider builds its queries and the cancellation
 * around a Pedido element. The link query runs in three steps: the request is checked, its message
 * is built from a single filter, and the answer is turned into one summary per link. Requests and
 * results travel in the response object R, while P carries the prefixes, namespaces and ready XML
 * pieces.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSNet204.h"

#include <utility>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// The ABRASF operations and the link query.
std::vector<TOperacaoServicoAbrasf2> OperacoesISSNet204() {
  // A copy, so that adding the link query leaves the family's shared list as it is.
  std::vector<TOperacaoServicoAbrasf2> o(OperacoesAbrasf2().begin(), OperacoesAbrasf2().end());
  o.push_back({M::tmConsultarLinkNFSe, "ConsultarUrlNfse", "ConsultarUrlNfseResposta"});
  return o;
}

}  // namespace

const TServicoWSNFSe& ServicoISSNet204() {
  static const TServicoWSNFSe servico = [] {
    // Decoded once, and only an answer that comes escaped: an "&amp;" of an answer in markup is
    // the escape of an "&" and stays one.
    TServicoWSNFSe s = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "",
                                       .Acao = "{NameSpace}/",
                                       .Resposta = "",
                                       .Dados = TDadosMsgNFSe::dmXml,
                                       .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                                      OperacoesISSNet204(),
                                      {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                                       &RemoverIdentacao, &RemoverCaracteresDesnecessarios, &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : s.Operacoes) {
      // The answer root right inside the operation's answer; the substitution's under its result.
      o.TagsRetorno.erase(o.TagsRetorno.begin());
      // Comes after the erase, which removes whatever is first; the other way round it would
      // remove this tag. The erase also needs each operation to arrive with at least one return
      // tag.
      if (o.Metodo == M::tmSubstituirNFSe) o.TagsRetorno.insert(o.TagsRetorno.begin(), "SubstituirNfseResult");
    }
    return s;
  }();
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_ISSNet204::~TNFSeW_ISSNet204() = default;

// Decides which optional fields are required for this note before the base writes it, since the
// base call is what produces the XML. The counters are raised here and not put back.
bool TNFSeW_ISSNet204::GerarXml() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  const TnfseExigibilidadeISS exig = NFSe->Servico.ExigibilidadeISS;
  // Both halves must hold: a customer abroad, by city code "9999999" or UF "EX", and an ISS that
  // is either due or an export. A foreign customer with another ISS status keeps the common rule.
  if ((e.CodigoMunicipio == "9999999" || e.UF == "EX") &&
      (exig == TnfseExigibilidadeISS::exiExigivel || exig == TnfseExigibilidadeISS::exiExportacao))
    NrOcorrCodigoPaisServico = 1;
  if (NFSe->OptanteSimplesNacional == TnfseSimNao::snSim ||
      NFSe->RegimeEspecialTributacao == TnfseRegimeEspecialTributacao::retMicroempresarioIndividual) {
    // The issuer's tax regime alone changes nothing: the city's parameters must also hold the key,
    // and each key governs its own field.
    const TZUReNFSeXConfigParams& p = Provider().ConfigGeral().Params();
    if (p.TemParametro("TagAliquotaObrigSN")) NrOcorrAliquota = 1;
    if (p.TemParametro("TagValorISSObrigSN")) NrOcorrValorIss = 1;
  }
  return TNFSeW_ABRASFv2::GerarXml();
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderISSNet204::~TZUReNFSeProviderISSNet204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSNet204::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSNet204>(AOwner, Linha);
}

void TZUReNFSeProviderISSNet204::Configuracao() {
  // The base configuration runs first so that the link query is added on top of it.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().ServicosDisponibilizados.ConsultarLinkNfse = true;
  // PrepararConsultarLinkNFSe hands this same entry to MontarParametros when it builds the
  // request.
  ConfigMsgDados().ConsultarLinkNFSe.DocElemento = "ConsultarUrlNfseEnvio";
}

std::string TZUReNFSeProviderISSNet204::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) {
  using N = TnfseNaturezaOperacao;
  // Codes 1, 2 and 4 to 7 have their own text here; no3 and other values take the family's
  // description.
  switch (t) {
    case N::no1: return "1 - Exigível";
    case N::no2: return "2 - Não Incidência";
    case N::no4: return "4 - Exportação";
    case N::no5: return "5 - Imunidade";
    case N::no6: return "6 - Exigibilidade Suspensa por Decisão Judicial";
    case N::no7: return "7 - Exigibilidade Suspensa por Processo Administrativo";
    default: return TZUReNFSeProviderAbrasf2Linha::NaturezaOperacaoDescricao(t);
  }
}

// Wraps a query as root, Pedido, issuer block, then content. AConteudo goes in as markup, not as
// text, so it must be complete XML already, and ARaiz comes without prefix because the prefix is
// added here.
std::string TZUReNFSeProviderISSNet204::MensagemComPedido(const std::string& ARaiz, const std::string& AEmitente,
                                                          const std::string& AConteudo,
                                                          const TNFSeParamsResponse& P) const {
  return TElementoXml(P.Prefixo, ARaiz)
      .AtributosProntos(P.NameSpace)
      .Xml(TElementoXml(P.Prefixo, "Pedido").Xml(BlocoEmitente(AEmitente, P) + AConteudo));
}

// Does not use MensagemComPedido because the order is reversed: the RPS identification comes
// before Prestador inside Pedido. The children of IdentificacaoRps take Prefixo2, while the
// elements around them take Prefixo.
void TZUReNFSeProviderISSNet204::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                  TNFSeParamsResponse& P) {
  const std::string rps = TElementoXml(P.Prefixo, "IdentificacaoRps")
                              .Xml(TElementoXml(P.Prefixo2, "Numero").Texto(R.NumeroRps) +
                                   TElementoXml(P.Prefixo2, "Serie").Texto(R.SerieRps) +
                                   TElementoXml(P.Prefixo2, "Tipo").Texto(R.TipoRps));
  R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(TElementoXml(P.Prefixo, "Pedido").Xml(rps + BlocoEmitente("Prestador", P)));
}

namespace {

std::string Pagina(const TNFSeConsultaNFSeResponse& R, const TNFSeParamsResponse& P) {
  return TElementoXml(P.Prefixo, "Pagina").Texto(std::to_string(R.InfConsultaNFSe.Pagina));
}

}  // namespace

void TZUReNFSeProviderISSNet204::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R,
                                                                    TNFSeParamsResponse& P) {
  // P.Xml holds the filters already built by the caller; the page number follows them as the last
  // child of Pedido.
  R.ArquivoEnvio = MensagemComPedido("ConsultarNfseFaixaEnvio", "Prestador", P.Xml + Pagina(R, P), P);
}

void TZUReNFSeProviderISSNet204::GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R,
                                                                           TNFSeParamsResponse& P) {
  R.ArquivoEnvio = MensagemComPedido("ConsultarNfseServicoPrestadoEnvio", "Prestador", P.Xml + Pagina(R, P), P);
}

void TZUReNFSeProviderISSNet204::GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R,
                                                                         TNFSeParamsResponse& P) {
  // In the query for services taken the issuer is the one asking, so its block is named Consulente
  // instead of Prestador.
  R.ArquivoEnvio = MensagemComPedido("ConsultarNfseServicoTomadoEnvio", "Consulente", P.Xml + Pagina(R, P), P);
}

// Builds the cancellation from the inside out: note identification, InfPedidoCancelamento, then
// Pedido in the root. Pedido takes Prefixo2 here, unlike in the queries, so MensagemComPedido does
// not fit. P.Serie, P.CodigoVerificacao and P.Motivo are inserted as ready XML, in the position
// where they stand.
void TZUReNFSeProviderISSNet204::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TInfCancelamento& i = R.InfCancelamento;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // Environment 2 sends the fixed test municipality code in place of the city's own; other
  // environments send CodIBGE.
  const bool homologacao = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2;
  const std::string& p2 = P.Prefixo2;
  using E = TElementoXml;
  const std::string identificacao =
      E(p2, "IdentificacaoNfse")
          .Xml(E(p2, "Numero").Texto(i.NumeroNFSe) + P.Serie + E(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) +
               GetInscMunic(e.InscMun, p2) +
               E(p2, "CodigoMunicipio").Texto(homologacao ? CodigoMunicipioHomologacao : ConfigGeral().CodIBGE) +
               P.CodigoVerificacao);
  // IdAttr and NameSpace2 are joined with nothing between them, so the pieces must bring their own
  // spacing.
  const std::string inf = E(p2, "InfPedidoCancelamento")
                              .AtributosProntos(P.IdAttr + P.NameSpace2)
                              .Xml(identificacao + E(p2, "CodigoCancelamento").Texto(i.CodCancelamento) + P.Motivo);
  R.ArquivoEnvio = E(P.Prefixo, "CancelarNfseEnvio").AtributosProntos(P.NameSpace).Xml(E(p2, "Pedido").Xml(inf));
}

// -- Link query -------------------------------------------------------------------------------

void TZUReNFSeProviderISSNet204::PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const TInfConsultaLinkNFSe& i = R.InfConsultaLinkNFSe;
  // The checks stop at the first failure, with one message added and no request built. The
  // issuer's CNPJ and municipal registration come first because they are needed whatever the
  // filter.
  if (OnlyNumbers(e.CNPJ).empty()) {
    AdicionarMensagem(R.Erros, X130);
    return;
  }
  if (Trim(e.InscMun).empty()) {
    AdicionarMensagem(R.Erros, X129);
    return;
  }
  // A note number is filter enough, so the others are examined just when it is blank. RPS 15 with
  // a blank series gives X103, and with a series but no type X104; with RPS 0, a competence or an
  // emission date will do.
  if (Trim(i.NumeroNFSe).empty()) {
    if (i.NumeroRps == 0 && i.Competencia == 0 && i.DtEmissao == 0) {
      AdicionarMensagem(R.Erros, X108);
      return;
    }
    if (i.NumeroRps != 0 && Trim(i.SerieRps).empty()) {
      AdicionarMensagem(R.Erros, X103);
      return;
    }
    if (i.NumeroRps != 0 && Trim(i.TipoRps).empty()) {
      AdicionarMensagem(R.Erros, X104);
      return;
    }
  }
  // Applies to every filter, the note number included, so the caller must set a page.
  if (i.Pagina == 0) {
    AdicionarMensagem(R.Erros, X132);
    return;
  }
  TNFSeParamsResponse P;
  MontarParametros(ConfigMsgDados().ConsultarLinkNFSe, P);
  GerarMsgDadosConsultarLinkNFSe(R, P);
}

// Sends one filter even when several are filled in. The order of preference is note number, RPS,
// emission date, competence.
void TZUReNFSeProviderISSNet204::GerarMsgDadosConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R,
                                                                TNFSeParamsResponse& P) {
  const TInfConsultaLinkNFSe& i = R.InfConsultaLinkNFSe;
  using E = TElementoXml;
  const std::string& Pm = P.Prefixo;
  auto periodo = [&](const char* nome, TDateTime inicio, TDateTime fim) {
    return E(Pm, nome).Xml(E(Pm, "DataInicial").Texto(FormatDateTime("yyyy-mm-dd", inicio)) +
                           E(Pm, "DataFinal").Texto(FormatDateTime("yyyy-mm-dd", fim)));
  };
  std::string competencia;
  if (i.Competencia > 0) {
    // Just the year and month of Competencia count. A date of 2024-03-20 gives 2024-03-01 to
    // 2024-03-31, or to 2024-03-12 when that is today.
    const int ano = YearOf(i.Competencia);
    const int mes = MonthOf(i.Competencia);
    // A month not yet over ends today.
    const TDateTime fim = std::min(EncodeDate(ano, mes, DaysInMonth(ano, mes)), Today());
    competencia = periodo("PeriodoCompetencia", EncodeDate(ano, mes, 1), fim);
  }
  std::string filtro;
  if (!Trim(i.NumeroNFSe).empty())
    filtro = E(Pm, "NumeroNfse").Texto(Trim(i.NumeroNFSe));
  else if (i.NumeroRps != 0)
    filtro = E(Pm, "IdentificacaoRps")
                 .Xml(E(P.Prefixo2, "Numero").Texto(std::to_string(i.NumeroRps)) +
                      E(P.Prefixo2, "Serie").Texto(Trim(i.SerieRps)) + E(P.Prefixo2, "Tipo").Texto(Trim(i.TipoRps)));
  else if (i.DtEmissao > 0)
    filtro = periodo("PeriodoEmissao", i.DtEmissao, i.DtEmissao);
  else
    filtro = competencia;
  R.ArquivoEnvio = MensagemComPedido(P.TagEnvio, "Prestador",
                                     filtro + E(Pm, "Pagina").Texto(std::to_string(i.Pagina)), P);
}

// Messages are read just when ListaLinks is absent; with a list present, the links alone are the
// result.
void TZUReNFSeProviderISSNet204::TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaLinks");
    if (!lista) {
      LerMensagensRetorno(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      // An answer with neither links nor messages says nothing: it is no success.
      if (R.Erros.Count() == 0 && R.Alertas.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    const TZUReXmlNodeArray links = lista->Childrens().FindAllAnyNs("Links");
    if (links.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* l : links) {
      const TZUReXmlNode* nfse = ObterFilho(l, "IdentificacaoNfse");
      if (!nfse) break;
      const TZUReXmlNode* rps = ObterFilho(l, "IdentificacaoRps");
      TNFSeResumoCollectionItem* resumo = R.Resumos.New();
      resumo->NumeroNota = ObterTextoFilho(nfse, "Numero");
      resumo->NumeroRps = ObterTextoFilho(rps, "Numero");
      resumo->SerieRps = ObterTextoFilho(rps, "Serie");
      resumo->Link = ObterTextoFilho(l, "UrlVisualizacaoNfse");
      // The single-result fields follow the list until a link that is not empty has been taken,
      // then stay fixed. With the links "", "a" and "b", R ends with the data of the second entry,
      // while Resumos keeps all three.
      if (R.Link.empty()) {
        R.NumeroNota = resumo->NumeroNota;
        R.NumeroRps = resumo->NumeroRps;
        R.SerieRps = resumo->SerieRps;
        R.Link = resumo->Link;
      }
    }
  });
}

}  // namespace tarvo::nfse
