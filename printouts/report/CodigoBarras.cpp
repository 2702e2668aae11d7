/*
 * Encodes a text with zint or libqrencode and turns the symbol into plain data for a renderer to
 * scale. The two functions share no state; each gives the library's symbol to a unique_ptr with
 * its release function, so a throw frees it too. An empty text returns an empty result before
 * either library is called.
 */
#include "printouts/report/CodigoBarras.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

std::vector<TModulo> GerarCodigo128(const std::string& texto) {
  if (texto.empty()) return {};
  std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
  if (!s) throw ERelatorio("Código de barras: sem memória");
  s->symbology = BARCODE_CODE128;
  s->show_hrt = 0;
  s->input_mode = DATA_MODE;
  int r = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
  // Codes below ZINT_ERROR are success or warnings, and a warning still leaves a symbol to read.
  if (r >= ZINT_ERROR) throw ERelatorio("Código de barras de \"" + texto + "\": " + s->errtxt);
  // The encoded row: one bit per module, set for a bar.
  std::vector<TModulo> barras;
  const double largura = s->width;
  for (int col = 0; col < s->width;) {
    if (!(s->encoded_data[0][col / 8] >> (col % 8) & 1)) {
      ++col;
      continue;
    }
    // A row 1101 of width 4 gives bars at 0, 0.5 wide, and at 0.75, 0.25 wide.
    int inicio = col;
    while (col < s->width && (s->encoded_data[0][col / 8] >> (col % 8) & 1)) ++col;
    barras.push_back({inicio / largura, 0, (col - inicio) / largura, 1});
  }
  return barras;
}

TSimboloQR GerarQRCode(const std::string& texto) {
  if (texto.empty()) return {};
  std::unique_ptr<QRcode, decltype(&QRcode_free)> q(
      QRcode_encodeData(static_cast<int>(texto.size()), reinterpret_cast<const unsigned char*>(texto.data()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!q) throw ERelatorio("QR code: o texto de " + std::to_string(texto.size()) + " bytes não cabe num QR code");
  TSimboloQR r;
  // A 21-module symbol gives Lado 23; its first module lands at index 24.
  r.Lado = q->width + 2;
  r.Modulos.assign(static_cast<std::size_t>(r.Lado) * static_cast<std::size_t>(r.Lado), 0);
  for (int y = 0; y < q->width; ++y)
    for (int x = 0; x < q->width; ++x)
      r.Modulos[static_cast<std::size_t>((y + 1) * r.Lado + x + 1)] = q->data[y * q->width + x] & 1;
  return r;
}

}  // namespace tarvo::printouts
