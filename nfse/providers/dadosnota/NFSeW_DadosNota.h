#pragma once

// The notes of the DadosNota REST systems as JSON, one writer each: Bauhaus's "DadosNota"
// object, XTRTecnologia's flat snake_case object, Aspec's array of one flat object and eISS's
// "NotaFiscal" object. Every member is written, empty or zero as it may be, in the layout's
// order, in one line into ConteudoTxt; texts are JSON strings (escaped as JSON, whatever they
// hold), amounts JSON numbers.
//
// A member the service takes as an integer is the value of the note's text. Where a text that is
// no number would send another note's key or a wrong one (an RPS number or series, a city code
// of Aspec's place of service), the writer raises EConvertError naming the field and the value,
// and the issue reports it before anything is sent; elsewhere such a text is sent as 0.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_DadosNota : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_DadosNota() override;

  bool GerarXml() override;
  // The note's JSON text.
  virtual std::string GerarJson() const = 0;
};

class TNFSeW_Bauhaus : public TNFSeW_DadosNota {
public:
  explicit TNFSeW_Bauhaus(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Bauhaus() override;
  std::string GerarJson() const override;
  // The note in Bauhaus's INI form (IniDadosNota.h).
  std::string GerarIni() override;
};

class TNFSeW_XTRTecnologia : public TNFSeW_DadosNota {
public:
  explicit TNFSeW_XTRTecnologia(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_XTRTecnologia() override;
  std::string GerarJson() const override;
  // The city parameter holding the word the system's test service takes as "token" in
  // homologation; without it the configured access key goes there too.
  static constexpr const char* kParametroTokenHomologacao = "TokenHomologacao";
};

class TNFSeW_Aspec : public TNFSeW_DadosNota {
public:
  explicit TNFSeW_Aspec(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Aspec() override;
  std::string GerarJson() const override;
  // The note in Aspec's INI form (IniDadosNota.h).
  std::string GerarIni() override;
};

class TNFSeW_eISS : public TNFSeW_DadosNota {
public:
  explicit TNFSeW_eISS(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_eISS() override;
  std::string GerarJson() const override;
};

}  // namespace tarvo::nfse
