#pragma once

// AssessorPublico and Smart4: one SOAP operation each, whose request carries the operation's
// code, the user, the MD5 of the password and the request document escaped. The requests are
// small upper-case documents rooted at "NFSE" (the RPS of a lot as the "NOTA" elements of
// TNFSeW_AssessorPublico and TNFSeW_Smart4); the answers hold "Mensagem" with the system's
// inconsistencies, a protocol, or the notes. Smart4 sends its lots synchronously and is
// consulted by RPS; AssessorPublico asynchronously and by NFS-e number.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// The services: their operation codes, the user and the password's digest.
const TServicoWSNFSe& ServicoAssessorPublico();
const TServicoWSNFSe& ServicoSmart4();

class TZUReNFSeProviderAssessorPublico : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderAssessorPublico(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderAssessorPublico() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  // "<NOTA>" and the content of the RPS's first NOTA element.
  std::string PrepararRpsParaLote(const std::string& xml) override;

  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The issuer's identification in every request.
  virtual std::string Inscricao() const;
  // The request document: NFSE with IDENTIFICACAO holding the elements, then what follows.
  static std::string DocumentoNFSE(const std::string& AIdentificacao, const std::string& ADepois = {});
  // The notes of an answer into the component's list. Smart4 takes an answer that lists notes
  // without inconsistencies as the success it is.
  void TratarRetornoNotas(TNFSeWebserviceResponse& Response);
  virtual bool Smart4() const { return false; }
};

class TZUReNFSeProviderSmart4 : public TZUReNFSeProviderAssessorPublico {
public:
  explicit TZUReNFSeProviderSmart4(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderSmart4() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  std::string Inscricao() const override;
  bool Smart4() const override { return true; }
};

}  // namespace tarvo::nfse
