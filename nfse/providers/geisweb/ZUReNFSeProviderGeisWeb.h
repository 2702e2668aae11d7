#pragma once

// GeisWeb: SOAP 1.1 RPC-encoded operations of the service "GeisWebServiceImpl.php", each with
// one string parameter that carries the request escaped. The batch of signed RPS is answered at
// once (EnviaLoteRps); the lot, the NFS-e by number, range or period, the PDF link and the
// cancellation are queried likewise. The operations' namespace and actions are the service's
// address, "producao/" and the city's alias (its parameter "AliasCidade") in production,
// "homologacao/modelo" otherwise; the messages' namespace is the city table's XMLNameSpace.
// Every "Msg" of an answer is an error.

#include <functional>
#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoGeisWeb();

class TZUReNFSeProviderGeisWeb : public TZUReNFSeProviderProprio {
public:
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderGeisWeb() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The system's special regimes: "1", "2", "4" and "6".
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;

protected:

  // The signed RPS under a plain "Rps" start tag in the batch namespace.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  // The component's range and period queries are the one query of the system, by its filter.
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The answer element stored as the NFS-e of the note of its RPS number (a new note when none
  // has it, or when it names none) and saved; the note.
  TNotaFiscal* GuardarNota(const TZUReXmlNode* AElemento, const std::string& ANumeroRps,
                           TNFSeWebserviceResponse& Response);
  // X203 when the root holds no "Nfse"; else each one stored and saved.
  void GuardarNotas(const TZUReXmlNode* ARaiz, TNFSeWebserviceResponse& Response);
  std::string CnpjEmitente() const;
};

}  // namespace tarvo::nfse
