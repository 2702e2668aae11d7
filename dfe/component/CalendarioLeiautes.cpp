/*
 * Reads a dated table of fiscal document layouts and answers which schema packages, versions and
 * rules hold for a document, an environment and a date. Ler parses the text into sections, expands
 * them into rows, sorts these and lets each row inherit from the one before it; the lookups rely
 * on that order. The program's own table is loaded once, from a file beside the program or from
 * the embedded resource. The functions at the end map a row's packages to folders on disk and
 * raise, or report, when one is absent.
 */
#include "dfe/component/CalendarioLeiautes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReRecursos.h"
#include "dfe/enums/ZUReDFeException.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

// One name serves twice: with ".ini" it is the file beside the program, and alone it is the
// embedded resource.
constexpr const char* kNomeTabela = "CalendarioLeiautes";

// -- The switches: name in the table, how a value is read, and what a change says.

using TAplicar = void (*)(TRegrasLeiaute&, const std::string& valor, const std::string& onde);
using TDescrever = std::string (*)(const TRegrasLeiaute& antes, const TRegrasLeiaute& depois);

// Being noreturn, it lets LerBooleano and LerAmbiente end in a call to it without a return value.
[[noreturn]] void Falhar(const std::string& onde, const std::string& texto) {
  throw EZUReDFeException("Calendário de leiautes, " + onde + ": " + texto);
}

bool LerBooleano(const std::string& valor, const std::string& onde) {
  if (valor == "1") return true;
  if (valor == "0") return false;
  Falhar(onde, "valor \"" + valor + "\" não é 0 nem 1");
}

std::string TextoFormula(TFormulaTotaisIbsCbs f) {
  switch (f) {
    case TFormulaTotaisIbsCbs::ftSomadosAoValor: return "IBS, CBS e IS somados ao valor do item e do documento";
    case TFormulaTotaisIbsCbs::ftDentroDoValor: return "IBS, CBS e IS contidos no valor do produto ou serviço";
    default: return "fórmula dos totais não definida";
  }
}

// An empty result means "no change"; Ler drops empty texts, so an unchanged switch leaves no entry
// in Mudancas.
std::string TextoBooleano(bool antes, bool depois, const char* ligado, const char* desligado) {
  if (antes == depois) return {};
  return depois ? ligado : desligado;
}

// Compares the two lists of withdrawn events in both directions. With 110001 withdrawn before, and
// 110001 and 110002 after, the text names 110002 alone, since 110001 was already not offered.
std::string TextoEventos(const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
  std::string texto;
  auto juntar = [&texto](const std::string& parte) { texto += (texto.empty() ? "" : "; ") + parte; };
  for (const std::string& e : d.EventosRetirados)
    if (a.EventoOferecido(e)) juntar("evento " + e + " não é mais recebido");
  for (const std::string& e : a.EventosRetirados)
    if (d.EventoOferecido(e)) juntar("evento " + e + " volta a ser recebido");
  return texto;
}

// One switch of the table. Aplicar parses the value into the rules and raises on a bad one;
// Descrever compares the rules before and after, and returns an empty text when its switch did not
// change.
struct TChaveRegra {
  const char* Nome;
  TAplicar Aplicar;
  TDescrever Descrever;
};

// A new switch needs an entry here and nothing more in the reader: LerChave accepts a key that
// Regra finds, and Ler runs both functions. Nome is the key written in the table, so renaming it
// makes existing tables fail. The order of the entries is the order of the texts in Mudancas.
const TChaveRegra kRegras[] = {
    {"AutorizacaoAssincrona",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) { r.AutorizacaoAssincrona = LerBooleano(v, o); },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.AutorizacaoAssincrona, d.AutorizacaoAssincrona, "autorização assíncrona aceita",
                            "autorização somente síncrona");
     }},
    {"TotaisIncluemIbsCbs",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) { r.TotaisIncluemIbsCbs = LerBooleano(v, o); },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.TotaisIncluemIbsCbs, d.TotaisIncluemIbsCbs, "totais incluem IBS, CBS e IS",
                            "totais sem IBS, CBS e IS");
     }},
    {"FormulaTotaisIbsCbs",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) {
       if (v == "SomadosAoValor") r.FormulaTotaisIbsCbs = TFormulaTotaisIbsCbs::ftSomadosAoValor;
       else if (v == "DentroDoValor") r.FormulaTotaisIbsCbs = TFormulaTotaisIbsCbs::ftDentroDoValor;
       else Falhar(o, "fórmula \"" + v + "\" desconhecida (SomadosAoValor ou DentroDoValor)");
     },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return a.FormulaTotaisIbsCbs == d.FormulaTotaisIbsCbs ? std::string() : TextoFormula(d.FormulaTotaisIbsCbs);
     }},
    {"ExigeIcmsPrevistoPagtoAntecip",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) {
       r.ExigeIcmsPrevistoPagtoAntecip = LerBooleano(v, o);
     },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.ExigeIcmsPrevistoPagtoAntecip, d.ExigeIcmsPrevistoPagtoAntecip,
                            "grupo do ICMS previsto no pagamento antecipado obrigatório",
                            "grupo do ICMS previsto no pagamento antecipado não exigido");
     }},
    {"ExigeGrupoIbsCbs",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) { r.ExigeGrupoIbsCbs = LerBooleano(v, o); },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.ExigeGrupoIbsCbs, d.ExigeGrupoIbsCbs, "grupo IBS/CBS obrigatório",
                            "grupo IBS/CBS facultativo");
     }},
    {"ExigeGrupoIbsCbsPlataformas",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) {
       r.ExigeGrupoIbsCbsPlataformas = LerBooleano(v, o);
     },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.ExigeGrupoIbsCbsPlataformas, d.ExigeGrupoIbsCbsPlataformas,
                            "grupo IBS/CBS obrigatório para plataformas digitais e subitens 1.03, 1.05, 1.09 e 16.01",
                            "grupo IBS/CBS facultativo para plataformas digitais e subitens 1.03, 1.05, 1.09 e 16.01");
     }},
    {"ReleaseDPS",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) {
       // One ASCII digit and nothing else: "2" gives 2, while "10", "-1" and an empty value are
       // refused.
       if (v.size() != 1 || v[0] < '0' || v[0] > '9') Falhar(o, "release \"" + v + "\" não é um número de 0 a 9");
       r.ReleaseDPS = v[0] - '0';
     },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       if (a.ReleaseDPS == d.ReleaseDPS) return std::string();
       // Release 0 stands for the layout of the published package; Situacao too names a release
       // only when it is above 0.
       if (d.ReleaseDPS == 0) return std::string("DPS no leiaute do pacote publicado");
       return "DPS no leiaute da release " + std::to_string(d.ReleaseDPS) +
              ", verificada também pelas tabelas de campos e regras do programa";
     }},
    {"RegrasSimplesNacional",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) { r.RegrasSimplesNacional = LerBooleano(v, o); },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.RegrasSimplesNacional, d.RegrasSimplesNacional,
                            "regras do IBS/CBS do Simples Nacional aplicadas",
                            "regras do IBS/CBS do Simples Nacional não aplicadas");
     }},
    {"CompraUniaoSemIbsSimples",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) {
       r.CompraUniaoSemIbsSimples = LerBooleano(v, o);
     },
     [](const TRegrasLeiaute& a, const TRegrasLeiaute& d) {
       return TextoBooleano(a.CompraUniaoSemIbsSimples, d.CompraUniaoSemIbsSimples,
                            "IBS do Simples Nacional zero em compra da União",
                            "IBS do Simples Nacional em compra da União pela alíquota própria");
     }},
    {"EventosRetirados",
     [](TRegrasLeiaute& r, const std::string& v, const std::string& o) {
       // The list replaces the inherited one instead of adding to it. After a row with
       // "110001,110002", a later section that says "110002" offers 110001 again, so a section
       // must repeat the codes that stay withdrawn.
       r.EventosRetirados.clear();
       for (const std::string& parte : Split(v, ',')) {
         const std::string codigo = Trim(parte);
         // Unlike Lista, which drops empty items, this refuses an empty code, as it does one that
         // is not six digits.
         if (codigo.size() != 6 || codigo.find_first_not_of("0123456789") != std::string::npos)
           Falhar(o, "código de evento \"" + codigo + "\" inválido");
         r.EventosRetirados.push_back(codigo);
       }
     },
     TextoEventos},
};

// A null result is how LerChave learns that a key is unknown.
const TChaveRegra* Regra(std::string_view nome) {
  for (const TChaveRegra& r : kRegras)
    if (nome == r.Nome) return &r;
  return nullptr;
}

// -- Reading the table.

struct TSecao {
  std::string Cabecalho;
  // Kept, with Cabecalho, so that a problem found later in Ler can still point at the section's
  // line.
  int Linha = 0;
  std::vector<std::string> Documentos;
  std::vector<TZUReTipoAmbiente> Ambientes;
  TDateTime Inicio = 0;
  // The optional tells a key that was not given from one given with no packages. An engaged but
  // empty list is "Pacote=Nenhum"; a disengaged one makes LerSecoes fail.
  std::optional<std::vector<std::string>> Pacotes;
  std::optional<std::vector<std::string>> PacotesEventos;
  std::optional<std::vector<std::pair<std::string, std::string>>> Versoes;
  // Held as raw text, because the values are applied in Ler on top of the previous row's rules,
  // which are not known until the rows are sorted. A bad value is therefore reported there, not
  // while the section is read.
  std::vector<std::pair<std::string, std::string>> Regras;
  std::string Fonte;
};

// Items are trimmed and empty ones dropped, so "A, ,B" gives A and B, and a value of nothing but
// commas gives an empty list that the callers must check.
std::vector<std::string> Lista(const std::string& valor) {
  std::vector<std::string> itens;
  for (const std::string& parte : Split(valor, ',')) {
    std::string item = Trim(parte);
    if (!item.empty()) itens.push_back(std::move(item));
  }
  return itens;
}

TDateTime LerData(const std::string& texto, const std::string& onde) {
  int a = 0, m = 0, d = 0;
  char s1 = 0, s2 = 0;
  std::istringstream in(texto);
  TDateTime data = 0;
  // The length test forces the leading zeros that the number reads would not miss: "2026-1-05" has
  // nine characters and is refused. Whether the day exists in the calendar is left to
  // TryEncodeDate.
  if (texto.size() != 10 || !(in >> a >> s1 >> m >> s2 >> d) || s1 != '-' || s2 != '-' ||
      !TryEncodeDate(a, m, d, data))
    Falhar(onde, "data \"" + texto + "\" inválida (aaaa-mm-dd)");
  return data;
}

TZUReTipoAmbiente LerAmbiente(const std::string& texto, const std::string& onde) {
  if (texto == "Producao") return TZUReTipoAmbiente::taProducao;
  if (texto == "Homologacao") return TZUReTipoAmbiente::taHomologacao;
  Falhar(onde, "ambiente \"" + texto + "\" desconhecido (Producao ou Homologacao)");
}

bool DocumentoValido(const std::string& d) {
  static const char* const kConhecidos[] = {documento::NFe,  documento::NFCe, documento::CTe,
                                            documento::CTeOS, documento::GTVe, documento::MDFe,
                                            documento::NFSeNacional};
  for (const char* k : kConhecidos)
    if (d == k) return true;
  // A municipal provider is accepted by its prefix alone, with at least one character after the
  // point; whether the provider exists is not checked here.
  return d.size() > 5 && d.compare(0, 5, "NFSe.") == 0;
}

TSecao LerCabecalho(const std::string& cabecalho, int numero, const std::string& origem) {
  TSecao s;
  s.Cabecalho = cabecalho;
  s.Linha = numero;
  const std::string onde = origem + " linha " + std::to_string(numero) + " [" + cabecalho + "]";
  std::vector<std::string> partes;
  std::istringstream in(cabecalho);
  // Blanks separate the three parts, so the lists inside them take commas without blanks: "A,B
  // Producao 2026-01-05" has three parts, but "A, B Producao 2026-01-05" has four and is refused.
  for (std::string p; in >> p;) partes.push_back(p);
  if (partes.size() != 3) Falhar(onde, "a seção deve ser \"[Documentos Ambientes aaaa-mm-dd]\"");
  s.Documentos = Lista(partes[0]);
  for (const std::string& d : s.Documentos)
    if (!DocumentoValido(d)) Falhar(onde, "documento \"" + d + "\" desconhecido");
  for (const std::string& a : Lista(partes[1])) s.Ambientes.push_back(LerAmbiente(a, onde));
  // A part such as "," passes the count of three and yields an empty list; without this test the
  // section would silently produce no row.
  if (s.Documentos.empty() || s.Ambientes.empty()) Falhar(onde, "sem documento ou ambiente");
  s.Inicio = LerData(partes[2], onde);
  return s;
}

std::string Onde(const TSecao& s, const std::string& origem) {
  return origem + " linha " + std::to_string(s.Linha) + " [" + s.Cabecalho + "]";
}

void LerChave(TSecao& s, const std::string& chave, const std::string& valor, const std::string& origem) {
  const std::string onde = Onde(s, origem);
  if (chave == "Pacote") {
    // Tests whether the key was already seen, not whether the list has items, so a second Pacote
    // is refused after "Nenhum" as well.
    if (s.Pacotes) Falhar(onde, "Pacote repetido");
    // "Nenhum": no official package exists for the row (said so, not left out).
    s.Pacotes = valor == "Nenhum" ? std::vector<std::string>() : Lista(valor);
    if (valor != "Nenhum" && s.Pacotes->empty()) Falhar(onde, "Pacote vazio (use Nenhum)");
  } else if (chave == "PacoteEventos") {
    if (s.PacotesEventos) Falhar(onde, "PacoteEventos repetido");
    s.PacotesEventos = Lista(valor);
    // "Nenhum" has no use here: a section without event packages leaves the key out, and
    // ParaEventos then keeps the packages of Pacote.
    if (s.PacotesEventos->empty() || valor == "Nenhum") Falhar(onde, "PacoteEventos sem pacote");
  } else if (chave == "Versoes") {
    std::vector<std::pair<std::string, std::string>> v;
    for (const std::string& item : Lista(valor)) {
      std::istringstream in(item);
      std::string nome, versao, resto;
      // An item is two words exactly. "Documento 1.01" passes; "Documento" fails the first read,
      // and "Documento 1.01 x" is caught because the third read succeeds.
      if (!(in >> nome >> versao) || (in >> resto)) Falhar(onde, "versão \"" + item + "\" não é \"Nome 9.99\"");
      v.emplace_back(nome, versao);
    }
    s.Versoes = std::move(v);
  } else if (chave == "Fonte") {
    s.Fonte = valor;
  } else if (Regra(chave)) {
    // Refused because both values would be applied in turn and the second would win without
    // notice.
    for (const auto& [nome, _] : s.Regras)
      if (nome == chave) Falhar(onde, chave + " repetida");
    s.Regras.emplace_back(chave, valor);
  } else {
    Falhar(onde, "chave \"" + chave + "\" desconhecida");
  }
}

std::vector<TSecao> LerSecoes(std::string_view texto, const std::string& origem) {
  std::vector<TSecao> secoes;
  std::istringstream in{std::string(texto)};
  int numero = 0;
  for (std::string linha; std::getline(in, linha);) {
    ++numero;
    const std::string t = Trim(linha);
    // A comment takes a whole line. A ";" or "#" after the start of a line is part of its value.
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[') {
      // A line holding just "[" also fails here, as its last character is not "]", so the length
      // minus two below cannot wrap around.
      if (t.back() != ']') Falhar(origem + " linha " + std::to_string(numero), "seção sem \"]\"");
      secoes.push_back(LerCabecalho(Trim(t.substr(1, t.size() - 2)), numero, origem));
      continue;
    }
    // The first "=" separates key and value, so a value may itself contain "=".
    const std::size_t igual = t.find('=');
    if (secoes.empty() || igual == std::string::npos)
      Falhar(origem + " linha " + std::to_string(numero), "linha fora de uma seção ou sem \"=\"");
    LerChave(secoes.back(), Trim(t.substr(0, igual)), Trim(t.substr(igual + 1)), origem);
  }
  // Required keys are checked after the last line because a section's keys may come in any order.
  for (const TSecao& s : secoes) {
    if (!s.Pacotes) Falhar(Onde(s, origem), "sem Pacote (o nome do pacote, ou Nenhum)");
    if (s.Fonte.empty()) Falhar(Onde(s, origem), "sem Fonte");
  }
  return secoes;
}

std::string DataTexto(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

std::string JuntarPacotes(const std::vector<std::string>& pacotes) {
  // An empty list is put into words here, so the status text never shows a blank where the
  // packages should stand.
  if (pacotes.empty()) return "sem pacote oficial de schemas";
  std::string t;
  for (const std::string& p : pacotes) t += (t.empty() ? "" : ", ") + p;
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TRegrasLeiaute::EventoOferecido(std::string_view tpEvento) const {
  // Offered is the default: a code the table never mentions counts as offered.
  return std::find(EventosRetirados.begin(), EventosRetirados.end(), tpEvento) == EventosRetirados.end();
}

// The empty text means that no version of that name was given in this row or inherited from
// earlier ones.
std::string TLinhaCalendario::Versao(std::string_view nome) const {
  for (const auto& [n, v] : Versoes)
    if (n == nome) return v;
  return {};
}

TLinhaCalendario TLinhaCalendario::ParaEventos() const {
  TLinhaCalendario l = *this;
  // The copy swaps Pacotes, so the folder functions work on events without knowing of them. With
  // no packages for events the row's own stay, and event requests are checked by the same packages
  // as the document.
  if (!PacotesDosEventos.empty()) l.Pacotes = PacotesDosEventos;
  return l;
}

std::string TLinhaCalendario::InicioTexto() const { return DataTexto(Inicio); }

std::string TLinhaCalendario::NomeDocumento() const {
  static const std::pair<const char*, const char*> kNomes[] = {
      {documento::NFe, "NF-e"},   {documento::NFCe, "NFC-e"}, {documento::CTe, "CT-e"},
      {documento::CTeOS, "CT-e OS"}, {documento::GTVe, "GTV-e"}, {documento::MDFe, "MDF-e"},
      {documento::NFSeNacional, "NFS-e nacional"}};
  for (const auto& [k, n] : kNomes)
    if (Documento == k) return n;
  // The part after the first point is the provider: "NFSe.Abc" shows as "NFS-e Abc". Without a
  // point, npos + 1 wraps to 0 and the whole name is used.
  return "NFS-e " + Documento.substr(Documento.find('.') + 1);
}

// The result is also the name of the subfolder that Candidatas looks in, so it must match the
// folders on disk. Whatever is not listed falls to "nfse", which takes in the municipal providers.
std::string FamiliaDoDocumento(std::string_view d) {
  if (d == documento::NFe || d == documento::NFCe) return "nfe";
  if (d == documento::CTe || d == documento::CTeOS || d == documento::GTVe) return "cte";
  if (d == documento::MDFe) return "mdfe";
  return "nfse";
}

std::string NomeAmbiente(TZUReTipoAmbiente ambiente) {
  return ambiente == TZUReTipoAmbiente::taProducao ? "Produção" : "Homologação";
}

TDateTime DataHoraComoEscrita(TDateTime lida, std::string_view fuso) {
  // A time written with "Z" was read into local time; this brings back the clock it was written
  // with. On a machine three hours behind UTC, 01:00Z on 1 January was read as 22:00 on 31
  // December and returns to 01:00 on 1 January, which may fall under another row. Zero means no
  // date and stays zero.
  if (lida != 0 && (fuso == "Z" || fuso == "z")) return UnixToDateTimeUTC(DateTimeToUnixLocal(lida));
  return lida;
}

// ---------------------------------------------------------------------------------------------

TCalendarioLeiautes TCalendarioLeiautes::Ler(std::string_view texto, std::string_view origemTexto) {
  const std::string origem(origemTexto);
  TCalendarioLeiautes c;
  struct TBruta {
    TLinhaCalendario Linha;
    const TSecao* Secao;
  };
  // The rough rows hold pointers into this vector, so it must stay alive and unchanged until the
  // last loop has ended.
  const std::vector<TSecao> secoes = LerSecoes(texto, origem);
  std::vector<TBruta> brutas;
  // One section becomes a row for each pair of document and environment: two documents and two
  // environments give four rows with the same start.
  for (const TSecao& s : secoes)
    for (const std::string& d : s.Documentos)
      for (TZUReTipoAmbiente a : s.Ambientes) {
        TBruta b{{}, &s};
        b.Linha.Documento = d;
        b.Linha.Ambiente = a;
        b.Linha.Inicio = s.Inicio;
        // LerSecoes has already refused a section without Pacote, so the optional holds a value
        // here.
        b.Linha.Pacotes = *s.Pacotes;
        b.Linha.PacotesDosEventos = s.PacotesEventos.value_or(std::vector<std::string>());
        b.Linha.Fonte = s.Fonte;
        brutas.push_back(std::move(b));
      }
  // Puts the rows of one document and environment side by side with ascending starts. The
  // inheritance below, Procurar, Seguinte and EventoRetiradoDesde depend on this order.
  std::stable_sort(brutas.begin(), brutas.end(), [](const TBruta& x, const TBruta& y) {
    if (x.Linha.Documento != y.Linha.Documento) return x.Linha.Documento < y.Linha.Documento;
    if (x.Linha.Ambiente != y.Linha.Ambiente) return x.Linha.Ambiente < y.Linha.Ambiente;
    return x.Linha.Inicio < y.Linha.Inicio;
  });

  // Needed for correctness, not just speed: anterior points into FLinhas, and a push_back that had
  // to grow the vector would leave it dangling.
  c.FLinhas.reserve(brutas.size());
  const TLinhaCalendario* anterior = nullptr;
  for (TBruta& b : brutas) {
    TLinhaCalendario& l = b.Linha;
    // False at the first row of each document and environment, which then starts from default
    // rules and no versions.
    const bool continua = anterior && anterior->Documento == l.Documento && anterior->Ambiente == l.Ambiente;
    // Two rows with the same start are refused, since the date could not choose between them and
    // the order in the file would decide.
    if (continua && anterior->Inicio == l.Inicio)
      Falhar(Onde(*b.Secao, origem), "outra linha de " + l.NomeDocumento() + " (" + NomeAmbiente(l.Ambiente) +
                                         ") começa no mesmo dia " + DataTexto(l.Inicio));
    // Rules carry over from the previous row, so a section states just what changes. Packages do
    // not: each section names its own. The copy is kept apart from l.Regras so that Descrever can
    // compare the two further down.
    const TRegrasLeiaute antes = continua ? anterior->Regras : TRegrasLeiaute();
    l.Regras = antes;
    l.Versoes = continua ? anterior->Versoes : decltype(l.Versoes)();
    // Versions merge by name. With A 1.00 and B 2.00 inherited, a section that gives "B 2.10"
    // leaves A 1.00 and B 2.10.
    if (b.Secao->Versoes)
      for (const auto& versao : *b.Secao->Versoes) {
        auto it = std::find_if(l.Versoes.begin(), l.Versoes.end(),
                               [&](const auto& p) { return p.first == versao.first; });
        if (it == l.Versoes.end()) l.Versoes.push_back(versao);
        else it->second = versao.second;
      }
    // Regra cannot return null here, because LerChave stores a rule only after finding its name in
    // kRegras.
    for (const auto& [nome, valor] : b.Secao->Regras) Regra(nome)->Aplicar(l.Regras, valor, Onde(*b.Secao, origem));
    // Checked on the merged rules, so the formula may come from an earlier row and need not be
    // repeated in the section that turns the totals on.
    if (l.Regras.TotaisIncluemIbsCbs && l.Regras.FormulaTotaisIbsCbs == TFormulaTotaisIbsCbs::ftNenhuma)
      Falhar(Onde(*b.Secao, origem), "TotaisIncluemIbsCbs sem FormulaTotaisIbsCbs");

    // The first row announces its packages as a change too; later rows do so only when the list
    // differs from the previous one.
    if (!continua || anterior->Pacotes != l.Pacotes)
      l.Mudancas.push_back(l.Pacotes.empty() ? "sem pacote oficial de schemas"
                                             : "pacote de schemas " + JuntarPacotes(l.Pacotes));
    if (!l.PacotesDosEventos.empty() && (!continua || anterior->PacotesDosEventos != l.PacotesDosEventos))
      l.Mudancas.push_back("pedidos de evento no pacote " + JuntarPacotes(l.PacotesDosEventos));
    // The first row lists no rule changes, as there is no earlier row to compare with and the
    // defaults were never in force.
    for (const TChaveRegra& r : kRegras)
      if (std::string texto = r.Descrever(antes, l.Regras); !texto.empty() && continua) l.Mudancas.push_back(texto);
    c.FLinhas.push_back(std::move(l));
    // Must point at the stored row, not at l, which has just been moved from.
    anterior = &c.FLinhas.back();
  }
  return c;
}

namespace {

// The name is joined to the folder directly, so PastaDoPrograma has to end with its separator.
std::string ArquivoBesideProgram() { return PastaDoPrograma() + kNomeTabela + ".ini"; }

struct TTabelaDoPrograma {
  std::string Origem;
  TCalendarioLeiautes Calendario;
};

const TTabelaDoPrograma& TabelaDoPrograma() {
  // Built on the first call and shared from then on, so an edited file takes effect at the next
  // start of the program. If reading it throws, the static stays unset and the next call tries
  // again.
  static const TTabelaDoPrograma tabela = [] {
    const std::string arquivo = ArquivoBesideProgram();
    std::error_code ec;
    // A file beside the program replaces the embedded table as a whole; the two are not merged.
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    if (fs::is_regular_file(arquivo, ec)) {
      std::ifstream in(arquivo, std::ios::binary);
      std::ostringstream texto;
      texto << in.rdbuf();
      if (!in && !in.eof()) throw EZUReDFeException("Não foi possível ler o calendário de leiautes: " + arquivo);
      return TTabelaDoPrograma{arquivo, TCalendarioLeiautes::Ler(texto.str(), arquivo)};
    }
    return TTabelaDoPrograma{"embutido", TCalendarioLeiautes::Ler(LerRecurso(kNomeTabela), kNomeTabela)};
  }();
  return tabela;
}

}  // namespace

const TCalendarioLeiautes& TCalendarioLeiautes::DoPrograma() { return TabelaDoPrograma().Calendario; }

std::string TCalendarioLeiautes::OrigemDoPrograma() { return TabelaDoPrograma().Origem; }

const TLinhaCalendario* TCalendarioLeiautes::Procurar(std::string_view documento, TZUReTipoAmbiente ambiente,
                                                      TDateTime data) const {
  const TLinhaCalendario* achada = nullptr;
  // Goes on after a match on purpose: starts ascend, so the last match is the latest row begun.
  // With starts on 1 January and 1 April, 31 March 23:59 gives the first row and 1 April 00:00 the
  // second.
  for (const TLinhaCalendario& l : FLinhas)
    if (l.Documento == documento && l.Ambiente == ambiente && l.Inicio <= data) achada = &l;
  return achada;
}

const TLinhaCalendario& TCalendarioLeiautes::EmVigor(std::string_view documento, TZUReTipoAmbiente ambiente,
                                                     TDateTime data, std::string_view descricao) const {
  // The reference points into this calendar and is valid as long as the calendar is.
  if (const TLinhaCalendario* l = Procurar(documento, ambiente, data)) return *l;
  // An otherwise blank row, filled just enough to borrow NomeDocumento for the message; Situacao
  // does the same.
  TLinhaCalendario nome;
  nome.Documento = std::string(documento);
  std::string texto = "Nenhum leiaute do calendário cobre " + nome.NomeDocumento() + " emitido em " +
                      (data == 0 ? std::string("(sem data)") : FormatDateTime("dd/mm/yyyy hh:nn:ss", data)) + " (" +
                      NomeAmbiente(ambiente) + ")";
  if (!descricao.empty()) texto += ": " + std::string(descricao);
  // The message tells the user that nothing was sent, so callers have to ask for the row before
  // they transmit.
  throw EZUReDFeException(texto + ". Nada foi enviado.");
}

const TLinhaCalendario* TCalendarioLeiautes::Seguinte(const TLinhaCalendario& linha) const {
  // The row is recognised by its address, so linha must be a reference into this calendar. A copy,
  // such as the one ParaEventos returns, finds nothing and gives null.
  for (std::size_t i = 0; i + 1 < FLinhas.size(); ++i)
    if (&FLinhas[i] == &linha) {
      const TLinhaCalendario& p = FLinhas[i + 1];
      // The next element may already belong to another document or environment, which means this
      // row is the last of its own.
      return p.Documento == linha.Documento && p.Ambiente == linha.Ambiente ? &p : nullptr;
    }
  return nullptr;
}

const TLinhaCalendario& TCalendarioLeiautes::EventoRetiradoDesde(const TLinhaCalendario& linha,
                                                                std::string_view tpEvento) const {
  // Walks back from linha while the earlier rows also withdraw the event, and returns the first
  // row of that unbroken run. If rows 2, 3 and 4 withdraw it and linha is row 4, the result is row
  // 2. Whether linha itself withdraws the event is not tested; the caller must know that. A row
  // from outside the calendar comes back as given.
  const TLinhaCalendario* desde = &linha;
  for (std::size_t i = 0; i < FLinhas.size(); ++i)
    if (&FLinhas[i] == &linha) {
      for (std::size_t j = i; j > 0; --j) {
        const TLinhaCalendario& antes = FLinhas[j - 1];
        if (antes.Documento != linha.Documento || antes.Ambiente != linha.Ambiente ||
            antes.Regras.EventoOferecido(tpEvento))
          break;
        desde = &antes;
      }
      break;
    }
  return *desde;
}

TSituacaoCalendario TCalendarioLeiautes::Situacao(std::string_view documento, TZUReTipoAmbiente ambiente,
                                                  TDateTime hoje) const {
  TSituacaoCalendario s;
  TLinhaCalendario nome;
  nome.Documento = std::string(documento);
  s.Texto = nome.NomeDocumento() + " (" + NomeAmbiente(ambiente) + "): ";
  s.EmVigor = Procurar(documento, ambiente, hoje);
  if (s.EmVigor) {
    const TLinhaCalendario& l = *s.EmVigor;
    // The layout version is shown for the national NFS-e alone; for other documents the text goes
    // straight to the packages.
    if (const std::string versao = l.Versao("Documento"); documento == documento::NFSeNacional && !versao.empty())
      s.Texto += "leiaute " + versao + (l.Regras.ReleaseDPS > 0 ? " release " + std::to_string(l.Regras.ReleaseDPS) : "") +
                 ", ";
    s.Texto += JuntarPacotes(l.Pacotes) + " desde " + l.InicioTexto();
    // A row of a release whose package is not published: what the DPS of these dates is checked by.
    if (l.Pacotes.empty() && l.Regras.ReleaseDPS > 0)
      s.Texto += " (DPS desta data verificada sem o seu schema oficial, pelas tabelas de campos e regras do programa)";
    if (!l.PacotesDosEventos.empty()) s.Texto += "; pedidos de evento no pacote " + JuntarPacotes(l.PacotesDosEventos);
    s.Proxima = Seguinte(*s.EmVigor);
  } else {
    s.Texto += "nenhum leiaute em vigor";
    // Nothing is in force, so every row of this document starts after hoje, and the first one
    // found is the earliest.
    for (const TLinhaCalendario& l : FLinhas)
      if (l.Documento == documento && l.Ambiente == ambiente) {
        s.Proxima = &l;
        break;
      }
  }
  // With neither a current nor a coming row, no ending is added and the text stops at "nenhum
  // leiaute em vigor".
  if (s.Proxima) {
    std::string mudancas;
    for (const std::string& m : s.Proxima->Mudancas) mudancas += (mudancas.empty() ? "" : "; ") + m;
    s.Texto += "; a partir de " + s.Proxima->InicioTexto() + ": " + mudancas;
  } else if (s.EmVigor) {
    s.Texto += "; nenhuma mudança prevista";
  }
  return s;
}

std::vector<std::string> TCalendarioLeiautes::Documentos() const {
  std::vector<std::string> docs;
  for (const TLinhaCalendario& l : FLinhas)
    if (std::find(docs.begin(), docs.end(), l.Documento) == docs.end()) docs.push_back(l.Documento);
  // The kinds the program knows in their usual order, the municipal providers after them.
  static const std::vector<std::string_view> ordem = {documento::NFe,  documento::NFCe, documento::CTe,
                                                     documento::CTeOS, documento::GTVe, documento::MDFe,
                                                     documento::NFSeNacional};
  // A document outside the list gets the position just past its end. Providers therefore tie, and
  // the stable sort keeps them in the alphabetical order that FLinhas gave them.
  auto posicao = [](const std::string& d) {
    return static_cast<std::size_t>(std::find(ordem.begin(), ordem.end(), d) - ordem.begin());
  };
  std::stable_sort(docs.begin(), docs.end(),
                   [&](const std::string& a, const std::string& b) { return posicao(a) < posicao(b); });
  return docs;
}

// Dates do not matter here: a package named by a past or future row of the family is known as
// well.
bool TCalendarioLeiautes::PacoteConhecido(std::string_view familia, std::string_view pacote) const {
  for (const TLinhaCalendario& l : FLinhas)
    if (FamiliaDoDocumento(l.Documento) == familia &&
        std::find(l.Pacotes.begin(), l.Pacotes.end(), pacote) != l.Pacotes.end())
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Package folders

namespace {

std::vector<fs::path> Candidatas(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                 std::size_t indice) {
  std::vector<fs::path> c;
  // An index past the last package gives no candidates, which PastaDoPacote turns into nullopt and
  // PastaEsperadaDoPacote into an empty text.
  if (indice >= linha.Pacotes.size()) return c;
  const std::string familia = FamiliaDoDocumento(linha.Documento);
  const std::string& pacote = linha.Pacotes[indice];
  std::string texto = Trim(pastaConfigurada);
  while (texto.size() > 1 && texto.back() == '/') texto.pop_back();
  // The trailing slashes had to go first: filename() of "x/nfe/" is empty and the comparisons
  // below would fail. A blank setting means the current folder.
  const fs::path base = texto.empty() ? fs::path(".") : fs::path(texto);
  // The folder of the packages, as the setting names it now.
  c.push_back(base / familia / pacote);
  // The family's folder itself.
  c.push_back(base / pacote);
  // One package folder, as settings of earlier versions named it: the package itself, or
  // another package of the same family, beside which the row's package lies.
  if (base.filename() == pacote) c.push_back(base);
  // For the setting "x/nfe/Q" and the package P of family nfe, this adds "x/nfe/P", the folder
  // beside the one configured.
  if (base.parent_path().filename() == familia) c.push_back(base.parent_path() / pacote);
  return c;
}

}  // namespace

std::optional<std::string> PastaDoPacote(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                         std::size_t indice) {
  std::error_code ec;
  // Candidates are tried in order and the first existing folder wins, so the order in Candidatas
  // is the priority. The result ends with a separator because ArquivoDoPacote appends file names
  // to it directly.
  for (const fs::path& p : Candidatas(pastaConfigurada, linha, indice))
    if (fs::is_directory(p, ec)) return IncluirSeparador(p.lexically_normal().string());
  return std::nullopt;
}

std::string PastaEsperadaDoPacote(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                  std::size_t indice) {
  const std::vector<fs::path> c = Candidatas(pastaConfigurada, linha, indice);
  // Names the first candidate whether or not it exists: it is the folder that messages tell the
  // user to fill.
  return c.empty() ? std::string() : IncluirSeparador(c.front().lexically_normal().string());
}

namespace {

std::string Descrito(std::string texto, std::string_view descricao) {
  if (!descricao.empty()) texto += " (" + std::string(descricao) + ")";
  return texto;
}

// Separates "no official package exists" from "the package is not installed", as the user can do
// something about the second alone.
void ExigirPacote(const TLinhaCalendario& linha, std::string_view descricao) {
  if (linha.Pacotes.empty())
    throw EZUReDFeException(Descrito("Não há pacote oficial de schemas para " + linha.NomeDocumento() + " a partir de " +
                                         linha.InicioTexto() + " (" + NomeAmbiente(linha.Ambiente) +
                                         "): o documento não pode ser validado contra um pacote que não existe",
                                     descricao));
}

}  // namespace

std::string PastaDoPacoteObrigatoria(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                     std::string_view descricao) {
  // Has to run first, because the message below takes Pacotes.front(), which needs at least one
  // package.
  ExigirPacote(linha, descricao);
  if (std::optional<std::string> pasta = PastaDoPacote(pastaConfigurada, linha)) return *pasta;
  throw EZUReDFeException(Descrito("Pacote de schemas " + linha.Pacotes.front() + " (" + linha.NomeDocumento() +
                                       ", em vigor a partir de " + linha.InicioTexto() +
                                       ") não encontrado: procurado em " +
                                       PastaEsperadaDoPacote(pastaConfigurada, linha),
                                   descricao));
}

std::string ArquivoDoPacote(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                            const std::string& arquivo, std::string_view descricao) {
  ExigirPacote(linha, descricao);
  bool algum = false;
  std::error_code ec;
  // Packages are searched in the order of the row, and the first folder that holds the file
  // supplies it, so a file present in two packages comes from the one listed first.
  for (std::size_t i = 0; i < linha.Pacotes.size(); ++i)
    if (std::optional<std::string> pasta = PastaDoPacote(pastaConfigurada, linha, i)) {
      algum = true;
      if (fs::is_regular_file(*pasta + arquivo, ec)) return *pasta + arquivo;
    }
  // No package folder was found at all, so this call is made for its exception, which names the
  // folder searched. The message below is for folders that exist but lack the file.
  if (!algum) return PastaDoPacoteObrigatoria(pastaConfigurada, linha, descricao);
  throw EZUReDFeException(Descrito("Schema " + arquivo + " não encontrado no pacote " + JuntarPacotes(linha.Pacotes) +
                                       " em vigor a partir de " + linha.InicioTexto() + " (" + linha.NomeDocumento() +
                                       ")",
                                   descricao));
}

std::vector<std::string> PacotesAusentes(const TCalendarioLeiautes& calendario, const std::string& pastaConfigurada,
                                         std::string_view familia, TDateTime hoje) {
  struct TFalta {
    std::string Pacote, Pasta;
    TDateTime Inicio;
  };
  // Keyed by folder, so documents that share a package, or rows that repeat it, give one line in
  // the result.
  std::vector<TFalta> faltas;
  for (const TLinhaCalendario& l : calendario.Linhas()) {
    if (FamiliaDoDocumento(l.Documento) != familia) continue;
    // Only what is in force today or comes later: a package of the past matters to a late
    // note alone, which then says so itself.
    const TLinhaCalendario* seguinte = calendario.Seguinte(l);
    // A row is skipped once its successor has started. On 10 April, with starts on 1 January, 1
    // April and 1 July, the January row is passed over and the other two are checked.
    if (seguinte && seguinte->Inicio <= hoje) continue;
    // Checks the document packages and then those for events. Without packages for events both
    // passes look at the same folders, and the search by folder below drops the repeats.
    for (const TLinhaCalendario& p : {l, l.ParaEventos()})
      for (std::size_t i = 0; i < p.Pacotes.size(); ++i) {
        if (PastaDoPacote(pastaConfigurada, p, i)) continue;
        const std::string pasta = PastaEsperadaDoPacote(pastaConfigurada, p, i);
        auto it = std::find_if(faltas.begin(), faltas.end(), [&](const TFalta& f) { return f.Pasta == pasta; });
        // A repeated folder keeps its earliest start, so a package needed both now and later is
        // reported as in force.
        if (it == faltas.end()) faltas.push_back({p.Pacotes[i], pasta, p.Inicio});
        else it->Inicio = std::min(it->Inicio, p.Inicio);
      }
  }
  std::vector<std::string> linhas;
  for (const TFalta& f : faltas)
    linhas.push_back("Pacote de schemas " + f.Pacote + " (" + (f.Inicio <= hoje ? "em vigor" : "a partir de " + DataTexto(f.Inicio)) +
                     ") não encontrado: procurado em " + f.Pasta);
  return linhas;
}

}  // namespace tarvo
