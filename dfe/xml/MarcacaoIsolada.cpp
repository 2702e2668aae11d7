#include "dfe/xml/MarcacaoIsolada.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>

#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

// The element is copied into a document of its own, so that every namespace it uses is
// declared on it, and written without declaration.
std::string MarcacaoIsolada(_xmlNode* no) {
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
  xmlNodePtr copia = xmlDocCopyNode(no, doc.get(), 1);
  if (!copia) return {};
  xmlDocSetRootElement(doc.get(), copia);
  std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buf(xmlBufferCreate(), xmlBufferFree);
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_DECL);
  if (!ctx) return {};
  xmlSaveTree(ctx, copia);
  xmlSaveClose(ctx);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                     static_cast<std::size_t>(xmlBufferLength(buf.get())));
}

std::string MarcacaoIsoladaXml(const TZUReXmlNode* no) { return no ? MarcacaoIsolada(no->XmlNode()) : std::string(); }

}  // namespace tarvo
