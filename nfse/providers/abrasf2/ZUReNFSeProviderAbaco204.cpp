/*
 * Describes the Abaco 2.04 web service as a static table in which each row ties a method to its
 * procedure name and to the root element of its answer. ServicoAbaco turns the rows into the
 * service description, in the ABRASF service namespace and with a list of answer treatments. The
 * description is built on the first call, and later calls return a reference to the same object.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderAbaco204.h"

#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/comum/ZUReNFSeProviderAbaco.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoAbaco204() {
  using M = TMetodo;
  // Both names are spelled out because the root cannot be derived from the procedure:
  // A24_RecepcionarLoteRPS answers with EnviarLoteRpsResposta.
  static const TProcedimentoAbaco procedimentos[] = {
      {M::tmRecepcionar, "A24_RecepcionarLoteRPS", "EnviarLoteRpsResposta"},
      {M::tmConsultarLote, "A24_ConsultarLoteRps", "ConsultarLoteRpsResposta"},
      {M::tmConsultarNFSePorFaixa, "A24_ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"},
      {M::tmConsultarNFSePorRps, "A24_ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
      {M::tmConsultarNFSeServicoPrestado, "A24_ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
      {M::tmConsultarNFSeServicoTomado, "A24_ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
      {M::tmCancelarNFSe, "A24_CancelarNfse", "CancelarNfseResposta"},
      {M::tmSubstituirNFSe, "A24_SubstituirNfse", "SubstituirNfseResposta"},
  };
  // Decoded once, where the answer comes escaped.
  static const TServicoWSNFSe servico =
      ServicoAbaco(std::span<const TProcedimentoAbaco>(procedimentos), TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2,
                   {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios,
                    &DecodificarRetornoEscapadoNFSe, &RemoverIdentacao, &TextoComoMensagemNFSe});
  return servico;
}

}  // namespace tarvo::nfse
