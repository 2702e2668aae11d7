// One road CT-e carrying 50 NF-e issued the way the program does it: the ERP's text loaded into
// the document list, signed with the test certificate, validated (the modal group, then the
// document) and written to its file; beside it the bare costs of the same run done directly
// with libxml2, OpenSSL and the system's file calls (CustosBase.h). The ratio of the two is
// the program's overhead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "CustosBase.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Secret.h"
#include "dfe/enums/ZUReDFeUtil.h"

namespace {

using namespace tarvo;
using namespace tarvo::cte;

const std::string kShared = TARVO_SHARED_DIR;
const std::string kPfx = kShared + "/fixtures/certs/cnpj-06157250000116.pfx";
const std::string kSchemas = kShared + "/schemas/cte/PL_CTe_400_RTC";


const std::string& Pasta() {
  static const tarvo::bench::TPastaPrivada pasta;
  return pasta.Caminho;
}

std::unique_ptr<TZUReCTe> NovoComponente() {
  DefinirArquivoChaveSegredos(Pasta() + "/Tarvo.key");
  auto c = TZUReDFe::Criar<TZUReCTe>();
  auto& conf = c->Configuracoes();
  conf.Arquivos().SetPathSalvar(Pasta() + "/Docs");
  conf.Arquivos().SetPathSchemas(kSchemas);
  conf.Arquivos().SetIniServicos(Pasta() + "/sem-tabela.ini");
  conf.Arquivos().SetSalvar(false);  // the one write counted is GravarXML's
  conf.Geral().SetModeloDF(TModeloCTe::moCTe);
  conf.Geral().SetSSLLib(libOpenSSL);
  conf.Geral().SetSSLXmlSignLib(xsLibXml2);
  conf.WebServices().SetUF("SP");
  conf.WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  conf.Certificados().SetArquivoPFX(kPfx);
  conf.Certificados().SetSenha("minhasenha");
  return c;
}

TZUReCTe& Componente() {
  static std::unique_ptr<TZUReCTe> c = NovoComponente();
  return *c;
}

// The ERP's text: the road CT-e of the writer tests, of the certificate's company, in
// homologation, with its cargo and 50 referenced NF-e, as the writer makes it, unsigned.
const std::string& TextoERP() {
  static const std::string texto = [] {
    TCTe c = tarvo::cte::teste::Documento(TModeloCTe::moCTe);
    c.ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
    c.ide.cCT = 83920174;
    c.emit.CNPJ = "06157250000116";
    auto* q = c.infCTeNorm.infCarga.infQ.New();
    q->cUnid = TUnidMed::uKG;
    q->tpMed = "PESO BRUTO";
    q->qCarga = Currency::FromString("1500");
    // The keys of authorised notes, whose check digits hold: a key that fails its check costs
    // the writer an alert, which no text of the ERP's authorised notes carries.
    for (int i = 1; i <= 50; ++i) {
      std::string numero = std::to_string(1000 + i);
      const std::string chave43 =
          "3524031122233300018155001" + std::string(9 - numero.size(), '0') + numero + "112345678";
      int digito = 0;
      if (!CalcularDigitoChaveAcesso(digito, chave43)) tarvo::bench::Falhar("no check digit for " + chave43);
      c.infCTeNorm.infDoc.infNFe.New()->chave = chave43 + std::to_string(digito);
    }
    Conhecimento& d = *Componente().Conhecimentos().Add();
    d.CTe() = c;
    std::string xml = d.GerarXML();
    if (!d.Alertas().empty()) tarvo::bench::Falhar("the ERP text breaks field rules: " + d.Alertas());
    Componente().Conhecimentos().Clear();
    return xml;
  }();
  return texto;
}

// The microseconds the issues spent in their own write.
double gGravacaoUs = 0;

std::size_t Emitir() {
  TConhecimentos& lista = Componente().Conhecimentos();
  lista.Clear();
  if (!lista.LoadFromString(TextoERP())) tarvo::bench::Falhar("the CT-e text does not load");
  Conhecimento& d = *lista.Items(0);
  d.Assinar();
  d.Validar();
  // Each document its own new file, as in the entry folder's processing.
  static long contador = 0;
  const auto inicio = std::chrono::steady_clock::now();
  d.GravarXML("cte" + std::to_string(++contador) + "-cte.xml", Pasta() + "/ctes");
  gGravacaoUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
  return d.XMLAssinado().size();
}

const tarvo::bench::TCustosBase& Bare() {
  static const tarvo::bench::TCustosBase b = [] {
    Emitir();
    return tarvo::bench::TCustosBase(kPfx, "minhasenha", kSchemas + "/cte_v4.00.xsd", TextoERP(),
                                     Componente().Conhecimentos().Items(0)->XMLAssinado(), Pasta() + "/bare");
  }();
  return b;
}

void BM_EmitirCTe(benchmark::State& state) {
  Bare();
  for (auto _ : state) benchmark::DoNotOptimize(Emitir());
  state.counters["documentos_por_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Comparado(benchmark::State& state) { tarvo::bench::MedirComparado(state, Bare(), Emitir, &gGravacaoUs); }

BENCHMARK(BM_EmitirCTe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Comparado)->Unit(benchmark::kMicrosecond);

}  // namespace
