// A municipal provider of the ABRASF 2.x family that is a row and nothing else: its namespace,
// version, signing, message options, service and the operations it leaves out reach every
// request through the family's steps, with no class of its own.

#include <gtest/gtest.h>

#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Not in the family's table: a new provider is this row added there.
const TProvedorNFSeInfo kLinhaExemplo = {.Classe = TClasseAbrasf2::TZUReNFSeProviderEloTech203,
                                         .NaoOferecidas = {TMetodo::tmSubstituirNFSe},
                                         .Assinar = TAssinarNFSe::Rps | TAssinarNFSe::LoteRps,
                                         .NameSpace = "http://www.exemplo.gov.br/nfse.xsd",
                                         .UsarNumLoteConsLote = true,
                                         .VersaoDados = "2.03",
                                         .VersaoAtrib = "2.03"};

class TComponenteLinha : public TZUReNFSeX {
public:
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return CriarProvedorAbrasf2(this, kLinhaExemplo); }
};

class ProvedorDeUmaLinha : public TTesteAbrasf2Com<TComponenteLinha> {
protected:
  void SetUp() override {
    TTesteAbrasf2Com::SetUp();
    // The row's namespace is not the general 2.04 schema's.
    P().ConfigSchemas().Validar = false;
  }
};

TEST_F(ProvedorDeUmaLinha, ConfiguracaoDaLinha) {
  const TZUReNFSeProviderABRASFv2& p = P();
  EXPECT_EQ(p.ConfigMsgDados().ConsultarLote.xmlns, "http://www.exemplo.gov.br/nfse.xsd");
  EXPECT_EQ(p.ConfigMsgDados().XmlRps.xmlns, "http://www.exemplo.gov.br/nfse.xsd");
  EXPECT_EQ(p.ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"2.03\" xmlns=\"http://www.exemplo.gov.br/nfse.xsd\"><versaoDados>2.03</versaoDados>"
            "</cabecalho>");
  const TConfigAssinar& a = p.ConfigAssinar();
  EXPECT_TRUE(a.Rps);
  EXPECT_TRUE(a.LoteRps);
  EXPECT_FALSE(a.RpsGerarNFSe || a.LoteGerarNFSe || a.CancelarNFSe || a.RpsSubstituirNFSe || a.SubstituirNFSe);
  EXPECT_TRUE(p.ConfigMsgDados().UsarNumLoteConsLote);
  EXPECT_FALSE(p.ConfigMsgDados().GerarPrestadorLoteRps);
  EXPECT_EQ(p.ServicoWS(), &ServicoWsdlAbrasf2());
  // The family's offer less the row's column.
  const TOperacoesNFSe& o = p.ConfigGeral().Oferecidas;
  EXPECT_FALSE(o.Contem(TMetodo::tmSubstituirNFSe));
  EXPECT_FALSE(o.Contem(TMetodo::tmConsultarSituacao));
  EXPECT_TRUE(o.Contem(TMetodo::tmCancelarNFSe));
  EXPECT_TRUE(o.Contem(TMetodo::tmConsultarLote));
}

// The lot query goes out in the row's namespace, with the lot number its option asks for,
// under the row's header, through the row's service.
TEST_F(ProvedorDeUmaLinha, PedidoSegueALinha) {
  Servidor->SetAnswers({RespostaAbrasf2("ConsultarLoteRps", "<Resposta/>")});
  TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
  r.Clear();
  r.Protocolo = "77";
  r.NumeroLote = "9";
  P().ConsultaLoteRps();
  const std::string esperado =
      "<ConsultarLoteRpsEnvio xmlns=\"http://www.exemplo.gov.br/nfse.xsd\"><Prestador><CpfCnpj><Cnpj>11222333000181"
      "</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><Protocolo>77</Protocolo>"
      "<NumeroLote>9</NumeroLote></ConsultarLoteRpsEnvio>";
  EXPECT_EQ(r.ArquivoEnvio, esperado);
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const std::string& corpo = Servidor->Request(0).Body;
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "http://nfse.teste/acao/ConsultarLoteRps");
  EXPECT_NE(corpo.find("<![CDATA[" + esperado + "]]>"), std::string::npos);
  EXPECT_NE(corpo.find("<versaoDados>2.03</versaoDados>"), std::string::npos);
}

// What the row leaves out is refused by the provider base, after the cancellation part the
// family still prepares; nothing is sent.
TEST_F(ProvedorDeUmaLinha, OperacaoQueALinhaTiraDaFamilia) {
  TNFSeSubstituiNFSeResponse& r = W().SubstituiNFSe;
  r.Clear();
  r.InfCancelamento.NumeroNFSe = "10";
  r.InfCancelamento.CodCancelamento = "1";
  try {
    P().SubstituiNFSe();
    ADD_FAILURE() << "nada foi levantado";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Serviço Substituir NFSe não implementado para este provedor.");
  }
  EXPECT_EQ(r.Erros.Count(), 0);
  EXPECT_FALSE(r.PedCanc.empty());
  EXPECT_EQ(C->Status(), TStatusZUReNFSe::stNFSeIdle);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
