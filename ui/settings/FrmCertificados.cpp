#include "ui/settings/FrmCertificados.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "core/base/QtTexto.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/DadosCertificado.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

std::string AvisoValidadeCertificado(const TDadosCertificado& dados, TDateTime agora) {
  const std::string quem = "O certificado " + dados.NumeroSerie() +
                           (dados.RazaoSocial().empty() ? std::string() : " (" + dados.RazaoSocial() + ")");
  if (dados.DataVenc() > 0 && dados.DataVenc() < agora)
    return quem + " foi importado, mas está vencido desde " + FormatDateTime("dd/mm/yyyy hh:nn", dados.DataVenc()) +
           ": a autoridade rejeita os documentos assinados com ele. Importe um certificado válido.";
  if (dados.DataInicioValidade() > 0 && dados.DataInicioValidade() > agora)
    return quem + " foi importado, mas ainda não é válido: vale a partir de " +
           FormatDateTime("dd/mm/yyyy hh:nn", dados.DataInicioValidade()) +
           ". Até lá a autoridade rejeita os documentos assinados com ele.";
  return {};
}

TfCertificados::TfCertificados(const std::string& pasta, QWidget* parent) : TFormBase(parent), FPasta(pasta) {
  setObjectName(QStringLiteral("fCertificados"));
  setWindowTitle(QStringLiteral("Certificados"));
  auto* l = new QVBoxLayout(this);
  grdCertificados = new QTableWidget(0, 4, this);
  grdCertificados->setObjectName(QStringLiteral("grdCertificados"));
  grdCertificados->setHorizontalHeaderLabels({QStringLiteral("Número de Série"), QStringLiteral("Razão Social"),
                                              QStringLiteral("CNPJ"), QStringLiteral("Vencimento")});
  grdCertificados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCertificados->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCertificados->setSelectionMode(QAbstractItemView::SingleSelection);
  grdCertificados->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(grdCertificados);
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
  connect(grdCertificados, &QTableWidget::cellDoubleClicked, this, [this] { Selecionar(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 360);
  Listar();
}

TfCertificados::~TfCertificados() = default;

void TfCertificados::Listar() {
  TDFeCertStore store(FPasta);
  TListaCertificados lista;
  store.Listar(lista);
  grdCertificados->setRowCount(0);
  for (int i = 0; i < lista.Count(); ++i) {
    const TDadosCertificado* d = lista.Items(i);
    const int r = grdCertificados->rowCount();
    grdCertificados->insertRow(r);
    grdCertificados->setItem(r, 0, new QTableWidgetItem(ParaQString(d->NumeroSerie())));
    grdCertificados->setItem(r, 1, new QTableWidgetItem(ParaQString(d->RazaoSocial())));
    grdCertificados->setItem(r, 2, new QTableWidgetItem(ParaQString(d->CNPJ())));
    auto* venc = new QTableWidgetItem(ParaQString(FormatDateTime("dd/mm/yyyy hh:nn:ss", d->DataVenc())));
    venc->setData(Qt::UserRole, d->DataVenc());
    grdCertificados->setItem(r, 3, venc);
  }
  if (grdCertificados->rowCount() > 0) grdCertificados->selectRow(0);
}

bool TfCertificados::Importar() {
  const std::string arquivo = DeQString(edtArquivo->text().trimmed());
  std::ifstream in(arquivo, std::ios::binary);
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
    for (int r = 0; r < grdCertificados->rowCount(); ++r)
      if (grdCertificados->item(r, 0)->text() == ParaQString(d.NumeroSerie())) grdCertificados->selectRow(r);
    if (const std::string aviso = AvisoValidadeCertificado(d, Now()); !aviso.empty())
      MostrarMensagem(aviso, "ATENÇÃO", TMsgIcone::Aviso, this);
  } catch (const std::exception& e) {
    const std::string msg = e.what();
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
  edtSenha->clear();
  return true;
}

void TfCertificados::Selecionar() {
  const int r = grdCertificados->currentRow();
  if (r < 0) return;
  NumeroSerie = DeQString(grdCertificados->item(r, 0)->text());
  Vencimento = grdCertificados->item(r, 3)->data(Qt::UserRole).toDouble();
  accept();
}

}  // namespace tarvo
