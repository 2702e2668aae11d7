#include "core/base/QtTexto.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tarvo {

QString ParaQString(const std::string& texto) {
  return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

std::string DeQString(const QString& texto) { return texto.toUtf8().toStdString(); }

QDate ParaQDate(TDateTime dt) {
  if (dt == 0) return {};
  int a, m, d;
  DecodeDate(dt, a, m, d);
  return QDate(a, m, d);
}

TDateTime DeQDate(const QDate& d) {
  if (!d.isValid()) return 0;
  return EncodeDate(d.year(), d.month(), d.day());
}

QTime ParaQTime(TDateTime dt) {
  int h, n, s, z;
  DecodeTime(dt, h, n, s, z);
  return QTime(h, n, s, z);
}

TDateTime DeQTime(const QTime& t) {
  if (!t.isValid()) return 0;
  return EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime ParaQDateTime(TDateTime dt) {
  if (dt == 0) return {};
  return QDateTime(ParaQDate(dt), ParaQTime(dt));
}

TDateTime DeQDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return 0;
  return DeQDate(dt.date()) + DeQTime(dt.time());
}

}  // namespace tarvo
