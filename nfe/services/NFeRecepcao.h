#pragma once

// The batch send (enviNFe): the signed notes of the component's collection, packed or not,
// for asynchronous processing (the answer is a receipt, queried later) or synchronous
// processing (the answer carries the note's protocol, which goes into the note with its
// nfeProc). NFC-e batches are always synchronous and hold one note.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo {
class TretEnvDFe;
}

namespace tarvo::nfe {

class TRetConsSitNFe;

class TNFeRecepcao : public TNFeWebService {
public:
  TNFeRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais);
  ~TNFeRecepcao() override;

  // Empties the answer; Lote, Sincrono and Zipado stay.
  void Clear() override;

  std::string Recibo() const { return Trim(FRecibo); }
  const std::string& versao() const { return FRetorno.versao; }
  TZUReTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  // Of the note's protocol, when a synchronous answer carries one.
  int cStat() const { return FRetorno.cStat; }
  int cUF() const { return FRetorno.cUF; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  TDateTime dhRecbto() const { return FRetorno.dhRecbto; }
  int TMed() const { return FTMed; }
  const std::string& Protocolo() const { return FProtocolo; }
  std::string Lote() const { return Trim(FLote); }
  void SetLote(const std::string& v) { FLote = v; }
  bool Sincrono() const { return FSincrono; }
  void SetSincrono(bool v) { FSincrono = v; }
  bool Zipado() const { return FZipado; }
  void SetZipado(bool v) { FZipado = v; }

  // The largest message body accepted, in characters (after packing).
  static constexpr std::size_t TamanhoMaximoDados = 500 * 1024;

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosIntegrador() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarMsgLog() override;

private:
  bool LeituraAssincrona() const;
  // The answer read as a receipt (retEnviNFe with infRec); true for 103.
  bool LerRespostaAssincrona();

  TdfeVersaoDF FVersaoDF = TdfeVersaoDF::ve400;
  std::unique_ptr<TretEnvDFe> FRetEnvNFe;
  std::unique_ptr<TRetConsSitNFe> FRetConsSitNFe;

  std::string FRecibo;
  // The answer's common fields, as last read (the environment and state of the settings before).
  TRetornoDFe FRetorno;
  int FTMed = 0;
  std::string FProtocolo;
  std::string FLote;
  bool FSincrono = false;
  bool FZipado = false;
  // The last answer was read as a receipt (also a synchronous send the authorizer took for
  // later processing).
  bool FRespostaAssincrona = true;
};

}  // namespace tarvo::nfe
