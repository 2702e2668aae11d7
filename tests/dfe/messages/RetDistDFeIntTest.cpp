/*
 * Follows a distribution answer from its XML to the saved files. The helpers build notes, events
 * and summaries, compress and encode them as docZip entries and wrap them in an answer;
 * TRetDistDFeInt then unpacks each entry, reads it by its schema name and derives the file name
 * from the names, documents and keys inside it. The fixture supplies a component whose settings
 * decide the folders and the unpacking limits. The other tests cover refused keys, damaged
 * entries, a missing batch, loading from disk and the compression formats on their own.
 */
#include "dfe/messages/RetDistDFeInt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/CompressaoTestSupport.h"
#include "dfe/component/ComponentTestSupport.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/XmlTestSupport.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::teste;

namespace {

const std::string kXmlnsNFe = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Limits the conversion to the event types listed. The samples use two of them: 110111 is read as
// teCancelamento and 210210 as teManifDestCiencia.
TZUReTipoEvento ConversorDistribuicaoNFe(bool& ok, const std::string& s) {
  static const TZUReTipoEvento membros[] = {TZUReTipoEvento::teCancelamento, TZUReTipoEvento::teManifDestCiencia,
                                            TZUReTipoEvento::teCCe};
  return StrToTpEventoMembros(ok, s, membros);
}

// Builds a complete key with a correct check digit. Just the model and the number vary, so
// different numbers give different keys for the same issuer and date.
std::string Chave(int modelo, std::int64_t numero) {
  return GerarChaveAcesso(35, EncodeDate(2025, 3, 10), "11222333000181", 1, numero, 1, 12345678, modelo);
}

// The content arrives already compressed, so each test picks the format; nothing in the entry
// tells the reader which one was used.
std::string DocZip(const std::string& nsu, const std::string& schema, const std::string& compactado) {
  return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + EncodeBase64(compactado) + "</docZip>";
}

// With comLote false the whole loteDistDFeInt group is left out, which is not the same as sending
// an empty one.
std::string Resposta(const std::string& docs, bool comLote = true) {
  return "<retDistDFeInt" + kXmlnsNFe +
         " versao=\"1.01\"><tpAmb>1</tpAmb><verAplic>1.4.0</verAplic><cStat>138</cStat>"
         "<xMotivo>Documento localizado</xMotivo><dhResp>2025-03-10T10:30:00-03:00</dhResp>"
         "<ultNSU>000000000000003</ultNSU><maxNSU>000000000000010</maxNSU>" +
         (comLote ? "<loteDistDFeInt>" + docs + "</loteDistDFeInt>" : std::string()) + "</retDistDFeInt>";
}

// The company name holds "..", slashes and an escaped ampersand because it ends up in a folder
// name. The default status 3 is read as snCancelado.
std::string ResNFe(const std::string& chave, const char* cSit = "3") {
  return "<resNFe" + kXmlnsNFe + " versao=\"1.01\"><chNFe>" + chave +
         "</chNFe><CNPJ>11222333000181</CNPJ><xNome>../Comércio &amp; Cia/Ltda.</xNome><IE>123456789</IE>"
         "<dhEmi>2025-03-10T10:20:30-03:00</dhEmi><tpNF>1</tpNF><vNF>1234.56</vNF><digVal>abc=</digVal>"
         "<dhRecbto>2025-03-10T10:21:00-03:00</dhRecbto><nProt>135250000000001</nProt><cSitNFe>" +
         cSit + "</cSitNFe></resNFe>";
}

// The protocol has no chNFe, so the key must come from the Id of infNFe, after its "NFe" prefix.
// The issuer has a CPF in place of a CNPJ, and status 110 is read as snDenegado.
std::string ProcNFe(const std::string& chave) {
  return "<nfeProc" + kXmlnsNFe + " versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
         "\" versao=\"4.00\"><ide><dhEmi>2025-02-01T08:00:00-03:00</dhEmi><tpNF>0</tpNF></ide>"
         "<emit><CPF>12345678909</CPF><xNome>Fulano</xNome><IE>ISENTO</IE></emit>"
         "<total><ICMSTot><vNF>99.90</vNF></ICMSTot></total></infNFe></NFe>"
         "<protNFe versao=\"4.00\"><infProt><digVal>dv=</digVal><dhRecbto>2025-02-01T08:01:00-03:00</dhRecbto>"
         "<nProt>135250000000002</nProt><cStat>110</cStat></infProt></protNFe></nfeProc>";
}

// The Id is "ID", the event type, the key and the two-digit sequence. The two protocol numbers
// differ, ending in 01 for the note and in 99 for the event's registration, so a mix-up between
// the groups would show.
std::string ProcEvento(const std::string& chave) {
  return "<procEventoNFe" + kXmlnsNFe + " versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + chave +
         "01\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave +
         "</chNFe><dhEvento>2025-03-11T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
         "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
         "<nProt>135250000000001</nProt><xJust>Erro de digitação no pedido</xJust></detEvento></infEvento></evento>"
         "<retEvento versao=\"1.00\"><infEvento Id=\"ID135250000000099\"><tpAmb>1</tpAmb><verAplic>SP</verAplic>"
         "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>" + chave +
         "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento>"
         "<dhRegEvento>2025-03-11T09:00:05-03:00</dhRegEvento><nProt>135250000000099</nProt></infEvento></retEvento>"
         "</procEventoNFe>";
}

// A summary carries no Id, so the file name has to be put together from the event type, the key
// and the sequence.
std::string ResEvento(const std::string& chave) {
  return "<resEvento" + kXmlnsNFe + " versao=\"1.01\"><cOrgao>91</cOrgao><CNPJ>11222333000181</CNPJ><chNFe>" + chave +
         "</chNFe><dhEvento>2025-04-02T09:00:00-03:00</dhEvento><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
         "<xEvento>Ciencia da Operacao</xEvento><dhRecbto>2025-04-02T09:00:01-03:00</dhRecbto>"
         "<nProt>891250000000001</nProt></resEvento>";
}

class RetDistDFeIntTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The table of converters is global. It is cleared before registering, so leftovers from other
    // tests do not matter, and cleared again in TearDown so that this one does not stay behind.
    LimparStrToTpEventoDFe();
    RegistrarStrToTpEventoDFe(ConversorDistribuicaoNFe, "NFe");
    UsarChaveDeTeste(FPasta);
    FDFe = TZUReDFe::Criar<TComponenteTeste>();
    auto& a = FDFe->Configuracoes().Arquivos();
    a.SetPathSalvar(FPasta.Path("Docs"));
    // Together with SetSepararPorNome this gives paths of the form Docs/name/document/file, which
    // the tests spell out.
    a.SetSepararPorCNPJ(true);
    a.DownloadDFe().SetSepararPorNome(true);
  }
  void TearDown() override { LimparStrToTpEventoDFe(); }

  // Declared before the component, so it is destroyed after it: the folder lasts as long as the
  // object whose settings point into it.
  TTempFolder FPasta;
  std::unique_ptr<TComponenteTeste> FDFe;
};

TEST_F(RetDistDFeIntTest, LoteComTresDocumentosEmOrdem) {
  const std::string k1 = Chave(55, 1), k2 = Chave(55, 2);
  TRetDistDFeInt ret(FDFe.get(), "NFe");
  // Each entry uses another compression format and another kind of document, so one answer covers
  // three ways of unpacking and three readers.
  ret.XmlRetorno = Resposta(DocZip("000000000000001", "resNFe_v1.01.xsd", CompactarGZip(ResNFe(k1))) +
                            DocZip("000000000000002", "procNFe_v4.00.xsd", CompactarZLib(ProcNFe(k2))) +
                            DocZip("000000000000003", "procEventoNFe_v1.00.xsd", CompactarDeflate(ProcEvento(k1))));
  EXPECT_EQ(tarvo::teste::Xmllint(ret.XmlRetorno,
                                    tarvo::teste::SharedPath("schemas/nfe/PL_010_V1.30/retDistDFeInt_v1.01.xsd")),
            0);
  ASSERT_TRUE(ret.LerXml());
  EXPECT_EQ(ret.versao, "1.01");
  EXPECT_EQ(ret.cStat, 138);
  EXPECT_EQ(ret.xMotivo, "Documento localizado");
  EXPECT_EQ(ret.ultNSU, "000000000000003");
  EXPECT_EQ(ret.maxNSU, "000000000000010");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", ret.dhResp), "2025-03-10 10:30:00");
  ASSERT_EQ(ret.docZip.Count(), 3);

  const auto& a = *ret.docZip[0];
  EXPECT_EQ(a.NSU, "000000000000001");
  EXPECT_EQ(a.schema, TSchemaDFe::schresNFe);
  // XML holds the unpacked document with a declaration put in front, while InfZip keeps the base64
  // text as it arrived.
  EXPECT_EQ(a.XML, kDeclaracaoXml + ResNFe(k1));
  EXPECT_EQ(a.InfZip, EncodeBase64(CompactarGZip(ResNFe(k1))));
  EXPECT_EQ(a.resDFe.chDFe, k1);
  // The field keeps the name as sent, with the entity decoded. Only the path is reduced: dots,
  // slashes and the ampersand go and the accent is dropped, and the spaces on both sides of the
  // ampersand remain, giving "Comercio  CiaLtda" with two spaces.
  EXPECT_EQ(a.resDFe.xNome, "../Comércio & Cia/Ltda.");
  EXPECT_EQ(a.resDFe.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(a.resDFe.vNF, Currency::FromString("1234.56"));
  EXPECT_EQ(a.resDFe.cSitDFe, TSituacaoDFe::snCancelado);
  // The company name enters the folder reduced; the file is named by the key only.
  EXPECT_EQ(a.NomeArq, FPasta.Path("Docs/Comercio  CiaLtda/11222333000181/" + k1 + "-resNFe.xml"));

  const auto& b = *ret.docZip[1];
  EXPECT_EQ(b.schema, TSchemaDFe::schprocNFe);
  EXPECT_EQ(b.resDFe.chDFe, k2);
  EXPECT_EQ(b.resDFe.CNPJCPF, "12345678909");
  EXPECT_EQ(b.resDFe.vNF, Currency::FromString("99.90"));
  EXPECT_EQ(b.resDFe.cSitDFe, TSituacaoDFe::snDenegado);
  EXPECT_EQ(b.resDFe.nProt, "135250000000002");
  EXPECT_EQ(b.NomeArq, FPasta.Path("Docs/Fulano/12345678909/" + k2 + "-nfe.xml"));

  const auto& c = *ret.docZip[2];
  EXPECT_EQ(c.schema, TSchemaDFe::schprocEventoNFe);
  EXPECT_EQ(c.procEvento.Id, "ID110111" + k1 + "01");
  EXPECT_EQ(c.procEvento.tpEvento, TZUReTipoEvento::teCancelamento);
  EXPECT_EQ(c.procEvento.nSeqEvento, 1);
  EXPECT_EQ(c.procEvento.detEvento.xJust, "Erro de digitação no pedido");
  EXPECT_EQ(c.procEvento.detEvento.versao, "1.00");
  EXPECT_EQ(c.procEvento.RetinfEvento.cStat, 135);
  EXPECT_EQ(c.procEvento.RetinfEvento.nProt, "135250000000099");
  EXPECT_EQ(c.XML, kDeclaracaoXml + ProcEvento(k1));
  EXPECT_EQ(fs::path(c.NomeArq).filename().string(), "110111" + k1 + "01-procEventoNFe.xml");
  // After the reading, the answer's own XML field holds the last document unpacked, here without
  // the declaration that the item's copy has.
  EXPECT_EQ(ret.XML, ProcEvento(k1));
}

// Each document, and the documents of one answer together, unpack to no more than the limits
// of the settings; an answer beyond them stops there.
TEST_F(RetDistDFeIntTest, LimitesPorDocumentoEPorResposta) {
  // A reference into the component's settings: a limit changed through it applies to the readers
  // that ler creates afterwards.
  auto& d = FDFe->Configuracoes().Arquivos().DownloadDFe();
  EXPECT_EQ(d.LimiteDocumentoMB(), 256);
  EXPECT_EQ(d.LimiteRespostaMB(), 256);
  EXPECT_EQ(d.LimiteRazao(), 100);
  const std::string res = ResNFe(Chave(55, 1));
  // The closing tag "</resNFe>" is 9 characters long, so the comment goes in just before it. The
  // document stays well formed and grows by 700 KiB of text that compresses very well.
  const std::string grande = res.substr(0, res.size() - 9) + "<!--" + std::string(700 * 1024, 'x') + "-->" +
                             res.substr(res.size() - 9);
  std::string erro;
  // Reads an answer with the given number of equal documents, numbered from 1, and returns the
  // result and the count of items. A new object is used each time, and its error text is kept for
  // the checks that follow.
  auto ler = [&](int docs) {
    std::string lote;
    for (int i = 0; i < docs; ++i) lote += DocZip(std::to_string(i + 1), "resNFe_v1.01.xsd", CompactarGZip(grande));
    TRetDistDFeInt ret(FDFe.get(), "NFe");
    ret.XmlRetorno = Resposta(lote);
    bool ok = ret.LerXml();
    erro = ret.Erro;
    return std::make_pair(ok, ret.docZip.Count());
  };
  // The padding packs a thousand to one: past the ratio to the answer's size after the first
  // megabyte, and the refusal says which document and why.
  EXPECT_EQ(ler(2), std::make_pair(false, 2));
  EXPECT_TRUE(erro.starts_with("Documento NSU 2 da resposta recusado: Erro ao descompactar: os documentos da "
                               "resposta passam de 100 vezes o tamanho dela ("))
      << erro;
  EXPECT_EQ(ler(1), std::make_pair(true, 1));
  EXPECT_EQ(erro, "");

  // The bounds in megabytes, the ratio set aside.
  d.SetLimiteRazao(100000);
  EXPECT_EQ(ler(3), std::make_pair(true, 3));

  // Two documents make about 1.4 MB and fit in the 2 MB of the answer; three make 2,150,400 bytes
  // of padding alone, over the 2,097,152 allowed.
  d.SetLimiteDocumentoMB(1);
  d.SetLimiteRespostaMB(2);
  EXPECT_EQ(ler(2), std::make_pair(true, 2));
  EXPECT_FALSE(ler(3).first) << "three documents under the limit of each, over the limit of the answer";
  // The same three documents pass once this limit is raised, which shows that it alone caused the
  // refusal.
  d.SetLimiteRespostaMB(256);
  EXPECT_TRUE(ler(3).first);
  d.SetLimiteDocumentoMB(0);  // at least 1
  EXPECT_EQ(d.LimiteDocumentoMB(), 1);
}

TEST_F(RetDistDFeIntTest, ResumoDeEventoEmArquivoZip) {
  const std::string k = Chave(55, 5);
  TRetDistDFeInt ret(FDFe.get(), "NFe");
  // A zip archive is the fourth container accepted, after the three used in the batch test.
  ret.XmlRetorno = Resposta(DocZip("000000000000007", "resEvento_v1.01.xsd", Zip(ResEvento(k))));
  ASSERT_TRUE(ret.LerXml());
  ASSERT_EQ(ret.docZip.Count(), 1);
  const auto& e = ret.docZip[0]->resEvento;
  EXPECT_EQ(e.tpEvento, TZUReTipoEvento::teManifDestCiencia);
  EXPECT_EQ(e.cOrgao, 91);
  EXPECT_EQ(e.chDFe, k);
  // The summary has no company name, so that folder level is absent. Sequence 1 is written as 01.
  EXPECT_EQ(ret.docZip[0]->NomeArq,
            FPasta.Path("Docs/11222333000181/210210" + k + "01-resEventoNFe.xml"));
}

TEST_F(RetDistDFeIntTest, ChaveInvalidaNaoEntraEmNomeNemPasta) {
  // The last digit is the check digit. Changing it leaves a key of the right length and form that
  // only the calculation can tell is wrong.
  std::string ruim = Chave(55, 3);
  ruim.back() = ruim.back() == '0' ? '1' : '0';  // wrong check digit
  const std::string boa = Chave(55, 4);
  // The two bad keys come first, so the third document also proves that the reading goes on after
  // a refusal.
  WriteTestFile(FPasta.Path("ret.xml"),
                Resposta(DocZip("1", "resNFe_v1.01.xsd", CompactarGZip(ResNFe(ruim))) +
                         DocZip("2", "resNFe_v1.01.xsd", CompactarGZip(ResNFe("../../../etc/passwd"))) +
                         DocZip("3", "resNFe_v1.01.xsd", CompactarGZip(ResNFe(boa)))));
  TRetDistDFeInt ret(FDFe.get(), "");
  // A refused key does not make the whole reading fail: the reason stays in the item's Erro and
  // its file name stays empty.
  ASSERT_TRUE(ret.LerXMLFromFile(FPasta.Path("ret.xml"), "NFe"));
  ASSERT_EQ(ret.docZip.Count(), 3);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ret.docZip[i]->NomeArq, "");
    EXPECT_NE(ret.docZip[i]->Erro.find("chave de acesso ausente ou inválida"), std::string::npos);
  }
  // One log entry for each of the two refused documents.
  EXPECT_EQ(FDFe->Log.size(), 2u);
  // Only the document with a sound key was saved, with the UTF-8 declaration.
  std::vector<std::string> gravados;
  // Looks through the whole Docs tree, since a badly built path could have placed a file in some
  // other subfolder.
  for (const auto& e : fs::recursive_directory_iterator(FPasta.Path("Docs")))
    if (e.is_regular_file()) gravados.push_back(e.path().filename().string());
  EXPECT_EQ(gravados, std::vector<std::string>{boa + "-resNFe.xml"});
  EXPECT_EQ(ReadTestFile(ret.docZip[2]->NomeArq), kDeclaracaoXml + ResNFe(boa));
}

TEST_F(RetDistDFeIntTest, FalhasTerminamALeituraGuardandoOQueFoiLido) {
  const std::string k = Chave(55, 6);
  struct Caso {
    const char* Nome;
    std::string Docs;
    // Number of items left after the failure, counting the entry that failed. In the first case
    // the second of three entries stops the reading, so the count is 2 and the third is not
    // reached.
    int Itens;
  } casos[] = {
      {"schema desconhecido", DocZip("1", "resNFe_v1.01.xsd", CompactarGZip(ResNFe(k))) +
                                  DocZip("2", "resXYZ_v1.00.xsd", CompactarGZip(ResNFe(k))) +
                                  DocZip("3", "resNFe_v1.01.xsd", CompactarGZip(ResNFe(k))),
       2},
      {"base64 danificado", "<docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">@@@</docZip>", 1},
      {"gzip truncado", DocZip("1", "resNFe_v1.01.xsd", CompactarGZip(ResNFe(k)).substr(0, 40)), 1},
      {"documento que não é XML", DocZip("1", "resNFe_v1.01.xsd", CompactarGZip("não é xml")), 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TRetDistDFeInt ret(FDFe.get(), "NFe");
    ret.XmlRetorno = Resposta(c.Docs);
    EXPECT_FALSE(ret.LerXml());
    EXPECT_EQ(ret.docZip.Count(), c.Itens);
    // The fields of the header were read before the batch and survive the failure.
    EXPECT_EQ(ret.cStat, 138);
  }
  TRetDistDFeInt vazio(FDFe.get(), "NFe");
  EXPECT_FALSE(vazio.LerXml());
  // An answer cut off in its first tag does not parse, and that is reported by the result, not by
  // an exception.
  vazio.XmlRetorno = "<retDistDFeInt";
  EXPECT_FALSE(vazio.LerXml());
}

TEST_F(RetDistDFeIntTest, SemLoteMantemALista) {
  TRetDistDFeInt ret(FDFe.get(), "NFe");
  // Placed by hand before the reading. An answer without the batch group must leave the list
  // alone, so this item should still be there.
  ret.docZip.New()->NSU = "antigo";
  ret.XmlRetorno = Resposta("", false);
  EXPECT_TRUE(ret.LerXml());
  ASSERT_EQ(ret.docZip.Count(), 1);
  EXPECT_EQ(ret.docZip[0]->NSU, "antigo");
}

TEST_F(RetDistDFeIntTest, CTeOSProcessado) {
  // Model 67 shares the reader and the "-cte.xml" suffix expected below.
  const std::string k = Chave(67, 9);
  const std::string doc =
      "<cteOSProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTeOS><infCte Id=\"CTe" + k +
      "\" versao=\"4.00\"><ide><dhEmi>2025-03-10T11:00:00-03:00</dhEmi></ide><emit><CNPJ>11222333000181</CNPJ>"
      "<IE>111</IE><xNome>Transportes</xNome></emit><vPrest><vTPrest>9999999999999.99</vTPrest></vPrest></infCte></CTeOS>"
      "<protCTe versao=\"4.00\"><infProt><nProt>135250000000123</nProt><cStat>100</cStat></infProt></protCTe>"
      "</cteOSProc>";
  TRetDistDFeInt ret(FDFe.get(), "CTe");
  ret.XmlRetorno = "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\"><tpAmb>2</tpAmb>"
                   "<cStat>138</cStat><loteDistDFeInt>" +
                   DocZip("5", "procCTeOS_v4.00.xsd", CompactarGZip(doc)) + "</loteDistDFeInt></retDistDFeInt>";
  ASSERT_TRUE(ret.LerXml());
  ASSERT_EQ(ret.docZip.Count(), 1);
  // The summary fields are common to the families: here vNF receives the vTPrest of the transport
  // document and chDFe the key after the "CTe" prefix.
  const auto& r = ret.docZip[0]->resDFe;
  EXPECT_EQ(ret.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.chDFe, k);
  // The largest amount the layout has, read exactly.
  EXPECT_EQ(r.vNF.ToString(4), "9999999999999.9900");
  EXPECT_EQ(r.nProt, "135250000000123");
  EXPECT_EQ(fs::path(ret.docZip[0]->NomeArq).filename().string(), k + "-cte.xml");
}

TEST_F(RetDistDFeIntTest, ArquivoInexistente) {
  TRetDistDFeInt ret(FDFe.get(), "NFe");
  try {
    ret.CarregarArquivo(FPasta.Path("nada.xml"));
    FAIL();
  } catch (const EZUReDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo: " + FPasta.Path("nada.xml") + " não encontrado.");
  }
  // The file mixes both kinds of line break. Loading turns each into a carriage return and line
  // feed and drops the one at the end.
  WriteTestFile(FPasta.Path("linhas.xml"), "<a>\n<b/>\r\n</a>\n");
  ret.CarregarArquivo(FPasta.Path("linhas.xml"));
  EXPECT_EQ(ret.XmlRetorno, "<a>\r\n<b/>\r\n</a>");
}

TEST(CompressaoTest, FormasDeCompactacao) {
  // The four formats must all be recognised from the data itself, since the same call receives
  // each of them. The different ending shows that the text is recovered to its last character.
  std::string texto(5000, 'x');
  texto += "<fim/>";
  EXPECT_EQ(DescompactarDados(CompactarGZip(texto)), texto);
  EXPECT_EQ(DescompactarDados(CompactarZLib(texto)), texto);
  EXPECT_EQ(DescompactarDados(CompactarDeflate(texto)), texto);
  EXPECT_EQ(DescompactarDados(Zip(texto)), texto);
  // A wrong trailer is damaged data.
  std::string gz = CompactarGZip(texto);
  // A gzip stream ends with four bytes of checksum and four of length, so the fifth byte from the
  // end is the last of the checksum. The XOR with a value other than zero always changes it.
  gz[gz.size() - 5] ^= 0x55;
  EXPECT_THROW(DescompactarDados(gz), EZUReException);
  // A bomb stops at the limit.
  EXPECT_THROW(DescompactarDados(CompactarGZip(std::string(1 << 20, '\0')), 1000), EZUReException);
  // Data in none of the known formats raises the exception too; it is not passed through as plain
  // text.
  EXPECT_THROW(DescompactarDados("lixo"), EZUReException);
}

}  // namespace
