// Giap101 against the municipal stand-in: the signed v03 batch posted bare with Giap's two
// headers, valid under the shared v03 schema and verified by xmlsec1; a note issued rebuilt as
// its CompNfse with the RPS's own date; a refused note's plain message as one error of its
// status; and no situation query to poll.

#include "dfe/base/DateTime.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kChaveGiap101 = "CHAVE-GIAP101-77";

class Giap101Test : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {
    UsarLinha(TClasseAbrasf1::TZUReNFSeProviderGiap101);
    EXPECT_FALSE(C->P().ConfigGeral().UseCertificateHTTP);
    C->P().ConfigGeral().UseCertificateHTTP = true;  // the stand-in asks every client for one
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = kChaveGiap101;
  }
  static TScriptedAnswer Resposta(const std::string& corpo) {
    return TScriptedAnswer::Text(corpo, "application/xml");
  }
};

TEST_F(Giap101Test, LoteAssinadoEmitidoComoCompNfse) {
  NovaNotaDaFamilia(false, "1");
  Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
  Notas().Items(0)->NFSe().DataEmissaoRps = EncodeDateTime(2026, 3, 9, 8, 0, 0);
  Responder({Resposta("<nfeResposta><notaFiscal><numeroNota>901</numeroNota><codigoVerificacao>CV9"
                      "</codigoVerificacao><statusEmissao>200</statusEmissao><link>https://giap.example/n</link>"
                      "<numeroRps>1</numeroRps></notaFiscal></nfeResposta>")});
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_EQ(Erros(r), "");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto pedido = Servidor->Request(0);
  EXPECT_EQ(pedido.Header("Authorization").value_or("(ausente)"),
            C->Configuracoes().Geral().Emitente().InscMun + "-" + kChaveGiap101);
  EXPECT_EQ(pedido.Header("postman-token").value_or("(ausente)"), kChaveGiap101);
  // The batch is the body, as signed.
  EXPECT_EQ(pedido.Body, r.ArquivoEnvio);
  EXPECT_EQ(pedido.Body.find("<ns3:EnviarLoteRpsEnvio"), 0u) << pedido.Body;
  EXPECT_EQ(ErrosDeSchema(pedido.Body, XsdGinfes("servico_enviar_lote_rps_envio_v03.xsd")), "");
  EXPECT_EQ(VerificarAssinatura(pedido.Body, "//*[local-name()='Signature']", "Id",
                                {kNsGinfes + "servico_enviar_lote_rps_envio_v03.xsd:LoteRps"}),
            "");
  const std::string nfse = Notas().Items(0)->XmlNfse();
  EXPECT_NE(nfse.find("CompNfse"), std::string::npos) << nfse;
  EXPECT_NE(nfse.find("<ns4:Numero>901</ns4:Numero><ns4:CodigoVerificacao>CV9</ns4:CodigoVerificacao>"),
            std::string::npos)
      << nfse;
  EXPECT_NE(nfse.find("DataEmissaoRps>2026-03-09T08:00:00<"), std::string::npos) << nfse;
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
}

TEST_F(Giap101Test, NotaRecusadaComMensagemEmTexto) {
  NovaNotaDaFamilia(false, "1");
  Responder({Resposta("<nfeResposta><notaFiscal><statusEmissao>500</statusEmissao><messages>Inscrição inválida"
                      "</messages><numeroRps>1</numeroRps></notaFiscal></nfeResposta>")});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "500");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Inscrição inválida");
  EXPECT_EQ(Notas().Items(0)->XmlNfse(), "");
}

TEST_F(Giap101Test, SemConsultaDeSituacaoParaAguardar) {
  const TConfigGeral& g = C->P().ConfigGeral();
  EXPECT_FALSE(g.ConsultaSitLote);
  EXPECT_FALSE(g.ConsultaLote);
  EXPECT_FALSE(g.ServicosDisponibilizados.ConsultarSituacao);
  EXPECT_EQ(g.QuebradeLinha, "\\n");
}

}  // namespace
}  // namespace tarvo::nfse::teste
