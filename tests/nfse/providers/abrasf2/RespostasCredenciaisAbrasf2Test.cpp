// What the credential providers' services answer that is no message of theirs (an HTML page, a
// plain text): one error with its words, never a success.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using CP = TClasseAbrasf2;
using RespostasCredenciaisAbrasf2 = TTesteCredenciais;

// Crosses each provider with each answer, 11 by 2, so 22 sendings in one test. Both answers must
// end the same way: no success and a single error that carries the answer's own words.
TEST_F(RespostasCredenciaisAbrasf2, PaginaOuTextoEUmErro) {
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    // Chosen per row: DataSmart is sent in unit mode, the others as an asynchronous batch.
    TmodoEnvio Modo;
  } provedores[] = {
      {"AEG", CP::TZUReNFSeProviderAEG202, TmodoEnvio::meLoteAssincrono},
      {"ABase", CP::TZUReNFSeProviderABase201, TmodoEnvio::meLoteAssincrono},
      {"Adm", CP::TZUReNFSeProviderAdm201, TmodoEnvio::meLoteAssincrono},
      {"ADPM", CP::TZUReNFSeProviderADPM203, TmodoEnvio::meLoteAssincrono},
      {"DataSmart", CP::TZUReNFSeProviderDataSmart202, TmodoEnvio::meUnitario},
      {"Asten", CP::TZUReNFSeProviderAsten202, TmodoEnvio::meLoteAssincrono},
      {"EloTech", CP::TZUReNFSeProviderEloTech203, TmodoEnvio::meLoteAssincrono},
      {"Fiorilli", CP::TZUReNFSeProviderFiorilli200, TmodoEnvio::meLoteAssincrono},
      {"Futurize", CP::TZUReNFSeProviderFuturize202, TmodoEnvio::meLoteAssincrono},
      {"ISSDigital", CP::TZUReNFSeProviderISSDigital200, TmodoEnvio::meLoteAssincrono},
      {"ISSe", CP::TZUReNFSeProviderISSe201, TmodoEnvio::meLoteAssincrono},
  };
  const struct {
    const char* Nome;
    tarvo::teste::TScriptedAnswer Resposta;
    // Text the error's description must contain. For the page it is the heading and the paragraph
    // joined by one space, so tags left between them would fail the match.
    const char* Trecho;
  } respostas[] = {
      {"página HTML",
       tarvo::teste::TScriptedAnswer::Text(
           "<!DOCTYPE html><html><body><h1>503 Service Unavailable</h1><p>Tente mais tarde</p></body></html>",
           "text/html"),
       "503 Service Unavailable Tente mais tarde"},
      {"texto", tarvo::teste::TScriptedAnswer::Text("Servico temporariamente indisponivel", "text/plain"),
       "Servico temporariamente indisponivel"},
  };
  for (const auto& p : provedores)
    for (const auto& resposta : respostas) {
      // Names the pair in any failure, since the same assertions run for all 22.
      SCOPED_TRACE(std::string(p.Nome) + ", " + resposta.Nome);
      Usar(p.Classe);
      Servidor->SetAnswers({resposta.Resposta});
      const TNFSeEmiteResponse& r = Emitir(p.Modo);
      EXPECT_FALSE(r.Sucesso);
      // ASSERT leaves the whole test on a mismatch, skipping the remaining pairs, so Items(0)
      // below is read only when one error exists. The message checks Count() itself because it is
      // built on failure, when the list may be empty.
      ASSERT_EQ(r.Erros.Count(), 1) << (r.Erros.Count() ? r.Erros.Items(0)->Codigo + r.Erros.Items(0)->Descricao : "");
      // A substring search, so other words around the expected text are accepted.
      EXPECT_NE(r.Erros.Items(0)->Descricao.find(resposta.Trecho), std::string::npos) << r.Erros.Items(0)->Descricao;
    }
}

}  // namespace
}  // namespace tarvo::nfse::teste
