// EL 2.04 against the municipal stand-in: each ABRASF message inside the operation's element and
// its Request, the 2.04 header and the message in CDATA, the RPS and the batch signed and valid
// under the shared 2.04 schema, what its writer changes, and its answers read from the text of
// outputXML alone.

#include <gtest/gtest.h>

#include "dfe/base/TextoXml.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

class EL204Test : public PedidosAbrasf2 {
protected:
  // A city on EL's 2.04 layout.
  void UsarEL204() {
    Usar(CP::TZUReNFSeProviderEL204, "2.04");
    C->Configuracoes().Geral().SetVersao(TVersaoNFSe::ve204);
  }
  // The answer of operation O: its response element, outputXML holding the message escaped.
  static tarvo::teste::TScriptedAnswer Resposta(const std::string& operacao, const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServicoPedidos +
                                      "\"><outputXML>" + EscaparValorXml(mensagem) + "</outputXML></ns2:" + operacao +
                                      "Response>");
  }
};

TEST_F(EL204Test, LotesNoElementoDaOperacaoComOParEmCDATA) {
  const struct {
    const char* Operacao;
    TmodoEnvio Modo;
    const char* Mensagem;
  } casos[] = {
      {"RecepcionarLoteRpsSincrono", TmodoEnvio::meLoteSincrono, "EnviarLoteRpsSincronoEnvio"},
      {"RecepcionarLoteRps", TmodoEnvio::meLoteAssincrono, "EnviarLoteRpsEnvio"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Operacao);
    UsarEL204();
    Servidor->SetAnswers({Resposta(caso.Operacao, "<EnviarLoteRpsResposta/>")});
    const std::string envio = Emitir(caso.Modo);
    EXPECT_TRUE(envio.starts_with("<" + std::string(caso.Mensagem) + " xmlns=\"" + kNsPedidos +
                                  "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15</NumeroLote>" +
                                  kPrestadorPedidos))
        << envio;
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao("2.04")), "");
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio, &assinaturas), "");
    EXPECT_EQ(assinaturas, 2);  // the RPS and the batch
    EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "LoteRps", true), "");

    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), kNsServicoPedidos + "/" + caso.Operacao);
    const std::string o = caso.Operacao;
    const std::string cabecalho = "<cabecalho versao=\"2.04\" xmlns=\"" + kNsPedidos +
                                  "\"><versaoDados>2.04</versaoDados></cabecalho>";
    EXPECT_NE(pedido.Body.find("xmlns:nfse=\"" + kNsServicoPedidos + "\""), std::string::npos) << pedido.Body;
    EXPECT_NE(pedido.Body.find("<soapenv:Body><nfse:" + o + "><nfse:" + o + "Request><nfseCabecMsg><![CDATA[" + cabecalho +
                               "]]></nfseCabecMsg><nfseDadosMsg><![CDATA[" + envio + "]]></nfseDadosMsg></nfse:" + o +
                               "Request></nfse:" + o + "></soapenv:Body>"),
              std::string::npos)
        << pedido.Body;
  }
}

// The taker as TomadorServico, its Cep always and no country; the rate to two decimals whatever
// the city says; the additional information only when given.
TEST_F(EL204Test, TomadorAliquotaEInformacoesDoRps) {
  const struct {
    const char* Nome;
    const char* Parametros;
    const char* Cep;
    const char* Informacoes;
  } casos[] = {
      {"com CEP e informações", "", "01310100", "Entrega em março"},
      {"sem CEP nem informações, quatro casas pedidas", "Aliquota4Casas:", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarEL204();
    P().ConfigGeral().Params().SetAsString(caso.Parametros);
    Servidor->SetAnswers({Resposta("RecepcionarLoteRpsSincrono", "<EnviarLoteRpsSincronoResposta/>")});
    TNFSe& n = Notas().New()->NFSe();
    n = NotaMinimaAbrasf2();
    n.Servico.Valores.Aliquota = 5;
    n.InformacoesComplementares = caso.Informacoes;
    TDadosTomador& t = n.Tomador;
    t.IdentificacaoTomador.CpfCnpj = "12345678909";
    t.RazaoSocial = "Tomador";
    t.Endereco.Endereco = "Rua A";
    t.Endereco.Numero = "1";
    t.Endereco.Bairro = "Centro";
    t.Endereco.CodigoMunicipio = "3550308";
    t.Endereco.UF = "SP";
    t.Endereco.CodigoPais = 1058;
    t.Endereco.CEP = caso.Cep;
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = TmodoEnvio::meLoteSincrono;
    P().Emite();
    const std::string& envio = r.ArquivoEnvio;
    EXPECT_NE(envio.find("<TomadorServico>"), std::string::npos) << envio;
    EXPECT_EQ(envio.find("<Tomador>"), std::string::npos);
    EXPECT_EQ(envio.find("<CodigoPais>"), std::string::npos) << envio;
    EXPECT_NE(envio.find("<Uf>SP</Uf><Cep>" + std::string(caso.Cep) + "</Cep>"), std::string::npos) << envio;
    EXPECT_NE(envio.find("<Aliquota>5.00</Aliquota>"), std::string::npos) << envio;
    EXPECT_EQ(envio.find("<InformacoesComplementares>") != std::string::npos, *caso.Informacoes != 0) << envio;
    Notas().Clear();
  }
}

// A deduction the note documents goes in the declaration, valid under EL's own 2.04 schema.
TEST_F(EL204Test, DeducaoNaDeclaracao) {
  UsarEL204();
  Servidor->SetAnswers({Resposta("RecepcionarLoteRpsSincrono", "<EnviarLoteRpsSincronoResposta/>")});
  TNFSe& n = Notas().New()->NFSe();
  n = NotaMinimaAbrasf2();
  NovaDeducaoAbrasf2(n);
  TNFSeEmiteResponse& r = W().Emite;
  r.Clear();
  r.NumeroLote = "15";
  r.ModoEnvio = TmodoEnvio::meLoteSincrono;
  P().Emite();
  EXPECT_NE(r.ArquivoEnvio.find(std::string(kDeducaoAbrasf2) + "</InfDeclaracaoPrestacaoServico>"), std::string::npos)
      << r.ArquivoEnvio;
  EXPECT_EQ(ErrosDeSchema(r.ArquivoEnvio, tarvo::teste::SharedPath("schemas/nfse/el-2.04/nfse_v2-04.xsd")), "");
}

// The range writes its final number also when it equals the first.
TEST_F(EL204Test, FaixaComNumeroFinal) {
  UsarEL204();
  Servidor->SetAnswers({Resposta("ConsultarNfsePorFaixa", "<ConsultarNfseFaixaResposta/>")});
  const std::string envio = ConsultarFaixa();
  EXPECT_NE(envio.find("<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>"),
            std::string::npos)
      << envio;
  EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao("2.04")), "");
  EXPECT_NE(Servidor->Request(0).Body.find("<nfse:ConsultarNfsePorFaixa><nfse:ConsultarNfsePorFaixaRequest>"),
            std::string::npos);
}

// Only outputXML's text is the message: a message's escaped words stay words, as markup or
// escaped.
TEST_F(EL204Test, SoOTextoDeOutputXmlViraDocumento) {
  const std::string mensagem =
      "<EnviarLoteRpsSincronoResposta xmlns=\"" + kNsPedidos + "\"><ListaMensagemRetorno><MensagemRetorno><Codigo>E9"
      "</Codigo><Mensagem>Valor &lt;b&gt; &amp; c</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
      "</EnviarLoteRpsSincronoResposta>";
  const std::string corpo = "<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsServicoPedidos + "\"><outputXML>";
  const std::string fim = "</outputXML></ns2:RecepcionarLoteRpsSincronoResponse>";
  for (const std::string& resposta : {corpo + EscaparValorXml(mensagem) + fim, corpo + mensagem + fim,
                                      corpo + "<![CDATA[" + mensagem + "]]>" + fim}) {
    SCOPED_TRACE(resposta);
    UsarEL204();
    Servidor->SetAnswers({TRespostaMunicipal::Soap11(resposta)});
    Emitir(TmodoEnvio::meLoteSincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E9");
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "Valor <b> & c");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
