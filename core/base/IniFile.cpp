/*
 * Keeps a whole INI file in memory as an ordered list of sections, each with its ordered pairs of
 * key and value. The constructor parses the file once, the readers search the lists, and the
 * writers change only memory until UpdateFile writes everything out. Names are compared with
 * SameText, and a section or key keeps the spelling and place it first had.
 */
#include "core/base/IniFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

struct TIniFile::TSecao {
  std::string Nome;
  std::vector<std::pair<std::string, std::string>> Valores;
};

TIniFile::TIniFile(std::string arquivo) : FArquivo(std::move(arquivo)) {
  std::ifstream in(FArquivo, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return;
  FExistia = true;
  std::string texto = EnsureUtf8(StripUtf8Bom(ss.str()));
  // Stays valid while FSecoes grows, since each section is allocated on its own.
  TSecao* atual = nullptr;
  std::istringstream linhas(texto);
  std::string linha;
  while (std::getline(linhas, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    std::string t = Trim(linha);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      std::size_t fim = t.find(']');
      // For "[Geral]" fim is 6 and five characters are taken; without the "]" the rest of the line
      // is the name.
      std::string nome = Trim(t.substr(1, fim == std::string::npos ? std::string::npos : fim - 1));
      // A section that appears twice is merged into its first occurrence.
      atual = &SecaoParaEscrita(nome);
      continue;
    }
    // Keys before the first section are dropped.
    if (!atual) continue;
    // Split at the first "=": "a=b=c" gives the key "a" and the value "b=c".
    std::size_t igual = t.find('=');
    if (igual == std::string::npos) continue;
    std::string chave = Trim(t.substr(0, igual));
    std::string valor = t.substr(igual + 1);
    // Values keep their inner text; only the surrounding blanks go, as the platform did.
    valor = Trim(valor);
    bool achou = false;
    for (auto& [k, v] : atual->Valores)
      if (SameText(k, chave)) {
        achou = true;
        break;
      }
    // The first of duplicate keys wins.
    if (!achou) atual->Valores.emplace_back(chave, valor);
  }
}

// Defined here, where TSecao is complete, as destroying the unique_ptr elements requires.
TIniFile::~TIniFile() = default;

const TIniFile::TSecao* TIniFile::AcharSecao(const std::string& secao) const {
  for (const auto& s : FSecoes)
    if (SameText(s->Nome, secao)) return s.get();
  return nullptr;
}

TIniFile::TSecao& TIniFile::SecaoParaEscrita(const std::string& secao) {
  for (auto& s : FSecoes)
    if (SameText(s->Nome, secao)) return *s;
  FSecoes.push_back(std::make_unique<TSecao>());
  FSecoes.back()->Nome = secao;
  return *FSecoes.back();
}

bool TIniFile::SectionExists(const std::string& secao) const { return AcharSecao(secao) != nullptr; }

bool TIniFile::ValueExists(const std::string& secao, const std::string& chave) const {
  const TSecao* s = AcharSecao(secao);
  if (!s) return false;
  for (const auto& [k, v] : s->Valores)
    if (SameText(k, chave)) return true;
  return false;
}

std::string TIniFile::ReadString(const std::string& secao, const std::string& chave, const std::string& padrao) const {
  const TSecao* s = AcharSecao(secao);
  if (!s) return padrao;
  for (const auto& [k, v] : s->Valores)
    if (SameText(k, chave)) return v;
  return padrao;
}

int TIniFile::ReadInteger(const std::string& secao, const std::string& chave, int padrao) const {
  // An absent key reads as empty text, which is no integer, so it ends in the default as well.
  std::string v = ReadString(secao, chave, "");
  auto n = TryStrToInt(v);
  return n ? *n : padrao;
}

bool TIniFile::ReadBool(const std::string& secao, const std::string& chave, bool padrao) const {
  return ReadInteger(secao, chave, padrao ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& secao, const std::string& chave, const std::string& valor) {
  // A line break would split the value, and the next load would take the remainder as a line of
  // its own, perhaps as another key or section.
  if (valor.find_first_of("\r\n") != std::string::npos)
    throw EZUReException("Valor com quebra de linha não pode ser gravado em " + secao + "." + chave);
  TSecao& s = SecaoParaEscrita(secao);
  for (auto& [k, v] : s.Valores)
    if (SameText(k, chave)) {
      v = valor;
      return;
    }
  s.Valores.emplace_back(chave, valor);
}

void TIniFile::WriteInteger(const std::string& secao, const std::string& chave, int valor) {
  WriteString(secao, chave, std::to_string(valor));
}

void TIniFile::WriteBool(const std::string& secao, const std::string& chave, bool valor) {
  WriteString(secao, chave, valor ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& secao, const std::string& chave) {
  // A section left without keys stays in the list and is still written.
  for (auto& s : FSecoes)
    if (SameText(s->Nome, secao))
      std::erase_if(s->Valores, [&](const auto& kv) { return SameText(kv.first, chave); });
}

// Rebuilt from the lists alone: comments, blank lines and lines without "=" in the file that was
// read are not carried over.
void TIniFile::UpdateFile() const {
  std::string texto;
  for (const auto& s : FSecoes) {
    texto += "[" + s->Nome + "]\r\n";
    for (const auto& [k, v] : s->Valores) texto += k + "=" + v + "\r\n";
    texto += "\r\n";
  }
  // Settings hold protected passwords: a new file is private, a replaced one keeps the
  // permissions its owner gave it.
  GravarArquivoDuravel(FArquivo, texto, TPermissaoArquivo::MantidaOuPrivada);
}

}  // namespace tarvo
