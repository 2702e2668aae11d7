// ISSRecife and ISSRio against the municipal stand-in: the generation of one RPS moved into the
// city's namespace (Recife's beside the layout's under ns2, Rio's with each InfRps back in the
// layout's, valid under the city's published schema and checked before it leaves), answered
// with the notes in ListaNfse or with one CompNfse at the root; every message escaped in
// inputXML under the service namespace's actions; Rio's signed cancellation.

#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSRio.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;

std::string XsdRio(const std::string& arquivo) { return tarvo::teste::SharedPath("schemas/nfse/issrio-1.00/" + arquivo); }

// An RPS both cities' types take: a nature code of 1 to 6 and the city's service code.
void NovaNotaCidade(TNotasFiscais& notas, const std::string& numero) {
  NovaNota(notas, numero);
  TNFSe& n = notas.Items(notas.Count() - 1)->NFSe();
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.Servico.CodigoTributacaoMunicipio = "010101";
}

class ISSRecifeISSRioTest : public LinhaAbrasf1Test {
protected:
  TNFSeEmiteResponse& Gerar() { return Emitir("", TmodoEnvio::meUnitario); }
};

TEST_F(ISSRecifeISSRioTest, ConfiguracaoDasLinhas) {
  NovoNaLinha(C1::TZUReNFSeProviderISSRecife);
  EXPECT_EQ(C->P().ConfigGeral().QuebradeLinha, "&#xD;&#xA;");
  EXPECT_FALSE(C->P().ConfigAssinar().CancelarNFSe);
  EXPECT_EQ(C->P().ConfigSchemas().GerarNFSe, "nfse_recife_v01.xsd");
  NovoNaLinha(C1::TZUReNFSeProviderISSRio);
  const TZUReNFSeXProvider& p = C->P();
  EXPECT_EQ(p.ConfigGeral().QuebradeLinha, "\r\n");
  EXPECT_TRUE(p.ConfigGeral().ServicosDisponibilizados.EnviarUnitario);
  EXPECT_EQ(p.ConfigGeral().NumMaxRpsGerar, 1);
  EXPECT_TRUE(p.ConfigAssinar().CancelarNFSe);
  EXPECT_FALSE(p.ConfigAssinar().RpsGerarNFSe || p.ConfigAssinar().LoteGerarNFSe);
  EXPECT_EQ(p.ConfigSchemas().Recepcionar, "tipos_nfse_v01.xsd");
  EXPECT_EQ(p.ConfigSchemas().GerarNFSe, "nfse_pcrj_v01.xsd");
}

// The generation of each city as it leaves: recorded, in the city's namespace, the RPS's
// elements without prefix, and the returned note stored in the RPS's note.
TEST_F(ISSRecifeISSRioTest, GeracaoNoNameSpaceDaCidade) {
  const struct {
    C1 Classe;
    const char* Golden;
    std::string Inicio;  // the message's start, up to the RPS's first element
    std::string Resposta;
  } casos[] = {
      {C1::TZUReNFSeProviderISSRecife, "issrecife-gerar-nfse.txt",
       "<GerarNfseEnvio xmlns:ns2=\"" + kNsAbrasf1 + "\" xmlns=\"" + TZUReNFSeProviderISSRecife::NameSpaceGeracao +
           "\"><Rps><InfRps Id=\"Rps_1A\"><IdentificacaoRps>",
       Mensagens("GerarNfseResposta", "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "</ListaNfse>")},
      {C1::TZUReNFSeProviderISSRio, "issrio-gerar-nfse.txt",
       "<GerarNfseEnvio xmlns=\"" + std::string(TZUReNFSeProviderISSRio::NameSpaceGeracao) + "\"><Rps><InfRps xmlns=\"" +
           kNsAbrasf1 + "\" Id=\"Rps_1A\"><IdentificacaoRps>",
       "<GerarNfseResposta xmlns=\"" + std::string(TZUReNFSeProviderISSRio::NameSpaceGeracao) + "\">" +
           CompNfseAbrasf1("901", "1") + "</GerarNfseResposta>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Golden);
    NovoNaLinha(caso.Classe, "issrio-1.00");
    // Recife publishes no schema of its generation: that message leaves unchecked here.
    if (caso.Classe == C1::TZUReNFSeProviderISSRecife) C->P().ConfigSchemas().Validar = false;
    NovaNotaCidade(Notas(), "1");
    Responder({Resposta("GerarNfse", caso.Resposta)});
    auto& r = Gerar();
    ASSERT_TRUE(r.Sucesso) << Erros(r);
    EXPECT_EQ(r.NumeroNota, "901");
    ASSERT_EQ(Notas().Count(), 1);
    EXPECT_NE(Notas().Items(0)->XmlNfseArmazenado().find("<Numero>901</Numero>"), std::string::npos);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    ConferirGolden(req, caso.Golden);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), "http://nfse.teste/ws/GerarNfse");
    const std::string envio = ArgumentoDoPedido(req, "inputXML");
    EXPECT_EQ(envio, r.ArquivoEnvio);
    EXPECT_EQ(envio.rfind(caso.Inicio, 0), 0u) << envio;
    EXPECT_EQ(envio.find("<ns2:"), std::string::npos) << "the RPS's elements keep their names";
    if (caso.Classe == C1::TZUReNFSeProviderISSRio) {
      EXPECT_EQ(ErrosDeSchema(envio, XsdRio("nfse_pcrj_v01.xsd")), "");
    }
  }
}

// What a generation refuses or is answered with, for each city.
TEST_F(ISSRecifeISSRioTest, RespostasDaGeracao) {
  const std::string nsRio = TZUReNFSeProviderISSRio::NameSpaceGeracao;
  auto rio = [&](const std::string& corpo) {
    return Resposta("GerarNfse", "<GerarNfseResposta xmlns=\"" + nsRio + "\">" + corpo + "</GerarNfseResposta>");
  };
  auto recife = [&](const std::string& corpo) { return Resposta("GerarNfse", Mensagens("GerarNfseResposta", corpo)); };
  const struct {
    const char* Nome;
    C1 Classe;
    int Rps;
    TScriptedAnswer Resposta;
    std::string Erros;
    int Notas;  // in the list afterwards
  } casos[] = {
      {"Recife, dois RPS", C1::TZUReNFSeProviderISSRecife, 2, recife(""),
       "X003 Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2\n", 2},
      {"Rio, dois RPS", C1::TZUReNFSeProviderISSRio, 2, rio(""),
       "X003 Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2\n", 2},
      {"Recife, ListaNfse vazia", C1::TZUReNFSeProviderISSRecife, 1, recife("<ListaNfse/>"),
       "X203 Não foi retornado nenhuma NFSe.\n", 1},
      {"Recife, sem ListaNfse", C1::TZUReNFSeProviderISSRecife, 1, recife("<Protocolo>5</Protocolo>"),
       "X202 Lista de NFSe não encontrada! (ListaNfse)\n", 1},
      {"Rio, sem CompNfse", C1::TZUReNFSeProviderISSRio, 1, rio(""), "X203 Não foi retornado nenhuma NFSe.\n", 1},
      {"Rio, CompNfse sem Nfse", C1::TZUReNFSeProviderISSRio, 1, rio("<CompNfse><NfseCancelamento/></CompNfse>"),
       "X203 Não foi retornado nenhuma NFSe.\n", 1},
      {"Rio, Nfse sem InfNfse", C1::TZUReNFSeProviderISSRio, 1, rio("<CompNfse><Nfse/></CompNfse>"),
       "X203 Não foi retornado nenhuma NFSe.\n", 1},
      {"Rio, recusada", C1::TZUReNFSeProviderISSRio, 1,
       rio("<ListaMensagemRetorno>" + Mensagem("E10", "RPS já informado") + "</ListaMensagemRetorno>"),
       "E10 RPS já informado\n", 1},
      {"Rio, nota de outro RPS", C1::TZUReNFSeProviderISSRio, 1, rio(CompNfseAbrasf1("902", "7")), "", 2},
      {"Recife, nota de outro RPS", C1::TZUReNFSeProviderISSRecife, 1,
       recife("<ListaNfse>" + CompNfseAbrasf1("903", "7") + "</ListaNfse>"), "", 2},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(caso.Classe, "issrio-1.00");
    C->P().ConfigSchemas().Validar = false;
    for (int i = 1; i <= caso.Rps; ++i) NovaNotaCidade(Notas(), std::to_string(i));
    Responder({caso.Resposta});
    auto& r = Gerar();
    EXPECT_EQ(Erros(r), caso.Erros);
    EXPECT_EQ(r.Sucesso, caso.Erros.empty());
    EXPECT_EQ(Notas().Count(), caso.Notas);
    EXPECT_EQ(Servidor->RequestCount(), caso.Rps > 1 ? 0u : 1u);
  }
}

// The layout's operations keep the layout's namespace, escaped in inputXML under the city's
// action and valid under the layout's schema; Rio's cancellation is signed and valid under its
// published types.
TEST_F(ISSRecifeISSRioTest, OperacoesDoLeiaute) {
  NovoNaLinha(C1::TZUReNFSeProviderISSRecife);
  Responder({Resposta("ConsultarLoteRps", Mensagens("ConsultarLoteRpsResposta", "<ListaMensagemRetorno>" +
                                                                                   Mensagem("E4", "Lote em processamento") +
                                                                                   "</ListaMensagemRetorno>"))});
  auto& lote = ConsultarLote();
  EXPECT_EQ(Erros(lote), "E4 Lote em processamento\n");
  ConferirGolden(Servidor->Request(0), "issrecife-consultar-lote.txt");
  EXPECT_EQ(ErrosDeSchema(ArgumentoDoPedido(Servidor->Request(0), "inputXML"), Xsd()), "");

  const struct {
    const char* Golden;
    std::function<void()> Operacao;
  } operacoes[] = {
      {"issrecife-enviar-lote.txt",
       [&] {
         NovaNota(Notas(), "1");
         Emitir("7");
       }},
      {"issrecife-consultar-situacao.txt", [&] { ConsultarSituacao(); }},
      {"issrecife-consultar-nfse-rps.txt", [&] { ConsultarRps("15"); }},
      {"issrecife-consultar-nfse.txt", [&] { ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; }); }},
      {"issrecife-cancelar.txt", [&] { Cancelar("123", "1"); }},
  };
  for (const auto& o : operacoes) {
    SCOPED_TRACE(o.Golden);
    NovoNaLinha(C1::TZUReNFSeProviderISSRecife);
    // The general schema names the Ids "id", the city "Id": checked against the schema only
    // where the message has none.
    C->P().ConfigSchemas().Validar = false;
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    o.Operacao();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    ConferirGolden(Servidor->Request(0), o.Golden);
    const std::string envio = ArgumentoDoPedido(Servidor->Request(0), "inputXML");
    if (envio.find(" Id=") == std::string::npos) {
      EXPECT_EQ(ErrosDeSchema(envio, Xsd()), "");
    }
  }

  NovoNaLinha(C1::TZUReNFSeProviderISSRio, "issrio-1.00");
  Responder({Resposta("CancelarNfse", Mensagens("CancelarNfseResposta", "<ListaMensagemRetorno>" +
                                                                            Mensagem("E79", "Nota já cancelada") +
                                                                            "</ListaMensagemRetorno>"))});
  auto& c = Cancelar("123", "1");
  EXPECT_EQ(Erros(c), "E79 Nota já cancelada\nX209 Retorno do Cancelamento não encontrado.\n");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto req = Servidor->Request(0);
  EXPECT_EQ(req.Header("SOAPAction").value_or(""), "http://nfse.teste/ws/CancelarNfse");
  const std::string envio = ArgumentoDoPedido(req, "inputXML");
  EXPECT_EQ(ErrosDeSchema(envio, XsdRio("tipos_nfse_v01.xsd")), "");
  EXPECT_EQ(VerificarAssinatura(envio, "//*[local-name()='Signature']", "Id", {kNsAbrasf1 + ":InfPedidoCancelamento"}),
            "");
}

}  // namespace
}  // namespace tarvo::nfse::teste
