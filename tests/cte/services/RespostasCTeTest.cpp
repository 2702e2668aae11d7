#include "cte/services/RespostasCTe.h"

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"

namespace tarvo::cte {
namespace {

// The table the program embeds names each reform code the business rules report with the note's
// text of the document's date, and never with an NF-e's: the CT-e list of the shared material is
// the NF-e's, and its codes mean other things here.
TEST(RespostasCTeTest, CodigosDaReformaComOsTextosDasNotas) {
  const TRespostasAutoridade& t = RespostasCTe();
  const TDateTime emProducao = EncodeDate(2026, 12, 17);
  const struct {
    int cStat;
    const char* Texto;
  } casos[] = {
      {365, "Rejeição: Total do DFe inválido"},
      {1053, "Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado DEVE SER informado"},
      {1090, "Rejeição: Tipo de Regime de Apuração incompatível com contribuinte Optante pelo Simples Nacional"},
      {1107, "Rejeição: Grupos gIBSCBS e gTribSN não devem ser preenchidos para MEI"},
      {150, "Autorizado o uso do CT-e, autorização fora de prazo"},
      {629, "Rejeição: O tpEvento informado inválido"},
      {348, "Rejeição: Grupo de totais do IBS e da CBS informado sem o grupo IBSCBS nos itens"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cStat);
    EXPECT_EQ(t.Texto(c.cStat, emProducao), c.Texto);
  }
  for (int cStat = 1; cStat < 10000; ++cStat) {
    const std::string texto = t.Texto(cStat, emProducao);
    EXPECT_EQ(texto.find("NF-e"), std::string::npos) << cStat << " " << texto;
    EXPECT_EQ(texto.find("NFC-e"), std::string::npos) << cStat << " " << texto;
  }
}

}  // namespace
}  // namespace tarvo::cte
