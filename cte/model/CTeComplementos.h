#pragma once

#include <string>

#include "cte/model/CTeCollection.h"
#include "cte/model/CTeDocumentos.h"
#include "cte/model/CTeModais.h"
#include "cte/model/CTeValores.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/model/GruposDocumento.h"

// The remaining groups of the document: complemented and annulled CT-e, parties authorised to
// obtain the XML, technical responsible, supplementary data, the GTV-e valuables and the groups
// of the simplified CT-e.
namespace tarvo::cte {

// Complemented CT-e of layouts 2.00 and 3.00 (one key).
struct TInfCteComp {
  std::string chave;

  bool operator==(const TInfCteComp&) const = default;
};

// One complemented CT-e of layout 4.00.
struct TInfCteCompCollectionItem {
  std::string chCTe;

  bool operator==(const TInfCteCompCollectionItem&) const = default;
};
class TInfCteCompCollection final : public TCTeCollection<TInfCteCompCollectionItem> {};

struct TInfCteAnu {
  std::string chCTe;
  TDateTime dEmi = 0;  // of the taker's annulment statement

  bool operator==(const TInfCteAnu&) const = default;
};

// The groups every document kind has alike.
using TautXMLCollectionItem = tarvo::TautXML;
class TautXMLCollection final : public TCTeCollection<TautXMLCollectionItem> {};

using TinfRespTec = tarvo::TinfRespTec;

struct TinfCTeSupl {
  std::string qrCodCTe;

  bool operator==(const TinfCTeSupl&) const = default;
};

// --- GTV-e ---

struct TinfEspecieCollectionItem {
  TEspecie tpEspecie = TEspecie::teNumerario;
  double vEspecie = 0;
  TtpNumerario tpNumerario = TtpNumerario::tnNacional;
  std::string xMoedaEstr;

  bool operator==(const TinfEspecieCollectionItem&) const = default;
};
class TinfEspecieCollection final : public TCTeCollection<TinfEspecieCollectionItem> {};

struct TinfVeiculoCollectionItem {
  std::string placa;
  std::string UF;
  std::string RNTRC;

  bool operator==(const TinfVeiculoCollectionItem&) const = default;
};
class TinfVeiculoCollection final : public TCTeCollection<TinfVeiculoCollectionItem> {};

struct TdetGTV {
  double qCarga = 0;  // number of volumes
  TinfEspecieCollection infEspecie;
  TinfVeiculoCollection infVeiculo;

  bool operator==(const TdetGTV&) const = default;
};

// --- Simplified CT-e ---

struct TinfNFeTranspParcialCollectionItem {
  std::string chNFe;

  bool operator==(const TinfNFeTranspParcialCollectionItem&) const = default;
};
class TinfNFeTranspParcialCollection final
    : public TCTeCollection<TinfNFeTranspParcialCollectionItem> {};

// A previous CT-e of a service item.
struct TinfDocAntCollectionItem {
  std::string chCTe;
  TtpPrest tpPrest = TtpPrest::tpTotal;
  TinfNFeTranspParcialCollection infNFeTranspParcial;  // when the service is partial

  bool operator==(const TinfDocAntCollectionItem&) const = default;
};
class TinfDocAntCollection final : public TCTeCollection<TinfDocAntCollectionItem> {};

// A service item.
struct TdetCollectionItem {
  int cMunIni = 0;
  std::string xMunIni;
  int cMunFim = 0;
  std::string xMunFim;
  Currency vPrest;
  Currency vPrestLiq;  // without any tax
  Currency vRec;
  TCompCollection Comp;
  TIBSCBS IBSCBS;      // the layout of NT 2026.004 on: each item its own IBS and CBS (imp before)
  TInfNFeCollection infNFe;
  TinfDocAntCollection infdocAnt;

  bool operator==(const TdetCollectionItem&) const = default;
};
class TdetCollection final : public TCTeCollection<TdetCollectionItem> {};

// Modal groups of the simplified CT-e, distinct from those of the normal data.
struct TinfModal {
  TRodo rodo;
  TAereo aereo;
  TAquav aquav;

  bool operator==(const TinfModal&) const = default;
};

struct Ttotal {
  Currency vTPrest;
  Currency vTPrestLiq;
  Currency vTRec;
  TIBSCBSTot IBSCBSTot;
  double vTotDFe = 0;

  bool operator==(const Ttotal&) const = default;
};

}  // namespace tarvo::cte
