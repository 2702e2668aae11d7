/*
 * Handles one document's texts, file name, saving and mailing on top of what the family supplies
 * through virtual methods. GravarXML, GravarStream and EnviarEmail work from FXMLOriginal and call
 * GerarXML only when it is empty, so a model changed later needs its own GerarXML call first.
 * XMLAssinado and GravarAssinado work from FXMLAssinado instead. Saving goes through the
 * component's Gravar.
 */
#include "dfe/component/DocumentosDFe.h"

#include <filesystem>
#include <fstream>

#include "dfe/base/DateTime.h"
#include "dfe/component/EmailDocumento.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

constexpr const char* kQuebra = "\r\n";

}  // namespace

void AplicarOpcoesEscrita(TZUReXmlWriterOptions& AOpcoes, const TConfiguracoes& AConfiguracoes) {
  const TGeralConf& g = AConfiguracoes.Geral();
  AOpcoes.FormatoAlerta = g.FormatoAlerta();
  AOpcoes.RetirarAcentos = g.RetirarAcentos();
  AOpcoes.RetirarEspacos = g.RetirarEspacos();
  AOpcoes.IdentarXML = g.IdentarXML();
  AOpcoes.QuebraLinha = AConfiguracoes.WebServices().QuebradeLinha();
  // The time-zone mode is set through a free function and is no part of AOpcoes, so it has to be
  // assigned apart from the options above.
  TimeZoneConf().Assign(AConfiguracoes.WebServices().TimeZoneConf());
}

std::optional<std::string> LerArquivoDocumentos(const std::string& ACaminho) {
  std::ifstream f(ACaminho, std::ios::binary);
  if (!f) return std::nullopt;
  // An empty file gives an empty string, which differs from the nullopt of a failed open. Binary
  // mode keeps the line breaks as the file has them.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TDocumentoDFe::TDocumentoDFe(TZUReDFe& AComponente, const char* ASufixoArquivo)
    : FPComponente(AComponente), FSufixoArquivo(ASufixoArquivo) {}

TDocumentoDFe::~TDocumentoDFe() = default;

const std::string& TDocumentoDFe::XMLAssinado() {
  if (FXMLAssinado.empty()) Assinar();
  return FXMLAssinado;
}

std::string TDocumentoDFe::NumIDDoId(const std::string& AId, std::string_view APrefixo) {
  // Trimming comes first so that leading blanks cannot hide the prefix: with APrefixo "NFe", "
  // NFe35-12ab" becomes "3512AB". An Id without the prefix keeps all its letters and digits.
  std::string id = Trim(AId);
  if (StartsText(APrefixo, id)) id = id.substr(APrefixo.size());
  return UpperCase(OnlyAlphaNum(id));
}

void TDocumentoDFe::GuardarAlertas(const std::vector<std::string>& AAlertas) {
  FAlertas.clear();
  for (const auto& l : AAlertas) {
    if (!FAlertas.empty()) FAlertas += kQuebra;
    FAlertas += l;
  }
}

void TDocumentoDFe::SeguirChave(const std::string& AIdAnterior, const std::string& AIdAtual) {
  // The Ids only signal the change; the new name is built from NumID, so the model must hold the
  // new key by now. A name without a folder has an empty parent path and gets the document's dated
  // folder.
  if (!FNomeArq.empty() && AIdAtual != AIdAnterior)
    FNomeArq = CalcularNomeArquivoCompleto("", fs::path(FNomeArq).parent_path().string());
}

const std::string& TDocumentoDFe::FalhaValidacao(const std::string& APrefixo, long long ANumero,
                                                  const std::string& AMensagens) {
  // The alerts are read from FAlertas, so they must be stored before this call.
  FErroValidacao = APrefixo + std::to_string(ANumero) + kQuebra + FAlertas;
  FErroValidacaoCompleto = FErroValidacao + kQuebra + AMensagens;
  return FPComponente.Configuracoes().Geral().ExibirErroSchema() ? FErroValidacaoCompleto : FErroValidacao;
}

void TDocumentoDFe::GravarAssinado() {
  // A default name serves this save only and is not kept in FNomeArq.
  FPComponente.Gravar(FNomeArq.empty() ? CalcularNomeArquivoCompleto() : FNomeArq, FXMLAssinado);
}

std::string TDocumentoDFe::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) const {
  if (NomeArquivo.empty()) {
    const std::string id = NumID();
    if (id.empty()) Falhar("ID Inválido. Impossível Salvar XML");
    NomeArquivo = id + FSufixoArquivo;
  }
  if (!fs::path(NomeArquivo).parent_path().empty())
    PathArquivo.clear();
  else if (PathArquivo.empty())
    PathArquivo = IncluirSeparador(PastaDoDocumento());
  else
    PathArquivo = IncluirSeparador(Trim(PathArquivo));
  return PathArquivo + NomeArquivo;
}

bool TDocumentoDFe::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  if (FXMLOriginal.empty()) GerarXML();
  // The name is stored before the save, so FNomeArq keeps it even when Gravar returns false.
  FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return FPComponente.Gravar(FNomeArq, FXMLOriginal);
}

bool TDocumentoDFe::GravarStream(std::string& AStream) {
  if (FXMLOriginal.empty()) GerarXML();
  AStream = FXMLOriginal;
  return true;
}

void TDocumentoDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                                const std::vector<std::string>& sMensagem, bool EnviaPDF,
                                const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                                const std::vector<std::string>& sReplyTo, bool ManterPDFSalvo,
                                const std::vector<std::string>& sBCC) {
  // Checked before the text or the PDF is made, so a missing mail component leaves no PDF behind.
  if (!FPComponente.MAIL()) Falhar("Componente ZUReMail não associado");
  std::string xml;
  GravarStream(xml);
  const std::string pdf = EnviaPDF ? GerarPDFEmail() : std::string();
  EnviarEmailDocumento(FPComponente, sPara, sAssunto, sMensagem, sCC, Anexos, xml, NumID() + FSufixoArquivo, pdf,
                       ManterPDFSalvo, sReplyTo, sBCC);
}

}  // namespace tarvo
