/*
 * Keeps one process-wide size limit in an atomic and checks sizes against it, throwing an
 * exception that carries both numbers.
 */
#include "dfe/base/LimiteEntrada.h"

#include <atomic>

namespace tarvo {

namespace {

// Relaxed order is enough: the value stands alone and publishes no other data.
std::atomic<std::size_t> gLimite{TamanhoMaximoTextoExternoPadrao};

std::string Megabytes(std::size_t bytes) {
  const std::size_t mb = 1024u * 1024u;
  // Only whole multiples are shown in MB: 67108864 gives "64 MB", 1536 gives "1536 bytes".
  if (bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::size_t TamanhoMaximoTextoExterno() { return gLimite.load(std::memory_order_relaxed); }

void DefinirTamanhoMaximoTextoExterno(std::size_t bytes) {
  gLimite.store(bytes == 0 ? TamanhoMaximoTextoExternoPadrao : bytes, std::memory_order_relaxed);
}

ETextoExternoGrande::ETextoExternoGrande(const std::string& origem, std::size_t tamanho, std::size_t limite)
    : EZUReException(origem + " tem " + std::to_string(tamanho) + " bytes, acima do limite configurado de " +
                     Megabytes(limite) + " (TamanhoMaximoTextoExterno)"),
      FTamanho(tamanho),
      FLimite(limite) {}

ETextoExternoGrande::~ETextoExternoGrande() = default;

void VerificarTamanhoTextoExterno(std::size_t tamanho, const std::string& origem) {
  // Read once, so the limit compared is the one reported; a size equal to it passes.
  const std::size_t limite = TamanhoMaximoTextoExterno();
  if (tamanho > limite) throw ETextoExternoGrande(origem, tamanho, limite);
}

}  // namespace tarvo
