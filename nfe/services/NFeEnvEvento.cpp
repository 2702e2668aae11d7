/*
 * Sends a batch of NF-e events to the authority and spreads the answer over the events. DefinirURL
 * picks the address from the first event and sets environment, layout and version; DefinirDadosMsg
 * relies on all three while it checks, copies, writes, signs and validates the batch;
 * TratarResposta then pairs the results with the events and stores the registered ones with their
 * signed text. Those texts wait in FEventosAssinados and are matched by position, so the events in
 * FEvento must keep their number and order from signing to answer.
 */
#include "nfe/services/NFeEnvEvento.h"

#include <exception>
#include <string_view>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/Signature.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/NFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

using enum TZUReTipoEvento;

// Element names for the document TratarResposta builds: the wrapper, the signed event and its
// result, with the namespace they share.
constexpr TNomesProcEvento kNomesProcEventoNFe{"procEventoNFe", "evento", "retEvento", NAMESPACE_NFE};

// The schema of each type's detail; schErro for a type the writer has no detail for.
TSchemaNFe SchemaDoDetalhe(TZUReTipoEvento t) {
  const TTipoEventoInfo& tipo = InfoTipoEvento(t);
  return tipo.Detalhe == TDetalheEvento::deNenhum ? TSchemaNFe::schErro : StrToSchemaEvento(tipo.Esquema);
}

// A fresh event with the common part and, of the detail, only what its type writes.
void CopiarEvento(const TInfEvento& de, TInfEvento& para, TZUReTipoAmbiente tpAmb) {
  // The environment comes from the caller, not from the source event, so the whole batch carries
  // the one its address was chosen for. The id is not copied: it is taken from the written copy at
  // the end of DefinirDadosMsg.
  para.tpAmb = tpAmb;
  para.CNPJ = de.CNPJ;
  para.SetcOrgao(de.cOrgao());
  para.chNFe = de.chNFe;
  para.dhEvento = de.dhEvento;
  para.dhEventoFuso = de.dhEventoFuso;
  para.tpEvento = de.tpEvento;
  para.nSeqEvento = de.nSeqEvento;
  para.versaoEvento = de.versaoEvento;
  const TDetEvento& d = de.detEvento;
  TDetEvento& p = para.detEvento;
  p.cOrgaoAutor = d.cOrgaoAutor;
  p.tpAutor = d.tpAutor;
  p.verAplic = d.verAplic;

  // A field that was filled on the source but does not belong to its type is dropped here and
  // cannot reach the XML.
  switch (de.tpEvento) {
    case teCCe:
      p.xCorrecao = d.xCorrecao;
      p.SetxCondUso(d.xCondUso());
      break;
    case teCancelamento:
      p.nProt = d.nProt;
      p.xJust = d.xJust;
      break;
    // The justification of an unknown operation is optional in the layout: sent when given.
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada:
      p.xJust = d.xJust;
      break;
    case teEPECNFe:
      p.dhEmi = d.dhEmi;
      p.dhEmiFuso = d.dhEmiFuso;
      p.tpNF = d.tpNF;
      p.IE = d.IE;
      p.dest = d.dest;
      p.vNF = d.vNF;
      p.vICMS = d.vICMS;
      p.vST = d.vST;
      break;
    case tePedProrrog1:
    case tePedProrrog2:
      p.nProt = d.nProt;
      p.itemPedido = d.itemPedido;
      break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
      p.idPedidoCancelado = d.idPedidoCancelado;
      p.nProt = d.nProt;
      break;
    case teCancSubst:
      p.nProt = d.nProt;
      p.xJust = d.xJust;
      p.chNFeRef = d.chNFeRef;
      break;
    case teComprEntregaNFe:
      p.dhEntrega = d.dhEntrega;
      p.dhEntregaFuso = d.dhEntregaFuso;
      p.nDoc = d.nDoc;
      p.xNome = d.xNome;
      p.latGPS = d.latGPS;
      p.longGPS = d.longGPS;
      p.hashComprovante = d.hashComprovante;
      p.dhHashComprovante = d.dhHashComprovante;
      p.dhHashComprovanteFuso = d.dhHashComprovanteFuso;
      break;
    case teCancComprEntregaNFe:
    case teCancInsucessoEntregaNFe:
    case teCancConcFinanceira:
      p.nProtEvento = d.nProtEvento;
      break;
    case teAtorInteressadoNFe:
      p.autXML = d.autXML;
      p.tpAutorizacao = d.tpAutorizacao;
      p.SetxCondUso(d.xCondUso());
      break;
    case teInsucessoEntregaNFe:
      p.dhTentativaEntrega = d.dhTentativaEntrega;
      p.dhTentativaEntregaFuso = d.dhTentativaEntregaFuso;
      p.nTentativa = d.nTentativa;
      p.tpMotivo = d.tpMotivo;
      p.xJustMotivo = d.xJustMotivo;
      p.latGPS = d.latGPS;
      p.longGPS = d.longGPS;
      p.hashTentativaEntrega = d.hashTentativaEntrega;
      p.dhHashTentativaEntrega = d.dhHashTentativaEntrega;
      p.dhHashTentativaEntregaFuso = d.dhHashTentativaEntregaFuso;
      p.UF = d.UF;
      break;
    case teConcFinanceira:
      p.detPag = d.detPag;
      break;
    case teCancGenerico:
      p.tpEventoAut = d.tpEventoAut;
      p.nProtEvento = d.nProtEvento;
      break;
    case teSolicApropCredPres:
      p.gCredPres = d.gCredPres;
      break;
    case teDestItemConsPessoal:
      p.gConsumo = d.gConsumo;
      break;
    case tePerecPerdaRouboFurtoTranspContratAqu:
      p.gPerecimento = d.gPerecimento;
      break;
    case teImobilizacaoItem:
      p.gImobilizacao = d.gImobilizacao;
      break;
    case teSolicApropCredCombustivel:
      p.gConsumoComb = d.gConsumoComb;
      break;
    case teSolicApropCredBensServicos:
      p.gCredito = d.gCredito;
      break;
    case teVinculacaoPagamento:
      p.nProt = d.nProt;
      p.gPgto = d.gPgto;
      break;
    // A type without a case goes out with the common fields alone. A new type with fields of its
    // own needs a case, as nothing here reports a field left behind.
    default:
      break;
  }
}

// Cuts the XML declaration off a text; the declaration goes to declaracao when it had one.
std::string SemDeclaracao(const std::string& xml, std::string& declaracao) {
  // Leading blanks are skipped only to find the declaration; a text that is blank or has none
  // comes back unchanged, blanks included.
  std::size_t ini = xml.find_first_not_of(" \t\r\n");
  if (ini == std::string::npos || xml.compare(ini, 5, "<?xml") != 0) return xml;
  std::size_t fim = xml.find("?>", ini);
  if (fim == std::string::npos) return xml;
  // The first declaration found is kept and later ones are just cut, so a batch of several signed
  // events ends up with a single one at its head.
  if (declaracao.empty()) declaracao = xml.substr(ini, fim + 2 - ini);
  return xml.substr(fim + 2);
}

// Whether a result answers the event: the same key, and the same type and sequence where the
// result names them (a rejection may leave them out).
bool Responde(const TRetInfEvento& r, const TInfEvento& e, bool exato) {
  if (ChaveLimpa(r.chNFe) != ChaveLimpa(e.chNFe)) return false;
  if (exato) return r.tpEvento == e.tpEvento && r.nSeqEvento == e.nSeqEvento;
  // For an event of sequence 2, a result with an unmapped type and sequence 0 is accepted, while
  // one that names sequence 1 is refused.
  return (r.tpEvento == e.tpEvento || r.tpEvento == teNaoMapeado) && (r.nSeqEvento == e.nSeqEvento || r.nSeqEvento == 0);
}

}  // namespace

TNFeEnvEvento::TNFeEnvEvento(TRAVuZEv* AOwner, TEventoNFe& AEvento)
    : TEnvEventoDFe(AOwner), FEvento(AEvento) {}

TNFeEnvEvento::~TNFeEnvEvento() = default;

void TNFeEnvEvento::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeEvento;
  FPLayout = TLayOut::LayNFeEvento;
  // Together with the answer, the signed texts of an earlier batch have to go, since only their
  // position ties them to an event.
  LimparResposta();
  FCNPJ.clear();
  FIE.clear();
  FEventosAssinados.clear();
}

void TNFeEnvEvento::DefinirServicoEAction() {
  DefinirServicoEActionPadrao("NFeRecepcaoEvento4", "nfeRecepcaoEvento", "RecepcaoEvento");
}

void TNFeEnvEvento::DefinirURL() {
  if (FEvento.Evento.Count() == 0) {
    GerarException("Nenhum Evento adicionado ao Lote");
    return;
  }
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  // The first event speaks for the whole batch: its key, type and environment decide where
  // everything is sent. Events for different authorities or environments therefore need separate
  // batches.
  const TInfEvento& ev = FEvento.Evento.Items(0)->InfEvento;

  FPLayout = TLayOut::LayNFeEvento;
  double versao = VersaoDFToDbl(c.Geral().VersaoDF());
  FCNPJ = ev.CNPJ;
  FTpAmb = ev.tpAmb;
  FIE = ev.detEvento.IE;
  // Model and state are read from the note's key and not from the settings, so an event can
  // concern a note issued in another state.
  const std::string modelo = ModeloDFToPrefixo(ObterModeloDF(ev.chNFe));
  const std::string ufChave = CodigoParaUF(ExtrairUFChaveAcesso(ev.chNFe));

  std::string autorizador;
  // Contingency forms of emission replace the state's authority with the virtual one. This is a
  // starting value, which the event type may still override below.
  switch (c.Geral().FormaEmissao()) {
    case TZUReTipoEmissao::teSVCAN: autorizador = "SVC-AN"; break;
    case TZUReTipoEmissao::teSVCRS: autorizador = "SVC-RS"; break;
    default: autorizador = ufChave; break;
  }

  const TZUReTipoEvento t = ev.tpEvento;
  // This case keeps the authority chosen above and changes only the layout; it depends on the
  // configured state and model, not on those in the key.
  if (t == teEPECNFe && c.WebServices().UFCodigo() == 35 && c.Geral().ModeloDF() == TdfeModeloDF::moNFCe) {
    FPLayout = TLayOut::LayNFCeEPEC;
  } else {
    // Only the issuer's own events go to the authority of the note; the others to the
    // national environment, unless the table names SVRS.
    switch (InfoTipoEvento(t).Autoridade) {
      case TAutoridadeEvento::aeDaNota:
        break;
      case TAutoridadeEvento::aeNacional:
        FPLayout = TLayOut::LayNFeEventoAN;
        autorizador = "AN";
        break;
      case TAutoridadeEvento::aeSVRS:
        FPLayout = TLayOut::LayNFeEvento;
        autorizador = "SVRS";
        break;
      case TAutoridadeEvento::aeSVRSNaNFe:
        FPLayout = TLayOut::LayNFeEvento;
        // Here the configured model decides. For anything but NF-e the state of the key is set
        // again, which also undoes a contingency choice: a key from SP under SVC-AN goes to "SP".
        autorizador = c.Geral().ModeloDF() == TdfeModeloDF::moNFe ? std::string("SVRS") : ufChave;
        break;
    }
  }

  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  RAVuZEv().TZUReDFe::LerServicoDeParams(modelo, autorizador, FTpAmb, LayOutToServico(FPLayout), versao, FPURL,
                                        FPServico, FPSoapAction);
  // Formatted after the lookup, to which versao was passed. The text, such as "1.00" for 1, later
  // serves as the writer's version, as the versao of each detEvento checked and as the source of
  // the schema version.
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

// Leaves the signed and validated batch in FPDadosMsg, or throws. The steps run from cheap to
// costly: layout and calendar checks come first, so that a refused event stops the batch before
// the certificate is used.
void TNFeEnvEvento::DefinirDadosMsg() {
  TRAVuZEv& comp = RAVuZEv();
  TConfiguracoesNFe& c = ConfiguracoesNFe();

  // An event whose detail the writer cannot write would leave the authority an evento without
  // detail: refused here, before anything is signed or sent.
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    const TInfEvento& ev = FEvento.Evento.Items(i)->InfEvento;
    if (!TEventoNFe::PossuiLeiauteDetalhe(ev.tpEvento))
      throw ERAVuZEvException("Evento " + ev.TipoEvento() +
                              (ev.DescEvento().empty() ? std::string() : " (" + ev.DescEvento() + ")") +
                              " não pode ser enviado: não há leiaute para o seu detalhe (detEvento)");
  }

  // Each event is judged at its own date, for the environment it goes to: an event the
  // authority no longer receives is not sent, and its schemas are those of its day's package.
  std::vector<std::string> pacotes;
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    const TInfEvento& ev = FEvento.Evento.Items(i)->InfEvento;
    // An event without a date is judged as if it happened now, in the component's time zone.
    const TDateTime data = ev.dhEvento != 0 ? DataHoraComoEscrita(ev.dhEvento, ev.dhEventoFuso)
                                            : DataHoraAtualTimeZone(comp);
    const std::string descricao = "evento " + ev.TipoEvento() + " da chave " + ev.chNFe;
    const TLinhaCalendario& leiaute =
        comp.LeiauteEmVigor(TRAVuZEv::DocumentoDoModelo(ObterModeloDF(ev.chNFe) == TdfeModeloDF::moNFCe ? 65 : 55), FTpAmb, data, descricao);
    if (!leiaute.Regras.EventoOferecido(ev.TipoEvento()))
      throw ERAVuZEvException("Evento " + ev.TipoEvento() +
                              (ev.DescEvento().empty() ? std::string() : " (" + ev.DescEvento() + ")") +
                              " não é mais recebido pela autoridade a partir de " +
                              comp.Calendario().EventoRetiradoDesde(leiaute, ev.TipoEvento()).InicioTexto() + " (" +
                              leiaute.NomeDocumento() + ", " + NomeAmbiente(FTpAmb) + "): não foi enviado");
    // One folder is added per event, in event order; the detail validation below reads pacotes by
    // the same index.
    pacotes.push_back(comp.PastaDoPacote(leiaute, descricao));
  }

  // The XML is written from a separate object, so copying and writing leave the events in FEvento
  // as they were, apart from the id handed back at the end.
  TEventoNFe w;
  w.idLote = FidLote;
  std::vector<TSchemaNFe> esquemas;
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    const TInfEvento& de = FEvento.Evento.Items(i)->InfEvento;
    CopiarEvento(de, w.Evento.New()->InfEvento, FTpAmb);
    // Filled in step with the copies, so index i means the same event in w, esquemas and pacotes.
    esquemas.push_back(SchemaDoDetalhe(de.tpEvento));
  }
  w.Versao = FPVersaoServico;
  AjustarOpcoesWriter(w.Opcoes());
  // The dates carry the offsets of the component's time-zone setting.
  TimeZoneConf().Assign(c.WebServices().TimeZoneConf());
  // Version, options and time zone are set before this call because they shape the text it writes.
  w.GerarXml();

  // Each evento is signed on its own.
  const std::string& envio = w.XmlEnvio();
  // The space after the name keeps an element whose name merely begins with evento from matching.
  // What stands before this point is the opening of the batch and is put back unsigned.
  const std::size_t inicioEventos = envio.find("<evento ");
  if (inicioEventos == std::string::npos) throw ERAVuZEvException("Lote de Eventos sem evento");
  const std::string cabecalho = envio.substr(0, inicioEventos);
  std::size_t fimLote = envio.size();
  // The scan runs on to the last closing tag of the batch, whose twelve characters are compared
  // without regard to case. If there is none, the text is taken to its end.
  for (std::size_t p = 0; (p = envio.find("</", p)) != std::string::npos; ++p)
    if (SameText(std::string_view(envio).substr(p, 12), "</envEvento>")) fimLote = p;
  std::string restante = envio.substr(inicioEventos, fimLote - inicioEventos);

  std::string declaracao;
  std::string assinados;
  FEventosAssinados.clear();
  // Each pass cuts one event off the front, up to and including its nine-character closing tag,
  // until no closing tag is left. Two events thus give two passes and two entries in
  // FEventosAssinados.
  for (std::size_t fim = restante.find("</evento>"); fim != std::string::npos; fim = restante.find("</evento>")) {
    const std::string parte = restante.substr(0, fim + 9);
    restante.erase(0, fim + 9);
    AssinarXML(parte, "evento", "infEvento", "Falha ao assinar o Envio de Evento ");
    // AssinarXML leaves its result in FPDadosMsg, which the next pass overwrites, so the text is
    // taken out at once.
    std::string assinado = SemDeclaracao(FPDadosMsg, declaracao);
    FEventosAssinados.push_back(assinado);
    assinados += assinado;
  }
  // The closing tag is written anew because the cut at fimLote left it out. Only now does
  // FPDadosMsg hold the whole batch and not just the last signed event.
  FPDadosMsg = declaracao + cabecalho + assinados + "</envEvento>";

  // The whole message against the batch schema.
  FPMsg.clear();
  const double versaoServico = StrToFloatDef(FPVersaoServico, 0);
  // The batch envelope is of the first event's package.
  const std::string arqSchema = comp.GerarNomeArqSchema(FPLayout, versaoServico, pacotes.front());
  if (!comp.SSL().Validar(FPDadosMsg, arqSchema, FPMsg)) {
    if (FPMsg.empty()) FPMsg = "Schema do Evento não foi definido";
    throw ERAVuZEvException("Falha na validação da Mensagem do Evento: " + FPMsg);
  }

  // Each event's detail against its own type's schema, whatever the other events are.
  const TZUReXmlNode* raiz = w.Document().Root();
  // The details come from the writer's tree, which matches the signed text in content and order
  // but needs no second parsing.
  const TZUReXmlNodeArray eventos = raiz ? raiz->Childrens().FindAll("evento") : TZUReXmlNodeArray{};
  for (std::size_t i = 0; i < eventos.size() && i < esquemas.size(); ++i) {
    const TZUReXmlNode* inf = eventos[i]->Childrens().Find("infEvento");
    const TZUReXmlNode* det = inf ? inf->Childrens().Find("detEvento") : nullptr;
    if (!det) throw ERAVuZEvException("Falha na validação dos dados do Evento: Schema do Evento não foi definido");
    // InnerXml gives only the children, so the element is rebuilt around them with its version and
    // namespace to stand as a document of its own.
    const std::string detalhe = "<detEvento versao=\"" + FPVersaoServico + "\" xmlns=\"" + NAMESPACE_NFE + "\">" +
                                det->InnerXml() + "</detEvento>";
    std::string arqDetalhe;
    const TInfEvento& ev = w.Evento.Items(static_cast<int>(i))->InfEvento;
    // For EPEC the file name is put together here from the package folder, the schema name, the
    // model prefix and the version, ending in "_v1.00.xsd" for version "1.00". With a version of 0
    // the name stays empty.
    if (esquemas[i] == TSchemaNFe::schEnvEPEC) {
      // The EPEC detail of an NF-e and of an NFC-e differ: the model of the note's key decides.
      if (versaoServico != 0)
        arqDetalhe = IncluirSeparador(pacotes[i]) + SchemaEventoToStr(esquemas[i]) +
                     ModeloDFToPrefixo(ObterModeloDF(ev.chNFe)) + "_v" + FPVersaoServico + ".xsd";
    } else {
      arqDetalhe = comp.GerarNomeArqSchemaEvento(esquemas[i], versaoServico, pacotes[i]);
    }
    std::string msg;
    if (!comp.SSL().Validar(detalhe, arqDetalhe, msg)) {
      FPMsg = msg;
      throw ERAVuZEvException("Falha na validação dos dados do Evento: " + msg);
    }
  }

  // The ids exist only in the written copies until now. TratarResposta needs them on the events
  // themselves, to name the files.
  for (int i = 0; i < FEvento.Evento.Count() && i < w.Evento.Count(); ++i)
    FEvento.Evento.Items(i)->InfEvento.id = w.Evento.Items(i)->InfEvento.id;
}

void TNFeEnvEvento::DefinirDadosIntegrador() {
  TNFeWebService::DefinirDadosIntegrador();
  std::shared_ptr<TZUReIntegrador> integrador = RAVuZEv().Integrador();
  if (!integrador) return;
  TNotasFiscais& notas = RAVuZEv().NotasFiscais();
  // Only the first event and the first loaded note are looked at: the parameters describe that
  // note and are left out when no note is loaded or the first event is no cancellation.
  if (FEvento.Evento.Count() > 0 && FEvento.Evento.Items(0)->InfEvento.tpEvento == teCancelamento &&
      notas.Count() > 0) {
    const TNFe& nfe = notas.Items(0)->NFe();
    integrador->SetParametro("versaoDados", FormatFloatFixed(nfe.infNFe.Versao, 2));
    integrador->SetParametro("NumeroNFCe", UpperCase(LimparChaveAcesso(nfe.infNFe.ID)));
    // In this pattern mm is the month and nn the minutes.
    integrador->SetParametro("DataHoraNFCeGerado", FormatDateTime("yyyymmddhhnnss", nfe.Ide.dEmi));
    integrador->SetParametro("ValorNFCe", FormatFloatFixed(nfe.Total.ICMSTot.vNF.ToDouble(), 2));
  }
  integrador->SetMetodo("RecepcaoEvento", ConfiguracoesNFe().WebServices().AmbienteCodigo() == 2);
}

bool TNFeEnvEvento::TratarResposta() {
  FEvento.idLote = FidLote;
  ExtrairRetWS({"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"}, {"retEnvEvento"});
  VerificarSemResposta();

  TRetEventoNFe& ret = *FEventoRetorno;
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(RetWSNo());
  GuardarResposta();
  // Any other batch status ends here with false, before a single event has received a result.
  if (FcStat != 128) return false;

  TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
  // One flag per result, so that a result already given to one event is not given to another with
  // the same key.
  std::vector<bool> usado(static_cast<std::size_t>(ret.retEvento.Count()), false);
  std::exception_ptr falhaAoGravar;
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    TInfEventoCollectionItem& item = *FEvento.Evento.Items(i);
    const TInfEvento& ev = item.InfEvento;

    // Each answer belongs to one event: the same key may carry several events of a batch.
    int achado = -1;
    // The exact pass comes first, so the order of the results does not matter: if sequences 1 and
    // 2 of one key are answered in reverse, each still finds its own. Only an event without an
    // exact match tries the looser rule, which takes the first unused result that fits.
    for (bool exato : {true, false}) {
      for (int j = 0; j < ret.retEvento.Count() && achado < 0; ++j)
        if (!usado[static_cast<std::size_t>(j)] && Responde(ret.retEvento.Items(j)->RetInfEvento, ev, exato))
          achado = j;
      if (achado >= 0) break;
    }
    // An event without an answer keeps the result it had and does not stop the others.
    if (achado < 0) continue;
    usado[static_cast<std::size_t>(achado)] = true;

    TRetInfEvento& res = ret.retEvento.Items(achado)->RetInfEvento;
    TRetInfEvento& destino = item.RetInfEvento;
    // The assignment below replaces the whole result, so the XML and file name already held by the
    // event are set aside and put back. An event that is then rejected keeps them.
    const std::string xmlAnterior = destino.XML;
    const std::string nomeAnterior = destino.NomeArquivo;
    destino = res;
    destino.XML = xmlAnterior;
    destino.NomeArquivo = nomeAnterior;

    // Only these three statuses lead to a processed event; for others the result copied above is
    // all that remains.
    if (res.cStat != 135 && res.cStat != 136 && res.cStat != 155) continue;

    // The processed event is kept before it is saved: the authority has registered it, so a
    // file that cannot be written must not cost it, nor the results of the events after it.
    const std::size_t n = static_cast<std::size_t>(i);
    // The position among the signed texts equals the position in FEvento. The size check yields an
    // empty text instead of reading past the end.
    const std::string enviado = n < FEventosAssinados.size() ? FEventosAssinados[n] : std::string();
    const std::string proc = MontarProcEventoDFe(
        kNomesProcEventoNFe, RAVuZEv().LerVersaoDeParams(TLayOut::LayNFeEvento), enviado, res.XML);
    // The first two characters of the id are cut off, so "ID1234" gives "1234-procEventoNFe.xml".
    const std::string nome = OnlyAlphaNum(ev.id.size() > 2 ? ev.id.substr(2) : ev.id) + "-procEventoNFe.xml";
    try {
      GuardarProcEvento(arquivos, proc, nome, ev, res, destino);
    } catch (...) {
      // Only the first failure is kept, and the loop goes on.
      if (!falhaAoGravar) falhaAoGravar = std::current_exception();
    }
  }
  // Raised once all results are in place: a caller that catches it can still read them from the
  // events.
  if (falhaAoGravar) std::rethrow_exception(falhaAoGravar);
  // True speaks for the batch alone. An event refused within it shows that only in the cStat of
  // its own RetInfEvento.
  return true;
}

// Batches sent under the same idLote get the same prefix.
std::string TNFeEnvEvento::GerarPrefixoArquivo() { return std::to_string(FidLote); }

}  // namespace tarvo::nfe
