/*
 * Shows an XML document as a tree and saves it to a file. CarregarXML only parses; the tree is
 * built from the document when the window is shown, and Salvar writes from the document, not from
 * the tree.
 */
#include "ui/emitidos/FrmViewXML.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "ui/emitidos/ComumEmitidos.h"

namespace tarvo {

std::function<std::optional<QString>(QWidget*)> TfViewXML::EscolherArquivo = [](QWidget* parent) -> std::optional<QString> {
  const QString arquivo = QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar Arquivo XML"), QDir::homePath(),
                                                       QStringLiteral("Arquivos XML (*.xml)"));
  // The dialog returns an empty name when cancelled.
  if (arquivo.isEmpty()) return std::nullopt;
  // "nota" becomes "nota.xml", while "nota.XML" is kept as it is.
  return arquivo.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? arquivo : arquivo + QStringLiteral(".xml");
};

TfViewXML::TfViewXML(QWidget* parent) : TFormBase(parent), XMLDocument1(std::make_unique<TZUReXmlDocument>()) {
  setWindowTitle(QStringLiteral("Visualizador de XML"));
  resize(640, 520);
  auto* layout = new QVBoxLayout(this);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setHeaderHidden(true);
  layout->addWidget(TreeView1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
  btnFechar = new QPushButton(QStringLiteral("Fecha&r"), this);
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnFechar);
  layout->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutarComando(btnSalvar, [this] { Salvar(); }); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares TZUReXmlDocument, and the unique_ptr needs
// the complete type to delete it.
TfViewXML::~TfViewXML() = default;

void TfViewXML::CarregarXML(const std::string& xml) {
  // Parsed first: if this raises, the tree is left untouched.
  XMLDocument1->LoadFromXml(xml);
  TreeView1->clear();
}

void TfViewXML::showEvent(QShowEvent* e) {
  // A window can be shown more than once; without this the nodes would be added again.
  TreeView1->clear();
  if (XMLDocument1->Root()) MontarArvore(*XMLDocument1->Root(), nullptr);
  TreeView1->expandAll();
  TFormBase::showEvent(e);
}

void TfViewXML::MontarArvore(const TZUReXmlNode& no, QTreeWidgetItem* pai) {
  // Text and other non-element nodes get no item; their parent shows the text.
  if (no.NodeType() != TZUReXmlNodeType::ntElement) return;
  QString texto = ParaQString(no.Name());
  // Turned off by any child element: <nNF>12</nNF> reads "nNF = 12", while an element with child
  // elements shows only its name.
  bool soTexto = true;
  for (const TZUReXmlNode* filho : no.Childrens())
    if (filho->NodeType() == TZUReXmlNodeType::ntElement) soTexto = false;
  // An element holding only text shows it beside its name.
  if (soTexto) {
    const std::string conteudo = no.Content();
    if (!conteudo.empty()) texto += QStringLiteral(" = ") + ParaQString(conteudo);
  }
  auto* item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(TreeView1);
  item->setText(0, texto);
  for (int i = 0; i < no.Attributes().Count(); ++i) {
    const TZUReXmlAttribute* a = no.Attributes().Items(i);
    // The item is owned by its parent, so the pointer need not be kept.
    new QTreeWidgetItem(item, {QStringLiteral("[") + ParaQString(a->Name()) + QStringLiteral("=") +
                               ParaQString(a->Content()) + QStringLiteral("]")});
  }
  for (const TZUReXmlNode* filho : no.Childrens()) MontarArvore(*filho, item);
}

void TfViewXML::Salvar() {
  const std::optional<QString> arquivo = EscolherArquivo(this);
  if (!arquivo) return;
  XMLDocument1->SaveToFile(DeQString(*arquivo));
}

}  // namespace tarvo
