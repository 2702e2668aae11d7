// Tinus and SpeedGov against the municipal stand-in: Tinus's tin operations with the message as
// markup, its namespace by environment signed into the message and its root "Arg" in layout
// 1.00, layout 1.02 on the ABRASF 2.x namespace; SpeedGov's escaped header and message, its p
// and p1 prefixes, nothing signed.

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/providers/abrasf1/SistemasAbrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsTinus = "http://www.tinus.com.br";
const std::string kNsTinusHom = "http://www2.tinus.com.br";
const std::string kNsAbrasf2 = "http://www.abrasf.org.br/nfse.xsd";

class TinusSpeedGovTest : public SistemaAbrasf1Test {
protected:
  // Tinus with its published schema under the name its row gives it.
  void NovoTinus(TVersaoNFSe AVersao) {
    NovoNaLinha(AVersao == TVersaoNFSe::ve102 ? TClasseAbrasf1::TZUReNFSeProviderTinus102
                                              : TClasseAbrasf1::TZUReNFSeProviderTinus,
                "tinus-1.00", "nfsetempuri.xsd", "nfsetinus.xsd");
    C->P().ConfigGeral().Versao = AVersao;
    // The general schema does not hold the 2.x namespace: 1.02 is sent unchecked here.
    if (AVersao == TVersaoNFSe::ve102) C->P().ConfigSchemas().Validar = false;
  }

  static TScriptedAnswer RespostaTinus(const std::string& operacao, const std::string& conteudo) {
    return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"" + kNsTinus + "\"><" + operacao + "Result>" +
                                      conteudo + "</" + operacao + "Result></" + operacao + "Response>");
  }
};

// Every operation of each system and layout, as the system receives it.
TEST_F(TinusSpeedGovTest, PedidosDeCadaSistema) {
  const struct {
    const char* Golden;
    TClasseAbrasf1 Classe;
    TVersaoNFSe Versao;
  } casos[] = {
      {"tinus-100.txt", TClasseAbrasf1::TZUReNFSeProviderTinus, TVersaoNFSe::ve100},
      {"tinus-101.txt", TClasseAbrasf1::TZUReNFSeProviderTinus, TVersaoNFSe::ve101},
      {"tinus-102.txt", TClasseAbrasf1::TZUReNFSeProviderTinus102, TVersaoNFSe::ve102},
      {"speedgov.txt", TClasseAbrasf1::TZUReNFSeProviderSpeedGov, TVersaoNFSe::ve100},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Golden);
    if (caso.Classe == TClasseAbrasf1::TZUReNFSeProviderSpeedGov)
      NovoNaLinha(caso.Classe);
    else
      NovoTinus(caso.Versao);
    const auto reqs = TodasAsOperacoes();
    ASSERT_EQ(reqs.size(), 6u);
    ConferirGoldenDasOperacoes(reqs, caso.Golden);
  }
}

// The message carries the namespace of the environment's host and is signed so; the action
// names the production host in both. Layout 1.00 sends its root as Arg, and the batch of either
// layout, read back as the schema names it, is valid there.
TEST_F(TinusSpeedGovTest, TinusNoNameSpaceDoAmbienteAssinado) {
  const struct {
    const char* Nome;
    TVersaoNFSe Versao;
    bool Producao;
    std::string NameSpace;
    const char* Raiz;
  } casos[] = {
      {"1.00 em homologação", TVersaoNFSe::ve100, false, kNsTinusHom, "Arg"},
      {"1.00 em produção", TVersaoNFSe::ve100, true, kNsTinus, "Arg"},
      {"1.01 em homologação", TVersaoNFSe::ve101, false, kNsTinusHom, "EnviarLoteRpsEnvio"},
      {"1.02 em homologação", TVersaoNFSe::ve102, false, kNsAbrasf2, "EnviarLoteRpsEnvio"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoTinus(caso.Versao);
    if (caso.Producao) EmProducao();
    NovaNota(Notas(), "1");
    Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
    Responder({RespostaTinus("RecepcionarLoteRps",
                             "<NumeroLote>7</NumeroLote><DataRecebimento>2026-03-10T14:05:09</DataRecebimento>"
                             "<Protocolo>P-77</Protocolo>")});
    auto& r = Emitir("7");
    ASSERT_TRUE(r.Sucesso) << Erros(r);
    EXPECT_EQ(r.Protocolo, "P-77");
    const auto req = Servidor->Request(0);
    const std::string acao = (caso.Versao == TVersaoNFSe::ve102 ? kNsAbrasf2 : kNsTinus) +
                             "/WSNFSE.RecepcionarLoteRps.RecepcionarLoteRps";
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), acao);
    EXPECT_NE(req.Body.find("xmlns:tin=\"" + caso.NameSpace + "\""), std::string::npos) << req.Body;
    const std::string lote = r.ArquivoEnvio;
    EXPECT_EQ(lote.find(std::string("<") + caso.Raiz + " xmlns=\"" + caso.NameSpace + "\"><LoteRps"), 0u) << lote;
    EXPECT_NE(req.Body.find("<tin:RecepcionarLoteRps>" + lote + "</tin:RecepcionarLoteRps>"), std::string::npos);
    const std::string id = caso.Versao == TVersaoNFSe::ve102 ? "Id" : "id";
    const std::vector<std::string> assinados = {caso.NameSpace + ":LoteRps", caso.NameSpace + ":InfRps"};
    EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']", id, assinados), "");
    EXPECT_EQ(VerificarAssinatura(lote, "//*[local-name()='Rps']/*[local-name()='Signature']", id, assinados), "");
    if (caso.Versao != TVersaoNFSe::ve102) {
      std::string comoNoSchema = StringReplace(lote, kNsTinusHom, kNsTinus);
      comoNoSchema = StringReplace(StringReplace(comoNoSchema, "<Arg ", "<EnviarLoteRpsEnvio "), "</Arg>",
                                   "</EnviarLoteRpsEnvio>");
      EXPECT_EQ(ConferirSchema(comoNoSchema, tarvo::teste::SharedPath("schemas/nfse/tinus-1.00/nfsetempuri.xsd")),
                "");
    }
  }
}

// The cancellation of layout 1.00 in homologation: the root named Arg, the Pedido signed in the
// homologation namespace and valid, read in the production one, under the system's schema.
TEST_F(TinusSpeedGovTest, TinusCancelamentoAssinado) {
  NovoTinus(TVersaoNFSe::ve100);
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Cancelar("45", "1");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  const std::string& pedido = r.ArquivoEnvio;
  EXPECT_EQ(pedido.find("<Arg xmlns=\"" + kNsTinusHom + "\"><Pedido>"), 0u) << pedido;
  EXPECT_EQ(VerificarAssinatura(pedido, "//*[local-name()='Pedido']/*[local-name()='Signature']", "id",
                                {kNsTinusHom + ":InfPedidoCancelamento"}),
            "");
  std::string comoNoSchema = StringReplace(pedido, kNsTinusHom, kNsTinus);
  comoNoSchema = StringReplace(StringReplace(comoNoSchema, "<Arg ", "<CancelarNfseEnvio "), "</Arg>",
                               "</CancelarNfseEnvio>");
  EXPECT_EQ(ConferirSchema(comoNoSchema, tarvo::teste::SharedPath("schemas/nfse/tinus-1.00/nfsetempuri.xsd")), "");
}

// An issuer in the Simples Nacional states the rate and no ValorIss; any other the ISS value
// always and the rate only with a value.
TEST_F(TinusSpeedGovTest, TinusNoSimplesAliquotaSemValorIss) {
  const struct {
    TnfseSimNao Simples;
    bool Aliquota;
    bool ValorIss;
  } casos[] = {{TnfseSimNao::snSim, true, false}, {TnfseSimNao::snNao, false, true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.Simples));
    NovoTinus(TVersaoNFSe::ve101);
    NovaNota(Notas(), "1");
    Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
    Notas().Items(0)->NFSe().OptanteSimplesNacional = caso.Simples;
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    auto& r = Emitir("7");
    EXPECT_EQ(r.ArquivoEnvio.find("<Aliquota>") != std::string::npos, caso.Aliquota) << r.ArquivoEnvio;
    EXPECT_EQ(r.ArquivoEnvio.find("<ValorIss>") != std::string::npos, caso.ValorIss) << r.ArquivoEnvio;
    // Written on its own, the RPS is in the namespace of the environment as well.
    std::string xml, alertas;
    ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
    EXPECT_NE(xml.find("<Rps xmlns=\"" + kNsTinusHom + "\">"), std::string::npos) << xml;
  }
}

// SpeedGov: the batch under p with its types under p1, both declared, nothing signed; the
// answer read under its own root name.
TEST_F(TinusSpeedGovTest, SpeedGovSemAssinaturaComSeusPrefixos) {
  NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderSpeedGov);
  NovaNota(Notas(), "1");
  const std::string resposta = "<p:RecepcionarLoteRpsResposta xmlns:p=\"" + kNsAbrasf1 +
                               "\"><p:NumeroLote>7</p:NumeroLote><p:Protocolo>SG-1</p:Protocolo>"
                               "</p:RecepcionarLoteRpsResposta>";
  Responder({TRespostaMunicipal::Soap11(
      "<ns2:RecepcionarLoteRpsResponse xmlns:ns2=\"http://nfse.teste/ws\"><return>" + EscaparValorXml(resposta) +
      "</return></ns2:RecepcionarLoteRpsResponse>")});
  auto& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "SG-1");
  const std::string& lote = r.ArquivoEnvio;
  EXPECT_EQ(lote.find("<Signature"), std::string::npos);
  EXPECT_EQ(lote.find("<p:EnviarLoteRpsEnvio xmlns:p=\"" + kNsAbrasf1 + "\" xmlns:p1=\"" + kNsAbrasf1 +
                      "\"><p:LoteRps Id=\"Lote_7\"><p1:NumeroLote>7</p1:NumeroLote>"),
            0u)
      << lote;
  EXPECT_NE(lote.find("<p1:Rps><p1:InfRps Id=\"Rps_1A\">"), std::string::npos) << lote;
  TZUReXmlDocument doc;
  doc.LoadFromXml(lote);  // every prefix declared
  EXPECT_EQ(doc.Root()->LocalName(), "EnviarLoteRpsEnvio");
}

}  // namespace
}  // namespace tarvo::nfse::teste
