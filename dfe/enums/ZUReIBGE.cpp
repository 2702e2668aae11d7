/*
 * Looks up municipalities by code or by name in a table of text lines. Tabela::Ler turns the text
 * into one vector of records plus two hash indexes, and Carregar decides for each search whether
 * that text comes from a file on disk or from the array built into the program. Both searches call
 * Carregar themselves, so no loading step has to come first. They copy their matches into
 * FCidades, which the next search on the same object clears.
 */
#include "dfe/enums/ZUReIBGE.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

const char kTabelaEmbutida[] =
#include "dfe/enums/ZUReIBGETabela.inc"
    ;

std::string ChaveNome(std::string_view nome) { return UpperCase(RemoverAcentos(Trim(nome))); }

}  // namespace

// The indexes hold positions in Cidades, not pointers, because the vector moves its elements while
// it grows.
struct TZUReIBGE::Tabela {
  std::vector<TZUReIBGECidade> Cidades;
  std::unordered_map<int, std::size_t> PorCodigo;
  std::unordered_multimap<std::string, std::size_t> PorNome;

  static std::shared_ptr<const Tabela> Ler(std::string_view texto, const std::string& origem) {
    auto t = std::make_shared<Tabela>();
    std::size_t numero = 0, inicio = 0;
    texto = StripUtf8Bom(texto);
    while (inicio < texto.size()) {
      std::size_t fim = texto.find('\n', inicio);
      if (fim == std::string_view::npos) fim = texto.size();
      std::string linha = Trim(texto.substr(inicio, fim - inicio));
      inicio = fim + 1;
      ++numero;
      // A blank line is skipped but still counted, so the number in an error message matches the
      // file, and a header counts as one only on the very first line.
      if (linha.empty()) continue;
      auto campos = Split(linha, ';');
      auto codigo = campos.empty() ? std::nullopt : TryStrToInt(campos[0]);
      if (!codigo) {
        if (numero == 1) continue;  // header
        throw EZUReException("Tabela de municípios inválida: " + origem + ", linha " + std::to_string(numero));
      }
      // Exactly seven digits are required because the state is cut from the code by division:
      // 3550308 / 100000 gives 35.
      if (campos.size() < 3 || *codigo < 1000000 || *codigo > 9999999)
        throw EZUReException("Tabela de municípios inválida: " + origem + ", linha " + std::to_string(numero));
      TZUReIBGECidade c;
      c.CodMunicipio = *codigo;
      c.UF = UpperCase(Trim(campos[1]));
      c.Municipio = EnsureUtf8(Trim(campos[2]));
      c.CodUF = *codigo / 100000;
      // For a repeated code emplace keeps the first record; the later one can still be found by
      // name.
      t->PorCodigo.emplace(c.CodMunicipio, t->Cidades.size());
      t->PorNome.emplace(ChaveNome(c.Municipio), t->Cidades.size());
      t->Cidades.push_back(std::move(c));
    }
    return t;
  }
};

TZUReIBGE::TZUReIBGE() = default;
TZUReIBGE::~TZUReIBGE() = default;

std::string_view TZUReIBGE::TabelaEmbutida() { return {kTabelaEmbutida, sizeof(kTabelaEmbutida) - 1}; }

std::string TZUReIBGE::PastaDoPrograma() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

// The table is read again only when the chosen path changes or the file appears or disappears, so
// an edit to a file already loaded goes unnoticed.
const TZUReIBGE::Tabela& TZUReIBGE::Carregar() {
  std::string arquivo = CacheArquivo.empty() ? PastaDoPrograma() + NomeArquivoPadrao : CacheArquivo;
  std::error_code ec;
  bool existe = std::filesystem::is_regular_file(arquivo, ec);
  std::string alvo = existe ? arquivo : std::string();
  if (FTabela && alvo == FArquivoCarregado) return *FTabela;

  if (!existe) {
    // Parsed once and shared by the objects that use the embedded table.
    static const std::shared_ptr<const Tabela> embutida = Tabela::Ler(TabelaEmbutida(), "tabela embutida");
    FTabela = embutida;
  } else {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw EZUReException("Não foi possível ler a tabela de municípios: " + arquivo);
    std::ostringstream ss;
    ss << in.rdbuf();
    FTabela = Tabela::Ler(ss.str(), arquivo);
  }
  // Set only after a successful read; if Ler raises, the earlier table and its path still belong
  // together.
  FArquivoCarregado = alvo;
  return *FTabela;
}

int TZUReIBGE::BuscarPorCodigo(int codigo) {
  // Cleared before loading, so a search that raises leaves no old matches behind.
  FCidades.clear();
  const Tabela& t = Carregar();
  auto it = t.PorCodigo.find(codigo);
  if (it != t.PorCodigo.end()) FCidades.push_back(t.Cidades[it->second]);
  return static_cast<int>(FCidades.size());
}

int TZUReIBGE::BuscarPorNome(std::string_view nome, std::string_view uf) {
  FCidades.clear();
  const Tabela& t = Carregar();
  std::string sigla = UpperCase(Trim(uf));
  auto [de, ate] = t.PorNome.equal_range(ChaveNome(nome));
  std::vector<std::size_t> indices;
  for (auto it = de; it != ate; ++it)
    if (sigla.empty() || t.Cidades[it->second].UF == sigla) indices.push_back(it->second);
  std::sort(indices.begin(), indices.end());  // table order
  for (auto i : indices) FCidades.push_back(t.Cidades[i]);
  return static_cast<int>(FCidades.size());
}

}  // namespace tarvo
