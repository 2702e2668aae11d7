#pragma once

#include "dfe/xml/Signature.h"
#include "nfe/model/NFeDet.h"
#include "nfe/model/NFeIde.h"
#include "nfe/model/NFeInfAdic.h"
#include "nfe/model/NFePartes.h"
#include "nfe/model/NFeTotal.h"
#include "nfe/model/NFeTransp.h"
#include "nfe/model/ProcNFe.h"

namespace tarvo::nfe {

// One goods invoice: an NF-e (model 55) or an NFC-e (model 65), in layout 4.00 with the
// tax-reform groups; notes of the layouts 2.00 and 3.10 fill subsets of the same members. The
// reader fills it, or a caller member by member; the writer writes it; the model itself holds
// no rules.
//
// A copy (or Assign) is deep: the two notes share nothing, the signature and the protocol
// included, and live and die apart.
class TNFe {
public:
  // Every group empty, except the country of both addresses: 1058 "BRASIL".
  TNFe();
  TNFe(const TNFe& Source);
  TNFe& operator=(const TNFe& Source);
  ~TNFe();

  // Makes this note a copy of the source, every group and list item included.
  void Assign(const TNFe& Source);

  TinfNFe infNFe;
  TIde Ide;
  TEmit Emit;
  TAvulsa Avulsa;
  TDest Dest;
  TRetirada Retirada;
  TEntrega Entrega;
  TautXMLCollection autXML;
  TDetCollection Det;
  TTotal Total;
  TTransp Transp;
  TCobr Cobr;
  TpagCollection pag;
  TinfIntermed infIntermed;
  TgPgtoVinc gPgtoVinc;
  TInfAdic InfAdic;
  TExporta exporta;
  TCompra compra;
  Tcana cana;
  TinfNFeSupl infNFeSupl;
  TSignature signature;
  TProcNFe procNFe;
  TinfRespTec infRespTec;
  Tagropecuario agropecuario;

  // Equal in every member; of the signature its four values count.
  friend bool operator==(const TNFe& a, const TNFe& b);
};

}  // namespace tarvo::nfe
