#pragma once

// The NFS-e component: a document component whose configuration selects, from the city code,
// the provider that speaks to the city's NFS-e system, and which holds that provider. Built in
// two phases like every component: TZUReDFe::Criar<TZUReNFSeX>().

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/component/ZUReDFe.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

class TNFSe;
class TNotasFiscais;
class TZUReNFSeXDANFSeClass;
class TZUReNFSeXProvider;

class TZUReNFSeX;

// How a component gets the provider object for its configured provider and version: the
// provider library's registry installs its selection here once at start-up (a static library
// cannot register itself). Without one, no provider is made. Not owned; set before components
// are used.
using TCriarProvedorNFSe = std::unique_ptr<TZUReNFSeXProvider> (*)(TZUReNFSeX& AComponente);
void DefinirCriadorDeProvedores(TCriarProvedorNFSe ACriador);
TCriarProvedorNFSe CriadorDeProvedores();

// The wait between the follow-up consultations of an emission; the thread sleeps unless the
// program (or a test) sets its own.
using TAguardarNFSe = std::function<void(unsigned Milissegundos)>;

class TZUReNFSeX : public TZUReDFe {
public:
  TZUReNFSeX();
  ~TZUReNFSeX() override;

  std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;
  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;
  // The base's e-mail with the status at stNFSeEmail, back at idle afterwards (also when the
  // send fails).
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem = {},
                   const std::vector<std::string>& sCC = {}, const std::vector<std::string>& Anexos = {},
                   const std::string* StreamNFSe = nullptr, const std::string& NomeArq = "",
                   const std::vector<std::string>& sReplyTo = {}, const std::vector<std::string>& sBCC = {}) override;

  // -- Settings.
  // Stores the pair in Geral.Provedor and Geral.Versao and, unless it is proNenhum, installs
  // its provider.
  void SetProvedor(TnfseProvedor aProvedor, TVersaoNFSe aVersao);

  // -- Operations. Each raises "Nenhum provedor selecionado" without a provider, clears its
  // response, writes its inputs there and runs the provider's operation; a rejection is in the
  // response's Erros, never an exception.
  void GerarLote(const std::string& aLote, int aqMaxRps = 0, TmodoEnvio aModoEnvio = TmodoEnvio::meAutomatico);
  // The emission, then (asynchronous batch, ConsultaLoteAposEnvio, a protocol or batch number
  // back) the situation polled up to WebServices.Tentativas times, IntervaloTentativas apart
  // (at least one second), and the batch consulted; then the confirmed notes printed when
  // aImprimir and a print-out is linked.
  void Emitir(const std::string& aLote, TmodoEnvio aModoEnvio = TmodoEnvio::meAutomatico, bool aImprimir = false);
  void ConsultarSituacao(const std::string& AProtocolo, const std::string& ANumLote = "");
  void ConsultarLoteRps(const std::string& AProtocolo, const std::string& ANumLote = "");
  void ConsultarNFSePorRps(const std::string& ANumRPS, const std::string& ASerie, const std::string& ATipo = "1",
                           const std::string& ACodVerificacao = "", const std::string& ACNPJTomador = "",
                           const std::string& ANumLote = "");
  void ConsultarDPSPorChave(const std::string& aChave);
  // The note query with whatever ConsultaNFSe.InfConsultaNFSe holds.
  void ConsultarNFSe();
  void ConsultarNFSePorChave(const std::string& aChave);
  void ConsultarNFSePorNumero(const std::string& aNumero, int aPagina = 1);
  void ConsultarNFSePorFaixa(const std::string& aNumeroInicial, const std::string& aNumeroFinal, int aPagina = 1);
  void ConsultarNFSePorPeriodo(TDateTime aDataInicial, TDateTime aDataFinal, int aPagina = 1,
                               const std::string& aNumeroLote = "", TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorNumero(const std::string& aNumero, int aPagina = 1, TDateTime aDataInicial = 0,
                                             TDateTime aDataFinal = 0,
                                             TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorPeriodo(TDateTime aDataInicial, TDateTime aDataFinal, int aPagina = 1,
                                              TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                              TDateTime aDataInicial = 0, TDateTime aDataFinal = 0,
                                              TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                    int aPagina = 1, TDateTime aDataInicial = 0,
                                                    TDateTime aDataFinal = 0,
                                                    TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorNumero(const std::string& aNumero, int aPagina = 1, TDateTime aDataInicial = 0,
                                           TDateTime aDataFinal = 0, TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorPeriodo(TDateTime aDataInicial, TDateTime aDataFinal, int aPagina = 1,
                                            TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorPrestador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                              TDateTime aDataInicial = 0, TDateTime aDataFinal = 0,
                                              TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                            TDateTime aDataInicial = 0, TDateTime aDataFinal = 0,
                                            TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                  int aPagina = 1, TDateTime aDataInicial = 0,
                                                  TDateTime aDataFinal = 0,
                                                  TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeGenerico(const TInfConsultaNFSe& aInfConsultaNFSe);
  void ConsultarLinkNFSe(const TInfConsultaLinkNFSe& AInfConsultaLinkNFSe);
  // The cancellation: the reason cleaned (line breaks as ";", plain ASCII), the note number
  // from the key when only the key is given, the configured city when the request has none
  // (written back into the caller's request); then, with ConsultaAposCancelar and a provider
  // that queries notes, the note queried by its number.
  void CancelarNFSe(TInfCancelamento& aInfCancelamento);
  void SubstituirNFSe(const std::string& ANumNFSe, const std::string& ASerieNFSe, const std::string& ACodCancelamento,
                      const std::string& AMotCancelamento, const std::string& ANumLote,
                      const std::string& ACodVerificacao, const std::string& ANumNFSeSub = "");
  void SubstituirNFSe(TInfCancelamento& aInfCancelamento);
  void GerarToken();
  void EnviarEvento(const TInfEvento& aInfEvento);
  void ConsultarEvento(const std::string& aChave);
  void ConsultarEvento(const std::string& aChave, TtpEvento atpEvento);
  void ConsultarEvento(const std::string& aChave, TtpEvento atpEvento, int aNumSeq);
  void ConsultarDFe(int aNSU);
  void ConsultarDFe(const std::string& aChave);
  void ConsultarParametros(TParamMunic ATipoParamMunic, const std::string& ACodigoServico = "",
                           TDateTime ACompetencia = 0, const std::string& ANumeroBeneficio = "");
  void ConsultarSeqRps();
  void ObterDANFSE(const std::string& aChave);

  // The integrity code some providers send with the RPS: SHA-512 (lower-case hexadecimal) of
  // the text's visible ASCII characters ("!" to "~") followed by Emitente.WSChaveAcesso.
  std::string GerarIntegridade(const std::string& AXML);
  // The public link of a note from the provider's link templates, filled from the arguments,
  // the issuer and the first note of the list.
  std::string LinkNFSe(const std::string& ANumNFSe, const std::string& ACodVerificacao,
                       const std::string& AChaveAcesso = "", const std::string& AValorServico = "",
                       const std::string& AID = "");
  // The cleaning of a reason text of a cancellation, substitution or event.
  static std::string LimparMotivo(const std::string& AMotivo);

  // The notes the next operation works on.
  TNotasFiscais& NotasFiscais() const { return *FNotasFiscais; }

  // The linked DANFSe print-out (not owned; the link is cleared when it is destroyed).
  TZUReNFSeXDANFSeClass* DANFSE() const { return FDANFSE; }
  void SetDANFSE(TZUReNFSeXDANFSeClass* AValue);

  // The key that names a note's files: the NFS-e number and series (else the RPS's), joined,
  // or the long name when Arquivos.NomeLongoNFSe is set; for the national standard the digits
  // of the note's Id first. Raises "Não foi informado o objeto TNFSe para gerar a chave!"
  // without a note.
  std::string GetNumID(const TNFSe* ANFSe) const;

  TConfiguracoesNFSe& Configuracoes() const {
    return static_cast<TConfiguracoesNFSe&>(TZUReDFe::Configuracoes());
  }

  // Loads the city and provider table once (the file beside the program, else the embedded one).
  void LerCidades();
  // Releases the installed provider and installs one for the configured provider and version
  // (none when no class serves the pair); a new provider's needs, services and particularities
  // are copied into the settings.
  void SetProvider();
  // Releases the installed provider: after a failed city selection no provider stays.
  void LiberarProvider();
  // The installed provider; none before a city is selected.
  TZUReNFSeXProvider* Provider() const { return FProvider.get(); }

  // The responses of the operations, one per operation for the component's whole life.
  TWebServices& WebService() { return FWebService; }
  const TWebServices& WebService() const { return FWebService; }

  TStatusZUReNFSe Status() const { return FStatus; }
  // Stores the status; the status-change event fires only when the value changes.
  void SetStatus(TStatusZUReNFSe AStatus);

  // The pause between two sends of a call that the transmit-error handler asked to repeat;
  // the thread sleeps unless a wait of the program's own (or a test's) is set.
  void Aguardar(unsigned Milissegundos) const;
  void SetAguardar(TAguardarNFSe AAguardar) { FAguardar = std::move(AAguardar); }

protected:
  // A new provider for Geral.Provedor in Geral.Versao through the installed creator; none
  // when no class serves the pair.
  virtual std::unique_ptr<TZUReNFSeXProvider> CriarProvider();

private:
  friend class TZUReNFSeXDANFSeClass;
  TZUReNFSeXProvider& ProvedorObrigatorio() const;

  std::unique_ptr<TZUReNFSeXProvider> FProvider;
  TZUReNFSeXDANFSeClass* FDANFSE = nullptr;
  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  TWebServices FWebService;
  TStatusZUReNFSe FStatus = TStatusZUReNFSe::stNFSeIdle;
  TAguardarNFSe FAguardar;
};

}  // namespace tarvo::nfse
