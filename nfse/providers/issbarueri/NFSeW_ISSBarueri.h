#pragma once

// Barueri's RPS is no XML: it is the fixed-width records of the PMB002 remessa file, an RPS
// record "2" (1970 characters) followed by a retention record "3" (18 characters) for each
// federal tax withheld. The provider frames the RPS of a lot with the header "1" and the
// trailer "9" that close the file (RegistroCabecalho, RegistroRodape).
//
// No value is ever cut where the system would read another: an RPS number beyond the 7 digits
// of its field is refused (EZUReNFSeException), a line break inside a field never starts a
// record, documents go as their letters and digits alone, and money is whole cents.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_ISSBarueri : public TNFSeWClass {
public:
  explicit TNFSeW_ISSBarueri(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSBarueri() override;

  // The RPS record and its retention records in LinhasTxt, one a line.
  bool GerarXml() override;

  // The widths of the records.
  static constexpr std::size_t kTamanhoCabecalho = 25;
  static constexpr std::size_t kTamanhoRps = 1970;
  static constexpr std::size_t kTamanhoRetencao = 18;
  static constexpr std::size_t kTamanhoRodape = 38;

  // A money field: the amount in whole cents, right-aligned in 15 zeros.
  static std::string CampoValor(double Valor);
  // The sum of the taxes the note has withheld (the retention records it gets).
  static double TotalRetencoes(const TNFSe& ANFSe);
  // The number of retention records the note gets.
  static int QuantidadeRetencoes(const TNFSe& ANFSe);
  // The header: the issuer's registration and the remessa's identification (11 digits at most).
  static std::string RegistroCabecalho(const std::string& AInscricao, const std::string& AIdentificacao);
  // The trailer: the file's line count, its services' total and its retentions' total.
  static std::string RegistroRodape(int ALinhas, double AValorServicos, double ARetencoes);

private:
  std::string GerarRegistroTipo2() const;
  void GerarRegistrosTipo3();
};

}  // namespace tarvo::nfse
