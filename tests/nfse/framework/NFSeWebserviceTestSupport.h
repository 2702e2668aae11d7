#pragma once

// A component whose provider is a small family of the tests' own against the municipal
// stand-in: the provider's row (the envelope variant and the operations) is the test's, the
// city's homologation addresses point at the stand-in, the client certificate is the test PFX
// and the stand-in's CA the trusted bundle. The provider's steps are lambdas the test sets.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/component/ZUReIniFile.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "support/StandInMunicipal.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

class TProvedorTeste : public TZUReNFSeXProvider {
public:
  using TZUReNFSeXProvider::TZUReNFSeXProvider;
  using TZUReNFSeXProvider::AssinarRpsDoEnvio;
  using TZUReNFSeXProvider::GerarIdCancelamento;
  using TZUReNFSeXProvider::GerarIdLote;
  using TZUReNFSeXProvider::PrepararRpsParaLote;

  // The message every Preparar… step puts in ArquivoEnvio, and the steps' own work.
  std::string Mensagem = "<Lote><Numero>1</Numero></Lote>";
  std::function<void(TNFSeWebserviceResponse&)> AoPreparar;
  std::function<void(TNFSeWebserviceResponse&)> AoTratar;
  std::vector<std::string> Passos;  // the steps run, in order

  void Preparar(TNFSeWebserviceResponse& R, const char* passo) {
    Passos.push_back(passo);
    R.ArquivoEnvio = Mensagem;
    if (AoPreparar) AoPreparar(R);
  }
  void Tratar(TNFSeWebserviceResponse& R, const char* passo) {
    Passos.push_back(passo);
    if (AoTratar) AoTratar(R);
  }

protected:
  void PrepararEmitir(TNFSeEmiteResponse& R) override { Preparar(R, "PrepararEmitir"); }
  void TratarRetornoEmitir(TNFSeEmiteResponse& R) override { Tratar(R, "TratarRetornoEmitir"); }
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) override { Preparar(R, "PrepararConsultarSituacao"); }
  void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) override {
    Tratar(R, "TratarRetornoConsultarSituacao");
  }
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override { Preparar(R, "PrepararConsultarLinkNFSe"); }
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    Tratar(R, "TratarRetornoConsultarLinkNFSe");
  }
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) override {
    Preparar(R, "PrepararConsultarNFSe");
    if (R.InfConsultaNFSe.tpConsulta == TtpConsulta::tcPorPeriodo) R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  }
  void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) override { Tratar(R, "TratarRetornoConsultarNFSe"); }
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) override {
    Preparar(R, "PrepararCancelarNFSe");
    R.ArquivoEnvio = "<p:CancelarNfseEnvio xmlns:p=\"urn:t\"><Pedido>" + R.InfCancelamento.NumeroNFSe +
                     "</Pedido></p:CancelarNfseEnvio>";
  }
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) override { Tratar(R, "TratarRetornoCancelarNFSe"); }
  void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) override {
    Preparar(R, "PrepararSubstituirNFSe");
    R.ArquivoEnvio = "<SubstituirNfseEnvio>" + R.PedCanc + "</SubstituirNfseEnvio>";
  }
  void TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) override { Tratar(R, "TratarRetornoSubstituirNFSe"); }
};

class TComponenteTeste : public TZUReNFSeX {
public:
  TProvedorTeste* Provedor() const { return static_cast<TProvedorTeste*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return std::make_unique<TProvedorTeste>(this); }
};

// The homologation addresses of a city, every operation at one address, with its SOAP action
// root and namespace.
// A system's SOAP 1.1 answer: the message (escaped, or as markup) inside one element of the
// operation's answer element, in the stand-in's service namespace.
inline tarvo::teste::TScriptedAnswer RespostaNoElemento(const std::string& operacao, const std::string& elemento,
                                                        const std::string& mensagem, bool escapada = true) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"http://nfse.teste/ws\"><" +
                                                  elemento + ">" + (escapada ? EscaparValorXml(mensagem) : mensagem) +
                                                  "</" + elemento + "></ns1:" + operacao + "Response>");
}

inline void CarregarEnderecos(TZUReNFSeXProvider& p, const std::string& url) {
  TZUReIniFile ini;
  ini.SetText("[9999999]\nHomRecepcionar=" + url + "\nHomSoapAction=http://nfse.teste/acao/\nHomNameSpace=http://nfse.teste/ws\n");
  p.ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
  p.ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
  p.ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
}

// The component set to talk to a stand-in on this machine: no proxy taken from the
// environment, homologation, a time-out wide enough for a loaded machine, the OpenSSL
// back-ends, the test PFX as client certificate and the stand-in's CA as the trusted bundle.
inline void LigarAoStandIn(TZUReNFSeX& c) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  const auto& certs = tarvo::teste::TTestCertificates::Get();
  TConfiguracoesNFSe& cfg = c.Configuracoes();
  cfg.WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetTimeOut(30000);
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpWinHttp);
  cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
  cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
  cfg.Certificados().SetSenha(certs.PfxPassword);
  c.SSL().SetArquivoCA(certs.CA());
}

inline std::unique_ptr<TComponenteTeste> NovoComponenteMunicipal(const tarvo::teste::TTempFolder& pasta,
                                                                 const std::string& url,
                                                                 const TServicoWSNFSe* servico) {
  auto c = TZUReDFe::Criar<TComponenteTeste>();
  TConfiguracoesNFSe& cfg = c->Configuracoes();
  cfg.Arquivos().SetPathSalvar(pasta.Path("salvar"));
  cfg.Arquivos().SetPathSchemas(pasta.Path("schemas"));
  cfg.Geral().SetSalvar(true);
  cfg.WebServices().SetSalvar(true);
  LigarAoStandIn(*c);
  c->SetProvider();
  TProvedorTeste& p = *c->Provedor();
  p.ConfigGeral().UseCertificateHTTP = true;
  p.ConfigGeral().Identificador = "Id";
  p.SetServicoWS(servico);
  CarregarEnderecos(p, url);
  c->SetAguardar([](unsigned) {});
  return c;
}

// The row of a provider of the tests: every operation the template calls, with the SOAP action
// of the city's table, a request element in the city's namespace and the answer's element.
inline TServicoWSNFSe ServicoTeste(TEnvelopeNFSe envelope) {
  TServicoWSNFSe s;
  s.Envelope = envelope;
  const bool soap = envelope == TEnvelopeNFSe::enSoap11 || envelope == TEnvelopeNFSe::enSoap12;
  if (soap) s.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
  auto op = [&](TMetodo m, const std::string& nome) {
    TOperacaoWSNFSe o;
    o.Metodo = m;
    o.SoapAction = "{SoapAction}" + nome;
    if (soap) {
      o.Elemento = "ws:" + nome + "Request";
      o.ElementoCabecalho = "nfseCabecMsg";
      o.ElementoDados = "nfseDadosMsg";
      o.Dados = TDadosMsgNFSe::dmCDATA;
      o.TagsRetorno = {"outputXML"};  // below the answer element, the root of the Body
    }
    return o;
  };
  s.Operacoes = {op(TMetodo::tmRecepcionar, "RecepcionarLoteRps"),
                 op(TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps"),
                 op(TMetodo::tmConsultarLinkNFSe, "ConsultarLinkNfse"),
                 op(TMetodo::tmConsultarNFSe, "ConsultarNfse"),
                 op(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa"),
                 op(TMetodo::tmCancelarNFSe, "CancelarNfse"),
                 op(TMetodo::tmSubstituirNFSe, "SubstituirNfse"),
                 op(TMetodo::tmGerar, "GerarNfse")};
  return s;
}

}  // namespace tarvo::nfse::teste
