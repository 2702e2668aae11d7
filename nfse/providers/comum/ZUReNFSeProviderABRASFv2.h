#pragma once

// The family base of the providers that speak the ABRASF model in its versions 2.00 to 2.04:
// the whole message set (batches asynchronous and synchronous, the single RPS, the lot and RPS
// consultations, the three NFS-e searches, cancellation and substitution) and the reading of
// their answers. A municipal provider is a row of the family's table (ProvedoresAbrasf2.h) and,
// only where its system differs in shape, a small class on this one; every step reads its
// element names, namespaces, prefixes and switches from the parameter groups at run time.
//
// Every request gets its namespace declarations and prefixes by the base's rule (MontarNameSpaces): the
// root declares the message's namespace, under the message prefix when there is one; the types
// prefix names the RPS namespace when it differs. With the family's values (no prefix, one
// namespace) every root carries one default declaration and no element a prefix.
//
// What the answers carry as messages goes through LerMensagensRetorno: a message whose code
// holds one of ConfigGeral.CodigosAlerta (the family's: "L000"; a row may name others) is an
// alert, every other one with a text an error; "ListaMensagemAlertaRetorno" holds alerts only.
// A provider changes the rule through VerificarAlerta / VerificarErro.

#include <memory>
#include <string>
#include <vector>

#include "dfe/enums/ZUReTipoCampo.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

class TNotaFiscal;
struct TMensagemNFSe;

class TZUReNFSeProviderABRASFv2 : public TZUReNFSeXProvider {
public:
  explicit TZUReNFSeProviderABRASFv2(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderABRASFv2() override;

  // The family's settings over the base values and the city's addresses; a provider's own
  // set-up calls it first and changes what differs.
  void Configuracao() override;
  // The folder of the provider's rule (ConfigSchemas.Pasta).
  std::string GetSchemaPath() const override;

  // The namespace used when none is configured: the ABRASF 2.x schema's.
  static constexpr const char* NameSpaceAbrasf2 = "http://www.abrasf.org.br/nfse.xsd";
  // The namespace of the ABRASF 2.x web-service operations, the base of their SOAP actions.
  static constexpr const char* NameSpaceServicoAbrasf2 = "http://nfse.abrasf.org.br";

protected:
  // How the dates of the answers are read: the reception date of an emission, the emission
  // date of a returned InfNfse, the date of a cancellation confirmation.
  TZUReTipoCampo FpFormatoDataRecebimento = TZUReTipoCampo::tcDatHor;
  TZUReTipoCampo FpFormatoDataEmissao = TZUReTipoCampo::tcDatHor;
  TZUReTipoCampo FpFormatoDataHora = TZUReTipoCampo::tcDatHor;
  // The cancellation request names the city configured in the component (not the request's),
  // and InfPedidoCancelamento carries its Id alone, without a namespace declaration of its own.
  bool FpCancelamentoNaCidadeConfigurada = false;

  // A date of the answer in the order Formato reads (FpFormatoData…). One that does not read in
  // it (a day and a month the other way round) is an error naming the element, and no date:
  // the rest of the answer is read all the same.
  TDateTime LerDataRetorno(const TZUReXmlNode* Pai, const std::string& Nome, TZUReTipoCampo Formato,
                           TNFSeWebserviceResponse& R);

  // -- Message pieces.
  // The issuer's Prestador (or Consulente…) block: CpfCnpj with the types prefix and the
  // municipal registration, inside the element with the message prefix.
  std::string BlocoEmitente(const std::string& Elemento, const TNFSeParamsResponse& P) const;

  // -- The notes of the component's list.
  // The RPS of the notes in the sending's form: generated, UTF-8 with the declaration, without
  // line breaks, signed when Assinar, saved, then as the bare Rps of a list. False, with X801
  // (or X999 for a file) in Erros and no file left behind, when one fails.
  bool GerarRpsDoEnvio(TNFSeWebserviceResponse& Response, std::vector<TNotaFiscal*> Notas, bool Assinar,
                       std::string& Lista);

  // A returned CompNfse into the list (by its RPS number, else its NFS-e number) with its
  // summary; false when the NFS-e or its declaration is missing.
  bool ProcessarCompNfse(const TZUReXmlNode* Nfse, const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& Response);
  // Every CompNfse of an answer (its Nfse directly or inside a tcCompNfse) through
  // ProcessarCompNfse, after its cancellation and substitution marks; X203 for each that carries
  // no note, the others stored all the same. Returns the notes stored.
  int LerCompNfses(const std::vector<TZUReXmlNode*>& CompNfses, TNFSeWebserviceResponse& Response);
  // The NFS-e of a substitution answer's node into the list; its number, empty for none.
  std::string LerCompNfseSubstituicao(const TZUReXmlNode* No, TNFSeSubstituiNFSeResponse& Response);

  // -- Emission.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;

  // -- Consultations.
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                        TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // The NFS-e searches: dispatched by the kind of query to the three groups below.
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;

  // The cancellation mark of a returned CompNfse into the response (the substitution mark is
  // LerSubstituicaoNfse).
  virtual void VerificarNfseCancelada(const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& Response);
  virtual void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                         TNFSeParamsResponse& Params);
  virtual void AssinarConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                       TNFSeParamsResponse& Params);
  virtual void AssinarConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);

  // -- Cancellation and substitution.
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // A cancellation with its date: Sucesso "Sim", Situacao "Cancelado" and the proof file (the
  // request's Pedido with the answer's element of the date) saved as "<Id>-procCancNFSe";
  // without a date, neither.
  void RegistrarCancelamento(TNFSeCancelaNFSeResponse& Response, const std::string& ElementoData);
  // The cancellation request an answer states (its InfPedidoCancelamento): the code and the
  // note's identification, the issuer's number under CpfCnpj (Cnpj, else Cpf) or, as older
  // answers write it, as Cnpj.
  static void LerPedidoCancelamento(const TZUReXmlNode* AInf, TPedidoCancelamento& APedido);
  void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;

  // -- The returned messages.
  virtual bool VerificarAlerta(const std::string& Codigo, const std::string& Mensagem, const std::string& Correcao);
  virtual bool VerificarErro(const std::string& Codigo, const std::string& Mensagem, const std::string& Correcao);
  virtual void LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                   const std::string& ListTag = "ListaMensagemRetorno",
                                   const std::string& MessageTag = "MensagemRetorno");

private:
  // The list of notes (X202) or its notes (X203) missing from an answer, as an error when the
  // answer gives no other.
  static void NotasAusentes(TNFSeWebserviceResponse& Response, const TMensagemNFSe& Mensagem);
  // Whether the code holds one of ConfigGeral.CodigosAlerta.
  bool CodigoDeAlerta(const std::string& Codigo) const;
  // The search answers share one reading; ListaObrigatoria false takes the CompNfse from the
  // root when ListaNfse is missing.
  void TratarRetornoBusca(TNFSeConsultaNFSeResponse& Response, bool ListaObrigatoria);
  // The message signature of a search group under its switch.
  void AssinarBusca(TNFSeConsultaNFSeResponse& Response, bool Assinar, const TDocElement& Elemento);
  // A search: the root with the issuer's block (Prestador or Consulente), the filters and the page.
  std::string MensagemDeBusca(const std::string& Raiz, const std::string& Emitente,
                              const TNFSeConsultaNFSeResponse& Response, const TNFSeParamsResponse& P) const;
  // The number, the period and the other parties of a search as a prestador or as a taker.
  std::string FiltrosDaBusca(const TInfConsultaNFSe& Inf, const TNFSeParamsResponse& P, bool ComPrestador) const;
};

}  // namespace tarvo::nfse
