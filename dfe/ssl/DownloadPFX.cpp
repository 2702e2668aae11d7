/*
 * Downloads a certificate file into memory with libcurl, over https alone. BaixarPFX refuses other
 * addresses before touching the network, sets up a handle for the single request and lets Receber
 * gather the body in a Recebido. Transport failures come back as text in the result, and an HTTP
 * error status comes back as an ordinary answer.
 */
#include "dfe/ssl/DownloadPFX.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Recebido {
  std::string corpo;
  bool excedeu = false;
};

size_t Receber(char* p, size_t tam, size_t n, void* ud) {
  auto* r = static_cast<Recebido*>(ud);
  size_t total = tam * n;
  // Tested before the append, so the body in memory never passes the limit, whatever length the
  // server announces.
  if (r->corpo.size() + total > kTamanhoMaximoPFX) {
    r->excedeu = true;
    return 0;  // makes curl stop with a write error
  }
  r->corpo.append(p, total);
  return total;
}

}  // namespace

TResultadoDownloadPFX BaixarPFX(const std::string& url, const TOpcoesDownloadPFX& opcoes) {
  TResultadoDownloadPFX r;
  if (!StartsText("https://", Trim(url))) {
    r.Erro = "O certificado só é baixado por https";
    return r;
  }
  static std::once_flag once;
  // The global set-up must come before the first handle and is done once, even when several
  // threads download together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlFree> c(curl_easy_init());
  if (!c) {
    r.Erro = "Falha ao iniciar a biblioteca HTTP";
    return r;
  }
  Recebido rec;
  char erro[CURL_ERROR_SIZE] = {0};
  CURL* h = c.get();
  curl_easy_setopt(h, CURLOPT_URL, Trim(url).c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!opcoes.ArquivoCA.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, opcoes.ArquivoCA.c_str());
  // Zero or less sets no limit on the whole transfer.
  if (opcoes.TimeOutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(opcoes.TimeOutMs));
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Receber);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &rec);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
  std::string proxy;
  if (!opcoes.ProxyHost.empty()) {
    proxy = opcoes.ProxyHost;
    if (!opcoes.ProxyPort.empty() && opcoes.ProxyPort != "0") proxy += ":" + opcoes.ProxyPort;
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    if (!Trim(opcoes.ProxyUser).empty()) {
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, opcoes.ProxyUser.c_str());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, opcoes.ProxyPass.c_str());
    }
  }
  CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK) {
    // A partial body is dropped, and the status is 0 even if the server had sent one before the
    // failure.
    r.Status = 0;
    r.Erro = rec.excedeu ? "Resposta maior que o tamanho máximo de um certificado"
                         : std::string(curl_easy_strerror(rc)) + (erro[0] ? std::string(": ") + erro : "");
    return r;
  }
  // A 404 also arrives here, with its page in Corpo and Erro empty, so the caller must look at
  // Status.
  r.Status = static_cast<int>(status);
  r.Corpo = std::move(rec.corpo);
  return r;
}

}  // namespace tarvo
