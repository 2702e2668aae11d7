// The columns of an ABRASF 1.x row against the municipal stand-in: the synchronous batch and the
// unit generation (the RPS alone, or inside a signed LoteRps), the range query and the
// cancellation of the split schemas, each with its requests and its answers.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using A = TAssinarNFSe;

// The table is built on the first call and the same object is returned ever after, so the rows
// below can keep its address in Servico even though they are set up before main() runs.
const TServicoWSNFSe& ServicoDasColunas() {
  static const TServicoWSNFSe s =
      ServicoSoapCabecDados("ws", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                   {TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"},
                                   {TMetodo::tmGerar, "GerarNfse"},
                                   {TMetodo::tmConsultarNFSe, "ConsultarNfse"},
                                   {TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa"},
                                   {TMetodo::tmCancelarNFSe, "CancelarNfse"}});
  return s;
}

// The RPS alone in the generation; the synchronous batch; the range query beside the note query.
const TProvedorNFSeInfo kLinhaUnitaria = {
    .Classe = TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1,
    .Teste = true,
    .Servico = &ServicoDasColunas(),
    .Oferecidas = {TMetodo::tmGerar, TMetodo::tmRecepcionarSincrono, TMetodo::tmConsultarNFSePorFaixa},
    .Assinar = A::RpsGerarNFSe,
    .Identificador = "id",
    .Validar = false};

// Up to three RPS in a signed LoteRps; the query by number is the range query and the note query
// is not offered; the cancellation of the split schemas.
const TProvedorNFSeInfo kLinhaEmLote = {
    .Classe = TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1,
    .Teste = true,
    .Servico = &ServicoDasColunas(),
    .Oferecidas = {TMetodo::tmGerar, TMetodo::tmConsultarNFSePorFaixa},
    .NaoOferecidas = {TMetodo::tmConsultarNFSe},
    .Assinar = A::RpsGerarNFSe | A::LoteGerarNFSe,
    .Identificador = "id",
    .Validar = false,
    .NumMaxRpsGerar = 3,
    .AtribVerLote = "versao",
    .LoteNaGeracao = true,
    .ConsultaNumeroPorFaixa = true,
    .Cancelamento = TCancelamentoNFSe::Separado};

// The general 1.00 schema has none of these messages: both rows send unchecked.

class ColunasAbrasf1Test : public ProvedorAbrasf1Test {
protected:
  // Linha is a static pointer shared by every test that uses the component, so it is reset here
  // lest the next test start with this one's row.
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }
  // The row goes in before Novo(), so the component starts under it. Its address is kept, not a
  // copy, so the argument must outlive the test; the rows above are constants at namespace level.
  void Linha(const TProvedorNFSeInfo& ALinha) {
    TComponenteAbrasf1::Linha = &ALinha;
    Novo();
  }
};

// Whole messages are compared as text, so the order of the elements here counts, and so does the
// lack of any space between them.
const std::string kPrestadorColunas =
    "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";

// A generation and a synchronous batch are answered with their notes; what the answer lacks is
// reported once.
TEST_F(ColunasAbrasf1Test, GeracaoELoteSincronoRespondidosComAsNotas) {
  Linha(kLinhaUnitaria);
  // The methods listed in Oferecidas must surface as these flags: tmGerar as EnviarUnitario,
  // tmRecepcionarSincrono as EnviarLoteSincrono, tmConsultarNFSePorFaixa as ConsultarFaixaNfse.
  const auto& s = C->P().ConfigGeral().ServicosDisponibilizados;
  EXPECT_TRUE(s.EnviarUnitario && s.EnviarLoteSincrono && s.ConsultarFaixaNfse);
  // The row sets no field of this name, so the flag has to follow from what the row offers.
  EXPECT_TRUE(C->P().ConfigGeral().ConsultaPorFaixa);

  // Erros holds the expected codes in order, each ended by a line break, and an empty text means
  // success. Notas is counted apart from it, since a failed answer may still have loaded a note.
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    const char* Operacao;
    std::string Resposta;
    std::string Erros;
    int Notas;  // loaded from the answer
  } casos[] = {
      {"geração com a nota", TmodoEnvio::meUnitario, "GerarNfse",
       Mensagens("GerarNfseResposta", "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "</ListaNfse>"), "", 1},
      {"lote síncrono com duas notas", TmodoEnvio::meLoteSincrono, "RecepcionarLoteRpsSincrono",
       Mensagens("EnviarLoteRpsSincronoResposta",
                 "<Protocolo>55</Protocolo><ListaNfse>" + CompNfseAbrasf1("901", "1") + CompNfseAbrasf1("902", "2") +
                     "</ListaNfse>"),
       "", 2},
      {"sem ListaNfse", TmodoEnvio::meUnitario, "GerarNfse", Mensagens("GerarNfseResposta", ""), "X202\n", 0},
      {"lista vazia", TmodoEnvio::meLoteSincrono, "RecepcionarLoteRpsSincrono",
       Mensagens("EnviarLoteRpsSincronoResposta", "<ListaNfse/>"), "X203\n", 0},
      {"CompNfse sem Nfse, a nota antes dela fica", TmodoEnvio::meLoteSincrono, "RecepcionarLoteRpsSincrono",
       Mensagens("EnviarLoteRpsSincronoResposta",
                 "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "<CompNfse/></ListaNfse>"),
       "X203\n", 1},
      {"rejeição, sem X202", TmodoEnvio::meUnitario, "GerarNfse",
       Mensagens("GerarNfseResposta", "<ListaMensagemRetorno>" + Mensagem("E10", "RPS inválido") +
                                          "</ListaMensagemRetorno>"),
       "E10\n", 0},
      {"resposta vazia", TmodoEnvio::meUnitario, "GerarNfse", "", "X201\n", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // A note keeps the XML loaded into it, so notes left from the case before would be counted
    // again below.
    Notas().Clear();
    NovaNota(Notas(), "1");
    // The batch answers hold up to two notes, 901 and 902, so the batch modes need a second RPS to
    // receive the second one.
    if (caso.Modo == TmodoEnvio::meLoteSincrono) NovaNota(Notas(), "2");
    Servidor->ClearRequests();
    // For the empty case the envelope stays well formed and its outputXML is there but holds
    // nothing. That reaches the check for an empty message (X201) rather than a failure to read
    // the SOAP.
    Responder({caso.Resposta.empty() ? TRespostaMunicipal::Soap11(
                                           "<ws:GerarNfseResponse xmlns:ws=\"http://nfse.teste/ws\"><outputXML>"
                                           "</outputXML></ws:GerarNfseResponse>")
                                     : Resposta(caso.Operacao, caso.Resposta)});
    auto& r = Emitir("7", caso.Modo);
    EXPECT_EQ(Codigos(r.Erros), caso.Erros) << Erros(r);
    // Any error denies success, even when a note was loaded: 901 followed by an empty CompNfse
    // gives X203, Sucesso false and one note kept.
    EXPECT_EQ(r.Sucesso, caso.Erros.empty());
    int carregadas = 0;
    // Stored XML is the mark of a loaded note. With two RPS sent and 901 alone readable, the list
    // still has two items but the count is 1.
    for (int i = 0; i < Notas().Count(); ++i)
      if (!Notas().Items(i)->XmlNfseArmazenado().empty()) ++carregadas;
    EXPECT_EQ(carregadas, caso.Notas);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    // The action shows which service the sending mode picked, which the answer alone would not
    // prove.
    EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""),
              std::string("http://nfse.teste/acao/") + caso.Operacao);
  }
}

// The generation's message: the signed RPS alone, or up to three inside a signed LoteRps, whose
// two levels verify; the batch's own checks hold only where there is a batch.
TEST_F(ColunasAbrasf1Test, MensagemDaGeracao) {
  Linha(kLinhaUnitaria);
  NovaNota(Notas(), "1");
  // An empty list is enough here, since this part looks at the request. The X203 it brings comes
  // after the message has gone out.
  Responder({Resposta("GerarNfse", Mensagens("GerarNfseResposta", "<ListaNfse/>"))});
  // No lot number is given: this row sends the RPS without a LoteRps, so the number is not
  // demanded. The same empty number under kLinhaEmLote ends in X111 below.
  auto& r = Emitir("", TmodoEnvio::meUnitario);
  EXPECT_EQ(Codigos(r.Erros), "X203\n") << Erros(r);
  const std::string unitaria = DadosDaRequisicao(Servidor->Request(0));
  // Each signature is first cut down to {S}, as its contents are no matter of layout. The match
  // covers the whole message: Rps comes straight under GerarNfseEnvio with no LoteRps, and the
  // signature follows InfRps inside Rps. The dot does not match a line break, so the message must
  // be a single line.
  EXPECT_TRUE(std::regex_match(std::regex_replace(unitaria, std::regex("<Signature .*?</Signature>"), "{S}"),
                               std::regex("<GerarNfseEnvio xmlns=\"[^\"]*\"><Rps><InfRps id=\"Rps_1A\">.*"
                                          "</InfRps>\\{S\\}</Rps></GerarNfseEnvio>")))
      << unitaria;
  // The signature is checked on the message as sent, not on the text shortened for the pattern.
  EXPECT_EQ(VerificarAssinatura(unitaria, "//*[local-name()='Signature']"), "");

  Linha(kLinhaEmLote);
  // The cases stand on both sides of NumMaxRpsGerar = 3: three RPS pass, four are refused with the
  // count in the text. The last one has a valid count but no lot number.
  const struct {
    int Notas;
    std::string Lote;
    std::string Erros;
  } casos[] = {
      {3, "7", ""},
      {4, "7", "X003 Conjunto de RPS transmitidos (máximo de 3 RPS) excedido. Quantidade atual: 4\n"},
      {1, "", "X111 Número do Lote não informado.\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Notas);
    Notas().Clear();
    for (int i = 1; i <= caso.Notas; ++i) NovaNota(Notas(), std::to_string(i));
    Servidor->ClearRequests();
    // One note answers three RPS, and the case still expects success: RPS left without a note are
    // not reported as errors here.
    Responder({Resposta("GerarNfse", Mensagens("GerarNfseResposta",
                                               "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "</ListaNfse>"))});
    auto& r2 = Emitir(caso.Lote, TmodoEnvio::meUnitario);
    // Both refusals must come before anything is sent, so the scripted answer goes unused and the
    // server has seen no request.
    if (!caso.Erros.empty()) {
      EXPECT_EQ(Erros(r2), caso.Erros);
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    ASSERT_TRUE(r2.Sucesso) << Erros(r2);
    const std::string lote = DadosDaRequisicao(Servidor->Request(0));
    // Finding the text at position 0 means the message begins with it. Lot 7 gives both the id
    // Lote_7 and NumeroLote, and QuantidadeRps is the number of notes added, 3.
    EXPECT_EQ(lote.find("<GerarNfseEnvio xmlns=\"" + kNsAbrasf1 +
                        "\"><LoteRps id=\"Lote_7\" versao=\"1.00\"><NumeroLote>7</NumeroLote><Cnpj>11222333000181"
                        "</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>3</QuantidadeRps>"
                        "<ListaRps><Rps><InfRps id=\"Rps_1A\">"),
              0u)
        << lote;
    // The path takes a direct child of the root, so the lot's signature must stand beside LoteRps
    // and not inside it.
    EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']"), "");
    // XPath counts from 1. The parentheses number the Rps elements over the whole document, and
    // each must hold a signature of its own as a direct child.
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(VerificarAssinatura(lote, "(//*[local-name()='Rps'])[" + std::to_string(i) +
                                              "]/*[local-name()='Signature']"),
                "");
    }
  }
}

// The range query: the initial number required, the final one only when given, in digits; the
// query by number goes as a range where the row says so; the note query where it is offered.
TEST_F(ColunasAbrasf1Test, ConsultaPorFaixa) {
  // The expected texts also fix how numbers are written: the initial 00012 keeps its zeros, while
  // the final A-20 is reduced to its digits, 20. A missing final number leaves its element out
  // altogether.
  const struct {
    const char* Nome;
    const TProvedorNFSeInfo* Linha;
    TtpConsulta Tipo;
    const char* Inicial;
    const char* Final;
    std::string Esperado;  // the message; empty: refused with Erro, nothing sent
    std::string Erro;
  } casos[] = {
      {"faixa sem número final", &kLinhaUnitaria, TtpConsulta::tcPorFaixa, "00012", "",
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsAbrasf1 + "\">" + kPrestadorColunas +
           "<Faixa><NumeroNfseInicial>00012</NumeroNfseInicial></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       ""},
      {"faixa com final escrito com letras", &kLinhaUnitaria, TtpConsulta::tcPorFaixa, "12", "A-20",
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsAbrasf1 + "\">" + kPrestadorColunas +
           "<Faixa><NumeroNfseInicial>12</NumeroNfseInicial><NumeroNfseFinal>20</NumeroNfseFinal></Faixa>"
           "<Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       ""},
      {"número pela consulta de notas", &kLinhaUnitaria, TtpConsulta::tcPorNumero, "5", "",
       "<ConsultarNfseEnvio xmlns=\"" + kNsAbrasf1 + "\">" + kPrestadorColunas +
           "<NumeroNfse>5</NumeroNfse></ConsultarNfseEnvio>",
       ""},
      {"número como faixa", &kLinhaEmLote, TtpConsulta::tcPorNumero, "5", "",
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsAbrasf1 + "\">" + kPrestadorColunas +
           "<Faixa><NumeroNfseInicial>5</NumeroNfseInicial></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       ""},
      {"faixa sem número inicial", &kLinhaUnitaria, TtpConsulta::tcPorFaixa, "", "9", "",
       "X105 Número Inicial da NFSe não informado.\n"},
      {"período sem a consulta de notas", &kLinhaEmLote, TtpConsulta::tcPorPeriodo, "", "", "",
       "X001 Serviço não implementado pelo Provedor.\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The row changes from case to case, so the component is made anew each time. The request
    // counts below rely on this, as the loop has no ClearRequests().
    Linha(*caso.Linha);
    // Every case gets this same answer, wrapped in the range operation's names, even the one sent
    // as ConsultarNfse; it must be read there too.
    Responder({Resposta("ConsultarNfseFaixa", Mensagens("ConsultarNfseFaixaResposta",
                                                         "<ListaNfse>" + CompNfseAbrasf1("12", "") + "</ListaNfse>"))});
    auto& r = ConsultarNFSe([&](TInfConsultaNFSe& i) {
      i.tpConsulta = caso.Tipo;
      i.NumeroIniNFSe = caso.Inicial;
      i.NumeroFinNFSe = caso.Final;
      i.Pagina = 1;
      // The period is filled in so that the refusal can come from the row's NaoOferecidas (X001)
      // and not from missing dates.
      if (caso.Tipo == TtpConsulta::tcPorPeriodo) {
        i.DataInicial = EncodeDateTime(2026, 3, 1, 0, 0, 0);
        i.DataFinal = EncodeDateTime(2026, 3, 2, 0, 0, 0);
      }
    });
    if (caso.Esperado.empty()) {
      EXPECT_EQ(Erros(r), caso.Erro);
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    EXPECT_EQ(DadosDaRequisicao(Servidor->Request(0)), caso.Esperado);
    // The expected message itself tells the action: the word Faixa is in the range message and not
    // in the note query's. So a tcPorNumero query under kLinhaEmLote must go out as
    // ConsultarNfseFaixa.
    const bool faixa = caso.Esperado.find("Faixa") != std::string::npos;
    EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""),
              std::string("http://nfse.teste/acao/") + (faixa ? "ConsultarNfseFaixa" : "ConsultarNfse"));
    EXPECT_TRUE(r.Sucesso) << Erros(r);
    // The number comes from the answer, not from the query: the cases that ask for 5 also end with
    // 12.
    EXPECT_EQ(r.NumeroNota, "12");
  }
}

// The cancellation of the split schemas: no prefix and no Id, each part in its schema's
// namespace, the code in four digits; a code that is not a number is refused before sending.
TEST_F(ColunasAbrasf1Test, CancelamentoSeparado) {
  Linha(kLinhaEmLote);
  // The empty xmlns takes Pedido out of the root's default namespace, and InfPedidoCancelamento
  // declares it again for itself and its children.
  const std::string inicio = "<CancelarNfseEnvio xmlns=\"" + kNsAbrasf1 +
                             "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/"
                             "XMLSchema-instance\"><Pedido xmlns=\"\"><InfPedidoCancelamento xmlns=\"" +
                             kNsAbrasf1 + "\"><IdentificacaoNfse><Numero>123</Numero><Cnpj>11222333000181</Cnpj>";
  // The text is split where InscricaoMunicipal belongs, so the case with no registration can show
  // that the element is left out, not sent empty.
  const std::string fim = "<CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse>";
  // The code is trimmed and padded with zeros to four digits: 2 becomes 0002 and " 12 " becomes
  // 0012. Letters, a sign, or five digits as in 12345 are refused.
  const struct {
    const char* Codigo;
    const char* InscMun;
    std::string Esperado;  // empty: refused with X109
  } casos[] = {
      {"2", "12345", inicio + "<InscricaoMunicipal>12345</InscricaoMunicipal>" + fim +
                         "<CodigoCancelamento>0002</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                         "</CancelarNfseEnvio>"},
      {" 12 ", "", inicio + fim +
                       "<CodigoCancelamento>0012</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                       "</CancelarNfseEnvio>"},
      {"x", "12345", ""},
      {"1a", "12345", ""},
      {"12345", "12345", ""},
      {"-1", "12345", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    // One component serves all the cases and keeps its settings, so each case sets the
    // registration before cancelling.
    C->Configuracoes().Geral().Emitente().InscMun = caso.InscMun;
    Servidor->ClearRequests();
    // The answer is a filler: the checks below are on the request, and the outcome of a sent
    // cancellation is not looked at.
    Responder({Resposta("CancelarNfse", Mensagens("CancelarNfseResposta", Mensagem("E1", "Nada")))});
    auto& r = Cancelar("123", caso.Codigo);
    // X109 reports a malformed code as well as a missing one, and it must come before any request
    // is made.
    if (caso.Esperado.empty()) {
      EXPECT_EQ(Erros(r), "X109 Código de Cancelamento não informado.\n");
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    EXPECT_EQ(DadosDaRequisicao(Servidor->Request(0)), caso.Esperado);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
