// Each reader of outside text fed mutations of the shared fixtures for a fixed time, under the
// sanitizers of the test build: a crash, a leak or undefined behaviour stops the run, and the
// input that did it is written beside the test for the next run to start from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fuzz/AlvosFuzz.h"
#include "support/TestFiles.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define TARVO_FUZZ_SANITIZADO 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define TARVO_FUZZ_SANITIZADO 1
#endif
#endif

namespace tarvo::teste::fuzz {
namespace {

namespace fs = std::filesystem;

// The input under way, for the sanitizers' last words.
const std::string* gAtual = nullptr;
const char* gAlvo = "";

void GuardarEntrada() {
  if (!gAtual) return;
  const std::string nome = std::string("fuzz-falha-") + gAlvo + ".xml";
  if (std::FILE* f = std::fopen(nome.c_str(), "wb")) {
    std::fwrite(gAtual->data(), 1, gAtual->size(), f);
    std::fclose(f);
    std::fprintf(stderr, "entrada que falhou: %s\n", nome.c_str());
  }
}

// A target that finds a document changed (not only a crash) aborts: the input is kept too.
void GuardarEntradaAoAbortar(int sinal) {
  GuardarEntrada();
  std::signal(sinal, SIG_DFL);
  std::raise(sinal);
}

bool ExtensaoDeSemente(const fs::path& arquivo) {
  std::string extensao = arquivo.extension().string();
  for (char& c : extensao) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extensao == ".xml" || extensao == ".json";
}

// The shared fixtures (the NF-e and CT-e documents and the outside NFS-e messages of many
// cities), the project's own CT-e and NFS-e fixtures, and the JSON answers of the national
// NFS-e services beside this test.
std::vector<std::string> Sementes() {
  std::vector<std::string> sementes;
  const std::string testes = tarvo::teste::SourceDir() + "/tests";
  for (const std::string& pasta :
       {SharedPath("fixtures"), testes + "/cte/model/fixtures", testes + "/nfse", testes + "/fuzz/sementes"}) {
    std::vector<fs::path> arquivos;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
      if (e.is_regular_file() && ExtensaoDeSemente(e.path()) && e.file_size() < 512 * 1024)
        arquivos.push_back(e.path());
    std::sort(arquivos.begin(), arquivos.end());
    for (const auto& a : arquivos) sementes.push_back(ReadTestFile(a.string()));
  }
  return sementes;
}

// What breaks readers: numbers that no field holds or that are garbled, markup out of place,
// bytes that are no UTF-8, references to what is not there.
const char* const kFichas[] = {
    "1234567890123456789012345678901234567890", "-1", "+1", "1.00", "1 0 0", "1e400", "-1e400", "NaN",
    "inf", "0x10", "99999999999999999999.99", "-9223372036854775809", "", " ", "<", ">", "&", "&amp;",
    "&#0;", "&#x110000;", "&nao;", "]]>", "<![CDATA[", "<!--", "-->", "<?x?>", "\xC3", "\xFF\xFE",
    "\xEF\xBB\xBF", " xmlns:a=\"urn:a\"", " a=\"=\"", "</", "/>", "\t\r\n", "0000-00-00T25:61:61-99:99",
    "2024-02-30", "T", ":", "Z"};

class TMutador {
public:
  // Each input starts from one of the bases; pieces of any seed go into it.
  TMutador(const std::vector<std::string>& bases, const std::vector<std::string>& sementes, unsigned semente)
      : FBases(bases), FSementes(sementes), FAleatorio(semente) {}

  std::string Proxima() {
    std::string s = FBases[Ate(FBases.size())];
    const std::size_t vezes = 1 + Ate(4);
    for (std::size_t i = 0; i < vezes; ++i) Mutar(s);
    return s;
  }

private:
  std::size_t Ate(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(FAleatorio); }

  void Mutar(std::string& s) {
    const std::size_t p = Ate(s.size() + 1);
    switch (Ate(8)) {
      case 0:
        if (!s.empty()) s[Ate(s.size())] ^= static_cast<char>(1u << Ate(8));
        break;
      case 1: s.insert(p, 1, static_cast<char>(Ate(256))); break;
      case 2: s.erase(p, Ate(64)); break;
      case 3: {  // a piece of the text again elsewhere
        const std::size_t de = Ate(s.size() + 1);
        const std::string pedaco = s.substr(de, Ate(256));
        s.insert(Ate(s.size() + 1), pedaco);
        break;
      }
      case 4: {  // the digits of a value replaced
        const std::size_t d = s.find_first_of("0123456789", p);
        if (d == std::string::npos) break;
        const std::size_t fim = s.find_first_not_of("0123456789.,", d);
        s.replace(d, (fim == std::string::npos ? s.size() : fim) - d, kFichas[Ate(std::size(kFichas))]);
        break;
      }
      case 5: s.insert(p, kFichas[Ate(std::size(kFichas))]); break;
      case 6: s.resize(p); break;
      default: {  // the text of another document spliced in
        const std::string& outra = FSementes[Ate(FSementes.size())];
        const std::size_t de = Ate(outra.size() + 1);
        s.insert(p, outra.substr(de, Ate(4096)));
        break;
      }
    }
  }

  const std::vector<std::string>& FBases;
  const std::vector<std::string>& FSementes;
  std::mt19937 FAleatorio;
};

double Segundos() {
  if (const char* s = std::getenv("TARVO_FUZZ_SEGUNDOS")) return std::atof(s);
  return 2.0;
}

// The sequence of mutations: always the same one in the suite; a longer search by hand can
// take another.
unsigned SementeDasMutacoes() {
  if (const char* s = std::getenv("TARVO_FUZZ_SEMENTE")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  return 20240601u;
}

class FuzzLeitores : public ::testing::TestWithParam<TAlvoFuzz> {};

TEST_P(FuzzLeitores, MutatedFixturesNeverBreakTheReader) {
  static const std::vector<std::string> sementes = Sementes();
  ASSERT_GT(sementes.size(), 10u);
  const TAlvoFuzz alvo = GetParam();
#ifdef TARVO_FUZZ_SANITIZADO
  __sanitizer_set_death_callback(GuardarEntrada);
#endif
  std::signal(SIGABRT, GuardarEntradaAoAbortar);
  gAlvo = alvo.Nome;
  // A failure kept from an earlier run is tried first.
  const std::string guardada = ReadFile(std::string("fuzz-falha-") + alvo.Nome + ".xml");
  if (!guardada.empty()) alvo.Alvo(guardada);
  // The seeds whole, then mutations of them for the time given, always the same sequence.
  for (const std::string& s : sementes) {
    gAtual = &s;
    alvo.Alvo(s);
  }
  std::vector<std::string> bases;
  for (const std::string& s : sementes)
    if (s.find(alvo.Marca) != std::string::npos) bases.push_back(s);
  ASSERT_FALSE(bases.empty()) << "no seed holds " << alvo.Marca;
  TMutador mutador(bases, sementes, SementeDasMutacoes());
  const auto fim = std::chrono::steady_clock::now() + std::chrono::duration<double>(Segundos());
  std::size_t rodadas = 0;
  while (std::chrono::steady_clock::now() < fim) {
    const std::string entrada = mutador.Proxima();
    gAtual = &entrada;
    alvo.Alvo(entrada);
    ++rodadas;
  }
  gAtual = nullptr;
  RecordProperty("rodadas", std::to_string(rodadas));
  EXPECT_GT(rodadas, 0u);
}

INSTANTIATE_TEST_SUITE_P(Alvos, FuzzLeitores, ::testing::ValuesIn(Alvos()),
                         [](const ::testing::TestParamInfo<TAlvoFuzz>& i) { return std::string(i.param.Nome); });

}  // namespace
}  // namespace tarvo::teste::fuzz
