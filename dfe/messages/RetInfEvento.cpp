/*
 * Copies one event result out of its XML element: the whole element as text first, then the Id
 * attribute and the children one by one. A null element leaves the fields as they were.
 */
#include "dfe/messages/RetInfEvento.h"

#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

EEventoDFe::~EEventoDFe() = default;

void TRetInfEventoDFe::LerRetInfEvento(const TZUReXmlNode* I, unsigned AFamilia) {
  if (!I) return;
  bool ok = false;
  XML = I->OuterXml();
  Id = ObterConteudoAtributo(I->Attributes().GetItem("Id"));
  tpAmb = StrToTpAmb(ok, ObterTextoFilho(I, "tpAmb"));
  verAplic = ObterTextoFilho(I, "verAplic");
  xMotivo = ObterTextoFilho(I, "xMotivo");
  xEvento = ObterTextoFilho(I, "xEvento");
  emailDest = ObterTextoFilho(I, "emailDest");
  nProt = ObterTextoFilho(I, "nProt");
  cOrgao = ObterInteiroFilho(I, "cOrgao");
  cStat = ObterInteiroFilho(I, "cStat");
  nSeqEvento = ObterInteiroFilho(I, "nSeqEvento");
  tpEvento = StrToTpEventoMembros(ok, ObterTextoFilho(I, "tpEvento"), TiposEventoDaFamilia(AFamilia));
  CNPJDest = ObterTextoFilho(I, "CNPJDest");
  // The recipient's CNPJ and CPF share one field; CNPJDest wins when both are there.
  if (CNPJDest.empty()) CNPJDest = ObterTextoFilho(I, "CPFDest");
  dhRegEvento = ObterDataHoraFilho(I, "dhRegEvento");
}

}  // namespace tarvo
