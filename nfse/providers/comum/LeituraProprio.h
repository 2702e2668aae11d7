#pragma once

// What the own layouts' readers share in reading one element.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

// The child's date and time, or its date alone, as written; 0 for a text that is neither.
inline TDateTime DataOuDataHoraFilho(const TZUReXmlNode* APai, const std::string& ANome) {
  for (TZUReTipoCampo tipo : {TZUReTipoCampo::tcDatHor, TZUReTipoCampo::tcDat}) {
    try {
      return ObterDataHoraFilho(APai, ANome, tipo);
    } catch (const EConvertError&) {
    }
  }
  return 0;
}

// The keys of a sending's answer (the element holding "ChaveRPS" and "ChaveNFe") into the
// response: the RPS's series and number, the NFS-e's number and verification code.
inline void LerChavesNFeRPS(const TZUReXmlNode* AChave, TNFSeWebserviceResponse& Response) {
  if (!AChave) return;
  if (const TZUReXmlNode* rps = AChave->Childrens().FindAnyNs("ChaveRPS")) {
    Response.SerieRps = ObterTextoFilho(rps, "SerieRPS");
    Response.NumeroRps = ObterTextoFilho(rps, "NumeroRPS");
  }
  if (const TZUReXmlNode* nfe = AChave->Childrens().FindAnyNs("ChaveNFe")) {
    Response.NumeroNota = ObterTextoFilho(nfe, "NumeroNFe");
    Response.CodigoVerificacao = ObterTextoFilho(nfe, "CodigoVerificacao");
  }
}

}  // namespace tarvo::nfse
