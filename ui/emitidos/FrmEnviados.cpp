/*
 * Runs the window that searches issued notes, lists them with their status history and acts on
 * them. Selecionar turns the filters into a query that fills DmView->cdsEnviadas, and the cursor
 * of that row set is the selection: a click in the grid moves it, and the commands read the note
 * from it through Campo. Commands that need the full record open it by key into DmDao->cdsNota
 * with Nota_Open and must close it again with Nota_Close. Apart from GerarRetorno, the note
 * commands hand ExecutarComando their button, the action and a closing step, which in most of them
 * repeats the search.
 */
#include "ui/emitidos/FrmEnviados.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/cycle/Cancelamento.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/DistribuirXML.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// Pairs a column caption with its field. The position in this list is also the grid's column
// number, which the header click uses to find the sort field, and a field named here has to be in
// the SELECT of Selecionar.
const std::vector<TColunaGrade> kColunasNotas = {
    {"Modelo", "MODELO"},         {"Série", "SERIE"},        {"Número", "NUMERO"},
    {"Emissão", "EMISSAO"},       {"Destinatário", "CNPJ_DESTINATARIO"},
    {"Razão Social", "RAZAO_DESTINATARIO"},                  {"Valor", "VLNOTA"},
    {"Sts", "STSCOD"},            {"Descrição", "STSDESCRICAO"}, {"Situação", "SITUACAO"},
    {"TP", "TPEMIS"},             {"Impressora", "IMPRESSORA"},  {"Usuário", "USULOGIN"},
};

// The refusal to delete a note that the authority knows, by its code.
std::string TextoRecusaExclusao(int cStat) {
  switch (cStat) {
    case 100: return "Nota Fiscal Autorizada na SEFAZ";
    case 101: return "Nota Fiscal Cancelada na SEFAZ";
    case 110: return "Nota Fiscal Denegada na SEFAZ";
    default: return "Não fiscal não pode ser excluída\r\r\n..: EC-002:..";
  }
}

// The description of a denial code in the rejection-code table, with its suggested solution.
std::string TextoDenegacao(int cStat) {
  // Looks the code up in the local table, so the explanation comes without another call to the
  // authority. Used by ExcluirNota for codes 110, 301 and 302.
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT CODIGO, DESCRICAO, SOLUCAO FROM NFE_CODIGOS_REJEICOES WHERE CODIGO = :CODIGO"));
  q.bindValue(QStringLiteral(":CODIGO"), cStat);
  ExecutarOuErro(q);
  // Stays as the description when the table has no such row: for an unknown 301 the text is this
  // sentence followed by "Código da Rejeição Sefaz: 301", with no solution part.
  std::string descricao = "Código de rejeição não encontrado na base de dados do Tarvo";
  std::string solucao;
  if (q.next()) {
    descricao = DeQString(q.value(1).toString());
    solucao = DeQString(q.value(2).toString());
  }
  std::string texto = descricao + "\r\nCódigo da Rejeição Sefaz: " + std::to_string(cStat);
  // A blank solution adds nothing, so the label "Solução:" does not appear alone.
  if (!Trim(solucao).empty()) texto += "\r\r\nSolução: " + solucao;
  return texto + "\r\r\n..: EC-001 :..";
}

// Searches the status history of the note open in DmDao for status 11, so Nota_Open has to come
// first; with the history closed the answer is false. The search moves the cursor of cdsNotaLog
// and leaves it on the row found, or at the end.
bool EmitidaEmContingencia() {
  TRowSet& log = DmDao->cdsNotaLog;
  if (!log.Active()) return false;
  for (log.First(); !log.Eof(); log.Next())
    if (log.FieldByName("STSCOD").AsInteger() == 11) return true;
  return false;
}

// "nome.pdf" and a key: "nome-KEY.pdf".
std::string ArquivoDaNota(const std::string& arquivo, const std::string& chave) {
  // The folder is kept and the key goes between stem and extension. A name typed without an
  // extension gets ".pdf": "notas" becomes "notas-KEY.pdf", and "jan.1.pdf" becomes
  // "jan.1-KEY.pdf" because only the last dot starts the extension.
  const std::filesystem::path p(arquivo);
  return (p.parent_path() / (p.stem().string() + "-" + chave + (p.has_extension() ? p.extension().string() : ".pdf")))
      .string();
}

// Replaces a file already at the destination. The error_code form of copy_file is used so that a
// failure reaches the user as this message with the destination in it, not as a filesystem
// exception.
void CopiarPDF(const std::string& origem, const std::string& destino) {
  std::error_code ec;
  std::filesystem::copy_file(origem, destino, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) throw EZUReException("Não foi possível gravar o PDF em " + destino + ": " + ec.message());
}

}  // namespace

// Starts empty. EnabledButtons keeps btnCCe disabled while it is, and CartaCorrecao tests it again
// before the call, since calling an empty std::function throws.
std::function<void(QWidget*)> TfEnviados::MenuCCe;

// Runs the system print dialog and reduces it to a printer name or a PDF path. The empty optional
// means the user cancelled, which ImprimirFaixa treats as a silent end of the command.
std::function<std::optional<TfEnviados::TEscolhaImpressao>(QWidget*)> TfEnviados::EscolherImpressora =
    [](QWidget* parent) -> std::optional<TEscolhaImpressao> {
  QPrinter impressora;
  QPrintDialog dialogo(&impressora, parent);
  if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
  TEscolhaImpressao escolha;
  // Both conditions are needed for a file: PDF output without a file name falls to the printer
  // branch. ImprimirFaixa tells the two cases apart by ArquivoPDF being empty, so one field at
  // most is filled.
  if (impressora.outputFormat() == QPrinter::PdfFormat && !impressora.outputFileName().isEmpty())
    escolha.ArquivoPDF = DeQString(impressora.outputFileName());
  else
    escolha.Impressora = DeQString(impressora.printerName());
  return escolha;
};

std::function<void(int)> TfEnviados::Esperar = Aguardar;

// Expects the note already opened by Nota_Open, with its history, and leaves closing it to the
// caller. It does not look at the protocols; ExcluirNota tests those before calling.
void ExcluirNotaAberta() {
  TRowSet& nota = DmDao->cdsNota;
  // A note issued in contingency may reach the authority later: its record is kept.
  if (EmitidaEmContingencia())
    throw EZUReException("Nota Fiscal emitida em contingência não pode ser excluída");
  // Key and issue date are read before the delete, because the row that holds them is gone
  // afterwards and both are needed to build the archive path.
  const std::string chave = nota.FieldByName("CHNFE").AsString();
  const TDateTime emissao = DeQDateTime(nota.FieldByName("EMISSAO").Valor().toDateTime());
  {
    // The inner block ends the transaction's life before the file is touched. A failed Delete
    // leaves the block by exception, so neither Commit nor the file removal is reached.
    TTransacaoGlobal transacao;
    try {
      nota.Delete();
    } catch (const std::exception& e) {
      throw EZUReException(std::string("Erro ao excluir registro:") + e.what());
    }
    transacao.Commit();
  }
  // The archive follows the database: the file goes only once the rows are gone.
  if (OnlyAlphaNum(chave) != chave || chave.empty()) return;
  std::error_code ec;
  // A file that does not exist is no error for fs::remove, so a note without an archived XML is
  // deleted quietly. Other failures are reported, though the database delete is already committed
  // by then.
  fs::remove(CaminhoLocal(PastaXML("nfe_saida", emissao) + chave + "-nfe.xml"), ec);
  if (ec) throw EZUReException("Erro ao apagar o arquivo: " + ec.message());
}

// The controls must exist before the three calls after CriarControles touch them. The note
// commands start disabled because no search has filled the list yet.
TfEnviados::TfEnviados(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Gerenciador de Notas Fiscais - Saídas - Versão 1.02"));
  CriarControles();
  cbTodas->setVisible(false);
  PnImprimir->setVisible(false);
  EnabledButtons(false);
}

// The list belongs to DmView, not to the window, so it would stay open after the window is gone.
// DmView is tested because it may already have been destroyed at shutdown.
TfEnviados::~TfEnviados() {
  if (DmView) DmView->cdsEnviadas.Close();
}

// Builds the widgets first and connects the signals at the end, so filling in initial values here
// does not set off the handlers.
void TfEnviados::CriarControles() {
  resize(1100, 720);
  auto* layout = new QVBoxLayout(this);
  auto* filtros = new QGridLayout;
  edDTIni = NovaData(this);
  edDTFim = NovaData(this);
  emissaoINI = NovaData(this);
  emissaoFIM = NovaData(this);
  edCNPJ = new QLineEdit(this);
  edUsuario = new QLineEdit(this);
  CaixaAlta(edUsuario);
  edImpressora = new QLineEdit(this);
  CaixaAlta(edImpressora);
  edModelo = NovoNumero(this, 999);
  edSerie = NovoNumero(this, 999);
  edNotaIni = NovoNumero(this, 999999999);
  edNotaFim = NovoNumero(this, 999999999);
  filtros->addWidget(new QLabel(QStringLiteral("Data de Entrada"), this), 0, 0);
  filtros->addWidget(ParDeCampos(this, edDTIni, edDTFim), 0, 1);
  filtros->addWidget(new QLabel(QStringLiteral("Data de Emissão"), this), 1, 0);
  filtros->addWidget(ParDeCampos(this, emissaoINI, emissaoFIM), 1, 1);
  filtros->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), this), 2, 0);
  filtros->addWidget(edCNPJ, 2, 1);
  filtros->addWidget(new QLabel(QStringLiteral("USUÁRIO"), this), 3, 0);
  filtros->addWidget(edUsuario, 3, 1);
  filtros->addWidget(new QLabel(QStringLiteral("Modelo"), this), 0, 2);
  filtros->addWidget(edModelo, 0, 3);
  filtros->addWidget(new QLabel(QStringLiteral("Série"), this), 1, 2);
  filtros->addWidget(edSerie, 1, 3);
  filtros->addWidget(new QLabel(QStringLiteral("Nota Fiscal"), this), 2, 2);
  filtros->addWidget(ParDeCampos(this, edNotaIni, edNotaFim), 2, 3);
  filtros->addWidget(new QLabel(QStringLiteral("Impressora:"), this), 3, 2);
  filtros->addWidget(edImpressora, 3, 3);
  auto* situacao = new QGroupBox(QStringLiteral("Situação"), this);
  auto* sitLayout = new QGridLayout(situacao);
  rgSit = new QButtonGroup(this);
  rbTodas = new QRadioButton(QStringLiteral("Todas"), situacao);
  rbAutorizadas = new QRadioButton(QStringLiteral("Autorizadas"), situacao);
  rbCanceladas = new QRadioButton(QStringLiteral("Canceladas"), situacao);
  rbPendente = new QRadioButton(QStringLiteral("Pendente"), situacao);
  rbDenegadas = new QRadioButton(QStringLiteral("Denegadas"), situacao);
  int i = 0;
  for (QRadioButton* r : {rbTodas, rbAutorizadas, rbCanceladas, rbPendente, rbDenegadas}) {
    // The button's id is its position in the list, 0 for Todas up to 4 for Denegadas. Selecionar
    // uses that id as an index into its situacoes array, so both orders have to change together.
    rgSit->addButton(r, i);
    sitLayout->addWidget(r, i / 2, i % 2);
    ++i;
  }
  rbTodas->setChecked(true);
  filtros->addWidget(situacao, 0, 4, 4, 1);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
  filtros->addWidget(btnBuscar, 0, 5);
  layout->addLayout(filtros);

  auto* meio = new QHBoxLayout;
  DBGrid1 = NovaGrade(this, kColunasNotas);
  meio->addWidget(DBGrid1, 1);
  auto* comandos = new QGridLayout;
  btnCCe = new QPushButton(QStringLiteral("Carta Correção"), this);
  btnGerarRetorno = new QPushButton(QStringLiteral("Gerar Retorno"), this);
  cbTodas = new QCheckBox(QStringLiteral("Todas as notas"), this);
  btnExcluir = new QPushButton(QStringLiteral("Excluir Nota"), this);
  btnChave = new QPushButton(QStringLiteral("Chave de Acesso"), this);
  btnConsultar = new QPushButton(QStringLiteral("Consultar Sefaz"), this);
  btnImprimir = new QPushButton(QStringLiteral("Imprimir DANFE"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar Nota"), this);
  btnVisualizar = new QPushButton(QStringLiteral("Visualizar DANFE"), this);
  btnXMLNota = new QPushButton(QStringLiteral("XML Nota"), this);
  btnDistribuir = new QPushButton(QStringLiteral("Distribuir XML"), this);
  btnXMLCan = new QPushButton(QStringLiteral("XML Can"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  QWidget* ordem[] = {btnCCe,        btnGerarRetorno, cbTodas,       btnExcluir, btnChave,   btnConsultar, btnImprimir,
                      btnCancelar,   btnVisualizar,   btnXMLNota,    btnDistribuir, btnXMLCan, btnFechar};
  i = 0;
  for (QWidget* w : ordem) {
    // Two controls per row: the sixth, with i = 5, goes to row 2, column 1.
    comandos->addWidget(w, i / 2, i % 2);
    ++i;
  }
  PnImprimir = new QGroupBox(QStringLiteral(" Número (Nota Fiscal) "), this);
  auto* imp = new QFormLayout(PnImprimir);
  edDe = new QLineEdit(PnImprimir);
  edAte = new QLineEdit(PnImprimir);
  edSerieImp = new QLineEdit(PnImprimir);
  // The fields accept digits or nothing, so the later conversion to a number meets no letters or
  // signs.
  for (QLineEdit* e : {edDe, edAte, edSerieImp})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  imp->addRow(QStringLiteral("De:"), edDe);
  imp->addRow(QStringLiteral("Até:"), edAte);
  imp->addRow(QStringLiteral("Série"), edSerieImp);
  btnImprimirFaixa = new QPushButton(QStringLiteral("&Imprimir"), PnImprimir);
  btnSairImp = new QPushButton(QStringLiteral("&Sair"), PnImprimir);
  imp->addRow(btnImprimirFaixa, btnSairImp);
  // The 13 controls above fill rows 0 to 6, so the print panel takes row 7 across both columns.
  // Another pair of commands in the list would need this row number moved.
  comandos->addWidget(PnImprimir, 7, 0, 1, 2);
  comandos->setRowStretch(8, 1);
  meio->addLayout(comandos);
  layout->addLayout(meio, 2);
  layout->addWidget(new QLabel(QStringLiteral("CONTROLE DE LOGs"), this));
  DBGrid2 = NovaGrade(this, kColunasLog);
  DBGrid2->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(DBGrid2, 1);

  // Leaving the first number copies it to the last, so a single note needs one entry: 150 searches
  // 150 to 150. For a range, the last number has to be entered after the first.
  connect(edNotaIni, &QSpinBox::editingFinished, this, [this] { edNotaFim->setValue(edNotaIni->value()); });
  // The signal comes for the button switched off as well as for the one switched on, so the
  // handler ignores its arguments and reads the state of rbPendente. Hiding the check box does not
  // untick it.
  connect(rgSit, &QButtonGroup::idToggled, this, [this](int, bool) { cbTodas->setVisible(rbPendente->isChecked()); });
  connect(btnBuscar, &QPushButton::clicked, this, [this] {
    ExecutarComando(btnBuscar, [this] { Selecionar(); });
  });
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) { IrParaLinha(linha); });
  // Sorts by the clicked column and remembers it in FIndice, which later searches and
  // ImprimirFaixa apply again. The grid has to be refilled after the sort because IrParaLinha
  // relies on grid rows and list rows being in the same order.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    TRowSet& rs = DmView->cdsEnviadas;
    if (!rs.Active()) return;
    FIndice = kColunasNotas[static_cast<std::size_t>(coluna)].Campo;
    DefinirIndice(rs, FIndice, false);
    PreencherGrade(DBGrid1, rs, kColunasNotas, FormatarCampoNota, "ID");
    MostrarLog();
  });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    TRowSet& log = DmView->cdsLog;
    if (!log.Active()) return;
    DefinirIndice(log, kColunasLog[static_cast<std::size_t>(coluna)].Campo, false);
    PreencherGrade(DBGrid2, log, kColunasLog, FormatarCampoNota);
  });

  // Connects buttons to methods without parameters. VerXML takes the field name, so its two
  // buttons are connected separately below.
  auto ligar = [this](QPushButton* b, void (TfEnviados::*acao)()) {
    connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
  };
  ligar(btnVisualizar, &TfEnviados::VisualizarDANFE);
  ligar(btnImprimir, &TfEnviados::AbrirImpressao);
  ligar(btnImprimirFaixa, &TfEnviados::ImprimirFaixa);
  ligar(btnSairImp, &TfEnviados::SairImpressao);
  ligar(btnDistribuir, &TfEnviados::DistribuirXML);
  ligar(btnCancelar, &TfEnviados::CancelarNota);
  ligar(btnConsultar, &TfEnviados::ConsultarSefaz);
  ligar(btnCCe, &TfEnviados::CartaCorrecao);
  ligar(btnChave, &TfEnviados::ChaveAcesso);
  ligar(btnExcluir, &TfEnviados::ExcluirNota);
  ligar(btnGerarRetorno, &TfEnviados::GerarRetorno);
  connect(btnXMLNota, &QPushButton::clicked, this, [this] { VerXML("FILE_XML"); });
  connect(btnXMLCan, &QPushButton::clicked, this, [this] { VerXML("FILE_CAN"); });
  connect(btnFechar, &QPushButton::clicked, this, [this] {
    btnFechar->setEnabled(false);
    // Calls the base version on purpose: the override of this class clicks btnFechar, which is
    // disabled by now and would ignore the click, so the window would not close.
    QDialog::reject();
  });
}

// Qt calls this for the Esc key. With the print panel open it leaves just the panel, and a second
// Esc closes the window through btnFechar.
void TfEnviados::reject() {
  if (PnImprimir->isVisible()) {
    btnSairImp->click();
    return;
  }
  btnFechar->click();
}

void TfEnviados::EnabledButtons(bool pEnabled) {
  for (QPushButton* b : {btnConsultar, btnCancelar, btnXMLNota, btnXMLCan, btnChave, btnVisualizar, btnDistribuir,
                         btnExcluir, btnGerarRetorno, btnImprimir})
    b->setEnabled(pEnabled);
  // Kept out of the loop because the correction letter depends on a second condition, the menu
  // having been set.
  btnCCe->setEnabled(pEnabled && static_cast<bool>(MenuCCe));
}

bool TfEnviados::Pendente() const { return rbPendente->isChecked(); }

// Reads the filters, reopens the list and refreshes both grids. It also serves as the closing step
// of many commands, so that the list shows what the command changed; the old rows are closed
// first, so values needed from them must be read before the call.
void TfEnviados::Selecionar() {
  GravarLog(1, "selecionar | Selecionar noast fiscais");
  TRowSet& rs = DmView->cdsEnviadas;
  // The ID is taken before Close discards the rows. An invalid QVariant stands for "there was no
  // current note".
  const QVariant anterior = rs.Active() && !rs.IsEmpty() ? rs.FieldByName("ID").Valor() : QVariant();
  rs.Close();

  TFiltroNotas f;
  f.Sql =
      "SELECT N.ID, N.CNPJ_EMITENTE, N.RAZAO_EMITENTE, N.SERIE, N.NUMERO, N.EMISSAO, N.CNPJ_DESTINATARIO, "
      "N.RAZAO_DESTINATARIO, N.VLNOTA, N.STSCOD, S.STSDESCRICAO, N.TPAMB, N.CHNFE, N.SITUACAO, N.EMAIL, N.TPEMIS, "
      "N.IMPRESSORA, N.USULOGIN, N.NPROT, N.CCE_SEQUENCIA, N.MODELO, N.NFS_NUMERO_NFSE FROM NOTA N "
      "JOIN STATUS S ON S.STSCOD = N.STSCOD WHERE N.ENV_REC = 'E'";
  // The environment condition goes in through Fixa, since it does not count as a filter filled in
  // by the user; the Condicao calls below do, and the Algum test depends on that difference.
  f.Fixa("N.TPAMB =", "TPAMB", AmbienteNFe());
  if (auto d = DataDe(edDTIni)) f.Condicao("N.DTENTRADA >=", "DTINI", *d);
  if (auto d = DataDe(edDTFim)) f.Condicao("N.DTENTRADA <=", "DTFIM", *d);
  // Matches from the start of the number, so the first 8 digits of a CNPJ find the notes to all
  // branches that share them. The user name works the same way, while the printer filter below
  // matches anywhere in the name.
  if (!edCNPJ->text().isEmpty()) f.Condicao("N.CNPJ_DESTINATARIO LIKE", "CNPJ", edCNPJ->text() + QStringLiteral("%"));
  if (!edUsuario->text().isEmpty()) f.Condicao("N.USULOGIN LIKE", "USULOGIN", edUsuario->text() + QStringLiteral("%"));
  // Zero in the numeric fields means "not filled", so such a field adds no condition.
  if (edModelo->value() > 0) f.Condicao("N.MODELO =", "MODELO", edModelo->value());
  if (edSerie->value() > 0) f.Condicao("N.SERIE =", "SERIE", edSerie->value());
  if (edNotaIni->value() > 0) f.Condicao("N.NUMERO >=", "NOTAINI", edNotaIni->value());
  if (edNotaFim->value() > 0) f.Condicao("N.NUMERO <=", "NOTAFIM", edNotaFim->value());
  if (auto d = DataDe(emissaoINI)) f.Condicao("N.EMISSAO >=", "EMIINI", *d);
  if (auto d = DataDe(emissaoFIM)) f.Condicao("N.EMISSAO <=", "EMIFIM", *d);
  static const char* const situacoes[] = {"", "AUTORIZADA", "CANCELADA", "PENDENTE", "DENEGADA"};
  // Id 0, "Todas", adds no condition, which is why the first entry of the array is blank; id 2
  // gives "CANCELADA".
  if (const int s = rgSit->checkedId(); s > 0) f.Condicao("N.SITUACAO =", "SITUACAO", QString::fromLatin1(situacoes[s]));
  if (!edImpressora->text().isEmpty())
    f.Condicao("N.IMPRESSORA LIKE", "IMPRESSORA", QStringLiteral("%") + edImpressora->text() + QStringLiteral("%"));
  // Without a filter the search would load the whole table for the environment. It is refused, the
  // grids are emptied and the list stays closed.
  if (!f.Algum) {
    MostrarMensagem("Preencha um dos campos!", "ATENÇÃO", TMsgIcone::Erro, this);
    DBGrid1->setRowCount(0);
    DBGrid2->setRowCount(0);
    return;
  }
  f.Sql += " ORDER BY N.NUMERO";
  try {
    f.Abrir(rs);
    // Applies the column last clicked, or ID at first, before the cursor is placed and the grid is
    // filled, so the grid follows that order.
    DefinirIndice(rs, FIndice, false);
    // A note that no longer matches, for instance one just deleted, cannot be located; the cursor
    // then goes to the first row.
    if (anterior.isValid() && !rs.Locate("ID", anterior)) rs.First();
  } catch (const std::exception& e) {
    DBGrid1->setRowCount(0);
    DBGrid2->setRowCount(0);
    MostrarMensagem(std::string("1. ERRO: \r") + e.what(), "ERRO", TMsgIcone::Erro, this);
    GravarLog(3, "Selecionado");
    return;
  }
  PreencherGrade(DBGrid1, rs, kColunasNotas, FormatarCampoNota, "ID");
  MostrarLog();
  EnabledButtons(!rs.IsEmpty());
  GravarLog(3, "Selecionado");
}

// Turns a grid row into a list position by counting from the first row: row 2 takes First and two
// calls of Next. The negative row that Qt reports when the grid has no current cell is ignored.
void TfEnviados::IrParaLinha(int linha) {
  TRowSet& rs = DmView->cdsEnviadas;
  if (!rs.Active() || linha < 0 || rs.IsEmpty()) return;
  rs.First();
  for (int i = 0; i < linha && !rs.Eof(); ++i) rs.Next();
  MostrarLog();
}

void TfEnviados::MostrarLog() { PreencherGrade(DBGrid2, DmView->cdsLog, kColunasLog, FormatarCampoNota); }

// Reads a field of the current note as text. With no note selected it throws, which stops the
// command before it acts on an empty key.
std::string TfEnviados::Campo(const char* nome) {
  TRowSet& rs = DmView->cdsEnviadas;
  if (!rs.Active() || rs.IsEmpty()) throw EZUReException("Nenhuma nota selecionada");
  return rs.FieldByName(nome).AsString();
}

// Copies the keys first, so that commands over the whole list do not depend on its cursor while
// they open notes one by one. The walk moves the cursor, so the note that was current is located
// again at the end; a closed list gives no keys.
std::vector<std::string> TfEnviados::ChavesListadas() {
  TRowSet& rs = DmView->cdsEnviadas;
  std::vector<std::string> chaves;
  if (!rs.Active()) return chaves;
  const QVariant atual = rs.IsEmpty() ? QVariant() : rs.FieldByName("ID").Valor();
  for (rs.First(); !rs.Eof(); rs.Next()) chaves.push_back(rs.FieldByName("CHNFE").AsString());
  if (atual.isValid()) rs.Locate("ID", atual);
  return chaves;
}

void TfEnviados::VisualizarDANFE() {
  ExecutarComando(
      btnVisualizar,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaVisualizarDanfe)) return;
        if (!Nota_Open(Campo("CHNFE"))) return;
        CarregarNotaParaImpressao();
        PrintDANFE(true, false, "", false);
      },
      [this] {
        Nota_Close();
        Selecionar();
      });
}

void TfEnviados::AbrirImpressao() {
  PnImprimir->setVisible(true);
  // Locks the window while the panel is open. The panel's two buttons are spared because they were
  // created with PnImprimir as parent; a new button for the panel needs the same parent.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->parentWidget() != PnImprimir) b->setEnabled(false);
  TRowSet& rs = DmView->cdsEnviadas;
  if (rs.Active() && !rs.IsEmpty()) {
    // Proposes the current note as a range of one: note 150 fills both ends with 150, together
    // with its series.
    edDe->setText(ParaQString(rs.FieldByName("NUMERO").AsString()));
    edAte->setText(edDe->text());
    edSerieImp->setText(ParaQString(rs.FieldByName("SERIE").AsString()));
  }
  edDe->setFocus();
}

void TfEnviados::SairImpressao() {
  // Undoes the lock of AbrirImpressao, including Buscar and Fechar, which EnabledButtons does not
  // handle. EnabledButtons must come second, to disable the note commands again when the list is
  // empty.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(true);
  EnabledButtons(DmView->cdsEnviadas.Active() && !DmView->cdsEnviadas.IsEmpty());
  PnImprimir->setVisible(false);
}

void TfEnviados::ImprimirFaixa() {
  ExecutarComando(
      btnImprimirFaixa,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaImprimirDanfe)) return;
        const std::optional<TEscolhaImpressao> escolha = EscolherImpressora(this);
        if (!escolha) return;
        for (QLineEdit* e : {edDe, edAte})
          if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
        const qlonglong de = edDe->text().trimmed().toLongLong();
        const qlonglong ate = edAte->text().trimmed().toLongLong();
        const QString serie = edSerieImp->text().trimmed();
        if (ate < de) {
          MostrarMensagem("Numero final pode ser menor que o numero inicial!", "ATENÇÃO", TMsgIcone::Informacao, this);
          return;
        }
        TRowSet& rs = DmView->cdsEnviadas;
        std::vector<std::string> chaves;
        // Sorted by number so that the pages come out in ascending order, whatever column the grid
        // is sorted by. The user's order is put back once the keys are collected.
        DefinirIndice(rs, "NUMERO", false);
        for (rs.First(); !rs.Eof(); rs.Next()) {
          const qlonglong n = rs.FieldByName("NUMERO").AsInt64();
          if (n < de || n > ate) continue;
          // Series are compared as numbers, so "001" finds series 1; a blank series accepts the
          // listed notes of any series.
          if (!serie.isEmpty() && rs.FieldByName("SERIE").AsInt64() != serie.toLongLong()) continue;
          chaves.push_back(rs.FieldByName("CHNFE").AsString());
        }
        DefinirIndice(rs, FIndice, false);
        for (const std::string& chave : chaves) {
          // Lets the window repaint during a long range. The loop runs over its own copy of the
          // keys, so it does not depend on where the list's cursor stands.
          QCoreApplication::processEvents();
          // A note that cannot be opened is skipped and the range goes on, whereas a missing PDF
          // below throws and ends it.
          if (!Nota_Open(chave)) continue;
          CarregarNotaParaImpressao();
          if (escolha->ArquivoPDF.empty()) {
            PrintDANFE(false, false, escolha->Impressora, true);
          } else {
            // Printed to a file: the note's PDF, kept in its dated folder as always, is copied
            // where the dialog said; one note takes the name given, several add their keys.
            const TResultadoImpressao r = PrintDANFE(false, true, "", false);
            if (r.ArquivoPDF.empty()) throw EZUReException("O PDF do DANFE não foi gerado: " + r.Erro);
            CopiarPDF(r.ArquivoPDF, chaves.size() == 1 ? escolha->ArquivoPDF
                                                       : ArquivoDaNota(escolha->ArquivoPDF, chave));
          }
          Nota_Close();
        }
      },
      [this] {
        Nota_Close();
        Selecionar();
        // The search has just enabled the commands, but the panel is still open for another range.
        // They are locked again, with Buscar and Fechar, until SairImpressao.
        EnabledButtons(false);
        for (QPushButton* b : {btnBuscar, btnFechar}) b->setEnabled(false);
        edDe->setFocus();
      });
}

void TfEnviados::Distribuir(const std::string& chave, int id, const QString& email) {
  TfRedistribuirNFe dialogo(email, this);
  dialogo.exec();
  if (dialogo.Comando != QStringLiteral("OK")) return;
  // The namespace has to be written out: the method DistribuirXML of this class hides the free
  // function of the same name.
  tarvo::DistribuirXML(chave, id, DeQString(dialogo.edEmail->text().trimmed()), dialogo.cbComDanfe->isChecked());
}

void TfEnviados::DistribuirXML() {
  ExecutarComando(
      btnDistribuir,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaDistribuirXml)) return;
        Distribuir(Campo("CHNFE"), std::stoi(Campo("ID")), ParaQString(Campo("EMAIL")));
      },
      [this] {
        // Waits two seconds before the list is read again.
        Esperar(2000);
        Selecionar();
      });
}

void TfEnviados::CancelarNota() {
  ExecutarComando(
      btnCancelar,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaCancelarNota)) return;
        const QString padrao = QStringLiteral("ERRO DE EMISSAO");
        std::optional<QString> motivo;
        do {
          motivo = PedirTexto(QStringLiteral("Motivo do Cancelamento"), QStringLiteral("Justificativa"), false, this,
                              padrao);
          // Cancelling the input ends the command; a reason under 15 characters is asked for
          // again. The proposed "ERRO DE EMISSAO" has exactly 15 and passes unchanged.
          if (!motivo) return;
        } while (motivo->size() < 15);
        if (!Perguntar("Deseja realmente cancelar esta nota ?", "Atenção", this)) return;
        const std::string chave = Campo("CHNFE");
        CancelarNFe(chave, DeQString(*motivo));
        // Reached only if CancelarNFe did not throw. The dialog then offers to send the XML to the
        // recipient's address; closing it without OK leaves the cancellation in place.
        Distribuir(chave, std::stoi(Campo("ID")), ParaQString(Campo("EMAIL")));
      },
      [this] { Selecionar(); });
}

void TfEnviados::ConsultarSefaz() {
  ExecutarComando(
      btnConsultar,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaConsultarSefaz)) return;
        std::vector<std::string> chaves;
        // Both tests are needed: the box keeps its tick when it is hidden, so under another
        // situation the command still acts on the current note alone.
        if (cbTodas->isChecked() && Pendente()) {
          if (MostrarMensagem(TMensagem{"Consultar todas as notas ?", "..: Atenção :..", TMsgIcone::Pergunta,
                                        TMsgBotoes::SimNao, true},
                              this) != TMsgResposta::Sim)
            return;
          chaves = ChavesListadas();
        } else {
          chaves.push_back(Campo("CHNFE"));
        }
        for (const std::string& chave : chaves) {
          GravarLog(1, "ConsultaNFe");
          ConsultaNFe(chave);
          GravarLog(3, "ConsultaNFe");
        }
      },
      [this] { Selecionar(); });
}

// Opens the note to test its protocol and model before the menu appears. The early returns leave
// the note open for the closing step, which calls Nota_Close.
void TfEnviados::CartaCorrecao() {
  ExecutarComando(
      btnCCe,
      [this] {
        if (!PermiteFuncao(UCFuncao::CartaCorrecao)) return;
        if (!Nota_Open(Campo("CHNFE"))) return;
        TRowSet& nota = DmDao->cdsNota;
        if (Trim(nota.FieldByName("NPROT").AsString()).empty()) {
          MostrarMensagem("Falta o protocolo de autorização da nota fiscal", "ATENÇÃO", TMsgIcone::Aviso, this);
          return;
        }
        if (nota.FieldByName("MODELO").AsInteger() != 55) {
          MostrarMensagem("Somente o modelo 55 pode ter carta de correção", "ATENÇÃO", TMsgIcone::Aviso, this);
          return;
        }
        if (MenuCCe) MenuCCe(this);
      },
      [] { Nota_Close(); });
}

void TfEnviados::VerXML(const char* campo) {
  // The field name picks the button and the right: "FILE_XML" stands for the note, another value
  // for the cancellation.
  QPushButton* botao = std::string(campo) == "FILE_XML" ? btnXMLNota : btnXMLCan;
  const int direito = botao == btnXMLNota ? UCFuncao::SaidaXmlNota : UCFuncao::SaidaXmlCancelamento;
  ExecutarComando(
      botao,
      [this, campo, direito] {
        if (!PermiteFuncao(direito)) return;
        MostrarXMLDaNota(Campo("CHNFE"), campo, this);
      },
      [] { Nota_Close(); });
}

void TfEnviados::ChaveAcesso() {
  ExecutarComando(
      btnChave,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaChaveAcesso)) return;
        MostrarChaveAcesso(Campo("CHNFE"), this);
      },
      [this] {
        Nota_Close();
        Selecionar();
      });
}

void TfEnviados::ExcluirNota() {
  ExecutarComando(
      btnExcluir,
      [this] {
        if (!PermiteFuncao(UCFuncao::SaidaExcluirNota)) return;
        if (!Perguntar("Deseja realmente excluir esta nota ?", "Atenção", this)) return;
        TRowSet& nota = DmDao->cdsNota;
        if (cbTodas->isChecked() && Pendente()) {
          if (!Perguntar("Excluir todas as notas?\r\rAs notas fiscais emitidas em contingência NÃO serão excluidas!",
                         "Atenção", this))
            return;
          for (const std::string& chave : ChavesListadas()) {
            try {
              // The authority is asked before the note is opened, so the protocols tested next are
              // read after its answer.
              ConsultaNFe(chave);
              // Notes with an authorization or cancellation protocol are passed over. Contingency
              // is tested here too, since ExcluirNotaAberta would throw for such a note and stop
              // the whole run. Nota_Open comes first because the other tests read the record it
              // opens.
              if (Nota_Open(chave) && Trim(nota.FieldByName("NPROTCAN").AsString()).empty() &&
                  Trim(nota.FieldByName("NPROT").AsString()).empty() && !EmitidaEmContingencia())
                ExcluirNotaAberta();
              Nota_Close();
            } catch (const std::exception& e) {
              // The first failure ends the run. Notes deleted before it stay deleted, because
              // ExcluirNotaAberta commits one transaction per note.
              throw EZUReException(std::string("Erro ao excluir o lançamento\r") + e.what());
            }
          }
          return;
        }
        const std::string chave = Campo("CHNFE");
        ConsultaNFe(chave);
        if (!Nota_Open(chave)) return;
        const int cStat = nota.FieldByName("CSTAT").AsInteger();
        // A protocol of either kind means the authority has the note on record, so the deletion is
        // refused with a text chosen by its code, such as 100 for an authorized note.
        if (!Trim(nota.FieldByName("NPROTCAN").AsString()).empty() || !Trim(nota.FieldByName("NPROT").AsString()).empty())
          throw EZUReException(TextoRecusaExclusao(cStat));
        if (cStat == 110 || cStat == 301 || cStat == 302) throw EZUReException(TextoDenegacao(cStat));
        if (!Perguntar("Excluir este registro?", "..: Atenção :..", this)) return;
        ExcluirNotaAberta();
        Nota_Close();
      },
      [this] {
        Nota_Close();
        Selecionar();
      });
}

// Writes the return file for the whole list, not just the current note, passing the status code of
// the opened record. It handles its button and errors itself instead of using ExecutarComando, and
// a note that cannot be opened stops the remaining ones.
void TfEnviados::GerarRetorno() {
  if (!PermiteFuncao(UCFuncao::SaidaGerarRetorno)) return;
  btnGerarRetorno->setEnabled(false);
  TRowSet& rs = DmView->cdsEnviadas;
  try {
    const QVariant atual = rs.Active() && !rs.IsEmpty() ? rs.FieldByName("ID").Valor() : QVariant();
    for (const std::string& chave : ChavesListadas()) {
      if (!Nota_Open(chave)) throw EZUReException("Erro Fatal");
      GerarArquivoRetorno(DmDao->cdsNota.FieldByName("STSCOD").AsInteger());
      Nota_Close();
    }
    if (atual.isValid()) rs.Locate("ID", atual);
  } catch (const std::exception& e) {
    // The command stays disabled until the next search enables the commands again.
    Nota_Close();
    MostrarErro(e.what(), this);
    return;
  }
  btnGerarRetorno->setEnabled(true);
}

}  // namespace tarvo
