/*
 * Keeps the answer to a lot's send as state that later calls read: GuardarRecibo stores the
 * receipt, LimparResposta empties it, and PrefixoDoEnvio then picks file names by whether a
 * receipt number is held.
 */
#include "dfe/messages/RecepcaoDFe.h"

#include "dfe/messages/RetEnvDFe.h"

namespace tarvo {

void TRecepcaoDFe::LimparResposta(const TConfiguracoes* AConfiguracoes) {
  FRetorno.LimparRetorno(AConfiguracoes);
  FTMed = 0;
  FRecibo.clear();
  FProtocolo.clear();
}

bool TRecepcaoDFe::GuardarRecibo(const TretEnvDFe& ARet, TDateTime ADhRecbto) {
  FRetorno = ARet.Retorno();
  // Set after the copy, which would otherwise overwrite it.
  FRetorno.dhRecbto = ADhRecbto;
  FTMed = ARet.infRec().tMed;
  FRecibo = ARet.infRec().nRec;
  return FRetorno.cStat == 103;
}

std::string TRecepcaoDFe::TextoLogRecibo(const TretEnvDFe& ARet, TDateTime ADhRecbto) {
  // The answer's own receipt time is masked out, as ADhRecbto is written below instead.
  return ARet.TextoLogRetorno(crTodos & ~crDhRecbto) + LinhaLog("Recibo", ARet.infRec().nRec) +
         LinhaLog("Recebimento", DataHoraLog(ADhRecbto)) + LinhaLog("Tempo Médio", std::to_string(ARet.infRec().tMed));
}

std::string TRecepcaoDFe::PrefixoDoEnvio(bool APorLote, std::string& AArqResp) const {
  const std::string lote = OnlyAlphaNum(Lote());
  if (APorLote) return lote;
  const std::string recibo = OnlyAlphaNum(Recibo());
  if (!recibo.empty()) {
    AArqResp = "pro-rec";
    return recibo;
  }
  AArqResp = "pro-lot";
  return lote;
}

std::string TRecepcaoDFe::ProblemaDoTamanho(const std::string& ADados) {
  // 512000 bytes still pass; 614400 are reported as 600 Kbytes.
  if (ADados.size() <= TamanhoMaximoDados) return {};
  return "Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " + std::to_string(ADados.size() / 1024) +
         " Kbytes";
}

}  // namespace tarvo
