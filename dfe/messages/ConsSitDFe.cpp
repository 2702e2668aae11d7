/*
 * Builds the body of the query for one document's situation and the file name to keep it under,
 * both from the access key.
 */
#include "dfe/messages/ConsSitDFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ElementoXml.h"

namespace tarvo {

std::string GerarConsSitDFe(std::string_view ATagDFe, std::string_view ANameSpace, const std::string& AVersao,
                            TZUReTipoAmbiente ATpAmb, const std::string& AChave) {
  using E = TElementoXml;
  const std::string tag(ATagDFe);
  // With the tag "CTe" this gives consSitCTe holding tpAmb, xServ and chCTe, in that order.
  return E("consSit" + tag).Atributo("xmlns", std::string(ANameSpace)).Atributo("versao", AVersao).Xml(
      E("tpAmb").Texto(TpAmbToStr(ATpAmb)) + E("xServ").Texto("CONSULTAR") + E("ch" + tag).Texto(AChave));
}

std::string NomeArquivoConsSitDFe(const std::string& AChave) { return UpperCase(OnlyAlphaNum(AChave)) + "-ped-sit.xml"; }

}  // namespace tarvo
