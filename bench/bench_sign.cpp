// Signing infNFe of a 10-item NF-e through the facade and its signers, beside the bare
// cost of the same work: the canonical form of infNFe by libxml2, its SHA-1, and the RSA-2048
// signature of SignedInfo by OpenSSL.
#include <benchmark/benchmark.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "dfe/base/Base64.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/xml/FormaCanonica.h"

namespace {

using namespace tarvo;

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

[[noreturn]] void Falhar(const char* o) {
  std::fprintf(stderr, "%s\n", o);
  std::exit(1);
}

// The shared note with its one item repeated to 10.
const std::string& Nota10() {
  static const std::string text = [] {
    std::string t = Ler(std::string(TARVO_SHARED_DIR) + "/fixtures/nfe/nfe_layout4.xml");
    std::size_t b = t.find("<det nItem=\"1\">");
    std::size_t e = t.find("</det>", b);
    if (b == std::string::npos || e == std::string::npos) Falhar("fixture without <det>");
    e += 6;
    std::string det = t.substr(b, e - b);
    std::string items;
    for (int i = 1; i <= 10; ++i) {
      std::string d = det;
      d.replace(0, 15, "<det nItem=\"" + std::to_string(i) + "\">");
      items += d;
    }
    return t.substr(0, b) + items + t.substr(e);
  }();
  return text;
}

const std::string kPFX = std::string(TARVO_SHARED_DIR) + "/fixtures/certs/cnpj-06157250000116.pfx";
const char* const kSenha = "minhasenha";

// A facade with the fixture's certificate loaded and the signer of the library.
struct TFachada {
  TDFeSSL Ssl;
  explicit TFachada(TSSLXmlSignLib lib) {
    Ssl.SetSSLCryptLib(lib == xsMsXmlCapicom ? cryCapicom : cryOpenSSL);
    Ssl.SetDadosPFX(Ler(kPFX));
    Ssl.SetSenha(kSenha);
    AtivarSSLXmlSignLib(Ssl, lib);
    Ssl.CarregarCertificado();
  }
};

// Whether a node lies in the subtree of infNFe. libxml2's canonicaliser asks this of every
// node, attribute and namespace; it is the cheapest way libxml2 has to take one element (a
// node set given to xmlC14NDocDumpMemory is searched linearly for each node, which makes
// its cost grow with the square of the note).
int NoInfNFe(void* apice, xmlNodePtr no, xmlNodePtr pai) {
  xmlNodePtr n = (no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE) ? pai : no;
  for (; n; n = n->parent)
    if (n == apice) return 1;
  return 0;
}

int Acrescentar(void* ctx, const char* buf, int len) {
  static_cast<std::string*>(ctx)->append(buf, static_cast<std::size_t>(len));
  return len;
}

// The bare side: the note parsed once, infNFe found once, the key read once.
struct TBare {
  xmlDocPtr Doc = nullptr;
  xmlNodePtr InfNFe = nullptr;
  EVP_PKEY* Chave = nullptr;
  std::string SignedInfo;  // canonical SignedInfo of a signed note

  TBare() {
    const std::string& t = Nota10();
    Doc = xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr, XML_PARSE_NONET);
    for (xmlNodePtr c = xmlDocGetRootElement(Doc)->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "infNFe")) InfNFe = c;
    if (!InfNFe) Falhar("note without infNFe");

    std::string pfx = Ler(kPFX);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pfx.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size()));
    X509* cert = nullptr;
    if (!p12 || PKCS12_parse(p12, kSenha, &Chave, &cert, nullptr) != 1) Falhar("fixture PKCS#12");
    PKCS12_free(p12);
    X509_free(cert);

    TFachada f(xsLibXml2);
    std::string assinado = f.Ssl.Assinar(Nota10(), "NFe", "infNFe");
    xmlDocPtr d = xmlReadMemory(assinado.data(), static_cast<int>(assinado.size()), nullptr, nullptr, XML_PARSE_NONET);
    SignedInfo = CanonicalizarElemento(d, "SignedInfo");
    xmlFreeDoc(d);
  }
  ~TBare() {
    xmlFreeDoc(Doc);
    EVP_PKEY_free(Chave);
  }

  std::string Digest() const {
    std::string c14n;
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(Acrescentar, nullptr, &c14n, nullptr);
    xmlC14NExecute(Doc, NoInfNFe, InfNFe, XML_C14N_1_0, nullptr, 0, out);
    xmlOutputBufferClose(out);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(c14n.data(), c14n.size(), md, &len, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<char*>(md), len);
  }

  std::size_t Ciclo() const { return Assinar(Digest()); }

  // The same, with the note parsed from its text first, as any signer of a text must.
  std::size_t CicloComLeitura() const {
    const std::string& t = Nota10();
    xmlDocPtr doc = xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlNodePtr inf = xmlDocGetRootElement(doc)->children;
    while (inf && !(inf->type == XML_ELEMENT_NODE && xmlStrEqual(inf->name, BAD_CAST "infNFe"))) inf = inf->next;
    std::string c14n;
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(Acrescentar, nullptr, &c14n, nullptr);
    xmlC14NExecute(doc, NoInfNFe, inf, XML_C14N_1_0, nullptr, 0, out);
    xmlOutputBufferClose(out);
    xmlFreeDoc(doc);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(c14n.data(), c14n.size(), md, &len, EVP_sha1(), nullptr);
    return Assinar(std::string(reinterpret_cast<char*>(md), len));
  }

  std::size_t Assinar(const std::string& d) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char sig[512];
    std::size_t len = sizeof sig;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, Chave);
    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(SignedInfo.data()), SignedInfo.size());
    EVP_MD_CTX_free(ctx);
    return d.size() + len;
  }
};

const TBare& Bare() {
  static const TBare b;
  return b;
}

std::string ConteudoDe(const std::string& xml, const std::string& elemento) {
  std::size_t a = xml.find("<" + elemento + ">");
  std::size_t b = xml.find("</" + elemento + ">");
  return a == std::string::npos || b == std::string::npos ? std::string()
                                                          : xml.substr(a + elemento.size() + 2, b - a - elemento.size() - 2);
}

// Both sides must digest the same bytes, or the comparison means nothing.
const bool kMesmoDigest = [] {
  TFachada f(xsLibXml2);
  std::string assinado = f.Ssl.Assinar(Nota10(), "NFe", "infNFe");
  bool igual = ConteudoDe(assinado, "DigestValue") == EncodeBase64(Bare().Digest());
  std::fprintf(stderr, "nota de 10 itens: %zu bytes; digests %s\n", Nota10().size(), igual ? "iguais" : "DIFERENTES");
  return igual;
}();

// The two alternated in one loop, so that a busy machine weighs on both alike; the counters
// give each side's mean time and the ratio.
void Comparar(benchmark::State& state, TSSLXmlSignLib lib) {
  TFachada f(lib);
  const TBare& bare = Bare();
  const std::string& nota = Nota10();
  using Clock = std::chrono::steady_clock;
  double assinar = 0, puro = 0, comLeitura = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string s = f.Ssl.Assinar(nota, "NFe", "infNFe");
    benchmark::DoNotOptimize(s.data());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(bare.Ciclo());
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(bare.CicloComLeitura());
    auto t3 = Clock::now();
    assinar += std::chrono::duration<double, std::micro>(t1 - t0).count();
    puro += std::chrono::duration<double, std::micro>(t2 - t1).count();
    comLeitura += std::chrono::duration<double, std::micro>(t3 - t2).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["assinar_us"] = assinar / n;
  state.counters["bare_us"] = puro / n;
  state.counters["razao"] = puro > 0 ? assinar / puro : 0;
  // Against the bare work plus libxml2 reading the same text.
  state.counters["bare_leitura_us"] = comLeitura / n;
  state.counters["razao_leitura"] = comLeitura > 0 ? assinar / comLeitura : 0;
}

void BM_Comparado_LibXml2(benchmark::State& state) { Comparar(state, xsLibXml2); }
void BM_Comparado_MsXmlCapicom(benchmark::State& state) { Comparar(state, xsMsXmlCapicom); }

void BM_Assinar(benchmark::State& state) {
  TFachada f(xsLibXml2);
  for (auto _ : state) {
    std::string s = f.Ssl.Assinar(Nota10(), "NFe", "infNFe");
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_Bare(benchmark::State& state) {
  const TBare& bare = Bare();
  for (auto _ : state) benchmark::DoNotOptimize(bare.Ciclo());
}

void BM_Bare_ComLeitura(benchmark::State& state) {
  const TBare& bare = Bare();
  for (auto _ : state) benchmark::DoNotOptimize(bare.CicloComLeitura());
}

void BM_VerificarAssinatura(benchmark::State& state) {
  TFachada f(xsMsXmlCapicom);
  std::string assinado = f.Ssl.Assinar(Nota10(), "NFe", "infNFe");
  for (auto _ : state) {
    std::string msg;
    benchmark::DoNotOptimize(f.Ssl.VerificarAssinatura(assinado, msg, "infNFe"));
  }
}

}  // namespace

BENCHMARK(BM_Comparado_LibXml2);
BENCHMARK(BM_Comparado_MsXmlCapicom);
BENCHMARK(BM_Assinar);
BENCHMARK(BM_Bare);
BENCHMARK(BM_Bare_ComLeitura);
BENCHMARK(BM_VerificarAssinatura);
