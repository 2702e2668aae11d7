// WebISS 1.00 against the municipal stand-in: each operation element in the service namespace
// with the escaped header and message in cabec and msg, the action under "INfseServices/"; the
// answer followed through the operation's result element, its declaration and indentation gone;
// the batch valid under the system's published schema.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsWebISS = "http://www.abrasf.org.br/nfse";

class WebISSTest : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProviderWebISS);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(
        fs::path(tarvo::teste::SharedPath("schemas/nfse/webiss-1.00/tipos_complexos.xsd")).parent_path().string());
  }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // A note the system's schema accepts: its nature among the six of the layout.
  void NovaNotaValida() {
    NovaNota(Notas(), "1");
    Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
  }

  // The system's answer: the message escaped under the operation's result element.
  static TScriptedAnswer RespostaWebISS(const std::string& operacao, const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"http://nfse.teste/ws\"><" + operacao +
                                      "Result>" + EscaparValorXml(mensagem) + "</" + operacao + "Result></" +
                                      operacao + "Response>");
  }
};

// Each operation goes out as its own element in the service namespace, the header (in the
// messages' namespace) and the message escaped, the action under INfseServices.
TEST_F(WebISSTest, OperacaoComCabecEMsgEscapados) {
  NovaNotaValida();
  Responder({TRespostaMunicipal::Soap11("<r/>"), TRespostaMunicipal::Soap11("<r/>")});
  Emitir("7", TmodoEnvio::meLoteAssincrono);
  ConsultarRps("15");
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const struct {
    const char* Operacao;
    const char* Mensagem;
  } casos[] = {{"RecepcionarLoteRps", "&lt;EnviarLoteRpsEnvio"}, {"ConsultarNfsePorRps", "&lt;ConsultarNfseRpsEnvio"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(casos[i].Operacao);
    const auto req = Servidor->Request(i);
    const std::string op = casos[i].Operacao;
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), "http://nfse.teste/ws/INfseServices/" + op);
    EXPECT_NE(req.Body.find("<" + op + " xmlns=\"http://nfse.teste/ws\"><cabec>&lt;cabecalho versao=&quot;1.00&quot; xmlns=&quot;" +
                            kNsWebISS + "&quot;&gt;"),
              std::string::npos)
        << req.Body;
    EXPECT_NE(req.Body.find("</cabec><msg>" + std::string(casos[i].Mensagem)), std::string::npos) << req.Body;
    EXPECT_NE(req.Body.find("</msg></" + op + ">"), std::string::npos) << req.Body;
  }
}

// The answer, with its declaration and indentation, is followed through the result element to
// the answer root; an "&" of the message stays one "&".
TEST_F(WebISSTest, RespostaSemDeclaracaoNemIdentacao) {
  Responder({RespostaWebISS("ConsultarSituacaoLoteRps",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ConsultarSituacaoLoteRpsResposta xmlns=\"" +
                                kNsWebISS + "\">\n  <ListaMensagemRetorno>\n    " +
                                Mensagem("E10", "Lote P&amp;D em fila", "Aguarde") +
                                "\n  </ListaMensagemRetorno>\n</ConsultarSituacaoLoteRpsResposta>")});
  auto& r = ConsultarSituacao();
  ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E10");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Lote P&D em fila");
}

// The signed batch is valid under the system's own schema, its rate a fraction unless the city
// says otherwise, the service item as digits.
TEST_F(WebISSTest, LoteValidoNoSchemaDoSistema) {
  const struct {
    const char* Params;
    const char* Aliquota;
  } casos[] = {{"", "<Aliquota>0.0500</Aliquota>"}, {"NaoDividir100:", "<Aliquota>5.0000</Aliquota>"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Params);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(
        fs::path(tarvo::teste::SharedPath("schemas/nfse/webiss-1.00/tipos_complexos.xsd")).parent_path().string());
    C->P().ConfigGeral().Params().SetAsString(caso.Params);
    NovaNotaValida();
    Notas().Items(0)->NFSe().Servico.Valores.Aliquota = 5;
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    auto& r = Emitir("7", TmodoEnvio::meLoteAssincrono);
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const std::string& lote = r.ArquivoEnvio;
    EXPECT_NE(lote.find(caso.Aliquota), std::string::npos) << lote;
    EXPECT_NE(lote.find("<ItemListaServico>0101</ItemListaServico>"), std::string::npos) << lote;
    TTempFolder pasta;
    std::string saida;
    EXPECT_EQ(tarvo::teste::ExecutarComando(
                  "xmllint --noout --nonet --schema '" +
                      tarvo::teste::SharedPath("schemas/nfse/webiss-1.00/servico_enviar_lote_rps_envio.xsd") + "' '" +
                      pasta.Write("lote.xml", lote) + "' 2>&1",
                  &saida),
              0)
        << saida;
    EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']", "Id", {kNsWebISS + ":LoteRps"}), "");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
