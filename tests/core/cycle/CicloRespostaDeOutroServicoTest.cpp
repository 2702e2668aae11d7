// Addresses pointed at the wrong service: every call of the cycle (authorisation, receipt,
// consultation) meets the stand-in authority's status service, which answers "107 - Servico em
// Operacao". Such an answer is of another kind than the one asked for: the cycle takes nothing
// from it (no note rejected, no receipt followed) and leaves its notes for the next pass, and
// once the addresses are right every note dropped is authorised and its entry file processed.
#include "core/support/CicloTeste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

class CicloRespostaDeOutroServicoTest : public ciclo_teste::CicloTesteBase {
protected:
  // The address table read again, as a start of the program would.
  void RelerServicos() {
    dmNfe->RAVuZEv().Configuracoes().WebServices().LerParams();
    dmNfe->RAVuZEv().LerParamsIni(false);
  }
};

TEST_F(CicloRespostaDeOutroServicoTest, AnAnswerOfTheStatusServiceChangesNoNoteAndTheRightAddressesSendThemAll) {
  // The stand-in's table, with authorisation, receipt and consultation at the status service.
  const std::string status = autoridade.Servidor().URL("/ws/NfeStatusServico.asmx");
  std::string trocada;
  for (const std::string& linha : Split(::tarvo::teste::ReadFile(pasta.Path("servicos.ini")), '\n')) {
    const bool desviada = linha.starts_with("NfeAutorizacao_") || linha.starts_with("NfeRetAutorizacao_") ||
                          linha.starts_with("NfeConsultaProtocolo_");
    trocada += (desviada ? linha.substr(0, linha.find('=') + 1) + status : linha) + "\n";
  }
  ::tarvo::teste::WriteTestFile(pasta.Path("servicos-trocados.ini"), trocada);
  dmNfe->RAVuZEv().Configuracoes().Arquivos().SetIniServicos(pasta.Path("servicos-trocados.ini"));
  RelerServicos();

  const std::vector<int> largadas = {1, 2};
  for (int n : largadas) Largar(n);
  ciclo = std::make_unique<TCicloEnvio>();
  for (int i = 0; i < 3; ++i) ciclo->Executar();

  const auto pedidos = autoridade.Servidor().Requests();
  ASSERT_FALSE(pedidos.empty());
  for (const auto& p : pedidos) {
    EXPECT_EQ(p.Path, "/ws/NfeStatusServico.asmx");
    // A status answer taken for a batch receipt would be followed by a query of that receipt.
    EXPECT_EQ(p.Body.find("consReciNFe"), std::string::npos) << p.Body;
  }
  const auto guardadas = Guardadas();
  for (int n : largadas) {
    SCOPED_TRACE("note " + std::to_string(n));
    const auto g = guardadas.find(n);
    if (g == guardadas.end()) continue;  // still in the entry folder
    EXPECT_EQ(Contar(g->second.Historia, "21"), 0) << g->second.Historia;
    EXPECT_EQ(g->second.NProt, "");
  }
  EXPECT_TRUE(autoridade.Autorizadas().empty());

  // The addresses mended, the next passes take every note to its end.
  Abrir();
  RelerServicos();
  for (int i = 0; i < 5; ++i) {
    ciclo->Executar();
    ASSERT_EQ(ciclo->UltimoErro(), "");
  }
  ConferirTodasAutorizadas(largadas);
}

}  // namespace
}  // namespace tarvo
