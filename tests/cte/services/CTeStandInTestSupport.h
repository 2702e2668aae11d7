#pragma once

// A CT-e component set up against the stand-in authority of tests/support: a service-address
// file of the test's own points every CT-e service of SP homologation, for the four models and
// the layouts 3.00 and 4.00, at the stand-in (each service on a path of its own), the client
// certificate is the ICP-style test PFX, the stand-in's CA the trusted bundle, and the lot
// result's waits are recorded instead of slept.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cte/model/CTeXmlWriterTestSupport.h"
#include "cte/services/CTeRetRecepcao.h"
#include "cte/services/CTeServicesTestSupport.h"
#include "cte/services/WebServicesCTe.h"
#include "dfe/ssl/DFeSSL.h"
#include "support/StandInServer.h"

namespace tarvo::cte::teste {

// A road CT-e of the company of the test certificate, in homologation, with a valid numeric
// code: the document of the writer tests with its cargo and one referenced NF-e.
inline TCTe CTeRodoviario(int nCT = 1234) {
  TCTe c = Documento(TModeloCTe::moCTe);
  c.ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  c.ide.nCT = nCT;
  c.ide.cCT = 83920174;
  auto* q = c.infCTeNorm.infCarga.infQ.New();
  q->cUnid = TUnidMed::uKG;
  q->tpMed = "PESO BRUTO";
  q->qCarga = Currency::FromString("1500");
  c.infCTeNorm.infDoc.infNFe.New()->chave = "35240311222333000181550010000012341123456781";
  return c;
}

inline const std::vector<std::string>& ServicosCTeStandIn() {
  static const std::vector<std::string> s = {
      "CTeStatusServico", "CTeRecepcao", "CTeRetRecepcao",  "CTeConsultaProtocolo", "CTeRecepcaoSinc",
      "CTeRecepcaoOS",    "CTeRecepcaoGTVe", "CTeRecepcaoSimp", "RecepcaoEvento", "RecepcaoEventoAN",
      "CTeInutilizacao",  "CTeConsultaCadastro"};
  return s;
}

inline std::string CaminhoCTeStandIn(const std::string& servico) { return "/ws/" + servico + ".asmx"; }

inline void EscreverTabelaServicosCTe(const std::string& arquivo, const tarvo::teste::TStandInServer& ws) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  for (const char* modelo : {"CTe", "CTeOS", "GTVe", "CTeSimp"}) {
    f << "[" << modelo << "_SP_H]\n";
    for (const std::string& s : ServicosCTeStandIn()) {
      const std::string url = ws.URL(CaminhoCTeStandIn(s));
      f << s << "_4.00=" << url << "\n" << s << "_3.00=" << url << "\n";
    }
    // Printed on the DACTE, never called.
    f << "URL-QRCode=https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode\n\n";
  }
  // The national distribution, with its own version numbers.
  f << "[CTe_AN_H]\nCTeDistribuicaoDFe_1.00=" << ws.URL(CaminhoCTeStandIn("CTeDistribuicaoDFe")) << "\n\n";
}

// The answer envelope of a CT-e service: the result element around the message.
inline std::string EnvelopeRespostaCTe(const std::string& elemento, const std::string& mensagem) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap:Body><" + elemento + " xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/Servico\">" + mensagem + "</" +
         elemento + "></soap:Body></soap:Envelope>";
}

inline std::unique_ptr<TZUReCTe> NovoComponenteStandIn(const tarvo::teste::TTempFolder& pasta,
                                                       const tarvo::teste::TStandInServer& ws,
                                                       std::vector<unsigned>* esperas = nullptr) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  auto c = NovoComponente(pasta);
  const auto& certs = tarvo::teste::TTestCertificates::Get();
  TConfiguracoesCTe& cfg = c->Configuracoes();
  EscreverTabelaServicosCTe(pasta.Path("servicos-cte.ini"), ws);
  cfg.Arquivos().SetIniServicos(pasta.Path("servicos-cte.ini"));
  cfg.Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/cte/PL_CTe_400_RTC"));
  cfg.WebServices().SetUF("SP");
  cfg.WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetTimeOut(30000);  // wide: an exchange takes seconds on a loaded machine
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
  cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
  cfg.Certificados().SetSenha(certs.PfxPassword);
  c->SSL().SetArquivoCA(certs.CA());
  c->WebServices().Retorno().SetAguardar([esperas](unsigned ms) {
    if (esperas) esperas->push_back(ms);
  });
  return c;
}

}  // namespace tarvo::cte::teste
