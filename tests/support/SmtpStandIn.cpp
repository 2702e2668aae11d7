/*
 * Runs the mail server script as a child process and talks to it through files in a temporary
 * folder. The constructor writes config.json, starts the script and waits for portas.txt, which is
 * the sign that the ports are known. After that Configurar rewrites the settings, while
 * Quantidade, Mensagem and Eventos read what the script has recorded in mensagens. The folder
 * caixa works the other way: the test puts messages in and the script serves them.
 */
#include "support/SmtpStandIn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/Processo.h"
#include "support/StandInServer.h"

namespace tarvo::teste {

namespace fs = std::filesystem;

TSmtpStandIn::TSmtpStandIn() {
  const auto& certs = TTestCertificates::Get();
  fs::create_directories(FPasta.Path("mensagens"));
  fs::create_directories(FPasta.Path("caixa"));
  // The script is given the path of config.json, so the default settings must be there before it
  // starts.
  Configurar({});
  const std::string arquivoPortas = FPasta.Path("portas.txt");
  FPid = IniciarProcesso({Python(), PastaSuporte() + "/smtp_standin.py", "--port-file", arquivoPortas,
                          "--record-dir", FPasta.Path("mensagens"), "--mailbox", FPasta.Path("caixa"),
                          "--config", FPasta.Path("config.json"), "--cert", certs.ServerCert(), "--key",
                          certs.ServerKey(), "--parent-pid", std::to_string(getpid())},
                         FPasta.Path("servidor.log"));
  // Wide: the interpreter may take many seconds to start on a loaded machine.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (!fs::exists(arquivoPortas)) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = 0;
      throw std::runtime_error("SMTP stand-in did not start: " + ReadFile(FPasta.Path("servidor.log")));
    }
    if (std::chrono::steady_clock::now() > limite) {
      // A constructor that throws gets no destructor call, so the process has to be ended here.
      EncerrarProcesso(FPid);
      FPid = 0;
      throw std::runtime_error("SMTP stand-in did not start in time");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::istringstream portas(ReadTestFile(arquivoPortas));
  // The script's order is the order of the accessors: STARTTLS, TLS from the first byte, POP3.
  portas >> FPortas[0] >> FPortas[1] >> FPortas[2];
}

TSmtpStandIn::~TSmtpStandIn() { EncerrarProcesso(FPid); }

TConfiguracaoSmtp TConfiguracaoSmtp::Login(std::string usuario, std::string senha) {
  TConfiguracaoSmtp c;
  c.Usuario = std::move(usuario);
  c.Senha = std::move(senha);
  return c;
}

TConfiguracaoSmtp TConfiguracaoSmtp::SemStartTLS() {
  TConfiguracaoSmtp c;
  c.StartTLS = false;
  // With STARTTLS not offered a client cannot reach TLS on that port, so still requiring it would
  // leave no way to send.
  c.ExigirTLS = false;
  return c;
}

TConfiguracaoSmtp TConfiguracaoSmtp::Derrubando(std::string onde) {
  TConfiguracaoSmtp c;
  c.Derrubar = std::move(onde);
  return c;
}

TConfiguracaoSmtp TConfiguracaoSmtp::Recusando(std::vector<std::string> destinatarios) {
  TConfiguracaoSmtp c;
  c.RecusarDestinatarios = std::move(destinatarios);
  return c;
}

void TSmtpStandIn::Configurar(const TConfiguracaoSmtp& c) {
  nlohmann::json j;
  // An empty user leaves both keys out, so a password given without a user has no effect.
  if (!c.Usuario.empty()) {
    j["user"] = c.Usuario;
    j["password"] = c.Senha;
  }
  j["starttls"] = c.StartTLS;
  j["require_tls"] = c.ExigirTLS;
  if (!c.Derrubar.empty()) j["drop"] = c.Derrubar;
  j["reject_rcpt"] = c.RecusarDestinatarios;
  WriteTestFile(FPasta.Path("config.json"), j.dump());
}

namespace {

std::vector<std::string> Registros(const std::string& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".json") nomes.push_back(e.path().string());
  // directory_iterator promises no order; sorting by name gives an index a stable meaning between
  // calls.
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

}  // namespace

std::size_t TSmtpStandIn::Quantidade() const { return Registros(FPasta.Path("mensagens")).size(); }

TMensagemRecebida TSmtpStandIn::Mensagem(std::size_t indice) const {
  const auto nomes = Registros(FPasta.Path("mensagens"));
  if (indice >= nomes.size())
    throw std::out_of_range("SMTP stand-in: message " + std::to_string(indice) + " of " +
                            std::to_string(nomes.size()));
  const auto j = nlohmann::json::parse(ReadTestFile(nomes[indice]));
  TMensagemRecebida m;
  m.De = j.value("from", "");
  for (const auto& p : j["rcpt"]) m.Para.push_back(p.get<std::string>());
  m.TLS = j.value("tls", false);
  m.Usuario = j.value("user", "");
  // Cuts the five characters of ".json", so mensagens/x.json leads to mensagens/x.eml, the message
  // beside its record.
  m.Dados = ReadTestFile(nomes[indice].substr(0, nomes[indice].size() - 5) + ".eml");
  return m;
}

void TSmtpStandIn::Limpar() {
  // This takes events.txt too, so Eventos starts over together with the messages.
  for (const auto& e : fs::directory_iterator(FPasta.Path("mensagens"))) fs::remove(e.path());
}

std::string TSmtpStandIn::Eventos() const { return ReadFile(FPasta.Path("mensagens/events.txt")); }

void TSmtpStandIn::ColocarNaCaixa(const std::string& nome, const std::string& dados) {
  WriteTestFile(FPasta.Path("caixa/" + nome), dados);
}

std::vector<std::string> TSmtpStandIn::Caixa() const {
  std::vector<std::string> nomes;
  // Only .eml files are listed: a name given to ColocarNaCaixa without that ending is stored but
  // does not show here.
  for (const auto& e : fs::directory_iterator(FPasta.Path("caixa")))
    if (e.path().extension() == ".eml") nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

}  // namespace tarvo::teste
