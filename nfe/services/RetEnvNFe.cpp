/*
 * Reads a saved batch-send answer by cutting retEnviNFe out of the text, letting the shared
 * TretEnvDFe parse it and copying back its status and receipt data.
 */
#include "nfe/services/RetEnvNFe.h"

#include <exception>

namespace tarvo::nfe {

TretEnvNFe::TretEnvNFe() = default;
TretEnvNFe::~TretEnvNFe() = default;

bool TretEnvNFe::LerXml() {
  try {
    FLeitor.Grupo = FLeitor.Arquivo;
    const std::string grupo = FLeitor.rExtrai(1, "retEnviNFe");
    if (grupo.empty()) return false;
    TretEnvDFe ret;
    ret.XmlRetorno = grupo;
    if (!ret.LerXml()) return false;
    Retorno() = ret.Retorno();
    FinfRec = ret.infRec();
    // From layout 3.10 on the reception time stands beside infRec.
    if (FinfRec.dhRecbto == 0) {
      // The search group is set back to the whole element, since the time is outside infRec.
      FLeitor.Grupo = grupo;
      FinfRec.dhRecbto = FLeitor.rCampo(TZUReTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo::nfe
