#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

// The print-outs draw through Qt: one application object for the whole test run, on the
// offscreen platform so that no display is needed.
class TAmbienteQt : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char nome[] = "tarvo_printouts_tests";
    static char* argv[] = {nome, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

private:
  std::unique_ptr<QApplication> FApp;
};

const auto* const kAmbiente = ::testing::AddGlobalTestEnvironment(new TAmbienteQt);

}  // namespace
