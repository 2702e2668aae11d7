/*
 * Loads the program's settings from Tarvo.ini into the global records below and into the NF-e
 * component, and holds the helpers that find the program folder, open and store secrets, and turn
 * raw settings into usable values. The program folder comes first: the INI path derives from it,
 * and DefinirPastaPrograma also derives the key file from it, so a folder other than the default
 * must be set before the settings are loaded. CarregarConfiguracao then fills the globals in
 * dependency order, since the state and the environment it reads decide later values. Secrets are
 * stored under the name "section/key", and reading and writing must build that name in the same
 * way. AgoraNoEstado and NoRelogioDoEstado depend on the loaded state, and fall back to SP while
 * it is empty.
 */
#include "core/base/Configuracao.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QPrinterInfo>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

#include "core/base/IniFile.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/base/TipoEmissaoNFE.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"

namespace tarvo {

TSistema Sistema;
TEmitente Emitente;
TEmail Email;
TWebService WebService;
TGeral Geral;
TCompacta Compacta;
TParametros_NFS Parametros_NFS;
TServico Servico;
TExecutaAoEnviar ExecutaAoEnviar;
// Stays -1 while no installed printer matches ImpressoraDANFE; CarregarConfiguracao sets the two
// together.
int IndiceImpressoraDANFE = -1;
std::string ImpressoraDANFE;

namespace {

// A static inside the function is built on first use, so it can be called even while other globals
// are still being initialised.
std::string& PastaProgramaDefinida() {
  static std::string pasta;
  return pasta;
}

constexpr const char* SenhaPadraoBanco = "plumbvane";

}  // namespace

// Takes the folder that was set, then the executable's folder once a Qt application object exists,
// then the current directory. Nothing is cached, so with no folder set the answer can change when
// the application object is created. The result ends in "/", which lets callers append a file name
// directly.
std::string PastaPrograma() {
  std::string p = PastaProgramaDefinida();
  if (p.empty() && QCoreApplication::instance()) p = DeQString(QCoreApplication::applicationDirPath());
  if (p.empty()) p = std::filesystem::current_path().string();
  return IncluirBarra(p);
}

void DefinirPastaPrograma(const std::string& pasta) {
  PastaProgramaDefinida() = pasta;
  // Built from PastaPrograma() rather than from the argument, so an empty argument gets the
  // fallback folder and the separator is in place.
  DefinirArquivoChaveSegredos(PastaPrograma() + "Tarvo.key");
}

std::string ArquivoIni() { return PastaPrograma() + "Tarvo.ini"; }

// Moves a machine time to the clock of the configured state by the difference between the two UTC
// offsets on that date. With the state at -240 minutes and the machine at -180, the difference is
// -60, and -60/1440 of a day takes one hour off. Zero or a negative value counts as no date and
// comes back unchanged.
TDateTime NoRelogioDoEstado(TDateTime relogioDaMaquina) {
  if (relogioDaMaquina <= 0) return relogioDaMaquina;
  const std::string uf = UpperCase(Trim(WebService.UF));
  // Both offsets are asked for the given date, not for today, so a past date gets the rules in
  // force then.
  const int estado = TimeZoneParaMinutos(GetUTC(uf.empty() ? "SP" : uf, relogioDaMaquina));
  const int maquina = TimeZoneParaMinutos(TimeZoneDoSistema(relogioDaMaquina));
  return relogioDaMaquina + (estado - maquina) / 1440.0;
}

TDateTime AgoraNoEstado() { return NoRelogioDoEstado(Now()); }

std::string CaminhoLocal(const std::string& caminho) { return StringReplace(caminho, "\\", "/"); }

// The newer setting wins; the old one is used only when the newer is blank after trimming.
std::string PastaDosSchemas(const std::string& pathSchemas, const std::string& pathSchemasAntigo) {
  const std::string novo = Trim(CaminhoLocal(pathSchemas));
  return novo.empty() ? Trim(CaminhoLocal(pathSchemasAntigo)) : novo;
}

// An empty path stays empty, because adding a slash would turn it into the root folder. Only the
// last character is normalised: "C:\nfe\" becomes "C:\nfe/", and inner backslashes are left to
// CaminhoLocal.
std::string IncluirBarra(const std::string& pasta) {
  if (pasta.empty() || pasta.back() == '/') return pasta;
  if (pasta.back() == '\\') return pasta.substr(0, pasta.size() - 1) + "/";
  return pasta + "/";
}

// Opens the INI again on each call, so it sees what is on disk now. A missing file shows a
// message; a missing key just gives an empty string.
std::string LerValorIni(const std::string& secao, const std::string& chave) {
  std::error_code ec;
  if (!std::filesystem::exists(ArquivoIni(), ec)) {
    MostrarMensagem("ARQUIVO INI não Encontrado!", "ERRO", TIconeMensagem::imErro);
    return {};
  }
  TIniFile ini(ArquivoIni());
  return ini.ReadString(secao, chave, "");
}

namespace {

// Four alphabets of 23 characters, none shared: the first two swap, and so do the last two.
// Together they hold every printable ASCII character except the two quotes and the space.
const std::string& Alfabetos() {
  static const std::string todos = [] {
    std::string s;
    for (char c = '!'; c <= '~'; ++c)
      if (c != '"' && c != '\'') s += c;
    return s;
  }();
  return todos;
}

}  // namespace

// Swaps each character with its mirror in the partner alphabet, so applying it twice gives the
// text back. For "!", index 0 is group 0, position 0; the partner is group 1, and 1*23 + 22 = 45
// is "P". "P" in turn is group 1, position 22, which leads back to index 0. Spaces at the ends are
// trimmed, and characters outside the table are dropped, so those do not survive the round trip.
std::string TrocaCaracteres(const std::string& texto) {
  const std::string& a = Alfabetos();
  const std::size_t n = a.size() / 4;
  std::string r;
  for (char c : Trim(texto)) {
    std::size_t p = a.find(c);
    if (p == std::string::npos) continue;
    std::size_t grupo = p / n, pos = p % n;
    std::size_t par = grupo ^ 1u;  // 0<->1, 2<->3
    // The partner alphabet runs backwards, so the substitution is not a plain shift.
    r += a[par * n + (n - 1 - pos)];
  }
  return r;
}

// Opens a secret under the name it was stored with, such as "Email/Pass", and tries the unnamed
// form when that fails. If both fail the user is told and an empty string is returned, so loading
// the other settings goes on.
std::string LerSegredoIni(const TIniFile& ini, const std::string& secao, const std::string& chave) {
  const std::string valor = ini.ReadString(secao, chave, "");
  try {
    try {
      return RevelarSegredoDe(secao + "/" + chave, valor);
    } catch (const ESegredoException&) {
      // Protected before the binding, under no name: any other name's value fails here too.
      return RevelarSegredo(valor);
    }
  } catch (const ESegredoException& e) {
    MostrarMensagem("O valor protegido de [" + secao + "] " + chave + " não pôde ser aberto nesta instalação." +
                        "\r\rInforme-o novamente nas configurações.\r\r" + e.what(),
                    "ERRO", TIconeMensagem::imErro);
    return {};
  }
}

// Tells whether the stored value is already tied to this section and key. An empty value counts as
// tied, since there is nothing to protect again. Unlike LerSegredoIni it shows no message.
bool SegredoIniVinculado(const TIniFile& ini, const std::string& secao, const std::string& chave) {
  const std::string valor = ini.ReadString(secao, chave, "");
  if (valor.empty()) return true;
  if (!SegredoVinculado(valor)) return false;
  try {
    // The mark alone does not say which name the value was tied to; only opening it under this one
    // proves that, and the opened text is discarded.
    RevelarSegredoDe(secao + "/" + chave, valor);
    return true;
  } catch (const ESegredoException&) {
    return false;
  }
}

// The name must match the one LerSegredoIni builds: renaming a section or key leaves the values
// already stored under the old name unreadable.
void GravarSegredoIni(TIniFile& ini, const std::string& secao, const std::string& chave, const std::string& valor) {
  ini.WriteString(secao, chave, ProtegerSegredoDe(secao + "/" + chave, valor));
}

// Accepts both stored forms: a protected value is opened under its name, and any other non-empty
// text is taken as written with TrocaCaracteres, which undoes itself. A protected value that
// cannot be opened throws, so the caller must handle it.
std::string SenhaBancoDeDados(const TIniFile& ini) {
  const std::string valor = Trim(ini.ReadString("Geral", "SenhaBD", ""));
  if (valor.empty()) return SenhaPadraoBanco;
  if (SegredoProtegido(valor)) return RevelarSegredoDe("Geral/SenhaBD", valor);
  return TrocaCaracteres(valor);
}

void GravarSenhaBancoDeDados(TIniFile& ini, const std::string& senha) {
  ini.WriteString("Geral", "SenhaBD", ProtegerSegredoDe("Geral/SenhaBD", senha));
}

// The second check is for a key that is present but blank, which the default of ReadString does
// not cover.
std::string UsuarioBancoDeDados(const TIniFile& ini) {
  std::string u = Trim(ini.ReadString("CONEXAO_BANCO", "Usuario", "SYSDBA"));
  return u.empty() ? "SYSDBA" : u;
}

// The state's own key in the INI overrides its default. SP starts from 8 and ignores "Demais"; BA
// starts from "Demais", or 6 without it. The result is at least 1, so a key set to 0 still allows
// one request.
int MaximoRequisicoesSimultaneas(const TIniFile& ini, const std::string& uf) {
  // No authority publishes its limit: SVRS and SVAN, which serve most states, and the states of
  // their own are held by default to the same few connections a client keeps open.
  static const std::map<std::string, int> padroes = {{"SP", 8}, {"MG", 8}, {"PR", 8}, {"RS", 8}};
  const std::string sigla = UpperCase(Trim(uf));
  const auto p = padroes.find(sigla);
  const int padrao = p != padroes.end() ? p->second : ini.ReadInteger("MaximoRequisicoesSimultaneas", "Demais", 6);
  // With no state there is no key to look up, so the default is used directly.
  return std::max(1, sigla.empty() ? padrao : ini.ReadInteger("MaximoRequisicoesSimultaneas", sigla, padrao));
}

// Numbers other than 0 and 2 print as landscape, including ones LayoutDANFEConhecido rejects, so a
// bad setting still yields a layout.
TZUReTipoImpressao TipoDANFEDoLayout(int tipoDanfe) {
  switch (tipoDanfe) {
    case 2: return TZUReTipoImpressao::tiSimplificado;
    case 0: return TZUReTipoImpressao::tiRetrato;
    default: return TZUReTipoImpressao::tiPaisagem;
  }
}

bool LayoutDANFEConhecido(int tipoDanfe) { return IntInArray(tipoDanfe, {0, 1, 2, 5, 7}); }

namespace {

// Keeps Windows separators, unlike IncluirBarra, and accepts either slash as an ending. Empty
// stays empty.
std::string ComBarraInvertida(const std::string& s) {
  std::string t = Trim(s);
  if (t.empty()) return t;
  if (t.back() != '\\' && t.back() != '/') t += '\\';
  return t;
}

// Position of the printer in the system's current list, or -1 when the name is blank or not
// installed. The comparison is exact, and with repeated names the last one wins.
int PosicaoImpressora(const std::string& nome) {
  if (Trim(nome).empty()) return -1;
  int indice = -1;
  const QStringList nomes = QPrinterInfo::availablePrinterNames();
  for (int i = 0; i < nomes.size(); ++i)
    if (DeQString(nomes[i]) == nome) indice = i;
  return indice;
}

// Date and time of the contingency. Each half falls back on its own to the current one when it is
// blank or invalid: "31/02/2024" with "14:30" gives today at 14:30.
TDateTime LerDataCont(const TIniFile& ini) {
  const std::string d = Trim(ini.ReadString("Geral", "dCont", ""));
  const std::string h = Trim(ini.ReadString("Geral", "hCont", ""));
  TDateTime data = DateOf(Now());
  if (!d.empty()) {
    // dd/mm/yyyy, as the settings window writes it.
    auto partes = Split(d, '/');
    TDateTime lida = 0;
    if (partes.size() == 3) {
      auto dd = TryStrToInt(partes[0]), mm = TryStrToInt(partes[1]), aa = TryStrToInt(partes[2]);
      // The encoder takes the year first, the reverse of the text. It writes to a separate
      // variable so that a refused date leaves today's in place.
      if (dd && mm && aa && TryEncodeDate(*aa, *mm, *dd, lida)) data = lida;
    }
  }
  TDateTime hora = TimeOf(Now());
  int hh, nn, ss, zz;
  DecodeTime(hora, hh, nn, ss, zz);
  // Encoded again to drop seconds and milliseconds, so the fallback has the same whole-minute
  // precision as a time read from the file.
  hora = EncodeTime(hh, nn, 0, 0);
  if (!h.empty()) {
    auto partes = Split(h, ':');
    TDateTime lida = 0;
    // Seconds are accepted but ignored: "14:30:59" reads as 14:30.
    if (partes.size() >= 2) {
      auto a = TryStrToInt(partes[0]), b = TryStrToInt(partes[1]);
      if (a && b && TryEncodeTime(*a, *b, 0, 0, lida)) hora = lida;
    }
  }
  return data + hora;
}

}  // namespace

// Can be run again to reload. Most records are reset before being read, so a field not read here
// returns to its default instead of keeping an old value. A secret that cannot be opened does not
// stop the load.
void CarregarConfiguracao(TConfiguracaoNFe& componente) {
  // 1. The program's constants.
  Sistema = TSistema{"Tarvo", "v 4.01", "291", "01/09/2025"};

  // 2. The file; a missing one reads as all defaults.
  TIniFile ini(ArquivoIni());

  Emitente = TEmitente{};
  Emitente.CNPJCPF = ini.ReadString("Emitente", "CNPJ", "");
  Emitente.IE = ini.ReadString("Emitente", "IE", "");
  Emitente.IM = ini.ReadString("Emitente", "IM", "");
  Emitente.xNome = ini.ReadString("Emitente", "RazaoSocial", "");
  Emitente.xFant = ini.ReadString("Emitente", "Fantasia", "");
  Emitente.fone = ini.ReadString("Emitente", "Fone", "");
  Emitente.CEP = ini.ReadString("Emitente", "CEP", "");
  Emitente.xLgr = ini.ReadString("Emitente", "Logradouro", "");
  Emitente.nro = ini.ReadString("Emitente", "Numero", "");
  Emitente.xCpl = ini.ReadString("Emitente", "Complemento", "");
  Emitente.xBairro = ini.ReadString("Emitente", "Bairro", "");
  Emitente.cMun = ini.ReadString("Emitente", "CodCidade", "");
  Emitente.xMun = ini.ReadString("Emitente", "Cidade", "");
  Emitente.UF = ini.ReadString("Emitente", "UF", "");
  Emitente.HomologacaoEntrada = ini.ReadString("Emitente", "HomologacaoEntrada", "c:\\nfe\\");
  Emitente.ProducaoEntrada = ini.ReadString("Emitente", "ProducaoEntrada", "c:\\nfe\\");
  Emitente.HomologacaoRetorno = ini.ReadString("Emitente", "HomologacaoRetorno", "c:\\nfe\\homologacao\\retorno\\");
  Emitente.ProducaoRetorno = ini.ReadString("Emitente", "ProducaoRetorno", "c:\\nfe\\producao\\retorno\\");

  Email = TEmail{};
  Email.Host = ini.ReadString("Email", "Host", "");
  Email.Port = ini.ReadString("Email", "Port", "");
  Email.User = ini.ReadString("Email", "User", "");
  Email.Pass = LerSegredoIni(ini, "Email", "Pass");
  Email.SSL = ini.ReadBool("Email", "SSL", false);
  Email.TSL = ini.ReadInteger("Email", "TSL", 0);
  Email.SSLVersao = ini.ReadInteger("Email", "SSLVERSAO", 2);
  Email.DistribuirXMLFila = ini.ReadBool("Email", "DistribuirXMLFila", false);
  Email.SemTLS = ini.ReadBool("Email", "SemTLS", false);
  Email.ArquivoCA = CaminhoLocal(ini.ReadString("Email", "ArquivoCA", ""));
  // Zero or a negative number in the file still means one attempt.
  Email.TentativasDistribuicao = std::max(1, ini.ReadInteger("Email", "TentativasDistribuicao", 3));
  Email.EnviarDanfe = ini.ReadBool("Email", "EnviarDanfe", true);
  Email.AnexoProcNfe = ini.ReadBool("Email", "AnexoProc", false);
  Email.EnviarCCePDF = ini.ReadBool("Email", "EnviarCCe_PDF", false);
  Email.ConfirEmail = ini.ReadBool("Email", "Confirma_Leitura", false);
  Email.EnviarCCeAut = ini.ReadBool("Email", "EmailAutCCe", false);
  Email.EmailHomolog = ini.ReadString("Email", "EmailHomolog", "");
  Email.EmailExibicao = ini.ReadString("Email", "EmailExibicao", "");
  Email.EmailRecepcao = ini.ReadString("Email", "EmailRecepcao", "");
  Email.AssuntoCCe = ini.ReadString("Email", "AssuntoCCe", "");
  // Covers a subject saved as blank, where the key exists and a ReadString default would not
  // apply.
  if (Trim(Email.AssuntoCCe).empty()) Email.AssuntoCCe = "Carta de Correção";
  Email.TextoCCe = ini.ReadString("Email", "TextoCCe", "");

  Compacta = TCompacta{};
  Compacta.EmailContador = ini.ReadString("Compacta", "EmailContador", "");
  Compacta.IdxPrograma = ini.ReadInteger("Compacta", "IdxPrograma", 0);
  Compacta.PathPrograma = ini.ReadString("Compacta", "PathPrograma", "C:\\Arquivos de programas\\WinRAR\\WINRAR.EXE");

  ExecutaAoEnviar.LoadCanDir = ini.ReadBool("ExecutaAoEnviar", "LoadCanDir", true);
  ExecutaAoEnviar.LoadCCeDir = ini.ReadBool("ExecutaAoEnviar", "LoadCCeDir", true);
  ExecutaAoEnviar.LoadDSTDir = ini.ReadBool("ExecutaAoEnviar", "LoadDSTDir", true);
  ExecutaAoEnviar.LoadXMLEntrada = ini.ReadBool("ExecutaAoEnviar", "LoadXMLEntrada", true);
  ExecutaAoEnviar.LoadXMLCCeEntrada = ini.ReadBool("ExecutaAoEnviar", "LoadXMLCCeEntrada", true);
  ExecutaAoEnviar.LoadNFeXMLEvento = ini.ReadBool("ExecutaAoEnviar", "LoadNFeXMLEvento", true);
  ExecutaAoEnviar.RevisaSTATUS = ini.ReadBool("ExecutaAoEnviar", "RevisaSTATUS", true);
  ExecutaAoEnviar.GuardaDocumento = ini.ReadBool("ExecutaAoEnviar", "GuardaDocumento", false);

  WebService = TWebService{};
  WebService.UF = ini.ReadString("WebService", "UF", "SP");
  const int ambienteIni = ini.ReadInteger("WebService", "Ambiente", 0);
  // The file counts from 0 and the program from 1: 0 becomes 1, production, and 1 becomes 2,
  // homologation.
  WebService.Ambiente = ambienteIni + 1;
  // Needs WebService.UF already read. The upper bound is never below 1, which std::clamp requires;
  // for SP with no key of its own, 20 in the file comes down to 8.
  WebService.RequisicoesSimultaneas =
      std::clamp(ini.ReadInteger("WebService", "RequisicoesSimultaneas", 4), 1, MaximoRequisicoesSimultaneas(ini, WebService.UF));

  // Carried across the reset below, which would otherwise erase it.
  const std::string pathAplicativo = Geral.PathAplicativo;  // set by the component set-up, not here
  Geral = TGeral{};
  Geral.PathAplicativo = pathAplicativo;
  // Only the pair for the current environment is loaded, so changing the environment needs a
  // reload to bring in the other one.
  if (ambienteIni == 0) {
    Geral.CSC = LerSegredoIni(ini, "Certificado", "CSCProducao");
    Geral.IdTokenCSC = ini.ReadString("Certificado", "IdTokenCSCProducao", "");
  } else {
    Geral.CSC = LerSegredoIni(ini, "Certificado", "CSCHomologacao");
    Geral.IdTokenCSC = ini.ReadString("Certificado", "IdTokenCSCHomologacao", "");
  }
  Geral.ImportPath = ini.ReadString("Geral", "ImportPath", "c:\\");
  Geral.AccountLog = ini.ReadInteger("Geral", "AccountLog", 1);
  Geral.PastaLog = Trim(ini.ReadString("Geral", "PastaLog", ""));
  Geral.DiasLog = ini.ReadInteger("Geral", "DiasLog", 30);
  Geral.Demonstracao = ini.ReadBool("Geral", "Demonstracao", false);
  Geral.BackupGeral = ini.ReadInteger("Geral", "BackupGeral", 0);
  Geral.PathBoletos = ComBarraInvertida(ini.ReadString("Geral", "PathBoletos", ""));
  Geral.MontarLote = ini.ReadInteger("Geral", "MontarLote", 1);
  Geral.DiasVer = ini.ReadInteger("Geral", "DiasVer", 3);
  Geral.NumCert = ini.ReadString("Certificado", "NumSerie", "");
  Geral.DtVenctoCert = ini.ReadString("Certificado", "DtVencto", "");
  Geral.DANFE = ini.ReadInteger("Geral", "DANFE", 0);
  Geral.TIPO_DANFE = ini.ReadInteger("Geral", "DANFE_TIPO", 0);

  // 3. The DANFE layout of the component's print-out.
  componente.TipoDANFE = TipoDANFEDoLayout(Geral.TIPO_DANFE);

  // 4. The component's state.
  componente.UF = UpperCase(Trim(WebService.UF));
  componente.UFCodigo = SiglaParaCodigoUF(componente.UF);

  // 5. The form of emission.
  const int formaIni = ini.ReadInteger("Geral", "FormaEmissao", 0);
  Geral.FormaEmissao = formaIni + 1;
  auto tipoEmissao = TTipoEmissaoNFE::New();
  componente.FormaEmissao = tipoEmissao->GetTipoEmissao(formaIni);
  // Form 3, stored as 2 in the file, depends on the state, so the value just assigned is replaced
  // by one chosen from UFCodigo, which must be set by then.
  if (Geral.FormaEmissao == 3) componente.FormaEmissao = tipoEmissao->GetFormaEmissao(componente.UFCodigo);

  // 6. The rest of [Geral] and the other sections.
  Geral.MotivoContingencia = ini.ReadString("Geral", "MotivoContingencia", "SEM CONEXAO COM A INTERNET");
  Geral.dhCont = LerDataCont(ini);
  Geral.DiasPendente = ini.ReadInteger("Geral", "DiasPendente", 7);
  // Seconds in the file, milliseconds in the timer: a value past what the timer holds is taken as
  // the longest one it does (the product would overflow).
  constexpr int kMaiorTempo = std::numeric_limits<int>::max() / 1000;
  // The limit is 2147483 seconds, whose product 2147483000 still fits an int; the usual 30 becomes
  // 30000. Clamping both ways protects negative values too.
  Geral.Tempo = std::clamp(ini.ReadInteger("Geral", "Tempo", 30), -kMaiorTempo, kMaiorTempo) * 1000;
  Geral.PathEntradaXML = ini.ReadString("Geral", "PastaEntradaXML", "");
  Geral.HrVerao = ini.ReadString("Geral", "HrVerao", "");
  Geral.Envio_por_usuario = ini.ReadBool("Geral", "Envio_por_usuario", false);
  Geral.INIBE_DUPL_IMPR = ini.ReadBool("DANFE", "INIBE_DUPL_IMPR", false);
  Geral.Canhoto = ini.ReadInteger("DANFE", "CANHOTO", 0);
  Geral.CanhotoResumo = ini.ReadInteger("DANFE", "CANHOTORESUMO", 0);
  Geral.ColorMenu = ini.ReadString("Geral", "ColorMenu", "");
  ImpressoraDANFE = Trim(ini.ReadString("Impressora", "DefaultDANFE", ""));
  // The index is worked out at load time and goes stale if printers are added or removed; the name
  // is kept even when nothing matches.
  IndiceImpressoraDANFE = PosicaoImpressora(ImpressoraDANFE);

  Parametros_NFS = TParametros_NFS{};
  Parametros_NFS.Habilitado = ini.ReadBool("NFS", "NFS_Habilitado", false);
  Parametros_NFS.IBGECidade = ini.ReadInteger("NFS", "NFS_CidadeIBGE", 0);
  Parametros_NFS.PathSchemaXML = ini.ReadString("NFS", "NFS_Path_SchemaXML", "");
  Parametros_NFS.PathEntrada = ComBarraInvertida(ini.ReadString("NFS", "NFS_Path_Entrada", ""));
  std::string pathNFSe = ComBarraInvertida(ini.ReadString("NFS", "NFS_PathNFSe", ""));
  // Keeps the two environments' files apart: "D:\nfse" in production gives
  // "D:\nfse\arqs_producao\", with "xml\" and "danfe\" beneath it.
  pathNFSe += WebService.Ambiente == 1 ? "arqs_producao\\" : "arqs_homologacao\\";
  Parametros_NFS.NFS_PathNFSe = pathNFSe;
  Parametros_NFS.PathXML = pathNFSe + "xml\\";
  Parametros_NFS.PathPDF = pathNFSe + "danfe\\";

  Servico = TServico{};
  try {
    Servico.Senha = SenhaBancoDeDados(ini);
  } catch (const std::exception&) {
    Servico.Senha.clear();  // the connection reports an unreadable password itself
  }
  Servico.Prefixo = ini.ReadString("SERVICES", "PREFIXO", "TARVO");
  Servico.Timer = ini.ReadInteger("SERVICES", "TIMER", 10) * 1000;
  // Only "SIM", in upper or lower case, turns the trace on; a missing key or other text leaves it
  // off.
  Servico.Trace = AnsiUpperCase(ini.ReadString("SERVICES", "TRACE", "NÃO")) == "SIM";
  Servico.Pasta_Erros = IncluirBarra(CaminhoLocal(ini.ReadString("SERVICES", "PASTA_ERROS", PastaPrograma() + "SERVICE_ERROS")));
  {
    std::error_code ec;
    // With the error code passed in, a folder that cannot be created does not throw, and loading
    // continues. An existing folder is not an error.
    std::filesystem::create_directories(Servico.Pasta_Erros, ec);
  }
  Servico.ServiceBanco = ini.ReadString("SERVICES", "SERVICEBANCO", "FirebirdServerDefaultInstance");
  Servico.DataBase = ini.ReadString("CONEXAO_BANCO", "HostName", "LOCALHOST") + ":" +
                     ini.ReadString("CONEXAO_BANCO", "DataBase", "C:\\Tarvo\\Tarvo.FDB");
}

}  // namespace tarvo
