#pragma once

// The request to invalidate a range of CT-e numbers of one series (inutCTe), its answer
// (retInutCTe) and the processed invalidation (ProcInutCTe) that holds both. The request is
// written under the older generator's field rules (breaks become alerts, the authority judges
// the request); a request, an answer or a processed invalidation is read back for the
// print-outs and the callers.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/Signature.h"

namespace tarvo::cte {

class TRetInutCTe {
public:
  TRetInutCTe();
  virtual ~TRetInutCTe();

  // The text to read, set by the caller.
  std::string XmlRetorno;

  std::string versao;
  std::string Id;  // the request's, in a processed invalidation
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  std::string xJust;  // the request's, in a processed invalidation
  int cUF = 0;
  int ano = 0;
  std::string CNPJ;
  int Modelo = 0;
  int Serie = 0;
  int nCTIni = 0;
  int nCTFin = 0;
  TDateTime dhRecbto = 0;
  std::string nProt;

  // True when the text holds an answer (retInutCTe) or at least a request's infInut; the range,
  // time and protocol are read only for 102 (range invalidated). False for a text without
  // either or one that does not parse; never raises.
  bool LerXml();
};

class TinutCTe {
public:
  TinutCTe();
  virtual ~TinutCTe();
  TinutCTe(const TinutCTe&) = delete;
  TinutCTe& operator=(const TinutCTe&) = delete;

  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  int cUF = 0;
  int ano = 0;  // two or four digits
  std::string CNPJ;
  int modelo = 57;
  int serie = 0;
  int nCTIni = 0;
  int nCTFin = 0;
  std::string xJust;
  std::string ID;      // the request's Id, set by GerarXML
  std::string Versao;  // layout version
  TSignature signature;
  TRetInutCTe RetInutCTe;

  TGerador& Gerador() { return FGerador; }
  const TGerador& Gerador() const { return FGerador; }

  // The request into Gerador().ArquivoFormatoXML; true when the generator recorded no alert. A
  // series, number, state or model that does not fit its width in the Id raises
  // EZUReDFeException: a range that is cut would invalidate other numbers than asked.
  bool GerarXML();
  // The file's text (by its byte-order mark, else single-byte) through LerXMLFromString.
  bool LerXML(const std::string& CaminhoArquivo);
  // A request, an answer or a processed invalidation: the request part into the fields, the
  // answer part into RetInutCTe. The result is the answer reader's; false on any error.
  bool LerXMLFromString(const std::string& AXML);

private:
  TGerador FGerador;
};

}  // namespace tarvo::cte
