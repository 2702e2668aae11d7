// ISSLencois against the municipal stand-in: the issue and the cancellation over SOAP 1.2 with the
// action in the content type, against their golden texts (the system publishes no schema, so the
// validation the provider asks for fails without its files and nothing is sent), the answers
// stored into the note they name, the errors with the service's texts, and the readers.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/isslencois/ZUReNFSeProviderISSLencois.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// Issues and cancels notes against scripted SOAP 1.2 answers, then checks the captured request,
// the response object and the note list. One returned note serves the issue, cancellation and
// reader tests; its cancellation mark is replaced by a group or by nothing as the test needs. That
// note carries two numbers, 9001 given by the service and 77 in its PAS group, and the tests use
// them to see into which stored note an answer goes. A test that expects to reach the server must
// first turn validation off with SemValidacao, and must queue its answer before the call.
constexpr const char* kNsLencois = "http://lencois.teste/apl2/";

// The default number 77 is the PAS number of the scripted answer, which is how the issue answer
// finds this note. The RPS number is deliberately a different one, 15: matching by it would find
// nothing, and a second note would appear in the list.
void NovaNotaLencois(TNotasFiscais& notas, const std::string& numero = "77") {
  TNFSe& n = notas.New()->NFSe();
  n.Numero = numero;
  n.IdentificacaoRps.Numero = "15";
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  TDadosTomador& t = n.Tomador;
  // Given with punctuation because the writer must send digits only, "12345678909". Reading that
  // XML back gives the digits, not this form.
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.RazaoSocial = "Tomador <Filho> & Cia";
  t.Contato.Email = "tomador@example.com";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "3526902";
  t.Endereco.UF = "SP";
  TDadosServico& s = n.Servico;
  s.Discriminacao = "A\r\nB";
  // The writer gives rates six decimals and amounts two, so this becomes "2.500000" and the
  // service value below becomes "1234.50".
  s.Valores.Aliquota = 2.5;
  s.Valores.ValorServicos = 1234.5;
  s.Valores.ValorPis = 1.5;
  s.Valores.ValorIr = 3;
}

// The system's answer: the document escaped inside "<operação>Result".
TScriptedAnswer RespostaLencois(const std::string& operacao, const std::string& documento) {
  // The inner document travels as text, so its markup is escaped here. Inserted raw, it would
  // become child elements of the result, which is not the form this service answers in. This
  // differs from the ISSCambe helper, where the content is real XML.
  return TRespostaMunicipal::Soap12("<" + operacao + "Response xmlns=\"" + kNsLencois + "\"><" + operacao + "Result>" +
                                    EscaparValorXml(documento) + "</" + operacao + "Result></" + operacao + "Response>");
}

// The {CANCELAMENTO} mark is where the cancellation test inserts its group; the issue test
// replaces it with nothing. The reader test swaps the namespace declaration and the Situacao
// element by their exact text, so a change to either here has to be repeated there.
const std::string kNotaRetornada =
    "<Nota xmlns=\"NotaFiscal-Geracao.xsd\"><Situacao>1</Situacao><Numero>9001</Numero><EmissaoData>2024-03-05</EmissaoData>"
    "<CodigoValidacao>VAL-1</CodigoValidacao><Prestador><Inscricao>11222333000181</Inscricao>"
    "<InscricaoMunicipal>12345</InscricaoMunicipal><SuperSimples>0</SuperSimples><Endereco><CidadeIBGE>3526902"
    "</CidadeIBGE><Estado>SP</Estado></Endereco></Prestador><PAS><Numero>77</Numero><DataGeracao>2024-03-05"
    "</DataGeracao><DataProcessamento>2024-03-05T10:31:00</DataProcessamento></PAS><Descricao>A;B</Descricao>"
    "<Tomador><Inscricao>12345678909</Inscricao><Nome>Tomador</Nome><Endereco><CidadeIBGE>3526902</CidadeIBGE>"
    "<TipoPessoa>1</TipoPessoa></Endereco></Tomador><ValorTotal>1234.50</ValorTotal><Aliquota>2.500000</Aliquota>"
    "<ValorPIS>1.50</ValorPIS><RetencaoIRRF>3.00</RetencaoIRRF><RetencaoPIS>1.50</RetencaoPIS>{CANCELAMENTO}</Nota>";

// Prepares a new provider for each test and adds a cancellation helper. Validation stays as the
// provider asks for it until a test calls SemValidacao, because one test is about exactly that
// default.
class ISSLencoisTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override {
    NovoNaCidade(TClasseProprio::TZUReNFSeProviderISSLencois, {}, TVersaoNFSe::ve100, kNsLencois);
    auto& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "usuario";
    e.WSSenha = "senha&1";
    e.InscMun = " 12345 ";
  }
  // The system publishes no schema of its own: the calls here go without validation.
  void SemValidacao() { C->P().ConfigSchemas().Validar = false; }
  // Starts from a complete, valid cancellation request and lets the caller spoil it, so a check
  // fails for the field the caller touched and no other. The result is a reference to the
  // component's own object, cleared by the next call.
  TNFSeCancelaNFSeResponse& CancelarLencois(const std::function<void(TInfCancelamento&)>& ajustar) {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    TInfCancelamento& i = r.InfCancelamento;
    i.NumeroNFSe = "9001";
    // The cancellation sends the PAS number in this RPS field, which is why the error for a
    // missing one ends in "- PAS".
    i.NumeroRps = 77;
    i.DataEmissaoNFSe = EncodeDate(2024, 3, 5);
    i.MotCancelamento = "Erro de <digitação>";
    i.CodCancelamento = "2";
    i.CodVerificacao = "VAL-1";
    // Runs after the defaults so that it can override them; an empty function leaves the request
    // valid.
    ajustar(i);
    C->P().CancelaNFSe();
    return r;
  }
};

TEST_F(ISSLencoisTest, SemOsSchemasNadaESaiDaValidacao) {
  // SemValidacao is not called here, so the missing schema files stop the issue with X800 before
  // any request goes out.
  NovaNotaLencois(Notas());
  auto& r = Emitir("7");
  // Has to be an assertion that stops the test, since the next line takes the first error from the
  // list.
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(ISSLencoisTest, EmissaoContraOGoldenEGuardadaNaNotaQueNomeia) {
  SemValidacao();
  NovaNotaLencois(Notas(), "77");
  // The link stands beside the note inside Retorno, not within it, so it has to be read separately
  // and then set on the stored note. This answer also starts with an XML declaration inside the
  // escaped text, which must not upset the second parse.
  Responder({RespostaLencois("GerarNotaFiscal", "<?xml version=\"1.0\"?><Retorno><url>https://lencois.teste/n?x=1</url>" +
                                                    StringReplace(kNotaRetornada, "{CANCELAMENTO}", "") + "</Retorno>")});
  auto& r = Emitir("7");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  // A count of 2 would mean that the returned note was not recognised as the one sent and was
  // added beside it.
  ASSERT_EQ(Notas().Count(), 1) << "a nota do retorno foi guardada na que ele nomeia";
  ConferirGolden(Pedido(), "emissao.txt", "isslencois");
  // SOAP 1.2 carries the action as a parameter of the content type instead of a separate
  // SOAPAction header. Its value is the service's namespace followed by the operation name.
  EXPECT_EQ(Pedido().Header("Content-Type").value_or(""),
            "application/soap+xml;action=\"http://lencois.teste/apl2/GerarNotaFiscal\"; charset=utf-8");
  EXPECT_EQ(r.NumeroNota, "9001");
  EXPECT_EQ(r.CodigoVerificacao, "VAL-1");
  EXPECT_EQ(r.Link, "https://lencois.teste/n?x=1");
  // The PAS number names the note sent.
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "9001");
  EXPECT_EQ(Notas().Items(0)->NFSe().Link, "https://lencois.teste/n?x=1");
}

// Checks the note writer with small changes to a fresh note. Particular follows the length of the
// provider's document: the 14 digits of a CNPJ give 0, the 11 of a CPF give 1. The expected
// fragments often span neighbouring tags, so "<Tomador><Nome>" shows that no document was written
// before the name.
TEST_F(ISSLencoisTest, EscritorDaNota) {
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    const char* Tem;
    const char* NaoTem;
  } casos[] = {
      {"sem incidência, sem recolhimento fora", [](TNFSe&) {}, "<TributacaoISS>0</TributacaoISS></Nota>",
       "RecolhimentoFora"},
      {"recolhimento fora pelo prestador",
       [](TNFSe& n) {
         // With the provider responsible for the tax, Obrigacao comes out as 0, and the group
         // repeats the note's rate of 2.5 with six decimals.
         n.Servico.MunicipioIncidencia = 3550308;
         n.Servico.ResponsavelRetencao = TnfseResponsavelRetencao::rtPrestador;
       },
       "<RecolhimentoFora><Aliquota>2.500000</Aliquota><Obrigacao>0</Obrigacao></RecolhimentoFora>", ""},
      {"tomador estrangeiro sem documento", [](TNFSe& n) { n.Tomador.Endereco.UF = "EX"; }, "<Tomador><Nome>",
       "CPF_CNPJ"},
      {"tomador sem identificação: grupo vazio",
       [](TNFSe& n) {
         // Only document, name, street and e-mail are cleared. The house number, district, city
         // and state stay filled, and the group is still written empty, so those fields alone do
         // not make a customer.
         n.Tomador.IdentificacaoTomador.CpfCnpj.clear();
         n.Tomador.RazaoSocial.clear();
         n.Tomador.Endereco.Endereco.clear();
         n.Tomador.Contato.Email.clear();
       },
       "<Tomador></Tomador>", ""},
      {"prestador empresa: particular 0", [](TNFSe&) {}, "<Particular>0</Particular>", ""},
      {"prestador pessoa: particular 1",
       [](TNFSe& n) { n.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678909"; }, "<Particular>1</Particular>", ""},
      {"valores", [](TNFSe&) {}, "<ValorTotal>1234.50</ValorTotal><ValorDeducao>0.00</ValorDeducao><Aliquota>2.500000",
       ""},
      {"documento em dígitos", [](TNFSe&) {}, "<CPF_CNPJ>12345678909</CPF_CNPJ>", ""},
      {"descrição em linhas", [](TNFSe&) {}, "<Descricao>A;B</Descricao>", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaLencois(Notas());
    caso.Ajustar(Notas().Items(0)->NFSe());
    std::string xml, alertas;
    ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
    if (*caso.Tem) {
      EXPECT_NE(xml.find(caso.Tem), std::string::npos) << xml;
    }
    // An empty fragment is skipped, since a search for it would always succeed and fail the check.
    if (*caso.NaoTem) {
      EXPECT_EQ(xml.find(caso.NaoTem), std::string::npos) << xml;
    }
  }
  // Read back, the note gives what was written.
  Notas().Clear();
  // A new note is needed because the loop leaves the one of its last row in the list.
  NovaNotaLencois(Notas());
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
  TNFSe lida;
  // Begins with the wrong kind on purpose. The written and the returned document both use a Nota
  // element, so that name alone does not tell the reader which one it has.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.Numero, "77");
  EXPECT_EQ(lida.Tomador.Contato.Email, "tomador@example.com");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador <Filho> & Cia");
  EXPECT_EQ(lida.Tomador.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, "3526902");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorIr, 3);
}

TEST_F(ISSLencoisTest, ErrosDoServicoERespostasRuins) {
  SemValidacao();
  // The second service error has no Descricao, so its message is made from all the text inside the
  // error: the code "11" and "Sem descrição" join into "11Sem descrição". The rows after it
  // separate two failures: without Retorno the answer counts as empty, X201, while a Retorno that
  // holds no Nota gives X203.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"erros do serviço", RespostaLencois("GerarNotaFiscal",
                                           "<Erros><Erro><Codigo>10</Codigo><Descricao>Inscrição inválida</Descricao>"
                                           "<AvisoTecnico>Verifique o cadastro</AvisoTecnico></Erro><Erro><Codigo>11"
                                           "</Codigo><Outro>Sem descrição</Outro></Erro></Erros>"),
       "10|Inscrição inválida|Verifique o cadastro\n11|11Sem descrição|\n"},
      {"sem Retorno", RespostaLencois("GerarNotaFiscal", "<Outro/>"), "X201|WebService retornou um XML vazio.|\n"},
      {"sem Nota", RespostaLencois("GerarNotaFiscal", "<Retorno><url>x</url></Retorno>"),
       "X203|Não foi retornado nenhuma NFSe.|\n"},
      {"resposta vazia", TRespostaMunicipal::Soap12(""), "X201|WebService retornou um XML vazio.|\n"},
      {"página HTML", PaginaHtmlProprio(), "|502 Bad Gateway|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaLencois(Notas());
    // Each row queues exactly one answer for the one issue call that follows.
    Responder({caso.Resposta});
    auto& r = Emitir("7");
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
  }
}

TEST_F(ISSLencoisTest, Cancelamento) {
  SemValidacao();
  // The checks run in a fixed order and stop at the first failure. The first row shows it: number
  // and reason are both cleared, yet only X108 for the number is reported.
  const struct {
    const char* Nome;
    std::function<void(TInfCancelamento&)> Ajustar;
    const char* Erro;
  } checagens[] = {
      {"sem número", [](TInfCancelamento& i) { i.NumeroNFSe.clear(); i.MotCancelamento.clear(); },
       "X108|Número da NFSe não informado.|\n"},
      {"sem PAS", [](TInfCancelamento& i) { i.NumeroRps = 0; }, "X102|Número do RPS não informado. - PAS|\n"},
      {"sem data", [](TInfCancelamento& i) { i.DataEmissaoNFSe = 0; }, "X122|Data Emissão da NFSe não informada.|\n"},
      {"sem motivo", [](TInfCancelamento& i) { i.MotCancelamento.clear(); },
       "X110|Motivo do Cancelamento não informado.|\n"},
      {"sem código", [](TInfCancelamento& i) { i.CodCancelamento.clear(); },
       "X109|Código de Cancelamento não informado.|\n"},
      {"sem validação", [](TInfCancelamento& i) { i.CodVerificacao.clear(); },
       "X117|Código de Verificação/Validação não informado.|\n"},
  };
  for (const auto& c : checagens) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(Lista(CancelarLencois(c.Ajustar).Erros), c.Erro);
  }
  // All six refusals happen before sending, so the server has seen no request up to here.
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // With an empty note list the cancelled NFS-e is added, never an X999.
  Notas().Clear();
  // Builds the cancelled form of the returned note. The inserted group has a PAS and dates of its
  // own, one day later than those of the note, so mixing up the two levels would show in the
  // checks.
  const std::string cancelada = StringReplace(
      kNotaRetornada, "{CANCELAMENTO}",
      "<Cancelamento><PAS><DataGeracao>2024-03-06</DataGeracao><DataProcessamento>2024-03-06T08:00:00"
      "</DataProcessamento></PAS><DataCancelamento>2024-03-06</DataCancelamento></Cancelamento>");
  Responder({RespostaLencois("CancelarNotaFiscal", "<Retorno><url>https://lencois.teste/n</url>" + cancelada + "</Retorno>")});
  auto& r = CancelarLencois([](TInfCancelamento&) {});
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ConferirGolden(Pedido(), "cancelamento.txt", "isslencois");
  EXPECT_EQ(Pedido().Header("Content-Type").value_or(""),
            "application/soap+xml;action=\"http://lencois.teste/apl2/CancelarNotaFiscal\"; charset=utf-8");
  // Neither of these texts is in the scripted answer; the provider sets them itself once it finds
  // the cancellation group.
  EXPECT_EQ(r.RetCancelamento.MsgCanc, "NFS-e Cancelada com Sucesso");
  EXPECT_EQ(r.RetCancelamento.Situacao, "Nota Cancelada");
  // The expected value has no time of day, so it is not the processing time of 08:00 that the same
  // group carries.
  EXPECT_EQ(r.DataCanc, EncodeDate(2024, 3, 6));
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "9001");
  EXPECT_TRUE(Notas().Items(0)->NFSe().NfseCancelamento.Sucesso);

  // The answer goes into the note it names, not into the first of the list.
  Notas().Clear();
  // Number 50 stands first to catch an answer stored by position. The PAS number 77 matches
  // neither note, so the right one can only be found by its NFS-e number, 9001.
  NovaNotaLencois(Notas(), "50");
  NovaNotaLencois(Notas(), "9001");
  Responder({RespostaLencois("CancelarNotaFiscal", "<Retorno><url>https://lencois.teste/n</url>" + cancelada + "</Retorno>")});
  EXPECT_EQ(Lista(CancelarLencois([](TInfCancelamento&) {}).Erros), "");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_FALSE(Notas().Items(0)->NFSe().NfseCancelamento.Sucesso);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "50");
  EXPECT_TRUE(Notas().Items(1)->NFSe().NfseCancelamento.Sucesso);

  // A complete note without the cancellation group is not accepted as proof of cancellation and
  // gives X209, even though the call itself was answered normally.
  Responder({RespostaLencois("CancelarNotaFiscal", "<Retorno><url>x</url>" + StringReplace(kNotaRetornada, "{CANCELAMENTO}", "") + "</Retorno>")});
  EXPECT_EQ(Lista(CancelarLencois([](TInfCancelamento&) {}).Erros), "X209|Retorno do Cancelamento não encontrado.|\n");
}

TEST_F(ISSLencoisTest, LeitorDaNFSe) {
  TNFSe n;
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  // Two replacements prepare the text: the namespace declaration is dropped, and Situacao goes
  // from 1 to 0, which the reader must take as cancelled.
  ASSERT_TRUE(C->P().LerXML(StringReplace(StringReplace(kNotaRetornada, " xmlns=\"NotaFiscal-Geracao.xsd\"", ""),
                                          "<Situacao>1</Situacao>", "<Situacao>0</Situacao>"),
                            n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.Numero, "9001");
  // The PAS number becomes the RPS number of the note, while the note's own number stays 9001.
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  // Follows the code 1 in TipoPessoa, although the document has the 11 digits of a person; the
  // code decides, not the length.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJdoMunicipio);
  EXPECT_EQ(n.Servico.Discriminacao, "A\r\nB");
  // The answer states no city of incidence. The value matches the city that both the provider's
  // and the customer's address carry.
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 3526902);
  // The retentions are amounts.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIr, 3);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 1.5);
  // The sum of the two withheld amounts, 3.00 of income tax and 1.50 of PIS. PIS appears twice in
  // the answer, as a value and as a retention, but counts once.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 4.5);
  // The service value less the retentions: 1234.50 - 4.50 = 1230.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 1230);
  // The file name is built from the NFS-e number 9001, not from the PAS number.
  EXPECT_EQ(n.NomeArq, "9001-nfse.xml");
}

}  // namespace
}  // namespace tarvo::nfse::teste
