// Sigep 2.00 against the municipal stand-in: the credentials, escaped, at the start of each
// message, the renames and cuts of its form made before signing (the lot's and the
// cancellation's signatures verify), a root it does not expect refused, its RPS codes.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// The text expected right after the opening tag of each message's root. Password and key are
// compared in escaped form, so characters special to XML in them must not reach the message raw.
const std::string kCredenciaisSigep = std::string("<credenciais><usuario>") + kUsuarioTeste + "</usuario><senha>" +
                                      EscaparValorXml(kSenhaTeste) + "</senha><chavePrivada>" +
                                      EscaparValorXml(kChaveAcessoTeste) + "</chavePrivada></credenciais>";

// The table tests below call SetUp again for each case, so it has to leave a complete new start
// every time it runs.
class Sigep200 : public TTesteCredenciais {
protected:
  void SetUp() override { Usar(TClasseAbrasf2::TZUReNFSeProviderSigep200); }
};

TEST_F(Sigep200, FormaEnviadaAntesDaAssinatura) {
  const std::string ns = kNamespaceAbrasf2;
  // Inicio must be the very beginning of the message, Trecho may be anywhere in it. The fragments
  // show that RPS type and status become codes such as R1 and CO when issuing, while the query by
  // RPS keeps the plain type 1. Assinado is null where the message itself has no signature to
  // verify.
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Operacao;
    const char* Interno;
    std::string Inicio;
    std::string Trecho;
    const char* Assinado;  // the element the signature verifies over; the lot's is the root's child
  } casos[] = {
      {"lote síncrono", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio; },
       "enviarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio",
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\">" + kCredenciaisSigep + "<LoteRps versao=\"1.01\"><NumeroLote>",
       "<Tipo>R1</Tipo></IdentificacaoRps><DataEmissao>2026-01-02T", "LoteRps"},
      {"geração", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meUnitario).ArquivoEnvio; }, "gerarNfse",
       "GerarNfseEnvio", "<GerarNfseEnvio xmlns=\"" + ns + "\">" + kCredenciaisSigep + "<Rps><InfDeclaracaoPrestacaoServico>",
       "<Status>CO</Status>", nullptr},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; }, "consultarNfseRps",
       "ConsultarNfseRpsEnvio", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">" + kCredenciaisSigep,
       "<IdentificacaoRps><Numero>5</Numero><Tipo>1</Tipo></IdentificacaoRps><Prestador>", nullptr},
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; }, "consultarLoteRps",
       "ConsultarLoteRpsEnvio", "<ConsultarLoteRpsEnvio xmlns=\"" + ns + "\">" + kCredenciaisSigep + "<Prestador>",
       "<Protocolo>P1</Protocolo>", nullptr},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "cancelarNfse",
       "CancelarNfseEnvio", "<CancelarNfseEnvio xmlns=\"" + ns + "\">" + kCredenciaisSigep +
           "<Pedido><InfPedidoCancelamento xmlns=\"" + ns + "\">",
       "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoVerificacao>ABC123</CodigoVerificacao></IdentificacaoNfse>"
       "<CodigoCancelamento>1</CodigoCancelamento><DescricaoCancelamento>Erro de digitação</DescricaoCancelamento>",
       "InfPedidoCancelamento"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // The content of the answer is irrelevant: everything checked below is about the request.
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    // Nothing may precede the root, and the credentials must be its first child.
    EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
    EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    // The reason is sent as DescricaoCancelamento, so the former name must be gone; the next check
    // does the same for the municipality code that would stand before the verification code.
    EXPECT_EQ(envio.find("MotivoCancelamento"), std::string::npos);
    EXPECT_EQ(envio.find("<CodigoMunicipio>3550308</CodigoMunicipio><CodigoVerificacao>"), std::string::npos);
    EXPECT_EQ(envio.find(" Id="), std::string::npos) << envio;
    EXPECT_EQ(ErrosDeForma(envio), "");
    if (caso.Assinado) {
      // The last argument is true only for the lot, whose signature belongs to a child of the
      // root. Comparing with a std::string compares the text; two char pointers would compare
      // addresses.
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.Assinado, caso.Assinado == std::string("LoteRps")), "");
    }
    // The RPS is signed without an Id, over its own document: it verifies there.
    if (Notas().Count() > 0) {
      EXPECT_EQ(VerificarAssinaturaXmlsec(Notas().Items(0)->XmlRps(), "InfDeclaracaoPrestacaoServico"), "");
    }
    const auto pedido = Pedido();
    // The default tells two cases apart: the header has to be present and empty, and a missing one
    // would give "ausente" and fail.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), "");
    const std::string op = caso.Operacao, interno = caso.Interno;
    // The message travels escaped in an unprefixed element named after its root, inside the ws
    // operation: ws:gerarNfse, for example, holds GerarNfseEnvio.
    EXPECT_NE(pedido.Body.find("<ws:" + op + "><" + interno + ">" + EscaparValorXml(envio) + "</" + interno + "></ws:" +
                               op + ">"),
              std::string::npos)
        << pedido.Body;
    EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
    // The list must be empty although each message sent carries the password and the key.
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
}

TEST_F(Sigep200, CredenciaisECancelamentoExigidos) {
  const struct {
    const char* Nome;
    std::function<void(TTesteCredenciais&)> Preparar;
    // The lambdas state their reference return type because a deduced one would be a copy, and the
    // reference handed out by std::function would then dangle.
    std::function<const TNFSeEventoCollection&(TTesteCredenciais&)> Executar;
    const char* Erro;
  } casos[] = {
      {"sem usuário nem senha",
       [](TTesteCredenciais& t) {
         // With both missing only X119 is expected: the check stops at the user and does not go on
         // to report the password.
         t.Emitente().WSUser = "";
         t.Emitente().WSSenha = "";
       },
       [](TTesteCredenciais& t) -> const TNFSeEventoCollection& { return t.ConsultarLote().Erros; }, "X119"},
      {"sem senha", [](TTesteCredenciais& t) { t.Emitente().WSSenha = ""; },
       [](TTesteCredenciais& t) -> const TNFSeEventoCollection& { return t.ConsultarLote().Erros; }, "X120"},
      {"sem chave privada", [](TTesteCredenciais& t) { t.Emitente().WSChaveAcesso = ""; },
       [](TTesteCredenciais& t) -> const TNFSeEventoCollection& { return t.ConsultarLote().Erros; }, "X124"},
      {"cancelamento sem motivo", [](TTesteCredenciais&) {},
       [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         // The request is filled in by hand, without the Cancelar helper, so that exactly one
         // field can be left out: here the reason, in the next case the verification code.
         auto& r = t.W().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "1";
         r.InfCancelamento.CodVerificacao = "ABC";
         t.P().CancelaNFSe();
         return r.Erros;
       },
       "X110"},
      {"cancelamento sem código de verificação", [](TTesteCredenciais&) {},
       [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         auto& r = t.W().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "1";
         r.InfCancelamento.MotCancelamento = "Erro";
         t.P().CancelaNFSe();
         return r.Erros;
       },
       "X117"},
      // A root other than the family's (here under a prefix) is refused, not sent as the
      // credentials alone.
      {"raiz que não é a da família", [](TTesteCredenciais& t) { t.P().ConfigMsgDados().Prefixo = "p"; },
       [](TTesteCredenciais& t) -> const TNFSeEventoCollection& { return t.ConsultarLote().Erros; }, "X999"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    Responder("<r/>");
    // Runs after SetUp, which would otherwise undo the change the case depends on.
    caso.Preparar(*this);
    const TNFSeEventoCollection& erros = caso.Executar(*this);
    // Exactly one error, and no request below: each refusal happens before sending and ends the
    // operation at the first problem.
    ASSERT_EQ(erros.Count(), 1);
    EXPECT_EQ(erros.Items(0)->Codigo, caso.Erro);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// What is validated is the message sent: a schema that knows no credentials refuses it, before
// anything is signed or sent.
TEST_F(Sigep200, ValidaAFormaEnviada) {
  Validar("abrasf-2.01", "nfse_v2_01.xsd");
  Responder("<r/>");
  const TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
  // The description has to name the element, which shows that the credentials caused the refusal
  // and not some other defect of the message.
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("credenciais"), std::string::npos) << r.Erros.Items(0)->Descricao;
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// Works on the generated RPS alone, with no sending. Codes are checked in both directions: trCupom
// is written as R3 and srCancelado as CA, and the text is then read back to the enumerations.
TEST_F(Sigep200, CodigosDoRps) {
  Notas().New()->NFSe() = NotaCompletaAbrasf2();
  TNFSe& n = Notas().Items(0)->NFSe();
  n.IdentificacaoRps.Tipo = TTipoRPS::trCupom;
  n.StatusRps = TStatusRPS::srCancelado;
  const std::string xml = Notas().Items(0)->GerarXML();
  EXPECT_NE(xml.find("<IdentificacaoRps><Numero>1234</Numero><Tipo>R3</Tipo></IdentificacaoRps>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Status>CA</Status>"), std::string::npos) << xml;
  // Elements that this form leaves out of the RPS even when the note is completely filled in.
  for (const char* ausente : {"<Competencia>", "<ValorIss>", "<IssRetido>", "<ResponsavelRetencao>",
                              "<MunicipioIncidencia>", "<RegimeEspecialTributacao>", "<OptanteSimplesNacional>",
                              "<IncentivoFiscal>", "<CodigoPais>"})
    EXPECT_EQ(xml.find(ausente), std::string::npos) << ausente << "\n" << xml;
  bool ok = false;
  // Reading ignores case. An unknown code such as the plain "1" still returns trRPS, so only the
  // flag, set to false, tells it from a valid R1; callers must look at it.
  EXPECT_EQ(P().StrToTipoRPS(ok, "r2"), TTipoRPS::trNFConjugada);
  EXPECT_TRUE(ok);
  EXPECT_EQ(P().StrToTipoRPS(ok, "1"), TTipoRPS::trRPS);
  EXPECT_FALSE(ok);
  EXPECT_EQ(P().StrToStatusRPS(ok, "ca"), TStatusRPS::srCancelado);
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace tarvo::nfse::teste
