// The requests of the family's providers that are rows and nothing else, against the municipal
// stand-in: one table of each provider's operations with the message it writes, the action and
// the request element it goes in, each message valid against the ABRASF schema of its version;
// and what each row changes in the RPS.

#include <gtest/gtest.h>

#include <functional>

#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// Drives the providers through their operations and checks the exact text that leaves. Usar picks
// the provider class and version for a case. The answer is then queued on Servidor, because the
// call reads it while it runs, and an operation such as Emitir or Cancelar returns the message it
// wrote. That message is compared with the expected text, its schema and its signatures, then
// looked for again inside the recorded SOAP request. Tests that look only at the RPS add a note
// and call GerarXML, so nothing is sent. Request counts are per case: Usar starts one afresh, and
// ClearRequests does so within a case.
TEST_F(PedidosAbrasf2, PedidosDeCadaProvedorEOperacao) {
  // Each operation is wrapped in a lambda without captures that takes the fixture as its argument,
  // so a table row can name it before any provider is chosen; the loop later runs it on the
  // current test object.
  const TOperacaoPedido loteAssincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); };
  const TOperacaoPedido loteSincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); };
  const TOperacaoPedido lote = [](PedidosAbrasf2& t) { return t.ConsultarLote(); };
  const TOperacaoPedido faixa = [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); };
  const TOperacaoPedido cancelar = [](PedidosAbrasf2& t) { return t.Cancelar(); };
  const TOperacaoPedido rps = [](PedidosAbrasf2& t) { return t.ConsultarRps(); };
  const TOperacaoPedido substituir = [](PedidosAbrasf2& t) { return t.Substituir(); };
  // The whole query for RPS number 5, series A, type 1. Its rows leave Trecho empty, so the
  // message must equal this text and not merely begin with it.
  const std::string rpsEnviado = "<ConsultarNfseRpsEnvio xmlns=\"" + kNsPedidos +
                                 "\"><IdentificacaoRps><Numero>5</Numero><Serie>A</Serie><Tipo>1</Tipo>"
                                 "</IdentificacaoRps>" + kPrestadorPedidos + "</ConsultarNfseRpsEnvio>";
  // A cancellation request that goes unsigned.
  const std::string cancelamentoSemAssinatura =
      "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
  // A range of one note: the family leaves the final number out, a row may always write it.
  auto faixaEnviada = [](const std::string& final) {
    // The argument goes in just after the initial number. With an empty text the range holds
    // NumeroNfseInicial 7 alone; SystemPro's row passes a NumeroNfseFinal of 7 and so expects both
    // ends. Either way the result is a complete message, compared for equality.
    return "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsPedidos + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial>" + final + "</Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>";
  };
  // One row is one call. Texts joined from the namespaces are std::string, plain literals stay
  // const char*. The signed element comes last and has a default, so rows without that check
  // simply end earlier.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    // The version given to Usar and the one that picks the schema. It need not be the one the
    // message states: SiapNet's rows run with 2.01 and expect versao 2.00 in the batch.
    const char* Versao;
    TOperacaoPedido Executar;
    const char* Raiz;      // the answer's root
    // Empty, as in SystemPro's rows, means that the header must be there with an empty value. A
    // missing header reads as "ausente" in the check and fails.
    std::string Acao;      // the SOAPAction header
    // Written with its prefix, since the prefix is tested as well: "ser:CancelarNfseRequest" also
    // requires that xmlns:ser be bound to the service namespace.
    std::string Elemento;  // the request element, which the answer's element is named after
    const char* Resposta;  // the element around the answer
    bool CDATA;            // the message inside a CDATA section, else escaped
    std::string Inicio;    // the whole message when Trecho is empty
    std::string Trecho;    // further on, before the message's own signature
    // Null skips only the check of one named signature. The count and the verification of every
    // signature still run, which is how the substitution rows are covered.
    const char* IdAssinado = nullptr;  // the element whose signature the root holds
  } casos[] = {
      {"Prodata lote", CP::TZUReNFSeProviderProdata201, "2.01", loteAssincrono, "EnviarLoteRpsResposta",
       kNsServicoPedidos + "/RecepcionarLoteRps", "ser:RecepcionarLoteRpsRequest", "outputXML", false,
       "<EnviarLoteRpsEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.01\"><NumeroLote>15</NumeroLote>",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"Prodata consulta de lote", CP::TZUReNFSeProviderProdata201, "2.01", lote, "ConsultarLoteRpsResposta",
       kNsServicoPedidos + "/ConsultarLoteRps", "ser:ConsultarLoteRpsRequest", "outputXML", false,
       "<ConsultarLoteRpsEnvio xmlns=\"" + kNsPedidos + "\">" + kPrestadorPedidos + "<Protocolo>P1</Protocolo></ConsultarLoteRpsEnvio>",
       ""},
      {"Prodata faixa", CP::TZUReNFSeProviderProdata201, "2.01", faixa, "ConsultarNfsePorFaixaResposta",
       kNsServicoPedidos + "/ConsultarNfsePorFaixa", "ser:ConsultarNfsePorFaixaRequest", "outputXML", false, faixaEnviada(""), ""},
      {"Prodata cancelamento", CP::TZUReNFSeProviderProdata201, "2.01", cancelar, "CancelarNfseResposta",
       kNsServicoPedidos + "/CancelarNfse", "ser:CancelarNfseRequest", "outputXML", false,
       "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento",
       "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento><Signature ", "InfPedidoCancelamento"},
      {"SystemPro lote síncrono", CP::TZUReNFSeProviderSystemPro201, "2.01", loteSincrono,
       "EnviarLoteRpsSincronoResposta", "", "ns2:EnviarLoteRpsSincrono", "return", true,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.01\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"SystemPro faixa", CP::TZUReNFSeProviderSystemPro201, "2.01", faixa, "ConsultarNfseFaixaResposta", "",
       "ns2:ConsultarNfseFaixa", "return", false, faixaEnviada("<NumeroNfseFinal>7</NumeroNfseFinal>"), ""},
      {"SystemPro cancelamento", CP::TZUReNFSeProviderSystemPro201, "2.01", cancelar, "CancelarNfseResposta", "",
       "ns2:CancelarNfse", "return", false, "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento",
       "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento><Signature ", "InfPedidoCancelamento"},
      // GovDigital writes 2.00 for both of its layouts; no 2.00 schema is published, the
      // 2.01 one takes its messages.
      {"GovDigital 2.00 lote síncrono", CP::TZUReNFSeProviderGovDigital200, "2.01", loteSincrono,
       "EnviarLoteRpsSincronoResposta", kNsServicoPedidos + "/RecepcionarLoteRpsSincrono",
       "nfse:RecepcionarLoteRpsSincronoRequest", "outputXML", false,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"GovDigital 2.01 lote síncrono", CP::TZUReNFSeProviderGovDigital201, "2.01", loteSincrono,
       "EnviarLoteRpsSincronoResposta", kNsServicoPedidos + "/RecepcionarLoteRpsSincrono",
       "nfse:RecepcionarLoteRpsSincronoRequest", "outputXML", false,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"GestaoISS lote síncrono", CP::TZUReNFSeProviderGestaoISS202, "2.02", loteSincrono,
       "EnviarLoteRpsSincronoResposta", kNsServicoPedidos + "/RecepcionarLoteRpsSincrono",
       "nfse:RecepcionarLoteRpsSincronoRequest", "outputXML", false,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"GestaoISS consulta de lote", CP::TZUReNFSeProviderGestaoISS202, "2.02", lote, "ConsultarLoteRpsResposta",
       kNsServicoPedidos + "/ConsultarLoteRps", "nfse:ConsultarLoteRpsRequest", "outputXML", false,
       "<ConsultarLoteRpsEnvio xmlns=\"" + kNsPedidos + "\">" + kPrestadorPedidos +
           "<Protocolo>P1</Protocolo></ConsultarLoteRpsEnvio>",
       ""},
      {"ISSCamacari faixa", CP::TZUReNFSeProviderISSCamacari201, "2.01", faixa, "ConsultarNfseFaixaResposta",
       kNsServicoPedidos + "/ConsultarNfsePorFaixa", "nfse:ConsultarNfsePorFaixaRequest", "outputXML", false,
       faixaEnviada(""), ""},
      {"ISSCamacari cancelamento", CP::TZUReNFSeProviderISSCamacari201, "2.01", cancelar, "CancelarNfseResposta",
       kNsServicoPedidos + "/CancelarNfse", "nfse:CancelarNfseRequest", "outputXML", false,
       "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento",
       "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento><Signature ", "InfPedidoCancelamento"},
      {"GestaoISS substituição", CP::TZUReNFSeProviderGestaoISS202, "2.02", substituir, "SubstituirNfseResposta",
       kNsServicoPedidos + "/SubstituirNfse", "nfse:SubstituirNfseRequest", "outputXML", false,
       "<SubstituirNfseEnvio xmlns=\"" + kNsPedidos + "\"><SubstituicaoNfse", "</SubstituicaoNfse><Signature "},
      {"ISSCamacari substituição", CP::TZUReNFSeProviderISSCamacari201, "2.01", substituir, "SubstituirNfseResposta",
       kNsServicoPedidos + "/SubstituirNfse", "nfse:SubstituirNfseRequest", "outputXML", false,
       "<SubstituirNfseEnvio xmlns=\"" + kNsPedidos + "\"><SubstituicaoNfse", "</Rps></SubstituicaoNfse></SubstituirNfseEnvio>"},
      // SiapNet writes 2.00, which has no published schema: the 2.01 one takes its messages.
      {"SiapNet lote", CP::TZUReNFSeProviderSiapNet200, "2.01", loteAssincrono, "RecepcionarLoteRpsResposta",
       kNsServicoPedidos + "/RecepcionarLoteRps", "nfse:RecepcionarLoteRpsRequest", "outputXML", false,
       "<EnviarLoteRpsEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\"><NumeroLote>15</NumeroLote>",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"SiapNet lote síncrono", CP::TZUReNFSeProviderSiapNet200, "2.01", loteSincrono, "EnviarLoteRpsSincronoResposta",
       kNsServicoPedidos + "/RecepcionarLoteRpsSincrono", "nfse:RecepcionarLoteRpsSincronoRequest", "outputXML", false,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"SiapNet RPS", CP::TZUReNFSeProviderSiapNet200, "2.01", rps, "ConsultarNfseRpsResposta",
       kNsServicoPedidos + "/ConsultarNfsePorRps", "nfse:ConsultarNfsePorRpsRequest", "outputXML", false, rpsEnviado, ""},
      {"SiapNet cancelamento", CP::TZUReNFSeProviderSiapNet200, "2.01", cancelar, "CancelarNfseResposta",
       kNsServicoPedidos + "/CancelarNfse", "nfse:CancelarNfseRequest", "outputXML", false,
       "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento", cancelamentoSemAssinatura},
      {"SisPMJP lote síncrono", CP::TZUReNFSeProviderSisPMJP202, "2.02", loteSincrono, "EnviarLoteRpsSincronoResposta",
       kNsServicoPedidos + "/RecepcionarLoteRpsSincrono", "nfse:RecepcionarLoteRpsSincronoRequest", "outputXML", false,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"SisPMJP faixa", CP::TZUReNFSeProviderSisPMJP202, "2.02", faixa, "ConsultarNfseFaixaResposta",
       kNsServicoPedidos + "/ConsultarNfsePorFaixa", "nfse:ConsultarNfsePorFaixaRequest", "outputXML", false,
       faixaEnviada(""), ""},
      {"SisPMJP RPS", CP::TZUReNFSeProviderSisPMJP202, "2.02", rps, "ConsultarNfseRpsResposta",
       kNsServicoPedidos + "/ConsultarNfsePorRps", "nfse:ConsultarNfsePorRpsRequest", "outputXML", false, rpsEnviado, ""},
      {"SisPMJP cancelamento", CP::TZUReNFSeProviderSisPMJP202, "2.02", cancelar, "CancelarNfseResposta",
       kNsServicoPedidos + "/CancelarNfse", "nfse:CancelarNfseRequest", "outputXML", false,
       "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento", cancelamentoSemAssinatura},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Chosen anew for each row. The later check for exactly one request relies on this, as nothing
    // else in the loop clears what the previous row sent.
    Usar(caso.Classe, caso.Versao);
    // The part after the colon: "ser:ConsultarLoteRpsRequest" gives "ConsultarLoteRpsRequest".
    // Without a colon, npos + 1 wraps to 0 and the whole name is kept.
    const std::string operacao = caso.Elemento.substr(caso.Elemento.find(':') + 1);
    // The answer is a bare root such as <CancelarNfseResposta/>, with no result in it. That is
    // enough here, because this test judges the request and not what the provider reads back.
    Servidor->SetAnswers({RespostaDoServico(caso.Resposta, operacao, "<" + std::string(caso.Raiz) + "/>")});
    const std::string envio = caso.Executar(*this);
    // Messages without variable parts are compared whole. Batches, signed cancellations and
    // substitutions carry signatures or note data in the middle, so only their beginning and one
    // telling passage are fixed.
    if (caso.Trecho.empty()) {
      EXPECT_EQ(envio, caso.Inicio);
    } else {
      EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
      EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    }
    // The validator returns its errors as text, so comparing with an empty string prints the
    // schema's complaint when the test fails.
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao(caso.Versao)), "");
    if (caso.IdAssinado) {
      // The batch's signature is the root's child; the others the first one.
      const bool daRaiz = std::string(caso.IdAssinado) == "LoteRps";
      // In a batch the RPS may be signed too, and that signature comes earlier in the text than
      // the batch's own. Asking for the root's child keeps the check from stopping at the wrong
      // one.
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.IdAssinado, daRaiz), "");
    }
    // Every signature of the message, those of the RPS in a batch among them.
    int assinaturas = 0;
    // Besides verifying, this counts the signatures found, and the count is compared below with
    // what the provider's settings call for.
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio, &assinaturas), "");
    const TConfigAssinar& a = P().ConfigAssinar();
    // This bool hides the lambda of the same name for the rest of the loop body. The search
    // includes "<", so a batch query, whose root is <ConsultarLoteRpsEnvio, does not count as a
    // batch.
    const bool lote = envio.find("<LoteRps") != std::string::npos;
    const bool cancelamento = caso.Elemento.find("Cancelar") != std::string::npos;
    const bool substituicao = caso.Elemento.find("Substituir") != std::string::npos;
    // The expected number follows from the provider's signing flags. A batch here has one RPS, so
    // it has 0 to 2 signatures: one for the RPS and one for the lot. A cancellation has 0 or 1. A
    // substitution has up to 3, as it holds a cancellation, an RPS and its own root. Queries
    // expect none.
    const int esperadas = lote ? (a.Rps ? 1 : 0) + (a.LoteRps ? 1 : 0)
                          : cancelamento ? (a.CancelarNFSe ? 1 : 0)
                          : substituicao ? (a.CancelarNFSe ? 1 : 0) + (a.RpsSubstituirNFSe ? 1 : 0) + (a.SubstituirNFSe ? 1 : 0)
                                         : 0;
    EXPECT_EQ(assinaturas, esperadas) << envio;
    // A fatal check, since Request(0) below needs a recorded request.
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), caso.Acao);
    const std::string prefixo = caso.Elemento.substr(0, caso.Elemento.find(':'));
    // Looked for on its own and not as part of the request element, because the check further down
    // requires that element to open without attributes; the declaration therefore sits elsewhere
    // in the body.
    EXPECT_NE(pedido.Body.find("xmlns:" + prefixo + "=\"" + kNsServicoPedidos + "\""), std::string::npos) << pedido.Body;
    // The same message travels in one of two forms. For the CDATA row the text is unchanged inside
    // the section; for the others the needle has to be escaped just as the body is, or a correct
    // request would not match.
    const std::string dados = caso.CDATA ? "<![CDATA[" + envio + "]]>" : EscaparValorXml(envio);
    // The closing tags are part of the needle, which fixes that the message fills nfseDadosMsg
    // entirely and that this is the last child of the request element.
    EXPECT_NE(pedido.Body.find("<nfseDadosMsg>" + dados + "</nfseDadosMsg></" + caso.Elemento + ">"),
              std::string::npos)
        << pedido.Body;
    // The header part must be the first child, directly after the opening tag. With the check
    // above, this settles the order of header first and data second.
    EXPECT_NE(pedido.Body.find("<" + caso.Elemento + "><nfseCabecMsg>"), std::string::npos) << pedido.Body;
  }
}

// ISSLegal signs nothing, says 2.03 in its header and sends the issuer's authorisation key in
// every call; without the key nothing is built or sent.
TEST_F(PedidosAbrasf2, ISSLegalChaveDeAutorizacao) {
  const struct {
    // The row with two blanks shows that a key made only of spaces counts as no key, with the same
    // X125 as an empty one.
    const char* Chave;
    const char* Erro;  // empty: sent
  } casos[] = {{"chave-123", ""}, {"", "X125"}, {"  ", "X125"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Chave);
    Usar(CP::TZUReNFSeProviderISSLegal203, "2.03");
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = caso.Chave;
    // An answer is queued even for the rows that must be refused. A call sent by mistake would
    // then complete and show up in the request count.
    Servidor->SetAnswers({RespostaDoServico("outputXML", "RecepcionarLoteRpsSincronoRequest",
                                            "<EnviarLoteRpsSincronoResposta/>")});
    const std::string envio = Emitir(TmodoEnvio::meLoteSincrono);
    TNFSeEmiteResponse& r = W().Emite;
    // Tests the first character, so an empty text selects the path of a sent batch.
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      // Both halves of the refusal are checked: no request reached the server, and the message
      // text itself was left empty, so the key is examined before the batch is written.
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      EXPECT_TRUE(envio.empty());
      continue;
    }
    EXPECT_EQ(envio.find("<Signature"), std::string::npos) << envio;
    EXPECT_NE(envio.find("<LoteRps Id=\"Lote_15\" versao=\"2.03\">"), std::string::npos) << envio;
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao("2.03")), "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    // The key has to arrive as configured, "chave-123", with no scheme or other text around it.
    EXPECT_EQ(pedido.Header("Authorization").value_or(""), caso.Chave);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoPedidos + "/RecepcionarLoteRpsSincrono");
    // The header XML travels escaped inside the envelope, so the text searched for is escaped as
    // well. The needle stops after the version and leaves the remaining attributes open.
    EXPECT_NE(pedido.Body.find(EscaparValorXml("<cabecalho versao=\"2.03\"")), std::string::npos) << pedido.Body;
    EXPECT_NE(pedido.Body.find(EscaparValorXml("<versaoDados>2.03</versaoDados>")), std::string::npos);
  }
}

// SysISS: the message alone in the procedure's input element, the batch signed and valid
// against the 2.02 schema; the answer decoded once, so a text escaped in the message keeps its
// characters.
TEST_F(PedidosAbrasf2, SysISSProcedimentos) {
  Usar(CP::TZUReNFSeProviderSysISS202, "2.02");
  // The message text is escaped here as in any XML, so "A & B < C" stands as "A &amp; B &lt; C".
  // Escaping the whole answer again below turns the first part into "A &amp;amp; B" in the
  // envelope.
  const std::string resposta =
      "<EnviarLoteRpsSincronoResposta xmlns=\"" + kNsPedidos + "\"><ListaMensagemRetorno><MensagemRetorno>"
      "<Codigo>E1</Codigo><Mensagem>A &amp; B &lt; C</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
      "</EnviarLoteRpsSincronoResposta>";
  // Two layers of escaping need two readings: one takes the text out of the output element, the
  // other parses the message. One decoding too many would turn "&lt;" into a bare "<" and break
  // the inner XML before the description is read.
  Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
      "<ws:ws.ENVIARLOTERPSSINCRONOResponse xmlns:ws=\"ws\"><ws:Enviarloterpssincronoout>" +
      EscaparValorXml(resposta) + "</ws:Enviarloterpssincronoout></ws:ws.ENVIARLOTERPSSINCRONOResponse>")});
  const std::string envio = Emitir(TmodoEnvio::meLoteSincrono);
  EXPECT_TRUE(envio.starts_with("<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos +
                                "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">"))
      << envio;
  EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao("2.02")), "");
  // The last argument asks for the signature that is the root's own child, which in a batch is the
  // lot's and not an RPS's.
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "LoteRps", true), "");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto& pedido = Servidor->Request(0);
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "wsaction/AWS.ENVIARLOTERPSSINCRONO");
  // The input element opens and closes directly around the escaped message, so there is neither a
  // header part nor a nfseDadosMsg wrapper in this provider's call.
  EXPECT_NE(pedido.Body.find("<ws:ws.ENVIARLOTERPSSINCRONO><ws:Enviarloterpssincronoin>" + EscaparValorXml(envio) +
                             "</ws:Enviarloterpssincronoin></ws:ws.ENVIARLOTERPSSINCRONO>"),
            std::string::npos)
      << pedido.Body;
  EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
  // The city's message, beside the family's note that no NFS-e came back.
  const TNFSeEmiteResponse& r = W().Emite;
  // Starts with a recognisable text, so a missing E1 fails with "(ausente)" and not with an index
  // error.
  std::string descricao = "(ausente)";
  // Searches by code because the list also holds the family's own entry; the position of the
  // city's message in it is not taken for granted.
  for (int i = 0; i < r.Erros.Count(); ++i)
    if (r.Erros.Items(i)->Codigo == "E1") descricao = r.Erros.Items(i)->Descricao;
  EXPECT_EQ(descricao, "A & B < C");
}

// What each row changes in the RPS it writes.
TEST_F(PedidosAbrasf2, RpsDeCadaProvedor) {
  // Each row lists fragments that must appear in the RPS and others that must not. The service
  // item shows the range of forms for one and the same note: 1.01 for Prodata, 0101 for GestaoISS,
  // 101 for SysISS and ISSCamacari.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    // Provider options in the form "Name:", as in "NaoDividir100:". An empty text leaves the
    // provider's default behaviour, and rows with and without an option stand in pairs to show its
    // effect.
    const char* Params;
    // Given as a percentage even where the provider writes a fraction: 5 becomes 0.05 for
    // GovDigital, and stays 5 with NaoDividir100. The expected fragments omit the closing tag, so
    // the number of decimals is left open.
    double Aliquota;  // per cent
    std::vector<std::string> Com;
    std::vector<std::string> Sem;
  } casos[] = {
      {"Prodata: tributos federais e alíquota sempre, ISS nunca, item sem o zero à esquerda",
       CP::TZUReNFSeProviderProdata201,
       "",
       0,
       {"<ValorPis>0.00</ValorPis>", "<ValorCofins>0.00</ValorCofins>", "<ValorInss>0.00</ValorInss>",
        "<ValorIr>0.00</ValorIr>", "<ValorCsll>0.00</ValorCsll>", "<Aliquota>", "<ItemListaServico>1.01<",
        "<Rps><IdentificacaoRps>"},
       {"<ValorIss>"}},
      {"SystemPro: tributos, ISS e alíquota sempre, sem o grupo Rps",
       CP::TZUReNFSeProviderSystemPro201,
       "",
       0,
       {"<ValorPis>0.00</ValorPis>", "<ValorCsll>0.00</ValorCsll>", "<ValorIss>0.00</ValorIss>", "<Aliquota>"},
       {"<IdentificacaoRps>"}},
      {"SystemPro com GerarGrupoRps", CP::TZUReNFSeProviderSystemPro201, "GerarGrupoRps:", 0, {"<IdentificacaoRps>"}, {}},
      {"GovDigital: a alíquota em fração", CP::TZUReNFSeProviderGovDigital200, "", 5, {"<Aliquota>0.05"}, {}},
      {"GovDigital com NaoDividir100: em porcentagem", CP::TZUReNFSeProviderGovDigital200, "NaoDividir100:", 5,
       {"<Aliquota>5"}, {}},
      {"GestaoISS: o item só em dígitos", CP::TZUReNFSeProviderGestaoISS202, "", 0, {"<ItemListaServico>0101<"}, {}},
      {"SysISS: o item sem ponto e sem o zero à esquerda", CP::TZUReNFSeProviderSysISS202, "", 0,
       {"<ItemListaServico>101<"}, {}},
      {"ISSCamacari: o item como a nota o traz", CP::TZUReNFSeProviderISSCamacari201, "", 0, {"<ItemListaServico>101<"},
       {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // One version serves every row, those of the 2.02 providers too, as this test only builds the
    // RPS and checks no message against a schema.
    Usar(caso.Classe, "2.01");
    // The options and the note's rate have to be in place before GerarXML, which is the point
    // where the text is written from both.
    P().ConfigGeral().Params().SetAsString(caso.Params);
    AdicionarNota();
    Notas().Items(0)->NFSe().Servico.Valores.Aliquota = caso.Aliquota;
    // The RPS is written on its own, outside any batch or envelope. A fragment found here
    // therefore comes from the note and not from the message around it.
    const std::string xml = Notas().Items(0)->GerarXML();
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
  }
}

// What GestaoISS and SisPMJP write by the note: GestaoISS the rate of a Simples Nacional
// issuer always, SisPMJP the ISS value by the issuer's option and special regime, never else.
TEST_F(PedidosAbrasf2, RpsConformeANota) {
  using RE = TnfseRegimeEspecialTributacao;
  using SN = TnfseSimNao;
  // Pairs of cases that differ in one input show which one decides. For SisPMJP the regime of a
  // small company leaves the ISS out for a Simples Nacional issuer and writes it for one outside;
  // the municipal microcompany regime writes it for both.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    SN Optante;
    RE Regime;
    const char* Elemento;  // written with a value of 0
    bool Escrito;
  } casos[] = {
      {"GestaoISS, Simples Nacional", CP::TZUReNFSeProviderGestaoISS202, SN::snSim, RE::retNenhum, "<Aliquota>", true},
      {"GestaoISS, fora do Simples", CP::TZUReNFSeProviderGestaoISS202, SN::snNao, RE::retNenhum, "<Aliquota>", false},
      {"SisPMJP, Simples, microempresa municipal", CP::TZUReNFSeProviderSisPMJP202, SN::snSim,
       RE::retMicroempresaMunicipal, "<ValorIss>", true},
      {"SisPMJP, Simples, ME EPP", CP::TZUReNFSeProviderSisPMJP202, SN::snSim, RE::retMicroempresarioEmpresaPP,
       "<ValorIss>", false},
      {"SisPMJP, fora do Simples, ME EPP", CP::TZUReNFSeProviderSisPMJP202, SN::snNao, RE::retMicroempresarioEmpresaPP,
       "<ValorIss>", true},
      {"SisPMJP, fora do Simples, microempresa municipal", CP::TZUReNFSeProviderSisPMJP202, SN::snNao,
       RE::retMicroempresaMunicipal, "<ValorIss>", true},
      {"SisPMJP, fora do Simples, cooperativa", CP::TZUReNFSeProviderSisPMJP202, SN::snNao, RE::retCooperativa,
       "<ValorIss>", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(caso.Classe, "2.02");
    AdicionarNota();
    // A reference into the list, so the option and regime set here are those GerarXML reads from
    // the note.
    TNFSe& n = Notas().Items(0)->NFSe();
    n.OptanteSimplesNacional = caso.Optante;
    n.RegimeEspecialTributacao = caso.Regime;
    const std::string xml = Notas().Items(0)->GerarXML();
    // Comparing two booleans covers both directions, so a row fails when the element is missing
    // and when it appears unasked.
    EXPECT_EQ(xml.find(caso.Elemento) != std::string::npos, caso.Escrito) << xml;
  }
  // SisPMJP never writes the ISS value without a special regime, even with a value; and each note
  // of one lot follows its own rule, whatever the note before it.
  Usar(CP::TZUReNFSeProviderSisPMJP202, "2.02");
  // With the provider's own schema validation off, the content of the lot is judged by the checks
  // below alone.
  P().ConfigSchemas().Validar = false;
  // A note without a regime stands between two with one. State left over from the first would make
  // the second write the ISS, and state left over from the second would silence the third.
  for (RE regime : {RE::retMicroempresaMunicipal, RE::retNenhum, RE::retMicroempresaMunicipal}) {
    AdicionarNota();
    TNFSe& n = Notas().Items(Notas().Count() - 1)->NFSe();
    // Count already includes the note just added, so the three get the numbers 1, 2 and 3 and stay
    // distinct within the lot.
    n.IdentificacaoRps.Numero = std::to_string(Notas().Count());
    n.RegimeEspecialTributacao = regime;
    // A value other than zero in every note, so that its absence from the middle one can only come
    // from the regime.
    n.Servico.Valores.ValorIss = 5;
    n.Servico.Valores.Aliquota = 5;
  }
  Servidor->SetAnswers({RespostaDoServico("outputXML", "RecepcionarLoteRpsSincronoRequest",
                                          "<EnviarLoteRpsSincronoResposta/>")});
  TNFSeEmiteResponse& r = W().Emite;
  // Emite is called directly because Emitir brings a note of its own, which would make the lot one
  // too long. Clear comes first, as it would otherwise wipe the lot number and mode set after it.
  r.Clear();
  r.NumeroLote = "15";
  r.ModoEnvio = TmodoEnvio::meLoteSincrono;
  P().Emite();
  std::vector<bool> comIss;
  const std::string declaracao = "<InfDeclaracaoPrestacaoServico";
  // Walks through the declarations in document order. The searched text has no ">" because an Id
  // may follow the name, and a closing tag does not match since it begins with "</". Starting
  // again at de + 1 leaves the current hit behind.
  for (std::size_t de = r.ArquivoEnvio.find(declaracao); de != std::string::npos;
       de = r.ArquivoEnvio.find(declaracao, de + 1)) {
    // The end of this declaration bounds the search, otherwise the ISS of the third note would be
    // credited to the second.
    const std::size_t ate = r.ArquivoEnvio.find("</InfDeclaracaoPrestacaoServico>", de);
    comIss.push_back(r.ArquivoEnvio.substr(de, ate - de).find("<ValorIss>5.00</ValorIss>") != std::string::npos);
  }
  // The vector checks three things at once: how many notes went out, their order, and which of
  // them carry the ISS.
  EXPECT_EQ(comIss, (std::vector<bool>{true, false, true})) << r.ArquivoEnvio;
  // The item without its dot and first zero, the rate to two decimals; the header at 2.02 in
  // the layout's namespace.
  EXPECT_NE(r.ArquivoEnvio.find("<ItemListaServico>101</ItemListaServico>"), std::string::npos);
  // The rate of 5 given above comes out as 5.00, that is as a percentage with two decimals.
  EXPECT_NE(r.ArquivoEnvio.find("<Aliquota>5.00</Aliquota>"), std::string::npos);
  // The header is read from the provider's settings after the call and not from the envelope, so
  // it can be compared unescaped and in full.
  EXPECT_EQ(P().ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"2.02\" xmlns=\"" + kNsPedidos + "\"><versaoDados>2.02</versaoDados></cabecalho>");
}

// MegaSoft: one signed RPS per call in its reduced form, the query by RPS with the number alone,
// and nothing else offered. No schema of its is published: the texts are checked as they stand.
TEST_F(PedidosAbrasf2, MegaSoftGeracaoUnitariaEConsultaPorRps) {
  Usar(CP::TZUReNFSeProviderMegaSoft200, "2.01");
  P().ConfigSchemas().Validar = false;
  // A fully filled note and not the small one of the other tests, since the reduced form is shown
  // by what is left out of a note that has plenty to write.
  Notas().New()->NFSe() = NotaCompletaAbrasf2();
  Servidor->SetAnswers({RespostaDoServico("outputXML", "GerarNfseRequest", "<GerarNfseResposta/>")});
  TNFSeEmiteResponse& e = W().Emite;
  e.Clear();
  e.NumeroLote = "15";
  // With one note in the list the automatic mode leads this provider to GerarNfse, as the action
  // and the request element below confirm.
  e.ModoEnvio = TmodoEnvio::meAutomatico;
  P().Emite();
  const std::string envio = e.ArquivoEnvio;
  // Each piece is a stretch that must appear without interruption; what lies between pieces is
  // left open. The joined tags matter: </Numero></IdentificacaoRps> shows that neither series nor
  // type follows the number, and </Endereco></Tomador> that no contact follows the address.
  const std::string partes[] = {
      "<GerarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1234A1\"><Rps>"
      "<IdentificacaoRps><Numero>1234</Numero></IdentificacaoRps><DataEmissao>2026-03-10T14:05:09</DataEmissao>"
      "<RpsSubstituido>",
      "</Rps><Servico><Valores><ValorServicos>1000.00</ValorServicos>",
      "<OutrasRetencoes>2.00</OutrasRetencoes><Aliquota>5.0000</Aliquota>",
      "</Valores><IssRetido>2</IssRetido><CodigoMunicipio>3550308</CodigoMunicipio>"
      "<CodigoTributacaoMunicipio>170101</CodigoTributacaoMunicipio>"
      "<Discriminacao>Consultoria;Suporte &amp; manutencao</Discriminacao><NumeroProcesso>PROC-9</NumeroProcesso>"
      "</Servico>",
      "<Bairro>Centro</Bairro><Cep>01001000</Cep><CodigoMunicipio>3550308</CodigoMunicipio></Endereco></Tomador>",
  };
  // Each search starts where the last piece ended, so the pieces must also come in this order. A
  // piece that is not found leaves the position alone, and the later ones are still looked for
  // properly.
  std::size_t pos = 0;
  for (const std::string& parte : partes) {
    const std::size_t achada = envio.find(parte, pos);
    EXPECT_NE(achada, std::string::npos) << parte << "\n" << envio;
    if (achada != std::string::npos) pos = achada + parte.size();
  }
  // The elements that the reduced form drops, searched for in the whole message. This complements
  // the pieces above, whose gaps could otherwise hide one of them.
  for (const char* ausente : {"<Status>", "<Competencia>", "<ItemListaServico>", "<CodigoCnae>", "<ExigibilidadeISS>",
                              "<ValorIss>", "<Contato>", "<Uf>", "<CodigoPais>", "<OptanteSimplesNacional>",
                              "<IncentivoFiscal>", "<RegimeEspecialTributacao>", "<MunicipioIncidencia>",
                              "<ResponsavelRetencao>"})
    EXPECT_EQ(envio.find(ausente), std::string::npos) << ausente;
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "InfDeclaracaoPrestacaoServico"), "");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  {
    // The block ends the scope of pedido before ClearRequests below discards the requests it came
    // from.
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoPedidos + "/GerarNfse");
    EXPECT_NE(pedido.Body.find("xmlns:ws=\"" + kNsServicoPedidos + "\""), std::string::npos) << pedido.Body;
    // The header states 1.00 although the test runs the provider with 2.01, so the two versions
    // are independent here.
    EXPECT_NE(pedido.Body.find("<ws:GerarNfseRequest><nfseCabecMsg>" +
                               EscaparValorXml("<cabecalho versao=\"1.00\" xmlns=\"" + kNsPedidos +
                                               "\"><versaoDados>1.00</versaoDados></cabecalho>")),
              std::string::npos)
        << pedido.Body;
    EXPECT_NE(pedido.Body.find("<nfseDadosMsg>" + EscaparValorXml(envio) + "</nfseDadosMsg></ws:GerarNfseRequest>"),
              std::string::npos);
  }

  // The same provider goes on to a second operation without a new Usar. The requests are cleared
  // so that the count is 1 again and Request(0) is the query.
  Servidor->ClearRequests();
  Servidor->SetAnswers({RespostaDoServico("outputXML", "ConsultarNfsePorRpsRequest", "<ConsultarNfseRpsResposta/>")});
  TNFSeConsultaNFSeporRpsResponse& c = W().ConsultaNFSeporRps;
  c.Clear();
  c.NumeroRps = "5";
  // Series and type are filled on purpose: the message below closes IdentificacaoRps right after
  // the number, which shows that they are dropped and not just absent.
  c.SerieRps = "A";
  c.TipoRps = "1";
  P().ConsultaNFSeporRps();
  EXPECT_EQ(c.ArquivoEnvio, "<ConsultarNfseRpsEnvio xmlns=\"" + kNsPedidos +
                                "\"><IdentificacaoRps><Numero>5</Numero></IdentificacaoRps>" + kPrestadorPedidos +
                                "</ConsultarNfseRpsEnvio>");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), kNsServicoPedidos + "/ConsultarNfsePorRps");
  EXPECT_NE(Servidor->Request(0).Body.find("<ws:ConsultarNfsePorRpsRequest><nfseCabecMsg>"), std::string::npos);

  // What the system does not offer is refused and nothing is sent: an operation the call
  // template reaches with X999 in its errors (the batches, whose message the family builds, and
  // the range), the others raised before anything is built.
  using TErros = std::function<const TNFSeEventoCollection&(PedidosAbrasf2&)>;
  // The return type is spelt out as a reference. A lambda that deduced it would return a copy of
  // the list, and the reference handed on by std::function would then point to an object already
  // gone.
  const TErros deEmite = [](PedidosAbrasf2& t) -> const TNFSeEventoCollection& { return t.W().Emite.Erros; };
  const TErros deConsulta = [](PedidosAbrasf2& t) -> const TNFSeEventoCollection& { return t.W().ConsultaNFSe.Erros; };
  // Rows with a reader of errors expect the call to return normally and leave X999 behind; rows
  // with nullptr expect an exception. Both expect the same wording.
  const struct {
    const char* Nome;
    TOperacaoPedido Executar;
    TErros Erros;  // none: raised
  } recusadas[] = {
      {"lote assíncrono", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); }, deEmite},
      {"lote síncrono", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); }, deEmite},
      {"faixa", [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); }, deConsulta},
      {"consulta de lote", [](PedidosAbrasf2& t) { return t.ConsultarLote(); }, nullptr},
      {"cancelamento", [](PedidosAbrasf2& t) { return t.Cancelar(); }, nullptr},
  };
  for (const auto& caso : recusadas) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderMegaSoft200, "2.01");
    P().ConfigSchemas().Validar = false;
    // A std::function built from nullptr is empty and tests as false, which picks the branch for
    // exceptions.
    if (caso.Erros) {
      caso.Executar(*this);
      // Read only after the operation has run, since it is the call that fills the list.
      const TNFSeEventoCollection& erros = caso.Erros(*this);
      ASSERT_EQ(erros.Count(), 1);
      EXPECT_EQ(erros.Items(0)->Codigo, "X999");
      EXPECT_NE(erros.Items(0)->Descricao.find("não implementado para este provedor"), std::string::npos);
    } else {
      try {
        caso.Executar(*this);
        // Reached only when nothing was raised. It records the failure and goes on, so the request
        // count is still checked for this row.
        ADD_FAILURE() << "sem recusa";
      } catch (const std::exception& erro) {
        EXPECT_NE(std::string(erro.what()).find("não implementado para este provedor"), std::string::npos) << erro.what();
      }
    }
    // Holds for both kinds of refusal: even the batches, whose message is built first, stop short
    // of the server.
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// ISSPortoVelho: its own codes for the special tax regime, which every RPS carries; a regime
// it has no code for is written empty with an alert, and its codes are read back.
TEST_F(PedidosAbrasf2, ISSPortoVelhoRegimeEspecial) {
  using RE = TnfseRegimeEspecialTributacao;
  // Used in both directions: the regime is written as the code, and the code is read back as the
  // regime. An empty code marks a regime this city has no code for, so for those rows only the
  // writing and the description are checked.
  const struct {
    RE Regime;
    const char* Codigo;
    const char* Descricao;
  } casos[] = {
      {RE::retMovimentoMensal, "1", "1 - Movimento Mensal"},
      {RE::retCooperativa, "4", "4 - Cooperativa"},
      {RE::retMicroempresarioEmpresaPP, "6", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
      {RE::retMicroempresarioIndividual, "7", "7 - Microempresário Individual (MEI)"},
      {RE::retISSQNSociedade, "9", "9 - ISSQN de Sociedade de Profissionais PJ"},
      {RE::retNenhum, "", ""},
      {RE::retMicroempresaMunicipal, "", ""},  // the family's 1, which this system gives another meaning
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    Usar(CP::TZUReNFSeProviderISSPortoVelho200, "2.01");
    AdicionarNota();
    Notas().Items(0)->NFSe().RegimeEspecialTributacao = caso.Regime;
    const std::string xml = Notas().Items(0)->GerarXML();
    // Taken after GerarXML, since the alerts about a field arise while the RPS is being written.
    const std::string alertas = Notas().Items(0)->Alertas();
    if (*caso.Codigo) {
      EXPECT_NE(xml.find(std::string("<RegimeEspecialTributacao>") + caso.Codigo + "</RegimeEspecialTributacao>"),
                std::string::npos)
          << xml;
      // A known code must raise no alert about this field; alerts about other fields of the small
      // note are not excluded.
      EXPECT_EQ(alertas.find("RegimeEspecialTributacao"), std::string::npos) << alertas;
      // Starts at false, so the true expected below must have been set by the conversion itself.
      bool ok = false;
      EXPECT_EQ(P().StrToRegimeEspecialTributacao(ok, caso.Codigo), caso.Regime);
      EXPECT_TRUE(ok);
    } else {
      // The element is still written, with nothing in it, and is not dropped; the alert is the
      // only sign for the user that the regime had no code.
      EXPECT_NE(xml.find("<RegimeEspecialTributacao></RegimeEspecialTributacao>"), std::string::npos) << xml;
      EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos) << alertas;
    }
    EXPECT_EQ(P().RegimeEspecialTributacaoDescricao(caso.Regime), caso.Descricao);
  }
  // No code 5, nor the family's above 9.
  for (const char* codigo : {"5", "10", "x"}) {
    SCOPED_TRACE(codigo);
    // Starts at true, the opposite of the expected result. The flag is what tells an unknown code
    // from a valid reading, as the value returned for one is the ordinary retNenhum.
    bool ok = true;
    EXPECT_EQ(P().StrToRegimeEspecialTributacao(ok, codigo), RE::retNenhum);
    EXPECT_FALSE(ok);
  }
  // Signed batches in the ABRASF request wrapper.
  Usar(CP::TZUReNFSeProviderISSPortoVelho200, "2.01");
  P().ConfigSchemas().Validar = false;
  Servidor->SetAnswers({RespostaDoServico("outputXML", "RecepcionarLoteRpsSincronoRequest",
                                          "<EnviarLoteRpsSincronoResposta/>")});
  const std::string envio = Emitir(TmodoEnvio::meLoteSincrono);
  // The batch states 2.00 while the provider was run with 2.01; the version written is the
  // provider's own.
  EXPECT_TRUE(envio.starts_with("<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos +
                                "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">"))
      << envio;
  // Two signatures are verified in one message: the lot's, taken as the child of the root, and
  // that of the declaration inside the lot.
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "LoteRps", true), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "InfDeclaracaoPrestacaoServico"), "");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), kNsServicoPedidos + "/RecepcionarLoteRpsSincrono");
  EXPECT_NE(Servidor->Request(0).Body.find("<nfse:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>"), std::string::npos);
}

// PRODAUB: the declaration, the cancellation and every signature value carry its own Ids, and
// each signature holds up under xmlsec1 by them.
TEST_F(PedidosAbrasf2, PRODAUBIdentificadores) {
  Usar(CP::TZUReNFSeProviderPRODAUB204, "2.04");
  Servidor->SetAnswers({RespostaDoServico("outputXML", "RecepcionarLoteRpsSincronoRequest",
                                          "<EnviarLoteRpsSincronoResposta/>")});
  const std::string lote = Emitir(TmodoEnvio::meLoteSincrono);
  // The needle runs on to <Prestador>, which fixes that the issuer follows the lot number
  // directly, with no other element between them.
  EXPECT_TRUE(lote.starts_with("<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsPedidos +
                               "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15</NumeroLote><Prestador>"))
      << lote;
  // The Ids of the signature values derive from what is signed: the declaration ID_1U1 gives
  // ID_ASSINATURA_1U1, and lot 15 gives ID_ASSINATURA_15. The two differ, so each Id occurs once
  // in the document, as XML requires.
  for (const char* trecho : {"<InfDeclaracaoPrestacaoServico Id=\"ID_1U1\">", "<SignatureValue Id=\"ID_ASSINATURA_1U1\">",
                             "<SignatureValue Id=\"ID_ASSINATURA_15\">"})
    EXPECT_NE(lote.find(trecho), std::string::npos) << trecho << "\n" << lote;
  // The queued answer is an empty root, so the call ends with an error even though the batch was
  // sent. The count is tested first because Items(0) on an empty list would have nothing to
  // return.
  EXPECT_EQ(W().Emite.Erros.Count() > 0 ? W().Emite.Erros.Items(0)->Codigo : "", "X202");
  EXPECT_EQ(ErrosDeSchema(lote, SchemaAbrasf204()), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(lote, "LoteRps", true), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(lote, "InfDeclaracaoPrestacaoServico"), "");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_NE(Servidor->Request(0).Body.find(EscaparValorXml("<versaoDados>2.04</versaoDados>")), std::string::npos);

  // The cancellation runs on the same provider, so the batch's request is removed first; the count
  // at the end then refers to the cancellation alone.
  Servidor->ClearRequests();
  Servidor->SetAnswers({RespostaDoServico("outputXML", "CancelarNfseRequest", "<CancelarNfseResposta/>")});
  const std::string cancelamento = Cancelar();
  // The same scheme as in the batch, now with a name for the operation in the middle: note 10
  // gives ID_PEDIDO_CANCELAMENTO_10 and, for its signature value,
  // ID_ASSINATURA_PEDIDO_CANCELAMENTO_10.
  for (const char* trecho : {"<InfPedidoCancelamento Id=\"ID_PEDIDO_CANCELAMENTO_10\"",
                             "<SignatureValue Id=\"ID_ASSINATURA_PEDIDO_CANCELAMENTO_10\">"})
    EXPECT_NE(cancelamento.find(trecho), std::string::npos) << trecho << "\n" << cancelamento;
  EXPECT_EQ(ErrosDeSchema(cancelamento, SchemaAbrasf204()), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(cancelamento, "InfPedidoCancelamento"), "");
  EXPECT_EQ(Servidor->RequestCount(), 1u);

  // The taker as TomadorServico.
  Usar(CP::TZUReNFSeProviderPRODAUB204, "2.04");
  Notas().New()->NFSe() = NotaCompletaAbrasf2();
  const std::string rps = Notas().Items(0)->GerarXML();
  EXPECT_NE(rps.find("<TomadorServico><IdentificacaoTomador>"), std::string::npos) << rps;
  EXPECT_NE(rps.find("<InfDeclaracaoPrestacaoServico Id=\"ID_1234A11\">"), std::string::npos) << rps;
}

// Virtual: capitals in its actions after its own base, the answer inside return and outputXML,
// nothing signed, the RPS with its withholdings at zero and without a declaration Id.
TEST_F(PedidosAbrasf2, VirtualAcoesERespostaAninhada) {
  // A refusal with a code and a text of its own, so that finding E7 later proves the nested answer
  // was really reached and parsed.
  const std::string resposta =
      "<EnviarLoteRpsSincronoResposta xmlns=\"" + kNsPedidos + "\"><ListaMensagemRetorno><MensagemRetorno>"
      "<Codigo>E7</Codigo><Mensagem>Lote recusado</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
      "</EnviarLoteRpsSincronoResposta>";
  const struct {
    const char* Nome;
    TOperacaoPedido Executar;
    // Only the last part of the action, appended to a fixed base. It cannot be derived from the
    // request element by changing case: the range is CONSULTARNFSEFAIXA here, while its element is
    // ConsultarNfsePorFaixaRequest.
    std::string Acao;
    const char* Elemento;
  } casos[] = {
      {"lote síncrono", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); },
       "RECEPCIONARLOTERPSSINCRONO", "nfse:RecepcionarLoteRpsSincronoRequest"},
      {"lote", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); }, "RECEPCIONARLOTERPS",
       "nfse:RecepcionarLoteRpsRequest"},
      {"faixa", [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); }, "CONSULTARNFSEFAIXA",
       "nfse:ConsultarNfsePorFaixaRequest"},
      {"cancelamento", [](PedidosAbrasf2& t) { return t.Cancelar(); }, "CANCELARNFSE", "nfse:CancelarNfseRequest"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarVirtual();
    // Every operation gets the batch's answer, even those with another root. The loop looks only
    // at what was sent, so how they read it does not matter here.
    Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
        "<ns2:RespostaResponse xmlns:ns2=\"" + kNsServicoPedidos + "\"><return><outputXML>" +
        EscaparValorXml(resposta) + "</outputXML></return></ns2:RespostaResponse>")});
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(envio.find("<Signature"), std::string::npos) << envio;
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasfDaVersao("2.02")), "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    // The word "action" follows the service namespace with no slash between them; the slash comes
    // after it.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoPedidos + "action/awsnfsebarradogarcas." + caso.Acao);
    EXPECT_NE(pedido.Body.find("<" + std::string(caso.Elemento) + "><nfseCabecMsg>" +
                               EscaparValorXml("<cabecalho versao=\"2.02\"")),
              std::string::npos)
        << pedido.Body;
  }
  // The batch's answer, three elements down, is read; the range's is looked for under its own root.
  UsarVirtual();
  // The outer element has another name than in the loop, which shows that the answer is found by
  // way of return and outputXML and not by the name of the wrapper.
  Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
      "<ns2:R xmlns:ns2=\"" + kNsServicoPedidos + "\"><return><outputXML>" + EscaparValorXml(resposta) +
      "</outputXML></return></ns2:R>")});
  Emitir(TmodoEnvio::meLoteSincrono);
  const TNFSeEmiteResponse& r = W().Emite;
  // The default text makes an answer that was not read visible in the failure message.
  std::string lida = "(ausente)";
  for (int i = 0; i < r.Erros.Count(); ++i)
    if (r.Erros.Items(i)->Codigo == "E7") lida = r.Erros.Items(i)->Descricao;
  EXPECT_EQ(lida, "Lote recusado");

  Usar(CP::TZUReNFSeProviderVirtual202, "2.02");
  AdicionarNota();
  const std::string rps = Notas().Items(0)->GerarXML();
  // The declaration's tag closes at once and is followed by the inner Rps. The next check widens
  // this to the whole RPS, where no Id attribute may stand at all.
  EXPECT_NE(rps.find("<InfDeclaracaoPrestacaoServico><Rps>"), std::string::npos) << rps;
  EXPECT_EQ(rps.find("Id="), std::string::npos) << rps;
  // The small note gives these amounts no value, yet each must be written as 0.00. The rate is
  // checked for presence only, whatever its number.
  for (const char* e : {"<ValorPis>0.00</ValorPis>", "<ValorIss>0.00</ValorIss>", "<OutrasRetencoes>0.00</OutrasRetencoes>",
                        "<DescontoIncondicionado>0.00</DescontoIncondicionado>",
                        "<DescontoCondicionado>0.00</DescontoCondicionado>", "<Aliquota>"})
    EXPECT_NE(rps.find(e), std::string::npos) << e << "\n" << rps;
}

// Sintese: the request element named after the message root, the action after the operation on
// the city's base (a "/" put between them when the base lacks one), else on the system's own;
// the answer read with every character it carries.
TEST_F(PedidosAbrasf2, SinteseAcaoDaCidadeERespostaInteira) {
  // The text holds what a careless conversion would lose: an accented letter, curly quotes, a
  // dash, two spaces in a row and a sign outside Latin-1. It also opens with an XML declaration,
  // which must not survive inside the envelope's content.
  const std::string resposta =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnviarLoteRpsSincronoResposta xmlns=\"" + kNsPedidos +
      "\"><ListaMensagemRetorno><MensagemRetorno><Codigo>E9</Codigo><Mensagem>Alíquota “inválida” – 5%  ≠ 2%"
      "</Mensagem></MensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsSincronoResposta>";
  const struct {
    const char* Nome;
    // Key lines for the city's section. Empty means the city has no base and the provider's own
    // namespace is used. The last row gives a base for each environment, and the homologation one
    // has to win.
    const char* Secao;  // the city's section
    TOperacaoPedido Executar;
    std::string Acao;
    const char* Elemento;
  } casos[] = {
      {"sem base da cidade", "", [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); },
       std::string(TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2) + "/RecepcionarLoteRps", "nfse:EnviarLoteRpsEnvio"},
      {"base sem barra", "HomSoapAction=http://c.example/ws\n",
       [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); },
       "http://c.example/ws/RecepcionarLoteRpsSincrono", "nfse:EnviarLoteRpsSincronoEnvio"},
      {"base com barra", "HomSoapAction=http://c.example/ws/\n", [](PedidosAbrasf2& t) { return t.ConsultarLote(); },
       "http://c.example/ws/ConsultarLoteRps", "nfse:ConsultarLoteRpsEnvio"},
      {"homologação antes da produção", "ProSoapAction=http://p.example/\nHomSoapAction=http://h.example/\n",
       [](PedidosAbrasf2& t) { return t.Cancelar(); }, "http://h.example/CancelarNfse", "nfse:CancelarNfseEnvio"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderSintese204, "2.04");
    TZUReIniFile ini;
    // The section name has to match the code passed to the two loads below, or they would find
    // nothing and every row would behave like the one without a base.
    ini.SetText(std::string("[9999999]\n") + caso.Secao);
    // Both environments are loaded for every row, after Usar has set up the provider and before
    // the call that builds the action from them.
    P().ConfigWebServices().LoadSoapActionProducao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
    Servidor->SetAnswers({RespostaDoServico("outputXML", "Resposta", resposta)});
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasf204()), "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    // Both bases for "ws" end in the same form: ".../ws" gains a slash, ".../ws/" is not given a
    // second one.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), caso.Acao);
    EXPECT_NE(pedido.Body.find("<" + std::string(caso.Elemento) + "><nfseCabecMsg>" +
                               EscaparValorXml("<cabecalho versao=\"2.04\"")),
              std::string::npos)
        << pedido.Body;
  }
  // The batch's answer keeps every character of its message, the inner declaration gone.
  Usar(CP::TZUReNFSeProviderSintese204, "2.04");
  // The answer is queued again with a new provider, as this part looks at what is read and the
  // loop above looked at what was sent.
  Servidor->SetAnswers({RespostaDoServico("outputXML", "RecepcionarLoteRpsSincronoResponse", resposta)});
  Emitir(TmodoEnvio::meLoteSincrono);
  const TNFSeEmiteResponse& r = W().Emite;
  std::string lida = "(ausente)";
  for (int i = 0; i < r.Erros.Count(); ++i)
    if (r.Erros.Items(i)->Codigo == "E9") lida = r.Erros.Items(i)->Descricao;
  // Equality with the whole text, so the double space before the last sign must be kept as well as
  // the characters themselves.
  EXPECT_EQ(lida, "Alíquota “inválida” – 5%  ≠ 2%");
  EXPECT_EQ(r.ArquivoRetorno.find("<?xml"), std::string::npos) << r.ArquivoRetorno;

  // The RPS: rates to two decimals, the taker as TomadorServico, no country in its address.
  Usar(CP::TZUReNFSeProviderSintese204, "2.04");
  Notas().New()->NFSe() = NotaCompletaAbrasf2();
  const std::string rps = Notas().Items(0)->GerarXML();
  EXPECT_NE(rps.find("<TomadorServico>"), std::string::npos) << rps;
  // The closing ">" makes this differ from <TomadorServico>, which would otherwise match and fail
  // the check.
  EXPECT_EQ(rps.find("<Tomador>"), std::string::npos) << rps;
  // The search starts at the taker, so an address that stands earlier in the RPS is passed over.
  // If the taker is missing, the inner search gives npos, the outer one finds nothing either, and
  // the check below stops the test.
  const std::size_t endereco = rps.find("<Endereco>", rps.find("<TomadorServico>"));
  ASSERT_NE(endereco, std::string::npos) << rps;
  // Only the taker's address is cut out and searched; a country code elsewhere in the RPS is not
  // at issue.
  EXPECT_EQ(rps.substr(endereco, rps.find("</Endereco>", endereco) - endereco).find("CodigoPais"), std::string::npos)
      << rps;
  const std::size_t aliquota = rps.find("<Aliquota>");
  ASSERT_NE(aliquota, std::string::npos) << rps;
  // The 10 is the length of the opening tag <Aliquota>, added to reach the value and taken off
  // again to get its length.
  const std::string valor = rps.substr(aliquota + 10, rps.find("</Aliquota>") - aliquota - 10);
  // From the point to the end there must be three characters, the point and two decimals: for
  // "5.00" that is 4 - 1 = 3, while "5.0000" would give 5.
  EXPECT_EQ(valor.size() - valor.find('.'), 3u) << valor;
}

}  // namespace
}  // namespace tarvo::nfse::teste
