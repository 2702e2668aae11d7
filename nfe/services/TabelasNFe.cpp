/*
 * Loads two INI tables and answers lookups in them: the authority's message for a status code at a
 * date, and the flags of a tax classification code. TextoDaTabela picks the source text, each Ler
 * parses it into maps, and DoPrograma keeps one parsed copy for the whole process. Dates pass
 * through DataIso, where 0 stands for no date; that makes an undated wording sort before the dated
 * ones.
 */
#include "nfe/services/TabelasNFe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReRecursos.h"
#include "dfe/enums/ZUReDFeException.h"

namespace fs = std::filesystem;

namespace tarvo::nfe {

namespace {

// The table beside the program, or the embedded one.
std::string TextoDaTabela(const std::string& nome) {
  const std::string arquivo = PastaDoPrograma() + nome + ".ini";
  std::error_code ec;
  // With the error code overload a failed lookup does not raise; it counts as no file and the
  // embedded table is used.
  if (fs::is_regular_file(arquivo, ec)) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream texto;
    texto << in.rdbuf();
    // A file that exists but cannot be opened raises instead of quietly falling back to the
    // embedded table.
    if (!in && !in.eof()) throw EZUReDFeException("Não foi possível ler a tabela " + nome + ": " + arquivo);
    return texto.str();
  }
  return std::string(LerRecurso(nome));
}

// "aaaa-mm-dd"; 0 for an empty text.
TDateTime DataIso(std::string_view t) {
  // The shape is strict: "2026-1-05" has nine characters and gives 0, as does a part that is not a
  // number.
  t = TrimView(t);
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return 0;
  const int a = StrToIntDef(std::string(t.substr(0, 4)), 0), m = StrToIntDef(std::string(t.substr(5, 2)), 0),
            d = StrToIntDef(std::string(t.substr(8, 2)), 0);
  return a > 0 && m > 0 && d > 0 ? EncodeDate(a, m, d) : 0;
}

}  // namespace

TRespostasNFe TRespostasNFe::Ler(std::string_view Texto) {
  TZUReIniFile ini;
  ini.SetText(Texto);
  TRespostasNFe r;
  for (const std::string& secao : ini.ReadSections()) {
    if (!StartsText("Respostas", secao)) continue;
    // The date starts after the nine letters of "Respostas" and one separator: "Respostas
    // 2026-01-01" yields that day, plain "Respostas" yields 0.
    const TDateTime desde = DataIso(secao.size() > 10 ? std::string_view(secao).substr(10) : std::string_view());
    for (const std::string& chave : ini.ReadSection(secao)) {
      const int codigo = StrToIntDef(chave, 0);
      if (codigo > 0) r.FTextos[codigo].emplace_back(desde, ini.ReadString(secao, chave, ""));
    }
  }
  // Texto relies on this ascending order. The sort is stable, so of two wordings with the same
  // date the one read later stays last and wins.
  for (auto& [codigo, textos] : r.FTextos)
    std::stable_sort(textos.begin(), textos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return r;
}

const TRespostasNFe& TRespostasNFe::DoPrograma() {
  // Parsed on first use and then kept, so a table file changed later is not seen until the program
  // restarts. If loading raises, the next call tries again.
  static const TRespostasNFe tabela = Ler(TextoDaTabela("RespostasNFe"));
  return tabela;
}

std::string TRespostasNFe::Texto(int cStat, TDateTime Data) const {
  auto it = FTextos.find(cStat);
  if (it == FTextos.end()) return {};
  // Starting from the first wording covers a date before them all. With wordings from 0 and
  // 2026-01-01, a date in 2025 gives the first and one in 2027 the second.
  const std::string* texto = &it->second.front().second;
  for (const auto& [desde, t] : it->second)
    if (desde <= Data) texto = &t;
  return *texto;
}

std::string TRespostasNFe::Rejeicao(int cStat, TDateTime Data, int nItem) const {
  std::string texto = Texto(cStat, Data);
  if (nItem > 0)
    for (const char* marca : {"[nItem: 999]", "[nItem:999]", "[nItem:nnn]"})
      if (auto p = texto.find(marca); p != std::string::npos) {
        // Just one mark is replaced, and its spelling is evened out: "[nItem:999]" for item 3
        // becomes "[nItem: 3]".
        texto.replace(p, std::string_view(marca).size(), "[nItem: " + std::to_string(nItem) + "]");
        break;
      }
  return std::to_string(cStat) + "-" + texto;
}

TClassificacaoIBSCBS TClassificacaoIBSCBS::Ler(std::string_view Texto) {
  TZUReIniFile ini;
  ini.SetText(Texto);
  TClassificacaoIBSCBS c;
  // Only the exact text "1" is true; a missing key is false.
  auto sim = [&](const std::string& s, const char* k) { return ini.ReadString(s, k, "0") == "1"; };
  for (const std::string& secao : ini.ReadSections()) {
    if (StartsText("CST ", secao)) {
      TCSTIBSCBSInfo i;
      i.gIBSCBS = sim(secao, "gIBSCBS");
      i.gIBSCBSMono = sim(secao, "gIBSCBSMono");
      i.gRed = sim(secao, "gRed");
      i.gDif = sim(secao, "gDif");
      i.gTransfCred = sim(secao, "gTransfCred");
      i.gCredPresIBSZFM = sim(secao, "gCredPresIBSZFM");
      i.gAjusteCompet = sim(secao, "gAjusteCompet");
      i.Inicio = DataIso(ini.ReadString(secao, "Inicio", ""));
      i.Fim = DataIso(ini.ReadString(secao, "Fim", ""));
      // The key is what follows the prefix, kept as text so that leading zeros survive. A repeated
      // code replaces the earlier entry.
      c.FCST[secao.substr(4)] = i;
    } else if (StartsText("cClassTrib ", secao)) {
      TcClassTribInfo i;
      i.CST = ini.ReadString(secao, "CST", "");
      i.NFe = sim(secao, "NFe");
      i.NFCe = sim(secao, "NFCe");
      i.gTribRegular = sim(secao, "gTribRegular");
      i.gCredPresOper = sim(secao, "gCredPresOper");
      i.gEstornoCred = sim(secao, "gEstornoCred");
      i.tpRBSN = ini.ReadString(secao, "tpRBSN", "");
      i.Inicio = DataIso(ini.ReadString(secao, "Inicio", ""));
      i.Fim = DataIso(ini.ReadString(secao, "Fim", ""));
      c.FClasses[secao.substr(11)] = i;
    }
  }
  return c;
}

const TClassificacaoIBSCBS& TClassificacaoIBSCBS::DoPrograma() {
  static const TClassificacaoIBSCBS tabela = Ler(TextoDaTabela("ClassificacaoIBSCBS"));
  return tabela;
}

// Returns a copy without comparing Inicio and Fim to any date; checking that the code is in force
// is up to the caller, as it is for cClassTrib.
std::optional<TCSTIBSCBSInfo> TClassificacaoIBSCBS::CST(const std::string& cst) const {
  auto it = FCST.find(cst);
  if (it == FCST.end()) return std::nullopt;
  return it->second;
}

std::optional<TcClassTribInfo> TClassificacaoIBSCBS::cClassTrib(const std::string& codigo) const {
  auto it = FClasses.find(codigo);
  if (it == FClasses.end()) return std::nullopt;
  return it->second;
}

}  // namespace tarvo::nfe
