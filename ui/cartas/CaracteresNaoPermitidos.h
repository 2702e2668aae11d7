#pragma once

#include <memory>
#include <span>

class QChar;

namespace tarvo {

// The characters a correction letter may not hold: the text travels inside the event's XML
// and the letter list's older readers, which took neither markup characters nor accents.
class iCaracteresNaoPermitidos {
public:
  virtual ~iCaracteresNaoPermitidos();
  virtual std::span<const QChar> GetCaracateresCartaDeCorrecao() const = 0;
};

class TCaracteresNaoPermitidos : public iCaracteresNaoPermitidos {
public:
  static std::unique_ptr<iCaracteresNaoPermitidos> New();
  ~TCaracteresNaoPermitidos() override;
  // The 31 characters, one table for every instance.
  std::span<const QChar> GetCaracateresCartaDeCorrecao() const override;
  // Exact comparison (code unit against code unit, case counts).
  static bool Recusado(QChar c);
};

}  // namespace tarvo
