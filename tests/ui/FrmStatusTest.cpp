// The status window the components' handlers show through the core while a web-service call
// runs.
#include "ui/principal/FrmStatus.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "core/base/JanelaStatus.h"

namespace tarvo {
namespace {

TEST(FrmStatusTest, TheCoresStatusCallsShowAndHideTheWindowWithTheText) {
  InstalarJanelaStatus();
  OcultarJanelaStatus();  // before the first show there is nothing to hide
  EXPECT_EQ(frmStatus, nullptr);
  MostrarJanelaStatus("Enviando dados da NFSe...");
  ASSERT_NE(frmStatus, nullptr);
  EXPECT_EQ(frmStatus->lblStatus->text().toStdString(), "Enviando dados da NFSe...");
  EXPECT_TRUE(frmStatus->isVisible());
  TfrmStatus* primeira = frmStatus;
  MostrarJanelaStatus("Consultando...");
  EXPECT_EQ(frmStatus, primeira);
  EXPECT_EQ(frmStatus->lblStatus->text().toStdString(), "Consultando...");
  OcultarJanelaStatus();
  EXPECT_FALSE(frmStatus->isVisible());
  ExcluirJanelaStatus();
  EXPECT_EQ(frmStatus, nullptr);
  DefinirJanelaStatus({});
}

}  // namespace
}  // namespace tarvo
