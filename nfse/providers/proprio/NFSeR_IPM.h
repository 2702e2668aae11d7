#pragma once

// The reader of IPM's own layout: an RPS or an NFS-e as the document "nfse" (or a document
// holding one), amounts with a decimal comma, dates dd/mm/yyyy, cities by their TOM code. A
// document that carries an NFS-e's number or verification code is an NFS-e; any other an RPS.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_IPM : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
  ~TNFSeR_IPM() override;

  bool LerXml() override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerRps(const TZUReXmlNode* ANo);
  void LerTomador(const TZUReXmlNode* ANo);
  void LerPrestador(const TZUReXmlNode* ANo);
  void LerItens(const TZUReXmlNode* ANo);
  void LerNF(const TZUReXmlNode* ANo);
  void LerFormaPagamento(const TZUReXmlNode* ANo);
  // A decimal of the layout, written with its comma (or, from some answers, with a point).
  double Decimal(const TZUReXmlNode* ANo, const char* ANome);
};

class TNFSeR_IPM101 : public TNFSeR_IPM {
public:
  using TNFSeR_IPM::TNFSeR_IPM;
  ~TNFSeR_IPM101() override;
};

}  // namespace tarvo::nfse
