/*
 * Drives the consultation, status, sending, receipt and generic services of the CT-e component
 * against a scripted local server. Each test sets the configuration, adds or loads documents where
 * it needs them, queues the answers and runs a service. It then checks the result, the request
 * received, the state of the documents or the files saved. The builders at the top make protocols
 * and situation answers; ProtDoc takes key and digest from a signed document, so signing has to
 * come before the answer is written. External tools check schemas, signatures and the packed body,
 * independently of the component's own code.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/model/CTe.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/services/CTeConsulta.h"
#include "cte/services/CTeEnvioWebService.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/CTeRetRecepcao.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/CTeStatusServico.h"
#include "cte/services/Conhecimentos.h"
#include "dfe/base/StrUtils.h"
#include "support/FormasSegredo.h"

namespace tarvo::cte::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;


// One server for all the tests here, built on first use; what it recorded stays until
// ClearRequests is called.
TStandInServer& ServidorServicos() {
  static TStandInServer ws;
  return ws;
}

std::string ProtCTe(const std::string& chave, const std::string& digVal, int cStat, const std::string& xMotivo,
                    const std::string& nProt) {
  // The caller chooses key, digest and status freely, which lets a test make a protocol that does
  // not fit its document.
  return "<protCTe versao=\"4.00\"><infProt Id=\"CTe" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic>"
         "<chCTe>" + chave + "</chCTe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto><nProt>" + nProt +
         "</nProt><digVal>" + digVal + "</digVal><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo></infProt></protCTe>";
}

// Copies the key and the digest the document holds at this moment. Call it after signing; a
// protocol built earlier would not carry the digest of the signed document.
std::string ProtDoc(const Conhecimento& d, int cStat = 100, const std::string& xMotivo = "Autorizado o uso do CT-e",
                    const std::string& nProt = "135240000000001") {
  return ProtCTe(d.NumID(), d.CTe().signature.DigestValue, cStat, xMotivo, nProt);
}

// The situation answer; the key is the one consulted (the layout's answer does not repeat it).
std::string RetConsSit(const std::string&, int cStat, const std::string& xMotivo, const std::string& resto) {
  return "<retConsSitCTe xmlns=\"" + kNsCTe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>" + resto + "</retConsSitCTe>";
}

// The content of the request's body element.
std::string CorpoDaMensagem(const std::string& soap) {
  // Returns what lies between the start tag, with its attributes, and the end tag: <cteDadosMsg
  // xmlns="x">abc</cteDadosMsg> gives "abc". When the opening tag is missing, ini is npos and so
  // is abre, and the result is empty.
  const std::size_t ini = soap.find("<cteDadosMsg");
  const std::size_t abre = soap.find('>', ini);
  const std::size_t fim = soap.find("</cteDadosMsg>");
  if (ini == std::string::npos || abre == std::string::npos || fim == std::string::npos) return {};
  return soap.substr(abre + 1, fim - abre - 1);
}

std::string Schema(const std::string& nome) { return tarvo::teste::SchemaCTe(nome); }

class CTeServicosTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorServicos().ClearRequests();
    // The component gets the address of esperas, through which the waits between queries become
    // visible to the test.
    c = NovoComponenteStandIn(pasta, ServidorServicos(), &esperas);
  }

  // The document belongs to the component's collection. The reference is good for changing and
  // checking it while it stays there, but not after Conhecimentos().Clear().
  Conhecimento& Assinado(const TCTe& modelo) {
    Conhecimento& d = *c->Conhecimentos().Add();
    d.CTe() = modelo;
    d.Assinar();
    return d;
  }

  TTempFolder pasta;
  std::unique_ptr<TZUReCTe> c;
  // The waits asked for, in order and in milliseconds; the test of the lot with a receipt compares
  // them.
  std::vector<unsigned> esperas;
};

// The consultation of a loaded, signed document: the protocol of its own key makes it its
// processed envelope, valid for its schema with its signature intact; every other answer
// leaves it as it was.
TEST_F(CTeServicosTest, ConsultaAtualizaSoODocumentoDaChaveDoProtocolo) {
  c->Configuracoes().Arquivos().SetSalvar(true);
  // Needed for the third case: its protocol has the right key and differs from the document in the
  // digest alone.
  c->Configuracoes().Geral().SetValidarDigest(true);
  Conhecimento& d = Assinado(CTeRodoviario());
  const std::string chave = d.NumID();
  const std::string outra = "35240311222333000181570010000099991839201740";

  // Resultado is what Executar returns when nothing is thrown; Atualiza tells whether the document
  // must take the protocol in.
  struct TCaso {
    const char* Nome;
    std::string Resposta;
    bool Resultado;
    bool Atualiza;
    const char* Erro;  // empty: no exception
  };
  // The authorised case has to stay last. It turns the document into its processed envelope, while
  // the cases before it check that nothing changed. Its ProtDoc(d) is evaluated here, with the
  // document signed and not yet altered.
  const TCaso casos[] = {
      {"rejected 217", RetConsSit(chave, 217, "Rejeicao: CT-e nao consta na base de dados da SEFAZ", ""), false, false,
       ""},
      {"protocol of another key", RetConsSit(chave, 100, "Autorizado o uso do CT-e", ProtCTe(outra, "x", 100, "ok", "1")),
       false, false, "não do consultado"},
      {"digest differs",
       RetConsSit(chave, 100, "Autorizado o uso do CT-e", ProtCTe(chave, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=", 100, "ok", "1")),
       false, false, "DigestValue do documento"},
      {"authorised", RetConsSit(chave, 100, "Autorizado o uso do CT-e", ProtDoc(d)), true, true, ""},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    // Taken anew in each round, so the comparison covers this answer only.
    const std::string antes = d.XMLOriginal();
    ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteConsultaCTResult", k.Resposta))});
    TCTeConsulta& consulta = c->WebServices().Consulta();
    consulta.SetCTeChave(chave);
    bool resultado = false;
    // Mensagem gives the text of the exception, or an empty string when none is thrown. In the
    // second case resultado keeps its initial false.
    const std::string erro = tarvo::teste::Mensagem<std::exception>([&] { resultado = consulta.Executar(); });
    if (std::string(k.Erro).empty()) {
      EXPECT_EQ(erro, "");
      EXPECT_EQ(resultado, k.Resultado) << consulta.Msg();
    } else {
      EXPECT_NE(erro.find(k.Erro), std::string::npos) << erro;
    }
    if (!k.Atualiza) {
      EXPECT_EQ(d.XMLOriginal(), antes);
      // The two protocols that must be refused carry the number 1, so finding it in the document
      // would show that one had been taken in.
      EXPECT_NE(d.CTe().procCTe.nProt, "1");
      continue;
    }
    EXPECT_EQ(consulta.Protocolo(), "135240000000001");
    EXPECT_EQ(d.CTe().procCTe.nProt, "135240000000001");
    EXPECT_TRUE(d.Confirmado());
    EXPECT_EQ(tarvo::teste::Xmllint(d.XMLOriginal(), Schema("procCTe_v4.00.xsd")), 0) << d.XMLOriginal();
    EXPECT_TRUE(XmlsecVerifica(d.XMLOriginal()));
    // The saved file has to be the processed envelope too, not the signed document as it was
    // before the consultation.
    EXPECT_EQ(tarvo::teste::ReadFile(d.CalcularNomeArquivoCompleto()), d.XMLOriginal());
  }

  // The request of layout 4.00: no SOAP header, the state of the key, valid for its schema.
  const auto r = ServidorServicos().Request(ServidorServicos().RequestCount() - 1);
  EXPECT_EQ(r.Path, CaminhoCTeStandIn("CTeConsultaProtocolo"));
  EXPECT_EQ(r.Body.find("cteCabecMsg"), std::string::npos);
  EXPECT_EQ(tarvo::teste::Xmllint(CorpoDaMensagem(r.Body), Schema("consSitCTe_v4.00.xsd")), 0) << r.Body;
}

// A cancelled document comes back with two protocol numbers: 135240000000001 for the authorisation
// and 135240000000777 for the cancellation event. The consultation must report the second.
TEST_F(CTeServicosTest, ConsultaDeCanceladoTomaOProtocoloDoEventoEGravaOEvento) {
  c->Configuracoes().Arquivos().SetSalvarEvento(true);
  const std::string chave = "35240311222333000181570010000012341839201745";
  const std::string evento =
      "<procEventoCTe versao=\"4.00\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID110111" + chave +
      "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" + chave +
      "</chCTe><dhEvento>2024-03-06T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
      "<detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt>"
      "<xJust>Erro na emissao do documento</xJust></evCancCTe></detEvento></infEvento></eventoCTe>"
      "<retEventoCTe versao=\"4.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
      "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>" + chave +
      "</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento>"
      "<dhRegEvento>2024-03-06T09:00:05-03:00</dhRegEvento><nProt>135240000000777</nProt></infEvento></retEventoCTe>"
      "</procEventoCTe>";
  ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe(
      "cteConsultaCTResult",
      RetConsSit(chave, 101, "Cancelamento de CT-e homologado", ProtCTe(chave, "x", 100, "Autorizado", "135240000000001") +
                                                                    evento)))});
  TCTeConsulta& consulta = c->WebServices().Consulta();
  consulta.SetCTeChave(chave);
  // Asks for the events of the answer to be extracted; the count of one and the saved file below
  // depend on them.
  consulta.SetExtrairEventos(true);
  ASSERT_TRUE(consulta.Executar()) << consulta.Msg();
  EXPECT_EQ(consulta.cStat(), 101);
  EXPECT_EQ(consulta.Protocolo(), "135240000000777");
  EXPECT_NE(consulta.DhRecbto(), 0);
  ASSERT_EQ(consulta.procEventoCTe().Count(), 1);

  int arquivos = 0;
  // The name is the event type 110111, the key and the three-digit sequence, that is, the event's
  // Id without "ID". The walk covers all folders below Docs because only the name matters here,
  // not the place.
  for (const auto& e : fs::recursive_directory_iterator(pasta.Path("Docs")))
    if (e.path().filename() == "110111" + chave + "001-procEventoCTe.xml") ++arquivos;
  EXPECT_EQ(arquivos, 1);
}

TEST_F(CTeServicosTest, ChaveInvalidaERecusadaComSuaMensagem) {
  // The setter itself refuses the key, before any request, and quotes the text as it was given.
  const std::string msg =
      tarvo::teste::Mensagem<EZUReCTeException>([&] { c->WebServices().Consulta().SetCTeChave("3524-0311"); });
  EXPECT_EQ(msg, "Chave \"3524-0311\" inválida.");
}

TEST_F(CTeServicosTest, StatusNasDuasVersoesDoLayout) {
  struct TCaso {
    TVersaoCTe Versao;
    const char* Raiz;       // the request's root
    const char* RaizResposta;
    bool Cabecalho;
  };
  // The two layouts spell the roots differently, CTe in 4.00 and Cte in 3.00, and XML names are
  // case-sensitive. Only 3.00 sends the cteCabecMsg header.
  const TCaso casos[] = {
      {TVersaoCTe::ve400, "consStatServCTe", "retConsStatServCTe", false},
      {TVersaoCTe::ve300, "consStatServCte", "retConsStatServCte", true},
  };
  // Lets the average time in the answer set the wait before a receipt query: a tMed of 3 seconds
  // becomes the 3000 milliseconds checked below.
  c->Configuracoes().WebServices().SetAjustaAguardaConsultaRet(true);
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Raiz);
    ServidorServicos().ClearRequests();
    c->Configuracoes().Geral().SetVersaoDF(k.Versao);
    // The answer says versao 4.00 in both rounds; between the cases only the name of its root
    // changes.
    const std::string ret = std::string("<") + k.RaizResposta + " xmlns=\"" + kNsCTe +
                            "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>107</cStat>"
                            "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                            "<dhRecbto>2024-03-05T10:00:00-03:00</dhRecbto><tMed>3</tMed></" + k.RaizResposta + ">";
    ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteStatusServicoCTResult", ret))});
    TCTeStatusServico& s = c->WebServices().StatusServico();
    ASSERT_TRUE(s.Executar()) << s.Msg();
    EXPECT_EQ(s.cStat(), 107);
    EXPECT_EQ(s.TMed(), 3);
    EXPECT_EQ(c->Configuracoes().WebServices().AguardarConsultaRet(), 3000u);
    const auto r = ServidorServicos().Request(0);
    EXPECT_NE(r.Body.find(std::string("<") + k.Raiz), std::string::npos) << r.Body;
    // Comparing two booleans checks both directions: the header must be there in 3.00 and absent
    // in 4.00.
    EXPECT_EQ(r.Body.find("<cteCabecMsg") != std::string::npos, k.Cabecalho) << r.Body;
    // The state goes before xServ in the message of 4.00 only; the 3.00 message must not have it
    // there.
    EXPECT_EQ(r.Body.find("<cUF>35</cUF><xServ>") != std::string::npos, !k.Cabecalho) << r.Body;
    if (k.Versao == TVersaoCTe::ve400) {
      EXPECT_EQ(tarvo::teste::Xmllint(CorpoDaMensagem(r.Body), Schema("consStatServCTe_v4.00.xsd")), 0) << r.Body;
    }
  }
}

// Layout 4.00: one document, packed, to the model's own service; the protocol comes at once
// and the document becomes its processed envelope.
TEST_F(CTeServicosTest, EnvioSincronoEmpacotadoDeCadaModelo) {
  struct TCaso {
    TModeloCTe Modelo;
    const char* Fixture;  // empty: CTeRodoviario
    const char* Servico;
    const char* Resultado;
    const char* Raiz;
    const char* Schema;
    const char* SchemaProc;
  };
  // Each model has its own service, result element, answer root and pair of schemas. The names are
  // not built by one pattern, as CTeRecepcaoGTVeResult with its capital C shows, so they are
  // written out in full.
  const TCaso casos[] = {
      {TModeloCTe::moCTe, "", "CTeRecepcaoSinc", "cteRecepcaoSincResult", "retCTe", "cte_v4.00.xsd",
       "procCTe_v4.00.xsd"},
      {TModeloCTe::moCTeOS, "cteos_v400.xml", "CTeRecepcaoOS", "cteRecepcaoOSResult", "retCTeOS", "cteOS_v4.00.xsd",
       "procCTeOS_v4.00.xsd"},
      {TModeloCTe::moGTVe, "gtve_v400.xml", "CTeRecepcaoGTVe", "CTeRecepcaoGTVeResult", "retGTVe", "GTVe_v4.00.xsd",
       "procGTVe_v4.00.xsd"},
      {TModeloCTe::moCTeSimp, "ctesimp_v400.xml", "CTeRecepcaoSimp", "cteRecepcaoSimpResult", "retCTeSimp",
       "cteSimp_v4.00.xsd", "procCTeSimp_v4.00.xsd"},
  };
  c->Configuracoes().Arquivos().SetSalvar(true);
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Servico);
    ServidorServicos().ClearRequests();
    // The model is configured before the document is created or loaded, and the collection is
    // emptied so that the send holds one document. Clear ends the life of the previous document,
    // which is why d starts again from null.
    c->Configuracoes().Geral().SetModeloDF(k.Modelo);
    c->Conhecimentos().Clear();
    Conhecimento* d = nullptr;
    if (std::string(k.Fixture).empty()) {
      d = &Assinado(CTeRodoviario());
    } else {
      c->Conhecimentos().LoadFromString(tarvo::teste::FixtureCTe(k.Fixture));
      d = c->Conhecimentos().Items(0);
      // Signing the loaded fixture fills in the digest that ProtDoc copies into the answer below.
      d->Assinar();
    }
    const std::string ret = std::string("<") + k.Raiz + " xmlns=\"" + kNsCTe +
                            "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP</verAplic><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso do CT-e</xMotivo>" + ProtDoc(*d) + "</" + k.Raiz + ">";
    ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe(k.Resultado, ret))});

    ASSERT_TRUE(c->WebServices().Envia(7, false)) << c->WebServices().Enviar().Msg();
    EXPECT_TRUE(c->WebServices().Enviar().Sincrono());
    EXPECT_EQ(c->WebServices().Enviar().Protocolo(), "135240000000001");
    // One request in all: the protocol comes in the answer to the send, and no receipt is queried
    // afterwards.
    ASSERT_EQ(ServidorServicos().RequestCount(), 1u);
    const auto r = ServidorServicos().Request(0);
    EXPECT_EQ(r.Path, CaminhoCTeStandIn(k.Servico));
    EXPECT_EQ(r.Body.find("<cteCabecMsg"), std::string::npos);

    // The body decoded by the outside tools is the signed document, valid and verifying.
    TTempFolder t;
    // The body is Base64 over gzip. Undoing it with base64 and gunzip shows that other programs
    // can read it, which the component's own decoder could not prove.
    t.Write("corpo.b64", CorpoDaMensagem(r.Body));
    ASSERT_EQ(Executar("base64 -d '" + t.Path("corpo.b64") + "' | gunzip > '" + t.Path("doc.xml") + "'"), 0);
    const std::string enviado = tarvo::teste::ReadFile(t.Path("doc.xml"));
    // MsgUnZip must be exactly the text that was packed, byte for byte, as read back from the
    // request.
    EXPECT_EQ(enviado, c->WebServices().Enviar().MsgUnZip());
    EXPECT_EQ(tarvo::teste::Xmllint(enviado, Schema(k.Schema)), 0) << enviado;
    EXPECT_TRUE(XmlsecVerifica(enviado));

    // From here on the processed envelope is checked: the protocol was added around the document
    // without breaking its signature, and the file on disk is the same text.
    EXPECT_TRUE(d->Confirmado());
    EXPECT_EQ(tarvo::teste::Xmllint(d->XMLOriginal(), Schema(k.SchemaProc)), 0) << d->XMLOriginal();
    EXPECT_TRUE(XmlsecVerifica(d->XMLOriginal()));
    EXPECT_EQ(tarvo::teste::ReadFile(d->CalcularNomeArquivoCompleto()), d->XMLOriginal());
  }
}

// Layout 3.00: a lot answered with a receipt, then queried until processed; each protocol goes
// to its own document.
TEST_F(CTeServicosTest, LoteComReciboConsultadoAteProcessado) {
  c->Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
  c->Configuracoes().Geral().SetSalvar(true);
  c->Configuracoes().WebServices().SetTentativas(3);
  c->Configuracoes().WebServices().SetIntervaloTentativas(500);
  TCTe modelo1 = CTeRodoviario(1234), modelo2 = CTeRodoviario(1235);
  // The version inside each document has to agree with the configured layout. It is set on the
  // models before Assinado copies and signs them, as a later change would not be covered by the
  // signature.
  modelo1.infCTe.versao = modelo2.infCTe.versao = 3.00;
  Conhecimento& autorizado = Assinado(modelo1);
  Conhecimento& rejeitado = Assinado(modelo2);

  const std::string recibo = "351000000012345";
  // Holds the rest of the root's start tag, including its closing bracket, and the first two
  // children. Each answer puts its root name in front and goes on after verAplic.
  const std::string cab = "xmlns=\"" + kNsCTe + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>";
  const std::string ret103 = "<retEnviCte " + cab + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>"
                             "<cUF>35</cUF><infRec><nRec>" + recibo + "</nRec><dhRecbto>2024-03-05T10:00:00-03:00"
                             "</dhRecbto><tMed>1</tMed></infRec></retEnviCte>";
  auto reci = [&](int cStat, const std::string& xMotivo, const std::string& prots) {
    return "<retConsReciCTe " + cab + "<nRec>" + recibo + "</nRec><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
           xMotivo + "</xMotivo><cUF>35</cUF>" + prots + "</retConsReciCTe>";
  };
  // The three answers play out the lot: 103 gives the receipt, 105 says it is still being
  // processed, and 104 brings the protocols. The second document gets 539 and an empty protocol
  // number.
  ServidorServicos().SetAnswers(
      {TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteRecepcaoLoteResult", ret103)),
       TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteRetRecepcaoResult", reci(105, "Lote em processamento", ""))),
       TScriptedAnswer::Soap(EnvelopeRespostaCTe(
           "cteRetRecepcaoResult",
           reci(104, "Lote processado",
                ProtDoc(autorizado) + ProtDoc(rejeitado, 539, "Rejeicao: Duplicidade de CT-e", "")))),
      });

  // A lot that was processed counts as sent, even with one of its two documents rejected.
  ASSERT_TRUE(c->WebServices().Envia(123, false)) << c->WebServices().Retorno().Msg();
  ASSERT_EQ(ServidorServicos().RequestCount(), 3u);
  const auto lote = ServidorServicos().Request(0);
  EXPECT_EQ(lote.Path, CaminhoCTeStandIn("CTeRecepcao"));
  EXPECT_NE(lote.Body.find("<cteCabecMsg"), std::string::npos);
  const std::string enviCTe = CorpoDaMensagem(lote.Body);
  // rfind with position 0 tests for a prefix: the lot number must come right after the root and
  // the first CTe right after it.
  EXPECT_EQ(enviCTe.rfind("<enviCTe xmlns=\"" + kNsCTe + "\" versao=\"3.00\"><idLote>123</idLote><CTe xmlns=", 0), 0u)
      << enviCTe;
  EXPECT_NE(enviCTe.find("<nCT>1235</nCT>"), std::string::npos);
  // Requests 1 and 2 are the receipt queries, both with the receipt number taken from the answer
  // to request 0.
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(ServidorServicos().Request(i).Path, CaminhoCTeStandIn("CTeRetRecepcao"));
    EXPECT_NE(ServidorServicos().Request(i).Body.find("<nRec>" + recibo + "</nRec>"), std::string::npos);
  }
  // Two queries, two waits: none before the first and 1000 milliseconds before the second,
  // although the configured interval is 500.
  EXPECT_EQ(esperas, (std::vector<unsigned>{0u, 1000u}));

  const TCTeRetRecepcao& ret = c->WebServices().Retorno();
  // The result reports the protocol of the authorised document; the rejected one had none to give.
  EXPECT_EQ(ret.Protocolo(), "135240000000001");
  EXPECT_TRUE(autorizado.Confirmado());
  EXPECT_NE(autorizado.XMLOriginal().find("<cteProc versao=\"3.00\""), std::string::npos);
  EXPECT_TRUE(XmlsecVerifica(autorizado.XMLOriginal()));
  EXPECT_FALSE(rejeitado.Confirmado());
  EXPECT_EQ(rejeitado.cStat(), 539);
  // The message names each refused document by its number, 1235, followed by its status code and
  // reason, with CRLF line ends.
  EXPECT_EQ(ret.Msg(), "Conhecimento(s) não confirmados:\r\n1235->539-Rejeicao: Duplicidade de CT-e\r\n");

  // The request and answer files are named by the lot and by the receipt.
  for (const char* arquivo : {"123-env-lot.xml", "123-rec.xml", "351000000012345-ped-rec.xml",
                              "351000000012345-pro-rec.xml"}) {
    SCOPED_TRACE(arquivo);
    EXPECT_TRUE(fs::exists(pasta.Path(std::string("Docs/") + arquivo)));
  }
}

// The lot result reports a refused digest after the other protocols of the answer, and a new
// lot result keeps the protocols of the documents already authorised.
TEST_F(CTeServicosTest, LoteComDigestRecusadoEProtocolosQueFicam) {
  c->Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
  // With this on, a protocol whose digest differs from the document's is refused instead of being
  // taken in.
  c->Configuracoes().Geral().SetValidarDigest(true);
  TCTe modelo1 = CTeRodoviario(1234), modelo2 = CTeRodoviario(1235);
  modelo1.infCTe.versao = modelo2.infCTe.versao = 3.00;
  Conhecimento& alterado = Assinado(modelo1);
  Conhecimento& autorizado = Assinado(modelo2);
  const std::string cab = "xmlns=\"" + kNsCTe + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>";
  // The order of the protocols matters: the wrong digest comes first and the good one second. The
  // second document being confirmed proves that the exception waits until the whole answer has
  // been gone through.
  ServidorServicos().SetAnswers(
      {TScriptedAnswer::Soap(EnvelopeRespostaCTe(
           "cteRecepcaoLoteResult", "<retEnviCte " + cab + "<cStat>103</cStat><xMotivo>Lote recebido</xMotivo><cUF>35"
                                    "</cUF><infRec><nRec>351000000012345</nRec><tMed>1</tMed></infRec></retEnviCte>")),
       TScriptedAnswer::Soap(EnvelopeRespostaCTe(
           "cteRetRecepcaoResult",
           "<retConsReciCTe " + cab + "<nRec>351000000012345</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
           "<cUF>35</cUF>" + ProtCTe(alterado.NumID(), "AAAAAAAAAAAAAAAAAAAAAAAAAAA=", 100, "Autorizado", "135240000000009") +
           ProtDoc(autorizado, 100, "Autorizado o uso do CT-e", "135240000000002") + "</retConsReciCTe>"))});

  const std::string msg = tarvo::teste::Mensagem<EZUReDFeException>([&] { c->WebServices().Envia(5, false); });
  EXPECT_EQ(msg, "DigestValue do documento " + alterado.NumID() + " não confere.");
  EXPECT_TRUE(autorizado.Confirmado());
  EXPECT_FALSE(alterado.Confirmado());
  EXPECT_TRUE(alterado.CTe().procCTe.nProt.empty());
  // The refused protocol, 135240000000009, must not show up as the result of the lot.
  EXPECT_EQ(c->WebServices().Retorno().Protocolo(), "135240000000002");

  // Starting a new result must not undo what is already authorised: the document keeps both its
  // status and its protocol number.
  c->WebServices().Retorno().Clear();
  EXPECT_TRUE(autorizado.Confirmado());
  EXPECT_EQ(autorizado.CTe().procCTe.nProt, "135240000000002");
}

TEST_F(CTeServicosTest, ErrosDoEnvioComMensagensClaras) {
  // No authority answer: the lot result repeats the query and ends with the authority's text.
  Assinado(CTeRodoviario());
  // The status 213 sits at the level of the answer and there is no protCTe, so no protocol can
  // reach the document.
  const std::string ret = "<retCTe xmlns=\"" + kNsCTe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP"
                          "</verAplic><cStat>213</cStat><xMotivo>Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base "
                          "do Certificado Digital</xMotivo></retCTe>";
  ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteRecepcaoSincResult", ret))});
  const std::string msg = tarvo::teste::Mensagem<EZUReDFeException>([&] { c->WebServices().Envia(1, true); });
  EXPECT_NE(msg.find("Rejeicao: CNPJ-Base do Emitente"), std::string::npos) << msg;

  // A document of another environment is refused before anything is sent.
  ServidorServicos().ClearRequests();
  // Only the object changes here; the signed XML stays. The check compares its tpAmb with the
  // configured environment.
  c->Conhecimentos().Items(0)->CTe().ide.tpAmb = TZUReTipoAmbiente::taProducao;
  const std::string amb = tarvo::teste::Mensagem<EZUReDFeException>([&] { c->WebServices().Envia(1, true); });
  EXPECT_NE(amb.find("Ambiente do XML (tpAmb) é diferente do configurado"), std::string::npos) << amb;
  EXPECT_EQ(ServidorServicos().RequestCount(), 0u);
  // The status must be idle again after the exception, or the component would look busy to its
  // user.
  EXPECT_EQ(c->Status(), TStatusZUReCTe::stCTeIdle);

  // A handled failure ends the send with false.
  c->Conhecimentos().Items(0)->CTe().ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  // The handler marks the failure as handled. The send then returns false, where the first send of
  // this test raised an exception.
  c->SetOnGerarLog([](const std::string&, bool& tratado) { tratado = true; });
  EXPECT_FALSE(c->WebServices().Envia(1, true));

  // The generic send goes only to https addresses.
  TCTeEnvioWebService& g = c->WebServices().EnvioWebService();
  g.SetURLEnvio("http://127.0.0.1/ws");
  g.SetSoapActionEnvio("http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT");
  g.SetXMLEnvio("<consStatServCTe versao=\"4.00\"/>");
  EXPECT_FALSE(g.Executar());
}

// The configured secrets (the certificate's password, the proxy's, the CSRT) reach no saved
// file in any form an answer may carry them in.
TEST_F(CTeServicosTest, SegredosConfiguradosEmNenhumaFormaNosArquivos) {
  // This value holds characters that XML escapes, such as < and &, and a letter outside ASCII, so
  // its escaped and encoded forms differ from the plain text.
  const std::string csrt = "Cs<rt>&\"9é-77", proxy = "Pr0xy-S3nha";
  c->Configuracoes().RespTec().SetCSRT(csrt);
  c->Configuracoes().WebServices().SetProxyPass(proxy);
  // Saving the web service messages is what puts the answer, with every form of the secrets in it,
  // on its way to the disk.
  c->Configuracoes().WebServices().SetSalvar(true);
  std::vector<tarvo::teste::TFormaSegredoTeste> formas;
  std::string blocos;
  // The certificate's password is read from the configuration, so the test follows whatever the
  // component was set up with.
  for (const std::string& segredo : {csrt, proxy, c->Configuracoes().Certificados().Senha()})
    for (const auto& f : tarvo::teste::FormasDeSegredo(segredo)) {
      if (f.Nome == "Windows-1252") continue;  // no UTF-8 document carries it
      // CDATA carries characters such as < and & as they are, so each form reaches the component
      // unchanged.
      blocos += "<xObs><![CDATA[" + f.Texto + "]]></xObs>";
      formas.push_back(f);
    }
  const std::string ret = "<retConsStatServCTe xmlns=\"" + kNsCTe +
                          "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>107</cStat>"
                          "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-03-05T10:00:00-03:00</dhRecbto><tMed>3</tMed>" + blocos + "</retConsStatServCTe>";
  ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteStatusServicoCTResult", ret))});
  TCTeStatusServico& s = c->WebServices().StatusServico();
  ASSERT_TRUE(s.Executar()) << s.Msg();
  ASSERT_TRUE(fs::exists(pasta.Path("Docs")));
  // The search returns what it found, so an empty list means that no file holds any of the forms.
  EXPECT_EQ(tarvo::teste::FormasNosArquivos(pasta.Path("Docs"), formas), std::vector<std::string>{});
  std::size_t arquivos = 0;
  for (const auto& e : fs::directory_iterator(pasta.Path("Docs"))) arquivos += e.is_regular_file() ? 1 : 0;
  // Guards the check above, which would also pass if nothing had been saved: exactly four files
  // must be there.
  EXPECT_EQ(arquivos, 4u);
}

TEST_F(CTeServicosTest, EnvioGenericoLevaOCabecalhoComAVersaoDaMensagem) {
  // The second answer is a well-formed envelope with nothing in its body, for the second execution
  // below.
  ServidorServicos().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe("r", "<ok>sim</ok>")),
                         TScriptedAnswer::Soap("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                               "<soap:Body/></soap:Envelope>")});
  TCTeEnvioWebService& g = c->WebServices().EnvioWebService();
  g.SetURLEnvio(ServidorServicos().URL("/ws/generico"));
  g.SetSoapActionEnvio("http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico/cteStatusServicoCT");
  // The version 3.00 is written in the message itself; the header checked below must repeat it as
  // versaoDados.
  g.SetXMLEnvio("<consStatServCte xmlns=\"" + kNsCTe + "\" versao=\"3.00\"><tpAmb>2</tpAmb></consStatServCte>");
  ASSERT_TRUE(g.Executar()) << g.Msg();
  EXPECT_NE(g.RetWS().find("<ok"), std::string::npos) << g.RetWS();
  EXPECT_NE(ServidorServicos().Request(0).Body.find("<cUF>35</cUF><versaoDados>3.00</versaoDados>"), std::string::npos);
  // The same service object runs again with the same message. An answer without content is a
  // failure, and the reason is kept in Msg.
  EXPECT_FALSE(g.Executar());  // an empty body
  EXPECT_NE(g.Msg().find("Resposta vazia"), std::string::npos);
}

TEST_F(CTeServicosTest, ComponenteConfereAQuantidadeAntesDeAssinarEConsultaPelaChave) {
  EXPECT_EQ(tarvo::teste::Mensagem<EZUReDFeException>([&] { c->Enviar(1); }), "ERRO: Nenhum CT-e adicionado ao Lote");
  // One more than the 50 a lot may hold. The documents stay blank, since the count is refused
  // before their content matters.
  for (int i = 0; i < 51; ++i) c->Conhecimentos().Add();
  EXPECT_EQ(tarvo::teste::Mensagem<EZUReDFeException>([&] { c->Enviar(1, false, false); }),
            "ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: 51");
  // The last argument chooses the synchronous send, whose limit is one document. The same 51
  // documents are thus refused with a different maximum in the message.
  EXPECT_EQ(tarvo::teste::Mensagem<EZUReDFeException>([&] { c->Enviar(1, false, true); }),
            "ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 51");
  EXPECT_TRUE(c->Conhecimentos().Items(0)->XMLOriginal().empty());  // nothing was signed

  const std::string chave = "35240311222333000181570010000012341839201745";
  ServidorServicos().SetAnswers({TScriptedAnswer::Soap(
      EnvelopeRespostaCTe("cteConsultaCTResult", RetConsSit(chave, 217, "Rejeicao: CT-e nao consta", "")))});
  // Returns true even for the rejection 217, which is read from cStat. Consulting by key also
  // empties the collection: the 51 documents added above are gone.
  EXPECT_TRUE(c->Consultar(chave));  // the outcome is the consultation's
  EXPECT_EQ(c->Conhecimentos().Count(), 0);
  EXPECT_EQ(c->WebServices().Consulta().cStat(), 217);
  // This call relies on the empty collection left by the consultation: with neither a document nor
  // a key there is nothing to ask about.
  EXPECT_EQ(tarvo::teste::Mensagem<EZUReDFeException>([&] { c->Consultar(); }),
            "ERRO: Nenhum CT-e ou Chave Informada!");
}

}  // namespace
}  // namespace tarvo::cte::teste
