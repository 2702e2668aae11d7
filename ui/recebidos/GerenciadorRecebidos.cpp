/*
 * Builds the common frame of the received-document windows and runs its searches and commands on
 * the shared row set DmView->cdsEnviadas. Selecionar turns the filter fields into a statement,
 * opens the row set and fills the upper grid; moving in that grid moves the row set's cursor, and
 * MostrarDetalhes then refills the lower grid from cdsLog. Commands read the row under that cursor
 * through Campo, so grid and row set must stay in the same order. Derived windows supply the fixed
 * condition, the environment and the extra controls.
 */
#include "ui/recebidos/GerenciadorRecebidos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// The statement's columns, as every manager of this frame reads them.
const char* const kSelecao =
    "SELECT N.ID, N.CNPJ_EMITENTE, N.RAZAO_EMITENTE, N.SERIE, N.NUMERO, N.EMISSAO, N.CNPJ_DESTINATARIO, "
    "N.RAZAO_DESTINATARIO, N.VLNOTA, N.STSCOD, S.STSDESCRICAO, N.NPROT, N.CCE_SEQUENCIA, N.TPAMB, N.CHNFE, "
    "N.SITUACAO, N.EMAIL, N.TPEMIS, N.IMPRESSORA, N.USULOGIN, N.MODELO, N.NFS_NUMERO_NFSE FROM NOTA N "
    "JOIN STATUS S ON S.STSCOD = N.STSCOD WHERE ";

// Skips the switch while dmNfe is null. The constructor and the destructor call it with opposite
// directions.
void PastasDosDocumentos(const char* direcao) {
  if (dmNfe) ConfigurarPastas(direcao);
}

}  // namespace

// Each second string must name a column that kSelecao selects. When the list is passed as colunas,
// a column's position also matters: a click on a title uses the section number as an index into
// it.
const std::vector<TColunaGrade> kColunasRecebidos = {
    {"Série", "SERIE"},         {"Número", "NUMERO"},       {"Emissão", "EMISSAO"},
    {"Emitente", "CNPJ_EMITENTE"}, {"Razão Social", "RAZAO_EMITENTE"}, {"Valor", "VLNOTA"},
    {"Sts", "STSCOD"},          {"Descrição", "STSDESCRICAO"}, {"Situação", "SITUACAO"},
    {"TP", "TPEMIS"},
};

// The pure virtuals (CondicaoFixa, Ambiente) must not be called from here, since the derived part
// does not exist yet. They are first needed by Selecionar, which runs on a click or when a
// finished window calls it.
TGerenciadorRecebidos::TGerenciadorRecebidos(QWidget* parent, std::vector<TColunaGrade> colunas,
                                             std::string prefixoErro, bool ordenaHistorico)
    : TFormBase(parent), FColunas(std::move(colunas)), FPrefixoErro(std::move(prefixoErro)) {
  // Stays in force until the destructor, which sets "nfe_saida" rather than restoring whatever was
  // set before.
  PastasDosDocumentos("nfe_entrada");
  resize(1100, 720);
  LayoutPrincipal = new QVBoxLayout(this);
  lblTitulo = new QLabel(this);
  QFont fonte = lblTitulo->font();
  fonte.setBold(true);
  fonte.setPointSize(fonte.pointSize() + 4);
  lblTitulo->setFont(fonte);
  lblTitulo->setAlignment(Qt::AlignCenter);
  LayoutPrincipal->addWidget(lblTitulo);

  LayoutFiltros = new QGridLayout;
  edDTIni = NovaData(this);
  edDTFim = NovaData(this);
  emissaoINI = NovaData(this);
  emissaoFIM = NovaData(this);
  revisaoINI = NovaData(this);
  revisaoFIM = NovaData(this);
  edCNPJ = new QLineEdit(this);
  // In the three number fields 0 means "not set": Selecionar adds their conditions only for values
  // above 0.
  edSerie = NovoNumero(this, 999);
  edNotaIni = NovoNumero(this, 999999999);
  edNotaFim = NovoNumero(this, 999999999);
  LayoutFiltros->addWidget(new QLabel(QStringLiteral("Data de Entrada"), this), 0, 0);
  LayoutFiltros->addWidget(ParDeCampos(this, edDTIni, edDTFim), 0, 1);
  LayoutFiltros->addWidget(new QLabel(QStringLiteral("Data de Emissão"), this), 1, 0);
  LayoutFiltros->addWidget(ParDeCampos(this, emissaoINI, emissaoFIM), 1, 1);
  LayoutFiltros->addWidget(new QLabel(QStringLiteral("Data de Revisão"), this), 2, 0);
  LayoutFiltros->addWidget(ParDeCampos(this, revisaoINI, revisaoFIM), 2, 1);
  LayoutFiltros->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), this), 0, 2);
  LayoutFiltros->addWidget(edCNPJ, 0, 3);
  LayoutFiltros->addWidget(new QLabel(QStringLiteral("Série"), this), 1, 2);
  LayoutFiltros->addWidget(edSerie, 1, 3);
  lblNumero = new QLabel(QStringLiteral("Nota Fiscal"), this);
  LayoutFiltros->addWidget(lblNumero, 2, 2);
  LayoutFiltros->addWidget(ParDeCampos(this, edNotaIni, edNotaFim), 2, 3);
  auto* situacao = new QGroupBox(QStringLiteral("Situação"), this);
  auto* sitLayout = new QGridLayout(situacao);
  rgSit = new QButtonGroup(this);
  rbTodas = new QRadioButton(QStringLiteral("Todas"), situacao);
  rbAutorizadas = new QRadioButton(QStringLiteral("Autorizadas"), situacao);
  rbCanceladas = new QRadioButton(QStringLiteral("Canceladas"), situacao);
  rbPendente = new QRadioButton(QStringLiteral("Pendente"), situacao);
  int i = 0;
  // The ids 0 to 3 follow the order of this list and are the indexes Selecionar uses in its
  // situacoes array, so both orders must change together. The id also gives the place in two
  // columns: rbCanceladas, id 2, lands in row 1, column 0.
  for (QRadioButton* r : {rbTodas, rbAutorizadas, rbCanceladas, rbPendente}) {
    rgSit->addButton(r, i);
    sitLayout->addWidget(r, i / 2, i % 2);
    ++i;
  }
  rbTodas->setChecked(true);
  LayoutFiltros->addWidget(situacao, 0, 5, 3, 1);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
  LayoutFiltros->addWidget(btnBuscar, 0, 6);
  LayoutPrincipal->addLayout(LayoutFiltros);

  auto* meio = new QHBoxLayout;
  DBGrid1 = NovaGrade(this, FColunas);
  meio->addWidget(DBGrid1, 1);
  LayoutComandos = new QGridLayout;
  meio->addLayout(LayoutComandos);
  LayoutPrincipal->addLayout(meio, 2);
  // Unlike DBGrid1, it is put into no layout here; its place is left to the derived window.
  DBGrid2 = NovaGrade(this, kColunasLog);
  DBGrid2->horizontalHeader()->setStretchLastSection(true);

  // Leaving the first number copies it to the last one, so typing 120 alone searches 120 to 120.
  // For a wider range the end has to be typed after the start.
  connect(edNotaIni, &QSpinBox::editingFinished, this, [this] { edNotaFim->setValue(edNotaIni->value()); });
  connect(btnBuscar, &QPushButton::clicked, this, [this] { ExecutarComando(btnBuscar, [this] { Selecionar(); }); });
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) { IrParaLinha(linha); });
  // A title click sorts the row set itself and then refills the grid, because IrParaLinha finds a
  // row by counting. FIndice keeps the chosen field so that AtualizarLista can apply it again
  // after a refresh.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    TRowSet& rs = DmView->cdsEnviadas;
    if (!rs.Active()) return;
    FIndice = FColunas[static_cast<std::size_t>(coluna)].Campo;
    DefinirIndice(rs, FIndice, false);
    PreencherGrade(DBGrid1, rs, FColunas, FormatarCampoNota, "ID");
    MostrarDetalhes();
  });
  // Sorting the history is optional per window. No field is remembered for it, unlike FIndice for
  // the list.
  if (ordenaHistorico)
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
      TRowSet& log = DmView->cdsLog;
      if (!log.Active()) return;
      DefinirIndice(log, kColunasLog[static_cast<std::size_t>(coluna)].Campo, false);
      PreencherGrade(DBGrid2, log, kColunasLog, FormatarCampoNota);
    });
}

TGerenciadorRecebidos::~TGerenciadorRecebidos() {
  // An exception leaving a destructor would end the program, so a failure to switch the folders is
  // swallowed and the row set is still closed.
  try {
    PastasDosDocumentos("nfe_saida");
  } catch (const std::exception&) {
    // The next set-up of the components points them again.
  }
  if (DmView) DmView->cdsEnviadas.Close();
}

void TGerenciadorRecebidos::Selecionar() {
  TRowSet& rs = DmView->cdsEnviadas;
  // The ID has to be read before Close, which drops the rows. It stays an invalid QVariant when
  // there was no row to come back to.
  const QVariant anterior = rs.Active() && !rs.IsEmpty() ? rs.FieldByName("ID").Valor() : QVariant();
  rs.Close();
  DBGrid1->setRowCount(0);
  DBGrid2->setRowCount(0);

  TFiltroNotas f;
  f.Sql = kSelecao + CondicaoFixa();
  // The environment goes in through Fixa and not Condicao, because it is not one of the user's
  // filters that the test of Algum below asks for.
  f.Fixa("N.TPAMB =", "TPAMB", Ambiente());
  if (auto d = DataDe(edDTIni)) f.Condicao("N.DTENTRADA >=", "DTINI", *d);
  if (auto d = DataDe(edDTFim)) f.Condicao("N.DTENTRADA <=", "DTFIM", *d);
  if (auto d = DataDe(emissaoINI)) f.Condicao("N.EMISSAO >=", "EMIINI", *d);
  if (auto d = DataDe(emissaoFIM)) f.Condicao("N.EMISSAO <=", "EMIFIM", *d);
  if (auto d = DataDe(revisaoINI)) f.Condicao("N.DTREVISADO >=", "REVINI", *d);
  if (auto d = DataDe(revisaoFIM)) f.Condicao("N.DTREVISADO <=", "REVFIM", *d);
  // A prefix search: typing 12345678 finds every issuer whose number starts with those digits.
  if (!edCNPJ->text().isEmpty()) f.Condicao("N.CNPJ_EMITENTE LIKE", "CNPJ", edCNPJ->text() + QStringLiteral("%"));
  if (edSerie->value() > 0) f.Condicao("N.SERIE =", "SERIE", edSerie->value());
  if (edNotaIni->value() > 0) f.Condicao(CampoNumero() + " >=", "NOTAINI", edNotaIni->value());
  if (edNotaFim->value() > 0) f.Condicao(CampoNumero() + " <=", "NOTAFIM", edNotaFim->value());
  // Indexed by the button ids, so "Pendente", id 3, gives PENDENTE. Entry 0 is a placeholder:
  // "Todas" adds no condition, and the s > 0 test also covers the -1 that checkedId returns when
  // nothing is checked.
  static const char* const situacoes[] = {"", "AUTORIZADA", "CANCELADA", "PENDENTE"};
  if (const int s = rgSit->checkedId(); s > 0) f.Condicao("N.SITUACAO =", "SITUACAO", QString::fromLatin1(situacoes[s]));
  if (!f.Algum) {
    MostrarMensagem("Preencha um dos Campos!", "ATENÇÃO", TMsgIcone::Informacao, this);
    // Each way out of the search calls AposBusca, so a derived window can rely on it to set its
    // controls. Here both grids are already empty and the row set closed.
    AposBusca(false);
    return;
  }
  try {
    f.Abrir(rs);
    // A new search drops the order chosen by a title click. The index is set before Locate, and if
    // the earlier document is no longer among the results the cursor goes to the first row.
    FIndice = "ID";
    DefinirIndice(rs, FIndice, false);
    if (anterior.isValid() && !rs.Locate("ID", anterior)) rs.First();
  } catch (const std::exception& e) {
    MostrarMensagem(FPrefixoErro + "\r" + e.what(), "ERRO", TMsgIcone::Erro, this);
    AposBusca(false);
    return;
  }
  PreencherGrade(DBGrid1, rs, FColunas, FormatarCampoNota, "ID");
  MostrarDetalhes();
  AposBusca(!rs.IsEmpty());
}

// Unlike Selecionar, this keeps both the statement already open and the order in FIndice, so
// filters edited since the last search have no effect. The current ID is saved before Refresh and
// located again; if the row is gone, the first one becomes current.
void TGerenciadorRecebidos::AtualizarLista() {
  TRowSet& rs = DmView->cdsEnviadas;
  if (!rs.Active()) return;
  const QVariant atual = rs.IsEmpty() ? QVariant() : rs.FieldByName("ID").Valor();
  rs.Refresh();
  DefinirIndice(rs, FIndice, false);
  if (atual.isValid() && !rs.Locate("ID", atual)) rs.First();
  PreencherGrade(DBGrid1, rs, FColunas, FormatarCampoNota, "ID");
  MostrarDetalhes();
}

// Grid row n is reached by n steps from the first record: row 3 means First and three Next. This
// holds only while the grid was filled from the row set in its present order. The negative row is
// what Qt reports when the grid has no current cell, as after it is emptied.
void TGerenciadorRecebidos::IrParaLinha(int linha) {
  TRowSet& rs = DmView->cdsEnviadas;
  if (!rs.Active() || linha < 0 || rs.IsEmpty()) return;
  rs.First();
  for (int i = 0; i < linha && !rs.Eof(); ++i) rs.Next();
  MostrarDetalhes();
}

// Shows what cdsLog holds at the time of the call, so callers place the cursor of cdsEnviadas
// first.
void TGerenciadorRecebidos::MostrarDetalhes() {
  PreencherGrade(DBGrid2, DmView->cdsLog, kColunasLog, FormatarCampoNota);
}

bool TGerenciadorRecebidos::ComLinhas() const {
  const TRowSet& rs = DmView->cdsEnviadas;
  return rs.Active() && !rs.IsEmpty();
}

std::string TGerenciadorRecebidos::Campo(const char* nome) {
  // Thrown inside a command's work, this ends the command and reaches the user through the error
  // handling of ExecutarComando.
  if (!ComLinhas()) throw EZUReException("Nenhuma nota selecionada");
  return DmView->cdsEnviadas.FieldByName(nome).AsString();
}

// The right is asked inside the work given to ExecutarComando, so a refusal returns normally and
// limpeza still applies. The lambda captures by reference, which requires it to run before this
// method returns.
void TGerenciadorRecebidos::Comando(QPushButton* botao, int direito, const std::function<void()>& trabalho,
                                    const std::function<void()>& limpeza) {
  ExecutarComando(
      botao,
      [&] {
        if (!PermiteFuncao(direito)) return;
        trabalho();
      },
      limpeza);
}

std::optional<TGerenciadorRecebidos::TDestino> TGerenciadorRecebidos::PedirDestino(const QString& rotuloAnexo) {
  // Campo raises when there is no current row, so the dialog is not even created then. The
  // addresses typed are only trimmed; an empty text comes back as an empty Enderecos, not as
  // nullopt.
  TfRedistribuirNFe dialogo(ParaQString(Campo("EMAIL")), this);
  dialogo.cbComDanfe->setText(rotuloAnexo);
  dialogo.exec();
  if (dialogo.Comando != QStringLiteral("OK")) return std::nullopt;
  return TDestino{DeQString(dialogo.edEmail->text().trimmed()), dialogo.cbComDanfe->isChecked()};
}

void TGerenciadorRecebidos::VerXML(QPushButton* botao, int direito, const char* campo) {
  // The pointer campo is captured by value and used for the field name; the document itself is
  // found by the CHNFE of the current row.
  Comando(botao, direito, [this, campo] { MostrarXMLDaNota(Campo("CHNFE"), campo, this); }, [] { Nota_Close(); });
}

// The second Selecionar call reads the filter fields afresh, so filters changed since the last
// search take effect here.
void TGerenciadorRecebidos::ChaveAcesso(QPushButton* botao, int direito) {
  Comando(botao, direito, [this] { MostrarChaveAcesso(Campo("CHNFE"), this); },
          [this] {
            Nota_Close();
            Selecionar();
          });
}

}  // namespace tarvo
