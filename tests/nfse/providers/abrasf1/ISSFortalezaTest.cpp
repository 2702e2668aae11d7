// ISSFortaleza against the municipal stand-in: the v03 messages checked before sending, their
// header and message escaped in Cabecalho and an element of the message's name, the older
// cancellation signed over its Prestador and its answer, and no address of its own.

#include "nfse/providers/abrasf1/V03TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const TProvedorNFSeInfo& LinhaISSFortaleza() {
  return *LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProviderISSFortaleza);
}

// The system's answer: the message escaped as the text of an element of its root's name.
TScriptedAnswer RespostaFortaleza(const std::string& operacao, const std::string& raiz, const std::string& mensagem) {
  return TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"http://nfse.teste/ws\"><" + raiz + ">" +
                                    EscaparValorXml(mensagem) + "</" + raiz + "></ns1:" + operacao + "Response>");
}

class ISSFortalezaTest : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {
    TComponenteAbrasf1::Linha = &LinhaISSFortaleza();
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(fs::path(XsdGinfes("tipos_v03.xsd")).parent_path().string());
  }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }
};

// A batch and a query, each checked by the provider against its v03 schema before it leaves,
// as recorded, and signed as xmlsec1 verifies.
TEST_F(ISSFortalezaTest, LoteEConsultaValidadosAntesDeSair) {
  EXPECT_TRUE(C->P().ConfigSchemas().Validar);
  NovaNota(Notas(), "1");
  // The v03 types know the nature codes 1 to 6 only and ask for a Tomador.
  Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
  Notas().Items(0)->NFSe().Tomador.RazaoSocial = "Cliente & Cia";
  Responder({RespostaFortaleza("RecepcionarLoteRpsV3", "EnviarLoteRpsResposta",
                               RespostaV03("EnviarLoteRpsResposta", "servico_enviar_lote_rps_resposta_v03.xsd",
                                           "<ns3:Protocolo>4455</ns3:Protocolo>"))});
  auto& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "4455");
  Responder({RespostaFortaleza("ConsultarSituacaoLoteRpsV3", "ConsultarSituacaoLoteRpsResposta",
                               RespostaV03("ConsultarSituacaoLoteRpsResposta",
                                           "servico_consultar_situacao_lote_rps_resposta_v03.xsd",
                                           "<ns3:NumeroLote>7</ns3:NumeroLote><ns3:Situacao>4</ns3:Situacao>"))});
  auto& s = ConsultarSituacao();
  ASSERT_TRUE(s.Sucesso) << Erros(s);
  EXPECT_EQ(s.Situacao, "4");

  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const struct {
    const char* Golden;
    const char* Elemento;
    const char* Schema;
    const char* Assinado;
  } casos[] = {
      {"issfortaleza-enviar-lote.txt", "EnviarLoteRpsEnvio", "servico_enviar_lote_rps_envio_v03.xsd", "LoteRps"},
      {"issfortaleza-consultar-situacao.txt", "ConsultarSituacaoLoteRpsEnvio",
       "servico_consultar_situacao_lote_rps_envio_v03.xsd", "ConsultarSituacaoLoteRpsEnvio"},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(casos[i].Golden);
    const tarvo::teste::TRecordedRequest pedido = Servidor->Request(i);
    ConferirGolden(pedido, casos[i].Golden);
    const std::string dados = ArgumentoDoPedido(pedido, casos[i].Elemento);
    EXPECT_EQ(ErrosDeSchema(dados, XsdGinfes(casos[i].Schema)), "");
    EXPECT_EQ(VerificarAssinatura(dados, "//*[local-name()='Signature']", "Id",
                                  {kNsGinfes + casos[i].Schema + ":" + casos[i].Assinado}),
              "");
    EXPECT_EQ(ArgumentoDoPedido(pedido, "Cabecalho"),
              "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"http://www.ginfes.com.br/cabecalho_v03.xsd\">"
              "<versaoDados>3</versaoDados></ns2:cabecalho>");
  }
}

// The older cancellation: the issuer and the note's number, no code asked for, the types
// namespace without its version ending; signed over the whole message. Its answer states the
// outcome at its root; one that states nothing is no confirmation.
TEST_F(ISSFortalezaTest, Cancelamento) {
  // The shared schemas hold no v02 cancellation.
  C->P().ConfigSchemas().Validar = false;
  const std::string raiz =
      "<ns3:CancelarNfseEnvio xmlns:ns3=\"http://www.ginfes.com.br/servico_cancelar_nfse_envio\" "
      "xmlns:ns4=\"http://www.ginfes.com.br/tipos\"><ns3:Prestador><ns4:Cnpj>11222333000181</ns4:Cnpj>";
  const std::string resposta = "servico_cancelar_nfse_resposta_v02.xsd";
  const struct {
    const char* Nome;
    const char* InscMun;
    std::string Resposta;
    std::string Erros;
    const char* Sucesso;
    std::string Mensagem;
  } casos[] = {
      {"confirmado", "12345",
       RespostaV03("CancelarNfseResposta", resposta,
                   "<ns3:Sucesso>true</ns3:Sucesso><ns3:DataHora>2026-03-10T15:00:00</ns3:DataHora>"),
       "", "true",
       raiz + "<ns4:InscricaoMunicipal>12345</ns4:InscricaoMunicipal></ns3:Prestador><ns3:NumeroNfse>123"
              "</ns3:NumeroNfse>"},
      {"sem inscrição", "", RespostaV03("CancelarNfseResposta", resposta, "<ns3:Sucesso>false</ns3:Sucesso>"), "",
       "false", raiz + "</ns3:Prestador><ns3:NumeroNfse>123</ns3:NumeroNfse>"},
      {"recusado", "12345",
       RespostaV03("CancelarNfseResposta", resposta,
                   "<ns3:ListaMensagemRetorno><ns4:MensagemRetorno><ns4:Codigo>E79</ns4:Codigo><ns4:Mensagem>Nota já "
                   "cancelada</ns4:Mensagem></ns4:MensagemRetorno></ns3:ListaMensagemRetorno>"),
       "E79\n", "", ""},
      {"resposta que nada diz", "12345", RespostaV03("CancelarNfseResposta", resposta, ""), "X209\n", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    C->Configuracoes().Geral().Emitente().InscMun = caso.InscMun;
    Servidor->ClearRequests();
    Responder({RespostaFortaleza("CancelarNfse", "CancelarNfseResposta", caso.Resposta)});
    auto& r = Cancelar("123", "");
    EXPECT_EQ(Codigos(r.Erros), caso.Erros) << Erros(r);
    EXPECT_EQ(r.RetCancelamento.Sucesso, caso.Sucesso);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const tarvo::teste::TRecordedRequest pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Body.find("<Cabecalho>"), std::string::npos);
    const std::string dados = ArgumentoDoPedido(pedido, "CancelarNfseEnvio");
    EXPECT_EQ(VerificarAssinatura(dados, "//*[local-name()='Signature']"), "");
    if (!caso.Mensagem.empty()) {
      EXPECT_EQ(dados.rfind(caso.Mensagem, 0), 0u) << dados;
    }
  }
  auto& c = C->WebService().CancelaNFSe;
  EXPECT_EQ(c.RetCancelamento.DataHora, 0);
  Cancelar("", "");
  EXPECT_EQ(Erros(c), "X108 Número da NFSe não informado.\n");
}

// No city of the table names the system and its row has no address: an operation stops at the
// missing address.
TEST_F(ISSFortalezaTest, SemEnderecoNaoSai) {
  TZUReIniFile ini;
  ini.SetText("[9999999]\nHomRecepcionar=\n");
  C->P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
  auto& s = ConsultarSituacao();
  EXPECT_EQ(Erros(s),
            "X999 Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou "
            "Provedor.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
