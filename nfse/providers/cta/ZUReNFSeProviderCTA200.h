#pragma once

// CTA, layout 2.00: the batch of RPS and the cancellation, each posted as the one XML file of a
// multipart form, without an envelope, a signature or a client certificate. Every request
// proves its sender by a key, ChaveSeguranca, made from the issuer's CNPJ, the access key
// (Emitente.WSChaveAcesso, never sent itself) and the moment the request is built, which the
// request states beside it: the batch's is the Base64 of the lower-case hexadecimal SHA-256 of
// that text, the cancellation's the Base64 of its raw SHA-1. Producao is "2" in production and
// "1" in homologation, as the system reads it. The answers come in XML, in JSON or as a page or
// a line of text; all are read as the one message list of the layout.

#include <memory>
#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoCTA200();

// The moment of a request as the system writes it ("yyyy-mm-ddThh:nn:ss", local time, no zone).
std::string MomentoCTA200(TDateTime AMomento);
// The keys of a batch (SHA-256) and of a cancellation (SHA-1) for the issuer's CNPJ, the access
// key and the moment as written, over the text's Windows-1252 bytes.
std::string ChaveSegurancaLoteCTA200(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                     const std::string& AMomento);
std::string ChaveSegurancaCancelamentoCTA200(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                             const std::string& AMomento);
// An answer as the layout's message list when it is no XML: a JSON error object's words (its
// error_description, else its error, message or mensagem; else the whole text), a page's or a
// line's text, as one "mensagem" under the root "a". XML and the empty text unchanged.
std::string TextoComoMensagemCTA200(const std::string& ARetorno);

class TZUReNFSeProviderCTA200 : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the RPS (by its date's element, the layout's own), the NFS-e of a
  // batch's answer and the note of a cancellation's.
  static constexpr std::string_view kElementosLidos[] = {"DataDeEmissao", "NumeroNFSe", "numero_nfse"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderCTA200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s) override;

protected:

  // The batch's Id holds the batch number itself.
  std::string GerarIdLote(const std::string& NumeroLote) override;
  std::string PrepararRpsParaLote(const std::string& xml) override;
  // The family's checks, and a note with more service items than the layout's five positions
  // is refused (X800) rather than sent with the rest left out.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The root's child AListTag (else its "Rps", else the root); its children AMessageTag (else
  // "ListadeErros"), each a non-empty one an error: its Mensagem and codigo when it has them,
  // else its whole text.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

private:
  // "2" in production, "1" in homologation.
  std::string Producao() const;
  // The note of an answer: by its RPS number, else by its NFS-e number.
  TNotaFiscal* NotaDaRespostaCTA(const std::string& ARps, const std::string& ANumero) const;
};

}  // namespace tarvo::nfse
