// AssessorPublico and Smart4 against the municipal stand-in: the NOTA writers of both layouts,
// the one SOAP operation with its codes 1 to 4, the user and the password's MD5 (checked with
// md5sum), the NFSE requests against their golden texts, the answers with inconsistencies, a
// protocol or notes, the NOTA reader, and the city's row.

#include <gtest/gtest.h>

#include <functional>

#include "dfe/base/DateTime.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/assessorpublico/ZUReNFSeProviderAssessorPublico.h"

namespace tarvo::nfse::teste {
namespace {

// The default note uses this same code as its place of service and of incidence, which puts it
// inside the city. Tests that need a service elsewhere switch the incidence to 3550308.
constexpr int kAracatuba = 3502804;

// Appends a note and leaves those already there, so two calls build a lot of two. Values that a
// test expects in its text, such as 150.50 or 10:30:00, come from here: a change in this function
// moves the writer tests and the golden files together.
void NovaNotaNOTA(TNotasFiscais& notas, const std::string& numero = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.NumeroLote = "7";
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Situacao = 1;
  TDadosServico& s = n.Servico;
  s.CodigoMunicipio = "3502804";
  s.MunicipioIncidencia = 3502804;
  s.CodigoCnae = "6201501";
  s.Discriminacao = "Desenvolvimento";
  s.Valores.Aliquota = 2;
  s.Valores.ValorServicos = 150.5;
  // The one federal value that is set. The AssessorPublico writer is expected to give PIS 1.50
  // with RETPIS S, next to COFINS and INSS at 0.00.
  s.Valores.ValorPis = 1.5;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "98765432000110";
  // The ampersand makes escaping visible: it is escaped once in the note and again when the whole
  // document travels as text in the SOAP body.
  t.RazaoSocial = "Tomador & Filhos Ltda";
  t.Endereco.CodigoMunicipio = "3502804";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CEP = "16010000";
  t.Endereco.TipoLogradouro = "Rua";
  t.Endereco.Endereco = "das Flores";
  t.Endereco.Numero = "100";
  t.Contato.Email = "tomador@example.com";
  TItemServicoCollectionItem& i = *s.ItemServico.New();
  i.Descricao = "Desenvolvimento";
  i.ValorUnitario = 150.5;
  i.Quantidade = 1;
}

// The system's SOAP answer: its document escaped inside the operation's output.
TScriptedAnswer RespostaNOTA(const std::string& documento) {
  // Takes the document as plain XML and escapes it here, so callers must not escape it themselves.
  // An entity already inside a note, like the one in its link, gets a second level, which the
  // provider has to undo one step at a time.
  return tarvo::teste::TRespostaMunicipal::Soap11("<Nfse.ExecuteResponse xmlns=\"nfse\"><Saida>" +
                                                  EscaparValorXml(documento) + "</Saida></Nfse.ExecuteResponse>");
}

// The request's escaped document and the value of one of its elements.
std::string Elemento(const std::string& corpo, const std::string& nome) { return TextoDe(corpo, nome); }
// The search for the element's text stops at any opening angle bracket, so it works only because
// the document is escaped. Without the element the result is "(ausente)", which then shows up in
// the failed comparison.
std::string DocumentoNOTA(const tarvo::teste::TRecordedRequest& r) {
  std::string t = TextoDe(r.Body, "nfse:Webxml");
  // The ampersand is undone last. Were it first, a doubly escaped angle bracket would lose both
  // levels in one run, and text inside the note would turn into markup.
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                 std::pair{"&amp;", "&"}})
    t = StringReplace(t, de, para);
  return t;
}

// Values are chosen so that a reader taking the wrong element is caught: the competence is May
// while the date is in March, the two provider registrations are 123 and M9, and the withholdings
// are 12.50, 1.00 and 2.00. The link holds an escaped ampersand.
const std::string kNotaNFSe =
    "<NOTA><COD>900</COD><SITCOD>1</SITCOD><LOTE>7</LOTE><SEQUENCIA>15</SEQUENCIA><RPS>ABC9</RPS>"
    "<MESCOMP>5</MESCOMP><ANOCOMP>2024</ANOCOMP><DATA>05/03/2024</DATA><HORA>10:31:00</HORA>"
    "<RETIDO>S</RETIDO><VALORTOTALSERVICOS>150.50</VALORTOTALSERVICOS><RETENCAO>12.50</RETENCAO>"
    "<OUTRASRETENCOES>1.00</OUTRASRETENCOES><IPI>2.00</IPI><PRESTCPFCNPJ>11222333000181</PRESTCPFCNPJ>"
    "<PRESTINSCRICAOMUN>123</PRESTINSCRICAOMUN><PRESTCODMOBILIARIO>M9</PRESTCODMOBILIARIO>"
    "<TOMNOMERAZAO>Tomador</TOMNOMERAZAO><TOMPREFIXODESC>Rua</TOMPREFIXODESC><TOMLOGDESC>das Flores</TOMLOGDESC>"
    "<LINK>https://nota.example/?a=1&amp;b=2</LINK><SERVICOS><SERVICO><DESCRICAO>Suporte</DESCRICAO>"
    "<QUANTIDADE>2.00</QUANTIDADE><VALOR>10.00</VALOR></SERVICO></SERVICOS></NOTA>";

class NOTATest : public ProvedorDSFTest {
public:
  // The systems authenticate by user and password: no client certificate is sent.
  static void SetUpTestSuite() {
    // Hides the base's function of the same name. The base's teardown still runs for this suite
    // and deletes the server made here.
    Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate());
  }
  void SetUp() override { NovoNOTA(TClasseProprio::TZUReNFSeProviderAssessorPublico); }
  // Builds a new component and drops the previous one with its notes, so a test that changes to
  // Smart4 must call this before it adds notes or takes references to them.
  void NovoNOTA(TClasseProvedorNFSe classe) {
    Novo(classe, kAracatuba, "");
    auto& e = C->Configuracoes().Geral().Emitente();
    // The two registrations differ on purpose, as each system identifies the issuer by another
    // one: AssessorPublico requests carry IMOB-1 and Smart4 requests carry 4567.
    e.InscMun = "4567";
    e.CodigoImobiliario = "IMOB-1";
    e.WSUser = "usuario";
    e.WSSenha = "senha secreta";
  }
  std::string Rps(TNFSe& n, std::string* alertas = nullptr) {
    std::string xml, a;
    C->P().GerarXml(n, xml, a);
    // The alerts are replaced, not appended, so a string shared by several calls holds those of
    // the last call that was given it.
    if (alertas) *alertas = a;
    return xml;
  }
  TNFSeConsultaNFSeResponse& PorNumero(const std::string& lote, const std::string& numero) {
    auto& r = C->WebService().ConsultaNFSe;
    // The response object belongs to the component and is reused. Clearing it removes the errors
    // and fields of the previous query, and a reference returned earlier shows the new result
    // after the next call.
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.NumeroLote = lote;
    r.InfConsultaNFSe.NumeroIniNFSe = numero;
    C->P().ConsultaNFSe();
    return r;
  }
  // Queries by lot number alone; no protocol is filled in, unlike in the base fixture's query.
  TNFSeConsultaLoteRpsResponse& Lote(const std::string& lote) {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.NumeroLote = lote;
    C->P().ConsultaLoteRps();
    return r;
  }
  // Cancels by RPS number, lot and reason, where the base fixture's helper gives the note's number
  // and verification code. An RPS number of 0 counts as not informed.
  TNFSeCancelaNFSeResponse& CancelarNOTA(int rps, const std::string& lote, const std::string& motivo) {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroRps = rps;
    r.InfCancelamento.NumeroLote = lote;
    r.InfCancelamento.MotCancelamento = motivo;
    C->P().CancelaNFSe();
    return r;
  }
};

TEST_F(NOTATest, EscritorAssessorPublico) {
  NovaNotaNOTA(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  std::string alertas;
  const std::string xml = Rps(n, &alertas);
  // Searching for one unbroken fragment checks the order and adjacency of the elements as well as
  // their values. The date and the time of the single emission field go out as two elements.
  EXPECT_NE(xml.find("<NOTA><LOTE>7</LOTE><SEQUENCIA>15</SEQUENCIA><DATAEMISSAO>05/03/2024</DATAEMISSAO>"
                     "<HORAEMISSAO>10:30:00</HORAEMISSAO><LOCAL>D</LOCAL><SITUACAO>1</SITUACAO><RETIDO>N</RETIDO>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<PIS>1.50</PIS><RETPIS>S</RETPIS><COFINS>0.00</COFINS><INSS>0.00</INSS>"), std::string::npos);
  // PIS right after DENTROPAIS shows that no due date element is written between them when the
  // note has none.
  EXPECT_NE(xml.find("<DENTROPAIS>S</DENTROPAIS><PIS>"), std::string::npos) << "sem vencimento";
  EXPECT_NE(xml.find("<SERVICOS><SERVICO><DESCRICAO>Desenvolvimento</DESCRICAO><VALORUNIT>150.50</VALORUNIT>"
                     "<QUANTIDADE>1.00</QUANTIDADE><DESCONTO>0.00</DESCONTO></SERVICO></SERVICOS></NOTA>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("xmlns"), std::string::npos);

  // Codes different, in the city by its place: D for AssessorPublico.
  TNFSe x = n;
  // Only the incidence moves to another city here, and LOCAL stays D. It becomes F, with the state
  // and city beside it, once the place of service itself is set to outside the municipality.
  x.Servico.MunicipioIncidencia = 3550308;
  x.Servico.UFPrestacao = "SP";
  EXPECT_NE(Rps(x).find("<LOCAL>D</LOCAL><SITUACAO>"), std::string::npos);
  x.Servico.LocalPrestacao = TLocalPrestacao::lpForaMunicipio;
  EXPECT_NE(Rps(x, &alertas).find("<LOCAL>F</LOCAL><UFFORA>SP</UFFORA><MUNICIPIOFORA>3550308</MUNICIPIOFORA>"),
            std::string::npos);
  EXPECT_EQ(alertas.find("UFFORA"), std::string::npos) << alertas;

  TNFSe y = n;
  // Two limits in one note: an empty description and eleven items where ten are allowed. Both
  // raise alerts, yet the writer still produces the text, with an empty OBSERVACAO and all eleven
  // items, so callers learn of the problem only from the alerts.
  y.Servico.Discriminacao.clear();
  y.Servico.ItemServico.Clear();
  for (int i = 0; i < 11; ++i) y.Servico.ItemServico.New()->Descricao = "Item";
  const std::string onze = Rps(y, &alertas);
  EXPECT_NE(onze.find("<OBSERVACAO></OBSERVACAO>"), std::string::npos);
  EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos);
  std::size_t servicos = 0;
  // The closing bracket in the search text keeps the SERVICOS group itself out of the count.
  for (std::size_t p = onze.find("<SERVICO>"); p != std::string::npos; p = onze.find("<SERVICO>", p + 1)) ++servicos;
  EXPECT_EQ(servicos, 11u);
  // With no items the group is still written, empty.
  y.Servico.ItemServico.Clear();
  EXPECT_NE(Rps(y).find("<SERVICOS></SERVICOS></NOTA>"), std::string::npos);
}

TEST_F(NOTATest, EscritorSmart4) {
  NovoNOTA(TClasseProprio::TZUReNFSeProviderSmart4);
  NovaNotaNOTA(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  // The blanks around the number must not count: its eleven digits make the taker a person,
  // NATUREZA F.
  n.Tomador.IdentificacaoTomador.CpfCnpj = " 12345678909 ";
  // In this layout the incidence in another city is enough for LOCAL F, while AssessorPublico
  // needs the place of service changed too.
  n.Servico.MunicipioIncidencia = 3550308;
  n.Servico.UFPrestacao = "SP";
  const std::string xml = Rps(n);
  EXPECT_NE(xml.find("<NOTA><RPS>15</RPS><LOTE>7</LOTE><DATAEMISSAO>05/03/2024</DATAEMISSAO>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<LOCAL>F</LOCAL><UFFORA>SP</UFFORA><MUNICIPIOFORA>3550308</MUNICIPIOFORA>"), std::string::npos);
  EXPECT_NE(xml.find("<DEDMATERIAIS>S</DEDMATERIAIS><TOMADOR><NATUREZA>F</NATUREZA>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<IMPOSTOS><RESPONSAVELIMPOSTO>P</RESPONSAVELIMPOSTO><PIS>1.50</PIS>"), std::string::npos);
  EXPECT_NE(xml.find("<SERVICO><SERVDESCRICAO>Desenvolvimento</SERVDESCRICAO>"), std::string::npos);
  // These two elements belong to the other layout; here the RPS number goes in RPS, not in
  // SEQUENCIA.
  EXPECT_EQ(xml.find("RETPIS"), std::string::npos);
  EXPECT_EQ(xml.find("<SEQUENCIA>"), std::string::npos);
  // The description's line breaks, and the options' line-break text, go as the city's CR LF.
  n.Servico.Discriminacao = "Primeira linha\r\nSegunda linha|Terceira";
  // The carriage return has to be a character reference, because an XML parser normalises a
  // literal CR LF to a single line feed and the CR would be lost.
  EXPECT_NE(Rps(n).find("<OBSERVACAO>Primeira linha&#13;\nSegunda linha&#13;\nTerceira</OBSERVACAO>"),
            std::string::npos)
      << Rps(n);
  n.Servico.Discriminacao.clear();
  // Smart4 leaves the element out for an empty description, where AssessorPublico writes it empty.
  EXPECT_EQ(Rps(n).find("OBSERVACAO"), std::string::npos);
}

TEST_F(NOTATest, LoteComSenhaEmMD5) {
  NovaNotaNOTA(Notas(), "15");
  NovaNotaNOTA(Notas(), "16");
  // The second note is from April, but the lot's header is still expected to say 03 and 2024: the
  // competence follows the first note.
  Notas().Items(1)->NFSe().DataEmissao = EncodeDate(2024, 4, 1);
  Responder({RespostaNOTA("<NFSE><Mensagem>987654</Mensagem></NFSE>")});
  TNFSeEmiteResponse& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "987654");
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "nfseaction/ANFSE.Execute");
  EXPECT_EQ(Elemento(pedido.Body, "nfse:Operacao"), "1");
  EXPECT_EQ(Elemento(pedido.Body, "nfse:Usuario"), "usuario");
  std::string md5;
  // An outside tool computes the expected hash. printf adds no line break, which would change the
  // digest; cut keeps the 32 hexadecimal digits and Trim drops the line break that ends the
  // output.
  tarvo::teste::ExecutarComando("printf %s 'senha secreta' | md5sum | cut -c1-32", &md5);
  EXPECT_EQ(Elemento(pedido.Body, "nfse:Senha"), Trim(md5));
  EXPECT_EQ(pedido.Body.find("senha secreta"), std::string::npos);
  ConferirGolden(pedido, "AssessorPublico_Execute_lote.txt", "assessorpublico");
  const std::string doc = DocumentoNOTA(pedido);
  EXPECT_NE(doc.find("<NFSE><IDENTIFICACAO><MESCOMP>03</MESCOMP><ANOCOMP>2024</ANOCOMP><INSCRICAO>IMOB-1</INSCRICAO>"
                     "<VERSAO>1.00</VERSAO></IDENTIFICACAO><NOTAS><NOTA><LOTE>7</LOTE><SEQUENCIA>15</SEQUENCIA>"),
            std::string::npos)
      << doc;

  // A word that is no protocol is the system refusing the lot.
  Responder({RespostaNOTA("<NFSE><Mensagem>Usuário sem permissão</Mensagem></NFSE>"),
             RespostaNOTA("<NFSE><Mensagem><NFSE><INCONSISTENCIA><ERRO>Lote já enviado</ERRO></INCONSISTENCIA>"
                          "</NFSE></Mensagem></NFSE>")});
  // This reference points to the component's one response object, so its checks must come before
  // the next Emitir, which overwrites it. The refusal text becomes an error with no code, and no
  // protocol is kept.
  TNFSeEmiteResponse& recusa = Emitir("7");
  EXPECT_FALSE(recusa.Sucesso);
  EXPECT_EQ(Lista(recusa.Erros), "|Usuário sem permissão|\n");
  EXPECT_TRUE(recusa.Protocolo.empty());
  // Here the message holds a nested document, and the error text is taken from its ERRO element.
  EXPECT_EQ(Lista(Emitir("7").Erros), "|Lote já enviado|\n");

  // An RPS without its emission date gives the lot no competence: an error, nothing sent.
  Servidor->ClearRequests();
  // Only the first note loses its date. The second still has one, but it does not supply the
  // competence in its place.
  Notas().Items(0)->NFSe().DataEmissao = 0;
  TNFSeEmiteResponse& sem = Emitir("7");
  EXPECT_EQ(sem.Erros.Items(0)->Codigo, "X122") << Lista(sem.Erros);
  EXPECT_EQ(Servidor->RequestCount(), 0);
}

TEST_F(NOTATest, ConsultasECancelamento) {
  NovaNotaNOTA(Notas(), "15");
  // The note now has the number 900, one of the two in the answer. The later count of 2 therefore
  // shows that the answer did not leave a duplicate of it.
  Notas().Items(0)->NFSe().Numero = "900";
  // The second note differs from the first only in its number, so RPS, lot and verification code
  // are the same in both.
  const std::string duas = "<NFSE><Mensagem><NFSE>" + kNotaNFSe +
                           StringReplace(kNotaNFSe, "<COD>900</COD>", "<COD>901</COD>") + "</NFSE></Mensagem></NFSE>";
  Responder({RespostaNOTA(duas), RespostaNOTA("<NFSE><Mensagem></Mensagem></NFSE>"), RespostaNOTA(duas),
             RespostaNOTA("<NFSE><Mensagem><NFSE></NFSE></Mensagem></NFSE>")});
  TNFSeConsultaLoteRpsResponse& l = Lote("7");
  ASSERT_TRUE(l.Sucesso) << Lista(l.Erros);
  EXPECT_EQ(Elemento(Pedido().Body, "nfse:Operacao"), "3");
  EXPECT_EQ(DocumentoNOTA(Pedido()), "<NFSE><IDENTIFICACAO><INSCRICAO>IMOB-1</INSCRICAO><LOTE>7</LOTE></IDENTIFICACAO></NFSE>");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().CodigoVerificacao, "ABC9");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "901");
  // An empty message is a failure for a lot query, reported with the component's own code and text
  // since the system gave none.
  EXPECT_EQ(Lista(Lote("7").Erros), "X203|Não foi retornado nenhuma NFSe.|\n");

  TNFSeConsultaNFSeResponse& c = PorNumero("7", "900");
  ASSERT_TRUE(c.Sucesso) << Lista(c.Erros);
  EXPECT_EQ(Elemento(Pedido().Body, "nfse:Operacao"), "4");
  // The note's number travels in SEQUENCIA, the element that holds the RPS number when a lot is
  // sent.
  EXPECT_EQ(DocumentoNOTA(Pedido()),
            "<NFSE><IDENTIFICACAO><INSCRICAO>IMOB-1</INSCRICAO><LOTE>7</LOTE><SEQUENCIA>900</SEQUENCIA></IDENTIFICACAO>"
            "</NFSE>");
  // Reading the same two notes again adds nothing to the collection.
  EXPECT_EQ(Notas().Count(), 2);

  // Each of the next four calls lacks one required field. The request count starts from zero here,
  // so the check after them proves that they were refused before anything was sent.
  Servidor->ClearRequests();
  EXPECT_EQ(Lista(PorNumero("", "900").Erros), "X111|Número do Lote não informado.|\n");
  EXPECT_EQ(Lista(PorNumero("7", "").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(CancelarNOTA(15, "7", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  EXPECT_EQ(Lista(CancelarNOTA(0, "7", "Erro").Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0);

  // For a cancellation, an inner document with no inconsistency is success, although it holds
  // nothing.
  Responder({RespostaNOTA("<NFSE><Mensagem><NFSE></NFSE></Mensagem></NFSE>")});
  TNFSeCancelaNFSeResponse& x = CancelarNOTA(15, "7", "Erro de digitação");
  ASSERT_TRUE(x.Sucesso) << Lista(x.Erros);
  EXPECT_EQ(Elemento(Pedido().Body, "nfse:Operacao"), "2");
  ConferirGolden(Pedido(), "AssessorPublico_Execute_cancelamento.txt", "assessorpublico");
}

TEST_F(NOTATest, Smart4) {
  NovoNOTA(TClasseProprio::TZUReNFSeProviderSmart4);
  auto& r = C->WebService().ConsultaNFSeporRps;
  // The fixture has no helper for this query with a lot number, so the test fills the response
  // object itself and clears it before each round.
  r.Clear();
  r.NumeroLote = "7";
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Lista(r.Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0);

  // Notes without inconsistencies are the answer asked for.
  Responder({RespostaNOTA("<NFSE><Mensagem><NFSE>" + kNotaNFSe + "</NFSE></Mensagem></NFSE>"),
             RespostaNOTA("<NFSE><Mensagem><NFSE>RPS não encontrado</NFSE></Mensagem></NFSE>")});
  r.Clear();
  r.NumeroLote = "7";
  r.NumeroRps = "15";
  C->P().ConsultaNFSeporRps();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(Elemento(Pedido().Body, "nfse:Operacao"), "3");
  // Smart4 is expected to send no action, where AssessorPublico sends one. A missing header and an
  // empty one both pass this check.
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), "");
  EXPECT_NE(Pedido().Body.find("<nfse:ExecuteRequest>"), std::string::npos);
  EXPECT_EQ(DocumentoNOTA(Pedido()),
            "<NFSE><IDENTIFICACAO><INSCRICAO>4567</INSCRICAO><LOTE>7</LOTE><RPS>15</RPS></IDENTIFICACAO></NFSE>");
  ASSERT_EQ(Notas().Count(), 1);
  // Smart4 takes the registration from PRESTCODMOBILIARIO; the AssessorPublico reader takes 123
  // from PRESTINSCRICAOMUN in the same note.
  EXPECT_EQ(Notas().Items(0)->NFSe().Prestador.IdentificacaoPrestador.InscricaoMunicipal, "M9");
  r.Clear();
  r.NumeroLote = "7";
  r.NumeroRps = "15";
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Lista(r.Erros), "|RPS não encontrado|\n");
}

TEST_F(NOTATest, Leitor) {
  TNFSe n;
  TtpXML tipo;
  std::string tratado;
  // Reads twice into the same note to show that totals are set, not accumulated: 1.00 plus 2.00 of
  // IPI gives 3 each time, where adding to the old value would give 6 on the second pass.
  for (int vez = 0; vez < 2; ++vez) {
    ASSERT_TRUE(C->P().LerXML(kNotaNFSe, n, tipo, tratado));
    EXPECT_EQ(tipo, TtpXML::txmlNFSe);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.OutrasRetencoes, 3) << "leitura " << vez;
  }
  EXPECT_EQ(n.Numero, "900");
  EXPECT_EQ(n.CodigoVerificacao, "ABC9");
  // The competence is the first day of the month in MESCOMP and ANOCOMP, independent of the
  // emission date.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", n.Competencia), "2024-05-01");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-05 10:31:00");
  // The single RETENCAO of 12.50 fills both this field and the withheld ISS.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.valorOutrasRetencoes, 12.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIssRetido, 12.5);
  EXPECT_EQ(n.Link, "https://nota.example/?a=1&b=2");
  EXPECT_EQ(n.Tomador.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "123");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  // The note has no total for the item; the reader works it out as 2.00 times 10.00.
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->ValorTotal, 20);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);

  // A cancellation reason alone marks the note as cancelled. The note object is the one read as
  // normal just above, so the status has to change.
  ASSERT_TRUE(C->P().LerXML("<NOTA><COD>1</COD><MOTIVOCANCEL>Erro</MOTIVOCANCEL></NOTA>", n, tipo, tratado));
  EXPECT_TRUE(n.NfseCancelamento.Sucesso);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);

  // An RPS whose description says "RPS" is still an RPS.
  NovaNotaNOTA(Notas());
  TNFSe& rps = Notas().Items(0)->NFSe();
  rps.Servico.Discriminacao = "Servico do RPS 15";
  // A fractional quantity checks the total on the way back: 1.5 times 10 is 15.
  rps.Servico.ItemServico.Items(0)->Quantidade = 1.5;
  rps.Servico.ItemServico.Items(0)->ValorUnitario = 10;
  std::string xml, alertas;
  C->P().GerarXml(rps, xml, alertas);
  ASSERT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.Servico.Discriminacao, "Servico do RPS 15");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-05 10:30:00");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->ValorTotal, 15);

  EXPECT_THROW(C->P().LerXML("", n, tipo, tratado), std::exception);
}

TEST(ProvedoresAssessorPublico, ACidadeChegaAoSeuProvedor) {
  // The provider creator is global. It is kept here and put back at the end, so that other tests
  // in the same program find the one they had.
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  RegistrarRecursosNFSe();
  // The plain component is used, not the fixture's, whose class is chosen by the test: here the
  // provider has to follow from the city code.
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // Without an address its notes go to the national API; the city's own system is its class.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
  c->Configuracoes().Geral().SetCodigoMunicipio(kAracatuba);
  c->SetProvider();
  // The cast also gives null when no provider was created, so one check covers both failures.
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderAssessorPublico*>(c->Provider()), nullptr);
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
