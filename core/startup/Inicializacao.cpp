#include "cte/model/ConversaoCTe.h"
#include "nfe/model/ConversaoNFe.h"
#include "core/startup/Inicializacao.h"

#include <memory>

#include "core/base/Configuracao.h"
#include "core/base/Mensagem.h"
#include "core/cycle/CicloEnvio.h"
#include "core/cycle/GuardaDocumento.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMMDFe.h"
#include "core/datamodules/DMConsultas.h"
#include "core/datamodules/DMNFSe.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/documents/Impressao.h"
#include "core/documents/ImpressaoDACTE.h"
#include "core/documents/ImpressaoDANFE.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/ArquivoDuravel.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"

namespace tarvo {

TDMConsultas* DMConsultas = nullptr;
std::function<std::unique_ptr<IJanelaPrincipal>()> TModulosTarvo::FabricaJanelaPrincipal;

IJanelaPrincipal::~IJanelaPrincipal() = default;

// The modules, destroyed in the reverse order of their creation.
struct TModulosTarvo::TModulos {
  std::unique_ptr<TDmConnect> Connect;
  std::unique_ptr<TDMUC> UC;
  std::unique_ptr<TDMNFSe> NFSe;
  std::unique_ptr<IJanelaPrincipal> Menu;
  std::unique_ptr<TDmDao> Dao;
  std::unique_ptr<TDmView> View;
  std::unique_ptr<TdmNfe> Nfe;
  std::unique_ptr<TDMCTe> CTe;
  std::unique_ptr<TDMMDFe> MDFe;
  std::unique_ptr<TdmNfeRec> NfeRec;
  std::unique_ptr<TDMConsultas> Consultas;
  int CodigoSaida = 0;

  ~TModulos() {
    // A custody pass still running holds its own attachment: let it end before the engine goes.
    ThreadGuardaDocumento::Aguardar(120000);
    Consultas.reset();
    DMConsultas = nullptr;
    NfeRec.reset();
    dmNfeRec = nullptr;
    MDFe.reset();
    DMMDFe = nullptr;
    DefinirImpressaoDACTE(nullptr);
    CTe.reset();
    DMCTe = nullptr;
    // The print-out is linked to the NF-e component: it goes first.
    DefinirImpressaoDANFE(nullptr);
    Nfe.reset();
    dmNfe = nullptr;
    View.reset();
    DmView = nullptr;
    Dao.reset();
    DmDao = nullptr;
    Menu.reset();
    NFSe.reset();
    DMNFSe = nullptr;
    UC.reset();
    DMUC = nullptr;
    Connect.reset();
    DmConnect = nullptr;
  }
};

TModulosTarvo::TModulosTarvo() : F(std::make_unique<TModulos>()) {}
TModulosTarvo::~TModulosTarvo() = default;
int TModulosTarvo::CodigoSaida() const { return F->CodigoSaida; }

bool TModulosTarvo::Iniciar() {
  // The per-family code converters are registered once, before any document is read.
  nfe::RegistrarConversoesNFe();
  cte::RegistrarConversoesCTe();
  // Every NFS-e component gets its provider through the registry from now on.
  nfse::TZUReNFSeXProviderManager::Instalar();
  PrepararFirebirdEmbutido();
  // What a killed run left half-written beside the settings goes before they are read; the
  // other folders are cleaned by the first write into each.
  RemoverTemporariosAbandonados(PastaPrograma());
  TModulos& m = *F;
  try {
    m.Connect = std::make_unique<TDmConnect>();
    DmConnect = m.Connect.get();
    DmConnect->DataModuleCreate();

    m.UC = std::make_unique<TDMUC>();
    DMUC = m.UC.get();
    DMUC->DataModuleCreate();

    m.NFSe = std::make_unique<TDMNFSe>(DmConnect->dbxConexao);
    DMNFSe = m.NFSe.get();

    // The NF-e module loads the settings; the main window reads them when it is shown, after
    // the remaining modules exist.
    if (!FabricaJanelaPrincipal) throw EZUReException("Janela principal não definida");
    m.Menu = FabricaJanelaPrincipal();
    RegistrarEnvioCCe();
    if (!m.Menu->FormCreate()) {
      F->CodigoSaida = 0;
      return false;
    }

    m.Dao = std::make_unique<TDmDao>(DmConnect->dbxConexao);
    DmDao = m.Dao.get();
    m.View = std::make_unique<TDmView>(DmConnect->dbxConexao);
    DmView = m.View.get();
    DmView->DataModuleCreate();
    m.Nfe = std::make_unique<TdmNfe>();
    dmNfe = m.Nfe.get();
    dmNfe->DataModuleCreate();
    DefinirImpressaoDANFE(std::make_shared<TImpressaoDANFE>());
    // The first NF-e set-up finds neither of the next two; the CT-e set-up then points both
    // components' folders, and the received-documents component copies the configured one.
    m.CTe = std::make_unique<TDMCTe>();
    DMCTe = m.CTe.get();
    DMCTe->DataModuleCreate();
    DefinirImpressaoDACTE(std::make_shared<TImpressaoDACTE>());
    m.MDFe = std::make_unique<TDMMDFe>();
    DMMDFe = m.MDFe.get();
    DMMDFe->DataModuleCreate();
    m.NfeRec = std::make_unique<TdmNfeRec>();
    dmNfeRec = m.NfeRec.get();
    dmNfeRec->DataModuleCreate();
    m.Consultas = std::make_unique<TDMConsultas>();
    DMConsultas = m.Consultas.get();
    // A crash between a commit and its return file leaves a mark: the ERP gets the file now.
    EntregarRetornosPendentes();
  } catch (const EEncerrarPrograma&) {
    F->CodigoSaida = 1;
    return false;
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TIconeMensagem::imErro);
    F->CodigoSaida = 1;
    return false;
  }
  return true;
}

}  // namespace tarvo
