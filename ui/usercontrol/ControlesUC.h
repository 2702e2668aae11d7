#pragma once

#include <QPushButton>
#include <QString>
#include <QTableWidgetItem>
#include <QVariant>
#include <QWidget>

namespace tarvo {

// The small pieces the user-control windows build their screens with.

// Keeps a button disabled while its command works.
class TOcupado {
public:
  explicit TOcupado(QPushButton* b) : FBotao(b) { FBotao->setEnabled(false); }
  ~TOcupado() { FBotao->setEnabled(true); }
  TOcupado(const TOcupado&) = delete;
  TOcupado& operator=(const TOcupado&) = delete;

private:
  QPushButton* FBotao;
};

// A button with its caption (UTF-8) and its object name.
inline QPushButton* Botao(const char* texto, const char* nome, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(texto), parent);
  b->setObjectName(QString::fromLatin1(nome));
  return b;
}

// A cell of a grid that shows the value and cannot be edited.
inline QTableWidgetItem* Celula(const QVariant& v) {
  auto* i = new QTableWidgetItem;
  i->setData(Qt::DisplayRole, v);
  i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return i;
}

}  // namespace tarvo
