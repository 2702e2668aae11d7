/*
 * Lists the XML files of a folder, imports the marked ones and shows the messages the run left
 * behind. AbrirPasta fills cdsArqs and stores the folder in Geral.ImportPath, which Importar reads
 * back to build each path. Importar takes the files one by one through ImportarArquivo, which
 * classifies a file, looks its key up in NOTA, calls the import routines and moves the file away.
 * Messages gather in dmNfeRec and DMCTe, outside both windows; TfLogImportacao works on a copy of
 * them and empties the originals when it is destroyed.
 */
#include "ui/recebidos/FrmImportXML.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/JanelaStatus.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

const char* const kAjuda =
    "Importar arquivos XML - Versão 1.03\n\n"
    "1. \"Abrir Pasta\" lista os arquivos XML da pasta escolhida, todos marcados.\n"
    "2. A tecla [ * ] na lista marca ou desmarca o arquivo atual.\n"
    "3. \"Tipo Docto\" escolhe entre NF-e e CT-e; para CT-e, \"TAG CNPJ Tomador do CTE\" diz em que grupo "
    "está o CNPJ da empresa quando ela não é a destinatária.\n"
    "4. \"Importar Arquivo\" importa os arquivos marcados: notas e conhecimentos já gravados, cancelamentos e "
    "cartas de correção; documentos novos só com \"Força inclusão de XML\". Os arquivos importados saem da "
    "pasta para o arquivo de documentos recebidos.\n"
    "5. A tecla Esc interrompe a importação.\n";

// The order matters: MostrarArquivos writes the mark into column 0 and the file name into column
// 1.
const std::vector<TColunaGrade> kColunasArquivos = {{"Marcar", "Marcar"}, {"Arquivo", "FileName"}};

}  // namespace

// The dialog gives an empty string when cancelled. Turning it into nullopt keeps AbrirPasta from
// storing an empty folder as the import path.
std::function<std::optional<QString>(QWidget*, const QString&)> TfImportXML::EscolherPasta =
    [](QWidget* parent, const QString& inicio) -> std::optional<QString> {
  const QString pasta = QFileDialog::getExistingDirectory(parent, QStringLiteral("Selecione a pasta"), inicio);
  if (pasta.isEmpty()) return std::nullopt;
  return pasta;
};

// The controls come first, then the connections, then LimparLista and AjustarTagCNPJ, because
// those two write to the grid, the labels, the buttons and the combo boxes.
TfImportXML::TfImportXML(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Importar arquivos XML - Versão 1.03"));
  setStyleSheet(QStringLiteral("TfImportXML { background: white; }"));
  resize(640, 560);
  auto* layout = new QVBoxLayout(this);
  Abas = new QTabWidget(this);
  layout->addWidget(Abas);

  auto* parametros = new QWidget(Abas);
  auto* pl = new QVBoxLayout(parametros);
  auto* campos = new QGridLayout;
  cbbTipoDocto = new QComboBox(parametros);
  // These texts are also values: AjustarTagCNPJ and Importar compare the current one with "CT-e",
  // so a changed caption must be changed there too.
  cbbTipoDocto->addItems({QStringLiteral("NF-e"), QStringLiteral("CT-e")});
  cbbTAGCNPJ = new QComboBox(parametros);
  // Importar compares the current text with "<toma4>" and takes any other choice as "rem"; a new
  // entry here needs its own case there.
  cbbTAGCNPJ->addItems({QStringLiteral("<rem>"), QStringLiteral("<toma4>")});
  cbbTAGCNPJ->setToolTip(QStringLiteral("Esse campo somente tem influência quando o Tipo Docto for igual a CT-e"));
  cbConsultarSefaz = new QCheckBox(QStringLiteral("Consultar Sefaz"), parametros);
  CbForcaIncl = new QCheckBox(QStringLiteral("Força inclusão de XML"), parametros);
  btnAbrir = new QPushButton(QStringLiteral("&Abrir Pasta"), parametros);
  btnArquivo = new QPushButton(QStringLiteral("&Importar Arquivo"), parametros);
  campos->addWidget(new QLabel(QStringLiteral("Tipo Docto"), parametros), 0, 0);
  campos->addWidget(cbbTipoDocto, 0, 1);
  campos->addWidget(new QLabel(QStringLiteral("TAG CNPJ Tomador do CTE"), parametros), 1, 0);
  campos->addWidget(cbbTAGCNPJ, 1, 1);
  campos->addWidget(cbConsultarSefaz, 0, 2);
  campos->addWidget(CbForcaIncl, 1, 2);
  campos->addWidget(btnAbrir, 0, 3);
  campos->addWidget(btnArquivo, 1, 3);
  pl->addLayout(campos);
  DBGrid1 = NovaGrade(parametros, kColunasArquivos);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  pl->addWidget(DBGrid1, 1);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(new QLabel(QStringLiteral("[ * ]  Marcar / Desmacar"), parametros));
  rodape->addStretch();
  rodape->addWidget(new QLabel(QStringLiteral("Total de arquivos"), parametros));
  LBQtd = new QLabel(QStringLiteral("0"), parametros);
  rodape->addWidget(LBQtd);
  rodape->addWidget(new QLabel(QStringLiteral("Arquivos importados"), parametros));
  LBQtdImport = new QLabel(QStringLiteral("0"), parametros);
  rodape->addWidget(LBQtdImport);
  pl->addLayout(rodape);
  Abas->addTab(parametros, QStringLiteral("Parametros"));

  auto* ajuda = new QPlainTextEdit(QString::fromUtf8(kAjuda), Abas);
  ajuda->setReadOnly(true);
  Abas->addTab(ajuda, QStringLiteral("Ajuda"));

  // Connected after the items were added, so the first selection does not trigger it; the call at
  // the end of the constructor sets the initial state instead.
  connect(cbbTipoDocto, &QComboBox::currentIndexChanged, this, [this](int) { AjustarTagCNPJ(); });
  connect(btnAbrir, &QPushButton::clicked, this, &TfImportXML::AbrirPasta);
  connect(btnArquivo, &QPushButton::clicked, this, &TfImportXML::Importar);
  LimparLista();
  AjustarTagCNPJ();
}

// An import can leave the components' folders set for other documents, so they are set for
// "nfe_saida" again on the way out. The exception is swallowed because one that leaves a
// destructor ends the program.
TfImportXML::~TfImportXML() {
  try {
    if (dmNfe) ConfigurarPastas("nfe_saida");
  } catch (const std::exception&) {
    // The next set-up of the components points them again.
  }
}

// Both boxes are checked again each time the window is shown, so a choice made earlier does not
// outlast hiding it.
void TfImportXML::showEvent(QShowEvent* e) {
  TFormBase::showEvent(e);
  cbConsultarSefaz->setChecked(true);
  CbForcaIncl->setChecked(true);
  AjustarTagCNPJ();
}

// Leaves no rows, a count of zero, the import button disabled and the folder button enabled. A
// caller that wants the folder button disabled has to do so after this call.
void TfImportXML::LimparLista() {
  btnArquivo->setEnabled(false);
  btnAbrir->setEnabled(true);
  cdsArqs.clear();
  MostrarArquivos();
  AtualizarContador(QStringLiteral("*"));
}

// xQtd is kept by hand and not counted from cdsArqs, so code that changes a mark must also call
// this. Three files loaded give 3, and unmarking one gives 2; at 0 the import button is disabled.
// The count of imported files returns to 0 on each call, as it belongs to the previous run.
void TfImportXML::AtualizarContador(const QString& operacao) {
  if (operacao == QStringLiteral("+")) ++xQtd;
  else if (operacao == QStringLiteral("-")) --xQtd;
  else if (operacao == QStringLiteral("*")) xQtd = 0;
  LBQtdImport->setText(QStringLiteral("0"));
  LBQtd->setText(QString::number(xQtd));
  btnArquivo->setEnabled(xQtd > 0);
}

void TfImportXML::AjustarTagCNPJ() { cbbTAGCNPJ->setEnabled(cbbTipoDocto->currentText() == QStringLiteral("CT-e")); }

// Rewrites the whole grid from cdsArqs and keeps the current row where it can. With row 4 current
// and only three files left, row 2 becomes current; with no current row (-1) the first is taken.
// Signals are blocked so that the refill is not taken for a selection by the user.
void TfImportXML::MostrarArquivos() {
  const int atual = std::max(DBGrid1->currentRow(), 0);
  const QSignalBlocker bloqueio(DBGrid1);
  DBGrid1->setRowCount(static_cast<int>(cdsArqs.size()));
  for (std::size_t i = 0; i < cdsArqs.size(); ++i) {
    DBGrid1->setItem(static_cast<int>(i), 0, new QTableWidgetItem(cdsArqs[i].Marcar));
    DBGrid1->setItem(static_cast<int>(i), 1, new QTableWidgetItem(cdsArqs[i].FileName));
  }
  if (!cdsArqs.empty()) DBGrid1->setCurrentCell(std::min(atual, static_cast<int>(cdsArqs.size()) - 1), 0);
}

// The old list goes before the dialog opens, so a cancelled choice leaves the list empty and the
// stored folder unchanged.
void TfImportXML::AbrirPasta() {
  btnAbrir->setEnabled(false);
  LimparLista();
  // Disabled a second time because LimparLista has just enabled it.
  btnAbrir->setEnabled(false);
  if (const auto escolhida = EscolherPasta(this, ParaQString(CaminhoLocal(Geral.ImportPath)))) {
    const std::string pasta = IncluirBarra(Trim(DeQString(*escolhida)));
    // Set before the file is written: if saving the setting fails, the error is shown and the
    // listing still goes on with the chosen folder.
    Geral.ImportPath = pasta;
    try {
      TIniFile ini(ArquivoIni());
      ini.WriteString("Geral", "ImportPath", pasta);
      ini.UpdateFile();
    } catch (const std::exception& e) {
      MostrarErro(e.what(), this);
    }
    std::vector<std::string> nomes;
    ListarArquivos(pasta, "*.xml", nomes);
    for (const std::string& nome : nomes) {
      // Names that start with a dot, hidden files by Unix custom, are left out.
      if (nome.empty() || nome.front() == '.') continue;
      // Files enter the list already marked, hence the "+" for each one.
      cdsArqs.push_back({ParaQString(nome), QStringLiteral("#")});
      AtualizarContador(QStringLiteral("+"));
    }
  }
  // The names are compared as text, not as numbers: "nota9.xml" comes before "nota10.xml" in this
  // descending order, because "9" is greater than "1".
  std::sort(cdsArqs.begin(), cdsArqs.end(),
            [](const TArquivo& a, const TArquivo& b) { return a.FileName > b.FileName; });
  MostrarArquivos();
  btnAbrir->setEnabled(true);
}

// Turns the current row's mark on or off and moves xQtd by one in the same direction, which keeps
// the counter equal to the number of marked rows.
void TfImportXML::AlternarMarca() {
  if (cdsArqs.empty()) {
    MostrarMensagem("Nenhum arquivo para ser selecionado", "ATENÇÃO", TMsgIcone::Nenhum, this);
    return;
  }
  const int linha = DBGrid1->currentRow();
  if (linha < 0 || linha >= static_cast<int>(cdsArqs.size())) return;
  TArquivo& a = cdsArqs[static_cast<std::size_t>(linha)];
  const bool marcar = a.Marcar.isEmpty();
  a.Marcar = marcar ? QStringLiteral("#") : QString();
  MostrarArquivos();
  AtualizarContador(marcar ? QStringLiteral("+") : QStringLiteral("-"));
}

// Esc does not reach TFormBase here; it only raises wEsc, which Importar looks at between two
// files.
bool TfImportXML::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    wEsc = true;
    return true;
  }
  // The grid is a scroll area, so the key's target may be its viewport instead of the grid itself.
  // An asterisk typed elsewhere goes on to TFormBase.
  if (e->key() == Qt::Key_Asterisk && (alvo == DBGrid1 || alvo == DBGrid1->viewport())) {
    AlternarMarca();
    return true;
  }
  return TFormBase::TeclaPrevia(alvo, e);
}

// PrcVerificXML fills tipos with the kinds of content found and chave with the document's key;
// tagParte and tagChave tell it which tags to use. Without a key or a kind the result is false and
// the file stays where it is. For a key not yet in NOTA the first kind decides: unless it is
// "Canc", the file goes on only with CbForcaIncl checked.
bool TfImportXML::ImportarArquivo(const std::string& caminho, const std::string& tagChave,
                                  const std::string& tagParte) {
  std::vector<std::string> tipos;
  std::string chave;
  PrcVerificXML(tipos, caminho, "", chave, tagParte, tagChave);
  if (chave.empty()) return false;
  // cdsQuery belongs to DmView and is shared, so the answer is copied into guardada and the query
  // closed before the import routines run.
  DmView->cdsQuery.SetParametro("CHNFE", ParaQString(chave));
  AbrirQuery("SELECT ID FROM NOTA WHERE CHNFE = :CHNFE");
  const bool guardada = !DmView->cdsQuery.IsEmpty();
  DmView->cdsQuery.Close();
  if (tipos.empty()) return false;
  // A document not stored yet comes in only when asked; an event always finds its way.
  if (!guardada && tipos.front() != "Canc" && !CbForcaIncl->isChecked()) return false;
  const bool consultar = cbConsultarSefaz->isChecked();
  bool evento = false;
  // Documents are imported as they are met, while events only set a flag. A file with kinds "CCe"
  // and "CCe" therefore leads to one ImportarXMLEvento call, not two.
  for (const std::string& tipo : tipos) {
    if (tipo == "NFe" || tipo == "CTe") ImportarXML(caminho, consultar);
    else if (tipo == "CCe" || tipo == "Canc") evento = true;
  }
  // One file may carry several events; they are read together.
  if (evento) ImportarXMLEvento(caminho);
  // Reached only when no routine has thrown: a file whose import failed stays in the folder and
  // can be tried again.
  MoverXMLImportado(caminho, true);
  return true;
}

// Runs in the windows' thread and calls processEvents to keep the window alive, so the user can
// still click and type during the loop. The import button is disabled first so that a second run
// cannot start inside this one.
void TfImportXML::Importar() {
  btnArquivo->setEnabled(false);
  if (xQtd == 0) {
    MostrarMensagem("Nenhum arquivo selecionado para ser importado", "ATENÇÃO", TMsgIcone::Nenhum, this);
    btnArquivo->setEnabled(true);
    return;
  }
  const bool cte = cbbTipoDocto->currentText() == QStringLiteral("CT-e");
  // The name of the tag that holds the key differs by document type. For NF-e tagParte stays
  // empty, as the taker's group is asked for CT-e only.
  const std::string tagChave = cte ? "chCTe" : "CHNFe";
  std::string tagParte;
  if (cte) {
    if (cbbTAGCNPJ->currentIndex() < 0) {
      btnArquivo->setEnabled(true);
      MostrarErro("Para tipo CTe é necessário informar a TAG CNPJ Tomador", this);
      return;
    }
    tagParte = cbbTAGCNPJ->currentText() == QStringLiteral("<toma4>") ? "toma4" : "rem";
  }
  MostrarJanelaStatus("Importando arquivos..");
  // Lets the status window paint before the loop occupies the thread.
  QCoreApplication::processEvents();
  const std::string pasta = IncluirBarra(CaminhoLocal(Geral.ImportPath));
  int importados = 0;
  // Walks a copy, because processEvents may run AbrirPasta or AlternarMarca, which change cdsArqs
  // and could invalidate an iterator over it. Marks changed during the run have no effect on it,
  // and the folder was also fixed beforehand.
  for (const TArquivo& arquivo : std::vector<TArquivo>(cdsArqs)) {
    QCoreApplication::processEvents();
    if (wEsc) {
      // Lowered before asking, so a later Esc asks again. After a "No" the loop goes on with this
      // same file; after a "Sim" the files already imported stay imported and are counted below.
      wEsc = false;
      if (MostrarMensagem(TMensagem{"Deseja interromper o processamento ?", "ATENÇÃO", TMsgIcone::Pergunta,
                                    TMsgBotoes::SimNao, true},
                          this) == TMsgResposta::Sim)
        break;
    }
    if (arquivo.Marcar.isEmpty()) continue;
    const std::string caminho = pasta + DeQString(arquivo.FileName);
    // The try block covers a single file, so one that fails becomes a line in the log and the next
    // still gets its turn.
    try {
      // A false result is not an error: the file was skipped, is not counted and was not moved.
      if (ImportarArquivo(caminho, tagChave, tagParte)) ++importados;
    } catch (const std::exception& e) {
      if (dmNfeRec) dmNfeRec->GravaMSG(0, "..: Erro :..", e.what(), caminho);
    }
  }
  LBQtdImport->setText(QString::number(importados));
  OcultarJanelaStatus();
  // The log opens only when there is something to read. It is modal, and its destructor at the end
  // of this block empties the messages, so the next run starts without them.
  if (!TfLogImportacao::Mensagens().empty()) {
    TfLogImportacao log(this);
    log.exec();
  }
  MostrarMensagem("Processo Concluído", "..: Atenção :..", TMsgIcone::Informacao, this);
  btnArquivo->setEnabled(true);
}

// ----------------------------------------------------------------------- TfLogImportacao

std::function<bool(const QUrl&)> TfLogImportacao::AbrirNoDesktop = [](const QUrl& arquivo) {
  return QDesktopServices::openUrl(arquivo);
};

// Returns a copy, which stays valid after LimparMensagens. A module that does not exist adds
// nothing.
std::vector<TMensagemImportacao> TfLogImportacao::Mensagens() {
  std::vector<TMensagemImportacao> todas;
  if (dmNfeRec) todas = dmNfeRec->cdsMenssagens;
  if (DMCTe) todas.insert(todas.end(), DMCTe->cdsMenssagens.begin(), DMCTe->cdsMenssagens.end());
  return todas;
}

// Must clear the same lists that Mensagens reads; one left out would show its old messages again
// after the next run.
void TfLogImportacao::LimparMensagens() {
  if (dmNfeRec) dmNfeRec->cdsMenssagens.clear();
  if (DMCTe) DMCTe->cdsMenssagens.clear();
}

// FMensagens is copied once, and its index is also the grid's row number, so the grid must not be
// sorted or filtered apart from it. The grid is filled before its signal is connected, and
// IrPara(0) then loads the first message into the detail tab.
TfLogImportacao::TfLogImportacao(QWidget* parent) : TFormBase(parent), FMensagens(Mensagens()) {
  setWindowTitle(QStringLiteral("Log. De Importação"));
  resize(760, 480);
  auto* layout = new QVBoxLayout(this);
  auto* aviso = new QLabel(QStringLiteral("A importação gerou as seguintes mensagens!"), this);
  QFont fonte = aviso->font();
  fonte.setBold(true);
  aviso->setFont(fonte);
  layout->addWidget(aviso);
  Abas = new QTabWidget(this);
  DBGrid1 = NovaGrade(Abas, {{"Tipo", "Tipo"}, {"NFNumero", "NFNumero"}, {"Mensagem", "Mensagem"}, {"Arquivo", "Arquivo"}});
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->setRowCount(static_cast<int>(FMensagens.size()));
  int erros = 0, alertas = 0;
  for (std::size_t i = 0; i < FMensagens.size(); ++i) {
    const TMensagemImportacao& m = FMensagens[i];
    const int r = static_cast<int>(i);
    DBGrid1->setItem(r, 0, new QTableWidgetItem(ParaQString(m.Tipo)));
    DBGrid1->setItem(r, 1, new QTableWidgetItem(QString::number(m.NFNumero)));
    DBGrid1->setItem(r, 2, new QTableWidgetItem(ParaQString(m.Mensagem)));
    DBGrid1->setItem(r, 3, new QTableWidgetItem(ParaQString(m.Arquivo)));
    // This window's own "..: Erro :.." rows are listed but counted in neither panel.
    if (m.Tipo == "ERRO") ++erros;
    if (m.Tipo == "ALERTA") ++alertas;
  }
  Abas->addTab(DBGrid1, QStringLiteral("Geral"));

  auto* detalhe = new QWidget(Abas);
  auto* dl = new QVBoxLayout(detalhe);
  auto* campos = new QFormLayout;
  edNFNumero = new QLineEdit(detalhe);
  edArquivo = new QLineEdit(detalhe);
  edTipo = new QLineEdit(detalhe);
  for (QLineEdit* e : {edNFNumero, edArquivo, edTipo}) e->setReadOnly(true);
  edMensagem = new QPlainTextEdit(detalhe);
  edMensagem->setReadOnly(true);
  campos->addRow(QStringLiteral("Nota Fiscal"), edNFNumero);
  campos->addRow(QStringLiteral("Arquivo"), edArquivo);
  campos->addRow(QStringLiteral("Tipo"), edTipo);
  campos->addRow(QStringLiteral("Menssagem:"), edMensagem);
  dl->addLayout(campos);
  auto* navegador = new QHBoxLayout;
  btnPrimeiro = new QPushButton(QStringLiteral("|<"), detalhe);
  btnAnterior = new QPushButton(QStringLiteral("<"), detalhe);
  btnProximo = new QPushButton(QStringLiteral(">"), detalhe);
  btnUltimo = new QPushButton(QStringLiteral(">|"), detalhe);
  for (QPushButton* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) navegador->addWidget(b);
  navegador->addStretch();
  btnAbrirArquivo = new QPushButton(QStringLiteral("Abrir arquivo"), detalhe);
  navegador->addWidget(btnAbrirArquivo);
  dl->addLayout(navegador);
  Abas->addTab(detalhe, QStringLiteral("Detalhe"));
  layout->addWidget(Abas, 1);

  StatusBar1 = new QStatusBar(this);
  lblErros = new QLabel(QStringLiteral("Erros: %1").arg(erros), StatusBar1);
  lblAlertas = new QLabel(QStringLiteral("Alertas: %1").arg(alertas), StatusBar1);
  StatusBar1->addWidget(lblErros, 1);
  StatusBar1->addWidget(lblAlertas, 1);
  layout->addWidget(StatusBar1);
  Abas->setCurrentIndex(0);

  // Selecting a row in the list also moves the detail tab; IrPara does the reverse for the
  // navigation buttons.
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) { IrPara(linha); });
  connect(btnPrimeiro, &QPushButton::clicked, this, [this] { IrPara(0); });
  // The buttons may ask for a row outside the list, as IrPara brings it back into range.
  connect(btnAnterior, &QPushButton::clicked, this, [this] { IrPara(FAtual - 1); });
  connect(btnProximo, &QPushButton::clicked, this, [this] { IrPara(FAtual + 1); });
  connect(btnUltimo, &QPushButton::clicked, this, [this] { IrPara(static_cast<int>(FMensagens.size()) - 1); });
  connect(btnAbrirArquivo, &QPushButton::clicked, this, &TfLogImportacao::AbrirArquivo);
  IrPara(0);
}

// The window lives for one showing: the list goes with it, however it was closed.
TfLogImportacao::~TfLogImportacao() { LimparMensagens(); }

// With five messages, "next" on the last asks for row 5 and stays on 4, and "previous" on the
// first asks for -1 and stays on 0. The empty list must leave before the clamp, whose upper limit
// would be -1, below the lower one, which std::clamp does not allow.
void TfLogImportacao::IrPara(int linha) {
  if (FMensagens.empty()) return;
  FAtual = std::clamp(linha, 0, static_cast<int>(FMensagens.size()) - 1);
  const TMensagemImportacao& m = FMensagens[static_cast<std::size_t>(FAtual)];
  edNFNumero->setText(QString::number(m.NFNumero));
  edArquivo->setText(ParaQString(m.Arquivo));
  edTipo->setText(ParaQString(m.Tipo));
  edMensagem->setPlainText(ParaQString(m.Mensagem));
  // Setting the current cell emits currentCellChanged, which calls IrPara again. FAtual is already
  // updated by then, so the nested call finds the rows equal and the recursion ends.
  if (DBGrid1->currentRow() != FAtual) DBGrid1->setCurrentCell(FAtual, 0);
}

// Uses FAtual, which IrPara keeps within the list, so only the empty list needs a check. A message
// with a blank file name opens nothing.
void TfLogImportacao::AbrirArquivo() {
  if (FMensagens.empty()) return;
  const std::string& arquivo = FMensagens[static_cast<std::size_t>(FAtual)].Arquivo;
  if (Trim(arquivo).empty()) return;
  // Handed to the desktop as a file, never to a shell: the name came with the supplier's file.
  AbrirNoDesktop(QUrl::fromLocalFile(ParaQString(arquivo)));
}

}  // namespace tarvo
