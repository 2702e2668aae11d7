#pragma once

// The documents of the SmarAPD layout read into one note: an RPS as TNFSeW_SmarAPD writes it
// ("nfd"), or the NFS-e record the service returns ("nfdok" / "NewDataSet" / "NOTA_FISCAL",
// inside a "tbnfd" of a batch query's answer).

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_SmarAPD : public TNFSeRPorTipo {
public:
  explicit TNFSeR_SmarAPD(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_SmarAPD() override;

  // The pieces of the provider's letterhead lines, as the NFS-e record gives them.
  struct TEnderecoTimbre {
    std::string Endereco, Numero, Bairro;
  };
  // "street, number - district": the street before the first ",", the number up to the first
  // "-", the district after it.
  static TEnderecoTimbre LerTimbreEndereco(const std::string& Linha);
  // "... - city - UF".
  static void LerTimbreCidade(const std::string& Linha, std::string& Cidade, std::string& UF);
  // "Inscrição Municipal: <im> CPF/CNPJ: <doc>": the registration from the 22nd character to
  // the marker, the document after it; both empty without the marker.
  static void LerTimbreDocumentos(const std::string& Linha, std::string& InscricaoMunicipal, std::string& CpfCnpj);

protected:
  // An NFS-e holds "nfdok"; anything else is an RPS.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
};

}  // namespace tarvo::nfse
