#pragma once

#include <string>
#include <vector>

#include "dfe/xml/ZUReXmlReader.h"
#include "nfe/model/NFe.h"

namespace tarvo::nfe {

// Reads one NF-e or NFC-e of the layouts 2.00, 3.10 and 4.00, with the tax-reform groups, into
// a TNFe: the bare document element NFe (signed or not) or the processed document nfeProc,
// whose protNFe fills NFe().procNFe as received.
//
// Elements are looked up among the direct children of their parent. An absent group leaves
// its part of the model untouched; an absent element of a present group gives the empty value
// of its kind. The reader never empties the model first and appends to its lists, so each
// text is read into a fresh TNFe.
//
// Every failure is an exception that leaves what was read before it in the model: the DOM's
// EZUReXmlException for a text that does not parse, EConvertError for a version, number or
// date that does not convert and for an integer or amount beyond the range of its field, and
// EZUReException for a missing target, text, infNFe or attribute and for a code outside the
// table of a strict conversion. A date-time written in UTC ("Z") is converted to local time;
// one with a numeric offset keeps the clock time as written.
class TNFeXmlReader : public TZUReXmlReader {
public:
  // The reader fills AOwner and does not own it.
  explicit TNFeXmlReader(TNFe* AOwner);
  ~TNFeXmlReader() override;

  // Reads Arquivo into NFe(); true when it finishes (it never answers false).
  bool LerXml() override;

  TNFe* NFe() const { return FNFe; }
  void SetNFe(TNFe* value) { FNFe = value; }

  // What the last LerXml skipped and went on without (a forDia without a usable day), one
  // line each; emptied at the start of every LerXml.
  std::vector<std::string> ListaDeAlertas;

private:
  using N = const TZUReXmlNode*;

  // Frame, protocol, identification and parties.
  void LerProtNFe(N ANode);
  void LerInfNFe(N ANode);
  void LerIde(N ANode);
  void LerNFref(N ANode);
  void LerGCompraGov(N ANode);
  void LerGPagAntecipado(N ANode);
  void LerEmit(N ANode);
  void LerEnderEmit(N ANode);
  void LerAvulsa(N ANode);
  void LerDest(N ANode);
  void LerEnderDest(N ANode);
  void LerRetirada(N ANode);
  void LerEntrega(N ANode);
  void LerInfNFeSupl(N ANode);

  // Items and item taxes.
  void LerDet(N ANode);
  void LerProd(TDetCollectionItem& Item, N ANode);
  void LerDI(TDetCollectionItem& Item, N ANode);
  void LerDetExport(TDetCollectionItem& Item, N ANode);
  void LerRastro(TDetCollectionItem& Item, N ANode);
  void LerVeicProd(TDetCollectionItem& Item, N ANode);
  void LerMed(TDetCollectionItem& Item, N ANode);
  void LerArma(TDetCollectionItem& Item, N ANode);
  void LerComb(TDetCollectionItem& Item, N ANode);
  void LerImposto(TDetCollectionItem& Item, N ANode);
  void LerGrupoICMS(TDetCollectionItem& Item, N AICMS, const char* AVariante);
  void LerObsItem(TDetCollectionItem& Item, N ANode);
  void LerDFeReferenciado(TDetCollectionItem& Item, N ANode);

  // Totals, transport, billing and payment, the other groups and the tax reform.
  void LerTotal(N ANode);
  void LerTransp(N ANode);
  void LerVol(N ANode);
  void LerCobrPag(N AInfNFe);
  void LerPagamento(N ANode);
  void LerInfIntermed(N ANode);
  void LerGPgtoVinc(N ANode);
  void LerInfAdic(N ANode);
  void LerExporta(N ANode);
  void LerCompra(N ANode);
  void LerCana(N ANode);
  void LerInfRespTec(N ANode);
  void LerAgropecuario(N ANode);
  void LerIS(TgIS& IS, N ANode);
  void LerIBSCBS(TIBSCBS& IBSCBS, N ANode);
  void LerISTot(N ANode);
  void LerIBSCBSTot(N ANode);

  TNFe* FNFe;
};

}  // namespace tarvo::nfe
