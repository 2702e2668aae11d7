/*
 * Exercises the registry query and the document distribution of the CT-e component against a
 * scripted local server, and once through a recording integrator. A test queues the SOAP answers
 * first, runs the service, then checks the result fields and the request that arrived. The
 * builders in the middle make the answers: a registry return, and a distribution lot whose
 * documents are compressed and encoded one by one. The server is shared by the tests, so requests
 * are cleared before they are read by index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cte/model/CTeTestSupport.h"
#include "cte/services/CTeConsultaCadastro.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/DistribuicaoDFeCTe.h"
#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "support/IntegradorGravador.h"

namespace tarvo::cte::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

const std::string kCNPJ = "11222333000181";

// Built on first use and kept until the program ends, so its recorded requests outlive a single
// test.
TStandInServer& ServidorCadastro() {
  static TStandInServer ws;
  return ws;
}

std::string Corpo(const std::string& soap, const std::string& elemento) {
  return tarvo::teste::Elemento(soap, elemento);
}

class CTeCadastroDistribuicaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Without this, Request(0) and RequestCount() would still see the requests of the test that
    // ran before.
    ServidorCadastro().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorCadastro());
    // The registry of Mato Grosso, besides the configured São Paulo.
    std::ofstream(pasta.Path("servicos-cte.ini"), std::ios::app)
        << "[CTe_MT_H]\nCTeConsultaCadastro_4.00=" << ServidorCadastro().URL(CaminhoCTeStandIn("CTeConsultaCadastro"))
        << "\n";
  }

  // Declared before the component so that it is destroyed after it: the folder still exists while
  // the component is being torn down.
  TTempFolder pasta;
  std::unique_ptr<TZUReCTe> c;
};

// ---------------------------------------------------------------------------------------------
// Registry query

std::string RetConsCad(int cStat, const std::string& xMotivo) {
  // Only cStat 111 brings an infCad with the company found; with any other code the answer holds
  // the status and reason alone.
  return "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP-NFE</verAplic>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><UF>SP</UF><CNPJ>" + kCNPJ +
         "</CNPJ><dhCons>2024-03-06T10:00:00-03:00</dhCons><cUF>35</cUF>" +
         (cStat == 111 ? "<infCad><IE>111111111119</IE><CNPJ>" + kCNPJ +
                             "</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>"
                             "<xNome>EMPRESA DE TESTE LTDA</xNome></infCad>"
                       : std::string()) +
         "</infCons></retConsCad>";
}

TEST_F(CTeCadastroDistribuicaoTest, ConsultaCadastro) {
  TCTeConsultaCadastro& s = c->WebServices().ConsultaCadastro();
  // The two identifications exclude each other: setting the IE afterwards empties the CNPJ, so the
  // later setter decides what is asked.
  s.SetCNPJ(kCNPJ);
  s.SetIE("111111111119");
  EXPECT_EQ(s.CNPJ(), "");
  // The answers are used up in order: the first execution gets 111, the second gets the rejection
  // 259.
  ServidorCadastro().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaCTe("nfeResultMsg", RetConsCad(111, "Uma ocorrencia"))),
                         TScriptedAnswer::Soap(EnvelopeRespostaCTe("nfeResultMsg", RetConsCad(259, "Rejeicao")))});
  ASSERT_TRUE(s.Executar()) << s.Msg();
  EXPECT_EQ(s.cStat(), 111);
  EXPECT_EQ(s.cUF(), 35);
  EXPECT_NE(s.DhCons(), 0);
  ASSERT_EQ(s.RetConsCad().InfCad().Count(), 1);
  EXPECT_EQ(s.RetConsCad().InfCad().Items(0)->xNome, "EMPRESA DE TESTE LTDA");

  // The configured state's registry, the NF-e namespace, only the IE, the default service name.
  auto r = ServidorCadastro().Request(0);
  EXPECT_EQ(r.Path, CaminhoCTeStandIn("CTeConsultaCadastro"));
  EXPECT_EQ(s.UF(), "SP");
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4/consultaCadastro\"");
  EXPECT_NE(r.Body.find("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4\">"
                        "<ConsCad"),
            std::string::npos)
      << r.Body;
  EXPECT_EQ(r.Body.find("soap12:Header"), std::string::npos);
  // The search is limited to infCons, the part that carries the query, to show that the IE went
  // out and the CNPJ cleared above did not.
  const std::string cons = Corpo(r.Body, "infCons");
  EXPECT_NE(cons.find("<IE>111111111119</IE>"), std::string::npos) << cons;
  EXPECT_EQ(cons.find("<CNPJ>"), std::string::npos) << cons;

  // Mato Grosso's registry takes the request inside an inner nfeDadosMsg; a rejection is false
  // and stays readable.
  s.SetUF("mt");
  // The lower-case "mt" has to lead to the CTe_MT_H section that SetUp appended. That section
  // points to the same path as the São Paulo registry, so the request body, not the address, shows
  // which form was used.
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat(), 259);
  EXPECT_EQ(s.Msg(), "Rejeicao");
  r = ServidorCadastro().Request(1);
  EXPECT_NE(r.Body.find("CadConsultaCadastro4\"><nfeDadosMsg><ConsCad"), std::string::npos) << r.Body;
}

// ---------------------------------------------------------------------------------------------
// Distribution

std::string Chave(int modelo, int numero) {
  // Builds 43 digits and appends the check digit, which makes 44. The parts are a fixed start of
  // 20 digits ending in the CNPJ, two for the model, series 001, nine for the number, a 1 and a
  // fixed block of eight. Chave(57, 1234) gives 35240311222333000181 57 001 000001234 1 83920174,
  // whose check digit is 5.
  const std::string semDigito = "3524031122233300018" + std::string("1") + IntToStrZero(modelo, 2) + "001" +
                                IntToStrZero(numero, 9) + "1" + "83920174";
  int dv = 0;
  CalcularDigitoChaveAcesso(dv, semDigito);
  return semDigito + std::to_string(dv);
}

// One builder serves both kinds of processed document: raiz is the envelope and doc the element
// inside it, as in cteProc around CTe or cteSimpProc around CTeSimp. The key goes into the Id and
// into the protocol, so the two agree.
std::string Processado(const std::string& raiz, const std::string& doc, const std::string& chave) {
  return "<" + raiz + " xmlns=\"" + kNsCTe + "\" versao=\"4.00\"><" + doc + " versao=\"4.00\"><infCte Id=\"CTe" +
         chave + "\" versao=\"4.00\"><ide><dhEmi>2024-03-05T08:00:00-03:00</dhEmi></ide><emit><CNPJ>" + kCNPJ +
         "</CNPJ><IE>111111111119</IE><xNome>Transportadora</xNome></emit></infCte></" + doc + "><protCTe versao=\"4.00\">"
         "<infProt><chCTe>" + chave + "</chCTe><nProt>135240000000002</nProt><cStat>100</cStat></infProt></protCTe></" +
         raiz + ">";
}

// The Id is "ID", the event type 110110, the key and the sequence 001. The file name expected for
// the event is this same Id without its "ID".
std::string ProcEvento(const std::string& chave) {
  return "<procEventoCTe xmlns=\"" + kNsCTe + "\" versao=\"4.00\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID110110" +
         chave + "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>" + kCNPJ + "</CNPJ><chCTe>" + chave +
         "</chCTe><dhEvento>2024-03-06T09:00:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento>"
         "</infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento><cStat>135</cStat></infEvento>"
         "</retEventoCTe></procEventoCTe>";
}

// The document is compressed with gzip first and then written in Base64, the form in which a
// docZip element carries it.
std::string DocZip(const std::string& nsu, const std::string& schema, const std::string& xml) {
  return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + EncodeBase64(CompactarGZip(xml)) + "</docZip>";
}

// The lot element is left out when docs is empty, as in an answer without documents. The ultNSU of
// 4 and maxNSU of 9 are fixed, whatever the lot holds.
std::string RetDist(int cStat, const std::string& xMotivo, const std::string& docs) {
  return "<retDistDFeInt xmlns=\"" + kNsCTe + "\" versao=\"1.00\"><tpAmb>2</tpAmb><verAplic>1.0</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><dhResp>2024-03-07T10:30:00-03:00</dhResp><ultNSU>000000000000004</ultNSU>"
         "<maxNSU>000000000000009</maxNSU>" +
         (docs.empty() ? std::string() : "<loteDistDFeInt>" + docs + "</loteDistDFeInt>") + "</retDistDFeInt>";
}

TScriptedAnswer RespostaDist(const std::string& ret) {
  return TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteDistDFeInteresseResult", ret));
}

// Through an integrator the query names the remote registry method, marked as homologation, and
// the layout's version; nothing goes to the authority.
TEST_F(CTeCadastroDistribuicaoTest, ConsultaCadastroPeloIntegrador) {
  auto integrador = std::make_shared<tarvo::teste::TIntegradorGravador>();
  c->SetIntegrador(integrador);
  // Six filler strings come before the SOAP envelope. The cStat of 111 checked below can only come
  // from the seventh, so the test also fixes the position from which the answer is read.
  integrador->Resposta = {"1", "2", "3", "4", "5", "6",
                          EnvelopeRespostaCTe("nfeResultMsg", RetConsCad(111, "Uma ocorrencia"))};
  TCTeConsultaCadastro& s = c->WebServices().ConsultaCadastro();
  s.SetCNPJ(kCNPJ);
  ASSERT_TRUE(s.Executar()) << s.Msg();
  EXPECT_EQ(s.cStat(), 111);
  EXPECT_EQ(integrador->Metodo, "CadConsultaCadastro2Soap12");
  EXPECT_TRUE(integrador->Homologacao);
  EXPECT_EQ(integrador->Parametro("versaoDados"), "4.00");
  EXPECT_FALSE(integrador->Parametro("dados").empty());
  EXPECT_EQ(ServidorCadastro().RequestCount(), 0u);
}

TEST_F(CTeCadastroDistribuicaoTest, PedidosDeDistribuicao) {
  // Espera is a fragment that must appear somewhere in the request body, not the whole body; only
  // the first case spells out the full distDFeInt.
  struct TCaso {
    const char* Nome;
    const char* ultNSU;
    const char* NSU;
    const char* Parte;
    std::string Espera;
  };
  // Numbers are padded to 15 digits: "15" becomes 000000000000015 and an empty ultNSU becomes
  // fifteen zeros. A filled NSU wins over ultNSU and selects consNSU. The party loses its
  // punctuation and its length picks the tag: 123.456.789-09 has 11 digits and goes as CPF,
  // 11.222.333/0001-81 has 14 and goes as CNPJ.
  const TCaso casos[] = {
      {"one NSU, last ignored", "000000000000010", "15", "11222333000181",
       "<distDFeInt xmlns=\"" + kNsCTe + "\" versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>" + kCNPJ +
           "</CNPJ><consNSU><NSU>000000000000015</NSU></consNSU></distDFeInt>"},
      {"from the start", "", "", "123.456.789-09",
       "<CPF>12345678909</CPF><distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
      {"punctuated CNPJ", "7", "", "11.222.333/0001-81", "<CNPJ>" + kCNPJ + "</CNPJ><distNSU><ultNSU>000000000000007"},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    // Cleared in each round so that Request(0) is the request of the current case.
    ServidorCadastro().ClearRequests();
    // Code 137, no document found, still counts as success: the call below must return true.
    ServidorCadastro().SetAnswers({RespostaDist(RetDist(137, "Nenhum documento localizado", ""))});
    ASSERT_TRUE(c->DistribuicaoDFe(35, k.Parte, k.ultNSU, k.NSU));
    const auto r = ServidorCadastro().Request(0);
    EXPECT_EQ(r.Path, CaminhoCTeStandIn("CTeDistribuicaoDFe"));
    EXPECT_NE(r.Body.find("<cteDistDFeInteresse xmlns=\"" + kNsCTe + "/wsdl/CTeDistribuicaoDFe\"><cteDadosMsg"),
              std::string::npos)
        << r.Body;
    EXPECT_NE(r.Body.find(k.Espera), std::string::npos) << r.Body;
    EXPECT_EQ(r.Body.find("cteCabecMsg"), std::string::npos);
  }
  // The distribution by key of the CT-e ends in an exception with this text, although the key
  // itself is well formed.
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { c->DistribuicaoDFePorChaveCTe(35, kCNPJ, Chave(57, 1)); })
                .find("Aguardando a SEFAZ implementar"),
            std::string::npos);
}

// A lot with a summary, a processed CT-e, a processed simplified CT-e and a processed event:
// the processed documents and the event are named, listed and saved, the summary is not;
// with saving off the names are still given and nothing is written.
TEST_F(CTeCadastroDistribuicaoTest, LoteDeDocumentosNomeadoEGravado) {
  // Three different keys give each saved document its own file name; the summary repeats the key
  // of the first.
  const std::string cte = Chave(57, 1), simp = Chave(57, 2), evento = Chave(57, 3);
  const std::string lote =
      DocZip("000000000000001", "resCTe_v4.00.xsd", "<resCTe xmlns=\"" + kNsCTe + "\"><chCTe>" + cte + "</chCTe></resCTe>") +
      DocZip("000000000000002", "procCTe_v4.00.xsd", Processado("cteProc", "CTe", cte)) +
      DocZip("000000000000003", "procCTeSimp_v4.00.xsd", Processado("cteSimpProc", "CTeSimp", simp)) +
      DocZip("000000000000004", "procEventoCTe_v4.00.xsd", ProcEvento(evento));
  // The names follow the order of the lot. The first document, the summary, has no entry, which
  // leaves three names for four docZip elements.
  const std::vector<std::string> nomes = {cte + "-cte.xml", simp + "-cte.xml",
                                          "110110" + evento + "001-procEventoCTe.xml"};
  for (bool salvar : {true, false}) {
    SCOPED_TRACE(salvar);
    // A folder of each round inside the test's own, which the later calls of the test may still
    // write into.
    const std::string docs = pasta.Path(salvar ? "salvos/Docs" : "nao-salvos/Docs");
    c->Configuracoes().Arquivos().SetPathSalvar(docs);
    c->Configuracoes().Arquivos().SetSalvar(salvar);
    ServidorCadastro().SetAnswers({RespostaDist(RetDist(138, "Documentos localizados", lote))});
    ASSERT_TRUE(c->DistribuicaoDFePorUltNSU(35, kCNPJ, "0"));
    const TDistribuicaoDFe& s = c->WebServices().DistribuicaoDFe();
    // The list is expected in both rounds: naming a document does not depend on saving it. NomeArq
    // is left with the last name given.
    EXPECT_EQ(s.ListaArqs(), nomes);
    EXPECT_EQ(s.NomeArq(), nomes.back());
    // The summary is missing from the list of names but still present among the parsed items.
    ASSERT_EQ(s.retDistDFeInt().docZip.Count(), 4);
    const auto& itens = s.retDistDFeInt().docZip;
    std::vector<std::string> gravados;
    std::error_code ec;
    // The error_code overload turns a folder that was never created, as may happen with saving
    // off, into an empty walk instead of an exception. The files ending in dist-dfe.xml are
    // skipped because they are not documents taken from the lot.
    for (const auto& e : fs::recursive_directory_iterator(docs, ec))
      if (e.is_regular_file() && EndsStr(".xml", e.path().string()) && !EndsStr("dist-dfe.xml", e.path().string()))
        gravados.push_back(e.path().filename().string());
    // A directory walk has no fixed order, so both sides are sorted before they are compared.
    std::sort(gravados.begin(), gravados.end());
    std::vector<std::string> esperados = salvar ? nomes : std::vector<std::string>{};
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(gravados, esperados);
    // The simplified CT-e lands in the folder of a CT-e of the same party.
    EXPECT_EQ(fs::path(itens.Items(1)->NomeArq).parent_path(), fs::path(itens.Items(2)->NomeArq).parent_path());
  }

  // A rejection: false, raised by the component with the authority's reason.
  ServidorCadastro().SetAnswers({RespostaDist(RetDist(656, "Rejeicao: Consumo Indevido", ""))});
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { c->DistribuicaoDFePorNSU(35, kCNPJ, "1"); })
                .find("Rejeicao: Consumo Indevido"),
            std::string::npos);
  // The names of the earlier lot must not survive a rejected query; otherwise a caller would take
  // them for new documents.
  EXPECT_TRUE(c->WebServices().DistribuicaoDFe().ListaArqs().empty());
}

}  // namespace
}  // namespace tarvo::cte::teste
