#pragma once

// Equiplano: its own "es" messages (the batch "es:enviarLoteRpsEnvio" of "rps" elements, the
// situation of a batch, the batch, the NFS-e by RPS and by number, the cancellation), each
// signed and checked against its schema, sent escaped in "ser:xml" beside the layout version
// "ser:nrVersaoXml", with the action "urn:" + the operation. Every request names the city's
// entity by the city's parameter "CodigoCidade". A returned NFS-e is stored as "compNfse": the
// answer's NFS-e fields up to its RPS, then the RPS as it was sent.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// Equiplano's service: its six operations.
const TServicoWSNFSe& ServicoEquiplano();

class TZUReNFSeProviderEquiplano : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the "rps", the "nfse" and a list's "nfs".
  static constexpr std::string_view kElementosLidos[] = {"rps", "nfse", "nfs"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderEquiplano() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The layout's namespace, as its schemas give it.
  static constexpr const char* NameSpaceEquiplano = "http://www.equiplano.com.br/esnfs";

  void Configuracao() override;
  std::string PrepararRpsParaLote(const std::string& xml) override;

  // "1" not processed, "2" processed with errors, "3" processed with warnings, "4" processed.
  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) override;

  // The stored NFS-e of an answer's NFS-e and the RPS as sent.
  static std::string MontarCompNfse(const std::string& ARps, const std::string& ANfse);

protected:

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  std::string Prestador() const;
  std::string Mensagem(const std::string& AElemento, const std::string& AConteudo) const;
  void LerRespostaEquiplano(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
  // The note receives the stored NFS-e of its RPS and the answer's NFS-e, and is saved.
  void GuardarNfse(TNotaFiscal& ANota, const std::string& ANfse, TNFSeWebserviceResponse& Response);

  std::string FpCodigoCidade;
};

}  // namespace tarvo::nfse
