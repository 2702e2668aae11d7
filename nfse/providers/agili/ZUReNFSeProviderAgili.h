#pragma once

// Agili: plain XML bodies posted without an envelope, a signature or a client certificate. Every
// request names the municipality by its CNPJ (UnidadeGestora) and the issuer by the 32-character
// key ChaveDigital (Emitente.WSChaveAcesso); every coded value travels as a negative number. A
// batch of two RPS or more, one RPS in unit mode, the batch, RPS and number-range queries, the
// cancellation and the substitution; each returned Nfse is read by TNFSeR_Agili.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;
class TNotaFiscal;

const TServicoWSNFSe& ServicoAgili();

class TZUReNFSeProviderAgili : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the declaration of the RPS and of the returned note, by the element
  // only the layout's declaration has (an ABRASF declaration has IssRetido).
  static constexpr std::string_view kElementosLidos[] = {"ISSQNRetido"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderAgili() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The namespace of the system's published schema, nfse_v_1.00.xsd.
  static constexpr const char* NameSpaceAgili = "http://www.agili.com.br/nfse_v_1.00.xsd";

  void Configuracao() override;

  // The system's codes, all negative but the yes/no pair. A code the system does not know reads
  // as the table's first value (ok false): "0" for yes/no, "-1" for the regime, the withholding
  // responsibility and the exigibility, "-2" for the RPS type.
  std::string SimNaoToStr(TnfseSimNao t) override;
  TnfseSimNao StrToSimNao(bool& ok, const std::string& s) override;
  // No special regime has no code: the group is left out.
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s) override;
  std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t) override;
  TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, const std::string& s) override;
  std::string TipoRPSToStr(TTipoRPS t) override;
  TTipoRPS StrToTipoRPS(bool& ok, const std::string& s) override;

protected:

  // The content of the RPS's InfDeclaracaoPrestacaoServico inside a DeclaracaoPrestacaoServico.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;

private:
  // UnidadeGestora, the first child of every request; X133 in the response when the city's
  // CNPJ is not configured.
  bool ConferirUnidadeGestora(TNFSeWebserviceResponse& Response) const;
  std::string UnidadeGestora() const;
  // The issuer: its key, its CNPJ or CPF and its municipal registration.
  std::string IdentificacaoPrestador() const;
  // Each Nfse into the note of its RPS (a new note when the list has none): X203 when the list
  // holds none; one without its declaration is one error, and the others are read all the same.
  void LerListaNfse(const TZUReXmlNode* ALista, TNFSeWebserviceResponse& Response, bool ANumeroRpsNaResposta);
  void LerNfse(const TZUReXmlNode* ANfse, TNFSeWebserviceResponse& Response, bool ANumeroRpsNaResposta);
  // The answer parsed, its messages read, then Ler on its root.
  void LerRespostaAgili(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
};

}  // namespace tarvo::nfse
