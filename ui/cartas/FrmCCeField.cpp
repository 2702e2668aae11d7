/*
 * Edits the list of standard correction fields through a grid that mirrors DmDao->cdsCCeField.
 * Carregar reopens that rowset, rebuilds the grid and leaves the rowset open, because Adicionar
 * searches it and appends to it. Excluir instead deletes straight in the table, by the id kept in
 * the grid row. After an attempted insert or delete Carregar runs again, so that rowset and grid
 * follow the database. TFGeraDescCCe uses the same rowset, and both windows close it when
 * destroyed.
 */
#include "ui/cartas/FrmCCeField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/Exceptions.h"
#include "ui/cartas/DireitosCCe.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TFCCeField::TFCCeField(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FCCeField"));
  setWindowTitle(QStringLiteral("Cadastro Padronização CCe"));
  auto* l = new QVBoxLayout(this);
  auto* titulo = new QLabel(QStringLiteral("Padronização de Correção (Carta Eletrônica)"), this);
  QFont f = titulo->font();
  f.setBold(true);
  titulo->setFont(f);
  l->addWidget(titulo);
  auto* linha = new QHBoxLayout;
  cbTipo = new QComboBox(this);
  cbTipo->setObjectName(QStringLiteral("cbTipo"));
  // The position is the stored value: Adicionar writes the current index to CCF_LOCAL, 0 for Nota
  // and 1 for Item, and TFGeraDescCCe filters on the same numbers. Reordering these entries would
  // change the meaning of existing rows.
  cbTipo->addItems({QStringLiteral("Nota"), QStringLiteral("Item")});
  edDescricao = new QLineEdit(this);
  edDescricao->setObjectName(QStringLiteral("edDescricao"));
  edDescricao->setMaxLength(50);
  btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
  btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
  linha->addWidget(new QLabel(QStringLiteral("Tipo:"), this));
  linha->addWidget(cbTipo);
  linha->addWidget(new QLabel(QStringLiteral("Descrição do Campo:"), this));
  linha->addWidget(edDescricao, 1);
  linha->addWidget(btnAdicionar);
  l->addLayout(linha);
  grdCampos = new QTableWidget(0, 2, this);
  grdCampos->setObjectName(QStringLiteral("grdCampos"));
  grdCampos->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Descrição")});
  grdCampos->horizontalHeader()->setStretchLastSection(true);
  grdCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCampos->setSelectionMode(QAbstractItemView::SingleSelection);
  l->addWidget(grdCampos);
  auto* botoes = new QHBoxLayout;
  btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
  btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  btnFechar->setObjectName(QStringLiteral("btnFechar"));
  botoes->addWidget(btnExcluir);
  botoes->addStretch();
  botoes->addWidget(btnFechar);
  l->addLayout(botoes);
  resize(520, 380);

  connect(btnAdicionar, &QPushButton::clicked, this, [this] {
    // Off while the addition runs, so that a second click cannot start another one.
    btnAdicionar->setEnabled(false);
    Adicionar();
    btnAdicionar->setEnabled(true);
  });
  connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
  Carregar();
}

// Carregar leaves the shared rowset open, so it is closed here, unless DmDao is null by then.
TFCCeField::~TFCCeField() {
  if (DmDao) DmDao->cdsCCeField.Close();
}

void TFCCeField::Carregar() {
  TRowSet& rs = DmDao->cdsCCeField;
  rs.Close();
  rs.Open();
  grdCampos->setRowCount(0);
  for (rs.First(); !rs.Eof(); rs.Next()) {
    const int r = grdCampos->rowCount();
    grdCampos->insertRow(r);
    auto* tipo = new QTableWidgetItem(ParaQString(rs.FieldByName("CCF_LOCALDESC").AsString()));
    // Excluir takes the id from this cell, so it must stay on column 0.
    tipo->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(rs.FieldByName("CCF_ID").AsInt64()));
    grdCampos->setItem(r, 0, tipo);
    grdCampos->setItem(r, 1, new QTableWidgetItem(ParaQString(rs.FieldByName("CCF_FIELD").AsString())));
  }
  if (grdCampos->rowCount() > 0) grdCampos->setCurrentCell(0, 0);
}

void TFCCeField::Adicionar() {
  if (!PermiteCCe(UCFuncao::CadastroCamposCCe)) return;
  const QString nome = edDescricao->text();
  const int local = cbTipo->currentIndex();
  try {
    // A name made only of blanks counts as empty.
    if (nome.trimmed().isEmpty()) return;
    TRowSet& rs = DmDao->cdsCCeField;
    // The comparison is a prefix test in one direction. With "Peso Bruto" stored for the type,
    // typing "peso" is ignored, while "Peso Bruto Total" is accepted.
    for (rs.First(); !rs.Eof(); rs.Next())
      if (rs.FieldByName("CCF_LOCAL").AsInteger() == local &&
          ParaQString(rs.FieldByName("CCF_FIELD").AsString()).startsWith(nome, Qt::CaseInsensitive)) {
        Carregar();
        return;
      }
    try {
      TTransacaoGlobal transacao;
      rs.Append();
      rs.FieldByName("CCF_ID").SetAsInteger(0);
      rs.FieldByName("CCF_LOCAL").SetAsInteger(local);
      rs.FieldByName("CCF_FIELD").SetAsString(DeQString(nome));
      rs.Post();
      rs.ApplyUpdates(0);
      transacao.Commit();
    } catch (const std::exception&) {
      // By now transacao has been destroyed without a Commit. The appended row is dropped from the
      // rowset's pending changes, and the rethrow lets the outer handler show the message.
      rs.CancelUpdates();
      throw;
    }
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  Carregar();
}

void TFCCeField::Excluir() {
  const int linha = grdCampos->currentRow();
  // Tested before the right, so that nothing is asked or refused when no row is selected.
  if (linha < 0) return;
  if (!PermiteCCe(UCFuncao::CadastroCamposCCe)) return;
  try {
    TTransacaoGlobal transacao;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    PrepararOuErro(q, "DELETE FROM CCEFIELD WHERE CCF_ID = :CCF_ID");
    q.bindValue(":CCF_ID", grdCampos->item(linha, 0)->data(Qt::UserRole));
    ExecutarOuErro(q);
    // Reached only when both prepare and execute succeeded, since a failure in either leaves the
    // block by exception.
    transacao.Commit();
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("Erro ao apagar o arquivo: ") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  // The delete went past the rowset, so both it and the grid are read again, also after a failure.
  Carregar();
}

}  // namespace tarvo
