#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriterOptions::TNFeXmlWriterOptions() = default;
TNFeXmlWriterOptions::~TNFeXmlWriterOptions() = default;

TNFeXmlWriter::TNFeXmlWriter(TNFe& ANFe) : FNFe(&ANFe) {}
TNFeXmlWriter::~TNFeXmlWriter() = default;

std::unique_ptr<TZUReXmlWriterOptions> TNFeXmlWriter::CreateOptions() const {
  return std::make_unique<TNFeXmlWriterOptions>();
}

TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes() {
  return static_cast<TNFeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}
const TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes() const {
  return static_cast<const TNFeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}
void TNFeXmlWriter::SetOpcoes(const TNFeXmlWriterOptions& AOpcoes) { Opcoes() = AOpcoes; }

bool TNFeXmlWriter::GerarXml() { return true; }
std::string TNFeXmlWriter::ObterNomeArquivo() const { return {}; }
void TNFeXmlWriter::AjustarMunicipioUF(int, std::string&, std::string&, int&) const {}

}  // namespace tarvo::nfe
