// ISSSalvador, Lexsom and MetropolisWeb against the municipal stand-in: the family's messages in
// each system's wrapping (ISSSalvador's CDATA under its contracts' actions, Lexsom's markup in
// xml, MetropolisWeb's escaped header and message), ISSSalvador's RPS Id, whole values and
// receipt date and its refused cancellation, MetropolisWeb's line break.

#include "dfe/base/DateTime.h"
#include "nfse/providers/abrasf1/SistemasAbrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;

class ISSSalvadorLexsomMetropolisWebTest : public SistemaAbrasf1Test {};

// Every operation of each system, as the system receives it; ISSSalvador cancels nothing.
TEST_F(ISSSalvadorLexsomMetropolisWebTest, PedidosDeCadaSistema) {
  const struct {
    C1 Classe;
    const char* Golden;
    std::size_t Pedidos;
    bool CertificadoCliente;
  } casos[] = {
      {C1::TZUReNFSeProviderISSSalvador, "isssalvador.txt", 5, true},
      {C1::TZUReNFSeProviderLexsom, "lexsom.txt", 6, false},
      {C1::TZUReNFSeProviderMetropolisWeb, "metropolisweb.txt", 6, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Golden);
    EXPECT_EQ(LinhaDaClasse(ProvedoresAbrasf1(), caso.Classe)->UseCertificateHTTP.value_or(true),
              caso.CertificadoCliente);
    NovoNaLinha(caso.Classe);
    const auto reqs = TodasAsOperacoes();
    ASSERT_EQ(reqs.size(), caso.Pedidos);
    ConferirGoldenDasOperacoes(reqs, caso.Golden);
  }
}

// The batch of each system is the family's, valid under the general schema, with its RPS and
// itself signed as the row says; the cancellation signed where the system cancels.
TEST_F(ISSSalvadorLexsomMetropolisWebTest, LoteValidoEAssinado) {
  const struct {
    C1 Classe;
    bool RpsAssinado;
  } casos[] = {
      {C1::TZUReNFSeProviderISSSalvador, true},
      {C1::TZUReNFSeProviderLexsom, false},
      {C1::TZUReNFSeProviderMetropolisWeb, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.Classe));
    NovoNaLinha(caso.Classe, "abrasf-1.00");
    NovaNota(Notas(), "1");
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    auto& r = Emitir("7");
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const std::string& lote = r.ArquivoEnvio;
    EXPECT_EQ(ConferirSchema(lote, Xsd()), "");
    EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']"), "");
    EXPECT_EQ(lote.find("</InfRps><Signature") != std::string::npos, caso.RpsAssinado) << lote;
    if (caso.RpsAssinado) {
      EXPECT_EQ(VerificarAssinatura(lote, "//*[local-name()='Rps']/*[local-name()='Signature']"), "");
    }
    if (caso.Classe == C1::TZUReNFSeProviderISSSalvador) continue;
    // The cancellation is signed in its Pedido, which the general schema has no place for.
    C->P().ConfigSchemas().Validar = false;
    Servidor->ClearRequests();
    auto& c = Cancelar("45", "1");
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(c);
    EXPECT_EQ(VerificarAssinatura(c.ArquivoEnvio, "//*[local-name()='Pedido']/*[local-name()='Signature']"), "");
  }
}

// ISSSalvador: the RPS Id from the number's digits alone; every value written, zero or not, a
// whole one without its decimals.
TEST_F(ISSSalvadorLexsomMetropolisWebTest, ISSSalvadorIdEValores) {
  NovoNaLinha(C1::TZUReNFSeProviderISSSalvador);
  NovaNota(Notas(), "A-15");
  TValores& v = Notas().Items(0)->NFSe().Servico.Valores;
  v.ValorIss = 2.5;
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Emitir("7");
  const std::string& lote = r.ArquivoEnvio;
  EXPECT_NE(lote.find("<InfRps id=\"rps15\">"), std::string::npos) << lote;
  EXPECT_NE(lote.find("<Valores><ValorServicos>100</ValorServicos><ValorDeducoes>0</ValorDeducoes><ValorPis>0"
                      "</ValorPis><ValorCofins>0</ValorCofins><ValorIr>0</ValorIr><ValorCsll>0</ValorCsll><IssRetido>"
                      "2</IssRetido><ValorIss>2.50</ValorIss><ValorIssRetido>0</ValorIssRetido><OutrasRetencoes>0"
                      "</OutrasRetencoes><DescontoIncondicionado>0</DescontoIncondicionado><DescontoCondicionado>0"
                      "</DescontoCondicionado></Valores><ItemListaServico>0101</ItemListaServico>"),
            std::string::npos)
      << lote;
}

// ISSSalvador: the receipt dated day/month/year; a cancellation refused with nothing sent.
TEST_F(ISSSalvadorLexsomMetropolisWebTest, ISSSalvadorDataDoReciboECancelamentoRecusado) {
  NovoNaLinha(C1::TZUReNFSeProviderISSSalvador);
  EXPECT_FALSE(C->P().ConfigGeral().ServicosDisponibilizados.CancelarNfse);
  NovaNota(Notas(), "1");
  const std::string recibo = Mensagens("EnviarLoteRpsResposta",
                                       "<NumeroLote>7</NumeroLote><DataRecebimento>05/03/2024</DataRecebimento>"
                                       "<Protocolo>SSA-9</Protocolo>");
  Responder({TRespostaMunicipal::Soap11("<EnviarLoteRPSResponse xmlns=\"http://tempuri.test/\"><EnviarLoteRPSResult>" +
                                        EscaparValorXml(recibo) + "</EnviarLoteRPSResult></EnviarLoteRPSResponse>")});
  auto& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "SSA-9");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2024-03-05 00:00");

  Servidor->ClearRequests();
  auto& c = Cancelar("45", "1");
  EXPECT_EQ(Erros(c), "X001 Serviço não implementado pelo Provedor.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  EXPECT_EQ(C->Status(), TStatusZUReNFSe::stNFSeIdle);
}

// MetropolisWeb: a line break of the description goes as the system's marker "&#xd;", a text
// of the message; read back, the note has its line break again.
TEST_F(ISSSalvadorLexsomMetropolisWebTest, MetropolisWebQuebraDeLinha) {
  NovoNaLinha(C1::TZUReNFSeProviderMetropolisWeb);
  NovaNota(Notas(), "1");
  Notas().Items(0)->NFSe().Servico.Discriminacao = "Linha 1\nLinha 2";
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Emitir("7");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  EXPECT_NE(r.ArquivoEnvio.find("<Discriminacao>Linha 1&amp;#xd;Linha 2</Discriminacao>"), std::string::npos)
      << r.ArquivoEnvio;
  EXPECT_NE(Servidor->Request(0).Body.find("Linha 1&amp;amp;#xd;Linha 2"), std::string::npos);
  TNFSe lida;
  TtpXML tipo{};
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(Notas().Items(0)->XmlRps(), lida, tipo, tratado));
  EXPECT_EQ(lida.Servico.Discriminacao, "Linha 1\r\nLinha 2");
}

}  // namespace
}  // namespace tarvo::nfse::teste
