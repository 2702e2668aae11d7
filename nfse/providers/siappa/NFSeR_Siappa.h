#pragma once

// Siappa's NFS-e as the service's own XML gives it: a root with "cabecalho" (the provider's
// CNPJ) and "Detalhes_NFS_e" holding the record "Reg_NFS_E" of upper-case fields. ";" in the
// texts stands for a line break. An RPS is not read: the service takes it, never gives it back.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_Siappa : public TNFSeRPorTipo {
public:
  explicit TNFSeR_Siappa(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Siappa() override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  // The system returns notes only: an RPS text reads nothing, and the answer is false.
  bool LerXmlRps(const TZUReXmlNode*) override { return false; }
};

}  // namespace tarvo::nfse
