/*
 * Keeps the table of characters refused in a correction letter, and offers it whole as a span or
 * through a test of one character.
 */
#include "ui/cartas/CaracteresNaoPermitidos.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace tarvo {

namespace {

// Both cases are listed because Recusado does not fold case. The size must match the list: a
// larger one would add null characters to the refused ones.
constexpr std::array<QChar, 31> kRecusados = {
    QChar(u'#'), QChar(u'&'), QChar(u'@'), QChar(u'['), QChar(u']'), QChar(u'{'), QChar(u'}'), QChar(u'á'),
    QChar(u'Á'), QChar(u'à'), QChar(u'À'), QChar(u'â'), QChar(u'Â'), QChar(u'ã'), QChar(u'Ã'), QChar(u'ç'),
    QChar(u'Ç'), QChar(u'é'), QChar(u'É'), QChar(u'ê'), QChar(u'Ê'), QChar(u'í'), QChar(u'Í'), QChar(u'ó'),
    QChar(u'Ó'), QChar(u'ô'), QChar(u'Ô'), QChar(u'ú'), QChar(u'Ú'), QChar(u'<'), QChar(u'>')};

}  // namespace

iCaracteresNaoPermitidos::~iCaracteresNaoPermitidos() = default;
TCaracteresNaoPermitidos::~TCaracteresNaoPermitidos() = default;

std::unique_ptr<iCaracteresNaoPermitidos> TCaracteresNaoPermitidos::New() {
  return std::make_unique<TCaracteresNaoPermitidos>();
}

// The span views the static table, so it outlives the instance.
std::span<const QChar> TCaracteresNaoPermitidos::GetCaracateresCartaDeCorrecao() const { return kRecusados; }

bool TCaracteresNaoPermitidos::Recusado(QChar c) {
  return std::find(kRecusados.begin(), kRecusados.end(), c) != kRecusados.end();
}

}  // namespace tarvo
