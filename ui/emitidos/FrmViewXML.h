#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/widgets/FormBase.h"

class QPushButton;
class QString;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvo {

class TZUReXmlDocument;
class TZUReXmlNode;

// "Visualizador de XML": one stored XML text as a tree, which can be saved to a file. The
// caller loads the text (a text that is not well-formed raises here, with the parser's
// message, before the window shows), then shows the window modally.
class TfViewXML : public TFormBase {
  Q_OBJECT

public:
  explicit TfViewXML(QWidget* parent = nullptr);
  ~TfViewXML() override;

  void CarregarXML(const std::string& xml);
  // Adds the element and its subtree under the parent (the tree's top level without one).
  void MontarArvore(const TZUReXmlNode& no, QTreeWidgetItem* pai);
  void Salvar();

  QTreeWidget* TreeView1;
  QPushButton *btnSalvar, *btnFechar;

  // The file the save dialog gives; tests replace it. Nothing: cancelled.
  static std::function<std::optional<QString>(QWidget* parent)> EscolherArquivo;

protected:
  void showEvent(QShowEvent* e) override;

private:
  std::unique_ptr<TZUReXmlDocument> XMLDocument1;
};

}  // namespace tarvo
