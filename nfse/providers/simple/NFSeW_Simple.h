#pragma once

// The Simple note: a root "Nota" (no namespace) whose element names say their kind ("s" text,
// "i" integer, "d" date, "n" number, "t" group), the taker in "tTomador", the service items in
// "tItens" and the note's other information cut into up to ten "sObservacao" elements of 100
// characters.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

// The layout's taker-type tag, which the system spells with a blank before its ">"; the writer's
// document holds it without the blank, and the batch gives it back (EscreverTipoTomadorSimple).
std::string EscreverTipoTomadorSimple(const std::string& xml);

class TNFSeW_Simple : public TNFSeWClass {
public:
  explicit TNFSeW_Simple(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Simple() override;

  bool GerarXml() override;

private:
  TNoXml GerarTomador();
  TNoXml GerarItens();
};

}  // namespace tarvo::nfse
