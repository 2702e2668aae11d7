#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

// Days since 1899-12-30 00:00, local time; the fraction is the time of day. 0 means "no date".
using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// Throw EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec = 0);
// A day (a whole date-time) and a time of day as one date-time. Before 1899-12-30 the days are
// negative and the time counts from the day's start as their fraction all the same (-1.25 is
// 1899-12-29 06:00): the time is then taken from the days, not added to them.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);

int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
// 1 = Sunday … 7 = Saturday.
int DayOfWeek(TDateTime dt);

TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

TDateTime IncDay(TDateTime dt, double days = 1);
TDateTime IncHour(TDateTime dt, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs = 1);
TDateTime IncMonth(TDateTime dt, int months = 1);

// The machine's local clock and calendar.
TDateTime Now();
TDateTime Today();

// The clock Now() and Today() read: the machine's, or one that gives a fixed local instant (a
// test's request written the same on every run). Answers the clock it replaces; none: the
// machine's.
using TRelogio = TDateTime (*)();
TRelogio DefinirRelogio(TRelogio ARelogio);

// Seconds since 1970-01-01 00:00 UTC, and the local date-time of such an instant.
TDateTime UnixToDateTimeLocal(std::int64_t unixSeconds);
std::int64_t DateTimeToUnixLocal(TDateTime localDt);
TDateTime UnixToDateTimeUTC(std::int64_t unixSeconds);
std::int64_t DateTimeToUnixUTC(TDateTime utcDt);

// Formats with the day/month/year letters, independent of the machine's locale:
// d dd m mm yy yyyy h hh n nn s ss z zzz; "mm" right after an hour means minutes;
// "/" and ":" are written as they are; text between quotes is copied; "ampm" not supported.
std::string FormatDateTime(const std::string& format, TDateTime dt);

// Common fixed forms.
std::string DateToISO(TDateTime dt);       // yyyy-mm-dd
std::string DateTimeToISO(TDateTime dt);   // yyyy-mm-ddThh:nn:ss

}  // namespace tarvo
