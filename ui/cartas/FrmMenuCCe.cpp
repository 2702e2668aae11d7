/*
 * Lists the letters of the current note and runs the commands on them. Each button goes through
 * Comando, which blocks the button and shows exceptions, and each command checks the user's right
 * before anything else. The grid copies DmView->cdsNotaCCE row by row, and IrParaLinhaAtual relies
 * on that equal order to put the rowset on the selected letter. Novo and Reenviar also open the
 * note with Nota_Open and keep it open until their inner block ends. Only then does Carregar
 * rebuild the grid.
 */
#include "ui/cartas/FrmMenuCCe.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/ImpressaoCCe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RegistrosFiscais.h"
#include "dfe/base/StrUtils.h"
#include "ui/cartas/DireitosCCe.h"
#include "ui/cartas/FrmEmailCCe.h"
#include "ui/cartas/FrmNewCCe.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

// Shared by all windows of this class and empty until assigned; XML tests it before calling.
std::function<void(QWidget* parent, const std::string& xml)> TFMenuCCe::VisualizarXML;

namespace {

// The authority accepts at most twenty letters for a note; the last two numbers stay free
// for a letter refused and sent again.
constexpr int kMaximoSequencia = 18;

// Closes the note on every way out of the enclosing block: normal end, early return or exception.
// Create it only after Nota_Open has returned true.
struct TFechaNotaAoSair {
  ~TFechaNotaAoSair() { Nota_Close(); }
};

void Avisar(const std::string& texto, QWidget* pai) { MostrarMensagem(texto, "Atenção", TMsgIcone::Aviso, pai); }

void MostrarTextoXML(QWidget* pai, const std::string& xml) {
  QDialog janela(pai);
  janela.setWindowTitle(QStringLiteral("XML"));
  auto* l = new QVBoxLayout(&janela);
  auto* texto = new QPlainTextEdit(&janela);
  texto->setReadOnly(true);
  texto->setPlainText(ParaQString(xml));
  l->addWidget(texto);
  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, &janela);
  // The Close button has the reject role, so it arrives as rejected and not as accepted.
  QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
  l->addWidget(botoes);
  janela.resize(760, 560);
  janela.exec();
}

}  // namespace

TFMenuCCe::TFMenuCCe(QWidget* parent, bool notaRecebida) : TFormBase(parent) {
  setObjectName(QStringLiteral("FMenuCCe"));
  setWindowTitle(QStringLiteral("Listagem de CC-e (Carta de Correção Eletrônica )"));
  auto* l = new QHBoxLayout(this);
  auto* painel = new QVBoxLayout;
  // Buttons are stacked from top to bottom in the order of the calls. The window is their parent
  // and frees them.
  auto botao = [this, painel](const char* titulo, const char* nome) {
    auto* b = new QPushButton(QString::fromUtf8(titulo), this);
    b->setObjectName(QString::fromLatin1(nome));
    painel->addWidget(b);
    return b;
  };
  BtnNovo = botao("Novo", "BtnNovo");
  BtnImprimir = botao("Imprimir", "BtnImprimir");
  BtnXML = botao("XML", "BtnXML");
  BtnEmail = botao("Email", "BtnEmail");
  BtnReenviar = botao("Reenviar", "BtnReenviar");
  painel->addStretch();
  l->addLayout(painel);
  grdCCe = new QTableWidget(0, 6, this);
  grdCCe->setObjectName(QStringLiteral("grdCCe"));
  grdCCe->setHorizontalHeaderLabels({QStringLiteral("Seqüência"), QStringLiteral("Data"), QStringLiteral("Hora"),
                                     QStringLiteral("Usuário"), QStringLiteral("Protocolo"), QStringLiteral("Status")});
  grdCCe->horizontalHeader()->setStretchLastSection(true);
  grdCCe->verticalHeader()->hide();
  grdCCe->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCCe->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCCe->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every cell in black on white: the current row is not marked.
  grdCCe->setStyleSheet(QStringLiteral("QTableWidget { background: white; color: black; } "
                                       "QTableWidget::item { padding-left: 2px; } "
                                       "QTableWidget::item:selected { background: white; color: black; }"));
  l->addWidget(grdCCe, 1);
  resize(760, 360);

  // A disabled button emits no click, so Comando never gets to switch these two back on for a
  // received note.
  BtnNovo->setEnabled(!notaRecebida);
  BtnReenviar->setEnabled(!notaRecebida);
  connect(BtnNovo, &QPushButton::clicked, this, [this] { Comando(BtnNovo, &TFMenuCCe::Novo); });
  connect(BtnImprimir, &QPushButton::clicked, this, [this] { Comando(BtnImprimir, &TFMenuCCe::Imprimir); });
  connect(BtnXML, &QPushButton::clicked, this, [this] { Comando(BtnXML, &TFMenuCCe::XML); });
  connect(BtnEmail, &QPushButton::clicked, this, [this] { Comando(BtnEmail, &TFMenuCCe::Email); });
  connect(BtnReenviar, &QPushButton::clicked, this, [this] { Comando(BtnReenviar, &TFMenuCCe::Reenviar); });
  Carregar();
}

TFMenuCCe::~TFMenuCCe() = default;

// Returns only when the window has been closed; the window is destroyed on return.
void TFMenuCCe::Abrir(QWidget* parent, bool notaRecebida) {
  TFMenuCCe janela(parent, notaRecebida);
  janela.exec();
}

// Runs one command with its button off, so that it cannot be started twice. Standard exceptions
// end here as a message instead of reaching Qt's event loop, and the button comes back on in
// either case.
void TFMenuCCe::Comando(QPushButton* botao, void (TFMenuCCe::*acao)()) {
  botao->setEnabled(false);
  try {
    (this->*acao)();
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  botao->setEnabled(true);
}

// Walks the rowset as it stands, without reopening it; fresh data needs AtualizarListaNotas first.
// With no DmView or a closed rowset the grid stays empty. Rows must be added in rowset order,
// because IrParaLinhaAtual counts on it.
void TFMenuCCe::Carregar() {
  grdCCe->setRowCount(0);
  if (!DmView) return;
  TRowSet& cartas = DmView->cdsNotaCCE;
  if (!cartas.Active()) return;
  for (cartas.First(); !cartas.Eof(); cartas.Next()) {
    const int r = grdCCe->rowCount();
    grdCCe->insertRow(r);
    const TDateTime data = cartas.FieldByName("CCE_DATA").AsDateTime();
    const TDateTime hora = cartas.FieldByName("CCE_HORA").AsDateTime();
    // The values follow the order of the six column headers. A date of 0 is shown blank, but the
    // time is tested with IsNull, because 0 is a valid time, midnight, and must appear as
    // 00:00:00.
    const QString valores[] = {ParaQString(cartas.FieldByName("CCE_SEQUENCIA").AsString()),
                               data == 0 ? QString() : ParaQString(FormatDateTime("dd/mm/yyyy", data)),
                               cartas.FieldByName("CCE_HORA").IsNull() ? QString()
                                                                       : ParaQString(FormatDateTime("hh:nn:ss", hora)),
                               ParaQString(cartas.FieldByName("CCE_USULOGIN").AsString()),
                               ParaQString(cartas.FieldByName("CCE_PROTOCOLO").AsString()),
                               ParaQString(cartas.FieldByName("STSDESCRICAO").AsString())};
    for (int c = 0; c < 6; ++c) grdCCe->setItem(r, c, new QTableWidgetItem(valores[c]));
  }
  grdCCe->resizeColumnsToContents();
  // The first row becomes current, which is the one BoolSomenteProcessaUltReg accepts.
  if (grdCCe->rowCount() > 0) grdCCe->setCurrentCell(0, 0);
}

// Steps from the first letter as many times as the grid row number: row 0 stays on the first, row
// 2 takes two steps. Carregar leaves the cursor at the end, so a command must call this before
// reading fields.
void TFMenuCCe::IrParaLinhaAtual() {
  TRowSet& cartas = DmView->cdsNotaCCE;
  cartas.First();
  for (int i = 0; i < grdCCe->currentRow(); ++i) cartas.Next();
}

bool TFMenuCCe::BoolSomenteProcessaUltReg() {
  // An empty grid fails too and would show the message, so the callers test rowCount first.
  if (grdCCe->rowCount() > 0 && grdCCe->currentRow() == 0) return true;
  MostrarMensagem("Para processar somente o ultimo registro \r\rProcesso Cancelado", "Atenção", TMsgIcone::Informacao,
                  this);
  return false;
}

void TFMenuCCe::Novo() {
  if (!PermiteCCe(UCFuncao::NovaCartaCorrecao)) return;
  if (!Nota_Open(DmView->cdsEnviadas.FieldByName("CHNFE").AsString())) return;
  {
    // Declared before the checks, so that each refusal below also closes the note.
    TFechaNotaAoSair fecha;
    TRowSet& nota = DmDao->cdsNota;
    if (!Trim(nota.FieldByName("NPROTCAN").AsString()).empty()) return Avisar("Nota Cancelada", this);
    if (Trim(nota.FieldByName("NPROT").AsString()).empty()) return Avisar("Nota sem protocolo", this);
    if (NotaDenegada(nota.FieldByName("CSTAT").AsInteger())) return Avisar("Nota Denegada", this);
    // With the limit of 18, a note at sequence 18 may still get a new letter and one at 19 is
    // refused.
    if (nota.FieldByName("CCE_SEQUENCIA").AsInteger() > kMaximoSequencia)
      return Avisar("Numero maximo de eventos atingidos, processo cancelado.", this);
    TFNewCCe janela(this);
    janela.exec();
  }
  // Placed after the block, so the note is already closed when the list is rebuilt.
  Carregar();
}

void TFMenuCCe::Imprimir() {
  if (!PermiteCCe(UCFuncao::CartaCorrecao)) return;
  if (grdCCe->rowCount() == 0 || !BoolSomenteProcessaUltReg()) return;
  IrParaLinhaAtual();
  TRowSet& carta = DmView->cdsNotaCCE;
  try {
    TDateTime momento = Now();
    // Only a letter without a protocol asks the service. The result is ignored on purpose of
    // printing: the print goes ahead even when the service does not answer, with momento as the
    // call left it.
    if (Trim(carta.FieldByName("CCE_PROTOCOLO").AsString()).empty()) {
      std::string mensagem;
      FncStServicoSefaz(momento, mensagem);
    }
    ImprimirCCe(carta.FieldByName("NOTA_ID").AsInteger(), carta.FieldByName("CCE_SEQUENCIA").AsInteger(), "", momento,
                false);
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ATENÇÃO", TMsgIcone::Informacao, this);
  }
}

void TFMenuCCe::XML() {
  if (!PermiteCCe(UCFuncao::CartaCorrecao)) return;
  if (grdCCe->rowCount() == 0 || !BoolSomenteProcessaUltReg()) return;
  IrParaLinhaAtual();
  const std::string xml = DmView->cdsNotaCCE.FieldByName("CCE_XML").AsString();
  // A letter without stored XML ends the command with no message.
  if (Trim(xml).empty()) return;
  if (VisualizarXML) VisualizarXML(this, xml);
  else MostrarTextoXML(this, xml);
}

void TFMenuCCe::Email() {
  if (!PermiteCCe(UCFuncao::EmailCartaCorrecao)) return;
  if (grdCCe->rowCount() == 0 || !BoolSomenteProcessaUltReg()) return;
  IrParaLinhaAtual();
  TRowSet& carta = DmView->cdsNotaCCE;
  TFEmailCCe janela(this);
  // These must be set before exec, because the mail window copies the text into its edits on first
  // show.
  janela.AStrSeq = carta.FieldByName("CCE_SEQUENCIA").AsString();
  janela.AStrNota_ID = carta.FieldByName("NOTA_ID").AsString();
  janela.AStrTexto = TextoCCeLegivel(carta.FieldByName("CCE_TEXTO").AsString());
  janela.exec();
}

void TFMenuCCe::Reenviar() {
  if (!PermiteCCe(UCFuncao::NovaCartaCorrecao)) return;
  if (grdCCe->rowCount() == 0) return;
  if (!Nota_Open(DmView->cdsEnviadas.FieldByName("CHNFE").AsString())) return;
  {
    TFechaNotaAoSair fecha;
    // Tested with the note already open; fecha closes it again on refusal.
    if (!BoolSomenteProcessaUltReg()) return;
    IrParaLinhaAtual();
    TRowSet& carta = DmView->cdsNotaCCE;
    std::string recusa;
    if (!Trim(carta.FieldByName("CCE_PROTOCOLO").AsString()).empty())
      recusa = "Esta carta já possui um protocolo de autorização \r\rProcesso Cancelado";
    // Overwrites the protocol refusal when both apply: a letter with a protocol on a note at
    // sequence 19 gets the limit message.
    if (DmDao->cdsNota.FieldByName("CCE_SEQUENCIA").AsInteger() > kMaximoSequencia)
      recusa = "Numero maximo de eventos atingidos \r\rProcesso Cancelado";
    if (!recusa.empty()) return Avisar(recusa, this);
    TDateTime momento = 0;
    std::string mensagem;
    // Asked only after the local checks have passed. The momento it fills is used for both
    // GerarCCe calls below.
    if (!FncStServicoSefaz(momento, mensagem))
      return Avisar("Serviço da Sefaz Inoperante.\r   PorFavor tente mais tarde.\r" + mensagem, this);
    // Copied before sending, because AtualizarListaNotas has the letters read again and the text
    // is needed once more for a second attempt.
    const std::string texto = TextoCCeLegivel(carta.FieldByName("CCE_TEXTO").AsString());
    GerarCCe(texto, true, false, momento);
    AtualizarListaNotas();
    // Refused again: the letter goes as a new one.
    TRowSet& historia = DmView->cdsLog;
    // Only the first history row is looked at. A closed or empty history, or another status there,
    // ends the resending with the first attempt.
    if (historia.Active() && !historia.IsEmpty()) {
      historia.First();
      if (historia.FieldByName("STSCOD").AsInteger() == 63) {
        // Differs from the first call only in the third argument.
        GerarCCe(texto, true, true, momento);
        AtualizarListaNotas();
      }
    }
  }
  Carregar();
}

}  // namespace tarvo
