/*
 * Asks for the situation of one access key and spreads the answer over this object and, if the
 * list has it, the matching document. DefinirURL has to run before the request is built: it
 * derives state, environment and version, which DefinirDadosMsg and GerarUFSoap read back from
 * FRetorno and FPVersaoServico. TratarResposta then overwrites FRetorno with the answer, settles
 * which protocol number counts and hands over to AtualizarConhecimento, which relies on those
 * members being settled.
 */
#include "cte/services/CTeConsulta.h"

#include "cte/model/CTe.h"
#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ElementoXml.h"

namespace tarvo::cte {

TCTeConsulta::TCTeConsulta(TZUReCTe* AOwner, TConhecimentos& AConhecimentos)
    : TConsultaSituacaoDFe(AOwner, &AConhecimentos) {
  // Also creates the three result objects: they are null until this runs, and the base constructor
  // cannot dispatch to this override.
  TCTeConsulta::Clear();
}

TCTeConsulta::~TCTeConsulta() = default;

void TCTeConsulta::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeConsulta;
  FPLayout = TLayOutCTe::LayCTeConsulta;
  LimparResposta();
  FRetCTeDFe.clear();
  // New objects instead of emptied ones, so a reference taken earlier from protCTe(), retCancCTe()
  // or procEventoCTe() dangles after Clear.
  FprotCTe = std::make_unique<TProcCTe>();
  FretCancCTe = std::make_unique<TRetCancCTe>();
  FprocEventoCTe = std::make_unique<TRetEventoCTeCollection>();
}

void TCTeConsulta::SetCTeChave(const std::string& AValue) {
  if (!DefinirChave(AValue)) throw EZUReCTeException("Chave \"" + AValue + "\" inválida.");
}

void TCTeConsulta::DefinirServicoEAction() {
  FPServico = GetUrlWsd() +
              (ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400 ? "CTeConsultaV4" : "CteConsulta");
  FPSoapAction = FPServico + "/cteConsultaCT";
}

void TCTeConsulta::DefinirURL() {
  TConfiguracoesCTe& c = ConfiguracoesCTe();
  FPHeaderElement = c.Geral().VersaoDF() == TVersaoCTe::ve400 ? "" : "cteCabecMsg";
  FPVersaoServico.clear();
  FPURL.clear();

  bool ok = false;
  // Model and state come from the key, not from the configuration, so a document of another state
  // is still asked for at its own authority.
  const std::string prefixo = ModeloCTeToPrefixo(StrToModeloCTe(ok, ExtrairModeloChaveAcesso(FChaveDFe)));
  FRetorno.cUF = ExtrairUFChaveAcesso(FChaveDFe);
  // Only the first document of the list gives the environment; the configured one counts when the
  // list is empty.
  FRetorno.tpAmb = FPConhecimentos->Count() > 0 ? FPConhecimentos->Items(0)->CTe().ide.tpAmb
                                                : c.WebServices().Ambiente();
  double versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  ZUReCTe().TZUReDFe::LerServicoDeParams(prefixo, AutoridadeDoDocumento(FRetorno.cUF), FRetorno.tpAmb,
                                         LayOutCTeToServico(TLayOutCTe::LayCTeConsulta), versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TCTeConsulta::DefinirDadosMsg() {
  TConsSitCTe cons;
  cons.tpAmb = FRetorno.tpAmb;
  cons.chCTe = FChaveDFe;
  cons.Versao = FPVersaoServico;
  FPDadosMsg = cons.GerarXML();
}

std::string TCTeConsulta::GerarUFSoap() { return "<cUF>" + std::to_string(FRetorno.cUF) + "</cUF>"; }

std::string TCTeConsulta::GerarPrefixoArquivo() { return Trim(FChaveDFe); }

void TCTeConsulta::SalvarEventos() const {
  TConfiguracoesCTe& c = ConfiguracoesCTe();
  if (!c.Arquivos().SalvarEvento()) return;
  for (int i = 0; i < FprocEventoCTe->Count(); ++i) {
    const TRetEventoCTe& ev = FprocEventoCTe->Items(i)->RetEventoCTe;
    if (Trim(ev.XML).empty()) continue;
    const std::string pasta =
        c.Arquivos().GetPathEvento(ev.InfEvento.tpEvento, ev.InfEvento.CNPJ, "", ev.InfEvento.dhEvento);
    // Kept as received: its signature still verifies.
    ZUReCTe().Gravar(IncluirSeparador(pasta) + NomeDoEvento(ev.InfEvento.Id, 53) + "-procEventoCTe.xml", ev.XML, "", true);
  }
}

bool TCTeConsulta::TratarResposta() {
  ExtrairResultado({"cteConsultaCTResult"}, {{"retConsSitCTe"}, NAMESPACE_CTE});

  TRetConsSitCTe ret(FPVersaoServico);
  ret.XmlRetorno = FPRetWS;
  // An unreadable answer stops here, before the protocol, the events or the document are assigned.
  if (!ret.LerXml(RetWSNo())) {
    FPMsg = "Resposta da consulta do CT-e ilegível ou vazia.";
    return false;
  }

  // The state and environment that DefinirURL put here for the request give way to those of the
  // answer.
  FRetorno = ret.Retorno();
  FPMsg = FRetorno.xMotivo;
  bool cancelado = false;

  // A status above zero is the sign that the answer brought a cancellation. Its number and time
  // win over the authorisation's, which is still copied into FprotCTe below.
  if (ret.retCancCTe().cStat > 0) {
    *FretCancCTe = ret.retCancCTe();
    cancelado = true;
    FProtocolo = FretCancCTe->nProt;
    FRetorno.dhRecbto = FretCancCTe->dhRecbto;
  }

  const TProcDFe& p = ret.protCTe();
  TProcCTe& prot = *FprotCTe;
  prot.Protocolo() = p.Protocolo();
  prot.chCTe = p.chDFe;
  prot.Versao = ret.versao;
  prot.XML_prot = p.XML_prot;
  prot.PathCTe = p.PathDFe;
  prot.PathRetConsReciCTe = p.PathRetConsReciDFe;
  prot.PathRetConsSitCTe = p.PathRetConsSitDFe;

  // A query without a key adopts the protocol's, in the same normalised form as the comparison
  // further down.
  if (FChaveDFe.empty()) {
    FChaveDFe = UpperCase(OnlyAlphaNum(prot.chCTe));
    FRetorno.dhRecbto = prot.dhRecbto;
  }

  if (ret.procEventoCTe().Count() > 0) {
    *FprocEventoCTe = ret.procEventoCTe();
    for (int i = 0; i < FprocEventoCTe->Count(); ++i) {
      const TRetEventoCTe& ev = FprocEventoCTe->Items(i)->RetEventoCTe;
      for (int j = 0; j < ev.retEvento.Count(); ++j) {
        const TRetInfEvento& r = ev.retEvento.Items(j)->RetInfEvento;
        // Each cancellation event overwrites what was found before, retCancCTe included: with two
        // of them, the number, time and message of the last one stay. Other event types change
        // nothing here.
        if (r.tpEvento != TZUReTipoEvento::teCancelamento) continue;
        cancelado = true;
        FProtocolo = r.nProt;
        FRetorno.dhRecbto = r.dhRegEvento;
        FPMsg = r.xMotivo;
      }
    }
  }

  // The authorisation's number counts only when no cancellation was found and it is not blank.
  if (!cancelado && !Trim(prot.nProt).empty()) {
    FProtocolo = prot.nProt;
    FRetorno.dhRecbto = prot.dhRecbto;
    FPMsg = prot.xMotivo;
  }

  // The status of the answer decides, not that of the protocol. On false the members above are
  // already filled, but neither the list nor the event files are touched.
  const bool resultado = TZUReCTe::cStatProcessado(FRetorno.cStat) || TZUReCTe::cStatCancelado(FRetorno.cStat);
  if (!resultado) return false;

  // A protocol of another document must not be taken for the consulted one's.
  const std::string chaveProtocolo = UpperCase(OnlyAlphaNum(prot.chCTe));
  // Raised before any document is changed. An answer without a protocol element, or whose protocol
  // names no key, passes.
  if (!ret.XMLprotCTe.empty() && !chaveProtocolo.empty() && chaveProtocolo != FChaveDFe)
    throw EZUReCTeException("O protocolo da resposta é do CT-e " + chaveProtocolo + ", não do consultado " +
                            FChaveDFe + ".");

  // With an empty list there is no document to update, so the events are saved here; otherwise
  // AtualizarConhecimento does it.
  if (FPConhecimentos->Count() == 0) {
    if (FExtrairEventos) SalvarEventos();
    return true;
  }

  if (Conhecimento* doc = LocalizarConhecimento(FChaveDFe)) AtualizarConhecimento(*doc, ret);
  return true;
}

void TCTeConsulta::AtualizarConhecimento(Conhecimento& doc, const TRetConsSitCTe& ret) {
  const TProcCTe& prot = *FprotCTe;
  // A full update needs a protocol element whose own status is not a cancelled one; state 51 with
  // answer status 101 updates regardless. For example, an answer of status 101 holding a protocol
  // of status 100 updates in any state.
  const bool atualizar = (!ret.XMLprotCTe.empty() && !TZUReCTe::cStatCancelado(prot.cStat)) ||
                         (FRetorno.cUF == 51 && FRetorno.cStat == 101);
  if (atualizar) ConferirDigest(doc, prot.digVal);

  TProcCTe& proc = doc.CTe().procCTe;
  // Set in either case, so the document shows the protocol's status even when its other fields
  // stay as they were.
  proc.cStat = prot.cStat;
  if (atualizar) {
    const std::string versao = ret.versao.empty() ? FPVersaoServico : ret.versao;
    // The envelope first: when it cannot be made the document keeps its former protocol.
    GerarCTeProc(doc, ret.XMLprotCTe, versao);
    proc.Id = prot.Id;
    proc.tpAmb = FRetorno.tpAmb;
    proc.verAplic = FRetorno.verAplic;
    proc.chCTe = prot.chCTe;
    proc.dhRecbto = FRetorno.dhRecbto;
    proc.dhRecbtoFuso = prot.dhRecbtoFuso;
    // The number and dhRecbto are those TratarResposta chose: after a cancellation event they are
    // the event's, whereas digVal and xMotivo remain the protocol's.
    proc.nProt = FProtocolo;
    proc.digVal = prot.digVal;
    proc.xMotivo = prot.xMotivo;
    proc.Versao = versao;
    proc.XML_prot = ret.XMLprotCTe;

    FRetCTeDFe.clear();
    if (FprocEventoCTe->Count() > 0) {
      std::string eventos;
      for (int i = 0; i < FprocEventoCTe->Count(); ++i) eventos += FprocEventoCTe->Items(i)->RetEventoCTe.XML;
      // The envelope's name depends on the document's model, hence the four candidates.
      const std::string envelope =
          ConteudoDoEnvelope(doc.XMLOriginal(), {"cteProc", "cteOSProc", "GTVeProc", "cteSimpProc"});
      FRetCTeDFe = TElementoXml("CTeDFe").Xml(
          TElementoXml("procCTe").Atributo("versao", FRetorno.versao).Xml(envelope) +
          TElementoXml("procEventoCTe").Atributo("versao", FRetorno.versao).Xml(eventos));
    }

    TConfiguracoesCTe& c = ConfiguracoesCTe();
    // SalvarApenasCTeProcessados only narrows the saving; it has no effect while Salvar is off.
    if (c.Arquivos().Salvar() && (!c.Arquivos().SalvarApenasCTeProcessados() || doc.Processado())) {
      if (!FRetCTeDFe.empty()) {
        const TCTe& d = doc.CTe();
        const TDateTime data = c.Arquivos().EmissaoPathCTe() ? d.ide.dhEmi : Now();
        const std::string pasta = c.Arquivos().GetPathCTe(data, d.emit.CNPJ, d.emit.IE, 0);
        ZUReCTe().Gravar(IncluirSeparador(pasta) + FChaveDFe + "-CTeDFe.xml", FRetCTeDFe, "", true);
      }
      SalvarCTeProcessado(doc);
    }
  }
  // Outside the condition, so the events are saved even when the protocol was not updated.
  if (FExtrairEventos) SalvarEventos();
}

std::string TCTeConsulta::GerarMsgLog() {
  return FRetorno.TextoLogRetorno(crVersao) + LinhaLog("Identificador", FChaveDFe) +
         FRetorno.TextoLogRetorno(crTpAmb | crVerAplic | crCStat | crXMotivo | crCUF) + LinhaLog("Chave Acesso", FChaveDFe) +
         FRetorno.TextoLogRetorno(crDhRecbto) + LinhaLog("Protocolo", FProtocolo) +
         LinhaLog("Digest Value", FprotCTe->digVal);
}

}  // namespace tarvo::cte
