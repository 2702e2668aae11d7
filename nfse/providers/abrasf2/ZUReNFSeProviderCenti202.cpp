/*
 * Describes the Centi 2.02 service, a JSON REST interface with three operations, and adapts
 * reading, code conversion, cancellation and answer handling to it. Answers to issuing and to the
 * query by RPS go through GuardarCompNfse, which matches each returned note to a loaded one,
 * stores its XML and copies its main data to the response. The cancellation's answer stores
 * nothing and is judged by the note's status alone. Missing parts of an answer become entries in
 * the response's error list.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderCenti202.h"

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
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

using No = const TZUReXmlNode*;

const TServicoWSNFSe& ServicoCenti202() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Nome;
      const char* Raiz;
    } operacoes[] = {
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    };
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enRest2;
    s.MimeType = "application/json";
    // The action names the operation for the transmit event; no header carries it. The system
    // publishes no action base: the family's service namespace stands for it.
    s.SoapActionPadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    s.SoapActionComBarraFinal = true;
    // The placeholder is replaced according to the environment: GerarNfse keeps its name in
    // production and becomes GerarNfseHomologacao in the test environment.
    s.NomesPorAmbiente = {{"{OperacaoCenti}", "", "Homologacao"}};
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &JsonComoMensagemNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Nome + "{OperacaoCenti}";
      op.TagsRetorno = {o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// -- Reader -----------------------------------------------------------------------------------

bool TNFSeR_Centi202::LerXml() {
  // The base reader runs first and its result is returned whatever happens below; the fallback
  // only fills in an RPS number that is still empty, and only when a note, not an RPS, is being
  // read.
  const bool lido = TNFSeR_ABRASFv2::LerXml();
  if (!NFSe->IdentificacaoRps.Numero.empty() || tpXML != TtpXML::txmlNFSe) return lido;
  // The search is limited to InfNfse, so an IdentificacaoRps elsewhere in the document is not
  // taken by mistake.
  const std::string infNfse = ExtrairConteudoTag(Arquivo(), "InfNfse", false, false, true);
  const std::string rps = ExtrairConteudoTag(infNfse, "IdentificacaoRps", false, false, true);
  // Content with a "<" has child elements and is left alone. Plain content, as in
  // <IdentificacaoRps>123</IdentificacaoRps>, is the number itself; it was cut from raw XML, so
  // its entities are decoded first.
  if (rps.find('<') == std::string::npos) NFSe->IdentificacaoRps.Numero = Trim(DecodificarTextoXml(rps));
  return lido;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderCenti202::~TZUReNFSeProviderCenti202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderCenti202::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderCenti202>(AOwner, Linha);
}

// Case and outer spaces are ignored, and an empty text counts as no. An unknown value such as "3"
// still returns snSim, so callers must check ok before using the result.
TnfseSimNao TZUReNFSeProviderCenti202::StrToSimNao(bool& ok, const std::string& s) {
  const std::string t = UpperCase(Trim(s));
  ok = true;
  if (t == "S" || t == "1") return TnfseSimNao::snSim;
  if (t == "N" || t == "2" || t.empty()) return TnfseSimNao::snNao;
  ok = false;
  return TnfseSimNao::snSim;
}

// Statuses other than these two give an empty text, not an error.
std::string TZUReNFSeProviderCenti202::SituacaoTributariaToStr(TnfseSituacaoTributaria t) {
  switch (t) {
    case TnfseSituacaoTributaria::stRetencao: return "1";
    case TnfseSituacaoTributaria::stNormal: return "2";
    default: return {};
  }
}

// Empty text is accepted and gives stNenhum, with ok left true. An unknown code returns stNormal
// with ok false, so the result alone does not tell it from a real "2".
TnfseSituacaoTributaria TZUReNFSeProviderCenti202::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  const std::string t = Trim(s);
  ok = true;
  if (t == "1") return TnfseSituacaoTributaria::stRetencao;
  // What the writer sends for an ISS not withheld reads back as that.
  if (t == "2" || t == "0") return TnfseSituacaoTributaria::stNormal;
  if (t.empty()) return TnfseSituacaoTributaria::stNenhum;
  ok = false;
  return TnfseSituacaoTributaria::stNormal;
}

// The digits must match the codes of SituacaoTributariaToStr.
std::string TZUReNFSeProviderCenti202::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) {
  switch (t) {
    case TnfseSituacaoTributaria::stRetencao: return "1 - Sim";
    case TnfseSituacaoTributaria::stNormal: return "2 - Não";
    default: return {};
  }
}

// Unlike the usual ABRASF layout, the reason and the note's key go inside IdentificacaoNfse, as
// DescricaoCancelamento and Id. A reason that is blank after trimming leaves its element out,
// while Id is written even when the key is empty.
void TZUReNFSeProviderCenti202::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TInfCancelamento& i = R.InfCancelamento;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  using E = TElementoXml;
  const std::string motivo = Trim(i.MotCancelamento);
  const std::string identificacao =
      E("IdentificacaoNfse")
          .Xml(E("Numero").Texto(i.NumeroNFSe) + E("CpfCnpj").Xml(GetCpfCnpj(e.CNPJ)) + GetInscMunic(e.InscMun) +
               E("CodigoMunicipio").Texto(std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio())) +
               P.CodigoVerificacao + (motivo.empty() ? std::string() : E("DescricaoCancelamento").Texto(motivo)) +
               E("Id").Texto(i.ChaveNFSe));
  R.ArquivoEnvio = E("CancelarNfseEnvio")
                       .AtributosProntos(P.NameSpace)
                       .Xml(E("Pedido").Xml(E("InfPedidoCancelamento")
                                                .Xml(identificacao + E("CodigoCancelamento").Texto(i.CodCancelamento))));
}

// Returns false, with R untouched, when the CompNfse has no InfNfse; the caller then reports it.
// Otherwise R's fields are overwritten, so after an answer with several notes they describe the
// last one stored.
bool TZUReNFSeProviderCenti202::GuardarCompNfse(No comp, TNFSeWebserviceResponse& R) {
  No inf = ObterFilho(ObterFilho(comp, "Nfse"), "InfNfse");
  if (!inf) return false;
  R.NumeroNota = Trim(ObterTextoFilho(inf, "Numero"));
  R.CodigoVerificacao = Trim(ObterTextoFilho(inf, "CodigoVerificacao"));
  R.Data = ObterDataHoraFilho(inf, "DataEmissao", FpFormatoDataEmissao);
  // The RPS number stands as IdentificacaoRps's own text (or, in the family's form, its Numero).
  No id = ObterFilho(inf, "IdentificacaoRps");
  std::string rps = Trim(ObterTextoFilho(id, "Numero"));
  if (rps.empty() && id) rps = Trim(id->Content());
  R.NumeroRps = rps;
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  // The note number is tried first and the RPS number only when that finds nothing. With neither
  // match, CarregarXmlNfse receives null, and the lines below rely on it returning a note even
  // then.
  TNotaFiscal* nota = R.NumeroNota.empty() ? nullptr : notas.FindByNFSe(R.NumeroNota);
  if (!nota && !rps.empty()) nota = notas.FindByRps(rps);
  nota = CarregarXmlNfse(nota, comp->OuterXml(), R);
  SalvarXmlNfse(*nota);
  R.Link = nota->NFSe().Link;
  return true;
}

void TZUReNFSeProviderCenti202::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    // The node pointers used below point into doc, so it must outlive them; nothing taken from it
    // may be kept as a pointer after the lambda ends.
    TZUReXmlDocument doc;
    No raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    // Receipt date and protocol are read before the list is checked, so they survive an answer
    // without notes. When a note is stored, GuardarCompNfse replaces this date with the note's
    // issue date.
    R.Data = ObterDataHoraFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento);
    R.Protocolo = ObterTextoFilho(raiz, "Protocolo");
    No lista = ObterFilho(raiz, "ListaNfse");
    if (!lista) {
      // The general error is added only when the service sent none of its own, so its explanation
      // is not buried under a generic one.
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X202);
      return;
    }
    // Messages may also stand inside the list, so it is searched as well as the root.
    LerMensagensRetorno(lista, R);
    const TZUReXmlNodeArray comps = lista->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    // A CompNfse that carries no note is reported; the notes beside it are still stored.
    for (No comp : comps)
      if (!GuardarCompNfse(comp, R)) AdicionarMensagem(R.Erros, X203);
  });
}

void TZUReNFSeProviderCenti202::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    No raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    No lista = ObterFilho(raiz, "ListaNfse");
    // The note is accepted inside ListaNfse or directly under the root. When it is absent, X203
    // reports a list without a note and X202 an answer without even a list.
    No comp = ObterFilho(lista ? lista : raiz, "CompNfse");
    if (!comp) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, lista ? X203 : X202);
      return;
    }
    VerificarNfseCancelada(comp, R);
    if (!GuardarCompNfse(comp, R)) AdicionarMensagem(R.Erros, X203);
  });
}

void TZUReNFSeProviderCenti202::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    No raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    // Errors sent by the service end the reading here, so the checks below add theirs only to an
    // answer that reported none.
    if (R.Erros.Count() > 0) return;
    No lista = ObterFilho(raiz, "ListaNfse");
    if (!lista) {
      AdicionarMensagem(R.Erros, X202);
      return;
    }
    No comp = ObterFilho(lista, "CompNfse");
    if (!comp) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // Only the note's status confirms the cancellation: an answer without it confirms nothing.
    No inf = ObterFilho(ObterFilho(comp, "Nfse"), "InfNfse");
    // A cancelled note must have Status 3 after trimming. Any other value, an empty one or a
    // missing InfNfse adds X204, so a confirmed cancellation is one that leaves this method with
    // no error added.
    if (!inf || Trim(ObterTextoFilho(inf, "Status")) != "3") AdicionarMensagem(R.Erros, X204);
  });
}

}  // namespace tarvo::nfse
