#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"

// libxml2's own types, named only through pointers here.
struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;
struct _xmlNs;

namespace tarvo {

// The exception of the XML document classes. A parse failure carries libxml2's message and,
// when libxml2 gave one, the line and column where it stopped.
class EZUReXmlException : public EZUReException {
public:
  explicit EZUReXmlException(const std::string& msg, int line = 0, int column = 0)
      : EZUReException(msg), FLine(line), FColumn(column) {}
  ~EZUReXmlException() override;

  int Line() const { return FLine; }
  int Column() const { return FColumn; }

private:
  int FLine;
  int FColumn;
};

// libxml2's node kinds, one to one by ordinal.
enum class TZUReXmlNodeType : int {
  ntUnknown = 0,
  ntElement,
  ntAttribute,
  ntText,
  ntCData,
  ntEntityRef,
  ntEntity,
  ntProcessingInstr,
  ntComment,
  ntDocument,
  ntDocType,
  ntDocFragment,
  ntNotation,
  ntHtmlDocument,
  ntDtd,
  ntElementDeclaration,
  ntAttributeDeclaration,
  ntEntityDeclaration,
  ntNamespaceDeclaration,
  ntXIncludeStart,
  ntXIncludeEnd,
  ntDocbDocument,
};

// Serialisation options; each value is libxml2's save flag of the same meaning.
enum class TSaveOption : int {
  soFormat = 1,      // indent the output
  soNoDecl = 2,      // no XML declaration
  soNoEmpty = 4,     // an element without content as start tag + end tag
  soNoXhtml = 8,
  soXhtml = 16,
  soAsXml = 32,      // save as XML whatever the document kind
  soAsHtml = 64,
  soWsNonSig = 128,
};

class TSaveOptions {
public:
  TSaveOptions() = default;
  TSaveOptions(std::initializer_list<TSaveOption> options) {
    for (auto o : options) Include(o);
  }

  bool Contains(TSaveOption o) const { return (FBits & static_cast<int>(o)) != 0; }
  void Include(TSaveOption o) { FBits |= static_cast<int>(o); }
  void Exclude(TSaveOption o) { FBits &= ~static_cast<int>(o); }
  // The options integer libxml2 takes: the sum of the members present.
  int ToInt() const { return FBits; }

  friend bool operator==(const TSaveOptions& a, const TSaveOptions& b) { return a.FBits == b.FBits; }

private:
  int FBits = 0;
};

class TZUReXmlDocument;
class TZUReXmlNode;
class TZUReXmlNodeArena;
class TZUReXmlAttribute;
class TZUReXmlNamespace;

// Borrowed node references (the caller does not own them).
using TZUReXmlNodeArray = std::vector<TZUReXmlNode*>;

// The owned items of one of the lists, in order. The array is made in the arena of the
// document the items belong to (see TZUReXmlNodeArena), as the wrappers are: a parsed note of a
// thousand items has thousands of lists, each of which would otherwise be a heap buffer of its
// own to make, regrow and free. Used by the lists and the node only.
template <class T>
class TZUReXmlItens {
public:
  TZUReXmlItens() = default;
  TZUReXmlItens(const TZUReXmlItens&) = delete;
  TZUReXmlItens& operator=(const TZUReXmlItens&) = delete;
  ~TZUReXmlItens() { Limpar(); }

  std::size_t size() const { return FQuantos; }
  std::size_t capacity() const { return FCapacidade; }
  T* operator[](std::size_t i) const { return FDados[i]; }
  T* const* begin() const { return FDados; }
  T* const* end() const { return FDados + FQuantos; }

  // Room for n items in all, made in doc's arena (on the heap when doc is null).
  void Reservar(std::size_t n, TZUReXmlDocument* doc);
  // Appends an item the list takes over, making room in doc's arena as needed; returns it.
  T* Acrescentar(std::unique_ptr<T> item, TZUReXmlDocument* doc) {
    if (FQuantos == FCapacidade) Reservar(FCapacidade == 0 ? 4 : 2 * static_cast<std::size_t>(FCapacidade), doc);
    FDados[FQuantos] = item.release();
    return FDados[FQuantos++];
  }
  // The position of the item, or size() when it is not here.
  std::size_t Posicao(const T* item) const;
  // Takes the item at i out, the later ones moving down.
  std::unique_ptr<T> Retirar(std::size_t i);
  // Destroys the items and gives the room back.
  void Limpar() noexcept {
    if (FDados) LimparItens();
  }

private:
  void LimparItens() noexcept;

  T** FDados = nullptr;
  std::uint32_t FQuantos = 0;
  std::uint32_t FCapacidade = 0;
};

// A cursor over one of the lists: starts before the first item.
template <class TList, class TItem>
class TZUReXMLListEnumerator {
public:
  explicit TZUReXMLListEnumerator(const TList* list) : FList(list) {}
  TItem* Current() const { return FList->Items(FIndex); }
  bool MoveNext() {
    if (FIndex >= FList->Count() - 1) return false;
    ++FIndex;
    return true;
  }

private:
  int FIndex = -1;
  const TList* FList;
};

class TZUReXMLNodeList;
class TZUReXMLAttributeList;
class TZUReXMLNamespaceList;
using TZUReXMLNodeListEnumerator = TZUReXMLListEnumerator<TZUReXMLNodeList, TZUReXmlNode>;
using TZUReXMLAttributeListEnumerator = TZUReXMLListEnumerator<TZUReXMLAttributeList, TZUReXmlAttribute>;
using TZUReXMLNamespaceListEnumerator = TZUReXMLListEnumerator<TZUReXMLNamespaceList, TZUReXmlNamespace>;

// Iteration over the borrowed items of a list (for (TZUReXmlNode* n : node->Childrens())).
template <class TItem>
class TZUReXMLListIterator {
public:
  using Inner = TItem* const*;
  explicit TZUReXMLListIterator(Inner it) : FIt(it) {}
  TItem* operator*() const { return *FIt; }
  TZUReXMLListIterator& operator++() {
    ++FIt;
    return *this;
  }
  bool operator!=(const TZUReXMLListIterator& o) const { return FIt != o.FIt; }
  bool operator==(const TZUReXMLListIterator& o) const { return FIt == o.FIt; }

private:
  Inner FIt;
};

// The child nodes of a node (every kind, document order). Owns the wrappers.
class TZUReXMLNodeList {
public:
  explicit TZUReXMLNodeList(TZUReXmlNode* parent) : FParent(parent) {}
  TZUReXMLNodeList(const TZUReXMLNodeList&) = delete;
  TZUReXMLNodeList& operator=(const TZUReXMLNodeList&) = delete;
  ~TZUReXMLNodeList();

  TZUReXmlNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws EListError outside 0..Count-1.
  TZUReXmlNode* Items(int index) const;
  TZUReXmlNode* operator[](int index) const { return Items(index); }

  // Destroys the child and its libxml2 node; "Item não se encontra na lista." when the node
  // is not one of this list's.
  void Remove(TZUReXmlNode* node);

  // First child element whose Name equals name exactly (prefix included); nullptr when none.
  TZUReXmlNode* Find(std::string_view name) const;
  TZUReXmlNodeArray FindAll(std::string_view name) const;
  // The same comparing LocalName, so that any prefix matches.
  TZUReXmlNode* FindAnyNs(std::string_view name) const;
  TZUReXmlNodeArray FindAllAnyNs(std::string_view name) const;

  TZUReXMLNodeListEnumerator GetEnumerator() const { return TZUReXMLNodeListEnumerator(this); }
  TZUReXMLListIterator<TZUReXmlNode> begin() const { return TZUReXMLListIterator<TZUReXmlNode>(FItems.begin()); }
  TZUReXMLListIterator<TZUReXmlNode> end() const { return TZUReXMLListIterator<TZUReXmlNode>(FItems.end()); }

private:
  friend class TZUReXmlNode;
  friend class TZUReXmlDocument;
  // The names of the child elements folded into one bit each (bit 63 marks the set as made): a
  // name that no child bears, which is what most of a reader's look-ups ask for, is answered by
  // Find and FindAll without walking the children. Made by the first search, kept up to date
  // by AppendChild and dropped (back to 0) by any other change of the children or their names.
  std::uint64_t Nomes() const { return FNomes != 0 ? FNomes : FazerNomes(); }
  std::uint64_t FazerNomes() const;
  void NomesMudaram() { FNomes = 0; }
  TZUReXmlNode* FParent;
  TZUReXmlItens<TZUReXmlNode> FItems;
  mutable std::uint64_t FNomes = 0;
};

// The attributes of a node. Owns the wrappers.
class TZUReXMLAttributeList {
public:
  explicit TZUReXMLAttributeList(TZUReXmlNode* parent) : FParent(parent) {}
  TZUReXMLAttributeList(const TZUReXMLAttributeList&) = delete;
  TZUReXMLAttributeList& operator=(const TZUReXMLAttributeList&) = delete;
  ~TZUReXMLAttributeList();

  TZUReXmlNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // By position (throws EListError outside 0..Count-1).
  TZUReXmlAttribute* Items(int index) const;
  // The attribute whose Name equals name; nullptr when none.
  TZUReXmlAttribute* Items(const std::string& name) const;
  TZUReXmlAttribute* GetItem(const std::string& name) const { return Items(name); }
  TZUReXmlAttribute* operator[](const std::string& name) const { return Items(name); }

  // Removes the attribute from the node; "Item não se encontra na lista." when absent.
  void Remove(TZUReXmlAttribute* attribute);

  TZUReXMLAttributeListEnumerator GetEnumerator() const { return TZUReXMLAttributeListEnumerator(this); }
  TZUReXMLListIterator<TZUReXmlAttribute> begin() const {
    return TZUReXMLListIterator<TZUReXmlAttribute>(FItems.begin());
  }
  TZUReXMLListIterator<TZUReXmlAttribute> end() const {
    return TZUReXMLListIterator<TZUReXmlAttribute>(FItems.end());
  }

private:
  friend class TZUReXmlNode;
  friend class TZUReXmlAttribute;
  friend class TZUReXmlDocument;
  TZUReXmlNode* FParent;
  TZUReXmlItens<TZUReXmlAttribute> FItems;
};

// The namespace declarations made on a node. Owns the wrappers.
class TZUReXMLNamespaceList {
public:
  explicit TZUReXMLNamespaceList(TZUReXmlNode* parent) : FParent(parent) {}
  TZUReXMLNamespaceList(const TZUReXMLNamespaceList&) = delete;
  TZUReXMLNamespaceList& operator=(const TZUReXMLNamespaceList&) = delete;
  ~TZUReXMLNamespaceList();

  TZUReXmlNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TZUReXmlNamespace* Items(int index) const;
  TZUReXmlNamespace* operator[](int index) const { return Items(index); }

  // Declares the namespace on the parent node and puts the node itself into it.
  TZUReXmlNamespace* Add(const std::string& ANamespace, const std::string& APrefix = "");
  // Removes the declaration from the node; "Item não se encontra na lista." when absent.
  void Remove(TZUReXmlNamespace* ns);

  TZUReXMLNamespaceListEnumerator GetEnumerator() const { return TZUReXMLNamespaceListEnumerator(this); }
  TZUReXMLListIterator<TZUReXmlNamespace> begin() const {
    return TZUReXMLListIterator<TZUReXmlNamespace>(FItems.begin());
  }
  TZUReXMLListIterator<TZUReXmlNamespace> end() const {
    return TZUReXMLListIterator<TZUReXmlNamespace>(FItems.end());
  }

private:
  friend class TZUReXmlNode;
  friend class TZUReXmlDocument;
  TZUReXmlNode* FParent;
  TZUReXmlItens<TZUReXmlNamespace> FItems;
};

// One libxml2 attribute of a node.
class TZUReXmlAttribute {
public:
  TZUReXmlAttribute(TZUReXmlNode* parent, _xmlAttr* attr) : FParentNode(parent), xmlAttInternal(attr) {}
  TZUReXmlAttribute(const TZUReXmlAttribute&) = delete;
  TZUReXmlAttribute& operator=(const TZUReXmlAttribute&) = delete;
  ~TZUReXmlAttribute();

  // Made by its node in the document's arena, or on the heap with a plain new (see TZUReXmlNode).
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  TZUReXmlNode* Node() const { return FParentNode; }
  std::string Name() const;
  // Renames the attribute keeping its value; an empty name raises
  // "O nome do atributo não pode ser vazio.".
  void SetName(const std::string& AName);
  // The value, not trimmed.
  std::string Content() const;
  void SetContent(const std::string& AContent);

  _xmlAttr* XmlAttr() const { return xmlAttInternal; }

private:
  friend class TZUReXmlNode;
  friend class TZUReXMLAttributeList;
  static void* operator new(std::size_t size, TZUReXmlDocument* xmlDoc);
  static void operator delete(void* p, TZUReXmlDocument* xmlDoc) noexcept;
  TZUReXmlNode* FParentNode;
  _xmlAttr* xmlAttInternal;
};

// One namespace declaration made on a node.
class TZUReXmlNamespace {
public:
  TZUReXmlNamespace(TZUReXmlNode* parent, _xmlNs* ns) : FParentNode(parent), xmlNsInternal(ns) {}
  TZUReXmlNamespace(const TZUReXmlNamespace&) = delete;
  TZUReXmlNamespace& operator=(const TZUReXmlNamespace&) = delete;
  ~TZUReXmlNamespace();

  // Made by its node in the document's arena, or on the heap with a plain new (see TZUReXmlNode).
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  TZUReXmlNode* Node() const { return FParentNode; }
  std::string Prefixo() const;
  void SetPrefixo(const std::string& APrefixo);
  // The namespace URI.
  std::string Content() const;
  void SetContent(const std::string& AContent);

  _xmlNs* XmlNs() const { return xmlNsInternal; }

private:
  friend class TZUReXmlNode;
  friend class TZUReXMLNamespaceList;
  static void* operator new(std::size_t size, TZUReXmlDocument* xmlDoc);
  static void operator delete(void* p, TZUReXmlDocument* xmlDoc) noexcept;
  TZUReXmlNode* FParentNode;
  _xmlNs* xmlNsInternal;
};

// One libxml2 node (elements in practice). A node of a tree belongs to its parent's
// Childrens (or to the document, for the root); a node made by CreateElement or CreateCDATA
// belongs to whoever holds the unique_ptr until it is appended or made the root. A node must
// not be used after its document is gone; destroying it afterwards is safe.
class TZUReXmlNode {
public:
  // Wraps an existing libxml2 node and its whole subtree, and takes the node over: an unattached
  // node is freed with the wrapper. Every item below gets its one wrapper the first time its
  // parent's lists are looked at: a reader that asks each element for its text never pays for
  // wrappers of the text nodes. Used by the document and the lists; raises
  // "XmlDocument não pode ser nulo." / "XmlNode não pode ser nulo.". Code that works on the
  // libxml2 tree directly (a signer) may add nodes but must not free one that has a wrapper.
  TZUReXmlNode(TZUReXmlDocument* xmlDoc, _xmlNode* xmlNode);
  TZUReXmlNode(const TZUReXmlNode&) = delete;
  TZUReXmlNode& operator=(const TZUReXmlNode&) = delete;
  ~TZUReXmlNode();

  // A wrapper made by its document comes from the document's arena (see TZUReXmlNodeArena);
  // one made with a plain new comes from the heap. Deleting either is the same to the caller.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  TZUReXmlDocument* Document() const { return FXmlDoc; }
  // The node that owns this one in the tree; nullptr for a root or an unattached node.
  TZUReXmlNode* Parent() const { return FParent; }

  // The name as libxml2 holds it: a built element keeps the qualified name it was given;
  // a parsed element whose prefix is declared has its local name here.
  std::string Name() const;
  // An empty name raises "O nome do nó não pode ser vazio.".
  void SetName(const std::string& AName);
  // The part of Name after its first ":", or the whole Name.
  std::string LocalName() const;

  TZUReXMLNamespaceList& Namespaces() {
    Embrulhar();
    return FNamespaceList;
  }
  const TZUReXMLNamespaceList& Namespaces() const {
    Embrulhar();
    return FNamespaceList;
  }
  TZUReXMLNodeList& Childrens() {
    Embrulhar();
    return FNodeList;
  }
  const TZUReXMLNodeList& Childrens() const {
    Embrulhar();
    return FNodeList;
  }
  TZUReXMLAttributeList& Attributes() {
    Embrulhar();
    return FAttributeList;
  }
  const TZUReXMLAttributeList& Attributes() const {
    Embrulhar();
    return FAttributeList;
  }

  // The text of the node; for an element, the concatenated text of all its descendants.
  std::string Content() const;
  // The same without the blanks and control characters around it, as the typed readers take
  // it: made in one copy, for a text the size of the whole document as for a short one.
  std::string ContentAparado() const;
  // A value holding "<![CDATA[" appends a CDATA child with the text between it and the next
  // "]]>"; any other value is appended to the node's text as plain text (escaped on output).
  // Existing children are kept either way.
  void SetContent(const std::string& AContent);
  // The text of an element that holds no element, replaced by AContent (plain text, escaped on
  // output). An element with element children raises EZUReXmlException: their wrappers would
  // be left without their nodes.
  void SubstituirTexto(const std::string& AContent);

  // The node's markup / its children's markup, not indented.
  std::string OuterXml() const;
  std::string InnerXml() const;

  bool FloatIsIntString() const { return FFloatIsIntString; }
  void SetFloatIsIntString(bool value) { FFloatIsIntString = value; }

  TZUReXmlNodeType NodeType() const;

  // Attaches the node as the last child and returns it (now owned by this node's
  // Childrens); a null node is ignored and gives nullptr. A node of another document is
  // copied into this one.
  TZUReXmlNode* AppendChild(std::unique_ptr<TZUReXmlNode> ANode);
  // Document()->CreateElement followed by AppendChild.
  TZUReXmlNode* AddChild(const std::string& AName, const std::string& ANamespace = "",
                         const std::string& APrefix = "");
  // Creates or replaces the attribute; one wrapper per attribute in Attributes.
  TZUReXmlAttribute* SetAttribute(const std::string& AName, const std::string& AContent);
  // Declares a namespace on the node (a default one when the trimmed prefix is empty) without
  // moving the node into it; an empty URI raises "Erro Namespace não pode ser vazio ou nulo".
  TZUReXmlNamespace* SetNamespace(const std::string& AHref, const std::string& APrefix = "");
  // Parses the text as the content of an element and appends copies of its elements, in
  // order; a text that does not parse raises EZUReXmlException and adds nothing.
  void ImportXml(const std::string& AXmlString);

  // The node's own cursors over its lists: true and the next item, or, past the last one,
  // false and nullptr with the cursor back at the start.
  bool GetNextChild(TZUReXmlNode*& ANode);
  bool GetNextAttribute(TZUReXmlAttribute*& AAttribute);
  bool GetNextNamespace(TZUReXmlNamespace*& ANamespace);

  std::string AsString() const { return Content(); }
  // Content as a decimal integer / number; EConvertError when it does not convert.
  int AsInteger() const;
  double AsDouble() const;
  // Content read by the date parser with the given format.
  TDateTime AsDateTime(const std::string& Format = "") const;
  TDateTime AsDate(const std::string& Format = "") const;
  TDateTime AsTime(const std::string& Format = "") const;

  _xmlNode* XmlNode() const { return FXmlNode; }

private:
  friend class TZUReXmlDocument;
  friend class TZUReXMLNodeList;
  friend class TZUReXMLAttributeList;
  friend class TZUReXMLNamespaceList;
  friend class TZUReXmlAttribute;
  friend class TZUReXmlNamespace;

  struct Building {};
  TZUReXmlNode(Building, TZUReXmlDocument* xmlDoc, _xmlNode* xmlNode, TZUReXmlNode* parent);
  // From xmlDoc's arena (the heap when xmlDoc is null).
  static void* operator new(std::size_t size, TZUReXmlDocument* xmlDoc);
  static void operator delete(void* p, TZUReXmlDocument* xmlDoc) noexcept;
  // The node's own lists are filled when they are first looked at (see Embrulhar); a node made
  // empty by the document starts with them filled, since everything it gets later comes through
  // this class.
  void Embrulhar() const {
    if (!FEmbrulhado) const_cast<TZUReXmlNode*>(this)->WrapContents();
  }
  void WrapContents();
  void ClearNamespaceReferences(_xmlNs* ns);

  _xmlNode* FXmlNode = nullptr;
  TZUReXmlDocument* FXmlDoc = nullptr;
  TZUReXmlNode* FParent = nullptr;
  TZUReXMLNamespaceList FNamespaceList;
  TZUReXMLNodeList FNodeList;
  TZUReXMLAttributeList FAttributeList;
  int FChildIndex = -1;
  int FAttributeIndex = -1;
  int FNamespaceIndex = -1;
  bool FFloatIsIntString = false;
  bool FEmbrulhado = false;
  // The node's place among its document's unattached nodes (npos when it is not one): a large
  // note's writer attaches tens of thousands of them, each taken out at once.
  std::size_t FPosicaoSolta = static_cast<std::size_t>(-1);
};

// One parsed or built XML document over libxml2.
class TZUReXmlDocument {
public:
  // With a name, the document gets that root element (declaring ANamespace on it when given);
  // without one it has no root. Serialisation defaults to indented output with declaration.
  explicit TZUReXmlDocument(const std::string& AName = "", const std::string& ANamespace = "",
                            const std::string& APrefix = "");
  TZUReXmlDocument(const TZUReXmlDocument&) = delete;
  TZUReXmlDocument& operator=(const TZUReXmlDocument&) = delete;
  ~TZUReXmlDocument();

  // libxml2's document name, normally empty.
  std::string Name() const;
  TZUReXmlNode* Root() const { return xmlRootElement.get(); }
  // Destroys the previous root and its tree, then makes the node the root element. The node
  // must not belong to a tree; a node of another document is copied into this one.
  TZUReXmlNode* SetRoot(std::unique_ptr<TZUReXmlNode> ANode);

  TSaveOptions SaveOptions() const { return FSaveOptions; }
  void SetSaveOptions(TSaveOptions options) { FSaveOptions = options; }

  // A new unattached element; ANamespace, when given, is declared on it (see SetNamespace).
  std::unique_ptr<TZUReXmlNode> CreateElement(const std::string& AName, const std::string& ANamespace = "",
                                              const std::string& APrefix = "");
  // A new unattached CDATA section.
  std::unique_ptr<TZUReXmlNode> CreateCDATA(const std::string& AContent);

  // Drops the root and its tree; the document stays usable, without a root.
  void Clear();

  // Parses the text. Valid UTF-8 is read as UTF-8 whatever its declaration says; other bytes
  // by the encoding they declare (or a UTF-16 byte-order mark), as Windows-1252 when they
  // declare none, and a declared UTF-8 over other bytes is an error. Never substitutes
  // entities, loads a DTD or reaches the network; a DOCTYPE that declares entities and nesting
  // deeper than 256 levels are refused. On failure raises EZUReXmlException with libxml2's
  // message and leaves the document as it was.
  void LoadFromXml(const std::string& AXmlDocument);
  // The same for a tree that is only to be read, as a document reader's is: short texts are
  // kept inside their libxml2 nodes (see LerDocumentoXmlParaLeitura).
  void CarregarXmlParaLeitura(const std::string& AXmlDocument);
  void LoadFromFile(const std::string& AFilename);
  void LoadFromStream(std::istream& AStream);

  // The whole document, UTF-8, under SaveOptions.
  std::string Xml() const;
  void SaveToFile(const std::string& AFilename) const;
  void SaveToStream(std::ostream& AStream) const;

  _xmlDoc* XmlDoc() const { return xmlDocInternal; }

private:
  friend class TZUReXmlNode;
  friend class TZUReXMLNodeList;
  friend class TZUReXmlNodeArena;

  void ReplaceDocument(_xmlDoc* doc);
  // Destroys the root and its tree.
  void LiberarArvore();
  // Takes the parsed document in place of the current one, with its root.
  void Carregar(_xmlDoc* doc);
  void Detached(TZUReXmlNode* node);
  void Attached(TZUReXmlNode* node);
  std::unique_ptr<TZUReXmlNode> Adopt(std::unique_ptr<TZUReXmlNode> node);

  _xmlDoc* xmlDocInternal = nullptr;
  std::unique_ptr<TZUReXmlNode> xmlRootElement;
  TSaveOptions FSaveOptions;
  // Unattached nodes made from this document, in no order, freed with it (their wrappers are
  // left inert).
  std::vector<TZUReXmlNode*> FDetached;
  // Where the document's wrappers and their lists are made; made with the first of them, and
  // released with the document once nothing made in it is left (a caller may hold a node
  // past the document).
  TZUReXmlNodeArena* FArena = nullptr;
};

}  // namespace tarvo
