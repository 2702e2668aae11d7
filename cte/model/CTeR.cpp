/*
 * Fills a TCTe from the XML of a CT-e family document. LerXml empties the model, takes the version
 * and the ide group, and lets the document type and model number choose the group readers. Each
 * reader extracts a group at a nesting level, which makes it the current text (Grupo), and then
 * reads fields from it, so a group's own fields come before its nested groups. Where a nested
 * element could be taken for an outer one, the text is cut first or TEscopoCTeR swaps the reader.
 * Unknown codes become alerts; a missing Id, version or malformed time throws.
 */
#include "cte/model/CTeR.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::cte {

namespace {

using T = TZUReTipoCampo;

// Tells whether a tag name ends at this character, so that a search for infNF does not stop at
// infNFe. The cast to unsigned matters: where char is signed, a UTF-8 byte of 0x80 or more would
// be negative and would pass as white space.
bool DelimitaNome(char c) { return c == '>' || c == '/' || static_cast<unsigned char>(c) <= ' '; }

// Position of the next start tag of the name (0-based, from 'de'), npos when none.
std::size_t InicioDeGrupo(const std::string& texto, const std::string& nome, std::size_t de) {
  const std::string abre = "<" + nome;
  // A longer name with the same beginning is skipped. Searching toma in "<toma3><toma>", position
  // 0 is followed by 3 and refused, and position 7 is followed by > and returned. End tags cannot
  // match, since a slash follows their opening bracket.
  for (std::size_t p = texto.find(abre, de); p != std::string::npos; p = texto.find(abre, p + 1))
    if (p + abre.size() < texto.size() && DelimitaNome(texto[p + abre.size()])) return p;
  return std::string::npos;
}

// The groups and fields of the tax reform's layouts that this reader passes over: the IBS and
// CBS, the document's total and net values, the government purchase, fine and interest, advance
// payment and payment linkage, the regime of the IBS and CBS and the DC-e among the documents.
constexpr const char* kNaoLidos[] = {
    "gCompraGov", "gMultaJuros",    "tpPagAnt", "gPagAntecipado", "tpRegimeIBSCBS", "ISUFEmit",
    "vTPrestLiq", "vPrestLiq",      "IBSCBS",   "gICMSPrevistoPagtoAntecip", "vTotDFe", "IBSCBSTot",
    "pgtoVinc",   "infDCe",
};

// Those of kNaoLidos the document's infCte holds, in the table's order.
std::string NaoLidosNoDocumento(const std::string& texto) {
  // The search is limited to infCte, so the signature, the protocol or an envelope around the
  // document adds no names.
  const std::size_t inicio = InicioDeGrupo(texto, "infCte", 0);
  if (inicio == std::string::npos) return {};
  // Without an end tag the rest of the text counts as the document.
  const std::size_t fim = texto.find("</infCte>", inicio);
  const std::string doc = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
  // Each name is added once however often its element occurs, giving a text such as "gCompraGov,
  // IBSCBS"; an empty result means there is nothing to report.
  std::string nomes;
  for (const char* nome : kNaoLidos)
    if (InicioDeGrupo(doc, nome, 0) != std::string::npos) nomes += (nomes.empty() ? "" : ", ") + std::string(nome);
  return nomes;
}

// The text without the groups of those names nested in it (its own start tag stays), so that
// a field or list of the group is not taken from a group inside it.
std::string SemGrupos(std::string texto, std::initializer_list<const char*> nomes) {
  for (const char* nome : nomes) {
    const std::string fecha = std::string("</") + nome + ">";
    // The search starts at 1 so that a group standing at position 0 keeps its own start tag. After
    // an erase it goes on from the same p, because the following text has moved there. Cutting b
    // from "<a><b>1</b><c>2</c></a>" erases 8 characters from position 3 and leaves
    // "<a><c>2</c></a>".
    for (std::size_t p = InicioDeGrupo(texto, nome, 1); p != std::string::npos; p = InicioDeGrupo(texto, nome, p)) {
      std::size_t gt = texto.find('>', p);
      if (gt == std::string::npos) break;
      std::size_t fim = gt + 1;
      // An empty element written as <x/> has no end tag. Looking for one would run on to the end
      // of a later group of that name and erase everything between them.
      if (texto[gt - 1] != '/') {
        // The first end tag closes the cut, so the names passed must be of groups that do not
        // contain themselves.
        std::size_t f = texto.find(fecha, gt);
        // An unclosed group stays in the text, and the cut goes on with the next name.
        if (f == std::string::npos) break;
        fim = f + fecha.size();
      }
      texto.erase(p, fim - p);
    }
  }
  return texto;
}

// The first group of the name with everything up to its own end tag, elements of the same
// name nested in it included; empty when there is none or it is not closed.
std::string GrupoCompleto(const std::string& texto, const std::string& nome) {
  const std::size_t inicio = InicioDeGrupo(texto, nome, 0);
  if (inicio == std::string::npos) return {};
  const std::string fecha = "</" + nome + ">";
  // Counts the elements of this name that are open. For "<toma><toma>4</toma><IE>1</IE></toma>" it
  // goes 1, 2, back to 1 at the inner end tag and 0 at the outer one, where the whole text is
  // returned. Stopping at the first end tag would lose the IE.
  int profundidade = 0;
  for (std::size_t p = inicio; p < texto.size();) {
    std::size_t abre = InicioDeGrupo(texto, nome, p);
    std::size_t f = texto.find(fecha, p);
    if (f == std::string::npos) return {};
    // Whichever tag comes first is handled first; an opening tag moves p just past itself, so the
    // same end tag is met again on a later turn.
    if (abre != std::string::npos && abre < f) {
      std::size_t gt = texto.find('>', abre);
      if (gt == std::string::npos) return {};
      // A self-closed element opens nothing that an end tag would have to close.
      if (texto[gt - 1] != '/') ++profundidade;
      p = gt + 1;
      continue;
    }
    p = f + fecha.size();
    if (--profundidade == 0) return texto.substr(inicio, p - inicio);
  }
  return {};
}

// The group without its own start tag: a field of the group's own name is then the element
// nested in it, not the group.
std::string SemTagInicial(const std::string& grupo) {
  std::size_t gt = grupo.find('>');
  // The group's end tag stays behind at the end of the text; what has to go is the start tag,
  // which a field read would otherwise find first.
  return gt == std::string::npos ? std::string() : grupo.substr(gt + 1);
}

// Looks for ASCII digits. LerXml uses it on the Id, where a bare "CTe" prefix without a key counts
// as no Id at all.
bool TemDigito(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// While it lives, the reader reads from a text of its own (a group without the groups nested
// in it) instead of Leitor; that text is the group of level 1.
class TEscopoCTeR {
public:
  // The text is wrapped in an element of its own and extracted as level 1, so whatever stands
  // directly inside the given group is at level 2, however deep the group lay in the document.
  // Callers therefore restart their level numbers inside a scope.
  TEscopoCTeR(TCTeR& r, const std::string& texto) : FR(r), FAntes(r.FLeitor) {
    FLocal.Arquivo = "<escopo>" + texto + "</escopo>";
    FLocal.rExtrai(1, "escopo");
    FR.FLeitor = &FLocal;
  }
  // Restoring in the destructor also covers a field read that throws. Nested scopes end in reverse
  // order, so each puts back the reader it found.
  ~TEscopoCTeR() { FR.FLeitor = FAntes; }
  // A copy would hand the reader back a second time, possibly to a scope that has already ended.
  TEscopoCTeR(const TEscopoCTeR&) = delete;
  TEscopoCTeR& operator=(const TEscopoCTeR&) = delete;

private:
  TCTeR& FR;
  // Not necessarily the main reader: LerUnidades opens its scope while the one of LerInfCTeNorm is
  // still open.
  TLeitor* FAntes;
  // Destroyed after the destructor's body has run, so FLeitor has left it by then.
  TLeitor FLocal;
};

// FLeitor points at this object's own Leitor, and a scope redirects it for a while. A null
// destination is accepted here and refused by LerXml.
TCTeR::TCTeR(TCTe* AOwner) : FCTe(AOwner), FLeitor(&Leitor) {}

TCTeR::~TCTeR() = default;

// --- Field reads --------------------------------------------------------------------------------

std::string TCTeR::Texto(const char* tag, const char* parada) { return L().rCampo(T::tcStr, tag, parada).AsString(); }
std::string TCTeR::TextoBruto(const char* tag) { return L().rCampo(T::tcEsp, tag).AsString(); }
int TCTeR::Inteiro(const char* tag) { return L().rCampo(T::tcInt, tag).AsInteger(); }

int TCTeR::NumeroTexto(const char* tag) {
  std::string t = Texto(tag);
  // An empty element is an error here, so a document whose ide lacks cCT or CFOP cannot be read.
  if (t.empty()) throw EConvertError("Valor inválido para " + std::string(tag) + " (número inteiro): ");
  // The upper bound is what lets the narrowing cast keep the value.
  return static_cast<int>(LerInteiroLeiaute(t, tag, 0, std::numeric_limits<int>::max()));
}

double TCTeR::Decimal(const char* tag) { return L().rCampo(T::tcDe2, tag).AsDouble(); }

// The element's text goes straight into the amount: a double in between reads half of the amounts
// of 13 integer digits as others (9999999999999.99 as 9999999999999.9904).
Currency TCTeR::Moeda(const char* tag, int casas) {
  // No value becomes a zero amount, so a caller cannot tell an absent element from one that holds
  // zero. casas is the number of decimal places the layout gives the field.
  return LerMoedaLeiaute(TextoBruto(tag), tag, casas).value_or(Currency());
}
TDateTime TCTeR::Data(const char* tag) { return L().rCampo(T::tcDat, tag).AsDateTime(); }
TDateTime TCTeR::DataHora(const char* tag) { return L().rCampo(T::tcDatHor, tag).AsDateTime(); }

// Hours and minutes, with or without seconds, separated by colons; read alike on every machine,
// whatever its regional settings. An empty time is no time.
TDateTime TCTeR::Hora(const char* tag) {
  const std::string t = Texto(tag);
  if (t.empty()) return 0;
  // Hours, minutes and seconds; the seconds stay 0 when they are not given. "14:05" leaves 14, 5,
  // 0 with n equal to 2.
  int partes[3] = {0, 0, 0};
  int n = 0;
  bool valido = true;
  std::size_t de = 0;
  while (valido) {
    std::size_t dp = t.find(':', de);
    std::string parte = t.substr(de, dp == std::string::npos ? std::string::npos : dp - de);
    // n is tested before anything is stored, so a fourth part is refused and cannot write past the
    // array. One or two digits per part also mean that stoi can neither fail nor overflow. "14:"
    // is refused for its empty second part.
    valido = n < 3 && !parte.empty() && parte.size() <= 2 && IsAllDigits(parte);
    if (valido) partes[n++] = std::stoi(parte);
    if (dp == std::string::npos) break;
    de = dp + 1;
  }
  TDateTime r = 0;
  // Hours alone are not a time, hence the two parts at least. Whether the numbers lie within a day
  // is left to TryEncodeTime.
  if (valido && n >= 2 && TryEncodeTime(partes[0], partes[1], partes[2], 0, r)) return r;
  throw EConvertError("'" + t + "' não é um horário válido (" + tag + ")");
}

// Records the code and lets the reading go on, so one unknown code does not cost the caller the
// rest of the document. LerXml empties the list at each start.
void TCTeR::Alertar(const std::string& tag, const std::string& codigo) {
  ListaDeAlertas.push_back(tag + ": código \"" + codigo +
                           "\" fora da tabela de códigos, lido como o primeiro valor da tabela");
}

// Reads an element and converts it with any function that takes a success flag and a text. An
// unknown code gives the converter's fallback and an alert; an empty or missing element gives the
// fallback silently. Fields whose model default must survive absence, such as forPag, retira, CRT,
// lota and indAlteraToma, are therefore tested with Texto before this is called.
template <class F>
auto TCTeR::Codigo(const char* tag, F conversor) {
  const std::string t = Texto(tag);
  bool ok = false;
  auto v = conversor(ok, t);
  if (!ok && !t.empty()) Alertar(tag, t);
  return v;
}

// Occurrence 1, 2, 3… of the group at the level, until one is missing; ler reads the current one.
template <class F>
void TCTeR::Lista(int nivel, const char* tag, F ler) {
  // Each turn extracts occurrence k again at the same level, so ler may extract deeper groups and
  // run lists of its own. A return inside ler ends that item and not the list.
  for (int k = 1; !L().rExtrai(nivel, tag, "", k).empty(); ++k) ler();
}

// --- Entry ----------------------------------------------------------------------------------------

bool TCTeR::LerXml() {
  // Checked first, since everything after it writes through the pointer.
  if (!FCTe) throw EZUReException("Destino não informado, informe a classe [TCTe] de destino.");
  FLeitor = &Leitor;
  ListaDeAlertas.clear();
  // What an earlier read left (list items above all) must not mix with this document.
  *FCTe = TCTe();
  TCTe& c = *FCTe;
  // A document without a delivery schedule has none: the model's first kinds ("no date", "no
  // hour") would be written back as one.
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNaoInformado;
  c.Compl.Entrega.TipoHora = TcteTipoHorarioIntervalo::thNaoInformado;

  // Makes the whole text the current one, so that the attribute reads below can find infCte
  // wherever it stands.
  Leitor.Grupo = Leitor.Arquivo;
  // A consultation answer has no infCte: its first Id is the protocol's, its first versao the
  // answer's.
  c.infCTe.Id = Leitor.rAtributo("Id", "infCte").AsString();
  if (!TemDigito(c.infCTe.Id)) throw EZUReException("Não encontrei o atributo: Id");
  // The -1 is the fallback for a missing or unreadable attribute; no layout has that version, so
  // it can serve as the mark tested next.
  c.infCTe.versao = LerDecimal(Leitor.rAtributo("versao", "infCte").AsString(), -1);
  if (c.infCTe.versao == -1) throw EZUReException("Não encontrei o atributo: versao");
  bool ok = false;
  // Has to be set before LerIde, because that and many later readers pick element names and groups
  // by the layout version.
  FVersaoDF = DblToVersaoCTe(ok, c.infCTe.versao);

  LerIde();
  // The type is tested before the model number because a simplified CT-e is also model 57 and
  // would otherwise be read as a normal one.
  if (c.ide.tpCTe == TcteTipoCTe::tcGTVe) {
    LerCompl();
    LerEmit();
    LerRem();
    LerDest();
    // Origin and destination use the issuer's address class; false leaves their telephone unread.
    LerEnderEmit(1, "origem", c.origem, false);
    LerEnderEmit(1, "destino", c.destino, false);
    LerDetGTV();
  } else if (c.ide.tpCTe == TcteTipoCTe::tcCTeSimp || c.ide.tpCTe == TcteTipoCTe::tcSubstCTeSimpl) {
    LerCompl();
    LerEmit();
    LerToma(true);
    // Cargo, billing and substitution stand directly in the document here, hence level 1; inside
    // infCTeNorm the same methods are called with level 2.
    LerInfCarga(1, c.infCarga);
    LerDet();
    LerInfModal();
    LerCobr(1, c.cobr);
    LerInfCteSub(1, c.infCteSub);
    LerImp();
    LerTotal();
  } else if (c.ide.modelo == 57) {
    LerCompl();
    LerEmit();
    LerRem();
    LerExped();
    LerReceb();
    LerDest();
    LerVPrest();
    LerImp();
    LerInfCTeNorm();
    LerInfCteComp();
    LerInfCteAnu();
  } else {
    // Every remaining model comes here, also 0, which is what a document without ide leaves in
    // modelo.
    LerCompl();
    LerEmit();
    LerToma(false);
    LerVPrest();
    LerImp();
    LerInfCTeNorm();
    LerInfCteComp();
  }
  // These groups are tried for all document types, after the parts that depend on the type.
  LerAutXML();
  LerInfRespTec();
  LerInfCTeSupl();
  LerSignature();
  LerProtCTe();
  // Passed over, but never in silence: a caller that needs them reads the document with the DOM
  // reader, or keeps its text.
  if (const std::string nomes = NaoLidosNoDocumento(Leitor.Arquivo); !nomes.empty())
    ListaDeAlertas.push_back("Não lidos por este leitor, presentes no documento: " + nomes);
  // False is not used as a result; what stops the reading leaves as an exception.
  return true;
}

// --- Identification -------------------------------------------------------------------------------

void TCTeR::LerIde() {
  // Without ide the model keeps its defaults, and LerXml then chooses its branch from those.
  if (L().rExtrai(1, "ide").empty()) return;
  TIde& i = FCTe->ide;
  const bool v200 = FVersaoDF == TVersaoCTe::ve200;
  i.cUF = Inteiro("cUF");
  i.cCT = NumeroTexto("cCT");
  i.CFOP = NumeroTexto("CFOP");
  i.natOp = Texto("natOp");
  // The test keeps the model's default when a layout 2.00 document omits the field; in other
  // layouts the field is not looked at.
  if (v200 && !Texto("forPag").empty()) i.forPag = Codigo("forPag", StrToForPag);
  i.modelo = Inteiro("mod");
  i.serie = Inteiro("serie");
  i.nCT = Inteiro("nCT");
  i.dhEmi = DataHora("dhEmi");
  i.tpImp = Codigo("tpImp", StrToTpImp);
  i.tpEmis = Codigo("tpEmis", StrToTpEmis);
  i.cDV = Inteiro("cDV");
  i.tpAmb = Codigo("tpAmb", StrToTpAmb);
  i.tpCTe = Codigo("tpCTe", StrToTpCTe);
  i.procEmi = Codigo("procEmi", StrToprocEmi);
  i.verProc = Texto("verProc");
  // Any text but "1", none included, means no, and unlike a field read through Codigo it raises no
  // alert.
  if (!v200) i.indGlobalizado = Texto("indGlobalizado") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
  i.refCTe = Texto("refCTE");
  i.cMunEnv = Inteiro("cMunEnv");
  i.xMunEnv = Texto("xMunEnv");
  i.UFEnv = Texto("UFEnv");
  i.modal = Codigo("modal", StrToModal);
  i.tpServ = Codigo("tpServ", StrToTpServ);
  i.cMunIni = Inteiro("cMunIni");
  i.xMunIni = Texto("xMunIni");
  i.UFIni = Texto("UFIni");
  i.cMunFim = Inteiro("cMunFim");
  i.xMunFim = Texto("xMunFim");
  i.UFFim = Texto("UFFim");
  if (!Texto("retira").empty()) i.retira = Codigo("retira", StrToTpRetira);
  i.xDetRetira = Texto("xDetRetira");
  i.dhCont = DataHora("dhCont");
  i.xJust = Texto("xJust");
  if (!v200) i.indIEToma = Codigo("indIEToma", StrToindIEDest);
  i.dhSaidaOrig = DataHora("dhSaidaOrig");
  i.dhChegadaDest = DataHora("dhChegadaDest");

  i.infPercurso.Clear();
  Lista(2, "infPercurso", [&] { i.infPercurso.New()->UFPer = Texto("UFPer"); });

  // Every name a layout gives the taker groups is taken in every layout. The GTV-e names its
  // coded taker "toma", like the element inside it.
  for (const char* tag : {"toma03", "toma3", "toma"}) {
    // The first of the three names that is present wins. "toma" is tried last, being the name of
    // the GTV-e group and of the field inside the others.
    std::string g = L().rExtrai(2, tag);
    if (g.empty()) continue;
    // Without this the GTV-e's group "<toma><toma>1</toma></toma>" would be matched by its outer
    // tag. After the cut the first toma is the one that holds the code.
    L().Grupo = SemTagInicial(g);
    i.toma03.Toma = Codigo("toma", StrToTomador);
    break;
  }
  for (const char* tag : {"toma4", "tomaTerceiro"}) {
    if (L().rExtrai(2, tag).empty()) continue;
    TToma4& t = i.toma4;
    t.toma = Codigo("toma", StrToTomador);
    // Copied so that toma03.Toma tells the kind of taker whichever group the document used,
    // overriding what the loop above read.
    i.toma03.Toma = t.toma;
    t.CNPJCPF = L().rCampoCNPJCPF();
    t.IE = Texto("IE");
    t.xNome = Texto("xNome");
    t.xFant = Texto("xFant");
    t.fone = Texto("fone");
    t.email = Texto("email");
    // Comes after the taker's own fields because it makes the address the current group.
    LerEndereco(3, "enderToma", t.enderToma);
    break;
  }
}

// The street, number, complement, district, municipality and state every address has.
template <class E>
void TCTeR::LerCamposEndereco(E& e) {
  // Works for any class with these members, which includes the delivery place and the railway
  // address. CEP is left to the callers because TLocEnt has none.
  e.xLgr = Texto("xLgr");
  e.nro = Texto("nro");
  e.xCpl = Texto("xCpl");
  e.xBairro = Texto("xBairro");
  e.cMun = Inteiro("cMun");
  e.xMun = Texto("xMun");
  e.UF = Texto("UF");
}

// nivel is the address's own level in the reader in use: 2 inside a party, 3 inside the taker
// group of ide. A missing address leaves e as it was.
void TCTeR::LerEndereco(int nivel, const char* tag, TEndereco& e) {
  if (L().rExtrai(nivel, tag).empty()) return;
  LerCamposEndereco(e);
  e.CEP = Inteiro("CEP");
  e.cPais = Inteiro("cPais");
  e.xPais = Texto("xPais");
}

// Like LerEndereco but without a country. comFone is true for the issuer and false for the GTV-e's
// origin and destination.
void TCTeR::LerEnderEmit(int nivel, const char* tag, TEnderEmit& e, bool comFone) {
  if (L().rExtrai(nivel, tag).empty()) return;
  LerCamposEndereco(e);
  e.CEP = Inteiro("CEP");
  if (comFone) e.fone = Texto("fone");
}

// --- Complement -----------------------------------------------------------------------------------

void TCTeR::LerCompl() {
  if (L().rExtrai(1, "compl").empty()) return;
  TCompl& k = FCTe->Compl;
  // The direct fields are read while compl is still the current group; the extraction of fluxo
  // changes that.
  k.xCaracAd = Texto("xCaracAd");
  k.xCaracSer = Texto("xCaracSer");
  k.xEmi = Texto("xEmi");
  k.origCalc = Texto("origCalc");
  k.destCalc = Texto("destCalc");
  k.xObs = Texto("xObs");
  if (!L().rExtrai(2, "fluxo").empty()) {
    k.fluxo.xOrig = Texto("xOrig");
    k.fluxo.xDest = Texto("xDest");
    k.fluxo.xRota = Texto("xRota");
    k.fluxo.pass.Clear();
    Lista(3, "pass", [&] { k.fluxo.pass.New()->xPass = Texto("xPass"); });
  }
  LerEntrega(k.Entrega);
  // Both lists have the same type and layout, so one loop fills them from a tag name and a pointer
  // to the list.
  for (auto [tag, lista] : {std::pair{"ObsCont", &k.ObsCont}, std::pair{"ObsFisco", &k.ObsFisco}}) {
    lista->Clear();
    // The capture by name gives the lambda a pointer variable of its own, since not every compiler
    // accepts a captured structured binding.
    Lista(2, tag, [&, lista = lista] {
      auto* o = lista->New();
      // The field's name is an attribute of the group and its text a nested element, so the two
      // take different calls.
      o->xCampo = L().rAtributo("xCampo").AsString();
      o->xTexto = Texto("xTexto");
    });
  }
}

// The delivery forms found overwrite the kind set before them; without Entrega the delivery is
// not informed.
void TCTeR::LerEntrega(TEntrega& e) {
  e.TipoData = TcteTipoDataPeriodo::tdNaoInformado;
  e.TipoHora = TcteTipoHorarioIntervalo::thNaoInformado;
  if (L().rExtrai(2, "Entrega").empty()) return;
  // The kind is taken from which element is present, and tpPer is kept beside it as the code
  // written there. If a document had several date forms, all would be stored and the last one
  // tested would name the kind. The time forms below work alike.
  if (!L().rExtrai(3, "semData").empty()) {
    e.TipoData = TcteTipoDataPeriodo::tdSemData;
    e.semData.tpPer = Codigo("tpPer", StrToTpDataPeriodo);
  }
  if (!L().rExtrai(3, "comData").empty()) {
    e.TipoData = TcteTipoDataPeriodo::tdNaData;
    e.comData.tpPer = Codigo("tpPer", StrToTpDataPeriodo);
    e.comData.dProg = Data("dProg");
  }
  if (!L().rExtrai(3, "noPeriodo").empty()) {
    e.TipoData = TcteTipoDataPeriodo::tdNoPeriodo;
    e.noPeriodo.tpPer = Codigo("tpPer", StrToTpDataPeriodo);
    e.noPeriodo.dIni = Data("dIni");
    e.noPeriodo.dFim = Data("dFim");
  }
  if (!L().rExtrai(3, "semHora").empty()) {
    e.TipoHora = TcteTipoHorarioIntervalo::thSemHorario;
    e.semHora.tpHor = Codigo("tpHor", StrToTpHorarioIntervalo);
  }
  if (!L().rExtrai(3, "comHora").empty()) {
    e.TipoHora = TcteTipoHorarioIntervalo::thNoHorario;
    e.comHora.tpHor = Codigo("tpHor", StrToTpHorarioIntervalo);
    e.comHora.hProg = Hora("hProg");
  }
  if (!L().rExtrai(3, "noInter").empty()) {
    e.TipoHora = TcteTipoHorarioIntervalo::thNoIntervalo;
    e.noInter.tpHor = Codigo("tpHor", StrToTpHorarioIntervalo);
    e.noInter.hIni = Hora("hIni");
    e.noInter.hFim = Hora("hFim");
  }
}

// --- Parties --------------------------------------------------------------------------------------

void TCTeR::LerEmit() {
  if (L().rExtrai(1, "emit").empty()) return;
  TEmit& e = FCTe->emit;
  e.CNPJ = Texto("CNPJ");
  e.IE = Texto("IE");
  e.IEST = Texto("IEST");
  e.xNome = Texto("xNome");
  e.xFant = Texto("xFant");
  // Tested first so that an issuer without CRT keeps crtNenhum.
  if (!Texto("CRT").empty()) e.CRT = Codigo("CRT", StrToCRTCTe);
  LerEnderEmit(2, "enderEmit", e.enderEmit, true);
}

// The taker group of the CT-e OS and of the simplified CT-e. The simplified CT-e's group begins
// with an element of its own name, so it is taken up to its own end tag.
void TCTeR::LerToma(bool simplificado) {
  // Layout 2.00 has no such group at this place; its taker was read with ide.
  if (FVersaoDF == TVersaoCTe::ve200) return;
  // The simplified form is cut from the whole document text, by counting its tags; the other is
  // extracted in the ordinary way.
  const std::string g = simplificado ? GrupoCompleto(L().Arquivo, "toma") : L().rExtrai(1, "toma");
  if (g.empty()) return;
  // Inside the scope the taker is level 1, so its address is read at level 2 in both forms.
  TEscopoCTeR escopo(*this, g);
  TToma& t = FCTe->toma;
  // Kept because the start tag is hidden just for the toma field; the remaining fields are read
  // from the full group again.
  const std::string grupo = L().Grupo;
  L().Grupo = SemTagInicial(g);
  t.Toma = Codigo("toma", StrToTomador);
  L().Grupo = grupo;
  t.indIEToma = Codigo("indIEToma", StrToindIEDest);
  t.CNPJCPF = L().rCampoCNPJCPF();
  t.IE = Texto("IE");
  t.xNome = Texto("xNome");
  t.xFant = Texto("xFant");
  t.ISUF = Texto("ISUF");
  t.fone = Texto("fone");
  t.email = Texto("email");
  LerEndereco(2, "enderToma", t.enderToma);
}

// What the sender, shipper, receiver and recipient all carry besides their address. The
// pick-up and delivery places inside a party have a document and a name of their own: those of
// the party stand before them.
template <class P>
bool TCTeR::LerParte(const char* grupo, const char* parada, P& p) {
  // Gives false when the party is absent, so that callers skip its other fields and its address.
  // On success the party is still the current group, and the callers' further Texto calls depend
  // on that.
  if (L().rExtrai(1, grupo).empty()) return false;
  p.CNPJCPF = L().rCampoCNPJCPF(parada);
  p.IE = Texto("IE");
  p.xNome = Texto("xNome", parada);
  p.fone = Texto("fone");
  p.email = Texto("email");
  return true;
}

void TCTeR::LerRem() {
  TRem& r = FCTe->rem;
  if (!LerParte("rem", "locColeta", r)) return;
  // Read here and not in LerParte because the other three parties have no xFant member.
  r.xFant = Texto("xFant");
  LerEndereco(2, "enderReme", r.enderReme);
}

void TCTeR::LerExped() {
  // The empty second argument means there is no place nested in this party whose document or name
  // could be taken for its own.
  if (LerParte("exped", "", FCTe->exped)) LerEndereco(2, "enderExped", FCTe->exped.enderExped);
}

void TCTeR::LerReceb() {
  if (LerParte("receb", "", FCTe->receb)) LerEndereco(2, "enderReceb", FCTe->receb.enderReceb);
}

void TCTeR::LerDest() {
  TDest& r = FCTe->dest;
  if (!LerParte("dest", "locEnt", r)) return;
  r.ISUF = Texto("ISUF");
  LerEndereco(2, "enderDest", r.enderDest);
  // Extracted after the address, at the same level. locEnt is now the current group, so its
  // document and name need no stopping element.
  if (L().rExtrai(2, "locEnt").empty()) return;
  r.locEnt.CNPJCPF = L().rCampoCNPJCPF();
  r.locEnt.xNome = Texto("xNome");
  LerCamposEndereco(r.locEnt);
}

void TCTeR::LerDetGTV() {
  if (L().rExtrai(1, "detGTV").empty()) return;
  TdetGTV& d = FCTe->detGTV;
  d.qCarga = Decimal("qCarga");
  d.infEspecie.Clear();
  Lista(2, "infEspecie", [&] {
    auto* e = d.infEspecie.New();
    e->tpEspecie = Codigo("tpEspecie", StrToEspecie);
    e->vEspecie = Decimal("vEspecie");
    e->tpNumerario = Codigo("tpNumerario", StrTotpNumerario);
    e->xMoedaEstr = Texto("xMoedaEstr");
  });
  d.infVeiculo.Clear();
  Lista(2, "infVeiculo", [&] {
    auto* v = d.infVeiculo.New();
    v->placa = Texto("placa");
    v->UF = Texto("UF");
    v->RNTRC = Texto("RNTRC");
  });
}

// --- Values and taxes -----------------------------------------------------------------------------

void TCTeR::LerVPrest() {
  if (L().rExtrai(1, "vPrest").empty()) return;
  TVPrest& v = FCTe->vPrest;
  // The totals are read first, since Lista leaves one of the components as the current group.
  v.vTPrest = Moeda("vTPrest", 2);
  v.vRec = Moeda("vRec", 2);
  v.Comp.Clear();
  Lista(2, "Comp", [&] {
    auto* c = v.Comp.New();
    c->xNome = Texto("xNome");
    c->vComp = Moeda("vComp", 2);
  });
}

void TCTeR::LerImp() {
  if (L().rExtrai(1, "imp").empty()) return;
  TImp& imp = FCTe->imp;
  // Both fields belong to imp itself and must be read before ICMS is extracted.
  imp.vTotTrib = Moeda("vTotTrib", 2);
  imp.infAdFisco = Texto("infAdFisco");
  if (!L().rExtrai(2, "ICMS").empty()) {
    TICMS& r = imp.ICMS;
    // A form counts only when its CST is one of its own codes; when several do, every one is
    // kept and the last of this order names the situation.
    auto base = [&](auto& g) {
      // The four elements that ICMS20 and ICMS90 share. The rates are read as amounts with two
      // places, like the values.
      g.pRedBC = Moeda("pRedBC", 2);
      g.vBC = Moeda("vBC", 2);
      g.pICMS = Moeda("pICMS", 2);
      g.vICMS = Moeda("vICMS", 2);
    };
    auto desoneracao = [&](auto& g) {
      g.vICMSDeson = Decimal("vICMSDeson");
      g.cBenef = Texto("cBenef");
    };
    // A form whose CST is not one of its own is not read, and the alert names it.
    auto forma = [&](const char* tag) {
      // Besides answering, this makes the form the current group, and the field reads after each
      // call rely on it. Nothing may be extracted between the call and those reads.
      if (L().rExtrai(3, tag).empty()) return false;
      const std::string cst = Texto("CST");
      if (CSTPermitidoNoGrupoICMS(tag, cst)) return true;
      ListaDeAlertas.push_back(TextoCSTForaDoGrupoICMS(std::string("imp/ICMS/") + tag + "/CST", tag, cst) +
                               ", grupo não lido");
      return false;
    };
    if (forma("ICMS00")) {
      r.SituTrib = TCSTIcms::cst00;
      r.ICMS00.CST = Codigo("CST", StrToCSTIcms);
      r.ICMS00.vBC = Moeda("vBC", 2);
      r.ICMS00.pICMS = Moeda("pICMS", 2);
      r.ICMS00.vICMS = Moeda("vICMS", 2);
    }
    if (forma("ICMS20")) {
      r.SituTrib = TCSTIcms::cst20;
      r.ICMS20.CST = Codigo("CST", StrToCSTIcms);
      base(r.ICMS20);
      desoneracao(r.ICMS20);
    }
    if (forma("ICMS45")) {
      r.ICMS45.CST = Codigo("CST", StrToCSTIcms);
      // This form covers several situations, so the situation comes from the code just read; the
      // other forms fix it by their name.
      r.SituTrib = r.ICMS45.CST;
      desoneracao(r.ICMS45);
    }
    if (forma("ICMS60")) {
      r.SituTrib = TCSTIcms::cst60;
      r.ICMS60.CST = Codigo("CST", StrToCSTIcms);
      r.ICMS60.vBCSTRet = Moeda("vBCSTRet", 2);
      r.ICMS60.vICMSSTRet = Moeda("vICMSSTRet", 2);
      r.ICMS60.pICMSSTRet = Moeda("pICMSSTRet", 2);
      r.ICMS60.vCred = Moeda("vCred", 2);
      desoneracao(r.ICMS60);
    }
    if (forma("ICMS90")) {
      r.SituTrib = TCSTIcms::cst90;
      r.ICMS90.CST = Codigo("CST", StrToCSTIcms);
      base(r.ICMS90);
      r.ICMS90.vCred = Moeda("vCred", 2);
      desoneracao(r.ICMS90);
    }
    if (forma("ICMSOutraUF")) {
      r.SituTrib = TCSTIcms::cstICMSOutraUF;
      r.ICMSOutraUF.CST = Codigo("CST", StrToCSTIcms);
      r.ICMSOutraUF.pRedBCOutraUF = Moeda("pRedBCOutraUF", 2);
      r.ICMSOutraUF.vBCOutraUF = Moeda("vBCOutraUF", 2);
      r.ICMSOutraUF.pICMSOutraUF = Moeda("pICMSOutraUF", 2);
      r.ICMSOutraUF.vICMSOutraUF = Moeda("vICMSOutraUF", 2);
      desoneracao(r.ICMSOutraUF);
    }
    // The oldest layout's group has no CST.
    if (FVersaoDF == TVersaoCTe::ve200 ? !L().rExtrai(3, "ICMSSN").empty() : forma("ICMSSN")) {
      r.SituTrib = TCSTIcms::cstICMSSN;
      // In layout 2.00 the group has no CST to read, so the member keeps its default.
      if (FVersaoDF != TVersaoCTe::ve200) r.ICMSSN.CST = Codigo("CST", StrToCSTIcms);
      r.ICMSSN.indSN = Inteiro("indSN");
    }
  }
  // A sibling of ICMS inside imp, so it is looked for at level 2 again after the level 3 forms.
  if (!L().rExtrai(2, "ICMSUFFim").empty()) {
    TICMSUFFim& u = imp.ICMSUFFim;
    u.vBCUFFim = Moeda("vBCUFFim", 2);
    u.pFCPUFFim = Moeda("pFCPUFFim", 2);
    u.pICMSUFFim = Moeda("pICMSUFFim", 2);
    u.pICMSInter = Moeda("pICMSInter", 2);
    // The partition's percentage of layout 3.00, gone from 4.00, has up to four places, as the
    // NF-e's has.
    u.pICMSInterPart = Moeda("pICMSInterPart", 4);
    u.vFCPUFFim = Moeda("vFCPUFFim", 2);
    u.vICMSUFFim = Moeda("vICMSUFFim", 2);
    u.vICMSUFIni = Moeda("vICMSUFIni", 2);
  }
  if (!L().rExtrai(2, "infTribFed").empty()) {
    TinfTribFed& f = imp.infTribFed;
    f.vPIS = Moeda("vPIS", 2);
    f.vCOFINS = Moeda("vCOFINS", 2);
    f.vIR = Moeda("vIR", 2);
    f.vINSS = Moeda("vINSS", 2);
    f.vCSLL = Moeda("vCSLL", 2);
  }
}

void TCTeR::LerTotal() {
  // The totals of a simplified CT-e; the other types that state a service value give it in vPrest.
  if (L().rExtrai(1, "total").empty()) return;
  FCTe->total.vTPrest = Moeda("vTPrest", 2);
  FCTe->total.vTRec = Moeda("vTRec", 2);
}

// --- Closing groups -------------------------------------------------------------------------------

void TCTeR::LerInfCteAnu() {
  if (L().rExtrai(1, "infCteAnu").empty()) return;
  FCTe->infCteAnu.chCTe = Texto("chCte");
  FCTe->infCteAnu.dEmi = Data("dEmi");
}

void TCTeR::LerAutXML() {
  FCTe->autXML.Clear();
  Lista(1, "autXML", [&] { FCTe->autXML.New()->CNPJCPF = L().rCampoCNPJCPF(); });
}

void TCTeR::LerInfRespTec() {
  if (L().rExtrai(1, "infRespTec").empty()) return;
  TinfRespTec& r = FCTe->infRespTec;
  r.CNPJ = Texto("CNPJ");
  r.xContato = Texto("xContato");
  r.email = Texto("email");
  r.fone = Texto("fone");
  r.idCSRT = Inteiro("idCSRT");
  r.hashCSRT = Texto("hashCSRT");
}

void TCTeR::LerInfCTeSupl() {
  if (L().rExtrai(1, "infCTeSupl").empty()) return;
  std::string qr = Texto("qrCodCTe");
  // Texto can hand over the address still inside its CDATA wrapper. The 9 and the 3 are the
  // lengths of the opening and closing marks, and each is removed where it is found.
  if (std::size_t p = qr.find("<![CDATA["); p != std::string::npos) qr.erase(p, 9);
  if (std::size_t p = qr.find("]]>"); p != std::string::npos) qr.erase(p, 3);
  FCTe->infCTeSupl.qrCodCTe = qr;
}

void TCTeR::LerSignature() {
  // The signature stands beside infCte and not inside it, so these fields are looked for in the
  // whole text and no group is extracted.
  L().Grupo = L().Arquivo;
  TSignature& s = FCTe->signature;
  s.URI = L().rAtributo("URI", "Reference").AsString();
  s.DigestValue = Texto("DigestValue");
  s.SignatureValue = Texto("SignatureValue");
  s.X509Certificate = Texto("X509Certificate");
}

void TCTeR::LerProtCTe() {
  // Present when the text read includes the authorization protocol; a document without it leaves
  // procCTe as the model starts it.
  if (L().rExtrai(1, "protCTe").empty()) return;
  TProcCTe& p = FCTe->procCTe;
  p.tpAmb = Codigo("tpAmb", StrToTpAmb);
  p.verAplic = Texto("verAplic");
  p.chCTe = Texto("chCTe");
  p.dhRecbto = DataHora("dhRecbto");
  p.nProt = Texto("nProt");
  p.digVal = Texto("digVal");
  p.cStat = Inteiro("cStat");
  p.xMotivo = Texto("xMotivo");
  p.cMsg = Inteiro("cMsg");
  p.xMsg = Texto("xMsg");
}

// --- Normal CT-e content --------------------------------------------------------------------------

void TCTeR::LerInfCTeNorm() {
  // Kept as text because the cuts below work on it, while the reader's level 1 stays at infCTeNorm
  // for the modal groups.
  const std::string norm = L().rExtrai(1, "infCTeNorm");
  if (norm.empty()) return;
  TInfCTeNorm& n = FCTe->infCTeNorm;
  // The groups of the normal data are read without the modal groups, whose insurance,
  // documents and dangerous goods are their own.
  const std::string proprio = SemGrupos(norm, {"infModal"});
  {
    // The braces end this scope before the modal readers run. Those need the original reader,
    // whose level 1 is still infCTeNorm with infModal in it; left in the scope, they would find no
    // modal group at all.
    TEscopoCTeR escopo(*this, proprio);
    n.refCTeCanc = Texto("refCTeCanc");
    if (!L().rExtrai(2, "infServico").empty()) {
      n.infServico.xDescServ = Texto("xDescServ");
      n.infServico.qCarga = Moeda("qCarga", 4);
    }
    n.infDocRef.Clear();
    Lista(2, "infDocRef", [&] {
      auto* r = n.infDocRef.New();
      // Uses the raw read, as the number of a paper invoice does in LerInfNF.
      r->nDoc = TextoBruto("nDoc");
      r->serie = Texto("serie");
      r->subserie = Texto("subserie");
      r->chBPe = Texto("chBPe");
      r->dEmi = Data("dEmi");
      r->vDoc = Moeda("vDoc", 2);
    });
    LerInfCarga(2, n.infCarga);
    // The three document lists stand one level deeper than infDoc, and all three are looked for
    // inside this extraction.
    if (!L().rExtrai(2, "infDoc").empty()) {
      LerInfNF(3, n.infDoc.infNF);
      LerInfNFe(3, n.infDoc.infNFe);
      LerInfOutros(3, n.infDoc.infOutros);
    }
    if (!L().rExtrai(2, "docAnt").empty()) {
      n.docAnt.emiDocAnt.Clear();
      // Three nested lists: issuer at level 3, group of documents at 4, paper or electronic
      // document at 5. Each inner list runs while its parent's occurrence is the extracted one,
      // which keeps every document with its issuer. The two innermost need no Clear because id is
      // a new, empty item.
      Lista(3, "emiDocAnt", [&] {
        auto* e = n.docAnt.emiDocAnt.New();
        e->CNPJCPF = L().rCampoCNPJCPF();
        e->IE = Texto("IE");
        e->UF = Texto("UF");
        e->xNome = Texto("xNome");
        e->idDocAnt.Clear();
        Lista(4, "idDocAnt", [&] {
          auto* id = e->idDocAnt.New();
          Lista(5, "idDocAntPap", [&] {
            auto* p = id->idDocAntPap.New();
            p->tpDoc = Codigo("tpDoc", StrToTpDocAnterior);
            p->serie = Texto("serie");
            p->subser = Texto("subser");
            p->nDoc = Texto("nDoc");
            p->dEmi = Data("dEmi");
          });
          Lista(5, "idDocAntEle", [&] {
            auto* el = id->idDocAntEle.New();
            if (FVersaoDF == TVersaoCTe::ve200)
              el->chave = Texto("chave");
            else
              el->chCTe = Texto("chCTe");
          });
        });
      });
    }
    n.seg.Clear();
    Lista(2, "seg", [&] {
      auto* s = n.seg.New();
      s->respSeg = Codigo("respSeg", StrToRspSeguro);
      s->xSeg = Texto("xSeg");
      s->nApol = Texto("nApol");
      s->nAver = Texto("nAver");
      s->vCarga = Moeda("vCarga", 2);
    });
  }

  // Each modal group is read when present, whatever ide.modal names.
  LerRodo(n.rodo);
  LerRodoOS(n.rodoOS);
  LerAereo(n.aereo);
  LerAquav(n.aquav);
  LerFerrov(n.ferrov);
  LerDuto(n.duto);
  LerMultimodal(n.multimodal);

  // The same cut text again, now that the modal groups are done; this scope lasts to the end of
  // the method.
  TEscopoCTeR escopo(*this, proprio);
  LerPeri(2, n.peri);
  n.veicNovos.Clear();
  Lista(2, "veicNovos", [&] {
    auto* v = n.veicNovos.New();
    v->chassi = Texto("chassi");
    v->cCor = Texto("cCor");
    v->xCor = Texto("xCor");
    v->cMod = Texto("cMod");
    v->vUnit = Moeda("vUnit", 2);
    v->vFrete = Moeda("vFrete", 2);
  });
  LerCobr(2, n.cobr);
  n.infGTVe.Clear();
  Lista(2, "infGTVe", [&] {
    auto* g = n.infGTVe.New();
    g->chCTe = Texto("chCTe");
    g->Comp.Clear();
    Lista(3, "Comp", [&] {
      auto* c = g->Comp.New();
      c->tpComp = Codigo("tpComp", StrToTpComp);
      c->vComp = Moeda("vComp", 2);
      c->xComp = Texto("xComp");
    });
  });
  // Makes its own extraction, so it does not matter which group the lists before it left current.
  LerInfCteSub(2, n.infCteSub);
  if (!L().rExtrai(2, "infGlobalizado").empty()) n.infGlobalizado.xObs = Texto("xObs");
  if (!L().rExtrai(2, "infServVinc").empty()) {
    n.infServVinc.infCTeMultimodal.Clear();
    Lista(3, "infCTeMultimodal",
          [&] { n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = Texto("chCTeMultimodal"); });
  }
}

// Serves both places that list dangerous goods: level 2 directly in the normal data, level 3
// inside the air group. The quantities stay texts, so they are kept as written.
void TCTeR::LerPeri(int nivel, TPeriCollection& lista) {
  lista.Clear();
  Lista(nivel, "peri", [&] {
    auto* p = lista.New();
    p->nONU = Texto("nONU");
    p->xNomeAE = Texto("xNomeAE");
    p->xClaRisco = Texto("xClaRisco");
    p->grEmb = Texto("grEmb");
    p->qTotProd = Texto("qTotProd");
    p->qVolTipo = Texto("qVolTipo");
    p->pontoFulgor = Texto("pontoFulgor");
    p->qTotEmb = Texto("qTotEmb");
    p->uniAP = Codigo("uniAP", StrToTpUniMed);
  });
}

void TCTeR::LerInfCteComp() {
  // Layout 4.00 may complement several documents and fills the list infCteComp10; the earlier
  // layouts have one group and fill infCteComp. Code that uses the model has to look at the member
  // its version fills.
  if (FVersaoDF == TVersaoCTe::ve400) {
    FCTe->infCteComp10.Clear();
    Lista(1, "infCteComp", [&] { FCTe->infCteComp10.New()->chCTe = Texto("chCTe"); });
  } else if (!L().rExtrai(1, "infCteComp").empty()) {
    FCTe->infCteComp.chave = Texto(FVersaoDF == TVersaoCTe::ve200 ? "chave" : "chCTe");
  }
}

void TCTeR::LerInfNF(int nivel, TInfNFCollection& lista) {
  lista.Clear();
  Lista(nivel, "infNF", [&] {
    // Copied before any nested extraction, because LerUnidades needs the whole document text after
    // the current group has moved on.
    const std::string documento = L().Grupo;
    auto* nf = lista.New();
    nf->nRoma = Texto("nRoma");
    nf->nPed = Texto("nPed");
    // The cast picks one overload of StrToModeloNF; the template parameter of Codigo cannot be
    // deduced from an overloaded name.
    nf->modelo = Codigo("mod", static_cast<TcteModeloNF (*)(bool&, std::string_view)>(StrToModeloNF));
    nf->serie = Texto("serie");
    nf->nDoc = TextoBruto("nDoc");
    nf->dEmi = Data("dEmi");
    nf->vBC = Moeda("vBC", 2);
    nf->vICMS = Moeda("vICMS", 2);
    nf->vBCST = Moeda("vBCST", 2);
    nf->vST = Moeda("vST", 2);
    nf->vProd = Moeda("vProd", 2);
    nf->vNF = Moeda("vNF", 2);
    nf->nCFOP = Inteiro("nCFOP");
    nf->nPeso = Moeda("nPeso", 3);
    nf->PIN = Texto("PIN");
    nf->dPrev = Data("dPrev");
    // Last, since it extracts deeper groups and the fields above would then be read from the wrong
    // text.
    LerUnidades(nivel, documento, *nf);
  });
}

// The key of an NF-e carried is chave in the normal data and chNFe in the simplified CT-e.
void TCTeR::LerInfNFe(int nivel, TInfNFeCollection& lista) {
  lista.Clear();
  Lista(nivel, "infNFe", [&] {
    const std::string documento = L().Grupo;
    auto* nfe = lista.New();
    nfe->chave = Texto("chave");
    // A fallback, not a version test, so one method serves both document types: an item without
    // chave is tried under the other name.
    if (nfe->chave.empty()) nfe->chave = Texto("chNFe");
    nfe->PIN = Texto("PIN");
    nfe->dPrev = Data("dPrev");
    LerUnidades(nivel, documento, *nfe);
  });
}

void TCTeR::LerInfOutros(int nivel, TInfOutrosCollection& lista) {
  lista.Clear();
  Lista(nivel, "infOutros", [&] {
    const std::string documento = L().Grupo;
    auto* o = lista.New();
    o->tpDoc = Codigo("tpDoc", StrToTpDocumento);
    o->descOutros = Texto("descOutros");
    o->nDoc = Texto("nDoc");
    o->dEmi = Data("dEmi");
    o->dPrev = Data("dPrev");
    o->vDocFisc = Moeda("vDocFisc", 2);
    LerUnidades(nivel, documento, *o);
  });
}

// The transport units of a document (the group at the level), each with its seals and cargo
// units, then the cargo units that stand directly in the document.
template <class D>
void TCTeR::LerUnidades(int nivel, const std::string& documento, D& item) {
  item.infUnidTransp.Clear();
  Lista(nivel + 1, "infUnidTransp", [&] {
    // Saved so that the unit's own quantity can be read from a copy with its cargo units cut out.
    const std::string unidade = L().Grupo;
    auto* u = item.infUnidTransp.New();
    u->tpUnidTransp = Codigo("tpUnidTransp", StrToUnidTransp);
    u->idUnidTransp = Texto("idUnidTransp");
    // The cargo units come before the unit's own apportioned quantity and carry one each.
    L().Grupo = SemGrupos(unidade, {"infUnidCarga"});
    u->qtdRat = Decimal("qtdRat");
    u->lacUnidTransp.Clear();
    // Looks for the seals at their level, in the unit as it was extracted; replacing Grupo above
    // changed what field reads see and nothing else.
    Lista(nivel + 2, "lacUnidTransp", [&] { u->lacUnidTransp.New()->nLacre = Texto("nLacre"); });
    LerUnidCarga(nivel + 2, u->infUnidCarga);
  });
  // Cutting the transport units leaves the cargo units that stand directly in the document. With
  // one transport unit holding two cargo units and a third beside it, u gets two and item gets
  // one. The scope makes the document level 1, hence the fixed 2 below whatever nivel is.
  TEscopoCTeR escopo(*this, SemGrupos(documento, {"infUnidTransp"}));
  LerUnidCarga(2, item.infUnidCarga);
}

void TCTeR::LerUnidCarga(int nivel, TinfUnidCargaCollection& lista) {
  lista.Clear();
  Lista(nivel, "infUnidCarga", [&] {
    auto* c = lista.New();
    c->tpUnidCarga = Codigo("tpUnidCarga", StrToUnidCarga);
    c->idUnidCarga = Texto("idUnidCarga");
    c->qtdRat = Decimal("qtdRat");
    c->lacUnidCarga.Clear();
    // One level below the cargo unit, wherever the caller found it: under a transport unit or
    // directly in a document.
    Lista(nivel + 1, "lacUnidCarga", [&] { c->lacUnidCarga.New()->nLacre = Texto("nLacre"); });
  });
}

void TCTeR::LerInfCarga(int nivel, TInfCarga& c) {
  // nivel is 1 in a simplified CT-e and 2 inside infCTeNorm; the quantities follow one level
  // deeper.
  if (L().rExtrai(nivel, "infCarga").empty()) return;
  c.vCarga = Moeda("vCarga", 2);
  c.vCargaAverb = Moeda("vCargaAverb", 2);
  c.proPred = Texto("proPred");
  c.xOutCat = Texto("xOutCat");
  c.infQ.Clear();
  Lista(nivel + 1, "infQ", [&] {
    auto* q = c.infQ.New();
    // The unit's code is its ordinal; one outside the units keeps the first and is reported,
    // and a missing one leaves the first as well.
    const std::string unidade = Texto("cUnid");
    if (!unidade.empty()) {
      auto v = TryStrToInt(unidade);
      // The range is checked before the cast, so no value outside the enumeration gets in. A
      // leading zero does not matter: "01" gives ordinal 1.
      if (v && *v >= 0 && *v < static_cast<int>(QuantidadeMembros<TUnidMed>()))
        q->cUnid = static_cast<TUnidMed>(*v);
      else
        Alertar("cUnid", unidade);
    }
    q->tpMed = Texto("tpMed");
    q->qCarga = Moeda("qCarga", 4);
  });
}

void TCTeR::LerCobr(int nivel, TCobr& c) {
  if (L().rExtrai(nivel, "cobr").empty()) return;
  // The invoice fields are read from cobr without extracting their own group; the instalments use
  // other names, so the two do not mix.
  c.fat.nFat = Texto("nFat");
  c.fat.vOrig = Moeda("vOrig", 2);
  c.fat.vDesc = Moeda("vDesc", 2);
  c.fat.vLiq = Moeda("vLiq", 2);
  c.dup.Clear();
  Lista(nivel + 1, "dup", [&] {
    auto* d = c.dup.New();
    d->nDup = Texto("nDup");
    d->dVenc = Data("dVenc");
    d->vDup = Moeda("vDup", 2);
  });
}

void TCTeR::LerInfCteSub(int nivel, TInfCteSub& s) {
  const std::string sub = L().rExtrai(nivel, "infCteSub");
  if (sub.empty()) return;
  // The older layout's refCteAnu inside tomaNaoICMS is not the substitution's own.
  L().Grupo = SemGrupos(sub, {"tomaICMS", "tomaNaoICMS"});
  s.chCte = Texto("chCte");
  // In layout 2.00 this key is found inside tomaNaoICMS, which is read at the end of the method.
  if (FVersaoDF != TVersaoCTe::ve200) s.refCteAnu = Texto("refCteAnu");
  if (!Texto("indAlteraToma").empty()) s.indAlteraToma = Codigo("indAlteraToma", StrToIndicador);
  // Still found although it was cut from Grupo above: extraction works on the text of the level,
  // the cut affected field reads.
  if (!L().rExtrai(nivel + 1, "tomaICMS").empty()) {
    s.tomaICMS.refNFe = Texto("refNFe");
    s.tomaICMS.refCte = Texto("refCte");
    if (!L().rExtrai(nivel + 2, "refNF").empty()) {
      TRefNF& r = s.tomaICMS.refNF;
      r.CNPJCPF = L().rCampoCNPJCPF();
      r.modelo = Texto("mod");
      r.serie = Inteiro("serie");
      r.subserie = Inteiro("subserie");
      r.nro = Inteiro("nro");
      r.valor = Moeda("valor", 2);
      r.dEmi = Data("dEmi");
    }
  }
  if (!L().rExtrai(nivel + 1, "tomaNaoICMS").empty()) s.tomaNaoICMS.refCteAnu = Texto("refCteAnu");
}

// --- Simplified CT-e ------------------------------------------------------------------------------

void TCTeR::LerDet() {
  FCTe->det.Clear();
  Lista(1, "det", [&] {
    // Each det is a delivery with its own municipalities, values, components and documents. The
    // plain fields come first, while det is the current group.
    auto* d = FCTe->det.New();
    d->cMunIni = Inteiro("cMunIni");
    d->cMunFim = Inteiro("cMunFim");
    d->xMunIni = Texto("xMunIni");
    d->xMunFim = Texto("xMunFim");
    // An amount here, whereas in the other documents vPrest is a group.
    d->vPrest = Moeda("vPrest", 2);
    d->vRec = Moeda("vRec", 2);
    d->Comp.Clear();
    Lista(2, "Comp", [&] {
      auto* c = d->Comp.New();
      c->xNome = Texto("xNome");
      c->vComp = Moeda("vComp", 2);
    });
    // Shares the reader of the normal data, one level higher because no infDoc group stands in
    // between.
    LerInfNFe(2, d->infNFe);
    LerInfDocAnt(d->infdocAnt);
  });
}

void TCTeR::LerInfDocAnt(TinfDocAntCollection& lista) {
  lista.Clear();
  Lista(2, "infDocAnt", [&] {
    auto* a = lista.New();
    a->chCTe = Texto("chCTe");
    a->tpPrest = Codigo("tpPrest", StrToTpPrest);
    a->infNFeTranspParcial.Clear();
    Lista(3, "infNFeTranspParcial", [&] { a->infNFeTranspParcial.New()->chNFe = Texto("chNFe"); });
  });
}

void TCTeR::LerInfModal() {
  // The modal readers extract at level 2 and expect the caller to have set level 1. Here that is
  // infModal itself; in LerInfCTeNorm it is infCTeNorm, which holds infModal.
  if (L().rExtrai(1, "infModal").empty()) return;
  LerRodo(FCTe->infModal.rodo);
  LerAereo(FCTe->infModal.aereo);
  LerAquav(FCTe->infModal.aquav);
}

// --- Modal groups ---------------------------------------------------------------------------------

void TCTeR::LerRodo(TRodo& r) {
  if (L().rExtrai(2, "rodo").empty()) return;
  r.RNTRC = Texto("RNTRC");
  r.CIOT = Texto("CIOT");
  r.dPrev = Data("dPrev");
  if (!Texto("lota").empty()) r.lota = Codigo("lota", StrToTpLotacao);
  r.occ.Clear();
  Lista(3, "occ", [&] {
    auto* o = r.occ.New();
    o->serie = Texto("serie");
    o->nOcc = Inteiro("nOcc");
    o->dEmi = Data("dEmi");
    // Ends this order and not the list: an order without an issuer is kept with emiOcc empty.
    if (L().rExtrai(4, "emiOcc").empty()) return;
    o->emiOcc.CNPJ = Texto("CNPJ");
    o->emiOcc.cInt = Texto("cInt");
    o->emiOcc.IE = Texto("IE");
    o->emiOcc.UF = Texto("UF");
    o->emiOcc.fone = Texto("fone");
  });
  r.valePed.Clear();
  Lista(3, "valePed", [&] {
    auto* v = r.valePed.New();
    v->CNPJForn = Texto("CNPJForn");
    v->nCompra = Texto("nCompra");
    v->CNPJPg = Texto("CNPJPg");
    v->vValePed = Moeda("vValePed", 2);
  });
  r.veic.Clear();
  Lista(3, "veic", [&] {
    auto* v = r.veic.New();
    v->cInt = Texto("cInt");
    v->RENAVAM = Texto("RENAVAM");
    v->placa = Texto("placa");
    v->UF = Texto("UF");
    v->tara = Inteiro("tara");
    v->capKG = Inteiro("capKG");
    v->capM3 = Inteiro("capM3");
    // Read before prop is extracted, because the owner has an element of the same name; the second
    // tpProp below is that one.
    v->tpProp = Codigo("tpProp", StrToTpPropriedade);
    v->tpVeic = Codigo("tpVeic", StrToTpVeiculo);
    v->tpRod = Codigo("tpRod", StrToTpRodado);
    v->tpCar = Codigo("tpCar", StrToTpCarroceria);
    if (L().rExtrai(4, "prop").empty()) return;
    v->Prop.CNPJCPF = L().rCampoCNPJCPF();
    v->Prop.RNTRC = Texto("RNTRC");
    v->Prop.xNome = Texto("xNome");
    v->Prop.IE = Texto("IE");
    v->Prop.UF = Texto("UF");
    v->Prop.tpProp = Codigo("tpProp", StrToTpProp);
  });
  r.lacRodo.Clear();
  Lista(3, "lacRodo", [&] { r.lacRodo.New()->nLacre = Texto("nLacre"); });
  r.moto.Clear();
  Lista(3, "moto", [&] {
    auto* m = r.moto.New();
    m->xNome = Texto("xNome");
    m->CPF = Texto("CPF");
  });
}

void TCTeR::LerRodoOS(TRodoOS& r) {
  // The full text is kept since both the carrier's fields and the vehicle need versions of it with
  // different groups cut out.
  const std::string rodo = L().rExtrai(2, "rodoOS");
  if (rodo.empty()) return;
  // TAF and NroRegEstadual are the carrier's; the vehicle owner carries its own.
  L().Grupo = SemGrupos(rodo, {"veic", "infFretamento"});
  r.TAF = Texto("TAF");
  r.NroRegEstadual = Texto("NroRegEstadual");
  if (const std::string veic = L().rExtrai(3, "veic"); !veic.empty()) {
    r.veic.placa = Texto("placa");
    r.veic.RENAVAM = Texto("RENAVAM");
    // The vehicle's UF follows its owner's group, which has a UF of its own.
    L().Grupo = SemGrupos(veic, {"prop"});
    r.veic.UF = Texto("UF");
    // The owner is looked for at its level, where it still stands although Grupo no longer shows
    // it.
    if (!L().rExtrai(4, "prop").empty()) {
      TPropOS& p = r.veic.prop;
      p.CNPJCPF = L().rCampoCNPJCPF();
      p.TAF = Texto("TAF");
      p.NroRegEstadual = Texto("NroRegEstadual");
      p.xNome = Texto("xNome");
      p.IE = Texto("IE");
      p.UF = Texto("UF");
      p.tpProp = Codigo("tpProp", StrToTpProp);
    }
  }
  if (!L().rExtrai(3, "infFretamento").empty()) {
    r.infFretamento.tpFretamento = Codigo("tpFretamento", StrToTpFretamento);
    r.infFretamento.dhViagem = DataHora("dhViagem");
  }
}

void TCTeR::LerAereo(TAereo& a) {
  if (L().rExtrai(2, "aereo").empty()) return;
  a.nMinu = Inteiro("nMinu");
  a.nOCA = Texto("nOCA");
  a.xLAgEmi = Texto("xLAgEmi");
  a.IdT = Texto("IdT");
  a.dPrevAereo = Data("dPrevAereo");
  if (!L().rExtrai(3, "tarifa").empty()) {
    a.tarifa.CL = Texto("CL");
    a.tarifa.cTar = Texto("cTar");
    a.tarifa.vTar = Moeda("vTar", 2);
  }
  if (!L().rExtrai(3, "natCarga").empty()) {
    a.natCarga.xDime = Texto("xDime");
    a.natCarga.cIMP = Texto("cIMP");
    a.natCarga.cinfManu.Clear();
    // Two-digit handling codes from layout 3.00 on, one digit before.
    auto conversor = FVersaoDF == TVersaoCTe::ve200 ? &StrToInfManu : &StrToInfManuV3;
    // The code repeats without a group of its own, so each extracted occurrence is the field
    // itself and is read by the same name.
    Lista(4, "cInfManu", [&] { a.natCarga.cinfManu.New()->nInfManu = Codigo("cInfManu", conversor); });
  }
  // Level 3, inside the air group; the list read by LerInfCTeNorm is a different member.
  LerPeri(3, a.peri);
}

void TCTeR::LerAquav(TAquav& a) {
  if (L().rExtrai(2, "aquav").empty()) return;
  a.vPrest = Moeda("vPrest", 2);
  a.vAFRMM = Moeda("vAFRMM", 2);
  a.nBooking = Texto("nBooking");
  a.nCtrl = Texto("nCtrl");
  a.xNavio = Texto("xNavio");
  a.nViag = Texto("nViag");
  a.prtEmb = Texto("prtEmb");
  a.prtTrans = Texto("prtTrans");
  a.prtDest = Texto("prtDest");
  a.irin = Texto("irin");
  a.direc = Codigo("direc", StrToTpDirecao);
  a.tpNav = Codigo("tpNav", StrToTpNavegacao);
  a.balsa.Clear();
  Lista(3, "balsa", [&] { a.balsa.New()->xBalsa = Texto("xBalsa"); });
  a.detCont.Clear();
  Lista(3, "detCont", [&] {
    auto* d = a.detCont.New();
    d->nCont = Texto("nCont");
    // The item is new, so its lists start empty and are not cleared. The same holds for the
    // document lists below.
    Lista(4, "lacre", [&] { d->Lacre.New()->nLacre = Texto("nLacre"); });
    // A container without documents is kept, and the list goes on with the next one.
    if (L().rExtrai(4, "infDoc").empty()) return;
    Lista(5, "infNF", [&] {
      auto* nf = d->infDoc.infNF.New();
      nf->serie = Texto("serie");
      nf->nDoc = Texto("nDoc");
      nf->unidRat = Decimal("unidRat");
    });
    Lista(5, "infNFe", [&] {
      auto* nfe = d->infDoc.infNFe.New();
      nfe->chave = Texto("chave");
      nfe->unidRat = Decimal("unidRat");
    });
  });
}

// The caller extracts the railway and passes the level of its address: 5 when the railway stands
// in the mutual traffic, 4 when it stands directly in the rail group.
void TCTeR::LerFerroEnv(int nivelEndereco, TFerroEnvCollectionItem& e) {
  e.CNPJ = Texto("CNPJ");
  e.cInt = Texto("cInt");
  e.IE = Texto("IE");
  e.xNome = Texto("xNome");
  if (L().rExtrai(nivelEndereco, "enderFerro").empty()) return;
  LerCamposEndereco(e.enderFerro);
  e.enderFerro.CEP = Inteiro("CEP");
}

void TCTeR::LerFerrov(TFerrov& f) {
  if (L().rExtrai(2, "ferrov").empty()) return;
  f.tpTraf = Codigo("tpTraf", StrToTpTrafego);
  f.fluxo = Texto("fluxo");
  f.idTrem = Texto("idTrem");
  if (FVersaoDF != TVersaoCTe::ve200) {
    // From layout 3.00 on the railways involved belong to the mutual traffic.
    if (L().rExtrai(3, "trafMut").empty()) return;
    f.trafMut.respFat = Codigo("respFat", StrToTrafegoMutuo);
    f.trafMut.ferrEmi = Codigo("ferrEmi", StrToTrafegoMutuo);
    // Goes to trafMut, not to f.vFrete, which these layouts leave at zero.
    f.trafMut.vFrete = Moeda("vFrete", 2);
    f.trafMut.chCTeFerroOrigem = Texto("chCTeFerroOrigem");
    f.ferroEnv.Clear();
    Lista(4, "ferroEnv", [&] { LerFerroEnv(5, *f.ferroEnv.New()); });
    // What follows is the arrangement of layout 2.00; running it too would clear the railways just
    // read.
    return;
  }
  // In layout 2.00 the freight belongs to the rail group itself, so it is read before trafMut
  // becomes the current group.
  f.vFrete = Moeda("vFrete", 2);
  if (!L().rExtrai(3, "trafMut").empty()) {
    f.trafMut.respFat = Codigo("respFat", StrToTrafegoMutuo);
    f.trafMut.ferrEmi = Codigo("ferrEmi", StrToTrafegoMutuo);
  }
  f.ferroEnv.Clear();
  Lista(3, "ferroEnv", [&] { LerFerroEnv(4, *f.ferroEnv.New()); });
  f.detVag.Clear();
  // The wagon of layout 2.00 alone: with no schema of that layout at hand to give its capacity and
  // weights their places, they keep the four an amount holds, so that no weight that layout
  // allowed is refused.
  Lista(3, "detVag", [&] {
    auto* v = f.detVag.New();
    v->nVag = Inteiro("nVag");
    v->cap = Moeda("cap", 4);
    v->tpVag = Texto("tpVag");
    v->pesoR = Moeda("pesoR", 4);
    v->pesoBC = Moeda("pesoBC", 4);
  });
}

void TCTeR::LerDuto(TDuto& d) {
  if (L().rExtrai(2, "duto").empty()) return;
  d.vTar = Decimal("vTar");
  d.dIni = Data("dIni");
  d.dFim = Data("dFim");
}

// The insurer's fields stand in seg and infSeg of the group.
void TCTeR::LerMultimodal(TMultimodal& m) {
  if (L().rExtrai(2, "multimodal").empty()) return;
  m.COTM = Texto("COTM");
  m.indNegociavel = Codigo("indNegociavel", StrToIndNegociavel);
  // Read with multimodal as the current group: field reads also find elements nested in it, so the
  // insurer's groups need no extraction.
  m.xSeg = Texto("xSeg");
  m.CNPJ = Texto("CNPJ");
  m.nApol = Texto("nApol");
  m.nAver = Texto("nAver");
}

}  // namespace tarvo::cte
