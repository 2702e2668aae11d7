#pragma once

// Barueri's NFS-e read into one note, from either text the service gives back: the NFS-e XML
// (the document of the city's link, or one "CompNfe" of the received-NFS-e query) or the
// records of the return file ("1" header, "2" NFS-e, "3" item, "4" value), one NFS-e with its
// items and values. The service's activity code lands in the note's municipal taxation code,
// where the writer takes it from. The RPS file the program sends (PMB002: "1" header, "2" RPS,
// "3" retention, "9" trailer), told by its RPS record's fixed kind, is read as the RPS it holds;
// every other text counts as an NFS-e.

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ISSBarueri : public TNFSeRClass {
public:
  explicit TNFSeR_ISSBarueri(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ISSBarueri() override;

  // The XML when the text is markup, else the records. A record shorter than its layout, or a
  // value record before any item, raises EZUReNFSeException naming its line.
  bool LerXml() override;

  // Whether the text is markup (the NFS-e XML) rather than the return file's records.
  static bool EhRetornoXml(const std::string& ATexto);
  // A YYYYMMDD date of the return file with its HHMMSS time when that is not blank; 0 for a
  // blank or impossible date.
  static TDateTime DataHoraRetorno(const std::string& AData, const std::string& AHora);
  // The lines of a return file: CR LF, a lone CR or a lone LF end a line.
  static std::vector<std::string> LinhasRetorno(const std::string& ATexto);

protected:
  bool VerificarXmlNFSe(const std::string&) const override { return true; }

private:
  void LerXmlNfse(const TZUReXmlNode* ANode);
  void LerRegistros();
  void LerRegistroTipo2(const std::string& ALinha);
  // The RPS file's RPS record and retention records.
  void LerRegistroRps(const std::string& ALinha);
  void LerRegistroRetencao(const std::string& ALinha);
  void LerRegistroTipo3(const std::string& ALinha);
  void LerRegistroTipo4(const std::string& ALinha, std::size_t ANumeroLinha);
};

}  // namespace tarvo::nfse
