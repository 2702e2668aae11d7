// Write a road CT-e carrying 50 NF-e from the document model to its text, beside bare libxml2
// building the same tree (the writer's own output, parsed once, copied node by node into a new
// document) and serialising it with the same options. The writer's surplus is what it does per
// field: formatting, the layout's length and occurrence rules, the text treatment and the
// checks of keys, states and municipalities.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlWriter.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeUtil.h"

namespace {

using namespace tarvo;
using namespace tarvo::cte;

[[noreturn]] void Falhar(const char* msg) {
  std::fprintf(stderr, "%s\n", msg);
  std::exit(1);
}

void Endereco(TEndereco& e, const char* xLgr) {
  e.xLgr = xLgr;
  e.nro = "100";
  e.xBairro = "CENTRO";
  e.cMun = 3550308;
  e.xMun = "SAO PAULO";
  e.CEP = 1310100;
  e.UF = "SP";
  e.cPais = 1058;
  e.xPais = "BRASIL";
}

// A normal CT-e of layout 4.00 by road, its cargo in 50 NF-e, each with its delivery date, a
// trailer with its seal and a container with its seal.
TCTe CTeRodoviario() {
  TCTe c;
  c.infCTe.versao = 4.00;
  TIde& ide = c.ide;
  ide.cUF = 35;
  ide.cCT = 12345678;
  ide.CFOP = 6353;
  ide.natOp = "PRESTACAO DE SERVICO DE TRANSPORTE";
  ide.modelo = 57;
  ide.serie = 1;
  ide.nCT = 1234;
  ide.dhEmi = EncodeDateTime(2024, 3, 5, 10, 20, 30);
  ide.tpImp = TZUReTipoImpressao::tiRetrato;
  ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ide.verProc = "Tarvo 1.0";
  ide.cMunEnv = 3550308;
  ide.xMunEnv = "SAO PAULO";
  ide.UFEnv = "SP";
  ide.modal = TModal::mdRodoviario;
  ide.cMunIni = 3550308;
  ide.xMunIni = "SAO PAULO";
  ide.UFIni = "SP";
  ide.cMunFim = 3304557;
  ide.xMunFim = "RIO DE JANEIRO";
  ide.UFFim = "RJ";
  ide.retira = TcteRetira::rtNao;
  ide.toma03.Toma = TcteTomador::tmRemetente;
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNaoInformado;
  c.Compl.Entrega.TipoHora = TcteTipoHorarioIntervalo::thNaoInformado;
  c.Compl.xObs = "TRANSPORTE DE MERCADORIAS CONFORME NOTAS FISCAIS";
  c.emit.CNPJ = "11222333000181";
  c.emit.IE = "110042490114";
  c.emit.xNome = "TRANSPORTADORA EMITENTE LTDA";
  c.emit.enderEmit.xLgr = "RUA DAS FLORES";
  c.emit.enderEmit.nro = "100";
  c.emit.enderEmit.xBairro = "CENTRO";
  c.emit.enderEmit.cMun = 3550308;
  c.emit.enderEmit.xMun = "SAO PAULO";
  c.emit.enderEmit.CEP = 1001000;
  c.emit.enderEmit.UF = "SP";
  c.emit.CRT = TCRT::crtRegimeNormal;
  c.rem.CNPJCPF = "34028316000103";
  c.rem.IE = "ISENTO";
  c.rem.xNome = "REMETENTE SA";
  Endereco(c.rem.enderReme, "RUA DO REMETENTE");
  c.dest.CNPJCPF = "11144477735";
  c.dest.xNome = "DESTINATARIO";
  Endereco(c.dest.enderDest, "RUA DO DESTINATARIO");
  c.vPrest.vTPrest = Currency(1500);
  c.vPrest.vRec = Currency(1500);
  auto* comp = c.vPrest.Comp.New();
  comp->xNome = "FRETE PESO";
  comp->vComp = Currency(1500);
  c.imp.ICMS.SituTrib = TCSTIcms::cst00;
  c.imp.ICMS.ICMS00.CST = TCSTIcms::cst00;
  c.imp.ICMS.ICMS00.vBC = Currency(1500);
  c.imp.ICMS.ICMS00.pICMS = Currency(12);
  c.imp.ICMS.ICMS00.vICMS = Currency(180);

  TInfCTeNorm& n = c.infCTeNorm;
  n.infCarga.vCarga = Currency(250000);
  n.infCarga.proPred = "MOVEIS";
  auto* q = n.infCarga.infQ.New();
  q->cUnid = TUnidMed::uKG;
  q->tpMed = "PESO BRUTO";
  q->qCarga = Currency(12000);
  for (int i = 0; i < 50; ++i) {
    auto* nfe = n.infDoc.infNFe.New();
    nfe->chave = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "34028316000103", 1, 1000 + i, 1, 10000000 + i, 55);
    nfe->dPrev = EncodeDate(2024, 3, 8);
    auto* transp = nfe->infUnidTransp.New();
    transp->tpUnidTransp = TUnidTransp::utRodoReboque;
    transp->idUnidTransp = "REB5678";
    transp->lacUnidTransp.New()->nLacre = "LT-1";
    auto* carga = transp->infUnidCarga.New();
    carga->tpUnidCarga = TUnidCarga::ucContainer;
    carga->idUnidCarga = "CONT001";
    carga->lacUnidCarga.New()->nLacre = "L-1";
    carga->qtdRat = 2.25;
    transp->qtdRat = 1.5;
  }
  n.rodo.RNTRC = "12345678";
  auto* occ = n.rodo.occ.New();
  occ->nOcc = 123;
  occ->dEmi = EncodeDate(2024, 3, 4);
  occ->emiOcc.CNPJ = "34028316000103";
  occ->emiOcc.IE = "110042490114";
  occ->emiOcc.UF = "SP";
  return c;
}

std::size_t Escrever(TCTeXmlWriter& w) {
  w.GerarXml();
  return w.Document().Xml().size();
}

// The writer's text parsed once: the tree that the bare side builds again every time.
xmlDocPtr Modelo() {
  static xmlDocPtr doc = [] {
    TCTe c = CTeRodoviario();
    TCTeXmlWriter w(c);
    w.GerarXml();
    const std::string xml = w.Document().Xml();
    xmlDocPtr d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!d) Falhar("the written CT-e does not parse");
    return d;
  }();
  return doc;
}

void Copiar(xmlDocPtr doc, xmlNodePtr destino, xmlNodePtr origem) {
  for (xmlNodePtr n = origem->children; n; n = n->next) {
    if (n->type == XML_TEXT_NODE) {
      xmlAddChild(destino, xmlNewDocText(doc, n->content));
    } else if (n->type == XML_ELEMENT_NODE) {
      xmlNodePtr e = xmlNewDocNode(doc, nullptr, n->name, nullptr);
      for (xmlAttrPtr a = n->properties; a; a = a->next)
        xmlNewProp(e, a->name, a->children ? a->children->content : nullptr);
      xmlAddChild(destino, e);
      Copiar(doc, e, n);
    }
  }
}

// The same tree built with bare libxml2 calls and serialised as the writer's document is.
std::string Bare() {
  xmlNodePtr origem = xmlDocGetRootElement(Modelo());
  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  xmlNodePtr raiz = xmlNewDocNode(doc, nullptr, origem->name, nullptr);
  xmlSetNs(raiz, xmlNewNs(raiz, origem->ns->href, nullptr));
  xmlDocSetRootElement(doc, raiz);
  Copiar(doc, raiz, origem);
  xmlBufferPtr buf = xmlBufferCreate();
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML | XML_SAVE_NO_EMPTY);
  xmlSaveDoc(ctxt, doc);
  xmlSaveClose(ctxt);
  std::string texto(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  xmlFreeDoc(doc);
  return texto;
}

// Both sides must give the same document, whole and without alerts, or the comparison means
// nothing. Checked on the first run, not while the program starts: the writer's code tables
// are not yet built then.
void ConferirMesmoDocumento() {
  static const bool conferido = [] {
    TCTe c = CTeRodoviario();
    TCTeXmlWriter w(c);
    w.GerarXml();
    const std::string xml = w.Document().Xml();
    if (!w.ListaDeAlertas.empty()) Falhar(("the CT-e has alerts: " + w.ListaDeAlertas.front()).c_str());
    if (xml != Bare()) Falhar("the bare document differs from the written one");
    std::size_t nfe = 0;
    for (std::size_t p = xml.find("<infNFe>"); p != std::string::npos; p = xml.find("<infNFe>", p + 1)) ++nfe;
    if (nfe != 50 || xml.find("<infModal versaoModal=\"4.00\"><rodo>") == std::string::npos)
      Falhar("the CT-e was not written whole");
    return true;
  }();
  (void)conferido;
}


void BM_EscreverCTe(benchmark::State& state) {
  ConferirMesmoDocumento();
  TCTe c = CTeRodoviario();
  TCTeXmlWriter w(c);
  for (auto _ : state) benchmark::DoNotOptimize(Escrever(w));
}

void BM_Bare_Construir_Serializar(benchmark::State& state) {
  ConferirMesmoDocumento();
  for (auto _ : state) benchmark::DoNotOptimize(Bare().size());
}

// The two alternated in one loop, so that a busy machine weighs on both alike; the counters
// give each side's mean time and the ratio.
void BM_Comparado(benchmark::State& state) {
  ConferirMesmoDocumento();
  using Clock = std::chrono::steady_clock;
  TCTe c = CTeRodoviario();
  TCTeXmlWriter w(c);
  double escritor = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(Escrever(w));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(Bare().size());
    auto t2 = Clock::now();
    escritor += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["escritor_us"] = escritor / n;
  state.counters["bare_us"] = bare / n;
  state.counters["razao"] = bare > 0 ? escritor / bare : 0;
}

}  // namespace

BENCHMARK(BM_EscreverCTe);
BENCHMARK(BM_Bare_Construir_Serializar);
BENCHMARK(BM_Comparado);
