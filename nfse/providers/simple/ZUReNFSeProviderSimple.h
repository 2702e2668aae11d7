#pragma once

// Simple: SOAP 1.1 document operations of the city's service (its namespace, the table's
// NameSpace, under the prefix "tem"), each carrying the issuer's login (registration, user and
// password) beside the message. The batch of "Nota" documents is answered at once; notes are
// queried by RPS, number or emission period and cancelled. A note's "sRetorno" (a cancellation's
// "sRetornoCanc") other than "Atualizado OK" or "Nota Cancelada" is an error.

#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoSimple();

class TZUReNFSeProviderSimple : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the Nota, by the issuer's element only the layout's Nota has.
  static constexpr std::string_view kElementosLidos[] = {"sContribuinte"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderSimple() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The layout's letters of the RPS taxation: "N", "S", "I", "R", "P", "T".
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s) override;

protected:

  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The answer's "Nota" children, else its "CancelamentoNota" ones: each whose result text is
  // not one of the system's two success texts is an error without code.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The queries' answer: each "Nota" stored as the NFS-e of the note of its number (a new note
  // when none has it) and saved; X203 when there is none and no message says why.
  void GuardarNotas(TNFSeWebserviceResponse& Response);
  std::string CnpjEmitente() const;
};

}  // namespace tarvo::nfse
