#pragma once

// The providers of the own-layout family, one row each (TProvedorNFSeInfo), reached by the
// provider classes of the provider table. The family has no message of its own to build, so
// every row names the class that speaks its system's layout (a small class on
// TZUReNFSeProviderProprio); the row's columns are applied after that class's set-up, so a row
// changes what its class would otherwise fix (an operation offered or taken, a signature, a
// limit) without a class of its own.

#include <memory>
#include <span>

#include "nfse/framework/ProvedorNFSeInfo.h"

namespace tarvo::nfse {

class TZUReNFSeX;
class TZUReNFSeXProvider;

// The family's rows.
std::span<const TProvedorNFSeInfo> ProvedoresProprio();

// A provider of the class, set up for the component; none when the family holds no row of it.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse);
// A provider of the row: its class set up, then the row applied.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

}  // namespace tarvo::nfse
