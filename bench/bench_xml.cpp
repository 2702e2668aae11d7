// Parse, navigate and serialise a 50-item NF-e through the document model, beside bare
// libxml2 doing the same on the same text.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Nota50.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace {

using namespace tarvo;

const std::string& Nota50() {
  static const std::string text = bench::Nota50DaAmostra();
  return text;
}

// What a reader does with a note: every item's product fields and the total.
std::size_t NavegarDom(const TZUReXmlDocument& doc) {
  std::size_t n = 0;
  TZUReXmlNode* inf = doc.Root()->Childrens().Find("infNFe");
  for (TZUReXmlNode* det : inf->Childrens().FindAll("det")) {
    TZUReXmlNode* prod = det->Childrens().Find("prod");
    n += prod->Childrens().Find("cProd")->Content().size();
    n += prod->Childrens().Find("xProd")->Content().size();
    n += prod->Childrens().Find("vProd")->Content().size();
    n += det->Attributes().Items("nItem")->Content().size();
  }
  n += inf->Childrens().Find("total")->Childrens().Find("ICMSTot")->Childrens().Find("vNF")->Content().size();
  return n;
}

xmlNodePtr Child(xmlNodePtr parent, const char* name) {
  for (xmlNodePtr c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST name)) return c;
  return nullptr;
}

std::size_t Texto(xmlNodePtr n) {
  xmlChar* s = xmlNodeGetContent(n);
  std::size_t r = s ? std::string(reinterpret_cast<char*>(s)).size() : 0;
  xmlFree(s);
  return r;
}

std::size_t NavegarBare(xmlDocPtr doc) {
  std::size_t n = 0;
  xmlNodePtr inf = Child(xmlDocGetRootElement(doc), "infNFe");
  for (xmlNodePtr det = inf->children; det; det = det->next) {
    if (det->type != XML_ELEMENT_NODE || !xmlStrEqual(det->name, BAD_CAST "det")) continue;
    xmlNodePtr prod = Child(det, "prod");
    n += Texto(Child(prod, "cProd"));
    n += Texto(Child(prod, "xProd"));
    n += Texto(Child(prod, "vProd"));
    xmlChar* a = xmlGetProp(det, BAD_CAST "nItem");
    n += std::string(reinterpret_cast<char*>(a)).size();
    xmlFree(a);
  }
  n += Texto(Child(Child(Child(inf, "total"), "ICMSTot"), "vNF"));
  return n;
}

// The DOM's default output (indented, with declaration) over a pretty-printed text gives the
// same bytes as libxml2's plain dump, so both sides do the same work.
void BM_Dom_ParseNavigateSerialise(benchmark::State& state) {
  const std::string& text = Nota50();
  for (auto _ : state) {
    TZUReXmlDocument doc;
    doc.LoadFromXml(text);
    benchmark::DoNotOptimize(NavegarDom(doc));
    std::string out = doc.Xml();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Bare_ParseNavigateSerialise(benchmark::State& state) {
  const std::string& text = Nota50();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(NavegarBare(doc));
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

std::size_t CicloDom(const std::string& text) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(text);
  std::size_t n = NavegarDom(doc);
  return n + doc.Xml().size();
}

std::size_t CicloBare(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
  std::size_t n = NavegarBare(doc);
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &out, &size);
  xmlFree(out);
  xmlFreeDoc(doc);
  return n + static_cast<std::size_t>(size);
}

// The two cycles alternated in one loop, so that a busy machine weighs on both alike; the
// counters give each side's mean time and the ratio.
void BM_Comparado(benchmark::State& state) {
  const std::string& text = Nota50();
  using Clock = std::chrono::steady_clock;
  double dom = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(CicloDom(text));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(CicloBare(text));
    auto t2 = Clock::now();
    dom += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["dom_us"] = dom / n;
  state.counters["bare_us"] = bare / n;
  state.counters["razao"] = bare > 0 ? dom / bare : 0;
}

// The note parsed into the program's document by the loader given.
void ParseDom(benchmark::State& state, void (TZUReXmlDocument::*carregar)(const std::string&)) {
  const std::string& text = Nota50();
  for (auto _ : state) {
    TZUReXmlDocument doc;
    (doc.*carregar)(text);
    benchmark::DoNotOptimize(doc.Root());
  }
}

void BM_Dom_Parse(benchmark::State& state) { ParseDom(state, &TZUReXmlDocument::LoadFromXml); }

// The same for a tree only read (the document readers' and the checks'): short texts kept in
// their nodes.
void BM_Dom_ParseParaLeitura(benchmark::State& state) { ParseDom(state, &TZUReXmlDocument::CarregarXmlParaLeitura); }

void BM_Bare_Parse(benchmark::State& state) {
  const std::string& text = Nota50();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

void BM_Dom_Serialise(benchmark::State& state) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(Nota50());
  for (auto _ : state) {
    std::string out = doc.Xml();
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Bare_Serialise(benchmark::State& state) {
  xmlDocPtr doc = xmlReadMemory(Nota50().data(), static_cast<int>(Nota50().size()), nullptr, nullptr, XML_PARSE_NONET);
  for (auto _ : state) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  xmlFreeDoc(doc);
}

// Both sides must produce the same text, or the comparison means nothing.
const bool kSameOutput = [] {
  TZUReXmlDocument dom;
  dom.LoadFromXml(Nota50());
  xmlDocPtr doc = xmlReadMemory(Nota50().data(), static_cast<int>(Nota50().size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &out, &size);
  std::string bare(reinterpret_cast<char*>(out), static_cast<std::size_t>(size));
  xmlFree(out);
  xmlFreeDoc(doc);
  bool same = bare == dom.Xml() && NavegarDom(dom) > 0;
  std::fprintf(stderr, "nota de 50 itens: %zu bytes; saídas %s\n", Nota50().size(), same ? "iguais" : "DIFERENTES");
  return same;
}();

}  // namespace

BENCHMARK(BM_Comparado);
BENCHMARK(BM_Dom_ParseNavigateSerialise);
BENCHMARK(BM_Bare_ParseNavigateSerialise);
BENCHMARK(BM_Dom_Parse);
BENCHMARK(BM_Dom_ParseParaLeitura);
BENCHMARK(BM_Bare_Parse);
BENCHMARK(BM_Dom_Serialise);
BENCHMARK(BM_Bare_Serialise);
