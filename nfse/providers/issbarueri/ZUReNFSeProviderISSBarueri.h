#pragma once

// Barueri's own system: no XML RPS but the fixed-width PMB002 remessa file (TNFSeW_ISSBarueri),
// uploaded in Base64 inside a SOAP 1.2 call. The upload answers a remittance protocol; the file
// state, asked with it, answers the name of the return file; the download of that file answers
// the service's error codes against each record, or one NFS-e record per RPS, whose XML is then
// fetched from the city's link. A cancellation is the upload of a file whose RPS is marked "C".
// A fifth operation lists the NFS-e the company received in a period.
//
// Every message goes in "MensagemXML" (CDATA) beside "VersaoSchema" 1, in the element of its
// operation; the messages' namespace is the city's (NameSpace of the city table), without which
// nothing is sent.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// Barueri's service: its five operations.
const TServicoWSNFSe& ServicoISSBarueri();

class TZUReNFSeProviderISSBarueri : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderISSBarueri(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderISSBarueri() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The service's catalogue of error codes: 82 entries, addressed 0..81 ("100" is 0, "901" is
  // 80, "999" is 81). A code outside it gives 81 and ok false; the texts of 81 and of any index
  // outside 0..80 are "Desconhecido".
  static int StrToCodigoErro(bool& ok, const std::string& ACodigo);
  static std::string CodigoErroToDescr(int AIndice);
  static std::string CodigoErroToCorrecao(int AIndice);
  // Whether a return-file line carries error codes after its record (beyond position 1971).
  static bool LinhaRetornoComErro(const std::string& ALinha);

  // The state of an uploaded file: "-2" waiting … "2" with errors.
  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) override;
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s) override;

  // The records keep their CR LF.
  std::string AjustarQuebraDeLinha(const std::string& Texto, const std::string& Substituto) override;

protected:
  std::string PrepararRpsParaLote(const std::string& xml) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;

  // The one message of "ListaMensagemRetorno" under the node whose code is not "OK200".
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The namespace of the messages in the current environment.
  std::string NameSpaceBarueri() const;
  // An upload message: the file named, in Base64.
  std::string MensagemEnvioArquivo(const std::string& ANomeArquivo, const std::string& AArquivo) const;
  // The remessa file: header, the RPS texts as written, trailer.
  std::string GerarArquivoRemessa(const std::vector<TNotaFiscal*>& Notas, const std::string& AIdentificacao);
  // The answer's document read by Ler from the element that holds its elements, after its
  // messages (Sucesso without them); an answer without a document is X201, a failure X803.
  void LerResposta(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
  // The answer of an upload (lot or cancellation): its messages and the remittance protocol.
  void TratarRetornoEnvioArquivo(TNFSeWebserviceResponse& Response);
  // The return file's NFS-e, each into the note of its RPS (a new one when the component has
  // none), its XML fetched from the city's link when it gives one.
  void CarregarNotasDoRetorno(TNFSeConsultaLoteRpsResponse& Response, const std::vector<std::string>& Linhas);
};

}  // namespace tarvo::nfse
