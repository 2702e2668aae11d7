#pragma once

// The program's own NF-e component (dmNfe's) pointed at the stand-in authority: its address
// table, the test certificate and CA, the official schemas, and batch results fetched without
// waiting.

#include "nfe/services/NFeWebServiceTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

// The stand-in authority of the NF-e tests of the process.
inline TStandInServer& ServidorNFe() {
  static TStandInServer ws;
  return ws;
}

// The same over a service table already written (by a parent process whose stand-in it names),
// with the client certificate and the trusted CA given.
inline void ApontarParaServicos(nfe::TRAVuZEv& c, const std::string& pastaDocs, const std::string& servicos,
                                const std::string& pfx, const std::string& senha, const std::string& ca, int timeOut) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  nfe::TConfiguracoesNFe& cfg = c.Configuracoes();
  cfg.Arquivos().SetPathSalvar(pastaDocs);
  cfg.Arquivos().SetPathSchemas(::tarvo::teste::SharedPath("schemas/nfe/PL_010_V1.30"));
  cfg.Arquivos().SetIniServicos(servicos);
  cfg.WebServices().SetTimeOut(timeOut);
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Certificados().SetArquivoPFX(pfx);
  cfg.Certificados().SetSenha(senha);
  c.SSL().SetArquivoCA(ca);
  if (c.SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
    c.SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c.SSL()));
  c.WebServices().Retorno().SetAguardar([](unsigned) {});
}

inline void ApontarParaStandIn(nfe::TRAVuZEv& c, const TTempFolder& pasta, const TStandInServer& ws, int timeOut) {
  const auto& certs = TTestCertificates::Get();
  // The state's services and the virtual authority of RS, where the tax reform's events go.
  nfe::teste::EscreverTabelaServicos(pasta.Path("servicos.ini"), ws, {"SP", "SVRS"});
  ApontarParaServicos(c, pasta.Path("Docs"), pasta.Path("servicos.ini"), certs.IcpPfx(), certs.PfxPassword, certs.CA(),
                      timeOut);
}

}  // namespace tarvo::teste
