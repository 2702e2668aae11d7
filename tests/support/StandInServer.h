#pragma once

// The HTTPS stand-in for the tax authorities' web services, driven from GoogleTest tests.
//
//   using namespace tarvo::teste;
//   TStandInServer ws({TScriptedAnswer::Soap("<retConsStatServ>...</retConsStatServ>")});
//   ... post to ws.URL("/ws/NFeStatusServico4.asmx") with the client certificate of
//       TTestCertificates::Get() and its CA as the trusted bundle ...
//   auto r = ws.Request(0);            // method, path, headers, body, client certificate subject
//
// The server (tests/support/standin_server.py) listens on 127.0.0.1 on a free port, requires a
// client certificate signed by the test CA unless told otherwise, records every request before it
// answers, and answers from the script: answer n for request n, the last one repeating.
//
// Starting the Python interpreter is the slow part (up to a second on a busy machine): a test file
// with many cases shares one server between its tests, calling SetAnswers and ClearRequests first.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/TestFiles.h"

namespace tarvo::teste {

using THeaderList = std::vector<std::pair<std::string, std::string>>;

// The certificates of tests/support/make-test-certs.sh, made once a day for all the test programs
// of a build, in a private folder of the build (tests/certificados); the tests only read them.
struct TTestCertificates {
  std::string Folder;
  std::string PfxPassword;

  std::string Path(std::string_view file) const;  // Folder + "/" + file
  std::string CA() const { return Path("ca.pem"); }
  std::string ServerCert() const { return Path("server.pem"); }
  std::string ServerKey() const { return Path("server.key"); }
  std::string ClientCert() const { return Path("client.pem"); }
  std::string ClientKey() const { return Path("client.key"); }
  std::string IcpCert() const { return Path("client-icp.pem"); }
  std::string IcpKey() const { return Path("client-icp.key"); }
  std::string IcpPfx() const { return Path("client-icp.pfx"); }
  static constexpr const char* IcpCnpj = "11222333000181";

  static const TTestCertificates& Get();  // throws std::runtime_error when the script fails
};


// One answer of the script.
struct TScriptedAnswer {
  int Status = 200;
  std::string Body;
  THeaderList Headers;  // empty: "Content-Type: application/soap+xml; charset=utf-8"
  double Delay = 0;     // seconds before answering
  bool Close = false;   // drop the connection (after Delay) without answering
  std::string Reason;   // empty: the standard reason phrase

  static TScriptedAnswer Soap(std::string body, int status = 200);
  static TScriptedAnswer Text(std::string body, std::string contentType, int status = 200);
  static TScriptedAnswer Redirect(int status, std::string location);
  static TScriptedAnswer Delayed(double seconds, std::string body = {});
  static TScriptedAnswer Dropped();
};

struct TRecordedRequest {
  int Number = 0;  // 1 for the first request
  std::string Method, Path, Version;
  THeaderList Headers;  // in the order received
  std::string Body;     // raw bytes
  std::string ClientCertSubject, ClientCertIssuer, ClientCertSerial;  // empty without certificate
  std::string TlsVersion;  // "TLSv1.2", "TLSv1.3"; empty over plain HTTP
  int AnswerIndex = 0;     // which answer of the script it got (0-based)

  std::optional<std::string> Header(std::string_view name) const;  // first match, any case
  std::size_t HeaderCount(std::string_view name) const;
};

struct TStandInOptions {
  bool Https = true;
  std::string ClientCertificate = "required";  // "required", "optional" or "none"
  std::string ServerCert, ServerKey;           // default: the test server certificate
  std::string ClientCA;                        // default: the test CA
  std::string TlsMax;                          // "", "1.2" or "1.3"
  bool Verbose = false;                        // the server's log goes to server.log in its folder
  // Another server script taking the same arguments (one that computes its answers); empty:
  // standin_server.py.
  std::string Script;
  // Arguments of that script's own, after the common ones.
  std::vector<std::string> ScriptArguments;

  static TStandInOptions Plain();                // plain HTTP
  static TStandInOptions NoClientCertificate();  // HTTPS without asking for a client certificate
};

class TStandInServer {
public:
  explicit TStandInServer(std::vector<TScriptedAnswer> answers = {}, TStandInOptions options = {});
  ~TStandInServer();
  TStandInServer(const TStandInServer&) = delete;
  TStandInServer& operator=(const TStandInServer&) = delete;

  void Start();  // started by the constructor; again after Stop (records are kept)
  void Stop();
  bool Running() const { return FPid > 0; }
  // The server's process while it runs (0 when stopped): its processor time is the stand-in's
  // share of what a benchmark measured.
  int Pid() const { return FPid; }

  int Port() const { return FPort; }
  std::string BaseURL() const;                  // "https://127.0.0.1:<port>" (http when plain)
  std::string URL(std::string_view path) const; // BaseURL() + path

  // Replaces the script; the next request gets the first new answer.
  void SetAnswers(const std::vector<TScriptedAnswer>& answers);
  // Forgets the requests recorded so far (and the handshake errors), so that a server shared by
  // several tests starts each one empty: Request(0) is then the test's first request.
  void ClearRequests();

  std::vector<TRecordedRequest> Requests() const;  // every request so far, in order
  std::size_t RequestCount() const;
  TRecordedRequest Request(std::size_t index) const;  // 0-based; throws std::out_of_range
  std::string TlsErrors() const;  // failed handshakes, one line each
  std::string Log() const;        // what the server wrote to stdout/stderr
  const std::string& Folder() const { return FFolder.Path(); }

private:
  TStandInOptions FOptions;
  TTempFolder FFolder;
  std::string FRecordDir;
  int FPid = 0;
  int FPort = 0;
};

// A port on 127.0.0.1 where nobody listens, for the refused connections.
int ClosedPort();

}  // namespace tarvo::teste
