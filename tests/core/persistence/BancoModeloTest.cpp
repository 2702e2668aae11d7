#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "core/support/AmbienteTeste.h"
#include "core/support/BancoModelo.h"

namespace tarvo::teste {
namespace {

// The header page's attributes as the engine's own statistics tool prints them.
std::string Atributos(const std::string& arquivo) {
  QProcess fbstat;
  fbstat.setProcessChannelMode(QProcess::MergedChannels);
  fbstat.start(QStringLiteral("fbstat"), {QStringLiteral("-h"), QString::fromStdString(arquivo)});
  if (!fbstat.waitForFinished(60000)) return "fbstat did not finish";
  for (const QString& linha : QString::fromUtf8(fbstat.readAll()).split(QLatin1Char('\n'))) {
    if (linha.trimmed().startsWith(QStringLiteral("Attributes"))) return linha.trimmed().toStdString();
  }
  return "no attributes line";
}

// The test databases skip the flush at every commit; those of the kill tests keep it, or a kill
// would not test what the program's own databases keep.
TEST(BancoModeloTest, ACopyHasForcedWritesOnlyWhenAsked) {
  const std::string pasta = NovaPasta("modelo");
  CriarBancoTeste(pasta + "/rapido.fdb");
  CriarBancoTeste(pasta + "/duravel.fdb", TGravacoes::Forcadas);
  EXPECT_EQ(Atributos(pasta + "/rapido.fdb").find("force write"), std::string::npos);
  EXPECT_NE(Atributos(pasta + "/duravel.fdb").find("force write"), std::string::npos);
  // A file that is there already is not replaced.
  EXPECT_ANY_THROW(CriarBancoTeste(pasta + "/rapido.fdb"));
}

}  // namespace
}  // namespace tarvo::teste
