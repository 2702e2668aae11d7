#pragma once

// The SigISS RPS: one "GerarNota" document (in the messages' namespace, no prefix) holding a
// flat "DescricaoRps" of lower-case elements, the issuer's password (and, in 1.03, its user's
// CPF) among them. Values travel with a comma and four decimals, line breaks as "|". Layout
// 1.00 (also 1.01) gives the RPS identification only for an RPS that is not a conjugated note,
// which gives the service's day, month and year instead; 1.03 always gives it, leaves zero
// taxes out and names the place of service by its codes.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_SigISS : public TNFSeWClass {
public:
  explicit TNFSeW_SigISS(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_SigISS() override;

  bool GerarXml() override;

protected:
  // The children of DescricaoRps in the layout's order.
  virtual void GerarDescricaoRps(TZUReXmlNode& ADescricao);
  // NFSe.InfID.ID: the last 15 characters of 15 zeros, the RPS number's digits and the series.
  void DefinirIDRps() override;
  void AdicionarTexto(TZUReXmlNode& APai, const char* ATag, int AMin, int AMax, int AOcorrencia,
                      const std::string& AValor, std::string_view ADescricao = {});
  void AdicionarDecimal(TZUReXmlNode& APai, TZUReTipoCampo ATipo, const char* ATag, int AOcorrencia, double AValor);
  // The RPS's number, series, kind and date (rps_num … rps_ano).
  void GerarIdentificacaoRps(TZUReXmlNode& ADescricao);
  // The taker's group from tomador_tipo to tomador_fone; 1.00 also has the trade name.
  void GerarTomador(TZUReXmlNode& ADescricao, bool AComFantasia);
};

// Version 1.01 writes exactly the 1.00 document.
class TNFSeW_SigISS101 : public TNFSeW_SigISS {
public:
  using TNFSeW_SigISS::TNFSeW_SigISS;
  ~TNFSeW_SigISS101() override;
};

class TNFSeW_SigISS103 : public TNFSeW_SigISS {
public:
  using TNFSeW_SigISS::TNFSeW_SigISS;
  ~TNFSeW_SigISS103() override;

protected:
  void GerarDescricaoRps(TZUReXmlNode& ADescricao) override;
};

}  // namespace tarvo::nfse
