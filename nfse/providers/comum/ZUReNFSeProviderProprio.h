#pragma once

// The base of the providers whose messages follow a layout of their own rather than ABRASF's
// (the national NFS-e standard among them). It prepares the batch of an issue and the single
// RPS of a substitution up to the point where the provider writes the message, and dispatches
// the NFS-e query by its kind to hooks of its own. It offers nothing else: its column of
// offered operations holds emission and the substitution only, and the provider base refuses
// the rest ("Serviço <nome> não implementado para este provedor.", the component idle). A
// concrete provider supplies its writer, reader and service client, overrides the hooks of the
// operations its system offers and adds them to the column.

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"

#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

class TNotaFiscal;

class TZUReNFSeProviderProprio : public TZUReNFSeXProvider {
public:
  explicit TZUReNFSeProviderProprio(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderProprio() override;

  // The base's set-up, then the layout is the provider's own. A provider calls it first.
  void Configuracao() override;
  // The folder of the provider's rule (ConfigSchemas.Pasta).
  std::string GetSchemaPath() const override;

  // Every CR LF, then every lone CR, becomes LF; then, unless the replacement is itself a line
  // feed, every LF becomes the replacement. A text of blanks and control characters only is
  // returned as it is; the text is never trimmed.
  virtual std::string AjustarQuebraDeLinha(const std::string& Texto, const std::string& Substituto);

protected:
  // The fields of an answer's message, by the local names of the message's children (a name left
  // empty reads nothing), and what passes a message over.
  struct TCamposMensagem {
    std::string Codigo = {};
    std::string Descricao = {};
    std::string Correcao = {};
    // An empty description reads the message's own text, trimmed.
    bool DescricaoDoConteudo = false;
    // A message whose description stays empty is passed over.
    bool SemDescricaoIgnorada = false;
    // Without the list, nothing is read (else the node itself holds the messages).
    bool SemListaNada = false;
    // A message it accepts says the call succeeded: no error.
    std::function<bool(const TZUReXmlNode*)> SemErro = {};
  };
  // A provider's own answer handling reads its list of messages through it. Here, when the
  // provider names the description's field in CamposMensagem: each AMessageTag child of the list
  // (the node's AListTag child, else the node) not passed over is an error of those fields, in
  // document order; without that field, nothing.
  virtual void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                                   const std::string& AListTag, const std::string& AMessageTag);
  // The fields LerMensagensRetorno reads, set by the provider's Configuracao.
  TCamposMensagem CamposMensagem;
  // The answer step's frame: within LerRetorno (X201 for an empty answer, X803 for whatever
  // fails), the answer parsed and its root handed to Ler; an answer without a root reads nothing.
  void LerRaizRetorno(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
  // The same, the root's messages (LerMensagensRetorno with the two tags) read before Ler.
  void LerRespostaComMensagens(TNFSeWebserviceResponse& Response, const std::string& AListTag,
                               const std::string& AMessageTag, const std::function<void(const TZUReXmlNode*)>& Ler);

  // -- The query by kind, each kind refused unless the column offers its method: the Preparar
  // hooks answer as not offered, the others do nothing.
  virtual void PrepararConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                         TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                       TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);

  // The RPS of the first Quantas notes for a sending, in list order: each generated, brought to
  // UTF-8 with its declaration and without line breaks, signed when Assinar, saved, and left in
  // the note's XmlRps and in Rps. False, with the error in the response, when one fails to sign
  // or to save.
  bool GerarRpsDoEnvio(TNFSeWebserviceResponse& Response, int Quantas, bool Assinar, std::vector<std::string>& Rps);

  // A lot of the layouts whose every RPS carries the signature of a text of its key fields: the
  // RPS texts in note order (without their declaration), the first and last emission dates and
  // the sums of the notes' service and deduction values, which the lot's header states.
  struct TLoteRpsAssinados {
    std::vector<std::string> Rps;
    TDateTime Inicio = 0;
    TDateTime Fim = 0;
    double ValorServicos = 0;
    double ValorDeducoes = 0;
  };
  // Every note of the component, in list order: its text signed into the note (AssinarTexto; a
  // certificate failure is X801 and nothing is generated), its RPS generated, brought to UTF-8
  // without line breaks and saved. False, with the error in the response, when one fails.
  bool GerarRpsAssinados(TNFSeWebserviceResponse& Response, const std::function<void(TNFSe&)>& AssinarTexto,
                         TLoteRpsAssinados& Lote);
  // The text between the first opening tag of the element (its qualified name, or, for a name
  // without prefix, its local name under any prefix; letter case aside, attributes allowed) and
  // the text's last closing tag, inside a bare start and end tag of that name: the declarations
  // and attributes of a note's root dropped as it goes into a batch. The text unchanged without
  // such an element.
  static std::string ComRaizSemAtributos(const std::string& xml, const std::string& Raiz);
  // A total of such a lot's header: two decimals after a point, a whole total without them.
  static std::string TotalDoCabecalho(double Valor);

  // -- The hooks of the provider base, as the family fills them.
  // The batch: checks, the notes' RPS generated, brought to UTF-8 without line breaks, signed
  // when the provider asks for it and saved, then GerarMsgDadosEmitir with the batch.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // The single RPS of a substitution, then GerarMsgDadosSubstituirNFSe.
  void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;

  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
};

}  // namespace tarvo::nfse
