#pragma once

#include <memory>
#include <string>

#include "cte/services/ZUReCTe.h"
#include "dfe/base/Secret.h"
#include "dfe/component/ZUReDFe.h"
#include "support/Comando.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::cte::teste {

inline std::string FixtureServicos(const std::string& nome) {
  return tarvo::teste::SourceDir() + "/tests/cte/services/fixtures/" + nome;
}

inline const char* kPfx = "fixtures/certs/cnpj-06157250000116.pfx";
inline const char* kSenhaPfx = "minhasenha";

// Runs a command line of the test's own making; see tarvo::teste::ExecutarComando.
inline int Executar(const std::string& comando, std::string* saida = nullptr) {
  return tarvo::teste::ExecutarComando(comando, saida);
}

// A CT-e component whose folders and key file live in the test's own temporary folder, with the
// embedded service table and the CT-e 4.00 schemas.
inline std::unique_ptr<TZUReCTe> NovoComponente(const tarvo::teste::TTempFolder& pasta) {
  DefinirArquivoChaveSegredos(pasta.Path("Tarvo.key"));
  auto c = TZUReDFe::Criar<TZUReCTe>();
  c->Configuracoes().Arquivos().SetPathSalvar(pasta.Path("Docs"));
  c->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/cte/PL_CTe_400"));
  c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("sem-tabela.ini"));
  return c;
}

inline void CarregarCertificado(TZUReCTe& c) {
  c.Configuracoes().Geral().SetSSLLib(libOpenSSL);
  c.Configuracoes().Certificados().SetArquivoPFX(tarvo::teste::SharedPath(kPfx));
  c.Configuracoes().Certificados().SetSenha(kSenhaPfx);
}

}  // namespace tarvo::cte::teste
