#include "nfe/services/RegrasNegocioNFe.h"

#include <cmath>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfe/model/NFe.h"

namespace tarvo::nfe {

namespace {

// The authorizers compare totals to the cent.
constexpr double kTolerancia = 0.01 + 1e-9;

std::string Valor(double v) { return FormatFloatFixed(v, 2); }

}  // namespace

TNFeRegrasNegocio::TNFeRegrasNegocio(const TNFe& ANFe, const TRegrasLeiaute& ARegras, TZUReTipoAmbiente AAmbiente,
                                     int ATpEmis, int ACodigoUF)
    : FNFe(ANFe), FRegras(ARegras), FAmbiente(AAmbiente), FTpEmis(ATpEmis), FCodigoUF(ACodigoUF) {}

void TNFeRegrasNegocio::Erro(const std::string& codigo, const std::string& texto) {
  if (!FErros.empty()) FErros += "\r\n";
  FErros += codigo + "-" + texto;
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
    if (std::fabs(d.vItem.ToDouble() - esperado) > kTolerancia)
      Erro("1105", "Rejeição: Valor total do item difere do calculado (vItem " + Valor(d.vItem.ToDouble()) +
                       ", calculado " + Valor(esperado) +
                       (FRegras.TotaisIncluemIbsCbs ? ", com IBS, CBS e IS" : ", sem IBS, CBS e IS") +
                       ") [nItem: " + std::to_string(n + 1) + "]");
  }
  if (algum && FNFe.Total.vNFTot != 0 && std::fabs(FNFe.Total.vNFTot - soma) > kTolerancia)
    Erro("1094", "Rejeição: Valor total da NF-e difere do somatório dos itens (vNFTot " + Valor(FNFe.Total.vNFTot) +
                     ", soma de vItem " + Valor(soma) + ")");
}

void TNFeRegrasNegocio::ValidarIcmsPrevistoPagtoAntecip() {
  if (!FRegras.ExigeIcmsPrevistoPagtoAntecip || FNFe.Ide.modelo != 55) return;
  if (FNFe.Ide.tpNFDebito != TtpNFDebito::tdPagamentoAntecipado) return;
  // The note model carries no ICMSPrevistoPagtoAntecip group yet: such a note always lacks it.
  for (int n = 0; n < FNFe.Det.Count(); ++n)
    Erro("1281", "Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado não informado [nItem: " +
                     std::to_string(n + 1) + "]");
}

bool TNFeRegrasNegocio::Validar(TDateTime Agora) {
  FErros.clear();
  const TIde& ide = FNFe.Ide;
  if (ide.cUF != FCodigoUF) Erro("226", "Rejeição: Código da UF do Emitente diverge da UF autorizadora");
  if (ide.tpAmb != FAmbiente) Erro("252", "Rejeição: Ambiente informado diverge do Ambiente de recebimento");
  // The authorizers allow the clocks a few minutes of difference.
  if (ide.dEmi > IncMinute(Agora, 5))
    Erro("703", "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
  // An NF-e issued normally is received up to 30 days after its issue.
  if (ide.modelo == 55 && FTpEmis == 1 && ide.dEmi != 0 && ide.dEmi < Agora - 30)
    Erro("228", "Rejeição: Data de Emissão muito atrasada");
  ValidarTotaisIbsCbs();
  ValidarIcmsPrevistoPagtoAntecip();
  return FErros.empty();
}

}  // namespace tarvo::nfe
