// Where the city's table gives no service namespace, every row of the family still declares
// one: the provider's published namespace, else the layout's. No request binds a prefix to an
// empty namespace, and no SOAP action starts without its root.

#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderBetha.h"

namespace tarvo::nfse::teste {
namespace {

class NameSpaceServicoAbrasf1Test : public ProvedorAbrasf1Test {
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
      {TClasseAbrasf1::TZUReNFSeProviderSimplISS, familia, familia + "/INfseService/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderTiplan, familia, "http://nfse.teste/acao/ConsultarLoteRps"},
      {TClasseAbrasf1::TZUReNFSeProviderSilTecnologia, "http://nfse.abrasf.org.br", ""},
      {TClasseAbrasf1::TZUReNFSeProviderDSF, familia, ""},
  };
  ASSERT_EQ(std::size(casos), ProvedoresAbrasf1().size()) << "every row of the family is checked";
  const std::regex prefixoVazio(R"(xmlns:[A-Za-z_][\w.-]*="")");
  for (const auto& caso : casos) {
    const TProvedorNFSeInfo* linha = LinhaDaClasse(ProvedoresAbrasf1(), caso.Classe);
    ASSERT_NE(linha, nullptr);
    SCOPED_TRACE(static_cast<int>(caso.Classe));
    NovoSemNameSpace(*linha);
    const TScriptedAnswer qualquer = TRespostaMunicipal::Soap11("<r/>");
    Responder({qualquer, qualquer, qualquer});
    ConsultarLote();
    ConsultarSituacao();
    Cancelar("123", "1", "Erro de digitação");
    ASSERT_EQ(Servidor->RequestCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const auto req = Servidor->Request(i);
      SCOPED_TRACE(req.Body);
      EXPECT_FALSE(std::regex_search(req.Body, prefixoVazio));
      EXPECT_NE(req.Body.find("=\"" + caso.NameSpace + "\""), std::string::npos);
      const std::string acao = req.Header("SOAPAction").value_or("");
      EXPECT_FALSE(acao.starts_with("/") || acao.starts_with("\"/")) << acao;
      // The namespaces of the envelope as an outside parser reads them.
      TTempFolder pasta;
      std::string saida;
      EXPECT_EQ(tarvo::teste::ExecutarComando("xmllint --noout '" + pasta.Write("envio.xml", req.Body) + "' 2>&1", &saida),
                0)
          << saida;
    }
    EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), caso.AcaoConsultaLote);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
