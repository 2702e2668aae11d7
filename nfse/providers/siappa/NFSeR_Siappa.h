#pragma once

// Siappa's NFS-e as the service's own XML gives it: a root with "cabecalho" (the provider's
// CNPJ) and "Detalhes_NFS_e" holding the record "Reg_NFS_E" of upper-case fields. ";" in the
// texts stands for a line break. An RPS is not read: the service takes it, never gives it back.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_Siappa : public TNFSeRClass {
public:
  explicit TNFSeR_Siappa(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Siappa() override;

  bool LerXml() override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerXmlNfse(const TZUReXmlNode* ANode);
  std::string ComQuebras(const std::string& Texto) const;
};

}  // namespace tarvo::nfse
