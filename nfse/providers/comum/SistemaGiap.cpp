/*
 * Builds the Giap system's query and cancellation requests, reads its answers and describes how
 * its service is called. The service is plain XML without SOAP, and its clean-up chain turns even
 * an error page into a notaFiscal, so the readers meet one shape. They work on the parsed root and
 * fill the response object; the loading and saving of notes and the reading of messages come in as
 * functions from the caller. Emission and cancellation count as successful only when the response
 * holds no errors.
 */
#include "nfse/providers/comum/SistemaGiap.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

// A text that is no XML (an error page's words, a bare message) as one refused notaFiscal of
// an answer, its words the message.
std::string TextoComoNotaRecusadaGiap(const std::string& ARetorno) {
  // A text with both angle brackets is taken for markup and passes unchanged.
  if (ARetorno.find('<') != std::string::npos && ARetorno.find('>') != std::string::npos) return ARetorno;
  const std::string texto = Trim(ARetorno);
  if (texto.empty()) return {};
  using E = TElementoXml;
  // The note made here has no statusEmissao, so NotaAceitaGiap refuses it and its words are read
  // as messages.
  return E("nfeReposta").Xml(E("notaFiscal").Xml(
      E("messages").Xml(E("code").Vazio() + E("message").Texto(texto) + E("Correcao").Vazio())));
}

TOperacaoWSNFSe OperacaoGiap(TMetodo metodo) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  return o;
}


}  // namespace

// Only "200" is an acceptance, once the blanks around it are dropped. Any other text is a refusal.
bool NotaAceitaGiap(const TZUReXmlNode* ANotaFiscal) {
  return Trim(ObterTextoFilho(ANotaFiscal, "statusEmissao")) == "200";
}

std::string PedidoConsultaGiap(const std::string& AInscMun, const std::string& ACodigoVerificacao) {
  using E = TElementoXml;
  return E("consulta").Xml(E("inscricaoMunicipal").Texto(OnlyNumbers(AInscMun)) +
                           E("codigoVerificacao").Texto(ACodigoVerificacao));
}

// The reason code is checked before the note number, and the first one missing ends the work, so a
// request lacking both reports only X109. An empty result means that no request was made and the
// reason is in R.Erros.
std::string PedidoCancelamentoGiap(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.CodCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X109);
    return {};
  }
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return {};
  }
  using E = TElementoXml;
  return E("nfe").Xml(
      E("cancelaNota").Xml(E("codigoMotivo").Texto(c.CodCancelamento) + E("numeroNota").Texto(c.NumeroNFSe)));
}

// The caller names the element that holds the verification code and says whether the issue date is
// to be read. Without that, or without a dataEmissao element, the method ends early and leaves
// R.Sucesso as the caller set it.
void LerConsultaGiap(const TZUReXmlNode* raiz, TNFSeConsultaNFSeporRpsResponse& R, const std::string& ATagCodigo,
                     bool ALerData) {
  R.CodigoVerificacao = ObterTextoFilho(raiz, ATagCodigo);
  const std::string existe = ObterTextoFilho(raiz, "notaExiste");
  // The words are compared exactly, so another spelling or a missing element falls to the last
  // branch and reads as not found.
  if (existe == "Sim") {
    R.DescSituacao = "Nota Autorizada";
  } else if (existe == "Cancelada") {
    R.DescSituacao = "Nota Cancelada";
    R.Cancelamento.DataHora = ObterDataHoraFilho(raiz, "dataCancelamento", TZUReTipoCampo::tcDatVcto);
    R.Cancelamento.Motivo = "Nota Cancelada";
  } else {
    R.DescSituacao = "Nota não Encontrada";
  }
  R.NumeroNota = ObterTextoFilho(raiz, "numeroNota");
  R.Link = ObterTextoFilho(raiz, "wsLink");
  // The system writes its dates day first, as Brazil's short date does; never by the machine's
  // locale. A date that does not read as one ends the reading (X999); what was read stays.
  if (!ALerData || !ObterFilho(raiz, "dataEmissao")) return;
  const std::string data = Trim(ObterTextoFilho(raiz, "dataEmissao"));
  std::string erro;
  // The two ways a date can fail meet in one place: a thrown error is kept as text with the date
  // set to 0, and a reading that yields 0 without throwing gets the message made below.
  try {
    R.Data = ObterDataHoraFilho(raiz, "dataEmissao", TZUReTipoCampo::tcDatVcto);
  } catch (const std::exception& e) {
    R.Data = 0;
    erro = e.what();
  }
  if (R.Data != 0) return;
  AdicionarMensagem(R.Erros, X999, erro.empty() ? "\"" + data + "\" não é uma data válida (dd/mm/aaaa)" : erro);
  R.Sucesso = false;
}

// Messages are read from each notaFiscal, or from the root when there is none. X203 is added only
// for an answer with neither notes nor errors; a notaFiscal that brings no error counts as a
// cancellation done.
void LerCancelamentoGiap(const TZUReXmlNode* raiz, TNFSeCancelaNFSeResponse& R,
                         const std::function<void(const TZUReXmlNode*)>& ALerMensagens) {
  const TZUReXmlNodeArray notas = raiz->Childrens().FindAllAnyNs("notaFiscal");
  if (notas.empty()) ALerMensagens(raiz);
  for (const TZUReXmlNode* nf : notas) ALerMensagens(nf);
  R.NumeroLote = ObterTextoFilho(raiz, "NumeroLote");
  if (notas.empty() && R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
  R.Sucesso = R.Erros.Count() == 0;
}

// Accepted and refused notes can come in one answer. The accepted ones are loaded and saved even
// if another is refused, while R.Sucesso ends false as soon as one error exists. The single fields
// of R keep the last accepted note, and R.Resumos has an entry for each accepted one.
void LerNotasEmitidasGiap(const TZUReXmlNode* raiz, TNFSeEmiteResponse& R, TNotasFiscais& notas,
                          const std::function<void(const TZUReXmlNode*)>& ALerMensagens,
                          const std::function<TNotaFiscal*(TNotaFiscal*, const std::string&)>& ACarregar,
                          const std::function<void(TNotaFiscal&)>& ASalvar) {
  const TZUReXmlNodeArray notasRetornadas = raiz->Childrens().FindAllAnyNs("notaFiscal");
  if (notasRetornadas.empty()) {
    ALerMensagens(raiz);
    if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
    R.Sucesso = false;
    return;
  }
  for (const TZUReXmlNode* nf : notasRetornadas) {
    // Each note of the answer by its own status: a refused one is no NFS-e, whatever the
    // others are.
    if (!NotaAceitaGiap(nf)) {
      // Comparing the count before and after shows whether this note brought a message of its own.
      // If two errors stood before and two stand after, X203 is added, so no refusal goes
      // unreported.
      const int antes = R.Erros.Count();
      ALerMensagens(nf);
      if (R.Erros.Count() == antes) AdicionarMensagem(R.Erros, X203);
      continue;
    }
    R.NumeroNota = ObterTextoFilho(nf, "numeroNota");
    R.CodigoVerificacao = ObterTextoFilho(nf, "codigoVerificacao");
    R.Situacao = ObterTextoFilho(nf, "statusEmissao");
    // A link can still hold one layer of escaping after parsing, which is undone here so that the
    // address works as it is.
    R.Link = StringReplace(ObterTextoFilho(nf, "link"), "&amp;", "&");
    R.NumeroRps = ObterTextoFilho(nf, "numeroRps");
    TNFSeResumoCollectionItem& resumo = *R.Resumos.New();
    resumo.NumeroNota = R.NumeroNota;
    resumo.CodigoVerificacao = R.CodigoVerificacao;
    resumo.NumeroRps = R.NumeroRps;
    resumo.Link = R.Link;
    resumo.Situacao = R.Situacao;
    // The note already in the list is preferred, as it holds the RPS that was sent. Without a
    // match a new note is loaded from the answer's own element.
    TNotaFiscal* nota = notas.FindByRps(R.NumeroRps);
    if (!nota) nota = ACarregar(nullptr, nf->OuterXml());
    // The summary was added before this point, so the accepted number is still reported when no
    // note could be loaded.
    if (!nota) continue;
    TNFSe& n = nota->NFSe();
    // The type and the numbers must be in the note before GerarXML runs, since the text it writes
    // is loaded back into the same note. Saving follows only if that reload gives a note.
    n.tpXML = TtpXML::txmlNFSe;
    n.Numero = R.NumeroNota;
    n.CodigoVerificacao = R.CodigoVerificacao;
    n.Link = R.Link;
    n.IdentificacaoRps.Numero = R.NumeroRps;
    // The NFS-e is the RPS sent with the numbers the system gave it.
    const std::string xml = nota->GerarXML();
    if (TNotaFiscal* carregada = ACarregar(nota, xml)) ASalvar(*carregada);
  }
  R.Sucesso = R.Erros.Count() == 0;
}

// Built on the first call and shared by reference afterwards, so it holds nothing of one caller;
// registration and key are named as sources of values. In the clean-up chain a page is reduced to
// its words before the test for markup, as its tags would otherwise pass for XML.
const TServicoWSNFSe& ServicoGiap() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enNoSoap;
    r.MimeType = "application/xml";
    // The caller is its registration and its key.
    r.CabecalhosHttp = {{"Authorization",
                         {ValorDeNFSe(TFonteValorNFSe::fvInscMun), ValorTextoNFSe("-"),
                          ValorDeNFSe(TFonteValorNFSe::fvWSChaveAutoriz)}},
                        {"postman-token", {ValorDeNFSe(TFonteValorNFSe::fvWSChaveAutoriz)}}};
    r.Operacoes = {OperacaoGiap(TMetodo::tmRecepcionar), OperacaoGiap(TMetodo::tmConsultarNFSePorRps),
                   OperacaoGiap(TMetodo::tmCancelarNFSe)};
    // Decoded once; a bare "&" the decoding leaves is escaped again, so the answer parses.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,        &TextoComoNotaRecusadaGiap,
                           &DecodificarRetornoNFSe,         &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,               &RemoverCaracteresDesnecessarios,
                           &EscaparEComercialSoltoNFSe,     &RetornoAparadoNFSe};
    // Only the three operations listed above are described for this service.
    return r;
  }();
  return s;
}

}  // namespace tarvo::nfse
