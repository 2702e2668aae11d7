/*
 * Reads the XML text of a CT-e (the Brazilian electronic transport document) into a TCTe object.
 * LerXml loads the text, resets the target, finds the infCte element, stores its Id and version,
 * and hands over to LerInfCte, which reads the identification and picks one of four model readers.
 * Those call small group readers, each filling one sub-object from one node through the typed
 * lookups at the top. Absent groups normally leave their target untouched, so the defaults come
 * from the reset made at the start of LerXml. Malformed values leave as exceptions that abort the
 * read, while codes outside a known table can end up in ListaDeAlertas instead.
 */
#include "cte/model/CTeXmlReader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "cte/model/CTeTextosLidos.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/LeituraElementos.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::cte {

namespace {

using T = TZUReTipoCampo;
using N = const TZUReXmlNode*;

// --- Lookups (direct children only, by local name unless "Exato") and typed values -----------

using elementos::CNPJCPF;
using elementos::Codigo;
using elementos::Data;
using elementos::DataHora;
using elementos::Filho;
using elementos::FilhoExato;
using elementos::Filhos;
using elementos::Texto;
using elementos::TextoExato;
using elementos::TextoNo;

// Digits alone, as the layout writes an integer; 0 when absent or empty.
int Inteiro(N no, const char* nome) { return ObterConteudoNode(Filho(no, nome), T::tcInt).AsInteger(); }

// The same, where the element must hold a number: the empty text raises EConvertError too.
int NumeroTexto(N no, const char* nome) {
  // Inteiro would turn an empty element into 0, so the text is fetched and tested here first;
  // CFOP, mod, serie and cUnid depend on this refusal.
  const std::string t = Texto(no, nome);
  if (t.empty()) throw EConvertError("Valor inválido para " + std::string(nome) + " (número inteiro): ");
  // The upper bound passed is the largest int, so that an accepted value fits the cast.
  return static_cast<int>(LerInteiroLeiaute(t, nome, 0, std::numeric_limits<int>::max()));
}

// The numbers the layout requires wherever it has them: empty, they are an error, where an
// empty optional one is a value not informed.
bool DecimalObrigatorio(const std::string& nome) {
  // DecimalNo and Moeda match these names against the element's local name, with no regard to its
  // parent. Adding a name therefore affects each group that has it: vBC, for instance, occurs in
  // ICMS00, in infNF and in gIBSCBS.
  static const char* const kNomes[] = {"vTPrest", "vRec", "vComp", "vTRec", "qCarga", "vBC",
                                       "pICMS",   "vICMS", "vNF",  "vProd", "vDocFisc"};
  for (const char* n : kNomes)
    if (nome == n) return true;
  return false;
}

// A decimal element as the layout writes it (TextoDecimalLeiaute, the house's reading of a
// layout's decimal: digits, at most one point followed by at most Casas decimals, no sign, no
// comma). An absent element, or an empty optional one, is a value not informed (0); an empty
// required one, or anything else malformed, raises EConvertError naming the element (and the
// text).
double DecimalNo(N no, int Casas) {
  // Absence is accepted even for the required names; it is an element that is present but empty
  // that gets refused further down.
  if (!no) return 0;
  const std::string nome = no->LocalName();
  const std::string t = TextoNo(no);
  const std::optional<std::string> numero = TextoDecimalLeiaute(t, nome, Casas);
  // No number here means the element was empty, since malformed text has already raised. The name
  // then decides between an error and 0.
  if (!numero) {
    if (DecimalObrigatorio(nome)) NumeroNaoInformado(nome);
    return 0;
  }
  // Counts the integer digits. For "1234.56" the point is at 4 and the length is 7, giving 4; for
  // "1234" find returns npos, so the length 4 is taken. Sixteen or more integer digits are refused
  // before the conversion to double.
  if (std::min(numero->find('.'), numero->size()) > 15) ValorForaDoIntervalo(nome, t, "até 15 dígitos inteiros");
  return LerDecimal(*numero, 0);
}
// Each element with the decimals its layout gives it (the schemas' type of that element: 2 for
// the amounts and the ICMS rates, 4 for the reform's rates and the quantities of cargo, 3 or 6
// where the layout says so), as the writer writes it: a text with more would be read as one
// number and written as another, rounded.
double Decimal(N no, const char* nome, int casas) { return DecimalNo(Filho(no, nome), casas); }
// Differs from Decimal only in the lookup: the child must match the exact name, not just the local
// one. The IBS/CBS groups are read this way.
double DecimalExato(N no, const char* nome, int casas) { return DecimalNo(FilhoExato(no, nome), casas); }
// An amount, by the same rules, read from its text straight into the amount: through a double,
// half of the amounts of 13 integer digits came out as others (9999999999999.99 as
// 9999999999999.9904).
Currency Moeda(N no, const char* nome, int casas) {
  const N filho = Filho(no, nome);
  // A missing element gives a zero amount with no error, even for vTPrest or vBC. An empty vTPrest
  // element, by contrast, raises through NumeroNaoInformado below.
  if (!filho) return Currency();
  const std::string elemento = filho->LocalName();
  const std::optional<Currency> v = LerMoedaLeiaute(TextoNo(filho), elemento, casas);
  if (!v) {
    if (DecimalObrigatorio(elemento)) NumeroNaoInformado(elemento);
    return Currency();
  }
  return *v;
}

// Reads a time of day, converted as the tcHor field type; used for the delivery hours in
// LerEntrega.
TDateTime Hora(N no, const char* nome) { return ObterConteudoNode(Filho(no, nome), T::tcHor).AsDateTime(); }

// --- Addresses --------------------------------------------------------------------------------

void LerEndereco(N no, TEndereco& e) {
  // With no address element the target keeps what it had, which after the reset in LerXml is the
  // model's default.
  if (!no) return;
  e.xLgr = Texto(no, "xLgr");
  e.nro = Texto(no, "nro");
  e.xCpl = Texto(no, "xCpl");
  e.xBairro = Texto(no, "xBairro");
  e.cMun = Inteiro(no, "cMun");
  e.xMun = Texto(no, "xMun");
  // The postal code is kept as a number, so "01310100" becomes 1310100. Whatever prints it has to
  // pad it back to eight digits.
  e.CEP = Inteiro(no, "CEP");
  e.UF = Texto(no, "UF");
  e.cPais = Inteiro(no, "cPais");
  e.xPais = Texto(no, "xPais");
}

// Fills the address type that has a phone and no country. Besides the issuer's address it serves
// origem and destino of the GTV-e.
void LerEnderEmit(N no, TEnderEmit& e) {
  if (!no) return;
  e.xLgr = Texto(no, "xLgr");
  e.nro = Texto(no, "nro");
  e.xCpl = Texto(no, "xCpl");
  e.xBairro = Texto(no, "xBairro");
  e.cMun = Inteiro(no, "cMun");
  e.xMun = Texto(no, "xMun");
  e.CEP = Inteiro(no, "CEP");
  e.UF = Texto(no, "UF");
  e.fone = Texto(no, "fone");
}

// --- Identification ---------------------------------------------------------------------------

void LerGCompraGov(N no, TgCompraGovReduzido& g) {
  if (!no) return;
  g.tpEnteGov = StrTotpEnteGov(TextoExato(no, "tpEnteGov"));
  g.pRedutor = DecimalExato(no, "pRedutor", 4);
  g.tpOperGov = StrTotpOperGov(TextoExato(no, "tpOperGov"));
  // refDFeAnt repeats: the elements are gathered in document order into a list emptied first.
  g.refDFeAnt.clear();
  for (N r : Filhos(no, "refDFeAnt")) g.refDFeAnt.push_back(TextoNo(r));
}

void LerToma03(N ide, TIde& r) {
  // The group is tried under three names, and the first one found is used. The code itself is a
  // child called toma inside that group, as in a toma3 element holding a toma of 0.
  N no = Filho(ide, "toma03");
  if (!no) no = Filho(ide, "toma3");
  if (!no) no = Filho(ide, "toma");
  if (!no) return;
  r.toma03.Toma = Codigo(no, "toma", StrToTomador);
}

void LerToma4(N ide, TIde& r) {
  N no = Filho(ide, "toma4");
  if (!no) no = Filho(ide, "tomaTerceiro");
  if (!no) return;
  TToma4& t = r.toma4;
  t.toma = Codigo(no, "toma", StrToTomador);
  // Copied so that toma03.Toma tells who the taker is whichever group the document used. If both
  // groups are present, the code of this one prevails because LerToma4 runs after LerToma03.
  r.toma03.Toma = t.toma;
  t.CNPJCPF = CNPJCPF(no);
  t.IE = Texto(no, "IE");
  t.xNome = Texto(no, "xNome");
  t.xFant = Texto(no, "xFant");
  t.fone = Texto(no, "fone");
  t.email = Texto(no, "email");
  LerEndereco(Filho(no, "enderToma"), t.enderToma);
}

void LerIde(N no, TIde& r) {
  if (!no) return;
  r.cUF = Inteiro(no, "cUF");
  r.cCT = Inteiro(no, "cCT");
  // CFOP, mod and serie go through NumeroTexto and so stop the read when empty, whereas cUF, nCT
  // and the municipality codes just become 0. LerInfCte later depends on modelo to choose a
  // reader.
  r.CFOP = NumeroTexto(no, "CFOP");
  r.natOp = Texto(no, "natOp");
  r.forPag = Codigo(no, "forPag", StrToForPag);
  r.modelo = NumeroTexto(no, "mod");
  r.serie = NumeroTexto(no, "serie");
  r.nCT = Inteiro(no, "nCT");
  r.dhEmi = DataHora(no, "dhEmi");
  r.tpImp = Codigo(no, "tpImp", StrToTpImp);
  r.tpEmis = Codigo(no, "tpEmis", StrToTpEmis);
  r.cDV = Inteiro(no, "cDV");
  r.tpAmb = Codigo(no, "tpAmb", StrToTpAmb);
  r.tpCTe = Codigo(no, "tpCTe", StrToTpCTe);
  r.procEmi = Codigo(no, "procEmi", StrToprocEmi);
  r.verProc = Texto(no, "verProc");
  // Nothing but the exact text "1" means yes; an absent element or another value reads as no.
  r.indGlobalizado = Texto(no, "indGlobalizado") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
  r.refCTe = Texto(no, "refCTE");
  r.cMunEnv = Inteiro(no, "cMunEnv");
  r.xMunEnv = Texto(no, "xMunEnv");
  r.UFEnv = Texto(no, "UFEnv");
  r.modal = Codigo(no, "modal", StrToModal);
  r.tpServ = Codigo(no, "tpServ", StrToTpServ);
  r.cMunIni = Inteiro(no, "cMunIni");
  r.xMunIni = Texto(no, "xMunIni");
  r.UFIni = Texto(no, "UFIni");
  r.cMunFim = Inteiro(no, "cMunFim");
  r.xMunFim = Texto(no, "xMunFim");
  r.UFFim = Texto(no, "UFFim");
  // The field is assigned only when the element has text, so without it the model's default
  // survives. indIEToma below follows the same rule.
  if (!Texto(no, "retira").empty()) r.retira = Codigo(no, "retira", StrToTpRetira);
  r.xDetRetira = Texto(no, "xDetRetira");
  if (!Texto(no, "indIEToma").empty()) r.indIEToma = Codigo(no, "indIEToma", StrToindIEDest);
  r.dhSaidaOrig = DataHora(no, "dhSaidaOrig");
  r.dhChegadaDest = DataHora(no, "dhChegadaDest");
  r.dhCont = DataHora(no, "dhCont");
  r.xJust = Texto(no, "xJust");

  LerGCompraGov(FilhoExato(no, "gCompraGov"), r.gCompraGov);
  r.tpPagAnt = StrTotpPagAnt(TextoExato(no, "tpPagAnt"));
  r.gPagAntecipado.Clear();
  // The group is a wrapper around repeated keys: each chDFePagAnt becomes one item, and no wrapper
  // leaves the list empty.
  if (N g = FilhoExato(no, "gPagAntecipado"))
    for (N c : Filhos(g, "chDFePagAnt")) r.gPagAntecipado.New()->chDFePagAnt = TextoNo(c);
  // The lookup result is passed on unchecked, because Texto accepts a null node and gives an empty
  // text for it.
  r.gMultaJuros.chCTeRef = Texto(FilhoExato(no, "gMultaJuros"), "chCTeRef");

  r.infPercurso.Clear();
  for (N p : Filhos(no, "infPercurso")) r.infPercurso.New()->UFPer = Texto(p, "UFPer");

  // Keep this order: LerToma4 overwrites the taker code set by LerToma03, so swapping the two
  // calls would let a toma03 group win over toma4.
  LerToma03(no, r);
  LerToma4(no, r);
}

// --- Complement -------------------------------------------------------------------------------

void LerFluxo(N no, TFluxo& f) {
  if (!no) return;
  f.xOrig = Texto(no, "xOrig");
  // Items are appended with no Clear beforehand, so this reader counts on the empty list left by
  // the reset in LerXml.
  for (N p : Filhos(no, "pass")) f.pass.New()->xPass = Texto(p, "xPass");
  f.xDest = Texto(no, "xDest");
  f.xRota = Texto(no, "xRota");
}

void LerEntrega(N no, TEntrega& e) {
  if (!no) return;
  // Both kinds start as not informed, so an Entrega element lacking one of the choices does not
  // keep the model's default. TipoData and TipoHora then tell which of the sub-objects below holds
  // data.
  e.TipoData = TcteTipoDataPeriodo::tdNaoInformado;
  e.TipoHora = TcteTipoHorarioIntervalo::thNaoInformado;

  // The three date forms exclude one another: the first found in this order wins and the rest are
  // not looked at.
  if (N d = Filho(no, "semData")) {
    e.TipoData = TcteTipoDataPeriodo::tdSemData;
    e.semData.tpPer = Codigo(d, "tpPer", StrToTpDataPeriodo);
  } else if (N d = Filho(no, "comData")) {
    e.TipoData = TcteTipoDataPeriodo::tdNaData;
    e.comData.tpPer = Codigo(d, "tpPer", StrToTpDataPeriodo);
    e.comData.dProg = Data(d, "dProg");
  } else if (N d = Filho(no, "noPeriodo")) {
    e.TipoData = TcteTipoDataPeriodo::tdNoPeriodo;
    e.noPeriodo.tpPer = Codigo(d, "tpPer", StrToTpDataPeriodo);
    e.noPeriodo.dIni = Data(d, "dIni");
    e.noPeriodo.dFim = Data(d, "dFim");
  }

  // The hour is chosen independently of the date. An Entrega with comData and noInter, for
  // example, ends with tdNaData and thNoIntervalo.
  if (N h = Filho(no, "semHora")) {
    e.TipoHora = TcteTipoHorarioIntervalo::thSemHorario;
    e.semHora.tpHor = Codigo(h, "tpHor", StrToTpHorarioIntervalo);
  } else if (N h = Filho(no, "comHora")) {
    e.TipoHora = TcteTipoHorarioIntervalo::thNoHorario;
    e.comHora.tpHor = Codigo(h, "tpHor", StrToTpHorarioIntervalo);
    e.comHora.hProg = Hora(h, "hProg");
  } else if (N h = Filho(no, "noInter")) {
    e.TipoHora = TcteTipoHorarioIntervalo::thNoIntervalo;
    e.noInter.tpHor = Codigo(h, "tpHor", StrToTpHorarioIntervalo);
    e.noInter.hIni = Hora(h, "hIni");
    e.noInter.hFim = Hora(h, "hFim");
  }
}

// Reads one kind of observation, named by the caller: LerCompl uses it for both ObsCont and
// ObsFisco. It appends to the list without clearing it.
void LerObs(N compl_, const char* nome, TObsContCollection& lista) {
  for (N o : Filhos(compl_, nome)) {
    auto* item = lista.New();
    // The field name is an attribute of the observation, not a child element; Items returns null
    // when it is missing, which becomes an empty name here.
    const TZUReXmlAttribute* campo = o->Attributes().Items("xCampo");
    item->xCampo = campo ? campo->Content() : std::string();
    item->xTexto = Texto(o, "xTexto");
  }
}

void LerCompl(N no, TCompl& c) {
  if (!no) return;
  c.xCaracAd = Texto(no, "xCaracAd");
  c.xCaracSer = Texto(no, "xCaracSer");
  c.xEmi = Texto(no, "xEmi");
  LerFluxo(Filho(no, "fluxo"), c.fluxo);
  // When Entrega is absent, LerEntrega returns before setting its two kinds, so whatever the
  // caller put there remains. LerCTe uses this by setting both to not informed beforehand.
  LerEntrega(Filho(no, "Entrega"), c.Entrega);
  c.origCalc = Texto(no, "origCalc");
  c.destCalc = Texto(no, "destCalc");
  c.xObs = Texto(no, "xObs");
  LerObs(no, "ObsCont", c.ObsCont);
  LerObs(no, "ObsFisco", c.ObsFisco);
}

// --- Parties ----------------------------------------------------------------------------------

void LerEmit(N no, TEmit& e) {
  if (!no) return;
  // The identification comes through CNPJCPF, as for the other parties, although the field is
  // called CNPJ.
  e.CNPJ = CNPJCPF(no);
  e.IE = Texto(no, "IE");
  e.IEST = Texto(no, "IEST");
  e.xNome = Texto(no, "xNome");
  e.xFant = Texto(no, "xFant");
  LerEnderEmit(Filho(no, "enderEmit"), e.enderEmit);
  e.CRT = Codigo(no, "CRT", StrToCRTCTe);
  e.ISUFEmit = Texto(no, "ISUFEmit");
  e.tpRegimeIBSCBS = StrTotpRegimeIBSCBS(TextoExato(no, "tpRegimeIBSCBS"));
}

// What every party of the transport carries besides its address.
template <class TParte>
void LerContato(N no, TParte& p) {
  // There is no null check in this template, so each caller tests the node before calling. It
  // works for a type that has these five fields.
  p.CNPJCPF = CNPJCPF(no);
  p.IE = Texto(no, "IE");
  p.xNome = Texto(no, "xNome");
  p.fone = Texto(no, "fone");
  p.email = Texto(no, "email");
}

void LerToma(N no, TToma& t) {
  if (!no) return;
  LerContato(no, t);
  t.xFant = Texto(no, "xFant");
  // The simplified CT-e's taker has its code and SUFRAMA registration.
  if (!Texto(no, "toma").empty()) t.Toma = Codigo(no, "toma", StrToTomador);
  t.ISUF = Texto(no, "ISUF");
  // As with the code above, an absent element leaves the model's default in place.
  if (!Texto(no, "indIEToma").empty()) t.indIEToma = Codigo(no, "indIEToma", StrToindIEDest);
  LerEndereco(Filho(no, "enderToma"), t.enderToma);
}

void LerRem(N no, TRem& r) {
  if (!no) return;
  LerContato(no, r);
  r.xFant = Texto(no, "xFant");
  LerEndereco(Filho(no, "enderReme"), r.enderReme);
}

void LerExped(N no, TExped& r) {
  if (!no) return;
  LerContato(no, r);
  LerEndereco(Filho(no, "enderExped"), r.enderExped);
}

void LerReceb(N no, TReceb& r) {
  if (!no) return;
  LerContato(no, r);
  LerEndereco(Filho(no, "enderReceb"), r.enderReceb);
}

void LerDest(N no, TDest& r) {
  if (!no) return;
  LerContato(no, r);
  r.ISUF = Texto(no, "ISUF");
  LerEndereco(Filho(no, "enderDest"), r.enderDest);
}

// --- Service values and taxes -----------------------------------------------------------------

void LerComp(N pai, TCompCollection& lista) {
  // Emptied before the search, so a parent without Comp elements ends with an empty list. Both the
  // service total and each det item of the simplified CT-e come through here.
  lista.Clear();
  for (N c : Filhos(pai, "Comp")) {
    auto* item = lista.New();
    item->xNome = Texto(c, "xNome");
    item->vComp = Moeda(c, "vComp", 2);
  }
}

void LerVPrest(N no, TVPrest& v) {
  if (!no) return;
  // vTPrest and vRec are on the required list and raise when empty, while an empty vTPrestLiq is
  // read as zero.
  v.vTPrest = Moeda(no, "vTPrest", 2);
  v.vTPrestLiq = Moeda(no, "vTPrestLiq", 2);
  v.vRec = Moeda(no, "vRec", 2);
  LerComp(no, v.Comp);
}

// Shared by the ICMS groups, which keep the code from the document beside the situation taken from
// the group's name.
TCSTIcms CST(N no) { return Codigo(no, "CST", StrToCSTIcms); }

// Fills the ICMS group that is present and sets SituTrib to say which one. The blocks are
// independent tests, not a chain, so if a document held two groups both would be read and the
// later block would decide SituTrib.
void LerICMS(N no, TICMS& r) {
  if (!no) return;
  if (N g = Filho(no, "ICMS00")) {
    // The situation follows the element's name, not its CST. An ICMS00 group carrying CST 20 gives
    // SituTrib cst00 with ICMS00.CST cst20, and LerXml is where such a mismatch is checked.
    r.SituTrib = TCSTIcms::cst00;
    r.ICMS00.CST = CST(g);
    r.ICMS00.vBC = Moeda(g, "vBC", 2);
    // Rates are kept as Currency like the amounts, and with the same two decimals. An empty pICMS
    // raises, because it is on the required list; an empty pRedBC in the groups below does not.
    r.ICMS00.pICMS = Moeda(g, "pICMS", 2);
    r.ICMS00.vICMS = Moeda(g, "vICMS", 2);
  }
  if (N g = Filho(no, "ICMS20")) {
    r.SituTrib = TCSTIcms::cst20;
    r.ICMS20.CST = CST(g);
    r.ICMS20.pRedBC = Moeda(g, "pRedBC", 2);
    r.ICMS20.vBC = Moeda(g, "vBC", 2);
    r.ICMS20.pICMS = Moeda(g, "pICMS", 2);
    r.ICMS20.vICMS = Moeda(g, "vICMS", 2);
  }
  if (N g = Filho(no, "ICMS45")) {
    r.ICMS45.CST = CST(g);
    // This one group serves three situations, so its name cannot tell them apart and the code has
    // to. With any other code SituTrib stays as it was.
    if (r.ICMS45.CST == TCSTIcms::cst40 || r.ICMS45.CST == TCSTIcms::cst41 || r.ICMS45.CST == TCSTIcms::cst51)
      r.SituTrib = r.ICMS45.CST;
  }
  if (N g = Filho(no, "ICMS60")) {
    r.SituTrib = TCSTIcms::cst60;
    r.ICMS60.CST = CST(g);
    r.ICMS60.vBCSTRet = Moeda(g, "vBCSTRet", 2);
    r.ICMS60.vICMSSTRet = Moeda(g, "vICMSSTRet", 2);
    r.ICMS60.pICMSSTRet = Moeda(g, "pICMSSTRet", 2);
    r.ICMS60.vCred = Moeda(g, "vCred", 2);
  }
  if (N g = Filho(no, "ICMS90")) {
    r.SituTrib = TCSTIcms::cst90;
    r.ICMS90.CST = CST(g);
    r.ICMS90.pRedBC = Moeda(g, "pRedBC", 2);
    r.ICMS90.vBC = Moeda(g, "vBC", 2);
    r.ICMS90.pICMS = Moeda(g, "pICMS", 2);
    r.ICMS90.vICMS = Moeda(g, "vICMS", 2);
    r.ICMS90.vCred = Moeda(g, "vCred", 2);
  }
  if (N g = Filho(no, "ICMSOutraUF")) {
    // Has its own situation value, so the group stays distinct from ICMS90 whatever CST it
    // carries.
    r.SituTrib = TCSTIcms::cstICMSOutraUF;
    r.ICMSOutraUF.CST = CST(g);
    r.ICMSOutraUF.pRedBCOutraUF = Moeda(g, "pRedBCOutraUF", 2);
    r.ICMSOutraUF.vBCOutraUF = Moeda(g, "vBCOutraUF", 2);
    r.ICMSOutraUF.pICMSOutraUF = Moeda(g, "pICMSOutraUF", 2);
    r.ICMSOutraUF.vICMSOutraUF = Moeda(g, "vICMSOutraUF", 2);
  }
  if (N g = Filho(no, "ICMSSN")) {
    r.SituTrib = TCSTIcms::cstICMSSN;
    r.ICMSSN.CST = CST(g);
    r.ICMSSN.indSN = Inteiro(g, "indSN");
  }
  if (N g = FilhoExato(no, "gICMSPrevistoPagtoAntecip")) {
    // The flag records that the group was present, which tells a written amount of zero from no
    // group at all.
    r.gICMSPrevistoPagtoAntecip.Informado = true;
    r.gICMSPrevistoPagtoAntecip.vICMSPrevisto = Moeda(g, "vICMSPrevisto", 2);
  }
}

void LerICMSUFFim(N no, TICMSUFFim& r) {
  if (!no) return;
  r.vBCUFFim = Moeda(no, "vBCUFFim", 2);
  r.pFCPUFFim = Moeda(no, "pFCPUFFim", 2);
  r.pICMSUFFim = Moeda(no, "pICMSUFFim", 2);
  r.pICMSInter = Moeda(no, "pICMSInter", 2);
  // Of the older layout only, which the writer no longer writes: read with up to four places.
  r.pICMSInterPart = Moeda(no, "pICMSInterPart", 4);
  r.vFCPUFFim = Moeda(no, "vFCPUFFim", 2);
  r.vICMSUFFim = Moeda(no, "vICMSUFFim", 2);
  r.vICMSUFIni = Moeda(no, "vICMSUFIni", 2);
}

void LerInfTribFed(N no, TinfTribFed& r) {
  if (!no) return;
  r.vPIS = Moeda(no, "vPIS", 2);
  r.vCOFINS = Moeda(no, "vCOFINS", 2);
  r.vIR = Moeda(no, "vIR", 2);
  r.vINSS = Moeda(no, "vINSS", 2);
  r.vCSLL = Moeda(no, "vCSLL", 2);
}

// Any three digits are a CST of the layout: one the table lacks is kept as written (CST
// cstNenhum, and LerXml alerts) rather than refusing the whole document.
void LerCSTIBSCBS(N no, const char* tag, TCSTIBSCBS& cst, std::string& texto) {
  // The text is handed back to the caller along with the code, because the code alone cannot say
  // what an unknown CST was. For a "999" missing from the table, cst becomes cstNenhum and texto
  // stays "999".
  texto = TextoExato(no, tag);
  if (!TryStrToCSTIBSCBS(texto, cst)) {
    // Called for the refusal it can raise on a text that is not three digits; its result is
    // replaced by the next line. Three digits skip it, which is what keeps an unknown code from
    // stopping the read.
    if (texto.size() != 3 || !IsAllDigits(texto)) cst = StrToCSTIBSCBS(texto);
    cst = TCSTIBSCBS::cstNenhum;
  }
}

// The deferment, return and reduction of a state, municipal or federal share.
template <class G>
void LerAjustesIBSCBS(N no, G& g) {
  // A template because the three shares have separate types with the same member names. Each
  // adjustment is optional, and an absent one leaves its zeros.
  if (N d = FilhoExato(no, "gDif")) {
    g.gDif.pDif = DecimalExato(d, "pDif", 4);
    g.gDif.vDif = DecimalExato(d, "vDif", 2);
  }
  if (N d = FilhoExato(no, "gDevTrib")) g.gDevTrib.vDevTrib = DecimalExato(d, "vDevTrib", 2);
  if (N d = FilhoExato(no, "gRed")) {
    g.gRed.pRedAliq = DecimalExato(d, "pRedAliq", 4);
    g.gRed.pAliqEfet = DecimalExato(d, "pAliqEfet", 4);
  }
}

// Reads the calculation part of the IBS/CBS group. CSTRegTexto is a separate output because the
// text of the regular-taxation CST is kept in the enclosing TIBSCBS, not in TgIBSCBS.
void LerGIBSCBS(N no, TgIBSCBS& g, std::string& CSTRegTexto) {
  if (!no) return;
  g.vBC = DecimalExato(no, "vBC", 2);
  if (N u = FilhoExato(no, "gIBSUF")) {
    g.gIBSUF.pIBSUF = DecimalExato(u, "pIBSUF", 4);
    // The node passed is the share itself, since the adjustments sit between its rate and its
    // amount. The municipal and federal blocks do the same.
    LerAjustesIBSCBS(u, g.gIBSUF);
    g.gIBSUF.vIBSUF = DecimalExato(u, "vIBSUF", 2);
  }
  if (N m = FilhoExato(no, "gIBSMun")) {
    g.gIBSMun.pIBSMun = DecimalExato(m, "pIBSMun", 4);
    LerAjustesIBSCBS(m, g.gIBSMun);
    g.gIBSMun.vIBSMun = DecimalExato(m, "vIBSMun", 2);
  }
  g.vIBS = DecimalExato(no, "vIBS", 2);
  if (N c = FilhoExato(no, "gCBS")) {
    g.gCBS.pCBS = DecimalExato(c, "pCBS", 4);
    LerAjustesIBSCBS(c, g.gCBS);
    g.gCBS.vCBS = DecimalExato(c, "vCBS", 2);
  }
  if (N r = FilhoExato(no, "gTribRegular")) {
    TgTribRegular& t = g.gTribRegular;
    // An unknown CSTReg is tolerated in the same way as the main CST, and its text goes out
    // through CSTRegTexto for the alert in LerXml.
    LerCSTIBSCBS(r, "CSTReg", t.CSTReg, CSTRegTexto);
    t.cClassTribReg = TextoExato(r, "cClassTribReg");
    t.pAliqEfetRegIBSUF = DecimalExato(r, "pAliqEfetRegIBSUF", 4);
    t.vTribRegIBSUF = DecimalExato(r, "vTribRegIBSUF", 2);
    t.pAliqEfetRegIBSMun = DecimalExato(r, "pAliqEfetRegIBSMun", 4);
    t.vTribRegIBSMun = DecimalExato(r, "vTribRegIBSMun", 2);
    t.pAliqEfetRegCBS = DecimalExato(r, "pAliqEfetRegCBS", 4);
    t.vTribRegCBS = DecimalExato(r, "vTribRegCBS", 2);
  }
  if (N r = FilhoExato(no, "gTribCompraGov")) {
    TgTribCompraGov& t = g.gTribCompraGov;
    t.pAliqIBSUF = DecimalExato(r, "pAliqIBSUF", 4);
    t.vTribIBSUF = DecimalExato(r, "vTribIBSUF", 2);
    t.pAliqIBSMun = DecimalExato(r, "pAliqIBSMun", 4);
    t.vTribIBSMun = DecimalExato(r, "vTribIBSMun", 2);
    t.pAliqCBS = DecimalExato(r, "pAliqCBS", 4);
    t.vTribCBS = DecimalExato(r, "vTribCBS", 2);
  }
}

void LerIBSCBS(N no, TIBSCBS& r) {
  if (!no) return;
  // CST and CSTTexto are filled together and must stay a pair: LerXml raises an alert when the
  // code is cstNenhum and the text is not empty.
  LerCSTIBSCBS(no, "CST", r.CST, r.CSTTexto);
  r.cClassTrib = TextoExato(no, "cClassTrib");
  bool ok = false;
  r.indDoacao = StrToIndicadorEx(ok, TextoExato(no, "indDoacao"));
  // Cleared first because LerGIBSCBS writes it only when gTribRegular exists. A leftover text
  // beside a CSTReg of cstNenhum would produce an alert for a code this document does not have.
  r.CSTRegTexto.clear();
  LerGIBSCBS(FilhoExato(no, "gIBSCBS"), r.gIBSCBS, r.CSTRegTexto);
  if (N sn = FilhoExato(no, "gTribSN")) {
    if (N i = FilhoExato(sn, "gIBSSN")) {
      // Each half of gTribSN has its own flag, since one may be present without the other.
      r.gTribSN.gIBSSN.Informado = true;
      r.gTribSN.gIBSSN.pIBSSN = DecimalExato(i, "pIBSSN", 4);
      r.gTribSN.gIBSSN.vIBSSN = DecimalExato(i, "vIBSSN", 2);
    }
    if (N c = FilhoExato(sn, "gCBSSN")) {
      r.gTribSN.gCBSSN.Informado = true;
      r.gTribSN.gCBSSN.pCBSSN = DecimalExato(c, "pCBSSN", 4);
      r.gTribSN.gCBSSN.vCBSSN = DecimalExato(c, "vCBSSN", 2);
    }
  }
  if (N e = FilhoExato(no, "gEstornoCred")) {
    r.gEstornoCred.vIBSEstCred = DecimalExato(e, "vIBSEstCred", 2);
    r.gEstornoCred.vCBSEstCred = DecimalExato(e, "vCBSEstCred", 2);
  }
}

void LerImp(N no, TImp& r) {
  if (!no) return;
  r.vTotTrib = Moeda(no, "vTotTrib", 2);
  r.infAdFisco = Texto(no, "infAdFisco");
  LerICMS(Filho(no, "ICMS"), r.ICMS);
  LerICMSUFFim(Filho(no, "ICMSUFFim"), r.ICMSUFFim);
  LerInfTribFed(Filho(no, "infTribFed"), r.infTribFed);
  // Looked up by exact name, unlike its neighbours, in line with the lookups inside the IBS/CBS
  // readers.
  LerIBSCBS(FilhoExato(no, "IBSCBS"), r.IBSCBS);
  // Goes through Decimal, and so through a double with at most 15 integer digits, unlike vTotTrib
  // above, which Moeda reads straight into a Currency.
  r.vTotDFe = Decimal(no, "vTotDFe", 2);
}

void LerIBSCBSTot(N no, TIBSCBSTot& t) {
  if (!no) return;
  // Set by the presence of the element alone, so totals that are all zero can still be told from a
  // document without totals.
  t.Informado = true;
  t.vBCIBSCBS = DecimalExato(no, "vBCIBSCBS", 2);
  if (N ibs = FilhoExato(no, "gIBS")) {
    // The totals are flatter than the items: vDif and vDevTrib are direct children of the share
    // here, where LerAjustesIBSCBS finds them inside gDif and gDevTrib.
    if (N uf = FilhoExato(ibs, "gIBSUF")) {
      t.gIBS.gIBSUF.vDif = DecimalExato(uf, "vDif", 2);
      t.gIBS.gIBSUF.vDevTrib = DecimalExato(uf, "vDevTrib", 2);
      t.gIBS.gIBSUF.vIBSUF = DecimalExato(uf, "vIBSUF", 2);
    }
    if (N mun = FilhoExato(ibs, "gIBSMun")) {
      t.gIBS.gIBSMun.vDif = DecimalExato(mun, "vDif", 2);
      t.gIBS.gIBSMun.vDevTrib = DecimalExato(mun, "vDevTrib", 2);
      t.gIBS.gIBSMun.vIBSMun = DecimalExato(mun, "vIBSMun", 2);
    }
    t.gIBS.vIBS = DecimalExato(ibs, "vIBS", 2);
  }
  if (N cbs = FilhoExato(no, "gCBS")) {
    t.gCBS.vDif = DecimalExato(cbs, "vDif", 2);
    t.gCBS.vDevTrib = DecimalExato(cbs, "vDevTrib", 2);
    t.gCBS.vCBS = DecimalExato(cbs, "vCBS", 2);
  }
  if (N sn = FilhoExato(no, "gTribSN")) {
    t.gTribSN.Informado = true;
    t.gTribSN.vIBSSN = DecimalExato(sn, "vIBSSN", 2);
    t.gTribSN.vCBSSN = DecimalExato(sn, "vCBSSN", 2);
  }
  if (N e = FilhoExato(no, "gEstornoCred")) {
    t.gEstornoCred.vIBSEstCred = DecimalExato(e, "vIBSEstCred", 2);
    t.gEstornoCred.vCBSEstCred = DecimalExato(e, "vCBSEstCred", 2);
  }
}

// Totals of the simplified CT-e, reached from LerCTeSimp; the other models take their service
// values from LerVPrest.
void LerTotal(N no, Ttotal& r) {
  if (!no) return;
  r.vTPrest = Moeda(no, "vTPrest", 2);
  r.vTPrestLiq = Moeda(no, "vTPrestLiq", 2);
  r.vTRec = Moeda(no, "vTRec", 2);
  LerIBSCBSTot(FilhoExato(no, "IBSCBSTot"), r.IBSCBSTot);
  r.vTotDFe = Decimal(no, "vTotDFe", 2);
}

void LerPgtoVinc(N no, TpgtoVinc& v) {
  // Emptied even when the group is absent, unlike the readers that test the node first.
  v.pgto.Clear();
  if (!no) return;
  // LerPgto raises when nPag is empty or out of range, so one bad payment aborts the whole read.
  for (N p : Filhos(no, "pgto")) LerPgto(p, *v.pgto.New());
}

// --- Cargo and documents ----------------------------------------------------------------------

void LerInfCarga(N no, TInfCarga& c) {
  if (!no) return;
  c.vCarga = Moeda(no, "vCarga", 2);
  c.proPred = Texto(no, "proPred");
  c.xOutCat = Texto(no, "xOutCat");
  c.infQ.Clear();
  for (N q : Filhos(no, "infQ")) {
    auto* item = c.infQ.New();
    // The code doubles as the numeric value of a TUnidMed member, so the order of that enumeration
    // matters here. An empty cUnid raises instead of passing for unit 0.
    int unidade = NumeroTexto(q, "cUnid");
    // A code outside the table reads as its first unit, as the coded fields do.
    item->cUnid = (unidade >= 0 && unidade < static_cast<int>(QuantidadeMembros<TUnidMed>()))
                      ? static_cast<TUnidMed>(unidade)
                      : TUnidMed::uM3;
    item->tpMed = Texto(q, "tpMed");
    // Quantities have four decimals, and an empty qCarga raises because the name is on the
    // required list.
    item->qCarga = Moeda(q, "qCarga", 4);
  }
  c.vCargaAverb = Moeda(no, "vCargaAverb", 2);
}

// Reads one load unit with its seals into an item the caller has just created. LerUnidades calls
// it for units inside a transport unit and for those directly under the document; neither node can
// be null, as both come from Filhos.
void LerUnidCarga(N no, TinfUnidCargaCollectionItem& u) {
  u.tpUnidCarga = Codigo(no, "tpUnidCarga", StrToUnidCarga);
  u.idUnidCarga = Texto(no, "idUnidCarga");
  for (N l : Filhos(no, "lacUnidCarga")) u.lacUnidCarga.New()->nLacre = Texto(l, "nLacre");
  u.qtdRat = Decimal(no, "qtdRat", 3);
}

// The transport units (with their own seals and load units) and then the load units of a
// document carried.
template <class D>
void LerUnidades(N no, D& doc) {
  for (N t : Filhos(no, "infUnidTransp")) {
    auto* u = doc.infUnidTransp.New();
    u->tpUnidTransp = Codigo(t, "tpUnidTransp", StrToUnidTransp);
    u->idUnidTransp = Texto(t, "idUnidTransp");
    for (N l : Filhos(t, "lacUnidTransp")) u->lacUnidTransp.New()->nLacre = Texto(l, "nLacre");
    // Load units nested in a transport unit belong to that unit's own list, not to the document's.
    for (N c : Filhos(t, "infUnidCarga")) LerUnidCarga(c, *u->infUnidCarga.New());
    u->qtdRat = Decimal(t, "qtdRat", 3);
  }
  // Filhos sees direct children only, so the load units already read inside a transport unit are
  // not counted again here.
  for (N c : Filhos(no, "infUnidCarga")) LerUnidCarga(c, *doc.infUnidCarga.New());
}

void LerInfNF(N infDoc, TInfNFCollection& lista) {
  lista.Clear();
  for (N no : Filhos(infDoc, "infNF")) {
    auto* nf = lista.New();
    nf->nRoma = Texto(no, "nRoma");
    nf->nPed = Texto(no, "nPed");
    nf->modelo = Codigo(no, "mod", StrToTpModeloNF);
    nf->serie = Texto(no, "serie");
    nf->nDoc = Texto(no, "nDoc");
    nf->dEmi = Data(no, "dEmi");
    // vBC, vICMS, vProd and vNF are required when present, while an empty vBCST or vST reads as
    // zero.
    nf->vBC = Moeda(no, "vBC", 2);
    nf->vICMS = Moeda(no, "vICMS", 2);
    nf->vBCST = Moeda(no, "vBCST", 2);
    nf->vST = Moeda(no, "vST", 2);
    nf->vProd = Moeda(no, "vProd", 2);
    nf->vNF = Moeda(no, "vNF", 2);
    nf->nCFOP = Inteiro(no, "nCFOP");
    // The weight has three decimals, against two for the amounts around it.
    nf->nPeso = Moeda(no, "nPeso", 3);
    nf->PIN = Texto(no, "PIN");
    nf->dPrev = Data(no, "dPrev");
    LerUnidades(no, *nf);
  }
}

// The NF-e carried: "chave" in the normal data, "chNFe" in the simplified CT-e's items.
void LerInfNFe(N pai, TInfNFeCollection& lista) {
  lista.Clear();
  for (N no : Filhos(pai, "infNFe")) {
    auto* nfe = lista.New();
    nfe->chave = Texto(no, "chave");
    // The second name is tried only when the first gave nothing, so chave wins if both are
    // present.
    if (nfe->chave.empty()) nfe->chave = Texto(no, "chNFe");
    nfe->PIN = Texto(no, "PIN");
    nfe->dPrev = Data(no, "dPrev");
    LerUnidades(no, *nfe);
  }
}

void LerInfOutros(N infDoc, TInfOutrosCollection& lista) {
  lista.Clear();
  for (N no : Filhos(infDoc, "infOutros")) {
    auto* o = lista.New();
    o->tpDoc = Codigo(no, "tpDoc", StrToTpDocumento);
    o->descOutros = Texto(no, "descOutros");
    o->nDoc = Texto(no, "nDoc");
    o->dEmi = Data(no, "dEmi");
    // On the required list: an empty vDocFisc raises, an absent one is zero.
    o->vDocFisc = Moeda(no, "vDocFisc", 2);
    o->dPrev = Data(no, "dPrev");
    LerUnidades(no, *o);
  }
}

void LerInfDoc(N no, TInfDoc& d) {
  if (!no) return;
  // The three list readers receive the same infDoc node and each picks out its own children, so a
  // document may mix kinds and each list keeps its own order.
  LerInfNF(no, d.infNF);
  LerInfNFe(no, d.infNFe);
  LerInfOutros(no, d.infOutros);
  d.infDCe.Clear();
  for (N c : Filhos(no, "infDCe")) d.infDCe.New()->chave = Texto(c, "chave");
}

// Builds three levels: an issuer, its groups of earlier documents, and in each group the paper and
// electronic ones. Only the outer list is cleared, because the inner ones belong to items created
// here.
void LerDocAnt(N no, TDocAnt& d) {
  if (!no) return;
  d.emiDocAnt.Clear();
  for (N e : Filhos(no, "emiDocAnt")) {
    auto* emi = d.emiDocAnt.New();
    emi->CNPJCPF = CNPJCPF(e);
    emi->IE = Texto(e, "IE");
    emi->UF = Texto(e, "UF");
    emi->xNome = Texto(e, "xNome");
    for (N i : Filhos(e, "idDocAnt")) {
      auto* id = emi->idDocAnt.New();
      for (N p : Filhos(i, "idDocAntPap")) {
        auto* pap = id->idDocAntPap.New();
        pap->tpDoc = Codigo(p, "tpDoc", StrToTpDocumentoAnterior);
        pap->serie = Texto(p, "serie");
        pap->subser = Texto(p, "subser");
        pap->nDoc = Texto(p, "nDoc");
        pap->dEmi = Data(p, "dEmi");
      }
      // Paper and electronic documents go to separate lists, so their relative order within one
      // idDocAnt is not kept.
      for (N el : Filhos(i, "idDocAntEle")) id->idDocAntEle.New()->chCTe = Texto(el, "chCTe");
    }
  }
}

// Shared by the normal data and the simplified CT-e, which keep the billing group in different
// places of the model.
void LerCobr(N no, TCobr& c) {
  if (!no) return;
  if (N f = Filho(no, "fat")) {
    c.fat.nFat = Texto(f, "nFat");
    c.fat.vOrig = Moeda(f, "vOrig", 2);
    c.fat.vDesc = Moeda(f, "vDesc", 2);
    c.fat.vLiq = Moeda(f, "vLiq", 2);
  }
  c.dup.Clear();
  for (N d : Filhos(no, "dup")) {
    auto* dup = c.dup.New();
    dup->nDup = Texto(d, "nDup");
    dup->dVenc = Data(d, "dVenc");
    dup->vDup = Moeda(d, "vDup", 2);
  }
}

void LerInfCteSub(N no, TInfCteSub& s) {
  if (!no) return;
  s.chCte = Texto(no, "chCte");
  s.refCteAnu = Texto(no, "refCteAnu");
  // Converted only when written, so an absent element leaves the model's default.
  if (!Texto(no, "indAlteraToma").empty()) s.indAlteraToma = Codigo(no, "indAlteraToma", StrToIndicador);
  // tomaICMS and tomaNaoICMS are tested separately; each has its own target, so neither can
  // overwrite the other.
  if (N t = Filho(no, "tomaICMS")) {
    s.tomaICMS.refNFe = Texto(t, "refNFe");
    s.tomaICMS.refCte = Texto(t, "refCte");
    if (N r = Filho(t, "refNF")) {
      TRefNF& ref = s.tomaICMS.refNF;
      ref.CNPJCPF = CNPJCPF(r);
      ref.modelo = Texto(r, "mod");
      // The series is a number here, so leading zeros are lost, whereas the series of the invoices
      // in LerInfNF is kept as text.
      ref.serie = Inteiro(r, "serie");
      ref.subserie = Inteiro(r, "subserie");
      ref.nro = Inteiro(r, "nro");
      ref.valor = Moeda(r, "valor", 2);
      ref.dEmi = Data(r, "dEmi");
    }
  }
  if (N t = Filho(no, "tomaNaoICMS")) s.tomaNaoICMS.refCteAnu = Texto(t, "refCteAnu");
}

// --- Modals -----------------------------------------------------------------------------------

void LerRodo(N no, TRodo& r) {
  if (!no) return;
  r.RNTRC = Texto(no, "RNTRC");
  r.dPrev = Data(no, "dPrev");
  r.lota = Codigo(no, "lota", StrToTpLotacao);
  r.CIOT = Texto(no, "CIOT");

  r.occ.Clear();
  for (N o : Filhos(no, "occ")) {
    auto* occ = r.occ.New();
    occ->serie = Texto(o, "serie");
    occ->nOcc = Inteiro(o, "nOcc");
    occ->dEmi = Data(o, "dEmi");
    // The issuer of the collection order is optional; without it the new item keeps its default
    // emiOcc.
    if (N e = Filho(o, "emiOcc")) {
      occ->emiOcc.CNPJ = Texto(e, "CNPJ");
      occ->emiOcc.cInt = Texto(e, "cInt");
      occ->emiOcc.IE = Texto(e, "IE");
      occ->emiOcc.UF = Texto(e, "UF");
      occ->emiOcc.fone = Texto(e, "fone");
    }
  }

  r.valePed.Clear();
  for (N v : Filhos(no, "valePed")) {
    auto* vale = r.valePed.New();
    vale->CNPJForn = Texto(v, "CNPJForn");
    vale->nCompra = Texto(v, "nCompra");
    vale->CNPJPg = Texto(v, "CNPJPg");
    vale->vValePed = Moeda(v, "vValePed", 2);
  }

  r.veic.Clear();
  for (N v : Filhos(no, "veic")) {
    auto* veic = r.veic.New();
    // The vehicle's internal code is the carrier's own text ("C 001", "007"): read as a number
    // it lost letters and leading zeros, and an absent code came back as "0".
    veic->cInt = Texto(v, "cInt");
    veic->RENAVAM = Texto(v, "RENAVAM");
    veic->placa = Texto(v, "placa");
    veic->tara = Inteiro(v, "tara");
    veic->capKG = Inteiro(v, "capKG");
    veic->capM3 = Inteiro(v, "capM3");
    veic->tpProp = Codigo(v, "tpProp", StrToTpPropriedade);
    veic->tpVeic = Codigo(v, "tpVeic", StrToTpVeiculo);
    veic->tpRod = Codigo(v, "tpRod", StrToTpRodado);
    veic->tpCar = Codigo(v, "tpCar", StrToTpCarroceria);
    veic->UF = Texto(v, "UF");
    // The owner is present for some vehicles only; without it Prop stays at its defaults. Its
    // tpProp is converted by StrToTpProp, not by the StrToTpPropriedade used for the vehicle's own
    // tpProp.
    if (N p = Filho(v, "prop")) {
      veic->Prop.CNPJCPF = CNPJCPF(p);
      veic->Prop.RNTRC = Texto(p, "RNTRC");
      veic->Prop.xNome = Texto(p, "xNome");
      veic->Prop.IE = Texto(p, "IE");
      veic->Prop.UF = Texto(p, "UF");
      veic->Prop.tpProp = Codigo(p, "tpProp", StrToTpProp);
    }
  }

  r.lacRodo.Clear();
  for (N l : Filhos(no, "lacRodo")) r.lacRodo.New()->nLacre = Texto(l, "nLacre");

  r.moto.Clear();
  for (N m : Filhos(no, "moto")) {
    auto* moto = r.moto.New();
    moto->xNome = Texto(m, "xNome");
    moto->CPF = Texto(m, "CPF");
  }
}

void LerRodoOS(N no, TRodoOS& r) {
  if (!no) return;
  r.TAF = Texto(no, "TAF");
  r.NroRegEstadual = Texto(no, "NroRegEstadual");
  // The model holds a single vehicle here, where LerRodo fills a list.
  if (N v = Filho(no, "veic")) {
    r.veic.placa = Texto(v, "placa");
    r.veic.RENAVAM = Texto(v, "RENAVAM");
    r.veic.UF = Texto(v, "UF");
    if (N p = Filho(v, "prop")) {
      TPropOS& prop = r.veic.prop;
      prop.CNPJCPF = CNPJCPF(p);
      prop.TAF = Texto(p, "TAF");
      prop.NroRegEstadual = Texto(p, "NroRegEstadual");
      prop.xNome = Texto(p, "xNome");
      prop.IE = Texto(p, "IE");
      prop.UF = Texto(p, "UF");
      prop.tpProp = Codigo(p, "tpProp", StrToTpProp);
    }
  }
  if (N f = Filho(no, "infFretamento")) {
    r.infFretamento.tpFretamento = Codigo(f, "tpFretamento", StrTotpFretamento);
    r.infFretamento.dhViagem = DataHora(f, "dhViagem");
  }
}

void LerAereo(N no, TAereo& a) {
  if (!no) return;
  a.nMinu = Inteiro(no, "nMinu");
  a.nOCA = Texto(no, "nOCA");
  a.xLAgEmi = Texto(no, "xLAgEmi");
  a.IdT = Texto(no, "IdT");
  a.dPrevAereo = Data(no, "dPrevAereo");
  if (N t = Filho(no, "tarifa")) {
    a.tarifa.CL = Texto(t, "CL");
    a.tarifa.cTar = Texto(t, "cTar");
    a.tarifa.vTar = Moeda(t, "vTar", 2);
  }
  if (N n = Filho(no, "natCarga")) {
    a.natCarga.xDime = Texto(n, "xDime");
    a.natCarga.cIMP = Texto(n, "cIMP");
    a.natCarga.cinfManu.Clear();
    // The element repeats and its own text is the code, so each occurrence gives one list item.
    // The conversion reports through ok, which is not consulted.
    for (N c : n->Childrens().FindAll("cInfManu")) {
      bool ok = false;
      a.natCarga.cinfManu.New()->nInfManu = StrToTpInfManuV3(ok, TextoNo(c));
    }
  }
  a.peri.Clear();
  for (N p : Filhos(no, "peri")) {
    auto* peri = a.peri.New();
    peri->nONU = Texto(p, "nONU");
    peri->qTotEmb = Texto(p, "qTotEmb");
    // The total is optional per dangerous item, so qTotProd and uniAP keep their defaults without
    // it.
    if (N t = Filho(p, "infTotAP")) {
      peri->qTotProd = Texto(t, "qTotProd");
      peri->uniAP = Codigo(t, "uniAP", StrToUniMed);
    }
  }
}

void LerAquav(N no, TAquav& a) {
  if (!no) return;
  a.vPrest = Moeda(no, "vPrest", 2);
  a.vAFRMM = Moeda(no, "vAFRMM", 2);
  a.nBooking = Texto(no, "nBooking");
  a.nCtrl = Texto(no, "nCtrl");
  a.xNavio = Texto(no, "xNavio");
  a.nViag = Texto(no, "nViag");
  a.direc = Codigo(no, "direc", StrToTpDirecao);
  a.prtEmb = Texto(no, "prtEmb");
  a.prtTrans = Texto(no, "prtTrans");
  a.prtDest = Texto(no, "prtDest");
  a.tpNav = Codigo(no, "tpNav", StrToTpNavegacao);
  a.irin = Texto(no, "irin");

  a.balsa.Clear();
  for (N b : Filhos(no, "balsa")) a.balsa.New()->xBalsa = Texto(b, "xBalsa");

  a.detCont.Clear();
  for (N d : Filhos(no, "detCont")) {
    auto* cont = a.detCont.New();
    cont->nCont = Texto(d, "nCont");
    cont->Lacre.Clear();
    for (N l : Filhos(d, "lacre")) cont->Lacre.New()->nLacre = Texto(l, "nLacre");
    // The documents belong to the container just created, so the rated quantities in unidRat are
    // kept per container and not for the whole cargo.
    if (N doc = Filho(d, "infDoc")) {
      for (N nf : Filhos(doc, "infNF")) {
        auto* item = cont->infDoc.infNF.New();
        item->serie = Texto(nf, "serie");
        item->nDoc = Texto(nf, "nDoc");
        item->unidRat = Decimal(nf, "unidRat", 3);
      }
      for (N nfe : Filhos(doc, "infNFe")) {
        auto* item = cont->infDoc.infNFe.New();
        item->chave = Texto(nfe, "chave");
        item->unidRat = Decimal(nfe, "unidRat", 3);
      }
    }
  }
}

void LerFerrov(N no, TFerrov& f) {
  if (!no) return;
  f.tpTraf = Codigo(no, "tpTraf", StrToTpTrafego);
  f.fluxo = Texto(no, "fluxo");
  f.idTrem = Texto(no, "idTrem");
  f.vFrete = Moeda(no, "vFrete", 2);
  N t = Filho(no, "trafMut");
  // The railways involved are children of trafMut although the model keeps them directly in
  // TFerrov, so nothing is left to read without that group. A field added below this return would
  // be skipped for such documents.
  if (!t) return;
  f.trafMut.respFat = Codigo(t, "respFat", StrToTpTrafegoMutuo);
  f.trafMut.ferrEmi = Codigo(t, "ferrEmi", StrToTpTrafegoMutuo);
  f.trafMut.vFrete = Moeda(t, "vFrete", 2);
  f.trafMut.chCTeFerroOrigem = Texto(t, "chCTeFerroOrigem");
  f.ferroEnv.Clear();
  for (N e : Filhos(t, "ferroEnv")) {
    auto* env = f.ferroEnv.New();
    env->CNPJ = Texto(e, "CNPJ");
    env->cInt = Texto(e, "cInt");
    env->IE = Texto(e, "IE");
    env->xNome = Texto(e, "xNome");
    // The railway address has its own type without country fields, so LerEndereco cannot be used
    // for it.
    if (N end = Filho(e, "enderFerro")) {
      TEnderFerro& d = env->enderFerro;
      d.xLgr = Texto(end, "xLgr");
      d.nro = Texto(end, "nro");
      d.xCpl = Texto(end, "xCpl");
      d.xBairro = Texto(end, "xBairro");
      d.cMun = Inteiro(end, "cMun");
      d.xMun = Texto(end, "xMun");
      d.CEP = Inteiro(end, "CEP");
      d.UF = Texto(end, "UF");
    }
  }
}

void LerDuto(N no, TDuto& d) {
  if (!no) return;
  // The tariff has six decimals, the most allowed in these readers; any more raise an error
  // instead of being rounded.
  d.vTar = Decimal(no, "vTar", 6);
  d.dIni = Data(no, "dIni");
  d.dFim = Data(no, "dFim");
  // These two codes are converted straight from the text, not through Codigo, so the converter
  // itself receives an empty text when the element is absent.
  d.classDuto = StrToclassDuto(Texto(no, "classDuto"));
  d.tpContratacao = StrTotpContratacao(Texto(no, "tpContratacao"));
  d.codPontoEntrada = Texto(no, "codPontoEntrada");
  d.codPontoSaida = Texto(no, "codPontoSaida");
  d.nContrato = Texto(no, "nContrato");
}

void LerMultimodal(N no, TMultimodal& m) {
  if (!no) return;
  m.COTM = Texto(no, "COTM");
  m.indNegociavel = Codigo(no, "indNegociavel", StrToIndNegociavel);
  // The insurance is nested as seg and infSeg in the XML but flat in the model, so fields of both
  // levels land directly in TMultimodal.
  if (N s = Filho(no, "seg")) {
    m.nApol = Texto(s, "nApol");
    m.nAver = Texto(s, "nAver");
    if (N i = Filho(s, "infSeg")) {
      m.xSeg = Texto(i, "xSeg");
      m.CNPJ = Texto(i, "CNPJ");
    }
  }
}

// Every modal group present is read, whatever ide.modal names.
void LerModaisNormal(N no, TInfCTeNorm& n) {
  // The readers below tolerate a null node, so the lookups can be passed on untested and the
  // modals not present stay at their defaults.
  if (!no) return;
  LerRodo(Filho(no, "rodo"), n.rodo);
  LerRodoOS(Filho(no, "rodoOS"), n.rodoOS);
  LerAereo(Filho(no, "aereo"), n.aereo);
  LerAquav(Filho(no, "aquav"), n.aquav);
  LerFerrov(Filho(no, "ferrov"), n.ferrov);
  LerDuto(Filho(no, "duto"), n.duto);
  LerMultimodal(Filho(no, "multimodal"), n.multimodal);
}

// --- Normal data ------------------------------------------------------------------------------

void LerInfCTeNorm(N no, TInfCTeNorm& n) {
  // Documents without infCTeNorm leave here, and the whole group keeps its defaults.
  if (!no) return;
  n.refCTeCanc = Texto(no, "refCTeCanc");

  if (N s = Filho(no, "infServico")) {
    n.infServico.xDescServ = Texto(s, "xDescServ");
    // The quantity sits inside infQ, and a single one is read, unlike the list of quantities in
    // LerInfCarga.
    if (N q = Filho(s, "infQ")) n.infServico.qCarga = Moeda(q, "qCarga", 4);
  }

  n.infDocRef.Clear();
  for (N r : Filhos(no, "infDocRef")) {
    auto* ref = n.infDocRef.New();
    ref->nDoc = Texto(r, "nDoc");
    ref->serie = Texto(r, "serie");
    ref->subserie = Texto(r, "subserie");
    ref->dEmi = Data(r, "dEmi");
    ref->vDoc = Moeda(r, "vDoc", 2);
    ref->chBPe = Texto(r, "chBPe");
  }

  LerInfCarga(Filho(no, "infCarga"), n.infCarga);
  LerInfDoc(Filho(no, "infDoc"), n.infDoc);
  LerDocAnt(Filho(no, "docAnt"), n.docAnt);

  // Insurances are appended without a Clear, as are the infGTVe items below; both depend on the
  // fresh TCTe made in LerXml.
  for (N s : Filhos(no, "seg")) {
    auto* seg = n.seg.New();
    seg->respSeg = Codigo(s, "respSeg", StrToTpRspSeg);
    seg->xSeg = Texto(s, "xSeg");
    seg->nApol = Texto(s, "nApol");
    seg->nAver = Texto(s, "nAver");
    seg->vCarga = Moeda(s, "vCarga", 2);
  }

  // Passes infModal as the node but the whole TInfCTeNorm as the target, because the modals are
  // members of it and have no object of their own.
  LerModaisNormal(Filho(no, "infModal"), n);

  n.veicNovos.Clear();
  for (N v : Filhos(no, "veicNovos")) {
    auto* veic = n.veicNovos.New();
    veic->chassi = Texto(v, "chassi");
    veic->cCor = Texto(v, "cCor");
    veic->xCor = Texto(v, "xCor");
    veic->cMod = Texto(v, "cMod");
    veic->vUnit = Moeda(v, "vUnit", 2);
    veic->vFrete = Moeda(v, "vFrete", 2);
  }

  LerCobr(Filho(no, "cobr"), n.cobr);

  for (N g : Filhos(no, "infGTVe")) {
    auto* gtve = n.infGTVe.New();
    gtve->chCTe = Texto(g, "chCTe");
    gtve->Comp.Clear();
    for (N c : Filhos(g, "Comp")) {
      auto* comp = gtve->Comp.New();
      comp->tpComp = Codigo(c, "tpComp", StrTotpComp);
      comp->vComp = Moeda(c, "vComp", 2);
      comp->xComp = Texto(c, "xComp");
    }
  }

  LerInfCteSub(Filho(no, "infCteSub"), n.infCteSub);

  // The group holds a single observation, so an absent group and an empty text look the same in
  // the model.
  if (N g = Filho(no, "infGlobalizado")) n.infGlobalizado.xObs = Texto(g, "xObs");

  if (N s = Filho(no, "infServVinc")) {
    n.infServVinc.infCTeMultimodal.Clear();
    for (N m : Filhos(s, "infCTeMultimodal"))
      n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = Texto(m, "chCTeMultimodal");
  }
}

// --- Closing groups ---------------------------------------------------------------------------

void LerInfCteComp(N infCte, TCTe& c) {
  // Needs infCTe.versao, which LerXml stores before any group is read. The comparison is strict:
  // 4.00 fills the infCteComp10 list, while 3.00 falls to the other branch and fills the single
  // infCteComp.
  if (c.infCTe.versao > 3.0) {
    c.infCteComp10.Clear();
    for (N comp : Filhos(infCte, "infCteComp")) c.infCteComp10.New()->chCTe = Texto(comp, "chCTe");
  } else if (N comp = Filho(infCte, "infCteComp")) {
    // Filho yields one element, so layouts up to 3.00 give a single complemented key.
    c.infCteComp.chave = Texto(comp, "chCTe");
  }
}

void LerInfCteAnu(N no, TInfCteAnu& a) {
  if (!no) return;
  // The element is chCte, spelt differently from the field; the other readers of a CT-e key look
  // for chCTe.
  a.chCTe = Texto(no, "chCte");
  a.dEmi = Data(no, "dEmi");
}

void LerAutXML(N infCte, TautXMLCollection& lista) {
  lista.Clear();
  for (N a : Filhos(infCte, "autXML")) lista.New()->CNPJCPF = CNPJCPF(a);
}

void LerInfRespTec(N no, TinfRespTec& r) {
  if (!no) return;
  r.CNPJ = Texto(no, "CNPJ");
  r.xContato = Texto(no, "xContato");
  r.email = Texto(no, "email");
  r.fone = Texto(no, "fone");
  // Kept as a number, so an identifier written "001" becomes 1 and has to be padded again when
  // printed.
  r.idCSRT = Inteiro(no, "idCSRT");
  r.hashCSRT = Texto(no, "hashCSRT");
}

void LerDetGTV(N no, TdetGTV& d) {
  if (!no) return;
  // Quantity and amounts of this group are read through a double by Decimal, not by Moeda. The
  // name qCarga is still on the required list, so an empty one raises.
  d.qCarga = Decimal(no, "qCarga", 4);
  d.infEspecie.Clear();
  for (N e : Filhos(no, "infEspecie")) {
    auto* esp = d.infEspecie.New();
    esp->tpEspecie = Codigo(e, "tpEspecie", StrToEspecie);
    esp->vEspecie = Decimal(e, "vEspecie", 2);
    esp->tpNumerario = Codigo(e, "tpNumerario", StrTotpNumerario);
    esp->xMoedaEstr = Texto(e, "xMoedaEstr");
  }
  d.infVeiculo.Clear();
  for (N v : Filhos(no, "infVeiculo")) {
    auto* veic = d.infVeiculo.New();
    veic->placa = Texto(v, "placa");
    veic->UF = Texto(v, "UF");
    veic->RNTRC = Texto(v, "RNTRC");
  }
}

// The service items of a simplified CT-e.
void LerDet(N infCte, TdetCollection& lista) {
  lista.Clear();
  for (N no : Filhos(infCte, "det")) {
    auto* det = lista.New();
    det->cMunIni = Inteiro(no, "cMunIni");
    det->xMunIni = Texto(no, "xMunIni");
    det->cMunFim = Inteiro(no, "cMunFim");
    det->xMunFim = Texto(no, "xMunFim");
    // Each item has its own service values, components and taxes; the document's totals are read
    // separately by LerTotal.
    det->vPrest = Moeda(no, "vPrest", 2);
    det->vPrestLiq = Moeda(no, "vPrestLiq", 2);
    det->vRec = Moeda(no, "vRec", 2);
    LerComp(no, det->Comp);
    LerIBSCBS(FilhoExato(no, "IBSCBS"), det->IBSCBS);
    // The det element itself is the parent here, and its NF-e are identified by chNFe, which
    // LerInfNFe takes when chave is empty.
    LerInfNFe(no, det->infNFe);
    det->infdocAnt.Clear();
    // One earlier CT-e per element, each with its own list of partly carried NF-e.
    for (N a : Filhos(no, "infDocAnt")) {
      auto* ant = det->infdocAnt.New();
      ant->chCTe = Texto(a, "chCTe");
      ant->tpPrest = Codigo(a, "tpPrest", StrTotpPrest);
      ant->infNFeTranspParcial.Clear();
      for (N p : Filhos(a, "infNFeTranspParcial")) ant->infNFeTranspParcial.New()->chNFe = Texto(p, "chNFe");
    }
  }
}

// --- The four models --------------------------------------------------------------------------

void LerCTe(N infCte, TCTe& c) {
  // A CT-e without Entrega has no delivery schedule; the model's defaults (no date, no hour)
  // would have one written back.
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNaoInformado;
  c.Compl.Entrega.TipoHora = TcteTipoHorarioIntervalo::thNaoInformado;
  // Has to come after the two assignments above: they are fallbacks that LerEntrega replaces when
  // the group exists.
  LerCompl(Filho(infCte, "compl"), c.Compl);
  LerEmit(Filho(infCte, "emit"), c.emit);
  LerRem(Filho(infCte, "rem"), c.rem);
  LerExped(Filho(infCte, "exped"), c.exped);
  LerReceb(Filho(infCte, "receb"), c.receb);
  LerDest(Filho(infCte, "dest"), c.dest);
  LerVPrest(Filho(infCte, "vPrest"), c.vPrest);
  LerImp(Filho(infCte, "imp"), c.imp);
  LerPgtoVinc(FilhoExato(infCte, "pgtoVinc"), c.pgtoVinc);
  LerInfCTeNorm(Filho(infCte, "infCTeNorm"), c.infCTeNorm);
  // Takes infCte itself, not one child, because the element repeats in the newer layouts.
  LerInfCteComp(infCte, c);
  LerInfCteAnu(Filho(infCte, "infCteAnu"), c.infCteAnu);
  LerAutXML(infCte, c.autXML);
  LerInfRespTec(Filho(infCte, "infRespTec"), c.infRespTec);
}

// Reads the CT-e OS, which has one taker where LerCTe has sender, recipient and the carriers'
// other parties, and no cancelling group infCteAnu.
void LerCTeOS(N infCte, TCTe& c) {
  LerCompl(Filho(infCte, "compl"), c.Compl);
  LerEmit(Filho(infCte, "emit"), c.emit);
  LerToma(Filho(infCte, "toma"), c.toma);
  LerVPrest(Filho(infCte, "vPrest"), c.vPrest);
  LerImp(Filho(infCte, "imp"), c.imp);
  LerPgtoVinc(FilhoExato(infCte, "pgtoVinc"), c.pgtoVinc);
  LerInfCTeNorm(Filho(infCte, "infCTeNorm"), c.infCTeNorm);
  LerInfCteComp(infCte, c);
  LerAutXML(infCte, c.autXML);
  LerInfRespTec(Filho(infCte, "infRespTec"), c.infRespTec);
}

// Reads the simplified CT-e, where cargo, modal, billing and substitution are direct children of
// infCte instead of sitting inside infCTeNorm, and where the services are a list of det items.
void LerCTeSimp(N infCte, TCTe& c) {
  LerCompl(Filho(infCte, "compl"), c.Compl);
  LerEmit(Filho(infCte, "emit"), c.emit);
  LerToma(Filho(infCte, "toma"), c.toma);
  LerInfCarga(Filho(infCte, "infCarga"), c.infCarga);
  LerDet(infCte, c.det);
  // Only road, air and water are read for this model, into infModal and not into infCTeNorm.
  if (N m = Filho(infCte, "infModal")) {
    LerRodo(Filho(m, "rodo"), c.infModal.rodo);
    LerAereo(Filho(m, "aereo"), c.infModal.aereo);
    LerAquav(Filho(m, "aquav"), c.infModal.aquav);
  }
  LerCobr(Filho(infCte, "cobr"), c.cobr);
  LerInfCteSub(Filho(infCte, "infCteSub"), c.infCteSub);
  LerImp(Filho(infCte, "imp"), c.imp);
  LerPgtoVinc(FilhoExato(infCte, "pgtoVinc"), c.pgtoVinc);
  LerTotal(Filho(infCte, "total"), c.total);
  LerAutXML(infCte, c.autXML);
  LerInfRespTec(Filho(infCte, "infRespTec"), c.infRespTec);
}

void LerGTVe(N infCte, TCTe& c) {
  LerCompl(Filho(infCte, "compl"), c.Compl);
  LerEmit(Filho(infCte, "emit"), c.emit);
  LerRem(Filho(infCte, "rem"), c.rem);
  LerDest(Filho(infCte, "dest"), c.dest);
  // origem and destino are plain addresses with the same fields as the issuer's, so the same
  // reader fills them.
  LerEnderEmit(Filho(infCte, "origem"), c.origem);
  LerEnderEmit(Filho(infCte, "destino"), c.destino);
  LerDetGTV(Filho(infCte, "detGTV"), c.detGTV);
  LerAutXML(infCte, c.autXML);
  LerInfRespTec(Filho(infCte, "infRespTec"), c.infRespTec);
}

// The identification decides the model: tpCTe first, then the model number.
void LerInfCte(N infCte, TCTe& c) {
  // Must run first, since the switch uses the tpCTe and modelo it stores.
  LerIde(Filho(infCte, "ide"), c.ide);
  switch (c.ide.tpCTe) {
    case TcteTipoCTe::tcGTVe:
      LerGTVe(infCte, c);
      break;
    case TcteTipoCTe::tcCTeSimp:
    case TcteTipoCTe::tcSubstCTeSimpl:
      LerCTeSimp(infCte, c);
      break;
    default:
      // Reached by the types not named above: model 57 is an ordinary CT-e, and any other number,
      // such as 67, is read as a CT-e OS.
      if (c.ide.modelo == 57)
        LerCTe(infCte, c);
      else
        LerCTeOS(infCte, c);
      break;
  }
}

// --- Envelope parts ---------------------------------------------------------------------------

void LerProtCTe(N no, TProcCTe& p) {
  // The node may be null when the envelope has no protocol; the lookup then finds nothing and
  // procCTe keeps its defaults.
  N inf = Filho(no, "infProt");
  if (!inf) return;
  p.tpAmb = Codigo(inf, "tpAmb", StrToTpAmb);
  p.verAplic = Texto(inf, "verAplic");
  p.chCTe = Texto(inf, "chCTe");
  p.dhRecbto = DataHora(inf, "dhRecbto");
  p.nProt = Texto(inf, "nProt");
  p.digVal = Texto(inf, "digVal");
  p.cStat = Inteiro(inf, "cStat");
  p.xMotivo = Texto(inf, "xMotivo");
  // The authority's message stands beside infProt, in infFisco; older protocols kept it inside.
  N fisco = Filho(inf, "cMsg") ? inf : Filho(no, "infFisco");
  // fisco may be null when neither place has a message, which gives code 0 and an empty text.
  p.cMsg = Inteiro(fisco, "cMsg");
  p.xMsg = Texto(fisco, "xMsg");
}

void LerInfCTeSupl(N no, TinfCTeSupl& s) {
  if (!no) return;
  std::string qr = TextoExato(no, "qrCodCTe");
  // A real CDATA section arrives without its markers; these are markers that came as text.
  if (std::size_t p = qr.find("<![CDATA["); p != std::string::npos) qr.erase(p, 9);
  // The closing marker is searched separately from the opening one, so either is removed even if
  // the other is missing. The counts 9 and 3 are the lengths of the two markers.
  if (std::size_t p = qr.find("]]>"); p != std::string::npos) qr.erase(p, 3);
  s.qrCodCTe = qr;
}

// Copies the signature's values into the model as they stand; the digest and the signature are not
// computed or compared here.
void LerSignature(N no, TSignature& s) {
  if (!no) return;
  // The lookups are chained without a test between them, since Filho of a null node finds nothing.
  if (N ref = Filho(Filho(no, "SignedInfo"), "Reference")) {
    const TZUReXmlAttribute* uri = ref->Attributes().Items("URI");
    s.URI = uri ? uri->Content() : std::string();
    s.DigestValue = TextoExato(ref, "DigestValue");
  }
  s.SignatureValue = TextoExato(no, "SignatureValue");
  if (N x509 = Filho(Filho(no, "KeyInfo"), "X509Data")) s.X509Certificate = TextoExato(x509, "X509Certificate");
}

double VersaoLayout(const std::string& texto) {
  // Accepts a comma or a point as the decimal separator: "4,00" becomes "4.00". With several, the
  // leading ones are dropped as grouping, so "1.234,50" turns into "1.234.50" and then "1234.50".
  std::string t = Trim(texto);
  for (char& ch : t)
    if (ch == ',') ch = '.';
  // Only the last separator is the decimal one.
  for (std::size_t p = t.find('.'); p != std::string::npos && p != t.rfind('.'); p = t.find('.')) t.erase(p, 1);
  return Variant(t).AsDouble();
}

}  // namespace

void LerPgto(const TZUReXmlNode* p, TpgtoCollectionItem& item) {
  // Gives an empty text for a missing attribute, so that an absent nPag and an empty one meet the
  // same refusal below.
  auto atributo = [&](const char* nome) {
    const TZUReXmlAttribute* a = p->Attributes().Items(nome);
    return a ? a->Content() : std::string();
  };
  // The payment's number is required: empty, it is refused as "0" is, never read as a 0 that
  // would be written back so.
  const std::string nPag = Trim(atributo("nPag"));
  if (nPag.empty()) throw EConvertError("Valor inválido para nPag (número inteiro): ");
  // The accepted range is 1 to 990. The number and idTransacao are attributes of pgto, while the
  // remaining fields are child elements.
  item.nPag = static_cast<int>(LerInteiroLeiaute(nPag, "nPag", 1, 990));
  item.idTransacao = atributo("idTransacao");
  item.tpMeioPgto = Texto(p, "tpMeioPgto");
  item.CNPJReceb = Texto(p, "CNPJReceb");
  item.CNPJBasePSP = Texto(p, "CNPJBasePSP");
}

// Keeps the pointer to the object to fill. A null is accepted here and refused when LerXml is
// called.
TCTeXmlReader::TCTeXmlReader(TCTe* AOwner) : FCTe(AOwner) {}

TCTeXmlReader::~TCTeXmlReader() = default;

// Fills the target from FArquivo and returns true; the failures detected here are reported by
// exception, not by returning false. An exception after the reset can leave the target partly
// filled.
bool TCTeXmlReader::LerXml() {
  if (!FCTe) throw EZUReException("Destino não informado, informe a classe [TCTe] de destino.");
  if (FArquivo.empty()) throw EZUReException("Arquivo Xml do CTe não carregado.");
  ListaDeAlertas.clear();

  FDocument->Clear();
  // Loading comes before the reset below, so if it raises, the target still holds what it had.
  FDocument->LoadFromXml(FArquivo);
  // What an earlier read left (list items above all) must not mix with this document.
  *FCTe = TCTe();

  N raiz = FDocument->Root();
  const std::string nome = raiz->Name();
  N documento = raiz;
  // Maps the envelope's root name to the document element inside it. It stays null for any other
  // root, which is then taken to be the document itself, without a protocol to read.
  const char* elemento = nome == "cteProc"       ? "CTe"
                         : nome == "cteOSProc"   ? "CTeOS"
                         : nome == "cteSimpProc" ? "CTeSimp"
                         : nome == "GTVeProc"    ? "GTVe"
                                                 : nullptr;
  // The document is read from the one infCte its signature can cover, before any field is read.
  if (elemento) documento = ElementoAssinado(raiz, elemento);
  // (A document element without infCte among its children is no CT-e, whatever lies deeper.)
  N infCte = Filho(documento, "infCte") ? ElementoAssinado(documento, "infCte") : nullptr;
  // The protocol is a sibling of the document under the envelope, so it is looked up from the
  // root. It is stored before the test for infCte below.
  if (elemento) LerProtCTe(Filho(raiz, "protCTe"), FCTe->procCTe);
  if (!infCte) throw EZUReException("Arquivo Xml incorreto.");

  const TZUReXmlAttribute* id = infCte->Attributes().Items("Id");
  if (!id) throw EZUReException("Não encontrei o atributo: Id.");
  FCTe->infCTe.Id = id->Content();

  const TZUReXmlAttribute* versao = infCte->Attributes().Items("versao");
  if (!versao) throw EZUReException("Não encontrei o atributo: versão.");
  // Has to be set before LerInfCte runs, because LerInfCteComp chooses between its two forms by
  // this number.
  FCTe->infCTe.versao = VersaoLayout(versao->Content());

  LerInfCte(infCte, *FCTe);
  FCTe->infCTe.TextosLidos = TextosDoInfCte(*infCte);
  // A reference into the target, taken after reading so that the alerts below see the final codes
  // and texts.
  const TIBSCBS& ibscbs = FCTe->imp.IBSCBS;
  // An alert needs both conditions: cstNenhum with an empty text just means no CST was given,
  // while cstNenhum with "999" means a code the table lacks.
  auto alertar = [this](TCSTIBSCBS cst, const std::string& texto, const char* caminho) {
    if (cst == TCSTIBSCBS::cstNenhum && !texto.empty())
      ListaDeAlertas.push_back(std::string(caminho) + ": código " + texto + " fora da tabela de códigos, lido e mantido como está");
  };
  alertar(ibscbs.CST, ibscbs.CSTTexto, "infCte/imp/IBSCBS/CST");
  // A CST the group does not allow is never exchanged for one it allows: the group is read with
  // the code as it came (ICMS45, whose code names the situation, is left without one).
  if (N icms = Filho(Filho(infCte, "imp"), "ICMS"))
    for (N g : icms->Childrens()) {
      // Children may also be text or comments between the groups; only elements are ICMS groups.
      if (g->NodeType() != TZUReXmlNodeType::ntElement) continue;
      // The code is taken again from the XML and not from the model, so the alert quotes what the
      // document says.
      const std::string grupo = g->LocalName(), cst = Trim(Texto(g, "CST"));
      if (!CSTPermitidoNoGrupoICMS(grupo, cst))
        ListaDeAlertas.push_back(TextoCSTForaDoGrupoICMS("infCte/imp/ICMS/" + grupo + "/CST", grupo, cst));
    }
  alertar(ibscbs.gIBSCBS.gTribRegular.CSTReg, ibscbs.CSTRegTexto,
          "infCte/imp/IBSCBS/gIBSCBS/gTribRegular/CSTReg");
  // The supplement and the signature stand beside infCte under the document element, so they are
  // looked up from there and not from infCte.
  LerInfCTeSupl(Filho(documento, "infCTeSupl"), FCTe->infCTeSupl);
  LerSignature(Filho(documento, "Signature"), FCTe->signature);
  return true;
}

}  // namespace tarvo::cte
