#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QFrame;

namespace tarvo {

class TCicloEnvio;
struct TResumoCiclo;

// The send window: while it is open its timer runs one processing cycle (TCicloEnvio) every
// [Geral] Tempo seconds (counted from the end of the previous cycle), and "Enviar" runs one at
// once. What the cycle has to say goes to the status text. An error that escapes a step ends
// the cycle and leaves the timer off until "Enviar" is pressed again. While a cycle runs the
// window shows the step under way and the counts so far; after it, the cycle's counts (notes
// read, signed, sent, authorised, rejected, files refused) and the list of what went wrong,
// each line whole.
class TfEnviarSefaz : public QDialog {
  Q_OBJECT

public:
  explicit TfEnviarSefaz(QWidget* parent = nullptr);
  ~TfEnviarSefaz() override;

  void FormShow();
  // One processing cycle.
  void btnSendClick();
  void Timer1Timer();
  void pnlSairClick();

  QFrame* pnlTitulo = nullptr;
  QLabel* lblTitulo = nullptr;
  QFrame* pnlSair = nullptr;
  QLabel* LBSTATUS = nullptr;
  // The last thing the cycle had to say (a refused file, an error, suspended calls).
  QLabel* lbMensagem = nullptr;
  QPushButton* btnSend = nullptr;
  QLabel* lbEnvia_por_usuario = nullptr;
  // The step under way while a cycle runs, beside a busy bar; the counts of the cycle running
  // or of the last one; what went wrong in it, one line each.
  QLabel* lbEtapa = nullptr;
  QProgressBar* pbProgresso = nullptr;
  QLabel* lbContagens = nullptr;
  QListWidget* lstProblemas = nullptr;
  QTimer* Timer1 = nullptr;

  bool EmCiclo() const;
  // The message of the error that ended the last cycle; empty after a normal end.
  const std::string& UltimoErro() const;

protected:
  void showEvent(QShowEvent* evento) override;
  void reject() override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  void FormCreate();
  void MostrarResumo(const TResumoCiclo& resumo, const std::string& etapa);

  std::unique_ptr<TCicloEnvio> FCiclo;
  bool FFecharAoFim = false;
};

// Registers the main window's command "Enviar Notas": the send window, modal.
void RegistrarEnviarSefaz();

}  // namespace tarvo
