#pragma once

// The CTAConsult note: a root "nfse" (no namespace) with the provider, the taker, the
// intermediary where there is one, the activity, the deductions and the note's detail, cities
// by their TOM codes, amounts with a point. A party is a person or a company by the count of
// its document's digits; every document travels as its digits.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

struct TEndereco;
struct TContato;
struct TIdentificacao;

class TNFSeW_CTAConsult : public TNFSeWClass {
public:
  explicit TNFSeW_CTAConsult(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_CTAConsult() override;

  bool GerarXml() override;

private:
  // A party's group: prestador and intermediador require every contact; the taker's are
  // optional, and the taker says first whether it is identified at all.
  TNoXml GerarParte(const std::string& ANome, const TIdentificacao& AId, const std::string& ARazao,
                    const TEndereco& AEndereco, const TContato& AContato, bool ATomador);
  // A party's address; AParte names the party ("tomador") where the document read is kept.
  TNoXml GerarEndereco(const TEndereco& AEndereco, const std::string& AParte);
  TNoXml GerarAtividade();
  TNoXml GerarDetalhamento();
};

}  // namespace tarvo::nfse
