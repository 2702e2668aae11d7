#pragma once

#include <string>
#include <vector>

namespace tarvo {

class TZUReDFe;

// Mails one document through the component: its XML text as the main attachment named
// ANomeXml, the other attachments and, when APDF names one, the document's PDF, which is
// deleted afterwards (also when the send fails) unless AManterPDF.
void EnviarEmailDocumento(TZUReDFe& ADFe, const std::string& sPara, const std::string& sAssunto,
                          const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                          std::vector<std::string> Anexos, const std::string& AXml, const std::string& ANomeXml,
                          const std::string& APDF, bool AManterPDF, const std::vector<std::string>& sReplyTo,
                          const std::vector<std::string>& sBCC);

}  // namespace tarvo
