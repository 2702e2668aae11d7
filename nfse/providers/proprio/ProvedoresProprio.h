#pragma once

// The providers of the own-layout family, reached by the provider class name of the provider
// table. Each is a row of the family's table: its name and how it is made; a provider that
// differs only in data is a row, one that must behave otherwise is a row and one small class
// on the family base.

#include <memory>
#include <string_view>

namespace tarvo::nfse {

class TZUReNFSeX;
class TZUReNFSeXProvider;

// A provider of the class named, set up for the component; none when the family holds no
// such class.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, std::string_view AClasse);

}  // namespace tarvo::nfse
