/*
 * Edits the issuer's recipient addresses in a grid laid over the shared row set
 * DmDao->cdsCadEmail. The constructor opens the row set for the issuer in Emitente and copies it
 * to the grid; Manutencao opens the transaction that Salvar commits and Cancelar rolls back. While
 * editing, a typed change only marks its grid row as pending, and PostarLinha later carries that
 * row into the row set. Grid row n stands for the n-th row of the row set, so each insertion or
 * removal must keep both in step, along with FLinhasGravadas and FLinhaPendente.
 */
#include "ui/settings/FrmCadEmail.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {
// Indexed by grid column, so the order must match the header labels set in the constructor.
constexpr const char* kCampos[] = {"CNPJ_DESTINATARIO", "EMAIL"};
}

TfCadEmail::TfCadEmail(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("fCadEmail"));
  setWindowTitle(QStringLiteral("Cadastro de Email"));
  auto* l = new QVBoxLayout(this);
  grdEmails = new QTableWidget(0, 2, this);
  grdEmails->setObjectName(QStringLiteral("grdEmails"));
  grdEmails->setHorizontalHeaderLabels({QStringLiteral("Destinatário"), QStringLiteral("Email")});
  grdEmails->horizontalHeader()->setStretchLastSection(true);
  grdEmails->setSelectionMode(QAbstractItemView::SingleSelection);
  l->addWidget(grdEmails);
  auto* b = new QHBoxLayout;
  btnManutencao = new QPushButton(QStringLiteral("Manutenção"), this);
  btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  for (QPushButton* x : {btnManutencao, btnExcluir, btnCancelar, btnSalvar}) b->addWidget(x);
  b->addStretch();
  b->addWidget(btnFechar);
  l->addLayout(b);
  btnManutencao->setObjectName(QStringLiteral("btnManutencao"));
  btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
  btnFechar->setObjectName(QStringLiteral("btnFechar"));
  connect(btnManutencao, &QPushButton::clicked, this, [this] { Manutencao(); });
  connect(btnExcluir, &QPushButton::clicked, this, [this] {
    btnExcluir->setEnabled(false);
    Excluir();
    btnExcluir->setEnabled(true);
  });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Salvar(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
  // itemChanged also fires for texts the code itself sets; FCarregando keeps those from being
  // marked as user edits.
  connect(grdEmails, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!FCarregando && FEditando) FLinhaPendente = item->row();
  });
  // Moving between the two cells of one row posts nothing. When the row left behind is refused,
  // the cursor goes back to its address with the grid's signals blocked, so that this handler is
  // not entered again by its own move.
  connect(grdEmails, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
    if (FEditando && anterior >= 0 && linha != anterior && FLinhaPendente == anterior) {
      if (!PostarLinha()) {
        QSignalBlocker bloqueio(grdEmails);
        grdEmails->setCurrentCell(anterior, 1);
      }
    }
  });
  resize(520, 420);
  Registro().Close();
  Registro().SetParametro("CNPJ_EMITENTE", ParaQString(Emitente.CNPJCPF));
  Registro().Open();
  Carregar();
  ModoEdicao(false);
}

// Destroying the window in edit mode counts as giving up: pending updates are dropped and the
// transaction does not stay open behind it.
TfCadEmail::~TfCadEmail() {
  if (FEditando) {
    Registro().CancelUpdates();
    if (TransacaoAtiva()) RollbackTrans();
  }
  if (DmDao) Registro().Close();
}

TRowSet& TfCadEmail::Registro() const {
  if (!DmDao) throw EZUReException("Módulo de dados não criado");
  return DmDao->cdsCadEmail;
}

// FCarregando stays set while the cells are filled, and at the end every grid row counts as held
// by the row set, with none pending.
void TfCadEmail::Carregar() {
  FCarregando = true;
  TRowSet& rs = Registro();
  grdEmails->setRowCount(0);
  for (rs.First(); !rs.Eof(); rs.Next()) {
    const int r = grdEmails->rowCount();
    grdEmails->insertRow(r);
    for (int c = 0; c < 2; ++c) grdEmails->setItem(r, c, new QTableWidgetItem(ParaQString(rs.FieldByName(kCampos[c]).AsString())));
  }
  FLinhasGravadas = grdEmails->rowCount();
  FLinhaPendente = -1;
  FCarregando = false;
}

void TfCadEmail::ModoEdicao(bool editar) {
  FEditando = editar;
  grdEmails->setEditTriggers(editar ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  btnExcluir->setVisible(editar);
  btnCancelar->setVisible(editar);
  btnSalvar->setVisible(editar);
  btnManutencao->setVisible(!editar);
  btnFechar->setVisible(!editar);
}

void TfCadEmail::Manutencao() {
  // The transaction comes first: if it cannot start, the exception leaves the grid read-only.
  IniciaTrans();
  ModoEdicao(true);
}

// Row 0 is the first record and row 3 is reached with three steps. It is meant for rows below
// FLinhasGravadas, as later ones exist in the grid alone.
void TfCadEmail::IrParaLinha(int linha) {
  TRowSet& rs = Registro();
  rs.First();
  for (int i = 0; i < linha; ++i) rs.Next();
}

void TfCadEmail::NovaLinha() {
  if (!FEditando) return;
  // At most one row is pending at a time, so the earlier one has to be accepted before another is
  // added.
  if (FLinhaPendente >= 0 && !PostarLinha()) return;
  FCarregando = true;
  const int r = grdEmails->rowCount();
  grdEmails->insertRow(r);
  grdEmails->setItem(r, 0, new QTableWidgetItem);
  grdEmails->setItem(r, 1, new QTableWidgetItem);
  FCarregando = false;
  // Marked before the cursor moves: the handler then sees a pending row other than the one being
  // left and posts nothing. Even untouched, the new row is now pending and goes through the row
  // rules.
  FLinhaPendente = r;
  grdEmails->setCurrentCell(r, 0);
}

bool TfCadEmail::PostarLinha() {
  if (FLinhaPendente < 0) return true;
  const int linha = FLinhaPendente;
  TRowSet& rs = Registro();
  auto texto = [this, linha](int c) {
    QTableWidgetItem* i = grdEmails->item(linha, c);
    return i ? DeQString(i->text().trimmed()) : std::string();
  };
  try {
    // With 3 rows held, pending row 3 is appended and the count becomes 4, while pending row 1 is
    // found and edited in place.
    if (linha >= FLinhasGravadas) {
      rs.Append();
    } else {
      IrParaLinha(linha);
      rs.Edit();
    }
    rs.FieldByName("CNPJ_DESTINATARIO").SetAsString(texto(0));
    rs.FieldByName("EMAIL").SetAsString(texto(1));
    rs.Post();
  } catch (const std::exception& e) {
    const std::string msg = e.what();
    // Only the row set's edit is dropped. FLinhaPendente and the typed text stay, so the user can
    // correct the row and post it again.
    rs.Cancel();
    // The rule is recognised by its exact message; if that wording changes, the cursor no longer
    // jumps to the address.
    if (msg == "Informe o EMAIL") grdEmails->setCurrentCell(linha, 1);
    MostrarMensagem(msg, "ERRO", TMsgIcone::Erro, this);
    return false;
  }
  if (linha >= FLinhasGravadas) FLinhasGravadas = linha + 1;
  FCarregando = true;
  // Shows the address as the row set holds it after the post, without marking the row as edited
  // again.
  grdEmails->item(linha, 1)->setText(ParaQString(rs.FieldByName("EMAIL").AsString()));
  FCarregando = false;
  FLinhaPendente = -1;
  return true;
}

void TfCadEmail::Excluir() {
  const int linha = grdEmails->currentRow();
  if (!FEditando || linha < 0) return;
  if (!Perguntar("Deseja excluir este registro ?", "ATENÇÃO", this)) return;
  // A new row not yet posted is unknown to the row set and is removed from the grid alone.
  if (linha < FLinhasGravadas) {
    IrParaLinha(linha);
    Registro().Delete();
    --FLinhasGravadas;
  }
  // Settled before removeRow, whose cursor move would otherwise try to post the row being deleted.
  // Deleting row 1 while row 3 is pending makes the pending row 2.
  if (FLinhaPendente == linha) FLinhaPendente = -1;
  else if (FLinhaPendente > linha) --FLinhaPendente;
  grdEmails->removeRow(linha);
}

bool TfCadEmail::Salvar() {
  // The row still under the cursor has not been posted by leaving it, so it is posted here or the
  // updates would go without it.
  if (!PostarLinha()) return false;
  try {
    DmDao->AplicarCadEmail();
    CommitTrans();
  } catch (const std::exception& e) {
    // Edit mode and its buttons remain after a failure, leaving the choice between saving again
    // and cancelling.
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
    return false;
  }
  ModoEdicao(false);
  Carregar();
  return true;
}

void TfCadEmail::Cancelar() {
  Registro().CancelUpdates();
  if (TransacaoAtiva()) RollbackTrans();
  ModoEdicao(false);
  // Reopened after the rollback, so that the grid is filled from a new run of the query.
  Registro().Close();
  Registro().Open();
  Carregar();
}

bool TfCadEmail::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  if (FEditando && (alvo == grdEmails || alvo == grdEmails->viewport())) {
    // On an empty grid currentRow() is -1 and so is rowCount() - 1, so Down adds the first row
    // too.
    if (e->key() == Qt::Key_Insert ||
        (e->key() == Qt::Key_Down && grdEmails->currentRow() == grdEmails->rowCount() - 1)) {
      NovaLinha();
      return true;
    }
  }
  return TFormBase::TeclaPrevia(alvo, e);
}

void TfCadEmail::reject() {
  // Esc and the title bar's close button arrive here in a QDialog, so closing while editing
  // discards the changes.
  if (FEditando) Cancelar();
  TFormBase::reject();
}

}  // namespace tarvo
