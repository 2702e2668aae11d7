// The ABRASF 2.x systems called over REST, against the municipal stand-in: Elmar (the bare
// LoteRps to the taxpayer's route with a bearer key). Each request is compared with what the
// system takes, its XML checked against the ABRASF schema of its version, the credentials looked
// for in the files saved beside the documents, and the bad answers read as one error each.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;

class RestAbrasf2 : public PedidosAbrasf2 {
public:
  // Every file the component saved, whole.
  std::vector<std::string> ArquivosSalvos() const {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Pasta.Path("")))
      if (e.is_regular_file()) r.push_back(tarvo::teste::ReadTestFile(e.path().string()));
    return r;
  }
  // The request and answer files saved, the exchange's as it went included.
  void SalvarTudo() {
    C->Configuracoes().Geral().SetSalvar(true);
    C->Configuracoes().WebServices().SetSalvar(true);
  }
  static std::string Descrever(const TNFSeEventoCollection& lista) {
    std::string r;
    for (int i = 0; i < lista.Count(); ++i) r += "[" + lista.Items(i)->Codigo + "] " + lista.Items(i)->Descricao + "\n";
    return r;
  }
};

// -- Elmar ------------------------------------------------------------------------------------

class Elmar : public RestAbrasf2 {
public:
  void UsarElmar() {
    // The row checks no schema; the fixture names the version's for every message.
    Usar(CP::TZUReNFSeProviderElmar202, "2.02");
    P().ConfigSchemas().Validar = false;
    C->Configuracoes().Geral().Emitente().WSUser = "loja 1/matriz";
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = "chave-elmar-7731";
  }
};

// The RPS of each mode go to the taxpayer's route (its segments percent-encoded) with the key as
// a bearer token: bare in one LoteRps without line breaks, the synchronous batch inside the
// ABRASF request wrapper; each RPS valid under the ABRASF 2.02 schema.
TEST_F(Elmar, PedidoDeCadaModo) {
  const std::string protocolo = "<EnviarLoteRpsResposta><Protocolo>P-88</Protocolo></EnviarLoteRpsResposta>";
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    bool Embrulhado;
  } casos[] = {
      {"assíncrono", TmodoEnvio::meLoteAssincrono, false},
      {"unitário", TmodoEnvio::meUnitario, false},
      {"síncrono, o padrão", TmodoEnvio::meAutomatico, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarElmar();
    // The wrapped request is answered in the wrapper's answer, escaped in outputXML.
    Servidor->SetAnswers({TScriptedAnswer::Text(
        caso.Embrulhado ? "<RecepcionarLoteRpsSincronoResponse><outputXML>" +
                              EscaparValorXml("<EnviarLoteRpsSincronoResposta><Protocolo>P-88</Protocolo>"
                                              "</EnviarLoteRpsSincronoResposta>") +
                              "</outputXML></RecepcionarLoteRpsSincronoResponse>"
                        : protocolo,
        "application/xml")});
    C->Configuracoes().Geral().SetRetirarAcentos(false);
    AdicionarNota();
    Notas().Items(0)->NFSe().Tomador.RazaoSocial = "Cliente Ação";
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.ModoEnvio = caso.Modo;
    P().Emite();
    const std::string envio = r.ArquivoEnvio;
    EXPECT_TRUE(r.Sucesso) << Descrever(r.Erros);
    EXPECT_EQ(r.Protocolo, "P-88");
    ASSERT_TRUE(envio.starts_with("<LoteRps><Rps>") && envio.ends_with("</InfDeclaracaoPrestacaoServico></Rps></LoteRps>")) << envio;
    EXPECT_EQ(envio.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(envio.find("<Signature"), std::string::npos);
    const std::string rps = envio.substr(9, envio.size() - 9 - 10);
    EXPECT_EQ(ErrosDeSchema("<GerarNfseEnvio xmlns=\"" + kNsPedidos + "\">" + rps.substr(0, 4) +
                                " xmlns=\"" + kNsPedidos + "\"" + rps.substr(4) + "</GerarNfseEnvio>",
                            SchemaAbrasfDaVersao("2.02")),
              "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Method, "POST");
    EXPECT_EQ(pedido.Path, "/nfse/loja%201%2Fmatriz/api/Rps/Xml/11.222.333%2F0001-81");
    EXPECT_EQ(pedido.Header("Authorization").value_or(""), "Bearer chave-elmar-7731");
    EXPECT_TRUE(pedido.Header("Content-Type").value_or("").starts_with("application/xml"));
    EXPECT_EQ(pedido.HeaderCount("SOAPAction"), 0u);
    // Sent as the UTF-8 it is.
    EXPECT_NE(pedido.Body.find("Cliente Ação"), std::string::npos);
    if (caso.Embrulhado) {
      EXPECT_TRUE(pedido.Body.starts_with("<nfse:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>&lt;cabecalho"))
          << pedido.Body;
      EXPECT_NE(pedido.Body.find("<nfseDadosMsg>" + EscaparValorXml(envio) + "</nfseDadosMsg>"), std::string::npos);
    } else {
      EXPECT_EQ(pedido.Body, envio);
    }
  }
}

// Two notes go in one LoteRps, one after the other.
TEST_F(Elmar, DuasNotasNumLote) {
  UsarElmar();
  Servidor->SetAnswers({TScriptedAnswer::Text("<r><Protocolo>1</Protocolo></r>", "application/xml")});
  AdicionarNota();
  Notas().Items(0)->NFSe().IdentificacaoRps.Numero = "31";
  const std::string envio = Emitir(TmodoEnvio::meLoteAssincrono);
  EXPECT_NE(envio.find("<Numero>31</Numero>"), std::string::npos);
  std::size_t rps = 0;
  for (std::size_t p = envio.find("<Rps><InfDeclaracaoPrestacaoServico"); p != std::string::npos;
       p = envio.find("<Rps><InfDeclaracaoPrestacaoServico", p + 1))
    ++rps;
  EXPECT_EQ(rps, 2u) << envio;
}

// Without the key or the user that names the route nothing leaves; the batch needs no number.
TEST_F(Elmar, CredenciaisAusentes) {
  const struct {
    const char* Usuario;
    const char* Chave;
    const char* Erro;
  } casos[] = {{"loja", " ", "X124"}, {" ", "chave", "X119"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Erro);
    UsarElmar();
    C->Configuracoes().Geral().Emitente().WSUser = caso.Usuario;
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = caso.Chave;
    AdicionarNota();
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
    P().Emite();
    EXPECT_EQ(Descrever(r.Erros).substr(0, 6), std::string("[") + caso.Erro + "]");
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The system publishes no route but the sending's: every other operation is refused before it
// is built.
TEST_F(Elmar, SoAEmissaoEOferecida) {
  const TOperacaoPedido operacoes[] = {
      [](PedidosAbrasf2& t) { return t.ConsultarLote(); }, [](PedidosAbrasf2& t) { return t.ConsultarRps(); },
      [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); }, [](PedidosAbrasf2& t) { return t.Cancelar(); },
      [](PedidosAbrasf2& t) { return t.Substituir(); }};
  for (const auto& operacao : operacoes) {
    SCOPED_TRACE(&operacao - operacoes);
    UsarElmar();
    // Refused by the provider base, or, for a kind of NFS-e query, by the family's dispatch into
    // the query's errors.
    std::string recusa;
    try {
      operacao(*this);
      recusa = Descrever(W().ConsultaNFSe.Erros);
    } catch (const std::exception& e) {
      recusa = e.what();
    }
    EXPECT_NE(recusa.find("não implementado para este provedor"), std::string::npos) << recusa;
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The answers of the sending: a protocol, the notes of a synchronous batch, the system's
// messages; an answer that is no message is one error with its words.
TEST_F(Elmar, RespostasDoEnvio) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Codigo;  // of the one error; nullptr: none
    const char* Trecho;
  } casos[] = {
      {"protocolo", TScriptedAnswer::Text("<EnviarLoteRpsResposta><NumeroLote>1</NumeroLote><Protocolo>77</Protocolo>"
                                          "</EnviarLoteRpsResposta>", "application/xml"),
       nullptr, ""},
      {"lista de erros",
       TScriptedAnswer::Text("<EnviarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo>"
                             "<Mensagem>RPS já informado</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                             "</EnviarLoteRpsResposta>", "application/xml", 422),
       "E10", "RPS já informado"},
      {"objeto JSON sob 401", TRespostaMunicipal::Json("{\"status\": 401, \"message\": \"Token inválido\"}", 401), "401",
       "Token inválido"},
      {"página HTML sob 502",
       TScriptedAnswer::Text("<html><head><title>502</title></head><body><h1>Bad Gateway</h1></body></html>",
                             "text/html", 502),
       "", "Bad Gateway"},
      {"texto", TScriptedAnswer::Text("Erro interno", "text/plain", 500), "", "Erro interno"},
      {"XML sem protocolo nem notas", TScriptedAnswer::Text("<ok/>", "application/xml"), "X202", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarElmar();
    Servidor->SetAnswers({caso.Resposta});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    if (!caso.Codigo) {
      EXPECT_TRUE(r.Sucesso) << Descrever(r.Erros);
      EXPECT_EQ(r.Protocolo, "77");
      continue;
    }
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1) << Descrever(r.Erros);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Trecho), std::string::npos) << Descrever(r.Erros);
  }
}

// The key goes in the header, never into the files saved beside the documents.
TEST_F(Elmar, ChaveForaDosArquivos) {
  UsarElmar();
  SalvarTudo();
  Servidor->SetAnswers({TScriptedAnswer::Text("<r><Protocolo>9</Protocolo><eco>chave-elmar-7731</eco></r>",
                                              "application/xml")});
  Emitir(TmodoEnvio::meLoteAssincrono);
  ASSERT_TRUE(W().Emite.Sucesso) << Descrever(W().Emite.Erros);
  const auto arquivos = ArquivosSalvos();
  EXPECT_GE(arquivos.size(), 3u);
  for (const std::string& a : arquivos) EXPECT_EQ(a.find("chave-elmar-7731"), std::string::npos) << a;
}

// -- PublicSoft -------------------------------------------------------------------------------

class PublicSoft : public RestAbrasf2 {
public:
  void UsarPublicSoft() {
    Usar(CP::TZUReNFSeProviderPublicSoft203, "2.03");
    P().ConfigSchemas().Validar = false;
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "usuario";
    e.WSSenha = "cidade-4205407";
    e.WSChaveAcesso = "chave-ps-991";
    Servidor->SetAnswers({TScriptedAnswer::Text("<Resposta/>", "application/xml")});
  }
  void EmProducao() {
    TZUReIniFile ini;
    ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/ws/NotaFiscalApi") + "\n");
    P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  }
  TNFSeGerarTokenResponse& GerarToken() {
    P().GerarToken();
    return W().GerarToken;
  }
};

// Each operation goes bare to its own route, the asynchronous batch behind the UTF-8
// declaration; the city in codigoCidade; no producao header in homologation.
TEST_F(PublicSoft, RotaDeCadaOperacao) {
  const struct {
    const char* Nome;
    TOperacaoPedido Executar;
    const char* Rota;
    std::string Inicio;  // of the body
  } casos[] = {
      {"lote assíncrono", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); },
       "/api/enviar-lote-rps-envio",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnviarLoteRpsEnvio  xmlns=\"" + kNsPedidos +
           "\"><LoteRps versao=\"2.00\"><NumeroLote>15</NumeroLote>"},
      {"lote síncrono", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); },
       "/api/enviar-lote-rps-sincrono-envio",
       "<EnviarLoteRpsSincronoEnvio  xmlns=\"" + kNsPedidos + "\"><LoteRps versao=\"2.00\"><NumeroLote>15</NumeroLote>"
       "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
       "<QuantidadeRps>1</QuantidadeRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1U\"><Id>Dec_1U</Id>"},
      {"unitário", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meUnitario); }, "/api/gerar-nfse-envio",
       "<GerarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Rps>"},
      {"consulta de lote", [](PedidosAbrasf2& t) { return t.ConsultarLote(); }, "/api/consultar-lote-rps-envio",
       "<ConsultarLoteRpsEnvio xmlns=\"" + kNsPedidos + "\">" + kPrestadorPedidos + "<Protocolo>P1</Protocolo>"},
      {"RPS", [](PedidosAbrasf2& t) { return t.ConsultarRps(); }, "/api/consultar-nfse-rps-envio",
       "<ConsultarNfseRpsEnvio xmlns=\"" + kNsPedidos + "\"><IdentificacaoRps><Numero>5</Numero>"},
      {"serviços prestados",
       [](PedidosAbrasf2& t) {
         TNFSeConsultaNFSeResponse& r = t.W().ConsultaNFSe;
         r.Clear();
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcServicoPrestado;
         r.InfConsultaNFSe.NumeroIniNFSe = "7";
         r.InfConsultaNFSe.Pagina = 1;
         t.P().ConsultaNFSe();
         return r.ArquivoEnvio;
       },
       "/api/consultar-nfse-servico-prestado-envio", "<ConsultarNfseServicoPrestadoEnvio xmlns=\"" + kNsPedidos + "\">"},
      {"serviços tomados",
       [](PedidosAbrasf2& t) {
         TNFSeConsultaNFSeResponse& r = t.W().ConsultaNFSe;
         r.Clear();
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcServicoTomado;
         r.InfConsultaNFSe.NumeroIniNFSe = "7";
         r.InfConsultaNFSe.Pagina = 1;
         t.P().ConsultaNFSe();
         return r.ArquivoEnvio;
       },
       "/api/consultar-nfse-servico-tomado-envio", "<ConsultarNfseServicoTomadoEnvio xmlns=\"" + kNsPedidos + "\">"},
      {"cancelamento", [](PedidosAbrasf2& t) { return t.Cancelar(); }, "/api/cancelar-nfse-envio",
       "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento"},
      {"substituição", [](PedidosAbrasf2& t) { return t.Substituir(); }, "/api/substituir-nfse-envio",
       "<SubstituirNfseEnvio xmlns=\"" + kNsPedidos + "\"><SubstituicaoNfse"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarPublicSoft();
    const std::string envio = caso.Executar(*this);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Method, "POST");
    EXPECT_EQ(pedido.Path, std::string("/nfse") + caso.Rota);
    EXPECT_TRUE(pedido.Body.starts_with(caso.Inicio)) << pedido.Body;
    EXPECT_TRUE(pedido.Body.ends_with(envio)) << pedido.Body;
    EXPECT_TRUE(pedido.Header("Content-Type").value_or("").starts_with("application/xml"));
    EXPECT_EQ(pedido.Header("codigoCidade").value_or(""), "cidade-4205407");
    EXPECT_EQ(pedido.HeaderCount("producao"), 0u);
    EXPECT_EQ(pedido.HeaderCount("Authorization"), 0u);
    EXPECT_EQ(pedido.HeaderCount("SOAPAction"), 0u);
    // Every signature the message carries verifies.
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio), "");
  }
}

// The batch and the unit message valid under the ABRASF 2.03 schema (whose declaration has no
// place for the Id element the system wants first, which is left out for the check), the RPS and
// the batch signed.
TEST_F(PublicSoft, MensagensNoSchema) {
  for (const auto& [modo, assinadas] : {std::pair{TmodoEnvio::meLoteSincrono, 2}, std::pair{TmodoEnvio::meUnitario, 1}}) {
    SCOPED_TRACE(assinadas);
    UsarPublicSoft();
    const std::string envio = Emitir(modo);
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio, &assinaturas), "");
    EXPECT_EQ(assinaturas, assinadas);
    const std::string id = "<Id>Dec_1U</Id>";
    ASSERT_NE(envio.find(id), std::string::npos);
    std::string semId = envio;
    semId.erase(semId.find(id), id.size());
    EXPECT_EQ(ErrosDeSchema(semId, SchemaAbrasfDaVersao("2.03")), "");
  }
}

// The token round trip: the token operation sends an empty body with the access key in the
// token header; a bare-text token answered goes in the token header of the next request; neither
// the key, the city's code nor the token reaches the files saved beside the documents.
TEST_F(PublicSoft, TokenIdaEVolta) {
  UsarPublicSoft();
  SalvarTudo();
  Servidor->SetAnswers({TScriptedAnswer::Text("tk-5Hq8ZZ-0912", "text/plain"),
                        TScriptedAnswer::Text("<EnviarLoteRpsSincronoResposta/>", "application/xml")});
  const TNFSeGerarTokenResponse& t = GerarToken();
  ASSERT_TRUE(t.Sucesso) << Descrever(t.Erros);
  EXPECT_EQ(t.Token, "tk-5Hq8ZZ-0912");
  Emitir(TmodoEnvio::meLoteSincrono);
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const auto token = Servidor->Request(0);
  EXPECT_EQ(token.Path, "/nfse/api/gerar-token");
  EXPECT_EQ(token.Body, "");
  EXPECT_EQ(token.Header("token").value_or(""), "chave-ps-991");
  EXPECT_EQ(token.Header("codigoCidade").value_or(""), "cidade-4205407");
  EXPECT_EQ(Servidor->Request(1).Header("token").value_or(""), "tk-5Hq8ZZ-0912");
  const auto arquivos = ArquivosSalvos();
  EXPECT_GE(arquivos.size(), 4u);
  for (const std::string& a : arquivos)
    for (const char* segredo : {"tk-5Hq8ZZ-0912", "chave-ps-991", "cidade-4205407"})
      EXPECT_EQ(a.find(segredo), std::string::npos) << segredo << " em " << a;
}

// In production every request, the token's included, says so in producao.
TEST_F(PublicSoft, ProducaoEmCadaPedido) {
  UsarPublicSoft();
  EmProducao();
  Servidor->SetAnswers({TScriptedAnswer::Text("tk-1", "text/plain"),
                        TScriptedAnswer::Text("<ConsultarLoteRpsResposta/>", "application/xml")});
  GerarToken();
  ConsultarLote();
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto pedido = Servidor->Request(i);
    EXPECT_TRUE(pedido.Path.starts_with("/ws/NotaFiscalApi/api/")) << pedido.Path;
    EXPECT_EQ(pedido.Header("producao").value_or(""), "true");
  }
}

// A token is only the text of a token answer: an answer that says "erro" is read as the
// system's messages, and a text with blanks or line breaks (a page, a sentence, a header
// injected) is an error, never the token.
TEST_F(PublicSoft, RespostasDoToken) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Token;   // nullptr: none, an error
    const char* Trecho;  // of the error
  } casos[] = {
      {"texto", TScriptedAnswer::Text("abcDEF123", "text/plain"), "abcDEF123", ""},
      {"Mensagem em XML",
       TScriptedAnswer::Text("<Resposta><ListaMensagemRetorno><MensagemRetorno><Mensagem>tok.9</Mensagem>"
                             "</MensagemRetorno></ListaMensagemRetorno></Resposta>", "application/xml"),
       "tok.9", ""},
      {"erro", TScriptedAnswer::Text("erro: chave inexistente", "text/plain", 401), nullptr, "erro: chave inexistente"},
      {"Erro com maiúscula e brancos", TScriptedAnswer::Text("Erro de autenticação", "text/plain", 403), nullptr,
       "Erro de autenticação"},
      {"quebra de linha", TScriptedAnswer::Text("abc\r\nX-Injetado: 1", "text/plain"), nullptr, "X-Injetado"},
      {"XML sem Mensagem", TScriptedAnswer::Text("<Resposta><Situacao>ok</Situacao></Resposta>", "application/xml"),
       nullptr, "nenhum Token"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>Service Unavailable</h1></body></html>", "text/html", 503),
       nullptr, "Service Unavailable"},
      {"JSON", TRespostaMunicipal::Json("{\"message\": \"Chave bloqueada\"}", 403), nullptr, "Chave bloqueada"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarPublicSoft();
    Servidor->SetAnswers({caso.Resposta});
    const TNFSeGerarTokenResponse& r = GerarToken();
    if (caso.Token) {
      EXPECT_TRUE(r.Sucesso) << Descrever(r.Erros);
      EXPECT_EQ(r.Token, caso.Token);
      continue;
    }
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Token, "");
    ASSERT_EQ(r.Erros.Count(), 1) << Descrever(r.Erros);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Trecho), std::string::npos) << Descrever(r.Erros);
  }
}

// The range query has no route: it is refused before anything is built or sent, and so is a
// token operation without the access key.
TEST_F(PublicSoft, RecusasAntesDeEnviar) {
  for (TtpConsulta tipo : {TtpConsulta::tcPorFaixa, TtpConsulta::tcPorNumero, TtpConsulta::tcPorPeriodo}) {
    UsarPublicSoft();
    TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = "7";
    try {
      P().ConsultaNFSe();
      ADD_FAILURE() << "sem recusa";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Serviço Consultar NFSe Por Faixa não implementado para este provedor.");
    }
    EXPECT_EQ(r.Erros.Count(), 0) << Descrever(r.Erros);
    EXPECT_EQ(r.ArquivoEnvio, "");
  }
  UsarPublicSoft();
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "";
  EXPECT_EQ(Descrever(GerarToken().Erros), "[X124] Emitente.WSChaveAcesso não informada.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
