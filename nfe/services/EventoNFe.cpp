/*
 * Writes a batch of NF-e events as an envEvento tree. GerarXml walks the batch, GerarEvento gives
 * each event its id and GerarInfEvento writes the common fields, then GerarDetEvento picks the
 * detail by event type and hands the larger ones to their own methods. The event-type table read
 * through InfoTipoEvento decides whether a detail exists, whether it keeps its accents and how the
 * file is named, so it must agree with the switch in GerarDetEvento. Bad content is mostly
 * reported through alerts while the writing goes on.
 */
#include "nfe/services/EventoNFe.h"

#include <string_view>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"

namespace tarvo::nfe {

namespace {

using T = TZUReTipoCampo;
using enum TZUReTipoEvento;

// Written by GerarAtorInteressado, and only when the authorisation is granted.
constexpr const char* kCondUsoAtorInteressado =
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e";

constexpr const char* kMsgConteudoInvalido = "Conteúdo inválido";

// Hands the node over to its parent; the caller's pointer is empty afterwards.
void Anexar(TZUReXmlNode& pai, std::unique_ptr<TZUReXmlNode> no) { pai.AppendChild(std::move(no)); }

// The date and time with the offset it was read with (the reader keeps the clock as written,
// "Z" included), or for a new event the state's offset at that moment; empty for no date, so
// that a required field without one is reported rather than written as 1899.
std::string DataHoraComFuso(TDateTime dt, const std::string& fuso, std::string_view uf) {
  if (dt == 0) return {};
  // The clock takes 19 characters and an offset such as -03:00 six more, which makes the 25 that
  // fields like dhEntrega demand. An offset that was read wins over the one computed for the
  // state.
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt) + (fuso.empty() ? GetUTC(uf, dt) : fuso);
}
// For callers that hold the numeric state code: 35, for instance, becomes SP before the offset is
// looked up.
std::string DataHoraComFuso(TDateTime dt, const std::string& fuso, int cUF) {
  return DataHoraComFuso(dt, fuso, SiglaDaUF(cUF));
}

// GerarInfEvento uses this to leave the recipient's document uncut, because the series in the key
// speaks of the issuer.
bool EhManifestacao(TZUReTipoEvento t) {
  return t == teManifDestConfirmacao || t == teManifDestCiencia || t == teManifDestDesconhecimento ||
         t == teManifDestOperNaoRealizada;
}

// Restores the accents option when the detail is written, also when an exception unwinds it.
class TGuardaAcentos {
public:
  explicit TGuardaAcentos(TZUReXmlWriterOptions& opcoes) : FOpcoes(opcoes), FValor(opcoes.RetirarAcentos) {}
  ~TGuardaAcentos() { FOpcoes.RetirarAcentos = FValor; }
  TGuardaAcentos(const TGuardaAcentos&) = delete;
  TGuardaAcentos& operator=(const TGuardaAcentos&) = delete;

private:
  // A reference to the writer's own options, so these must outlive the guard.
  TZUReXmlWriterOptions& FOpcoes;
  bool FValor;
};

}  // namespace

// One form of the key for the file name, the event id and the model test of the EPEC. Upper case
// matters because a key may hold letters, and the same key typed in two ways has to give the same
// id.
std::string ChaveLimpa(const std::string& chave) { return UpperCase(LimparChaveAcesso(chave)); }

TCartaCorrecao::TCartaCorrecao() : FCCe(std::make_unique<TEventoNFe>()) {}
TCartaCorrecao::~TCartaCorrecao() = default;

TEventoNFe::TEventoNFe() = default;
TEventoNFe::~TEventoNFe() = default;

// Answered from the event-type table, not from the switch in GerarDetEvento: a type marked there
// with a detail also needs a case in that switch.
bool TEventoNFe::PossuiLeiauteDetalhe(TZUReTipoEvento t) {
  return InfoTipoEvento(t).Detalhe != TDetalheEvento::deNenhum;
}

bool TEventoNFe::DetalheComAcentos(TZUReTipoEvento t) {
  return InfoTipoEvento(t).Detalhe == TDetalheEvento::deComAcentos;
}

std::string TEventoNFe::ObterNomeArquivo(TZUReTipoEvento ATipoEvento) const {
  const TTipoEventoInfo& t = InfoTipoEvento(ATipoEvento);
  // A type without a file suffix in the table has no file name at all, and this raises instead of
  // returning an empty one.
  if (t.Arquivo.empty()) throw EventoException("Obter nome do arquivo de Evento não Implementado!");
  // Named after the batch: idLote 7 gives 7 followed by the suffix. The other types are named
  // after the key of the first event, whatever else the batch holds.
  if (t.NomeArquivo == TNomeArquivoEvento::aLote) return std::to_string(idLote) + std::string(t.Arquivo);
  // The key as typed may carry spaces, dots or worse: only its letters and digits name a file.
  const std::string chave = Evento.Count() > 0 ? ChaveLimpa(Evento.Items(0)->InfEvento.chNFe) : std::string();
  return chave + std::string(t.Arquivo);
}

// Rebuilds the document from the current batch. It returns true whatever was found wrong on the
// way, so the caller has to look at ListaDeAlertas.
bool TEventoNFe::GerarXml() {
  // Alerts and tree of an earlier run go first, or they would mix with those of this one.
  ListaDeAlertas.clear();
  Document().Clear();

  TNo raiz = CreateElement("envEvento", NAMESPACE_NFE);
  raiz->SetAttribute("versao", Versao);
  Anexar(*raiz, AddNode(T::tcInt64, "#1", "idLote", 1, 15, 1, static_cast<long long>(idLote), "Numero do Lote"));
  for (int i = 0; i < Evento.Count(); ++i) Anexar(*raiz, GerarEvento(*Evento.Items(i)));
  // The limit is tested after the loop and cuts nothing: a batch of 21 is written whole and
  // reported.
  AlertaLimite("evento", Evento.Count(), 20);
  // The document takes the tree over here, so raiz must not be used below, and the text to send is
  // stored only once the root is in place.
  DefinirRaiz(std::move(raiz));
  GuardarXmlEnvio();
  return true;
}

// Changes the item as well as writing it: the id computed here stays in InfEvento.
TEventoNFe::TNo TEventoNFe::GerarEvento(TInfEventoCollectionItem& AItem) {
  TInfEvento& ev = AItem.InfEvento;
  // Two digits at least: 1 becomes 01 and 10 stays 10. A negative number skips the padding and is
  // written as it is.
  const std::string seq = ev.nSeqEvento >= 0 && ev.nSeqEvento < 10 ? "0" + std::to_string(ev.nSeqEvento)
                                                                   : std::to_string(ev.nSeqEvento);
  // The prefix of 2 characters, the type code of 6, the key of 44 and the sequence of 2 make the
  // 54 tested below; a key one digit short gives 53 and an alert. It has to be set before
  // GerarInfEvento, which copies it into the Id attribute.
  ev.id = "ID" + ev.TipoEvento() + ChaveLimpa(ev.chNFe) + seq;
  if (ev.id.size() < 54) wAlerta("HP07", "ID", "", "ID de Evento inválido");

  TNo evento = CreateElement("evento", NAMESPACE_NFE);
  evento->SetAttribute("versao", Versao);
  Anexar(*evento, GerarInfEvento(ev));
  // An event not yet signed has an empty URI and is written without a signature. When there is
  // one, it follows infEvento.
  if (!AItem.signature.URI.empty()) Anexar(*evento, GerarSignature(AItem.signature));
  return evento;
}

// Writes the fields common to all types, then the detail. The order of the calls is the order of
// the elements.
TEventoNFe::TNo TEventoNFe::GerarInfEvento(TInfEvento& ev) {
  // These types have codes and schemas but no detail layout: an evento without its infEvento,
  // which no schema accepts. The event service refuses them before anything is written.
  const TTipoEventoInfo& tipo = InfoTipoEvento(ev.tpEvento);
  // Only types with a schema but no detail stop here; one with neither goes on and is reported at
  // the end of the method.
  if (!tipo.Esquema.empty() && tipo.Detalhe == TDetalheEvento::deNenhum) {
    wAlerta("HP17", "detEvento", "", "Evento " + ev.TipoEvento() + " sem leiaute de detalhe");
    return nullptr;
  }

  TNo inf = CreateElement("infEvento");
  inf->SetAttribute("Id", ev.id);
  TCamposEventoDFe campos;
  campos.cOrgao = ev.cOrgao();
  campos.tpAmb = ev.tpAmb;
  campos.Documento = UpperCase(OnlyAlphaNum(ev.CNPJ));
  // With no document given, the author is taken to be the issuer found in the key.
  if (campos.Documento.empty()) campos.Documento = ExtrairCNPJCPFChaveAcesso(ev.chNFe);
  const int serie = ExtrairSerieChaveAcesso(ev.chNFe);
  // A key of an issuer without CNPJ holds the CPF after three zeros; the manifestations come
  // from the recipient, whose document the key does not hold.
  if (campos.Documento.size() == 14 && serie >= 910 && serie <= 969 && !EhManifestacao(ev.tpEvento))
    campos.Documento = campos.Documento.substr(3, 11);
  // GerarCamposEvento works on names passed as data, so the NF-e tag of the key and its alert text
  // are supplied here.
  campos.TagChave = "chNFe";
  campos.Chave = ev.chNFe;
  campos.AlertaChave = "Chave de NF-e inválida";
  // The state of cOrgao supplies the offset when the event brings none of its own.
  campos.dhEvento = DataHoraComFuso(ev.dhEvento, ev.dhEventoFuso, campos.cOrgao);
  campos.tpEvento = ev.TipoEvento();
  campos.nSeqEvento = ev.nSeqEvento;
  GerarCamposEvento(*inf, campos);
  Anexar(*inf, AddNode(T::tcStr, "HP16", "verEvento", 1, 4, 1, Versao));

  if (PossuiLeiauteDetalhe(ev.tpEvento)) {
    if (DetalheComAcentos(ev.tpEvento)) {
      // The guard must come before the option is changed, since it remembers the value found at
      // that moment. The end of this block restores it, so the events that follow are written with
      // the caller's setting.
      TGuardaAcentos guarda(Opcoes());
      Opcoes().RetirarAcentos = false;
      Anexar(*inf, GerarDetEvento(ev));
    } else {
      Anexar(*inf, GerarDetEvento(ev));
    }
  } else {
    // Reached by a type with neither schema nor detail: infEvento is still returned, without its
    // detEvento.
    wAlerta("HP17", "detEvento", "", "Evento " + ev.TipoEvento() + " sem leiaute de detalhe");
  }
  return inf;
}

// The author fields shared by several details. With AutorFixo the author type is written as 1 and
// d.tpAutor is ignored; GerarAtorInteressado is the one caller that passes false.
void TEventoNFe::GerarAutor(TZUReXmlNode& det, const TDetEvento& d, bool AutorFixo) {
  Anexar(det, AddNode(T::tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
  Anexar(det, AddNode(T::tcStr, "HP21", "tpAutor", 1, 1, 1, AutorFixo ? std::string("1") : TipoAutorToStr(d.tpAutor)));
  Anexar(det, AddNode(T::tcStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
}

// Each case adds its elements in the order they are to appear, so moving a line changes the XML.
// In the AddNode calls the two numbers after the tag are the shortest and longest size, and the
// next one tells a required field (1) from an optional one (0).
TEventoNFe::TNo TEventoNFe::GerarDetEvento(const TInfEvento& ev) {
  const TDetEvento& d = ev.detEvento;
  TNo det = CreateElement("detEvento");
  det->SetAttribute("versao", Versao);

  // The tax-reform descriptions run up to 98 characters, beyond the 60 of the older events.
  auto descricao = [&](const char* id) {
    Anexar(*det, AddNode(T::tcStr, id, "descEvento", 4, 100, 1, ev.DescEvento()));
  };

  switch (ev.tpEvento) {
    case teCCe:
      descricao("HP19");
      Anexar(*det, AddNode(T::tcStr, "HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao));
      Anexar(*det, AddNode(T::tcStr, "HP20a", "xCondUso", 1, 5000, 1, d.xCondUso()));
      break;

    case teCancelamento:
      descricao("HP19");
      Anexar(*det, AddNode(T::tcStr, "HP20", "nProt", 15, 15, 1, d.nProt));
      Anexar(*det, AddNode(T::tcStr, "HP21", "xJust", 15, 255, 1, d.xJust));
      break;

    case teManifDestConfirmacao:
    case teManifDestCiencia:
      descricao("HP19");
      break;

    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada:
      descricao("HP19");
      // The reason is optional when the recipient does not know the operation and required when
      // the operation did not take place.
      Anexar(*det, AddNode(T::tcStr, "HP20", "xJust", 15, 255,
                           ev.tpEvento == teManifDestDesconhecimento ? 0 : 1, d.xJust));
      break;

    case teEPECNFe:
      descricao("HP19");
      GerarEPEC(*det, ev);
      break;

    case tePedProrrog1:
    case tePedProrrog2:
      descricao("HP19");
      Anexar(*det, AddNode(T::tcStr, "HP20", "nProt", 15, 15, 1, d.nProt));
      for (const auto& item : d.itemPedido) {
        TNo no = CreateElement("itemPedido");
        // The item number is an attribute, and only the quantity is an element of its own.
        no->SetAttribute("numItem", std::to_string(item->numItem));
        Anexar(*no, AddNode(T::tcDe2, "HP22", "qtdeItem", 1, 15, 1, item->qtdeItem));
        Anexar(*det, std::move(no));
      }
      AlertaLimite("itemPedido", d.itemPedido.Count(), 990);
      break;

    case teCanPedProrrog1:
    case teCanPedProrrog2:
      descricao("HP19");
      // 54 is the length of the id GerarEvento builds: this field holds the id of the extension
      // request being cancelled.
      Anexar(*det, AddNode(T::tcStr, "HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado));
      Anexar(*det, AddNode(T::tcStr, "HP21", "nProt", 15, 15, 1, d.nProt));
      break;

    case teCancSubst:
      descricao("HP19");
      GerarAutor(*det, d, true);
      Anexar(*det, AddNode(T::tcStr, "HP23", "nProt", 15, 15, 1, d.nProt));
      Anexar(*det, AddNode(T::tcStr, "HP24", "xJust", 15, 255, 1, d.xJust));
      Anexar(*det, AddNode(T::tcStr, "HP25", "chNFeRef", 44, 44, 1, d.chNFeRef, "Chave do DFe"));
      // AddNode is given only the size of the key; whether the key itself is valid is tested here.
      if (!ValidarChave(d.chNFeRef)) wAlerta("HP31", "chNFeRef", "", "Chave de NF-e Refenciada inválida");
      break;

    case teComprEntregaNFe:
      descricao("HP19");
      GerarEntrega(*det, d);
      break;

    case teCancComprEntregaNFe:
      descricao("HP19");
      GerarAutor(*det, d, true);
      Anexar(*det, AddNode(T::tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento));
      break;

    case teAtorInteressadoNFe:
      descricao("HP19");
      GerarAtorInteressado(*det, d);
      break;

    case teInsucessoEntregaNFe:
      descricao("HP19");
      GerarInsucessoEntrega(*det, d);
      break;

    case teCancInsucessoEntregaNFe:
      descricao("HP19");
      // Written one by one instead of through GerarAutor, because this detail has no tpAutor.
      Anexar(*det, AddNode(T::tcInt, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
      Anexar(*det, AddNode(T::tcStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
      Anexar(*det, AddNode(T::tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento));
      break;

    case teConcFinanceira:
      descricao("P19");
      GerarConcFinanceira(*det, d);
      break;

    case teCancConcFinanceira:
      descricao("P19");
      Anexar(*det, AddNode(T::tcStr, "P22", "verAplic", 1, 20, 1, d.verAplic));
      Anexar(*det, AddNode(T::tcStr, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento));
      break;

    case teCancGenerico:
      descricao("HP19");
      Anexar(*det, AddNode(T::tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
      Anexar(*det, AddNode(T::tcStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
      Anexar(*det, AddNode(T::tcStr, "HP22", "tpEventoAut", 6, 6, 1, d.tpEventoAut));
      // Up to 255 characters here, while the other cancellations hold nProtEvento to exactly 15.
      Anexar(*det, AddNode(T::tcStr, "HP23", "nProtEvento", 15, 255, 1, d.nProtEvento));
      break;

    case teVinculacaoPagamento: {
      descricao("P19");
      GerarAutor(*det, d, true);
      Anexar(*det, AddNode(T::tcStr, "P23", "nProt", 15, 15, 1, d.nProt));
      const TgPgtoEvento& g = d.gPgto;
      TNo pg = CreateElement("gPgto");
      pg->SetAttribute("idTransacao", g.idTransacao);
      // Attributes do not pass through AddNode, so the size from 2 to 35 is tested by hand.
      if (g.idTransacao.size() < 2 || g.idTransacao.size() > 35)
        wAlerta("P24", "idTransacao", "", "Identificador da transação com tamanho inválido");
      Anexar(*pg, AddNode(T::tcStr, "P25", "tpMeioPgto", 2, 2, 1, g.tpMeioPgto));
      Anexar(*pg, AddNode(T::tcStr, "P26", "CNPJReceb", 14, 14, 1, g.CNPJReceb, "CNPJ do recebedor"));
      // A second test beyond the size: a text of 14 characters may still be no valid CNPJ.
      if (!ValidarCNPJ(g.CNPJReceb)) wAlerta("P26", "CNPJReceb", "CNPJ do recebedor", kMsgConteudoInvalido);
      Anexar(*pg, AddNode(T::tcStr, "P27", "CNPJBasePSP", 8, 8, 1, g.CNPJBasePSP));
      Anexar(*det, std::move(pg));
      break;
    }

    // These types share their opening fields; GerarReformaTributaria switches on the type again
    // for the rest, so a new one needs a case in both places.
    case tePagIntegLibCredPresAdq:
    case teSolicApropCredPres:
    case teDestItemConsPessoal:
    case tePerecPerdaRouboFurtoTranspContratAqu:
    case teImobilizacaoItem:
    case teSolicApropCredCombustivel:
    case teSolicApropCredBensServicos:
      descricao("P19");
      GerarReformaTributaria(*det, ev);
      break;

    default:
      // Reached only by a type that the table marks with a detail and that has no case above.
      return nullptr;
  }
  return det;
}

// Writes the advance-issue detail, whose shape depends on the model in the key: for model 55 the
// totals sit inside dest, for another model directly under detEvento.
void TEventoNFe::GerarEPEC(TZUReXmlNode& det, const TInfEvento& ev) {
  const TDetEvento& d = ev.detEvento;
  // Cleaned first, because separators in a typed key would shift the position of the model.
  const bool modelo55 = ExtrairModeloChaveAcesso(ChaveLimpa(ev.chNFe)) == "55";

  GerarAutor(det, d, true);
  Anexar(det, AddNode(T::tcStr, "HP23", "dhEmi", 1, 50, 1, DataHoraComFuso(d.dhEmi, d.dhEmiFuso, d.cOrgaoAutor)));
  Anexar(det, AddNode(T::tcStr, "HP24", "tpNF", 1, 1, 1, tpNFToStr(d.tpNF)));
  Anexar(det, AddNode(T::tcStr, "HP25", "IE", 2, 14, 1, d.IE));

  // Model 55 always gets a dest, even an empty one, so that its missing fields are reported.
  // Another model gets it only with a state and some document: a UF alone writes no dest.
  const bool comDestinatario =
      modelo55 || (!Trim(d.dest.UF).empty() && (!Trim(d.dest.CNPJCPF).empty() || !Trim(d.dest.idEstrangeiro).empty()));
  if (comDestinatario) {
    TNo dest = CreateElement("dest");
    Anexar(*dest, AddNode(T::tcStr, "HP27", "UF", 2, 2, 1, d.dest.UF));
    // A foreign id wins over a CNPJ or CPF given with it, and the state EX asks for one even when
    // it is blank.
    if (!Trim(d.dest.idEstrangeiro).empty() || d.dest.UF == "EX") {
      Anexar(*dest, AddNode(T::tcStr, "HP30", "idEstrangeiro", 5, 20, 1, d.dest.idEstrangeiro));
    } else {
      const std::string doc = UpperCase(OnlyAlphaNum(d.dest.CNPJCPF));
      // Only 14 characters count as a CNPJ. Everything else, an empty document included, goes out
      // as a CPF and is reported there.
      if (doc.size() == 14) {
        Anexar(*dest, AddNode(T::tcStr, "HP28", "CNPJ", 14, 14, 1, doc, "CNPJ(MF)"));
        if (!ValidarCNPJ(doc)) wAlerta("HP28", "CNPJ", "CNPJ(MF)", kMsgConteudoInvalido);
      } else {
        Anexar(*dest, AddNode(T::tcStr, "HP29", "CPF", 11, 11, 1, doc, "CPF"));
        if (!ValidarCPF(doc)) wAlerta("HP29", "CPF", "CPF", kMsgConteudoInvalido);
      }
    }
    if (modelo55) {
      Anexar(*dest, AddNode(T::tcStr, "HP31", "IE", 2, 14, 0, d.dest.IE));
      Anexar(*dest, AddNode(T::tcDe2, "HP32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e"));
      Anexar(*dest, AddNode(T::tcDe2, "HP33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS"));
      Anexar(*dest, AddNode(T::tcDe2, "HP34", "vST", 1, 15, 1, d.vST, "Valor TOTAL Icms substituição Tributária"));
    }
    Anexar(det, std::move(dest));
  }
  // The same totals as above but without vST, and placed after dest when there is one.
  if (!modelo55) {
    Anexar(det, AddNode(T::tcDe2, "HP32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e"));
    Anexar(det, AddNode(T::tcDe2, "HP33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS"));
  }
}

// Writes the proof of delivery. Both times fall back on the offset of the state in cOrgaoAutor,
// and a missing one comes out as empty text in a required field.
void TEventoNFe::GerarEntrega(TZUReXmlNode& det, const TDetEvento& d) {
  GerarAutor(det, d, true);
  Anexar(det, AddNode(T::tcStr, "HP23", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega, d.dhEntregaFuso, d.cOrgaoAutor),
                      "Data de emissão"));
  Anexar(det, AddNode(T::tcStr, "HP24", "nDoc", 2, 20, 1, d.nDoc));
  Anexar(det, AddNode(T::tcStr, "HP25", "xNome", 2, 60, 1, d.xNome));
  Anexar(det, AddNode(T::tcDe6, "HP26", "latGPS", 1, 10, 0, d.latGPS));
  Anexar(det, AddNode(T::tcDe6, "HP27", "longGPS", 1, 11, 0, d.longGPS));
  // 28 characters are the Base64 form of a 20-byte SHA-1.
  Anexar(det, AddNode(T::tcStr, "HP28", "hashComprovante", 28, 28, 1, d.hashComprovante));
  Anexar(det, AddNode(T::tcStr, "HP29", "dhHashComprovante", 25, 25, 1,
                      DataHoraComFuso(d.dhHashComprovante, d.dhHashComprovanteFuso, d.cOrgaoAutor), "Data de emissão"));
}

void TEventoNFe::GerarAtorInteressado(TZUReXmlNode& det, const TDetEvento& d) {
  // The author type comes from the event here, since the issuer is not the only one who can send
  // it.
  GerarAutor(det, d, false);
  for (const auto& item : d.autXML) {
    TNo aut = CreateElement("autXML");
    Anexar(*aut, AddNodeCNPJCPF("HP24", "HP25", item->CNPJCPF, true, true));
    Anexar(det, std::move(aut));
  }
  // Every entry of the list has been written by now; more than one is only reported.
  AlertaLimite("autXML", d.autXML.Count(), 1);
  Anexar(det, AddNode(T::tcStr, "HP27", "tpAutorizacao", 1, 1, 0, AutorizacaoToStr(d.tpAutorizacao)));
  // The conditions of use go with a granted authorisation and are left out otherwise.
  if (d.tpAutorizacao == TAutorizacao::taPermite)
    Anexar(det, AddNode(T::tcStr, "HP28", "xCondUso", 1, 255, 1, kCondUsoAtorInteressado));
}

void TEventoNFe::GerarInsucessoEntrega(TZUReXmlNode& det, const TDetEvento& d) {
  Anexar(det, AddNode(T::tcInt, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
  Anexar(det, AddNode(T::tcStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
  // The offset falls back on d.UF in this detail, not on cOrgaoAutor as in the proof of delivery.
  Anexar(det, AddNode(T::tcStr, "P30", "dhTentativaEntrega", 1, 50, 1, DataHoraComFuso(d.dhTentativaEntrega, d.dhTentativaEntregaFuso, d.UF)));
  Anexar(det, AddNode(T::tcInt, "P31", "nTentativa", 3, 3, 0, d.nTentativa));
  Anexar(det, AddNode(T::tcStr, "P32", "tpMotivo", 1, 1, 1, TpMotivoToStr(d.tpMotivo)));
  // The free text belongs to the reason "other"; with another reason it is left out even when
  // filled.
  if (d.tpMotivo == TtpMotivo::tmOutro)
    Anexar(det, AddNode(T::tcStr, "P33", "xJustMotivo", 25, 250, 0, d.xJustMotivo));
  Anexar(det, AddNode(T::tcDe6, "P34", "latGPS", 1, 10, 0, d.latGPS));
  Anexar(det, AddNode(T::tcDe6, "P35", "longGPS", 1, 11, 0, d.longGPS));
  // The layout counts the 20 bytes of the SHA-1; written in Base64 they are 28 characters.
  Anexar(det, AddNode(T::tcStr, "P36", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega));
  // Optional, unlike the hash above: with no date DataHoraComFuso gives an empty text.
  Anexar(det, AddNode(T::tcStr, "P37", "dhHashTentativaEntrega", 25, 25, 0,
                      DataHoraComFuso(d.dhHashTentativaEntrega, d.dhHashTentativaEntregaFuso, d.UF)));
}

// Writes one detPag per payment, in list order. The two establishment groups inside it are
// independent: a payment may have both, one or neither.
void TEventoNFe::GerarConcFinanceira(TZUReXmlNode& det, const TDetEvento& d) {
  Anexar(det, AddNode(T::tcStr, "P20", "verAplic", 1, 20, 1, d.verAplic));
  for (const auto& p : d.detPag) {
    TNo pag = CreateElement("detPag");
    Anexar(*pag, AddNode(T::tcStr, "P22", "indPag", 1, 1, 0, IndicadorPagamentoToStr(p->indPag),
                         "Indicador da forma de pagamento"));
    Anexar(*pag, AddNode(T::tcStr, "P23", "tPag", 2, 2, 1, FormaPagamentoToStr(p->tPag), "Forma de Pagamento"));
    Anexar(*pag, AddNode(T::tcStr, "P24", "xPag", 2, 60, 0, p->xPag, "Descrição da forma de Pagamento"));
    Anexar(*pag, AddNode(T::tcDe2, "P25", "vPag", 1, 15, 1, p->vPag, "Valor do Pagamento"));
    // Optional in the layout: a payment without its date leaves the element out rather than
    // writing the zero date.
    if (p->dPag != 0)
      Anexar(*pag, AddNode(T::tcDat, "P26", "dPag", 10, 10, 1, Variant::FromDateTime(p->dPag),
                           "Data de pagamento do Documento de Arrecadação"));
    // Either field opens the group and both are then required, so a CNPJ without its state is
    // reported instead of dropped. The institution, card brand and authorisation are written only
    // inside this group.
    if (!p->CNPJPag.empty() || !p->UFPag.empty()) {
      Anexar(*pag, AddNode(T::tcStr, "P28", "CNPJPag", 14, 14, 1, p->CNPJPag, "CNPJ Transacional do Pagamento"));
      Anexar(*pag, AddNode(T::tcStr, "P29", "UFPag", 2, 2, 1, p->UFPag,
                           "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido"));
      Anexar(*pag, AddNode(T::tcStr, "P30", "CNPJIF", 14, 14, 0, p->CNPJIF,
                           "CNPJ da instituição financeira, de pagamento, adquirente ou subadquirente."));
      Anexar(*pag, AddNode(T::tcStr, "P31", "tBand", 2, 2, 0, BandeiraCartaoToStr(p->tBand),
                           "Bandeira da Operadora de Cartão"));
      Anexar(*pag, AddNode(T::tcStr, "P32", "cAut", 1, 128, 0, p->cAut, "Número da Autorização"));
    }
    // The same rule for the receiving side: one of the two fields is enough to make both required.
    if (!p->CNPJReceb.empty() || !p->UFReceb.empty()) {
      Anexar(*pag, AddNode(T::tcStr, "P28", "CNPJReceb", 14, 14, 1, p->CNPJReceb, "CNPJ do beneficiário do pagamento"));
      Anexar(*pag, AddNode(T::tcStr, "P29", "UFReceb", 2, 2, 1, p->UFReceb,
                           "UF do CNPJ do estabelecimento beneficiário do pagamento."));
    }
    Anexar(det, std::move(pag));
  }
  AlertaLimite("dePag", d.detPag.Count(), 100);
}

// Writes the author fields common to the tax-reform events, then the item groups of the type.
// Three of the lists differ only in their tags and share itensComEstoque, as does a fourth that
// adds a reference to each item.
void TEventoNFe::GerarReformaTributaria(TZUReXmlNode& det, const TInfEvento& ev) {
  const TDetEvento& d = ev.detEvento;
  Anexar(det, AddNode(T::tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
  Anexar(det, AddNode(T::tcStr, "HP21", "tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor)));
  Anexar(det, AddNode(T::tcStr, "P22", "verAplic", 1, 20, 1, d.verAplic));

  // The item number goes in as an attribute, so it does not pass through the AddNode checks.
  auto grupoItem = [&](const char* tag, int nItem) {
    TNo no = CreateElement(tag);
    no->SetAttribute("nItem", std::to_string(nItem));
    return no;
  };
  // The item lists with IBS and CBS values and a stock group: the stock group's two fields
  // are the first and second members of each list's own group, named by the tags given.
  auto itensComEstoque = [&](const auto& lista, const char* tag, const char* tagQ, const char* tagU,
                             auto&&... extra) {
    for (const auto& it : lista) {
      TNo no = grupoItem(tag, it->nItem);
      Anexar(*no, AddNode(T::tcDe2, "HP25", "vIBS", 1, 15, 1, it->vIBS));
      Anexar(*no, AddNode(T::tcDe2, "HP26", "vCBS", 1, 15, 1, it->vCBS));
      // Bound by position: each list's stock group must have exactly two members, the quantity
      // first and the unit second. Another order would put the values under the wrong tags.
      const auto& [quantidade, unidade] = it->gControleEstoque;
      TNo ce = CreateElement("gControleEstoque");
      Anexar(*ce, AddNode(T::tcDe4, "HP28", tagQ, 1, 15, 1, quantidade));
      Anexar(*ce, AddNode(T::tcStr, "HP29", tagU, 1, 6, 1, unidade));
      // The stock group comes before whatever extra adds. With no extra given the fold below
      // expands to nothing.
      Anexar(*no, std::move(ce));
      (extra(*no, *it), ...);
      Anexar(det, std::move(no));
    }
    AlertaLimite(tag, lista.Count(), 990);
  };

  switch (ev.tpEvento) {
    case tePagIntegLibCredPresAdq:
      // This type has no item list; its whole content is the fixed indicator 1.
      Anexar(det, AddNode(T::tcStr, "P23", "indQuitacao", 1, 1, 1, std::string("1")));
      break;

    case teSolicApropCredPres:
      for (const auto& it : d.gCredPres) {
        TNo no = grupoItem("gCredPres", it->nItem);
        Anexar(*no, AddNode(T::tcDe2, "HP22", "vBC", 1, 15, 1, it->vBC));
        auto credito = [&](const char* tag, const TgIBSgCBS& g) {
          // A tax without a presumed credit code leaves its group out, so an item may carry gIBS,
          // gCBS, both or only its vBC.
          if (g.cCredPres == TcCredPres::cpNenhum) return;
          TNo gr = CreateElement(tag);
          Anexar(*gr, AddNode(T::tcStr, "HP27", "cCredPres", 2, 2, 1, cCredPresToStr(g.cCredPres),
                              "Código de Classificação do Crédito Presumido"));
          Anexar(*gr, AddNode(T::tcDe2, "HP28", "pCredPres", 1, 7, 1, g.pCredPres));
          Anexar(*gr, AddNode(T::tcDe2, "HP29", "vCredPres", 1, 15, 1, g.vCredPres));
          Anexar(*no, std::move(gr));
        };
        // The calls fix the order of the groups, gIBS before gCBS.
        credito("gIBS", it->gIBS);
        credito("gCBS", it->gCBS);
        Anexar(det, std::move(no));
      }
      AlertaLimite("gCredPres", d.gCredPres.Count(), 990);
      break;

    case teDestItemConsPessoal:
      // The callback runs once per item, after the stock group, and adds the document and item
      // that the consumption refers to.
      itensComEstoque(d.gConsumo, "gConsumo", "qConsumo", "uConsumo", [&](TZUReXmlNode& no, const auto& it) {
        TNo ref = CreateElement("DFeReferenciado");
        Anexar(*ref, AddNode(T::tcStr, "HP31", "chaveAcesso", 1, 44, 1, it.DFeReferenciado.chaveAcesso));
        Anexar(*ref, AddNode(T::tcInt, "HP32", "nItem", 1, 3, 1, it.DFeReferenciado.nItem));
        Anexar(no, std::move(ref));
      });
      break;

    case tePerecPerdaRouboFurtoTranspContratAqu:
      itensComEstoque(d.gPerecimento, "gPerecimento", "qPerecimento", "uPerecimento");
      break;

    case teImobilizacaoItem:
      itensComEstoque(d.gImobilizacao, "gImobilizacao", "qImobilizado", "uImobilizado");
      break;

    case teSolicApropCredCombustivel:
      itensComEstoque(d.gConsumoComb, "gConsumoComb", "qComb", "uComb");
      break;

    case teSolicApropCredBensServicos:
      // Not through itensComEstoque: these items have other value tags and no stock group.
      for (const auto& it : d.gCredito) {
        TNo no = grupoItem("gCredito", it->nItem);
        Anexar(*no, AddNode(T::tcDe2, "HP25", "vCredIBS", 1, 15, 1, it->vCredIBS));
        Anexar(*no, AddNode(T::tcDe2, "HP26", "vCredCBS", 1, 15, 1, it->vCredCBS));
        Anexar(det, std::move(no));
      }
      AlertaLimite("gCredito", d.gCredito.Count(), 990);
      break;

    // The types GerarDetEvento sends here all have a case above; another one would get the author
    // fields alone.
    default:
      break;
  }
}

}  // namespace tarvo::nfe
