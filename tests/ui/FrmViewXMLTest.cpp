// The XML viewer: the tree of a stored text and its saving.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "support/TestFiles.h"
#include "ui/emitidos/FrmViewXML.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// The tree as indented lines.
std::string Arvore(QTreeWidgetItem* item, int nivel = 0) {
  // Two spaces per level, so a child of the root at nivel 1 gives "  b = 2"; only column 0 is
  // read.
  std::string r = std::string(static_cast<std::size_t>(nivel) * 2, ' ') + item->text(0).toStdString() + "\n";
  for (int i = 0; i < item->childCount(); ++i) r += Arvore(item->child(i), nivel + 1);
  return r;
}

TEST(FrmViewXMLTest, TheTreeShowsElementsAttributesFirstAndTextBesideItsElement) {
  // The second case expects the declaration, the comment, the processing instruction and the text
  // of m, which also has a child element, to leave no line. The third expects versao but not xmlns
  // among the attributes.
  struct TCaso {
    const char* xml;
    const char* arvore;
  } casos[] = {
      {"<a x=\"1\"><b>2</b><c/></a>", "a\n  [x=1]\n  b = 2\n  c\n"},
      {"<?xml version=\"1.0\"?><r><!-- nota --><m>texto<n>1</n></m><?pi x?></r>", "r\n  m\n    n = 1\n"},
      {"<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>100</cStat></retConsSitNFe>",
       "retConsSitNFe\n  [versao=4.00]\n  cStat = 100\n"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.xml);
    TfViewXML v;
    v.CarregarXML(c.xml);
    v.show();
    // Must stop the test here: with no top-level item, Arvore would dereference a null pointer.
    ASSERT_EQ(v.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(Arvore(v.TreeView1->topLevelItem(0)), c.arvore);
    v.hide();
  }
}

TEST(FrmViewXMLTest, ATextThatIsNotXmlFailsBeforeTheWindowShows) {
  TfViewXML v;
  EXPECT_ANY_THROW(v.CarregarXML("<a><b></a>"));
  // Well-formed, but it declares an external entity, and loading must fail on that too.
  EXPECT_ANY_THROW(v.CarregarXML("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"));
}

TEST(FrmViewXMLTest, SaveWritesTheDocumentAndACancelledDialogWritesNothing) {
  TTempFolder pasta;
  const auto anterior = TfViewXML::EscolherArquivo;
  // Empty stands for a cancelled dialog. The lambda captures it by reference, so assigning a path
  // later changes what the next click receives.
  std::optional<QString> escolha;
  TfViewXML::EscolherArquivo = [&](QWidget*) { return escolha; };
  TfViewXML v;
  v.CarregarXML("<a x=\"1\"><b>2</b></a>");
  v.btnSalvar->click();
  EXPECT_TRUE(fs::is_empty(pasta.Path()));
  escolha = QString::fromStdString(pasta.Path("salvo.xml"));
  v.btnSalvar->click();
  // The chooser is static and its lambda refers to locals of this test, so it is restored before
  // the ASSERT below can return early.
  TfViewXML::EscolherArquivo = anterior;
  ASSERT_TRUE(fs::exists(pasta.Path("salvo.xml")));
  const std::string salvo = ReadTestFile(pasta.Path("salvo.xml"));
  EXPECT_NE(salvo.find("<a x=\"1\">"), std::string::npos) << salvo;
  EXPECT_NE(salvo.find("<b>2</b>"), std::string::npos) << salvo;
}

}  // namespace
}  // namespace tarvo::teste
