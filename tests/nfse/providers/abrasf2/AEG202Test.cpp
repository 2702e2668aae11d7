// AEG 2.02 against the municipal stand-in: each message rebuilt under the root of its
// operation with MetodoInfo at its end, the keys escaped in it, validated and sent as it is;
// the answers' Resultado elements read as errors.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Runs operations of one provider row against a scripted server and compares the text the provider
// returns with the request the server received. The first test walks a table: it selects the row,
// queues an empty answer, runs the operation, then checks the message, its SOAP envelope and the
// saved files against expectations built by the two helpers below. The second reads the error list
// after failing answers and blank keys. The answer has to be queued before the operation runs, and
// the request read after it.
const std::string kNsAEG = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

// Builds the expected block from the same test keys the provider is given, so it can be compared
// as text. The argument is the name of the message's root element, not the SOAP operation: the
// synchronous batch passes EnviarLoteRpsSincronoEnvio, not RecepcionarLoteRpsSincrono.
std::string MetodoInfo(const std::string& metodo) {
  return "<MetodoInfo><Seguranca><ChaveAcesso>" + EscaparValorXml(kChaveAcessoTeste) +
         "</ChaveAcesso><ChaveAutorizacao>" + EscaparValorXml(kChaveAutorizTeste) +
         "</ChaveAutorizacao></Seguranca><Versao><VersaoNumero>2.02</VersaoNumero><VersaoMetodo>" + metodo +
         "</VersaoMetodo></Versao></MetodoInfo>";
}

// The document goes into the return element unescaped, as child elements, so it must be
// well-formed XML by itself.
std::string RespostaAEG(const std::string& operacao, const std::string& documento) {
  return "<ns:" + operacao + "Response xmlns:ns=\"" + kNsAEG + "\"><return>" + documento + "</return></ns:" + operacao +
         "Response>";
}

class AEG202 : public TTesteCredenciais {
protected:
  void SetUp() override { Usar(TClasseAbrasf2::TZUReNFSeProviderAEG202); }
};

TEST_F(AEG202, CadaMensagemComMetodoInfoNaRaizDaOperacao) {
  const struct {
    const char* Nome;
    // Returns the message by value, so the text outlives the response object it was read from.
    std::function<std::string(AEG202&)> Executar;
    const char* Operacao;
    const char* Raiz;
    // Only a prefix is compared. The cancellation's stops inside the Id, after the CNPJ digits
    // 11222333000181 and the registration 12345.
    std::string Conteudo;  // what follows the new root's start tag, up to MetodoInfo
  } casos[] = {
      {"lote síncrono", [](AEG202& t) { return t.Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio; },
       "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio",
       "<LoteRps xmlns=\"" + std::string(kNamespaceAbrasf2) + "\" Id=\"Lote_15\" versao=\"2.02\"><NumeroLote>15"},
      {"faixa", [](AEG202& t) { return t.ConsultarNFSe(TtpConsulta::tcPorFaixa).ArquivoEnvio; },
       "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaEnvio",
       "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
       "</Prestador><Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>9</NumeroNfseFinal></Faixa>"
       "<Pagina>1</Pagina>"},
      {"cancelamento", [](AEG202& t) { return t.Cancelar().ArquivoEnvio; }, "CancelarNfse", "CancelarNfseEnvio",
       "<Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderAEG202);
    // The validated message is the message sent: AEG's schema describes MetodoInfo, the ABRASF
    // one does not, so this run checks the family's part apart.
    Responder(RespostaAEG(caso.Operacao, "<DocumentElement/>"));
    const std::string envio = caso.Executar(*this);
    const std::string inicio = "<" + std::string(caso.Raiz) + " xmlns=\"" + kNamespaceAbrasf2 + "\">";
    EXPECT_TRUE(envio.starts_with(inicio + caso.Conteudo)) << envio;
    EXPECT_TRUE(envio.ends_with(MetodoInfo(caso.Raiz) + "</" + caso.Raiz + ">")) << envio;
    // With no signature in the message, cutting MetodoInfo out below leaves no digest to break.
    EXPECT_EQ(envio.find("<Signature"), std::string::npos);
    EXPECT_EQ(ErrosDeForma(envio), "");
    // A block differing by one character would not be found here, would stay in the message and
    // would fail the schema check.
    const std::string familia = StringReplace(envio, MetodoInfo(caso.Raiz), "");
    // The range query skips the schema, so its expected prefix above spells out the whole content
    // as far as Pagina.
    if (std::string(caso.Raiz) != "ConsultarNfsePorFaixaEnvio") {
      EXPECT_EQ(ErrosDeSchema(familia, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.02/nfse_v2_02.xsd")), "");
    }
    const auto pedido = Pedido();
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsAEG + "#" + caso.Operacao);
    const std::string elemento = "<urn:" + std::string(caso.Operacao) + " xmlns:urn=\"" + kNsAEG + "\"><nfseDadosMsg>";
    // The message travels as text, so an ampersand in a key, already escaped in the message, is
    // escaped a second time in the body.
    EXPECT_NE(pedido.Body.find(elemento + EscaparValorXml(envio) + "</nfseDadosMsg></urn:" + caso.Operacao + ">"),
              std::string::npos)
        << pedido.Body;
    EXPECT_EQ(Dentro(pedido.Body, "nfseDadosMsg"), envio);
    // No header message goes along with the data for this system.
    EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
}

TEST_F(AEG202, ResultadosComoErrosEChavesExigidas) {
  Responder(RespostaAEG("RecepcionarLoteRpsSincrono",
                        "<DocumentElement><Resultado><ResultadoCodigo>E10</ResultadoCodigo><ResultadoErro>Primeiro"
                        "</ResultadoErro></Resultado><Resultado><ResultadoCodigo>L000</ResultadoCodigo><ResultadoErro>"
                        "Segundo</ResultadoErro></Resultado></DocumentElement>"));
  EXPECT_TRUE(SemCertificado);
  const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono);
  // More errors may follow the two scripted ones; the assertion stops the test before index 1 is
  // read from a shorter list.
  ASSERT_GE(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E10");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Primeiro");
  EXPECT_EQ(r.Erros.Items(1)->Codigo, "L000");
  EXPECT_EQ(r.Erros.Items(1)->Descricao, "Segundo");
  EXPECT_EQ(r.Erros.Items(1)->Correcao, "");
  // L000 counts as an error like E10: no code in a Resultado is turned into an alert here.
  EXPECT_EQ(r.Alertas.Count(), 0);
  EXPECT_FALSE(r.Sucesso);

  // An HTML page is one error with its words.
  Usar(TClasseAbrasf2::TZUReNFSeProviderAEG202);
  // Set on the server directly because this answer is a bare page of type text/html, with no SOAP
  // envelope around it.
  Servidor->SetAnswers(
      {tarvo::teste::TScriptedAnswer::Text("<html><body><h1>Servidor fora do ar</h1></body></html>", "text/html")});
  const TNFSeEmiteResponse& l = Emitir(TmodoEnvio::meLoteAssincrono);
  ASSERT_EQ(l.Erros.Count(), 1);
  EXPECT_NE(l.Erros.Items(0)->Descricao.find("fora"), std::string::npos) << l.Erros.Items(0)->Descricao;

  // Without a key nothing is built or sent.
  for (auto chave : {&TEmitenteConfNFSe::WSChaveAcesso, &TEmitenteConfNFSe::WSChaveAutoriz}) {
    Usar(TClasseAbrasf2::TZUReNFSeProviderAEG202);
    // The pointer to member blanks one key per pass while the other keeps its value, so X124 can
    // only come from the access key and X125 from the authorisation key.
    C->Configuracoes().Geral().Emitente().*chave = "";
    const TNFSeEmiteResponse& e = Emitir(TmodoEnvio::meLoteSincrono);
    ASSERT_EQ(e.Erros.Count(), 1);
    EXPECT_EQ(e.Erros.Items(0)->Codigo, chave == &TEmitenteConfNFSe::WSChaveAcesso ? "X124" : "X125");
    EXPECT_TRUE(e.ArquivoEnvio.empty());
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
