/*
 * Writes the XML of a CT-e event, taking the first entry of the lot. GerarXml resets the earlier
 * output and builds the root, GerarInfEvento composes the Id and the fields common to the event
 * types, and GerarDetalhe picks the group for the type and passes the larger ones to their own
 * methods. VersaoDF, set at the start of GerarXml, is shared by these steps and decides the width
 * of the sequence number and the shape of the EPEC group. Doubtful values mostly raise alerts and
 * are still written, while an empty lot stops the work with an exception.
 */
#include "cte/services/EventoCTe.h"

#include <optional>
#include <string_view>

#include "cte/model/CTeXmlWriter.h"
#include "cte/model/ProcCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"

namespace tarvo::cte {

namespace {

using T = TZUReTipoCampo;
using enum TZUReTipoEvento;

constexpr const char* kConteudoInvalido = "Conteúdo inválido";

// The parent takes ownership and the caller's pointer is empty afterwards, so attributes and
// children must be set on a node before it is passed here.
void Anexar(TZUReXmlNode& pai, std::unique_ptr<TZUReXmlNode> no) { pai.AppendChild(std::move(no)); }

// The date and time with the offset of the state at that moment; a zero time is the moment
// 1899-12-30T00:00:00, so the field is never empty.
std::string DataHora(TDateTime dt, std::string_view uf) {
  // In this format "nn" is the minutes and "mm" the month. 5 March 2024, 14:07:09 gives
  // "2024-03-05T14:07:09", 19 characters, and an offset such as "-03:00" brings it to the 25 that
  // the date fields ask for.
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt) + GetUTC(uf, dt);
}

std::string ChaveLimpa(const std::string& chave) { return OnlyNumbers(chave); }

}  // namespace

TSchemaCTe SchemaDoDetalheEventoCTe(TZUReTipoEvento t) {
  using S = TSchemaCTe;
  switch (t) {
    case teCCe: return S::schevCCeCTe;
    case teCancelamento: return S::schevCancCTe;
    case teEPEC: return S::schevEPECCTe;
    case teMultiModal: return S::schevRegMultimodal;
    case tePrestDesacordo: return S::schevPrestDesacordo;
    case teGTV: return S::schevGTV;
    case teComprEntrega: return S::schevCECTe;
    case teCancComprEntrega: return S::schevCancCECTe;
    case teCancPrestDesacordo: return S::schevCancPrestDesacordo;
    case teInsucessoEntregaCTe: return S::schevIECTe;
    case teCancInsucessoEntregaCTe: return S::schevCancIECTe;
    case teVinculacaoPagamento: return S::schevVincPgto;
    case teCancVinculacaoPagamento: return S::schevCancVincPgto;
    case teTributacaoSimplesNacional: return S::schevTributacaoSN;
    case teCancTributacaoSimplesNacional: return S::schevCancTributacaoSN;
    // schErro means that the type has no detail here: GrupoDoDetalheEventoCTe turns it into an
    // empty name, and GerarDetalhe then adds no group.
    default: return S::schErro;
  }
}

std::string GrupoDoDetalheEventoCTe(TSchemaCTe s) {
  // The one detail whose element is not named as its schema file.
  if (s == TSchemaCTe::schevCancTributacaoSN) return "evCancTribSN";
  return s == TSchemaCTe::schErro ? std::string() : SchemaCTeToStr(s);
}

bool EventoDaAdministracaoTributaria(TZUReTipoEvento ATipo) {
  return ATipo == teTributacaoSimplesNacional || ATipo == teCancTributacaoSimplesNacional;
}

TEventoCTe::TEventoCTe() = default;
TEventoCTe::~TEventoCTe() = default;

// The name starts with the lot number or with the first event's key, depending on the type: a
// cancellation in lot 12 gives "12-can-eve.xml", while an EPEC uses the key. A type outside the
// list raises EventoException instead of returning an empty name.
std::string TEventoCTe::ObterNomeArquivo(TZUReTipoEvento tpEvento) const {
  const std::string lote = std::to_string(idLote);
  // An empty lot gives an empty key rather than an access to a first item that does not exist.
  const std::string chave = Evento.Count() > 0 ? ChaveLimpa(Evento.Items(0)->InfEvento.chCTe) : std::string();
  switch (tpEvento) {
    case teCCe: return lote + "-cce.xml";
    case teCancelamento:
    case teCancSubst: return lote + "-can-eve.xml";
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return lote + "-man-des.xml";
    case teEPEC: return chave + "-ped-epec.xml";
    case tePedProrrog1:
    case tePedProrrog2: return chave + "-ped-prorr.xml";
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chave + "-can-prorr.xml";
    // The CT-e's own delivery receipt and its cancellation, besides the codes of the NF-e layout.
    case teComprEntrega:
    case teComprEntregaCTe: return chave + "-comp-entr.xml";
    case teCancComprEntrega:
    case teCancComprEntregaCTe: return chave + "-can-entr.xml";
    default: throw EventoException("Obter nome do arquivo de Evento não Implementado!");
  }
}

bool TEventoCTe::GerarXml() {
  bool ok = false;
  // Must come before the event is generated, since GerarInfEvento and GerarEPEC branch on
  // VersaoDF.
  VersaoDF = StrToVersaoCTe(ok, Versao);
  ListaDeAlertas.clear();
  Document().Clear();
  // The alerts, the tree and the text are emptied before the lot is checked, so a call that raises
  // for an empty lot leaves no XML of an earlier event behind.
  FXmlEnvio.clear();
  if (Evento.Count() == 0) throw EventoException("Nenhum Evento adicionado ao Lote");

  // The document holds a single event: further entries of the lot are not written.
  TInfEventoCollectionItem& item = *Evento.Items(0);
  TNo raiz = CreateElement("eventoCTe", NAMESPACE_CTE);
  raiz->SetAttribute("versao", Versao);
  Anexar(*raiz, GerarInfEvento(item.InfEvento));
  // The signature group is written only when the item already carries a signature, recognised by
  // its URI.
  if (!item.signature.URI.empty()) Anexar(*raiz, GerarSignature(item.signature));
  // raiz is moved away here, so everything that belongs under the root has to be added above.
  DefinirRaiz(std::move(raiz));
  GuardarXmlEnvio();
  return true;
}

// Besides building the node, this stores the composed Id in the event itself, which is why ev is
// not const.
TEventoCTe::TNo TEventoCTe::GerarInfEvento(TInfEvento& ev) {
  // The sequence number has three digits in layout 4.00 and two in the others: 1 becomes "001" or
  // "01". A longer number is kept whole, not cut.
  const int largura = VersaoDF == TVersaoCTe::ve400 ? 3 : 2;
  std::string seq = std::to_string(ev.nSeqEvento);
  if (seq.size() < static_cast<std::size_t>(largura)) seq = std::string(largura - seq.size(), '0') + seq;
  // With a 44-digit key and a six-digit event code the length is 2 + 6 + 44 + 2 = 54, or 55 with a
  // three-digit sequence. The check below is therefore a minimum, and a shorter Id raises an alert
  // without stopping the generation.
  ev.Id = "ID" + ev.TipoEvento() + ChaveLimpa(ev.chCTe) + seq;
  if (ev.Id.size() < 54) wAlerta("HP07", "ID", "", "ID de Evento inválido");

  TNo inf = CreateElement("infEvento");
  inf->SetAttribute("Id", ev.Id);
  TCamposEventoDFe campos;
  campos.cOrgao = ev.cOrgao();
  campos.tpAmb = ev.tpAmb;
  campos.Documento = OnlyNumbers(ev.CNPJ);
  // Without a document number of its own, the event takes the one contained in the access key. The
  // test comes after the punctuation is removed, so a field with separators alone also counts as
  // empty.
  if (campos.Documento.empty()) campos.Documento = ExtrairCNPJCPFChaveAcesso(ev.chCTe);
  // The common fields are written by a shared routine, so the tag of the key and the text of its
  // alert are supplied from here.
  campos.TagChave = "chCTe";
  campos.Chave = ev.chCTe;
  campos.AlertaChave = "Chave de CT-e inválida";
  // SiglaDaUF counts the national authorities 90 and 91 as "DF".
  campos.dhEvento = DataHora(ev.dhEvento, SiglaDaUF(campos.cOrgao));
  campos.tpEvento = ev.TipoEvento();
  campos.nSeqEvento = ev.nSeqEvento;
  GerarCamposEvento(*inf, campos);

  TNo det = CreateElement("detEvento");
  det->SetAttribute("versaoEvento", Versao);
  // The detail is filled before det is moved into infEvento, and infEvento receives it after the
  // common fields.
  GerarDetalhe(*det, ev);
  Anexar(*inf, std::move(det));
  return inf;
}

void TEventoCTe::GerarDetalhe(TZUReXmlNode& det, const TInfEvento& ev) {
  const TDetEvento& d = ev.detEvento;
  // The group name is found in two steps, from type to schema and from schema to element:
  // teCancTributacaoSimplesNacional gives schevCancTributacaoSN and then "evCancTribSN".
  const std::string grupo = GrupoDoDetalheEventoCTe(SchemaDoDetalheEventoCTe(ev.tpEvento));
  // Without a group name detEvento stays without children; no exception is raised here.
  if (grupo.empty()) return;
  TNo g = CreateElement(grupo);
  // Both lambdas write into g, so neither may be called after g is moved into det at the end of
  // the method.
  auto str = [&](const char* id, const char* tag, int mn, int mx, int occ, const std::string& v,
                 std::string_view desc = {}) { Anexar(*g, AddNode(T::tcStr, id, tag, mn, mx, occ, v, desc)); };
  // Each event type handled below calls this first, so descEvento leads its group. Only the field
  // id differs between them.
  auto descricao = [&](const char* id) { str(id, "descEvento", 4, 60, 1, ev.DescEvento()); };

  switch (ev.tpEvento) {
    case teCCe: descricao("HP19"); GerarCCe(*g, d); break;
    case teCancelamento:
      descricao("EP02");
      str("EP03", "nProt", 15, 15, 1, d.nProt);
      str("EP04", "xJust", 15, 255, 1, d.xJust);
      break;
    case teEPEC: descricao("EP02"); GerarEPEC(*g, ev); break;
    case teMultiModal:
      descricao("HP19");
      str("EP03", "xRegistro", 15, 1000, 1, d.xRegistro);
      str("EP04", "nDoc", 1, 43, 0, d.nDoc);
      break;
    case tePrestDesacordo:
      descricao("EP02");
      // The indicator is the constant "1" and is not taken from the event's data.
      str("EP03", "indDesacordoOper", 1, 1, 1, "1");
      str("EP04", "xObs", 15, 255, 1, d.xOBS);
      break;
    case teCancPrestDesacordo:
      descricao("EP02");
      // The value comes from nProt, the field that other cases write under the tag of the same
      // name; here the tag differs and shorter numbers are accepted.
      str("EP03", "nProtEvPrestDes", 1, 15, 1, d.nProt);
      break;
    case teGTV: descricao("EP02"); GerarGTV(*g, d); break;
    case teComprEntrega: descricao("EP02"); GerarEntrega(*g, d); break;
    case teCancComprEntrega:
      descricao("IP02");
      // This event refers to two protocols held in separate fields, nProt and nProtCE, so both
      // must be filled before generating.
      str("IP03", "nProt", 15, 15, 1, d.nProt);
      str("IP04", "nProtCE", 15, 15, 1, d.nProtCE);
      break;
    case teInsucessoEntregaCTe: descricao("EP02"); GerarInsucesso(*g, d); break;
    case teCancInsucessoEntregaCTe:
      descricao("IP02");
      str("IP03", "nProt", 15, 15, 1, d.nProt);
      str("IP04", "nProtIE", 15, 15, 1, d.nProtIE);
      break;
    case teVinculacaoPagamento:
      descricao("EP02");
      str("EP03", "nProt", 15, 15, 1, d.nProt);
      Anexar(*g, GerarPgto(*this, d.pgto));
      break;
    case teCancVinculacaoPagamento:
      descricao("EP02");
      str("EP03", "nProt", 15, 15, 1, d.nProt);
      str("EP04", "nProtVincPgto", 15, 15, 1, d.nProtVincPgto);
      break;
    case teTributacaoSimplesNacional: descricao("EP02"); GerarTributacaoSN(*g, d); break;
    case teCancTributacaoSimplesNacional:
      descricao("EP02");
      str("EP03", "nProt", 15, 15, 1, d.nProt);
      str("EP04", "nProtEvTribSN", 15, 15, 1, d.nProtEvTribSN);
      break;
    // The types that SchemaDoDetalheEventoCTe maps to a schema all have a case above. A type newly
    // mapped there also needs one here, otherwise its group would be written empty.
    default: break;
  }
  Anexar(det, std::move(g));
}

void TEventoCTe::GerarTributacaoSN(TZUReXmlNode& g, const TDetEvento& d) {
  // An absent optional writes nothing, while one that holds 0 is passed on as a value. This keeps
  // "not informed" apart from zero, so callers should leave the optional empty rather than set it
  // to 0.
  auto valor = [&](TZUReXmlNode& pai, T tipo, const char* id, const char* tag, const std::optional<double>& v) {
    if (v) Anexar(pai, AddNode(tipo, id, tag, 1, 15, 1, *v));
  };
  Anexar(g, AddNode(T::tcStr, "EP03", "nProt", 15, 15, 1, d.nProt));
  for (int i = 0; i < d.gTribItemSN.Count(); ++i) {
    const TgTribItemSNCollectionItem& it = *d.gTribItemSN.Items(i);
    TNo item = CreateElement("gTribItemSN");
    item->SetAttribute("nItem", std::to_string(it.nItem));
    // An item number outside 1 to 990 raises an alert, and the item is still written with that
    // number.
    if (it.nItem < 1 || it.nItem > 990) wAlerta("EP05", "nItem", "Número do item", kConteudoInvalido);
    Anexar(*item, AddNode(T::tcDe2, "EP06", "vRBSNItem", 1, 15, 1, it.vRBSNItem));
    Anexar(*item, AddNode(T::tcStr, "EP07", "tpRBSN", 1, 1, 1, it.tpRBSN));
    valor(*item, T::tcDe4, "EP08", "pIBSSN", it.pIBSSN);
    valor(*item, T::tcDe2, "EP09", "vIBSSN", it.vIBSSN);
    valor(*item, T::tcDe4, "EP10", "pCBSSN", it.pCBSSN);
    valor(*item, T::tcDe2, "EP11", "vCBSSN", it.vCBSSN);
    valor(*item, T::tcDe2, "EP12", "vIBSPendSusp", it.vIBSPendSusp);
    valor(*item, T::tcDe2, "EP13", "vCBSPendSusp", it.vCBSPendSusp);
    Anexar(g, std::move(item));
  }
  // The check runs after the loop and cuts nothing off: with 991 items, all 991 are already in the
  // group.
  AlertaLimite("gTribItemSN", d.gTribItemSN.Count(), 990);
  const TgTotalSN& t = d.gTotalSN;
  // The totals group is written even when there are no items; its gross revenue field does not
  // depend on an optional, unlike the other four.
  TNo total = CreateElement("gTotalSN");
  Anexar(*total, AddNode(T::tcDe2, "EP15", "vRBSNTot", 1, 15, 1, t.vRBSNTot));
  valor(*total, T::tcDe2, "EP16", "vIBSSNTot", t.vIBSSNTot);
  valor(*total, T::tcDe2, "EP17", "vIBSSNtotPendSusp", t.vIBSSNtotPendSusp);
  valor(*total, T::tcDe2, "EP18", "vCBSSNTot", t.vCBSSNTot);
  valor(*total, T::tcDe2, "EP19", "vCBSSNtotPendSusp", t.vCBSSNtotPendSusp);
  Anexar(g, std::move(total));
}

// Writes one infCorrecao per correction, in list order. The conditions of use follow once after
// them, also when the list is empty.
void TEventoCTe::GerarCCe(TZUReXmlNode& g, const TDetEvento& d) {
  for (int i = 0; i < d.infCorrecao.Count(); ++i) {
    const TInfCorrecaoCollectionItem& c = *d.infCorrecao.Items(i);
    TNo inf = CreateElement("infCorrecao");
    Anexar(*inf, AddNode(T::tcStr, "EP04", "grupoAlterado", 1, 20, 1, c.grupoAlterado));
    Anexar(*inf, AddNode(T::tcStr, "EP05", "campoAlterado", 1, 20, 1, c.campoAlterado));
    Anexar(*inf, AddNode(T::tcStr, "EP06", "valorAlterado", 1, 500, 1, c.valorAlterado));
    Anexar(*inf, AddNode(T::tcInt, "EP07", "nroItemAlterado", 2, 2, 0, c.nroItemAlterado));
    Anexar(g, std::move(inf));
  }
  AlertaLimite("infCorrecao", d.infCorrecao.Count(), 990);
  Anexar(g, AddNode(T::tcStr, "HP20a", "xCondUso", 1, 5000, 1, d.xCondUso()));
}

// An empty registration writes no tag. Otherwise the value is reduced to its digits, except that
// "ISENTO", with or without surrounding spaces, is kept as a word. It is checked against the rules
// of the given state only after being written, so an invalid one stays in the XML and raises an
// alert.
void TEventoCTe::GerarIE(TZUReXmlNode& g, const char* id, const std::string& IE, const std::string& UF) {
  if (IE.empty()) return;
  const std::string ie = Trim(IE) == "ISENTO" ? std::string("ISENTO") : OnlyNumbers(IE);
  Anexar(g, AddNode(T::tcStr, id, "IE", 0, 14, 0, ie, "Inscrição Estadual"));
  if (!ValidarIE(ie, UF)) wAlerta(id, "IE", "Inscrição Estadual", kConteudoInvalido);
}

// Layout 2.00 differs from the others in two points: the taker's group is named toma04 instead of
// toma4, and the document type and issue date at the end are left out.
void TEventoCTe::GerarEPEC(TZUReXmlNode& g, const TInfEvento& ev) {
  const TDetEvento& d = ev.detEvento;
  const bool v200 = VersaoDF == TVersaoCTe::ve200;
  // Writes the state before validating it, so an unknown one appears in the XML together with its
  // alert.
  auto uf = [&](TZUReXmlNode& pai, const char* id, const char* tag, const std::string& v) {
    Anexar(pai, AddNode(T::tcStr, id, tag, 2, 2, 1, v, "Sigla da UF"));
    if (!ValidarUF(v)) wAlerta(id, tag, "Sigla da UF", kConteudoInvalido);
  };
  Anexar(g, AddNode(T::tcStr, "EP04", "xJust", 15, 255, 1, d.xJust));
  Anexar(g, AddNode(T::tcDe2, "EP05", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS"));
  Anexar(g, AddNode(T::tcDe2, "EP05", "vICMSST", 1, 15, 1, d.vICMSST, "Valor do ICMS"));
  Anexar(g, AddNode(T::tcDe2, "EP06", "vTPrest", 1, 15, 1, d.vTPrest, "Valor total da prestação do serviço"));
  Anexar(g, AddNode(T::tcDe2, "EP07", "vCarga", 1, 15, 1, d.vCarga, "Valor total da mercadoria"));
  TNo toma = CreateElement(v200 ? "toma04" : "toma4");
  Anexar(*toma, AddNode(T::tcStr, "EP09", "toma", 1, 1, 1, TomadorToStr(d.toma), "Tomador do Serviço"));
  // The taker's state has three uses in this method: it is written here, selects the rule for the
  // state registration and gives the offset of the issue date below.
  uf(*toma, "EP10", "UF", d.UF);
  Anexar(*toma, AddNodeCNPJCPF("EP11", "EP12", d.CNPJCPF));
  GerarIE(*toma, "EP13", d.IE, d.UF);
  Anexar(g, std::move(toma));
  Anexar(g, AddNode(T::tcStr, "EP14", "modal", 2, 2, 1, ModalToStr2(d.modal), "Tipo de Modal"));
  uf(g, "EP15", "UFIni", d.UFIni);
  uf(g, "EP16", "UFFim", d.UFFim);
  if (!v200) {
    // The document type is fixed at "0", whatever the event's data say.
    Anexar(g, AddNode(T::tcStr, "EP17", "tpCTe", 1, 1, 1, "0", "Tipo do Conhecimento"));
    Anexar(g, AddNode(T::tcStr, "EP18", "dhEmi", 25, 25, 1, DataHora(d.dhEmi, d.UF), "Data de emissão"));
  }
}

// Sender and recipient have the same fields in the same order and differ only in their field ids,
// which the caller therefore passes in. The party's state also selects the rule that checks its
// registration, but is not itself validated here as it is in GerarEPEC.
void TEventoCTe::GerarParte(TZUReXmlNode& g, const TInfRemDest& p, const char* idCNPJ, const char* idCPF,
                            const char* idIE, const char* idUF, const char* idxNome) {
  Anexar(g, AddNodeCNPJCPF(idCNPJ, idCPF, p.CNPJCPF));
  GerarIE(g, idIE, p.IE, p.UF);
  Anexar(g, AddNode(T::tcStr, idUF, "UF", 2, 2, 1, p.UF));
  Anexar(g, AddNode(T::tcStr, idxNome, "xNome", 2, 60, 1, p.xNome));
}

void TEventoCTe::GerarGTV(TZUReXmlNode& g, const TDetEvento& d) {
  for (int i = 0; i < d.infGTV.Count(); ++i) {
    const TInfGTVCollectionItem& v = *d.infGTV.Items(i);
    TNo inf = CreateElement("infGTV");
    Anexar(*inf, AddNode(T::tcStr, "EP04", "nDoc", 20, 20, 1, v.nDoc));
    Anexar(*inf, AddNode(T::tcStr, "EP05", "id", 20, 20, 1, v.id));
    Anexar(*inf, AddNode(T::tcStr, "EP06", "serie", 3, 3, 0, v.serie));
    Anexar(*inf, AddNode(T::tcStr, "EP07", "subserie", 3, 3, 0, v.subserie));
    Anexar(*inf, AddNode(T::tcDat, "EP08", "dEmi", 10, 10, 1, v.dEmi));
    Anexar(*inf, AddNode(T::tcInt, "EP09", "nDV", 1, 1, 1, v.nDV));
    Anexar(*inf, AddNode(T::tcDe4, "EP10", "qCarga", 1, 15, 1, v.qCarga));
    // Species are nested inside their own GTV and come before the sender and recipient, as the
    // calls run in the order of the output.
    for (int j = 0; j < v.infEspecie.Count(); ++j) {
      const TInfEspecieCollectionItem& e = *v.infEspecie.Items(j);
      TNo esp = CreateElement("infEspecie");
      Anexar(*esp, AddNode(T::tcStr, "EP12", "tpEspecie", 1, 1, 1, EspecieToStr(e.tpEspecie)));
      Anexar(*esp, AddNode(T::tcDe2, "EP13", "vEspecie", 1, 15, 0, e.vEspecie));
      Anexar(*inf, std::move(esp));
    }
    TNo rem = CreateElement("rem");
    GerarParte(*rem, v.rem, "EP15", "EP16", "EP17", "EP18", "EP19");
    Anexar(*inf, std::move(rem));
    TNo dest = CreateElement("dest");
    GerarParte(*dest, v.dest, "EP21", "EP22", "EP23", "EP24", "EP25");
    Anexar(*inf, std::move(dest));
    // These vehicle fields close each GTV, and this UF belongs to that group, apart from the
    // states of the two parties above.
    Anexar(*inf, AddNode(T::tcStr, "EP26", "placa", 7, 7, 0, v.placa));
    Anexar(*inf, AddNode(T::tcStr, "EP27", "UF", 2, 2, 0, v.UF));
    Anexar(*inf, AddNode(T::tcStr, "EP28", "RNTRC", 6, 8, 0, v.RNTRC));
    Anexar(g, std::move(inf));
  }
  AlertaLimite("infGTV", d.infGTV.Count(), 990);
}

// Shared by the delivery receipt and the failed delivery, which both end with the list of NF-e
// keys. Beyond 2000 keys AlertaLimite is given the excess count, but the keys have already been
// written.
void TEventoCTe::GerarInfEntrega(TZUReXmlNode& g, const TDetEvento& d) {
  for (int i = 0; i < d.infEntrega.Count(); ++i) {
    TNo inf = CreateElement("infEntrega");
    Anexar(*inf, AddNode(T::tcStr, "EP12", "chNFe", 44, 44, 1, d.infEntrega.Items(i)->chNFe));
    Anexar(g, std::move(inf));
  }
  AlertaLimite("infEntrega", d.infEntrega.Count(), 2000);
}

void TEventoCTe::GerarEntrega(TZUReXmlNode& g, const TDetEvento& d) {
  Anexar(g, AddNode(T::tcStr, "EP03", "nProt", 15, 15, 1, d.nProt));
  // Nodes come out in the order of the calls, which is not that of the ids: EP05 stands before
  // EP04. Do not sort these lines by id, because the order of the elements would change.
  Anexar(g, AddNode(T::tcStr, "EP05", "dhEntrega", 25, 25, 1, DataHora(d.dhEntrega, d.UF), "Data de emissão"));
  Anexar(g, AddNode(T::tcStr, "EP04", "nDoc", 2, 20, 1, d.nDoc));
  Anexar(g, AddNode(T::tcStr, "EP06", "xNome", 2, 60, 1, d.xNome));
  // With six decimals a latitude needs up to 10 characters, as in "-23.550000"; a longitude can
  // have one more integer digit, hence 11.
  Anexar(g, AddNode(T::tcDe6, "EP07", "latitude", 1, 10, 0, d.latitude));
  Anexar(g, AddNode(T::tcDe6, "EP08", "longitude", 1, 11, 0, d.longitude));
  Anexar(g, AddNode(T::tcStr, "EP09", "hashEntrega", 28, 28, 1, d.hashEntrega));
  // Both times of the receipt take their offset from d.UF, each for its own moment, so the two
  // offsets may differ if the state's rule changed in between.
  Anexar(g, AddNode(T::tcStr, "EP10", "dhHashEntrega", 25, 25, 1, DataHora(d.dhHashEntrega, d.UF), "Data de emissão"));
  GerarInfEntrega(g, d);
}

void TEventoCTe::GerarInsucesso(TZUReXmlNode& g, const TDetEvento& d) {
  Anexar(g, AddNode(T::tcStr, "EP03", "nProt", 15, 15, 1, d.nProt));
  // As in GerarEntrega, the time of the attempt precedes the attempt number although its id is
  // higher.
  Anexar(g, AddNode(T::tcStr, "EP05", "dhTentativaEntrega", 25, 25, 1, DataHora(d.dhTentativaEntrega, d.UF),
                    "Data de emissão"));
  Anexar(g, AddNode(T::tcInt, "EP04", "nTentativa", 3, 3, 0, d.nTentativa));
  Anexar(g, AddNode(T::tcStr, "EP06", "tpMotivo", 1, 1, 1, TpMotivoCTeToStr(d.tpMotivo)));
  // The free text is written only for the motive tmOutro; with another motive a filled xJustMotivo
  // is left out of the XML.
  if (d.tpMotivo == TtpMotivo::tmOutro)
    Anexar(g, AddNode(T::tcStr, "EP07", "xJustMotivo", 25, 250, 0, d.xJustMotivo));
  Anexar(g, AddNode(T::tcDe6, "EP08", "latitude", 1, 10, 0, d.latitude));
  Anexar(g, AddNode(T::tcDe6, "EP09", "longitude", 1, 11, 0, d.longitude));
  Anexar(g, AddNode(T::tcStr, "EP10", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega));
  Anexar(g, AddNode(T::tcStr, "EP11", "dhHashTentativaEntrega", 25, 25, 0,
                    DataHora(d.dhHashTentativaEntrega, d.UF)));
  GerarInfEntrega(g, d);
}

}  // namespace tarvo::cte
