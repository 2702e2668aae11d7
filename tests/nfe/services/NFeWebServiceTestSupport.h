#pragma once

// An NF-e component set up against the stand-in authority of tests/support: a service-address
// file of the test's own points every NF-e and NFC-e service of one state and environment at
// the stand-in (each service on a path of its own), the client certificate is the ICP-style
// test PFX, the stand-in's CA is the trusted bundle and the batch result waits a millisecond
// between queries (a test that counts the waits sets its own function).
//
//   TStandInServer& ws = ...;                 // one per test file
//   TTempFolder pasta;
//   auto c = NovoComponenteStandIn(pasta, ws);
//   ws.SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeStatusServico4", ret))});

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/WebServicesNFe.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "nfe/services/RAVuZEv.h"
#include "support/StandInServer.h"

namespace tarvo::nfe::teste {

// The NF-e namespace, as the messages of the stand-in tests write it.
inline const std::string kNsNFe = "http://www.portalfiscal.inf.br/nfe";

// The CNPJ of the ICP-style test certificate: the company of the stand-in tests.
inline const std::string kCNPJIcp = tarvo::teste::TTestCertificates::IcpCnpj;

// The service names of the address table, each answered on "/ws/" + name + ".asmx".
inline const std::vector<std::string>& ServicosStandIn() {
  static const std::vector<std::string> s = {
      "NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeRecepcao",  "NfeRetRecepcao",
      "NfeConsultaProtocolo", "NfeInutilizacao", "NfeConsultaCadastro", "RecepcaoEvento",
      "AdministrarCSCNFCe", "NFeDistribuicaoDFe", "EventoEPEC"};
  return s;
}

inline std::string CaminhoStandIn(const std::string& servico) { return "/ws/" + servico + ".asmx"; }

// A service-address file for the models NFe and NFCe of the states (and contingency authorities)
// given, in the environment given, at the layout versions 4.00 and 3.10, every address on the
// stand-in. The events also have their 1.00 key.
inline void EscreverTabelaServicos(const std::string& arquivo, const tarvo::teste::TStandInServer& ws,
                                   const std::vector<std::string>& ufs = {"SP"}, const std::string& ambiente = "H") {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  for (const char* modelo : {"NFe", "NFCe"})
    for (const std::string& uf : ufs) {
      f << "[" << modelo << "_" << uf << "_" << ambiente << "]\n";
      for (const std::string& s : ServicosStandIn()) {
        const std::string url = ws.URL(CaminhoStandIn(s));
        f << s << "_4.00=" << url << "\n" << s << "_3.10=" << url << "\n";
        if (s == "RecepcaoEvento" || s == "EventoEPEC") f << s << "_1.00=" << url << "\n";
        if (s == "NfeConsultaCadastro") f << s << "_2.00=" << url << "\n";
        if (s == "NFeDistribuicaoDFe") f << s << "_1.01=" << url << "\n";
        if (s == "AdministrarCSCNFCe") f << s << "_1.00=" << url << "\n";
      }
      // The NFC-e QR code and consultation addresses are printed, never called.
      if (std::string(modelo) == "NFCe")
        f << "URL-QRCode_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
             "URL-ConsultaNFCe_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
      f << "\n";
    }
}

// The answer envelope of an NF-e service: the result element (nfeResultMsg) in the operation's
// namespace around the message.
inline std::string EnvelopeRespostaNFe(const std::string& operacao, const std::string& mensagem,
                                       const std::string& elemento = "nfeResultMsg") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
         "<soap:Body><" + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" + operacao + "\">" + mensagem +
         "</" + elemento + "></soap:Body></soap:Envelope>";
}

// While it lives, the component sends under a calendar in which the authority takes batches of
// NF-e and NFC-e on any day, in both environments: the batch road's tests issue their notes the
// day they run, and the program's calendar takes only synchronous requests from 01/02/2027 on.
class TCalendarioDoLote {
public:
  explicit TCalendarioDoLote(TRAVuZEv& c) : FComponente(c), FAnterior(&c.Calendario()) {
    static const TCalendarioLeiautes calendario = TCalendarioLeiautes::Ler(
        "[NFe,NFCe Producao,Homologacao 2018-08-02]\nPacote = PL_010h_v1.03\n"
        "Fonte = teste da autorização em lote\n");
    c.SetCalendario(&calendario);
  }
  ~TCalendarioDoLote() { FComponente.SetCalendario(FAnterior); }
  TCalendarioDoLote(const TCalendarioDoLote&) = delete;
  TCalendarioDoLote& operator=(const TCalendarioDoLote&) = delete;

private:
  TRAVuZEv& FComponente;
  const TCalendarioLeiautes* FAnterior;
};

// A note of PreencherNota issued by the company of the ICP-style test certificate, added to the
// component's collection.
inline NotaFiscal* AdicionarNotaStandIn(TRAVuZEv& c, int nNF, int modelo = 55) {
  NotaFiscal* n = c.NotasFiscais().Add();
  PreencherNota(n->NFe(), modelo);
  n->NFe().Ide.nNF = nNF;
  n->NFe().Emit.CNPJCPF = tarvo::teste::TTestCertificates::IcpCnpj;
  return n;
}

// The NF-e component of NovoComponente, in homologation in SP, with the ICP-style test
// certificate, the stand-in's CA, a time-out of a few seconds and the address file of the
// stand-in; request and answer files (documents and envelopes) are saved under pasta/Docs.
inline std::unique_ptr<TRAVuZEv> NovoComponenteStandIn(const tarvo::teste::TTempFolder& pasta,
                                                       const tarvo::teste::TStandInServer& ws,
                                                       const std::vector<std::string>& ufs = {"SP"}) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  auto c = NovoComponente(pasta);
  const auto& certs = tarvo::teste::TTestCertificates::Get();
  TConfiguracoesNFe& cfg = c->Configuracoes();
  EscreverTabelaServicos(pasta.Path("servicos-standin.ini"), ws, ufs);
  cfg.Arquivos().SetIniServicos(pasta.Path("servicos-standin.ini"));
  cfg.WebServices().SetUF("SP");
  cfg.WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetTimeOut(30000);  // wide: an exchange takes seconds on a loaded machine
  cfg.WebServices().SetSalvar(true);
  cfg.Geral().SetSalvar(true);
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
  cfg.Certificados().SetSenha(certs.PfxPassword);
  c->SSL().SetArquivoCA(certs.CA());
  if (c->SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
    c->SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c->SSL()));
  // The batch result waits a millisecond between queries.
  c->WebServices().Retorno().SetAguardar([](unsigned) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  return c;
}

}  // namespace tarvo::nfe::teste
