#pragma once

// DataSmart 2.02: one RPS per call, the consultations by RPS and by range, and the
// cancellation, over an RPC-style SOAP 1.1 call: the operation element only refers (href="#1")
// to a second element of the body, id="1", that holds the escaped header and message and the
// login (user, password and the city's database, "AliasCidade" of its Params in production, the
// demonstration database otherwise). No client certificate. The answers carry the NFS-e right
// under their root and wrap a message list in gerarNfseResponse; they are read here.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The namespaces, the answer's clean-up and the operations' answer tags; the bodies are the
// client's.
const TServicoWSNFSe& ServicoDataSmart202();

class TZUReNFSeXWebserviceDataSmart202 : public TZUReNFSeXWebservice {
public:
  using TZUReNFSeXWebservice::TZUReNFSeXWebservice;
  ~TZUReNFSeXWebserviceDataSmart202() override;

  // The login block, its values escaped. In production a city without "AliasCidade" raises:
  // the call names no database and is not made.
  std::string DadosUsuario() const;

  std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorFaixa(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG) override;

private:
  std::string Chamar(TMetodo AMetodo, const std::string& AOperacao, const std::string& APedido,
                     const std::string& ACabecalho, const std::string& AMSG);
};

class TZUReNFSeProviderDataSmart202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderDataSmart202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;

  // Each answer: the messages of gerarNfseResponse and nothing else when the root holds one (an
  // error when it holds none), else the CompNfse under the root. A level the walk lacks is an
  // error (X203; X209, X210, X204 for the cancellation), never a success.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The messages of gerarNfseResponse, when the root holds it (or, with ListaNaRaiz, is its
  // message list, where the range's answer tags lead): true then, the answer read, SemMensagem
  // in the errors when the wrapper held none.
  bool LerRespostaDeErro(const TZUReXmlNode* Raiz, TNFSeWebserviceResponse& Response, const TMensagemNFSe& SemMensagem,
                         bool ListaNaRaiz = false);
  // One CompNfse: its note found by the RPS number (else the NFS-e number, else a new note),
  // stored and saved; false, with X203, when it lacks Nfse or InfNfse.
  bool GuardarCompNfse(const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& Response, bool Campos);
};

}  // namespace tarvo::nfse
