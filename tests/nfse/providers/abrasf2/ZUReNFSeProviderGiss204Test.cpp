// Giss 2.04 against the municipal stand-in: every request it sends (one table), each checked
// against the Giss schema of its message, the signatures of the RPS, the batch and the
// cancellation checked by xmlsec1, the prefixes of one operation never reaching the next, the
// answers decoded once and the answers that are no message at all; and the city on the
// program's road reaching the class.

#include <gtest/gtest.h>

#include <functional>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderGiss204.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TTempFolder;

// The configured city. It also comes out as CodigoMunicipio in the expected cancellation, where it
// must replace the city the request names.
constexpr int kSantos = 3548500;
// Paulínia: Giss, no production address in any source.
constexpr int kSemEnderecoDeProducao = 3536505;
// Ends in a slash, so schema file names are appended as they are. kTipos is built from it at
// start-up, so this constant must stay defined first.
const std::string kNs = "http://www.giss.com.br/";
const std::string kTipos = kNs + "tipos-v2_04.xsd";

// Path of one Giss schema, used to check a message by hand with ErrosDeSchema, apart from any
// check the provider makes on its own.
std::string SchemaGiss(const std::string& arquivo) {
  return tarvo::teste::SharedPath("schemas/nfse/giss-2.04/" + arquivo);
}

// The text without its signatures: the test key is made anew for every run, so a signature
// is checked by xmlsec1, never by its bytes.
std::string SemAssinaturas(std::string texto) {
  // The search resumes at the same index after each erase, because the text behind the signature
  // has moved there. For "a<Signature>x</Signature>b", i is 1 and f is 13; 12 is the length of
  // "</Signature>", so 24 characters go and "ab" is left. An unclosed signature ends the loop and
  // stays in the text, where the comparison then shows it.
  for (std::size_t i = texto.find("<Signature"); i != std::string::npos; i = texto.find("<Signature", i)) {
    const std::size_t f = texto.find("</Signature>", i);
    if (f == std::string::npos) break;
    texto.erase(i, f + 12 - i);
  }
  return texto;
}

// A Giss answer: the message escaped once inside outputXML, under the ns2 prefix Giss uses.
tarvo::teste::TScriptedAnswer RespostaGiss(const std::string& operacao, const std::string& xml) {
  // The escaping here is the single layer the provider has to undo. With an empty xml the
  // outputXML element is still there but holds nothing, which is the "vazia" case of
  // RespostasQueNaoSaoMensagem.
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\">" +
                                                  "<outputXML>" + EscaparValorXml(xml) + "</outputXML></ns2:" +
                                                  operacao + "Response>");
}

// Wraps corpo in the root of an answer. The elements of corpo carry no prefix, so they fall in the
// default namespace, kNs plus arquivo; the tipos prefix is declared as well but the bodies used
// here do without it.
std::string Retorno(const std::string& raiz, const std::string& arquivo, const std::string& corpo) {
  return "<" + raiz + " xmlns=\"" + kNs + arquivo + "\" xmlns:tipos=\"" + kTipos + "\">" + corpo + "</" + raiz + ">";
}

// Builds Giss 2.04 for any city code, so in the tests of this fixture a change of city changes the
// addresses and settings but not the class. The road from the city to the class is tested by
// Giss204Cidade, which uses the plain component.
class TComponenteGiss : public TZUReNFSeX {
public:
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorAbrasf2(this, TClasseAbrasf2::TZUReNFSeProviderGiss204);
  }
};

class Giss204 : public TTesteAbrasf2Com<TComponenteGiss> {
protected:
  // Besides running before each test, this is called by hand inside the table loops and between
  // the parts of a test, to start again with no notes and a provider in its first state.
  void SetUp() override {
    TTesteAbrasf2Com::SetUp();
    RegistrarRecursosNFSe();
    // Santos, as the program runs: the provider made anew for the city, with the stand-in's
    // addresses and the Giss schemas.
    C->Configuracoes().Geral().SetCodigoMunicipio(kSantos);
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/giss-2.04"));
    CarregarEnderecos(P(), Servidor->URL("/nfse"));
  }

public:
  // The operations, as the table of requests calls them.
  void AdicionarNotas(std::initializer_list<const char*> numeros) {
    // Adds to the list without clearing it. The number is the RPS's, and with the series U it
    // makes the declaration's Id: "1" gives "Dec_1U".
    for (const char* n : numeros) {
      TNotaFiscal* nota = Notas().New();
      nota->NFSe() = NotaMinimaAbrasf2();
      nota->NFSe().IdentificacaoRps.Numero = n;
    }
  }
  // The notes must have been added before. The answer is wrapped as RecepcionarLoteRps for every
  // mode; the synchronous and single cases read just ArquivoEnvio. The reference points to the
  // component's own response object, which the next call clears, so callers copy the text they
  // want to keep.
  TNFSeEmiteResponse& Emitir(TmodoEnvio modo, const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaGiss("RecepcionarLoteRps", resposta)});
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = modo;
    P().Emite();
    return r;
  }
  // P77 is the protocol the table of requests expects in the ns3:Protocolo element. Clear() comes
  // before it, since it would wipe the value.
  TNFSeConsultaLoteRpsResponse& ConsultarLote(const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaGiss("ConsultarLoteRps", resposta)});
    TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "P77";
    P().ConsultaLoteRps();
    return r;
  }
  // The type of consultation decides the operation sent, while the answer keeps one wrapper. First
  // and last number are equal, so a range holds the single NFS-e 501.
  TNFSeConsultaNFSeResponse& ConsultarNFSe(TtpConsulta tipo, const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaGiss("ConsultarNfse", resposta)});
    TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = "501";
    r.InfConsultaNFSe.NumeroFinNFSe = "501";
    r.InfConsultaNFSe.Pagina = 1;
    P().ConsultaNFSe();
    return r;
  }
  // Leads to the Id "Canc_" + CNPJ 11222333000181 + registration 12345 + NFS-e 501, that is
  // "Canc_1122233300018112345501" in the table of requests.
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaGiss("CancelarNfse", resposta)});
    TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "501";
    r.InfCancelamento.CodCancelamento = "2";
    r.InfCancelamento.CodMunicipio = 3550308;  // another city: Giss takes the configured one
    P().CancelaNFSe();
    return r;
  }
  // Cancels 501 and puts in its place the RPS in Notas(), so a note must have been added first.
  // PedCanc is emptied too, so that no cancellation request of an earlier call is there when the
  // new one is built.
  TNFSeSubstituiNFSeResponse& Substituir(const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaGiss("SubstituirNfse", resposta)});
    TNFSeSubstituiNFSeResponse& r = W().SubstituiNFSe;
    r.Clear();
    r.PedCanc.clear();
    r.InfCancelamento.NumeroNFSe = "501";
    r.InfCancelamento.CodCancelamento = "2";
    P().SubstituiNFSe();
    return r;
  }
};

// The issuer as the consultations write it: the element itself in the message's namespace (ns3),
// its contents in that of the types (ns4). The batch and the single RPS write the same data
// without prefixes.
const std::string kPrestadorNs4 =
    "<ns3:Prestador><ns4:CpfCnpj><ns4:Cnpj>11222333000181</ns4:Cnpj></ns4:CpfCnpj><ns4:InscricaoMunicipal>12345"
    "</ns4:InscricaoMunicipal></ns3:Prestador>";

// Starts with a space because it is put right after the element's name. The order ns3, ns4 counts,
// as the expected texts are compared character by character.
std::string Declaracoes(const std::string& arquivo) {
  return " xmlns:ns3=\"" + kNs + arquivo + "\" xmlns:ns4=\"" + kTipos + "\"";
}

TEST_F(Giss204, Configuracao) {
  const TZUReNFSeProviderABRASFv2& p = P();
  // P() gives the ABRASF base class; the dynamic_cast shows that the object behind it is really
  // the Giss one.
  EXPECT_NE(dynamic_cast<const TZUReNFSeProviderGiss204*>(&p), nullptr);
  EXPECT_EQ(p.ConfigGeral().ModoEnvio, TmodoEnvio::meLoteAssincrono);
  EXPECT_TRUE(p.ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal);
  EXPECT_EQ(p.ConfigMsgDados().XmlRps.xmlns, kTipos);
  EXPECT_EQ(p.ConfigMsgDados().ConsultarNFSePorFaixa.xmlns, kNs + "consultar-nfse-faixa-envio-v2_04.xsd");
  EXPECT_EQ(p.ConfigSchemas().CancelarNFSe, "cancelar-nfse-envio-v2_04.xsd");
  EXPECT_EQ(p.ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"2.04\" xmlns=\"" + kNs + "cabecalho-v2_04.xsd\"><versaoDados>2.04</versaoDados></cabecalho>");
  // The header is a fixed text that each request carries, so it is checked once here against its
  // own schema.
  EXPECT_EQ(ErrosDeSchema(p.ConfigMsgDados().DadosCabecalho, SchemaGiss("cabecalho-v2_04.xsd")), "");
  const TConfigAssinar& a = p.ConfigAssinar();
  EXPECT_TRUE(a.Rps && a.LoteRps && a.ConsultarLote && a.ConsultarNFSeRps && a.ConsultarNFSePorFaixa &&
              a.ConsultarNFSeServicoPrestado && a.ConsultarNFSeServicoTomado && a.CancelarNFSe && a.RpsGerarNFSe &&
              a.SubstituirNFSe);
  // The signatures follow from these flags: a single RPS signs the declaration but not the message
  // around it, and a substitution signs its cancellation request and itself but not the new RPS,
  // which gives the two signatures counted in AssinaturasVerificam.
  EXPECT_FALSE(a.LoteGerarNFSe || a.ConsultarSituacao || a.RpsSubstituirNFSe);
  // Compares addresses: the provider must use the very object ServicoGiss204() returns, not one
  // with equal contents.
  EXPECT_EQ(p.ServicoWS(), &ServicoGiss204());
  // The prefix is empty at rest. Operations that write ns3 and ns4 must leave it so, which
  // PrefixosDeCadaOperacao checks after a consultation and a batch.
  EXPECT_TRUE(p.ConfigMsgDados().Prefixo.empty());
}

// Every request Giss sends: the message (its signatures aside), its schema, the SOAP action
// and the request element, with header and message escaped inside it.
TEST_F(Giss204, PedidosDeCadaOperacao) {
  // Each Executar runs one operation through the fixture it is given and returns a copy of the
  // message. The helpers it calls are public in Giss204 because a test's own class derives from
  // the fixture and could not reach protected members through a Giss204 reference.
  const struct {
    const char* Nome;
    std::function<std::string(Giss204&)> Executar;  // the message sent
    const char* Schema;
    const char* Acao;
    std::string Inicio;  // the whole message when Fim is empty
    std::string Fim;
  } casos[] = {
      {"lote assíncrono",
       [](Giss204& t) {
         // Two notes, hence QuantidadeRps 2; the expected beginning stops at the first
         // declaration, Dec_1U. The types' namespace is declared on each child of LoteRps, since
         // the batch uses no prefixes and LoteRps itself belongs to the message's namespace.
         t.AdicionarNotas({"1", "2"});
         return t.Emitir(TmodoEnvio::meLoteAssincrono, Retorno("EnviarLoteRpsResposta", "enviar-lote-rps-resposta-v2_04.xsd",
                                                                "<Protocolo>P1</Protocolo>"))
             .ArquivoEnvio;
       },
       "enviar-lote-rps-envio-v2_04.xsd", "RecepcionarLoteRps",
       "<EnviarLoteRpsEnvio xmlns=\"" + kNs + "enviar-lote-rps-envio-v2_04.xsd\"><LoteRps Id=\"Lote_15\" versao=\"2.04\">"
       "<NumeroLote xmlns=\"" + kTipos + "\">15</NumeroLote><Prestador xmlns=\"" + kTipos + "\"><CpfCnpj><Cnpj>11222333000181"
       "</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><QuantidadeRps xmlns=\"" + kTipos +
       "\">2</QuantidadeRps><ListaRps xmlns=\"" + kTipos + "\"><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1U\">",
       "</Rps></ListaRps></LoteRps></EnviarLoteRpsEnvio>"},
      {"lote síncrono",
       [](Giss204& t) {
         // One note and the same batch under another root and schema; the operation called changes
         // with the mode.
         t.AdicionarNotas({"1"});
         return t.Emitir(TmodoEnvio::meLoteSincrono, Retorno("EnviarLoteRpsSincronoResposta",
                                                              "enviar-lote-rps-sincrono-resposta-v2_04.xsd", "<Protocolo>P1</Protocolo>"))
             .ArquivoEnvio;
       },
       "enviar-lote-rps-sincrono-envio-v2_04.xsd", "RecepcionarLoteRpsSincrono",
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNs + "enviar-lote-rps-sincrono-envio-v2_04.xsd\"><LoteRps Id=\"Lote_15\" "
       "versao=\"2.04\"><NumeroLote xmlns=\"" + kTipos + "\">15</NumeroLote>",
       "</Rps></ListaRps></LoteRps></EnviarLoteRpsSincronoEnvio>"},
      {"unitário",
       [](Giss204& t) {
         // There is no LoteRps or ListaRps here to give the types' namespace, so the declaration
         // states it itself while Rps stays in the message's.
         t.AdicionarNotas({"1"});
         return t.Emitir(TmodoEnvio::meUnitario, Retorno("GerarNfseResposta", "gerar-nfse-resposta-v2_04.xsd", "")).ArquivoEnvio;
       },
       "gerar-nfse-envio-v2_04.xsd", "GerarNfse",
       "<GerarNfseEnvio xmlns=\"" + kNs + "gerar-nfse-envio-v2_04.xsd\"><Rps><InfDeclaracaoPrestacaoServico xmlns=\"" +
           kTipos + "\" Id=\"Dec_1U\">",
       "</Rps></GerarNfseEnvio>"},
      {"lote", [](Giss204& t) { return t.ConsultarLote("<R/>").ArquivoEnvio; }, "consultar-lote-rps-envio-v2_04.xsd",
       "ConsultarLoteRps",
       "<ns3:ConsultarLoteRpsEnvio" + Declaracoes("consultar-lote-rps-envio-v2_04.xsd") + ">" + kPrestadorNs4 +
           "<ns3:Protocolo>P77</ns3:Protocolo></ns3:ConsultarLoteRpsEnvio>",
       ""},
      {"RPS",
       [](Giss204& t) {
         // Has no helper of its own, as this is the one place that consults by RPS. The number,
         // series and type set here come back in that order inside IdentificacaoRps.
         Servidor->ClearRequests();
         Servidor->SetAnswers({RespostaGiss("ConsultarNfsePorRps", "<R/>")});
         TNFSeConsultaNFSeporRpsResponse& r = t.W().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = "8";
         r.SerieRps = "U";
         r.TipoRps = "1";
         t.P().ConsultaNFSeporRps();
         return r.ArquivoEnvio;
       },
       "consultar-nfse-rps-envio-v2_04.xsd", "ConsultarNfsePorRps",
       "<ns3:ConsultarNfseRpsEnvio" + Declaracoes("consultar-nfse-rps-envio-v2_04.xsd") +
           "><ns3:IdentificacaoRps><ns4:Numero>8</ns4:Numero><ns4:Serie>U</ns4:Serie><ns4:Tipo>1</ns4:Tipo>"
           "</ns3:IdentificacaoRps>" + kPrestadorNs4 + "</ns3:ConsultarNfseRpsEnvio>",
       ""},
      {"por número, pela faixa",
       [](Giss204& t) { return t.ConsultarNFSe(TtpConsulta::tcPorNumero, "<R/>").ArquivoEnvio; },
       "consultar-nfse-faixa-envio-v2_04.xsd", "ConsultarNfsePorFaixa",
       "<ns3:ConsultarNfseFaixaEnvio" + Declaracoes("consultar-nfse-faixa-envio-v2_04.xsd") + ">" + kPrestadorNs4 +
           "<ns3:Faixa><ns3:NumeroNfseInicial>501</ns3:NumeroNfseInicial><ns3:NumeroNfseFinal>501</ns3:NumeroNfseFinal>"
           "</ns3:Faixa><ns3:Pagina>1</ns3:Pagina></ns3:ConsultarNfseFaixaEnvio>",
       ""},
      {"serviços prestados",
       [](Giss204& t) { return t.ConsultarNFSe(TtpConsulta::tcServicoPrestado, "<R/>").ArquivoEnvio; },
       "consultar-nfse-servico-prestado-envio-v2_04.xsd", "ConsultarNfseServicoPrestado",
       "<ns3:ConsultarNfseServicoPrestadoEnvio" + Declaracoes("consultar-nfse-servico-prestado-envio-v2_04.xsd") + ">" +
           kPrestadorNs4 + "<ns3:NumeroNfse>501</ns3:NumeroNfse><ns3:Pagina>1</ns3:Pagina>"
           "</ns3:ConsultarNfseServicoPrestadoEnvio>",
       ""},
      {"serviços tomados",
       [](Giss204& t) { return t.ConsultarNFSe(TtpConsulta::tcServicoTomado, "<R/>").ArquivoEnvio; },
       "consultar-nfse-servico-tomado-envio-v2_04.xsd", "ConsultarNfseServicoTomado",
       "<ns3:ConsultarNfseServicoTomadoEnvio" + Declaracoes("consultar-nfse-servico-tomado-envio-v2_04.xsd") +
           "><ns3:Consulente><ns4:CpfCnpj><ns4:Cnpj>11222333000181</ns4:Cnpj></ns4:CpfCnpj><ns4:InscricaoMunicipal>12345"
           "</ns4:InscricaoMunicipal></ns3:Consulente><ns3:NumeroNfse>501</ns3:NumeroNfse><ns3:Pagina>1</ns3:Pagina>"
           "</ns3:ConsultarNfseServicoTomadoEnvio>",
       ""},
      {"cancelamento", [](Giss204& t) { return t.Cancelar("<R/>").ArquivoEnvio; }, "cancelar-nfse-envio-v2_04.xsd",
       "CancelarNfse",
       "<ns3:CancelarNfseEnvio" + Declaracoes("cancelar-nfse-envio-v2_04.xsd") +
           "><ns3:Pedido><ns4:InfPedidoCancelamento Id=\"Canc_1122233300018112345501\"><ns4:IdentificacaoNfse>"
           "<ns4:Numero>501</ns4:Numero><ns4:CpfCnpj><ns4:Cnpj>11222333000181</ns4:Cnpj></ns4:CpfCnpj>"
           "<ns4:InscricaoMunicipal>12345</ns4:InscricaoMunicipal><ns4:CodigoMunicipio>3548500</ns4:CodigoMunicipio>"
           "</ns4:IdentificacaoNfse><ns4:CodigoCancelamento>2</ns4:CodigoCancelamento></ns4:InfPedidoCancelamento>"
           "</ns3:Pedido></ns3:CancelarNfseEnvio>",
       ""},
      {"substituição",
       [](Giss204& t) {
         // The new RPS is 8, which gives the Id "Sub_8", and the NFS-e cancelled is 501. The
         // message mixes both styles: prefixed outside, with the declaration unprefixed inside
         // ns3:Rps, as the expected ending shows.
         t.AdicionarNotas({"8"});
         return t.Substituir("<R/>").ArquivoEnvio;
       },
       "substituir-nfse-envio-v2_04.xsd", "SubstituirNfse",
       "<ns3:SubstituirNfseEnvio" + Declaracoes("substituir-nfse-envio-v2_04.xsd") +
           "><ns3:SubstituicaoNfse Id=\"Sub_8\"><ns3:Pedido><ns4:InfPedidoCancelamento Id=\"Canc_1122233300018112345501\">",
       "</InfDeclaracaoPrestacaoServico></ns3:Rps></ns3:SubstituicaoNfse></ns3:SubstituirNfseEnvio>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Without a fresh fixture the notes would pile up: the synchronous batch would carry the RPS 1
    // and 2 of the case before along with its own.
    SetUp();
    const std::string envio = caso.Executar(*this);
    // The expected text is compared without the signatures, but the schema check below takes the
    // message with them, so a signature in the wrong place still fails.
    const std::string texto = SemAssinaturas(envio);
    if (caso.Fim.empty()) {
      EXPECT_EQ(texto, caso.Inicio);
    } else {
      EXPECT_TRUE(texto.starts_with(caso.Inicio)) << texto;
      EXPECT_TRUE(texto.ends_with(caso.Fim)) << texto;
    }
    // Run for the prefixed and the unprefixed messages alike: a right-looking text in a wrong
    // namespace is caught here.
    EXPECT_EQ(ErrosDeSchema(envio, SchemaGiss(caso.Schema)), "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "http://nfse.teste/acao/" + std::string(caso.Acao));
    const std::string cabecalho = EscaparValorXml(P().ConfigMsgDados().DadosCabecalho);
    // The message in the body must be ArquivoEnvio escaped once and nothing else. This ties the
    // signature tests, which read ArquivoEnvio, to what really goes out: a change of bytes after
    // signing would break the signature.
    EXPECT_NE(pedido.Body.find("<nfse:" + std::string(caso.Acao) + "Request><nfseCabecMsg>" + cabecalho +
                               "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml(envio) + "</nfseDadosMsg></nfse:" +
                               caso.Acao + "Request>"),
              std::string::npos)
        << pedido.Body;
    EXPECT_NE(pedido.Body.find("xmlns:nfse=\"http://nfse.teste/ws\""), std::string::npos);
  }
}

// A city whose table gives no namespace (as Santos's) or no action base speaks the ABRASF
// service namespace every Giss city publishes its actions under; what the table gives wins.
TEST_F(Giss204, NameSpaceEAcaoPadraoDaFamilia) {
  // The default has no final slash while the action base of the second case has one; both must
  // give ".../ConsultarLoteRps" with a single slash.
  const std::string abrasf = "http://nfse.abrasf.org.br";
  const struct {
    const char* Nome;
    std::string Chaves;  // of the city's section besides its address
    std::string NameSpace;
    std::string Acao;
  } casos[] = {
      {"sem chaves", "", abrasf, abrasf + "/ConsultarLoteRps"},
      {"só a ação, como Santos", "HomSoapAction=http://nfse.abrasf.org.br/\n", abrasf, abrasf + "/ConsultarLoteRps"},
      {"as duas", "HomSoapAction=http://acao.cidade/\nHomNameSpace=http://ns.cidade\n", "http://ns.cidade",
       "http://acao.cidade/ConsultarLoteRps"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomRecepcionar=" + Servidor->URL("/nfse") + "\n" + caso.Chaves);
    // Address, action and namespace are loaded by separate calls, so all three are needed to
    // replace what SetUp loaded. They are the homologation ones, the environment the fixture sends
    // in.
    P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
    P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    TNFSeConsultaLoteRpsResponse& r =
        ConsultarLote(Retorno("ConsultarLoteRpsResposta", "consultar-lote-rps-resposta-v2_04.xsd", "<Situacao>1</Situacao>"));
    // If nothing was sent, the failure shows the provider's first error; the count is tested first
    // because the list may be empty.
    ASSERT_EQ(Servidor->RequestCount(), 1u) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), caso.Acao);
    EXPECT_NE(pedido.Body.find("xmlns:nfse=\"" + caso.NameSpace + "\""), std::string::npos) << pedido.Body;
    // An empty declaration is what a missing key would give if the default did not step in.
    EXPECT_EQ(pedido.Body.find("xmlns:nfse=\"\""), std::string::npos) << pedido.Body;
  }
}

// The batch, each RPS in it as it stands in the list, the cancellation and the single RPS
// verify.
TEST_F(Giss204, AssinaturasVerificam) {
  // Two RPS, so that the loop below also proves the second signature and not just the first one
  // found.
  AdicionarNotas({"1", "2"});
  const std::string lote =
      Emitir(TmodoEnvio::meLoteAssincrono, Retorno("EnviarLoteRpsResposta", "enviar-lote-rps-resposta-v2_04.xsd",
                                                   "<Protocolo>P1</Protocolo>"))
          .ArquivoEnvio;
  // The batch is verified whole, with the signed RPS inside it: they must be signed before it, as
  // a signature added later would change the content the batch's covers.
  EXPECT_EQ(VerificarAssinaturaXmlsec(lote, "LoteRps", true), "");
  std::size_t de = 0;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Takes the RPS one at a time. "<Rps>" has 5 characters, dropped and written again with the
    // namespace; "</Signature></Rps>" has 18, so ate falls just behind the element and is where
    // the next search starts.
    de = lote.find("<Rps>", de);
    ASSERT_NE(de, std::string::npos);
    const std::size_t ate = lote.find("</Signature></Rps>", de) + 18;
    // The RPS with the namespace ListaRps gives it.
    EXPECT_EQ(VerificarAssinaturaXmlsec("<Rps xmlns=\"" + kTipos + "\">" + lote.substr(de + 5, ate - de - 5),
                        "InfDeclaracaoPrestacaoServico"),
              "");
    de = ate;
  }
  EXPECT_EQ(VerificarAssinaturaXmlsec(Cancelar("<R/>").ArquivoEnvio, "InfPedidoCancelamento"), "");
  // The single RPS, as it stands in GerarNfseEnvio.
  SetUp();
  // Follows a new SetUp, so the message holds this RPS and not the two of the batch.
  AdicionarNotas({"1"});
  const std::string unitario =
      Emitir(TmodoEnvio::meUnitario, Retorno("GerarNfseResposta", "gerar-nfse-resposta-v2_04.xsd", "")).ArquivoEnvio;
  EXPECT_EQ(VerificarAssinaturaXmlsec(unitario, "InfDeclaracaoPrestacaoServico"), "");
  // The substitution: its cancellation request and the substitution itself.
  SetUp();
  AdicionarNotas({"8"});
  int assinaturas = 0;
  // Verifies every signature of the message in one go, and the count tells that both were there to
  // be verified.
  EXPECT_EQ(VerificarTodasAssinaturasXmlsec(Substituir("<R/>").ArquivoEnvio, &assinaturas), "");
  EXPECT_EQ(assinaturas, 2);
}

// No operation leaves its prefixes to the next: a batch after a consultation goes without
// them, a consultation after a batch with them.
TEST_F(Giss204, PrefixosDeCadaOperacao) {
  // The sequence is consultation, batch, consultation on one provider, with no SetUp in between: a
  // fresh one would hide a prefix left behind.
  EXPECT_TRUE(ConsultarLote("<R/>").ArquivoEnvio.starts_with("<ns3:ConsultarLoteRpsEnvio"));
  AdicionarNotas({"1"});
  const std::string envio =
      Emitir(TmodoEnvio::meLoteAssincrono, Retorno("EnviarLoteRpsResposta", "enviar-lote-rps-resposta-v2_04.xsd",
                                                   "<Protocolo>P1</Protocolo>"))
          .ArquivoEnvio;
  EXPECT_TRUE(envio.starts_with("<EnviarLoteRpsEnvio xmlns=")) << envio;
  // Searches the whole message, as a leftover prefix could show up in an inner element while the
  // root looks right.
  EXPECT_EQ(envio.find("ns3:"), std::string::npos);
  EXPECT_EQ(envio.find("ns4:"), std::string::npos);
  EXPECT_TRUE(P().ConfigMsgDados().Prefixo.empty());
  EXPECT_TRUE(ConsultarLote("<R/>").ArquivoEnvio.starts_with("<ns3:ConsultarLoteRpsEnvio"));
  EXPECT_TRUE(
      ConsultarNFSe(TtpConsulta::tcPorFaixa, "<R/>").ArquivoEnvio.starts_with("<ns3:ConsultarNfseFaixaEnvio xmlns:ns3="));
}

// The batch's answer, the lot's and the range's: decoded once, read by the family.
TEST_F(Giss204, RespostasDecodificadasUmaVez) {
  // The RPS 1 is the one the answers below name; the reader finds the note to fill by that number.
  AdicionarNotas({"1"});
  // The message brings its own XML declaration inside outputXML, which must not hinder the
  // reading. The protocol is "P&amp;1" in the message and "P&amp;amp;1" on the wire: one decoding
  // and the XML reader give "P&1".
  TNFSeEmiteResponse& e = Emitir(
      TmodoEnvio::meLoteAssincrono,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
          Retorno("EnviarLoteRpsResposta", "enviar-lote-rps-resposta-v2_04.xsd",
                  "<NumeroLote>15</NumeroLote><DataRecebimento>2026-01-02T10:00:00</DataRecebimento>"
                  "<Protocolo>P&amp;1</Protocolo>"));
  // The text after << is evaluated just when the assertion fails, so Items(0) is not touched on an
  // empty list.
  ASSERT_EQ(e.Erros.Count(), 0) << e.Erros.Items(0)->Descricao;
  EXPECT_EQ(e.Protocolo, "P&1");
  EXPECT_TRUE(e.Sucesso);

  // The verification code is the sensitive value: "AB&amp;lt;C" in the message means the text
  // "AB&lt;C". Decoding the answer twice would turn it into "AB<C".
  const std::string comp =
      "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"N501\"><Numero>501</Numero><CodigoVerificacao>AB&amp;lt;C"
      "</CodigoVerificacao><DataEmissao>2026-01-02T10:20:30</DataEmissao><DeclaracaoPrestacaoServico>"
      "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo>"
      "</IdentificacaoRps><DataEmissao>2026-01-02</DataEmissao><Status>1</Status></Rps><Competencia>2026-01-02"
      "</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><ItemListaServico>01.01"
      "</ItemListaServico><Discriminacao>Limpeza &amp;amp; jardim</Discriminacao><CodigoMunicipio>3548500"
      "</CodigoMunicipio><CodigoPais>76</CodigoPais></Servico><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
      "</Prestador></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  TNFSeConsultaLoteRpsResponse& l =
      ConsultarLote(Retorno("ConsultarLoteRpsResposta", "consultar-lote-rps-resposta-v2_04.xsd",
                            "<Situacao>4</Situacao><ListaNfse>" + comp + "</ListaNfse>"));
  ASSERT_EQ(l.Erros.Count(), 0) << l.Erros.Items(0)->Descricao;
  EXPECT_EQ(l.Situacao, "4");
  // "&amp;lt;" was the text "&lt;" of the message: decoded once it is that text, read as "<".
  EXPECT_EQ(l.Resumos.Items(0)->CodigoVerificacao, "AB&lt;C");
  // The lot's answer fills the note already in the list, found by its RPS number, with the NFS-e
  // number 501.
  TNotaFiscal* n = Notas().FindByRps("1");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->NFSe().Numero, "501");
  // The reader takes the ISO code back to the central bank's.
  EXPECT_EQ(n->NFSe().Servico.CodigoPais, 1058);

  // The same NFS-e under the root of the range's answer, since a consultation by number goes out
  // as a range.
  TNFSeConsultaNFSeResponse& f = ConsultarNFSe(
      TtpConsulta::tcPorNumero,
      Retorno("ConsultarNfseFaixaResposta", "consultar-nfse-faixa-resposta-v2_04.xsd", "<ListaNfse>" + comp + "</ListaNfse>"));
  ASSERT_EQ(f.Erros.Count(), 0) << f.Erros.Items(0)->Descricao;
  EXPECT_EQ(f.NumeroNota, "501");
}

// What is no message ends as one error, never as a success.
TEST_F(Giss204, RespostasQueNaoSaoMensagem) {
  // The first case has an empty Trecho, which is found in any text, so there the code alone is
  // checked. The HTML page must come out as plain text: title, heading and paragraph joined by
  // spaces, tags gone and "&amp;" read as "&".
  const struct {
    const char* Nome;
    tarvo::teste::TScriptedAnswer Resposta;
    const char* Codigo;  // empty: the text's own error, without a code
    const char* Trecho;  // in the error's text
  } casos[] = {
      {"vazia", RespostaGiss("RecepcionarLoteRps", ""), "X201", ""},
      {"texto simples", tarvo::teste::TScriptedAnswer::Text("Servico temporariamente indisponivel", "text/plain"), "",
       "Servico temporariamente indisponivel"},
      {"página HTML",
       tarvo::teste::TScriptedAnswer::Text(
           "<!DOCTYPE html><html><head><title>Erro</title></head><body><h1>503 Service Unavailable</h1>"
           "<p>Tente &amp; volte</p></body></html>",
           "text/html"),
       "", "Erro 503 Service Unavailable Tente & volte"},
      {"falha SOAP sob HTTP 200", tarvo::teste::TRespostaMunicipal::FaultSoap11("soap:Server", "Falha interna", 200), "X999",
       "Falha interna"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"1"});
    // The request is made by hand because Emitir() would put its own Giss answer in place of this
    // one.
    Servidor->SetAnswers({caso.Resposta});
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
    P().Emite();
    EXPECT_FALSE(r.Sucesso);
    // Exactly one: the same failure must not be reported again by a later step that finds no
    // protocol.
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Trecho), std::string::npos) << r.Erros.Items(0)->Descricao;
  }
}

// A lot answer without its list, with an empty one, or with a CompNfse that holds no Nfse: one
// error each; the NFS-e before it is stored.
TEST_F(Giss204, ListaNfseIncompleta) {
  // The least an NFS-e needs here to be tied to its note: its number 501 and the RPS number 1.
  const std::string comp =
      "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"N501\"><Numero>501</Numero><CodigoVerificacao>CV</CodigoVerificacao>"
      "<DataEmissao>2026-01-02T10:20:30</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps>"
      "<IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Codigo;
    bool Guardada;
  } casos[] = {
      {"sem ListaNfse", "<Situacao>3</Situacao>", "X202", false},
      {"ListaNfse vazia", "<ListaNfse/>", "X203", false},
      {"CompNfse sem Nfse", "<ListaNfse>" + comp + "<CompNfse><NfseCancelamento/></CompNfse></ListaNfse>", "X203", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"1"});
    TNFSeConsultaLoteRpsResponse& r =
        ConsultarLote(Retorno("ConsultarLoteRpsResposta", "consultar-lote-rps-resposta-v2_04.xsd", caso.Corpo));
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    // Numero is the NFS-e's number, not the RPS's: it stays empty until an answer fills it, so
    // "501" shows that the note was stored.
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, caso.Guardada ? "501" : "");
  }
}

// An answer in Latin-1, as it declares: its letters arrive whole.
TEST_F(Giss204, RespostaLatin1) {
  // The byte E3 is "ã" in Latin-1. The escape ends before the "o", which is no hexadecimal digit.
  const std::string mensagem = Retorno("ConsultarLoteRpsResposta", "c.xsd",
                                       "<ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo><Mensagem>"
                                       "Protocolo n\xE3o encontrado</Mensagem></MensagemRetorno></ListaMensagemRetorno>");
  // Put together by hand so that the XML declaration and the content type both name ISO-8859-1.
  tarvo::teste::TScriptedAnswer a = tarvo::teste::TScriptedAnswer::Text(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<soap:Body><ns2:ConsultarLoteRpsResponse xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>" +
          EscaparValorXml(mensagem) + "</outputXML></ns2:ConsultarLoteRpsResponse></soap:Body></soap:Envelope>",
      "text/xml; charset=ISO-8859-1");
  Servidor->SetAnswers({a});
  TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
  r.Clear();
  r.Protocolo = "P77";
  P().ConsultaLoteRps();
  // At least one, as the answer also lacks its list; the municipality's own message has to come
  // first.
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E4");
  // The expected text is in this file's own encoding, not Latin-1, so it matches just when the
  // answer's letters were converted.
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Protocolo não encontrado");
}

// The writer gives the service's country as ISO 3166-1, never the taker's.
TEST_F(Giss204, CodigoPaisNoRps) {
  AdicionarNotas({"1"});
  TNotaFiscal* n = Notas().Items(0);
  // Service and taker get the same code, 1058, so the output tells the two apart: the service's
  // must come out converted and the taker's must not appear.
  n->NFSe().Servico.CodigoPais = 1058;
  n->NFSe().Tomador.Endereco.CodigoPais = 1058;
  // The taker is given a document, name and full address so that its group is written; otherwise
  // the missing 1058 would prove nothing.
  n->NFSe().Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n->NFSe().Tomador.RazaoSocial = "Fulano";
  n->NFSe().Tomador.Endereco.Endereco = "Rua A";
  n->NFSe().Tomador.Endereco.CodigoMunicipio = "3548500";
  n->NFSe().Tomador.Endereco.UF = "SP";
  n->NFSe().Tomador.Endereco.CEP = "11010000";
  // Generates the note's XML directly, with no request sent.
  const std::string xml = n->GerarXML();
  // ISO 3166-1 76, in the four characters of the field.
  EXPECT_NE(xml.find("<CodigoPais>0076</CodigoPais>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<CodigoPais>1058</CodigoPais>"), std::string::npos);
  EXPECT_NE(xml.find("<TomadorServico>"), std::string::npos);
  EXPECT_NE(xml.find("<Aliquota>"), std::string::npos);
}

// A deduction the note documents goes in the declaration, valid under Giss's schema.
TEST_F(Giss204, DeducaoNaDeclaracao) {
  AdicionarNotas({"1"});
  NovaDeducaoAbrasf2(Notas().Items(0)->NFSe());
  const std::string envio =
      Emitir(TmodoEnvio::meUnitario, Retorno("GerarNfseResposta", "gerar-nfse-resposta-v2_04.xsd", "")).ArquivoEnvio;
  // The deduction must stand right before the closing tag, as the declaration's last element; the
  // schema check after it confirms that Giss accepts it there.
  EXPECT_NE(envio.find(std::string(kDeducaoAbrasf2) + "</InfDeclaracaoPrestacaoServico>"), std::string::npos) << envio;
  EXPECT_EQ(ErrosDeSchema(envio, SchemaGiss("gerar-nfse-envio-v2_04.xsd")), "");
}

// The city on the program's road reaches Giss through the city table, and an address the
// city's section gives reaches the provider.
TEST(Giss204Cidade, SantosChegaAoGiss) {
  // Uses the plain component and the installed manager instead of the fixture, whose CriarProvider
  // would give Giss for any city. Resources and manager are set up before the city is chosen, as
  // the choice depends on them.
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->Configuracoes().Geral().SetCodigoMunicipio(kSantos);
  EXPECT_EQ(c->Configuracoes().Geral().Provedor(), TnfseProvedor::proGiss);
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderGiss204*>(c->Provider()), nullptr);

  c->Configuracoes().WebServices().SetParams(
      {"[3548500]", "Nome=Santos", "UF=SP", "Provedor=Giss", "Versao=2.04", "Params=Dividir100:",
       "ProRecepcionar=https://nfse.santos.exemplo/ws", "HomRecepcionar=https://hom.santos.exemplo/ws"});
  // Setting the same city again makes the provider anew, and that is when the section given above
  // is read.
  c->Configuracoes().Geral().SetCodigoMunicipio(kSantos);
  ASSERT_NE(dynamic_cast<TZUReNFSeProviderGiss204*>(c->Provider()), nullptr);
  EXPECT_EQ(c->Provider()->ConfigWebServices().Producao().Recepcionar, "https://nfse.santos.exemplo/ws");
  // The section gives one address per environment, under Recepcionar; the lot's consultation takes
  // it as well, having none of its own.
  EXPECT_EQ(c->Provider()->ConfigWebServices().Homologacao().ConsultarLote, "https://hom.santos.exemplo/ws");
  // "Dividir100:" has a name and no value: being there is enough for TemParametro.
  EXPECT_TRUE(c->Provider()->ConfigGeral().Params().TemParametro("Dividir100"));
}

// No source gives Santos a homologation address of its own, and none is made up: it takes the
// one its provider's cities share; an operation in production goes to the city's own address,
// and a city without a production address is refused before anything is sent, reported as the
// framework reports a missing address.
TEST_F(Giss204, CidadeSemEnderecoRecusaAOperacao) {
  SetUp();
  C->Configuracoes().Geral().SetCodigoMunicipio(kSantos);
  ASSERT_NE(dynamic_cast<TZUReNFSeProviderGiss204*>(C->Provider()), nullptr);
  EXPECT_EQ(P().ConfigWebServices().Homologacao().ConsultarLote,
            C->IniParams().ReadString("Giss", "HomRecepcionar"));
  // Without this, the comparison above would also pass if both sides were empty.
  EXPECT_NE(P().ConfigWebServices().Homologacao().ConsultarLote, "");
  EXPECT_EQ(P().ConfigWebServices().Producao().ConsultarLote, "https://ws-santos.giss.com.br/service-ws/nf/nfse-ws");

  const struct {
    TZUReTipoAmbiente Ambiente;
    const char* Descricao;
  } casos[] = {
      {TZUReTipoAmbiente::taProducao,
       "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Descricao);
    SetUp();
    // Set before the city, so the provider made for it starts out in production.
    C->Configuracoes().WebServices().SetAmbiente(caso.Ambiente);
    // The provider made anew from a city's table that has no production address for it.
    C->Configuracoes().Geral().SetCodigoMunicipio(kSemEnderecoDeProducao);
    ASSERT_NE(dynamic_cast<TZUReNFSeProviderGiss204*>(C->Provider()), nullptr);
    // The condition the case rests on: if the table gained an address for this city, the test
    // stops here instead of sending a request to it.
    ASSERT_EQ(P().ConfigWebServices().Producao().ConsultarLote, "");
    Servidor->ClearRequests();
    TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "P77";
    P().ConsultaLoteRps();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    // The whole text is compared, so a change in the framework's wording must be made here too.
    EXPECT_EQ(r.Erros.Items(0)->Descricao, caso.Descricao);
    EXPECT_FALSE(r.Sucesso);
    // The refusal must come before any connection: a request counted here would mean that the
    // operation fell back on another address.
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
