/*
 * Runs the window for service notes (NFS-e) and the small dialog that asks for a cancellation
 * reason. Rows are addressed by RPS number and series instead of an access key, and the commands
 * pass these two to the NFS-e routines or to DMNFSe->AbrirNota. Deletion is the most guarded path:
 * it asks the city first, judges from the shared web-service objects whether the city really
 * answered, asks the user, and checks the status again before removing anything. Both windows are
 * borderless, so they draw their own title bar and move through an event filter.
 */
#include "ui/recebidos/FrmRecebidosNFSe.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/datamodules/DMNFSe.h"
#include "core/mail/EmailDocumentos.h"
#include "core/nfse/RotinasNFSe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/principal/Sobre.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// "R.P.S" shows NUMERO and "N.F.S" shows NFS_NUMERO_NFSE, the same two columns between which
// CampoNumero switches the number filter.
const std::vector<TColunaGrade> kColunasNFSe = {
    {"Série", "SERIE"},        {"R.P.S", "NUMERO"},       {"N.F.S", "NFS_NUMERO_NFSE"},
    {"Emissão", "EMISSAO"},    {"Destinatário", "CNPJ_DESTINATARIO"}, {"Razão Social", "RAZAO_DESTINATARIO"},
    {"Valor", "VLNOTA"},       {"Sts", "STSCOD"},         {"Descrição", "STSDESCRICAO"},
    {"Situação", "SITUACAO"},  {"TP", "TPEMIS"},
};

// A title bar of a borderless window: the panel and its label drag the window.
QWidget* NovaBarraTitulo(QWidget* janela, const QString& texto, QLabel*& rotulo) {
  auto* barra = new QWidget(janela);
  barra->setAutoFillBackground(true);
  barra->setStyleSheet(QStringLiteral("background: #1f4e79; color: white;"));
  auto* h = new QHBoxLayout(barra);
  h->setContentsMargins(8, 4, 4, 4);
  // Handed back through the reference parameter because the caller needs the label as well as the
  // bar: both must get the event filter. The widgets are children of the window, which destroys
  // them.
  rotulo = new QLabel(texto, barra);
  QFont fonte = rotulo->font();
  fonte.setBold(true);
  rotulo->setFont(fonte);
  h->addWidget(rotulo, 1);
  return barra;
}

// A left press on one of the handles (compared, never touched: they may be going away).
bool ArrastaJanela(const QObject* obj, QEvent* e, const QObject* barra, const QObject* rotulo, QWidget* janela) {
  // The type test also protects the cast below: only after it is the event known to be a
  // QMouseEvent.
  if (e->type() != QEvent::MouseButtonPress || (obj != barra && obj != rotulo)) return false;
  if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
  TMoverFormulario::New()->MoverFormulario(janela);
  // Reports the press as handled, so the event filters stop it from reaching the bar or the label.
  return true;
}

// The consultations of the last ConsultaNFSe, cleared before it so that only its answers count.
void LimparConsultas() {
  // Both objects are emptied because PrefeituraRespondeu reads both; an envelope left by an
  // earlier query would otherwise pass for an answer to this one.
  nfse::TWebServices& ws = DMNFSe->ZUReNFSeX().WebService();
  ws.ConsultaNFSeporRps.Clear();
  ws.ConsultaNFSe.Clear();
}

// Whether the city itself answered the consultations: an answer came back and none failed on
// the way ("X999", the framework's entry for a connection, certificate or server failure). A
// failure without any answer (the request never sent or never answered) is never the city's
// word on the document.
bool PrefeituraRespondeu() {
  const nfse::TWebServices& ws = DMNFSe->ZUReNFSeX().WebService();
  bool resposta = false;
  for (const nfse::TNFSeWebserviceResponse* r :
       {static_cast<const nfse::TNFSeWebserviceResponse*>(&ws.ConsultaNFSeporRps),
        static_cast<const nfse::TNFSeWebserviceResponse*>(&ws.ConsultaNFSe)}) {
    // One returned envelope is enough, but the loop goes on because a failure in the second object
    // still overrules it. If the RPS query brought an envelope and the other one holds X999, the
    // result is false.
    if (!r->EnvelopeRetorno.empty()) resposta = true;
    for (int i = 0; i < r->Erros.Count(); ++i)
      if (r->Erros.Items(i)->Codigo == "X999") return false;
  }
  // Still false when neither object holds an envelope, even if no error was recorded.
  return resposta;
}

// The pending RPS and its history, in one transaction: both go or neither.
void ExcluirRpsPendente(std::int64_t id) {
  TTransacaoGlobal transacao;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  // The history refers to the note by NOTA_ID and goes first, so no log row is left pointing at a
  // note already gone.
  PrepararOuErro(q, "DELETE FROM NOTALOG WHERE NOTA_ID = :ID");
  q.bindValue(QStringLiteral(":ID"), static_cast<qlonglong>(id));
  ExecutarOuErro(q);
  // Model and status are tested again inside the statement, so a note that stopped being pending
  // after the caller read it is not matched.
  PrepararOuErro(q, "DELETE FROM NOTA WHERE ID = :ID AND MODELO = 999 AND TRIM(SITUACAO) = 'PENDENTE'");
  q.bindValue(QStringLiteral(":ID"), static_cast<qlonglong>(id));
  ExecutarOuErro(q);
  // Zero rows means the note is gone or no longer pending. The exception leaves before Commit, so
  // the history deleted above is not committed either.
  if (q.numRowsAffected() != 1) throw EZUReException("Só pode excluir notas com situação pendente");
  transacao.Commit();
}

}  // namespace

TFRecebidosNFSe::TFRecebidosNFSe(QWidget* parent) : TGerenciadorRecebidos(parent, kColunasNFSe, "11. ERRO: ", false) {
  // Removes the system frame, and with it the native title bar; the panel built below takes over
  // moving and closing the window.
  setWindowFlag(Qt::FramelessWindowHint, true);
  setWindowTitle(QStringLiteral("Gerenciador de Notas Fiscais - Versão 1.04"));
  lblTitulo->setText(QStringLiteral("Controle de Notas de Serviço"));
  lblNumero->setText(QStringLiteral("Número"));
  QLabel* rotulo = nullptr;
  pnlTitulo = NovaBarraTitulo(this, windowTitle(), rotulo);
  lblTituloBarra = rotulo;
  auto* sair = new QToolButton(pnlTitulo);
  sair->setText(QStringLiteral("✕"));
  sair->setAutoRaise(true);
  pnlSair = sair;
  auto* maximizar = new QToolButton(pnlTitulo);
  maximizar->setText(QStringLiteral("□"));
  maximizar->setToolTip(QStringLiteral("Deixar maximizado ou normal o formulário"));
  maximizar->setVisible(false);
  maximizar->setEnabled(false);
  pnlMaximizar = maximizar;
  pnlTitulo->layout()->addWidget(maximizar);
  pnlTitulo->layout()->addWidget(sair);
  // Index 0 puts the bar above everything the base constructor has already placed in the layout.
  LayoutPrincipal->insertWidget(0, pnlTitulo);
  // The filter goes on both widgets because the label covers most of the bar and receives the
  // presses made on it.
  pnlTitulo->installEventFilter(this);
  rotulo->installEventFilter(this);

  rbRPS = new QRadioButton(QStringLiteral("R.P.S"), this);
  rbNFS = new QRadioButton(QStringLiteral("N.F.S"), this);
  // Searches by number start on the RPS column, since CampoNumero looks only at whether rbNFS is
  // checked.
  rbRPS->setChecked(true);
  auto* numeros = new QHBoxLayout;
  numeros->addWidget(rbRPS);
  numeros->addWidget(rbNFS);
  numeros->addStretch();
  LayoutFiltros->addLayout(numeros, 3, 3);

  btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnAtualizar = new QPushButton(QStringLiteral("Atualizar Status"), this);
  btnAtualizar->setToolTip(QStringLiteral("Atualiza o Status do documento"));
  btnDistribuir = new QPushButton(QStringLiteral("Distribuir XML"), this);
  btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
  btnXMLNota = new QPushButton(QStringLiteral("XML Nota"), this);
  btnXMLCan = new QPushButton(QStringLiteral("XML Can"), this);
  btnXMLRecebido = new QPushButton(QStringLiteral("XML Recebido"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  int i = 0;
  for (QPushButton* b :
       {btnImprimir, btnCancelar, btnAtualizar, btnDistribuir, btnExcluir, btnXMLNota, btnXMLCan, btnXMLRecebido,
        btnFechar}) {
    // Nine buttons in pairs fill rows 0 to 4, with btnFechar, index 8, alone in the last one. Row
    // 5 below takes the spare height.
    LayoutComandos->addWidget(b, i / 2, i % 2);
    ++i;
  }
  LayoutComandos->setRowStretch(5, 1);
  LayoutPrincipal->addWidget(new QLabel(QStringLiteral("Controle de Logs"), this));
  LayoutPrincipal->addWidget(DBGrid2, 1);

  connect(btnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(btnAtualizar, &QPushButton::clicked, this, [this] { AtualizarStatus(); });
  connect(btnDistribuir, &QPushButton::clicked, this, [this] { DistribuirXML(); });
  connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
  connect(btnXMLNota, &QPushButton::clicked, this, [this] { VerXMLNFSe(btnXMLNota, UCFuncao::NFSeXmlNota, "FILE_XML"); });
  connect(btnXMLCan, &QPushButton::clicked, this, [this] { VerXMLNFSe(btnXMLCan, UCFuncao::NFSeXmlCancelamento, "FILE_CAN"); });
  connect(btnXMLRecebido, &QPushButton::clicked, this,
          [this] { VerXMLNFSe(btnXMLRecebido, UCFuncao::NFSeXmlRecebido, "FILE_REC"); });
  connect(btnFechar, &QPushButton::clicked, this, [this] {
    // Keeps a second click from starting another close while this one is under way.
    btnFechar->setEnabled(false);
    QDialog::reject();
  });
  connect(sair, &QToolButton::clicked, this, &QDialog::reject);
}

TFRecebidosNFSe::~TFRecebidosNFSe() = default;

void TFRecebidosNFSe::showEvent(QShowEvent* e) {
  TGerenciadorRecebidos::showEvent(e);
  // Runs at each show, so the bar returns to this text whatever was written to it meanwhile.
  lblTituloBarra->setText(QStringLiteral("Gerenciador de Notas Fiscais - Versão 1.04"));
}

bool TFRecebidosNFSe::eventFilter(QObject* obj, QEvent* e) {
  if (ArrastaJanela(obj, e, pnlTitulo, lblTituloBarra, this)) return true;
  // Whatever is not a left press on the bar or its label goes on to the base, whose own filtering
  // keeps working.
  return TGerenciadorRecebidos::eventFilter(obj, e);
}

// Every NFS-e row and query is of the NFS-e environment.
int TFRecebidosNFSe::Ambiente() const { return AmbienteNFSe(); }

// There is no ENV_REC test here, unlike in the NF-e and CT-e windows, so the list is not narrowed
// to received documents.
std::string TFRecebidosNFSe::CondicaoFixa() const { return "N.MODELO = 999"; }

// Returns the column that the typed number is compared with, for example N.NFS_NUMERO_NFSE when
// "N.F.S" is marked.
std::string TFRecebidosNFSe::CampoNumero() const { return rbNFS->isChecked() ? "N.NFS_NUMERO_NFSE" : "N.NUMERO"; }

// std::stoi throws on a blank or non-numeric value, so a current row must exist: callers test
// ComLinhas() first.
int TFRecebidosNFSe::NumeroRps() { return std::stoi(Campo("NUMERO")); }

int TFRecebidosNFSe::Serie() {
  const std::string serie = Trim(Campo("SERIE"));
  // A blank series counts as 0, whereas a blank RPS number throws. The value "  1 " is trimmed and
  // gives 1.
  return serie.empty() ? 0 : std::stoi(serie);
}

void TFRecebidosNFSe::Cancelar() {
  // ExecutarComando receives no right, unlike Comando, so the action tests it itself with
  // PermiteFuncao.
  ExecutarComando(btnCancelar, [this] {
    if (!ComLinhas()) return;
    // The question names the NFS-e number, while the dialog that follows and CancelarNFSe work
    // with the RPS number of the same row.
    if (MostrarMensagem(TMensagem{"Confirma o cancelamento da Nota Número " + Campo("NFS_NUMERO_NFSE") + "?",
                                  "..: Atenção :..", TMsgIcone::Pergunta, TMsgBotoes::SimNao, true},
                        this) != TMsgResposta::Sim)
      return;
    if (!PermiteFuncao(UCFuncao::NFSeCancelar)) return;
    {
      TfMotivoCancelamentoView motivo(this);
      motivo.SetValue(ParaQString(Campo("NUMERO")));
      motivo.exec();
      // The reason is read while the dialog object still exists. Only an explicit confirmation
      // sends the cancellation; the search after the braces runs in either case.
      if (motivo.GetConfirmar()) CancelarNFSe(NumeroRps(), DeQString(motivo.GetMotivo()), Serie());
    }
    Selecionar();
  });
}

void TFRecebidosNFSe::Imprimir() {
  ExecutarComando(btnImprimir, [this] {
    if (!ComLinhas() || !PermiteFuncao(UCFuncao::NFSeImprimir)) return;
    // Refreshes the list before printing, so the number and series are taken from the row that is
    // current afterwards.
    AtualizarLista();
    ImprimirNFSe(NumeroRps(), Serie());
  });
}

void TFRecebidosNFSe::AtualizarStatus() {
  ExecutarComando(btnAtualizar, [this] {
    if (!ComLinhas() || !PermiteFuncao(UCFuncao::NFSeAtualizarStatus)) return;
    // The consultation comes first and the refresh second, so that the list shows the status it
    // may have changed.
    ConsultaNFSe(NumeroRps(), Serie());
    AtualizarLista();
  });
}

// Mails the NFS-e to the addresses typed in the box, opened with the row's e-mail; the mail
// itself records what was sent or why it failed.
void TFRecebidosNFSe::DistribuirXML() {
  ExecutarComando(btnDistribuir, [this] {
    if (!ComLinhas()) return;
    const auto enderecos =
        PedirTexto(QStringLiteral("E-Mail"), QStringLiteral("E-Mail"), false, this, ParaQString(Campo("EMAIL")));
    // An empty optional means the box was cancelled and nothing is sent, whereas a confirmed box
    // passes its text on as typed.
    if (enderecos) SendEmailNFSe(NumeroRps(), DeQString(*enderecos), 1);
  });
}

void TFRecebidosNFSe::Excluir() {
  Comando(btnExcluir, UCFuncao::NFSeExcluir, [this] {
    // Only a pending RPS is a candidate. This looks at the list, which may be out of date, so the
    // status is read again from the database further down.
    if (!ComLinhas() || Trim(Campo("SITUACAO")) != "PENDENTE") return;
    // Number and series are copied now because AtualizarLista reloads the list and another row
    // could then be current; the later steps must stay with the document the user picked.
    const int rps = NumeroRps();
    const int serie = Serie();
    // Has to come right before the consultation, since the catch below judges the city's answer by
    // what these objects hold.
    LimparConsultas();
    try {
      ConsultaNFSe(rps, serie);
      // The city knows the document: it is never deleted.
      AtualizarLista();
      return;
    } catch (const std::exception& e) {
      // The failure counts as the city's word only if it is not an EZUReDFeException and the
      // consultation left an answer without X999. A lost connection recorded as X999 gives false,
      // so the deletion stops there.
      const bool daPrefeitura = dynamic_cast<const EZUReDFeException*>(&e) == nullptr && PrefeituraRespondeu();
      if (!daPrefeitura) {
        AtualizarLista();
        // Thrown from inside the handler, so it leaves Excluir without deleting anything; the list
        // was refreshed just before because no later line will run.
        throw EZUReException(std::string("Não foi possível consultar a prefeitura; o registro não foi excluído.\r\r") +
                             e.what());
      }
      // The city's message is shown and the decision left to the user, because an error answer
      // alone does not prove that the record can go.
      const bool excluir = MostrarMensagem(TMensagem{std::string("A prefeitura retornou a seguinte mensagem:\r\r") +
                                                         e.what() + "\r\rDeseja excluir este registro mesmo assim ?",
                                                     "..: Atenção :..", TMsgIcone::Pergunta, TMsgBotoes::SimNao, true},
                                           this) == TMsgResposta::Sim;
      // Comes before the test of the answer, so the list is up to date even when the user keeps
      // the record.
      AtualizarLista();
      if (!excluir) return;
    }
    // Reads the note again, because the consultation and the open question gave its status time to
    // change. The status is looked at only when AbrirNota succeeded, thanks to the short-circuit.
    if (!DMNFSe->AbrirNota(AmbienteNFSe(), rps, serie) ||
        Trim(DMNFSe->cdsNota.FieldByName("SITUACAO").AsString()) != "PENDENTE") {
      DMNFSe->cdsNota.Close();
      MostrarMensagem("Só pode excluir notas com situação pendente", "ATENÇÃO", TMsgIcone::Informacao, this);
      return;
    }
    // Copied before Close, because the field can be read only while the dataset is open.
    // ExcluirRpsPendente then works by ID alone.
    const std::int64_t id = DMNFSe->cdsNota.FieldByName("ID").AsInt64();
    DMNFSe->cdsNota.Close();
    ExcluirRpsPendente(id);
    AtualizarLista();
  });
}

void TFRecebidosNFSe::VerXMLNFSe(QPushButton* botao, int direito, const char* campo) {
  Comando(
      botao, direito,
      [this, campo] {
        // The list supplies only the number and series; the XML itself comes from the full note
        // opened here.
        if (!DMNFSe->AbrirNota(AmbienteNFSe(), NumeroRps(), Serie())) throw EZUReException("XML não localizado");
        const std::string xml = DMNFSe->cdsNota.FieldByName(campo).AsString();
        // A note that does not have this XML yet opens no viewer and shows no message.
        if (Trim(xml).empty()) return;
        TfViewXML visualizador(this);
        visualizador.CarregarXML(xml);
        visualizador.exec();
      },
      [] {
        // Releases both shared datasets, the general note and the NFS-e one, also after the early
        // return above. DMNFSe is tested because this may run when the module does not exist.
        Nota_Close();
        if (DMNFSe) DMNFSe->cdsNota.Close();
      });
}

// ----------------------------------------------------------------------- TfMotivoCancelamentoView

TfMotivoCancelamentoView::TfMotivoCancelamentoView(QWidget* parent)
    : TFormBase(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Motivo do Cancelamento - Versão 1.01"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  // The function fills lblTitulo through its reference parameter, so the label exists before the
  // filter is installed on it.
  pnlTitulo = NovaBarraTitulo(this, QStringLiteral("Motivo do Cancelamento - Versão 1.01"), lblTitulo);
  pnlTitulo->installEventFilter(this);
  lblTitulo->installEventFilter(this);
  layout->addWidget(pnlTitulo);
  auto* campos = new QGridLayout;
  campos->setContentsMargins(8, 4, 8, 4);
  campos->addWidget(new QLabel(QStringLiteral("Nota Fiscal:"), this), 0, 0);
  lblNotaFiscal = new QLabel(this);
  campos->addWidget(lblNotaFiscal, 0, 1);
  campos->addWidget(new QLabel(QStringLiteral("Motivo do Cancelamento:"), this), 1, 0);
  cbbMotivoCancelamento = new QComboBox(this);
  // GetMotivo returns the displayed text, and Cancelar passes it on as the reason. Rewording an
  // item therefore changes what CancelarNFSe receives, not just the screen.
  cbbMotivoCancelamento->addItems({QStringLiteral("Servico Nao Prestado"),
                                   QStringLiteral("Nota Fiscal Emitida em Duplicidade"),
                                   QStringLiteral("CPF ou CNPJ do Tomador do Servico Incorreto")});
  // There is always a reason selected, so Confirmar needs no check for an empty choice.
  cbbMotivoCancelamento->setCurrentIndex(0);
  campos->addWidget(cbbMotivoCancelamento, 1, 1);
  layout->addLayout(campos);
  auto* botoes = new QHBoxLayout;
  botoes->setContentsMargins(8, 0, 8, 0);
  botoes->addStretch();
  btnAbortar = new QPushButton(QStringLiteral("&Abortar"), this);
  btnAbortar->setToolTip(QStringLiteral("Aborta não fazendo nenhuma alteração"));
  btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
  btnConfirmar->setToolTip(QStringLiteral("Confirmar cancelamento"));
  botoes->addWidget(btnAbortar);
  botoes->addWidget(btnConfirmar);
  layout->addLayout(botoes);
  connect(btnAbortar, &QPushButton::clicked, this, [this] {
    // The flag is set before the dialog closes, because Cancelar reads GetConfirmar() after exec()
    // and ignores the dialog's result code.
    FConfirmar = false;
    reject();
  });
  connect(btnConfirmar, &QPushButton::clicked, this, [this] {
    FConfirmar = true;
    accept();
  });
}

TfMotivoCancelamentoView::~TfMotivoCancelamentoView() = default;

// Receives the RPS number from Cancelar, although the caption beside it reads "Nota Fiscal:". Call
// it before exec(), or the label stays empty.
void TfMotivoCancelamentoView::SetValue(const QString& aRPS) { lblNotaFiscal->setText(aRPS); }

QString TfMotivoCancelamentoView::GetMotivo() const { return cbbMotivoCancelamento->currentText(); }

bool TfMotivoCancelamentoView::eventFilter(QObject* obj, QEvent* e) {
  // The same drag rule as in the main window, applied to this dialog's own bar and label.
  if (ArrastaJanela(obj, e, pnlTitulo, lblTitulo, this)) return true;
  return TFormBase::eventFilter(obj, e);
}

}  // namespace tarvo
