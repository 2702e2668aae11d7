#include "dfe/xml/ZUReXmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo {
namespace {

using teste::Xmllint;

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// A small note-like tree with every kind of content the writers produce.
void BuildSample(TZUReXmlDocument& doc) {
  TZUReXmlNode* inf = doc.Root()->AddChild("infNFe");
  inf->SetAttribute("Id", "NFe123");
  inf->SetAttribute("versao", "4.00");
  TZUReXmlNode* emit = inf->AddChild("emit");
  emit->AddChild("xNome")->SetContent("Açúcar & Álcool <Ltda> \"ME\"");
  emit->AddChild("xFant");
  inf->AddChild("infAdic")->SetContent("<![CDATA[a < b]]>");
}

TEST(ZUReXmlDocument, SerialisationOptionsGolden) {
  TZUReXmlDocument doc("NFe", kNs);
  BuildSample(doc);

  const std::string indented =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\n"
      "  <infNFe Id=\"NFe123\" versao=\"4.00\">\n"
      "    <emit>\n"
      "      <xNome>Açúcar &amp; Álcool &lt;Ltda&gt; \"ME\"</xNome>\n"
      "      <xFant/>\n"
      "    </emit>\n"
      "    <infAdic><![CDATA[a < b]]></infAdic>\n"
      "  </infNFe>\n"
      "</NFe>\n";
  EXPECT_EQ(doc.Xml(), indented);

  // The writers' form: no declaration, one line, empty elements as start and end tag.
  doc.SetSaveOptions({TSaveOption::soNoDecl, TSaveOption::soNoEmpty});
  EXPECT_EQ(doc.SaveOptions().ToInt(), 6);
  const std::string compact =
      "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe123\" versao=\"4.00\"><emit>"
      "<xNome>Açúcar &amp; Álcool &lt;Ltda&gt; \"ME\"</xNome><xFant></xFant></emit>"
      "<infAdic><![CDATA[a < b]]></infAdic></infNFe></NFe>\n";
  EXPECT_EQ(doc.Xml(), compact);
  EXPECT_EQ(doc.Xml(), compact) << "the same tree gives the same bytes";
  EXPECT_EQ(Xmllint(doc.Xml()), 0);

  // Fragments follow the document's empty-element form and are never indented.
  TZUReXmlNode* emit = doc.Root()->Childrens().Find("infNFe")->Childrens().Find("emit");
  EXPECT_EQ(emit->OuterXml(),
            "<emit><xNome>Açúcar &amp; Álcool &lt;Ltda&gt; \"ME\"</xNome><xFant></xFant></emit>");
  EXPECT_EQ(emit->InnerXml(), "<xNome>Açúcar &amp; Álcool &lt;Ltda&gt; \"ME\"</xNome><xFant></xFant>");
}

TEST(ZUReXmlDocument, RoundTripsCharactersAndParsesBack) {
  TZUReXmlDocument doc("r");
  TZUReXmlNode* n = doc.Root()->AddChild("xNome");
  n->SetContent("Ação çã ÇÃ");
  n->SetAttribute("obs", "A & B \"x\" <y>");
  EXPECT_EQ(n->Content(), "Ação çã ÇÃ");
  EXPECT_EQ(n->Attributes().Items("obs")->Content(), "A & B \"x\" <y>");

  TZUReXmlDocument back;
  back.LoadFromXml(doc.Xml());
  TZUReXmlNode* m = back.Root()->Childrens().Find("xNome");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Content(), "Ação çã ÇÃ");
  EXPECT_EQ(m->Attributes().Items("obs")->Content(), "A & B \"x\" <y>");
  EXPECT_NE(doc.Xml().find("Ação çã ÇÃ"), std::string::npos) << "UTF-8 as it is, not as references";
}

TEST(ZUReXmlDocument, TextIsMadeSafeForXml) {
  TZUReXmlDocument doc("r");
  doc.Root()->AddChild("a")->SetContent(std::string("x\x01y\x1Fz\tq", 7));
  doc.Root()->AddChild("b")->SetContent("Jo\xE3o");  // Windows-1252 bytes
  doc.Root()->SetAttribute("c", "S\xE3o");
  EXPECT_EQ(Xmllint(doc.Xml()), 0);
  EXPECT_EQ(doc.Root()->Childrens().Find("a")->Content(), "x y z\tq");
  EXPECT_EQ(doc.Root()->Childrens().Find("b")->Content(), "João");
  EXPECT_EQ(doc.Root()->Attributes().Items("c")->Content(), "São");
  EXPECT_THROW(doc.CreateElement("1abc"), EZUReXmlException);
  EXPECT_THROW(doc.Root()->SetAttribute("a b", "x"), EZUReXmlException);
}

TEST(ZUReXmlDocument, DocumentWithoutRoot) {
  TZUReXmlDocument doc;
  EXPECT_EQ(doc.Root(), nullptr);
  EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  doc.SetSaveOptions({TSaveOption::soNoDecl});
  EXPECT_EQ(doc.Xml(), "");
}

TEST(ZUReXmlDocument, IndentedChildrenIncludeTextNodesThatFindSkips) {
  TZUReXmlDocument doc;
  doc.LoadFromXml("<r>\n  <text>1</text>\n  <b>2</b>\n  <!-- c -->\n</r>");
  const TZUReXMLNodeList& kids = doc.Root()->Childrens();
  ASSERT_EQ(kids.Count(), 7);
  EXPECT_EQ(kids[0]->NodeType(), TZUReXmlNodeType::ntText);
  EXPECT_EQ(kids[1]->NodeType(), TZUReXmlNodeType::ntElement);
  EXPECT_EQ(kids[5]->NodeType(), TZUReXmlNodeType::ntComment);
  // An element named like libxml2's text nodes is still found, not the blanks before it.
  EXPECT_EQ(kids.Find("text"), kids[1]);
  EXPECT_EQ(kids.Find("b")->Content(), "2");
  EXPECT_EQ(kids.Find("c"), nullptr);
  EXPECT_TRUE(kids.FindAll("zz").empty());

  int elements = 0;
  for (TZUReXmlNode* n : kids) elements += n->NodeType() == TZUReXmlNodeType::ntElement;
  EXPECT_EQ(elements, 2);
}

TEST(ZUReXmlDocument, FindByQualifiedOrLocalName) {
  TZUReXmlDocument doc("r");
  doc.Root()->AddChild("ds:Signature");
  doc.Root()->AddChild("Signature");
  const TZUReXMLNodeList& kids = doc.Root()->Childrens();
  EXPECT_EQ(kids.Find("ds:Signature"), kids[0]);
  EXPECT_EQ(kids.Find("Signature"), kids[1]);
  EXPECT_EQ(kids.FindAnyNs("Signature"), kids[0]);
  EXPECT_EQ(kids.FindAllAnyNs("Signature").size(), 2u);
  EXPECT_EQ(kids[0]->LocalName(), "Signature");
  EXPECT_EQ(kids[0]->Name(), "ds:Signature");

  // A parsed element whose prefix is declared holds its local name.
  TZUReXmlDocument parsed;
  parsed.LoadFromXml("<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:Signature/></r>");
  EXPECT_EQ(parsed.Root()->Childrens()[0]->Name(), "Signature");
  EXPECT_NE(parsed.Root()->Childrens().FindAnyNs("Signature"), nullptr);
}

// The look-ups answer as a walk through the children in order would, whatever the names
// (many of them, alike, repeated, prefixed, empty) and after every kind of change to the list
// or to a child's name.
TEST(ZUReXmlDocument, LookupsAgreeWithAWalkThroughTheChildren) {
  TZUReXmlDocument doc("r");
  TZUReXmlNode* r = doc.Root();
  std::vector<std::string> nomes = {"vBC",  "vBCST", "pICMS", "vICMS", "pICMSST", "vICMSST", "CST",
                                    "CSOSN", "orig", "vBC",  "ds:Signature", "Signature", "x"};
  for (int i = 0; i < 300; ++i) nomes.push_back("n" + std::to_string(i));
  for (const std::string& n : nomes) r->AddChild(n);
  r->SetContent("texto entre os filhos");

  std::vector<std::string> procurados = nomes;
  for (const char* n : {"", "vB", "vBCx", "Signature", "ds:Signature", "b:c", "c", "a:b:c", "n300", "ICMS", "r"})
    procurados.push_back(n);
  const auto conferir = [&](const char* etapa) {
    SCOPED_TRACE(etapa);
    const TZUReXMLNodeList& filhos = r->Childrens();
    for (const std::string& nome : procurados) {
      SCOPED_TRACE(nome);
      TZUReXmlNodeArray todos, todosNs;
      for (TZUReXmlNode* f : filhos) {
        if (f->NodeType() != TZUReXmlNodeType::ntElement) continue;
        if (f->Name() == nome) todos.push_back(f);
        if (f->LocalName() == nome) todosNs.push_back(f);
      }
      EXPECT_EQ(filhos.Find(nome), todos.empty() ? nullptr : todos.front());
      EXPECT_EQ(filhos.FindAll(nome), todos);
      EXPECT_EQ(filhos.FindAnyNs(nome), todosNs.empty() ? nullptr : todosNs.front());
      EXPECT_EQ(filhos.FindAllAnyNs(nome), todosNs);
    }
  };
  conferir("construída");
  r->AddChild("vBCx");
  r->AddChild("c");
  conferir("acrescentados depois de procurar");
  r->Childrens().Find("n7")->SetName("ICMS");
  r->Childrens().Find("CST")->SetName("vB");
  conferir("renomeados");
  r->Childrens().Remove(r->Childrens().Find("vBC"));
  r->Childrens().Remove(r->Childrens().Find("ds:Signature"));
  conferir("removidos");
  r->ImportXml("<n300/><b:c xmlns:b=\"urn:b\"/><vBC>2</vBC>");
  r->SetContent("<![CDATA[r]]>");
  conferir("importados");

  // A parsed tree, looked up before and after a child is renamed.
  TZUReXmlDocument lido;
  lido.LoadFromXml("<r><a/><b/><a/></r>");
  const TZUReXMLNodeList& filhos = lido.Root()->Childrens();
  EXPECT_EQ(filhos.FindAll("a").size(), 2u);
  EXPECT_EQ(filhos.Find("z"), nullptr);
  filhos[1]->SetName("z");
  EXPECT_EQ(filhos.Find("z"), filhos[1]);
  EXPECT_EQ(filhos.Find("b"), nullptr);
}

TEST(ZUReXmlDocument, ContentWrites) {
  TZUReXmlDocument doc("r");
  doc.SetSaveOptions({TSaveOption::soNoDecl});
  TZUReXmlNode* a = doc.Root()->AddChild("a");
  a->SetContent("antes <![CDATA[x < y & z]]> depois");
  ASSERT_EQ(a->Childrens().Count(), 1);
  EXPECT_EQ(a->Childrens()[0]->NodeType(), TZUReXmlNodeType::ntCData);
  EXPECT_EQ(a->Content(), "x < y & z");

  TZUReXmlNode* b = doc.Root()->AddChild("b");
  b->SetContent("1 < 2 & 3");
  b->SetContent(" mais");
  EXPECT_EQ(b->Childrens().Count(), 0) << "plain text gets no wrapper";
  EXPECT_EQ(b->Content(), "1 < 2 & 3 mais");

  TZUReXmlNode* c = doc.Root()->AddChild("c");
  c->SetContent("<![CDATA[sem fim");
  EXPECT_EQ(doc.Root()->OuterXml(),
            "<r><a><![CDATA[x < y & z]]></a><b>1 &lt; 2 &amp; 3 mais</b><c><![CDATA[]]></c></r>");

  auto cd = doc.CreateCDATA("<p>");
  EXPECT_EQ(cd->NodeType(), TZUReXmlNodeType::ntCData);
  doc.Root()->AppendChild(std::move(cd));
  EXPECT_NE(doc.Xml().find("<![CDATA[<p>]]></r>"), std::string::npos);
}

TEST(ZUReXmlDocument, AttributesAndNames) {
  TZUReXmlDocument doc("r");
  TZUReXmlNode* r = doc.Root();
  r->SetAttribute("Id", "1");
  r->SetAttribute("Id", "2");
  ASSERT_EQ(r->Attributes().Count(), 1);
  EXPECT_EQ(r->Attributes().Items("Id")->Content(), "2");
  EXPECT_EQ(r->Attributes().Items("nada"), nullptr);

  r->SetAttribute("versao", "4.00");
  TZUReXmlAttribute* id = r->Attributes().Items("Id");
  id->SetContent("3");
  EXPECT_EQ(r->Attributes()["Id"]->Content(), "3");
  // Renaming onto another attribute's name leaves one attribute, with this value.
  id->SetName("versao");
  ASSERT_EQ(r->Attributes().Count(), 1);
  EXPECT_EQ(r->Attributes().Items("versao")->Content(), "3");
  EXPECT_THROW(id->SetName(" "), EZUReXmlException);

  r->Attributes().Remove(id);
  EXPECT_EQ(r->Attributes().Count(), 0);
  EXPECT_EQ(doc.Root()->OuterXml(), "<r/>");
  EXPECT_THROW(r->Attributes().Remove(id), EZUReXmlException);

  r->SetName("raiz");
  EXPECT_EQ(r->Name(), "raiz");
  try {
    r->SetName("");
    FAIL();
  } catch (const EZUReXmlException& e) {
    EXPECT_STREQ(e.what(), "O nome do nó não pode ser vazio.");
  }
}

TEST(ZUReXmlDocument, RemoveKeepsOrderAndRefusesStrangers) {
  TZUReXmlDocument doc("r");
  TZUReXmlNode* a = doc.Root()->AddChild("a");
  doc.Root()->AddChild("b");
  doc.Root()->AddChild("c");
  TZUReXmlDocument other("o");
  TZUReXmlNode* stranger = other.Root()->AddChild("x");

  doc.Root()->Childrens().Remove(a);
  ASSERT_EQ(doc.Root()->Childrens().Count(), 2);
  EXPECT_EQ(doc.Root()->Childrens()[0]->Name(), "b");
  EXPECT_EQ(doc.Root()->Childrens()[1]->Name(), "c");
  try {
    doc.Root()->Childrens().Remove(stranger);
    FAIL();
  } catch (const EZUReXmlException& e) {
    EXPECT_STREQ(e.what(), "Item não se encontra na lista.");
  }
  EXPECT_EQ(doc.Root()->OuterXml(), "<r><b/><c/></r>");
  EXPECT_THROW(doc.Root()->Childrens()[5], EListError);
}

TEST(ZUReXmlDocument, CursorsAndEnumerators) {
  TZUReXmlDocument doc("r");
  doc.Root()->AddChild("a");
  doc.Root()->AddChild("b");
  TZUReXmlNode* n = nullptr;
  EXPECT_TRUE(doc.Root()->GetNextChild(n));
  EXPECT_EQ(n->Name(), "a");
  EXPECT_TRUE(doc.Root()->GetNextChild(n));
  EXPECT_EQ(n->Name(), "b");
  EXPECT_FALSE(doc.Root()->GetNextChild(n));
  EXPECT_EQ(n, nullptr);
  EXPECT_TRUE(doc.Root()->GetNextChild(n));
  EXPECT_EQ(n->Name(), "a");

  doc.Root()->SetAttribute("x", "1");
  TZUReXmlAttribute* at = nullptr;
  EXPECT_TRUE(doc.Root()->GetNextAttribute(at));
  EXPECT_FALSE(doc.Root()->GetNextAttribute(at));
  EXPECT_EQ(at, nullptr);

  auto e = doc.Root()->Childrens().GetEnumerator();
  std::string names;
  while (e.MoveNext()) names += e.Current()->Name();
  EXPECT_EQ(names, "ab");
}

TEST(ZUReXmlDocument, Namespaces) {
  TZUReXmlDocument doc;
  doc.SetSaveOptions({TSaveOption::soNoDecl});
  doc.SetRoot(doc.CreateElement("NFe", kNs));
  TZUReXmlNode* r = doc.Root();
  ASSERT_EQ(r->Namespaces().Count(), 1);
  EXPECT_EQ(r->Namespaces()[0]->Content(), kNs);
  EXPECT_EQ(r->Namespaces()[0]->Prefixo(), "");
  EXPECT_NO_THROW(r->SetNamespace(kNs)) << "declaring it again is harmless";
  EXPECT_EQ(r->Namespaces().Count(), 1);
  EXPECT_THROW(r->SetNamespace("  "), EZUReXmlException);

  // Add puts the node itself into the namespace; renaming the prefix keeps it there.
  TZUReXmlNode* sig = r->AddChild("Signature");
  TZUReXmlNamespace* ds = sig->Namespaces().Add("http://www.w3.org/2000/09/xmldsig#", "ds");
  EXPECT_EQ(doc.Xml(),
            "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
            "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/></NFe>\n");
  ds->SetPrefixo("sig");
  ds->SetContent("urn:outro");
  EXPECT_EQ(sig->OuterXml(), "<sig:Signature xmlns:sig=\"urn:outro\"/>");
  TZUReXmlNamespace* nsItem = nullptr;
  EXPECT_TRUE(sig->GetNextNamespace(nsItem));
  EXPECT_EQ(nsItem, ds);

  // Removing a declaration in use leaves the element without it, never dangling.
  sig->Namespaces().Remove(ds);
  EXPECT_EQ(sig->Namespaces().Count(), 0);
  EXPECT_EQ(sig->OuterXml(), "<Signature/>");
  EXPECT_EQ(Xmllint(doc.Xml()), 0);

  TZUReXmlDocument parsed;
  parsed.LoadFromXml("<a:r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><a:x/></a:r>");
  ASSERT_EQ(parsed.Root()->Namespaces().Count(), 2);
  parsed.Root()->Namespaces()[0]->SetPrefixo("z");
  EXPECT_EQ(parsed.Root()->OuterXml(), "<z:r xmlns:z=\"urn:a\" xmlns:b=\"urn:b\"><z:x/></z:r>");
  parsed.Root()->Namespaces().Remove(parsed.Root()->Namespaces()[0]);
  EXPECT_EQ(Xmllint(parsed.Xml()), 0);
}

TEST(ZUReXmlDocument, ImportXml) {
  TZUReXmlDocument doc("r");
  doc.Root()->ImportXml("texto<a>1</a><!-- c --><b x=\"y\"><c/></b>");
  ASSERT_EQ(doc.Root()->Childrens().Count(), 2);
  EXPECT_EQ(doc.Root()->Childrens()[1]->Childrens().Find("c")->Name(), "c");
  EXPECT_EQ(doc.Root()->OuterXml(), "<r><a>1</a><b x=\"y\"><c/></b></r>");
  EXPECT_THROW(doc.Root()->ImportXml("<a><b></a>"), EZUReXmlException);
  EXPECT_EQ(doc.Root()->Childrens().Count(), 2) << "a fragment that does not parse adds nothing";
  doc.Root()->ImportXml("");
  EXPECT_EQ(doc.Root()->Childrens().Count(), 2);
}

// A parsed tree changed before its lists were ever looked at shows each item once, as a tree
// whose lists were looked at first does; text written through SetContent never enters them.
TEST(ZUReXmlDocument, ParsedTreeChangedBeforeItsListsAreSeen) {
  for (bool visto : {false, true}) {
    SCOPED_TRACE(visto ? "lists seen first" : "lists not seen");
    TZUReXmlDocument doc;
    doc.LoadFromXml("<r a=\"1\" xmlns:p=\"urn:p\"><b>x</b><c/></r>");
    TZUReXmlNode* raiz = doc.Root();
    if (visto) {
      EXPECT_EQ(raiz->Childrens().Count(), 2);
      EXPECT_EQ(raiz->Childrens().Find("b")->Childrens().Count(), 1);
    }
    raiz->AddChild("d");
    raiz->SetAttribute("a", "2");
    raiz->SetAttribute("e", "3");
    raiz->SetNamespace("urn:q", "q");
    TZUReXmlNode* c = raiz->Childrens().Find("c");
    ASSERT_NE(c, nullptr);
    c->SetContent("texto");
    raiz->Childrens().Find("b")->SetContent("y");

    ASSERT_EQ(raiz->Childrens().Count(), 3);
    EXPECT_EQ(raiz->Childrens()[2]->Name(), "d");
    EXPECT_EQ(raiz->Childrens()[2]->Parent(), raiz);
    EXPECT_EQ(raiz->Attributes().Count(), 2);
    EXPECT_EQ(raiz->Attributes().Items("a")->Content(), "2");
    EXPECT_EQ(raiz->Namespaces().Count(), 2);
    EXPECT_EQ(c->Childrens().Count(), 0);
    EXPECT_EQ(raiz->Childrens().Find("b")->Childrens().Count(), 1);
    EXPECT_EQ(raiz->Childrens().Find("b")->Content(), "xy");
    EXPECT_THROW(raiz->Childrens().Find("b")->SubstituirTexto("z"), EZUReXmlException);
    c->SubstituirTexto("novo");
    EXPECT_EQ(raiz->OuterXml(),
              "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" a=\"2\" e=\"3\"><b>xy</b><c>novo</c><d/></r>");

    // Removing a child whose own lists were never seen frees its whole subtree.
    raiz->Childrens().Remove(raiz->Childrens().Find("b"));
    EXPECT_EQ(raiz->Childrens().Count(), 2);
    TZUReXmlNode* primeiro = nullptr;
    ASSERT_TRUE(raiz->GetNextChild(primeiro));
    EXPECT_EQ(primeiro->Name(), "c");
  }
}

TEST(ZUReXmlDocument, OwnershipAcrossDocumentsAndLifetimes) {
  auto orphan = std::unique_ptr<TZUReXmlNode>();
  {
    TZUReXmlDocument doc("r");
    orphan = doc.CreateElement("solto");
    orphan->AddChild("filho")->SetContent("x");
  }
  orphan.reset();  // its document is gone: destroying it must not touch freed memory

  TZUReXmlDocument parsed;
  parsed.LoadFromXml("<r><a>1</a></r>");
  auto fromParsed = parsed.CreateElement("b");
  TZUReXmlDocument built("x");
  TZUReXmlNode* copy = built.Root()->AppendChild(std::move(fromParsed));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Document(), &built);
  EXPECT_EQ(copy->Parent(), built.Root());
  EXPECT_EQ(built.Root()->OuterXml(), "<x><b/></x>");
  EXPECT_EQ(built.Root()->AppendChild(nullptr), nullptr);

  // Replacing the root frees the old tree; a root must be an element.
  built.SetRoot(built.CreateElement("novo"));
  EXPECT_EQ(built.Root()->Name(), "novo");
  EXPECT_THROW(built.SetRoot(built.CreateCDATA("x")), EZUReXmlException);
  built.Clear();
  EXPECT_EQ(built.Root(), nullptr);
  built.SetRoot(built.CreateElement("outra"));
  EXPECT_EQ(built.Root()->OuterXml(), "<outra/>");

  // Unattached nodes survive a reload of their document without leaking or crashing.
  auto pending = parsed.CreateElement("pendente");
  parsed.LoadFromXml("<s/>");
  pending.reset();
}

// Unattached nodes attached, destroyed and left over in an order other than the one they were
// made in: each attached one lands where it was put, and those still unattached when their
// document is reloaded or goes are freed with it once.
TEST(ZUReXmlDocument, UnattachedNodesInAnyOrder) {
  constexpr int kNos = 300;
  std::vector<std::unique_ptr<TZUReXmlNode>> soltos;
  {
    TZUReXmlDocument doc("r");
    for (int i = 0; i < kNos; ++i) {
      soltos.push_back(doc.CreateElement("n" + std::to_string(i)));
      soltos.back()->AddChild("f");
    }
    std::string esperado = "<r>";
    for (int i = kNos - 1; i >= 0; i -= 3) {
      doc.Root()->AppendChild(std::move(soltos[static_cast<std::size_t>(i)]));
      esperado += "<n" + std::to_string(i) + "><f/></n" + std::to_string(i) + ">";
    }
    for (int i = 1; i < kNos; i += 3) soltos[static_cast<std::size_t>(i)].reset();
    EXPECT_EQ(doc.Root()->OuterXml(), esperado + "</r>");
    doc.LoadFromXml("<s/>");
    doc.Root()->AppendChild(doc.CreateElement("depois"));
    for (int i = 0; i < 10; ++i) soltos.push_back(doc.CreateElement("outro"));
    doc.Root()->AppendChild(std::move(soltos[soltos.size() - 10]));
    EXPECT_EQ(doc.Root()->OuterXml(), "<s><depois/><outro/></s>");
  }
  soltos.clear();
}

// A document's wrappers are made and freed in bulk: in a tree wider than any one block of
// them, every node keeps its one wrapper while the tree changes, freed wrappers are not seen
// again, and wrappers held by the caller outlive the document as far as their destruction.
TEST(ZUReXmlDocument, WrappersOfLargeTreesKeepTheirIdentityAndLifetimes) {
  constexpr int kItens = 5000;
  std::string texto = "<r>";
  for (int i = 0; i < kItens; ++i) texto += "<i n=\"" + std::to_string(i) + "\"/>";
  texto += "</r>";
  auto solto = std::unique_ptr<TZUReXmlNode>();
  std::vector<std::unique_ptr<TZUReXmlNode>> soltos;
  {
    TZUReXmlDocument doc;
    doc.LoadFromXml(texto);
    TZUReXMLNodeList& itens = doc.Root()->Childrens();
    ASSERT_EQ(itens.Count(), kItens);
    std::vector<TZUReXmlNode*> vistos;
    for (TZUReXmlNode* n : itens) vistos.push_back(n);
    for (int i = 0; i < kItens; ++i) {
      EXPECT_EQ(itens[i], vistos[static_cast<std::size_t>(i)]);
      EXPECT_EQ(itens[i]->Parent(), doc.Root());
      ASSERT_EQ(itens[i]->Attributes().Items("n")->Content(), std::to_string(i));
    }
    // Every other item removed, then as many added: the survivors keep their wrappers and the
    // new ones, made where the removed ones were, hold their own nodes.
    for (int i = 0; i < kItens; i += 2) itens.Remove(vistos[static_cast<std::size_t>(i)]);
    ASSERT_EQ(itens.Count(), kItens / 2);
    for (int i = 0; i < kItens / 2; ++i) EXPECT_EQ(itens[i], vistos[static_cast<std::size_t>(2 * i + 1)]);
    for (int i = 0; i < kItens / 2; ++i) doc.Root()->AddChild("novo")->SetContent(std::to_string(i));
    ASSERT_EQ(itens.Count(), kItens);
    for (int i = 0; i < kItens / 2; ++i) {
      EXPECT_EQ(itens[i]->Attributes().Items("n")->Content(), std::to_string(2 * i + 1));
      EXPECT_EQ(itens[kItens / 2 + i]->Name(), "novo");
      EXPECT_EQ(itens[kItens / 2 + i]->Content(), std::to_string(i));
    }
    // A reload frees the old tree's wrappers and makes the new tree's.
    doc.LoadFromXml(texto);
    EXPECT_EQ(doc.Root()->Childrens().Count(), kItens);
    EXPECT_EQ(doc.Root()->Childrens()[kItens - 1]->OuterXml(), "<i n=\"" + std::to_string(kItens - 1) + "\"/>");
    // Unattached wrappers, from the document and from the heap, still held when it goes.
    for (int i = 0; i < kItens; ++i) soltos.push_back(doc.CreateElement("solto"));
    soltos.back()->AddChild("filho")->SetContent("x");
    solto = std::make_unique<TZUReXmlNode>(&doc, xmlNewDocNode(doc.XmlDoc(), nullptr, BAD_CAST "heap", nullptr));
    solto->AddChild("filho");
  }
  soltos.clear();
  solto.reset();
}

// The lists keep their items in arrays made beside the wrappers, from a few items up to more
// than the largest array the document makes itself: attributes and namespace declarations by
// the hundred on one node, and children by the thousand, keep their one wrapper each and their
// order through removals, additions and regrowths; a reload starts afresh; and a heap node's
// lists, made in its document, outlive the document as far as their destruction.
TEST(ZUReXmlDocument, ListsOfManyItemsKeepTheirWrappersThroughChanges) {
  constexpr int kAtributos = 700;
  constexpr int kFilhos = 3000;
  std::unique_ptr<TZUReXmlNode> solto;
  {
    TZUReXmlDocument doc("r");
    TZUReXmlNode* r = doc.Root();
    std::vector<TZUReXmlAttribute*> atributos;
    for (int i = 0; i < kAtributos; ++i) atributos.push_back(r->SetAttribute("a" + std::to_string(i), std::to_string(i)));
    for (int i = 0; i < 40; ++i) r->SetNamespace("urn:n" + std::to_string(i), "p" + std::to_string(i));
    // The same name gives the same wrapper, wherever the array has moved to since.
    EXPECT_EQ(r->SetAttribute("a3", "tres"), atributos[3]);
    for (int i = 0; i < kAtributos; i += 2) r->Attributes().Remove(atributos[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 20; i += 2) r->Namespaces().Remove(r->Namespaces()[i / 2]);
    ASSERT_EQ(r->Attributes().Count(), kAtributos / 2);
    ASSERT_EQ(r->Namespaces().Count(), 30);
    EXPECT_EQ(r->Namespaces()[0]->Prefixo(), "p1");
    for (int i = 0; i < kAtributos / 2; ++i) {
      EXPECT_EQ(r->Attributes().Items(i), atributos[static_cast<std::size_t>(2 * i + 1)]);
      EXPECT_EQ(r->Attributes().Items(i)->Content(), i == 1 ? "tres" : std::to_string(2 * i + 1));
    }
    EXPECT_EQ(r->Attributes().Items("a0"), nullptr);

    std::vector<TZUReXmlNode*> filhos;
    for (int i = 0; i < kFilhos; ++i) filhos.push_back(r->AddChild("f"));
    for (int i = 0; i < kFilhos; i += 3) r->Childrens().Remove(filhos[static_cast<std::size_t>(i)]);
    r->ImportXml("<g>1</g><g>2</g>");
    const TZUReXMLNodeList& lista = r->Childrens();
    ASSERT_EQ(lista.Count(), kFilhos - kFilhos / 3 + 2);
    int k = 0;
    for (int i = 0; i < kFilhos; ++i) {
      if (i % 3 == 0) continue;
      EXPECT_EQ(lista[k++], filhos[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(lista.FindAll("g").size(), 2u);
    EXPECT_EQ(lista[lista.Count() - 1]->Content(), "2");

    // A reload while nothing else of the document is held, then a tree as wide again.
    doc.LoadFromXml("<r b=\"1\"><x/><y/></r>");
    EXPECT_EQ(doc.Root()->Attributes().Items("b")->Content(), "1");
    EXPECT_EQ(doc.Root()->Childrens().Count(), 2);
    for (int i = 0; i < kFilhos; ++i) doc.Root()->AddChild("z")->SetAttribute("n", std::to_string(i));
    EXPECT_EQ(doc.Root()->Childrens()[kFilhos + 1]->Attributes().Items("n")->Content(), std::to_string(kFilhos - 1));

    solto = std::make_unique<TZUReXmlNode>(&doc, xmlNewDocNode(doc.XmlDoc(), nullptr, BAD_CAST "heap", nullptr));
    for (int i = 0; i < 100; ++i) solto->SetAttribute("s" + std::to_string(i), "v");
    solto->SetNamespace("urn:s", "s");
    solto->AddChild("filho")->SetAttribute("k", "v");
    EXPECT_EQ(solto->Attributes().Count(), 100);
  }
  solto.reset();
}

// A tree goes whole when nothing else of its document is held, with the lists too wide for the
// document's own arrays among it; an unattached node still held keeps the tree's going one by
// one, and stays usable; the document takes a new tree either way.
TEST(ZUReXmlDocument, TreesGoWholeOrOneByOneAndTheDocumentGoesOn) {
  std::string largo = "<r>";
  for (int i = 0; i < 1500; ++i) largo += "<i><v>" + std::to_string(i) + "</v></i>";
  largo += "</r>";
  TZUReXmlDocument doc;
  for (bool comSolto : {false, true}) {
    SCOPED_TRACE(comSolto ? "com um nó solto" : "sem nó solto");
    std::unique_ptr<TZUReXmlNode> solto;
    doc.LoadFromXml(largo);
    ASSERT_EQ(doc.Root()->Childrens().Count(), 1500);
    EXPECT_EQ(doc.Root()->Childrens()[1499]->Childrens().Find("v")->Content(), "1499");
    if (comSolto) {
      solto = doc.CreateElement("solto");
      solto->AddChild("filho")->SetContent("x");
    }
    doc.Clear();
    EXPECT_EQ(doc.Root(), nullptr);
    if (solto) {
      TZUReXmlNode* raiz = doc.SetRoot(doc.CreateElement("novo"));
      raiz->AppendChild(std::move(solto));
      EXPECT_EQ(raiz->Childrens().Find("solto")->Childrens().Find("filho")->Content(), "x");
      // Now nothing stands outside the tree, which goes whole.
      doc.Clear();
    }
    doc.LoadFromXml(largo);
    EXPECT_EQ(doc.Root()->Childrens().FindAll("i").size(), 1500u);
    doc.LoadFromXml("<r><a>1</a></r>");
    EXPECT_EQ(doc.Root()->Childrens().Find("a")->Content(), "1");
  }
}

// A tree parsed only to be read reads as any other, and a change made to it all the same is
// kept: libxml2 keeps short texts inside their nodes there.
TEST(ZUReXmlDocument, TreeParsedForReadingReadsAndChangesAsAnyOther) {
  const std::string texto =
      "<r><a>1</a><b> curto </b><c>um texto longo o bastante para ficar fora do nó</c><d/>"
      "<e>x<!-- c -->y</e><f><![CDATA[<z>]]></f></r>";
  TZUReXmlDocument comum, leitura;
  comum.LoadFromXml(texto);
  leitura.CarregarXmlParaLeitura(texto);
  ASSERT_EQ(leitura.Root()->Childrens().Count(), comum.Root()->Childrens().Count());
  for (int i = 0; i < comum.Root()->Childrens().Count(); ++i) {
    EXPECT_EQ(leitura.Root()->Childrens()[i]->Content(), comum.Root()->Childrens()[i]->Content());
    EXPECT_EQ(leitura.Root()->Childrens()[i]->ContentAparado(), comum.Root()->Childrens()[i]->ContentAparado());
  }
  EXPECT_EQ(leitura.Root()->OuterXml(), comum.Root()->OuterXml());
  for (TZUReXmlDocument* d : {&comum, &leitura}) {
    d->Root()->Childrens().Find("a")->SetContent("23");
    d->Root()->Childrens().Find("b")->SetName("g");
    d->Root()->Childrens().Find("c")->SetContent("!");
    d->Root()->Childrens().Find("d")->SetContent("d");
  }
  EXPECT_EQ(leitura.Root()->OuterXml(), comum.Root()->OuterXml());
  EXPECT_EQ(leitura.Root()->Childrens().Find("a")->Content(), "123");
  EXPECT_THROW(leitura.CarregarXmlParaLeitura("<r>"), EZUReXmlException);
  EXPECT_EQ(leitura.Root()->Childrens().Find("g")->Content(), " curto ");
}

// Built documents keep their names in a dictionary of their own: a node, a renamed node or an
// attribute that goes to another document must keep its names when its first document is gone.
TEST(ZUReXmlDocument, BuiltNamesOutliveTheirDocumentWhereverTheyGo) {
  TZUReXmlDocument destino("destino");
  TZUReXmlDocument lido;
  lido.LoadFromXml("<lido><a>1</a></lido>");
  {
    TZUReXmlDocument origem("origem");
    TZUReXmlNode* item = origem.Root()->AddChild("item");
    item->SetAttribute("nItem", "1");
    item->SetAttribute("apagar", "x");
    item->Attributes().Remove(item->Attributes().Items("apagar"));
    item->AddChild("antigo")->SetContent("v");
    item->Childrens()[0]->SetName("novo");
    item->Attributes().Items(0)->SetName("numero");
    destino.Root()->AppendChild(origem.CreateElement("copiado"))->SetAttribute("k", "v");
    lido.Root()->AppendChild(origem.CreateElement("tambem"));
    destino.Root()->ImportXml(origem.Root()->InnerXml());
    EXPECT_EQ(origem.Root()->OuterXml(), "<origem><item numero=\"1\"><novo>v</novo></item></origem>");
  }
  destino.Root()->Childrens()[0]->SetName("renomeado");
  EXPECT_EQ(destino.Root()->OuterXml(),
            "<destino><renomeado k=\"v\"/><item numero=\"1\"><novo>v</novo></item></destino>");
  EXPECT_EQ(lido.Root()->OuterXml(), "<lido><a>1</a><tambem/></lido>");
  // A built tree read back and built again over the same document.
  destino.Clear();
  destino.SetRoot(destino.CreateElement("outra"))->AddChild("item");
  EXPECT_EQ(destino.Root()->OuterXml(), "<outra><item/></outra>");
}

// The typed readers take an element's text without the blanks around it, whatever holds it.
TEST(ZUReXmlDocument, ContentAparadoTakesTheTextWithoutItsBlanks) {
  TZUReXmlDocument doc;
  doc.LoadFromXml("<r><t>  um texto \n</t><v></v><b> \t </b><c> <![CDATA[ x ]]> </c><m> a<i>b</i>c </m>"
                  "<d><![CDATA[  y  ]]></d><!--  nota  --></r>");
  const TZUReXMLNodeList& filhos = doc.Root()->Childrens();
  EXPECT_EQ(filhos.Find("t")->ContentAparado(), "um texto");
  EXPECT_EQ(filhos.Find("v")->ContentAparado(), "");
  EXPECT_EQ(filhos.Find("b")->ContentAparado(), "");
  EXPECT_EQ(filhos.Find("c")->ContentAparado(), "x");
  EXPECT_EQ(filhos.Find("m")->ContentAparado(), "abc");
  EXPECT_EQ(filhos.Find("d")->ContentAparado(), "y");
  EXPECT_EQ(filhos[filhos.Count() - 1]->ContentAparado(), "nota");
  for (int i = 0; i < filhos.Count(); ++i) EXPECT_EQ(filhos[i]->ContentAparado(), Trim(filhos[i]->Content()));
}

TEST(ZUReXmlDocument, ParsesTheSharedNoteAndKeepsItValid) {
  std::string text = teste::ReadFile(teste::SharedPath("fixtures/nfe/nfe_layout4.xml"));
  ASSERT_FALSE(text.empty());
  TZUReXmlDocument doc;
  doc.LoadFromXml(text);
  ASSERT_NE(doc.Root(), nullptr);
  EXPECT_EQ(doc.Root()->Name(), "NFe");
  TZUReXmlNode* inf = doc.Root()->Childrens().Find("infNFe");
  ASSERT_NE(inf, nullptr);
  EXPECT_EQ(inf->Attributes().Items("versao")->Content(), "4.00");
  EXPECT_EQ(inf->Childrens().Find("ide")->Childrens().Find("nNF")->AsInteger(), 26);
  EXPECT_NE(doc.Root()->Childrens().FindAnyNs("Signature"), nullptr);
  EXPECT_EQ(Xmllint(doc.Xml(), teste::SharedPath("schemas/nfe/PL_010_V1.30/nfe_v4.00.xsd")), 0);

  teste::TTempFolder dir;
  doc.SaveToFile(dir.Path("nota.xml"));
  TZUReXmlDocument again;
  again.LoadFromFile(dir.Path("nota.xml"));
  EXPECT_EQ(again.Xml(), doc.Xml());
  std::stringstream ss;
  again.SaveToStream(ss);
  TZUReXmlDocument fromStream;
  fromStream.LoadFromStream(ss);
  EXPECT_EQ(fromStream.Xml(), doc.Xml());
  EXPECT_THROW(again.LoadFromFile(dir.Path("nao-existe.xml")), EZUReXmlException);
}

// ---- Input from outside -----------------------------------------------------------------

// The text (Latin-1 letters only) in UTF-16, without a byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string r;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC0) c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    r += bigEndian ? std::string{'\0', static_cast<char>(c)} : std::string{static_cast<char>(c), '\0'};
  }
  return r;
}

TEST(ZUReXmlDocumentInput, Encodings) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>São João</r>"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF<r>São João</r>"},
      {"UTF-8 text still declaring ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>São João</r>"},
      {"ISO-8859-1 bytes as declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>S\xE3o Jo\xE3o</r>"},
      {"undeclared Windows-1252 bytes", "<r>S\xE3o Jo\xE3o</r>"},
      {"UTF-16LE with byte-order mark",
       std::string("\xFF\xFE<\0r\0>\0S\0\xE3\0o\0 \0J\0o\0\xE3\0o\0<\0/\0r\0>\0", 32)},
      {"UTF-16LE without byte-order mark, by its declaration", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>São João</r>", false)},
      {"UTF-16BE without byte-order mark, by its declaration", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>São João</r>", true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TZUReXmlDocument doc;
    ASSERT_NO_THROW(doc.LoadFromXml(c.bytes));
    EXPECT_EQ(doc.Root()->Content(), "São João");
  }
}

TEST(ZUReXmlDocumentInput, BadInputRaisesAndKeepsThePreviousTree) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  std::string deepOpen;
  for (int i = 0; i < 100000; ++i) deepOpen += "<a>";
  std::string bigTruncated = "<r>";
  while (bigTruncated.size() < 50u * 1024 * 1024) bigTruncated += "<item>" + std::string(1000, 'x') + "</item>";
  bigTruncated += "<item>xx";

  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"blank", "   "},
      {"malformed", "<r><a></b></r>"},
      {"truncated", "<r><a>texto"},
      {"text only", "sem marcação"},
      {"declared UTF-8, invalid bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>S\xE3o</r>"},
      {"truncated multibyte character", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>S\xC3"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NADA\"?><r>S\xE3o</r>"},
      {"UTF-16 without byte-order mark", std::string("<\0r\0/\0>\0", 8)},
      {"deeply nested", deep},
      {"deeply nested, unclosed", deepOpen},
      {"undefined entity", "<r>&nada;</r>"},
      {"50 MB, truncated", bigTruncated},
  };
  TZUReXmlDocument doc;
  doc.LoadFromXml("<anterior><a>1</a></anterior>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      doc.LoadFromXml(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const EZUReXmlException& e) {
      EXPECT_STRNE(e.what(), "") << "libxml2's message";
      EXPECT_STRNE(e.what(), "Documento XML inválido.") << "libxml2 gave a reason";
    }
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Name(), "anterior");
    EXPECT_EQ(doc.Root()->Childrens().Find("a")->Content(), "1");
  }
}

// A UTF-16 text with neither a byte-order mark nor a declaration is refused for what it is, not
// with the parser's complaint at its first NUL byte.
TEST(ZUReXmlDocumentInput, Utf16WithoutMarkOrDeclarationIsRefusedWithTheReason) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "BE" : "LE");
    TZUReXmlDocument doc;
    try {
      doc.LoadFromXml(Utf16("<r>São</r>", bigEndian));
      ADD_FAILURE() << "accepted";
    } catch (const EZUReXmlException& e) {
      EXPECT_NE(std::string(e.what()).find("UTF-16 sem marca de ordem dos bytes (BOM) nem declaração"), std::string::npos)
          << e.what();
    }
  }
}

TEST(ZUReXmlDocumentInput, ErrorCarriesLibxmlMessageAndLine) {
  TZUReXmlDocument doc;
  try {
    doc.LoadFromXml("<r>\n<a>\n</b>\n</r>");
    FAIL();
  } catch (const EZUReXmlException& e) {
    EXPECT_NE(std::string(e.what()).find("Opening and ending tag mismatch"), std::string::npos) << e.what();
    EXPECT_EQ(e.Line(), 3);
  }
}

TEST(ZUReXmlDocumentInput, LargeWellFormedDocumentParses) {
  std::string text = "<r>";
  std::string chunk = std::string(5 * 1024 * 1024, 'A');
  for (int i = 0; i < 10; ++i) text += "<docZip>" + chunk + "</docZip>";
  text += "</r>";
  TZUReXmlDocument doc;
  doc.LoadFromXml(text);
  EXPECT_EQ(doc.Root()->Childrens().Count(), 10);
  EXPECT_EQ(doc.Root()->Childrens()[9]->Content().size(), chunk.size());
}

TEST(ZUReXmlDocumentInput, EntityDeclarationsAreRefusedAndNothingOutsideIsRead) {
  teste::TTempFolder dir;
  std::string secret = dir.Write("segredo.txt", "SEGREDO");
  std::string dtd = dir.Write("ent.dtd", "<!ENTITY e \"DO-DTD\"><!ATTLIST r extra CDATA \"DO-DTD\">");

  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
      "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
      "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
      "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
      "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
      "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
      "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">"
      "]><lolz>&lol9;</lolz>";
  const std::string refused[] = {
      laughs,
      "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + secret + "\">]><r>&xxe;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><r/>",
      "<!DOCTYPE r [<!ENTITY u SYSTEM \"http://127.0.0.1:9/x\" NDATA gif>]><r/>",
  };
  TZUReXmlDocument doc;
  for (const auto& text : refused) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_THROW(doc.LoadFromXml(text), EZUReXmlException);
    EXPECT_EQ(doc.Root(), nullptr);
  }

  // An external DTD is never loaded: neither its entities nor its default attributes arrive.
  doc.LoadFromXml("<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>x</r>");
  EXPECT_EQ(doc.Root()->Attributes().Count(), 0);
  EXPECT_EQ(doc.Xml().find("DO-DTD"), std::string::npos);
  try {
    doc.LoadFromXml("<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>&e;</r>");
    EXPECT_EQ(doc.Root()->Content().find("DO-DTD"), std::string::npos);
  } catch (const EZUReXmlException&) {
  }
  // A DOCTYPE without entities is fine.
  doc.LoadFromXml("<!DOCTYPE r><r>ok</r>");
  EXPECT_EQ(doc.Root()->Content(), "ok");
}

}  // namespace
}  // namespace tarvo
