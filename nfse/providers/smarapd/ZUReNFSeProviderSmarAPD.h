#pragma once

// SmarAPD's own layout (version 1.00): asynchronous batches "tbnfd" of the "nfd" RPS
// (TNFSeW_SmarAPD), signed; the batch query by its receipt; the public link of an NFS-e; the
// signed cancellation. Every call is one element of the system's namespace (under the prefix
// "sil", which the city's table gives) holding the user's CPF and the digest of the password
// ("cpfUsuario", "hashSenha") and the request escaped as text; the answer is the body's
// content, its message escaped once inside "return".

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// SmarAPD's service: its four operations.
const TServicoWSNFSe& ServicoSmarAPD();

class TZUReNFSeProviderSmarAPD : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the "nfd" of the RPS and the NOTA_FISCAL of the answers' data set.
  static constexpr std::string_view kElementosLidos[] = {"nfd", "NOTA_FISCAL"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderSmarAPD() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The RPS's "nfd" element again without its namespace declaration (and prefix), as the batch
  // carries it.
  std::string PrepararRpsParaLote(const std::string& xml) override;

protected:

  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each "return" of the node: one whose text says "Erro:" is that error, with no code; else
  // its Codigo and Descricao, when both are given.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // An answer step's frame: the answer parsed, its messages read, then Ler with its root.
  void LerRespostaSmarAPD(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
};

}  // namespace tarvo::nfse
