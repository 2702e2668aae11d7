// ISSNet 1.00 against the municipal stand-in: each operation in the service namespace with the
// message escaped, behind its declaration, inside xml; every message valid under both shared
// editions of the system's schema set (the current one corrected at run time), the issuer in
// CpfCnpj before the batch is signed, and the cancellation built in the form it is sent in, so
// the signatures of the batch and of the cancellation verify over what leaves.

#include <fstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "nfse/providers/abrasf1/SchemasISSNetTestSupport.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSNet.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsISSNet = TZUReNFSeProviderISSNet::NameSpaceBase;

// The system's answer: the message escaped under the operation's result element.
TScriptedAnswer RespostaISSNet(const std::string& operacao, const std::string& mensagem) {
  return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"http://nfse.teste/ws\"><" + operacao +
                                    "Result>" + EscaparValorXml(mensagem) + "</" + operacao + "Result></" + operacao +
                                    "Response>");
}

class ISSNetTest : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProviderISSNet);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(fs::path(XsdISSNetAnterior("tipos_complexos.xsd")).parent_path().string());
  }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // An RPS of the system's types: a nature among its six, a taker with an address.
  void NovaNotaISSNet(const std::string& numero) {
    NovaNota(Notas(), numero);
    TNFSe& n = Notas().Items(Notas().Count() - 1)->NFSe();
    n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
    n.Servico.Valores.Aliquota = 5;
    n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
    n.Tomador.RazaoSocial = "Tomador & Filhos";
    n.Tomador.Endereco.Endereco = "Rua A";
    n.Tomador.Endereco.CodigoMunicipio = "3550308";
    n.Tomador.Endereco.UF = "SP";
  }
};

TEST_F(ISSNetTest, CadaOperacaoComoOSistemaAEspera) {
  const TSchemasISSNetAtuais atuais;
  const struct {
    const char* Nome;
    std::function<TNFSeWebserviceResponse&()> Executar;
    const char* Operacao;
    const char* Schema;
    const char* Golden;
  } casos[] = {
      {"lote",
       [this]() -> TNFSeWebserviceResponse& {
         NovaNotaISSNet("1");
         NovaNotaISSNet("2");
         return Emitir("7");
       },
       "RecepcionarLoteRps", "servico_enviar_lote_rps_envio.xsd", "issnet-enviar-lote.txt"},
      {"situação", [this]() -> TNFSeWebserviceResponse& { return ConsultarSituacao(); }, "ConsultaSituacaoLoteRPS",
       "servico_consultar_situacao_lote_rps_envio.xsd", "issnet-consultar-situacao.txt"},
      {"lote consultado", [this]() -> TNFSeWebserviceResponse& { return ConsultarLote(); }, "ConsultarLoteRps",
       "servico_consultar_lote_rps_envio.xsd", "issnet-consultar-lote.txt"},
      {"rps", [this]() -> TNFSeWebserviceResponse& { return ConsultarRps("15"); }, "ConsultarNFSePorRPS",
       "servico_consultar_nfse_rps_envio.xsd", "issnet-consultar-nfse-rps.txt"},
      {"nfse",
       [this]() -> TNFSeWebserviceResponse& {
         return ConsultarNFSe([](TInfConsultaNFSe& i) {
           i.NumeroIniNFSe = "55";
           i.DataInicial = EncodeDate(2026, 3, 1);
           i.DataFinal = EncodeDate(2026, 3, 31);
         });
       },
       "ConsultarNfse", "servico_consultar_nfse_envio.xsd", "issnet-consultar-nfse.txt"},
      {"cancelamento", [this]() -> TNFSeWebserviceResponse& { return Cancelar("123", "2"); }, "CancelarNfse",
       "servico_cancelar_nfse_envio.xsd", "issnet-cancelar.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(fs::path(XsdISSNetAnterior("tipos_complexos.xsd")).parent_path().string());
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    TNFSeWebserviceResponse& r = caso.Executar();
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const auto pedido = Servidor->Request(0);
    ConferirGolden(pedido, caso.Golden);
    const std::string op = caso.Operacao;
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "http://nfse.teste/ws/" + op);
    EXPECT_NE(pedido.Body.find("<" + op + " xmlns=\"http://nfse.teste/ws\"><xml>&lt;?xml version=&quot;1.0&quot; "
                                        "encoding=&quot;UTF-8&quot;?&gt;&lt;"),
              std::string::npos)
        << pedido.Body;
    // What went is what was checked and signed.
    const std::string dados = ArgumentoDoPedido(pedido, "xml");
    EXPECT_EQ(RemoverDeclaracaoXml(dados), RemoverDeclaracaoXml(r.ArquivoEnvio));
    EXPECT_EQ(ErrosDeSchema(dados, XsdISSNetAnterior(caso.Schema)), "");
    EXPECT_EQ(ErrosDeSchema(dados, atuais.Xsd(caso.Schema)), "");
  }
}

// The issuer goes in CpfCnpj in the batch and in every Prestador, so nothing is rewritten once
// signed: the batch's signature and the cancellation's, over the whole request, verify as sent;
// the cancellation's root declares the three prefixes and holds a Pedido without declarations.
TEST_F(ISSNetTest, AssinaturasDoQueVai) {
  NovaNotaISSNet("1");
  Responder({TRespostaMunicipal::Soap11("<r/>"), TRespostaMunicipal::Soap11("<r/>")});
  Emitir("7");
  Cancelar("123", "2");
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const std::string lote = ArgumentoDoPedido(Servidor->Request(0), "xml");
  EXPECT_NE(lote.find("<tc:NumeroLote>7</tc:NumeroLote><tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj></tc:CpfCnpj>"
                      "<tc:InscricaoMunicipal>12345</tc:InscricaoMunicipal>"),
            std::string::npos)
      << lote;
  EXPECT_NE(lote.find("<tc:Prestador><tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj></tc:CpfCnpj>"), std::string::npos)
      << lote;
  EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']", "Id", {}), "");
  const std::string cancelamento = ArgumentoDoPedido(Servidor->Request(1), "xml");
  EXPECT_NE(cancelamento.find("<p1:CancelarNfseEnvio xmlns:ts=\"" + kNsISSNet + "tipos_simples.xsd\" xmlns:tc=\"" +
                              kNsISSNet + "tipos_complexos.xsd\" xmlns:p1=\"" + kNsISSNet +
                              "servico_cancelar_nfse_envio.xsd\"><Pedido><tc:InfPedidoCancelamento>"),
            std::string::npos)
      << cancelamento;
  EXPECT_EQ(VerificarAssinatura(cancelamento, "//*[local-name()='Signature']", "Id", {}), "");
}

// The answer escaped under the result element, read once: the protocol of the batch and the
// system's messages.
TEST_F(ISSNetTest, RespostaSobOResultado) {
  NovaNotaISSNet("1");
  Responder({RespostaISSNet("RecepcionarLoteRps",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EnviarLoteRpsResposta xmlns=\"" + kNsISSNet +
                                "servico_enviar_lote_rps_resposta.xsd\">\n  <NumeroLote>7</NumeroLote><Protocolo>P-77"
                                "</Protocolo></EnviarLoteRpsResposta>"),
             RespostaISSNet("ConsultaSituacaoLoteRPS",
                            "<ConsultarSituacaoLoteRpsResposta><ListaMensagemRetorno>" +
                                Mensagem("E4", "Lote P&amp;D não encontrado") +
                                "</ListaMensagemRetorno></ConsultarSituacaoLoteRpsResposta>")});
  auto& e = Emitir("7");
  EXPECT_EQ(e.Protocolo, "P-77") << Erros(e);
  auto& s = ConsultarSituacao();
  ASSERT_EQ(s.Erros.Count(), 1) << Erros(s);
  EXPECT_EQ(s.Erros.Items(0)->Descricao, "Lote P&D não encontrado");
}

// A note returned in the system's types prefix is read and stored in the namespaces it came in.
TEST_F(ISSNetTest, NotaRetornadaNoPrefixoDosTipos) {
  NovaNotaISSNet("1");
  const std::string tc = kNsISSNet + "tipos_complexos.xsd";
  Responder({RespostaISSNet(
      "ConsultarLoteRps",
      "<ConsultarLoteRpsResposta xmlns=\"" + kNsISSNet + "servico_consultar_lote_rps_resposta.xsd\" xmlns:tc=\"" + tc +
          "\"><ListaNfse><CompNfse><tc:Nfse><tc:InfNfse><tc:Numero>901</tc:Numero><tc:CodigoVerificacao>AB12"
          "</tc:CodigoVerificacao><tc:DataEmissao>2026-03-10T14:06:00</tc:DataEmissao><tc:IdentificacaoRps><tc:Numero>1"
          "</tc:Numero><tc:Serie>A</tc:Serie><tc:Tipo>1</tc:Tipo></tc:IdentificacaoRps><tc:Servico><tc:Discriminacao>"
          "Servico &amp; suporte</tc:Discriminacao></tc:Servico></tc:InfNfse></tc:Nfse></CompNfse></ListaNfse>"
          "</ConsultarLoteRpsResposta>")});
  auto& r = ConsultarLote();
  EXPECT_EQ(Erros(r), "");
  EXPECT_EQ(r.NumeroNota, "901");
  const TNotaFiscal* nota = Notas().FindByNFSe("901");
  ASSERT_NE(nota, nullptr);
  EXPECT_EQ(nota->NFSe().CodigoVerificacao, "AB12");
  EXPECT_EQ(nota->NFSe().Servico.Discriminacao, "Servico & suporte");
  EXPECT_NE(nota->XmlNfseArmazenado().find("xmlns:tc=\"" + tc + "\""), std::string::npos) << nota->XmlNfseArmazenado();
}

// The link query has a namespace and a schema configured, but the 1.00 system offers none.
TEST_F(ISSNetTest, ConsultaDeLinkNaoOferecida) {
  auto& r = C->WebService().ConsultaLinkNFSe;
  r.Clear();
  r.InfConsultaLinkNFSe.NumeroNFSe = "10";
  r.InfConsultaLinkNFSe.Pagina = 1;
  EXPECT_THROW(C->P().ConsultaLinkNFSe(), EZUReDFeException);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
