/*
 * Collects the filters of a report, checks them and runs it, ending in either a list preview or a
 * chart. Choosing a report kind resets the window through TipoEscolhido and Limpa, which enable
 * the groups and lists that apply to it; Filtros then reads the enabled state of the groups along
 * with the values. Processa wraps Executar, which checks the user's right and the filters, builds
 * the statement and hands it to TFChartNFe or TListaRelatorio. The positions of the items in the
 * lists matter, because they are converted straight into enum values.
 */
#include "ui/relatorios/FrmRelatNFe.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "core/base/QtTexto.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/relatorios/FrmChartNFe.h"
#include "ui/relatorios/ListaRelatorio.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// In these masks 9 is a required digit and 0 an optional one; the part after the semicolon is the
// character shown for a blank. text() drops the blanks but keeps the separators, so an untouched
// day field reads "//" and not an empty string.
const char* const MascaraDia = "99/99/0000;_";
const char* const MascaraMes = "99/0000;_";
const char* const MascaraAno = "0000;_";

// Entering the field selects what it holds (after the click that entered it has placed the cursor).
class TCampoTexto : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
  }
};

// Creates a field that selects its contents on focus. The object name lets it be found by name,
// and pai owns it.
QLineEdit* Campo(QWidget* pai, const char* nome) {
  auto* e = new TCampoTexto(pai);
  e->setObjectName(QString::fromLatin1(nome));
  return e;
}

// The pattern also accepts an empty text, so the filter stays optional. At nine digits the largest
// entry is 999999999, which still fits a 32-bit integer.
void SoDigitos(QLineEdit* e, int maximo) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  e->setMaxLength(maximo);
}

// Looks for a digit instead of testing for an empty string, because a masked field with nothing
// typed still returns its separators.
bool Vazio(const QLineEdit* e) {
  for (QChar c : e->text())
    if (c.isDigit()) return false;
  return true;
}

// Leaving the first field of a range while the second is empty copies it there.
void CopiarAoSair(QLineEdit* de, QLineEdit* ate) {
  // The second field is the context object, so the connection ends with it. A value already typed
  // there is not overwritten.
  QObject::connect(de, &QLineEdit::editingFinished, ate, [de, ate] {
    if (Vazio(ate) && !Vazio(de)) ate->setText(de->text());
  });
}

// The first item added becomes the current one, so a list made here starts at index 0.
QComboBox* Lista(QWidget* pai, std::initializer_list<const char*> itens) {
  auto* c = new QComboBox(pai);
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  return c;
}

}  // namespace

// Default ways of showing a result. Both block until the user closes the window, which lets
// Executar own the list or chart as a local object.
std::function<void(TListaRelatorio&, QWidget*)> TFRelatNFe::MostrarLista = [](TListaRelatorio& lista, QWidget* pai) {
  lista.Previsualizar(pai);
};
std::function<void(TFChartNFe&)> TFRelatNFe::MostrarGrafico = [](TFChartNFe& grafico) {
  grafico.setWindowState(Qt::WindowMaximized);
  grafico.exec();
};

TFRelatNFe::TFRelatNFe(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Relatório de Nota Fiscal Eletrônica"));
  auto* layout = new QVBoxLayout(this);

  auto* topo = new QFormLayout;
  cbRelatorio = new QComboBox(this);
  // Items are added in enum order, so an item's index is the value of its TTipoRelatorio; Tipo()
  // depends on this.
  for (int i = 0; i < QuantidadeTiposRelatorio; ++i)
    cbRelatorio->addItem(QString::fromUtf8(TituloRelatorio(static_cast<TTipoRelatorio>(i))));
  topo->addRow(QStringLiteral("Relatório por ...:"), cbRelatorio);
  layout->addLayout(topo);

  auto* faixas = new QHBoxLayout;
  gbNumero = new QGroupBox(QStringLiteral(" Num. NFe "), this);
  auto* ln = new QFormLayout(gbNumero);
  edNumeroDe = Campo(gbNumero, "edNumeroDe");
  edNumeroAte = Campo(gbNumero, "edNumeroAte");
  SoDigitos(edNumeroDe, 9);
  SoDigitos(edNumeroAte, 9);
  ln->addRow(QStringLiteral("De:"), edNumeroDe);
  ln->addRow(QStringLiteral("Até:"), edNumeroAte);
  gbData = new QGroupBox(QStringLiteral(" Data "), this);
  auto* ld = new QFormLayout(gbData);
  edDataDe = Campo(gbData, "edDataDe");
  edDataAte = Campo(gbData, "edDataAte");
  for (QLineEdit* e : {edDataDe, edDataAte}) e->setInputMask(QString::fromLatin1(MascaraDia));
  ld->addRow(QStringLiteral("De:"), edDataDe);
  ld->addRow(QStringLiteral("Até:"), edDataAte);
  faixas->addWidget(gbNumero);
  faixas->addWidget(gbData);
  layout->addLayout(faixas);

  auto* filtros = new QGridLayout;
  edDocumento = Campo(this, "edDocumento");
  // A CNPJ may hold letters (the alphanumeric CNPJ): letters and digits, in upper case.
  edDocumento->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edDocumento));
  edDocumento->setMaxLength(14);
  CaixaAlta(edDocumento);
  edSerie = Campo(this, "edSerie");
  SoDigitos(edSerie, 3);
  edUsuario = Campo(this, "edUsuario");
  edUsuario->setMaxLength(30);
  CaixaAlta(edUsuario);
  // The order of the items in these four lists is fixed by Filtros, which converts the index.
  // Inserting or moving one changes the filter that gets applied.
  cbAmbiente = Lista(this, {"Produção", "Homologação"});
  cbContingencia = Lista(this, {"Todas as Notas", "Somente Contingência", "Sem Contingência"});
  cbTipoNFe = Lista(this, {"Enviadas   (Saídas)", "Recebidas (Entradas)", "Todas"});
  cbModelo = Lista(this, {"NFe", "CTe", "NFCe"});
  // With no item current the index is -1, which Filtros turns into 0; the placeholder tells the
  // user that no model is chosen.
  cbModelo->setCurrentIndex(-1);
  cbModelo->setPlaceholderText(QStringLiteral("(todos)"));
  int linha = 0;
  // Places a label and its widget in two neighbouring columns of the current row. linha is
  // captured by reference, so the increments between the calls move the later pairs down.
  auto par = [&](const char* rotulo, QWidget* w, int coluna) {
    filtros->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, coluna);
    filtros->addWidget(w, linha, coluna + 1);
  };
  par("CNPJ ou CPF:", edDocumento, 0);
  par("Série:", edSerie, 2);
  ++linha;
  par("Usuário:", edUsuario, 0);
  par("Ambiente:", cbAmbiente, 2);
  ++linha;
  par("Contingência:", cbContingencia, 0);
  par("Tipo de NFe:", cbTipoNFe, 2);
  ++linha;
  par("Tipo:", cbModelo, 0);
  layout->addLayout(filtros);

  auto* ordem = new QHBoxLayout;
  ordem->addWidget(new QLabel(QStringLiteral("Ordenado por ...:"), this));
  cbOrdem = Lista(this, {"Num. NFe", "Data", "CNPJ ou CPF", "Usuário"});
  ordem->addWidget(cbOrdem);
  rbDescendente = new QRadioButton(QStringLiteral("Descendente"), this);
  rbAscendente = new QRadioButton(QStringLiteral("Ascendente"), this);
  // Radio buttons with the same parent exclude one another, so checking this one is enough to set
  // the default direction.
  rbAscendente->setChecked(true);
  ordem->addWidget(rbDescendente);
  ordem->addWidget(rbAscendente);
  ordem->addStretch(1);
  layout->addLayout(ordem);

  gbGrafico = new QGroupBox(QStringLiteral(" Gráfico "), this);
  auto* lg = new QHBoxLayout(gbGrafico);
  auto* lgf = new QFormLayout;
  cbGranularidade = Lista(gbGrafico, {"Dia Mês e Ano", "Mês e Ano", "Ano"});
  lgf->addRow(QStringLiteral("Gráfico por ..."), cbGranularidade);
  lg->addLayout(lgf);
  auto* gbPeriodo = new QGroupBox(QStringLiteral(" Filtrar ... "), gbGrafico);
  auto* lp = new QFormLayout(gbPeriodo);
  edPeriodoDe = Campo(gbPeriodo, "edPeriodoDe");
  edPeriodoAte = Campo(gbPeriodo, "edPeriodoAte");
  lp->addRow(QStringLiteral("De:"), edPeriodoDe);
  lp->addRow(QStringLiteral("Até:"), edPeriodoAte);
  lg->addWidget(gbPeriodo);
  layout->addWidget(gbGrafico);

  auto* botoes = new QHBoxLayout;
  btnProcessa = new QPushButton(QStringLiteral("Processa"), this);
  btnLimpa = new QPushButton(QStringLiteral("Limpa"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  botoes->addStretch(1);
  for (QPushButton* b : {btnProcessa, btnLimpa, btnCancelar}) botoes->addWidget(b);
  layout->addLayout(botoes);

  CopiarAoSair(edNumeroDe, edNumeroAte);
  CopiarAoSair(edDataDe, edDataAte);
  CopiarAoSair(edPeriodoDe, edPeriodoAte);
  // The signals are connected after the lists are filled, so adding the items does not run the
  // handlers while later widgets are still missing.
  connect(cbRelatorio, &QComboBox::currentIndexChanged, this, [this] { TipoEscolhido(); });
  connect(cbGranularidade, &QComboBox::currentIndexChanged, this, [this] { ReiniciarPeriodo(); });
  // activated fires on a choice by the user and not on setCurrentIndex, so the change of direction
  // made in TipoEscolhido does not come back through here.
  connect(cbTipoNFe, &QComboBox::activated, this, [this] { ReiniciarPeriodo(); });
  connect(btnProcessa, &QPushButton::clicked, this, [this] { Processa(); });
  connect(btnLimpa, &QPushButton::clicked, this, [this] { Limpa(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Brings the window into the state of the first report kind, since no signal was handled for the
  // initial selection.
  TipoEscolhido();
}

TFRelatNFe::~TFRelatNFe() = default;

// An index of -1, when nothing is selected, counts as the first report kind.
TTipoRelatorio TFRelatNFe::Tipo() const { return static_cast<TTipoRelatorio>(std::max(0, cbRelatorio->currentIndex())); }

// Adapts the window to the chosen kind. Limpa runs before the direction is set and the lists are
// enabled or disabled; it also picks the ordering, so for the kinds ordered by date cbOrdem is
// locked with "Data" already selected.
void TFRelatNFe::TipoEscolhido() {
  const TTipoRelatorio t = Tipo();
  cbOrdem->setEnabled(true);
  Limpa();
  const bool porData = t == TTipoRelatorio::trEstatisticaDiaria || t == TTipoRelatorio::trGrafico ||
                       t == TTipoRelatorio::trInutilizadas;
  if (porData) cbOrdem->setEnabled(false);
  // Issued notes and their letters are listed unless the user chooses otherwise.
  const bool emitidas = t == TTipoRelatorio::trNotasEmitidas || t == TTipoRelatorio::trEmitidasCanceladas ||
                        t == TTipoRelatorio::trEmitidasDenegadas || t == TTipoRelatorio::trCartaCorrecao;
  // The index is taken from TDirecaoNotas itself, the reverse of the conversion in Filtros.
  cbTipoNFe->setCurrentIndex(emitidas ? static_cast<int>(TDirecaoNotas::tdEnviadas)
                                      : static_cast<int>(TDirecaoNotas::tdTodas));
  // An invalidation has no direction, emission type or model: those lists do not apply to it.
  const bool inutilizadas = t == TTipoRelatorio::trInutilizadas;
  cbTipoNFe->setEnabled(!RelatorioDeEntrada(t) && !inutilizadas);
  cbContingencia->setEnabled(!inutilizadas);
  cbModelo->setEnabled(!inutilizadas && t != TTipoRelatorio::trCartaCorrecao);
}

// Empties the text fields and decides which groups apply. The environment, contingency, direction
// and model lists keep their selection, as do the two buttons for the sort direction.
void TFRelatNFe::Limpa() {
  const TTipoRelatorio t = Tipo();
  // A line edit that belongs to a combo box is left out, since clearing it would wipe the text of
  // the combo and not a filter.
  for (QLineEdit* e : findChildren<QLineEdit*>())
    if (e->parent() != cbRelatorio && !qobject_cast<QComboBox*>(e->parent())) e->clear();
  cbGranularidade->setCurrentIndex(0);
  const bool grafico = t == TTipoRelatorio::trGrafico;
  // The chart group is enabled exactly when the number and date groups are not. Filtros reports
  // these states as GrupoGrafico, GrupoNumero and GrupoData.
  gbGrafico->setEnabled(grafico);
  gbNumero->setEnabled(!grafico);
  gbData->setEnabled(!grafico);
  const bool porData = grafico || t == TTipoRelatorio::trEstatisticaDiaria || t == TTipoRelatorio::trInutilizadas;
  // Index 1 is "Data" and index 0 "Num. NFe" in cbOrdem.
  cbOrdem->setCurrentIndex(porData ? 1 : 0);
  // Called directly because setCurrentIndex(0) emits nothing when the index is already 0, which is
  // the case when the window is first built; the period fields would then have no mask.
  ReiniciarPeriodo();
}

// Gives both period fields the mask of the chosen granularity: day by default, month and year at
// index 1, year alone at index 2. What was typed is dropped, because digits entered under one mask
// would land in the wrong places under another.
void TFRelatNFe::ReiniciarPeriodo() {
  const char* mascara = MascaraDia;
  if (cbGranularidade->currentIndex() == 1) mascara = MascaraMes;
  if (cbGranularidade->currentIndex() == 2) mascara = MascaraAno;
  for (QLineEdit* e : {edPeriodoDe, edPeriodoAte}) {
    e->setInputMask(QString::fromLatin1(mascara));
    e->clear();
  }
}

// Returns 0 both for an empty field and for a date that does not exist, such as 31/02/2024; valida
// tells them apart. It is set to false on a bad date and otherwise left alone, so the caller
// starts it at true and can pass the same flag for several fields.
TDateTime TFRelatNFe::LerData(const QLineEdit* campo, bool& valida) {
  if (Vazio(campo)) return 0;
  const QDate d = QDate::fromString(campo->text(), QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid()) {
    valida = false;
    return 0;
  }
  return DeQDate(d);
}

// Takes a snapshot of the window without judging it. A number field that is empty becomes 0, and
// so does a date that is empty or does not exist; the flag filled here is dropped, which is why
// Executar reads the dates again.
TFiltrosRelatorio TFRelatNFe::Filtros() const {
  TFiltrosRelatorio f;
  f.Tipo = Tipo();
  f.GrupoNumero = gbNumero->isEnabled();
  f.NumeroDe = StrToIntDef(Trim(DeQString(edNumeroDe->text())), 0);
  f.NumeroAte = StrToIntDef(Trim(DeQString(edNumeroAte->text())), 0);
  f.GrupoData = gbData->isEnabled();
  bool valida = true;
  f.DataDe = LerData(edDataDe, valida);
  f.DataAte = LerData(edDataAte, valida);
  f.Documento = Trim(DeQString(edDocumento->text()));
  f.Serie = Trim(DeQString(edSerie->text()));
  f.Usuario = Trim(DeQString(edUsuario->text()));
  // The second item gives 2; the first, or no selection, gives 1.
  f.Ambiente = cbAmbiente->currentIndex() == 1 ? 2 : 1;
  f.Contingencia = static_cast<TContingencia>(std::max(0, cbContingencia->currentIndex()));
  f.Direcao = static_cast<TDirecaoNotas>(std::max(0, cbTipoNFe->currentIndex()));
  // Adding 1 maps no selection (-1) to 0, NFe to 1, CTe to 2 and NFCe to 3.
  f.Modelo = static_cast<TModeloFiltro>(cbModelo->currentIndex() + 1);
  f.Ordem = static_cast<TOrdemRelatorio>(cbOrdem->currentIndex() + 1);
  f.Descendente = rbDescendente->isChecked();
  f.GrupoGrafico = gbGrafico->isEnabled();
  f.Granularidade = static_cast<TGranularidade>(std::max(0, cbGranularidade->currentIndex()));
  // Without a digit the period keeps its default value; copying the text regardless would store
  // the bare separators of the mask.
  if (!Vazio(edPeriodoDe)) f.PeriodoDe = DeQString(edPeriodoDe->text());
  if (!Vazio(edPeriodoAte)) f.PeriodoAte = DeQString(edPeriodoAte->text());
  return f;
}

void TFRelatNFe::Processa() {
  // The three buttons stay disabled while the run lasts, however it ends.
  for (QPushButton* b : {btnLimpa, btnCancelar}) b->setEnabled(false);
  // The last argument is the step that enables the other two buttons again; btnProcessa itself is
  // handed to ExecutarComando.
  ExecutarComando(btnProcessa, [this] { Executar(); }, [this] {
    for (QPushButton* b : {btnLimpa, btnCancelar}) b->setEnabled(true);
  });
}

// Stops at the first check that fails: the right, then the dates, then the rules of
// ValidarFiltros. Nothing is stored in AStrSQL or AStrRepTitle until they have passed, so a
// refused run leaves the values of the previous one.
void TFRelatNFe::Executar() {
  if (!PermiteFuncao(UCFuncao::Relatorios)) return;
  const TFiltrosRelatorio f = Filtros();
  bool valida = true;
  LerData(edDataDe, valida);
  LerData(edDataAte, valida);
  // A bad date matters just while the date group is enabled.
  if (f.GrupoData && !valida) {
    MostrarMensagem("Data inválida", "Atenção", TMsgIcone::Aviso, this);
    edDataDe->setFocus();
    return;
  }
  const TErroFiltros erro = ValidarFiltros(f);
  if (erro.Campo != TCampoInvalido::ciNenhum) {
    MostrarMensagem(erro.Mensagem, "Atenção", TMsgIcone::Aviso, this);
    // Puts the cursor in the first field of the range at fault, or in the document field.
    switch (erro.Campo) {
      case TCampoInvalido::ciNumero: edNumeroDe->setFocus(); break;
      case TCampoInvalido::ciData: edDataDe->setFocus(); break;
      case TCampoInvalido::ciPeriodo:
      case TCampoInvalido::ciPeriodoVazio: edPeriodoDe->setFocus(); break;
      case TCampoInvalido::ciDocumento: edDocumento->setFocus(); break;
      case TCampoInvalido::ciNenhum: break;
    }
    return;
  }
  AStrRepTitle = TituloRelatorio(f.Tipo);
  AStrSQL = MontarConsulta(f);
  // The chart has to branch off here, because the constructor of TListaRelatorio throws for
  // trGrafico. The window opens only if the statement returned rows.
  if (f.Tipo == TTipoRelatorio::trGrafico) {
    auto grafico = std::make_unique<TFChartNFe>(this);
    if (grafico->FncPopularRegistro(AStrSQL)) MostrarGrafico(*grafico);
    return;
  }
  auto lista = std::make_unique<TListaRelatorio>(f.Tipo);
  // These members are set before FncPopularRegistro because the loading reads them: the title
  // picks issuer or recipient, MostrarMotivo adds the reason, and the number range trims the
  // invalidated ranges.
  lista->Titulo = AStrRepTitle;
  lista->MostrarMotivo = f.Tipo == TTipoRelatorio::trEmitidasCanceladas;
  // 0 means no limit; a range typed in a disabled group must not narrow the list.
  lista->NumeroDe = f.GrupoNumero ? f.NumeroDe : 0;
  lista->NumeroAte = f.GrupoNumero ? f.NumeroAte : 0;
  if (lista->FncPopularRegistro(AStrSQL)) MostrarLista(*lista, this);
}

}  // namespace tarvo
