/*
 * Reads a template colour into its three bytes and defines the drawing interface's destructor.
 */
#include "printouts/report/Desenho.h"

namespace tarvo::printouts {

IDesenho::~IDesenho() = default;

TCor LerCor(const std::string& texto) {
  if (texto.size() != 7 || texto[0] != '#') return {};
  auto hex = [&](std::size_t i) {
    // Setting bit 0x20 makes 'F' an 'f', so "#FF8000" gives 255, 128, 0.
    auto d = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    return static_cast<std::uint8_t>(d(texto[i]) * 16 + d(texto[i + 1]));
  };
  return {hex(1), hex(3), hex(5)};
}

}  // namespace tarvo::printouts
