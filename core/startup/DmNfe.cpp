/*
 * Loads the configuration into the NF-e module, then derives its environment, archive root and
 * DANFE layout; the environment query falls back to the configuration while no module exists.
 */
#include "core/startup/DmNfe.h"

#include "core/cycle/ConfiguracaoImpressao.h"
#include "core/startup/IniFile.h"
#include "core/startup/Mensagem.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

TdmNfe* dmNfe = nullptr;

TdmNfe::TdmNfe() = default;

TdmNfe::~TdmNfe() {
  if (dmNfe == this) dmNfe = nullptr;
}

void TdmNfe::DataModuleCreate() {
  CarregarConfiguracao(RAVuZEv);
  ConfigurarNFe();
}

void TdmNfe::ConfigurarNFe() {
  // Any code but 1, such as 0 or 3, selects homologation.
  RAVuZEv.Ambiente = WebService.Ambiente == 1 ? TZUReTipoAmbiente::taProducao : TZUReTipoAmbiente::taHomologacao;
  TIniFile ini(ArquivoIni());
  std::string raiz = Trim(CaminhoLocal(ini.ReadString("Geral", "PathArquivos", "")));
  if (raiz.empty()) raiz = PastaPrograma();
  Geral.PathAplicativo = IncluirBarra(raiz) +
                         (RAVuZEv.Ambiente == TZUReTipoAmbiente::taHomologacao ? "arqs_homologacao" : "arqs_producao");
  // The environment and archive root are already set, so they stand even when the layout fails.
  try {
    ConfigurarDANFE();
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ATENÇÃO", TIconeMensagem::imAviso);
  }
}

int AmbienteNFe() {
  if (dmNfe) return dmNfe->RAVuZEv.Ambiente == TZUReTipoAmbiente::taProducao ? 1 : 2;
  return WebService.Ambiente == 1 ? 1 : 2;
}

}  // namespace tarvo
