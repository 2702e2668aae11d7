/*
 * Holds each MDF-e manifest as a model and as XML text, and keeps the two in step while it is
 * read, written, signed, validated and joined to its protocol. The text lives in the pair
 * FXMLOriginal and FXMLAssinado; the second stays empty until a signature has been made here or
 * has verified. Signing writes the model, signs the text and reads the signature back into the
 * model. Validation works on the stored text, so a manifest has to be read or written first. The
 * list at the end splits incoming XML into documents and hands them to the shared loading code.
 */
#include "mdfe/services/Manifestos.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/DocumentosXml.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/model/MDFeXmlReader.h"
#include "mdfe/model/MDFeXmlWriter.h"
#include "mdfe/services/ZUReMDFe.h"

namespace tarvo::mdfe {

namespace {
constexpr const char* kQuebra = "\r\n";
constexpr std::string_view kBOM = "\xEF\xBB\xBF";
}  // namespace

Manifesto::Manifesto(TManifestos& Collection)
    : TDocumentoDFe(Collection.ZUReMDFe(), "-mdfe.xml"), FCollection(Collection), FMDFe(std::make_unique<TMDFe>()) {
  // Writer and reader are bound to this one TMDFe for life, so the model may be changed in place
  // but its object must not be replaced. FMDFe is declared before both and is therefore destroyed
  // after them.
  FMDFeW = std::make_unique<TMDFeXmlWriter>(*FMDFe);
  FMDFeR = std::make_unique<TMDFeXmlReader>(FMDFe.get());
  FMDFe->ide.tpAmb = Configuracoes().WebServices().Ambiente();
  FMDFe->ide.verProc = "Tarvo";
}

// Defined here because the header only forward declares the model, the writer and the reader, and
// unique_ptr needs the complete types to delete them.
Manifesto::~Manifesto() = default;

TZUReMDFe& Manifesto::Componente() const { return FCollection.ZUReMDFe(); }
TConfiguracoesMDFe& Manifesto::Configuracoes() const { return FCollection.Configuracoes(); }
void Manifesto::Falhar(const std::string& AMensagem) const { throw EZUReMDFeException(AMensagem); }
std::string Manifesto::NumID() const { return NumIDDoId(FMDFe->infMDFe.Id, "MDFe"); }
bool Manifesto::Autorizado() const { return TZUReMDFe::cStatAutorizado(FMDFe->procMDFe.cStat); }

std::string Manifesto::PastaDoDocumento() const {
  TArquivosConfMDFe& a = Configuracoes().Arquivos();
  return a.GetPathMDFe(FMDFe->ide.dhEmi, FMDFe->emit.CNPJCPF, FMDFe->emit.IE);
}

// A missing MDFe element, a missing signature and an exception from the signer all end as false
// with the reason in Mensagem, so callers need no try block of their own.
bool Manifesto::AssinaturaConfere(const std::string& texto, std::string& Mensagem) const {
  const std::string documento = ExtrairElementoComNameSpace(texto, "MDFe", NAMESPACE_MDFE);
  if (documento.empty()) {
    Mensagem = "MDFe não encontrado no XML";
    return false;
  }
  if (!XmlEstaAssinado(documento)) {
    Mensagem = "Assinatura não encontrada no XML";
    return false;
  }
  try {
    return Componente().SSL().VerificarAssinatura(documento, Mensagem, "infMDFe");
  } catch (const std::exception& e) {
    Mensagem = e.what();
    return false;
  }
}

void Manifesto::GuardarTexto(std::string&& AValue, bool AAssinado) {
  // Text that does not declare UTF-8 is converted and the rest is moved in, so callers must treat
  // AValue as spent.
  FXMLOriginal = XmlDeclaraUTF8(AValue) ? std::move(AValue) : ConverterXmlParaUTF8(AValue);
  if (AAssinado)
    FXMLAssinado = FXMLOriginal;
  else
    FXMLAssinado.clear();
}

bool Manifesto::LerXML(const std::string& AXML) {
  // Stored as unsigned first, which drops the signed text of an earlier reading; FXMLAssinado is
  // filled again below only if the signature verifies. One that does not verify is no failure
  // here: the manifest is still read and the result is still true.
  GuardarTexto(ConverterXmlParaUTF8(AXML), false);
  FMDFeR->SetArquivo(FXMLOriginal);
  FMDFeR->LerXml();
  FMDFeR->SetArquivo(std::string());
  FLido = true;
  std::string mensagem;
  if (XmlEstaAssinado(FXMLOriginal) && AssinaturaConfere(FXMLOriginal, mensagem)) FXMLAssinado = FXMLOriginal;
  return true;
}

std::string Manifesto::GerarXML() {
  Gerar(EscritaDeEmissao(false));
  return FXMLOriginal;
}

void Manifesto::Gerar(bool AEmissao) {
  // Taken before the writing, so that SeguirChave gets the old Id beside the one the model holds
  // afterwards.
  const std::string idAnterior = FMDFe->infMDFe.Id;
  const TConfiguracoesMDFe& c = Configuracoes();
  AplicarOpcoesEscrita(FMDFeW->Opcoes(), c);
  FMDFeW->Opcoes().Emissao = AEmissao;
  FMDFeW->IdCSRT = c.RespTec().IdCSRT();
  FMDFeW->CSRT = c.RespTec().CSRT();
  FMDFeW->GerarXml();
  std::string texto = FMDFeW->Document().Xml();
  FMDFeW->Document().Clear();
  std::string mensagem;
  // Has to be settled before texto is moved away on the next line. A signature in the written text
  // counts only if it still verifies, since the model may have changed after it was made.
  const bool assinado = XmlEstaAssinado(texto) && AssinaturaConfere(texto, mensagem);
  GuardarTexto(std::move(texto), assinado);
  SeguirChave(idAnterior, FMDFe->infMDFe.Id);
  GuardarAlertas(FMDFeW->ListaDeAlertas);
}

void Manifesto::Assinar() {
  TZUReMDFe& dfe = Componente();
  // Runs before the model is touched, so an exception here leaves the signature, the QR code and
  // both texts as they were.
  if (Configuracoes().Geral().ValidarEmitenteCertificado()) dfe.SSL().ValidarCNPJCertificado(FMDFe->emit.CNPJCPF);
  // Written once for the key, which the QR code names; the QR code lies outside infMDFe and goes
  // in before the signature, so the second writing is what is signed.
  FMDFe->signature.Clear();
  FMDFe->qrCodMDFe.clear();
  Gerar(true);
  FMDFe->qrCodMDFe = dfe.GetURLQRCode(*FMDFe);
  Gerar(true);
  std::string assinado;
  try {
    assinado = dfe.SSL().Assinar(FXMLOriginal, "MDFe", "infMDFe", "", "", "", "", "");
  } catch (...) {
    // The model must not keep the QR code of a signing that failed; the exception itself goes on
    // to the caller.
    FMDFe->qrCodMDFe.clear();
    throw;
  }
  // Puts the new signature into the model as well, so that model and signed text describe the same
  // manifest.
  LerSignatureDoTexto(assinado, FMDFe->signature);
  GuardarTexto(std::move(assinado), true);
  const TArquivosConfMDFe& a = Configuracoes().Arquivos();
  if (a.Salvar() && !a.SalvarApenasMDFeProcessados()) GravarAssinado();
}

void Manifesto::Validar() {
  TZUReMDFe& dfe = Componente();
  const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  const TMDFe& d = *FMDFe;
  // The package of the manifest's own issue date, for the environment it goes to.
  const TLinhaCalendario& leiaute = dfe.LeiauteDoMDFe(d);
  const std::string pacote = dfe.PastaDoPacote(leiaute, "manifesto " + std::to_string(d.ide.nMDF));

  // infModal is skipped by the document's schema: its group is validated by its own.
  const std::string elemento = ElementoDoModal(d.ide.modal);
  const std::size_t ini = texto.find("<" + elemento + ">");
  const std::size_t fim = texto.find("</" + elemento + ">");
  std::string mensagens;
  bool valido = false;
  if (ini == std::string::npos || fim == std::string::npos) {
    mensagens = "Modal não encontrado no XML";
  } else {
    // The closing tag adds three characters to the name: for a four-letter element it is 4 + 3 = 7
    // long, and the namespace goes in at offset 5, right after "<" and the name. Cut out of its
    // parents, the group loses the namespace it inherited, so it has to declare it itself.
    std::string modal = texto.substr(ini, fim + elemento.size() + 3 - ini);
    modal.insert(elemento.size() + 1, " xmlns=\"" + std::string(NAMESPACE_MDFE) + "\"");
    const char* esquema = d.ide.modal == TModalMDFe::moAereo         ? "mdfeModalAereo"
                          : d.ide.modal == TModalMDFe::moAquaviario  ? "mdfeModalAquaviario"
                          : d.ide.modal == TModalMDFe::moFerroviario ? "mdfeModalFerroviario"
                                                                     : "mdfeModalRodoviario";
    valido = dfe.SSL().Validar("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + modal,
                               TZUReMDFe::ArquivoSchema(pacote, esquema), mensagens);
  }
  if (!valido)
    throw EZUReMDFeException(FalhaValidacao("Falha na validação do Modal do Manifesto: ", d.ide.nMDF, mensagens));

  const std::string documento = ExtrairElementoComNameSpace(texto, "MDFe", NAMESPACE_MDFE);
  mensagens.clear();
  // An empty extraction never reaches the validator; its message is set on the next line.
  valido = !documento.empty() && dfe.SSL().Validar(documento, TZUReMDFe::ArquivoSchema(pacote, "mdfe"), mensagens);
  if (documento.empty()) mensagens = "MDFe não encontrado no XML";
  if (!valido)
    throw EZUReMDFeException(FalhaValidacao("Falha na validação dos dados do Manifesto: ", d.ide.nMDF, mensagens));
}

bool Manifesto::VerificarAssinatura() {
  std::string mensagem;
  const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  if (AssinaturaConfere(texto, mensagem)) return true;
  FErroValidacao = "Falha na validação da assinatura do Manifesto: " + std::to_string(FMDFe->ide.nMDF) + kQuebra + mensagem;
  return false;
}

void Manifesto::GerarProcessado(const std::string& AProtocolo) {
  const std::string documento = ExtrairElementoComNameSpace(XMLAssinado(), "MDFe", NAMESPACE_MDFE);
  if (documento.empty()) throw EZUReMDFeException("Manifesto " + NumID() + " sem o XML assinado para o protocolo.");
  std::string proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mdfeProc xmlns=\"" + std::string(NAMESPACE_MDFE) +
                     "\" versao=\"3.00\">" + RemoverDeclaracaoXml(documento) + AProtocolo + "</mdfeProc>";
  // The envelope is read back: the model then holds the protocol as the authority gave it.
  const std::string assinado = FXMLAssinado;
  LerXML(proc);
  // LerXML has cleared FXMLAssinado or filled it with the whole envelope. The copy restores the
  // text held before, while FXMLOriginal keeps the mdfeProc.
  FXMLAssinado = assinado;
  const TArquivosConfMDFe& a = Configuracoes().Arquivos();
  if (a.Salvar()) GravarXML();
}

// ---------------------------------------------------------------------------------------------

TManifestos::TManifestos(TZUReDFe* AOwner) : TDocumentosDFe(AOwner, "TZUReMDFe") {}
TManifestos::~TManifestos() = default;

TConfiguracoesMDFe& TManifestos::Configuracoes() const { return ZUReMDFe().Configuracoes(); }

bool TManifestos::LoadFromFile(const std::string& CaminhoArquivo) {
  return CarregarDoArquivo(LerArquivo(CaminhoArquivo), CaminhoArquivo, false);
}

bool TManifestos::LoadFromString(const std::string& AXMLString, bool AGerar) {
  std::string_view texto = AXMLString;
  if (texto.starts_with(kBOM)) texto.remove_prefix(kBOM.size());
  // The declaration goes only after the conversion, which gets the text with its encoding still
  // declared.
  const std::string utf8 = RemoverDeclaracaoXml(ConverterXmlParaUTF8(texto));
  return CarregarDocumentos(SepararDocumentosXml(utf8, "MDFe", {"mdfeProc"}), AGerar, false);
}

}  // namespace tarvo::mdfe
