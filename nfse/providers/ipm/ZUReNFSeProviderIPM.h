#pragma once

// IPM: its own layout ("nfse", writer TNFSeW_IPM, reader TNFSeR_IPM) posted as a form over
// https. Layout 1.00 posts three parts, login, senha and the XML file f1; layout 1.01
// (TZUReNFSeProviderIPM101) posts the file alone with the issuer's Basic authorisation. The
// credentials go to an https address only. One RPS per sending; the batch and the RPS, the
// NFS-e by number or by verification code are consulted; an NFS-e is cancelled, or its
// cancellation requested. The system answers in XML, in JSON, with an HTML page or a line of
// text: each is read as the one message list, code "00001" an alert, every other code an
// error. A note the answer returns goes into the note of its RPS (or NFS-e number); one that
// belongs to no note of the list is kept as a new note, never in another note.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

// IPM's answer as the message list of the layout: a JSON answer's retorno, an HTML page's or a
// text's words under code 999, an HTML page appended to the answer cut off; an answer in XML is
// parsed as it is (an answer escaped as a whole is unescaped once), never unescaped again.
std::string NormalizarRetornoIPM(const std::string& ARetorno);

// How IPM 1.00 and 1.01 are called: every operation the form to the operation's address.
const TServicoWSNFSe& ServicoIPM();
const TServicoWSNFSe& ServicoIPM101();

class TZUReNFSeProviderIPM : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderIPM(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderIPM() override;

  void Configuracao() override;

  std::string SimNaoToStr(TnfseSimNao t) override;
  TnfseSimNao StrToSimNao(bool& ok, const std::string& s) override;
  std::string SimNaoOpcToStr(TnfseSimNaoOpc t) override;
  TnfseSimNaoOpc StrToSimNaoOpc(bool& ok, const std::string& s) override;
  std::string CondicaoPagToStr(TnfseCondicaoPagamento t) override;
  TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, const std::string& s) override;

  // The note's RPS (or NFS-e) XML with the NFS-e data of a short answer added to its nf; empty
  // when the XML has no nf.
  std::string InserirDadosNFSe(const std::string& AXml, const TNFSeWebserviceResponse& Response) const;

protected:
  // "?eletron=1" for the sending and the cancellation, "?formato_saida=2" for the consultations
  // (or "?eletron=1" with ParametroExtra eletron=1), none with ParametroExtra nenhum or for an
  // address that carries its own query (the REST form "?pg=rest", a published "?eletron=1").
  std::string AjustarEnderecoServico(TMetodo AMetodo, const std::string& AURL) const override;

  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // By number or by verification code; any other kind is refused before anything is built.
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each child AMessageTag of the node's child AListTag (else of the node): its Mensagem and
  // its codigo, or a codigo line "00001 - text"; code 00001 is an alert.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

private:
  enum class TOperacaoIPM { Envio, Lote, Rps, NFSe, Cancelamento };
  // The answer of the operation: its messages, its NFS-e data and the notes it returns.
  void LerResposta(TNFSeWebserviceResponse& Response, TOperacaoIPM AOperacao);
  // The NFS-e data of the element into the response and one summary.
  TNFSeResumoCollectionItem& LerDadosNFSe(const TZUReXmlNode* ANo, TNFSeWebserviceResponse& Response);
  // The note of the answer: by its RPS number, else by its NFS-e number, else the one note of
  // a sending; none when the list has no such note.
  TNotaFiscal* NotaDaResposta(const std::string& ARps, const std::string& ANumero, TOperacaoIPM AOperacao) const;
  // A short answer's NFS-e data added to the XML of its note, which is stored and saved.
  void AtualizarXmlNota(const TZUReXmlNode* ANo, TNFSeWebserviceResponse& Response, TNFSeResumoCollectionItem& Resumo,
                        TOperacaoIPM AOperacao);
  // The city's TOM code.
  std::string CidadeTOM() const;
};

class TZUReNFSeProviderIPM101 : public TZUReNFSeProviderIPM {
public:
  using TZUReNFSeProviderIPM::TZUReNFSeProviderIPM;
  ~TZUReNFSeProviderIPM101() override;

  void Configuracao() override;

protected:
};

}  // namespace tarvo::nfse
