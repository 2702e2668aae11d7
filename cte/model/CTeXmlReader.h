#pragma once

#include <string>
#include <vector>

#include "cte/model/CTe.h"
#include "dfe/xml/ZUReXmlReader.h"

namespace tarvo::cte {

// Reads a document of the CT-e family (CT-e, CT-e OS, GTV-e and simplified CT-e), bare or in
// its processed envelope (cteProc, cteOSProc, GTVeProc, cteSimpProc), into a TCTe. The model
// is chosen by the document's content (tpCTe, then mod), never by its root's name.
//
// Every read starts from an empty model, so reading the same text twice gives the same model.
// A text that does not parse leaves the model as it was; a later failure leaves what was read
// before it (the protocol of an envelope is read first). Every failure is an exception: the
// DOM's EZUReXmlException, EConvertError for a number or date that does not convert (a decimal
// with more places than its element has in the layout among them), and
// EZUReException for a missing document element or attribute and for the codes that have no
// member. The document is neither validated nor its signature checked here.
class TCTeXmlReader : public TZUReXmlReader {
public:
  // The reader fills AOwner and does not own it.
  explicit TCTeXmlReader(TCTe* AOwner);
  ~TCTeXmlReader() override;

  // Reads Arquivo into CTe(); true when it finishes (it never answers false).
  bool LerXml() override;

  TCTe* CTe() const { return FCTe; }

  // What the last LerXml read without knowing it (a code of the layout the tables lack), one
  // line each; emptied at the start of every LerXml.
  std::vector<std::string> ListaDeAlertas;

private:
  TCTe* FCTe;
};

// One payment linked to its financial transaction (pgto), of a document's payment linkage or of
// the payment-linkage event. An nPag outside 1 to 990 raises EConvertError.
void LerPgto(const TZUReXmlNode* p, TpgtoCollectionItem& item);

}  // namespace tarvo::cte
