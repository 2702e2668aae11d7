/*
 * Keeps a component's settings in five parts that TConfiguracoes creates, copies, writes to an ini
 * file and reads back, one after the other. Setters of the security, proxy and certificate values
 * also pass them on to the owner's SSL object, so reading a file or assigning another settings
 * object reconfigures the connection through the same path. Without an owner there is no SSL
 * object and the values are just stored. Ini keys fall into shared sections ("DFe", "Proxy") and
 * the section named by SessaoIni, which is skipped when that name is empty. The table of services
 * comes from a file or an embedded resource and is shared between components, and GetPath builds
 * the folders where documents are saved.
 */
#include "dfe/component/Configuracoes.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReRecursos.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/DFeSSL.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

// The transformation of the masked password: a byte equal to its key byte is kept, any
// other is XORed with it.
std::string Mascarar(const std::string& v, const std::string& chave) {
  // With an empty key the value passes unchanged; the check also keeps the modulo below from
  // dividing by zero.
  if (chave.empty()) return v;
  std::string out(v);
  for (std::size_t i = 0; i < out.size(); ++i) {
    char k = chave[i % chave.size()];
    // The same call masks and unmasks: '5' (0x35) under key byte '1' (0x31) becomes 0x04, and 0x04
    // under the same byte becomes 0x35 again. Keeping a byte equal to its key byte means that text
    // without zero bytes gets no zero byte from the mask.
    if (out[i] != k) out[i] = static_cast<char>(out[i] ^ k);
  }
  return out;
}

// Reads the bytes as they are, line ends included. A file that cannot be opened gives an empty
// string, not an error, so callers that must tell the two apart check for the file first.
std::string LerArquivoTexto(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Splits at line feeds and drops one carriage return before each, so files with either line ending
// give the same lines. Blank lines are kept and a final line feed adds no extra line:
// "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string l = texto.substr(inicio, fim - inicio);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(std::move(l));
    inicio = fim + 1;
  }
  return out;
}

// One named choice of SSL library and the three parts it stands for: cryptography, HTTP and XML
// signature.
struct TBundle {
  TSSLLib Lib;
  TSSLCryptLib Crypt;
  TSSLHttpLib Http;
  TSSLXmlSignLib Sign;
};

// Read in both directions: SetSSLLib goes from the name to the parts, RecalcularSSLLib from the
// parts to the name. No two rows may have the same three parts, or the second could not be found
// again; the two Capicom rows differ in their HTTP part alone.
constexpr TBundle kBundles[] = {
    {libNone, cryNone, httpNone, xsNone},
    {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
    {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
    {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
    {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
};

// A name that enters a folder: accents dropped, then only letters, digits, blank, "-" and "_".
std::string NomeParaPasta(const std::string& nome) {
  // Dots and slashes are dropped too, so a name cannot add a folder level or point to a parent
  // folder: "A/B Ltda." becomes "AB Ltda".
  std::string out;
  for (char c : RemoverAcentos(nome)) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == ' ' || c == '-' ||
        c == '_')
      out += c;
  }
  // Blanks at the ends may be in the name or be left over from dropped characters. A name with
  // nothing usable becomes empty, which AcrescentarNivel takes as no level.
  return Trim(out);
}

// Adds one folder level, with a separator before it when missing and none after it: "/docs" and
// "2026" give "/docs/2026". An empty level leaves the path as it was, which is how GetPath skips a
// level whose value is unknown.
void AcrescentarNivel(std::string& pasta, const std::string& nivel) {
  if (nivel.empty()) return;
  pasta = IncluirSeparador(pasta) + nivel;
}

}  // namespace

// Creates the folder with its missing parents. An empty path is ignored.
void CriarPasta(const std::string& pasta) {
  if (pasta.empty()) return;
  std::error_code ec;
  if (fs::is_directory(pasta, ec)) return;
  fs::create_directories(pasta, ec);
  // An error counts only if the folder is still not there, since another process may have created
  // it between the check above and this call.
  if (ec && !fs::is_directory(pasta))
    throw EZUReDFeException("Não foi possível criar a pasta: " + pasta + " (" + ec.message() + ")");
}

namespace {
// The string lives inside the function so that it is constructed on first use, even when a static
// object of another source file asks for it during start-up. Nothing locks it: the folder is to be
// set before other threads read it.
std::string& PastaDoProgramaDefinida() {
  static std::string pasta;
  return pasta;
}
}  // namespace

// Replaces the detected program folder. Paths that TArquivosConf has already filled from the
// former folder stay as they are, so this belongs before the first use of the settings. An empty
// text returns to the detection.
void DefinirPastaDoPrograma(const std::string& pasta) { PastaDoProgramaDefinida() = pasta; }

// Takes the folder set by DefinirPastaDoPrograma, else the one of the running executable, read
// from Linux's /proc/self/exe, else the current directory when that link cannot be read.
std::string PastaDoPrograma() {
  if (!PastaDoProgramaDefinida().empty()) return IncluirSeparador(PastaDoProgramaDefinida());
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return IncluirSeparador(fs::current_path(ec).string());
  return IncluirSeparador(exe.parent_path().string());
}

// An empty path stays empty; adding the separator would turn an unset folder into the root "/".
std::string IncluirSeparador(const std::string& pasta) {
  if (pasta.empty() || pasta.back() == '/') return pasta;
  return pasta + "/";
}

// The name identifies the setting, such as "Proxy/Senha". LerCredencialIni has to be called with
// the same name as the one used here, so a renamed key must change on both sides.
std::string GravarCredencialIni(const std::string& nome, const std::string& valor) {
  return ProtegerSegredoDe(nome, valor);
}

// Accepts both forms a credential may have in the file: the protected one that GravarCredencialIni
// writes and the older ones. base64SemChave tells what an older value is when there is no key:
// Base64 to be decoded when true, the plain value when false.
std::string LerCredencialIni(const std::string& nome, const std::string& armazenado, const std::string& chave,
                             bool base64SemChave) {
  if (armazenado.empty()) return {};
  if (SegredoProtegido(armazenado)) return RevelarSegredoDe(nome, armazenado);
  // Older files: Base64 of the value masked with the key (or, without a key, plain Base64 or
  // the value as it stands). A value that is no Base64 was written by hand and is taken as is.
  if (chave.empty() && !base64SemChave) return armazenado;
  // With an empty key the decoded bytes are the value itself, since Mascarar then changes nothing.
  auto bytes = TryDecodeBase64(armazenado);
  if (!bytes) return armazenado;
  return Mascarar(*bytes, chave);
}

// ---------------------------------------------------------------------------------------------
// TGeralConf

TGeralConf::TGeralConf(TConfiguracoes* AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}
TGeralConf::~TGeralConf() = default;

// Applies a whole bundle. A value with no row in the table, such as libCustom, changes none of the
// three parts and is stored as the name alone.
void TGeralConf::SetSSLLib(TSSLLib v) {
  // Each part setter recomputes the bundle name. While the parts are changed one by one their
  // mixture mostly matches no row, so the recomputation is held back until the three are in place.
  FCalcSSLLib = false;
  try {
    for (const auto& b : kBundles)
      if (b.Lib == v) {
        SetSSLCryptLib(b.Crypt);
        SetSSLHttpLib(b.Http);
        SetSSLXmlSignLib(b.Sign);
      }
  } catch (...) {
    // A setter may throw after earlier parts have been changed. The name is then recomputed from
    // the parts as they now stand, so that it does not claim a bundle that was applied by half.
    FCalcSSLLib = true;
    RecalcularSSLLib();
    throw;
  }
  FCalcSSLLib = true;
  FSSLLib = v;
}

// The SSL object is told first: if it rejects the library by throwing, the field keeps the old
// value and still agrees with the object. The two setters below follow the same order.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v) {
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetSSLCryptLib(v);
  FSSLCryptLib = v;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib v) {
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetSSLHttpLib(v);
  FSSLHttpLib = v;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v) {
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetSSLXmlSignLib(v);
  FSSLXmlSignLib = v;
  RecalcularSSLLib();
}

// Finds the bundle name for the current parts. cryOpenSSL, httpOpenSSL and xsLibXml2 give
// libOpenSSL; with the HTTP part changed to httpWinHttp no row matches and the name is libCustom.
void TGeralConf::RecalcularSSLLib() {
  if (!FCalcSSLLib) return;
  FSSLLib = libCustom;
  for (const auto& b : kBundles)
    if (b.Crypt == FSSLCryptLib && b.Http == FSSLHttpLib && b.Sign == FSSLXmlSignLib) {
      FSSLLib = b.Lib;
      return;
    }
}

// Zero and negative sizes mean the default, so the limit cannot be switched off from here.
void TGeralConf::SetTamanhoMaximoTextoExterno(int megabytes) {
  FTamanhoMaximoTextoExterno = megabytes < 1 ? TamanhoMaximoTextoExternoPadraoMB : megabytes;
  // The cast comes before the multiplication because the product soon exceeds an int: 2048 MB is
  // already 2147483648 bytes.
  DefinirTamanhoMaximoTextoExterno(static_cast<std::size_t>(FTamanhoMaximoTextoExterno) * 1024u * 1024u);
}

// The numeric code comes from the official text of the emission type, not from the enum's
// position, which is what GravarIni stores. The two numbers must not be mixed.
int TGeralConf::FormaEmissaoCodigo() const { return StrToIntDef(TpEmisToStr(FFormaEmissao), 0); }

// A format without any of the known fields would print the same text for every alert, so it counts
// as unset and the default is used. "Erro: %MSG%" is kept, while "Erro" is replaced.
std::string TGeralConf::FormatoAlerta() const {
  if (!FFormatoAlerta.empty())
    for (const char* campo : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
      if (FFormatoAlerta.find(campo) != std::string::npos) return FFormatoAlerta;
  return FormatoAlertaPadrao;
}

// The bundle goes first and the three parts after it: a source with libCustom has no row to apply,
// so its parts have to be copied one by one. Each part setter then recomputes the name, which ends
// up right for the combination.
void TGeralConf::Assign(const TGeralConf& De) {
  SetSSLLib(De.SSLLib());
  SetSSLCryptLib(De.SSLCryptLib());
  SetSSLHttpLib(De.SSLHttpLib());
  SetSSLXmlSignLib(De.SSLXmlSignLib());
  FFormaEmissao = De.FFormaEmissao;
  FSalvar = De.FSalvar;
  FExibirErroSchema = De.FExibirErroSchema;
  FFormatoAlerta = De.FFormatoAlerta;
  FRetirarAcentos = De.FRetirarAcentos;
  FRetirarEspacos = De.FRetirarEspacos;
  FValidarDigest = De.FValidarDigest;
  FValidarEmitenteCertificado = De.FValidarEmitenteCertificado;
  SetTamanhoMaximoTextoExterno(De.FTamanhoMaximoTextoExterno);
  // IdentarXML keeps its own value: indentation is a choice of the component that writes.
}

// The bundle name is not written, since it can be derived from the three parts.
void TGeralConf::GravarIni(TZUReIniFile& AIni) const {
  AIni.WriteInteger("DFe", "SSLCryptLib", FSSLCryptLib);
  AIni.WriteInteger("DFe", "SSLHttpLib", FSSLHttpLib);
  AIni.WriteInteger("DFe", "SSLXmlSignLib", FSSLXmlSignLib);
  // Written only when changed, so that the files of the installations that keep the default
  // stay as they were.
  if (FTamanhoMaximoTextoExterno != TamanhoMaximoTextoExternoPadraoMB)
    AIni.WriteInteger("DFe", "TamanhoMaximoTextoExterno", FTamanhoMaximoTextoExterno);
  else
    AIni.DeleteKey("DFe", "TamanhoMaximoTextoExterno");
  // Settings without a section name share just the "DFe" keys above; what follows belongs to one
  // component's own section.
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "FormaEmissao", static_cast<int>(FFormaEmissao));
  AIni.WriteBool(s, "SalvarGer", FSalvar);
  AIni.WriteBool(s, "ExibirErroSchema", FExibirErroSchema);
  // Writes the format in effect, so an unset one appears in the file as the default text.
  AIni.WriteString(s, "FormatoAlerta", FormatoAlerta());
  AIni.WriteBool(s, "RetirarAcentos", FRetirarAcentos);
  AIni.WriteBool(s, "RetirarEspacos", FRetirarEspacos);
  AIni.WriteBool(s, "IdentarXML", FIdentarXML);
  AIni.WriteBool(s, "ValidarDigest", FValidarDigest);
  AIni.WriteBool(s, "ValidarEmitenteCertificado", FValidarEmitenteCertificado);
}

// Each read passes the current value as its default, so a key absent from the file leaves the
// setting unchanged.
void TGeralConf::LerIni(const TZUReIniFile& AIni) {
  // Converts a number from the file to a library choice. quantos is an exclusive upper bound: with
  // 4, the values 0 to 3 are taken and any other keeps the current choice, so that no number
  // outside the enum is cast to it.
  auto lib = [&](const char* chave, int atual, int quantos) {
    int v = AIni.ReadInteger("DFe", chave, atual);
    return v >= 0 && v < quantos ? v : atual;
  };
  SetSSLCryptLib(static_cast<TSSLCryptLib>(lib("SSLCryptLib", FSSLCryptLib, 4)));
  SetSSLHttpLib(static_cast<TSSLHttpLib>(lib("SSLHttpLib", FSSLHttpLib, 5)));
  SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(lib("SSLXmlSignLib", FSSLXmlSignLib, 5)));
  SetTamanhoMaximoTextoExterno(AIni.ReadInteger("DFe", "TamanhoMaximoTextoExterno", FTamanhoMaximoTextoExterno));
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  int fe = AIni.ReadInteger(s, "FormaEmissao", static_cast<int>(FFormaEmissao));
  // The bound comes from the enum itself, so a new emission type is accepted here without a change
  // to this line.
  if (fe >= 0 && fe < static_cast<int>(QuantidadeMembros<TZUReTipoEmissao>()))
    FFormaEmissao = static_cast<TZUReTipoEmissao>(fe);
  FSalvar = AIni.ReadBool(s, "SalvarGer", FSalvar);
  FExibirErroSchema = AIni.ReadBool(s, "ExibirErroSchema", FExibirErroSchema);
  FFormatoAlerta = AIni.ReadString(s, "FormatoAlerta", FFormatoAlerta);
  FRetirarAcentos = AIni.ReadBool(s, "RetirarAcentos", FRetirarAcentos);
  FRetirarEspacos = AIni.ReadBool(s, "RetirarEspacos", FRetirarEspacos);
  FIdentarXML = AIni.ReadBool(s, "IdentarXML", FIdentarXML);
  FValidarDigest = AIni.ReadBool(s, "ValidarDigest", FValidarDigest);
  FValidarEmitenteCertificado = AIni.ReadBool(s, "ValidarEmitenteCertificado", FValidarEmitenteCertificado);
}

// ---------------------------------------------------------------------------------------------
// TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes* AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}
TWebServicesConf::~TWebServicesConf() = default;

// An unknown state is ignored, and the former text and code both stay. FUF and FUFCodigo change
// together, so they cannot describe different states.
void TWebServicesConf::SetUF(const std::string& v) {
  int codigo = UFParaCodigo(v);
  if (codigo == 0) return;
  FUF = v;
  FUFCodigo = codigo;
}

// The official code of the environment, taken from its text; the ini file holds the enum's
// position instead.
int TWebServicesConf::AmbienteCodigo() const { return StrToIntDef(TpAmbToStr(FAmbiente), 0); }

// An unchanged value returns before the SSL object is touched. Assign and LerIni set every value
// again, and this keeps them from disturbing a connection whose settings are the same. The setters
// below do likewise.
void TWebServicesConf::SetProxyHost(const std::string& v) {
  if (v == FProxyHost) return;
  FProxyHost = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetProxyHost(v);
}

void TWebServicesConf::SetProxyPort(const std::string& v) {
  if (v == FProxyPort) return;
  FProxyPort = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetProxyPort(v);
}

void TWebServicesConf::SetProxyUser(const std::string& v) {
  if (v == FProxyUser) return;
  FProxyUser = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetProxyUser(v);
}

void TWebServicesConf::SetProxyPass(const std::string& v) {
  if (v == FProxyPass) return;
  FProxyPass = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetProxyPass(v);
}

void TWebServicesConf::SetTimeOut(int v) {
  if (v == FTimeOut) return;
  FTimeOut = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetTimeOut(v);
}

void TWebServicesConf::SetTimeOutPorThread(bool v) {
  if (v == FTimeOutPorThread) return;
  FTimeOutPorThread = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetTimeOutPorThread(v);
}

void TWebServicesConf::SetSSLType(TSSLType v) {
  if (v == FSSLType) return;
  FSSLType = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetSSLType(v);
}

// Returns an empty text when no file is set or it does not exist. This is not an error: LerParams
// then takes the embedded table.
std::string TWebServicesConf::LerParamsIniServicos() {
  std::string arquivo = Trim(fpConfiguracoes->Arquivos().IniServicos());
  std::error_code ec;
  if (arquivo.empty() || !fs::is_regular_file(arquivo, ec)) return {};
  return LerArquivoTexto(arquivo);
}

// The resource name is the same one from which IniServicos builds its default file name, so the
// outside file and the embedded table go together.
std::string TWebServicesConf::LerParamsInterno() { return std::string(LerRecurso(FResourceName)); }

// Replaces the table without copying it. A null pointer becomes an empty table so that readers
// need no null check, and the version goes up on each call, even when the lines are the same, so
// that anything derived from the table can be seen to be outdated.
void TWebServicesConf::CompartilharParams(std::shared_ptr<const std::vector<std::string>> v) {
  FParams = v ? std::move(v) : std::make_shared<const std::vector<std::string>>();
  ++FVersaoParams;
}

namespace {

// The lines of the last texts the settings read as their table, with the text they came from:
// each component reads the table when it starts, and a text the same as one of these shares its
// lines instead of being split again.
std::shared_ptr<const std::vector<std::string>> LinhasDoTexto(std::string texto) {
  struct TLido {
    std::string Texto;
    std::shared_ptr<const std::vector<std::string>> Linhas;
  };
  // The lock guards the list alone. The lines themselves are const and shared, so components read
  // them without it.
  static std::mutex trava;
  static std::vector<TLido> lidos;
  constexpr std::size_t kGuardados = 4;
  {
    // This block ends before the text is split, so that a long split does not hold up other
    // threads. Two threads may therefore miss the same text and both store it; that costs one
    // place in the list and the lines are equal.
    std::lock_guard guarda(trava);
    for (const TLido& l : lidos)
      if (l.Texto == texto) return l.Linhas;
  }
  // Has to come before the text is moved into the list below, after which it would no longer be
  // there to split.
  auto linhas = std::make_shared<const std::vector<std::string>>(Linhas(texto));
  std::lock_guard guarda(trava);
  // Makes room by dropping the entry stored first; a hit does not renew its place. Components that
  // use the dropped lines keep them alive through their own pointer.
  if (lidos.size() == kGuardados) lidos.erase(lidos.begin());
  lidos.push_back({std::move(texto), linhas});
  return linhas;
}

}  // namespace

// A file beside the program replaces the embedded table whole; the two are not merged. An empty
// file counts as no file.
void TWebServicesConf::LerParams() {
  std::string texto = LerParamsIniServicos();
  if (texto.empty()) texto = LerParamsInterno();
  CompartilharParams(LinhasDoTexto(std::move(texto)));
}

void TWebServicesConf::Assign(const TWebServicesConf& De) {
  FResourceName = De.FResourceName;
  FVisualizar = De.FVisualizar;
  SetUF(De.FUF);
  FAmbiente = De.FAmbiente;
  SetProxyHost(De.FProxyHost);
  SetProxyPort(De.FProxyPort);
  SetProxyUser(De.FProxyUser);
  SetProxyPass(De.FProxyPass);
  FAguardarConsultaRet = De.FAguardarConsultaRet;
  SetTentativas(De.FTentativas);
  SetIntervaloTentativas(De.FIntervaloTentativas);
  FAjustaAguardaConsultaRet = De.FAjustaAguardaConsultaRet;
  FSalvar = De.FSalvar;
  // Both settings then point to the same immutable lines. The version is the target's own count
  // and goes up, rather than being copied, because a copied number could equal the one already
  // seen.
  FParams = De.FParams;
  ++FVersaoParams;
  SetTimeOut(De.FTimeOut);
  SetTimeOutPorThread(De.FTimeOutPorThread);
  FQuebradeLinha = De.FQuebradeLinha;
  FTimeZoneConf.Assign(De.FTimeZoneConf);
  SetSSLType(De.FSSLType);
}

void TWebServicesConf::GravarIni(TZUReIniFile& AIni) const {
  AIni.WriteString("DFe", "UF", FUF);
  AIni.WriteInteger("DFe", "TimeZone.Modo", static_cast<int>(FTimeZoneConf.ModoDeteccao()));
  AIni.WriteString("DFe", "TimeZone.Str", FTimeZoneConf.TimeZoneStr());
  AIni.WriteString("Proxy", "Servidor", FProxyHost);
  AIni.WriteString("Proxy", "Porta", FProxyPort);
  AIni.WriteString("Proxy", "Usuario", FProxyUser);
  // The password leaves memory in the protected form; the same name is needed in LerIni to read
  // it.
  AIni.WriteString("Proxy", "Senha", GravarCredencialIni("Proxy/Senha", FProxyPass));
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "Ambiente", static_cast<int>(FAmbiente));
  AIni.WriteBool(s, "SalvarWS", FSalvar);
  AIni.WriteBool(s, "TimeoutPorThread", FTimeOutPorThread);
  AIni.WriteBool(s, "Visualizar", FVisualizar);
  AIni.WriteBool(s, "AjustaAguardaConsultaRet", FAjustaAguardaConsultaRet);
  AIni.WriteInteger(s, "Timeout", FTimeOut);
  AIni.WriteInteger(s, "AguardarConsultaRet", FAguardarConsultaRet);
  AIni.WriteInteger(s, "IntervaloTentativas", FIntervaloTentativas);
  AIni.WriteInteger(s, "Tentativas", FTentativas);
  AIni.WriteInteger(s, "SSLType", FSSLType);
  AIni.WriteString(s, "QuebradeLinha", FQuebradeLinha);
}

// Goes through the setters where one exists, so that the new values reach the SSL object and
// unchanged ones do not.
void TWebServicesConf::LerIni(const TZUReIniFile& AIni) {
  SetUF(AIni.ReadString("DFe", "UF", FUF));
  int modo = AIni.ReadInteger("DFe", "TimeZone.Modo", static_cast<int>(FTimeZoneConf.ModoDeteccao()));
  // A mode outside 0 to 2 is ignored. It is set before the zone text, and an empty zone text keeps
  // the current zone.
  if (modo >= 0 && modo <= 2) FTimeZoneConf.SetModoDeteccao(static_cast<TTimeZoneModoDeteccao>(modo));
  std::string tz = AIni.ReadString("DFe", "TimeZone.Str", FTimeZoneConf.TimeZoneStr());
  if (!tz.empty()) FTimeZoneConf.SetTimeZoneStr(tz);
  SetProxyHost(AIni.ReadString("Proxy", "Servidor", FProxyHost));
  SetProxyPort(AIni.ReadString("Proxy", "Porta", FProxyPort));
  SetProxyUser(AIni.ReadString("Proxy", "Usuario", FProxyUser));
  // Without the key the current password stays; an absent key must not be read as an empty
  // password.
  if (AIni.ValueExists("Proxy", "Senha")) {
    const std::string& chave = fpConfiguracoes->ChaveCryptINI();
    // Older files mask the proxy password with the proxy's host when there is no general key.
    // FProxyHost must therefore already hold the host of this same file, which is why it is read
    // further up.
    SetProxyPass(LerCredencialIni("Proxy/Senha", AIni.ReadString("Proxy", "Senha"), chave.empty() ? FProxyHost : chave, true));
  }
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  int amb = AIni.ReadInteger(s, "Ambiente", static_cast<int>(FAmbiente));
  // Any other number keeps the current environment, so that a damaged file does not switch between
  // production and testing.
  if (amb == 0 || amb == 1) FAmbiente = static_cast<TZUReTipoAmbiente>(amb);
  FSalvar = AIni.ReadBool(s, "SalvarWS", FSalvar);
  SetTimeOutPorThread(AIni.ReadBool(s, "TimeoutPorThread", FTimeOutPorThread));
  FVisualizar = AIni.ReadBool(s, "Visualizar", FVisualizar);
  FAjustaAguardaConsultaRet = AIni.ReadBool(s, "AjustaAguardaConsultaRet", FAjustaAguardaConsultaRet);
  SetTimeOut(AIni.ReadInteger(s, "Timeout", FTimeOut));
  // Read as 64 bits because the field is unsigned: a value above 2147483647 would not fit the int
  // of ReadInteger.
  FAguardarConsultaRet = static_cast<unsigned>(AIni.ReadInt64(s, "AguardarConsultaRet", FAguardarConsultaRet));
  SetIntervaloTentativas(static_cast<unsigned>(AIni.ReadInt64(s, "IntervaloTentativas", FIntervaloTentativas)));
  SetTentativas(AIni.ReadInteger(s, "Tentativas", FTentativas));
  int tipo = AIni.ReadInteger(s, "SSLType", FSSLType);
  // The bounds are the first and last values accepted for the enum; a type added after LT_SSHv2
  // would be refused until this changes.
  if (tipo >= LT_all && tipo <= LT_SSHv2) SetSSLType(static_cast<TSSLType>(tipo));
  FQuebradeLinha = AIni.ReadString(s, "QuebradeLinha", FQuebradeLinha);
}

// ---------------------------------------------------------------------------------------------
// TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes* AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}
TCertificadosConf::~TCertificadosConf() = default;

void TCertificadosConf::SetURLPFX(const std::string& v) {
  if (v == FURLPFX) return;
  FURLPFX = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetURLPFX(v);
}

void TCertificadosConf::SetArquivoPFX(const std::string& v) {
  if (v == FArquivoPFX) return;
  FArquivoPFX = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetArquivoPFX(v);
}

void TCertificadosConf::SetDadosPFX(const std::string& v) {
  if (v == FDadosPFX) return;
  FDadosPFX = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetDadosPFX(v);
}

// Serial numbers are often copied with blanks between the bytes, so "12 ab 3f" is stored and
// passed on as "12AB3F". The comparison above the conversion uses the text as given: the same
// number with blanks goes through again, with the same result.
void TCertificadosConf::SetNumeroSerie(const std::string& v) {
  if (v == FNumeroSerie) return;
  FNumeroSerie = Trim(UpperCase(StringReplace(v, " ", "")));
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetNumeroSerie(FNumeroSerie);
}

// Passed on at every call, even when unchanged, and so are the two PKCS#11 settings below.
void TCertificadosConf::SetArquivoCAAssinaturas(const std::string& v) {
  FArquivoCAAssinaturas = v;
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetArquivoCAAssinaturas(v);
}

void TCertificadosConf::SetModuloPKCS11(const std::string& v) {
  FModuloPKCS11 = Trim(v);
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetModuloPKCS11(FModuloPKCS11);
}

void TCertificadosConf::SetTokenPKCS11(const std::string& v) {
  FTokenPKCS11 = Trim(v);
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetTokenPKCS11(FTokenPKCS11);
}

// Undoes the mask with the key stored beside it. FSenha means nothing without the FK of the same
// object.
std::string TCertificadosConf::Senha() const { return Mascarar(FSenha, FK); }

void TCertificadosConf::SetSenha(const std::string& v) {
  // Compares in masked form: the new password under the current key against the stored one, so the
  // stored password is not unmasked for it.
  if (Mascarar(v, FK) == FSenha) return;
  // Each change takes a new key from the time of day. The key must be replaced before the password
  // is masked, as Senha uses the pair.
  FK = FormatDateTime("hhnnsszzz", Now());
  FSenha = Mascarar(v, FK);
  if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetSenha(v);
}

void TCertificadosConf::Assign(const TCertificadosConf& De) {
  SetURLPFX(De.FURLPFX);
  SetArquivoPFX(De.FArquivoPFX);
  SetDadosPFX(De.FDadosPFX);
  SetNumeroSerie(De.FNumeroSerie);
  // Copies the plain password, not FSenha: the target masks it with a key of its own, and the
  // source's masked bytes would be unreadable under that key.
  SetSenha(De.Senha());
  SetModuloPKCS11(De.FModuloPKCS11);
  SetTokenPKCS11(De.FTokenPKCS11);
  FVerificarValidade = De.FVerificarValidade;
  SetArquivoCAAssinaturas(De.FArquivoCAAssinaturas);
}

void TCertificadosConf::GravarIni(TZUReIniFile& AIni) const {
  AIni.WriteString("DFe", "URLPFX", FURLPFX);
  AIni.WriteString("DFe", "ArquivoPFX", FArquivoPFX);
  AIni.WriteString("DFe", "NumeroSerie", FNumeroSerie);
  // The certificate is binary and an ini value is a line of text, hence the Base64.
  AIni.WriteString("DFe", "DadosPFX", EncodeBase64(FDadosPFX));
  // Senha() first removes the in-memory mask, whose key is not written to the file; the protection
  // for the file is then applied to the plain value.
  AIni.WriteString("DFe", "Senha", GravarCredencialIni("DFe/Senha", Senha()));
  AIni.WriteBool("DFe", "VerificarValidade", FVerificarValidade);
  // Written only when set, so that the files of installations without it stay as they are.
  if (!FArquivoCAAssinaturas.empty()) AIni.WriteString("DFe", "ArquivoCAAssinaturas", FArquivoCAAssinaturas);
  if (!FModuloPKCS11.empty()) AIni.WriteString("DFe", "ModuloPKCS11", FModuloPKCS11);
  if (!FTokenPKCS11.empty()) AIni.WriteString("DFe", "TokenPKCS11", FTokenPKCS11);
}

void TCertificadosConf::LerIni(const TZUReIniFile& AIni) {
  SetURLPFX(AIni.ReadString("DFe", "URLPFX", FURLPFX));
  SetArquivoPFX(AIni.ReadString("DFe", "ArquivoPFX", FArquivoPFX));
  SetNumeroSerie(AIni.ReadString("DFe", "NumeroSerie", FNumeroSerie));
  // A value that is not valid Base64 leaves the certificate data already in place.
  if (AIni.ValueExists("DFe", "DadosPFX")) {
    auto dados = TryDecodeBase64(AIni.ReadString("DFe", "DadosPFX"));
    if (dados) SetDadosPFX(*dados);
  }
  // Unlike the proxy password, this one has no other key to fall back on: in older files without a
  // general key it is plain Base64, which the last argument states.
  if (AIni.ValueExists("DFe", "Senha"))
    SetSenha(LerCredencialIni("DFe/Senha", AIni.ReadString("DFe", "Senha"), fpConfiguracoes->ChaveCryptINI(), true));
  FVerificarValidade = AIni.ReadBool("DFe", "VerificarValidade", FVerificarValidade);
  SetArquivoCAAssinaturas(AIni.ReadString("DFe", "ArquivoCAAssinaturas", FArquivoCAAssinaturas));
  SetModuloPKCS11(AIni.ReadString("DFe", "ModuloPKCS11", FModuloPKCS11));
  SetTokenPKCS11(AIni.ReadString("DFe", "TokenPKCS11", FTokenPKCS11));
}

// ---------------------------------------------------------------------------------------------
// TArquivosConf

std::string TOrdenacaoPathItem::GetDisplayName() const {
  switch (Item) {
    case TTagOrdenacaoPath::opNenhum: return "(nenhum)";
    case TTagOrdenacaoPath::opCNPJ: return "CNPJ";
    case TTagOrdenacaoPath::opModelo: return "Modelo";
    case TTagOrdenacaoPath::opData: return "Data";
    case TTagOrdenacaoPath::opLiteral: return "Literal";
    case TTagOrdenacaoPath::opIE: return "";
  }
  // Reached only with a value outside the listed members. The switch has no default, so a compiler
  // can warn when a new member is not handled.
  return "";
}

TOrdenacaoPath::~TOrdenacaoPath() = default;

TArquivosConf::TArquivosConf(TConfiguracoes* AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}
TArquivosConf::~TArquivosConf() = default;

// Fills in the default on the first read and stores it, although the method is const: with the
// program in "/opt/app/" it becomes "/opt/app/Docs/". Later calls return the stored folder.
// Settings without an owner get no default and an empty path stays empty.
std::string TArquivosConf::PathSalvar() const {
  if (FPathSalvar.empty() && fpConfiguracoes->Owner()) FPathSalvar = PastaDoPrograma() + "Docs";
  FPathSalvar = IncluirSeparador(Trim(FPathSalvar));
  return FPathSalvar;
}

std::string TArquivosConf::PathSchemas() const {
  if (FPathSchemas.empty() && fpConfiguracoes->Owner()) FPathSchemas = PastaDoPrograma() + "Schemas";
  FPathSchemas = IncluirSeparador(Trim(FPathSchemas));
  return FPathSchemas;
}

// The default name depends on the resource name at the first call and is then kept, so the
// resource name has to be set before anything asks for this path.
std::string TArquivosConf::IniServicos() const {
  if (FIniServicos.empty() && fpConfiguracoes->Owner())
    FIniServicos = PastaDoPrograma() + fpConfiguracoes->WebServices().ResourceName() + ".ini";
  return FIniServicos;
}

// Day folders exist only inside month folders. Switching months off therefore switches days off,
// and switching days on below switches months on.
void TArquivosConf::SetSepararPorMes(bool v) {
  FSepararPorMes = v;
  if (!v) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool v) {
  FSepararPorDia = v;
  if (v) FSepararPorMes = true;
}

// Builds the folder for a document level by level, in the order of FOrdenacaoPath, creates it and
// returns it. A level without a value is left out. An empty APath starts from PathSalvar.
std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                                   const std::string& IE, TDateTime Data, const std::string& ModeloDescr) {
  std::string pasta = APath.empty() ? PathSalvar() : APath;

  // An order set by the caller wins. Otherwise the flags give it once, on the first call, and the
  // list then stays: flags changed later do not add or remove levels, except year, month and day,
  // which are looked at again below.
  if (FOrdenacaoPath.Count() == 0) {
    if (FSepararPorCNPJ) FOrdenacaoPath.Add(TTagOrdenacaoPath::opCNPJ);
    if (FSepararPorIE) FOrdenacaoPath.Add(TTagOrdenacaoPath::opIE);
    if (FSepararPorModelo) FOrdenacaoPath.Add(TTagOrdenacaoPath::opModelo);
    if (FSepararPorAno || FSepararPorMes || FSepararPorDia) FOrdenacaoPath.Add(TTagOrdenacaoPath::opData);
    if (FAdicionarLiteral) FOrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
  }

  for (const auto& item : FOrdenacaoPath) {
    switch (item->Item) {
      case TTagOrdenacaoPath::opCNPJ: {
        // Letters are kept: the CNPJ in force has letters in its first twelve places.
        std::string doc = UpperCase(OnlyAlphaNum(CNPJ));
        // When the caller gives no CNPJ, the one of the certificate is used. It is asked for only
        // if a certificate is loaded or some source for one is set, so that an installation
        // without a certificate can still build the path.
        if (doc.empty() && fpConfiguracoes->Owner()) {
          TDFeSSL& ssl = fpConfiguracoes->Owner()->SSL();
          bool temCertificado = ssl.CertificadoLido() || !ssl.NumeroSerie().empty() || !ssl.ArquivoPFX().empty() ||
                                !ssl.DadosPFX().empty() || !ssl.URLPFX().empty();
          if (temCertificado) doc = UpperCase(OnlyAlphaNum(ssl.CertCNPJ()));
        }
        AcrescentarNivel(pasta, doc);
        break;
      }
      case TTagOrdenacaoPath::opIE:
        // A registration without digits, such as "ISENTO", gives no level.
        AcrescentarNivel(pasta, OnlyNumbers(IE));
        break;
      case TTagOrdenacaoPath::opModelo: {
        std::string modelo = NomeParaPasta(ModeloDescr);
        // The owner's model name stands in only when the caller gave none. The download and event
        // methods pass an empty text and so get this name.
        if (ModeloDescr.empty() && fpConfiguracoes->Owner())
          modelo = NomeParaPasta(fpConfiguracoes->Owner()->GetNomeModeloDFe());
        AcrescentarNivel(pasta, modelo);
        break;
      }
      case TTagOrdenacaoPath::opData: {
        // A zero date means that the document's date is not known; today's folder is used.
        TDateTime d = Data == 0 ? Now() : Data;
        if (FSepararPorAno) AcrescentarNivel(pasta, FormatDateTime("yyyy", d));
        if (FSepararPorMes) {
          // The month carries the year when there is no year level, so that the same month of two
          // years does not share a folder. For 5 March 2026 with days on, the levels are
          // "2026/03/05" with the year and "202603/05" without it.
          AcrescentarNivel(pasta, FormatDateTime(FSepararPorAno ? "mm" : "yyyymm", d));
          if (FSepararPorDia) AcrescentarNivel(pasta, FormatDateTime("dd", d));
        }
        break;
      }
      case TTagOrdenacaoPath::opLiteral: {
        std::string literal = NomeParaPasta(ALiteral);
        // The literal is not repeated when the path already ends with it, with or without the
        // final separator: "/docs/Evento/" stays as it is for "Evento".
        if (!literal.empty() && !EndsText(literal, pasta) && !EndsText(literal + "/", pasta))
          AcrescentarNivel(pasta, literal);
        break;
      }
      case TTagOrdenacaoPath::opNenhum:
        break;
    }
  }

  // Asking for a path also creates it, so callers can write to it at once; a failure raises the
  // exception of CriarPasta. The result ends in a separator only if no level was added to a base
  // that had one.
  CriarPasta(pasta);
  return pasta;
}

// The start folder for downloads, with a level for the name when that is switched on and the name
// has usable characters. An unset download folder takes PathSalvar and keeps it from then on.
std::string TArquivosConf::BasePathDownload(const std::string& xNome) {
  if (FDownloadDFe.PathDownload().empty()) FDownloadDFe.SetPathDownload(PathSalvar());
  std::string nome = NomeParaPasta(xNome);
  if (FDownloadDFe.SepararPorNome() && !nome.empty())
    return IncluirSeparador(FDownloadDFe.PathDownload()) + nome;
  return FDownloadDFe.PathDownload();
}

// "Down" is the literal level, used only if the order of levels contains the literal.
std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                           const std::string& IE, TDateTime Data) {
  return GetPath(BasePathDownload(xNome), "Down", CNPJ, IE, Data, "");
}

std::string TArquivosConf::GetPathDownloadEvento(TZUReTipoEvento tipoEvento, const std::string& xNome,
                                                 const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  std::string pasta = GetPath(BasePathDownload(xNome), "Evento", CNPJ, IE, Data, "");
  // The event's own name comes below whatever level GetPath ended with. GetPath has created the
  // folder above it only, hence the second CriarPasta.
  if (FAdicionarLiteral) AcrescentarNivel(pasta, NomeParaPasta(TpEventoToNome(tipoEvento)));
  CriarPasta(pasta);
  return pasta;
}

// The same layout as for downloaded events, but below a folder chosen by the caller; an empty one
// means PathSalvar, as in GetPath.
std::string TArquivosConf::GetPathEventoEm(const std::string& APath, TZUReTipoEvento tipoEvento,
                                           const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  std::string pasta = GetPath(APath, "Evento", CNPJ, IE, Data, "");
  if (FAdicionarLiteral) AcrescentarNivel(pasta, NomeParaPasta(TpEventoToNome(tipoEvento)));
  CriarPasta(pasta);
  return pasta;
}

void TArquivosConf::Assign(const TArquivosConf& De) {
  // Read through the getters, so defaults not yet filled in are settled by the source and arrive
  // here as explicit paths.
  FPathSalvar = De.PathSalvar();
  FPathSchemas = De.PathSchemas();
  FIniServicos = De.IniServicos();
  FSalvar = De.FSalvar;
  FAdicionarLiteral = De.FAdicionarLiteral;
  FSepararPorCNPJ = De.FSepararPorCNPJ;
  FSepararPorIE = De.FSepararPorIE;
  FSepararPorModelo = De.FSepararPorModelo;
  SetSepararPorMes(De.FSepararPorMes);
  SetSepararPorDia(De.FSepararPorDia);
  FDownloadDFe.Assign(De.FDownloadDFe);
  // The items are created anew from their tags, so the two lists share nothing. An empty source
  // list leaves the target to build its order from its own flags at the next GetPath.
  FOrdenacaoPath.Clear();
  for (const auto& item : De.FOrdenacaoPath) FOrdenacaoPath.Add(item->Item);
  // SepararPorAno stays the target's own: settings copied between components have always left it.
}

// All of these settings belong to one component, so without a section name nothing is written.
void TArquivosConf::GravarIni(TZUReIniFile& AIni) const {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  // The getters write the folders in effect, defaults included. The file then names them
  // explicitly, and they no longer follow the program if it is moved.
  AIni.WriteString(s, "PathSalvar", PathSalvar());
  AIni.WriteString(s, "PathSchemas", PathSchemas());
  AIni.WriteString(s, "IniServicos", IniServicos());
  AIni.WriteBool(s, "SalvarArq", FSalvar);
  AIni.WriteBool(s, "AdicionarLiteral", FAdicionarLiteral);
  AIni.WriteBool(s, "SepararPorCNPJ", FSepararPorCNPJ);
  AIni.WriteBool(s, "SepararPorIE", FSepararPorIE);
  AIni.WriteBool(s, "SepararPorModelo", FSepararPorModelo);
  AIni.WriteBool(s, "SepararPorAno", FSepararPorAno);
  AIni.WriteBool(s, "SepararPorMes", FSepararPorMes);
  AIni.WriteBool(s, "SepararPorDia", FSepararPorDia);
  AIni.WriteString(s, "Download.PathDownload", FDownloadDFe.PathDownload());
  AIni.WriteBool(s, "Download.SepararPorNome", FDownloadDFe.SepararPorNome());
  // The limits are written only when changed, so that other files stay as they are.
  if (FDownloadDFe.LimiteDocumentoMB() != TDownloadConf::LimitePadraoMB)
    AIni.WriteInteger(s, "Download.LimiteDocumentoMB", FDownloadDFe.LimiteDocumentoMB());
  if (FDownloadDFe.LimiteRespostaMB() != TDownloadConf::LimitePadraoMB)
    AIni.WriteInteger(s, "Download.LimiteRespostaMB", FDownloadDFe.LimiteRespostaMB());
  if (FDownloadDFe.LimiteRazao() != TDownloadConf::LimiteRazaoPadrao)
    AIni.WriteInteger(s, "Download.LimiteRazao", FDownloadDFe.LimiteRazao());
}

void TArquivosConf::LerIni(const TZUReIniFile& AIni) {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  FPathSalvar = AIni.ReadString(s, "PathSalvar", PathSalvar());
  FPathSchemas = AIni.ReadString(s, "PathSchemas", PathSchemas());
  FIniServicos = AIni.ReadString(s, "IniServicos", IniServicos());
  FSalvar = AIni.ReadBool(s, "SalvarArq", FSalvar);
  FAdicionarLiteral = AIni.ReadBool(s, "AdicionarLiteral", FAdicionarLiteral);
  FSepararPorCNPJ = AIni.ReadBool(s, "SepararPorCNPJ", FSepararPorCNPJ);
  FSepararPorIE = AIni.ReadBool(s, "SepararPorIE", FSepararPorIE);
  FSepararPorModelo = AIni.ReadBool(s, "SepararPorModelo", FSepararPorModelo);
  FSepararPorAno = AIni.ReadBool(s, "SepararPorAno", FSepararPorAno);
  // Month before day matters: a file with SepararPorMes 0 and SepararPorDia 1 ends with both on,
  // because the day setter turns the month on again. In the reverse order the month setter would
  // turn the day off.
  SetSepararPorMes(AIni.ReadBool(s, "SepararPorMes", FSepararPorMes));
  SetSepararPorDia(AIni.ReadBool(s, "SepararPorDia", FSepararPorDia));
  FDownloadDFe.SetPathDownload(AIni.ReadString(s, "Download.PathDownload", FDownloadDFe.PathDownload()));
  FDownloadDFe.SetSepararPorNome(AIni.ReadBool(s, "Download.SepararPorNome", FDownloadDFe.SepararPorNome()));
  FDownloadDFe.SetLimiteDocumentoMB(
      AIni.ReadInteger(s, "Download.LimiteDocumentoMB", FDownloadDFe.LimiteDocumentoMB()));
  FDownloadDFe.SetLimiteRespostaMB(AIni.ReadInteger(s, "Download.LimiteRespostaMB", FDownloadDFe.LimiteRespostaMB()));
  FDownloadDFe.SetLimiteRazao(AIni.ReadInteger(s, "Download.LimiteRazao", FDownloadDFe.LimiteRazao()));
}

// Turns the download limits of the settings into a decompressor for one response. The document and
// response limits are kept in megabytes and converted here; the ratio is a plain number and passes
// as it is.
TDescompactador DescompactadorDaResposta(const TDownloadConf& ALimites, std::size_t ATamanhoResposta) {
  return TDescompactador(Megabytes(ALimites.LimiteDocumentoMB()), Megabytes(ALimites.LimiteRespostaMB()),
                         ATamanhoResposta, static_cast<unsigned>(ALimites.LimiteRazao()));
}

// ---------------------------------------------------------------------------------------------
// TRespTecConf

TRespTecConf::TRespTecConf(TConfiguracoes* AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}
TRespTecConf::~TRespTecConf() = default;

void TRespTecConf::Assign(const TRespTecConf& De) {
  FIdCSRT = De.FIdCSRT;
  FCSRT = De.FCSRT;
}

void TRespTecConf::GravarIni(TZUReIniFile& AIni) const {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "IdCSRT", FIdCSRT);
  // The section is part of the name, so each component's credential has its own; a renamed section
  // changes the name under which the stored value is read.
  AIni.WriteString(s, "CSRT", GravarCredencialIni(s + "/CSRT", FCSRT));
}

void TRespTecConf::LerIni(const TZUReIniFile& AIni) {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  FIdCSRT = AIni.ReadInteger(s, "IdCSRT", FIdCSRT);
  // The last argument is false here: in older files without a key this value was stored as plain
  // text, and decoding it as Base64 could alter a value that merely looks like it.
  if (AIni.ValueExists(s, "CSRT"))
    FCSRT = LerCredencialIni(s + "/CSRT", AIni.ReadString(s, "CSRT"), fpConfiguracoes->ChaveCryptINI(), false);
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoes

TConfiguracoes::TConfiguracoes(TZUReDFe* AOwner) : FOwner(AOwner) {}
TConfiguracoes::~TConfiguracoes() = default;

// The section name has to be set before GravarIni or LerIni runs; until then the parts handle just
// their shared keys.
std::unique_ptr<TConfiguracoes> TConfiguracoes::CreateNomearSessao(TZUReDFe* AOwner, const std::string& aSessaoIni) {
  auto c = Criar(AOwner);
  c->SetSessaoIni(aSessaoIni);
  return c;
}

// Creates the five parts outside the constructor, because a call made there would not reach a
// Create method overridden by a derived class. It must run before any part is used. Each part
// keeps a pointer back to this object, which therefore has to outlive it.
void TConfiguracoes::Inicializar() {
  FPGeral = CreateGeralConf();
  FPWebServices = CreateWebServicesConf();
  FPCertificados = CreateCertificadosConf();
  FPArquivos = CreateArquivosConf();
  FPRespTec = CreateRespTecConf();
}

std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf() { return std::make_unique<TGeralConf>(this); }
std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf() {
  return std::make_unique<TWebServicesConf>(this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf() {
  return std::make_unique<TCertificadosConf>(this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf() { return std::make_unique<TArquivosConf>(this); }
std::unique_ptr<TRespTecConf> TConfiguracoes::CreateRespTecConf() { return std::make_unique<TRespTecConf>(this); }

// Null for settings without an owner; the setters of the parts test for this before passing a
// value on.
TDFeSSL* TConfiguracoes::SSL() const { return FOwner ? &FOwner->SSL() : nullptr; }

// Copies the five parts only. The owner, the section name and the ini key stay the target's own,
// so settings can be copied between components that use different sections.
void TConfiguracoes::Assign(const TConfiguracoes& De) {
  Geral().Assign(De.Geral());
  WebServices().Assign(De.WebServices());
  Certificados().Assign(De.Certificados());
  Arquivos().Assign(De.Arquivos());
  RespTec().Assign(De.RespTec());
}

void TConfiguracoes::GravarIni(TZUReIniFile& AIni) const {
  Geral().GravarIni(AIni);
  WebServices().GravarIni(AIni);
  Certificados().GravarIni(AIni);
  Arquivos().GravarIni(AIni);
  RespTec().GravarIni(AIni);
}

// Geral comes first, so the libraries are chosen before the proxy and certificate values are
// handed to the same SSL object.
void TConfiguracoes::LerIni(const TZUReIniFile& AIni) {
  Geral().LerIni(AIni);
  WebServices().LerIni(AIni);
  Certificados().LerIni(AIni);
  Arquivos().LerIni(AIni);
  RespTec().LerIni(AIni);
}

// Loads the service table from a file named by the caller. Here a missing file is an error,
// whereas TWebServicesConf::LerParams silently falls back to the embedded table, since the caller
// asked for this file in particular.
void TConfiguracoes::LerParams(const std::string& NomeArqParams) {
  std::error_code ec;
  if (!fs::is_regular_file(NomeArqParams, ec))
    throw EZUReDFeException("Arquivo de Parâmetro não encontrado: " + NomeArqParams);
  WebServices().SetParams(Linhas(LerArquivoTexto(NomeArqParams)));
}

}  // namespace tarvo
