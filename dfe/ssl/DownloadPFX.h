#pragma once

#include <string>

namespace tarvo {

struct TOpcoesDownloadPFX {
  int TimeOutMs = 5000;
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  std::string ArquivoCA;  // empty: the system's CA bundle
};

struct TResultadoDownloadPFX {
  int Status = 0;     // HTTP status; 0 when no answer came
  std::string Corpo;
  std::string Erro;   // the transport's error text, when it failed
};

// The largest PKCS#12 file accepted from an address; real ones are a few kilobytes.
constexpr std::size_t kTamanhoMaximoPFX = 1024 * 1024;

// GET of a PKCS#12 file over https only, with the server's certificate and name verified
// (TLS 1.2 at least); redirections are followed only to https. Never throws for transport
// failures: they come back in Erro with Status 0.
TResultadoDownloadPFX BaixarPFX(const std::string& url, const TOpcoesDownloadPFX& opcoes);

}  // namespace tarvo
