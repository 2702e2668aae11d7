/*
 * Queries the receipt of a batch and, in one of its two forms, carries the results into the notes.
 * The shared base derives version, address and operation from the notes, in that order. When the
 * batch is done, ConcluirLote goes through the protocols, gathers errors per note, writes the
 * files together and then judges the whole collection. The plain receipt query shares the address
 * and operation steps and differs in status and log text.
 */
#include "nfe/services/NFeRetRecepcao.h"

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/ProcDFe.h"
#include "dfe/xml/Gerador.h"
#include "nfe/model/NFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

// Repacks one protocol of the batch as the TProcDFe that GravarProtocoloNaNota takes, the same
// form a synchronous answer delivers. The raw protocol text goes along, since the reception time's
// offset may have to be read from it.
TProcDFe ProtocoloDoLote(const TProtDFeCollectionItem& p, const std::string& versao) {
  TProcDFe r(versao, std::string("xmlns=\"") + NAMESPACE_NFE + "\"", "nfeProc", "NFe");
  r.Protocolo() = p.Protocolo();
  r.chDFe = p.chDFe;
  r.XML_prot = p.XMLprotDFe;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Common to both receipt queries

TNFeConsultaRecibo::TNFeConsultaRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais)
    : TConsultaReciboDFe({"NFe", NAMESPACE_NFE,
                          {"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult", "nfeResultMsg",
                           "nfeRetRecepcao2Result"},
                          true},
                         AOwner, &ANotasFiscais) {}

TNFeConsultaRecibo::~TNFeConsultaRecibo() = default;

void TNFeConsultaRecibo::InicializarServico() {
  // Fills FVersaoDF, which DefinirURL and DefinirServicoEAction need afterwards.
  InicializarServicoDoLote(FVersaoDF);
}

void TNFeConsultaRecibo::DefinirURL() {
  DefinirURLDoLote(FVersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao, FRetorno.tpAmb);
}

void TNFeConsultaRecibo::DefinirServicoEAction() {
  DefinirServicoEActionDoLote(FVersaoDF, TLayOut::LayNfeRetRecepcao, "NfeRetRecepcao2", "NfeRetAutorizacao",
                              "NFeRetAutorizacao4", "nfeRetAutorizacaoLote");
}

void TNFeConsultaRecibo::DefinirDadosIntegrador() { DefinirDadosIntegradorMetodo("NfeRetAutorizacaoLote12"); }

// ---------------------------------------------------------------------------------------------
// Batch result with the notes

TNFeRetRecepcao::TNFeRetRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais)
    : TRetRecepcaoDFe(AOwner, ANotasFiscais) {
  TNFeRetRecepcao::Clear();
}

TNFeRetRecepcao::~TNFeRetRecepcao() = default;

void TNFeRetRecepcao::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeRetRecepcao;
  FPLayout = TLayOut::LayNfeRetRecepcao;
  LimparResposta();
}

void TNFeRetRecepcao::FinalizarServico() {
  // Calls the grandparent on purpose: TNFeWebService's version would also set the component to
  // stIdle between queries. The SSL type and header element it would have restored are therefore
  // put back here.
  TDFeWebService::FinalizarServico();
  RAVuZEv().SSL().SetSSLType(FOldSSLType);
  FPHeaderElement = FOldHeaderElement;
}

bool TNFeRetRecepcao::ConcluirLote() {
  TProtDFeCollection& prots = FRetornoLote->ProtDFe();
  if (prots.Count() > 0) {
    // A first message, taken from the first protocol; the list of unconfirmed notes below replaces
    // it if there are any.
    FRetorno.xMotivo = prots.Items(0)->xMotivo;
    FPMsg = FRetorno.xMotivo;
  }

  // One note's fault (a digest that differs, a protocol that does not make an nfeProc, a file
  // that cannot be written) must not keep the others of the batch from their protocols.
  std::string erros;
  // The processed notes of the batch are saved together: flushed at once, each folder once.
  TGravacoesJuntas salvas;
  for (int i = 0; i < prots.Count(); ++i) {
    const TProtDFeCollectionItem& p = *prots.Items(i);
    NotaFiscal* nota = LocalizarNota(p.chDFe);
    // A protocol whose key matches no loaded note is passed over without an error, so the
    // collection may hold fewer notes than the batch.
    if (!nota) continue;
    try {
      ConferirDigest(*nota, p.digVal);
      // Authorised and denied notes are final and get an nfeProc and a file. A rejected note only
      // has its protocol data written, which carries the reason for the rejection.
      const bool final = TRAVuZEv::CstatProcessado(p.cStat) || CstatDenegada(p.cStat);
      // Built before the protocol is written, so a note whose nfeProc fails does not receive the
      // protocol either.
      if (final) GerarNFeProcDaNota(*nota, p.XMLprotDFe, FPVersaoServico);
      GravarProtocoloNaNota(*nota, ProtocoloDoLote(p, FPVersaoServico), FPVersaoServico);
      if (final) SalvarNotaProcessada(*nota);
    } catch (const EZUReDFeException& e) {
      // Only EZUReDFeException is collected; an exception of another type leaves the loop and the
      // method.
      AcrescentarErro(erros, e.what());
    }
  }
  // Write failures surface here, after the loop, because the files are completed together. Empty
  // entries are not failures.
  for (const std::string& falha : salvas.Concluir())
    if (!falha.empty()) AcrescentarErro(erros, "Não foi possível gravar o arquivo: " + falha);

  TNotasFiscais& notas = *FPNotasFiscais;
  bool algumaConfirmada = false;
  std::string naoConfirmadas;
  // Goes through the whole collection, not just the notes answered here, so a note without a
  // protocol is listed as well.
  for (int i = 0; i < notas.Count(); ++i) {
    const NotaFiscal& n = *notas.Items(i);
    if (n.Confirmada()) {
      algumaConfirmada = true;
    } else {
      // Note 15 with status 204 appears as "15->204-" followed by its message.
      naoConfirmadas += std::to_string(n.NFe().Ide.nNF) + "->" + std::to_string(n.cStat()) + "-" + n.Msg() + "\r\n";
    }
  }
  if (!naoConfirmadas.empty()) FPMsg = "Nota(s) não confirmadas:\r\n" + naoConfirmadas;

  if (prots.Count() > 0) {
    // The first protocol stands for the batch, so with a single note these fields give that note's
    // own result.
    FChaveDFe = prots.Items(0)->chDFe;
    FProtocolo = prots.Items(0)->nProt;
    FRetorno.cStat = prots.Items(0)->cStat;
  }

  // Raised last, when every protocol has been tried and the result fields are filled, so one bad
  // note costs the others nothing.
  if (!ErrosDoLoteTratados(erros)) throw ERAVuZEvException(erros);
  // One confirmed note is enough for true; the caller finds the remaining ones in FPMsg.
  return algumaConfirmada;
}

std::string TNFeRetRecepcao::GerarMsgLog() {
  const TRetConsReciDFe& r = *FRetornoLote;
  // The reception time is masked out of the common text, while all its other parts stay.
  return r.TextoLogRetorno(crTodos & ~crDhRecbto) + LinhaLog("Recibo", r.nRec) + LinhaLog("cMsg", std::to_string(r.cMsg)) +
         LinhaLog("xMsg", r.xMsg);
}

// ---------------------------------------------------------------------------------------------
// Stand-alone receipt query

TNFeRecibo::TNFeRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais) : TReciboDFe(AOwner, ANotasFiscais) {
  TNFeRecibo::Clear();
}

TNFeRecibo::~TNFeRecibo() = default;

void TNFeRecibo::Clear() {
  TNFeWebService::Clear();
  // Uses the same layout as the batch result but a status of its own, so the component can tell
  // the two queries apart.
  FPStatus = TStatusRAVuZEv::stNFeRecibo;
  FPLayout = TLayOut::LayNfeRetRecepcao;
  LimparResposta();
}

std::string TNFeRecibo::GerarMsgLog() {
  const TRetConsReciDFe& r = *FRetornoLote;
  return r.TextoLogRetorno(crTodos & ~crDhRecbto) + LinhaLog("Recibo", r.nRec);
}

}  // namespace tarvo::nfe
