#pragma once

#include <cstddef>
#include <string>

#include "dfe/base/Exceptions.h"

namespace tarvo {

// The largest text from outside the program that is read: an authority's answer, a file
// received from a supplier or the ERP, a document taken from a distribution answer. Beyond
// it nothing is parsed, so that a hostile or broken peer cannot tie up the cycle or the
// memory. One limit for the process, set from the general settings.
constexpr std::size_t TamanhoMaximoTextoExternoPadrao = 64u * 1024u * 1024u;

std::size_t TamanhoMaximoTextoExterno();
// 0 restores the default.
void DefinirTamanhoMaximoTextoExterno(std::size_t bytes);

class ETextoExternoGrande : public EZUReException {
public:
  ETextoExternoGrande(const std::string& origem, std::size_t tamanho, std::size_t limite);
  ~ETextoExternoGrande() override;
  std::size_t Tamanho() const { return FTamanho; }
  std::size_t Limite() const { return FLimite; }

private:
  std::size_t FTamanho;
  std::size_t FLimite;
};

// Raises ETextoExternoGrande when tamanho is beyond the limit; origem names what was read, as
// the message's subject ("O documento XML", "O arquivo \"x.xml\"", "A resposta do servidor").
void VerificarTamanhoTextoExterno(std::size_t tamanho, const std::string& origem);

}  // namespace tarvo
