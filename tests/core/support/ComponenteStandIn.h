#pragma once

// The program's own NF-e component (dmNfe's) pointed at the stand-in authority: its address
// table, the test certificate and CA, the official schemas, and batch results fetched without
// waiting. Include it before any Qt header: Qt's "emit" macro would eat a name of the NF-e
// support header.

#include "nfe/services/NFeWebServiceTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

inline void ApontarParaStandIn(nfe::TRAVuZEv& c, const TTempFolder& pasta, const TStandInServer& ws, int timeOut) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  nfe::TConfiguracoesNFe& cfg = c.Configuracoes();
  const auto& certs = TTestCertificates::Get();
  nfe::teste::EscreverTabelaServicos(pasta.Path("servicos.ini"), ws);
  cfg.Arquivos().SetPathSalvar(pasta.Path("Docs"));
  cfg.Arquivos().SetPathSchemas(::tarvo::teste::SharedPath("schemas/nfe/PL_010_V1.30"));
  cfg.Arquivos().SetIniServicos(pasta.Path("servicos.ini"));
  cfg.WebServices().SetTimeOut(timeOut);
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
  cfg.Certificados().SetSenha(certs.PfxPassword);
  c.SSL().SetArquivoCA(certs.CA());
  if (c.SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
    c.SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c.SSL()));
  c.WebServices().Retorno().SetAguardar([](unsigned) {});
}

}  // namespace tarvo::teste
