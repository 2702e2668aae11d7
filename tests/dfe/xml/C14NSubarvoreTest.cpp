/*
 * Compares CanonicalizarSubarvore with libxml2's own C14N 1.0 output, subtree by subtree, over a
 * table of documents. Each document is parsed, Elementos lists the possible apexes, and each apex
 * is tried with nothing excluded and then without each child element. DoLibXml2 produces the
 * expected bytes, with Visivel choosing the nodes and Anexar collecting the output. The fast form
 * may refuse a subtree, but whatever it accepts must match and must be accepted by libxml2 too.
 */
#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "dfe/ssl/SSLTestSupport.h"
#include "dfe/ssl/XmlSignTestSupport.h"
#include "dfe/xml/C14NSubarvore.h"
#include "dfe/xml/LibXml2Util.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

// The node set is Apice with its descendants, minus Excluido with its own. A null Excluido leaves
// nothing out, since the walk in Visivel never compares a null node.
struct TSubarvore {
  xmlNodePtr Apice, Excluido;
};

int Visivel(void* dados, xmlNodePtr no, xmlNodePtr pai) {
  const auto* s = static_cast<const TSubarvore*>(dados);
  // A namespace declaration reaches the callback as an xmlNs cast to a node, which has no parent
  // field to follow, so it is judged by the element in pai, as attributes are.
  xmlNodePtr n = no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE ? pai : no;
  for (xmlNodePtr p = n; p && p->type != XML_DOCUMENT_NODE; p = p->parent) {
    // Excluido is tested before Apice because an excluded node also lies under the apex; the
    // nearer one met on the way up decides.
    if (p == s->Excluido) return 0;
    if (p == s->Apice) return 1;
  }
  return 0;
}

// Returning len tells libxml2 that the whole chunk was taken; a negative value would count as a
// write error.
int Anexar(void* ctx, const char* buf, int len) {
  static_cast<std::string*>(ctx)->append(buf, static_cast<std::size_t>(len));
  return len;
}

// libxml2's own canonical form of the node set; false when it refuses it.
bool DoLibXml2(xmlDocPtr doc, TSubarvore s, std::string& saida) {
  saida.clear();
  xmlOutputBufferPtr out = xmlOutputBufferCreateIO(Anexar, nullptr, &saida, nullptr);
  int ok = xmlC14NExecute(doc, Visivel, &s, XML_C14N_1_0, nullptr, 0, out);
  // The close comes first in the condition so that it runs even after a failed canonicalization:
  // it flushes what is pending into saida and frees the buffer.
  return xmlOutputBufferClose(out) >= 0 && ok >= 0;
}

// Gives the elements in document order, covering raiz, its following siblings and their
// descendants.
std::vector<xmlNodePtr> Elementos(xmlNodePtr raiz) {
  std::vector<xmlNodePtr> r;
  for (xmlNodePtr c = raiz; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    r.push_back(c);
    for (xmlNodePtr d : Elementos(c->children)) r.push_back(d);
  }
  return r;
}

// Every element of each document as apex, alone and without each of its child elements: the
// fast form is libxml2's byte for byte whenever it takes the node set.
TEST(C14NSubarvore, IgualAoDaLibXml2) {
  const struct {
    const char* Nome;
    std::string Xml;
  } casos[] = {
      {"NF-e assinada e indentada", ReadFile(ArquivoNFe("nfe_layout4.xml"))},
      {"nota de dez itens", NFeDezItens()},
      {"escapes, CDATA, comentários e namespaces que mudam",
       "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:x b=\"2\" a=\"1&amp;&lt;&gt;&quot;'&#9;&#10;&#13;\" c=\"\">"
       "t&amp;&lt;&gt;&#13;\r\n<![CDATA[c<&>]]]]><!--c--><y xmlns=\"urn:b\"><z xmlns=\"\"><w xmlns=\"urn:a\"/>"
       "</z></y><p:q xmlns:p=\"urn:p\" xmlns:s=\"urn:s\" xmlns:a=\"urn:a\"/><p:k xmlns:p=\"urn:2\"><p:m/></p:k>"
       "</p:x><e/>\n</r>"},
      {"acentos", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a xmlns=\"http://x/\"><b c=\"ção é\">é ü €</b></a>"},
      {"padrão desfeito acima do ápice", "<a xmlns=\"urn:x\"><b xmlns=\"\"><c><d xmlns=\"urn:y\"/></c></b></a>"},
      {"prefixos na ordem", "<a xmlns:z=\"urn:z\" xmlns:b=\"urn:b\" xmlns=\"urn:d\" xmlns:a=\"urn:a\"><z:b/></a>"},
      {"xml:lang fora do ápice", "<a xml:lang=\"pt\"><b><c/></b></a>"},
      {"atributo com namespace", "<a xmlns:p=\"urn:p\"><b p:x=\"1\" y=\"2\"><c/></b></a>"},
      {"instrução de processamento", "<?pi antes?><a><?pi dentro?><b/></a>"},
      {"namespace relativo", "<a><b xmlns:r=\"relativo\"/><c/></a>"},
      {"muitos atributos fora de ordem",
       "<a k=\"11\" j=\"10\" i=\"9\" h=\"8\" g=\"7\" f=\"6\" e=\"5\" d=\"4\" c=\"3\" b=\"2\" aa=\"1\">"
       "<b z=\"&quot;\" y=\"&lt;\" x=\"&#9;\" w=\"&#10;\" v=\"\" u=\"u\" t=\"t\" s=\"s\">&gt;</b></a>"},
      {"texto longo", "<a>" + std::string(40000, 'x') + "&amp;&lt;&gt;&#13;" + std::string(40000, 'y') + "</a>"},
  };
  // libxml2 reports its refusals to the generic handler; they are expected here.
  xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
  int rapidos = 0, recusados = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TErroLibXml2 erro;
    TDocXml doc = LerDocumentoXml(c.Xml, erro);
    ASSERT_TRUE(doc) << erro.Mensagem;
    for (xmlNodePtr apice : Elementos(xmlDocGetRootElement(doc.get()))) {
      // The leading null is the run with nothing excluded. For <a><b><c/></b></a> the pairs are
      // two for a, two for b and one for c, five in all.
      std::vector<xmlNodePtr> excluidos{nullptr};
      for (xmlNodePtr f = apice->children; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE) excluidos.push_back(f);
      for (xmlNodePtr excluido : excluidos) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(apice->name)) + " sem " +
                     (excluido ? reinterpret_cast<const char*>(excluido->name) : "nada"));
        // The marker text shows that a refusal leaves the output argument as it was.
        std::string esperado, rapido = "intocado";
        const bool libxml2 = DoLibXml2(doc.get(), {apice, excluido}, esperado);
        if (CanonicalizarSubarvore(doc.get(), apice, excluido, rapido)) {
          ++rapidos;
          ASSERT_TRUE(libxml2) << "libxml2 refuses what the fast form took";
          EXPECT_EQ(rapido, esperado);
        } else {
          ++recusados;
          EXPECT_EQ(rapido, "intocado");
        }
      }
    }
  }
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  // Both ways were taken: the documents the system signs go the fast way.
  EXPECT_GT(rapidos, 300);
  // Without a minimum on both counters, a fast form that refused everything, or a table with no
  // refusals, would still pass.
  EXPECT_GT(recusados, 5);
}

}  // namespace
