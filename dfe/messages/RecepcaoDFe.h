#pragma once

// The send of a family's documents, the part the NF-e and CT-e send services share beside their
// web service: the lot and its mode, which stay between calls, and the answer (the receipt of a
// lot, the protocol number, the authority's common fields, the mean processing time), which
// each call's reset empties; the reading and logging of a lot's receipt and the names of the
// exchange's files. The family writes its request and reads its synchronous answer.

#include <cstddef>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {

class TConfiguracoes;
class TretEnvDFe;

class TRecepcaoDFe : public TRespostaDFe {
public:
  std::string Lote() const { return Trim(FLote); }
  void SetLote(const std::string& v) { FLote = v; }
  bool Sincrono() const { return FSincrono; }
  void SetSincrono(bool v) { FSincrono = v; }

  std::string Recibo() const { return Trim(FRecibo); }
  // cStat and xMotivo are the document's protocol's when a synchronous answer carries one.
  int TMed() const { return FTMed; }
  const std::string& Protocolo() const { return FProtocolo; }

  // The largest message body an authority takes, in characters (after packing).
  static constexpr std::size_t TamanhoMaximoDados = 500 * 1024;

protected:
  // The answer emptied, with the environment and state of the settings (when there are any)
  // in place of the answer's.
  void LimparResposta(const TConfiguracoes* AConfiguracoes);
  // A lot's receipt read: the answer's common fields with ADhRecbto, the mean time and the
  // receipt number; true when the lot was received (103).
  bool GuardarRecibo(const TretEnvDFe& ARet, TDateTime ADhRecbto);
  // The log of a lot's receipt: the common fields, the receipt, its time and the mean time.
  static std::string TextoLogRecibo(const TretEnvDFe& ARet, TDateTime ADhRecbto);
  // The stem of the exchange's files: the lot number when APorLote, else the receipt number
  // (the answer's file "pro-rec") or, without one, the lot number ("pro-lot"); letters and
  // digits only, as both end up in file names. Empty when that number is.
  std::string PrefixoDoEnvio(bool APorLote, std::string& AArqResp) const;
  // What is wrong with a message body: "Tamanho do XML de Dados superior a 500 Kbytes..."
  // above the limit; empty when it fits.
  static std::string ProblemaDoTamanho(const std::string& ADados);

  std::string FLote;
  bool FSincrono = false;
  std::string FRecibo;
  std::string FProtocolo;
  int FTMed = 0;
};

}  // namespace tarvo
