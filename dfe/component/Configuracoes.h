#pragma once

// The configuration of a document component: five parts (general, web services,
// certificates, files, technical responsible) under one root. The parts keep the owner's
// certificate facade in step with their certificate, proxy, time-out, TLS and library
// settings, compute the folders in which documents and downloads are stored, load the
// service-address list, and copy, write and read themselves (INI layout).
//
// A root is built in two phases: construct, then Inicializar, which creates the parts through
// the virtual hooks so that a family's own parts are made. TConfiguracoes::Criar does both.

#include <cstdint>
#include <memory>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/ObjectList.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/ssl/SSLTypes.h"

namespace tarvo {

class TZUReDFe;
class TDFeSSL;
class TConfiguracoes;

// The folder of the running program, with a trailing separator: where the tables that replace
// the embedded ones are looked for.
std::string PastaDoPrograma();
// Another folder in its place (the service and the command line, given the folder of their
// settings); empty goes back to the program's own.
void DefinirPastaDoPrograma(const std::string& pasta);
// Creates the folder with the folders above it; nothing for an empty name or an existing
// folder. Raises "Não foi possível criar a pasta: <pasta> (<reason>)".
void CriarPasta(const std::string& pasta);

// The folder with one trailing separator; an empty text stays empty.
std::string IncluirSeparador(const std::string& pasta);

// An enumeration stored in the INI by its ordinal: a number that names no member leaves the
// setting as it was.
template <class E>
E LerOrdinalIni(const TZUReIniFile& AIni, const std::string& ASessao, const char* AChave, E AAtual) {
  int v = AIni.ReadInteger(ASessao, AChave, static_cast<int>(AAtual));
  if (v < 0 || v >= static_cast<int>(QuantidadeMembros<E>())) return AAtual;
  return static_cast<E>(v);
}

// ---------------------------------------------------------------------------------------------
class TGeralConf {
public:
  explicit TGeralConf(TConfiguracoes* AConfiguracoes);
  virtual ~TGeralConf();
  TGeralConf(const TGeralConf&) = delete;
  TGeralConf& operator=(const TGeralConf&) = delete;

  virtual void Assign(const TGeralConf& DeGeralConf);
  virtual void GravarIni(TZUReIniFile& AIni) const;
  virtual void LerIni(const TZUReIniFile& AIni);

  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib v);
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib v);

  TZUReTipoEmissao FormaEmissao() const { return FFormaEmissao; }
  void SetFormaEmissao(TZUReTipoEmissao v) { FFormaEmissao = v; }
  int FormaEmissaoCodigo() const;

  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool v) { FSalvar = v; }
  bool ExibirErroSchema() const { return FExibirErroSchema; }
  void SetExibirErroSchema(bool v) { FExibirErroSchema = v; }
  // The stored pattern when it names at least one of the fields, else the default one.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& v) { FFormatoAlerta = v; }
  bool RetirarAcentos() const { return FRetirarAcentos; }
  void SetRetirarAcentos(bool v) { FRetirarAcentos = v; }
  bool RetirarEspacos() const { return FRetirarEspacos; }
  void SetRetirarEspacos(bool v) { FRetirarEspacos = v; }
  bool IdentarXML() const { return FIdentarXML; }
  void SetIdentarXML(bool v) { FIdentarXML = v; }
  bool ValidarDigest() const { return FValidarDigest; }
  void SetValidarDigest(bool v) { FValidarDigest = v; }
  // Whether a document is signed only with a certificate of its issuer (the CNPJ root). Off
  // for a caller that signs for another company, such as an accounting office.
  bool ValidarEmitenteCertificado() const { return FValidarEmitenteCertificado; }
  void SetValidarEmitenteCertificado(bool v) { FValidarEmitenteCertificado = v; }
  // The largest outside text read (answers, received files, distribution documents), in
  // megabytes; one limit for the process, so setting it here sets it for every reader. Values
  // below 1 give the default.
  int TamanhoMaximoTextoExterno() const { return FTamanhoMaximoTextoExterno; }
  void SetTamanhoMaximoTextoExterno(int megabytes);

  static constexpr int TamanhoMaximoTextoExternoPadraoMB = 64;
  static constexpr const char* FormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

protected:
  void RecalcularSSLLib();

  TConfiguracoes* fpConfiguracoes;

private:
  TSSLLib FSSLLib = libNone;
  TSSLCryptLib FSSLCryptLib = cryNone;
  TSSLHttpLib FSSLHttpLib = httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = xsNone;
  TZUReTipoEmissao FFormaEmissao = TZUReTipoEmissao::teNormal;
  bool FSalvar = true;
  bool FExibirErroSchema = true;
  std::string FFormatoAlerta = FormatoAlertaPadrao;
  bool FRetirarAcentos = true;
  bool FRetirarEspacos = true;
  bool FIdentarXML = false;
  bool FValidarDigest = true;
  bool FValidarEmitenteCertificado = true;
  int FTamanhoMaximoTextoExterno = TamanhoMaximoTextoExternoPadraoMB;
  bool FCalcSSLLib = true;
};

// ---------------------------------------------------------------------------------------------
class TWebServicesConf {
public:
  explicit TWebServicesConf(TConfiguracoes* AConfiguracoes);
  virtual ~TWebServicesConf();
  TWebServicesConf(const TWebServicesConf&) = delete;
  TWebServicesConf& operator=(const TWebServicesConf&) = delete;

  // The text of Arquivos.IniServicos when it names an existing, non-empty file; else empty.
  virtual std::string LerParamsIniServicos();
  // The embedded resource named ResourceName; raises when there is none.
  virtual std::string LerParamsInterno();
  virtual void Assign(const TWebServicesConf& DeWebServicesConf);
  virtual void GravarIni(TZUReIniFile& AIni) const;
  virtual void LerIni(const TZUReIniFile& AIni);
  // Params := the file's text, else the embedded resource's.
  virtual void LerParams();

  const std::string& ResourceName() const { return FResourceName; }
  void SetResourceName(const std::string& v) { FResourceName = v; }
  bool Visualizar() const { return FVisualizar; }
  void SetVisualizar(bool v) { FVisualizar = v; }
  const std::string& UF() const { return FUF; }
  // Only the 27 abbreviations in capitals are taken; anything else is ignored.
  void SetUF(const std::string& v);
  int UFCodigo() const { return FUFCodigo; }
  TZUReTipoAmbiente Ambiente() const { return FAmbiente; }
  void SetAmbiente(TZUReTipoAmbiente v) { FAmbiente = v; }
  int AmbienteCodigo() const;

  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v);

  unsigned AguardarConsultaRet() const { return FAguardarConsultaRet; }
  void SetAguardarConsultaRet(unsigned v) { FAguardarConsultaRet = v; }
  int Tentativas() const { return FTentativas; }
  void SetTentativas(int v) { FTentativas = v <= 0 ? 5 : v; }
  unsigned IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(unsigned v) { FIntervaloTentativas = v < 1000 ? 1000 : v; }
  bool AjustaAguardaConsultaRet() const { return FAjustaAguardaConsultaRet; }
  void SetAjustaAguardaConsultaRet(bool v) { FAjustaAguardaConsultaRet = v; }
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool v) { FSalvar = v; }
  const std::vector<std::string>& Params() const { return *FParams; }
  void SetParams(const std::vector<std::string>& v) {
    CompartilharParams(std::make_shared<const std::vector<std::string>>(v));
  }
  // The lines as one object that the settings of several components share (the city table has
  // tens of thousands of lines): the lines themselves are never changed, only replaced.
  const std::shared_ptr<const std::vector<std::string>>& ParamsCompartilhados() const { return FParams; }
  void CompartilharParams(std::shared_ptr<const std::vector<std::string>> v);
  // Changes whenever Params is given new lines: a reader that parsed them knows when to again.
  std::uint64_t VersaoParams() const { return FVersaoParams; }
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int v);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool v);
  const std::string& QuebradeLinha() const { return FQuebradeLinha; }
  void SetQuebradeLinha(const std::string& v) { FQuebradeLinha = v; }
  TTimeZoneConf& TimeZoneConf() { return FTimeZoneConf; }
  const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v);

protected:
  TConfiguracoes* fpConfiguracoes;

private:
  std::string FResourceName = "ZUReServicos";
  bool FVisualizar = false;
  std::string FUF = "SP";
  int FUFCodigo = 35;
  TZUReTipoAmbiente FAmbiente = TZUReTipoAmbiente::taHomologacao;
  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  unsigned FAguardarConsultaRet = 0;
  int FTentativas = 5;
  unsigned FIntervaloTentativas = 1000;
  bool FAjustaAguardaConsultaRet = false;
  bool FSalvar = false;
  std::shared_ptr<const std::vector<std::string>> FParams = std::make_shared<const std::vector<std::string>>();
  std::uint64_t FVersaoParams = 0;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  std::string FQuebradeLinha = "|";
  TTimeZoneConf FTimeZoneConf;
  TSSLType FSSLType = LT_TLSv1_2;
};

// ---------------------------------------------------------------------------------------------
class TCertificadosConf {
public:
  explicit TCertificadosConf(TConfiguracoes* AConfiguracoes);
  virtual ~TCertificadosConf();
  TCertificadosConf(const TCertificadosConf&) = delete;
  TCertificadosConf& operator=(const TCertificadosConf&) = delete;

  virtual void Assign(const TCertificadosConf& DeCertificadosConf);
  virtual void GravarIni(TZUReIniFile& AIni) const;
  virtual void LerIni(const TZUReIniFile& AIni);

  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& v);
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Stored without blanks, in capitals.
  void SetNumeroSerie(const std::string& v);
  // Held masked in memory; reading unmasks. The password of PKCS#12 content given directly, or
  // the PIN of a certificate on a token for unattended work.
  std::string Senha() const;
  void SetSenha(const std::string& v);
  // Where certificates on tokens and smart cards are looked for (TDFeSSL::ModuloPKCS11 and
  // TokenPKCS11): the PKCS#11 module's path, empty for the modules p11-kit lists; the token's
  // label or serial number, empty for every token.
  const std::string& ModuloPKCS11() const { return FModuloPKCS11; }
  void SetModuloPKCS11(const std::string& v);
  const std::string& TokenPKCS11() const { return FTokenPKCS11; }
  void SetTokenPKCS11(const std::string& v);
  bool VerificarValidade() const { return FVerificarValidade; }
  void SetVerificarValidade(bool v) { FVerificarValidade = v; }
  // PEM bundle of the ICP-Brasil authorities to which the signer of a received document must
  // chain ("[DFe] ArquivoCAAssinaturas"); empty: the chain is not checked.
  const std::string& ArquivoCAAssinaturas() const { return FArquivoCAAssinaturas; }
  void SetArquivoCAAssinaturas(const std::string& v);

protected:
  TConfiguracoes* fpConfiguracoes;

private:
  std::string FArquivoCAAssinaturas;
  std::string FDadosPFX;
  std::string FSenha;  // masked with FK
  std::string FK;
  std::string FNumeroSerie;
  std::string FArquivoPFX;
  std::string FURLPFX;
  std::string FModuloPKCS11;
  std::string FTokenPKCS11;
  bool FVerificarValidade = true;
};

// ---------------------------------------------------------------------------------------------
enum class TTagOrdenacaoPath : int { opNenhum = 0, opCNPJ, opModelo, opData, opLiteral, opIE };

class TOrdenacaoPathItem {
public:
  TOrdenacaoPathItem() = default;
  explicit TOrdenacaoPathItem(TTagOrdenacaoPath AItem) : Item(AItem) {}
  // "(nenhum)", "CNPJ", "Modelo", "Data", "Literal"; empty for opIE.
  std::string GetDisplayName() const;

  TTagOrdenacaoPath Item = TTagOrdenacaoPath::opNenhum;
};

class TOrdenacaoPath : public TZUReObjectList<TOrdenacaoPathItem> {
public:
  ~TOrdenacaoPath() override;
  TOrdenacaoPathItem* Add(TTagOrdenacaoPath AItem = TTagOrdenacaoPath::opNenhum) {
    return TZUReObjectList::Add(std::make_unique<TOrdenacaoPathItem>(AItem));
  }
};

class TDownloadConf {
public:
  const std::string& PathDownload() const { return FPathDownload; }
  void SetPathDownload(const std::string& v) { FPathDownload = v; }
  bool SepararPorNome() const { return FSepararPorNome; }
  void SetSepararPorNome(bool v) { FSepararPorNome = v; }
  // The most a distribution answer may unpack to, in megabytes: each document, and all of the
  // answer's documents together (a guard against packed bombs). Below 1: 1.
  int LimiteDocumentoMB() const { return FLimiteDocumentoMB; }
  void SetLimiteDocumentoMB(int v) { FLimiteDocumentoMB = v < 1 ? 1 : v; }
  int LimiteRespostaMB() const { return FLimiteRespostaMB; }
  void SetLimiteRespostaMB(int v) { FLimiteRespostaMB = v < 1 ? 1 : v; }
  // The most an answer's documents may unpack to as a multiple of the answer's own size (XML
  // packs to a tenth or so; a bomb to a thousandth): a small answer is refused after a few
  // megabytes, whatever the limits above. Below 1: 1.
  int LimiteRazao() const { return FLimiteRazao; }
  void SetLimiteRazao(int v) { FLimiteRazao = v < 1 ? 1 : v; }
  void Assign(const TDownloadConf& De) { *this = De; }

  static constexpr int LimitePadraoMB = 256;
  static constexpr int LimiteRazaoPadrao = 100;

private:
  std::string FPathDownload;
  bool FSepararPorNome = false;
  int FLimiteDocumentoMB = LimitePadraoMB;
  int FLimiteRespostaMB = LimitePadraoMB;
  int FLimiteRazao = LimiteRazaoPadrao;
};

// The unpacking bounds of one answer of ATamanhoResposta bytes under the download settings.
class TDescompactador;
TDescompactador DescompactadorDaResposta(const TDownloadConf& ALimites, std::size_t ATamanhoResposta);

class TArquivosConf {
public:
  explicit TArquivosConf(TConfiguracoes* AConfiguracoes);
  virtual ~TArquivosConf();
  TArquivosConf(const TArquivosConf&) = delete;
  TArquivosConf& operator=(const TArquivosConf&) = delete;

  virtual void Assign(const TArquivosConf& DeArquivosConf);
  virtual void GravarIni(TZUReIniFile& AIni) const;
  virtual void LerIni(const TZUReIniFile& AIni);
  // The folder of a document (created when missing): APath (else PathSalvar) followed by the
  // levels of OrdenacaoPath, without a trailing separator after the last level.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral,
                              const std::string& CNPJ = "", const std::string& IE = "",
                              TDateTime Data = 0, const std::string& ModeloDescr = "");
  std::string GetPathDownload(const std::string& xNome = "", const std::string& CNPJ = "",
                              const std::string& IE = "", TDateTime Data = 0);
  std::string GetPathDownloadEvento(TZUReTipoEvento tipoEvento, const std::string& xNome = "",
                                    const std::string& CNPJ = "", const std::string& IE = "",
                                    TDateTime Data = 0);

  // Empty at first: the default (program folder + "Docs", + "Schemas") is fixed the first
  // time it is read while the configuration belongs to a component. Read trimmed, with a
  // trailing separator.
  std::string PathSalvar() const;
  void SetPathSalvar(const std::string& v) { FPathSalvar = v; }
  std::string PathSchemas() const;
  void SetPathSchemas(const std::string& v) { FPathSchemas = v; }
  // Default: program folder + WebServices.ResourceName + ".ini".
  std::string IniServicos() const;
  void SetIniServicos(const std::string& v) { FIniServicos = v; }

  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool v) { FSalvar = v; }
  bool AdicionarLiteral() const { return FAdicionarLiteral; }
  void SetAdicionarLiteral(bool v) { FAdicionarLiteral = v; }
  bool SepararPorCNPJ() const { return FSepararPorCNPJ; }
  void SetSepararPorCNPJ(bool v) { FSepararPorCNPJ = v; }
  bool SepararPorIE() const { return FSepararPorIE; }
  void SetSepararPorIE(bool v) { FSepararPorIE = v; }
  bool SepararPorModelo() const { return FSepararPorModelo; }
  void SetSepararPorModelo(bool v) { FSepararPorModelo = v; }
  bool SepararPorAno() const { return FSepararPorAno; }
  void SetSepararPorAno(bool v) { FSepararPorAno = v; }
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool v);
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool v);
  TOrdenacaoPath& OrdenacaoPath() { return FOrdenacaoPath; }
  const TOrdenacaoPath& OrdenacaoPath() const { return FOrdenacaoPath; }
  TDownloadConf& DownloadDFe() { return FDownloadDFe; }
  const TDownloadConf& DownloadDFe() const { return FDownloadDFe; }

protected:
  std::string BasePathDownload(const std::string& xNome);
  // The folder of a family's events: under APath (else PathSalvar) with the literal "Evento"
  // and, with AdicionarLiteral, one more level named after the event type ("Cancelamento").
  // Created when missing.
  std::string GetPathEventoEm(const std::string& APath, TZUReTipoEvento tipoEvento, const std::string& CNPJ,
                              const std::string& IE, TDateTime Data);

  TConfiguracoes* fpConfiguracoes;

private:
  mutable std::string FPathSalvar;
  mutable std::string FPathSchemas;
  mutable std::string FIniServicos;
  bool FSalvar = true;
  bool FAdicionarLiteral = false;
  bool FSepararPorCNPJ = false;
  bool FSepararPorIE = false;
  bool FSepararPorModelo = false;
  bool FSepararPorAno = false;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
  TOrdenacaoPath FOrdenacaoPath;
  TDownloadConf FDownloadDFe;
};

// ---------------------------------------------------------------------------------------------
class TRespTecConf {
public:
  explicit TRespTecConf(TConfiguracoes* AConfiguracoes);
  virtual ~TRespTecConf();
  TRespTecConf(const TRespTecConf&) = delete;
  TRespTecConf& operator=(const TRespTecConf&) = delete;

  virtual void Assign(const TRespTecConf& DeRespTecConf);
  virtual void GravarIni(TZUReIniFile& AIni) const;
  virtual void LerIni(const TZUReIniFile& AIni);

  int IdCSRT() const { return FIdCSRT; }
  void SetIdCSRT(int v) { FIdCSRT = v; }
  const std::string& CSRT() const { return FCSRT; }
  void SetCSRT(const std::string& v) { FCSRT = v; }

protected:
  TConfiguracoes* fpConfiguracoes;

private:
  int FIdCSRT = 0;
  std::string FCSRT;
};

// ---------------------------------------------------------------------------------------------
class TConfiguracoes {
public:
  // AOwner may be null: a free-standing configuration (to copy from or into) has no facade to
  // keep in step and fixes no default folders.
  explicit TConfiguracoes(TZUReDFe* AOwner);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  // Construct and set up.
  template <class T = TConfiguracoes, class... Args>
  static std::unique_ptr<T> Criar(TZUReDFe* AOwner, Args&&... args) {
    auto c = std::make_unique<T>(AOwner, std::forward<Args>(args)...);
    c->Inicializar();
    return c;
  }
  static std::unique_ptr<TConfiguracoes> CreateNomearSessao(TZUReDFe* AOwner, const std::string& aSessaoIni);

  // Creates the five parts through the hooks; a family overrides it to call the base and
  // then set its section name and resource name.
  virtual void Inicializar();

  virtual std::unique_ptr<TGeralConf> CreateGeralConf();
  virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
  virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
  virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();
  virtual std::unique_ptr<TRespTecConf> CreateRespTecConf();

  virtual void Assign(const TConfiguracoes& DeConfiguracoes);
  virtual void GravarIni(TZUReIniFile& AIni) const;
  virtual void LerIni(const TZUReIniFile& AIni);

  // WebServices.Params := the lines of the file; raises "Arquivo de Parâmetro não encontrado: "
  // + name when it does not exist.
  void LerParams(const std::string& NomeArqParams);

  TGeralConf& Geral() const { return *FPGeral; }
  TWebServicesConf& WebServices() const { return *FPWebServices; }
  TCertificadosConf& Certificados() const { return *FPCertificados; }
  TArquivosConf& Arquivos() const { return *FPArquivos; }
  TRespTecConf& RespTec() const { return *FPRespTec; }

  const std::string& SessaoIni() const { return FPSessaoIni; }
  void SetSessaoIni(const std::string& v) { FPSessaoIni = v; }
  // Kept for the settings files of older installations: credentials written with this key
  // are still read. New files always carry the protected form.
  const std::string& ChaveCryptINI() const { return FChaveCryptINI; }
  void SetChaveCryptINI(const std::string& v) { FChaveCryptINI = v; }

  TZUReDFe* Owner() const { return FOwner; }
  // The owner's facade; null without an owner.
  TDFeSSL* SSL() const;

protected:
  TZUReDFe* FOwner;
  std::unique_ptr<TGeralConf> FPGeral;
  std::unique_ptr<TWebServicesConf> FPWebServices;
  std::unique_ptr<TCertificadosConf> FPCertificados;
  std::unique_ptr<TArquivosConf> FPArquivos;
  std::string FPSessaoIni;
  std::string FChaveCryptINI;
  std::unique_ptr<TRespTecConf> FPRespTec;
};

// The credentials of the settings files: written in the protected form bound to the setting's
// name ("Secao/Chave"); read from it, from the older key-masked Base64 form (with the key), or
// as found.
std::string GravarCredencialIni(const std::string& nome, const std::string& valor);
std::string LerCredencialIni(const std::string& nome, const std::string& armazenado, const std::string& chave,
                             bool base64SemChave);

}  // namespace tarvo
