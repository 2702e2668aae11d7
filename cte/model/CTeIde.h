#pragma once

#include <string>
#include <vector>

#include "cte/model/CTeCollection.h"
#include "cte/model/CTeTextosLidos.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

// Identifier, identification (ide) and complement (compl) of a CT-e family document, and the
// party address every party but the issuer uses.
//
// Every class of the CT-e model is a plain object with public members named after the layout
// elements. Groups and lists are held by value: they exist as long as their owner, an empty group
// is an object whose members are all empty, and copying an object copies everything it holds.
// Values start empty, zero or at the first member of their enumeration unless a default is
// written beside them.
namespace tarvo::cte {

// Attributes of infCte.
struct TInfCTe {
  std::string Id;       // "CTe" followed by the access key
  double versao = 0;    // 2, 3 or 4
  // The texts of a document read, kept so that it is written back as it was read; empty for a
  // document the program makes.
  TTextosLidos TextosLidos;

  bool operator==(const TInfCTe&) const = default;
};

// Address of every party except the issuer.
struct TEndereco {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  int CEP = 0;  // held as a number: a leading zero is not kept
  std::string UF;
  int cPais = 0;
  std::string xPais;

  bool operator==(const TEndereco&) const = default;
};

// The taker chosen among sender, shipper, receiver and recipient (toma3 in a CT-e, toma03 in
// layout 2.00, toma in a GTV-e).
struct TToma03 {
  TcteTomador Toma = TcteTomador::tmRemetente;

  bool operator==(const TToma03&) const = default;
};

// The taker that is another party (toma4 in a CT-e, tomaTerceiro in a GTV-e).
struct TToma4 {
  TcteTomador toma = TcteTomador::tmRemetente;  // tmOutros for this group
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  std::string fone;
  TEndereco enderToma;
  std::string email;

  bool operator==(const TToma4&) const = default;
};

struct TinfPercursoCollectionItem {
  std::string UFPer;

  bool operator==(const TinfPercursoCollectionItem&) const = default;
};
class TinfPercursoCollection final : public TCTeCollection<TinfPercursoCollectionItem> {};

// Government purchase of the tax reform.
struct TgCompraGovReduzido {
  TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
  double pRedutor = 0;
  TtpOperGov tpOperGov = TtpOperGov::togNenhum;
  // The keys of the earlier documents of the supply or the payment (tpOperGov 2: one; 3: up to
  // 99), of the same CNPJ root.
  std::vector<std::string> refDFeAnt;

  bool operator==(const TgCompraGovReduzido&) const = default;
};

// A CT-e issued earlier for an advance payment, which this supply deducts.
struct TgPagAntecipadoCollectionItem {
  std::string chDFePagAnt;

  bool operator==(const TgPagAntecipadoCollectionItem&) const = default;
};
class TgPagAntecipadoCollection final : public TCTeCollection<TgPagAntecipadoCollectionItem> {};

// A CT-e that charges the fine and interest of an earlier one (chCTeRef).
struct TgMultaJuros {
  std::string chCTeRef;

  bool operator==(const TgMultaJuros&) const = default;
};

struct TIde {
  int cUF = 0;
  int cCT = 0;
  int CFOP = 0;
  std::string natOp;
  TcteFormaPagamento forPag = TcteFormaPagamento::fpPago;  // layout 2.00 only
  int modelo = 0;
  int serie = 0;
  int nCT = 0;
  TDateTime dhEmi = 0;
  TZUReTipoImpressao tpImp = TZUReTipoImpressao::tiSemGeracao;
  TZUReTipoEmissao tpEmis = TZUReTipoEmissao::teNormal;
  int cDV = 0;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  TcteTipoCTe tpCTe = TcteTipoCTe::tcNormal;
  TZUReProcessoEmissao procEmi = TZUReProcessoEmissao::peAplicativoContribuinte;
  std::string verProc;
  TIndicador indGlobalizado = TIndicador::tiNao;
  std::string refCTe;
  int cMunEnv = 0;
  std::string xMunEnv;
  std::string UFEnv;
  TModal modal = TModal::mdRodoviario;
  TcteTipoServico tpServ = TcteTipoServico::tsNormal;
  int cMunIni = 0;
  std::string xMunIni;
  std::string UFIni;
  int cMunFim = 0;
  std::string xMunFim;
  std::string UFFim;
  TcteRetira retira = TcteRetira::rtSim;
  std::string xDetRetira;
  TindIEDest indIEToma = TindIEDest::inContribuinte;
  TDateTime dhSaidaOrig = 0;    // GTV-e
  TDateTime dhChegadaDest = 0;  // GTV-e
  TToma03 toma03;
  TToma4 toma4;
  TinfPercursoCollection infPercurso;  // CT-e OS
  TDateTime dhCont = 0;
  std::string xJust;
  TgCompraGovReduzido gCompraGov;
  TtpPagAnt tpPagAnt = TtpPagAnt::tpaNenhum;
  TgPagAntecipadoCollection gPagAntecipado;  // up to 99
  TgMultaJuros gMultaJuros;

  bool operator==(const TIde&) const = default;
};

struct TPassCollectionItem {
  std::string xPass;

  bool operator==(const TPassCollectionItem&) const = default;
};
class TPassCollection final : public TCTeCollection<TPassCollectionItem> {};

// Flow of the cargo.
struct TFluxo {
  std::string xOrig;
  TPassCollection pass;
  std::string xDest;
  std::string xRota;

  bool operator==(const TFluxo&) const = default;
};

// The six date and time forms of a scheduled delivery.
struct TSemData {
  TcteTipoDataPeriodo tpPer = TcteTipoDataPeriodo::tdSemData;

  bool operator==(const TSemData&) const = default;
};

struct TComData {
  TcteTipoDataPeriodo tpPer = TcteTipoDataPeriodo::tdSemData;
  TDateTime dProg = 0;

  bool operator==(const TComData&) const = default;
};

struct TNoPeriodo {
  TcteTipoDataPeriodo tpPer = TcteTipoDataPeriodo::tdSemData;
  TDateTime dIni = 0;
  TDateTime dFim = 0;

  bool operator==(const TNoPeriodo&) const = default;
};

struct TSemHora {
  TcteTipoHorarioIntervalo tpHor = TcteTipoHorarioIntervalo::thSemHorario;

  bool operator==(const TSemHora&) const = default;
};

struct TComHora {
  TcteTipoHorarioIntervalo tpHor = TcteTipoHorarioIntervalo::thSemHorario;
  TDateTime hProg = 0;

  bool operator==(const TComHora&) const = default;
};

struct TNoInter {
  TcteTipoHorarioIntervalo tpHor = TcteTipoHorarioIntervalo::thSemHorario;
  TDateTime hIni = 0;
  TDateTime hFim = 0;

  bool operator==(const TNoInter&) const = default;
};

// Scheduled delivery: TipoData and TipoHora say which date form and which time form apply.
struct TEntrega {
  TcteTipoDataPeriodo TipoData = TcteTipoDataPeriodo::tdSemData;
  TcteTipoHorarioIntervalo TipoHora = TcteTipoHorarioIntervalo::thSemHorario;
  TSemData semData;
  TComData comData;
  TNoPeriodo noPeriodo;
  TSemHora semHora;
  TComHora comHora;
  TNoInter noInter;

  bool operator==(const TEntrega&) const = default;
};

// A free field of ObsCont or ObsFisco.
struct TObsContCollectionItem {
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TObsContCollectionItem&) const = default;
};
class TObsContCollection final : public TCTeCollection<TObsContCollectionItem> {};

struct TCompl {
  std::string xCaracAd;
  std::string xCaracSer;
  std::string xEmi;
  TFluxo fluxo;
  TEntrega Entrega;
  std::string origCalc;
  std::string destCalc;
  std::string xObs;
  TObsContCollection ObsCont;
  TObsContCollection ObsFisco;

  bool operator==(const TCompl&) const = default;
};

}  // namespace tarvo::cte
