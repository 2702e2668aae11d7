#include "nfe/services/RegrasNegocioNFe.h"

#include <cmath>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/model/NFe.h"
#include "nfe/services/TabelasNFe.h"

namespace tarvo::nfe {

namespace {

// The authorizers compare totals to the cent.
constexpr double kTolerancia = 0.01 + 1e-9;

std::string Valor(double v) { return FormatFloatFixed(v, 2); }

bool Diferem(double a, double b) { return std::fabs(a - b) > kTolerancia; }

bool GrupoIbsCbsInformado(const TIBSCBS& t) { return t.CST != TCSTIBSCBS::cstNenhum && !t.cClassTrib.empty(); }

bool SimplesInformado(const TgTribSN& g) {
  return g.gIBSSN.pIBSSN > 0 || g.gIBSSN.vIBSSN > 0 || g.gCBSSN.pCBSSN > 0 || g.gCBSSN.vCBSSN > 0;
}

bool TemValorLiquido(const TProd& p) { return p.vUnComLiq > 0 || p.vProdLiq > Currency(); }

}  // namespace

TNFeRegrasNegocio::TNFeRegrasNegocio(const TNFe& ANFe, const TRegrasLeiaute& ARegras, TZUReTipoAmbiente AAmbiente,
                                     int ATpEmis, int ACodigoUF)
    : FNFe(ANFe), FRegras(ARegras), FAmbiente(AAmbiente), FTpEmis(ATpEmis), FCodigoUF(ACodigoUF) {}

void TNFeRegrasNegocio::Erro(const std::string& codigo, const std::string& texto) {
  if (!FErros.empty()) FErros += "\r\n";
  FErros += codigo + "-" + texto;
}

void TNFeRegrasNegocio::Rejeitar(int cStat, int nItem, const std::string& detalhe) {
  if (!FErros.empty()) FErros += "\r\n";
  FErros += TRespostasNFe::DoPrograma().Rejeicao(cStat, FDataNota, nItem);
  if (!detalhe.empty()) FErros += " (" + detalhe + ")";
}

double TNFeRegrasNegocio::ValorDoItemEsperado(const TDetCollectionItem& d, const TRegrasLeiaute& r) {
  const TProd& p = d.Prod;
  const TImposto& i = d.Imposto;
  Currency v = p.vProd - p.vDesc + p.vFrete + p.vSeg + p.vOutro;
  if (i.ICMS.indDeduzDeson == TIndicadorEx::tieSim) v -= i.ICMS.vICMSDeson;
  v += i.ICMS.vICMSST + i.ICMS.vICMSMonoReten + i.ICMS.vFCPST + i.II.vII + i.IPI.vIPI + d.vIPIDevol;
  if (i.PISST.indSomaPISST == TIndSomaPISST::ispPISSTCompoe) v += i.PISST.vPIS;
  if (i.COFINSST.indSomaCOFINSST == TIndSomaCOFINSST::iscCOFINSSTCompoe) v += i.COFINSST.vCOFINS;
  double total = v.ToDouble();
  // Inside the value of the goods (the other reading) they are in vProd already.
  if (r.TotaisIncluemIbsCbs && r.FormulaTotaisIbsCbs == TFormulaTotaisIbsCbs::ftSomadosAoValor) {
    const TIBSCBS& t = i.IBSCBS;
    total += t.gIBSCBS.vIBS + t.gIBSCBS.gCBS.vCBS + i.ISel.vIS + t.gIBSCBSMono.vTotIBSMonoItem +
             t.gIBSCBSMono.vTotCBSMonoItem;
  }
  return total;
}

void TNFeRegrasNegocio::ValidarTotaisIbsCbs() {
  // Only what the note gives is checked: vItem and vNFTot are optional until the authority
  // requires them.
  double soma = 0;
  bool algum = false;
  for (int n = 0; n < FNFe.Det.Count(); ++n) {
    const TDetCollectionItem& d = *FNFe.Det.Items(n);
    if (d.vItem == Currency()) continue;
    algum = true;
    soma += d.vItem.ToDouble();
    const double esperado = ValorDoItemEsperado(d, FRegras);
    if (Diferem(d.vItem.ToDouble(), esperado))
      Rejeitar(1105, n + 1,
               "vItem " + Valor(d.vItem.ToDouble()) + ", calculado " + Valor(esperado) +
                   (FRegras.TotaisIncluemIbsCbs ? ", com IBS, CBS e IS" : ", sem IBS, CBS e IS"));
  }
  if (algum && FNFe.Total.vNFTot != 0 && Diferem(FNFe.Total.vNFTot, soma))
    Rejeitar(1094, 0, "vNFTot " + Valor(FNFe.Total.vNFTot) + ", soma de vItem " + Valor(soma));
}

// NB01-30: an advance payment (a debit note of the kind, or a government payment received for a
// supply to come) names the ICMS of that supply in every item.
void TNFeRegrasNegocio::ValidarIcmsPrevistoPagtoAntecip() {
  if (!FRegras.ExigeIcmsPrevistoPagtoAntecip || FNFe.Ide.modelo != 55) return;
  const bool antecipado = FNFe.Ide.tpNFDebito == TtpNFDebito::tdPagamentoAntecipado ||
                          FNFe.Ide.gCompraGov.tpOperGov == TtpOperGov::togRecebimentoPagFornecPosterior;
  if (!antecipado) return;
  for (int n = 0; n < FNFe.Det.Count(); ++n)
    if (!FNFe.Det.Items(n)->Imposto.ICMS.PrevistoPagtoAntecip) Rejeitar(1281, n + 1);
}

// The classification of each item against the table of the Informe Técnico: the CST and the
// cClassTrib exist at the note's date, agree, suit the model, and the CST allows the reductions
// and deferrals the item gives.
void TNFeRegrasNegocio::ValidarClassificacaoIbsCbs() {
  if (!FRegras.RegrasClassificacaoIbsCbs) return;
  const TClassificacaoIBSCBS& tabela = TClassificacaoIBSCBS::DoPrograma();
  auto vigente = [&](TDateTime inicio, TDateTime fim) {
    const TDateTime dia = DateOf(FDataNota);
    return (inicio == 0 || inicio <= dia) && (fim == 0 || dia <= fim);
  };
  for (int n = 0; n < FNFe.Det.Count(); ++n) {
    const TIBSCBS& t = FNFe.Det.Items(n)->Imposto.IBSCBS;
    if (!GrupoIbsCbsInformado(t)) continue;
    const std::string cst = CSTIBSCBSToStr(t.CST);
    const std::optional<TCSTIBSCBSInfo> infoCST = tabela.CST(cst);
    if (!infoCST || !vigente(infoCST->Inicio, infoCST->Fim)) {
      Rejeitar(1020, n + 1, "CST " + cst);
      continue;
    }
    const std::optional<TcClassTribInfo> classe = tabela.cClassTrib(t.cClassTrib);
    if (!classe || !vigente(classe->Inicio, classe->Fim)) {
      Rejeitar(1023, n + 1, "cClassTrib " + t.cClassTrib);
      continue;
    }
    if (classe->CST != cst) Rejeitar(1024, n + 1, "cClassTrib " + t.cClassTrib + ", CST " + cst);
    if (!(FNFe.Ide.modelo == 65 ? classe->NFCe : classe->NFe)) Rejeitar(1025, n + 1, "cClassTrib " + t.cClassTrib);
    const TgIBSCBS& g = t.gIBSCBS;
    if (!infoCST->gRed) {
      if (g.gIBSUF.gRed.pRedAliq > 0) Rejeitar(1032, n + 1);
      if (g.gIBSMun.gRed.pRedAliq > 0) Rejeitar(1007, n + 1);
      if (g.gCBS.gRed.pRedAliq > 0) Rejeitar(1028, n + 1);
    }
    if (!infoCST->gDif) {
      if (g.gIBSUF.gDif.pDif > 0) Rejeitar(1029, n + 1);
      if (g.gIBSMun.gDif.pDif > 0) Rejeitar(1083, n + 1);
      if (g.gCBS.gDif.pDif > 0) Rejeitar(1090, n + 1);
    }
  }
}

// The earlier documents of a government purchase: none for a supply to be paid later (1) or a
// payment for a supply to come (4); one for the payment of a supply made (2); at least one for
// a supply already paid (3).
void TNFeRegrasNegocio::ValidarCompraGovernamental() {
  if (!FRegras.RegrasCompraGovernamental || FNFe.Ide.modelo != 55) return;
  const TgCompraGov& g = FNFe.Ide.gCompraGov;
  if (g.tpEnteGov == TtpEnteGov::tcgNenhum) return;
  const int refs = g.refDFeAnt.Count();
  switch (g.tpOperGov) {
    case TtpOperGov::togFornecimento:
      if (refs > 0) Rejeitar(1195);
      break;
    case TtpOperGov::togRecebimentoPag:
      if (refs == 0) Rejeitar(1196);
      else if (refs > 1) Rejeitar(1197);
      break;
    case TtpOperGov::togFornecimentoPagoAntes:
      if (refs == 0) Rejeitar(1198);
      break;
    case TtpOperGov::togRecebimentoPagFornecPosterior:
      if (refs > 0) Rejeitar(1199);
      break;
    default: break;
  }
}

// The net values (NT 2026.008): an item's net value is its quantity times its net unit value;
// the total is the sum of the items'; the expected ICMS only where an advance payment is.
void TNFeRegrasNegocio::ValidarValorLiquido() {
  if (!FRegras.RegrasValorLiquido) return;
  const TIde& ide = FNFe.Ide;
  Currency soma;
  bool algum = false;
  for (int n = 0; n < FNFe.Det.Count(); ++n) {
    const TDetCollectionItem& d = *FNFe.Det.Items(n);
    const TProd& p = d.Prod;
    if (TemValorLiquido(p)) {
      algum = true;
      soma += p.vProdLiq;
      const double calculado = p.qCom.ToDouble() * p.vUnComLiq;
      if (ide.finNFe == TdfeFinalidadeNFe::fnNormal && Diferem(p.vProdLiq.ToDouble(), calculado))
        Rejeitar(1279, n + 1, "vProdLiq " + Valor(p.vProdLiq.ToDouble()) + ", calculado " + Valor(calculado));
    }
    if (d.Imposto.ICMS.PrevistoPagtoAntecip) {
      const bool antecipado = ide.tpNFDebito == TtpNFDebito::tdPagamentoAntecipado ||
                              ide.gCompraGov.tpOperGov == TtpOperGov::togRecebimentoPagFornecPosterior;
      if (ide.modelo == 65 || !antecipado) Rejeitar(1280, n + 1);
    }
  }
  if (algum && FNFe.Total.vProdLiqTot == Currency()) Rejeitar(1282);
  else if (algum && Diferem(FNFe.Total.vProdLiqTot.ToDouble(), soma.ToDouble()))
    Rejeitar(1283, 0, "vProdLiqTot " + Valor(FNFe.Total.vProdLiqTot.ToDouble()) + ", soma " + Valor(soma.ToDouble()));
}

// The IBS/CBS of the Simples Nacional (NT 2026.005): the totals group exactly when an item has
// the group, equal to the items' sums; a MEI gives no IBS/CBS group at all.
void TNFeRegrasNegocio::ValidarSimplesNacional() {
  if (!FRegras.RegrasSimplesNacional) return;
  double ibs = 0, cbs = 0;
  bool algum = false;
  for (int n = 0; n < FNFe.Det.Count(); ++n) {
    const TIBSCBS& t = FNFe.Det.Items(n)->Imposto.IBSCBS;
    // The note names no code for it in the NF-e; the CT-e's (1107) is the nearest wording.
    if (FNFe.Emit.CRT == TdfeCRT::crtMEI && GrupoIbsCbsInformado(t))
      Erro("1107", "Rejeição: MEI não informa grupo IBSCBS [nItem: " + std::to_string(n + 1) + "]");
    if (!SimplesInformado(t.gTribSN)) continue;
    algum = true;
    ibs += t.gTribSN.gIBSSN.vIBSSN;
    cbs += t.gTribSN.gCBSSN.vCBSSN;
  }
  const TgTribSNTot& tot = FNFe.Total.IBSCBSTot.gTribSN;
  const bool total = tot.vIBSSN > 0 || tot.vCBSSN > 0;
  if (algum && !total) Rejeitar(1275);
  else if (!algum && total) Rejeitar(1276);
  else if (algum) {
    if (Diferem(tot.vIBSSN, ibs)) Rejeitar(1277, 0, "vIBSSN " + Valor(tot.vIBSSN) + ", soma " + Valor(ibs));
    if (Diferem(tot.vCBSSN, cbs)) Rejeitar(1284, 0, "vCBSSN " + Valor(tot.vCBSSN) + ", soma " + Valor(cbs));
  }
}

// The payee of each linked payment is a valid CNPJ (NT 2026.006).
void TNFeRegrasNegocio::ValidarPagamentoVinculado() {
  if (!FRegras.RegrasPagamentoVinculado) return;
  const TgPgtoCollection& pagamentos = FNFe.gPgtoVinc.gPgto;
  for (int i = 0; i < pagamentos.Count(); ++i) {
    const TgPgtoCollectionItem& p = *pagamentos.Items(i);
    if (!ValidarCNPJ(p.CNPJReceb)) {
      std::string texto = TRespostasNFe::DoPrograma().Rejeicao(1274, FDataNota);
      if (auto m = texto.find("[nPag: 999]"); m != std::string::npos)
        texto.replace(m, 11, "[nPag: " + std::to_string(p.nPag) + "]");
      if (!FErros.empty()) FErros += "\r\n";
      FErros += texto;
    }
  }
}

bool TNFeRegrasNegocio::Validar(TDateTime Agora) {
  FErros.clear();
  const TIde& ide = FNFe.Ide;
  FDataNota = DataHoraComoEscrita(ide.dEmi, ide.dEmiFuso);
  if (ide.cUF != FCodigoUF) Erro("226", "Rejeição: Código da UF do Emitente diverge da UF autorizadora");
  if (ide.tpAmb != FAmbiente) Erro("252", "Rejeição: Ambiente informado diverge do Ambiente de recebimento");
  // The authorizers allow the clocks a few minutes of difference.
  if (ide.dEmi > IncMinute(Agora, 5))
    Erro("703", "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
  // An NF-e issued normally is received up to 30 days after its issue.
  if (ide.modelo == 55 && FTpEmis == 1 && ide.dEmi != 0 && ide.dEmi < Agora - 30)
    Erro("228", "Rejeição: Data de Emissão muito atrasada");
  ValidarClassificacaoIbsCbs();
  ValidarCompraGovernamental();
  ValidarTotaisIbsCbs();
  ValidarValorLiquido();
  ValidarIcmsPrevistoPagtoAntecip();
  ValidarSimplesNacional();
  ValidarPagamentoVinculado();
  return FErros.empty();
}

}  // namespace tarvo::nfe
