#pragma once

#include "dfe/xml/ZUReXmlReader.h"

namespace tarvo::mdfe {

class TMDFe;
struct TinfPag;
struct TProtMDFe;

// The authorisation protocol (protMDFe, or its infProt) into AProt; nothing for a null node.
void LerProtMDFe(const TZUReXmlNode* No, TProtMDFe& AProt);

// Reads an MDF-e, bare or in its mdfeProc, into a TMDFe. The document is read from the one
// infMDFe its signature can cover; every read starts from an empty model. Every failure is an
// exception: the DOM's, EConvertError for a number or date that does not convert (a decimal with
// more places than its element has in the layout among them), EZUReException for a missing
// document element or attribute. Neither the schema nor the signature is checked
// here.
class TMDFeXmlReader : public TZUReXmlReader {
public:
  explicit TMDFeXmlReader(TMDFe* AOwner);
  ~TMDFeXmlReader() override;

  bool LerXml() override;

  // The payment group of the road modal and of the payment events.
  static void LerInfPag(const TZUReXmlNode* No, TinfPag& Pag);

private:
  TMDFe* FMDFe;
};

}  // namespace tarvo::mdfe
