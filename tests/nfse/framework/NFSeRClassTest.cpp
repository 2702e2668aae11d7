/*
 * Tests the base that note readers derive from: normalising codes, rates and raw XML, telling a
 * note from an RPS, and filling a TNFSe from XML or from item lists embedded in a description.
 * Small subclasses expose its protected steps or record which hook ran. The fixture holds one
 * provider and one note; a reader made by TNFSeRClass::Criar gets its settings through the
 * provider and writes to whatever note its NFSe pointer names, so the tests see to that pointer
 * before reading. One test feeds the reader descriptions built by the writer base, which ties the
 * two formats together.
 */
#include "nfse/framework/NFSeRClass.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "dfe/base/Exceptions.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/ZUReNFSeException.h"

namespace tarvo::nfse::teste {

namespace {

// The base with its protected steps reachable, and the smallest family reader on them.
class TLeitor : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
  using TNFSeRClass::LerItensDiscriminacao;
  using TNFSeRClass::NormatizarAliquota;
  using TNFSeRClass::NormatizarXml;
  using TNFSeRClass::ObterNomeMunicipioUF;
  using TNFSeRClass::VerificarXmlNFSe;

  // PrepararLeitura has to come first: it raises when no text was set, clears the note and settles
  // tpXML, so a field filled before it would be lost.
  bool LerXml() override {
    const TZUReXmlNode* raiz = PrepararLeitura();
    NFSe->Servico.Discriminacao = ObterTextoFilho(raiz, "Discriminacao");
    NFSe->OutrasInformacoes = ObterTextoFilho(raiz, "OutrasInformacoes");
    // Works on the description just stored and appends what it finds to the same note's
    // ItemServico.
    LerItensDiscriminacao(NFSe->Servico.Discriminacao);
    // Looks for an address in OutrasInformacoes, so it must follow that field's assignment.
    LerCampoLink();
    return true;
  }
};

// Leaves LerXml alone, so a call reaches the base's own, whose error names the class of the
// running object.
class TLeitorSemLeitura : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
};

// A reader of the two documents: each hook notes the root it was given and answers as told.
class TLeitorPorTipo : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;

  // What each hook returns to LerXml.
  bool RespostaNfse = true;
  bool RespostaRps = true;
  // Set in the override alone. A call made from a base constructor would not reach that override,
  // so true shows that the set-up ran on the complete object.
  bool Configurado = false;
  std::string Lido;  // "<hook> <root's local name>"
  // Has to be captured inside the hook, because Document() is null again once LerXml returns.
  bool DocumentoDuranteLeitura = false;

protected:
  void Configuracao() override {
    TNFSeRPorTipo::Configuracao();
    Configurado = true;
  }
  bool LerXmlNfse(const TZUReXmlNode* ANode) override { return Ler("nfse", ANode, RespostaNfse); }
  bool LerXmlRps(const TZUReXmlNode* ANode) override { return Ler("rps", ANode, RespostaRps); }

private:
  // Records the local name, so a root written ns2:CompNfse is noted as "nfse CompNfse". ANode is
  // dereferenced and must not be null.
  bool Ler(const char* AHook, const TZUReXmlNode* ANode, bool AResposta) {
    Lido = std::string(AHook) + " " + ANode->LocalName();
    DocumentoDuranteLeitura = Document() != nullptr;
    return AResposta;
  }
};

// The factories' helper, reachable.
class TProvedorComFabricas : public TZUReNFSeXProvider {
public:
  using TZUReNFSeXProvider::TZUReNFSeXProvider;
  std::unique_ptr<TNFSeRClass> Leitor(TNFSe& ANFSe) { return LeitorDe<TLeitorPorTipo>(ANFSe); }
};

// The writer's side of the round trip in WritersDescriptionsReadBack.
class TConsolidador : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  using TNFSeWClass::ConsolidarServicos;
};

class LeitorBase : public ::testing::Test {
protected:
  // The reader keeps a bare pointer to the fixture's note. A test that wants another note
  // redirects NFSe afterwards, and that note must live as long as the reader uses it.
  std::unique_ptr<TLeitor> Novo() {
    auto r = TNFSeRClass::Criar<TLeitor>(provedor.get());
    r->NFSe = &nota;
    return r;
  }
  TProvedorDeTeste provedor;
  TNFSe nota;
};

TEST(NormatizarCodigos, CityAndServiceCodes) {
  // The first two digits are kept and the others are padded on the left to five: "35503" is 35 and
  // 503, hence 35 and 00503. Letters are dropped, so "35ab" counts as "35", and seven digits pass
  // unchanged.
  const std::pair<const char*, const char*> municipios[] = {
      {"35503", "3500503"}, {"355030", "3505030"}, {"35", "3500000"}, {"3550308", "3550308"}, {"35ab", "3500000"}};
  for (const auto& [codigo, esperado] : municipios) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(TNFSeRClass::NormatizarCodigoMunicipio(codigo), esperado);
  }
  // One or two digits are an item alone and get subitem 01, so "7" becomes 07.01 and an empty code
  // 00.01. From three to five digits the last two are the subitem: "105" is 01.05 and "12345" is
  // 123.45. Six digits stay as they are.
  const std::pair<const char*, const char*> itens[] = {{"7", "07.01"},     {"07", "07.01"}, {"1401", "14.01"},
                                                       {"14.01", "14.01"}, {"105", "01.05"}, {"", "00.01"},
                                                       {"140101", "140101"}, {"12345", "123.45"}};
  for (const auto& [codigo, esperado] : itens) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(TNFSeRClass::NormatizarItemListaServico(codigo), esperado);
  }
}

// A rate below 1 is a fraction only where the city's layout sends fractions.
TEST_F(LeitorBase, RatesByTheLayoutsConvention) {
  auto r = Novo();
  EXPECT_DOUBLE_EQ(r->NormatizarAliquota(0.5), 0.5);
  EXPECT_DOUBLE_EQ(r->NormatizarAliquota(5), 5);
  // Set after the reader was made and still effective: the rate convention is looked up at each
  // call. 0.05 then becomes 0.05 * 100 = 5, while 5 is not below 1 and stays.
  provedor->ConfigGeral().Params().SetAsString("Dividir100:");
  EXPECT_DOUBLE_EQ(r->NormatizarAliquota(0.05), 5);
  EXPECT_DOUBLE_EQ(r->NormatizarAliquota(5), 5);
}

TEST_F(LeitorBase, NFSeOrRps) {
  auto r = Novo();
  EXPECT_TRUE(r->VerificarXmlNFSe("<ns2:Nfse><ns2:InfNfse Id=\"1\"><ns2:Numero>1</ns2:Numero></ns2:InfNfse></ns2:Nfse>"));
  // Neither the prefix of the case above nor the letter case matters for finding the element.
  EXPECT_TRUE(r->VerificarXmlNFSe("<INFNFSE></INFNFSE>"));
  EXPECT_FALSE(r->VerificarXmlNFSe("<Rps><InfRps id=\"r\"><Numero>1</Numero></InfRps></Rps>"));
  // An opening tag without its closing one does not make the text a note.
  EXPECT_FALSE(r->VerificarXmlNFSe("<InfNfse>aberto"));
}

// Stray ampersands are escaped and HTML's letter names decoded; whatever was escaped stays
// text, so an answer's text can never add an element.
TEST_F(LeitorBase, TextMadeFitToParse) {
  // XML's own entities and well-formed numeric references stay as written. A doubly escaped letter
  // name such as &amp;ccedil; is decoded all the way, since a letter cannot form markup, but
  // &amp;lt; is left alone. A name that is no letter (&nbsp;), a reference without digits and a
  // name without its semicolon have their ampersand escaped. The lone byte E9 is taken as Latin-1
  // and becomes UTF-8.
  const std::pair<const char*, const char*> casos[] = {
      {"<a>P &amp; B</a>", "<a>P &amp; B</a>"},
      {"<a>P & B</a>", "<a>P &amp; B</a>"},
      {"<a>&lt;b&gt;x&lt;/b&gt;</a>", "<a>&lt;b&gt;x&lt;/b&gt;</a>"},
      {"<a>&amp;lt;b&amp;gt;</a>", "<a>&amp;lt;b&amp;gt;</a>"},
      {"<a t=\"&quot;\">&#39;&#x2D;&apos;</a>", "<a t=\"&quot;\">&#39;&#x2D;&apos;</a>"},
      {"<a>S&atilde;o Jos&eacute; &amp;ccedil; &Ccedil;</a>", "<a>São José ç Ç</a>"},
      {"<a>&nbsp;&#;&#x;&aacute</a>", "<a>&amp;nbsp;&amp;#;&amp;#x;&amp;aacute</a>"},
      {"<a>Jos\xE9</a>", "<a>José</a>"},
  };
  auto r = Novo();
  for (const auto& [texto, esperado] : casos) {
    SCOPED_TRACE(texto);
    const std::string normatizado = r->NormatizarXml(texto);
    EXPECT_EQ(normatizado, esperado);
    TZUReXmlDocument doc;
    ASSERT_NO_THROW(doc.LoadFromXml(normatizado));
    // The samples hold only text under the root, so an element here would mean that escaped text
    // had turned into markup.
    for (const TZUReXmlNode* filho : doc.Root()->Childrens())
      EXPECT_NE(filho->NodeType(), TZUReXmlNodeType::ntElement) << filho->Name();
  }
}

TEST_F(LeitorBase, FamilyReaderSteps) {
  auto r = Novo();
  try {
    r->LerXml();
    FAIL() << "no exception";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Arquivo xml não carregado.");
  }
  // A leftover value, which the reading has to wipe because the XML below carries no Numero.
  nota.Numero = "99";
  // The bare ampersand in "P & B" would stop the parser, so this reading succeeds only if the text
  // is normalised first.
  r->SetArquivo("<ns2:InfNfse><Discriminacao>P & B</Discriminacao><OutrasInformacoes>Veja "
                "HTTPS://nfse.example.gov.br/n?a=1&amp;b=2 agora</OutrasInformacoes></ns2:InfNfse>");
  ASSERT_TRUE(r->LerXml());
  EXPECT_EQ(r->tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(nota.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(nota.Numero, "");
  EXPECT_EQ(nota.Servico.Discriminacao, "P & B");
  // The scheme is matched in capitals too and kept as written. The address ends at the space
  // before "agora", and its &amp; has become a plain ampersand.
  EXPECT_EQ(nota.Link, "HTTPS://nfse.example.gov.br/n?a=1&b=2");
  // The reader holds the normalised text, not the one it was handed.
  EXPECT_EQ(r->Arquivo().find("P & B"), std::string::npos);

  auto base = TNFSeRClass::Criar<TLeitorSemLeitura>(provedor.get());
  try {
    base->LerXml();
    FAIL() << "no exception";
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "TLeitorSemLeitura.LerXml, não implementado");
  }
}

// The default reading: the kind told by the text picks the hook, whose answer is the reading's,
// and the tree lives only while the hook runs.
TEST_F(LeitorBase, ReaderOfTwoDocumentsDispatchesByKind) {
  // The two answers of a row always differ, so the result also tells which hook gave it. In the
  // second row the nfse hook says false and the rps hook true, and the expected false can only
  // come from the former.
  const struct {
    const char* Texto;
    bool RespostaNfse, RespostaRps;
    TtpXML Tipo;
    const char* Lido;
    bool Resposta;
  } casos[] = {
      {"<ns2:CompNfse><ns2:InfNfse><Numero>5</Numero></ns2:InfNfse></ns2:CompNfse>", true, false, TtpXML::txmlNFSe,
       "nfse CompNfse", true},
      {"<CompNfse><InfNfse></InfNfse></CompNfse>", false, true, TtpXML::txmlNFSe, "nfse CompNfse", false},
      {"<Rps><InfRps><Numero>5</Numero></InfRps></Rps>", false, true, TtpXML::txmlRPS, "rps Rps", true},
      {"<Rps><InfRps/></Rps>", true, false, TtpXML::txmlRPS, "rps Rps", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    nota.Numero = "antes";
    auto r = TNFSeRClass::Criar<TLeitorPorTipo>(provedor.get());
    r->NFSe = &nota;
    r->RespostaNfse = c.RespostaNfse;
    r->RespostaRps = c.RespostaRps;
    r->SetArquivo(c.Texto);
    EXPECT_EQ(r->LerXml(), c.Resposta);
    EXPECT_EQ(r->Lido, c.Lido);
    EXPECT_EQ(r->tpXML, c.Tipo);
    EXPECT_EQ(nota.tpXML, c.Tipo);
    EXPECT_EQ(nota.Numero, "");  // the note is cleared before its hook reads
    EXPECT_TRUE(r->DocumentoDuranteLeitura);
    // The tree is gone by now, so a hook has to copy what it needs and must not keep node
    // pointers.
    EXPECT_EQ(r->Document(), nullptr);
  }

  auto vazio = TNFSeRClass::Criar<TLeitorPorTipo>(provedor.get());
  vazio->NFSe = &nota;
  try {
    vazio->LerXml();
    FAIL() << "no exception";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Arquivo xml não carregado.");
  }
  // The missing text is detected before a hook is chosen.
  EXPECT_EQ(vazio->Lido, "");
}

// A factory's reader is set up as its class asks and fills the note it was made for.
TEST_F(LeitorBase, FactoryHelperSetsUpTheReaderForTheNote) {
  // Unlike Novo, this test assigns nothing by hand: the helper itself has to set NFSe and run
  // Configuracao.
  TProvedorComFabricas p(provedor.Componente.get());
  std::unique_ptr<TNFSeRClass> r = p.Leitor(nota);
  EXPECT_EQ(r->NFSe, &nota);
  // The cast holds because Leitor makes no other type than TLeitorPorTipo.
  EXPECT_TRUE(static_cast<TLeitorPorTipo&>(*r).Configurado);
}

TEST_F(LeitorBase, LinkFromTheTemplateOrKept) {
  auto r = Novo();
  // A link already in the note wins, even though OutrasInformacoes offers another address.
  nota.Link = "https://ja.existe";
  nota.OutrasInformacoes = "http://outro";
  r->LerCampoLink();
  EXPECT_EQ(nota.Link, "https://ja.existe");

  nota.Link.clear();
  nota.OutrasInformacoes = "sem endereço";
  r->LerCampoLink();
  EXPECT_EQ(nota.Link, "");  // the provider has no template
}

// What one note tells stays in the reader: the provider's settings are untouched.
TEST_F(LeitorBase, PerNoteSettingsStayInTheReader) {
  provedor->ConfigGeral().Params().SetAsString("NaoImprimirLocalPrestServ:");
  provedor->ConfigGeral().DetalharServico = false;
  provedor->ConfigGeral().ImprimirLocalPrestServ = true;
  auto r = Novo();
  // The city's parameter overrides the flag for this reader, although the provider's own field is
  // true and remains so.
  EXPECT_FALSE(r->ImprimirLocalPrestServ());
  r->LerItensDiscriminacao("{[[Descricao=A][ItemServico=1401]]}");
  EXPECT_TRUE(r->DetalharServico());
  EXPECT_FALSE(provedor->ConfigGeral().DetalharServico);
  EXPECT_TRUE(provedor->ConfigGeral().ImprimirLocalPrestServ);
  // The flag follows the latest description: plain text switches it off again after the item list
  // had switched it on.
  r->LerItensDiscriminacao("texto simples");
  EXPECT_FALSE(r->DetalharServico());
}

TEST_F(LeitorBase, TabularItems) {
  // The code for items that state none, such as the second one below, which gets 17.05.
  nota.Servico.ItemListaServico = "1705";
  auto r = Novo();
  // Text around the braces is ignored. The item with an empty Descricao ends the list, so "Depois"
  // behind it is not read and two items remain.
  r->LerItensDiscriminacao(
      "Servicos: {[[Descricao=Consultoria][ItemServico=17.01][Quantidade=2][ValorUnitario=50][ValorServico=0]"
      "[ValorBaseCalculo=0][Aliquota=5][DescontoIncondicionado=0]]"
      "[[Descricao=Suporte][Quantidade=1.5][ValorUnitario=20.1][ValorServico=30.15][ValorISS=1.1]]"
      "[[Descricao=][ItemServico=01.01]][[Descricao=Depois][Quantidade=1]]} fim");
  ASSERT_EQ(nota.Servico.ItemServico.Count(), 2);
  const auto& a = *nota.Servico.ItemServico.Items(0);
  EXPECT_EQ(a.Descricao, "Consultoria");
  EXPECT_EQ(a.ItemListaServico, "17.01");
  EXPECT_FALSE(a.xItemListaServico.empty());
  // A stated zero counts as not informed: the total becomes 2 * 50 = 100, the tax base follows the
  // total, and the ISS is 100 * 5 / 100 = 5.
  EXPECT_DOUBLE_EQ(a.ValorTotal, 100);
  EXPECT_DOUBLE_EQ(a.BaseCalculo, 100);
  EXPECT_DOUBLE_EQ(a.ValorBCINSS, 100);
  EXPECT_DOUBLE_EQ(a.ValorISS, 5);
  const auto& b = *nota.Servico.ItemServico.Items(1);
  EXPECT_EQ(b.ItemListaServico, "17.05");
  EXPECT_DOUBLE_EQ(b.Quantidade, 1.5);
  EXPECT_DOUBLE_EQ(b.ValorUnitario, 20.1);
  EXPECT_DOUBLE_EQ(b.ValorTotal, 30.15);
  // Its rate is absent: no ISS is computed, and the one it states stays.
  EXPECT_DOUBLE_EQ(b.Aliquota, 0);
  EXPECT_DOUBLE_EQ(b.ValorISS, 1.1);
}

TEST_F(LeitorBase, JsonItems) {
  nota.Servico.ItemListaServico = "1705";
  auto r = Novo();
  r->LerItensDiscriminacao(
      "[{\"Descricao\":\"Consultoria \\\"A\\\"\",\"ValorUnitario\":50,\"Quantidade\":2,\"Aliquota\":5},"
      "{\"Descricao\":\"B\",\"ItemServico\":\"0101\",\"ValorUnitario\":10.5,\"Quantidade\":1,"
      "\"ValorTotal\":9.99999,\"ValorISS\":0.3}]");
  ASSERT_EQ(nota.Servico.ItemServico.Count(), 2);
  const auto& a = *nota.Servico.ItemServico.Items(0);
  EXPECT_EQ(a.Descricao, "Consultoria \"A\"");
  EXPECT_EQ(a.ItemListaServico, "17.05");
  EXPECT_DOUBLE_EQ(a.ValorTotal, 100);
  EXPECT_DOUBLE_EQ(a.BaseCalculo, 100);
  EXPECT_DOUBLE_EQ(a.ValorISS, 5);
  const auto& b = *nota.Servico.ItemServico.Items(1);
  EXPECT_EQ(b.ItemListaServico, "01.01");
  EXPECT_DOUBLE_EQ(b.ValorUnitario, 10.5);
  // The stated 9.99999 is rounded to 10; it is not replaced by quantity times price, which would
  // give 10.5.
  EXPECT_DOUBLE_EQ(b.ValorTotal, 10);
  EXPECT_DOUBLE_EQ(b.ValorISS, 0.3);
  EXPECT_TRUE(r->DetalharServico());

  // A block that only looks like one holds no items.
  for (const char* texto : {"[{\"a\": 1} {]", "[\"x\":{}]", "[{\"Descricao\":\"A\"}, 3]"}) {
    SCOPED_TRACE(texto);
    TNFSe outra;
    r->NFSe = &outra;
    // One bad element voids the whole block: the third text starts with a good item, yet the 3
    // after it leaves the note without items.
    r->LerItensDiscriminacao(texto);
    EXPECT_EQ(outra.Servico.ItemServico.Count(), 0);
    // The same reader had this flag on from the valid list above, so a rejected text has to clear
    // it.
    EXPECT_FALSE(r->DetalharServico());
  }
}

// The numbers of the items are read in the forms the writer writes them, each form its own;
// any other text names the item's field and quotes the text, and an empty number is not informed.
TEST_F(LeitorBase, ItemNumbersInTheWritersFormsOnly) {
  struct Caso {
    bool json;
    bool virgula;  // the provider's layout writes the comma
    std::string texto;  // the Quantidade as it stands in the description
    std::optional<double> valor;  // none: an error
  };
  // The decimal mark is strict both ways: "1,5" fails under the point layout and "1.5" under the
  // comma one, so neither can be misread as another number. In JSON only a bare number is
  // accepted; a quoted one fails, while null and an empty string read as 0.
  const Caso casos[] = {
      {false, false, "2", 2},          {false, false, "1.5", 1.5},      {false, false, "-0.25", -0.25},
      {false, false, "1e-05", 1e-05},  {false, false, "1.5e+15", 1.5e15}, {false, false, "", 0},
      {false, false, "1,5", {}},       {false, false, "1.0.0", {}},     {false, false, "abc", {}},
      {false, false, " 1", {}},        {false, false, "1.", {}},        {false, false, ".5", {}},
      {false, false, "--1", {}},       {false, false, "+1", {}},        {false, false, "NaN", {}},
      {false, false, "inf", {}},       {false, false, "1e", {}},        {false, false, "1 000", {}},
      {false, true, "1,5", 1.5},       {false, true, "1.5", {}},        {false, true, "", 0},
      {true, false, "1.5", 1.5},       {true, false, "-2", -2},         {true, false, "2.5e-3", 0.0025},
      {true, false, "null", 0},        {true, false, "\"\"", 0},        {true, false, "\"1,5\"", {}},
      {true, false, "\"1.5\"", {}},    {true, false, "true", {}},       {true, false, "[1]", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE((c.json ? "json " : "tabular ") + std::string(c.virgula ? "comma " : "") + "[" + c.texto + "]");
    // The provider is shared by the cases, so an empty string is needed to remove the comma
    // setting of an earlier one.
    provedor->ConfigGeral().Params().SetAsString(c.virgula ? "DecimalComVirgula:" : "");
    TNFSe n;
    auto r = Novo();
    r->NFSe = &n;
    const std::string texto = c.json ? "[{\"Descricao\":\"A\",\"Quantidade\":" + c.texto + "}]"
                                     : "{[[Descricao=A][Quantidade=" + c.texto + "]]}";
    std::string erro;
    try {
      r->LerItensDiscriminacao(texto);
    } catch (const EConvertError& e) {
      erro = e.what();
    }
    if (c.valor) {
      EXPECT_EQ(erro, "");
      ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
      EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->Quantidade, *c.valor);
    } else {
      EXPECT_NE(erro.find("Quantidade"), std::string::npos) << erro;
      // The message quotes a JSON string's content, so its two quotation marks are cut off here.
      // front() is reached only for JSON rows, whose texts are not empty.
      const std::string citado = c.json && c.texto.front() == '"' ? c.texto.substr(1, c.texto.size() - 2) : c.texto;
      EXPECT_NE(erro.find(": " + citado), std::string::npos) << erro;
    }
  }
}

// The descriptions the writer base builds come back as the items they were made from.
TEST_F(LeitorBase, WritersDescriptionsReadBack) {
  for (TFormatoDiscriminacao formato : {TFormatoDiscriminacao::fdTabulado, TFormatoDiscriminacao::fdJson}) {
    SCOPED_TRACE(static_cast<int>(formato));
    TNFSe escrita;
    for (const auto& [descricao, unitario, desconto] :
         {std::tuple{"Consultoria", 50.0, 10.0}, std::tuple{"Suporte \"24h\"", 20.25, 0.0}}) {
      TItemServicoCollectionItem& i = *escrita.Servico.ItemServico.New();
      i.Descricao = descricao;
      i.ItemListaServico = "17.01";
      i.Quantidade = 2;
      i.ValorUnitario = unitario;
      // For the first item this is 2 * 50 - 10 = 90. A reader that recomputed the total from
      // quantity and price would return 100 and fail the comparison.
      i.ValorTotal = 2 * unitario - desconto;
      i.BaseCalculo = i.ValorTotal;
      i.Aliquota = 5;
    }
    auto w = TNFSeWClass::Criar<TConsolidador>(provedor.get());
    w->NFSe = &escrita;
    w->FormatoDiscriminacao = formato;
    w->ConsolidarServicos();

    TNFSe lida;
    auto r = Novo();
    r->NFSe = &lida;
    r->LerItensDiscriminacao(escrita.Servico.Discriminacao);
    ASSERT_EQ(lida.Servico.ItemServico.Count(), 2) << escrita.Servico.Discriminacao;
    for (int k = 0; k < 2; ++k) {
      const auto& e = *escrita.Servico.ItemServico.Items(k);
      const auto& l = *lida.Servico.ItemServico.Items(k);
      EXPECT_EQ(l.Descricao, e.Descricao);
      EXPECT_EQ(l.ItemListaServico, e.ItemListaServico);
      EXPECT_DOUBLE_EQ(l.ValorTotal, e.ValorTotal);
      EXPECT_DOUBLE_EQ(l.BaseCalculo, e.BaseCalculo);
      // The written items never set ValorISS, so the value read is worked out from base and rate:
      // 90 * 0.05 = 4.5 for the first item.
      EXPECT_DOUBLE_EQ(l.ValorISS, e.BaseCalculo * 0.05);
    }
  }
}

TEST_F(LeitorBase, CityName) {
  TZUReIniFile ini;
  ini.SetStrings({"[4106902]", "Nome=Curitiba", "UF=PR"});
  auto r = Novo();
  r->IniParams = &ini;
  std::string uf;
  EXPECT_EQ(r->ObterNomeMunicipioUF(4106902, uf), "Curitiba");
  EXPECT_EQ(uf, "PR");
  // uf still holds "PR" from the call before, so this also shows that an unknown code clears it.
  EXPECT_EQ(r->ObterNomeMunicipioUF(1, uf), "");
  EXPECT_EQ(uf, "");
}

}  // namespace

}  // namespace tarvo::nfse::teste
