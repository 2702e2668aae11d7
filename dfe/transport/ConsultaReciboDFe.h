#pragma once

// The query of a lot's receipt (consReci… / retConsReci…), one shape for the document families.
// TConsultaReciboDFe holds what every receipt query shares: the receipt, the request, the
// reading of the answer and its fields. TRetRecepcaoDFe queries until the lot is processed (a
// first wait, then bounded repeats) and leaves the protocols to the family (ConcluirLote);
// TReciboDFe is the single query that only reads the answer.
//
// TServico is the family's web service (derived from TDFeWebService). It gives
// AnunciarStatus() and AnunciarOcioso(), which set the component's status to the service's own
// and back to idle; everything else that differs comes as data (TFormaConsultaRecibo) or as
// the family's overrides of the address and operation.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/messages/ConsReciDFe.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/transport/DFeWebService.h"
#include "dfe/xml/Gerador.h"

namespace tarvo {

// What a family's receipt query says of itself.
struct TFormaConsultaRecibo {
  std::string TagDFe;                           // "NFe", "CTe": the names consReci… and prot…
  std::string NameSpace;                        // the request's namespace
  std::vector<std::string> ElementosResultado;  // the SOAP result elements, the first found is read
  bool ExigirResposta = true;                   // an answer without them raises (VerificarSemResposta)
};

template <class TServico>
class TConsultaReciboDFe : public TServico, public TRespostaDFe {
public:
  int cMsg() const { return FcMsg; }
  const std::string& xMsg() const { return FxMsg; }
  std::string Recibo() const { return Trim(FRecibo); }
  void SetRecibo(const std::string& v) { FRecibo = v; }
  // The answer as read, with the lot's protocols.
  TRetConsReciDFe& RetornoLote() const { return *FRetornoLote; }

protected:
  // AArgs go to the family's web service.
  template <class... TArgs>
  explicit TConsultaReciboDFe(TFormaConsultaRecibo AForma, TArgs&&... AArgs)
      : TServico(std::forward<TArgs>(AArgs)...),
        FForma(std::move(AForma)),
        FRetornoLote(std::make_unique<TRetConsReciDFe>(FForma.TagDFe)) {}

  // The answer emptied (the environment and state of the settings in its place) and a new
  // answer reader.
  void LimparResposta() {
    this->FPArqEnv = "ped-rec";
    this->FPArqResp = "pro-rec";
    FRetorno.LimparRetorno(this->FPConfiguracoes);
    FcMsg = 0;
    FxMsg.clear();
    FRetornoLote = std::make_unique<TRetConsReciDFe>(FForma.TagDFe);
  }

  void DefinirDadosMsg() override {
    TConsReciDFe cons(this->FPVersaoServico, FForma.TagDFe, "xmlns=\"" + FForma.NameSpace + "\"");
    this->AjustarOpcoes(cons.Gerador().Opcoes());
    cons.tpAmb = FRetorno.tpAmb;
    cons.nRec = Recibo();
    // A receipt of the wrong length only raises an alert; the authority gives the verdict.
    cons.GerarXML();
    this->FPDadosMsg = cons.Gerador().ArquivoFormatoXML;
  }

  // RetWS cut out and read into RetornoLote; the answer's fields copied.
  void LerResposta() {
    this->ExtrairResultado(FForma.ElementosResultado, {{"retConsReci" + FForma.TagDFe}, FForma.NameSpace});
    if (FForma.ExigirResposta) this->VerificarSemResposta();
    TRetConsReciDFe& r = *FRetornoLote;
    r.XmlRetorno = this->FPRetWS;
    r.LerXML(this->RetWSNo());
    FRetorno = r.Retorno();
    FcMsg = r.cMsg;
    FxMsg = r.xMsg;
    this->FPMsg = FRetorno.xMotivo;
  }

  TFormaConsultaRecibo FForma;
  std::unique_ptr<TRetConsReciDFe> FRetornoLote;
  int FcMsg = 0;
  std::string FxMsg;
  std::string FRecibo;
};

// TConsulta: the family's receipt query, a TConsultaReciboDFe.
template <class TConsulta>
class TRetRecepcaoDFe : public TConsulta {
public:
  // Waits WebServices.AguardarConsultaRet, then queries until the lot is no longer being
  // processed (105), at most Tentativas + 1 times, IntervaloTentativas (at least a second)
  // apart, the component in this service's status meanwhile. A processed lot (104) goes to
  // ConcluirLote, whose answer is the result; any other ends with false.
  bool Executar() override {
    TWebServicesConf& ws = this->Configuracoes().WebServices();
    this->AnunciarStatus();
    try {
      RepetirEnquantoEmProcessamento(ws.AguardarConsultaRet(), ws.IntervaloTentativas(), ws.Tentativas(), FAguardar,
                                     [this] { return TConsulta::Executar(); });
    } catch (...) {
      this->AnunciarOcioso();
      throw;
    }
    this->AnunciarOcioso();
    return this->FRetorno.cStat == 104 ? ConcluirLote() : false;
  }

  // The key and protocol the lot result reports.
  const std::string& Protocolo() const { return FProtocolo; }
  const std::string& ChaveDFe() const { return FChaveDFe; }

  // The waits go through this function (milliseconds); by default the thread sleeps.
  void SetAguardar(std::function<void(unsigned)> AAguardar) { FAguardar = std::move(AAguardar); }

protected:
  using TConsulta::TConsulta;

  // True while the lot is being processed: the query is repeated.
  bool TratarResposta() override {
    this->LerResposta();
    return this->FRetorno.cStat == 105;
  }
  // The receipt comes from the authority: only its letters and digits name files.
  std::string GerarPrefixoArquivo() override {
    const std::string recibo = OnlyAlphaNum(this->Recibo());
    return recibo.empty() ? TConsulta::GerarPrefixoArquivo() : recibo;
  }
  // The protocols of the processed lot into the documents; true when a document is confirmed.
  virtual bool ConcluirLote() = 0;

  std::string FProtocolo;
  std::string FChaveDFe;

private:
  std::function<void(unsigned)> FAguardar;
};

// TConsulta: the family's receipt query, a TConsultaReciboDFe.
template <class TConsulta>
class TReciboDFe : public TConsulta {
protected:
  using TConsulta::TConsulta;

  // True for a processed lot (104); the protocols stay in RetornoLote, no document is touched.
  bool TratarResposta() override {
    this->LerResposta();
    return this->FRetorno.cStat == 104;
  }
};

}  // namespace tarvo
