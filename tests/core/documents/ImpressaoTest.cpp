// The print routines' decisions (copies, layout, PDF folder) and the statuses of a print job,
// with a stand-in print-out over a note stored in a database made for the test.
#include "core/documents/Impressao.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <filesystem>

#include "core/cycle/ConfiguracaoImpressao.h"
#include "core/documents/ImpressaoCCe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/startup/Configuracao.h"
#include "core/cycle/RotinasComuns.h"
#include "core/startup/DmConnect.h"
#include "core/startup/DmNfe.h"
#include "core/startup/QtTexto.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"

namespace tarvo {
namespace {

const std::string Emissor = "11222333000181";

TEST(ImpressaoRegras, CopiesLayoutAndFolders) {
  struct TCopias {
    bool FS;
    int Configuradas;
    bool Preview, SemImpressao, PeloMenosUma;
    int Esperadas;
  };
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
  struct TLayout {
    const char* EnvRec;
    int Tipo;
    T TpImp, Esperado;
  };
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
  Emitente.CNPJCPF = Emissor;
  const TDateTime emissao = EncodeDateTime(2024, 3, 5, 23, 30, 0);
  EXPECT_EQ(PastaPDF("/arqs/arqs_producao", "danfe", Emissor, emissao), "/arqs/arqs_producao/nfe_saida/danfe/2024/03/05");
  EXPECT_EQ(PastaPDF("/arqs/arqs_producao/", "dancte", "99888777000166", emissao),
            "/arqs/arqs_producao/nfe_entrada/dancte/2024/03/05");
}

// The print-out stand-in: the printers it reports, and which step refuses.
class TImpressaoFalsa : public IImpressaoDFe {
public:
  std::vector<std::string> Instaladas;
  bool RecusarImpressao = false, RecusarPDF = false;
  std::vector<std::string> Trabalhos;
  std::vector<std::string> Impressoras() override { return Instaladas; }
  void Imprimir(const TConfiguracaoDANFE&, const std::string& impressora) override {
    if (RecusarImpressao) throw EZUReException("Impressora sem papel");
    Trabalhos.push_back(impressora);
  }
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override {
    if (RecusarPDF) throw EZUReException("Disco cheio");
    return c.PathPDF + "/nota.pdf";
  }
};

class ImpressaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<teste::TBancoTeste>("impressao", "[WebService]\nAmbiente=1\n");
    Emitente.CNPJCPF = Emissor;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Geral.FormaEmissao = 1;
  }
  void TearDown() override { banco.reset(); }

  // A stored note, open, with its document given to the saves.
  void NotaArmazenada(int numero) {
    TDadosDocumento d;
    d.Id = "NFe352403" + Emissor + "55001" + IntToStrZero(numero, 9) + "1" + IntToStrZero(numero, 8) + "0";
    d.Serie = 1;
    d.Numero = numero;
    d.dEmi = EncodeDateTime(2024, 3, 5, 10, 0, 0);
    d.EmitCNPJCPF = Emissor;
    d.XMLOriginal = "<NFe/>";
    chave = d.Id.substr(3);
    Nota_Open(chave);
    ASSERT_TRUE(Nota_Gravar(d, 25, "", 55, 0));
    documento = d;
  }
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
    int IndicePadrao;
    std::string Historia;                  // after the stored 25
    std::vector<std::string> Trabalhos;
    bool Levanta;
  };
  const TCaso casos[] = {
      {"impressa e PDF", {"A", "B"}, false, false, 2, "B", 0, "25 40 45", {"B", "B"}, false},
      {"nome desconhecido vai para a padrão", {"A", "B"}, false, false, 1, "Z", 0, "25 40 45", {"A"}, false},
      {"sem padrão: a do sistema", {"A"}, false, false, 1, "", -1, "25 40 45", {""}, false},
      {"sem impressora alguma", {}, false, false, 1, "A", 0, "25", {}, true},
      {"recusada, PDF gravado", {"A"}, true, false, 1, "", 0, "25 40 41(Impressora sem papel)", {}, false},
      {"recusada e sem PDF", {"A"}, true, true, 1, "", 0, "25 41(Impressora sem papel)", {}, false},
      {"impressa, PDF falhou", {"A"}, false, true, 1, "", 0, "25 40 41(Disco cheio)", {"A"}, false},
      {"sem cópias: só o PDF", {}, false, false, 0, "", 0, "25", {}, false},
  };
  int numero = 0;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    NotaArmazenada(++numero);
    TImpressaoFalsa falsa;
    falsa.Instaladas = c.Instaladas;
    falsa.RecusarImpressao = c.RecusarImpressao;
    falsa.RecusarPDF = c.RecusarPDF;
    TConfiguracaoDANFE danfe;
    danfe.PathPDF = "/pdf";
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
      EXPECT_EQ(r.ArquivoPDF.empty(), c.RecusarPDF);
      EXPECT_EQ(r.Entregue, !c.Trabalhos.empty());
    }
    EXPECT_EQ(Historia(), c.Historia);
    EXPECT_EQ(falsa.Trabalhos, c.Trabalhos);
    Nota_Close();
  }
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

// The text pdftotext reads in a PDF; empty when it fails.
std::string TextoPDF(const std::string& pdf) {
  std::string saida;
  FILE* p = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
  if (!p) return saida;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
  return pclose(p) == 0 ? saida : std::string();
}

TEST_F(ImpressaoTest, CorrectionLetterPrintsThroughTheEventPrintOut) {
  NotaArmazenada(7);
  const int notaId = DmDao->cdsNota.FieldByName("ID").AsInteger();
  Nota_Close();
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ASSERT_TRUE(q.prepare("INSERT INTO NOTACCE (CCE_ID, NOTA_ID, CCE_SEQUENCIA, CCE_TEXTO, CCE_PROTOCOLO) "
                        "VALUES (?, ?, ?, ?, ?)"));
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
  ImprimirCCe(notaId, 1, pdf, EncodeDateTime(2024, 3, 5, 14, 7, 9), false);
  const std::string texto = TextoPDF(pdf);
  for (const std::string& t : {std::string("CARTA DE CORREÇÃO"), FormatarChaveAcesso(chave),
                               std::string("135240000012345"), std::string("05/03/2024 14:07:09"),
                               std::string("RUA A leia-se RUA B")})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;

  struct TCaso {
    const char* Nome;
    int Sequencia;
    bool Silencioso;
    std::string Erro;  // empty: prints
  } casos[] = {
      {"not found", 9, false, "Erro ao abrir registro da carta de correção, entre em contato com a Kelvora"},
      {"not found, quiet", 9, true, ""},
      {"no protocol", 2, false, "Esta carta não possui protocolo de autorização"},
      {"no protocol, quiet", 2, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string arquivo = banco->Pasta + "/cce/" + c.Nome + ".pdf";
    try {
      ImprimirCCe(notaId, c.Sequencia, arquivo, 0, c.Silencioso);
      EXPECT_TRUE(c.Erro.empty());
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), c.Erro);
    }
    EXPECT_EQ(std::filesystem::exists(arquivo), c.Sequencia == 2 && c.Silencioso);
  }
}

TEST(ImpressaoRotinas, PrinterListAndEnvironmentFolders) {
  auto falsa = std::make_shared<TImpressaoFalsa>();
  falsa->Instaladas = {"A", "B", "A"};
  DefinirImpressaoDANFE(falsa);
  EXPECT_EQ(IndiceImpressora("A"), 2);
  EXPECT_EQ(IndiceImpressora("C"), -1);
  EXPECT_EQ(NomeImpressora(1), "B");
  EXPECT_EQ(NomeImpressora(3), "");
  EXPECT_EQ(NomeImpressora(-1), "");
  DefinirImpressaoDANFE(nullptr);
  ::setenv("TARVO_PASTA_TESTE", "/var/tmp", 1);
  EXPECT_EQ(PastaAmbiente("TARVO_PASTA_TESTE"), "/var/tmp/");
  ::setenv("TARVO_PASTA_TESTE", "", 1);
  EXPECT_EQ(PastaAmbiente("TARVO_PASTA_TESTE"), PastaTemp());
  ::unsetenv("TARVO_PASTA_TESTE");
}

}  // namespace
}  // namespace tarvo
