// The passes of one cycle: a pass stopped at its load limit settles its batch's answers in a
// transaction the next pass's first group of stored notes takes over and commits (or the passes'
// end, when no group follows). The cycle ends with every answer committed, its return line
// written and its archive copy in place, and nothing sent twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/AmbienteTeste.h"
#include "core/support/CicloTeste.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"

#include <QVariant>

namespace tarvo {
namespace {

class CicloPassagensTest : public ciclo_teste::CicloTesteBase {};

// Fifty notes fill the first pass, which stops at its limit; the second stores two more and takes
// over the first's settling.
TEST_F(CicloPassagensTest, TheAnswersOfAPassStoppedAtItsLimitAreCommittedWithTheNextPasssNotes) {
  std::vector<int> largadas = LargarSeguidas(5001, 52);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  EXPECT_FALSE(DmConnect->dbxConexao.EmTransacao());
  EXPECT_EQ(teste::ValorSQL("SELECT COUNT(*) FROM LOTE WHERE ENV_LOTE IS NOT NULL").toInt(), 2);
  // Every note's return line says it is authorised, and is written only once its answer's commit was made.
  ConferirTodasAutorizadas(largadas);
  for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
  EXPECT_EQ(autoridade.Duplicadas(), 0);
}

}  // namespace
}  // namespace tarvo
