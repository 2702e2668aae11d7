/*
 * Runs the call sequence that TCTeWebService gives its services, using a minimal service and an
 * OnTransmit handler that answers in place of the network. The handler keeps the envelope and the
 * address it is given, so after Executar a test can check what would have been sent, where to, and
 * which status the component was left in.
 */
#include "cte/services/CTeWebService.h"

#include <gtest/gtest.h>

#include "cte/services/CTeServicesTestSupport.h"
#include "dfe/ssl/DFeSSL.h"

namespace tarvo::cte::teste {
namespace {

using tarvo::teste::TTempFolder;

// A status call on the CT-e base: its own status and layout, a fixed request and any answer
// taken as a success.
class TServicoTeste : public TCTeWebService {
public:
  explicit TServicoTeste(TZUReCTe* AOwner) : TCTeWebService(AOwner) {}
  void Clear() override {
    // The base goes first, so whatever it resets cannot undo the status and layout set below.
    TCTeWebService::Clear();
    FPStatus = TStatusZUReCTe::stCTeStatusServico;
    FPLayout = TLayOutCTe::LayCTeStatusServico;
  }

protected:
  void DefinirServicoEAction() override {
    FPServico = "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4";
    // Built from FPServico, which must therefore be assigned first; the action ends in
    // "CTeStatusServicoV4/cteStatusServicoCT".
    FPSoapAction = FPServico + "/cteStatusServicoCT";
  }
  void DefinirDadosMsg() override { FPDadosMsg = "<consStatServCTe versao=\"4.00\"/>"; }
  bool TratarResposta() override { return true; }
};

class CTeWebServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    FCTe = NovoComponente(FPasta);
    FCTe->Configuracoes().WebServices().SetUF("MG");
    // The lambda writes to the fixture's own fields through this, and HTTP 200 with Interno 0
    // makes the exchange look completed.
    FCTe->SetOnTransmit([this](const std::string& Dados, const std::string& URL, const std::string&,
                               const std::string&, std::string& Resposta, int& HTTP, int& Interno) {
      FEnviado = Dados;
      FURL = URL;
      Resposta = "<retConsStatServCTe/>";
      HTTP = 200;
      Interno = 0;
    });
  }

  // Declared before FCTe and so destroyed after it: the folder outlives the component created on
  // it.
  TTempFolder FPasta;
  std::unique_ptr<TZUReCTe> FCTe;
  std::string FEnviado, FURL;
};

TEST_F(CTeWebServiceTest, UmaChamadaLevaOCabecalhoDoCTeEAVersaoDaTabela) {
  TServicoTeste servico(FCTe.get());
  std::vector<TStatusZUReCTe> vistos;
  FCTe->SetOnStatusChange([&](TZUReDFe& d) { vistos.push_back(static_cast<TZUReCTe&>(d).Status()); });

  ASSERT_TRUE(servico.Executar()) << servico.Msg();
  EXPECT_EQ(vistos, (std::vector<TStatusZUReCTe>{TStatusZUReCTe::stCTeStatusServico, TStatusZUReCTe::stCTeIdle}));
  EXPECT_EQ(servico.VersaoServico(), "4.00");
  EXPECT_EQ(FURL, "https://hcte.fazenda.mg.gov.br/cte/services/CTeStatusServicoV4");
  EXPECT_NE(FEnviado.find("<cteCabecMsg"), std::string::npos) << FEnviado;
  // 31 is the code of MG, the UF chosen in SetUp; the closing tag in the searched text also pins
  // versaoDados as the last header element.
  EXPECT_NE(FEnviado.find("<cUF>31</cUF><versaoDados>4.00</versaoDados></cteCabecMsg>"), std::string::npos)
      << FEnviado;
  EXPECT_NE(FEnviado.find("<cteDadosMsg"), std::string::npos) << FEnviado;
  EXPECT_EQ(FCTe->Status(), TStatusZUReCTe::stCTeIdle);
}

TEST_F(CTeWebServiceTest, UmaChamadaQueFalhaTambemVoltaAoOcioso) {
  FCTe->Configuracoes().WebServices().SetUF("SP");
  FCTe->Configuracoes().Geral().SetFormaEmissao(TZUReTipoEmissao::teSVCAN);  // no section serves it
  TServicoTeste servico(FCTe.get());
  EXPECT_THROW(servico.Executar(), EZUReDFeException);
  EXPECT_EQ(FCTe->Status(), TStatusZUReCTe::stCTeIdle);
  // Nothing reached the handler, so the exception came before transmission.
  EXPECT_TRUE(FEnviado.empty());
}

TEST_F(CTeWebServiceTest, ClearVoltaAApresentarOCertificadoDoCliente) {
  TServicoTeste servico(FCTe.get());
  // Switched off after the service is constructed, so only the explicit Clear below can bring it
  // back.
  FCTe->SSL().SetUseCertificateHTTP(false);
  servico.Clear();
  EXPECT_TRUE(FCTe->SSL().UseCertificateHTTP());
  EXPECT_EQ(servico.HeaderElement(), "cteCabecMsg");
  EXPECT_EQ(servico.BodyElement(), "cteDadosMsg");
}

}  // namespace
}  // namespace tarvo::cte::teste
