#include "nfe/services/NFeConsulta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/ServicosAuxiliaresTestSupport.h"
#include "support/CasosDigest.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;

namespace {


// Takes the digest as an argument so that a test can make the protocol disagree with the note. The
// values are joined in unescaped, so xMotivo must hold no XML markup characters. The number is
// written twice, as nProt and, with "ID" in front, as the Id attribute.
std::string ProtNFeComDigest(const NotaFiscal& n, const std::string& digVal, int cStat, const std::string& xMotivo,
                             const std::string& nProt) {
  return "<protNFe versao=\"4.00\"><infProt Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
         "<chNFe>" + n.NumID() + "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto><nProt>" + nProt +
         "</nProt><digVal>" + digVal + "</digVal><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
}

// The agreeing case: it reads the digest from the note at call time, so a later change to the
// note's signature is not reflected in a protocol already built.
std::string ProtNFe(const NotaFiscal& n, int cStat, const std::string& xMotivo, const std::string& nProt) {
  return ProtNFeComDigest(n, n.NFe().signature.DigestValue, cStat, xMotivo, nProt);
}

// The text in resto goes in raw after chNFe, protocol first and then events, and inherits the
// default namespace declared on the root. An empty resto gives an answer without a protocol, as
// for a note that does not exist.
std::string RetConsSitNFe(const NotaFiscal& n, int cStat, const std::string& xMotivo, const std::string& resto) {
  return "<retConsSitNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
         "<dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><chNFe>" + n.NumID() + "</chNFe>" + resto + "</retConsSitNFe>";
}

TScriptedAnswer Consulta(const std::string& ret) { return TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeConsultaProtocolo4", ret)); }

// One server, built on first use, serves the whole process. Its recorded requests therefore
// outlive a test, which is why SetUp clears them; each test that goes to the server queues its own
// answers.
TStandInServer& ServidorConsulta() {
  static TStandInServer ws;
  return ws;
}

// Each test starts with a fresh folder and component and one signed note, number 31. Tests that
// replace the component or empty its list must stop using the old n.
class NFeConsultaTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Request(0) and the expectation of zero requests hold only if nothing is left over from an
    // earlier test.
    ServidorConsulta().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorConsulta());
    n = AdicionarNotaStandIn(*c, 31);
    // Signing fills the DigestValue that ProtNFe copies into the protocol.
    c->NotasFiscais().Assinar();
  }

  // A processed event of the note, signed with the test certificate.
  std::string ProcEvento(const std::string& tpEvento, int seq, const std::string& detalhe, const std::string& nProt) {
    // The Id joins type, key and a sequence padded to two digits: type 110111 with seq 1 gives
    // "ID110111", the key, then "01". The saved event file is later looked up by the same three
    // parts.
    const std::string id = "ID" + tpEvento + n->NumID() + (seq < 10 ? "0" : "") + std::to_string(seq);
    // The event declares its namespace itself because it is signed as a document of its own and
    // only afterwards placed inside the answer.
    const std::string evento =
        "<evento xmlns=\"" + kNsNFe + "\" versao=\"1.00\"><infEvento Id=\"" + id + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
        "<CNPJ>" + TTestCertificates::IcpCnpj + "</CNPJ><chNFe>" + n->NumID() + "</chNFe>"
        "<dhEvento>2025-03-11T09:00:00-03:00</dhEvento><tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>" +
        std::to_string(seq) + "</nSeqEvento><verEvento>1.00</verEvento>" + detalhe + "</infEvento></evento>";
    // Signing has to come before wrapping: the signature covers infEvento, and anything changed
    // inside it later would break the xmlsec1 check on the saved file.
    std::string assinado = c->SSL().Assinar(evento, "evento", "infEvento");
    // An XML declaration is legal only at the very start of a document, so it is cut off before
    // embedding; the 2 skips the closing "?>" itself.
    if (StartsStr("<?xml", assinado)) assinado = assinado.substr(assinado.find("?>") + 2);
    return "<procEventoNFe versao=\"1.00\">" + assinado + "<retEvento versao=\"1.00\"><infEvento Id=\"ID" + nProt +
           "\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
           "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + n->NumID() + "</chNFe><tpEvento>" +
           tpEvento + "</tpEvento><nSeqEvento>" + std::to_string(seq) + "</nSeqEvento>"
           "<dhRegEvento>2025-03-11T09:00:05-03:00</dhRegEvento><nProt>" + nProt + "</nProt></infEvento></retEvento>"
           "</procEventoNFe>";
  }
  // Two protocol numbers are in play. The one ending in 031 inside the detail is the authorisation
  // being cancelled; the one ending in 032 is the event's own registration, which the consultation
  // must report as its protocol.
  std::string Cancelamento() {
    return ProcEvento("110111", 1,
                      "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135250000000031</nProt>"
                      "<xJust>Erro na emissao da nota fiscal</xJust></detEvento>",
                      "135250000000032");
  }
  // Its number ends in 033, distinct from the cancellation's, so a test carrying both events shows
  // which one the consultation's protocol came from.
  std::string CartaCorrecao() {
    return ProcEvento("110110", 1,
                      "<detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento>"
                      "<xCorrecao>Corrige o endereco do destinatario</xCorrecao><xCondUso>A Carta de Correcao e "
                      "disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e pode "
                      "ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
                      "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: "
                      "base de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II "
                      "- a correcao de dados cadastrais que implique mudanca do remetente ou do destinatario; III - a "
                      "data de emissao ou de saida.</xCondUso></detEvento>",
                      "135250000000033");
  }

  // A failure is not fatal and prints the schema, xmllint's output and the whole XML.
  void EsperarValido(const std::string& xml, const std::string& schema) const {
    std::string saida;
    EXPECT_EQ(ValidarComXmllint(pasta, xml, schema, &saida), 0) << schema << "\n" << saida << "\n" << xml;
  }
  // The ASSERT leaves only this helper, not the calling test: without an nfeProc the schema and
  // signature checks are skipped and the caller goes on.
  void EsperarNFeProc(const std::string& xml) const {
    ASSERT_NE(xml.find("<nfeProc"), std::string::npos) << xml;
    EsperarValido(xml, "procNFe_v4.00.xsd");
    std::string saida;
    // Verifies the note's signature again after the protocol was joined to it, so wrapping must
    // leave the signed part as it was.
    EXPECT_EQ(VerificarComXmlsec(pasta, xml, &saida), 0) << saida;
  }
  // Paths are relative to Docs, so looking one up by its bare file name succeeds only when the
  // file lies directly in that folder.
  std::vector<std::string> Salvos() const {
    std::vector<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta.Path("Docs")))
      if (e.is_regular_file()) r.push_back(fs::relative(e.path(), pasta.Path("Docs")).string());
    std::sort(r.begin(), r.end());
    return r;
  }

  // Declared before the component so that it is destroyed after it; members go in reverse order of
  // declaration.
  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
  // A plain pointer to the note in the component's list, not owned here.
  NotaFiscal* n = nullptr;
};

TEST_F(NFeConsultaTest, NotaAutorizadaRecebeProtocoloENFeProc) {
  const std::string ret = RetConsSitNFe(*n, 100, "Autorizado o uso da NF-e", ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000031"));
  // The scripted answer is validated first, so that a badly built one is reported as such and not
  // mistaken for a fault in the consultation.
  EsperarValido(ret, "retConsSitNFe_v4.00.xsd");
  ServidorConsulta().SetAnswers({Consulta(ret)});

  // No key is given here: the consultation takes it from the loaded note.
  ASSERT_TRUE(c->Consultar());
  TNFeConsulta& s = c->WebServices().Consulta();
  EXPECT_EQ(s.cStat(), 100);
  EXPECT_EQ(s.Protocolo(), "135250000000031");
  EXPECT_EQ(s.Msg(), "Autorizado o uso da NF-e");
  // The answer carries no events, so there is no combined document, and further down no
  // -NFeDFe.xml file either.
  EXPECT_TRUE(s.RetNFeDFe().empty());
  EXPECT_TRUE(n->Confirmada());
  EXPECT_EQ(n->NFe().procNFe.nProt, "135250000000031");
  EsperarNFeProc(n->XMLOriginal());

  TRecordedRequest r = ServidorConsulta().Request(0);
  EXPECT_EQ(r.Path, "/ws/NfeConsultaProtocolo.asmx");
  // The quotation marks are part of the header's value.
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF\"");
  const std::string dados = ExtrairResultadoSoap(r.Body, {"nfeDadosMsg"});
  // An exact text comparison: attribute order, element order and the absence of whitespace all
  // count.
  EXPECT_EQ(dados, "<consSitNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                       n->NumID() + "</chNFe></consSitNFe>");
  EsperarValido(dados, "consSitNFe_v4.00.xsd");

  const std::vector<std::string> salvos = Salvos();
  for (const std::string& f : {n->NumID() + "-ped-sit.xml", n->NumID() + "-ped-sit-soap.xml", n->NumID() + "-sit.xml",
                               n->NumID() + "-sit-soap.xml", n->NumID() + "-nfe.xml"})
    EXPECT_NE(std::find(salvos.begin(), salvos.end(), f), salvos.end()) << f;
  EXPECT_EQ(std::count_if(salvos.begin(), salvos.end(), [](const std::string& f) { return EndsStr("-NFeDFe.xml", f); }), 0);
  EXPECT_EQ(ReadTestFile(pasta.Path("Docs/" + n->NumID() + "-nfe.xml")), n->XMLOriginal());
}

// The protocol's digest against the note's signature, by the table both families answer.
TEST_F(NFeConsultaTest, DigestDoProtocoloConfereComODaNota) {
  for (const TCasoDigest& k : CasosDigest()) {
    SCOPED_TRACE(k.Nome);
    // An accepted case leaves the note with a protocol, so each case gets a new component and
    // note. The pointer n has to be renewed along with them.
    c = NovoComponenteStandIn(pasta, ServidorConsulta());
    n = AdicionarNotaStandIn(*c, 31);
    c->NotasFiscais().Assinar();
    c->Configuracoes().Geral().SetValidarDigest(k.Validar);
    // Copied before the field is overwritten, because both the document's and the protocol's
    // digest are derived from the value that signing produced.
    const std::string assinado = n->NFe().signature.DigestValue;
    ASSERT_FALSE(assinado.empty());
    n->NFe().signature.DigestValue = k.DoDocumento(assinado);
    // ProtNFe would not do here: it would read back the digest just changed in the note and the
    // two would agree.
    const std::string prot =
        ProtNFeComDigest(*n, k.DoProtocolo(assinado), 100, "Autorizado o uso da NF-e", "135250000000031");
    ServidorConsulta().SetAnswers({Consulta(RetConsSitNFe(*n, 100, "Autorizado o uso da NF-e", prot))});

    // The text "sem erro" is what the helper yields when the call does not throw.
    const std::string erro = MensagemDeErro([&] { c->Consultar(); });
    if (k.Aceito) {
      EXPECT_EQ(erro, "sem erro");
      EXPECT_EQ(n->NFe().procNFe.nProt, "135250000000031");
      EXPECT_NE(n->XMLOriginal().find("<nfeProc"), std::string::npos);
    } else {
      EXPECT_EQ(erro, "DigestValue do documento " + n->NumID() + " não confere.");
      // A refused digest must leave no trace: neither the protocol number nor an nfeProc around
      // the note.
      EXPECT_TRUE(n->NFe().procNFe.nProt.empty());
      EXPECT_EQ(n->XMLOriginal().find("<nfeProc"), std::string::npos);
    }
  }
}

// The answer's status is 101 while the protocol inside it still says 100. The consultation reports
// the cancellation and the note keeps its authorisation, so the two hold different numbers
// afterwards.
TEST_F(NFeConsultaTest, NotaCanceladaGuardaAutorizacaoEOEventoEmArquivoProprio) {
  c->Configuracoes().Arquivos().SetSalvarEvento(true);
  c->Configuracoes().Arquivos().SetPathEvento(pasta.Path("Eventos"));
  c->Configuracoes().Geral().SetAtualizarXMLCancelado(true);
  const std::string ret = RetConsSitNFe(*n, 101, "Cancelamento de NF-e homologado",
                                        ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000031") +
                                            CartaCorrecao() + Cancelamento());
  EsperarValido(ret, "retConsSitNFe_v4.00.xsd");
  ServidorConsulta().SetAnswers({Consulta(ret)});

  TNFeConsulta& s = c->WebServices().Consulta();
  s.SetNFeChave(n->NumID());
  s.SetExtrairEventos(true);
  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(s.cStat(), 101);
  EXPECT_EQ(s.Protocolo(), "135250000000032");
  // The date is the cancellation's dhRegEvento, 11 March 09:00:05, not the protocol's of 10 March
  // nor the answer's of 12 March. In the format, nn stands for minutes, since mm is the month.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", s.DhRecbto()), "2025-03-11 09:00:05");
  ASSERT_EQ(s.procEventoNFe().Count(), 2);

  // The note's nfeProc keeps the authorisation protocol, as it came.
  EXPECT_EQ(n->NFe().procNFe.nProt, "135250000000031");
  EXPECT_EQ(n->NFe().procNFe.cStat, 100);
  EsperarNFeProc(n->XMLOriginal());
  EXPECT_NE(n->XMLOriginal().find("<nProt>135250000000031</nProt>"), std::string::npos);

  // Each event in a file of its own, named by type, key and sequence, in its type's folder.
  for (const char* tipo : {"110111", "110110"}) {
    bool achado = false;
    // The whole tree is walked and matched by file name, so the file is found at whatever depth it
    // was saved.
    for (const auto& e : fs::recursive_directory_iterator(pasta.Path("Eventos")))
      if (e.path().filename() == std::string(tipo) + n->NumID() + "01-procEventoNFe.xml") {
        achado = true;
        const std::string xml = ReadTestFile(e.path().string());
        EXPECT_NE(xml.find("<tpEvento>" + std::string(tipo) + "</tpEvento>"), std::string::npos);
        std::string saida;
        // Naming Id on infEvento as an ID attribute lets xmlsec1 resolve the signature's reference
        // to it. With --insecure the certificate chain is not checked, which a test certificate
        // needs.
        EXPECT_EQ(Executar("xmlsec1 --verify --insecure --id-attr:Id infEvento '" + e.path().string() + "'", &saida), 0)
            << saida;
      }
    EXPECT_TRUE(achado) << tipo;
  }
  // The note with its events.
  EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\"><NFe", s.RetNFeDFe()));
  EXPECT_TRUE(fs::exists(pasta.Path("Docs/" + n->NumID() + "-NFeDFe.xml")));
  TRetEventoNFe lido;
  // Reading the combined document back with the event reader checks that it is well formed and
  // still leads to the note's key.
  lido.XmlRetorno = s.RetNFeDFe();
  ASSERT_TRUE(lido.LerXml());
  EXPECT_EQ(lido.InfEvento.chNFe, n->NumID());
}

// Executar returns false for a denied note, yet the protocol is still attached: the return value
// alone does not tell whether the note was changed.
TEST_F(NFeConsultaTest, NotaDenegadaRecebeProtocoloENFeProc) {
  const std::string ret = RetConsSitNFe(*n, 302, "Uso Denegado: Irregularidade fiscal do destinatario",
                                        ProtNFe(*n, 302, "Uso Denegado: Irregularidade fiscal do destinatario",
                                                "135250000000041"));
  EsperarValido(ret, "retConsSitNFe_v4.00.xsd");
  ServidorConsulta().SetAnswers({Consulta(ret)});
  TNFeConsulta& s = c->WebServices().Consulta();
  s.SetNFeChave(n->NumID());
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(n->cStat(), 302);
  EXPECT_EQ(n->NFe().procNFe.nProt, "135250000000041");
  EsperarNFeProc(n->XMLOriginal());
}

// Status 217 comes without a protocol. The service keeps the code and message, Executar returns
// false without throwing, and the note's own status stays at 0.
TEST_F(NFeConsultaTest, NotaInexistenteNaoEhErro) {
  ServidorConsulta().SetAnswers({Consulta(RetConsSitNFe(*n, 217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", ""))});
  TNFeConsulta& s = c->WebServices().Consulta();
  s.SetNFeChave(n->NumID());
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat(), 217);
  EXPECT_EQ(s.Msg(), "Rejeicao: NF-e nao consta na base de dados da SEFAZ");
  EXPECT_EQ(n->cStat(), 0);
  EXPECT_EQ(n->XMLOriginal().find("<nfeProc"), std::string::npos);
}

TEST_F(NFeConsultaTest, ChaveInvalidaESemNotaNemChave) {
  TNFeConsulta& s = c->WebServices().Consulta();
  try {
    s.SetNFeChave("3525../../etc");
    // Reached only if the key was accepted; it ends the test there.
    FAIL();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "Chave \"3525../../etc\" inválida.");
  }
  // Refused before the loaded notes are let go.
  EXPECT_THROW(c->Consultar("3525../../etc"), ERAVuZEvException);
  EXPECT_EQ(c->NotasFiscais().Count(), 1);
  // With the list emptied and no key set, the consultation has nothing to ask about.
  c->NotasFiscais().Clear();
  try {
    c->Consultar();
    FAIL();
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
  }
  // Each of the three refusals must happen before anything is sent.
  EXPECT_EQ(ServidorConsulta().RequestCount(), 0u);
}

TEST_F(NFeConsultaTest, ConsultaPorChaveEsvaziaAsNotasEGuardaOsEventos) {
  c->Configuracoes().Arquivos().SetSalvarEvento(true);
  c->Configuracoes().Arquivos().SetPathEvento(pasta.Path("Eventos"));
  // The key is copied because consulting by key empties the list, after which n must not be used.
  const std::string chave = n->NumID();
  const std::string ret = RetConsSitNFe(*n, 101, "Cancelamento de NF-e homologado",
                                        ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000031") + Cancelamento());
  // The answer is built while the note still exists, since the helpers read its key and digest.
  ServidorConsulta().SetAnswers({Consulta(ret)});
  ASSERT_TRUE(c->Consultar(chave, true));
  EXPECT_EQ(c->NotasFiscais().Count(), 0);
  EXPECT_EQ(c->WebServices().Consulta().Protocolo(), "135250000000032");
  int eventos = 0;
  for (const auto& e : fs::recursive_directory_iterator(pasta.Path("Eventos")))
    if (e.is_regular_file()) ++eventos;
  // One event in the answer, so exactly one file; the authorisation protocol must not be saved as
  // an event.
  EXPECT_EQ(eventos, 1);
}

// Here the cancellation comes in a retCancNFe element instead of an event. The version read from
// the answer, 2.01, replaces the 4.00 given to the constructor, and XMLprotNFe stays empty as
// there is no protocol element.
TEST(ConsSitNFe, LeituraDaRespostaComCancelamentoAntigo) {
  TRetConsSitNFe r("4.00");
  r.XmlRetorno =
      "<retConsSitNFe xmlns=\"" + kNsNFe + "\" versao=\"2.01\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat>"
      "<xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF><chNFe>1</chNFe><retCancNFe versao=\"2.00\">"
      "<infCanc><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat><xMotivo>Cancelado</xMotivo><cUF>35</cUF>"
      "<chNFe>1</chNFe><dhRecbto>2011-05-02T10:00:00</dhRecbto><nProt>135110000000009</nProt></infCanc></retCancNFe>"
      "</retConsSitNFe>";
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.versao, "2.01");
  EXPECT_EQ(r.retCancNFe().cStat, 101);
  EXPECT_EQ(r.retCancNFe().nProt, "135110000000009");
  EXPECT_TRUE(r.XMLprotNFe.empty());
  // An empty answer and a malformed one both make LerXml return false instead of throwing.
  TRetConsSitNFe vazio;
  EXPECT_FALSE(vazio.LerXml());
  vazio.XmlRetorno = "<nao fecha";
  EXPECT_FALSE(vazio.LerXml());
}

// A key whose issuer has a CNPJ with letters keeps them in the request's file name, as the
// note's own file does.
TEST(ConsSitNFe, PedidoENomeDoArquivoComChaveAlfanumerica) {
  TConsSitNFe c;
  c.tpAmb = TZUReTipoAmbiente::taHomologacao;
  c.chNFe = "3525 03AB.CDEF-GH0001855500100000001110000000019";
  c.Versao = "4.00";
  // The XML carries the key just as it was set, punctuation included; only the file name is
  // normalised.
  EXPECT_EQ(c.GerarXML(), "<consSitNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR"
                          "</xServ><chNFe>" + c.chNFe + "</chNFe></consSitNFe>");
  // The space, dot and hyphen are dropped and the letters kept: "3525 03AB.CDEF-GH0001..." becomes
  // "352503ABCDEFGH0001...".
  EXPECT_EQ(c.ObterNomeArquivo(), "352503ABCDEFGH0001855500100000001110000000019-ped-sit.xml");
  c.chNFe = "352503abcdefgh0001855500100000001110000000019";
  // Lower-case letters are raised, so both spellings of a key lead to the same file name.
  EXPECT_EQ(c.ObterNomeArquivo(), "352503ABCDEFGH0001855500100000001110000000019-ped-sit.xml");
}

// An answer of another kind than the consultation's (the status service's, when the address
// points at it; a proxy's page; a consultation answer of another family) is an error of the
// exchange: nothing is taken from it, the note keeps its state, and the error says what came.
TEST_F(NFeConsultaTest, RespostaDeOutroTipoNaoMudaANota) {
  const std::string status = "<retConsStatServ xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                             "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao"
                             "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto><tMed>1</tMed>"
                             "</retConsStatServ>";
  std::string deOutraFamilia = RetConsSitNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000031");
  // Only the namespace changes and the root's name stays the same, so this case passes only if the
  // namespace is compared too.
  deOutraFamilia = StringReplace(deOutraFamilia, kNsNFe, "http://www.portalfiscal.inf.br/cte");
  // Erro is looked for inside the message, so a case may give just the part that matters to it.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    std::string Erro;
  } casos[] = {
      {"status", TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeStatusServico4", status)),
       "Resposta de outro tipo para TNFeConsulta: esperada <retConsSitNFe> (" + kNsNFe +
           "), recebida <retConsStatServ> (" + kNsNFe + "), cStat 107 - Servico em Operacao"},
      {"página do proxy", TScriptedAnswer::Soap("<html><body>Acesso negado pelo proxy</body></html>"),
       "Erro ao obter resposta do webservice.\r\n<html><body>Acesso negado pelo proxy</body></html>"},
      {"outra família", Consulta(deOutraFamilia),
       "esperada <retConsSitNFe> (" + kNsNFe + "), recebida <retConsSitNFe> (http://www.portalfiscal.inf.br/cte)"},
  };
  // The component and note are shared by all the cases, so a change made by one answer would also
  // show in the next.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    ServidorConsulta().SetAnswers({caso.Resposta});
    TNFeConsulta& s = c->WebServices().Consulta();
    s.SetNFeChave(n->NumID());
    // Stays empty if nothing is thrown, and then the search for the expected text fails. An
    // exception of an unrelated type is not caught and fails the test.
    std::string erro;
    try {
      s.Executar();
    } catch (const EZUReDFeException& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find(caso.Erro), std::string::npos) << erro;
    // 107 is the status service's code; it may appear in the error text but must not become the
    // consultation's status.
    EXPECT_NE(s.cStat(), 107);
    EXPECT_EQ(n->cStat(), 0);
    EXPECT_EQ(n->XMLOriginal().find("<nfeProc"), std::string::npos);
  }
}

}  // namespace
