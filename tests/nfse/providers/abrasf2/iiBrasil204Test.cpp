// iiBrasil against the municipal stand-in: the unit generation proved by Integridade (recomputed
// here with sha512sum over the message's printable ASCII and the access key), valid under the
// ABRASF 2.04 schema once the code is set aside; the rooms; the short answers, which go into the
// note of the RPS; the messages that carry no code; the bad answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProvideriiBrasil204.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;

const char* const kChaveIiBrasil = "chave-ii-4471";

// The message's root content as the integrity code is defined over it.
std::string ConteudoDaRaizIiBrasil(const std::string& xml, const std::string& raiz) {
  const std::size_t a = xml.find('>', xml.find("<" + raiz)) + 1;
  const std::size_t b = xml.rfind("</" + raiz + ">");
  return xml.substr(a, b - a);
}

// sha512sum's digest of the content's characters "!" to "~" followed by the key.
std::string Sha512SumIiBrasil(const std::string& conteudo, const std::string& chave) {
  std::string filtrado;
  for (unsigned char c : conteudo)
    if (c >= 33 && c <= 126) filtrado += static_cast<char>(c);
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("dados", filtrado + chave);
  std::string saida;
  EXPECT_EQ(tarvo::teste::ExecutarComando("sha512sum '" + arquivo + "'", &saida), 0) << saida;
  return saida.substr(0, saida.find(' '));
}

class IiBrasil : public PedidosAbrasf2 {
public:
  TZUReNFSeProvideriiBrasil204& I() { return static_cast<TZUReNFSeProvideriiBrasil204&>(P()); }
  void UsarIiBrasil() {
    Usar(CP::TZUReNFSeProvideriiBrasil204, "2.04");
    // No client certificate is presented; the stand-in asks every client for one.
    EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
    P().ConfigGeral().UseCertificateHTTP = true;
    // The code is no element of the general schema: the message is checked here without it.
    P().ConfigSchemas().Validar = false;
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = kChaveIiBrasil;
    Servidor->SetAnswers({RespostaDoServico("outputXML", "GerarNfse", "<GerarNfseResposta/>")});
  }
  // The message as the request carried it, escaped in nfseDadosMsg.
  static std::string Mensagem(const tarvo::teste::TRecordedRequest& r) {
    const std::size_t a = r.Body.find("<nfseDadosMsg>") + 14;
    return DecodificarTextoXml(r.Body.substr(a, r.Body.find("</nfseDadosMsg>") - a));
  }
  static std::string InformacoesNfse(const std::string& raiz, const std::string& link) {
    return "<" + raiz + " xmlns=\"" + kNsPedidos + "\"><InformacoesNfse><NumeroNfse>2026000123</NumeroNfse>"
           "<SerieNfse>E</SerieNfse><CodigoVerificacao>AB12-CD</CodigoVerificacao><LinkNfse>" + EncodeBase64(link) +
           "</LinkNfse></InformacoesNfse></" + raiz + ">";
  }
  static std::string Descrever(const TNFSeEventoCollection& lista) {
    std::string r;
    for (int i = 0; i < lista.Count(); ++i) r += "[" + lista.Items(i)->Codigo + "] " + lista.Items(i)->Descricao + "\n";
    return r;
  }
};

// The unit generation: GerarNfseEnvio with one unsigned Rps and, last, the integrity code that
// sha512sum gives over its content and the key; in the ABRASF request wrapper with its action.
// The system's own schema is not published and the general 2.04 one requires two elements its
// layout leaves out (ExigibilidadeISS, OptanteSimplesNacional): the message is compared with its
// recorded text.
TEST_F(IiBrasil, GeracaoComIntegridade) {
  UsarIiBrasil();
  Emitir(TmodoEnvio::meAutomatico);
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto& pedido = Servidor->Request(0);
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoPedidos + "/GerarNfse");
  EXPECT_NE(pedido.Body.find("<nfse:GerarNfseRequest><nfseCabecMsg>&lt;cabecalho versao=&quot;2.04&quot;"),
            std::string::npos)
      << pedido.Body;
  const std::string msg = Mensagem(pedido);
  ASSERT_TRUE(msg.starts_with("<GerarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Rps>")) << msg;
  EXPECT_EQ(msg.find("Signature"), std::string::npos);
  const std::size_t i = msg.find("<Integridade>");
  ASSERT_NE(i, std::string::npos) << msg;
  const std::string codigo = msg.substr(i + 13, 128);
  EXPECT_EQ(msg.substr(i + 13 + 128), "</Integridade></GerarNfseEnvio>");
  EXPECT_EQ(codigo.find_first_not_of("0123456789abcdef"), std::string::npos) << codigo;
  const std::string semCodigo = msg.substr(0, i) + "</GerarNfseEnvio>";
  EXPECT_EQ(codigo, Sha512SumIiBrasil(ConteudoDaRaizIiBrasil(semCodigo, "GerarNfseEnvio"), kChaveIiBrasil));
  const std::string golden = tarvo::teste::SourceDir() + "/tests/nfse/providers/abrasf2/golden/iibrasil-gerar-nfse.xml";
  if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(golden, msg);
  EXPECT_EQ(msg, tarvo::teste::ReadTestFile(golden));
  // The taker as TomadorServico, none of the left-out elements.
  for (const char* ausente : {"<CodigoPais>", "<ExigibilidadeISS>", "<OptanteSimplesNacional>", "<IncentivoFiscal>",
                              "<RegimeEspecialTributacao>", "<MunicipioIncidencia>", "<Quartos>"})
    EXPECT_EQ(msg.find(ausente), std::string::npos) << ausente;
}

// The code covers the printable characters alone: a blank or a line break changed leaves it as
// it was, any printable character changes it, and so does the key (appended as it is, a
// trailing blank included).
TEST_F(IiBrasil, IntegridadeSoDosCaracteresVisiveis) {
  UsarIiBrasil();
  const std::string base = "<GerarNfseEnvio xmlns=\"x\"><Rps><Numero>1</Numero> <Valor>1.00</Valor></Rps></GerarNfseEnvio>";
  auto codigo = [&](const std::string& m) {
    const std::string c = I().IncluirIntegridade(m, "GerarNfseEnvio");
    const std::size_t i = c.find("<Integridade>");
    return i == std::string::npos ? std::string() : c.substr(i + 13, 128);
  };
  const std::string original = codigo(base);
  EXPECT_EQ(original, Sha512SumIiBrasil("<Rps><Numero>1</Numero> <Valor>1.00</Valor></Rps>", kChaveIiBrasil));
  EXPECT_EQ(codigo(StringReplace(base, "</Numero> <Valor>", "</Numero>\r\n\t<Valor>")), original);
  EXPECT_NE(codigo(StringReplace(base, "1.00", "1.01")), original);
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = std::string(kChaveIiBrasil) + " ";
  EXPECT_NE(codigo(base), original);
  // A message without the root is left as it is.
  EXPECT_EQ(I().IncluirIntegridade("<Outro/>", "GerarNfseEnvio"), "<Outro/>");
}

// Which operations carry the code: the generation, the RPS query and the cancellation do; the
// batch query and the range query do not.
TEST_F(IiBrasil, OperacoesComESemIntegridade) {
  const struct {
    const char* Nome;
    TOperacaoPedido Executar;
    bool Integridade;
  } casos[] = {
      {"RPS", [](PedidosAbrasf2& t) { return t.ConsultarRps(); }, true},
      {"cancelamento",
       [](PedidosAbrasf2& t) {
         TNFSeCancelaNFSeResponse& r = t.W().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.SerieNFSe = "E";
         r.InfCancelamento.CodCancelamento = "1";
         t.P().CancelaNFSe();
         return r.ArquivoEnvio;
       },
       true},
      {"consulta de lote", [](PedidosAbrasf2& t) { return t.ConsultarLote(); }, false},
      {"faixa", [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); }, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarIiBrasil();
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(envio.find("<Integridade>") != std::string::npos, caso.Integridade) << envio;
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    EXPECT_EQ(Mensagem(Servidor->Request(0)), envio);
  }
  // The cancellation needs the NFS-e's series.
  UsarIiBrasil();
  Cancelar();
  EXPECT_EQ(Descrever(W().CancelaNFSe.Erros), "[X112] Série da NFSe não informada.\n");
}

// The rooms: one Quarto each, the nights as QtdDiaria; more than the system takes still written,
// with the alert.
TEST_F(IiBrasil, Quartos) {
  UsarIiBrasil();
  AdicionarNota();
  TNFSe& n = Notas().Items(0)->NFSe();
  for (int i = 1; i <= 2; ++i) {
    TQuartoCollectionItem* q = n.Quartos.New();
    q->CodigoInternoQuarto = 100 + i;
    q->QtdHospedes = i;
    q->CheckIn = EncodeDateTime(2026, 3, 9, 0, 0, 0);
    q->QtdDiarias = 3;
    q->ValorDiaria = 250.5;
  }
  const std::string xml = Notas().Items(0)->GerarXML();
  EXPECT_NE(xml.find("<Quartos><Quarto><CodigoInternoQuarto>101</CodigoInternoQuarto><QtdHospedes>1</QtdHospedes>"
                     "<CheckIn>2026-03-09</CheckIn><QtdDiaria>3</QtdDiaria><ValorDiaria>250.50</ValorDiaria></Quarto>"
                     "<Quarto><CodigoInternoQuarto>102</CodigoInternoQuarto>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("</Quartos></InfDeclaracaoPrestacaoServico>"), std::string::npos) << xml;
  // The declaration keeps its own Id; the RPS's is set aside for the note and written nowhere.
  EXPECT_NE(xml.find("<InfDeclaracaoPrestacaoServico Id=\"Dec_1U\"><Rps><IdentificacaoRps>"), std::string::npos) << xml;
  EXPECT_EQ(n.InfID.ID, "Rps1U");
  for (int i = 0; i < 998; ++i) n.Quartos.New()->CodigoInternoQuarto = 1;
  Notas().Items(0)->GerarXML();
  EXPECT_NE(Notas().Items(0)->Alertas().find("Máximo 999"), std::string::npos) << Notas().Items(0)->Alertas();
}

// The short answer of the generation and of the RPS query: number, series, verification code
// and the decoded link, also into the note of the RPS, which is saved.
TEST_F(IiBrasil, InformacoesNfseNaNota) {
  const std::string link = "https://nfse.cidade.gov.br/ver?n=2026000123&c=AB12-CD";
  for (bool consulta : {false, true}) {
    SCOPED_TRACE(consulta ? "consulta por RPS" : "geração");
    UsarIiBrasil();
    Servidor->SetAnswers({RespostaDoServico(
        "outputXML", "GerarNfse", InformacoesNfse(consulta ? "ConsultarNfseRpsResposta" : "GerarNfseResposta", link))});
    TNFSeWebserviceResponse* r = nullptr;
    if (consulta) {
      AdicionarNota();
      Notas().Items(0)->NFSe().IdentificacaoRps.Numero = "5";
      ConsultarRps();
      r = &W().ConsultaNFSeporRps;
    } else {
      Emitir(TmodoEnvio::meUnitario);
      r = &W().Emite;
    }
    ASSERT_TRUE(r->Sucesso) << Descrever(r->Erros);
    EXPECT_EQ(r->NumeroNota, "2026000123");
    EXPECT_EQ(r->SerieNota, "E");
    EXPECT_EQ(r->CodigoVerificacao, "AB12-CD");
    EXPECT_EQ(r->Link, link);
    const TNotaFiscal& nota = *Notas().Items(0);
    EXPECT_EQ(nota.NFSe().Numero, "2026000123");
    EXPECT_EQ(nota.NFSe().SeriePrestacao, "E");
    EXPECT_EQ(nota.NFSe().CodigoVerificacao, "AB12-CD");
    EXPECT_EQ(nota.NFSe().Link, link);
    EXPECT_TRUE(nota.Confirmada());
    ASSERT_FALSE(nota.NomeArq().empty());
    EXPECT_NE(tarvo::teste::ReadTestFile(nota.NomeArq()).find("<NumeroNfse>2026000123</NumeroNfse>"), std::string::npos);
  }
}

// The bad answers: none, no InformacoesNfse, the system's messages, a text or a page.
TEST_F(IiBrasil, RespostasRuins) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Codigo;
    const char* Trecho;
  } casos[] = {
      {"outputXML vazio", RespostaDoServico("outputXML", "GerarNfse", ""), "X201", "vazio"},
      {"sem InformacoesNfse", RespostaDoServico("outputXML", "GerarNfse", "<GerarNfseResposta/>"), "X202", ""},
      {"mensagens",
       RespostaDoServico("outputXML", "GerarNfse",
                         "<GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E5</Codigo><Mensagem>"
                         "Integridade inválida</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta>"),
       "E5", "Integridade inválida"},
      {"texto", TScriptedAnswer::Text("Servico fora do ar", "text/plain", 503), "", "Servico fora do ar"},
      {"página", TScriptedAnswer::Text("<html><body><h1>Erro 500</h1></body></html>", "text/html", 500), "", "Erro 500"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarIiBrasil();
    Servidor->SetAnswers({caso.Resposta});
    Emitir(TmodoEnvio::meUnitario);
    const TNFSeEmiteResponse& r = W().Emite;
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1) << Descrever(r.Erros);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Trecho), std::string::npos) << Descrever(r.Erros);
    EXPECT_FALSE(Notas().Items(0)->Confirmada());
  }
}

// Without the access key no code can be made: nothing is built or sent.
TEST_F(IiBrasil, SemChave) {
  UsarIiBrasil();
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "";
  Emitir(TmodoEnvio::meUnitario);
  EXPECT_EQ(Descrever(W().Emite.Erros), "[X124] Emitente.WSChaveAcesso não informada.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
