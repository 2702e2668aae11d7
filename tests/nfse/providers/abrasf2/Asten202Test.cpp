// Asten 2.02 against the municipal stand-in: the authorisation key as a Token, escaped, in every
// identification of the issuer, the messages signed as sent, and the operations' parameters
// element.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Sends the operations through one provider row and checks where the issuer's token lands, that
// signatures still verify with it inside the signed element, and how the request wraps header and
// message. The first test does this from a table, one operation per entry; the second covers the
// RPS writer, the cancellation's Id, the test send, the services-taken query and a blank key. The
// row is selected again before each new scenario, which the zero request counts below depend on.
// The namespace ends in a slash, so the SOAP action is simply namespace plus operation.
const std::string kNsAsten = std::string(TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2) + "/";
// Expected fragments join this text and the token with nothing between them, so they also pin the
// token's place directly after the registration.
const std::string kIdentAsten =
    "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>";
const std::string kTokenAsten = "<Token>" + EscaparValorXml(kChaveAutorizTeste) + "</Token>";

class Asten202 : public TTesteCredenciais {
protected:
  void SetUp() override { Usar(TClasseAbrasf2::TZUReNFSeProviderAsten202); }
};

// The fragments cover the three shapes of the identification: inside the batch, inside a Prestador
// element and inside the cancellation request.
TEST_F(Asten202, TokenEmCadaIdentificacaoDoPrestador) {
  EXPECT_TRUE(SemCertificado);
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Operacao;
    std::string Trecho;
    // Null for the queries, which have no signature to verify.
    const char* Assinado;  // the element whose signature holds; the lot's is the root's child
  } casos[] = {
      {"lote síncrono", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio; },
       "RecepcionarLoteRpsSincrono", "<NumeroLote>15</NumeroLote>" + kIdentAsten + kTokenAsten + "<QuantidadeRps>1",
       "LoteRps"},
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; }, "ConsultarLoteRps",
       "<Prestador>" + kIdentAsten + kTokenAsten + "</Prestador><Protocolo>P1</Protocolo></ConsultarLoteRpsEnvio>",
       nullptr},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; }, "ConsultarNfsePorRps",
       "</IdentificacaoRps><Prestador>" + kIdentAsten + kTokenAsten + "</Prestador></ConsultarNfseRpsEnvio>", nullptr},
      {"faixa", [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcPorFaixa).ArquivoEnvio; },
       "ConsultarNfsePorFaixa", "<Prestador>" + kIdentAsten + kTokenAsten + "</Prestador><Faixa>", nullptr},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "CancelarNfse",
       "<Numero>10</Numero>" + kIdentAsten + kTokenAsten + "<CodigoMunicipio>", "InfPedidoCancelamento"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderAsten202);
    // An answer with no useful content is enough, because only the request is examined; errors
    // read from it are ignored.
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    EXPECT_EQ(ErrosDeForma(envio), "");
    if (caso.Assinado) {
      // The comparison with std::string compares text, not pointers. It is true only for the
      // batch, whose signature is a child of the root; the cancellation's lies deeper, so there
      // the first signature found is verified. The token is inside the signed element, so adding
      // it after signing would break the digest.
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.Assinado, caso.Assinado == std::string("LoteRps")), "");
    }
    const auto pedido = Pedido();
    const std::string op = caso.Operacao;
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsAsten + op);
    // The header comes from the provider's own configuration, so this checks that it is escaped
    // and placed correctly, not what it says.
    EXPECT_NE(pedido.Body.find("<nfse:" + op + " xmlns:nfse=\"" + kNsAsten + "\"><parameters><nfseCabecMsg>" +
                               EscaparValorXml(P().ConfigMsgDados().DadosCabecalho) +
                               "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml(envio) +
                               "</nfseDadosMsg></parameters></nfse:" + op + ">"),
              std::string::npos)
        << pedido.Body;
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
}

TEST_F(Asten202, RpsCancelamentoEServicosTomados) {
  // The RPS's issuer carries the token too, escaped by the writer.
  Notas().New()->NFSe() = NotaMinimaAbrasf2();
  // Generates the note's XML without sending it. This identification has no registration, so the
  // token follows CpfCnpj directly; the quotation mark in the key stays as it is, which XML allows
  // in element text.
  const std::string rps = Notas().Items(0)->GerarXML();
  EXPECT_NE(rps.find("<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><Token>Au&lt;to&amp;riz\"7</Token>"
                     "</Prestador>"),
            std::string::npos)
      << rps;

  // The cancellation's InfPedidoCancelamento: the Id and no namespace of its own.
  Usar(TClasseAbrasf2::TZUReNFSeProviderAsten202);
  Responder("<r/>");
  const std::string cancelamento = Cancelar().ArquivoEnvio;
  // The Id is Canc_, the CNPJ digits, the registration 12345 and the note number 10. The bracket
  // right after the closing quote proves that no namespace declaration follows.
  EXPECT_NE(cancelamento.find("<Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345" + std::string("10\">")),
            std::string::npos)
      << cancelamento;

  // The test send is the single-element form; the system offers no such call.
  Usar(TClasseAbrasf2::TZUReNFSeProviderAsten202);
  const TNFSeEmiteResponse& t = Emitir(TmodoEnvio::meTeste);
  // The RPS sits directly under the root, with no LoteRps around it.
  EXPECT_TRUE(t.ArquivoEnvio.starts_with("<EnviarLoteRpsEnvio xmlns=\"" + std::string(kNamespaceAbrasf2) + "\"><Rps>"))
      << t.ArquivoEnvio;
  ASSERT_EQ(t.Erros.Count(), 1);
  EXPECT_EQ(t.Erros.Items(0)->Codigo, "X999");
  // The message was built, as checked above, yet the error X999 stops it before the network.
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // Services taken: the token ends the provider among the filters, never the consulting party.
  for (const bool comPrestador : {false, true}) {
    SCOPED_TRACE(comPrestador);
    Usar(TClasseAbrasf2::TZUReNFSeProviderAsten202);
    Responder("<r/>");
    // The response object also carries the query's input, so the filters are set after Clear,
    // which would otherwise wipe them.
    TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcServicoTomado;
    r.InfConsultaNFSe.NumeroIniNFSe = "7";
    r.InfConsultaNFSe.Pagina = 2;
    if (comPrestador) r.InfConsultaNFSe.CNPJPrestador = "99888777000166";
    P().ConsultaNFSe();
    const std::string& envio = r.ArquivoEnvio;
    EXPECT_NE(envio.find("<Consulente>" + kIdentAsten + "</Consulente>"), std::string::npos) << envio;
    // Comparing two booleans checks both directions: with no provider filter there must be no
    // token at all, even though the key is configured.
    EXPECT_EQ(envio.find("<Token>") != std::string::npos, comPrestador) << envio;
    if (comPrestador) {
      EXPECT_NE(envio.find("<Cnpj>99888777000166</Cnpj></CpfCnpj>" + kTokenAsten + "</Prestador>"), std::string::npos)
          << envio;
    }
    // The page stays the last element, so the token is not simply appended to the message.
    EXPECT_TRUE(envio.ends_with("<Pagina>2</Pagina></ConsultarNfseServicoTomadoEnvio>")) << envio;
  }
  // Without the key nothing is sent.
  Usar(TClasseAbrasf2::TZUReNFSeProviderAsten202);
  C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "";
  const TNFSeConsultaLoteRpsResponse& l = ConsultarLote();
  ASSERT_EQ(l.Erros.Count(), 1);
  EXPECT_EQ(l.Erros.Items(0)->Codigo, "X125");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
