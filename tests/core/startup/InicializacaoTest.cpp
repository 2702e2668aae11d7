// The start-up's order around the main window, which the windows give: made after the NFS-e
// module, its login before the notes' modules, freed between them; a start-up without one, or
// whose login is refused, ends with nothing left.
#include "core/startup/Inicializacao.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMNFSe.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/BancoModelo.h"
#include "core/support/LoginAceito.h"

namespace tarvo {
namespace {

// What a main window saw of the modules when it was made, ran its login and was freed.
struct TVisto {
  // Stays false when no window is built, which the case without a factory relies on.
  bool Feita = false;
  bool NFSeAntes = false, NotasAntes = false;  // at its creation
  bool LoginComConexao = false, LoginSemNotas = false;
  bool Liberada = false;
  bool NotasAoLiberar = false, NFSeAoLiberar = false;
};

// Copies the state of the global module pointers into the caller's record at three moments:
// construction, FormCreate and destruction. The record is held by reference because it is read
// after the window is gone.
class TJanelaTeste : public IJanelaPrincipal {
public:
  TJanelaTeste(TVisto& visto, bool login) : FVisto(visto), FLogin(login) {
    FVisto.Feita = true;
    FVisto.NFSeAntes = DMNFSe != nullptr;
    FVisto.NotasAntes = DmDao != nullptr || dmNfe != nullptr;
  }
  ~TJanelaTeste() override {
    FVisto.Liberada = true;
    FVisto.NotasAoLiberar = DmDao != nullptr || dmNfe != nullptr;
    FVisto.NFSeAoLiberar = DMNFSe != nullptr;
  }
  // The returned value stands for the login's outcome; false makes Iniciar fail.
  bool FormCreate() override {
    FVisto.LoginComConexao = DmConnect && DMUC;
    FVisto.LoginSemNotas = !DmDao && !dmNfe;
    return FLogin;
  }

private:
  TVisto& FVisto;
  bool FLogin;
};

class InicializacaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string pasta = teste::NovaPasta("inicio-nucleo");
    const std::string banco = pasta + "/dados/TARVO.FDB";
    teste::CriarBancoTeste(banco);
    teste::EscreverIni(pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + banco + "\n[WebService]\nUF=SP\nAmbiente=2\n");
    // Iniciar builds the login through this factory, so it has to be set before any case runs.
    TDMUC::FabricaUserControl = [](TDMUC&) -> std::unique_ptr<IUserControl> {
      return std::make_unique<teste::TLoginAceito>();
    };
  }
  void TearDown() override {
    // The factories are static and would carry over to later tests; the window's one also captures
    // a local record by reference.
    TModulosTarvo::FabricaJanelaPrincipal = nullptr;
    TDMUC::FabricaUserControl = nullptr;
  }
  static bool NenhumModulo() {
    return !DmConnect && !DMUC && !DMNFSe && !DmDao && !DmView && !dmNfe && !DMCTe && !dmNfeRec;
  }
  teste::TCaixasGravadas caixas;
};

TEST_F(InicializacaoTest, TheMainWindowComesAfterTheNFSeModuleAndGoesBeforeIt) {
  const struct {
    const char* Nome;
    bool ComJanela;
    bool Login;
    bool Iniciado;
    int CodigoSaida;
    std::vector<std::string> Caixas;
  } casos[] = {
      {"no main window", false, false, false, 1, {"Janela principal não definida"}},
      {"a refused login", true, false, false, 0, {}},
      {"a login", true, true, true, 0, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The recorder belongs to the fixture, so the message from the first case would otherwise show
    // up in the next.
    caixas.Textos.clear();
    TVisto visto;
    if (caso.ComJanela) {
      const bool login = caso.Login;
      TModulosTarvo::FabricaJanelaPrincipal = [&visto, login]() -> std::unique_ptr<IJanelaPrincipal> {
        return std::make_unique<TJanelaTeste>(visto, login);
      };
    } else {
      TModulosTarvo::FabricaJanelaPrincipal = nullptr;
    }
    {
      // The inner block ends the modules' life before the checks below, which look at what their
      // destruction left; visto is declared outside it so that it survives.
      TModulosTarvo modulos;
      EXPECT_EQ(modulos.Iniciar(), caso.Iniciado);
      if (!caso.Iniciado) {
        EXPECT_EQ(modulos.CodigoSaida(), caso.CodigoSaida);
      }
      EXPECT_EQ(caixas.Textos, caso.Caixas);
      // All four modules must exist after an accepted login; after a failed start at least one
      // must be missing.
      EXPECT_EQ(dmNfe != nullptr && DmDao != nullptr && DMCTe != nullptr && dmNfeRec != nullptr, caso.Iniciado);
    }
    EXPECT_TRUE(NenhumModulo());
    EXPECT_EQ(visto.Feita, caso.ComJanela);
    // Without a window the remaining fields were never written, so there is nothing to compare.
    if (!caso.ComJanela) continue;
    EXPECT_TRUE(visto.NFSeAntes);
    EXPECT_FALSE(visto.NotasAntes);
    EXPECT_TRUE(visto.LoginComConexao);
    EXPECT_TRUE(visto.LoginSemNotas);
    EXPECT_TRUE(visto.Liberada);
    // Teardown mirrors creation: the notes' modules go first, then the window, then the NFS-e
    // module. After a refused login the first part holds because those modules were not there at
    // the login either.
    EXPECT_FALSE(visto.NotasAoLiberar);
    EXPECT_TRUE(visto.NFSeAoLiberar);
  }
}

}  // namespace
}  // namespace tarvo
