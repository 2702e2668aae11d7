// One reader under libFuzzer (a build with clang): TARVO_FUZZ_ALVO names the function of
// AlvosFuzz.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/AlvosFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  tarvo::teste::fuzz::TARVO_FUZZ_ALVO(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  return 0;
}
