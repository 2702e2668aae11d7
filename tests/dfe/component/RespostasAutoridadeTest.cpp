/*
 * Tests the lookup that names an authority's answer code as it was worded on a document's date.
 * One small table is parsed once; a list of cases then queries it by code and date, and the last
 * checks join code, wording and suffix into one rejection message.
 */
#include "dfe/component/RespostasAutoridade.h"

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"

namespace tarvo {
namespace {

// A code of the manual reworded by a note, a code a note created, and sections that name no codes.
constexpr const char* kTabela =
    "; comment\n"
    "[Respostas]\n"
    "204 = Duplicidade de CT-e\n"
    "365 = Rejeição: Total de outras retenções difere\n"
    "[Respostas 2026-12-14]\n"
    "365 = Rejeição: Total do DFe inválido\n"
    "1073 = Rejeição: Chave de acesso do CTe referenciado em Multa e Juros inválida\n"
    "[Respostas 2026-08-04]\n"
    "310 = Rejeição: Grupo IBSCBS não informado\n"
    "[Outra]\n"
    "999 = not a code of this table\n"
    "[Respostas 2026-13-01]\n"
    "998 = a section whose date is none\n";

TEST(RespostasAutoridadeTest, TextoDaDataDoDocumento) {
  const TRespostasAutoridade t = TRespostasAutoridade::Ler(kTabela);
  // A rewording takes effect on its section's own day: 365 still has the manual's text on
  // 2026-12-13 and has the new one at 2026-12-14 00:00.
  const struct {
    int cStat;
    TDateTime Data;
    const char* Texto;
  } casos[] = {
      {204, EncodeDate(2020, 1, 1), "Duplicidade de CT-e"},
      {365, EncodeDate(2026, 12, 13), "Rejeição: Total de outras retenções difere"},
      {365, EncodeDateTime(2026, 12, 14, 0, 0, 0), "Rejeição: Total do DFe inválido"},
      {365, EncodeDate(2027, 6, 1), "Rejeição: Total do DFe inválido"},
      // Before the note that created it, a code is named by its first wording.
      {1073, EncodeDate(2026, 1, 1), "Rejeição: Chave de acesso do CTe referenciado em Multa e Juros inválida"},
      {310, EncodeDate(2026, 9, 1), "Rejeição: Grupo IBSCBS não informado"},
      {999, EncodeDate(2027, 1, 1), ""},
      {998, EncodeDate(2027, 1, 1), ""},
      {100, EncodeDate(2027, 1, 1), ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.cStat) + " " + FormatDateTime("dd/mm/yyyy", c.Data));
    EXPECT_EQ(t.Texto(c.cStat, c.Data), c.Texto);
    // Contem takes no date, so 1073 counts as present even in the row that asks for 2026-01-01.
    EXPECT_EQ(t.Contem(c.cStat), *c.Texto != '\0');
  }
  EXPECT_EQ(t.Rejeicao(1073, EncodeDate(2027, 1, 1), " [chCTe: 123][Motivo: Ano inválido]"),
            "1073-Rejeição: Chave de acesso do CTe referenciado em Multa e Juros inválida [chCTe: 123][Motivo: Ano inválido]");
  EXPECT_EQ(t.Rejeicao(365, EncodeDate(2027, 1, 1)), "365-Rejeição: Total do DFe inválido");
  // With no wording for 100, the blank that leads the suffix is dropped too; after a wording, as
  // with 1073 above, that blank stays as the separator.
  EXPECT_EQ(t.Rejeicao(100, EncodeDate(2027, 1, 1), " [nItem: 1]"), "100-[nItem: 1]");
}

}  // namespace
}  // namespace tarvo
