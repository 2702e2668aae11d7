#include "comandos/DocumentosCTe.h"

#include <ctime>
#include <stdexcept>

#include "core/base/ConfiguracaoImpressao.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DmNfe.h"
#include "cte/model/ConversaoCTe.h"
#include "cte/model/CTe.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/CTeStatusServico.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/WebServicesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/component/ZUReDFe.h"

namespace tarvo {

namespace {

// The file's only document in the component's list, emptied first.
cte::Conhecimento& CTeDoArquivo(cte::TZUReCTe& componente, const std::string& arquivo) {
  cte::TConhecimentos& lista = componente.Conhecimentos();
  lista.Clear();
  if (!lista.LoadFromFile(arquivo) || lista.Count() == 0) throw std::runtime_error("nenhum CT-e no arquivo");
  if (lista.Count() != 1) throw std::runtime_error("o arquivo tem mais de um CT-e");
  cte::Conhecimento& documento = *lista.Items(0);
  // The model of the document chooses its schema and its service.
  componente.Configuracoes().Geral().SetModeloDF(cte::ModeloDoDocumento(documento.CTe()));
  return documento;
}

// A component of its own for a file that is only read: nothing of the settings but the schemas.
std::unique_ptr<cte::TZUReCTe> ComponenteCTeDeLeitura(const std::string& pastaSchemas = "") {
  cte::RegistrarConversoesCTe();
  auto componente = TZUReDFe::Criar<cte::TZUReCTe>();
  AplicarConfiguracaoInicialDFe(componente->Configuracoes());
  if (!pastaSchemas.empty()) componente->Configuracoes().Arquivos().SetPathSchemas(pastaSchemas);
  return componente;
}

void ConferirAssinatura(cte::Conhecimento& documento) {
  if (!documento.VerificarAssinatura())
    throw std::runtime_error(documento.ErroValidacao().empty() ? "assinatura inválida" : documento.ErroValidacao());
}

}  // namespace

bool EhArquivoCTe(const std::string& texto) { return texto.find("<infCte") != std::string::npos; }

void ValidarArquivoCTe(const std::string& arquivo, const std::string& pastaSchemas, TCamposResultado& campos) {
  auto componente = ComponenteCTeDeLeitura(pastaSchemas);
  cte::Conhecimento& documento = CTeDoArquivo(*componente, arquivo);
  componente->Configuracoes().WebServices().SetAmbiente(documento.CTe().ide.tpAmb);
  campos.emplace_back("chave", documento.NumID());
  const TLinhaCalendario& linha = componente->LeiauteDoCTe(documento.CTe());
  if (!linha.Pacotes.empty()) campos.emplace_back("pacote", linha.Pacotes.front());
  documento.Validar();
}

void VerificarArquivoCTe(const std::string& arquivo, TCamposResultado& campos) {
  auto componente = ComponenteCTeDeLeitura();
  cte::Conhecimento& documento = CTeDoArquivo(*componente, arquivo);
  campos.emplace_back("chave", documento.NumID());
  ConferirAssinatura(documento);
}

void ImprimirArquivoCTe(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos) {
  cte::RegistrarConversoesCTe();
  // The data module's own DACTE, with the program's template; nothing is sent, so its handler
  // of the component's steps never runs.
  TDMCTe modulo;
  CTeDoArquivo(modulo.ZUReCTe(), arquivo);
  TConfiguracaoDANFE impressao;
  impressao.PathPDF = pasta;
  impressao.MostraPreview = false;
  campos.emplace_back("pdf", modulo.ImprimirDACTEPDF(impressao));
}

TModuloCTe::TModuloCTe() {
  if (!dmNfe) throw std::logic_error("o módulo de CT-e pede o de NF-e, que lê as configurações");
  cte::RegistrarConversoesCTe();
  FModulo = CriarModuloSemRegistro(DMCTe, [](auto& m) -> auto& { return m.ZUReCTe(); });
}

TModuloCTe::~TModuloCTe() {
  if (DMCTe == FModulo.get()) DMCTe = nullptr;
}

void TModuloCTe::Assinar(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos) {
  cte::Conhecimento& documento = CTeDoArquivo(FModulo->ZUReCTe(), arquivo);
  documento.Assinar();
  documento.Validar();
  const std::string saida = pasta + "/" + documento.NumID() + "-cte.xml";
  GravarArquivoDuravel(saida, documento.XMLAssinado());
  campos.emplace_back("assinado", saida);
}

TRespostaStatus TModuloCTe::Status() { return PerguntarStatus(FModulo->ZUReCTe()); }

TRespostaEnvio TModuloCTe::Enviar(const std::string& arquivo) {
  cte::TZUReCTe& c = FModulo->ZUReCTe();
  cte::Conhecimento& documento = CTeDoArquivo(c, arquivo);
  TRespostaEnvio r;
  std::string erro;
  try {
    // One document, sent synchronously: the answer comes with the request.
    c.Enviar(static_cast<std::int64_t>(std::time(nullptr)), false, true);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  r.Chave = documento.NumID();
  r.Autorizado = erro.empty() && documento.Confirmado();
  // A refusal of the whole lot leaves the document without a status of its own (the lot's was
  // cleared before the request, so it is 0 when nothing was sent).
  const int cStatLote = c.WebServices().Enviar().cStat();
  r.cStat = erro.empty() && documento.cStat() ? documento.cStat() : cStatLote;
  r.Motivo = erro.empty() ? documento.Msg() : erro;
  r.nProt = documento.CTe().procCTe.nProt;
  if (r.Autorizado) r.Xml = documento.XMLOriginal();
  return r;
}

}  // namespace tarvo
