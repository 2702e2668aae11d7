// Fiorilli 2.00 and Futurize 2.02 against the municipal stand-in: Fiorilli's message with the
// login escaped after it, what it signs by the component's and the city's choice, its lot
// number checked as digits and its answers' clean-up; Futurize's unit send and its batch under
// the asynchronous root.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderFiorilli200.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsFiorilli = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

class Fiorilli200 : public TTesteCredenciais {
protected:
  // The loops below also call this by hand at the start of a pass, so a case does not inherit the
  // previous one's request or notes.
  void SetUp() override { Usar(TClasseAbrasf2::TZUReNFSeProviderFiorilli200); }
};

// A Fiorilli provider whose city's Params are the test's.
class TFiorilliComParams : public TZUReNFSeProviderFiorilli200 {
public:
  using TZUReNFSeProviderFiorilli200::TZUReNFSeProviderFiorilli200;
  inline static std::string Params;
  void CarregarURL() override {
    // The base loads first and the test's Params go on top; in the other order the base's loading
    // could replace them.
    TZUReNFSeProviderFiorilli200::CarregarURL();
    ConfigGeral().Params().SetAsString(Params);
  }
};

// The city's Params count under taConfigProvedor alone: signing is then on unless Assinar is
// NaoAssinar. A different value, as in Assinar:Outro, leaves it on, and the bar separates one
// name:value pair from the next. Both explicit choices of the component, taAssinar included, are
// expected to leave the flags off.
TEST_F(Fiorilli200, AssinaturasPeloComponenteEPelaCidade) {
  const TProvedorNFSeInfo* linha = LinhaDaClasse(ProvedoresAbrasf2(), TClasseAbrasf2::TZUReNFSeProviderFiorilli200);
  // Fatal on purpose, since the row is dereferenced for each provider built below.
  ASSERT_NE(linha, nullptr);
  using TA = TAssinaturas;
  const struct {
    TA Assinaturas;
    const char* Params;
    bool Assina;
  } casos[] = {
      {TA::taConfigProvedor, "", true},
      {TA::taConfigProvedor, "Assinar:NaoAssinar", false},
      {TA::taConfigProvedor, "Assinar:Outro|AliasCidade:X", true},
      {TA::taAssinar, "", false},
      {TA::taNaoAssinar, "", false},
  };
  for (const auto& caso : casos) {
    // Three rows have empty Params, so the trace adds the enum's number to tell them apart.
    SCOPED_TRACE(std::string(caso.Params) + " " + std::to_string(static_cast<int>(caso.Assinaturas)));
    C->Configuracoes().Geral().SetAssinaturas(caso.Assinaturas);
    // The component's choice and the Params are both in place before the provider is built and
    // Configuracao works out the flags.
    TFiorilliComParams::Params = caso.Params;
    TFiorilliComParams p(C.get(), *linha);
    p.Configuracao();
    const TConfigAssinar& a = p.ConfigAssinar();
    // The six flags must move together; a mix of signed and unsigned messages fails.
    for (bool chave : {a.Rps, a.LoteRps, a.CancelarNFSe, a.RpsGerarNFSe, a.RpsSubstituirNFSe, a.SubstituirNFSe})
      EXPECT_EQ(chave, caso.Assina);
  }
}

TEST_F(Fiorilli200, MensagemComOLoginDepois) {
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Operacao;
    // Null where the message is expected to carry no signature to verify, as in the lot
    // consultation.
    const char* Assinado;
  } casos[] = {
      {"lote síncrono", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio; },
       "recepcionarLoteRpsSincrono", "LoteRps"},
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; }, "consultarLoteRps",
       nullptr},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "cancelarNfse",
       "InfPedidoCancelamento"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // A minimal well-formed answer is enough, because the assertions look at what was sent and not
    // at how the answer was read.
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    if (caso.Assinado) {
      // The std::string makes this a comparison of text; two plain char pointers would compare
      // addresses. The third argument is true for the lot and false for the cancellation.
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.Assinado, caso.Assinado == std::string("LoteRps")), "");
    }
    const auto pedido = Pedido();
    const std::string op = caso.Operacao;
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), op);
    EXPECT_NE(pedido.Body.find("xmlns:ws=\"" + kNsFiorilli + "\""), std::string::npos);
    // The message goes in unescaped as XML, and the login follows it inside the operation element.
    // ArquivoEnvio ends before the login, which is why the expected text is joined from the two
    // parts.
    EXPECT_NE(pedido.Body.find("<ws:" + op + ">" + envio + "<username>" + kUsuarioTeste + "</username><password>" +
                               EscaparValorXml(kSenhaTeste) + "</password></ws:" + op + ">"),
              std::string::npos)
        << pedido.Body;
    // The test password has characters that XML reserves, so a password pasted in without escaping
    // would break the body here.
    EXPECT_EQ(ErrosDeForma(pedido.Body), "");
    // An empty list means that no saved file holds the credentials, although the request just
    // checked does.
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
  // The lot against the system's published schema.
  SetUp();
  Validar("fiorilli-2.01", "nfse_v201.xsd");
  Responder("<r/>");
  const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono);
  EXPECT_EQ(ErrosDeSchema(r.ArquivoEnvio, tarvo::teste::SharedPath("schemas/nfse/fiorilli-2.01/nfse_v201.xsd")), "");
}

// The lot number is trimmed, must be digits and loses its leading zeros: 0042 between spaces goes
// out as 42, and 000 keeps one zero. The 14-digit case does not fit 32 bits and must come through
// unchanged. Empty, blank, 12a and -5 are refused.
TEST_F(Fiorilli200, NumeroDoLoteEmDigitos) {
  const struct {
    const char* Lote;
    const char* Enviado;  // empty: refused with X111
  } casos[] = {{" 0042 ", "42"}, {"0", "0"}, {"000", "0"}, {"98765432109876", "98765432109876"}, {"", ""},
               {"  ", ""},      {"12a", ""}, {"-5", ""}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Lote);
    SetUp();
    Responder("<r/>");
    // The emission is set up by hand instead of through Emitir, because NumeroLote is the value
    // under test. Clear comes before the fields are filled, so it cannot wipe them.
    Notas().New()->NFSe() = NotaMinimaAbrasf2();
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = caso.Lote;
    r.ModoEnvio = TmodoEnvio::meLoteSincrono;
    P().Emite();
    // Tests the first character: an empty expected text marks a refusal, which must happen before
    // any request leaves.
    if (!*caso.Enviado) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, "X111");
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    // Both tags are part of the search, so a number sent as 0042 would not pass for 42.
    EXPECT_NE(r.ArquivoEnvio.find(std::string("<NumeroLote>") + caso.Enviado + "</NumeroLote>"), std::string::npos)
        << r.ArquivoEnvio;
    EXPECT_EQ(Servidor->RequestCount(), 1u);
  }
}

TEST_F(Fiorilli200, LimpezaDaResposta) {
  // The answer mixes what the clean-up has to handle: prefixed elements, a numeric character
  // reference, an escaped ampersand and a raw CR LF inside the message text.
  Responder("<ns2:consultarLoteRpsResponse xmlns:ns2=\"" + kNsFiorilli + "\"><ns2:ConsultarLoteRpsResposta xmlns=\"" +
            kNamespaceAbrasf2 +
            "\"><ns2:ListaMensagemRetorno><ns2:MensagemRetorno><ns2:Codigo>E4</ns2:Codigo><ns2:Mensagem>Servi&#231;o "
            "A &amp; B\r\nsegunda linha</ns2:Mensagem></ns2:MensagemRetorno></ns2:ListaMensagemRetorno>"
            "</ns2:ConsultarLoteRpsResposta></ns2:consultarLoteRpsResponse>");
  const TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  // Starts as a visible marker, so a missing E4 fails with a readable value. The loop looks for
  // the code rather than a position, as other errors may stand beside it.
  std::string lida = "(ausente)";
  for (int i = 0; i < r.Erros.Count(); ++i)
    if (r.Erros.Items(i)->Codigo == "E4") lida = r.Erros.Items(i)->Descricao;
  // The CR LF arrives as four literal characters, backslash s backslash n, which is the provider's
  // QuebradeLinha checked next; the reference becomes ç and the entity a plain ampersand.
  EXPECT_EQ(lida, "Serviço A & B\\s\\nsegunda linha");
  EXPECT_EQ(P().ConfigGeral().QuebradeLinha, "\\s\\n");
}

using Futurize202 = TTesteCredenciais;

TEST_F(Futurize202, UnitarioEBatchNaRaizAssincrona) {
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    const char* Operacao;
    // The trailing space is part of the check: it rules out EnviarLoteRpsSincronoEnvio as the
    // batch's root, although the operation called is the synchronous one.
    const char* Raiz;
  } casos[] = {
      {"automático", TmodoEnvio::meAutomatico, "GerarNfse", "<GerarNfseEnvio "},
      {"lote síncrono", TmodoEnvio::meLoteSincrono, "RecepcionarLoteRpsSincrono", "<EnviarLoteRpsEnvio "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderFuturize202);
    EXPECT_TRUE(SemCertificado);
    Validar("abrasf-2.02", "nfse_v2_02.xsd");
    Responder("<r/>");
    const std::string envio = Emitir(caso.Modo).ArquivoEnvio;
    EXPECT_TRUE(envio.starts_with(caso.Raiz)) << envio;
    EXPECT_EQ(ErrosDeSchema(envio, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.02/nfse_v2_02.xsd")), "");
    // In both modes the signature verified is the one on the RPS declaration, inside the batch as
    // well.
    EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "InfDeclaracaoPrestacaoServico"), "");
    const auto pedido = Pedido();
    const std::string op = caso.Operacao;
    // The action is the namespace, a slash and the operation, whereas Fiorilli above sends the
    // bare operation name.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsFiorilli + "/" + op);
    // Header and message travel as escaped text in two unprefixed elements, and the wrapper is the
    // operation name with Request added.
    EXPECT_NE(pedido.Body.find("<nfse:" + op + "Request><nfseCabecMsg>" +
                               EscaparValorXml(P().ConfigMsgDados().DadosCabecalho) + "</nfseCabecMsg><nfseDadosMsg>" +
                               EscaparValorXml(envio) + "</nfseDadosMsg></nfse:" + op + "Request>"),
              std::string::npos)
        << pedido.Body;
  }
  // The answer out of its CDATA.
  Usar(TClasseAbrasf2::TZUReNFSeProviderFuturize202);
  // The inner document is character data to the outer XML, so it has to be taken out and parsed a
  // second time before its E5 can be found.
  Responder("<ns2:GerarNfseResponse xmlns:ns2=\"" + kNsFiorilli + "\"><outputXML><![CDATA[<GerarNfseResposta xmlns=\"" +
            kNamespaceAbrasf2 + "\"><ListaMensagemRetorno><MensagemRetorno><Codigo>E5</Codigo><Mensagem>Recusado"
            "</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta>]]></outputXML>"
            "</ns2:GerarNfseResponse>");
  const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meUnitario);
  // Fatal because the next line reads item 0; further errors after the first are allowed.
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E5");
}

}  // namespace
}  // namespace tarvo::nfse::teste
