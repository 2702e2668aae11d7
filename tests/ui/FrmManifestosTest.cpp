// "Gerenciar MDF-e" over a database made from the schema: the manifests of the environment with
// their state and history and only the commands each state allows; and, against the stand-in
// authority of the transport documents, a manifest from the entry folder given a driver, closed
// and printed from the window, and another cancelled.
#include "EmitidosTesteBase.h"

#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include <filesystem>
#include <memory>

#include "core/base/Configuracao.h"
#include "core/cycle/ManifestoMDFe.h"
#include "core/datamodules/DMMDFe.h"
#include "core/support/MDFeStandIn.h"
#include "support/Comando.h"
#include "ui/emitidos/FrmManifestos.h"
#include "ui/usercontrol/UCFuncoes.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

class FrmManifestosTest : public EmitidosTeste, protected TEntradasRespondidas {
protected:
  void SetUp() override {
    EmitidosTeste::SetUp();
    abrirAnterior = TfManifestos::AbrirNoDesktop;
    TfManifestos::AbrirNoDesktop = [this](const QUrl& url) {
      Abertos.push_back(url.toLocalFile().toStdString());
      return true;
    };
  }
  void TearDown() override {
    TfManifestos::AbrirNoDesktop = abrirAnterior;
    modulo.reset();
    DMMDFe = nullptr;
    EmitidosTeste::TearDown();
  }

  // The MDF-e module pointed at the transport authority, and a manifest of the number given
  // authorised through the entry folder, carrying a CT-e the authority authorised; its key.
  std::string ManifestoAutorizado(int nMDF) {
    if (!modulo) {
      modulo = std::make_unique<TDMMDFe>();
      DMMDFe = modulo.get();
      DMMDFe->DataModuleCreate();
      DMMDFe->Impressao.PathPDF = PastaPrograma + "/pdf";
      mdfe::teste::ApontarMDFeParaStandIn(DMMDFe->ZUReMDFe(), PastaPrograma, AutoridadeDeTransporte());
    }
    static int numeroCTe = 8000;
    const std::string cte = CTeAutorizadoPelaAutoridade(++numeroCTe);
    EscreverManifestoDeEntrada(Emitente.HomologacaoEntrada + std::to_string(nMDF) + ".mdfe", nMDF, cte);
    LoadMDFeDir();
    const std::string chave = Texto("SELECT CHNFE FROM NOTA WHERE MODELO = 58 AND NUMERO = " + std::to_string(nMDF));
    EXPECT_EQ(Texto("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "AUTORIZADA");
    return chave;
  }
  // A manifest row straight into NOTA with the protocols given and a second history row.
  void ManifestoDireto(int numero, int status, const std::string& nProt, const std::string& nProtEnc,
                       const std::string& nProtCan, int statusFinal = 0) {
    const int id = NotaDireta(numero, 58, "PENDENTE", status);
    Executar("UPDATE NOTA SET RAZAO_DESTINATARIO = 'RJ', VLNOTA = 1234567.5, NPROT = " + Nulo(nProt) +
             ", NPROTENC = " + Nulo(nProtEnc) + ", NPROTCAN = " + Nulo(nProtCan) + " WHERE ID = " + std::to_string(id));
    if (statusFinal)
      Executar("INSERT INTO NOTALOG (NOTA_ID, STSCOD, COMPLEMENTO) VALUES (" + std::to_string(id) + ", " +
               std::to_string(statusFinal) + ", 'depois')");
  }
  static std::string Nulo(const std::string& v) { return v.empty() ? "NULL" : "'" + v + "'"; }
  static std::string Celula(QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* i = g->item(linha, coluna);
    return i ? i->text().toStdString() : "<vazia>";
  }
  // The current manifest's history codes as the window shows them, newest first.
  static std::string HistoricoNaJanela(TfManifestos& w) {
    std::string r;
    for (int i = 0; i < w.grdHistorico->rowCount(); ++i) r += (r.empty() ? "" : " ") + Celula(w.grdHistorico, i, 1);
    return r;
  }

  std::vector<std::string> Abertos;
  std::function<bool(const QUrl&)> abrirAnterior;
  std::unique_ptr<TDMMDFe> modulo;
};

TEST_F(FrmManifestosTest, EachManifestShowsItsStateAndOnlyTheCommandsItAllows) {
  ManifestoDireto(1, 10, "", "", "");
  ManifestoDireto(2, 21, "", "", "");
  ManifestoDireto(3, 25, "935260000000003", "", "");
  ManifestoDireto(4, 25, "935260000000004", "935260000000044", "", 36);
  ManifestoDireto(5, 25, "935260000000005", "", "935260000000055", 35);
  NotaDireta(6, 55, "AUTORIZADA", 25);               // an NF-e
  NotaDireta(7, 58, "AUTORIZADA", 25, "E", 1);       // production
  TfManifestos w;
  ASSERT_EQ(w.grdManifestos->rowCount(), 5);
  struct TCaso {
    const char* numero;
    const char* situacao;
    const char* protocolo;
    bool eventos, damdfe;
    const char* historico;
  } casos[] = {
      {"5", "CANCELADO", "935260000000055", false, true, "35 25"},
      {"4", "ENCERRADO", "935260000000044", false, true, "36 25"},
      {"3", "ABERTO", "935260000000003", true, true, "25"},
      {"2", "REJEITADO", "", false, false, "21"},
      {"1", "PENDENTE", "", false, false, "10"},
  };
  for (int i = 0; i < 5; ++i) {
    const TCaso& c = casos[i];
    SCOPED_TRACE(c.numero);
    w.grdManifestos->setCurrentCell(i, 0);
    EXPECT_EQ(Celula(w.grdManifestos, i, 0), c.numero);
    EXPECT_EQ(Celula(w.grdManifestos, i, 3), "RJ");
    EXPECT_EQ(Celula(w.grdManifestos, i, 4), "1.234.567,50");
    EXPECT_EQ(Celula(w.grdManifestos, i, 5), c.situacao);
    EXPECT_EQ(Celula(w.grdManifestos, i, 7), c.protocolo);
    EXPECT_EQ(w.btnEncerrar->isEnabled(), c.eventos);
    EXPECT_EQ(w.btnCondutor->isEnabled(), c.eventos);
    EXPECT_EQ(w.btnCancelar->isEnabled(), c.eventos);
    EXPECT_EQ(w.btnVisualizar->isEnabled(), c.damdfe);
    EXPECT_EQ(HistoricoNaJanela(w), c.historico);
  }
  w.grdManifestos->setCurrentCell(1, 0);
  EXPECT_EQ(Celula(w.grdHistorico, 0, 2), "MDF-E ENCERRADO");
  // A closed manifest's command, reached anyway, sends nothing and asks nothing.
  w.Encerrar();
  EXPECT_TRUE(Pedidos.empty());
  Retrato(w, "FrmManifestos");
}

TEST_F(FrmManifestosTest, AnOpenManifestGetsADriverIsClosedAndPrintedFromTheWindow) {
  const std::string chave = ManifestoAutorizado(610);
  TfManifestos w;
  ASSERT_EQ(w.grdManifestos->rowCount(), 1);
  EXPECT_EQ(Celula(w.grdManifestos, 0, 5), "ABERTO");

  // A CPF that is not one is asked again.
  Entradas = {QString("123"), QString("111.444.777-35"), QString("JOSE DA SILVA")};
  w.btnCondutor->click();
  EXPECT_EQ(Pedidos, (std::vector<std::string>{"CPF do condutor", "CPF do condutor", "Nome do condutor"}));
  EXPECT_EQ(Historia(chave), "10 25 38");
  EXPECT_EQ(Celula(w.grdHistorico, 0, 3), "Condutor 11144477735 JOSE DA SILVA");

  // A second driver, then an NF-e: each event of its kind takes the next sequence.
  AutoridadeDeTransporte().ClearRequests();
  Entradas = {QString("52998224725"), QString("ANA LIMA")};
  w.btnCondutor->click();
  Entradas = {QString::fromStdString(mdfe::teste::kChaveNFe), QString("3550308"), QString("SAO PAULO"), QString("33"),
              QString("3304557"), QString("RIO DE JANEIRO")};
  w.btnNFe->click();
  EXPECT_EQ(Historia(chave), "10 25 38 38 38");
  EXPECT_EQ(Celula(w.grdHistorico, 0, 3), "NF-e " + mdfe::teste::kChaveNFe);
  const auto pedidos = AutoridadeDeTransporte().Requests();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[0].Body.find("<nSeqEvento>2</nSeqEvento>"), std::string::npos) << pedidos[0].Body;
  EXPECT_NE(pedidos[1].Body.find("<nSeqEvento>1</nSeqEvento>"), std::string::npos) << pedidos[1].Body;
  EXPECT_NE(pedidos[1].Body.find("<chNFe>" + mdfe::teste::kChaveNFe + "</chNFe>"), std::string::npos);
  EXPECT_NE(pedidos[1].Body.find("<cMunCarrega>3550308</cMunCarrega>"), std::string::npos);

  // A municipality code of six digits is asked again; the state is its first two digits.
  Pedidos.clear();
  const std::string hoje = FormatDateTime("dd/mm/yyyy", Today());
  Entradas = {QString("330455"), QString("3304557"), QString::fromStdString(hoje)};
  respostas.Sim();
  respostas.Limpar();
  w.btnEncerrar->click();
  EXPECT_EQ(Pedidos.size(), 3u);
  ASSERT_FALSE(respostas.Caixas().empty());
  EXPECT_EQ(respostas.Caixas().back().Texto, "MDF-e encerrado");
  EXPECT_EQ(Historia(chave), "10 25 38 38 38 36");
  EXPECT_EQ(Texto("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "ENCERRADA");
  const std::string evento = Texto("SELECT FILE_ENC FROM NOTA WHERE CHNFE = '" + chave + "'");
  EXPECT_NE(evento.find("<cMun>3304557</cMun>"), std::string::npos) << evento;
  EXPECT_NE(evento.find("<cUF>33</cUF>"), std::string::npos) << evento;
  EXPECT_NE(evento.find("<dtEnc>" + FormatDateTime("yyyy-mm-dd", Today()) + "</dtEnc>"), std::string::npos);
  EXPECT_EQ(Celula(w.grdManifestos, 0, 5), "ENCERRADO");
  EXPECT_EQ(Celula(w.grdManifestos, 0, 7), Texto("SELECT NPROTENC FROM NOTA WHERE CHNFE = '" + chave + "'"));
  EXPECT_FALSE(w.btnEncerrar->isEnabled());
  EXPECT_FALSE(w.btnCancelar->isEnabled());

  // The DAMDFE of the closed manifest says so.
  w.btnVisualizar->click();
  ASSERT_EQ(Abertos.size(), 1u);
  ASSERT_TRUE(fs::exists(Abertos[0]));
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + Abertos[0] + "' -", &texto), 0);
  EXPECT_NE(texto.find("MDF-e ENCERRADO"), std::string::npos) << texto;
  EXPECT_NE(texto.find(chave.substr(0, 4)), std::string::npos);
}

TEST_F(FrmManifestosTest, CancellationAsksItsRightAJustificationOfFifteenAndAConfirmation) {
  const std::string chave = ManifestoAutorizado(620);
  {
    // Without the right nothing is asked nor sent.
    Recusados() = {UCFuncao::SaidaCancelarNota};
    TfManifestos w;
    w.btnCancelar->click();
    EXPECT_TRUE(Pedidos.empty());
    EXPECT_EQ(Verificados().back(), UCFuncao::SaidaCancelarNota);
    Recusados().clear();
    // Refused at the confirmation: nothing sent.
    Entradas = {QString("Viagem desfeita pelo cliente")};
    respostas.Nao();
    w.btnCancelar->click();
    EXPECT_EQ(Historia(chave), "10 25");
  }
  Pedidos.clear();
  TfManifestos w;
  Entradas = {QString("curta demais"), QString("Viagem desfeita pelo cliente")};
  respostas.Sim();
  w.btnCancelar->click();
  EXPECT_EQ(Pedidos.size(), 2u);
  EXPECT_EQ(Historia(chave), "10 25 35");
  EXPECT_EQ(Celula(w.grdManifestos, 0, 5), "CANCELADO");
  EXPECT_NE(Texto("SELECT FILE_CAN FROM NOTA WHERE CHNFE = '" + chave + "'").find("<xJust>Viagem desfeita pelo cliente"),
            std::string::npos);
  EXPECT_FALSE(w.btnCondutor->isEnabled());
  EXPECT_TRUE(w.btnVisualizar->isEnabled());
}

}  // namespace
}  // namespace tarvo::teste
