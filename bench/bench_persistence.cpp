// 1,000 notes stored through Nota_Gravar, each with its NOTALOG row and its .RET file, on an
// embedded database made from the schema (forced writes on, the engine's default).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/base/Configuracao.h"
#include "core/base/Mensagem.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "dfe/base/StrUtils.h"
#include "TravasDoMotor.h"

using namespace tarvo;

// Each call builds its own database in a fresh temporary folder and points the program's globals
// at it, so the two variants never share rows. The setup stays outside the time that segundos
// holds.
static void Medir(benchmark::State& state, bool transacaoGlobal) {
  char modelo[] = "/tmp/tarvo-bench-XXXXXX";
  const std::string raiz = ::mkdtemp(modelo);
  bench::PastaDeTravasDoProcesso();
  int argc = 1;
  char nome[] = "bench_persistence";
  char* argv[] = {nome, nullptr};
  // QCoreApplication keeps references to argc and argv, so both are locals that outlive it.
  QCoreApplication app(argc, argv);
  // Messages go to stderr and are answered OK at once, so none waits for a reply.
  DefinirTratadorMensagem([](const std::string& t, const std::string&, TIconeMensagem, TBotoesMensagem) {
    std::fprintf(stderr, "%s\n", t.c_str());
    return TRespostaMensagem::rmOK;
  });
  const std::string banco = raiz + "/TARVO.FDB";
  CriarBancoDeDados(banco, "SYSDBA", "plumbvane");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // connection is set up.
  std::ofstream(raiz + "/Tarvo.ini") << "[CONEXAO_BANCO]\nHostName=\nDataBase=" << banco << "\n";
  DefinirPastaPrograma(raiz);
  TDmConnect connect;
  DmConnect = &connect;
  connect.DataModuleCreate();
  TDmDao dao(connect.dbxConexao);
  DmDao = &dao;
  Emitente.CNPJCPF = "11222333000181";
  Emitente.HomologacaoRetorno = raiz + "/retorno/";
  WebService.Ambiente = 2;

  const int total = 1000;
  int gravadas = 0;
  double segundos = 0;
  for (auto _ : state) {
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 1; i <= total; ++i) {
      TDadosDocumento d;
      // The number varies the key: 6 + 14 + 5 + 9 + 1 + 8 + 1 = 44 digits, with 000000007 and
      // 00000007 for i = 7.
      const std::string chave = "352403" + Emitente.CNPJCPF + "55001" + IntToStrZero(i, 9) + "1" + IntToStrZero(i, 8) + "0";
      d.Id = "NFe" + chave;
      d.Serie = 1;
      d.Numero = i;
      d.dEmi = Now();
      d.EmitCNPJCPF = Emitente.CNPJCPF;
      d.DestCNPJCPF = "12345678909";
      d.DestxNome = "CLIENTE";
      d.vNF = Currency::FromString("100.50");
      d.XMLOriginal = "<NFe><infNFe Id=\"" + d.Id + "\"/></NFe>";
      if (transacaoGlobal) {
        // As the entry-folder step stores a note: open, save and commit in one transaction.
        TTransacaoGlobal t;
        Nota_Open(chave);
        if (Nota_Gravar(d, 10, "cliente@exemplo.com.br", 55, 0)) ++gravadas;
        t.Commit();
      } else {
        Nota_Open(chave);
        if (Nota_Gravar(d, 10, "cliente@exemplo.com.br", 55, 0)) ++gravadas;
      }
    }
    // Assigned, not added, while gravadas accumulates: the rate holds for a single iteration only.
    segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  }
  state.counters["notas_por_segundo"] = gravadas / segundos;
  state.counters["notas"] = gravadas;
  // The note is closed while the globals still point to live objects; they are then cleared before
  // connect and dao leave scope.
  Nota_Close();
  DmDao = nullptr;
  DmConnect = nullptr;
  connect.dbxConexao.Fechar();
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing.
  std::filesystem::remove_all(raiz, ec);
}
static void BM_NotaGravar1000(benchmark::State& state) { Medir(state, false); }
static void BM_NotaGravar1000_TransacaoGlobal(benchmark::State& state) { Medir(state, true); }
// One iteration, since a second would repeat the same 1000 keys.
BENCHMARK(BM_NotaGravar1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_NotaGravar1000_TransacaoGlobal)->Iterations(1)->Unit(benchmark::kSecond);
