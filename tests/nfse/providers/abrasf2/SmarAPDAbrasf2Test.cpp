// SmarAPD 2.03 and 2.04 on the ABRASF 2.x family against the municipal stand-in: the form of the
// calls (CDATA in the lower-case operations, or the ABRASF request elements) and the RPS's
// signature by the city's SubVersao, the batches valid against their schemas and signed as
// xmlsec1 verifies, and the roots the queries of services rendered and taken are answered in.

#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSmarAPD204.h"

namespace tarvo::nfse::teste {
namespace {

using CA2 = TClasseAbrasf2;

const std::string kNsServicoSmarAPD = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

class SmarAPDAbrasf2Test : public TTesteCredenciais {
protected:
  // The class again, for a city whose parameters are those given.
  void UsarComParametros(TClasseProvedorNFSe classe, const std::string& params) {
    Usar(classe);
    // The parameters are the city's, in its section of the table: the configuration loads them.
    C->Configuracoes().WebServices().SetParams(
        {"[" + std::to_string(C->Configuracoes().Geral().CodigoMunicipio()) + "]", "Params=" + params});
    P().Configuracao();
    UsarCidade(C->Configuracoes().Geral().CodigoMunicipio());
  }
  std::string MensagemDoPedido(const tarvo::teste::TRecordedRequest& r) {
    const std::string cdata = ExtrairConteudoTag(r.Body, "xml", false, false, true);
    if (cdata.rfind("<![CDATA[", 0) == 0) return cdata.substr(9, cdata.size() - 12);
    return Dentro(r.Body, "nfseDadosMsg");
  }
};

const std::string kMensagemErro =
    "<ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Falha</Mensagem></MensagemRetorno>"
    "</ListaMensagemRetorno>";

std::string RespostaSmarAPD(const std::string& raiz) {
  return "<" + raiz + " xmlns=\"" + std::string(kNamespaceAbrasf2) + "\">" + kMensagemErro + "</" + raiz + ">";
}

TEST_F(SmarAPDAbrasf2Test, SubVersaoDe204) {
  const struct {
    const char* Params;
    bool CDATA;
    int Assinaturas;  // of a batch of two RPS
  } casos[] = {
      {"", false, 3}, {"SubVersao:0", false, 3}, {"SubVersao:1", true, 1}, {"SubVersao:2", false, 1},
      {"SubVersao:x", false, 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Params);
    UsarComParametros(CA2::TZUReNFSeProviderSmarAPD204, c.Params);
    EXPECT_EQ(P().ConfigAssinar().IncluirURI, c.Assinaturas == 3);
    Notas().Clear();
    Servidor->ClearRequests();
    const std::string raiz = "EnviarLoteRpsResposta";
    Servidor->SetAnswers({c.CDATA ? RespostaNoElemento("recepcionarLoteRps", "return", RespostaSmarAPD(raiz))
                                  : RespostaNoElemento("RecepcionarLoteRps", "outputXML", RespostaSmarAPD(raiz))});
    TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteAssincrono, 2);
    // The answer element was reached: its message is the error.
    EXPECT_EQ(r.Erros.Count() > 0 ? r.Erros.Items(0)->Codigo : std::string(), "E1");
    const auto pedido = Pedido();
    const std::string lote = MensagemDoPedido(pedido);
    EXPECT_EQ(ErrosDeSchema(lote, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd")), "");
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
    EXPECT_EQ(assinaturas, c.Assinaturas);
    if (c.CDATA) {
      EXPECT_NE(pedido.Body.find("<nfse:recepcionarLoteRps><xml><![CDATA[<EnviarLoteRpsEnvio"), std::string::npos)
          << pedido.Body;
      EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
      EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "");
    } else {
      EXPECT_NE(pedido.Body.find("<nfse:RecepcionarLoteRpsRequest><nfseCabecMsg>&lt;cabecalho versao=&quot;2.04&quot;"),
                std::string::npos)
          << pedido.Body.substr(0, 400);
      EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoSmarAPD + "/RecepcionarLoteRps");
    }
  }
}

TEST_F(SmarAPDAbrasf2Test, LoteDe203) {
  Usar(CA2::TZUReNFSeProviderSmarAPD203);
  Servidor->SetAnswers({RespostaNoElemento("recepcionarLoteRps", "return", RespostaSmarAPD("EnviarLoteRpsResposta"))});
  Emitir(TmodoEnvio::meLoteAssincrono, 2);
  const auto pedido = Pedido();
  EXPECT_NE(pedido.Body.find("<nfse:recepcionarLoteRps><xml><![CDATA[<EnviarLoteRpsEnvio"), std::string::npos);
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "");
  const std::string lote = MensagemDoPedido(pedido);
  EXPECT_EQ(ErrosDeSchema(lote, tarvo::teste::SharedPath("schemas/nfse/smarapd-2.03/nfse_v2-03.xsd")), "") << lote;
  int assinaturas = 0;
  EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
  EXPECT_EQ(assinaturas, 1);
  EXPECT_NE(lote.find("versao=\"2.03\""), std::string::npos) << lote;
}

// 2.03 answers both queries under ConsultarNfseResposta, 2.04 under a root of each.
TEST_F(SmarAPDAbrasf2Test, RaizesDasConsultasDeServicos) {
  const struct {
    TClasseProvedorNFSe Classe;
    const char* Params;
    TtpConsulta Tipo;
    const char* Operacao;
    const char* Elemento;
    const char* Raiz;
  } casos[] = {
      {CA2::TZUReNFSeProviderSmarAPD203, "", TtpConsulta::tcServicoPrestado, "consultarNfseServicoPrestado", "return",
       "ConsultarNfseResposta"},
      {CA2::TZUReNFSeProviderSmarAPD203, "", TtpConsulta::tcServicoTomado, "consultarNfseServicoTomado", "return",
       "ConsultarNfseResposta"},
      {CA2::TZUReNFSeProviderSmarAPD204, "SubVersao:1", TtpConsulta::tcServicoPrestado, "consultarNfseServicoPrestado",
       "return", "ConsultarNfseServicoPrestadoResposta"},
      {CA2::TZUReNFSeProviderSmarAPD204, "", TtpConsulta::tcServicoTomado, "ConsultarNfseServicoTomado", "outputXML",
       "ConsultarNfseServicoTomadoResposta"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Operacao) + " " + c.Params);
    UsarComParametros(c.Classe, c.Params);
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaNoElemento(c.Operacao, c.Elemento, RespostaSmarAPD(c.Raiz))});
    TNFSeConsultaNFSeResponse& r = ConsultarNFSe(c.Tipo);
    ASSERT_GT(r.Erros.Count(), 0);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E1") << r.Erros.Items(0)->Descricao;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
