#include "dfe/base/MedidaEtapas.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvo {
namespace {

constexpr int I(TEtapaMedida e) { return static_cast<int>(e); }

// A step measured inside another is taken out of the outer one, whose time goes on once the
// inner ends; each end counts once. The outer step here does nothing of its own but wait for
// the inner one and, after it, for a short while: its total is that short while, well below
// the inner's.
TEST(MedidaEtapasTest, AStepInsideAnotherIsTakenOutOfTheOuterOne) {
  const auto tempos = TemposDasEtapas();
  const auto vezes = VezesDasEtapas();
  {
    TMedirEtapa externa(TEtapaMedida::emComandos);
    {
      TMedirEtapa interna(TEtapaMedida::emArquivos);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto tempos2 = TemposDasEtapas();
  const auto vezes2 = VezesDasEtapas();
  const std::uint64_t externa = tempos2[I(TEtapaMedida::emComandos)] - tempos[I(TEtapaMedida::emComandos)];
  const std::uint64_t interna = tempos2[I(TEtapaMedida::emArquivos)] - tempos[I(TEtapaMedida::emArquivos)];
  EXPECT_GE(interna, 40'000'000u);
  EXPECT_GE(externa, 2'000'000u);
  EXPECT_LT(externa, interna);
  EXPECT_EQ(vezes2[I(TEtapaMedida::emComandos)] - vezes[I(TEtapaMedida::emComandos)], 1u);
  EXPECT_EQ(vezes2[I(TEtapaMedida::emArquivos)] - vezes[I(TEtapaMedida::emArquivos)], 1u);
}

// Each thread has its own steps: one open on another thread pauses nothing here, and both add
// to the process's totals.
TEST(MedidaEtapasTest, EachThreadMeasuresItsOwnStepsIntoTheProcessTotals) {
  const auto tempos = TemposDasEtapas();
  const auto vezes = VezesDasEtapas();
  {
    TMedirEtapa aqui(TEtapaMedida::emLeitura);
    std::thread([] {
      TMedirEtapa la(TEtapaMedida::emAssinatura);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }).join();
  }
  const auto tempos2 = TemposDasEtapas();
  const auto vezes2 = VezesDasEtapas();
  // The thread's step ran inside this one's wall time, and took nothing out of it.
  EXPECT_GE(tempos2[I(TEtapaMedida::emLeitura)] - tempos[I(TEtapaMedida::emLeitura)], 20'000'000u);
  EXPECT_GE(tempos2[I(TEtapaMedida::emAssinatura)] - tempos[I(TEtapaMedida::emAssinatura)], 20'000'000u);
  EXPECT_EQ(vezes2[I(TEtapaMedida::emLeitura)] - vezes[I(TEtapaMedida::emLeitura)], 1u);
  EXPECT_EQ(vezes2[I(TEtapaMedida::emAssinatura)] - vezes[I(TEtapaMedida::emAssinatura)], 1u);
}

// The step a thread is in is its innermost one still open, and another thread's is not seen.
TEST(MedidaEtapasTest, TheStepInCourseIsTheInnermostOpenOnThisThread) {
  EXPECT_EQ(EtapaEmCursoDestaThread(), std::nullopt);
  {
    TMedirEtapa externa(TEtapaMedida::emComandos);
    {
      TMedirEtapa interna(TEtapaMedida::emCommits);
      EXPECT_EQ(EtapaEmCursoDestaThread(), TEtapaMedida::emCommits);
      std::optional<TEtapaMedida> la = TEtapaMedida::emLeitura;
      std::thread([&la] { la = EtapaEmCursoDestaThread(); }).join();
      EXPECT_EQ(la, std::nullopt);
    }
    EXPECT_EQ(EtapaEmCursoDestaThread(), TEtapaMedida::emComandos);
  }
  EXPECT_EQ(EtapaEmCursoDestaThread(), std::nullopt);
}

TEST(MedidaEtapasTest, EveryStepHasAName) {
  for (int i = 0; i < I(TEtapaMedida::emQuantidade); ++i)
    EXPECT_STRNE(NomeDaEtapa(static_cast<TEtapaMedida>(i)), "?") << i;
}

}  // namespace
}  // namespace tarvo
