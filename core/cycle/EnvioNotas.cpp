#include "core/cycle/EnvioNotas.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "core/cycle/ResumoCiclo.h"
#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/base/UserControl.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/PreparoEntrada.h"
#include "core/cycle/RetornoLote.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

constexpr int kMaximoNotas = 50;
constexpr double kMaximoKB = 500;
// A file younger than this may still be being written by the ERP.
constexpr auto kIdadeMinimaArquivo = std::chrono::seconds(2);
// The entry files a pass looks at in one go, in name order: twenty passes' notes.
constexpr std::size_t kJanelaVarredura = 20 * kMaximoNotas;
// The entry files stored under one transaction: each commit costs the engine a round of
// synchronous writes, and a group waits no longer than this for its commit.
constexpr int kArquivosPorGrupo = 50;
constexpr auto kDuracaoMaximaGrupo = std::chrono::milliseconds(200);

// What ends a pass wherever it meets the work, with its own error, the work being taken up
// again by the next pass: the database gone, or the certificate's token (failed or taken out,
// or the certificate nowhere to be found).
bool EncerraAPassagem(const std::exception& e) {
  return ErroDeConexaoPerdida(e) || dynamic_cast<const EZUReDFeExceptionDispositivo*>(&e) != nullptr;
}

// ------------------------------------------------------------------ over-use (656)

struct TSuspensao {
  std::optional<std::chrono::steady_clock::time_point> Ate;
  std::string Motivo;
};

TSuspensao& Suspensao() {
  static TSuspensao s;
  return s;
}

std::function<void(const std::string&)>& Aviso() {
  static std::function<void(const std::string&)> a;
  return a;
}

// The period a 656 answer asks for, in seconds; one hour when its reason names none.
long PeriodoSuspensao(const std::string& motivo) {
  static const std::regex periodo(R"((\d+)\s*(hora|minuto|segundo))", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(motivo, m, periodo)) return 3600;
  const long n = std::stol(m[1].str());
  const std::string unidade = LowerCase(m[2].str());
  if (unidade == "hora") return n * 3600;
  if (unidade == "minuto") return n * 60;
  return n;
}

void ProcessarMensagens() { QCoreApplication::processEvents(); }

// ------------------------------------------------------------------ helpers

nfe::TRAVuZEv& ComponenteNFe() {
  if (!dmNfe || !DmDao || !DmView) throw EZUReException("Módulos de dados não criados");
  return dmNfe->RAVuZEv();
}

bool EmissaoComChamadas(TZUReTipoEmissao forma) {
  return forma == TZUReTipoEmissao::teNormal || forma == TZUReTipoEmissao::teSVCAN ||
         forma == TZUReTipoEmissao::teSVCRS;
}

QVariant Texto(const std::string& s) { return QVariant(ParaQString(s)); }

// The batches sent whose result has not come yet: their notes wait for it.
// The statements a pass runs every time go through TComando: inside a transaction they are
// prepared once and kept (preparing costs the engine more than most executions).
std::set<std::int64_t> LotesAguardandoResultado() {
  std::string sql = "SELECT ALOTE FROM LOTE WHERE NREC IS NOT NULL AND NREC <> '' AND PROTOCOLO_DH IS NULL AND "
                    "TARVO_DH IS NULL AND TPAMB = :TPAMB";
  if (Geral.Envio_por_usuario) sql += " AND USULOGIN = :USULOGIN";
  TComando comando(DmConnect->dbxConexao, sql);
  QSqlQuery& q = comando.Query();
  q.bindValue(":TPAMB", AmbienteNFe());
  if (Geral.Envio_por_usuario) q.bindValue(":USULOGIN", ParaQString(LoginUsuarioAtivo()));
  comando.Executar();
  std::set<std::int64_t> lotes;
  while (q.next()) lotes.insert(q.value(0).toLongLong());
  return lotes;
}

struct TPendente {
  int Modelo = 0;
  std::string Chave;
  std::string Recibo;  // the batch the note was last sent in; empty when never sent
  std::size_t Tamanho = 0;
};

// Every pass asks this of a table holding years of notes, so the engine must reach the few
// pending ones through the indexes of the protocol and the entry date. Ordered by a plain
// NUMERO it would rather walk the unique index of the number over every note of the
// environment, and by the bare TPAMB it would add the index of the environment's situation,
// whose first column matches them all: hence the "+ 0", which keeps the values and stops
// either index being chosen. The order is the unique index's, which the walk gave.
std::string SqlPendentes(bool comTexto) {
  std::string sql = std::string("SELECT ID, MODELO, CHNFE, NREC, OCTET_LENGTH(FILE_REC) AS TAMANHO") +
                    (comTexto ? ", FILE_REC" : "") +
                    " FROM NOTA WHERE (NPROT IS NULL OR NPROT = '') AND (NPROTCAN IS NULL OR NPROTCAN = '') AND "
                    // The MDF-e (58) goes by a step of its own.
                    "ENV_REC = 'E' AND TPAMB + 0 = :TPAMB AND MODELO NOT IN (58, 999) AND DTENTRADA >= :DTLIMITE AND "
                    // A note the authority rejected waits for a new version from the ERP; one
                    // it did not know (217) is sent again.
                    "(STSCOD IS NULL OR STSCOD <> 21 OR CSTAT = 217)";
  if (Geral.Envio_por_usuario) sql += " AND USULOGIN = :USULOGIN";
  return sql + " ORDER BY NUMERO + 0, CNPJ_EMITENTE, MODELO, SERIE";
}

std::vector<TPendente> NotasPendentes() {
  TComando comando(DmConnect->dbxConexao, SqlPendentes(false));
  QSqlQuery& q = comando.Query();
  q.bindValue(":TPAMB", AmbienteNFe());
  q.bindValue(":DTLIMITE", ParaQDate(DateOf(Now()) - Geral.DiasPendente));
  if (Geral.Envio_por_usuario) q.bindValue(":USULOGIN", ParaQString(LoginUsuarioAtivo()));
  comando.Executar();
  std::vector<TPendente> r;
  while (q.next()) {
    TPendente p;
    p.Modelo = q.value(1).toInt();
    p.Chave = DeQString(q.value(2).toString());
    p.Recibo = Trim(DeQString(q.value(3).toString()));
    p.Tamanho = static_cast<std::size_t>(q.value(4).toLongLong());
    r.push_back(std::move(p));
  }
  return r;
}

// A statement that finds its notes by key also names their environment: as "TPAMB + 0", which
// keeps the value and stops the engine joining the index of the environment's situation, whose
// first column matches every note the environment keeps, to the key's own: every run would walk
// that whole range (every note ever stored in the environment) for the few rows of the key.

// The stored texts of the notes of a batch: those expected to go read in one statement
// beforehand, any other through a statement of its own.
class TTextosDasNotas {
public:
  // Reads the texts of these notes at once.
  void Antecipar(const std::vector<std::string>& chaves) {
    if (chaves.empty()) return;
    std::string marcas;
    for (std::size_t i = 0; i < chaves.size(); ++i) marcas += i == 0 ? "?" : ", ?";
    TComando comando(DmConnect->dbxConexao,
                     "SELECT CHNFE, FILE_REC FROM NOTA WHERE ENV_REC = 'E' AND TPAMB + 0 = ? AND CHNFE IN (" + marcas + ")");
    QSqlQuery& q = comando.Query();
    int p = 0;
    q.bindValue(p++, AmbienteNFe());
    for (const std::string& chave : chaves) q.bindValue(p++, ParaQString(chave));
    comando.Executar();
    while (q.next()) FLidos.emplace(DeQString(q.value(0).toString()), DeQString(q.value(1).toString()));
  }
  std::string Texto(const std::string& chave) {
    if (const auto lido = FLidos.find(chave); lido != FLidos.end()) {
      std::string texto = std::move(lido->second);
      FLidos.erase(lido);
      return texto;
    }
    TComando comando(DmConnect->dbxConexao,
                     "SELECT FILE_REC FROM NOTA WHERE CHNFE = :CHNFE AND ENV_REC = 'E' AND TPAMB + 0 = :TPAMB");
    QSqlQuery& q = comando.Query();
    q.bindValue(":CHNFE", ParaQString(chave));
    q.bindValue(":TPAMB", AmbienteNFe());
    comando.Executar();
    return q.next() ? DeQString(q.value(0).toString()) : std::string();
  }

private:
  std::map<std::string, std::string> FLidos;
};

// The notes a pass stored, as they were prepared (read, signed, validated): the pass's batch is
// packed from them, not from reading each stored text a second time, when the row still holds
// the very text the note was stored with; any other row is read as it is. Kept for one pass.
class TNotasGuardadasNaPassagem {
public:
  // The note, just stored, leaves the list: as read from its stored text, it is its signed text
  // (written again only when its model changes) and has no file of its own.
  void Guardar(nfe::TNotasFiscais& notas, int indice) {
    std::unique_ptr<nfe::NotaFiscal> nota = notas.Extract(indice);
    nota->SetXMLOriginal(nota->XMLOriginal());
    nota->SetNomeArq("");
    const std::string chave = nota->NumID();
    FNotas[chave] = std::move(nota);
  }
  // The note of that key stored with exactly this text; none otherwise (the one kept is
  // forgotten all the same).
  std::unique_ptr<nfe::NotaFiscal> Tomar(const std::string& chave, const std::string& texto) {
    const auto n = FNotas.find(chave);
    if (n == FNotas.end()) return nullptr;
    std::unique_ptr<nfe::NotaFiscal> nota = std::move(n->second);
    FNotas.erase(n);
    if (nota->XMLOriginal() != texto) return nullptr;
    return nota;
  }
  void Esquecer() { FNotas.clear(); }

private:
  std::map<std::string, std::unique_ptr<nfe::NotaFiscal>> FNotas;
};

TNotasGuardadasNaPassagem& NotasGuardadasNaPassagem() {
  static TNotasGuardadasNaPassagem notas;
  return notas;
}

// ------------------------------------------------------------------ emission time

int MinutosDoFuso(const std::string& fuso, TDateTime momento, const std::string& uf) {
  if (fuso == "Z") return TimeZoneParaMinutos(TimeZoneDoSistema(momento));
  if (fuso.empty()) return TimeZoneParaMinutos(GetUTC(uf, momento));
  return TimeZoneParaMinutos(fuso);
}

// Puts the note's emission (and exit) right against the server's clock; true when changed.
// The instants are compared, whatever the offsets of the note and of the machine.
bool AcertarHorario(nfe::TNFe& nfe, TDateTime servidor, TDateTime horaServidor, const std::string& uf) {
  bool alterado = false;
  nfe::TIde& ide = nfe.Ide;
  const double minutoDia = 1.0 / 1440;
  const int fusoNota = MinutosDoFuso(ide.dEmiFuso, ide.dEmi, uf);
  const int fusoMaquina = TimeZoneParaMinutos(TimeZoneDoSistema(servidor));
  const TDateTime servidorUTC = servidor - fusoMaquina * minutoDia;
  const TDateTime notaUTC = ide.dEmi - fusoNota * minutoDia;
  if (std::fabs(notaUTC - servidorUTC) / minutoDia > 5.0) {
    ide.dEmi = ide.dEmiFuso == "Z" ? servidor : servidorUTC + fusoNota * minutoDia;
    // Whole seconds, as the document writes them.
    ide.dEmi = std::round(ide.dEmi * 86400.0) / 86400.0;
    alterado = true;
  }
  if (ide.dSaiEnt > 0) {
    if (ide.dEmi > ide.dSaiEnt) {
      ide.dSaiEnt = ide.dEmi;
      ide.dSaiEntFuso = ide.dEmiFuso;
      alterado = true;
    }
    if (ide.hSaiEnt > 0 && TimeOf(horaServidor) > TimeOf(ide.hSaiEnt)) {
      ide.hSaiEnt = TimeOf(horaServidor);
      alterado = true;
    }
  }
  return alterado;
}

// ------------------------------------------------------------------ entry files

// A file's size and time of change, as one stat call gives them (through a link, as the
// listing sees it).
struct TEstadoArquivo {
  std::uintmax_t Tamanho = 0;
  timespec Alterado{};
  bool Pasta = false;
};

std::optional<TEstadoArquivo> EstadoDoArquivo(const fs::path& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return std::nullopt;
  return TEstadoArquivo{static_cast<std::uintmax_t>(st.st_size), st.st_mtim, S_ISDIR(st.st_mode)};
}

struct TArquivoEntrada {
  fs::path Caminho;
  std::uintmax_t Tamanho = 0;
  timespec Alterado{};
};

// An entry file's name: of extension ".xml" in any case of its ASCII letters (a name that is
// all extension, as ".xml", has none).
bool NomeDeArquivoDeEntrada(std::string_view nome) { return nome.size() > 4 && EndsText(".xml", nome); }

std::atomic<std::size_t>& JanelaDaVarreduraDefinida() {
  static std::atomic<std::size_t> janela{0};
  return janela;
}

}  // namespace

void DefinirJanelaDaVarredura(std::size_t janela) { JanelaDaVarreduraDefinida() = janela; }

namespace {

std::size_t JanelaDaVarredura() {
  const std::size_t definida = JanelaDaVarreduraDefinida().load();
  return definida > 0 ? definida : kJanelaVarredura;
}

// The entry folder as a pass sees it: the names of its entry files in name order, each looked at
// for its kind, size and time (one stat call) only when the pass comes near it, a window of them
// at a time. Every pass lists the folder again, with the files the passes before left waiting;
// those behind the window cost it their names alone, so a pass over a long backlog costs what it
// takes, not what waits.
class TListagemEntrada {
public:
  explicit TListagemEntrada(const std::string& pasta) : FPasta(pasta) {
    TMedirEtapa medida(TEtapaMedida::emVarredura);
    std::unique_ptr<DIR, int (*)(DIR*)> diretorio(::opendir(FPasta.c_str()), ::closedir);
    if (!diretorio) return;
    while (const dirent* entrada = ::readdir(diretorio.get()))
      if (NomeDeArquivoDeEntrada(entrada->d_name)) FNomes.emplace_back(entrada->d_name);
  }

  // The folder's next entry files in name order (folders and files gone left out), from the next
  // window of names that holds any; empty once every name was seen.
  std::vector<TArquivoEntrada> Proximos() {
    TMedirEtapa medida(TEtapaMedida::emVarredura);
    std::vector<TArquivoEntrada> r;
    while (r.empty() && FVistos < FNomes.size()) {
      Ordenar(FVistos + JanelaDaVarredura());
      for (; FVistos < FOrdenados; ++FVistos) {
        fs::path caminho = FPasta / FNomes[FVistos];
        const std::optional<TEstadoArquivo> estado = EstadoDoArquivo(caminho);
        if (!estado || estado->Pasta) {
          ++FDeixados;
          continue;
        }
        r.push_back({std::move(caminho), estado->Tamanho, estado->Alterado});
      }
    }
    return r;
  }

  // The entry files of the folder as far as it is known: the names not looked at yet count.
  std::size_t Quantidade() const { return FNomes.size() - FDeixados; }

private:
  // Puts the first n names in order; the rest stay as they are, each after them.
  void Ordenar(std::size_t n) {
    n = std::min(n, FNomes.size());
    if (n <= FOrdenados) return;
    const auto inicio = FNomes.begin() + static_cast<std::ptrdiff_t>(FOrdenados);
    const auto fim = FNomes.begin() + static_cast<std::ptrdiff_t>(n);
    if (fim != FNomes.end()) std::nth_element(inicio, fim, FNomes.end());
    std::sort(inicio, fim);
    FOrdenados = n;
  }

  fs::path FPasta;
  std::vector<std::string> FNomes;
  std::size_t FOrdenados = 0;  // the names before this one are in order
  std::size_t FVistos = 0;     // the names before this one were looked at
  std::size_t FDeixados = 0;   // of those, the folders and the files gone
};

// Still being written: its size or time moved since the listing, or it is too young.
bool ArquivoEmGravacao(const TArquivoEntrada& a) {
  TMedirEtapa medida(TEtapaMedida::emVarredura);
  const std::optional<TEstadoArquivo> estado = EstadoDoArquivo(a.Caminho);
  if (!estado) return true;
  if (estado->Tamanho != a.Tamanho || estado->Alterado.tv_sec != a.Alterado.tv_sec ||
      estado->Alterado.tv_nsec != a.Alterado.tv_nsec)
    return true;
  timespec agora{};
  ::clock_gettime(CLOCK_REALTIME, &agora);
  const auto idade = std::chrono::seconds(agora.tv_sec - estado->Alterado.tv_sec) +
                     std::chrono::nanoseconds(agora.tv_nsec - estado->Alterado.tv_nsec);
  return idade < kIdadeMinimaArquivo;
}

class ERecusaArquivo : public EZUReException {
public:
  using EZUReException::EZUReException;
};

}  // namespace

std::string UmaLinha(std::string texto) {
  for (char& ch : texto)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return Trim(texto);
}

std::string ArquivarEmErros(const std::string& caminho, const std::string& pastaErros, const std::string& motivo) {
  const fs::path arquivo(caminho);
  const fs::path pasta(pastaErros);
  std::error_code ec;
  fs::create_directories(pasta, ec);
  fs::path destino = pasta / arquivo.filename();
  for (int n = 2; fs::exists(destino, ec); ++n)
    destino = pasta / (arquivo.stem().string() + "_" + std::to_string(n) + arquivo.extension().string());
  fs::rename(arquivo, destino, ec);
  if (ec) {
    fs::copy_file(arquivo, destino, ec);
    if (!ec) fs::remove(arquivo, ec);
  }
  GravarLinhaArquivo(FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) + " | " + arquivo.filename().string() + " | " +
                         UmaLinha(motivo),
                     (pasta / "ListaDeErros.txt").string());
  return destino.string();
}

void MoverParaErrosEntrada(const std::string& caminho, const std::string& motivo) {
  const std::string destino = ArquivarEmErros(caminho, PastaErrosEntrada(), motivo);
  GravarLog(2, "Arquivo movido para " + destino + ": " + UmaLinha(motivo));
  ContarNoCiclo(TContagemCiclo::ccLida);
  ContarNoCiclo(TContagemCiclo::ccRecusado);
  AvisarNoCiclo("2. ERRO: " + motivo);
}

namespace {

// A note that could not go out or be consulted waits for the next pass: its history says why,
// in a row of the status it keeps. The same reason again adds no row, so that a long outage of
// the authority leaves one row, and a new reason another. A history that cannot be written
// costs the pass nothing: the log has it.
void RegistrarEspera(const std::string& chave, const std::string& motivo) {
  try {
    if (Nota_Open(chave)) {
      TRowSet& nota = DmDao->cdsNota;
      TRowSet& historico = DmDao->cdsNotaLog;
      const int status = nota.FieldByName("STSCOD").AsInteger();
      const std::string texto = Utf8Substr(UmaLinha(motivo), 0, 200);
      if (!historico.Active()) historico.Open();
      bool repetido = false;
      if (!historico.IsEmpty()) {
        historico.Last();
        repetido = historico.FieldByName("STSCOD").AsInteger() == status &&
                   historico.FieldByName("COMPLEMENTO").AsString() == texto;
      }
      if (!repetido) {
        TTransacaoLocal t(DmConnect->dbxConexao);
        RegistrarLogNota(status, texto, 0);
        // The history is applied with its note.
        AplicarOuErro(nota);
        t.Confirmar();
      }
    }
  } catch (const std::exception& e) {
    if (EncerraAPassagem(e)) {
      Nota_Close();
      throw;
    }
    GravarLog(2, "Histórico da espera não registrado: " + chave + " -> " + e.what());
  }
  Nota_Close();
}

void MoverParaErros(const fs::path& arquivo, const std::string& motivo) { MoverParaErrosEntrada(arquivo.string(), motivo); }

// The ERP learns of a refused file by a status-21 line for its note, unless a note of that
// number is already settled or on its way (its own line stays).
void RetornoDoArquivoRecusado(const nfe::NotaFiscal& n, const std::string& motivo) {
  const std::string chave = n.NumID();
  if (chave.size() != 44) return;
  const nfe::TNFe& nfe = n.NFe();
  if (Nota_Open(chave)) {
    TRowSet& nota = DmDao->cdsNota;
    const bool resolvida = !nota.FieldByName("NPROT").AsString().empty() ||
                           !nota.FieldByName("NPROTCAN").AsString().empty() ||
                           !Trim(nota.FieldByName("NREC").AsString()).empty();
    if (!resolvida && nota.FieldByName("ENV_REC").AsString() == "E") {
      TTransacaoLocal t(DmConnect->dbxConexao);
      Save_Log(21, Utf8Substr(UmaLinha(motivo), 0, 255), 0);
      if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
      t.Confirmar();
    }
    Nota_Close();
    return;
  }
  Nota_Close();
  if (nfe.Emit.CNPJCPF != Emitente.CNPJCPF) return;
  TDadosRetorno d;
  const int tpAmb = nfe.Ide.tpAmb == TZUReTipoAmbiente::taProducao ? 1 : 2;
  d.TPAMB = std::to_string(tpAmb);
  d.CNPJ_EMITENTE = nfe.Emit.CNPJCPF;
  d.SERIE = std::to_string(nfe.Ide.serie);
  d.NUMERO = std::to_string(nfe.Ide.nNF);
  d.CHNFE = chave;
  d.CNPJ_DESTINATARIO = nfe.Dest.CNPJCPF;
  d.EMISSAO = nfe.Ide.dEmi;
  d.Status = 21;
  const std::string pasta = PastaRetorno(tpAmb);
  if (pasta.empty()) return;
  std::error_code ec;
  fs::create_directories(pasta, ec);
  const std::string arquivo = pasta + NomeArquivoRetorno(d);
  const std::string linha = LinhaArquivoRetorno(d);
  DmConnect->dbxConexao.AposTransacao([arquivo, linha] {
    try {
      GravarArquivoDuravel(arquivo, linha);
    } catch (const std::exception& e) {
      GravarLog(2, std::string("Retorno do arquivo recusado não gravado: ") + e.what());
    }
  });
}

// The entry files of a pass are stored in groups sharing one transaction, each file under a
// savepoint of its own; what a file leaves outside the database (its removal, its move to the
// errors folder, its return line) follows the group's commit, so that a crash before it leaves
// every file of the group in the entry folder and nothing of it stored.
class TGrupoEntrada {
public:
  // Opens the group's transaction unless one is open; the settling the pass before left open
  // (TEnvioELiquidacao) is taken over and committed with the group.
  void Abrir() {
    if (FTransacao) return;
    FTransacao.emplace(TTransacaoGlobal::TAssumirDeixada{});
    FInicio = std::chrono::steady_clock::now();
    FArquivos = 0;
  }
  void ArquivoVisto() { ++FArquivos; }
  bool Cheio() const {
    return FTransacao && (FArquivos >= kArquivosPorGrupo || std::chrono::steady_clock::now() - FInicio >= kDuracaoMaximaGrupo);
  }
  // Commits; the work that follows it (return lines, archive copies, then the files' removal
  // and moves) runs in the order it was given.
  void Confirmar() {
    if (!FTransacao) return;
    GravarLog(2, "Grupo de " + std::to_string(FArquivos) + " arquivos: commit");
    FTransacao->Commit();
    FTransacao.reset();
  }

private:
  std::optional<TTransacaoGlobal> FTransacao;
  std::chrono::steady_clock::time_point FInicio;
  int FArquivos = 0;
};

// The last group of a pass that sends its batch stays open through the batch's building: the
// batch's record and its notes' batch number join the group's commit, made right before the
// request goes (SendSefaz), so that a crash before it leaves the group's files in the entry
// folder and nothing of them stored, and one after it leaves each note marked as sent in that
// batch. Set while the pass builds its batch.
TGrupoEntrada*& GrupoLevadoAoLote() {
  static TGrupoEntrada* grupo = nullptr;
  return grupo;
}

// Work on an entry file that must wait for its group's commit; at once outside a transaction.
void AposOGrupo(std::function<void()> acao) {
  DmConnect->dbxConexao.AposTransacao([acao = std::move(acao)] {
    try {
      acao();
    } catch (const std::exception& e) {
      GravarLog(1, std::string("Arquivo de entrada não tratado após o commit: ") + e.what());
    }
  });
}

void MoverParaErrosAposOGrupo(const fs::path& arquivo, const std::string& motivo) {
  AposOGrupo([arquivo, motivo] { MoverParaErros(arquivo, motivo); });
}

// A stored note's file goes once its group committed.
void RemoverAposOGrupo(const fs::path& arquivo) {
  AposOGrupo([arquivo] {
    TMedirEtapa medida(TEtapaMedida::emArquivos);
    std::error_code ec;
    fs::remove(arquivo, ec);
    if (ec) GravarLog(2, "Arquivo não removido: " + arquivo.string() + " -> " + ec.message());
  });
}

enum class TResultadoArquivo { raGravado, raDeixado, raLimite };

struct TCargaPasso {
  int Modelo = 0;
  int Quantidade = 0;
  double KB = 0;
  // The pass takes no note more: the files that follow wait for the next pass.
  bool Completa() const { return Quantidade >= kMaximoNotas || Modelo == 65; }
};

std::string ValorObsCont(const nfe::TNFe& nfe, const std::string& campo) {
  std::string valor;
  for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i) {
    const auto& o = *nfe.InfAdic.obsCont.Items(i);
    if (UpperCase(Trim(o.xCampo)) == campo) valor = Trim(o.xTexto);
  }
  return valor;
}

// Where a file of the pass is prepared: ahead, by the preparers (the file's index in the pass),
// or, without them, by the scan itself.
struct TOrigemPreparo {
  const TConferenciaEntrada& Conferencia;
  TPreparadoresEntrada* Preparadores = nullptr;
  std::size_t Indice = 0;
};

// The scan's own list takes the file's notes: prepared ahead by a preparer's component, they
// join it as they are; otherwise the file is prepared here, into it.
TPreparoEntrada PreparoNaLista(const TArquivoEntrada& arquivo, const TOrigemPreparo& origem) {
  nfe::TNotasFiscais& notas = ComponenteNFe().NotasFiscais();
  notas.Clear();
  std::optional<TPreparoEntrada> preparado;
  if (origem.Preparadores) preparado = origem.Preparadores->Obter(origem.Indice);
  if (!preparado) {
    TPreparoEntrada p;
    PrepararEntrada(notas, arquivo.Caminho.string(), arquivo.Tamanho, origem.Conferencia, p);
    return p;
  }
  TPreparoEntrada p = std::move(*preparado);
  if (p.Notas) {
    for (int i = 0; i < p.Notas->Count(); ++i) notas.Add()->Assumir(*p.Notas->Items(i));
    p.Notas.reset();
  }
  return p;
}

TResultadoArquivo ProcessarArquivo(const TArquivoEntrada& arquivo, TCargaPasso& carga, TGrupoEntrada& grupo,
                                   const TOrigemPreparo& origem) {
  using TEtapa = TPreparoEntrada::TEtapa;
  nfe::TRAVuZEv& c = ComponenteNFe();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  const std::string caminho = arquivo.Caminho.string();
  notas.Clear();
  GravarLog(2, "Carregando arquivo: " + caminho);
  if (arquivo.Tamanho == 0) {
    MoverParaErrosAposOGrupo(arquivo.Caminho, "Arquivo: " + caminho + "\rArquivo vazio");
    return TResultadoArquivo::raDeixado;
  }
  const TPreparoEntrada preparo = PreparoNaLista(arquivo, origem);
  if (preparo.Inesperado) std::rethrow_exception(preparo.Inesperado);
  if (preparo.Parou == TEtapa::epCarga) {
    notas.Clear();
    MoverParaErrosAposOGrupo(arquivo.Caminho, "Arquivo: " + caminho + "\r" + preparo.Erro);
    return TResultadoArquivo::raDeixado;
  }
  nfe::NotaFiscal& n = *notas.Items(0);
  nfe::TNFe& nfe = n.NFe();
  const std::string email = Trim(nfe.Dest.Email);
  const std::string emailFinanceiro = ValorObsCont(nfe, "EMAILFINANCEIRO");
  const std::string emailTransporte = ValorObsCont(nfe, "EMAILTRANSPORTE");
  const std::string impressora = ValorObsCont(nfe, "IMPRESSORA");

  auto recusar = [&](const std::string& motivo, bool retorno = true) {
    if (retorno) {
      try {
        RetornoDoArquivoRecusado(n, motivo);
      } catch (const std::exception& e) {
        GravarLog(2, std::string("Retorno do arquivo recusado não gravado: ") + e.what());
      }
    }
    notas.Clear();
    MoverParaErrosAposOGrupo(arquivo.Caminho, motivo);
    return TResultadoArquivo::raDeixado;
  };

  if (const std::string motivo = MotivoDaConferencia(nfe, origem.Conferencia, caminho); !motivo.empty())
    return recusar(motivo);
  if (carga.Modelo != 0 && nfe.Ide.modelo != carga.Modelo) {
    notas.Clear();
    return TResultadoArquivo::raDeixado;
  }

  if (preparo.Parou == TEtapa::epAssinatura)
    return recusar("Arquivo: " + caminho + "\rAssinatura digital inválida\r" + n.ErroValidacao());
  GravarLog(2, "Assinar");
  if (preparo.Parou == TEtapa::epAssinar) return recusar("Arquivo: " + caminho + "\rErro ao assinar: " + preparo.Erro);
  if (Geral.AccountLog > 0) GravarLog(2, n.XMLOriginal());
  GravarLog(2, "Validar");
  if (preparo.Parou == TEtapa::epValidar) {
    GravarLog(2, "Exception: " + preparo.Erro);
    GravarLog(2, "Erro: " + n.ErroValidacao());
    GravarLog(2, "Erro Completo: " + n.ErroValidacaoCompleto());
    const std::string detalhe = n.ErroValidacaoCompleto().empty() ? preparo.Erro : n.ErroValidacaoCompleto();
    return recusar("Arquivo: " + caminho + "\r" + detalhe);
  }
  GravarLog(2, "Regras de negócio");
  if (preparo.Parou == TEtapa::epRegras) {
    GravarLog(2, "Regras de negócio: " + preparo.Erro);
    return recusar("Arquivo: " + caminho + "\r" + preparo.Erro);
  }
  if (!Trim(n.Alertas()).empty()) GravarLog(2, "Alertas: " + n.Alertas());
  if (preparo.Parou != TEtapa::epPronto) throw EZUReException("Arquivo: " + caminho + "\rPreparo do arquivo incompleto");

  GravarLog(2, "Salvar arquivo em variavel de memoria");
  const double kb = static_cast<double>(n.XMLOriginal().size()) / 1024.0;
  if (kb > kMaximoKB)
    return recusar("Arquivo: " + caminho + "\rNF-e assinada com mais de 500 KB (" + FormatFloatFixed(kb, 1) + " KB)");
  if (carga.KB + kb > kMaximoKB) return TResultadoArquivo::raLimite;

  const std::string chave = n.NumID();
  bool removido = false, gravada = false;
  GravarLog(2, "Nota_Open -> CHAVE: " + chave);
  const bool achou = Nota_Open(chave);
  TRowSet& nota = DmDao->cdsNota;
  if (achou && (!nota.FieldByName("NPROT").AsString().empty() || !nota.FieldByName("NPROTCAN").AsString().empty())) {
    const std::string guardada = nota.FieldByName("CHNFE").AsString();
    Nota_Close();
    if (guardada != chave)
      return recusar("Arquivo: " + caminho + "\rNúmero " + std::to_string(nfe.Ide.nNF) + " já autorizado com outra chave: " +
                         guardada,
                     false);
    GravarLog(2, "Nota já autorizada, arquivo removido: " + caminho);
  } else {
    // A new version under another key of a note sent whose answer did not come waits until
    // the authority was asked about the one sent: that one may be authorised already. A new
    // version of a rejected note has not been sent: the batch of the old one is not its.
    if (achou && nota.FieldByName("CHNFE").AsString() != chave && !Trim(nota.FieldByName("NREC").AsString()).empty()) {
      const bool rejeitada = nota.FieldByName("STSCOD").AsInteger() == 21 && nota.FieldByName("CSTAT").AsInteger() != 217;
      if (!rejeitada) {
        const std::string enviada = nota.FieldByName("CHNFE").AsString();
        Nota_Close();
        notas.Clear();
        AvisarNoCiclo("Arquivo: " + caminho + "\rNova versão aguarda a consulta da NF-e enviada " + enviada);
        return TResultadoArquivo::raDeixado;
      }
      nota.Edit();
      nota.FieldByName("NREC").Clear();
    }
    if (!Nota_Gravar(DocumentoDaNFe(n), 10, email, nfe.Ide.modelo, 0, emailTransporte, emailFinanceiro, impressora)) {
      Nota_Close();
      throw EZUReException("Erro ao salvar CHAVE: " + chave);
    }
    gravada = true;
    if (Geral.FormaEmissao == 2) {
      // On security paper the DANFE is printed as its note is stored: the note's group ends
      // with it.
      RemoverAposOGrupo(arquivo.Caminho);
      removido = true;
      grupo.Confirmar();
      try {
        PrintDANFE(false, false, impressora, false);
      } catch (const std::exception& e) {
        GravarLog(2, "DANFE não impresso: " + chave + " -> " + e.what());
        AvisarNoCiclo(std::string("DANFE não impresso: ") + e.what());
      }
    }
    Nota_Close();
  }
  ++carga.Quantidade;
  carga.KB += kb;
  if (carga.Modelo == 0) carga.Modelo = nfe.Ide.modelo;
  if (!removido) RemoverAposOGrupo(arquivo.Caminho);
  if (gravada) NotasGuardadasNaPassagem().Guardar(notas, 0);
  return TResultadoArquivo::raGravado;
}

// A file whose storing failed is undone to its savepoint, and goes to the errors folder with
// its reason and a status-21 line, once the group committed; the group goes on. When the undo
// itself fails (the connection is gone) the error escapes and the whole group is rolled back.
TResultadoArquivo RecusarArquivoDoGrupo(const TArquivoEntrada& arquivo, TPontoDeSalvamento& ponto, const std::exception& e) {
  const std::string motivo = "Arquivo: " + arquivo.Caminho.string() + "\r" + e.what();
  Nota_Close();
  ponto.Desfazer();
  nfe::TNotasFiscais& notas = ComponenteNFe().NotasFiscais();
  if (notas.Count() > 0) {
    try {
      RetornoDoArquivoRecusado(*notas.Items(0), motivo);
    } catch (const std::exception& r) {
      GravarLog(2, std::string("Retorno do arquivo recusado não gravado: ") + r.what());
      Nota_Close();
    }
  }
  notas.Clear();
  MoverParaErrosAposOGrupo(arquivo.Caminho, motivo);
  return TResultadoArquivo::raDeixado;
}

// A lock or update conflict with another transaction (the ERP's, on the note's row) is not a
// refusal: the file is undone to its savepoint and tried again after a pause, inside the same
// group (read committed, it then sees what the other transaction committed); after the last
// attempt it stays in the entry folder for the next pass.
// A file prepared ahead is taken by the first attempt; the next ones prepare it again.
TResultadoArquivo ProcessarArquivoNoGrupo(const TArquivoEntrada& arquivo, TCargaPasso& carga, TGrupoEntrada& grupo,
                                          const TOrigemPreparo& origem) {
  // A file still being written waits for a later pass without the group's transaction or a
  // savepoint: a backlog of them costs the pass no statement.
  if (ArquivoEmGravacao(arquivo)) {
    GravarLog(2, "Arquivo em gravação, fica para a próxima passagem: " + arquivo.Caminho.string());
    return TResultadoArquivo::raDeixado;
  }
  // A full pass takes no file more, and neither reads it nor opens a savepoint for it: the next
  // pass takes it as the preparers have it ready, not prepared a second time.
  if (carga.Completa()) return TResultadoArquivo::raLimite;
  for (int tentativa = 1;; ++tentativa) {
    grupo.Abrir();
    TPontoDeSalvamento ponto(DmConnect->dbxConexao, "ARQUIVO_ENTRADA");
    try {
      return ProcessarArquivo(arquivo, carga, grupo,
                              tentativa == 1 ? origem : TOrigemPreparo{origem.Conferencia});
    } catch (const EZUReDFeExceptionDispositivo&) {
      // No fault of the file (the certificate's token failed or is away): nothing of it is
      // stored, it stays in the entry folder, and the pass ends.
      Nota_Close();
      ponto.Desfazer();
      ComponenteNFe().NotasFiscais().Clear();
      throw;
    } catch (const std::exception& e) {
      if (!ErroDeConflito(e)) return RecusarArquivoDoGrupo(arquivo, ponto, e);
      Nota_Close();
      ponto.Desfazer();
      ComponenteNFe().NotasFiscais().Clear();
      if (tentativa >= kTentativasConflito) {
        GravarLog(1, "Conflito com outra transação, o arquivo fica para a próxima passagem: " + arquivo.Caminho.string() +
                         " -> " + e.what());
        return TResultadoArquivo::raDeixado;
      }
      GravarLog(1, "Conflito com outra transação (tentativa " + std::to_string(tentativa) + " de " +
                       std::to_string(kTentativasConflito) + "), nova tentativa: " + arquivo.Caminho.string() + " -> " +
                       e.what());
    }
    PausarAposConflito(tentativa);
  }
}

// The preparers a pass stopped at a load limit left working on the files of the next.
std::unique_ptr<TPreparadoresEntrada>& PreparadoresDaPassagemSeguinte() {
  static std::unique_ptr<TPreparadoresEntrada> preparadores;
  return preparadores;
}

// Set from a cycle's start until a pass ends normally: the pass then starts on a new attachment.
bool& RenovacaoPendente() {
  static bool pendente = true;
  return pendente;
}

// A cycle starts on a new attachment of the main connection, and so does the pass after one
// that failed: one the server dropped (a restart, the network) does not fail every later
// cycle, and nothing learnt of the database through the old attachment is carried into the
// cycle. The passes that follow one another at once within a cycle keep it: an attachment
// costs the embedded engine its character-set libraries loaded and its memory pools made and
// freed, about a tenth of the processor time of a note when each pass of 50 renewed it.
// Never inside a transaction: its work would be lost. A second attachment is held across the
// change: the embedded engine closes a database when its last attachment goes and may still
// be closing it when the next arrives.
void RenovarConexaoPrincipal() {
  TConexao& conexao = DmConnect->dbxConexao;
  if (conexao.EmTransacao()) return;
  TConexao ponte("RenovarConexaoPrincipal");
  ponte.DataBase = conexao.DataBase;
  ponte.UserName = conexao.UserName;
  ponte.Password = conexao.Password;
  try {
    ponte.Abrir();
  } catch (const std::exception& e) {
    // The server may be away just now: the main connection then reports it itself.
    GravarLog(2, std::string("Conexão de passagem não aberta: ") + e.what());
  }
  conexao.Fechar();
  conexao.Abrir();
}

// Asks for the result of every batch sent whose receipt came and whose result did not; the
// status handler stores the answers.
void AcompanharLotes() {
  GravarLog(2, "verifica exisitencia de Lotes em processamento");
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  std::string sql = "SELECT ALOTE, NREC FROM LOTE WHERE NREC IS NOT NULL AND NREC <> '' AND PROTOCOLO_DH IS NULL AND "
                    "TARVO_DH IS NULL AND TPAMB = :TPAMB";
  if (Geral.Envio_por_usuario) sql += " AND USULOGIN = :USULOGIN";
  // Sorted after the filter: ordered by the bare key the engine walks every batch ever sent.
  PrepararOuErro(q, sql + " ORDER BY ALOTE + 0");
  q.bindValue(":TPAMB", AmbienteNFe());
  if (Geral.Envio_por_usuario) q.bindValue(":USULOGIN", ParaQString(LoginUsuarioAtivo()));
  ExecutarOuErro(q);
  std::vector<std::pair<std::int64_t, std::string>> lotes;
  while (q.next()) lotes.emplace_back(q.value(0).toLongLong(), Trim(DeQString(q.value(1).toString())));
  q.finish();
  GravarLog(1, "Lotes encontrados = " + std::to_string(lotes.size()));
  nfe::TNFeRecibo& recibo = ComponenteNFe().WebServices().Recibo();
  for (const auto& [lote, nrec] : lotes) {
    if (ChamadasSuspensas()) break;
    GravarLog(2, "Processando Lote: " + std::to_string(lote));
    ProcessarMensagens();
    recibo.SetRecibo(nrec);
    try {
      recibo.Executar();
    } catch (const std::exception& e) {
      // The batch stays as it is for the next pass; a database gone, or the certificate's
      // token, ends this one.
      if (EncerraAPassagem(e)) throw;
      GravarLog(2, "Erro ao consultar o recibo " + nrec + ": " + e.what());
    }
    VerificarConsumoIndevido(recibo.cStat(), recibo.xMotivo());
  }
  GravarLog(3, "Lotes processados");
}

}  // namespace

// ---------------------------------------------------------------------- over-use

bool ChamadasSuspensas() {
  TSuspensao& s = Suspensao();
  if (!s.Ate) return false;
  if (std::chrono::steady_clock::now() < *s.Ate) return true;
  s.Ate.reset();
  GravarLog(2, "Chamadas à Sefaz liberadas");
  return false;
}

std::string TextoSuspensao() {
  if (!ChamadasSuspensas()) return {};
  const auto resta = std::chrono::duration_cast<std::chrono::minutes>(*Suspensao().Ate - std::chrono::steady_clock::now());
  return "Sefaz: consumo indevido, chamadas suspensas por " + std::to_string(resta.count() + 1) + " min (" +
         Suspensao().Motivo + ")";
}

void VerificarConsumoIndevido(int cStat, const std::string& xMotivo) {
  if (cStat != 656) return;
  const bool nova = !ChamadasSuspensas();
  TSuspensao& s = Suspensao();
  s.Ate = std::chrono::steady_clock::now() + std::chrono::seconds(PeriodoSuspensao(xMotivo));
  s.Motivo = "656 - " + xMotivo;
  if (nova) {
    GravarLog(1, "Chamadas à Sefaz suspensas: " + s.Motivo);
    AvisarNoCiclo(TextoSuspensao());
  }
}

void LiberarChamadas() { Suspensao() = TSuspensao(); }

void DefinirAvisoDoCiclo(std::function<void(const std::string&)> aviso) { Aviso() = std::move(aviso); }

void AvisarNoCiclo(const std::string& texto) {
  GravarLog(2, texto);
  if (Aviso()) Aviso()(texto);
}

std::string PastaEntradaNotas() { return PastaEntradaERP(WebService.Ambiente == 1 ? 1 : 2); }

std::string PastaErrosEntrada() { return PastaEntradaNotas() + "ERROS/"; }

// ---------------------------------------------------------------------- the pass

namespace {

// The exchange of a pass's batch and the settling of its answer share one transaction: the
// request, its receipt and its result are stored with the protocols they bring and the batch's
// stamp in one commit, not in one each (every commit costs the engine a round of synchronous
// writes). The notes' batch number is committed before the request goes (SendSefaz reserves it
// in a transaction of its own), so that a crash before this commit leaves each note marked as
// sent in that batch, to be consulted by its key before it goes again; nothing of the answer is
// reported (return lines, print-outs) before the commit. SendSefaz opens it right before the
// request; the pass commits it once the answer is settled. An error commits what was stored
// before it, as the steps' own commits did. The synchronous requests' answers join it the same
// way: a pass (or the passes' end) that stores the answers of an earlier pass's requests stores
// them and settles their protocols in one commit, a crash before it leaving those notes marked
// as sent in their batches, to be consulted by their keys.
// A pass stopped at its load limit is followed at once by the next: its settling then stays open
// for the next pass's first group of stored notes, which commits both in one (the answers'
// return lines and print-outs wait for that commit). A crash before it leaves the settled notes
// marked as sent in their batch, to be consulted by their keys, as a crash before the
// settling's own commit would; the passes' end commits what the last pass left.
class TEnvioELiquidacao {
public:
  TEnvioELiquidacao() { Atual() = this; }
  ~TEnvioELiquidacao() {
    Atual() = nullptr;
    if (!FTransacao) return;
    try {
      FTransacao->Commit();
    } catch (const std::exception& e) {
      GravarLog(1, std::string("Envio e retorno do lote não gravados: ") + e.what());
    }
  }
  TEnvioELiquidacao(const TEnvioELiquidacao&) = delete;
  TEnvioELiquidacao& operator=(const TEnvioELiquidacao&) = delete;

  // Commits the exchange and its settling, or, paraOProximoGrupo, leaves them open for the next
  // pass's first group.
  void Concluir(bool paraOProximoGrupo = false) {
    Atual() = nullptr;
    if (!FTransacao) return;
    const std::unique_ptr<TTransacaoGlobal> transacao = std::move(FTransacao);
    if (paraOProximoGrupo)
      transacao->DeixarAberta();
    else
      transacao->Commit();
  }
  // The pass's transaction, when a pass is sending and no transaction is open.
  static void Abrir() {
    if (Atual() && !Atual()->FTransacao && !DmConnect->dbxConexao.EmTransacao())
      Atual()->FTransacao = std::make_unique<TTransacaoGlobal>();
  }

private:
  static TEnvioELiquidacao*& Atual() {
    static TEnvioELiquidacao* atual = nullptr;
    return atual;
  }
  std::unique_ptr<TTransacaoGlobal> FTransacao;
};

}  // namespace

void LoadTxtDir(bool& maisArquivos, bool enviar) {
  maisArquivos = false;
  // Pending again until this pass ends normally.
  const bool renovar = std::exchange(RenovacaoPendente(), true);
  GravarLog(1, "LoadTxtDir");
  nfe::TRAVuZEv& c = ComponenteNFe();
  const std::string pasta = PastaEntradaNotas();
  ProcessarMensagens();
  if (renovar) RenovarConexaoPrincipal();
  const bool comChamadas = EmissaoComChamadas(c.Configuracoes().Geral().FormaEmissao());
  if (comChamadas && !ChamadasSuspensas()) {
    EtapaDoCiclo("Consultando os lotes enviados");
    AcompanharLotes();
    TarvoProc();
    MontaEnvio(false);
  }

  GravarLog(1, "FindFirst - Buscando arquivos de textos p/ enviar");
  GravarLog(2, "diretorio = " + pasta);
  TCargaPasso carga;
  TListagemEntrada listagem(pasta);
  std::vector<TArquivoEntrada> arquivos = listagem.Proximos();
  const TConferenciaEntrada conferencia{c.Configuracoes().Geral().FormaEmissao(), c.Configuracoes().WebServices().Ambiente(),
                                        Emitente.CNPJCPF};
  std::vector<TPreparadoresEntrada::TArquivo> aPreparar;
  aPreparar.reserve(arquivos.size());
  for (const TArquivoEntrada& a : arquivos) aPreparar.push_back({a.Caminho.string(), a.Tamanho, a.Alterado});
  // The preparers the pass before left working on this pass's files serve it when it lists
  // the files it takes first as they saw them; else (and on a cycle's first pass) new ones
  // start, the old ones ended first (they share the components).
  std::unique_ptr<TPreparadoresEntrada> preparadores = std::move(PreparadoresDaPassagemSeguinte());
  auto servem = [&] {
    if (renovar || !preparadores->Servem(c, conferencia)) return false;
    const std::size_t primeiros = std::min<std::size_t>(aPreparar.size(), kMaximoNotas);
    for (std::size_t i = 0; i < primeiros; ++i)
      if (!preparadores->Indice(aPreparar[i])) return false;
    return true;
  };
  if (preparadores && !servem()) preparadores.reset();
  if (!preparadores) preparadores = std::make_unique<TPreparadoresEntrada>(c, aPreparar, conferencia);
  NotasGuardadasNaPassagem().Esquecer();
  // Whether the pass sends its batch: its last group of stored notes is then committed with it.
  const bool enviarLote = enviar && comChamadas && !ChamadasSuspensas();
  TGrupoEntrada grupo;
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    const TArquivoEntrada& arquivo = arquivos[i];
    ProcessarMensagens();
    GravarLog(2, "search_rec.Attr");
    EtapaDoCiclo("Lendo a pasta de entrada: arquivo " + std::to_string(i + 1) + " de " +
                 std::to_string(listagem.Quantidade()));
    TResultadoArquivo resultado;
    const std::optional<std::size_t> indice = preparadores->Indice(aPreparar[i]);
    try {
      resultado = ProcessarArquivoNoGrupo(arquivo, carga, grupo,
                                          indice ? TOrigemPreparo{conferencia, preparadores.get(), *indice}
                                                 : TOrigemPreparo{conferencia});
    } catch (const EZUReDFeExceptionDispositivo&) {
      // The files stored before it are whole: they are kept.
      grupo.Confirmar();
      c.NotasFiscais().Clear();
      throw;
    }
    if (resultado == TResultadoArquivo::raLimite) {
      maisArquivos = true;
      break;
    }
    if (resultado == TResultadoArquivo::raGravado) {
      ContarNoCiclo(TContagemCiclo::ccLida);
      ContarNoCiclo(TContagemCiclo::ccAssinada);
    }
    grupo.ArquivoVisto();
    // The folder's next files follow the last one listed, prepared ahead when the preparers
    // have them and by the scan otherwise.
    if (i + 1 == arquivos.size()) {
      for (TArquivoEntrada& a : listagem.Proximos()) {
        aPreparar.push_back({a.Caminho.string(), a.Tamanho, a.Alterado});
        arquivos.push_back(std::move(a));
      }
    }
    // The group of the pass's last note (the folder's last file, or the note that filled the
    // pass) goes on to its batch's commit when the pass sends one, however long it took: the
    // notes' batch number is then written in the transaction that stores them.
    const bool ultimaDaPassagem = i + 1 == arquivos.size() || carga.Completa();
    if (grupo.Cheio() && !(enviarLote && ultimaDaPassagem)) grupo.Confirmar();
  }
  if (!enviarLote) grupo.Confirmar();
  // Stopped at a load limit, the next pass takes the files that follow: the preparers go on
  // with them while this one sends its batch.
  if (maisArquivos && preparadores->Ativos()) {
    preparadores->Adiantar(kMaximoNotas);
    PreparadoresDaPassagemSeguinte() = std::move(preparadores);
  }
  c.NotasFiscais().Clear();
  GravarLog(3, "FIM - search_rec");
  ProcessarMensagens();

  if (enviarLote) {
    // The group's transaction is carried through the batch's building and committed with the
    // batch's record; whatever stopped before that commit, the group's is made here.
    struct TLevarGrupo {
      explicit TLevarGrupo(TGrupoEntrada& g) { GrupoLevadoAoLote() = &g; }
      ~TLevarGrupo() { GrupoLevadoAoLote() = nullptr; }
    } levar(grupo);
    MontaEnvio(true);
    TEnvioELiquidacao envio;
    const bool enviado = SendSefaz(0);
    GrupoLevadoAoLote() = nullptr;
    grupo.Confirmar();
    if (enviado) TarvoProc();
    envio.Concluir(maisArquivos);
    if (enviado) ProcessarMensagens();
  } else if (enviar) {
    MontaEnvio(true);
  }
  RenovacaoPendente() = false;
}

void RenovarConexaoNaProximaPassagem() { RenovacaoPendente() = true; }

void EncerrarPreparosAFrente() {
  PreparadoresDaPassagemSeguinte().reset();
  NotasGuardadasNaPassagem().Esquecer();
}

// ---------------------------------------------------------------------- batches

namespace {
bool EnvioSincronoDoLote(const std::string& numero);
}  // namespace

void MontaEnvio(bool novoLote) {
  nfe::TRAVuZEv& c = ComponenteNFe();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  GravarLog(1, "Monta Envio");
  notas.Clear();
  GravarLog(2, "cdsEnvio");
  // The reads of a new batch share one transaction (the storing group's, when the pass carries
  // it to the batch): each commit costs the engine a synchronous write. The consultations of the
  // notes already sent keep their own.
  std::optional<TTransacaoLocal> leitura;
  if (novoLote) leitura.emplace(DmConnect->dbxConexao);
  const std::vector<TPendente> pendentes = NotasPendentes();
  GravarLog(2, "cdsEnvio.Open -> " + std::to_string(pendentes.size()) + " Registros");
  if (pendentes.empty()) {
    GravarLog(3, "Fim MontaEnvio");
    return;
  }
  const std::set<std::int64_t> aguardando = LotesAguardandoResultado();
  auto esperaResultado = [&](const TPendente& p) {
    const auto lote = TryStrToInt64(p.Recibo);
    return (lote && aguardando.count(*lote) > 0) || EnvioSincronoDoLote(p.Recibo);
  };

  if (novoLote) {
    GravarLog(2, "Inicio Loop - Lote Novo");
    // Once only synchronous authorisation is received the batch is not sent as one: each of its
    // notes goes in its own request (SendSefaz).
    const int maximo = kMaximoNotas;
    // A note sent before goes again only once the authority was found without it; a note
    // larger than a batch never goes in one.
    auto candidata = [](const TPendente& p, int modelo) {
      return (modelo == 0 || p.Modelo == modelo) && p.Recibo.empty();
    };
    auto tamanhoKB = [](const TPendente& p) { return static_cast<double>(p.Tamanho) / 1024.0; };
    TTextosDasNotas textos;
    {
      // The texts of the notes the batch takes when each of them reads.
      std::vector<std::string> previstas;
      int modelo = 0;
      double kb = 0;
      for (const TPendente& p : pendentes) {
        if (!candidata(p, modelo) || tamanhoKB(p) > kMaximoKB) continue;
        if (kb + tamanhoKB(p) > kMaximoKB) break;
        modelo = p.Modelo;
        kb += tamanhoKB(p);
        previstas.push_back(p.Chave);
        if (static_cast<int>(previstas.size()) >= maximo) break;
      }
      textos.Antecipar(previstas);
    }
    int modelo = 0, quantidade = 0;
    double kb = 0;
    int linha = 0;
    for (const TPendente& p : pendentes) {
      ++linha;
      if (!candidata(p, modelo)) continue;
      const double tamanho = tamanhoKB(p);
      if (tamanho > kMaximoKB) {
        GravarLog(2, "NOTA com mais de 500 KB não empacotada - CHAVE: " + p.Chave);
        continue;
      }
      if (kb + tamanho > kMaximoKB) break;
      modelo = p.Modelo;
      GravarLog(2, "dmView.cdsEnvio.RecNo: " + std::to_string(linha));
      const std::string texto = textos.Texto(p.Chave);
      bool lida = false;
      if (std::unique_ptr<nfe::NotaFiscal> guardada = NotasGuardadasNaPassagem().Tomar(p.Chave, texto)) {
        notas.Add()->Assumir(*guardada);
        lida = true;
      } else {
        TMedirEtapa medida(TEtapaMedida::emLeitura);
        lida = notas.LoadFromString(texto);
      }
      if (!lida) {
        GravarLog(2, "NOTA não pôde ser lida - CHAVE: " + p.Chave);
        continue;
      }
      kb += tamanho;
      ++quantidade;
      GravarLog(2, "Empacota NOTA - CHAVE: " + p.Chave);
      if (quantidade >= maximo) break;
    }
    NotasGuardadasNaPassagem().Esquecer();
    leitura->Confirmar();
  } else {
    GravarLog(2, "Inicio Loop - Lote Velho");
    nfe::TNFeConsulta& consulta = c.WebServices().Consulta();
    for (const TPendente& p : pendentes) {
      if (p.Recibo.empty() || esperaResultado(p)) continue;
      if (ChamadasSuspensas()) break;
      GravarLog(2, "Consultando NOTA - CHAVE: " + p.Chave);
      try {
        ConsultaNFe(p.Chave);
      } catch (const std::exception& e) {
        // Not known: the note is not sent again in this pass; a database gone, or the
        // certificate's token, ends the pass.
        if (EncerraAPassagem(e)) throw;
        VerificarConsumoIndevido(consulta.cStat(), consulta.XMotivo());
        AvisarNoCiclo("Consulta da NOTA " + p.Chave + " não concluída: " + e.what());
        RegistrarEspera(p.Chave, std::string("Consulta do lote sem resposta, repetida no próximo ciclo: ") + e.what());
        continue;
      }
      if (notas.Count() == 0) continue;
      nfe::TNFe& nfe = notas.Items(0)->NFe();
      if (Trim(nfe.procNFe.nProt).empty()) {
        // The authority has it not: the note counts as never sent.
        QSqlQuery q(DmConnect->dbxConexao.Banco());
        PrepararOuErro(q, "UPDATE NOTA SET NREC = NULL WHERE CHNFE = :CHNFE AND ENV_REC = 'E' AND TPAMB + 0 = :TPAMB");
        q.bindValue(":CHNFE", ParaQString(p.Chave));
        q.bindValue(":TPAMB", AmbienteNFe());
        ExecutarOuErro(q);
        continue;
      }
      if (EmissaoComChamadas(nfe.Ide.tpEmis) && Nota_Open(p.Chave)) {
        try {
          PrintDANFE(false, false, "", false);
        } catch (const std::exception& e) {
          GravarLog(2, "DANFE não impresso: " + p.Chave + " -> " + e.what());
          AvisarNoCiclo(std::string("DANFE não impresso: ") + e.what());
        }
      }
      Nota_Close();
    }
    notas.Clear();
  }
  GravarLog(3, "Fim MontaEnvio");
}

namespace {

// The requests of two passes may be on their way at once: the later pass's go while the
// earlier's answers come.
constexpr std::size_t kEnviosEmCurso = 2;

// A note of a pass to be sent in its own synchronous request, and what became of it.
struct TPedidoSincrono;

// How many of a pass's requests ended: the pass waits for all of them.
struct TConclusaoDosPedidos {
  std::mutex Trava;
  std::condition_variable Fim;
  std::size_t Concluidos = 0;
};

int QuantidadeDeEnviadores() { return std::max(1, WebService.RequisicoesSimultaneas); }

// The senders of the synchronous requests: one pool for every pass whose requests are on their
// way, of [WebService] RequisicoesSimultaneas components, each with its own connection kept
// alive and its own thread, so that the authority never meets more connections, handshakes or
// requests at once than the settings allow, however many passes have requests on their way. The
// requests are taken in the order they were given: a pass's before the next pass's. Made anew
// (once no request is on its way) when the authority, its services, the certificate, the CA or
// the number of requests at once changed. The cycle's thread makes the components; each sender
// configures its own from the pass of the request it takes, when it last served another pass.
class TEnviadoresSincronos {
public:
  // What a sender takes its configuration from: the module's component as it stood when the
  // pass gave its requests, copied into a component of the pass's own (the module's changes
  // while the requests are on their way).
  struct TPassagem {
    std::uint64_t Numero = 0;
    nfe::TRAVuZEv* Modelo = nullptr;
  };

  ~TEnviadoresSincronos() { Encerrar(); }

  // Whether the pool serves this authority and certificate with this many senders.
  bool Servem(const std::string& assinatura, int quantidade) const {
    return assinatura == FAssinatura && quantidade == static_cast<int>(FComponentes.size());
  }

  // The pool for this authority and certificate with this many senders (the cycle's thread; no
  // request on its way when either changed). False when no sender thread could be had (tried
  // again at the next pass).
  bool Preparar(const std::string& assinatura, int quantidade) {
    if (!Servem(assinatura, quantidade) || FThreads.empty()) {
      Encerrar();
      FAssinatura = assinatura;
      FEncerrar = false;
      for (int k = 0; k < quantidade; ++k) FComponentes.push_back(TZUReDFe::Criar<nfe::TRAVuZEv>());
      try {
        for (int k = 0; k < quantidade; ++k) FThreads.emplace_back([this, k] { Enviar(*FComponentes[k]); });
      } catch (...) {
        // Fewer threads than components: the ones started send every request.
      }
    }
    return !FThreads.empty();
  }

  // The model of the pass in this slot, configured from the module's component (the cycle's
  // thread; the slot's last pass ended).
  TPassagem NovaPassagem(nfe::TRAVuZEv& c, std::size_t conjunto) {
    std::unique_ptr<nfe::TRAVuZEv>& modelo = FModelos[conjunto];
    if (!modelo) modelo = TZUReDFe::Criar<nfe::TRAVuZEv>();
    Configurar(*modelo, c);
    return {++FPassagens, modelo.get()};
  }

  void Pedir(TPedidoSincrono* pedido) {
    {
      std::lock_guard<std::mutex> trava(FTrava);
      FFila.push_back(pedido);
    }
    FPedido.notify_one();
  }

  static void Configurar(nfe::TRAVuZEv& e, nfe::TRAVuZEv& c) {
    e.Configuracoes().Assign(c.Configuracoes());
    e.SSL().SetArquivoCA(c.SSL().ArquivoCA());
    e.SetCalendario(&c.Calendario());
  }

private:
  void Encerrar() {
    {
      std::lock_guard<std::mutex> trava(FTrava);
      FEncerrar = true;
    }
    FPedido.notify_all();
    for (std::thread& t : FThreads)
      if (t.joinable()) t.join();
    FThreads.clear();
    FComponentes.clear();
    FAssinatura.clear();
  }

  void Enviar(nfe::TRAVuZEv& e);

  std::string FAssinatura;
  std::vector<std::unique_ptr<nfe::TRAVuZEv>> FComponentes;
  std::array<std::unique_ptr<nfe::TRAVuZEv>, kEnviosEmCurso> FModelos;
  std::mutex FTravaModelos;
  std::uint64_t FPassagens = 0;
  std::vector<std::thread> FThreads;
  std::mutex FTrava;
  std::condition_variable FPedido;
  std::deque<TPedidoSincrono*> FFila;
  bool FEncerrar = false;
};

struct TPedidoSincrono {
  TEnviadoresSincronos::TPassagem Passagem;
  std::int64_t Numero = 0;
  nfe::TdfeModeloDF Modelo = nfe::TdfeModeloDF::moNFe;
  // The note until its sender takes it.
  std::unique_ptr<nfe::NotaFiscal> Nota;
  TEnvioGuardado Envio;
  // The answer read by its sender, for the settling.
  std::shared_ptr<const TRespostaSincronaLida> Resposta;
  int cStat = 0;
  std::string xMotivo, Erro;
  // The processed note the sender built from an authorisation, by its key.
  std::string Chave, Processada;
  // Told by the sender once the request ended, whatever became of it; the sender touches
  // nothing of the request after it.
  TConclusaoDosPedidos* Conclusao = nullptr;
};

void TEnviadoresSincronos::Enviar(nfe::TRAVuZEv& e) {
  std::uint64_t configurada = 0;
  for (;;) {
    TPedidoSincrono* r = nullptr;
    {
      std::unique_lock<std::mutex> trava(FTrava);
      FPedido.wait(trava, [this] { return FEncerrar || !FFila.empty(); });
      if (FFila.empty()) return;
      r = FFila.front();
      FFila.pop_front();
    }
    try {
      if (configurada != r->Passagem.Numero) {
        // The configuration's readers keep what they work out in it: one sender at a time reads
        // the pass's model.
        configurada = 0;
        std::lock_guard<std::mutex> trava(FTravaModelos);
        Configurar(e, *r->Passagem.Modelo);
        configurada = r->Passagem.Numero;
      }
      e.NotasFiscais().Clear();
      e.NotasFiscais().Add()->Assumir(*r->Nota);
      e.Configuracoes().Geral().SetModeloDF(r->Modelo);
      e.WebServices().Envia(r->Numero, true, false);
    } catch (const std::exception& ex) {
      r->Erro = ex.what();
    } catch (...) {
      r->Erro = "erro desconhecido";
    }
    r->Envio = EnvioGuardado(e);
    r->Envio.Lote = std::to_string(r->Numero);
    // Read here, beside the other senders, not on the cycle's thread where it is settled.
    r->Resposta = LerRespostaSincrona(r->Envio);
    r->cStat = e.WebServices().Enviar().cStat();
    r->xMotivo = e.WebServices().Enviar().xMotivo();
    if (e.NotasFiscais().Count() == 1 && e.NotasFiscais().Items(0)->Processada()) {
      r->Chave = e.NotasFiscais().Items(0)->NumID();
      r->Processada = e.NotasFiscais().Items(0)->XMLOriginal();
    }
    e.NotasFiscais().Clear();
    TConclusaoDosPedidos& conclusao = *r->Conclusao;
    std::lock_guard<std::mutex> trava(conclusao.Trava);
    ++conclusao.Concluidos;
    conclusao.Fim.notify_all();
  }
}

TEnviadoresSincronos& EnviadoresSincronos() {
  static TEnviadoresSincronos enviadores;
  return enviadores;
}

std::string AssinaturaDosEnviadores(nfe::TRAVuZEv& c) {
  nfe::TConfiguracoesNFe& cfg = c.Configuracoes();
  return cfg.WebServices().UF() + "|" + std::to_string(cfg.WebServices().AmbienteCodigo()) + "|" +
         cfg.Arquivos().IniServicos() + "|" + cfg.Certificados().ArquivoPFX() + "|" + cfg.Certificados().NumeroSerie() +
         "|" + c.SSL().ArquivoCA();
}

}  // namespace

namespace {

// The synchronous requests of a pass, given to the pool's senders: each takes the next request
// not taken, with its note as the pass read, signed and validated it (its model, texts and trees,
// taken over from the module's list, which keeps only each note's key); the answers wait in the
// requests until every one of the pass's ended.
class TEnvioSincronoEmCurso {
public:
  TEnvioSincronoEmCurso(nfe::TRAVuZEv& c, const std::vector<std::int64_t>& numeros, std::size_t conjunto)
      : FConjunto(conjunto) {
    nfe::TNotasFiscais& notas = c.NotasFiscais();
    const int quantidade = std::min(notas.Count(), static_cast<int>(numeros.size()));
    TEnviadoresSincronos& enviadores = EnviadoresSincronos();
    // No sender to be had: the notes stay in the list, fail here and are consulted before they
    // go again.
    if (!enviadores.Preparar(AssinaturaDosEnviadores(c), QuantidadeDeEnviadores()))
      throw EZUReException("Nenhuma thread de envio disponível");
    const TEnviadoresSincronos::TPassagem passagem = enviadores.NovaPassagem(c, conjunto);
    FPedidos.resize(quantidade);
    for (int i = 0; i < quantidade; ++i) {
      nfe::NotaFiscal& daLista = *notas.Items(i);
      TPedidoSincrono& r = FPedidos[i];
      r.Passagem = passagem;
      r.Numero = numeros[i];
      r.Modelo = daLista.NFe().Ide.modelo == 65 ? nfe::TdfeModeloDF::moNFCe : nfe::TdfeModeloDF::moNFe;
      r.Nota = std::make_unique<nfe::NotaFiscal>(notas);
      r.Nota->Assumir(daLista);
      // What a send that fails says of the list's notes names them by their keys.
      daLista.NFe().infNFe.ID = r.Nota->NFe().infNFe.ID;
      r.Conclusao = &FConclusao;
      FLotes.insert(std::to_string(numeros[i]));
    }
    GravarLog(2, "Enviar " + std::to_string(quantidade) + " notas, " +
                     std::to_string(std::min(quantidade, WebService.RequisicoesSimultaneas)) + " de cada vez");
    for (TPedidoSincrono& r : FPedidos) enviadores.Pedir(&r);
  }
  ~TEnvioSincronoEmCurso() { Aguardar(); }
  TEnvioSincronoEmCurso(const TEnvioSincronoEmCurso&) = delete;
  TEnvioSincronoEmCurso& operator=(const TEnvioSincronoEmCurso&) = delete;

  // Whether the note of this batch number is on its way.
  bool DoLote(const std::string& numero) const { return FLotes.count(numero) > 0; }
  std::size_t Conjunto() const { return FConjunto; }

  // The cycle's wait for the answers is its share of the authority's time, as a request of its
  // own would be.
  void Aguardar() {
    TMedirEtapa medida(TEtapaMedida::emAutoridade);
    std::unique_lock<std::mutex> trava(FConclusao.Trava);
    FConclusao.Fim.wait(trava, [this] { return FConclusao.Concluidos == FPedidos.size(); });
  }

  // Every answer is stored, whatever became of the others: a note whose request failed keeps
  // its batch number and is consulted before it goes again.
  void Guardar() {
    Aguardar();
    // Inside a pass, in the commit of the pass's settling.
    TEnvioELiquidacao::Abrir();
    std::vector<TEnvioSincrono> envios;
    for (const TPedidoSincrono& r : FPedidos) envios.push_back({r.Envio, r.Resposta});
    std::map<std::string, std::string> processadas;
    for (TPedidoSincrono& r : FPedidos)
      if (!r.Processada.empty()) processadas.emplace(r.Chave, std::move(r.Processada));
    GuardarELiquidarEnviosSincronos(envios, std::move(processadas));
    int enviadas = 0;
    for (const TPedidoSincrono& r : FPedidos) {
      if (!r.Erro.empty()) {
        GravarLog(3, "ERRO no envio do lote " + r.Envio.Lote + ": " + r.Erro);
        AvisarNoCiclo("3. ERRO: " + r.Erro);
      } else {
        ++enviadas;
      }
    }
    // Counted as the batch's notes are once the authority answered it.
    if (enviadas > 0) ContarNoCiclo(TContagemCiclo::ccEnviada, enviadas);
    for (const TPedidoSincrono& r : FPedidos) VerificarConsumoIndevido(r.cStat, r.xMotivo);
  }

private:
  std::size_t FConjunto = 0;
  // Given to the senders, never moved while one of them is on its way.
  std::vector<TPedidoSincrono> FPedidos;
  std::set<std::string> FLotes;
  TConclusaoDosPedidos FConclusao;
};

// Oldest first.
std::deque<std::unique_ptr<TEnvioSincronoEmCurso>>& EnviosSincronosEmCurso() {
  static std::deque<std::unique_ptr<TEnvioSincronoEmCurso>> envios;
  return envios;
}

// The answers of the oldest requests on their way, stored; false when none were.
bool ConcluirEnvioMaisAntigo() {
  auto& envios = EnviosSincronosEmCurso();
  if (envios.empty()) return false;
  std::unique_ptr<TEnvioSincronoEmCurso> envio = std::move(envios.front());
  envios.pop_front();
  envio->Guardar();
  return true;
}

// Set while the cycle's passes run (TPassagensDoCiclo): a pass's synchronous requests then go
// on while the next pass reads its files.
int& PassagensEmCurso() {
  static int passagens = 0;
  return passagens;
}

// A note whose synchronous request is on its way is not consulted as one whose answer was lost.
bool EnvioSincronoDoLote(const std::string& numero) {
  for (const auto& envio : EnviosSincronosEmCurso())
    if (envio->DoLote(numero)) return true;
  return false;
}

}  // namespace

bool ConcluirEnviosSincronos() {
  bool algum = false;
  while (ConcluirEnvioMaisAntigo()) algum = true;
  return algum;
}

void EnviarCadaNotaSincrona(nfe::TRAVuZEv& c, const std::vector<std::int64_t>& numeros) {
  auto& envios = EnviosSincronosEmCurso();
  // Another authority, certificate or number of requests at once: every sender is made anew,
  // once the requests on their way ended; else the oldest end while two passes have theirs on
  // their way (the slot of each pass's configuration is the one no pass on its way holds).
  if (!EnviadoresSincronos().Servem(AssinaturaDosEnviadores(c), QuantidadeDeEnviadores())) ConcluirEnviosSincronos();
  while (envios.size() > kEnviosEmCurso) ConcluirEnvioMaisAntigo();
  // The oldest pass's requests end before the new ones are given; its answers are stored and
  // settled once they are, while they are on their way.
  std::unique_ptr<TEnvioSincronoEmCurso> concluido;
  if (envios.size() == kEnviosEmCurso) {
    concluido = std::move(envios.front());
    envios.pop_front();
    concluido->Aguardar();
  }
  std::size_t conjunto = 0;
  while (std::any_of(envios.begin(), envios.end(), [&](const auto& e) { return e->Conjunto() == conjunto; })) ++conjunto;
  std::unique_ptr<TEnvioSincronoEmCurso> envio;
  try {
    envio = std::make_unique<TEnvioSincronoEmCurso>(c, numeros, conjunto);
  } catch (...) {
    if (concluido) concluido->Guardar();
    throw;
  }
  if (PassagensEmCurso() > 0) envios.push_back(std::move(envio));
  if (concluido) concluido->Guardar();
  if (envio) envio->Guardar();
}

TPassagensDoCiclo::TPassagensDoCiclo() { ++PassagensEmCurso(); }

TPassagensDoCiclo::~TPassagensDoCiclo() {
  --PassagensEmCurso();
  // Stopped by an error: the answers that came are stored all the same, when the database lets
  // them be; those that cannot be are consulted before their notes go again.
  try {
    if (DmConnect) DmConnect->dbxConexao.ConfirmarTransacaoDeixada();
  } catch (const std::exception& e) {
    GravarLog(1, std::string("Retorno do lote não gravado: ") + e.what());
  }
  try {
    ConcluirEnviosSincronos();
  } catch (const std::exception& e) {
    GravarLog(1, std::string("Respostas dos envios síncronos não guardadas: ") + e.what());
  }
  EncerrarPreparosAFrente();
}

void TPassagensDoCiclo::Concluir() {
  {
    // The answers and their settling in one commit, as inside a pass, with the settling the last
    // pass left open.
    TEnvioELiquidacao liquidacao;
    if (ConcluirEnviosSincronos()) TarvoProc();
    liquidacao.Concluir();
    DmConnect->dbxConexao.ConfirmarTransacaoDeixada();
  }
  EncerrarPreparosAFrente();
}

namespace {

// The notes of one batch record or of several (key, number) take the number of their record in
// one statement: the engine refuses very long lists, so in slices of a pass's batch at most. The
// same write takes away the room the notes stored in this transaction were given to grow into,
// which the commit would otherwise take in a write of each row of its own.
void MarcarLoteDasNotas(const std::vector<std::pair<const std::string*, std::int64_t>>& notas) {
  for (std::size_t de = 0; de < notas.size(); de += kMaximoNotas) {
    const std::size_t ate = std::min(notas.size(), de + static_cast<std::size_t>(kMaximoNotas));
    const bool umNumero = std::all_of(notas.begin() + static_cast<std::ptrdiff_t>(de), notas.begin() + static_cast<std::ptrdiff_t>(ate),
                                      [&](const auto& n) { return n.second == notas[de].second; });
    std::string valor, chaves;
    for (std::size_t i = de; i < ate; ++i) {
      chaves += i == de ? "?" : ", ?";
      if (!umNumero) valor += " WHEN ? THEN CAST(? AS VARCHAR(25))";
    }
    valor = umNumero ? "?" : "CASE CHNFE" + valor + " END";
    TComando comando(DmConnect->dbxConexao, "UPDATE NOTA SET NREC = " + valor + ", " + kLiberarReservaDaNota +
                                                " WHERE ENV_REC = 'E' AND TPAMB + 0 = ? AND CHNFE IN (" + chaves + ")");
    QSqlQuery& q = comando.Query();
    int p = 0;
    if (umNumero) {
      q.bindValue(p++, Texto(std::to_string(notas[de].second)));
    } else {
      for (std::size_t i = de; i < ate; ++i) {
        q.bindValue(p++, Texto(*notas[i].first));
        q.bindValue(p++, Texto(std::to_string(notas[i].second)));
      }
    }
    q.bindValue(p++, ValorDaReservaDaNota());
    q.bindValue(p++, AmbienteNFe());
    for (std::size_t i = de; i < ate; ++i) q.bindValue(p++, Texto(*notas[i].first));
    comando.Executar();
  }
}

}  // namespace

bool SendSefaz(int lote) {
  nfe::TRAVuZEv& c = ComponenteNFe();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  GravarLog(1, "SendSefaz -> Registro = " + std::to_string(notas.Count()));
  if (notas.Count() == 0) return true;
  nfe::TConfiguracoesNFe& cfg = c.Configuracoes();
  const nfe::TdfeModeloDF modeloConfigurado = cfg.Geral().ModeloDF();
  struct TModelo {
    nfe::TConfiguracoesNFe& Cfg;
    nfe::TdfeModeloDF Modelo;
    ~TModelo() { Cfg.Geral().SetModeloDF(Modelo); }
  } restaurar{cfg, modeloConfigurado};
  try {
    // The notes are put right and signed first, so that what is stored is what is sent.
    const TDateTime servidor = DataHoraServidor();
    const TDateTime horaServidor = HoraServidor();
    struct TNotaDoLote {
      std::string ChaveAnterior, Chave, Texto;
      TDateTime Emissao = 0;
      bool Alterada = false;
    };
    std::vector<TNotaDoLote> doLote;
    for (int i = 0; i < notas.Count(); ++i) {
      nfe::NotaFiscal& n = *notas.Items(i);
      TNotaDoLote d;
      d.ChaveAnterior = n.NumID();
      d.Alterada = AcertarHorario(n.NFe(), servidor, horaServidor, cfg.WebServices().UF());
      if (d.Alterada) {
        n.Assinar();
        n.Validar();
        d.Texto = n.XMLOriginal();
      }
      d.Chave = n.NumID();
      d.Emissao = n.NFe().Ide.dEmi;
      doLote.push_back(std::move(d));
    }

    // A note the ERP holds makes the whole record wait and try again; nothing is sent until
    // it is committed.
    // Several batch records (each with its notes) are made in one transaction: the storing
    // group's when the pass carried it here (tried again under a savepoint, and committed with
    // the group), else one of their own.
    auto reservar = [&](const std::vector<std::vector<const TNotaDoLote*>>& registros) {
      std::vector<std::int64_t> numeros;
      auto registrar = [&] {
        numeros.clear();
        // Each note remembers the batch it went in, so that a lost answer is consulted before
        // the note is sent again: the notes sent as they were stored, of every record, in one
        // statement.
        std::vector<std::pair<const std::string*, std::int64_t>> inalteradas;
        for (const std::vector<const TNotaDoLote*>& doRegistro : registros) {
          const TDateTime agora = Now();
          std::int64_t numero = 0;
          if (lote == 0) {
            // A new record is numbered and dated by its insert.
            numero = Lote_Novo(agora);
          } else {
            GravarLog(2, "Chama Lote_Edit");
            TRowSet& rs = DmDao->cdsLote;
            Lote_Edit(lote);
            rs.Edit();
            rs.FieldByName("DATA").SetAsDateTime(DateOf(agora));
            rs.FieldByName("HORA").SetValor(QVariant(ParaQTime(agora)));
            rs.Post();
            numero = rs.FieldByName("ALOTE").AsInt64();
          }
          for (const TNotaDoLote* nota : doRegistro) {
            const TNotaDoLote& d = *nota;
            if (!d.Alterada) {
              inalteradas.emplace_back(&d.ChaveAnterior, numero);
              continue;
            }
            TComando comando(DmConnect->dbxConexao,
                             "UPDATE NOTA SET NREC = :NREC, FILE_REC = :FILE_REC, CHNFE = :CHAVE, EMISSAO = :EMISSAO "
                             "WHERE CHNFE = :ANTERIOR AND ENV_REC = 'E' AND TPAMB + 0 = :TPAMB");
            QSqlQuery& q = comando.Query();
            q.bindValue(":FILE_REC", Texto(d.Texto));
            q.bindValue(":CHAVE", Texto(d.Chave));
            q.bindValue(":EMISSAO", ParaQDate(d.Emissao));
            q.bindValue(":NREC", Texto(std::to_string(numero)));
            q.bindValue(":ANTERIOR", Texto(d.ChaveAnterior));
            q.bindValue(":TPAMB", AmbienteNFe());
            comando.Executar();
          }
          numeros.push_back(numero);
        }
        MarcarLoteDasNotas(inalteradas);
      };
      TGrupoEntrada* grupo = std::exchange(GrupoLevadoAoLote(), nullptr);
      if (!grupo) {
        RepetirEmConflito("SendSefaz", [&] {
          TTransacaoGlobal transacao;
          registrar();
          GravarLog(2, "Executa Commit");
          transacao.Commit();
        });
        return numeros;
      }
      // The group committed already when it filled up with its last file.
      grupo->Abrir();
      for (int tentativa = 1;; ++tentativa) {
        TPontoDeSalvamento ponto(DmConnect->dbxConexao, "RESERVA_LOTE");
        try {
          registrar();
          break;
        } catch (const std::exception& e) {
          // Nothing of the records stays; the group's files are kept whatever the error.
          DmDao->cdsLote.Close();
          if (EncerraAPassagem(e)) throw;
          ponto.Desfazer();
          if (!ErroDeConflito(e) || tentativa >= kTentativasConflito) throw;
          GravarLog(1, "Conflito com outra transação em SendSefaz (tentativa " + std::to_string(tentativa) + " de " +
                           std::to_string(kTentativasConflito) + "), nova tentativa: " + e.what());
        }
        PausarAposConflito(tentativa);
      }
      GravarLog(2, "Executa Commit");
      grupo->Confirmar();
      return numeros;
    };
    if (!c.LeiauteDeHoje().Regras.AutorizacaoAssincrona && doLote.size() > 1) {
      // Each note in its own batch record and its own synchronous request.
      std::vector<std::vector<const TNotaDoLote*>> registros;
      for (const TNotaDoLote& d : doLote) registros.push_back({&d});
      const std::vector<std::int64_t> numeros = reservar(registros);
      DmDao->cdsLote.Close();
      EnviarCadaNotaSincrona(c, numeros);
      GravarLog(3, "Fim SendSefaz");
      return true;
    }
    std::vector<const TNotaDoLote*> todas;
    for (const TNotaDoLote& d : doLote) todas.push_back(&d);
    const std::int64_t numero = reservar({todas}).front();
    GravarLog(2, "CdsLote.Close");
    DmDao->cdsLote.Close();
    GravarLog(2, "Enviar Lote : " + std::to_string(numero));
    EtapaDoCiclo("Enviando o lote " + std::to_string(numero) + " (" + std::to_string(notas.Count()) +
                 (notas.Count() == 1 ? " nota)" : " notas)"));
    ProcessarMensagens();
    cfg.Geral().SetModeloDF(notas.Items(0)->NFe().Ide.modelo == 65 ? nfe::TdfeModeloDF::moNFCe
                                                                   : nfe::TdfeModeloDF::moNFe);
    auto verificar = [&] {
      VerificarConsumoIndevido(c.WebServices().Enviar().cStat(), c.WebServices().Enviar().xMotivo());
      VerificarConsumoIndevido(c.WebServices().Retorno().cStat(), c.WebServices().Retorno().xMotivo());
    };
    try {
      // Every note of the list is the text stored, signed and validated when its file was
      // read or, re-stamped, just above: the component's own send would sign and validate
      // each again, for the same text.
      TEnvioELiquidacao::Abrir();
      c.WebServices().Envia(numero, notas.Count() == 1, false);
    } catch (...) {
      verificar();
      throw;
    }
    verificar();
    ContarNoCiclo(TContagemCiclo::ccEnviada, notas.Count());
    GravarLog(3, "Fim SendSefaz");
    return true;
  } catch (const std::exception& e) {
    // A database gone, or the certificate's token, ends the pass with its own error: the batch,
    // sent or not, is taken up again by the next pass.
    if (EncerraAPassagem(e)) throw;
    GravarLog(3, std::string("ERRO em SendSefaz: ") + e.what());
    AvisarNoCiclo(std::string("3. ERRO: ") + e.what());
    // A batch held back by another program's lock on one of its rows (the ERP's) waits whole and
    // leaves the histories as they are: the rows are the ones under the lock, and the next pass
    // takes the batch again; the log and the send window say it.
    if (ErroDeConflito(e)) return false;
    std::vector<std::string> chaves;
    for (int i = 0; i < notas.Count(); ++i) chaves.push_back(notas.Items(i)->NumID());
    for (const std::string& chave : chaves)
      RegistrarEspera(chave, std::string("Não enviada, vai de novo no próximo ciclo: ") + e.what());
    return false;
  }
}

}  // namespace tarvo
