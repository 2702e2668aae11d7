#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/emitidos/ComumEmitidos.h"
#include "ui/widgets/FormBase.h"

class QButtonGroup;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QString;
class QTableWidget;
class QVBoxLayout;

namespace tarvo {

class TRowSet;

// The list of received NF-e and CT-e, issuer first.
extern const std::vector<TColunaGrade> kColunasRecebidos;

// Function codes of the user control shared by the received NF-e and CT-e managers.
enum TDireitoRecebidos : int {
  fcRecConsultar = 33,
  fcRecChave = 34,
  fcRecDistribuir = 35,
  fcRecVisualizar = 44,
  fcRecXMLNota = 45,
  fcRecXMLCan = 46,
};

// The frame of the managers of received documents (and of the NFS-e): the filters of entry,
// emission and revision dates, issuer, series, number range and situation; the list
// DmView->cdsEnviadas of the documents found, whose current row the commands act on; the
// status history of the current one. While open, the components' archive folders point at the
// received-document tree.
class TGerenciadorRecebidos : public TFormBase {
  Q_OBJECT

public:
  ~TGerenciadorRecebidos() override;

  // The search: the list from the filters (at least one set, a situation other than "Todas"
  // counting as one), the cursor back on the document it was on, then AposBusca.
  void Selecionar();

  QLabel *lblTitulo, *lblNumero;
  QDateEdit *edDTIni, *edDTFim, *emissaoINI, *emissaoFIM, *revisaoINI, *revisaoFIM;
  QLineEdit* edCNPJ;
  QSpinBox *edSerie, *edNotaIni, *edNotaFim;
  QButtonGroup* rgSit;
  QRadioButton *rbTodas, *rbAutorizadas, *rbCanceladas, *rbPendente;
  QPushButton* btnBuscar;
  QTableWidget *DBGrid1, *DBGrid2;

protected:
  // colunas: the list's; prefixoErro: the words before a failed search's message.
  TGerenciadorRecebidos(QWidget* parent, std::vector<TColunaGrade> colunas, std::string prefixoErro,
                        bool ordenaHistorico);

  // The kinds of document of the window, as the statement's fixed condition (constant text),
  // and the environment they must be of.
  virtual std::string CondicaoFixa() const = 0;
  virtual int Ambiente() const = 0;
  // The column the number range compares.
  virtual std::string CampoNumero() const { return "N.NUMERO"; }
  // After every search, with whether rows came.
  virtual void AposBusca(bool /*comLinhas*/) {}
  // The details of the current row (the history, by default).
  virtual void MostrarDetalhes();

  // The layouts the windows put their own controls into.
  QGridLayout* LayoutFiltros;
  QGridLayout* LayoutComandos;
  QVBoxLayout* LayoutPrincipal;

  // The field of the current row; raises when the list is closed or empty.
  std::string Campo(const char* nome);
  bool ComLinhas() const;
  // The frame of a command: the button disabled while it runs, the right asked first (a
  // refusal ends it), the clean-up in every case, errors in the error box after it.
  void Comando(QPushButton* botao, int direito, const std::function<void()>& trabalho,
               const std::function<void()>& limpeza = {});
  // The stored text of the field in the XML viewer, behind the right.
  void VerXML(QPushButton* botao, int direito, const char* campo);
  // The key and protocols of the current row, behind the right; the search runs again after.
  void ChaveAcesso(QPushButton* botao, int direito);
  // The addresses typed in the distribution dialog, opened with the row's EMAIL, and whether
  // its check box (captioned rotuloAnexo) was ticked; nothing when it was not confirmed.
  struct TDestino {
    std::string Enderecos;
    bool ComAnexo = false;
  };
  std::optional<TDestino> PedirDestino(const QString& rotuloAnexo);
  // Re-reads the list and its details from the database, the cursor kept (no new search).
  void AtualizarLista();

private:
  void IrParaLinha(int linha);

  std::vector<TColunaGrade> FColunas;
  std::string FPrefixoErro;
  // The list's order: "ID" after a search, a column's field once its title is clicked.
  std::string FIndice = "ID";
};

}  // namespace tarvo
