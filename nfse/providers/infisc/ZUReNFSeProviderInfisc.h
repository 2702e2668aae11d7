#pragma once

// Infisc's own layouts 1.0 and 1.1 over its SOAP 1.1 operations: every request a message of its
// own (envioLote, pedidoStatusLote, pedidoLoteNFSe, pedidoNFSe, pedCancelaNFSe) inside the
// operation's request element, as markup, under the envelope's default namespace, the SOAP action
// empty. The batch is asynchronous: its answer gives the lot's code, whose status query returns
// the NFS-e. Layout 1.1 signs every request over the whole document.
//
// Infisc's success code is "100": the messages of an answer, or of an NFS-e in it, are alerts
// when that answer or that NFS-e says "100", errors otherwise; only an NFS-e that says "100" is
// kept as issued.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo {
class TZUReXmlDocument;
}

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoInfisc();

class TZUReNFSeProviderInfisc : public TZUReNFSeProviderProprio {
public:
  // What the reader takes, in both versions: the "NFS-e", alone, in a lot or in an answer.
  static constexpr std::string_view kElementosLidos[] = {"NFS-e"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderInfisc() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The situation of Infisc's answers that states success.
  static constexpr const char* SituacaoSucesso = "100";

  void Configuracao() override;

  std::string SimNaoToStr(TnfseSimNao t) override;
  TnfseSimNao StrToSimNao(bool& ok, const std::string& s) override;

protected:

  // The document between its first NFS-e start tag (any prefix, any attributes) and its end, in
  // a bare NFS-e.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each AMessageTag of the node's AListTag (else of the node): the text of its own child of
  // that name, else its text; an alert when the node's own sit is "100", else an error.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

private:
  // The version attribute of every request (AtribVerLote="VersaoAtrib", with its blank).
  std::string AtributoVersao() const;
  // "<raiz versao=…><CNPJ>the issuer's digits</CNPJ>" + conteudo + "</raiz>".
  std::string Pedido(const std::string& ARaiz, const std::string& AConteudo) const;
  // The answer element of the operation in the answer: the root or the first one below it; none,
  // with the answer's words as the one error, when the answer is no XML.
  const TZUReXmlNode* LerResposta(TZUReXmlDocument& Documento, TNFSeWebserviceResponse& Response,
                                  const std::string& AElemento);
  // The lot's code, the moment it was received and its situation.
  void LerLote(const TZUReXmlNode* AResposta, TNFSeWebserviceResponse& Response);
  // The NFS-e of an answer: its NFS-e children, else its NFSe ones.
  static std::vector<const TZUReXmlNode*> NotasDaResposta(const TZUReXmlNode* AResposta);
  // The answer of a range or key query: every NFS-e stored into its note (a new one when none
  // matches), each that cannot be read one error, the others stored all the same.
  void LerNotasConsultadas(TNFSeConsultaNFSeResponse& Response, const std::string& AElemento);
  // The document of an NFS-e of an answer into its note (by its number; a new note when none
  // matches), named, confirmed and saved; false, with one error, when it holds no document or
  // the document cannot be read.
  bool GuardarNota(const TZUReXmlNode* ANota, TNFSeWebserviceResponse& Response);
};

class TZUReNFSeProviderInfisc101 : public TZUReNFSeProviderInfisc {
public:
  using TZUReNFSeProviderInfisc::TZUReNFSeProviderInfisc;
  ~TZUReNFSeProviderInfisc101() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
};

}  // namespace tarvo::nfse
