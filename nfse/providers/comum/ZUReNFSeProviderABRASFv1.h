#pragma once

// The family base of the municipal systems that speak the ABRASF 1.00 layout: the signed RPS
// batch, the batch's situation, the batch query, the queries by RPS and by number or period and
// the cancellation with its proof file. A row may add the synchronous batch and the unit
// generation (answered with their notes; the generation carries its RPS alone or, with
// LoteNaGeracao, in a LoteRps) and the range query, and choose the cancellation's form. Every
// other operation of the template is left out of its column of offered operations, which the
// provider base answers; a substitution also leaves X001 in its response.
//
// A provider of the family is a row of its table (ProvedoresAbrasf1.h, TProvedorNFSeInfo):
// namespaces, prefixes, signing switches, the writer's adjustments and how its service is
// called; the set-up applies the row after the family's values. Only a system whose answers or messages differ beyond the row gets a small class on
// this one, overriding a hook or two.
//
// Requests are built as text on one line; every value placed into them is escaped for XML.
// Answers are parsed once and read by local name, whatever their namespaces.

#include <memory>
#include <string>
#include <vector>

#include "dfe/enums/ZUReTipoCampo.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;
class TNotaFiscal;

class TZUReNFSeProviderABRASFv1 : public TZUReNFSeXProvider {
public:
  TZUReNFSeProviderABRASFv1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);
  ~TZUReNFSeProviderABRASFv1() override;

  // The base's values, the family's, then the row's. A provider's class calls it first from
  // its own.
  void Configuracao() override;

  const TProvedorNFSeInfo& Linha() const { return FLinha; }

  // The namespace the ABRASF 1.00 layout publishes for its messages and types (the target
  // namespace of its schema); also the family's service namespace, and so the root of its SOAP
  // actions, where neither the provider nor the city gives one.
  static constexpr const char* NameSpaceAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // The folder of the row's rule (ConfigSchemas.Pasta).
  std::string GetSchemaPath() const override;
  // The row's own description of the nature, else the table's.
  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) override;

protected:
  // The writer and the reader the row names, else the family's.
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // The notes a synchronous batch or a generation is answered with, below the answer's root:
  // those of ListaNfse (X202 without it).
  virtual void LerNotasDoEnvio(const TZUReXmlNode* ARaiz, TNFSeEmiteResponse& Response);

  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void GerarMsgDadosConsultarSituacao(TNFSeConsultaSituacaoResponse& Response,
                                      TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;

  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;

  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                        TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;

  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // The range query (ConsultarNfseFaixaEnvio: Prestador, Faixa, Pagina), where the row offers it:
  // X105 without the initial number; the final one only when given.
  virtual void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);

  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The element of a cancellation answer that holds the cancellation: the root's Cancelamento,
  // else its RetCancelamento, or the NfseCancelamento inside it; none without either.
  const TZUReXmlNode* NoDoCancelamento(const TZUReXmlNode* ARaiz) const;
  // The request the answer confirms (ANo's Pedido/InfPedidoCancelamento) into RetCancelamento:
  // its Id, code and note; false when it or its IdentificacaoNfse is missing.
  bool LerPedidoCancelamento(const TZUReXmlNode* ANo, TRetCancelamento& ARet) const;

  // -- Answer reading.
  // The cancellation mark of one returned note's container (CompNfse, ComplNfse or tcCompNfse):
  // DataCanc, SucessoCanc and DescSituacao "Nota Cancelada".
  virtual void VerificarNfseCancelada(const TZUReXmlNode* AContainer, TNFSeWebserviceResponse& Response);
  // The messages of an answer into the list: the root's child list (AListName, else
  // "ListaMensagemRetornoLote", else "Listamensagemretorno", else the root itself) and its items
  // (AItemName, else "tcMensagemRetorno"); its Codigo, Mensagem and Correcao, or the
  // same in lower case; an item without a message is skipped.
  virtual void LerMensagensRetorno(const TZUReXmlNode* ARaiz, TNFSeEventoCollection& ALista,
                                   const std::string& AListName = "ListaMensagemRetorno",
                                   const std::string& AItemName = "MensagemRetorno");
  // The element of a query's answer under which its notes stand (ListaNfse, CompNfse): the
  // root, unless the system wraps them in an element of its own.
  virtual const TZUReXmlNode* NoDasNotas(const TZUReXmlNode* ARaiz, TMetodo AMetodo) const;
  // One returned note: its summary and the response's number, RPS and verification code, the
  // container stored into the note of its RPS (else of its number, else a new note) and saved.
  // False, changing nothing, without Nfse or InfNfse.
  bool ProcessarCompNfse(const TZUReXmlNode* ANfse, const TZUReXmlNode* AContainer, TNFSeWebserviceResponse& Response);
  // Every note of the items (CompNfse or ComplNfse, each holding its notes in tcCompNfse or
  // being one itself), in order; X203 without items, or once for the items without a note,
  // the notes of the others stored. Situacao "4" after each note unless ManterSituacao.
  void ProcessarNotas(const std::vector<TZUReXmlNode*>& AItens, TNFSeWebserviceResponse& Response,
                      bool ManterSituacao);

  // -- Pieces of the requests.
  // The check and namespaces of a query by protocol: X101 without one.
  bool PrepararConsultaProtocolo(TNFSeWebserviceResponse& Response, const TDocElement& E,
                                 TNFSeParamsResponse& Params) const;
  // The query by protocol under the root name: Prestador and Protocolo.
  std::string GerarConsultaProtocolo(const std::string& ARaiz, const std::string& AProtocolo,
                                     const TNFSeParamsResponse& Params) const;
  // Whether a sending of the mode carries LoteRps: every batch, and a generation whose row says so.
  bool EnvioEmLote(TmodoEnvio AModo) const;
  // The row's cancellation form; whether it is that of the split schemas.
  TCancelamentoNFSe FormaDoCancelamento() const;
  bool CancelamentoSeparado() const;
  // Prestador holding the issuer's Cnpj and InscricaoMunicipal, with the parameters' prefixes.
  std::string GerarPrestador(const TNFSeParamsResponse& Params) const;
  // The issuer's CNPJ digits as Cnpj, or inside CpfCnpj where the row says so.
  std::string GerarCnpjEmitente(const std::string& APrefixo) const;
  // The formats in which the answers' dates are read.
  TZUReTipoCampo FpFormatoDataRecebimento = TZUReTipoCampo::tcDatHor;
  TZUReTipoCampo FpFormatoDataEmissao = TZUReTipoCampo::tcDatHor;
  TZUReTipoCampo FpFormatoDataHora = TZUReTipoCampo::tcDatHor;

private:
  const TProvedorNFSeInfo& FLinha;
};

// The service of the layout's own WSDL, one operation per message: how the family's rows are
// called unless they name another.
const TServicoWSNFSe& ServicoAbrasf1();
// The service with the namespace that stands where the city's table gives none.
TServicoWSNFSe ServicoComNameSpaceAbrasf1(TServicoWSNFSe s, const char* nameSpace);

}  // namespace tarvo::nfse
