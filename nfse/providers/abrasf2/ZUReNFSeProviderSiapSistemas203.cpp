/*
 * Adapts the family's messages to SiapSistemas by renaming the roots of five of them, supplying
 * the header and building the batch element by hand. Configuracao sets the names and the header;
 * GerarMsgDadosEmitir later wraps the RPS already generated in the layout that the sending mode
 * calls for.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSiapSistemas203.h"

#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"

namespace tarvo::nfse {

TZUReNFSeProviderSiapSistemas203::~TZUReNFSeProviderSiapSistemas203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSiapSistemas203::New(TZUReNFSeX* AOwner,
                                                                          const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSiapSistemas203>(AOwner, Linha);
}

void TZUReNFSeProviderSiapSistemas203::Configuracao() {
  // The family's settings go first: the roots below replace its own, and the header copies the RPS
  // namespace as it stands after this call.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // The roots under the prefix the envelope binds to the city's namespace; their content in the
  // ABRASF namespace they declare.
  TConfigMsgDados& m = ConfigMsgDados();
  m.LoteRps.DocElemento = "nfse:Enviarloterpsenvio";
  m.LoteRpsSincrono.DocElemento = "nfse:Enviarloterpssincronoenvio";
  m.GerarNFSe.DocElemento = "nfse:Gerarnfseenvio";
  m.ConsultarLote.DocElemento = "nfse:Consultarloterpsenvio";
  m.CancelarNFSe.DocElemento = "nfse:Cancelarnfseenvio";
  m.DadosCabecalho = TElementoXml("nfse:Cabecalho")
                         .Atributo("xmlns", m.XmlRps.xmlns)
                         .Xml(TElementoXml("Versao").Texto("1.0") + TElementoXml("versaoDados").Texto("2.03"));
}

void TZUReNFSeProviderSiapSistemas203::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const TElementoXml raiz = TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace);
  // A test send counts as a batch here, so it gets a LoteRps as well.
  const bool lote = R.ModoEnvio == TmodoEnvio::meLoteAssincrono || R.ModoEnvio == TmodoEnvio::meLoteSincrono ||
                    R.ModoEnvio == TmodoEnvio::meTeste;
  // In the other modes the RPS goes straight under the root, with no batch number, count or issuer
  // data.
  if (!lote) {
    R.ArquivoEnvio = raiz.Xml(P.Xml);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // Two prefixes are in play: Prefixo for the root and LoteRps, Prefixo2 for the elements directly
  // inside the batch. The count comes from the component's list of notes while ListaRps takes
  // P.Xml, so both must cover the same notes. Batch number 15 gives the Id "Lote_15".
  const std::string& p2 = P.Prefixo2;
  // The issuer's document as the one element of its kind: Cnpj for a CNPJ, Cpf for a CPF.
  R.ArquivoEnvio = raiz.Xml(TElementoXml(P.Prefixo, "LoteRps")
                                .Xml(TElementoXml(p2, "NumeroLote").Texto(R.NumeroLote) + GetCpfCnpj(e.CNPJ, p2) +
                                     GetInscMunic(e.InscMun, p2) +
                                     TElementoXml(p2, "QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
                                     TElementoXml(p2, "ListaRps").Xml(P.Xml) +
                                     TElementoXml(p2, "Id").Texto("Lote_" + R.NumeroLote) +
                                     TElementoXml(p2, "Versao").Texto(ConfigWebServices().VersaoDados)));
}

}  // namespace tarvo::nfse
