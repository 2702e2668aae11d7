#include "core/persistence/TravaCiclo.h"

#include <unistd.h>

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/TransacaoFirebird.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// Two stations taking a road for the first time insert its row together: the one that comes
// second meets the other's key.
bool ChaveRepetida(const EDatabaseError& e) {
  return std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY") != std::string::npos;
}

// The row that names the holder of a road.
std::string ChaveOcupante(const std::string& chave) { return chave + "#ESTACAO"; }

}  // namespace

TTravaCiclo::TTravaCiclo() = default;

TTravaCiclo::~TTravaCiclo() { Soltar(); }

bool TTravaCiclo::Tomar(TConexao& principal, const std::string& chave, const std::string& estacao) {
  if (FTomada) return true;
  FOcupante.clear();
  if (!FConexao || FConexao->DataBase != principal.DataBase || FConexao->UserName != principal.UserName ||
      FConexao->Password != principal.Password) {
    // Qt's connection names are the process's: each lock has its own.
    static int instancias = 0;
    FConexao = std::make_unique<TConexao>("TravaCicloEnvio" + std::to_string(++instancias));
    FConexao->DataBase = principal.DataBase;
    FConexao->UserName = principal.UserName;
    FConexao->Password = principal.Password;
  }
  // A new attachment for every cycle: one the server dropped since the last is not trusted.
  FConexao->Abrir();
  FChave = chave;
  FEstacao = estacao;
  if (!TomarLinha()) {
    LerOcupante();
    return false;
  }
  // Who holds the road, for the others to read while it is held: committed at once, through the
  // main connection, on a row only the holder writes.
  try {
    TComando quem(principal, "UPDATE OR INSERT INTO CICLOENVIO (CHAVE, ESTACAO, INICIO) VALUES (:CHAVE, :ESTACAO, "
                             "CURRENT_TIMESTAMP) MATCHING (CHAVE)");
    quem.Query().bindValue(":CHAVE", ParaQString(ChaveOcupante(chave)));
    quem.Query().bindValue(":ESTACAO", ParaQString(Utf8Substr(estacao, 0, 200)));
    quem.Executar();
  } catch (const std::exception& e) {
    GravarLog(2, std::string("Estação do ciclo de envio não registrada: ") + e.what());
  }
  return true;
}

bool TTravaCiclo::TomarLinha() {
  {
    const TSemEsperaDeTrava semEspera;
    FConexao->IniciarTransacao();
  }
  try {
    TComando atualizar(*FConexao, "UPDATE CICLOENVIO SET ESTACAO = :ESTACAO, INICIO = CURRENT_TIMESTAMP WHERE CHAVE = :CHAVE");
    atualizar.Query().bindValue(":ESTACAO", ParaQString(Utf8Substr(FEstacao, 0, 200)));
    atualizar.Query().bindValue(":CHAVE", ParaQString(FChave));
    atualizar.Executar();
    if (atualizar.Query().numRowsAffected() == 0) {
      TComando inserir(*FConexao, "INSERT INTO CICLOENVIO (CHAVE, ESTACAO, INICIO) VALUES (:CHAVE, :ESTACAO, CURRENT_TIMESTAMP)");
      inserir.Query().bindValue(":CHAVE", ParaQString(FChave));
      inserir.Query().bindValue(":ESTACAO", ParaQString(Utf8Substr(FEstacao, 0, 200)));
      inserir.Executar();
    }
    FTomada = true;
    FTomadaEm = std::chrono::steady_clock::now();
  } catch (const EDatabaseError& e) {
    try {
      FConexao->Rollback();
    } catch (const std::exception&) {
    }
    if (!e.Conflito() && !ChaveRepetida(e)) throw;
  }
  return FTomada;
}

void TTravaCiclo::LerOcupante() {
  TComando ler(*FConexao, "SELECT ESTACAO, INICIO FROM CICLOENVIO WHERE CHAVE = :CHAVE");
  ler.Query().bindValue(":CHAVE", ParaQString(ChaveOcupante(FChave)));
  ler.Executar();
  if (ler.Query().next()) {
    FOcupante = DeQString(ler.Query().value(0).toString());
    const TDateTime inicio = DeQDateTime(ler.Query().value(1).toDateTime());
    if (inicio != 0) FOcupante += ", " + FormatDateTime("dd/mm/yyyy hh:nn:ss", inicio);
  }
}

bool TTravaCiclo::Renovar() {
  if (!FTomada) return false;
  FTomada = false;
  FOcupante.clear();
  try {
    FConexao->Commit();
    if (TomarLinha()) return true;
    // Another station that asked in between holds the row now.
    LerOcupante();
  } catch (const std::exception& e) {
    GravarLog(2, std::string("Trava do ciclo de envio não renovada: ") + e.what());
    try {
      FConexao->Fechar();
    } catch (const std::exception&) {
    }
  }
  return false;
}

void TTravaCiclo::Soltar() {
  if (!FTomada) return;
  FTomada = false;
  try {
    FConexao->Commit();
  } catch (const std::exception& e) {
    // Its connection is gone, and the engine let go of the row with it.
    GravarLog(2, std::string("Trava do ciclo de envio não confirmada: ") + e.what());
    try {
      FConexao->Fechar();
    } catch (const std::exception&) {
    }
  }
}

std::string ChaveCicloEnvio(int ambiente, const std::string& loginPorUsuario) {
  std::string chave = "NFE-" + std::to_string(ambiente);
  if (!loginPorUsuario.empty()) chave += "-" + UpperCase(loginPorUsuario);
  return Utf8Substr(chave, 0, 50);
}

std::string EstacaoAtual(const std::string& usuario) {
  char maquina[256] = {};
  if (::gethostname(maquina, sizeof maquina - 1) != 0) maquina[0] = '\0';
  std::string e = std::string(maquina[0] ? maquina : "?") + " (processo " + std::to_string(::getpid());
  if (!usuario.empty()) e += ", usuário " + usuario;
  return e + ")";
}

}  // namespace tarvo
