/*
 * Drives the text reader TLeitor over small XML strings and checks what comes back. A test puts a
 * document in Arquivo, lets rExtrai cut one group out of it into Grupo, then reads elements of
 * that group with rCampo and attributes with rAtributo. Where extraction is beside the point, a
 * test assigns Grupo directly. Later tests cover the stack of saved groups, loading from a file or
 * stream, reading back what TGerador writes, truncated text, and repeated extraction in any order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;
using T = TZUReTipoCampo;

namespace {

// cStat appears three times with different values, 104 for the batch and 100 and 302 for the two
// protocols, so the value read tells which group the reader was in. The two Id attributes use
// different quote marks, and the second xMotivo carries an escaped ampersand.
const char* RetConsReci =
    "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<tpAmb>2</tpAmb><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
    "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\">"
    "<chNFe>35240111222333000181550010000001231000001234</chNFe>"
    "<dhRecbto>2024-01-02T10:11:12-03:00</dhRecbto><nProt>135240000000001</nProt>"
    "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
    "<protNFe versao=\"4.00\"><infProt Id='ID135240000000002'>"
    "<cStat>302</cStat><xMotivo>Uso Denegado &amp; irregular</xMotivo></infProt></protNFe>"
    "</retConsReciNFe>";

const char* TresItens =
    "<NFe><det nItem=\"1\"><cProd>A</cProd></det><det nItem=\"2\"><cProd>B</cProd></det>"
    "<det nItem=\"3\"><cProd>C</cProd></det><total/></NFe>";

}  // namespace

// rExtrai returns the nth group of a name, start and end tags included, and leaves the same text
// in Grupo, which is what the following rCampo searches.
TEST(LeitorTest, ExtraiGrupoPorOcorrencia) {
  TLeitor l;
  l.Arquivo = TresItens;
  EXPECT_EQ(l.rExtrai(1, "det", "", 2), "<det nItem=\"2\"><cProd>B</cProd></det>");
  EXPECT_EQ(l.Grupo, "<det nItem=\"2\"><cProd>B</cProd></det>");
  EXPECT_EQ(l.rCampo(T::tcStr, "cProd").AsString(), "B");
  // There are three det groups, so the fourth is a miss. A miss returns an empty string and also
  // clears Grupo, so a later rCampo cannot pick up the item found before.
  EXPECT_EQ(l.rExtrai(1, "det", "", 4), "");
  EXPECT_EQ(l.Grupo, "");
  EXPECT_EQ(l.rExtrai(1, "ide"), "");
}

TEST(LeitorTest, ExtraiEmNiveis) {
  TLeitor l;
  l.Arquivo = RetConsReci;
  // Level 1 is cut from Arquivo and level 2 from the group that level 1 found. With the second
  // protNFe selected, the first infProt below it is the denied one, hence 302 and not 100.
  ASSERT_NE(l.rExtrai(1, "protNFe", "", 2), "");
  EXPECT_EQ(l.rExtrai(2, "infProt"),
            "<infProt Id='ID135240000000002'><cStat>302</cStat>"
            "<xMotivo>Uso Denegado &amp; irregular</xMotivo></infProt>");
  EXPECT_EQ(l.rCampo(T::tcInt, "cStat").AsInteger(), 302);
  // rExtrai hands the group back as written, with &amp; still in it. Decoding happens when rCampo
  // reads the element as tcStr.
  EXPECT_EQ(l.rCampo(T::tcStr, "xMotivo").AsString(), "Uso Denegado & irregular");
  EXPECT_EQ(l.rAtributo("Id", "infProt").AsString(), "ID135240000000002");
  // Levels outside 1 to 10 raise EListError, unlike a group that is not found, which gives an
  // empty string.
  EXPECT_THROW(l.rExtrai(0, "x"), EListError);
  EXPECT_THROW(l.rExtrai(11, "x"), EListError);
}

TEST(LeitorTest, CampoPorNomeSemDistinguirCaixa) {
  TLeitor l;
  l.Arquivo = RetConsReci;
  // A level 1 search finds a group at any depth: infProt sits inside protNFe and is still found.
  // Once Grupo is narrowed to it, cStat reads 100, since the batch's 104 lies outside.
  l.rExtrai(1, "infProt");
  EXPECT_EQ(l.rCampo(T::tcInt, "cStat").AsInteger(), 100);
  EXPECT_EQ(l.rCampo(T::tcStr, "cStat").AsString(), "100");
  EXPECT_EQ(l.rCampo(T::tcInt, "CSTAT").AsInteger(), 100);
  // The protocol number has 15 digits and does not fit in 32 bits, so it is read as tcInt64.
  EXPECT_EQ(l.rCampo(T::tcInt64, "nProt").AsInt64(), 135240000000001LL);
  // The -03:00 offset is not applied: the result is the clock time as written, 10:11:12.
  EXPECT_EQ(l.rCampo(T::tcDatHor, "dhRecbto").AsDateTime(), EncodeDateTime(2024, 1, 2, 10, 11, 12));
  EXPECT_EQ(l.rAtributo("Id", "infProt").AsString(), "ID135240000000001");
  // An absent element raises nothing. It reads as the empty value of the type asked for: an empty
  // string, 0 or a zero date.
  EXPECT_EQ(l.rCampo(T::tcStr, "naoExiste").AsString(), "");
  EXPECT_EQ(l.rCampo(T::tcInt, "naoExiste").AsInteger(), 0);
  EXPECT_EQ(l.rCampo(T::tcDat, "naoExiste").AsDateTime(), 0.0);
}

// The third argument of rCampo names a tag where the search stops. nSeq exists only inside
// infEvento, so stopping there gives 0 or an empty string. If the stop tag is not in the group,
// the whole group is searched and nSeq reads 2.
TEST(LeitorTest, TagDeParada) {
  TLeitor l;
  l.Grupo = "<retEvento><cStat>128</cStat><infEvento><cStat>135</cStat><nSeq>2</nSeq></infEvento></retEvento>";
  EXPECT_EQ(l.rCampo(T::tcInt, "cStat", "infEvento").AsInteger(), 128);
  EXPECT_EQ(l.rCampo(T::tcInt, "nSeq", "infEvento").AsInteger(), 0);
  EXPECT_EQ(l.rCampo(T::tcStr, "nSeq", "infEvento").AsString(), "");
  EXPECT_EQ(l.rCampo(T::tcInt, "nSeq", "semEssaTag").AsInteger(), 2);
}

// A start tag may carry attributes and still match by its name. Self-closed elements, with or
// without attributes or a blank before the slash, read as empty text.
TEST(LeitorTest, CampoComAtributos) {
  TLeitor l;
  l.Grupo = "<a><vUnCom moeda=\"BRL\">10.50</vUnCom><vazio x=\"1\"/><vazio2 /><b>2</b></a>";
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "vUnCom").AsDouble(), 10.5);
  EXPECT_EQ(l.rCampo(T::tcStr, "vazio").AsString(), "");
  EXPECT_EQ(l.rCampo(T::tcStr, "vazio2").AsString(), "");
}

TEST(LeitorTest, ConversoesPorTipo) {
  // Each row pairs a field type with the text form it accepts. tcDatHor takes both year-first and
  // day-first dates, even with date and time run together, and takes missing seconds as zero.
  // Empty text gives 0, not an error.
  struct Caso {
    const char* Nome;
    T Tipo;
    const char* Texto;
    TDateTime Esperado;
  } datas[] = {
      {"datHor com fuso", T::tcDatHor, "2024-01-02T10:11:12-03:00", EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"datHor dia primeiro", T::tcDatHor, "02/01/2024 10:11:12", EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"datHor dia primeiro sem separador", T::tcDatHor, "02/01/202410:11:12", EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"datHor sem segundos", T::tcDatHor, "2024-01-02T10:11", EncodeDateTime(2024, 1, 2, 10, 11, 0)},
      {"dat", T::tcDat, "2024-01-02", EncodeDate(2024, 1, 2)},
      {"datCFe", T::tcDatCFe, "20240102", EncodeDate(2024, 1, 2)},
      {"datVcto", T::tcDatVcto, "02/01/2024", EncodeDate(2024, 1, 2)},
      {"datBol", T::tcDatBol, "02012024", EncodeDate(2024, 1, 2)},
      {"datHorCFe", T::tcDatHorCFe, "20240102101112", EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"hor", T::tcHor, "10:11:12", EncodeTime(10, 11, 12)},
      {"horCFe", T::tcHorCFe, "101112", EncodeTime(10, 11, 12)},
      {"vazio", T::tcDat, "", 0},
  };
  // A new reader per row keeps the settings and group of one case out of the next.
  for (const auto& c : datas) {
    SCOPED_TRACE(c.Nome);
    TLeitor l;
    l.Grupo = std::string("<d>") + c.Texto + "</d>";
    EXPECT_DOUBLE_EQ(l.rCampo(c.Tipo, "d").AsDateTime(), c.Esperado);
  }

  TLeitor l;
  l.Grupo = "<d>2024-AB-02</d><n>1.234,56</n><i>-1.000</i><s>5</s><x>abc</x><p>1234.56</p><c>10,5</c>"
            "<e></e><q>1.005</q>";
  // Empty date text reads as 0, but text that is present and malformed raises.
  EXPECT_THROW(l.rCampo(T::tcDat, "d"), EConvertError);
  // Numbers follow the layout's form: a garbled one is refused by name, an empty one is not
  // informed.
  EXPECT_THROW(l.rCampo(T::tcDe2, "n"), EConvertError);
  EXPECT_THROW(l.rCampo(T::tcDe2, "x"), EConvertError);
  EXPECT_THROW(l.rCampo(T::tcDe2, "c"), EConvertError);
  try {
    l.rCampo(T::tcDe2, "n");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    // The message gives the tag name, the kind of value expected and the text exactly as it stood
    // in the XML.
    EXPECT_STREQ(e.what(), "Valor inválido para n (número decimal): 1.234,56");
  }
  // The two decimals of tcDe2 do not round what is read: 1.005 keeps its third decimal.
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "q").AsDouble(), 1.005);
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "p").AsDouble(), 1234.56);
  EXPECT_TRUE(l.rCampo(T::tcDe2, "e").IsEmpty());
  EXPECT_TRUE(l.rCampo(T::tcInt, "e").IsEmpty());
  // An integer is digits alone, as the layouts write it: a sign or a separator is refused.
  EXPECT_THROW(l.rCampo(T::tcInt, "i"), EConvertError);
  // The separator setting swaps which form is valid: with the comma, 10,5 reads as 10.5 and
  // 1234.56, accepted a moment ago, is refused.
  l.SeparadorDecimal = TSeparadorDecimal::sdVirgula;
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "c").AsDouble(), 10.5);
  EXPECT_THROW(l.rCampo(T::tcDe2, "p"), EConvertError);
  l.SeparadorDecimal = TSeparadorDecimal::sdPonto;
  // With FloatIsIntString the text holds digits without a separator, and the type says how many of
  // them are decimals: for tcDe2, 5 is 5/100 = 0.05; for tcDe4, 123456 is 123456/10000 = 12.3456.
  l.FloatIsIntString = true;
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "s").AsDouble(), 0.05);
  l.Grupo = "<v>123456</v>";
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe4, "v").AsDouble(), 12.3456);
}

// Decoding is a single pass: &amp;lt; becomes &lt; and is not decoded again into a tag mark. An
// unknown name, a number beyond the Unicode range and a lone ampersand stay as written. tcEsp
// returns the raw text with no decoding.
TEST(LeitorTest, ReferenciasDecodificadasUmaVez) {
  TLeitor l;
  l.Grupo = "<x>A &amp; B &#227; &#xE7; &Ccedil;&atilde;o &lt;b&gt; &amp;lt; &desconhecido; &#99999999; &</x>";
  EXPECT_EQ(l.rCampo(T::tcStr, "x").AsString(), "A & B ã ç Ção <b> &lt; &desconhecido; &#99999999; &");
  EXPECT_EQ(l.rCampo(T::tcEsp, "x").AsString(),
            "A &amp; B &#227; &#xE7; &Ccedil;&atilde;o &lt;b&gt; &amp;lt; &desconhecido; &#99999999; &");
}

// rCampo has no reading for tcBool, so even a plain true raises. The message shows the tag in
// upper case, followed by its content.
TEST(LeitorTest, TipoNaoLidoLevantaErro) {
  TLeitor l;
  l.Grupo = "<indSinc>true</indSinc>";
  try {
    l.rCampo(T::tcBool, "indSinc");
    FAIL() << "esperava exceção";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Tag <INDSINC> com conteúdo inválido. true");
  }
}

TEST(LeitorTest, Atributos) {
  TLeitor l;
  // The groups are bare start tags, since an attribute is read without needing the end tag. An
  // empty Tag means the first match in the text: with Id on both a and infProt it gives A, while
  // naming infProt gives B. CDATA content is trimmed but its references are left undecoded. An
  // unquoted value, an absent attribute and a blank name all give an empty string.
  struct Caso {
    const char* Grupo;
    const char* Atributo;
    const char* Tag;
    const char* Esperado;
  } casos[] = {
      {"<infProt Id=\"ID1\">", "Id", "infProt", "ID1"},
      {"<infProt Id='ID1'>", "Id", "infProt", "ID1"},
      {"<infProt Id = \"ID1\">", "Id", "infProt", "ID1"},
      {"<infProt Id=\"ID1\">", "Id=", "", "ID1"},
      {"<a Id=\"A\"><infProt Id=\"B\">", "Id", "infProt", "B"},
      {"<a Id=\"A\"><infProt Id=\"B\">", "Id", "", "A"},
      {"<a x=\"R&amp;D &#39;1&#39; &quot;2&quot; &#x41;\">", "x", "", "R&D '1' \"2\" A"},
      {"<a x=\"<![CDATA[ bruto &amp; ]]>\">", "x", "", "bruto &amp;"},
      {"<a x=sem>", "x", "", ""},
      {"<a x=\"\">", "x", "", ""},
      {"<a y=\"1\">", "x", "", ""},
      {"<a y=\"1\">", " ", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Grupo);
    l.Grupo = c.Grupo;
    EXPECT_EQ(l.rAtributo(c.Atributo, c.Tag).AsString(), c.Esperado);
  }
}

TEST(LeitorTest, CNPJouCPF) {
  TLeitor l;
  // A CNPJ holding nothing but blanks counts as absent, so the CPF is returned.
  l.Grupo = "<dest><CNPJ>  </CNPJ><CPF>52998224725</CPF></dest>";
  EXPECT_EQ(l.rCampoCNPJCPF(), "52998224725");
  l.Grupo = "<dest><CNPJ>11222333000181</CNPJ></dest>";
  EXPECT_EQ(l.rCampoCNPJCPF(), "11222333000181");
}

TEST(LeitorTest, PilhaDeGrupos) {
  TLeitor l;
  l.Arquivo = TresItens;
  // With nothing stored, GroupRestore falls back to the whole of Arquivo.
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, TresItens);
  l.rExtrai(1, "det");
  l.GroupStore();
  l.rExtrai(1, "det", "", 3);
  // Passing false brings the stored group back and keeps it on the stack, which is why the call
  // with true can restore it again after Grupo is cleared. That second call removes it, and the
  // next restore finds the stack empty and returns to Arquivo.
  l.GroupRestore(false);
  EXPECT_EQ(l.rCampo(T::tcStr, "cProd").AsString(), "A");
  l.Grupo.clear();
  l.GroupRestore(true);
  EXPECT_EQ(l.rCampo(T::tcStr, "cProd").AsString(), "A");
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, TresItens);
  // PosLast counts from 1, so it is one more than rfind, and 0 means not found.
  EXPECT_EQ(l.PosLast("det", TresItens), std::string(TresItens).rfind("det") + 1);
  EXPECT_EQ(l.PosLast("xyz", TresItens), 0u);
}

TEST(LeitorTest, CarregarArquivo) {
  tarvo::teste::TTempFolder pasta;
  struct Caso {
    // Bytes is the raw file and Esperado the UTF-8 text after loading. Lone CR and lone LF become
    // CRLF, and a last line without a break gains one, but an empty file stays empty. The UTF-16
    // row passes its length, 14, because the bytes contain NULs that would end a C string.
    const char* Nome;
    std::string Bytes;
    std::string Esperado;
  } casos[] = {
      {"utf8 com bom", "\xEF\xBB\xBF<a>Ação</a>\n<b/>", "<a>Ação</a>\r\n<b/>\r\n"},
      {"windows-1252", "<a>A\xE7\xE3o</a>\r\n", "<a>Ação</a>\r\n"},
      {"utf16le", std::string("\xFF\xFE<\0a\0>\0\xE7\0\r\0\n\0", 14), "<a>ç\r\n"},
      {"quebras mistas", "a\rb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"vazio", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(pasta.Write("a.xml", c.Bytes)));
    EXPECT_EQ(l.Arquivo, c.Esperado);
  }
  TLeitor l;
  // A missing file raises instead of returning false.
  EXPECT_THROW(l.CarregarArquivo(pasta.Path("nada.xml")), EZUReException);
  // The stream overload leaves the text as it came: no final line break is added.
  std::istringstream in("<x>1</x>");
  EXPECT_TRUE(l.CarregarArquivo(in));
  EXPECT_EQ(l.Arquivo, "<x>1</x>");
}

TEST(LeitorTest, LeOQueOGeradorEscreve) {
  TGerador g;
  g.wGrupo("evento versao=\"1.00\"");
  g.wGrupo("infEvento Id=\"ID1101113524\"");
  // The accent is lost on the writing side, since tcStr reading keeps accents; hence Razao in the
  // expectation. The ampersand and angle brackets are escaped by the writer and decoded by the
  // reader, so they survive the round trip.
  g.wCampo(T::tcStr, "", "xCorrecao", 15, 1000, 1, "Razão: A & B <Ltda>");
  g.wCampo(T::tcDatHor, "", "dhEvento", 19, 19, 1, Variant::FromDateTime(EncodeDateTime(2024, 3, 4, 5, 6, 7)));
  g.wCampo(T::tcDe2, "", "vNF", 1, 15, 1, 99.9);
  g.wGrupo("/infEvento");
  g.wGrupo("/evento");

  TLeitor l;
  l.Arquivo = g.ArquivoFormatoXML;
  l.rExtrai(1, "infEvento");
  EXPECT_EQ(l.rCampo(T::tcStr, "xCorrecao").AsString(), "Razao: A & B <Ltda>");
  EXPECT_EQ(l.rCampo(T::tcDatHor, "dhEvento").AsDateTime(), EncodeDateTime(2024, 3, 4, 5, 6, 7));
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "vNF").AsDouble(), 99.9);
  EXPECT_EQ(l.rAtributo("Id", "infEvento").AsString(), "ID1101113524");
}

TEST(LeitorTest, TextoTruncadoLeComoVazio) {
  TLeitor l;
  // The text breaks off inside xMotivo, so neither group has its end tag and rExtrai finds
  // nothing. Elements closed before the cut are still readable: cStat gives 135, while the
  // unfinished xMotivo gives an empty string.
  l.Arquivo = "<retEvento><infEvento Id=\"ID1\"><cStat>135</cStat><xMotivo>Evento regis";
  EXPECT_EQ(l.rExtrai(1, "infEvento"), "");
  EXPECT_EQ(l.rExtrai(1, "retEvento"), "");
  // The failed extractions left Grupo empty, so the text is assigned directly.
  l.Grupo = l.Arquivo;
  EXPECT_EQ(l.rCampo(T::tcInt, "cStat").AsInteger(), 135);
  EXPECT_EQ(l.rCampo(T::tcStr, "xMotivo").AsString(), "");
  EXPECT_EQ(l.rAtributo("Id", "infEvento").AsString(), "ID1");
  // Here the cut falls inside the attribute value, and without its closing quote the value reads
  // as empty.
  l.Grupo = "<infEvento Id=\"ID1";
  EXPECT_EQ(l.rAtributo("Id", "infEvento").AsString(), "");
  l.Grupo = "<a><b>1</a>";
  EXPECT_EQ(l.rCampo(T::tcStr, "b").AsString(), "");
  l.Grupo = "";
  EXPECT_EQ(l.rCampo(T::tcDatHor, "x").AsDateTime(), 0.0);
}

// Items read in order resume where the last one stopped; in any other order, or once the text
// under them changed, they are the same groups a fresh reader finds.
TEST(LeitorTest, ItensEmQualquerOrdemSaoOsDoTexto) {
  // The mark makes items of two batches differ, so a group left over from an earlier text would
  // show in the comparison.
  auto lote = [](const std::string& marca, int n) {
    std::string s = "<retConsReciNFe>";
    for (int i = 1; i <= n; ++i)
      s += "<protNFe><infProt><nProt>" + marca + std::to_string(i) + "</nProt></infProt></protNFe>";
    return s + "</retConsReciNFe>";
  };
  auto fresco = [](const std::string& arquivo, int item) {
    TLeitor l;
    l.Arquivo = arquivo;
    return l.rExtrai(1, "protNFe", "", item);
  };
  TLeitor l;
  l.Arquivo = lote("a", 5);
  // The order runs past the end of the five items (6 and 7), then goes back, repeats one and
  // jumps, so a remembered position must not spoil a later request, even after a miss.
  const int ordem[] = {1, 2, 3, 4, 5, 6, 7, 3, 2, 4, 4, 5, 1, 5};
  for (int item : ordem) {
    SCOPED_TRACE(item);
    EXPECT_EQ(l.rExtrai(1, "protNFe", "", item), fresco(l.Arquivo, item));
  }
  // Leaves the reader placed inside the first batch before the text is swapped. Item 3 must then
  // come from the new batch, and item 4 must be missing although the old batch had five.
  l.rExtrai(1, "protNFe", "", 2);
  l.Arquivo = lote("b", 3);
  EXPECT_EQ(l.rExtrai(1, "protNFe", "", 3), fresco(l.Arquivo, 3));
  EXPECT_EQ(l.rExtrai(1, "protNFe", "", 4), "");

  // A level under another: its text changes with every group of the level above.
  l.Arquivo = "<r><g><i>1</i><i>2</i></g><g><i>3</i><i>4</i><i>5</i></g></r>";
  std::vector<std::string> lidos;
  // The inner loop ends on a miss, which empties Grupo, yet the outer loop goes on because level 1
  // is searched in Arquivo. Level 2 must start afresh in the second g, whose first i is 3.
  for (int g = 1; !l.rExtrai(1, "g", "", g).empty(); ++g)
    for (int i = 1; !l.rExtrai(2, "i", "", i).empty(); ++i) lidos.push_back(l.rCampo(T::tcStr, "i").AsString());
  EXPECT_EQ(lidos, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}
