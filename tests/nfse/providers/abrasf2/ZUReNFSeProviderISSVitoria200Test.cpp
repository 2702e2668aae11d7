// ISSVitoria against the municipal stand-in: its requests (one table) in mensagemXML of the
// ABRASF operation elements, valid against the ABRASF 2.01 schema, the taxes of every RPS
// written even at zero, and the code A31 always an alert.

#include <gtest/gtest.h>

#include <functional>

#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSVitoria200.h"

namespace tarvo::nfse::teste {
namespace {

// One namespace serves every expectation here: the root of each request, the envelope of each
// scripted answer, and the SOAPAction, which is this value plus "/" and the operation.
const std::string kNsVitoria = kNamespaceAbrasf2;

std::string SchemaAbrasf201() { return tarvo::teste::SharedPath("schemas/nfse/abrasf-2.01/nfse_v2_01.xsd"); }

// The answer XML is escaped, so it travels as the text of the Result element and not as child
// elements. For "ConsultarLoteRps" the body is ConsultarLoteRpsResponse holding
// ConsultarLoteRpsResult, whose text is the escaped document.
tarvo::teste::TScriptedAnswer RespostaVitoria(const std::string& operacao, const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"" + kNsVitoria + "\"><" + operacao +
                                                  "Result>" + EscaparValorXml(xml) + "</" + operacao + "Result></" +
                                                  operacao + "Response>");
}

class TComponenteVitoria : public TZUReNFSeX {
public:
  // The cast is unchecked. It holds because CriarProvider below builds the Vitória provider
  // through the ABRASF v2 factory; an override returning another family would make it undefined
  // behaviour.
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorAbrasf2(this, TClasseAbrasf2::TZUReNFSeProviderISSVitoria200);
  }
};

class ISSVitoria200 : public TTesteAbrasf2Com<TComponenteVitoria> {
protected:
  // The base set-up goes first, then the 2.01 schema folder and file name are put on top of it.
  // They name the same XSD that SchemaAbrasf201 gives to the tests' own check.
  void SetUp() override {
    TTesteAbrasf2Com::SetUp();
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/abrasf-2.01"));
    P().SetNomeXSD("nfse_v2_01.xsd");
  }

public:
  // This and Emitir are public because the lambdas in the request table reach them through an
  // ISSVitoria200 reference, which protected access would refuse inside a TEST_F body.
  void AdicionarNota() {
    TNotaFiscal* nota = Notas().New();
    nota->NFSe() = NotaMinimaAbrasf2();
  }
  // Sends the notes already added as a synchronous batch, so AdicionarNota comes first. Clear has
  // to precede the assignments, or it would wipe them; NumeroLote "15" is what appears as
  // Id="Lote_15". The result refers to the component's own response object, so a later call
  // overwrites it.
  TNFSeEmiteResponse& Emitir(const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaVitoria("RecepcionarLoteRpsSincrono", resposta)});
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = TmodoEnvio::meLoteSincrono;
    P().Emite();
    return r;
  }
};

TEST_F(ISSVitoria200, PedidosDeCadaOperacao) {
  const struct {
    const char* Nome;
    std::function<std::string(ISSVitoria200&)> Executar;
    const char* Operacao;
    std::string Inicio;  // the whole message when Trecho is empty
    std::string Trecho;  // further on, before the batch's own signature
  } casos[] = {
      {"lote síncrono",
       [](ISSVitoria200& t) {
         t.AdicionarNota();
         return t.Emitir("<EnviarLoteRpsSincronoResposta/>").ArquivoEnvio;
       },
       "RecepcionarLoteRpsSincrono",
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsVitoria + "\"><LoteRps Id=\"Lote_15\" versao=\"2.01\">",
       "</Rps></ListaRps></LoteRps><Signature "},
      {"lote",
       [](ISSVitoria200& t) {
         // Old requests are dropped so that the count of one and Request(0), checked after the
         // lambda returns, concern this query alone.
         Servidor->ClearRequests();
         Servidor->SetAnswers({RespostaVitoria("ConsultarLoteRps", "<ConsultarLoteRpsResposta/>")});
         TNFSeConsultaLoteRpsResponse& r = t.W().ConsultaLoteRps;
         r.Clear();
         // Only the protocol is given here; the Prestador block expected below does not come from
         // this response object.
         r.Protocolo = "P1";
         t.P().ConsultaLoteRps();
         return r.ArquivoEnvio;
       },
       "ConsultarLoteRps",
       "<ConsultarLoteRpsEnvio xmlns=\"" + kNsVitoria + "\"><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
       "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><Protocolo>P1</Protocolo></ConsultarLoteRpsEnvio>",
       ""},
      {"faixa",
       [](ISSVitoria200& t) {
         Servidor->ClearRequests();
         Servidor->SetAnswers({RespostaVitoria("ConsultarNfseFaixa", "<ConsultarNfseFaixaResposta/>")});
         TNFSeConsultaNFSeResponse& r = t.W().ConsultaNFSe;
         r.Clear();
         // The query type selects the operation: with tcPorFaixa the numbers 1 and 9 become the
         // Faixa element, and ConsultarNfseFaixa is called.
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
         r.InfConsultaNFSe.NumeroIniNFSe = "1";
         r.InfConsultaNFSe.NumeroFinNFSe = "9";
         r.InfConsultaNFSe.Pagina = 1;
         t.P().ConsultaNFSe();
         return r.ArquivoEnvio;
       },
       "ConsultarNfseFaixa",
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsVitoria + "\"><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
       "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><Faixa><NumeroNfseInicial>1</NumeroNfseInicial>"
       "<NumeroNfseFinal>9</NumeroNfseFinal></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Repeated for each case, besides the run GoogleTest makes before the body, so each case
    // starts from a fresh set-up.
    SetUp();
    const std::string envio = caso.Executar(*this);
    // The queries are compared whole. The batch is matched by its opening and by the point where
    // LoteRps closes, which also proves that its signature follows LoteRps as a sibling.
    if (caso.Trecho.empty()) {
      EXPECT_EQ(envio, caso.Inicio);
    } else {
      EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
      EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    }
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasf201()), "");
    // The queries carry no signature, as their exact text shows, so the result must be empty for
    // them as well.
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio), "");
    // ASSERT, because Request(0) needs a recorded request; a failure ends the whole test,
    // including the remaining cases.
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsVitoria + "/" + caso.Operacao);
    // The message must arrive escaped, as text inside an unprefixed mensagemXML, and be identical
    // to what ArquivoEnvio reported.
    EXPECT_NE(pedido.Body.find("<" + std::string(caso.Operacao) + " xmlns=\"" + kNsVitoria + "\"><mensagemXML>" +
                               EscaparValorXml(envio) + "</mensagemXML></" + caso.Operacao + ">"),
              std::string::npos)
        << pedido.Body;
  }
}

// The federal taxes and the ISS go even at zero.
TEST_F(ISSVitoria200, TributosZeradosVaoNoRps) {
  AdicionarNota();
  const std::string xml = Notas().Items(0)->GerarXML();
  for (const char* e : {"ValorPis", "ValorCofins", "ValorInss", "ValorIr", "ValorCsll", "ValorIss"}) {
    SCOPED_TRACE(e);
    // The search covers the whole element, such as ValorPis with the text 0.00, so an omitted,
    // empty or differently formatted value fails.
    EXPECT_NE(xml.find("<" + std::string(e) + ">0.00</" + e + ">"), std::string::npos) << xml;
  }
}

TEST_F(ISSVitoria200, A31EhSempreAlerta) {
  auto mensagem = [](const std::string& codigo, const std::string& texto) {
    return "<MensagemRetorno><Codigo>" + codigo + "</Codigo><Mensagem>" + texto + "</Mensagem></MensagemRetorno>";
  };
  // A310 guards against matching by prefix: it must count as an error although it starts with A31.
  // The case without Mensagem shows that the code alone decides.
  const struct {
    const char* Nome;
    std::string Mensagens;
    int Alertas;
    int Erros;
  } casos[] = {
      {"A31 e um erro", mensagem("A31", "Aceito com ressalva") + mensagem("E10", "RPS já informado"), 1, 1},
      {"A31 sem texto", "<MensagemRetorno><Codigo>A31</Codigo></MensagemRetorno>", 1, 0},
      {"outro código que começa igual", mensagem("A310", "Outro"), 0, 1},
      {"L000 da família", mensagem("L000", "Lote recebido"), 1, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNota();
    TNFSeEmiteResponse& r = Emitir("<EnviarLoteRpsSincronoResposta xmlns=\"" + kNsVitoria +
                                   "\"><Protocolo>P1</Protocolo><ListaMensagemRetorno>" + caso.Mensagens +
                                   "</ListaMensagemRetorno></EnviarLoteRpsSincronoResposta>");
    EXPECT_EQ(r.Alertas.Count(), caso.Alertas);
    int erros = 0;
    // X202 entries are left out of the count, so in the first case the single error expected is
    // E10.
    for (int i = 0; i < r.Erros.Count(); ++i)
      if (r.Erros.Items(i)->Codigo != "X202") ++erros;
    EXPECT_EQ(erros, caso.Erros);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
