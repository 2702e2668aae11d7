// The command line over MDF-e files: a road manifest the ERP wrote signed with the settings'
// certificate (xmlsec1 verifies it), validated against its date's package, its signature checked,
// its DAMDFE drawn to PDF, the MDF-e status of the authority asked and the manifest sent to a
// stand-in that answers as the authority's MDF-e services do.
#include "mdfe/services/MDFeStandInTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "comandos/LinhaDeComandoTestSupport.h"
#include "dfe/base/DateTime.h"
#include "support/Comando.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

using ::tarvo::teste::Tarvo;
using ::tarvo::teste::TResultado;
using ::tarvo::teste::TScriptedAnswer;

const std::string kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";

class LinhaDeComandoMDFeTest : public ::testing::Test, public ::tarvo::teste::TLinhaDeComandoTeste {
protected:
  // True when xmlsec1 exits with 0. Naming infMDFe as the holder of the Id attribute lets it find
  // the signed element without a DTD, and --insecure leaves the certificate chain out of the
  // verdict.
  static bool Xmlsec(const std::string& arquivo, std::string& relato) {
    return ::tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infMDFe '" + arquivo + "'", &relato) ==
           0;
  }
  static std::string Resposta(const std::string& servico, const std::string& metodo, const std::string& mensagem) {
    return mdfe::teste::EnvelopeRespostaMDFe(servico, metodo, mensagem);
  }
};

TEST_F(LinhaDeComandoMDFeTest, SignsChecksDrawsAsksTheStatusAndSendsAManifest) {
  ::tarvo::teste::TStandInServer ws;
  const std::string dados = ConfigurarCertificado();
  // Written before any request is made: it leads the program's MDF-e calls to ws, whose recorded
  // paths are checked below.
  mdfe::teste::EscreverTabelaServicosMDFe(pasta.Path("ZUReMDFeServicos.ini"), ws);
  auto c = TZUReDFe::Criar<mdfe::TZUReMDFe>();
  mdfe::Manifesto& d = *c->Manifestos().Add();
  d.MDFe() = mdfe::teste::RodoviarioIcp();
  // The date is set before the XML is generated, since both the key and the package chosen by
  // validar depend on it.
  d.MDFe().ide.dhEmi = Now();
  const std::string arquivo = pasta.Write("mdfe.xml", d.GerarXML());
  const std::string chave = d.NumID();
  const std::string saida = pasta.Path("saida");

  // Signed: xmlsec1 and verificar agree, validar names the package; the same manifest with its
  // cargo's value changed is refused by both.
  TResultado r =
      Tarvo("assinar --json --saida '" + saida + "'" + Pasta() + " '" + arquivo + "'", " | jq -r '.[0].assinado'", dados);
  const std::string assinado = saida + "/" + chave + "-mdfe.xml";
  ASSERT_EQ(r.Saida, assinado + "\n");
  std::string relato;
  EXPECT_TRUE(Xmlsec(assinado, relato)) << relato;
  std::string texto = ::tarvo::teste::ReadFile(assinado);
  const std::size_t vCarga = texto.find("<vCarga>");
  ASSERT_NE(vCarga, std::string::npos);
  // The tag <vCarga> is 8 characters long, so the 9 lands just before the first digit: 100.00
  // would become 9100.00. The XML stays well formed and just the signed content changes.
  texto.insert(vCarga + 8, "9");
  const std::string alterado = pasta.Write("alterado.xml", texto);
  EXPECT_FALSE(Xmlsec(alterado, relato)) << relato;
  // Argumentos may hold a whole pipeline: the validar cases carry their own jq filter, so Texto is
  // compared with what the filter prints. The altered file must give code 1 as well as a count of
  // one refused signature.
  struct TCaso {
    std::string Argumentos;
    int Codigo;
    std::string Texto;
  } const casos[] = {
      {"verificar" + Pasta() + " '" + assinado + "'", 0, "1 assinatura(s) válida(s), 0 recusada(s)"},
      {"verificar" + Pasta() + " '" + alterado + "'", 1, "0 assinatura(s) válida(s), 1 recusada(s)"},
      {"validar --json" + Pasta() + " '" + assinado + "' | jq -r '.[0] | [(.valido|tostring), .pacote, .chave] | join(\" \")'",
       0, "true "},
      {"validar --json" + Pasta() + " '" + assinado + "' | jq -r '.[0].chave'", 0, chave},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Argumentos);
    r = Tarvo(k.Argumentos);
    EXPECT_EQ(r.Codigo, k.Codigo) << r.Saida;
    EXPECT_NE(r.Saida.find(k.Texto), std::string::npos) << r.Saida;
  }
  // Asked apart from the table because the full package name depends on the date of the run; just
  // its MDFe part is fixed.
  r = Tarvo("validar --json" + Pasta() + " '" + assinado + "'", " | jq -r '.[0].pacote'");
  EXPECT_NE(r.Saida.find("MDFe"), std::string::npos) << r.Saida;

  // The DAMDFE, named by the key; zbarimg reads the key from its bar code.
  const std::string pdfs = pasta.Path("pdf");
  r = Tarvo("imprimir --json --saida '" + pdfs + "'" + Pasta() + " '" + assinado + "'", " | jq -r '.[].pdf'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  const std::string pdf = pdfs + "/" + chave + "-mdfe.pdf";
  // An ASSERT, as the tools below would have no file to read if the PDF were missing or named
  // otherwise.
  ASSERT_EQ(r.Saida, pdf + "\n");
  std::string simbolos;
  ::tarvo::teste::ExecutarComando("pdftoppm -r 200 -png '" + pdf + "' '" + pasta.Path("pagina") + "' && zbarimg -q '" +
                                      pasta.Path("pagina") + "-1.png'",
                                  &simbolos);
  // zbarimg puts the symbol's type before its content, so this checks both that the bar code is a
  // CODE-128 and that it holds the key. The exit code of the pipeline is not looked at; a failed
  // conversion shows up here as a missing key.
  EXPECT_NE(simbolos.find("CODE-128:" + chave), std::string::npos) << simbolos;
  std::string damdfe;
  ASSERT_EQ(::tarvo::teste::ExecutarComando("pdftotext -layout '" + pdf + "' -", &damdfe), 0);
  EXPECT_NE(damdfe.find("SEM VALOR FISCAL"), std::string::npos) << damdfe;

  // The status of the MDF-e service of the configured authority.
  ws.SetAnswers({TScriptedAnswer::Soap(Resposta(
      "MDFeStatusServico", "mdfeStatusServicoMDF",
      "<retConsStatServMDFe xmlns=\"" + kNsMDFe + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
      "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
      "<dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServMDFe>"))});
  // The state printed comes from cUF, 35 giving SP, and not from verAplic, which says SVRS. The
  // time is printed without its offset.
  r = Tarvo("status mdfe --json" + Pasta(),
            " | jq -r '[.documento, (.cStat|tostring), (.emOperacao|tostring), .uf, .dhRecbto] | join(\" \")'", dados);
  EXPECT_EQ(r.Saida, "MDFe 107 true SP 2026-12-01T10:00:00\n");
  ASSERT_EQ(ws.RequestCount(), 1u);
  EXPECT_EQ(ws.Request(0).Path, mdfe::teste::CaminhoMDFeStandIn("MDFeStatusServico"));

  // Sent and authorised, written with the protocol; sent again, the refusal is a "no" with the
  // authority's code.
  std::smatch m;
  // Must outlive the uses of m: the match points into this string, and the lambda below reads the
  // digest from it when each answer is built.
  const std::string textoAssinado = ::tarvo::teste::ReadFile(assinado);
  ASSERT_TRUE(std::regex_search(textoAssinado, m, std::regex("<DigestValue>([^<]+)</DigestValue>")));
  const std::string nProt = "935260000012345";
  // Builds an answer with two levels of status: the outer one stays at 104, the message processed,
  // and the manifest's own result goes inside infProt. With 100 it carries nProt; with 611 the
  // same envelope comes without it. The digest is the one from the earlier signing, which enviar
  // should reach again from the same content.
  const auto retorno = [&](int cStat, const std::string& motivo) {
    return Resposta("MDFeRecepcaoSinc", "mdfeRecepcao",
                    "<retMDFe xmlns=\"" + kNsMDFe + "\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS"
                    "</verAplic><cStat>104</cStat><xMotivo>Arquivo processado</xMotivo><protMDFe versao=\"3.00\"><infProt>"
                    "<tpAmb>2</tpAmb><verAplic>SVRS</verAplic><chMDFe>" + chave + "</chMDFe><dhRecbto>2026-12-01T10:16:02"
                    "-03:00</dhRecbto>" + (cStat == 100 ? "<nProt>" + nProt + "</nProt>" : std::string()) + "<digVal>" +
                    m[1].str() + "</digVal><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
                    "</xMotivo></infProt></protMDFe></retMDFe>");
  };
  // Clears the status request, so that the count after the first send is 1 and Request(0) is that
  // send.
  ws.ClearRequests();
  ws.SetAnswers({TScriptedAnswer::Soap(retorno(100, "Autorizado o uso do MDF-e")),
                 TScriptedAnswer::Soap(retorno(611, "Rejeicao: Existe MDF-e nao encerrado para esta placa"))});
  r = Tarvo("enviar --json --saida '" + saida + "'" + Pasta() + " '" + arquivo + "'",
            " | jq -r '[(.autorizada|tostring), (.cStat|tostring), .chave, .nProt, .xml] | join(\" \")'", dados);
  // The 100 shows that the result is taken from the protocol and not from the outer 104. The path
  // equals that of the signed file, which the authorised document replaces.
  EXPECT_EQ(r.Saida, "true 100 " + chave + " " + nProt + " " + assinado + "\n");
  ASSERT_EQ(ws.RequestCount(), 1u);
  EXPECT_EQ(ws.Request(0).Path, mdfe::teste::CaminhoMDFeStandIn("MDFeRecepcaoSinc"));
  const std::string guardado = ::tarvo::teste::ReadFile(assinado);
  EXPECT_NE(guardado.find("<mdfeProc"), std::string::npos) << guardado;
  EXPECT_NE(guardado.find("<nProt>" + nProt + "</nProt>"), std::string::npos) << guardado;
  // Wrapping the manifest in mdfeProc must leave the signed infMDFe untouched, or this would fail.
  EXPECT_TRUE(Xmlsec(assinado, relato)) << relato;

  r = Tarvo("enviar" + Pasta() + " '" + arquivo + "'", "", dados);
  EXPECT_EQ(r.Codigo, 1) << r.Saida;
  // The colon before and the line break after pin the whole end of the line: the code and the
  // authority's reason, with nothing added behind them.
  EXPECT_NE(r.Saida.find(": 611 - Rejeicao: Existe MDF-e nao encerrado para esta placa\n"), std::string::npos) << r.Saida;
  // The authority's own reason has to stand alone, without the general wording of a refusal
  // anywhere in the output.
  EXPECT_EQ(r.Saida.find("não autorizado"), std::string::npos) << r.Saida;
}

}  // namespace
}  // namespace tarvo
