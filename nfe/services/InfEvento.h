#pragma once

// One NF-e event (the infEvento of the layout) with the detail fields of every event type, and
// the authority's result for one event (the infEvento of retEvento). Which detail fields an
// event type uses is the event writer's business (EventoNFe.h); the model holds no rules but the
// authority code taken from the key and the correction letter's conditions of use.
//
// Every list is owned by its holder and copied with it: a copied event shares nothing.

#include <optional>
#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/InfEventoDFe.h"
#include "dfe/messages/RetInfEvento.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"
#include "nfe/model/NFePartes.h"
#include "nfe/model/NFeReformaTributaria.h"

namespace tarvo::nfe {

using EventoException = EEventoDFe;

// The correction letter's conditions of use, which the layout fixes word for word.
extern const char* const kCondicoesUsoCCe;

// EPEC: the recipient.
struct TDestinatario {
  std::string UF;
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string IE;
};

// Extension request: one item of the note and the quantity asked.
struct TitemPedidoCollectionItem {
  int numItem = 0;
  Currency qtdeItem;
};
class TitemPedidoCollection final : public TNFeCollection<TitemPedidoCollectionItem> {};

// Financial reconciliation (ECONF): one payment.
struct TdetPagCollectionItem {
  TdfeIndicadorPagamento indPag = TdfeIndicadorPagamento::ipNenhum;
  TdfeFormaPagamento tPag = TdfeFormaPagamento::fpDinheiro;
  std::string xPag;
  Currency vPag;
  TDateTime dPag = 0;
  std::string CNPJPag;
  std::string UFPag;
  std::string CNPJIF;
  // No brand unless one is set, so that no brand code is written.
  TdfeBandeiraCartao tBand = NaoInformado<TdfeBandeiraCartao>();
  std::string cAut;
  std::string CNPJReceb;
  std::string UFReceb;
};
class TdetPagCollection final : public TNFeCollection<TdetPagCollectionItem> {};

// Presumed-credit appropriation: the IBS and the CBS part.
struct TgIBSgCBS {
  TcCredPres cCredPres = TcCredPres::cpNenhum;
  double pCredPres = 0;
  double vCredPres = 0;
};
struct TgCredPresCollectionItem {
  int nItem = 0;
  double vBC = 0;
  TgIBSgCBS gIBS;
  TgIBSgCBS gCBS;
};
class TgCredPresCollection final : public TNFeCollection<TgCredPresCollectionItem> {};

struct TgControleEstoque {
  double qConsumo = 0;
  std::string uConsumo;
};
struct TgConsumoCollectionItem {
  int nItem = 0;
  double vIBS = 0;
  double vCBS = 0;
  TgControleEstoque gControleEstoque;
  TDFeReferenciado DFeReferenciado;
};
class TgConsumoCollection final : public TNFeCollection<TgConsumoCollectionItem> {};

struct TgControleEstoquePerecimento {
  double qPerecimento = 0;
  std::string uPerecimento;
};
struct TgPerecimentoCollectionItem {
  int nItem = 0;
  double vIBS = 0;
  double vCBS = 0;
  TgControleEstoquePerecimento gControleEstoque;
};
class TgPerecimentoCollection final : public TNFeCollection<TgPerecimentoCollectionItem> {};

struct TgControleEstoqueImobilizacao {
  double qImobilizado = 0;
  std::string uImobilizado;
};
struct TgImobilizacaoCollectionItem {
  int nItem = 0;
  double vIBS = 0;
  double vCBS = 0;
  TgControleEstoqueImobilizacao gControleEstoque;
};
class TgImobilizacaoCollection final : public TNFeCollection<TgImobilizacaoCollectionItem> {};

struct TgControleEstoqueComb {
  double qComb = 0;
  std::string uComb;
};
struct TgConsumoCombCollectionItem {
  int nItem = 0;
  double vIBS = 0;
  double vCBS = 0;
  TgControleEstoqueComb gControleEstoque;
};
class TgConsumoCombCollection final : public TNFeCollection<TgConsumoCombCollectionItem> {};

struct TgCreditoCollectionItem {
  int nItem = 0;
  double vCredIBS = 0;
  double vCredCBS = 0;
};
class TgCreditoCollection final : public TNFeCollection<TgCreditoCollectionItem> {};

// The payment transaction the payment-link event ties to the note (gPgto, one per event).
struct TgPgtoEvento {
  std::string idTransacao;  // attribute
  std::string tpMeioPgto;   // two digits
  std::string CNPJReceb;
  std::string CNPJBasePSP;  // eight digits
};

// The Simples Nacional taxation the authority sets for one item (gTribItemSN); an absent
// optional field is empty.
struct TgTribItemSNCollectionItem {
  int nItem = 0;
  double vRBSNitem = 0;
  std::string tpRBSN;
  std::optional<double> pIBSSN;
  std::optional<double> vIBSSN;
  std::optional<double> pCBSSN;
  std::optional<double> vCBSSN;
  std::optional<double> vIBSPendSusp;
  std::optional<double> vCBSPendSusp;
};
class TgTribItemSNCollection final : public TNFeCollection<TgTribItemSNCollectionItem> {};
// The note's Simples Nacional totals the authority sets (gTotalSN).
struct TgTotalSN {
  double vRBSNtot = 0;
  std::optional<double> vIBSSNtot;
  std::optional<double> vIBSSNtotPendSusp;
  std::optional<double> vCBSSNtot;
  std::optional<double> vCBSSNtotPendSusp;
};

// A pending access key named in a result.
struct TRetchNFePendCollectionItem {
  std::string ChavePend;
};
class TRetchNFePendCollection final : public TNFeCollection<TRetchNFePendCollectionItem> {};

// The fields of every event type's detail (detEvento).
class TDetEvento {
public:
  // Kept, not written: the writer writes its own batch version.
  std::string versao;
  // Filled by the readers; the writer writes the event's own description.
  std::string descEvento;
  std::string xCorrecao;
  std::string nProt;
  std::string xJust;
  int cOrgaoAutor = 0;
  TdfeTipoAutor tpAutor = TdfeTipoAutor::taEmpresaEmitente;
  std::string verAplic;
  std::string chNFeRef;
  TDateTime dhEmi = 0;
  // The UTC offset the time beside was read with ("-03:00", "Z"), written back unchanged; empty
  // for a new event, whose times take their state's offset.
  std::string dhEmiFuso;
  TTipoNFe tpNF = TTipoNFe::tnEntrada;
  std::string IE;
  TDestinatario dest;
  Currency vNF;
  Currency vICMS;
  Currency vST;
  TitemPedidoCollection itemPedido;
  std::string idPedidoCancelado;
  TDateTime dhEntrega = 0;
  std::string dhEntregaFuso;
  std::string nDoc;
  std::string xNome;
  double latGPS = 0;
  double longGPS = 0;
  std::string hashComprovante;
  TDateTime dhHashComprovante = 0;
  std::string dhHashComprovanteFuso;
  std::string nProtEvento;
  TautXMLCollection autXML;
  TAutorizacao tpAutorizacao = TAutorizacao::taNaoPermite;
  TDateTime dhTentativaEntrega = 0;
  std::string dhTentativaEntregaFuso;
  int nTentativa = 0;
  TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
  std::string xJustMotivo;
  std::string hashTentativaEntrega;
  TDateTime dhHashTentativaEntrega = 0;
  std::string dhHashTentativaEntregaFuso;
  std::string UF;
  TdetPagCollection detPag;
  std::string tpEventoAut;
  TgCredPresCollection gCredPres;
  TgConsumoCollection gConsumo;
  TgPerecimentoCollection gPerecimento;
  TgImobilizacaoCollection gImobilizacao;
  TgConsumoCombCollection gConsumoComb;
  TgCreditoCollection gCredito;
  TgPgtoEvento gPgto;
  TgTribItemSNCollection gTribItemSN;
  TgTotalSN gTotalSN;

  // The correction letter's conditions of use: the text set, or the fixed text of the layout
  // when none (or an empty one) was set.
  const std::string& xCondUso() const;
  void SetxCondUso(const std::string& AValue);

private:
  std::string FxCondUso;
};

// One event (infEvento) with its detail.
class TInfEvento : public TInfEventoDFe<TDetEvento> {
public:
  // "ID" + event code + access key + sequence; set by the writer.
  std::string id;
  std::string chNFe;
  // The UTC offset dhEvento was read with ("-03:00", "Z"), written back unchanged; empty for a
  // new event, whose times take their state's offset.
  std::string dhEventoFuso;

  // The authority that receives the event: the value set, or when none (0) the state code that
  // opens the key (0 when the key does not begin with a number).
  int cOrgao() const { return OrgaoDoEvento(chNFe); }

  // The plain description the layout writes in descEvento; empty for a type without one.
  std::string DescEvento() const;
  // The title the print-outs show for a type; "Não Definido" for a type without one.
  static std::string DescricaoTipoEvento(TZUReTipoEvento ATipoEvento);
  // The plain description of a type (what DescEvento gives for it).
  static std::string DescricaoEvento(TZUReTipoEvento ATipoEvento);
};

// The authority's result for one event; XML holds the processed event (procEventoNFe) once
// the event service has built it.
class TRetInfEvento : public TRetInfEventoDFe {
public:
  std::string chNFe;
  int cOrgaoAutor = 0;
  TRetchNFePendCollection chNFePend;
};

}  // namespace tarvo::nfe
