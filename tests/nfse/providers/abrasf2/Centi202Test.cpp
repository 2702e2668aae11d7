// Centi against the municipal stand-in: the JSON body of each operation read back with jq (the
// keys in order, the user and a password holding '"' and '\' as given, the XML as sent), the XML
// valid under the system's own schema and signed as xmlsec1 verifies; the retention code read
// back as written; the answers of the generation, the RPS query and the cancellation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderCenti202.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TScriptedAnswer;

const std::string kNsCenti = TZUReNFSeProviderCenti202::NameSpace;
const char* const kSenhaCenti = "pa\"ss\\w0rd-centi";

// jq's output for the filter over the body (-e: a false or null result fails).
std::string JqCenti(const std::string& json, const std::string& filtro, int* rc = nullptr) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("corpo.json", json);
  std::string saida;
  const int r = tarvo::teste::ExecutarComando("jq -e -j '" + filtro + "' '" + arquivo + "'", &saida);
  if (rc) *rc = r;
  return saida;
}

// The system's published schema takes the queries and the cancellation as they go. It is of an
// edition before the generation's (no Id on the declaration, which the signature needs): the
// generation is compared with its recorded text.
std::string ErrosCenti(const std::string& xml) {
  return ErrosDeSchema(xml, tarvo::teste::SharedPath("schemas/nfse/centi-2.00/nfse.xsd"));
}

void ConferirGoldenCenti(const std::string& xml, const std::string& nome) {
  // The test certificate is made anew for each run: the signature's values are set aside.
  const std::string obtido = std::regex_replace(xml, std::regex("<Signature .*?</Signature>"), "{ASSINATURA}");
  const std::string arquivo = tarvo::teste::SourceDir() + "/tests/nfse/providers/abrasf2/golden/" + nome;
  if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(arquivo, obtido);
  EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(arquivo));
}

// A returned note: its number, its RPS as IdentificacaoRps's own text, its status and retention.
std::string CompNfseCenti(const std::string& nota, const std::string& rps, const std::string& status = "1",
                          const std::string& issRetido = "2") {
  return "<CompNfse><Nfse><InfNfse Id=\"N" + nota + "\"><Numero>" + nota + "</Numero><CodigoVerificacao>CV" + nota +
         "</CodigoVerificacao><DataEmissao>2026-03-10T10:00:00</DataEmissao><IdentificacaoRps>" + rps +
         "</IdentificacaoRps><Status>" + status + "</Status><IssRetido>" + issRetido + "</IssRetido><ValoresNfse>"
         "<BaseCalculo>100.00</BaseCalculo><ValorLiquidoNfse>100.00</ValorLiquidoNfse></ValoresNfse></InfNfse></Nfse>"
         "</CompNfse>";
}

class Centi : public PedidosAbrasf2 {
public:
  void UsarCenti() {
    Usar(CP::TZUReNFSeProviderCenti202, "2.02");
    P().ConfigSchemas().Validar = false;
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = " usuario.centi ";
    e.WSSenha = kSenhaCenti;
    Servidor->SetAnswers({TScriptedAnswer::Text("<GerarNfseResposta/>", "application/xml")});
  }
  TNFSeCancelaNFSeResponse& CancelarCenti(const std::string& motivo) {
    TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.CodCancelamento = "1";
    r.InfCancelamento.CodVerificacao = "CV10";
    r.InfCancelamento.ChaveNFSe = "N10";
    r.InfCancelamento.MotCancelamento = motivo;
    P().CancelaNFSe();
    return r;
  }
  static std::string Descrever(const TNFSeEventoCollection& lista) {
    std::string r;
    for (int i = 0; i < lista.Count(); ++i) r += "[" + lista.Items(i)->Codigo + "] " + lista.Items(i)->Descricao + "\n";
    return r;
  }
};

// Each operation posts {"xml": …, "usuario": …, "senha": …} to the city's address, its keys in
// that order, the credentials trimmed and unchanged, the message as it was built without its line
// breaks, valid under the system's schema and with its signatures verifying.
TEST_F(Centi, CorpoJsonDeCadaOperacao) {
  const struct {
    const char* Nome;
    TOperacaoPedido Executar;
    const char* Raiz;
    int Assinaturas;
  } casos[] = {
      {"geração",
       [](PedidosAbrasf2& t) {
         t.AdicionarNota();
         t.Notas().Items(0)->NFSe().Servico.CodigoTributacaoMunicipio = "0101";
         TNFSeEmiteResponse& r = t.W().Emite;
         r.Clear();
         r.NumeroLote = "15";
         r.ModoEnvio = TmodoEnvio::meAutomatico;
         t.P().Emite();
         return r.ArquivoEnvio;
       },
       "GerarNfseEnvio", 1},
      {"RPS", [](PedidosAbrasf2& t) { return t.ConsultarRps(); }, "ConsultarNfseRpsEnvio", 0},
      {"cancelamento", [](PedidosAbrasf2& t) { return static_cast<Centi&>(t).CancelarCenti("").ArquivoEnvio; },
       "CancelarNfseEnvio", 1},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCenti();
    const std::string envio = caso.Executar(*this);
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Descrever(W().Emite.Erros) << Descrever(W().CancelaNFSe.Erros);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Path, "/nfse");
    EXPECT_TRUE(pedido.Header("Content-Type").value_or("").starts_with("application/json"));
    EXPECT_EQ(pedido.HeaderCount("SOAPAction"), 0u);
    EXPECT_TRUE(pedido.Body.starts_with("{\"xml\": \"<" + std::string(caso.Raiz))) << pedido.Body;
    EXPECT_EQ(JqCenti(pedido.Body, "keys_unsorted | join(\",\")"), "xml,usuario,senha");
    EXPECT_EQ(JqCenti(pedido.Body, ".usuario"), "usuario.centi");
    EXPECT_EQ(JqCenti(pedido.Body, ".senha"), kSenhaCenti);
    const std::string xml = JqCenti(pedido.Body, ".xml");
    EXPECT_EQ(xml, StringReplace(StringReplace(envio, "\r", ""), "\n", ""));
    EXPECT_TRUE(xml.starts_with("<" + std::string(caso.Raiz) + " xmlns=\"" + kNsCenti + "\">")) << xml;
    if (std::string(caso.Raiz) == "GerarNfseEnvio") {
      ConferirGoldenCenti(xml, "centi-gerar-nfse.xml");
    } else {
      EXPECT_EQ(ErrosCenti(xml), "");
    }
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(xml, &assinaturas), "");
    EXPECT_EQ(assinaturas, caso.Assinaturas);
  }
}

// The password travels in the body, never into the files saved beside the documents.
TEST_F(Centi, SenhaForaDosArquivos) {
  UsarCenti();
  C->Configuracoes().Geral().SetSalvar(true);
  C->Configuracoes().WebServices().SetSalvar(true);
  ConsultarRps();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  int arquivos = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(Pasta.Path(""))) {
    if (!f.is_regular_file()) continue;
    ++arquivos;
    const std::string texto = tarvo::teste::ReadTestFile(f.path().string());
    EXPECT_EQ(texto.find("ss\\w0rd-centi"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("ss\\\\w0rd-centi"), std::string::npos) << texto;
  }
  EXPECT_GE(arquivos, 2);
}

// Without the user or the password nothing is built or sent.
TEST_F(Centi, CredenciaisAusentes) {
  for (const auto& [usuario, erro] : {std::pair{"", "X119"}, std::pair{"u", "X120"}}) {
    SCOPED_TRACE(erro);
    UsarCenti();
    C->Configuracoes().Geral().Emitente().WSUser = usuario;
    if (std::string(erro) == "X120") C->Configuracoes().Geral().Emitente().WSSenha = "  ";
    ConsultarRps();
    ASSERT_GE(W().ConsultaNFSeporRps.Erros.Count(), 1);
    EXPECT_EQ(W().ConsultaNFSeporRps.Erros.Items(0)->Codigo, erro);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The cancellation: the verification code, the reason trimmed as DescricaoCancelamento (none
// without one), the note's Id and the configured city.
TEST_F(Centi, PedidoDeCancelamento) {
  for (const char* motivo : {"", "  Duplicada  "}) {
    SCOPED_TRACE(motivo);
    UsarCenti();
    // A city of the table on Centi (Tangará da Serra): its provider is set up anew.
    C->Configuracoes().Geral().SetCodigoMunicipio(5107958);
    ASSERT_NE(dynamic_cast<TZUReNFSeProviderCenti202*>(C->Provider()), nullptr);
    P().ConfigSchemas().Validar = false;
    CarregarEnderecos(P(), Servidor->URL("/nfse"));
    const std::string envio = CancelarCenti(motivo).ArquivoEnvio;
    const std::string esperado = std::string("<CodigoMunicipio>5107958</CodigoMunicipio><CodigoVerificacao>CV10"
                                             "</CodigoVerificacao>") +
                                 (*motivo ? "<DescricaoCancelamento>Duplicada</DescricaoCancelamento>" : "") +
                                 "<Id>N10</Id></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>";
    EXPECT_NE(envio.find(esperado), std::string::npos) << envio;
    EXPECT_EQ(ErrosCenti(envio), "");
  }
  UsarCenti();
  TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
  r.Clear();
  r.InfCancelamento.NumeroNFSe = "10";
  r.InfCancelamento.CodCancelamento = "1";
  P().CancelaNFSe();
  EXPECT_EQ(Descrever(r.Erros), "[X117] Código de Verificação/Validação não informado.\n");
}

// The retention code reads back as the writer writes it: "2" (and "0") not withheld, "1"
// withheld; the RPS number from IdentificacaoRps's own text.
TEST_F(Centi, RetencaoEIdentificacaoDoRps) {
  UsarCenti();
  EXPECT_EQ(P().SituacaoTributariaToStr(TnfseSituacaoTributaria::stNormal), "2");
  EXPECT_EQ(P().SituacaoTributariaToStr(TnfseSituacaoTributaria::stRetencao), "1");
  const struct {
    const char* Codigo;
    TnfseSituacaoTributaria Lida;
  } casos[] = {{"2", TnfseSituacaoTributaria::stNormal},
               {"0", TnfseSituacaoTributaria::stNormal},
               {"1", TnfseSituacaoTributaria::stRetencao}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    Notas().Clear();
    Notas().LoadFromString(CompNfseCenti("501", "77", "1", caso.Codigo), false);
    ASSERT_EQ(Notas().Count(), 1);
    const TNFSe& n = Notas().Items(0)->NFSe();
    EXPECT_EQ(n.Servico.Valores.IssRetido, caso.Lida);
    EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
    EXPECT_EQ(n.Numero, "501");
    // A net value without the service's: the service's is the net one.
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 100);
  }
  AdicionarNota();
  Notas().Items(Notas().Count() - 1)->NFSe().Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
  EXPECT_NE(Notas().Items(Notas().Count() - 1)->GerarXML().find("<IssRetido>2</IssRetido>"), std::string::npos);
}

// The generation's answer: each CompNfse into the note of its RPS; one that carries no note is
// one error while the others are stored; the system's messages and a missing list as errors.
TEST_F(Centi, RespostasDaGeracao) {
  const std::string lista = "<GerarNfseResposta xmlns=\"" + kNsCenti + "\"><ListaNfse>";
  const struct {
    const char* Nome;
    std::string Resposta;
    const char* Erro;  // nullptr: none
    int Notas;
  } casos[] = {
      {"duas notas", lista + CompNfseCenti("501", "1") + CompNfseCenti("502", "2") + "</ListaNfse></GerarNfseResposta>",
       nullptr, 2},
      {"CompNfse sem Nfse", lista + "<CompNfse/>" + CompNfseCenti("502", "1") + "</ListaNfse></GerarNfseResposta>",
       "X203", 1},
      {"sem ListaNfse", "<GerarNfseResposta/>", "X202", 0},
      {"mensagens",
       "<GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo><Mensagem>RPS já convertido"
       "</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta>",
       "E4", 0},
      {"JSON", "{\"erro\": \"Usuário ou senha inválidos\"}", "", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCenti();
    Servidor->SetAnswers({TScriptedAnswer::Text(caso.Resposta, "application/xml")});
    AdicionarNota();
    AdicionarNota();
    Notas().Items(1)->NFSe().IdentificacaoRps.Numero = "2";
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "1";
    r.ModoEnvio = TmodoEnvio::meUnitario;
    P().ConfigGeral().NumMaxRpsGerar = 2;
    P().ConfigSchemas().Validar = false;
    P().Emite();
    int guardadas = 0;
    for (int i = 0; i < Notas().Count(); ++i) guardadas += Notas().Items(i)->Confirmada() ? 1 : 0;
    EXPECT_EQ(guardadas, caso.Notas);
    if (!caso.Erro) {
      EXPECT_TRUE(r.Sucesso) << Descrever(r.Erros);
      EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "501");
      EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "502");
      continue;
    }
    ASSERT_EQ(r.Erros.Count(), 1) << Descrever(r.Erros);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
  }
}

// The cancellation's answer: only the note's Status "3" confirms it; another status or a missing
// level is X204.
TEST_F(Centi, RespostasDoCancelamento) {
  const std::string inicio = "<CancelarNfseResposta xmlns=\"" + kNsCenti + "\"><ListaNfse>";
  const std::string fim = "</ListaNfse></CancelarNfseResposta>";
  const struct {
    const char* Nome;
    std::string Resposta;
    const char* Erro;
  } casos[] = {
      {"cancelada", inicio + CompNfseCenti("10", "1", "3") + fim, nullptr},
      {"status 1", inicio + CompNfseCenti("10", "1", "1") + fim, "X204"},
      {"sem Nfse", inicio + "<CompNfse><NfseCancelamento/></CompNfse>" + fim, "X204"},
      {"sem CompNfse", inicio + fim, "X203"},
      {"sem ListaNfse", "<CancelarNfseResposta/>", "X202"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCenti();
    Servidor->SetAnswers({TScriptedAnswer::Text(caso.Resposta, "application/xml")});
    const TNFSeCancelaNFSeResponse& r = CancelarCenti("");
    if (!caso.Erro) {
      EXPECT_TRUE(r.Sucesso) << Descrever(r.Erros);
      continue;
    }
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1) << Descrever(r.Erros);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
  }
}

// The component's cancellation, with its query after a cancellation on, asks Centi for nothing
// more: the system has no range query, so the cancellation's answer is the whole result.
TEST_F(Centi, CancelamentoSemConsultaDepois) {
  UsarCenti();
  ASSERT_TRUE(C->Configuracoes().Geral().ConsultaAposCancelar());
  EXPECT_FALSE(P().ConfigGeral().ConsultaNFSe);
  Servidor->SetAnswers({TScriptedAnswer::Text("<CancelarNfseResposta xmlns=\"" + kNsCenti + "\"><ListaNfse>" +
                                                  CompNfseCenti("10", "1", "3") + "</ListaNfse></CancelarNfseResposta>",
                                              "application/xml")});
  TInfCancelamento i;
  i.NumeroNFSe = "10";
  i.CodCancelamento = "1";
  i.CodVerificacao = "CV10";
  i.ChaveNFSe = "N10";
  W().ConsultaNFSe.Clear();
  C->CancelarNFSe(i);
  EXPECT_TRUE(W().CancelaNFSe.Sucesso) << Descrever(W().CancelaNFSe.Erros);
  EXPECT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(W().ConsultaNFSe.Erros.Count(), 0) << Descrever(W().ConsultaNFSe.Erros);
  EXPECT_TRUE(W().ConsultaNFSe.ArquivoEnvio.empty());
}

// The action the transmit event is handed: the operation's name, "Homologacao" after it in
// homologation.
TEST_F(Centi, AcaoDoEventoDeTransmissao) {
  UsarCenti();
  std::string acao;
  C->SetOnTransmit([&](const std::string&, const std::string&, const std::string& soapAction, const std::string&,
                       std::string& resposta, int& http, int&) {
    acao = soapAction;
    resposta = "<ConsultarNfseRpsResposta/>";
    http = 200;
  });
  ConsultarRps();
  EXPECT_TRUE(acao.ends_with("/ConsultarNfseRpsHomologacao")) << acao;
}

// The table's cities on Centi reach its class, with the homologation address the table gives
// them; where no source gives one, nothing is sent and the operation says what is missing.
TEST_F(Centi, CidadesDaTabelaChegamAClasseComSeuEndereco) {
  int semEndereco = 0;
  for (int cidade : {5107958, 5207402, 5208004, 5211503, 5218003}) {
    SCOPED_TRACE(cidade);
    UsarCenti();
    // The municipal system itself, also where a national emitter's notes go to the national API.
    C->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
    C->Configuracoes().Geral().SetCodigoMunicipio(cidade);
    ASSERT_NE(dynamic_cast<TZUReNFSeProviderCenti202*>(C->Provider()), nullptr);
    const std::string secao = std::to_string(cidade);
    const std::string endereco = C->IniParams().ReadString(
        secao, "HomConsultarNFSeRps", C->IniParams().ReadString(secao, "HomRecepcionar"));
    if (!endereco.empty()) {
      EXPECT_EQ(P().GetWebServiceURL(TMetodo::tmConsultarNFSePorRps), endereco);
      continue;
    }
    ++semEndereco;
    P().ConfigSchemas().Validar = false;
    ConsultarRps();
    const TNFSeConsultaNFSeporRpsResponse& resposta = W().ConsultaNFSeporRps;
    ASSERT_EQ(resposta.Erros.Count(), 1) << Descrever(resposta.Erros);
    EXPECT_NE(resposta.Erros.Items(0)->Descricao.find("Não informado a URL de Homologação"), std::string::npos)
        << Descrever(resposta.Erros);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  EXPECT_EQ(semEndereco, 1);
}

}  // namespace
}  // namespace tarvo::nfse::teste
