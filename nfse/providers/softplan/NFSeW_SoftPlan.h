#pragma once

// SoftPlan's RPS, "xmlProcessamentoNfpse": the taker, the values and one "itemServico" per
// service item, every element in the alphabetical order of its tag, the rates as fractions
// (5 % is 0.0500), the company's AEDF number (Emitente.WSChaveAutoriz) in "numeroAEDF". A
// substitution writes instead "xmlProcessamentoNfpseSubstituta", the texts of the note that
// replaces the NFS-e NfseSubstituida; only the provider's substitution asks for it, so a note
// that names the NFS-e it replaces is still issued as an ordinary RPS.

#include <string_view>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_SoftPlan : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_SoftPlan() override;

  bool GerarXml() override;

  // The substitute document in place of the RPS (set by the provider's substitution).
  bool Substituta = false;

private:
  // The element of the tag, as the RPS (or the substitute) writes it; none for an empty
  // optional one.
  TNoXml GerarCampo(std::string_view ATag);
  TNoXml GerarItens();
};

}  // namespace tarvo::nfse
