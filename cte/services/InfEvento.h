#pragma once

// One CT-e event (the infEvento of eventoCTe) with the detail fields of every CT-e event type,
// and the authority's result for one event. Which detail fields an event type uses is the event
// writer's business; the model holds no rules but the authority code taken from the key, the
// correction letter's conditions of use and the names of the event types.
//
// Every list is owned by its holder and copied with it: a copied event shares nothing.

#include <optional>
#include <string>

#include "cte/model/CTeCollection.h"
#include "cte/model/CTeValores.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/EventoDFe.h"
#include "dfe/messages/InfEventoDFe.h"
#include "dfe/messages/RetInfEvento.h"

namespace tarvo::cte {

using EventoException = EEventoDFe;

// The correction letter's conditions of use, which the layout fixes word for word.
extern const char* const kCondicoesUsoCCeCTe;

// The plain description of an event type, written as descEvento; empty for a type without one.
std::string DescricaoEventoCTe(TZUReTipoEvento ATipo);
// The printed title of an event type; "Não Definido" for a type without one.
std::string TituloEventoCTe(TZUReTipoEvento ATipo);

// A correction of a correction letter.
struct TInfCorrecaoCollectionItem {
  std::string grupoAlterado;
  std::string campoAlterado;
  std::string valorAlterado;
  int nroItemAlterado = 0;
};
class TInfCorrecaoCollection final : public TCTeCollection<TInfCorrecaoCollectionItem> {};

// A party of a GTV document, and the issuer of a delivery event.
struct TInfRemDest {
  std::string CNPJCPF;
  std::string IE;
  std::string UF;
  std::string xNome;
};

struct TInfEspecieCollectionItem {
  TEspecie tpEspecie = TEspecie::teNumerario;
  Currency vEspecie;
};
class TInfEspecieCollection final : public TCTeCollection<TInfEspecieCollectionItem> {};

// A document of the GTV event.
struct TInfGTVCollectionItem {
  std::string nDoc;
  std::string id;
  std::string serie;
  std::string subserie;
  TDateTime dEmi = 0;
  int nDV = 0;
  Currency qCarga;
  TInfEspecieCollection infEspecie;
  TInfRemDest rem;
  TInfRemDest dest;
  std::string placa;
  std::string UF;
  std::string RNTRC;
};
class TInfGTVCollection final : public TCTeCollection<TInfGTVCollectionItem> {};

// An NF-e delivered with the CT-e.
struct TInfEntregaCollectionItem {
  std::string chNFe;
};
class TInfEntregaCollection final : public TCTeCollection<TInfEntregaCollectionItem> {};

// The manifest that carries the CT-e (events read from the authority).
struct TMDFe {
  std::string chMDFe;
  TModal modal = TModal::mdRodoviario;
  TDateTime dhEmi = 0;
  std::string nProt;
  TDateTime dhRecbto = 0;
};

// One item of the tax administration's Simples Nacional taxation (gTribItemSN): the share of the
// Simples Nacional's gross revenue the item bears and the IBS and CBS due on it. Kept as the
// authority wrote it: the optional values are empty when the event leaves them out.
struct TgTribItemSNCollectionItem {
  int nItem = 0;
  double vRBSNItem = 0;
  std::string tpRBSN;  // 0 to 5, or 9
  std::optional<double> pIBSSN;
  std::optional<double> vIBSSN;
  std::optional<double> pCBSSN;
  std::optional<double> vCBSSN;
  std::optional<double> vIBSPendSusp;
  std::optional<double> vCBSPendSusp;

  bool operator==(const TgTribItemSNCollectionItem&) const = default;
};
class TgTribItemSNCollection final : public TCTeCollection<TgTribItemSNCollectionItem> {};

// The totals of the Simples Nacional's taxation (gTotalSN).
struct TgTotalSN {
  double vRBSNTot = 0;
  std::optional<double> vIBSSNTot;
  std::optional<double> vIBSSNtotPendSusp;
  std::optional<double> vCBSSNTot;
  std::optional<double> vCBSSNtotPendSusp;

  bool operator==(const TgTotalSN&) const = default;
};

// The fields of every event type's detail (detEvento).
class TDetEvento {
public:
  std::string descEvento;
  std::string nProt;
  std::string xJust;
  std::string xOBS;
  std::string UF;
  std::string CNPJCPF;
  std::string IE;
  std::string UFIni;
  std::string UFFim;
  std::string xRegistro;
  std::string nDoc;
  std::string xNome;
  std::string hashEntrega;
  std::string nProtCE;
  std::string xJustMotivo;
  std::string hashTentativaEntrega;
  std::string nProtIE;
  std::string xUnidFiscal;
  std::string CPFFunc;
  std::string xFunc;
  std::string tpTransm;
  std::string tpSentido;
  std::string placa;
  std::string chMDFe;
  std::string SegCodBarras;
  Currency vICMS;
  Currency vICMSST;
  Currency vTPrest;
  Currency vCarga;
  TcteTomador toma = TcteTomador::tmRemetente;
  TModal modal = TModal::mdRodoviario;
  TcteTipoCTe tpCTe = TcteTipoCTe::tcNormal;
  TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
  TDateTime dhEmi = 0;
  TDateTime dhEntrega = 0;
  TDateTime dhHashEntrega = 0;
  TDateTime dhTentativaEntrega = 0;
  TDateTime dhHashTentativaEntrega = 0;
  TDateTime dhPass = 0;
  double latitude = 0;
  double longitude = 0;
  int nTentativa = 0;
  int cUFTransito = 0;
  int cUnidFiscal = 0;
  TInfCorrecaoCollection infCorrecao;
  TInfGTVCollection infGTV;
  TInfEntregaCollection infEntrega;
  TMDFe MDFe;
  TInfRemDest emit;
  // The payment linkage (110300) and the protocol of the linkage its cancellation undoes (110301).
  TpgtoCollectionItem pgto;
  std::string nProtVincPgto;
  // The tax administration's Simples Nacional taxation (412140) and the protocol of the
  // taxation its cancellation undoes (412141).
  TgTribItemSNCollection gTribItemSN;
  TgTotalSN gTotalSN;
  std::string nProtEvTribSN;

  // Empty until set; any value set stores the fixed conditions of use.
  const std::string& xCondUso() const { return FxCondUso; }
  void SetxCondUso(const std::string&) { FxCondUso = kCondicoesUsoCCeCTe; }

private:
  std::string FxCondUso;
};

// One event's information.
class TInfEvento : public TInfEventoDFe<TDetEvento> {
public:
  std::string Id;
  std::string chCTe;

  // The stored code, else the state code of the key's first two digits (0 when they are none).
  int cOrgao() const { return OrgaoDoEvento(chCTe); }

  // The plain description of the event's own type.
  std::string DescEvento() const { return DescricaoEventoCTe(tpEvento); }
  // The printed title of the type given (not of the event's own).
  static std::string DescricaoTipoEvento(TZUReTipoEvento TipoEvento) { return TituloEventoCTe(TipoEvento); }
};

// The authority's result for one event.
struct TRetInfEvento : TRetInfEventoDFe {
  std::string chCTe;
};

using TInfEventoCollectionItem = TItemEventoDFe<TInfEvento, TRetInfEvento>;
class TInfEventoCollection final : public TCTeCollection<TInfEventoCollectionItem> {};

}  // namespace tarvo::cte
