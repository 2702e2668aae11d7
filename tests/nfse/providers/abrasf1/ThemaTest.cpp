// Thema against the municipal stand-in: lower-case operations with the message escaped in xml,
// the "…Limitado" batch for up to three RPS, the synchronous batch as the asynchronous batch's
// message and signed as it, the modes it does not serve refused before any RPS is written, the
// notes of a synchronous answer, the cancellation's moment and its own operation natures.

#include "nfse/providers/abrasf1/SistemasAbrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

class ThemaTest : public SistemaAbrasf1Test {
protected:
  void SetUp() override { NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderThema, "thema-1.00"); }

  void Notas_(int n) {
    Notas().Clear();
    for (int i = 1; i <= n; ++i) {
      NovaNota(Notas(), std::to_string(i));
      Notas().Items(i - 1)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no51;
    }
  }

  // The system's answer: the message escaped as the text of return.
  static TScriptedAnswer RespostaThema(const std::string& operacao, const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"http://nfse.teste/ws\"><return>" +
                                      EscaparValorXml(mensagem) + "</return></ns2:" + operacao + "Response>");
  }
};

TEST_F(ThemaTest, PedidosDeCadaOperacao) {
  const auto reqs = TodasAsOperacoes(TnfseNaturezaOperacao::no51);
  ASSERT_EQ(reqs.size(), 6u);
  ConferirGoldenDasOperacoes(reqs, "thema.txt");
}

// Up to three RPS go to the limited operation, more to the plain one, in either batch mode; the
// synchronous batch is the asynchronous one's message, valid and signed at both levels.
TEST_F(ThemaTest, LoteLimitadoESincronoAssinados) {
  const struct {
    int Notas;
    TmodoEnvio Modo;
    const char* Operacao;
  } casos[] = {
      {3, TmodoEnvio::meLoteAssincrono, "recepcionarLoteRpsLimitado"},
      {4, TmodoEnvio::meLoteAssincrono, "recepcionarLoteRps"},
      {3, TmodoEnvio::meLoteSincrono, "recepcionarLoteRpsLimitado"},
      {4, TmodoEnvio::meLoteSincrono, "recepcionarLoteRps"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.Notas) + " " + caso.Operacao);
    Notas_(caso.Notas);
    Servidor->ClearRequests();
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    auto& r = Emitir("7", caso.Modo);
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), std::string("urn:") + caso.Operacao);
    EXPECT_NE(req.Body.find(std::string("<") + caso.Operacao + " xmlns=\"http://nfse.teste/ws\"><xml>&lt;"
                                                               "EnviarLoteRpsEnvio xmlns="),
              std::string::npos)
        << req.Body;
    const std::string& lote = r.ArquivoEnvio;
    EXPECT_EQ(lote.find("<EnviarLoteRpsEnvio xmlns=\"" + kNsAbrasf1 + "\"><LoteRps id=\"Lote_7\">"), 0u) << lote;
    EXPECT_EQ(ConferirSchema(lote, tarvo::teste::SharedPath("schemas/nfse/thema-1.00/nfse.xsd")), "");
    EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']"), "");
    for (int i = 1; i <= caso.Notas; ++i)
      EXPECT_EQ(VerificarAssinatura(
                    lote, "(//*[local-name()='Rps'])[" + std::to_string(i) + "]/*[local-name()='Signature']"),
                "");
  }
}

// A mode the system does not serve is refused before anything is built or written.
TEST_F(ThemaTest, ModoNaoAtendidoRecusadoAntesDeGravarRps) {
  for (TmodoEnvio modo : {TmodoEnvio::meUnitario, TmodoEnvio::meTeste}) {
    SCOPED_TRACE(static_cast<int>(modo));
    Notas_(1);
    Servidor->ClearRequests();
    auto& r = Emitir("7", modo);
    EXPECT_EQ(Codigos(r.Erros), "X001\n") << Erros(r);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
    EXPECT_TRUE(Notas().Items(0)->XmlRps().empty());
    EXPECT_FALSE(fs::exists(Pasta.Path("salvar")) && !fs::is_empty(Pasta.Path("salvar")));
  }
}

// The synchronous answer: its notes stored into the notes of their RPS or new ones, what it
// lacks reported; a note cancelled carries the moment of its confirmation.
TEST_F(ThemaTest, RespostaDoLoteSincrono) {
  const std::string cancelada =
      "<NfseCancelamento><Confirmacao><Pedido/><DataHoraCancelamento>2026-03-11T10:00:00</DataHoraCancelamento>"
      "</Confirmacao></NfseCancelamento>";
  const struct {
    const char* Nome;
    std::string Itens;
    std::string Erros;
    int Notas;              // in the component after the answer
    const char* Situacao;   // DescSituacao
  } casos[] = {
      {"a nota do RPS", "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "</ListaNfse>", "", 1, ""},
      {"nota de outro RPS, nova", "<ListaNfse>" + CompNfseAbrasf1("902", "88") + "</ListaNfse>", "", 2, ""},
      {"cancelada", "<ListaNfse>" + CompNfseAbrasf1("901", "1", cancelada) + "</ListaNfse>", "", 1,
       "Nota Cancelada"},
      {"cancelamento sem confirmação",
       "<ListaNfse>" + CompNfseAbrasf1("901", "1", "<NfseCancelamento/>") + "</ListaNfse>", "", 1, ""},
      {"lista vazia", "<ListaNfse/>", "X203\n", 1, ""},
      {"sem lista", "<Protocolo>9</Protocolo>", "X202\n", 1, ""},
      {"mensagens das duas listas",
       "<ListaMensagemRetorno>" + Mensagem("E1", "RPS inválido") + "</ListaMensagemRetorno><ListaMensagemRetornoLote>" +
           Mensagem("E2", "Lote inválido") + "</ListaMensagemRetornoLote>",
       "E1\nE2\n", 1, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas_(1);
    Responder({RespostaThema("recepcionarLoteRpsLimitado", Mensagens("EnviarLoteRpsResposta", caso.Itens))});
    auto& r = Emitir("7", TmodoEnvio::meLoteSincrono);
    EXPECT_EQ(Codigos(r.Erros), caso.Erros) << Erros(r);
    EXPECT_EQ(Notas().Count(), caso.Notas);
    EXPECT_EQ(r.DescSituacao, caso.Situacao);
  }
}

// The cancellation is signed in its root, after the Pedido, where the system's schema has it.
TEST_F(ThemaTest, CancelamentoAssinadoNaRaiz) {
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Cancelar("45", "1");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  const std::string& pedido = r.ArquivoEnvio;
  EXPECT_NE(pedido.find("</Pedido><Signature"), std::string::npos) << pedido;
  EXPECT_EQ(ConferirSchema(pedido, tarvo::teste::SharedPath("schemas/nfse/thema-1.00/nfse.xsd")), "");
  EXPECT_EQ(VerificarAssinatura(pedido, "/*/*[local-name()='Signature']"), "");
}

// The system's words for its operation natures; the others keep the table's.
TEST_F(ThemaTest, NaturezasNasPalavrasDoSistema) {
  TZUReNFSeXProvider& p = C->P();
  EXPECT_EQ(p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no59), "5.9 - ");
  EXPECT_EQ(p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no66), "6.6 - Imune");
  EXPECT_EQ(p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no1),
            TZUReNFSeXProvider(C.get()).NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no1));
}

}  // namespace
}  // namespace tarvo::nfse::teste
