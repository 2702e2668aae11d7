#pragma once

// The reader of IPM's own layout: an RPS or an NFS-e as the document "nfse" (or a document
// holding one), amounts with a decimal comma, dates dd/mm/yyyy, cities by their TOM code. A
// document that carries an NFS-e's number or verification code is an NFS-e; any other an RPS.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_IPM : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_IPM() override;

  // An HTML page the system appends to its answer is cut off before the text is read.
  bool LerXml() override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;
  // The note under "nfse", or under the root; the RPS is read the same way.
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override { return LerXmlNfse(ANode); }

private:
  void LerRps(const TZUReXmlNode* ANo);
  void LerTomador(const TZUReXmlNode* ANo);
  void LerPrestador(const TZUReXmlNode* ANo);
  void LerItens(const TZUReXmlNode* ANo);
  void LerNF(const TZUReXmlNode* ANo);
  void LerFormaPagamento(const TZUReXmlNode* ANo);
  // A decimal of the layout, written with its comma (or, from some answers, with a point).
  double Decimal(const TZUReXmlNode* ANo, const char* ANome);
  // The same, its text kept for the writer (TNFSeW_IPM) under the group.
  double DecimalDeclarado(const TZUReXmlNode* ANo, const std::string& AGrupo, const char* ANome);
  // The text of a code the writer computes for an issued note, kept with the note's value, or
  // an empty text when the document left the element out.
  void GuardarDeclarado(const TZUReXmlNode* ANo, const std::string& AGrupo, const char* ANome,
                        const std::string& AValor);
};

class TNFSeR_IPM101 : public TNFSeR_IPM {
public:
  using TNFSeR_IPM::TNFSeR_IPM;
  ~TNFSeR_IPM101() override;
};

}  // namespace tarvo::nfse
