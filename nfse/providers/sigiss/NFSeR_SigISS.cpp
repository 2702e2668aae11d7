/*
 * Reads three kinds of document into the note: the RPS, the issued NFS-e and its mirror.
 * TipoDoDocumento picks the kind from words in the text, and the matching LerXml method copies the
 * elements, returning true even when an optional group is absent. Dates pass through
 * DataDoElemento to LerDataSigISS, which tries two strict numeric forms and then a loose,
 * word-based one; a date it cannot read becomes 0 and an alert. The RPS's amounts also keep their
 * original text in Lidos, which the other two kinds do not do.
 */
#include "nfse/providers/sigiss/NFSeR_SigISS.h"

#include <cctype>
#include <regex>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace sigiss_leitura {

// The zones of mail headers by their abbreviations, in hours east of Greenwich.
struct TZonaAbreviada {
  // In upper case, because the words of a date are raised before the comparison.
  const char* Nome;
  // Whole hours, turned into minutes where they are used.
  int Horas;
};
// A name is compared whole, so "MET" does not match "METZ" and the order of the entries does not
// matter. Names must stay unique, since the search stops at the first match.
constexpr TZonaAbreviada kZonas[] = {
    {"NZDT", 13}, {"IDLE", 12}, {"NZST", 12}, {"NZT", 12},  {"EADT", 11}, {"GST", 10},  {"JST", 9},
    {"CCT", 8},   {"WADT", 8},  {"WAST", 7},  {"ZP6", 6},   {"ZP5", 5},   {"ZP4", 4},   {"BT", 3},
    {"EET", 2},   {"MEST", 2},  {"MESZ", 2},  {"SST", 2},   {"FST", 2},   {"CEST", 2},  {"CET", 1},
    {"FWT", 1},   {"MET", 1},   {"MEWT", 1},  {"SWT", 1},   {"UT", 0},    {"UTC", 0},   {"GMT", 0},
    {"WET", 0},   {"WAT", -1},  {"BST", -1},  {"AT", -2},   {"ADT", -3},  {"AST", -4},  {"EDT", -4},
    {"EST", -5},  {"CDT", -5},  {"CST", -6},  {"MDT", -6},  {"MST", -7},  {"PDT", -7},  {"PST", -8},
    {"YDT", -8},  {"YST", -9},  {"HDT", -9},  {"AHST", -10}, {"CAT", -10}, {"HST", -10}, {"EAST", -10},
    {"NT", -11},  {"IDLW", -12}};

// The short month names, in lower case, by month.
struct TMesAbreviado {
  // In lower case, to match what Minusculas returns.
  const char* Nome;
  int Mes;
};
// The first entry that matches wins, either the whole word or, for a longer word, its beginning:
// "setembro" is found by "set" and "juillet" by "juil". A new entry must not be the beginning of
// another month's name.
constexpr TMesAbreviado kMeses[] = {
    // English
    {"jan", 1}, {"feb", 2}, {"mar", 3}, {"apr", 4}, {"may", 5}, {"jun", 6}, {"jul", 7}, {"aug", 8}, {"sep", 9},
    {"oct", 10}, {"nov", 11}, {"dec", 12},
    // Portuguese, the system's own
    {"fev", 2}, {"abr", 4}, {"mai", 5}, {"ago", 8}, {"set", 9}, {"out", 10}, {"dez", 12},
    // French
    {"janv", 1}, {"fév", 2}, {"févr", 2}, {"fevr", 2}, {"mars", 3}, {"avr", 4}, {"juin", 6}, {"juil", 7},
    {"aoû", 8}, {"aou", 8}, {"sept", 9}, {"déc", 12},
    // German
    {"mär", 3}, {"okt", 10},
    // Czech
    {"led", 1}, {"úno", 2}, {"bře", 3}, {"dub", 4}, {"kvě", 5}, {"čvn", 6}, {"čvc", 7}, {"srp", 8}, {"zář", 9},
    {"říj", 10}, {"lis", 11}, {"pro", 12}};

// Works byte by byte. The cast is needed because tolower is undefined for negative values, which
// accented letters give where char is signed. In the C locale those bytes stay as they are, so
// "FEV" is lowered fully but the "É" of "FÉV" is not.
std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty text does not count as a number, so a caller may convert the result without another
// test.
bool SoDigitos(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

struct TPartesData {
  // -1 means that the part was not given, which the free form relies on to tell the first number
  // from the next. The time has no such mark: a missing one is midnight.
  int Ano = -1, Mes = -1, Dia = -1;
  int Hora = 0, Minuto = 0, Segundo = 0;
  // Tells a stated zone of zero, which is Universal Time, from no zone at all.
  bool ComZona = false;
  int ZonaMinutos = 0;  // east of Greenwich
};

// hh:mm or hh:mm:ss (a fraction of a second dropped); false for anything else.
bool LerHora(const std::string& t, TPartesData& p) {
  // Compiled once, at the first call.
  static const std::regex kHora(R"((\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)");
  std::smatch m;
  if (!std::regex_match(t, m, kHora)) return false;
  // The pattern limits each group to two digits, so stoi cannot fail or overflow. "10:05" gives
  // 10, 5 and 0 seconds; "10:05:07.123" gives 7 seconds.
  const int h = std::stoi(m[1]), mi = std::stoi(m[2]), s = m[3].matched ? std::stoi(m[3]) : 0;
  // Checked before anything is stored, so a refused time leaves p as it was.
  if (h > 23 || mi > 59 || s > 59) return false;
  p.Hora = h;
  p.Minuto = mi;
  p.Segundo = s;
  return true;
}

// "+hhmm", "-hhmm", "+hh:mm", "Z"; "-0000" says the zone is unknown, which leaves it as written.
bool LerDeslocamento(const std::string& t, TPartesData& p) {
  if (t == "Z" || t == "z") {
    p.ComZona = true;
    p.ZonaMinutos = 0;
    return true;
  }
  static const std::regex kZona(R"(([+-])(\d{2}):?(\d{2}))");
  std::smatch m;
  if (!std::regex_match(t, m, kZona)) return false;
  // Accepted without setting ComZona, so Compor does not shift the time.
  if (t == "-0000") return true;
  p.ComZona = true;
  // "+0530" gives 5 * 60 + 30 = 330 minutes and "-0300" gives -180. The sign applies to hours and
  // minutes together.
  p.ZonaMinutos = (std::stoi(m[2]) * 60 + std::stoi(m[3])) * (m[1] == "-" ? -1 : 1);
  return true;
}

// The free form's parts completed as mail dates are: the year 1980, the month and the day 1
// when missing, a day past the month's end its last day.
void CompletarPartes(TPartesData& p) {
  // The year and the month are completed before the day, because the length of the month depends
  // on both. 31 February 2023 becomes the 28th; "May 2023" becomes 1 May.
  if (p.Ano < 0) p.Ano = 1980;
  if (p.Mes < 1) p.Mes = 1;
  if (p.Dia < 1) p.Dia = 1;
  if (p.Dia > DaysInMonth(p.Ano, p.Mes)) p.Dia = DaysInMonth(p.Ano, p.Mes);
}

// Refuses what CompletarPartes would adjust. The numeric forms come here directly, so "31/02/2023"
// is no date, while the free form's "31 Feb 2023" arrives already lowered to the 28th.
std::optional<TDateTime> Compor(const TPartesData& p) {
  if (p.Ano < 0 || p.Mes < 1 || p.Mes > 12 || p.Dia < 1) return std::nullopt;
  if (p.Dia > DaysInMonth(p.Ano, p.Mes)) return std::nullopt;
  const TDateTime escrito = EncodeDateTime(p.Ano, p.Mes, p.Dia, p.Hora, p.Minuto, p.Segundo);
  // A time without a zone is taken as written and is not converted.
  if (!p.ComZona) return escrito;
  // The instant in Universal Time, then in the machine's local time.
  const std::int64_t utc = DateTimeToUnixUTC(escrito) - static_cast<std::int64_t>(p.ZonaMinutos) * 60;
  // 10:00 with "-0300" has ZonaMinutos = -180; subtracting it gives 13:00 in Universal Time, which
  // is then expressed in local time. The resulting day can differ from the one written.
  return UnixToDateTimeLocal(utc);
}

// Two digits up to 31 fall in the 2000s and the others in the 1900s: 23 gives 2023, 31 gives 2031
// and 32 gives 1932. Longer numbers below 1000 are counted from 1900, so 105 gives 2005. From 1000
// on, the number is the year itself.
int AnoDe(int n, std::size_t digitos) {
  if (digitos <= 2 && n < 32) return 2000 + n;
  if (digitos <= 2 || n < 1000) return 1900 + n;
  return n;
}

// The numeric forms: year-month-day and day/month/year, each with an optional time and zone.
std::optional<std::optional<TDateTime>> LerFormaNumerica(const std::string& texto) {
  // Both patterns put the time in group 4 and the zone in group 5, so the code after the two
  // branches serves either. Group 4 is loose on purpose: LerHora decides whether it is a time.
  static const std::regex kIso(R"((\d{4})-(\d{1,2})-(\d{1,2})(?:[T ]+([0-9:.,]+))?\s*(Z|[+-]\d{2}:?\d{2})?)");
  static const std::regex kBr(R"((\d{1,2})/(\d{1,2})/(\d{4})(?:\s+([0-9:.,]+))?\s*([+-]\d{2}:?\d{2})?)");
  std::smatch m;
  TPartesData p;
  if (std::regex_match(texto, m, kIso)) {
    p.Ano = std::stoi(m[1]);
    p.Mes = std::stoi(m[2]);
    p.Dia = std::stoi(m[3]);
  } else if (std::regex_match(texto, m, kBr)) {
    p.Dia = std::stoi(m[1]);
    p.Mes = std::stoi(m[2]);
    p.Ano = std::stoi(m[3]);
  } else {
    // The outer value empty says "not a numeric form", and the caller goes on to the free form.
    return std::nullopt;
  }
  // Here the outer value is present and the inner one empty: the text has a numeric form but an
  // invalid time, and the free form must not be tried. Returning nullopt would lose that
  // difference.
  if (m[4].matched && !LerHora(m[4], p)) return std::optional<TDateTime>();
  if (m[5].matched && !LerDeslocamento(m[5], p)) return std::optional<TDateTime>();
  return Compor(p);
}

}  // namespace sigiss_leitura

std::optional<TDateTime> LerDataSigISS(const std::string& Texto) {
  using namespace sigiss_leitura;
  const std::string texto = Trim(Texto);
  if (texto.empty()) return std::nullopt;
  // The test looks at the outer optional only; the value returned may itself be empty, which is
  // the final answer for something like "31/02/2023". The numeric forms must come first, because
  // the next step breaks the text at its hyphens.
  if (auto numerica = LerFormaNumerica(texto)) return *numerica;

  // The free form: a "-" that does not follow a blank separates, like a blank.
  std::string separado;
  // "10-May-2023" becomes "10 May 2023", while the sign in "10 May 2023 -0300" follows a blank and
  // stays, so the offset can still be recognised.
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    separado += (c == '-' && i > 0 && texto[i - 1] != ' ') ? ' ' : c;
  }
  TPartesData p;
  // Kept apart from ZonaMinutos because a zone read later assigns that field and would erase the
  // hour. In this way "DST" may stand before or after the zone.
  int minutosDST = 0;
  for (std::string token : Split(separado, ' ')) {
    token = Trim(token);
    while (!token.empty() && (token.back() == ',' || token.back() == '.')) token.pop_back();
    // Repeated blanks and words made up of commas or points leave nothing to read.
    if (token.empty()) continue;
    if (token.front() == '+' || token.front() == '-') {
      if (!LerDeslocamento(token, p)) return std::nullopt;
      continue;
    }
    const std::string maiusculas = UpperCase(token);
    if (maiusculas == "DST") {
      minutosDST = 60;
      continue;
    }
    bool zona = false;
    for (const TZonaAbreviada& z : kZonas)
      if (maiusculas == z.Nome) {
        p.ComZona = true;
        p.ZonaMinutos = z.Horas * 60;
        zona = true;
        break;
      }
    if (zona) continue;
    if (SoDigitos(token)) {
      // Nine digits fit in an int, so a long run of digits cannot make stoi throw. AnoDe still
      // receives the token's full length.
      const int n = std::stoi(token.substr(0, 9));
      // The first number from 1 to 31 with at most two digits is the day; the next is the year,
      // provided the month is known or the number exceeds 12. "10 May 23" gives day 10 and year
      // 2023. "10 05 2023" is refused at "05", because this form takes a month by name only.
      if (n > 0 && n < 32 && p.Dia < 0 && token.size() <= 2)
        p.Dia = n;
      else if (p.Ano < 0 && (p.Mes > 0 || n > 12))
        p.Ano = AnoDe(n, token.size());
      else
        return std::nullopt;
      continue;
    }
    if (token.find(':') != std::string::npos) {
      if (!LerHora(token, p)) return std::nullopt;
      continue;
    }
    // The first month found is kept. A word that matches no entry is passed over without an error.
    const std::string nome = Minusculas(token);
    for (const TMesAbreviado& mes : kMeses)
      if (p.Mes < 0 && (nome == mes.Nome || (nome.size() > 3 && nome.rfind(mes.Nome, 0) == 0 &&
                                              std::string(mes.Nome).size() >= 3))) {
        p.Mes = mes.Mes;
        break;
      }
    // Any other word (a weekday, "de") says nothing.
  }
  // Has an effect only when a zone was given, since Compor ignores these minutes otherwise.
  p.ZonaMinutos += minutosDST;
  // A text with just a time or with unknown words is no date. Without this test CompletarPartes
  // would turn it into 1 January 1980.
  if (p.Ano < 0 && p.Mes < 0 && p.Dia < 0) return std::nullopt;
  // Must come before Compor, which refuses parts still at -1.
  CompletarPartes(p);
  return Compor(p);
}

namespace {

// The amounts come with a comma or a point as their decimal mark.
double DecimalSigISS(const TZUReXmlNode* pai, const std::string& nome) {
  return ConverterTextoParaDecimal(ObterTextoFilho(pai, nome));
}

// The decimal of an element of the RPS's DescricaoRps, its text kept in the note's Lidos so that
// the RPS written back states it as the document did ("2,50" stays "2,50").
double DecimalLidoSigISS(const TZUReXmlNode* pai, const std::string& nome, TTextosLidos& lidos) {
  const double valor = DecimalSigISS(pai, nome);
  // An element that is absent leaves no entry, which keeps it distinct from one that states zero.
  // The key has the DescricaoRps path whatever the parent is.
  if (ObterFilho(pai, nome)) lidos.Guardar("DescricaoRps/" + nome, ObterTextoFilho(pai, nome), valor);
  return valor;
}

// The first of the elements that the document has, as a decimal: the layout's name first, the
// older name after it.
double DecimalDeUm(const TZUReXmlNode* pai, std::initializer_list<const char*> nomes, TTextosLidos& lidos) {
  // Presence decides, not content: an empty "inss" is still the one read, and "valor_inss" is not
  // looked at. The text is kept under the name that was found.
  for (const char* nome : nomes)
    if (ObterFilho(pai, nome)) return DecimalLidoSigISS(pai, nome, lidos);
  return 0;
}

// The parser has already resolved one level of escaping, so an "&amp;" still in the text comes
// from a link that was escaped twice.
std::string SemEComercialEscapado(const std::string& s) { return StringReplace(s, "&amp;", "&"); }

}  // namespace

TNFSeR_SigISS::TNFSeR_SigISS(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_SigISS::~TNFSeR_SigISS() = default;
TNFSeR_SigISS101::~TNFSeR_SigISS101() = default;
TNFSeR_SigISS103::~TNFSeR_SigISS103() = default;

void TNFSeR_SigISS::Configuracao() { TNFSeRClass::Configuracao(); }

// The name is replaced by the one found for the code, but the state is filled only when empty. A
// caller that reads the state from the document must do so before this call. A code that is not a
// number is looked up as 0.
void TNFSeR_SigISS::NomearCidade(const std::string& ACodigo, std::string& AMunicipio, std::string& AUF) const {
  std::string uf;
  AMunicipio = ObterNomeMunicipioUF(StrToIntDef(Trim(ACodigo), 0), uf);
  if (AUF.empty()) AUF = uf;
}

TDateTime TNFSeR_SigISS::DataDoElemento(const TZUReXmlNode* APai, const std::string& ANome) {
  // Only the date is read: the first 11 characters ("10 May 2023", "2023-05-10 "), so a time
  // after them is not taken.
  std::string texto = Trim(ObterTextoFilho(APai, ANome).substr(0, 11));
  // "2023-05-10T14:30:00" is cut to "2023-05-10T", and the T with no time after it would fit
  // neither numeric pattern.
  if (texto.size() == 11 && (texto.back() == 'T' || texto.back() == 't')) texto.pop_back();
  // An empty element is simply a date not given and raises no alert.
  if (texto.empty()) return 0;
  if (std::optional<TDateTime> d = LerDataSigISS(texto)) return *d;
  ListaDeAlertas.push_back("Data em formato desconhecido em " + ANome + ": \"" + texto + "\"");
  return 0;
}

// Searches the document's whole text and ignores the node. "GerarNota" is tested first because it
// contains "Nota" and would otherwise be taken for an issued note. A text with none of the words
// is read as an RPS.
TtpXML TNFSeR_SigISS::TipoDoDocumento(const TZUReXmlNode*) const {
  const std::string& texto = Arquivo();
  if (texto.find("GerarNota") != std::string::npos) return TtpXML::txmlRPS;
  if (texto.find("Nota") != std::string::npos) return TtpXML::txmlNFSe;
  if (texto.find("EspelhoNfse") != std::string::npos) return TtpXML::txmlEspelho;
  return TtpXML::txmlRPS;
}

bool TNFSeR_SigISS::LerXmlRps(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  // Receives the result of each enumeration conversion in turn, so it speaks for the latest one
  // only. It is consulted just after the RPS type is read.
  bool ok = false;
  if (const TZUReXmlNode* p = ARaiz->Childrens().FindAnyNs("DadosPrestador")) {
    n.Prestador.crc = ObterTextoFilho(p, "crc");
    n.Prestador.crc_estado = ObterTextoFilho(p, "crc_estado");
    n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "cnpj");
    // The older form states the Simples rate here; its text is kept as DescricaoRps's, where the
    // writer states it.
    n.Servico.Valores.AliquotaSN = DecimalLidoSigISS(p, "aliquota_simples", n.Lidos);
  }
  const TZUReXmlNode* d = ARaiz->Childrens().FindAnyNs("DescricaoRps");
  if (!d) return true;
  TValores& v = n.Servico.Valores;
  n.Prestador.crc = ObterTextoFilho(d, "crc");
  n.Prestador.crc_estado = ObterTextoFilho(d, "crc_estado");
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(d, "cnpj");
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(d, "ccm");
  // The presence test protects the rate that DadosPrestador may have given. An unconditional read
  // would replace it when this element is absent.
  if (ObterFilho(d, "aliquota_simples")) v.AliquotaSN = DecimalLidoSigISS(d, "aliquota_simples", n.Lidos);
  v.Aliquota = DecimalLidoSigISS(d, "aliquota", n.Lidos);
  n.id_sis_legado = StrToIntDef(Trim(ObterTextoFilho(d, "id_sis_legado")), 0);
  n.SituacaoTrib = Provider().StrToSituacaoTrib(ok, ObterTextoFilho(d, "situacao"));
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(d, "descricaoNF"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // The code as written: its leading zeros are part of it.
  n.Servico.ItemListaServico = ObterTextoFilho(d, "servico");
  // Two layouts name this city differently. The second element is read when the first is missing,
  // is not a number or is 0.
  n.Servico.MunicipioIncidencia = StrToIntDef(Trim(ObterTextoFilho(d, "codigo_cidade_local_servico")), 0);
  if (n.Servico.MunicipioIncidencia == 0)
    n.Servico.MunicipioIncidencia = StrToIntDef(Trim(ObterTextoFilho(d, "cod_municipio_incidencia")), 0);
  n.Servico.CodigoMunicipio = ObterTextoFilho(d, "cod_outro_municipio");
  // The same kind of fallback, but on text: here an empty value asks for the second name.
  if (n.Servico.CodigoMunicipio.empty())
    n.Servico.CodigoMunicipio = ObterTextoFilho(d, "cod_municipio_prestacao_servico");
  n.Servico.xMunicipioIncidencia = ObterTextoFilho(d, "outro_municipio");
  n.Servico.CodigoPais = StrToIntDef(Trim(ObterTextoFilho(d, "cod_pais_prestacao_servico")), 0);
  n.ConstrucaoCivil.CodigoObra = ObterTextoFilho(d, "codigo_obra");
  n.ConstrucaoCivil.Art = ObterTextoFilho(d, "obra_art");
  v.ValorServicos = DecimalLidoSigISS(d, "valor", n.Lidos);
  v.BaseCalculo = DecimalLidoSigISS(d, "base", n.Lidos);
  // The names the RPS is written with; the "valor_" names of older documents otherwise.
  v.ValorInss = DecimalDeUm(d, {"inss", "valor_inss"}, n.Lidos);
  v.ValorIr = DecimalDeUm(d, {"irrf", "ir", "valor_ir"}, n.Lidos);
  v.ValorPis = DecimalDeUm(d, {"pis", "valor_pis"}, n.Lidos);
  v.ValorCofins = DecimalDeUm(d, {"cofins", "valor_cofins"}, n.Lidos);
  v.ValorCsll = DecimalDeUm(d, {"csll", "valor_csll"}, n.Lidos);
  v.ValorIssRetido = DecimalLidoSigISS(d, "retencao_iss", n.Lidos);

  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = Provider().StrToTipoPessoa(ok, ObterTextoFilho(d, "tomador_tipo"));
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(d, "tomador_cnpj");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(d, "tomador_ie");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(d, "tomador_im");
  t.Contato.Email = ObterTextoFilho(d, "tomador_email");
  t.Contato.Telefone = ObterTextoFilho(d, "tomador_fone");
  t.RazaoSocial = ObterTextoFilho(d, "tomador_razao");
  t.NomeFantasia = ObterTextoFilho(d, "tomador_fantasia");
  t.Endereco.Endereco = ObterTextoFilho(d, "tomador_endereco");
  t.Endereco.Numero = ObterTextoFilho(d, "tomador_numero");
  t.Endereco.Complemento = ObterTextoFilho(d, "tomador_complemento");
  t.Endereco.Bairro = ObterTextoFilho(d, "tomador_bairro");
  t.Endereco.CEP = ObterTextoFilho(d, "tomador_CEP");
  t.Endereco.CodigoMunicipio = ObterTextoFilho(d, "tomador_cod_cidade");
  // This layout gives the taker's city as a code, so its name and state are derived from it.
  NomearCidade(t.Endereco.CodigoMunicipio, t.Endereco.xMunicipio, t.Endereco.UF);

  n.IdentificacaoRps.Numero = ObterTextoFilho(d, "rps_num");
  n.IdentificacaoRps.Serie = ObterTextoFilho(d, "rps_serie");
  n.IdentificacaoRps.Tipo = Provider().StrToTipoRPS(ok, ObterTextoFilho(d, "rps_tipo"));
  // A missing or unknown type counts as an ordinary RPS. The conjugated test follows because it
  // must be able to override this default.
  if (!ok) n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // A conjugated note carries no RPS identification, only the day of the service.
  if (!ObterFilho(d, "rps_num") && !ObterFilho(d, "rps_tipo") && ObterFilho(d, "dia_prest_servico"))
    n.IdentificacaoRps.Tipo = TTipoRPS::trNFConjugada;
  n.RpsSubstituido.Numero = ObterTextoFilho(d, "rps_substituido");
  // The RPS's date, or the service's for a conjugated note; a date that does not exist is
  // left empty and named, never replaced by today's.
  for (const char* prefixo : {"rps", "prest_servico"}) {
    // The RPS's date is tried first, and the loop goes on to the service's date only when all
    // three parts are empty.
    const bool rps = std::string(prefixo) == "rps";
    const std::string dia = ObterTextoFilho(d, rps ? "rps_dia" : "dia_prest_servico");
    const std::string mes = ObterTextoFilho(d, rps ? "rps_mes" : "mes_prest_servico");
    const std::string ano = ObterTextoFilho(d, rps ? "rps_ano" : "ano_prest_servico");
    if (dia.empty() && mes.empty() && ano.empty()) continue;
    TDateTime data = 0;
    // A part that is missing or not a number becomes 0 and makes the date fail. "31", "2" and
    // "2023" also fail, and the alert quotes them as "31/2/2023".
    if (!TryEncodeDate(StrToIntDef(ano, 0), StrToIntDef(mes, 0), StrToIntDef(dia, 0), data)) {
      ListaDeAlertas.push_back(std::string("Data em formato desconhecido em ") + (rps ? "rps_dia" : "dia_prest_servico") +
                               ": \"" + dia + "/" + mes + "/" + ano + "\"");
      data = 0;
    }
    n.DataEmissaoRps = data;
    n.DataEmissao = data;
    // Reached for an invalid date too, so a bad RPS date is not covered up by the service's.
    break;
  }
  return true;
}

bool TNFSeR_SigISS::LerXmlNfse(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  const TZUReXmlNode* d = ARaiz->Childrens().FindAnyNs("DadosNota");
  // The fields may stand in a DadosNota group or directly under the root.
  if (!d) d = ARaiz;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // The moment of reading; no receipt time is taken from the document.
  n.dhRecebimento = Now();

  n.id_sis_legado = StrToIntDef(Trim(ObterTextoFilho(d, "id_sis_legado")), 0);
  n.CodigoVerificacao = ObterTextoFilho(d, "autenticidade");
  n.Numero = ObterTextoFilho(d, "nota");
  n.DataEmissao = DataDoElemento(d, "dt_conversao");
  n.DataEmissaoRps = DataDoElemento(d, "emissao_rps");
  n.IdentificacaoRps.Numero = ObterTextoFilho(d, "num_rps");
  n.Link = SemEComercialEscapado(ObterTextoFilho(d, "LinkImpressao"));
  const std::string status = Trim(ObterTextoFilho(d, "StatusNFe"));
  // The state comes either as a word or as a code. Other values keep the normal state set above.
  if (status == "Cancelada" || status == "2") n.SituacaoNfse = TStatusNFSe::snCancelado;
  // Only "NAO" says no, so a missing element counts as yes. LerXmlEspelho has the opposite
  // default.
  n.OptanteSimplesNacional =
      Trim(ObterTextoFilho(d, "OpcaoSimples")) == "NAO" ? TnfseSimNao::snNao : TnfseSimNao::snSim;

  TValoresNfse& vn = n.ValoresNfse;
  vn.ValorLiquidoNfse = DecimalSigISS(d, "valor");
  vn.BaseCalculo = DecimalSigISS(d, "base");
  vn.Aliquota = DecimalSigISS(d, "aliquota_atividade");
  vn.ValorIss = DecimalSigISS(d, "iss");

  n.Servico.ItemListaServico = ObterTextoFilho(d, "servico");
  n.Servico.xItemListaServico =
      n.Servico.ItemListaServico.empty() ? std::string() : ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(d, "descricao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);

  TValores& v = n.Servico.Valores;
  // The single "valor" serves both as the net value above and as the value of the services here.
  // The document's own "base" remains in ValoresNfse, while this base equals the services.
  v.ValorServicos = vn.ValorLiquidoNfse;
  v.BaseCalculo = v.ValorServicos;
  v.Aliquota = vn.Aliquota;
  v.ValorIss = vn.ValorIss;
  // One element answers two questions: "NAO" means nothing was withheld, and another text is the
  // amount withheld, so "12,50" sets the withholding and 12.5.
  const std::string retido = Trim(ObterTextoFilho(d, "ISSRetido"));
  if (retido == "NAO") {
    v.IssRetido = TnfseSituacaoTributaria::stNormal;
  } else {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    v.ValorIssRetido = ConverterTextoParaDecimal(retido);
  }
  // The five federal amounts are not read in this method; the sum uses whatever the note already
  // holds.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Needs the withheld ISS and the federal sum computed above. With services of 1000, 50 of ISS
  // withheld and the rest zero, the net value is 950 and the total of the note stays 1000, because
  // the total subtracts the discounts alone.
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.ValorIssRetido +
                                          v.DescontoCondicionado + v.DescontoIncondicionado);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = ObterTextoFilho(d, "prestador_razao");
  p.Endereco.Endereco = ObterTextoFilho(d, "prestador_endereco");
  p.Endereco.Numero = ObterTextoFilho(d, "prestador_numero");
  p.Endereco.Complemento = ObterTextoFilho(d, "prestador_complemento");
  p.Endereco.Bairro = ObterTextoFilho(d, "prestador_bairro");
  // The city comes by name here, so NomearCidade is not needed.
  p.Endereco.xMunicipio = ObterTextoFilho(d, "prestador_cidade");
  p.Endereco.UF = ObterTextoFilho(d, "prestador_estado");
  p.Endereco.CEP = ObterTextoFilho(d, "prestador_cep");
  p.Contato.Email = ObterTextoFilho(d, "prestador_email");

  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(d, "razao_tomador");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(d, "cnpj_tomador");
  t.Endereco.Endereco = ObterTextoFilho(d, "endereco_tomador");
  t.Endereco.Numero = ObterTextoFilho(d, "numero_tomador");
  t.Endereco.Complemento = ObterTextoFilho(d, "complemento_tomador");
  t.Endereco.Bairro = ObterTextoFilho(d, "bairro_tomador");
  t.Endereco.xMunicipio = ObterTextoFilho(d, "cidade_tomador");
  t.Endereco.UF = ObterTextoFilho(d, "estado_tomador");
  t.Endereco.CEP = ObterTextoFilho(d, "cep_tomador");
  t.Contato.Email = ObterTextoFilho(d, "email_tomador");
  return true;
}

bool TNFSeR_SigISS::LerXmlEspelho(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  // The root may be the Nfse element or its parent.
  const TZUReXmlNode* nfse = ARaiz->LocalName() == "Nfse" ? ARaiz : ARaiz->Childrens().FindAnyNs("Nfse");
  if (!nfse) return true;
  if (const TZUReXmlNode* id = nfse->Childrens().FindAnyNs("IdentificacaoNfse")) {
    // The time of day is dropped, and the receipt takes the same date instead of the moment of
    // reading.
    n.DataEmissao = DateOf(DataDoElemento(id, "DataEmissao"));
    n.dhRecebimento = n.DataEmissao;
    n.Numero = ObterTextoFilho(id, "Numero");
    n.CodigoVerificacao = ObterTextoFilho(id, "CodigoVerificacao");
    n.Link = SemEComercialEscapado(ObterTextoFilho(id, "LinkImpressao"));
    // Only a state the mirror gives, other than "1", cancels the note.
    const std::string status = Trim(ObterTextoFilho(id, "StatusNfse"));
    n.SituacaoNfse = status.empty() || status == "1" ? TStatusNFSe::snNormal : TStatusNFSe::snCancelado;
  }
  const TZUReXmlNode* d = nfse->Childrens().FindAnyNs("DadosNfse");
  // The identification read above is kept even when the group with the data is missing.
  if (!d) return true;
  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = ObterTextoFilho(d, "PrestadorRazaoSocial");
  p.NomeFantasia = ObterTextoFilho(d, "PrestadorNomeFantasia");
  p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(d, "PrestadorInscricaoMunicipal");
  p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(d, "PrestadorCnpj");
  p.IdentificacaoPrestador.InscricaoEstadual = ObterTextoFilho(d, "PrestadorInscricaoEstadual");
  p.Endereco.Endereco = ObterTextoFilho(d, "PrestadorEndereco");
  p.Endereco.Numero = ObterTextoFilho(d, "PrestadorNumero");
  p.Endereco.Complemento = ObterTextoFilho(d, "PrestadorComplemento");
  p.Endereco.Bairro = ObterTextoFilho(d, "PrestadorBairro");
  p.Endereco.CodigoMunicipio = ObterTextoFilho(d, "PrestadorCodigoMunicipio");
  p.Endereco.UF = ObterTextoFilho(d, "PrestadorUf");
  p.Endereco.CEP = ObterTextoFilho(d, "PrestadorCep");
  // Called after the state is read, so the document's own state prevails over the one found by the
  // code.
  NomearCidade(p.Endereco.CodigoMunicipio, p.Endereco.xMunicipio, p.Endereco.UF);

  TValoresNfse& vn = n.ValoresNfse;
  vn.ValorLiquidoNfse = DecimalSigISS(d, "ValorLiquidoNfse");
  vn.BaseCalculo = DecimalSigISS(d, "BaseCalculo");
  vn.Aliquota = DecimalSigISS(d, "Aliquota");
  vn.ValorIss = DecimalSigISS(d, "ValorIss");
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(d, "Discriminacao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);

  TValores& v = n.Servico.Valores;
  v.ValorServicos = DecimalSigISS(d, "ValorServicos");
  v.BaseCalculo = vn.BaseCalculo;
  v.Aliquota = vn.Aliquota;
  v.ValorIss = vn.ValorIss;
  v.ValorIr = DecimalSigISS(d, "ValorIr");
  v.ValorPis = DecimalSigISS(d, "ValorPis");
  v.ValorCofins = DecimalSigISS(d, "ValorCofins");
  v.ValorCsll = DecimalSigISS(d, "ValorCsll");
  v.ValorInss = DecimalSigISS(d, "ValorInss");
  // Only "false" means not withheld; a missing element counts as withheld. The amount withheld is
  // not set here.
  v.IssRetido = Trim(ObterTextoFilho(d, "IssRetido")) == "false" ? TnfseSituacaoTributaria::stNormal
                                                              : TnfseSituacaoTributaria::stRetencao;
  // The net value is the document's own, not calculated from its parts as in LerXmlNfse.
  v.ValorLiquidoNfse = vn.ValorLiquidoNfse;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(d, "TomadorRazaoSocial");
  // No trade name is read for the taker, so the company name stands for both.
  t.NomeFantasia = t.RazaoSocial;
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(d, "TomadorCpfCnpj");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(d, "TomadorInscricaoEstadual");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(d, "TomadorInscricaoMunicipal");
  t.Endereco.Endereco = ObterTextoFilho(d, "TomadorEndereco");
  t.Endereco.Numero = ObterTextoFilho(d, "TomadorNumero");
  t.Endereco.Complemento = ObterTextoFilho(d, "TomadorComplemento");
  t.Endereco.Bairro = ObterTextoFilho(d, "TomadorBairro");
  t.Endereco.CEP = ObterTextoFilho(d, "TomadorCep");
  t.Endereco.CodigoMunicipio = ObterTextoFilho(d, "TomadorCodigoMunicipio");
  t.Endereco.UF = ObterTextoFilho(d, "TomadorUf");
  NomearCidade(t.Endereco.CodigoMunicipio, t.Endereco.xMunicipio, t.Endereco.UF);

  // The bar stands for a line break: "a|b" becomes two lines.
  n.OutrasInformacoes = StringReplace(ObterTextoFilho(d, "Observacoes"), "|", "\r\n");
  // Only "true" says yes, so a missing element counts as no.
  n.OptanteSimplesNacional =
      Trim(ObterTextoFilho(d, "OptanteSimplesNacional")) == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.IdentificacaoRps.Numero = ObterTextoFilho(d, "RpsNumero");
  return true;
}

}  // namespace tarvo::nfse
