// The print routines' decisions (copies, layout, PDF folder) and the statuses of a print job,
// with a stand-in print-out over a note stored in a database made for the test.
#include "core/documents/Impressao.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/ConfiguracaoImpressao.h"
#include "core/base/IniFile.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/ImpressaoCCe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/EmissorTeste.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"

namespace tarvo {
namespace {

using teste::kEmissorTeste;

// Three routines checked from tables: the number of copies, the DANFE layout and the PDF folder.
// None of them needs a database, so this test runs without the fixture used further down.
TEST(ImpressaoRegras, CopiesLayoutAndFolders) {
  struct TCopias {
    bool FS;
    int Configuradas;
    bool Preview, SemImpressao, PeloMenosUma;
    int Esperadas;
  };
  // FS turns one configured copy into two, but not under preview, where it stays at one.
  // SemImpressao brings the count down to zero even when a copy is configured, and PeloMenosUma
  // then lifts zero back to one: 1 configured with both flags gives 1, and 0 configured with
  // PeloMenosUma alone also gives 1.
  const TCopias copias[] = {
      {false, 1, false, false, false, 1}, {false, 3, false, false, false, 3}, {true, 1, false, false, false, 2},
      {true, 1, true, false, false, 1},   {false, 1, true, true, false, 0},   {false, 1, false, true, true, 1},
      {false, 0, false, false, true, 1},  {false, 0, false, false, false, 0},
  };
  for (const TCopias& c : copias) {
    SCOPED_TRACE(std::to_string(c.Configuradas) + (c.FS ? " FS" : "") + (c.Preview ? " preview" : "") +
                 (c.SemImpressao ? " sem" : "") + (c.PeloMenosUma ? " uma" : ""));
    EXPECT_EQ(CopiasImpressao(c.FS, c.Configuradas, c.Preview, c.SemImpressao, c.PeloMenosUma), c.Esperadas);
  }
  using T = TZUReTipoImpressao;
  // TpImp goes in as the third argument of TipoDANFEDaNota. The fourth is tiSimplificado in every
  // call, so a row that expects tiSimplificado shows that the fourth argument was chosen.
  struct TLayout {
    const char* EnvRec;
    int Tipo;
    T TpImp, Esperado;
  };
  // For "E" the Tipo decides and TpImp is ignored: 0 gives portrait although the row passes
  // landscape, 1, 5 and 7 give landscape, and 2 takes the fourth argument. For "R" the TpImp
  // passed in comes back whatever the Tipo, so R with 2 stays portrait. Another letter falls to
  // the fourth argument.
  const TLayout layouts[] = {
      {"E", 0, T::tiPaisagem, T::tiRetrato},     {"E", 1, T::tiRetrato, T::tiPaisagem},
      {"E", 2, T::tiRetrato, T::tiSimplificado}, {"E", 5, T::tiRetrato, T::tiPaisagem},
      {"E", 7, T::tiRetrato, T::tiPaisagem},     {"R", 0, T::tiPaisagem, T::tiPaisagem},
      {"R", 2, T::tiRetrato, T::tiRetrato},      {"X", 0, T::tiRetrato, T::tiSimplificado},
  };
  for (const TLayout& l : layouts) {
    SCOPED_TRACE(std::string(l.EnvRec) + std::to_string(l.Tipo));
    EXPECT_EQ(TipoDANFEDaNota(l.EnvRec, l.Tipo, l.TpImp, T::tiSimplificado), l.Esperado);
  }
  // PastaPDF is not given the issuer, so this global must be set first: a document number equal to
  // it goes under nfe_saida, another one under nfe_entrada.
  Emitente.CNPJCPF = kEmissorTeste;
  // Half an hour before midnight, so a shift to a later zone would show up as folder 06 instead of
  // 05.
  const TDateTime emissao = EncodeDateTime(2024, 3, 5, 23, 30, 0);
  // The base folder is passed once without and once with a final slash, and both must give a
  // single slash before the next part.
  EXPECT_EQ(PastaPDF("/arqs/arqs_producao", "danfe", kEmissorTeste, emissao), "/arqs/arqs_producao/nfe_saida/danfe/2024/03/05");
  EXPECT_EQ(PastaPDF("/arqs/arqs_producao/", "dancte", "99888777000166", emissao),
            "/arqs/arqs_producao/nfe_entrada/dancte/2024/03/05");
}

// The print-out stand-in: the printers it reports, and which step refuses.
class TImpressaoFalsa : public IImpressaoDFe {
public:
  // Left empty, it plays a machine with no printer. The default printer's index in the tests below
  // refers to positions in this list.
  std::vector<std::string> Instaladas;
  // The two refusals are independent, so a case can fail the job, the PDF, both or neither.
  bool RecusarImpressao = false, RecusarPDF = false;
  // One entry for each accepted call of Imprimir. Copies arrive as separate calls, so two copies
  // on printer B leave {"B", "B"}.
  std::vector<std::string> Trabalhos;
  std::vector<std::string> Impressoras() override { return Instaladas; }
  void Imprimir(const TConfiguracaoDANFE&, const std::string& impressora) override {
    // Thrown before the push_back, so a refused job leaves no entry in Trabalhos.
    if (RecusarImpressao) throw EZUReException("Impressora sem papel");
    Trabalhos.push_back(impressora);
  }
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override {
    if (RecusarPDF) throw EZUReException("Disco cheio");
    // No file is written. With PathPDF "/pdf" the result is "/pdf/nota.pdf", the very text the
    // expected histories quote.
    return c.PathPDF + "/nota.pdf";
  }
};

// Gives each test a database of its own and the issuer settings. A test stores a note with
// NotaArmazenada, works on it while it is open, and closes it with Nota_Close.
class ImpressaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The database comes first because the return folder set below lies inside its Pasta.
    banco = std::make_unique<teste::TBancoTeste>("impressao", "[WebService]\nAmbiente=1\n");
    Emitente.CNPJCPF = kEmissorTeste;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Geral.FormaEmissao = 1;
  }
  // Dropped here and not left to the destructor, so the database goes while caixas and the other
  // members still exist.
  void TearDown() override { banco.reset(); }

  // A stored note, open, with its document given to the saves.
  void NotaArmazenada(int numero) {
    TDadosDocumento d;
    // The number fills two places, padded to 9 and to 8 digits, so a different number gives a
    // different key. With a 14-digit issuer the part after "NFe" has 6+14+5+9+1+8+1 = 44
    // characters. The final 0 is fixed, not calculated.
    d.Id = "NFe352403" + kEmissorTeste + "55001" + IntToStrZero(numero, 9) + "1" + IntToStrZero(numero, 8) + "0";
    d.Serie = 1;
    d.Numero = numero;
    d.dEmi = EncodeDateTime(2024, 3, 5, 10, 0, 0);
    d.EmitCNPJCPF = kEmissorTeste;
    d.XMLOriginal = "<NFe/>";
    // Cuts off the three letters "NFe". The bare key is what Nota_Open and the history lookup
    // take.
    chave = d.Id.substr(3);
    Nota_Open(chave);
    // Stores the note with status 25, which is why the expected histories below start with 25. A
    // failed ASSERT inside a helper leaves only the helper, and the calling test goes on.
    ASSERT_TRUE(Nota_Gravar(d, 25, "", 55, 0));
    // Kept in the fixture because the DocumentoCarregado callbacks set by the tests return it when
    // a status is saved.
    documento = d;
  }
  // Looks up by chave, so it gives the history of the note stored last.
  std::string Historia() { return teste::HistoriaNota(chave); }

  std::unique_ptr<teste::TBancoTeste> banco;
  std::string chave;
  TDadosDocumento documento;
  teste::TCaixasGravadas caixas;
};

TEST_F(ImpressaoTest, StatusesFollowWhatTheJobReallyDid) {
  struct TCaso {
    const char* Nome;
    std::vector<std::string> Instaladas;
    bool RecusarImpressao, RecusarPDF;
    int Copias;
    std::string Impressora;
    // Position in Instaladas of the printer to use when the name is empty or unknown; -1 means
    // there is no default.
    int IndicePadrao;
    std::string Historia;                  // after the stored 25
    std::vector<std::string> Trabalhos;
    bool Levanta;
    // Has a default so that rows can leave it out; only the preview row sets it.
    bool Preview = false;
  };
  // 40 is logged when the job or the PDF came through, then 45 if nothing failed or 41 with the
  // reason if one did. When both fail there is 41 alone, with the printer's reason and not the
  // PDF's. Without a printer asked for or installed, a saved PDF repeats 25 with a note, unless
  // preview is on: then the job goes out with an empty name and ends in 45. Zero copies log
  // nothing.
  const TCaso casos[] = {
      {"impressa e PDF", {"A", "B"}, false, false, 2, "B", 0, "25 40 45", {"B", "B"}, false},
      {"nome desconhecido vai para a padrão", {"A", "B"}, false, false, 1, "Z", 0, "25 40 45", {"A"}, false},
      {"sem padrão: a do sistema", {"A"}, false, false, 1, "", -1, "25 40 45", {""}, false},
      {"sem impressora alguma: só o PDF", {}, false, false, 1, "A", 0,
       "25 40 41(Erro ao procurar a impressora A, verifique o driver está instalado corretamente para essa "
       "impressora!\rNenhuma impressora instalada)", {}, false},
      {"nenhuma pedida nem instalada: o PDF, a nota segue 25", {}, false, false, 1, "", -1,
       "25 25(Sem impressora pedida nem instalada, DANFE só em PDF: /pdf/nota.pdf)", {}, false},
      {"nenhuma pedida nem instalada, PDF falhou", {}, false, true, 1, "", -1, "25 41(Disco cheio)", {}, false},
      {"sem impressora, visualização e PDF", {}, false, false, 1, "", -1, "25 40 45", {""}, false, true},
      {"recusada, PDF gravado", {"A"}, true, false, 1, "", 0, "25 40 41(Impressora sem papel)", {}, false},
      {"recusada e sem PDF", {"A"}, true, true, 1, "", 0, "25 41(Impressora sem papel)", {}, false},
      {"impressa, PDF falhou", {"A"}, false, true, 1, "", 0, "25 40 41(Disco cheio)", {"A"}, false},
      {"sem cópias: só o PDF", {}, false, false, 0, "", 0, "25", {}, false},
  };
  int numero = 0;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // A new number for each case means a new key, so the history of one case never mixes with the
    // last.
    NotaArmazenada(++numero);
    TImpressaoFalsa falsa;
    falsa.Instaladas = c.Instaladas;
    falsa.RecusarImpressao = c.RecusarImpressao;
    falsa.RecusarPDF = c.RecusarPDF;
    TConfiguracaoDANFE danfe;
    danfe.PathPDF = "/pdf";
    danfe.MostraPreview = c.Preview;
    // The saves read the document given here.
    dmNfe->DocumentoCarregado = [this](int) { return std::optional<TDadosDocumento>(documento); };
    if (c.Levanta) {
      try {
        ExecutarImpressao(falsa, danfe, c.Copias, c.Impressora, c.IndicePadrao, 55);
        ADD_FAILURE() << "sem erro";
      } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao procurar a impressora A, verifique o driver", 0), 0u) << e.what();
      }
    } else {
      const TResultadoImpressao r = ExecutarImpressao(falsa, danfe, c.Copias, c.Impressora, c.IndicePadrao, 55);
      // The PDF is attempted in every row, even with zero copies or after a refused job, so its
      // path is empty only when the PDF step itself failed.
      EXPECT_EQ(r.ArquivoPDF.empty(), c.RecusarPDF);
      // Entregue depends on the job alone: a printed note whose PDF failed still counts as
      // delivered, and a saved PDF without a job does not.
      EXPECT_EQ(r.Entregue, !c.Trabalhos.empty());
    }
    EXPECT_EQ(Historia(), c.Historia);
    EXPECT_EQ(falsa.Trabalhos, c.Trabalhos);
    Nota_Close();
  }
  // The streamed front() runs only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

// With no printer asked for nor installed, the history names the print-out of the document's
// model.
TEST_F(ImpressaoTest, TheHistoryNamesThePrintOutOfTheModel) {
  // Several models share one name: 57, 67 and 64 all read DACTE. The stored document stays the
  // same kind in every row, so the name can come only from the model passed to ExecutarImpressao.
  const struct {
    int Modelo;
    const char* Nome;
  } casos[] = {{55, "DANFE"}, {65, "DANFC-e"}, {57, "DACTE"}, {67, "DACTE"}, {64, "DACTE"}, {58, "DAMDFE"}};
  int numero = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Modelo);
    NotaArmazenada(++numero);
    dmNfe->DocumentoCarregado = [this](int) { return std::optional<TDadosDocumento>(documento); };
    TImpressaoFalsa falsa;
    TConfiguracaoDANFE configuracao;
    configuracao.PathPDF = "/pdf";
    // Empty name, index -1 and no installed printer together lead to the second 25, the only
    // status text that carries the print-out's name.
    ExecutarImpressao(falsa, configuracao, 1, "", -1, c.Modelo);
    EXPECT_EQ(Historia(), "25 25(Sem impressora pedida nem instalada, " + std::string(c.Nome) + " só em PDF: /pdf/nota.pdf)");
    Nota_Close();
  }
}

// The text pdftotext reads in a PDF; empty when it fails.
std::string TextoPDF(const std::string& pdf) {
  std::string saida;
  // The quotes keep a path with blanks in one piece, which the PDFs named after test cases need.
  // The final dash sends the text to standard output.
  FILE* p = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
  if (!p) return saida;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
  // A failing exit code discards whatever was read, so a caller's search fails instead of matching
  // half a text.
  return pclose(p) == 0 ? saida : std::string();
}

TEST_F(ImpressaoTest, CorrectionLetterPrintsInItsOwnLayout) {
  NotaArmazenada(7);
  // Read while the note is still open; the letters inserted below refer to it by this ID.
  const int notaId = DmDao->cdsNota.FieldByName("ID").AsInteger();
  Nota_Close();
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(q.prepare("INSERT INTO NOTACCE (CCE_ID, NOTA_ID, CCE_SEQUENCIA, CCE_TEXTO, CCE_PROTOCOLO) "
                        "VALUES (?, ?, ?, ?, ?)"));
  // Letter 1 has a protocol and letter 2 has none. Values are bound in the order of the question
  // marks and again for every exec, with seq serving as both CCE_ID and CCE_SEQUENCIA.
  for (int seq : {1, 2}) {
    q.addBindValue(seq);
    q.addBindValue(notaId);
    q.addBindValue(seq);
    q.addBindValue(QString::fromUtf8(seq == 1 ? "Onde se lê RUA A leia-se RUA B" : "Sem protocolo"));
    q.addBindValue(seq == 1 ? QVariant(QStringLiteral("135240000012345")) : QVariant(QString()));
    ASSERT_TRUE(q.exec()) << DeQString(q.lastError().text());
  }
  const std::string pdf = banco->Pasta + "/cce/" + chave + "-cce.pdf";
  std::filesystem::create_directories(banco->Pasta + "/cce");
  // This letter has no stored answer from the authority, so the time printed, 14:07:09, is the one
  // passed in here.
  ImprimirCCe(notaId, 1, pdf, EncodeDateTime(2024, 3, 5, 14, 7, 9), false);
  const std::string texto = TextoPDF(pdf);
  for (const std::string& t : {std::string("Carta de Correção Eletrônica - CCe"), chave,
                               std::string("135240000012345"), std::string("05/03/2024 - 14:07:09"),
                               std::string("RUA A leia-se RUA B")})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;

  // Sequence 9 does not exist and sequence 2 has no protocol. Each is tried aloud, where the exact
  // message is expected, and quietly, where nothing may be thrown.
  struct TCaso {
    const char* Nome;
    int Sequencia;
    bool Silencioso;
    std::string Erro;  // empty: prints
  } casos[] = {
      {"not found", 9, false, "Erro ao abrir registro da carta de correção, entre em contato com o suporte técnico"},
      {"not found, quiet", 9, true, ""},
      {"no protocol", 2, false, "Esta carta não possui protocolo de autorização"},
      {"no protocol, quiet", 2, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Named after the case, so a file left by one case cannot satisfy the check of another.
    const std::string arquivo = banco->Pasta + "/cce/" + c.Nome + ".pdf";
    try {
      ImprimirCCe(notaId, c.Sequencia, arquivo, 0, c.Silencioso);
      // Reached only when nothing was thrown, so a case that expects a message fails here.
      EXPECT_TRUE(c.Erro.empty());
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), c.Erro);
    }
    // Quiet mode treats the two problems differently: a letter without protocol is still printed,
    // while a missing letter leaves no file. Aloud, neither leaves one.
    EXPECT_EQ(std::filesystem::exists(arquivo), c.Sequencia == 2 && c.Silencioso);
  }
}

// Whitespace runs as one blank, so that paragraphs wrapped by the layout compare whole.
std::string SemQuebras(const std::string& texto) {
  std::string s;
  for (char c : texto) {
    // The form feed is included because pdftotext ends each page with one.
    const bool branco = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    // A blank is added only after a non-blank, so "a \n b" becomes "a b" and leading blanks
    // vanish. One blank may remain at the end, which does not matter to a search.
    if (!branco) s += c;
    else if (!s.empty() && s.back() != ' ') s += ' ';
  }
  return s;
}

TEST_F(ImpressaoTest, CorrectionLetterShowsIssuerWarningsAndTheAuthoritysTime) {
  NotaArmazenada(8);
  const int notaId = DmDao->cdsNota.FieldByName("ID").AsInteger();
  Nota_Close();
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE NOTA SET CNPJ_DESTINATARIO = '12345678909', "
                                    "RAZAO_DESTINATARIO = 'CLIENTE TESTE' WHERE ID = %1").arg(notaId)))
      << DeQString(q.lastError().text());
  // 14:07:09 at -03:00 is 17:07:09 in UTC and 02:07:09 of the next day in Tokyo, so a conversion
  // to the machine's zone would change the printed text.
  const std::string xml =
      "<procEventoNFe><evento/><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat>"
      "<dhRegEvento>2024-03-05T14:07:09-03:00</dhRegEvento><nProt>135240000000002</nProt></infEvento>"
      "</retEvento></procEventoNFe>";
  ASSERT_TRUE(q.prepare("INSERT INTO NOTACCE (CCE_ID, NOTA_ID, CCE_SEQUENCIA, CCE_TEXTO, CCE_PROTOCOLO, CCE_XML) "
                        "VALUES (?, ?, ?, ?, ?, ?)"));
  for (int seq : {1, 2, 3}) {
    q.addBindValue(seq);
    q.addBindValue(notaId);
    q.addBindValue(seq);
    q.addBindValue(QString::fromUtf8("Onde se lê RUA A leia-se RUA B"));
    // The third letter was never protocolled: the second stays the latest.
    q.addBindValue(seq == 3 ? QVariant(QString()) : QVariant(QString::fromStdString("13524000000000" + std::to_string(seq))));
    // Only letter 2 gets the authority's answer, so only its print-out can show the time of
    // registration.
    q.addBindValue(seq == 2 ? QVariant(QString::fromStdString(xml)) : QVariant(QString()));
    ASSERT_TRUE(q.exec()) << DeQString(q.lastError().text());
  }
  // The length of the document number picks the label: 14 digits print as CNPJ, 11 as CPF, and 13
  // fall to CPF with a plain 0. In the received row the settings hold a CPF but a CNPJ is
  // expected, which proves that the settings were not used.
  struct TCaso {
    const char* Nome;
    int Sequencia;
    std::string Documento;
    std::string Rotulo, Formatado;  // what the issuer block shows
    bool Avisos;
    bool Recebida;  // the issuer comes from the note's own document, not from the settings
  } casos[] = {
      {"latest, CNPJ", 2, "11222333000181", "CNPJ:", "11.222.333/0001-81", false, false},
      {"older, CPF", 1, "12345678909", "CPF:", "123.456.789-09", true, false},
      {"latest, 13 digits", 2, "1122233300018", "CPF:", "0", false, false},
      {"received", 2, "12345678909", "CNPJ:", "58.716.523/0001-19", false, true},
  };
  // UTC, two zones behind it and one ahead, so a shift in either direction would be noticed.
  const char* zonas[] = {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"};
  // Copied into a string because a later setenv may invalidate the pointer getenv returns. Unset
  // and empty both become an empty string here.
  const std::string tzAntes = std::getenv("TZ") ? std::getenv("TZ") : "";
  std::filesystem::create_directories(banco->Pasta + "/cce");
  for (const auto& c : casos) {
    // The settings are rewritten for each case and saved with UpdateFile before the first print,
    // since the issuer block is expected to show these values and not the number SetUp put in
    // Emitente.
    TIniFile ini(ArquivoIni());
    ini.WriteString("Emitente", "CNPJ", c.Documento);
    ini.WriteString("Emitente", "RazaoSocial", "EMPRESA TESTE LTDA");
    ini.WriteString("Emitente", "Logradouro", "RUA DAS FLORES");
    ini.WriteString("Emitente", "Numero", "100");
    ini.WriteString("Emitente", "Bairro", "CENTRO");
    ini.WriteString("Emitente", "CEP", "01001000");
    ini.WriteString("Emitente", "Cidade", "SAO PAULO");
    ini.WriteString("Emitente", "UF", "SP");
    ini.UpdateFile();
    // This update is not undone, so the received case has to stay last: a row after it would still
    // find the note marked R.
    if (c.Recebida) {
      QSqlQuery u(DmConnect->dbxConexao.Banco());
      ASSERT_TRUE(u.prepare("UPDATE NOTA SET ENV_REC = 'R', FILE_XML = ? WHERE ID = ?"));
      u.addBindValue(QString::fromStdString(teste::ReadTestFile(teste::SharedPath("fixtures/nfe/NFe.xml"))));
      u.addBindValue(notaId);
      ASSERT_TRUE(u.exec()) << DeQString(u.lastError().text());
    }
    // The settings' issuer, or the received note's (its postcode read as a number).
    const std::vector<std::string> emitente =
        c.Recebida ? std::vector<std::string>{"FIMATEC TEXTIL LTDA", "RUA DOS PATRIOTAS,897 - IPIRANGA",
                                              "4207040 - Sao Paulo - SP"}
                   : std::vector<std::string>{"EMPRESA TESTE LTDA", "RUA DAS FLORES,100 - CENTRO",
                                              "01001000 - SAO PAULO - SP"};
    for (const char* tz : zonas) {
      SCOPED_TRACE(std::string(c.Nome) + " " + tz);
      ::setenv("TZ", tz, 1);
      ::tzset();
      // Only the first letter of the zone goes into the name. The three zones starting with A
      // write the same file in turn, each read before the next print, while the U file keeps the
      // UTC print-out for the font check below.
      const std::string pdf = banco->Pasta + "/cce/" + c.Nome + tz[0] + ".pdf";
      // The date passed is 0, so a time on the page can come only from the stored answer.
      ImprimirCCe(notaId, c.Sequencia, pdf, 0, false);
      const std::string texto = TextoPDF(pdf);
      const std::string corrido = SemQuebras(texto);
      // Dots and slashes are escaped to match literally: 11.222.333/0001-81 becomes
      // 11\.222\.333\/0001-81. The pattern must end at a line break, so the expected "0" matches
      // only a lone zero, and the search therefore uses the raw text and not the joined one.
      const std::regex documento(c.Rotulo + "\\s+" + std::regex_replace(c.Formatado, std::regex("[./]"), "\\$&") +
                                 "\\s*\\n");
      EXPECT_TRUE(std::regex_search(texto, documento)) << texto;
      if (c.Rotulo == "CPF:") {
        EXPECT_EQ(texto.find("CNPJ:"), std::string::npos);
      }
      for (const std::string& t : emitente) EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
      // Searched in the joined text because the layout wraps the long paragraphs at places the
      // test does not fix.
      for (const std::string& t :
           {chave, "13524000000000" + std::to_string(c.Sequencia),
            std::string("Retificações a serem consideradas"), std::string("Tipo Evento 110110"),
            std::string("Sequência " + std::to_string(c.Sequencia)), std::string("Órgão 35"),
            std::string("Onde se lê RUA A leia-se RUA B"), std::string("Destinatário: 123.456.789-09 - CLIENTE TESTE"),
            std::string("A Carta de Correção é disciplinada pelo parágrafo 1o-A do art. 7o do Convênio S/N, de 15 de "
                        "dezembro de 1970 e pode ser utilizada para regularização de erro ocorrido na emissão de "
                        "documento fiscal, desde que o erro não esteja relacionado com:"),
            std::string("I – as variáveis que determinam o valor do imposto tais como: base de cálculo, alíquota, "
                        "diferença de preço, quantidade, valor da operação ou da prestação."),
            std::string("II - a correção de dados cadastrais que implique mudança do remetente ou do destinatário."),
            std::string("III - a data de emissão ou de saída.")})
        EXPECT_NE(corrido.find(t), std::string::npos) << t << "\n" << texto;
      // Comparing with == checks both directions: the warning must be there for the older letter
      // and absent for the latest.
      EXPECT_EQ(corrido.find("Atenção ....") != std::string::npos, c.Avisos) << texto;
      EXPECT_EQ(corrido.find("Sem Validade Fiscal") != std::string::npos, c.Avisos) << texto;
      // The authority's time as it wrote it; the older letter's answer was not stored.
      EXPECT_EQ(corrido.find("Emitido: 05/03/2024 - 14:07:09") != std::string::npos, c.Sequencia == 2) << texto;
    }
    // Every font the page uses travels in the file.
    const std::string pdf = banco->Pasta + "/cce/" + c.Nome + "U.pdf";
    FILE* p = popen(("pdffonts '" + pdf + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string fontes;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) fontes.append(buf, n);
    ASSERT_EQ(pclose(p), 0);
    std::istringstream linhas(fontes);
    std::string linha;
    int contadas = 0;
    // The first two lines of the pdffonts table are its headings and the dashes under them, hence
    // the skip while i is below 2.
    for (int i = 0; std::getline(linhas, linha); ++i) {
      if (i < 2 || Trim(linha).empty()) continue;
      ++contadas;
      // Read from the end of the line, because font names and types may contain blanks: three
      // yes/no columns, then two object numbers. The first of the three says whether the font is
      // embedded, and it must be yes.
      EXPECT_TRUE(std::regex_search(linha, std::regex("\\s(yes)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))) << linha;
    }
    // Without this, a table with no fonts would pass, as the loop would have checked nothing.
    EXPECT_GT(contadas, 0) << fontes;
  }
  // The zone belongs to the whole process, so it is put back for the tests that follow; tzset
  // makes the C library read it again.
  if (tzAntes.empty()) ::unsetenv("TZ");
  else ::setenv("TZ", tzAntes.c_str(), 1);
  ::tzset();
}

TEST(ImpressaoRotinas, PrinterListAndEnvironmentFolders) {
  auto falsa = std::make_shared<TImpressaoFalsa>();
  // "A" appears twice on purpose: the search is expected to return the last match, 2, and not 0.
  falsa->Instaladas = {"A", "B", "A"};
  DefinirImpressaoDANFE(falsa);
  EXPECT_EQ(IndiceImpressora("A"), 2);
  EXPECT_EQ(IndiceImpressora("C"), -1);
  EXPECT_EQ(NomeImpressora(1), "B");
  // An index past the end or below zero gives an empty name, so the -1 of a failed search can be
  // passed straight on.
  EXPECT_EQ(NomeImpressora(3), "");
  EXPECT_EQ(NomeImpressora(-1), "");
  DefinirImpressaoDANFE(nullptr);
  ::setenv("TARVO_PASTA_TESTE", "/var/tmp", 1);
  // The folder comes back with a final slash that the variable did not have.
  EXPECT_EQ(PastaAmbiente("TARVO_PASTA_TESTE"), "/var/tmp/");
  ::setenv("TARVO_PASTA_TESTE", "", 1);
  // A variable set to an empty value counts as no folder, and the temporary folder is used.
  EXPECT_EQ(PastaAmbiente("TARVO_PASTA_TESTE"), PastaTemp());
  ::unsetenv("TARVO_PASTA_TESTE");
}

}  // namespace
}  // namespace tarvo
