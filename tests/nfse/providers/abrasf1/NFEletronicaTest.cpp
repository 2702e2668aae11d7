// NFEletronica against the municipal stand-in: each operation's ws: parameters with the two
// credentials (escaped, never into the files saved), the batch compared with its recorded
// request; the result texts read as a value, a document or one error; the NFSE documents of the
// note query stored; the RPS writer's changes.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

#include "nfse/providers/abrasf1/ZUReNFSeProviderNFEletronica.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;
const std::string kNsCidadeNFEletronica = "http://nfse.teste/ws";

// The result of an operation, as the service answers: its text escaped inside the result element.
TScriptedAnswer ResultadoNFEletronica(const std::string& operacao, const std::string& texto) {
  // The operation's name makes both elements, so "Cancela_NFe" gives Cancela_NFeResponse around
  // Cancela_NFeResult. Escaping keeps a document such as <Retorno> as text of the result;
  // unescaped, it would become child elements of the answer.
  return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"" + kNsCidadeNFEletronica + "\"><" + operacao +
                                    "Result>" + EscaparValorXml(texto) + "</" + operacao + "Result></" + operacao +
                                    "Response>");
}

// An empty comNF leaves out the NF group, and with it the number, the date and the Referencia;
// numero then appears nowhere in the text. Any other value of comNF keeps the group, and its
// wording is not used.
std::string NfseNFEletronica(const std::string& numero, const std::string& comNF = "sim") {
  return "<NFSE>" +
         (comNF.empty() ? std::string()
                        : "<NF><Numero>" + numero + "</Numero><Data_Emissao>2026-02-05</Data_Emissao><Referencia>9"
                          "</Referencia><codigo_servico>0101</codigo_servico></NF>") +
         "<Totais><Valor_Total>250.5</Valor_Total><ISS_incluso>12.5</ISS_incluso></Totais><Retencao><ISS>5</ISS>"
         "</Retencao><Prestador><Nome>Empresa</Nome><CNPJ>11222333000181</CNPJ></Prestador><Tomador><Nome>Cliente"
         "</Nome><CNPJ>12345678909</CNPJ></Tomador><servico><item><qtde>2</qtde><descricao>Hora</descricao>"
         "<valor_unit>125.25</valor_unit><valor>250.5</valor></item></servico></NFSE>";
}

class NFEletronicaTest : public LinhaAbrasf1Test {
protected:
  // Run at the start of each case, since the tests count requests from zero after it. It scripts
  // an empty result by default; a test that needs a given answer calls Responder again afterwards.
  void Usar() {
    NovoNaLinha(C1::TZUReNFSeProviderNFEletronica);
    // Both keys carry characters that XML must escape, so a key written raw would show: nick<&7
    // has to travel as nick&lt;&amp;7, and the quotes of the other as &quot;.
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = "nick<&7";
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "pass-\"99\"";
    Responder({ResultadoNFEletronica("x", "")});
  }
  // One line per event, code in brackets and then the text; an empty collection gives an empty
  // string. Some tests compare this text whole or by its beginning, so its format is part of their
  // expectations.
  static std::string Mensagens(const TNFSeEventoCollection& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) s += "[" + l.Items(i)->Codigo + "] " + l.Items(i)->Descricao + "\n";
    return s;
  }
  // Clear comes before the two fields are set, so that it cannot undo them. The reference returned
  // points into the component C and must be read before C is replaced.
  TNFSeConsultaLinkNFSeResponse& ConsultarLink(const std::string& nfse = "55", int rps = 9) {
    auto& r = C->WebService().ConsultaLinkNFSe;
    r.Clear();
    r.InfConsultaLinkNFSe.NumeroNFSe = nfse;
    r.InfConsultaLinkNFSe.NumeroRps = rps;
    C->P().ConsultaLinkNFSe();
    return r;
  }
};

// Each operation: its ws: element, the message's parameters and the credentials in the order of
// the operation, escaped; the action the service URI and the operation.
TEST_F(NFEletronicaTest, PedidosDeCadaOperacao) {
  // Searched for as one unbroken piece, so the nick must come directly before the pass. Where the
  // pair stands depends on the operation: ahead of numNota in ConsultaXmlNota, after the other
  // parameters in the RPS, link and cancellation requests.
  const std::string credenciais =
      "<ws:token_nick>nick&lt;&amp;7</ws:token_nick><ws:token_pass>pass-&quot;99&quot;</ws:token_pass>";
  // The operations are lambdas because the table is built before Usar has prepared the component;
  // they touch it when the loop calls them. The number "N-12" is given with letters on purpose:
  // numNota must carry its digits, 12.
  const struct {
    const char* Nome;
    std::function<void()> Operacao;
    const char* Operacao_;
    std::string Corpo;
  } casos[] = {
      {"lote", [&] { NovaNota(Notas(), "1"); Emitir("7"); }, "UploadArquivo",
       "<ws:UploadArquivo><ws:doc><EnviarLoteRpsEnvio xmlns=\"" + kNsAbrasf1 + "\"><LoteRps Id=\"7\">"},
      {"RPS", [&] { ConsultarRps("15"); }, "Consulta_Ref_Detalhe",
       "<ws:Consulta_Ref_Detalhe><ws:referencia>15</ws:referencia>" + credenciais + "</ws:Consulta_Ref_Detalhe>"},
      {"NFS-e", [&] { ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "N-12"; }); }, "ConsultaXmlNota",
       "<ws:ConsultaXmlNota>" + credenciais + "<ws:numNota>12</ws:numNota></ws:ConsultaXmlNota>"},
      {"link", [&] { ConsultarLink("55", 9); }, "Consulta_Link",
       "<ws:Consulta_Link><ws:referencia>9</ws:referencia><ws:num_NF>55</ws:num_NF>" + credenciais + "</ws:Consulta_Link>"},
      {"cancelamento", [&] { Cancelar("123", "1", "Erro & duplicidade"); }, "Cancela_NFe",
       "<ws:Cancela_NFe><ws:nNF>123</ws:nNF><ws:motivo>Erro &amp; duplicidade</ws:motivo>" + credenciais +
           "</ws:Cancela_NFe>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar();
    caso.Operacao();
    // ASSERT rather than EXPECT, because Request(0) is read next. A failure here leaves the whole
    // test, so the later cases of the table do not run.
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), kNsCidadeNFEletronica + "/" + caso.Operacao_);
    EXPECT_NE(req.Body.find("xmlns:ws=\"" + kNsCidadeNFEletronica + "\""), std::string::npos) << req.Body;
    EXPECT_NE(req.Body.find(caso.Corpo), std::string::npos) << req.Body;
    // For the batch this is the check that finds the credentials, since its Corpo stops at the
    // opening of LoteRps; the other cases already have them inside Corpo.
    EXPECT_NE(req.Body.find(credenciais), std::string::npos) << req.Body;
    EXPECT_EQ(req.Body.find("Signature"), std::string::npos);
    EXPECT_EQ(req.ClientCertSubject, "");
    // The batch alone has a recorded request, as its Corpo covers just the beginning; the other
    // bodies are spelled out in the table from the opening ws: element to the closing one.
    if (std::string(caso.Nome) == "lote") ConferirGolden(req, "nfeletronica-upload.txt");
  }
}

// The answers' result texts: a number, a document of messages or a plain message.
TEST_F(NFEletronicaTest, RespostasDeTexto) {
  const struct {
    const char* Nome;
    // The operations return different response types, read here through their common base. The
    // lambdas must state the reference as return type: without it they would return a copy, which
    // cannot bind to the reference this type promises.
    std::function<TNFSeWebserviceResponse&()> Operacao;
    TScriptedAnswer Resposta;
    const char* Erro;  // the one error's words, nullptr for none
    std::function<void(const TNFSeWebserviceResponse&)> Conferir;
  } casos[] = {
      {"número do lote", [&]() -> TNFSeWebserviceResponse& { NovaNota(Notas(), "1"); return Emitir("7"); },
       ResultadoNFEletronica("UploadArquivo", "1234"), nullptr,
       [](const TNFSeWebserviceResponse& r) { EXPECT_EQ(r.NumeroNota, "1234"); }},
      {"lote recusado", [&]() -> TNFSeWebserviceResponse& { NovaNota(Notas(), "1"); return Emitir("7"); },
       ResultadoNFEletronica("UploadArquivo", "Arquivo fora do layout"), "Arquivo fora do layout",
       [](const TNFSeWebserviceResponse& r) { EXPECT_EQ(r.NumeroNota, ""); }},
      {"RPS emitido", [&]() -> TNFSeWebserviceResponse& { return ConsultarRps("9"); },
       ResultadoNFEletronica("Consulta_Ref_Detalhe", "NOTA EMITIDA 555"), nullptr,
       [](const TNFSeWebserviceResponse& r) {
         // The same text feeds two fields: the digits, 555, become the note's number, and the
         // whole sentence is kept as the situation.
         EXPECT_EQ(r.NumeroNota, "555");
         EXPECT_EQ(r.Situacao, "NOTA EMITIDA 555");
       }},
      {"RPS não encontrado", [&]() -> TNFSeWebserviceResponse& { return ConsultarRps("9"); },
       ResultadoNFEletronica("Consulta_Ref_Detalhe", "Referencia nao localizada"), "Referencia nao localizada", nullptr},
      {"link", [&]() -> TNFSeWebserviceResponse& { return ConsultarLink(); },
       TRespostaMunicipal::Soap11("<Consulta_LinkResponse xmlns=\"urn:x\"><Consulta_LinkResult>https://nfe.cidade.teste/"
                                  "ver?a=55&b=9</Consulta_LinkResult></Consulta_LinkResponse>"),
       nullptr, [](const TNFSeWebserviceResponse& r) { EXPECT_EQ(r.Link, "https://nfe.cidade.teste/ver?a=55&b=9"); }},
      {"link sem dígitos", [&]() -> TNFSeWebserviceResponse& { return ConsultarLink(); },
       ResultadoNFEletronica("Consulta_Link", "Nota inexistente"), "Nota inexistente",
       [](const TNFSeWebserviceResponse& r) { EXPECT_EQ(r.Link, "Nota inexistente"); }},
      {"cancelamento vazio", [&]() -> TNFSeWebserviceResponse& { return Cancelar("123"); },
       ResultadoNFEletronica("Cancela_NFe", ""), "Confirmação do Cancelamento não encontrada.", nullptr},
      {"cancelamento recusado", [&]() -> TNFSeWebserviceResponse& { return Cancelar("123"); },
       ResultadoNFEletronica("Cancela_NFe", "Nota ja cancelada"), "Nota ja cancelada", nullptr},
      {"cancelamento aceito", [&]() -> TNFSeWebserviceResponse& { return Cancelar("123"); },
       ResultadoNFEletronica("Cancela_NFe", "<Retorno><Sucesso>true</Sucesso></Retorno>"), nullptr, nullptr},
      {"página", [&]() -> TNFSeWebserviceResponse& { return Cancelar("123"); },
       TScriptedAnswer::Text("<html><body><h1>Erro 500</h1></body></html>", "text/html", 500), "Erro 500", nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar();
    Responder({caso.Resposta});
    const TNFSeWebserviceResponse& r = caso.Operacao();
    EXPECT_EQ(r.Sucesso, caso.Erro == nullptr) << Mensagens(r.Erros);
    if (caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1) << Mensagens(r.Erros);
      // The expected words are searched for inside the description, not compared whole; for the
      // HTML page they are its heading, "Erro 500".
      EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Erro), std::string::npos) << Mensagens(r.Erros);
    }
    // Runs for refused answers too: a link text without digits is an error and still stays in
    // Link. The guard is needed because calling an empty std::function throws.
    if (caso.Conferir) caso.Conferir(r);
  }
}

// The note query: each NFSE into the list by its number and saved; one without NF is one error,
// the others stored.
TEST_F(NFEletronicaTest, NotasDaConsulta) {
  Usar();
  // The note without NF stands between two good ones, so the test shows that reading goes on past
  // it: 55 and 57 are stored, at positions 0 and 1.
  Responder({ResultadoNFEletronica("ConsultaXmlNota", "<XML>" + NfseNFEletronica("55") + NfseNFEletronica("56", "") +
                                                          NfseNFEletronica("57") + "</XML>")});
  auto& r = ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "55"; });
  EXPECT_EQ(Mensagens(r.Erros), "[X203] Não foi retornado nenhuma NFSe.\n");
  ASSERT_EQ(Notas().Count(), 2);
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "55");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "9");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2026, 2, 5));
  // The amounts come from differently named elements: Valor_Total gives ValorServicos, ISS_incluso
  // gives ValorIss, and the 5 of Retencao/ISS is read as the rate.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 250.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 12.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->ValorUnitario, 125.25);
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "57");
  EXPECT_TRUE(Notas().Items(0)->Confirmada());
}

// The RPS: the number's digits and series as its Id, the values always, the withheld ISS's
// amount in IssRetido, the rate as a fraction (unless the city says otherwise), a CPF in Cnpj,
// the address without Complemento, the payment condition inside the taker.
TEST_F(NFEletronicaTest, Rps) {
  // The same rate of 5 is written in two ways: divided by 100 as 0.0500 by default, and as 5.0000
  // when the city's parameters hold NaoDividir100.
  for (const auto& [params, aliquota] : {std::pair{"", "<Aliquota>0.0500</Aliquota>"},
                                         std::pair{"NaoDividir100:", "<Aliquota>5.0000</Aliquota>"}}) {
    SCOPED_TRACE(params);
    Usar();
    C->P().ConfigGeral().Params().SetAsString(params);
    NovaNota(Notas(), "41");
    TNFSe& n = Notas().Items(0)->NFSe();
    n.Servico.Valores.Aliquota = 5;
    n.Servico.Valores.ValorIssRetido = 3.5;
    n.Tomador.RazaoSocial = "Cliente";
    n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
    n.Tomador.Endereco.Endereco = "Rua A";
    // Filled so that its absence can be checked at the end; an empty Complemento would prove
    // nothing.
    n.Tomador.Endereco.Complemento = "Sala 2";
    n.CondicaoPagamento.InstrucaoPagamento = "Boleto";
    // Written with three digits, so 7 is expected as 007.
    n.CondicaoPagamento.CodigoVencimento = 7;
    const std::string xml = Notas().Items(0)->GerarXML();
    for (const std::string& trecho :
         {std::string("<InfRps Id=\"41A\">"), std::string("<DataEmissao>2026-03-10</DataEmissao>"),
          std::string("<Valores><ValorServicos>100.00</ValorServicos><IssRetido>3.50</IssRetido><ValorIR>0.00</ValorIR>"),
          std::string(aliquota), std::string("<ItemListaServico>1.01</ItemListaServico>"),
          std::string("<CpfCnpj><Cnpj>12345678909</Cnpj></CpfCnpj><InscricaoMunicipal></InscricaoMunicipal>"
                      "<InscricaoEstadual></InscricaoEstadual>"),
          std::string("<Endereco><Logradouro>Rua A</Logradouro><Numero></Numero><Bairro></Bairro>"),
          std::string("<CondicaoPagamento><DataVencimento></DataVencimento><InstrucaoPagamento>Boleto"
                      "</InstrucaoPagamento><CodigoVencimento>007</CodigoVencimento></CondicaoPagamento></Tomador>")})
      EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;
    EXPECT_EQ(xml.find("Sala 2"), std::string::npos);
  }
}

// Without either key nothing is built or sent; the keys never reach the files saved.
TEST_F(NFEletronicaTest, Credenciais) {
  // A key of one blank counts as missing, just like an empty one: the nick gives X124, the pass
  // X125.
  for (const auto& [nick, pass, erro] : {std::tuple{"", "p", "[X124]"}, std::tuple{"n", " ", "[X125]"}}) {
    Usar();
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = nick;
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = pass;
    EXPECT_TRUE(Mensagens(ConsultarRps("9").Erros).starts_with(erro));
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  Usar();
  // These keys have no character that XML escapes, so a saved copy would appear exactly as typed
  // and the plain search below would find it.
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "nick-secreto-1";
  C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "pass-secreto-2";
  C->Configuracoes().WebServices().SetSalvar(true);
  Responder({ResultadoNFEletronica("Consulta_Ref_Detalhe", "NOTA EMITIDA 5")});
  // The query must have gone through, so that the files searched come from a completed exchange
  // that carried the keys.
  ASSERT_TRUE(ConsultarRps("9").Sucesso);
  int arquivos = 0;
  for (const auto& f : fs::recursive_directory_iterator(Pasta.Path())) {
    if (!f.is_regular_file()) continue;
    ++arquivos;
    const std::string texto = tarvo::teste::ReadTestFile(f.path().string());
    EXPECT_EQ(texto.find("nick-secreto-1"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("pass-secreto-2"), std::string::npos) << texto;
  }
  // Without this count an empty folder would pass, the loop having checked nothing.
  EXPECT_GT(arquivos, 0);
}

}  // namespace
}  // namespace tarvo::nfse::teste
