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

// The day and the time as they stand, in no zone: as the machine's local time, a time its clock
// skipped when daylight saving began would be no time at all (the database driver stores such a
// value as null), and the conversion would ask the system's zone rules on every call.
QDateTime ParaQDateTime(TDateTime dt) {
  if (dt == 0) return {};
  return QDateTime(ParaQDate(dt), ParaQTime(dt), Qt::UTC);
}

// The day and the time the value holds, whatever its zone: the database driver gives a stamp as
// the machine's local time, which is no valid instant when the clock skipped it, though its day
// and time are the stored ones.
TDateTime DeQDateTime(const QDateTime& dt) {
  if (!dt.date().isValid() || !dt.time().isValid()) return 0;
  return CombineDateTime(DeQDate(dt.date()), DeQTime(dt.time()));
}

}  // namespace tarvo
