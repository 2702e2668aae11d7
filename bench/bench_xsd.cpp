// Validating a 10-item NF-e against nfe_v4.00.xsd with the schema already compiled: the
// signer's Validar (parse and validate the text), beside libxml2 validating the note already
// parsed with the same compiled schema.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/xml/SchemaCache.h"

namespace {

using namespace tarvo;

const std::string kSchema = std::string(TARVO_SHARED_DIR) + "/schemas/nfe/PL_010_V1.30/nfe_v4.00.xsd";

// Built on the first call and kept for the whole run, so file reading and splicing stay out of
// later passes.
const std::string& Nota10() {
  static const std::string text = [] {
    std::ifstream f(std::string(TARVO_SHARED_DIR) + "/fixtures/nfe/nfe_layout4.xml", std::ios::binary);
    std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t b = t.find("<det nItem=\"1\">");
    // When the opening tag is missing, b is npos and this search also gives npos, so the check
    // below covers both.
    std::size_t e = t.find("</det>", b);
    if (b == std::string::npos || e == std::string::npos) {
      std::fprintf(stderr, "fixture without <det>\n");
      std::exit(1);
    }
    // Moves e past the 6 characters of the closing tag, so det holds the whole element.
    e += 6;
    std::string det = t.substr(b, e - b);
    std::string items;
    for (int i = 1; i <= 10; ++i) {
      std::string d = det;
      // The opening tag searched for is 15 characters long. Each pass starts from a fresh copy of
      // det, so 15 still holds when i is 10 and the new tag has 16.
      d.replace(0, 15, "<det nItem=\"" + std::to_string(i) + "\">");
      items += d;
    }
    return t.substr(0, b) + items + t.substr(e);
  }();
  return text;
}

void BM_Validar(benchmark::State& state) {
  TDFeSSL ssl;
  AtivarSSLXmlSignLib(ssl, xsLibXml2);
  std::string msg;
  if (!ssl.Validar(Nota10(), kSchema, msg)) {  // compiles the schema, outside the loop
    std::fprintf(stderr, "nota inválida: %s\n", msg.c_str());
    std::exit(1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ssl.Validar(Nota10(), kSchema, msg));
}

void BM_Bare_ValidarDocumentoLido(benchmark::State& state) {
  std::string erro;
  auto schema = TSchemaCache::Global().Obter(kSchema, erro);
  const std::string& t = Nota10();
  xmlDocPtr doc = xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr, XML_PARSE_NONET);
  for (auto _ : state) {
    // A fresh context for each pass, its creation and release timed along with the validation; the
    // schema and the parsed document are reused.
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema.get());
    benchmark::DoNotOptimize(xmlSchemaValidateDoc(v, doc));
    xmlSchemaFreeValidCtxt(v);
  }
  xmlFreeDoc(doc);
}

void BM_CompilarSchema(benchmark::State& state) {
  for (auto _ : state) {
    // A cache local to the pass starts empty, so a schema compiled in an earlier pass cannot be
    // found in it.
    TSchemaCache cache;
    std::string erro;
    benchmark::DoNotOptimize(cache.Obter(kSchema, erro));
  }
}

}  // namespace

BENCHMARK(BM_Validar);
BENCHMARK(BM_Bare_ValidarDocumentoLido);
BENCHMARK(BM_CompilarSchema)->Unit(benchmark::kMillisecond);
