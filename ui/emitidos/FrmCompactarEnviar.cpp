/*
 * Shows a frameless dialog that asks for the notes of a month, or of one day, to be compressed and
 * e-mailed. It does none of that work: Enviar checks the input and inserts one request row into
 * FILAPROCESSAMENTO, and IrParaPasta opens the folder where the results are expected. As the
 * window has no system title bar, its own title panel and labels pass mouse presses to
 * eventFilter, which closes or moves it.
 */
#include "ui/emitidos/FrmCompactarEnviar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

constexpr int fcCompactar = 43;

}  // namespace

// An assignable function, so the way a folder is opened can be replaced without touching
// IrParaPasta. The path is converted to a file URL because openUrl does not take plain paths.
std::function<void(const QString&)> TfCompactarEnviar::AbrirPasta = [](const QString& pasta) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
};

TfCompactarEnviar::TfCompactarEnviar(QWidget* parent) : TFormBase(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Compactar e enviar arquivos"));
  auto* layout = new QVBoxLayout(this);
  auto* titulo = new QFrame(this);
  titulo->setFrameShape(QFrame::StyledPanel);
  auto* linhaTitulo = new QHBoxLayout(titulo);
  lblTitulo = new QLabel(titulo);
  lblFechar = new QLabel(QStringLiteral("X"), titulo);
  lblFechar->setToolTip(QStringLiteral("Sair"));
  lblFechar->setCursor(Qt::PointingHandCursor);
  linhaTitulo->addWidget(lblTitulo, 1);
  linhaTitulo->addWidget(lblFechar);
  // The filter is set on the panel and on both labels, because a press on a label is delivered to
  // the label first and the panel alone would miss it.
  titulo->installEventFilter(this);
  lblTitulo->installEventFilter(this);
  lblFechar->installEventFilter(this);
  layout->addWidget(titulo);

  auto* periodo = new QGridLayout;
  edDia = new QLineEdit(this);
  cbAno = new QComboBox(this);
  // Editable, so a year outside the list can be typed; Enviar therefore has to validate it.
  cbAno->setEditable(true);
  PreencherAnos(cbAno);
  cbMes = new QComboBox(this);
  PreencherMeses(cbMes);
  periodo->addWidget(new QLabel(QStringLiteral("Dia"), this), 0, 0);
  periodo->addWidget(edDia, 1, 0);
  periodo->addWidget(new QLabel(QStringLiteral("Ano"), this), 0, 1);
  periodo->addWidget(cbAno, 1, 1);
  periodo->addWidget(new QLabel(QStringLiteral("Mês"), this), 0, 2);
  periodo->addWidget(cbMes, 1, 2);
  layout->addLayout(periodo);
  auto* notas = new QGroupBox(QStringLiteral(" Notas ..."), this);
  auto* linhaNotas = new QHBoxLayout(notas);
  rbTodas = new QRadioButton(QStringLiteral("Todas"), notas);
  rbEnviadas = new QRadioButton(QStringLiteral("Enviadas"), notas);
  rbRecebidas = new QRadioButton(QStringLiteral("Recebidas"), notas);
  // Sharing one parent makes the three buttons exclusive. None is checked here, as showEvent picks
  // the default.
  for (QRadioButton* r : {rbTodas, rbEnviadas, rbRecebidas}) linhaNotas->addWidget(r);
  layout->addWidget(notas);
  cbPDF = new QCheckBox(QStringLiteral("Gera os arquivos PDF´s ?"), this);
  layout->addWidget(cbPDF);
  auto* botoes = new QHBoxLayout;
  btnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
  btnPasta = new QPushButton(QStringLiteral("Ir para Pasta"), this);
  botoes->addWidget(btnEnviar);
  botoes->addWidget(btnPasta);
  layout->addLayout(botoes);
  auto memo = [this](const char* texto) {
    auto* m = new QPlainTextEdit(QString::fromUtf8(texto), this);
    m->setReadOnly(true);
    m->setMaximumHeight(70);
    return m;
  };
  layout->addWidget(memo("Você será direcionado à pasta onde os arquivos compactados são gerados. Os arquivos são "
                         "gerados por um serviço auxiliar, automaticamente e em fila, a partir dos pedidos feitos em "
                         "\"Enviar\", e podem levar alguns minutos depois do pedido."));
  layout->addWidget(memo("Arquivos enviados para a fila de processamento são compactados e enviados por e-mail em "
                         "alguns minutos; o processo não é imediato."));
  connect(btnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
  // IrParaPasta runs inside ExecutarComando, which handles its button and errors, whereas Enviar
  // does both for itself.
  connect(btnPasta, &QPushButton::clicked, this, [this] { ExecutarComando(btnPasta, [this] { IrParaPasta(); }); });
}

TfCompactarEnviar::~TfCompactarEnviar() = default;

// Each showing goes back to all notes without PDFs, while day, year and month keep what was last
// entered. Checking rbTodas unchecks the other two.
void TfCompactarEnviar::showEvent(QShowEvent* e) {
  lblTitulo->setText(QStringLiteral("Compactar e enviar arquivos - Versão 1.01"));
  rbTodas->setChecked(true);
  cbPDF->setChecked(false);
  TFormBase::showEvent(e);
}

bool TfCompactarEnviar::eventFilter(QObject* obj, QEvent* e) {
  // The type is tested before the cast, since only a mouse event may be read as QMouseEvent. Other
  // buttons and events go to the base class.
  if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    if (obj == lblFechar) {
      reject();
      return true;
    }
    // The parent of lblTitulo is the title panel, so both the text and the bare panel around it
    // move the window. Returning true ends the handling of the press.
    if (obj == lblTitulo || obj == lblTitulo->parent()) {
      // The window has no frame: its title panel moves it.
      if (QWindow* w = windowHandle()) w->startSystemMove();
      return true;
    }
  }
  return TFormBase::eventFilter(obj, e);
}

std::string TfCompactarEnviar::PastaEnvio() {
  // IncluirBarra comes before the fixed part so that folder and subfolder do not run together. The
  // result ends with a slash.
  return IncluirBarra(CaminhoLocal(Geral.PathAplicativo)) + "nfe_saida/geral/envio/";
}

void TfCompactarEnviar::IrParaPasta() {
  const QString pasta = ParaQString(PastaEnvio());
  // A missing folder is reported and not created.
  if (!QDir(pasta).exists()) {
    MostrarMensagem("Pasta não localizada !\r\r" + PastaEnvio(), "..: Atenção :..", TMsgIcone::Informacao, this);
    return;
  }
  AbrirPasta(pasta);
}

// The checks run from the right to the recipient, and each failure returns with its own message
// before anything is written. The user is asked to confirm only once the request is complete.
void TfCompactarEnviar::Enviar() {
  btnEnviar->setEnabled(false);
  // The destructor enables the button again on every way out, so the early returns need no code of
  // their own. It runs at the end of the method, hence the button is still disabled while the
  // messages are open.
  struct TFim {
    QPushButton* b;
    ~TFim() { b->setEnabled(true); }
  } fim{btnEnviar};
  if (!PermiteFuncao(fcCompactar)) return;
  const QString textoDia = edDia->text().trimmed();
  bool ok = true;
  // An empty day becomes 0, which stands for the whole month. Text that is not a number clears ok
  // and is refused below.
  const int dia = textoDia.isEmpty() ? 0 : textoDia.toInt(&ok);
  if (!ok) {
    MostrarMensagem("Dia informado inválido", "ATENÇÃO", TMsgIcone::Aviso, this);
    return;
  }
  // A year that is not a number yields 0, which QDate does not accept, so it is caught by the date
  // check without a test of its own.
  const int ano = cbAno->currentText().trimmed().toInt();
  const int mes = cbMes->currentIndex() + 1;
  // With no day given, the first of the month stands in, so only year and month are judged. Day 29
  // of Fevereiro passes for 2024 and fails for 2023, and a negative day fails as well.
  if (!QDate(ano, mes, dia == 0 ? 1 : dia).isValid()) {
    MostrarMensagem("Data formada inválida", "ATENÇÃO", TMsgIcone::Aviso, this);
    return;
  }
  if (Trim(Compacta.EmailContador).empty()) {
    MostrarMensagem("Email para envio do contador não informado", "ATENÇÃO", TMsgIcone::Aviso, this);
    return;
  }
  if (MostrarMensagem(TMensagem{"Enviar arquivos ?", ".: Atenção:.", TMsgIcone::Aviso, TMsgBotoes::SimNao, true}, this) !=
      TMsgResposta::Sim)
    return;
  try {
    // Commit is the last step of the block, so an exception while preparing or inserting skips it
    // and goes to the handler, which shows the error and returns.
    TTransacaoGlobal transacao;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare(QStringLiteral(
        "INSERT INTO FILAPROCESSAMENTO (ID, ANO, MES, DIA, TIPO_NOTA, ENVIAR_PDF, EMAILS, DH_INCLUSAO) "
        "VALUES (0, :ANO, :MES, :DIA, :TIPO_NOTA, :ENVIAR_PDF, :EMAILS, CURRENT_TIMESTAMP)"));
    q.bindValue(QStringLiteral(":ANO"), ano);
    q.bindValue(QStringLiteral(":MES"), mes);
    // A whole month is stored as a typed null, not as 0, so a reader of the queue must tell it
    // apart by NULL.
    q.bindValue(QStringLiteral(":DIA"), dia == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(dia));
    // The stored word differs from the label: "Enviadas" is written as EMITIDAS. TODAS is the
    // fallback when neither of the other two is checked.
    q.bindValue(QStringLiteral(":TIPO_NOTA"), rbEnviadas->isChecked()    ? QStringLiteral("EMITIDAS")
                                              : rbRecebidas->isChecked() ? QStringLiteral("RECEBIDAS")
                                                                         : QStringLiteral("TODAS"));
    q.bindValue(QStringLiteral(":ENVIAR_PDF"), cbPDF->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    q.bindValue(QStringLiteral(":EMAILS"), ParaQString(Compacta.EmailContador));
    ExecutarOuErro(q);
    transacao.Commit();
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), ".: Atenção:.", TMsgIcone::Erro, this);
    return;
  }
  // Reached only after the commit, and it confirms the queued request, not the sending of the
  // files.
  MostrarMensagem("Arquivos enviado para a fila de processamento com sucesso", ".: Atenção:.", TMsgIcone::Informacao,
                  this);
}

}  // namespace tarvo
