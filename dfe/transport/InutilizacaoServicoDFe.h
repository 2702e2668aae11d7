#pragma once

// The number-range invalidation service, one shape for the document families: the range asked
// for and the answer's common fields (TInutilizacaoDFe), the file-name stems, the trimmed and
// checked justification, the log and the files named after the request's Id. The family gives
// its model, the name its justification message gives the document, the address, the request
// and the reading of the answer with its processed invalidation.

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/messages/InutilizacaoDFe.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo {

// TServico: the family's web service (derived from TDFeWebService).
template <class TServico>
class TInutilizacaoServicoDFe : public TServico, public TInutilizacaoDFe {
public:
  // Trimmed; empty or shorter than 15 characters is reported through the error path.
  void SetJustificativa(const std::string& v) {
    const std::string j = Trim(v);
    const std::string problema = ProblemaDaJustificativa(j, FDocumento);
    if (!problema.empty()) this->GerarException(problema);
    FJustificativa = j;
  }

protected:
  // AModelo: the model a new request is for; ADocumento: the document as the justification's
  // message names it ("da Nota Fiscal Eletronica").
  template <class TComponente>
  TInutilizacaoServicoDFe(TComponente* AOwner, int AModelo, const char* ADocumento)
      : TServico(AOwner), TInutilizacaoDFe(AModelo), FDocumento(ADocumento) {}

  // The file-name stems and the answer emptied, the environment and state of the settings in
  // its place; the request stays.
  void LimparResposta() {
    this->FPArqEnv = "ped-inu";
    this->FPArqResp = "inu";
    FRetorno.LimparRetorno(this->FPConfiguracoes);
  }

  std::string GerarMsgLog() override { return FRetorno.TextoLogRetorno(); }
  // The request's Id without "ID": the request and answer files of one range share it.
  std::string GerarPrefixoArquivo() override { return PrefixoDoId(); }

private:
  const char* FDocumento;
};

}  // namespace tarvo
