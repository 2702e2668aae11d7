#pragma once

#include <string>

#include "dfe/base/DateTime.h"

class QString;
class QDateTime;
class QDate;
class QTime;

namespace tarvo {

// The one place where the program's UTF-8 text meets QString.
QString ParaQString(const std::string& texto);
std::string DeQString(const QString& texto);

// TDateTime (local time, 0 = no date) against Qt's date types; 0 becomes an invalid value and
// back. A QDateTime made here holds the day and time in no zone (Qt::UTC), so that every value
// of the clock is one, whatever the machine's zone.
QDateTime ParaQDateTime(TDateTime dt);
TDateTime DeQDateTime(const QDateTime& dt);
QDate ParaQDate(TDateTime dt);
TDateTime DeQDate(const QDate& d);
QTime ParaQTime(TDateTime dt);
TDateTime DeQTime(const QTime& t);

}  // namespace tarvo
