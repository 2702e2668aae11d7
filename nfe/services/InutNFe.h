#pragma once

// The request to invalidate a range of note numbers of one series (inutNFe): written for the
// invalidation service, and read back from a stored request or processed invalidation
// (ProcInutNFe, whose answer then fills RetInutNFe) for the print-outs and the callers.

#include <string>

#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/Signature.h"
#include "nfe/services/RetInutNFe.h"

namespace tarvo::nfe {

class TinutNFe {
public:
  TinutNFe();
  virtual ~TinutNFe();
  TinutNFe(const TinutNFe&) = delete;
  TinutNFe& operator=(const TinutNFe&) = delete;

  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  int cUF = 0;
  int ano = 0;  // two or four digits; GerarXML leaves the two-digit year
  std::string CNPJ;
  int modelo = 55;
  int serie = 0;
  int nNFIni = 0;
  int nNFFin = 0;
  std::string xJust;
  std::string ID;      // the request's Id, computed by GerarXML
  std::string Versao;  // layout version, "4.00"
  TRetInutNFe RetInutNFe;
  TSignature signature;
  std::string XML;  // the text last read

  // The request text; its Id is computed into ID. In state 51 an 11-digit issuer number is a
  // CPF. A value that does not fit its width in the Id or in the layout (state and model 2
  // digits, year 2 digits once 2000 is taken off, series 3, numbers 9, issuer 14 characters)
  // raises EZUReDFeException: a range that is cut would invalidate other numbers than asked.
  std::string GerarXML();
  // The Id without "ID" + "-ped-inu.xml".
  std::string ObterNomeArquivo() const;

  // The file's text through LerXMLFromString; raises when the file cannot be read.
  bool LerXML(const std::string& CaminhoArquivo);
  // True unless the text does not parse.
  bool LerXMLFromString(const std::string& AXML);
};

}  // namespace tarvo::nfe
