/*
 * Maintains the accounts the issuer sends e-mail from, on two stacked pages: page 0 lists them and
 * page 1 shows the fields of one. Both work on the shared row set DmDao->cdsEmitenteEmail. Incluir
 * or Alterar first puts a row into insertion or edition and then fills the detail page from it;
 * Salvar checks the fields, writes them to that same row within a transaction and reads the list
 * again, while Cancelar drops the row's changes. Testar sends a message with what the fields hold
 * at that moment, without saving it.
 */
#include "ui/settings/FrmCadEmailEmitente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/mail/Email.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// The list and the walks in Alterar and Excluir count positions in this order, so a grid row index
// leads to the same account in the row set.
constexpr const char* kSqlContas = "SELECT * FROM EMITENTE_EMAIL WHERE CNPJ = :CNPJ ORDER BY SEQ";

// A list column: its header and the field it shows. Keeping them in pairs lets the header labels
// and the cell filling run over the same table.
struct TColunaGrade {
  const char* Titulo;
  const char* Campo;
};
// Column 1, the display address, is the one the constructor stretches; moving it means changing
// that index as well.
constexpr TColunaGrade kColunasEmails[] = {{"Seq.", "SEQ"},      {"E-Mail", "EXIBICAO"}, {"Max.", "MAXIMO"},
                                     {"Env.", "ENVIDADOS"}, {"Em Uso", "EMUSO"},   {"Desatiado", "DESATIVADO"}};

}  // namespace

// With CustomizeWindowHint and only the title hint, the title bar carries no close button.
TfCadEmailEmitente::TfCadEmailEmitente(QWidget* parent)
    : TFormBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("fCadEmailEmitente"));
  setWindowTitle(QStringLiteral("Emails para Emissão"));
  auto* l = new QVBoxLayout(this);
  pgcEmails = new QStackedWidget(this);
  l->addWidget(pgcEmails);

  auto* lista = new QWidget(pgcEmails);
  lista->setObjectName(QStringLiteral("tsEmails"));
  auto* lv = new QVBoxLayout(lista);
  grdEmails = new QTableWidget(0, static_cast<int>(std::size(kColunasEmails)), lista);
  grdEmails->setObjectName(QStringLiteral("grdEmails"));
  QStringList titulos;
  for (const auto& c : kColunasEmails) titulos << QString::fromUtf8(c.Titulo);
  grdEmails->setHorizontalHeaderLabels(titulos);
  grdEmails->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdEmails->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdEmails->setSelectionMode(QAbstractItemView::SingleSelection);
  grdEmails->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  lv->addWidget(grdEmails);
  auto* bl = new QHBoxLayout;
  btnIncluir = new QPushButton(QStringLiteral("Incluir"), lista);
  btnAlterar = new QPushButton(QStringLiteral("Alterar"), lista);
  btnExcluir = new QPushButton(QStringLiteral("Excluir"), lista);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), lista);
  for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir}) bl->addWidget(b);
  bl->addStretch();
  bl->addWidget(btnFechar);
  lv->addLayout(bl);
  pgcEmails->addWidget(lista);

  auto* detalhe = new QWidget(pgcEmails);
  detalhe->setObjectName(QStringLiteral("tsDetalhe"));
  auto* dv = new QVBoxLayout(detalhe);
  auto* f = new QFormLayout;
  edtExibicao = new QLineEdit(detalhe);
  edtExibicao->setMaxLength(60);
  edtSmtp = new QLineEdit(detalhe);
  edtSmtp->setMaxLength(200);
  edtPorta = new QLineEdit(detalhe);
  edtUsuario = new QLineEdit(detalhe);
  edtUsuario->setMaxLength(200);
  edtSenha = new QLineEdit(detalhe);
  Mascarar(edtSenha);
  ckbSSL = new QCheckBox(QStringLiteral("SMTP exige conexão segura"), detalhe);
  edtMaximo = new QLineEdit(detalhe);
  ckbDesativado = new QCheckBox(QStringLiteral("Conta Desativada "), detalhe);
  cbTSL = new QComboBox(detalhe);
  // The position of an entry is the value stored in TSL, 0 to 3. Reordering or inserting entries
  // would change the meaning of accounts already saved.
  cbTSL->addItems({QStringLiteral("Não Usa TSL"), QStringLiteral("Usa TSL Implicito"), QStringLiteral("Uso TSL Requerido"),
                   QStringLiteral("Usa TSL Explicito")});
  cbSSLVersao = new QComboBox(detalhe);
  // Stored by position as well, in SSLVERSAO, so the order must stay as it is even though it does
  // not follow the version numbers.
  cbSSLVersao->addItems({QStringLiteral("Versão do SSL v2"), QStringLiteral("Versão do SSL v2.3"),
                         QStringLiteral("Versão do SSL v3"), QStringLiteral("Versão do SSL v1")});
  f->addRow(QStringLiteral("Email de exibição"), edtExibicao);
  f->addRow(QStringLiteral("Servidor SMTP"), edtSmtp);
  f->addRow(QStringLiteral("Porta"), edtPorta);
  f->addRow(QStringLiteral("Usuário"), edtUsuario);
  f->addRow(QStringLiteral("Senha"), edtSenha);
  f->addRow(ckbSSL);
  f->addRow(QStringLiteral("Quantidade Maxima de E-Mail por hora:"), edtMaximo);
  f->addRow(ckbDesativado);
  f->addRow(QStringLiteral("TSL"), cbTSL);
  f->addRow(QStringLiteral("SSL"), cbSSLVersao);
  dv->addLayout(f);
  auto* bd = new QHBoxLayout;
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), detalhe);
  btnSalvar = new QPushButton(QStringLiteral("Salvar"), detalhe);
  btnTestar = new QPushButton(QStringLiteral("Testar"), detalhe);
  bd->addWidget(btnTestar);
  bd->addStretch();
  bd->addWidget(btnCancelar);
  bd->addWidget(btnSalvar);
  dv->addLayout(bd);
  pgcEmails->addWidget(detalhe);

  const struct {
    QWidget* w;
    const char* nome;
  } nomes[] = {{btnIncluir, "btnIncluir"},   {btnAlterar, "btnAlterar"},   {btnExcluir, "btnExcluir"},
               {btnFechar, "btnFechar"},     {edtExibicao, "edtExibicao"}, {edtSmtp, "edtSmtp"},
               {edtPorta, "edtPorta"},       {edtUsuario, "edtUsuario"},   {edtSenha, "edtSenha"},
               {ckbSSL, "ckbSSL"},           {edtMaximo, "edtMaximo"},     {ckbDesativado, "ckbDesativado"},
               {cbTSL, "cbTSL"},             {cbSSLVersao, "cbSSLVersao"}, {btnCancelar, "btnCancelar"},
               {btnSalvar, "btnSalvar"},     {btnTestar, "btnTestar"}};
  for (const auto& n : nomes) n.w->setObjectName(QString::fromLatin1(n.nome));

  // Keeps a button disabled while its action runs, so a second click cannot start the action again
  // while one of its message boxes or prompts is open. The action is captured by value because the
  // parameter is gone by the time of the click.
  auto desativando = [](QPushButton* b, std::function<void()> acao) {
    QObject::connect(b, &QPushButton::clicked, b, [b, acao] {
      b->setEnabled(false);
      acao();
      b->setEnabled(true);
    });
  };
  desativando(btnIncluir, [this] { Incluir(); });
  desativando(btnAlterar, [this] { Alterar(); });
  desativando(btnCancelar, [this] { Cancelar(); });
  desativando(btnTestar, [this] { Testar(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Salvar(); });
  connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
  resize(640, 380);
  Abrir();
}

// Contas() throws when the data module is gone, and an exception must not leave a destructor,
// hence the test.
TfCadEmailEmitente::~TfCadEmailEmitente() {
  if (DmDao) Contas().Close();
}

TRowSet& TfCadEmailEmitente::Contas() const {
  if (!DmDao) throw EZUReException("Módulo de dados não criado");
  return DmDao->cdsEmitenteEmail;
}

// Runs the query again for the issuer in Emitente and ends on the list page. The constructor uses
// it for the first load and Salvar to show what was stored, a new account at its place in the SEQ
// order included.
void TfCadEmailEmitente::Abrir() {
  TRowSet& rs = Contas();
  rs.Close();
  rs.SetCommandText(kSqlContas);
  rs.SetParametro("CNPJ", ParaQString(Emitente.CNPJCPF));
  rs.Open();
  MostrarLista();
}

// Refills the grid from the rows the row set already holds, without a new query, and brings the
// list page to the front. Cancelar and Excluir rely on this to return to the list.
void TfCadEmailEmitente::MostrarLista() {
  TRowSet& rs = Contas();
  grdEmails->setRowCount(0);
  for (rs.First(); !rs.Eof(); rs.Next()) {
    const int r = grdEmails->rowCount();
    grdEmails->insertRow(r);
    for (int c = 0; c < static_cast<int>(std::size(kColunasEmails)); ++c)
      grdEmails->setItem(r, c, new QTableWidgetItem(ParaQString(rs.FieldByName(kColunasEmails[c].Campo).AsString())));
  }
  // The loop leaves the row set past its last row; it goes back to the first, and the grid selects
  // the same one, so Alterar and Excluir have a row to start from.
  rs.First();
  if (grdEmails->rowCount() > 0) grdEmails->selectRow(0);
  pgcEmails->setCurrentIndex(0);
}

// The row set must already be in insertion or edition on the wanted account: the fields are filled
// from its current row, and Salvar writes back to that row.
void TfCadEmailEmitente::MostrarDetalhe() {
  PreencherDetalhe();
  pgcEmails->setCurrentIndex(1);
  edtExibicao->setFocus();
}

void TfCadEmailEmitente::PreencherDetalhe() {
  TRowSet& rs = Contas();
  auto texto = [&rs](const char* campo) { return ParaQString(rs.FieldByName(campo).AsString()); };
  edtExibicao->setText(texto("EXIBICAO"));
  edtSmtp->setText(texto("SMTP"));
  edtPorta->setText(texto("PORTA"));
  edtUsuario->setText(texto("USUARIO"));
  std::string senha;
  // A password that cannot be opened does not stop the form: after the message the remaining
  // fields are filled as usual, and the account can be edited with the password typed anew.
  try {
    SenhaContaEmailVinculada(NomeSenhaContaEmail(Trim(rs.FieldByName("CNPJ").AsString()), rs.FieldByName("SEQ").AsInteger()),
                             rs.FieldByName("SENHA").AsString(), &senha);
  } catch (const ESegredoException& e) {
    MostrarMensagem(std::string("A senha guardada desta conta não pôde ser aberta nesta instalação: "
                                "informe-a novamente.\r\r") +
                        e.what(),
                    "ERRO", TMsgIcone::Erro, this);
  }
  edtSenha->setText(ParaQString(senha));
  // Only "S" ticks the box; "N", null or any other text leaves it clear. DESATIVADO is read the
  // same way.
  ckbSSL->setChecked(rs.FieldByName("SSL").AsString() == "S");
  edtMaximo->setText(texto("MAXIMO"));
  ckbDesativado->setChecked(rs.FieldByName("DESATIVADO").AsString() == "S");
  // TSL is kept as text. "2" selects the third entry, while a blank, a word or a number outside 0
  // to 3, such as "7", falls back to the first.
  const int tsl = StrToIntDef(Trim(rs.FieldByName("TSL").AsString()), 0);
  cbTSL->setCurrentIndex(tsl >= 0 && tsl <= 3 ? tsl : 0);
  // Unlike TSL this field is an integer and may be null; null and values outside 0 to 3 select the
  // first entry.
  const int ssl = rs.FieldByName("SSLVERSAO").IsNull() ? 0 : rs.FieldByName("SSLVERSAO").AsInteger();
  cbSSLVersao->setCurrentIndex(ssl >= 0 && ssl <= 3 ? ssl : 0);
}

// Copies the fields into the current row without posting it. Text is trimmed, and a blank field is
// stored as null rather than as an empty string. Salvar calls it after Recusa has accepted the
// numbers.
void TfCadEmailEmitente::GravarDetalhe() {
  TRowSet& rs = Contas();
  auto texto = [&rs](const char* campo, QLineEdit* e) {
    const std::string t = Trim(DeQString(e->text()));
    if (t.empty()) rs.FieldByName(campo).Clear();
    else rs.FieldByName(campo).SetAsString(t);
  };
  texto("EXIBICAO", edtExibicao);
  texto("SMTP", edtSmtp);
  texto("USUARIO", edtUsuario);
  // The password is not trimmed, since spaces at its ends may belong to it. It passes through
  // ProtegerSegredo before reaching the row, and an empty field clears the stored one.
  const std::string senha = DeQString(edtSenha->text());
  if (senha.empty()) rs.FieldByName("SENHA").Clear();
  else rs.FieldByName("SENHA").SetAsString(ProtegerSegredo(senha));
  // A blank becomes null, which keeps "not informed" apart from a typed 0.
  auto inteiro = [&rs](const char* campo, QLineEdit* e) {
    const std::string t = Trim(DeQString(e->text()));
    if (t.empty()) rs.FieldByName(campo).Clear();
    else rs.FieldByName(campo).SetAsInteger(StrToIntDef(t, 0));
  };
  inteiro("PORTA", edtPorta);
  inteiro("MAXIMO", edtMaximo);
  rs.FieldByName("SSL").SetAsString(ckbSSL->isChecked() ? "S" : "N");
  rs.FieldByName("DESATIVADO").SetAsString(ckbDesativado->isChecked() ? "S" : "N");
  rs.FieldByName("TSL").SetAsString(std::to_string(cbTSL->currentIndex()));
  rs.FieldByName("SSLVERSAO").SetAsInteger(cbSSLVersao->currentIndex());
}

// Returns the reason the fields cannot be used, or an empty string when they can. Only the first
// problem found is reported, and Salvar and Testar both ask here before doing anything else.
std::string TfCadEmailEmitente::Recusa() const {
  // Blank is accepted. The limit of 9 digits keeps the value within an int: 999999999 fits, while
  // ten digits might not.
  auto numero = [](QLineEdit* e) {
    const std::string t = Trim(DeQString(e->text()));
    return t.empty() || (t.find_first_not_of("0123456789") == std::string::npos && t.size() <= 9);
  };
  // The digit test must come first: "abc" would convert to the default 0 and pass the upper limit.
  // "70000" is all digits and is refused by the limit, and "-1" already fails on its sign.
  if (!numero(edtPorta) || StrToIntDef(Trim(DeQString(edtPorta->text())), 0) > 65535)
    return "\"Porta\": não é um número de porta.";
  if (!numero(edtMaximo)) return "\"Quantidade Maxima de E-Mail por hora\": não é um número.";
  // Both serve as addresses in the message, so a filled one needs an "@"; a blank one is let
  // through.
  for (QLineEdit* e : {edtExibicao, edtUsuario}) {
    const QString t = e->text().trimmed();
    if (!t.isEmpty() && !t.contains(QLatin1Char('@')))
      return std::string("\"") + (e == edtExibicao ? "Email de exibição" : "Usuário") +
             "\": endereço de e-mail sem \"@\".";
  }
  return {};
}

// The appended row stays in insertion while the detail page is open, until Salvar posts it or
// Cancelar drops it.
void TfCadEmailEmitente::Incluir() {
  Contas().Append();
  MostrarDetalhe();
}

void TfCadEmailEmitente::Alterar() {
  TRowSet& rs = Contas();
  if (rs.IsEmpty()) return;
  rs.First();
  // Walks to the account selected in the grid. Without a current row the index is -1, no step is
  // taken and the first account is opened.
  for (int i = 0; i < grdEmails->currentRow(); ++i) rs.Next();
  rs.Edit();
  MostrarDetalhe();
}

// There is no transaction to undo here: Salvar opens one only for the write itself and rolls it
// back when the write fails.
void TfCadEmailEmitente::Cancelar() {
  Contas().Cancel();
  MostrarLista();
}

bool TfCadEmailEmitente::Salvar() {
  // Checked before the transaction starts, so a refusal leaves the row untouched and the user on
  // the detail page.
  if (const std::string r = Recusa(); !r.empty()) {
    MostrarMensagem(r, "ATENÇÃO", TMsgIcone::Aviso, this);
    return false;
  }
  TRowSet& rs = Contas();
  try {
    IniciaTrans();
    GravarDetalhe();
    // The table has no generator for the sequence: a new account takes the next number of
    // its issuer, or every second account would collide with the first on key 0.
    if (rs.FieldByName("SEQ").IsNull() || rs.FieldByName("SEQ").AsInteger() == 0) {
      QSqlQuery q(DmDao->Conexao().Banco());
      // The issuer's first account gets 0 + 1 = 1; with 1, 2 and 4 in the table the next is 5, so
      // the gap is not filled.
      q.prepare(QStringLiteral("SELECT COALESCE(MAX(SEQ), 0) + 1 FROM EMITENTE_EMAIL WHERE CNPJ = :CNPJ"));
      q.bindValue(QStringLiteral(":CNPJ"), ParaQString(Emitente.CNPJCPF));
      if (q.exec() && q.next()) rs.FieldByName("SEQ").SetAsInteger(q.value(0).toInt());
    }
    rs.Post();
    CommitTrans();
  } catch (const std::exception& e) {
    // The error may come from IniciaTrans itself, so the rollback depends on a transaction being
    // open. The detail page stays in front with the typed values.
    if (TransacaoAtiva()) RollbackTrans();
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
    return false;
  }
  Abrir();
  return true;
}

void TfCadEmailEmitente::Excluir() {
  TRowSet& rs = Contas();
  if (rs.IsEmpty()) return;
  try {
    rs.First();
    for (int i = 0; i < grdEmails->currentRow(); ++i) rs.Next();
    rs.Delete();
    // A deletion does not wait for Salvar: its update is applied right after the row is removed.
    rs.ApplyUpdates(0);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO AO EXCLUIR: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  // Runs after a failure too, so the grid again shows the rows the row set holds.
  MostrarLista();
}

// Turns a sending error into a message with advice. The tests run in order and the first match
// decides; both sides are put in upper case, so "connection refused" also gets the advice about
// the port. Text that matches nothing comes out under number 10 with the original message.
std::string TfCadEmailEmitente::TextoErroTeste(const std::string& mensagem, const std::string& smtp) {
  // The socket errors by their old numbers and by the words of this platform's mail client.
  auto tem = [&mensagem](std::initializer_list<const char*> textos) {
    for (const char* t : textos)
      if (UpperCase(mensagem).find(UpperCase(t)) != std::string::npos) return true;
    return false;
  };
  if (tem({"# 11004", "Could not resolve"}))
    return "7. ERRO: " + mensagem + "\r\rO SERVIDOR SMTP " + smtp + " NÃO RESPONDE!";
  if (tem({"INCORRECT AUTHENTICATION DATA", "Usuário ou senha recusados"}))
    return "8. ERRO: " + mensagem + "\r\rVERIFIQUE SE O USUÁRIO E A SENHA ESTÃO CORRETOS!";
  if (tem({"# 10061", "Couldn't connect", "Connection refused"}))
    return "9. ERRO: " + mensagem + "\r\rVERIFIQUE SE A PORTA ESTÁ CONFIGURADA CORRETAMENTE";
  return "10.ERRO AO ENVIAR EMAIL: \r\r" + mensagem;
}

void TfCadEmailEmitente::Testar() {
  const std::string smtp = Trim(DeQString(edtSmtp->text()));
  try {
    // Thrown rather than shown, so that a refused field goes through the same error box as a
    // sending failure; matching none of the known errors, it appears under number 10.
    if (const std::string r = Recusa(); !r.empty()) throw EZUReException(r);
    correio::TEmail email;
    email.NomeDe = Trim(DeQString(edtExibicao->text()));
    email.De = email.Usuario = Trim(DeQString(edtUsuario->text()));
    // Taken from the field as typed, so a new password can be tried before it is saved.
    email.Senha = DeQString(edtSenha->text());
    email.ServidorSMTP = smtp;
    // A blank port means 25, the standard SMTP port; the row itself would keep null.
    email.Porta = StrToIntDef(Trim(DeQString(edtPorta->text())), 25);
    email.Conexao_Segura = ckbSSL->isChecked();
    email.TSL = cbTSL->currentIndex();
    // The kept choices of [Email] apply to every account, as in the rotation.
    email.SemTLS = Email.SemTLS;
    email.ArquivoCA = Email.ArquivoCA;
    std::optional<QString> para;
    // A blank answer asks again, so the loop is left only with a recipient or through the cancel.
    do {
      // Cancelling gives up the test.
      para = PedirTexto(QStringLiteral("E-Mail de Destino"), QStringLiteral("Para: "), false, this);
      if (!para) return;
    } while (para->trimmed().isEmpty());
    email.Para = DeQString(para->trimmed());
    email.Assunto = "Email de Teste";
    email.Menssagem = {"Esta menssagem é um teste de envio de email!"};
    // Failure can show in two ways: false gives the general advice below, while an exception
    // reaches the catch, where its text selects the advice.
    if (email.Enviar(true))
      MostrarMensagem("E-Mail Enviado com sucesso!\rPor favor verifique a sua caixa de email!", "ATENÇÃO",
                      TMsgIcone::Informacao, this);
    else
      MostrarMensagem("E-Mail NÃO PODE SER ENVIADO!\rPor favor verifique as configurações da conta!", "ERRO",
                      TMsgIcone::Erro, this);
  } catch (const std::exception& e) {
    MostrarMensagem(TextoErroTeste(e.what(), smtp), "ERRO", TMsgIcone::Erro, this);
  }
}

}  // namespace tarvo
