/*
 * Queries the receipt of a lot in two ways that share address, service and version through
 * TCTeConsultaRecibo. TCTeRetRecepcao carries the result into the documents: ConcluirLote matches
 * each protocol to its document by key, fills and saves it, then sums up what was confirmed.
 * TCTeRecibo only reads the answer and leaves the documents alone. In both, InicializarServico
 * must set FVersaoDF before DefinirURL uses it.
 */
#include "cte/services/CTeRetRecepcao.h"

#include "cte/model/CTe.h"
#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/Gerador.h"

namespace tarvo::cte {

// ---------------------------------------------------------------------------------------------
// Common to both receipt queries

TCTeConsultaRecibo::TCTeConsultaRecibo(TZUReCTe* AOwner, TConhecimentos& AConhecimentos)
    : TConsultaReciboDFe({"CTe", NAMESPACE_CTE, {"cteRetRecepcaoResult"}, false}, AOwner, &AConhecimentos) {}

TCTeConsultaRecibo::~TCTeConsultaRecibo() = default;

void TCTeConsultaRecibo::InicializarServico() {
  FVersaoDF = VersaoDosConhecimentos();
  TCTeWebService::InicializarServico();
}

void TCTeConsultaRecibo::DefinirURL() {
  FPHeaderElement = ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400 ? "" : "cteCabecMsg";
  DefinirURLDosConhecimentos(TLayOutCTe::LayCTeRetRecepcao, FVersaoDF, FRetorno.tpAmb);
}

void TCTeConsultaRecibo::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CteRetRecepcao";
  FPSoapAction = FPServico + "/cteRetRecepcao";
}

// ---------------------------------------------------------------------------------------------
// Lot result with the documents

TCTeRetRecepcao::TCTeRetRecepcao(TZUReCTe* AOwner, TConhecimentos& AConhecimentos)
    : TRetRecepcaoDFe(AOwner, AConhecimentos) {
  TCTeRetRecepcao::Clear();
}

TCTeRetRecepcao::~TCTeRetRecepcao() = default;

void TCTeRetRecepcao::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeRetRecepcao;
  FPLayout = TLayOutCTe::LayCTeRetRecepcao;
  FProtocolo.clear();
  FChaveDFe.clear();
  // A document carries only the protocol of the latest lot result, but an authorisation is
  // final: it is never wiped.
  if (FRetornoLote && FPConhecimentos) {
    // The keys come from the previous answer, so this has to run before LimparResposta. On the
    // first Clear, made by the constructor, there may be no answer yet, hence the test above.
    const TProtDFeCollection& prots = FRetornoLote->ProtDFe();
    for (int i = 0; i < prots.Count(); ++i) {
      Conhecimento* doc = LocalizarConhecimento(prots.Items(i)->chDFe);
      if (!doc || doc->Confirmado()) continue;
      TProcCTe& p = doc->CTe().procCTe;
      p.verAplic.clear();
      p.chCTe.clear();
      p.dhRecbto = 0;
      p.nProt.clear();
      p.digVal.clear();
      p.cStat = 0;
      p.xMotivo.clear();
    }
  }
  LimparResposta();
}

// Names TDFeWebService directly, so any FinalizarServico of the classes between is passed over.
void TCTeRetRecepcao::FinalizarServico() { TDFeWebService::FinalizarServico(); }

bool TCTeRetRecepcao::ConcluirLote() {
  const TProtDFeCollection& prots = FRetornoLote->ProtDFe();
  if (prots.Count() > 0) {
    FRetorno.xMotivo = prots.Items(0)->xMotivo;
    FPMsg = FRetorno.xMotivo;
  }

  // One document's fault (a digest that differs, a protocol that makes no envelope) must not
  // keep the others of the lot from their protocols; it is reported after them.
  std::string erros;
  // The protocol that will stand for the whole lot: the first whose document is not in the list or
  // was handled without an error.
  const TProtDFeCollectionItem* primeiro = nullptr;
  // The processed documents of the lot are saved together: flushed at once, each folder once.
  TGravacoesJuntas salvos;
  for (int i = 0; i < prots.Count(); ++i) {
    const TProtDFeCollectionItem& p = *prots.Items(i);
    Conhecimento* doc = LocalizarConhecimento(p.chDFe);
    if (!doc) {
      if (!primeiro) primeiro = &p;
      continue;
    }
    try {
      // Checked before anything is written to the document, so a digest that differs leaves its
      // protocol data as they were.
      ConferirDigest(*doc, p.digVal);
      const bool processado = TZUReCTe::cStatProcessado(p.cStat);
      // Only a processed document gets an envelope and a file. A refused one still receives the
      // protocol fields below, which carry its status and reason.
      if (processado) GerarCTeProc(*doc, p.XMLprotDFe, FPVersaoServico);
      TProcCTe& proc = doc->CTe().procCTe;
      proc.Protocolo() = p.Protocolo();
      proc.chCTe = p.chDFe;
      proc.Versao = FPVersaoServico;
      proc.XML_prot = p.XMLprotDFe;
      if (processado) SalvarCTeProcessado(*doc);
      // Set last in the try block, so a document that failed on the way cannot become the first.
      if (!primeiro) primeiro = &p;
    } catch (const EZUReDFeException& e) {
      AcrescentarErro(erros, e.what());
    }
  }
  for (const std::string& falha : salvos.Concluir())
    if (!falha.empty()) AcrescentarErro(erros, "Não foi possível gravar o arquivo: " + falha);

  bool algumConfirmado = false;
  std::string naoConfirmados;
  // Goes over the component's documents and not the protocols, so a document the answer does not
  // mention is listed too. Number 15 with status 539 gives "15->539-" and its message.
  for (int i = 0; i < FPConhecimentos->Count(); ++i) {
    const Conhecimento& d = *FPConhecimentos->Items(i);
    if (d.Confirmado())
      algumConfirmado = true;
    else
      naoConfirmados += std::to_string(d.CTe().ide.nCT) + "->" + std::to_string(d.cStat()) + "-" + d.Msg() + "\r\n";
  }
  // Replaces the first protocol's message set at the top; that one remains only when every
  // document is confirmed.
  if (!naoConfirmados.empty()) FPMsg = "Conhecimento(s) não confirmados:\r\n" + naoConfirmados;

  if (primeiro) {
    FChaveDFe = primeiro->chDFe;
    FProtocolo = primeiro->nProt;
    FRetorno.cStat = primeiro->cStat;
  }

  // Thrown only after the other documents are filled and saved and the lot's key, protocol and
  // status are set, so an error here undoes none of them.
  if (!ErrosDoLoteTratados(erros)) throw EZUReCTeException(erros);
  // One confirmed document is enough, and it may have been confirmed before this query.
  return algumConfirmado;
}

std::string TCTeRetRecepcao::GerarMsgLog() {
  const TRetConsReciDFe& r = *FRetornoLote;
  return r.TextoLogRetorno(crVersao | crTpAmb | crVerAplic) + LinhaLog("Recibo", r.nRec) +
         r.TextoLogRetorno(crCStat | crXMotivo | crCUF) + LinhaLog("cMsg", std::to_string(r.cMsg)) +
         LinhaLog("xMsg", r.xMsg);
}

// ---------------------------------------------------------------------------------------------
// Stand-alone receipt query

TCTeRecibo::TCTeRecibo(TZUReCTe* AOwner, TConhecimentos& AConhecimentos) : TReciboDFe(AOwner, AConhecimentos) {
  TCTeRecibo::Clear();
}

TCTeRecibo::~TCTeRecibo() = default;

// Unlike the Clear of TCTeRetRecepcao, this one wipes no protocol from the documents.
void TCTeRecibo::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeRecibo;
  FPLayout = TLayOutCTe::LayCTeRetRecepcao;
  LimparResposta();
}

std::string TCTeRecibo::GerarMsgLog() {
  const TRetConsReciDFe& r = *FRetornoLote;
  return r.TextoLogRetorno(crVersao | crTpAmb | crVerAplic) + LinhaLog("Recibo", r.nRec) +
         r.TextoLogRetorno(crCStat | crXMotivo | crCUF);
}

}  // namespace tarvo::cte
