#pragma once

// Giap: plain XML documents of its own layout posted without an envelope nor a client
// certificate, the caller named by two headers made of the municipal registration and the
// authorisation key. A batch of "notaFiscal" RPS inside "nfe", the query of an NFS-e by its
// verification code and the cancellation; each "notaFiscal" of an answer carries its own
// "statusEmissao" (200: done) and, when refused, its "messages". Intertec is the same system
// under another name.

#include <functional>
#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;
struct TInfCancelamento;
class TNotaFiscal;
class TNotasFiscais;

// Giap's service, which its ABRASF 1.x form (Giap101) shares.
const TServicoWSNFSe& ServicoGiap();

// What both forms share of the system's requests and answers.
// Whether a notaFiscal of an answer was accepted (its statusEmissao is 200).
bool NotaAceitaGiap(const TZUReXmlNode* ANotaFiscal);
// The query by verification code of the issuer's registration.
std::string PedidoConsultaGiap(const std::string& AInscMun, const std::string& ACodigoVerificacao);
// The cancellation; empty, with X109 or X108 in the response, when its code or number is missing.
std::string PedidoCancelamentoGiap(TNFSeCancelaNFSeResponse& Response);
// The answer of the query: the code from ATagCodigo, the situation, the cancellation, the
// number, the link and, when ALerData, the emission date (day first).
void LerConsultaGiap(const TZUReXmlNode* ARaiz, TNFSeConsultaNFSeporRpsResponse& Response,
                     const std::string& ATagCodigo, bool ALerData);
// The answer of a cancellation: the messages of each notaFiscal (else of the root) through
// ALerMensagens, the lot number, X203 when it names no note and gave no reason.
void LerCancelamentoGiap(const TZUReXmlNode* ARaiz, TNFSeCancelaNFSeResponse& Response,
                         const std::function<void(const TZUReXmlNode*)>& ALerMensagens);
// The notaFiscal of an issue's answer, each by its own status: a refused one gives its
// messages (ALerMensagens), an accepted one its numbers to the response and a summary, then
// its note of the list (the one of its RPS number, else a new one read from it through
// ACarregar) gets them, is written again as an NFS-e, read back (ACarregar) and saved
// (ASalvar). X203 when the answer holds none and gave no reason.
void LerNotasEmitidasGiap(const TZUReXmlNode* ARaiz, TNFSeEmiteResponse& Response, TNotasFiscais& ANotas,
                          const std::function<void(const TZUReXmlNode*)>& ALerMensagens,
                          const std::function<TNotaFiscal*(TNotaFiscal*, const std::string&)>& ACarregar,
                          const std::function<void(TNotaFiscal&)>& ASalvar);

class TZUReNFSeProviderGiap : public TZUReNFSeProviderProprio {
public:
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderGiap() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // "1" withheld, "0" not.
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) override;

protected:

  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The node's "messages" (code and message, as attributes or children) when its
  // "statusEmissao" is not 200.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;
};

class TZUReNFSeProviderIntertec : public TZUReNFSeProviderGiap {
public:
  using TZUReNFSeProviderGiap::TZUReNFSeProviderGiap;
  ~TZUReNFSeProviderIntertec() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
