#pragma once

#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/model/GruposDocumento.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"

// The document groups after payment: the sale's intermediary, additional information, export,
// purchase, sugar-cane supply, the NFC-e supplement, the technical responsible and the
// agricultural group.
namespace tarvo::nfe {

// The intermediary of the sale.
struct TinfIntermed {
  std::string CNPJ;
  std::string idCadIntTran;

  bool operator==(const TinfIntermed&) const = default;
};

// An observation for the taxpayer (obsCont).
struct TobsContCollectionItem {
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TobsContCollectionItem&) const = default;
};
class TobsContCollection final : public TNFeCollection<TobsContCollectionItem> {};

// An observation for the tax authority (obsFisco).
struct TobsFiscoCollectionItem {
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TobsFiscoCollectionItem&) const = default;
};
class TobsFiscoCollection final : public TNFeCollection<TobsFiscoCollectionItem> {};

// A referenced process (procRef).
struct TprocRefCollectionItem {
  std::string nProc;
  TdfeIndicadorProcesso indProc = TdfeIndicadorProcesso::ipSEFAZ;
  TtpAto tpAto = TtpAto::taNenhum;

  bool operator==(const TprocRefCollectionItem&) const = default;
};
class TprocRefCollection final : public TNFeCollection<TprocRefCollectionItem> {};

struct TInfAdic {
  std::string infAdFisco;
  std::string infCpl;
  TobsContCollection obsCont;
  TobsFiscoCollection obsFisco;
  TprocRefCollection procRef;

  bool operator==(const TInfAdic&) const = default;
};

struct TExporta {
  std::string UFembarq;
  std::string xLocEmbarq;
  std::string UFSaidaPais;
  std::string xLocExporta;
  std::string xLocDespacho;

  bool operator==(const TExporta&) const = default;
};

struct TCompra {
  std::string xNEmp;
  std::string xPed;
  std::string xCont;

  bool operator==(const TCompra&) const = default;
};

// Daily supply (forDia).
struct TForDiaCollectionItem {
  int dia = 0;
  // Ten places in the layout, more than an amount keeps.
  double qtde = 0;

  bool operator==(const TForDiaCollectionItem&) const = default;
};
class TForDiaCollection final : public TNFeCollection<TForDiaCollectionItem> {};

// A deduction (deduc).
struct TDeducCollectionItem {
  std::string xDed;
  Currency vDed;

  bool operator==(const TDeducCollectionItem&) const = default;
};
class TDeducCollection final : public TNFeCollection<TDeducCollectionItem> {};

// Sugar-cane supply (cana).
struct Tcana {
  std::string safra;
  std::string ref;
  TForDiaCollection fordia;
  double qTotMes = 0;
  double qTotAnt = 0;
  double qTotGer = 0;
  TDeducCollection deduc;
  Currency vFor;
  Currency vTotDed;
  Currency vLiqFor;

  bool operator==(const Tcana&) const = default;
};

// The NFC-e supplement: filled after signing by the note collection, or by the reader.
struct TinfNFeSupl {
  std::string qrCode;
  std::string urlChave;

  bool operator==(const TinfNFeSupl&) const = default;
};

// The technical responsible (the group every document kind has alike).
using TinfRespTec = tarvo::TinfRespTec;

// A pesticide prescription.
struct TdefensivoCollectionItem {
  std::string nReceituario;
  std::string CPFRespTec;

  bool operator==(const TdefensivoCollectionItem&) const = default;
};
class TdefensivoCollection final : public TNFeCollection<TdefensivoCollectionItem> {};

// The transit permit.
struct TguiaTransito {
  std::string UFGuia;
  TtpGuia tpGuia = TtpGuia::tpgNenhum;
  std::string serieGuia;
  std::string nGuia;

  bool operator==(const TguiaTransito&) const = default;
};

struct Tagropecuario {
  TdefensivoCollection defensivo;
  TguiaTransito guiaTransito;

  bool operator==(const Tagropecuario&) const = default;
};

}  // namespace tarvo::nfe
