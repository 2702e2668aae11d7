#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets/FormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QUrl;

namespace tarvo {

struct TMensagemImportacao;

// "Importar arquivos XML": the XML files that suppliers and carriers sent, picked from a
// folder and marked, classified and handed to the import routines of the cycle (documents,
// cancellations and correction letters), then filed out of the folder. What the routines
// report is shown in the import log at the end of a run.
class TfImportXML : public TFormBase {
  Q_OBJECT

public:
  explicit TfImportXML(QWidget* parent = nullptr);
  ~TfImportXML() override;

  void LimparLista();
  // "+" one more marked file, "-" one less, "*" none.
  void AtualizarContador(const QString& operacao);
  void AjustarTagCNPJ();
  void AbrirPasta();
  void Importar();

  // One row of the file list.
  struct TArquivo {
    QString FileName;
    QString Marcar;  // "#" when marked
  };
  std::vector<TArquivo> cdsArqs;  // by FileName, descending
  int xQtd = 0;
  bool wEsc = false;

  QTabWidget* Abas;
  QComboBox *cbbTipoDocto, *cbbTAGCNPJ;
  QCheckBox *cbConsultarSefaz, *CbForcaIncl;
  QPushButton *btnAbrir, *btnArquivo;
  QTableWidget* DBGrid1;
  QLabel *LBQtd, *LBQtdImport;

  // The folder the user picks, starting at the one given; nothing: cancelled. Tests replace it.
  static std::function<std::optional<QString>(QWidget* parent, const QString& inicio)> EscolherPasta;

protected:
  bool TeclaPrevia(QWidget* alvo, QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void MostrarArquivos();
  void AlternarMarca();
  // Imports one file; true when it was imported.
  bool ImportarArquivo(const std::string& caminho, const std::string& tagChave, const std::string& tagParte);
};

// "Log. De Importação": the messages the import routines collected, with the counts of errors
// and alerts; the list is emptied when the window goes.
class TfLogImportacao : public TFormBase {
  Q_OBJECT

public:
  explicit TfLogImportacao(QWidget* parent = nullptr);
  ~TfLogImportacao() override;

  // The messages of the run: the NF-e module's, then the CT-e module's.
  static std::vector<TMensagemImportacao> Mensagens();
  static void LimparMensagens();

  void IrPara(int linha);
  void AbrirArquivo();

  QTabWidget* Abas;
  QTableWidget* DBGrid1;
  QStatusBar* StatusBar1;
  QLabel *lblErros, *lblAlertas;
  QLineEdit *edNFNumero, *edArquivo, *edTipo;
  QPlainTextEdit* edMensagem;
  QPushButton *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo, *btnAbrirArquivo;

  // Opens a file with the desktop's application for it; tests replace it.
  static std::function<bool(const QUrl& arquivo)> AbrirNoDesktop;

private:
  std::vector<TMensagemImportacao> FMensagens;
  int FAtual = 0;
};

}  // namespace tarvo
