#pragma once

// The event send, one shape for the document families: the lot number, the answer's status and
// environment, the answer object the callers hold, the log, the processed event built from the
// signed event and its result, and its keeping and saving. The family gives the address, the
// writing, signing and validation of its request, the reading of the answer and how each result
// finds its event.

#include <memory>
#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo {

// The names of a family's processed event: its root, the signed event's element, the result's
// element and the namespace.
struct TNomesProcEvento {
  const char* Raiz;
  const char* Evento;
  const char* Retorno;
  const char* Namespace;
};

// The processed event: the infEvento and signature of the signed event text AEnviado and the
// result's content AResultado, each under the family's names and the layout version AVersao.
std::string MontarProcEventoDFe(const TNomesProcEvento& ANomes, const std::string& AVersao,
                                const std::string& AEnviado, const std::string& AResultado);
// A processed event as the results keep it: with the UTF-8 declaration in front.
std::string ProcEventoComDeclaracao(const std::string& AProc);

// TServico: the family's web service (derived from TDFeWebService); TRetEvento: its answer
// reader, with the fields versao, tpAmb, verAplic, cStat, xMotivo and retEvento.
template <class TServico, class TRetEvento>
class TEnvEventoDFe : public TServico {
public:
  std::int64_t idLote() const { return FidLote; }
  void SetidLote(std::int64_t AValue) { FidLote = AValue; }
  int cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  TZUReTipoAmbiente TpAmb() const { return FTpAmb; }
  // The answer of the last call.
  TRetEvento& EventoRetorno() const { return *FEventoRetorno; }

protected:
  using TServico::TServico;

  // The file-name stems and the answer emptied, the environment of the settings in its place.
  void LimparResposta() {
    this->FPArqEnv = "ped-eve";
    this->FPArqResp = "eve";
    FcStat = 0;
    FxMotivo.clear();
    if (this->FPConfiguracoes) FTpAmb = this->FPConfiguracoes->WebServices().Ambiente();
    // Emptied in place: a caller may hold the answer object from an earlier call.
    *FEventoRetorno = TRetEvento();
  }

  // The answer's status, reason and environment, as the family's reader left them.
  void GuardarResposta() {
    const TRetEvento& ret = *FEventoRetorno;
    FcStat = ret.cStat;
    FxMotivo = ret.xMotivo;
    FTpAmb = ret.tpAmb;
    this->FPMsg = ret.xMotivo;
  }

  // A registered event's processed event APROC, kept in the result read (ARes) and in the
  // event's own (ADestino) before it is saved, so that a file that cannot be written does not
  // cost it; saved as ANome in the event folder when the settings ask for it, and the file's
  // name then given to both.
  template <class TArquivos, class TEvento, class TResultado>
  void GuardarProcEvento(TArquivos& AArquivos, const std::string& AProc, const std::string& ANome,
                         const TEvento& AEvento, TResultado& ARes, TResultado& ADestino) {
    ARes.XML = ProcEventoComDeclaracao(AProc);
    ADestino.XML = ARes.XML;
    if (!AArquivos.SalvarEvento()) return;
    const std::string pasta =
        IncluirSeparador(AArquivos.GetPathEvento(AEvento.tpEvento, AEvento.CNPJ, AEvento.detEvento.IE));
    if (this->FPDFeOwner->Gravar(ANome, AProc, pasta, true)) {
      ARes.NomeArquivo = pasta + ANome;
      ADestino.NomeArquivo = pasta + ANome;
    }
  }

  std::string GerarMsgLog() override {
    const TRetEvento& r = *FEventoRetorno;
    TRetornoDFe comum;
    comum.versao = r.versao;
    comum.tpAmb = r.tpAmb;
    comum.verAplic = r.verAplic;
    comum.cStat = r.cStat;
    comum.xMotivo = r.xMotivo;
    std::string log = comum.TextoLogRetorno(crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo);
    if (r.retEvento.Count() > 0)
      log += LinhaLog("Recebimento", DataHoraLog(r.retEvento.Items(0)->RetInfEvento.dhRegEvento));
    return log;
  }

  std::int64_t FidLote = 0;
  int FcStat = 0;
  std::string FxMotivo;
  TZUReTipoAmbiente FTpAmb = TZUReTipoAmbiente::taProducao;
  std::unique_ptr<TRetEvento> FEventoRetorno = std::make_unique<TRetEvento>();
};

}  // namespace tarvo
