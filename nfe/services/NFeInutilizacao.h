#pragma once

// The number-range invalidation service (inutNFe / retInutNFe): the signed request for one
// series and range, and, when the authorizer invalidated the range (102, or 563 for a range
// invalidated before), the processed document ProcInutNFe saved as "<Id>-procInutNFe.xml".

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeInutilizacao : public TNFeWebService {
public:
  explicit TNFeInutilizacao(TRAVuZEv* AOwner);
  ~TNFeInutilizacao() override;

  // The answer emptied; the request fields, ID and NomeArquivo stay.
  void Clear() override;

  // -- The request.
  const std::string& ID() const { return FID; }
  int Modelo() const { return FModelo; }
  void SetModelo(int v) { FModelo = v; }
  int Serie() const { return FSerie; }
  void SetSerie(int v) { FSerie = v; }
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v) { FCNPJ = v; }
  int Ano() const { return FAno; }
  void SetAno(int v) { FAno = v; }
  int NumeroInicial() const { return FNumeroInicial; }
  void SetNumeroInicial(int v) { FNumeroInicial = v; }
  int NumeroFinal() const { return FNumeroFinal; }
  void SetNumeroFinal(int v) { FNumeroFinal = v; }
  const std::string& Justificativa() const { return FJustificativa; }
  // Trimmed; empty or shorter than 15 characters is reported through GerarException.
  void SetJustificativa(const std::string& v);

  // -- The answer.
  const std::string& Protocolo() const { return FProtocolo; }
  const std::string& versao() const { return FRetorno.versao; }
  TZUReTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  int cStat() const { return FRetorno.cStat; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  int cUF() const { return FRetorno.cUF; }
  TDateTime dhRecbto() const { return FRetorno.dhRecbto; }
  // The processed document (declaration, ProcInutNFe with the signed request and the answer).
  const std::string& XML_ProcInutNFe() const { return FXML_ProcInutNFe; }
  // The full name of the processed document's file.
  const std::string& NomeArquivo() const { return FNomeArquivo; }

protected:
  // Model 55 or 65 only; the configured state's address, never a contingency authorizer's.
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  // The request's Id without "ID": the request and answer files of one range share it.
  std::string GerarPrefixoArquivo() override;

private:
  std::string FID;
  int FModelo = 55;
  int FSerie = 0;
  std::string FCNPJ;
  int FAno = 0;
  int FNumeroInicial = 0;
  int FNumeroFinal = 0;
  std::string FJustificativa;
  std::string FProtocolo;
  // The answer's common fields, as last read (the environment and state of the settings before).
  TRetornoDFe FRetorno;
  std::string FXML_ProcInutNFe;
  std::string FNomeArquivo;
};

}  // namespace tarvo::nfe
