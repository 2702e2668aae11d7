/*
 * Shows the received NF-e and NFC-e on top of TGerenciadorRecebidos and opens the dialog that
 * sends a recipient manifestation for one of them. The base brings the search, the log grid and
 * the Comando wrapper; this class adds the fixed filter, the environment and the button actions.
 * The actions written here take the note's key from Campo("CHNFE"). Printing and the correction
 * letter also load the note into the shared DmDao->cdsNota with Nota_Open, and hand its Nota_Close
 * to Comando as the closing callback. The per-note buttons start disabled and then follow the
 * search result through AposBusca.
 */
#include "ui/recebidos/FrmRecebidos.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/Manifestacao.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/mail/EmailDocumentos.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/cartas/FrmMenuCCe.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"
#include "ui/widgets/SmartEdit.h"

namespace tarvo {

namespace {

// Pairs of heading and field name. The same list builds DBGrid3 and later fills it, so headings
// and cells stay aligned when a column is added or moved here.
const std::vector<TColunaGrade> kColunasManifesto = {{"Data", "MNF_DATA"},
                                                     {"Hora", "MNF_HORA"},
                                                     {"ST", "STSCOD"},
                                                     {"Descrição", "MNF_TEXTO"},
                                                     {"Usuario", "MNF_USULOGIN"}};

}  // namespace

// Replaceable hook, shared by every window of the class because it is static. CartaCorrecao tests
// it before the call, so an empty function simply opens nothing.
std::function<void(QWidget*)> TfRecebidos::MenuCCe = [](QWidget* pai) { TFMenuCCe::Abrir(pai, true); };
// DistribuirXML calls this without testing it, so it must always hold a callable: an empty
// std::function would throw std::bad_function_call.
std::function<void(int)> TfRecebidos::Esperar = Aguardar;

// The base constructor runs first and must already have created lblTitulo, DBGrid2, LayoutComandos
// and LayoutPrincipal, which this body uses without building them.
TfRecebidos::TfRecebidos(QWidget* parent)
    : TGerenciadorRecebidos(parent, kColunasRecebidos, "6. ERRO: ", true) {
  setWindowTitle(QStringLiteral("Gerenciador de Notas Fiscais - Recebidas - Versão 1.01"));
  lblTitulo->setText(QStringLiteral("NOTAS FISCAIS RECEBIDAS"));
  btnCCe = new QPushButton(QStringLiteral("Carta Correção"), this);
  btnConsultar = new QPushButton(QStringLiteral("Consultar Sefaz"), this);
  btnManifesto = new QPushButton(QStringLiteral("Manifesto"), this);
  btnChave = new QPushButton(QStringLiteral("Chave de Acesso"), this);
  btnVisualizar = new QPushButton(QStringLiteral("Visualizar DANFE"), this);
  btnXMLNota = new QPushButton(QStringLiteral("XML Nota"), this);
  btnDistribuir = new QPushButton(QStringLiteral("Distribuir XML"), this);
  btnXMLCan = new QPushButton(QStringLiteral("XML Can"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  int i = 0;
  for (QPushButton* b : {btnCCe, btnConsultar, btnManifesto, btnChave, btnVisualizar, btnXMLNota, btnDistribuir,
                         btnXMLCan, btnFechar}) {
    // Two buttons per row: the index divided by 2 gives the row and the remainder the column.
    // btnChave, index 3, lands in row 1, column 1; btnFechar, index 8, sits alone at the left of
    // row 4.
    LayoutComandos->addWidget(b, i / 2, i % 2);
    ++i;
  }
  // Row 5 is the first one below the buttons and takes the spare height, which keeps them packed
  // at the top. An eleventh button would land in it, so the number has to grow with the list.
  LayoutComandos->setRowStretch(5, 1);

  Abas = new QTabWidget(this);
  // The tab widget takes over the base's log grid as a page, so DBGrid2 must not be added to a
  // layout of this window as well.
  Abas->addTab(DBGrid2, QStringLiteral("Controle de logs"));
  DBGrid3 = NovaGrade(this, kColunasManifesto);
  DBGrid3->horizontalHeader()->setStretchLastSection(true);
  Abas->addTab(DBGrid3, QStringLiteral("Manifestos"));
  LayoutPrincipal->addWidget(Abas, 1);

  auto ligar = [this](QPushButton* b, void (TfRecebidos::*acao)()) {
    // The inner lambda copies the member pointer because it runs long after this constructor and
    // its parameter are gone. It also drops the bool that clicked carries.
    connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
  };
  ligar(btnConsultar, &TfRecebidos::ConsultarSefaz);
  connect(btnChave, &QPushButton::clicked, this, [this] { ChaveAcesso(btnChave, fcRecChave); });
  ligar(btnDistribuir, &TfRecebidos::DistribuirXML);
  ligar(btnVisualizar, &TfRecebidos::VisualizarDANFE);
  ligar(btnCCe, &TfRecebidos::CartaCorrecao);
  ligar(btnManifesto, &TfRecebidos::Manifesto);
  connect(btnXMLNota, &QPushButton::clicked, this, [this] { VerXML(btnXMLNota, fcRecXMLNota, "FILE_XML"); });
  connect(btnXMLCan, &QPushButton::clicked, this, [this] { VerXML(btnXMLCan, fcRecXMLCan, "FILE_CAN"); });
  connect(btnFechar, &QPushButton::clicked, this, [this] {
    // Disabled first so that a second click cannot start another close. The qualified call goes
    // straight to QDialog and bypasses any reject() override in between.
    btnFechar->setEnabled(false);
    QDialog::reject();
  });
  EnabledButtons(false);
}

TfRecebidos::~TfRecebidos() = default;

// Models 55 and 65 are NF-e and NFC-e. The text relies on the alias N, so the query it is put into
// must name the note table that way.
std::string TfRecebidos::CondicaoFixa() const { return "N.MODELO IN (55, 65) AND N.ENV_REC = 'R'"; }

int TfRecebidos::Ambiente() const { return AmbienteNFe(); }

// A search without rows switches the per-note commands off, since they would have no current row
// to take a key from.
void TfRecebidos::AposBusca(bool comLinhas) { EnabledButtons(comLinhas); }

void TfRecebidos::EnabledButtons(bool pEnabled) {
  for (QPushButton* b : {btnConsultar, btnChave, btnVisualizar, btnDistribuir, btnCCe, btnManifesto, btnXMLNota,
                         btnXMLCan})
    b->setEnabled(pEnabled);
}

// Only copies rows to the third grid: cdsNotaManifesto is not opened or queried here, so it must
// already hold the selected note's manifestations when the base call returns.
void TfRecebidos::MostrarDetalhes() {
  TGerenciadorRecebidos::MostrarDetalhes();
  PreencherGrade(DBGrid3, DmView->cdsNotaManifesto, kColunasManifesto, FormatarCampoNota);
}

void TfRecebidos::ConsultarSefaz() {
  // The search is the closing callback, so the list is read again after the consultation has had
  // its chance to change the note's status.
  Comando(btnConsultar, fcRecConsultar, [this] { ConsultaNFe(Campo("CHNFE")); }, [this] { Selecionar(); });
}

void TfRecebidos::DistribuirXML() {
  Comando(
      btnDistribuir, fcRecDistribuir,
      [this] {
        // An empty result from PedirDestino means there is no destination, and nothing is mailed.
        if (const auto destino = PedirDestino(QStringLiteral("Com Danfe")))
          SendEmail(Campo("CHNFE"), destino->Enderecos, destino->ComAnexo);
      },
      [this] {
        // The 2000 ms pause has to come before the search; the other way round it would have no
        // influence on what the list shows.
        Esperar(2000);
        Selecionar();
      });
}

void TfRecebidos::VisualizarDANFE() {
  Comando(
      btnVisualizar, fcRecVisualizar,
      [this] {
        if (!Nota_Open(Campo("CHNFE"))) return;
        // Takes no argument and works on the note just opened, so it must stay after Nota_Open and
        // before PrintDANFE.
        CarregarNotaRecebidaParaImpressao();
        PrintDANFE(true, false, "", false);
      },
      [this] {
        // Closing belongs to this callback and not to the end of the action, because the action
        // also has an early return.
        Nota_Close();
        Selecionar();
      });
}

void TfRecebidos::CartaCorrecao() {
  Comando(
      btnCCe, UCFuncao::CartaCorrecao,
      [this] {
        if (!Nota_Open(Campo("CHNFE"))) return;
        // Trimmed first, so a protocol of blanks counts as missing: "   " becomes "" and the
        // warning appears instead of the menu. A correction letter refers to an authorised note,
        // which is why the protocol is required.
        if (Trim(DmDao->cdsNota.FieldByName("NPROT").AsString()).empty()) {
          MostrarMensagem("Falta o protocolo de autorização da nota fiscal", "ATENÇÃO", TMsgIcone::Aviso, this);
          return;
        }
        // The hook receives only the parent window and relies on the note still open in cdsNota,
        // so Nota_Close has to wait for the closing callback.
        if (MenuCCe) MenuCCe(this);
      },
      [] { Nota_Close(); });
}

void TfRecebidos::Manifesto() {
  Comando(btnManifesto, UCFuncao::ManifestoDestinatario, [this] {
    {
      // The braces destroy the dialog before the list is refreshed. The result of exec() is not
      // looked at, so the refresh follows a cancelled dialog too; if the constructor throws, it is
      // skipped.
      TfManifesto dialogo(this, Campo("CHNFE"));
      dialogo.exec();
    }
    AtualizarLista();
  });
}

// ----------------------------------------------------------------------- TfManifesto

namespace {

constexpr int kAlturaComJustificativa = 382;
constexpr int kAlturaSemJustificativa = 268;
// Upper limit of the justification, counted as QString::size() does, in UTF-16 units.
constexpr int kTamanhoJustificativa = 255;

}  // namespace

TfManifesto::TfManifesto(QWidget* parent, const std::string& chave) : TFormBase(parent), FchNfe(chave) {
  setWindowTitle(QStringLiteral("Manifesto do destinátario"));
  // Throwing here means the dialog never exists, so a caller cannot reach exec() with a missing
  // note. The labels below copy their text and do not depend on cdsNota afterwards.
  if (!Nota_Open(FchNfe)) throw EZUReException("Nota não localizada");
  TRowSet& nota = DmDao->cdsNota;
  auto* layout = new QVBoxLayout(this);
  auto* dados = new QFormLayout;
  lblNota = new QLabel(ParaQString(nota.FieldByName("NUMERO").AsString()), this);
  // A null or invalid date gives an invalid QDate, whose text is empty, so the label is just left
  // blank.
  lblEmissao = new QLabel(nota.FieldByName("EMISSAO").Valor().toDate().toString(QStringLiteral("dd/MM/yyyy")), this);
  lblEmitente = new QLabel(ParaQString(nota.FieldByName("RAZAO_EMITENTE").AsString()), this);
  lblCNPJ = new QLabel(ParaQString(nota.FieldByName("CNPJ_EMITENTE").AsString()), this);
  dados->addRow(QStringLiteral("Nota:"), lblNota);
  dados->addRow(QStringLiteral("Emissão:"), lblEmissao);
  dados->addRow(QStringLiteral("Emitida por:"), lblEmitente);
  dados->addRow(QStringLiteral("CNPJ:"), lblCNPJ);
  cbxOpcao = new TSmartComboBox(this);
  cbxOpcao->addItems({QStringLiteral("Ciência da emissão"), QStringLiteral("Confirmação da operação"),
                      QStringLiteral("Operação não realizada"), QStringLiteral("Desconhecimento da operação")});
  // Matched to the items above by position: "Ciência da emissão" is 4, "Confirmação da operação"
  // 3, "Operação não realizada" 6 and "Desconhecimento da operação" 5. Reordering one list without
  // the other would send the wrong event.
  cbxOpcao->SetValues({QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("5")});
  // Filling an empty combo box selects its first item; this undoes it so that the user must
  // choose. It precedes the connect below, so OpcaoEscolhida does not run for it.
  cbxOpcao->setCurrentIndex(-1);
  dados->addRow(QStringLiteral("Ação"), cbxOpcao);
  layout->addLayout(dados);
  lblJustificativa = new QLabel(QStringLiteral("Justificativa"), this);
  edtJustificativa = new QPlainTextEdit(this);
  layout->addWidget(lblJustificativa);
  layout->addWidget(edtJustificativa);
  layout->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  layout->addLayout(botoes);
  lblJustificativa->setVisible(false);
  edtJustificativa->setVisible(false);
  resize(460, kAlturaSemJustificativa);

  connect(cbxOpcao, &QComboBox::currentIndexChanged, this, [this](int) { OpcaoEscolhida(); });
  connect(edtJustificativa, &QPlainTextEdit::textChanged, this, [this] {
    const QString texto = edtJustificativa->toPlainText();
    // A pasted text of 300 characters is cut to 255. setPlainText emits textChanged again, but the
    // nested call finds 255, which is not above the limit, and stops there.
    if (texto.size() > kTamanhoJustificativa) edtJustificativa->setPlainText(texto.left(kTamanhoJustificativa));
  });
  connect(btnOK, &QPushButton::clicked, this, &TfManifesto::Confirmar);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfManifesto::~TfManifesto() = default;

void TfManifesto::OpcaoEscolhida() {
  // Value 6 is "Operação não realizada", the one option that asks for a justification; Confirmar
  // tests the same value. Hiding the box does not clear it, so the typed text is there again if
  // the user returns to this option.
  const bool justificar = cbxOpcao->ValueSelected() == QStringLiteral("6");
  lblJustificativa->setVisible(justificar);
  edtJustificativa->setVisible(justificar);
  resize(width(), justificar ? kAlturaComJustificativa : kAlturaSemJustificativa);
}

void TfManifesto::Confirmar() {
  // OK stays disabled while the event is being sent, against a second submission, and both the
  // success and the error path enable it again.
  btnOK->setEnabled(false);
  try {
    const QString valor = cbxOpcao->ValueSelected();
    if (valor.isEmpty()) throw EZUReException("Informe uma opção");
    const std::string justificativa = DeQString(edtJustificativa->toPlainText());
    // Text made only of blanks is refused as well. Like the other failures it ends in the catch
    // below, which shows the message and leaves the dialog open with the entries intact.
    if (valor == QStringLiteral("6") && Trim(justificativa).empty()) throw EZUReException("Informe a justificativa");
    // accept() is reached only when this returns without throwing, so an accepted dialog means the
    // call completed.
    ManifestoNFe(FchNfe, valor.toInt(), justificativa);
    btnOK->setEnabled(true);
    accept();
  } catch (const std::exception& e) {
    btnOK->setEnabled(true);
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

}  // namespace tarvo
