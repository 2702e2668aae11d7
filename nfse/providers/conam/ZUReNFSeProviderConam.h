#pragma once

// Conam: asynchronous batches "Sdt_processarpsin" of "Reg20Item" records (TNFSeW_Conam) with a
// "Reg90" trailer of counts and totals, the batch's situation and its notes by protocol, the
// print link of a note and the cancellation; every request carries the login (WSUser and
// WSSenha). The operations are elements "nfe:ws_nfe.<NAME>" with the action
// "NFeaction/AWS_NFE.<NAME>".

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoConam();

class TZUReNFSeProviderConam : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the Reg20Item record, alone or in its Reg20, and the CompNfse a
  // query's answer may hold instead.
  static constexpr std::string_view kElementosLidos[] = {"Reg20Item", "CompNfse"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderConam() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // "1" waiting, "2" in process, "3" with errors, "4" with warnings, "5" processed.
  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) override;

  // A total of the batch: two decimals after a comma, none before it for a value below one
  // (",50").
  static std::string NumeroDoLote(double Valor);

protected:

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // "Message" of "Messages" (else of the node): "OK" and "EXITO" say nothing, "Arquivo Aceito"
  // is an alert, any other Id an error.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  bool ConferirLogin(TNFSeWebserviceResponse& Response);
  std::string Login(bool ComVersao = false) const;
  void LerRespostaConam(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
};

}  // namespace tarvo::nfse
