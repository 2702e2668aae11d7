#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The city's table gives the address, the SOAP action root and the namespace.
const TServicoWSNFSe& ServicoAbrasf1() {
  static const TServicoWSNFSe servico =
      ServicoSoapCabecDados("ws", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                   {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps"},
                                   {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
                                   {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
                                   {TMetodo::tmConsultarNFSe, "ConsultarNfse"},
                                   {TMetodo::tmCancelarNFSe, "CancelarNfse"}});
  return servico;
}

namespace {

using A = TAssinarNFSe;

const TProvedorNFSeInfo kProvedoresAbrasf1[] = {
    // A system of the plain layout, for the tests: every message of the general schema, signed RPS
    // and batch (that schema has no place for a signature in the cancellation's Pedido).
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1,
     .Teste = true,
     .Assinar = A::Rps | A::LoteRps,
     .Identificador = "id"},
};

}  // namespace

std::span<const TProvedorNFSeInfo> ProvedoresAbrasf1() { return kProvedoresAbrasf1; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse) {
  const TProvedorNFSeInfo* l = LinhaDaClasse(kProvedoresAbrasf1, AClasse);
  return l ? CriarProvedorAbrasf1(AOwner, *l) : nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return CriarProvedorDaLinha(AOwner, ALinha, &NovoAbrasf1<TZUReNFSeProviderABRASFv1>);
}

}  // namespace tarvo::nfse
