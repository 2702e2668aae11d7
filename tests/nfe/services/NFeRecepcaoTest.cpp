/*
 * Drives the sending of note batches from end to end against a local scripted server and checks
 * what was sent, stored, logged and raised. Helpers build the authority's answers as text; a test
 * adds and signs notes, puts their keys and digests into those answers, queues them with
 * SetAnswers and calls Enviar or Envia. Afterwards it reads the recorded requests, the notes'
 * protocols, the saved files and the waits. Signing comes before scripting because an answer must
 * carry the digest of the signed note. The server is shared by the tests, so the fixture clears
 * its requests before each one.
 */
#include "nfe/services/NFeRecepcao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeWebService.h"
#include "dfe/xml/LeituraXml.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/RetEnvNFe.h"
#include "nfe/services/ZUReDFeDANFeReport.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;

namespace {

// Goes into the scripted answers and comes back in the queries. The expected names of the saved
// files spell the same digits out, so the two must change together.
const std::string kRecibo = "351000012345678";

// Builds one note's protocol. An empty nProt or digVal leaves its element out, as in a rejection,
// but the Id attribute then falls back to a fixed number so that it is never a bare "ID".
std::string ProtNFe(const NotaFiscal& n, int cStat, const std::string& xMotivo, const std::string& nProt,
                    const std::string& digVal) {
  std::string s = "<protNFe versao=\"4.00\"><infProt Id=\"ID" + (nProt.empty() ? std::string("135000000000000") : nProt) +
                  "\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + n.NumID() +
                  "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto>";
  // The optional elements go in before cStat because the schema fixes the sequence of infProt, and
  // some of these answers are validated with xmllint.
  if (!nProt.empty()) s += "<nProt>" + nProt + "</nProt>";
  if (!digVal.empty()) s += "<digVal>" + digVal + "</digVal>";
  return s + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
}
// The digest is read from the note's signature data, so it is taken after Assinar; scripted
// answers carry it back as digVal.
std::string Digest(const NotaFiscal& n) { return n.NFe().signature.DigestValue; }

// The answer to a batch. resto lands after dhRecbto and decides the kind of answer: InfRec() for a
// batch queued under a receipt, a protNFe for one processed at once, nothing for a refusal of the
// whole batch.
std::string RetEnviNFe(int cStat, const std::string& xMotivo, const std::string& resto = "") {
  return "<retEnviNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
         "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto>" + resto + "</retEnviNFe>";
}
std::string InfRec() { return "<infRec><nRec>" + kRecibo + "</nRec><tMed>1</tMed></infRec>"; }

// The answer to a receipt query. The protocols are joined without any wrapper, one protNFe after
// another; with none it serves for a batch still in processing.
std::string RetConsReciNFe(int cStat, const std::string& xMotivo, const std::string& protocolos = "") {
  return "<retConsReciNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>" +
         kRecibo + "</nRec><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:01:00-03:00</dhRecbto>" + protocolos + "</retConsReciNFe>";
}

// The ampersand must be replaced first: done last, it would turn the "&lt;" made from "<" into
// "&amp;lt;". So "<a>" gives "&lt;a&gt;".
std::string Escapado(const std::string& xml) {
  return StringReplace(StringReplace(StringReplace(xml, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

TScriptedAnswer Autorizacao(const std::string& ret) { return TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeAutorizacao4", ret)); }
TScriptedAnswer RetAutorizacao(const std::string& ret) {
  return TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeRetAutorizacao4", ret));
}

// Stands in for the report and notes down which numbers were asked to print, in call order. A null
// note is recorded as 0, so it would show up in the comparison.
class TDANFEImpressos : public TZUReDFeDANFeReport {
public:
  std::vector<int> Notas;
  void ImprimirDANFE(const TNFe* n) override { Notas.push_back(n ? n->Ide.nNF : 0); }
};

// Built on the first call and kept until the program ends, so requests and answers outlive a
// single test unless they are cleared or replaced.
TStandInServer& ServidorRecepcao() {
  static TStandInServer ws;
  return ws;
}

class NFeRecepcaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Tests count requests from zero and index them from Request(0), which holds only if those of
    // the previous test are gone.
    ServidorRecepcao().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorRecepcao());
    // The handler stores the milliseconds and returns at once, so the polling intervals can be
    // compared without the test sleeping through them.
    c->WebServices().Retorno().SetAguardar([this](unsigned ms) { esperas.push_back(ms); });
    // The bool is left untouched here, so a refusal still reaches the caller as an exception; the
    // test of a handled refusal installs its own handler that sets it.
    c->SetOnGerarLog([this](const std::string& l, bool&) { log.push_back(l); });
  }

  // Signs the notes now: their keys and digests go into the scripted answers (signing again
  // in Enviar gives the same bytes).
  void Assinar() { c->NotasFiscais().Assinar(); }

  std::vector<std::string> Salvos() const {
    std::vector<std::string> n;
    for (const auto& e : fs::recursive_directory_iterator(pasta.Path("Docs")))
      if (e.is_regular_file()) n.push_back(fs::relative(e.path(), pasta.Path("Docs")).string());
    std::sort(n.begin(), n.end());
    return n;
  }
  bool Salvo(const std::string& nome) const { return fs::exists(pasta.Path("Docs/" + nome)); }

  // Takes the content of the named element out of a recorded SOAP body. Compressed sends use
  // another element name, which is why corpo can be given.
  std::string Mensagem(const std::string& xml, const std::string& corpo = "nfeDadosMsg") const {
    return ExtrairResultadoSoap(xml, {corpo});
  }
  // xmllint exits with 0 only for a valid document. On failure the schema, the tool's output and
  // the whole text are printed, as the temporary file alone would not tell which check it came
  // from.
  void EsperarValido(const std::string& xml, const std::string& schema) const {
    std::string saida;
    EXPECT_EQ(ValidarComXmllint(pasta, xml, schema, &saida), 0) << schema << "\n" << saida << "\n" << xml;
  }
  // The nfeProc of a note: the layout's schema and the note's signature.
  void EsperarNFeProc(const NotaFiscal& n) const {
    // This ASSERT leaves only this helper, not the calling test; it keeps the outside tools from
    // running on a text that has no nfeProc.
    ASSERT_NE(n.XMLOriginal().find("<nfeProc"), std::string::npos) << n.XMLOriginal();
    EsperarValido(n.XMLOriginal(), "procNFe_v4.00.xsd");
    std::string saida;
    // Verified on the joined document, not on the note alone: adding the protocol must leave the
    // signed infNFe exactly as it was, or the digest no longer matches.
    EXPECT_EQ(VerificarComXmlsec(pasta, n.XMLOriginal(), &saida), 0) << saida;
  }
  // Returns the exception's text, or "(nada)" when nothing was thrown, so comparing with an
  // expected message fails if the call went through.
  std::string Erro(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(nada)";
  }

  // Declared before c because members are destroyed in reverse order: the folder must still exist
  // while the component is being torn down.
  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
  std::vector<unsigned> esperas;
  std::vector<std::string> log;
};

// 103, then 105, then 104 (delivered as escaped text) with an authorised, a denied and a
// rejected note.
TEST_F(NFeRecepcaoTest, LoteAssincronoComAutorizadaDenegadaERejeitada) {
  TCalendarioDoLote calendario(*c);
  NotaFiscal* a = AdicionarNotaStandIn(*c, 1);
  NotaFiscal* d = AdicionarNotaStandIn(*c, 2);
  NotaFiscal* r = AdicionarNotaStandIn(*c, 3);
  Assinar();
  // Three outcomes in one answer: 100 and 302 come with a protocol number and digest, 204 with
  // neither, since a rejected note gets no protocol number.
  const std::string protocolos = ProtNFe(*a, 100, "Autorizado o uso da NF-e", "135250000000001", Digest(*a)) +
                                 ProtNFe(*d, 302, "Uso Denegado: Irregularidade fiscal do destinatario",
                                         "135250000000002", Digest(*d)) +
                                 ProtNFe(*r, 204, "Rejeicao: Duplicidade de NF-e", "", "");
  const std::string ret104 = RetConsReciNFe(104, "Lote processado", protocolos);
  // The scripted answers are themselves checked against the schemas, so the test does not rest on
  // a reply that the layout would not allow.
  EsperarValido(RetEnviNFe(103, "Lote recebido com sucesso", InfRec()), "retEnviNFe_v4.00.xsd");
  EsperarValido(ret104, "retConsReciNFe_v4.00.xsd");
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(103, "Lote recebido com sucesso", InfRec())),
                         RetAutorizacao(RetConsReciNFe(105, "Lote em processamento")),
                         RetAutorizacao(Escapado(ret104))});

  TDANFEImpressos danfe;
  c->SetDANFE(&danfe);
  // True although two of the three notes were not authorised: the batch itself was processed, and
  // the refusals are reported through Msg, checked further down.
  ASSERT_TRUE(c->Enviar(42, true));
  // The component was given the address of a local object and lives longer than this function, so
  // the report is detached once the printing is over.
  c->SetDANFE(nullptr);
  // Only the confirmed note is printed.
  EXPECT_EQ(danfe.Notas, std::vector<int>{1});

  // Requests: the batch and two queries, each valid for its schema.
  ASSERT_EQ(ServidorRecepcao().RequestCount(), 3u);
  TRecordedRequest env = ServidorRecepcao().Request(0);
  EXPECT_EQ(env.Path, "/ws/NfeAutorizacao.asmx");
  EXPECT_EQ(env.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote\"");
  EXPECT_NE(env.ClientCertSubject.find(TTestCertificates::IcpCnpj), std::string::npos);
  const std::string enviNFe = Mensagem(env.Body);
  EXPECT_NE(enviNFe.find("<idLote>42</idLote><indSinc>0</indSinc><NFe"), std::string::npos);
  EsperarValido(enviNFe, "enviNFe_v4.00.xsd");
  // Request 0 was the batch. Both queries must be identical, since the 105 answer only means
  // asking again with the same receipt.
  for (std::size_t i = 1; i < 3; ++i) {
    TRecordedRequest q = ServidorRecepcao().Request(i);
    EXPECT_EQ(q.Path, "/ws/NfeRetAutorizacao.asmx");
    EXPECT_EQ(Mensagem(q.Body), "<consReciNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>" + kRecibo +
                                    "</nRec></consReciNFe>");
    EsperarValido(Mensagem(q.Body), "consReciNFe_v4.00.xsd");
  }
  // The first wait (AguardarConsultaRet 0), then one interval of at least a second.
  EXPECT_EQ(esperas, (std::vector<unsigned>{0, 1000}));

  // Authorised and denied notes: protocol and nfeProc, saved; the rejected one: protocol only.
  EXPECT_TRUE(a->Confirmada());
  EXPECT_EQ(a->NFe().procNFe.nProt, "135250000000001");
  EXPECT_EQ(a->NFe().procNFe.dhRecbtoFuso, "-03:00");
  EsperarNFeProc(*a);
  EXPECT_EQ(d->cStat(), 302);
  EXPECT_EQ(d->NFe().procNFe.nProt, "135250000000002");
  EsperarNFeProc(*d);
  EXPECT_EQ(r->cStat(), 204);
  EXPECT_EQ(r->Msg(), "Rejeicao: Duplicidade de NF-e");
  EXPECT_EQ(r->XMLOriginal().find("<nfeProc"), std::string::npos);
  EXPECT_EQ(ReadTestFile(pasta.Path("Docs/" + a->NumID() + "-nfe.xml")), a->XMLOriginal());
  EXPECT_EQ(ReadTestFile(pasta.Path("Docs/" + d->NumID() + "-nfe.xml")), d->XMLOriginal());

  // The receipt's reception time stands beside infRec from layout 3.10 on.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", c->WebServices().Enviar().dhRecbto()), "2025-03-10 10:00:00");
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.find("Recebimento: 10/03/2025 10:00:00") != std::string::npos; }),
            log.end());

  TNFeRetRecepcao& ret = c->WebServices().Retorno();
  // One line for each note that was not authorised, as number->cStat-xMotivo; note 1 is absent
  // because it got 100.
  EXPECT_EQ(ret.Msg(), "Nota(s) não confirmadas:\r\n2->302-Uso Denegado: Irregularidade fiscal do destinatario\r\n"
                       "3->204-Rejeicao: Duplicidade de NF-e\r\n");
  // With several protocols in the answer, these two single values are those of note 1, the only
  // authorised one.
  EXPECT_EQ(ret.Protocolo(), "135250000000001");
  EXPECT_EQ(ret.ChaveNFe(), a->NumID());
  EXPECT_EQ(ret.NFeRetorno().ProtDFe().Count(), 3);

  // Files of the send are named after the batch number, 42, and those of the query after the
  // receipt. The two queries share their names, so there is one set and not two.
  for (const char* f : {"42-env-lot.xml", "42-env-lot-soap.xml", "42-rec.xml", "42-rec-soap.xml",
                        "351000012345678-ped-rec.xml", "351000012345678-ped-rec-soap.xml",
                        "351000012345678-pro-rec.xml", "351000012345678-pro-rec-soap.xml"})
    EXPECT_TRUE(Salvo(f)) << f;
  EXPECT_EQ(ReadTestFile(pasta.Path("Docs/351000012345678-pro-rec.xml")).find("&lt;"), std::string::npos);

  // The next call's clearing leaves the notes' protocols alone.
  ret.Clear();
  c->WebServices().Enviar().Clear();
  EXPECT_TRUE(a->Confirmada());
  EXPECT_EQ(d->NFe().procNFe.nProt, "135250000000002");
}

TEST_F(NFeRecepcaoTest, NFCeSempreSincrona) {
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  // The hash in an NFC-e's QR code is computed with the CSC and its id, so both are configured
  // before the note is signed.
  c->Configuracoes().Geral().SetIdCSC("1");
  c->Configuracoes().Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF");
  // The first 65 is the note's number and the second its model; the batch below is numbered 65
  // too, and that is the number in 65-pro-lot.xml.
  NotaFiscal* n = AdicionarNotaStandIn(*c, 65, 65);
  Assinar();
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(104, "Lote processado",
                                                ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000065", Digest(*n))))});
  // Asked asynchronous, sent synchronous: one request, no batch-result query.
  ASSERT_TRUE(c->Enviar(65, false, false));
  ASSERT_EQ(ServidorRecepcao().RequestCount(), 1u);
  const std::string enviNFe = Mensagem(ServidorRecepcao().Request(0).Body);
  EXPECT_NE(enviNFe.find("<indSinc>1</indSinc>"), std::string::npos);
  EXPECT_NE(enviNFe.find("<mod>65</mod>"), std::string::npos);
  EsperarValido(enviNFe, "enviNFe_v4.00.xsd");
  EXPECT_TRUE(n->Confirmada());
  EsperarNFeProc(*n);
  EXPECT_TRUE(Salvo("65-pro-lot.xml"));
}

TEST_F(NFeRecepcaoTest, LoteSincronoCompactado) {
  NotaFiscal* n = AdicionarNotaStandIn(*c, 7);
  Assinar();
  const std::string ret = RetEnviNFe(104, "Lote processado", ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000007", Digest(*n)));
  EsperarValido(ret, "retEnviNFe_v4.00.xsd");
  ServidorRecepcao().SetAnswers({Autorizacao(ret)});

  ASSERT_TRUE(c->Enviar("77", false, true, true));
  ASSERT_EQ(ServidorRecepcao().RequestCount(), 1u);
  TRecordedRequest env = ServidorRecepcao().Request(0);
  EXPECT_EQ(env.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLoteZIP\"");
  // The packed body unpacked by the system's own tools.
  const std::string base64 = Mensagem(env.Body, "nfeDadosMsgZip");
  ASSERT_FALSE(base64.empty()) << env.Body;
  WriteTestFile(pasta.Path("lote.b64"), base64);
  std::string saida;
  // gunzip insists on a gzip header, so a bare deflate stream would fail here even if the
  // library's own reader accepted it.
  ASSERT_EQ(Executar("base64 -d '" + pasta.Path("lote.b64") + "' | gunzip > '" + pasta.Path("lote.xml") + "'", &saida), 0)
      << saida;
  const std::string lote = ReadTestFile(pasta.Path("lote.xml"));
  EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe", lote)) << lote;
  EXPECT_NE(lote.find("<indSinc>1</indSinc>"), std::string::npos);
  EsperarValido(lote, "enviNFe_v4.00.xsd");

  TNFeRecepcao& e = c->WebServices().Enviar();
  // The batch's own status in the answer is 104, yet cStat gives 100: after a synchronous send
  // with a protocol, the note's result takes its place.
  EXPECT_EQ(e.cStat(), 100);
  EXPECT_EQ(e.Protocolo(), "135250000000007");
  EXPECT_TRUE(n->Confirmada());
  EsperarNFeProc(*n);
  // No receipt: the answer is saved under the batch number.
  EXPECT_TRUE(Salvo("77-env-lot.xml"));
  EXPECT_TRUE(Salvo("77-pro-lot.xml"));
  EXPECT_TRUE(Salvo("77-pro-lot-soap.xml"));
}

// An authorizer may take a batch sent for synchronous processing for later processing: its
// receipt is queried as that of an asynchronous batch.
TEST_F(NFeRecepcaoTest, SincronoRecebidoComReciboEhConsultado) {
  NotaFiscal* n = AdicionarNotaStandIn(*c, 9);
  Assinar();
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(103, "Lote recebido com sucesso", InfRec())),
                         RetAutorizacao(RetConsReciNFe(104, "Lote processado",
                                                       ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000009",
                                                               Digest(*n))))});
  ASSERT_TRUE(c->Enviar(11, false, true));
  ASSERT_EQ(ServidorRecepcao().RequestCount(), 2u);
  EXPECT_NE(Mensagem(ServidorRecepcao().Request(0).Body).find("<indSinc>1</indSinc>"), std::string::npos);
  EXPECT_NE(Mensagem(ServidorRecepcao().Request(1).Body).find("<nRec>" + kRecibo + "</nRec>"), std::string::npos);
  TNFeRecepcao& e = c->WebServices().Enviar();
  // The send keeps the 103 it received; the final result comes through the query and shows on the
  // note, not here.
  EXPECT_EQ(e.cStat(), 103);
  EXPECT_EQ(e.Recibo(), kRecibo);
  EXPECT_EQ(e.TMed(), 1);
  EXPECT_TRUE(n->Confirmada());
  EXPECT_EQ(n->NFe().procNFe.nProt, "135250000000009");
  EsperarNFeProc(*n);
}

// A layout 2.00 batch goes to the older reception, with its header and without indSinc.
TEST_F(NFeRecepcaoTest, LoteDoLayout200VaiParaARecepcaoAntiga) {
  {
    // The stream lives in its own block so that it is flushed and closed before the component is
    // pointed at the file.
    std::ofstream f(pasta.Path("servicos-200.ini"), std::ios::binary | std::ios::trunc);
    f << "[NFe_SP_H]\nNfeRecepcao_2.00=" << ServidorRecepcao().URL(CaminhoStandIn("NfeRecepcao"))
      << "\nNfeRetRecepcao_2.00=" << ServidorRecepcao().URL(CaminhoStandIn("NfeRetRecepcao")) << "\n";
  }
  c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("servicos-200.ini"));
  c->Configuracoes().Geral().SetVersaoDF(TdfeVersaoDF::ve200);
  NotaFiscal* n = AdicionarNotaStandIn(*c, 20);
  // Set before Assinar because the version is an attribute of infNFe, the element that is signed.
  n->NFe().infNFe.Versao = 2.00;
  Assinar();
  // The older services name their result elements differently, so the envelope helper is given the
  // name instead of using its default.
  ServidorRecepcao().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NfeRecepcao2", RetEnviNFe(103, "Lote recebido com sucesso", InfRec()),
                                                                   "nfeRecepcaoLote2Result")),
                         TScriptedAnswer::Soap(EnvelopeRespostaNFe("NfeRetRecepcao2", RetConsReciNFe(104, "Lote processado",
                             ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000020", Digest(*n))),
                             "nfeRetRecepcao2Result"))});
  ASSERT_TRUE(c->WebServices().Envia(20));
  ASSERT_EQ(ServidorRecepcao().RequestCount(), 2u);
  const TRecordedRequest env = ServidorRecepcao().Request(0);
  EXPECT_EQ(env.Path, "/ws/NfeRecepcao.asmx");
  EXPECT_EQ(env.Header("SOAPAction").value_or(""), "\"" + kNsNFe + "/wsdl/NfeRecepcao2\"");
  EXPECT_NE(env.Body.find("<nfeCabecMsg xmlns=\"" + kNsNFe + "/wsdl/NfeRecepcao2\"><cUF>35</cUF><versaoDados>2.00</versaoDados>"),
            std::string::npos)
      << env.Body;
  const std::string enviNFe = Mensagem(env.Body);
  EXPECT_NE(enviNFe.find("<idLote>20</idLote><NFe"), std::string::npos) << enviNFe;
  EXPECT_EQ(enviNFe.find("indSinc"), std::string::npos);
  const TRecordedRequest q = ServidorRecepcao().Request(1);
  EXPECT_EQ(q.Path, "/ws/NfeRetRecepcao.asmx");
  EXPECT_EQ(q.Header("SOAPAction").value_or(""), "\"" + kNsNFe + "/wsdl/NfeRetRecepcao2\"");
  EXPECT_TRUE(n->Confirmada());
}

TEST_F(NFeRecepcaoTest, SincronoRejeitadoPorConsumoIndevido) {
  AdicionarNotaStandIn(*c, 8);
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(656, "Rejeicao: Consumo Indevido"))});
  // The answer holds neither receipt nor protocol, so there is nothing to query or to assign, and
  // its xMotivo becomes the exception's text.
  EXPECT_EQ(Erro([&] { c->Enviar(9, false, true); }), "Rejeicao: Consumo Indevido");
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 1u);
  EXPECT_EQ(c->WebServices().Enviar().cStat(), 656);
  // The refusal concerns the batch as a whole, so the note keeps the status of one never answered.
  EXPECT_EQ(c->NotasFiscais().Items(0)->cStat(), 0);
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(NFeRecepcaoTest, LoteRejeitadoNoEnvio) {
  AdicionarNotaStandIn(*c, 8);
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(225, "Rejeicao: Falha no Schema XML do lote de NFe"))});
  EXPECT_EQ(Erro([&] { c->Enviar(10, false); }), "Rejeicao: Falha no Schema XML do lote de NFe");
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 1u);
  ASSERT_FALSE(log.empty());
  // The log line has the "ERRO: " prefix, while the exception carries the authority's text alone.
  EXPECT_EQ(log.back(), "ERRO: Rejeicao: Falha no Schema XML do lote de NFe");
}

// A refusal the log handler takes is no success, and no receipt is asked for.
TEST_F(NFeRecepcaoTest, RecusaTratadaPeloLogNaoEhSucesso) {
  AdicionarNotaStandIn(*c, 8);
  // Setting tratado marks the error as dealt with: Enviar then returns false where it would
  // otherwise throw.
  c->SetOnGerarLog([this](const std::string& l, bool& tratado) {
    log.push_back(l);
    tratado = true;
  });
  // The second answer is there for a query that must not happen; the count of one request below
  // shows it was never used.
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(225, "Rejeicao: Falha no Schema XML do lote de NFe")),
                         RetAutorizacao(RetConsReciNFe(225, "Rejeicao: Falha no Schema XML"))});
  EXPECT_FALSE(c->Enviar(12, false));
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 1u);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "ERRO: Rejeicao: Falha no Schema XML do lote de NFe");
}

TEST_F(NFeRecepcaoTest, LimitesDoLoteRecusadosSemEnvio) {
  // One note past the limit of 50. Nothing is scripted on the server, since the refusal has to
  // come before any request.
  for (int i = 1; i <= 51; ++i) AdicionarNotaStandIn(*c, i);
  EXPECT_EQ(Erro([&] { c->Enviar(1, false); }),
            "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51");
  c->NotasFiscais().Clear();
  EXPECT_EQ(Erro([&] { c->Enviar(1, false); }), "ERRO: Nenhuma NF-e adicionada ao Lote");

  // An NFC-e batch holds one note, even when a synchronous send was not asked.
  c->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  AdicionarNotaStandIn(*c, 1, 65);
  AdicionarNotaStandIn(*c, 2, 65);
  EXPECT_EQ(Erro([&] { c->WebServices().Envia(1, false); }),
            "ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2");
  // A single check covers the three refusals above: too many NF-e, an empty list and two NFC-e.
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 0u);
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(NFeRecepcaoTest, LoteAcimaDe500KbytesNaoEhEnviado) {
  NotaFiscal* n = AdicionarNotaStandIn(*c, 1);
  Assinar();
  // A signed text padded with a comment past the limit.
  const std::string xml = n->XMLAssinado();
  // The padding is 520 * 1024 = 532480 bytes, past 500 Kbytes whether a Kbyte is taken as 1000 or
  // 1024. It sits inside NFe but outside the signed infNFe.
  n->SetXMLAssinado(StringReplace(xml, "</NFe>", "<!--" + std::string(520 * 1024, 'x') + "--></NFe>"));
  // Envia goes straight to sending with the text just set, whereas Enviar signs the notes again
  // first.
  const std::string erro = Erro([&] { c->WebServices().Envia(1, false); });
  EXPECT_TRUE(StartsStr("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ", erro)) << erro;
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 0u);
}

TEST_F(NFeRecepcaoTest, DigestDiferenteNaoImpedeOsDemaisProtocolos) {
  TCalendarioDoLote calendario(*c);
  NotaFiscal* a = AdicionarNotaStandIn(*c, 1);
  NotaFiscal* b = AdicionarNotaStandIn(*c, 2);
  Assinar();
  // Base64 digests differ when only their case does.
  std::string outro = Digest(*a);
  // Swaps the case of the letters and keeps the rest, so "aB3=" would become "Ab3=". A comparison
  // that ignores case would take it as equal. The cast matters because the character functions are
  // undefined for negative values.
  for (char& ch : outro)
    if (std::isalpha(static_cast<unsigned char>(ch))) ch = std::islower(static_cast<unsigned char>(ch)) ? std::toupper(ch) : std::tolower(ch);
  const std::string protocolos = ProtNFe(*a, 100, "Autorizado o uso da NF-e", "135250000000011", outro) +
                                 ProtNFe(*b, 100, "Autorizado o uso da NF-e", "135250000000012", Digest(*b));
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(103, "Lote recebido com sucesso", InfRec())),
                         RetAutorizacao(RetConsReciNFe(104, "Lote processado", protocolos))});

  // The mismatch is on the first protocol, but the error is raised only after the others are
  // applied, which is why note 2 ends confirmed below.
  EXPECT_EQ(Erro([&] { c->Enviar(5, false); }), "DigestValue do documento " + a->NumID() + " não confere.");
  EXPECT_EQ(a->cStat(), 0);
  EXPECT_EQ(a->XMLOriginal().find("<nfeProc"), std::string::npos);
  EXPECT_TRUE(b->Confirmada());
  EsperarNFeProc(*b);
}

TEST_F(NFeRecepcaoTest, TentativasEsgotadasComLoteEmProcessamento) {
  AdicionarNotaStandIn(*c, 1);
  c->Configuracoes().WebServices().SetTentativas(2);
  c->Configuracoes().WebServices().SetIntervaloTentativas(2500);
  c->Configuracoes().WebServices().SetAguardarConsultaRet(300);
  // Only one query answer is given for three queries; the server goes on repeating the last one,
  // so the batch stays in processing.
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(103, "Lote recebido com sucesso", InfRec())),
                         RetAutorizacao(RetConsReciNFe(105, "Lote em processamento"))});
  EXPECT_EQ(Erro([&] { c->Enviar(6, false); }), "Lote em processamento");
  // One send, a first query and two further attempts: 1 + 1 + 2 = 4. The waits match the three
  // queries: 300 ms before the first, then 2500 before each retry.
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 4u);
  EXPECT_EQ(esperas, (std::vector<unsigned>{300, 2500, 2500}));
  EXPECT_EQ(c->WebServices().Retorno().cStat(), 105);
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(NFeRecepcaoTest, ReciboAvulsoNaoAlteraAsNotas) {
  NotaFiscal* n = AdicionarNotaStandIn(*c, 1);
  Assinar();
  ServidorRecepcao().SetAnswers({RetAutorizacao(RetConsReciNFe(
      104, "Lote processado", ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000021", Digest(*n))))});
  TNFeRecibo& rec = c->WebServices().Recibo();
  // The surrounding spaces must be gone from the request, which is compared below with the bare
  // number.
  rec.SetRecibo(" " + kRecibo + " ");
  ASSERT_TRUE(rec.Executar());
  ASSERT_EQ(rec.NFeRetorno().ProtDFe().Count(), 1);
  EXPECT_EQ(rec.NFeRetorno().ProtDFe().Items(0)->nProt, "135250000000021");
  // The protocol carries this very note's key and digest and would fit it, yet a lone receipt
  // query only fills its own result.
  EXPECT_EQ(n->cStat(), 0);
  EXPECT_NE(Mensagem(ServidorRecepcao().Request(0).Body).find("<nRec>" + kRecibo + "</nRec>"), std::string::npos);
}

// The parses of one note's way, step by step: its text read once; signing takes the tree the
// writer built and parses only the signature's template; the validation takes that tree; the
// answer is parsed once and its readers take the nodes they read (the other parse checks the
// joined nfeProc). The note still ends authorised, valid and with a signature that verifies.
TEST_F(NFeRecepcaoTest, CadaTextoLidoUmaVezNoCaminhoDaNota) {
  // Serves only to produce the text, key and digest. They are copied out before Clear, and this
  // pointer is not used after it.
  NotaFiscal* gerada = AdicionarNotaStandIn(*c, 7);
  const std::string texto = gerada->GerarXML();
  Assinar();
  const std::string digest = Digest(*gerada), chave = gerada->NumID();
  c->NotasFiscais().Clear();

  // Leituras is the exact number of XML parses the step may cost; an extra parse fails the test
  // just as a missing one does.
  struct TPasso {
    const char* Nome;
    std::function<void()> Fazer;
    std::uint64_t Leituras;
  };
  NotaFiscal* n = nullptr;
  // The order matters: the first step fills n through the captured reference, and each later step
  // works on what the one before it left in the note.
  const TPasso passos[] = {
      {"leitura da nota", [&] { ASSERT_TRUE(c->NotasFiscais().LoadFromString(texto)); n = c->NotasFiscais().Items(0); }, 1},
      {"assinatura", [&] { c->NotasFiscais().Assinar(); }, 1},
      {"validação", [&] { c->NotasFiscais().Validar(); }, 0},
      {"envio e resposta", [&] { ASSERT_TRUE(c->WebServices().Envia("7", true)); }, 2},
  };
  for (const TPasso& p : passos) {
    SCOPED_TRACE(p.Nome);
    // The answer needs the signed note, so it is prepared only now, and before the count is taken
    // so that it does not add to it. Equal key and digest show that the reloaded text signs to the
    // same result.
    if (std::string(p.Nome) == "envio e resposta") {
      ASSERT_EQ(n->NumID(), chave);
      ASSERT_EQ(Digest(*n), digest);
      ServidorRecepcao().SetAnswers({Autorizacao(
          RetEnviNFe(104, "Lote processado", ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000007", digest)))});
    }
    // The counter is a running total, so a step's cost is the difference between two readings.
    const std::uint64_t antes = ContagemLeiturasXml();
    p.Fazer();
    EXPECT_EQ(ContagemLeiturasXml() - antes, p.Leituras);
  }
  EXPECT_TRUE(n->Confirmada());
  EsperarNFeProc(*n);
}

// From the day the authority takes only synchronous requests, a batch of several notes is
// refused before sending and a single note asked asynchronous goes synchronous.
TEST_F(NFeRecepcaoTest, SemAutorizacaoAssincronaUmaNotaPorVez) {
  // Static because the component receives its address and is destroyed only after the test body
  // has ended.
  static const TCalendarioLeiautes calendario = TCalendarioLeiautes::Ler(
      "[NFe Homologacao 2018-08-02]\nPacote = PL_010h_v1.03\nAutorizacaoAssincrona = 0\nFonte = teste\n");
  c->SetCalendario(&calendario);

  AdicionarNotaStandIn(*c, 1);
  AdicionarNotaStandIn(*c, 2);
  const std::string erro = Erro([&] { c->Enviar(1, false); });
  // rfind with position 0 tests for a prefix: the message continues after the date, which the
  // calendar entry gives as 2018-08-02.
  EXPECT_EQ(erro.rfind("ERRO: Autorização somente síncrona a partir de 02/08/2018", 0), 0u) << erro;
  EXPECT_NE(erro.find("o lote de 2 NF-e deve ser enviado uma nota por vez"), std::string::npos) << erro;
  EXPECT_EQ(ServidorRecepcao().RequestCount(), 0u);

  c->NotasFiscais().Clear();
  NotaFiscal* n = AdicionarNotaStandIn(*c, 3);
  Assinar();
  ServidorRecepcao().SetAnswers({Autorizacao(RetEnviNFe(104, "Lote processado",
                                                ProtNFe(*n, 100, "Autorizado o uso da NF-e", "135250000000003", Digest(*n))))});
  // The third argument asks for asynchronous sending; the request must still say indSinc 1 and be
  // the only one.
  ASSERT_TRUE(c->Enviar(3, false, false));
  ASSERT_EQ(ServidorRecepcao().RequestCount(), 1u);
  EXPECT_NE(Mensagem(ServidorRecepcao().Request(0).Body).find("<indSinc>1</indSinc>"), std::string::npos);
  EXPECT_TRUE(n->Confirmada());
}

TEST(RetEnvNFe, LeituraDaRespostaGuardada) {
  TretEnvNFe r;
  // The reader is fed directly, without server or component, and has to accept an XML declaration
  // before the root element.
  r.Leitor().Arquivo = "<?xml version=\"1.0\"?>" + RetEnviNFe(103, "Lote recebido com sucesso", InfRec());
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 103);
  EXPECT_EQ(r.versao, "4.00");
  EXPECT_EQ(r.infRec().nRec, kRecibo);
  EXPECT_EQ(r.infRec().tMed, 1);
  // In the text dhRecbto stands beside infRec, not inside it; the reader still delivers it through
  // infRec. The offset is dropped and the local time kept.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.infRec().dhRecbto), "2025-03-10 10:00:00");
  TretEnvNFe vazio;
  // Well-formed, but the root belongs to another answer, so LerXml reports false instead of
  // returning empty fields as a success.
  vazio.Leitor().Arquivo = "<retConsReciNFe/>";
  EXPECT_FALSE(vazio.LerXml());
}

}  // namespace
