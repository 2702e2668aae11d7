/*
 * Holds what a document says about its means of transport as plain value types, with one top-level
 * struct per modal and smaller structs and lists nested inside it. The readers in CTeR.cpp fill
 * them, one method per top-level struct, and a group the document lacks keeps the defaults written
 * here. Nothing records whether a group was present, so code that needs to know must look at its
 * contents or at ide.modal. The defaulted comparisons descend through nested structs and lists, so
 * two groups are equal when their whole trees are.
 */
#pragma once

#include <string>

#include "cte/model/CTeCollection.h"
#include "cte/model/CTeDocumentos.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

// The transport modal groups: road, road of the CT-e OS, air, water, rail, pipeline and
// multimodal. The normal data hold one of each (the document uses the one ide.modal names); the
// simplified CT-e holds its own road, air and water groups.
namespace tarvo::cte {

// --- Road ---

struct TEmiOCC {
  std::string CNPJ;
  std::string cInt;
  std::string IE;
  std::string UF;
  std::string fone;

  // Defaulted, so a member added to the struct joins the comparison without further work; the
  // other groups below rely on the same.
  bool operator==(const TEmiOCC&) const = default;
};

// A collection order.
struct TOccCollectionItem {
  std::string serie;
  int nOcc = 0;
  TDateTime dEmi = 0;
  TEmiOCC emiOcc;

  bool operator==(const TOccCollectionItem&) const = default;
};
class TOccCollection final : public TCTeCollection<TOccCollectionItem> {};

// A toll voucher.
struct TValePedCollectionItem {
  std::string CNPJForn;
  std::string nCompra;
  std::string CNPJPg;
  Currency vValePed;

  bool operator==(const TValePedCollectionItem&) const = default;
};
class TValePedCollection final : public TCTeCollection<TValePedCollectionItem> {};

// Owner of a third party's vehicle.
struct TProp {
  std::string CNPJCPF;
  std::string RNTRC;
  std::string xNome;
  std::string IE;
  std::string UF;
  // Read together with the rest of the prop group. When a vehicle has no such group this default
  // stays, so it does not show that an owner was given.
  TtpProp tpProp = TtpProp::tpTACAgregado;

  bool operator==(const TProp&) const = default;
};

// A vehicle of the road group. It has two members called tpProp in different enumerations: this
// one's own, and the owner's inside Prop.
struct TVeicCollectionItem {
  std::string cInt;
  std::string RENAVAM;
  std::string placa;
  int tara = 0;
  int capKG = 0;
  int capM3 = 0;
  TcteTipoPropriedade tpProp = TcteTipoPropriedade::tpProprio;
  TcteTipoVeiculo tpVeic = TcteTipoVeiculo::tvTracao;
  TTipoRodado tpRod = TTipoRodado::trNaoAplicavel;
  TTipoCarroceria tpCar = TTipoCarroceria::tcNaoAplicavel;
  std::string UF;
  TProp Prop;  // empty for the carrier's own vehicle

  bool operator==(const TVeicCollectionItem&) const = default;
};
class TVeicCollection final : public TCTeCollection<TVeicCollectionItem> {};

// A driver.
struct TMotoCollectionItem {
  std::string xNome;
  std::string CPF;

  bool operator==(const TMotoCollectionItem&) const = default;
};
class TMotoCollection final : public TCTeCollection<TMotoCollectionItem> {};

// Road data of a normal CT-e and, through infModal, of the simplified CT-e. Its lists belong to it
// by value.
struct TRodo {
  std::string RNTRC;
  TDateTime dPrev = 0;
  // Keeps ltNao when the element is absent, because the reader tests for the element before
  // converting it.
  TcteLotacao lota = TcteLotacao::ltNao;
  std::string CIOT;
  TOccCollection occ;
  TValePedCollection valePed;
  TVeicCollection veic;
  TLacreCollection lacRodo;
  TMotoCollection moto;

  bool operator==(const TRodo&) const = default;
};

// --- Road, CT-e OS ---

struct TPropOS {
  std::string CNPJCPF;
  std::string TAF;
  std::string NroRegEstadual;
  std::string xNome;
  std::string IE;
  std::string UF;
  TtpProp tpProp = TtpProp::tpTACAgregado;

  bool operator==(const TPropOS&) const = default;
};

// Held singly by TRodoOS, where TRodo holds a list of vehicles.
struct TVeicOS {
  std::string placa;
  std::string RENAVAM;
  // The vehicle's own state; prop has another UF, and the reader cuts the owner out of the text
  // before it reads this one.
  std::string UF;
  TPropOS prop;

  bool operator==(const TVeicOS&) const = default;
};

struct TinfFretamento {
  TtpFretamento tpFretamento = TtpFretamento::tfNenhum;
  TDateTime dhViagem = 0;

  bool operator==(const TinfFretamento&) const = default;
};

struct TRodoOS {
  std::string NroRegEstadual;
  std::string TAF;
  TVeicOS veic;
  TinfFretamento infFretamento;

  bool operator==(const TRodoOS&) const = default;
};

// --- Air ---

struct TTarifa {
  std::string CL;
  std::string cTar;
  Currency vTar;

  bool operator==(const TTarifa&) const = default;
};

// Wraps a single handling code so that the codes can form a collection. Which text maps to which
// code depends on the layout version.
struct TpInfManuCollectionItem {
  TpInfManu nInfManu = TpInfManu::imCEEAV;

  bool operator==(const TpInfManuCollectionItem&) const = default;
};
class TpInfManuCollection final : public TCTeCollection<TpInfManuCollectionItem> {};

struct TNatCarga {
  std::string xDime;
  // Filled from the repeated element cInfManu, whose spelling differs from this member's.
  TpInfManuCollection cinfManu;
  std::string cIMP;

  bool operator==(const TNatCarga&) const = default;
};

// Its peri list is apart from the one in TInfCTeNorm: this one is read from inside the air group,
// the other directly from the normal data.
struct TAereo {
  int nMinu = 0;
  std::string nOCA;
  TDateTime dPrevAereo = 0;
  std::string xLAgEmi;
  std::string IdT;
  TTarifa tarifa;
  TNatCarga natCarga;
  TPeriCollection peri;

  bool operator==(const TAereo&) const = default;
};

// --- Water ---

struct TBalsaCollectionItem {
  std::string xBalsa;

  bool operator==(const TBalsaCollectionItem&) const = default;
};
class TBalsaCollection final : public TCTeCollection<TBalsaCollectionItem> {};

struct TInfNFAquavCollectionItem {
  std::string serie;
  std::string nDoc;
  // An apportioned quantity, kept as a double and not as an amount.
  double unidRat = 0;

  bool operator==(const TInfNFAquavCollectionItem&) const = default;
};
class TInfNFAquavCollection final : public TCTeCollection<TInfNFAquavCollectionItem> {};

struct TInfNFeAquavCollectionItem {
  std::string chave;
  double unidRat = 0;

  bool operator==(const TInfNFeAquavCollectionItem&) const = default;
};
class TInfNFeAquavCollection final : public TCTeCollection<TInfNFeAquavCollectionItem> {};

// Documents in a container.
struct TInfDocAquav {
  TInfNFAquavCollection infNF;
  TInfNFeAquavCollection infNFe;

  bool operator==(const TInfDocAquav&) const = default;
};

// A container.
struct TdetContCollectionItem {
  std::string nCont;
  TLacreCollection Lacre;
  TInfDocAquav infDoc;

  bool operator==(const TdetContCollectionItem&) const = default;
};
class TdetContCollection final : public TCTeCollection<TdetContCollectionItem> {};

// vPrest is a single amount of this group and has nothing to do with the vPrest group of the
// document. Each container in detCont owns its seals and its documents.
struct TAquav {
  Currency vPrest;
  Currency vAFRMM;
  std::string nBooking;
  std::string nCtrl;
  std::string xNavio;
  TBalsaCollection balsa;
  std::string nViag;
  TcteDirecao direc = TcteDirecao::drNorte;
  std::string prtEmb;
  std::string prtTrans;
  std::string prtDest;
  TTipoNavegacao tpNav = TTipoNavegacao::tnInterior;
  std::string irin;
  TdetContCollection detCont;

  bool operator==(const TAquav&) const = default;
};

// --- Rail ---

struct TTrafMut {
  TcteTrafegoMutuo respFat = TcteTrafegoMutuo::tmOrigem;
  TcteTrafegoMutuo ferrEmi = TcteTrafegoMutuo::tmOrigem;
  // Filled for layouts other than 2.00; layout 2.00 gives its freight in TFerrov::vFrete.
  Currency vFrete;
  std::string chCTeFerroOrigem;

  bool operator==(const TTrafMut&) const = default;
};

struct TEnderFerro {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  // A number, so 01001000 is held as 1001000 and has to be padded back to eight digits when
  // written.
  int CEP = 0;
  std::string UF;

  bool operator==(const TEnderFerro&) const = default;
};

// A railway involved.
struct TFerroEnvCollectionItem {
  std::string xNome;
  std::string IE;
  std::string CNPJ;
  std::string cInt;
  TEnderFerro enderFerro;

  bool operator==(const TFerroEnvCollectionItem&) const = default;
};
class TFerroEnvCollection final : public TCTeCollection<TFerroEnvCollectionItem> {};

// A wagon.
struct TDetVagCollectionItem {
  int nVag = 0;
  Currency cap;
  std::string tpVag;
  Currency pesoR;
  Currency pesoBC;

  bool operator==(const TDetVagCollectionItem&) const = default;
};
class TDetVagCollection final : public TCTeCollection<TDetVagCollectionItem> {};

// One struct for two arrangements: in layout 2.00 the railways and the freight stand directly in
// the rail group, in the others inside the mutual traffic. ferroEnv receives the railways in both
// cases.
struct TFerrov {
  TcteTipoTrafego tpTraf = TcteTipoTrafego::ttProprio;
  TTrafMut trafMut;
  std::string fluxo;
  std::string idTrem;
  Currency vFrete;
  TFerroEnvCollection ferroEnv;
  // Filled from layout 2.00 documents; the reader returns before the wagons in the others.
  TDetVagCollection detVag;

  bool operator==(const TFerrov&) const = default;
};

// --- Pipeline ---

struct TDuto {
  // Six places in the layout, more than an amount keeps.
  double vTar = 0;
  TDateTime dIni = 0;
  TDateTime dFim = 0;
  TclassDuto classDuto = TclassDuto::tcdNenhum;
  TtpContratacao tpContratacao = TtpContratacao::tcNenhum;
  std::string codPontoEntrada;
  std::string codPontoSaida;
  std::string nContrato;

  bool operator==(const TDuto&) const = default;
};

// --- Multimodal ---

struct TMultimodal {
  std::string COTM;
  TdfeindNegociavel indNegociavel = TdfeindNegociavel::inNaoNegociavel;
  // This and the next three members come from elements nested deeper in the XML and are held flat
  // here.
  std::string xSeg;
  std::string CNPJ;
  std::string nApol;
  std::string nAver;

  bool operator==(const TMultimodal&) const = default;
};

}  // namespace tarvo::cte
