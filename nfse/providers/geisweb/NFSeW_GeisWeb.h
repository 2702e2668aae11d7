#pragma once

// The GeisWeb RPS: a root "Rps" in the system's batch namespace (the messages' xmlns), every
// field required, dates day/month/year, amounts with a point, the special regime in the
// provider's codes. The provider signs it whole (no Id attribute) and carries it in its batch.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

// The launch code of the layout ("N", "T", "P", "R", "C").
std::string TipoLancamentoGeisWeb(TTipoLancamento t);
// The value of a launch code, letter case aside; tlDevidoNoMunicPrestador with ok false for any
// other text.
TTipoLancamento StrToTipoLancamentoGeisWeb(bool& ok, const std::string& s);

class TNFSeW_GeisWeb : public TNFSeWClass {
public:
  explicit TNFSeW_GeisWeb(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_GeisWeb() override;

  bool GerarXml() override;

private:
  TNoXml GerarServico();
  TNoXml GerarPrestador();
  TNoXml GerarTomador();
  TNoXml GerarOrgaoGerador();
  TNoXml GerarOutrosImpostos();
};

}  // namespace tarvo::nfse
