/*
 * Turns INI text into dated wordings per status code and answers lookups by code and date. An .ini
 * in the program's folder takes precedence over the embedded resource. Parsing sorts each code's
 * wordings by date, and the lookup depends on that order. Tables loaded by name stay in memory
 * behind a mutex and are handed out as const references.
 */
#include "dfe/component/RespostasAutoridade.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReRecursos.h"
#include "dfe/enums/ZUReDFeException.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

// "aaaa-mm-dd"; 0 for any other text.
TDateTime DataIso(std::string_view t) {
  t = TrimView(t);
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return 0;
  const int a = StrToIntDef(std::string(t.substr(0, 4)), 0), m = StrToIntDef(std::string(t.substr(5, 2)), 0),
            d = StrToIntDef(std::string(t.substr(8, 2)), 0);
  return a > 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31 ? EncodeDate(a, m, d) : 0;
}

std::string TextoDaTabela(const std::string& nome) {
  const std::string arquivo = PastaDoPrograma() + nome + ".ini";
  std::error_code ec;
  if (!fs::is_regular_file(arquivo, ec)) return std::string(LerRecurso(nome));
  std::ifstream in(arquivo, std::ios::binary);
  std::ostringstream texto;
  texto << in.rdbuf();
  // A failed open sets failbit without eofbit and raises here; an empty file leaves the stream
  // good and gives an empty table.
  if (!in && !in.eof()) throw EZUReDFeException("Não foi possível ler a tabela " + nome + ": " + arquivo);
  return texto.str();
}

}  // namespace

TRespostasAutoridade TRespostasAutoridade::Ler(std::string_view Texto) {
  TZUReIniFile ini;
  ini.SetText(Texto);
  TRespostasAutoridade r;
  for (const std::string& secao : ini.ReadSections()) {
    const std::string_view s = TrimView(secao);
    if (!StartsText("Respostas", s)) continue;
    // 9 is the length of "Respostas": "Respostas 2024-05-01" leaves the date, while a bare
    // "Respostas" leaves nothing and keeps desde at 0.
    const std::string_view resto = TrimView(s.substr(9));
    const TDateTime desde = DataIso(resto);
    // A section of another name, or of a date that is none, names no codes.
    if (!resto.empty() && desde == 0) continue;
    for (const std::string& chave : ini.ReadSection(secao)) {
      const int codigo = StrToIntDef(chave, 0);
      if (codigo > 0) r.FTextos[codigo].emplace_back(desde, ini.ReadString(secao, chave, ""));
    }
  }
  // Wordings of equal date keep their insertion order, so Texto returns the last one added.
  for (auto& [codigo, textos] : r.FTextos)
    std::stable_sort(textos.begin(), textos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return r;
}

const TRespostasAutoridade& TRespostasAutoridade::DoPrograma(const std::string& Nome) {
  static std::mutex trava;
  static std::map<std::string, std::unique_ptr<TRespostasAutoridade>> tabelas;
  std::lock_guard<std::mutex> guarda(trava);
  // If loading throws, the slot stays null and the next call tries again.
  auto& t = tabelas[Nome];
  if (!t) t = std::make_unique<TRespostasAutoridade>(Ler(TextoDaTabela(Nome)));
  return *t;
}

std::string TRespostasAutoridade::Texto(int cStat, TDateTime Data) const {
  auto it = FTextos.find(cStat);
  if (it == FTextos.end()) return {};
  const std::string* texto = &it->second.front().second;
  for (const auto& [desde, t] : it->second)
    if (desde <= Data) texto = &t;
  return *texto;
}

std::string TRespostasAutoridade::Rejeicao(int cStat, TDateTime Data, const std::string& Detalhe) const {
  const std::string texto = Texto(cStat, Data);
  // The detail's leading blank separates it from the text; with no text it is trimmed away.
  return std::to_string(cStat) + "-" + (texto.empty() ? std::string(TrimView(Detalhe)) : texto + Detalhe);
}

}  // namespace tarvo
