#pragma once

// eGoverneISS's note: "eis:NotaFiscal" with its fields under "eis1" in alphabetical order and the
// taker's under "eis2", as the service's data contracts name them. The root declares the three
// prefixes (the city's data-contract namespaces), so that the note saved on its own is a
// well-formed document; inside a request the envelope declares them.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_eGoverneISS : public TNFSeWClass {
public:
  explicit TNFSeW_eGoverneISS(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_eGoverneISS() override;

  bool GerarXml() override;

  // Whether the taker's country names another than Brazil ("BRASIL" in any letter case is Brazil).
  static bool TomadorEstrangeiro(const TNFSe& ANFSe);

private:
  TNoXml GerarTomador();
};

}  // namespace tarvo::nfse
