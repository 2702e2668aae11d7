/*
 * Turns the rows of a statement into a report that can be previewed, saved as PDF or exported as
 * CSV. A constructor loads the layout and declares the fields of the "Lista" data set;
 * FncPopularRegistro, or BuscarDados for the two summaries, fills it. Relatorio() then writes the
 * one-row "Cabecalho" set with titles and totals and prepares the pages, keeping them until the
 * next load clears FPreparado. The CSV is written straight from "Lista" and needs no prepared
 * pages. Titulo, MostrarMotivo and the number range influence the loading, so they are set before
 * it.
 */
#include "ui/relatorios/ListaRelatorio.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/StrUtils.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/report/GravarArquivo.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

using printouts::TConjuntoDados;
using printouts::TTipoCampo;
using printouts::TValorCampo;

namespace {

// One CSV column: its heading and the field of "Lista" it shows. Campo has to be a field the
// constructor declared for the same report, because GerarCSV uses the index found for it to read
// the value and the type.
struct TColunaCSV {
  const char* Titulo;
  const char* Campo;
};

// The table is a static local, so the returned reference stays valid; the same holds for
// ColunasCSV.
const std::vector<TColunaCSV>& ColunasResumo() {
  static const std::vector<TColunaCSV> resumo = {{"Número", "NUMERO"}, {"S.", "SERIE"}, {"CNPJ", "CNPJ"},
                                                 {"Razão Social", "RAZAO"}};
  return resumo;
}

// Picks the columns for a report kind. entrada and motivo count just for the lists of notes, and
// entrada wins: a list of received notes has no reason column even when motivo is true.
const std::vector<TColunaCSV>& ColunasCSV(TTipoRelatorio tipo, bool entrada, bool motivo) {
  static const std::vector<TColunaCSV> notasDest = {{"Número", "NUMERO"},   {"Série", "SERIE"},
                                                    {"Emissão", "EMISSAO"}, {"CNPJ - CPF Destinatário", "DOCUMENTO"},
                                                    {"Raz. Social Destinatário", "NOME"}, {"Valor", "VLNOTA"}};
  static const std::vector<TColunaCSV> notasEmit = {{"Número", "NUMERO"},   {"Série", "SERIE"},
                                                    {"Emissão", "EMISSAO"}, {"CNPJ - CPF Emitente", "DOCUMENTO"},
                                                    {"Raz. Social Emitente", "NOME"}, {"Valor", "VLNOTA"}};
  // Built once as a copy of notasDest plus one column, so notasDest has to be declared above it.
  static const std::vector<TColunaCSV> notasMotivo = [] {
    auto v = notasDest;
    v.push_back({"Motivo", "MOTIVO"});
    return v;
  }();
  static const std::vector<TColunaCSV> estatistica = {
      {"Emissão", "EMISSAO"},           {"Emitidos Autorizados", "SIT_AUT"},  {"Emitidos Cancelados", "SIT_CANC"},
      {"Emitidos Total", "TOT_NFE"},    {"Valores Autorizados", "VLNOTA_AUT"}, {"Valores Cancelados", "VLNOTA_CANC"},
      {"Valores Total", "TOT_VLNOTA"}};
  static const std::vector<TColunaCSV> inutilizadas = {{"Num. Inicial", "NUMEROINICIAL"},
                                                       {"Num. Final", "NUMEROFINAL"},
                                                       {"Qtde.", "QUANTIDADE"},
                                                       {"Inutilizado", "DHINU"},
                                                       {"Justificativa", "JUSTIFICATIVA"}};
  static const std::vector<TColunaCSV> cartas = {
      {"Num. NFe", "NUMERO"},          {"Seq.", "CCE_SEQUENCIA"}, {"DT Correção", "CCE_DATA"},
      {"Série", "SERIE"},              {"Protocolo", "CCE_PROTOCOLO"}, {"Cnpj", "CNPJ"},
      {"Razão Social", "RAZAO"},       {"Emissão", "EMISSAO"},    {"Tipo", "ENV_REC"},
      {"Correção", "CCE_TEXTO"}};
  switch (tipo) {
    case TTipoRelatorio::trEstatisticaDiaria: return estatistica;
    case TTipoRelatorio::trInutilizadas: return inutilizadas;
    case TTipoRelatorio::trCartaCorrecao: return cartas;
    default: return entrada ? notasEmit : motivo ? notasMotivo : notasDest;
  }
}

// The layout for a report kind. The lists of notes share one, whatever their status or direction.
const char* Modelo(TTipoRelatorio tipo) {
  switch (tipo) {
    case TTipoRelatorio::trEstatisticaDiaria: return "RelatorioEstatistica.xml";
    case TTipoRelatorio::trInutilizadas: return "RelatorioInutilizadas.xml";
    case TTipoRelatorio::trCartaCorrecao: return "RelatorioCartas.xml";
    default: return "RelatorioNotas.xml";
  }
}

// Writes a value as CSV text: nothing for an unset value, two decimals for money. A double needs
// the field type to be understood, since dates are held as doubles too: tcData gives the day
// alone, tcDataHora adds the time, and another type is written as a number with four decimals.
std::string TextoCSV(const TValorCampo& v, TTipoCampo tipo) {
  if (std::holds_alternative<std::monostate>(v)) return {};
  if (auto* c = std::get_if<Currency>(&v)) return c->ToString(2);
  if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (auto* d = std::get_if<double>(&v)) {
    if (tipo == TTipoCampo::tcData) return FormatDateTime("dd/mm/yyyy", *d);
    if (tipo == TTipoCampo::tcDataHora) return FormatDateTime("dd/mm/yyyy hh:nn:ss", *d);
    return Currency::FromDouble(*d).ToString(4);
  }
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return printouts::TextoPadraoValor(v, tipo);
}

// Quotes a text when it holds a separator, a quote or a line break, and returns it unchanged
// otherwise. Inside the quotes each quote is doubled: a;"b" becomes "a;""b""".
std::string CampoCSV(const std::string& s) {
  if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
  std::string r = "\"";
  for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

std::string Contagem(std::int64_t n) { return printouts::FormatarNumeroBR(static_cast<double>(n), "#000"); }
std::string Dinheiro(Currency c) { return printouts::FormatarNumeroBR(c.ToDouble(), ",0.00"); }

// The logo beside the program, when it is a picture Qt reads; anything else leaves it empty.
std::string Logo() {
  // Binary mode keeps the bytes of the picture as they are on disk, without translating line ends.
  std::ifstream f(PastaPrograma() + "LOGO.BMP", std::ios::binary);
  if (!f) return {};
  // The extra parentheses around the first argument are needed; without them the line would
  // declare a function instead of a string.
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  QImage img;
  // The decoding is a test of whether the picture can be read. What is returned is the original
  // bytes, not the decoded image.
  return img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())) ? bytes
                                                                                                            : std::string();
}

}  // namespace

// Asks where to save. It is a replaceable function, so an export can run without the dialog; an
// empty result means the user cancelled, and Exportar then stops.
std::function<std::string(QWidget*, const std::string&, const std::string&)> TListaRelatorio::EscolherArquivo =
    [](QWidget* pai, const std::string& sugestao, const std::string& filtro) {
      return DeQString(QFileDialog::getSaveFileName(pai, QStringLiteral("Exportar"), ParaQString(sugestao),
                                                    ParaQString(filtro)));
    };

// Punctuates a document number by its trimmed length. Fourteen characters AABBBCCCDDDDEE become
// AA.BBB.CCC/DDDD-EE, eleven characters AAABBBCCCDD become AAA.BBB.CCC-DD, and fewer than eleven
// come back trimmed but without punctuation. It cuts by position and does not check digits, so
// letters pass through.
std::string FormatarCnpjCarta(const std::string& cnpj) {
  const std::string c = Trim(cnpj);
  if (c.size() == 14)
    return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" + c.substr(12, 2);
  if (c.size() >= 11) return c.substr(0, 3) + "." + c.substr(3, 3) + "." + c.substr(6, 3) + "-" + c.substr(9, 2);
  return c;
}

namespace {

// A null column leaves the field unset, so it is not mistaken for a real 0. DefinirData does the
// same for dates.
void DefinirInteiro(TConjuntoDados& d, const char* campo, TRowSet& rs, const char* coluna) {
  TCampo c = rs.FieldByName(coluna);
  if (!c.IsNull()) d.Definir(campo, static_cast<std::int64_t>(c.AsInt64()));
}
void DefinirData(TConjuntoDados& d, const char* campo, TRowSet& rs, const char* coluna) {
  TCampo c = rs.FieldByName(coluna);
  if (!c.IsNull()) d.Definir(campo, static_cast<double>(c.AsDateTime()));
}
// Unlike the integer and date helpers, a null amount is stored as zero.
void DefinirMoeda(TConjuntoDados& d, const char* campo, TRowSet& rs, const char* coluna) {
  TCampo c = rs.FieldByName(coluna);
  d.Definir(campo, c.IsNull() ? Currency() : c.AsCurrency());
}
void DefinirTexto(TConjuntoDados& d, const char* campo, const std::string& texto) { d.Definir(campo, texto); }

}  // namespace

// Declares the fields of "Lista" for a report kind. The names are used again by the Carregar
// method of that kind, by ColunasCSV and by the totals in Relatorio(), so a renamed field has to
// change in those places too.
TListaRelatorio::TListaRelatorio(TTipoRelatorio tipo) : Titulo(TituloRelatorio(tipo)), FTipo(tipo) {
  if (tipo == TTipoRelatorio::trGrafico) throw std::invalid_argument("O gráfico não é uma lista");
  constexpr auto I = TTipoCampo::tcInteiro, X = TTipoCampo::tcTexto, C = TTipoCampo::tcMoeda, D = TTipoCampo::tcData,
                 H = TTipoCampo::tcDataHora;
  switch (tipo) {
    case TTipoRelatorio::trEstatisticaDiaria:
      Preparar(Modelo(tipo), {{"EMISSAO", D},
                              {"SIT_AUT", I},
                              {"SIT_CANC", I},
                              {"TOT_NFE", I},
                              {"VLNOTA_AUT", C},
                              {"VLNOTA_CANC", C},
                              {"TOT_VLNOTA", C}});
      break;
    case TTipoRelatorio::trInutilizadas:
      Preparar(Modelo(tipo),
               {{"NUMEROINICIAL", I}, {"NUMEROFINAL", I}, {"QUANTIDADE", I}, {"DHINU", H}, {"JUSTIFICATIVA", X}});
      break;
    case TTipoRelatorio::trCartaCorrecao:
      Preparar(Modelo(tipo), {{"NUMERO", I},
                              {"CCE_SEQUENCIA", I},
                              {"CCE_DATA", H},
                              {"SERIE", I},
                              {"CCE_PROTOCOLO", X},
                              {"CNPJ", X},
                              {"RAZAO", X},
                              {"EMISSAO", D},
                              {"ENV_REC", X},
                              {"CCE_TEXTO", X}});
      break;
    default:
      // MOTIVO is declared for every list of notes, even when no reason is wanted; CarregarNotas
      // then leaves it unset and Relatorio() hides its band.
      Preparar(Modelo(tipo), {{"NUMERO", I},
                              {"SERIE", I},
                              {"EMISSAO", D},
                              {"DOCUMENTO", X},
                              {"NOME", X},
                              {"VLNOTA", C},
                              {"MOTIVO", X}});
      break;
  }
}

// A summary borrows the type trNotasEmitidas but has its own layout and fields. FResumo tells
// which of the two it is, so code that branches on FTipo has to ask Resumo() as well.
TListaRelatorio::TListaRelatorio(TResumoNotas resumo)
    : Titulo(resumo == TResumoNotas::rnSaida ? "Resumo das notas fiscais de Saída" : "Resumo das notas fiscais de entrada"),
      FTipo(TTipoRelatorio::trNotasEmitidas),
      FResumo(static_cast<int>(resumo)) {
  Preparar("RelatorioResumo.xml",
           {{"NUMERO", TTipoCampo::tcInteiro}, {"SERIE", TTipoCampo::tcInteiro}, {"CNPJ", TTipoCampo::tcTexto},
            {"RAZAO", TTipoCampo::tcTexto}});
}

// Creates the two data sets under the names the other methods look up. Those lookups are
// dereferenced without a test, so the names "Cabecalho" and "Lista" must stay the same everywhere.
void TListaRelatorio::Preparar(const char* modelo,
                               const std::vector<std::pair<const char*, printouts::TTipoCampo>>& campos) {
  FRelatorio.CarregarDeRecurso(modelo);
  TConjuntoDados& cab = FRelatorio.Dados().Criar("Cabecalho");
  // The totals are text fields, because Relatorio() stores them already formatted.
  cab.DefinirCampos(
      "Sistema:X Emitente:X Titulo:X Subtitulo:X Impresso:X Parte:X Registros:X TotalValor:X TotalNumeros:X "
      "Total_SIT_AUT:X Total_SIT_CANC:X Total_TOT_NFE:X Total_VLNOTA_AUT:X Total_VLNOTA_CANC:X Total_TOT_VLNOTA:X "
      "Logo:G");
  TConjuntoDados& lista = FRelatorio.Dados().Criar("Lista");
  for (const auto& [nome, t] : campos) lista.AdicionarCampo(nome, t);
}

// Loads a summary: the notes of one direction whose entry date lies in the period, both end dates
// included. It returns false when there are none and, unlike FncPopularRegistro, shows no message.
// Calling it on a list built from a report kind throws.
bool TListaRelatorio::BuscarDados() {
  if (!Resumo()) throw std::logic_error("BuscarDados é dos resumos");
  const bool entrada = FResumo == static_cast<int>(TResumoNotas::rnEntrada);
  // Constants of the code only; the period and the environment are bound.
  const std::string sql =
      std::string("SELECT NUMERO, SERIE, ") +
      (entrada ? "CNPJ_EMITENTE AS CNPJ, RAZAO_EMITENTE AS RAZAO" : "CNPJ_DESTINATARIO AS CNPJ, RAZAO_DESTINATARIO AS RAZAO") +
      " FROM NOTA WHERE TPAMB = :TPAMB AND DTENTRADA BETWEEN :DATAINI AND :DATAFIM AND ENV_REC = " +
      (entrada ? "'R'" : "'E'") + " ORDER BY SERIE, NUMERO";
  TRowSet rs(DmConnect->dbxConexao, "cdsNFSai", "", {}, sql);
  rs.SetParametro("TPAMB", WebService.Ambiente);
  rs.SetParametro("DATAINI", ParaQDate(Filtros.DataInicial));
  rs.SetParametro("DATAFIM", ParaQDate(Filtros.DataFinal));
  rs.Open();
  // Marks pages prepared from earlier rows as stale, so the next Relatorio() builds them again.
  FPreparado = false;
  FSubtitulo = "Periodo de " + FormatDateTime("dd/mm/yyyy", Filtros.DataInicial) + " até " +
               FormatDateTime("dd/mm/yyyy", Filtros.DataFinal);
  TConjuntoDados& d = *FRelatorio.Dados().Localizar("Lista");
  d.Limpar();
  for (rs.First(); !rs.Eof(); rs.Next()) {
    d.Anexar();
    DefinirInteiro(d, "NUMERO", rs, "NUMERO");
    DefinirInteiro(d, "SERIE", rs, "SERIE");
    DefinirTexto(d, "CNPJ", printouts::FormatarCNPJouCPF(Trim(rs.FieldByName("CNPJ").AsString())));
    DefinirTexto(d, "RAZAO", rs.FieldByName("RAZAO").AsString());
  }
  return d.Linhas() > 0;
}

// Loads both summaries before the first one is shown, then shows the outgoing notes and after them
// the incoming ones. The results of BuscarDados are not looked at, so a period without notes still
// goes on to Mostrar.
void TDMReport::ReportResumo(TDateTime dataInicial, TDateTime dataFinal) {
  // Both are freed however the previews end.
  auto saida = std::make_unique<TListaRelatorio>(TResumoNotas::rnSaida);
  auto entrada = std::make_unique<TListaRelatorio>(TResumoNotas::rnEntrada);
  for (TListaRelatorio* r : {saida.get(), entrada.get()}) {
    r->Filtros.SetDataInicial(dataInicial);
    r->Filtros.SetDataFinal(dataFinal);
    r->BuscarDados();
  }
  Mostrar(*saida);
  Mostrar(*entrada);
}

TListaRelatorio::~TListaRelatorio() = default;


// Runs the statement and copies its rows into "Lista". The old rows are removed before the test
// for an empty result, so after false the list is empty and not left over from the previous run.
bool TListaRelatorio::FncPopularRegistro(const TConsultaRelatorio& consulta) {
  TRowSet rs(DmConnect->dbxConexao, "CDSSQLNFe", "", {}, consulta.Sql);
  for (const auto& [nome, valor] : consulta.Parametros) rs.SetParametro(nome, valor);
  rs.Open();
  FPreparado = false;
  FRelatorio.Dados().Localizar("Lista")->Limpar();
  if (rs.IsEmpty()) {
    MostrarMensagem("Registro não encontrado.", "Atenção", TMsgIcone::Informacao);
    return false;
  }
  // FTipo has to be the kind the statement was built for, since each loader reads its own set of
  // columns.
  switch (FTipo) {
    case TTipoRelatorio::trEstatisticaDiaria: CarregarEstatistica(rs); break;
    case TTipoRelatorio::trInutilizadas: CarregarInutilizadas(rs); break;
    case TTipoRelatorio::trCartaCorrecao: CarregarCartas(rs); break;
    default: CarregarNotas(rs); break;
  }
  return true;
}

void TListaRelatorio::CarregarNotas(TRowSet& rs) {
  TConjuntoDados& d = *FRelatorio.Dados().Localizar("Lista");
  // A list of received notes shows their issuer; any other list the recipient.
  const bool entrada = UpperCase(Titulo).find("ENTRADA") != std::string::npos;
  for (rs.First(); !rs.Eof(); rs.Next()) {
    d.Anexar();
    DefinirInteiro(d, "NUMERO", rs, "NUMERO");
    DefinirInteiro(d, "SERIE", rs, "SERIE");
    DefinirData(d, "EMISSAO", rs, "EMISSAO");
    DefinirTexto(d, "DOCUMENTO", rs.FieldByName(entrada ? "CNPJ_EMITENTE" : "CNPJ_DESTINATARIO").AsString());
    DefinirTexto(d, "NOME", rs.FieldByName(entrada ? "RAZAO_EMITENTE" : "RAZAO_DESTINATARIO").AsString());
    DefinirMoeda(d, "VLNOTA", rs, "VLNOTA");
    // The reason is taken from the xMotivo tag inside the text of FILE_CAN. That column is read
    // just when MostrarMotivo is set.
    if (MostrarMotivo) DefinirTexto(d, "MOTIVO", ExtrairValorTag(rs.FieldByName("FILE_CAN").AsString(), "xMotivo"));
  }
}

void TListaRelatorio::CarregarEstatistica(TRowSet& rs) {
  TConjuntoDados& d = *FRelatorio.Dados().Localizar("Lista");
  for (rs.First(); !rs.Eof(); rs.Next()) {
    d.Anexar();
    DefinirData(d, "EMISSAO", rs, "EMISSAO");
    // The fields of "Lista" carry the same names as the columns, so one name serves for both.
    for (const char* c : {"SIT_AUT", "SIT_CANC", "TOT_NFE"}) DefinirInteiro(d, c, rs, c);
    for (const char* c : {"VLNOTA_AUT", "VLNOTA_CANC", "TOT_VLNOTA"}) DefinirMoeda(d, c, rs, c);
  }
}

void TListaRelatorio::CarregarInutilizadas(TRowSet& rs) {
  // Each range within the window's number range, as a range: its first and last number there
  // and how many numbers that is. A range whose last number is below its first holds none.
  const std::int64_t inferior = NumeroDe > 0 ? NumeroDe : 0;
  // Without an upper limit the range ends at the largest number of nine digits, the same length
  // the number fields of the window accept.
  const std::int64_t superior = NumeroAte > 0 ? NumeroAte : 999999999;
  struct TFaixa {
    std::int64_t Inicio, Fim;
    TDateTime DhInu;
    std::string Justificativa;
  };
  std::vector<TFaixa> faixas;
  for (rs.First(); !rs.Eof(); rs.Next()) {
    // Trims the range to the limits: with limits 10 to 20, a row of 15 to 30 becomes 15 to 20.
    const std::int64_t ini = std::max<std::int64_t>(rs.FieldByName("NUMEROINICIAL").AsInt64(), inferior);
    const std::int64_t fim = std::min<std::int64_t>(rs.FieldByName("NUMEROFINAL").AsInt64(), superior);
    // Drops a range that lies outside the limits. With limits 40 to 50, a row of 15 to 30 gives 40
    // to 30, which holds no number.
    if (fim < ini) continue;
    faixas.push_back({ini, fim, rs.FieldByName("DHINU").IsNull() ? 0 : rs.FieldByName("DHINU").AsDateTime(),
                      rs.FieldByName("JUSTIFICATIVA").AsString()});
  }
  // Sorting follows the trimming because the trimmed start is what the list shows. Ranges that
  // start at the same number after being cut keep the order of the statement.
  std::stable_sort(faixas.begin(), faixas.end(), [](const TFaixa& a, const TFaixa& b) { return a.Inicio < b.Inicio; });
  TConjuntoDados& d = *FRelatorio.Dados().Localizar("Lista");
  for (const TFaixa& f : faixas) {
    d.Anexar();
    d.Definir("NUMEROINICIAL", f.Inicio);
    d.Definir("NUMEROFINAL", f.Fim);
    // Both ends belong to the range, hence the 1: 15 to 20 is six numbers.
    d.Definir("QUANTIDADE", f.Fim - f.Inicio + 1);
    // 0 stands for a null date, set when the range was collected; the field then stays unset.
    if (f.DhInu != 0) d.Definir("DHINU", static_cast<double>(f.DhInu));
    d.Definir("JUSTIFICATIVA", f.Justificativa);
  }
}

void TListaRelatorio::CarregarCartas(TRowSet& rs) {
  TConjuntoDados& d = *FRelatorio.Dados().Localizar("Lista");
  for (rs.First(); !rs.Eof(); rs.Next()) {
    d.Anexar();
    DefinirInteiro(d, "NUMERO", rs, "NUMERO");
    DefinirInteiro(d, "CCE_SEQUENCIA", rs, "CCE_SEQUENCIA");
    if (!rs.FieldByName("CCE_DATA").IsNull()) {
      // Date and time come from two columns. The whole part of CCE_DATA is joined with the
      // fraction of CCE_HORA, so 45000.4 and 2.75 give 45000.75. Without a time the letter is
      // dated at midnight, and without a date the field stays unset even if there is a time.
      TDateTime dh = std::floor(rs.FieldByName("CCE_DATA").AsDateTime());
      if (!rs.FieldByName("CCE_HORA").IsNull()) {
        const TDateTime hora = rs.FieldByName("CCE_HORA").AsDateTime();
        dh += hora - std::floor(hora);
      }
      d.Definir("CCE_DATA", static_cast<double>(dh));
    }
    DefinirInteiro(d, "SERIE", rs, "SERIE");
    DefinirTexto(d, "CCE_PROTOCOLO", rs.FieldByName("CCE_PROTOCOLO").AsString());
    DefinirTexto(d, "CNPJ", FormatarCnpjCarta(rs.FieldByName("CNPJ").AsString()));
    DefinirTexto(d, "RAZAO", rs.FieldByName("RAZAO").AsString());
    DefinirData(d, "EMISSAO", rs, "EMISSAO");
    DefinirTexto(d, "ENV_REC", Trim(rs.FieldByName("ENV_REC").AsString()));
    DefinirTexto(d, "CCE_TEXTO", rs.FieldByName("CCE_TEXTO").AsString());
  }
}

// The cast lets const methods such as GerarCSV reach the rows; the reference goes out as const, so
// callers cannot change them through it.
const TConjuntoDados& TListaRelatorio::Linhas() const { return *const_cast<printouts::TRelatorio&>(FRelatorio).Dados().Localizar("Lista"); }

// Returns the report ready for output, preparing it the first time after a load. A change to
// Titulo or MostrarMotivo made after that has no effect on the pages until rows are loaded again.
printouts::TRelatorio& TListaRelatorio::Relatorio() {
  if (FPreparado) return FRelatorio;
  const TConjuntoDados& d = Linhas();
  TConjuntoDados& cab = *FRelatorio.Dados().Localizar("Cabecalho");
  // The header set is emptied and given a single row, so preparing again does not pile up rows.
  cab.Limpar();
  cab.Anexar();
  cab.Definir("Sistema", "Sistema " + Sistema.Nome + " " + Sistema.Versao + " release " + Sistema.Release);
  cab.Definir("Emitente", Emitente.xNome);
  cab.Definir("Titulo", Titulo);
  cab.Definir("Subtitulo", Resumo() ? FSubtitulo : FTipo == TTipoRelatorio::trCartaCorrecao ? std::string() : Titulo);
  cab.Definir("Impresso", FormatDateTime("dd/mm/yyyy - hh:nn:ss", Agora()));
  // For a summary this names the direction of the notes; for another list it tells whose data the
  // rows show, issuer or recipient.
  if (Resumo())
    cab.Definir("Parte", FResumo == static_cast<int>(TResumoNotas::rnEntrada) ? "Notas Fiscais de Entrada"
                                                                              : "Notas Fiscais de Saída");
  else
    cab.Definir("Parte", UpperCase(Titulo).find("ENTRADA") != std::string::npos ? "Emitente" : "Destinatário");
  cab.Definir("Registros", Contagem(static_cast<std::int64_t>(d.Linhas())));
  const std::string logo = Logo();
  if (!logo.empty()) cab.Definir("Logo", logo);
  // Adds up one column over the rows and returns a pair: the money total first, the integer total
  // second. Each caller takes the half that fits the column's type, and unset values add nothing.
  auto soma = [&d](const char* campo) {
    const int i = d.IndiceCampo(campo);
    Currency total;
    std::int64_t n = 0;
    for (std::size_t l = 0; l < d.Linhas(); ++l) {
      const TValorCampo& v = d.Valor(l, i);
      if (auto* c = std::get_if<Currency>(&v)) total += *c;
      if (auto* k = std::get_if<std::int64_t>(&v)) n += *k;
    }
    return std::make_pair(total, n);
  };
  switch (FTipo) {
    case TTipoRelatorio::trEstatisticaDiaria:
      for (const char* c : {"SIT_AUT", "SIT_CANC", "TOT_NFE"})
        cab.Definir(std::string("Total_") + c, printouts::FormatarNumeroBR(static_cast<double>(soma(c).second), "##000"));
      for (const char* c : {"VLNOTA_AUT", "VLNOTA_CANC", "TOT_VLNOTA"})
        cab.Definir(std::string("Total_") + c, Dinheiro(soma(c).first));
      break;
    // Counts the invalidated numbers, not the rows; the number of rows is already in "Registros".
    case TTipoRelatorio::trInutilizadas: cab.Definir("TotalNumeros", Contagem(soma("QUANTIDADE").second)); break;
    case TTipoRelatorio::trCartaCorrecao: break;
    default:
      // A summary arrives here through its borrowed type but has no VLNOTA field to add up.
      if (Resumo()) break;
      cab.Definir("TotalValor", Dinheiro(soma("VLNOTA").first));
      if (auto* b = FRelatorio.Banda("Motivo")) b->Visivel = MostrarMotivo;
      break;
  }
  // Runs after the header is filled and the band's visibility is set, since the pages are built
  // from both.
  FRelatorio.Preparar();
  // Set last, so that if the preparation throws the next call tries again.
  FPreparado = true;
  return FRelatorio;
}

// Builds the whole file in memory: a heading line, then one line per row, with semicolons between
// columns and CR LF at the end of a line. A list without rows gives the heading line alone.
std::string TListaRelatorio::GerarCSV() const {
  const TConjuntoDados& d = Linhas();
  const auto& colunas = Resumo() ? ColunasResumo()
                                 : ColunasCSV(FTipo, UpperCase(Titulo).find("ENTRADA") != std::string::npos, MostrarMotivo);
  std::string csv;
  for (std::size_t c = 0; c < colunas.size(); ++c) csv += (c ? ";" : "") + CampoCSV(colunas[c].Titulo);
  csv += "\r\n";
  for (std::size_t l = 0; l < d.Linhas(); ++l) {
    for (std::size_t c = 0; c < colunas.size(); ++c) {
      const int i = d.IndiceCampo(colunas[c].Campo);
      csv += (c ? ";" : "") + CampoCSV(TextoCSV(d.Valor(l, i), d.Campos()[static_cast<std::size_t>(i)].Tipo));
    }
    csv += "\r\n";
  }
  return csv;
}

void TListaRelatorio::GravarCSV(const std::string& caminho) const {
  printouts::GravarArquivoSubstituindo(caminho, GerarCSV());
}

// Goes through Relatorio(), which may have to prepare the pages, so this method cannot be const as
// GravarCSV is.
void TListaRelatorio::GravarPDF(const std::string& caminho) { Relatorio().GravarPDF(caminho); }

void TListaRelatorio::Exportar(QWidget* pai, bool pdf) {
  // The reports right guards the exports as it guards the window.
  if (!PermiteFuncao(UCFuncao::Relatorios)) return;
  // The suggested name is the title with spaces and slashes replaced, since a slash would be taken
  // as a folder: "Resumo das notas fiscais de entrada" becomes
  // "Resumo_das_notas_fiscais_de_entrada".
  std::string nome = Titulo;
  for (char& c : nome)
    if (c == ' ' || c == '/' || c == '\\') c = '_';
  const std::string arquivo =
      EscolherArquivo(pai, nome + (pdf ? ".pdf" : ".csv"), pdf ? "PDF (*.pdf)" : "CSV (*.csv)");
  if (arquivo.empty()) return;
  // A failed write is shown to the user here. The call comes from a Qt signal, and an exception
  // must not travel out through the event loop.
  try {
    if (pdf)
      GravarPDF(arquivo);
    else
      GravarCSV(arquivo);
  } catch (const std::exception& e) {
    MostrarErro(e.what(), pai);
  }
}

// Adds the two export actions to the preview's toolbar. They keep a pointer to this list, so the
// list has to outlive the dialog.
std::unique_ptr<QDialog> TListaRelatorio::CriarPreview(QWidget* pai) {
  std::unique_ptr<QDialog> dialogo = Relatorio().CriarPreview(pai);
  dialogo->setWindowTitle(ParaQString(Titulo));
  QDialog* janela = dialogo.get();
  // A preview without a toolbar is returned as it is, without the exports.
  if (auto* barra = dialogo->findChild<QToolBar*>()) {
    barra->addSeparator();
    QAction* pdf = barra->addAction(QStringLiteral("Exportar PDF"));
    pdf->setObjectName(QStringLiteral("acExportarPDF"));
    QAction* csv = barra->addAction(QStringLiteral("Exportar CSV"));
    csv->setObjectName(QStringLiteral("acExportarCSV"));
    // The dialog is the context of both connections and the parent of the file and error windows,
    // so nothing fires once it is gone.
    QObject::connect(pdf, &QAction::triggered, janela, [this, janela] { Exportar(janela, true); });
    QObject::connect(csv, &QAction::triggered, janela, [this, janela] { Exportar(janela, false); });
  }
  return dialogo;
}

// Blocks until the preview is closed; the dialog is a local object and is freed on return, before
// the caller can release the list.
void TListaRelatorio::Previsualizar(QWidget* pai) {
  std::unique_ptr<QDialog> dialogo = CriarPreview(pai);
  dialogo->setWindowState(Qt::WindowMaximized);
  dialogo->exec();
}

}  // namespace tarvo
