/*
 * Describes the iiBrasil service, writes the hotel rooms of an RPS and handles the two steps where
 * this provider leaves the family's path. On the way out, ValidarSchema adds the integrity code to
 * four kinds of message before the family checks them. On the way back, the unit generation and
 * the query by RPS share one reader, which fills the response and then, if a note was found for
 * it, that note. Batch answers go back to the family's reader.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProvideriiBrasil204.h"

#include "dfe/base/Base64.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// The range query answers under the name of its request.
constexpr TOperacaoServicoAbrasf2 kOperacoesiiBrasil204[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

// The message roots that carry the integrity code.
const char* RaizComIntegridade(TMetodo m) {
  // Null tells ValidarSchema to leave the message alone, which is the case for batches and for the
  // other queries. The query by RPS has the root "ConsultarNfseRpsEnvio", which differs from its
  // operation name "ConsultarNfsePorRps".
  switch (m) {
    case M::tmGerar: return "GerarNfseEnvio";
    case M::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case M::tmCancelarNFSe: return "CancelarNfseEnvio";
    case M::tmSubstituirNFSe: return "SubstituirNfseEnvio";
    default: return nullptr;
  }
}

}  // namespace

// The description is built on the first call and then shared, so callers get a reference to the
// same constant object.
const TServicoWSNFSe& ServicoiiBrasil204() {
  // A text answered (a page, a refusal) is one message; the escaped answer is decoded once.
  static const TServicoWSNFSe s = ServicoAbrasf2(
      {.Prefixo = "nfse",
       .Sufixo = "Request",
       .Acao = "{NameSpace}/",
       .Resposta = "outputXML",
       .Dados = TDadosMsgNFSe::dmTexto,
       .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
      kOperacoesiiBrasil204,
      {&PaginaHtmlComoTextoNFSe, &TextoComoMensagemNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &RemoverCDATA,
       &ExcluirDeclaracaoRetornoNFSe, &RemoverCaracteresDesnecessarios, &RemoverIdentacao,
       &SaidaVaziaComoRetornoVazioNFSe});
  return s;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeWClass::TNoXml TNFSeW_iiBrasil204::GerarQuartos() {
  // Without rooms no element is made, so a note that isn't a hotel's carries no empty Quartos.
  if (NFSe->Quartos.Count() == 0) return nullptr;
  TNoXml no = CreateElement("Quartos");
  for (TNoXml& q : GerarQuarto()) no->AppendChild(std::move(q));
  return no;
}

TNFSeWClass::TNosXml TNFSeW_iiBrasil204::GerarQuarto() {
  using T = TZUReTipoCampo;
  TNosXml nos;
  for (int i = 0; i < NFSe->Quartos.Count(); ++i) {
    const TQuartoCollectionItem& q = *NFSe->Quartos.Items(i);
    TNoXml no = CreateElement("Quarto");
    no->AppendChild(AddNode(T::tcInt, "#1", "CodigoInternoQuarto", 1, 9, 1, q.CodigoInternoQuarto, "Codigo Interno do Quarto"));
    no->AppendChild(AddNode(T::tcInt, "#2", "QtdHospedes", 1, 9, 1, q.QtdHospedes, "Quantidade de Hospedes"));
    // The date is written from the room's CheckIn as 10 characters.
    no->AppendChild(AddNode(T::tcDat, "#3", "CheckIn", 10, 10, 1, Variant::FromDateTime(q.CheckIn), "Chechin"));
    no->AppendChild(AddNode(T::tcInt, "#3", "QtdDiaria", 1, 9, 1, q.QtdDiarias, "Quantidade de Diarias"));
    no->AppendChild(AddNode(T::tcDe2, "#3", "ValorDiaria", 1, 15, 1, q.ValorDiaria, "Valor da Diaria"));
    nos.push_back(std::move(no));
  }
  // The check follows the loop and drops nothing: with 1000 rooms all 1000 are written, and the
  // count above 999 only raises the alert.
  AlertarOcorrencias(NFSe->Quartos.Count(), MaxQuartos, "#54", "Quarto");
  return nos;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProvideriiBrasil204::~TZUReNFSeProvideriiBrasil204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProvideriiBrasil204::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProvideriiBrasil204>(AOwner, Linha);
}

std::string TZUReNFSeProvideriiBrasil204::IncluirIntegridade(const std::string& AMensagem, const std::string& ARaiz) const {
  const std::string fim = "</" + ARaiz + ">";
  // The search runs from the end, so the closing tag found is the last one and the code lands
  // after all the root's other content.
  const std::size_t p = AMensagem.rfind(fim);
  if (p == std::string::npos) return AMensagem;
  // The content is taken before the code is inserted, so the code covers everything in the root
  // except itself.
  const std::string conteudo = ExtrairConteudoTag(AMensagem, ARaiz, false, true, true);
  // For the root GerarNfseEnvio with content X, the result is the opening tag, X, Integridade and
  // the closing tag. The message is rebuilt only up to that closing tag, so text after it isn't
  // carried over.
  return AMensagem.substr(0, p) + "<Integridade>" + FAOwner->GerarIntegridade(conteudo) + "</Integridade>" + fim;
}

void TZUReNFSeProvideriiBrasil204::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // The code goes in before the family's check, so the text that is checked already contains it.
  // Each call inserts one element, so a message should pass through here once.
  if (const char* raiz = RaizComIntegridade(AMetodo)) R.ArquivoEnvio = IncluirIntegridade(R.ArquivoEnvio, raiz);
  TZUReNFSeProviderAbrasf2Linha::ValidarSchema(R, AMetodo);
}

void TZUReNFSeProvideriiBrasil204::LerInformacoesNfse(TNFSeWebserviceResponse& R, TNotaFiscal* ANota) {
  // The reading runs inside a lambda given to LerRetorno; a return in it ends only the reading,
  // not what LerRetorno does around it.
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    // The element is accepted either as the root of the answer or as a direct child of it.
    const TZUReXmlNode* info = raiz->LocalName() == "InformacoesNfse" ? raiz : ObterFilho(raiz, "InformacoesNfse");
    if (!info) {
      // X202 is added only when the service reported no error of its own, so a refusal with
      // messages isn't followed by a second, less useful error.
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X202);
      return;
    }
    R.NumeroNota = Trim(ObterTextoFilho(info, "NumeroNfse"));
    R.SerieNota = Trim(ObterTextoFilho(info, "SerieNfse"));
    R.CodigoVerificacao = Trim(ObterTextoFilho(info, "CodigoVerificacao"));
    // The link comes in Base64 of its bytes, which may be Windows-1252.
    R.Link = EnsureUtf8(DecodeBase64(Trim(ObterTextoFilho(info, "LinkNfse"))));
    // The response is already filled at this point. Without a note, or with an answer that has no
    // number, the reading stops here and no note is changed.
    if (!ANota || R.NumeroNota.empty()) return;
    TNFSe& n = ANota->NFSe();
    n.Numero = R.NumeroNota;
    n.SeriePrestacao = R.SerieNota;
    n.CodigoVerificacao = R.CodigoVerificacao;
    n.Link = R.Link;
    // What the system gives of the note is this element: it is the note's NFS-e file.
    ANota->SetXmlNfseArmazenado(info->OuterXml());
    // Saving comes last, once the note has its number, series, code, link and stored XML.
    SalvarXmlNfse(*ANota);
  });
}

void TZUReNFSeProvideriiBrasil204::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  // Only the unit mode is answered with InformacoesNfse; every other mode is left to the family.
  if (R.ModoEnvio != TmodoEnvio::meUnitario) {
    TZUReNFSeProviderAbrasf2Linha::TratarRetornoEmitir(R);
    return;
  }
  // The answer doesn't go through a search by RPS here, so it is tied to a note only when exactly
  // one is loaded. With none or several, a null note is passed and just the response is filled.
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  LerInformacoesNfse(R, notas.Count() == 1 ? notas.Items(0) : nullptr);
}

// The note is looked up by the RPS number of the query. An empty number skips the search, and the
// answer then fills only the response.
void TZUReNFSeProvideriiBrasil204::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerInformacoesNfse(R, R.NumeroRps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(R.NumeroRps));
}

}  // namespace tarvo::nfse
