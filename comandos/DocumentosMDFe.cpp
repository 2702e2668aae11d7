/*
 * Loads transport manifests from files and validates, verifies, prints, signs or sends them,
 * answering through a list of named text fields or an answer struct. Work that only reads makes a
 * component for the one call, while TModuloMDFe keeps one, set up from the settings, for signing,
 * status and sending. Files are loaded through MDFeDoArquivo, which leaves exactly one manifest in
 * the component or raises. Failures travel as exceptions, and fields added before one stay in the
 * caller's list.
 */
#include "comandos/DocumentosMDFe.h"

#include <stdexcept>

#include "core/datamodules/DMMDFe.h"
#include "core/datamodules/DmNfe.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/component/ZUReDFe.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/services/Manifestos.h"
#include "mdfe/services/WebServicesMDFe.h"
#include "mdfe/services/ZUReMDFe.h"

namespace tarvo {

namespace {

// The file's only manifest in the component's list, emptied first.
mdfe::Manifesto& MDFeDoArquivo(mdfe::TZUReMDFe& componente, const std::string& arquivo) {
  mdfe::TManifestos& lista = componente.Manifestos();
  // TModuloMDFe uses one component for file after file, so what the last file left must go before
  // the count below is taken.
  lista.Clear();
  if (!lista.LoadFromFile(arquivo) || lista.Count() == 0) throw std::runtime_error("nenhum MDF-e no arquivo");
  if (lista.Count() != 1) throw std::runtime_error("o arquivo tem mais de um MDF-e");
  // The reference is into the component's list: it is good only while the component lives and
  // until the next call empties the list.
  return *lista.Items(0);
}

// A component of its own for a file that is only read: nothing of the settings but the schemas.
std::unique_ptr<mdfe::TZUReMDFe> ComponenteMDFeDeLeitura(const std::string& pastaSchemas = "") {
  auto componente = TZUReDFe::Criar<mdfe::TZUReMDFe>();
  AplicarConfiguracaoInicialDFe(componente->Configuracoes());
  if (!pastaSchemas.empty()) componente->Configuracoes().Arquivos().SetPathSchemas(pastaSchemas);
  return componente;
}

}  // namespace

bool EhArquivoMDFe(const std::string& texto) { return texto.find("<infMDFe") != std::string::npos; }

void ValidarArquivoMDFe(const std::string& arquivo, const std::string& pastaSchemas, TCamposResultado& campos) {
  auto componente = ComponenteMDFeDeLeitura(pastaSchemas);
  mdfe::Manifesto& documento = MDFeDoArquivo(*componente, arquivo);
  // The environment is the document's own and not the configured one, and is set before the
  // calendar's row is looked up.
  componente->Configuracoes().WebServices().SetAmbiente(documento.MDFe().ide.tpAmb);
  // Added before the steps that can raise, so that a refused file still reports its key.
  campos.emplace_back("chave", documento.NumID());
  const TLinhaCalendario& linha = componente->LeiauteDoMDFe(documento.MDFe());
  if (!linha.Pacotes.empty()) campos.emplace_back("pacote", linha.Pacotes.front());
  documento.Validar();
}

void VerificarArquivoMDFe(const std::string& arquivo, TCamposResultado& campos) {
  auto componente = ComponenteMDFeDeLeitura();
  mdfe::Manifesto& documento = MDFeDoArquivo(*componente, arquivo);
  campos.emplace_back("chave", documento.NumID());
  if (!documento.VerificarAssinatura())
    throw std::runtime_error(documento.ErroValidacao().empty() ? "assinatura inválida" : documento.ErroValidacao());
}

void ImprimirArquivoMDFe(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos) {
  // The data module's own DAMDFE, with the program's template; nothing is sent.
  TDMMDFe modulo;
  // ImprimirDAMDFEPDF takes no document: it draws what is loaded in the module's component.
  MDFeDoArquivo(modulo.ZUReMDFe(), arquivo);
  modulo.Impressao.PathPDF = pasta;
  modulo.Impressao.MostraPreview = false;
  campos.emplace_back("pdf", modulo.ImprimirDAMDFEPDF());
}

TModuloMDFe::TModuloMDFe() {
  if (!dmNfe) throw std::logic_error("o módulo de MDF-e pede o de NF-e, que lê as configurações");
  FModulo = CriarModuloSemRegistro(DMMDFe, [](auto& m) -> auto& { return m.ZUReMDFe(); });
}

TModuloMDFe::~TModuloMDFe() {
  // Cleared only while it still points at this object's module, so that no pointer to a destroyed
  // module remains and one set by another owner is left alone.
  if (DMMDFe == FModulo.get()) DMMDFe = nullptr;
}

void TModuloMDFe::Assinar(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos) {
  mdfe::Manifesto& documento = MDFeDoArquivo(FModulo->ZUReMDFe(), arquivo);
  documento.Assinar();
  // Between signing and writing, so that a manifest refused here leaves no file in the folder.
  documento.Validar();
  const std::string saida = pasta + "/" + documento.NumID() + "-mdfe.xml";
  GravarArquivoDuravel(saida, documento.XMLAssinado());
  campos.emplace_back("assinado", saida);
}

TRespostaStatus TModuloMDFe::Status() { return PerguntarStatus(FModulo->ZUReMDFe()); }

TRespostaEnvio TModuloMDFe::Enviar(const std::string& arquivo) {
  mdfe::TZUReMDFe& c = FModulo->ZUReMDFe();
  mdfe::Manifesto& documento = MDFeDoArquivo(c, arquivo);
  TRespostaEnvio r;
  std::string erro;
  // The exception is kept and not passed on, because the answer is still read below from the
  // service and the document. If both statuses are 0, Motivo becomes the exception's text.
  try {
    c.Enviar();
  } catch (const std::exception& e) {
    erro = e.what();
  }
  const mdfe::TMDFeRecepcaoSinc& envio = c.WebServices().Enviar();
  r.Chave = documento.NumID();
  r.Autorizado = documento.Autorizado();
  // The manifest's own status when the authority judged it, else the request's.
  r.cStat = envio.Protocolo.cStat != 0 ? envio.Protocolo.cStat : envio.Retorno.cStat;
  // The authority's own reason when it judged; else why nothing came back.
  r.Motivo = r.cStat != 0 || erro.empty() ? envio.Msg() : erro;
  r.nProt = documento.MDFe().procMDFe.nProt;
  if (r.Autorizado) r.Xml = documento.XMLOriginal();
  return r;
}

}  // namespace tarvo
