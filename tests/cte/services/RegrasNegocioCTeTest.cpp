/*
 * Runs the business rules of the CT-e, the CT-e OS and the simplified CT-e over one table of
 * cases. A case loads a sample document, changes it in memory and looks for a given line in the
 * report of broken rules. The case does not name the rules to run: they come from the calendar row
 * found by the model, environment and issue date of the changed document, so moving the date alone
 * can switch a rule on or off. The moment of validation is fixed, so the outcome does not follow
 * the clock of the machine.
 */
#include "cte/services/RegrasNegocioCTe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/CalendarioLeiautes.h"

using namespace tarvo;
using namespace tarvo::cte;
using tarvo::teste::FixtureCTe;
using tarvo::teste::LerCTe;
using tarvo::teste::M;

namespace {

constexpr auto H = TZUReTipoAmbiente::taHomologacao;
constexpr auto P = TZUReTipoAmbiente::taProducao;

// The rules of the row the calendar has for the document at its own date and environment.
std::string Regras(const TCTe& c) {
  // Only model 67 takes the CT-e OS row. Any other model, the simplified CT-e's included, is
  // looked up under the plain CT-e. The environment and date are read from the document itself, so
  // a change made to them after this lookup would be judged by the wrong row.
  const TLinhaCalendario& linha = TCalendarioLeiautes::DoPrograma().EmVigor(
      c.ide.modelo == 67 ? documento::CTeOS : documento::CTe, c.ide.tpAmb, c.ide.dhEmi);
  TCTeRegrasNegocio regras(c, ModeloDoDocumento(c), linha.Regras);
  // A fixed moment instead of the current time. The key dated 2812 is expected to fail with "Ano
  // inválido" because 2028 lies after this 2027; with the real clock that case would change its
  // result once 2028 came.
  regras.Validar(EncodeDateTime(2027, 6, 1, 12, 0, 0));
  return regras.Erros();
}

// A key of the issuer's CNPJ for a model and month, with its check digit.
std::string Chave(const char* cnpj, int modelo, const char* aamm = "2611") {
  // The parts add up to 43 digits: 2 for the state, 4 for year and month, 14 for the CNPJ, 2 for
  // the model and a fixed tail of 21. The check digit makes 44, so cnpj must have exactly 14
  // digits and aamm exactly 4, as nothing here checks their length.
  std::string k = std::string("35") + aamm + cnpj + (modelo == 67 ? "67" : "57") + "001000000070187654321";
  int soma = 0, peso = 2;
  // Modulo 11 from right to left, with weights 2 to 9 that start again at 2. For CNPJ
  // 11222333000181, model 57 and month 2611 the sum is 592; 592 % 11 is 9, and 11 - 9 gives the
  // final 2 seen in the text expected for rule 1073.
  for (auto it = k.rbegin(); it != k.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
  return k + std::to_string(resto < 2 ? 0 : 11 - resto);
}

// Sets together the two fields that, with the model, pick the calendar row in Regras. The time
// defaults to midnight, the first instant of a day, so a pair of cases such as 15/11 23:59:59 and
// 16/11 00:00:00 tests a starting date to the second.
void Em(TCTe& c, TZUReTipoAmbiente amb, int a, int m, int d, int h = 0, int mi = 0, int s = 0) {
  c.ide.tpAmb = amb;
  c.ide.dhEmi = EncodeDateTime(a, m, d, h, mi, s);
}

}  // namespace

// Each rule of the tax reform's notes on both sides of the date it holds from: the samples of
// the package in production pass, one change breaks one rule, reported with its code and text.
TEST(RegrasNegocioCTeTest, RegrasPelaDataDoDocumento) {
  struct TCaso {
    const char* Nome;
    const char* Arquivo;
    // A std::function and not a plain function pointer, because the last case captures the lambda
    // normal.
    std::function<void(TCTe&)> Alterar;
    const char* Esperado;  // the line's start; empty: no rule broken
  };
  auto normal = [](TCTe& c) { c.emit.CRT = TCRT::crtRegimeNormal; };
  // A case that expects a rule can give its whole text or only its code, such as "1100-Rejeição",
  // when an earlier case has already checked the wording. The two document total cases show a
  // formula that changes with the date: vTotDFe should be 500.00 as issued, but 500.50 in 2027,
  // when vIBS and vCBS are added to vTPrest, so each case sets the amount that is right for the
  // other period.
  const TCaso casos[] = {
      {"CT-e as issued", "cte_v400_sn.xml", [](TCTe&) {}, ""},
      {"CT-e OS as issued", "cteos_v400_sn.xml", [](TCTe&) {}, ""},
      {"simplified CT-e as issued", "ctesimp_v400_sn.xml", [](TCTe&) {}, ""},

      // The Simples Nacional's rules: homologation from 16/11/2026, production from 14/12/2026.
      {"gIBSCBS of a Simples issuer, homologation 15/11 23:59:59", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2026, 11, 15, 23, 59, 59); c.imp.IBSCBS.gIBSCBS.vBC = 10; }, ""},
      {"gIBSCBS of a Simples issuer, homologation 16/11", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2026, 11, 16); c.imp.IBSCBS.gIBSCBS.vBC = 10; },
       "1100-Rejeição: Grupo gIBSCBS não deve ser informado por optante do Simples Nacional"},
      {"gIBSCBS of a Simples issuer, production 13/12", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, P, 2026, 12, 13, 23, 59, 59); c.imp.IBSCBS.gIBSCBS.vBC = 10; }, ""},
      {"gIBSCBS of a Simples issuer, production 14/12", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, P, 2026, 12, 14); c.imp.IBSCBS.gIBSCBS.vBC = 10; }, "1100-Rejeição"},
      {"Simples without gIBSSN", "cte_v400_sn.xml", [](TCTe& c) { c.imp.IBSCBS.gTribSN.gIBSSN = {}; },
       "1101-Rejeição: Grupo gTribSN com gIBSSN e gCBSSN não informado"},
      {"regime 3 for a Simples issuer", "cteos_v400_sn.xml", [](TCTe& c) { c.emit.CRT = TCRT::crtSimplesNacional; },
       "1090-Rejeição: Tipo de Regime de Apuração incompatível com contribuinte Optante pelo Simples Nacional"},
      {"regime 1 for a Regime Normal issuer", "cteos_v400_sn.xml",
       [](TCTe& c) { c.emit.tpRegimeIBSCBS = TtpRegimeIBSCBS::trSimplesRegimeRegular; },
       "1091-Rejeição: Tipo de Regime de Apuração incompatível com contribuinte do Regime Normal"},
      {"regime of a MEI", "cteos_v400_sn.xml", [](TCTe& c) { c.emit.CRT = TCRT::crtSimplesNacionalMEI; },
       "1092-Rejeição: Tipo de Regime de Apuração não deve ser informado para MEI"},
      {"gTribSN with the regular regime", "cteos_v400_sn.xml",
       [](TCTe& c) { c.emit.tpRegimeIBSCBS = TtpRegimeIBSCBS::trPendenteRegimeRegular; },
       "1102-Rejeição: Grupo gTribSN não deve ser informado com regime regular"},
      {"pending option as CRT 1 without gIBSSN", "cteos_v400_sn.xml",
       [](TCTe& c) { c.emit.tpRegimeIBSCBS = TtpRegimeIBSCBS::trPendenteSimples; },
       "1105-Rejeição: Grupos gIBSCBS e gTribSN (gIBSSN e gCBSSN) não informados"},
      {"pending option with excess and gIBSSN", "cteos_v400_sn.xml",
       [](TCTe& c) { c.imp.IBSCBS.gTribSN.gIBSSN = {true, 0.05, 1.60}; },
       "1106-Rejeição: Grupo gTribSN deve conter somente gCBSSN"},
      {"excess of sublimit with gIBSSN in an item", "ctesimp_v400_sn.xml",
       [](TCTe& c) { c.det.Items(1)->IBSCBS.gTribSN.gIBSSN = {true, 0.05, 0.10}; },
       "1104-Rejeição: Grupo gIBSSN não deve ser informado por optante do Simples Nacional com excesso de sublimite "
       "[nItem: 2]"},
      {"excess of sublimit without gCBSSN", "ctesimp_v400_sn.xml",
       [](TCTe& c) {
         // Dropping the group from the first item changes the sum that rule 1112 compares with the
         // total, so the total is set along with it and the case stays about rule 1103. Items are
         // counted from 0 here and from 1 in the report, hence [nItem: 1].
         c.det.Items(0)->IBSCBS.gTribSN.gCBSSN = {};
         c.total.IBSCBSTot.gTribSN.vCBSSN = 1.30;
       },
       "1103-Rejeição: Grupo gCBSSN não informado para optante do Simples Nacional com excesso de sublimite [nItem: 1]"},
      {"MEI with IBS/CBS groups", "ctesimp_v400_sn.xml", [](TCTe& c) { c.emit.CRT = TCRT::crtSimplesNacionalMEI; },
       "1107-Rejeição: Grupos gIBSCBS e gTribSN não devem ser preenchidos para MEI [nItem: 1]"},

      // A purchase by the Union in 2027 and 2028 carries the Simples' IBS at zero.
      {"Union purchase 31/12/2026", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2026, 12, 31, 23, 59, 59); c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao; }, ""},
      {"Union purchase 01/01/2027", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2027, 1, 1); c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao; },
       "1108-Rejeição: Alíquota do IBS do Simples Nacional deve ser zero em compra governamental da União"},
      {"Union purchase 01/01/2029", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, P, 2029, 1, 1); c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao; }, ""},

      // The ICMS expected at a future supply: given only with an advance payment, required of one
      // from 01/02/2027 in homologation and 01/03/2027 in production.
      {"ICMS expected without advance payment", "cte_v400_sn.xml",
       [](TCTe& c) {
         // An advance payment can also come from the government purchase group, as the case of a
         // government payment of a supply to come shows, so both are cleared to leave the expected
         // ICMS with nothing to justify it.
         c.ide.tpPagAnt = TtpPagAnt::tpaNenhum;
         c.ide.gCompraGov = {};
       },
       "1051-Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado informado indevidamente"},
      {"ICMS expected on the supply of a service paid before", "cte_v400_sn.xml",
       [](TCTe& c) { c.ide.tpPagAnt = TtpPagAnt::tpaPagoAnteriormente; },
       "1052-Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado informado indevidamente"},
      {"advance payment without ICMS expected, homologation 31/01/2027", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2027, 1, 31, 23, 59, 59); c.imp.ICMS.gICMSPrevistoPagtoAntecip = {}; }, ""},
      {"advance payment without ICMS expected, homologation 01/02/2027", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2027, 2, 1); c.imp.ICMS.gICMSPrevistoPagtoAntecip = {}; },
       "1053-Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado DEVE SER informado"},
      {"advance payment without ICMS expected, production 28/02/2027", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, P, 2027, 2, 28, 23, 59, 59); c.imp.ICMS.gICMSPrevistoPagtoAntecip = {}; }, ""},
      {"advance payment without ICMS expected, production 01/03/2027", "cte_v400_sn.xml",
       [](TCTe& c) { Em(c, P, 2027, 3, 1); c.imp.ICMS.gICMSPrevistoPagtoAntecip = {}; }, "1053-Rejeição"},
      {"government payment of a supply to come, production 01/03/2027", "cteos_v400_sn.xml",
       [](TCTe& c) {
         // The first day on which production requires the group; one second earlier the
         // requirement would not hold yet.
         Em(c, P, 2027, 3, 1);
         c.ide.gCompraGov = {TtpEnteGov::tcgEstados, 10, TtpOperGov::togRecebimentoPagFornecPosterior, {}};
       },
       "1053-Rejeição"},

      // Fine and interest on an earlier CT-e.
      {"fine and interest taxed by the ICMS", "cteos_v400_sn.xml",
       [](TCTe& c) { c.imp.ICMS.SituTrib = TCSTIcms::cst00; },
       "1072-Rejeição: CTe de multa e juros não pode ser tributado pelo ICMS"},
      {"fine and interest on a key of another model", "cteos_v400_sn.xml",
       [](TCTe& c) { c.ide.gMultaJuros.chCTeRef = Chave("11222333000181", 57); },
       "1073-Rejeição: Chave de acesso do CTe referenciado em Multa e Juros inválida [chCTe: "
       "35261111222333000181570010000000701876543212][Motivo: Modelo diferente de 67]"},
      {"fine and interest on a key of the future", "cteos_v400_sn.xml",
       [](TCTe& c) { c.ide.gMultaJuros.chCTeRef = Chave("11222333000181", 67, "2812"); },
       "1073-Rejeição: Chave de acesso do CTe referenciado em Multa e Juros inválida [chCTe: "
       "35281211222333000181670010000000701876543212][Motivo: Ano inválido]"},
      {"fine and interest on a key with a wrong check digit", "cteos_v400_sn.xml",
       [](TCTe& c) {
         std::string k = Chave("11222333000181", 67);
         // Changes only the check digit and keeps it a digit: 9 goes round to 0 and any other goes
         // up by one. This key ends in 5, so it becomes 6, while its length, model, month and
         // issuer stay right.
         k.back() = k.back() == '9' ? '0' : static_cast<char>(k.back() + 1);
         c.ide.gMultaJuros.chCTeRef = k;
       },
       "1073-Rejeição"},
      {"fine and interest on another issuer's CT-e", "cteos_v400_sn.xml",
       [](TCTe& c) { c.ide.gMultaJuros.chCTeRef = Chave("44555666000181", 67); },
       "1078-Rejeição: O emitente do CTe referenciado deve ser o mesmo do CTe de Multa e Juros"},

      // The simplified CT-e's totals against its items.
      {"net total", "ctesimp_v400_sn.xml", [](TCTe& c) { c.total.vTPrestLiq = M("400.00"); },
       "1054-Rejeição: Total Líquido da prestação sem tributos difere do somatório dos itens"},
      {"IBS of the state", "ctesimp_v400_sn.xml",
       [](TCTe& c) {
         // Both amounts get the same 0.40, so vIBS still agrees with the state's part and the
         // difference left to find is the one against the items.
         c.total.IBSCBSTot.gIBS.gIBSUF.vIBSUF = 0.40;
         c.total.IBSCBSTot.gIBS.vIBS = 0.40;
       },
       "352-Rejeição: Total vIBSUF difere do somatório dos itens"},
      {"totals group missing", "ctesimp_v400_sn.xml", [](TCTe& c) { c.total.IBSCBSTot = {}; },
       "349-Rejeição: Grupo de totais do IBS e da CBS não informado"},
      {"CBS of the Simples", "ctesimp_v400_sn.xml", [](TCTe& c) { c.total.IBSCBSTot.gTribSN.vCBSSN = 3.00; },
       "1112-Rejeição: Total vCBSSN difere do somatório dos itens"},
      {"document total", "ctesimp_v400_sn.xml", [](TCTe& c) { c.total.vTotDFe = 500.50; },
       "365-Rejeição: Total do DFe inválido (vTotDFe 500.50, calculado 500.00 = vTPrest)"},
      {"document total in 2027", "ctesimp_v400_sn.xml",
       [](TCTe& c) { Em(c, H, 2027, 1, 1); c.total.vTotDFe = 500.00; },
       "365-Rejeição: Total do DFe inválido (vTotDFe 500.00, calculado 500.50 = vTPrest + vIBS + vCBS)"},
      {"regime normal has no Simples rule", "cte_v400_sn.xml",
       [normal](TCTe& c) {
         // The Simples group has to go together with the regime, as the sample carries gTribSN for
         // a Simples issuer.
         normal(c);
         c.imp.IBSCBS.gTribSN = {};
       },
       ""},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    // The sample is read again for each case, so no change is carried into the next one.
    TCTe c = LerCTe(FixtureCTe(k.Arquivo));
    k.Alterar(c);
    const std::string erros = Regras(c);
    // The report is one text with lines split by CR LF. Putting a CR LF before both the report and
    // the expected text makes the match hold only at the start of a line, the first one included.
    // Further lines in the report do not fail such a case, whereas a case that expects no rule
    // needs the whole report to be empty.
    if (std::string(k.Esperado).empty())
      EXPECT_EQ(erros, "");
    else
      EXPECT_NE(("\r\n" + erros).find(std::string("\r\n") + k.Esperado), std::string::npos) << erros;
  }
}
