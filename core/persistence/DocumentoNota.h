#pragma once

#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"

namespace tarvo {

// What the note save reads of the document loaded in the NF-e component (item 0 of its note
// list) or, for model 57, in the CT-e component.
struct TDadosDocumento {
  std::string Id;           // infNFe.ID / infCTe.Id: a prefix and the 44-character key
  int tpAmb = 2;            // code: 1 production, 2 homologation
  int Serie = 0;
  int Numero = 0;           // nNF / nCT
  TDateTime dEmi = 0;       // emission date-time
  int tpEmis = 1;           // code 1..9
  std::string EmitCNPJCPF;  // issuer, as in the document
  std::string EmitxNome;
  std::string DestCNPJCPF;  // recipient
  std::string DestxNome;
  Currency vNF;             // vNF / vTPrest
  std::string XMLOriginal;  // the document as loaded and signed
};

}  // namespace tarvo
