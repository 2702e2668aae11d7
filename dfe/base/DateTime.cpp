/*
 * Converts between a day count held in a double and calendar fields, Unix seconds and text.
 * Decoding goes through SplitDaysAndMs, which rounds to the millisecond once, so the date and time
 * fields of one value agree with each other. Encoding checks the fields and then joins day and
 * time with CombineDateTime. The replaceable clock is the one piece of shared state, and it is
 * held in an atomic.
 */
#include "dfe/base/DateTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

// Days from 0001-01-01 to 1899-12-30.
constexpr std::int64_t DateDelta = 693594;

// Counts years from March, which puts the leap day at the end of the year, and groups them in eras
// of 400 years, each 146097 days long. For 1970-01-01 the year becomes 1969, era 4, yoe 369 and
// doy 306, so doe is 135080 and 4 * 146097 + 135080 - 719468 gives 0.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Days since 1970-01-01 (proleptic Gregorian).
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years: mp counts months from March, so
// 10 and 11 are January and February, and these add one back to the year.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr std::int64_t UnixDateDelta = 25569;

// Splits a date-time into whole days and milliseconds of the day, the way the original
// platform did: the time part is the absolute fraction, rounded to the millisecond.
void SplitDaysAndMs(TDateTime dt, std::int64_t& days, std::int64_t& msOfDay) {
  // A value no calendar reaches (a garbled number read as a date) would overflow the casts.
  if (!std::isfinite(dt) || std::fabs(dt) > 1e9) throw EConvertError("Data e hora fora do intervalo permitido");
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  std::int64_t ms = std::llround(frac * MSecsPerDay);
  days = static_cast<std::int64_t>(whole);
  // Rounding can reach a full day, as a fraction of 0.999999999 does; the carry keeps msOfDay
  // between 0 and 86399999.
  if (ms >= static_cast<std::int64_t>(MSecsPerDay)) {
    ms -= static_cast<std::int64_t>(MSecsPerDay);
    days += dt < 0 ? -1 : 1;
  }
  msOfDay = ms;
}

// Subtracts the time when days is negative, so -1 and 21600000 ms give back the -1.25 that
// SplitDaysAndMs took apart.
TDateTime Combine(std::int64_t days, std::int64_t msOfDay) {
  double t = static_cast<double>(msOfDay) / MSecsPerDay;
  return days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t;
}

// Adds milliseconds on a linear scale. A negative date-time keeps its time of day as the
// absolute fraction (-1.25 is 1899-12-29 06:00), so the linear instant is days + time.
TDateTime AddMs(TDateTime dt, std::int64_t ms) {
  std::int64_t days, msOfDay;
  SplitDaysAndMs(dt, days, msOfDay);
  std::int64_t lin = days * 86400000LL + msOfDay + ms;
  // Rounds toward the earlier day, since plain division would round toward zero and leave a
  // negative time of day. For -1.25, lin is -64800000, d is -1 and the remainder is 21600000 ms,
  // or 06:00.
  std::int64_t d = lin >= 0 ? lin / 86400000LL : -((-lin + 86400000LL - 1) / 86400000LL);
  return Combine(d, lin - d * 86400000LL);
}

void Two(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  // The month is tested before DaysInMonth is called, and out is left untouched on failure.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) + UnixDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  // The result is at least 0 and below 1, because 24:00 and a second of 60 are refused above.
  out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Data inválida");
  return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Hora inválida");
  return t;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  return CombineDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  std::int64_t days, ms;
  SplitDaysAndMs(dt, days, ms);
  // SplitDaysAndMs counts from 1899-12-30 and CivilFromDays from 1970-01-01, hence the shift.
  CivilFromDays(days - UnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  std::int64_t days, ms;
  SplitDaysAndMs(dt, days, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, min, sec, msec);
}

int YearOf(TDateTime dt) { int y, m, d; DecodeDate(dt, y, m, d); return y; }
int MonthOf(TDateTime dt) { int y, m, d; DecodeDate(dt, y, m, d); return m; }
int DayOf(TDateTime dt) { int y, m, d; DecodeDate(dt, y, m, d); return d; }

int DayOfWeek(TDateTime dt) {
  std::int64_t days, ms;
  SplitDaysAndMs(dt, days, ms);
  // 1899-12-30 was a Saturday (7).
  std::int64_t w = (days + 6) % 7;
  // The remainder takes the sign of the dividend: day -7 gives -1, which becomes 6 and then 7, a
  // Saturday.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }
// The absolute fraction is the form CombineDateTime expects for its time, before 1899-12-30 too:
// -1.25 gives 0.25.
TDateTime TimeOf(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

TDateTime IncDay(TDateTime dt, double days) { return dt + days; }
TDateTime IncHour(TDateTime dt, std::int64_t hours) { return AddMs(dt, hours * 3600000LL); }
TDateTime IncMinute(TDateTime dt, std::int64_t minutes) { return AddMs(dt, minutes * 60000LL); }
TDateTime IncSecond(TDateTime dt, std::int64_t seconds) { return AddMs(dt, seconds * 1000LL); }
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs) { return AddMs(dt, msecs); }

TDateTime IncMonth(TDateTime dt, int months) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  // Counts months from year 0 so that the shift carries across years. 2024-01-31 plus one month is
  // 24289, which splits into 2024 and February, and the day is then cut to 29. A year outside 1 to
  // 9999 ends in the EConvertError of EncodeDate.
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  if (d > DaysInMonth(y, m)) d = DaysInMonth(y, m);
  return CombineDateTime(EncodeDate(y, m, d), TimeOf(dt));
}

TDateTime UnixToDateTimeUTC(std::int64_t s) {
  // Rounds down for instants before 1970: -1 gives day -1 and 86399 seconds left, which is
  // 1969-12-31 23:59:59.
  std::int64_t d = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  std::int64_t rem = s - d * 86400;
  return Combine(d + UnixDateDelta, rem * 1000);
}

std::int64_t DateTimeToUnixUTC(TDateTime dt) {
  std::int64_t days, ms;
  SplitDaysAndMs(dt, days, ms);
  // The milliseconds are dropped, not rounded.
  return (days - UnixDateDelta) * 86400 + ms / 1000;
}

TDateTime UnixToDateTimeLocal(std::int64_t s) {
  std::time_t t = static_cast<std::time_t>(s);
  std::tm tm{};
  localtime_r(&t, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

std::int64_t DateTimeToUnixLocal(TDateTime dt) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(dt, y, m, d, h, n, s, ms);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  tm.tm_sec = s;
  // A negative value makes mktime work out whether daylight saving time applies; 0 would declare
  // standard time and shift summer instants.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

namespace {
std::atomic<TRelogio> gRelogio{nullptr};
}  // namespace

TRelogio DefinirRelogio(TRelogio ARelogio) { return gRelogio.exchange(ARelogio); }

TDateTime Now() {
  // The pointer is loaded once, so a swap by another thread cannot come between the test and the
  // call.
  if (const TRelogio relogio = gRelogio.load()) return relogio();
  using namespace std::chrono;
  auto now = system_clock::now();
  // Seconds and milliseconds come from this one reading; a second reading could fall in the next
  // second and pair mismatched parts.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec, static_cast<int>(ms % 1000));
}

TDateTime Today() { return DateOf(Now()); }

// Walks the format by runs of one letter, in either case, where the length of the run picks the
// padding. A directive letter meant as plain text must be quoted.
std::string FormatDateTime(const std::string& fmt, TDateTime dt) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  std::string out;
  // Set by an hour and cleared by the other date and time letters except z. Separators and quoted
  // text leave it alone, which is how the mm in "hh:mm" still reads as minutes.
  bool lastWasHour = false;
  std::size_t i = 0;
  auto count = [&](char c) {
    std::size_t n = 0;
    while (i + n < fmt.size() && (fmt[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < fmt.size()) {
    char c = fmt[i];
    char lc = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      std::size_t j = fmt.find(c, i + 1);
      // An unclosed quote copies the rest of the format, and i then passes the end and stops the
      // loop.
      if (j == std::string::npos) j = fmt.size();
      out.append(fmt, i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    if (lc == 'y') {
      std::size_t n = count('y');
      if (n <= 2) Two(out, y % 100);
      else {
        std::string ys = std::to_string(y);
        // Pads to four digits, so year 33 is written 0033; the min keeps the unsigned subtraction
        // from wrapping on longer years.
        out.append(4 - std::min<std::size_t>(4, ys.size()), '0');
        out += ys;
      }
      i += n;
      lastWasHour = false;
    } else if (lc == 'm') {
      std::size_t n = count('m');
      int v = lastWasHour ? mi : mo;
      if (n == 1) out += std::to_string(v);
      else Two(out, v);
      i += n;
      lastWasHour = false;
    } else if (lc == 'd') {
      std::size_t n = count('d');
      if (n == 1) out += std::to_string(d);
      else Two(out, d);
      i += n;
      lastWasHour = false;
    } else if (lc == 'h') {
      std::size_t n = count('h');
      if (n == 1) out += std::to_string(h);
      else Two(out, h);
      i += n;
      lastWasHour = true;
    } else if (lc == 'n') {
      std::size_t n = count('n');
      if (n == 1) out += std::to_string(mi);
      else Two(out, mi);
      i += n;
      lastWasHour = false;
    } else if (lc == 's') {
      std::size_t n = count('s');
      if (n == 1) out += std::to_string(s);
      else Two(out, s);
      i += n;
      lastWasHour = false;
    } else if (lc == 'z') {
      std::size_t n = count('z');
      if (n >= 3) {
        // Two writes just two digits, so the hundreds go first: 7 ms becomes 007, where a single z
        // writes 7.
        out += static_cast<char>('0' + ms / 100);
        Two(out, ms % 100);
      } else out += std::to_string(ms);
      i += n;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string DateToISO(TDateTime dt) { return FormatDateTime("yyyy-mm-dd", dt); }
// The minutes use nn, which does not depend on a preceding hour.
std::string DateTimeToISO(TDateTime dt) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt); }

}  // namespace tarvo
