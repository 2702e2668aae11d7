#include "support/StandInServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/Processo.h"

namespace tarvo::teste {

namespace fs = std::filesystem;

namespace {

std::string Base64(std::string_view in) {
  static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // Three bytes make 24 bits, read as four groups of six: "Man" is 0x4D616E, giving 19, 22, 5
    // and 46, so "TWFu".
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += tbl[v >> 18 & 63];
    out += tbl[v >> 12 & 63];
    out += tbl[v >> 6 & 63];
    out += tbl[v & 63];
  }
  if (i < in.size()) {
    // One or two bytes are left over; the missing ones count as zero bits and the output is padded
    // to four characters. "M" gives 19 and 16, so "TQ==".
    unsigned v = (unsigned char)in[i] << 16;
    if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
    out += tbl[v >> 18 & 63];
    out += tbl[v >> 12 & 63];
    out += i + 1 < in.size() ? tbl[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
         });
}


}  // namespace

// ---- certificates

std::string TTestCertificates::Path(std::string_view file) const {
  return Folder + "/" + std::string(file);
}

const TTestCertificates& TTestCertificates::Get() {
  static TTestCertificates certs;
  static std::once_flag once;
  // If the lambda throws, call_once leaves the flag unset and the next Get tries again; after a
  // success the set stays the same for the life of the program.
  std::call_once(once, [] {
    // Making the keys takes seconds, so the test programs of a build share one set: named by the
    // script's text and by today's date and UTC offset where the program runs (the certificates'
    // validity is counted in days from the day they are made, and a set made on another zone's
    // day would have a day less, or more, here), and made by the first program that needs them
    // while the others wait on the lock.
    const std::string script = PastaSuporte() + "/make-test-certs.sh";
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&agora, &local);
    char dia[32];
    std::strftime(dia, sizeof dia, "%Y%m%d%z", &local);
    const fs::path raiz = fs::path(BinaryDir()) / "tests" / "certificados";
    fs::create_directories(raiz);
    fs::permissions(raiz, fs::perms::owner_all, fs::perm_options::replace);
    // The folder name is the script's hash, reduced below 1000000007, then a dash, the day and the
    // offset, such as -0300. A changed script or a new day therefore leads to a new set.
    const fs::path pasta =
        raiz / (std::to_string(std::hash<std::string>{}(ReadTestFile(script)) % 1000000007u) + "-" + dia);
    const TTravaArquivo trava((raiz / "certificados.lock").string());
    // Checked with the lock held, so a program that waited finds the set made by the one before it
    // and skips the work.
    if (!fs::exists(pasta / "pfx-password.txt")) {
      std::string nova = (raiz / "novos-XXXXXX").string();
      if (!::mkdtemp(nova.data())) throw std::runtime_error("mkdtemp " + nova + ": " + std::strerror(errno));
      const std::string log = nova + "/make-test-certs.log";
      const pid_t pid = IniciarProcesso({"bash", script, nova}, log);
      if (EsperarProcesso(pid) != 0) {
        std::string text;
        try { text = ReadTestFile(log); } catch (...) {}
        fs::remove_all(nova);
        throw std::runtime_error("make-test-certs.sh failed: " + text);
      }
      // The set is made in a folder of its own and renamed into place only after the script
      // succeeds, so a half-made set does not appear under the final name. An incomplete folder is
      // removed first, since rename cannot replace a directory that has files in it.
      fs::remove_all(pasta);
      fs::rename(nova, pasta);
    }
    certs.Folder = pasta.string();
    certs.PfxPassword = ReadTestFile(certs.Folder + "/pfx-password.txt");
  });
  if (certs.Folder.empty()) throw std::runtime_error("test certificates are missing");
  return certs;
}

// ---- script

TScriptedAnswer TScriptedAnswer::Soap(std::string body, int status) {
  TScriptedAnswer a;
  a.Status = status;
  a.Body = std::move(body);
  return a;
}

TScriptedAnswer TScriptedAnswer::Text(std::string body, std::string contentType, int status) {
  TScriptedAnswer a;
  a.Status = status;
  a.Body = std::move(body);
  a.Headers = {{"Content-Type", std::move(contentType)}};
  return a;
}

TScriptedAnswer TScriptedAnswer::Redirect(int status, std::string location) {
  TScriptedAnswer a;
  a.Status = status;
  a.Headers = {{"Location", std::move(location)}, {"Content-Type", "text/html"}};
  return a;
}

TScriptedAnswer TScriptedAnswer::Delayed(double seconds, std::string body) {
  TScriptedAnswer a;
  a.Delay = seconds;
  a.Body = std::move(body);
  return a;
}

TScriptedAnswer TScriptedAnswer::Dropped() {
  TScriptedAnswer a;
  a.Close = true;
  return a;
}

// ---- recorded requests

std::optional<std::string> TRecordedRequest::Header(std::string_view name) const {
  // The first match wins, and nullopt tells a missing header from an empty one; HeaderCount finds
  // repeats.
  for (const auto& [k, v] : Headers) {
    if (SameTextAscii(k, name)) return v;
  }
  return std::nullopt;
}

std::size_t TRecordedRequest::HeaderCount(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      Headers.begin(), Headers.end(), [&](const auto& h) { return SameTextAscii(h.first, name); }));
}

// ---- server

TStandInOptions TStandInOptions::Plain() {
  TStandInOptions o;
  // With Https off the constructor does not ask for the test certificates, so a plain server does
  // not wait for them to be made.
  o.Https = false;
  return o;
}

TStandInOptions TStandInOptions::NoClientCertificate() {
  TStandInOptions o;
  o.ClientCertificate = "none";
  return o;
}

// FRecordDir is initialised from FFolder, so FFolder has to stay declared ahead of it in the
// class.
TStandInServer::TStandInServer(std::vector<TScriptedAnswer> answers, TStandInOptions options)
    : FOptions(std::move(options)), FRecordDir(FFolder.Path("requests")) {
  if (FOptions.Https) {
    const auto& certs = TTestCertificates::Get();
    // Only the fields left empty are filled in, so a test can bring its own certificate and keep
    // the default for the rest.
    if (FOptions.ServerCert.empty()) FOptions.ServerCert = certs.ServerCert();
    if (FOptions.ServerKey.empty()) FOptions.ServerKey = certs.ServerKey();
    if (FOptions.ClientCA.empty()) FOptions.ClientCA = certs.CA();
  }
  fs::create_directories(FRecordDir);
  SetAnswers(answers);
  Start();
}

TStandInServer::~TStandInServer() {
  try {
    // An exception leaving a destructor would end the whole test program.
    Stop();
  } catch (...) {
  }
}

void TStandInServer::Start() {
  if (FPid > 0) return;
  std::string portFile = FFolder.Path("port.txt");
  std::error_code ec;
  // The file's existence is the ready signal below, so one left by an earlier run would make Start
  // return before the new server is up.
  fs::remove(portFile, ec);

  std::vector<std::string> args = {Python(), FOptions.Script.empty() ? PastaSuporte() + "/standin_server.py" : FOptions.Script,
                                   "--record-dir", FRecordDir,
                                   "--answers", FFolder.Path("answers.json"),
                                   "--port-file", portFile,
                                   "--parent-pid", std::to_string(getpid())};
  if (FPort > 0) {  // a restart keeps the address the test already handed out
    args.insert(args.end(), {"--port", std::to_string(FPort)});
  }
  if (FOptions.Https) {
    args.insert(args.end(), {"--cert", FOptions.ServerCert, "--key", FOptions.ServerKey,
                             "--client-cert", FOptions.ClientCertificate});
    if (FOptions.ClientCertificate != "none") args.insert(args.end(), {"--ca", FOptions.ClientCA});
    if (!FOptions.TlsMax.empty()) args.insert(args.end(), {"--tls-max", FOptions.TlsMax});
  } else {
    args.push_back("--plain");
  }
  if (FOptions.Verbose) args.push_back("--verbose");
  // The test's own arguments come last, after the ones built here.
  args.insert(args.end(), FOptions.ScriptArguments.begin(), FOptions.ScriptArguments.end());

  FPid = IniciarProcesso(args, FFolder.Path("server.log"));
  // Wide: on a loaded machine the interpreter takes many seconds to start; the limit only stops
  // a server that never comes up from hanging the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (true) {
    if (fs::exists(portFile)) {
      FPort = std::stoi(ReadTestFile(portFile));
      return;
    }
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      // waitpid has already reaped the process, so its pid is forgotten before throwing and Stop
      // will not signal a number that may be reused.
      FPid = 0;
      throw std::runtime_error("stand-in server did not start: " + Log());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // When Start runs inside the constructor, a throw means no destructor call, so the process
      // must be stopped here.
      Stop();
      throw std::runtime_error("stand-in server did not start in time: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TStandInServer::Stop() {
  if (FPid <= 0) return;
  pid_t pid = FPid;
  // Cleared first, so a second Stop, such as the destructor's after an explicit one, does nothing.
  FPid = 0;
  EncerrarProcesso(pid);
}

std::string TStandInServer::BaseURL() const {
  return std::string(FOptions.Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPort);
}

std::string TStandInServer::URL(std::string_view path) const { return BaseURL() + std::string(path); }

void TStandInServer::SetAnswers(const std::vector<TScriptedAnswer>& answers) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : answers) {
    nlohmann::json item;
    item["status"] = a.Status;
    // A body may hold arbitrary bytes, while dump throws on text that is not valid UTF-8; Base64
    // carries them unchanged.
    item["body_base64"] = Base64(a.Body);
    if (!a.Headers.empty()) {
      nlohmann::json headers = nlohmann::json::array();
      // Each header becomes a two-element array such as ["Location", "/x"], not an object key, so
      // order and repeated names are kept.
      for (const auto& [k, v] : a.Headers) headers.push_back({k, v});
      item["headers"] = headers;
    }
    if (a.Delay > 0) item["delay"] = a.Delay;
    if (a.Close) item["close"] = true;
    if (!a.Reason.empty()) item["reason"] = a.Reason;
    list.push_back(item);
  }
  WriteTestFile(FFolder.Path("answers.json"), list.dump());
}

void TStandInServer::ClearRequests() {
  for (const auto& e : fs::directory_iterator(FRecordDir)) {
    auto ext = e.path().extension();
    // The TLS errors go with the requests, so TlsErrors is empty again until a new one is
    // recorded.
    if (ext == ".json" || ext == ".body" || e.path().filename() == "tls-errors.txt") fs::remove(e.path());
  }
}

std::vector<TRecordedRequest> TStandInServer::Requests() const {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(FRecordDir)) {
    if (e.path().extension() == ".json") files.push_back(e.path().string());
  }
  // The directory is read in no fixed order; sorting by file name decides which request has index
  // 0.
  std::sort(files.begin(), files.end());
  std::vector<TRecordedRequest> out;
  for (const auto& file : files) {
    auto j = nlohmann::json::parse(ReadTestFile(file));
    TRecordedRequest r;
    r.Number = j.value("number", 0);
    r.Method = j.value("method", "");
    r.Path = j.value("path", "");
    r.Version = j.value("version", "");
    for (const auto& h : j["headers"]) r.Headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
    r.ClientCertSubject = j.value("client_cert_subject", "");
    r.ClientCertIssuer = j.value("client_cert_issuer", "");
    r.ClientCertSerial = j.value("client_cert_serial", "");
    r.TlsVersion = j.value("tls_version", "");
    r.AnswerIndex = j.value("answer_index", 0);
    // The body lies beside its record: dropping the five characters of ".json" turns x.json into
    // x.body.
    r.Body = ReadTestFile(file.substr(0, file.size() - 5) + ".body");
    out.push_back(std::move(r));
  }
  return out;
}

std::size_t TStandInServer::RequestCount() const {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(FRecordDir)) {
    if (e.path().extension() == ".json") ++n;
  }
  return n;
}

TRecordedRequest TStandInServer::Request(std::size_t index) const {
  // This reads and parses every record on each call, so a test that checks many requests does
  // better to keep the result of Requests.
  auto all = Requests();
  if (index >= all.size()) {
    throw std::out_of_range("stand-in server: request " + std::to_string(index) + " of " +
                            std::to_string(all.size()));
  }
  return all[index];
}

std::string TStandInServer::TlsErrors() const {
  std::string path = FRecordDir + "/tls-errors.txt";
  // No file means no error has been recorded, which reads as an empty string.
  return fs::exists(path) ? ReadTestFile(path) : std::string();
}

std::string TStandInServer::Log() const {
  std::string path = FFolder.Path("server.log");
  return fs::exists(path) ? ReadTestFile(path) : std::string();
}

// ---- ports

int ClosedPort() {
  // The zeroed port makes bind pick a free one, which getsockname reads back. The socket never
  // listens and is closed before returning, so a connection to that port is refused as long as no
  // other program takes it.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace tarvo::teste
