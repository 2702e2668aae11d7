#include "core/persistence/RetornoERP.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/ErroEmail.h"
#include "core/base/Log.h"
#include "core/base/RotinasComuns.h"
#include "core/base/UserControl.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmDao.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace fs = std::filesystem;

std::string LinhaArquivoRetorno(const TDadosRetorno& d) {
  std::string linha;
  linha += FormatarCampo(d.TPAMB, 1, true, ' ');
  linha += FormatarCampo(d.CNPJ_EMITENTE, 14, true, ' ');
  linha += FormatarCampo(d.SERIE, 3, true, ' ');
  linha += FormatarCampo(d.NUMERO, 9, false, '0');
  linha += FormatarCampo(d.CHNFE, 44, true, ' ');
  linha += FormatarCampo(d.Protocolo, 25, true, ' ');
  linha += FormatarCampo(d.CNPJ_DESTINATARIO, 14, true, ' ');
  linha += d.EMISSAO == 0 ? std::string(8, ' ') : FormatDateTime("ddmmyyyy", d.EMISSAO);
  linha += FormatarCampo(std::to_string(d.Status), 2, false, '0');
  return linha + "\r\n";
}

std::string NomeArquivoRetorno(const TDadosRetorno& d) {
  auto parte = [](const std::string& valor) {
    // Values from the database become part of a path: letters and digits only.
    const std::string t = Trim(valor);
    if (OnlyAlphaNum(t) != t) throw EZUReException("Valor inválido para nome do arquivo de retorno: \"" + t + "\"");
    return t;
  };
  const std::string nome = parte(d.TPAMB) + "_" + parte(d.CNPJ_EMITENTE) + "_" + parte(d.SERIE) + "_" + parte(d.NUMERO);
  const bool transporte = d.Modelo == 57 || d.Modelo == 58 || d.Modelo == 64 || d.Modelo == 67;
  return transporte ? nome + "_" + std::to_string(d.Modelo) + ".RET" : nome + ".RET";
}

std::string PastaRetorno(int tpAmb) {
  std::string pasta = CaminhoLocal(tpAmb == 1 ? Emitente.ProducaoRetorno : Emitente.HomologacaoRetorno);
  if (Geral.Envio_por_usuario) pasta = Trim(IncluirBarra(pasta) + LoginComoPasta(LoginUsuarioAtivo()));
  return IncluirBarra(pasta);
}

namespace {

TDadosRetorno DadosRetornoDaNota(TRowSet& nota, int status) {
  TDadosRetorno d;
  d.TPAMB = nota.FieldByName("TPAMB").AsString();
  d.CNPJ_EMITENTE = nota.FieldByName("CNPJ_EMITENTE").AsString();
  d.SERIE = nota.FieldByName("SERIE").AsString();
  d.NUMERO = nota.FieldByName("NUMERO").AsString();
  d.CHNFE = nota.FieldByName("CHNFE").AsString();
  const std::string nprotcan = nota.FieldByName("NPROTCAN").AsString();
  // A closed MDF-e's line carries its closing, as a cancelled note's carries its cancellation.
  const std::string nprotenc = nota.FieldByName("NPROTENC").AsString();
  d.Protocolo = !nprotcan.empty() ? nprotcan : !nprotenc.empty() ? nprotenc : nota.FieldByName("NPROT").AsString();
  d.CNPJ_DESTINATARIO = nota.FieldByName("CNPJ_DESTINATARIO").AsString();
  d.EMISSAO = nota.FieldByName("EMISSAO").AsDateTime();
  d.Status = !nprotcan.empty() ? 35 : !nprotenc.empty() ? 36 : status;
  if (!nota.FieldByName("MODELO").IsNull()) d.Modelo = nota.FieldByName("MODELO").AsInteger();
  return d;
}

std::set<std::int64_t>& Agendadas() {
  static std::set<std::int64_t> agendadas;
  return agendadas;
}

// The reason the last delivery of a note failed, while its mark stands.
std::map<std::int64_t, std::string>& Falhas() {
  static std::map<std::int64_t, std::string> falhas;
  return falhas;
}

std::string ArquivoMarca(std::int64_t id) { return PastaRetornosPendentes() + std::to_string(id); }

// The notes whose files one commit owes share one mark: a note alone keeps the mark named by
// it ("<id>", holding its return folder), several take "grupo-<first id>", a line "<id>|<folder>"
// each.
constexpr const char* kPrefixoGrupo = "grupo-";

struct TEntrega {
  std::int64_t Id = 0;
  std::string Pasta;
};

std::string ArquivoMarca(const std::vector<TEntrega>& notas) {
  if (notas.size() == 1) return ArquivoMarca(notas.front().Id);
  return PastaRetornosPendentes() + kPrefixoGrupo + std::to_string(notas.front().Id);
}

void AguardarEntregaEmCurso() noexcept;

void GravarMarca(const std::vector<TEntrega>& notas) {
  // A delivery still in course may remove a mark of the same name once its files are in place.
  AguardarEntregaEmCurso();
  try {
    const std::string marcas = PastaRetornosPendentes();
    std::error_code ec;
    fs::create_directories(marcas, ec);
    if (ec) throw EZUReException("Erro ao criar a pasta " + marcas + ": " + ec.message());
    std::string conteudo;
    if (notas.size() == 1) {
      conteudo = notas.front().Pasta;
    } else {
      for (const TEntrega& n : notas) conteudo += std::to_string(n.Id) + "|" + n.Pasta + "\n";
    }
    GravarArquivoDuravel(ArquivoMarca(notas), conteudo);
  } catch (const std::exception& e) {
    try {
      GravarErroEmail(e.what());
    } catch (...) {
    }
    throw EZUReException(std::string("Erro ao criar o arquivo de retorno") + "\r" + e.what());
  }
}

// The notes of the commit still open, whose mark is written right before it.
std::shared_ptr<std::vector<TEntrega>>& EntregasDaTransacao() {
  static std::shared_ptr<std::vector<TEntrega>> entregas;
  return entregas;
}

// The columns a note's files need, and the status its return line carries.
constexpr const char* kSelectNotaRetorno =
    "SELECT N.ID, N.TPAMB, N.MODELO, N.CNPJ_EMITENTE, N.SERIE, N.NUMERO, N.CHNFE, N.NPROT, N.NPROTCAN, N.NPROTENC, "
    "N.CNPJ_DESTINATARIO, N.EMISSAO, N.FILE_XML, N.FILE_CAN, (SELECT FIRST 1 L.STSCOD FROM NOTALOG L "
    "WHERE L.NOTA_ID = N.ID AND L.STSCOD NOT BETWEEN 60 AND 69 ORDER BY L.SEQ DESC) AS STATUS_RETORNO "
    "FROM NOTA N WHERE ";

// A note's row as its files need it; empty when the note is not stored (a new note whose
// save was rolled back).
std::unique_ptr<TRowSet> LerNota(std::int64_t id) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  auto nota = std::make_unique<TRowSet>(DmDao->Conexao(), "cdsNotaRetorno", "NOTA", std::vector<std::string>{"ID"},
                                        std::string(kSelectNotaRetorno) + "N.ID = :ID");
  nota->SetParametro("ID", QVariant::fromValue<qlonglong>(id));
  nota->Open();
  return nota;
}

// The engine refuses very long IN lists; a commit's notes are read in slices of this many.
constexpr std::size_t kNotasPorLeitura = 100;

// The rows of a commit's notes, read inside it after its last change: read there, the files
// follow what the commit leaves without a transaction of their own to read it again. One
// statement reads a slice of notes, not one each: the engine's time per statement is what a
// group of notes pays most for.
class TNotasLidas {
 public:
  // Raises when a slice cannot be read; the notes of the slices read stay known.
  void Ler(const std::vector<std::int64_t>& ids) {
    if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
    for (std::size_t de = 0; de < ids.size(); de += kNotasPorLeitura) {
      const std::size_t ate = std::min(ids.size(), de + kNotasPorLeitura);
      std::string lista;
      for (std::size_t i = de; i < ate; ++i) lista += (i == de ? ":ID" : ", :ID") + std::to_string(i - de);
      auto parte = std::make_unique<TRowSet>(DmDao->Conexao(), "cdsNotaRetorno", "NOTA",
                                             std::vector<std::string>{"ID"},
                                             std::string(kSelectNotaRetorno) + "N.ID IN (" + lista + ")");
      for (std::size_t i = de; i < ate; ++i)
        parte->SetParametro("ID" + std::to_string(i - de), QVariant::fromValue<qlonglong>(ids[i]));
      parte->Open();
      FPartes.push_back(std::move(parte));
      FLidas.insert(ids.begin() + static_cast<std::ptrdiff_t>(de), ids.begin() + static_cast<std::ptrdiff_t>(ate));
    }
  }
  bool Lida(std::int64_t id) const { return FLidas.count(id) > 0; }
  // The note's row, positioned; nullptr when the note was read and is not stored.
  TRowSet* Linha(std::int64_t id) {
    for (const auto& parte : FPartes)
      if (parte->Locate("ID", QVariant::fromValue<qlonglong>(id))) return parte.get();
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<TRowSet>> FPartes;
  std::set<std::int64_t> FLidas;
};

// The return line and the archive copies of a note, from its row. The line is written whole in
// place of the old one: the ERP never reads half a line.
void EscreverArquivosDaNota(TRowSet& nota, const std::string& pasta) {
  if (nota.IsEmpty()) return;
  if (!nota.FieldByName("STATUS_RETORNO").IsNull()) {
    const TDadosRetorno dados = DadosRetornoDaNota(nota, nota.FieldByName("STATUS_RETORNO").AsInteger());
    const std::string arquivo = pasta + NomeArquivoRetorno(dados);
    GravarLog(2, "Escrevendo o arquivo -> " + arquivo);
    GravarArquivoDuravel(arquivo, LinhaArquivoRetorno(dados));
  }
  DmDao->ExportarArquivosNota(nota);
}

// A delivery whose files are written beside their places, still to be flushed and put there.
struct TEntregaPreparada {
  struct TArquivosDaNota {
    std::size_t De = 0, Ate = 0;
    std::string Erro;
  };
  std::string Marca;
  std::vector<TEntrega> Notas;
  std::vector<TArquivosDaNota> PorNota;
  std::unique_ptr<TGravacoesJuntas> Juntas;
};

// Writes the files of the notes of one mark beside their places, from the rows read before the
// commit or, for the notes without one, reading them in one transaction (each costs the engine
// a synchronous write). Raises when the group of writes cannot be had.
TEntregaPreparada PrepararEntrega(const std::string& marca, const std::vector<TEntrega>& notas, TNotasLidas* lidas) {
  TEntregaPreparada p;
  p.Marca = marca;
  p.Notas = notas;
  auto lida = [&](std::int64_t id) { return lidas && lidas->Lida(id); };
  const auto porLer = std::count_if(notas.begin(), notas.end(), [&](const TEntrega& n) { return !lida(n.Id); });
  std::optional<TTransacaoLocal> leitura;
  try {
    if (DmDao && porLer > 1) leitura.emplace(DmDao->Conexao());
  } catch (const std::exception& e) {
    GravarLog(1, std::string("Leitura das notas a entregar sem transação própria: ") + e.what());
  }
  // The files of every note are written first and flushed together, each folder once; only
  // then does any mark go.
  p.Juntas = std::make_unique<TGravacoesJuntas>();
  for (const TEntrega& n : notas) {
    TEntregaPreparada::TArquivosDaNota a;
    a.De = p.Juntas->Quantidade();
    try {
      if (lida(n.Id)) {
        if (TRowSet* nota = lidas->Linha(n.Id)) EscreverArquivosDaNota(*nota, n.Pasta);
      } else {
        EscreverArquivosDaNota(*LerNota(n.Id), n.Pasta);
      }
    } catch (const std::exception& e) {
      a.Erro = e.what();
    }
    a.Ate = p.Juntas->Quantidade();
    p.PorNota.push_back(std::move(a));
  }
  if (leitura) leitura->Confirmar();
  return p;
}

// With the files of a delivery flushed and in place (or failed, by position): the mark goes;
// the notes that failed keep a mark of their own for the next delivery (or the whole mark
// stays, when that cannot be written). Never raises; answers how many notes were written.
int ConcluirEntrega(TEntregaPreparada& p, const std::vector<std::string>& gravacoes) noexcept {
  // The group ends first: the marks of the notes that failed are written straight to the disk.
  p.Juntas.reset();
  std::vector<TEntrega> falhas;
  try {
    for (std::size_t i = 0; i < p.Notas.size(); ++i) {
      const TEntrega& n = p.Notas[i];
      TEntregaPreparada::TArquivosDaNota& a = p.PorNota[i];
      for (std::size_t k = a.De; k < a.Ate && a.Erro.empty(); ++k) a.Erro = gravacoes[k];
      if (a.Erro.empty()) {
        Falhas().erase(n.Id);
        GravarLog(3, "Retorno concluido");
        continue;
      }
      falhas.push_back(n);
      Falhas()[n.Id] = a.Erro;
      const std::string erro =
          "Erro ao criar o arquivo de retorno da nota " + std::to_string(n.Id) + " (será escrito de novo)\r" + a.Erro;
      GravarLog(1, erro);
      try {
        GravarErroEmail(erro);
      } catch (...) {
      }
    }
  } catch (...) {
    return 0;  // the mark stays whole
  }
  try {
    if (p.Notas.size() == 1) {
      if (falhas.empty()) ::unlink(p.Marca.c_str());
    } else {
      for (const TEntrega& n : falhas) GravarMarca({n});
      ::unlink(p.Marca.c_str());
    }
  } catch (...) {
  }
  return static_cast<int>(p.Notas.size() - falhas.size());
}

// A delivery whose files are written, flushed and put in place: what ConcluirEntrega needs.
struct TEntregaGravada {
  TEntregaPreparada Entrega;
  std::vector<std::string> Gravacoes;
};

// The delivery of this thread whose files a thread of their own writes (or only flushes) and
// puts in place, the rows it writes them from (freed here, on the thread that read them), and
// the TEntregasAoLado alive on this thread.
struct TEntregaEmCurso {
  std::future<std::optional<TEntregaGravada>> Gravada;
  std::shared_ptr<TNotasLidas> Lidas;
};
thread_local std::optional<TEntregaEmCurso> gEmCurso;
thread_local int gAoLado = 0;

// Writes the files of the notes of one mark and removes the mark once all are in place (see
// ConcluirEntrega). Inside a TEntregasAoLado, a delivery after a commit leaves the flushes to a
// thread of its own and returns, counting every note; when every note's row was read before the
// commit, that thread writes the files too (it needs nothing of the database), and this one goes
// on at once. Never raises; answers how many notes were written.
int Entregar(const std::string& marca, const std::vector<TEntrega>& notas,
             const std::shared_ptr<TNotasLidas>& lidas = nullptr, bool depoisDoCommit = false) noexcept {
  // The files of a note are put in place in the order of its deliveries.
  AguardarEntregaEmCurso();
  const bool aoLado = depoisDoCommit && gAoLado > 0;
  if (aoLado && lidas &&
      std::all_of(notas.begin(), notas.end(), [&](const TEntrega& n) { return lidas->Lida(n.Id); })) {
    try {
      auto gravada = std::async(std::launch::async, [marca, notas, l = lidas.get()]() -> std::optional<TEntregaGravada> {
        std::optional<TEntregaGravada> g;
        try {
          g.emplace(TEntregaGravada{PrepararEntrega(marca, notas, l), {}});
        } catch (...) {
          return std::nullopt;  // the mark stays whole
        }
        // The group is let go, to be ended on the thread that concludes the delivery.
        g->Entrega.Juntas->Soltar();
        try {
          g->Gravacoes = g->Entrega.Juntas->Concluir();
        } catch (...) {
          return std::nullopt;
        }
        return g;
      });
      gEmCurso.emplace(TEntregaEmCurso{std::move(gravada), lidas});
      return static_cast<int>(notas.size());
    } catch (...) {
      // No thread to be had: the files are written here.
    }
  }
  std::optional<TEntregaPreparada> p;
  try {
    p = PrepararEntrega(marca, notas, lidas.get());
  } catch (...) {
    return 0;  // the mark stays whole
  }
  if (aoLado) {
    std::future<std::optional<TEntregaGravada>> gravada;
    try {
      p->Juntas->Soltar();
      auto preparada = std::make_shared<TEntregaPreparada>(std::move(*p));
      gravada = std::async(std::launch::async, [preparada]() -> std::optional<TEntregaGravada> {
        std::vector<std::string> gravacoes;
        try {
          gravacoes = preparada->Juntas->Concluir();
        } catch (...) {
          return std::nullopt;  // the mark stays whole
        }
        return TEntregaGravada{std::move(*preparada), std::move(gravacoes)};
      });
    } catch (...) {
      // No thread to be had: the files are flushed here.
    }
    if (gravada.valid()) {
      gEmCurso.emplace(TEntregaEmCurso{std::move(gravada), lidas});
      return static_cast<int>(notas.size());
    }
  }
  std::vector<std::string> gravacoes;
  try {
    gravacoes = p->Juntas->Concluir();
  } catch (...) {
    return 0;
  }
  return ConcluirEntrega(*p, gravacoes);
}

void AguardarEntregaEmCurso() noexcept {
  if (!gEmCurso) return;
  TEntregaEmCurso emCurso = std::move(*gEmCurso);
  gEmCurso.reset();
  std::optional<TEntregaGravada> gravada;
  try {
    gravada = emCurso.Gravada.get();
  } catch (...) {
    return;  // the mark stays whole
  }
  if (gravada) ConcluirEntrega(gravada->Entrega, gravada->Gravacoes);
}

// A note's id as a mark names it: digits only.
bool IdDeNota(const std::string& t) { return !t.empty() && t.size() <= 18 && OnlyNumbers(t) == t; }

// The durable writer's temporaries lie beside the marks.
bool NomeDeMarca(const std::string& nome) {
  return IdDeNota(nome) || (StartsStr(kPrefixoGrupo, nome) && IdDeNota(nome.substr(std::string(kPrefixoGrupo).size())));
}

// The notes a mark read back names.
std::vector<TEntrega> LerMarca(const std::string& nome, const std::string& conteudo) {
  std::vector<TEntrega> notas;
  if (IdDeNota(nome)) {
    notas.push_back({std::stoll(nome), conteudo});
    return notas;
  }
  std::istringstream linhas(conteudo);
  for (std::string linha; std::getline(linhas, linha);) {
    const std::size_t barra = linha.find('|');
    if (barra == std::string::npos || !IdDeNota(linha.substr(0, barra))) continue;
    notas.push_back({std::stoll(linha.substr(0, barra)), linha.substr(barra + 1)});
  }
  return notas;
}

}  // namespace

std::string PastaRetornosPendentes() { return PastaPrograma() + "retornos-pendentes/"; }

bool GerarArquivoRetorno(int status) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  TRowSet& nota = DmDao->cdsNota;
  if (nota.FieldByName("CNPJ_EMITENTE").AsString() != Emitente.CNPJCPF) return false;
  if (status >= 60 && status <= 69) return false;
  const std::int64_t id = nota.FieldByName("ID").AsInt64();
  std::string pasta;
  try {
    pasta = PastaRetorno(nota.FieldByName("TPAMB").AsInteger());
  } catch (const std::exception& e) {
    throw EZUReException(std::string("Erro ao criar a pasta de retorno") + "\r" + e.what());
  }
  GravarLog(1, "Gerando arquivo retorno -> CHAVE: " + nota.FieldByName("CHNFE").AsString() + " PASTA: " + pasta);
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) {
    fs::create_directories(pasta, ec);
    if (ec) throw EZUReException(std::string("Erro ao criar a pasta de retorno") + "\r" + ec.message());
  }
  // One delivery per note and transaction: it writes what the commit left.
  if (!Agendadas().insert(id).second) return true;
  TConexao& conexao = DmDao->Conexao();
  if (!conexao.EmTransacao()) {
    try {
      GravarMarca({{id, pasta}});
    } catch (...) {
      Agendadas().erase(id);
      throw;
    }
    Agendadas().erase(id);
    Entregar(ArquivoMarca(id), {{id, pasta}});
    return true;
  }
  // The notes of one transaction share its mark, written once right before the commit (a
  // failure fails the commit), and their delivery after it.
  std::shared_ptr<std::vector<TEntrega>>& entregas = EntregasDaTransacao();
  if (!entregas) {
    auto notas = std::make_shared<std::vector<TEntrega>>();
    auto lidas = std::make_shared<TNotasLidas>();
    entregas = notas;
    conexao.AntesDoCommit([notas, lidas] {
      GravarMarca(*notas);
      // A note not read here is read after the commit.
      std::vector<std::int64_t> ids;
      for (const TEntrega& n : *notas) ids.push_back(n.Id);
      try {
        lidas->Ler(ids);
      } catch (const std::exception& e) {
        GravarLog(1, "Notas a entregar não lidas antes do commit: " + std::string(e.what()));
      }
    });
    conexao.AposTransacao(
        [notas, lidas] {
          EntregasDaTransacao().reset();
          for (const TEntrega& n : *notas) Agendadas().erase(n.Id);
          Entregar(ArquivoMarca(*notas), *notas, lidas, true);
        },
        [notas] {
          EntregasDaTransacao().reset();
          for (const TEntrega& n : *notas) Agendadas().erase(n.Id);
          AguardarEntregaEmCurso();
          ::unlink(ArquivoMarca(*notas).c_str());
        });
  }
  entregas->push_back({id, pasta});
  return true;
}

std::optional<std::string> FalhaEntregaRetorno(std::int64_t notaId) {
  AguardarEntregaEmCurso();
  const auto f = Falhas().find(notaId);
  if (f == Falhas().end()) return std::nullopt;
  return f->second;
}

int EntregarRetornosPendentes() {
  AguardarEntregaEmCurso();
  int entregues = 0;
  std::error_code ec;
  const std::string marcas = PastaRetornosPendentes();
  if (!fs::is_directory(marcas, ec)) return 0;
  std::vector<std::pair<std::string, std::vector<TEntrega>>> pendentes;
  for (const auto& e : fs::directory_iterator(marcas, ec)) {
    if (!NomeDeMarca(e.path().filename().string())) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<TEntrega> notas = LerMarca(e.path().filename().string(), ss.str());
    if (!notas.empty()) pendentes.emplace_back(e.path().string(), std::move(notas));
  }
  std::sort(pendentes.begin(), pendentes.end(),
            [](const auto& a, const auto& b) { return a.second.front().Id < b.second.front().Id; });
  for (const auto& [marca, notas] : pendentes) {
    // Its transaction is still open.
    if (std::any_of(notas.begin(), notas.end(), [](const TEntrega& n) { return Agendadas().count(n.Id) > 0; }))
      continue;
    for (const TEntrega& n : notas)
      GravarLog(1, "Arquivo de retorno pendente -> NOTA: " + std::to_string(n.Id) + " PASTA: " + n.Pasta);
    entregues += Entregar(marca, notas);
  }
  return entregues;
}

TEntregasAoLado::TEntregasAoLado() { ++gAoLado; }

TEntregasAoLado::~TEntregasAoLado() {
  if (--gAoLado == 0) AguardarEntregaEmCurso();
}

bool Save_Log(int status, const std::string& texto, TDateTime momento) {
  RegistrarLogNota(status, texto, momento);
  return GerarArquivoRetorno(status);
}

void RegistrarLogNota(int status, const std::string& texto, TDateTime momento) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& log = DmDao->cdsNotaLog;
  GravarLog(1, "Save_Log | Registrando o LOG da nota fiscal [NOTALOG] -> CHAVE: " +
                   nota.FieldByName("CHNFE").AsString() + " STATUS: " + std::to_string(status));
  try {
    if (!log.Active()) log.Open();
    log.Append();
    log.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
    log.FieldByName("STSCOD").SetAsInteger(status);
    // The authority's times come on the state's clock; a status of the program's own is taken
    // there too, not left to the database server's clock.
    log.FieldByName("LOG_DH").SetAsDateTime(momento > 0 ? momento : AgoraNoEstado());
    if (!texto.empty()) log.FieldByName("COMPLEMENTO").SetAsString(Utf8Substr(texto, 0, 200));
    log.Post();
  } catch (const std::exception& e) {
    if (log.State() == TEstadoRowSet::dsInsert) log.Cancel();
    throw EZUReException(std::string("Tabela NotaLog: Erro de Gravação") + "\r" + e.what());
  }
  GravarLog(3, "Log Registrado");
}

}  // namespace tarvo
