#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/Mensagem.h"

class QVariant;

// Readable QStrings in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvo::teste {

// A fresh Firebird database file (embedded engine, no server) copied from an empty UTF8
// database made once per test run with isql-fb, with an open QIBASE connection on it. With
// comTabelas the copy comes from a model that went through the first run (passwords with
// the tests' work factor).
class TBancoUC {
public:
  explicit TBancoUC(bool comTabelas = false);
  ~TBancoUC();
  TBancoUC(const TBancoUC&) = delete;
  TBancoUC& operator=(const TBancoUC&) = delete;

  const QString& Arquivo() const { return FArquivo; }
  const QString& Conexao() const { return FConexao; }
  // Another connection on the same file (for a second station).
  QString NovaConexao();
  // Closes every connection on the file (the embedded engine holds it exclusively), runs
  // the script through isql-fb and reopens the connections. Returns isql-fb's output.
  std::string Isql(const std::string& script);
  // One statement on a connection of its own, committed at once.
  void Executar(const QString& sql);

private:
  QString FArquivo;
  QString FConexao;
  std::vector<QString> FOutras;
};

// Runs the script through isql-fb on the database file (none: no database) and returns its
// output. The embedded engine holds a file exclusively: every connection on it must be closed.
std::string RodarIsql(const QString& banco, const std::string& script);

// Answers the message boxes: records every box and answers Yes/No questions from a queue
// (No when the queue is empty).
class TRespostas {
public:
  TRespostas();
  ~TRespostas();
  TRespostas(const TRespostas&) = delete;
  TRespostas& operator=(const TRespostas&) = delete;

  void Sim(int n = 1) { for (int i = 0; i < n; ++i) FFila.push_back(TMsgResposta::Sim); }
  void Nao(int n = 1) { for (int i = 0; i < n; ++i) FFila.push_back(TMsgResposta::Nao); }
  const std::vector<TMensagem>& Caixas() const { return FCaixas; }
  std::vector<std::string> Textos() const;
  void Limpar() { FCaixas.clear(); }
  // Called for every box after it is recorded (to act on the window behind it).
  std::function<void(const TMensagem&)> AoMostrar;

private:
  std::vector<TMensagem> FCaixas;
  std::deque<TMsgResposta> FFila;
  TRespondedorMensagem FAnterior;
};

// Runs the action on the next modal window of type T that opens (polled from the event
// loop, so it also reaches windows opened by exec() inside a command). A window the action
// leaves open is closed after it. The watch lasts as long as the returned timer; past the
// limit it closes whatever modal window is open, so a test that went wrong fails instead of
// hanging.
template <class T>
[[nodiscard]] std::unique_ptr<QTimer> AoAbrir(std::function<void(T*)> acao, int limiteMs = 10000) {
  auto timer = std::make_unique<QTimer>();
  QTimer* t = timer.get();
  auto restante = std::make_shared<int>(limiteMs / 10);
  QObject::connect(t, &QTimer::timeout, t, [t, acao, restante] {
    if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
      t->stop();
      QPointer<T> janela(w);
      acao(w);
      if (janela && janela->isVisible()) janela->reject();
      return;
    }
    if (--*restante <= 0) {
      t->stop();
      if (QWidget* m = QApplication::activeModalWidget()) m->close();
    }
  });
  t->start(10);
  return timer;
}

// Password work factor used by the tests, to keep them fast.
constexpr int CustoTeste = 10;

}  // namespace tarvo::teste

namespace tarvo {
class TUserControl;
}

namespace tarvo::teste {

// The first run on the control's database, answering Yes.
void CriarTabelas(TUserControl& uc);
// Runs one statement on the control's connection.
void Sql(TUserControl& uc, const char* sql);
// Every user-control row as text, table by table; the salted passwords show only whether
// they hold the default password. Without comControle the sequence table is left out.
std::string ConteudoUC(TUserControl& uc, bool comControle = true);
// The first column of the first row.
QVariant Valor(TUserControl& uc, const char* sql);

}  // namespace tarvo::teste
