// A note the authority would refuse by one of its business rules never leaves the program: the
// cycle stops it before anything is sent or stored.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/base/Log.h"
#include "core/support/CicloTeste.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

class CicloRegrasTest : public ciclo_teste::CicloTesteBase {};

// Issued two days ahead (rule 703): the ERP's line says 21, the file goes to the errors folder
// with the authority's code and text, the log has them too, nothing reaches the authority and
// the database holds no row of the note. A good note of the same pass goes on.
TEST_F(CicloRegrasTest, NotaQueQuebraUmaRegraNaoEEnviadaNemGuardada) {
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  c.NotasFiscais().Clear();
  nfe::NotaFiscal* n = nfe::teste::AdicionarNotaStandIn(c, 4001);
  n->NFe().Ide.dEmi = Now() + 2;
  n->GerarXML();
  const std::string temporario = pasta.Path("nota.tmp");
  ::tarvo::teste::WriteTestFile(temporario, n->XMLOriginal());
  fs::last_write_time(temporario, fs::file_time_type::clock::now() - std::chrono::minutes(1));
  fs::rename(temporario, Emitente.HomologacaoEntrada + "nota4001.xml");
  c.NotasFiscais().Clear();
  Largar(4002);

  const int logAntes = Geral.AccountLog;
  Geral.AccountLog = 1;
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  Geral.AccountLog = logAntes;
  EXPECT_EQ(ciclo->UltimoErro(), "");

  const auto guardadas = Guardadas();
  EXPECT_EQ(guardadas.count(4001), 0u);
  ASSERT_EQ(guardadas.count(4002), 1u);
  const auto autorizadas = autoridade.Autorizadas();
  EXPECT_EQ(autorizadas.size(), 1u);
  EXPECT_EQ(autorizadas.count(guardadas.at(4002).Chave), 1u);

  const std::string retorno =
      ::tarvo::teste::ReadFile(Emitente.HomologacaoRetorno + "2_" + Emitente.CNPJCPF + "_1_4001.RET");
  ASSERT_EQ(retorno.size(), 122u);
  EXPECT_EQ(retorno.substr(118, 2), "21");
  const std::string texto = "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento";
  const std::string lista = ::tarvo::teste::ReadFile(Emitente.HomologacaoEntrada + "ERROS/ListaDeErros.txt");
  EXPECT_NE(lista.find("nota4001.xml"), std::string::npos) << lista;
  EXPECT_NE(lista.find(texto), std::string::npos) << lista;
  const std::string log = ::tarvo::teste::ReadFile(ArquivoLogDoDia());
  // The log is written in Latin-1.
  EXPECT_NE(log.find("Regras de neg\xF3" "cio: 703-Rejei\xE7\xE3o: Data-Hora de Emiss\xE3o posterior"), std::string::npos);
  EXPECT_FALSE(fs::exists(Emitente.HomologacaoEntrada + "nota4001.xml"));
}

}  // namespace
}  // namespace tarvo
