#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/FormBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace tarvo {

class TBuscaRapida;
class TSmartComboBox;
class TSmartEdit;

// The settings window ("Configurações Gerais"): edits the keys of Tarvo.ini that the program's
// loader and component set-ups read. A save writes only the keys whose control the user
// changed (a value that only shows its missing-key default is not written), the secrets in the
// protected form, and then reloads the running configuration. A field that holds what cannot
// be stored (a port that is not a number, a folder that does not exist or cannot be written,
// an address without "@") stops the save with a box naming it; every edit stays in the window.
class TfConfig : public TFormBase {
  Q_OBJECT

public:
  explicit TfConfig(QWidget* parent = nullptr);
  ~TfConfig() override;

  // The kinds of value a key holds, as the file stores them.
  // PastaLeitura: a folder the program only reads (the schema packages): it must exist, and need
  // not be writable.
  enum class TTipo { Texto, Inteiro, Booleano, Indice, Pasta, PastaNFS, PastaLeitura, Segredo, Porta, Email, Sigla, Valor, Arquivo };

  // One key of the file and the control that shows it.
  struct TChave {
    std::string Secao, Chave;
    TTipo Tipo;
    QWidget* Controle;
    QButtonGroup* Grupo;   // the radio group, when the control is one
    std::string Faltando;  // shown when the key is absent
    std::string Rotulo;    // the caption that names the field in a box
    std::string Lido;      // the control's value right after reading
  };

  // Fills the controls from Tarvo.ini.
  void LerConfiguracao();
  // Checks the changed fields and writes them; false (after the box) when a field is refused.
  bool GravarConfiguracao();
  // "Salvar Configurações": write, reload the running configuration, close.
  void SalvarConfiguracoes();

  // The keys as the window binds them, in the order of the tabs.
  const std::vector<TChave>& Chaves() const { return FChaves; }
  QWidget* Controle(const std::string& secao, const std::string& chave) const;

  // An NFS-e city as the window shows it: the provider the NFS-e component selects for it (its
  // name in the provider enumeration, "proNenhum" when none is), the selection's own words
  // where it refuses the city, the lines that tell its provider, version, addresses and where
  // they come from, and whether both its municipal system and the national API take its notes.
  struct TCidadeNFSe {
    std::string Provedor = "proNenhum";
    std::string Aviso;
    std::vector<std::string> Descricao;
    bool DuasRotas = false;
  };

  // Hooks of the running program. ConferirSenha answers whether the typed text is the
  // logged-in user's password and he holds the settings right; Recarregar reloads the
  // configuration into the components; CidadeNFSe tells the NFS-e city; VencimentoCertificado
  // gives the configured certificate's expiry for [Certificado] DtVencto.
  static std::function<bool(const std::string& senha)> ConferirSenha;
  static std::function<void()> Recarregar;
  static std::function<TCidadeNFSe(int codigoIbge)> CidadeNFSe;
  static std::function<std::string()> VencimentoCertificado;
  // The connection the city search runs on; empty: the main connection.
  static QString ConexaoConsultas;
  // The certificate store folder; empty: the store's default.
  static std::string PastaCertificados;
  // The installed printers' names (tests replace the system's list).
  static std::function<QStringList()> Impressoras;

  // Commands of the window's buttons.
  void EscolherCertificado();
  void DesbloquearSenhaBD();
  void TestarEmail();
  void AbrirEmails();
  void VerificarContingencia();
  void AplicarRegraCidade();
  // The national layout the city's DPS is written in today (version, release, the package or
  // the program's own check), shown beside the provider for a city of the national standard.
  void MostrarLeiauteNacional(const std::string& provedor);
  void AbrirPastaLog();
  // The layouts in force today for the environment of the settings, the next change of each
  // kind and the packages missing below the schema folder shown.
  void AtualizarLeiautes();

  QTabWidget* PageControl1;
  QTabWidget* PageGeral;
  QLineEdit* edtNumSerie;
  QLineEdit* edtModuloPKCS11;
  QLineEdit* edtToken;
  QLabel* LBDtVenctoCert;
  QLabel* lblInstrucaoCert;
  QPushButton* sbtnGetCert;
  QLineEdit* EdSenhaBD;
  QPushButton* BtnSenha;
  QLineEdit* EdColorMenu;
  QComboBox* cbIMPDefaultDANFE;
  QCheckBox* ckbGuardaDocumento;
  TSmartComboBox* cbxMecanismoGuardaDoc;
  QCheckBox* cbNFS_Habilita;
  TSmartEdit* edtNFS_Cidade;
  QLabel* lbProvedor;
  QLabel* lbLeiauteNacional = nullptr;
  QLineEdit* edtPathSchemas;
  QPlainTextEdit* mmLeiautesEmVigor;
  QLabel* lbNFS_Cidade;
  QCheckBox* cbNFS_PadraoNacional;
  QButtonGroup* rgFormaEmissao;
  QPushButton* btnTestar;
  QPushButton* btnEmails;
  QPushButton* btnSalvarConfig;
  bool wEscolheuIMP = false;

private:
  QLineEdit* Texto(QFormLayout* f, const QString& rotulo, const char* nome, const std::string& secao,
                   const std::string& chave, TTipo tipo, const std::string& faltando = "");
  QCheckBox* Marca(QFormLayout* f, const QString& rotulo, const char* nome, const std::string& secao,
                   const std::string& chave, bool faltando);
  QButtonGroup* Radio(QFormLayout* f, const QString& titulo, const char* nome, const QStringList& opcoes,
                      const std::string& secao, const std::string& chave, int faltando);
  QComboBox* Lista(QFormLayout* f, const QString& rotulo, const char* nome, const QStringList& opcoes,
                   const std::string& secao, const std::string& chave, TTipo tipo, const std::string& faltando);
  QSpinBox* Numero(QFormLayout* f, const QString& rotulo, const char* nome, const std::string& secao,
                   const std::string& chave, int faltando);
  void Ligar(const std::string& secao, const std::string& chave, TTipo tipo, QWidget* controle,
             const std::string& faltando, const QString& rotulo);
  std::string Valor(const TChave& c) const;
  void Definir(const TChave& c, const std::string& valor);
  // The reason a changed value cannot be stored; empty when it can.
  std::string Recusa(const TChave& c, const std::string& valor) const;

  void CriarCertificado(QWidget* aba);
  void CriarGeral(QWidget* aba);
  void CriarWebService(QWidget* aba);
  void CriarEmitente(QWidget* aba);
  void CriarEmail(QWidget* aba);
  void CriarCompactador(QWidget* aba);
  void CriarImpressoras(QWidget* aba);
  void CriarNFSe(QWidget* aba);
  void MostrarCustodia();

  std::vector<TChave> FChaves;
  std::string FImpressoraLida;
  std::unique_ptr<TBuscaRapida> FBuscaMunicipio;
};

}  // namespace tarvo
