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

std::span<const TProvedorAbrasf1Info> ProvedoresAbrasf1() {
  using A = TAssinarAbrasf1;
  // clang-format off
  static const TProvedorAbrasf1Info linhas[] = {
    // Classe                            NameSpace NameSpaceTipos Prefixo PrefixoTS Identificador
    //   Assinar                  CancPreencherMotivo  Servico            Fabrica
    // A system of the plain layout, for the tests: every message of the general schema, signed RPS
    // and batch (that schema has no place for a signature in the cancellation's Pedido).
    {"TZUReNFSeProviderTesteABRASFv1",   "",       "",            "",     "",       "id",
       A::Rps | A::Lote,         false,               &ServicoAbrasf1(), &NovoAbrasf1<TZUReNFSeProviderABRASFv1>},
  };
  // clang-format on
  return linhas;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, std::string_view AClasse) {
  for (const TProvedorAbrasf1Info& l : ProvedoresAbrasf1())
    if (l.Classe == AClasse) return CriarProvedorAbrasf1(AOwner, l);
  return nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, const TProvedorAbrasf1Info& ALinha) {
  std::unique_ptr<TZUReNFSeProviderABRASFv1> p = ALinha.Fabrica(AOwner, ALinha);
  p->Configuracao();
  return p;
}

}  // namespace tarvo::nfse
