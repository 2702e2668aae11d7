#pragma once

// EL 1.00: the own layout of el-nfse.xsd (writer TNFSeW_EL, reader TNFSeR_EL) over EL's SOAP 1.1
// operations, each request a message element of the el prefix, the SOAP action empty and no
// client certificate. Every emission is a session: the issuer logs in with its CNPJ and its
// web-service password (el:autenticarContribuinte), the batch of at most five RPS goes with the
// hash the login answered (el:EnviarLoteRpsEnvio, the batch in CDATA), and the session is closed
// with that hash (el:finalizarSessao). A login that fails or is refused stops the emission with
// its error and sends no batch; the logout's errors are the emission's. The hash lives only for
// the session, and no saved file holds it or the password. The consultations of the batch, its
// situation, an RPS and an NFS-e by number, and the cancellation need no session.
//
// A note the service returns is kept as the NFS-e document composed from its RPS and the
// answer's identification (GerarXmlNfse).

#include <functional>
#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

// How EL is called: the message itself in the SOAP body, an empty action, the answer under
// return, only return's own text taken as markup when the service escaped it; the session's
// hash a secret of the batch, the logout and the login's answer.
const TServicoWSNFSe& ServicoEL();

class TZUReNFSeProviderEL : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderEL(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderEL() override;

  // The layout's namespace (el-nfse.xsd), also the messages' el prefix where the city's table
  // names no namespace of the service.
  static constexpr const char* NameSpaceLeiaute = "http://www.el.com.br/nfse/xsd/el-nfse.xsd";
  static constexpr int MaxRps = 5;

  void Configuracao() override;
  // The login, the family's emission with the session's hash, the logout.
  void Emite() override;

  // The NFS-e document of a returned note: the groups of its RPS (or, for a note that has no RPS
  // text, of its previous NFS-e) under the identification the answer gave (idNota, numero,
  // rpsNumero).
  static std::string GerarXmlNfse(const std::string& AXmlRps, const std::string& ARetornado);

  // The session's hash while a session is open; empty otherwise.
  const std::string& Hash() const { return FPHash; }

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) override;
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) override;

protected:

  std::string PrepararRpsParaLote(const std::string& xml) override;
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

  // Each child AMessageTag of the node's child AListTag (else of the node) is one error:
  // "code - text - correction", "code - text", or a text alone.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

private:
  using TChamadaEL = std::function<std::string(TZUReNFSeXWebservice&, const std::string&, const std::string&)>;

  // The login: true when the session opened, its hash kept; otherwise its errors in the
  // emission's response.
  bool AbreSessao(TNFSeEmiteResponse& Emite);
  // The logout, whatever the batch's fate; its errors in the emission's response. The hash is
  // forgotten.
  void FechaSessao(TNFSeEmiteResponse& Emite);
  void PrepararAbrirSessao(TNFSeAbreSessaoResponse& Response);
  void TratarRetornoAbrirSessao(TNFSeAbreSessaoResponse& Response);
  void PrepararFecharSessao(TNFSeFechaSessaoResponse& Response);
  void TratarRetornoFecharSessao(TNFSeFechaSessaoResponse& Response);
  // One exchange outside the operation template (the login and the logout).
  void Trocar(TNFSeWebserviceResponse& Response, TMetodo AMetodo, const std::string& APrefixo,
              const TChamadaEL& AChamada);
  // The answer's return (the answer itself when it is return), after its messages were read;
  // none, with X201 when the answer brought no message either.
  const TZUReXmlNode* LerRetornoEL(TZUReXmlDocument& Documento, TNFSeWebserviceResponse& Response);
  void LerNotaRetornada(TNFSeWebserviceResponse& Response, bool Descer, bool Guardar);
  // The note that the returned element belongs to receives its NFS-e document, is read and saved.
  void GuardarNota(TNotaFiscal& Nota, const std::string& ARetornado);
  // The el prefix's declaration of the messages.
  std::string NameSpaceMensagens() const;
  // A message of the el prefix: the element around its children, declaring the prefix.
  std::string Mensagem(const std::string& ANome, const std::string& AConteudo) const;

  std::string FPHash;
};

}  // namespace tarvo::nfse
