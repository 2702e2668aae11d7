#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarvo {

class TBuscaRapida;

// The quick search's window ("Busca"): borderless, dragged by its title bar.
class TfBuscaRapidaForm : public QDialog {
  Q_OBJECT

public:
  TfBuscaRapidaForm(TBuscaRapida* busca, QWidget* parent = nullptr);
  ~TfBuscaRapidaForm() override;

  TBuscaRapida* FBuscaRapida;
  QString campoBusca;
  QVariant wValorChaveEscolhido;  // the key chosen in this opening; null when cancelled

  QLabel* pnlTitulo;
  QLabel* pnlSair;
  QLabel* lblCampo;
  QLineEdit* edBusca;
  QPushButton* btnBuscar;
  QCheckBox* chkCaixa;
  QTableView* grid;
  QLabel* lblStatus;

  void Buscar();
  void LimparBusca();
  void Escolher();
  void Cancelar();
  void ClicarTitulo(int coluna);

  void done(int r) override;

protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

private:
  void TextoEditado(const QString& texto);
  void MoverLinha(int delta);
  int LinhaAtual() const;
  void MostrarTituloCampo();

  QPoint FArraste;
  bool FArrastando = false;
};

}  // namespace tarvo
