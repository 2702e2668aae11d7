#pragma once

// The distribution of the documents of interest to a company by the national environment
// (distDFeInt / retDistDFeInt), one shape for the document families: the key asked for, the
// request, the reading of the answer, the log and the error text. The family gives the address
// and what it keeps of each document of the answer.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/messages/DistDFeInt.h"
#include "dfe/messages/RetDistDFeInt.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo {

// What a family's distribution says of itself.
struct TFormaDistribuicao {
  std::string TagDFe;                           // "NFe", "CTe": the answer's family, consCh…, ch…
  std::string NameSpace;                        // the request's namespace
  std::string Operacao;                         // the operation, after the service namespace
  std::string Acao;                             // the action: also the SOAP body element
  std::string DadosMsg;                         // the element that holds the request
  std::vector<std::string> ElementosResultado;  // the SOAP result elements, the first found is read
};

// TServico: the family's web service (derived from TDFeWebService).
template <class TServico>
class TDistribuicaoDFeServico : public TServico, public TConsultaDistribuicaoDFe {
public:
  // The access key asked for (empty: by NSU).
  const std::string& ChaveDFe() const { return FChaveDFe; }
  void SetChaveDFe(const std::string& v) { FChaveDFe = v; }

  TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

protected:
  // AArgs go to the family's web service.
  template <class... TArgs>
  explicit TDistribuicaoDFeServico(TFormaDistribuicao AForma, TArgs&&... AArgs)
      : TServico(std::forward<TArgs>(AArgs)...),
        FForma(std::move(AForma)),
        FretDistDFeInt(std::make_unique<TRetDistDFeInt>(this->FPDFeOwner, FForma.TagDFe)) {}

  // The fixed values (no SOAP header), a new answer and an empty ListaArqs.
  void LimparResposta() {
    this->FPArqEnv = "con-dist-dfe";
    this->FPArqResp = "dist-dfe";
    this->FPBodyElement = FForma.Acao;
    this->FPHeaderElement.clear();
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(this->FPDFeOwner, FForma.TagDFe);
    FListaArqs.clear();
  }

  void DefinirServicoEAction() override {
    this->FPServico = this->GetUrlWsd() + FForma.Operacao;
    this->FPSoapAction = this->FPServico + "/" + FForma.Acao;
  }

  void DefinirDadosMsg() override {
    TDistDFeInt dist(this->FPVersaoServico, "xmlns=\"" + FForma.NameSpace + "\"", FForma.DadosMsg,
                     "consCh" + FForma.TagDFe, "ch" + FForma.TagDFe, true);
    PreencherPedido(dist, this->Configuracoes().WebServices().Ambiente(), FChaveDFe);
    this->FPDadosMsg = dist.GerarXML();
  }

  // The answer cut out (none raises) and read; the family then keeps its documents.
  TRetDistDFeInt& LerResposta() {
    this->ExtrairResultado(FForma.ElementosResultado, {{"retDistDFeInt"}, FForma.NameSpace});
    this->VerificarSemResposta();
    TRetDistDFeInt& r = *FretDistDFeInt;
    r.XmlRetorno = this->FPRetWS;
    // Documents refused on unpacking are an error of the exchange: the answer is not taken, so
    // its NSU is not passed over and the next pass asks again.
    if (!r.LerXml(this->RetWSNo()) && !r.Erro.empty()) throw EZUReDFeException(r.Erro);
    return r;
  }

  // The answer's reason as the message; true for 137 (nothing new) and 138 (documents found).
  bool ConcluirResposta() {
    this->FPMsg = FretDistDFeInt->xMotivo;
    return FretDistDFeInt->cStat == 137 || FretDistDFeInt->cStat == 138;
  }

  std::string GerarMsgLog() override { return TextoLogDistribuicao(*FretDistDFeInt); }
  std::string GerarMsgErro(const std::exception&) override { return TextoErroDistribuicao(); }

  TFormaDistribuicao FForma;
  std::string FChaveDFe;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace tarvo
