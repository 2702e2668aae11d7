// The reports window, its lists and the statistics chart over a database made for the test:
// every list's rows and every chart series are checked against an independent query of the
// same filters through isql-fb; the PDF through pdftotext and pdffonts, the CSV byte for byte
// under several time zones.
#include "EmitidosTesteBase.h"

#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTest>
#include <QSqlQuery>
#include <QToolBar>
#include <QAction>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/StrUtils.h"
#include "support/Comando.h"
#include "support/TestFiles.h"
#include "support/TextoPDF.h"
#include "ui/relatorios/ConsultaRelatorio.h"
#include "ui/relatorios/FrmChartNFe.h"
#include "ui/relatorios/FrmRelatNFe.h"
#include "ui/relatorios/ListaRelatorio.h"

namespace tarvo::teste {

namespace fs = std::filesystem;
using printouts::TConjuntoDados;
using printouts::TValorCampo;

namespace {

// A note row; the arguments left out take the issued, authorised note of the fixture.
struct TNotaTeste {
  // Not explicit, so that Nota({1}) can build a row from a braced list. The arguments are
  // positional: to change a late one, a call repeats those before it.
  TNotaTeste(int numero, std::string situacao = "AUTORIZADA", std::string envRec = "E",
             std::string emissao = "2024-03-10", std::string valor = "100.00", std::string cnpjDest = "11222333000181",
             std::string razaoDest = "CLIENTE UM", std::string cnpjEmit = "33444555000166",
             std::string razaoEmit = "EMPRESA TESTE LTDA", int serie = 1, int modelo = 55, int tpAmb = 1,
             int tpEmis = 1, std::string usuario = "FISCAL", std::string nprot = "135240000000001",
             std::string fileCan = "")
      : Numero(numero), Situacao(std::move(situacao)), EnvRec(std::move(envRec)), Emissao(std::move(emissao)),
        Valor(std::move(valor)), CnpjDest(std::move(cnpjDest)), RazaoDest(std::move(razaoDest)),
        CnpjEmit(std::move(cnpjEmit)), RazaoEmit(std::move(razaoEmit)), Serie(serie), Modelo(modelo), TpAmb(tpAmb),
        TpEmis(tpEmis), Usuario(std::move(usuario)), Nprot(std::move(nprot)), FileCan(std::move(fileCan)) {}
  int Numero;
  // Emissao is written as yyyy-MM-dd, the format Nota parses, and Valor with a decimal point. Both
  // stay text until they are bound.
  std::string Situacao, EnvRec, Emissao, Valor, CnpjDest, RazaoDest, CnpjEmit, RazaoEmit;
  int Serie, Modelo, TpAmb, TpEmis;
  std::string Usuario, Nprot, FileCan;
};

// The fields of a list's rows, "|" between them: numbers as digits, money with a point, dates
// as YYYY-MM-DD (with hh:nn:ss), as isql-fb writes them.
std::vector<std::string> Serializar(const TConjuntoDados& d, const std::vector<std::string>& campos) {
  // Turns each row into one comparable line, such as "1|1|2024-03-10|11222333000181|CLIENTE
  // UM|100.00". The order of campos must match the column order of the query that the rows are
  // compared with.
  std::vector<std::string> r;
  for (std::size_t l = 0; l < d.Linhas(); ++l) {
    std::string s;
    for (std::size_t c = 0; c < campos.size(); ++c) {
      const int i = d.IndiceCampo(campos[c]);
      // A field the list lacks is written as "?", so it shows up as a difference in the comparison
      // instead of breaking the run.
      if (i < 0) {
        s += (c ? "|?" : "?");
        continue;
      }
      const TValorCampo& v = d.Valor(l, i);
      std::string t;
      // The value's own type picks the format. A double is a date or a moment, and the declared
      // type of the field decides whether the time is printed. A value of another kind, such as an
      // empty one, leaves the text empty but keeps its separator.
      if (auto* n = std::get_if<std::int64_t>(&v)) t = std::to_string(*n);
      else if (auto* m = std::get_if<Currency>(&v)) t = m->ToString(2);
      else if (auto* x = std::get_if<double>(&v))
        t = FormatDateTime(d.Campos()[static_cast<std::size_t>(i)].Tipo == printouts::TTipoCampo::tcData
                               ? "yyyy-mm-dd"
                               : "yyyy-mm-dd hh:nn:ss",
                           *x);
      else if (auto* s2 = std::get_if<std::string>(&v)) t = *s2;
      s += (c ? "|" : "") + t;
    }
    r.push_back(s);
  }
  return r;
}

// One row per line, so a failed comparison prints as a difference by lines. No rows give an empty
// text.
std::string Juntar(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += s + "\n";
  return r;
}

// A document column as the lists write it, in isql-fb: a CNPJ of 14 characters, a CPF of 11.
std::string DocumentoMascarado(const std::string& d) {
  auto parte = [&d](int de, int n) { return "SUBSTRING(" + d + " FROM " + std::to_string(de) + " FOR " + std::to_string(n) + ")"; };
  // Fourteen characters take the CNPJ form, so 11222333000181 becomes 11.222.333/0001-81. Any
  // other length takes the CPF form, so 12345678901 becomes 123.456.789-01.
  return "IIF(CHAR_LENGTH(" + d + ") = 14, " + parte(1, 2) + " || '.' || " + parte(3, 3) + " || '.' || " + parte(6, 3) +
         " || '/' || " + parte(9, 4) + " || '-' || " + parte(13, 2) + ", " + parte(1, 3) + " || '.' || " + parte(4, 3) +
         " || '.' || " + parte(7, 3) + " || '-' || " + parte(10, 2) + ")";
}

// DOCUMENTO and NOME stand for the recipient or the issuer, depending on the list. The order is
// the one ColunasNotas writes.
const std::vector<std::string> CamposNotas = {"NUMERO", "SERIE", "EMISSAO", "DOCUMENTO", "NOME", "VLNOTA"};

// The notes' columns as isql-fb writes them, for the recipient or the issuer.
std::string ColunasNotas(bool emitente) {
  // In SQL a null joined to a text makes the whole result null, so the document and the name are
  // wrapped in COALESCE; otherwise one missing name would blank the entire row.
  const std::string doc = emitente ? "CNPJ_EMITENTE" : "CNPJ_DESTINATARIO";
  const std::string nome = emitente ? "RAZAO_EMITENTE" : "RAZAO_DESTINATARIO";
  return "NUMERO || '|' || SERIE || '|' || EMISSAO || '|' || COALESCE(" + doc + ", '') || '|' || COALESCE(" + nome +
         ", '') || '|' || VLNOTA";
}

// Where the test's outside viewers find the pictures of the windows.
std::string PastaRetratos() {
  const fs::path p = fs::path(tarvo::teste::BinaryDir()) / "tests" / "screenshots";
  fs::create_directories(p);
  return p.string();
}

// Saves the picture and asks for more than 2000 bytes, so that a blank or cut file does not pass
// as a picture. A failed ASSERT leaves this function alone; the calling test goes on.
void Retratar(QWidget& janela, const std::string& nome) {
  const std::string arquivo = PastaRetratos() + "/relatorios-" + nome + ".png";
  ASSERT_TRUE(janela.grab().save(QString::fromStdString(arquivo)));
  EXPECT_GT(fs::file_size(arquivo), 2000u) << arquivo;
}

// Changes the time zone of the whole process for as long as the object lives and puts the earlier
// one back when it is destroyed, also when an assertion leaves the scope early.
class TFusoHorario {
public:
  explicit TFusoHorario(const char* tz) {
    // The text is copied at once, because the pointer from getenv may stop being valid after
    // setenv.
    if (const char* a = std::getenv("TZ")) FAnterior = a, FHavia = true;
    setenv("TZ", tz, 1);
    // Makes the C library read TZ again; without it, local times could keep following the earlier
    // zone.
    tzset();
  }
  ~TFusoHorario() {
    // A variable that did not exist is removed, not set to an empty text, which would be a
    // different setting. FHavia tells the two cases apart.
    if (FHavia) setenv("TZ", FAnterior.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

private:
  std::string FAnterior;
  bool FHavia = false;
};

}  // namespace

// Runs the reports window without opening lists or charts. The static functions that would show
// them are replaced by ones that copy what they are given into the members below, so a test calls
// Rodar and then compares Mostradas, Serie or TextosPagina. Commands and dialogs that belong to an
// open list are exercised from AoMostrarLista and AoMostrarGrafico, while the object still exists.
class RelatoriosTeste : public EmitidosTeste {
protected:
  void SetUp() override {
    EmitidosTeste::SetUp();
    Sistema.Nome = "Tarvo";
    Sistema.Versao = "3.1";
    Sistema.Release = "7";
    Emitente.xNome = "EMPRESA TESTE LTDA";
    // These functions are static and outlive the test, so the originals are kept here and put back
    // by TearDown.
    FMostrarLista = TFRelatNFe::MostrarLista;
    FMostrarGrafico = TFRelatNFe::MostrarGrafico;
    FEscolher = TListaRelatorio::EscolherArquivo;
    TFRelatNFe::MostrarLista = [this](TListaRelatorio& l, QWidget*) {
      ++Listas;
      // Fixes the clock at noon on 2 May 2024, half a day being 0.5. It is set before the page
      // texts are taken, and it is what makes the printed "02/05/2024 - 12:00:00" predictable.
      l.Agora = [] { return EncodeDate(2024, 5, 2) + 0.5; };
      Titulo = l.Titulo;
      // Copied now, because the list is lent for this call. CamposComparar must therefore hold the
      // wanted fields before Rodar is called.
      Mostradas = Serializar(l.Linhas(), CamposComparar);
      TextosPagina = l.Relatorio().TextosDaPagina(0);
      // Runs after the copies are made, so what a test does to the list here cannot change the
      // rows being compared.
      if (AoMostrarLista) AoMostrarLista(l);
    };
    TFRelatNFe::MostrarGrafico = [this](TFChartNFe& g) {
      ++Graficos;
      // Each period becomes "label|authorised|cancelled", the form in which the independent query
      // writes it, for example "01/01/2024|1|1".
      Serie.clear();
      for (std::size_t i = 0; i < g.Rotulos().size(); ++i)
        Serie.push_back(g.Rotulos()[i] + "|" + std::to_string(g.Autorizados()[i]) + "|" +
                        std::to_string(g.Cancelados()[i]));
      if (AoMostrarGrafico) AoMostrarGrafico(g);
    };
  }
  void TearDown() override {
    // The replacements captured this fixture and must not remain once it is gone.
    TFRelatNFe::MostrarLista = FMostrarLista;
    TFRelatNFe::MostrarGrafico = FMostrarGrafico;
    TListaRelatorio::EscolherArquivo = FEscolher;
    EmitidosTeste::TearDown();
  }

  // Inserts one note with bound values, so names with apostrophes or semicolons need no quoting,
  // and remembers its ID for Carta.
  void Nota(const TNotaTeste& n) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare(
        "INSERT INTO NOTA (ID, TPAMB, CNPJ_EMITENTE, RAZAO_EMITENTE, ENV_REC, SERIE, NUMERO, EMISSAO, "
        "CNPJ_DESTINATARIO, RAZAO_DESTINATARIO, VLNOTA, NPROT, SITUACAO, TPEMIS, MODELO, USULOGIN, FILE_CAN, CHNFE) "
        "VALUES (:ID, :TPAMB, :CNPJE, :RAZAOE, :ENVREC, :SERIE, :NUMERO, :EMISSAO, :CNPJD, :RAZAOD, :VALOR, :NPROT, "
        ":SITUACAO, :TPEMIS, :MODELO, :USUARIO, :FILECAN, :CHAVE)");
    const int id = static_cast<int>(ProximoGenerator("GEN_NOTA_ID"));
    q.bindValue(":ID", id);
    q.bindValue(":TPAMB", n.TpAmb);
    q.bindValue(":CNPJE", ParaQString(n.CnpjEmit));
    q.bindValue(":RAZAOE", ParaQString(n.RazaoEmit));
    q.bindValue(":ENVREC", ParaQString(n.EnvRec));
    q.bindValue(":SERIE", n.Serie);
    q.bindValue(":NUMERO", n.Numero);
    // Bound as a date and not as text, so the database does not have to interpret a date format.
    q.bindValue(":EMISSAO", QDate::fromString(ParaQString(n.Emissao), QStringLiteral("yyyy-MM-dd")));
    q.bindValue(":CNPJD", ParaQString(n.CnpjDest));
    q.bindValue(":RAZAOD", ParaQString(n.RazaoDest));
    q.bindValue(":VALOR", ParaQString(n.Valor));
    q.bindValue(":NPROT", ParaQString(n.Nprot));
    q.bindValue(":SITUACAO", ParaQString(n.Situacao));
    q.bindValue(":TPEMIS", n.TpEmis);
    q.bindValue(":MODELO", n.Modelo);
    q.bindValue(":USUARIO", ParaQString(n.Usuario));
    // An empty text is stored as null, meaning that the note has no cancellation document.
    q.bindValue(":FILECAN", n.FileCan.empty() ? QVariant() : QVariant(ParaQString(n.FileCan)));
    // Built from the ID, so each note gets its own key without the test having to supply one.
    q.bindValue(":CHAVE", QStringLiteral("CHAVE%1").arg(id));
    ExecutarOuErro(q);
    // The key joins direction and number: note 1 sent is "E1" and note 101 received is "R101". A
    // second note with the same pair would replace the first in this map, though not in the table.
    Ids[n.EnvRec + std::to_string(n.Numero)] = id;
  }

  // The notes, invalidations and letters most cases read.
  void Povoar() {
    // The plain case, made of default values: sent, authorised, series 1, model 55, 100.00 on 10
    // March 2024.
    Nota({1});
    // The semicolon in the name forces quoting in the CSV, the apostrophe in the user tests the
    // filter by user, and the document is an 11-digit CPF.
    Nota({2, "AUTORIZADA", "E", "2024-03-11", "250.50", "12345678901", "PESSOA; FISICA", "33444555000166",
          "EMPRESA TESTE LTDA", 1, 55, 1, 1, "O'BRIEN"});
    // Carries the cancellation event whose xMotivo becomes the reason in the list of cancelled
    // notes.
    Nota({3, "CANCELADA", "E", "2024-03-11", "80.00", "11222333000181", "CLIENTE UM", "33444555000166",
          "EMPRESA TESTE LTDA", 1, 55, 1, 1, "FISCAL", "135240000000003",
          "<retEvento><infEvento><cStat>135</cStat><xMotivo> Cancelamento de NF-e homologado </xMotivo>"
          "</infEvento></retEvento>"});
    Nota({4, "DENEGADA", "E", "2024-03-12", "999.99"});
    // Differs from the others in series (2), model (57) and emission type (2), so it is the note
    // that the filters for CT-e and for contingency must find.
    Nota({5, "AUTORIZADA", "E", "2024-03-12", "1234.56", "11222333000181", "CLIENTE UM", "33444555000166",
          "EMPRESA TESTE LTDA", 2, 57, 1, 2});
    Nota({6, "AUTORIZADA", "E", "2024-04-01", "50.00", "11222333000181", "CLIENTE UM", "33444555000166",
          "EMPRESA TESTE LTDA", 1, 65});
    // Belongs to environment 2, so it must stay out of the lists of environment 1 and be found
    // when the other one is chosen.
    Nota({7, "AUTORIZADA", "E", "2024-03-10", "70.00", "11222333000181", "CLIENTE UM", "33444555000166",
          "EMPRESA TESTE LTDA", 1, 55, 2});
    // Has no protocol number. The lists of notes must leave it out although it is marked as
    // authorised; the summaries, which do not ask for a protocol, include it.
    Nota({8, "AUTORIZADA", "E", "2024-03-10", "10.00", "11222333000181", "CLIENTE UM", "33444555000166",
          "EMPRESA TESTE LTDA", 1, 55, 1, 1, "FISCAL", ""});
    // In received notes the parties change places: the company under test is the recipient and the
    // supplier is the issuer.
    Nota({101, "AUTORIZADA", "R", "2024-03-10", "500.00", "33444555000166", "EMPRESA TESTE LTDA", "99888777000166",
          "FORNECEDOR UM"});
    Nota({102, "CANCELADA", "R", "2024-03-15", "40.00", "33444555000166", "EMPRESA TESTE LTDA", "99888777000166",
          "FORNECEDOR UM"});
    Nota({103, "DENEGADA", "R", "2024-03-16", "30.00", "33444555000166", "EMPRESA TESTE LTDA", "99888777000166",
          "FORNECEDOR UM"});
    Nota({104, "AUTORIZADA", "R", "2024-03-17", "20.00", "33444555000166", "EMPRESA TESTE LTDA", "55666777000199",
          "FORNECEDOR DOIS"});
    Executar(
        "INSERT INTO NOTAINU (ID, TPAMB, CNPJ_EMITENTE, SERIE, NUMEROINICIAL, NUMEROFINAL, DHINU, JUSTIFICATIVA) "
        "VALUES (1, 1, '33444555000166', 1, 10, 20, '2024-03-05 10:00:00', 'Quebra de sequencia; erro do ERP')");
    // The end comes before the start, so the range holds no number and must not be listed.
    Executar(
        "INSERT INTO NOTAINU (ID, TPAMB, CNPJ_EMITENTE, SERIE, NUMEROINICIAL, NUMEROFINAL, DHINU, JUSTIFICATIVA) "
        "VALUES (2, 1, '33444555000166', 1, 50, 40, '2024-03-06 11:00:00', 'Faixa invertida pelo ERP')");
    // Half an hour before midnight: a conversion between time zones would move it to another day
    // and show in the CSV.
    Executar(
        "INSERT INTO NOTAINU (ID, TPAMB, CNPJ_EMITENTE, SERIE, NUMEROINICIAL, NUMEROFINAL, DHINU, JUSTIFICATIVA) "
        "VALUES (3, 1, '33444555000166', 1, 30, 32, '2024-03-07 23:30:15', 'Numeracao pulada no sistema')");
    // The first and last numbers are the same, which must count as one number and not as zero.
    Executar(
        "INSERT INTO NOTAINU (ID, TPAMB, CNPJ_EMITENTE, SERIE, NUMEROINICIAL, NUMEROFINAL, DHINU, JUSTIFICATIVA) "
        "VALUES (4, 1, '33444555000166', 1, 100, 100, '2024-03-04 08:00:00', 'Nota unica inutilizada')");
    // Note E1 gets two letters. Carta writes the last sequence into the note, so letters of one
    // note have to be added in ascending order for the newest to be the current one.
    Carta("E1", 1, "Corrige o endereco do destinatario");
    Carta("E1", 2, "Corrige o peso liquido");
    Carta("E2", 1, "Corrige a natureza da operacao");
    Carta("R101", 1, "Carta recebida do fornecedor");
  }

  void Carta(const std::string& nota, int seq, const std::string& texto) {
    // Throws when the note has not been inserted yet, so notes come before their letters.
    const int id = Ids.at(nota);
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare(
        "INSERT INTO NOTACCE (CCE_ID, NOTA_ID, CCE_SEQUENCIA, CCE_DATA, CCE_HORA, CCE_TEXTO, CCE_PROTOCOLO) VALUES "
        "(:ID, :NOTA, :SEQ, '2024-03-20', '14:05:09', :TEXTO, :PROT)");
    // The counter gives both the ID and the end of the protocol, so the second letter has protocol
    // 135240000002. It must be advanced here, before the protocol is bound.
    q.bindValue(":ID", ++FCartas);
    q.bindValue(":NOTA", id);
    q.bindValue(":SEQ", seq);
    q.bindValue(":TEXTO", ParaQString(texto));
    q.bindValue(":PROT", QStringLiteral("13524000000%1").arg(FCartas));
    ExecutarOuErro(q);
    // The note points at its current letter through this number; the list of letters is checked
    // against a join on it.
    Executar("UPDATE NOTA SET CCE_SEQUENCIA = " + std::to_string(seq) + " WHERE ID = " + std::to_string(id));
  }

  // The rows of an independent query through isql-fb, on a copy of the database file (the
  // embedded engine holds the file itself): every statement of the test has committed, so
  // the copy holds what the windows read.
  std::vector<std::string> Isql(const std::string& select) {
    // Copied again on each call and written over the earlier copy, so rows added since the last
    // query are seen.
    const std::string copia = pasta.Path("copia.fdb");
    fs::copy_file(PastaPrograma + "/dados/TARVO.FDB", copia, fs::copy_options::overwrite_existing);
    const std::string saida = RodarIsql(ParaQString(copia), "SET HEADING OFF;\n" + select + ";\n");
    std::vector<std::string> linhas;
    std::istringstream in(saida);
    // Trims the padding and drops the blank lines that isql-fb puts around the rows. A row made
    // just of blanks would therefore vanish too.
    for (std::string l; std::getline(in, l);)
      if (!Trim(l).empty()) linhas.push_back(Trim(l));
    return linhas;
  }

  // Runs the window on the kind with the adjustments; the statement it built is kept.
  void Rodar(int tipo, const std::function<void(TFRelatNFe&)>& ajustar = {}) {
    TFRelatNFe janela;
    // The kind is chosen before the adjustments, because choosing it empties the fields and resets
    // the boxes; in the opposite order the filters set by the test would be lost.
    janela.cbRelatorio->setCurrentIndex(tipo);
    if (ajustar) ajustar(janela);
    // Emptied so that a run that shows nothing leaves no rows of the run before. Titulo and
    // TextosPagina are not emptied and keep the last list shown.
    Mostradas.clear();
    Serie.clear();
    janela.Processa();
    Consulta = janela.AStrSQL;
  }

  std::map<std::string, int> Ids;
  int Listas = 0, Graficos = 0;
  std::string Titulo;
  // Starts with the columns of the lists of notes; tests of other lists replace it before they
  // run.
  std::vector<std::string> CamposComparar = CamposNotas;
  std::vector<std::string> Mostradas, TextosPagina, Serie;
  // Optional: called at the end of the replaced function when set. It stays set for later runs in
  // the same test.
  std::function<void(TListaRelatorio&)> AoMostrarLista;
  std::function<void(TFChartNFe&)> AoMostrarGrafico;
  TConsultaRelatorio Consulta;

private:
  int FCartas = 0;
  std::function<void(TListaRelatorio&, QWidget*)> FMostrarLista;
  std::function<void(TFChartNFe&)> FMostrarGrafico;
  std::function<std::string(QWidget*, const std::string&, const std::string&)> FEscolher;
};

namespace {

// A note counts when it has both a protocol and a situation. COALESCE makes null and empty text
// fail alike.
constexpr const char* Processada = "COALESCE(NPROT, '') <> '' AND COALESCE(SITUACAO, '') <> ''";

// One run of the window next to the same filter written by hand in SQL. An empty Ajustar leaves
// the choices that the window makes by itself for the kind.
struct TCasoNotas {
  const char* Nome;
  int Tipo;
  std::function<void(TFRelatNFe&)> Ajustar;
  const char* Onde;
  const char* Ordem;
  bool Emitente;  // the list shows the issuer's columns
};

// Setting the text by program does not emit editingFinished, so it is emitted by hand to run what
// leaving the field would run, such as filling the empty second field of a range.
void Digitar(QLineEdit* e, const char* t) {
  e->setText(QString::fromUtf8(t));
  e->editingFinished();
}

}  // namespace

TEST_F(RelatoriosTeste, ListasDeNotasTrazemAsLinhasDaConsultaIndependente) {
  Povoar();
  const TCasoNotas casos[] = {
      {"emitidas: só as enviadas", 0, {}, "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%'", "NUMERO", false},
      {"emitidas escolhendo as recebidas", 0, [](TFRelatNFe& j) { j.cbTipoNFe->setCurrentIndex(1); },
       "TPAMB = 1 AND ENV_REC = 'R' AND SITUACAO LIKE 'A%'", "NUMERO", false},
      {"emitidas de toda direção, descendente",
       0,
       [](TFRelatNFe& j) {
         j.cbTipoNFe->setCurrentIndex(2);
         j.rbDescendente->setChecked(true);
       },
       "TPAMB = 1 AND SITUACAO LIKE 'A%'", "NUMERO DESC", false},
      {"canceladas", 1, {}, "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'C%'", "NUMERO", false},
      {"denegadas", 2, {}, "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'D%'", "NUMERO", false},
      {"de entrada", 6, {}, "TPAMB = 1 AND ENV_REC = 'R'", "NUMERO", true},
      {"de entrada de um emitente", 6, [](TFRelatNFe& j) { Digitar(j.edDocumento, "55666777000199"); },
       "TPAMB = 1 AND ENV_REC = 'R' AND CNPJ_EMITENTE = '55666777000199'", "NUMERO", true},
      {"de entrada canceladas", 7, {}, "TPAMB = 1 AND ENV_REC = 'R' AND SITUACAO LIKE 'C%'", "NUMERO", true},
      {"de entrada denegadas", 8, {}, "TPAMB = 1 AND ENV_REC = 'R' AND SITUACAO LIKE 'D%'", "NUMERO", true},
      {"faixa de números e de datas",
       0,
       [](TFRelatNFe& j) {
         // Of the sent notes 1 to 5, note 1 is outside by date, 3 is cancelled and 4 is denied, so
         // 2 and 5 remain. This exercises both ranges together with the situation.
         Digitar(j.edNumeroDe, "1");
         Digitar(j.edNumeroAte, "5");
         Digitar(j.edDataDe, "11/03/2024");
         Digitar(j.edDataAte, "12/03/2024");
       },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND NUMERO BETWEEN 1 AND 5 AND EMISSAO BETWEEN "
       "'2024-03-11' AND '2024-03-12'",
       "NUMERO", false},
      {"série e modelo CT-e",
       0,
       [](TFRelatNFe& j) {
         // Note 5 is the one that matches both the series and the model; index 1 of the model box
         // stands for 57.
         Digitar(j.edSerie, "2");
         j.cbModelo->setCurrentIndex(1);
       },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND SERIE = 2 AND MODELO = 57", "NUMERO", false},
      {"NFC-e", 0, [](TFRelatNFe& j) { j.cbModelo->setCurrentIndex(2); },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND MODELO = 65", "NUMERO", false},
      {"CPF do destinatário", 0, [](TFRelatNFe& j) { Digitar(j.edDocumento, "12345678901"); },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND CNPJ_DESTINATARIO = '12345678901'", "NUMERO", false},
      {"usuário com apóstrofo", 0, [](TFRelatNFe& j) { Digitar(j.edUsuario, "O'BRIEN"); },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND USULOGIN = 'O''BRIEN'", "NUMERO", false},
      {"somente contingência", 0, [](TFRelatNFe& j) { j.cbContingencia->setCurrentIndex(1); },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND TPEMIS = 2", "NUMERO", false},
      {"sem contingência, por data",
       0,
       [](TFRelatNFe& j) {
         // Leaves notes 1, 2 and 6, issued on three different days, so ordering by date gives one
         // possible result.
         j.cbContingencia->setCurrentIndex(2);
         j.cbOrdem->setCurrentIndex(1);
       },
       "TPAMB = 1 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%' AND TPEMIS <> 2", "EMISSAO", false},
      {"homologação", 0, [](TFRelatNFe& j) { j.cbAmbiente->setCurrentIndex(1); },
       "TPAMB = 2 AND ENV_REC = 'E' AND SITUACAO LIKE 'A%'", "NUMERO", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Rodar(c.Tipo, c.Ajustar);
    const auto esperadas = Isql("SELECT " + ColunasNotas(c.Emitente) + " FROM NOTA WHERE " + Processada + " AND " +
                                c.Onde + " ORDER BY " + c.Ordem);
    // Two empty results would be equal and prove nothing, so a case whose query finds no row fails
    // here.
    ASSERT_FALSE(esperadas.empty());
    EXPECT_EQ(Juntar(Mostradas), Juntar(esperadas));
    EXPECT_EQ(Titulo, TituloRelatorio(static_cast<TTipoRelatorio>(c.Tipo)));
    const std::string pagina = Juntar(TextosPagina);
    EXPECT_NE(pagina.find(c.Emitente ? "Emitente" : "Destinatário"), std::string::npos) << pagina;
    // The heading of the other party must be absent. In the lists that show the recipient, what is
    // looked for is a text that ends in "Emitente", since Juntar puts a line break after each text
    // of the page.
    EXPECT_EQ(pagina.find(c.Emitente ? "Destinatário" : "Emitente\n"), std::string::npos) << pagina;
  }
  EXPECT_TRUE(respostas.Textos().empty()) << respostas.Textos().front();
}

TEST_F(RelatoriosTeste, CanceladasTrazemOMotivoDoCancelamento) {
  Povoar();
  CamposComparar = {"NUMERO", "MOTIVO"};
  Rodar(1);
  // The reason comes from the event stored with note 3, with its outer blanks removed and in upper
  // case.
  EXPECT_EQ(Juntar(Mostradas), "3|CANCELAMENTO DE NF-E HOMOLOGADO\n");
  EXPECT_NE(Juntar(TextosPagina).find("Motivo:"), std::string::npos);
  Rodar(0);
  // The label belongs to the list of cancelled notes and must not appear on the page of the issued
  // ones.
  EXPECT_EQ(Juntar(TextosPagina).find("Motivo:"), std::string::npos);
}

TEST_F(RelatoriosTeste, EstatisticaDiariaSomaPorDiaDeEmissao) {
  Povoar();
  // A denied note adds to the totals but to neither situation. On 12 March note 4 (denied, 999.99)
  // and note 5 (authorised, 1234.56) give 1 authorised, 0 cancelled, 2 notes and 2234.55 in total.
  CamposComparar = {"EMISSAO", "SIT_AUT", "SIT_CANC", "TOT_NFE", "VLNOTA_AUT", "VLNOTA_CANC", "TOT_VLNOTA"};
  struct {
    const char* Nome;
    std::function<void(TFRelatNFe&)> Ajustar;
    const char* Onde;
    const char* Sentido;
  } casos[] = {
      {"todas as notas", {}, "TPAMB = 1", "ASC"},
      {"só as enviadas, descendente",
       [](TFRelatNFe& j) {
         j.cbTipoNFe->setCurrentIndex(0);
         j.rbDescendente->setChecked(true);
       },
       "TPAMB = 1 AND ENV_REC = 'E'", "DESC"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Rodar(3, c.Ajustar);
    const auto esperadas = Isql(
        std::string("SELECT EMISSAO || '|' || SUM(IIF(SITUACAO LIKE 'A%', 1, 0)) || '|' || "
                    "SUM(IIF(SITUACAO LIKE 'C%', 1, 0)) || '|' || COUNT(*) || '|' || "
                    "SUM(IIF(SITUACAO LIKE 'A%', VLNOTA, 0)) || '|' || SUM(IIF(SITUACAO LIKE 'C%', VLNOTA, 0)) || '|' "
                    "|| SUM(VLNOTA) FROM NOTA WHERE ") +
        Processada + " AND " + c.Onde + " GROUP BY EMISSAO ORDER BY EMISSAO " + c.Sentido);
    ASSERT_FALSE(esperadas.empty());
    EXPECT_EQ(Juntar(Mostradas), Juntar(esperadas));
  }
}

TEST_F(RelatoriosTeste, FaixasInutilizadasSaoListadasComoFaixas) {
  Povoar();
  // The lists of notes use other columns, so the fields are replaced before the first run.
  CamposComparar = {"NUMEROINICIAL", "NUMEROFINAL", "QUANTIDADE", "JUSTIFICATIVA"};
  struct {
    const char* Nome;
    const char *De, *Ate;
    // The limits used for clipping. With no range typed they are 0 and 999999999, which leave the
    // test's ranges as they are.
    int Inferior, Superior;
  } casos[] = {{"sem faixa", "", "", 0, 999999999}, {"de 15 a 30", "15", "30", 15, 30}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Rodar(5, [&c](TFRelatNFe& j) {
      Digitar(j.edNumeroDe, c.De);
      Digitar(j.edNumeroAte, c.Ate);
    });
    const std::string i = std::to_string(c.Inferior), s = std::to_string(c.Superior);
    // Cuts each range to the limits: the later of the two starts and the earlier of the two ends.
    const std::string ini = "MAXVALUE(NUMEROINICIAL, " + i + ")", fim = "MINVALUE(NUMEROFINAL, " + s + ")";
    // Drops ranges left without numbers. With limits 15 to 30, range 100 to 100 becomes 100 to 30
    // and goes; the inverted 50 to 40 is dropped with or without limits.
    std::string onde = "TPAMB = 1 AND " + fim + " >= " + ini;
    // Added when a range was typed: one end of the stored range must lie within the limits. Ranges
    // 10 to 20 and 30 to 32 both pass for 15 to 30.
    if (*c.De) onde += " AND (NUMEROINICIAL BETWEEN " + i + " AND " + s + " OR NUMEROFINAL BETWEEN " + i + " AND " + s + ")";
    // Both ends belong to the range, hence the + 1: 15 to 20 is 20 - 15 + 1 = 6 numbers, and 30 to
    // 32 cut at 30 is 1.
    const auto esperadas = Isql("SELECT " + ini + " || '|' || " + fim + " || '|' || (" + fim + " - " + ini +
                                " + 1) || '|' || JUSTIFICATIVA FROM NOTAINU WHERE " + onde + " ORDER BY " + ini);
    ASSERT_FALSE(esperadas.empty());
    EXPECT_EQ(Juntar(Mostradas), Juntar(esperadas));
  }
  // The range 10 to 20 within 15 to 30 holds the six numbers 15 to 20.
  EXPECT_EQ(Mostradas.front(), "15|20|6|Quebra de sequencia; erro do ERP");
}

TEST_F(RelatoriosTeste, CartasDeCorrecaoTrazemSoALetraAtualDeCadaNota) {
  Povoar();
  // CNPJ and RAZAO hold the other party: the issuer for a received note, the recipient for a sent
  // one.
  CamposComparar = {"NUMERO", "CCE_SEQUENCIA", "CCE_DATA", "CNPJ", "RAZAO", "ENV_REC", "CCE_TEXTO"};
  struct {
    const char* Nome;
    std::function<void(TFRelatNFe&)> Ajustar;
    const char* Onde;
  } casos[] = {
      {"só as enviadas, sem escolha", {}, "N.ENV_REC = 'E'"},
      {"todas", [](TFRelatNFe& j) { j.cbTipoNFe->setCurrentIndex(2); }, "1 = 1"},
      {"faixa do número da nota",
       [](TFRelatNFe& j) {
         j.cbTipoNFe->setCurrentIndex(2);
         // From 2 to 101 leaves out note 1 with its two letters, and takes in the sent note 2 and
         // the received note 101.
         Digitar(j.edNumeroDe, "2");
         Digitar(j.edNumeroAte, "101");
       },
       "N.NUMERO BETWEEN 2 AND 101"},
      {"recebidas de um emitente",
       [](TFRelatNFe& j) {
         j.cbTipoNFe->setCurrentIndex(1);
         Digitar(j.edDocumento, "99888777000166");
       },
       "N.ENV_REC = 'R' AND N.CNPJ_EMITENTE = '99888777000166'"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Rodar(9, c.Ajustar);
    // The counterpart written as the list writes it: CNPJ of 14, CPF of 11.
    const std::string parte = "IIF(N.ENV_REC = 'R', N.CNPJ_EMITENTE, N.CNPJ_DESTINATARIO)";
    const std::string mascara = DocumentoMascarado(parte);
    // Joining on the sequence held by the note keeps one letter per note: note 1 has letters 1 and
    // 2, and the second one is listed. TRIM removes the blank that can pad ENVIADO to the length
    // of RECEBIDO.
    const auto esperadas = Isql(
        "SELECT N.NUMERO || '|' || C.CCE_SEQUENCIA || '|' || C.CCE_DATA || ' ' || C.CCE_HORA || '|' || " + mascara +
        " || '|' || IIF(N.ENV_REC = 'R', N.RAZAO_EMITENTE, N.RAZAO_DESTINATARIO) || '|' || TRIM(IIF(N.ENV_REC = 'R', "
        "'RECEBIDO', 'ENVIADO')) || '|' || C.CCE_TEXTO FROM NOTACCE C, NOTA N WHERE N.ID = C.NOTA_ID AND "
        "C.CCE_SEQUENCIA = N.CCE_SEQUENCIA AND N.TPAMB = 1 AND COALESCE(N.NPROT, '') <> '' AND "
        "COALESCE(N.SITUACAO, '') <> '' AND " +
        std::string(c.Onde) + " ORDER BY N.NUMERO");
    ASSERT_FALSE(esperadas.empty());
    // isql-fb writes a time with its ten-thousandths.
    std::vector<std::string> sem;
    // Taken by value because it is edited: "14:05:09.0000" loses five characters and becomes
    // "14:05:09", as the list writes it.
    for (std::string e : esperadas) {
      const auto p = e.find(".0000");
      if (p != std::string::npos) e.erase(p, 5);
      sem.push_back(e);
    }
    EXPECT_EQ(Juntar(Mostradas), Juntar(sem));
  }
  Rodar(9);
  // Without a choice of direction just the sent notes appear, here 1 and 2, so index 1 below is
  // note 2.
  ASSERT_EQ(Mostradas.size(), 2u);
  EXPECT_EQ(Mostradas[1], "2|1|2024-03-20 14:05:09|123.456.789-01|PESSOA; FISICA|ENVIADO|Corrige a natureza da operacao");
}

TEST_F(RelatoriosTeste, GraficoMostraAsContagensDaConsultaIndependente) {
  Povoar();
  // Thirty-five days of January and February, two notes a day, one of them cancelled every
  // third day.
  for (int d = 0; d < 35; ++d) {
    // Day 0 is 1 January and day 34 is 4 February, which gives more than the thirty periods a
    // chart draws and crosses the end of a month.
    const QDate dia = QDate(2024, 1, 1).addDays(d);
    const std::string emissao = DeQString(dia.toString(QStringLiteral("yyyy-MM-dd")));
    Nota({1000 + d, "AUTORIZADA", "E", emissao});
    // Days 0, 3, 6 and so on have one authorised and one cancelled note, the others two
    // authorised. Numbers from 1000 and from 2000 keep these apart from the notes of Povoar.
    Nota({2000 + d, d % 3 == 0 ? "CANCELADA" : "AUTORIZADA", "E", emissao});
  }
  // Writes the date as the chart labels it, dd/mm/yyyy. This text cannot be used for sorting:
  // 01/02/2024 would come before 31/01/2024, so the cases name a separate ordering.
  const std::string dia = "LPAD(EXTRACT(DAY FROM EMISSAO), 2, '0') || '/' || LPAD(EXTRACT(MONTH FROM EMISSAO), 2, "
                          "'0') || '/' || EXTRACT(YEAR FROM EMISSAO)";
  const std::string mes = "LPAD(EXTRACT(MONTH FROM EMISSAO), 2, '0') || '/' || EXTRACT(YEAR FROM EMISSAO)";
  const std::string ano = "CAST(EXTRACT(YEAR FROM EMISSAO) AS VARCHAR(4))";
  struct {
    const char* Nome;
    // The position in the granularity box: 0 by day, 1 by month, 2 by year. The typed limits
    // follow the same form, such as 01/2024 for a month.
    int Granularidade;
    const char *De, *Ate;
    bool Descendente;
    std::string Periodo, Ordem, Onde;
  } casos[] = {
      {"por dia, os primeiros 30", 0, "01/01/2024", "31/12/2024", false, dia, "EMISSAO",
       "EMISSAO BETWEEN '2024-01-01' AND '2024-12-31'"},
      {"por dia, descendente dá os 30 últimos", 0, "01/01/2024", "31/12/2024", true, dia, "EMISSAO DESC",
       "EMISSAO BETWEEN '2024-01-01' AND '2024-12-31'"},
      {"virada do mês", 0, "31/01/2024", "01/02/2024", false, dia, "EMISSAO",
       "EMISSAO BETWEEN '2024-01-31' AND '2024-02-01'"},
      {"por mês", 1, "01/2024", "03/2024", false, mes,
       "EXTRACT(YEAR FROM EMISSAO), EXTRACT(MONTH FROM EMISSAO)", "EMISSAO BETWEEN '2024-01-01' AND '2024-03-31'"},
      {"por ano", 2, "2023", "2024", false, ano, "1", "EXTRACT(YEAR FROM EMISSAO) BETWEEN 2023 AND 2024"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Rodar(4, [&c](TFRelatNFe& j) {
      // Chosen before the limits are typed, because changing the granularity gives the fields
      // another mask and empties them.
      j.cbGranularidade->setCurrentIndex(c.Granularidade);
      Digitar(j.edPeriodoDe, c.De);
      Digitar(j.edPeriodoAte, c.Ate);
      j.rbDescendente->setChecked(c.Descendente);
    });
    // The independent query groups by the period's text and orders by the period itself.
    const std::string grupo = c.Granularidade == 1 ? "EXTRACT(YEAR FROM EMISSAO), EXTRACT(MONTH FROM EMISSAO)"
                              : c.Granularidade == 2 ? "EXTRACT(YEAR FROM EMISSAO)"
                                                     : "EMISSAO";
    // Thirty is the number of periods a chart holds. The notes cover 42 days in all, so ascending
    // stops at 30 January, while descending starts at 1 April and stops at 13 January.
    const auto esperadas = Isql("SELECT FIRST 30 " + c.Periodo + " || '|' || SUM(IIF(SITUACAO LIKE 'A%', 1, 0)) || '|' || "
                                "SUM(IIF(SITUACAO LIKE 'C%', 1, 0)) FROM NOTA WHERE " + Processada +
                                " AND TPAMB = 1 AND " + c.Onde + " GROUP BY " + grupo + " ORDER BY " + c.Ordem);
    ASSERT_FALSE(esperadas.empty());
    EXPECT_EQ(Juntar(Serie), Juntar(esperadas));
  }
  // One chart per case; a case that ended in a message instead of a chart would leave the count
  // short.
  EXPECT_EQ(Graficos, 5);
  EXPECT_TRUE(respostas.Textos().empty());
  // By day over January and February the first thirty days are drawn; descending, the last thirty.
  Rodar(4, [](TFRelatNFe& j) {
    Digitar(j.edPeriodoDe, "01/01/2024");
    Digitar(j.edPeriodoAte, "31/12/2024");
  });
  ASSERT_EQ(Serie.size(), 30u);
  // Day 0 has one note of each situation; day 29, which is 30 January, is not a multiple of 3 and
  // has two authorised.
  EXPECT_EQ(Serie.front(), "01/01/2024|1|1");
  EXPECT_EQ(Serie.back(), "30/01/2024|2|0");
  // A period without notes draws nothing.
  Rodar(4, [](TFRelatNFe& j) {
    Digitar(j.edPeriodoDe, "01/01/2020");
    Digitar(j.edPeriodoAte, "31/12/2020");
  });
  // Five cases and the run just above make six. The empty period adds none and leaves a message
  // instead.
  EXPECT_EQ(Graficos, 6);
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Registro não encontrado."});
}

// Checks the filters without a window or a database. The result names the field at fault and its
// message; ciNenhum with an empty message means that the filters can be used.
TEST(ValidarFiltrosTeste, ConfereAsFaixasOPeriodoEODocumento) {
  struct {
    const char* Nome;
    std::function<void(TFiltrosRelatorio&)> Ajustar;
    TCampoInvalido Campo;
    const char* Mensagem;
  } casos[] = {
      {"nada preenchido", {}, TCampoInvalido::ciNenhum, ""},
      {"número sem o final", [](TFiltrosRelatorio& f) { f.NumeroDe = 5; }, TCampoInvalido::ciNumero,
       "Nota com registro incompleto"},
      {"número invertido",
       [](TFiltrosRelatorio& f) {
         f.NumeroDe = 9;
         f.NumeroAte = 2;
       },
       TCampoInvalido::ciNumero, "Nota inicial maior que Nota final"},
      {"número de grupo desligado ignorado",
       [](TFiltrosRelatorio& f) {
         // A range whose group is switched off is not looked at, so even the incomplete one set
         // here raises no complaint.
         f.GrupoNumero = false;
         f.NumeroDe = 9;
       },
       TCampoInvalido::ciNenhum, ""},
      {"data sem o início", [](TFiltrosRelatorio& f) { f.DataAte = EncodeDate(2024, 1, 1); }, TCampoInvalido::ciData,
       "Data com registro incompleto"},
      {"data invertida",
       [](TFiltrosRelatorio& f) {
         f.DataDe = EncodeDate(2024, 2, 1);
         f.DataAte = EncodeDate(2024, 1, 31);
       },
       TCampoInvalido::ciData, "Data inicial maior que Data final"},
      {"gráfico sem período",
       [](TFiltrosRelatorio& f) {
         f.Tipo = TTipoRelatorio::trGrafico;
         f.GrupoGrafico = true;
         // Document and series are filled on purpose: they do not make up for the missing period,
         // which is still the error reported.
         f.Documento = "11222333000181";
         f.Serie = "1";
       },
       TCampoInvalido::ciPeriodoVazio, "Informe o período"},
      {"gráfico virando o mês",
       [](TFiltrosRelatorio& f) {
         f.GrupoGrafico = true;
         // In order as dates but not as texts, since "31" sorts after "01". Comparing the typed
         // texts would wrongly refuse this period.
         f.PeriodoDe = "31/01/2024";
         f.PeriodoAte = "01/02/2024";
       },
       TCampoInvalido::ciNenhum, ""},
      {"gráfico invertido",
       [](TFiltrosRelatorio& f) {
         f.GrupoGrafico = true;
         f.PeriodoDe = "01/02/2024";
         f.PeriodoAte = "31/01/2024";
       },
       TCampoInvalido::ciPeriodo, "Data Emissão inicial maior que Data Emissão final"},
      {"gráfico por mês invertido",
       [](TFiltrosRelatorio& f) {
         f.GrupoGrafico = true;
         f.Granularidade = TGranularidade::tgMes;
         // The year decides before the month: January 2025 is later than December 2024, although
         // 01 is less than 12.
         f.PeriodoDe = "01/2025";
         f.PeriodoAte = "12/2024";
       },
       TCampoInvalido::ciPeriodo, "Data Emissão inicial maior que Data Emissão final"},
      {"gráfico por ano sem o final",
       [](TFiltrosRelatorio& f) {
         f.GrupoGrafico = true;
         f.Granularidade = TGranularidade::tgAno;
         f.PeriodoDe = "2024";
       },
       TCampoInvalido::ciPeriodo, "Data Emissão com registro incompleto"},
      {"dia que não existe",
       [](TFiltrosRelatorio& f) {
         f.GrupoGrafico = true;
         // Complete and in the right form, but February has no day 31, so it gets the message for
         // an invalid date and not the one for an incomplete range.
         f.PeriodoDe = "31/02/2024";
         f.PeriodoAte = "31/03/2024";
       },
       TCampoInvalido::ciPeriodo, "Data Emissão inválida"},
      {"CPF", [](TFiltrosRelatorio& f) { f.Documento = "12345678901"; }, TCampoInvalido::ciNenhum, ""},
      {"CNPJ", [](TFiltrosRelatorio& f) { f.Documento = "11222333000181"; }, TCampoInvalido::ciNenhum, ""},
      {"12 caracteres", [](TFiltrosRelatorio& f) { f.Documento = "112223330001"; }, TCampoInvalido::ciDocumento,
       "Registro inválido do Destinatário"},
      {"13 caracteres", [](TFiltrosRelatorio& f) { f.Documento = "1122233300018"; }, TCampoInvalido::ciDocumento,
       "Registro inválido do Destinatário"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // New filters for each case, so a value set by one does not reach the next.
    TFiltrosRelatorio f;
    if (c.Ajustar) c.Ajustar(f);
    const TErroFiltros e = ValidarFiltros(f);
    EXPECT_EQ(e.Campo, c.Campo);
    EXPECT_EQ(e.Mensagem, c.Mensagem);
  }
}

// Builds the statement of each kind from the same typed values, and checks that those values
// travel as parameters and that the statement uses each parameter it is given.
TEST(MontarConsultaTeste, ValoresDigitadosVaoComoParametros) {
  TFiltrosRelatorio f;
  f.Documento = "12345678901";
  // An apostrophe and a second statement: pasted into the text they would change the SQL, bound as
  // a parameter they are just a name that matches nobody.
  f.Usuario = "O'BRIEN; DROP TABLE NOTA";
  f.Serie = "7";
  f.NumeroDe = 123456;
  f.NumeroAte = 654321;
  f.DataDe = EncodeDate(2024, 3, 1);
  f.DataAte = EncodeDate(2024, 3, 31);
  // The kinds are numbered from 0 without gaps, so the loop reaches each of them through its
  // number.
  for (int t = 0; t < QuantidadeTiposRelatorio; ++t) {
    f.Tipo = static_cast<TTipoRelatorio>(t);
    // The chart is the kind that takes its period from PeriodoDe and PeriodoAte, so the group is
    // switched on for it alone.
    f.GrupoGrafico = f.Tipo == TTipoRelatorio::trGrafico;
    f.PeriodoDe = "01/03/2024";
    f.PeriodoAte = "31/03/2024";
    SCOPED_TRACE(TituloRelatorio(f.Tipo));
    const TConsultaRelatorio c = MontarConsulta(f);
    // The series is looked for inside quotes, because a lone 7 could be part of the statement for
    // another reason. "2024" stands for the dates in any format.
    for (const char* digitado : {"12345678901", "O'BRIEN", "123456", "654321", "2024", "'7'"})
      EXPECT_EQ(c.Sql.find(digitado), std::string::npos) << c.Sql;
    // Arranged by name for lookup. Asking for a name that is missing throws, which fails the test
    // for that kind.
    std::map<std::string, QVariant> p(c.Parametros.begin(), c.Parametros.end());
    EXPECT_EQ(p.at("USUARIO").toString(), QStringLiteral("O'BRIEN; DROP TABLE NOTA"));
    EXPECT_EQ(p.at("DOCUMENTO").toString(), QStringLiteral("12345678901"));
    EXPECT_EQ(p.at("NUMERO_INI").toInt(), 123456);
    EXPECT_EQ(p.at("TPAMB").toInt(), 1);
    for (const auto& [nome, valor] : c.Parametros)
      EXPECT_NE(c.Sql.find(":" + nome), std::string::npos) << nome;
  }
}

// The first three cases are stopped by the checks on the filters; the last passes them and its
// query finds nothing. In all four the user gets one message and neither a list nor a chart
// appears.
TEST_F(RelatoriosTeste, JanelaConfereOsFiltrosAntesDeConsultar) {
  Povoar();
  struct {
    const char* Nome;
    int Tipo;
    std::function<void(TFRelatNFe&)> Ajustar;
    const char* Mensagem;
  } casos[] = {
      {"gráfico sem período, mesmo com filtros", 4,
       [](TFRelatNFe& j) {
         // Other filters are given so that the missing period is the sole reason for the refusal.
         Digitar(j.edDocumento, "11222333000181");
         Digitar(j.edSerie, "1");
       },
       "Informe o período"},
      {"documento de 12 caracteres", 0, [](TFRelatNFe& j) { Digitar(j.edDocumento, "112223330001"); },
       "Registro inválido do Destinatário"},
      {"faixa de notas invertida", 0,
       [](TFRelatNFe& j) {
         Digitar(j.edNumeroDe, "9");
         Digitar(j.edNumeroAte, "3");
       },
       "Nota inicial maior que Nota final"},
      {"nada encontrado", 0, [](TFRelatNFe& j) { Digitar(j.edUsuario, "NINGUEM"); }, "Registro não encontrado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The boxes add up during a test, and each case expects exactly one of its own.
    respostas.Limpar();
    // Compared again after the run: an unchanged sum means that nothing was shown.
    const int antes = Listas + Graficos;
    Rodar(c.Tipo, c.Ajustar);
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{c.Mensagem});
    EXPECT_EQ(Listas + Graficos, antes);
  }
}

TEST_F(RelatoriosTeste, EscolherOTipoAjustaOsControles) {
  // One window goes through the whole table. A combo box signals just when its index changes, so
  // each kind in the table differs from the one before it.
  TFRelatNFe j;
  struct {
    int Tipo;
    bool Numero, Data, Grafico, Ordem;
    // Positions in the boxes after the choice: for the order, 0 is by number and 1 by date; for
    // the direction, 0 is sent, 1 received and 2 both.
    int OrdemEscolhida, TipoNFe;
    bool TipoNFeLigado;
  } casos[] = {
      {1, true, true, false, true, 0, 0, true},  {0, true, true, false, true, 0, 0, true},
      {3, true, true, false, false, 1, 2, true}, {4, false, false, true, false, 1, 2, true},
      {5, true, true, false, false, 1, 2, false}, {6, true, true, false, true, 0, 2, false},
      {8, true, true, false, true, 0, 2, false}, {9, true, true, false, true, 0, 0, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Tipo);
    // Typed before each change of kind, so that the empty field afterwards shows that the choice
    // cleared it.
    Digitar(j.edNumeroDe, "12");
    j.cbRelatorio->setCurrentIndex(c.Tipo);
    EXPECT_TRUE(j.edNumeroDe->text().isEmpty());
    EXPECT_EQ(j.gbNumero->isEnabled(), c.Numero);
    EXPECT_EQ(j.gbData->isEnabled(), c.Data);
    EXPECT_EQ(j.gbGrafico->isEnabled(), c.Grafico);
    EXPECT_EQ(j.cbOrdem->isEnabled(), c.Ordem);
    EXPECT_EQ(j.cbOrdem->currentIndex(), c.OrdemEscolhida);
    EXPECT_EQ(j.cbTipoNFe->currentIndex(), c.TipoNFe);
    EXPECT_EQ(j.cbTipoNFe->isEnabled(), c.TipoNFeLigado);
  }
  // The granularity gives the period its mask and empties it; the first field of a range
  // fills an empty second one.
  j.cbRelatorio->setCurrentIndex(4);
  // The second field was empty, so finishing the first one copies its date there.
  Digitar(j.edPeriodoDe, "01/03/2024");
  EXPECT_EQ(j.edPeriodoAte->text(), QStringLiteral("01/03/2024"));
  j.cbGranularidade->setCurrentIndex(1);
  EXPECT_EQ(j.edPeriodoDe->inputMask(), QStringLiteral("99/0000;_"));
  // An empty field still returns the mask's separator, so code that tests for an empty month has
  // to expect "/" and not an empty text.
  EXPECT_EQ(j.edPeriodoDe->text(), QStringLiteral("/"));
  j.cbGranularidade->setCurrentIndex(2);
  EXPECT_EQ(j.edPeriodoDe->inputMask(), QStringLiteral("0000;_"));
  // Only digits in the number, series and document fields (letters too in a CNPJ's).
  j.cbRelatorio->setCurrentIndex(0);
  // Sent as keys, not with setText, because a validator acts on typed characters: the letter is
  // dropped and 12 remains.
  QTest::keyClicks(j.edNumeroDe, "1a2");
  EXPECT_EQ(j.edNumeroDe->text(), QStringLiteral("12"));
  // Letters are accepted and turned into upper case, while the hyphen is refused.
  QTest::keyClicks(j.edDocumento, "ab12-");
  EXPECT_EQ(j.edDocumento->text(), QStringLiteral("AB12"));
}

TEST_F(RelatoriosTeste, SemODireitoNadaEConsultadoNemExportado) {
  Povoar();
  // Right 47 is refused before the window runs, so the single message names it and no list is
  // shown.
  Recusados().insert(47);
  Rodar(0);
  EXPECT_EQ(Listas, 0);
  ASSERT_EQ(respostas.Textos().size(), 1u);
  EXPECT_NE(respostas.Textos()[0].find("Código da função: 47"), std::string::npos);
  // The export commands of a list ask the right too.
  Recusados().clear();
  std::string arquivo;
  TListaRelatorio::EscolherArquivo = [&](QWidget*, const std::string&, const std::string&) {
    // Keeps the name it returns, so an empty arquivo at the end shows that no file name was even
    // asked for.
    return arquivo = pasta.Path("lista.csv");
  };
  AoMostrarLista = [&](TListaRelatorio& l) {
    // The right is withdrawn when the list is already there. The query has passed, and the refusal
    // can come just from the export command.
    Recusados().insert(47);
    auto preview = l.CriarPreview(nullptr);
    // The command is found by its object name; renaming the action would leave a null pointer
    // here.
    preview->findChild<QAction*>(QStringLiteral("acExportarCSV"))->trigger();
  };
  Rodar(0);
  EXPECT_TRUE(arquivo.empty());
  EXPECT_FALSE(fs::exists(pasta.Path("lista.csv")));
}

namespace {

std::string Pdftotext(const std::string& pdf) {
  std::string saida;
  // EXPECT and not ASSERT, because an ASSERT can be used just in functions that return nothing.
  // The final hyphen sends the text to the standard output, from where it is read.
  EXPECT_EQ(ExecutarComando("pdftotext -layout '" + pdf + "' -", &saida), 0) << saida;
  return saida;
}

// Every font pdffonts lists is embedded, as the subset of the glyphs used (and there is one at
// least).
void FontesEmbutidas(const std::string& pdf) {
  // Reads the table that pdffonts prints: a heading, a line of hyphens, then one row per font.
  std::string saida;
  ASSERT_EQ(ExecutarComando("pdffonts '" + pdf + "'", &saida), 0) << saida;
  std::istringstream in(saida);
  std::string linha;
  int fontes = 0;
  bool corpo = false;
  while (std::getline(in, linha)) {
    // The rows of fonts begin after the line of hyphens; what comes before is heading.
    if (linha.rfind("---", 0) == 0) {
      corpo = true;
      continue;
    }
    if (!corpo || Trim(linha).empty()) continue;
    std::istringstream l(linha);
    std::vector<std::string> t{std::istream_iterator<std::string>(l), std::istream_iterator<std::string>()};
    // Makes sure there are enough words to count back from the end in the checks that follow.
    ASSERT_GE(t.size(), 6u) << linha;
    // Counted from the end because a font type can be several words long. The last five words are
    // embedded, subset, unicode and the two numbers of the object, so size - 5 is embedded and
    // size - 4 is subset.
    EXPECT_EQ(t[t.size() - 5], "yes") << linha;
    EXPECT_EQ(t[t.size() - 4], "yes") << linha;
    ++fontes;
  }
  EXPECT_GT(fontes, 0) << saida;
}

}  // namespace

// Writes each kind of list to a PDF and reads its text back, looking for headings, formatted
// values and totals. For the issued notes the four rows give 100.00 + 250.50 + 1234.56 + 50.00 =
// 1.635,06 and the count 004; for the received ones 500 + 40 + 30 + 20 = 590,00.
TEST_F(RelatoriosTeste, PDFDasListasTrazCabecalhoLinhasETotais) {
  Povoar();
  struct {
    int Tipo;
    std::function<void(TFRelatNFe&)> Ajustar;
    std::vector<std::string> Textos;
  } casos[] = {
      {0,
       {},
       {"Sistema Tarvo 3.1 release 7", "EMPRESA TESTE LTDA", "Notas emitidas", "Destinatário", "Raz. Social",
        "PESSOA; FISICA", "250,50", "1.234,56", "Total:", "004", "1.635,06"}},
      {6, {}, {"Notas de entrada", "Emitente", "FORNECEDOR DOIS", "590,00"}},
      {1, {}, {"Notas emitidas canceladas", "Motivo:", "CANCELAMENTO DE NF-E HOMOLOGADO"}},
      {3, {}, {"Estatística diária", "Emitidos:", "Valores:", "10/03/2024", "Total Reg:"}},
      {5,
       [](TFRelatNFe& j) {
         Digitar(j.edNumeroDe, "15");
         Digitar(j.edNumeroAte, "30");
       },
       {"Faixas de notas inutilizadas", "Num. Inicial", "Quebra de sequencia; erro do ERP", "05/03/2024 10:00:00"}},
      {9, {}, {"Carta de Correção", "123.456.789-01", "11.222.333/0001-81", "20/03/2024 14:05:09", "ENVIADO",
               "Corrige a natureza da operacao"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Tipo);
    const std::string pdf = pasta.Path("lista" + std::to_string(c.Tipo) + ".pdf");
    // The file has to be written while the list is being shown, since the list is not available
    // after Rodar returns. The clock is already fixed by then.
    AoMostrarLista = [&](TListaRelatorio& l) { l.GravarPDF(pdf); };
    Rodar(c.Tipo, c.Ajustar);
    const std::string texto = Pdftotext(pdf);
    for (const auto& t : c.Textos) EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    EXPECT_NE(texto.find("02/05/2024 - 12:00:00"), std::string::npos) << texto;
    FontesEmbutidas(pdf);
    const std::string golden = SourceDir() + "/tests/ui/fixtures/lista" + std::to_string(c.Tipo) + ".txt";
    // Both texts go through PalavrasPorLinha before they are compared.
    EXPECT_EQ(PalavrasPorLinha(texto), PalavrasPorLinha(TextoGolden(golden, texto))) << golden;
  }
  // A message box during these runs means that something was refused or failed, so each one is
  // reported as a failure with its text.
  for (const auto& t : respostas.Textos()) ADD_FAILURE() << t;
  // The range 15 to 20 prints as one line: first, last and count.
  const std::string inutilizadas = Pdftotext(pasta.Path("lista5.pdf"));
  // The spaces between columns may vary, so the pattern takes one or more of them and fixes just
  // the values and their order.
  EXPECT_TRUE(std::regex_search(inutilizadas, std::regex(" 15 +20 +6 +05/03/2024 10:00:00"))) << inutilizadas;
}

TEST_F(RelatoriosTeste, CSVIgualEmQualquerFusoHorario) {
  Povoar();
  // Money keeps the decimal point and documents are plain digits here, unlike in the PDF. A value
  // containing the separator goes between quotes, and lines end in CR LF.
  const std::string notas =
      "Número;Série;Emissão;CNPJ - CPF Destinatário;Raz. Social Destinatário;Valor\r\n"
      "1;1;10/03/2024;11222333000181;CLIENTE UM;100.00\r\n"
      "2;1;11/03/2024;12345678901;\"PESSOA; FISICA\";250.50\r\n"
      "5;2;12/03/2024;11222333000181;CLIENTE UM;1234.56\r\n"
      "6;1;01/04/2024;11222333000181;CLIENTE UM;50.00\r\n";
  // The inverted range is absent. The moment 23:30:15 is the one that a shift of zone would push
  // into another day.
  const std::string inutilizadas =
      "Num. Inicial;Num. Final;Qtde.;Inutilizado;Justificativa\r\n"
      "10;20;11;05/03/2024 10:00:00;\"Quebra de sequencia; erro do ERP\"\r\n"
      "30;32;3;07/03/2024 23:30:15;Numeracao pulada no sistema\r\n"
      "100;100;1;04/03/2024 08:00:00;Nota unica inutilizada\r\n";
  // Here the documents do carry their mask, and note 1 appears once, with its second letter.
  const std::string cartas =
      "Num. NFe;Seq.;DT Correção;Série;Protocolo;Cnpj;Razão Social;Emissão;Tipo;Correção\r\n"
      "1;2;20/03/2024 14:05:09;1;135240000002;11.222.333/0001-81;CLIENTE UM;10/03/2024;ENVIADO;Corrige o peso "
      "liquido\r\n"
      "2;1;20/03/2024 14:05:09;1;135240000003;123.456.789-01;\"PESSOA; FISICA\";11/03/2024;ENVIADO;Corrige a "
      "natureza da operacao\r\n";
  for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    // Lives for one turn of the loop, so the earlier zone is back before the next one is set.
    TFusoHorario fuso(tz);
    for (const auto& [tipo, esperado] : {std::pair{TTipoRelatorio::trNotasEmitidas, notas},
                                         std::pair{TTipoRelatorio::trInutilizadas, inutilizadas},
                                         std::pair{TTipoRelatorio::trCartaCorrecao, cartas}}) {
      TFiltrosRelatorio f;
      f.Tipo = tipo;
      // The window leaves the order by date selected for this kind. The rows are still expected by
      // first number, 10, 30 and 100, although the last has the earliest date.
      if (tipo == TTipoRelatorio::trInutilizadas) f.Ordem = TOrdemRelatorio::toData;
      TListaRelatorio l(tipo);
      // The list is filled directly from the statement, without the window, so the loop measures
      // the query and the CSV alone.
      ASSERT_TRUE(l.FncPopularRegistro(MontarConsulta(f)));
      EXPECT_EQ(l.GerarCSV(), esperado);
      const std::string arquivo = pasta.Path("lista.csv");
      l.GravarCSV(arquivo);
      // Reading the file back shows that writing it changed nothing, line ends included.
      EXPECT_EQ(ReadTestFile(arquivo), esperado);
    }
  }
}

TEST_F(RelatoriosTeste, PreviaExportaPDFECSVERetratos) {
  Povoar();
  std::vector<std::string> pedidos;
  // Replaces the dialog that asks for a file: notes the suggested name and sends the file to the
  // test's folder under that name.
  TListaRelatorio::EscolherArquivo = [&](QWidget*, const std::string& sugestao, const std::string&) {
    pedidos.push_back(sugestao);
    return pasta.Path(sugestao);
  };
  std::string csv;
  AoMostrarLista = [&](TListaRelatorio& l) {
    auto preview = l.CriarPreview(nullptr);
    preview->resize(1100, 800);
    preview->show();
    // Lets the window lay itself out and paint before it is photographed.
    QCoreApplication::processEvents();
    Retratar(*preview, "previa-" + std::to_string(static_cast<int>(l.Tipo())));
    preview->findChild<QAction*>(QStringLiteral("acExportarPDF"))->trigger();
    preview->findChild<QAction*>(QStringLiteral("acExportarCSV"))->trigger();
    // Taken from the same list that was just exported, to be compared with the file. Each later
    // run replaces it, so the comparison comes before the next Rodar.
    csv = l.GerarCSV();
  };
  Rodar(0);
  // Each export asks once, the PDF first. The suggestion is the title with underscores for spaces
  // and the extension of the format.
  EXPECT_EQ(pedidos, (std::vector<std::string>{"Notas_emitidas.pdf", "Notas_emitidas.csv"}));
  EXPECT_EQ(ReadTestFile(pasta.Path("Notas_emitidas.csv")), csv);
  EXPECT_NE(Pdftotext(pasta.Path("Notas_emitidas.pdf")).find("CLIENTE UM"), std::string::npos);
  // These two runs repeat the pictures and exports for the correction letters and the daily
  // statistics; a message box in either would be reported below.
  Rodar(9);
  Rodar(3);
  AoMostrarGrafico = [](TFChartNFe& g) {
    g.resize(1000, 640);
    g.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(g.DBChart1->isVisible());
    Retratar(g, "grafico");
  };
  Rodar(4, [](TFRelatNFe& j) {
    j.cbGranularidade->setCurrentIndex(0);
    Digitar(j.edPeriodoDe, "01/03/2024");
    Digitar(j.edPeriodoAte, "30/04/2024");
  });
  EXPECT_EQ(Graficos, 1);
  for (const auto& t : respostas.Textos()) ADD_FAILURE() << t;
  // The window itself is pictured too, outside Rodar, which never shows it.
  TFRelatNFe janela;
  janela.show();
  QCoreApplication::processEvents();
  Retratar(janela, "janela");
}

TEST_F(RelatoriosTeste, ResumosMostramSaidasDepoisEntradasDoPeriodo) {
  Povoar();
  // Nota does not fill DTENTRADA, and the summaries select by it. Copying the issue date lets the
  // cases use the known dates.
  Executar("UPDATE NOTA SET DTENTRADA = EMISSAO");
  // The summaries take no filters from a window; the queries below expect environment 1.
  WebService.Ambiente = 1;
  struct {
    const char* Nome;
    TDateTime De, Ate;
    const char* OndeSaida;
    const char* OndeEntrada;
  } casos[] = {
      {"com as duas", EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 15),
       "ENV_REC = 'E' AND DTENTRADA BETWEEN '2024-03-10' AND '2024-03-15'",
       "ENV_REC = 'R' AND DTENTRADA BETWEEN '2024-03-10' AND '2024-03-15'"},
      {"sem recebidas", EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30),
       "ENV_REC = 'E' AND DTENTRADA BETWEEN '2024-04-01' AND '2024-04-30'",
       "ENV_REC = 'R' AND DTENTRADA BETWEEN '2024-04-01' AND '2024-04-30'"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    std::vector<std::string> titulos;
    std::vector<std::vector<std::string>> linhas;
    std::vector<std::string> paginas;
    TDMReport dm;
    // Called once for each summary. The number of titles collected so far names the files, so the
    // sent notes become resumo1 and the received ones resumo2.
    dm.Mostrar = [&](TListaRelatorio& r) {
      titulos.push_back(r.Titulo);
      linhas.push_back(Serializar(r.Linhas(), {"NUMERO", "SERIE", "CNPJ", "RAZAO"}));
      // Set before the PDF is written, so that a printed date does not depend on the day of the
      // run.
      r.Agora = [] { return EncodeDate(2024, 5, 2); };
      const std::string pdf = pasta.Path("resumo" + std::to_string(titulos.size()) + ".pdf");
      r.GravarPDF(pdf);
      paginas.push_back(Pdftotext(pdf));
      // The first case's two summaries against their golden texts.
      if (&c == &casos[0]) {
        const std::string golden = SourceDir() + "/tests/ui/fixtures/resumo" + std::to_string(titulos.size()) + ".txt";
        EXPECT_EQ(PalavrasPorLinha(paginas.back()), PalavrasPorLinha(TextoGolden(golden, paginas.back()))) << golden;
      }
    };
    // The second case has just note 6 in April and no received notes. Its second summary must
    // still be produced, with its title but without rows.
    dm.ReportResumo(c.De, c.Ate);
    // Stops the test unless there are exactly these two titles in this order, which the accesses
    // to index 0 and 1 below rely on.
    ASSERT_EQ(titulos, (std::vector<std::string>{"Resumo das notas fiscais de Saída", "Resumo das notas fiscais de entrada"}));
    auto colunas = [](const std::string& d, const std::string& nome) {
      return "NUMERO || '|' || SERIE || '|' || " + DocumentoMascarado(d) + " || '|' || " + nome;
    };
    // Neither protocol nor situation is asked for here, so the first case also lists the denied
    // note 4 and note 8 without a protocol. By series and then number the sent notes come as 1, 2,
    // 3, 4, 8 and then 5, which is in series 2.
    EXPECT_EQ(Juntar(linhas[0]), Juntar(Isql("SELECT " + colunas("CNPJ_DESTINATARIO", "RAZAO_DESTINATARIO") +
                                             " FROM NOTA WHERE TPAMB = 1 AND " + c.OndeSaida + " ORDER BY SERIE, NUMERO")));
    EXPECT_EQ(Juntar(linhas[1]), Juntar(Isql("SELECT " + colunas("CNPJ_EMITENTE", "RAZAO_EMITENTE") +
                                             " FROM NOTA WHERE TPAMB = 1 AND " + c.OndeEntrada + " ORDER BY SERIE, NUMERO")));
    const std::string periodo = "Periodo de " + FormatDateTime("dd/mm/yyyy", c.De) + " até " + FormatDateTime("dd/mm/yyyy", c.Ate);
    EXPECT_NE(paginas[0].find(periodo), std::string::npos) << paginas[0];
    EXPECT_NE(paginas[0].find("Notas Fiscais de Saída"), std::string::npos) << paginas[0];
    EXPECT_NE(paginas[1].find("Notas Fiscais de Entrada"), std::string::npos) << paginas[1];
  }
  EXPECT_TRUE(respostas.Textos().empty());
}

}  // namespace tarvo::teste
