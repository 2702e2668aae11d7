/*
 * Compares the bytes of SerializarDocumentoDireto with those of libxml2 over a grid of documents
 * and save options. Each builder fills a fresh document, and each option set is then tried on that
 * same tree. When the direct form takes the pair, its text must equal what DoLibXml2 gives; when
 * it declines, the output string must keep what it held before. Two running counts make sure that
 * both outcomes really happen.
 */
#include "dfe/xml/SerializacaoDireta.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <functional>
#include <string>

#include "dfe/xml/XmlTestSupport.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {
namespace {

// libxml2's own bytes for the document under the options.
std::string DoLibXml2(xmlDocPtr doc, int opcoes) {
  xmlBufferPtr buf = xmlBufferCreate();
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "UTF-8", opcoes);
  xmlSaveDoc(ctxt, doc);
  // Closing the context flushes what it still holds into the buffer, so it has to come before the
  // buffer is read; reading first could give a cut text.
  xmlSaveClose(ctxt);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return r;
}

// Trees built the way the writers build them and trees parsed from text, under the writers'
// options and others: the direct form, whenever it takes the document, is libxml2's.
TEST(SerializacaoDireta, IgualAoDaLibXml2) {
  const std::function<void(TZUReXmlDocument&)> construidos[] = {
      [](TZUReXmlDocument& d) {
        TZUReXmlNode* inf = d.SetRoot(d.CreateElement("NFe", "http://www.portalfiscal.inf.br/nfe"))->AddChild("infNFe");
        inf->SetAttribute("Id", "NFe123");
        inf->SetAttribute("obs", "a & b \"c\" <d> 'e' \t f \r\n g ção");
        inf->AddChild("xNome")->SetContent("Açúcar & Álcool <Ltda> \"ME\" 'x' \r\n > ]]>");
        inf->AddChild("vazio");
        inf->AddChild("infAdic")->SetContent("<![CDATA[a < b ]]> c]]>");
        inf->AddChild("cdataVazio")->SetContent("<![CDATA[]]>");
        TZUReXmlNode* s = inf->AddChild("Signature", "http://www.w3.org/2000/09/xmldsig#");
        s->AddChild("SignedInfo")->SetAttribute("Id", "");
        TZUReXmlNode* p = inf->AddChild("ds:Ref");
        p->SetNamespace("http://ds/", "ds");
        p->AddChild("ds:item")->SetContent("1");
      },
      // Far longer than the room the direct form starts with, grown in a long text and in
      // many small elements.
      [](TZUReXmlDocument& d) {
        TZUReXmlNode* r = d.SetRoot(d.CreateElement("NFe", "http://www.portalfiscal.inf.br/nfe"));
        std::string longo;
        // Each turn adds 11 UTF-8 bytes plus the digits of i, so the text reaches 73,890 bytes
        // before any escaping makes it longer.
        for (int i = 0; i < 5000; ++i) longo += "ção & <" + std::to_string(i) + ">\r";
        r->AddChild("infAdic")->SetContent(longo);
        for (int i = 0; i < 3000; ++i) {
          TZUReXmlNode* det = r->AddChild("det");
          det->SetAttribute("nItem", std::to_string(i) + "\"\t");
          det->AddChild("xProd")->SetContent("PRODUTO " + std::to_string(i) + " > A&B");
          det->AddChild("vazio");
        }
      },
      [](TZUReXmlDocument& d) {
        d.LoadFromXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- antes --><r xmlns=\"urn:a\" xmlns:p=\"urn:p\">"
                      "<p:x p:a=\"1\" b=\"&#9;&#10;&#13;&amp;&lt;&gt;&quot;\">t&#13;\n<![CDATA[c]]><!-- c --></p:x>"
                      "<y xmlns=\"\"/>   <z/>\n</r><!-- depois -->");
      },
      [](TZUReXmlDocument& d) { d.LoadFromXml("<?xml version=\"1.0\"?><?pi x?><r/>"); },
      [](TZUReXmlDocument& d) { d.LoadFromXml("<!DOCTYPE r><r/>"); },
      [](TZUReXmlDocument& d) { d.LoadFromXml("<r><?pi dentro?></r>"); },
      [](TZUReXmlDocument& d) { d.LoadFromXml(teste::ReadFile(teste::SharedPath("fixtures/nfe/nfe_layout4.xml"))); },
      [](TZUReXmlDocument&) {},
  };
  const int opcoes[] = {
      XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY,
      XML_SAVE_NO_DECL,
      XML_SAVE_NO_DECL | XML_SAVE_AS_XML,
      XML_SAVE_NO_EMPTY,
      XML_SAVE_NO_DECL | XML_SAVE_FORMAT,
  };
  int diretos = 0, recusados = 0;
  for (std::size_t i = 0; i < std::size(construidos); ++i) {
    TZUReXmlDocument doc;
    construidos[i](doc);
    for (int o : opcoes) {
      SCOPED_TRACE("documento " + std::to_string(i) + ", opções " + std::to_string(o));
      // The marker serves both outcomes: after a refusal it shows that not even a partial text was
      // written, and after a success the comparison would fail if the new text had been appended
      // to the old.
      std::string direto = "intocado";
      if (SerializarDocumentoDireto(doc.XmlDoc(), o, direto)) {
        ++diretos;
        EXPECT_EQ(direto, DoLibXml2(doc.XmlDoc(), o));
      } else {
        ++recusados;
        EXPECT_EQ(direto, "intocado");
      }
    }
  }
  // Eight documents under five option sets make 40 pairs. Without these floors, a direct form that
  // declined everything would never be compared with libxml2 and the test would still pass.
  EXPECT_GE(diretos, 12);
  EXPECT_GE(recusados, 10);
}

}  // namespace
}  // namespace tarvo
