#pragma once

// Giss 2.04: the ABRASF 2.04 messages with one schema, and so one namespace, per message, the
// types in a namespace of their own, called over SOAP 1.1 with the header and the message
// escaped inside nfseCabecMsg and nfseDadosMsg. Its row (ProvedoresAbrasf2.cpp) holds the
// namespaces, the schemas, the signing and the service; this class holds what the row cannot
// say:
// - the consultations, the cancellation and the substitution write the message elements with
//   the prefix "ns3" and the type elements with "ns4", a batch and a single RPS with none. Each
//   operation sets its own prefixes before it builds anything, so no request depends on the
//   one before it;
// - the batch declares the types namespace on each of its four children, so that every RPS
//   keeps, inside ListaRps, the namespace it was signed in;
// - the range lies wholly in the message namespace, and the cancellation request holds Pedido
//   in the message namespace and the configured city's code;
// - the substitution's RPS is the message's Rps element around the types;
// - the country codes go as ISO 3166-1 numbers, read back as the central bank's.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How Giss is called: the ten ABRASF operations, each answer decoded once from outputXML.
const TServicoWSNFSe& ServicoGiss204();

class TZUReNFSeProviderGiss204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderGiss204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The prefixes of the consultations, the cancellation and the substitution.
  static constexpr const char* PrefixoMensagem = "ns3";
  static constexpr const char* PrefixoTipos = "ns4";

protected:

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;

private:
  // The prefixes of the operation about to be built: none, or those of the consultations.
  void UsarPrefixos(bool AComPrefixos);
};

// The RPS writer: the family's, with the country codes as ISO 3166-1 numbers.
class TNFSeW_Giss204 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_Giss204() override;

protected:
  TNoXml GerarCodigoPaisServico() override;
  TNoXml GerarCodigoPaisTomador() override;
  TNoXml GerarCodigoPaisExterior() override;
};

// The reader: the family's, with the service's and the taker's country codes read back from
// ISO 3166-1 numbers.
class TNFSeR_Giss204 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_Giss204() override;

protected:
  int LerCodigoPaisServico(const TZUReXmlNode* ANode) override;
  int LerCodigoPaisTomador(const TZUReXmlNode* ANode) override;
};

}  // namespace tarvo::nfse
