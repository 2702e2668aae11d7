#pragma once

// The SigISS documents read back into a note: the RPS ("GerarNota", the writer's document), an
// issued note (a consultation's "DadosNota", or the flat answer itself) and the mirror that
// version 1.03 returns ("EspelhoNfse"). Every version reads with this reader.

#include <optional>
#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

// A date as the system writes it in its notes, in any of the forms met: "2023-05-10" (with a
// time after a blank or a "T" and a zone "Z" or "±hh:mm"), "10/05/2023" (with a time), and the
// free form of mail headers ("Wed, 10 May 2023 14:00:00 -0300", a month by its short name in
// English, Portuguese, French, German or Czech, a zone by its offset or abbreviation, "DST"
// adding an hour). A value with a zone is that instant in the machine's local time; one without
// is the date and time as written, so a date alone is that date in any time zone. In the free
// form a missing year is 1980, a missing month or day 1, and a day past the month's end its last
// day; a numeric form that names no real day gives none, as does a text in which no year, month
// or day is found at all.
std::optional<TDateTime> LerDataSigISS(const std::string& Texto);

class TNFSeR_SigISS : public TNFSeRPorTipo {
public:
  explicit TNFSeR_SigISS(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_SigISS() override;

  bool LerXmlRps(const TZUReXmlNode* ARaiz) override;
  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
  bool LerXmlEspelho(const TZUReXmlNode* ARaiz) override;

protected:
  void Configuracao() override;
  // The kind is told by the text: the RPS's root, then an issued note, then the mirror.
  TtpXML TipoDoDocumento(const TZUReXmlNode* ARaiz) const override;

private:
  // The date of the element; 0 without it, and 0 with an alert naming it when its text is no
  // date.
  TDateTime DataDoElemento(const TZUReXmlNode* APai, const std::string& ANome);
  // The city's name (and its state, where still empty) of the code.
  void NomearCidade(const std::string& ACodigo, std::string& AMunicipio, std::string& AUF) const;
};

class TNFSeR_SigISS101 : public TNFSeR_SigISS {
public:
  using TNFSeR_SigISS::TNFSeR_SigISS;
  ~TNFSeR_SigISS101() override;
};

class TNFSeR_SigISS103 : public TNFSeR_SigISS {
public:
  using TNFSeR_SigISS::TNFSeR_SigISS;
  ~TNFSeR_SigISS103() override;
};

}  // namespace tarvo::nfse
