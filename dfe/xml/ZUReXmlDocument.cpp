#include "dfe/xml/ZUReXmlDocument.h"

// dict.h of libxml2 2.9 does not include the xmlChar it uses.
#include <libxml/xmlstring.h>
#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string_view>
#include <utility>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/LeituraXml.h"
#include "dfe/xml/SerializacaoDireta.h"
#include "dfe/xml/XmlChar.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo {

EZUReXmlException::~EZUReXmlException() = default;

namespace {

void EnsureLibXml() { InicializarLibXml2Processo(); }

// Text handed to libxml2 must be UTF-8 without the control characters XML 1.0 forbids,
// or the serialised document would not parse again. Text that is not UTF-8 is taken as
// Windows-1252; forbidden control characters become blanks.
bool TextoXmlLimpo(const std::string& value) {
  for (unsigned char c : value)
    if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
  return true;
}

std::string TextoXml(const std::string& value) {
  if (TextoXmlLimpo(value)) return value;
  std::string t = IsValidUtf8(value) ? value : Win1252ToUtf8(value);
  for (auto& ch : t) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ch = ' ';
  }
  // U+FFFE and U+FFFF are not XML characters either.
  t = StringReplace(t, "\xEF\xBF\xBE", " ");
  t = StringReplace(t, "\xEF\xBF\xBF", " ");
  return t;
}

// The same without a copy when the text is already fit: the value itself, or the converted
// text kept in buffer.
const std::string& TextoXml(const std::string& value, std::string& buffer) {
  if (TextoXmlLimpo(value)) return value;
  buffer = TextoXml(value);
  return buffer;
}

// Trim(s).empty(), without making the trimmed copy.
bool EmBranco(const std::string& s) {
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

bool NomeValido(const std::string& name) {
  return !name.empty() && xmlValidateQName(ParaXmlChar(name), 0) == 0;
}

// ---- Parsing ----------------------------------------------------------------------------

using DocPtr = TDocXml;

// Through the one parse of outside text, whose error becomes the DOM's exception. A
// std::string, which libxml2 reads where it lies.
DocPtr ParseText(const std::string& text, bool paraLeitura = false) {
  TErroLibXml2 erro;
  DocPtr doc = paraLeitura ? LerDocumentoXmlParaLeitura(text, erro) : LerDocumentoXml(text, erro);
  if (!doc)
    throw EZUReXmlException(erro.Mensagem.empty() ? std::string("Documento XML inválido.") : erro.Mensagem,
                            erro.Linha, erro.Coluna);
  return doc;
}

// ---- Serialisation ----------------------------------------------------------------------

struct BufferFree {
  void operator()(xmlBufferPtr b) const { xmlBufferFree(b); }
};

std::string ErroSalvar() {
  xmlErrorPtr e = xmlGetLastError();
  if (e && e->message) return Trim(e->message);
  return "Erro ao gerar o XML.";
}

template <class F>
std::string Serialize(int options, F save) {
  EnsureLibXml();
  std::unique_ptr<xmlBuffer, BufferFree> buf(xmlBufferCreate());
  if (!buf) throw EZUReXmlException("Memória insuficiente para gerar o XML.");
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), "UTF-8", options);
  if (!ctxt) throw EZUReXmlException(ErroSalvar());
  long r = save(ctxt);
  int c = xmlSaveClose(ctxt);
  if (r < 0 || c < 0) throw EZUReXmlException(ErroSalvar());
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                     static_cast<std::size_t>(xmlBufferLength(buf.get())));
}

int FragmentOptions(const TZUReXmlDocument* doc) {
  int o = XML_SAVE_NO_DECL | XML_SAVE_AS_XML;
  if (doc && doc->SaveOptions().Contains(TSaveOption::soNoEmpty)) o |= XML_SAVE_NO_EMPTY;
  return o;
}

[[noreturn]] void NotInList() { throw EZUReXmlException("Item não se encontra na lista."); }

}  // namespace

// ---- Node arena -------------------------------------------------------------------------

// The wrappers of one document and the arrays of their lists, in blocks of many: a note of a
// thousand items has some seventy thousand wrappers and thousands of lists, made and freed
// together, and each of them a heap allocation of its own cost more than all the rest of its
// making and unmaking. A node wrapper takes a slot of its own size; an array or an attribute or
// namespace wrapper takes a piece of the smallest class that holds it (16 bytes to 4 KiB,
// doubling; a larger array comes from the heap). Every slot starts with the arena it belongs to
// (null for one from the heap) and its class, so that delete finds its way back. A freed slot is
// kept for the document's next one of its class; the blocks go when the last slot does, and the
// arena itself when the document is gone too. Like the document, it is used from one thread at
// a time.
class TZUReXmlNodeArena {
public:
  // Room before each slot's contents for its arena and class, keeping the contents' alignment.
  static constexpr std::size_t kCabecalho = alignof(std::max_align_t);
  static constexpr std::size_t kSlot =
      (kCabecalho + sizeof(TZUReXmlNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
      alignof(std::max_align_t);
  // The classes of pieces, 16 << classe bytes each, and the class of the node slots after them.
  static constexpr std::size_t kClassesPedaco = 9;
  static constexpr std::size_t kMaiorPedaco = std::size_t{16} << (kClassesPedaco - 1);
  static constexpr std::size_t kClasseNo = kClassesPedaco;
  // A piece larger than the largest class: from the heap, kept in FGrandes.
  static constexpr std::size_t kClasseGrande = kClasseNo + 1;

  struct TCabecalho {
    TZUReXmlNodeArena* Dono;
    std::size_t Classe;
  };
  static_assert(sizeof(TCabecalho) <= kCabecalho);

  static void* Conteudo(void* slot) { return static_cast<std::byte*>(slot) + kCabecalho; }
  static void* Slot(void* conteudo) { return static_cast<std::byte*>(conteudo) - kCabecalho; }
  static TCabecalho& Cabecalho(void* slot) { return *static_cast<TCabecalho*>(slot); }

  // A node wrapper's room: in xmlDoc's arena, or on the heap when there is no document.
  static void* NovoNo(TZUReXmlDocument* xmlDoc, std::size_t size) {
    if (xmlDoc && size == sizeof(TZUReXmlNode)) return Conteudo(De(xmlDoc)->Tomar(kClasseNo));
    return DoHeap(size);
  }

  // Room for size bytes in xmlDoc's arena (on the heap when there is no document or it is
  // larger than a piece); obtido, when given, receives the room actually made.
  static void* Novo(TZUReXmlDocument* xmlDoc, std::size_t size, std::size_t* obtido = nullptr) {
    if (!xmlDoc || size > kMaiorPedaco) {
      if (obtido) *obtido = size;
      return xmlDoc ? Conteudo(De(xmlDoc)->TomarGrande(size)) : DoHeap(size);
    }
    std::size_t classe = 0;
    while ((std::size_t{16} << classe) < size) ++classe;
    if (obtido) *obtido = std::size_t{16} << classe;
    return Conteudo(De(xmlDoc)->Tomar(classe));
  }

  // Gives back what NovoNo or Novo made.
  static void Apagar(void* conteudo) noexcept {
    if (!conteudo) return;
    void* slot = Slot(conteudo);
    if (TZUReXmlNodeArena* arena = Cabecalho(slot).Dono)
      arena->Devolver(slot);
    else
      ::operator delete(slot);
  }

  // Everything made here goes at once, without the destructors of what it held: the document's
  // tree is going, and nothing else was made here (see TZUReXmlDocument::LiberarArvore).
  void Descartar() {
    Esvaziar();
    FVivos = 0;
  }

  static bool Fez(const TZUReXmlNodeArena* arena, void* conteudo) { return Cabecalho(Slot(conteudo)).Dono == arena; }

  // The document is gone: the arena follows it now or with the last slot still held.
  void DocumentoEncerrado() {
    FDocumentoVivo = false;
    if (FVivos == 0) delete this;
  }

private:
  static TZUReXmlNodeArena* De(TZUReXmlDocument* xmlDoc) {
    if (!xmlDoc->FArena) xmlDoc->FArena = new TZUReXmlNodeArena();
    return xmlDoc->FArena;
  }

  static void* DoHeap(std::size_t size) {
    void* slot = ::operator new(kCabecalho + size);
    Cabecalho(slot) = {nullptr, 0};
    return Conteudo(slot);
  }

  static std::size_t TamanhoSlot(std::size_t classe) {
    return classe == kClasseNo ? kSlot : kCabecalho + (std::size_t{16} << classe);
  }

  void* Tomar(std::size_t classe) {
    void* slot;
    if (void*& livre = FLivres[classe]) {
      slot = livre;
      TZUReXmlNodeArenaDesenvenenar(slot, classe);
      livre = *static_cast<void**>(Conteudo(slot));
    } else {
      const std::size_t tamanho = TamanhoSlot(classe);
      if (static_cast<std::size_t>(FFim - FAtual) < tamanho) NovoBloco(tamanho);
      slot = FAtual;
      FAtual += tamanho;
    }
    Cabecalho(slot) = {this, classe};
    ++FVivos;
    return slot;
  }

  void* TomarGrande(std::size_t size) {
    void* slot = ::operator new(kCabecalho + size);
    try {
      FGrandes.push_back(slot);
    } catch (...) {
      ::operator delete(slot);
      throw;
    }
    Cabecalho(slot) = {this, kClasseGrande};
    ++FVivos;
    return slot;
  }

  void Devolver(void* slot) {
    const std::size_t classe = Cabecalho(slot).Classe;
    if (classe == kClasseGrande) {
      // Few and mostly the latest made: sought from the end.
      auto it = std::find(FGrandes.rbegin(), FGrandes.rend(), slot);
      if (it != FGrandes.rend()) FGrandes.erase(std::next(it).base());
      ::operator delete(slot);
    }
    if (--FVivos == 0) {
      // The last slot gone, with its tree: the blocks go back to the heap at once rather than
      // wait, unused, for the document's next tree.
      if (!FDocumentoVivo)
        delete this;
      else
        Esvaziar();
      return;
    }
    if (classe == kClasseGrande) return;
    *static_cast<void**>(Conteudo(slot)) = FLivres[classe];
    FLivres[classe] = slot;
    TZUReXmlNodeArenaEnvenenar(slot, classe);
  }

  // Under the address sanitizer a freed slot is poisoned (but for the link to the next), so
  // that a wrapper or list used after its delete is still caught.
  static void TZUReXmlNodeArenaEnvenenar(void* slot, std::size_t classe) {
#ifdef __SANITIZE_ADDRESS__
    ASAN_POISON_MEMORY_REGION(static_cast<std::byte*>(slot), kCabecalho);
    ASAN_POISON_MEMORY_REGION(static_cast<std::byte*>(Conteudo(slot)) + sizeof(void*),
                              TamanhoSlot(classe) - kCabecalho - sizeof(void*));
#else
    (void)slot;
    (void)classe;
#endif
  }
  static void TZUReXmlNodeArenaDesenvenenar(void* slot, std::size_t classe) {
#ifdef __SANITIZE_ADDRESS__
    ASAN_UNPOISON_MEMORY_REGION(slot, TamanhoSlot(classe));
#else
    (void)slot;
    (void)classe;
#endif
  }

  ~TZUReXmlNodeArena() { Esvaziar(); }

  static void TZUReXmlNodeArenaLiberarVeneno(std::byte* p, std::size_t tamanho) {
#ifdef __SANITIZE_ADDRESS__
    ASAN_UNPOISON_MEMORY_REGION(p, tamanho);
#else
    (void)p;
    (void)tamanho;
#endif
  }

  void Esvaziar() {
    for (const auto& [bloco, tamanho] : FBlocos) TZUReXmlNodeArenaLiberarVeneno(bloco.get(), tamanho);
    FBlocos.clear();
    for (void* grande : FGrandes) ::operator delete(grande);
    FGrandes.clear();
    FAtual = FFim = nullptr;
    for (void*& livre : FLivres) livre = nullptr;
    FProximoBloco = kPrimeiroBloco;
  }

  // A new block of at least minimo bytes; the room left in the current one is not used.
  void NovoBloco(std::size_t minimo) {
    const std::size_t tamanho = std::max(FProximoBloco * kSlot, minimo);
    // Not value-initialised: every slot is written before it is handed out.
    FBlocos.emplace_back(std::unique_ptr<std::byte[]>(new std::byte[tamanho]), tamanho);
    FAtual = FBlocos.back().first.get();
    FFim = FAtual + tamanho;
    // From a few slots for a small document up to blocks of about a hundred and thirty
    // kilobytes, so that the last block of a large tree leaves little room unused.
    if (FProximoBloco < kMaiorBloco) FProximoBloco *= 2;
  }

  std::vector<std::pair<std::unique_ptr<std::byte[]>, std::size_t>> FBlocos;
  std::vector<void*> FGrandes;
  std::byte* FAtual = nullptr;
  std::byte* FFim = nullptr;
  void* FLivres[kClassesPedaco + 1] = {};
  std::size_t FVivos = 0;
  static constexpr std::size_t kPrimeiroBloco = 32;
  static constexpr std::size_t kMaiorBloco = 1024;
  std::size_t FProximoBloco = kPrimeiroBloco;
  bool FDocumentoVivo = true;
};

void* TZUReXmlNode::operator new(std::size_t size) { return operator new(size, nullptr); }

void* TZUReXmlNode::operator new(std::size_t size, TZUReXmlDocument* xmlDoc) {
  return TZUReXmlNodeArena::NovoNo(xmlDoc, size);
}

void TZUReXmlNode::operator delete(void* p) noexcept { TZUReXmlNodeArena::Apagar(p); }

void TZUReXmlNode::operator delete(void* p, TZUReXmlDocument*) noexcept { operator delete(p); }

void* TZUReXmlAttribute::operator new(std::size_t size) { return operator new(size, nullptr); }
void* TZUReXmlAttribute::operator new(std::size_t size, TZUReXmlDocument* xmlDoc) {
  return TZUReXmlNodeArena::Novo(xmlDoc, size);
}
void TZUReXmlAttribute::operator delete(void* p) noexcept { TZUReXmlNodeArena::Apagar(p); }
void TZUReXmlAttribute::operator delete(void* p, TZUReXmlDocument*) noexcept { operator delete(p); }

void* TZUReXmlNamespace::operator new(std::size_t size) { return operator new(size, nullptr); }
void* TZUReXmlNamespace::operator new(std::size_t size, TZUReXmlDocument* xmlDoc) {
  return TZUReXmlNodeArena::Novo(xmlDoc, size);
}
void TZUReXmlNamespace::operator delete(void* p) noexcept { TZUReXmlNodeArena::Apagar(p); }
void TZUReXmlNamespace::operator delete(void* p, TZUReXmlDocument*) noexcept { operator delete(p); }

// ---- Item arrays ------------------------------------------------------------------------

template <class T>
void TZUReXmlItens<T>::Reservar(std::size_t n, TZUReXmlDocument* doc) {
  if (n <= FCapacidade) return;
  if (n > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  std::size_t obtido = 0;
  T** dados = static_cast<T**>(TZUReXmlNodeArena::Novo(doc, n * sizeof(T*), &obtido));
  if (FQuantos > 0) std::memcpy(dados, FDados, FQuantos * sizeof(T*));
  TZUReXmlNodeArena::Apagar(FDados);
  FDados = dados;
  FCapacidade = static_cast<std::uint32_t>(
      std::min<std::size_t>(obtido / sizeof(T*), std::numeric_limits<std::uint32_t>::max()));
}

template <class T>
std::size_t TZUReXmlItens<T>::Posicao(const T* item) const {
  for (std::size_t i = 0; i < FQuantos; ++i)
    if (FDados[i] == item) return i;
  return FQuantos;
}

template <class T>
std::unique_ptr<T> TZUReXmlItens<T>::Retirar(std::size_t i) {
  T* item = FDados[i];
  std::memmove(FDados + i, FDados + i + 1, (FQuantos - i - 1) * sizeof(T*));
  --FQuantos;
  return std::unique_ptr<T>(item);
}

template <class T>
void TZUReXmlItens<T>::LimparItens() noexcept {
  T** dados = FDados;
  const std::size_t quantos = FQuantos;
  FDados = nullptr;
  FQuantos = FCapacidade = 0;
  for (std::size_t i = 0; i < quantos; ++i) delete dados[i];
  // The array goes last: the loop above reads it.
  TZUReXmlNodeArena::Apagar(dados);
}

template class TZUReXmlItens<TZUReXmlNode>;
template class TZUReXmlItens<TZUReXmlAttribute>;
template class TZUReXmlItens<TZUReXmlNamespace>;

// ---- Lists ------------------------------------------------------------------------------

TZUReXMLNodeList::~TZUReXMLNodeList() = default;

TZUReXmlNode* TZUReXMLNodeList::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

void TZUReXMLNodeList::Remove(TZUReXmlNode* node) {
  const std::size_t i = FItems.Posicao(node);
  if (i == FItems.size()) NotInList();
  std::unique_ptr<TZUReXmlNode> item = FItems.Retirar(i);
  NomesMudaram();
  // Out of the tree, the wrapper is the top of its subtree and frees it.
  item->FParent = nullptr;
}

namespace {
bool IsElement(const TZUReXmlNode* n) { return n->XmlNode() && n->XmlNode()->type == XML_ELEMENT_NODE; }
// name == nm, stopping at the first differing byte: the readers look many names up among
// many siblings, and most differ at once.
bool Equals(std::string_view name, const char* nm) {
  const std::size_t n = name.size();
  for (std::size_t i = 0; i < n; ++i)
    if (nm[i] == '\0' || nm[i] != name[i]) return false;
  return nm[n] == '\0';
}
bool SameName(const TZUReXmlNode* n, std::string_view name) {
  const xmlChar* nm = n->XmlNode()->name;
  return nm && Equals(name, reinterpret_cast<const char*>(nm));
}
bool SameLocalName(const TZUReXmlNode* n, std::string_view name) {
  const char* nm = reinterpret_cast<const char*>(n->XmlNode()->name);
  if (!nm) return false;
  if (const char* c = std::strchr(nm, ':')) nm = c + 1;
  return Equals(name, nm);
}

// The bit of a name in a list's set of names, told by the name's length and its first, second
// and last bytes: a look-up pays a few operations for it whatever the name, less than the scan
// it spares costs for two children, and the names of one group differ in one of those almost
// always. Bit 63 is also the mark of a set made, so the few names that fall on it are always
// sought.
constexpr std::uint64_t kNomesFeitos = std::uint64_t{1} << 63;
inline std::uint64_t BitDoNome(const char* s, std::size_t n) {
  std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
  if (n > 0) {
    h ^= static_cast<unsigned char>(s[0]) * 0x85EBCA77u;
    h ^= static_cast<unsigned char>(s[n - 1]) * 0x27D4EB2Fu;
    if (n > 1) h ^= static_cast<unsigned char>(s[1]) * 0xC2B2AE3Du;
  }
  return std::uint64_t{1} << (h >> 26);
}
inline std::uint64_t BitDoNome(std::string_view name) { return BitDoNome(name.data(), name.size()); }
inline std::uint64_t BitDoNome(const xmlChar* nm) {
  const char* s = reinterpret_cast<const char*>(nm);
  return BitDoNome(s, std::strlen(s));
}
}  // namespace

std::uint64_t TZUReXMLNodeList::FazerNomes() const {
  std::uint64_t nomes = kNomesFeitos;
  for (TZUReXmlNode* p : FItems)
    if (IsElement(p) && p->XmlNode()->name) nomes |= BitDoNome(p->XmlNode()->name);
  FNomes = nomes;
  return nomes;
}

TZUReXmlNode* TZUReXMLNodeList::Find(std::string_view name) const {
  if (!(Nomes() & BitDoNome(name))) return nullptr;
  for (TZUReXmlNode* p : FItems)
    if (IsElement(p) && SameName(p, name)) return p;
  return nullptr;
}

TZUReXmlNodeArray TZUReXMLNodeList::FindAll(std::string_view name) const {
  TZUReXmlNodeArray r;
  if (!(Nomes() & BitDoNome(name))) return r;
  for (TZUReXmlNode* p : FItems)
    if (IsElement(p) && SameName(p, name)) r.push_back(p);
  return r;
}

// By local name the set of names cannot tell: these scan.
TZUReXmlNode* TZUReXMLNodeList::FindAnyNs(std::string_view name) const {
  for (TZUReXmlNode* p : FItems)
    if (IsElement(p) && SameLocalName(p, name)) return p;
  return nullptr;
}

TZUReXmlNodeArray TZUReXMLNodeList::FindAllAnyNs(std::string_view name) const {
  TZUReXmlNodeArray r;
  for (TZUReXmlNode* p : FItems)
    if (IsElement(p) && SameLocalName(p, name)) r.push_back(p);
  return r;
}

TZUReXMLAttributeList::~TZUReXMLAttributeList() = default;

TZUReXmlAttribute* TZUReXMLAttributeList::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

TZUReXmlAttribute* TZUReXMLAttributeList::Items(const std::string& name) const {
  for (TZUReXmlAttribute* p : FItems) {
    const xmlChar* nm = p->xmlAttInternal ? p->xmlAttInternal->name : nullptr;
    if (nm && name == reinterpret_cast<const char*>(nm)) return p;
  }
  return nullptr;
}

void TZUReXMLAttributeList::Remove(TZUReXmlAttribute* attribute) {
  const std::size_t i = FItems.Posicao(attribute);
  if (i == FItems.size()) NotInList();
  if (attribute->xmlAttInternal) xmlRemoveProp(attribute->xmlAttInternal);
  attribute->xmlAttInternal = nullptr;
  FItems.Retirar(i);
}

TZUReXMLNamespaceList::~TZUReXMLNamespaceList() = default;

TZUReXmlNamespace* TZUReXMLNamespaceList::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

TZUReXmlNamespace* TZUReXMLNamespaceList::Add(const std::string& ANamespace, const std::string& APrefix) {
  TZUReXmlNamespace* ns = FParent->SetNamespace(ANamespace, APrefix);
  xmlSetNs(FParent->FXmlNode, ns->xmlNsInternal);
  return ns;
}

void TZUReXMLNamespaceList::Remove(TZUReXmlNamespace* ns) {
  const std::size_t i = FItems.Posicao(ns);
  if (i == FItems.size()) NotInList();
  xmlNsPtr x = ns->xmlNsInternal;
  xmlNodePtr owner = FParent->FXmlNode;
  if (x && owner) {
    for (xmlNsPtr* pp = &owner->nsDef; *pp; pp = &(*pp)->next) {
      if (*pp == x) {
        *pp = x->next;
        break;
      }
    }
    x->next = nullptr;
    // Elements and attributes still in this namespace lose it rather than keep a pointer to
    // a freed declaration.
    FParent->ClearNamespaceReferences(x);
    xmlFreeNs(x);
  }
  FItems.Retirar(i);
}

// ---- Attribute --------------------------------------------------------------------------

TZUReXmlAttribute::~TZUReXmlAttribute() = default;

std::string TZUReXmlAttribute::Name() const {
  return xmlAttInternal ? TextoDeXmlChar(xmlAttInternal->name) : std::string();
}

void TZUReXmlAttribute::SetName(const std::string& AName) {
  if (Trim(AName).empty()) throw EZUReXmlException("O nome do atributo não pode ser vazio.");
  if (!xmlAttInternal) throw EZUReXmlException("Erro ao adicionar atributo");
  std::string name = TextoXml(AName);
  if (!NomeValido(name)) throw EZUReXmlException("Erro ao adicionar atributo");
  if (Name() == name) return;
  // Another attribute of that name would be replaced by this one.
  if (TZUReXmlAttribute* other = FParentNode->Attributes().Items(name); other && other != this)
    FParentNode->Attributes().Remove(other);
  xmlNodeSetName(reinterpret_cast<xmlNodePtr>(xmlAttInternal), ParaXmlChar(name));
}

std::string TZUReXmlAttribute::Content() const {
  if (!xmlAttInternal) return {};
  xmlNodePtr c = xmlAttInternal->children;
  if (c && !c->next && c->type == XML_TEXT_NODE) return TextoDeXmlChar(c->content);
  xmlChar* s = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(xmlAttInternal));
  std::string r = TextoDeXmlChar(s);
  xmlFree(s);
  return r;
}

void TZUReXmlAttribute::SetContent(const std::string& AContent) {
  if (!xmlAttInternal) throw EZUReXmlException("Erro ao adicionar atributo");
  xmlAttrPtr r = xmlSetNsProp(FParentNode->FXmlNode, xmlAttInternal->ns, xmlAttInternal->name,
                              ParaXmlChar(TextoXml(AContent)));
  if (!r) throw EZUReXmlException("Erro ao adicionar atributo");
  xmlAttInternal = r;
}

// ---- Namespace --------------------------------------------------------------------------

TZUReXmlNamespace::~TZUReXmlNamespace() = default;

std::string TZUReXmlNamespace::Prefixo() const {
  return xmlNsInternal ? TextoDeXmlChar(xmlNsInternal->prefix) : std::string();
}

std::string TZUReXmlNamespace::Content() const {
  return xmlNsInternal ? TextoDeXmlChar(xmlNsInternal->href) : std::string();
}

// The declaration is changed where it stands, so that the elements already in this
// namespace follow it instead of pointing at a freed one.
void TZUReXmlNamespace::SetPrefixo(const std::string& APrefixo) {
  if (!xmlNsInternal) throw EZUReXmlException("Erro ao adicionar namespace");
  std::string p = Trim(APrefixo);
  if (!p.empty() && !NomeValido(p)) throw EZUReXmlException("Erro ao adicionar namespace");
  for (xmlNsPtr n = FParentNode->FXmlNode->nsDef; n; n = n->next) {
    if (n == xmlNsInternal) continue;
    if (p.empty() ? n->prefix == nullptr : (n->prefix && p == reinterpret_cast<const char*>(n->prefix)))
      throw EZUReXmlException("Erro ao adicionar namespace");
  }
  if (xmlNsInternal->prefix) xmlFree(const_cast<xmlChar*>(xmlNsInternal->prefix));
  xmlNsInternal->prefix = p.empty() ? nullptr : xmlStrdup(ParaXmlChar(p));
}

void TZUReXmlNamespace::SetContent(const std::string& AContent) {
  if (!xmlNsInternal) throw EZUReXmlException("Erro ao adicionar namespace");
  if (Trim(AContent).empty()) throw EZUReXmlException("Erro Namespace não pode ser vazio ou nulo");
  if (xmlNsInternal->href) xmlFree(const_cast<xmlChar*>(xmlNsInternal->href));
  xmlNsInternal->href = xmlStrdup(ParaXmlChar(TextoXml(AContent)));
}

// ---- Node -------------------------------------------------------------------------------

TZUReXmlNode::TZUReXmlNode(TZUReXmlDocument* xmlDoc, _xmlNode* xmlNode)
    : FNamespaceList(this), FNodeList(this), FAttributeList(this) {
  if (!xmlDoc) throw EZUReXmlException("XmlDocument não pode ser nulo.");
  if (!xmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  FXmlDoc = xmlDoc;
  FXmlNode = xmlNode;
  if (!xmlNode->parent) xmlDoc->Detached(this);
}

TZUReXmlNode::TZUReXmlNode(Building, TZUReXmlDocument* xmlDoc, _xmlNode* xmlNode, TZUReXmlNode* parent)
    : FXmlNode(xmlNode), FXmlDoc(xmlDoc), FParent(parent), FNamespaceList(this), FNodeList(this),
      FAttributeList(this) {}

// The node's declarations, attributes and children get their wrappers, the children's own
// lists waiting in turn until they are looked at. Every operation that changes the lists comes
// here first, so that an item never gets a second wrapper.
void TZUReXmlNode::WrapContents() {
  FEmbrulhado = true;
  xmlNodePtr n = FXmlNode;
  if (!n || (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_FRAG_NODE)) return;
  if (n->type == XML_ELEMENT_NODE) {
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
      FNamespaceList.FItems.Acrescentar(std::unique_ptr<TZUReXmlNamespace>(new (FXmlDoc) TZUReXmlNamespace(this, ns)),
                                        FXmlDoc);
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      if (a->type == XML_ATTRIBUTE_NODE)
        FAttributeList.FItems.Acrescentar(std::unique_ptr<TZUReXmlAttribute>(new (FXmlDoc) TZUReXmlAttribute(this, a)),
                                          FXmlDoc);
  }
  std::size_t count = 0;
  for (xmlNodePtr c = n->children; c; c = c->next) ++count;
  if (count == 0) return;
  FNodeList.FItems.Reservar(count, FXmlDoc);
  for (xmlNodePtr c = n->children; c; c = c->next)
    FNodeList.FItems.Acrescentar(std::unique_ptr<TZUReXmlNode>(new (FXmlDoc) TZUReXmlNode(Building{}, FXmlDoc, c, this)),
                                 FXmlDoc);
}

TZUReXmlNode::~TZUReXmlNode() {
  // The wrappers below never touch libxml2: their nodes go with ours.
  FNodeList.FItems.Limpar();
  FAttributeList.FItems.Limpar();
  FNamespaceList.FItems.Limpar();
  if (FXmlNode && !FParent) {
    if (FXmlDoc) FXmlDoc->Attached(this);
    xmlUnlinkNode(FXmlNode);
    xmlFreeNode(FXmlNode);
  }
}

void TZUReXmlNode::ClearNamespaceReferences(_xmlNs* ns) {
  xmlNodePtr top = FXmlNode;
  xmlNodePtr cur = top;
  while (cur) {
    if (cur->type == XML_ELEMENT_NODE) {
      if (cur->ns == ns) cur->ns = nullptr;
      for (xmlAttrPtr a = cur->properties; a; a = a->next)
        if (a->ns == ns) a->ns = nullptr;
    }
    if (cur->type == XML_ELEMENT_NODE && cur->children) {
      cur = cur->children;
      continue;
    }
    while (cur != top && !cur->next) cur = cur->parent;
    if (cur == top) break;
    cur = cur->next;
  }
}

std::string TZUReXmlNode::Name() const { return FXmlNode ? TextoDeXmlChar(FXmlNode->name) : std::string(); }

void TZUReXmlNode::SetName(const std::string& AName) {
  if (Trim(AName).empty()) throw EZUReXmlException("O nome do nó não pode ser vazio.");
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  std::string name = TextoXml(AName);
  if (!NomeValido(name)) throw EZUReXmlException("Nome de nó inválido: " + name);
  xmlNodeSetName(FXmlNode, ParaXmlChar(name));
  if (FParent) FParent->FNodeList.NomesMudaram();
}

std::string TZUReXmlNode::LocalName() const {
  if (!FXmlNode || !FXmlNode->name) return {};
  const char* nm = reinterpret_cast<const char*>(FXmlNode->name);
  if (const char* c = std::strchr(nm, ':')) return c + 1;
  return nm;
}

std::string TZUReXmlNode::Content() const {
  xmlNodePtr n = FXmlNode;
  if (!n) return {};
  switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return TextoDeXmlChar(n->content);
    case XML_ELEMENT_NODE: {
      xmlNodePtr c = n->children;
      if (!c) return {};
      if (!c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE))
        return TextoDeXmlChar(c->content);
      break;
    }
    default:
      break;
  }
  xmlChar* s = xmlNodeGetContent(n);
  std::string r = TextoDeXmlChar(s);
  xmlFree(s);
  return r;
}

namespace {
std::string_view AparadoDaVista(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}
}  // namespace

std::string TZUReXmlNode::ContentAparado() const {
  xmlNodePtr n = FXmlNode;
  if (!n) return {};
  const xmlChar* direto = nullptr;
  if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
      n->type == XML_PI_NODE)
    direto = n->content;
  else if (n->type == XML_ELEMENT_NODE && !n->children)
    return {};
  else if (n->type == XML_ELEMENT_NODE && !n->children->next &&
           (n->children->type == XML_TEXT_NODE || n->children->type == XML_CDATA_SECTION_NODE))
    direto = n->children->content;
  if (direto) return std::string(AparadoDaVista(reinterpret_cast<const char*>(direto)));
  std::string r = Content();
  const std::string_view v = AparadoDaVista(r);
  if (v.size() == r.size()) return r;
  return std::string(v);
}

void TZUReXmlNode::SetContent(const std::string& AContent) {
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  // Text written here gets no wrapper: the lists are filled first, so that they never take it.
  Embrulhar();
  std::size_t p = AContent.find("<![CDATA[");
  if (p != std::string::npos) {
    std::size_t start = p + 9;
    std::size_t e = AContent.find("]]>", start);
    std::string inner = e == std::string::npos ? std::string() : TextoXml(AContent.substr(start, e - start));
    xmlNodePtr cd = xmlNewCDataBlock(FXmlNode->doc, ParaXmlChar(inner), static_cast<int>(inner.size()));
    if (!cd) throw EZUReXmlException("Memória insuficiente para gerar o XML.");
    xmlNodePtr r = xmlAddChild(FXmlNode, cd);
    if (!r) {
      xmlFreeNode(cd);
      throw EZUReXmlException("Erro ao adicionar CDATA");
    }
    FNodeList.FItems.Acrescentar(std::unique_ptr<TZUReXmlNode>(new (FXmlDoc) TZUReXmlNode(Building{}, FXmlDoc, r, this)),
                                 FXmlDoc);
    return;
  }
  std::string convertido;
  const std::string& t = TextoXml(AContent, convertido);
  if (t.empty()) return;
  xmlNodeAddContentLen(FXmlNode, ParaXmlChar(t), static_cast<int>(t.size()));
}

void TZUReXmlNode::SubstituirTexto(const std::string& AContent) {
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  Embrulhar();
  if (FNodeList.Count() > 0) throw EZUReXmlException("O elemento " + Name() + " contém outros elementos.");
  std::string convertido;
  const std::string& t = TextoXml(AContent, convertido);
  xmlNodeSetContentLen(FXmlNode, nullptr, 0);
  if (!t.empty()) xmlNodeAddContentLen(FXmlNode, ParaXmlChar(t), static_cast<int>(t.size()));
}

std::string TZUReXmlNode::OuterXml() const {
  if (!FXmlNode) return {};
  return Serialize(FragmentOptions(FXmlDoc), [&](xmlSaveCtxtPtr c) { return xmlSaveTree(c, FXmlNode); });
}

std::string TZUReXmlNode::InnerXml() const {
  if (!FXmlNode || !FXmlNode->children) return {};
  return Serialize(FragmentOptions(FXmlDoc), [&](xmlSaveCtxtPtr c) {
    for (xmlNodePtr ch = FXmlNode->children; ch; ch = ch->next)
      if (xmlSaveTree(c, ch) < 0) return -1L;
    return 0L;
  });
}

TZUReXmlNodeType TZUReXmlNode::NodeType() const {
  if (!FXmlNode) return TZUReXmlNodeType::ntUnknown;
  int t = static_cast<int>(FXmlNode->type);
  if (t < 1 || t > 21) return TZUReXmlNodeType::ntUnknown;
  return static_cast<TZUReXmlNodeType>(t);
}

TZUReXmlNode* TZUReXmlNode::AppendChild(std::unique_ptr<TZUReXmlNode> ANode) {
  if (!ANode || !ANode->FXmlNode) return nullptr;
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  Embrulhar();
  ANode = FXmlDoc->Adopt(std::move(ANode));
  xmlNodePtr x = ANode->FXmlNode;
  xmlNodePtr r = xmlAddChild(FXmlNode, x);
  if (!r) throw EZUReXmlException("Erro ao adicionar nó");
  if (r != x) {
    // libxml2 merged a text node into the last one and freed it.
    ANode->FXmlNode = nullptr;
    for (TZUReXmlNode* c : FNodeList.FItems)
      if (c->FXmlNode == r) return c;
    return nullptr;
  }
  ANode->FParent = this;
  if (FNodeList.FNomes != 0 && x->type == XML_ELEMENT_NODE && x->name) FNodeList.FNomes |= BitDoNome(x->name);
  return FNodeList.FItems.Acrescentar(std::move(ANode), FXmlDoc);
}

TZUReXmlNode* TZUReXmlNode::AddChild(const std::string& AName, const std::string& ANamespace,
                                     const std::string& APrefix) {
  if (!FXmlDoc) throw EZUReXmlException("XmlDocument não pode ser nulo.");
  return AppendChild(FXmlDoc->CreateElement(AName, ANamespace, APrefix));
}

TZUReXmlAttribute* TZUReXmlNode::SetAttribute(const std::string& AName, const std::string& AContent) {
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  Embrulhar();
  std::string nomeConvertido, conteudoConvertido;
  const std::string& name = TextoXml(AName, nomeConvertido);
  if (!NomeValido(name)) throw EZUReXmlException("Erro ao adicionar atributo");
  xmlAttrPtr a = xmlSetProp(FXmlNode, ParaXmlChar(name), ParaXmlChar(TextoXml(AContent, conteudoConvertido)));
  if (!a) throw EZUReXmlException("Erro ao adicionar atributo");
  for (TZUReXmlAttribute* w : FAttributeList.FItems)
    if (w->xmlAttInternal == a) return w;
  return FAttributeList.FItems.Acrescentar(std::unique_ptr<TZUReXmlAttribute>(new (FXmlDoc) TZUReXmlAttribute(this, a)),
                                           FXmlDoc);
}

TZUReXmlNamespace* TZUReXmlNode::SetNamespace(const std::string& AHref, const std::string& APrefix) {
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  if (Trim(AHref).empty()) throw EZUReXmlException("Erro Namespace não pode ser vazio ou nulo");
  Embrulhar();
  std::string href = TextoXml(AHref);
  std::string prefix = Trim(APrefix);
  if (!prefix.empty() && !NomeValido(prefix)) throw EZUReXmlException("Erro ao adicionar namespace");
  // Declaring the same namespace again is harmless; libxml2 would refuse it.
  for (TZUReXmlNamespace* w : FNamespaceList.FItems) {
    xmlNsPtr n = w->xmlNsInternal;
    bool samePrefix = prefix.empty() ? n->prefix == nullptr
                                     : (n->prefix && prefix == reinterpret_cast<const char*>(n->prefix));
    if (samePrefix && n->href && href == reinterpret_cast<const char*>(n->href)) return w;
  }
  xmlNsPtr ns = xmlNewNs(FXmlNode, ParaXmlChar(href), prefix.empty() ? nullptr : ParaXmlChar(prefix));
  if (!ns) throw EZUReXmlException("Erro ao adicionar namespace");
  return FNamespaceList.FItems.Acrescentar(std::unique_ptr<TZUReXmlNamespace>(new (FXmlDoc) TZUReXmlNamespace(this, ns)),
                                           FXmlDoc);
}

void TZUReXmlNode::ImportXml(const std::string& AXmlString) {
  if (AXmlString.empty()) return;
  if (!FXmlNode) throw EZUReXmlException("XmlNode não pode ser nulo.");
  Embrulhar();
  std::string text = IsValidUtf8(AXmlString) ? AXmlString : Win1252ToUtf8(AXmlString);
  DocPtr tmp = ParseText("<a>" + text + "</a>");
  xmlNodePtr root = xmlDocGetRootElement(tmp.get());
  std::vector<xmlNodePtr> copies;
  try {
    for (xmlNodePtr c = root ? root->children : nullptr; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      xmlNodePtr copy = xmlDocCopyNode(c, FXmlNode->doc, 1);
      if (!copy) throw EZUReXmlException("Memória insuficiente para importar o XML.");
      copies.push_back(copy);
    }
    FNodeList.FItems.Reservar(FNodeList.FItems.size() + copies.size(), FXmlDoc);
  } catch (...) {
    for (xmlNodePtr c : copies) xmlFreeNode(c);
    throw;
  }
  FNodeList.NomesMudaram();
  for (std::size_t i = 0; i < copies.size(); ++i) {
    xmlNodePtr r = xmlAddChild(FXmlNode, copies[i]);
    FNodeList.FItems.Acrescentar(std::unique_ptr<TZUReXmlNode>(new (FXmlDoc) TZUReXmlNode(Building{}, FXmlDoc, r, this)),
                                 FXmlDoc);
  }
}

bool TZUReXmlNode::GetNextChild(TZUReXmlNode*& ANode) {
  Embrulhar();
  if (FChildIndex + 1 < FNodeList.Count()) {
    ANode = FNodeList.Items(++FChildIndex);
    return true;
  }
  FChildIndex = -1;
  ANode = nullptr;
  return false;
}

bool TZUReXmlNode::GetNextAttribute(TZUReXmlAttribute*& AAttribute) {
  Embrulhar();
  if (FAttributeIndex + 1 < FAttributeList.Count()) {
    AAttribute = FAttributeList.Items(++FAttributeIndex);
    return true;
  }
  FAttributeIndex = -1;
  AAttribute = nullptr;
  return false;
}

bool TZUReXmlNode::GetNextNamespace(TZUReXmlNamespace*& ANamespace) {
  Embrulhar();
  if (FNamespaceIndex + 1 < FNamespaceList.Count()) {
    ANamespace = FNamespaceList.Items(++FNamespaceIndex);
    return true;
  }
  FNamespaceIndex = -1;
  ANamespace = nullptr;
  return false;
}

int TZUReXmlNode::AsInteger() const {
  std::string c = Content();
  auto v = TryStrToInt(c);
  if (!v) throw EConvertError("'" + c + "' não é um valor inteiro válido");
  return *v;
}

double TZUReXmlNode::AsDouble() const {
  std::string c = Content();
  auto v = TryStrToFloat(c);
  if (!v) throw EConvertError("'" + c + "' não é um valor numérico válido");
  return *v;
}

TDateTime TZUReXmlNode::AsDateTime(const std::string& Format) const { return LerDataHora(Content(), Format); }
TDateTime TZUReXmlNode::AsDate(const std::string& Format) const { return DateOf(LerDataHora(Content(), Format)); }
TDateTime TZUReXmlNode::AsTime(const std::string& Format) const { return TimeOf(LerDataHora(Content(), Format)); }

// ---- Document ---------------------------------------------------------------------------

TZUReXmlDocument::TZUReXmlDocument(const std::string& AName, const std::string& ANamespace,
                                   const std::string& APrefix)
    : FSaveOptions{TSaveOption::soFormat, TSaveOption::soAsXml} {
  EnsureLibXml();
  xmlDocInternal = xmlNewDoc(BAD_CAST "1.0");
  if (!xmlDocInternal) throw EZUReXmlException("Memória insuficiente para criar o documento XML.");
  // A document built element by element keeps its names in a dictionary, as a parsed one does:
  // a note of a thousand items repeats a few hundred names some fifty thousand times, each of
  // which would otherwise be a string of its own to make and to free. The document frees it.
  xmlDocInternal->dict = xmlDictCreate();
  if (!xmlDocInternal->dict) {
    xmlFreeDoc(xmlDocInternal);
    throw EZUReXmlException("Memória insuficiente para criar o documento XML.");
  }
  if (!AName.empty()) {
    try {
      SetRoot(CreateElement(AName, ANamespace, APrefix));
    } catch (...) {
      xmlFreeDoc(xmlDocInternal);
      if (FArena) FArena->DocumentoEncerrado();
      throw;
    }
  }
}

TZUReXmlDocument::~TZUReXmlDocument() {
  ReplaceDocument(nullptr);
  if (FArena) FArena->DocumentoEncerrado();
}

// Frees the tree and the libxml2 document, and keeps doc in its place. The unattached nodes
// made from the old document are freed with it (their names may live in its dictionary);
// their wrappers are left inert.
void TZUReXmlDocument::ReplaceDocument(_xmlDoc* doc) {
  LiberarArvore();
  for (TZUReXmlNode* n : FDetached) {
    if (n->FXmlNode) {
      xmlUnlinkNode(n->FXmlNode);
      xmlFreeNode(n->FXmlNode);
    }
    n->FXmlNode = nullptr;
    n->FXmlDoc = nullptr;
    n->FPosicaoSolta = static_cast<std::size_t>(-1);
    n->FNodeList.FItems.Limpar();
    n->FNodeList.NomesMudaram();
    n->FAttributeList.FItems.Limpar();
    n->FNamespaceList.FItems.Limpar();
  }
  FDetached.clear();
  if (xmlDocInternal) xmlFreeDoc(xmlDocInternal);
  xmlDocInternal = doc;
}

void TZUReXmlDocument::Detached(TZUReXmlNode* node) {
  node->FPosicaoSolta = FDetached.size();
  FDetached.push_back(node);
}

// The last unattached node takes the place of the one attached.
void TZUReXmlDocument::Attached(TZUReXmlNode* node) {
  const std::size_t i = node->FPosicaoSolta;
  if (i >= FDetached.size() || FDetached[i] != node) return;
  TZUReXmlNode* ultimo = FDetached.back();
  FDetached[i] = ultimo;
  ultimo->FPosicaoSolta = i;
  FDetached.pop_back();
  node->FPosicaoSolta = static_cast<std::size_t>(-1);
}

// Takes an unattached node over for this document's tree: a node of this document simply
// leaves the unattached list; one of another document is copied in.
std::unique_ptr<TZUReXmlNode> TZUReXmlDocument::Adopt(std::unique_ptr<TZUReXmlNode> node) {
  if (node->FXmlDoc == this) {
    Attached(node.get());
    return node;
  }
  xmlNodePtr copy = xmlDocCopyNode(node->FXmlNode, xmlDocInternal, 1);
  if (!copy) throw EZUReXmlException("Memória insuficiente para copiar o nó XML.");
  auto w = std::unique_ptr<TZUReXmlNode>(new (this) TZUReXmlNode(TZUReXmlNode::Building{}, this, copy, nullptr));
  w->FFloatIsIntString = node->FFloatIsIntString;
  return w;
}

std::string TZUReXmlDocument::Name() const {
  return xmlDocInternal && xmlDocInternal->name ? std::string(xmlDocInternal->name) : std::string();
}

TZUReXmlNode* TZUReXmlDocument::SetRoot(std::unique_ptr<TZUReXmlNode> ANode) {
  if (!ANode || !ANode->FXmlNode) {
    Clear();
    return nullptr;
  }
  if (ANode->FXmlNode->type != XML_ELEMENT_NODE)
    throw EZUReXmlException("O nó raiz do documento deve ser um elemento.");
  ANode = Adopt(std::move(ANode));
  xmlRootElement.reset();
  xmlDocSetRootElement(xmlDocInternal, ANode->FXmlNode);
  xmlRootElement = std::move(ANode);
  return xmlRootElement.get();
}

std::unique_ptr<TZUReXmlNode> TZUReXmlDocument::CreateElement(const std::string& AName, const std::string& ANamespace,
                                                              const std::string& APrefix) {
  std::string convertido;
  const std::string& name = TextoXml(AName, convertido);
  if (EmBranco(name)) throw EZUReXmlException("O nome do nó não pode ser vazio.");
  if (!NomeValido(name)) throw EZUReXmlException("Nome de nó inválido: " + name);
  xmlNodePtr x = xmlNewDocNode(xmlDocInternal, nullptr, ParaXmlChar(name), nullptr);
  if (!x) throw EZUReXmlException("XmlNode não pode ser nulo.");
  auto node = std::unique_ptr<TZUReXmlNode>(new (this) TZUReXmlNode(TZUReXmlNode::Building{}, this, x, nullptr));
  node->FEmbrulhado = true;
  Detached(node.get());
  if (!ANamespace.empty()) node->SetNamespace(ANamespace, APrefix);
  return node;
}

std::unique_ptr<TZUReXmlNode> TZUReXmlDocument::CreateCDATA(const std::string& AContent) {
  std::string t = TextoXml(AContent);
  xmlNodePtr x = xmlNewCDataBlock(xmlDocInternal, ParaXmlChar(t), static_cast<int>(t.size()));
  if (!x) throw EZUReXmlException("XmlNode não pode ser nulo.");
  auto node = std::unique_ptr<TZUReXmlNode>(new (this) TZUReXmlNode(TZUReXmlNode::Building{}, this, x, nullptr));
  node->FEmbrulhado = true;
  Detached(node.get());
  return node;
}

void TZUReXmlDocument::Clear() { LiberarArvore(); }

// With no unattached node, everything made in the arena belongs to the tree: its wrappers go
// with their blocks at once, without a walk through some seventy thousand of them for a large
// note, and libxml2 frees its nodes as it would.
void TZUReXmlDocument::LiberarArvore() {
  if (!xmlRootElement) return;
  if (!FArena || !FDetached.empty() || !TZUReXmlNodeArena::Fez(FArena, xmlRootElement.get())) {
    xmlRootElement.reset();
    return;
  }
  TZUReXmlNode* raiz = xmlRootElement.release();
  if (xmlNodePtr x = raiz->FXmlNode) {
    xmlUnlinkNode(x);
    xmlFreeNode(x);
  }
  FArena->Descartar();
}

void TZUReXmlDocument::LoadFromXml(const std::string& AXmlDocument) { Carregar(ParseText(AXmlDocument).release()); }

void TZUReXmlDocument::CarregarXmlParaLeitura(const std::string& AXmlDocument) {
  Carregar(ParseText(AXmlDocument, true).release());
}

void TZUReXmlDocument::Carregar(_xmlDoc* doc) {
  ReplaceDocument(doc);
  xmlNodePtr root = xmlDocGetRootElement(xmlDocInternal);
  if (!root) throw EZUReXmlException("O documento XML não tem elemento raiz.");
  xmlRootElement.reset(new (this) TZUReXmlNode(TZUReXmlNode::Building{}, this, root, nullptr));
}

void TZUReXmlDocument::LoadFromFile(const std::string& AFilename) {
  std::ifstream f(AFilename, std::ios::binary);
  if (!f) throw EZUReXmlException("Não foi possível abrir o arquivo \"" + AFilename + "\".");
  f.seekg(0, std::ios::end);
  if (const auto tamanho = f.tellg(); tamanho > 0 && static_cast<std::size_t>(tamanho) > TamanhoMaximoTextoExterno())
    throw EZUReXmlException(
        ETextoExternoGrande("O arquivo \"" + AFilename + "\"", static_cast<std::size_t>(tamanho), TamanhoMaximoTextoExterno())
            .what());
  f.seekg(0, std::ios::beg);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EZUReXmlException("Não foi possível ler o arquivo \"" + AFilename + "\".");
  LoadFromXml(text);
}

void TZUReXmlDocument::LoadFromStream(std::istream& AStream) {
  std::string text((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  LoadFromXml(text);
}

std::string TZUReXmlDocument::Xml() const {
  std::string direto;
  if (SerializarDocumentoDireto(xmlDocInternal, FSaveOptions.ToInt(), direto)) return direto;
  return Serialize(FSaveOptions.ToInt(), [&](xmlSaveCtxtPtr c) { return xmlSaveDoc(c, xmlDocInternal); });
}

void TZUReXmlDocument::SaveToFile(const std::string& AFilename) const {
  try {
    GravarArquivoDuravel(AFilename, Xml());
  } catch (const EGravacaoArquivo& e) {
    throw EZUReXmlException(std::string(e.Etapa() == "criação" ? "Não foi possível criar o arquivo \""
                                                                  : "Não foi possível gravar o arquivo \"") +
                            AFilename + "\": " + std::strerror(e.Erro()));
  }
}

void TZUReXmlDocument::SaveToStream(std::ostream& AStream) const {
  std::string text = Xml();
  AStream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace tarvo
