#pragma once

// The base of the document components (NF-e, CT-e, NFS-e): it owns the configuration and
// the certificate facade, links a mail client and an optional integrator, looks up service
// addresses and versions in the service-address list, finds schema files by name and version,
// saves XML texts and sends e-mails. Messages pass OnGerarLog first; an error is raised only
// when the handler does not mark it handled.
//
// Built in two phases: construct, then Inicializar (which runs the virtual CreateConfiguracoes
// of the family). TZUReDFe::Criar<T>() does both.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReMail.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/ssl/DFeSSL.h"

namespace tarvo {

class TZUReDFe;

using TZUReGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
// In place of the transport: posts Dados and gives the answer and the codes.
using TZUReDFeOnTransmit =
    std::function<void(const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                       const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                       int& InternalErrorCode)>;
// A failed transport: Retentar repeats the post, Tratado ends the send with an empty answer.
using TZUReDFeOnTransmitError =
    std::function<void(int HttpError, int InternalError, const std::string& URL,
                       const std::string& DadosEnviados, const std::string& SoapAction, bool& Retentar,
                       bool& Tratado)>;
using TZUReDFeOnTransmitted = std::function<void(const std::string& XML, int HTTPResultCode)>;
using TZUReDFeOnStatusChange = std::function<void(TZUReDFe& Sender)>;

class TZUReDFe {
public:
  TZUReDFe();
  virtual ~TZUReDFe();
  TZUReDFe(const TZUReDFe&) = delete;
  TZUReDFe& operator=(const TZUReDFe&) = delete;

  template <class T = TZUReDFe, class... Args>
  static std::unique_ptr<T> Criar(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->Inicializar();
    return c;
  }

  // Second phase: the configuration from CreateConfiguracoes, the facade set from it, the
  // in-memory service list for Arquivos.IniServicos (not loaded yet).
  virtual void Inicializar();

  // -- Hooks of the families.
  virtual std::unique_ptr<TConfiguracoes> CreateConfiguracoes();
  // Loads the service-address list (once, with ApenasSeNaoCarregado; again otherwise).
  virtual void LerParamsIni(bool ApenasSeNaoCarregado = false);
  virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico) const;
  // The text after the first "_v" up to ".xsd" (or to the end); empty without "_v".
  virtual std::string ExtrairVersaoSchema(const std::string& NomeArquivo) const;
  // "4.00"; empty when not above 0.
  virtual std::string VersaoSchemaToStr(double Versao) const;
  // Point or comma as decimal separator; 0 when no number.
  virtual double StrToVersaoSchema(const std::string& Versao) const;
  // The schema file of that name and version (the highest not above it when the exact one is
  // missing), with the schema folder in front; empty when none. Versao becomes the version
  // of the file found (0 when none qualifies).
  virtual std::string LocalizarArquivoSchema(const std::string& NomeSchema, double& Versao);
  // The same in the folder given (with a trailing separator).
  std::string LocalizarArquivoSchema(const std::string& Pasta, const std::string& NomeSchema, double& Versao);
  // The folder the schemas of a message without a document date are looked for in: the
  // configured one here; the families with a calendar give the package in force today.
  virtual std::string PastaDosSchemas();

  // -- The calendar of layouts (the program's, unless another is set, as tests do; not owned).
  const TCalendarioLeiautes& Calendario() const;
  void SetCalendario(const TCalendarioLeiautes* ACalendario) { FCalendario = ACalendario; }
  // The row in force for a document at its own date as its issuer wrote it; raises
  // EZUReDFeException naming the date and the document when no row covers it.
  const TLinhaCalendario& LeiauteEmVigor(std::string_view Documento, TZUReTipoAmbiente Ambiente, TDateTime Data,
                                         std::string_view Descricao = {}) const;
  // The folder of the row's package below the schema setting; raises EZUReDFeException when the
  // row has no official package or its folder is missing, naming the folder looked for.
  std::string PastaDoPacote(const TLinhaCalendario& Linha, std::string_view Descricao = {}) const;
  virtual std::string GetNomeModeloDFe() const;
  virtual std::string GetNameSpaceURI() const;
  virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem = {},
                           const std::vector<std::string>& sCC = {},
                           const std::vector<std::string>& Anexos = {},
                           const std::string* StreamNFe = nullptr, const std::string& NomeArq = "",
                           const std::vector<std::string>& sReplyTo = {},
                           const std::vector<std::string>& sBCC = {});
  virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                   TZUReTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase);
  virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TZUReTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);

  // -- Logging and errors.
  void FazerLog(const std::string& Msg, bool& Tratado);
  void FazerLog(const std::string& Msg) {
    bool t = false;
    FazerLog(Msg, t);
  }
  // Logs "ERRO: " + the text (Msg, E's message, or both on two lines) and raises
  // EZUReDFeException with the text unless the handler marks it handled.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);

  // Saves an XML text (UTF-8, with the UTF-8 declaration) in the file's own folder, else aPath,
  // else Arquivos.PathSalvar. False when a failure was marked handled.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "",
              bool ConteudoEhUTF8 = true);

  // -- Service-address lookup.
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TZUReTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL,
                          std::string& Servico, std::string& SoapAction);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TZUReTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL);
  // The key of the service at the version asked (else the highest below it, else the key
  // without version) in one section.
  void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                               std::string& URL);
  void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                   std::string& Servico);

  // -- Members.
  TDFeSSL& SSL() { return *FSSL; }
  const TDFeSSL& SSL() const { return *FSSL; }
  TConfiguracoes& Configuracoes() const { return *FPConfiguracoes; }
  TZUReIniFile& IniParams() { return FPIniParams; }
  bool IniParamsCarregado() const { return FPIniParamsCarregado; }

  // The links are not owned: a client that is destroyed is no longer linked.
  std::shared_ptr<TZUReMail> MAIL() const { return FMAIL.lock(); }
  void SetMAIL(const std::shared_ptr<TZUReMail>& v) { FMAIL = v; }
  std::shared_ptr<TZUReIntegrador> Integrador() const { return FIntegrador.lock(); }
  void SetIntegrador(const std::shared_ptr<TZUReIntegrador>& v) { FIntegrador = v; }

  const TZUReGravarLog& OnGerarLog() const { return FOnGerarLog; }
  void SetOnGerarLog(TZUReGravarLog v) { FOnGerarLog = std::move(v); }
  const TZUReDFeOnTransmit& OnTransmit() const { return FOnTransmit; }
  void SetOnTransmit(TZUReDFeOnTransmit v) { FOnTransmit = std::move(v); }
  const TZUReDFeOnTransmitError& OnTransmitError() const { return FOnTransmitError; }
  void SetOnTransmitError(TZUReDFeOnTransmitError v) { FOnTransmitError = std::move(v); }
  const TZUReDFeOnTransmitted& OnTransmitted() const { return FOnTransmitted; }
  void SetOnTransmitted(TZUReDFeOnTransmitted v) { FOnTransmitted = std::move(v); }
  const TZUReDFeOnStatusChange& OnStatusChange() const { return FOnStatusChange; }
  void SetOnStatusChange(TZUReDFeOnStatusChange v) { FOnStatusChange = std::move(v); }
  // Kept in the facade.
  const TDFeSSLAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->AntesDeAssinar(); }
  void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar v) { FSSL->SetAntesDeAssinar(std::move(v)); }

protected:
  std::weak_ptr<TZUReMail> FMAIL;
  std::weak_ptr<TZUReIntegrador> FIntegrador;
  TZUReDFeOnTransmit FOnTransmit;
  TZUReDFeOnTransmitError FOnTransmitError;
  TZUReDFeOnTransmitted FOnTransmitted;
  std::unique_ptr<TDFeSSL> FSSL;
  std::vector<std::string> FListaDeSchemas;
  std::string FPathSchemas;
  TZUReDFeOnStatusChange FOnStatusChange;
  TZUReGravarLog FOnGerarLog;
  std::unique_ptr<TConfiguracoes> FPConfiguracoes;
  TZUReIniFile FPIniParams;
  bool FPIniParamsCarregado = false;
  std::string FPSeparadorVersaoSchema = "_v";
  const TCalendarioLeiautes* FCalendario = nullptr;
};

}  // namespace tarvo
