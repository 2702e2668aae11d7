// geNFe, GovBr, Horus, ISSCuritiba and ISSNatal against the municipal stand-in: the layout's
// messages and signatures in each system's SOAP wrapper. Each provider's six operations with
// their request elements and actions (ISSCuritiba's in the SOAP 1.2 content type), the batch
// as recorded, the messages valid under the layout's schema and the signed ones verifying;
// the writers' rules; Horus's service named by the city's alias.

#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderHorus.h"

#include <algorithm>
#include <array>

#include "dfe/component/ZUReIniFile.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;
const std::string kNsCurtoAbrasf = "http://www.abrasf.org.br/nfse.xsd";

// One system: its row, the element its message travels in ("" for markup right inside the
// operation element), the batch's golden, the signed elements (as xmlsec1 names them) and, per
// operation in the order of the test, the request element's start and the action.
struct TSistemaSoap {
  C1 Classe;
  const char* Argumento;
  const char* Golden;
  const char* IdAtributo;
  std::vector<std::string> Assinados;  // the messages signed, by their root
  std::array<std::pair<const char*, const char*>, 6> Operacoes;
};

const TSistemaSoap kSistemasSoap[] = {
    {C1::TZUReNFSeProvidergeNFe,
     "inputXML",
     "genfe-enviar-lote.txt",
     "id",
     {"EnviarLoteRpsEnvio", "ConsultarSituacaoLoteRpsEnvio", "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio",
      "CancelarNfseEnvio"},
     {{{"<ns1:RecepcionarLoteRPSRequest xmlns:ns1=\"http://nfse.teste/ws\"><inputXML>", "http://nfse.teste/ws#RecepcionarLoteRPS"},
       {"<ns1:ConsultarLoteRpsRequest xmlns:ns1=\"http://nfse.teste/ws\"><inputXML>", "http://nfse.teste/ws#ConsultarLoteRps"},
       {"<ns1:ConsultarSituacaoLoteRpsRequest xmlns:ns1=\"http://nfse.teste/ws\"><inputXML>",
        "http://nfse.teste/ws#ConsultarSituacaoLoteRps"},
       {"<ns1:ConsultarNfseRpsRequest xmlns:ns1=\"http://nfse.teste/ws\"><inputXML>", "http://nfse.teste/ws#ConsultarNfseRps"},
       {"<ns1:ConsultarNfseRequest xmlns:ns1=\"http://nfse.teste/ws\"><inputXML>", "http://nfse.teste/ws#ConsultarNfse"},
       {"<ns1:CancelarNfseRequest xmlns:ns1=\"http://nfse.teste/ws\"><inputXML>", "http://nfse.teste/ws#CancelarNfse"}}}},
    {C1::TZUReNFSeProviderGovBr,
     "tem:xmlEnvio",
     "govbr-enviar-lote.txt",
     "id",
     {"CancelarNfseEnvio"},
     {{{"<tem:RecepcionarLoteRps><tem:xmlEnvio>", "http://nfse.teste/ws/INFSEGeracao/RecepcionarLoteRps"},
       {"<tem:ConsultarLoteRps><tem:xmlEnvio>", "http://nfse.teste/ws/INFSEConsultas/ConsultarLoteRps"},
       {"<tem:ConsultarSituacaoLoteRps><tem:xmlEnvio>", "http://nfse.teste/ws/INFSEConsultas/ConsultarSituacaoLoteRps"},
       {"<tem:ConsultarNfsePorRps><tem:xmlEnvio>", "http://nfse.teste/ws/INFSEConsultas/ConsultarNfsePorRps"},
       {"<tem:ConsultarNfse><tem:xmlEnvio>", "http://nfse.teste/ws/INFSEConsultas/ConsultarNfse"},
       {"<tem:CancelarNfse><tem:xmlEnvio>", "http://nfse.teste/ws/INFSEGeracao/CancelarNfse"}}}},
    {C1::TZUReNFSeProviderHorus,
     "xml",
     "horus-enviar-lote.txt",
     "Id",
     {},
     {{{"<ser:EnviarLoteRpsEnvio><xml>", "http://teste.0.0.1/service?wsdl#EnviarLoteRpsEnvio"},
       {"<ser:ConsultarLoteRpsEnvio><xml>", "http://teste.0.0.1/service?wsdl#ConsultarLoteRpsEnvio"},
       {"<ser:ConsultarSituacaoLoteRpsEnvio><xml>", "http://teste.0.0.1/service?wsdl#ConsultarSituacaoLoteRpsEnvio"},
       {"<ser:ConsultarNfseRpsEnvio><xml>", "http://teste.0.0.1/service?wsdl#ConsultarNfseRpsEnvio"},
       {"<ser:ConsultarNfseEnvio><xml>", "http://teste.0.0.1/service?wsdl#ConsultarNfseEnvio"},
       {"<ser:CancelarNfseEnvio><xml>", "http://teste.0.0.1/service?wsdl#CancelarNfseEnvio"}}}},
    {C1::TZUReNFSeProviderISSCuritiba,
     "",
     "isscuritiba-enviar-lote.txt",
     "id",
     {"EnviarLoteRpsEnvio"},
     {{{"<RecepcionarLoteRps xmlns=\"http://nfse.teste/ws\"><EnviarLoteRpsEnvio", "http://nfse.teste/ws/RecepcionarLoteRps"},
       {"<ConsultarLoteRps xmlns=\"http://nfse.teste/ws\"><ConsultarLoteRpsEnvio", "http://nfse.teste/ws/ConsultarLoteRps"},
       {"<ConsultarSituacaoLoteRps xmlns=\"http://nfse.teste/ws\"><ConsultarSituacaoLoteRpsEnvio",
        "http://nfse.teste/ws/ConsultarSituacaoLoteRps"},
       {"<ConsultarNfsePorRps xmlns=\"http://nfse.teste/ws\"><ConsultarNfseRpsEnvio",
        "http://nfse.teste/ws/ConsultarNfsePorRps"},
       {"<ConsultarNfse xmlns=\"http://nfse.teste/ws\"><ConsultarNfseEnvio", "http://nfse.teste/ws/ConsultarNfse"},
       {"<CancelarNfse xmlns=\"http://nfse.teste/ws\"><CancelarNfseEnvio", "http://nfse.teste/ws/CancelarNfse"}}}},
    {C1::TZUReNFSeProviderISSNatal,
     "nfseDadosMsg",
     "issnatal-enviar-lote.txt",
     "Id",
     {"EnviarLoteRpsEnvio", "CancelarNfseEnvio"},
     {{{"<wsn:RecepcionarLoteRpsRequest><nfseCabecMsg>", ""},
       {"<wsn:ConsultarLoteRpsRequest><nfseCabecMsg>", ""},
       {"<wsn:ConsultarSituacaoLoteRpsRequest><nfseCabecMsg>", ""},
       {"<wsn:ConsultarNfsePorRpsRequest><nfseCabecMsg>", ""},
       {"<wsn:ConsultarNfseRequest><nfseCabecMsg>", ""},
       {"<wsn:CancelarNfseRequest><nfseCabecMsg>", ""}}}},
};

class SoapPropriaAbrasf1Test : public LinhaAbrasf1Test {
protected:
  // The data message of a recorded request of the system.
  static std::string MensagemDoPedido(const TSistemaSoap& s, const tarvo::teste::TRecordedRequest& r,
                                      const std::string& raiz) {
    return *s.Argumento ? ArgumentoDoPedido(r, s.Argumento) : TrechoDoElemento(r.Body, raiz);
  }
};

// Each system's six operations: the request element and the action of each, each request as
// recorded, the messages valid under the layout's schema where it has a place for what they
// carry, and each signature verifying.
TEST_F(SoapPropriaAbrasf1Test, OperacoesDeCadaSistema) {
  const char* goldens[] = {"enviar-lote.txt",        "consultar-lote.txt", "consultar-situacao.txt",
                           "consultar-nfse-rps.txt", "consultar-nfse.txt", "cancelar.txt"};
  const char* raizes[] = {"EnviarLoteRpsEnvio",    "ConsultarLoteRpsEnvio", "ConsultarSituacaoLoteRpsEnvio",
                          "ConsultarNfseRpsEnvio", "ConsultarNfseEnvio",    "CancelarNfseEnvio"};
  for (const TSistemaSoap& s : kSistemasSoap) {
    SCOPED_TRACE(s.Golden);
    NovoNaLinha(s.Classe);
    // The signed queries and cancellations have no place for their signature in the general
    // schema, which each system's own schema gives: checked here one by one below.
    C->P().ConfigSchemas().Validar = false;
    NovaNota(Notas(), "1");
    // The short namespace's schema knows the nature codes 1 to 6 only.
    if (s.Classe == C1::TZUReNFSeProviderHorus) Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
    const TScriptedAnswer qualquer =
        s.Classe == C1::TZUReNFSeProviderISSCuritiba ? TRespostaMunicipal::Soap12("<r/>") : TRespostaMunicipal::Soap11("<r/>");
    Responder({qualquer, qualquer, qualquer, qualquer, qualquer, qualquer});
    Emitir("7");
    ConsultarLote();
    ConsultarSituacao();
    ConsultarRps("15");
    ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; });
    Cancelar("123", "1");
    ASSERT_EQ(Servidor->RequestCount(), 6u);
    const std::string sistema = std::string(s.Golden).substr(0, std::string(s.Golden).find("-enviar-lote"));
    for (std::size_t i = 0; i < 6; ++i) {
      const auto req = Servidor->Request(i);
      SCOPED_TRACE(raizes[i]);
      ConferirGolden(req, sistema + "-" + goldens[i]);
      EXPECT_NE(req.Body.find(s.Operacoes[i].first), std::string::npos) << req.Body;
      const std::string mensagem = MensagemDoPedido(s, req, raizes[i]);
      ASSERT_FALSE(mensagem.empty()) << req.Body;
      if (s.Classe == C1::TZUReNFSeProviderISSCuritiba) {
        EXPECT_EQ(req.Header("Content-Type").value_or(""),
                  std::string("application/soap+xml;action=\"") + s.Operacoes[i].second + "\"; charset=utf-8");
      } else {
        EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), s.Operacoes[i].second);
      }
      const bool assinado = std::find(s.Assinados.begin(), s.Assinados.end(), raizes[i]) != s.Assinados.end();
      const std::string ns = s.Classe == C1::TZUReNFSeProviderHorus ? kNsCurtoAbrasf : kNsAbrasf1;
      if (assinado) {
        EXPECT_EQ(VerificarAssinatura(mensagem, "/*/*[local-name()='Signature'] | //*[local-name()='Pedido']/*[local-name()='Signature']",
                                      s.IdAtributo, {ns + ":LoteRps", ns + ":InfPedidoCancelamento", ns + ":InfRps"}),
                  "")
            << mensagem;
      }
      // ISSNatal names its Ids "Id", which the general schema does not take.
      if ((!assinado || i == 0) && s.Classe != C1::TZUReNFSeProviderISSNatal) {
        const std::string xsd = s.Classe == C1::TZUReNFSeProviderHorus
                                    ? tarvo::teste::SharedPath("schemas/nfse/bhiss-1.00/nfse.xsd")
                                    : Xsd();
        EXPECT_EQ(ErrosDeSchema(mensagem, xsd), "") << mensagem;
      }
    }
  }
}

// The settings each row changes from the family's.
TEST_F(SoapPropriaAbrasf1Test, ConfiguracaoDasLinhas) {
  using A = TAssinarNFSe;
  const struct {
    C1 Classe;
    const char* Identificador;
    bool CertificadoHttp;
    unsigned Assinados;
    const char* NameSpace;
    const char* Versao;
    const char* AtribVerLote;
  } casos[] = {
      {C1::TZUReNFSeProvidergeNFe, "id", false,
       A::LoteRps | A::ConsultarSituacao | A::ConsultarLote | A::ConsultarNFSeRps | A::CancelarNFSe, kNamespaceAbrasf1,
       "1.00", ""},
      {C1::TZUReNFSeProviderGovBr, "id", false, A::Rps | A::CancelarNFSe, kNamespaceAbrasf1, "1.00", ""},
      {C1::TZUReNFSeProviderHorus, "Id", true, A::Nada, "http://www.abrasf.org.br/nfse.xsd", "1.00", "versao"},
      {C1::TZUReNFSeProviderISSCuritiba, "id", true, A::LoteRps, kNamespaceAbrasf1, "1.00", ""},
      {C1::TZUReNFSeProviderISSNatal, "Id", true, A::Rps | A::LoteRps | A::CancelarNFSe, kNamespaceAbrasf1, "1", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.Classe));
    NovoNaLinha(caso.Classe);
    const TZUReNFSeXProvider& p = C->P();
    EXPECT_EQ(p.ConfigGeral().Identificador, caso.Identificador);
    EXPECT_EQ(p.ConfigGeral().UseCertificateHTTP, caso.CertificadoHttp);
    TConfigAssinar esperado;
    esperado.DefinirMensagens(caso.Assinados);
    const TConfigAssinar& a = p.ConfigAssinar();
    EXPECT_EQ(a.Rps, esperado.Rps);
    EXPECT_EQ(a.LoteRps, esperado.LoteRps);
    EXPECT_EQ(a.ConsultarSituacao, esperado.ConsultarSituacao);
    EXPECT_EQ(a.ConsultarLote, esperado.ConsultarLote);
    EXPECT_EQ(a.ConsultarNFSeRps, esperado.ConsultarNFSeRps);
    EXPECT_EQ(a.ConsultarNFSe, esperado.ConsultarNFSe);
    EXPECT_EQ(a.CancelarNFSe, esperado.CancelarNFSe);
    EXPECT_EQ(p.ConfigMsgDados().LoteRps.xmlns, caso.NameSpace);
    EXPECT_EQ(p.ConfigWebServices().VersaoDados, caso.Versao);
    EXPECT_EQ(p.ConfigWebServices().VersaoAtrib, caso.Versao);
    EXPECT_EQ(p.ConfigWebServices().AtribVerLote, caso.AtribVerLote);
  }
}

// The writers' rules of the three systems that have them.
TEST_F(SoapPropriaAbrasf1Test, RegrasDosEscritores) {
  const struct {
    C1 Classe;
    std::vector<std::string> Presentes;  // in this order
    std::vector<std::string> Ausentes;
  } casos[] = {
      // The rate always; the withheld ISS after the net value only.
      {C1::TZUReNFSeProviderGovBr,
       {"<ValorIss>", "<Aliquota>0.0000</Aliquota>", "<ValorLiquidoNfse>95.00</ValorLiquidoNfse>",
        "<ValorIssRetido>5.00</ValorIssRetido>"},
       {"</ValorIss><ValorIssRetido>"}},
      // The service item as digits, the rate as a fraction whatever the city says.
      {C1::TZUReNFSeProviderISSCuritiba,
       {"<Aliquota>0.0500</Aliquota>", "<ItemListaServico>0101</ItemListaServico>"},
       {"1.01"}},
      // The calculation base always, the rate as a fraction.
      {C1::TZUReNFSeProviderISSNatal,
       {"<BaseCalculo>0.00</BaseCalculo>", "<Aliquota>0.0500</Aliquota>", "<ItemListaServico>01.01</ItemListaServico>"},
       {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.Classe));
    NovoNaLinha(caso.Classe);
    C->P().ConfigGeral().Params().SetAsString("NaoDividir100:");
    NovaNota(Notas(), "1");
    TValores& v = Notas().Items(0)->NFSe().Servico.Valores;
    if (caso.Classe == C1::TZUReNFSeProviderGovBr) {
      v.ValorIss = 5;
      v.ValorIssRetido = 5;
      v.ValorLiquidoNfse = 95;
    } else {
      v.Aliquota = 5;
    }
    const std::string xml = Notas().Items(0)->GerarXML();
    std::size_t depois = 0;
    for (const std::string& p : caso.Presentes) {
      const std::size_t i = xml.find(p, depois);
      EXPECT_NE(i, std::string::npos) << p << "\n" << xml;
      if (i != std::string::npos) depois = i;
    }
    for (const std::string& a : caso.Ausentes) EXPECT_EQ(xml.find(a), std::string::npos) << a << "\n" << xml;
  }
}

// ISSNatal's header states version 1; GovBr signs each RPS of its batch.
TEST_F(SoapPropriaAbrasf1Test, CabecalhoDeNatalERpsAssinadosDeGovBr) {
  NovoNaLinha(C1::TZUReNFSeProviderISSNatal);
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  ConsultarSituacao();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(ArgumentoDoPedido(Servidor->Request(0), "nfseCabecMsg"),
            "<cabecalho versao=\"1\" xmlns=\"" + kNsAbrasf1 + "\"><versaoDados>1</versaoDados></cabecalho>");

  NovoNaLinha(C1::TZUReNFSeProviderGovBr);
  for (const char* n : {"1", "2"}) {
    NovaNota(Notas(), n);
  }
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Emitir("7");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  const std::string lote = ArgumentoDoPedido(Servidor->Request(0), "tem:xmlEnvio");
  EXPECT_EQ(ErrosDeSchema(lote, Xsd()), "");
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(VerificarAssinatura(lote, "(//*[local-name()='Rps'])[" + std::to_string(i) + "]/*[local-name()='Signature']"),
              "");
  }
}

// Horus's service is named by the alias: "teste" in homologation whatever the city says, the
// city's AliasCidade in production; a production city without one is refused before any call.
TEST_F(SoapPropriaAbrasf1Test, HorusPeloAliasDaCidade) {
  const struct {
    const char* Nome;
    bool Producao;
    const char* Params;
    std::string Acao;  // of the batch query; empty: refused
  } casos[] = {
      {"homologação", false, "AliasCidade:fronteira", "http://teste.0.0.1/service?wsdl#ConsultarLoteRpsEnvio"},
      {"produção", true, "AliasCidade:fronteira", "http://fronteira.0.0.1/service?wsdl#ConsultarLoteRpsEnvio"},
      {"produção sem alias", true, "", ""},
      {"produção, alias que não nomeia um host", true, "AliasCidade:a/b", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(C1::TZUReNFSeProviderHorus, "bhiss-1.00");
    if (caso.Producao) {
      C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
      TZUReIniFile ini;
      ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/nfse") + "\n");
      C->P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
    }
    C->P().ConfigGeral().Params().SetAsString(caso.Params);
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    auto& r = ConsultarLote();
    if (caso.Acao.empty()) {
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("AliasCidade"), std::string::npos);
      continue;
    }
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), caso.Acao);
    const std::string ns = caso.Acao.substr(0, caso.Acao.find('#'));
    EXPECT_NE(req.Body.find("xmlns:ser=\"" + ns + "\""), std::string::npos) << req.Body;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
