#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/http/DFeSSLHttpClass.h"
#include "dfe/ssl/CertContext.h"
#include "dfe/ssl/DadosCertificado.h"
#include "dfe/ssl/SSLTypes.h"

struct _xmlDoc;

namespace tarvo {

class TDFeSSL;
class TDFeSendThread;

// Raised before each signature with a copy of the document; a handler that changes the copy
// makes the changed copy the result, unsigned.
using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& ConteudoXML, const std::string& docElement,
                       const std::string& infElement, const std::string& SignatureNode,
                       const std::string& SelectionNamespaces, const std::string& IdSignature)>;

// The program's certificate-selection dialog: shown the certificates of the store, it gives
// the serial number of the chosen one, or an empty text when the user cancels.
using TDFeSSLSelecionarCertificado = std::function<std::string(const TListaCertificados& Lista)>;

// ---------------------------------------------------------------------------------------------
// Certificate back-end: loads the certificate, describes it, hashes and signs. The base
// refuses what needs a real back-end.
class TDFeSSLCryptClass {
public:
  explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLCryptClass();
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  virtual std::string ClassName() const;

  // The loaded certificate and key as OpenSSL objects (loading when needed); null when the
  // back-end has none.
  virtual const TDFeCertContext* GetCertContextWinApi();
  // PKCS#12 bytes of the certificate, opened by the facade's Senha.
  virtual std::string GetCertPFXData();
  virtual void CarregarCertificadoDeArquivoPFX();
  virtual void CarregarCertificadoDeURLPFX();
  virtual void CarregarCertificadoDeDadosPFX();
  virtual void CarregarCertificadoDeNumeroSerie();
  virtual void LerInfoCertificadoCarregado();
  virtual void Clear();
  virtual std::string Versao();
  // Digest of the stream, or the RSA PKCS#1 v1.5 signature of that digest (Assina).
  virtual std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina);
  // Without Assinado: the computed digest occurs within Hash. With Assinado: Hash is a valid
  // signature of the stream under the loaded certificate's public key.
  virtual bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                           bool Assinado);
  virtual void DescarregarCertificado();
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  // ValidarHash with Assinado, under the public key of a certificate given as Base64 DER,
  // read into a context of its own: the loaded certificate stays loaded, so a signature
  // checked between two signings costs no second reading of the PKCS#12 file. Empty when
  // the text holds no certificate the back-end reads.
  std::optional<bool> ValidarHashCertificado(const std::string& DadosX509Base64, std::istream& AStream,
                                             TSSLDgst Digest, const std::string& Hash);

  // Unload, choose the source (URLPFX, DadosPFX, ArquivoPFX, NumeroSerie), load, describe.
  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();

  bool CertificadoLido() const { return FpCertificadoLido; }
  TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
  TListaCertificados& ListaCertificados() { return FpListaCertificados; }

  // Each loads the certificate first when the description is still empty.
  std::string CertNumeroSerie();
  std::string CertIssuerName();
  std::string CertCertificadora();
  TDateTime CertDataVenc();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();

protected:
  void CarregarSeDescricaoVazia();
  // Reads a certificate without private key from Base64 DER into Contexto and describes it
  // in Dados; false when the text holds none.
  virtual bool LerCertificadoPublico(const std::string& DadosX509Base64, TDFeCertContext& Contexto,
                                     TDadosCertificado& Dados);
  // Hash is a valid signature of the stream under the public key of Contexto's certificate.
  virtual bool VerificarHashAssinado(const TDFeCertContext& Contexto, std::istream& AStream, TSSLDgst Digest,
                                     const std::string& Hash);
  void BaixarOuUsarCopiaLocal(const std::string& url, const std::string& arquivo);

  TDFeSSL& FpDFeSSL;
  TDadosCertificado FpDadosCertificado;
  TListaCertificados FpListaCertificados;
  bool FpCertificadoLido = false;
};

// Makes the HTTP back-end of a library value for a facade. The back-ends live with the transport,
// above the facade, so the facade's owner gives it their maker (UsarBackendsHttp).
using TFabricaSSLHttp = std::function<std::unique_ptr<TDFeSSLHttpClass>(TSSLHttpLib lib, TDFeSSL& ssl)>;

// ---------------------------------------------------------------------------------------------
// XML signer: enveloped signatures, their check, and schema validation.
class TDFeSSLXmlSignClass {
public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLXmlSignClass();
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

  virtual std::string ClassName() const;

  virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                              const std::string& infElement, const std::string& SignatureNode,
                              const std::string& SelectionNamespaces, const std::string& IdSignature,
                              const std::string& IdAttr, const std::string& IdSignatureValue);
  // Signs a document whose tree the caller built and serialised as ConteudoXML (a writer's
  // tree and its text), without reading the text again where the signer can: the signature
  // goes into that tree too, and ArvoreAssinada tells whether the tree now is the signed
  // document. Signers that cannot sign a tree sign the text (the tree is left as it was).
  virtual std::string AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML,
                                    const std::string& docElement, const std::string& infElement,
                                    const std::string& IdSignature, const std::string& IdAttr,
                                    const std::string& IdSignatureValue, bool& ArvoreAssinada);
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                       std::string& MsgErro);
  // Validates the tree of ConteudoXML (as AssinarArvore takes them) where the signer can,
  // else the text.
  virtual bool ValidarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& ArqSchema,
                             std::string& MsgErro);
  virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                   const std::string& infElement, const std::string& SignatureNode,
                                   const std::string& SelectionNamespaces,
                                   const std::string& IdSignature, const std::string& IdAttr);

  TDFeSSL& DFeSSL() const { return FpDFeSSL; }

  // What the last signature check found good: the identifier of the element its Reference
  // covers (without "#"; empty for the whole document) and the signer's certificate (Base64
  // DER). Both empty after a check that failed.
  const std::string& IdVerificado() const { return FIdVerificado; }
  const std::string& CertificadoVerificado() const { return FCertificadoVerificado; }

protected:
  TDFeSSL& FpDFeSSL;
  std::string FIdVerificado;
  std::string FCertificadoVerificado;
};

// ---------------------------------------------------------------------------------------------
// The single object through which the document components reach the certificate, digests
// and signatures, XML signing, schema validation and HTTP(S) posting. It holds settings, the
// masked password, the send lock and one back-end of each kind, and delegates to them. It
// serves one thread at a time; only its send thread works beside the owning thread.
class TDFeSSL {
public:
  TDFeSSL();
  virtual ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // Every setting back to its default, the three back-ends replaced by abstract bases.
  void Clear();

  // -- Libraries. Setting one to a new value replaces that back-end.
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib v);
  // The bundle: certificate, HTTP and signer libraries in that order; libCustom changes none.
  void SetSSLLib(TSSLLib v);

  // The maker of the HTTP back-end of each library value; without one every value gets the
  // abstract base, which refuses. Giving it remakes the back-end of the library in force, unless
  // a back-end of the program's own stands in its place. Clear keeps it.
  void SetFabricaHttp(TFabricaSSLHttp f);
  bool TemFabricaHttp() const { return static_cast<bool>(FFabricaHttp); }

  // A back-end of the program's own (libCustom) in place of the chosen one.
  void SubstituirSSLCryptClass(std::unique_ptr<TDFeSSLCryptClass> b);
  void SubstituirSSLHttpClass(std::unique_ptr<TDFeSSLHttpClass> b);
  void SubstituirSSLXmlSignClass(std::unique_ptr<TDFeSSLXmlSignClass> b);

  // -- Settings.
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v) { FSSLType = v; }
  TSSLDgst SSLDgst() const { return FSSLDgst; }
  void SetSSLDgst(TSSLDgst v) { FSSLDgst = v; }
  TSSLStoreLocation StoreLocation() const { return FStoreLocation; }
  void SetStoreLocation(TSSLStoreLocation v) { FStoreLocation = v; }
  const std::string& StoreName() const { return FStoreName; }
  void SetStoreName(const std::string& v) { FStoreName = v; }

  // Certificate sources. A new non-empty value empties the sources it excludes and unloads
  // a loaded certificate; ArquivoPFX and URLPFX may stand together (the file is then the
  // local copy of the download).
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Stored without blanks, upper-cased.
  void SetNumeroSerie(const std::string& v);
  // The password of the PKCS#12 content, or the PIN of a certificate on a token, held masked;
  // a new value unloads the certificate.
  std::string Senha() const;
  void SetSenha(const std::string& v);

  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v) { FProxyHost = v; }
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v) { FProxyPort = v; }
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v) { FProxyUser = v; }
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v) { FProxyPass = v; }
  int TimeOut() const { return FTimeOut; }  // milliseconds
  void SetTimeOut(int v) { FTimeOut = v; }
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool v) { FTimeOutPorThread = v; }
  const std::string& NameSpaceURI() const { return FNameSpaceURI; }
  void SetNameSpaceURI(const std::string& v) { FNameSpaceURI = v; }
  bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
  void SetUseCertificateHTTP(bool v) { FUseCertificateHTTP = v; }
  const TDFeSSLAntesDeAssinar& AntesDeAssinar() const { return FAntesDeAssinar; }
  void SetAntesDeAssinar(TDFeSSLAntesDeAssinar v) { FAntesDeAssinar = std::move(v); }

  // Where certificates on tokens and smart cards (A3) are looked for when the serial number is
  // not in the store folder: the PKCS#11 module's path (empty: the modules p11-kit lists) and
  // the token's label or serial number (empty: every token present). A new value unloads a
  // certificate loaded by serial number. The PIN is Senha, when given (unattended work), else
  // the program's PIN dialog asks for it (dfe/ssl/DispositivoPKCS11.h).
  const std::string& ModuloPKCS11() const { return FModuloPKCS11; }
  void SetModuloPKCS11(const std::string& v);
  const std::string& TokenPKCS11() const { return FTokenPKCS11; }
  void SetTokenPKCS11(const std::string& v);

  // The certificate store folder; empty means TDFeCertStore::PastaPadrao().
  const std::string& PastaCertificados() const { return FPastaCertificados; }
  void SetPastaCertificados(const std::string& v);
  // CA bundle that verifies servers (the HTTP back-ends and the URLPFX download); empty
  // means the system's.
  const std::string& ArquivoCA() const { return FArquivoCA; }
  void SetArquivoCA(const std::string& v) { FArquivoCA = v; }
  // PEM file of the authorities (the Brazilian root and intermediate ones) to which the
  // certificate of a checked signature must chain; empty: the chain is not checked.
  const std::string& ArquivoCAAssinaturas() const { return FArquivoCAAssinaturas; }
  void SetArquivoCAAssinaturas(const std::string& v) { FArquivoCAAssinaturas = v; }
  // The program's selection dialog, used by SelecionarCertificado.
  const TDFeSSLSelecionarCertificado& OnSelecionarCertificado() const { return FOnSelecionarCertificado; }
  void SetOnSelecionarCertificado(TDFeSSLSelecionarCertificado v) {
    FOnSelecionarCertificado = std::move(v);
  }

  // -- Read-only views.
  bool CertificadoLido() const;
  const TDFeCertContext* CertContextWinApi();
  std::string CertNumeroSerie();
  TDateTime CertDataVenc();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado();
  TListaCertificados& ListaCertificados();
  int HTTPResultCode() const;
  int InternalErrorCode() const;
  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

  // -- Operations.
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode = "",
                      const std::string& SelectionNamespaces = "", const std::string& IdSignature = "",
                      const std::string& IdAttr = "", const std::string& IdSignatureValue = "");
  // The same over the tree the text was serialised from (see TDFeSSLXmlSignClass::AssinarArvore).
  std::string AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& docElement,
                            const std::string& infElement, bool& ArvoreAssinada);
  // Posts under the send lock (or in the send thread with TimeOutPorThread).
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                     const std::string& ASoapAction, const std::string& AMimeType = "",
                     const std::string& AAuthorizationHeader = "", bool AValidateReturnCode = false);
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  std::string HTTPGet(const std::string& AURL);
  std::string HTTPPost(const std::string& ADataToSend, const std::string& AURL);
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  bool ValidarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& ArqSchema,
                     std::string& MsgErro);
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement = "", const std::string& SignatureNode = "",
                           const std::string& SelectionNamespaces = "",
                           const std::string& IdSignature = "", const std::string& IdAttr = "");
  // The signer's findings of the last check (see TDFeSSLXmlSignClass).
  const std::string& IdVerificado() const { return FSSLXmlSignClass->IdVerificado(); }
  const std::string& CertificadoVerificado() const { return FSSLXmlSignClass->CertificadoVerificado(); }

  // Digest (or, with Assina, RSA signature) as hexadecimal, Base64 or raw bytes. A null
  // stream raises "Stream inválido", an empty one "Stream vazio".
  std::string CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                       bool Assina = false);
  std::string CalcHash(const std::string& BinaryString, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
  // Lines as a text list saves them: each followed by CR LF.
  std::string CalcHash(const std::vector<std::string>& Linhas, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
  std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
  bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const std::string& BinaryString, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const std::vector<std::string>& Linhas, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  // HMAC (RFC 2104) over the chosen digest, raw bytes.
  std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest);

  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  void LerCertificadosStore();
  std::string SelecionarCertificado();
  // Unloads and loads a certificate without private key from Base64 DER; false for an
  // empty text.
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  // ValidarHash with Assinado under the certificate given as Base64 DER, leaving the loaded
  // certificate as it is; empty for a text that holds no certificate.
  std::optional<bool> ValidarHashCertificado(const std::string& DadosX509Base64, const std::string& BinaryString,
                                             TSSLDgst Digest, const std::string& Hash);
  // Raises when the document's CNPJ is not of the loaded certificate's company (the first
  // 8 characters, shared by all branches); CPFs are not checked.
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);

  // Adds PKCS#12 content (or a file) with its password to the certificate store folder and
  // gives its serial number; the password is stored protected.
  std::string ImportarCertificado(const std::string& DadosPFX, const std::string& Senha);
  std::string ImportarCertificadoArquivo(const std::string& ArquivoPFX, const std::string& Senha);

private:
  std::string EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                              const std::string& ASoapAction, const std::string& AMimeType);
  void RecolherThreadsTerminadas();
  std::string Mascarar(const std::string& v, const std::string& chave) const;
  std::unique_ptr<TDFeSSLHttpClass> CriarSSLHttpClass(TSSLHttpLib lib);

  std::mutex FLockEnvio;
  std::vector<std::unique_ptr<TDFeSendThread>> FThreadsAbandonadas;

  TSSLCryptLib FSSLCryptLib = cryNone;
  TSSLHttpLib FSSLHttpLib = httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = xsNone;
  TSSLType FSSLType = LT_TLSv1_2;
  TSSLDgst FSSLDgst = dgstSHA1;
  TSSLStoreLocation FStoreLocation = slCurrentUser;
  std::string FStoreName = "My";
  std::string FArquivoPFX;
  std::string FDadosPFX;
  std::string FURLPFX;
  std::string FNumeroSerie;
  std::string FSenha;  // masked with FK
  std::string FK;
  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  std::string FNameSpaceURI;
  bool FUseCertificateHTTP = true;
  TDFeSSLAntesDeAssinar FAntesDeAssinar;
  std::string FPastaCertificados;
  std::string FModuloPKCS11;
  std::string FTokenPKCS11;
  std::string FArquivoCA;
  std::string FArquivoCAAssinaturas;
  TDFeSSLSelecionarCertificado FOnSelecionarCertificado;

  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
  TFabricaSSLHttp FFabricaHttp;
  bool FHttpSubstituido = false;  // FSSLHttpClass came through SubstituirSSLHttpClass
};

}  // namespace tarvo
