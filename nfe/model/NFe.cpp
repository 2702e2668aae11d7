/*
 * Sets up, copies and compares a note by leaning on what its members already do. The constructor
 * presets the country of two addresses, and copying goes member by member.
 */
#include "nfe/model/NFe.h"


namespace tarvo::nfe {

namespace {

bool Iguais(const TSignature& a, const TSignature& b) {
  return a.URI == b.URI && a.DigestValue == b.DigestValue && a.SignatureValue == b.SignatureValue &&
         a.X509Certificate == b.X509Certificate;
}

}  // namespace

TNFe::TNFe() {
  // The members' own initialisers have already run, so this only replaces the country of the
  // issuer and the recipient.
  Emit.EnderEmit.cPais = kCodigoPaisBrasil;
  Emit.EnderEmit.xPais = "BRASIL";
  Dest.EnderDest.cPais = kCodigoPaisBrasil;
  Dest.EnderDest.xPais = "BRASIL";
}

// Memberwise copying is deep because the lists clone their items; a raw pointer member would be
// shared between notes.
TNFe::TNFe(const TNFe& Source) = default;
TNFe& TNFe::operator=(const TNFe& Source) = default;
TNFe::~TNFe() = default;

void TNFe::Assign(const TNFe& Source) {
  // The lists' assignment has no self-check of its own, so a note assigned to itself stops here.
  if (&Source != this) *this = Source;
}

bool operator==(const TNFe& a, const TNFe& b) {
  return a.infNFe == b.infNFe && a.Ide == b.Ide && a.Emit == b.Emit && a.Avulsa == b.Avulsa &&
         a.Dest == b.Dest && a.Retirada == b.Retirada && a.Entrega == b.Entrega && a.autXML == b.autXML &&
         a.Det == b.Det && a.Total == b.Total && a.Transp == b.Transp && a.Cobr == b.Cobr &&
         a.pag == b.pag && a.infIntermed == b.infIntermed && a.InfAdic == b.InfAdic &&
         a.exporta == b.exporta && a.compra == b.compra && a.cana == b.cana &&
         a.infNFeSupl == b.infNFeSupl && Iguais(a.signature, b.signature) && a.procNFe == b.procNFe &&
         a.infRespTec == b.infRespTec && a.agropecuario == b.agropecuario;
}

}  // namespace tarvo::nfe
