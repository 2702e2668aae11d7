/*
 * Checks the XML, the alerts and the text records that TGerador builds from calls to wGrupo,
 * wCampo and the CNPJ/CPF methods. The calls append to ArquivoFormatoXML and ListaDeAlertas, so
 * tests use a new generator or clear the buffers before checking another result. Options are set
 * before the writes they affect, and groups are opened and closed by the caller with matching
 * texts. A value that breaks a limit generally yields an alert while writing goes on, but an
 * unconvertible date or boolean throws.
 */
#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;
using T = TZUReTipoCampo;

namespace {

// Its six parts all differ, so swapping day and month, or minutes and seconds, changes the
// expected text.
const TDateTime DataHora = EncodeDateTime(2024, 1, 2, 10, 11, 12);

struct CasoCampo {
  const char* Nome;
  T Tipo;
  // Ocorrencias decides what happens to an empty or zero value: 1 still writes the element, 0
  // drops it. A negative count writes nothing even for a filled value, as the last case shows.
  int Min, Max, Ocorrencias;
  Variant Valor;
  bool Parse;
  const char* Esperado;
};

}  // namespace

// Min doubles as a padding width for numbers: "12" with 4 gives 0012, and 1.5 as tcDe2 with 6
// gives 0001.50, six digits with the point not counted. Time fields judge zero by the time part
// alone, so a date at midnight is dropped when optional. An unreadable integer or decimal becomes
// zero instead of failing.
TEST(GeradorTest, FormataCadaTipoDeCampo) {
  const CasoCampo casos[] = {
      {"str aparado", T::tcStr, 1, 60, 1, "  Ana  ", true, "<x>Ana</x>"},
      {"strOrig sem aparar", T::tcStrOrig, 1, 60, 1, " Ana ", false, "<x> Ana </x>"},
      {"numStr com zeros", T::tcNumStr, 4, 4, 1, "12", true, "<x>0012</x>"},
      {"int com zeros", T::tcInt, 3, 3, 1, 7, true, "<x>007</x>"},
      {"int invalido obrigatorio", T::tcInt, 1, 3, 1, "abc", true, "<x>0</x>"},
      {"int zero opcional", T::tcInt, 1, 3, 0, 0, true, ""},
      {"int64", T::tcInt64, 1, 12, 1, 9000000000LL, true, "<x>9000000000</x>"},
      {"esp", T::tcEsp, 1, 5, 1, "123", true, "<x>123</x>"},
      {"de2", T::tcDe2, 1, 13, 1, 1234.5, true, "<x>1234.50</x>"},
      {"de2 moeda", T::tcDe2, 1, 13, 1, Currency::FromString("1234.5"), true, "<x>1234.50</x>"},
      {"de2 negativo", T::tcDe2, 1, 13, 1, -2.5, true, "<x>-2.50</x>"},
      {"de2 zero opcional", T::tcDe2, 1, 13, 0, 0.0, true, ""},
      {"de2 zero obrigatorio", T::tcDe2, 1, 13, 1, 0.0, true, "<x>0.00</x>"},
      {"de3 invalido", T::tcDe3, 1, 13, 1, "x", true, "<x>0.00</x>"},
      {"de4 texto com virgula", T::tcDe4, 1, 13, 1, "2,5", true, "<x>2.5000</x>"},
      {"de7", T::tcDe7, 1, 13, 1, 0.1234567, true, "<x>0.1234567</x>"},
      {"de10", T::tcDe10, 1, 20, 1, 1.5, true, "<x>1.5000000000</x>"},
      {"de2 com zeros", T::tcDe2, 6, 13, 1, 1.5, true, "<x>0001.50</x>"},
      {"dat", T::tcDat, 10, 10, 1, Variant::FromDateTime(DataHora), true, "<x>2024-01-02</x>"},
      {"dat zero", T::tcDat, 10, 10, 1, Variant::FromDateTime(0), true, "<x/>"},
      {"datCFe", T::tcDatCFe, 8, 8, 1, Variant::FromDateTime(DataHora), true, "<x>20240102</x>"},
      {"datVcto", T::tcDatVcto, 10, 10, 1, Variant::FromDateTime(DataHora), true, "<x>02/01/2024</x>"},
      {"datHor", T::tcDatHor, 19, 19, 1, Variant::FromDateTime(DataHora), true, "<x>2024-01-02T10:11:12</x>"},
      {"datHorCFe", T::tcDatHorCFe, 14, 14, 1, Variant::FromDateTime(DataHora), true, "<x>20240102101112</x>"},
      {"hor", T::tcHor, 8, 8, 1, Variant::FromDateTime(DataHora), true, "<x>10:11:12</x>"},
      {"horCFe", T::tcHorCFe, 6, 6, 1, Variant::FromDateTime(DataHora), true, "<x>101112</x>"},
      {"hor zero opcional", T::tcHor, 8, 8, 0, Variant::FromDateTime(EncodeDate(2024, 1, 2)), true, ""},
      {"boolStr", T::tcBoolStr, 4, 5, 1, true, true, "<x>true</x>"},
      {"bool", T::tcBool, 4, 5, 1, false, true, "<x>false</x>"},
      {"ocorrencia negativa", T::tcStr, 1, 60, -1, "Ana", true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // A new generator for each case is needed because wCampo appends to the XML already there.
    TGerador g;
    g.wCampo(c.Tipo, "X01", "x", c.Min, c.Max, c.Ocorrencias, c.Valor, "", c.Parse);
    EXPECT_EQ(g.ArquivoFormatoXML, c.Esperado);
  }
}

TEST(GeradorTest, OpcoesDeDecimais) {
  TGerador g;
  g.Opcoes().DecimalChar = ',';
  g.wCampo(T::tcDe2, "", "v", 1, 13, 1, 1234.5);
  EXPECT_EQ(g.ArquivoFormatoXML, "<v>1234,50</v>");

  // Only decimals that are all zero are suppressed: 1234.0 becomes 1234, while 1234.5 keeps both
  // places as 1234.50.
  TGerador s;
  s.Opcoes().SuprimirDecimais = true;
  s.wCampo(T::tcDe2, "", "v", 1, 13, 1, 1234.0);
  s.wCampo(T::tcDe2, "", "v", 1, 13, 1, 1234.5);
  EXPECT_EQ(s.ArquivoFormatoXML, "<v>1234</v><v>1234.50</v>");
}

// Dates and booleans have no fallback value, unlike the invalid numbers above that are written as
// zero, so the conversion error reaches the caller.
TEST(GeradorTest, DataInvalidaLevantaErroDeConversao) {
  TGerador g;
  EXPECT_THROW(g.wCampo(T::tcDat, "", "d", 10, 10, 1, "amanhã"), EConvertError);
  EXPECT_THROW(g.wCampo(T::tcBoolStr, "", "b", 4, 5, 1, "talvez"), EConvertError);
}

// With a minimum of 0, an empty required value is acceptable: the element is written with its
// attribute and no alert is raised. TagVaziaNoFormatoResumido only switches between the short form
// and an open and close pair.
TEST(GeradorTest, CampoVazioObrigatorio) {
  TGerador g;
  g.wCampo(T::tcStr, "A01", "x", 0, 10, 1, "", "", true, "Id=\"1\"");
  EXPECT_EQ(g.ArquivoFormatoXML, "<x Id=\"1\"/>");
  g.ArquivoFormatoXML.clear();
  g.Opcoes().TagVaziaNoFormatoResumido = false;
  g.wCampo(T::tcStr, "A01", "x", 0, 10, 1, "", "", true, "Id=\"1\"");
  EXPECT_EQ(g.ArquivoFormatoXML, "<x Id=\"1\"></x>");
  EXPECT_TRUE(g.ListaDeAlertas.empty());
}

// Seven fields give five alerts. The empty optional name passes silently, and the two-character
// name meets its minimum of 2 exactly. The comparison covers the order of the alerts as well as
// their texts.
TEST(GeradorTest, TextosDosAlertas) {
  TGerador g;
  g.wGrupo("emit");
  g.wCampo(T::tcStr, "C03", "xNome", 1, 60, 1, "", "Razão Social");
  g.wCampo(T::tcStr, "C03", "xNome", 1, 60, 0, "", "Razão Social");
  // The trailing blank in the description is on purpose: the expected alert shows it trimmed
  // inside the parentheses.
  g.wCampo(T::tcStr, "C03", "xNome", 2, 60, 1, "A", "Razão Social ");
  std::string longo(61, 'z');
  g.wCampo(T::tcStr, "C03", "xNome", 2, 60, 1, longo, "Razão Social");
  // The alert quotes the value as given, 12345.6, while the element carries the formatted
  // 12345.60.
  g.wCampo(T::tcDe2, "W16", "vProd", 1, 5, 1, 12345.6, "Valor");
  // An empty tcEsp field raises an alert even when optional, though no element is written for it.
  g.wCampo(T::tcEsp, "C02", "CNPJ", 14, 14, 0, "", "CNPJ");
  g.wCampo(T::tcStr, "C03", "xNome", 2, 60, 1, "AB", "Razão Social");
  g.wGrupo("/emit");

  const std::vector<std::string> esperados = {
      "TAG:<emit> ID:C03/xNome(Razão Social) - Nenhum valor informado.",
      "TAG:<emit> ID:C03/xNome(Razão Social) - Tamanho menor que o mínimo permitido [A].",
      "TAG:<emit> ID:C03/xNome(Razão Social) - Tamanho maior que o máximo permitido [" + longo + "].",
      "TAG:<emit> ID:W16/vProd(Valor) - Tamanho maior que o máximo permitido [12345.6].",
      "TAG:<emit> ID:C02/CNPJ(CNPJ) - Conteúdo inválido.",
  };
  EXPECT_EQ(g.ListaDeAlertas, esperados);
  // Violations never stop the writing: the long value is written in full.
  EXPECT_EQ(g.ArquivoFormatoXML, "<emit><xNome/><xNome>A</xNome><xNome>" + longo +
                                     "</xNome><vProd>12345.60</vProd><xNome>AB</xNome></emit>");

  g.ListaDeAlertas.clear();
  // The format is a template whose marks are replaced by the parts of the alert; parts it doesn't
  // mention are left out. A message of blanks adds no alert, so two calls leave one entry.
  g.Opcoes().FormatoAlerta = "%ID%: %MSG%";
  g.wAlerta("X", "t", "d", "   ");
  g.wAlerta("X", "t", "d", "falhou");
  EXPECT_EQ(g.ListaDeAlertas, std::vector<std::string>{"X: falhou"});
}

// The empty required name is reported and the valid one is not, which gives one alert, and neither
// reaches the XML.
TEST(GeradorTest, SomenteValidarColetaAlertasSemEscrever) {
  TGerador g;
  g.Opcoes().SomenteValidar = true;
  g.wCampo(T::tcStr, "C03", "xNome", 1, 60, 1, "");
  g.wCampo(T::tcStr, "C03", "xNome", 1, 60, 1, "Ana");
  EXPECT_EQ(g.ArquivoFormatoXML, "");
  EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
}

TEST(GeradorTest, TratamentoDoTextoAnalisado) {
  TGerador g;
  g.wGrupo("r");
  g.wCampo(T::tcStr, "", "a", 0, 99, 1, "A & B <Ltda> \"x\" 'y'");
  // Passing false for the analysis keeps text that is already escaped from being escaped again, so
  // &amp; doesn't turn into &amp;amp;.
  g.wCampo(T::tcStr, "", "b", 0, 99, 1, "A &amp; B", "", false);
  // By default CRLF, a lone CR and a lone LF are each removed with nothing in their place, which
  // joins the lines.
  g.wCampo(T::tcStr, "", "c", 0, 99, 1, "Linha 1\r\nLinha 2\rLinha 3\nfim");
  g.wCampo(T::tcStr, "", "d", 0, 99, 1, "Ação   de  Conceição\tª");
  // A control character inside the text becomes a blank, and one at the end leaves nothing behind.
  g.wCampo(T::tcStr, "", "e", 0, 99, 1, "A\bB\x01");
  g.wGrupo("/r");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<r><a>A &amp; B &lt;Ltda&gt; &quot;x&quot; &#39;y&#39;</a>"
            "<b>A &amp; B</b>"
            "<c>Linha 1Linha 2Linha 3fim</c>"
            "<d>Acao de Conceicao</d>"
            "<e>A B</e></r>");
  EXPECT_EQ(tarvo::teste::Xmllint(g.ArquivoFormatoXML), 0) << g.ArquivoFormatoXML;

  TGerador q;
  // QuebraLinha replaces the CRLF pair as one break, giving a single semicolon. With the other two
  // options off, the accents and the double blank survive.
  q.Opcoes().QuebraLinha = ";";
  q.Opcoes().RetirarAcentos = false;
  q.Opcoes().RetirarEspacos = false;
  q.wCampo(T::tcStr, "", "c", 0, 99, 1, "Ação\r\nfeita  já");
  // Text that is not UTF-8 is read as Windows-1252.
  q.wCampo(T::tcStr, "", "w", 0, 99, 1, std::string("Jo\xE3o"));
  EXPECT_EQ(q.ArquivoFormatoXML, "<c>Ação;feita  já</c><w>João</w>");
}

// TagNivel joins the opening texts of the groups still open, attributes included, and this is the
// path that alerts show after TAG.
TEST(GeradorTest, NivelDosGruposNosAlertas) {
  TGerador g;
  g.wGrupo("evento versao=\"1.00\"");
  g.wGrupo("infEvento Id=\"ID1\"");
  g.wGrupo("detEvento");
  EXPECT_EQ(g.TagNivel(), "<evento versao=\"1.00\"><infEvento Id=\"ID1\"><detEvento>");
  g.wGrupo("/detEvento");
  g.wGrupo("/infEvento");
  // Opened with an attribute, so the closing text does not find it.
  EXPECT_EQ(g.TagNivel(), "<evento versao=\"1.00\"><infEvento Id=\"ID1\">");

  TGerador n;
  n.wGrupo("NFe");
  n.wGrupo("ide");
  n.wGrupo("/ide");
  n.wGrupo("det nItem=\"1\"");
  n.wGrupo("prod");
  // The trailing slash makes this an empty element that is already closed, so it adds no level.
  n.wGrupo("CanonicalizationMethod Algorithm=\"x\"/");
  EXPECT_EQ(n.TagNivel(), "<NFe><det nItem=\"1\"><prod>");
  n.wGrupo("/prod");
  // Here the closing text does remove a group opened with an attribute, unlike infEvento above.
  n.wGrupo("/det");
  EXPECT_EQ(n.TagNivel(), "<NFe>");
  // Names are listed between bars; a listed group adds no level to the path.
  n.IgnorarTagNivel = "|infAdic|";
  n.wGrupo("infAdic");
  EXPECT_EQ(n.TagNivel(), "<NFe>");
  EXPECT_EQ(n.IDNivel(), "");
  // The group's ID comes back in upper case, w01 as W01, and is empty before that because the
  // earlier groups passed none.
  n.wGrupo("total", "w01");
  EXPECT_EQ(n.IDNivel(), "W01");
}

// The indent is TamanhoIdentacao blanks for each open group, so cOrgao inside two groups gets 2 x
// 2 = 4. Each line ends in CRLF, including the last.
TEST(GeradorTest, Identacao) {
  TGerador g;
  g.Opcoes().IdentarXML = true;
  g.Opcoes().TamanhoIdentacao = 2;
  g.wGrupo("evento");
  g.wGrupo("infEvento Id=\"ID1\"");
  g.wCampo(T::tcInt, "", "cOrgao", 2, 2, 1, 35);
  g.wCampo(T::tcStr, "", "vazio", 0, 2, 1, "");
  g.wGrupo("/infEvento");
  g.wGrupo("/evento");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<evento>\r\n"
            "  <infEvento Id=\"ID1\">\r\n"
            "    <cOrgao>35</cOrgao>\r\n"
            "    <vazio/>\r\n"
            "  </infEvento>\r\n"
            "</evento>\r\n");
  EXPECT_EQ(tarvo::teste::Xmllint(g.ArquivoFormatoXML), 0) << g.ArquivoFormatoXML;
}

// The prefix carries its own colon and goes on opening tags, closing tags and fields alike. The
// namespace declaration isn't generated: the caller puts it in the group's text.
TEST(GeradorTest, Prefixo) {
  TGerador g;
  g.Prefixo = "ns:";
  g.wGrupo("a xmlns:ns=\"urn:x\"");
  g.wCampo(T::tcStr, "", "b", 0, 9, 1, "1");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML, "<ns:a xmlns:ns=\"urn:x\"><ns:b>1</ns:b></ns:a>");
  EXPECT_EQ(tarvo::teste::Xmllint(g.ArquivoFormatoXML), 0) << g.ArquivoFormatoXML;
}

// Punctuation is removed first, then the length picks the element: 14 characters give CNPJ and 11
// give CPF. Filling with zeros turns the nine digits 123456789 into 00123456789, a CPF. Thirteen
// digits without filling are written as CNPJ with two alerts, one for the number and one for the
// pair. A wrong check digit, as in the ending 82 instead of 81, is reported but still written.
TEST(GeradorTest, CampoCNPJCPF) {
  struct Caso {
    const char* Nome;
    const char* Numero;
    bool Obrigatorio, PreencheZeros;
    const char* Xml;
    std::vector<std::string> Alertas;
  } casos[] = {
      {"cnpj valido", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
      {"cpf valido", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
      {"cnpj com digito errado", "11222333000182", true, true, "<CNPJ>11222333000182</CNPJ>",
       {"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido."}},
      {"13 digitos", "1122233300018", true, false, "<CNPJ>1122233300018</CNPJ>",
       {"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido.", "TAG: ID:C02-C02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
      {"cpf curto completado", "123456789", true, true, "<CPF>00123456789</CPF>",
       {"TAG: ID:C02a/CPF(CPF) - Conteúdo inválido."}},
      {"cnpj alfanumerico", "12.ABC.345/01DE-35", true, true, "<CNPJ>12ABC34501DE35</CNPJ>", {}},
      {"vazio opcional", "", false, true, "", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TGerador g;
    g.wCampoCNPJCPF("C02", "C02a", c.Numero, c.Obrigatorio, c.PreencheZeros);
    EXPECT_EQ(g.ArquivoFormatoXML, c.Xml);
    EXPECT_EQ(g.ListaDeAlertas, c.Alertas);
  }
}

// An empty number with 4 as the third argument gives an empty element and no alert. The one alert
// comes from the CPF ending in 24, whose valid ending is 25, and it doesn't stop the number from
// being written.
TEST(GeradorTest, CampoCNPJeCPF) {
  TGerador g;
  g.wCampoCNPJ("E02", "", 4, true);
  g.wCampoCPF("E03", "", 4, true);
  g.wCampoCNPJ("C02", "11.222.333/0001-81", 1058, true);
  g.wCampoCPF("C02a", "52998224724", 1058, true);
  g.wCampoCNPJ("C02", "12.ABC.345/01DE-35", 1058, true);
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<CNPJ/><CPF/><CNPJ>11222333000181</CNPJ><CPF>52998224724</CPF><CNPJ>12ABC34501DE35</CNPJ>");
  EXPECT_EQ(g.ListaDeAlertas, std::vector<std::string>{"TAG: ID:C02a/CPF(CPF) - Conteúdo inválido."});
}

TEST(GeradorTest, LayoutTexto) {
  TGerador g;
  // Each layout line is chosen by the ID passed to wGrupo or wCampo, and the bytes C2 A8 mark
  // where a named value goes. The version is taken from the group's attribute text and cUF from
  // the field; cNF is never written, so its column stays empty. Records end in a lone CR.
  g.LayoutArquivoTXT = {"<A01>A|versao\xC2\xA8|Id\xC2\xA8", "<B01>B|cUF\xC2\xA8|cNF\xC2\xA8"};
  g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"", "A01");
  g.wGrupo("ide", "B01");
  g.wCampo(T::tcInt, "B02", "cUF", 2, 2, 1, 35);
  g.gtAjustarRegistros("1");
  EXPECT_EQ(g.ArquivoFormatoTXT, "A|4.00|\rB|35|\r");
}

TEST(GeradorTest, SalvarArquivo) {
  TGerador g;
  g.wGrupo("a");
  g.wCampo(T::tcStr, "", "b", 0, 9, 1, "Ação");
  g.wGrupo("/a");
  tarvo::teste::TTempFolder pasta;
  EXPECT_TRUE(g.SalvarArquivo(pasta.Path("a.xml")));
  // The saved file has a CRLF after the last tag that ArquivoFormatoXML itself doesn't hold
  // without indentation.
  EXPECT_EQ(tarvo::teste::ReadFile(pasta.Path("a.xml")), "<a><b>Acao</b></a>\r\n");
  // A path that can't be created raises an exception, so callers can't rely on the boolean result
  // alone to detect failure.
  EXPECT_THROW(g.SalvarArquivo("/nao/existe/arquivo.xml"), EZUReException);
}
