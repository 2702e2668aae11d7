#pragma once

// São Paulo's own layout, versions 1 and 2 (version 2 when the component's version is 2.00):
// every request a "Pedido…" document signed whole (XML-DSig without an Id), each RPS carrying
// the RSA-SHA1 signature of its key fields' fixed-width text (86 characters, 102 with an
// intermediary) and each cancellation that of the issuer's registration and the note's number.
// The service takes the request escaped in "MensagemXML" beside the layout's version in
// "VersaoSchema", and answers the document escaped in "RetornoXML".

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// São Paulo's service: its ten operations.
const TServicoWSNFSe& ServicoISSSaoPaulo();

class TZUReNFSeProviderISSSaoPaulo : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderISSSaoPaulo(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderISSSaoPaulo() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The RPS's text: registration, series, number, date, tax type, status, retention, service
  // and deduction values, service code, taker and (with a CPF or CNPJ) intermediary.
  std::string TextoAssinaturaRps(const TNFSe& ANFSe);
  // The RPS the writer wrote as the request carries it: its elements outside the request's
  // namespace.
  static std::string RpsDoPedido(const std::string& AXmlRps);
  // The cancellation's text: the registration's digits in 8, the note's digits in 12.
  static std::string TextoAssinaturaCancelamento(const std::string& AInscricao, const std::string& ANumeroNFSe);
  // The RPS text's ANSI bytes signed (SHA-1 with RSA) with the configured certificate, Base64,
  // into the note's Assinatura. The certificate layer's failure leaves as its exception.
  void GerarAssinaturaRps(TNFSe& ANFSe);

  // "true" and "false" of the answers' Sucesso.
  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) override;

  // The layout's version: "2" for the component's 2.00, else "1".
  const std::string& VersaoDFe() const { return FPVersaoDFe; }

protected:

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // The queries by range, period and key go as the query by number and are signed as it is.
  void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The "Erro" children of the node (any namespace), with the RPS they name, and its "Alerta"
  // children that describe something.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // A request document: its element in the layout's namespace around Cabecalho (Versao, the
  // sender and the header's other elements) and what follows it.
  std::string Pedido(const std::string& ADocElemento, const std::string& ACabecalho,
                     const std::string& ADepois = {}) const;
  bool Versao2() const { return FPVersaoDFe == "2"; }
  std::string Remetente() const;
  std::string InscricaoPrestador() const;
  // The query by period of the notes issued (Prestado) or received.
  void PrepararPeriodo(TNFSeConsultaNFSeResponse& Response, bool Prestado);
  // The NFS-e of a list answer into the component's notes.
  void TratarRetornoListaNFe(TNFSeWebserviceResponse& Response);

  std::string FPVersaoDFe = "1";
};

}  // namespace tarvo::nfse
