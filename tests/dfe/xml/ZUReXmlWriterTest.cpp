/*
 * Checks the XML writer base class: how AddNode and its CNPJ/CPF variants turn typed values into
 * elements, which alerts they leave in ListaDeAlertas, and how a whole signed document is built.
 * Most tests call the node builders directly on a small derived writer and compare the serialised
 * element with the expected text. Alerts pile up in the writer across calls, and their %TAGNIVEL%
 * mark stays unresolved until DefinirRaiz receives the finished tree. A second derived writer
 * covers that step by attaching elements late, dropping one and raising alerts by hand.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/Signature.h"
#include "dfe/xml/XmlTestSupport.h"
#include "dfe/xml/ZUReXmlWriter.h"

using namespace tarvo;
using T = TZUReTipoCampo;

namespace {

class TWriterTeste : public TZUReXmlWriter {
public:
  // Ends a tree built by a test, so that its alerts get their groups.
  void DefinirRaizParaTeste(std::unique_ptr<TZUReXmlNode> raiz) { DefinirRaiz(std::move(raiz)); }

  // Clears the alerts and the document first, so that a second call on the same writer starts
  // afresh and yields the same bytes. The root goes straight to Document().SetRoot, without the
  // DefinirRaiz step that fills in alert groups; the values here are chosen to raise no alert.
  bool GerarXml() override {
    ListaDeAlertas.clear();
    Document().Clear();
    auto raiz = CreateElement("envEvento", "http://www.portalfiscal.inf.br/nfe");
    raiz->SetAttribute("versao", "1.00");
    raiz->AppendChild(AddNode(T::tcInt, "HP03", "idLote", 1, 15, 1, 1));
    TZUReXmlNode* evento = raiz->AddChild("evento");
    evento->SetAttribute("versao", "1.00");
    TZUReXmlNode* inf = evento->AddChild("infEvento");
    inf->SetAttribute("Id", "ID1101113524011122233300018155001000000123100000123401");
    inf->AppendChild(AddNode(T::tcInt, "HP08", "cOrgao", 1, 2, 1, 35));
    inf->AppendChild(AddNodeCNPJCPF("HP10", "HP11", "11.222.333/0001-81"));
    inf->AppendChild(AddNode(T::tcDatHor, "HP13", "dhEvento", 19, 19, 1,
                             Variant::FromDateTime(EncodeDateTime(2024, 1, 2, 10, 11, 12))));
    // The text crosses each default treatment: the accents go, the CRLF becomes ";" and the markup
    // characters are escaped.
    inf->AppendChild(AddNode(T::tcStr, "HP20", "xCorrecao", 15, 1000, 1,
                             "Razão social: A & B Ltda\r\nendereço <correto>", "Correção"));
    // Zero with occurrence 0 makes AddNode return null, and AppendChild has to accept that without
    // adding a child, so vNF never shows in the output.
    inf->AppendChild(AddNode(T::tcDe2, "HP21", "vNF", 1, 13, 0, 0.0));
    TSignature assinatura;
    // The reference is "#" followed by the Id set on infEvento above; the two strings must change
    // together or the signature points at nothing.
    assinatura.URI = "#ID1101113524011122233300018155001000000123100000123401";
    evento->AppendChild(GerarSignature(assinatura));
    Document().SetRoot(std::move(raiz));
    return true;
  }

protected:
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override {
    return std::make_unique<TZUReXmlWriterOptions>();
  }
};

// A writer whose alerts name elements made before they are attached, one of them dropped.
class TWriterNiveis : public TZUReXmlWriter {
public:
  bool GerarXml() override {
    // Without this the second GerarXml call in the test would find ten alerts instead of five.
    ListaDeAlertas.clear();
    Document().Clear();
    auto raiz = CreateElement("envEvento");
    TZUReXmlNode* inf = raiz->AddChild("evento")->AddChild("infEvento");
    // The element is made here, with its "curto" alert (5 characters, minimum 15), but attached
    // only after cOrgao. Its group can therefore be known only once the tree is complete.
    auto correcao = AddNode(T::tcStr, "HP20", "xCorrecao", 15, 1000, 1, "curto", "Correção");
    inf->AppendChild(AddNode(T::tcInt, "HP08", "cOrgao", 1, 2, 1, 35));
    wAlerta("HP08", "cOrgao", "Órgão", "Conteúdo inválido");
    // The returned node is destroyed at the end of this statement, so the alert it raised outlives
    // the element and must end with an empty path.
    AddNode(T::tcStr, "HP99", "descartado", 1, 10, 1, "", "Descartado");
    wAlerta("G1", "grupo", "Grupo", "Limite");
    inf->AppendChild(std::move(correcao));
    raiz->AppendChild(AddNode(T::tcInt, "HP03", "idLote", 1, 15, 1, 1));
    // Hands over the finished tree and resolves the group path of the alerts raised so far. An
    // alert raised after this point, like the next one, gets its path from the tree already in
    // place.
    DefinirRaiz(std::move(raiz));
    wAlerta("HP03", "idLote", "Lote", "Depois da árvore");
    return true;
  }

protected:
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override {
    return std::make_unique<TZUReXmlWriterOptions>();
  }
};

// The node as the writers' document serialises it.
std::string Serializar(TWriterTeste& w, std::unique_ptr<TZUReXmlNode> no) {
  // AddNode returns null when it writes no element; the marker lets the tables expect that as
  // plain text.
  if (!no) return "(nenhum)";
  // The document takes ownership and the previous root is replaced, so one writer can serialise
  // several nodes in turn.
  w.Document().SetRoot(std::move(no));
  std::string xml = w.Document().Xml();
  while (!xml.empty() && xml.back() == '\n') xml.pop_back();
  return xml;
}

// Returns the canonical form (C14N) that xmllint prints for the given text. Its error output is
// merged into the result, so a failure shows up as text in the caller's comparison instead of
// vanishing.
std::string Canonico(const std::string& xml) {
  tarvo::teste::TTempFolder pasta;
  std::string arquivo = pasta.Write("a.xml", xml);
  std::string saida;
  FILE* p = popen(("xmllint --nonet --c14n '" + arquivo + "' 2>&1").c_str(), "r");
  if (!p) return "popen falhou";
  std::array<char, 512> buf;
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  pclose(p);
  return saida;
}

// One row of the AddNode table. Ocorrencias is 1 for a mandatory field and 0 for an optional one
// that vanishes when empty; a negative count suppresses the element even when it has a value. The
// rows are aggregate initialised, so the order of the fields matters.
struct CasoNo {
  const char* Nome;
  T Tipo;
  int Min, Max, Ocorrencias;
  Variant Valor;
  const char* Esperado;
};

}  // namespace

// The other tests lean on these defaults: accents and extra blanks are removed, line breaks become
// ";" and the decimal mark is a point. A changed default would alter their expected texts as well.
TEST(ZUReXmlWriterTest, OpcoesPadrao) {
  TWriterTeste w;
  const auto& o = w.Opcoes();
  EXPECT_EQ(o.DecimalChar, '.');
  EXPECT_FALSE(o.SomenteValidar);
  EXPECT_TRUE(o.RetirarEspacos);
  EXPECT_TRUE(o.RetirarAcentos);
  EXPECT_FALSE(o.IdentarXML);
  EXPECT_FALSE(o.SuprimirDecimais);
  EXPECT_EQ(o.FormatoAlerta, "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  EXPECT_EQ(o.QuebraLinha, ";");
  EXPECT_EQ(w.Document().Root(), nullptr);
  EXPECT_EQ(w.PrefixoPadrao, "");
  EXPECT_EQ(w.ObterNomeArquivo(), "");
}

TEST(ZUReXmlWriterTest, ConteudoPorTipo) {
  // Numeric types are padded with zeros up to the minimum, so "7" with minimum 3 gives 007 and 5
  // with minimum 2 gives 05. Text that is no integer counts as zero: 0 when mandatory, no element
  // when optional. Decimals are rounded to the places of the type, with the half going up here, so
  // 2.25 as tcDe1 gives 2.3. A zero date behaves like a zero number and drops an optional field.
  const CasoNo casos[] = {
      {"str", T::tcStr, 1, 60, 1, "  Ana  ", "<x>Ana</x>"},
      {"str vazio obrigatorio", T::tcStr, 1, 60, 1, "", "<x></x>"},
      {"str vazio opcional", T::tcStr, 1, 60, 0, "", "(nenhum)"},
      {"ocorrencia negativa", T::tcStr, 1, 60, -1, "Ana", "(nenhum)"},
      {"numStr", T::tcNumStr, 3, 3, 1, "7", "<x>007</x>"},
      {"int invalido obrigatorio", T::tcInt, 1, 3, 1, "abc", "<x>0</x>"},
      {"int invalido opcional", T::tcInt, 1, 3, 0, "abc", "(nenhum)"},
      {"int com zeros", T::tcInt, 2, 2, 1, 5, "<x>05</x>"},
      {"de2", T::tcDe2, 1, 13, 1, 1234.5, "<x>1234.50</x>"},
      {"de2 zero opcional", T::tcDe2, 1, 13, 0, 0.0, "(nenhum)"},
      {"de2 zero obrigatorio", T::tcDe2, 1, 13, 1, 0.0, "<x>0.00</x>"},
      {"de1", T::tcDe1, 1, 13, 1, 2.25, "<x>2.3</x>"},
      {"de4 moeda", T::tcDe4, 1, 13, 1, Currency::FromString("12.5"), "<x>12.5000</x>"},
      {"dat", T::tcDat, 10, 10, 1, Variant::FromDateTime(EncodeDate(2024, 1, 2)), "<x>2024-01-02</x>"},
      {"datHor", T::tcDatHor, 19, 19, 1, Variant::FromDateTime(EncodeDateTime(2024, 1, 2, 10, 11, 12)),
       "<x>2024-01-02T10:11:12</x>"},
      {"datHor zero opcional", T::tcDatHor, 19, 19, 0, Variant::FromDateTime(0), "(nenhum)"},
      {"hor", T::tcHor, 8, 8, 1, Variant::FromDateTime(EncodeTime(7, 8, 9)), "<x>07:08:09</x>"},
      {"bool", T::tcBool, 4, 5, 1, true, "<x>true</x>"},
      {"esp", T::tcEsp, 1, 9, 1, "0123", "<x>0123</x>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TWriterTeste w;
    EXPECT_EQ(Serializar(w, w.AddNode(c.Tipo, "X01", "x", c.Min, c.Max, c.Ocorrencias, c.Valor)), c.Esperado);
  }
}

TEST(ZUReXmlWriterTest, Decimais) {
  TWriterTeste w;
  // The limits grow by one for the decimal mark: 14 characters fit max 13.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcDe2, "W16", "vProd", 1, 13, 1, 12345678901.25)),
            "<vProd>12345678901.25</vProd>");
  EXPECT_TRUE(w.ListaDeAlertas.empty());
  // This text has 15 characters against a limit of 13 + 1, so it is reported. The alert quotes the
  // content and keeps %TAGNIVEL%, as no tree has been defined.
  w.AddNode(T::tcDe2, "W16", "vProd", 1, 13, 1, 123456789012.25, "Valor");
  EXPECT_EQ(w.ListaDeAlertas,
            std::vector<std::string>{
                "TAG:%TAGNIVEL% ID:W16/vProd(Valor) - Tamanho maior que o máximo permitido [123456789012.25]."});

  // Decimals are suppressed only when they are all zero: 1234.0 loses them, while 1234.5 keeps
  // both places as 1234.50.
  w.Opcoes().SuprimirDecimais = true;
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcDe2, "", "v", 1, 13, 1, 1234.0)), "<v>1234</v>");
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcDe2, "", "v", 1, 13, 1, 1234.5)), "<v>1234.50</v>");
  w.Opcoes().SuprimirDecimais = false;
  w.Opcoes().DecimalChar = ',';
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcDe3, "", "v", 1, 13, 1, 1.5)), "<v>1,500</v>");
  // Text that is no date is a conversion error and throws, unlike a wrong length, which only
  // leaves an alert.
  EXPECT_THROW(w.AddNode(T::tcDatHor, "", "d", 19, 19, 1, "ontem"), EConvertError);
}

TEST(ZUReXmlWriterTest, TextosDosAlertas) {
  TWriterTeste w;
  std::string longo(61, 'y');
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "C03", "xNome", 1, 60, 1, "", "Razão Social")), "<xNome></xNome>");
  EXPECT_EQ(w.AddNode(T::tcStr, "C03", "xNome", 1, 60, 0, "", "Razão Social"), nullptr);
  // A length alert does not stop the field: all 61 characters are still written.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "C03", "xNome", 1, 60, 1, longo, "Razão Social")),
            "<xNome>" + longo + "</xNome>");
  // A single character below the minimum of 2 leaves no entry in the expected list; the two
  // characters below a minimum of 3 in the next call do.
  w.AddNode(T::tcStr, "C04", "xFant", 2, 60, 1, "A", "Fantasia");
  w.AddNode(T::tcStr, "C04", "xFant", 3, 60, 1, "AB", " Fantasia ");
  // An empty tcEsp is reported as invalid even though it is optional, whereas the empty optional
  // tcStr above stays silent.
  EXPECT_EQ(w.AddNode(T::tcEsp, "C02", "CNPJ", 14, 14, 0, "", "CNPJ"), nullptr);
  // A message made only of blanks adds no alert, so the list ends with the CNPJ entry.
  w.wAlerta("X", "t", "d", "  ");

  const std::vector<std::string> esperados = {
      "TAG:%TAGNIVEL% ID:C03/xNome(Razão Social) - Nenhum valor informado.",
      "TAG:%TAGNIVEL% ID:C03/xNome(Razão Social) - Tamanho maior que o máximo permitido [" + longo + "].",
      "TAG:%TAGNIVEL% ID:C04/xFant(Fantasia) - Tamanho menor que o mínimo permitido [AB].",
      "TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ) - Conteúdo inválido.",
  };
  EXPECT_EQ(w.ListaDeAlertas, esperados);
}

// Blanks around a field's identifier and name go, in the element and in its alert alike; the
// text is trimmed from the value itself, whatever the blanks inside.
TEST(ZUReXmlWriterTest, BrancosEmVoltaDoNomeEDoIdentificador) {
  TWriterTeste w;
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, " C05 ", "\txMun ", 1, 60, 1, "   ", "Município")), "<xMun></xMun>");
  // The value is trimmed before line breaks are replaced, so the trailing CRLF leaves no ";"
  // behind, and the double blank inside shrinks to one.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "C06", " xBairro", 1, 60, 1, std::string("  Sé  Nova \r\n"))),
            "<xBairro>Se Nova</xBairro>");
  // The blanks go before the padding, so " 12 " is filled up to four digits as 0012.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcNumStr, "C07 ", "nro", 4, 4, 1, std::string(" 12 "))), "<nro>0012</nro>");
  EXPECT_EQ(w.ListaDeAlertas,
            std::vector<std::string>{"TAG:%TAGNIVEL% ID:C05/xMun(Município) - Nenhum valor informado."});
}

// An alert carries the groups above the element it names, filled in once the tree is whole;
// an alert on no element of the tree (a group limit, a dropped element) has an empty path.
TEST(ZUReXmlWriterTest, AlertasComOGrupoDoElemento) {
  TWriterNiveis w;
  // The second pass must give the same five alerts. They stand in the order they were raised, not
  // in tree order: xCorrecao comes first although it is attached after cOrgao.
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(w.ListaDeAlertas,
              (std::vector<std::string>{
                  "TAG:<envEvento><evento><infEvento> ID:HP20/xCorrecao(Correção) - Tamanho menor que o mínimo "
                  "permitido [curto].",
                  "TAG:<envEvento><evento><infEvento> ID:HP08/cOrgao(Órgão) - Conteúdo inválido.",
                  "TAG: ID:HP99/descartado(Descartado) - Nenhum valor informado.",
                  "TAG: ID:G1/grupo(Grupo) - Limite.",
                  "TAG:<envEvento> ID:HP03/idLote(Lote) - Depois da árvore."}));
  }
}

// An optional field with nothing in it writes nothing and says nothing, unless its zero text
// does not fit; an alert naming it afterwards names no element, not the field before it.
TEST(ZUReXmlWriterTest, OpcionaisVazios) {
  TWriterTeste w;
  auto raiz = w.CreateElement("raiz");
  // Gives the writer a previously written element, so that the B01 alert below would show the
  // group <raiz> if it were wrongly tied to that one.
  raiz->AppendChild(w.AddNode(T::tcStr, "A01", "a", 1, 60, 1, "escrito"));
  EXPECT_EQ(w.AddNode(T::tcStr, "B01", "b", 1, 60, 0, std::string("   ")), nullptr);
  w.wAlerta("B01", "b", "B", "Depois do vazio");
  EXPECT_EQ(w.AddNode(T::tcDe2, "C01", "c", 1, 15, 0, Currency()), nullptr);
  EXPECT_EQ(w.AddNode(T::tcDe4, "D01", "d", 0, 15, 0, 0.0), nullptr);
  EXPECT_EQ(w.AddNode(T::tcInt, "E01", "e", 1, 3, 0, 0), nullptr);
  // Zero is written as 0.00, four characters against a limit of 2 + 1, so the alert comes even
  // though no element does.
  EXPECT_EQ(w.AddNode(T::tcDe2, "F01", "f", 1, 2, 0, Currency(), "Campo curto"), nullptr);
  // The minimum pads zero to 0000, which is longer than the maximum of 3; integers get no extra
  // character for a decimal mark.
  EXPECT_EQ(w.AddNode(T::tcInt, "G01", "g", 4, 3, 0, 0, "Inteiro curto"), nullptr);
  // Negative zero counts as zero and leaves nothing, not even an alert.
  EXPECT_EQ(w.AddNode(T::tcDe2, "H01", "h", 1, 15, 0, -0.0), nullptr);
  w.DefinirRaizParaTeste(std::move(raiz));
  EXPECT_EQ(w.ListaDeAlertas, (std::vector<std::string>{
                                  "TAG: ID:B01/b(B) - Depois do vazio.",
                                  "TAG: ID:F01/f(Campo curto) - Tamanho maior que o máximo permitido.",
                                  "TAG: ID:G01/g(Inteiro curto) - Tamanho maior que o máximo permitido.",
                              }));
}

// In validation mode the builders return null even for mandatory, valid content, and only the
// alerts tell the outcome. The two come from the empty xNome and from the CNPJ ending in 82, whose
// check digits should be 81.
TEST(ZUReXmlWriterTest, SomenteValidar) {
  TWriterTeste w;
  w.Opcoes().SomenteValidar = true;
  EXPECT_EQ(w.AddNode(T::tcStr, "C03", "xNome", 1, 60, 1, ""), nullptr);
  EXPECT_EQ(w.AddNode(T::tcStr, "C03", "xNome", 1, 60, 1, "Ana"), nullptr);
  EXPECT_EQ(w.AddNodeCNPJCPF("C02", "C02a", "11222333000182"), nullptr);
  EXPECT_EQ(w.ListaDeAlertas.size(), 2u);
}

TEST(ZUReXmlWriterTest, TratamentoDoTexto) {
  TWriterTeste w;
  // CRLF counts as one break and a lone CR as another, so each gives a single ";".
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "", "x", 0, 99, 1, "Linha 1\r\nLinha 2\rLinha 3")),
            "<x>Linha 1;Linha 2;Linha 3</x>");
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "", "x", 0, 99, 1, "Conceição   da  Ação")),
            "<x>Conceicao da Acao</x>");
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "", "x", 0, 99, 1, "A & B <Ltda> \"x\"")),
            "<x>A &amp; B &lt;Ltda&gt; \"x\"</x>");
  // With tcStrOrig and the last argument false, the accents and the final line break survive
  // untouched.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStrOrig, "", "x", 0, 99, 1, "Ação\n", "", false)), "<x>Ação\n</x>");
  // The byte E3 is not valid UTF-8 here, so it is taken as Windows-1252 before its accent is
  // removed.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "", "x", 0, 99, 1, std::string("Jo\xE3o"))), "<x>Joao</x>");
  // The false argument turns escaping off; otherwise the CDATA markers would themselves be written
  // as escaped text.
  EXPECT_EQ(Serializar(w, w.AddNode(T::tcStr, "", "q", 0, 99, 1, "<![CDATA[a < b]]>", "", false)),
            "<q><![CDATA[a < b]]></q>");

  w.Opcoes().RetirarAcentos = false;
  w.Opcoes().RetirarEspacos = false;
  w.Opcoes().QuebraLinha = "\n";
  // With both clean-up options off, only the outer ends are trimmed. The blanks on either side of
  // the break stay, and the break becomes the configured text.
  EXPECT_EQ(w.TratarConteudoXml("  Ação  \r\n  já "), "Ação  \n  já");
  w.Opcoes().QuebraLinha = "|";
  EXPECT_EQ(w.TratarConteudoXml("a\r\nb"), "a|b");
  EXPECT_EQ(w.TratarConteudoXml(" \r\n "), "");
}

TEST(ZUReXmlWriterTest, PrefixoEAtributo) {
  TWriterTeste w;
  w.PrefixoPadrao = "nfe";
  // PrefixoPadrao reaches the elements made by AddNode, but CreateElement is given its prefix and
  // namespace explicitly. The root must declare nfe, or the prefixed children would be namespace
  // errors.
  auto raiz = w.CreateElement("raiz", "http://www.portalfiscal.inf.br/nfe", "nfe");
  // The last argument holds one attribute as name=value. It is split at the first "=", and blanks
  // and quotes around the parts are dropped, so x="a=b" keeps its inner sign. An element without
  // content loses the attribute, and text without "=" adds none.
  raiz->AppendChild(w.AddNode(T::tcStr, "", "a", 0, 9, 1, "1", "", true, "Id=\"NFe1\""));
  raiz->AppendChild(w.AddNode(T::tcStr, "", "b", 0, 9, 1, "2", "", true, " versao = 4.00 "));
  raiz->AppendChild(w.AddNode(T::tcStr, "", "c", 0, 9, 1, "3", "", true, "x=\"a=b\""));
  raiz->AppendChild(w.AddNode(T::tcStr, "", "d", 0, 9, 1, "", "", true, "Id=\"semValor\""));
  raiz->AppendChild(w.AddNode(T::tcStr, "", "e", 0, 9, 1, "5", "", true, "semIgual"));
  std::string xml = Serializar(w, std::move(raiz));
  EXPECT_EQ(xml,
            "<nfe:raiz xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"><nfe:a Id=\"NFe1\">1</nfe:a>"
            "<nfe:b versao=\"4.00\">2</nfe:b><nfe:c x=\"a=b\">3</nfe:c><nfe:d></nfe:d><nfe:e>5</nfe:e></nfe:raiz>");
  EXPECT_EQ(tarvo::teste::Xmllint(xml), 0) << xml;
}

// The element is chosen by length once punctuation is gone: 9 digits become a CPF filled to 11,
// and 12 digits a CNPJ filled to 14. Letters in a CNPJ are kept. Invalid numbers are still
// written, with an alert. With filling off, 13 digits raise two alerts, one for the CNPJ itself
// and one for the CNPJ/CPF pair. An empty mandatory number gives an empty CNPJ element and no
// alert.
TEST(ZUReXmlWriterTest, CNPJouCPF) {
  struct Caso {
    const char* Nome;
    const char* Numero;
    bool Obrigatorio, PreencheZeros;
    const char* Xml;
    std::vector<std::string> Alertas;
  } casos[] = {
      {"cpf de 9 digitos completado", "123456789", true, true, "<CPF>00123456789</CPF>",
       {"TAG:%TAGNIVEL% ID:C02a/CPF(CPF) - Conteúdo inválido."}},
      {"cpf valido", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
      {"12 digitos viram cnpj", "112223330001", true, true, "<CNPJ>00112223330001</CNPJ>",
       {"TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ) - Conteúdo inválido."}},
      {"cnpj valido", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
      {"cnpj alfanumerico", "12.ABC.345/01DE-35", true, true, "<CNPJ>12ABC34501DE35</CNPJ>", {}},
      {"13 sem completar", "1122233300018", true, false, "<CNPJ>1122233300018</CNPJ>",
       {"TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ) - Conteúdo inválido.",
        "TAG:%TAGNIVEL% ID:C02-C02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
      {"vazio obrigatorio", "", true, false, "<CNPJ></CNPJ>", {}},
      {"vazio opcional", "", false, true, "(nenhum)", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TWriterTeste w;
    EXPECT_EQ(Serializar(w, w.AddNodeCNPJCPF("C02", "C02a", c.Numero, c.Obrigatorio, c.PreencheZeros)), c.Xml);
    EXPECT_EQ(w.ListaDeAlertas, c.Alertas);
  }
}

TEST(ZUReXmlWriterTest, CNPJ) {
  TWriterTeste w;
  // With country 4 the number is neither written nor checked, so the mandatory element comes out
  // empty and without an alert. The same field is filled and checked when the country is 1058 or
  // left out.
  EXPECT_EQ(Serializar(w, w.AddNodeCNPJ("E02", "123", 4, true)), "<CNPJ></CNPJ>");
  EXPECT_TRUE(w.ListaDeAlertas.empty());
  EXPECT_EQ(Serializar(w, w.AddNodeCNPJ("C02", "11.222.333/0001-81")), "<CNPJ>11222333000181</CNPJ>");
  EXPECT_EQ(Serializar(w, w.AddNodeCNPJ("C02", "12.ABC.345/01DE-35", 1058, true)), "<CNPJ>12ABC34501DE35</CNPJ>");
  EXPECT_TRUE(w.ListaDeAlertas.empty());
  // The flag first and the country last gives the same field.
  EXPECT_EQ(Serializar(w, w.AddNodeCNPJ("C02", "11222333000182", true, 1058)), "<CNPJ>11222333000182</CNPJ>");
  EXPECT_EQ(w.ListaDeAlertas, std::vector<std::string>{"TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ(MF)) - Conteúdo inválido."});
  // Alerts add up over calls, so the list is emptied before the next exact comparison.
  w.ListaDeAlertas.clear();
  // An empty optional number gives no element for country 1058, yet the invalid content is
  // reported twice, and both entries are expected.
  EXPECT_EQ(w.AddNodeCNPJ("C02", "", 1058, false), nullptr);
  EXPECT_EQ(w.ListaDeAlertas, (std::vector<std::string>{"TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ(MF)) - Conteúdo inválido.",
                                                        "TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ(MF)) - Conteúdo inválido."}));
}

TEST(ZUReXmlWriterTest, GerarSignature) {
  TWriterTeste w;
  // Set to show that the signature ignores it: Signature declares its own default namespace, and
  // its children carry no prefix.
  w.PrefixoPadrao = "nfe";
  TSignature s;
  s.URI = "#NFe1";
  s.DigestValue = "q4Zt3qz6+bG7rZtYlF1mM0yk0k4=";
  std::string xml = Serializar(w, w.GerarSignature(s));
  EXPECT_EQ(xml,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
            "<Reference URI=\"#NFe1\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
            "<DigestValue>q4Zt3qz6+bG7rZtYlF1mM0yk0k4=</DigestValue></Reference></SignedInfo>"
            "<SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate>"
            "</X509Data></KeyInfo></Signature>");
  EXPECT_EQ(tarvo::teste::Xmllint(xml), 0) << xml;

  // The string generator's template is the same element once canonicalised.
  ASSERT_TRUE(s.GerarXML());
  // The two generators may differ in details such as the form of empty elements, so both texts are
  // canonicalised before they are compared.
  std::string canonico = Canonico(xml);
  // Checks that xmllint really produced the element, so that two equal error texts cannot pass as
  // a match.
  EXPECT_EQ(canonico.rfind("<Signature xmlns=", 0), 0u) << canonico;
  EXPECT_EQ(canonico, Canonico(s.Gerador().ArquivoFormatoXML));
}

TEST(ZUReXmlWriterTest, DocumentoCompletoEstavel) {
  TWriterTeste w;
  ASSERT_TRUE(w.GerarXml());
  std::string xml = w.Document().Xml();
  EXPECT_EQ(tarvo::teste::Xmllint(xml), 0) << xml;
  // The document is serialised without an XML declaration.
  EXPECT_EQ(xml.rfind("<?xml", 0), std::string::npos);
  EXPECT_NE(xml.find("<xCorrecao>Razao social: A &amp; B Ltda;endereco &lt;correto&gt;</xCorrecao>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<CNPJ>11222333000181</CNPJ><dhEvento>2024-01-02T10:11:12</dhEvento>"), std::string::npos);
  EXPECT_EQ(xml.find("vNF"), std::string::npos);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(w.ListaDeAlertas.empty()) << w.ListaDeAlertas.front();
  // The same tree gives the same bytes: signatures depend on it.
  ASSERT_TRUE(w.GerarXml());
  EXPECT_EQ(w.Document().Xml(), xml);
}
