/*
 * Shows a dialog that lists certificates from a store folder and from PKCS#11 devices, and hands
 * one of them back to its caller. The constructor builds the widgets and fills the table at once.
 * An import goes into the store and then rebuilds the whole table from it, so rows are not patched
 * by hand. Choosing a row copies its serial number and expiry out of the table cells into public
 * fields before the dialog is accepted, so a caller reads them after exec() returns Accepted. The
 * token PIN prompt at the end is a free function that shares no state with the dialog.
 */
#include "ui/settings/FrmCertificados.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "core/base/QtTexto.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/DFeWinCrypt.h"
#include "dfe/ssl/DadosCertificado.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TfCertificados::TfCertificados(const std::string& pasta, TOrigemPKCS11 origem, QWidget* parent)
    : TFormBase(parent), FPasta(pasta), FOrigem(std::move(origem)) {
  setObjectName(QStringLiteral("fCertificados"));
  setWindowTitle(QStringLiteral("Certificados"));
  auto* l = new QVBoxLayout(this);
  // ccQuantidade stands last in TColuna, so its value is the number of real columns, six. A new
  // column goes before it and also needs a header label below and a cell in Listar().
  grdCertificados = new QTableWidget(0, ccQuantidade, this);
  grdCertificados->setObjectName(QStringLiteral("grdCertificados"));
  grdCertificados->setHorizontalHeaderLabels({QStringLiteral("Número de Série"), QStringLiteral("Razão Social"),
                                              QStringLiteral("CNPJ"), QStringLiteral("Emissor"),
                                              QStringLiteral("Vencimento"), QStringLiteral("Dispositivo")});
  grdCertificados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCertificados->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCertificados->setSelectionMode(QAbstractItemView::SingleSelection);
  grdCertificados->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(grdCertificados);
  lblDispositivos = new QLabel(this);
  lblDispositivos->setObjectName(QStringLiteral("lblDispositivos"));
  lblDispositivos->setWordWrap(true);
  lblDispositivos->hide();
  l->addWidget(lblDispositivos);
  auto* f = new QFormLayout;
  edtArquivo = new QLineEdit(this);
  edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
  auto* btnArquivo = new QPushButton(QStringLiteral("..."), this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(edtArquivo);
  linha->addWidget(btnArquivo);
  f->addRow(QStringLiteral("Arquivo do certificado (PKCS#12)"), linha);
  edtSenha = new QLineEdit(this);
  edtSenha->setObjectName(QStringLiteral("edtSenha"));
  Mascarar(edtSenha);
  f->addRow(QStringLiteral("Senha do certificado"), edtSenha);
  l->addLayout(f);
  auto* botoes = new QHBoxLayout;
  btnImportar = new QPushButton(QStringLiteral("Importar"), this);
  btnImportar->setObjectName(QStringLiteral("btnImportar"));
  btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
  btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
  auto* btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  botoes->addWidget(btnImportar);
  botoes->addStretch();
  botoes->addWidget(btnSelecionar);
  botoes->addWidget(btnCancelar);
  l->addLayout(botoes);
  connect(btnArquivo, &QPushButton::clicked, this, [this] {
    const QString a = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado"), QString(),
                                                   QStringLiteral("PKCS#12 (*.pfx *.p12);;Todos (*)"));
    if (!a.isEmpty()) edtArquivo->setText(a);
  });
  connect(btnImportar, &QPushButton::clicked, this, [this] { Importar(); });
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { Selecionar(); });
  // The lambda ignores the clicked cell, because the click has already made its row current and
  // Selecionar() works from the current row.
  connect(grdCertificados, &QTableWidget::cellDoubleClicked, this, [this] { Selecionar(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  resize(820, 380);
  Listar();
}

TfCertificados::~TfCertificados() = default;

void TfCertificados::Listar() {
  // Declared outside the try so that entries added before a device error outlive the exception and
  // still reach the table.
  TListaCertificados lista;
  // Hidden first, so that the message of an earlier failure does not stay on screen after a
  // listing that succeeds.
  lblDispositivos->hide();
  try {
    ListarCertificadosDisponiveis(FPasta, true, FOrigem, lista);
  } catch (const std::exception& e) {
    // The files are listed all the same.
    lblDispositivos->setText(ParaQString(std::string("Os tokens e cartões não puderam ser lidos: ") + e.what()));
    lblDispositivos->show();
  }
  grdCertificados->setRowCount(0);
  for (int i = 0; i < lista.Count(); ++i) {
    const TDadosCertificado* d = lista.Items(i);
    const int r = grdCertificados->rowCount();
    grdCertificados->insertRow(r);
    grdCertificados->setItem(r, ccNumeroSerie, new QTableWidgetItem(ParaQString(d->NumeroSerie())));
    grdCertificados->setItem(r, ccRazaoSocial, new QTableWidgetItem(ParaQString(d->RazaoSocial())));
    grdCertificados->setItem(r, ccCNPJ, new QTableWidgetItem(ParaQString(d->CNPJ())));
    grdCertificados->setItem(r, ccEmissor, new QTableWidgetItem(ParaQString(d->Certificadora())));
    auto* venc = new QTableWidgetItem(ParaQString(FormatDateTime("dd/mm/yyyy hh:nn:ss", d->DataVenc())));
    // The cell text is for reading. The raw date value goes into UserRole so that Selecionar()
    // gets it back exactly, without parsing the formatted text.
    venc->setData(Qt::UserRole, d->DataVenc());
    grdCertificados->setItem(r, ccVencimento, venc);
    const std::string dispositivo = d->Tipo() == tpcA3 ? "Token (A3): " + d->Dispositivo() : "Arquivo (A1)";
    grdCertificados->setItem(r, ccDispositivo, new QTableWidgetItem(ParaQString(dispositivo)));
  }
  // Preselecting the first row lets "Selecionar" work without a click in the table.
  if (grdCertificados->rowCount() > 0) grdCertificados->selectRow(0);
}

bool TfCertificados::Importar() {
  const std::string arquivo = DeQString(edtArquivo->text().trimmed());
  std::ifstream in(arquivo, std::ios::binary);
  // An empty path is refused together with an unreadable file, before the store is touched.
  if (arquivo.empty() || !in) {
    MostrarMensagem("\"Arquivo do certificado (PKCS#12)\": o arquivo não pôde ser lido.", "ATENÇÃO", TMsgIcone::Aviso,
                    this);
    edtArquivo->setFocus();
    return false;
  }
  const std::string dados((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    TDFeCertStore store(FPasta);
    const TDadosCertificado d = store.Importar(dados, DeQString(edtSenha->text()));
    Listar();
    // Listar() has just rebuilt the table with the first row selected, so the imported certificate
    // is found again by its serial number. If several rows carry that number, the last one ends up
    // selected.
    for (int r = 0; r < grdCertificados->rowCount(); ++r)
      if (grdCertificados->item(r, ccNumeroSerie)->text() == ParaQString(d.NumeroSerie()))
        grdCertificados->selectRow(r);
    // The certificate is already stored here: a notice about its validity does not undo the
    // import, and the method still returns true.
    if (const std::string aviso = AvisoValidadeCertificado(d, Now()); !aviso.empty())
      MostrarMensagem(aviso, "ATENÇÃO", TMsgIcone::Aviso, this);
  } catch (const std::exception& e) {
    const std::string msg = e.what();
    // The cause is told from the exception's text: a message containing "Senha", with that
    // capital, counts as a password error and any other as a bad file. Rewording the store's
    // messages therefore changes which text is shown and which field gets the focus.
    const bool senha = msg.find("Senha") != std::string::npos;
    MostrarMensagem(std::string(senha ? "\"Senha do certificado\": o certificado não abriu com a senha informada."
                                      : "\"Arquivo do certificado (PKCS#12)\": o arquivo não é um certificado válido.") +
                        "\r\r" + msg,
                    "ATENÇÃO", TMsgIcone::Aviso, this);
    QLineEdit* campo = senha ? edtSenha : edtArquivo;
    campo->setFocus();
    campo->selectAll();
    return false;
  }
  // Reached only after a successful import. After a failure the typed password stays in the box so
  // that it can be corrected.
  edtSenha->clear();
  return true;
}

void TfCertificados::Selecionar() {
  const int r = grdCertificados->currentRow();
  // With no current row currentRow() is -1; the dialog then stays open and nothing is chosen.
  if (r < 0) return;
  NumeroSerie = DeQString(grdCertificados->item(r, ccNumeroSerie)->text());
  Vencimento = grdCertificados->item(r, ccVencimento)->data(Qt::UserRole).toDouble();
  accept();
}

std::optional<std::string> PedirPINDoToken(const TPedidoPIN& pedido) {
  // Qt widgets may be used only in the application object's thread, so a call from a worker
  // thread, or without an application, returns before any window is created. The caller gets the
  // same nullopt as when the user cancels.
  if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
    return std::nullopt;
  std::string texto = "PIN do token \"" + pedido.Token + "\"";
  if (!pedido.Titular.empty()) texto += "\ncertificado de " + pedido.Titular;
  if (pedido.Tentativas != TTentativasPIN::tpSemAviso) texto += "\n\nAtenção: " + TextoTentativasPIN(pedido.Tentativas);
  const auto pin = PedirTexto(QStringLiteral("PIN do certificado"), ParaQString(texto), true, QApplication::activeWindow());
  if (!pin) return std::nullopt;
  return DeQString(*pin);
}

}  // namespace tarvo
