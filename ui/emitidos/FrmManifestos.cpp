/*
 * Fills a window with the list of MDF-e manifests and runs the commands on the selected one.
 * Atualizar reads the rows into FLinhas in grid order, so a grid row number is also an index into
 * FLinhas, and Atual turns the current row back into its record. The commands that change a
 * manifest go through NoAberto, which checks state and right, runs the dialogs and the core call,
 * and then reloads the list. HabilitarComandos must run after each reload, row change or command,
 * because the enabled buttons depend on the current record.
 */
#include "ui/emitidos/FrmManifestos.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMMDFe.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// Must match the header list given to NovaGrade and the celulas array in Atualizar, which share
// one column order. A column added to the header alone would stay without cells.
constexpr int kColunas = 8;

// A text asked again until valida accepts it; nothing when the user gives up.
std::optional<std::string> PedirAte(const QString& titulo, const QString& prompt, QWidget* pai, const QString& inicial,
                                    const std::function<bool(const std::string&)>& valida) {
  // A rejected answer is not kept: the next round opens the box with inicial again. The only ways
  // out are an accepted text and a cancelled box.
  for (;;) {
    const std::optional<QString> r = PedirTexto(titulo, prompt, false, pai, inicial);
    if (!r) return std::nullopt;
    // Trimmed before the check, so blanks around the text count neither towards the lengths valida
    // tests nor in the value returned.
    const std::string texto = Trim(DeQString(*r));
    if (valida(texto)) return texto;
  }
}

}  // namespace

// A false result is what makes VisualizarDAMDFE raise its error, so a replacement has to report
// failure the same way.
std::function<bool(const QUrl&)> TfManifestos::AbrirNoDesktop = [](const QUrl& arquivo) {
  return QDesktopServices::openUrl(arquivo);
};

TfManifestos::TfManifestos(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Gerenciar MDF-e"));
  resize(1000, 600);
  auto* layout = new QVBoxLayout(this);
  lbAmbiente = new QLabel(this);
  layout->addWidget(lbAmbiente);
  grdManifestos = NovaGrade(this, {{"Número", "NUMERO"},
                                   {"Série", "SERIE"},
                                   {"Emissão", "EMISSAO"},
                                   {"UF Fim", "UFFIM"},
                                   {"Valor da Carga", "VCARGA"},
                                   {"Situação", "ESTADO"},
                                   {"Chave de Acesso", "CHNFE"},
                                   {"Protocolo", "NPROT"}});
  grdManifestos->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdManifestos, 2);
  layout->addWidget(new QLabel(QStringLiteral("Histórico do MDF-e"), this));
  grdHistorico = NovaGrade(this, kColunasLog);
  grdHistorico->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdHistorico, 1);
  auto* botoes = new QHBoxLayout;
  btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
  btnEncerrar = new QPushButton(QStringLiteral("Encerrar MDF-e"), this);
  btnCondutor = new QPushButton(QStringLiteral("Incluir Condutor"), this);
  btnNFe = new QPushButton(QStringLiteral("Incluir NF-e"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar MDF-e"), this);
  btnVisualizar = new QPushButton(QStringLiteral("Visualizar DAMDFE"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  for (QPushButton* b : {btnAtualizar, btnEncerrar, btnCondutor, btnNFe, btnCancelar, btnVisualizar, btnFechar})
    botoes->addWidget(b);
  layout->addLayout(botoes);
  connect(btnAtualizar, &QPushButton::clicked, this, [this] { Atualizar(); });
  connect(btnEncerrar, &QPushButton::clicked, this, [this] { Encerrar(); });
  connect(btnCondutor, &QPushButton::clicked, this, [this] { IncluirCondutor(); });
  connect(btnNFe, &QPushButton::clicked, this, [this] { IncluirNFe(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { VisualizarDAMDFE(); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
  // A move between columns of the same row also arrives here and reads the history again.
  connect(grdManifestos, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
    MostrarHistorico();
    HabilitarComandos();
  });
  // Last, since it uses the label, both grids and the buttons created above.
  Atualizar();
}

TfManifestos::~TfManifestos() = default;

// The pointer goes into FLinhas and dies with the next Atualizar; code that opens a dialog or
// reloads must copy the record first. The upper bound matters after a failed read: FLinhas is
// already empty while the grid still shows its old rows, and the result is then nullptr.
const TLinhaMDFe* TfManifestos::Atual() const {
  const int linha = grdManifestos->currentRow();
  if (linha < 0 || linha >= static_cast<int>(FLinhas.size())) return nullptr;
  return &FLinhas[static_cast<std::size_t>(linha)];
}

void TfManifestos::Atualizar() {
  // Taken before FLinhas is replaced, because Atual pairs the grid's row with the old list. 0
  // stands for no current manifest.
  const std::int64_t antes = Atual() ? Atual()->Id : 0;
  // Any configured value other than 1 is treated as 2, Homologação.
  const int tpAmb = WebService.Ambiente == 1 ? 1 : 2;
  lbAmbiente->setText(tpAmb == 1 ? QStringLiteral("Ambiente: Produção") : QStringLiteral("Ambiente: Homologação"));
  try {
    FLinhas = ListarMDFe(tpAmb);
  } catch (const std::exception& e) {
    // A failed read leaves an empty list rather than rows of an earlier read, perhaps from the
    // other environment. The code below then empties the grid and disables the commands.
    FLinhas.clear();
    MostrarErro(e.what(), this);
  }
  // Without the blocker, resizing the grid and setting the current cell would fire
  // currentCellChanged and read the history for a half-filled grid. The price is that
  // MostrarHistorico and HabilitarComandos must be called by hand at the end.
  const QSignalBlocker bloqueio(grdManifestos);
  grdManifestos->setRowCount(static_cast<int>(FLinhas.size()));
  // Row 0 is the fallback when the earlier manifest is no longer listed or there was none.
  int atual = 0;
  for (std::size_t i = 0; i < FLinhas.size(); ++i) {
    const TLinhaMDFe& l = FLinhas[i];
    // An Emissao of 0 means no date and gives an empty cell. The last cell shows the protocol of
    // the latest step: cancellation, else closing, else authorisation, so a closed manifest with
    // both nProt and nProtEnc shows nProtEnc.
    const QString celulas[kColunas] = {QString::number(l.Numero),
                                       QString::number(l.Serie),
                                       ParaQString(l.Emissao == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", l.Emissao)),
                                       ParaQString(l.UFFim),
                                       FormatarValor(l.ValorCarga.ToDouble()),
                                       QString::fromLatin1(TextoEstadoMDFe(l.Estado)),
                                       ParaQString(l.Chave),
                                       ParaQString(!l.nProtCan.empty() ? l.nProtCan : !l.nProtEnc.empty() ? l.nProtEnc : l.nProt)};
    for (int c = 0; c < kColunas; ++c) grdManifestos->setItem(static_cast<int>(i), c, new QTableWidgetItem(celulas[c]));
    if (l.Id == antes) atual = static_cast<int>(i);
  }
  grdManifestos->resizeColumnsToContents();
  if (!FLinhas.empty()) grdManifestos->setCurrentCell(atual, 0);
  MostrarHistorico();
  HabilitarComandos();
}

// With no current manifest, or when the read fails, historico stays empty and the grid is cleared,
// so the history of another manifest is never left on view.
void TfManifestos::MostrarHistorico() {
  std::vector<TLinhaHistoricoMDFe> historico;
  if (const TLinhaMDFe* l = Atual()) {
    try {
      historico = HistoricoMDFe(l->Id);
    } catch (const std::exception& e) {
      MostrarErro(e.what(), this);
    }
  }
  grdHistorico->setRowCount(static_cast<int>(historico.size()));
  for (std::size_t i = 0; i < historico.size(); ++i) {
    const TLinhaHistoricoMDFe& h = historico[i];
    const QString celulas[] = {
        ParaQString(h.Quando == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", h.Quando)),
        QString::number(h.StsCod), ParaQString(h.Descricao), ParaQString(h.Complemento)};
    for (int c = 0; c < 4; ++c) grdHistorico->setItem(static_cast<int>(i), c, new QTableWidgetItem(celulas[c]));
  }
}

// The two conditions differ on purpose: a closed or cancelled manifest is no longer aberto but
// keeps its nProt, so its DAMDFE can still be viewed while the four other commands are off.
void TfManifestos::HabilitarComandos() {
  const TLinhaMDFe* l = Atual();
  const bool aberto = l && l->Estado == TEstadoMDFe::emAberto;
  const bool autorizado = l && !l->nProt.empty();
  for (QPushButton* b : {btnEncerrar, btnCondutor, btnNFe, btnCancelar}) b->setEnabled(aberto);
  btnVisualizar->setEnabled(autorizado);
}

void TfManifestos::NoAberto(QPushButton* botao, int direito, const std::function<void(const TLinhaMDFe&)>& comando) {
  ExecutarComando(
      botao,
      [&] {
        const TLinhaMDFe* l = Atual();
        // Checked again although the button is disabled for other states, since the command
        // methods are public and can be called without it. The right is asked last, only for a
        // manifest that is open.
        if (!l || l->Estado != TEstadoMDFe::emAberto || !PermiteFuncao(direito)) return;
        // A copy, because comando opens dialogs that run their own event loop, and a reload of
        // FLinhas meanwhile would leave the pointer dangling.
        const TLinhaMDFe linha = *l;
        comando(linha);
      },
      [this] { Atualizar(); });
  // The frame enables the button again after its clean-up: the state decides.
  HabilitarComandos();
}

void TfManifestos::Encerrar() {
  NoAberto(btnEncerrar, UCFuncao::EnviarNotas, [this](const TLinhaMDFe& l) {
    // Exactly seven characters, all digits, which also guarantees that std::stoi below neither
    // throws nor overflows.
    const std::optional<std::string> municipio = PedirAte(
        QStringLiteral("Encerramento do MDF-e"), QStringLiteral("Código IBGE do município de encerramento"), this,
        QString(), [](const std::string& t) { return t.size() == 7 && OnlyNumbers(t) == t; });
    if (!municipio) return;
    // Filled by the check itself: the text must be 10 characters long, split into three numbers
    // and form a real date. 1/2/2024 fails on length and 31/02/2024 in TryEncodeDate; both are
    // asked again. After acceptance, data holds the date to send and quando the text for the
    // confirmation.
    TDateTime data = 0;
    const std::optional<std::string> quando = PedirAte(
        QStringLiteral("Encerramento do MDF-e"), QStringLiteral("Data do encerramento (dd/mm/aaaa)"), this,
        ParaQString(FormatDateTime("dd/mm/yyyy", Today())), [&](const std::string& t) {
          int d = 0, m = 0, a = 0;
          return t.size() == 10 && std::sscanf(t.c_str(), "%2d/%2d/%4d", &d, &m, &a) == 3 &&
                 TryEncodeDate(a, m, d, data);
        });
    if (!quando) return;
    const int cMun = std::stoi(*municipio);
    if (!Perguntar("Encerrar o MDF-e " + std::to_string(l.Numero) + " no município " + *municipio + " em " + *quando +
                       " ?",
                   "Atenção", this))
      return;
    // The integer division keeps the two leading digits as the state's code: 3550308 / 100000 =
    // 35.
    EncerrarMDFe(l.Chave, cMun / 100000, cMun, data);
    MostrarMensagem("MDF-e encerrado", "..: Atenção :..", TMsgIcone::Informacao, this);
  });
}

void TfManifestos::IncluirCondutor() {
  NoAberto(btnCondutor, UCFuncao::EnviarNotas, [this](const TLinhaMDFe& l) {
    // Only the digits are counted, so 123.456.789-09 is accepted, and it is passed on as typed.
    const std::optional<std::string> cpf =
        PedirAte(QStringLiteral("Inclusão de Condutor"), QStringLiteral("CPF do condutor"), this, QString(),
                 [](const std::string& t) { return OnlyNumbers(t).size() == 11; });
    if (!cpf) return;
    // Utf8Length counts characters, not bytes: "É" is two bytes but one character, and is refused.
    const std::optional<std::string> nome =
        PedirAte(QStringLiteral("Inclusão de Condutor"), QStringLiteral("Nome do condutor"), this, QString(),
                 [](const std::string& t) { return Utf8Length(t) >= 2; });
    if (!nome) return;
    IncluirCondutorMDFe(l.Chave, *cpf, *nome);
    MostrarMensagem("Condutor incluído no MDF-e", "..: Atenção :..", TMsgIcone::Informacao, this);
  });
}

void TfManifestos::IncluirNFe() {
  // Each answer is needed, so giving up at any of the five boxes leaves before IncluirNFeMDFe and
  // nothing is included.
  NoAberto(btnNFe, UCFuncao::EnviarNotas, [this](const TLinhaMDFe& l) {
    const QString titulo = QStringLiteral("Inclusão de NF-e");
    const auto codigo = [](const std::string& t) { return t.size() == 7 && OnlyNumbers(t) == t; };
    const auto nome = [](const std::string& t) { return Utf8Length(t) >= 2; };
    const std::optional<std::string> nfe =
        PedirAte(titulo, QStringLiteral("Chave de acesso da NF-e"), this, QString(),
                 [](const std::string& t) { return OnlyNumbers(t).size() == 44; });
    if (!nfe) return;
    const std::optional<std::string> cCarrega =
        PedirAte(titulo, QStringLiteral("Código IBGE do município de carregamento"), this, QString(), codigo);
    if (!cCarrega) return;
    const std::optional<std::string> xCarrega =
        PedirAte(titulo, QStringLiteral("Nome do município de carregamento"), this, QString(), nome);
    if (!xCarrega) return;
    const std::optional<std::string> cDescarga =
        PedirAte(titulo, QStringLiteral("Código IBGE do município de descarregamento"), this, QString(), codigo);
    if (!cDescarga) return;
    const std::optional<std::string> xDescarga =
        PedirAte(titulo, QStringLiteral("Nome do município de descarregamento"), this, QString(), nome);
    if (!xDescarga) return;
    // The key is asked first but passed last, after the loading and unloading municipalities.
    // codigo has already limited both codes to seven digits, so std::stoi cannot fail.
    IncluirNFeMDFe(l.Chave, std::stoi(*cCarrega), *xCarrega, std::stoi(*cDescarga), *xDescarga, *nfe);
    MostrarMensagem("NF-e incluída no MDF-e", "..: Atenção :..", TMsgIcone::Informacao, this);
  });
}

void TfManifestos::Cancelar() {
  // Cancelling needs its own right, SaidaCancelarNota, where the other three commands ask for
  // EnviarNotas.
  NoAberto(btnCancelar, UCFuncao::SaidaCancelarNota, [this](const TLinhaMDFe& l) {
    const std::optional<std::string> motivo =
        PedirAte(QStringLiteral("Motivo do Cancelamento"), QStringLiteral("Justificativa"), this, QString(),
                 [](const std::string& t) { return Utf8Length(t) >= 15; });
    if (!motivo) return;
    if (!Perguntar("Deseja realmente cancelar este MDF-e ?", "Atenção", this)) return;
    CancelarMDFe(l.Chave, *motivo);
  });
}

void TfManifestos::VisualizarDAMDFE() {
  ExecutarComando(btnVisualizar, [this] {
    const TLinhaMDFe* l = Atual();
    if (!l || l->nProt.empty() || !PermiteFuncao(UCFuncao::SaidaVisualizarDanfe)) return;
    if (!DMMDFe) throw EZUReException("Módulo de dados DMMDFe não criado");
    // The stored text must be loaded into DMMDFe first, since ImprimirDAMDFEPDF receives only the
    // two flags for the cancelled and closed marks.
    DMMDFe->CarregarMDFe(TextoDoMDFe(l->Id));
    const std::string pdf =
        DMMDFe->ImprimirDAMDFEPDF(l->Estado == TEstadoMDFe::emCancelado, l->Estado == TEstadoMDFe::emEncerrado);
    if (!AbrirNoDesktop(QUrl::fromLocalFile(ParaQString(pdf))))
      throw EZUReException("Não foi possível abrir o DAMDFE: " + pdf);
  });
  // No reload is passed to ExecutarComando here, so the button states are set again directly.
  HabilitarComandos();
}

}  // namespace tarvo
