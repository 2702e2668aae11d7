// Abaco 1.00, 1.01 and 2.04 against the municipal stand-in: each procedure as recorded (the
// header and the message escaped in e:Nfsecabecmsg and e:Nfsedadosmsg, the action the namespace
// followed by "action/A" and the procedure in capitals), the batch and RPS Ids of 1.x, the 1.01
// messages without a namespace beside a header that keeps it, the answer under Outputxml, and
// the 2.04 set's asynchronous batch only.

#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/comum/ZUReNFSeProviderAbaco.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsCidade = "http://nfse.teste/ws";

class AbacoTest : public ProvedorAbrasf1Test {
protected:
  void Usar(TClasseProvedorNFSe c) {
    UsarLinha(c);
    // The system's own schema (nfse_v2010.xsd) is not published; the tests check copies.
    C->P().ConfigSchemas().Validar = false;
    // The set-up sees the city's addresses before it ends; here they came after it.
    if (auto* p = dynamic_cast<TZUReNFSeProviderAbaco*>(&C->P())) p->UsarNameSpaceDaCidade();
  }
};

TEST_F(AbacoTest, CadaProcedimentoDeCadaVersao) {
  using M = TMetodo;
  const struct TCaso {
    const char* Nome;
    TMetodo Metodo;
    const char* Procedimento1x;  // none: not in 1.x
    const char* Procedimento2x;  // none: not in 2.04
  } casos[] = {
      {"lote", M::tmRecepcionar, "RecepcionarLoteRPS", "A24_RecepcionarLoteRPS"},
      {"situação", M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", nullptr},
      {"lote consultado", M::tmConsultarLote, "ConsultarLoteRps", "A24_ConsultarLoteRps"},
      {"rps", M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "A24_ConsultarNfsePorRps"},
      {"nfse", M::tmConsultarNFSe, "ConsultarNfse", nullptr},
      {"faixa", M::tmConsultarNFSePorFaixa, nullptr, "A24_ConsultarNfsePorFaixa"},
      {"prestados", M::tmConsultarNFSeServicoPrestado, nullptr, "A24_ConsultarNfseServicoPrestado"},
      {"tomados", M::tmConsultarNFSeServicoTomado, nullptr, "A24_ConsultarNfseServicoTomado"},
      {"cancelamento", M::tmCancelarNFSe, "CancelarNfse", "A24_CancelarNfse"},
      {"substituição", M::tmSubstituirNFSe, nullptr, "A24_SubstituirNfse"},
  };
  const TClasseProvedorNFSe classes[] = {TClasseAbrasf1::TZUReNFSeProviderAbaco, TClasseAbrasf1::TZUReNFSeProviderAbaco101,
                                         TClasseAbrasf2::TZUReNFSeProviderAbaco204};
  for (const TClasseProvedorNFSe classe : classes) {
    const bool v2 = classe.Familia() == TFamiliaProvedorNFSe::Abrasf2;
    const bool v101 = classe == TClasseProvedorNFSe(TClasseAbrasf1::TZUReNFSeProviderAbaco101);
    for (const auto& caso : casos) {
      const char* procedimento = v2 ? caso.Procedimento2x : caso.Procedimento1x;
      // 1.01 differs from 1.00 in its namespaces: its batch shows it.
      if (!procedimento || (v101 && std::string(caso.Nome) != "lote")) continue;
      SCOPED_TRACE(std::string(classe.Nome()) + ", " + caso.Nome);
      Usar(classe);
      Responder({TRespostaMunicipal::Soap11("<r/>")});
      TNFSeWebserviceResponse& r = ExecutarMetodo(caso.Metodo, v2, "42", "15");
      ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
      const auto pedido = Servidor->Request(0);
      std::string maiusculas = procedimento;
      for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ConferirGolden(pedido, LowerCase(std::string(classe.Nome()).substr(17)) + "-" + procedimento + ".txt");
      EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsCidade + "action/A" + maiusculas + ".Execute");
      EXPECT_NE(pedido.Body.find("<e:" + std::string(procedimento) + ".Execute><e:Nfsecabecmsg>&lt;cabecalho"),
                std::string::npos)
          << pedido.Body;
      const std::string cabecalho = TextoDoPedido(pedido, "e:Nfsecabecmsg");
      const std::string enviado = TextoDoPedido(pedido, "e:Nfsedadosmsg");
      EXPECT_EQ(RemoverDeclaracaoXml(enviado), RemoverDeclaracaoXml(r.ArquivoEnvio));
      if (v2) {
        EXPECT_EQ(cabecalho, "<cabecalho versao=\"201001\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>2.04"
                             "</versaoDados></cabecalho>");
        EXPECT_EQ(ErrosDeSchema(enviado, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd")), "");
        continue;
      }
      // The header in the Abaco namespace, the city's, in both 1.x forms.
      EXPECT_EQ(cabecalho, "<cabecalho versao=\"201001\" xmlns=\"" + kNsCidade + "\"><versaoDados>V2010</versaoDados>"
                           "</cabecalho>");
      if (v101) {
        EXPECT_EQ(enviado.find("xmlns=\"" + kNsCidade), std::string::npos) << enviado;
        EXPECT_TRUE(enviado.starts_with("<EnviarLoteRpsEnvio><LoteRps id=\"L42\">")) << enviado;
        continue;
      }
      // The layout's structure in the Abaco namespace.
      EXPECT_EQ(ErrosDeSchema(StringReplace(enviado, "xmlns=\"" + kNsCidade + "\"", "xmlns=\"" + kNsAbrasf1 + "\""), Xsd()),
                "");
      if (std::string(caso.Nome) == "lote") {
        EXPECT_NE(enviado.find("<LoteRps id=\"L42\">"), std::string::npos) << enviado;
        EXPECT_NE(enviado.find("<InfRps id=\"15A\">"), std::string::npos) << enviado;
        EXPECT_EQ(VerificarAssinatura(enviado, "/*/*[local-name()='Signature']", "id", {}), "");
      }
    }
  }
}

// 2.04: left automatic, the batch goes asynchronously; the synchronous batch and the single RPS
// are not offered and nothing goes. The range answer is followed through Outputxml to the
// system's own root.
TEST_F(AbacoTest, Versao204) {
  Usar(TClasseAbrasf2::TZUReNFSeProviderAbaco204);
  const auto& sd = C->P().ConfigGeral().ServicosDisponibilizados;
  EXPECT_TRUE(sd.EnviarLoteAssincrono);
  EXPECT_FALSE(sd.EnviarLoteSincrono || sd.EnviarUnitario);
  NovaNotaDaFamilia(true);
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  Emitir("42", TmodoEnvio::meAutomatico);
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_NE(Servidor->Request(0).Body.find("A24_RecepcionarLoteRPS"), std::string::npos);
  for (TmodoEnvio modo : {TmodoEnvio::meLoteSincrono, TmodoEnvio::meUnitario}) {
    Servidor->ClearRequests();
    auto& r = Emitir("42", modo);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_NE(Erros(r).find("não implementado"), std::string::npos) << Erros(r);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  const std::string resposta =
      "<ConsultarNfsePorFaixaResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno>"
      "<MensagemRetorno><Codigo>E4</Codigo><Mensagem>Faixa inválida</Mensagem></MensagemRetorno>"
      "</ListaMensagemRetorno></ConsultarNfsePorFaixaResposta>";
  Responder({TRespostaMunicipal::Soap11("<e:A24_ConsultarNfsePorFaixa.ExecuteResponse xmlns:e=\"" + kNsCidade +
                                        "\"><e:Outputxml>" + EscaparValorXml(resposta) +
                                        "</e:Outputxml></e:A24_ConsultarNfsePorFaixa.ExecuteResponse>")});
  auto& c = ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorFaixa;
    i.NumeroIniNFSe = "55";
    i.Pagina = 1;
  });
  EXPECT_TRUE(Erros(c).starts_with("E4 Faixa inválida\n")) << Erros(c);
}

// A taker abroad goes without a country in every version.
TEST_F(AbacoTest, TomadorNoExteriorSemPais) {
  for (const TClasseProvedorNFSe classe :
       {TClasseProvedorNFSe(TClasseAbrasf1::TZUReNFSeProviderAbaco), TClasseProvedorNFSe(TClasseAbrasf2::TZUReNFSeProviderAbaco204)}) {
    SCOPED_TRACE(classe.Nome());
    Usar(classe);
    NovaNotaDaFamilia(classe.Familia() == TFamiliaProvedorNFSe::Abrasf2);
    TNFSe& n = Notas().Items(0)->NFSe();
    n.Tomador.RazaoSocial = "Taker";
    n.Tomador.Endereco.Endereco = "Street";
    n.Tomador.Endereco.CodigoMunicipio = "9999999";
    n.Tomador.Endereco.UF = "EX";
    n.Tomador.Endereco.CodigoPais = 1058;
    const std::string xml = Notas().Items(0)->GerarXML();
    EXPECT_EQ(xml.find("CodigoPais"), std::string::npos) << xml;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
