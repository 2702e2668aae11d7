/*
 * Builds and runs the form that searches users, edits one and resets passwords. Consultar fills
 * the grid of the list page; Incluir and Alterar put a TUsuario in Usuario, and PreencherDetalhe
 * copies it into the widgets of the detail page. Edits there touch only the widgets and FPerfis
 * until Salvar writes them back into Usuario and stores it, while Cancelar drops them. Excluir,
 * Senha and SenhaPadrao work from the selected row with a local TUsuario and leave the member
 * alone. Errors thrown by loading, querying or saving end in a message box.
 */
#include "ui/usercontrol/FrmCadUsuario.h"

#include <QCheckBox>
#include <QComboBox>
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

#include "dfe/base/StrUtils.h"
#include "ui/usercontrol/ControlesUC.h"
#include "ui/usercontrol/FrmBuscaFuncao.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TfrmCadUsuario::TfrmCadUsuario(TUserControl* uc, QWidget* parent) : TFormBase(parent), UserControl(uc) {
  setObjectName(QStringLiteral("frmCadUsuario"));
  setWindowTitle(QStringLiteral("Cadastro de Usuários"));

  paginas = new QStackedWidget(this);
  pgLista = new QWidget(paginas);
  pgDetalhe = new QWidget(paginas);
  paginas->addWidget(pgLista);
  paginas->addWidget(pgDetalhe);

  // List page
  edFiltroNome = new QLineEdit(pgLista);
  edFiltroNome->setObjectName(QStringLiteral("edFiltroNome"));
  CaixaAlta(edFiltroNome);
  edFiltroLogin = new QLineEdit(pgLista);
  edFiltroLogin->setObjectName(QStringLiteral("edFiltroLogin"));
  CaixaAlta(edFiltroLogin);
  btnConsultar = Botao("F5 Consultar", "btnConsultar", pgLista);
  // The column order is relied on elsewhere: CodigoSelecionado reads the code from column 0 and
  // Excluir takes the name for its question from column 2.
  gridUsuarios = new QTableWidget(0, 3, pgLista);
  gridUsuarios->setObjectName(QStringLiteral("gridUsuarios"));
  gridUsuarios->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Login"), QStringLiteral("Nome")});
  gridUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridUsuarios->setSelectionMode(QAbstractItemView::SingleSelection);
  gridUsuarios->verticalHeader()->hide();
  gridUsuarios->horizontalHeader()->setStretchLastSection(true);
  btnIncluir = Botao("F2 Incluir", "btnIncluir", pgLista);
  btnAlterar = Botao("F3 Alterar", "btnAlterar", pgLista);
  btnExcluir = Botao("Excluir", "btnExcluir", pgLista);
  btnSenha = Botao("F4 Senha", "btnSenha", pgLista);
  btnSenhaPadrao = Botao("Senha Padrão", "btnSenhaPadrao", pgLista);
  {
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Nome:"), pgLista));
    filtro->addWidget(edFiltroNome, 2);
    filtro->addWidget(new QLabel(QStringLiteral("Login:"), pgLista));
    filtro->addWidget(edFiltroLogin, 1);
    filtro->addWidget(btnConsultar);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnSenha, btnSenhaPadrao}) botoes->addWidget(b);
    botoes->addStretch();
    auto* l = new QVBoxLayout(pgLista);
    l->addLayout(filtro);
    l->addWidget(gridUsuarios, 1);
    l->addLayout(botoes);
  }

  // Detail page
  abas = new QTabWidget(pgDetalhe);
  auto* tabGeral = new QWidget(abas);
  auto* tabMembro = new QWidget(abas);
  auto* tabPermissoes = new QWidget(abas);
  abas->addTab(tabGeral, QStringLiteral("Geral"));
  abas->addTab(tabMembro, QStringLiteral("Membro de"));
  abas->addTab(tabPermissoes, QStringLiteral("Permissões"));

  edNome = new QLineEdit(tabGeral);
  edNome->setObjectName(QStringLiteral("edNome"));
  edNome->setMaxLength(50);
  CaixaAlta(edNome);
  edLogin = new QLineEdit(tabGeral);
  edLogin->setObjectName(QStringLiteral("edLogin"));
  // Same limit of 30 and same CaixaAlta treatment as the user edit of the login dialog, so a login
  // entered here can also be typed there.
  edLogin->setMaxLength(30);
  CaixaAlta(edLogin);
  edSenha1 = new QLineEdit(tabGeral);
  edSenha1->setObjectName(QStringLiteral("edSenha1"));
  edSenha2 = new QLineEdit(tabGeral);
  edSenha2->setObjectName(QStringLiteral("edSenha2"));
  Mascarar(edSenha1);
  Mascarar(edSenha2);
  cbInativo = new QComboBox(tabGeral);
  cbInativo->setObjectName(QStringLiteral("cbInativo"));
  // The order matters: index 0, "Sim", means inactive. PreencherDetalhe and Salvar both translate
  // by index, not by text.
  cbInativo->addItems({QStringLiteral("Sim"), QStringLiteral("Não")});
  cbInativo->setToolTip(QStringLiteral("Sim - O usuário perde o direito entrar no sistema!\r\nNão - O usuário fica ativo, "
                                       "com acesso ao sistema!"));
  chkDeveTrocarSenha = new QCheckBox(QStringLiteral("Deve trocar a senha no próximo Logon"), tabGeral);
  chkDeveTrocarSenha->setObjectName(QStringLiteral("chkDeveTrocarSenha"));
  {
    auto* f = new QFormLayout(tabGeral);
    f->addRow(QStringLiteral("Nome:"), edNome);
    f->addRow(QStringLiteral("Login:"), edLogin);
    f->addRow(QStringLiteral("Senha:"), edSenha1);
    f->addRow(QStringLiteral("Confirmar senha:"), edSenha2);
    f->addRow(QStringLiteral("Tornar este usuário inativo?"), cbInativo);
    f->addRow(chkDeveTrocarSenha);
  }

  lbPerfis = new QListWidget(tabMembro);
  lbPerfis->setObjectName(QStringLiteral("lbPerfis"));
  btnAddPerfil = Botao("Adicionar...", "btnAddPerfil", tabMembro);
  btnRemPerfil = Botao("Remover", "btnRemPerfil", tabMembro);
  {
    auto* b = new QVBoxLayout;
    b->addWidget(btnAddPerfil);
    b->addWidget(btnRemPerfil);
    b->addStretch();
    auto* l = new QHBoxLayout(tabMembro);
    l->addWidget(lbPerfis, 1);
    l->addLayout(b);
  }

  // The grid comes from TfrmBuscaFuncao, which also adds and removes its rows. Salvar reads it
  // back by column: 0 function code, 1 function name, 2 module name with the module code under
  // Qt::UserRole.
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
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSalvar);
    b->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(pgDetalhe);
    l->addWidget(abas, 1);
    l->addLayout(b);
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(paginas);
  resize(640, 460);

  connect(btnConsultar, &QPushButton::clicked, this, &TfrmCadUsuario::Consultar);
  connect(btnIncluir, &QPushButton::clicked, this, &TfrmCadUsuario::Incluir);
  connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadUsuario::Alterar);
  connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadUsuario::Excluir);
  connect(btnSenha, &QPushButton::clicked, this, &TfrmCadUsuario::Senha);
  connect(btnSenhaPadrao, &QPushButton::clicked, this, &TfrmCadUsuario::SenhaPadrao);
  connect(btnAddPerfil, &QPushButton::clicked, this, &TfrmCadUsuario::AdicionarPerfil);
  connect(btnRemPerfil, &QPushButton::clicked, this, &TfrmCadUsuario::RemoverPerfil);
  connect(btnAddFuncao, &QPushButton::clicked, this, &TfrmCadUsuario::AdicionarFuncao);
  connect(btnRemFuncao, &QPushButton::clicked, this, &TfrmCadUsuario::RemoverFuncao);
  connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadUsuario::Salvar);
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadUsuario::Cancelar);
  // Connected after the tabs were added, because the first addTab already makes tab 0 current and
  // emits currentChanged, at a time when edNome did not exist yet.
  connect(abas, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 0) edNome->setFocus();
  });

  // The form opens on the list page with an empty grid; the constructor runs no query, so rows
  // appear only once Consultar is called.
  paginas->setCurrentWidget(pgLista);
}

// Defaulted here, not in the header, because the unique_ptr members need the complete TUsuario and
// TPerfil to delete them.
TfrmCadUsuario::~TfrmCadUsuario() = default;

// Returns true for a key it has acted on; everything else goes on to TFormBase. The shortcuts call
// the same methods as the buttons, so permission and selection checks apply equally.
bool TfrmCadUsuario::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  // The list page's keys; on the detail page they do nothing.
  if (paginas->currentWidget() == pgLista) {
    switch (e->key()) {
      case Qt::Key_F2:
        Incluir();
        return true;
      case Qt::Key_F3:
        Alterar();
        return true;
    case Qt::Key_F4:
      Senha();
      return true;
      case Qt::Key_F5:
        Consultar();
        return true;
      case Qt::Key_Delete:
        // Only Ctrl+Delete deletes a user. A plain Delete breaks out to the base class, so that
        // pressing it while editing a filter does not start a deletion.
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

// Gives the user code of the current row, or 0 when no row is current. Callers that act on a user
// test currentRow() first, so they don't pass that 0 on; Consultar accepts it as "nothing to
// keep".
int TfrmCadUsuario::CodigoSelecionado() const {
  const int r = gridUsuarios->currentRow();
  return r < 0 ? 0 : gridUsuarios->item(r, 0)->data(Qt::DisplayRole).toInt();
}

// Guards the four add and remove actions of the detail page and tells the user when one is
// refused. The actions of the list page call Permite themselves and simply return on refusal.
bool TfrmCadUsuario::PermiteNoDetalhe(int codigo) {
  if (UserControl->Permite(codigo, true)) return true;
  MostrarMensagem("Função do sistema não permitida!\r\rAcesso negado!", "ATENÇÃO", TMsgIcone::Aviso, this);
  return false;
}

// Reloads the grid from both filters, which must match together. The typed text may stand anywhere
// in the column: "AN" is bound as "%AN%", and an empty edit becomes "%%", which lets through every
// non-null value. Also called after Excluir and Salvar to show the new state.
void TfrmCadUsuario::Consultar() {
  TOcupado ocupado(btnConsultar);
  try {
    // Taken before the rows are dropped, since it is read from the grid itself.
    const int atual = CodigoSelecionado();
    QSqlQuery q = UserControl->AbrirSQL(
        QStringLiteral("SELECT USUCOD, USULOGIN, USUNOME FROM UCUSUARIO WHERE USUNOME LIKE :NOME AND USULOGIN LIKE :LOGIN "
                       "ORDER BY USUNOME"),
        {{":NOME", QLatin1Char('%') + edFiltroNome->text() + QLatin1Char('%')},
         {":LOGIN", QLatin1Char('%') + edFiltroLogin->text() + QLatin1Char('%')}});
    // Cleared only after the query has opened, so a query that throws leaves the previous rows on
    // screen.
    gridUsuarios->setRowCount(0);
    int manter = -1;
    while (q.next()) {
      const int r = gridUsuarios->rowCount();
      gridUsuarios->insertRow(r);
      gridUsuarios->setItem(r, 0, Celula(q.value(0).toInt()));
      gridUsuarios->setItem(r, 1, Celula(q.value(1).toString()));
      gridUsuarios->setItem(r, 2, Celula(q.value(2).toString()));
      // Remembers where the formerly selected user landed. With code 7 selected and now found in
      // third place, manter is 2 and that row is selected again; if 7 is no longer in the result,
      // manter stays -1 and row 0 is taken.
      if (q.value(0).toInt() == atual) manter = r;
    }
    // An empty result leaves no current row, and the actions that need a user then return at once.
    if (gridUsuarios->rowCount() > 0) gridUsuarios->setCurrentCell(manter >= 0 ? manter : 0, 0);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

// Needs Usuario to be set. It replaces whatever an earlier edit left in the widgets, except
// chkDeveTrocarSenha, which each caller sets afterwards by its own rule.
void TfrmCadUsuario::PreencherDetalhe() {
  edNome->setText(QString::fromStdString(Usuario->USUNOME));
  edLogin->setText(QString::fromStdString(Usuario->USULOGIN));
  // The stored password is never shown. The edits start empty, and Salvar takes empty as "keep it"
  // for an existing user.
  edSenha1->clear();
  edSenha2->clear();
  cbInativo->setCurrentIndex(Usuario->USUINATIVO ? 0 : 1);
  lbPerfis->clear();
  FPerfis.clear();
  // The profiles are copied field by field, so adding or removing on the page changes FPerfis and
  // not Usuario->Perfis. List entry and copy are appended in the same pass, which keeps their
  // indexes equal.
  for (const auto& p : Usuario->Perfis) {
    auto copia = std::make_unique<TPerfil>(UserControl);
    copia->PERCOD = p->PERCOD;
    copia->PerNome = p->PerNome;
    copia->PerDescricao = p->PerDescricao;
    lbPerfis->addItem(QString::fromStdString(copia->PerNome));
    FPerfis.push_back(std::move(copia));
  }
  gridFuncoes->setRowCount(0);
  for (const auto& f : Usuario->PermissoesAvulsas) TfrmBuscaFuncao::IncluirNaGrade(gridFuncoes, *f);
}

// Starts from a fresh TUsuario that exists only in memory; nothing is stored before Salvar.
void TfrmCadUsuario::Incluir() {
  if (!UserControl->Permite(UCFuncao::IncluirUsuario, true)) return;
  TOcupado ocupado(btnIncluir);
  Usuario = std::make_unique<TUsuario>(UserControl);
  // The must-change box keeps what it last showed.
  const bool trocar = chkDeveTrocarSenha->isChecked();
  PreencherDetalhe();
  chkDeveTrocarSenha->setChecked(trocar);
  paginas->setCurrentWidget(pgDetalhe);
  abas->setCurrentIndex(0);
  // Needed besides the handler on abas: setCurrentIndex(0) emits no signal when tab 0 is already
  // current, and the focus would then stay where it was.
  edNome->setFocus();
}

void TfrmCadUsuario::Alterar() {
  if (gridUsuarios->currentRow() < 0) return;
  if (!UserControl->Permite(UCFuncao::AlterarUsuario, true)) return;
  TOcupado ocupado(btnAlterar);
  try {
    // Loaded into a local first. If Carregar throws, Usuario is unchanged and the form stays on
    // the list page.
    auto u = std::make_unique<TUsuario>(UserControl);
    u->Carregar(CodigoSelecionado());
    Usuario = std::move(u);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
    return;
  }
  PreencherDetalhe();
  chkDeveTrocarSenha->setChecked(Usuario->USUDeveTrocarSenha);
  paginas->setCurrentWidget(pgDetalhe);
  abas->setCurrentIndex(0);
  edNome->setFocus();
}

// Asks with the name shown in the grid, then deletes through a TUsuario that carries only the
// code, without loading the record.
void TfrmCadUsuario::Excluir() {
  const int r = gridUsuarios->currentRow();
  if (r < 0) return;
  if (!UserControl->Permite(UCFuncao::ExcluirUsuario, true)) return;
  TOcupado ocupado(btnExcluir);
  const std::string nome = gridUsuarios->item(r, 2)->text().toStdString();
  if (!Perguntar("Tem Certeza que desja excluir o usuário " + nome + ".", "ATENÇÃO", this)) return;
  try {
    TUsuario u(UserControl);
    u.USUCOD = CodigoSelecionado();
    u.Excluir();
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO INESPERADO AO EXCLUIR UM USUÁRIO: \r\r") + e.what(), "ATENÇÃO", TMsgIcone::Erro,
                    this);
  }
  // Runs after a failed deletion too, so the grid shows what the database really holds. After a
  // successful one the old code is not found and the first row becomes current.
  Consultar();
}

// Loads the selected user into a local object and hands over to TUsuario::RedefinirSenha with this
// form as parent. SenhaPadrao requires the same permission.
void TfrmCadUsuario::Senha() {
  if (gridUsuarios->currentRow() < 0) return;
  if (!UserControl->Permite(UCFuncao::RedefinirSenha, true)) return;
  TOcupado ocupado(btnSenha);
  try {
    TUsuario u(UserControl);
    u.Carregar(CodigoSelecionado());
    u.RedefinirSenha(this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

void TfrmCadUsuario::SenhaPadrao() {
  if (gridUsuarios->currentRow() < 0) return;
  if (!UserControl->Permite(UCFuncao::RedefinirSenha, true)) return;
  TOcupado ocupado(btnSenhaPadrao);
  try {
    TUsuario u(UserControl);
    u.Carregar(CodigoSelecionado());
    // Asked after Carregar because the question shows the stored name. Declining returns before
    // zerarSenha, so nothing is changed.
    if (!Perguntar("Tem certeza que desja definir a senha padrão para o usuáro " + u.USUNOME + " ?", "ATENÇÃO", this))
      return;
    u.zerarSenha();
    MostrarMensagem("O usuário será obrigado a trocar a senha no próximo Logon!", "ATENÇÃO", TMsgIcone::Informacao, this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO AO DEFINIR SENHA PADRÃO: \r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

// Adds a picked profile to the page only; Usuario receives it when Salvar runs. The permission is
// checked before the search opens.
void TfrmCadUsuario::AdicionarPerfil() {
  if (!PermiteNoDetalhe(UCFuncao::AdicionarPerfilUsuario)) return;
  TOcupado ocupado(btnAddPerfil);
  try {
    auto p = std::make_unique<TPerfil>(UserControl);
    p->Buscar(this);
    // A code of 0 or less after Buscar counts as no choice, and the list stays as it was without a
    // message.
    if (p->PERCOD <= 0) return;
    // Duplicates are recognised by name, not by code: with "VENDAS" in the list, picking a profile
    // of that name shows the message and adds nothing.
    for (const auto& existente : FPerfis)
      if (existente->PerNome == p->PerNome) {
        MostrarMensagem("O perfil " + p->PerNome + " já se encontra na lista!", "ATENÇÃO", TMsgIcone::Informacao, this);
        return;
      }
    lbPerfis->addItem(QString::fromStdString(p->PerNome));
    FPerfis.push_back(std::move(p));
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

// One row number addresses both lbPerfis and FPerfis, so both must lose the same entry. Removing
// row 1 of three moves the entry at 2 down to 1 in each; dropping it from one alone would make
// later removals hit the wrong profile.
void TfrmCadUsuario::RemoverPerfil() {
  if (!PermiteNoDetalhe(UCFuncao::RemoverPerfilUsuario)) return;
  TOcupado ocupado(btnRemPerfil);
  const int r = lbPerfis->currentRow();
  if (r < 0) return;
  if (!Perguntar("Tem certeza que deseja remover o perfil " + FPerfis[static_cast<std::size_t>(r)]->PerNome, "ATENÇÃO",
                 this))
    return;
  // takeItem only detaches the item and passes ownership to the caller, hence the delete.
  delete lbPerfis->takeItem(r);
  FPerfis.erase(FPerfis.begin() + r);
}

// The grid is the sole store for added functions while the page is open; there is no parallel
// vector as there is for profiles, and Salvar rebuilds the permissions from its cells.
void TfrmCadUsuario::AdicionarFuncao() {
  if (!PermiteNoDetalhe(UCFuncao::AdicionarPermissaoUsuario)) return;
  TOcupado ocupado(btnAddFuncao);
  try {
    TfrmBuscaFuncao::AdicionarNaGrade(UserControl, gridFuncoes, this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

void TfrmCadUsuario::RemoverFuncao() {
  if (!PermiteNoDetalhe(UCFuncao::RemoverPermissaoUsuario)) return;
  TOcupado ocupado(btnRemFuncao);
  TfrmBuscaFuncao::RemoverDaGrade(gridFuncoes, this);
}

// Moves the page into Usuario, stores it and goes back to the list. A password mismatch or an
// exception leaves the detail page open for another try.
void TfrmCadUsuario::Salvar() {
  if (!Usuario) return;
  TOcupado ocupado(btnSalvar);
  // Compared as typed, before trimming: "abc" and "abc " count as different although both would be
  // stored as "abc".
  if (edSenha1->text() != edSenha2->text()) {
    MostrarMensagem("A senha não foi confirmada corretamente. Certifique-se de que a senha coincide exatamente com a "
                    "senha de confirmação.",
                    "ATENÇÃO", TMsgIcone::Erro, this);
    edSenha1->clear();
    edSenha2->clear();
    abas->setCurrentIndex(0);
    edSenha1->setFocus();
    return;
  }
  try {
    Usuario->USUNOME = edNome->text().toStdString();
    Usuario->USULOGIN = edLogin->text().toStdString();
    // An empty edit keeps the stored password of an existing user. Trimmed as the login
    // trims what is typed.
    if (!edSenha1->text().isEmpty())
      Usuario->USUSENHA = UserControl->criptografa(Trim(edSenha1->text().toStdString()));
    else if (Usuario->USUCOD <= 0)
      Usuario->USUSENHA = UserControl->criptografa(std::string());
    Usuario->USUINATIVO = cbInativo->currentIndex() == 0;
    Usuario->USUDeveTrocarSenha = chkDeveTrocarSenha->isChecked();
    // Emptied before refilling, so that a second attempt after a failed save does not add the
    // profiles twice. Copies are added instead of moving the entries out of FPerfis, which must
    // still match lbPerfis if the save throws.
    Usuario->Perfis.Clear();
    for (const auto& p : FPerfis) {
      auto copia = std::make_unique<TPerfil>(UserControl);
      copia->PERCOD = p->PERCOD;
      copia->PerNome = p->PerNome;
      copia->PerDescricao = p->PerDescricao;
      Usuario->Perfis.Add(std::move(copia));
    }
    Usuario->PermissoesAvulsas.Clear();
    for (int r = 0; r < gridFuncoes->rowCount(); ++r) {
      auto f = std::make_unique<TFuncao>(UserControl);
      f->FunCod = gridFuncoes->item(r, 0)->data(Qt::DisplayRole).toInt();
      f->FunNome = gridFuncoes->item(r, 1)->text().toStdString();
      f->ModNome = gridFuncoes->item(r, 2)->text().toStdString();
      // The module code has no column of its own; it travels in the UserRole data of the module
      // name cell.
      f->ModCod = gridFuncoes->item(r, 2)->data(Qt::UserRole).toInt();
      Usuario->PermissoesAvulsas.Add(std::move(f));
    }
    Usuario->Salvar();
  } catch (const std::exception& e) {
    // Returning here keeps Usuario and all typed values, so the user can correct the input and
    // press "Salvar" again.
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
    return;
  }
  // Consultar catches its own errors, so the page still changes if the refresh fails. It keeps the
  // row that was selected before, which after an inclusion is not the new user.
  Consultar();
  paginas->setCurrentWidget(pgLista);
  Usuario.reset();
}

// Drops the edited user and the profile copies. lbPerfis and gridFuncoes keep their old rows,
// which is harmless because PreencherDetalhe clears both before the page is shown again.
void TfrmCadUsuario::Cancelar() {
  Usuario.reset();
  FPerfis.clear();
  paginas->setCurrentWidget(pgLista);
}

// QDialog sends Esc here. On the detail page it only abandons the edit and returns to the list; a
// second one, from the list, closes the form.
void TfrmCadUsuario::reject() {
  if (paginas->currentWidget() == pgDetalhe)
    Cancelar();
  else
    QDialog::reject();
}

}  // namespace tarvo
