#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/Mensagem.h"
#include "core/support/BancoModelo.h"
#include "support/TestFiles.h"

class QVariant;

namespace tarvo::teste {

class TServidorFirebird;

// With TARVO_TESTE_BANCO=servidor in the environment the test program runs every database of
// its tests through a Firebird server of its own (support/ServidorFirebird.h), started once for
// the program; every test is skipped, with the reason, when the machine cannot run one. Otherwise
// the embedded engine opens the files. The server, or nullptr.
TServidorFirebird* ServidorDosTestes();

// A private temporary folder of the test process (removed at exit).
std::string PastaTesteRaiz();
// A new empty folder under it.
std::string NovaPasta(const std::string& nome);

// Writes a Tarvo.ini into the folder and makes that folder the program's folder.
void EscreverIni(const std::string& pasta, const std::string& conteudo);

// The history of the note of that key, oldest first: "10 20 21(539 - reason)".
std::string HistoriaNota(const std::string& chave);

// A statement of the test on the main connection: the first column of its first row (an
// invalid value when there is none), as text, or only run.
QVariant ValorSQL(const std::string& sql);
std::string TextoSQL(const std::string& sql);
void ExecutarSQL(const std::string& sql);

// Records the message boxes of a test and answers OK.
class TCaixasGravadas {
public:
  TCaixasGravadas();
  ~TCaixasGravadas();
  std::vector<std::string> Textos;
  std::vector<std::string> Titulos;

private:
  TTratadorMensagem FAnterior;
};

// A fresh database of the schema (a copy of the model, core/support/BancoModelo.h), with the
// data modules of the persistence (DmConnect, DmDao, DmView) created over it, and the program's
// folder pointing at a Tarvo.ini that names it (through the tests' server when there is one,
// with its user and password). The tests of durability and crash order ask for
// forced writes.
class TBancoTeste {
public:
  explicit TBancoTeste(const std::string& nome, const std::string& iniExtra = "",
                       TGravacoes gravacoes = TGravacoes::Rapidas);
  // Over the database and Tarvo.ini another test process made in the folder.
  struct TExistente {};
  TBancoTeste(TExistente, const std::string& pasta);
  ~TBancoTeste();
  // Closes the data modules (the database is detached), and opens them again as a restart of
  // the program would.
  void Fechar();
  void Abrir();
  std::string Pasta;
  std::string Arquivo;
};

}  // namespace tarvo::teste
