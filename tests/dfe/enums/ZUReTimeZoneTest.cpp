#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"

using namespace tarvo;

namespace {

// Restores the process-wide setting after each test.
class TimeZoneTest : public ::testing::Test {
protected:
  void SetUp() override { FGuardado = TimeZoneConf(); }
  void TearDown() override { TimeZoneConf() = FGuardado; }
  TTimeZoneConf FGuardado;
};

TEST_F(TimeZoneTest, TemporadasDeVerao) {
  // Start and end days as the official decrees set them (the tz database agrees); the rule of
  // 2008 (third Sunday of October, third Sunday of February or the next one at Carnival) and
  // its 2017 change (first Sunday of November); none after the 2018/2019 season.
  const struct {
    int ano, mesIni, diaIni, mesFim, diaFim;  // season that began in ano, end day in ano+1
  } casos[] = {
      {2006, 11, 5, 2, 25},  {2007, 10, 14, 2, 17}, {2008, 10, 19, 2, 15}, {2011, 10, 16, 2, 26},
      {2012, 10, 21, 2, 17}, {2014, 10, 19, 2, 22}, {2016, 10, 16, 2, 19}, {2017, 10, 15, 2, 18},
      {2018, 11, 4, 2, 17},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ano);
    EXPECT_EQ(GetInicioDoHorarioDeVerao(c.ano), EncodeDate(c.ano, c.mesIni, c.diaIni));
    EXPECT_EQ(GetTerminoDoHorarioDeVerao(c.ano + 1), EncodeDate(c.ano + 1, c.mesFim, c.diaFim));
  }
  EXPECT_EQ(GetInicioDoHorarioDeVerao(2019), 0);
  EXPECT_EQ(GetTerminoDoHorarioDeVerao(2020), 0);
  EXPECT_EQ(GetDataDaPascoa(2024), EncodeDate(2024, 3, 31));
  EXPECT_EQ(GetDataDoCarnaval(2012), EncodeDate(2012, 2, 19));
}

TEST_F(TimeZoneTest, HorarioDeVeraoPorEstado) {
  const struct {
    const char* uf;
    TDateTime dt;
    bool verao;
    const char* offset;
  } casos[] = {
      {"SP", EncodeDateTime(2019, 1, 10, 12, 0, 0), true, "-02:00"},
      {"SP", EncodeDateTime(2019, 2, 16, 23, 59, 0), true, "-02:00"},
      {"SP", EncodeDateTime(2019, 2, 17, 0, 0, 0), false, "-03:00"},
      {"SP", EncodeDateTime(2019, 11, 10, 12, 0, 0), false, "-03:00"},
      {"SP", EncodeDateTime(2018, 11, 3, 12, 0, 0), false, "-03:00"},
      {"SP", EncodeDateTime(2018, 11, 4, 0, 0, 0), true, "-02:00"},
      {"MS", EncodeDateTime(2017, 12, 1, 12, 0, 0), true, "-03:00"},
      {"MT", EncodeDateTime(2017, 12, 1, 12, 0, 0), true, "-03:00"},
      {"AM", EncodeDateTime(2017, 12, 1, 12, 0, 0), false, "-04:00"},
      {"AC", EncodeDateTime(2017, 12, 1, 12, 0, 0), false, "-05:00"},
      {"BA", EncodeDateTime(2017, 12, 1, 12, 0, 0), false, "-03:00"},
      {"DF", EncodeDateTime(2017, 12, 1, 12, 0, 0), true, "-02:00"},
      {"", EncodeDateTime(2017, 12, 1, 12, 0, 0), true, "-02:00"},
      {"91", EncodeDateTime(2017, 12, 1, 12, 0, 0), true, "-02:00"},
      {"XX", EncodeDateTime(2017, 12, 1, 12, 0, 0), false, "-03:00"},
      {"RO", EncodeDateTime(2024, 1, 1, 12, 0, 0), false, "-04:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.uf) + " " + DateTimeToISO(c.dt));
    EXPECT_EQ(IsHorarioDeVerao(c.uf, c.dt), c.verao);
    EXPECT_EQ(TimeZoneDaUF(c.uf, c.dt), c.offset);
  }
}

TEST_F(TimeZoneTest, ModosDaConfiguracao) {
  TDateTime dt = EncodeDateTime(2024, 5, 2, 10, 11, 12);
  // The default mode never takes the machine's zone: a document would depend on it.
  TTimeZoneConf conf;
  EXPECT_EQ(GetUTC("AM", dt, conf), "-04:00");
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  EXPECT_EQ(GetUTC("AM", dt, conf), "-04:00");
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  conf.SetTimeZoneStr("-01:30");
  EXPECT_EQ(GetUTC("AM", dt, conf), "-01:30");
  EXPECT_THROW(conf.SetTimeZoneStr("-3:00"), EZUReException);
  EXPECT_THROW(conf.SetTimeZoneStr("03:00"), EZUReException);
  EXPECT_THROW(conf.SetTimeZoneStr("-03:60"), EZUReException);
  EXPECT_EQ(conf.TimeZoneStr(), "-01:30");
  EXPECT_EQ(TimeZoneParaMinutos("+05:45"), 345);

  TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  EXPECT_EQ(DateTimeTodhUF(13, dt), "2024-05-02T10:11:12-04:00");
  EXPECT_EQ(DateTimeTodhUF(90, EncodeDateTime(2018, 12, 1, 8, 0, 0)), "2018-12-01T08:00:00-02:00");
  EXPECT_EQ(DateTimeTodhUF(35, dt).size(), 25u);
}

TEST_F(TimeZoneTest, DataHoraAtual) {
  // The default mode gives the state's clock whatever the machine's zone.
  TTimeZoneConf sistema, pcn;
  pcn.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  EXPECT_LT(std::fabs(DataHoraAtualTimeZone(sistema, "AM") - DataHoraAtualTimeZone(pcn, "AM")) * 86400, 2);

  // With a fixed offset the local clock moves by the difference to the machine's offset.
  TTimeZoneConf fixo;
  fixo.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  fixo.SetTimeZoneStr("+00:00");
  TDateTime agora = Now();
  TDateTime utc = DataHoraAtualTimeZone(fixo, "SP");
  double esperado = -TimeZoneParaMinutos(TimeZoneDoSistema(agora)) * 60.0;
  EXPECT_NEAR((utc - agora) * 86400, esperado, 2);
  // The setting becomes the process-wide one.
  EXPECT_EQ(TimeZoneConf().ModoDeteccao(), TTimeZoneModoDeteccao::tzManual);
  EXPECT_EQ(TimeZoneConf().TimeZoneStr(), "+00:00");

  fixo.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  TDateTime acre = DataHoraAtualTimeZone(fixo, "AC");
  EXPECT_NEAR((acre - utc) * 86400, -5 * 3600, 2);
}

// A time read is written back with the offset it came with, whatever the machine's zone and the
// setting; one without (a new document's) takes the state's. Run under several TZ by CTest.
TEST_F(TimeZoneTest, FusoLidoVoltaComOTexto) {
  const TDateTime dt = EncodeDateTime(2025, 3, 10, 10, 0, 0);
  const struct {
    const char* Texto;  // as read
    const char* UF;
    const char* Escrito;
  } casos[] = {
      {"2025-03-10T10:00:00-03:00", "SP", "2025-03-10T10:00:00-03:00"},
      {"2025-03-10T10:00:00+01:00", "SP", "2025-03-10T10:00:00+01:00"},
      {"2025-03-10T10:00:00-00:00", "AM", "2025-03-10T10:00:00-00:00"},
      {"2025-03-10T10:00:00", "AM", "2025-03-10T10:00:00-04:00"},
      {"", "AC", "2025-03-10T10:00:00-05:00"},
  };
  TTimeZoneConf padrao;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    EXPECT_EQ(DataHoraComFuso(dt, FusoDoTexto(c.Texto), c.UF, padrao), c.Escrito);
  }
  EXPECT_EQ(FusoDoTexto("2025-03-10T13:00:00Z"), "Z");
  EXPECT_EQ(DataHoraComFuso(0, "-03:00", "SP", padrao), "");
  TTimeZoneConf fixo;
  fixo.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  fixo.SetTimeZoneStr("-02:00");
  EXPECT_EQ(DataHoraComFuso(dt, "", "SP", fixo), "2025-03-10T10:00:00-02:00");
  EXPECT_EQ(DataHoraComFuso(dt, "-03:00", "SP", fixo), "2025-03-10T10:00:00-03:00");
}

// The machine's offset comes from whole seconds: a fraction of half a second or more once gave
// "-02:59" in São Paulo. Whatever the zone, the offset is of whole quarter-hours.
TEST_F(TimeZoneTest, FusoDoSistemaEmSegundosInteiros) {
  for (int ms : {0, 499, 500, 999}) {
    SCOPED_TRACE(ms);
    const TDateTime dt = EncodeDateTime(2025, 6, 1, 12, 0, 0, ms);
    const int minutos = TimeZoneParaMinutos(TimeZoneDoSistema(dt));
    EXPECT_EQ(minutos % 15, 0) << TimeZoneDoSistema(dt);
    EXPECT_EQ(TimeZoneDoSistema(dt), TimeZoneDoSistema(EncodeDateTime(2025, 6, 1, 12, 0, 0)));
  }
}

// A request time of the machine's clock: in the system mode the offset is the machine's at that
// moment (whatever zone it runs in, clock and offset name the true instant); the other modes
// never look at the machine.
TEST_F(TimeZoneTest, FusoDoDeslocamentoUTCPorModo) {
  const TDateTime inverno = EncodeDateTime(2025, 7, 1, 12, 0, 0);
  const TDateTime verao2018 = EncodeDateTime(2018, 12, 1, 12, 0, 0);
  // The zones the time tests run under, with their offsets at those two moments.
  const struct {
    const char* zona;
    const char* inverno;
    const char* verao2018;
  } zonas[] = {
      {"UTC", "+00:00", "+00:00"},
      {"America/Sao_Paulo", "-03:00", "-02:00"},
      {"America/Manaus", "-04:00", "-04:00"},
      {"Asia/Tokyo", "+09:00", "+09:00"},
  };
  const char* tz = std::getenv("TZ");
  TTimeZoneConf conf;
  for (const auto& z : zonas) {
    if (tz == nullptr || std::string(tz) != z.zona) continue;
    SCOPED_TRACE(z.zona);
    EXPECT_EQ(ObterDeslocamentoUTC("AM", inverno, conf), z.inverno);
    EXPECT_EQ(ObterDeslocamentoUTC("AM", verao2018, conf), z.verao2018);
  }
  for (TDateTime m : {inverno, verao2018}) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", m));
    // Clock and offset together give the instant the machine knows for that clock reading.
    const std::string oSistema = ObterDeslocamentoUTC("AM", m, conf);
    EXPECT_EQ(DateTimeToUnixUTC(m) - 60LL * TimeZoneParaMinutos(oSistema), DateTimeToUnixLocal(m));
  }

  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
  EXPECT_EQ(ObterDeslocamentoUTC("SP", inverno, conf), "-03:00");
  EXPECT_EQ(ObterDeslocamentoUTC("SP", verao2018, conf), "-02:00");
  EXPECT_EQ(ObterDeslocamentoUTC("AC", inverno, conf), "-05:00");
  EXPECT_EQ(ObterDeslocamentoUTC("AM", verao2018, conf), "-04:00");

  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  conf.SetTimeZoneStr("-04:00");
  EXPECT_EQ(ObterDeslocamentoUTC("SP", inverno, conf), "-04:00");

  // By default the process-wide setting decides.
  TimeZoneConf() = conf;
  EXPECT_EQ(ObterDeslocamentoUTC("SP", inverno), "-04:00");
}

}  // namespace
