#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

class TSignature;

// Options of the typed writers; each concrete writer derives its own.
class TZUReXmlWriterOptions {
public:
  TZUReXmlWriterOptions();
  virtual ~TZUReXmlWriterOptions();

  char DecimalChar = '.';
  bool SomenteValidar = false;  // check and collect alerts only; AddNode then makes no elements
  bool RetirarEspacos = true;   // collapse runs of blanks in parsed texts
  bool RetirarAcentos = true;   // replace accented letters in parsed texts
  bool IdentarXML = false;      // for the concrete writers; the base does not read it
  bool SuprimirDecimais = false;
  std::string FormatoAlerta;
  std::string QuebraLinha = ";";  // what a line break becomes in a parsed text
  // When a signed document's writer writes the signature element (see TZUReXmlWriter::EscreverAssinatura).
  TZUReTagAssinatura GerarTagAssinatura = TZUReTagAssinatura::taSomenteSeAssinada;
  // The writing issues the document: the rules of an issue (the homologation names) apply. Off,
  // a document read is written back saying what it said.
  bool Emissao = true;

  bool operator==(const TZUReXmlWriterOptions&) const = default;
};

// The options every document writer starts from: '.' decimals, blanks collapsed, accents
// replaced, no indentation, fixed decimals, the default alert format, ";" for a line break,
// the signature element only for a signed document, the rules of an issue.
void DefinirOpcoesPadrao(TZUReXmlWriterOptions& AOpcoes);

// Base of the document writers. A concrete writer walks its model and asks the base for one
// element per layout field; the text is formatted by the field type and checked against the
// layout's lengths and occurrence. Rule violations never stop the writing: they are collected
// in ListaDeAlertas and the caller decides.
class TZUReXmlWriter {
public:
  TZUReXmlWriter();
  virtual ~TZUReXmlWriter();
  TZUReXmlWriter(const TZUReXmlWriter&) = delete;
  TZUReXmlWriter& operator=(const TZUReXmlWriter&) = delete;

  std::vector<std::string> ListaDeAlertas;
  // Put with ":" before every element name made by CreateElement.
  std::string PrefixoPadrao;

  // The document being built: no root at first; no declaration, no indentation and empty
  // elements as a start and an end tag.
  TZUReXmlDocument& Document() { return *FDocument; }
  const TZUReXmlDocument& Document() const { return *FDocument; }

  // The options, made by CreateOptions on first use; a concrete writer offers its own Opcoes
  // returning its options type.
  TZUReXmlWriterOptions& Opcoes();
  const TZUReXmlWriterOptions& Opcoes() const;

  // An unattached element, named PrefixoPadrao + ":" + AName when the prefix is set.
  virtual std::unique_ptr<TZUReXmlNode> CreateElement(const std::string& AName, const std::string& ANamespace = "",
                                                      const std::string& APrefix = "");

  // One field: the unattached element for the caller to append, or nullptr (optional and
  // empty, ocorrencias negative, or SomenteValidar). ocorrencias 0 is optional, 1 required.
  // A parsed text passes TratarConteudoXml; an unparsed one is set as it is (a value holding
  // a CDATA section becomes a CDATA child). Atributo is "name=value" (quotes optional).
  // Raises EConvertError only for a date, time or Boolean value that does not convert.
  virtual std::unique_ptr<TZUReXmlNode> AddNode(TZUReTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                                int min, int max, int ocorrencias, const Variant& valor,
                                                std::string_view Descricao = {}, bool ParseTextoXML = true,
                                                std::string_view Atributo = {});

  // Each concrete writer clears the alerts and the document, builds the tree, sets the root
  // and returns true.
  virtual bool GerarXml() = 0;

  // The number as CPF (1 to 11 letters or digits) or CNPJ, with the check-digit and length
  // alerts.
  std::unique_ptr<TZUReXmlNode> AddNodeCNPJCPF(const std::string& IDCNPJ, const std::string& IDCPF,
                                               const std::string& CNPJCPF, bool Obrigatorio = true,
                                               bool PreencheZeros = true);
  // A CNPJ field; outside Brazil (cPais other than 1058) an empty required element.
  std::unique_ptr<TZUReXmlNode> AddNodeCNPJ(const std::string& ID, const std::string& CNPJ, int cPais = 1058,
                                            bool obrigatorio = true);
  // The same with the flag first, as some callers write it; a call with two plain integers
  // is ambiguous and does not compile, rather than swapping country and flag silently.
  std::unique_ptr<TZUReXmlNode> AddNodeCNPJ(const std::string& ID, const std::string& CNPJ, bool obrigatorio,
                                            int cPais) {
    return AddNodeCNPJ(ID, CNPJ, cPais, obrigatorio);
  }

  // Adds one alert line built from FormatoAlerta; nothing when the message is blank.
  // "%TAGNIVEL%" becomes the groups above the element the alert names ("<NFe><infNFe><ide>"),
  // filled in when the tree is whole (DefinirRaiz): the elements are made before they are
  // attached. The element is the one AddNode is making, or the field AddNode made last when
  // the alert names its tag; an alert on no element of the tree gets an empty path. Alerts of
  // a writer that never sets its root keep "%TAGNIVEL%".
  void wAlerta(const std::string& ID, const std::string& TAG, std::string_view Descricao, const std::string& Alerta);

  // The unattached XML-DSig template (C14N 1.0, RSA-SHA1, enveloped) with the record's values;
  // the signer completes it.
  std::unique_ptr<TZUReXmlNode> GerarSignature(const TSignature& Signature);
  // Whether the document gets its signature element under GerarTagAssinatura: always, never,
  // only when the record holds a whole signature, or only when it holds none of it (a template
  // for the signer to fill).
  bool EscreverAssinatura(const TSignature& Signature) const;

  virtual std::string ObterNomeArquivo() const;

  // The treatment of a parsed text under the options: accent removal, blank collapsing, line
  // breaks to QuebraLinha, trimming. Nothing is escaped: the document escapes on output.
  std::string TratarConteudoXml(const std::string& Conteudo) const;

protected:
  virtual std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const = 0;

  // Sets the document's root and fills the group paths of the alerts raised so far.
  void DefinirRaiz(std::unique_ptr<TZUReXmlNode> ARaiz);
  // For a writer that gives up before building its tree: the alerts raised so far name no
  // group of a document, and get an empty group path.
  void AbandonarDocumento();

private:
  // An alert whose "%TAGNIVEL%" waits for the tree: its line, its element and that element's
  // name (a pointer alone could name a later element made where a discarded one was).
  struct TAlertaPendente {
    std::size_t Linha;
    const TZUReXmlNode* No;
    std::string Nome;
  };
  void ResolverNiveisDosAlertas();

  mutable std::unique_ptr<TZUReXmlWriterOptions> FOpcoes;
  std::unique_ptr<TZUReXmlDocument> FDocument;
  std::vector<TAlertaPendente> FAlertasPendentes;
  const TZUReXmlNode* FNoDoCampo = nullptr;   // the element AddNode is making
  bool FRaizDefinida = false;                  // by DefinirRaiz, until the next element is made
  // The element AddNode made last and its local name; never read through, as the caller may
  // have dropped it.
  const TZUReXmlNode* FUltimoCampo = nullptr;
  std::string FUltimoCampoNome;
};

}  // namespace tarvo
