// FISSLex against the municipal stand-in: every operation an Execute method with its lower-case
// argument, the batch escaped and signed with its Ids named id, the queries as the content of
// their roots; the answers of the queries of notes read through the operation's wrapper; a
// query whose root is not the family's refused before it leaves.

#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderFISSLex.h"

namespace tarvo::nfse::teste {
namespace {

// The system's answer: the operation's Execute answer holding the wrapper and what lies beside it.
TScriptedAnswer RespostaFISSLex(const std::string& objeto, const std::string& corpo) {
  return TRespostaMunicipal::Soap11("<fiss:" + objeto + ".ExecuteResponse xmlns:fiss=\"http://nfse.teste/ws\">" + corpo +
                                    "</fiss:" + objeto + ".ExecuteResponse>");
}

class FISSLexTest : public LinhaAbrasf1Test {
protected:
  void SetUp() override { NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderFISSLex); }
};

TEST_F(FISSLexTest, ConfiguracaoDaLinha) {
  const TZUReNFSeXProvider& p = C->P();
  EXPECT_EQ(p.ConfigGeral().Identificador, "id");
  EXPECT_TRUE(p.ConfigGeral().Particularidades.PermiteTagOutrasInformacoes);
  EXPECT_TRUE(p.ConfigAssinar().LoteRps);
  EXPECT_FALSE(p.ConfigAssinar().ConsultarLote || p.ConfigAssinar().CancelarNFSe);
  NovaNota(Notas(), "1");
  Notas().Items(0)->NFSe().OutrasInformacoes = "Obra 12";
  EXPECT_NE(Notas().Items(0)->GerarXML().find("<OutrasInformacoes>Obra 12</OutrasInformacoes>"), std::string::npos);
}

// The batch escaped inside Enviarloterpsenvio, its batch element's Id named id, signed and valid
// under the layout's schema; its receipt read below the wrapper.
TEST_F(FISSLexTest, LoteEscapadoEAssinado) {
  NovaNota(Notas(), "1");
  Responder({RespostaFISSLex("WS_RecepcionarLoteRps",
                             "<Enviarloterpsresposta>" +
                                 EscaparValorXml(Mensagens("EnviarLoteRpsResposta",
                                                           "<NumeroLote>7</NumeroLote><DataRecebimento>2026-03-10T14:06:00"
                                                           "</DataRecebimento><Protocolo>4455</Protocolo>")) +
                                 "</Enviarloterpsresposta>")});
  auto& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "4455");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto req = Servidor->Request(0);
  ConferirGolden(req, "fisslex-enviar-lote.txt");
  EXPECT_EQ(req.Header("SOAPAction").value_or(""), "http://nfse.teste/wsaction/AWS_RECEPCIONARLOTERPS.Execute");
  const std::string lote = ArgumentoDoPedido(req, "fiss:Enviarloterpsenvio");
  EXPECT_NE(lote.find("<LoteRps id=\"Lote_7\">"), std::string::npos) << lote;
  EXPECT_EQ(ErrosDeSchema(lote, Xsd()), "");
  EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']"), "");
}

// Each query goes as the content of its root, as markup, inside its argument element; the
// cancellation escaped whole.
TEST_F(FISSLexTest, ConsultasSemARaiz) {
  const std::string prestador = "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";
  Responder({RespostaFISSLex("WS_ConsultarSituacaoLoteRps", "<Consultarsituacaoloterpsresposta><NumeroLote>7</NumeroLote>"
                                                            "<Situacao>2</Situacao></Consultarsituacaoloterpsresposta>")});
  auto& s = ConsultarSituacao();
  ASSERT_TRUE(s.Sucesso) << Erros(s);
  EXPECT_EQ(s.Situacao, "2");
  ConferirGolden(Servidor->Request(0), "fisslex-consultar-situacao.txt");
  EXPECT_NE(Servidor->Request(0).Body.find("<fiss:WS_ConsultarSituacaoLoteRps.Execute><fiss:Consultarsituacaoloterpsenvio>" +
                                           prestador + "<Protocolo>778899</Protocolo></fiss:Consultarsituacaoloterpsenvio>"),
            std::string::npos);

  const struct {
    const char* Nome;
    std::function<void()> Consultar;
    std::string Argumento;
    const char* Golden;
  } casos[] = {
      {"lote", [&] { ConsultarLote(); }, "<fiss:Consultarloterpsenvio>" + prestador + "<Protocolo>778899</Protocolo>",
       "fisslex-consultar-lote.txt"},
      {"RPS", [&] { ConsultarRps("15"); },
       "<fiss:Consultarnfserpsenvio><IdentificacaoRps><Numero>15</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>" +
           prestador,
       "fisslex-consultar-nfse-rps.txt"},
      {"NFS-e", [&] { ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; }); },
       "<fiss:Consultarnfseenvio>" + prestador + "<NumeroNfse>12</NumeroNfse></fiss:Consultarnfseenvio>",
       "fisslex-consultar-nfse.txt"},
      // The cancellation escaped whole, its Id named id.
      {"cancelamento", [&] { Cancelar("123", "1"); },
       "<fiss:WS_CancelarNfse.Execute><fiss:Cancelarnfseenvio>&lt;CancelarNfseEnvio xmlns=", "fisslex-cancelar.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Servidor->ClearRequests();
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    caso.Consultar();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    EXPECT_NE(Servidor->Request(0).Body.find(caso.Argumento), std::string::npos) << Servidor->Request(0).Body;
    ConferirGolden(Servidor->Request(0), caso.Golden);
  }
}

// A query whose root is not the one the family writes never leaves, not even empty.
TEST_F(FISSLexTest, RaizDiferenteRecusada) {
  C->P().ConfigMsgDados().Prefixo = "ns1";
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = ConsultarSituacao();
  ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The batch query's notes below its wrapper, in CompNfse or ComplNfse; the situation the
// system states, else 4 once a note was read.
TEST_F(FISSLexTest, ConsultaDoLotePeloEnvoltorio) {
  const struct {
    const char* Nome;
    std::string Corpo;
    std::string Erros;
    std::string Situacao;
    int Notas;
  } casos[] = {
      {"duas CompNfse", "<Consultarloterpsresposta><ListaNfse>" + CompNfseAbrasf1("901", "1") + CompNfseAbrasf1("902", "2") +
                            "</ListaNfse></Consultarloterpsresposta>",
       "", "4", 2},
      {"duas ComplNfse", "<Consultarloterpsresposta><ListaNfse>" + CompNfseAbrasf1("901", "1", "", "ComplNfse") +
                             CompNfseAbrasf1("902", "2", "", "ComplNfse") + "</ListaNfse></Consultarloterpsresposta>",
       "", "4", 2},
      {"sem situação nem notas", "<Consultarloterpsresposta><ListaNfse/></Consultarloterpsresposta>", "X203\n", "", 2},
      {"sem envoltório", "<SituacaoLoteRps>2</SituacaoLoteRps>", "X202\n", "2", 2},
      {"recusada", "<Listamensagemretorno><tcMensagemRetorno><Codigo>E4</Codigo><Mensagem>Lote em processamento</Mensagem>"
                   "</tcMensagemRetorno></Listamensagemretorno>",
       "E4\n", "3", 2},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNota(Notas(), "1");
    NovaNota(Notas(), "2");
    Responder({RespostaFISSLex("WS_ConsultaLoteRps", caso.Corpo)});
    auto& r = ConsultarLote();
    EXPECT_EQ(Codigos(r.Erros), caso.Erros);
    EXPECT_EQ(r.Situacao, caso.Situacao);
    EXPECT_EQ(Notas().Count(), caso.Notas);
    if (caso.Erros.empty()) {
      EXPECT_FALSE(Notas().Items(1)->XmlNfseArmazenado().empty());
    }
  }
}

// The query by RPS stores its note in the RPS's note and leaves the other notes of the list; the
// query of notes leaves exactly the notes it returned.
TEST_F(FISSLexTest, ConsultasDeNotasPeloEnvoltorio) {
  NovaNota(Notas(), "1");
  NovaNota(Notas(), "2");
  Responder({RespostaFISSLex("WS_ConsultaNfsePorRps",
                             "<Consultarnfserpsresposta>" + CompNfseAbrasf1("902", "2") + "</Consultarnfserpsresposta>")});
  auto& rps = ConsultarRps("2");
  ASSERT_TRUE(rps.Sucesso) << Erros(rps);
  EXPECT_EQ(rps.NumeroNota, "902");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_TRUE(Notas().Items(0)->XmlNfseArmazenado().empty());
  EXPECT_FALSE(Notas().Items(1)->XmlNfseArmazenado().empty());

  // A container without its note is no note returned.
  Responder({RespostaFISSLex("WS_ConsultaNfsePorRps",
                             "<Consultarnfserpsresposta><CompNfse><Nfse/></CompNfse></Consultarnfserpsresposta>")});
  auto& vazia = ConsultarRps("1");
  EXPECT_EQ(Erros(vazia), "X203 Não foi retornado nenhuma NFSe.\n");
  EXPECT_TRUE(Notas().Items(0)->XmlNfseArmazenado().empty());

  Responder({RespostaFISSLex("WS_ConsultaNfse", "<Consultarnfseresposta><ListaNfse>" + CompNfseAbrasf1("903", "") +
                                                    "</ListaNfse></Consultarnfseresposta>")});
  auto& n = ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "903"; });
  ASSERT_TRUE(n.Sucesso) << Erros(n);
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "903");
}

}  // namespace
}  // namespace tarvo::nfse::teste
