/*
 * Runs the status revision of received notes on request and shows the differences it returns.
 * Revisar fills FLista and MostrarLista copies it to the grid row by row, so the current row
 * number is also the index into FLista. The other two commands turn that row into an access key
 * through ChaveAtual, open the note with Nota_Open and read it from DmDao->cdsNota.
 */
#include "ui/emitidos/FrmLogRevisao.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/JanelaStatus.h"
#include "core/base/QtTexto.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TfLogRevisao::TfLogRevisao(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Log. do Processo de Revisão"));
  resize(900, 560);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Divergencias nas Notas Fiscais abaixo"), this));
  layout->addWidget(new QLabel(QStringLiteral("(A situação no banco de dados diferente do que está na SEFAZ)"), this));
  // The seven columns must keep the order of the cells array in MostrarLista, which fills them by
  // position.
  grdLog = NovaGrade(this, {{"Número", "NF"},
                            {"Série", "SERIE"},
                            {"CNPJ", "CNPJEMITENTE"},
                            {"Razão Social Emitente", "EMITENTE"},
                            {"Tarvo", "SITUACAODB"},
                            {"Sefaz", "SITUACAOSZ"},
                            {"Titúlo", "TITULO"}});
  grdLog->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdLog, 1);
  layout->addWidget(new QLabel(QStringLiteral("Menssagem:"), this));
  mmMenssagem = new QPlainTextEdit(this);
  mmMenssagem->setReadOnly(true);
  mmMenssagem->setMaximumHeight(90);
  layout->addWidget(mmMenssagem);
  auto* botoes = new QHBoxLayout;
  btnRevisar = new QPushButton(QStringLiteral("Revisar Notas de Entrada"), this);
  btnVisualizar = new QPushButton(QStringLiteral("Visualizar DANFE"), this);
  btnChave = new QPushButton(QStringLiteral("Chave de Acesso"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  for (QPushButton* b : {btnRevisar, btnVisualizar, btnChave, btnFechar}) botoes->addWidget(b);
  layout->addLayout(botoes);
  connect(btnRevisar, &QPushButton::clicked, this, [this] { Revisar(); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { VisualizarDANFE(); });
  connect(btnChave, &QPushButton::clicked, this, [this] { ChaveAcesso(); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
  // The grid has no column for the message, so it is shown here as the current row changes. The
  // row is -1 when no cell is current, and the bounds test then clears the text.
  connect(grdLog, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) {
    mmMenssagem->setPlainText(linha >= 0 && linha < static_cast<int>(FLista.size())
                                  ? ParaQString(FLista[static_cast<std::size_t>(linha)].Menssagem)
                                  : QString());
  });
}

TfLogRevisao::~TfLogRevisao() = default;

// Redraws the grid from FLista. Making the first row current gives ChaveAtual a row to work with,
// so the buttons can be used without a click in the grid first.
void TfLogRevisao::MostrarLista() {
  grdLog->setRowCount(static_cast<int>(FLista.size()));
  for (std::size_t i = 0; i < FLista.size(); ++i) {
    const TDivergencia& d = FLista[i];
    const QString celulas[] = {QString::number(d.NF),        QString::number(d.SERIE),    ParaQString(d.CNPJEMITENTE),
                               ParaQString(d.EMITENTE),      ParaQString(d.SITUACAODB), ParaQString(d.SITUACAOSZ),
                               ParaQString(d.Titulo)};
    for (int c = 0; c < 7; ++c) grdLog->setItem(static_cast<int>(i), c, new QTableWidgetItem(celulas[c]));
  }
  if (!FLista.empty()) grdLog->setCurrentCell(0, 0);
}

void TfLogRevisao::Revisar() {
  ExecutarComando(btnRevisar, [this] {
    // The revision consults the authority and corrects the notes: it asks the received-documents
    // consultation right.
    if (!PermiteFuncao(UCFuncao::EntradaConsultarSefaz)) return;
    if (!Perguntar("ATENÇÃO!\r\rEste processo pode demorar varios minutos, dependendo da velocidade de conexao com a "
                   "internet e a quantidade de notas para revisar\r\rConfirma o inicio deste processamento?",
                   "ATENÇÃO", this))
      return;
    MostrarJanelaStatus("Revisando as notas fiscais de entrada");
    // Lets the status window paint before RevisaSTATUS occupies the interface thread.
    QCoreApplication::processEvents();
    try {
      FLista = RevisaSTATUS(-1);
    } catch (const std::exception& e) {
      // The status window is hidden here as well as after the try, since neither the return nor
      // the rethrow below reaches the later call.
      OcultarJanelaStatus();
      const std::string texto = e.what();
      // Having nothing to revise arrives as an exception and is told apart by its text alone,
      // matched letter for letter. If the wording changes where it is thrown, this case is treated
      // as a real error. On this path FLista and the grid keep the result of the previous run.
      if (texto.find("Não exitem notas para revisar") == std::string::npos) throw;
      MostrarMensagem(texto, "ATENÇÃO", TMsgIcone::Informacao, this);
      return;
    }
    OcultarJanelaStatus();
    MostrarLista();
    MostrarMensagem(FLista.empty() ? "Processo concluído!\rTodas as notas revisadas estão ok"
                                   : "Processo concluído!\rAlgumas notas constaram com status diferente na sefaz, "
                                     "verificque o log",
                    "ATENÇÃO", TMsgIcone::Informacao, this);
  });
}

// FLista is searched by row for the note's ID, and the key is then looked up in the database. The
// result is also empty when no row is current or the ID finds no record, so callers test for it
// before Nota_Open.
std::string TfLogRevisao::ChaveAtual() {
  const int linha = grdLog->currentRow();
  if (linha < 0 || linha >= static_cast<int>(FLista.size())) return {};
  TRowSet& rs = DmDao->cdsIDChave;
  // Closed before the new ID is set, so that Open runs the query for this row. The key is copied
  // to a string before the set is closed again.
  rs.Close();
  rs.SetParametro("ID", FLista[static_cast<std::size_t>(linha)].ID);
  rs.Open();
  const std::string chave = rs.IsEmpty() ? std::string() : rs.FieldByName("CHNFE").AsString();
  rs.Close();
  return chave;
}

// Leaves quietly when there is no list, right, key or note. The body has several exits and does
// not close the note itself; that is left to the second callback given to ExecutarComando.
void TfLogRevisao::VisualizarDANFE() {
  ExecutarComando(
      btnVisualizar,
      [this] {
        if (FLista.empty() || !PermiteFuncao(UCFuncao::EntradaVisualizarImpressao)) return;
        const std::string chave = ChaveAtual();
        if (chave.empty() || !Nota_Open(chave)) return;
        TRowSet& nota = DmDao->cdsNota;
        // One of the two protocols is enough, so a note with only NPROTCAN filled can still be
        // viewed.
        if (Trim(nota.FieldByName("NPROT").AsString()).empty() && Trim(nota.FieldByName("NPROTCAN").AsString()).empty())
          throw EZUReException("NFe não autorizada pela Sefaz !");
        // Has to come before PrintDANFE, so that the note just opened is the one loaded for
        // printing.
        CarregarNotaParaImpressao();
        PrintDANFE(true, false, "", false);
      },
      [] { Nota_Close(); });
}

// An empty list or a missing right ends the command quietly, but a row whose key or note cannot be
// found is an error here, unlike in VisualizarDANFE.
void TfLogRevisao::ChaveAcesso() {
  ExecutarComando(
      btnChave,
      [this] {
        if (FLista.empty() || !PermiteFuncao(UCFuncao::EntradaChaveAcesso)) return;
        const std::string chave = ChaveAtual();
        if (chave.empty() || !Nota_Open(chave)) throw EZUReException("Erro Fatal");
        TRowSet& nota = DmDao->cdsNota;
        // exec blocks until the dialog is closed, so the note stays open meanwhile. The fields
        // hold their own copies of the texts.
        TfChaveAcesso dialogo(this);
        dialogo.edChave->setText(ParaQString(nota.FieldByName("CHNFE").AsString()));
        dialogo.edAutor->setText(ParaQString(nota.FieldByName("NPROT").AsString()));
        dialogo.edCan->setText(ParaQString(nota.FieldByName("NPROTCAN").AsString()));
        dialogo.exec();
      },
      [] { Nota_Close(); });
}

}  // namespace tarvo
