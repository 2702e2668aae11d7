#pragma once

#include <string>

#include "cte/model/CTeCollection.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

// Groups of the normal CT-e data other than the modals: cargo, documents carried, previous
// documents, insurance, dangerous goods, new vehicles, billing, substitution and the CT-e OS
// service groups. The seal and dangerous-goods lists serve the modal groups too; the cargo,
// NF-e list, billing and substitution serve the simplified CT-e.
namespace tarvo::cte {

struct TInfQCollectionItem {
  TUnidMed cUnid = TUnidMed::uM3;
  std::string tpMed;
  Currency qCarga;

  bool operator==(const TInfQCollectionItem&) const = default;
};
class TInfQCollection final : public TCTeCollection<TInfQCollectionItem> {};

struct TInfCarga {
  Currency vCarga;
  std::string proPred;
  std::string xOutCat;
  TInfQCollection infQ;
  Currency vCargaAverb;

  bool operator==(const TInfCarga&) const = default;
};

// A seal: the item of every seal list of the model.
struct TLacreCollectionItem {
  std::string nLacre;

  bool operator==(const TLacreCollectionItem&) const = default;
};
class TLacreCollection final : public TCTeCollection<TLacreCollectionItem> {};

struct TinfUnidCargaCollectionItem {
  TUnidCarga tpUnidCarga = TUnidCarga::ucContainer;
  std::string idUnidCarga;
  TLacreCollection lacUnidCarga;
  double qtdRat = 0;

  bool operator==(const TinfUnidCargaCollectionItem&) const = default;
};
class TinfUnidCargaCollection final : public TCTeCollection<TinfUnidCargaCollectionItem> {};

// A transport unit carries its own seals and cargo units, so a cargo unit sits either directly
// under a document or under one of its transport units.
struct TinfUnidTranspCollectionItem {
  TUnidTransp tpUnidTransp = TUnidTransp::utRodoTracao;
  std::string idUnidTransp;
  TLacreCollection lacUnidTransp;
  TinfUnidCargaCollection infUnidCarga;
  double qtdRat = 0;

  bool operator==(const TinfUnidTranspCollectionItem&) const = default;
};
class TinfUnidTranspCollection final : public TCTeCollection<TinfUnidTranspCollectionItem> {};

// A paper invoice carried.
struct TInfNFCollectionItem {
  std::string nRoma;
  std::string nPed;
  TcteModeloNF modelo = TcteModeloNF::moNF011AAvulsa;
  std::string serie;
  std::string nDoc;
  TDateTime dEmi = 0;
  Currency vBC;
  Currency vICMS;
  Currency vBCST;
  Currency vST;
  Currency vProd;
  Currency vNF;
  int nCFOP = 0;
  Currency nPeso;
  std::string PIN;
  TDateTime dPrev = 0;
  TinfUnidTranspCollection infUnidTransp;
  TinfUnidCargaCollection infUnidCarga;

  bool operator==(const TInfNFCollectionItem&) const = default;
};
class TInfNFCollection final : public TCTeCollection<TInfNFCollectionItem> {};

struct TInfNFeCollectionItem {
  std::string chave;
  std::string PIN;
  TDateTime dPrev = 0;
  TinfUnidTranspCollection infUnidTransp;
  TinfUnidCargaCollection infUnidCarga;

  bool operator==(const TInfNFeCollectionItem&) const = default;
};
class TInfNFeCollection final : public TCTeCollection<TInfNFeCollectionItem> {};

struct TInfOutrosCollectionItem {
  TcteTipoDocumento tpDoc = TcteTipoDocumento::tdDeclaracao;
  std::string descOutros;
  std::string nDoc;
  TDateTime dEmi = 0;
  Currency vDocFisc;
  TDateTime dPrev = 0;
  TinfUnidTranspCollection infUnidTransp;
  TinfUnidCargaCollection infUnidCarga;

  bool operator==(const TInfOutrosCollectionItem&) const = default;
};
class TInfOutrosCollection final : public TCTeCollection<TInfOutrosCollectionItem> {};

struct TInfDCeCollectionItem {
  std::string chave;

  bool operator==(const TInfDCeCollectionItem&) const = default;
};
class TInfDCeCollection final : public TCTeCollection<TInfDCeCollectionItem> {};

struct TInfDoc {
  TInfNFCollection infNF;
  TInfNFeCollection infNFe;
  TInfOutrosCollection infOutros;
  TInfDCeCollection infDCe;

  bool operator==(const TInfDoc&) const = default;
};

// Previous transport documents.
struct TIdDocAntPapCollectionItem {
  TcteTipoDocumentoAnterior tpDoc = TcteTipoDocumentoAnterior::daCTRC;
  std::string serie;
  std::string subser;
  std::string nDoc;
  TDateTime dEmi = 0;

  bool operator==(const TIdDocAntPapCollectionItem&) const = default;
};
class TIdDocAntPapCollection final : public TCTeCollection<TIdDocAntPapCollectionItem> {};

// The key is chave in layout 2.00 and chCTe from layout 3.00 on; both exist in every layout.
struct TIdDocAntEleCollectionItem {
  std::string chave;
  std::string chCTe;

  bool operator==(const TIdDocAntEleCollectionItem&) const = default;
};
class TIdDocAntEleCollection final : public TCTeCollection<TIdDocAntEleCollectionItem> {};

struct TIdDocAntCollectionItem {
  TIdDocAntPapCollection idDocAntPap;
  TIdDocAntEleCollection idDocAntEle;

  bool operator==(const TIdDocAntCollectionItem&) const = default;
};
class TIdDocAntCollection final : public TCTeCollection<TIdDocAntCollectionItem> {};

struct TEmiDocAntCollectionItem {
  std::string CNPJCPF;
  std::string IE;
  std::string UF;
  std::string xNome;
  TIdDocAntCollection idDocAnt;

  bool operator==(const TEmiDocAntCollectionItem&) const = default;
};
class TEmiDocAntCollection final : public TCTeCollection<TEmiDocAntCollectionItem> {};

struct TDocAnt {
  TEmiDocAntCollection emiDocAnt;

  bool operator==(const TDocAnt&) const = default;
};

struct TSegCollectionItem {
  TcteRspSeg respSeg = TcteRspSeg::rsRemetente;
  std::string xSeg;
  std::string nApol;
  std::string nAver;
  Currency vCarga;

  bool operator==(const TSegCollectionItem&) const = default;
};
class TSegCollection final : public TCTeCollection<TSegCollectionItem> {};

// A dangerous good (normal data of layout 2.00, the air modal later).
struct TPeriCollectionItem {
  std::string nONU;
  std::string xNomeAE;
  std::string xClaRisco;
  std::string grEmb;
  std::string qTotProd;
  std::string qVolTipo;
  std::string pontoFulgor;
  std::string qTotEmb;
  TpUniMed uniAP = TpUniMed::umKG;

  bool operator==(const TPeriCollectionItem&) const = default;
};
class TPeriCollection final : public TCTeCollection<TPeriCollectionItem> {};

struct TVeicNovosCollectionItem {
  std::string chassi;
  std::string cCor;
  std::string xCor;
  std::string cMod;
  Currency vUnit;
  Currency vFrete;

  bool operator==(const TVeicNovosCollectionItem&) const = default;
};
class TVeicNovosCollection final : public TCTeCollection<TVeicNovosCollectionItem> {};

// Billing.
struct TFat {
  std::string nFat;
  Currency vOrig;
  Currency vDesc;
  Currency vLiq;

  bool operator==(const TFat&) const = default;
};

struct TDupCollectionItem {
  std::string nDup;
  TDateTime dVenc = 0;
  Currency vDup;

  bool operator==(const TDupCollectionItem&) const = default;
};
class TDupCollection final : public TCTeCollection<TDupCollectionItem> {};

struct TCobr {
  TFat fat;
  TDupCollection dup;

  bool operator==(const TCobr&) const = default;
};

// Substitution.
struct TRefNF {
  std::string CNPJCPF;
  std::string modelo;
  int serie = 0;
  int subserie = 0;
  int nro = 0;
  Currency valor;
  TDateTime dEmi = 0;

  bool operator==(const TRefNF&) const = default;
};

// The taker pays ICMS: the reference to its own tax document.
struct TTomaICMS {
  std::string refNFe;
  TRefNF refNF;
  std::string refCte;

  bool operator==(const TTomaICMS&) const = default;
};

// The taker does not pay ICMS (older layout).
struct TTomaNaoICMS {
  std::string refCteAnu;

  bool operator==(const TTomaNaoICMS&) const = default;
};

struct TInfCteSub {
  std::string chCte;
  std::string refCteAnu;
  TTomaICMS tomaICMS;
  TTomaNaoICMS tomaNaoICMS;
  TIndicador indAlteraToma = TIndicador::tiNao;

  bool operator==(const TInfCteSub&) const = default;
};

struct TInfGlobalizado {
  std::string xObs;

  bool operator==(const TInfGlobalizado&) const = default;
};

struct TInfCTeMultimodalCollectionItem {
  std::string chCTeMultimodal;

  bool operator==(const TInfCTeMultimodalCollectionItem&) const = default;
};
class TInfCTeMultimodalCollection final
    : public TCTeCollection<TInfCTeMultimodalCollectionItem> {};

// Services linked to a multimodal transport.
struct TInfServVinc {
  TInfCTeMultimodalCollection infCTeMultimodal;

  bool operator==(const TInfServVinc&) const = default;
};

// Service of the CT-e OS.
struct TInfServico {
  std::string xDescServ;
  Currency qCarga;

  bool operator==(const TInfServico&) const = default;
};

// A document referenced by a CT-e OS.
struct TinfDocRefCollectionItem {
  std::string nDoc;
  std::string serie;
  std::string subserie;
  TDateTime dEmi = 0;
  Currency vDoc;
  std::string chBPe;

  bool operator==(const TinfDocRefCollectionItem&) const = default;
};
class TinfDocRefCollection final : public TCTeCollection<TinfDocRefCollectionItem> {};

struct TinfGTVeCompCollectionItem {
  TtpComp tpComp = TtpComp::tcCustodia;
  Currency vComp;
  std::string xComp;  // when tpComp is tcOutros

  bool operator==(const TinfGTVeCompCollectionItem&) const = default;
};
class TinfGTVeCompCollection final : public TCTeCollection<TinfGTVeCompCollectionItem> {};

// A GTV-e that a CT-e OS refers to.
struct TinfGTVeCollectionItem {
  std::string chCTe;
  TinfGTVeCompCollection Comp;

  bool operator==(const TinfGTVeCollectionItem&) const = default;
};
class TinfGTVeCollection final : public TCTeCollection<TinfGTVeCollectionItem> {};

}  // namespace tarvo::cte
