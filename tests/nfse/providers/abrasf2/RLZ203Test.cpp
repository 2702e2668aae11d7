// RLZ's ABRASF 2.03 set against the municipal stand-in: the requests as its service takes them,
// valid against the ABRASF 2.03 schema and signed as its row says, and the rate its RPS writes.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

using RLZ203 = PedidosAbrasf2;

TEST_F(RLZ203, AliquotaDoRps) {
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Params;
    std::vector<std::string> Com;
    std::vector<std::string> Sem;
    const char* IdRps;
  } casos[] = {
      {"RLZ 2.03: a alíquota em dois decimais", CP::TZUReNFSeProviderRLZ203, "", {"<Aliquota>2.50</Aliquota>"}, {},
       "Rps_010A"},
      {"RLZ 2.03 com Aliquota4Casas: em quatro", CP::TZUReNFSeProviderRLZ203, "Aliquota4Casas:",
       {"<Aliquota>2.5000</Aliquota>"}, {}, "Rps_010A"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    std::string id;
    const std::string xml = GerarRpsDaClasse(caso.Classe, caso.Params, id);
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
    EXPECT_EQ(id, caso.IdRps);
  }
}

// RLZ 2.03 is the family's service: the header and the message escaped in the nfse Request
// elements, the action the service namespace and the operation, the range answered under
// ConsultarNfseFaixaResposta.
TEST_F(RLZ203, PedidosEscapados) {
  const struct {
    const char* Nome;
    TOperacaoPedido Executar;
    const char* Operacao;
    const char* Raiz;
    const char* Assinado;  // the element whose signature the message holds; none: unsigned
  } casos[] = {
      {"lote síncrono", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); },
       "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta", "LoteRps"},
      {"faixa", [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); }, "ConsultarNfsePorFaixa",
       "ConsultarNfseFaixaResposta", nullptr},
      {"cancelamento", [](PedidosAbrasf2& t) { return t.Cancelar(); }, "CancelarNfse", "CancelarNfseResposta",
       nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderRLZ203, "2.03");
    EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
    P().ConfigGeral().UseCertificateHTTP = true;  // the stand-in asks every client for one
    Servidor->SetAnswers({RespostaDoServico("outputXML", caso.Operacao, "<" + std::string(caso.Raiz) + "/>")});
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao("2.03")), "");
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio, &assinaturas), "");
    EXPECT_EQ(assinaturas, caso.Assinado ? 2 : 0) << envio;
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), kNsServicoPedidos + "/" + caso.Operacao);
    EXPECT_NE(pedido.Body.find("<nfse:" + std::string(caso.Operacao) + "Request><nfseCabecMsg>" +
                               EscaparValorXml("<cabecalho versao=\"2.03\" xmlns=\"" + kNsPedidos +
                                               "\"><versaoDados>2.03</versaoDados></cabecalho>") +
                               "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml(envio) + "</nfseDadosMsg>"),
              std::string::npos)
        << pedido.Body;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
