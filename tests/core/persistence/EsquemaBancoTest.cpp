// A database made by an earlier program, whose NOTA keeps a 44-character key and a 32-bit NFS-e
// number, is widened when the program connects: its rows stay as they were, the national
// NFS-e's key and number fit, and a later connection changes nothing more.
#include <gtest/gtest.h>

#include <string>

#include "core/persistence/DmConnect.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/StrUtils.h"
#include "support/Comando.h"

namespace tarvo::teste {
namespace {

const char* const kChaveNFe = "35240311222333000181550010000045671000045678";
const char* const kChaveNacionalGravada = "33045572211222333000181000000000000126030000012349";

// isql-fb's answer to the statements on the file (no program attachment may be open).
std::string Isql(const std::string& arquivo, const std::string& sql) {
  std::string saida;
  ExecutarComando("printf '%s' \"" + sql + "\" | isql-fb -q -user SYSDBA '" + arquivo + "'", &saida);
  return saida;
}

// The database of a schema script, applied by isql-fb.
void CriarBancoDoScript(const std::string& pasta, const std::string& arquivo, const std::string& script) {
  ExecutarComando("mkdir -p '" + pasta + "/dados'");
  WriteTestFile(pasta + "/antigo.sql", "CREATE DATABASE '" + arquivo +
                                           "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" + script +
                                           "\nCOMMIT;\n");
  std::string saida;
  ASSERT_EQ(ExecutarComando("isql-fb -q -user SYSDBA -i '" + pasta + "/antigo.sql'", &saida), 0) << saida;
}

// The schema as the program wrote it before the national NFS-e, applied by isql-fb.
void CriarBancoAntigo(const std::string& pasta, const std::string& arquivo) {
  std::string script = ScriptBancoDeDados();
  const std::size_t chave = script.find("CHNFE                   VARCHAR(50)");
  const std::size_t numero = script.find("NFS_NUMERO_NFSE         BIGINT");
  ASSERT_NE(chave, std::string::npos);
  ASSERT_NE(numero, std::string::npos);
  script.replace(numero, 30, "NFS_NUMERO_NFSE         INTEGER");
  script.replace(chave, 35, "CHNFE                   VARCHAR(44)");
  CriarBancoDoScript(pasta, arquivo, script);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string linhas =
      Isql(arquivo, std::string("INSERT INTO NOTA (TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, MODELO, TPEMIS, CHNFE) VALUES "
                                "(2, '11222333000181', 1, 4567, 55, 1, '") +
                        kChaveNFe +
                        "'); INSERT INTO NOTA (TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, MODELO, TPEMIS, NFS_NUMERO_RPS, "
                        "NFS_NUMERO_NFSE) VALUES (2, '11222333000181', 1, 7, 999, 1, 7, 2147483647); COMMIT;");
  ASSERT_EQ(linhas, "");
}

std::string FormatoDaTabela(const std::string& arquivo) {
  return Trim(Isql(arquivo, "SET HEADING OFF; SELECT RDB\\$FORMAT FROM RDB\\$RELATIONS WHERE "
                            "RDB\\$RELATION_NAME = 'NOTA';"));
}

TEST(EsquemaBancoTest, AnOlderDatabaseIsWidenedAtConnectionAndKeepsItsRows) {
  const std::string pasta = NovaPasta("esquema-antigo");
  const std::string arquivo = pasta + "/dados/TARVO.FDB";
  CriarBancoAntigo(pasta, arquivo);
  EXPECT_NE(Isql(arquivo, "SHOW TABLE NOTA;").find("CHNFE                           VARCHAR(44)"), std::string::npos);
  EscreverIni(pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + arquivo + "\n");
  {
    TBancoTeste banco(TBancoTeste::TExistente{}, pasta);
    // What the national NFS-e brings now fits.
    ExecutarSQL(std::string("INSERT INTO NOTA (TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, MODELO, TPEMIS, NFS_NUMERO_RPS, "
                            "NFS_NUMERO_NFSE, CHNFE) VALUES (2, '11222333000181', 1, 8, 999, 1, 8, 9999999999999, '") +
                kChaveNacionalGravada + "')");
    EXPECT_EQ(TextoSQL("SELECT CHNFE FROM NOTA WHERE MODELO = 55"), kChaveNFe);
  }
  const std::string tabela = Isql(arquivo, "SHOW TABLE NOTA;");
  EXPECT_NE(tabela.find("CHNFE                           VARCHAR(50)"), std::string::npos) << tabela;
  EXPECT_NE(tabela.find("NFS_NUMERO_NFSE                 BIGINT"), std::string::npos) << tabela;
  std::string linhas;
  for (const std::string& l : Split(Isql(arquivo, "SET HEADING OFF; SELECT NUMERO, MODELO, CHNFE, NFS_NUMERO_NFSE "
                                                  "FROM NOTA ORDER BY NUMERO;"),
                                    '\n'))
    for (const std::string& c : Split(l, ' '))
      if (!c.empty()) linhas += (linhas.empty() ? "" : " ") + c;
  EXPECT_EQ(linhas, std::string("7 999 <null> 2147483647 8 999 ") + kChaveNacionalGravada + " 9999999999999 4567 55 " +
                        kChaveNFe + " <null>");

  // A database already wide is left as it is: the table's format does not move.
  const std::string formato = FormatoDaTabela(arquivo);
  ASSERT_NE(StrToIntDef(formato, 0), 0) << formato;
  { TBancoTeste banco(TBancoTeste::TExistente{}, pasta); }
  EXPECT_EQ(FormatoDaTabela(arquivo), formato);
}

// A database of the program before the MDF-e: NOTA without the closing's columns, no statuses
// 36 to 39 (nor the payment linkage's and the Simples Nacional taxation's 32 to 34), a history trigger that does not close a trip. The connection adds them, keeps the
// rows, and a closing in the history closes the manifest's row.
TEST(EsquemaBancoTest, ADatabaseBeforeTheManifestGainsItsClosing) {
  const std::string pasta = NovaPasta("esquema-antes-mdfe");
  const std::string arquivo = pasta + "/dados/TARVO.FDB";
  std::string script = ScriptBancoDeDados();
  for (const char* linha : {"  NPROTENC                VARCHAR(25),\n", "  FILE_ENC                BLOB SUB_TYPE TEXT,\n",
                            "      WHEN NEW.STSCOD = 36 THEN 'ENCERRADA'\n"}) {
    const std::size_t p = script.find(linha);
    ASSERT_NE(p, std::string::npos) << linha;
    script.erase(p, std::string(linha).size());
  }
  for (int status : {32, 33, 34, 36, 37, 38, 39}) {
    const std::size_t p = script.find("INSERT INTO STATUS (STSCOD, STSDESCRICAO) VALUES (" + std::to_string(status) + ",");
    ASSERT_NE(p, std::string::npos);
    script.erase(p, script.find('\n', p) + 1 - p);
  }
  CriarBancoDoScript(pasta, arquivo, script);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Isql(arquivo, "INSERT INTO NOTA (ID, TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, MODELO, TPEMIS, NPROT) VALUES "
                          "(1, 2, '11222333000181', 1, 321, 58, 1, '935260000000001'); COMMIT;"),
            "");
  EXPECT_EQ(Isql(arquivo, "SHOW TABLE NOTA;").find("NPROTENC"), std::string::npos);
  EscreverIni(pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + arquivo + "\n");
  {
    TBancoTeste banco(TBancoTeste::TExistente{}, pasta);
    EXPECT_EQ(TextoSQL("SELECT STSDESCRICAO FROM STATUS WHERE STSCOD = 36"), "MDF-E ENCERRADO");
    EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM STATUS WHERE STSCOD BETWEEN 36 AND 39"), "4");
    EXPECT_EQ(TextoSQL("SELECT STSDESCRICAO FROM STATUS WHERE STSCOD = 33"), "VINCULACAO DO PAGAMENTO REJEITADA");
    ExecutarSQL("UPDATE NOTA SET NPROTENC = '935260000000002' WHERE ID = 1");
    ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, STSCOD) VALUES (1, 36)");
    EXPECT_EQ(TextoSQL("SELECT SITUACAO FROM NOTA WHERE ID = 1"), "ENCERRADA");
    EXPECT_EQ(TextoSQL("SELECT NPROT FROM NOTA WHERE ID = 1"), "935260000000001");
  }
  // A second connection finds nothing to add.
  const std::string formato = FormatoDaTabela(arquivo);
  { TBancoTeste banco(TBancoTeste::TExistente{}, pasta); }
  EXPECT_EQ(FormatoDaTabela(arquivo), formato);
  EXPECT_EQ(Trim(Isql(arquivo, "SET HEADING OFF; SELECT COUNT(*) FROM STATUS WHERE STSCOD = 36;")), "1");
}

// A database that refuses the change (here one made read-only) still opens: the program goes
// on for every other document, and says why a national NFS-e cannot be stored yet.
// A database whose history trigger writes the note's row for every history row gets today's at
// the connection: a row that holds the status and situation of its new history row already is
// left as it is (no new record version), and any other is moved as before.
TEST(EsquemaBancoTest, TheHistoryTriggerLeavesARowThatHoldsItsStatusAlready) {
  const std::string pasta = NovaPasta("esquema-historico");
  const std::string arquivo = pasta + "/dados/TARVO.FDB";
  std::string script = ScriptBancoDeDados();
  const std::string guarda =
      " AND\n    (STSCOD IS DISTINCT FROM NEW.STSCOD OR SITUACAO IS DISTINCT FROM COALESCE(:SITUACAO_NOVA, SITUACAO, "
      "'PENDENTE'))";
  const std::size_t p = script.find(guarda);
  ASSERT_NE(p, std::string::npos);
  script.erase(p, guarda.size());
  CriarBancoDoScript(pasta, arquivo, script);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Isql(arquivo, "INSERT INTO NOTA (ID, TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, MODELO, TPEMIS, STSCOD, SITUACAO) "
                          "VALUES (1, 2, '11222333000181', 1, 321, 55, 1, 10, 'PENDENTE'); COMMIT;"),
            "");
  EscreverIni(pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + arquivo + "\n");
  TBancoTeste banco(TBancoTeste::TExistente{}, pasta);
  const struct {
    int Status;
    const char* Situacao;  // the note's afterwards
    bool Reescrita;        // the row written again
  } casos[] = {
      {10, "PENDENTE", false},
      {20, "PENDENTE", true},
      {20, "PENDENTE", false},
      {25, "AUTORIZADA", true},
      {55, "AUTORIZADA", true},
      {55, "AUTORIZADA", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE("history row of status " + std::to_string(c.Status));
    const std::string antes = TextoSQL("SELECT RDB$RECORD_VERSION FROM NOTA WHERE ID = 1");
    ExecutarSQL("INSERT INTO NOTALOG (NOTA_ID, STSCOD) VALUES (1, " + std::to_string(c.Status) + ")");
    EXPECT_EQ(TextoSQL("SELECT STSCOD || ' ' || SITUACAO FROM NOTA WHERE ID = 1"),
              std::to_string(c.Status) + " " + c.Situacao);
    EXPECT_EQ(TextoSQL("SELECT RDB$RECORD_VERSION FROM NOTA WHERE ID = 1") != antes, c.Reescrita);
  }
}

TEST(EsquemaBancoTest, ARefusedWideningIsShownAndTheProgramGoesOn) {
  const std::string pasta = NovaPasta("esquema-somente-leitura");
  const std::string arquivo = pasta + "/dados/TARVO.FDB";
  CriarBancoAntigo(pasta, arquivo);
  std::string saida;
  ASSERT_EQ(ExecutarComando("gfix -user SYSDBA -mode read_only '" + arquivo + "'", &saida), 0) << saida;
  EscreverIni(pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + arquivo + "\n");
  TCaixasGravadas caixas;
  DmConnect = new TDmConnect();
  EXPECT_NO_THROW(DmConnect->DataModuleCreate());
  EXPECT_TRUE(DmConnect->dbxConexao.Aberta());
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA"), "2");
  delete DmConnect;
  DmConnect = nullptr;
  ASSERT_EQ(caixas.Textos.size(), 1u);
  EXPECT_TRUE(caixas.Textos[0].starts_with("Não foi possível atualizar o banco de dados (alargar as colunas CHNFE e NFS_NUMERO_NFSE da tabela NOTA"))
      << caixas.Textos[0];
  EXPECT_NE(caixas.Textos[0].find("read-only"), std::string::npos) << caixas.Textos[0];
  EXPECT_NE(Isql(arquivo, "SHOW TABLE NOTA;").find("CHNFE                           VARCHAR(44)"), std::string::npos);
}

}  // namespace
}  // namespace tarvo::teste
