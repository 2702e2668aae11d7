/*
 * Common part of the readers that turn a received municipal document into the note NFSe.
 * PrepararLeitura repairs and parses the text in FArquivo, refuses another layout and clears the
 * note; TNFSeRPorTipo then picks the reading routine by tpXML. The parsed tree belongs to
 * FDocument, and node pointers are good just as long as it is. Helpers normalise codes, rates and
 * decimals by the provider's settings, and LerItensDiscriminacao extracts service items that were
 * written into the description. INI input skips the XML steps and goes to LerIniNFSe.
 */
#include "nfse/framework/NFSeRClass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <typeinfo>

#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/NomeDaClasse.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeIni.h"
#include "nfse/framework/TabelaCidadesNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// The accented letters the municipal systems write with HTML's names, which XML does not know.
const std::pair<std::string_view, std::string_view> kLetrasHtml[] = {
    {"aacute", "á"}, {"Aacute", "Á"}, {"acirc", "â"},  {"Acirc", "Â"},  {"atilde", "ã"}, {"Atilde", "Ã"},
    {"agrave", "à"}, {"Agrave", "À"}, {"eacute", "é"}, {"Eacute", "É"}, {"ecirc", "ê"},  {"Ecirc", "Ê"},
    {"iacute", "í"}, {"Iacute", "Í"}, {"oacute", "ó"}, {"Oacute", "Ó"}, {"otilde", "õ"}, {"Otilde", "Õ"},
    {"ocirc", "ô"},  {"Ocirc", "Ô"},  {"uacute", "ú"}, {"Uacute", "Ú"}, {"uuml", "ü"},   {"Uuml", "Ü"},
    {"ccedil", "ç"}, {"Ccedil", "Ç"}};

bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool Dig(char c) { return c >= '0' && c <= '9'; }

// The length of the XML reference that starts at p ("&amp;", "&#39;", "&#x1F;"), or 0.
std::size_t ReferenciaXml(std::string_view s, std::size_t p) {
  for (std::string_view nome : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    if (s.substr(p, nome.size()) == nome) return nome.size();
  // A numeric reference: in &#39; the digits start two places after p and the scan stops at the
  // semicolon, four places on, so the result is 5.
  std::size_t i = p + 1;
  if (i >= s.size() || s[i] != '#') return 0;
  ++i;
  const bool hexa = i < s.size() && (s[i] == 'x' || s[i] == 'X');
  if (hexa) ++i;
  const std::size_t inicio = i;
  while (i < s.size() && (hexa ? Hex(s[i]) : Dig(s[i]))) ++i;
  // No digit at all, as in &#; or no closing semicolon means no reference, and NormatizarXml then
  // escapes the ampersand. The code point's value is not checked.
  if (i == inicio || i >= s.size() || s[i] != ';') return 0;
  return i + 1 - p;
}

// Marked noreturn so that callers need no return value after the call.
[[noreturn]] void NumeroDoItemInvalido(const char* campo, const std::string& texto) {
  throw EConvertError(std::string("Valor inválido para o item de serviço ") + campo + " (número): " + texto);
}

double QuatroCasas(double v) { return std::round(v * 10000) / 10000; }

// A number of an item in the JSON form: a JSON number, as the writer writes it; an absent,
// null or empty member is not informed (0).
double NumeroJsonDoItem(const nlohmann::json& j, const char* membro) {
  auto i = j.find(membro);
  if (i == j.end() || i->is_null() || (i->is_string() && i->get<std::string>().empty())) return 0;
  // A number in quotes is refused as well, unless the quotes are empty.
  if (!i->is_number()) NumeroDoItemInvalido(membro, i->is_string() ? i->get<std::string>() : i->dump());
  return QuatroCasas(i->get<double>());
}

// A number of an item in the tabular form, as the writer writes it: an optional "-", digits,
// the layout's mark and digits, an exponent ("e-05", "e+15") for the very small or large; an
// empty text is not informed (0).
double NumeroTabuladoDoItem(const std::string& texto, const char* campo, char marca) {
  // p walks the text once and each part moves it on. With the comma as mark, 12,5e-05 passes in
  // full, whereas 12.5 stops at the point, leaves p short of the end and raises.
  if (texto.empty()) return 0;
  std::size_t p = texto[0] == '-' ? 1 : 0;
  auto digitos = [&] {
    const std::size_t inicio = p;
    while (p < texto.size() && Dig(texto[p])) ++p;
    return p > inicio;
  };
  bool valido = digitos();
  if (valido && p < texto.size() && texto[p] == marca) ++p, valido = digitos();
  if (valido && p < texto.size() && texto[p] == 'e') {
    ++p;
    if (p < texto.size() && (texto[p] == '-' || texto[p] == '+')) ++p;
    valido = digitos();
  }
  if (!valido || p != texto.size()) NumeroDoItemInvalido(campo, texto);
  // from_chars knows just the point, so the layout's mark is swapped, but after the check: done
  // before it, a text with the wrong mark could pass.
  std::string ponto = texto;
  std::replace(ponto.begin(), ponto.end(), marca, '.');
  double v = 0;
  const auto r = std::from_chars(ponto.data(), ponto.data() + ponto.size(), v);
  // The form can be right and the value still too large, as in 1e999, which from_chars reports as
  // out of range.
  if (r.ec != std::errc() || !std::isfinite(v)) NumeroDoItemInvalido(campo, texto);
  return v;
}

std::string TextoJson(const nlohmann::json& j, const char* membro) {
  auto i = j.find(membro);
  if (i == j.end() || i->is_null()) return {};
  return i->is_string() ? i->get<std::string>() : i->dump();
}

}  // namespace

// The throw sits inside the initialiser because FTabServicos needs the owner's ConfigGeral: a null
// owner is refused before it would be dereferenced.
TNFSeRClass::TNFSeRClass(TZUReNFSeXProvider* AOwner)
    : FpAOwner(AOwner),
      FTabServicos(AOwner ? AOwner->ConfigGeral()
                          : throw EZUReNFSeException("Provedor não informado para o leitor de NFS-e")) {}

TNFSeRClass::~TNFSeRClass() = default;

// typeid on the object gives the derived reader's type, so the message names the class that lacks
// the method and not this base.
bool TNFSeRClass::LerXml() {
  throw EZUReDFeException(NomeDaClasse(typeid(*this)) + ".LerXml, não implementado");
}

TNFSeRPorTipo::~TNFSeRPorTipo() = default;

TtpXML TNFSeRPorTipo::TipoDoDocumento(const TZUReXmlNode*) const { return tpXML; }

bool TNFSeRPorTipo::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  // The kind is asked for again now that there is a root. The note's copy must follow the answer,
  // since CarregarDocumento had set both to what it found in the text.
  tpXML = TipoDoDocumento(raiz);
  NFSe->tpXML = tpXML;
  const bool lido = tpXML == TtpXML::txmlNFSe      ? LerXmlNfse(raiz)
                    : tpXML == TtpXML::txmlEspelho ? LerXmlEspelho(raiz)
                                                   : LerXmlRps(raiz);
  // Ends the life of raiz and the nodes below it, so the reading routines must have copied what
  // they need into the note. After an exception this line is skipped, and CarregarDocumento clears
  // the leftover tree next time.
  FDocument.reset();
  return lido;
}

bool TNFSeRClass::LerIni() {
  // PrepararLeitura is not called, so the note is not cleared first and keeps the fields the text
  // does not name.
  LerIniNFSe(FArquivo, *NFSe);
  return true;
}

void TNFSeRClass::Configuracao() {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  FImprimirLocalPrestServ = !Provider().ConfigGeral().Params().TemParametro("NaoImprimirLocalPrestServ");
  SeparadorDecimal = Provider().ConfigGeral().Params().TemParametro("DecimalComVirgula")
                         ? TSeparadorDecimal::sdVirgula
                         : TSeparadorDecimal::sdPonto;
}

double TNFSeRClass::DecimalDoTexto(const std::string& Texto, const std::string& Elemento, int Casas) const {
  // A text that gives no value becomes 0, which callers cannot tell from a stated zero.
  return LerDecimalLeiaute(Texto, Elemento, Casas, false, SeparadorDecimal).value_or(0);
}

double TNFSeRClass::DecimalFilho(const TZUReXmlNode* APai, const std::string& ANome, int Casas) const {
  return DecimalDoTexto(ObterTextoFilho(APai, ANome), ANome, Casas);
}

double TNFSeRClass::DecimalLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome,
                                TTextosLidos& Lidos, int Casas) const {
  const double valor = DecimalFilho(APai, ANome, Casas);
  // Recorded just when the element exists, under a key such as Valores/ValorIss, so the 0 of a
  // missing element leaves no entry.
  if (const TZUReXmlNode* n = ObterFilho(APai, ANome)) Lidos.Guardar(AGrupo + "/" + ANome, Trim(n->Content()), valor);
  return valor;
}

// Searches the plain text for the closing tag of InfNfse, with prefixes dropped and case folded,
// because the kind is decided before anything is parsed.
bool TNFSeRClass::VerificarXmlNFSe(const std::string& AXml) const {
  return LowerCase(RemoverPrefixosDesnecessarios(AXml)).find("/infnfse>") != std::string::npos;
}

// Treats an ampersand in one of three ways: a known letter name becomes the letter, a valid XML
// reference is copied, and otherwise the ampersand is escaped. So &eacute; gives é, &#39; stays,
// and A & B becomes A &amp; B, which an XML parser would refuse in its first form.
std::string TNFSeRClass::NormatizarXml(const std::string& AXml) const {
  const std::string s = EnsureUtf8(AXml);
  std::string r;
  r.reserve(s.size() + s.size() / 16);
  for (std::size_t p = 0; p < s.size(); ++p) {
    if (s[p] != '&') {
      r += s[p];
      continue;
    }
    // A letter named by HTML, also when escaped once more ("&amp;aacute;").
    const std::size_t nome = s.compare(p, 5, "&amp;") == 0 ? p + 5 : p + 1;
    bool letra = false;
    for (const auto& [n, l] : kLetrasHtml)
      if (s.compare(nome, n.size(), n) == 0 && nome + n.size() < s.size() && s[nome + n.size()] == ';') {
        r += l;
        // Leaves p on the semicolon; the loop's own increment steps past it.
        p = nome + n.size();
        letra = true;
        break;
      }
    if (letra) continue;
    if (std::size_t n = ReferenciaXml(s, p)) {
      r.append(s, p, n);
      p += n - 1;
    } else {
      r += "&amp;";
    }
  }
  return r;
}

// Rebuilds a code of seven digits from a short one by padding what follows the first two
// characters to five: 35123 becomes 3500123. A remainder that is no number counts as 0, and a code
// of more than six characters is returned unchanged.
std::string TNFSeRClass::NormatizarCodigoMunicipio(const std::string& Codigo) {
  if (Codigo.size() > 6) return Codigo;
  const std::string resto = Codigo.size() > 2 ? Codigo.substr(2) : std::string();
  return Codigo.substr(0, 2) + IntToStrZero(TryStrToInt(resto).value_or(0), 5);
}

// Gives the form NN.NN: 1401 becomes 14.01, and 7 becomes 701, then 0701, then 07.01. A code
// longer than five characters is returned unchanged.
std::string TNFSeRClass::NormatizarItemListaServico(const std::string& Codigo) {
  if (Codigo.size() > 5) return Codigo;
  std::int64_t n = TryStrToInt64(OnlyNumbers(Codigo)).value_or(0);
  // An item without subitem means its first subitem.
  if (n < 100) n = n * 100 + 1;
  std::string t = IntToStrZero(n, 4);
  return t.substr(0, t.size() - 2) + "." + t.substr(t.size() - 2);
}

double TNFSeRClass::NormatizarAliquota(double Aliquota) const {
  // With Dividir100 set, a fraction such as 0.05 becomes 5; a rate of 1 or more is taken as a
  // percentage already.
  if (Aliquota < 1 && Provider().ConfigGeral().Params().TemParametro("Dividir100")) return Aliquota * 100;
  return Aliquota;
}

std::string TNFSeRClass::ObterNomeMunicipioUF(int CodigoMunicipio, std::string& UF) const {
  return nfse::ObterNomeMunicipioUF(IniParams, CodigoMunicipio, UF);
}

std::string TNFSeRClass::ComQuebras(const std::string& Texto) const {
  return FpQuebradeLinha.empty() ? Texto : StringReplace(Texto, FpQuebradeLinha, "\r\n");
}

// The order matters: CarregarDocumento parses FArquivo without testing for an empty text, which
// IniciarLeitura does.
const TZUReXmlNode* TNFSeRClass::PrepararLeitura() {
  IniciarLeitura();
  return CarregarDocumento();
}

void TNFSeRClass::IniciarLeitura() {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  ListaDeAlertas.clear();
  if (FArquivo.empty()) throw EZUReNFSeException(MensagemNaoCarregado);
  CarregarIniServicos(true);
}

const TZUReXmlNode* TNFSeRClass::CarregarDocumento() {
  FArquivo = NormatizarXml(FArquivo);
  tpXML = VerificarXmlNFSe(FArquivo) ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  if (!FDocument) FDocument = std::make_unique<TZUReXmlDocument>();
  FDocument->Clear();
  FDocument->LoadFromXml(FArquivo);
  if (!FDocument->Root()) throw EZUReNFSeException(MensagemVazio);
  // Checked before the note is cleared, so a refused document leaves the note's contents as they
  // were.
  VerificarLeiaute(FDocument->Root());
  NFSe->Clear();
  NFSe->tpXML = tpXML;
  return FDocument->Root();
}

namespace {

std::string NameSpaceDoNo(const TZUReXmlNode* ANo) {
  const _xmlNode* n = ANo->XmlNode();
  return n && n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : std::string();
}

// The first element of one of the names, the node itself or below it, in document order.
const TZUReXmlNode* ElementoDoLeiaute(const TZUReXmlNode* ANo, const std::vector<std::string>& ANomes) {
  if (ANo->NodeType() != TZUReXmlNodeType::ntElement) return nullptr;
  if (std::find(ANomes.begin(), ANomes.end(), ANo->LocalName()) != ANomes.end()) return ANo;
  for (const TZUReXmlNode* filho : ANo->Childrens())
    if (const TZUReXmlNode* e = ElementoDoLeiaute(filho, ANomes)) return e;
  return nullptr;
}

// The "versao" the element states, else the one of the element that holds it.
std::string VersaoDoNo(const TZUReXmlNode* ANo) {
  // The nearest element with the attribute decides, even when its value is empty.
  for (const TZUReXmlNode* n = ANo; n; n = n->Parent())
    if (const TZUReXmlAttribute* a = n->Attributes().Items("versao")) return Trim(a->Content());
  return {};
}

std::string DescreverNo(const TZUReXmlNode* ANo) {
  std::string d = "<" + ANo->LocalName() + ">";
  const std::string ns = NameSpaceDoNo(ANo);
  d += ns.empty() ? " sem namespace" : " no namespace \"" + ns + "\"";
  if (const std::string versao = VersaoDoNo(ANo); !versao.empty()) d += ", versão \"" + versao + "\"";
  return d;
}

}  // namespace

std::string TNFSeRClass::DescreverRecebido(const TZUReXmlNode* ANo) { return DescreverNo(ANo); }

// Must raise on every path: VerificarLeiaute uses the element right after this call and would
// otherwise meet a null one.
void TNFSeRClass::RecusarLeiaute(const std::string& ARecebido) const {
  const TConfigGeral& g = Provider().ConfigGeral();
  const TLeiauteLidoNFSe& l = g.LeiauteLido;
  std::string esperado;
  for (const std::string& e : l.Elementos) esperado += (esperado.empty() ? "<" : " ou <") + e + ">";
  if (!l.NameSpace.empty())
    esperado += " no namespace \"" + l.NameSpace + "\"" + (l.SemNameSpace ? " ou sem namespace" : "");
  if (!l.Versao.empty()) esperado += ", versão " + l.Versao + ".x";
  throw EZUReNFSeException("Documento de outro leiaute para o provedor " + NomeMembro(g.Provedor).substr(3) + " " +
                           VersaoNFSeToStr(g.Versao) + ": esperado " + esperado + ", recebido " + ARecebido);
}

void TNFSeRClass::VerificarLeiaute(const TZUReXmlNode* ARaiz) const {
  const TLeiauteLidoNFSe& l = Provider().ConfigGeral().LeiauteLido;
  if (l.Elementos.empty()) return;
  const TZUReXmlNode* e = ElementoDoLeiaute(ARaiz, l.Elementos);
  if (!e) RecusarLeiaute(DescreverNo(ARaiz));
  const std::string ns = NameSpaceDoNo(e);
  // With a namespace configured, the element passes with that very one, or with none if
  // SemNameSpace allows it.
  if (!l.NameSpace.empty() && ns != l.NameSpace && !(l.SemNameSpace && ns.empty())) RecusarLeiaute(DescreverNo(e));
  const std::string versao = VersaoDoNo(e);
  // Compares the part before the first point: 2.04 gives 2, which must equal Versao. A document
  // that states no version passes.
  if (!l.Versao.empty() && !versao.empty() && versao.substr(0, versao.find('.')) != l.Versao)
    RecusarLeiaute(DescreverNo(e));
}

void TNFSeRClass::LerCampoLink() {
  if (!NFSe->Link.empty()) return;
  const std::string& outras = NFSe->OutrasInformacoes;
  // The position is found in the lower-case copy but used on the original, which relies on
  // LowerCase keeping the number of bytes.
  const std::string minusculas = LowerCase(outras);
  std::size_t p = minusculas.find("http://");
  if (p == std::string::npos) p = minusculas.find("https://");
  std::string link;
  if (p != std::string::npos) {
    const std::size_t fim = outras.find(' ', p);
    link = outras.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
  } else {
    const TConfigGeral& geral = Provider().ConfigGeral();
    TLinkNFSeParam params;
    params.Ambiente = static_cast<int>(geral.Ambiente);
    params.ProLinkURL = Provider().ConfigWebServices().Producao().LinkURL;
    params.HomLinkURL = Provider().ConfigWebServices().Homologacao().LinkURL;
    params.xMunicipio = geral.xMunicipio;
    link = NFSe->LinkNFSe(&params);
  }
  NFSe->Link = Trim(link);
}

// ---------------------------------------------------------------------------------------------
// Service items written into the description

void TNFSeRClass::LerItensDiscriminacao(const std::string& Texto) {
  FDetalharServico = false;
  std::string bloco = Texto;
  const std::size_t inicio = Texto.find_first_of("[{");
  if (inicio != std::string::npos) {
    const char abre = Texto[inicio];
    const char fecha = abre == '[' ? ']' : '}';
    int nivel = 0;
    // Counts just the opener's kind of bracket until it closes: from abc [{...}] xyz the part
    // [{...}] is kept. If it does not close, bloco stays the whole text.
    for (std::size_t i = inicio; i < Texto.size(); ++i) {
      if (Texto[i] == abre) ++nivel;
      else if (Texto[i] == fecha && --nivel == 0) {
        bloco = Texto.substr(inicio, i - inicio + 1);
        break;
      }
    }
  }
  for (char c : {'[', ']', '{', '}'})
    if (bloco.find(c) == std::string::npos) return;
  FDetalharServico = true;
  // In JSON a quote and a colon follow a member name, where the tabular form has an equals sign.
  if (bloco.find("\":") != std::string::npos) LerItensJson(bloco);
  else LerItensTabulados(bloco);
}

// Fills gaps in order of dependence, total, then base, then tax: quantity 2 at 50 with a rate of 5
// gives a total of 100, a base of 100 and a tax of 5. Zero counts as not given, so the item's own
// values must be set before the call.
void TNFSeRClass::CompletarItem(TItemServicoCollectionItem& item, const std::string& codigo) {
  item.ItemListaServico = NormatizarItemListaServico(codigo.empty() ? NFSe->Servico.ItemListaServico : codigo);
  item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
  if (item.ValorTotal == 0) item.ValorTotal = item.ValorUnitario * item.Quantidade;
  if (item.BaseCalculo == 0) item.BaseCalculo = item.ValorTotal;
  item.ValorBCINSS = item.BaseCalculo;
  if (item.ValorISS == 0) item.ValorISS = item.BaseCalculo * item.Aliquota / 100;
}

void TNFSeRClass::LerItensJson(const std::string& Bloco) {
  // A block that is no JSON array of objects holds no items: the description stays a text.
  const nlohmann::json j = nlohmann::json::parse("{\"a\":" + Bloco + "}", nullptr, false);
  const auto a = j.is_discarded() || !j.is_object() ? j.end() : j.find("a");
  if (a == j.end() || !a->is_array() || a->empty()) {
    FDetalharServico = false;
    return;
  }
  // The entries are checked before the first item is made, so a mixed array adds none.
  for (const nlohmann::json& o : *a)
    if (!o.is_object()) {
      FDetalharServico = false;
      return;
    }
  for (const nlohmann::json& o : *a) {
    TItemServicoCollectionItem& item = *NFSe->Servico.ItemServico.New();
    item.Descricao = TextoJson(o, "Descricao");
    item.ValorUnitario = NumeroJsonDoItem(o, "ValorUnitario");
    item.Quantidade = NumeroJsonDoItem(o, "Quantidade");
    // Our own writer names the total "ValorServico"; a text it wrote keeps its total.
    item.ValorTotal =
        o.contains("ValorTotal") ? NumeroJsonDoItem(o, "ValorTotal") : NumeroJsonDoItem(o, "ValorServico");
    item.BaseCalculo = NumeroJsonDoItem(o, "ValorBaseCalculo");
    item.Aliquota = NumeroJsonDoItem(o, "Aliquota");
    item.ValorISS = NumeroJsonDoItem(o, "ValorISS");
    CompletarItem(item, TextoJson(o, "ItemServico"));
  }
}

void TNFSeRClass::LerItensTabulados(std::string Bloco) {
  const std::string dobrado = "{[[Descricao={[[Descricao=";
  if (Bloco.find(dobrado) != std::string::npos) Bloco = StringReplace(Bloco, dobrado, "{[[Descricao=");
  if (std::size_t p = Bloco.find("]]}]["); p != std::string::npos) Bloco.resize(p + 3);

  // Each value is searched within the item being read, so a tag one item lacks is never
  // taken from the next.
  std::size_t pos = 0;
  while (pos < Bloco.size()) {
    // An item ends at ]], the bracket of its last value and its own. Without one, the rest of the
    // block is taken as the item.
    std::size_t fimItem = Bloco.find("]]", pos);
    if (fimItem == std::string::npos) fimItem = Bloco.size();
    // A hit moves pos forward, so tags must be asked for in the order they are written. A missing
    // tag returns an empty text and leaves pos alone, so the next one is still found. From
    // [Quantidade=2.5] it returns 2.5.
    auto valor = [&](const std::string& tag) -> std::string {
      const std::string marca = "[" + tag + "=";
      const std::size_t p = Bloco.find(marca, pos);
      if (p == std::string::npos || p >= fimItem) return {};
      const std::size_t inicio = p + marca.size();
      std::size_t fim = Bloco.find(']', inicio);
      if (fim == std::string::npos) fim = Bloco.size();
      pos = fim;
      return Bloco.substr(inicio, fim - inicio);
    };
    // The writer's mark is the layout's: the comma only where the provider's layout writes it.
    const char marca = SeparadorDecimal == TSeparadorDecimal::sdVirgula ? ',' : '.';
    auto numero = [&](const char* tag) { return NumeroTabuladoDoItem(valor(tag), tag, marca); };

    const std::string descricao = valor("Descricao");
    // The way out after the last item: what is left, such as the closing brace, has no
    // description.
    if (descricao.empty()) break;
    const std::string codigo = valor("ItemServico");
    TItemServicoCollectionItem& item = *NFSe->Servico.ItemServico.New();
    item.Descricao = descricao;
    item.Quantidade = numero("Quantidade");
    item.ValorUnitario = numero("ValorUnitario");
    item.ValorTotal = numero("ValorServico");
    item.BaseCalculo = numero("ValorBaseCalculo");
    item.Aliquota = numero("Aliquota");
    item.ValorISS = numero("ValorISS");
    CompletarItem(item, codigo);
    pos = fimItem + 2;
  }
}

}  // namespace tarvo::nfse
