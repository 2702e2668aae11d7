#include "nfe/services/RegrasNegocioNFe.h"

#include "dfe/base/DateTime.h"
#include "nfe/model/NFe.h"

namespace tarvo::nfe {

TNFeRegrasNegocio::TNFeRegrasNegocio(const TNFe& ANFe, TdfeVersaoDF, TZUReTipoAmbiente AAmbiente, int ATpEmis,
                                     int ACodigoUF, const std::string&)
    : FNFe(ANFe), FAmbiente(AAmbiente), FTpEmis(ATpEmis), FCodigoUF(ACodigoUF) {}

void TNFeRegrasNegocio::Erro(const char* codigo, const char* texto) {
  if (!FErros.empty()) FErros += "\r\n";
  FErros += std::string(codigo) + "-" + texto;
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
  return FErros.empty();
}

}  // namespace tarvo::nfe
