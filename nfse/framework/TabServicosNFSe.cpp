/*
 * Supplies service descriptions from one of two sources. The usual path takes bytes from the
 * configured file or the embedded resource, decodes and splits them into FParamsTab, then parses
 * those lines into FIniServicos, where each code is a section. The other path searches a plain
 * text file line by line and uses none of that state. A lookup parses FParamsTab but does not fill
 * it, so one of the loading methods or SetParamsTab has to come first.
 */
#include "nfse/framework/TabServicosNFSe.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReRecursos.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/RecursosNFSe.h"

namespace fs = std::filesystem;

namespace tarvo::nfse {

namespace {

// Binary mode keeps line ends and any byte-order mark intact for TextoDeArquivo. A file that
// cannot be opened gives an empty string.
std::string LerBytes(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Blank lines are kept, but a final line end adds no extra entry: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> Linhas(std::string_view texto) {
  std::vector<std::string> out;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string l(texto.substr(inicio, fim - inicio));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(std::move(l));
    inicio = fim + 1;
  }
  return out;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

// The first place where the code stands as a whole number: "0101" is not found inside "10101".
std::size_t AcharCodigoInteiro(std::string_view linha, std::string_view codigo) {
  // The search resumes one character after a rejected match: in "10101 0101" the code "0101" is
  // refused at 1, after a digit, and accepted at 6.
  for (std::size_t p = linha.find(codigo); p != std::string_view::npos; p = linha.find(codigo, p + 1)) {
    const bool antes = p > 0 && Digito(linha[p - 1]);
    const bool depois = p + codigo.size() < linha.size() && Digito(linha[p + codigo.size()]);
    if (!antes && !depois) return p;
  }
  return std::string_view::npos;
}

}  // namespace

TTabServicosNFSe::TTabServicosNFSe(const TConfigGeral& AConfigGeral) : FConfigGeral(AConfigGeral) {}
TTabServicosNFSe::~TTabServicosNFSe() = default;

void TTabServicosNFSe::CarregarTabServicos() {
  std::string bytes;
  const std::string arquivo = Trim(FConfigGeral.IniTabServicos);
  std::error_code ec;
  // The error_code overload makes a file system error count as "no file" instead of throwing, so
  // the embedded table is used.
  if (!arquivo.empty() && fs::is_regular_file(arquivo, ec)) bytes = LerBytes(arquivo);
  if (bytes.empty()) {
    RegistrarRecursosNFSe();
    bytes = std::string(LerRecurso("TabServicos"));
  }
  FParamsTab = Linhas(TextoDeArquivo(bytes));
  // New lines make the parsed table stale, and the next lookup parses again.
  FIniCarregado = false;
}

void TTabServicosNFSe::CarregarIniServicos(bool ApenasSeNaoCarregado) {
  if (ApenasSeNaoCarregado && FIniCarregado) return;
  // Lines already held are parsed again but not reread from disk, even when the argument is false.
  if (FParamsTab.empty()) CarregarTabServicos();
  FIniServicos.SetStrings(FParamsTab);
  FIniCarregado = true;
}

std::string TTabServicosNFSe::ItemListaServicoDescricao(std::string_view ACodigo) {
  const std::string codigo = OnlyNumbers(ACodigo);
  if (FConfigGeral.TabServicosExt) return ObterDescricaoServicoTxt(codigo);
  if (codigo.empty()) return {};
  // Parsed again when ParamsTab changed, so that a list given through SetParamsTab takes effect.
  if (!FIniCarregado) {
    FIniServicos.SetStrings(FParamsTab);
    FIniCarregado = true;
  }
  return FIniServicos.ReadString(codigo, "Descricao", "");
}

std::string ObterDescricaoServicoTxt(std::string_view ACodigo) {
  return ObterDescricaoServicoTxt(ACodigo, PastaDoPrograma() + "TabServicos.txt");
}

std::string ObterDescricaoServicoTxt(std::string_view ACodigo, const std::string& AArquivo) {
  std::error_code ec;
  if (ACodigo.empty() || !fs::is_regular_file(AArquivo, ec)) return {};
  for (const std::string& linha : Linhas(TextoDeArquivo(LerBytes(AArquivo)))) {
    std::size_t p = AcharCodigoInteiro(linha, ACodigo);
    if (p == std::string::npos) continue;
    std::string resto = linha;
    resto.erase(p, ACodigo.size());
    std::string descricao = Trim(resto);
    // A line with nothing but the code is passed over, and the search goes on to later lines.
    if (!descricao.empty()) return descricao;
  }
  return {};
}

}  // namespace tarvo::nfse
