#pragma once

// The bars of a Code 128 and the modules of a QR code, as rectangles in a unit square scaled
// to the object's box by the renderer.

#include <string>
#include <vector>

namespace tarvo::printouts {

struct TModulo {
  double X, Y, Largura, Altura;  // fractions of the symbol's width and height
};

// Code 128 (zint) of the text: the bars, full height. Raises ERelatorio when the text cannot
// be encoded.
std::vector<TModulo> GerarCodigo128(const std::string& texto);

// QR code (libqrencode, level M) of the UTF-8 text, without byte-order mark, with a quiet zone
// of one module on each side. Raises ERelatorio when the text does not fit.
std::vector<TModulo> GerarQRCode(const std::string& texto);

}  // namespace tarvo::printouts
