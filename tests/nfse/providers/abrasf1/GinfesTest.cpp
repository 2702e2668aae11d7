// Ginfes against the municipal stand-in: its row's settings, each operation's request as recorded
// (the header and the message escaped as arg0 and arg1, ns1 on the envelope when cancelling),
// valid under the shared v03 schemas and signed as xmlsec1 verifies, and the escaped answers
// read once.

#include "nfse/providers/abrasf1/V03TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const TProvedorNFSeInfo& LinhaGinfes() {
  return *LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProviderGinfes);
}

class GinfesTest : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {
    TComponenteAbrasf1::Linha = &LinhaGinfes();
    Novo();
  }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // The request as recorded, its data message valid under the operation's schema and its
  // signature verifying.
  void ConferirPedido(std::size_t i, const std::string& golden, const std::string& schema,
                      const std::string& elementoAssinado) {
    SCOPED_TRACE(golden);
    const tarvo::teste::TRecordedRequest r = Servidor->Request(i);
    ConferirGolden(r, golden);
    const std::string dados = ArgumentoDoPedido(r, "arg1");
    EXPECT_EQ(ErrosDeSchema(dados, XsdGinfes(schema)), "");
    EXPECT_EQ(VerificarAssinatura(dados, "//*[local-name()='Signature']", "Id", {kNsGinfes + elementoAssinado}), "");
    EXPECT_EQ(ArgumentoDoPedido(r, "arg0"), "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"http://www.ginfes.com.br/cabecalho_v03.xsd\">"
                                    "<versaoDados>3</versaoDados></ns2:cabecalho>");
  }
};

TEST_F(GinfesTest, ConfiguracaoDaLinha) {
  TZUReNFSeXProvider& p = C->P();
  const TConfigMsgDados& m = p.ConfigMsgDados();
  EXPECT_EQ(m.Prefixo, "ns3");
  EXPECT_EQ(m.PrefixoTS, "ns4");
  EXPECT_EQ(m.XmlRps.xmlns, kNsGinfes + "tipos_v03.xsd");
  EXPECT_EQ(m.ConsultarNFSePorFaixa.xmlns, kNsGinfes + "servico_consultar_nfse_envio_v03.xsd");
  EXPECT_EQ(m.ConsultarNFSePorFaixa.DocElemento, "ConsultarNfseEnvio");
  EXPECT_EQ(p.ConfigGeral().QuebradeLinha, "\\n");
  EXPECT_EQ(p.ConfigWebServices().VersaoDados, "1.00");
  const TConfigAssinar& a = p.ConfigAssinar();
  EXPECT_FALSE(a.Rps);
  EXPECT_TRUE(a.LoteRps && a.ConsultarSituacao && a.ConsultarLote && a.ConsultarNFSeRps && a.ConsultarNFSe &&
              a.ConsultarNFSePorFaixa && a.CancelarNFSe);
  const TConfigSchemas& s = p.ConfigSchemas();
  EXPECT_FALSE(s.Validar);
  EXPECT_EQ(s.CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd");
  EXPECT_EQ(s.GerarNFSe, "***");
  EXPECT_EQ(p.ServicoWS(), &ServicoGinfes());
  EXPECT_FALSE(p.ConfigGeral().Oferecidas.Contem(TMetodo::tmGerar));
}

// A batch of two RPS, every element of each in the types' prefix: as recorded, valid under the
// v03 batch schema, the batch's signature verifying; the receipt read from its escaped answer.
TEST_F(GinfesTest, LoteFuso) {
  NovaNota(Notas(), "1");
  NovaNota(Notas(), "2");
  // The v03 types know the nature codes 1 to 6 only.
  for (int i = 0; i < 2; ++i) Notas().Items(i)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
  TNFSe& simples = Notas().Items(0)->NFSe();
  simples.OptanteSimplesNacional = TnfseSimNao::snSim;
  Notas().Items(1)->NFSe().Servico.Valores.Aliquota = 5;
  Responder({RespostaGinfes("RecepcionarLoteRpsV3",
                            RespostaV03("EnviarLoteRpsResposta", "servico_enviar_lote_rps_resposta_v03.xsd",
                                        "<ns3:NumeroLote>7</ns3:NumeroLote><ns3:DataRecebimento>2026-03-10T14:06:00"
                                        "</ns3:DataRecebimento><ns3:Protocolo>778899</ns3:Protocolo>"))});
  auto& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "778899");
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 10, 14, 6, 0));
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirPedido(0, "ginfes-enviar-lote.txt", "servico_enviar_lote_rps_envio_v03.xsd",
                 "servico_enviar_lote_rps_envio_v03.xsd:LoteRps");
  const std::string lote = ArgumentoDoPedido(Servidor->Request(0), "arg1");
  EXPECT_EQ(lote, r.ArquivoEnvio);
  // The issuer in the Simples Nacional always states its rate; the other states it when it has
  // one, as a fraction.
  const std::size_t segundo = lote.find("<ns4:Rps><ns4:InfRps Id=\"Rps_2A\"");
  ASSERT_NE(segundo, std::string::npos) << lote;
  EXPECT_NE(lote.substr(0, segundo).find("<ns4:Aliquota>0.0000</ns4:Aliquota>"), std::string::npos) << lote;
  EXPECT_NE(lote.substr(segundo).find("<ns4:Aliquota>0.0500</ns4:Aliquota>"), std::string::npos) << lote;
}

// The rate of one RPS as the writer states it: a fraction unless the city's Params say
// otherwise, always for an issuer in the Simples Nacional, else only with a value.
TEST_F(GinfesTest, AliquotaDoRps) {
  const struct {
    const char* Params;
    TnfseSimNao Simples;
    double Aliquota;
    const char* Esperado;  // the element, or "" for none
  } casos[] = {
      {"", TnfseSimNao::snNao, 5, "<ns4:Aliquota>0.0500</ns4:Aliquota>"},
      {"NaoDividir100:", TnfseSimNao::snNao, 5, "<ns4:Aliquota>5.0000</ns4:Aliquota>"},
      {"", TnfseSimNao::snSim, 0, "<ns4:Aliquota>0.0000</ns4:Aliquota>"},
      {"", TnfseSimNao::snNao, 0, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Params) + " " + std::to_string(caso.Aliquota));
    C->P().ConfigGeral().Params().SetAsString(caso.Params);
    Notas().Clear();
    NovaNota(Notas(), "1");
    TNFSe& n = Notas().Items(0)->NFSe();
    n.OptanteSimplesNacional = caso.Simples;
    n.Servico.Valores.Aliquota = caso.Aliquota;
    const std::string xml = Notas().Items(0)->GerarXML();
    if (*caso.Esperado)
      EXPECT_NE(xml.find(caso.Esperado), std::string::npos) << xml;
    else
      EXPECT_EQ(xml.find("Aliquota"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<Aliquota"), std::string::npos) << "an element without the types' prefix";
  }
}

TEST_F(GinfesTest, ConsultasConferemComOsGoldenEComOsSchemas) {
  const std::string nada = RespostaV03("R", "x.xsd", "<ns3:ListaMensagemRetorno><ns4:MensagemRetorno><ns4:Codigo>E4"
                                                     "</ns4:Codigo><ns4:Mensagem>Nada</ns4:Mensagem>"
                                                     "</ns4:MensagemRetorno></ns3:ListaMensagemRetorno>");
  Responder({RespostaGinfes("ConsultarSituacaoLoteRpsV3", nada)});
  ConsultarSituacao();
  Responder({RespostaGinfes("ConsultarLoteRpsV3", nada)});
  ConsultarLote();
  Responder({RespostaGinfes("ConsultarNfsePorRpsV3", nada)});
  ConsultarRps("15", "A");
  Responder({RespostaGinfes("ConsultarNfseV3", nada)});
  ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorPeriodo;
    i.DataInicial = EncodeDateTime(2026, 3, 1, 0, 0, 0);
    i.DataFinal = EncodeDateTime(2026, 3, 31, 0, 0, 0);
  });
  ASSERT_EQ(Servidor->RequestCount(), 4u);
  ConferirPedido(0, "ginfes-consultar-situacao.txt", "servico_consultar_situacao_lote_rps_envio_v03.xsd",
                 "servico_consultar_situacao_lote_rps_envio_v03.xsd:ConsultarSituacaoLoteRpsEnvio");
  ConferirPedido(1, "ginfes-consultar-lote.txt", "servico_consultar_lote_rps_envio_v03.xsd",
                 "servico_consultar_lote_rps_envio_v03.xsd:ConsultarLoteRpsEnvio");
  ConferirPedido(2, "ginfes-consultar-nfse-rps.txt", "servico_consultar_nfse_rps_envio_v03.xsd",
                 "servico_consultar_nfse_rps_envio_v03.xsd:ConsultarNfseRpsEnvio");
  ConferirPedido(3, "ginfes-consultar-nfse.txt", "servico_consultar_nfse_envio_v03.xsd",
                 "servico_consultar_nfse_envio_v03.xsd:ConsultarNfseEnvio");
  EXPECT_EQ(C->WebService().ConsultaNFSe.Erros.Items(0)->Descricao, "Nada");
}

// The cancellation declares ns1 on the envelope, not on its element; its code goes in four
// digits and one that is not a number never leaves.
TEST_F(GinfesTest, Cancelamento) {
  Responder({RespostaGinfes("CancelarNfseV3", RespostaV03("CancelarNfseResposta", "servico_cancelar_nfse_resposta_v03.xsd",
                                                          "<ns3:Sucesso>true</ns3:Sucesso>"))});
  Cancelar("123", "2");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirPedido(0, "ginfes-cancelar.txt", "servico_cancelar_nfse_envio_v03.xsd",
                 "tipos_v03.xsd:InfPedidoCancelamento");
  const std::string& corpo = Servidor->Request(0).Body;
  const std::string envelope = corpo.substr(0, corpo.find('>', corpo.find(":Envelope")));
  EXPECT_NE(envelope.find(" xmlns:ns1=\"http://nfse.teste/ws\""), std::string::npos) << corpo;
  EXPECT_NE(corpo.find("<ns1:CancelarNfseV3><arg0>"), std::string::npos) << corpo;
  EXPECT_NE(ArgumentoDoPedido(Servidor->Request(0), "arg1").find("<CodigoCancelamento>0002</CodigoCancelamento>"),
            std::string::npos);

  Servidor->ClearRequests();
  auto& r = Cancelar("123", "x");
  EXPECT_EQ(Erros(r), "X109 Código de Cancelamento não informado.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// An escaped answer is decoded once: an escaped character of the system's text stays a
// character of the text; the query by RPS is read whatever its inner root is named.
TEST_F(GinfesTest, RespostasEscapadasLidasUmaVez) {
  Responder({RespostaGinfes(
      "ConsultarSituacaoLoteRpsV3",
      RespostaV03("ConsultarSituacaoLoteRpsResposta", "servico_consultar_situacao_lote_rps_resposta_v03.xsd",
                  "<ns3:ListaMensagemRetorno><ns4:MensagemRetorno><ns4:Codigo>E1</ns4:Codigo><ns4:Mensagem>"
                  "Valor &lt;b&gt; &amp;amp; mais</ns4:Mensagem></ns4:MensagemRetorno></ns3:ListaMensagemRetorno>"))});
  auto& s = ConsultarSituacao();
  ASSERT_EQ(s.Erros.Count(), 1) << Erros(s);
  EXPECT_EQ(s.Erros.Items(0)->Descricao, "Valor <b> &amp; mais");

  NovaNota(Notas(), "1");
  Responder({RespostaGinfes("ConsultarNfsePorRpsV3",
                            RespostaV03("ConsultarNfseResposta", "servico_consultar_nfse_rps_resposta_v03.xsd",
                                        "<ns3:CompNfse><ns4:Nfse><ns4:InfNfse><ns4:Numero>901</ns4:Numero>"
                                        "<ns4:CodigoVerificacao>CV</ns4:CodigoVerificacao>"
                                        "<ns4:IdentificacaoRps><ns4:Numero>1</ns4:Numero><ns4:Serie>A</ns4:Serie>"
                                        "<ns4:Tipo>1</ns4:Tipo></ns4:IdentificacaoRps></ns4:InfNfse></ns4:Nfse>"
                                        "</ns3:CompNfse>"))});
  auto& rps = ConsultarRps("1", "A");
  ASSERT_TRUE(rps.Sucesso) << Erros(rps);
  EXPECT_EQ(rps.NumeroNota, "901");
  EXPECT_FALSE(Notas().Items(0)->XmlNfseArmazenado().empty());
}

}  // namespace
}  // namespace tarvo::nfse::teste
