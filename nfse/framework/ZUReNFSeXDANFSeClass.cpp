/*
 * Moves a print-out between components, undoing the old link before making the new one.
 */
#include "nfse/framework/ZUReNFSeXDANFSeClass.h"

#include "nfse/framework/ZUReNFSeX.h"

namespace tarvo::nfse {

TZUReNFSeXDANFSeClass::TZUReNFSeXDANFSeClass() = default;

TZUReNFSeXDANFSeClass::~TZUReNFSeXDANFSeClass() { SetZUReNFSe(nullptr); }

void TZUReNFSeXDANFSeClass::SetZUReNFSe(TZUReNFSeX* AValue) {
  if (AValue == FZUReNFSe) return;
  TZUReNFSeX* antigo = FZUReNFSe;
  // Cleared before the old component is told, so a call back with null returns at once.
  FZUReNFSe = nullptr;
  if (antigo && antigo->FDANFSE == this) antigo->SetDANFSE(nullptr);
  FZUReNFSe = AValue;
  if (AValue && AValue->FDANFSE != this) AValue->SetDANFSE(this);
}

}  // namespace tarvo::nfse
