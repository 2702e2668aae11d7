/*
 * Shows the received CT-e on top of TGerenciadorRecebidos, with commands to query, draw, mail and
 * view each document. The base brings the search and the log grid, while this class adds the model
 * filter, the CT-e environment and the buttons. Drawing the DACTE opens the row into the shared
 * DmDao->cdsNota, picks which stored XML to use, loads it into DMCTe and prints, in that order;
 * the note is closed in the callback handed last to Comando.
 */
#include "ui/recebidos/FrmRecebidosCTe.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/cycle/Consulta.h"
#include "core/datamodules/DMCTe.h"
#include "core/documents/Impressao.h"
#include "core/mail/EmailDocumentos.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// The text the DACTE is drawn from. The stored cancellation is taken only when it is a CT-e
// itself: a received CT-e keeps there the cancellation event, which holds no document to draw;
// the print routine marks the DACTE cancelled from the row's protocol.
std::string TextoDoCTeAberto() {
  TRowSet& nota = DmDao->cdsNota;
  const std::string cancelamento = nota.FieldByName("FILE_CAN").AsString();
  // Both tests are needed: the protocol says the CT-e was cancelled, and "<infCte" shows that the
  // stored text contains a CT-e. With a protocol but only an event in FILE_CAN, the choice falls
  // through to the line below.
  if (!Trim(nota.FieldByName("NPROTCAN").AsString()).empty() && cancelamento.find("<infCte") != std::string::npos)
    return cancelamento;
  // With an authorisation protocol the text is FILE_XML, without one FILE_REC. For example, a row
  // with blank NPROT, a filled NPROTCAN and only an event in FILE_CAN is drawn from FILE_REC.
  return nota.FieldByName(Trim(nota.FieldByName("NPROT").AsString()).empty() ? "FILE_REC" : "FILE_XML").AsString();
}

}  // namespace

TFRecebidosCTe::TFRecebidosCTe(QWidget* parent) : TGerenciadorRecebidos(parent, kColunasRecebidos, "11. ERRO: ", false) {
  setWindowTitle(QStringLiteral("Gerenciador de Notas Fiscais"));
  lblTitulo->setText(QStringLiteral("CONTROLE DE TRANSPORTE RECEBIDAS"));
  btnConsultar = new QPushButton(QStringLiteral("Consultar Sefaz"), this);
  btnChave = new QPushButton(QStringLiteral("Chave de Acesso"), this);
  btnVisualizar = new QPushButton(QStringLiteral("Visualizar DACTe"), this);
  btnDistribuir = new QPushButton(QStringLiteral("Distribuir XML"), this);
  btnXMLNota = new QPushButton(QStringLiteral("XML Nota"), this);
  btnXMLCan = new QPushButton(QStringLiteral("XML Can"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  int i = 0;
  for (QPushButton* b : {btnConsultar, btnChave, btnVisualizar, btnDistribuir, btnXMLNota, btnXMLCan, btnFechar}) {
    // Seven buttons in pairs fill rows 0 to 3, with btnFechar, index 6, alone in row 3. The
    // stretch therefore goes to row 4.
    LayoutComandos->addWidget(b, i / 2, i % 2);
    ++i;
  }
  LayoutComandos->setRowStretch(4, 1);
  LayoutPrincipal->addWidget(new QLabel(QStringLiteral("CONTROLE DE LOGs"), this));
  LayoutPrincipal->addWidget(DBGrid2, 1);

  connect(btnConsultar, &QPushButton::clicked, this, [this] {
    // The search runs as the closing callback, so the list shows the status as it stands after the
    // consultation.
    Comando(btnConsultar, fcRecConsultar, [this] { ConsultaCTe(Campo("CHNFE")); }, [this] { Selecionar(); });
  });
  connect(btnChave, &QPushButton::clicked, this, [this] { ChaveAcesso(btnChave, fcRecChave); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { VisualizarDACTe(); });
  connect(btnDistribuir, &QPushButton::clicked, this, [this] { DistribuirXML(); });
  connect(btnXMLNota, &QPushButton::clicked, this, [this] { VerXML(btnXMLNota, fcRecXMLNota, "FILE_XML"); });
  connect(btnXMLCan, &QPushButton::clicked, this, [this] { VerXML(btnXMLCan, fcRecXMLCan, "FILE_CAN"); });
  connect(btnFechar, &QPushButton::clicked, this, [this] {
    btnFechar->setEnabled(false);
    QDialog::reject();
  });
  EnabledButtons(false);
}

TFRecebidosCTe::~TFRecebidosCTe() = default;

// Model 57 is the CT-e. The alias N must match the query this condition is added to.
std::string TFRecebidosCTe::CondicaoFixa() const { return "N.MODELO = 57 AND N.ENV_REC = 'R'"; }

int TFRecebidosCTe::Ambiente() const { return AmbienteCTe(); }

// The commands that need a current row follow whether the search found any.
void TFRecebidosCTe::AposBusca(bool comLinhas) { EnabledButtons(comLinhas); }

void TFRecebidosCTe::EnabledButtons(bool pEnabled) {
  for (QPushButton* b : {btnConsultar, btnChave, btnVisualizar, btnDistribuir}) b->setEnabled(pEnabled);
}

void TFRecebidosCTe::VisualizarDACTe() {
  Comando(
      btnVisualizar, fcRecVisualizar,
      [this] {
        if (!Nota_Open(Campo("CHNFE"))) return;
        TRowSet& nota = DmDao->cdsNota;
        // Refused only when both protocols are blank: a CT-e whose row holds nothing but the
        // cancellation protocol can still be drawn.
        if (Trim(nota.FieldByName("NPROT").AsString()).empty() && Trim(nota.FieldByName("NPROTCAN").AsString()).empty())
          throw EZUReException("NFe não autorizada pela Sefaz !");
        if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
        // Must come before PrintDACTE, which is given no document and relies on what was loaded
        // here. The note stays open meanwhile, because the printing also reads its protocol.
        DMCTe->CarregarCTe(TextoArrumado(TextoDoCTeAberto()));
        PrintDACTE(true, false, "");
      },
      [this] {
        // Placed in the callback because the action can end early, by return or by exception.
        Nota_Close();
        Selecionar();
      });
}

void TFRecebidosCTe::DistribuirXML() {
  Comando(
      btnDistribuir, fcRecDistribuir,
      [this] {
        // Without a destination nothing is mailed. Unlike the NF-e window, the search that follows
        // has no pause before it.
        if (const auto destino = PedirDestino(QStringLiteral("Com Dacte")))
          SendEmailCTe(Campo("CHNFE"), destino->Enderecos, destino->ComAnexo);
      },
      [this] { Selecionar(); });
}

}  // namespace tarvo
