#pragma once

// The local business-rule check of a note before it is sent: the rules the authorizer
// applies first and that the issuer can see without asking it, each reported with the
// authorizer's own status code and text.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {

class TNFe;

class TNFeRegrasNegocio {
public:
  // The layout version and the state's abbreviation enter no rule checked here.
  TNFeRegrasNegocio(const TNFe& ANFe, TdfeVersaoDF AVersaoDF, TZUReTipoAmbiente AAmbiente, int ATpEmis,
                    int ACodigoUF, const std::string& AUF);

  // True when no rule is broken at that moment; Erros then is empty. Otherwise one line per
  // broken rule: code + "-" + the authorizer's text.
  bool Validar(TDateTime Agora);
  const std::string& Erros() const { return FErros; }

private:
  void Erro(const char* codigo, const char* texto);

  const TNFe& FNFe;
  TZUReTipoAmbiente FAmbiente;
  int FTpEmis;
  int FCodigoUF;
  std::string FErros;
};

}  // namespace tarvo::nfe
