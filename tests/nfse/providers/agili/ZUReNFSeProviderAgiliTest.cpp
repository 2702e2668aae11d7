// Agili against the municipal stand-in: each request posted bare as application/xml, valid under
// the system's schema and byte for byte its golden text; the checks that stop a request; the
// answers' messages, the Nfse of each answer read into the note of its RPS, one without its
// declaration an error of its own; the answers that are no document; the query that follows a
// cancellation; the key kept out of the files saved; and the system's negative codes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nfse/providers/agili/AgiliTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

TEST(AgiliCodigos, CodigosNegativosEOQueUmCodigoDesconhecidoLe) {
  auto c = TZUReDFe::Criar<TComponenteProprioLinha>();
  TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderAgili;
  c->Configuracoes().Geral().SetCodigoMunicipio(5107602);
  c->SetProvider();
  // dynamic_cast gives null if the component made a provider of another class. The assertion stops
  // the test there, before the pointer is dereferenced on the next line.
  ASSERT_NE(dynamic_cast<TZUReNFSeProviderAgili*>(c->Provider()), nullptr);
  TZUReNFSeXProvider& p = *c->Provider();
  bool ok = true;
  // Each value and its code, both ways.
  const struct {
    const char* Nome;
    // Values travel as int so that one struct can serve five different enumerations; each lambda
    // casts to its own type and back.
    std::string (*Escrever)(TZUReNFSeXProvider&, int);
    int (*Ler)(TZUReNFSeXProvider&, bool&, const std::string&);
    // The Exigibilidade rows use bare ordinals: value v has the code -(v + 1), so 0 is -1, 2 is -3
    // and 7 is -8. They rely on the order of the enumerators, and inserting one in the middle
    // would shift the codes.
    std::vector<std::pair<int, std::string>> Linhas;
    // An unknown code still gives a usable value, which may equal a real one: for Responsavel it
    // is rtTomador, the same as for -1. Only the flag tells the two apart, so a caller that cares
    // must look at it.
    int Desconhecido;  // what an unknown code reads as
  } tabelas[] = {
      {"SimNao", [](TZUReNFSeXProvider& q, int v) { return q.SimNaoToStr(static_cast<TnfseSimNao>(v)); },
       [](TZUReNFSeXProvider& q, bool& k, const std::string& s) {
         return static_cast<int>(q.StrToSimNao(k, s));
       },
       {{static_cast<int>(TnfseSimNao::snSim), "1"}, {static_cast<int>(TnfseSimNao::snNao), "0"}},
       static_cast<int>(TnfseSimNao::snNao)},
      {"Regime",
       [](TZUReNFSeXProvider& q, int v) {
         return q.RegimeEspecialTributacaoToStr(static_cast<TnfseRegimeEspecialTributacao>(v));
       },
       [](TZUReNFSeXProvider& q, bool& k, const std::string& s) {
         return static_cast<int>(q.StrToRegimeEspecialTributacao(k, s));
       },
       {{static_cast<int>(TnfseRegimeEspecialTributacao::retEstimativa), "-2"},
        {static_cast<int>(TnfseRegimeEspecialTributacao::retCooperativa), "-4"},
        {static_cast<int>(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual), "-5"},
        {static_cast<int>(TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP), "-6"}},
       static_cast<int>(TnfseRegimeEspecialTributacao::retNenhum)},
      {"Responsavel",
       [](TZUReNFSeXProvider& q, int v) { return q.ResponsavelRetencaoToStr(static_cast<TnfseResponsavelRetencao>(v)); },
       [](TZUReNFSeXProvider& q, bool& k, const std::string& s) {
         return static_cast<int>(q.StrToResponsavelRetencao(k, s));
       },
       {{static_cast<int>(TnfseResponsavelRetencao::rtTomador), "-1"},
        {static_cast<int>(TnfseResponsavelRetencao::rtIntermediario), "-2"},
        {static_cast<int>(TnfseResponsavelRetencao::rtPrestador), "-3"}},
       static_cast<int>(TnfseResponsavelRetencao::rtTomador)},
      {"Exigibilidade",
       [](TZUReNFSeXProvider& q, int v) { return q.ExigibilidadeISSToStr(static_cast<TnfseExigibilidadeISS>(v)); },
       [](TZUReNFSeXProvider& q, bool& k, const std::string& s) {
         return static_cast<int>(q.StrToExigibilidadeISS(k, s));
       },
       {{0, "-1"}, {1, "-2"}, {2, "-3"}, {3, "-4"}, {4, "-5"}, {5, "-6"}, {6, "-7"}, {7, "-8"}},
       static_cast<int>(TnfseExigibilidadeISS::exiExigivel)},
      {"TipoRps", [](TZUReNFSeXProvider& q, int v) { return q.TipoRPSToStr(static_cast<TTipoRPS>(v)); },
       [](TZUReNFSeXProvider& q, bool& k, const std::string& s) {
         return static_cast<int>(q.StrToTipoRPS(k, s));
       },
       {{static_cast<int>(TTipoRPS::trRPS), "-2"},
        {static_cast<int>(TTipoRPS::trNFConjugada), "-4"},
        {static_cast<int>(TTipoRPS::trCupom), "-5"}},
       static_cast<int>(TTipoRPS::trRPS)},
  };
  for (const auto& t : tabelas) {
    SCOPED_TRACE(t.Nome);
    for (const auto& [valor, codigo] : t.Linhas) {
      EXPECT_EQ(t.Escrever(p, valor), codigo);
      // The flag starts at the opposite of what is expected, so the reader has to set it itself.
      // The loop over unknown codes does the same the other way round.
      ok = false;
      EXPECT_EQ(t.Ler(p, ok, codigo), valor) << codigo;
      EXPECT_TRUE(ok);
    }
    // Codes close to the real ones: 9 lacks the minus sign, -9 is one past the last Exigibilidade
    // code, then comes an empty text and one that is no number.
    for (const char* desconhecido : {"9", "-9", "", "x"}) {
      ok = true;
      EXPECT_EQ(t.Ler(p, ok, desconhecido), t.Desconhecido) << desconhecido;
      EXPECT_FALSE(ok);
    }
  }
  // The values without a code: nothing written.
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retNenhum), "");
  // A value with no code gives an empty text. That does not survive a round trip, since the loop
  // above shows an empty text being read as an unknown code.
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retSimplesNacional), "");
  EXPECT_EQ(p.ResponsavelRetencaoToStr(TnfseResponsavelRetencao::rtNenhum), "");
  EXPECT_EQ(p.TipoRPSToStr(TTipoRPS::trNone), "");
  // "-1" reads as no regime, the value that leaves the group out.
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "-1"), TnfseRegimeEspecialTributacao::retNenhum);
  // The flag was left false by the last unknown code of the loop, so true here comes from this
  // reading of -1.
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "5 - Microempresário Individual (MEI)");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retNenhum), "");
}

TEST_F(AgiliTest, LoteDeDoisRpsComSeuProtocolo) {
  // Two notes, because a batch with fewer is refused before sending; the next test shows that
  // refusal.
  NovaNotaAgili(Notas(), "15");
  NovaNotaAgili(Notas(), "16");
  // The answer is queued before the call, since the request goes out and is answered inside
  // Emitir.
  Responder({RespostaAgili("EnviarLoteRpsResposta",
                           "<NumeroLote>7</NumeroLote><DataRecebimento>2024-03-05T10:31:00</DataRecebimento>"
                           "<Protocolo>PRT-2024-1</Protocolo><Versao>1.00</Versao>")});
  TNFSeEmiteResponse& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "PRT-2024-1");
  EXPECT_EQ(r.Data, EncodeDateTime(2024, 3, 5, 10, 31, 0));
  const auto pedido = Pedido();
  // Position 0 checks only the start of the header, so a charset after the media type is accepted.
  // A missing header gives an empty text and fails.
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").find("application/xml"), 0u);
  PedidoValido();
  ConferirGolden(pedido, "agili-enviar-lote.txt", "agili");
  // A batch answer loads no note: they come with the batch query.
  EXPECT_EQ(Notas().Items(0)->XmlNfse(), "");
  // The key travels in the body and in no file saved.
  EXPECT_NE(pedido.Body.find("<ChaveDigital>" + kChaveAgili + "</ChaveDigital>"), std::string::npos);
  const std::string salvos = ArquivosSalvosNaPasta(Pasta.Path("salvar"));
  // Shows that files were saved and that they do hold the element. Without this, the check that
  // the key is absent would also pass on an empty folder.
  EXPECT_NE(salvos.find("<ChaveDigital>"), std::string::npos);
  EXPECT_EQ(salvos.find(kChaveAgili), std::string::npos);
}

TEST_F(AgiliTest, UmRpsSoEmModoUnitario) {
  NovaNotaAgili(Notas(), "15");
  // In automatic mode a single RPS is handled as a batch and stopped by the minimum of 2, with no
  // request sent. The same note goes through below in unitary mode.
  EXPECT_EQ(Lista(Emitir("7", TmodoEnvio::meAutomatico).Erros),
            "X005|Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  Responder({RespostaAgili("GerarNfseResposta", NfseAgili("321", "15"))});
  TNFSeEmiteResponse& r = Emitir("7", TmodoEnvio::meUnitario);
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  PedidoValido();
  ConferirGolden(Pedido(), "agili-gerar-nfse.txt", "agili");
  ASSERT_EQ(Notas().Count(), 1);
  const TNFSe& n = Notas().Items(0)->NFSe();
  // The answer to a single RPS carries the Nfse itself, so the note is filled at once: it gets the
  // number, its type turns into NFS-e and the XML received is kept with it.
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_NE(Notas().Items(0)->XmlNfse().find("<Numero>321</Numero>"), std::string::npos);

  // A well-formed answer with neither a note nor a message must not pass for success: it becomes
  // X203.
  Responder({RespostaAgili("GerarNfseResposta", "")});
  EXPECT_EQ(Lista(Emitir("7", TmodoEnvio::meUnitario).Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
}

TEST_F(AgiliTest, EmitenteComCpfECidadeSemCnpj) {
  // The property is named CNPJ but takes a CPF as well. The punctuation is dropped, and the 11
  // digits go out in a Cpf element instead of Cnpj.
  C->Configuracoes().Geral().Emitente().CNPJ = "123.456.789-09";
  NovaNotaAgili(Notas(), "15");
  Responder({RespostaAgili("GerarNfseResposta", NfseAgili("321", "15"))});
  Emitir("7", TmodoEnvio::meUnitario);
  EXPECT_NE(Pedido().Body.find("<UnidadeGestora>03347101000121</UnidadeGestora>"), std::string::npos);
  // Situation -4 with no list is enough here: what matters is the request that this query leaves
  // on the server, read on the next lines.
  Responder({RespostaAgili("ConsultarLoteRpsResposta", "<Situacao>-4</Situacao>")});
  ConsultarLote("PRT-1");
  EXPECT_NE(Pedido().Body.find("<CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"), std::string::npos) << Pedido().Body;

  C->Configuracoes().Geral().SetCNPJPrefeitura("");
  // Requests were already sent in this test, so the count is taken now and compared at the end:
  // neither of the two refusals may add to it.
  const std::size_t antes = Servidor->RequestCount();
  EXPECT_EQ(Lista(ConsultarLote("PRT-1").Erros), "X133|Geral.CNPJPrefeitura não informado.|\n");
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "";
  // The city hall's CNPJ is still blank at this point, yet only X124 is reported. The key is
  // therefore checked first, and the first failure ends the checks.
  EXPECT_EQ(Lista(ConsultarLote("PRT-1").Erros), "X124|Emitente.WSChaveAcesso não informada.|\n");
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

TEST_F(AgiliTest, ConsultasECancelamentoPedidosEConferencias) {
  const std::string lista = "<ListaNfse>" + NfseAgili("321", "15") + "</ListaNfse>";
  const struct {
    const char* Nome;
    // std::function instead of a plain pointer, because these lambdas capture the fixture. They
    // return the common base of the responses by reference, which lets one loop check all four
    // operations.
    std::function<TNFSeWebserviceResponse&()> Executar;
    std::string Raiz;
    std::string Corpo;
    const char* Golden;
  } casos[] = {
      {"lote", [&]() -> TNFSeWebserviceResponse& { return ConsultarLote("PRT-2024-1"); }, "ConsultarLoteRpsResposta",
       "<Situacao>-4</Situacao>" + lista, "agili-consultar-lote.txt"},
      {"rps",
       [&]() -> TNFSeWebserviceResponse& {
         // Filled by hand because this query also needs the type of the RPS. ConsultarRps takes
         // only number and series, and the table of refusals below uses it to get the error for a
         // missing type. Clear comes first so that nothing from an earlier call remains.
         auto& r = C->WebService().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = "15";
         r.SerieRps = "A1";
         r.TipoRps = "-2";
         C->P().ConsultaNFSeporRps();
         return r;
       },
       "ConsultarNfseRpsResposta", NfseAgili("321", "15"), "agili-consultar-rps.txt"},
      {"faixa",
       [&]() -> TNFSeWebserviceResponse& {
         C->ConsultarNFSePorFaixa("300", "330");
         return C->WebService().ConsultaNFSe;
       },
       "ConsultarNfseFaixaResposta", lista, "agili-consultar-faixa.txt"},
      {"cancelamento", [&]() -> TNFSeWebserviceResponse& { return CancelarAgili(); }, "CancelarNfseResposta",
       "<PedidoCancelamento><IdentificacaoNfse><Numero>321</Numero><IdentificacaoPrestador><ChaveDigital>" +
           kChaveAgili +
           "</ChaveDigital><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoPrestador>"
           "</IdentificacaoNfse><CodigoCancelamento>2</CodigoCancelamento><JustificativaCancelamento>Erro de "
           "digitação</JustificativaCancelamento><Versao>1.00</Versao></PedidoCancelamento><DataHora>"
           "2024-03-06T09:00:00</DataHora><ProtocoloRequerimentoCancelamento>CAN-9</ProtocoloRequerimentoCancelamento>",
       "agili-cancelar.txt"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Called by hand for each row to start from a fresh fixture, so that the notes and requests of
    // one row are not seen by the next. The lambdas reach C through the fixture when they run, so
    // they use what this call has set up.
    SetUp();
    NovaNotaAgili(Notas(), "15");
    // The answer fixture is itself a document of the system's schema.
    EXPECT_EQ(ErrosDeSchema(RespostaAgiliXml(c.Raiz, c.Corpo), SchemaAgili().Xsd()), "");
    Responder({RespostaAgili(c.Raiz, c.Corpo)});
    TNFSeWebserviceResponse& r = c.Executar();
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    PedidoValido();
    ConferirGolden(Pedido(), c.Golden, "agili");
    // The answer to a cancellation brings a protocol and a date but no Nfse, so the checks on the
    // note below do not apply to it.
    if (c.Raiz == "CancelarNfseResposta") {
      EXPECT_EQ(r.Protocolo, "CAN-9");
      EXPECT_EQ(r.Data, EncodeDateTime(2024, 3, 6, 9, 0, 0));
      continue;
    }
    // The Nfse went into the note of its RPS.
    ASSERT_EQ(Notas().Count(), 1);
    // The note began as RPS 15 and the list still has one note: the answer was matched by its RPS
    // and filled in place, not added as a second note.
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "321");
    if (c.Raiz == "ConsultarNfseRpsResposta") {
      EXPECT_EQ(r.NumeroRps, "15");
    }
    if (c.Raiz == "ConsultarLoteRpsResposta") {
      EXPECT_EQ(r.Situacao, "-4");
    }
  }

  const struct {
    const char* Nome;
    // Each of these calls lacks one or more fields that the operation requires, and must end with
    // an error and no request.
    std::function<TNFSeWebserviceResponse&()> Executar;
    const char* Erros;
  } conferencias[] = {
      {"lote sem protocolo", [&]() -> TNFSeWebserviceResponse& { return ConsultarLote(""); },
       "X101|Número do Protocolo não informado.|\n"},
      {"rps sem série", [&]() -> TNFSeWebserviceResponse& { return ConsultarRps("15", ""); },
       "X103|Série do Rps não informada.|\n"},
      {"rps sem tipo", [&]() -> TNFSeWebserviceResponse& { return ConsultarRps("15", "A1"); },
       "X104|Tipo do Rps não informado.|\n"},
      {"faixa sem fim",
       [&]() -> TNFSeWebserviceResponse& {
         C->ConsultarNFSePorFaixa("300", "");
         return C->WebService().ConsultaNFSe;
       },
       "X106|Número Final da NFSe não informado.|\n"},
      {"cancelamento sem motivo", [&]() -> TNFSeWebserviceResponse& { return CancelarAgili("321", "2", ""); },
       "X110|Motivo do Cancelamento não informado.|\n"},
      {"cancelamento sem código", [&]() -> TNFSeWebserviceResponse& { return CancelarAgili("321", "", ""); },
       "X109|Código de Cancelamento não informado.|\n"},
  };
  // The last row leaves out both the code and the reason of the cancellation and expects only
  // X109: the code is checked first and the reason is then not reached.
  for (const auto& c : conferencias) {
    SCOPED_TRACE(c.Nome);
    const std::size_t antes = Servidor->RequestCount();
    EXPECT_EQ(Lista(c.Executar().Erros), c.Erros);
    EXPECT_EQ(Servidor->RequestCount(), antes);
  }
  // The query kinds the system does not offer stay refused.
  EXPECT_THROW(C->ConsultarNFSePorNumero("321"), std::exception);
}

TEST_F(AgiliTest, ListaDeNfseCadaUmaPorSi) {
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Erros;
    // Gives the size of the list as well as the numbers. An empty text is a note still without an
    // NFS-e, and entries beyond the first two are notes that the answer added.
    std::vector<std::string> Numeros;  // of the notes of the list, in order
  } casos[] = {
      {"sem ListaNfse", "<Situacao>-2</Situacao>", "", {"", ""}},
      {"ListaNfse vazia", "<Situacao>-4</Situacao><ListaNfse/>", "X203|Não foi retornado nenhuma NFSe.|\n", {"", ""}},
      {"a segunda sem declaração",
       "<Situacao>-4</Situacao><ListaNfse>" + NfseAgili("321", "15") + NfseAgili("322", "16", "-8", false) +
           NfseAgili("323", "16") + "</ListaNfse>",
       "X208|Não foi retornado nenhum Rps. A NFSe 322 retornada não traz a DeclaracaoPrestacaoServico.|\n",
       {"321", "323"}},
      {"uma de RPS desconhecido e uma sem RPS",
       "<Situacao>-4</Situacao><ListaNfse>" + NfseAgili("330", "99") +
           StringReplace(NfseAgili("331", "16"), DeclaracaoAgili("16"),
                         StringReplace(DeclaracaoAgili("16"),
                                       "<Rps><IdentificacaoRps><Numero>16</Numero><Serie>A1</Serie><Tipo>-2</Tipo>"
                                       "</IdentificacaoRps><DataEmissao>2024-03-05</DataEmissao></Rps>",
                                       "")) +
           "</ListaNfse>",
       "", {"", "", "330", "331"}},
      {"mensagens fora de lista",
       "<MensagemRetorno><Codigo>E10</Codigo><Mensagem>Lote em processamento</Mensagem><Correcao>Aguarde"
       "</Correcao><Versao>1.00</Versao></MensagemRetorno><Situacao>-3</Situacao>",
       "E10|Lote em processamento|Aguarde\n", {"", ""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The list goes back to RPS 15 and 16 for each row, since some rows fill these notes or add
    // others.
    Notas().Clear();
    NovaNotaAgili(Notas(), "15");
    NovaNotaAgili(Notas(), "16");
    Responder({RespostaAgili("ConsultarLoteRpsResposta", c.Corpo)});
    TNFSeConsultaLoteRpsResponse& r = ConsultarLote("PRT-1");
    // A missing ListaNfse is no error, while one that is present but empty gives X203. In the row
    // with three Nfse, 322 has no declaration and gives X208, yet the reading goes on and 323
    // still reaches the note of RPS 16.
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    // Success means no errors at all: the row with 322 counts as failed although two of its notes
    // were loaded.
    EXPECT_EQ(r.Sucesso, std::string(c.Erros).empty());
    // Two notes stay two when each Nfse finds its RPS. In the row with 330 and 331, one names the
    // unknown RPS 99 and the other names none, so both are added at the end, which makes four. The
    // assertion also protects the indexing below.
    ASSERT_EQ(Notas().Count(), static_cast<int>(c.Numeros.size()));
    for (std::size_t i = 0; i < c.Numeros.size(); ++i)
      EXPECT_EQ(Notas().Items(static_cast<int>(i))->NFSe().Numero, c.Numeros[i]) << i;
  }
}

TEST_F(AgiliTest, RespostasQueNaoSaoDocumento) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"em branco", TScriptedAnswer::Text("  \r\n ", "application/xml"), "X201|WebService retornou um XML vazio.|\n"},
      {"página", TScriptedAnswer::Text("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", 502),
       "|502 Bad Gateway|\n"},
      {"texto", TScriptedAnswer::Text("Chave digital inválida", "text/plain"), "|Chave digital inválida|\n"},
      {"mensagens em lista",
       RespostaAgili("CancelarNfseResposta",
                     "<ListaMensagemRetorno><MensagemRetorno><Codigo>E79</Codigo><Mensagem>NFS-e já cancelada"
                     "</Mensagem><Versao>1.00</Versao></MensagemRetorno><MensagemRetorno><Codigo>E80</Codigo>"
                     "<Mensagem>Prazo expirado</Mensagem><Correcao>Procure a prefeitura</Correcao><Versao>1.00"
                     "</Versao></MensagemRetorno></ListaMensagemRetorno>"),
       "E79|NFS-e já cancelada|\nE80|Prazo expirado|Procure a prefeitura\n"},
  };
  // What the server says has to reach the user even when it is not XML: a text answer and an error
  // page become a message with an empty code, and an answer of white space alone becomes X201. The
  // last row is a proper document and shows that the messages keep their order.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Responder({c.Resposta});
    TNFSeCancelaNFSeResponse& r = CancelarAgili();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
  }
}

TEST_F(AgiliTest, AChaveSoVaiPorHttps) {
  // Replaces the addresses of the provider with a plain http one. The query is complete otherwise,
  // so the address is what stops it.
  CarregarEnderecos(C->P(), "http://127.0.0.1:9/agili");
  const std::size_t antes = Servidor->RequestCount();
  const std::string erros = Lista(ConsultarLote("PRT-1").Erros);
  // The code is checked at the start and the text is searched for separately, so the wording
  // around it may change without breaking the test.
  EXPECT_EQ(erros.find("X999|"), 0u) << erros;
  EXPECT_NE(erros.find("o endereço do serviço deve ser https (http://127.0.0.1:9/agili)"), std::string::npos) << erros;
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

TEST_F(AgiliTest, CancelamentoSeguidoDaConsultaPorFaixa) {
  C->Configuracoes().Geral().SetConsultaAposCancelar(true);
  NovaNotaAgili(Notas(), "15");
  // Two answers in the order they will be used: first for the cancellation, then for the query by
  // range that follows it. The first holds only a message with code A1, and this must not keep the
  // query from being sent.
  Responder({RespostaAgili("CancelarNfseResposta",
                           "<ListaMensagemRetorno><MensagemRetorno><Codigo>A1</Codigo><Mensagem>Requerimento "
                           "registrado</Mensagem><Versao>1.00</Versao></MensagemRetorno></ListaMensagemRetorno>"),
             RespostaAgili("ConsultarNfseFaixaResposta", "<ListaNfse>" + NfseAgili("321", "15", "-2") + "</ListaNfse>")});
  TInfCancelamento i;
  i.NumeroNFSe = "321";
  i.CodCancelamento = "2";
  i.MotCancelamento = "Erro de digitação no valor";
  ASSERT_NO_THROW(C->CancelarNFSe(i));
  // The assertion stops the test if the second request was not made; otherwise the cancellation
  // would be the request examined below.
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const std::string consulta = PedidoValido();
  // A single note is asked for as a range that begins and ends with its own number.
  EXPECT_NE(consulta.find("<NumeroNfseInicial>321</NumeroNfseInicial><NumeroNfseFinal>321</NumeroNfseFinal>"),
            std::string::npos)
      << consulta;
  const TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
  EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(Notas().Items(0)->NFSe().SituacaoNfse, TStatusNFSe::snCancelado);
  // The reason comes from the Nfse that the query returned, not from the request, which said "Erro
  // de digitação no valor". The two texts differ so that the test can tell them apart.
  EXPECT_EQ(Notas().Items(0)->NFSe().MotivoCancelamento, "Erro de digitação");
}

TEST_F(AgiliTest, SubstituicaoComOPedidoDeCancelamento) {
  TNFSe& n = NovaNotaAgili(Notas(), "16");
  // The new note names the one it replaces, and the cancellation data further down carry the same
  // number 321: the substitution sends both in one request.
  n.NfseSubstituida = "321";
  Responder({RespostaAgili(
      "SubstituirNfseResposta",
      "<RetSubstituicao><NfseSubstituida><PedidoCancelamento><IdentificacaoNfse><Numero>321</Numero>"
      "<IdentificacaoPrestador><ChaveDigital>" +
          kChaveAgili +
          "</ChaveDigital><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoPrestador></IdentificacaoNfse>"
          "<CodigoCancelamento>4</CodigoCancelamento><JustificativaCancelamento>Substituída pela 322"
          "</JustificativaCancelamento><Versao>1.00</Versao></PedidoCancelamento><DataHora>2024-03-06T09:15:00"
          "</DataHora></NfseSubstituida><NfseSubstituidora>" +
          NfseAgili("322", "16") + "</NfseSubstituidora></RetSubstituicao>")});
  TInfCancelamento i;
  i.NumeroNFSe = "321";
  i.CodCancelamento = "4";
  i.MotCancelamento = "Substituída pela 322";
  C->SubstituirNFSe(i);
  const TNFSeSubstituiNFSeResponse& r = C->WebService().SubstituiNFSe;
  EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
  PedidoValido();
  ConferirGolden(Pedido(), "agili-substituir.txt", "agili");
  // This is the time of the cancellation, read from the NfseSubstituida half of the answer. The
  // other half, NfseSubstituidora, supplies the new note.
  EXPECT_EQ(r.RetCancelamento.DataHora, EncodeDateTime(2024, 3, 6, 9, 15, 0));
  ASSERT_EQ(Notas().Count(), 1);
  // The answer names both notes, 321 and 322. Only the new one is loaded, into the note of RPS 16,
  // and the replaced one is not added to the list.
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "322");
}

}  // namespace
}  // namespace tarvo::nfse::teste
