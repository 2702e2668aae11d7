// NFSeBrasil against the municipal stand-in: the RPC/encoded envelope (urn, xsi and xsd declared,
// the encoding style, each parameter's xsi:type, the batch in CDATA, the validation trio with the
// key in lower case) compared with its recorded request; the bare values of the queries and the
// cancellation; the namespaces of the test batch made by the program; the RPS writer; the
// answers (status, protocol, erros, avisos, notes), the amounts in both forms and the notes that
// cannot be read.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFSeBrasil.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;
const std::string kLocalRpsNFSeBrasil = "http://nfsebrasil.teste/rps.xsd";
// The city's service namespace in the stand-in's table.
const std::string kNsCidadeNFSeBrasil = "http://nfse.teste/ws";

// The answer of an operation: the RespostaLoteRps escaped in return, as an RPC/encoded service
// answers.
TScriptedAnswer RespostaRpcNFSeBrasil(const std::string& operacao, const std::string& retorno) {
  return TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:nfse\"><return xsi:type=\"xsd:string\" "
                                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                                    EscaparValorXml(retorno) + "</return></ns1:" + operacao + "Response>");
}

// A returned note inside its nota: number, RPS, the service value as written, the competence.
std::string NotaRespostaNFSeBrasil(const std::string& numero, const std::string& rps, const std::string& valor = "1.500,25",
                           const std::string& competencia = "202305") {
  return "<nota><xml><CompNfse><Nfse><InfNfse Id=\"n" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero + "</CodigoVerificacao><DataEmissao>05/02/2026</DataEmissao>"
         "<NumeroRps>" + rps + "</NumeroRps><Competencia>" + competencia + "</Competencia><Servico><Valores>"
         "<ValorServicos>" + valor + "</ValorServicos><ValorISS>30,00</ValorISS><ISSRetido>2</ISSRetido></Valores>"
         "<ItemListaServico>0101</ItemListaServico><Discriminacao>Servico</Discriminacao></Servico>"
         "<PrestadorServico><IdentificacaoPrestador><CNPJ>11222333000181</CNPJ></IdentificacaoPrestador>"
         "<RazaoSocial>Empresa</RazaoSocial></PrestadorServico></InfNfse></Nfse></CompNfse></xml></nota>";
}

class NFSeBrasilTest : public LinhaAbrasf1Test {
protected:
  void Usar() {
    NovoNaLinha(C1::TZUReNFSeProviderNFSeBrasil);
    // The city the calls name; the component makes its provider anew, of the row's class.
    C->Configuracoes().Geral().SetCodigoMunicipio(3550308);
    C->P().ConfigGeral().CodIBGE = "3550308";
    CarregarEnderecos(C->P(), Servidor->URL("/nfse"));
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomXMLNameSpace=" + kLocalRpsNFSeBrasil + "\n");
    C->P().ConfigWebServices().LoadXMLNameSpaceHomologacao(ini, "9999999");
    Responder({RespostaRpcNFSeBrasil("x", "<RespostaLoteRps><status>1</status><protocolo>P123</protocolo></RespostaLoteRps>")});
  }
  static std::string Mensagens(const TNFSeEventoCollection& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) s += "[" + l.Items(i)->Codigo + "] " + l.Items(i)->Descricao + "\n";
    return s;
  }
};

// Each operation's RPC/encoded request, compared with its recorded text: the batch in CDATA as
// xml, the test batch escaped, the bare protocol, RPS and NFS-e numbers, each followed by the
// city, the issuer's CNPJ and the key in lower case.
TEST_F(NFSeBrasilTest, PedidosRpc) {
  const struct {
    const char* Nome;
    std::function<void()> Operacao;
    const char* Acao;
    const char* Golden;
  } casos[] = {
      {"lote", [&] { NovaNota(Notas(), "1"); Emitir("7", TmodoEnvio::meLoteAssincrono); }, "importarLoteRPS",
       "nfsebrasil-importar-lote.txt"},
      {"lote de teste", [&] { NovaNota(Notas(), "1"); Emitir("7", TmodoEnvio::meTeste); }, "testarLoteRPS",
       "nfsebrasil-testar-lote.txt"},
      {"lote consultado", [&] { ConsultarLote(); }, "consultarLoteRPS", "nfsebrasil-consultar-lote.txt"},
      {"RPS", [&] { ConsultarRps("15"); }, "consultarRPS", "nfsebrasil-consultar-rps.txt"},
      {"NFS-e", [&] { ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; }); }, "consultarNFSE",
       "nfsebrasil-consultar-nfse.txt"},
      {"cancelamento", [&] { Cancelar("123"); }, "cancelarNFSE", "nfsebrasil-cancelar.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar();
    caso.Operacao();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), kNsCidadeNFSeBrasil + "#tm_lote_rps_service." + caso.Acao);
    EXPECT_NE(req.Body.find("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:urn=\"" + kNsCidadeNFSeBrasil + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"),
              std::string::npos)
        << req.Body;
    EXPECT_NE(req.Body.find(" soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"), std::string::npos);
    EXPECT_NE(req.Body.find("<codMunicipio xsi:type=\"xsd:string\">3550308</codMunicipio><cnpjPrestador "
                            "xsi:type=\"xsd:string\">11222333000181</cnpjPrestador><hashValidador xsi:type=\"xsd:string\">"
                            "chave-123</hashValidador>"),
              std::string::npos)
        << req.Body;
    EXPECT_EQ(req.ClientCertSubject, "");
    ConferirGolden(req, caso.Golden);
  }
}

// The batch: LoteRps with the city, the version and the number as its Id, the issuer's Cnpj, the
// RPS in no namespace numbered by the RPS itself; the test batch under xs with the declarations
// the program makes from the city's schema location.
TEST_F(NFSeBrasilTest, MensagensDoLote) {
  Usar();
  NovaNota(Notas(), "41");
  auto& r = Emitir("7", TmodoEnvio::meLoteAssincrono);
  EXPECT_TRUE(r.ArquivoEnvio.starts_with("<EnviarLoteRpsEnvio><LoteRps codMunicipio=\"3550308\" versao=\"1.00\" "
                                         "Id=\"7\"><NumeroLote>7</NumeroLote><Cnpj>11222333000181</Cnpj>"
                                         "<InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>1</QuantidadeRps>"
                                         "<ListaRps><Rps><InfRps Id=\"41\">"))
      << r.ArquivoEnvio;
  Usar();
  NovaNota(Notas(), "41");
  auto& t = Emitir("7", TmodoEnvio::meTeste);
  EXPECT_TRUE(t.ArquivoEnvio.starts_with("<xs:EnviarLoteRpsEnvio xmlns:xs=\"" + kLocalRpsNFSeBrasil +
                                         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Rps><InfRps"))
      << t.ArquivoEnvio;
}

// What is refused before anything is sent: the synchronous batch and the generation (X001), a
// batch without number (X111), a schema location carrying declarations of its own, the queries
// without their value, a missing key.
TEST_F(NFSeBrasilTest, RecusasAntesDeEnviar) {
  const struct {
    const char* Nome;
    std::function<std::string()> Operacao;
    const char* Erro;
  } casos[] = {
      {"síncrono", [&] { NovaNota(Notas(), "1"); return Mensagens(Emitir("7", TmodoEnvio::meLoteSincrono).Erros); },
       "[X001]"},
      {"unitário", [&] { NovaNota(Notas(), "1"); return Mensagens(Emitir("7", TmodoEnvio::meUnitario).Erros); },
       "[X001]"},
      {"sem número de lote", [&] { NovaNota(Notas(), "1"); return Mensagens(Emitir("", TmodoEnvio::meLoteAssincrono).Erros); },
       "[X111]"},
      {"sem protocolo",
       [&] {
         auto& r = C->WebService().ConsultaLoteRps;
         r.Clear();
         C->P().ConsultaLoteRps();
         return Mensagens(r.Erros);
       },
       "[X101]"},
      {"sem RPS", [&] { return Mensagens(ConsultarRps("").Erros); }, "[X102]"},
      {"sem NFS-e", [&] { return Mensagens(Cancelar("").Erros); }, "[X108]"},
      {"sem chave",
       [&] {
         C->Configuracoes().Geral().Emitente().WSChaveAcesso = "";
         return Mensagens(ConsultarRps("1").Erros);
       },
       "[X124]"},
      {"XMLNameSpace com aspas",
       [&] {
         TZUReIniFile ini;
         ini.SetText("[9999999]\nHomXMLNameSpace=" + kLocalRpsNFSeBrasil + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\n");
         C->P().ConfigWebServices().LoadXMLNameSpaceHomologacao(ini, "9999999");
         NovaNota(Notas(), "1");
         // An error of the answer, not an exception out of the emission.
         return Mensagens(Emitir("7", TmodoEnvio::meTeste).Erros);
       },
       "[X999] Erro de Conexão: O XMLNameSpace da cidade para o provedor NFSeBrasil deve ser só o endereço do "
       "esquema"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar();
    const std::string erros = caso.Operacao();
    EXPECT_TRUE(erros.starts_with(caso.Erro)) << erros;
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The RPS: the family's InfRps with the number as its Id, the service's Observacoes and CNAE, the
// values always written with two decimals; a foreign taker without identification, a taker with
// nothing known left out.
TEST_F(NFSeBrasilTest, Rps) {
  Usar();
  NovaNota(Notas(), "41");
  TNFSe& n = Notas().Items(0)->NFSe();
  n.OutrasInformacoes = "Obs";
  n.Tomador.RazaoSocial = "Cliente";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n.Tomador.Endereco.Endereco = "Rua A";
  n.Tomador.Endereco.UF = "SP";
  const std::string xml = Notas().Items(0)->GerarXML();
  for (const char* trecho : {"<Rps><InfRps Id=\"41\">", "<ValorDeducoes>0.00</ValorDeducoes>", "<ValorIss>0.00</ValorIss>",
                             "<Aliquota>0.00</Aliquota>", "<Discriminacao>Servico &amp; suporte</Discriminacao>"
                             "<Observacoes>Obs</Observacoes><CodigoMunicipio>3550308</CodigoMunicipio></Servico>",
                             "<Tomador><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>",
                             "<Endereco><Endereco>Rua A</Endereco><Complemento></Complemento>",
                             "</Endereco><Email></Email><Telefone></Telefone></Tomador>"})
    EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;
  for (const char* ausente : {"xmlns", "<BaseCalculo>", "<ValorLiquidoNfse>", "<OptanteSimplesNacional>",
                              "<IncentivadorCultural>", "<ValorIssRetido>", "<Contato>"})
    EXPECT_EQ(xml.find(ausente), std::string::npos) << ausente;
  n.Tomador.Endereco.UF = "EX";
  EXPECT_EQ(Notas().Items(0)->GerarXML().find("<IdentificacaoTomador>"), std::string::npos);
  n.Tomador = TDadosTomador();
  EXPECT_EQ(Notas().Items(0)->GerarXML().find("<Tomador>"), std::string::npos);
}

// The batch's answer: its status and protocol (none without a digit), the erros as errors without
// code, the avisos as alerts; a text or a page as one error with its words; an answer without
// RespostaLoteRps as X201.
TEST_F(NFSeBrasilTest, RespostasDoLote) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Protocolo;
    const char* Erro;    // the one error's words; nullptr: none
    const char* Alerta;  // the one alert's words
  } casos[] = {
      {"protocolo", RespostaRpcNFSeBrasil("importarLoteRPS", "<RespostaLoteRps><status>1</status><protocolo>P123</protocolo>"
                                                          "<avisos><aviso>Lote em fila</aviso></avisos></RespostaLoteRps>"),
       "P123", nullptr, "Lote em fila"},
      {"protocolo sem dígito", RespostaRpcNFSeBrasil("importarLoteRPS", "<RespostaLoteRps><protocolo>nenhum</protocolo></RespostaLoteRps>"),
       "", nullptr, nullptr},
      {"erros", RespostaRpcNFSeBrasil("importarLoteRPS", "<RespostaLoteRps><erros><erro>CNPJ inválido</erro></erros>"
                                                      "</RespostaLoteRps>"),
       "", "CNPJ inválido", nullptr},
      {"texto", TScriptedAnswer::Text("Servidor em manutencao", "text/plain", 503), "", "Servidor em manutencao", nullptr},
      {"página", TScriptedAnswer::Text("<html><body><h1>Erro 502</h1></body></html>", "text/html", 502), "", "Erro 502",
       nullptr},
      {"sem RespostaLoteRps", RespostaRpcNFSeBrasil("importarLoteRPS", "<Outra/>"), "", "WebService retornou um XML vazio.",
       nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar();
    Responder({caso.Resposta});
    NovaNota(Notas(), "1");
    auto& r = Emitir("7", TmodoEnvio::meLoteAssincrono);
    EXPECT_EQ(r.Protocolo, caso.Protocolo);
    EXPECT_EQ(r.Sucesso, caso.Erro == nullptr) << Mensagens(r.Erros);
    if (caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1) << Mensagens(r.Erros);
      EXPECT_EQ(r.Erros.Items(0)->Descricao, caso.Erro);
    }
    ASSERT_EQ(r.Alertas.Count(), caso.Alerta ? 1 : 0) << Mensagens(r.Alertas);
    if (caso.Alerta) {
      EXPECT_EQ(r.Alertas.Items(0)->Descricao, caso.Alerta);
    }
  }
}

// The amounts as the system writes them, both forms read as the same number; the empty one as
// nothing; any other text one error naming it, the other notes of the answer still stored.
TEST_F(NFSeBrasilTest, ValoresLidos) {
  const struct {
    const char* Texto;
    double Valor;
    bool Lido;
  } casos[] = {{"1.500,25", 1500.25, true}, {"1500.25", 1500.25, true}, {"1500,25", 1500.25, true},
               {"", 0, true},               {"x", 0, false},            {"15.00,25", 0, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Texto);
    Usar();
    Responder({RespostaRpcNFSeBrasil("consultarLoteRPS", "<RespostaLoteRps><status>4</status><notas>" +
                                                          NotaRespostaNFSeBrasil("501", "1", caso.Texto) +
                                                          NotaRespostaNFSeBrasil("502", "2") + "</notas></RespostaLoteRps>")});
    auto& r = ConsultarLote();
    ASSERT_GE(Notas().Count(), 1) << Mensagens(r.Erros);
    const TNFSe& ultima = Notas().Items(Notas().Count() - 1)->NFSe();
    EXPECT_EQ(ultima.Numero, "502");
    EXPECT_DOUBLE_EQ(ultima.Servico.Valores.ValorServicos, 1500.25);
    EXPECT_DOUBLE_EQ(ultima.Servico.Valores.ValorIss, 30);
    if (caso.Lido) {
      EXPECT_TRUE(r.Sucesso) << Mensagens(r.Erros);
      ASSERT_EQ(Notas().Count(), 2);
      EXPECT_DOUBLE_EQ(Notas().Items(0)->NFSe().Servico.Valores.ValorServicos, caso.Valor);
      EXPECT_EQ(Notas().Items(0)->NFSe().Competencia, EncodeDate(2023, 5, 1));
      EXPECT_EQ(Notas().Items(0)->NFSe().IdentificacaoRps.Numero, "1");
      EXPECT_EQ(Notas().Items(0)->NFSe().DataEmissao, EncodeDate(2026, 2, 5));
      EXPECT_EQ(r.Situacao, "4");
    } else {
      ASSERT_EQ(r.Erros.Count(), 1) << Mensagens(r.Erros);
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("ValorServicos"), std::string::npos) << Mensagens(r.Erros);
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("501"), std::string::npos) << Mensagens(r.Erros);
      EXPECT_EQ(Notas().Count(), 1);
    }
  }
}

// The note's groups beside the service: the intermediary and the generating body as the family
// reads them; the item's description from the service table, else the one the note carries.
TEST_F(NFSeBrasilTest, GruposLidosDaNota) {
  const std::string grupos =
      "</TomadorServico><IntermediarioServico><RazaoSocial>Intermediaria</RazaoSocial><CpfCnpj><Cnpj>99888777000166"
      "</Cnpj></CpfCnpj><InscricaoMunicipal>4455</InscricaoMunicipal></IntermediarioServico><OrgaoGerador>"
      "<CodigoMunicipio>3550308</CodigoMunicipio><Uf>SP</Uf></OrgaoGerador></InfNfse>";
  const struct {
    const char* Codigo;
    bool DaTabela;  // the table knows the code: its description wins
  } casos[] = {{"0101", true}, {"9999", false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    Usar();
    std::string nota = NotaRespostaNFSeBrasil("501", "1");
    nota = StringReplace(nota, "<ItemListaServico>0101</ItemListaServico>",
                         std::string("<ItemListaServico>") + caso.Codigo +
                             "</ItemListaServico><DescricaoItemListaServico>Descrição da nota</DescricaoItemListaServico>");
    nota = StringReplace(nota, "</PrestadorServico></InfNfse>",
                         "</PrestadorServico><TomadorServico><RazaoSocial>Cliente</RazaoSocial>" + grupos);
    Responder({RespostaRpcNFSeBrasil("consultarLoteRPS", "<RespostaLoteRps><status>4</status><notas>" + nota +
                                                          "</notas></RespostaLoteRps>")});
    auto& r = ConsultarLote();
    ASSERT_EQ(Notas().Count(), 1) << Mensagens(r.Erros);
    const TNFSe& n = Notas().Items(0)->NFSe();
    EXPECT_EQ(n.Intermediario.RazaoSocial, "Intermediaria");
    EXPECT_EQ(n.Intermediario.Identificacao.CpfCnpj, "99888777000166");
    EXPECT_EQ(n.Intermediario.Identificacao.InscricaoMunicipal, "4455");
    EXPECT_EQ(n.OrgaoGerador.CodigoMunicipio, "3550308");
    EXPECT_EQ(n.OrgaoGerador.Uf, "SP");
    if (caso.DaTabela) {
      EXPECT_FALSE(n.Servico.xItemListaServico.empty());
      EXPECT_NE(n.Servico.xItemListaServico, "Descrição da nota");
    } else {
      EXPECT_EQ(n.Servico.xItemListaServico, "Descrição da nota");
    }
  }
}

// The batch query's answer: a competence that is no year and month is one error naming it, the
// note beside it stored; a nota without xml one X203, the others stored; a text in return one
// error and the missing list; no notas X202.
TEST_F(NFSeBrasilTest, RespostasDaConsultaDeLote) {
  const struct {
    const char* Nome;
    std::string Resposta;
    std::vector<std::string> Erros;
    int Notas;
  } casos[] = {
      {"competência ilegível", "<RespostaLoteRps><notas>" + NotaRespostaNFSeBrasil("501", "1", "10,00", "2023/5") +
                                   NotaRespostaNFSeBrasil("502", "2") + "</notas></RespostaLoteRps>",
       {"X803"}, 1},
      {"nota sem xml", "<RespostaLoteRps><notas>" + NotaRespostaNFSeBrasil("501", "1") + "<nota/>" + NotaRespostaNFSeBrasil("502", "2") +
                           "</notas></RespostaLoteRps>",
       {"X203"}, 2},
      {"sem notas", "<RespostaLoteRps><status>2</status></RespostaLoteRps>", {"X202"}, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar();
    Responder({RespostaRpcNFSeBrasil("consultarLoteRPS", caso.Resposta)});
    auto& r = ConsultarLote();
    EXPECT_EQ(Notas().Count(), caso.Notas);
    ASSERT_EQ(r.Erros.Count(), static_cast<int>(caso.Erros.size())) << Mensagens(r.Erros);
    for (std::size_t i = 0; i < caso.Erros.size(); ++i) EXPECT_EQ(r.Erros.Items(static_cast<int>(i))->Codigo, caso.Erros[i]);
    if (std::string(caso.Nome) == "competência ilegível") {
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("Competencia"), std::string::npos) << Mensagens(r.Erros);
    }
  }
  // A text in return: one error with its words, then no notes.
  Usar();
  Responder({TRespostaMunicipal::Soap11("<ns1:consultarLoteRPSResponse xmlns:ns1=\"urn:nfse\"><return>Protocolo "
                                        "inexistente</return></ns1:consultarLoteRPSResponse>")});
  auto& r = ConsultarLote();
  EXPECT_EQ(Mensagens(r.Erros), "[] Protocolo inexistente\n[X202] Lista de NFSe não encontrada! (ListaNfse)\n");
}

// The RPS query's answer fills the response from its note.
TEST_F(NFSeBrasilTest, RespostaDaConsultaPorRps) {
  Usar();
  Responder({RespostaRpcNFSeBrasil("consultarRPS", "<RespostaLoteRps><protocolo>99</protocolo><notas>" +
                                                    NotaRespostaNFSeBrasil("501", "15") + "</notas></RespostaLoteRps>")});
  auto& r = ConsultarRps("15");
  ASSERT_TRUE(r.Sucesso) << Mensagens(r.Erros);
  EXPECT_EQ(r.NumeroNota, "501");
  EXPECT_EQ(r.CodigoVerificacao, "CV501");
  EXPECT_EQ(r.idNota, "n501");
  EXPECT_EQ(r.Protocolo, "99");
  EXPECT_EQ(r.Data, EncodeDate(2026, 2, 5));
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_TRUE(Notas().Items(0)->Confirmada());
}

// The key travels in lower case as the validation hash, and in no form into the files saved
// beside the documents.
TEST_F(NFSeBrasilTest, ChaveForaDosArquivos) {
  Usar();
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "Chave-Secreta-NFSeBrasil";
  C->Configuracoes().WebServices().SetSalvar(true);
  auto& r = ConsultarRps("15");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Mensagens(r.Erros);
  ASSERT_NE(Servidor->Request(0).Body.find("<hashValidador xsi:type=\"xsd:string\">chave-secreta-nfsebrasil<"),
            std::string::npos);
  int arquivos = 0;
  for (const auto& f : fs::recursive_directory_iterator(Pasta.Path())) {
    if (!f.is_regular_file()) continue;
    ++arquivos;
    const std::string texto = LowerCase(tarvo::teste::ReadTestFile(f.path().string()));
    EXPECT_EQ(texto.find("chave-secreta-nfsebrasil"), std::string::npos) << f.path() << "\n" << texto;
  }
  EXPECT_GT(arquivos, 0);
}

}  // namespace
}  // namespace tarvo::nfse::teste
