#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "dfe/base/Secret.h"
#include "dfe/component/ZUReDFe.h"
#include "nfe/services/RAVuZEv.h"
#include "support/StandInServer.h"

namespace tarvo::nfe::teste {

inline std::string Compartilhado(const std::string& caminho) { return std::string(TARVO_SHARED_DIR) + "/" + caminho; }

inline const char* kPfx = "fixtures/certs/cnpj-06157250000116.pfx";
inline const char* kSenhaPfx = "minhasenha";
inline const char* kCNPJCertificado = "06157250000116";

// Runs a command line of the test's own making (through the shell) and gives its exit status;
// the standard output goes to saida when given.
inline int Executar(const std::string& comando, std::string* saida = nullptr) {
  FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (saida) *saida = out;
  return rc;
}

// The upper-case SHA-1 of the bytes, as openssl computes it.
inline std::string Sha1Openssl(const tarvo::test::TTempFolder& pasta, const std::string& bytes) {
  const std::string arq = pasta.Path("hash-entrada.bin");
  tarvo::test::WriteTestFile(arq, bytes);
  std::string out;
  if (Executar("openssl dgst -sha1 -r '" + arq + "'", &out) != 0) return "falhou: " + out;
  std::string hex = out.substr(0, out.find(' '));
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// An NF-e component whose folders and key file live in the test's own temporary folder.
inline std::unique_ptr<TRAVuZEv> NovoComponente(const tarvo::test::TTempFolder& pasta) {
  DefinirArquivoChaveSegredos(pasta.Path("Tarvo.key"));
  auto c = TZUReDFe::Criar<TRAVuZEv>();
  c->Configuracoes().Arquivos().SetPathSalvar(pasta.Path("Docs"));
  c->Configuracoes().Arquivos().SetPathSchemas(Compartilhado("schemas/nfe/PL_010_V1.30"));
  c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("sem-tabela.ini"));
  return c;
}

// The test certificate loaded through the configuration.
inline void CarregarCertificado(TRAVuZEv& c) {
  c.Configuracoes().Geral().SetSSLLib(libOpenSSL);
  c.Configuracoes().Certificados().SetArquivoPFX(Compartilhado(kPfx));
  c.Configuracoes().Certificados().SetSenha(kSenhaPfx);
}

}  // namespace tarvo::nfe::teste
