#include "core/cycle/PreparoEntrada.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <thread>
#include <utility>

#include "core/cycle/Cancelamento.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {

namespace {

constexpr int kMaximoPreparadores = 4;

std::atomic<int>& QuantidadeDefinida() {
  static std::atomic<int> quantidade{-1};
  return quantidade;
}

std::atomic<std::uint64_t>& ContagemAFrente() {
  static std::atomic<std::uint64_t> contagem{0};
  return contagem;
}

int ProcessadoresDoProcesso() {
  cpu_set_t conjunto;
  CPU_ZERO(&conjunto);
  if (::sched_getaffinity(0, sizeof(conjunto), &conjunto) == 0) return std::max(1, CPU_COUNT(&conjunto));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The preparers' components, kept from pass to pass with their certificates loaded, for the
// main component they were made after; made again for another one.
struct TComponentesPreparo {
  const nfe::TRAVuZEv* Principal = nullptr;
  std::vector<std::unique_ptr<nfe::TRAVuZEv>> Componentes;
};

TComponentesPreparo& ComponentesPreparo() {
  static TComponentesPreparo componentes;
  return componentes;
}

// Whether the main component's certificate has (or, not loaded yet, will have) its key on a
// token or smart card: a certificate by serial number that the store folder does not hold.
bool ChaveEmDispositivo(nfe::TRAVuZEv& principal) {
  TDFeSSL& ssl = principal.SSL();
  if (ssl.CertificadoLido()) return ssl.DadosCertificado().Tipo() == tpcA3;
  const TCertificadosConf& c = principal.Configuracoes().Certificados();
  const std::string serie = Trim(c.NumeroSerie());
  if (serie.empty() || !c.ArquivoPFX().empty() || !c.DadosPFX().empty()) return false;
  return !TDFeCertStore(ssl.PastaCertificados()).Contem(serie);
}

// Whether a component given the main one's settings signs and validates as it does, with no
// effect outside it.
bool CopiavelParaPreparo(nfe::TRAVuZEv& principal) {
  const nfe::TConfiguracoesNFe& cfg = principal.Configuracoes();
  const TDFeSSL& ssl = principal.SSL();
  if (ssl.SSLCryptLib() == cryNone || ssl.SSLXmlSignLib() == xsNone) return false;
  if (ssl.AntesDeAssinar()) return false;
  // A certificate to download would be written to its local copy.
  if (!Trim(cfg.Certificados().URLPFX()).empty()) return false;
  // A key on a device is one device for the whole program: it signs one document at a time,
  // and its PIN may have to be asked for, in the scan's thread.
  if (ChaveEmDispositivo(principal)) return false;
  if (cfg.Arquivos().Salvar() && !cfg.Arquivos().SalvarApenasNFeProcessadas()) return false;
  return true;
}

// The settings of the main component, given to a preparer's one; false when its back-ends are
// not those the same settings give (the program put one of its own in place).
bool Configurar(nfe::TRAVuZEv& copia, nfe::TRAVuZEv& principal) {
  nfe::TConfiguracoesNFe& destino = copia.Configuracoes();
  const nfe::TConfiguracoesNFe& origem = principal.Configuracoes();
  destino.Assign(origem);
  destino.Geral().SetIdentarXML(origem.Geral().IdentarXML());
  copia.SSL().SetArquivoCA(principal.SSL().ArquivoCA());
  copia.SSL().SetArquivoCAAssinaturas(principal.SSL().ArquivoCAAssinaturas());
  copia.SSL().SetPastaCertificados(principal.SSL().PastaCertificados());
  copia.SSL().SetSSLDgst(principal.SSL().SSLDgst());
  copia.SSL().SetSSLType(principal.SSL().SSLType());
  copia.SSL().SetStoreLocation(principal.SSL().StoreLocation());
  copia.SSL().SetStoreName(principal.SSL().StoreName());
  copia.SSL().SetNameSpaceURI(principal.SSL().NameSpaceURI());
  return copia.SSL().SSLCryptClass().ClassName() == principal.SSL().SSLCryptClass().ClassName() &&
         copia.SSL().SSLXmlSignClass().ClassName() == principal.SSL().SSLXmlSignClass().ClassName();
}

}  // namespace

std::string MotivoDaConferencia(const nfe::TNFe& nfe, const TConferenciaEntrada& conferencia,
                                const std::string& caminho) {
  if (nfe.Ide.tpEmis != conferencia.FormaEmissao)
    return "Arquivo: " + caminho + "\rForma de emissão divergente da configurada no sistema";
  if (nfe.Ide.tpAmb != conferencia.Ambiente)
    return "Arquivo: " + caminho + "\r Ambiente recebido divergente do ambiente configurado no sistema";
  if (nfe.Emit.CNPJCPF != conferencia.CNPJEmitente)
    return "Arquivo " + caminho + "\rEmitente " + nfe.Emit.CNPJCPF + "\rnão autorizado a utilizar este sistema";
  return {};
}

// Why a file read no note: a text that is no well-formed XML says where the parser stopped (a
// file the ERP had not finished writing, a cut copy); a well-formed one holds no NF-e.
std::string MotivoSemNota(const std::string& caminho) {
  const std::string motivo = MotivoXmlMalFormado(caminho);
  return motivo.empty() ? "Arquivo não contém uma NF-e" : motivo;
}

TPreparoEntrada::TPreparoEntrada() = default;
TPreparoEntrada::TPreparoEntrada(TPreparoEntrada&&) noexcept = default;
TPreparoEntrada& TPreparoEntrada::operator=(TPreparoEntrada&&) noexcept = default;
TPreparoEntrada::~TPreparoEntrada() = default;

void PrepararEntrada(nfe::TNotasFiscais& notas, const std::string& caminho, std::uintmax_t tamanho,
                     const TConferenciaEntrada& conferencia, TPreparoEntrada& preparo) {
  using TEtapa = TPreparoEntrada::TEtapa;
  notas.Clear();
  preparo.Parou = TEtapa::epCarga;
  if (tamanho == 0) return;
  try {
    try {
      TMedirEtapa medida(TEtapaMedida::emLeitura);
      if (!notas.LoadFromFile(caminho) || notas.Count() == 0) throw EZUReException(MotivoSemNota(caminho));
    } catch (const std::exception& e) {
      notas.Clear();
      preparo.Erro = e.what();
      return;
    }
    nfe::NotaFiscal& n = *notas.Items(0);
    preparo.Parou = TEtapa::epConferencia;
    if (!MotivoDaConferencia(n.NFe(), conferencia, caminho).empty()) return;
    // A note that comes signed must come as it was signed.
    preparo.Parou = TEtapa::epAssinatura;
    if (XmlEstaAssinado(n.XMLOriginal())) {
      TMedirEtapa medida(TEtapaMedida::emAssinatura);
      if (!n.VerificarAssinatura()) return;
    }
    preparo.Parou = TEtapa::epAssinar;
    try {
      TMedirEtapa medida(TEtapaMedida::emAssinatura);
      notas.Assinar();
    } catch (const EZUReDFeExceptionDispositivo&) {
      throw;  // no fault of the note: the certificate's device failed, or the certificate is away
    } catch (const std::exception& e) {
      preparo.Erro = e.what();
      return;
    }
    preparo.Parou = TEtapa::epValidar;
    try {
      TMedirEtapa medida(TEtapaMedida::emValidacao);
      notas.Validar();
    } catch (const std::exception& e) {
      preparo.Erro = e.what();
      return;
    }
    // The rules the authority would refuse the note by, as the row of its issue date has them:
    // such a note is never sent.
    preparo.Parou = TEtapa::epRegras;
    TMedirEtapa medida(TEtapaMedida::emRegras);
    if (!n.ValidarRegrasdeNegocios()) {
      preparo.Erro = n.ErroRegrasdeNegocios();
      return;
    }
    preparo.Parou = TEtapa::epPronto;
  } catch (...) {
    preparo.Inesperado = std::current_exception();
  }
}

// ---------------------------------------------------------------------------------------------

int TPreparadoresEntrada::Quantidade() {
  const int definida = QuantidadeDefinida().load();
  if (definida >= 0) return definida;
  return std::min(ProcessadoresDoProcesso() - 1, kMaximoPreparadores);
}

void TPreparadoresEntrada::DefinirQuantidade(int quantidade) { QuantidadeDefinida() = quantidade; }

std::uint64_t TPreparadoresEntrada::PreparadosAFrente() { return ContagemAFrente().load(); }

// The files of a pass and what the threads made of them. The threads take the files in order
// (Proximo), each waiting until the scan's progress lets it (Limite: the scan's next file plus
// the window), and hand each preparation over through its place's flag. Only the scan writes
// Limite, only the thread that took a file writes its place before raising the flag.
struct TPreparadoresEntrada::TEstado {
  struct TVaga {
    std::optional<TPreparoEntrada> Preparo;
    std::atomic<bool> Pronta{false};
  };

  std::vector<TArquivo> Arquivos;
  std::map<std::string, std::size_t> PorCaminho;
  const nfe::TRAVuZEv* Principal = nullptr;
  TConferenciaEntrada Conferencia;
  std::unique_ptr<TVaga[]> Vagas;
  std::size_t Janela = 0;  // how far ahead of the scan the threads may go
  std::atomic<std::size_t> Proximo{0};
  std::atomic<std::size_t> Limite{0};
  std::size_t Tomados = 0;  // the files up to the last one taken (the scan's alone)
  std::atomic<bool> Parar{false};
  std::vector<std::jthread> Threads;

  void Trabalhar(nfe::TRAVuZEv& componente);
};

TPreparadoresEntrada::TPreparadoresEntrada(nfe::TRAVuZEv& principal, std::vector<TArquivo> arquivos,
                                           TConferenciaEntrada conferencia)
    : F(std::make_unique<TEstado>()) {
  F->Arquivos = std::move(arquivos);
  F->Conferencia = std::move(conferencia);
  F->Principal = &principal;
  const int quantidade = static_cast<int>(std::min<std::size_t>(Quantidade(), F->Arquivos.size()));
  if (quantidade <= 0 || !CopiavelParaPreparo(principal)) return;
  TComponentesPreparo& guardados = ComponentesPreparo();
  if (guardados.Principal != &principal) {
    guardados.Componentes.clear();
    guardados.Principal = &principal;
  }
  std::vector<nfe::TRAVuZEv*> componentes;
  try {
    while (static_cast<int>(guardados.Componentes.size()) < quantidade)
      guardados.Componentes.push_back(TZUReDFe::Criar<nfe::TRAVuZEv>());
    for (int i = 0; i < quantidade; ++i) {
      nfe::TRAVuZEv& copia = *guardados.Componentes[i];
      if (!Configurar(copia, principal)) return;
      componentes.push_back(&copia);
    }
  } catch (const std::exception&) {
    // A component that cannot be made or set up as the main one prepares nothing: the scan
    // prepares its files itself, and meets the same failure where it signs.
    guardados.Componentes.clear();
    return;
  }
  F->Vagas = std::make_unique<TEstado::TVaga[]>(F->Arquivos.size());
  for (std::size_t i = 0; i < F->Arquivos.size(); ++i) F->PorCaminho.emplace(F->Arquivos[i].Caminho, i);
  F->Janela = 2 * componentes.size();
  F->Limite = F->Janela;
  for (nfe::TRAVuZEv* componente : componentes)
    F->Threads.emplace_back([estado = F.get(), componente] { estado->Trabalhar(*componente); });
}

TPreparadoresEntrada::~TPreparadoresEntrada() {
  F->Parar = true;
  F->Limite = std::numeric_limits<std::size_t>::max();
  F->Limite.notify_all();
  F->Threads.clear();  // joined
}

void TPreparadoresEntrada::TEstado::Trabalhar(nfe::TRAVuZEv& componente) {
  for (;;) {
    const std::size_t i = Proximo.fetch_add(1);
    if (i >= Arquivos.size()) return;
    for (std::size_t limite = Limite.load(); i >= limite; limite = Limite.load()) Limite.wait(limite);
    if (Parar) return;
    TVaga& vaga = Vagas[i];
    TPreparoEntrada& preparo = vaga.Preparo.emplace();
    try {
      preparo.Notas = std::make_unique<nfe::TNotasFiscais>(&componente);
      PrepararEntrada(*preparo.Notas, Arquivos[i].Caminho, Arquivos[i].Tamanho, Conferencia, preparo);
    } catch (...) {
      preparo.Inesperado = std::current_exception();
    }
    ContagemAFrente().fetch_add(1, std::memory_order_relaxed);
    vaga.Pronta = true;
    vaga.Pronta.notify_one();
  }
}

std::optional<TPreparoEntrada> TPreparadoresEntrada::Obter(std::size_t i) {
  if (F->Threads.empty() || i >= F->Arquivos.size()) return std::nullopt;
  if (const std::size_t limite = i + 1 + F->Janela; limite > F->Limite.load()) {
    F->Limite = limite;
    F->Limite.notify_all();
  }
  F->Tomados = std::max(F->Tomados, i + 1);
  TEstado::TVaga& vaga = F->Vagas[i];
  if (!vaga.Pronta.load()) {
    TMedirEtapa medida(TEtapaMedida::emPreparo);
    vaga.Pronta.wait(false);
  }
  return std::exchange(vaga.Preparo, std::nullopt);
}

bool TPreparadoresEntrada::Ativos() const { return !F->Threads.empty(); }

bool TPreparadoresEntrada::Servem(const nfe::TRAVuZEv& principal, const TConferenciaEntrada& conferencia) const {
  return Ativos() && F->Principal == &principal && ComponentesPreparo().Principal == &principal &&
         F->Conferencia.FormaEmissao == conferencia.FormaEmissao && F->Conferencia.Ambiente == conferencia.Ambiente &&
         F->Conferencia.CNPJEmitente == conferencia.CNPJEmitente;
}

std::optional<std::size_t> TPreparadoresEntrada::Indice(const TArquivo& arquivo) const {
  const auto achado = F->PorCaminho.find(arquivo.Caminho);
  if (achado == F->PorCaminho.end()) return std::nullopt;
  const TArquivo& visto = F->Arquivos[achado->second];
  if (visto.Tamanho != arquivo.Tamanho || visto.Alterado.tv_sec != arquivo.Alterado.tv_sec ||
      visto.Alterado.tv_nsec != arquivo.Alterado.tv_nsec)
    return std::nullopt;
  return achado->second;
}

void TPreparadoresEntrada::Adiantar(std::size_t quantidade) {
  if (!Ativos()) return;
  if (const std::size_t limite = F->Tomados + quantidade; limite > F->Limite.load()) {
    F->Limite = limite;
    F->Limite.notify_all();
  }
}

}  // namespace tarvo
