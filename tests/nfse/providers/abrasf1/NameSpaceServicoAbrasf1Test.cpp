// Where the city's table gives no service namespace, every row of the family still declares
// one: the provider's published namespace, else the layout's. No request binds a prefix to an
// empty namespace, and no SOAP action starts without its root.

#include <bit>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderTinus.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse::teste {
namespace {

class NameSpaceServicoAbrasf1Test : public LinhaAbrasf1Test {
protected:
  void SetUp() override {}
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // The component on the row, its city giving an address and an action root but no namespace.
  void NovoSemNameSpace(const TProvedorNFSeInfo& linha) {
    TComponenteAbrasf1::Linha = &linha;
    Novo();
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomNameSpace=\n");
    C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = "CHAVE-123";
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "AUTORIZ-456";
    // The envelope is what is checked here, not the messages against their schemas.
    C->P().ConfigSchemas().Validar = false;
    // The stand-in asks every client for a certificate; a system may want a login.
    C->P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().Emitente().WSUser = "usuario";
    C->Configuracoes().Geral().Emitente().WSSenha = "senha";
  }
};

TEST_F(NameSpaceServicoAbrasf1Test, SemNameSpaceDaCidadeOPadraoDoProvedorOuDaFamilia) {
  const std::string familia = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
  const struct {
    TClasseAbrasf1 Classe;
    std::string NameSpace;
    // The SOAP action of the batch query: the city's action root, or the namespace's.
    std::string AcaoConsultaLote;
    // The operations called: the batch query (1), the situation (2), the cancellation (4), of
    // those the row offers.
    unsigned Operacoes = 7;
  } casos[] = {
      {TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1, familia, "http://nfse.teste/acao/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderGinfes, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderISSFortaleza, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderBHISS, "http://www.abrasf.org.br/nfse.xsd",
       "http://www.abrasf.org.br/nfse.xsd/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderCIGA, familia, familia + "/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderISSIntel, familia, "http://nfse.teste/acao/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderBetha, TZUReNFSeProviderBetha::NameSpace, ""},
      {TClasseAbrasf1::TZUReNFSeProviderWebISS, familia, familia + "/INfseServices/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderISSRecife, familia, familia + "/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderISSRio, familia, familia + "/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderFISSLex, familia, familia + "action/AWS_CONSULTALOTERPS.Execute"},
      {TClasseAbrasf1::TZUReNFSeProvidergeNFe, familia, familia + "#ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderGovBr, familia, familia + "/INFSEConsultas/ConsultarLoteRps"},
      // Horus's namespace is the city's service address, whatever the table says.
      {TClasseAbrasf1::TZUReNFSeProviderHorus, "http://teste.0.0.1/service?wsdl",
       "http://teste.0.0.1/service?wsdl#ConsultarLoteRpsEnvio"},
      // SOAP 1.2: the action goes in the content type.
      {TClasseAbrasf1::TZUReNFSeProviderISSCuritiba, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderISSNatal, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderISSSJP, familia, "ConsultarLoteRpsV3"},
      {TClasseAbrasf1::TZUReNFSeProviderKalana, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderISSSalvador, familia, familia + "IConsultaLoteRPS/ConsultarLoteRPS", 3},
      {TClasseAbrasf1::TZUReNFSeProviderLexsom, familia, familia + "ConsultarLoteRPS"},
      {TClasseAbrasf1::TZUReNFSeProviderMetropolisWeb, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderThema, familia, "urn:consultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderPublica, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderTinus, TZUReNFSeProviderTinus::NameSpaceHomologacao,
       std::string(TZUReNFSeProviderTinus::NameSpace) + "/WSNFSE.ConsultarLoteRps.ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderTinus102, TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2,
       std::string(TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2) + "/WSNFSE.ConsultarLoteRps.ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderSpeedGov, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderISSNet, familia, familia + "/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderPronim, familia, "http://nfse.teste/acao/INFSEConsultas/ConsultarLoteRps"},
      // The namespace of the address and the environment; no action.
      {TClasseAbrasf1::TZUReNFSeProviderDBSeller, "/webservice/index/homologacao", ""},
      {TClasseAbrasf1::TZUReNFSeProviderContass, "/webservice/index/homologacao", ""},
      {TClasseAbrasf1::TZUReNFSeProviderAbaco, familia, familia + "action/ACONSULTARLOTERPS.Execute"},
      {TClasseAbrasf1::TZUReNFSeProviderAbaco101, familia, familia + "action/ACONSULTARLOTERPS.Execute"},
      {TClasseAbrasf1::TZUReNFSeProviderSimplISS, familia, familia + "/INfseService/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderTiplan, familia, "http://nfse.teste/acao/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderSilTecnologia, "http://nfse.abrasf.org.br", ""},
      {TClasseAbrasf1::TZUReNFSeProviderDSF, familia, ""},
      {TClasseAbrasf1::TZUReNFSeProviderNFSeBrasil, familia, familia + "#tm_lote_rps_service.consultarLoteRPS", 5},
      {TClasseAbrasf1::TZUReNFSeProviderNFEletronica, familia, "", 4},
      // Giap101 posts its documents bare, with no envelope nor service namespace to declare.
      {TClasseAbrasf1::TZUReNFSeProviderGiap101, "", "", 0},
  };
  ASSERT_EQ(std::size(casos), ProvedoresAbrasf1().size()) << "every row of the family is checked";
  const std::regex prefixoVazio(R"(xmlns:[A-Za-z_][\w.-]*="")");
  for (const auto& caso : casos) {
    const TProvedorNFSeInfo* linha = LinhaDaClasse(ProvedoresAbrasf1(), caso.Classe);
    ASSERT_NE(linha, nullptr);
    SCOPED_TRACE(static_cast<int>(caso.Classe));
    NovoSemNameSpace(*linha);
    const TScriptedAnswer qualquer = caso.Classe == TClasseAbrasf1::TZUReNFSeProviderISSCuritiba
                                         ? TRespostaMunicipal::Soap12("<r/>")
                                         : TRespostaMunicipal::Soap11("<r/>");
    Responder({qualquer, qualquer, qualquer});
    if (caso.Operacoes & 1) ConsultarLote();
    if (caso.Operacoes & 2) ConsultarSituacao();
    if (caso.Operacoes & 4) Cancelar("123", "1", "Erro de digitação");
    const std::size_t chamadas = std::popcount(caso.Operacoes);
    ASSERT_EQ(Servidor->RequestCount(), chamadas);
    for (std::size_t i = 0; i < chamadas; ++i) {
      const auto req = Servidor->Request(i);
      SCOPED_TRACE(req.Body);
      EXPECT_FALSE(std::regex_search(req.Body, prefixoVazio));
      // A namespace given from its path on is the end of one made of the address.
      const std::string declarado = (caso.NameSpace.starts_with("/") ? "" : "=\"") + caso.NameSpace + "\"";
      EXPECT_NE(req.Body.find(declarado), std::string::npos);
      const std::string acao = req.Header("SOAPAction").value_or("");
      EXPECT_FALSE(acao.starts_with("/") || acao.starts_with("\"/")) << acao;
      // The namespaces of the envelope as an outside parser reads them.
      TTempFolder pasta;
      std::string saida;
      EXPECT_EQ(tarvo::teste::ExecutarComando("xmllint --noout '" + pasta.Write("envio.xml", req.Body) + "' 2>&1", &saida),
                0)
          << saida;
    }
    if (caso.Operacoes & 1) {
      EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), caso.AcaoConsultaLote);
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
