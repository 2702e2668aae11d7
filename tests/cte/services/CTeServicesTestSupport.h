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

// The CT-e namespace, as the messages of the tests write it.
inline const std::string kNsCTe = "http://www.portalfiscal.inf.br/cte";

// A CT-e key of the company of the test certificate (kPfx).
inline constexpr const char* kChaveCertificado = "35250906157250000116570010000001231000001230";
// A valid key of the company of the ICP-style test certificate of the stand-in (CNPJ
// 11.222.333/0001-81), model 57, series 1, number 1234.
inline const std::string kChaveIcp = "35240311222333000181570010000012341839201745";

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

// Whether xmlsec1 accepts the signature of the element that carries the Id (infCte, infEvento).
inline bool XmlsecVerifica(const std::string& xml, const std::string& elemento = "infCte") {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  return Executar("xmlsec1 --verify --insecure --id-attr:Id " + elemento + " '" + arquivo + "' >/dev/null 2>&1") == 0;
}

inline void CarregarCertificado(TZUReCTe& c) {
  c.Configuracoes().Geral().SetSSLLib(libOpenSSL);
  c.Configuracoes().Certificados().SetArquivoPFX(tarvo::teste::SharedPath(kPfx));
  c.Configuracoes().Certificados().SetSenha(kSenhaPfx);
}

}  // namespace tarvo::cte::teste
