#pragma once

// The providers of the ABRASF 2.x family: an explicit table of rows, one per provider class of
// the registry. A row states a provider's differences from the family as data (the namespace,
// what is signed, how the city's system is called, the writer's adjustments) and names the
// factory of its class: the family's own for a provider that is only data, a small class on
// TZUReNFSeProviderABRASFv2 where the shape differs.

#include <memory>
#include <span>
#include <string_view>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

// What a row signs, by message.
enum TAssinaAbrasf2 : unsigned {
  aNada = 0,
  aRps = 1u << 0,              // each RPS of a batch
  aLoteRps = 1u << 1,          // the batch message
  aRpsGerarNFSe = 1u << 2,     // the RPS of a unit sending
  aLoteGerarNFSe = 1u << 3,    // the unit sending's message
  aCancelarNFSe = 1u << 4,     // the cancellation request
  aRpsSubstituirNFSe = 1u << 5,
  aSubstituirNFSe = 1u << 6,
};

// How a row's messages differ in shape from the family's.
enum TOpcaoAbrasf2 : unsigned {
  oNenhuma = 0,
  oPrestadorLoteRps = 1u << 0,    // the batch's issuer inside Prestador (2.04)
  oNameSpaceLoteRps = 1u << 1,    // LoteRps declares the namespace again
  oNumeroLoteConsLote = 1u << 2,  // the lot consultation carries the lot number
  oNumeroNfseFinal = 1u << 3,     // a range always sends its final number (2.04)
};

struct TProvedorAbrasf2Info;
using TFabricaAbrasf2 = std::unique_ptr<TZUReNFSeXProvider> (*)(TZUReNFSeX* AOwner, const TProvedorAbrasf2Info& Linha);

struct TProvedorAbrasf2Info {
  std::string_view Nome;       // the provider class the registry names
  std::string_view NameSpace;  // of every message and of the RPS; empty: the family's
  std::string_view Versao;     // VersaoDados and VersaoAtrib; empty: the family's
  unsigned Assina;             // TAssinaAbrasf2 bits
  unsigned Opcoes;             // TOpcaoAbrasf2 bits
  const TServicoWSNFSe& (*Servico)();  // how the city's system is called
  std::span<const TAjusteAbrasf2> (*Ajustes)();  // the writer's rows; none: the family's writer as it is
  TFabricaAbrasf2 Fabrica;
  TOperacoesNFSe NaoOferecidas = {};  // taken out of the family's offered operations
};

// The ABRASF 2.04 service description, one operation per message: how most rows are called.
const TServicoWSNFSe& ServicoWsdlAbrasf2();

// A provider that is only its row: the family's steps, writer and reader with the row's data.
class TZUReNFSeProviderAbrasf2Linha : public TZUReNFSeProviderABRASFv2 {
public:
  TZUReNFSeProviderAbrasf2Linha(TZUReNFSeX* AOwner, const TProvedorAbrasf2Info& Linha);
  ~TZUReNFSeProviderAbrasf2Linha() override;

  void Configuracao() override;
  const TProvedorAbrasf2Info& Linha() const { return FLinha; }

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorAbrasf2Info& Linha);

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;

private:
  const TProvedorAbrasf2Info& FLinha;
};

// The rows of the family.
std::span<const TProvedorAbrasf2Info> ProvedoresAbrasf2();

// A configured provider of the row named AClasse; none when the family has no such row.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, std::string_view AClasse);
// A configured provider of the row, made by its factory; the provider keeps a reference to the
// row, which must outlive it (a row of a static table does).
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, const TProvedorAbrasf2Info& ALinha);

}  // namespace tarvo::nfse
