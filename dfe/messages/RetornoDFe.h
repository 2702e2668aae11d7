#pragma once

// The fields an authority's answer begins with (versao, tpAmb, verAplic, cStat, xMotivo, cUF,
// dhRecbto) and those of a document's authorisation protocol (infProt of protNFe, protCTe), each
// read, cleared, copied and logged in one place. The answer readers and the services hold them
// as bases, so a field keeps its layout name (ret.cStat) wherever it is read.

#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {
class TConfiguracoes;
class TZUReXmlNode;

// The common fields a layout's answer carries: a field outside the set is neither read nor
// logged, so an answer without tpAmb (the registry query's) is not refused for lacking it.
enum TCampoRetorno : unsigned {
  crVersao = 1u << 0,
  crTpAmb = 1u << 1,
  crVerAplic = 1u << 2,
  crCStat = 1u << 3,
  crXMotivo = 1u << 4,
  crCUF = 1u << 5,
  crDhRecbto = 1u << 6,
  crTodos = (1u << 7) - 1,
};

// "Rotulo: valor \r\n", the line of the services' log texts.
std::string LinhaLog(std::string_view rotulo, std::string_view valor);
// A date-time as the log texts show it ("dd/mm/yyyy hh:nn:ss"); empty for no time.
std::string DataHoraLog(TDateTime d);

struct TRetornoDFe {
  std::string versao;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  TDateTime dhRecbto = 0;
  // The UTC offset dhRecbto was received with, as TProtocoloDFe keeps it.
  std::string dhRecbtoFuso;

  // Reads the fields of ACampos from the answer element: versao from its attribute, the others
  // from its children (a missing child reads as empty). Raises on a tpAmb other than "1" or
  // "2" and on a malformed dhRecbto; the fields read before stay.
  void LerRetorno(const TZUReXmlNode* AResposta, unsigned ACampos = crTodos);
  void LimparRetorno() { *this = TRetornoDFe(); }
  // Emptied as a service's answer before its call: the environment and state of the settings
  // (when there are any) stand in place of the answer's.
  void LimparRetorno(const TConfiguracoes* AConfiguracoes);
  // The common part alone, to copy an answer's fields into a service: s.Retorno() = r.Retorno().
  TRetornoDFe& Retorno() { return *this; }
  const TRetornoDFe& Retorno() const { return *this; }
  // The log lines of the fields of ACampos, in this order: "Versão Layout", "Ambiente",
  // "Versão Aplicativo", "Status Código", "Status Descrição", "UF", "Recebimento".
  std::string TextoLogRetorno(unsigned ACampos = crTodos) const;
};

// The answer's common fields as a service shows them after its call, as last read: one set of
// readers for every service that keeps them.
class TRespostaDFe {
public:
  const std::string& versao() const { return FRetorno.versao; }
  TZUReTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  int cStat() const { return FRetorno.cStat; }
  int cUF() const { return FRetorno.cUF; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  TDateTime dhRecbto() const { return FRetorno.dhRecbto; }

protected:
  TRetornoDFe FRetorno;
};

// The authorisation protocol of one document, but its key, whose element is named by the
// family (chNFe, chCTe) and which each holder keeps under that name.
struct TProtocoloDFe {
  std::string Id;  // the Id attribute of infProt as received
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string verAplic;
  TDateTime dhRecbto = 0;
  // The UTC offset dhRecbto was received with ("-03:00"), "Z" for a UTC time (dhRecbto then
  // holds that instant in local time), empty when it had none. dhRecbto keeps the clock time
  // as written under a numeric offset.
  std::string dhRecbtoFuso;
  std::string nProt;
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  int cMsg = 0;  // the authority's message to the taxpayer; 0 when none
  std::string xMsg;

  // Reads infProt (the Id attribute and its children). The message pair is read from infProt
  // and, when infProt has none, from AInfFisco (the CT-e layouts keep it beside infProt).
  // Raises on a tpAmb other than "1" or "2" and on a malformed dhRecbto.
  void LerProtocolo(const TZUReXmlNode* AInfProt, const TZUReXmlNode* AInfFisco = nullptr);
  void LimparProtocolo() { *this = TProtocoloDFe(); }
  TProtocoloDFe& Protocolo() { return *this; }
  const TProtocoloDFe& Protocolo() const { return *this; }

  friend bool operator==(const TProtocoloDFe&, const TProtocoloDFe&) = default;
};

}  // namespace tarvo
