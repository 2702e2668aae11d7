#pragma once

// The providers of the ABRASF 2.x family: an explicit table of rows (TProvedorNFSeInfo), one per
// provider class of the registry. A row states a provider's differences from the family as data
// (the namespace, what is signed, how the city's system is called, the writer's adjustments of
// TAjusteAbrasf2) and, where the shape differs, names the factory of a small class on
// TZUReNFSeProviderAbrasf2Linha; without one the row is served by that class as it is.

#include <memory>
#include <span>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

// The ABRASF 2.04 service description, one operation per message: how most rows are called.
const TServicoWSNFSe& ServicoWsdlAbrasf2();

// A provider that is only its row: the family's steps, writer and reader with the row's data,
// called through the family's service description unless the row names another.
class TZUReNFSeProviderAbrasf2Linha : public TZUReNFSeProviderABRASFv2 {
public:
  TZUReNFSeProviderAbrasf2Linha(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);
  ~TZUReNFSeProviderAbrasf2Linha() override;

  void Configuracao() override;
  const TProvedorNFSeInfo& Linha() const { return FLinha; }

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // The writer and the reader the row names, else the family's.
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  // The family's validation; then, for a row that sends its message without its namespace,
  // the declarations dropped.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

  // The writer W (the family's or a provider's subclass of it) with the row's adjustments and
  // its rules by note.
  template <class W>
  std::unique_ptr<TNFSeWClass> EscritorDaLinha() {
    return EscritorAbrasf2<W>(*this, FLinha);
  }

private:
  const TProvedorNFSeInfo& FLinha;
};

// The text without the attribute wherever it stands inside a tag ("<…>"); a text of an element
// that reads the same is left as it is.
std::string SemAtributoNasTagsNFSe(const std::string& ATexto, const std::string& AAtributo);

// The rows of the family.
std::span<const TProvedorNFSeInfo> ProvedoresAbrasf2();

// A configured provider of the class; none when the family has no row of it.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse);
// A configured provider of the row, made by its factory; the provider keeps a reference to the
// row, which must outlive it (a row of a static table does).
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

}  // namespace tarvo::nfse
