#pragma once

// The NFS-e and RPS of the upper-case NOTA layouts read into one note. An NFS-e is a "NOTA"
// that carries the note's number ("COD") or the provider's document ("PRESTCPFCNPJ"); any
// other is an RPS: the kind is told by the document's structure, never by a word met anywhere
// in its text. AssessorPublico and Smart4 differ in where the provider's registration is, how
// a cancellation's time joins its date, and where an RPS's activity lands; ISSMap answers in
// Smart4's form (its reader stands in the provider's folder).

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_AssessorPublico : public TNFSeRPorTipo {
public:
  explicit TNFSeR_AssessorPublico(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_AssessorPublico() override;

  // The group under which an RPS read keeps, for the writer, its retention flags (RETPIS…) as
  // they stood beside the amount read: "" where the document had none.
  static constexpr const char* kGrupoLido = "NOTA";

protected:
  // The kind is decided on the parsed document: an NFS-e is the note the system made, it has
  // its number or the provider's document.
  bool VerificarXmlNFSe(const std::string&) const override { return false; }
  TtpXML TipoDoDocumento(const TZUReXmlNode* ARaiz) const override;
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  virtual void LerCancelamento(const TZUReXmlNode* ANota);
  // The element an RPS is read from.
  virtual const TZUReXmlNode* NotaDoRps(const TZUReXmlNode* ARaiz) const;
  // Smart4's differences.
  virtual std::string TagInscricaoPrestador() const { return "PRESTINSCRICAOMUN"; }
  // Whether an RPS's activity is also the service's item of the list.
  virtual bool AtividadeNoItemDaLista() const { return false; }
  // Whether a cancellation's time is joined to its date also when the date has no digit.
  virtual bool HoraSemData() const { return false; }
  // A "DD/MM/YYYY hh:nn:ss" text; 0 when it does not convert.
  static TDateTime DataHoraNota(const std::string& Texto);
  static bool TemDigito(const std::string& Texto);
};

class TNFSeR_Smart4 : public TNFSeR_AssessorPublico {
public:
  explicit TNFSeR_Smart4(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Smart4() override;

protected:
  const TZUReXmlNode* NotaDoRps(const TZUReXmlNode* ARaiz) const override { return ARaiz; }
  std::string TagInscricaoPrestador() const override { return "PRESTCODMOBILIARIO"; }
  bool AtividadeNoItemDaLista() const override { return true; }
  bool HoraSemData() const override { return true; }
};

}  // namespace tarvo::nfse
