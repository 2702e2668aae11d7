#pragma once

// The DSF layout (ISSDSF): flat RPS documents with a digest of their key fields
// (TNFSeW_ISSDSF), a lot "ReqEnvioLoteRPS" whose header states the sender, the period, the
// count and the totals of its RPS, and five other requests. The service is RPC-style: every
// operation "lot:<nome>" takes the request in one string argument "mensagemXml" (a CDATA
// section) and answers the document as the text of "<nome>Return". ISSCampinas speaks the same
// layout with a longer signed text; Siat with four operations and the request escaped.
//
// Every message element lies in the DSF lot namespace under the prefix "ns1", the RPS types
// under "tipos"; only the document element carries a prefix, and it declares both namespaces
// and the schema location of its file.

#include <functional>
#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// The DSF service: the eight operations with the message in a CDATA section.
const TServicoWSNFSe& ServicoISSDSF();
// Siat's: its four operations, the message escaped as text.
const TServicoWSNFSe& ServicoSiat();

class TZUReNFSeProviderISSDSF : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderISSDSF(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderISSDSF() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The text the note's signed value covers: eleven fixed-width pieces (94 characters when
  // each has its letter).
  virtual std::string TextoAssinaturaRps(const TNFSe& ANFSe);
  // The text's ANSI bytes signed (SHA-1 with RSA) with the configured certificate, Base64, into
  // the note's Assinatura. The certificate layer's failure leaves as its exception.
  void GerarAssinaturaRps(TNFSe& ANFSe);

protected:
  // The row's writer; the DSF writer computes the RPS's digest while the batch is issued
  // (PrepararEmitir), and otherwise keeps the one a note read carries.
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) override;
  void TratarRetornoConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The errors ("Erro" of "Erros", else of the node itself) with the RPS they name, and the
  // alerts ("Alerta" of "Alertas", else of the node).
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

  // The lot's transaction flag; DSF takes the first note's.
  virtual bool TransacaoDoLote() const;
  // Whether an "Erro" that names neither code nor description is an error (its text then
  // describes it); ISSCampinas skips such an element.
  virtual bool ErroSemCodigoNemDescricao() const { return true; }

  // The document element of a message: the prefix, the namespaces and the schema location of
  // its file, around the content.
  std::string Mensagem(const std::string& ADocElemento, const std::string& AArquivoXsd,
                       const std::string& AConteudo) const;
  // Cabecalho's leading pair: the city's TOM code (under the tag given) and the sender's
  // digits.
  std::string CidadeERemetente(const std::string& ATagCidade = "CodCidade") const;

private:
  // An answer step's frame: the answer element (the root, or its child named so; the root for an
  // empty name), its messages and its Cabecalho's read, then Ler. Without the element, the
  // root's messages are read and, when AX203 and they name none, X203 is the error.
  void LerResposta(TNFSeWebserviceResponse& Response, const std::string& AElemento, bool AX203,
                   const std::function<void(const TZUReXmlNode*)>& Ler);
  // Each "Nota" of the list loaded into its note (by RPS number, else by NFS-e number; a new note
  // when the component holds neither) and saved; X203 for a list without one. The numbers are
  // those of ChaveRPS and ChaveNFe, with AComAlternativas else the Nota's own.
  void CarregarNotasDaLista(const TZUReXmlNode* ALista, TNFSeWebserviceResponse& Response, bool AComAlternativas);

  // While PrepararEmitir writes the batch's RPS.
  bool FEmitindo = false;
};

}  // namespace tarvo::nfse
