#pragma once

// Siappa's NFS-e as the service's own XML gives it: a root with "cabecalho" (the provider's
// CNPJ) and "Detalhes_NFS_e" holding the record "Reg_NFS_E" of upper-case fields. ";" in the
// texts stands for a line break; a query's record gives the note's numbers. An RPS (the generation procedure's input the writer writes) is
// read for the note it states: the taker, the service and its values; the login is not.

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
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
};

}  // namespace tarvo::nfse
