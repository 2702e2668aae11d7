/*
 * Runs one Enviar call in a worker thread while another thread polls for the outcome. The worker
 * takes the shared send lock for the whole exchange, whereas answer and failure text sit under a
 * separate mutex, so polling does not wait for the network. Atomic flags carry abort and
 * termination between the threads.
 */
#include "dfe/http/DFeSendThread.h"

#include "dfe/enums/ZUReDFeException.h"
#include "dfe/http/DFeSSLHttpClass.h"

namespace tarvo {

namespace {

TDFeSSL* EnvioThreadValidado(TDFeSSL* s, const std::string& xml, const std::string& url) {
  if (!s || xml.empty() || url.empty()) throw EZUReDFeException("TDFeSendThread, parâmetros inválidos");
  return s;
}

}  // namespace

// FDFeSSL is declared first and so is checked before the next initializer dereferences the
// pointer. The thread starts in the body, once the members it reads exist.
TDFeSendThread::TDFeSendThread(TDFeSSL* ADFeSSL, std::mutex& ALockEnvio,
                               const TDFeSSLHttpClass& AModeloHttp, const std::string& AConteudoXML,
                               const std::string& AURL, const std::string& ASoapAction,
                               const std::string& AMimeType)
    : FDFeSSL(EnvioThreadValidado(ADFeSSL, AConteudoXML, AURL)),
      FHttp(AModeloHttp.NovaInstancia(*ADFeSSL)),
      FLock(ALockEnvio),
      FConteudoXML(AConteudoXML),
      FURL(AURL),
      FSoapAction(ASoapAction),
      FMimeType(AMimeType) {
  FThread = std::thread([this] { Execute(); });
}

// Joins without aborting, so it can block for the rest of the exchange; call Abort first to cut
// that short.
TDFeSendThread::~TDFeSendThread() {
  FHttpDone = true;
  if (FThread.joinable()) FThread.join();
}

void TDFeSendThread::Execute() {
  FHttpDone = false;
  {
    std::lock_guard<std::mutex> g(FEstado);
    FResponse.clear();
    FExceptMessage.clear();
  }
  try {
    std::lock_guard<std::mutex> envio(FLock);
    // Abandoned while it waited for an earlier exchange to give the lock back.
    if (FAbortado) throw EZUReDFeException("Envio abortado");
    std::string r = FHttp->Enviar(FConteudoXML, FURL, FSoapAction, FMimeType, "", true);
    std::lock_guard<std::mutex> g(FEstado);
    FResponse = std::move(r);
    FHttpDone = true;
  } catch (const std::exception& e) {
    std::lock_guard<std::mutex> g(FEstado);
    FExceptMessage = e.what();
    // An empty text would look like no failure to Done and to readers of ExceptMessage.
    if (FExceptMessage.empty()) FExceptMessage = "Erro desconhecido";
  } catch (...) {
    std::lock_guard<std::mutex> g(FEstado);
    FExceptMessage = "Erro desconhecido";
  }
  FTerminated = true;
}

bool TDFeSendThread::Done() const {
  // Needed for an empty answer, which leaves both texts empty.
  if (FTerminated.load()) return true;
  std::lock_guard<std::mutex> g(FEstado);
  return !FResponse.empty() || !FExceptMessage.empty();
}

std::string TDFeSendThread::Response() const {
  std::lock_guard<std::mutex> g(FEstado);
  return FResponse;
}

std::string TDFeSendThread::ExceptMessage() const {
  std::lock_guard<std::mutex> g(FEstado);
  return FExceptMessage;
}

void TDFeSendThread::Abort() {
  // Set first so that a worker still waiting for the send lock gives up before sending.
  FAbortado = true;
  if (!FHttpDone.exchange(true)) FHttp->Abortar();
}

}  // namespace tarvo
