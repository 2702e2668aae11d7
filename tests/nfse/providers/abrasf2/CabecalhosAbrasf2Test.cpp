// The family's systems that carry the issuer's login, the environment or the city in a header,
// against the municipal stand-in: Saatri's and SSInformatica's WS-Security headers, SafeWeb's
// and TcheInfo's cabecalhos, made for every call from the settings of that moment, each value
// escaped; Tributus' key in the query string; SH3's answer element of the city and Siam's
// three operations.

#include <gtest/gtest.h>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfse/providers/abrasf2/CabecalhosAbrasf2.h"
#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

using CP = TClasseAbrasf2;

const std::string kNsServicoCabecalhos = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

// The answer as the ABRASF services give it: the message escaped inside the element of the
// operation's response.
tarvo::teste::TScriptedAnswer RespostaCabecalhos(const std::string& operacao, const std::string& elemento,
                                       const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServicoCabecalhos + "\"><" +
                                                  elemento + ">" + EscaparValorXml(xml) + "</" + elemento +
                                                  "></ns2:" + operacao + "Response>");
}

std::string CabecalhoSoap(const std::string& corpo) {
  return ExtrairTextoEntre(corpo, "<soapenv:Header>", "</soapenv:Header>");
}

// The Security header as the issuer's escaped values give it.
std::string SegurancaEsperada(const std::string& token) {
  return std::string("<wsse:Security soapenv:mustUnderstand=\"1\" xmlns:wsse=\"") + kNameSpaceWsseNFSe +
         "\" xmlns:wsu=\"" + kNameSpaceWsuNFSe + "\">" + token + "</wsse:Security>";
}

class CabecalhosAbrasf2 : public TTesteCredenciais {};

// -- Saatri --------------------------------------------------------------------------------------

// Both versions: the messages in the nfse request elements under "/Infse/", signed where the
// system signs, valid against the ABRASF schema of the version, and the UsernameToken exactly
// as the system reads it, the same on two calls, its password escaped and never in a file.
TEST_F(CabecalhosAbrasf2, SaatriUsernameTokenEMensagensAssinadas) {
  const std::string seguranca = SegurancaEsperada(
      "<wsse:UsernameToken wsu:Id=\"UsernameToken-18\"><wsse:Username>usuario.teste</wsse:Username>"
      "<wsse:Password Type=\"" + std::string(kTipoPasswordTextNFSe) +
      "\">Se&lt;nh&amp;a&quot;42</wsse:Password></wsse:UsernameToken>");
  for (const auto& [classe, versao] : {std::pair{CP::TZUReNFSeProviderSaatri201, "2.01"},
                                       std::pair{CP::TZUReNFSeProviderSaatri203, "2.03"}}) {
    SCOPED_TRACE(versao);
    Usar(classe);
    EXPECT_TRUE(SemCertificado);
    Validar("abrasf-" + std::string(versao), ArquivoSchemaAbrasf(versao));
    AjustarNota = [](TNFSe& n) {
      n.IdentificacaoRps.Numero = "00057";
      n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
    };
    Servidor->SetAnswers({RespostaCabecalhos("RecepcionarLoteRpsSincrono", "outputXML", "<EnviarLoteRpsSincronoResposta/>"),
                          RespostaCabecalhos("CancelarNfse", "outputXML", "<CancelarNfseResposta/>")});
    const std::string lote = Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio;
    AjustarNota = nullptr;
    EXPECT_NE(lote.find("<LoteRps Id=\"Lote_15\" versao=\"" + std::string(versao) + "\">"), std::string::npos) << lote;
    EXPECT_NE(lote.find("<InfDeclaracaoPrestacaoServico Id=\"Declaracao_11222333000181\">"), std::string::npos);
    EXPECT_NE(lote.find("<Rps Id=\"rps00057U1\">"), std::string::npos) << lote;
    EXPECT_EQ(ErrosDeSchema(lote, SchemaAbrasfDaVersao(versao)), "");
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
    EXPECT_EQ(assinaturas, 2);
    const std::string cancelamento = Cancelar().ArquivoEnvio;
    EXPECT_EQ(VerificarAssinaturaXmlsec(cancelamento, "InfPedidoCancelamento"), "");

    ASSERT_EQ(Servidor->RequestCount(), 2u);
    const auto envio = Servidor->Request(0);
    const auto cancela = Servidor->Request(1);
    EXPECT_EQ(envio.Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/Infse/RecepcionarLoteRpsSincrono");
    EXPECT_EQ(cancela.Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/Infse/CancelarNfse");
    EXPECT_NE(envio.Body.find("xmlns:nfse=\"" + kNsServicoCabecalhos + "\""), std::string::npos);
    EXPECT_NE(envio.Body.find("<nfse:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>" +
                              EscaparValorXml(P().GetCabecalho()) + "</nfseCabecMsg><nfseDadosMsg>" +
                              EscaparValorXml(lote) + "</nfseDadosMsg>"),
              std::string::npos)
        << envio.Body;
    EXPECT_NE(P().GetCabecalho().find("<versaoDados>" + std::string(versao) + "</versaoDados>"), std::string::npos);
    EXPECT_EQ(CabecalhoSoap(envio.Body), seguranca);
    EXPECT_EQ(CabecalhoSoap(cancela.Body), seguranca);
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
}

// The range's answer under its operation's name; without user or password nothing is sent.
TEST_F(CabecalhosAbrasf2, SaatriFaixaECredenciaisExigidas) {
  Usar(CP::TZUReNFSeProviderSaatri203);
  Servidor->SetAnswers({RespostaCabecalhos("ConsultarNfsePorFaixa", "outputXML",
                                 "<ConsultarNfsePorFaixaResposta xmlns=\"" + std::string(kNamespaceAbrasf2) +
                                     "\"><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Sem notas"
                                     "</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                                     "</ConsultarNfsePorFaixaResposta>")});
  const TNFSeConsultaNFSeResponse& f = ConsultarNFSe(TtpConsulta::tcPorFaixa);
  ASSERT_EQ(f.Erros.Count(), 1);
  EXPECT_EQ(f.Erros.Items(0)->Codigo, "E1");
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/Infse/ConsultarNfsePorFaixa");
  const struct {
    std::string TEmitenteConfNFSe::*Campo;
    const char* Codigo;
  } casos[] = {{&TEmitenteConfNFSe::WSUser, "X119"}, {&TEmitenteConfNFSe::WSSenha, "X120"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    Usar(CP::TZUReNFSeProviderSaatri203);
    Emitente().*caso.Campo = " ";
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// -- SSInformatica ------------------------------------------------------------------------------

std::uint32_t NonceFixo() { return 4711; }
std::uint32_t NonceZero() { return 0; }
TDateTime AgoraFixo() { return EncodeDateTime(2026, 3, 4, 5, 6, 7); }

// The fixed sources for one test, the previous ones back at its end.
class TFontesFixas {
public:
  explicit TFontesFixas(std::uint32_t (*nonce)()) : FAnteriores(DefinirFontesSegurancaNFSe({nonce, &AgoraFixo})) {}
  ~TFontesFixas() { DefinirFontesSegurancaNFSe(FAnteriores); }

private:
  TFontesSegurancaNFSe FAnteriores;
};

std::string Sha1Openssl(const std::string& texto) {
  tarvo::teste::TTempFolder t;
  const std::string arq = t.Write("digest.txt", texto);
  std::string saida;
  EXPECT_EQ(tarvo::teste::ExecutarComando("openssl sha1 -binary '" + arq + "' | base64", &saida), 0) << saida;
  while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r')) saida.pop_back();
  return saida;
}

// Under a fixed nonce and clock: the password the CNPJ as configured in Base64, the nonce's
// decimal text in Base64, Created with the configured offset, and the digest that openssl
// computes over the three; each RPS of the lot signed, the unit generation's answer one level
// deeper.
TEST_F(CabecalhosAbrasf2, SSInformaticaDigestSobNonceERelogioFixos) {
  const struct {
    const char* Nome;
    std::uint32_t (*Nonce)();
    const char* NonceTexto;
  } casos[] = {{"4711", &NonceFixo, "4711"}, {"zero", &NonceZero, "0"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TFontesFixas fontes(caso.Nonce);
    Usar(CP::TZUReNFSeProviderSSInformatica203);
    C->Configuracoes().WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    C->Configuracoes().WebServices().TimeZoneConf().SetTimeZoneStr("-04:00");
    Servidor->SetAnswers({RespostaCabecalhos("GerarNfse", "outputXML",
                                   "<nfseDadosMsg><GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E5"
                                   "</Codigo><Mensagem>Recusada</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                                   "</GerarNfseResposta></nfseDadosMsg>")});
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meUnitario);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E5");
    EXPECT_EQ(r.ArquivoEnvio.find("<Signature"), std::string::npos);
    const std::string nonce = EncodeBase64(caso.NonceTexto);
    const std::string criado = "2026-03-04T05:06:07-04:00";
    const std::string senha = EncodeBase64(kCnpjEmitente);
    const std::string digest = Sha1Openssl(nonce + criado + senha);
    EXPECT_EQ(CabecalhoSoap(Pedido().Body),
              SegurancaEsperada("<wsse:UsernameToken wsu:Id=\"UsernameToken-" + digest +
                                "\"><wsse:Username>usuario.teste</wsse:Username><wsse:Password Type=\"" +
                                kTipoPasswordTextNFSe + "\">" + senha + "</wsse:Password><wsse:Nonce EncodingType=\"" +
                                kCodificacaoBase64NFSe + "\">" + nonce + "</wsse:Nonce><wsu:Created>" + criado +
                                "</wsu:Created></wsse:UsernameToken>"));
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/GerarNfse");
  }
  // A lot signs each RPS, not the lot.
  Usar(CP::TZUReNFSeProviderSSInformatica203);
  Servidor->SetAnswers({RespostaCabecalhos("RecepcionarLoteRpsSincrono", "outputXML", "<EnviarLoteRpsSincronoResposta/>")});
  AjustarNota = [](TNFSe& n) { n.Servico.Valores.Aliquota = 5; };
  const std::string lote = Emitir(TmodoEnvio::meLoteSincrono, 2).ArquivoEnvio;
  int assinaturas = 0;
  EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
  EXPECT_EQ(assinaturas, 2);
  EXPECT_EQ(ErrosDeSchema(lote, SchemaAbrasfDaVersao("2.03")), "");
  EXPECT_NE(lote.find("<Aliquota>5.00</Aliquota>"), std::string::npos) << lote;
}

// From the cryptographic source, two calls carry different nonces, digests and token Ids.
TEST_F(CabecalhosAbrasf2, SSInformaticaNonceNovoACadaChamada) {
  Usar(CP::TZUReNFSeProviderSSInformatica203);
  Servidor->SetAnswers({RespostaCabecalhos("ConsultarNfsePorRps", "outputXML", "<ConsultarNfseRpsResposta/>"),
                        RespostaCabecalhos("ConsultarNfsePorRps", "outputXML", "<ConsultarNfseRpsResposta/>")});
  ConsultarRps();
  ConsultarRps();
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const std::string a = CabecalhoSoap(Servidor->Request(0).Body);
  const std::string b = CabecalhoSoap(Servidor->Request(1).Body);
  EXPECT_NE(ExtrairTextoEntre(a, "<wsse:Nonce", "</wsse:Nonce>"), ExtrairTextoEntre(b, "<wsse:Nonce", "</wsse:Nonce>"));
  EXPECT_NE(ExtrairTextoEntre(a, "wsu:Id=\"", "\""), ExtrairTextoEntre(b, "wsu:Id=\"", "\""));
}

// -- SafeWeb and TcheInfo -----------------------------------------------------------------------

// A change of environment and user on the same component reaches the next call's header:
// production never sends the test city's code.
TEST_F(CabecalhosAbrasf2, CabecalhosSeguemOAmbienteEOUsuario) {
  C->Configuracoes().Geral().SetCodigoMunicipio(3550308);
  {
    SCOPED_TRACE("SafeWeb");
    Usar(CP::TZUReNFSeProviderSafeWeb200);
    const int cidade = C->Configuracoes().Geral().CodigoMunicipio();
    auto cabecalho = [&](const char* amb, const char* usuario) {
      return "<CabecalhoEnvio versao=\"2\" xmlns=\"" + std::string(kNamespaceAbrasf2) +
             "\"><versaoDados>2</versaoDados><TpAmb>" + amb + "</TpAmb><Cnpj>" + usuario + "</Cnpj><CodigoIbge>" +
             std::to_string(cidade) + "</CodigoIbge></CabecalhoEnvio>";
    };
    Servidor->SetAnswers({RespostaCabecalhos("RecepcionarLoteRps", "RecepcionarLoteRpsResult",
                                   "<EnviarLoteRpsResposta><Protocolo>P9</Protocolo></EnviarLoteRpsResposta>"),
                          RespostaCabecalhos("ConsultarLoteRps", "ConsultarLoteRpsResult", "<ConsultarLoteRpsResposta/>")});
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meAutomatico);
    EXPECT_EQ(r.Protocolo, "P9");
    const std::string lote = r.ArquivoEnvio;
    EXPECT_NE(lote.find("<Rps Id=\"rps1U\">"), std::string::npos) << lote;
    EXPECT_NE(lote.find("<InfDeclaracaoPrestacaoServico>"), std::string::npos);
    // The RPS's signature names the Rps, the only Id of the declaration.
    tarvo::teste::TTempFolder t;
    const std::string arq = t.Write("lote.xml", lote);
    for (const char* no : {"(//*[local-name()='Signature'])[1]", "/*/*[local-name()='Signature']"}) {
      std::string saida;
      EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id Rps --id-attr:Id LoteRps"
                                              " --node-xpath \"" + std::string(no) + "\" '" + arq + "'",
                                              &saida),
                0)
          << no << ": " << saida;
    }
    const auto envio = Pedido();
    EXPECT_EQ(envio.Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/RecepcionarLoteRps");
    EXPECT_NE(envio.Body.find("<RecepcionarLoteRps xmlns=\"" + kNsServicoCabecalhos + "\"><cabecalho>" +
                              EscaparValorXml(cabecalho("2", "usuario.teste")) + "</cabecalho><enviarLoteRpsEnvio>" +
                              EscaparValorXml(lote) + "</enviarLoteRpsEnvio></RecepcionarLoteRps>"),
              std::string::npos)
        << envio.Body;
    UsarProducao();
    Emitente().WSUser = "outro<&";
    ConsultarLote();
    ASSERT_EQ(Servidor->RequestCount(), 2u);
    EXPECT_EQ(Dentro(Servidor->Request(1).Body, "cabecalho"), cabecalho("1", "outro&lt;&amp;"));
    // The sending modes the system lacks are not offered.
    EXPECT_FALSE(P().ConfigGeral().ServicosDisponibilizados.EnviarLoteSincrono);
    EXPECT_FALSE(P().ConfigGeral().ServicosDisponibilizados.EnviarUnitario);
  }
  {
    SCOPED_TRACE("TcheInfo");
    Usar(CP::TZUReNFSeProviderTcheInfo204);
    Validar("abrasf-2.04", "nfse_v2-04.xsd");
    auto cabecalho = [&](const std::string& cidade, const char* usuario) {
      return "<cabecalho versao=\"1.00\" xmlns=\"" + std::string(kNamespaceAbrasf2) +
             "\"><versaoDados>2.04</versaoDados><CodigoIBGE>" + cidade + "</CodigoIBGE><CpfCnpj>" + usuario +
             "</CpfCnpj><Token>" + EscaparValorXml(kSenhaTeste) + "</Token></cabecalho>";
    };
    Servidor->SetAnswers({RespostaCabecalhos("NfseWebService.GERARNFSEResponse", "Outputxml", "<GerarNfseResposta/>"),
                          RespostaCabecalhos("NfseWebService.CANCELARNFSEResponse", "Outputxml", "<CancelarNfseResposta/>")});
    AjustarNota = [](TNFSe& n) {
      n.InformacoesComplementares = "Obra 7";
      n.Tomador.RazaoSocial = "Tomador & Cia";
      n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
      n.Tomador.Endereco.Endereco = "Rua A";
      n.Tomador.Endereco.Numero = "10";
      n.Tomador.Endereco.Bairro = "Centro";
      n.Tomador.Endereco.CEP = "01001000";
      n.Tomador.Endereco.CodigoMunicipio = "3550308";
      n.Tomador.Endereco.UF = "SP";
      n.Tomador.Endereco.CodigoPais = 1058;
    };
    const std::string rps = Emitir(TmodoEnvio::meAutomatico).ArquivoEnvio;
    AjustarNota = nullptr;
    EXPECT_TRUE(rps.starts_with("<GerarNfseEnvio xmlns=\"" + std::string(kNamespaceAbrasf2) + "\"><Rps>"
                                "<InfDeclaracaoPrestacaoServico>")) << rps;
    EXPECT_NE(rps.find("<TomadorServico>"), std::string::npos);
    EXPECT_NE(rps.find("<InformacoesComplementares>Obra 7</InformacoesComplementares>"), std::string::npos);
    EXPECT_EQ(rps.find("CodigoPais"), std::string::npos);
    EXPECT_EQ(ErrosDeSchema(rps, SchemaAbrasf204()), "");
    // Without Ids the RPS's signature covers the Rps as it was signed, on its own.
    const std::string rpsSo = TrechoDoElemento(rps, "Rps");
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(
                  "<Rps xmlns=\"" + std::string(kNamespaceAbrasf2) + "\"" + rpsSo.substr(std::string("<Rps").size())),
              "");
    const auto gerar = Pedido();
    EXPECT_EQ(gerar.Header("SOAPAction").value_or(""),
              std::string(kNamespaceAbrasf2) + "action/ANFSEWEBSERVICE.GERARNFSE");
    EXPECT_NE(gerar.Body.find("<nfse:NfseWebService.GERARNFSE><nfse:Nfsecabecmsg>"), std::string::npos) << gerar.Body;
    EXPECT_EQ(Dentro(gerar.Body, "nfse:Nfsecabecmsg"), cabecalho("9999999", "usuario.teste"));
    UsarProducao();
    const std::string cancelamento = Cancelar().ArquivoEnvio;
    EXPECT_EQ(cancelamento.find(" Id="), std::string::npos) << cancelamento;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(cancelamento), "");
    ASSERT_EQ(Servidor->RequestCount(), 2u);
    EXPECT_EQ(Dentro(Servidor->Request(1).Body, "nfse:Nfsecabecmsg"),
              cabecalho(std::to_string(C->Configuracoes().Geral().CodigoMunicipio()), "usuario.teste"));
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
    // Its three operations only.
    Servidor->ClearRequests();
    EXPECT_THROW(ConsultarLote(), std::exception);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// -- Tributus -----------------------------------------------------------------------------------

// The key, without the blanks typed around it, percent-encoded in the query string of every
// call and in no saved file or error text; the Ids named "id"; the consultations declare the
// XML-DSig prefix too.
TEST_F(CabecalhosAbrasf2, TributusChaveNaConsultaDoEndereco) {
  Usar(CP::TZUReNFSeProviderTributus204);
  Emitente().WSChaveAutoriz = std::string("  ") + kChaveAutorizTeste + " ";
  Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
                            "<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsServicoCabecalhos +
                            "\"><outputXML><EnviarLoteRpsSincronoResposta/></outputXML>"
                            "</ns2:RecepcionarLoteRpsSincronoResponse>"),
                        RespostaCabecalhos("ConsultarNfsePorRps", "outputXML", "<ConsultarNfseRpsResposta/>")});
  const std::string lote = Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio;
  EXPECT_NE(lote.find("<LoteRps id=\"Lote_15\" versao=\"2.04\">"), std::string::npos) << lote;
  EXPECT_NE(lote.find("<Rps id=\"Rps_1U\">"), std::string::npos) << lote;
  // The general schema names its Id attributes "Id"; the system's own, "id".
  EXPECT_EQ(ErrosDeSchema(StringReplace(lote, " id=\"", " Id=\""), SchemaAbrasf204()), "");
  tarvo::teste::TTempFolder t;
  std::string saida;
  EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:id LoteRps --id-attr:id "
                                          "InfDeclaracaoPrestacaoServico --node-xpath \"/*/*[local-name()='Signature']\" '" +
                                              t.Write("lote.xml", lote) + "'",
                                          &saida),
            0)
      << saida;
  ConsultarRps();
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const std::string rota = "/nfse?tokenAuth=Au%3Cto%26riz%227";
  const auto envio = Servidor->Request(0);
  const auto consulta = Servidor->Request(1);
  EXPECT_EQ(envio.Path, rota);
  EXPECT_EQ(consulta.Path, rota);
  EXPECT_EQ(envio.Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/RecepcionarLoteRpsSincrono");
  EXPECT_NE(envio.Body.find("<api:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg><![CDATA["), std::string::npos);
  EXPECT_NE(envio.Body.find("<nfseDadosMsg><![CDATA[" + lote + "]]></nfseDadosMsg>"), std::string::npos);
  EXPECT_EQ(envio.Body.find("xmlns:xd="), std::string::npos);
  EXPECT_NE(consulta.Body.find("xmlns:xd=\"http://www.w3.org/2000/09/xmldsig#\""), std::string::npos);
  EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});

  // A failed exchange's error names no key, in any form.
  Usar(CP::TZUReNFSeProviderTributus204);
  Servidor->SetAnswers({tarvo::teste::TScriptedAnswer::Text("falhou", "text/plain", 500)});
  const TNFSeConsultaNFSeporRpsResponse& falha = ConsultarRps();
  ASSERT_EQ(falha.Erros.Count(), 1);
  for (const std::string& forma : {std::string(kChaveAutorizTeste), std::string("Au%3Cto%26riz%227"),
                                   std::string("tokenAuth")})
    EXPECT_EQ(falha.Erros.Items(0)->Descricao.find(forma), std::string::npos) << falha.Erros.Items(0)->Descricao;
  EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});

  // The table gives no homologation address: nothing is sent, and the error names no key.
  Usar(CP::TZUReNFSeProviderTributus204);
  TZUReIniFile ini;
  ini.SetText("[9999999]\nHomRecepcionar=\n");
  P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
  const TNFSeConsultaNFSeporRpsResponse& r = ConsultarRps();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("Não informado a URL de Homologação"), std::string::npos);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // Without the key nothing is built or sent.
  Usar(CP::TZUReNFSeProviderTributus204);
  Emitente().WSChaveAutoriz = "";
  EXPECT_EQ(Emitir(TmodoEnvio::meLoteSincrono).Erros.Items(0)->Codigo, "X125");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// -- SH3 and Siam -------------------------------------------------------------------------------

// SH3 reads its answer under the element the city names; without one, at the answer's root.
// Two lines of a description travel with its own marker between them.
TEST_F(CabecalhosAbrasf2, SH3ElementoDaRespostaDaCidade) {
  const std::string resposta = "<EnviarLoteRpsResposta><Protocolo>P7</Protocolo></EnviarLoteRpsResposta>";
  const struct {
    const char* Params;
    const char* Elemento;
    const char* Protocolo;
  } casos[] = {
      {"ResponseTag:outputXML", "outputXML", "P7"},
      {"ResponseTag:nfseDadosMsg", "nfseDadosMsg", "P7"},
      {"", "outputXML", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Params);
    Usar(CP::TZUReNFSeProviderSH3200);
    P().ConfigGeral().Params().SetAsString(caso.Params);
    // Its answers carry the message as markup or in CDATA, which the clean-up unwraps.
    Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
        "<ns2:RecepcionarLoteRpsResponse xmlns:ns2=\"" + kNsServicoCabecalhos + "\"><" + caso.Elemento + "><![CDATA[" + resposta +
        "]]></" + caso.Elemento + "></ns2:RecepcionarLoteRpsResponse>")});
    AjustarNota = [](TNFSe& n) { n.Servico.Discriminacao = "Linha 1\r\nLinha 2"; };
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteAssincrono);
    AjustarNota = nullptr;
    EXPECT_EQ(r.Protocolo, caso.Protocolo);
    EXPECT_NE(r.ArquivoEnvio.find("<Discriminacao>Linha 1&amp;lt;br&amp;gtLinha 2</Discriminacao>"), std::string::npos)
        << r.ArquivoEnvio;
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(r.ArquivoEnvio, &assinaturas), "");
    EXPECT_EQ(assinaturas, 1);
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/RecepcionarLoteRps");
  }
}

// Siam: the synchronous lot, its consultation and the cancellation, each message alone in
// tem:param; any other operation is not offered.
TEST_F(CabecalhosAbrasf2, SiamTresOperacoesEmParam) {
  Usar(CP::TZUReNFSeProviderSiam200);
  EXPECT_TRUE(SemCertificado);
  Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
      "<ns:ConsultarLoteRpsEnvioResponse xmlns:ns=\"" + kNsServicoCabecalhos + "\"><return><outputXML>"
      "<ConsultarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E9</Codigo><Mensagem>"
      "Lote desconhecido</Mensagem></MensagemRetorno></ListaMensagemRetorno></ConsultarLoteRpsResposta>"
      "</outputXML></return></ns:ConsultarLoteRpsEnvioResponse>")});
  const TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  ASSERT_EQ(r.Erros.Count(), 1) << r.ArquivoRetorno;
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E9");
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoCabecalhos + "/INfse/ConsultarLoteRpsEnvio");
  EXPECT_NE(pedido.Body.find("xmlns:tem=\"" + kNsServicoCabecalhos + "\""), std::string::npos);
  EXPECT_NE(pedido.Body.find("<soapenv:Header/><soapenv:Body><tem:ConsultarLoteRpsEnvio><tem:param>" +
                             EscaparValorXml(r.ArquivoEnvio) + "</tem:param></tem:ConsultarLoteRpsEnvio>"),
            std::string::npos)
      << pedido.Body;
  Servidor->ClearRequests();
  EXPECT_THROW(ConsultarRps(), std::exception);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  EXPECT_FALSE(P().ConfigGeral().ServicosDisponibilizados.EnviarLoteAssincrono);
}

// -- What every one of them does with a page instead of an answer ------------------------------

// A proxy's or server's HTML page is one error with its words, whatever the system.
TEST_F(CabecalhosAbrasf2, PaginaHtmlEUmErro) {
  const TClasseProvedorNFSe classes[] = {
      CP::TZUReNFSeProviderSaatri203,         CP::TZUReNFSeProviderSSInformatica203,
      CP::TZUReNFSeProviderSafeWeb200,        CP::TZUReNFSeProviderSH3200,
      CP::TZUReNFSeProviderSiam200,           CP::TZUReNFSeProviderTcheInfo204,
      CP::TZUReNFSeProviderTributus204,       CP::TZUReNFSeProviderSigCorp203,
      CP::TZUReNFSeProviderTecnos201,         CP::TZUReNFSeProviderVersaTecnologia202,
  };
  for (const TClasseProvedorNFSe classe : classes) {
    SCOPED_TRACE(classe.Nome());
    Usar(classe);
    Servidor->SetAnswers({tarvo::teste::TScriptedAnswer::Text(
        "<html><body><h1>Servidor em manutencao</h1></body></html>", "text/html")});
    const TNFSeWebserviceResponse& r = classe == CP::TZUReNFSeProviderTcheInfo204
                                           ? static_cast<TNFSeWebserviceResponse&>(ConsultarRps())
                                           : static_cast<TNFSeWebserviceResponse&>(ConsultarLote());
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find("manutencao"), std::string::npos) << r.Erros.Items(0)->Descricao;
    EXPECT_EQ(Servidor->RequestCount(), 1u);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
