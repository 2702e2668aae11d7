#include <gtest/gtest.h>

#include "support/StandInServer.h"

using namespace tarvo::teste;

TEST(StandInServerTest, StartsRecordsAndRestartsOnTheSamePort) {
  TStandInServer ws({TScriptedAnswer::Soap("<a/>")}, TStandInOptions::Plain());
  ASSERT_GT(ws.Port(), 0);
  EXPECT_EQ(ws.RequestCount(), 0u);
  int port = ws.Port();
  ws.Stop();
  ws.Start();
  EXPECT_EQ(ws.Port(), port);
}
