#include "dfe/component/ZUReIniFile.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

TZUReIniFile::TZUReIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {
  if (FFileName.empty()) return;
  std::ifstream f(FFileName, std::ios::binary);
  if (!f) return;
  std::ostringstream ss;
  ss << f.rdbuf();
  SetText(ss.str());
}

TZUReIniFile::~TZUReIniFile() = default;

void TZUReIniFile::Mudou() {
  static std::atomic<std::uint64_t> ultima{0};
  FGeracao = ++ultima;
}

void TZUReIniFile::Clear() {
  FSecoes.clear();
  FIndice.clear();
  Mudou();
}

void TZUReIniFile::SetText(std::string_view AText) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio <= AText.size()) {
    std::size_t fim = AText.find('\n', inicio);
    if (fim == std::string_view::npos) fim = AText.size();
    std::string_view linha = AText.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    linhas.emplace_back(linha);
    inicio = fim + 1;
  }
  SetStrings(linhas);
}

void TZUReIniFile::SetStrings(const std::vector<std::string>& ALines) {
  Clear();
  TSecao* atual = nullptr;
  bool primeira = true;
  for (const std::string& bruta : ALines) {
    std::string_view semBom = bruta;
    if (primeira && semBom.substr(0, 3) == "\xEF\xBB\xBF") semBom.remove_prefix(3);
    primeira = false;
    std::string linha = Trim(semBom);
    if (linha.empty() || linha[0] == ';') continue;
    if (linha.front() == '[' && linha.back() == ']') {
      atual = &SecaoParaEscrever(Trim(linha.substr(1, linha.size() - 2)));
      continue;
    }
    if (!atual) continue;
    std::size_t igual = linha.find('=');
    std::string nome = Trim(linha.substr(0, igual));
    std::string valor = igual == std::string::npos ? std::string() : Trim(linha.substr(igual + 1));
    if (nome.empty()) continue;
    bool achou = false;
    for (auto& c : atual->Chaves)
      if (SameText(c.Nome, nome)) {
        c.Valor = valor;
        achou = true;
        break;
      }
    if (!achou) atual->Chaves.push_back({nome, valor});
  }
}

std::vector<std::string> TZUReIniFile::GetStrings() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < FSecoes.size(); ++i) {
    if (i > 0) out.emplace_back();
    out.push_back("[" + FSecoes[i].Nome + "]");
    for (const auto& c : FSecoes[i].Chaves) out.push_back(c.Nome + "=" + c.Valor);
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

const TZUReIniFile::TSecao* TZUReIniFile::AcharSecao(std::string_view nome) const {
  auto it = FIndice.find(LowerCase(nome));
  return it == FIndice.end() ? nullptr : &FSecoes[it->second];
}

TZUReIniFile::TSecao* TZUReIniFile::AcharSecao(std::string_view nome) {
  auto it = FIndice.find(LowerCase(nome));
  return it == FIndice.end() ? nullptr : &FSecoes[it->second];
}

TZUReIniFile::TSecao& TZUReIniFile::SecaoParaEscrever(std::string_view nome) {
  if (TSecao* s = AcharSecao(nome)) return *s;
  FIndice.emplace(LowerCase(nome), FSecoes.size());
  FSecoes.push_back({std::string(nome), {}});
  return FSecoes.back();
}

void TZUReIniFile::ReindexarSecoes() {
  FIndice.clear();
  for (std::size_t i = 0; i < FSecoes.size(); ++i) FIndice.emplace(LowerCase(FSecoes[i].Nome), i);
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
  out.reserve(FSecoes.size());
  for (const auto& s : FSecoes) out.push_back(s.Nome);
  return out;
}

std::vector<std::string> TZUReIniFile::ReadSection(std::string_view ASection) const {
  std::vector<std::string> out;
  if (const TSecao* s = AcharSecao(ASection))
    for (const auto& c : s->Chaves) out.push_back(c.Nome);
  return out;
}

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
  TSecao& s = SecaoParaEscrever(Trim(ASection));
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
  auto it = FIndice.find(LowerCase(ASection));
  if (it == FIndice.end()) return;
  FSecoes.erase(FSecoes.begin() + static_cast<std::ptrdiff_t>(it->second));
  ReindexarSecoes();
  Mudou();
}

void TZUReIniFile::DeleteKey(std::string_view ASection, std::string_view AKey) {
  TSecao* s = AcharSecao(ASection);
  if (!s) return;
  for (auto it = s->Chaves.begin(); it != s->Chaves.end(); ++it)
    if (SameText(it->Nome, AKey)) {
      s->Chaves.erase(it);
      Mudou();
      return;
    }
}

void TZUReIniFile::UpdateFile() const {
  if (FFileName.empty()) throw EZUReException("Nome do arquivo INI não informado");
  try {
    GravarArquivoDuravel(FFileName, Text(), TPermissaoArquivo::MantidaOuPrivada);
  } catch (const EGravacaoArquivo& e) {
    throw EZUReException("Não foi possível gravar o arquivo: " + FFileName + " (" + std::strerror(e.Erro()) + ")");
  }
}

}  // namespace tarvo
