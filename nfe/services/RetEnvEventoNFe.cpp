/*
 * Turns an authority's event answer, or a stored event, into plain fields. LerXml obtains the root
 * node, picks a path by the root's local name and sends each part to a helper: LerEvento and
 * LerDetalhe fill the one InfEvento, while lerLote fills the batch header and adds one
 * LerResultado entry per result. The helpers go through Filho and Filhos, which accept a null
 * parent, so an absent optional group needs no test at each level. What must be present goes
 * through Obrigatorio, whose exception LerXml turns into false.
 */
#include "nfe/services/RetEnvEventoNFe.h"

#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/LeituraTributacaoSN.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfe {

namespace {

using T = TZUReTipoCampo;
using N = const TZUReXmlNode*;

N Filho(N no, const std::string& nome) { return no ? no->Childrens().FindAnyNs(nome) : nullptr; }
TZUReXmlNodeArray Filhos(N no, const std::string& nome) {
  return no ? no->Childrens().FindAllAnyNs(nome) : TZUReXmlNodeArray{};
}

std::string Texto(N no, const std::string& nome) { return ObterConteudoNode(Filho(no, nome), T::tcStr).AsString(); }
int Inteiro(N no, const std::string& nome) { return ObterConteudoNode(Filho(no, nome), T::tcInt).AsInteger(); }
std::int64_t Inteiro64(N no, const std::string& nome) {
  return ObterConteudoNode(Filho(no, nome), T::tcInt64).AsInt64();
}
TDateTime DataHora(N no, const std::string& nome) {
  return ObterConteudoNode(Filho(no, nome), T::tcDatHor).AsDateTime();
}
// The date-time and, in fuso, the offset it was written with, so that it is written back as read.
TDateTime DataHora(N no, const std::string& nome, std::string& fuso) {
  // The element is read twice: once as raw text, from which the offset is taken, and once
  // converted to the date-time value.
  fuso = FusoDoTexto(Texto(no, nome));
  return DataHora(no, nome);
}
TDateTime Data(N no, const std::string& nome) { return ObterConteudoNode(Filho(no, nome), T::tcDat).AsDateTime(); }
double Decimal(N no, const std::string& nome, T tipo) { return ObterConteudoNode(Filho(no, nome), tipo).AsDouble(); }
Currency Moeda(N no, const std::string& nome, T tipo) { return ObterMoedaNode(Filho(no, nome), tipo); }
std::string Atributo(N no, const std::string& nome) {
  return no ? ObterConteudoAtributo(no->Attributes().GetItem(nome)) : std::string();
}
// The child CNPJ, else the child CPF.
std::string Documento(N no, const char* cnpj, const char* cpf) {
  // An empty CNPJ element counts like an absent one, so the CPF is tried in both cases.
  std::string s = Texto(no, cnpj);
  return s.empty() ? Texto(no, cpf) : s;
}

// The NF-e layout's spelling of the Simples Nacional taxation's tags.
const TGrafiaTributacaoSN<TgTribItemSNCollectionItem, TgTotalSN> kGrafiaTributacaoSN = {
    "vRBSNitem", &TgTribItemSNCollectionItem::vRBSNitem, "vRBSNtot",  &TgTotalSN::vRBSNtot,
    "vIBSSNtot", &TgTotalSN::vIBSSNtot,                  "vCBSSNtot", &TgTotalSN::vCBSSNtot};

// The ok flag is not passed on: the caller gets the value the conversion returned, with no sign of
// whether the code was known. TipoEvento works the same way.
TZUReTipoAmbiente Ambiente(const std::string& codigo) {
  bool ok = false;
  return StrToTpAmb(ok, codigo);
}
TZUReTipoEvento TipoEvento(const std::string& codigo) {
  bool ok = false;
  return StrToTpEventoNFe(ok, codigo);
}

N Obrigatorio(N no) {
  if (!no) throw EventoException("Elemento ausente");
  return no;
}

// One reader serves the different kinds of event: it asks for the fields of them all, whatever
// tpEvento says. The lists grow through New(), so reading into the same detail twice would add the
// entries again.
void LerDetalhe(N D, TDetEvento& d) {
  d.descEvento = Texto(D, "descEvento");
  d.xCorrecao = Texto(D, "xCorrecao");
  d.nProt = Texto(D, "nProt");
  d.xJust = Texto(D, "xJust");
  d.verAplic = Texto(D, "verAplic");
  d.IE = Texto(D, "IE");
  d.nDoc = Texto(D, "nDoc");
  d.xNome = Texto(D, "xNome");
  d.hashComprovante = Texto(D, "hashComprovante");
  d.nProtEvento = Texto(D, "nProtEvento");
  d.idPedidoCancelado = Texto(D, "idPedidoCancelado");
  d.chNFeRef = Texto(D, "chNFeRef");
  d.xJustMotivo = Texto(D, "xJustMotivo");
  d.hashTentativaEntrega = Texto(D, "hashTentativaEntrega");
  d.SetxCondUso(Texto(D, "xCondUso"));

  d.cOrgaoAutor = Inteiro(D, "cOrgaoAutor");
  d.nTentativa = Inteiro(D, "nTentativa");
  // Each date is stored with its own offset field; a new date needs such a pair too, or the offset
  // it was written with is lost when the event is written back.
  d.dhEmi = DataHora(D, "dhEmi", d.dhEmiFuso);
  d.dhEntrega = DataHora(D, "dhEntrega", d.dhEntregaFuso);
  d.dhHashComprovante = DataHora(D, "dhHashComprovante", d.dhHashComprovanteFuso);
  d.dhTentativaEntrega = DataHora(D, "dhTentativaEntrega", d.dhTentativaEntregaFuso);
  d.dhHashTentativaEntrega = DataHora(D, "dhHashTentativaEntrega", d.dhHashTentativaEntregaFuso);
  d.latGPS = Decimal(D, "latGPS", T::tcDe6);
  d.longGPS = Decimal(D, "longGPS", T::tcDe6);

  bool ok = false;
  // These codes are converted only when the tag has text, so an absent tag leaves the value the
  // detail already holds. tpMotivo below has no such test and is converted from the empty text as
  // well.
  if (std::string s = Texto(D, "tpAutor"); !s.empty()) d.tpAutor = StrToTipoAutor(ok, s);
  if (std::string s = Texto(D, "tpNF"); !s.empty()) d.tpNF = StrTotpNF(ok, s);
  if (std::string s = Texto(D, "tpAutorizacao"); !s.empty()) d.tpAutorizacao = StrToAutorizacao(ok, s);
  d.tpMotivo = StrToTpMotivo(ok, Texto(D, "tpMotivo"));

  // The three totals stand inside dest in the XML but are stored on the detail itself, not on
  // d.dest.
  if (N dest = Filho(D, "dest")) {
    d.dest.UF = Texto(dest, "UF");
    d.dest.CNPJCPF = Documento(dest, "CNPJ", "CPF");
    d.dest.idEstrangeiro = Texto(dest, "idEstrangeiro");
    d.dest.IE = Texto(dest, "IE");
    d.vNF = Moeda(dest, "vNF", T::tcDe2);
    d.vICMS = Moeda(dest, "vICMS", T::tcDe2);
    d.vST = Moeda(dest, "vST", T::tcDe2);
  }
  // The EPEC of an NFC-e carries its totals beside the recipient, not inside it.
  if (Filho(D, "vNF")) {
    // This runs after the dest block, so values found here replace those read there; vST is left
    // as dest gave it.
    d.vNF = Moeda(D, "vNF", T::tcDe2);
    d.vICMS = Moeda(D, "vICMS", T::tcDe2);
  }

  if (N aut = Filho(D, "autXML")) d.autXML.New()->CNPJCPF = Documento(aut, "CNPJ", "CPF");

  for (N item : Filhos(D, "itemPedido")) {
    TitemPedidoCollectionItem& i = *d.itemPedido.New();
    const std::string num = Atributo(item, "numItem");
    // The item number is an attribute, not a child element. The bounds passed, 0 to the largest
    // int, match the type it is cast down to.
    i.numItem = static_cast<int>(LerInteiroLeiaute(num, "numItem", 0, std::numeric_limits<int>::max()));
    i.qtdeItem = Moeda(item, "qtdeItem", T::tcDe4);
  }

  for (N pag : Filhos(D, "detPag")) {
    TdetPagCollectionItem& p = *d.detPag.New();
    p.indPag = StrToIndicadorPagamento(Texto(pag, "indPag"));
    if (std::string s = Texto(pag, "tPag"); !s.empty()) p.tPag = StrToFormaPagamento(ok, s);
    p.xPag = Texto(pag, "xPag");
    p.vPag = Moeda(pag, "vPag", T::tcDe2);
    p.dPag = Data(pag, "dPag");
    p.CNPJPag = Texto(pag, "CNPJPag");
    p.UFPag = Texto(pag, "UFPag");
    p.CNPJIF = Texto(pag, "CNPJIF");
    if (std::string s = Texto(pag, "tBand"); !s.empty()) p.tBand = StrToBandeiraCartao(ok, s);
    p.cAut = Texto(pag, "cAut");
    p.CNPJReceb = Texto(pag, "CNPJReceb");
    p.UFReceb = Texto(pag, "UFReceb");
  }

  if (N pg = Filho(D, "gPgto")) {
    d.gPgto.idTransacao = Atributo(pg, "idTransacao");
    d.gPgto.tpMeioPgto = Texto(pg, "tpMeioPgto");
    d.gPgto.CNPJReceb = Texto(pg, "CNPJReceb");
    d.gPgto.CNPJBasePSP = Texto(pg, "CNPJBasePSP");
  }

  // The authority's Simples Nacional taxation: kept as sent, never recalculated.
  LerTributacaoSN(D, d.gTribItemSN, d.gTotalSN, kGrafiaTributacaoSN);
}

// A missing infEvento ends the whole read, while a missing detEvento only leaves the detail at its
// defaults.
void LerEvento(N I, TInfEvento& e) {
  Obrigatorio(I);
  e.id = Atributo(I, "Id");
  e.SetcOrgao(Inteiro(I, "cOrgao"));
  e.tpAmb = Ambiente(Texto(I, "tpAmb"));
  e.CNPJ = Documento(I, "CNPJ", "CPF");
  e.chNFe = Texto(I, "chNFe");
  e.dhEvento = DataHora(I, "dhEvento", e.dhEventoFuso);
  e.tpEvento = TipoEvento(Texto(I, "tpEvento"));
  e.nSeqEvento = Inteiro(I, "nSeqEvento");
  e.versaoEvento = Texto(I, "verEvento");
  if (N det = Filho(I, "detEvento")) LerDetalhe(det, e.detEvento);
}

void LerResultado(N I, TRetInfEvento& r) {
  // The common result fields are read first by the shared base; what follows adds the fields kept
  // by this layout's result.
  r.LerRetInfEvento(I, feNFe);
  r.chNFe = Texto(I, "chNFe");
  r.cOrgaoAutor = Inteiro(I, "cOrgaoAutor");
  // Keys pending reconciliation, when the authority names any.
  for (N pend : Filhos(I, "chNFePend")) r.chNFePend.New()->ChavePend = ObterConteudoNode(pend, T::tcStr).AsString();
}

}  // namespace

TRetEventoNFe::TRetEventoNFe() = default;
TRetEventoNFe::~TRetEventoNFe() = default;
TRetEventoNFe::TRetEventoNFe(const TRetEventoNFe&) = default;
TRetEventoNFe& TRetEventoNFe::operator=(const TRetEventoNFe&) = default;

bool TRetEventoNFe::LerXml(const TZUReXmlNode* ARaiz) {
  // This test comes before ARaiz is looked at, so a caller that passes a parsed root must still
  // have filled XmlRetorno.
  if (XmlRetorno.empty()) return false;
  try {
    // When the text is parsed here the nodes belong to doc, so it has to live as long as R and the
    // nodes reached from it.
    TZUReXmlDocument doc;
    N R = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!R) return false;

    // Shared by the batch answer and by the forms that keep event and result side by side. A
    // retEvento without infEvento adds no entry, so retEvento can be shorter than the number of
    // elements.
    auto lerLote = [&](N E) {
      versao = Atributo(E, "versao");
      idLote = Inteiro64(E, "idLote");
      // The environment of a batch answer is optional here: a missing one leaves the default.
      if (std::string s = Texto(E, "tpAmb"); !s.empty()) tpAmb = Ambiente(s);
      cOrgao = Inteiro(E, "cOrgao");
      LerRetorno(E, crVerAplic | crCStat | crXMotivo);
      for (N ret : Filhos(E, "retEvento"))
        if (N inf = Filho(ret, "infEvento")) LerResultado(inf, retEvento.New()->RetInfEvento);
    };

    // An event is read from the one infEvento its signature can cover, before any field is
    // read; a processed event holds one event.
    auto infEvento = [](N evento) { return ElementoAssinado(Obrigatorio(evento), "infEvento"); };
    const std::string raiz = R->LocalName();
    if (raiz == "procEventoNFe" || raiz == "envEvento") {
      versao = Atributo(R, "versao");
      // A batch request gives its evento by plain lookup, a processed event through
      // ElementoAssinado; both then reach infEvento by the same lambda. The event is read before
      // the results, so a failure in it leaves retEvento without entries from this document.
      LerEvento(infEvento(raiz == "envEvento" ? Filho(R, "evento") : ElementoAssinado(R, "evento")), InfEvento);
      lerLote(R);
    } else if (raiz == "NFeDFe") {
      // The note's events, each a procEventoNFe inside the events group: the first one gives
      // the event and its result.
      N proc = Obrigatorio(Filho(Obrigatorio(Filho(R, "procEventoNFe")), "procEventoNFe"));
      // The version is that of the inner procEventoNFe, not of the NFeDFe root.
      versao = Atributo(proc, "versao");
      LerEvento(infEvento(ElementoAssinado(proc, "evento")), InfEvento);
      lerLote(proc);
    } else if (raiz == "retEnvEvento") {
      lerLote(R);
    } else if (raiz == "evento") {
      LerEvento(ElementoAssinado(R, "infEvento"), InfEvento);
    }

    // Only a direct child of the root is taken: in a procEventoNFe the signature inside evento
    // lies one level deeper and is not read into this field.
    if (N sig = R->Childrens().Find("Signature")) LerSignature(sig, signature);
    return true;
  } catch (const std::exception&) {
    // A result that fails midway stays in retEvento partly filled, because its entry is created
    // before it is read; on false the list should not be used.
    return false;
  }
}

}  // namespace tarvo::nfe
