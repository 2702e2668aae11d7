/*
 * Turns the XML of a CT-e event, of the answer to it, or of both together into the fields of
 * TRetEventoCTe. LerXml chooses the path by the name of the root element. The event part goes
 * through LerEvento, which picks the detail group by the event type and passes it to LerGrupo; the
 * answer part is appended to retEvento, result by result. One flat TDetEvento serves all event
 * types, so LerGrupo asks for all the tags it knows whatever the type. Exceptions raised on the
 * way are turned into a false result.
 */
#include "cte/services/RetEventoCTe.h"

#include <exception>
#include <optional>

#include "cte/model/CTeXmlReader.h"
#include "cte/services/LeituraCTe.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/messages/LeituraTributacaoSN.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::cte {

using leitura::Atributo;

namespace {

using T = TZUReTipoCampo;
using N = const TZUReXmlNode*;

// A missing parent gives an empty list, so the loops over children need no test of their own. The
// match ignores the namespace.
TZUReXmlNodeArray Filhos(N no, const char* nome) { return no ? no->Childrens().FindAllAnyNs(nome) : TZUReXmlNodeArray{}; }
std::string Texto(N no, const char* nome) { return ObterTextoFilho(no, nome); }
int Inteiro(N no, const char* nome) { return ObterInteiroFilho(no, nome); }
TDateTime DataHora(N no, const char* nome) { return ObterDataHoraFilho(no, nome); }
Currency Moeda(N no, const char* nome, T tipo) { return ObterMoedaFilho(no, nome, tipo); }
double Decimal(N no, const char* nome, T tipo) { return ObterConteudoFilho(no, nome, tipo).AsDouble(); }

// The converters give their first value for an absent or unknown code.
template <class E, class F>
E Codigo(N no, const char* nome, F conversor) {
  // The flag is required by the converters but not looked at: an unknown code does not fail the
  // read.
  bool ok = false;
  return conversor(ok, Texto(no, nome));
}

// The detail group of each event type that the layout defines one for.
const char* GrupoDoEvento(TZUReTipoEvento t) {
  // A type without a case gives null, and LerEvento then leaves the detail at its defaults while
  // the rest of the event is still read.
  switch (t) {
    case TZUReTipoEvento::teCCe: return "evCCeCTe";
    case TZUReTipoEvento::teCancelamento: return "evCancCTe";
    case TZUReTipoEvento::teEPEC: return "evEPECCTe";
    case TZUReTipoEvento::teMultiModal: return "evRegMultimodal";
    case TZUReTipoEvento::tePrestDesacordo: return "evPrestDesacordo";
    case TZUReTipoEvento::teGTV: return "evGTV";
    case TZUReTipoEvento::teMDFeAutorizado2: return "evCTeAutorizadoMDFe";
    case TZUReTipoEvento::teComprEntrega: return "evCECTe";
    case TZUReTipoEvento::teCancComprEntrega: return "evCancCECTe";
    case TZUReTipoEvento::teCancPrestDesacordo: return "evCancPrestDesacordo";
    case TZUReTipoEvento::teInsucessoEntregaCTe: return "evIECTe";
    case TZUReTipoEvento::teCancInsucessoEntregaCTe: return "evCancIECTe";
    case TZUReTipoEvento::teRegistroPassagemMDFe: return "evCTeRegPassagemAutoMDFe";
    case TZUReTipoEvento::teVinculacaoPagamento: return "evVincPgto";
    case TZUReTipoEvento::teCancVinculacaoPagamento: return "evCancVincPgto";
    case TZUReTipoEvento::teTributacaoSimplesNacional: return "evTributacaoSN";
    case TZUReTipoEvento::teCancTributacaoSimplesNacional: return "evCancTribSN";
    default: return nullptr;
  }
}

void LerRemDest(N no, TInfRemDest& p) {
  // The party groups are optional; a missing one leaves the target as it was.
  if (!no) return;
  p.CNPJCPF = ObterCNPJCPFNode(no);
  p.IE = Texto(no, "IE");
  p.UF = Texto(no, "UF");
  p.xNome = Texto(no, "xNome");
}

// The CT-e layout's spelling of the Simples Nacional taxation's tags.
const TGrafiaTributacaoSN<TgTribItemSNCollectionItem, TgTotalSN> kGrafiaTributacaoSN = {
    "vRBSNItem", &TgTribItemSNCollectionItem::vRBSNItem, "vRBSNTot",  &TgTotalSN::vRBSNTot,
    "vIBSSNTot", &TgTotalSN::vIBSSNTot,                  "vCBSSNTot", &TgTotalSN::vCBSSNTot};

// The event type is not consulted here. A field whose tag the group lacks therefore says nothing
// by itself, and a caller has to look at tpEvento to know which fields count.
void LerGrupo(N G, TDetEvento& d) {
  d.descEvento = Texto(G, "descEvento");
  d.nProt = Texto(G, "nProt");
  d.xJust = Texto(G, "xJust");
  d.UF = Texto(G, "UF");
  d.IE = Texto(G, "IE");
  d.UFIni = Texto(G, "UFIni");
  d.UFFim = Texto(G, "UFFim");
  d.nDoc = Texto(G, "nDoc");
  d.xNome = Texto(G, "xNome");
  d.hashEntrega = Texto(G, "hashEntrega");
  d.nProtCE = Texto(G, "nProtCE");
  d.xJustMotivo = Texto(G, "xJustMotivo");
  d.hashTentativaEntrega = Texto(G, "hashTentativaEntrega");
  d.nProtIE = Texto(G, "nProtIE");
  d.xUnidFiscal = Texto(G, "xUnidFiscal");
  d.CPFFunc = Texto(G, "CPFFunc");
  d.xFunc = Texto(G, "xFunc");
  d.tpTransm = Texto(G, "tpTransm");
  d.tpSentido = Texto(G, "tpSentido");
  d.placa = Texto(G, "placa");
  d.SegCodBarras = Texto(G, "SegCodBarras");
  d.chMDFe = Texto(G, "chMDFe");
  d.CNPJCPF = ObterCNPJCPFNode(G);
  d.xOBS = Texto(G, "xOBS");
  // The tag occurs in two spellings; the second is tried only when the first gave no text.
  if (d.xOBS.empty()) d.xOBS = Texto(G, "xObs");
  d.vICMS = Moeda(G, "vICMS", T::tcDe2);
  d.vICMSST = Moeda(G, "vICMSST", T::tcDe2);
  d.vTPrest = Moeda(G, "vTPrest", T::tcDe2);
  d.vCarga = Moeda(G, "vCarga", T::tcDe2);
  // These three enums get a value even when the group has no such tag, so their content does not
  // prove that the tag was there.
  d.toma = Codigo<TcteTomador>(G, "toma", StrToTomador);
  d.modal = Codigo<TModal>(G, "modal", StrToModal);
  d.tpMotivo = Codigo<TtpMotivo>(G, "tpMotivo", StrToTpMotivoCTe);
  d.dhEntrega = DataHora(G, "dhEntrega");
  d.dhHashEntrega = DataHora(G, "dhHashEntrega");
  d.dhTentativaEntrega = DataHora(G, "dhTentativaEntrega");
  d.dhHashTentativaEntrega = DataHora(G, "dhHashTentativaEntrega");
  d.dhPass = DataHora(G, "dhPass");
  // Coordinates are read with six decimals, the amounts above with two.
  d.latitude = Decimal(G, "latitude", T::tcDe6);
  d.longitude = Decimal(G, "longitude", T::tcDe6);
  d.nTentativa = Inteiro(G, "nTentativa");
  d.cUFTransito = Inteiro(G, "cUFTransito");
  d.cUnidFiscal = Inteiro(G, "cUnidFiscal");

  for (N c : Filhos(G, "infCorrecao")) {
    // New places the item in the collection and the reference fills it there; a failure halfway
    // leaves a partly filled item behind.
    TInfCorrecaoCollectionItem& i = *d.infCorrecao.New();
    i.grupoAlterado = Texto(c, "grupoAlterado");
    i.campoAlterado = Texto(c, "campoAlterado");
    i.valorAlterado = Texto(c, "valorAlterado");
    i.nroItemAlterado = Inteiro(c, "nroItemAlterado");
  }
  for (N g : Filhos(G, "infGTV")) {
    TInfGTVCollectionItem& i = *d.infGTV.New();
    i.nDoc = Texto(g, "nDoc");
    i.id = Texto(g, "id");
    i.serie = Texto(g, "serie");
    i.subserie = Texto(g, "subserie");
    i.placa = Texto(g, "placa");
    i.UF = Texto(g, "UF");
    i.RNTRC = Texto(g, "RNTRC");
    // Read as a date without a time, unlike the dh fields, which use the helper's default type.
    i.dEmi = ObterDataHoraFilho(g, "dEmi", T::tcDat);
    i.nDV = Inteiro(g, "nDV");
    // A quantity, read with four decimals where the amounts have two.
    i.qCarga = Moeda(g, "qCarga", T::tcDe4);
    // The species belong to the GTV being read, so they go into its own list and not into one of
    // the event.
    for (N e : Filhos(g, "infEspecie")) {
      TInfEspecieCollectionItem& especie = *i.infEspecie.New();
      especie.tpEspecie = Codigo<TEspecie>(e, "tpEspecie", StrToEspecie);
      especie.vEspecie = Moeda(e, "vEspecie", T::tcDe2);
    }
    LerRemDest(ObterFilho(g, "rem"), i.rem);
    LerRemDest(ObterFilho(g, "dest"), i.dest);
  }
  for (N e : Filhos(G, "infEntrega")) d.infEntrega.New()->chNFe = Texto(e, "chNFe");
  // Without this child d.MDFe keeps its defaults.
  if (N m = ObterFilho(G, "MDFe")) {
    d.MDFe.chMDFe = Texto(m, "chMDFe");
    d.MDFe.modal = Codigo<TModal>(m, "modal", StrToModal);
    d.MDFe.dhEmi = DataHora(m, "dhEmi");
    d.MDFe.nProt = Texto(m, "nProt");
    d.MDFe.dhRecbto = DataHora(m, "dhRecbto");
  }
  LerRemDest(ObterFilho(G, "emit"), d.emit);
  if (N p = ObterFilho(G, "pgto")) LerPgto(p, d.pgto);
  d.nProtVincPgto = Texto(G, "nProtVincPgto");
  d.nProtEvTribSN = Texto(G, "nProtEvTribSN");
  // The reader of this group is shared; the table passed to it names the CT-e's tags and the
  // members of the CT-e types that receive their values.
  LerTributacaoSN(G, d.gTribItemSN, d.gTotalSN, kGrafiaTributacaoSN);
}

void LerEvento(N I, TInfEvento& e) {
  // Without infEvento nothing is touched.
  if (!I) return;
  e.Id = Atributo(I, "Id");
  e.tpAmb = Codigo<TZUReTipoAmbiente>(I, "tpAmb", StrToTpAmb);
  e.SetcOrgao(Inteiro(I, "cOrgao"));
  e.CNPJ = ObterCNPJCPFNode(I);
  e.chCTe = Texto(I, "chCTe");
  e.dhEvento = DataHora(I, "dhEvento");
  // Must be read before the detail, because the name of the detail group is derived from it below.
  e.tpEvento = Codigo<TZUReTipoEvento>(I, "tpEvento", StrToTpEventoCTe);
  e.nSeqEvento = Inteiro(I, "nSeqEvento");
  N det = ObterFilho(I, "detEvento");
  // An event without detEvento keeps the header fields read so far and does not count as a
  // failure.
  if (!det) return;
  e.versaoEvento = Atributo(det, "versaoEvento");
  // Only the group that belongs to the type is looked for: for teCancelamento that is evCancCTe,
  // and a group of another name under detEvento is left unread.
  if (const char* grupo = GrupoDoEvento(e.tpEvento))
    if (N G = ObterFilho(det, grupo)) LerGrupo(G, e.detEvento);
}

}  // namespace

bool TRetEventoCTe::LerXml() {
  if (XmlRetorno.empty()) return false;
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(XmlRetorno);
    N R = doc.Root();
    if (!R) return false;

    // Used for a bare answer and for the answer inside a processed event. The status fields of the
    // object are overwritten at each result: after two results they hold those of the second,
    // while retEvento holds both.
    auto lerResultados = [&](N ret) {
      for (N I : Filhos(ret, "infEvento")) {
        TRetInfeventoCollectionItem& item = *retEvento.New();
        TRetInfEvento& r = item.RetInfEvento;
        r.LerRetInfEvento(I, feCTe);
        // Set after the shared reader has run, so the key found in this node is the value that
        // stands.
        r.chCTe = Texto(I, "chCTe");
        tpAmb = r.tpAmb;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
      }
    };

    // An event is read from the one infEvento its signature can cover, before any field is
    // read; a processed event holds one event.
    auto infEvento = [](N evento) {
      N inf = ElementoAssinado(evento, "infEvento");
      // The exception is caught at the end of LerXml, so an event without a usable infEvento makes
      // the whole read answer false.
      if (!inf) throw EZUReException("Evento sem infEvento");
      return inf;
    };
    // The local name leaves out a namespace prefix, so a prefixed root takes the same branch.
    const std::string raiz = R->LocalName();
    if (raiz == "procEventoCTe") {
      versao = Atributo(R, "versao");
      N evento = ElementoAssinado(R, "eventoCTe");
      // The event may carry either tag name; the more specific one is tried first.
      if (!evento) evento = ElementoAssinado(R, "evento");
      if (!evento) return false;
      // Located before the signature and the fields are filled, so a failure here leaves both
      // signature and InfEvento untouched.
      N inf = infEvento(evento);
      LerSignature(ObterFilho(evento, "Signature"), signature);
      LerEvento(inf, InfEvento);
      // The answer is optional: a processed event without it still reads as true, with no results
      // added.
      if (N ret = ObterFilho(R, "retEventoCTe")) lerResultados(ret);
    } else if (raiz == "retEventoCTe") {
      lerResultados(R);
    } else if (raiz == "eventoCTe" || raiz == "evento") {
      // The argument is evaluated first, so a missing infEvento raises before any field is
      // written.
      LerEvento(infEvento(R), InfEvento);
      LerSignature(ObterFilho(R, "Signature"), signature);
    }
    return true;
  } catch (const std::exception&) {
    // Covers text that does not parse as well as a failure in the middle of the fields; nothing is
    // rolled back.
    return false;
  }
}

}  // namespace tarvo::cte
