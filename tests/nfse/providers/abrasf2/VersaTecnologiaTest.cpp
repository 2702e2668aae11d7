// VersaTecnologia 2.00, 2.01 and 2.02 against the municipal stand-in: the service's namespace and
// actions from the vendor's host the city names, the messages made and signed under the city's
// service namespace (every signature verifies as sent) and validated under its layout
// namespace, and what 2.01 writes differently.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

using CP = TClasseAbrasf2;

const std::string kHostVersa = "nfse.versa.teste/cidade";

class VersaTecnologia : public TTesteCredenciais {
protected:
  // The city's section: the vendor's hosts, its namespaces; the component's environment.
  void Cidade(TClasseProvedorNFSe classe, const std::string& nameSpace, bool producao = false,
              const std::string& xmlNameSpace = kNamespaceAbrasf2) {
    Usar(classe);
    if (producao) C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    const std::string url = Servidor->URL("/nfse");
    C->Configuracoes().WebServices().SetParams(
        {"[" + std::to_string(C->Configuracoes().Geral().CodigoMunicipio()) + "]", "ProRecepcionar=" + url,
         "HomRecepcionar=" + url, "ProNameSpace=" + nameSpace, "HomNameSpace=" + nameSpace,
         "ProXMLNameSpace=" + xmlNameSpace,
         "Params=URLProducao:" + kHostVersa + "|URLHomologacao:hom." + kHostVersa});
    P().Configuracao();
    P().ConfigGeral().UseCertificateHTTP = true;
    P().ConfigSchemas().Validar = false;
    Servidor->ClearRequests();
  }
  // The family's validation of the sent message, against the ABRASF schema of the version.
  void ValidarComo(const std::string& versao) {
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/abrasf-" + versao));
    P().SetNomeXSD(ArquivoSchemaAbrasf(versao));
  }
};

tarvo::teste::TScriptedAnswer RespostaVersa(const std::string& operacao, const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"http://x\"><outputXML>" +
                                                  EscaparValorXml(xml) + "</outputXML></ns1:" + operacao + "Response>");
}

// Each version's path on the host of the environment, the messages under the service namespace
// (2.01's without its "/webservice"), the family's validation passing under the layout
// namespace, and every signature verifying in the message as it is sent.
TEST_F(VersaTecnologia, NameSpaceDeEnvioEAssinaturas) {
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Versao;  // of the ABRASF schema that stands for the city's
    bool Producao;
    std::string NameSpaceCidade;
    std::string NameSpaceEnviado;
    std::string Base;
    std::string XMLNameSpace = kNamespaceAbrasf2;
  } casos[] = {
      {"2.02 produção", CP::TZUReNFSeProviderVersaTecnologia202, "2.02", true, "http://ns.versa/webservice/nfse",
       "http://ns.versa/webservice/nfse", "http://" + kHostVersa + "/webservices/2.02"},
      {"2.01 homologação", CP::TZUReNFSeProviderVersaTecnologia201, "2.01", false, "http://ns.versa/webservice/nfse",
       "http://ns.versa/nfse", "http://hom." + kHostVersa + "/webservice"},
      // 2.00 is made in the family's namespace, which no city's layout namespace replaces: it
      // leaves under the service namespace, whole.
      {"2.00 homologação", CP::TZUReNFSeProviderVersaTecnologia200, "2.01", false, "http://ns.versa/v200",
       "http://ns.versa/v200", "http://hom." + kHostVersa + "/webservices/2.02", "http://ns.versa/leiaute"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Cidade(caso.Classe, caso.NameSpaceCidade, caso.Producao, caso.XMLNameSpace);
    ValidarComo(caso.Versao);
    Servidor->SetAnswers({RespostaVersa("RecepcionarLoteRpsSincrono", "<EnviarLoteRpsSincronoResposta/>"),
                          RespostaVersa("CancelarNfse", "<CancelarNfseResposta/>")});
    const TNFSeEmiteResponse& e = Emitir(TmodoEnvio::meLoteSincrono);
    for (int i = 0; i < e.Erros.Count(); ++i) EXPECT_NE(e.Erros.Items(i)->Codigo, "X800") << e.Erros.Items(i)->Descricao;
    const std::string lote = e.ArquivoEnvio;
    EXPECT_TRUE(lote.starts_with("<EnviarLoteRpsSincronoEnvio xmlns=\"" + caso.NameSpaceEnviado + "\"><LoteRps"))
        << lote;
    EXPECT_NE(lote.find("</ListaRps></LoteRps><Signature"), std::string::npos);
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
    EXPECT_EQ(assinaturas, 2);
    const std::string cancelamento = Cancelar().ArquivoEnvio;
    EXPECT_EQ(VerificarAssinaturaXmlsec(cancelamento, "InfPedidoCancelamento"), "");
    ASSERT_EQ(Servidor->RequestCount(), 2u);
    const auto envio = Servidor->Request(0);
    EXPECT_EQ(envio.Header("SOAPAction").value_or(""), caso.Base + "/servicos#RecepcionarLoteRpsSincrono");
    EXPECT_EQ(Servidor->Request(1).Header("SOAPAction").value_or(""), caso.Base + "/servicos#CancelarNfse");
    EXPECT_NE(envio.Body.find("xmlns:ns1=\"" + caso.Base + "/nfse.wsdl\""), std::string::npos) << envio.Body;
    EXPECT_NE(envio.Body.find("<ns1:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>"), std::string::npos);
    EXPECT_EQ(Dentro(envio.Body, "nfseDadosMsg"), lote);
    // 2.00's header is the family's; the later ones' in the service namespace.
    const bool v200 = caso.Classe == CP::TZUReNFSeProviderVersaTecnologia200;
    EXPECT_NE(Dentro(envio.Body, "nfseCabecMsg")
                  .find("xmlns=\"" + (v200 ? std::string(kNamespaceAbrasf2) : caso.NameSpaceEnviado) + "\""),
              std::string::npos);
  }
}

// A message the schema refuses is reported and not sent.
TEST_F(VersaTecnologia, MensagemInvalidaNaoSai) {
  Cidade(CP::TZUReNFSeProviderVersaTecnologia202, "http://ns.versa/nfse");
  ValidarComo("2.02");
  AjustarNota = [](TNFSe& n) { n.Servico.CodigoMunicipio = "abc"; };
  const TNFSeEmiteResponse& e = Emitir(TmodoEnvio::meLoteSincrono);
  ASSERT_EQ(e.Erros.Count(), 1);
  EXPECT_EQ(e.Erros.Items(0)->Codigo, "X800");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // One schema set per city.
  C->Configuracoes().Geral().SetMontarPathSchema(true);
  EXPECT_TRUE(P().GetSchemaPath().ends_with(P().ConfigGeral().CodIBGE + "/")) << P().GetSchemaPath();
}

// 2.01 writes the withheld ISS as the ISS value where the note has none, leaving the note as it
// was; the withholding party only when it has a code there, always elsewhere; the cancellation
// names the configured city and no second namespace.
TEST_F(VersaTecnologia, DiferencasDa201) {
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    double Iss;
    double Retido;
    const char* IssEscrito;
    TnfseResponsavelRetencao Responsavel;
    const char* ResponsavelEscrito;  // empty: no element
  } casos[] = {
      {"2.01 sem ISS", CP::TZUReNFSeProviderVersaTecnologia201, 0, 12.5, "12.50", TnfseResponsavelRetencao::rtIntermediario,
       ""},
      {"2.01 com ISS", CP::TZUReNFSeProviderVersaTecnologia201, 3, 12.5, "3.00", TnfseResponsavelRetencao::rtPrestador,
       "<ResponsavelRetencao>2</ResponsavelRetencao>"},
      {"2.02", CP::TZUReNFSeProviderVersaTecnologia202, 0, 12.5, "0.00", TnfseResponsavelRetencao::rtIntermediario,
       "<ResponsavelRetencao></ResponsavelRetencao>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Cidade(caso.Classe, "http://ns.versa/nfse");
    TNFSe n = NotaMinimaAbrasf2();
    n.Servico.Valores.ValorIss = caso.Iss;
    n.Servico.Valores.ValorIssRetido = caso.Retido;
    n.Servico.Valores.Aliquota = 5;
    n.Servico.ResponsavelRetencao = caso.Responsavel;
    std::string xml, alertas;
    ASSERT_TRUE(P().GerarXml(n, xml, alertas));
    EXPECT_NE(xml.find("<ValorIss>" + std::string(caso.IssEscrito) + "</ValorIss>"), std::string::npos) << xml;
    EXPECT_EQ(n.Servico.Valores.ValorIss, caso.Iss);
    // The rate as a fraction.
    EXPECT_NE(xml.find("<Aliquota>0.0500</Aliquota>"), std::string::npos) << xml;
    if (*caso.ResponsavelEscrito) {
      EXPECT_NE(xml.find(caso.ResponsavelEscrito), std::string::npos) << xml;
    } else {
      EXPECT_EQ(xml.find("ResponsavelRetencao"), std::string::npos) << xml;
    }
  }
  bool ok = false;
  EXPECT_EQ(P().StrToResponsavelRetencao(ok, ""), TnfseResponsavelRetencao::rtNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(P().StrToResponsavelRetencao(ok, "9"), TnfseResponsavelRetencao::rtTomador);
  EXPECT_FALSE(ok);

  Cidade(CP::TZUReNFSeProviderVersaTecnologia201, "http://ns.versa/nfse");
  C->Configuracoes().Geral().Emitente();
  Servidor->SetAnswers({RespostaVersa("CancelarNfse", "<CancelarNfseResposta/>")});
  const std::string c = Cancelar().ArquivoEnvio;
  EXPECT_NE(c.find("<CodigoMunicipio>" + std::to_string(C->Configuracoes().Geral().CodigoMunicipio()) +
                   "</CodigoMunicipio>"),
            std::string::npos)
      << c;
  EXPECT_EQ(c.find("3550308"), std::string::npos);
  EXPECT_NE(c.find("<InfPedidoCancelamento Id=\""), std::string::npos);
  EXPECT_EQ(c.find("xmlns", c.find("<InfPedidoCancelamento")), c.find("xmlns=\"http://www.w3.org/2000/09/xmldsig#\""));
}

}  // namespace
}  // namespace tarvo::nfse::teste
