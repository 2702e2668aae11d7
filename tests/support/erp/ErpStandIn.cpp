// The stand-in ERP: a program of its own, with its own connection and login, that works on the
// shared database beside Tarvo's cycle as the company's ERP does. Until its time is up or the
// file STATS-FILE.parar appears (the client library takes SIGTERM for itself), it keeps inserting and updating rows of the tables the ERP owns
// (FILAPROCESSAMENTO, CADEMAIL), reading NOTA with its history, and now and then reading a note
// with a lock it holds for a moment, as an ERP that prints or checks a note does. Each
// transaction is the driver's default (a snapshot that waits on locks), so the ERP meets the
// program's locks as a real one would; a conflict or deadlock it meets is rolled back and
// counted. At the end it writes what it did to the file given, one "name=count" a line.
//
//   tarvo_erp_standin DATABASE USER SECONDS STATS-FILE [LOCK-MS]
// The password comes in TARVO_ERP_SENHA; LOCK-MS (default 300, 0 for none) is how long a lock
// on a note is held.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

std::atomic<bool> parar{false};

void Parar(int) { parar = true; }

struct TContagem {
  long Insercoes = 0, Atualizacoes = 0, Leituras = 0, Travas = 0, Conflitos = 0, Erros = 0;
  std::string UltimoErro;
};

bool Conflito(const QSqlError& e) {
  const QString t = e.databaseText();
  return t.contains("lock conflict") || t.contains("deadlock") || t.contains("update conflicts") ||
         t.contains("lock time-out");
}

// Runs one transaction; a failure rolls it back and is counted.
template <typename F>
void Transacao(QSqlDatabase& db, TContagem& c, F trabalho) {
  if (!db.transaction()) {
    ++c.Erros;
    c.UltimoErro = db.lastError().text().toStdString();
    return;
  }
  QSqlError erro;
  const bool ok = trabalho(erro) && db.commit();
  if (ok) return;
  if (!erro.isValid()) erro = db.lastError();
  db.rollback();
  if (Conflito(erro)) {
    ++c.Conflitos;
  } else {
    ++c.Erros;
    c.UltimoErro = erro.text().toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s DATABASE USER SECONDS STATS-FILE [LOCK-MS]\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  ::signal(SIGTERM, Parar);
  const QString banco = QString::fromLocal8Bit(argv[1]);
  const QString usuario = QString::fromLocal8Bit(argv[2]);
  const int segundos = std::atoi(argv[3]);
  const std::string estatisticas = argv[4];
  const int travaMs = argc > 5 ? std::atoi(argv[5]) : 300;
  const char* senha = std::getenv("TARVO_ERP_SENHA");

  TContagem c;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "erp");
    db.setDatabaseName(banco);
    db.setUserName(usuario);
    db.setPassword(QString::fromUtf8(senha ? senha : ""));
    db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    if (!db.open()) {
      std::fprintf(stderr, "erp: cannot open %s: %s\n", argv[1], db.lastError().text().toUtf8().constData());
      return 1;
    }
    std::mt19937 sorte(static_cast<unsigned>(::getpid()));
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    long volta = 0;
    const std::string pedidoParar = estatisticas + ".parar";
    while (!parar && std::chrono::steady_clock::now() < fim && ::access(pedidoParar.c_str(), F_OK) != 0) {
      ++volta;
      // Its own tables: a request to pack a period, then its outcome; a customer's address.
      Transacao(db, c, [&](QSqlError& erro) {
        QSqlQuery q(db);
        q.prepare("INSERT INTO FILAPROCESSAMENTO (ANO, MES, TIPO_NOTA, ENVIAR_PDF, EMAILS, DH_INCLUSAO) "
                  "VALUES (2026, 12, 'NFE', 'S', :EMAILS, CURRENT_TIMESTAMP) RETURNING ID");
        q.bindValue(":EMAILS", QString("contador%1@empresa.com.br").arg(volta % 7));
        if (!q.exec() || !q.next()) return erro = q.lastError(), false;
        const qlonglong id = q.value(0).toLongLong();
        ++c.Insercoes;
        QSqlQuery u(db);
        u.prepare("UPDATE FILAPROCESSAMENTO SET DH_PROCESSADO = CURRENT_TIMESTAMP, ARQUIVO = :ARQ WHERE ID = :ID");
        u.bindValue(":ARQ", QString("pacote-%1.zip").arg(id));
        u.bindValue(":ID", id);
        if (!u.exec()) return erro = u.lastError(), false;
        ++c.Atualizacoes;
        QSqlQuery m(db);
        m.prepare("UPDATE OR INSERT INTO CADEMAIL (CNPJ_EMITENTE, CNPJ_DESTINATARIO, EMAIL) VALUES "
                  "('11222333000181', :DEST, :EMAIL) MATCHING (CNPJ_EMITENTE, CNPJ_DESTINATARIO, EMAIL)");
        m.bindValue(":DEST", QString("%1").arg(10000000000000LL + volta % 50));
        m.bindValue(":EMAIL", QString("cliente%1@cliente.com.br").arg(volta % 50));
        if (!m.exec()) return erro = m.lastError(), false;
        ++c.Atualizacoes;
        return true;
      });
      // What the program did: the newest notes with their status and history.
      Transacao(db, c, [&](QSqlError& erro) {
        QSqlQuery q(db);
        if (!q.exec("SELECT FIRST 20 N.ID, N.CHNFE, N.STSCOD, N.NPROT, N.FILE_XML, "
                    "(SELECT COUNT(*) FROM NOTALOG L WHERE L.NOTA_ID = N.ID) FROM NOTA N ORDER BY N.ID DESC"))
          return erro = q.lastError(), false;
        while (q.next()) ++c.Leituras;
        return true;
      });
      // A note read under a lock held for a moment.
      if (travaMs > 0 && volta % 3 == 0) {
        Transacao(db, c, [&](QSqlError& erro) {
          QSqlQuery ids(db);
          if (!ids.exec("SELECT FIRST 1 SKIP 0 MAX(ID) FROM NOTA")) return erro = ids.lastError(), false;
          const qlonglong maior = ids.next() ? ids.value(0).toLongLong() : 0;
          if (maior <= 0) return true;
          QSqlQuery q(db);
          q.prepare("SELECT ID, CHNFE FROM NOTA WHERE ID = :ID WITH LOCK");
          q.bindValue(":ID", std::uniform_int_distribution<qlonglong>(1, maior)(sorte));
          if (!q.exec()) return erro = q.lastError(), false;
          if (q.next()) ++c.Travas;
          std::this_thread::sleep_for(std::chrono::milliseconds(travaMs));
          return true;
        });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("erp");
  std::ofstream out(estatisticas);
  out << "insercoes=" << c.Insercoes << "\natualizacoes=" << c.Atualizacoes << "\nleituras=" << c.Leituras
      << "\ntravas=" << c.Travas << "\nconflitos=" << c.Conflitos << "\nerros=" << c.Erros << "\nultimo_erro="
      << c.UltimoErro << "\n";
  return 0;
}
