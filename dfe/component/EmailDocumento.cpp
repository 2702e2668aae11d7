/*
 * Adds the document's PDF to a private copy of the attachment list, sends the message through the
 * component, and then runs the PDF clean-up on both the normal and the exception path.
 */
#include "dfe/component/EmailDocumento.h"

#include <filesystem>

#include "dfe/component/ZUReDFe.h"

namespace tarvo {

void EnviarEmailDocumento(TZUReDFe& ADFe, const std::string& sPara, const std::string& sAssunto,
                          const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                          std::vector<std::string> Anexos, const std::string& AXml, const std::string& ANomeXml,
                          const std::string& APDF, bool AManterPDF, const std::vector<std::string>& sReplyTo,
                          const std::vector<std::string>& sBCC) {
  if (!APDF.empty()) Anexos.push_back(APDF);
  auto apagarPDF = [&] {
    if (!APDF.empty() && !AManterPDF) {
      std::error_code ec;
      // The error_code form keeps a failed deletion from throwing, so it can neither replace the
      // send's own exception nor turn a finished send into an error.
      std::filesystem::remove(APDF, ec);
    }
  };
  try {
    ADFe.EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, &AXml, ANomeXml, sReplyTo, sBCC);
  } catch (...) {
    apagarPDF();
    throw;
  }
  apagarPDF();
}

}  // namespace tarvo
