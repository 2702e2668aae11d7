// One note issued the way the processing cycle does it: the ERP's XML text of a 10-item note
// loaded into the note collection, signed with the test certificate, validated against the
// layout schema and written to its file. Beside it, the bare costs of the same run done
// directly with libxml2 and OpenSSL, each counted once: parsing the text; canonicalising
// infNFe of the parsed text with its SHA-1 and the RSA-SHA1 signature of SignedInfo; and
// validating the parsed signed document with the compiled schema. (The parse is its own bare
// cost: the signature and the validation take documents already parsed, so that the sum does
// not count it three times.)
#include <benchmark/benchmark.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Secret.h"
#include "dfe/ssl/CertContext.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/ssl/OpenSSLUtil.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace {

using namespace tarvo;
using namespace tarvo::nfe;

const std::string kShared = TARVO_SHARED_DIR;
const std::string kPfx = kShared + "/fixtures/certs/cnpj-06157250000116.pfx";
const std::string kSchemas = kShared + "/schemas/nfe/PL_010_V1.30";

[[noreturn]] void Falhar(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  std::exit(1);
}

std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A private folder for the key file and the notes written, removed at exit. (A handler
// registered with atexit while the name was being made ran after the name was destroyed, and
// left every run's notes behind.)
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

const std::string& Pasta() {
  static const TPastaPrivada pasta;
  return pasta.Caminho;
}

void PreencherNota(TNFe& nfe) {
  nfe.infNFe.Versao = 4.00;
  TIde& ide = nfe.Ide;
  ide.cUF = 35;
  ide.cNF = 20240;
  ide.natOp = "VENDA DE MERCADORIA";
  ide.modelo = 55;
  ide.serie = 1;
  ide.nNF = 1234;
  ide.dEmi = IncMinute(Now(), -10);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.cMunFG = 3550308;
  ide.tpImp = TZUReTipoImpressao::tiRetrato;
  ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ide.indPres = TdfePresencaComprador::pcPresencial;
  ide.verProc = "ERP 1.0";
  TEmit& emit = nfe.Emit;
  emit.CNPJCPF = "06157250000116";
  emit.xNome = "EMPRESA DE TESTE LTDA";
  emit.EnderEmit = {"Rua das Notas", "100", "", "Centro", 3550308, "SAO PAULO", "SP", 1001000, 1058, "BRASIL", ""};
  emit.IE = "111111111119";
  emit.CRT = TdfeCRT::crtSimplesNacional;
  TDest& dest = nfe.Dest;
  dest.CNPJCPF = "58716523000119";
  dest.xNome = "CLIENTE DE TESTE";
  dest.EnderDest = {"Av. Teste", "2040", "", "Centro", 3550308, "SAO PAULO", "SP", 4207040, 1058, "BRASIL", ""};
  dest.indIEDest = TindIEDest::inNaoContribuinte;
  Currency total;
  for (int i = 1; i <= 10; ++i) {
    TDetCollectionItem& det = *nfe.Det.New();
    TProd& p = det.Prod;
    p.nItem = i;
    char texto[64];
    std::snprintf(texto, sizeof texto, "P%d", i);
    p.cProd = std::string(texto);
    p.cEAN = std::string("SEM GTIN");
    p.cEANTrib = p.cEAN;
    std::snprintf(texto, sizeof texto, "PRODUTO DE TESTE NUMERO %d", i);
    p.xProd = std::string(texto);
    p.NCM = "64011000";
    p.CFOP = "5102";
    p.uCom = p.uTrib = "UN";
    p.qCom = p.qTrib = Currency(2);
    p.vUnCom = p.vUnTrib = 12.5;
    p.vProd = Currency(25);
    p.IndTot = TdfeIndicadorTotal::itSomaTotalNFe;
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    det.Imposto.PIS.CST = TCSTPis::pis07;
    det.Imposto.COFINS.CST = TCSTCofins::cof07;
    total += Currency(25);
  }
  nfe.Total.ICMSTot.vProd = total;
  nfe.Total.ICMSTot.vNF = total;
  nfe.Transp.modFrete = TdfeModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = *nfe.pag.New();
  pag.tPag = TdfeFormaPagamento::fpDinheiro;
  pag.vPag = total;
}

std::unique_ptr<TRAVuZEv> NovoComponente() {
  DefinirArquivoChaveSegredos(Pasta() + "/Tarvo.key");
  auto c = TZUReDFe::Criar<TRAVuZEv>();
  auto& conf = c->Configuracoes();
  conf.Arquivos().SetPathSalvar(Pasta() + "/Docs");
  conf.Arquivos().SetPathSchemas(kSchemas);
  conf.Arquivos().SetIniServicos(Pasta() + "/sem-tabela.ini");
  conf.Arquivos().SetSalvar(false);  // the one write counted is GravarXML's
  conf.Geral().SetSSLLib(libOpenSSL);
  conf.Certificados().SetArquivoPFX(kPfx);
  conf.Certificados().SetSenha("minhasenha");
  if (c->SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
    c->SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c->SSL()));
  return c;
}

// The ERP's text: the note as the writer makes it, unsigned.
const std::string& TextoERP() {
  static const std::string texto = [] {
    auto c = NovoComponente();
    NotaFiscal& n = *c->NotasFiscais().Add();
    PreencherNota(n.NFe());
    return n.GerarXML();
  }();
  return texto;
}

TRAVuZEv& Componente() {
  static std::unique_ptr<TRAVuZEv> c = NovoComponente();
  return *c;
}

std::size_t Emitir() {
  TNotasFiscais& notas = Componente().NotasFiscais();
  notas.Clear();
  notas.LoadFromString(TextoERP());
  NotaFiscal& n = *notas.Items(0);
  n.Assinar();
  n.Validar();
  // Each note its own new file, as in the entry folder's processing.
  static long contador = 0;
  n.GravarXML("nota" + std::to_string(++contador) + "-nfe.xml", Pasta() + "/notas");
  return n.XMLAssinado().size();
}

// --- The bare costs ------------------------------------------------------------------------------

constexpr int kOpcoes = XML_PARSE_NONET;

struct TBare {
  EVP_PKEY* Chave = nullptr;
  xmlSchemaPtr Schema = nullptr;
  std::string Assinado;  // a signed note, for the validation
  xmlDocPtr Texto = nullptr;          // the ERP's text, parsed
  xmlDocPtr AssinadoLido = nullptr;   // the signed note, parsed
  TDFeCertContext Ctx;

  TBare() {
    InicializarOpenSSL();
    std::string erro;
    if (LerPKCS12(LerArquivo(kPfx), "minhasenha", Ctx, erro) != TResultadoPKCS12::Ok) Falhar("pfx: " + erro);
    Chave = Ctx.ChavePrivada();
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt((kSchemas + "/nfe_v4.00.xsd").c_str());
    Schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!Schema) Falhar("schema did not compile");
    Emitir();
    const std::string& x = Componente().NotasFiscais().Items(0)->XMLAssinado();
    Assinado = x;
    const std::string& t = TextoERP();
    Texto = xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr, kOpcoes);
    AssinadoLido = xmlReadMemory(Assinado.data(), static_cast<int>(Assinado.size()), nullptr, nullptr, kOpcoes);
    if (!Texto || !AssinadoLido) Falhar("the bare documents do not parse");
  }
  ~TBare() {
    xmlFreeDoc(Texto);
    xmlFreeDoc(AssinadoLido);
    xmlSchemaFree(Schema);
  }
};

TBare& Bare() {
  static TBare b;
  return b;
}

std::size_t BareParse() {
  const std::string& t = TextoERP();
  xmlDocPtr doc = xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr, kOpcoes);
  std::size_t n = doc != nullptr;
  xmlFreeDoc(doc);
  return n;
}

std::string Sha1(const unsigned char* d, std::size_t n) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(d, n, md, &len, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<char*>(md), len);
}

// C14N of infNFe of the parsed text, its SHA-1, and the RSA-SHA1 signature of a SignedInfo of
// the usual size.
std::size_t BareAssinar() {
  xmlDocPtr doc = Bare().Texto;
  xmlNodePtr inf = xmlFirstElementChild(xmlDocGetRootElement(doc));
  xmlDocPtr sub = xmlNewDoc(BAD_CAST "1.0");
  xmlDocSetRootElement(sub, xmlDocCopyNode(inf, sub, 1));
  xmlChar* c14n = nullptr;
  int tam = xmlC14NDocDumpMemory(sub, nullptr, XML_C14N_1_0, nullptr, 0, &c14n);
  std::string digest = Sha1(c14n, static_cast<std::size_t>(tam));
  xmlFree(c14n);
  xmlFreeDoc(sub);

  std::string signedInfo =
      "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><CanonicalizationMethod "
      "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod><SignatureMethod "
      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod><Reference "
      "URI=\"#NFe35000000000000000000000000000000000000000\"><Transforms><Transform "
      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform><Transform "
      "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms><DigestMethod "
      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod><DigestValue>" +
      std::string(28, 'A') + "</DigestValue></Reference></SignedInfo>";
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  unsigned char sig[1024];
  std::size_t sigLen = sizeof sig;
  EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, Bare().Chave);
  EVP_DigestSign(md, sig, &sigLen, reinterpret_cast<const unsigned char*>(signedInfo.data()), signedInfo.size());
  EVP_MD_CTX_free(md);
  return digest.size() + sigLen;
}

std::size_t BareValidar() {
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(Bare().Schema);
  int r = xmlSchemaValidateDoc(vc, Bare().AssinadoLido);
  xmlSchemaFreeValidCtxt(vc);
  if (r != 0) Falhar("the signed note does not validate");
  return 1;
}

void BM_EmitirNota(benchmark::State& state) {
  Bare();
  for (auto _ : state) benchmark::DoNotOptimize(Emitir());
  state.counters["notas_por_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Bare_Parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BareParse());
}

void BM_Bare_C14N_SHA1_RSA(benchmark::State& state) {
  Bare();
  for (auto _ : state) benchmark::DoNotOptimize(BareAssinar());
}

void BM_Bare_Schema(benchmark::State& state) {
  Bare();
  for (auto _ : state) benchmark::DoNotOptimize(BareValidar());
}

// The issue and the three bare costs alternated in one loop, so that a busy machine weighs on
// both alike.
void BM_Comparado(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Bare();
  double emitir = 0, parse = 0, assinar = 0, validar = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(Emitir());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(BareParse());
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(BareAssinar());
    auto t3 = Clock::now();
    benchmark::DoNotOptimize(BareValidar());
    auto t4 = Clock::now();
    emitir += std::chrono::duration<double, std::micro>(t1 - t0).count();
    parse += std::chrono::duration<double, std::micro>(t2 - t1).count();
    assinar += std::chrono::duration<double, std::micro>(t3 - t2).count();
    validar += std::chrono::duration<double, std::micro>(t4 - t3).count();
  }
  const double n = static_cast<double>(state.iterations());
  const double bare = (parse + assinar + validar) / n;
  state.counters["emitir_us"] = emitir / n;
  state.counters["parse_us"] = parse / n;
  state.counters["assinar_us"] = assinar / n;
  state.counters["validar_us"] = validar / n;
  state.counters["bare_us"] = bare;
  state.counters["razao"] = bare > 0 ? (emitir / n) / bare : 0;
  state.counters["notas_por_s"] = emitir > 0 ? 1e6 * n / emitir : 0;
}

BENCHMARK(BM_EmitirNota)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_C14N_SHA1_RSA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Schema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Comparado)->Unit(benchmark::kMicrosecond);

}  // namespace
// Where the time of one issue goes: reading, a generation alone (Assinar generates again),
// signing (with its generation and, for an NFC-e, the supplement), validation and the write.
namespace {
void BM_Fases(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Bare();
  double t[5] = {0, 0, 0, 0, 0};
  for (auto _ : state) {
    TNotasFiscais& notas = Componente().NotasFiscais();
    auto a = Clock::now();
    notas.Clear();
    notas.LoadFromString(TextoERP());
    NotaFiscal& n = *notas.Items(0);
    auto b = Clock::now();
    n.GerarXML();
    auto c = Clock::now();
    n.Assinar();
    auto d = Clock::now();
    n.Validar();
    auto e = Clock::now();
    static long k = 0;
    n.GravarXML("fase" + std::to_string(++k) + "-nfe.xml", Pasta() + "/fases");
    auto f = Clock::now();
    t[0] += std::chrono::duration<double, std::micro>(b - a).count();
    t[1] += std::chrono::duration<double, std::micro>(c - b).count();
    t[2] += std::chrono::duration<double, std::micro>(d - c).count();
    t[3] += std::chrono::duration<double, std::micro>(e - d).count();
    t[4] += std::chrono::duration<double, std::micro>(f - e).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ler"] = t[0] / n;
  state.counters["gerar"] = t[1] / n;
  state.counters["assinar"] = t[2] / n;
  state.counters["validar"] = t[3] / n;
  state.counters["gravar"] = t[4] / n;
}
BENCHMARK(BM_Fases)->Unit(benchmark::kMicrosecond);
}
