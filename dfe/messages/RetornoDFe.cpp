/*
 * Reads, logs and resets the common fields of an authority's answer, and reads the authorisation
 * protocol of a document. A bit mask picks the common fields, and giving the same mask to reading
 * and logging keeps the log to what was read. Fields are overwritten one after another, so an
 * exception midway leaves the earlier ones new and the later ones old.
 */
#include "dfe/messages/RetornoDFe.h"

#include "dfe/component/Configuracoes.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo {

// LinhaLog("UF", "SP") gives "UF: SP \r\n"; the space before the line break is part of the format.
std::string LinhaLog(std::string_view rotulo, std::string_view valor) {
  std::string r(rotulo);
  r += ": ";
  r += valor;
  r += " \r\n";
  return r;
}

std::string DataHoraLog(TDateTime d) { return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", d); }

// Each bit is tested on its own, so crTodos & ~crTpAmb, 127 - 2 = 125, reads all but the
// environment and cannot raise over a lacking tpAmb.
void TRetornoDFe::LerRetorno(const TZUReXmlNode* AResposta, unsigned ACampos) {
  if (!AResposta) return;
  if (ACampos & crVersao) versao = ObterConteudoAtributo(AResposta->Attributes().GetItem("versao"));
  if (ACampos & crTpAmb) tpAmb = StrToTipoAmbiente(ObterTextoFilho(AResposta, "tpAmb"));
  if (ACampos & crVerAplic) verAplic = ObterTextoFilho(AResposta, "verAplic");
  if (ACampos & crCStat) cStat = ObterInteiroFilho(AResposta, "cStat");
  if (ACampos & crXMotivo) xMotivo = ObterTextoFilho(AResposta, "xMotivo");
  if (ACampos & crCUF) cUF = ObterInteiroFilho(AResposta, "cUF");
  if (ACampos & crDhRecbto) {
    dhRecbto = ObterDataHoraFilho(AResposta, "dhRecbto");
    dhRecbtoFuso = FusoDoTexto(ObterTextoFilho(AResposta, "dhRecbto"));
  }
}

std::string TRetornoDFe::TextoLogRetorno(unsigned ACampos) const {
  std::string log;
  if (ACampos & crVersao) log += LinhaLog("Versão Layout", versao);
  if (ACampos & crTpAmb) log += LinhaLog("Ambiente", TpAmbToStr(tpAmb));
  if (ACampos & crVerAplic) log += LinhaLog("Versão Aplicativo", verAplic);
  if (ACampos & crCStat) log += LinhaLog("Status Código", std::to_string(cStat));
  if (ACampos & crXMotivo) log += LinhaLog("Status Descrição", xMotivo);
  if (ACampos & crCUF) log += LinhaLog("UF", SiglaDaUF(cUF));
  if (ACampos & crDhRecbto) log += LinhaLog("Recebimento", DataHoraLog(dhRecbto));
  return log;
}

void TProtocoloDFe::LerProtocolo(const TZUReXmlNode* AInfProt, const TZUReXmlNode* AInfFisco) {
  if (!AInfProt) return;
  Id = ObterConteudoAtributo(AInfProt->Attributes().GetItem("Id"));
  tpAmb = StrToTipoAmbiente(ObterTextoFilho(AInfProt, "tpAmb"));
  verAplic = ObterTextoFilho(AInfProt, "verAplic");
  const std::string dh = ObterTextoFilho(AInfProt, "dhRecbto");
  dhRecbto = ObterDataHoraFilho(AInfProt, "dhRecbto");
  dhRecbtoFuso = FusoDoTexto(dh);
  nProt = ObterTextoFilho(AInfProt, "nProt");
  digVal = ObterTextoFilho(AInfProt, "digVal");
  cStat = ObterInteiroFilho(AInfProt, "cStat");
  xMotivo = ObterTextoFilho(AInfProt, "xMotivo");
  // The || binds before the ?:, so infProt is the source when it has cMsg or when there is no
  // second element. Code and text then come from the same element and are not mixed from two.
  const TZUReXmlNode* mensagem = ObterFilho(AInfProt, "cMsg") || !AInfFisco ? AInfProt : AInfFisco;
  cMsg = ObterInteiroFilho(mensagem, "cMsg");
  xMsg = ObterTextoFilho(mensagem, "xMsg");
}

void TRetornoDFe::LimparRetorno(const TConfiguracoes* AConfiguracoes) {
  // Must come first: the full reset would wipe the environment and state set below.
  LimparRetorno();
  if (!AConfiguracoes) return;
  tpAmb = AConfiguracoes->WebServices().Ambiente();
  cUF = AConfiguracoes->WebServices().UFCodigo();
}

}  // namespace tarvo
