#pragma once

#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"
#include "nfe/model/NFeImposto.h"
#include "nfe/model/NFeReformaTributaria.h"

// The items of an NF-e (det): the product with its specific groups (import and export,
// traceability, vehicle, medicines, weapons, fuel) and the item's taxes.
namespace tarvo::nfe {

struct TNVECollectionItem {
  std::string NVE;

  bool operator==(const TNVECollectionItem&) const = default;
};
class TNVECollection final : public TNFeCollection<TNVECollectionItem> {};

// An addition of an import declaration.
struct TAdiCollectionItem {
  int nAdicao = 0;
  int nSeqAdi = 0;
  std::string cFabricante;
  Currency vDescDI;
  std::string nDraw;

  bool operator==(const TAdiCollectionItem&) const = default;
};
class TAdiCollection final : public TNFeCollection<TAdiCollectionItem> {};

// An import declaration (DI).
struct TDICollectionItem {
  std::string nDi;  // nDI
  TDateTime dDi = 0;
  std::string xLocDesemb;
  std::string UFDesemb;
  TDateTime dDesemb = 0;
  TdfeTipoViaTransp tpViaTransp = TdfeTipoViaTransp::tvMaritima;
  Currency vAFRMM;
  TdfeTipoIntermedio tpIntermedio = TdfeTipoIntermedio::tiContaPropria;
  std::string CNPJ;
  std::string UFTerceiro;
  std::string cExportador;
  TAdiCollection adi;

  bool operator==(const TDICollectionItem&) const = default;
};
class TDICollection final : public TNFeCollection<TDICollectionItem> {};

// An export detail; the last three members form the indirect-export group exportInd.
struct TdetExportCollectionItem {
  std::string nDraw;
  std::string nRE;
  std::string chNFe;
  Currency qExport;

  bool operator==(const TdetExportCollectionItem&) const = default;
};
class TdetExportCollection final : public TNFeCollection<TdetExportCollectionItem> {};

// Batch traceability (rastro).
struct TRastroCollectionItem {
  std::string nLote;
  Currency qLote;
  TDateTime dFab = 0;
  TDateTime dVal = 0;
  std::string cAgreg;

  bool operator==(const TRastroCollectionItem&) const = default;
};
class TRastroCollection final : public TNFeCollection<TRastroCollectionItem> {};

// A new vehicle (veicProd).
struct TveicProd {
  TdfeTipoOperacao tpOP = TdfeTipoOperacao::toVendaConcessionaria;
  std::string chassi;
  std::string cCor;
  std::string xCor;
  std::string pot;
  std::string Cilin;
  std::string pesoL;
  std::string pesoB;
  std::string nSerie;
  std::string tpComb;
  std::string nMotor;
  std::string CMT;
  std::string dist;
  int anoMod = 0;
  int anoFab = 0;
  std::string tpPint;
  int tpVeic = 0;
  int espVeic = 0;
  std::string VIN;
  TdfeCondicaoVeiculo condVeic = TdfeCondicaoVeiculo::cvAcabado;
  std::string cMod;
  std::string cCorDENATRAN;
  int lota = 0;
  int tpRest = 0;

  // The description of the fuel code tpComb ("02" and "2" give "02 - GASOLINA"), computed on
  // every call; a code without one (0 and text that is no integer included) gives tpComb.
  std::string CombDescricao() const;

  bool operator==(const TveicProd&) const = default;
};

// A medicine (med).
struct TMedCollectionItem {
  std::string cProdANVISA;
  std::string xMotivoIsencao;
  std::string nLote;
  Currency qLote;
  TDateTime dFab = 0;
  TDateTime dVal = 0;
  Currency vPMC;

  bool operator==(const TMedCollectionItem&) const = default;
};
class TMedCollection final : public TNFeCollection<TMedCollectionItem> {};

// A weapon (arma).
struct TArmaCollectionItem {
  TdfeTipoArma tpArma = TdfeTipoArma::taUsoPermitido;
  std::string nSerie;
  std::string nCano;
  std::string descr;

  bool operator==(const TArmaCollectionItem&) const = default;
};
class TArmaCollection final : public TNFeCollection<TArmaCollectionItem> {};

struct TCIDE {
  Currency qBCProd;
  Currency vAliqProd;
  Currency vCIDE;

  bool operator==(const TCIDE&) const = default;
};

// The fuel group ICMSComb.
struct TICMSComb {
  Currency vBCICMS;
  Currency vICMS;
  Currency vBCICMSST;
  Currency vICMSST;

  bool operator==(const TICMSComb&) const = default;
};

struct TICMSInter {
  Currency vBCICMSSTDest;
  Currency vICMSSTDest;

  bool operator==(const TICMSInter&) const = default;
};

struct TICMSCons {
  Currency vBCICMSSTCons;
  Currency vICMSSTCons;
  std::string UFcons;

  bool operator==(const TICMSCons&) const = default;
};

// Pump meter readings.
struct Tencerrante {
  int nBico = 0;
  int nBomba = 0;
  int nTanque = 0;
  Currency vEncIni;
  Currency vEncFin;

  bool operator==(const Tencerrante&) const = default;
};

// Origin of the fuel (origComb).
struct TorigCombCollectionItem {
  TindImport indImport = TindImport::iiNacional;
  int cUFOrig = 0;
  Currency pOrig;

  bool operator==(const TorigCombCollectionItem&) const = default;
};
class TorigCombCollection final : public TNFeCollection<TorigCombCollectionItem> {};

// Fuel (comb).
struct TComb {
  int cProdANP = 0;
  Currency pMixGN;
  std::string descANP;
  Currency pGLP;
  Currency pGNn;
  Currency pGNi;
  Currency vPart;
  std::string CODIF;
  Currency qTemp;
  std::string UFcons;
  TCIDE CIDE;
  TICMSComb ICMS;
  TICMSInter ICMSInter;
  TICMSCons ICMSCons;
  Tencerrante encerrante;
  Currency pBio;
  TorigCombCollection origComb;

  bool operator==(const TComb&) const = default;
};

// A presumed-credit entry (gCred).
struct TCredPresumidoCollectionItem {
  std::string cCredPresumido;
  double pCredPresumido = 0;
  double vCredPresumido = 0;

  bool operator==(const TCredPresumidoCollectionItem&) const = default;
};
class TCredPresumidoCollection final : public TNFeCollection<TCredPresumidoCollectionItem> {};

// The product (prod).
struct TProd {
  std::string cProd;
  int nItem = 0;  // written as the nItem attribute of det
  std::string cEAN;
  std::string cBarra;
  std::string xProd;
  std::string NCM;
  TNVECollection NVE;
  std::string EXTIPI;
  std::string CFOP;
  std::string uCom;
  Currency qCom;
  double vUnCom = 0;  // up to 10 decimals
  Currency vProd;
  // The net unit value and item value, without the taxes; written as a pair.
  double vUnComLiq = 0;  // up to 10 decimals
  Currency vProdLiq;
  std::string cEANTrib;
  std::string cBarraTrib;
  std::string uTrib;
  Currency qTrib;
  double vUnTrib = 0;  // up to 10 decimals
  Currency vFrete;
  Currency vSeg;
  Currency vDesc;
  Currency vOutro;
  TdfeIndicadorTotal IndTot = TdfeIndicadorTotal::itSomaTotalNFe;  // indTot
  TDICollection DI;
  std::string xPed;
  std::string nItemPed;
  TdetExportCollection detExport;
  TRastroCollection rastro;
  TveicProd veicProd;
  TMedCollection med;
  TArmaCollection arma;
  TComb comb;
  std::string nRECOPI;
  std::string nFCI;
  std::string CEST;
  TdfeIndEscala indEscala = TdfeIndEscala::ieNenhum;
  std::string CNPJFab;
  std::string cBenef;
  TCredPresumidoCollection CredPresumido;
  // Tax reform.
  TIndicadorEx indBemMovelUsado = TIndicadorEx::tieNenhum;
  TTpCredPresIBSZFM tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpNenhum;
  TcAtivSN cAtivSN = TcAtivSN::caNenhum;  // the item's Simples Nacional activity

  bool operator==(const TProd&) const = default;
};

// An item observation (obsItem).
struct TobsItem {
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TobsItem&) const = default;
};

// One item (det).
struct TDetCollectionItem {
  TProd Prod;
  TImposto Imposto;
  Currency pDevol;     // impostoDevol: returned-goods percentage
  Currency vIPIDevol;  // and the returned IPI
  std::string infAdProd;
  TobsItem obsCont;
  TobsItem obsFisco;
  // Tax reform.
  Currency vItem;
  TDFeReferenciado DFeReferenciado;

  bool operator==(const TDetCollectionItem&) const = default;
};
class TDetCollection final : public TNFeCollection<TDetCollectionItem> {};

}  // namespace tarvo::nfe
