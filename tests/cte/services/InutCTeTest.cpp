#include <gtest/gtest.h>

#include <filesystem>

#include "cte/model/CTeTestSupport.h"
#include "cte/services/CTeInutilizacao.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/InutCTe.h"
#include "dfe/base/StrUtils.h"

namespace tarvo::cte::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;


// Fills the caller's object and returns the same reference, so a test can chain a call or override
// one field. The CNPJ is given with its mask on purpose: the generated Id and XML must carry
// digits only.
TinutCTe& Pedido(TinutCTe& i, int ano = 2024) {
  i.tpAmb = TZUReTipoAmbiente::taHomologacao;
  i.cUF = 35;
  i.ano = ano;
  i.CNPJ = "11.222.333/0001-81";
  i.modelo = 57;
  i.serie = 1;
  i.nCTIni = 10;
  i.nCTFin = 20;
  i.xJust = "Numeracao pulada por falha no sistema";
  i.Versao = "3.00";
  return i;
}

TEST(InutCTeTest, PedidoIdAnoEJustificativa) {
  struct TCaso {
    int Ano;
    const char* AnoEscrito;
  };
  // A four-digit year is cut to its last two digits and a small one is padded: 2024 and 24 both
  // give 24, while 5 gives 05.
  for (const TCaso& k : {TCaso{2024, "<ano>24</ano>"}, TCaso{24, "<ano>24</ano>"}, TCaso{5, "<ano>05</ano>"}}) {
    SCOPED_TRACE(k.Ano);
    TinutCTe i;
    EXPECT_TRUE(Pedido(i, k.Ano).GerarXML()) << i.Gerador().ListaDeAlertas.size();
    const std::string& xml = i.Gerador().ArquivoFormatoXML;
    EXPECT_NE(xml.find(k.AnoEscrito), std::string::npos) << xml;
    // The Id joins state 35, the 14 CNPJ digits, model 57, series 001 and the two numbers padded
    // to nine digits: 2+2+14+2+3+9+9 = 41 characters with the "ID" prefix. The year is not part of
    // it, so the three cases share one Id.
    EXPECT_EQ(i.ID, "ID351122233300018157001000000010000000020");
    EXPECT_EQ(i.ID.size(), 41u);
    EXPECT_NE(xml.find("<infInut Id=\"" + i.ID + "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF>"),
              std::string::npos)
        << xml;
  }

  // A line break is sent as ";", a markup character escaped once; a range backwards is an alert,
  // the request is still written.
  TinutCTe i;
  Pedido(i).xJust = "Falha no sistema &\r\nnumeracao   pulada";
  // The range becomes 10 to 5. GerarXML returns false, yet the XML can still be read from the
  // generator.
  i.nCTFin = 5;
  EXPECT_FALSE(i.GerarXML());
  const std::string& xml = i.Gerador().ArquivoFormatoXML;
  EXPECT_NE(xml.find("<xJust>Falha no sistema &amp;;numeracao pulada</xJust>"), std::string::npos) << xml;
  ASSERT_EQ(i.Gerador().ListaDeAlertas.size(), 1u);
  EXPECT_NE(i.Gerador().ListaDeAlertas[0].find("O numero final não pode ser menor que o inicial"), std::string::npos);

  // A number that does not fit its width would invalidate other numbers than asked.
  TinutCTe grande;
  // Ten digits still fit an int but not the nine-digit field, so this ends in an exception rather
  // than an alert with a false return.
  Pedido(grande).nCTFin = 1234567890;
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { grande.GerarXML(); }).find("não cabe em 9 dígitos"),
            std::string::npos);
}

// Builds an answer that echoes the values set by Pedido, but with an Id of its own and no
// justification. Those differences let the reading test tell which half of the processed document
// a value came from.
std::string RetInut(int cStat, const std::string& xMotivo) {
  return "<retInutCTe xmlns=\"" + kNsCTe + "\" versao=\"3.00\"><infInut Id=\"ID135240000000999\"><tpAmb>2</tpAmb>"
         "<verAplic>SP-CTe-3</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ><mod>57</mod><serie>1</serie>"
         "<nCTIni>10</nCTIni><nCTFin>20</nCTFin><dhRecbto>2024-03-06T10:00:00-03:00</dhRecbto>"
         "<nProt>135240000000999</nProt></infInut></retInutCTe>";
}

TEST(InutCTeTest, LeituraDoPedidoDaRespostaEDoProcessado) {
  TinutCTe pedido;
  Pedido(pedido).GerarXML();
  const std::string proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" xmlns=\"" + kNsCTe +
                           "\">" + pedido.Gerador().ArquivoFormatoXML + RetInut(102, "Inutilizacao homologada") +
                           "</ProcInutCTe>";
  TTempFolder pasta;
  TinutCTe lido;
  ASSERT_TRUE(lido.LerXML(pasta.Write("proc.xml", proc)));
  EXPECT_EQ(lido.ID, pedido.ID);
  // The layout version is not copied to the request object; it is found in the answer object,
  // checked below.
  EXPECT_EQ(lido.Versao, "");
  EXPECT_EQ(lido.CNPJ, "11222333000181");
  EXPECT_EQ(lido.nCTIni, 10);
  EXPECT_EQ(lido.nCTFin, 20);
  EXPECT_EQ(lido.xJust, "Numeracao pulada por falha no sistema");
  const TRetInutCTe& r = lido.RetInutCTe;
  // The request's Id is expected here, not the ID135240000000999 carried by the answer.
  EXPECT_EQ(r.Id, pedido.ID);
  EXPECT_EQ(r.versao, "3.00");
  EXPECT_EQ(r.cStat, 102);
  EXPECT_EQ(r.nProt, "135240000000999");
  EXPECT_EQ(r.Serie, 1);
  EXPECT_EQ(r.nCTFin, 20);
  // The answer has no xJust, so this value can only come from the request half.
  EXPECT_EQ(r.xJust, "Numeracao pulada por falha no sistema");
  EXPECT_NE(r.dhRecbto, 0);

  // A request alone still reads: the environment and the state of its infInut.
  TRetInutCTe soPedido;
  soPedido.XmlRetorno = pedido.Gerador().ArquivoFormatoXML;
  EXPECT_TRUE(soPedido.LerXml());
  EXPECT_EQ(soPedido.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(soPedido.cUF, 35);

  // Neither an answer nor a request; a text that does not parse.
  for (const char* texto : {"<outro/>", "<retInutCTe>", ""}) {
    TRetInutCTe nada;
    nada.XmlRetorno = texto;
    EXPECT_FALSE(nada.LerXml()) << texto;
  }
}

// Created on first use and kept until the program ends, so the fixture tests share one server and
// its request log.
TStandInServer& ServidorInutilizacao() {
  static TStandInServer ws;
  return ws;
}

class CTeInutilizacaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorInutilizacao().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorInutilizacao());
    // Layout 3.00 is set because the service refuses 4.00 before sending, as the last refusal case
    // shows.
    c->Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    c->Configuracoes().Arquivos().SetSalvar(true);
  }

  // Uses the same CNPJ, year, series and range as Pedido, so RetInut's echoed values match what is
  // sent.
  bool Inutilizar(const std::string& justificativa = "Numeracao pulada por falha no sistema") {
    return c->Inutilizar("11.222.333/0001-81", justificativa, 2024, 1, 10, 20);
  }

  // Declared before the component, so it is destroyed after it and outlives whatever the component
  // does on destruction.
  TTempFolder pasta;
  std::unique_ptr<TZUReCTe> c;
};

std::vector<fs::path> ProcInut(const std::string& pasta) {
  std::vector<fs::path> r;
  std::error_code ec;
  // With the error code, a folder that cannot be opened yields no entries instead of an exception,
  // so "nothing was saved" is simply an empty result. The iteration order is unspecified; callers
  // check the size before using an index.
  for (const auto& e : fs::recursive_directory_iterator(pasta, ec))
    if (EndsStr("-procInutCTe.xml", e.path().filename().string())) r.push_back(e.path());
  return r;
}

TEST_F(CTeInutilizacaoTest, FaixaInutilizadaGravaOProcessadoAssinado) {
  ServidorInutilizacao().SetAnswers(
      {TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteInutilizacaoCTResult", RetInut(102, "Inutilizacao homologada")))});
  ASSERT_TRUE(Inutilizar());
  const TCTeInutilizacao& s = c->WebServices().Inutilizacao();
  EXPECT_EQ(s.cStat(), 102);
  EXPECT_EQ(s.Protocolo(), "135240000000999");
  EXPECT_EQ(s.CNPJ(), "11222333000181");

  // Index 0 is this test's own request because SetUp emptied the log.
  const auto r = ServidorInutilizacao().Request(0);
  EXPECT_EQ(r.Path, CaminhoCTeStandIn("CTeInutilizacao"));
  EXPECT_NE(r.Body.find("<cteCabecMsg"), std::string::npos);
  // The quotes are part of the header value. A missing header becomes an empty string and fails
  // the comparison.
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/cte/wsdl/CteInutilizacao/cteInutilizacaoCT\"");

  const auto arquivos = ProcInut(pasta.Path("Docs"));
  ASSERT_EQ(arquivos.size(), 1u);
  // The file is named after the request's Id without its "ID" prefix.
  EXPECT_EQ(arquivos[0].filename().string(), "351122233300018157001000000010000000020-procInutCTe.xml");
  EXPECT_EQ(arquivos[0].string(), s.NomeArquivo());
  const std::string proc = tarvo::teste::ReadFile(arquivos[0].string());
  EXPECT_TRUE(proc == s.XML_procInutCTe());
  EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" xmlns=\"" + kNsCTe +
                            "\"><inutCTe",
                        proc))
      << proc;
  // Needs xmlsec1 on the path. The id-attr option declares Id on infInut as an XML ID, without
  // which the signature's reference to that element would not resolve; --insecure leaves the
  // certificate itself unverified, so this tests only the signature. The command's output is
  // discarded and only its result counts.
  EXPECT_EQ(Executar("xmlsec1 --verify --insecure --id-attr:Id infInut '" + arquivos[0].string() + "' >/dev/null 2>&1"),
            0);

  // The stored file reads back through the request reader.
  TinutCTe lido;
  ASSERT_TRUE(lido.LerXML(arquivos[0].string()));
  EXPECT_EQ(lido.RetInutCTe.nProt, "135240000000999");
  EXPECT_EQ(lido.serie, 1);
}

// A rejection by the server raises an exception carrying its reason and stores no processed file,
// but the status 682 stays readable afterwards. The remaining cases must fail locally, before a
// request goes out.
TEST_F(CTeInutilizacaoTest, RecusasEAResposta682) {
  ServidorInutilizacao().SetAnswers({TScriptedAnswer::Soap(
      EnvelopeRespostaCTe("cteInutilizacaoCTResult", RetInut(682, "Rejeicao: Numeracao ja inutilizada")))});
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { Inutilizar(); }).find("Rejeicao: Numeracao ja inutilizada"),
            std::string::npos);
  EXPECT_TRUE(ProcInut(pasta.Path("Docs")).empty());
  EXPECT_EQ(c->WebServices().Inutilizacao().cStat(), 682);

  struct TCaso {
    const char* Nome;
    std::function<void()> Chamada;
    const char* Erro;
  };
  // "Curta demais" has 12 characters, under the minimum of 15; blanks alone count as no
  // justification, with a different message. The CNPJ differs from the valid one only in its last
  // check digit, and the error shows it unmasked.
  const TCaso casos[] = {
      {"short justification", [&] { Inutilizar("Curta demais"); }, "deve ter no minimo 15 caracteres"},
      {"empty justification", [&] { Inutilizar("   "); }, "Informar uma Justificativa"},
      {"invalid CNPJ", [&] { c->Inutilizar("11.222.333/0001-82", "Numeracao pulada por falha", 24, 1, 1, 2); },
       "CNPJ: 11222333000182, inválido."},
      {"layout 4.00",
       [&] {
         // This changes the component shared by the cases, so it must stay last; a case after it
         // would run under layout 4.00.
         c->Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve400);
         Inutilizar();
       },
       "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."},
  };
  // The 682 call did reach the server, so the log is emptied for the zero count below to cover
  // just these cases.
  ServidorInutilizacao().ClearRequests();
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    EXPECT_NE(tarvo::teste::Mensagem<std::exception>(k.Chamada).find(k.Erro), std::string::npos);
  }
  EXPECT_EQ(ServidorInutilizacao().RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::cte::teste
