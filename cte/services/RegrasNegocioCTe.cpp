/*
 * Checks a CT-e against rules that can be decided from its own fields and gathers the broken ones
 * in one text. Validar empties that text, runs the rule methods in a fixed order, and judges the
 * document by whether the text is still empty. The rule methods share no result but the text, to
 * which they append through Erro, so one broken rule does not hide those of the next method. The
 * document is only read; the model and the switches of FRegras decide which rules run.
 */
#include "cte/services/RegrasNegocioCTe.h"

#include <cmath>
#include <functional>

#include "cte/model/CTe.h"
#include "cte/services/RespostasCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReValidador.h"

namespace tarvo::cte {

namespace {

// The authority compares totals to the cent.
constexpr double kTolerancia = 0.01 + 1e-9;

std::string Valor(double v) { return FormatFloatFixed(v, 2); }

bool Difere(double a, double b) { return std::fabs(a - b) > kTolerancia; }

// Decided by the document's type rather than by the model, because the static
// ValorTotalDoDFeEsperado has no model to ask.
bool Simplificado(const TCTe& c) {
  return c.ide.tpCTe == TcteTipoCTe::tcCTeSimp || c.ide.tpCTe == TcteTipoCTe::tcSubstCTeSimpl;
}

// Either the text or the enum is enough, so a group whose CST text is filled while the enum stays
// at cstNenhum still counts as given.
bool TemGrupo(const TIBSCBS& g) { return !g.CSTTexto.empty() || g.CST != TCSTIBSCBS::cstNenhum; }

// Presence is a comparison with a default-built group: one that was given but holds nothing except
// default values counts as absent.
bool TemGIBSCBS(const TIBSCBS& g) { return !(g.gIBSCBS == TgIBSCBS{}); }

// Number 0 stands for the group of imp, which has no item, and adds nothing to the message.
std::string Item(int nItem) { return nItem > 0 ? " [nItem: " + std::to_string(nItem) + "]" : std::string(); }

// Why the key of the CT-e a fine and interest CT-e refers to is not one, empty when it is:
// the fields of the key by their positions, as the authority checks them.
std::string MotivoChaveInvalida(const std::string& chave, int modelo, TDateTime Agora) {
  // The size comes first because the slices and the fixed indexes below rely on 44 characters.
  if (chave.size() != 44) return "Chave com tamanho diferente de 44";
  int dv = 0;
  // The digit is computed over the first 43 characters and compared with the last one.
  if (!CalcularDigitoChaveAcesso(dv, std::string_view(chave).substr(0, 43)) || dv != chave[43] - '0')
    return "Dígito verificador inválido";
  // A slice with anything but digits becomes -1, which the range tests below refuse like a value
  // that is too low. The widest slice has nine digits, so the conversion fits an int.
  auto numero = [&](std::size_t inicio, std::size_t tamanho) {
    const std::string parte = chave.substr(inicio, tamanho);
    return IsAllDigits(parte) ? std::stoi(parte) : -1;
  };
  if (!ValidarCodigoUF(numero(0, 2))) return "UF inválida";
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(Agora, ano, mes, dia);
  const int aa = numero(2, 2);
  const int mm = numero(4, 2);
  // The month is compared with the current one only in the current year. With Agora in March 2026,
  // year and month 2603 pass, 2604 fails on the month and 2701 on the year.
  if (aa < 9 || 2000 + aa > ano) return "Ano inválido";
  if (mm < 1 || mm > 12 || (2000 + aa == ano && mm > mes)) return "Mês inválido";
  if (!TZUReValidador::ValidarCNPJ(chave.substr(6, 14)).empty()) return "CNPJ inválido";
  if (numero(20, 2) != modelo) return "Modelo diferente de " + std::to_string(modelo);
  // Refuses a number of zero as well as one with a character that is not a digit, which arrives
  // here as -1.
  if (numero(25, 9) <= 0) return "Número inválido";
  static const char* const kTiposEmissao = "12345678";  // tpEmis of layout 4.00 and before
  if (std::string(kTiposEmissao).find(chave[34]) == std::string::npos) return "Tipo de emissão inválido";
  // Whatever else the key's own reader refuses.
  if (!ValidarChave(chave)) return "Chave inválida";
  return {};
}

}  // namespace

TCTeRegrasNegocio::TCTeRegrasNegocio(const TCTe& ACTe, TModeloCTe AModelo, const TRegrasLeiaute& ARegras)
    : FCTe(ACTe), FModelo(AModelo), FRegras(ARegras) {}

void TCTeRegrasNegocio::Erro(int codigo, const std::string& detalhe) {
  // The separator goes before an entry, not after it, so the text has no trailing line break and
  // stays empty until the first error. Validar relies on that.
  if (!FErros.empty()) FErros += "\r\n";
  // Worded as the table of answers words the code on the document's own issue date.
  FErros += RespostasCTe().Rejeicao(codigo, FCTe.ide.dhEmi, detalhe);
}

// Both switches must agree before the taxes are added. With vTPrest 1000.00, vIBS 1.00 and vCBS
// 9.00 the result is then 1010.00, otherwise 1000.00.
double TCTeRegrasNegocio::ValorTotalDoDFeEsperado(const TCTe& c, const TRegrasLeiaute& r) {
  const bool simp = Simplificado(c);
  double total = (simp ? c.total.vTPrest : c.vPrest.vTPrest).ToDouble();
  if (r.TotaisIncluemIbsCbs && r.FormulaTotaisIbsCbs == TFormulaTotaisIbsCbs::ftSomadosAoValor) {
    if (simp) {
      total += c.total.IBSCBSTot.gIBS.vIBS + c.total.IBSCBSTot.gCBS.vCBS;
    } else {
      const TgIBSCBS& g = c.imp.IBSCBS.gIBSCBS;
      total += g.vIBS + g.gCBS.vCBS;
    }
  }
  return total;
}

void TCTeRegrasNegocio::ValidarTotalDFe() {
  const double informado = FModelo == TModeloCTe::moCTeSimp ? FCTe.total.vTotDFe : FCTe.imp.vTotDFe;
  // Optional until the authority requires it: only a total given is checked.
  if (informado == 0) return;
  const double esperado = ValorTotalDoDFeEsperado(FCTe, FRegras);
  if (!Difere(informado, esperado)) return;
  // Repeats the condition of ValorTotalDoDFeEsperado so that the message names the formula really
  // used; a change to one has to be made in the other.
  const bool somados = FRegras.TotaisIncluemIbsCbs && FRegras.FormulaTotaisIbsCbs == TFormulaTotaisIbsCbs::ftSomadosAoValor;
  Erro(365, " (vTotDFe " + Valor(informado) + ", calculado " + Valor(esperado) +
                (somados ? " = vTPrest + vIBS + vCBS)" : " = vTPrest)"));
}

void TCTeRegrasNegocio::ValidarIcmsPrevistoPagtoAntecip() {
  const TIde& ide = FCTe.ide;
  // Either trigger is enough: the advance payment itself, or a government purchase whose operation
  // is of this one kind.
  const bool antecipado =
      ide.tpPagAnt == TtpPagAnt::tpaPagamentoAntecipado ||
      ide.gCompraGov.tpOperGov == TtpOperGov::togRecebimentoPagFornecPosterior;
  const bool informado = FCTe.imp.ICMS.gICMSPrevistoPagtoAntecip.Informado;
  if (informado && !antecipado) {
    // 1051: neither an advance payment nor a government purchase; 1052: one of them, of
    // another kind.
    const bool compraOuPagamento = ide.tpPagAnt != TtpPagAnt::tpaNenhum || ide.gCompraGov.pRedutor > 0 ||
                                   ide.gCompraGov.tpEnteGov != TtpEnteGov::tcgNenhum;
    // For example, tpEnteGov filled with another tpOperGov gives 1052, while a document with none
    // of the three marks gives 1051.
    Erro(compraOuPagamento ? 1052 : 1051);
  }
  // The opposite case, a group that is due but absent, is an error only under the switch; 1051 and
  // 1052 do not depend on it.
  if (!informado && antecipado && FRegras.ExigeIcmsPrevistoPagtoAntecip)
    Erro(1053);
}

void TCTeRegrasNegocio::ValidarMultaJuros(TDateTime Agora) {
  const std::string chave = Trim(FCTe.ide.gMultaJuros.chCTeRef);
  // Without a referenced key the document is not held to these rules.
  if (chave.empty()) return;
  const TICMS& icms = FCTe.imp.ICMS;
  // CST 41 together with the group of the expected ICMS does not count as a plain 41 and is
  // reported too.
  const bool cst41 = icms.SituTrib == TCSTIcms::cst41 && !icms.gICMSPrevistoPagtoAntecip.Informado;
  if (!cst41) Erro(1072);
  const int modelo = FModelo == TModeloCTe::moCTeOS ? 67 : 57;
  const std::string motivo = MotivoChaveInvalida(chave, modelo, Agora);
  if (!motivo.empty()) {
    Erro(1073, " [chCTe: " + chave + "][Motivo: " + motivo + "]");
    // The comparison below reads the CNPJ out of the key, so it makes sense only for a key that
    // passed. A 1072 reported above stays in the text.
    return;
  }
  // Characters 6 to 19 of the key hold the CNPJ of its issuer, which must be the issuer of this
  // document.
  if (chave.substr(6, 14) != TZUReValidador::NormalizarCNPJ(FCTe.emit.CNPJ))
    Erro(1078);
}

void TCTeRegrasNegocio::ValidarTotaisSimplificado() {
  const Ttotal& t = FCTe.total;
  // One pass over the items collects the net sum, the Simples Nacional sums and whether any item
  // has the groups; the tests after the loop use them.
  double liquido = 0;
  bool comIBSCBS = false, comSN = false;
  double ibsSN = 0, cbsSN = 0;
  for (int i = 0; i < FCTe.det.Count(); ++i) {
    const TdetCollectionItem& d = *FCTe.det.Items(i);
    liquido += d.vPrestLiq.ToDouble();
    comIBSCBS = comIBSCBS || TemGrupo(d.IBSCBS);
    const TgTribSN& sn = d.IBSCBS.gTribSN;
    comSN = comSN || sn.Informado();
    ibsSN += sn.gIBSSN.vIBSSN;
    cbsSN += sn.gCBSSN.vCBSSN;
  }
  if (Difere(t.vTPrestLiq.ToDouble(), liquido))
    Erro(1054, " (vTPrestLiq " + Valor(t.vTPrestLiq.ToDouble()) + ", somatório " + Valor(liquido) + ")");

  const TIBSCBSTot& tot = t.IBSCBSTot;
  // This error does not end the method: the sums below are still compared. Without the total group
  // there is nothing to compare, so the branch after it returns.
  if (tot.Informado && !comIBSCBS)
    Erro(348);
  if (!tot.Informado) {
    if (comIBSCBS) Erro(349);
    return;
  }
  // Each total against the sum of its items, by the code the authority gives it.
  struct TSoma {
    int Codigo;
    double Total;
    std::function<double(const TIBSCBS&)> DoItem;
  };
  // A row joins a code, the declared total and the function that takes the same amount from one
  // item. The errors come out in the order of the rows, so 305 and 306 follow 359.
  const TSoma somas[] = {
      {350, tot.gIBS.gIBSUF.vDif, [](const TIBSCBS& g) { return g.gIBSCBS.gIBSUF.gDif.vDif; }},
      {351, tot.gIBS.gIBSUF.vDevTrib,
       [](const TIBSCBS& g) { return g.gIBSCBS.gIBSUF.gDevTrib.vDevTrib; }},
      {352, tot.gIBS.gIBSUF.vIBSUF, [](const TIBSCBS& g) { return g.gIBSCBS.gIBSUF.vIBSUF; }},
      {353, tot.gIBS.gIBSMun.vDif,
       [](const TIBSCBS& g) { return g.gIBSCBS.gIBSMun.gDif.vDif; }},
      {354, tot.gIBS.gIBSMun.vDevTrib,
       [](const TIBSCBS& g) { return g.gIBSCBS.gIBSMun.gDevTrib.vDevTrib; }},
      {355, tot.gIBS.gIBSMun.vIBSMun, [](const TIBSCBS& g) { return g.gIBSCBS.gIBSMun.vIBSMun; }},
      {357, tot.gCBS.vDif, [](const TIBSCBS& g) { return g.gIBSCBS.gCBS.gDif.vDif; }},
      {358, tot.gCBS.vDevTrib, [](const TIBSCBS& g) { return g.gIBSCBS.gCBS.gDevTrib.vDevTrib; }},
      {359, tot.gCBS.vCBS, [](const TIBSCBS& g) { return g.gIBSCBS.gCBS.vCBS; }},
      {305, tot.gEstornoCred.vIBSEstCred, [](const TIBSCBS& g) { return g.gEstornoCred.vIBSEstCred; }},
      {306, tot.gEstornoCred.vCBSEstCred, [](const TIBSCBS& g) { return g.gEstornoCred.vCBSEstCred; }},
  };
  for (const TSoma& s : somas) {
    double soma = 0;
    for (int i = 0; i < FCTe.det.Count(); ++i) soma += s.DoItem(FCTe.det.Items(i)->IBSCBS);
    // Three items of 0.33 add up to 0.99: a total of 1.00 is within the tolerance, 1.01 is
    // reported.
    if (Difere(s.Total, soma))
      Erro(s.Codigo, " (total " + Valor(s.Total) + ", somatório " + Valor(soma) + ")");
  }
  // Checked within the totals, not against the items, and therefore kept out of the table: the
  // state's and the municipality's shares must add up to vIBS, as 0.60 and 0.40 do to 1.00.
  if (Difere(tot.gIBS.vIBS, tot.gIBS.gIBSUF.vIBSUF + tot.gIBS.gIBSMun.vIBSMun))
    Erro(356);

  // When an item has the group and the total lacks it, the absence alone is reported. A total that
  // is given is compared by its amounts, even when no item has the group.
  if (comSN && !tot.gTribSN.Informado) {
    Erro(1110);
  } else if (tot.gTribSN.Informado) {
    if (Difere(tot.gTribSN.vIBSSN, ibsSN))
      Erro(1111, " (total " + Valor(tot.gTribSN.vIBSSN) + ", somatório " + Valor(ibsSN) + ")");
    if (Difere(tot.gTribSN.vCBSSN, cbsSN))
      Erro(1112, " (total " + Valor(tot.gTribSN.vCBSSN) + ", somatório " + Valor(cbsSN) + ")");
  }
}

void TCTeRegrasNegocio::ValidarRegimeIBSCBS() {
  using enum TCRT;
  using enum TtpRegimeIBSCBS;
  const TCRT crt = FCTe.emit.CRT;
  const TtpRegimeIBSCBS regime = FCTe.emit.tpRegimeIBSCBS;
  // The regime is optional here, and one that was not given breaks none of these rules.
  if (regime == trNenhum) return;
  if ((crt == crtSimplesNacional || crt == crtSimplesExcessoReceita) && regime != trSimplesRegimeRegular)
    Erro(1090);
  if (crt == crtRegimeNormal && regime == trSimplesRegimeRegular)
    Erro(1091);
  // With this CRT, any regime given is an error. The three tests look at different CRTs, so a
  // document gets at most one of their codes.
  if (crt == crtSimplesNacionalMEI)
    Erro(1092);
}

// The filling table of the Simples Nacional: which of gIBSCBS and gTribSN (with which of its
// shares) each CRT and regime gives.
void TCTeRegrasNegocio::ValidarSimplesNacional(const TIBSCBS& g, int nItem) {
  using enum TCRT;
  using enum TtpRegimeIBSCBS;
  const TCRT crt = FCTe.emit.CRT;
  const TtpRegimeIBSCBS regime = FCTe.emit.tpRegimeIBSCBS;
  const bool ibscbs = TemGIBSCBS(g);
  const bool ibsSN = g.gTribSN.gIBSSN.Informado;
  const bool cbsSN = g.gTribSN.gCBSSN.Informado;
  const std::string item = Item(nItem);

  // This CRT allows none of the three parts, and one code covers whichever was given; the other
  // rows of the table do not concern it.
  if (crt == crtSimplesNacionalMEI) {
    if (ibscbs || ibsSN || cbsSN)
      Erro(1107, item);
    return;
  }
  if (crt == crtSimplesNacional && regime == trNenhum) {
    if (ibscbs)
      Erro(1100, item);
    // Both shares are required, so giving just one of them is reported as well.
    if (!(ibsSN && cbsSN))
      Erro(1101, item);
  }
  // The pairs of CRT and regime that are taxed under the regular regime, where the shares of
  // gTribSN have no place.
  const bool regular = ((crt == crtSimplesNacional || crt == crtSimplesExcessoReceita) &&
                        regime == trSimplesRegimeRegular) ||
                       (crt == crtRegimeNormal && regime == trPendenteRegimeRegular);
  if (regular && (ibsSN || cbsSN))
    Erro(1102, item);
  // Here the CBS share is required and the IBS share refused, so a group with the IBS share alone
  // gets both 1103 and 1104.
  if (crt == crtSimplesExcessoReceita && regime == trNenhum) {
    if (!cbsSN)
      Erro(1103, item);
    if (ibsSN)
      Erro(1104, item);
  }
  // All three parts are required together; one code is given however many are absent.
  if (crt == crtRegimeNormal && regime == trPendenteSimples && !(ibscbs && ibsSN && cbsSN))
    Erro(1105, item);
  if (crt == crtRegimeNormal && regime == trPendenteExcessoSublimite && (ibsSN || !cbsSN))
    Erro(1106, item);
  // The IBS share may be present in a purchase by the Union, but its rate and its value must both
  // be exactly zero, without the tolerance of the totals.
  if (FRegras.CompraUniaoSemIbsSimples && ibsSN && FCTe.ide.gCompraGov.tpEnteGov == TtpEnteGov::tcgUniao) {
    if (g.gTribSN.gIBSSN.pIBSSN != 0)
      Erro(1108, item);
    if (g.gTribSN.gIBSSN.vIBSSN != 0)
      Erro(1109, item);
  }
}

bool TCTeRegrasNegocio::Validar(TDateTime Agora) {
  // Clearing first lets one object check repeatedly without keeping the errors of the previous
  // run.
  FErros.clear();
  // A GTV-e carries neither values nor taxes.
  if (FModelo == TModeloCTe::moGTVe) return true;
  ValidarTotalDFe();
  ValidarIcmsPrevistoPagtoAntecip();
  ValidarMultaJuros(Agora);
  if (FModelo == TModeloCTe::moCTeSimp) ValidarTotaisSimplificado();
  if (FRegras.RegrasSimplesNacional) {
    ValidarRegimeIBSCBS();
    // The filling table is applied only to a group that was given, so a document with neither part
    // is not reported for lacking the shares.
    if (TemGrupo(FCTe.imp.IBSCBS) || FCTe.imp.IBSCBS.gTribSN.Informado()) ValidarSimplesNacional(FCTe.imp.IBSCBS, 0);
    if (FModelo == TModeloCTe::moCTeSimp)
      for (int i = 0; i < FCTe.det.Count(); ++i) {
        const TIBSCBS& g = FCTe.det.Items(i)->IBSCBS;
        // Items are counted from 0 here and from 1 in the message.
        if (TemGrupo(g) || g.gTribSN.Informado()) ValidarSimplesNacional(g, i + 1);
      }
  }
  return FErros.empty();
}

}  // namespace tarvo::cte
