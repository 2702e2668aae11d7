#pragma once

// Siappa: four procedures over SOAP 1.1 ("ws_gera_token", "ws_gera_nfse_token",
// "ws_consulta_nfse_token", "ws_cancela_nfse_token"), each called as "<procedure>.Execute" in
// the namespace "issqnwebev3v2". Every request carries the sequential registration (WSUser),
// the CNPJ, the web-service password and the service token configured in WSChaveAutoriz (the
// application stores there what GerarToken returns), and the execution option of the
// environment. The send procedure takes one RPS, so a batch goes as one request per note and
// each answer is stored into its note.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

class TNFSe;

struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoSiappa();

class TZUReNFSeProviderSiappa : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the generation's input (the RPS), the note's XML and the record of
  // a query's answer.
  static constexpr std::string_view kElementosLidos[] = {"Sdt_ws_001_in_gera_nfse_token", "NFS_E_XML",
                                                         "Sdt_ws_003_out_cons_nfse_token"};
  explicit TZUReNFSeProviderSiappa(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderSiappa() override;

  void Configuracao() override;

  // "T" (a test) in homologation, "D" (definitive) in production.
  static std::string OpcaoExecucao(TZUReTipoAmbiente AAmbiente);
  // The group under which a note read keeps the RPS's texts.
  static inline const std::string kGrupoRps = "Sdt_ws_001_in_gera_nfse_token";
  // The cities the place of the tax is decided from (the service's, the provider's, the
  // taker's), as one text.
  static std::string CidadesDoLocal(const TNFSe& ANota);

  // The text trimmed, every line break left in it a character reference "&#10;" (the writer
  // gives the description's breaks as ";").
  std::string AjustarQuebraDeLinha(const std::string& Texto, const std::string& Substituto) override;

protected:
  std::string PrepararRpsParaLote(const std::string& xml) override;

  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // For every child of the node named AMessageTag, an error with its code and message when
  // its status (the prefix's "_out_status_retorno", else its "_out_token", else "N") is "N";
  // AListTag is the fields' prefix. The errors of an answer that came as text (the clean-up's
  // root "a") are read as they stand. A message that the token has expired asks for a new one.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The issuer's fields that open the query and the cancellation: registration, CNPJ,
  // password and token under the prefix.
  std::string Identificacao(const std::string& APrefixo) const;
  std::string OpcaoExecucao() const;
  // The answer of one note's send read into the response and into the note.
  void LerRetornoNota(TNFSeEmiteResponse& Response, TNotaFiscal* ANota, const std::string& APrefixoErro);

  // The send request of each note of the batch, in note order; the template sends the first.
  std::vector<std::string> FpEnvios;
};

}  // namespace tarvo::nfse
