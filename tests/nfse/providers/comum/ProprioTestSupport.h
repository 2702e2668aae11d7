#pragma once

// The settings every own-layout provider's component takes against the municipal stand-in:
// the folders of the test, every file saved, accents kept, homologation, the TLS back-ends and
// the stand-in's CA, the test PFX for a provider that signs or presents it.

#include <cstdlib>

#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

inline void ConfigurarComponenteProprio(TZUReNFSeX& c, const tarvo::teste::TTempFolder& pasta) {
  TConfiguracoesNFSe& cfg = c.Configuracoes();
  cfg.Arquivos().SetPathSalvar(pasta.Path("salvar"));
  cfg.Arquivos().SetPathNFSe(pasta.Path("nfse"));
  cfg.Arquivos().SetSalvar(true);
  cfg.Geral().SetSalvar(true);
  cfg.Geral().SetRetirarAcentos(false);
  cfg.WebServices().SetSalvar(true);
  LigarAoStandIn(c);
  c.SetAguardar([](unsigned) {});
}

}  // namespace tarvo::nfse::teste
