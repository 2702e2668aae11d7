/*
 * Parses INI text into ordered sections and keeps them in content that objects share until one of
 * them writes. Text is split into lines and parsed by Ler; from a thousand lines on, a
 * process-wide list of recently read tables, guarded by a mutex, is searched first so that equal
 * tables share one parse. Reads find a section through a lower-case name index and then scan its
 * keys in order. Changes to single keys or sections go through ParaEscrever, which detaches shared
 * content, and Mudou, which renews the stamp.
 */
#include "dfe/component/ZUReIniFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

// Every empty object shares one content, so that an INI made only to be filled costs no allocation.
const std::shared_ptr<TZUReIniFile::TConteudo>& TZUReIniFile::Vazio() {
  // The static's own reference keeps the use count above one for any object on this content, so
  // ParaEscrever copies it and it stays empty.
  static const std::shared_ptr<TConteudo> vazio = std::make_shared<TConteudo>();
  return vazio;
}

// A file that is missing or cannot be opened raises nothing: the object stays empty with stamp 0.
TZUReIniFile::TZUReIniFile(std::string AFileName) : FFileName(std::move(AFileName)), FConteudo(Vazio()) {
  if (FFileName.empty()) return;
  std::ifstream f(FFileName, std::ios::binary);
  if (!f) return;
  std::ostringstream ss;
  ss << f.rdbuf();
  SetText(ss.str());
}

TZUReIniFile::~TZUReIniFile() = default;

// The counter is shared by all objects and atomic, so two changes never get the same stamp, even
// from different threads.
void TZUReIniFile::Mudou() {
  static std::atomic<std::uint64_t> ultima{0};
  FGeracao = ++ultima;
}

void TZUReIniFile::Clear() {
  // Only this object's pointer moves; copies keep the old content.
  FConteudo = Vazio();
  Mudou();
}

TZUReIniFile::TConteudo& TZUReIniFile::ParaEscrever() {
  // The list of tables counts as a holder too, so the first write after reading a large table
  // copies it and the listed parse stays as read.
  if (FConteudo.use_count() > 1) FConteudo = std::make_shared<TConteudo>(*FConteudo);
  return *FConteudo;
}

// The views point into AText, which must outlive the call. "a\r\nb\n" gives "a", "b" and a last
// empty line, which Ler skips but which counts towards the table size.
void TZUReIniFile::SetText(std::string_view AText) {
  std::vector<std::string_view> linhas;
  std::size_t inicio = 0;
  while (inicio <= AText.size()) {
    std::size_t fim = AText.find('\n', inicio);
    if (fim == std::string_view::npos) fim = AText.size();
    std::string_view linha = AText.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    linhas.push_back(linha);
    inicio = fim + 1;
  }
  LerLinhas(linhas);
}

namespace {

constexpr std::size_t kLinhasDeUmaTabela = 1000;
constexpr std::size_t kTabelasGuardadas = 4;

}  // namespace

void TZUReIniFile::SetStrings(const std::vector<std::string>& ALines) {
  LerLinhas(std::vector<std::string_view>(ALines.begin(), ALines.end()));
}

// The last tables read, the newest last, each with its lines as they were given (shared with
// the holder that gave them, when one did).
struct TZUReIniFile::TTabelasLidas {
  // Linhas is what a later read is compared with, Conteudo the parse it then shares.
  struct TTabela {
    std::shared_ptr<const std::vector<std::string>> Linhas;
    std::shared_ptr<TConteudo> Conteudo;
  };
  std::mutex Trava;
  std::vector<TTabela> Tabelas;
};

TZUReIniFile::TTabelasLidas& TZUReIniFile::TabelasLidas() {
  static TTabelasLidas tabelas;
  return tabelas;
}

void TZUReIniFile::SetStrings(const std::shared_ptr<const std::vector<std::string>>& ALines) {
  if (!ALines) {
    LerLinhas({});
    return;
  }
  // The same lines again: known by their object, without comparing tens of thousands of lines.
  if (ALines->size() >= kLinhasDeUmaTabela) {
    TTabelasLidas& lidas = TabelasLidas();
    // This lock must end with the block: LerLinhas takes the same non-recursive mutex below and
    // would deadlock.
    std::lock_guard trava(lidas.Trava);
    const auto t = std::find_if(lidas.Tabelas.begin(), lidas.Tabelas.end(),
                                [&](const TTabelasLidas::TTabela& x) { return x.Linhas == ALines; });
    if (t != lidas.Tabelas.end()) {
      Mudou();
      FConteudo = t->Conteudo;
      // A hit moves to the end, so the front is the one to drop next: with A B C D, a hit on B
      // gives A C D B.
      std::rotate(t, t + 1, lidas.Tabelas.end());
      return;
    }
  }
  LerLinhas(std::vector<std::string_view>(ALines->begin(), ALines->end()), ALines);
}

void TZUReIniFile::LerLinhas(const std::vector<std::string_view>& ALinhas,
                             const std::shared_ptr<const std::vector<std::string>>& ACompartilhadas) {
  // The stamp is renewed even when the new lines equal the old ones.
  Mudou();
  if (ALinhas.size() < kLinhasDeUmaTabela) {
    FConteudo = Ler(ALinhas);
    return;
  }
  TTabelasLidas& lidas = TabelasLidas();
  const auto iguais = [&](const TTabelasLidas::TTabela& t) {
    return std::equal(t.Linhas->begin(), t.Linhas->end(), ALinhas.begin(), ALinhas.end());
  };
  {
    std::lock_guard trava(lidas.Trava);
    const auto t = std::find_if(lidas.Tabelas.begin(), lidas.Tabelas.end(), iguais);
    if (t != lidas.Tabelas.end()) {
      FConteudo = t->Conteudo;
      std::rotate(t, t + 1, lidas.Tabelas.end());
      return;
    }
  }
  // Read outside the lock; another thread that read the same table meanwhile has kept it first.
  std::shared_ptr<TConteudo> lido = Ler(ALinhas);
  std::lock_guard trava(lidas.Trava);
  // The search is repeated because the list may have changed while the lock was free; on a match
  // this parse is discarded in favour of the listed one.
  const auto t = std::find_if(lidas.Tabelas.begin(), lidas.Tabelas.end(), iguais);
  if (t != lidas.Tabelas.end()) {
    FConteudo = t->Conteudo;
    return;
  }
  // Objects still using the dropped table keep its content alive through their own pointers.
  if (lidas.Tabelas.size() == kTabelasGuardadas) lidas.Tabelas.erase(lidas.Tabelas.begin());
  auto guardadas = ACompartilhadas;
  // Views last only as long as the caller's text, so without a shared holder the list needs its
  // own copy of the lines.
  if (!guardadas) guardadas = std::make_shared<const std::vector<std::string>>(ALinhas.begin(), ALinhas.end());
  lidas.Tabelas.push_back({std::move(guardadas), lido});
  FConteudo = std::move(lido);
}

std::shared_ptr<TZUReIniFile::TConteudo> TZUReIniFile::Ler(const std::vector<std::string_view>& ALinhas) {
  // Only the names and values kept become strings: the city table has tens of thousands of lines.
  auto novo = std::make_shared<TConteudo>();
  TSecao* atual = nullptr;
  bool primeira = true;
  for (std::string_view linha : ALinhas) {
    // A UTF-8 byte order mark would otherwise hide the "[" of the first header.
    if (primeira && linha.substr(0, 3) == "\xEF\xBB\xBF") linha.remove_prefix(3);
    primeira = false;
    linha = TrimView(linha);
    if (linha.empty() || linha[0] == ';') continue;
    if (linha.front() == '[' && linha.back() == ']') {
      // A repeated header returns the existing section, so its keys are merged. Adding a section
      // may move the others in memory, but atual is set anew at each header and so never dangles.
      atual = &novo->SecaoParaEscrever(TrimView(linha.substr(1, linha.size() - 2)));
      continue;
    }
    // Lines before the first header belong to no section and are dropped.
    if (!atual) continue;
    const std::size_t igual = linha.find('=');
    // Only the first "=" splits: "a=b=c" is key "a" with value "b=c". Without "=" the whole line
    // is the key and its value is empty.
    const std::string_view nome = TrimView(linha.substr(0, igual));
    const std::string_view valor =
        igual == std::string_view::npos ? std::string_view() : TrimView(linha.substr(igual + 1));
    if (nome.empty()) continue;
    bool achou = false;
    for (auto& c : atual->Chaves)
      if (SameText(c.Nome, nome)) {
        // For a duplicate key the last value wins, in the place and spelling of the first.
        c.Valor = valor;
        achou = true;
        break;
      }
    if (!achou) atual->Chaves.push_back({std::string(nome), std::string(valor)});
  }
  return novo;
}

std::vector<std::string> TZUReIniFile::GetStrings() const {
  std::vector<std::string> out;
  const std::vector<TSecao>& secoes = FConteudo->Secoes;
  for (std::size_t i = 0; i < secoes.size(); ++i) {
    if (i > 0) out.emplace_back();
    out.push_back("[" + secoes[i].Nome + "]");
    for (const auto& c : secoes[i].Chaves) out.push_back(c.Nome + "=" + c.Valor);
  }
  return out;
}

std::string TZUReIniFile::Text() const {
  std::string out;
  for (const auto& l : GetStrings()) {
    out += l;
    out += "\r\n";
  }
  return out;
}

const TZUReIniFile::TSecao* TZUReIniFile::TConteudo::AcharSecao(std::string_view nome) const {
  auto it = Indice.find(LowerCase(nome));
  return it == Indice.end() ? nullptr : &Secoes[it->second];
}

TZUReIniFile::TSecao& TZUReIniFile::TConteudo::SecaoParaEscrever(std::string_view nome) {
  // The size before the push is the position the new section will take. The reference returned
  // holds only until another section is added or removed.
  auto [it, nova] = Indice.emplace(LowerCase(nome), Secoes.size());
  if (!nova) return Secoes[it->second];
  Secoes.push_back({std::string(nome), {}});
  return Secoes.back();
}

// Needed after a removal, since later sections move down: with the first of three gone, positions
// 1 and 2 become 0 and 1.
void TZUReIniFile::TConteudo::ReindexarSecoes() {
  Indice.clear();
  for (std::size_t i = 0; i < Secoes.size(); ++i) Indice.emplace(LowerCase(Secoes[i].Nome), i);
}

bool TZUReIniFile::SectionExists(std::string_view ASection) const { return AcharSecao(ASection) != nullptr; }

bool TZUReIniFile::ValueExists(std::string_view ASection, std::string_view AKey) const {
  const TSecao* s = AcharSecao(ASection);
  if (!s) return false;
  for (const auto& c : s->Chaves)
    if (SameText(c.Nome, AKey)) return true;
  return false;
}

std::vector<std::string> TZUReIniFile::ReadSections() const {
  std::vector<std::string> out;
  out.reserve(FConteudo->Secoes.size());
  for (const auto& s : FConteudo->Secoes) out.push_back(s.Nome);
  return out;
}

std::vector<std::string> TZUReIniFile::ReadSection(std::string_view ASection) const {
  std::vector<std::string> out;
  if (const TSecao* s = AcharSecao(ASection))
    for (const auto& c : s->Chaves) out.push_back(c.Nome);
  return out;
}

// The default is for a missing section or key; a key present with an empty value returns the empty
// text.
std::string TZUReIniFile::ReadString(std::string_view ASection, std::string_view AKey,
                                     std::string_view ADefault) const {
  if (const TSecao* s = AcharSecao(ASection))
    for (const auto& c : s->Chaves)
      if (SameText(c.Nome, AKey)) return c.Valor;
  return std::string(ADefault);
}

std::int64_t TZUReIniFile::ReadInt64(std::string_view ASection, std::string_view AKey,
                                     std::int64_t ADefault) const {
  if (!ValueExists(ASection, AKey)) return ADefault;
  auto v = TryStrToInt64(ReadString(ASection, AKey));
  return v ? *v : ADefault;
}

int TZUReIniFile::ReadInteger(std::string_view ASection, std::string_view AKey, int ADefault) const {
  std::int64_t v = ReadInt64(ASection, AKey, ADefault);
  // A value outside 32 bits, such as 2147483648, gives the default instead of being cut to a wrong
  // number.
  if (v < INT32_MIN || v > INT32_MAX) return ADefault;
  return static_cast<int>(v);
}

bool TZUReIniFile::ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const {
  return ReadInt64(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TZUReIniFile::WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue) {
  // A line break inside a value would start a new key on the next read.
  std::string valor(AValue);
  for (auto& ch : valor)
    if (ch == '\r' || ch == '\n') ch = ' ';
  // Creates the section when it is missing.
  TSecao& s = ParaEscrever().SecaoParaEscrever(TrimView(ASection));
  Mudou();
  for (auto& c : s.Chaves)
    if (SameText(c.Nome, AKey)) {
      c.Valor = Trim(valor);
      return;
    }
  s.Chaves.push_back({Trim(AKey), Trim(valor)});
}

void TZUReIniFile::WriteInteger(std::string_view ASection, std::string_view AKey, std::int64_t AValue) {
  WriteString(ASection, AKey, std::to_string(AValue));
}

void TZUReIniFile::WriteBool(std::string_view ASection, std::string_view AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? "1" : "0");
}

void TZUReIniFile::EraseSection(std::string_view ASection) {
  const auto it = FConteudo->Indice.find(LowerCase(ASection));
  if (it == FConteudo->Indice.end()) return;
  // Copied out first, because ParaEscrever may replace the content the iterator belongs to.
  const std::size_t posicao = it->second;
  TConteudo& c = ParaEscrever();
  c.Secoes.erase(c.Secoes.begin() + static_cast<std::ptrdiff_t>(posicao));
  c.ReindexarSecoes();
  Mudou();
}

void TZUReIniFile::DeleteKey(std::string_view ASection, std::string_view AKey) {
  // Checked first because the calls below would copy shared content and create a missing section
  // for nothing. Removing the last key leaves the section in place, empty.
  if (!ValueExists(ASection, AKey)) return;
  std::vector<TChave>& chaves = ParaEscrever().SecaoParaEscrever(ASection).Chaves;
  for (auto it = chaves.begin(); it != chaves.end(); ++it)
    if (SameText(it->Nome, AKey)) {
      chaves.erase(it);
      Mudou();
      return;
    }
}

void TZUReIniFile::UpdateFile() const {
  if (FFileName.empty()) throw EZUReException("Nome do arquivo INI não informado");
  try {
    // The text is rebuilt from the parsed content, so comments and lines before the first header
    // in the old file are lost.
    GravarArquivoDuravel(FFileName, Text(), TPermissaoArquivo::MantidaOuPrivada);
  } catch (const EGravacaoArquivo& e) {
    throw EZUReException("Não foi possível gravar o arquivo: " + FFileName + " (" + std::strerror(e.Erro()) + ")");
  }
}

}  // namespace tarvo
