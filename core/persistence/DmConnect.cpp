/*
 * Brings the main database connection up at program start. DataModuleCreate takes the password and
 * the ini parameters first, because Abrir reads them from the connection's fields, then opens,
 * checks the transaction parameters and updates the schema. A missing ini or a failed open ends in
 * a message box and EEncerrarPrograma, while a failed parameter check or schema update is reported
 * and start-up goes on.
 */
#include "core/persistence/DmConnect.h"

#include <QSqlDatabase>
#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/Log.h"
#include "core/base/Mensagem.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/persistence/TransacaoFirebird.h"

namespace tarvo {

TDmConnect* DmConnect = nullptr;

EEncerrarPrograma::~EEncerrarPrograma() = default;

TDmConnect::TDmConnect() = default;

// The body runs before the members are destroyed, so dbxConexao is still whole when it is closed.
TDmConnect::~TDmConnect() { dbxConexao.Fechar(); }

void TDmConnect::dbxConexaoBeforeConnect() {
  std::error_code ec;
  // With the error_code overload a path that cannot be examined gives false instead of raising, so
  // it is treated like a missing file.
  if (!std::filesystem::exists(ArquivoIni(), ec)) {
    MostrarMensagem("ARQUIVO INI não Encontrado!", "ERRO", TIconeMensagem::imErro);
    throw EEncerrarPrograma("ARQUIVO INI não Encontrado!");
  }
  TIniFile ini(ArquivoIni());
  const std::string arquivo = ini.ReadString("CONEXAO_BANCO", "DataBase", "C:\\Tarvo\\Tarvo.FDB");
  const std::string host = ini.ReadString("CONEXAO_BANCO", "HostName", "LOCALHOST");
  dbxConexao.DataBase = CaminhoBanco(host, arquivo);
  dbxConexao.UserName = UsuarioBancoDeDados(ini);
  // The wait is set here, before Abrir, so that VerificarParametrosTransacao later compares the
  // engine's answer with the configured value.
  DefinirEsperaTrava(ini.ReadInteger("CONEXAO_BANCO", "EsperaTrava", kEsperaTravaPadrao));
}

void TDmConnect::AtualizarEsquema() {
  try {
    // A QSqlDatabase is a handle: this copy works on the connection that dbxConexao opened.
    QSqlDatabase banco = dbxConexao.Banco();
    AtualizarEsquemaBanco(banco);
  } catch (const std::exception& e) {
    // Every other document still goes as before: the program starts, and says why a national
    // NFS-e cannot be stored yet (a database user without the right to alter the table).
    const std::string texto = std::string("Não foi possível atualizar o banco de dados (alargar as colunas CHNFE e ") +
                              "NFS_NUMERO_NFSE da tabela NOTA, criar a tabela CICLOENVIO, acrescentar o encerramento do MDF-e): as " +
                              "NFS-e do padrão nacional não poderão ser gravadas, o ciclo de envio não se protege de outra " +
                              "estação e os MDF-e não serão encerrados até que isso seja feito." +
                              "\r\rMENSAGEM: \r" + e.what();
    GravarLog(2, texto);
    MostrarMensagem(texto, "ATENÇÃO", TIconeMensagem::imAviso);
  }
}

void TDmConnect::VerificarParametrosTransacao() {
  // Without them a lock the ERP never releases holds the cycle for ever: said in the log, the
  // program still works.
  try {
    if (dbxConexao.ParametrosDoPrograma()) return;
    GravarLog(1, "As transações do banco de dados não usam os parâmetros do programa (leitura confirmada, espera de " +
                     std::to_string(EsperaTrava()) + " s por trava)");
  } catch (const std::exception& e) {
    GravarLog(1, std::string("Parâmetros das transações não verificados: ") + e.what());
  }
}

void TDmConnect::DataModuleCreate() {
  try {
    TIniFile ini(ArquivoIni());
    dbxConexao.Password = SenhaBancoDeDados(ini);
    dbxConexaoBeforeConnect();
    dbxConexao.Abrir();
    VerificarParametrosTransacao();
    AtualizarEsquema();
  } catch (const EEncerrarPrograma&) {
    // The box for this error was already shown; passing it on here keeps the handler below from
    // showing a second one.
    throw;
  } catch (const std::exception& e) {
    const std::string texto = std::string("ERRO AO INICIAR BANCO DE DADOS!") + "\r\r" + "MENSAGEM: " + "\r" +
                              e.what() + "\r\r" +
                              "Verifique a seção [CONEXAO_BANCO] do Tarvo.ini ou procure o suporte técnico.";
    MostrarMensagem(texto, "ERRO", TIconeMensagem::imErro);
    throw EEncerrarPrograma(e.what());
  }
}

}  // namespace tarvo
