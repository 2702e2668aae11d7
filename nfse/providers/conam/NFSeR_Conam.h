#pragma once

// The NFS-e records of the Conam layout read into one note ("Reg20Item", or "CompNfse", under the
// "Reg20" the provider stores), the RPS record as TNFSeW_Conam writes it, and the note's INI form.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_Conam : public TNFSeRPorTipo {
public:
  explicit TNFSeR_Conam(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Conam() override;

  bool LerIni() override;

  // Where the texts of an RPS record read are kept (TNFSe::Lidos) for the writer: the record's
  // group, a tax's group by its acronym, and the kind of the RPS an issued note writes.
  static constexpr const char* GrupoRegistro = "Reg20Item";
  static std::string GrupoDoTributo(const std::string& Sigla);
  static std::string ChaveTipoNFS(const TNFSe& ANFSe);

protected:
  // An NFS-e sits under "Reg20" (as stored) or "CompNfse"; a bare "Reg20Item" is an RPS.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  // A date that is missing where the record needs one, or that is no date, raises EConvertError
  // naming its element.
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  void LerReg30(const TZUReXmlNode* ANode);
  // The additional fields (Reg40Item) into the note's Genericos: the acronym as the title, the
  // content as the description.
  void LerReg40(const TZUReXmlNode* ANode);
};

}  // namespace tarvo::nfse
