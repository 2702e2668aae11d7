/*
 * Validates, signs, verifies and prints files of the national service invoice layout, and tells by
 * their text which files are of it. Each operation starts from ComponenteNacional, which makes a
 * new component with the national provider and loads the file, so nothing passes from one file to
 * the next. Validating and verifying work on the file's own text, while signing works on text that
 * the provider generates. The provider gives its faults in a response, and FalharComErros turns
 * them into an exception; fields added before it stay in the caller's list.
 */
#include "comandos/DocumentosNFSe.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <stdexcept>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/datamodules/DmNfe.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"
#include "printouts/nfe/RAVuZEvFRClass.h"

namespace tarvo {

// The namespace must come with one of the two elements; a text with the namespace alone gives
// false.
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
  // Provider and version are set before SetProvider, which takes no argument and works from this
  // configuration. The file is loaded last, because the provider is what reads it.
  cfg.Geral().SetProvedor(nfse::TnfseProvedor::proPadraoNacional);
  cfg.Geral().SetVersao(nfse::TVersaoNFSe::ve101);
  componente->SetProvider();
  nfse::TNotasFiscais& notas = componente->NotasFiscais();
  if (!notas.LoadFromFile(arquivo) || notas.Count() == 0) throw std::runtime_error("nenhuma NFS-e no arquivo");
  return componente;
}

// A file that cannot be opened gives an empty text and no error; the callers here have already
// loaded the same file through the component.
std::string TextoDe(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The Id of the DPS (its infDPS): "DPS" and the 42 digits that name it.
std::string IdDaDPS(const std::string& texto) {
  std::smatch m;
  // Compiled once, at the first call. The boundaries keep out longer element names and attributes
  // that merely end in Id. A start tag with Id="DPS123" gives DPS123, and a text without the
  // element gives an empty string.
  static const std::regex id("<infDPS\\b[^>]*\\bId=\"([^\"]*)\"");
  return std::regex_search(texto, m, id) ? m[1].str() : std::string();
}

nfse::TZUReNFSeProviderPadraoNacional& ProvedorNacional(nfse::TZUReNFSeX& componente) {
  // Another provider, or none, gives a null pointer and so the exception: callers can use the
  // reference without a test.
  auto* p = dynamic_cast<nfse::TZUReNFSeProviderPadraoNacional*>(componente.Provider());
  if (!p) throw std::logic_error("o componente não tem o provedor nacional");
  return *p;
}

// The faults of a response, each with its code, as one reason; nothing when there are none.
void FalharComErros(const nfse::TNFSeWebserviceResponse& r) {
  if (r.Erros.Count() == 0) return;
  // The separator goes before each fault but the first, so codes A and B give "A - text; B -
  // text".
  std::string motivo;
  for (int i = 0; i < r.Erros.Count(); ++i)
    motivo += (i ? "; " : "") + r.Erros.Items(i)->Codigo + " - " + r.Erros.Items(i)->Descricao;
  throw std::runtime_error(motivo);
}

// The DPS text validated as the sending validates it; the alert of a release without package
// becomes "aviso".
void ValidarDPS(nfse::TZUReNFSeX& componente, const std::string& texto, TCamposResultado& campos) {
  // The same object is request and answer: the text goes in as ArquivoEnvio, the alerts and faults
  // come back in its lists.
  nfse::TNFSeEmiteResponse r;
  r.ArquivoEnvio = texto;
  ProvedorNacional(componente).ValidarDPS(r);
  // The alerts go first, so that they reach the caller even when the faults raise on the next
  // line.
  for (int i = 0; i < r.Alertas.Count(); ++i) campos.emplace_back("aviso", r.Alertas.Items(i)->Descricao);
  FalharComErros(r);
}

}  // namespace

bool EhArquivoDPS(const std::string& texto) {
  return EhArquivoNFSeNacional(texto) && texto.find("<infNFSe") == std::string::npos;
}

void ValidarArquivoDPS(const std::string& arquivo, const std::string& pastaSchemas, TCamposResultado& campos) {
  auto componente = ComponenteNacional(arquivo);
  componente->Configuracoes().Arquivos().SetPathSchemas(pastaSchemas);
  const std::string texto = TextoDe(arquivo);
  // Taken from the text as it stands and added before the validation, so that a refused DPS is
  // still named.
  campos.emplace_back("chave", IdDaDPS(texto));
  ValidarDPS(*componente, texto, campos);
}

void AssinarArquivoDPS(const std::string& arquivo, const std::string& pastaSchemas, const std::string& pasta,
                       TCamposResultado& campos) {
  if (!dmNfe) throw std::logic_error("assinar uma DPS pede o módulo de NF-e, que lê as configurações");
  auto componente = ComponenteNacional(arquivo);
  nfse::TConfiguracoesNFSe& cfg = componente->Configuracoes();
  // ComponenteNacional leaves the program's settings out, but signing needs them; they are applied
  // before the provider is used.
  const TIniFile ini(ArquivoIni());
  AplicarWebServiceDoPrograma(cfg, ini, "Proxy");
  cfg.Arquivos().SetPathSchemas(pastaSchemas);
  // Only the file written here: none of the sending's copies.
  cfg.Geral().SetSalvar(false);
  cfg.Arquivos().SetSalvar(false);
  // Only dps.front() is validated and written below, so a second DPS would go unnoticed; a file
  // with none was already refused at loading.
  if (componente->NotasFiscais().Count() != 1) throw std::runtime_error("o arquivo tem mais de uma DPS");
  nfse::TZUReNFSeProviderPadraoNacional& provedor = ProvedorNacional(*componente);
  nfse::TNFSeEmiteResponse r;
  std::vector<std::string> dps;
  provedor.GerarDPS(r, 1, true, dps);
  // Must come before dps.front(), which is undefined on an empty vector.
  FalharComErros(r);
  const std::string chave = IdDaDPS(dps.front());
  campos.emplace_back("chave", chave);
  ValidarDPS(*componente, dps.front(), campos);
  const std::string saida = pasta + "/" + chave + "-dps.xml";
  GravarArquivoDuravel(saida, dps.front());
  campos.emplace_back("assinado", saida);
}

void VerificarArquivoNFSeNacional(const std::string& arquivo, TCamposResultado& campos) {
  auto componente = ComponenteNacional(arquivo);
  const nfse::TNotaFiscal& nota = *componente->NotasFiscais().Items(0);
  const std::string texto = TextoDe(arquivo);
  // An NFS-e can hold its DPS, so infNFSe is looked for first. The name also serves as the flag
  // below: its character at index 3 is 'N' in infNFSe and 'D' in infDPS.
  const char* elemento = texto.find("<infNFSe") != std::string::npos ? "infNFSe" : "infDPS";
  campos.emplace_back("chave", elemento[3] == 'N' ? componente->GetNumID(&nota.NFSe()) : IdDaDPS(texto));
  std::string mensagem;
  if (!componente->SSL().VerificarAssinatura(texto, mensagem, elemento))
    throw std::runtime_error("Falha na validação da assinatura da " + std::string(elemento[3] == 'N' ? "NFS-e" : "DPS") +
                             ": " + (mensagem.empty() ? "assinatura inválida" : mensagem));
}

void ImprimirArquivoNFSeNacional(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos) {
  auto componente = ComponenteNacional(arquivo);
  nfse::TNotasFiscais& notas = componente->NotasFiscais();
  printouts::TZUReNFSeXDANFSeFR d;
  // The drawing keeps a plain pointer to the component, which is declared earlier and so destroyed
  // later.
  d.SetZUReNFSe(componente.get());
  d.FastFile = printouts::ModeloDoPrograma(printouts::ModeloDANFSe(nfse::TnfseProvedor::proPadraoNacional));
  d.SetPathPDF(pasta);
  d.SetMostraPreview(false);
  d.ImprimirDANFSePDF(&notas.Items(0)->NFSe());
  campos.emplace_back("pdf", d.ArquivoPDF());
}

}  // namespace tarvo
