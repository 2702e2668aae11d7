// WebISS 2.02 against the municipal stand-in: the synchronous batch in CDATA sections of
// nfse:RecepcionarLoteRpsSincronoRequest, the cancellation escaped, each action the service
// namespace, "/" and the operation.

#include <gtest/gtest.h>

#include <functional>

#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// Fixes the provider to WebISS 2.02 whatever city is configured. The static_cast in P() relies on
// CriarProvider returning a class derived from the ABRASF 2 provider.
class TComponenteWebISS202 : public TZUReNFSeX {
public:
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorAbrasf2(this, TClasseAbrasf2::TZUReNFSeProviderWebISS202);
  }
};

class WebISS202 : public TTesteAbrasf2Com<TComponenteWebISS202> {
protected:
  void SetUp() override {
    // The base SetUp goes first: C and P() are used straight after it.
    TTesteAbrasf2Com::SetUp();
    // The system publishes the ABRASF 2.02 schema as it stands.
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/abrasf-2.02"));
    P().SetNomeXSD("nfse_v2_02.xsd");
  }
};

TEST_F(WebISS202, EnvioEmCdataDemaisEscapados) {
  const struct {
    const char* Nome;
    std::function<void()> Executar;
    const char* Elemento;
    const char* Dados;
  } casos[] = {
      {"lote síncrono",
       [this] {
         // The note added here stays in Notas() when the cancellation case runs, since the loop
         // does not rebuild the fixture. The cancellation takes its data from InfCancelamento.
         TNotaFiscal* nota = Notas().New();
         nota->NFSe() = NotaMinimaAbrasf2();
         TNFSeEmiteResponse& r = W().Emite;
         r.Clear();
         r.NumeroLote = "15";
         r.ModoEnvio = TmodoEnvio::meLoteSincrono;
         P().Emite();
       },
       "RecepcionarLoteRpsSincrono", "<nfseDadosMsg><![CDATA[<EnviarLoteRpsSincronoEnvio"},
      {"cancelamento",
       [this] {
         TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "1";
         P().CancelaNFSe();
       },
       "CancelarNfse", "<nfseDadosMsg>&lt;CancelarNfseEnvio"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Drops the requests of the case before, so that the count of 1 and Request(0) below belong to
    // this case.
    Servidor->ClearRequests();
    // The answer is a bare element: the test looks at the request sent and leaves the response's
    // errors unread.
    Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11("<r/>")});
    caso.Executar();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    const std::string op = caso.Elemento;
    EXPECT_NE(pedido.Body.find("<nfse:" + op + "Request>"), std::string::npos) << pedido.Body;
    EXPECT_NE(pedido.Body.find(caso.Dados), std::string::npos) << pedido.Body;
    // Compares the ending alone, such as "/CancelarNfse"; the namespace in front of it is not
    // pinned here.
    EXPECT_TRUE(pedido.Header("SOAPAction").value_or("").ends_with("/" + op)) << pedido.Header("SOAPAction").value_or("");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
