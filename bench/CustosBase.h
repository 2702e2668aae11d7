#pragma once

// The bare costs of issuing one signed document, done directly with libxml2 and OpenSSL and
// each counted once: parsing the text; canonicalising the signed group (the root's first
// child) of the parsed text with its SHA-1 and the RSA-SHA1 signature of a SignedInfo of the
// usual size; validating the parsed signed document with the compiled schema; and the durable
// write of the signed text as a new file (a temporary beside it written and flushed, renamed
// into place, the folder flushed), which every document of legal value gets and which on a
// busy disk costs as much as the rest. The parse is its own cost: the signature and the
// validation take documents already parsed, so that the sum does not count it three times. An
// issue benchmark compares its own run with them.
#include <benchmark/benchmark.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <fcntl.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "dfe/ssl/CertContext.h"
#include "dfe/ssl/OpenSSLUtil.h"

namespace tarvo::bench {

[[noreturn]] inline void Falhar(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  std::exit(1);
}

inline std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A private folder for the key file and the documents written, removed at exit. (A handler
// registered with atexit while the name was being made ran after the name was destroyed, and
// left every run's documents behind.)
struct TPastaPrivada {
  std::string Caminho;
  TPastaPrivada() {
    char modelo[] = "/tmp/tarvo-bench-XXXXXX";
    if (!mkdtemp(modelo)) Falhar("mkdtemp failed");
    Caminho = modelo;
  }
  ~TPastaPrivada() {
    std::error_code ec;
    std::filesystem::remove_all(Caminho, ec);
  }
};

class TCustosBase {
public:
  // texto: the unsigned document as the ERP gives it; assinado: the same document signed;
  // pasta: a folder of its own, beside the one the issue writes into, for the bare writes.
  TCustosBase(const std::string& pfx, const std::string& senha, const std::string& schema, std::string texto,
              std::string assinado, std::string pasta)
      : FTexto(std::move(texto)), FAssinado(std::move(assinado)), FPasta(std::move(pasta)) {
    std::filesystem::create_directories(FPasta);
    InicializarOpenSSL();
    std::string erro;
    if (LerPKCS12(LerArquivo(pfx), senha, FCtx, erro) != TResultadoPKCS12::Ok) Falhar("pfx: " + erro);
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(schema.c_str());
    FSchema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!FSchema) Falhar("schema did not compile: " + schema);
    FTextoLido = Ler(FTexto);
    FAssinadoLido = Ler(FAssinado);
    if (!FTextoLido || !FAssinadoLido) Falhar("the bare documents do not parse");
  }
  ~TCustosBase() {
    xmlFreeDoc(FTextoLido);
    xmlFreeDoc(FAssinadoLido);
    xmlSchemaFree(FSchema);
  }
  TCustosBase(const TCustosBase&) = delete;
  TCustosBase& operator=(const TCustosBase&) = delete;

  std::size_t Parse() const {
    xmlDocPtr doc = Ler(FTexto);
    std::size_t n = doc != nullptr;
    xmlFreeDoc(doc);
    return n;
  }

  std::size_t Assinar() const {
    xmlNodePtr inf = xmlFirstElementChild(xmlDocGetRootElement(FTextoLido));
    xmlDocPtr sub = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(sub, xmlDocCopyNode(inf, sub, 1));
    xmlChar* c14n = nullptr;
    int tam = xmlC14NDocDumpMemory(sub, nullptr, XML_C14N_1_0, nullptr, 0, &c14n);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(c14n, static_cast<std::size_t>(tam), md, &len, EVP_sha1(), nullptr);
    xmlFree(c14n);
    xmlFreeDoc(sub);

    static const std::string signedInfo =
        "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><CanonicalizationMethod "
        "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod><SignatureMethod "
        "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod><Reference "
        "URI=\"#NFe35000000000000000000000000000000000000000\"><Transforms><Transform "
        "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform><Transform "
        "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms><DigestMethod "
        "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod><DigestValue>" +
        std::string(28, 'A') + "</DigestValue></Reference></SignedInfo>";
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char sig[1024];
    std::size_t sigLen = sizeof sig;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, FCtx.ChavePrivada());
    EVP_DigestSign(ctx, sig, &sigLen, reinterpret_cast<const unsigned char*>(signedInfo.data()), signedInfo.size());
    EVP_MD_CTX_free(ctx);
    return len + sigLen;
  }

  std::size_t Validar() const {
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(FSchema);
    int r = xmlSchemaValidateDoc(vc, FAssinadoLido);
    xmlSchemaFreeValidCtxt(vc);
    if (r != 0) Falhar("the signed document does not validate");
    return 1;
  }

  // Each run its own new file, as each document issued is.
  std::size_t Gravar() const {
    const std::string arquivo = FPasta + "/doc" + std::to_string(++FGravados) + ".xml";
    const std::string temporario = arquivo + ".tmp";
    const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) Falhar("bare write: " + temporario);
    std::size_t feito = 0;
    while (feito < FAssinado.size()) {
      const ssize_t n = ::write(fd, FAssinado.data() + feito, FAssinado.size() - feito);
      if (n <= 0) Falhar("bare write: " + temporario);
      feito += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) Falhar("bare write: " + temporario);
    if (::rename(temporario.c_str(), arquivo.c_str()) != 0) Falhar("bare write: " + arquivo);
    const int pasta = ::open(FPasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta < 0 || ::fsync(pasta) != 0) Falhar("bare write: " + FPasta);
    ::close(pasta);
    return feito;
  }

  // The three steps on one document held through them, as a program of its own would do them:
  // the signed text parsed, its signed group copied out, canonicalised and digested with the
  // signature of a SignedInfo, and the document validated. The memory it needs at its peak is
  // the floor for an issue's.
  std::size_t EmUmDocumento() const {
    xmlDocPtr doc = Ler(FAssinado);
    if (!doc) Falhar("the signed document does not parse");
    xmlNodePtr inf = xmlFirstElementChild(xmlDocGetRootElement(doc));
    xmlDocPtr sub = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(sub, xmlDocCopyNode(inf, sub, 1));
    xmlChar* c14n = nullptr;
    const int tam = xmlC14NDocDumpMemory(sub, nullptr, XML_C14N_1_0, nullptr, 0, &c14n);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(c14n, static_cast<std::size_t>(tam), md, &len, EVP_sha1(), nullptr);
    xmlFree(c14n);
    xmlFreeDoc(sub);
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(FSchema);
    const int r = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    if (r != 0) Falhar("the signed document does not validate");
    return len + Assinar();
  }

private:
  static xmlDocPtr Ler(const std::string& t) {
    return xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr, XML_PARSE_NONET);
  }

  std::string FTexto, FAssinado, FPasta;
  mutable long FGravados = 0;
  TDFeCertContext FCtx;
  xmlSchemaPtr FSchema = nullptr;
  xmlDocPtr FTextoLido = nullptr;
  xmlDocPtr FAssinadoLido = nullptr;
};

// The issue and the four bare costs alternated in one loop, so that a busy machine weighs on
// both alike; the counters give each cost per run, their ratio and the documents a second.
// gravacaoEmitir, when given, is where the issue adds the microseconds of its own write: the
// ratio is then also given without the writes, whose cost a busy disk makes swing.
inline void MedirComparado(benchmark::State& state, const TCustosBase& bare, const std::function<std::size_t()>& emitir,
                           const double* gravacaoEmitir = nullptr) {
  using Clock = std::chrono::steady_clock;
  const double gravacaoAntes = gravacaoEmitir ? *gravacaoEmitir : 0;
  double tEmitir = 0, parse = 0, assinar = 0, validar = 0, gravar = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(emitir());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(bare.Parse());
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(bare.Assinar());
    auto t3 = Clock::now();
    benchmark::DoNotOptimize(bare.Validar());
    auto t4 = Clock::now();
    benchmark::DoNotOptimize(bare.Gravar());
    auto t5 = Clock::now();
    tEmitir += std::chrono::duration<double, std::micro>(t1 - t0).count();
    parse += std::chrono::duration<double, std::micro>(t2 - t1).count();
    assinar += std::chrono::duration<double, std::micro>(t3 - t2).count();
    validar += std::chrono::duration<double, std::micro>(t4 - t3).count();
    gravar += std::chrono::duration<double, std::micro>(t5 - t4).count();
  }
  const double n = static_cast<double>(state.iterations());
  const double soma = (parse + assinar + validar + gravar) / n;
  state.counters["emitir_us"] = tEmitir / n;
  state.counters["parse_us"] = parse / n;
  state.counters["assinar_us"] = assinar / n;
  state.counters["validar_us"] = validar / n;
  state.counters["gravar_us"] = gravar / n;
  state.counters["bare_us"] = soma;
  state.counters["razao"] = soma > 0 ? (tEmitir / n) / soma : 0;
  state.counters["documentos_por_s"] = tEmitir > 0 ? 1e6 * n / tEmitir : 0;
  if (gravacaoEmitir) {
    const double semGravar = (tEmitir - (*gravacaoEmitir - gravacaoAntes)) / n;
    const double bareSemGravar = (parse + assinar + validar) / n;
    state.counters["emitir_sem_gravar_us"] = semGravar;
    state.counters["razao_sem_gravacao"] = bareSemGravar > 0 ? semGravar / bareSemGravar : 0;
  }
}

namespace detalhe {
inline long CampoStatusKiB(const char* campo) {
  std::ifstream f("/proc/self/status");
  for (std::string linha; std::getline(f, linha);)
    if (linha.rfind(campo, 0) == 0) return std::atol(linha.c_str() + std::strlen(campo));
  return -1;
}
}  // namespace detalhe

// The memory one run of passo takes at its peak above what the process already holds, in MiB:
// measured in a child process, which first runs preparar (to let go of what an earlier run
// holds), gives its freed memory back and has its peak resident size reset, so that neither
// what earlier runs left nor the parent's own peak is counted.
// A child maps its parent's code again page by page as it runs it, and those pages count in its
// resident size: cold, the peak holds the code the step runs as well (for a small note, most of
// it). With aquecida, the child runs passo once (and preparar after it) before measuring, so the
// peak is what one more run takes in a process that has run it before, as a running program has.
inline double PicoMiB(const std::function<void()>& preparar, const std::function<void()>& passo,
                      bool aquecida = false) {
  int canal[2];
  if (::pipe(canal) != 0) Falhar("pipe failed");
  const pid_t filho = ::fork();
  if (filho < 0) Falhar("fork failed");
  if (filho == 0) {
    ::close(canal[0]);
    if (preparar) preparar();
    if (aquecida) {
      passo();
      if (preparar) preparar();
    }
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long antes = detalhe::CampoStatusKiB("VmRSS:");
    passo();
    const long pico = detalhe::CampoStatusKiB("VmHWM:");
    const long kib = antes < 0 || pico < 0 ? -1 : pico - antes;
    if (::write(canal[1], &kib, sizeof kib) != static_cast<ssize_t>(sizeof kib)) ::_exit(1);
    ::_exit(0);
  }
  ::close(canal[1]);
  long kib = -1;
  if (::read(canal[0], &kib, sizeof kib) != static_cast<ssize_t>(sizeof kib)) kib = -1;
  ::close(canal[0]);
  ::waitpid(filho, nullptr, 0);
  if (kib < 0) Falhar("the peak memory was not measured");
  return static_cast<double>(kib) / 1024.0;
}

}  // namespace tarvo::bench
