#pragma once

#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"

// Transport (transp), billing (cobr) and payment (pag) of an NF-e.
namespace tarvo::nfe {

// The carrier.
struct TTransporta {
  std::string CNPJCPF;
  std::string xNome;
  std::string IE;
  std::string xEnder;
  std::string xMun;
  std::string UF;

  bool operator==(const TTransporta&) const = default;
};

// ICMS withheld on transport.
struct TretTransp {
  Currency vServ;
  Currency vBCRet;
  Currency pICMSRet;
  Currency vICMSRet;
  std::string CFOP;
  int cMunFG = 0;

  bool operator==(const TretTransp&) const = default;
};

// The towing vehicle.
struct TveicTransp {
  std::string placa;
  std::string UF;
  std::string RNTC;

  bool operator==(const TveicTransp&) const = default;
};

// A trailer (reboque).
struct TReboqueCollectionItem {
  std::string placa;
  std::string UF;
  std::string RNTC;

  bool operator==(const TReboqueCollectionItem&) const = default;
};
class TReboqueCollection final : public TNFeCollection<TReboqueCollectionItem> {};

// A seal (lacres).
struct TLacresCollectionItem {
  std::string nLacre;

  bool operator==(const TLacresCollectionItem&) const = default;
};
class TLacresCollection final : public TNFeCollection<TLacresCollectionItem> {};

// A volume (vol).
struct TVolCollectionItem {
  int qVol = 0;
  std::string esp;
  std::string marca;
  std::string nVol;
  Currency pesoL;
  Currency pesoB;
  TLacresCollection Lacres;

  bool operator==(const TVolCollectionItem&) const = default;
};
class TVolCollection final : public TNFeCollection<TVolCollectionItem> {};

struct TTransp {
  TdfeModalidadeFrete modFrete = TdfeModalidadeFrete::mfContaEmitente;
  TTransporta Transporta;
  TretTransp retTransp;
  TveicTransp veicTransp;
  TVolCollection Vol;
  TReboqueCollection Reboque;
  std::string vagao;
  std::string balsa;

  bool operator==(const TTransp&) const = default;
};

// The invoice (fat).
struct TFat {
  std::string nFat;
  Currency vOrig;
  Currency vDesc;
  Currency vLiq;

  bool operator==(const TFat&) const = default;
};

// An instalment (dup).
struct TDupCollectionItem {
  std::string nDup;
  TDateTime dVenc = 0;
  Currency vDup;

  bool operator==(const TDupCollectionItem&) const = default;
};
class TDupCollection final : public TNFeCollection<TDupCollectionItem> {};

struct TCobr {
  TFat Fat;
  TDupCollection Dup;

  bool operator==(const TCobr&) const = default;
};

// A payment detail (detPag); tpIntegra, CNPJ, tBand and cAut form the card group card.
struct TpagCollectionItem {
  TdfeIndicadorPagamento indPag = TdfeIndicadorPagamento::ipNenhum;
  TdfeFormaPagamento tPag = TdfeFormaPagamento::fpDinheiro;
  std::string xPag;
  Currency vPag;
  TtpIntegra tpIntegra = TtpIntegra::tiNaoInformado;
  std::string CNPJ;
  // No brand unless one is set, so that no brand code is written.
  TdfeBandeiraCartao tBand = NaoInformado<TdfeBandeiraCartao>();
  std::string cAut;
  TDateTime dPag = 0;
  std::string CNPJPag;
  std::string UFPag;
  std::string CNPJReceb;
  std::string idTermPag;

  bool operator==(const TpagCollectionItem&) const = default;
};

// The payment group (pag): its details and the change given.
class TpagCollection final : public TNFeCollection<TpagCollectionItem> {
public:
  Currency vTroco;

  friend bool operator==(const TpagCollection& a, const TpagCollection& b) {
    return a.vTroco == b.vTroco && static_cast<const TNFeCollection&>(a) == b;
  }
};

}  // namespace tarvo::nfe
