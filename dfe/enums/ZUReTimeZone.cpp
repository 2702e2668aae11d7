/*
 * Finds the UTC offset that belongs to a local date and writes dates with it. The offset comes
 * from a configured fixed text, from the state's base offset plus one hour inside a summer-time
 * season, or from the machine's own zone. Season limits come from a table for the early years and
 * from Sunday arithmetic, which needs Easter, for the later ones. Offsets travel as text such as
 * "-03:00", and the default setting is an object kept per thread.
 */
#include "dfe/enums/ZUReTimeZone.h"

#include <cmath>
#include <ctime>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

namespace {

// Seasons before the decree that fixed the rule in 2008, each set by its own decree.
struct Temporada {
  int AnoIni, MesIni, DiaIni;
  int AnoFim, MesFim, DiaFim;
};

// Start and end are looked up separately, one by AnoIni and the other by AnoFim, so a season must
// keep both years right. The end day is already outside the season.
constexpr Temporada TemporadasAnteriores[] = {
    {1985, 11, 2, 1986, 3, 15},  {1986, 10, 25, 1987, 2, 14}, {1987, 10, 25, 1988, 2, 7},
    {1988, 10, 16, 1989, 1, 29}, {1989, 10, 15, 1990, 2, 11}, {1990, 10, 21, 1991, 2, 17},
    {1991, 10, 20, 1992, 2, 9},  {1992, 10, 25, 1993, 1, 31}, {1993, 10, 17, 1994, 2, 20},
    {1994, 10, 16, 1995, 2, 19}, {1995, 10, 15, 1996, 2, 11}, {1996, 10, 6, 1997, 2, 16},
    {1997, 10, 6, 1998, 3, 1},   {1998, 10, 11, 1999, 2, 21}, {1999, 10, 3, 2000, 2, 27},
    {2000, 10, 8, 2001, 2, 18},  {2001, 10, 14, 2002, 2, 17}, {2002, 11, 3, 2003, 2, 16},
    {2003, 10, 19, 2004, 2, 15}, {2004, 11, 2, 2005, 2, 20},  {2005, 10, 16, 2006, 2, 19},
    {2006, 11, 5, 2007, 2, 25},  {2007, 10, 14, 2008, 2, 17},
};

// The n-th Sunday of a month.
TDateTime Domingo(int ano, int mes, int n) {
  TDateTime d = EncodeDate(ano, mes, 1);
  int dow = DayOfWeek(d);  // 1 = Sunday
  // Days to add until the first Sunday: 1 November 2018 was a Thursday, so dow is 5, (8 - 5) % 7
  // is 3 and the first Sunday is the 4th. When the 1st is a Sunday, 7 % 7 adds nothing.
  int primeiro = 1 + (8 - dow) % 7;
  return EncodeDate(ano, mes, primeiro + 7 * (n - 1));
}

constexpr std::string_view UFsComHorarioDeVerao[] = {"MT", "MS", "GO", "MG", "ES", "RJ",
                                                      "SP", "PR", "SC", "RS", "DF"};

std::string NormalizarUF(std::string_view uf) {
  std::string s = UpperCase(Trim(uf));
  if (s.empty() || s == "90" || s == "91") return "DF";
  return s;
}

std::string FormatarMinutos(int minutos) {
  // The sign is taken before the division, since -30 minutes has zero hours and would otherwise
  // lose it; the result is "-00:30".
  char sinal = minutos < 0 ? '-' : '+';
  int m = std::abs(minutos);
  return std::string(1, sinal) + IntToStrZero(m / 60, 2) + ":" + IntToStrZero(m % 60, 2);
}

}  // namespace

int TimeZoneParaMinutos(std::string_view offset) {
  std::string s = Trim(offset);
  bool ok = s.size() == 6 && (s[0] == '+' || s[0] == '-') && s[3] == ':' &&
            IsAllDigits(s.substr(1, 2)) && IsAllDigits(s.substr(4, 2));
  // The conversion runs only on text already known to be digits, so a bad text ends in the
  // exception below and not in one from stoi.
  int h = ok ? std::stoi(s.substr(1, 2)) : 0;
  int m = ok ? std::stoi(s.substr(4, 2)) : 0;
  if (!ok || h > 14 || m > 59) throw EZUReException("Time Zone inválido: " + s);
  int total = h * 60 + m;
  return s[0] == '-' ? -total : total;
}

void TTimeZoneConf::SetTimeZoneStr(std::string_view offset) {
  std::string s = Trim(offset);
  // Called only for its exception: a bad text leaves the old value in place. An empty text is
  // accepted and clears the setting, after which GetUTC falls back to the state's offset even in
  // tzManual.
  if (!s.empty()) TimeZoneParaMinutos(s);
  FTimeZoneStr = s;
}

TTimeZoneConf& TimeZoneConf() {
  // Each thread starts with the default setting, so a value set on one thread is not seen by
  // another.
  thread_local TTimeZoneConf conf;
  return conf;
}

// The divisions must stay integer divisions. For 2018, h is 10 and both l and m are 0, so 10 + 114
// = 124 gives month 124 / 31 = 4 and day 124 % 31 + 1 = 1, the first of April.
TDateTime GetDataDaPascoa(int ano) {
  // Anonymous Gregorian algorithm.
  int a = ano % 19, b = ano / 100, c = ano % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
  return EncodeDate(ano, mes, dia);
}

TDateTime GetDataDoCarnaval(int ano) { return GetDataDaPascoa(ano) - 49; }

TDateTime GetInicioDoHorarioDeVerao(int ano) {
  for (const auto& t : TemporadasAnteriores)
    if (t.AnoIni == ano) return EncodeDate(t.AnoIni, t.MesIni, t.DiaIni);
  // From 2008: the third Sunday of October; from 2018 the first Sunday of November. Summer
  // time was abolished in 2019.
  if (ano >= 2008 && ano <= 2017) return Domingo(ano, 10, 3);
  if (ano == 2018) return Domingo(ano, 11, 1);
  // Zero means that no season began; IsHorarioDeVerao tests for it before comparing dates.
  return 0;
}

TDateTime GetTerminoDoHorarioDeVerao(int ano) {
  for (const auto& t : TemporadasAnteriores)
    if (t.AnoFim == ano) return EncodeDate(t.AnoFim, t.MesFim, t.DiaFim);
  // The third Sunday of February, or the next one when that is Carnival Sunday.
  if (ano >= 2009 && ano <= 2019) {
    TDateTime fim = Domingo(ano, 2, 3);
    // In 2012 Easter fell on 8 April, so Carnival Sunday was 19 February, also the third Sunday;
    // the season ended on the 26th instead.
    if (fim == GetDataDoCarnaval(ano)) fim += 7;
    return fim;
  }
  return 0;
}

bool IsHorarioDeVerao(std::string_view uf, TDateTime dt) {
  std::string sigla = NormalizarUF(uf);
  bool temVerao = false;
  for (auto u : UFsComHorarioDeVerao) temVerao = temVerao || u == sigla;
  if (!temVerao || dt <= 0) return false;
  int ano = YearOf(dt);
  // A season that ended this year, or one that began this year.
  TDateTime iniAnterior = GetInicioDoHorarioDeVerao(ano - 1), fim = GetTerminoDoHorarioDeVerao(ano);
  // A season spans the turn of the year, so two are tried. 10 January 2019 falls in the one from 4
  // November 2018 to 17 February 2019 and is caught here; 1 December 2018 needs the second test
  // below.
  if (iniAnterior != 0 && fim != 0 && dt >= iniAnterior && dt < fim) return true;
  TDateTime ini = GetInicioDoHorarioDeVerao(ano), fimSeguinte = GetTerminoDoHorarioDeVerao(ano + 1);
  return ini != 0 && fimSeguinte != 0 && dt >= ini && dt < fimSeguinte;
}

std::string TimeZoneDaUF(std::string_view uf, TDateTime dt) {
  std::string sigla = NormalizarUF(uf);
  int horas = -3;
  if (sigla == "AM" || sigla == "RR" || sigla == "RO" || sigla == "MT" || sigla == "MS") horas = -4;
  else if (sigla == "AC") horas = -5;
  // MT and MS are in both lists, so they move from -04:00 to -03:00 in summer, while AM, RR, RO
  // and AC never shift.
  if (IsHorarioDeVerao(sigla, dt)) horas += 1;
  return FormatarMinutos(horas * 60);
}

std::string TimeZoneDoSistema(TDateTime dt) {
  // Both readings from the same whole seconds: rounding one and cutting the other made
  // "-02:59" whenever the fraction was half a second or more.
  std::int64_t unix = DateTimeToUnixLocal(dt);
  std::int64_t relogio = DateTimeToUnixUTC(dt);
  // The local clock reading minus the instant it names is the machine's offset then.
  int minutos = static_cast<int>((relogio - unix) / 60);
  return FormatarMinutos(minutos);
}

std::string GetUTC(std::string_view uf, TDateTime dt, const TTimeZoneConf& conf) {
  if (conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzManual && !conf.TimeZoneStr().empty())
    return conf.TimeZoneStr();
  return TimeZoneDaUF(uf, dt);
}

std::string ObterDeslocamentoUTC(std::string_view uf, TDateTime momento, const TTimeZoneConf& conf) {
  if (conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzSistema) return TimeZoneDoSistema(momento);
  return GetUTC(uf, momento, conf);
}

std::string FusoDoTexto(std::string_view texto) {
  std::string t = UpperCase(Trim(texto));
  if (t.empty()) return {};
  if (t.back() == 'Z') return "Z";
  if (t.size() >= 6) {
    std::string fim = t.substr(t.size() - 6);
    auto digito = [](char c) { return c >= '0' && c <= '9'; };
    // The colon tells an offset from the tail of a plain date: "2024-01-15" ends in "-01-15",
    // which fails at the fourth character.
    if ((fim[0] == '-' || fim[0] == '+') && digito(fim[1]) && digito(fim[2]) && fim[3] == ':' &&
        digito(fim[4]) && digito(fim[5]))
      return fim;
  }
  return {};
}

std::string DataHoraComFuso(TDateTime dt, std::string_view fuso, std::string_view uf,
                            const TTimeZoneConf& conf) {
  if (dt == 0) return {};
  constexpr const char* relogio = "yyyy-mm-dd\"T\"hh:nn:ss";
  // The date holds the machine's local clock, so it is converted before "Z" is added: 12:00 on a
  // machine at -03:00 is written as 15:00:00Z. Any other offset is appended to the clock reading
  // unchanged.
  if (fuso == "Z") return FormatDateTime(relogio, UnixToDateTimeUTC(DateTimeToUnixLocal(dt))) + "Z";
  if (!fuso.empty()) return FormatDateTime(relogio, dt) + std::string(fuso);
  return FormatDateTime(relogio, dt) + GetUTC(uf, dt, conf);
}

// Unlike DataHoraComFuso, this has no special case for date 0 and formats it like any other.
std::string DateTimeTodhUF(int cUF, TDateTime dt) {
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt) + GetUTC(SiglaDaUF(cUF), dt);
}

}  // namespace tarvo
