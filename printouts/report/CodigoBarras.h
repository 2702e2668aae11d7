#pragma once

// The bars of a Code 128 as rectangles in a unit square scaled to the object's box by the
// renderer, and the modules of a QR code as a square matrix.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::printouts {

struct TModulo {
  double X, Y, Largura, Altura;  // fractions of the symbol's width and height
};

// Code 128 (zint) of the text: the bars, full height. Raises ERelatorio when the text cannot
// be encoded.
std::vector<TModulo> GerarCodigo128(const std::string& texto);

struct TSimboloQR {
  int Lado = 0;                       // modules a side, the quiet zone included
  std::vector<std::uint8_t> Modulos;  // Lado × Lado, row by row; 1 for a dark module
};

// QR code (libqrencode, level M) of the UTF-8 text, without byte-order mark, with a quiet zone
// of one module on each side; none for an empty text. Raises ERelatorio when the text does
// not fit.
TSimboloQR GerarQRCode(const std::string& texto);

}  // namespace tarvo::printouts
