#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets/FormBase.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QString;
class QTableWidget;

namespace tarvo {

// "Gerenciador de Notas Fiscais - Saídas": the company's issued notes of the configured
// environment found by the filters, the status history of the current one and the per-note
// commands, each behind its right. The list is DmView->cdsEnviadas, whose current row is the
// note the commands act on.
class TfEnviados : public TFormBase {
  Q_OBJECT

public:
  explicit TfEnviados(QWidget* parent = nullptr);
  ~TfEnviados() override;

  // The search: the list from the filters (at least one set), the cursor back on the note it
  // was on, the commands enabled when rows came.
  void Selecionar();
  void EnabledButtons(bool pEnabled);

  QDateEdit *edDTIni, *edDTFim, *emissaoINI, *emissaoFIM;
  QLineEdit *edCNPJ, *edUsuario, *edImpressora;
  QSpinBox *edModelo, *edSerie, *edNotaIni, *edNotaFim;
  QButtonGroup* rgSit;
  QRadioButton *rbTodas, *rbAutorizadas, *rbCanceladas, *rbPendente, *rbDenegadas;
  QPushButton* btnBuscar;
  QTableWidget *DBGrid1, *DBGrid2;
  QPushButton *btnCCe, *btnVincularPagamento, *btnGerarRetorno, *btnExcluir, *btnChave, *btnConsultar, *btnImprimir,
      *btnCancelar, *btnVisualizar, *btnXMLNota, *btnDistribuir, *btnXMLCan, *btnFechar;
  QCheckBox* cbTodas;
  QGroupBox* PnImprimir;
  QLineEdit *edDe, *edAte, *edSerieImp;
  QPushButton *btnImprimirFaixa, *btnSairImp;

  // The correction-letter menu of the current note (its window lives with the letters); while
  // none is set the command stays disabled.
  static std::function<void(QWidget* parent)> MenuCCe;
  // What the print dialog gives: a printer, or a PDF file ("Print to File (PDF)"), which needs
  // no printer; nothing: cancelled. Tests replace it.
  struct TEscolhaImpressao {
    std::string Impressora;
    std::string ArquivoPDF;
  };
  static std::function<std::optional<TEscolhaImpressao>(QWidget* parent)> EscolherImpressora;
  // The pause before the search that follows a distribution (tests shorten it).
  static std::function<void(int ms)> Esperar;

protected:
  void reject() override;

private:
  void CriarControles();
  void MostrarLog();
  void IrParaLinha(int linha);
  bool Pendente() const;
  // The keys of every listed row, from the first.
  std::vector<std::string> ChavesListadas();
  std::string Campo(const char* nome);
  void Distribuir(const std::string& chave, int id, const QString& email);

  void VisualizarDANFE();
  void AbrirImpressao();
  void ImprimirFaixa();
  void SairImpressao();
  void DistribuirXML();
  void CancelarNota();
  void ConsultarSefaz();
  void CartaCorrecao();
  // The payment linkage of the current note: its four fields asked one after the other (the
  // names of the event's gPgto), confirmed, sent, and the protocol shown.
  void VincularPagamento();
  void VerXML(const char* campo);
  void ChaveAcesso();
  void ExcluirNota();
  void GerarRetorno();

  std::string FIndice = "ID";
};

// Deletes the note open in DmDao->cdsNota with its history in one transaction and, after the
// commit, its archived "-nfe.xml"; a note issued in contingency (history status 11) is never
// deleted.
void ExcluirNotaAberta();

}  // namespace tarvo
