// Publica against the municipal stand-in: the messages in CDATA inside XML under ns2, each
// valid under the system's published schema and signed (the queries' signature after their
// Prestador), the unit generation and its answer, the NFS-e numbers in fifteen digits, the
// cancellation's Id, the query by RPS and the payment instalments.

#include "nfse/providers/abrasf1/SistemasAbrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsPublica = "http://www.publica.inf.br";

class PublicaTest : public SistemaAbrasf1Test {
protected:
  // The published schema under the name the row gives every message.
  void SetUp() override {
    NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderPublica, "publica-3.00", "schema_nfse_v03.xsd", "nfse.xsd");
  }

  static std::string XsdPublica() { return tarvo::teste::SharedPath("schemas/nfse/publica-3.00/schema_nfse_v03.xsd"); }

  void NotaPublica(const std::string& numero) {
    NovaNota(Notas(), numero);
    Notas().Items(Notas().Count() - 1)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
  }

  // The system's answer: the message escaped as the text of return.
  static TScriptedAnswer RespostaPublica(const std::string& operacao, const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"http://nfse.teste/ws\"><return>" +
                                      EscaparValorXml(mensagem) + "</return></ns2:" + operacao + "Response>");
  }
  static std::string MensagensPublica(const std::string& raiz, const std::string& itens) {
    return "<" + raiz + " xmlns=\"" + kNsPublica + "\">" + itens + "</" + raiz + ">";
  }

  static std::string Dados(const tarvo::teste::TRecordedRequest& r) {
    const std::string inicio = "<XML><![CDATA[";
    const std::size_t a = r.Body.find(inicio);
    const std::size_t b = r.Body.find("]]></XML>");
    return a == std::string::npos || b == std::string::npos ? std::string()
                                                            : r.Body.substr(a + inicio.size(), b - a - inicio.size());
  }
};

// Every operation, and the unit generation, as the system receives them; each message valid
// under the system's schema and its signature verified.
TEST_F(PublicaTest, PedidosDeCadaOperacao) {
  auto reqs = TodasAsOperacoes();
  ASSERT_EQ(reqs.size(), 6u);
  Notas().Clear();
  NotaPublica("1");
  Servidor->ClearRequests();
  auto& r = Emitir("", TmodoEnvio::meUnitario);
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  reqs.push_back(Servidor->Request(0));
  ConferirGoldenDasOperacoes(reqs, "publica.txt");

  for (const auto& req : reqs) {
    std::string mensagem = Dados(req);
    SCOPED_TRACE(mensagem.substr(0, 60));
    // The cancellation goes with its declaration in a CDATA of its own.
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>]]><![CDATA[";
    if (mensagem.starts_with(declaracao)) mensagem.erase(0, declaracao.size());
    EXPECT_EQ(ConferirSchema(mensagem, XsdPublica()), "");
    EXPECT_EQ(VerificarAssinatura(mensagem, "(//*[local-name()='Signature'])[last()]", "id",
                                  {kNsPublica + ":InfRps", kNsPublica + ":LoteRps",
                                   kNsPublica + ":InfPedidoCancelamento"}),
              "");
  }
}

// The unit generation: one RPS at most; its notes answered, what the answer lacks reported once,
// a note before a broken one kept.
TEST_F(PublicaTest, GeracaoUnitaria) {
  const struct {
    const char* Nome;
    int Notas;
    std::string Itens;
    std::string Erros;
    int Carregadas;
  } casos[] = {
      {"duas notas", 2, "", "X003", 0},
      {"a nota", 1, "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "</ListaNfse>", "", 1},
      {"lista vazia", 1, "<ListaNfse/>", "X203\n", 0},
      {"sem lista", 1, "", "X202\n", 0},
      {"CompNfse sem Nfse", 1, "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "<CompNfse/></ListaNfse>", "X203\n", 1},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    for (int i = 1; i <= caso.Notas; ++i) NotaPublica(std::to_string(i));
    Servidor->ClearRequests();
    Responder({RespostaPublica("GerarNfse", MensagensPublica("GerarNfseResposta", caso.Itens))});
    auto& r = Emitir("", TmodoEnvio::meUnitario);
    if (caso.Erros == "X003") {
      EXPECT_EQ(Erros(r), "X003 Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2\n");
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    EXPECT_EQ(Codigos(r.Erros), caso.Erros) << Erros(r);
    int carregadas = 0;
    for (int i = 0; i < Notas().Count(); ++i)
      if (!Notas().Items(i)->XmlNfseArmazenado().empty()) ++carregadas;
    EXPECT_EQ(carregadas, caso.Carregadas);
  }
}

// The note query is always a range, both limits in fifteen digits, which the response keeps;
// the kinds the system does not query, and numbers that are none, are refused before sending.
TEST_F(PublicaTest, ConsultaDeNotasComoFaixa) {
  const std::string prestador =
      "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";
  const struct {
    const char* Nome;
    TtpConsulta Tipo;
    const char* Inicial;
    const char* Final;
    std::string Faixa;  // empty: refused with Erro
    std::string Erro;
  } casos[] = {
      {"por número", TtpConsulta::tcPorNumero, "45", "45",
       "<NumeroNfseInicial>000000000000045</NumeroNfseInicial><NumeroNfseFinal>000000000000045</NumeroNfseFinal>", ""},
      {"faixa sem final", TtpConsulta::tcPorFaixa, " 7 ", "",
       "<NumeroNfseInicial>000000000000007</NumeroNfseInicial><NumeroNfseFinal>000000000000007</NumeroNfseFinal>", ""},
      {"quinze dígitos", TtpConsulta::tcPorFaixa, "999999999999999", "999999999999999",
       "<NumeroNfseInicial>999999999999999</NumeroNfseInicial><NumeroNfseFinal>999999999999999</NumeroNfseFinal>", ""},
      {"por chave", TtpConsulta::tcPorChave, "45", "45", "", "X001 Serviço não implementado pelo Provedor.\n"},
      {"inicial sem número", TtpConsulta::tcPorFaixa, "A45", "50", "", "X105 Número Inicial da NFSe não informado.\n"},
      {"dezesseis dígitos", TtpConsulta::tcPorFaixa, "1000000000000000", "", "",
       "X105 Número Inicial da NFSe não informado.\n"},
      {"final sem número", TtpConsulta::tcPorFaixa, "45", "x", "", "X108 Número da NFSe não informado.\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Servidor->ClearRequests();
    Responder({RespostaPublica("ConsultarNfseFaixa", MensagensPublica("ConsultarNfseFaixaResposta", "<ListaNfse/>"))});
    auto& r = ConsultarNFSe([&](TInfConsultaNFSe& i) {
      i.tpConsulta = caso.Tipo;
      i.NumeroIniNFSe = caso.Inicial;
      i.NumeroFinNFSe = caso.Final;
    });
    if (caso.Faixa.empty()) {
      EXPECT_EQ(Erros(r), caso.Erro);
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const std::string mensagem = Dados(Servidor->Request(0));
    EXPECT_EQ(std::regex_replace(mensagem, std::regex("<Signature .*?</Signature>"), "{S}"),
              "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsPublica + "\">" + prestador + "{S}<Faixa>" + caso.Faixa +
                  "</Faixa></ConsultarNfseFaixaEnvio>");
    EXPECT_EQ(ConferirSchema(mensagem, XsdPublica()), "");
    EXPECT_EQ(r.InfConsultaNFSe.NumeroIniNFSe.size(), 15u);
    EXPECT_EQ(r.InfConsultaNFSe.NumeroFinNFSe.size(), 15u);
  }
}

// The cancellation: the number in fifteen digits in the note and in the "CANC" Id, a reason
// required; a number that is none refused before sending.
TEST_F(PublicaTest, CancelamentoComNumeroEmQuinzeDigitos) {
  const struct {
    const char* Numero;
    const char* Motivo;
    std::string Erro;
  } casos[] = {
      {"45", "Emitida com erro", ""},
      {"4.5", "Emitida com erro", "X108 Número da NFSe não informado.\n"},
      {"", "Emitida com erro", "X108 Número da NFSe não informado.\n"},
      {"45", "  ", "X110 Motivo do Cancelamento não informado.\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Numero);
    Servidor->ClearRequests();
    Responder({RespostaPublica("CancelarNfse", MensagensPublica("CancelarNfseResposta", ""))});
    auto& r = Cancelar(caso.Numero, "1", caso.Motivo);
    if (!caso.Erro.empty()) {
      EXPECT_EQ(Erros(r), caso.Erro);
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const std::string& pedido = r.ArquivoEnvio;
    EXPECT_NE(pedido.find("<InfPedidoCancelamento id=\"CANC000000000000045\"><IdentificacaoNfse><Numero>"
                          "000000000000045</Numero>"),
              std::string::npos)
        << pedido;
    EXPECT_NE(pedido.find("<MotivoCancelamento>Emitida com erro</MotivoCancelamento>"), std::string::npos);
  }
}

// The query by RPS: an empty or rejected answer leaves the notes as they were; the note found in
// the answer's list, with its link as the system wrote it and its cancellation.
TEST_F(PublicaTest, ConsultaPorRps) {
  const std::string link = "<LinkVisualizacaoNfse>https://nfse.teste/ver?n=901&amp;c=CV901</LinkVisualizacaoNfse>";
  std::string comp = CompNfseAbrasf1("901", "1");
  comp.insert(comp.find("</InfNfse>"), link);
  const struct {
    const char* Nome;
    std::string Itens;
    std::string Erros;
    const char* Link;
  } casos[] = {
      {"resposta vazia", "", "X201\n", ""},
      {"rejeição", "<ListaMensagemRetorno>" + Mensagem("E4", "RPS não encontrado") + "</ListaMensagemRetorno>",
       "E4\n", ""},
      {"nota na lista", "<ListaNfse>" + comp + "</ListaNfse>", "", "https://nfse.teste/ver?n=901&c=CV901"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NotaPublica("1");
    Responder({caso.Itens.empty()
                   ? TRespostaMunicipal::Soap11("<ns2:ConsultarNfsePorRpsResponse xmlns:ns2=\"http://nfse.teste/ws\">"
                                                "<return></return></ns2:ConsultarNfsePorRpsResponse>")
                   : RespostaPublica("ConsultarNfsePorRps", MensagensPublica("ConsultarNfseResposta", caso.Itens))});
    auto& r = ConsultarRps("1");
    EXPECT_EQ(Codigos(r.Erros), caso.Erros) << Erros(r);
    ASSERT_EQ(Notas().Count(), 1);
    EXPECT_EQ(Notas().Items(0)->NFSe().IdentificacaoRps.Numero, "1");
    EXPECT_EQ(r.Link, caso.Link);
  }
}

// Eleven instalments are all written, with one alert, and read back; an NFS-e's are read.
TEST_F(PublicaTest, ParcelasEscritasELidas) {
  NotaPublica("1");
  TParcelasCollection& parcelas = Notas().Items(0)->NFSe().CondicaoPagamento.Parcelas;
  for (int i = 1; i <= 11; ++i) {
    TParcelasCollectionItem& p = *parcelas.New();
    p.Condicao = TnfseCondicaoPagamento::cpAPrazo;
    p.Parcela = std::to_string(i);
    p.Valor = 10.5;
    p.DataVencimento = EncodeDateTime(2026, 4, i, 0, 0, 0);
  }
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
  EXPECT_EQ(alertas, "TAG: ID:#54/Parcelas(Parcelas) - Número de ocorrências maior que o máximo permitido - "
                     "Máximo 10.\r\n");
  EXPECT_NE(xml.find("</Prestador><CondicaoPagamento><Parcelas><Condicao>3</Condicao><Parcela>1</Parcela><Valor>10.50"
                     "</Valor><DataVencimento>2026-04-01</DataVencimento></Parcelas>"),
            std::string::npos)
      << xml;
  TNFSe lida;
  TtpXML tipo{};
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  ASSERT_EQ(lida.CondicaoPagamento.Parcelas.Count(), 11);
  EXPECT_EQ(lida.CondicaoPagamento.Parcelas.Items(10)->Parcela, "11");
  EXPECT_EQ(lida.CondicaoPagamento.Parcelas.Items(10)->Condicao, TnfseCondicaoPagamento::cpAPrazo);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", lida.CondicaoPagamento.Parcelas.Items(10)->DataVencimento), "2026-04-11");
  // A returned NFS-e carries its instalments too.
  std::string nfse = CompNfseAbrasf1("901", "1");
  nfse.insert(nfse.find("</InfNfse>"), "<CondicaoPagamento><Parcelas><Condicao>3</Condicao><Parcela>1</Parcela><Valor>"
                                       "12.30</Valor><DataVencimento>2026-05-02</DataVencimento></Parcelas>"
                                       "</CondicaoPagamento>");
  TNFSe nota;
  ASSERT_TRUE(C->P().LerXML(nfse, nota, tipo, tratado));
  ASSERT_EQ(nota.CondicaoPagamento.Parcelas.Count(), 1);
  EXPECT_DOUBLE_EQ(nota.CondicaoPagamento.Parcelas.Items(0)->Valor, 12.3);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", nota.CondicaoPagamento.Parcelas.Items(0)->DataVencimento), "2026-05-02");
  EXPECT_EQ(C->P().NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no511),
            "511 - ISS devido para outro município (Simples Nacional)");
}

}  // namespace
}  // namespace tarvo::nfse::teste
