/*
 * Runs one complete web-service call for each event of the component's list, with FIndice as the
 * state that ties the steps together. Executar moves FIndice and hands over to the base class's
 * call, whose overridden steps reach the event through EventoAtual. DefinirURL has to come before
 * DefinirDadosMsg, which reads the environment, layout and version it sets; DefinirServicoEAction
 * has to come before DefinirEnvelopeSoap, which uses FPServico as a namespace. The signed text
 * stays in FPDadosMsg, so that TratarResposta can join it with the answer.
 */
#include "cte/services/CTeEnvEvento.h"

#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/EventoCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::cte {

namespace {

using enum TZUReTipoEvento;

// Asked twice by TratarResposta: of the answer's own status first, then of the result of the
// single event.
bool Registrado(int cStat) { return cStat == 134 || cStat == 135 || cStat == 136; }

constexpr TNomesProcEvento kNomesProcEventoCTe{"procEventoCTe", "eventoCTe", "retEventoCTe", NAMESPACE_CTE};

// The event types the state's authority registers; the others go to the national one.
bool EventoDaAutoridadeDoCTe(TZUReTipoEvento t) {
  // A type not listed falls to the default and DefinirURL gives it LayCTeEventoAN, so a new type
  // that the state registers has to be added here.
  switch (t) {
    case teCCe: case teCancelamento: case teMultiModal: case tePrestDesacordo: case teGTV:
    case teComprEntrega: case teCancComprEntrega: case teCancPrestDesacordo: case teInsucessoEntregaCTe:
    case teCancInsucessoEntregaCTe: case teVinculacaoPagamento: case teCancVinculacaoPagamento:
      return true;
    default:
      return false;
  }
}

// The event as the writer gets it: the common part and the detail, with the conditions of use
// of a correction letter and, for the delivery events, the state whose offset their times carry
// (the key's, when the caller gave none).
void CopiarEvento(const TInfEvento& de, TInfEvento& para, TZUReTipoAmbiente tpAmb) {
  // The whole event is copied first and the lines below override it; the environment of the call
  // wins over the one copied.
  para = de;
  para.tpAmb = tpAmb;
  para.SetcOrgao(de.cOrgao());
  if (de.tpEvento == teCCe) para.detEvento.SetxCondUso(de.detEvento.xCondUso());
  // Only a blank UF is filled, so a state given by the caller stays. The key holds the numeric
  // code, which becomes the abbreviation: 35 gives SP.
  if ((de.tpEvento == teComprEntrega || de.tpEvento == teInsucessoEntregaCTe) && Trim(de.detEvento.UF).empty())
    para.detEvento.UF = CodigoParaUF(ExtrairUFChaveAcesso(de.chCTe));
}

}  // namespace

// Only a reference to the list is kept, so the list must outlive the service.
TCTeEnvEvento::TCTeEnvEvento(TZUReCTe* AOwner, TEventoCTe& AEvento)
    : TEnvEventoDFe(AOwner), FEvento(AEvento) {}

TCTeEnvEvento::~TCTeEnvEvento() = default;

// FIndice and FRespondidas are left alone, so a Clear in the middle of a run loses neither the
// place in the list nor the count.
void TCTeEnvEvento::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeEvento;
  FPLayout = TLayOutCTe::LayCTeEvento;
  LimparResposta();
}

// Valid only while FIndice points into the list. After a run in which every event went through,
// FIndice equals Count() and there is no current event.
TInfEventoCollectionItem& TCTeEnvEvento::EventoAtual() const { return *FEvento.Evento.Items(FIndice); }

bool TCTeEnvEvento::Executar() {
  // Reset before the empty-list test, so that an empty list does not show the count of the
  // previous run.
  FRespondidas = 0;
  if (FEvento.Evento.Count() == 0) {
    GerarException("Nenhum Evento adicionado ao Lote");
    return false;
  }
  // The counter is the member because the call's steps and the file prefix read it. With three
  // events and the second refused, the loop leaves FIndice at 1, the first keeps its result and
  // the third is not sent.
  for (FIndice = 0; FIndice < FEvento.Evento.Count(); ++FIndice)
    if (!TCTeWebService::Executar()) return false;
  return true;
}

void TCTeEnvEvento::DefinirURL() {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  const TInfEvento& ev = EventoAtual().InfEvento;
  // The environment is the event's own, not the configured one. DefinirDadosMsg uses the same
  // value to choose the rules and to mark the copy it sends, so address and content agree.
  FTpAmb = ev.tpAmb;
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, ExtrairModeloChaveAcesso(ev.chCTe));
  // Chosen anew for each event, since one list may mix types of both authorities.
  FPLayout = EventoDaAutoridadeDoCTe(ev.tpEvento) ? TLayOutCTe::LayCTeEvento : TLayOutCTe::LayCTeEventoAN;
  FPURL.clear();
  FPVersaoServico.clear();
  double versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  // The state and the model both come from the key. A model that is not recognised leaves ok
  // false, and the address of the ordinary CT-e is looked up.
  ZUReCTe().TZUReDFe::LerServicoDeParams(ModeloCTeToPrefixo(ok ? modelo : TModeloCTe::moCTe),
                                         AutoridadeDoDocumento(ExtrairUFChaveAcesso(ev.chCTe)), FTpAmb,
                                         LayOutCTeToServico(FPLayout), versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TCTeEnvEvento::DefinirServicoEAction() {
  const std::string wsdl = GetUrlWsd();
  // The two names differ in the case of "CTe" as well as in the suffix. The result also becomes
  // the namespace of cteDadosMsg, where case counts.
  FPServico = wsdl + (ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400 ? "CTeRecepcaoEventoV4"
                                                                                   : "CteRecepcaoEvento");
  FPSoapAction = FPServico + "/cteRecepcaoEvento";
}

void TCTeEnvEvento::DefinirDadosMsg() {
  TZUReCTe& comp = ZUReCTe();
  TInfEventoCollectionItem& item = EventoAtual();
  const TSchemaCTe schema = SchemaDoDetalheEventoCTe(item.InfEvento.tpEvento);
  // A type without a detail layout would reach the authority with an empty detEvento.
  if (schema == TSchemaCTe::schErro)
    throw EZUReCTeException("Falha na validação dos dados do Evento: o evento " + item.InfEvento.TipoEvento() +
                            " não tem leiaute de detalhe (detEvento)");

  if (EventoDaAdministracaoTributaria(item.InfEvento.tpEvento))
    throw EZUReCTeException("Evento " + item.InfEvento.TipoEvento() +
                            " é registrado pela administração tributária, não pelo emitente: não foi enviado");

  // The event is judged at its own date, for the environment it goes to.
  const TInfEvento& ev = item.InfEvento;
  const std::string descricao = "evento " + ev.TipoEvento() + " da chave " + ev.chCTe;
  // The model is at digits 21 and 22 of the key, so substr starts at 20. A key too short for them,
  // or with something other than a number there, counts as model 57.
  const int modeloChave = ev.chCTe.size() >= 22 ? StrToIntDef(ev.chCTe.substr(20, 2), 57) : 57;
  const TLinhaCalendario& leiaute =
      comp.LeiauteEmVigor(TZUReCTe::DocumentoDoModelo(modeloChave), FTpAmb,
                          ev.dhEvento != 0 ? ev.dhEvento : Now(), descricao);
  if (!leiaute.Regras.EventoOferecido(ev.TipoEvento()))
    throw EZUReCTeException("Evento " + ev.TipoEvento() + " não é mais recebido pela autoridade a partir de " +
                            leiaute.InicioTexto() + " (" + leiaute.NomeDocumento() + ", " +
                            NomeAmbiente(FTpAmb) + "): não foi enviado");
  const std::string pacote = comp.PastaDoPacote(leiaute, descricao);

  // A writer of its own with this one event, so that generating the XML does not touch the
  // component's list; only the Id is copied back at the end.
  TEventoCTe w;
  w.idLote = FidLote;
  CopiarEvento(item.InfEvento, w.Evento.New()->InfEvento, FTpAmb);
  w.Versao = FPVersaoServico;
  AjustarOpcoesWriter(w.Opcoes());
  // The times carry the offsets of the component's time-zone setting.
  TimeZoneConf().Assign(ConfiguracoesCTe().WebServices().TimeZoneConf());
  w.GerarXml();

  AssinarXML(ConverterXmlParaUTF8(w.XmlEnvio()), "eventoCTe", "infEvento", "Falha ao assinar o Envio de Evento ");
  // The text goes inside the SOAP body, and XML allows a declaration only at the very start of a
  // document.
  FPDadosMsg = RemoverDeclaracaoXml(FPDadosMsg);

  const double versao = StrToFloatDef(FPVersaoServico, 0);
  std::string msg;
  if (!comp.SSL().Validar(FPDadosMsg, comp.GerarNomeArqSchema(FPLayout, versao, pacote), msg))
    throw EZUReCTeException("Falha na validação dos dados do Evento: " + msg);

  // The detail alone against its type's schema, as a document in the layout's namespace.
  const std::string grupo = GrupoDoDetalheEventoCTe(schema);
  // Inside the event the detail inherits its namespace from the elements around it. Cut out alone
  // it would have none, so the start tag is rebuilt with xmlns.
  const std::string detalhe = std::string(kDeclaracaoUTF8) + "<" + grupo + " xmlns=\"" + NAMESPACE_CTE + "\">" +
                              RetornarConteudoEntre(FPDadosMsg, "<" + grupo + ">", "</" + grupo + ">") + "</" +
                              grupo + ">";
  msg.clear();
  if (!comp.SSL().Validar(detalhe, comp.GerarNomeArqSchemaEvento(schema, versao, pacote), msg))
    throw EZUReCTeException("Falha na validação dos dados do Evento: " + msg);

  // Index 0 and not FIndice, as the writer holds a single event. TratarResposta needs this Id to
  // name the processed event's file.
  item.InfEvento.Id = w.Evento.Items(0)->InfEvento.Id;
}

void TCTeEnvEvento::DefinirEnvelopeSoap() {
  // Only the prefix changes for state code 51; both prefixes are bound to the same SOAP 1.2
  // namespace.
  const std::string p = ConfiguracoesCTe().WebServices().UFCodigo() == 51 ? "soap" : "soap12";
  FPEnvelopeSoap = std::string(kDeclaracaoUTF8) + "<" + p +
                   ":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:" + p +
                   "=\"http://www.w3.org/2003/05/soap-envelope\"><" + p + ":Body>" +
                   TElementoXml("cteDadosMsg").Atributo("xmlns", FPServico).Xml(FPDadosMsg) + "</" + p + ":Body></" +
                   p + ":Envelope>";
}

bool TCTeEnvEvento::TratarResposta() {
  FEvento.idLote = FidLote;
  ExtrairResultado({"cteRecepcaoEventoResult"}, {{"retEventoCTe"}, NAMESPACE_CTE});
  VerificarSemResposta();
  // Counted only once VerificarSemResposta has let the answer through, and before its status is
  // judged, so a refused event counts as well.
  ++FRespondidas;

  TRetEventoCTe& ret = *FEventoRetorno;
  ret.XmlRetorno = FPRetWS;
  ret.LerXml();
  GuardarResposta();
  if (!Registrado(FcStat)) return false;

  // The answer is the sent event's: matched by key, so an answer about another document changes
  // nothing.
  TInfEventoCollectionItem& item = EventoAtual();
  const TInfEvento& ev = item.InfEvento;
  for (int j = 0; j < ret.retEvento.Count(); ++j) {
    TRetInfEvento& res = ret.retEvento.Items(j)->RetInfEvento;
    if (res.chCTe != ev.chCTe) continue;
    TRetInfEvento& destino = item.RetInfEvento;
    destino.tpAmb = res.tpAmb;
    destino.nProt = res.nProt;
    destino.dhRegEvento = res.dhRegEvento;
    destino.cStat = res.cStat;
    destino.xMotivo = res.xMotivo;
    destino.chCTe = res.chCTe;
    // A refused event keeps the status and reason copied above but gets no processed event. The
    // first result with the right key decides; later ones are not read.
    if (!Registrado(res.cStat)) break;

    // The signed text goes in exactly as it was sent, since rewriting it could break its
    // signature.
    const std::string proc =
        MontarProcEventoDFe(kNomesProcEventoCTe, ZUReCTe().LerVersaoDeParams(TLayOutCTe::LayCTeEvento), FPDadosMsg,
                            ElementoNoTexto(FPRetWS, "infEvento"));
    GuardarProcEvento(ConfiguracoesCTe().Arquivos(), proc, OnlyNumbers(ev.Id) + "-procEventoCTe.xml", ev, res,
                      destino);
    item.XML = destino.XML;
    break;
  }
  return true;
}

std::string TCTeEnvEvento::GerarPrefixoArquivo() {
  std::string prefixo = std::to_string(FidLote);
  // Lot 7 with one event gives "7"; with three events it gives "7-1", "7-2" and "7-3".
  if (FEvento.Evento.Count() > 1) prefixo += "-" + std::to_string(FIndice + 1);
  return prefixo;
}

}  // namespace tarvo::cte
