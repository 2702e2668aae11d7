/*
 * Runs the dialog that writes a correction letter for the current row of DmView->cdsEnviadas. The
 * constructor builds the read-only note fields, the memo and the buttons, and then Preencher
 * copies the row into them. Text enters the memo either by hand, screened by the three overrides
 * of TMemoCCe, or through Correcao, which composes it from rows kept in FComposicao and locks the
 * memo. Gerar checks the right, the length and the state of the service before it records the
 * letter and then those rows. Memo text and FComposicao must change together, which is why Novo
 * empties both.
 */
#include "ui/cartas/FrmNewCCe.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RegistrosFiscais.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "printouts/base/TextoNumero.h"
#include "ui/cartas/CaracteresNaoPermitidos.h"
#include "ui/cartas/DireitosCCe.h"
#include "ui/cartas/FrmCCeField.h"
#include "ui/cartas/FrmGeraDescCCe.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// The first refused character of the text, or a null QChar.
QChar PrimeiroRecusado(const QString& texto) {
  for (QChar c : texto)
    if (TCaracteresNaoPermitidos::Recusado(c)) return c;
  return QChar();
}

void AvisarRecusado(QChar c, QWidget* pai) {
  MostrarMensagem("Caracter " + DeQString(QString(c)) + " informado inválido", "ERRO", TMsgIcone::Erro, pai);
}

QLineEdit* CampoLeitura(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  e->setReadOnly(true);
  return e;
}

}  // namespace

std::string DocumentoFormatadoCCe(const std::string& documento) {
  const std::string d = Trim(documento);
  // The length test alone is not enough: "123.456.789-09" has 14 characters, like a CNPJ, but
  // OnlyNumbers shortens it, so it differs from d and the result is empty. Only bare digits reach
  // the formatter.
  if ((d.size() != 11 && d.size() != 14) || OnlyNumbers(d) != d) return {};
  return printouts::FormatarCNPJouCPF(d);
}

TMemoCCe::TMemoCCe(QWidget* parent) : QPlainTextEdit(parent) {}
TMemoCCe::~TMemoCCe() = default;

void TMemoCCe::keyPressEvent(QKeyEvent* e) {
  // Enter is swallowed without calling the base class, so no line break is inserted and the letter
  // stays one paragraph.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  // Keys that carry no text, such as the arrows, give an empty string here and go on to the base
  // class.
  if (const QChar c = PrimeiroRecusado(e->text()); !c.isNull()) {
    AvisarRecusado(c, window());
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

// A paste is taken whole or not at all: one refused character drops the entire text, so the memo
// never holds half of it. Only the plain text of the source is used.
void TMemoCCe::insertFromMimeData(const QMimeData* origem) {
  if (!origem || !origem->hasText()) return;
  QString texto = origem->text();
  // Line breaks are turned into spaces before the check, so the text is judged in the form in
  // which it will be inserted. "A\r\nB" becomes "A", two spaces and "B", one for each replaced
  // character.
  texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
  texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (const QChar c = PrimeiroRecusado(texto); !c.isNull()) {
    AvisarRecusado(c, window());
    return;
  }
  insertPlainText(texto);
}

void TMemoCCe::inputMethodEvent(QInputMethodEvent* e) {
  // Only the committed string is checked, since the preedit string is still being composed and is
  // not yet part of the text.
  if (const QChar c = PrimeiroRecusado(e->commitString()); !c.isNull()) {
    AvisarRecusado(c, window());
    // The event is passed on without its commit string instead of being dropped, so the base class
    // still updates the preedit display and nothing refused is inserted.
    QInputMethodEvent semTexto(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&semTexto);
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

TFNewCCe::TFNewCCe(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FNewCCe"));
  setWindowTitle(QStringLiteral("Carta de Correção - Versão 1.01"));
  auto* l = new QVBoxLayout(this);

  auto* nota = new QGroupBox(QStringLiteral("Informações da Nota Fiscal"), this);
  auto* g = new QGridLayout(nota);
  EdChave = CampoLeitura(nota, "EdChave");
  EdNFe = CampoLeitura(nota, "EdNFe");
  EdData = CampoLeitura(nota, "EdData");
  EdProt = CampoLeitura(nota, "EdProt");
  EdSeq = CampoLeitura(nota, "EdSeq");
  g->addWidget(new QLabel(QStringLiteral("Chave: "), nota), 0, 0);
  g->addWidget(EdChave, 0, 1, 1, 7);
  g->addWidget(new QLabel(QStringLiteral("Nota Fiscal:"), nota), 1, 0);
  g->addWidget(EdNFe, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Data:"), nota), 1, 2);
  g->addWidget(EdData, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Protocolo:"), nota), 1, 4);
  g->addWidget(EdProt, 1, 5);
  g->addWidget(new QLabel(QStringLiteral("Ult. Seq.:"), nota), 1, 6);
  g->addWidget(EdSeq, 1, 7);
  // Builds one party's box and stores its two edits through the reference parameters, so a single
  // lambda fills the member pointers for both recipient and issuer. Each box then spans all eight
  // columns of the note grid.
  auto parte = [nota](const QString& titulo, QLineEdit*& documento, QLineEdit*& nome, const char* nDoc, const char* nNome) {
    auto* caixa = new QGroupBox(titulo, nota);
    auto* h = new QHBoxLayout(caixa);
    documento = CampoLeitura(caixa, nDoc);
    nome = CampoLeitura(caixa, nNome);
    h->addWidget(new QLabel(QStringLiteral("CNPJ/CPF:"), caixa));
    h->addWidget(documento);
    h->addWidget(new QLabel(QStringLiteral("Razão Social:"), caixa));
    h->addWidget(nome, 1);
    return caixa;
  };
  g->addWidget(parte(QStringLiteral("Destinatário"), EdCNPJDest, EdRazaoDest, "EdCNPJDest", "EdRazaoDest"), 2, 0, 1, 8);
  g->addWidget(parte(QStringLiteral(" Emitente "), EdCNPJEmit, EdRazaoEmit, "EdCNPJEmit", "EdRazaoEmit"), 3, 0, 1, 8);
  l->addWidget(nota);

  auto* cabecalho = new QHBoxLayout;
  cabecalho->addWidget(new QLabel(QStringLiteral("Correção :"), this));
  cabecalho->addStretch();
  BtnNovo = new QPushButton(QStringLiteral("Novo"), this);
  BtnNovo->setObjectName(QStringLiteral("BtnNovo"));
  cabecalho->addWidget(BtnNovo);
  l->addLayout(cabecalho);
  MmTexto = new TMemoCCe(this);
  MmTexto->setObjectName(QStringLiteral("MmTexto"));
  l->addWidget(MmTexto, 1);

  auto* rodape = new QHBoxLayout;
  auto* padrao = new QGroupBox(QStringLiteral(" Padronização de Correção "), this);
  auto* hp = new QHBoxLayout(padrao);
  BtnCadastro = new QPushButton(QStringLiteral("Cadastro"), padrao);
  BtnCadastro->setObjectName(QStringLiteral("BtnCadastro"));
  hp->addWidget(BtnCadastro);
  rodape->addWidget(padrao);
  rodape->addStretch();
  BtnCorrecao = new QPushButton(QStringLiteral("Correção"), this);
  BtnCorrecao->setObjectName(QStringLiteral("BtnCorrecao"));
  BtnGerar = new QPushButton(QStringLiteral("Gerar"), this);
  BtnGerar->setObjectName(QStringLiteral("BtnGerar"));
  BtnCancelar = new QPushButton(QStringLiteral("Cancelar "), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  for (QPushButton* b : {BtnCorrecao, BtnGerar, BtnCancelar}) rodape->addWidget(b);
  l->addLayout(rodape);
  resize(720, 520);

  connect(BtnNovo, &QPushButton::clicked, this, [this] { Novo(); });
  connect(BtnCadastro, &QPushButton::clicked, this, [this] { Cadastro(); });
  connect(BtnCorrecao, &QPushButton::clicked, this, [this] { Correcao(); });
  connect(BtnGerar, &QPushButton::clicked, this, [this] { Gerar(); });
  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Must come after every widget has been created, because Preencher writes straight into the
  // edits and the memo.
  Preencher();
  MmTexto->setFocus();
}

TFNewCCe::~TFNewCCe() = default;

// Without a current note the method returns at once and leaves all fields blank. Otherwise it
// moves cdsNotaCCE to its first row, while cdsEnviadas is only read and keeps its position.
void TFNewCCe::Preencher() {
  if (!DmView || !DmView->cdsEnviadas.Active() || DmView->cdsEnviadas.IsEmpty()) return;
  TRowSet& cartas = DmView->cdsNotaCCE;
  if (cartas.Active() && !cartas.IsEmpty()) {
    cartas.First();
    // A new letter replaces the previous one: it starts from its text.
    const std::string anterior = TextoCCeLegivel(cartas.FieldByName("CCE_TEXTO").AsString());
    // setPlainText does not pass through the overrides of TMemoCCe, so the earlier text is loaded
    // without the character check. FComposicao stays empty, and the text can be edited freely.
    if (!Trim(anterior).empty()) MmTexto->setPlainText(ParaQString(anterior));
  }
  TRowSet& n = DmView->cdsEnviadas;
  auto alto = [](const std::string& s) { return ParaQString(s).toUpper(); };
  EdChave->setText(alto(n.FieldByName("CHNFE").AsString()));
  EdNFe->setText(alto(n.FieldByName("NUMERO").AsString()));
  const TDateTime emissao = n.FieldByName("EMISSAO").AsDateTime();
  // A zero date counts as no date and leaves the field blank instead of being formatted.
  EdData->setText(emissao == 0 ? QString() : ParaQString(FormatDateTime("dd/mm/yyyy", emissao)));
  EdProt->setText(alto(n.FieldByName("NPROT").AsString()));
  EdSeq->setText(alto(n.FieldByName("CCE_SEQUENCIA").AsString()));
  EdCNPJDest->setText(ParaQString(DocumentoFormatadoCCe(n.FieldByName("CNPJ_DESTINATARIO").AsString())));
  EdRazaoDest->setText(alto(n.FieldByName("RAZAO_DESTINATARIO").AsString()));
  // The issuer comes from the "Emitente" section of the settings, not from the note's row. A
  // document that is not 11 or 14 bare digits shows as blank.
  EdCNPJEmit->setText(ParaQString(DocumentoFormatadoCCe(LerValorIni("Emitente", "CNPJ"))));
  EdRazaoEmit->setText(alto(LerValorIni("Emitente", "RazaoSocial")));
}

// True for the memo alone, whose keyPressEvent discards Enter itself.
bool TFNewCCe::TratarEnter(QWidget* alvo) { return alvo == MmTexto; }

// Dropping the rows along with the text matters: otherwise Gerar would store the old composition
// beside a letter typed by hand. The memo is unlocked because Correcao may have left it read-only.
void TFNewCCe::Novo() {
  MmTexto->clear();
  MmTexto->setReadOnly(false);
  FComposicao.clear();
}

void TFNewCCe::Cadastro() {
  if (!PermiteCCe(UCFuncao::CadastroCamposCCe)) return;
  TFCCeField janela(this);
  janela.exec();
}

// Refusing the warning or cancelling the builder returns before anything is changed, so text and
// rows survive. The current rows are handed to the builder, which lets an earlier composition be
// taken up again.
void TFNewCCe::Correcao() {
  if (!MmTexto->toPlainText().trimmed().isEmpty()) {
    TMensagem m{"Para este recurso o campo de correção vai ser limpo.", "Atenção", TMsgIcone::Aviso, TMsgBotoes::SimNao,
                false};
    if (MostrarMensagem(m, this) != TMsgResposta::Sim) return;
  }
  TFGeraDescCCe construtor(this, FComposicao);
  if (construtor.exec() != QDialog::Accepted) return;
  MmTexto->clear();
  // Locked so that the text cannot drift from the rows it was composed from; setPlainText still
  // works on a read-only memo.
  MmTexto->setReadOnly(true);
  FComposicao = construtor.Linhas();
  try {
    MmTexto->setPlainText(ParaQString(ComporTextoCCe(FComposicao)));
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("5. Erro:\r  ") + e.what(), "Atenção", TMsgIcone::Aviso, this);
    // When composing fails the new rows are already in FComposicao, so Novo discards them and
    // returns to an empty, editable text.
    Novo();
  }
}

bool TFNewCCe::Gerar() {
  if (!PermiteCCe(UCFuncao::NovaCartaCorrecao)) return false;
  try {
    GravarLog(1, "########## INICIO - CCE ##########");
    const QString texto = MmTexto->toPlainText();
    // Spaces at the ends do not count: 14 characters after trimming are refused and 15 go on. The
    // trimming serves this test only, and GerarCCe receives the text as it stands in the memo.
    if (texto.trimmed().size() <= 14) {
      MostrarMensagem("Insira as informações de correção superior a 15 caracteres.\r   PorFavor tente novamente.",
                      "Atenção", TMsgIcone::Informacao, this);
      MmTexto->setFocus();
      return false;
    }
    GravarLog(2, "FncStServicoSefaz(DTSefaz)");
    // Handed to the status query and afterwards to GerarCCe, so the query has to come first.
    TDateTime momento = 0;
    std::string mensagem;
    bool emOperacao = false;
    try {
      emOperacao = FncStServicoSefaz(momento, mensagem);
    } catch (const std::exception& e) {
      // Rethrown with a prefix, so the outer handler logs and shows that the status check failed
      // and not the recording.
      throw EZUReException(std::string("Erro ao verificar Status do Serviço\r") + e.what());
    }
    if (!emOperacao) {
      MostrarMensagem(" Serviço da Sefaz Inoperante.\r Por Favor tente mais tarde.\r" + mensagem, "Atenção",
                      TMsgIcone::Aviso, this);
      return false;
    }
    // The id is taken before GerarCCe runs, so the rows go to the note chosen here even if the
    // cursor moves meanwhile.
    const std::int64_t notaId = DmView->cdsEnviadas.FieldByName("ID").AsInt64();
    GravarLog(2, "GerarCCe");
    GerarCCe(DeQString(texto), false, true, momento);
    GravarLog(2, "PrcSalvaHistorico");
    PrcSalvaHistorico(notaId);
    GravarLog(2, "FNewCCe.Close");
    // Reached only when both the letter and its rows were stored without an exception; a failure
    // in either leaves the window open with its text.
    accept();
    AtualizarListaNotas();
    GravarLog(3, "Gerada");
    return true;
  } catch (const std::exception& e) {
    GravarLog(2, std::string("FNewCCe.Gerar -> ") + e.what());
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
    return false;
  }
}

// A letter typed freely passes an empty list here.
void TFNewCCe::PrcSalvaHistorico(std::int64_t notaId) { SalvarHistoricoCCe(notaId, FComposicao); }

}  // namespace tarvo
