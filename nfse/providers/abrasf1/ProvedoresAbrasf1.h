#pragma once

// The providers of the ABRASF 1.x family, one row each: what sets one municipal system apart
// from the family's values, and the class that serves it (the family base unless the system
// needs a hook of its own). The registry of providers reaches the family only through
// CriarProvedorAbrasf1.

#include <memory>
#include <span>
#include <string_view>

namespace tarvo::nfse {

class TZUReNFSeX;
class TZUReNFSeXProvider;
class TZUReNFSeProviderABRASFv1;
struct TServicoWSNFSe;

// What the row asks to be signed. Scoped by its struct: the ABRASF 2.x rows have flags of the
// same names in this namespace.
struct TAssinarAbrasf1 {
  enum : unsigned {
    Nada = 0,
    Rps = 1u << 0,
    Lote = 1u << 1,
    Cancelar = 1u << 2,
    Consultas = 1u << 3,  // the situation, batch, RPS and note queries
  };
};

struct TProvedorAbrasf1Info {
  using TFabrica = std::unique_ptr<TZUReNFSeProviderABRASFv1> (*)(TZUReNFSeX*, const TProvedorAbrasf1Info&);

  std::string_view Classe;          // the class name the registry gives for the provider
  std::string_view NameSpace;       // of the messages; empty: the ABRASF 1.00 layout's
  std::string_view NameSpaceTipos;  // of the RPS and the types; empty: the messages'
  std::string_view Prefixo;         // of the message elements; empty: none
  std::string_view PrefixoTS;       // of the type elements; empty: none
  std::string_view Identificador;   // the Id attribute of the signed elements
  unsigned Assinar = TAssinarAbrasf1::Nada;
  bool CancPreencherMotivo = false;  // the cancellation carries its reason
  const TServicoWSNFSe* Servico = nullptr;
  TFabrica Fabrica = nullptr;
};

// The family's rows.
std::span<const TProvedorAbrasf1Info> ProvedoresAbrasf1();

// A new provider of the class, set up for the component's city; none when the family holds no
// row of that name.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, std::string_view AClasse);

}  // namespace tarvo::nfse
