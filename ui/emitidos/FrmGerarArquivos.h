#pragma once

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "ui/widgets/FormBase.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tarvo {

// "Recriador de Arquivos": the archive files (note XML, cancellation XML, DANFE PDF) and the
// ERP return file of the stored notes of one day or month written again.
class TfGerarArquivos : public TFormBase {
  Q_OBJECT

public:
  explicit TfGerarArquivos(QWidget* parent = nullptr);
  ~TfGerarArquivos() override;

  // What the last run did: the keys regenerated, those that failed (with the reason) and the
  // documents that are no NF-e.
  struct TResultado {
    std::vector<std::string> Gerados;
    std::vector<std::string> Falhas;
    std::vector<std::string> NaoNFe;
  };
  void Recriar();
  const TResultado& Resultado() const { return FResultado; }

  // The period of the day (0: the whole month) of the month and year; false when the day is not
  // a date of that month.
  static bool Periodo(int ano, int mes, int dia, TDateTime& inicio, TDateTime& fim);

  QComboBox *cbAno, *cbMes;
  QLineEdit* edDia;
  QRadioButton *rbEntrada, *rbSaida, *rbTodas, *rbNFe, *rbCTe;
  QProgressBar* ProgressBar1;
  QPushButton* btnRecriar;

private:
  void Regenerar(const std::string& chave, const std::string& xml);
  TResultado FResultado;
};

}  // namespace tarvo
