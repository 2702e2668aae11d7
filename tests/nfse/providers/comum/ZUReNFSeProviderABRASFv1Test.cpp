// The ABRASF 1.x family against the municipal stand-in: each request as recorded (golden files,
// the general 1.00 schema, xmlsec1 for the signed ones), each canned answer into its response,
// the cancellation proof and the operations the family does not offer.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// These tests drive the ABRASF 1.x provider against a local server that gives prepared answers. A
// typical test queues answers with Responder, calls one operation, then checks the response
// object, the request the server recorded and the notes left in the component. The queue, the
// request log, the note list and the provider's settings are shared within a test, so loops over
// cases clear or set again what they count or compare. Requests are compared with golden files and
// the general schema, and signatures are verified on the bytes sent and on the files saved. Codes
// beginning with X are the component's own errors; the others come from the answers.
TEST(ProvedoresAbrasf1, ClasseSemLinhaNaoCriaProvedor) {
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // Every class of the family without a row of its own, while the family still has some.
#define TARVO_CLASSE_SEM_LINHA(n)                                                         \
  if (!LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProvider##n)) {        \
    SCOPED_TRACE(#n);                                                                     \
    EXPECT_EQ(CriarProvedorAbrasf1(c.get(), TClasseAbrasf1::TZUReNFSeProvider##n), nullptr); \
  }
  // The list macro expands the check once for each class name of the family. Whether a class has a
  // row is asked at run time, so giving one a row takes it out of this check without an edit here.
  TARVO_CLASSES_ABRASF1(TARVO_CLASSE_SEM_LINHA)
#undef TARVO_CLASSE_SEM_LINHA
  // Another family's class is never this family's, whatever its rows.
  EXPECT_EQ(CriarProvedorAbrasf1(c.get(), TClasseAbrasf2::TZUReNFSeProviderAbrasf2Teste), nullptr);
  // The counterpart of the checks above: with the same component, a class that has a row does give
  // a provider, so the nulls come from the missing rows.
  EXPECT_NE(CriarProvedorAbrasf1(c.get(), kClasse), nullptr);
}

// Pins the defaults a provider of the family starts from. Other tests lean on them: the
// asynchronous batch is the default mode, queries by range are refused, and the RPS and the batch
// are signed while the cancellation is not.
TEST_F(ProvedorAbrasf1Test, ConfiguracaoDaFamilia) {
  TZUReNFSeXProvider& p = C->P();
  EXPECT_EQ(p.ConfigGeral().ModoEnvio, TmodoEnvio::meLoteAssincrono);
  EXPECT_TRUE(p.ConfigGeral().ConsultaSitLote);
  EXPECT_FALSE(p.ConfigGeral().ConsultaPorFaixa);
  const auto& s = p.ConfigGeral().ServicosDisponibilizados;
  EXPECT_TRUE(s.EnviarLoteAssincrono && s.ConsultarSituacao && s.ConsultarLote && s.ConsultarRps &&
              s.ConsultarNfse && s.CancelarNfse);
  EXPECT_FALSE(s.EnviarLoteSincrono || s.SubstituirNfse || s.ConsultarLinkNfse || s.GerarToken);
  EXPECT_EQ(p.ConfigMsgDados().CancelarNFSe.xmlns, kNsAbrasf1);
  // The range query has its document element configured even though the family does not offer the
  // operation.
  EXPECT_EQ(p.ConfigMsgDados().ConsultarNFSePorFaixa.DocElemento, "ConsultarNfseEnvio");
  EXPECT_EQ(p.ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"1.00\" xmlns=\"" + kNsAbrasf1 + "\"><versaoDados>1.00</versaoDados></cabecalho>");
  EXPECT_TRUE(p.ConfigAssinar().Rps && p.ConfigAssinar().LoteRps);
  EXPECT_FALSE(p.ConfigAssinar().CancelarNFSe);
}

// The situation query goes out as recorded, valid under the general schema; its answers.
TEST_F(ProvedorAbrasf1Test, ConsultaDaSituacaoDoLote) {
  Responder({Resposta("ConsultarSituacaoLoteRps",
                      Mensagens("ConsultarSituacaoLoteRpsResposta", "<NumeroLote>7</NumeroLote><Situacao>4</Situacao>"))});
  auto& r = ConsultarSituacao();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.NumeroLote, "7");
  EXPECT_EQ(r.Situacao, "4");
  EXPECT_EQ(r.DescSituacao, "Lote Processado com Sucesso");
  // The count is asserted before the request is read by index, so a call that sent nothing ends
  // the test here.
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirGolden(Servidor->Request(0), "consultar-situacao.txt");
  EXPECT_EQ(ErrosDeSchema(DadosDaRequisicao(Servidor->Request(0)), Xsd()), "");

  // Situation 3 comes from messages in the answer, even where the answer itself says 2. An empty
  // or malformed answer gives X201 or X803 and leaves the situation empty, so a communication
  // problem is not taken for a rejected batch. A message with a code and no text, such as E11,
  // still counts.
  const struct {
    const char* Nome;
    std::string Resposta;
    std::string Erros;  // codes, one a line
    std::string Situacao;
  } casos[] = {
      // Errors mean situation 3, whatever the answer says, so the polling ends.
      {"lista de mensagens",
       Mensagens("ConsultarSituacaoLoteRpsResposta",
                 "<Situacao>2</Situacao><ListaMensagemRetorno>" + Mensagem("E10", " Lote inexistente ", "Corrija") +
                     Mensagem("E11", "") + "</ListaMensagemRetorno>"),
       "E10\n", "3"},
      {"mensagens direto na raiz", Mensagens("Resposta", Mensagem("E1", "Um") + Mensagem("E2", "Dois")), "E1\nE2\n",
       "3"},
      {"lista com outra grafia",
       Mensagens("Resposta", "<Listamensagemretorno><tcMensagemRetorno><Codigo>L5</Codigo><Mensagem>Cinco</Mensagem>"
                             "</tcMensagemRetorno></Listamensagemretorno>"),
       "L5\n", "3"},
      {"resposta vazia", "", "X201\n", ""},
      {"resposta malformada", "<Resposta><Situacao>", "X803\n", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The empty case is built by hand as a well-formed SOAP envelope with nothing in outputXML, so
    // it is the content that is missing and not the envelope.
    Responder({caso.Resposta.empty() ? TRespostaMunicipal::Soap11(
                                           "<ws:ConsultarSituacaoLoteRpsResponse xmlns:ws=\"http://nfse.teste/ws\">"
                                           "<outputXML></outputXML></ws:ConsultarSituacaoLoteRpsResponse>")
                                     : Resposta("ConsultarSituacaoLoteRps", caso.Resposta)});
    auto& r2 = ConsultarSituacao();
    // The codes are joined in the order they were read, so one comparison covers their number,
    // their order and their values.
    std::string codigos;
    for (int i = 0; i < r2.Erros.Count(); ++i) codigos += r2.Erros.Items(i)->Codigo + "\n";
    EXPECT_EQ(codigos, caso.Erros) << Erros(r2);
    EXPECT_FALSE(r2.Sucesso);
    EXPECT_EQ(r2.Situacao, caso.Situacao);
    if (caso.Situacao == "3") {
      EXPECT_EQ(r2.DescSituacao, "Lote Processado com Erro");
    }
  }
  // The texts are the system's, trimmed.
  Responder({Resposta("ConsultarSituacaoLoteRps",
                      Mensagens("R", "<ListaMensagemRetorno>" + Mensagem(" E10 ", " Lote inexistente ", " Corrija ") +
                                         "</ListaMensagemRetorno>"))});
  auto& r3 = ConsultarSituacao();
  ASSERT_EQ(r3.Erros.Count(), 1);
  EXPECT_EQ(r3.Erros.Items(0)->Codigo, "E10");
  EXPECT_EQ(r3.Erros.Items(0)->Descricao, "Lote inexistente");
  EXPECT_EQ(r3.Erros.Items(0)->Correcao, "Corrija");
}

// A query without its key field ends with an error in its own response and sends nothing. The
// closing count of zero covers all three calls.
TEST_F(ProvedorAbrasf1Test, ConsultasSemODadoObrigatorioNaoSaem) {
  auto& s = ConsultarSituacao("");
  EXPECT_EQ(Erros(s), "X101 Número do Protocolo não informado.\n");
  // The response object in WebService also carries the input of the query: it is cleared, filled
  // and then used by the provider call, which takes no arguments. Clearing it here leaves the
  // protocol empty.
  auto& l = C->WebService().ConsultaLoteRps;
  l.Clear();
  C->P().ConsultaLoteRps();
  EXPECT_EQ(Erros(l), "X101 Número do Protocolo não informado.\n");
  auto& rps = C->WebService().ConsultaNFSeporRps;
  rps.Clear();
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Erros(rps), "X102 Número do RPS não informado.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The messages that carry no notes, as recorded, each valid under the general schema.
TEST_F(ProvedorAbrasf1Test, MensagensDasConsultasConferemComOsGolden) {
  // The content of the answer does not matter to this test, which looks at the requests; a single
  // message is enough for each call to finish.
  const std::string vazia = Mensagens("Resposta", Mensagem("E4", "Não encontrado"));
  Responder({Resposta("ConsultarLoteRps", vazia)});
  auto& l = C->WebService().ConsultaLoteRps;
  l.Clear();
  l.Protocolo = "778899";
  C->P().ConsultaLoteRps();

  Responder({Resposta("ConsultarNfsePorRps", vazia)});
  auto& rps = C->WebService().ConsultaNFSeporRps;
  rps.Clear();
  rps.NumeroRps = "15";
  // The ampersand in the series, like the markup characters in the company name further down,
  // makes the golden comparison cover escaping.
  rps.SerieRps = "A&B";
  rps.TipoRps = "1";
  C->P().ConsultaNFSeporRps();

  Responder({Resposta("ConsultarNfse", vazia)});
  ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorPeriodo;
    // The number and the documents carry separators on purpose, so the golden files also fix how
    // they are cleaned.
    i.NumeroIniNFSe = "00-42";
    i.DataInicial = EncodeDateTime(2026, 3, 1, 0, 0, 0);
    i.DataFinal = EncodeDateTime(2026, 3, 31, 23, 59, 59);
    i.CNPJTomador = "123.456.789-09";
    i.IMTomador = "99";
    i.CNPJInter = "11222333000181";
    i.RazaoInter = "Silva & Filhos <Ltda>";
  });

  ASSERT_EQ(Servidor->RequestCount(), 3u);
  // The names follow the order of the three calls above, because the request at each index is
  // compared with the file at the same index.
  const char* arquivos[] = {"consultar-lote.txt", "consultar-nfse-rps.txt", "consultar-nfse.txt"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(arquivos[i]);
    ConferirGolden(Servidor->Request(i), arquivos[i]);
    EXPECT_EQ(ErrosDeSchema(DadosDaRequisicao(Servidor->Request(i)), Xsd()), "");
  }
}

TEST_F(ProvedorAbrasf1Test, CriteriosDaConsultaDeNotas) {
  // The number 0012.3 becomes 00123: separators go and leading zeros stay. A period with only one
  // date adds no criterion, and the message then carries Prestador alone. The range and key
  // queries show their own Metodo in the response although neither is offered, so a caller can
  // tell which operation was refused.
  const struct {
    const char* Nome;
    std::function<void(TInfConsultaNFSe&)> Preencher;
    std::string Esperado;  // the criteria after Prestador; nothing sent when empty
    TMetodo Metodo;
  } casos[] = {
      {"número com zeros e separadores", [](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "0012.3"; },
       "<NumeroNfse>00123</NumeroNfse>", TMetodo::tmConsultarNFSe},
      {"período com uma data só",
       [](TInfConsultaNFSe& i) {
         i.tpConsulta = TtpConsulta::tcPorPeriodo;
         i.DataInicial = EncodeDateTime(2026, 3, 1, 0, 0, 0);
       },
       "", TMetodo::tmConsultarNFSe},
      {"tomador com CNPJ",
       [](TInfConsultaNFSe& i) {
         i.NumeroIniNFSe = "1";
         i.CNPJTomador = "11.222.333/0001-81";
       },
       "<NumeroNfse>1</NumeroNfse><Tomador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Tomador>",
       TMetodo::tmConsultarNFSe},
      {"por faixa não é oferecida", [](TInfConsultaNFSe& i) { i.tpConsulta = TtpConsulta::tcPorFaixa; }, "",
       TMetodo::tmConsultarNFSePorFaixa},
      {"por chave não é oferecida", [](TInfConsultaNFSe& i) { i.tpConsulta = TtpConsulta::tcPorChave; }, "",
       TMetodo::tmConsultarNFSePorChave},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The log is cleared for each case; otherwise the requests of earlier cases would spoil the
    // zero expected for a refused operation.
    Servidor->ClearRequests();
    Responder({Resposta("ConsultarNfse", Mensagens("Resposta", Mensagem("E4", "Nada")))});
    auto& r = ConsultarNFSe(caso.Preencher);
    EXPECT_EQ(r.Metodo, caso.Metodo);
    const std::string prestador =
        "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";
    // A refused operation builds no message, so its checks end here and the comparison of the XML
    // is skipped.
    if (caso.Metodo != TMetodo::tmConsultarNFSe) {
      EXPECT_EQ(Erros(r), "X001 Serviço não implementado pelo Provedor.\n");
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    EXPECT_EQ(r.ArquivoEnvio, "<ConsultarNfseEnvio xmlns=\"" + kNsAbrasf1 + "\">" + prestador + caso.Esperado +
                                  "</ConsultarNfseEnvio>");
  }
}

// A batch of two RPS end to end: the message as recorded, valid under the general schema,
// every signature verifying; the signed RPS saved; the receipt read.
TEST_F(ProvedorAbrasf1Test, LoteAssinadoEnviadoERecebidoFuso) {
  NovaNota(Notas(), "1");
  NovaNota(Notas(), "2");
  Responder({Resposta("RecepcionarLoteRps",
                      Mensagens("EnviarLoteRpsResposta", "<NumeroLote>7</NumeroLote><DataRecebimento>2026-03-10T14:06:00"
                                                         "</DataRecebimento><Protocolo>778899</Protocolo>"))});
  auto& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "778899");
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 10, 14, 6, 0));
  EXPECT_EQ(r.NumeroLote, "7");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirGolden(Servidor->Request(0), "enviar-lote.txt");
  const std::string envio = DadosDaRequisicao(Servidor->Request(0));
  // The text kept in the response must equal what reached the server, since a change made after
  // signing could break the signatures.
  EXPECT_EQ(envio, r.ArquivoEnvio);
  EXPECT_EQ(ErrosDeSchema(envio, Xsd()), "");
  // This path takes only a signature directly under the root, which is the one of the batch; those
  // of the RPS lie deeper and are checked one by one below.
  EXPECT_EQ(VerificarAssinatura(envio, "/*/*[local-name()='Signature']"), "");
  // The loop starts at 1 because XPath positions do, while the note list starts at 0, hence the i
  // - 1. The saved RPS file is verified too: its signature must hold outside the batch.
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(VerificarAssinatura(envio, "(//*[local-name()='Rps'])[" + std::to_string(i) +
                                             "]/*[local-name()='Signature']"),
              "");
    const TNotaFiscal& nota = *Notas().Items(i - 1);
    ASSERT_TRUE(fs::exists(nota.NomeArqRps())) << nota.NomeArqRps();
    EXPECT_EQ(VerificarAssinatura(tarvo::teste::ReadTestFile(nota.NomeArqRps()), "//*[local-name()='Signature']"), "");
  }

  // Messages of the system are errors, beside what the receipt carries.
  Responder({Resposta("RecepcionarLoteRps",
                      Mensagens("EnviarLoteRpsResposta", "<Protocolo>1</Protocolo><ListaMensagemRetorno>" +
                                                             Mensagem("E160", "Lote já recebido") +
                                                             "</ListaMensagemRetorno>"))});
  // The same two notes are sent again. A protocol in the receipt does not make the call a success
  // when a message comes with it, yet the protocol is still kept for the caller.
  auto& r2 = Emitir();
  EXPECT_FALSE(r2.Sucesso);
  EXPECT_EQ(Erros(r2), "E160 Lote já recebido\n");
  EXPECT_EQ(r2.Protocolo, "1");
}

// The batch under prefixes: the message elements take the message prefix, the type elements
// and the RPS the types prefix; the batch may repeat the declarations and carry its version.
TEST_F(ProvedorAbrasf1Test, LoteComPrefixos) {
  const struct {
    bool NSLote;
    const char* AtribVerLote;
    std::string LoteRps;
  } casos[] = {
      {false, "", "<ns1:LoteRps id=\"Lote_7\">"},
      {true, "versao", "<ns1:LoteRps xmlns:ns1=\"urn:msg\" xmlns:tipos=\"urn:tipos\" id=\"Lote_7\" versao=\"1.00\">"},
  };
  NovaNota(Notas(), "1");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.LoteRps);
    // The settings are changed on the provider shared by both cases, so each case writes all of
    // them again instead of relying on the one before.
    TZUReNFSeXProvider& p = C->P();
    p.ConfigMsgDados().Prefixo = "ns1";
    p.ConfigMsgDados().PrefixoTS = "tipos";
    p.ConfigMsgDados().LoteRps.xmlns = "urn:msg";
    p.ConfigMsgDados().XmlRps.xmlns = "urn:tipos";
    p.ConfigMsgDados().GerarNSLoteRps = caso.NSLote;
    p.ConfigWebServices().AtribVerLote = caso.AtribVerLote;
    // Signing and validation are off because the test looks only at names and prefixes, and the
    // made-up namespaces urn:msg and urn:tipos are not those of the general schema.
    p.ConfigAssinar().Rps = p.ConfigAssinar().LoteRps = false;
    p.ConfigSchemas().Validar = false;
    Responder({Resposta("RecepcionarLoteRps", Mensagens("R", "<Protocolo>1</Protocolo>"))});
    auto& r = Emitir();
    // The comparison stops just after the first "<tipos:Rps>", which is 11 characters long,
    // leaving the body of the RPS out. If the tag were missing, npos + 11 would wrap round to 10,
    // and the short piece left would fail the comparison.
    EXPECT_EQ(r.ArquivoEnvio.substr(0, r.ArquivoEnvio.find("<tipos:Rps>") + 11),
              "<ns1:EnviarLoteRpsEnvio xmlns:ns1=\"urn:msg\" xmlns:tipos=\"urn:tipos\">" + caso.LoteRps +
                  "<tipos:NumeroLote>7</tipos:NumeroLote><tipos:Cnpj>11222333000181</tipos:Cnpj>"
                  "<tipos:InscricaoMunicipal>12345</tipos:InscricaoMunicipal><tipos:QuantidadeRps>1"
                  "</tipos:QuantidadeRps><tipos:ListaRps><tipos:Rps>");
  }
}

// The road of the program: the component's emission sends the batch, polls its situation and
// fetches its notes, which end stored in the RPS sent and saved in the notes folder.
TEST_F(ProvedorAbrasf1Test, EmissaoPeloComponenteAteANotaGuardada) {
  NovaNota(Notas(), "1");
  // The answers are queued in the order the emission asks for them: receipt, situation, batch.
  // Situation 4 is what lets it go on from polling to fetching the notes.
  Responder({Resposta("RecepcionarLoteRps", Mensagens("EnviarLoteRpsResposta", "<NumeroLote>7</NumeroLote>"
                                                                              "<Protocolo>778899</Protocolo>")),
             Resposta("ConsultarSituacaoLoteRps",
                      Mensagens("ConsultarSituacaoLoteRpsResposta", "<NumeroLote>7</NumeroLote><Situacao>4</Situacao>")),
             Resposta("ConsultarLoteRps", Mensagens("ConsultarLoteRpsResposta",
                                                    "<ListaNfse>" + CompNfseAbrasf1("501", "1") + "</ListaNfse>"))});
  C->Emitir("7");
  ASSERT_EQ(Servidor->RequestCount(), 3u);
  EXPECT_EQ(Servidor->Request(1).Header("SOAPAction").value_or(""), "http://nfse.teste/acao/ConsultarSituacaoLoteRps");
  // The protocol was never given by the test: it came in the receipt and had to be carried over to
  // the last query.
  EXPECT_NE(DadosDaRequisicao(Servidor->Request(2)).find("<Protocolo>778899</Protocolo>"), std::string::npos);
  const auto& l = C->WebService().ConsultaLoteRps;
  ASSERT_TRUE(l.Sucesso) << Erros(l);
  // Still one note: the one returned names RPS 1 and is stored in the RPS that was sent, instead
  // of being added beside it.
  ASSERT_EQ(Notas().Count(), 1);
  const TNotaFiscal& nota = *Notas().Items(0);
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_EQ(nota.NFSe().Numero, "501");
  EXPECT_EQ(fs::path(nota.NomeArq()).filename(), "501-nfse.xml");
  EXPECT_TRUE(fs::exists(nota.NomeArq()));
  EXPECT_TRUE(fs::exists(nota.NomeArqRps()));
}

TEST_F(ProvedorAbrasf1Test, ChecagensDoLoteNaoGeramRps) {
  // The checks of the batch add up: without a number and without notes, three errors come back
  // together. The limit is 50, so 51 notes is the smallest batch refused for its size. The
  // synchronous mode is turned down before anything else is reported.
  const struct {
    const char* Nome;
    int Notas;
    TmodoEnvio Modo;
    std::string Lote;
    std::string Erros;
  } casos[] = {
      {"modo síncrono", 1, TmodoEnvio::meLoteSincrono, "7", "X001 Serviço não implementado pelo Provedor.\n"},
      {"sem número e sem notas", 0, TmodoEnvio::meAutomatico, "",
       "X111 Número do Lote não informado.\nX002 Nenhum RPS adicionado ao componente.\n"
       "X005 Conjunto de RPS transmitidos (mínimo de 1 RPS). Quantidade atual: 0\n"},
      {"51 notas", 51, TmodoEnvio::meAutomatico, "7",
       "X003 Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    for (int i = 1; i <= caso.Notas; ++i) NovaNota(Notas(), std::to_string(i));
    auto& r = Emitir(caso.Lote, caso.Modo);
    EXPECT_EQ(Erros(r), caso.Erros);
    EXPECT_TRUE(r.ArquivoEnvio.empty());
    // The checks run before the RPS are written, so a refused batch leaves no XML in any note.
    for (int i = 0; i < Notas().Count(); ++i) EXPECT_TRUE(Notas().Items(i)->XmlRps().empty());
  }
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // The folder may be missing or empty, but nothing may have been saved in it.
  EXPECT_FALSE(fs::exists(Pasta.Path("salvar")) && !fs::is_empty(Pasta.Path("salvar")));
}

// The batch's notes: each stored into the note of its RPS (or added) and saved under its own
// name; the situation the system answered stands, and messages beside notes are warnings.
TEST_F(ProvedorAbrasf1Test, ConsultaDoLoteGuardaAsNotasRetornadas) {
  NovaNota(Notas(), "1");
  // The address is kept to show later that the note was updated in place and not replaced by a new
  // object.
  const TNotaFiscal* enviada = Notas().Items(0);
  const std::string cancelada =
      "<NfseCancelamento><Confirmacao><Pedido/><InfConfirmacaoCancelamento><Sucesso>true</Sucesso>"
      "<DataHora>2026-03-11T09:00:00</DataHora></InfConfirmacaoCancelamento></Confirmacao></NfseCancelamento>";
  // The first note belongs to RPS 1, which is in the list; the second names RPS 9, which is not,
  // and is cancelled. One answer thus covers both storing into a note and adding one.
  Responder({Resposta("ConsultarLoteRps",
                      Mensagens("ConsultarLoteRpsResposta",
                                "<SituacaoLoteRps>4</SituacaoLoteRps><ListaNfse>" + CompNfseAbrasf1("501", "1") +
                                    CompNfseAbrasf1("502", "9", cancelada) + "</ListaNfse><ListaMensagemRetorno>" +
                                    Mensagem("A1", "Aviso do sistema") + "</ListaMensagemRetorno>"))});
  auto& r = ConsultarLote();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(Codigos(r.Alertas), "A1\n");
  EXPECT_EQ(r.Situacao, "4");
  // The single fields of the response describe the last note read, here the cancelled 502, while
  // Resumos has an entry for each note. Situacao keeps the 4 of the system and is not changed by
  // the cancellation.
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(r.DataCanc, EncodeDateTime(2026, 3, 11, 9, 0, 0));
  EXPECT_EQ(r.NumeroNota, "502");
  EXPECT_EQ(r.CodigoVerificacao, "CV502");
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(0)->NumeroRps, "1");
  ASSERT_EQ(Notas().Count(), 2);
  const TNotaFiscal* primeira = Notas().FindByRps("1", "A");
  EXPECT_EQ(primeira, enviada);
  ASSERT_NE(primeira, nullptr);
  EXPECT_EQ(primeira->NFSe().Numero, "501");
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TNFSeResumoCollectionItem& resumo = *r.Resumos.Items(i);
    EXPECT_EQ(fs::path(resumo.NomeArq).filename(), resumo.NumeroNota + "-nfse.xml");
    ASSERT_TRUE(fs::exists(resumo.NomeArq));
    // Stored in the namespace it came in.
    EXPECT_NE(tarvo::teste::ReadTestFile(resumo.NomeArq).find("<CompNfse xmlns=\"" + kNsAbrasf1 + "\"><Nfse>"),
              std::string::npos);
  }

  // The situation in the answer is kept when there is one, so 2 stays beside X202. With messages
  // and no notes it becomes 3, and with notes but no situation it becomes 4. An empty list gives
  // X203 and no situation. Counts start from the single RPS held: 601 goes into it and 602 is
  // added, making 2, while 701 and 702 name no RPS and make 3.
  const struct {
    const char* Nome;
    std::string Corpo;
    std::string Erros;
    std::string Situacao;
    int Notas;  // in the list afterwards
  } casos[] = {
      {"rejeitada", "<ListaMensagemRetorno>" + Mensagem("E4", "Lote em processamento") + "</ListaMensagemRetorno>",
       "E4\n", "3", 1},
      {"sem ListaNfse", "<SituacaoLoteRps>2</SituacaoLoteRps>", "X202\n", "2", 1},
      {"lista vazia", "<ListaNfse/>", "X203\n", "", 1},
      {"notas em tcCompNfse, sem situação",
       "<ListaNfse><CompNfse>" + CompNfseAbrasf1("601", "1", "", "tcCompNfse") +
           CompNfseAbrasf1("602", "", "", "tcCompNfse") + "</CompNfse></ListaNfse>",
       "", "4", 2},
      // One error, the notes on both sides of it kept.
      {"uma nota sem Nfse",
       "<ListaNfse>" + CompNfseAbrasf1("701", "") + "<CompNfse/>" + CompNfseAbrasf1("702", "") + "</ListaNfse>",
       "X203\n", "4", 3},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The list starts again with one RPS, because the expected count includes what was held before
    // the query.
    Notas().Clear();
    NovaNota(Notas(), "1");
    Responder({Resposta("ConsultarLoteRps", Mensagens("ConsultarLoteRpsResposta", caso.Corpo))});
    auto& r2 = ConsultarLote();
    EXPECT_EQ(Codigos(r2.Erros), caso.Erros);
    EXPECT_EQ(r2.Situacao, caso.Situacao);
    EXPECT_EQ(Notas().Count(), caso.Notas);
  }
  // The substituted note of the same answer names its successor.
  Responder({Resposta("ConsultarLoteRps",
                      Mensagens("ConsultarLoteRpsResposta",
                                "<ListaNfse>" +
                                    CompNfseAbrasf1("801", "", cancelada +
                                                            "<NfseSubstituicao><SubstituicaoNfse><NfseSubstituidora>123"
                                                            "</NfseSubstituidora></SubstituicaoNfse></NfseSubstituicao>") +
                                    "</ListaNfse>"))});
  auto& r3 = ConsultarLote();
  EXPECT_EQ(r3.NumNotaSubstituidora, "123");
  // The note is both cancelled and replaced, and the replacement is the description that stands.
  EXPECT_EQ(r3.DescSituacao, "Nota Substituida");
}

// The cancellation mark of a returned note: a date and the system's success both needed.
TEST_F(ProvedorAbrasf1Test, MarcaDeNotaCancelada) {
  // The date is recorded even when the system answers false, but the description stays empty then,
  // so DataCanc alone does not mean that a note is cancelled. The second case gives the date as
  // DataHoraCancelamento inside ConfirmacaoCancelamento, and both spellings are read.
  const struct {
    const char* Nome;
    std::string Confirmacao;  // inside NfseCancelamento
    TDateTime DataCanc;
    std::string DescSituacao;
  } casos[] = {
      {"sucesso falso",
       "<Confirmacao><InfConfirmacaoCancelamento><Sucesso>false</Sucesso><DataHora>2026-03-11T09:00:00</DataHora>"
       "</InfConfirmacaoCancelamento></Confirmacao>",
       EncodeDateTime(2026, 3, 11, 9, 0, 0), ""},
      {"só a data do cancelamento, na outra grafia",
       "<ConfirmacaoCancelamento><InfConfirmacaoCancelamento><Sucesso>true</Sucesso><DataHoraCancelamento>"
       "2026-03-12T10:00:00</DataHoraCancelamento></InfConfirmacaoCancelamento></ConfirmacaoCancelamento>",
       EncodeDateTime(2026, 3, 12, 10, 0, 0), "Nota Cancelada"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Responder({Resposta("ConsultarLoteRps",
                        Mensagens("ConsultarLoteRpsResposta",
                                  "<ListaNfse>" +
                                      CompNfseAbrasf1("301", "", "<NfseCancelamento>" + caso.Confirmacao + "</NfseCancelamento>") +
                                      "</ListaNfse>"))});
    auto& r = ConsultarLote();
    ASSERT_TRUE(r.Sucesso) << Erros(r);
    EXPECT_EQ(r.DataCanc, caso.DataCanc);
    EXPECT_EQ(r.DescSituacao, caso.DescSituacao);
  }
}

// The query by RPS keeps the notes held and stores the returned note into the note of its RPS.
TEST_F(ProvedorAbrasf1Test, ConsultaPorRpsGuardaANotaNoSeuRps) {
  NovaNota(Notas(), "1");
  // This answer carries the note directly under its root, without the ListaNfse of the batch
  // query.
  Responder({Resposta("ConsultarNfsePorRps", Mensagens("ConsultarNfseRpsResposta", CompNfseAbrasf1("501", "1")))});
  auto& r = ConsultarRps();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.idNota, "nfse501");
  EXPECT_EQ(r.NumeroNota, "501");
  EXPECT_EQ(r.CodigoVerificacao, "CV501");
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 2, 5, 8, 15, 30));
  // The count shows that the RPS held before the query was not dropped, and that the returned note
  // was not added beside it.
  ASSERT_EQ(Notas().Count(), 1);
  const TNotaFiscal& nota = *Notas().Items(0);
  EXPECT_EQ(nota.NFSe().Numero, "501");
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_TRUE(fs::exists(nota.NomeArq())) << nota.NomeArq();

  // Whatever the reason for refusing the answer, the RPS held must come out untouched: still one
  // note, with no stored XML. A note of another RPS is treated as not found, with X203, and is not
  // added to the list as the batch query would do.
  const struct {
    const char* Nome;
    std::string Resposta;  // empty: an empty answer
    std::string Erros;
  } casos[] = {
      {"resposta vazia", "", "X201\n"},
      {"rejeitada", Mensagens("R", Mensagem("E9", "RPS não encontrado")), "E9\n"},
      {"nota de outro RPS", Mensagens("R", CompNfseAbrasf1("502", "2")), "X203\n"},
      // A number past the layout's 15 digits, or with a path in it, is refused whole.
      {"número de 41 dígitos", Mensagens("R", CompNfseAbrasf1(std::string(41, '5'), "1")), "X803\n"},
      {"número com caminho", Mensagens("R", CompNfseAbrasf1("../501", "1")), "X803\n"},
      // The note of the lot consultation's answer is not the note of this RPS's consultation.
      {"resposta de outro serviço", Mensagens("ConsultarLoteRpsResposta", CompNfseAbrasf1("501", "1")), "X803\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNota(Notas(), "1");
    Responder({caso.Resposta.empty()
                   ? TRespostaMunicipal::Soap11("<ws:ConsultarNfsePorRpsResponse xmlns:ws=\"http://nfse.teste/ws\">"
                                                "<outputXML/></ws:ConsultarNfsePorRpsResponse>")
                   : Resposta("ConsultarNfsePorRps", caso.Resposta)});
    auto& r2 = ConsultarRps();
    EXPECT_EQ(Codigos(r2.Erros), caso.Erros);
    ASSERT_EQ(Notas().Count(), 1);
    EXPECT_TRUE(Notas().Items(0)->XmlNfseArmazenado().empty());
  }
}

// An answer declared UTF-8 whose bytes are not is refused, as in every ABRASF version: its
// bytes are not taken for Windows-1252 text, nor a note number, nor a file name.
TEST_F(ProvedorAbrasf1Test, RespostaComUtf8InvalidoRecusada) {
  NovaNota(Notas(), "1");
  // C3 opens a two-byte UTF-8 sequence that "(" cannot continue, and FF never occurs in UTF-8. The
  // literal is split before 987 because a hexadecimal escape takes every hex digit after it, so FF
  // would otherwise swallow the number.
  Responder({Resposta("ConsultarNfsePorRps",
                      Mensagens("ConsultarNfseRpsResposta", CompNfseAbrasf1("\xC3(\xFF" "987", "1")))});
  auto& r = ConsultarRps();
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X803");
  EXPECT_EQ(r.NumeroNota, "");
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_TRUE(Notas().Items(0)->XmlNfseArmazenado().empty());
  // If the bytes had been read as another encoding, the digits 987 could have survived as a note
  // number and ended up in a file name; the whole test folder is searched for them.
  for (const auto& f : fs::recursive_directory_iterator(Pasta.Path()))
    EXPECT_EQ(f.path().filename().string().find("987"), std::string::npos) << f.path();
}

// The note query leaves in the list exactly the notes it returned, also beside messages.
TEST_F(ProvedorAbrasf1Test, ConsultaDeNotasTrocaALista) {
  NovaNota(Notas(), "1");
  // The second note is wrapped in ComplNfse, an element this query does not read: it is passed
  // over without an error, and only 901 reaches the list. The RPS held before is gone as well,
  // unlike in the query by RPS.
  Responder({Resposta("ConsultarNfse", Mensagens("ConsultarNfseResposta",
                                                 "<ListaNfse>" + CompNfseAbrasf1("901", "") + CompNfseAbrasf1("902", "", "", "ComplNfse") +
                                                     "</ListaNfse>"))});
  auto& r = ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "901"; });
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Situacao, "4");
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");

  Responder({Resposta("ConsultarNfse", Mensagens("R", Mensagem("E1", "Nada")))});
  auto& r2 = ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "903"; });
  // The message of the system comes first and the missing list is reported after it. The list ends
  // empty, so a failed query does not leave the earlier result looking like the new one.
  EXPECT_EQ(Codigos(r2.Erros), "E1\nX202\n");
  EXPECT_EQ(Notas().Count(), 0);
}

// The namespace rule with prefixes: the message elements take the message prefix, the type
// elements the types prefix; without a types prefix the types' namespace is the default one.
TEST_F(ProvedorAbrasf1Test, PrefixosENameSpaces) {
  // Prestador and Protocolo belong to the message and take ns1, while the elements inside
  // Prestador are types. With an empty types prefix, xmlns="urn:tipos" is declared on the root,
  // which is what puts the unprefixed Cnpj in the right namespace.
  const struct {
    const char* PrefixoTS;
    std::string Esperado;
  } casos[] = {
      {"tipos",
       "<ns1:ConsultarSituacaoLoteRpsEnvio xmlns:ns1=\"urn:msg\" xmlns:tipos=\"urn:tipos\"><ns1:Prestador>"
       "<tipos:Cnpj>11222333000181</tipos:Cnpj><tipos:InscricaoMunicipal>12345</tipos:InscricaoMunicipal>"
       "</ns1:Prestador><ns1:Protocolo>1</ns1:Protocolo></ns1:ConsultarSituacaoLoteRpsEnvio>"},
      {"",
       "<ns1:ConsultarSituacaoLoteRpsEnvio xmlns:ns1=\"urn:msg\" xmlns=\"urn:tipos\"><ns1:Prestador>"
       "<Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
       "</ns1:Prestador><ns1:Protocolo>1</ns1:Protocolo></ns1:ConsultarSituacaoLoteRpsEnvio>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.PrefixoTS);
    TConfigMsgDados& m = C->P().ConfigMsgDados();
    m.Prefixo = "ns1";
    m.PrefixoTS = caso.PrefixoTS;
    m.ConsultarSituacao.xmlns = "urn:msg";
    m.XmlRps.xmlns = "urn:tipos";
    // The namespaces are made up for the test, so the message could not pass the general schema.
    C->P().ConfigSchemas().Validar = false;
    Responder({Resposta("ConsultarSituacaoLoteRps", Mensagens("R", "<Situacao>2</Situacao>"))});
    auto& r = ConsultarSituacao("1");
    EXPECT_EQ(r.ArquivoEnvio, caso.Esperado);
  }
  // An empty municipal registration leaves Cnpj alone in Prestador.
  C->Configuracoes().Geral().Emitente().InscMun.clear();
  // The loop leaves ns1 set, so the prefixes are cleared before the last query. The changed
  // namespaces remain, which is why only the Prestador piece is looked for and not the whole
  // message.
  C->P().ConfigMsgDados().Prefixo.clear();
  C->P().ConfigMsgDados().PrefixoTS.clear();
  Responder({Resposta("ConsultarSituacaoLoteRps", Mensagens("R", "<Situacao>2</Situacao>"))});
  EXPECT_NE(ConsultarSituacao("1").ArquivoEnvio.find("<Prestador><Cnpj>11222333000181</Cnpj></Prestador>"),
            std::string::npos);
}

TEST_F(ProvedorAbrasf1Test, ChecagensDoCancelamento) {
  // The checks stop at the first missing field: with neither number nor code, only the number is
  // reported. The reason is demanded only where CancPreencherMotivo is on, and one made of blanks
  // counts as absent.
  const struct {
    const char* Nome;
    std::string Numero, Codigo, Motivo;
    bool PreencherMotivo;
    std::string Erros;
  } casos[] = {
      {"sem número nem código", "", "", "", false, "X108 Número da NFSe não informado.\n"},
      {"sem código", "123", "", "", false, "X109 Código de Cancelamento não informado.\n"},
      {"motivo exigido e ausente", "123", "1", "", true, "X110 Motivo do Cancelamento não informado.\n"},
      {"motivo só de brancos", "123", "1", "   ", true, "X110 Motivo do Cancelamento não informado.\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    C->P().ConfigGeral().CancPreencherMotivo = caso.PreencherMotivo;
    auto& r = Cancelar(caso.Numero, caso.Codigo, caso.Motivo);
    EXPECT_EQ(Erros(r), caso.Erros);
  }
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// An answer holding the whole confirmation: the proof file keeps the request's signed Pedido
// beside the confirmation, named by the note, and its signature still verifies.
TEST_F(ProvedorAbrasf1Test, CancelamentoConfirmadoGravaAComprovacao) {
  // The system of this case signs the Pedido, as its own schema has it.
  C->P().ConfigAssinar().CancelarNFSe = true;
  // The signed Pedido follows that system's own schema, so the request is not checked against the
  // general one.
  C->P().ConfigSchemas().Validar = false;
  C->P().ConfigGeral().CancPreencherMotivo = true;
  // Kept apart from the rest of the answer because the same text must turn up unchanged in the
  // proof file.
  const std::string confirmacao =
      "<InfConfirmacaoCancelamento><Sucesso>true</Sucesso><DataHora>2026-03-10T11:12:13</DataHora>"
      "</InfConfirmacaoCancelamento>";
  // The Id joins the CNPJ 11222333000181, the registration 12345 and the note number 123. The
  // Pedido in this answer has neither a signature nor a reason, so it can be told apart from the
  // one that was sent.
  const std::string resposta = Mensagens(
      "CancelarNfseResposta",
      "<Cancelamento><Confirmacao><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345123\">"
      "<IdentificacaoNfse><Numero>123</Numero><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345"
      "</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1"
      "</CodigoCancelamento></InfPedidoCancelamento></Pedido>" +
          confirmacao + "</Confirmacao></Cancelamento>");
  Responder({Resposta("CancelarNfse", resposta)});
  auto& r = Cancelar("123", "1", "  Erro & digitação  ");
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  const std::string envio = DadosDaRequisicao(Servidor->Request(0));
  // The reason was given with blanks at both ends and an ampersand: it goes out trimmed and
  // escaped.
  EXPECT_NE(envio.find("<InfPedidoCancelamento id=\"Canc_1122233300018112345123\"><IdentificacaoNfse><Numero>123"
                       "</Numero><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
                       "<CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1"
                       "</CodigoCancelamento><MotivoCancelamento>Erro &amp; digitação</MotivoCancelamento>"
                       "</InfPedidoCancelamento>"),
            std::string::npos)
      << envio;
  EXPECT_EQ(VerificarAssinatura(envio, "//*[local-name()='Signature']"), "");

  const TRetCancelamento& ret = r.RetCancelamento;
  EXPECT_EQ(ret.Situacao, "Cancelado");
  EXPECT_EQ(ret.Sucesso, "true");
  EXPECT_EQ(ret.DataHora, EncodeDateTime(2026, 3, 10, 11, 12, 13));
  EXPECT_EQ(ret.Pedido.InfID.ID, "Canc_1122233300018112345123");
  EXPECT_EQ(ret.Pedido.CodigoCancelamento, "1");
  EXPECT_EQ(ret.Pedido.IdentificacaoNfse.Numero, "123");
  EXPECT_EQ(ret.Pedido.IdentificacaoNfse.CodigoMunicipio, "3550308");

  // The file name comes from the Id of the Pedido, without its underscore.
  ASSERT_EQ(fs::path(r.PathNome).filename(), "Canc1122233300018112345123-procCancNFSe.xml");
  ASSERT_TRUE(fs::exists(r.PathNome));
  const std::string prova = tarvo::teste::ReadTestFile(r.PathNome);
  // Cuts the Pedido out of the request with both its tags; the 9 is the length of "</Pedido>". The
  // signature covers this exact content, so the proof must hold it as sent and not as the answer
  // repeats it.
  const std::string pedido = envio.substr(envio.find("<Pedido>"), envio.find("</Pedido>") + 9 - envio.find("<Pedido>"));
  EXPECT_NE(prova.find("<Cancelamento xmlns=\"" + kNsAbrasf1 + "\">" + pedido + confirmacao + "</Cancelamento>"),
            std::string::npos)
      << prova;
  // Verified again in its new place: moving the Pedido under another root must not change the
  // namespaces it is signed with.
  EXPECT_EQ(VerificarAssinatura(prova, "//*[local-name()='Signature']"), "");
}

TEST_F(ProvedorAbrasf1Test, RespostasDoCancelamento) {
  // A date is what makes the cancellation count: with DataHoraCancelamento alone the situation is
  // "Cancelado", while a confirmation without a date gives neither a situation nor an error. An
  // answer lacking the whole return gives X209, and one lacking only the confirmation gives X204.
  // A rejection shows the system's message first and then X209.
  const struct {
    const char* Nome;
    std::string Corpo;  // inside the answer's root
    std::string Erros;
    std::string Situacao;
  } casos[] = {
      {"só a data do cancelamento",
       "<Cancelamento><Confirmacao><DataHoraCancelamento>2026-03-10T11:12:13</DataHoraCancelamento></Confirmacao>"
       "</Cancelamento>",
       "", "Cancelado"},
      {"confirmação sem data",
       "<RetCancelamento><NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento id=\"x\"/></Pedido>"
       "<InfConfirmacaoCancelamento><Sucesso>false</Sucesso></InfConfirmacaoCancelamento></Confirmacao>"
       "</NfseCancelamento></RetCancelamento>",
       "", ""},
      {"sem o retorno", "<Outro/>", "X209 Retorno do Cancelamento não encontrado.\n", ""},
      {"sem a confirmação", "<Cancelamento/>", "X204 Confirmação do Cancelamento não encontrada.\n", ""},
      {"rejeitado",
       "<ListaMensagemRetorno>" + Mensagem("E79", "Nota já cancelada") + "</ListaMensagemRetorno>",
       "E79 Nota já cancelada\nX209 Retorno do Cancelamento não encontrado.\n", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Responder({Resposta("CancelarNfse", Mensagens("CancelarNfseResposta", caso.Corpo))});
    auto& r = Cancelar();
    EXPECT_EQ(Erros(r), caso.Erros);
    EXPECT_EQ(r.RetCancelamento.Situacao, caso.Situacao);
    // No proof file is written in any of these cases, not even the one read as cancelled, whose
    // answer lacks the whole confirmation.
    EXPECT_TRUE(r.PathNome.empty());
  }
  // The unsigned request of the plain layout is valid under its schema.
  ASSERT_GE(Servidor->RequestCount(), 1u);
  EXPECT_EQ(ErrosDeSchema(DadosDaRequisicao(Servidor->Request(0)), Xsd()), "");
}

TEST_F(ProvedorAbrasf1Test, OperacoesNaoOferecidas) {
  const struct {
    const char* Servico;
    std::function<void(TZUReNFSeXProvider&)> Chamar;
  } casos[] = {
      {"Consultar Link NFSe", [](TZUReNFSeXProvider& p) { p.ConsultaLinkNFSe(); }},
      {"Substituir NFSe",
       [](TZUReNFSeXProvider& p) {
         // The number and the code are filled in so that missing cancellation data cannot be what
         // stops the call; what remains is that the service is not offered.
         auto& r = p.SubstituiNFSeResponse();
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "1";
         r.InfCancelamento.CodCancelamento = "1";
         p.SubstituiNFSe();
       }},
      {"Gerar Token", [](TZUReNFSeXProvider& p) { p.GerarToken(); }},
      {"Enviar Evento", [](TZUReNFSeXProvider& p) { p.EnviarEvento(); }},
      {"Consultar Evento", [](TZUReNFSeXProvider& p) { p.ConsultarEvento(); }},
      {"Consultar DFe", [](TZUReNFSeXProvider& p) { p.ConsultarDFe(); }},
      {"Consultar Parâmetro", [](TZUReNFSeXProvider& p) { p.ConsultarParam(); }},
      {"Consultar Sequencial RPS", [](TZUReNFSeXProvider& p) { p.ConsultarSeqRps(); }},
      {"Obter DANFSE", [](TZUReNFSeXProvider& p) { p.ObterDANFSE(); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Servico);
    try {
      caso.Chamar(C->P());
      // Reached only when the call returns normally. Without it, an operation that silently did
      // nothing would pass.
      ADD_FAILURE() << "nada foi levantado";
    } catch (const EZUReDFeException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Serviço ") + caso.Servico + " não implementado para este provedor.");
    }
    // The exception must not leave the component marked as busy, so the status is read after each
    // refusal.
    EXPECT_EQ(C->Status(), TStatusZUReNFSe::stNFSeIdle);
  }
  // Besides raising the exception, the substitution leaves the refusal in its response, where a
  // caller that reads only the errors finds it.
  EXPECT_EQ(Erros(C->WebService().SubstituiNFSe), "X001 Serviço não implementado pelo Provedor.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// A provider of the family that is a row alone: its namespaces, prefixes, Id, signing and the
// operations it takes out of the family's offer, with no class of its own.
TEST_F(ProvedorAbrasf1Test, ProvedorDeUmaLinha) {
  // The row is static, so it outlives the provider built from it. Fields it does not name keep the
  // family's values, as the Id attribute below shows.
  static const TProvedorNFSeInfo linha = {.Classe = TClasseAbrasf1::TZUReNFSeProviderGinfes,
                                          .NaoOferecidas = {TMetodo::tmConsultarSituacao},
                                          .Assinar = TAssinarNFSe::Rps | TAssinarNFSe::Consultas,
                                          .Prefixo = "m",
                                          .PrefixoTS = "t",
                                          .NameSpace = "http://exemplo.gov.br/msg",
                                          .NameSpaceTipos = "http://exemplo.gov.br/tipos",
                                          .CancPreencherMotivo = true};
  // This overload takes the row itself instead of looking one up by class, so the test does not
  // depend on the family's table.
  std::unique_ptr<TZUReNFSeXProvider> p = CriarProvedorAbrasf1(C.get(), linha);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ConfigMsgDados().ConsultarLote.xmlns, "http://exemplo.gov.br/msg");
  EXPECT_EQ(p->ConfigMsgDados().XmlRps.xmlns, "http://exemplo.gov.br/tipos");
  EXPECT_EQ(p->ConfigMsgDados().Prefixo, "m");
  EXPECT_EQ(p->ConfigMsgDados().PrefixoTS, "t");
  EXPECT_EQ(p->ConfigGeral().Identificador, "Id");  // the family's, the row naming none
  EXPECT_TRUE(p->ConfigAssinar().Rps);
  // The signing set of the row replaces the family's instead of adding to it: the batch, signed by
  // default, is not signed here. Consultas switches on the signature of the queries, of which two
  // are checked next.
  EXPECT_FALSE(p->ConfigAssinar().LoteRps);
  EXPECT_TRUE(p->ConfigAssinar().ConsultarLote && p->ConfigAssinar().ConsultarNFSeRps);
  EXPECT_TRUE(p->ConfigGeral().CancPreencherMotivo);
  EXPECT_EQ(p->ServicoWS(), &ServicoAbrasf1());
  // Taking the situation query out leaves the other operations on offer.
  EXPECT_TRUE(p->ConfigGeral().Oferecidas.Contem(TMetodo::tmConsultarLote));
  try {
    p->ConsultaSituacao();
    ADD_FAILURE() << "nada foi levantado";
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "Serviço Consultar Situação não implementado para este provedor.");
  }
  // The refusal comes only as an exception here: the response of the query gets no error, the
  // status is back to idle and nothing was sent.
  EXPECT_EQ(C->WebService().ConsultaSituacao.Erros.Count(), 0);
  EXPECT_EQ(C->Status(), TStatusZUReNFSe::stNFSeIdle);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
