// One note issued the way the processing cycle does it: the ERP's XML text of a note of 1, 10,
// 50, 200 or 990 items (the most the layout allows) loaded into the note collection, signed with the test certificate, validated against the
// layout schema and written to its file; and a batch of 50 one-item notes issued together and
// saved by one GravarXML of the collection, its files flushed together. Beside it, the bare costs of the same run done
// directly with libxml2 and OpenSSL, each counted once: parsing the text; canonicalising
// infNFe of the parsed text with its SHA-1 and the RSA-SHA1 signature of SignedInfo;
// validating the parsed signed document with the compiled schema; and the durable write of the
// signed text as a new file. (The parse is its own bare cost: the signature and the validation
// take documents already parsed, so that the sum does not count it three times.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "CustosBase.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Secret.h"
#include "dfe/ssl/CertContext.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/ssl/OpenSSLUtil.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace {

using namespace tarvo;
using namespace tarvo::nfe;

const std::string kShared = TARVO_SHARED_DIR;
const std::string kPfx = kShared + "/fixtures/certs/cnpj-06157250000116.pfx";
const std::string kSchemas = kShared + "/schemas/nfe/PL_010_V1.30";

using tarvo::bench::Falhar;


const std::string& Pasta() {
  static const tarvo::bench::TPastaPrivada pasta;
  return pasta.Caminho;
}

void PreencherNota(TNFe& nfe, int itens) {
  nfe.infNFe.Versao = 4.00;
  TIde& ide = nfe.Ide;
  ide.cUF = 35;
  ide.cNF = 20240;
  ide.natOp = "VENDA DE MERCADORIA";
  ide.modelo = 55;
  ide.serie = 1;
  ide.nNF = 1234;
  ide.dEmi = IncMinute(Now(), -10);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.cMunFG = 3550308;
  ide.tpImp = TZUReTipoImpressao::tiRetrato;
  ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ide.indPres = TdfePresencaComprador::pcPresencial;
  ide.verProc = "ERP 1.0";
  TEmit& emit = nfe.Emit;
  emit.CNPJCPF = "06157250000116";
  emit.xNome = "EMPRESA DE TESTE LTDA";
  emit.EnderEmit = {"Rua das Notas", "100", "", "Centro", 3550308, "SAO PAULO", "SP", 1001000, 1058, "BRASIL", ""};
  emit.IE = "111111111119";
  emit.CRT = TdfeCRT::crtSimplesNacional;
  TDest& dest = nfe.Dest;
  dest.CNPJCPF = "58716523000119";
  dest.xNome = "CLIENTE DE TESTE";
  dest.EnderDest = {"Av. Teste", "2040", "", "Centro", 3550308, "SAO PAULO", "SP", 4207040, 1058, "BRASIL", ""};
  dest.indIEDest = TindIEDest::inNaoContribuinte;
  Currency total;
  for (int i = 1; i <= itens; ++i) {
    TDetCollectionItem& det = *nfe.Det.New();
    TProd& p = det.Prod;
    p.nItem = i;
    char texto[64];
    std::snprintf(texto, sizeof texto, "P%d", i);
    p.cProd = std::string(texto);
    p.cEAN = std::string("SEM GTIN");
    p.cEANTrib = p.cEAN;
    std::snprintf(texto, sizeof texto, "PRODUTO DE TESTE NUMERO %d", i);
    p.xProd = std::string(texto);
    p.NCM = "64011000";
    p.CFOP = "5102";
    p.uCom = p.uTrib = "UN";
    p.qCom = p.qTrib = Currency(2);
    p.vUnCom = p.vUnTrib = 12.5;
    p.vProd = Currency(25);
    p.IndTot = TdfeIndicadorTotal::itSomaTotalNFe;
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    det.Imposto.PIS.CST = TCSTPis::pis07;
    det.Imposto.COFINS.CST = TCSTCofins::cof07;
    total += Currency(25);
  }
  nfe.Total.ICMSTot.vProd = total;
  nfe.Total.ICMSTot.vNF = total;
  nfe.Transp.modFrete = TdfeModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = *nfe.pag.New();
  pag.tPag = TdfeFormaPagamento::fpDinheiro;
  pag.vPag = total;
}

std::unique_ptr<TRAVuZEv> NovoComponente() {
  DefinirArquivoChaveSegredos(Pasta() + "/Tarvo.key");
  auto c = TZUReDFe::Criar<TRAVuZEv>();
  auto& conf = c->Configuracoes();
  conf.Arquivos().SetPathSalvar(Pasta() + "/Docs");
  conf.Arquivos().SetPathSchemas(kSchemas);
  conf.Arquivos().SetIniServicos(Pasta() + "/sem-tabela.ini");
  conf.Arquivos().SetSalvar(false);  // the one write counted is GravarXML's
  conf.Geral().SetSSLLib(libOpenSSL);
  conf.Certificados().SetArquivoPFX(kPfx);
  conf.Certificados().SetSenha("minhasenha");
  if (c->SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
    c->SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c->SSL()));
  return c;
}

// The ERP's text of a note of so many items (and of its number): the note as the writer makes
// it, unsigned.
const std::string& TextoERP(int itens, int numero = 1234) {
  static std::map<std::pair<int, int>, std::string> textos;
  std::string& texto = textos[{itens, numero}];
  if (texto.empty()) {
    auto c = NovoComponente();
    NotaFiscal& n = *c->NotasFiscais().Add();
    PreencherNota(n.NFe(), itens);
    n.NFe().Ide.nNF = numero;
    texto = n.GerarXML();
  }
  return texto;
}

TRAVuZEv& Componente() {
  static std::unique_ptr<TRAVuZEv> c = NovoComponente();
  return *c;
}

// The microseconds the issues spent in their own write.
double gGravacaoUs = 0;

std::size_t Emitir(int itens) {
  TNotasFiscais& notas = Componente().NotasFiscais();
  notas.Clear();
  notas.LoadFromString(TextoERP(itens));
  NotaFiscal& n = *notas.Items(0);
  n.Assinar();
  n.Validar();
  // Each note its own new file, as in the entry folder's processing.
  static long contador = 0;
  const auto inicio = std::chrono::steady_clock::now();
  n.GravarXML("nota" + std::to_string(++contador) + "-nfe.xml", Pasta() + "/notas");
  gGravacaoUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
  return n.XMLAssinado().size();
}

// --- The bare costs ------------------------------------------------------------------------------

const tarvo::bench::TCustosBase& Bare(int itens) {
  static std::map<int, std::unique_ptr<tarvo::bench::TCustosBase>> bares;
  auto& b = bares[itens];
  if (!b) {
    Emitir(itens);
    b = std::make_unique<tarvo::bench::TCustosBase>(kPfx, "minhasenha", kSchemas + "/nfe_v4.00.xsd", TextoERP(itens),
                                                    Componente().NotasFiscais().Items(0)->XMLAssinado(),
                                                    Pasta() + "/bare");
  }
  return *b;
}

int Itens(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// How the run's notes were signed: the share signed as their text was read, and the share
// written again from their model first.
class TContarAssinaturas {
public:
  TContarAssinaturas() : FInicio(ContagemAssinaturasNFe()) {}
  void Contar(benchmark::State& state) const {
    const TContagemAssinaturasNFe fim = ContagemAssinaturasNFe();
    const double lidas = static_cast<double>(fim.ComoLidas - FInicio.ComoLidas);
    const double regeneradas = static_cast<double>(fim.Regeneradas - FInicio.Regeneradas);
    const double geradas = static_cast<double>(fim.ComoGeradas - FInicio.ComoGeradas);
    const double total = lidas + regeneradas + geradas;
    state.counters["assinadas_como_lidas"] = total > 0 ? lidas / total : 0;
    state.counters["regeneradas"] = total > 0 ? regeneradas / total : 0;
  }

private:
  TContagemAssinaturasNFe FInicio;
};

void BM_EmitirNota(benchmark::State& state) {
  Bare(Itens(state));
  const TContarAssinaturas contagem;
  for (auto _ : state) benchmark::DoNotOptimize(Emitir(Itens(state)));
  contagem.Contar(state);
  state.counters["notas_por_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Bare_Parse(benchmark::State& state) {
  const auto& bare = Bare(Itens(state));
  for (auto _ : state) benchmark::DoNotOptimize(bare.Parse());
}

void BM_Bare_C14N_SHA1_RSA(benchmark::State& state) {
  const auto& bare = Bare(Itens(state));
  for (auto _ : state) benchmark::DoNotOptimize(bare.Assinar());
}

void BM_Bare_Schema(benchmark::State& state) {
  const auto& bare = Bare(Itens(state));
  for (auto _ : state) benchmark::DoNotOptimize(bare.Validar());
}

void BM_Bare_Gravacao(benchmark::State& state) {
  const auto& bare = Bare(Itens(state));
  for (auto _ : state) benchmark::DoNotOptimize(bare.Gravar());
}

// Per item as well, so that a large note's cost can be set against a small one's.
void BM_Comparado(benchmark::State& state) {
  const int itens = Itens(state);
  Bare(itens);
  const TContarAssinaturas contagem;
  tarvo::bench::MedirComparado(state, Bare(itens), [itens] { return Emitir(itens); }, &gGravacaoUs);
  contagem.Contar(state);
  state.counters["emitir_sem_gravar_us_por_item"] = state.counters["emitir_sem_gravar_us"].value / itens;
  state.counters["bare_sem_gravar_us_por_item"] =
      (state.counters["parse_us"].value + state.counters["assinar_us"].value + state.counters["validar_us"].value) /
      itens;
}

// The sizes of note measured: one item, the usual few, and up to the layout's most.
void Tamanhos(benchmark::internal::Benchmark* b) {
  for (int itens : {1, 10, 50, 100, 200, 990}) b->Arg(itens);
}

// The memory an issue needs at its peak beside the floor's: each measured once, in a process of
// its own, so the iterations only repeat the measure. Cold ("pico_…"), the peak holds the code
// each side runs, mapped again by the measuring child as it runs it; warm ("…_aquecido"), what
// one more issue takes once its code is resident, as in the running program.
void BM_PicoMemoria(benchmark::State& state) {
  const int itens = Itens(state);
  const auto& bare = Bare(itens);
  const auto limpar = [] { Componente().NotasFiscais().Clear(); };
  const auto emitir = [itens] { Emitir(itens); };
  const auto piso = [&bare] { bare.EmUmDocumento(); };
  double frioEmitir = 0, frioBare = 0, quenteEmitir = 0, quenteBare = 0;
  for (auto _ : state) {
    frioEmitir = tarvo::bench::PicoMiB(limpar, emitir);
    frioBare = tarvo::bench::PicoMiB({}, piso);
    quenteEmitir = tarvo::bench::PicoMiB(limpar, emitir, true);
    quenteBare = tarvo::bench::PicoMiB({}, piso, true);
  }
  state.counters["pico_emitir_MiB"] = frioEmitir;
  state.counters["pico_bare_MiB"] = frioBare;
  state.counters["razao_pico"] = frioBare > 0 ? frioEmitir / frioBare : 0;
  state.counters["pico_emitir_aquecido_MiB"] = quenteEmitir;
  state.counters["pico_bare_aquecido_MiB"] = quenteBare;
  state.counters["razao_pico_aquecido"] = quenteBare > 0 ? quenteEmitir / quenteBare : 0;
}

BENCHMARK(BM_EmitirNota)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Parse)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_C14N_SHA1_RSA)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Schema)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Gravacao)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Comparado)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicoMemoria)->Apply(Tamanhos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
// Where the time of one issue goes: reading, a generation alone, signing (which takes the text
// just generated as it stands and, for an NFC-e, writes the note again with its supplement),
// validation and the write.
namespace {
void BM_Fases(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int itens = Itens(state);
  Bare(itens);
  double t[5] = {0, 0, 0, 0, 0};
  for (auto _ : state) {
    TNotasFiscais& notas = Componente().NotasFiscais();
    auto a = Clock::now();
    notas.Clear();
    notas.LoadFromString(TextoERP(itens));
    NotaFiscal& n = *notas.Items(0);
    auto b = Clock::now();
    n.GerarXML();
    auto c = Clock::now();
    n.Assinar();
    auto d = Clock::now();
    n.Validar();
    auto e = Clock::now();
    static long k = 0;
    n.GravarXML("fase" + std::to_string(++k) + "-nfe.xml", Pasta() + "/fases");
    auto f = Clock::now();
    t[0] += std::chrono::duration<double, std::micro>(b - a).count();
    t[1] += std::chrono::duration<double, std::micro>(c - b).count();
    t[2] += std::chrono::duration<double, std::micro>(d - c).count();
    t[3] += std::chrono::duration<double, std::micro>(e - d).count();
    t[4] += std::chrono::duration<double, std::micro>(f - e).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ler"] = t[0] / n;
  state.counters["gerar"] = t[1] / n;
  state.counters["assinar"] = t[2] / n;
  state.counters["validar"] = t[3] / n;
  state.counters["gravar"] = t[4] / n;
}
BENCHMARK(BM_Fases)->Apply(Tamanhos)->Unit(benchmark::kMicrosecond);
// A batch of 50 one-item notes, each of its own number: loaded, signed and validated one by
// one, then saved by one GravarXML of the collection into a folder, as a send's batch is kept.
// Every iteration replaces the batch's 50 files of the last one.
void BM_Lote50Notas(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kNotas = 50;
  const std::string pasta = Pasta() + "/lote";
  double gravarMs = 0;
  for (auto _ : state) {
    TNotasFiscais& notas = Componente().NotasFiscais();
    notas.Clear();
    for (int k = 0; k < kNotas; ++k) {
      notas.LoadFromString(TextoERP(1, 2000 + k));
      NotaFiscal& n = *notas.Items(k);
      n.Assinar();
      n.Validar();
    }
    const auto inicio = Clock::now();
    if (!notas.GravarXML(pasta + "/")) Falhar("the batch was not saved");
    gravarMs += std::chrono::duration<double, std::milli>(Clock::now() - inicio).count();
  }
  if (std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()) != kNotas)
    Falhar("the batch's notes did not get a file each");
  const double n = static_cast<double>(state.iterations());
  state.counters["notas_por_s"] = benchmark::Counter(kNotas * n, benchmark::Counter::kIsRate);
  state.counters["gravar_ms_por_lote"] = gravarMs / n;
}
BENCHMARK(BM_Lote50Notas)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

}
