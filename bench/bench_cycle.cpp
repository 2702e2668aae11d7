// The send window's cycle end to end: 1,000 notes dropped in the entry folder taken to status
// 25 against the stand-in authority answering at once (batches of 50; after the end of
// asynchronous authorisation, one synchronous request a note, 1 or 4 at once, and 1, 4 or 8
// at once from an authority 30 ms away), on an embedded database
// made from the schema (forced writes on, the engine's default); the batches again with 20,000
// files behind the notes in the entry folder that no pass takes yet (still being written), which
// must not slow the passes much, and with 5,000 notes dropped at once, whose later passes must
// cost what the first ones do; and the cost of one idle cycle over a database already holding
// 0 and 100,000 authorised notes (and their batches), which must not grow with them. The
// stand-in is lean (no record files, its state in memory)
// but for the runs named StandInRegistrando, which show what the tests' stand-in costs; it runs
// on the program's processors unless TARVO_BENCH_PROCESSADORES_AUTORIDADE gives it its own (the
// label says which).
// Beside them, the disk's floor on the same folder: fsync calls a second on a 4 KB file, and
// one-row commits a second of the engine with forced writes.
// Beside the rate, the cycle reports what a note costs the processor (every thread of the
// process, the engine's included, and the stand-in authority's process apart), in statements,
// and in the disk's synchronous work: the engine's page writes (those of its commits apart from
// those in the middle of a statement) and the flushes of every file;
// and where its time goes, step by step, in microseconds a note ("us_leitura"...): the time the
// threads spent in each step, the preparers' beside the cycle's own (so their sum may pass the
// wall time a note took, "us_por_nota"), the cycle's own thread apart ("ciclo_us_leitura"...,
// and "ciclo_us_fora_das_etapas", the rest of the wall time, with "ciclo_ms_processador_por_nota",
// what of the wall time that thread ran on a processor, and "ciclo_us_espera_por_processador",
// what of it the thread waited ready to run for a processor), and the processor time of the
// stand-in ("us_processador_autoridade").
#include "core/support/ComponenteStandIn.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <sstream>

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/base/Configuracao.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/cycle/CicloEnvio.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/persistence/TransacaoFirebird.h"
#include "core/support/AutoridadeStandIn.h"
#include "core/support/ModulosDeDados.h"
#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfe/model/ConversaoNFe.h"
#include "TravasDoMotor.h"

using namespace tarvo;

// The bench stands between the process and the C library for the writes the disk must do
// at once: the embedded engine writes its pages with pwrite (synchronous with forced writes),
// and every durable file, the engine's and the program's, is flushed with fsync or fdatasync.
namespace {
std::atomic<std::uint64_t> gCicloEscritasPagina{0};
std::atomic<std::uint64_t> gCicloEscritasPaginaNosCommits{0};
std::atomic<std::uint64_t> gCicloDescargas{0};

// A page the engine writes inside a commit (those of the transaction, in their order) apart from
// those it must write in the middle of a statement.
void ContarEscritaDePagina() {
  gCicloEscritasPagina.fetch_add(1, std::memory_order_relaxed);
  if (EtapaEmCursoDestaThread() == TEtapaMedida::emCommits)
    gCicloEscritasPaginaNosCommits.fetch_add(1, std::memory_order_relaxed);
}

template <typename F>
F CicloFuncaoSeguinte(const char* nome) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}
}  // namespace

extern "C" {
ssize_t pwrite64(int fd, const void* dados, size_t n, off64_t posicao) {
  static const auto seguinte = CicloFuncaoSeguinte<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  ContarEscritaDePagina();
  return seguinte(fd, dados, n, posicao);
}
ssize_t pwrite(int fd, const void* dados, size_t n, off_t posicao) {
  static const auto seguinte = CicloFuncaoSeguinte<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  ContarEscritaDePagina();
  return seguinte(fd, dados, n, posicao);
}
int fsync(int fd) {
  static const auto seguinte = CicloFuncaoSeguinte<int (*)(int)>("fsync");
  gCicloDescargas.fetch_add(1, std::memory_order_relaxed);
  return seguinte(fd);
}
int fdatasync(int fd) {
  static const auto seguinte = CicloFuncaoSeguinte<int (*)(int)>("fdatasync");
  gCicloDescargas.fetch_add(1, std::memory_order_relaxed);
  return seguinte(fd);
}
}

namespace {

// Processor time of the whole process, every thread; or of the calling thread alone.
double CicloSegundosProcessador(clockid_t relogio = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  ::clock_gettime(relogio, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor time of another process of the machine (the stand-in's), from its /proc entry.
double SegundosProcessadorDe(int pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  std::getline(in, linha);
  // The command's name, in parentheses, may hold blanks: the fields are counted after it.
  const std::size_t fim = linha.rfind(')');
  if (fim == std::string::npos) return 0;
  std::istringstream campos(linha.substr(fim + 2));
  std::string campo;
  unsigned long long utime = 0, stime = 0;
  // State is the 3rd field of the line, utime the 14th and stime the 15th.
  for (int i = 3; i <= 15 && campos >> campo; ++i) {
    if (i == 14) utime = std::stoull(campo);
    if (i == 15) stime = std::stoull(campo);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time the calling thread spent ready to run and waiting for a processor, from the kernel's
// scheduler statistics (/proc/thread-self/schedstat: time run, time waited, slices); 0 where the
// kernel keeps none.
double SegundosAEsperaDeProcessador() {
  std::ifstream in("/proc/thread-self/schedstat");
  unsigned long long executou = 0, esperou = 0;
  if (!(in >> executou >> esperou)) return 0;
  return static_cast<double>(esperou) / 1e9;
}

namespace fs = std::filesystem;

// The authority is another machine: TARVO_BENCH_PROCESSADORES_AUTORIDADE (processor numbers
// apart by commas, "13,14") moves the stand-in, every thread of it, to processors of its own,
// so that its work is not taken from the program's; unset, it shares the program's. Answers the
// processors it was given, empty when it shares them.
std::string SepararAutoridade(int pid) {
  const char* lista = std::getenv("TARVO_BENCH_PROCESSADORES_AUTORIDADE");
  if (!lista || !*lista || pid <= 0) return {};
  cpu_set_t conjunto;
  CPU_ZERO(&conjunto);
  std::istringstream numeros(lista);
  for (std::string numero; std::getline(numeros, numero, ',');)
    if (!numero.empty()) CPU_SET(std::stoi(numero), &conjunto);
  std::error_code ec;
  for (const auto& tarefa : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    if (::sched_setaffinity(std::stoi(tarefa.path().filename().string()), sizeof(conjunto), &conjunto) != 0)
      return {};
  return lista;
}

void GarantirAplicacao() {
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char nome[] = "bench_cycle";
    static char* argv[] = {nome, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
}

// A database and folders of their own, the data modules over them and the component pointed at
// a stand-in authority of their own: one shared by the repetitions would answer the second's
// notes, of the same keys, as duplicates.
class TAmbienteCiclo {
public:
  // enxuta: the stand-in keeps no record files and its state in memory, so that the cycle's
  // figures are the program's; webService: lines of more for Tarvo.ini's [WebService].
  explicit TAmbienteCiclo(bool enxuta = true, const std::string& webService = "",
                          const std::string& maximos = "")
      : Autoridade(enxuta) {
    GarantirAplicacao();
    // TMPDIR may name a memory file system, to tell the processor's share from the disk's. The
    // activity log is written as the program writes it, in the run's folder, and goes with it
    // (where it goes by default, the system's temporary folder, it would keep every run's lines).
    const char* temporarios = std::getenv("TMPDIR");
    std::string modelo = std::string(temporarios && *temporarios ? temporarios : "/tmp") + "/tarvo-bench-ciclo-XXXXXX";
    Raiz = ::mkdtemp(modelo.data());
    bench::PastaDeTravasDoProcesso();
    DefinirTratadorMensagem([](const std::string& t, const std::string&, TIconeMensagem, TBotoesMensagem) {
      std::fprintf(stderr, "%s\n", t.c_str());
      return TRespostaMensagem::rmOK;
    });
    nfe::RegistrarConversoesNFe();
    const std::string banco = Raiz + "/TARVO.FDB";
    CriarBancoDeDados(banco, "SYSDBA", "plumbvane");
    std::ofstream(Raiz + "/Tarvo.ini") << "[CONEXAO_BANCO]\nHostName=\nDataBase=" << banco
                                       << "\n[WebService]\nUF=SP\nAmbiente=2\n" << webService
                                       << "[MaximoRequisicoesSimultaneas]\n" << maximos << "[Geral]\nTempo=3600\n"
                                       << "PastaLog=" << Raiz << "/log\n";
    DefinirPastaPrograma(Raiz);
    teste::CriarModulosDeDados();
    Emitente.CNPJCPF = teste::TTestCertificates::IcpCnpj;
    Emitente.HomologacaoEntrada = Raiz + "/entrada/";
    Emitente.HomologacaoRetorno = Raiz + "/retorno/";
    fs::create_directories(Emitente.HomologacaoEntrada);
    ExecutaAoEnviar = TExecutaAoEnviar();
    DefinirImpressaoDANFE(nullptr);
    teste::ApontarParaStandIn(dmNfe->RAVuZEv(), Pasta, Autoridade.Servidor(), 30000);
    ProcessadoresDaAutoridade = SepararAutoridade(Autoridade.Servidor().Pid());
    // Only what goes to the authority: the exchanges are not saved beside the documents.
    dmNfe->RAVuZEv().Configuracoes().Geral().SetSalvar(false);
    dmNfe->RAVuZEv().Configuracoes().WebServices().SetSalvar(false);
    Ciclo = std::make_unique<TCicloEnvio>();
  }
  ~TAmbienteCiclo() {
    Ciclo.reset();
    teste::LiberarModulosDeDados();
    std::error_code ec;
    fs::remove_all(Raiz, ec);
  }

  int Contar(const std::string& sql) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, sql);
    return q.next() ? q.value(0).toInt() : 0;
  }

  std::string Raiz;
  teste::TTempFolder Pasta;
  teste::TAutoridadeStandIn Autoridade;
  std::string ProcessadoresDaAutoridade;
  std::unique_ptr<TCicloEnvio> Ciclo;
};

void Falhar(benchmark::State& state, const std::string& erro) { state.SkipWithError(erro.c_str()); }

// simultaneas 0: the batches of 50 of asynchronous authorisation (today's); n: the calendar's
// end of asynchronous authorisation, each note in its own synchronous request, n at once, as
// the settings ask (past the authority's default maximum, the settings raise it).
// enxuta false: the stand-in as the tests run it, two record files a request and its state
// written under its lock after each, to show its share.
// atras: that many files follow the notes in the entry folder in name order, still being
// written (their time ahead of the clock): every pass finds them, none takes them.
// total: the notes dropped at once, all taken by one cycle.
void CicloDeNotas(benchmark::State& state, int simultaneas, int esperaMs = 0, bool enxuta = true, int atras = 0,
                  int total = 1000) {
  // The stand-in authority reads its delay when it starts, with the environment.
  if (esperaMs > 0) ::setenv("TARVO_AUTORIDADE_ESPERA_MS", std::to_string(esperaMs).c_str(), 1);
  const std::string webService =
      simultaneas > 0 ? "RequisicoesSimultaneas=" + std::to_string(simultaneas) + "\n" : std::string();
  const std::string maximos = simultaneas > 8 ? "SP=" + std::to_string(simultaneas) + "\n" : std::string();
  TAmbienteCiclo ambiente(enxuta, webService, maximos);
  ::unsetenv("TARVO_AUTORIDADE_ESPERA_MS");
  static const TCalendarioLeiautes sincrono = TCalendarioLeiautes::Ler(
      "[NFe Homologacao 2018-08-02]\nPacote = PL_010h_v1.03\nAutorizacaoAssincrona = 0\nFonte = bench\n");
  struct TRestaurar {
    ~TRestaurar() { dmNfe->RAVuZEv().SetCalendario(nullptr); }
  } restaurar;
  if (simultaneas > 0) {
    dmNfe->RAVuZEv().SetCalendario(&sincrono);
    if (WebService.RequisicoesSimultaneas != simultaneas)
      return Falhar(state, "the settings gave " + std::to_string(WebService.RequisicoesSimultaneas) +
                               " requests at once, not " + std::to_string(simultaneas));
  }
  // The ERP's files, written beforehand and moved in whole.
  const std::string preparo = ambiente.Raiz + "/preparo/";
  fs::create_directories(preparo);
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  const TDateTime agora = Now();
  const TDateTime agoraSP =
      agora + (TimeZoneParaMinutos(GetUTC("SP", agora)) - TimeZoneParaMinutos(TimeZoneDoSistema(agora))) / 1440.0;
  for (int i = 1; i <= total; ++i) {
    c.NotasFiscais().Clear();
    nfe::NotaFiscal* n = nfe::teste::AdicionarNotaStandIn(c, i);
    n->NFe().Ide.dEmi = agoraSP;
    n->GerarXML();
    teste::WriteTestFile(preparo + "nota" + IntToStrZero(i, 5) + ".xml", n->XMLOriginal());
  }
  c.NotasFiscais().Clear();
  const auto antigo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  const auto adiante = fs::file_time_type::clock::now() + std::chrono::hours(1);
  for (int i = 1; i <= atras; ++i) {
    const std::string arquivo = Emitente.HomologacaoEntrada + "zatras" + IntToStrZero(i, 6) + ".xml";
    teste::WriteTestFile(arquivo, "<NFe/>");
    fs::last_write_time(arquivo, adiante);
  }
  double segundos = 0, processador = 0, processadorDoCiclo = 0, esperaDoCiclo = 0, processadorAutoridade = 0;
  std::array<std::uint64_t, static_cast<int>(TEtapaMedida::emQuantidade)> etapas{}, vezes{}, doCiclo{};
  int autorizadas = 0;
  std::uint64_t comandos = 0, escritasPagina = 0, escritasNosCommits = 0, descargas = 0, preparos = 0, fechamentos = 0;
  // How the notes were signed: as the ERP's text stood, or written again from their model.
  std::uint64_t comoLidas = 0, regeneradas = 0;
  for (auto _ : state) {
    for (const auto& e : fs::directory_iterator(preparo)) {
      fs::last_write_time(e.path(), antigo);
      fs::rename(e.path(), Emitente.HomologacaoEntrada + e.path().filename().string());
    }
    const auto inicio = std::chrono::steady_clock::now();
    const double processadorAntes = CicloSegundosProcessador();
    const double processadorDoCicloAntes = CicloSegundosProcessador(CLOCK_THREAD_CPUTIME_ID);
    const double esperaDoCicloAntes = SegundosAEsperaDeProcessador();
    const double autoridadeAntes = SegundosProcessadorDe(ambiente.Autoridade.Servidor().Pid());
    const auto etapasAntes = TemposDasEtapas();
    const auto doCicloAntes = TemposDasEtapasDestaThread();
    const auto vezesAntes = VezesDasEtapas();
    const std::uint64_t comandosAntes = ComandosExecutados();
    const std::uint64_t escritasAntes = gCicloEscritasPagina.load();
    const std::uint64_t escritasNosCommitsAntes = gCicloEscritasPaginaNosCommits.load();
    const std::uint64_t descargasAntes = gCicloDescargas.load();
    const std::uint64_t preparosAntes = ComandosPreparados();
    const std::uint64_t fechamentosAntes = FechamentosPoupados();
    const nfe::TContagemAssinaturasNFe assinaturasAntes = nfe::ContagemAssinaturasNFe();
    int ciclos = 0;
    for (; ciclos < 40 && autorizadas < total; ++ciclos) {
      ambiente.Ciclo->Executar();
      if (!ambiente.Ciclo->UltimoErro().empty()) return Falhar(state, ambiente.Ciclo->UltimoErro());
      // The history's rows are never rewritten: counting them does not read the notes' old
      // versions, which the engine would clean up there and then (a page write a note and more,
      // counted in the measure). The rows themselves are checked once the clock stopped.
      autorizadas = ambiente.Contar("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD = 25");
    }
    segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    processador = CicloSegundosProcessador() - processadorAntes;
    processadorDoCiclo = CicloSegundosProcessador(CLOCK_THREAD_CPUTIME_ID) - processadorDoCicloAntes;
    esperaDoCiclo = SegundosAEsperaDeProcessador() - esperaDoCicloAntes;
    processadorAutoridade = SegundosProcessadorDe(ambiente.Autoridade.Servidor().Pid()) - autoridadeAntes;
    const auto etapasDepois = TemposDasEtapas();
    const auto doCicloDepois = TemposDasEtapasDestaThread();
    const auto vezesDepois = VezesDasEtapas();
    for (std::size_t k = 0; k < etapas.size(); ++k) {
      etapas[k] = etapasDepois[k] - etapasAntes[k];
      vezes[k] = vezesDepois[k] - vezesAntes[k];
      doCiclo[k] = doCicloDepois[k] - doCicloAntes[k];
    }
    escritasPagina = gCicloEscritasPagina.load() - escritasAntes;
    escritasNosCommits = gCicloEscritasPaginaNosCommits.load() - escritasNosCommitsAntes;
    descargas = gCicloDescargas.load() - descargasAntes;
    preparos = ComandosPreparados() - preparosAntes - static_cast<std::uint64_t>(ciclos);
    fechamentos = FechamentosPoupados() - fechamentosAntes;
    const nfe::TContagemAssinaturasNFe assinaturasDepois = nfe::ContagemAssinaturasNFe();
    comoLidas = assinaturasDepois.ComoLidas - assinaturasAntes.ComoLidas;
    regeneradas = assinaturasDepois.Regeneradas - assinaturasAntes.Regeneradas;
    // Less the bench's own counting query of each cycle.
    comandos = ComandosExecutados() - comandosAntes - static_cast<std::uint64_t>(ciclos);
    if (ambiente.Contar("SELECT COUNT(*) FROM NOTA WHERE STSCOD = 25") != autorizadas)
      return Falhar(state, "the notes' status does not follow their history");
  }
  if (autorizadas != total) return Falhar(state, "only " + std::to_string(autorizadas) + " notes authorised");
  if (ambiente.Autoridade.Duplicadas() != 0) return Falhar(state, "notes sent twice");
  state.counters["notas_por_segundo"] = autorizadas / segundos;
  state.counters["notas"] = autorizadas;
  state.counters["comandos_por_nota"] = static_cast<double>(comandos) / autorizadas;
  state.counters["ms_processador_por_nota"] = processador * 1000.0 / autorizadas;
  state.counters["us_por_nota"] = segundos * 1e6 / autorizadas;
  for (std::size_t k = 0; k < etapas.size(); ++k)
    state.counters[std::string("us_") + NomeDaEtapa(static_cast<TEtapaMedida>(k))] =
        static_cast<double>(etapas[k]) / 1000.0 / autorizadas;
  // The cycle's own thread alone (the one that runs it here), and what it spent outside the
  // steps: the work in memory between them (the rows, the batch, the answers), the bench's
  // counting query of each cycle among it.
  double doCicloTotal = 0;
  for (std::size_t k = 0; k < doCiclo.size(); ++k) {
    const double us = static_cast<double>(doCiclo[k]) / 1000.0 / autorizadas;
    doCicloTotal += us;
    state.counters[std::string("ciclo_us_") + NomeDaEtapa(static_cast<TEtapaMedida>(k))] = us;
  }
  state.counters["ciclo_us_fora_das_etapas"] = segundos * 1e6 / autorizadas - doCicloTotal;
  // What of the wall time the cycle's thread ran on a processor, and what it waited, ready to
  // run, for one to take it (held by another thread, the stand-in or the system, or idle and
  // slow to wake, as a virtual machine's are); the rest it waited for the disk, the authority or
  // the preparers.
  state.counters["ciclo_ms_processador_por_nota"] = processadorDoCiclo * 1000.0 / autorizadas;
  state.counters["ciclo_us_espera_por_processador"] = esperaDoCiclo * 1e6 / autorizadas;
  // And how often a note goes through it (the commits of a group, shared by its notes, below 1).
  for (std::size_t k = 0; k < vezes.size(); ++k)
    state.counters[std::string("vezes_") + NomeDaEtapa(static_cast<TEtapaMedida>(k))] =
        static_cast<double>(vezes[k]) / autorizadas;
  state.counters["us_processador_autoridade"] = processadorAutoridade * 1e6 / autorizadas;
  state.counters["escritas_pagina_por_nota"] = static_cast<double>(escritasPagina) / autorizadas;
  state.counters["escritas_pagina_nos_commits_por_nota"] = static_cast<double>(escritasNosCommits) / autorizadas;
  state.counters["fsync_por_nota"] = static_cast<double>(descargas) / autorizadas;
  state.counters["preparos_por_nota"] = static_cast<double>(preparos) / autorizadas;
  state.counters["fechamentos_poupados_por_nota"] = static_cast<double>(fechamentos) / autorizadas;
  state.counters["assinadas_como_lidas_por_nota"] = static_cast<double>(comoLidas) / autorizadas;
  state.counters["regeneradas_por_nota"] = static_cast<double>(regeneradas) / autorizadas;
  state.counters["lotes"] = ambiente.Contar("SELECT COUNT(*) FROM LOTE");
  // The client connections the requests came by: kept alive, a few for the whole run.
  state.counters["conexoes"] = static_cast<double>(ambiente.Autoridade.ConexoesDeAutorizacao());
  state.SetLabel(ambiente.ProcessadoresDaAutoridade.empty()
                     ? "autoridade nos processadores do programa"
                     : "autoridade nos processadores " + ambiente.ProcessadoresDaAutoridade);
}

void BM_Ciclo1000Notas(benchmark::State& state) { CicloDeNotas(state, 0); }
// A backlog of a busy day's notes taken by one cycle: what a pass costs must not grow with the
// notes the passes before it settled.
void BM_Ciclo5000Notas(benchmark::State& state) { CicloDeNotas(state, 0, 0, true, 0, 5000); }
// The batches of 50 with a backlog behind the notes that no pass takes yet.
void BM_Ciclo1000NotasComArquivosAtras(benchmark::State& state) {
  CicloDeNotas(state, 0, 0, true, static_cast<int>(state.range(0)));
}
void BM_Ciclo1000NotasSincrono(benchmark::State& state) { CicloDeNotas(state, static_cast<int>(state.range(0))); }
// The same with an authority 30 ms away (each answer held back that long), and 100 ms away.
void BM_Ciclo1000NotasSincrono30ms(benchmark::State& state) {
  CicloDeNotas(state, static_cast<int>(state.range(0)), 30);
}
void BM_Ciclo1000NotasSincrono100ms(benchmark::State& state) {
  CicloDeNotas(state, static_cast<int>(state.range(0)), 100);
}
// The batches of 50 and the synchronous road 100 ms away with the stand-in as the tests run it.
void BM_Ciclo1000NotasStandInRegistrando(benchmark::State& state) { CicloDeNotas(state, 0, 0, false); }
void BM_Ciclo1000NotasSincrono100msStandInRegistrando(benchmark::State& state) {
  CicloDeNotas(state, static_cast<int>(state.range(0)), 100, false);
}

// Authorised notes of series 2 stored over 400 days, and the settled batches of 50 they went
// in, as a year of the issuer leaves them.
void Armazenar(int quantidade) {
  if (quantidade == 0) return;
  TConexao& conexao = DmConnect->dbxConexao;
  conexao.IniciarTransacao();
  QSqlQuery q(conexao.Banco());
  PrepararOuErro(q, "INSERT INTO NOTA (ID, TPAMB, DTENTRADA, CNPJ_EMITENTE, ENV_REC, SERIE, NUMERO, EMISSAO, CHNFE, NPROT, "
                    "STSCOD, SITUACAO, TPEMIS, MODELO, CSTAT, FILE_XML) VALUES (NEXT VALUE FOR GEN_NOTA_ID, 2, :DIA, "
                    ":CNPJ, 'E', 2, :NUMERO, :DIA, :CHAVE, :NPROT, 25, 'AUTORIZADA', 1, 55, 100, '<nfeProc/>')");
  const TDateTime hoje = DateOf(Now());
  for (int i = 1; i <= quantidade; ++i) {
    const TDateTime dia = hoje - (quantidade - i) * 400.0 / quantidade;
    q.bindValue(":DIA", ParaQDate(dia));
    q.bindValue(":CNPJ", ParaQString(Emitente.CNPJCPF));
    q.bindValue(":NUMERO", i);
    q.bindValue(":CHAVE", ParaQString("35250311222333000181550020" + IntToStrZero(i, 9) + "100000000"));
    q.bindValue(":NPROT", ParaQString("135" + IntToStrZero(i, 12)));
    ExecutarOuErro(q);
  }
  QSqlQuery l(conexao.Banco());
  PrepararOuErro(l, "INSERT INTO LOTE (ALOTE, TPAMB, DATA, HORA, ENV_LOTE, RECIBO_DH, RET_RECIBO, PROTOCOLO_DH, NREC, "
                    "TARVO_DH, RET_PROTOCOLO) VALUES (NEXT VALUE FOR GEN_LOTE_ALOTE, 2, :DIA, CURRENT_TIME, '<enviNFe/>', "
                    ":DH, '<retEnviNFe/>', :DH, :NREC, :DH, '<retConsReciNFe/>')");
  for (int i = 1; i <= quantidade / 50; ++i) {
    const TDateTime dia = hoje - (quantidade / 50 - i) * 400.0 / (quantidade / 50);
    l.bindValue(":DIA", ParaQDate(dia));
    l.bindValue(":DH", ParaQDateTime(dia));
    l.bindValue(":NREC", ParaQString("351" + IntToStrZero(i, 12)));
    ExecutarOuErro(l);
  }
  conexao.Commit();
}

void BM_CicloOcioso(benchmark::State& state) {
  TAmbienteCiclo ambiente;
  Armazenar(static_cast<int>(state.range(0)));
  ambiente.Ciclo->Executar();
  for (auto _ : state) {
    ambiente.Ciclo->Executar();
    if (!ambiente.Ciclo->UltimoErro().empty()) return Falhar(state, ambiente.Ciclo->UltimoErro());
  }
  state.counters["notas_guardadas"] = ambiente.Contar("SELECT COUNT(*) FROM NOTA");
  state.counters["lotes_guardados"] = ambiente.Contar("SELECT COUNT(*) FROM LOTE");
}

// The disk's floor beside the cycle, on the same folder: a synchronous write of a 4 KB file ...
void BM_PisoFsync4KB(benchmark::State& state) {
  const char* temporarios = std::getenv("TMPDIR");
  std::string modelo = std::string(temporarios && *temporarios ? temporarios : "/tmp") + "/tarvo-bench-fsync-XXXXXX";
  const int fd = ::mkstemp(modelo.data());
  if (fd < 0) return Falhar(state, "no file for the fsync floor");
  const std::string bloco(4096, 'x');
  for (auto _ : state) {
    if (::pwrite(fd, bloco.data(), bloco.size(), 0) != static_cast<ssize_t>(bloco.size()) || ::fsync(fd) != 0) {
      ::close(fd);
      ::unlink(modelo.c_str());
      return Falhar(state, "fsync failed");
    }
  }
  ::close(fd);
  ::unlink(modelo.c_str());
  state.counters["fsync_por_segundo"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ... and a commit of one row by the embedded engine with forced writes.
void BM_PisoCommitUmaLinha(benchmark::State& state) {
  TAmbienteCiclo ambiente;
  TConexao& conexao = DmConnect->dbxConexao;
  {
    QSqlQuery ddl(conexao.Banco());
    ExecutarOuErro(ddl, "CREATE TABLE PISO_COMMIT (ID INTEGER NOT NULL)");
  }
  int id = 0;
  for (auto _ : state) {
    conexao.IniciarTransacao();
    {
      QSqlQuery q(conexao.Banco());
      PrepararOuErro(q, "INSERT INTO PISO_COMMIT (ID) VALUES (:ID)");
      q.bindValue(":ID", ++id);
      ExecutarOuErro(q);
    }
    conexao.Commit();
  }
  state.counters["commits_por_segundo"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PisoFsync4KB)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoCommitUmaLinha)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ciclo1000Notas)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo5000Notas)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo1000NotasComArquivosAtras)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo1000NotasSincrono)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo1000NotasSincrono30ms)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo1000NotasSincrono100ms)->Arg(8)->Arg(25)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo1000NotasStandInRegistrando)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ciclo1000NotasSincrono100msStandInRegistrando)->Arg(8)->Arg(25)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CicloOcioso)->Arg(0)->Arg(100000)->Iterations(50)->Unit(benchmark::kMillisecond);
