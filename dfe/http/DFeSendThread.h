#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tarvo {

class TDFeSSL;
class TDFeSSLHttpClass;

// One exchange of the facade run in a worker thread, with an HTTP back-end of its own (a new
// object of the class of the facade's), under the facade's send lock. It starts at once; the
// caller polls Done. The exchange always checks the HTTP status and sends no Authorization.
class TDFeSendThread {
public:
  // Raises "TDFeSendThread, parâmetros inválidos" for a missing facade, XML or address.
  // ALockEnvio is the facade's send lock; facade and lock outlive the thread.
  TDFeSendThread(TDFeSSL* ADFeSSL, std::mutex& ALockEnvio, const TDFeSSLHttpClass& AModeloHttp,
                 const std::string& AConteudoXML, const std::string& AURL,
                 const std::string& ASoapAction, const std::string& AMimeType);
  // Waits for the thread.
  ~TDFeSendThread();
  TDFeSendThread(const TDFeSendThread&) = delete;
  TDFeSendThread& operator=(const TDFeSendThread&) = delete;

  // The thread has ended, or it has an answer or a failure message.
  bool Done() const;
  bool Terminated() const { return FTerminated.load(); }
  std::string Response() const;
  std::string ExceptMessage() const;
  // Interrupts a running exchange (the back-end's Abortar); the thread then ends.
  void Abort();

private:
  void Execute();

  TDFeSSL* FDFeSSL;
  std::unique_ptr<TDFeSSLHttpClass> FHttp;
  std::mutex& FLock;
  std::string FConteudoXML, FURL, FSoapAction, FMimeType;
  mutable std::mutex FEstado;
  std::string FResponse;
  std::string FExceptMessage;
  std::atomic<bool> FHttpDone{true};
  std::atomic<bool> FAbortado{false};
  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

}  // namespace tarvo
