#pragma once

// The reader of ISSMap: the system's NFS-e in Smart4's NOTA form, and the provider's own RPS,
// the element "rps" whose values travel encrypted (TNFSeW_ISSMap), decrypted under the issuer's
// authorization key. A cancellation's time counts only with its date.

#include <string>

#include "nfse/providers/comum/NFSeR_AssessorPublico.h"

namespace tarvo::nfse {

class TNFSeR_ISSMap : public TNFSeR_Smart4 {
public:
  explicit TNFSeR_ISSMap(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ISSMap() override;

  // Where an rps read keeps, for the writer, the plain texts of its amounts and of its status.
  static constexpr const char* kGrupoLido = "rps";

protected:
  bool HoraSemData() const override { return false; }
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

private:
  // The provider's own rps, each value decrypted.
  void LerRpsCifrado(const TZUReXmlNode* ARps);
};

}  // namespace tarvo::nfse
