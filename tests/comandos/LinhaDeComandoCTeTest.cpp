// The command line over CT-e files: signatures checked as xmlsec1 checks them, the DACTE drawn
// to PDF, and a CT-e signed, its authority's status asked and the CT-e sent to a stand-in that
// answers as the authority's CT-e services do.
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "comandos/LinhaDeComandoTestSupport.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReDFe.h"
#include "support/Comando.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

using ::tarvo::teste::Tarvo;
using ::tarvo::teste::TResultado;
using ::tarvo::teste::TScriptedAnswer;

constexpr const char* kNsCTe = "http://www.portalfiscal.inf.br/cte";

class LinhaDeComandoCTeTest : public ::testing::Test, public ::tarvo::teste::TLinhaDeComandoTeste {
protected:
  static std::string Externo(const std::string& nome) { return ::tarvo::teste::SharedPath("fixtures/outside/" + nome); }
  // True when xmlsec1 exits with 0; relato receives its output for the failure message. The Id
  // attribute of infCte has to be declared on the command line, as without a DTD xmlsec1 would not
  // resolve the signature's reference to it. With --insecure the certificate chain is not judged,
  // just the digest and the signature.
  static bool Xmlsec(const std::string& arquivo, std::string& relato) {
    return ::tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infCte '" + arquivo + "'", &relato) == 0;
  }
};

// A CT-e OS the authority authorised verifies, and the same file with its value changed does
// not; xmlsec1 says the same of both. An old CT-e is refused by validar with the reason.
TEST_F(LinhaDeComandoCTeTest, VerifiesAndValidatesReceivedCTe) {
  const std::string original = Externo("cteos300-procCTe.xml");
  std::string texto = ::tarvo::teste::ReadFile(original);
  const std::string valor = "<vTPrest>100.00</vTPrest>";
  ASSERT_NE(texto.find(valor), std::string::npos);
  // The amount lies inside the signed infCte, so 100.00 turned into 900.00 leaves the XML well
  // formed and the key unchanged but makes the digest differ.
  texto.replace(texto.find(valor), valor.size(), "<vTPrest>900.00</vTPrest>");
  const std::string alterado = pasta.Write("alterado.xml", texto);
  struct TCaso {
    std::string Argumentos;
    int Codigo;
    const char* Texto;
    bool AssinaturaValida;
  } const casos[] = {
      {"verificar" + Pasta() + " '" + original + "' '" + Externo("cte200-procCTe.xml") + "'", 0,
       "2 assinatura(s) válida(s), 0 recusada(s)", true},
      {"verificar" + Pasta() + " '" + alterado + "'", 1, "Falha na validação da assinatura do Conhecimento: 8", false},
      {"validar" + Pasta() + " '" + original + "'", 1, "Nenhum leiaute do calendário cobre CT-e OS emitido em 18/10/2018",
       true},
  };
  // Texto is looked for as a part of the output, so other lines may surround it. The first case
  // passes two files in one call and expects a single total for both.
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Argumentos);
    const TResultado r = Tarvo(c.Argumentos);
    EXPECT_EQ(r.Codigo, c.Codigo) << r.Saida;
    EXPECT_NE(r.Saida.find(c.Texto), std::string::npos) << r.Saida;
  }
  std::string relato;
  EXPECT_TRUE(Xmlsec(original, relato)) << relato;
  EXPECT_FALSE(Xmlsec(alterado, relato)) << relato;
  // The altered file is given first, and the result must keep the order of the arguments: false,
  // then true. Both lines carry the same key, since the changed amount is no part of it.
  const TResultado r = Tarvo("verificar --json" + Pasta() + " '" + alterado + "' '" + original + "'",
                             " | jq -r '.[] | [.chave, (.assinaturaValida|tostring)] | join(\" \")'");
  EXPECT_EQ(r.Saida, "41181010776992000105670260000000081307453250 false\n"
                     "41181010776992000105670260000000081307453250 true\n");
}

// The DACTE of a CT-e and of a CT-e OS drawn beside a note's DANFE in one call, each PDF named by
// its key; pdftotext reads the CT-e back from it.
TEST_F(LinhaDeComandoCTeTest, DrawsTheDacteOfStoredCTe) {
  const std::string saida = pasta.Path("pdf");
  // The paths must come back in the order of the arguments. The CT-e OS and the CT-e both take the
  // suffix -cte.pdf, and the note takes -nfe.pdf.
  const TResultado r = Tarvo("imprimir --json --saida '" + saida + "'" + Pasta() + " '" + Externo("cteos300-procCTe.xml") +
                                 "' '" + Externo("cte200-procCTe.xml") + "' '" + Externo("nfe400-hom-procNFe.xml") + "'",
                             " | jq -r '.[].pdf'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_EQ(r.Saida, saida + "/41181010776992000105670260000000081307453250-cte.pdf\n" + saida +
                         "/41150302618946000141570010000000521000000497-cte.pdf\n" + saida +
                         "/41170706117473000150550010000463201612756527-nfe.pdf\n");
  std::string dacte;
  ASSERT_EQ(::tarvo::teste::ExecutarComando(
                "pdftotext -layout '" + saida + "/41181010776992000105670260000000081307453250-cte.pdf' -", &dacte),
            0);
  // The print-out shows the 44 digits of the key in eleven groups of four, so the key is searched
  // for with those spaces and not as it stands in the file name.
  for (const char* t : {"DACTE", "4118 1010 7769 9200 0105 6702 6000 0000 0813 0745 3250", "141180000087415",
                        "EMPRESA DEMONSTRACAO LTDA"})
    EXPECT_NE(dacte.find(t), std::string::npos) << t << "\n" << dacte;
}

// A road CT-e the ERP wrote, signed with the settings' certificate (xmlsec1 verifies it and it
// is valid against its date's package); the CT-e status of the configured authority; the CT-e
// sent and authorised, written with the authority's protocol; sent again, the refusal is a "no".
TEST_F(LinhaDeComandoCTeTest, SignsAsksTheStatusAndSendsACTe) {
  ::tarvo::teste::TStandInServer ws;
  const std::string dados = ConfigurarCertificado();
  // This table leads the program's CT-e requests to ws, which is what lets the request counts and
  // paths be checked below. It must be written before the first status or send.
  cte::teste::EscreverTabelaServicosCTe(pasta.Path("ZUReCTeServicos.ini"), ws);
  cte::RegistrarConversoesCTe();
  auto c = TZUReDFe::Criar<cte::TZUReCTe>();
  cte::Conhecimento& d = *c->Conhecimentos().Add();
  d.CTe() = cte::teste::CTeRodoviario(4321);
  // Set before GerarXML, so that the file and the key taken from the same object agree on the
  // date. The key carries the year and month of issue, so the names expected below are built from
  // chave and not from a literal.
  d.CTe().ide.dhEmi = Now();
  const std::string arquivo = pasta.Write("cte.xml", d.GerarXML());
  const std::string chave = d.NumID();
  const std::string saida = pasta.Path("saida");

  TResultado r = Tarvo("assinar --json --saida '" + saida + "'" + Pasta() + " '" + arquivo + "'", " | jq -r '.[0].assinado'", dados);
  const std::string assinado = saida + "/" + chave + "-cte.xml";
  ASSERT_EQ(r.Saida, assinado + "\n");
  std::string relato;
  EXPECT_TRUE(Xmlsec(assinado, relato)) << relato;
  r = Tarvo("validar --json" + Pasta() + " '" + assinado + "'",
            " | jq -r '.[0] | [(.valido|tostring), .pacote, .chave] | join(\" \")'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  // The line reads true, package, key. The package depends on the day the test runs, so its name
  // is left open and just the two ends are checked.
  EXPECT_EQ(r.Saida.substr(0, 5), "true ") << r.Saida;
  EXPECT_NE(r.Saida.find(" " + chave), std::string::npos) << r.Saida;

  ws.SetAnswers({TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe(
      "cteStatusServicoCTResult", std::string("<retConsStatServCTe xmlns=\"") + kNsCTe +
                                      "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cStat>107</cStat>"
                                      "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>2026-03-05T10:00:00-03:00"
                                      "</dhRecbto><tMed>1</tMed></retConsStatServCTe>"))});
  // The scripted answer is reshaped on the way out: cUF 35 becomes SP, cStat 107 sets emOperacao
  // to true, and dhRecbto loses its -03:00 offset.
  r = Tarvo("status cte --json" + Pasta(),
            " | jq -r '[.documento, (.cStat|tostring), (.emOperacao|tostring), .uf, .dhRecbto] | join(\" \")'", dados);
  EXPECT_EQ(r.Saida, "CTe 107 true SP 2026-03-05T10:00:00\n");
  ASSERT_EQ(ws.RequestCount(), 1u);
  EXPECT_EQ(ws.Request(0).Path, cte::teste::CaminhoCTeStandIn("CTeStatusServico"));
  EXPECT_EQ(Tarvo("status bpe" + Pasta(), "", dados).Codigo, 2);

  std::smatch m;
  // Kept in a named variable because the match in m refers to this text and is read again when the
  // answer is built.
  const std::string textoAssinado = ::tarvo::teste::ReadFile(assinado);
  // The protocol must quote the digest of the CT-e being sent, yet the answers are scripted before
  // enviar runs. The digest is therefore taken from the copy assinar made: signing the same
  // content again gives the same value.
  ASSERT_TRUE(std::regex_search(textoAssinado, m, std::regex("<DigestValue>([^<]+)</DigestValue>")));
  const std::string nProt = "135260000004321";
  // Opens retCTe without closing it; the two answers below add their own status and the closing
  // tag.
  const std::string cab = std::string("<retCTe xmlns=\"") + kNsCTe +
                          "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-4</verAplic>";
  // Drops the status request, so that the count of 1 below speaks of the send alone.
  ws.ClearRequests();
  // One answer for each of the two enviar calls, in order: the first carries status 100 with a
  // protocol, the second a 204 without one.
  ws.SetAnswers({TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe(
                     "cteRecepcaoSincResult",
                     cab + "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><protCTe versao=\"4.00\">"
                           "<infProt Id=\"CTe" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><chCTe>" + chave +
                           "</chCTe><dhRecbto>2026-03-05T10:21:00-03:00</dhRecbto><nProt>" + nProt + "</nProt><digVal>" +
                           m[1].str() + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                           "</infProt></protCTe></retCTe>")),
                 TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe(
                     "cteRecepcaoSincResult", cab + "<cStat>204</cStat><xMotivo>Rejeicao: Duplicidade de CT-e</xMotivo>"
                                                    "</retCTe>"))});
  r = Tarvo("enviar --json --saida '" + saida + "'" + Pasta() + " '" + arquivo + "'",
            " | jq -r '[(.autorizada|tostring), (.cStat|tostring), .chave, .nProt, .xml] | join(\" \")'", dados);
  // The path is the one assinar wrote to: the same output folder and key give the same name, so
  // the signed file is replaced by the authorised one.
  EXPECT_EQ(r.Saida, "true 100 " + chave + " " + nProt + " " + assinado + "\n");
  ASSERT_EQ(ws.RequestCount(), 1u);
  EXPECT_EQ(ws.Request(0).Path, cte::teste::CaminhoCTeStandIn("CTeRecepcaoSinc"));
  const std::string guardado = ::tarvo::teste::ReadFile(assinado);
  EXPECT_NE(guardado.find("<cteProc"), std::string::npos) << guardado;
  EXPECT_NE(guardado.find("<nProt>" + nProt + "</nProt>"), std::string::npos) << guardado;
  // The signature still verifies inside cteProc, because it covers infCte and not the protocol
  // placed beside it.
  EXPECT_TRUE(Xmlsec(assinado, relato)) << relato;

  // Without --json the refusal is read from the plain text, as status and reason, and the exit
  // code is 1.
  r = Tarvo("enviar" + Pasta() + " '" + arquivo + "'", "", dados);
  EXPECT_EQ(r.Codigo, 1) << r.Saida;
  EXPECT_NE(r.Saida.find("204 - Rejeicao: Duplicidade de CT-e"), std::string::npos) << r.Saida;
}

}  // namespace
}  // namespace tarvo
