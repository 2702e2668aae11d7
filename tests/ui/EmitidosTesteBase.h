#pragma once

// The issued-document windows over a database made from the program's schema, with the data
// modules of the persistence and the issuing NF-e component pointed at a scripted stand-in
// authority, and a user control whose rights the test grants.

#include "core/support/NotasStandIn.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UCTesteBase.h"
#include "core/base/Mensagem.h"
#include "core/documents/Impressao.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"
#include "ui/widgets/EntradaTexto.h"

class QWidget;

namespace tarvo::teste {

// The user control of the tests: every right but those refused, each check recorded.
class TUserControlTeste;

// A print-out that renders nothing: each PDF is a small file in the folder the routine asks
// for, named after the note's key, and every job is recorded.
class TImpressaoTeste : public IImpressaoDFe {
public:
  std::vector<std::string> Impressoras() override { return {"Impressora Teste"}; }
  void Imprimir(const TConfiguracaoDANFE& c, const std::string& impressora) override;
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override;
  std::vector<std::string> Impressas;  // printer of each copy
  std::vector<std::string> PDFs;       // file of each PDF
  std::vector<bool> Canceladas;        // the cancelled mark of each job
  std::vector<std::size_t> Duplicatas; // duplicates of the loaded note at each job
};

// The input boxes answered from Entradas, first in first out (Cancel once it is empty), each
// prompt recorded in Pedidos; the boxes come back when it ends.
class TEntradasRespondidas {
public:
  TEntradasRespondidas();
  ~TEntradasRespondidas();
  TEntradasRespondidas(const TEntradasRespondidas&) = delete;
  TEntradasRespondidas& operator=(const TEntradasRespondidas&) = delete;

  std::vector<std::optional<QString>> Entradas;
  std::vector<std::string> Pedidos;

private:
  TRespondedorEntrada FAnterior;
};

class EmitidosTeste : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // An issued NF-e of the stand-in issuer stored authorised (its nfeProc in FILE_XML, history
  // 25), answering its key.
  std::string NotaAutorizada(int numero, int modelo = 55, int serie = 1);
  // The same note stored as the ERP left it (signed XML in FILE_REC, history 10).
  std::string NotaPendente(int numero, int modelo = 55, int serie = 1);
  // A note row without document, straight into NOTA, with one history row of that status.
  int NotaDireta(int numero, int modelo, const std::string& situacao, int status, const std::string& envRec = "E",
                 int tpAmb = 2, int serie = 1);

  QVariant Valor(const std::string& sql);
  std::string Texto(const std::string& sql) { return Valor(sql).toString().toStdString(); }
  void Executar(const std::string& sql);
  // The history of the note of that key, oldest first: "10 25 35".
  std::string Historia(const std::string& chave);
  // The NUMERO of the rows of NOTA joined with STATUS that meet each condition, in ID order, from
  // one isql-fb run on a copy of the database: an independent reading of what a window lists.
  // The data modules are closed first (the engine of this process keeps the file for itself)
  // and not reopened.
  std::vector<std::string> NumerosIsql(const std::vector<std::string>& condicoes);
  // Saves the window's picture in the build's screenshot folder and checks that it holds
  // something.
  void Retrato(QWidget& janela, const std::string& nome);

  TTempFolder pasta;
  std::string PastaPrograma;
  TStandInServer& Servidor();
  std::shared_ptr<TImpressaoTeste> impressao;
  TUserControlTeste* uc = nullptr;
  // The rights the user does not hold.
  std::set<int>& Recusados();
  // Every right checked, in order.
  std::vector<int>& Verificados();
  TRespostas respostas;

private:
  TTratadorMensagem FTratadorAnterior;
};

}  // namespace tarvo::teste
