/*
 * Lists, edits and deletes access profiles on two stacked pages, a list and a detail page. Incluir
 * and Alterar put a TPerfil in Perfil, and PreencherDetalhe copies it into the controls and
 * FMembros. Edits stay there until Salvar copies them back into Perfil and calls its Salvar;
 * Cancelar drops them. lbMembros and FMembros are parallel lists, where row r of one is entry r of
 * the other, so they must change together. The rights being edited live only in gridFuncoes.
 */
#include "ui/usercontrol/FrmCadPerfil.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/usercontrol/ControlesUC.h"
#include "ui/usercontrol/FrmBuscaFuncao.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TfrmCadPerfil::TfrmCadPerfil(TUserControl* uc, QWidget* parent) : TFormBase(parent), UserControl(uc) {
  setObjectName(QStringLiteral("frmCadPerfil"));
  setWindowTitle(QStringLiteral("Cadastro de Perfil"));

  paginas = new QStackedWidget(this);
  pgLista = new QWidget(paginas);
  pgDetalhe = new QWidget(paginas);
  paginas->addWidget(pgLista);
  paginas->addWidget(pgDetalhe);

  edFiltroNome = new QLineEdit(pgLista);
  edFiltroNome->setObjectName(QStringLiteral("edFiltroNome"));
  CaixaAlta(edFiltroNome);
  btnConsultar = Botao("F5 Consultar", "btnConsultar", pgLista);
  gridPerfis = new QTableWidget(0, 3, pgLista);
  gridPerfis->setObjectName(QStringLiteral("gridPerfis"));
  gridPerfis->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Descrição")});
  gridPerfis->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridPerfis->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridPerfis->setSelectionMode(QAbstractItemView::SingleSelection);
  gridPerfis->verticalHeader()->hide();
  gridPerfis->horizontalHeader()->setStretchLastSection(true);
  btnIncluir = Botao("F2 Incluir", "btnIncluir", pgLista);
  btnAlterar = Botao("F3 Alterar", "btnAlterar", pgLista);
  btnExcluir = Botao("Excluir", "btnExcluir", pgLista);
  {
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Nome:"), pgLista));
    filtro->addWidget(edFiltroNome, 1);
    filtro->addWidget(btnConsultar);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir}) botoes->addWidget(b);
    botoes->addStretch();
    auto* l = new QVBoxLayout(pgLista);
    l->addLayout(filtro);
    l->addWidget(gridPerfis, 1);
    l->addLayout(botoes);
  }

  // More than a display: Salvar reads the profile's code back from this label with toInt, so its
  // text must remain a plain number.
  lblCodigo = new QLabel(QStringLiteral("0"), pgDetalhe);
  lblCodigo->setObjectName(QStringLiteral("lblCodigo"));
  edNome = new QLineEdit(pgDetalhe);
  edNome->setObjectName(QStringLiteral("edNome"));
  // The limit also cuts text set by the program, so a longer name loaded by PreencherDetalhe would
  // come back to Salvar with 50 characters.
  edNome->setMaxLength(50);
  CaixaAlta(edNome);
  edDescricao = new QLineEdit(pgDetalhe);
  edDescricao->setObjectName(QStringLiteral("edDescricao"));
  edDescricao->setMaxLength(200);
  CaixaAlta(edDescricao);

  abas = new QTabWidget(pgDetalhe);
  auto* tabMembros = new QWidget(abas);
  auto* tabPermissoes = new QWidget(abas);
  abas->addTab(tabMembros, QStringLiteral("Membros"));
  abas->addTab(tabPermissoes, QStringLiteral("Permissões"));
  lbMembros = new QListWidget(tabMembros);
  lbMembros->setObjectName(QStringLiteral("lbMembros"));
  btnAddMembro = Botao("Adicionar...", "btnAddMembro", tabMembros);
  btnRemMembro = Botao("Remover", "btnRemMembro", tabMembros);
  {
    auto* b = new QVBoxLayout;
    b->addWidget(btnAddMembro);
    b->addWidget(btnRemMembro);
    b->addStretch();
    auto* l = new QHBoxLayout(tabMembros);
    l->addWidget(lbMembros, 1);
    l->addLayout(b);
  }
  // The shared helper fixes the column positions that IncluirNaGrade writes and Salvar reads.
  gridFuncoes = TfrmBuscaFuncao::CriarGradeFuncoes(tabPermissoes);
  btnAddFuncao = Botao("Adicionar...", "btnAddFuncao", tabPermissoes);
  btnRemFuncao = Botao("Remover", "btnRemFuncao", tabPermissoes);
  {
    auto* b = new QVBoxLayout;
    b->addWidget(btnAddFuncao);
    b->addWidget(btnRemFuncao);
    b->addStretch();
    auto* l = new QHBoxLayout(tabPermissoes);
    l->addWidget(gridFuncoes, 1);
    l->addLayout(b);
  }
  btnSalvar = Botao("Salvar", "btnSalvar", pgDetalhe);
  btnCancelar = Botao("Cancelar", "btnCancelar", pgDetalhe);
  {
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Código:"), lblCodigo);
    f->addRow(QStringLiteral("Nome do perfil:"), edNome);
    f->addRow(QStringLiteral("Descrição:"), edDescricao);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSalvar);
    b->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(pgDetalhe);
    l->addLayout(f);
    l->addWidget(abas, 1);
    l->addLayout(b);
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(paginas);
  resize(640, 460);

  connect(btnConsultar, &QPushButton::clicked, this, &TfrmCadPerfil::Consultar);
  connect(btnIncluir, &QPushButton::clicked, this, &TfrmCadPerfil::Incluir);
  connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadPerfil::Alterar);
  connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadPerfil::Excluir);
  connect(btnAddMembro, &QPushButton::clicked, this, &TfrmCadPerfil::AdicionarMembro);
  connect(btnRemMembro, &QPushButton::clicked, this, &TfrmCadPerfil::RemoverMembro);
  connect(btnAddFuncao, &QPushButton::clicked, this, &TfrmCadPerfil::AdicionarFuncao);
  connect(btnRemFuncao, &QPushButton::clicked, this, &TfrmCadPerfil::RemoverFuncao);
  connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadPerfil::Salvar);
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadPerfil::Cancelar);

  // The constructor runs no query, so the grid of profiles is empty until Consultar is called.
  paginas->setCurrentWidget(pgLista);
}

TfrmCadPerfil::~TfrmCadPerfil() = default;

bool TfrmCadPerfil::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  // The list page's keys; on the detail page they do nothing.
  if (paginas->currentWidget() == pgLista) {
    switch (e->key()) {
      case Qt::Key_F2:
        Incluir();
        return true;
      case Qt::Key_F3:
        Alterar();
        return true;
      case Qt::Key_F5:
        Consultar();
        return true;
      case Qt::Key_Delete:
        // Ctrl is required, so a plain Delete falls through to the base form and remains available
        // for editing the filter text.
        if (e->modifiers() & Qt::ControlModifier) {
          Excluir();
          return true;
        }
        break;
      default:
        break;
    }
  }
  return TFormBase::TeclaPrevia(alvo, e);
}

// Returns 0 when no row is current, which Excluir treats as nothing to delete. Column 0 holds the
// code as a number.
int TfrmCadPerfil::CodigoSelecionado() const {
  const int r = gridPerfis->currentRow();
  return r < 0 ? 0 : gridPerfis->item(r, 0)->data(Qt::DisplayRole).toInt();
}

// Used by the member and rights buttons of the detail page: it asks Permite and shows its own
// refusal box. The list page commands call Permite directly and simply return on a refusal.
bool TfrmCadPerfil::PermiteNoDetalhe(int codigo) {
  if (UserControl->Permite(codigo, true)) return true;
  MostrarMensagem("Função do sistema não permitida!\r\rAcesso negado!", "ATENÇÃO", TMsgIcone::Aviso, this);
  return false;
}

// Refills the list from the name filter and tries to stay on the same profile. If code 7 was
// selected and now lands in row 3, row 3 becomes current; if it is gone, row 0 does. The other
// commands call this after a delete or a save.
void TfrmCadPerfil::Consultar() {
  // The button is enabled again when this object goes out of scope, so the early returns and the
  // exceptions in these commands need no extra care.
  TOcupado ocupado(btnConsultar);
  try {
    // Must be read before setRowCount(0) below, which removes the row it comes from.
    const int atual = CodigoSelecionado();
    UserControl->Notificar(UserControl->OnIniciaTransacao);
    // An empty filter gives the pattern "%%", which matches any name that is not null.
    QSqlQuery q = UserControl->AbrirSQL(
        QStringLiteral("SELECT PERCOD, PERNOME, PERDESCRICAO FROM UCPERFIL WHERE PERNOME LIKE :NOME"),
        {{":NOME", QLatin1Char('%') + edFiltroNome->text() + QLatin1Char('%')}});
    gridPerfis->setRowCount(0);
    int manter = -1;
    while (q.next()) {
      const int r = gridPerfis->rowCount();
      gridPerfis->insertRow(r);
      gridPerfis->setItem(r, 0, Celula(q.value(0).toInt()));
      gridPerfis->setItem(r, 1, Celula(q.value(1).toString()));
      gridPerfis->setItem(r, 2, Celula(q.value(2).toString()));
      if (q.value(0).toInt() == atual) manter = r;
    }
    // Sent only after the last row has been read. If something throws earlier, the handler sends
    // the rollback notice instead.
    UserControl->Notificar(UserControl->OnCommitTransacao);
    if (gridPerfis->rowCount() > 0) gridPerfis->setCurrentCell(manter >= 0 ? manter : 0, 0);
  } catch (const std::exception& e) {
    UserControl->Notificar(UserControl->OnRollbackTransacao);
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

// Loads the detail page from Perfil, clearing first what an earlier profile left there. Perfil
// must be set before the call, as Incluir and Alterar do.
void TfrmCadPerfil::PreencherDetalhe() {
  lblCodigo->setText(QString::number(Perfil->PERCOD));
  edNome->setText(QString::fromStdString(Perfil->PerNome));
  edDescricao->setText(QString::fromStdString(Perfil->PerDescricao));
  lbMembros->clear();
  FMembros.clear();
  for (const auto& m : Perfil->Membros) {
    // Each member is copied to a new object because Salvar clears Perfil->Membros and then refills
    // it from FMembros; sharing the objects would leave FMembros pointing at destroyed ones. Code,
    // name and login are the fields carried over.
    auto u = std::make_unique<TUsuario>(UserControl);
    u->USUCOD = m->USUCOD;
    u->USUNOME = m->USUNOME;
    u->USULOGIN = m->USULOGIN;
    lbMembros->addItem(QString::fromStdString(u->USUNOME));
    FMembros.push_back(std::move(u));
  }
  gridFuncoes->setRowCount(0);
  for (const auto& f : Perfil->Permissoes) TfrmBuscaFuncao::IncluirNaGrade(gridFuncoes, *f);
}

// Starts from a fresh TPerfil held in memory; nothing is written until Salvar.
void TfrmCadPerfil::Incluir() {
  if (!UserControl->Permite(UCFuncao::IncluirPerfil, true)) return;
  TOcupado ocupado(btnIncluir);
  Perfil = std::make_unique<TPerfil>(UserControl);
  PreencherDetalhe();
  paginas->setCurrentWidget(pgDetalhe);
  abas->setCurrentIndex(0);
  edNome->setFocus();
}

void TfrmCadPerfil::Alterar() {
  if (gridPerfis->currentRow() < 0) return;
  if (!UserControl->Permite(UCFuncao::AlterarPerfil, true)) return;
  TOcupado ocupado(btnAlterar);
  try {
    // Loaded into a local first: if Carregar throws, Perfil stays as it was and the list page
    // remains in view.
    auto p = std::make_unique<TPerfil>(UserControl);
    p->Carregar(CodigoSelecionado());
    Perfil = std::move(p);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
    return;
  }
  PreencherDetalhe();
  paginas->setCurrentWidget(pgDetalhe);
  abas->setCurrentIndex(0);
  edNome->setFocus();
}

// Loads the profile first, so that the question can show its name as stored and not as the grid
// last read it.
void TfrmCadPerfil::Excluir() {
  if (CodigoSelecionado() <= 0) return;
  if (!UserControl->Permite(UCFuncao::ExcluirPerfil, true)) return;
  TOcupado ocupado(btnExcluir);
  try {
    TPerfil p(UserControl);
    p.Carregar(CodigoSelecionado());
    // A no leaves at once, without refreshing the list.
    if (!Perguntar("Tem certeza que deseja excluir o perfil " + p.PerNome + "?", "ATENÇÃO", this)) return;
    p.Excluir(this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ATENÇÃO", TMsgIcone::Erro, this);
  }
  // Reached after a delete and also after a caught error, so the grid shows what the table holds
  // in either case.
  Consultar();
}

// Adds a user to the working lists only; the profile itself is written by Salvar.
void TfrmCadPerfil::AdicionarMembro() {
  if (!PermiteNoDetalhe(UCFuncao::AdicionarUsuarioPerfil)) return;
  TOcupado ocupado(btnAddMembro);
  try {
    auto u = std::make_unique<TUsuario>(UserControl);
    u->Buscar(this);
    // A code of 0 or less after Buscar is taken as no user chosen.
    if (u->USUCOD <= 0) return;
    for (const auto& m : FMembros)
      if (m->USUNOME == u->USUNOME) {
        MostrarMensagem("O usuário " + u->USUNOME + " já se encontra na lista de membros deste grupo!", "ATENÇÃO",
                        TMsgIcone::Informacao, this);
        return;
      }
    // The name and the object are appended together, which keeps the list row equal to the index
    // in FMembros.
    lbMembros->addItem(QString::fromStdString(u->USUNOME));
    FMembros.push_back(std::move(u));
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

void TfrmCadPerfil::RemoverMembro() {
  if (!PermiteNoDetalhe(UCFuncao::RemoverUsuarioPerfil)) return;
  TOcupado ocupado(btnRemMembro);
  const int r = lbMembros->currentRow();
  // This has to come before the question, which indexes FMembros: -1 cast to size_t would be a
  // huge index.
  if (r < 0) return;
  if (!Perguntar("Tem certeza que deseja remover o usuario " + FMembros[static_cast<std::size_t>(r)]->USUNOME, "ATENÇÃO",
                 this))
    return;
  // takeItem hands the item over to the caller, so it must be deleted here. The same index is then
  // erased from FMembros to keep both lists in step.
  delete lbMembros->takeItem(r);
  FMembros.erase(FMembros.begin() + r);
}

void TfrmCadPerfil::AdicionarFuncao() {
  if (!PermiteNoDetalhe(UCFuncao::AdicionarPermissaoPerfil)) return;
  TOcupado ocupado(btnAddFuncao);
  try {
    // The helper has no handler of its own; errors from its queries end in the box below. Rights
    // appended before the error stay in the grid.
    TfrmBuscaFuncao::AdicionarNaGrade(UserControl, gridFuncoes, this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

// Only the grid changes; the saved rights follow when Salvar rebuilds the list from the rows left.
void TfrmCadPerfil::RemoverFuncao() {
  if (!PermiteNoDetalhe(UCFuncao::RemoverPermissaoPerfil)) return;
  TOcupado ocupado(btnRemFuncao);
  TfrmBuscaFuncao::RemoverDaGrade(gridFuncoes, this);
}

// Does nothing unless Incluir or Alterar has set Perfil. The lists in Perfil are rebuilt whole
// from the screen, so additions and removals need no tracking of their own.
void TfrmCadPerfil::Salvar() {
  if (!Perfil) return;
  TOcupado ocupado(btnSalvar);
  // A name of blanks alone is refused, and the page stays open with the edits kept. Trimming
  // serves the test only; the name is passed on as typed.
  if (edNome->text().trimmed().isEmpty()) {
    MostrarMensagem("Informe o nome do perfil!", "ATENÇÃO", TMsgIcone::Informacao, this);
    edNome->setFocus();
    return;
  }
  try {
    Perfil->PERCOD = lblCodigo->text().toInt();
    Perfil->PerNome = edNome->text().toStdString();
    Perfil->PerDescricao = edDescricao->text().toStdString();
    // Emptied before the refill; otherwise the members loaded by Alterar would appear twice and
    // removed ones would come back.
    Perfil->Membros.Clear();
    for (const auto& m : FMembros) {
      // Perfil->Membros takes over the object it is given, so it gets a copy and FMembros keeps
      // its own.
      auto u = std::make_unique<TUsuario>(UserControl);
      u->USUCOD = m->USUCOD;
      u->USUNOME = m->USUNOME;
      u->USULOGIN = m->USULOGIN;
      Perfil->Membros.Add(std::move(u));
    }
    Perfil->Permissoes.Clear();
    for (int r = 0; r < gridFuncoes->rowCount(); ++r) {
      auto f = std::make_unique<TFuncao>(UserControl);
      f->FunCod = gridFuncoes->item(r, 0)->data(Qt::DisplayRole).toInt();
      f->FunNome = gridFuncoes->item(r, 1)->text().toStdString();
      f->ModNome = gridFuncoes->item(r, 2)->text().toStdString();
      // The module code comes from UserRole of the cell whose text is the module name, as
      // IncluirNaGrade stored it.
      f->ModCod = gridFuncoes->item(r, 2)->data(Qt::UserRole).toInt();
      Perfil->Permissoes.Add(std::move(f));
    }
    Perfil->Salvar(this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  Consultar();
  paginas->setCurrentWidget(pgLista);
  Perfil.reset();
  FMembros.clear();
}

// Discards the edits without asking. Nothing has to be undone in the database, as the detail page
// changes only its controls and FMembros before Salvar.
void TfrmCadPerfil::Cancelar() {
  Perfil.reset();
  FMembros.clear();
  paginas->setCurrentWidget(pgLista);
}

// On the detail page a reject goes back to the list and the window stays open; a second one, from
// the list, closes it.
void TfrmCadPerfil::reject() {
  if (paginas->currentWidget() == pgDetalhe)
    Cancelar();
  else
    QDialog::reject();
}

}  // namespace tarvo

