#pragma once

// The RPS of the upper-case NOTA layouts: one flat element "NOTA", no namespace, no Id and no
// signature. AssessorPublico writes the taker and the federal values (each with its retention
// flag) as children of NOTA; Smart4 opens with the RPS number and groups the taker under
// "TOMADOR" and the taxes under "IMPOSTOS".

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_AssessorPublico : public TNFSeWClass {
public:
  explicit TNFSeW_AssessorPublico(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_AssessorPublico() override;

  bool GerarXml() override;

protected:
  // What the two layouts share: the fields from the emission date to the ISS withheld, with the
  // place of service ("LOCAL") as the layout decides it.
  void GerarCamposComuns(TZUReXmlNode& Nota, bool LocalPelaPrestacao);
  // The writer set up for a new document of the note.
  void IniciarNota();
  // The alert of a note with more items than the layout takes (10); every item is written.
  void ConferirQuantidadeItens();
};

class TNFSeW_Smart4 : public TNFSeW_AssessorPublico {
public:
  explicit TNFSeW_Smart4(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Smart4() override;

  bool GerarXml() override;
};

}  // namespace tarvo::nfse
