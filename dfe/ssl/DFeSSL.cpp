/*
 * Puts certificate loading, signing, hashing, schema validation and sending behind one facade,
 * which passes the work to three replaceable back-ends. The base back-ends refuse what they cannot
 * do, so the facade has an object to call even when no library is chosen. The facade holds the
 * certificate sources and the password; the crypt back-end reads them back when a certificate is
 * first needed. Changing a source or the password unloads a certificate already read, and the next
 * use loads anew. Sending goes through a shared lock, directly or in a thread that is abandoned
 * when its time runs out.
 */
#include "dfe/ssl/DFeSSL.h"

#include "dfe/ssl/DFeXmlSignLibXml2.h"

#include <openssl/crypto.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "dfe/base/Base64.h"
#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReValidador.h"
#include "dfe/http/DFeSendThread.h"
#include "dfe/ssl/ArquivoPrivado.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/DFeOpenSSL.h"
#include "dfe/ssl/DFeWinCrypt.h"
#include "dfe/ssl/DownloadPFX.h"
#include "dfe/ssl/OpenSSLUtil.h"

namespace tarvo {

// ---------------------------------------------------------------------------------------------
// The back-end of each library value; a value without one gets the abstract base, which refuses.
// The HTTP back-ends come from the maker the facade's owner gives (SetFabricaHttp).

namespace {

std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TSSLCryptLib lib, TDFeSSL& ssl) {
  switch (lib) {
    case cryOpenSSL:
      return std::make_unique<TDFeOpenSSL>(ssl);
    case cryCapicom:
      return std::make_unique<TDFeCapicom>(ssl);
    case cryWinCrypt:
      return std::make_unique<TDFeWinCrypt>(ssl);
    case cryNone:
      break;
  }
  return std::make_unique<TDFeSSLCryptClass>(ssl);
}

std::unique_ptr<TDFeSSLXmlSignClass> CriarSSLXmlSignClass(TSSLXmlSignLib lib, TDFeSSL& ssl) {
  switch (lib) {
    case xsXmlSec:
      throw EZUReDFeException(
          "Suporte a \"xsXmlSec\" foi desativado por compilação. Diretivas: DFE_SEM_OPENSSL, "
          "DFE_SEM_XMLSEC");
    case xsMsXml:
    case xsMsXmlCapicom:
    case xsLibXml2:
      return NovoSSLXmlSignClass(lib, ssl);
    case xsNone:
      break;
  }
  return std::make_unique<TDFeSSLXmlSignClass>(ssl);
}

// Callers pass ClassName(), which is virtual, so the message names the back-end really in use and
// not the base that refuses.
std::string Refusal(const std::string& operacao, const std::string& classe) {
  return "\"" + operacao + "\" não suportado em: " + classe;
}

// The declaration of a document that names UTF-8 within its first 50 characters.
std::string DeclaracaoUTF8(const std::string& xml) {
  // The search runs on a lowercase copy of the start, but the declaration is cut from the original
  // text, so its case and quotes survive. The name "utf-8" must come after "encoding".
  std::string inicio = LowerCase(Utf8Substr(xml, 0, 50));
  std::size_t enc = inicio.find("encoding");
  if (enc == std::string::npos || inicio.find("utf-8", enc) == std::string::npos) return {};
  std::size_t a = xml.find("<?");
  if (a == std::string::npos) return {};
  std::size_t b = xml.find("?>", a);
  if (b == std::string::npos) return {};
  // The two closing characters are included: a declaration that starts at 0 and has its closing
  // mark at 36 gives 38 characters.
  return xml.substr(a, b + 2 - a);
}

// A stream over a text in place: an istringstream would copy the text (a whole document for
// its digest) before the back-end reads it.
class TTextoStreambuf : public std::streambuf {
public:
  // The buffer only points into the text, which must outlive it and stay unchanged while the
  // stream is in use.
  explicit TTextoStreambuf(const std::string& texto) {
    char* p = const_cast<char*>(texto.data());  // only read: no put area is set
    setg(p, p, p + texto.size());
  }

protected:
  // The standard buffer refuses to seek by default, and TamanhoStream measures by seeking, so
  // without this a text would be taken as an invalid stream. Positions from 0 to the size are
  // valid: in a text of 10 bytes, -3 from the end gives 7, 0 from the end gives 10, and 11 is
  // refused with the position unchanged.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    const off_type tamanho = egptr() - eback();
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : tamanho;
    const off_type p = base + off;
    if (p < 0 || p > tamanho) return pos_type(off_type(-1));
    setg(eback(), eback() + p, egptr());
    return pos_type(p);
  }
  // Seeking to an absolute position arrives here and not in seekoff; TamanhoStream uses it to go
  // back to where it was.
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }
};

// Gives the size of the whole stream and puts the reading position back: 10 bytes read up to 4
// give 10 and stay at 4. The state is cleared first because a stream that has failed reports -1 as
// its position. One that cannot seek ends with -1 and returns false.
bool TamanhoStream(std::istream& s, std::streamoff& tam) {
  s.clear();
  auto atual = s.tellg();
  s.seekg(0, std::ios::end);
  tam = s.tellg();
  s.seekg(atual < 0 ? std::streamoff(0) : std::streamoff(atual));
  return tam >= 0;
}

// The last line gets its line break too: "a" and "b" give six bytes, so the hash differs from that
// of the same lines merely joined. An empty list gives an empty text, which the hash methods
// refuse.
std::string TextoDasLinhas(const std::vector<std::string>& linhas) {
  std::string t;
  for (const auto& l : linhas) t += l + kCRLF;
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDFeSSLCryptClass

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

std::string TDFeSSLCryptClass::ClassName() const { return "TDFeSSLCryptClass"; }

// Null tells ValidarHashCertificado that there is no loaded certificate to reuse, and it then
// decodes the one it was given.
const TDFeCertContext* TDFeSSLCryptClass::GetCertContextWinApi() { return nullptr; }

std::string TDFeSSLCryptClass::GetCertPFXData() { return FpDFeSSL.DadosPFX(); }

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
  std::string arquivo = FpDFeSSL.ArquivoPFX();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec))
    throw EZUReDFeException("Arquivo: " + arquivo + " não encontrado");
  std::ifstream f(arquivo, std::ios::binary);
  std::string dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.good() && !f.eof()) throw EZUReDFeException("Arquivo: " + arquivo + " não encontrado");
  // The file's bytes become the facade's DadosPFX, whose setter clears ArquivoPFX. The path was
  // copied at the top for that reason, and a later load starts from the bytes in memory.
  FpDFeSSL.SetDadosPFX(dados);
  CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
  // Both values are copied because loading clears them in the facade, while the download, the
  // messages and the recovery below still need them.
  const std::string arquivo = FpDFeSSL.ArquivoPFX();
  const std::string url = FpDFeSSL.URLPFX();
  try {
    BaixarOuUsarCopiaLocal(url, arquivo);
  } catch (...) {
    // Loading moved the sources into DadosPFX; a failure gives them back, so that the next
    // load asks the address again instead of quietly taking bytes that were refused.
    FpDFeSSL.SetDadosPFX("");
    // Setting the address does not clear the file path, nor the path the address, so the two can
    // be restored together.
    FpDFeSSL.SetURLPFX(url);
    FpDFeSSL.SetArquivoPFX(arquivo);
    throw;
  }
}

// Prefers the local copy and downloads only when that copy is absent, does not open, or is close
// to expiry and was not written today. A download must open with the facade's password, and match
// the CNPJ of the earlier copy if there was one, before it replaces the file. With an empty path
// there is no copy to read or write.
void TDFeSSLCryptClass::BaixarOuUsarCopiaLocal(const std::string& url, const std::string& arquivo) {
  // This form of the address goes into the messages; the download itself uses the full one.
  const std::string urlMsg = URLSemCredenciais(url);
  std::string cnpjAnterior;
  std::error_code ec;
  if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec)) {
    // A local copy that does not open (damaged, or of an old password) is replaced by a
    // fresh download rather than failing the load.
    bool usavel = false;
    try {
      CarregarCertificadoDeArquivoPFX();
      // CarregarCertificado makes this call only after the source loader returns, but the expiry
      // date and the CNPJ are needed here already.
      LerInfoCertificadoCarregado();
      usavel = true;
    } catch (const EZUReDFeException&) {
      DescarregarCertificado();
    }
    if (usavel) {
      // Counted in whole days. With 16 days left the copy is used; with 15 or fewer it is used
      // only if the file was written today, so a certificate renewed this morning is not
      // downloaded again at each load.
      double restantes = DateOf(FpDadosCertificado.DataVenc()) - Today();
      // Kept before the download replaces the description. It stays empty when no copy opened, and
      // then there is nothing to compare the new certificate with.
      cnpjAnterior = FpDadosCertificado.CNPJ();
      if (restantes > 15) return;
      if (DateOf(DataModificacaoArquivo(arquivo)) >= Today()) return;
    }
  }

  TOpcoesDownloadPFX opcoes;
  opcoes.TimeOutMs = FpDFeSSL.TimeOut();
  opcoes.ProxyHost = FpDFeSSL.ProxyHost();
  opcoes.ProxyPort = FpDFeSSL.ProxyPort();
  opcoes.ProxyUser = FpDFeSSL.ProxyUser();
  opcoes.ProxyPass = FpDFeSSL.ProxyPass();
  opcoes.ArquivoCA = FpDFeSSL.ArquivoCA();
  TResultadoDownloadPFX r = BaixarPFX(url, opcoes);
  // Only 200, 201 and 202 pass; a 204 or an unfollowed redirect is an error here.
  if (r.Status < 200 || r.Status > 202) {
    std::string msg = "Http erro " + std::to_string(r.Status) + ", baixando Certificado de " + urlMsg;
    if (!r.Erro.empty()) msg += kCRLF + r.Erro;
    throw EZUReDFeException(msg);
  }
  if (r.Corpo.empty()) throw EZUReDFeException("Certificado obtido de " + urlMsg + " é inválido");

  try {
    FpDFeSSL.SetDadosPFX(r.Corpo);
    // The setter above unloads only a certificate marked as read, and that mark is still false
    // during a load. The local copy opened earlier is therefore dropped by this explicit call.
    DescarregarCertificado();
    CarregarCertificadoDeDadosPFX();
    LerInfoCertificadoCarregado();
  } catch (const std::exception& e) {
    DescarregarCertificado();
    throw EZUReDFeException("Certificado obtido de " + urlMsg + " é inválido" + kCRLF + e.what());
  }

  // The address must go on serving the same holder: a certificate with another CNPJ is refused
  // even though it opened.
  if (!cnpjAnterior.empty() && FpDadosCertificado.CNPJ() != cnpjAnterior) {
    DescarregarCertificado();
    throw EZUReDFeException("CNPJ do Certificado obtido de " + urlMsg + " é diferente do CNPJ atual");
  }
  // The file is written last, after the content has opened and passed the CNPJ check, so a refused
  // download leaves the earlier copy in place.
  if (!arquivo.empty()) GravarArquivoPrivado(arquivo, r.Corpo);
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
  throw EZUReDFeException("CarregarCertificadoDeDadosPFX não implementado em: " + ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() {
  throw EZUReDFeException(Refusal("CarregarCertificadoDeNumeroSerie", ClassName()));
}

// A hook for back-ends that complete the description after loading. It runs before the certificate
// is marked as read, and an exception from it undoes the load.
void TDFeSSLCryptClass::LerInfoCertificadoCarregado() {}

void TDFeSSLCryptClass::Clear() {
  FpDadosCertificado.Clear();
  FpListaCertificados.Clear();
}

std::string TDFeSSLCryptClass::Versao() { return {}; }

std::string TDFeSSLCryptClass::CalcHash(std::istream&, TSSLDgst, bool) {
  throw EZUReDFeException(Refusal("CalcHash", ClassName()));
}

bool TDFeSSLCryptClass::ValidarHash(std::istream&, TSSLDgst, const std::string&, bool) {
  throw EZUReDFeException(Refusal("ValidarHash", ClassName()));
}

void TDFeSSLCryptClass::DescarregarCertificado() {
  // Clear is virtual, so a derived back-end resets its own fields here as well. Derived classes
  // that hold a context release it before calling this.
  Clear();
  FpCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() {
  throw EZUReDFeException(Refusal("SelecionarCertificado", ClassName()));
}

void TDFeSSLCryptClass::LerCertificadosStore() {
  throw EZUReDFeException(Refusal("LerCertificadosStore", ClassName()));
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
  throw EZUReDFeException(Refusal("CarregarCertificadoPublico", ClassName()));
}

bool TDFeSSLCryptClass::LerCertificadoPublico(const std::string&, TDFeCertContext&, TDadosCertificado&) {
  throw EZUReDFeException(Refusal("CarregarCertificadoPublico", ClassName()));
}

bool TDFeSSLCryptClass::VerificarHashAssinado(const TDFeCertContext&, std::istream&, TSSLDgst,
                                              const std::string&) {
  throw EZUReDFeException(Refusal("ValidarHash", ClassName()));
}

// An empty result means that the certificate given could not be read; false means that it was read
// and the signature does not match it. Callers must keep the two apart.
std::optional<bool> TDFeSSLCryptClass::ValidarHashCertificado(const std::string& DadosX509Base64,
                                                              std::istream& AStream, TSSLDgst Digest,
                                                              const std::string& Hash) {
  // A signature just made carries the loaded certificate itself: checked with it, it is not
  // decoded again. (A certificate without subject takes the reading path, which may refuse it.)
  if (FpCertificadoLido && DadosX509Base64 == FpDadosCertificado.DERBase64() &&
      !FpDadosCertificado.SubjectName().empty())
    if (const TDFeCertContext* carregado = GetCertContextWinApi(); carregado && carregado->Certificado())
      return VerificarHashAssinado(*carregado, AStream, Digest, Hash);
  // The given certificate is decoded into local objects, so checking someone else's signature
  // leaves the loaded certificate and its description as they were.
  TDFeCertContext contexto;
  TDadosCertificado dados;
  if (!LerCertificadoPublico(DadosX509Base64, contexto, dados)) return std::nullopt;
  return VerificarHashAssinado(contexto, AStream, Digest, Hash);
}

void TDFeSSLCryptClass::CarregarCertificado() {
  DescarregarCertificado();
  Clear();
  try {
    // The order of these tests matters. An address and a file can be set together, the file then
    // being the local copy of the download, so the address is asked first. Content comes before
    // the file because loading a file turns it into content.
    if (!FpDFeSSL.URLPFX().empty())
      CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL.DadosPFX().empty())
      CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL.ArquivoPFX().empty())
      CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL.NumeroSerie().empty())
      CarregarCertificadoDeNumeroSerie();
    else
      throw EZUReDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    LerInfoCertificadoCarregado();
    // Marked only at the end. The loaders call SetDadosPFX on the way, and that setter unloads a
    // certificate marked as read; set earlier, the flag would make a load undo itself.
    FpCertificadoLido = true;
  } catch (...) {
    // A failed load leaves neither a context nor a description behind, and the original exception
    // goes on to the caller.
    DescarregarCertificado();
    throw;
  }
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
  if (!FpCertificadoLido) CarregarCertificado();
}

// Tests the description and not the loaded flag: a public certificate fills the description while
// the flag stays false, and its data must be answered without loading another certificate over it.
// The Cert methods below all pass through here, so asking for a name or a date may open a file or
// start a download.
void TDFeSSLCryptClass::CarregarSeDescricaoVazia() {
  if (FpDadosCertificado.NumeroSerie().empty()) CarregarCertificadoSeNecessario();
}

std::string TDFeSSLCryptClass::CertNumeroSerie() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.NumeroSerie();
}
std::string TDFeSSLCryptClass::CertIssuerName() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.IssuerName();
}
std::string TDFeSSLCryptClass::CertCertificadora() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.Certificadora();
}
TDateTime TDFeSSLCryptClass::CertDataVenc() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.DataVenc();
}
std::string TDFeSSLCryptClass::CertSubjectName() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.SubjectName();
}
std::string TDFeSSLCryptClass::CertRazaoSocial() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.RazaoSocial();
}
std::string TDFeSSLCryptClass::CertCNPJ() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.CNPJ();
}
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() {
  CarregarSeDescricaoVazia();
  return FpDadosCertificado.Tipo();
}

// ---------------------------------------------------------------------------------------------
// TDFeSSLXmlSignClass

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

std::string TDFeSSLXmlSignClass::ClassName() const { return "TDFeSSLXmlSignClass"; }

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
  throw EZUReDFeException(ClassName() + ".Assinar, não implementado");
}

std::string TDFeSSLXmlSignClass::AssinarArvore(_xmlDoc*, const std::string& ConteudoXML, const std::string& docElement,
                                               const std::string& infElement, const std::string& IdSignature,
                                               const std::string& IdAttr, const std::string& IdSignatureValue,
                                               bool& ArvoreAssinada) {
  // A back-end that does not work on trees signs the text instead. False tells the caller that the
  // tree is unchanged and only the returned text carries the signature.
  ArvoreAssinada = false;
  return Assinar(ConteudoXML, docElement, infElement, "", "", IdSignature, IdAttr, IdSignatureValue);
}

// The tree is ignored here and the text is validated, so both must describe the same document.
bool TDFeSSLXmlSignClass::ValidarArvore(_xmlDoc*, const std::string& ConteudoXML, const std::string& ArqSchema,
                                        std::string& MsgErro) {
  return Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string& MsgErro) {
  MsgErro.clear();
  throw EZUReDFeException(Refusal("Validar", ClassName()));
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string& MsgErro,
                                              const std::string&, const std::string&,
                                              const std::string&, const std::string&,
                                              const std::string&) {
  MsgErro.clear();
  throw EZUReDFeException(Refusal("ValidarAssinatura", ClassName()));
}

// ---------------------------------------------------------------------------------------------
// TDFeSSL

TDFeSSL::TDFeSSL() { Clear(); }

TDFeSSL::~TDFeSSL() {
  // Abandoned send threads still hold the lock and read the settings until their aborted
  // exchange returns.
  for (auto& t : FThreadsAbandonadas) t->Abort();
  // The threads go before the back-ends because each was given a reference to the HTTP back-end
  // and to the send lock.
  FThreadsAbandonadas.clear();
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass.reset();
  FSSLHttpClass.reset();
  FSSLXmlSignClass.reset();
}

void TDFeSSL::Clear() {
  // The constructor also calls this method, when there is no back-end yet.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
  FSSLCryptLib = cryNone;
  FSSLHttpLib = httpNone;
  FSSLXmlSignLib = xsNone;
  FSSLType = LT_TLSv1_2;
  FSSLDgst = dgstSHA1;
  FStoreLocation = slCurrentUser;
  FStoreName = "My";
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FURLPFX.clear();
  FNumeroSerie.clear();
  // Clearing a string only sets its length; the bytes are wiped first so that the old password
  // does not linger in the buffer.
  OPENSSL_cleanse(FSenha.data(), FSenha.size());
  FSenha.clear();
  FK.clear();
  FProxyHost.clear();
  FProxyPort.clear();
  FProxyUser.clear();
  FProxyPass.clear();
  FTimeOut = 5000;
  FTimeOutPorThread = false;
  FNameSpaceURI.clear();
  FModuloPKCS11.clear();
  FTokenPKCS11.clear();
  FUseCertificateHTTP = true;
  FAntesDeAssinar = nullptr;
  // Base back-ends take the places at once, since the forwarding methods call through these
  // pointers without testing them. The HTTP factory is kept, and a later SetSSLHttpLib still uses
  // it.
  FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
  FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this);
  FHttpSubstituido = false;
  FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib v) {
  if (v == FSSLCryptLib) return;
  // The new back-end is built before the old one is touched, so a failure while creating it leaves
  // the facade working as before.
  auto novo = CriarSSLCryptClass(v, *this);
  FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = std::move(novo);
  FSSLCryptLib = v;
}

// With no factory, or one that returns null for this library, the refusing base is used, so the
// result is never null.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarSSLHttpClass(TSSLHttpLib lib) {
  std::unique_ptr<TDFeSSLHttpClass> b;
  if (FFabricaHttp) b = FFabricaHttp(lib, *this);
  return b ? std::move(b) : std::make_unique<TDFeSSLHttpClass>(*this);
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib v) {
  if (v == FSSLHttpLib) return;
  auto novo = CriarSSLHttpClass(v);
  FSSLHttpClass = std::move(novo);
  FHttpSubstituido = false;
  FSSLHttpLib = v;
}

void TDFeSSL::SetFabricaHttp(TFabricaSSLHttp f) {
  FFabricaHttp = std::move(f);
  // The new factory serves the current library value at once, without waiting for a change of
  // library. A back-end put in by SubstituirSSLHttpClass stays, since the caller chose that object
  // itself.
  if (!FHttpSubstituido) FSSLHttpClass = CriarSSLHttpClass(FSSLHttpLib);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib v) {
  if (v == FSSLXmlSignLib) return;
  auto novo = CriarSSLXmlSignClass(v, *this);  // xsXmlSec throws and nothing changes
  FSSLXmlSignClass = std::move(novo);
  FSSLXmlSignLib = v;
}

void TDFeSSL::SetSSLLib(TSSLLib v) {
  static const struct {
    TSSLCryptLib cry;
    TSSLHttpLib http;
    TSSLXmlSignLib xs;
  } tabela[] = {
      {cryNone, httpNone, xsNone},                  // libNone
      {cryOpenSSL, httpOpenSSL, xsLibXml2},         // libOpenSSL
      {cryCapicom, httpWinINet, xsMsXmlCapicom},    // libCapicom
      {cryCapicom, httpIndy, xsMsXmlCapicom},       // libCapicomSoap
      {cryWinCrypt, httpWinHttp, xsLibXml2},        // libWinCrypt
  };
  // The table is indexed by the enum value, so its rows must follow the order of TSSLLib. From
  // libCustom on, the three libraries are chosen one by one and stay as they are.
  if (v < libNone || v >= libCustom) return;
  SetSSLCryptLib(tabela[v].cry);
  SetSSLHttpLib(tabela[v].http);
  SetSSLXmlSignLib(tabela[v].xs);
}

// The library value does not change with the substitute: setting the same value again returns
// early and keeps it, while a different value replaces it.
void TDFeSSL::SubstituirSSLCryptClass(std::unique_ptr<TDFeSSLCryptClass> b) {
  if (!b) return;
  FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = std::move(b);
}

void TDFeSSL::SubstituirSSLHttpClass(std::unique_ptr<TDFeSSLHttpClass> b) {
  if (!b) return;
  FSSLHttpClass = std::move(b);
  // Keeps a later SetFabricaHttp from replacing this object; choosing another HTTP library clears
  // the mark.
  FHttpSubstituido = true;
}

void TDFeSSL::SubstituirSSLXmlSignClass(std::unique_ptr<TDFeSSLXmlSignClass> b) {
  if (b) FSSLXmlSignClass = std::move(b);
}

// The address is left alone on purpose of the download rule: with both set, this file is the local
// copy of what the address gives. The serial number and the content are rival sources and are
// cleared.
void TDFeSSL::SetArquivoPFX(const std::string& v) {
  if (v == FArquivoPFX) return;
  FArquivoPFX = v;
  // Emptying a source neither clears the others nor unloads the certificate; only a new value
  // does. The recovery in CarregarCertificadoDeURLPFX relies on this when it empties the content.
  if (v.empty()) return;
  FNumeroSerie.clear();
  FDadosPFX.clear();
  if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& v) {
  if (v == FDadosPFX) return;
  FDadosPFX = v;
  if (v.empty()) return;
  // Content excludes the three other sources. For a load that started from a file or an address
  // this means that the next one uses the bytes already in memory.
  FArquivoPFX.clear();
  FURLPFX.clear();
  FNumeroSerie.clear();
  if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetURLPFX(const std::string& v) {
  if (v == FURLPFX) return;
  FURLPFX = v;
  if (v.empty()) return;
  // The file path is not cleared here, because together with an address it names the local copy.
  FNumeroSerie.clear();
  FDadosPFX.clear();
  if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& v) {
  std::string n;
  // Spaces and control characters go and letters become capitals, so "0a 1b 2c" and "0A1B2C" are
  // the same number and the second assignment does not unload. The cast keeps bytes above 127,
  // which a signed char would make negative and drop.
  for (char c : v)
    if (static_cast<unsigned char>(c) > ' ') n.push_back(c);
  n = UpperCase(n);
  if (n == FNumeroSerie) return;
  FNumeroSerie = n;
  if (n.empty()) return;
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FURLPFX.clear();
  if (CertificadoLido()) DescarregarCertificado();
}

// The password is kept XOR-masked with a key taken from the time of its assignment, so that
// it does not sit in memory as typed.
std::string TDFeSSL::Mascarar(const std::string& v, const std::string& chave) const {
  // No key has been set before the first password or after Clear, and the text then passes through
  // unchanged.
  if (chave.empty()) return v;
  std::string out(v);
  for (std::size_t i = 0; i < out.size(); ++i) {
    char k = chave[i % chave.size()];
    // The same call masks and unmasks, for text without zero bytes. With the key byte "1" (0x31),
    // "a" (0x61) becomes 0x50 and comes back as 0x61. A byte equal to its key byte would become
    // zero, so it is left as it is in both directions.
    if (out[i] != k) out[i] = static_cast<char>(out[i] ^ k);
  }
  return out;
}

std::string TDFeSSL::Senha() const { return Mascarar(FSenha, FK); }

void TDFeSSL::SetSenha(const std::string& v) {
  // The candidate is masked with the current key and compared in that form, so the stored password
  // need not be unmasked. The temporary is wiped afterwards, and an equal password keeps the
  // certificate loaded.
  std::string comparada = Mascarar(v, FK);
  bool igual = comparada == FSenha;
  OPENSSL_cleanse(comparada.data(), comparada.size());
  if (igual) return;
  // The new key must be in place before the masking, since Senha() unmasks with FK. At
  // 14:05:09.123 it is "140509123", repeated along a longer password.
  FK = FormatDateTime("hhnnsszzz", Now());
  OPENSSL_cleanse(FSenha.data(), FSenha.size());
  FSenha = Mascarar(v, FK);
  if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetPastaCertificados(const std::string& v) {
  if (v == FPastaCertificados) return;
  FPastaCertificados = v;
  // Only a certificate chosen by serial number depends on the folder; one loaded from content
  // stays loaded. The setters of the PKCS#11 module and token below follow the same rule.
  if (!FNumeroSerie.empty() && CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetModuloPKCS11(const std::string& v) {
  if (v == FModuloPKCS11) return;
  FModuloPKCS11 = v;
  if (!FNumeroSerie.empty() && CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetTokenPKCS11(const std::string& v) {
  if (v == FTokenPKCS11) return;
  FTokenPKCS11 = v;
  if (!FNumeroSerie.empty() && CertificadoLido()) DescarregarCertificado();
}

bool TDFeSSL::CertificadoLido() const { return FSSLCryptClass && FSSLCryptClass->CertificadoLido(); }
const TDFeCertContext* TDFeSSL::CertContextWinApi() { return FSSLCryptClass->GetCertContextWinApi(); }
std::string TDFeSSL::CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
TDateTime TDFeSSL::CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
std::string TDFeSSL::CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
std::string TDFeSSL::CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
std::string TDFeSSL::CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
std::string TDFeSSL::CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
std::string TDFeSSL::CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
TSSLTipoCertificado TDFeSSL::CertTipo() { return FSSLCryptClass->CertTipo(); }
TDadosCertificado& TDFeSSL::DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
TListaCertificados& TDFeSSL::ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }
int TDFeSSL::HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode(); }
int TDFeSSL::InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode(); }

namespace {

// The signed text under the declaration the text to sign carried, when it carried one.
std::string ComDeclaracao(std::string r, const std::string& declaracao) {
  // Without a declaration in the original text the result is left alone. Otherwise a result
  // without one gets it in front, a result with a different one has it replaced, and an identical
  // one stays. On replacement, blanks before the old declaration go with it.
  if (!declaracao.empty()) {
    std::size_t ini = r.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos || r.compare(ini, 5, "<?xml") != 0) {
      r = declaracao + r;
    } else {
      std::size_t fim = r.find("?>", ini);
      if (fim != std::string::npos && r.compare(ini, fim + 2 - ini, declaracao) != 0)
        r = declaracao + r.substr(fim + 2);
    }
  }
  return r;
}

}  // namespace

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr, const std::string& IdSignatureValue) {
  // Taken from the text before signing, because the back-end may return the document without its
  // declaration or with another one.
  std::string declaracao = DeclaracaoUTF8(ConteudoXML);
  if (FAntesDeAssinar) {
    std::string copia = ConteudoXML;
    FAntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    // A callback that changes the text has done the signing itself: its result is returned as it
    // stands, without the back-end or the declaration step. A copy left unchanged means that the
    // normal signing goes ahead.
    if (copia != ConteudoXML) return copia;
  }
  return ComDeclaracao(FSSLXmlSignClass->Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                                 SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue),
                       declaracao);
}

std::string TDFeSSL::AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& docElement,
                                   const std::string& infElement, bool& ArvoreAssinada) {
  // Set before the callback runs, so the early return below also tells the caller that only the
  // returned text is signed and not the tree.
  ArvoreAssinada = false;
  std::string declaracao = DeclaracaoUTF8(ConteudoXML);
  if (FAntesDeAssinar) {
    std::string copia = ConteudoXML;
    FAntesDeAssinar(copia, docElement, infElement, "", "", "");
    if (copia != ConteudoXML) return copia;
  }
  return ComDeclaracao(
      FSSLXmlSignClass->AssinarArvore(Arvore, ConteudoXML, docElement, infElement, "", "", "", ArvoreAssinada),
      declaracao);
}

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                            const std::string& ASoapAction, const std::string& AMimeType,
                            const std::string& AAuthorizationHeader, bool AValidateReturnCode) {
  // Loading stays outside the measured stage and outside the try block, so a certificate error
  // reaches the caller as it was raised.
  if (FUseCertificateHTTP) CarregarCertificadoSeNecessario();
  TMedirEtapa medida(TEtapaMedida::emAutoridade);
  std::string mime = AMimeType.empty() ? "application/soap+xml; charset=utf-8" : AMimeType;
  try {
    // The threaded path receives the lock and does not find it taken: held by this call, it would
    // keep the send thread waiting until the deadline. The direct path holds it for the whole
    // exchange, so sends on one facade go one at a time.
    if (FTimeOutPorThread) return EnviarPorThread(ConteudoXML, AURL, ASoapAction, mime);
    std::lock_guard<std::mutex> g(FLockEnvio);
    return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mime, AAuthorizationHeader,
                                 AValidateReturnCode);
  } catch (const EZUReDFeExceptionDispositivo&) {
    // This handler must come before the general one: the exception already names the device as the
    // cause and passes on unchanged.
    throw;
  } catch (const std::exception&) {
    // A handshake the client key's device could not sign failed for the device, not for the
    // connection: said so, and the next call finds the token anew.
    if (FUseCertificateHTTP && CertificadoLido()) {
      const TDFeCertContext* ctx = FSSLCryptClass->GetCertContextWinApi();
      // The text is copied out before unloading, which releases the context it comes from. When
      // the device reports no failure, the original exception is raised again below.
      const std::string falha = ctx && ctx->Dispositivo() ? ctx->Dispositivo()->Falha() : std::string();
      if (!falha.empty()) {
        DescarregarCertificado();
        throw EZUReDFeExceptionDispositivo(falha, EZUReDFeExceptionDispositivo::mdRetirado);
      }
    }
    throw;
  }
}

void TDFeSSL::RecolherThreadsTerminadas() {
  // Called at the start of each threaded send, so abandoned threads that have since ended do not
  // pile up in the list.
  std::erase_if(FThreadsAbandonadas, [](const auto& t) { return t->Terminated(); });
}

std::string TDFeSSL::EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType) {
  RecolherThreadsTerminadas();
  // Whole seconds, as the deadline always had.
  auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(FTimeOut / 1000);
  auto t = std::make_unique<TDFeSendThread>(this, FLockEnvio, *FSSLHttpClass, ConteudoXML, AURL,
                                            ASoapAction, AMimeType);
  // Looks every 50 ms, so a reply is noticed up to that much late. The deadline drops the fraction
  // of a second: 5000 gives 5 s, 5999 also gives 5 s, and 900 gives 0, which ends the wait after
  // about one pause.
  while (!t->Done()) {
    if (std::chrono::steady_clock::now() > prazo) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The reply and the error text are copied before the thread object is destroyed or moved into
  // the list.
  std::string resultado = t->Response();
  std::string mensagem = t->ExceptMessage();
  if (t->Done()) {
    t.reset();
  } else {
    // A thread still running may be using the settings and the HTTP back-end, so it is told to
    // stop and kept in the list, not destroyed here. RecolherThreadsTerminadas or the destructor
    // disposes of it later.
    t->Abort();
    FThreadsAbandonadas.push_back(std::move(t));
  }
  // An error from the thread comes before the timeout message, since a failed send also has an
  // empty reply.
  if (!mensagem.empty()) throw EZUReDFeException("Erro na thread de envio: " + mensagem);
  if (resultado.empty())
    throw EZUReDFeException("Timeout - Não foi possível obter a resposta do servidor");
  return resultado;
}

void TDFeSSL::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  FSSLHttpClass->HTTPMethod(AMethod, AURL);
}

std::string TDFeSSL::HTTPGet(const std::string& AURL) {
  FSSLHttpClass->Clear();
  FSSLHttpClass->HTTPMethod("GET", AURL);
  return FSSLHttpClass->DataResp();
}

std::string TDFeSSL::HTTPPost(const std::string& ADataToSend, const std::string& AURL) {
  // Clearing comes before the data are set, so that leftovers of an earlier exchange go and the
  // new body stays.
  FSSLHttpClass->Clear();
  FSSLHttpClass->DataReq() = ADataToSend;
  FSSLHttpClass->HTTPMethod("POST", AURL);
  return FSSLHttpClass->DataResp();
}

namespace {

// Raises before the back-end is called, so a wrong path is reported as a missing file and not as a
// document that fails its schema.
void ExigirArquivoSchema(const std::string& ArqSchema) {
  if (ArqSchema.empty()) throw EZUReDFeException("Arquivo de Schema não especificado");
  std::error_code ec;
  if (!std::filesystem::exists(ArqSchema, ec))
    throw EZUReDFeException(std::string("Arquivo ") + kCRLF + ArqSchema + kCRLF + "Não encontrado");
}

}  // namespace

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                      std::string& MsgErro) {
  MsgErro.clear();
  ExigirArquivoSchema(ArqSchema);
  return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::ValidarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& ArqSchema,
                            std::string& MsgErro) {
  MsgErro.clear();
  ExigirArquivoSchema(ArqSchema);
  return FSSLXmlSignClass->ValidarArvore(Arvore, ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string& SignatureNode,
                                  const std::string& SelectionNamespaces,
                                  const std::string& IdSignature, const std::string& IdAttr) {
  return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode,
                                               SelectionNamespaces, IdSignature, IdAttr);
}

// The other forms of CalcHash all end here. A null stream, one that cannot seek and an empty one
// raise, so there is no digest of empty input through the facade.
std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
  if (!AStream) throw EZUReDFeException("Stream inválido");
  std::streamoff tam = 0;
  if (!TamanhoStream(*AStream, tam)) throw EZUReDFeException("Stream inválido");
  if (tam == 0) throw EZUReDFeException("Stream vazio");
  std::string bruto = FSSLCryptClass->CalcHash(*AStream, Digest, Assina);
  // The back-end gives raw bytes, and the chosen form only changes how they are written: a SHA-1
  // of 20 bytes becomes 40 hexadecimal digits or 28 Base64 characters. The trim removes line
  // breaks around the Base64 text.
  switch (ModoSaida) {
    case outHexa:
      return BytesParaHexa(bruto);
    case outBase64:
      return Trim(EncodeBase64(bruto));
    case outBinary:
      break;
  }
  return bruto;
}

std::string TDFeSSL::CalcHash(const std::string& BinaryString, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assina) {
  // The stream reads BinaryString in place; both locals last until the call below returns, which
  // is as long as the text is needed.
  TTextoStreambuf buf(BinaryString);
  std::istream s(&buf);
  return CalcHash(&s, Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& Linhas, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assina) {
  return CalcHash(TextoDasLinhas(Linhas), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                                     TSSLHashOutput ModoSaida, bool Assina) {
  // Binary mode keeps line ends as they are in the file, so the digest covers its exact bytes.
  std::ifstream f(NomeArquivo, std::ios::binary);
  if (!f) throw EZUReDFeException("Arquivo: " + NomeArquivo + " não encontrado");
  return CalcHash(&f, Digest, ModoSaida, Assina);
}

// False means only that the hash does not match; input that cannot be checked raises instead.
// Unlike CalcHash there is no output form to choose: the hash goes to the back-end as it was
// given.
bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  if (!AStream) throw EZUReDFeException("Stream inválido");
  std::streamoff tam = 0;
  if (!TamanhoStream(*AStream, tam)) throw EZUReDFeException("Stream inválido");
  if (tam == 0) throw EZUReDFeException("Stream vazio");
  if (Hash.empty()) throw EZUReDFeException("Hash vazio");
  return FSSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::string& BinaryString, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  TTextoStreambuf buf(BinaryString);
  std::istream s(&buf);
  return ValidarHash(&s, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& Linhas, TSSLDgst Digest,
                          const std::string& Hash, bool Assinado) {
  return ValidarHash(TextoDasLinhas(Linhas), Digest, Hash, Assinado);
}

// Builds the HMAC from two plain digests: one over the inner pad and the message, then one over
// the outer pad and that result. The return value is raw bytes, not hexadecimal text.
std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey,
                              TSSLDgst Digest) {
  const std::size_t B = Digest == dgstSHA512 ? 128 : 64;
  // A key longer than the block is replaced by its digest: with SHA-256 a key of 100 bytes becomes
  // 32, while with SHA-512 it fits in 128 and is used whole. The key therefore never runs past the
  // pads in the loop below.
  std::string chave = AKey.size() > B ? CalcHash(AKey, Digest, outBinary) : AKey;
  std::string ipad(B, '\x36'), opad(B, '\x5c');
  // Only the positions the key covers are changed. The rest keep the bare pad byte, which is the
  // same as filling the key with zeros up to the block size.
  for (std::size_t i = 0; i < chave.size(); ++i) {
    ipad[i] = static_cast<char>(ipad[i] ^ chave[i]);
    opad[i] = static_cast<char>(opad[i] ^ chave[i]);
  }
  OPENSSL_cleanse(chave.data(), chave.size());
  // The pad in front keeps the input from being empty, so an empty message gets its HMAC and does
  // not raise "Stream vazio".
  std::string interno = CalcHash(ipad + BinaryString, Digest, outBinary);
  return CalcHash(opad + interno, Digest, outBinary);
}

void TDFeSSL::CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
void TDFeSSL::CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }
void TDFeSSL::DescarregarCertificado() { FSSLCryptClass->DescarregarCertificado(); }
void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }
std::string TDFeSSL::SelecionarCertificado() { return FSSLCryptClass->SelecionarCertificado(); }

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // An empty text returns before the back-end is called, so the certificate already loaded stays;
  // the back-end unloads it before it tries to decode a new one.
  if (DadosX509Base64.empty()) return false;
  const std::string dados = DadosX509Base64;  // may be a field of the description it replaces
  return FSSLCryptClass->CarregarCertificadoPublico(dados);
}

std::optional<bool> TDFeSSL::ValidarHashCertificado(const std::string& DadosX509Base64,
                                                    const std::string& BinaryString, TSSLDgst Digest,
                                                    const std::string& Hash) {
  // Without a certificate there is nothing to check with, which is neither a match nor a mismatch.
  // This comes before the other tests, so an empty certificate never raises for empty data or an
  // empty hash.
  if (DadosX509Base64.empty()) return std::nullopt;
  if (BinaryString.empty()) throw EZUReDFeException("Stream vazio");
  if (Hash.empty()) throw EZUReDFeException("Hash vazio");
  TTextoStreambuf buf(BinaryString);
  std::istream s(&buf);
  return FSSLCryptClass->ValidarHashCertificado(DadosX509Base64, s, Digest, Hash);
}

// Compares only the first eight characters, which identify the company; the branch and the check
// digits that follow may differ. A head office certificate thus serves a document of its branch,
// while a difference within the first eight characters raises.
void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  // The alphanumeric CNPJ keeps its letters.
  std::string doc = UpperCase(OnlyAlphaNum(CNPJDocumento));
  // Anything that does not have 14 letters and digits, such as an 11-digit CPF, is not a CNPJ and
  // is not compared. "12.345.678/0001-95" loses its punctuation and passes this test.
  if (doc.size() != 14) return;
  // Asked only after the document has qualified, because this call may have to load the
  // certificate. A certificate without a full CNPJ, such as a person's, ends the check without an
  // error.
  std::string cert = UpperCase(OnlyAlphaNum(CertCNPJ()));
  if (cert.size() != 14) return;
  std::string erro = TZUReValidador::ValidarCNPJ(doc);
  if (!erro.empty()) throw EZUReDFeException("Erro CNPJ Documento: " + erro);
  if (doc.substr(0, 8) != cert.substr(0, 8))
    throw EZUReDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

std::string TDFeSSL::ImportarCertificado(const std::string& DadosPFX, const std::string& Senha) {
  // The store is opened on the folder set at this moment, or on the default one when none is set.
  // Importing does not select the certificate: the returned serial number can be given to
  // SetNumeroSerie for that.
  TDFeCertStore store(FPastaCertificados);
  return store.Importar(DadosPFX, Senha).NumeroSerie();
}

std::string TDFeSSL::ImportarCertificadoArquivo(const std::string& ArquivoPFX,
                                                const std::string& Senha) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ArquivoPFX, ec))
    throw EZUReDFeException("Arquivo: " + ArquivoPFX + " não encontrado");
  std::ifstream f(ArquivoPFX, std::ios::binary);
  // The whole file is read into memory as it is; whether it is PKCS#12 and opens with the password
  // is decided by the import, before anything is written to the store.
  std::string dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ImportarCertificado(dados, Senha);
}

}  // namespace tarvo
