#pragma once

// The CT-e number-range invalidation service (inutCTe / retInutCTe): the signed request for one
// model, series and range, and, when the authority answers 102 (range invalidated) or 682, the
// processed invalidation ProcInutCTe, saved as "<Id digits>-procInutCTe.xml" in the
// invalidation folder. From layout 4.00 the authority offers no such service: the request is
// refused before anything is sent.

#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo::cte {

class TCTeInutilizacao : public TCTeWebService {
public:
  explicit TCTeInutilizacao(TZUReCTe* AOwner);
  ~TCTeInutilizacao() override;

  // The answer emptied; the request fields, ID, Protocolo and NomeArquivo stay.
  void Clear() override;

  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v) { FCNPJ = v; }
  int Modelo() const { return FModelo; }
  void SetModelo(int v) { FModelo = v; }
  int Serie() const { return FSerie; }
  void SetSerie(int v) { FSerie = v; }
  int Ano() const { return FAno; }
  void SetAno(int v) { FAno = v; }
  int NumeroInicial() const { return FNumeroInicial; }
  void SetNumeroInicial(int v) { FNumeroInicial = v; }
  int NumeroFinal() const { return FNumeroFinal; }
  void SetNumeroFinal(int v) { FNumeroFinal = v; }
  const std::string& Justificativa() const { return FJustificativa; }
  // Trimmed; empty or shorter than 15 characters is reported through the error path.
  void SetJustificativa(const std::string& v);
  const std::string& ID() const { return FID; }
  const std::string& Protocolo() const { return FProtocolo; }

  const std::string& versao() const { return FRetorno.versao; }
  TZUReTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  int cStat() const { return FRetorno.cStat; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  int cUF() const { return FRetorno.cUF; }
  TDateTime dhRecbto() const { return FRetorno.dhRecbto; }
  const std::string& XML_procInutCTe() const { return FXML_procInutCTe; }
  const std::string& NomeArquivo() const { return FNomeArquivo; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  // The digits of the request's Id: the request and answer files of one range share them.
  std::string GerarPrefixoArquivo() override;

private:
  std::string FCNPJ;
  int FModelo = 57;
  int FSerie = 0;
  int FAno = 0;
  int FNumeroInicial = 0;
  int FNumeroFinal = 0;
  std::string FJustificativa;
  std::string FID;
  std::string FProtocolo;
  // The answer's common fields (the environment and state of the settings before one).
  TRetornoDFe FRetorno;
  std::string FXML_procInutCTe;
  std::string FNomeArquivo;
};

}  // namespace tarvo::cte
