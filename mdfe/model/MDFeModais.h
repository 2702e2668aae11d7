#pragma once

// The modal groups of the MDF-e (the content of infModal, each with a schema of its own): road
// (rodo), air (aereo), water (aquav) and rail (ferrov).
//
// Codes of the layout that the program only carries (vehicle and body types, component and
// voucher types, categories) are held as the layout writes them ("01"); a code the program
// decides on is a member (ConversaoMDFe.h). A decimal of at most four places is a Currency,
// which keeps it exactly; an empty text, a zero or a zero date is a field not written.

#include <cstdint>
#include <string>

#include "dfe/base/ColecaoCopiavel.h"
#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"

namespace tarvo::mdfe {

template <class T>
using TColecao = TColecaoCopiavel<T>;

// --- Road ----------------------------------------------------------------------------------------

struct TinfCIOT {
  std::string CIOT;
  std::string CNPJCPF;  // who generated it
  bool operator==(const TinfCIOT&) const = default;
};

// One toll voucher (disp of valePed).
struct TdispValePed {
  std::string CNPJForn;
  std::string CNPJCPFPg;  // the payer, when not the contracting party
  std::string nCompra;    // the voucher's IDVPO
  Currency vValePed;
  std::string tpValePed;  // "01" TAG, "04" plate reading
  bool operator==(const TdispValePed&) const = default;
};

struct TvalePed {
  TColecao<TdispValePed> disp;
  std::string categCombVeic;
  bool operator==(const TvalePed&) const = default;
};

struct TinfContratante {
  std::string xNome;
  std::string CNPJCPF;
  std::string idEstrangeiro;  // in place of CNPJCPF
  std::string NroContrato;    // infContrato, with vContratoGlobal
  Currency vContratoGlobal;
  bool operator==(const TinfContratante&) const = default;
};

// A component of the payment (Comp).
struct TCompPag {
  std::string tpComp;  // "01" toll voucher, "02" taxes, "03" expenses, "04" freight, "99" other
  Currency vComp;
  std::string xComp;
  bool operator==(const TCompPag&) const = default;
};

struct TinfPrazo {
  int nParcela = 0;  // written with three digits
  TDateTime dVenc = 0;
  Currency vParcela;
  bool operator==(const TinfPrazo&) const = default;
};

// The bank of a payment: bank and agency, the payment institution's CNPJ, or a PIX key.
struct TinfBanc {
  std::string codBanco;
  std::string codAgencia;
  std::string CNPJIPEF;
  std::string PIX;
  bool operator==(const TinfBanc&) const = default;
};

// The payment of the operation: of the road modal, and of the payment events.
struct TinfPag {
  std::string xNome;
  std::string CNPJCPF;
  std::string idEstrangeiro;
  TColecao<TCompPag> Comp;
  Currency vContrato;
  bool indAltoDesemp = false;  // road modal only
  int indPag = 0;              // 0 at sight, 1 in instalments
  Currency vAdiant;
  bool indAntecipaAdiant = false;
  TColecao<TinfPrazo> infPrazo;
  std::string tpAntecip;
  TinfBanc infBanc;
  bool operator==(const TinfPag&) const = default;
};

struct TinfANTT {
  std::string RNTRC;
  TColecao<TinfCIOT> infCIOT;
  TvalePed valePed;
  TColecao<TinfContratante> infContratante;
  TColecao<TinfPag> infPag;
  bool operator==(const TinfANTT&) const = default;
};

// The owner of a vehicle that is not the issuer.
struct TPropVeiculo {
  std::string CNPJCPF;
  std::string RNTRC;
  std::string xNome;
  std::string IE;  // with UF, both or neither
  std::string UF;
  std::string tpProp;  // "0" TAC agregado, "1" TAC independente, "2" other
  bool operator==(const TPropVeiculo&) const = default;
  bool Vazio() const { return CNPJCPF.empty() && RNTRC.empty() && xNome.empty(); }
};

struct TCondutor {
  std::string xNome;
  std::string CPF;
  bool operator==(const TCondutor&) const = default;
};

// The traction vehicle (veicTracao) or a trailer (veicReboque, without drivers nor tpRod).
struct TVeiculo {
  std::string cInt;
  std::string placa;
  std::string RENAVAM;
  int tara = 0;
  int capKG = 0;
  int capM3 = 0;
  TPropVeiculo prop;
  TColecao<TCondutor> condutor;
  std::string tpRod;
  std::string tpCar;
  std::string UF;
  bool operator==(const TVeiculo&) const = default;
};

struct TLacre {
  std::string nLacre;
  bool operator==(const TLacre&) const = default;
};

struct TRodo {
  TinfANTT infANTT;
  TVeiculo veicTracao;
  TColecao<TVeiculo> veicReboque;
  std::string codAgPorto;
  TColecao<TLacre> lacRodo;
  bool operator==(const TRodo&) const = default;
};

// --- Air -----------------------------------------------------------------------------------------

struct TAereo {
  std::string nac;
  std::string matr;
  std::string nVoo;
  std::string cAerEmb;
  std::string cAerDes;
  TDateTime dVoo = 0;
  bool operator==(const TAereo&) const = default;
};

// --- Water ---------------------------------------------------------------------------------------

struct TTerminal {
  std::string cTerm;  // cTermCarreg or cTermDescarreg
  std::string xTerm;
  bool operator==(const TTerminal&) const = default;
};

struct TinfEmbComb {
  std::string cEmbComb;
  std::string xBalsa;
  bool operator==(const TinfEmbComb&) const = default;
};

// An empty cargo or transport unit carried.
struct TUnidadeVazia {
  std::string id;
  std::string tp;
  bool operator==(const TUnidadeVazia&) const = default;
};

struct TAquav {
  std::string irin;
  std::string tpEmb;
  std::string cEmbar;
  std::string xEmbar;
  std::int64_t nViag = 0;
  std::string cPrtEmb;
  std::string cPrtDest;
  std::string prtTrans;
  std::string tpNav;
  TColecao<TTerminal> infTermCarreg;
  TColecao<TTerminal> infTermDescarreg;
  TColecao<TinfEmbComb> infEmbComb;
  TColecao<TUnidadeVazia> infUnidCargaVazia;
  TColecao<TUnidadeVazia> infUnidTranspVazia;
  std::string MMSI;
  bool operator==(const TAquav&) const = default;
};

// --- Rail ----------------------------------------------------------------------------------------

struct TTrem {
  std::string xPref;
  TDateTime dhTrem = 0;
  std::string xOri;
  std::string xDest;
  int qVag = 0;
  bool operator==(const TTrem&) const = default;
};

struct TVagao {
  Currency pesoBC;
  Currency pesoR;
  std::string tpVag;
  std::string serie;
  int nVag = 0;
  int nSeq = 0;
  Currency TU;
  bool operator==(const TVagao&) const = default;
};

struct TFerrov {
  TTrem trem;
  TColecao<TVagao> vag;
  bool operator==(const TFerrov&) const = default;
};

}  // namespace tarvo::mdfe
