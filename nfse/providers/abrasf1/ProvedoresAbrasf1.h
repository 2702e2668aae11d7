#pragma once

// The providers of the ABRASF 1.x family, one row each: what sets one municipal system apart
// from the family's values, and the class that serves it (the family base unless the system
// needs a hook of its own). The registry of providers reaches the family only through
// CriarProvedorAbrasf1.

#include <memory>
#include <span>
#include <string_view>

#include "nfse/framework/ConfigProvedorNFSe.h"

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
  TOperacoesNFSe NaoOferecidas = {};  // taken out of the family's offered operations
};

// The service of the layout's own WSDL, one operation per message: how most rows are called.
const TServicoWSNFSe& ServicoAbrasf1();

// The factory of the rows served by class P: the family base, or a small class on it where a
// system differs beyond its row. Where a row names it, P is complete.
template <class P>
std::unique_ptr<TZUReNFSeProviderABRASFv1> NovoAbrasf1(TZUReNFSeX* AOwner, const TProvedorAbrasf1Info& ALinha) {
  return std::make_unique<P>(AOwner, ALinha);
}

// The family's rows.
std::span<const TProvedorAbrasf1Info> ProvedoresAbrasf1();

// A new provider of the class, set up for the component's city; none when the family holds no
// row of that name.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, std::string_view AClasse);
// A provider of the row, made by its factory and set up; the provider keeps a reference to the
// row, which must outlive it (a row of a static table does).
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, const TProvedorAbrasf1Info& ALinha);

}  // namespace tarvo::nfse
