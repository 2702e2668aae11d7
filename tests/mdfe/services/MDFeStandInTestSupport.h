#pragma once

// An MDF-e component set up against the stand-in authority of tests/support: a service-address
// file of the test's own points every MDF-e service of SP homologation at the stand-in (each on
// a path of its own), the client certificate is the ICP-style test PFX and the stand-in's CA the
// trusted bundle; the schemas are the shared packages, found through the calendar.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/Secret.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/ssl/DFeSSL.h"
#include "mdfe/model/MDFeTestSupport.h"
#include "mdfe/services/Manifestos.h"
#include "mdfe/services/WebServicesMDFe.h"
#include "mdfe/services/ZUReMDFe.h"
#include "support/StandInServer.h"

namespace tarvo::mdfe::teste {

inline const std::vector<std::string>& ServicosMDFeStandIn() {
  static const std::vector<std::string> s = {"MDFeStatusServico", "MDFeRecepcaoSinc", "MDFeRetRecepcao",
                                             "MDFeConsulta",      "MDFeConsNaoEnc",   "MDFeRecepcaoEvento"};
  return s;
}

inline std::string CaminhoMDFeStandIn(const std::string& servico) { return "/ws/" + servico + ".asmx"; }

inline void EscreverTabelaServicosMDFe(const std::string& arquivo, const tarvo::teste::TStandInServer& ws) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f << "[MDFe_SVRS_H]\n";
  for (const std::string& s : ServicosMDFeStandIn()) f << s << "_3.00=" << ws.URL(CaminhoMDFeStandIn(s)) << "\n";
  f << "MDFeDistribuicaoDFe_1.00=" << ws.URL(CaminhoMDFeStandIn("MDFeDistribuicaoDFe")) << "\n";
  f << "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n\n[MDFe_SP_H]\nUsar=MDFe_SVRS_H\n";
}

// The answer envelope of an MDF-e service: the result element around the message.
inline std::string EnvelopeRespostaMDFe(const std::string& servico, const std::string& metodo,
                                        const std::string& mensagem) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap:Body><" + metodo + "Result xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/" + servico + "\">" +
         mensagem + "</" + metodo + "Result></soap:Body></soap:Envelope>";
}

// A component already made (the program's data module) pointed at the stand-in: its service
// table, certificate, trusted bundle, schemas, SP homologation.
inline void ApontarMDFeParaStandIn(TZUReMDFe& c, const std::string& pasta, const tarvo::teste::TStandInServer& ws) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  const auto& certs = tarvo::teste::TTestCertificates::Get();
  TConfiguracoesMDFe& cfg = c.Configuracoes();
  cfg.Arquivos().SetPathSalvar(pasta + "/Docs");
  EscreverTabelaServicosMDFe(pasta + "/servicos-mdfe.ini", ws);
  cfg.Arquivos().SetIniServicos(pasta + "/servicos-mdfe.ini");
  cfg.Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas"));
  cfg.WebServices().SetUF("SP");
  cfg.WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetTimeOut(30000);
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
  cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
  cfg.Certificados().SetSenha(certs.PfxPassword);
  c.SSL().SetArquivoCA(certs.CA());
}

inline std::unique_ptr<TZUReMDFe> NovoComponenteStandIn(const tarvo::teste::TTempFolder& pasta,
                                                        const tarvo::teste::TStandInServer& ws) {
  DefinirArquivoChaveSegredos(pasta.Path("Tarvo.key"));
  auto c = TZUReDFe::Criar<TZUReMDFe>();
  ApontarMDFeParaStandIn(*c, pasta.Path("."), ws);
  return c;
}

// The stand-in authority of the transport documents that answers from what it is sent
// (autoridade_transporte_standin.py): CT-e authorisation and the MDF-e services.
inline tarvo::teste::TStandInOptions AutoridadeTransporte() {
  tarvo::teste::TStandInOptions o;
  o.Script = tarvo::teste::SourceDir() + "/tests/mdfe/services/autoridade_transporte_standin.py";
  return o;
}

// A road manifest of the company of the stand-in's client certificate.
inline TMDFe RodoviarioIcp() {
  TMDFe m = Rodoviario();
  m.emit.CNPJCPF = tarvo::teste::TTestCertificates::IcpCnpj;
  return m;
}

// xmlsec1's verdict on a signature, with the certificate the document carries.
inline bool XmlsecVerificaPeloDocumento(const std::string& xml, const std::string& elemento) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  return tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id " + elemento + " '" + arquivo + "'") == 0;
}

// The manifest the request carried: the body's Base64 of the compressed MDFe.
inline std::string ManifestoDoPedido(const std::string& corpo) {
  const std::string abre = "<mdfeDadosMsg";
  std::size_t ini = corpo.find(abre);
  if (ini == std::string::npos) return {};
  ini = corpo.find('>', ini) + 1;
  const std::size_t fim = corpo.find("</mdfeDadosMsg>", ini);
  return DescompactarDados(DecodeBase64(corpo.substr(ini, fim - ini)));
}

}  // namespace tarvo::mdfe::teste
