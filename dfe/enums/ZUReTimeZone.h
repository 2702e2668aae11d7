#pragma once

// UTC offsets of the Brazilian states for the dates written in the documents, with the
// country's summer time as it was (seasons up to the one that ended in February 2019, none
// after), and the time-zone setting of the document components.

#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"

namespace tarvo {

// How the offset of a date is found: the state's (tzPCN) or a fixed configured text. A
// document never takes the machine's zone: tzSistema, the default, gives the state's offset
// too (the machine may stand in another zone than the issuer, and the instant would move).
enum class TTimeZoneModoDeteccao : int { tzSistema = 0, tzPCN, tzManual };

class TTimeZoneConf {
public:
  TTimeZoneModoDeteccao ModoDeteccao() const { return FModoDeteccao; }
  void SetModoDeteccao(TTimeZoneModoDeteccao modo) { FModoDeteccao = modo; }

  // The fixed offset of tzManual, "-03:00" form. Raises EZUReException "Time Zone inválido: "
  // + text for anything but a sign, two digits of hours up to 14, ":" and two of minutes.
  const std::string& TimeZoneStr() const { return FTimeZoneStr; }
  void SetTimeZoneStr(std::string_view offset);

  void Assign(const TTimeZoneConf& origem) { *this = origem; }
  bool operator==(const TTimeZoneConf&) const = default;

private:
  TTimeZoneModoDeteccao FModoDeteccao = TTimeZoneModoDeteccao::tzSistema;
  std::string FTimeZoneStr;
};

// The setting the writers use when they write a date with its offset; the web services and
// the documents copy their component's setting into it before writing. One for each thread:
// components on several threads write at once, each with its own.
TTimeZoneConf& TimeZoneConf();

// Summer-time seasons: the first day of the season that began in the year, and the day on
// which the season that began the year before ended (clocks went back at 00:00). 0 for a
// year without one.
TDateTime GetInicioDoHorarioDeVerao(int ano);
TDateTime GetTerminoDoHorarioDeVerao(int ano);
// Easter Sunday and Carnival Sunday (seven weeks before Easter) of a year.
TDateTime GetDataDaPascoa(int ano);
TDateTime GetDataDoCarnaval(int ano);

// Whether the state kept summer time on that local date: MT, MS, GO, MG, ES, RJ, SP, PR, SC,
// RS and DF (an empty state and the codes "90" and "91" count as DF) within a season.
bool IsHorarioDeVerao(std::string_view uf, TDateTime dt);

// The offset of a state on a date in the by-state mode: "-04:00" for AM, RR, RO, MT and MS,
// "-05:00" for AC, "-03:00" for the other states and anything else; one hour less in summer
// time.
std::string TimeZoneDaUF(std::string_view uf, TDateTime dt);

// The machine's own offset at a local date-time, "-03:00" form, from its whole seconds (a
// fraction never makes an offset of odd minutes). Only for taking the machine's clock to a
// state's: no document is written with it.
std::string TimeZoneDoSistema(TDateTime dt);

// The offset of a state on a date under a setting (by default the process-wide one): the
// configured text in tzManual, the state's otherwise.
std::string GetUTC(std::string_view uf, TDateTime dt, const TTimeZoneConf& conf = TimeZoneConf());

// The offset a date-time text was written with: "-03:00", "Z", or empty when it has none.
std::string FusoDoTexto(std::string_view texto);

// The offset of a moment of the machine's own clock (as Now() gives it), for the request
// times a service checks against its clock (the WS-Security Created): in tzSistema the
// machine's offset at that moment, so that clock and offset name the true instant; in the
// other modes GetUTC's. Unlike a document's dates, this moment is the machine's reading, not
// the issuer's.
std::string ObterDeslocamentoUTC(std::string_view uf, TDateTime momento,
                                 const TTimeZoneConf& conf = TimeZoneConf());

// "yyyy-mm-ddThh:nn:ss" with the offset the time was read with (fuso, as FusoDoTexto gives
// it), so that a document read and written back keeps its instant; a time without one (a
// new document's) takes the state's under the setting. "Z" writes the clock taken back to
// UTC, as the readers took a UTC time to the machine's clock. Empty for the date 0.
std::string DataHoraComFuso(TDateTime dt, std::string_view fuso, std::string_view uf,
                            const TTimeZoneConf& conf = TimeZoneConf());

// "yyyy-mm-ddThh:nn:ss" and the offset of the state with that IBGE code (90 and 91 count as
// DF) under the process-wide setting: 25 characters.
std::string DateTimeTodhUF(int cUF, TDateTime dt);

// Offset text to minutes east of UTC ("-03:00" → -180). Raises EZUReException for a bad text.
int TimeZoneParaMinutos(std::string_view offset);

}  // namespace tarvo
