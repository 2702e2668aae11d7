/*
 * Asks the authority for the situation of one note by its access key and applies the answer to the
 * loaded note with that key. DefinirURL takes the state from the key and settles environment,
 * address and version, which DefinirDadosMsg and GerarUFSoap then use, so it has to run before
 * them. TratarResposta reads the answer, picks the protocol, time and message that count, and then
 * updates the note and writes files as the configuration allows. The parsed protocol, cancellation
 * and events stay in objects that Clear replaces.
 */
#include "nfe/services/NFeConsulta.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ElementoXml.h"
#include "nfe/model/NFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

// The two event types that count as a cancellation of the note when the answer's events are
// searched.
bool EhCancelamento(TZUReTipoEvento t) { return t == TZUReTipoEvento::teCancelamento || t == TZUReTipoEvento::teCancSubst; }

}  // namespace

TNFeConsulta::TNFeConsulta(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais)
    : TConsultaSituacaoDFe(AOwner, &ANotasFiscais) {
  TNFeConsulta::Clear();
}

TNFeConsulta::~TNFeConsulta() = default;

void TNFeConsulta::Clear() {
  // The base is cleared first; the status and layout of this query are set after it.
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeConsulta;
  FPLayout = TLayOut::LayNfeConsulta;
  LimparResposta();
  FRetNFeDFe.clear();
  // New objects replace the old ones, so a pointer or reference kept from an earlier query is
  // invalid after Clear.
  FprotNFe = std::make_unique<TProcNFe>();
  FretCancNFe = std::make_unique<TRetCancNFe>();
  FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::SetNFeChave(const std::string& AValue) {
  if (!DefinirChave(AValue)) throw ERAVuZEvException("Chave \"" + AValue + "\" inválida.");
}

void TNFeConsulta::DefinirURL() {
  TConfiguracoesNFe& c = ConfiguracoesNFe();
  const TdfeModeloDF modelo = ObterModeloDF(FChaveDFe);
  FcUFChave = ExtrairUFChaveAcesso(FChaveDFe);
  FRetorno.cUF = FcUFChave;
  // The first loaded note decides the environment, and the configured one applies only when no
  // note is loaded.
  FRetorno.tpAmb = FPNotasFiscais->Count() > 0 ? FPNotasFiscais->Items(0)->NFe().Ide.tpAmb : c.WebServices().Ambiente();

  const std::string autoridade = ChaveAutorizador(FcUFChave);
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  double versao = VersaoDFToDbl(c.Geral().VersaoDF());
  RAVuZEv().TZUReDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), autoridade, FRetorno.tpAmb,
                                         LayOutToServico(TLayOut::LayNfeConsulta), versao, FPURL, FPServico,
                                         FPSoapAction);
  // Formed from versao after the lookup, always with two decimals, such as "4.00"; the request
  // carries this text.
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TNFeConsulta::DefinirServicoEAction() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  if (c.Geral().VersaoDF() == TdfeVersaoDF::ve400) {
    DefinirServicoEActionPadrao("NFeConsultaProtocolo4", "nfeConsultaNF", "NfeConsulta2");
    return;
  }
  // Only state 29, with model moNFe, version 3.10 and normal issue together, uses the name without
  // the 2; the other cases before 4.00 use NfeConsulta2.
  const bool bahia = c.WebServices().UFCodigo() == 29 && c.Geral().ModeloDF() == TdfeModeloDF::moNFe &&
                     c.Geral().VersaoDF() == TdfeVersaoDF::ve310 &&
                     c.Geral().FormaEmissao() == TZUReTipoEmissao::teNormal;
  FPServico = GetUrlWsd() + (bahia ? "NfeConsulta" : "NfeConsulta2");
  FPSoapAction = FPServico;
}

void TNFeConsulta::DefinirDadosIntegrador() { DefinirDadosIntegradorMetodo("NfeConsulta2Soap12"); }

void TNFeConsulta::DefinirDadosMsg() {
  TConsSitNFe cons;
  cons.tpAmb = FRetorno.tpAmb;
  cons.chNFe = FChaveDFe;
  cons.Versao = FPVersaoServico;
  FPDadosMsg = cons.GerarXML();
}

std::string TNFeConsulta::GerarUFSoap() { return "<cUF>" + std::to_string(FcUFChave) + "</cUF>"; }

std::string TNFeConsulta::TextoEventos(const TRetConsSitNFe& ARetorno) const {
  std::string texto;
  // The events' texts are joined in the order of the answer, without a separator or an enclosing
  // element.
  for (int i = 0; i < ARetorno.procEventoNFe().Count(); ++i) texto += ARetorno.procEventoNFe().Items(i)->RetEventoNFe.XML;
  return texto;
}

void TNFeConsulta::SalvarEventos(const TRetConsSitNFe& ARetorno) {
  TConfiguracoesNFe& c = ConfiguracoesNFe();
  if (!c.Arquivos().SalvarEvento()) return;
  for (int i = 0; i < ARetorno.procEventoNFe().Count(); ++i) {
    const TRetEventoNFe& ev = ARetorno.procEventoNFe().Items(i)->RetEventoNFe;
    // An event without text would give an empty file, so it is passed over.
    if (Trim(ev.XML).empty()) continue;
    // The folder depends on the event's own type, issuer and date, not on the note's.
    const std::string pasta = c.Arquivos().GetPathEvento(ev.InfEvento.tpEvento, ev.InfEvento.CNPJ, "",
                                                         ev.InfEvento.dhEvento);
    RAVuZEv().Gravar(IncluirSeparador(pasta) + NomeDoEvento(ev.InfEvento.id, 52) + "-procEventoNFe.xml", ev.XML, "", true);
  }
}

// Returns true only when the answer's status is processed or cancelled. A denied note is also
// updated and saved, yet the result stays false for it unless the answer's own status counts as
// one of those two.
bool TNFeConsulta::TratarResposta() {
  ExtrairRetWS({"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"}, {"retConsSitNFe"});
  VerificarSemResposta();

  TRetConsSitNFe ret(FPVersaoServico);
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(RetWSNo());

  // The reception time is the protocol's, the cancellation's or the event's found below.
  FRetorno = ret.Retorno();
  FRetorno.dhRecbto = 0;
  FPMsg = FRetorno.xMotivo;
  bool cancelada = false;

  // A status above zero shows that the answer brought a cancellation result of its own, apart from
  // the events.
  if (ret.retCancNFe().cStat > 0) {
    *FretCancNFe = ret.retCancNFe();
    FretCancNFe->versao = ret.versao;
    cancelada = true;
    FProtocolo = FretCancNFe->nProt;
    FRetorno.dhRecbto = FretCancNFe->dhRecbto;
    FPMsg = ret.xMotivo;
  }

  const TProcDFe& p = ret.protNFe();
  TProcNFe& prot = *FprotNFe;
  CopiarProtocolo(prot, p, ret.versao);
  prot.PathNFe = p.PathDFe;
  prot.PathRetConsReciNFe = p.PathRetConsReciDFe;
  prot.PathRetConsSitNFe = p.PathRetConsSitDFe;

  if (ret.procEventoNFe().Count() > 0) {
    *FprocEventoNFe = ret.procEventoNFe();
    // A cancellation event found here replaces the protocol, time and message taken from
    // retCancNFe, and among several cancellation events the last in the answer wins.
    for (int i = 0; i < FprocEventoNFe->Count(); ++i)
      for (int j = 0; j < FprocEventoNFe->Items(i)->RetEventoNFe.retEvento.Count(); ++j) {
        const TRetInfEvento& r = FprocEventoNFe->Items(i)->RetEventoNFe.retEvento.Items(j)->RetInfEvento;
        if (!EhCancelamento(r.tpEvento)) continue;
        cancelada = true;
        FProtocolo = r.nProt;
        FRetorno.dhRecbto = r.dhRegEvento;
        FPMsg = r.xMotivo;
      }
  }

  // The authorisation protocol counts only when no cancellation was found; otherwise it would hide
  // the cancellation's protocol and time.
  if (!cancelada && !Trim(prot.nProt).empty()) {
    FProtocolo = prot.nProt;
    FRetorno.dhRecbto = prot.dhRecbto;
    FPMsg = prot.xMotivo;
  }

  const bool resultado = TRAVuZEv::CstatProcessado(FRetorno.cStat) || TRAVuZEv::CstatCancelada(FRetorno.cStat);
  // A denied note is final too: it takes its protocol like an authorised one.
  const bool denegada = CstatDenegada(FRetorno.cStat) || CstatDenegada(prot.cStat);
  if (!resultado && !denegada) return false;

  // Without loaded notes there is nothing to update, so only the event files can be written.
  if (FPNotasFiscais->Count() == 0) {
    if (FExtrairEventos) SalvarEventos(ret);
    return resultado;
  }

  NotaFiscal* nota = LocalizarNota(FChaveDFe);
  if (!nota) return resultado;

  // The note's nfeProc is its authorisation (or denial) protocol, also for a cancelled note:
  // the cancellation is an event and goes to an event file of its own.
  const bool atualizar = !ret.XMLprotNFe.empty() &&
                         (TRAVuZEv::CstatProcessado(prot.cStat) || CstatDenegada(prot.cStat));
  // The digest is checked before the protocol is put into the note. The decision rests on the
  // protocol's own status, so a cancelled note whose answer still holds its authorisation protocol
  // is updated too.
  if (atualizar) ConferirDigest(*nota, prot.digVal);
  // An answer that says authorised without the protocol must not make the note look processed.
  if (!atualizar && !TRAVuZEv::CstatProcessado(FRetorno.cStat)) nota->NFe().procNFe.cStat = FRetorno.cStat;

  if (atualizar) {
    // An answer without a version takes the version the request was sent with.
    const std::string versao = ret.versao.empty() ? FPVersaoServico : ret.versao;
    GerarNFeProcDaNota(*nota, ret.XMLprotNFe, versao);
    GravarProtocoloNaNota(*nota, ret.protNFe(), versao);
  }

  FRetNFeDFe.clear();
  const std::string eventos = TextoEventos(ret);
  // The combined document needs both the events and a note updated just now, because it takes the
  // note's text from XMLOriginal.
  if (!eventos.empty() && atualizar) {
    // The first event's version stands for the whole procEventoNFe group; Items(0) exists because
    // the joined text is not empty.
    const std::string versaoEventos = ret.procEventoNFe().Items(0)->RetEventoNFe.versao;
    FRetNFeDFe = std::string(kDeclaracaoUTF8) +
                 TElementoXml("NFeDFe").Xml(
                     TElementoXml("procNFe").Atributo("versao", ret.versao).Xml(ConteudoDoEnvelope(nota->XMLOriginal(), {"nfeProc"})) +
                     TElementoXml("procEventoNFe").Atributo("versao", versaoEventos).Xml(eventos));
  }

  if (atualizar && ConfiguracoesNFe().Arquivos().Salvar()) {
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    const TNFe& nfe = nota->NFe();
    if (!FRetNFeDFe.empty()) {
      // The folder date is the note's issue date or the current time, as configured.
      const TDateTime data = c.Arquivos().EmissaoPathNFe() ? nfe.Ide.dEmi : Now();
      const std::string pasta = c.Arquivos().GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Emit.IE, nfe.Ide.modelo);
      RAVuZEv().Gravar(IncluirSeparador(pasta) + FChaveDFe + "-NFeDFe.xml", FRetNFeDFe, "", true);
    }
    SalvarNotaProcessada(*nota);
  }
  // Outside the block above, since saving events has a setting of its own and does not depend on
  // the note being updated.
  if (FExtrairEventos) SalvarEventos(ret);
  return resultado;
}

std::string TNFeConsulta::GerarPrefixoArquivo() { return Trim(FChaveDFe); }

// The protocol logged is the one TratarResposta chose, so for a cancelled note it is the
// cancellation's, while the digest is that of the authorisation protocol.
std::string TNFeConsulta::GerarMsgLog() {
  return FRetorno.TextoLogRetorno(crVersao) + LinhaLog("Identificador", FChaveDFe) +
         FRetorno.TextoLogRetorno(crTpAmb | crVerAplic | crCStat | crXMotivo | crCUF) + LinhaLog("Chave Acesso", FChaveDFe) +
         FRetorno.TextoLogRetorno(crDhRecbto) + LinhaLog("Protocolo", FProtocolo) + LinhaLog("Digest Value", FprotNFe->digVal);
}

}  // namespace tarvo::nfe
