#pragma once

// The shared layout-4 note with its one item repeated to 50, as the reading, parsing and text
// benchmarks take it; ajustar changes the fixture's text before its item is repeated.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace tarvo::bench {

inline std::string Nota50DaAmostra(const std::function<void(std::string&)>& ajustar = {}) {
  std::ifstream f(std::string(TARVO_SHARED_DIR) + "/fixtures/nfe/nfe_layout4.xml", std::ios::binary);
  std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (ajustar) ajustar(t);
  const std::size_t b = t.find("<det nItem=\"1\">");
  std::size_t e = t.find("</det>", b);
  if (b == std::string::npos || e == std::string::npos) {
    std::fprintf(stderr, "sample without <det>\n");
    std::exit(1);
  }
  e += 6;
  const std::string det = t.substr(b, e - b);
  std::string items;
  for (int i = 1; i <= 50; ++i) {
    std::string d = det;
    d.replace(0, 15, "<det nItem=\"" + std::to_string(i) + "\">");
    items += d;
    if (i < 50) items += "\n        ";
  }
  return t.substr(0, b) + items + t.substr(e);
}

}  // namespace tarvo::bench
