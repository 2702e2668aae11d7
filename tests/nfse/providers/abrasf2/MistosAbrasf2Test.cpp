// The 2.x sets of SimplISS (2.03), Tiplan (2.03), SilTecnologia (2.03) and DSF (2.00, 2.03)
// against the municipal stand-in: each batch as its system's operation carries it, valid under
// the schema it is checked against and signed as it leaves (DSF 2.00's root without its
// namespace before anything is signed); the answers read once, a bare "&" of SimplISS's
// readable and an escaped one kept; SilTecnologia's refusal in return as the emission's error;
// SimplISS's cancellation from DataHoraCancelamento and its service's other information; the
// rate of WebISS 2.02 always written in the Simples Nacional.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;

using C2 = TClasseAbrasf2;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;

// Runs several ABRASF 2.x providers through one component class, a system at a time, and checks
// the request each sends and what it makes of the answer. Novo picks the provider class, builds a
// new component and clears the server's record; the test then scripts an answer, calls an
// operation and reads the request from the server and the result from the response object. The
// server is shared by the whole suite, while the component is replaced by each call of Novo.
// Schemas and signatures are checked by running xmllint and xmlsec1, which must be installed.
class TComponenteMisto : public TZUReNFSeX {
public:
  // The cast is unchecked and relies on Classe naming a provider derived from
  // TZUReNFSeProviderABRASFv2.
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }
  // CriarProvider takes no argument, so the choice of provider travels through this static. It
  // must be set before the component creates its provider, which is why Novo assigns it first.
  static inline TClasseProvedorNFSe Classe = C2::TZUReNFSeProviderAbrasf2Teste;

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return CriarProvedorAbrasf2(this, Classe); }
};

// DSF's answer: the message escaped right inside the operation's answer element.
TScriptedAnswer NoCorpo(const std::string& operacao, const std::string& mensagem) {
  // The message is escaped once here, so the provider has to decode it exactly once. Text that
  // already holds an entity, such as "P&amp;D", is doubly escaped on the wire and must come back
  // with its single entity.
  return TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"http://nfse.teste/ws\">" +
                                    EscaparValorXml(mensagem) + "</ns1:" + operacao + "Response>");
}

// A synchronous batch's answer holding one note of RPS 1 / U.
std::string RespostaSincrona(const std::string& raiz, const std::string& ns) {
  // An empty namespace leaves the declaration out altogether, which gives the unqualified answer
  // used for DSF 2.03 and ISSCampinas 2.03. The RPS inside is 1 / U, the number Emitir gives to
  // its first note, so the returned note 901 has a sent note to match.
  return "<" + raiz + (ns.empty() ? "" : " xmlns=\"" + ns + "\"") +
         "><NumeroLote>15</NumeroLote><DataRecebimento>2026-01-02T10:00:00</DataRecebimento><Protocolo>PR15</Protocolo>"
         "<ListaNfse><CompNfse><Nfse versao=\"2.03\"><InfNfse Id=\"n1\"><Numero>901</Numero><CodigoVerificacao>CV901"
         "</CodigoVerificacao><DataEmissao>2026-01-02T10:00:00</DataEmissao><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo>"
         "</IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse>"
         "</CompNfse></ListaNfse></" + raiz + ">";
}

// One row holds what a system should send and the answer it gets. The answer must suit the sending
// mode the provider picks by itself, since the test emits in automatic mode: SimplISS gets an
// asynchronous batch's answer, the other rows a synchronous one.
struct TCasoLote {
  const char* Nome;
  const char* Golden;  // the name of its golden request
  TClasseProvedorNFSe Classe;
  const char* Schema;  // under schemas/nfse; empty: none published
  const char* SoapAction;
  std::vector<std::string> Trechos;   // of the body, in order
  std::vector<std::string> NaMensagem;  // of the message sent
  TScriptedAnswer Resposta;
  // The elements signed (namespace ":" name, or the name alone for no namespace).
  std::vector<std::string> Assinados;
};

// The namespace is used both in the answers built here and in the names of signed elements, where
// it is joined to the element by a colon.
const std::string kNs2 = "http://www.abrasf.org.br/nfse.xsd";

// The rows are built when the function is called, so kNs2 and the provider classes, which may need
// initialising at start-up, are ready by then.
std::vector<TCasoLote> CasosLote() {
  return {
      {"SimplISS 2.03 (lote assíncrono)",
       "simpliss203",
       C2::TZUReNFSeProviderSimplISS203,
       "abrasf-2.03/nfse_v203.xsd",
       "http://nfse.teste/ws/INfseService/RecepcionarLoteRps",
       {"<nfse:RecepcionarLoteRpsRequest><nfseCabecMsg>&lt;cabecalho versao=&quot;2.03&quot;",
        "</nfseCabecMsg><nfseDadosMsg>&lt;EnviarLoteRpsEnvio xmlns=&quot;" + kNs2 + "&quot;&gt;",
        "</nfseDadosMsg></nfse:RecepcionarLoteRpsRequest>"},
       {"<ListaRps><Rps xmlns=\"" + kNs2 + "\"><InfDeclaracaoPrestacaoServico", "<Rps Id=\"Rps_1U\">",
        "<ValorDeducoes>0.00</ValorDeducoes>", "<Aliquota>0.00</Aliquota>"},
       RespostaNoElemento("RecepcionarLoteRps", "outputXML",
                  "<EnviarLoteRpsResposta xmlns=\"" + kNs2 +
                      "\"><NumeroLote>15</NumeroLote><DataRecebimento>2026-01-02T10:00:00</DataRecebimento>"
                      "<Protocolo>PR15</Protocolo></EnviarLoteRpsResposta>"),
       {kNs2 + ":InfDeclaracaoPrestacaoServico", kNs2 + ":LoteRps"}},
      {"Tiplan 2.03",
       "tiplan203",
       C2::TZUReNFSeProviderTiplan203,
       "abrasf-2.03/nfse_v203.xsd",
       "http://nfse.teste/acao/RecepcionarLoteRpsSincrono",
       {"<nfse:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>&lt;cabecalho",
        "<nfseDadosMsg>&lt;EnviarLoteRpsSincronoEnvio"},
       {"<InfDeclaracaoPrestacaoServico xmlns=\"" + kNs2 + "\""},
       RespostaNoElemento("RecepcionarLoteRpsSincrono", "outputXML", RespostaSincrona("EnviarLoteRpsSincronoResposta", kNs2)),
       {kNs2 + ":LoteRps"}},
      {"SilTecnologia 2.03",
       "siltecnologia203",
       C2::TZUReNFSeProviderSilTecnologia203,
       "abrasf-2.03/nfse_v203.xsd",
       "",
       {"<nfse:recepcionarLoteRpsSincrono><xml><![CDATA[<EnviarLoteRpsSincronoEnvio",
        "</EnviarLoteRpsSincronoEnvio>]]></xml></nfse:recepcionarLoteRpsSincrono>"},
       {"<Aliquota>0.00</Aliquota>"},
       RespostaNoElemento("recepcionarLoteRpsSincrono", "return", RespostaSincrona("EnviarLoteRpsSincronoResposta", kNs2)),
       {kNs2 + ":LoteRps"}},
      {"DSF 2.00",
       "dsf200",
       C2::TZUReNFSeProviderDSF200,
       "",
       "",
       {"<nfse:RecepcionarLoteRpsSincrono><EnviarLoteRpsSincronoEnvio><LoteRps",
        "</EnviarLoteRpsSincronoEnvio></nfse:RecepcionarLoteRpsSincrono>"},
       {"<ListaRps><Rps><InfDeclaracaoPrestacaoServico"},
       NoCorpo("RecepcionarLoteRpsSincrono", RespostaSincrona("EnviarLoteRpsSincronoResposta", kNs2)),
       {"InfDeclaracaoPrestacaoServico", "LoteRps"}},
      {"DSF 2.03",
       "dsf203",
       C2::TZUReNFSeProviderDSF203,
       "dsf-2.03/nfse_v2-03_ima.xsd",
       "",
       {"<nfse:RecepcionarLoteRpsSincrono><EnviarLoteRpsSincronoEnvio><LoteRps",
        "</EnviarLoteRpsSincronoEnvio></nfse:RecepcionarLoteRpsSincrono>"},
       {"<ListaRps><Rps><InfDeclaracaoPrestacaoServico"},
       NoCorpo("RecepcionarLoteRpsSincrono", RespostaSincrona("EnviarLoteRpsSincronoResposta", "")),
       {"InfDeclaracaoPrestacaoServico", "LoteRps"}},
      // Campinas' 2.03 lot is DSF 2.03's, to the byte.
      {"ISSCampinas 2.03",
       "dsf203",
       C2::TZUReNFSeProviderISSCampinas203,
       "dsf-2.03/nfse_v2-03_ima.xsd",
       "",
       {"<nfse:RecepcionarLoteRpsSincrono><EnviarLoteRpsSincronoEnvio><LoteRps",
        "</EnviarLoteRpsSincronoEnvio></nfse:RecepcionarLoteRpsSincrono>"},
       {"<ListaRps><Rps><InfDeclaracaoPrestacaoServico"},
       NoCorpo("RecepcionarLoteRpsSincrono", RespostaSincrona("EnviarLoteRpsSincronoResposta", "")),
       {"InfDeclaracaoPrestacaoServico", "LoteRps"}},
  };
}

class MistosAbrasf2 : public ::testing::Test {
public:
  // One server serves all tests of the suite, so recorded requests outlive a test. A test that
  // counts requests depends on Novo, or on its own clearing, to start from zero.
  static void SetUpTestSuite() { Servidor = new tarvo::teste::TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }

  // Starts a case from nothing: no recorded requests, a new component and either a schema to
  // validate against or no validation. Calling it again destroys the previous component, so
  // references that Emitir returned before that must not be used afterwards.
  void Novo(TClasseProvedorNFSe c, const std::string& schema) {
    Servidor->ClearRequests();
    // This must come before the next line, because the component reads Classe when it creates its
    // provider; swapped, the case would run with the previous provider.
    TComponenteMisto::Classe = c;
    C = NovoComponenteAbrasf2<TComponenteMisto>(Pasta, Servidor->URL("/nfse"));
    C->P().ConfigGeral().UseCertificateHTTP = true;
    // Without a schema the component would have nothing to validate against, so validation is
    // switched off and the message is sent as built.
    if (schema.empty()) {
      C->P().ConfigSchemas().Validar = false;
      return;
    }
    // The path is split in two because the component takes the folder and the file name apart:
    // "abrasf-2.03/nfse_v203.xsd" gives a folder ending in abrasf-2.03 and the file nfse_v203.xsd.
    C->Configuracoes().Arquivos().SetPathSchemas(
        fs::path(tarvo::teste::SharedPath("schemas/nfse/" + schema)).parent_path().string());
    C->P().SetNomeXSD(fs::path(schema).filename().string());
  }

  // Adds the given number of notes and emits them as batch 15. The list is not emptied first, so a
  // second call on the same component would send the earlier notes again; tests call Novo before
  // it. The default mode leaves the choice between the kinds of batch to the provider.
  TNFSeEmiteResponse& Emitir(TmodoEnvio modo = TmodoEnvio::meAutomatico, int notas = 1) {
    for (int i = 0; i < notas; ++i) {
      TNotaFiscal* nota = C->NotasFiscais().New();
      nota->NFSe() = NotaMinimaAbrasf2();
      // The notes are numbered from 1, so three notes carry RPS 1, 2 and 3. The scripted answers
      // refer to these numbers, and a returned note finds its RPS through them.
      nota->NFSe().IdentificacaoRps.Numero = std::to_string(i + 1);
      nota->NFSe().Servico.CodigoCnae = "6201501";
    }
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = modo;
    C->P().Emite();
    return r;
  }

  // Fills numbers, dates and page whatever the kind of search, so the same request data serves all
  // three and tipo alone decides which query is built.
  void Buscar(TtpConsulta tipo) {
    TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = "10";
    r.InfConsultaNFSe.NumeroFinNFSe = "12";
    r.InfConsultaNFSe.DataInicial = EncodeDate(2026, 1, 1);
    r.InfConsultaNFSe.DataFinal = EncodeDate(2026, 1, 31);
    r.InfConsultaNFSe.Pagina = 1;
    C->P().ConsultaNFSe();
  }

  // The request line, its SOAP action and its body, the signatures' values made constant (the
  // test certificate is made anew for each run), against the stored golden request.
  static void ConferirGolden(const tarvo::teste::TRecordedRequest& r, const std::string& arquivo) {
    // There are two alternatives because some systems send the message as markup and others
    // escaped. The match is non-greedy: a batch can hold the RPS's signature and its own, and a
    // greedy match would swallow everything between the first and the last. The dot does not match
    // a line break, so a signature must stand on one line to be replaced.
    const std::string corpo = std::regex_replace(
        r.Body, std::regex("<Signature .*?</Signature>|&lt;Signature .*?&lt;/Signature&gt;"), "{ASSINATURA}");
    // A missing SOAPAction is written as a word of its own, so the stored request tells a header
    // that was not sent from one sent empty.
    const std::string obtido =
        r.Method + " " + r.Path + "\nSOAPAction: " + r.Header("SOAPAction").value_or("(ausente)") + "\n\n" + corpo;
    const std::string golden = tarvo::teste::SourceDir() + "/tests/nfse/providers/abrasf2/golden/" + arquivo;
    // With the variable set, even to an empty value, the stored file is overwritten before it is
    // read, so the comparison passes with whatever was sent. The changed file then has to be
    // looked at by hand.
    if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(golden, obtido);
    EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(golden));
  }

  // Gives one line per error with its code and description. It is mostly used as the failure
  // message, so a failed count shows what the provider complained about.
  static std::string Erros(const TNFSeWebserviceResponse& r) {
    std::string s;
    for (int i = 0; i < r.Erros.Count(); ++i) s += r.Erros.Items(i)->Codigo + " " + r.Erros.Items(i)->Descricao + "\n";
    return s;
  }

  // Returns the empty string for a valid message and the tool's output otherwise, so callers
  // compare with "" and a failure prints the reason. The tool reports on the error stream, hence
  // the redirection. It may not use the network, so whatever the schema imports must be found
  // locally.
  static std::string Xmllint(const std::string& schema, const std::string& xml) {
    // The folder is a local of the function, so the file is still there while the command reads
    // it.
    tarvo::teste::TTempFolder pasta;
    std::string saida;
    const int rc = tarvo::teste::ExecutarComando("xmllint --noout --nonet --schema '" +
                                                     tarvo::teste::SharedPath("schemas/nfse/" + schema) + "' '" +
                                                     pasta.Write("msg.xml", xml) + "' 2>&1",
                                                 &saida);
    return rc == 0 ? std::string() : saida;
  }

  // xmlsec1's verdict on every signature of the message, each in its turn.
  static std::string VerificarAssinaturas(const std::string& xml, const std::vector<std::string>& elementos) {
    tarvo::teste::TTempFolder pasta;
    const std::string arq = pasta.Write("assinado.xml", xml);
    std::string ids;
    // Without a DTD, xmlsec1 does not know that Id is an identifier, and a reference such as
    // "#Lote_15" would not resolve. Each signed element is therefore named, with its namespace
    // where it has one.
    for (const std::string& e : elementos) ids += " --id-attr:Id '" + e + "'";
    std::string saidas;
    // XPath positions start at 1, and so does the counter. Two signed elements mean the signatures
    // 1 and 2 of the document, and a signature that is not there makes the command fail.
    for (std::size_t i = 1; i <= elementos.size(); ++i) {
      std::string saida;
      // The parentheses are needed: without them the position would count within each parent, and
      // the RPS's signature and the batch's could both be number 1.
      const std::string xpath = "(//*[local-name()='Signature'])[" + std::to_string(i) + "]";
      // With --insecure the certificate itself is not verified, as a test certificate has no
      // recognised issuer; the digests and the signature value still are. Outputs of failed
      // commands are joined, so one bad signature does not hide another.
      if (tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure" + ids + " --node-xpath \"" + xpath + "\" '" + arq +
                                            "' 2>&1",
                                        &saida) != 0)
        saidas += saida;
    }
    return saidas;
  }

  static inline tarvo::teste::TStandInServer* Servidor = nullptr;
  tarvo::teste::TTempFolder Pasta;
  // Members are destroyed in reverse order, so the component goes before the folder it was set up
  // with. Keep it declared after Pasta.
  std::unique_ptr<TComponenteMisto> C;
};

// Sends one note to each system and follows it all the way: the stored request, the action, the
// wrapping, the message, its schema, its signatures and the answer read back.
TEST_F(MistosAbrasf2, LoteDeCadaSistema) {
  for (TCasoLote& caso : CasosLote()) {
    SCOPED_TRACE(caso.Nome);
    Novo(caso.Classe, caso.Schema);
    Servidor->SetAnswers({caso.Resposta});
    // No mode is given, so this also checks which kind of batch each provider chooses, through the
    // operation its stored request names.
    TNFSeEmiteResponse& r = Emitir();
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    EXPECT_EQ(r.Erros.Count(), 0) << Erros(r);
    EXPECT_EQ(r.Protocolo, r.ModoEnvio == TmodoEnvio::meLoteAssincrono ? "PR15" : "PR15");
    // After the call ModoEnvio holds the mode the provider settled on. A synchronous answer brings
    // the note itself, an asynchronous one just the protocol, so a summary is expected in the
    // first case alone.
    if (r.ModoEnvio == TmodoEnvio::meLoteSincrono) {
      ASSERT_EQ(r.Resumos.Count(), 1) << Erros(r);
      EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "901");
    }
    const auto& req = Servidor->Request(0);
    ConferirGolden(req, caso.Golden + std::string("-enviar-lote.txt"));
    EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), caso.SoapAction);
    // Each search starts where the previous fragment ended, which checks the order as well as the
    // presence: an opening tag found after its closing tag does not count.
    std::size_t p = 0;
    for (const std::string& t : caso.Trechos) {
      const std::size_t q = req.Body.find(t, p);
      EXPECT_NE(q, std::string::npos) << t << "\n" << req.Body;
      // The position moves on a hit only. Adding to npos would wrap round to a small number, and
      // the following fragments would be searched from the wrong place.
      if (q != std::string::npos) p = q + t.size();
    }
    for (const std::string& t : caso.NaMensagem) EXPECT_NE(r.ArquivoEnvio.find(t), std::string::npos) << t << "\n" << r.ArquivoEnvio;
    // An empty string marks a system without a schema, as in the DSF 2.00 row, whose message is
    // then checked by its fragments and signatures.
    if (*caso.Schema) {
      EXPECT_EQ(Xmllint(caso.Schema, r.ArquivoEnvio), "");
    }
    // The list names the signed elements and also sets how many signatures are verified, so a row
    // with the RPS and the batch expects two.
    EXPECT_EQ(VerificarAssinaturas(r.ArquivoEnvio, caso.Assinados), "");
  }
}

// Every other operation of each 2.x set under its system's element and action.
TEST_F(MistosAbrasf2, OperacoesDeCadaSistema) {
  using T = TtpConsulta;
  struct TOperacao {
    const char* Nome;
    std::function<void(MistosAbrasf2&)> Executar;
  };
  // The position in this table is the link to the names of each system below: entry 0 goes with
  // Nomes[0], and so on to entry 7. An operation added or moved here needs the same change in each
  // list of names.
  const TOperacao operacoes[] = {
      {"ConsultarLote",
       [](MistosAbrasf2& t) {
         // A reference is needed here, since a copy would take the protocol and leave the
         // component's own request empty.
         auto& r = t.C->WebService().ConsultaLoteRps;
         r.Clear();
         r.Protocolo = "PR15";
         t.C->P().ConsultaLoteRps();
       }},
      {"ConsultarRps",
       [](MistosAbrasf2& t) {
         auto& r = t.C->WebService().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = "1";
         r.SerieRps = "U";
         r.TipoRps = "1";
         t.C->P().ConsultaNFSeporRps();
       }},
      {"Faixa", [](MistosAbrasf2& t) { t.Buscar(T::tcPorFaixa); }},
      {"Prestado", [](MistosAbrasf2& t) { t.Buscar(T::tcServicoPrestado); }},
      {"Tomado", [](MistosAbrasf2& t) { t.Buscar(T::tcServicoTomado); }},
      {"Cancelar",
       [](MistosAbrasf2& t) {
         auto& r = t.C->WebService().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "1";
         t.C->P().CancelaNFSe();
       }},
      {"Gerar", [](MistosAbrasf2& t) { t.Emitir(TmodoEnvio::meUnitario); }},
      {"Substituir",
       [](MistosAbrasf2& t) {
         // The substitution needs both halves: a new note in the list and the identification of
         // the one it replaces in InfCancelamento.
         TNotaFiscal* nota = t.C->NotasFiscais().New();
         nota->NFSe() = NotaMinimaAbrasf2();
         auto& r = t.C->WebService().SubstituiNFSe;
         r.Clear();
         r.PedCanc.clear();
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "2";
         t.C->P().SubstituiNFSe();
       }},
  };
  // Per system: the element opening each operation, in the order above, and its action.
  const struct {
    TClasseProvedorNFSe Classe;
    std::vector<std::string> Nomes;
    // Turns an operation's name into the text that opens it in the body. For SimplISS, GerarNfse
    // gives the element GerarNfseRequest followed by an escaped header; for SilTecnologia,
    // gerarNfse gives an element with the message in a CDATA section; for DSF 2.00 the message
    // follows as markup.
    std::string (*Elemento)(const std::string&);
    // Gives the SOAPAction expected for a name. Two systems return the empty string, which stands
    // for a header present but empty.
    std::string (*Acao)(const std::string&);
  } sistemas[] = {
      {C2::TZUReNFSeProviderSimplISS203,
       {"ConsultarLoteRps", "ConsultarNfseRps", "ConsultarNfseFaixa", "ConsultarNfseServicoPrestado",
        "ConsultarNfseServicoTomado", "CancelarNfse", "GerarNfse", "SubstituirNfse"},
       [](const std::string& n) { return "<nfse:" + n + "Request><nfseCabecMsg>&lt;cabecalho"; },
       [](const std::string& n) { return "http://nfse.teste/ws/INfseService/" + n; }},
      {C2::TZUReNFSeProviderTiplan203,
       {"ConsultarLoteRps", "ConsultarNfsePorRps", "ConsultarNfsePorFaixa", "ConsultarNfseServicoPrestado",
        "ConsultarNfseServicoTomado", "CancelarNfse", "GerarNfse", "SubstituirNfse"},
       [](const std::string& n) { return "<nfse:" + n + "Request><nfseCabecMsg>&lt;cabecalho"; },
       [](const std::string& n) { return "http://nfse.teste/acao/" + n; }},
      {C2::TZUReNFSeProviderSilTecnologia203,
       {"consultarLoteRps", "consultarNfsePorRps", "consultarNfsePorFaixa", "consultarNfseServicoPrestado",
        "consultarNfseServicoTomado", "cancelarNfse", "gerarNfse", "substituirNfse"},
       [](const std::string& n) { return "<nfse:" + n + "><xml><![CDATA[<"; },
       [](const std::string&) { return std::string(); }},
      {C2::TZUReNFSeProviderDSF200,
       {"ConsultarLoteRps", "ConsultarNfsePorRps", "ConsultarNfseFaixa", "ConsultarNfseServicoPrestado",
        "ConsultarNfseServicoTomado", "CancelarNfse", "GerarNfse", "SubstituirNfse"},
       [](const std::string& n) { return "<nfse:" + n + "><"; },
       [](const std::string&) { return std::string(); }},
  };
  for (const auto& s : sistemas) {
    for (std::size_t i = 0; i < std::size(operacoes); ++i) {
      SCOPED_TRACE(std::string(s.Classe.Nome()) + " " + operacoes[i].Nome);
      // A new component is made for each pair of system and operation, because the emission and
      // the substitution add notes that the next operation would otherwise find in the list.
      Novo(s.Classe, "");
      // The answer is of no layout and just completes the exchange; the outcome of the operation
      // is not looked at.
      Servidor->SetAnswers({TRespostaMunicipal::Soap11("<r/>")});
      operacoes[i].Executar(*this);
      ASSERT_EQ(Servidor->RequestCount(), 1u);
      const auto& req = Servidor->Request(0);
      EXPECT_NE(req.Body.find(s.Elemento(s.Nomes[i])), std::string::npos) << req.Body;
      // The fallback text keeps a missing header from passing as the empty action that
      // SilTecnologia and DSF 2.00 are expected to send.
      EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), s.Acao(s.Nomes[i]));
    }
  }
}

// DSF 2.00 takes the root without the family's namespace declaration: the root loses the first
// one alone, before the batch is signed.
TEST_F(MistosAbrasf2, DSF200SemNameSpaceNaRaiz) {
  Novo(C2::TZUReNFSeProviderDSF200, "");
  Servidor->SetAnswers({TRespostaMunicipal::Soap11("<r/>")});
  TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteAssincrono);
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  // The batch must follow the root at once, which leaves no room for any declaration on the root.
  EXPECT_TRUE(r.ArquivoEnvio.starts_with("<EnviarLoteRpsEnvio><LoteRps")) << r.ArquivoEnvio;
  EXPECT_EQ(r.ArquivoEnvio.find("xmlns=\"" + kNs2 + "\""), std::string::npos) << r.ArquivoEnvio;
  // The elements are named without a namespace because the root no longer gives them one. An
  // inherited declaration takes part in the digest, so taking it away after the signing would make
  // this check fail.
  EXPECT_EQ(VerificarAssinaturas(r.ArquivoEnvio, {"InfDeclaracaoPrestacaoServico", "LoteRps"}), "");
}

// Tiplan 2.03: a unit send of more than three notes is refused by the count before anything
// is built.
TEST_F(MistosAbrasf2, TiplanUnitarioAteTresNotas) {
  Novo(C2::TZUReNFSeProviderTiplan203, "");
  // Four is the first count above the limit. No answer is scripted because the request must not
  // reach the server.
  TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meUnitario, 4);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // This stops the test when there is no error, since Items(0) below would then not exist.
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X003") << Erros(r);
}

// SilTecnologia 2.03: the range query with its final number; both searches read under
// ConsultarNfseResposta.
TEST_F(MistosAbrasf2, SilTecnologiaConsultas) {
  Novo(C2::TZUReNFSeProviderSilTecnologia203, "");
  const struct {
    TtpConsulta Tipo;
    const char* Operacao;
    const char* Raiz;
  } casos[] = {{TtpConsulta::tcPorFaixa, "consultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
               {TtpConsulta::tcServicoTomado, "consultarNfseServicoTomado", "ConsultarNfseResposta"},
               {TtpConsulta::tcServicoPrestado, "consultarNfseServicoPrestado", "ConsultarNfseResposta"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Operacao);
    // All rows share the component made above, so the record is emptied here for the count of one
    // request to hold in the second and third rows.
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaNoElemento(caso.Operacao, "return",
                                     "<" + std::string(caso.Raiz) + " xmlns=\"" + kNs2 + "\"><ListaMensagemRetorno>" +
                                         "<MensagemRetorno><Codigo>E9</Codigo><Mensagem>Nenhuma</Mensagem>"
                                         "</MensagemRetorno></ListaMensagemRetorno></" + caso.Raiz + ">")});
    TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = caso.Tipo;
    // The last number is left unset on purpose of the range case: the query must still carry its
    // final number, which the check further down looks for.
    r.InfConsultaNFSe.NumeroIniNFSe = "10";
    r.InfConsultaNFSe.DataInicial = EncodeDate(2026, 1, 1);
    r.InfConsultaNFSe.DataFinal = EncodeDate(2026, 1, 31);
    r.InfConsultaNFSe.Pagina = 1;
    C->P().ConsultaNFSe();
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    EXPECT_NE(Servidor->Request(0).Body.find("<nfse:" + std::string(caso.Operacao) + "><xml><![CDATA["),
              std::string::npos)
        << Servidor->Request(0).Body;
    if (caso.Tipo == TtpConsulta::tcPorFaixa) {
      EXPECT_NE(r.ArquivoEnvio.find("<NumeroNfseFinal>"), std::string::npos) << r.ArquivoEnvio;
    }
    // The search that finds nothing also says so (X203): the system's message comes first.
    ASSERT_GE(r.Erros.Count(), 1) << Erros(r);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E9");
  }
}

// The answers that carry no message of the layout, over the 2.x rows: an HTML page is one error
// with its text; a refusal SilTecnologia words as the text of return is the emission's one
// error; an escaped answer is decoded once, its escaped "&" kept; a bare "&" SimplISS leaves
// in a decoded answer is read as it is.
TEST_F(MistosAbrasf2, RespostasRuins) {
  // The same page is answered with status 503 in one row and 200 in another, so an error is
  // expected from the content whatever the status says.
  const std::string html = "<html><head><title>Serviço indisponível</title></head><body><h1>Serviço indisponível"
                           "</h1></body></html>";
  // The entity here is escaped a second time when the message is put into the answer. One decoding
  // gives back valid XML whose text reads "P&D"; a second would leave a bare "&" in the XML.
  const std::string mensagens = "<ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo>"
                                "<Mensagem>Prestador P&amp;D inválido</Mensagem></MensagemRetorno></ListaMensagemRetorno>";
  // The row in the code page writes its accents as single ISO-8859-1 bytes, while the expected
  // text is in this file's own encoding, so it passes only if the answer is converted. The bare
  // "&" row is escaped by hand and passes false to keep the helper from escaping it again.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    TmodoEnvio Modo;
    TScriptedAnswer Resposta;
    // Empty for the HTML pages and the plain text in return, which bring a description but no
    // code.
    const char* Codigo;
    const char* Texto;
  } casos[] = {
      {"página HTML, Tiplan", C2::TZUReNFSeProviderTiplan203, TmodoEnvio::meLoteSincrono,
       TScriptedAnswer::Text(html, "text/html", 503), "", "Serviço indisponível"},
      {"página HTML, DSF 2.03", C2::TZUReNFSeProviderDSF203, TmodoEnvio::meLoteSincrono,
       TScriptedAnswer::Text(html, "text/html", 200), "", "Serviço indisponível"},
      {"texto em return, SilTecnologia", C2::TZUReNFSeProviderSilTecnologia203, TmodoEnvio::meLoteSincrono,
       RespostaNoElemento("recepcionarLoteRpsSincrono", "return", "Erro: prestador não habilitado"), "",
       "Erro: prestador não habilitado"},
      {"escapada uma vez, SilTecnologia", C2::TZUReNFSeProviderSilTecnologia203, TmodoEnvio::meLoteSincrono,
       RespostaNoElemento("recepcionarLoteRpsSincrono", "return",
                  "<EnviarLoteRpsSincronoResposta>" + mensagens + "</EnviarLoteRpsSincronoResposta>"),
       "E10", "Prestador P&D inválido"},
      {"escapada uma vez, DSF 2.00", C2::TZUReNFSeProviderDSF200, TmodoEnvio::meLoteSincrono,
       NoCorpo("RecepcionarLoteRpsSincrono", "<EnviarLoteRpsSincronoResposta>" + mensagens + "</EnviarLoteRpsSincronoResposta>"),
       "E10", "Prestador P&D inválido"},
      {"escapada uma vez, SimplISS", C2::TZUReNFSeProviderSimplISS203, TmodoEnvio::meLoteAssincrono,
       RespostaNoElemento("RecepcionarLoteRps", "outputXML", "<EnviarLoteRpsResposta>" + mensagens + "</EnviarLoteRpsResposta>"),
       "E10", "Prestador P&D inválido"},
      {"na página de código, DSF 2.03", C2::TZUReNFSeProviderDSF203, TmodoEnvio::meLoteSincrono,
       TScriptedAnswer::Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soapenv:Envelope xmlns:soapenv="
                             "\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                             "<ns1:RecepcionarLoteRpsSincronoResponse xmlns:ns1=\"http://nfse.teste/ws\">"
                             "&lt;EnviarLoteRpsSincronoResposta&gt;&lt;ListaMensagemRetorno&gt;&lt;MensagemRetorno&gt;"
                             "&lt;Codigo&gt;E12&lt;/Codigo&gt;&lt;Mensagem&gt;Inscri\xE7\xE3o inv\xE1lida&lt;/Mensagem&gt;"
                             "&lt;/MensagemRetorno&gt;&lt;/ListaMensagemRetorno&gt;&lt;/EnviarLoteRpsSincronoResposta&gt;"
                             "</ns1:RecepcionarLoteRpsSincronoResponse></soapenv:Body></soapenv:Envelope>",
                             "text/xml; charset=ISO-8859-1"),
       "E12", "Inscrição inválida"},
      {"& solto, SimplISS", C2::TZUReNFSeProviderSimplISS203, TmodoEnvio::meLoteAssincrono,
       RespostaNoElemento("RecepcionarLoteRps", "outputXML",
                  "&lt;EnviarLoteRpsResposta&gt;&lt;ListaMensagemRetorno&gt;&lt;MensagemRetorno&gt;&lt;Codigo&gt;E11"
                  "&lt;/Codigo&gt;&lt;Mensagem&gt;Veja https://nfse.teste/?a=1&b=2&lt;/Mensagem&gt;"
                  "&lt;/MensagemRetorno&gt;&lt;/ListaMensagemRetorno&gt;&lt;/EnviarLoteRpsResposta&gt;",
                  false),
       "E11", "Veja https://nfse.teste/?a=1&b=2"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Novo(caso.Classe, "");
    Servidor->SetAnswers({caso.Resposta});
    // The mode is given so that the operation called is the one the row's answer is written for,
    // synchronous or not.
    TNFSeEmiteResponse& r = Emitir(caso.Modo);
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    // Exactly one error is expected: the system's own words are not to be joined by a general one
    // about a missing result.
    ASSERT_EQ(r.Erros.Count(), 1) << Erros(r) << r.ArquivoRetorno;
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo) << r.ArquivoRetorno;
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Texto), std::string::npos) << Erros(r);
    EXPECT_FALSE(r.Sucesso);
  }
}

// A returned CompNfse without its Nfse is one error; the notes beside it are kept.
TEST_F(MistosAbrasf2, CompNfseSemNfse) {
  // Builds one returned note from its own number and the number of the RPS it came from;
  // comp("903", "3") is note 903 for RPS 3 / U.
  auto comp = [](const std::string& numero, const std::string& rps) {
    return "<CompNfse><Nfse><InfNfse Id=\"n" + numero + "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV" +
           numero + "</CodigoVerificacao><DataEmissao>2026-01-02T10:00:00</DataEmissao><DeclaracaoPrestacaoServico>"
           "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + rps +
           "</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
           "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  };
  // The entry with nothing but a cancellation stands between two good ones, so the reading has to
  // go on past the fault to reach note 903.
  const std::string resposta = "<EnviarLoteRpsSincronoResposta xmlns=\"" + kNs2 +
                               "\"><NumeroLote>15</NumeroLote><ListaNfse>" + comp("901", "1") +
                               "<CompNfse><NfseCancelamento/></CompNfse>" + comp("903", "3") +
                               "</ListaNfse></EnviarLoteRpsSincronoResposta>";
  const struct {
    TClasseProvedorNFSe Classe;
    TScriptedAnswer Resposta;
  } casos[] = {
      {C2::TZUReNFSeProviderTiplan203, RespostaNoElemento("RecepcionarLoteRpsSincrono", "outputXML", resposta)},
      {C2::TZUReNFSeProviderSilTecnologia203, RespostaNoElemento("recepcionarLoteRpsSincrono", "return", resposta)},
      {C2::TZUReNFSeProviderDSF203, NoCorpo("RecepcionarLoteRpsSincrono", resposta)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Classe.Nome());
    Novo(caso.Classe, "");
    Servidor->SetAnswers({caso.Resposta});
    // Three notes are sent because the answer refers to RPS 1 and RPS 3. With fewer, note 903
    // would have no sent note to go to.
    TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono, 3);
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X203");
    ASSERT_EQ(r.Resumos.Count(), 2);
    EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "901");
    EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "903");
    // Note 903 is second in the summaries but belongs to the third note sent, which shows that
    // returned notes are matched by RPS number and not by position.
    EXPECT_EQ(C->NotasFiscais().FindByRps("3")->NFSe().Numero, "903");
  }
}

// SimplISS 2.03: the cancellation of a returned note is read from Confirmacao's
// DataHoraCancelamento, never from ConfirmacaoCancelamento; the service's other information
// with its "<br>" marks as line breaks.
TEST_F(MistosAbrasf2, SimplISSNotaRetornada) {
  // The break mark is escaped in the field and the whole message once more in the answer. After
  // the message is decoded and parsed, the field's text holds the mark itself, which is then
  // turned into a line break.
  const std::string inf =
      "<InfNfse Id=\"n1\"><Numero>901</Numero><CodigoVerificacao>CV</CodigoVerificacao>"
      "<DataEmissao>2026-01-02T10:00:00</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
      "<Rps><IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>"
      "<Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><IssRetido>2</IssRetido>"
      "<ItemListaServico>01.01</ItemListaServico><Discriminacao>x</Discriminacao><CodigoMunicipio>3550308"
      "</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS>"
      "<OutrasInformacoes>Linha um&lt;br&gt;Linha dois</OutrasInformacoes></Servico>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse>";
  const struct {
    const char* Nome;
    const char* Cancelamento;
    // Tells which of the two wordings counts as a cancellation. Both rows carry the same date and
    // time, so the element's name makes the difference.
    bool Cancelada;
  } casos[] = {
      {"Confirmacao", "<Confirmacao><DataHoraCancelamento>2026-01-03T09:00:00</DataHoraCancelamento></Confirmacao>",
       true},
      {"ConfirmacaoCancelamento", "<ConfirmacaoCancelamento><DataHora>2026-01-03T09:00:00</DataHora>"
                                  "</ConfirmacaoCancelamento>",
       false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The note read is stored in the component's list, so each row needs a new component for the
    // count of one note below to hold.
    Novo(C2::TZUReNFSeProviderSimplISS203, "");
    const std::string resposta = "<ConsultarNfseRpsResposta xmlns=\"" + kNs2 + "\"><CompNfse><Nfse>" + inf +
                                 "</Nfse><NfseCancelamento>" + caso.Cancelamento +
                                 "</NfseCancelamento></CompNfse></ConsultarNfseRpsResposta>";
    Servidor->SetAnswers({RespostaNoElemento("ConsultarNfseRps", "outputXML", resposta)});
    TNFSeConsultaNFSeporRpsResponse& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = "1";
    r.SerieRps = "U";
    r.TipoRps = "1";
    C->P().ConsultaNFSeporRps();
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    EXPECT_NE(Servidor->Request(0).Body.find("<nfse:ConsultarNfseRpsRequest>"), std::string::npos);
    EXPECT_EQ(r.Erros.Count(), 0) << Erros(r);
    // An unrecognised wording is not an error: the query succeeds in both rows, and the second
    // just leaves the note without a cancelled state.
    EXPECT_EQ(r.SucessoCanc, caso.Cancelada);
    EXPECT_EQ(r.DescSituacao, caso.Cancelada ? "Nota Cancelada" : "");
    ASSERT_EQ(C->NotasFiscais().Count(), 1);
    // Checked for both rows, as the text does not depend on the cancellation. The break is a
    // carriage return and a line feed.
    EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().OutrasInformacoes, "Linha um\r\nLinha dois");
  }
}

// WebISS 2.02 writes the rate of an issuer in the Simples Nacional even when it is zero; of
// another issuer, only when it has one.
TEST_F(MistosAbrasf2, WebISS202AliquotaNoSimples) {
  for (TnfseSimNao simples : {TnfseSimNao::snSim, TnfseSimNao::snNao}) {
    SCOPED_TRACE(static_cast<int>(simples));
    Novo(C2::TZUReNFSeProviderWebISS202, "abrasf-2.02/nfse_v2_02.xsd");
    TNotaFiscal* nota = C->NotasFiscais().New();
    // The test relies on this note having a zero rate; with any other rate the element would be
    // written for both issuers and the second pass would fail.
    nota->NFSe() = NotaMinimaAbrasf2();
    nota->NFSe().OptanteSimplesNacional = simples;
    // Generating the XML needs no server, so no answer is scripted and nothing is sent.
    const std::string xml = nota->GerarXML();
    // One comparison covers both passes: the element must be present for the issuer in the Simples
    // Nacional and absent for the other.
    EXPECT_EQ(xml.find("<Aliquota>") != std::string::npos, simples == TnfseSimNao::snSim) << xml;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
