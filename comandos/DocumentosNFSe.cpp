#include "comandos/DocumentosNFSe.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "core/datamodules/DmNfe.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"
#include "printouts/nfe/RAVuZEvFRClass.h"

namespace tarvo {

bool EhArquivoNFSeNacional(const std::string& texto) {
  return texto.find("http://www.sped.fazenda.gov.br/nfse") != std::string::npos &&
         (texto.find("<infNFSe") != std::string::npos || texto.find("<infDPS") != std::string::npos);
}

namespace {

// A component of the national layout with the file's document read into it: the national
// provider reads it, and no city of the settings takes part.
std::unique_ptr<nfse::TZUReNFSeX> ComponenteNacional(const std::string& arquivo) {
  nfse::TZUReNFSeXProviderManager::Instalar();
  auto componente = TZUReDFe::Criar<nfse::TZUReNFSeX>();
  nfse::TConfiguracoesNFSe& cfg = componente->Configuracoes();
  AplicarConfiguracaoInicialDFe(cfg);
  cfg.Geral().SetProvedor(nfse::TnfseProvedor::proPadraoNacional);
  cfg.Geral().SetVersao(nfse::TVersaoNFSe::ve101);
  componente->SetProvider();
  nfse::TNotasFiscais& notas = componente->NotasFiscais();
  if (!notas.LoadFromFile(arquivo) || notas.Count() == 0) throw std::runtime_error("nenhuma NFS-e no arquivo");
  return componente;
}

}  // namespace

void VerificarArquivoNFSeNacional(const std::string& arquivo, TCamposResultado& campos) {
  auto componente = ComponenteNacional(arquivo);
  const nfse::TNotaFiscal& nota = *componente->NotasFiscais().Items(0);
  campos.emplace_back("chave", componente->GetNumID(&nota.NFSe()));
  std::ifstream f(arquivo, std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const char* elemento = texto.find("<infNFSe") != std::string::npos ? "infNFSe" : "infDPS";
  std::string mensagem;
  if (!componente->SSL().VerificarAssinatura(texto, mensagem, elemento))
    throw std::runtime_error("Falha na validação da assinatura da " + std::string(elemento[3] == 'N' ? "NFS-e" : "DPS") +
                             ": " + (mensagem.empty() ? "assinatura inválida" : mensagem));
}

void ImprimirArquivoNFSeNacional(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos) {
  auto componente = ComponenteNacional(arquivo);
  nfse::TNotasFiscais& notas = componente->NotasFiscais();
  printouts::TZUReNFSeXDANFSeFR d;
  d.SetZUReNFSe(componente.get());
  d.FastFile = printouts::ModeloDoPrograma(printouts::ModeloDANFSe(nfse::TnfseProvedor::proPadraoNacional));
  d.SetPathPDF(pasta);
  d.SetMostraPreview(false);
  d.ImprimirDANFSePDF(&notas.Items(0)->NFSe());
  campos.emplace_back("pdf", d.ArquivoPDF());
}

}  // namespace tarvo
