#pragma once

// The SigISSWeb RPS: one flat "notafiscal" document without namespace, amounts with a comma and
// two decimals, the date day/month/year, line breaks of the description as "|". The
// construction site and the intermediary are written only when the note names them.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_SigISSWeb : public TNFSeWClass {
public:
  explicit TNFSeW_SigISSWeb(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_SigISSWeb() override;

  bool GerarXml() override;

private:
  void Texto(TZUReXmlNode& APai, const char* ATag, int AMin, int AMax, int AOcorrencia, const std::string& AValor);
  void Decimal(TZUReXmlNode& APai, const char* ATag, double AValor);
  void GerarObra(TZUReXmlNode& ARaiz);
  void GerarIntermediario(TZUReXmlNode& ARaiz);
};

}  // namespace tarvo::nfse
