#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

// Base of the document readers: a concrete reader clears Document, loads Arquivo into it
// with LoadFromXml and fills its own model in LerXml.
class TZUReXmlReader {
public:
  TZUReXmlReader();
  TZUReXmlReader(const TZUReXmlReader&) = delete;
  TZUReXmlReader& operator=(const TZUReXmlReader&) = delete;
  virtual ~TZUReXmlReader();

  virtual bool LerXml() = 0;

  const std::string& Arquivo() const { return FArquivo; }
  void SetArquivo(const std::string& value) { FArquivo = value; }
  void SetArquivo(std::string&& value) { FArquivo = std::move(value); }
  // Arquivo handed back, leaving it empty.
  std::string TomarArquivo() { return std::exchange(FArquivo, std::string()); }
  TZUReXmlDocument* Document() const { return FDocument.get(); }

  // Loads the file as text into Arquivo (UTF-8 or UTF-16 by byte-order mark; without one,
  // UTF-8 when the bytes are valid UTF-8, else Windows-1252), its lines joined by CR LF with
  // a line break after the last. A file that cannot be read raises EZUReException.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  // Reads the rest of the stream as text into Arquivo (UTF-8, or Windows-1252 when the
  // bytes are not valid UTF-8).
  bool CarregarArquivo(std::istream& Stream);

  // ObterConteudoNode: Separador is the comma only where the layout read writes it.
  Variant ObterConteudo(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo,
                        TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto) const;
  std::string ObterCNPJCPF(const TZUReXmlNode* ANode) const;

protected:
  std::string FArquivo;
  std::unique_ptr<TZUReXmlDocument> FDocument;
};

}  // namespace tarvo
