// DBSeller 1.00 and 2.04, and Contass, against the municipal stand-in: every operation as
// recorded (e:<operation> holding xml, the message in CDATA in 1.00 and escaped in 2.04, no SOAP
// action), the 1.00 namespace made of the address and the environment, the messages valid under
// the shared schemas, the batch's signature verifying as sent; the system's ErroWebServiceResposta
// read as one error.

#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// The system's answer: the message escaped in return.
TScriptedAnswer RespostaDBSeller(const std::string& mensagem) {
  return TRespostaMunicipal::Soap11("<ns1:Resposta xmlns:ns1=\"http://nfse.teste/ws\"><return>" + EscaparValorXml(mensagem) +
                                    "</return></ns1:Resposta>");
}

class DBSellerTest : public ProvedorAbrasf1Test {
protected:
  void Usar(TClasseProvedorNFSe c) {
    UsarLinha(c);
    // The published 2.04 schema, whose namespace the system's messages do not take, is applied
    // by the tests to a copy in it.
    if (c.Familia() == TFamiliaProvedorNFSe::Abrasf2) C->P().ConfigSchemas().Validar = false;
  }
};

TEST_F(DBSellerTest, CadaOperacaoDasDuasVersoes) {
  using M = TMetodo;
  const struct TCaso {
    const char* Nome;
    TMetodo Metodo;
    const char* Operacao;
    bool So1x;
    bool So2x;
  } casos[] = {
      {"lote", M::tmRecepcionar, "RecepcionarLoteRps", false, false},
      {"lote síncrono", M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", false, true},
      {"unitário", M::tmGerar, "GerarNfse", false, true},
      {"situação", M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", true, false},
      {"lote consultado", M::tmConsultarLote, "ConsultarLoteRps", false, false},
      {"rps", M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", false, false},
      {"nfse", M::tmConsultarNFSe, "ConsultarNfse", true, false},
      {"faixa de uma nota", M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", false, true},
      {"prestados", M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", false, true},
      {"tomados", M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", false, true},
      {"cancelamento", M::tmCancelarNFSe, "CancelarNfse", false, false},
      {"substituição", M::tmSubstituirNFSe, "SubstituirNfse", false, true},
  };
  for (const TClasseProvedorNFSe classe :
       {TClasseProvedorNFSe(TClasseAbrasf1::TZUReNFSeProviderDBSeller), TClasseProvedorNFSe(TClasseAbrasf2::TZUReNFSeProviderDBSeller204)}) {
    const bool v2 = classe.Familia() == TFamiliaProvedorNFSe::Abrasf2;
    for (const auto& caso : casos) {
      if ((caso.So1x && v2) || (caso.So2x && !v2)) continue;
      SCOPED_TRACE(std::string(classe.Nome()) + ", " + caso.Nome);
      Usar(classe);
      Responder({TRespostaMunicipal::Soap11("<r/>")});
      TNFSeWebserviceResponse& r = ExecutarMetodo(caso.Metodo, v2);
      ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
      const auto pedido = Servidor->Request(0);
      const std::string op = caso.Operacao;
      std::string base = GetBaseURLNFSe(Servidor->URL("/nfse"));
      base.pop_back();
      // The stand-in's port changes from run to run.
      tarvo::teste::TRecordedRequest semPorta = pedido;
      semPorta.Body = StringReplace(semPorta.Body, base, "{BaseURL}");
      ConferirGolden(semPorta, std::string(v2 ? "dbseller204-" : "dbseller-") + op + ".txt");
      EXPECT_EQ(pedido.Header("SOAPAction").value_or("(ausente)"), "");
      const std::string ns = v2 ? "http://nfse.teste/ws" : base + "/webservice/index/homologacao";
      EXPECT_NE(pedido.Body.find("xmlns:e=\"" + ns + "\""), std::string::npos) << pedido.Body;
      EXPECT_NE(pedido.Body.find("<e:" + op + "><xml>" + std::string(v2 ? "&lt;" : "<![CDATA[")), std::string::npos)
          << pedido.Body;
      const std::string enviado = TextoDoPedido(pedido, "xml");
      EXPECT_EQ(RemoverDeclaracaoXml(enviado), RemoverDeclaracaoXml(r.ArquivoEnvio));
      if (v2) {
        // The services rendered carry their inner ConsultarNfseEnvio, and the batch no version
        // attribute, which the general schema does not describe.
        if (op != "ConsultarNfseServicoPrestado") {
          const std::string copia = StringReplace(StringReplace(enviado, kNsAbrasf1, "http://www.abrasf.org.br/nfse.xsd"),
                                                  "<LoteRps>", "<LoteRps versao=\"2.04\">");
          EXPECT_EQ(ErrosDeSchema(copia, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd")), "");
        }
      } else {
        EXPECT_EQ(ErrosDeSchema(enviado, Xsd()), "");
      }
      if (op == "RecepcionarLoteRps") {
        EXPECT_EQ(VerificarAssinatura(enviado, "/*/*[local-name()='Signature']", "Id", {}), "");
      }
    }
  }
}

// Production ends the 1.00 namespace in "producao"; Contass sends what DBSeller sends; a "]]>"
// of the message does not end its CDATA section.
TEST_F(DBSellerTest, NameSpaceContassECdata) {
  std::vector<std::string> lotes;
  for (const TClasseAbrasf1 c : {TClasseAbrasf1::TZUReNFSeProviderDBSeller, TClasseAbrasf1::TZUReNFSeProviderContass}) {
    Usar(c);
    TZUReIniFile ini;
    ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/nfse") + "\n");
    C->P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    NovaNotaDaFamilia(false);
    Notas().Items(0)->NFSe().Servico.Discriminacao = "Item ]]> fim";
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    Emitir("7", TmodoEnvio::meLoteAssincrono);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto pedido = Servidor->Request(0);
    EXPECT_NE(pedido.Body.find("/webservice/index/producao\""), std::string::npos);
    const std::string enviado = TextoDoPedido(pedido, "xml");
    EXPECT_NE(enviado.find("Item ]]&gt; fim"), std::string::npos) << enviado;
    EXPECT_EQ(VerificarAssinatura(enviado, "/*/*[local-name()='Signature']", "Id", {}), "");
    lotes.push_back(DescricaoRequisicao(pedido));
  }
  EXPECT_EQ(lotes[0], lotes[1]);
}

// ErroWebServiceResposta is one error with its code and text, in both versions; beside a message
// list the family reads the list alone; an empty one adds nothing.
TEST_F(DBSellerTest, ErroWebServiceResposta) {
  const struct {
    const char* Nome;
    std::string Resposta;
    std::string Erros;
  } casos[] = {
      {"só o erro",
       "<ErroWebServiceResposta><CodigoErro>E501</CodigoErro><MensagemErro>Prestador não habilitado</MensagemErro>"
       "</ErroWebServiceResposta>",
       "E501 Prestador não habilitado\n"},
      {"dentro da resposta",
       "<ConsultarLoteRpsResposta><ErroWebServiceResposta><CodigoErro>E9</CodigoErro><MensagemErro>Falha &amp; erro"
       "</MensagemErro></ErroWebServiceResposta></ConsultarLoteRpsResposta>",
       "E9 Falha & erro\n"},
      {"com a lista",
       "<ConsultarLoteRpsResposta><ListaMensagemRetorno>" + Mensagem("E1", "Da lista") +
           "</ListaMensagemRetorno><ErroWebServiceResposta><CodigoErro>E2</CodigoErro><MensagemErro>Do erro"
           "</MensagemErro></ErroWebServiceResposta></ConsultarLoteRpsResposta>",
       "E1 Da lista\n"},
  };
  for (const TClasseProvedorNFSe classe :
       {TClasseProvedorNFSe(TClasseAbrasf1::TZUReNFSeProviderDBSeller), TClasseProvedorNFSe(TClasseAbrasf2::TZUReNFSeProviderDBSeller204)}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(classe.Nome()) + ", " + caso.Nome);
      Usar(classe);
      Responder({RespostaDBSeller(caso.Resposta)});
      auto& r = ConsultarLote();
      EXPECT_FALSE(r.Sucesso);
      EXPECT_EQ(Erros(r), caso.Erros);
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
