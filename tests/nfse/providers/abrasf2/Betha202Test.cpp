// Betha 2.02 against the municipal stand-in: each message escaped inside nfseCabecMsg and
// nfseDadosMsg of its tns operation, the SOAP action the bare message name, valid against the
// system's 2.02 schema; the batch Id "lote" and the number, the declaration Id "rps" and the
// RPS number's digits; the retention's responsible only for a withheld ISS, the taker's
// country only abroad; an escaped "&" of the answer stored as "&".

#include <gtest/gtest.h>

#include <functional>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// Tests one provider row with a component of its own, on top of the family's general fixture,
// whose schema settings are replaced after its set-up. The tests cover requests per operation,
// batch signatures, conditional fields of the RPS, and answers read back into the loaded notes.
// Loops that send call SetUp again for each case, so each starts with a new component, no notes
// and a cleared request list. Inputs are written into the response objects reached through W(),
// then the matching method of P() builds, sends and reads in one call.
const std::string kNsBetha202 = TZUReNFSeProviderBetha::NameSpace;

std::string SchemaBetha202() { return tarvo::teste::SharedPath("schemas/nfse/betha-2.02/nfse_v202.xsd"); }

// The message is escaped as text inside return, where the general RespostaAbrasf2 uses CDATA.
// Whatever is already escaped in it is therefore escaped twice on the wire, which the ampersand
// test relies on.
tarvo::teste::TScriptedAnswer RespostaBetha202(const std::string& operacao, const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsBetha202 +
                                                  "\"><return>" + EscaparValorXml(xml) + "</return></ns2:" + operacao +
                                                  "Response>");
}

class TComponenteBetha202 : public TZUReNFSeX {
public:
  // The static cast holds because CriarProvider below makes a row of the ABRASF 2.x family. The
  // provider must already exist; NovoComponenteAbrasf2 calls SetProvider before its first use of
  // P().
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorAbrasf2(this, TClasseAbrasf2::TZUReNFSeProviderBetha202);
  }
};

class Betha202 : public TTesteAbrasf2Com<TComponenteBetha202> {
protected:
  void SetUp() override {
    // Must come first: it creates C and its provider, and sets the 2.04 schema folder and file
    // name that the next lines replace.
    TTesteAbrasf2Com::SetUp();
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/betha-2.02"));
    // The stand-in's set-up names the general schema; the row's is the system's.
    P().SetNomeXSD("nfse_v202.xsd");
    // The system takes no client certificate; the stand-in asks every client for one.
    EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
    // Set only after the row's own default has been checked; the other way round, the expectation
    // above would fail.
    P().ConfigGeral().UseCertificateHTTP = true;
  }
  // Appends to the component's list, so calls add up unless the list is cleared or SetUp runs
  // again. The default number 123 is what gives the expected Id rps123.
  void AdicionarNota(const std::string& numero = "123") {
    TNotaFiscal* nota = Notas().New();
    nota->NFSe() = NotaMinimaAbrasf2();
    // Set after the assignment above, which replaces the whole note along with its number.
    nota->NFSe().IdentificacaoRps.Numero = numero;
  }
};

TEST_F(Betha202, PedidosDeCadaOperacao) {
  const struct {
    const char* Nome;
    // The lambdas capture the fixture, not the component, and reach it through W() and P() when
    // called. That is why they still work after the loop's SetUp has replaced C.
    std::function<std::string()> Executar;
    const char* Operacao;
    // Kept apart from the operation because the two can differ by more than a suffix:
    // ConsultarNfsePorRps goes with the action ConsultarNfseRpsEnvio. The batch has yet a third
    // name for its root, EnviarLoteRpsEnvio.
    const char* Acao;
    // The {ns} mark is replaced by the namespace when the start of the message is compared.
    const char* Inicio;
  } casos[] = {
      {"lote",
       [this] {
         AdicionarNota();
         TNFSeEmiteResponse& r = W().Emite;
         r.Clear();
         r.NumeroLote = "15";
         r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
         P().Emite();
         // Only the batch turns response errors into failures; the other cases return their
         // message whatever the bare answer produced.
         for (int i = 0; i < r.Erros.Count(); ++i) ADD_FAILURE() << r.Erros.Items(i)->Descricao;
         return r.ArquivoEnvio;
       },
       "RecepcionarLoteRps", "RecepcionarLoteRpsEnvio", "<EnviarLoteRpsEnvio xmlns=\"{ns}\"><LoteRps Id=\"lote15\""},
      {"geração",
       [this] {
         AdicionarNota();
         TNFSeEmiteResponse& r = W().Emite;
         r.Clear();
         r.NumeroLote = "16";
         // The single-note mode goes to GerarNfse, with the Rps directly under the root and no
         // batch around it.
         r.ModoEnvio = TmodoEnvio::meUnitario;
         P().Emite();
         return r.ArquivoEnvio;
       },
       "GerarNfse", "GerarNfseEnvio", "<GerarNfseEnvio xmlns=\"{ns}\"><Rps><InfDeclaracaoPrestacaoServico Id=\"rps123\""},
      {"lote consultado",
       [this] {
         TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
         r.Clear();
         r.Protocolo = "P1";
         P().ConsultaLoteRps();
         return r.ArquivoEnvio;
       },
       "ConsultarLoteRps", "ConsultarLoteRpsEnvio", "<ConsultarLoteRpsEnvio xmlns=\"{ns}\"><Prestador>"},
      {"rps",
       [this] {
         TNFSeConsultaNFSeporRpsResponse& r = W().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = "123";
         r.SerieRps = "A";
         r.TipoRps = "1";
         P().ConsultaNFSeporRps();
         return r.ArquivoEnvio;
       },
       "ConsultarNfsePorRps", "ConsultarNfseRpsEnvio", "<ConsultarNfseRpsEnvio xmlns=\"{ns}\"><IdentificacaoRps>"},
      {"faixa",
       [this] {
         TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
         r.Clear();
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
         r.InfConsultaNFSe.NumeroIniNFSe = "1";
         r.InfConsultaNFSe.NumeroFinNFSe = "9";
         r.InfConsultaNFSe.Pagina = 1;
         P().ConsultaNFSe();
         return r.ArquivoEnvio;
       },
       "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio", "<ConsultarNfseFaixaEnvio xmlns=\"{ns}\"><Prestador>"},
      {"cancelamento",
       [this] {
         TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "1";
         P().CancelaNFSe();
         return r.ArquivoEnvio;
       },
       "CancelarNfse", "CancelarNfseEnvio", "<CancelarNfseEnvio xmlns=\"{ns}\"><Pedido>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Gives the case a new component and an empty request list. Without it the note added for the
    // batch would still be there for the single-note case, and the count of one request below
    // would fail from the second case on.
    SetUp();
    Servidor->SetAnswers({RespostaBetha202(caso.Operacao, "<Resposta/>")});
    const std::string envio = caso.Executar();
    EXPECT_TRUE(envio.starts_with(StringReplace(caso.Inicio, "{ns}", kNsBetha202))) << envio;
    EXPECT_EQ(ErrosDeSchema(envio, SchemaBetha202()), "");
    // Asserted, not just expected, because Request(0) is read next.
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), caso.Acao);
    // Checked separately because the operation's start tag, matched below, has no attributes: the
    // prefix is declared elsewhere in the envelope.
    EXPECT_NE(pedido.Body.find(AtributoXml("xmlns:tns", kNsBetha202)), std::string::npos) << pedido.Body;
    // Compared as text, so the attribute order matters: versao comes before the namespace.
    const std::string cabecalho = "<cabecalho versao=\"2.02\" xmlns=\"" + kNsBetha202 +
                                  "\"><versaoDados>2.02</versaoDados></cabecalho>";
    EXPECT_NE(pedido.Body.find("<tns:" + std::string(caso.Operacao) + "><nfseCabecMsg>" + EscaparValorXml(cabecalho) +
                               "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml(envio) + "</nfseDadosMsg></tns:" +
                               caso.Operacao + ">"),
              std::string::npos)
        << pedido.Body;
  }
}

// The signatures of the batch and of its RPS hold over what is sent.
TEST_F(Betha202, AssinaturasDoLote) {
  AdicionarNota();
  Servidor->SetAnswers({RespostaBetha202("RecepcionarLoteRps", "<EnviarLoteRpsResposta/>")});
  TNFSeEmiteResponse& r = W().Emite;
  r.Clear();
  r.NumeroLote = "15";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  P().Emite();
  // The element name is qualified with the namespace so that xmlsec1 can find the Id attribute of
  // that element. The last argument picks the signature that is a child of the root, which covers
  // the batch.
  EXPECT_EQ(VerificarAssinaturaXmlsec(r.ArquivoEnvio, kNsBetha202 + ":LoteRps", true), "");
  // Without that argument xmlsec1 takes the first signature in document order, which is the one of
  // the RPS inside the batch.
  EXPECT_EQ(VerificarAssinaturaXmlsec(r.ArquivoEnvio, kNsBetha202 + ":InfDeclaracaoPrestacaoServico"), "");
}

// Each case changes only the ISS situation or the city code; the taker, the responsible and the
// country code are filled in the same way throughout. A tag that appears or vanishes is thus due
// to the rule, not to missing data.
TEST_F(Betha202, RetencaoEPaisDoTomador) {
  const struct {
    const char* Nome;
    TnfseSituacaoTributaria IssRetido;
    const char* Municipio;
    bool Responsavel;
    bool Pais;
  } casos[] = {
      {"normal no país", TnfseSituacaoTributaria::stNormal, "3550308", false, false},
      {"retido no país", TnfseSituacaoTributaria::stRetencao, "3550308", true, false},
      {"normal no exterior", TnfseSituacaoTributaria::stNormal, "9999999", false, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Index 0 below must be this case's note; without clearing, it would remain the first case's.
    Notas().Clear();
    AdicionarNota();
    TNFSe& n = Notas().Items(0)->NFSe();
    n.Servico.Valores.IssRetido = caso.IssRetido;
    // Set even when the ISS is not withheld, to show that the writer leaves it out then.
    n.Servico.ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
    n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
    n.Tomador.RazaoSocial = "Tomador";
    n.Tomador.Endereco.Endereco = "Rua A";
    n.Tomador.Endereco.Numero = "1";
    n.Tomador.Endereco.Bairro = "Centro";
    n.Tomador.Endereco.CodigoMunicipio = caso.Municipio;
    n.Tomador.Endereco.UF = "SP";
    // Also set for the domestic cases: with city 3550308 it must not be written, with 9999999 it
    // must.
    n.Tomador.Endereco.CodigoPais = 1600;
    n.Tomador.Endereco.CEP = "01001000";
    const std::string xml = Notas().Items(0)->GerarXML();
    EXPECT_EQ(xml.find("<ResponsavelRetencao>") != std::string::npos, caso.Responsavel) << xml;
    EXPECT_EQ(xml.find("<CodigoPais>1600</CodigoPais>") != std::string::npos, caso.Pais) << xml;
    // The line above looks for the exact value; this one catches the tag with a different value in
    // the domestic cases.
    EXPECT_EQ(xml.find("<CodigoPais>") != std::string::npos, caso.Pais) << xml;
  }
}

// The answer escaped in return is decoded once: an "&" of the note stays "&".
TEST_F(Betha202, EComercialDoRetorno) {
  // The number 1 is the RPS number in the answer below, which ties the returned NFS-e 901 to this
  // loaded note. The count of one checked later shows that no second note was added.
  AdicionarNota("1");
  const std::string nota =
      "<CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"n1\"><Numero>901</Numero><CodigoVerificacao>CV</CodigoVerificacao>"
      "<DataEmissao>2026-02-05T08:15:30</DataEmissao><OutrasInformacoes>A &amp; B</OutrasInformacoes>"
      "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero>"
      "<Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
      "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  // The ampersand is escaped once in the note and once more by RespostaBetha202.
  Servidor->SetAnswers({RespostaBetha202("ConsultarLoteRps", "<ConsultarLoteRpsResposta xmlns=\"" + kNsBetha202 +
                                                                 "\"><Situacao>4</Situacao><ListaNfse>" + nota +
                                                                 "</ListaNfse></ConsultarLoteRpsResposta>")});
  TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
  r.Clear();
  r.Protocolo = "P1";
  P().ConsultaLoteRps();
  for (int i = 0; i < r.Erros.Count(); ++i) ADD_FAILURE() << r.Erros.Items(i)->Codigo << " " << r.Erros.Items(i)->Descricao;
  ASSERT_EQ(Notas().Count(), 1);
  const std::string armazenado = Notas().Items(0)->XmlNfseArmazenado();
  // One decoding leaves the ampersand escaped in the stored XML. A second would leave it bare, and
  // the XML would no longer be well formed.
  EXPECT_NE(armazenado.find("A &amp; B"), std::string::npos) << armazenado;
  // Looks for the four literal characters backslash, s, backslash, n; it is not a whitespace
  // pattern.
  EXPECT_EQ(armazenado.find("\\s\\n"), std::string::npos) << armazenado;
}

// The substitution's answer is looked up under the root the provider's row names,
// "SubstutuirNfseResposta"; an answer under the schema's SubstituirNfseResposta is read the
// same.
TEST_F(Betha202, RespostaDaSubstituicaoEmCadaGrafia) {
  // Uses one number for the NFS-e, its RPS and its verification code, so 10 gives CV10 and a value
  // read from the wrong note shows at once.
  auto comp = [](const std::string& numero) {
    return "<CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"n" + numero + "\"><Numero>" + numero +
           "</Numero><CodigoVerificacao>CV" + numero + "</CodigoVerificacao><DataEmissao>2026-02-05T08:15:30"
           "</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" +
           numero + "</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
           "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  };
  for (const char* raiz : {"SubstutuirNfseResposta", "SubstituirNfseResposta"}) {
    SCOPED_TRACE(raiz);
    SetUp();
    // The replacing note: its number 11 equals the RPS number inside NfseSubstituidora.
    AdicionarNota("11");
    Servidor->SetAnswers({RespostaBetha202(
        "SubstituirNfse", std::string("<") + raiz + " xmlns=\"" + kNsBetha202 + "\"><RetSubstituicao><NfseSubstituida>" +
                              comp("10") + "</NfseSubstituida><NfseSubstituidora>" + comp("11") +
                              "</NfseSubstituidora></RetSubstituicao></" + raiz + ">")});
    TNFSeSubstituiNFSeResponse& r = W().SubstituiNFSe;
    r.Clear();
    // The note to be replaced is named through the cancellation data, while the new one comes from
    // the component's list.
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.CodCancelamento = "1";
    P().SubstituiNFSe();
    for (int i = 0; i < r.Erros.Count(); ++i) ADD_FAILURE() << r.Erros.Items(i)->Codigo << " " << r.Erros.Items(i)->Descricao;
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    // The action is the same in both passes; only the root of the answer changes spelling.
    EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "SubstituirNfseEnvio");
    EXPECT_EQ(r.NumNotaSubstituida, "10");
    EXPECT_EQ(r.NumNotaSubstituidora, "11");
    // The code expected is that of the replaced note, CV10, not the CV11 of the new one.
    EXPECT_EQ(r.CodigoVerificacao, "CV10");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
