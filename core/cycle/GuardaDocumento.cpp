/*
 * Delivers the XML of notes that have a protocol to a custody service in the background.
 * ThreadGuardaDocumento::Create copies the main connection's settings and starts a detached
 * thread, which runs one EnviarNFes pass on a database connection of its own. The pass picks its
 * mechanism from the settings, marks a few rows as taken, then hands them over one at a time and
 * records each outcome in its row. A refused document is reported in its row, while a failure of
 * the pass itself ends up in gUltimoErro; gMutex guards that text and the running flag.
 */
#include "core/cycle/GuardaDocumento.h"

#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/QtTexto.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/Base64.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/transport/HttpCurl.h"

namespace tarvo {

namespace fs = std::filesystem;

IGuardaDocumento::~IGuardaDocumento() = default;

namespace {

// Encodes byte by byte for a form body: "a+b c" becomes "a%2Bb+c". Base64 text, such as the
// signature inside the XML, can hold plus signs that the receiver would read as blanks if they
// went unencoded.
std::string CodificarFormulario(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because std::isalnum takes no negative value except EOF and the shifts below need 0
  // to 255: byte 0xC3 gives "%C3".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string TextoFalha(TFalhaHttp f) {
  switch (f) {
    case TFalhaHttp::fhTempoEsgotado: return "tempo esgotado";
    case TFalhaHttp::fhNomeNaoResolvido: return "nome do servidor não encontrado";
    case TFalhaHttp::fhConexaoRecusada: return "conexão recusada";
    case TFalhaHttp::fhConexaoEncerrada: return "conexão encerrada pelo servidor";
    case TFalhaHttp::fhCertificadoNaoConfiavel: return "certificado do servidor não confiável";
    case TFalhaHttp::fhCertificadoForaValidade: return "certificado do servidor fora da validade";
    case TFalhaHttp::fhCertificadoOutroHost: return "certificado do servidor emitido para outro endereço";
    case TFalhaHttp::fhCertificadoInvalido: return "certificado do servidor inválido";
    case TFalhaHttp::fhCanalSeguro: return "falha na negociação TLS";
    case TFalhaHttp::fhURLInvalida: return "endereço inválido";
    case TFalhaHttp::fhRespostaInvalida: return "resposta que não é HTTP";
    default: return "falha na comunicação";
  }
}

}  // namespace

TNotaSegura::TNotaSegura() {
  const std::string arquivo = PastaPrograma() + "NotaSegura.ini";
  if (!fs::is_regular_file(arquivo)) throw EZUReException("ARQUIVO NotaSegura.ini não Encontrado!");
  TIniFile ini(arquivo);
  EmailCliente = ini.ReadString("API", "email_cliente", "");
  SenhaCliente = RevelarSegredo(ini.ReadString("API", "senha_cliente", ""));
  Token = RevelarSegredo(ini.ReadString("API", "token", ""));
  BaseURL = Trim(ini.ReadString("API", "baseurl", ""));
  ArquivoCA = CaminhoLocal(Trim(ini.ReadString("API", "cabundle", "")));
  // The credentials and every document travel to this address: never in the clear.
  if (!StartsText("https://", BaseURL))
    throw EZUReException("Endereço do serviço de custódia deve usar https: \"" + BaseURL + "\"");
}

void TNotaSegura::NFe(const std::string& xml) {
  TCurlTroca troca;
  if (!troca.Abrir()) throw EZUReException("Não foi possível iniciar o cliente HTTP da custódia");
  troca.DefinirUserAgent("Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
  troca.DefinirVersoesTLS(TVersoesTLS::tlsMinimo12);
  troca.DefinirArquivoCA(ArquivoCA);
  troca.DefinirTimeOut(60000);
  TRequisicaoCurl req;
  req.URL = BaseURL + "invoices";
  req.Metodo = "POST";
  req.EnviarCorpo = true;
  // The empty Expect entry keeps libcurl from announcing a large body and waiting for the server's
  // go-ahead before sending it.
  req.Cabecalho = {"Accept: application/xml", "Content-Type: application/x-www-form-urlencoded",
                   "Authorization: Basic " + EncodeBase64(EmailCliente + ":" + SenhaCliente), "Expect:"};
  req.Corpo = "token=" + CodificarFormulario(Token) + "&xml=" + CodificarFormulario(xml);
  TRespostaCurl resp;
  if (!troca.Executar(req, resp)) {
    throw EZUReException("Serviço de custódia: " + TextoFalha(resp.Falha) +
                         (resp.Detalhe.empty() ? std::string() : " (" + resp.Detalhe + ")"));
  }
  if (resp.Status < 200 || resp.Status >= 300)
    throw EZUReException("Serviço de custódia recusou o documento: HTTP " + std::to_string(resp.Status));
  // A success status alone is not a delivery: an HTML page answered with 200 is raised as a
  // failure, quoting its first 100 characters.
  if (!nlohmann::json::accept(resp.Corpo))
    throw EZUReException("Serviço de custódia respondeu com um texto que não é JSON: \"" + Utf8Substr(resp.Corpo, 0, 100) + "\"");
}

// --------------------------------------------------------------------------- pass

namespace {

void Executar(QSqlQuery& q) { ExecutarOuErro(q); }

// Writes one row's state in one of three ways: counting a try leaves GUARDA_DOC_ERRO as it was, a
// message replaces it, and neither of them clears it. contarTentativa is tested first, so a
// message given along with it would not be stored.
void Marcar(TConexao& c, std::int64_t id, int status, const std::string* erro, bool contarTentativa) {
  QSqlQuery q(c.Banco());
  if (contarTentativa) {
    PrepararOuErro(q, "UPDATE NOTA SET GUARDA_DOC_STATUS = :S, "
                      "GUARDA_DOC_TENTATIVAS = COALESCE(GUARDA_DOC_TENTATIVAS, 0) + 1 WHERE ID = :ID");
  } else if (erro) {
    PrepararOuErro(q, "UPDATE NOTA SET GUARDA_DOC_STATUS = :S, GUARDA_DOC_ERRO = :E WHERE ID = :ID");
    q.bindValue(":E", ParaQString(Utf8Substr(*erro, 0, 500)));
  } else {
    PrepararOuErro(q, "UPDATE NOTA SET GUARDA_DOC_STATUS = :S, GUARDA_DOC_ERRO = NULL WHERE ID = :ID");
  }
  q.bindValue(":S", status);
  q.bindValue(":ID", static_cast<qlonglong>(id));
  Executar(q);
}

}  // namespace

void TGerenciaGuardaDocumento::EnviarNFes(const TConexaoGuarda& parametros) {
  if (!fs::is_regular_file(ArquivoIni())) throw EZUReException("ARQUIVO INI não Encontrado!");
  TIniFile ini(ArquivoIni());
  std::unique_ptr<IGuardaDocumento> mecanismo;
  if (ini.ReadInteger("GuardaDocumento", "mecanismo", 0) == 1) {
    mecanismo = std::make_unique<TNotaSegura>();
  } else {
    mecanismo = std::make_unique<TGuardaDocumentoNulo>();
  }

  static std::atomic<unsigned> contador{0};
  // The counter gives each pass a connection name that no earlier pass of this process has used.
  TConexao c("GuardaDocumento" + std::to_string(++contador));
  c.DataBase = parametros.DataBase;
  c.UserName = parametros.UserName;
  c.Password = parametros.Password;
  c.Abrir();

  struct TLinha {
    std::int64_t Id;
    std::string Xml;
  };
  std::vector<TLinha> linhas;
  {
    QSqlQuery q(c.Banco());
    q.setForwardOnly(true);
    // Rows at 20 here were left by a pass that broke off: passes of this program never overlap.
    PrepararOuErro(q, "SELECT FIRST 10 ID, FILE_XML FROM NOTA "
                      "WHERE COALESCE(GUARDA_DOC_STATUS, 10) IN (10, 20, 30) AND COALESCE(GUARDA_DOC_TENTATIVAS, 0) < 3 "
                      "AND FILE_XML IS NOT NULL AND CHAR_LENGTH(FILE_XML) > 0 "
                      "AND NPROT IS NOT NULL AND TRIM(NPROT) <> '' ORDER BY EMISSAO DESC, ID DESC");
    Executar(q);
    while (q.next()) linhas.push_back({q.value(0).toLongLong(), DeQString(q.value(1).toString())});
  }
  // The try is counted before the delivery, not after a failure. A row with 2 tries goes to 3
  // here, so if this delivery fails the "< 3" filter keeps it out of later passes.
  for (const auto& l : linhas) Marcar(c, l.Id, 20, nullptr, true);
  for (const auto& l : linhas) {
    std::string erro;
    try {
      mecanismo->NFe(l.Xml);
    } catch (const std::exception& e) {
      erro = e.what();
      // An empty text means success in the test below, so a failure without a message needs one
      // here.
      if (erro.empty()) erro = "Falha na entrega ao serviço de custódia";
    }
    if (erro.empty()) {
      Marcar(c, l.Id, 40, nullptr, false);
    } else {
      Marcar(c, l.Id, 30, &erro, false);
    }
  }
  c.Fechar();
}

// ------------------------------------------------------------------------- thread

namespace {

std::mutex gMutex;
std::condition_variable gFim;
bool gEmCurso = false;
std::string gUltimoErro;

}  // namespace

bool ThreadGuardaDocumento::Create() {
  if (!DmConnect) return false;
  // Copied in the caller's thread, so that the worker has no need to touch DmConnect.
  TConexaoGuarda p{DmConnect->dbxConexao.DataBase, DmConnect->dbxConexao.UserName, DmConnect->dbxConexao.Password};
  {
    std::lock_guard<std::mutex> trava(gMutex);
    if (gEmCurso) return false;
    // Raised under the same lock as the test and before the thread exists, so two callers cannot
    // both start a pass.
    gEmCurso = true;
  }
  std::thread([p] {
    std::string erro;
    try {
      TGerenciaGuardaDocumento::EnviarNFes(p);
    } catch (const std::exception& e) {
      erro = e.what();
    } catch (...) {
      erro = "Erro desconhecido na custódia de documentos";
    }
    // The message is stored and the flag lowered under one lock, so whoever Aguardar releases
    // reads the result of this pass in UltimoErro.
    std::lock_guard<std::mutex> trava(gMutex);
    gUltimoErro = erro;
    gEmCurso = false;
    gFim.notify_all();
  }).detach();
  return true;
}

bool ThreadGuardaDocumento::Aguardar(int milissegundos) {
  std::unique_lock<std::mutex> trava(gMutex);
  // The predicate covers spurious wake-ups and returns true at once when no pass is running.
  return gFim.wait_for(trava, std::chrono::milliseconds(milissegundos), [] { return !gEmCurso; });
}

std::string ThreadGuardaDocumento::UltimoErro() {
  std::lock_guard<std::mutex> trava(gMutex);
  // While a pass runs, this is still the message of the one before it.
  return gUltimoErro;
}

}  // namespace tarvo
