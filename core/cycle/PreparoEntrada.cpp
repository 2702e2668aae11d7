#include "core/cycle/PreparoEntrada.h"

#include <sched.h>

#include <algorithm>
#include <memory>

#include "core/startup/DmNfe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/LeituraXml.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {

namespace {

constexpr double kMaximoKB = 500;
// More workers than this find nothing to do: the scan's database work of one file takes
// several times what its preparation takes.
constexpr int kMaximoTrabalhadores = 4;

// The workers' components outlive the scans: each keeps its certificate loaded. Only the
// scan's thread creates and configures them, and only between scans.
std::vector<std::unique_ptr<nfe::TRAVuZEv>>& ComponentesDosTrabalhadores() {
  static std::vector<std::unique_ptr<nfe::TRAVuZEv>> componentes;
  return componentes;
}

std::string ValorObsCont(const nfe::TNFe& nfe, const std::string& campo) {
  std::string valor;
  for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i) {
    const auto& o = *nfe.InfAdic.obsCont.Items(i);
    if (UpperCase(Trim(o.xCampo)) == campo) valor = Trim(o.xTexto);
  }
  return valor;
}

}  // namespace

TNotaPreparada PrepararNota(nfe::TRAVuZEv& c, const TArquivoAPreparar& arquivo, const TRegrasPreparo& regras) {
  using TFalha = TNotaPreparada::TFalha;
  TNotaPreparada p;
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  struct TEsvaziar {
    nfe::TNotasFiscais& Notas;
    ~TEsvaziar() { Notas.Clear(); }
  } esvaziar{notas};
  notas.Clear();
  const std::string& caminho = arquivo.Caminho;
  auto falhar = [&](TFalha falha, const std::string& motivo) {
    p.Falha = falha;
    p.Motivo = "Arquivo: " + caminho + "\r" + motivo;
    return std::move(p);
  };
  try {
    if (!notas.LoadFromFile(caminho) || notas.Count() == 0) throw EZUReException("Arquivo não contém uma NF-e");
  } catch (const std::exception& e) {
    return falhar(TFalha::fpLeitura, e.what());
  }
  nfe::NotaFiscal& n = *notas.Items(0);
  const nfe::TNFe& nfe = n.NFe();
  p.Dados = DadosDaNota(n);
  p.Chave = n.NumID();
  p.Modelo = nfe.Ide.modelo;
  p.Email = Trim(nfe.Dest.Email);
  p.EmailFinanceiro = ValorObsCont(nfe, "EMAILFINANCEIRO");
  p.EmailTransporte = ValorObsCont(nfe, "EMAILTRANSPORTE");
  p.Impressora = ValorObsCont(nfe, "IMPRESSORA");

  if (nfe.Ide.tpEmis != regras.FormaEmissao)
    return falhar(TFalha::fpConfiguracao, "Forma de emissão divergente da configurada no sistema");
  if (nfe.Ide.tpAmb != regras.Ambiente)
    return falhar(TFalha::fpConfiguracao, " Ambiente recebido divergente do ambiente configurado no sistema");
  if (nfe.Emit.CNPJCPF != regras.CNPJEmitente) {
    p.Falha = TFalha::fpConfiguracao;
    p.Motivo = "Arquivo " + caminho + "\rEmitente " + nfe.Emit.CNPJCPF + "\rnão autorizado a utilizar este sistema";
    return p;
  }

  // A note that comes signed must come as it was signed.
  if (UpperCase(n.XMLOriginal()).find("<SIGNATURE") != std::string::npos && !n.VerificarAssinatura())
    return falhar(TFalha::fpPreparo, "Assinatura digital inválida\r" + n.ErroValidacao());
  p.Log.emplace_back(2, "Assinar");
  try {
    notas.Assinar();
  } catch (const std::exception& e) {
    return falhar(TFalha::fpPreparo, std::string("Erro ao assinar: ") + e.what());
  }
  if (regras.RegistrarXML) p.Log.emplace_back(2, n.XMLOriginal());
  p.Log.emplace_back(2, "Validar");
  try {
    notas.Validar();
    if (!Trim(n.Alertas()).empty()) p.Log.emplace_back(2, "Alertas: " + n.Alertas());
  } catch (const std::exception& e) {
    p.Log.emplace_back(2, std::string("Exception: ") + e.what());
    p.Log.emplace_back(2, "Erro: " + n.ErroValidacao());
    p.Log.emplace_back(2, "Erro Completo: " + n.ErroValidacaoCompleto());
    return falhar(TFalha::fpPreparo, n.ErroValidacaoCompleto().empty() ? std::string(e.what()) : n.ErroValidacaoCompleto());
  }

  p.Log.emplace_back(2, "Salvar arquivo em variavel de memoria");
  p.KB = static_cast<double>(n.XMLOriginal().size()) / 1024.0;
  p.Dados = DadosDaNota(n);
  p.Chave = n.NumID();
  if (p.KB > kMaximoKB)
    return falhar(TFalha::fpPreparo, "NF-e assinada com mais de 500 KB (" + FormatFloatFixed(p.KB, 1) + " KB)");
  return p;
}

int TPreparoEntrada::Trabalhadores() {
  int processadores = 0;
  cpu_set_t conjunto;
  CPU_ZERO(&conjunto);
  if (::sched_getaffinity(0, sizeof(conjunto), &conjunto) == 0) processadores = CPU_COUNT(&conjunto);
  if (processadores <= 0) processadores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processadores, 1, kMaximoTrabalhadores);
}

TPreparoEntrada::TPreparoEntrada(const nfe::TRAVuZEv& configurado, std::vector<TArquivoAPreparar> arquivos,
                                 TRegrasPreparo regras)
    : FArquivos(std::move(arquivos)), FRegras(std::move(regras)) {
  FProntas.resize(FArquivos.size());
  FErros.resize(FArquivos.size());
  if (FArquivos.empty()) return;
  const int quantos = std::min<int>(Trabalhadores(), static_cast<int>(FArquivos.size()));
  FJanela = static_cast<std::size_t>(2 * quantos);
  // libxml2's global state is set up once, before any thread parses.
  InicializarLibXml2Processo();
  auto& componentes = ComponentesDosTrabalhadores();
  while (static_cast<int>(componentes.size()) < quantos) componentes.push_back(TZUReDFe::Criar<nfe::TRAVuZEv>());
  for (int i = 0; i < quantos; ++i) {
    nfe::TRAVuZEv& c = *componentes[static_cast<std::size_t>(i)];
    // Unchanged settings keep the certificate the component already loaded.
    c.Configuracoes().Assign(configurado.Configuracoes());
    c.Configuracoes().Geral().SetIdentarXML(configurado.Configuracoes().Geral().IdentarXML());
  }
  try {
    for (int i = 0; i < quantos; ++i)
      FThreads.emplace_back([this, &c = *componentes[static_cast<std::size_t>(i)]] { Trabalhar(c); });
  } catch (...) {
    {
      std::lock_guard<std::mutex> g(FTrava);
      FParar = true;
    }
    FAvanco.notify_all();
    for (std::thread& t : FThreads) t.join();
    throw;
  }
}

TPreparoEntrada::~TPreparoEntrada() {
  {
    std::lock_guard<std::mutex> g(FTrava);
    FParar = true;
  }
  FAvanco.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void TPreparoEntrada::Trabalhar(nfe::TRAVuZEv& componente) {
  for (;;) {
    std::size_t indice = 0;
    {
      std::unique_lock<std::mutex> g(FTrava);
      FAvanco.wait(g, [&] { return FParar || FProxima >= FArquivos.size() || FProxima < FPedida + FJanela; });
      if (FParar || FProxima >= FArquivos.size()) return;
      indice = FProxima++;
    }
    std::optional<TNotaPreparada> pronta;
    std::exception_ptr erro;
    const TArquivoAPreparar& arquivo = FArquivos[indice];
    try {
      // An empty file is the scan's to report; nothing to read.
      if (arquivo.Tamanho == 0)
        pronta.emplace();
      else
        pronta = PrepararNota(componente, arquivo, FRegras);
    } catch (...) {
      erro = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> g(FTrava);
      FProntas[indice] = std::move(pronta);
      FErros[indice] = erro;
    }
    FPronta.notify_all();
  }
}

TNotaPreparada TPreparoEntrada::Obter(std::size_t indice) {
  if (indice >= FArquivos.size()) throw EZUReException("Arquivo de entrada fora da lista preparada");
  std::unique_lock<std::mutex> g(FTrava);
  FPedida = std::max(FPedida, indice);
  FAvanco.notify_all();
  FPronta.wait(g, [&] { return FProntas[indice].has_value() || FErros[indice]; });
  if (FErros[indice]) std::rethrow_exception(FErros[indice]);
  TNotaPreparada p = std::move(*FProntas[indice]);
  FProntas[indice].reset();
  return p;
}

}  // namespace tarvo
