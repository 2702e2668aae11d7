// The passes of one cycle: a pass stopped at its load limit settles its batch's answers in a
// transaction the next pass's first group of stored notes takes over and commits (or the passes'
// end, when no group follows). The cycle ends with every answer committed, its return line
// written and its archive copy in place, and nothing sent twice. Between passes the cycle renews
// the lock of the entry folder, and stops there when it lost it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/support/AmbienteTeste.h"
#include "core/support/CicloTeste.h"
#include "core/cycle/ResumoCiclo.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/TravaCiclo.h"
#include "core/support/ConexaoDoErp.h"

#include <QVariant>

namespace tarvo {
namespace {

class CicloPassagensTest : public ciclo_teste::CicloTesteBase {
protected:
  void TearDown() override {
    lateral.reset();
    CicloTesteBase::TearDown();
  }
  // Another attachment of the database, as another station's or a DBA's.
  TConexao& Lateral() {
    if (!lateral) {
      lateral = std::make_unique<TConexao>("CicloPassagensLateral");
      teste::TBancoAberto(DmConnect->dbxConexao).Abrir(*lateral);
    }
    return *lateral;
  }
  std::unique_ptr<TConexao> lateral;
};

// Fifty notes fill the first pass, which stops at its limit; the second stores two more and takes
// over the first's settling. Each pass sends its notes as one batch, under a calendar in which the
// authority takes batches on any day (the program's takes none in homologation from 01/02/2027).
TEST_F(CicloPassagensTest, TheAnswersOfAPassStoppedAtItsLimitAreCommittedWithTheNextPasssNotes) {
  nfe::teste::TCalendarioDoLote calendario(dmNfe->RAVuZEv());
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

// Renewed after every pass, the lock lets the engine's oldest active transaction move on while the
// cycle runs (the transaction it began with would otherwise stay the oldest to the end, and every
// old version with it), and another station is refused all along.
TEST_F(CicloPassagensTest, TheFoldersLockIsRenewedBetweenPassesAndStaysHeld) {
  std::vector<int> largadas = LargarSeguidas(5101, 150);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->RenovacaoDaTrava = std::chrono::milliseconds(0);
  std::vector<long long> maisAntigas;
  int chamadas = 0, recusas = 0;
  // From the first file taken on, the folder is the cycle's.
  ciclo->OnResumo = [&](const TResumoCiclo& resumo, const std::string&) {
    if (resumo.Lidas == 0 || ++chamadas % 10 != 1) return;
    maisAntigas.push_back(teste::LerEmTransacaoPropria(Lateral(), "SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE"));
    TTravaCiclo outra;
    if (outra.Tomar(Lateral(), ChaveCicloEnvio(2, ""), "outra estação")) {
      outra.Soltar();
      ADD_FAILURE() << "another station took the folder during the cycle";
    } else {
      ++recusas;
    }
  };
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  EXPECT_EQ(ciclo->Ocupado(), "");
  ASSERT_GE(maisAntigas.size(), 3u);
  EXPECT_GT(maisAntigas.back(), maisAntigas.front());
  EXPECT_EQ(recusas, static_cast<int>(maisAntigas.size()));
  ConferirTodasAutorizadas(largadas);
  for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
}

// A cycle whose lock is lost meanwhile (its connection cut) stops at the end of the pass, with
// what the pass sent settled, and says so; the files it did not take wait for the next cycle,
// which takes the folder again and ends the work. Nothing is sent twice.
TEST_F(CicloPassagensTest, ACycleThatLosesItsFoldersLockStopsAfterThePassAndTheNextGoesOn) {
  std::vector<int> largadas = LargarSeguidas(5301, 150);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->RenovacaoDaTrava = std::chrono::milliseconds(0);
  std::vector<std::string> avisos;
  ciclo->OnAviso = [&](const std::string& texto) { avisos.push_back(texto); };
  bool cortada = false;
  ciclo->OnResumo = [&](const TResumoCiclo& resumo, const std::string&) {
    if (cortada || resumo.Lidas == 0) return;
    cortada = true;
    // The lock's attachment is the one that took the folder's row.
    TComando cortar(Lateral(), "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID IN (SELECT MON$ATTACHMENT_ID FROM "
                               "MON$STATEMENTS WHERE MON$SQL_TEXT STARTING WITH 'UPDATE CICLOENVIO SET ESTACAO')");
    cortar.Executar();
    EXPECT_EQ(cortar.Query().numRowsAffected(), 1);
  };
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  ASSERT_TRUE(cortada);
  EXPECT_EQ(ciclo->Ocupado(), "");
  EXPECT_NE(std::find(avisos.begin(), avisos.end(),
                      "A trava da pasta de entrada se perdeu: o ciclo de envio para aqui, e o próximo a toma de novo"),
            avisos.end());
  // The first pass alone went: its notes authorised, the others' files still in the folder.
  const auto guardadas = Guardadas();
  EXPECT_EQ(guardadas.size(), 50u);
  for (const auto& [numero, g] : guardadas) EXPECT_EQ(g.Status, 25) << numero << " " << g.Historia;
  ConferirDepoisDoReinicio(largadas);

  ciclo->OnResumo = nullptr;
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  ConferirTodasAutorizadas(largadas);
  for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
}

}  // namespace
}  // namespace tarvo
