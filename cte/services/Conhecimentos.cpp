#include "cte/services/Conhecimentos.h"

#include <cmath>
#include <filesystem>
#include <string_view>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"
#include "cte/model/CTeXmlWriter.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/RegrasNegocioCTe.h"
#include "cte/services/ZUReCTe.h"
#include "cte/services/ZUReCTeDACTEClass.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/DocumentosXml.h"

namespace fs = std::filesystem;

namespace tarvo::cte {

namespace {

constexpr const char* kQuebra = "\r\n";
constexpr std::string_view kBOM = "\xEF\xBB\xBF";

// The element name of each modal schema, as it stands inside infModal.
const char* ElementoDoModal(TSchemaCTe s) {
  switch (s) {
    case TSchemaCTe::schcteModalRodoviario: return "rodo";
    case TSchemaCTe::schcteModalRodoviarioOS: return "rodoOS";
    case TSchemaCTe::schcteModalAereo: return "aereo";
    case TSchemaCTe::schcteModalAquaviario: return "aquav";
    case TSchemaCTe::schcteModalDutoviario: return "duto";
    case TSchemaCTe::schcteModalFerroviario: return "ferrov";
    case TSchemaCTe::schcteMultiModal: return "multimodal";
    default: return nullptr;
  }
}

// Removes every ' xmlns="<namespace>"' (any case) from the text.
std::string SemDeclaracaoNameSpace(std::string texto, const std::string& nameSpace) {
  const std::string alvo = UpperCase(" xmlns=\"" + nameSpace + "\"");
  std::string maiusculo = UpperCase(texto);
  for (std::size_t p = maiusculo.find(alvo); p != std::string::npos; p = maiusculo.find(alvo, p)) {
    texto.erase(p, alvo.size());
    maiusculo.erase(p, alvo.size());
  }
  return texto;
}

TLayOutCTe LayoutDoModelo(TModeloCTe m) {
  switch (m) {
    case TModeloCTe::moGTVe: return TLayOutCTe::LayCTeRecepcaoGTVe;
    case TModeloCTe::moCTeOS: return TLayOutCTe::LayCTeRecepcaoOS;
    case TModeloCTe::moCTeSimp: return TLayOutCTe::LayCTeRecepcaoSimp;
    default: return TLayOutCTe::LayCTeRecepcao;
  }
}

}  // namespace

TModeloCTe ModeloDoDocumento(const TCTe& c) {
  if (c.ide.tpCTe == TcteTipoCTe::tcCTeSimp || c.ide.tpCTe == TcteTipoCTe::tcSubstCTeSimpl)
    return TModeloCTe::moCTeSimp;
  bool ok = false;
  return StrToModeloCTe(ok, std::to_string(c.ide.modelo));
}

const char* RaizDoModelo(TModeloCTe m) {
  switch (m) {
    case TModeloCTe::moGTVe: return "GTVe";
    case TModeloCTe::moCTeOS: return "CTeOS";
    case TModeloCTe::moCTeSimp: return "CTeSimp";
    default: return "CTe";
  }
}

// ---------------------------------------------------------------------------------------------
// Conhecimento

Conhecimento::Conhecimento(TConhecimentos& Collection)
    : TDocumentoDFe(Collection.ZUReCTe(), "-cte.xml"), FCollection(Collection), FCTe(std::make_unique<TCTe>()) {
  FCTeW = std::make_unique<TCTeXmlWriter>(*FCTe);
  FCTeR = std::make_unique<TCTeXmlReader>(FCTe.get());

  const TConfiguracoesCTe& c = Configuracoes();
  TCTe& d = *FCTe;
  d.ide.tpCTe = TcteTipoCTe::tcNormal;
  d.ide.verProc = "ZUReCTe";
  d.ide.indGlobalizado = TIndicador::tiNao;
  d.infCTeNorm.infCteSub.indAlteraToma = TIndicador::tiNao;
  d.ide.modelo = std::stoi(ModeloCTeToStr(c.Geral().ModeloDF()));
  d.infCTe.versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  d.ide.tpAmb = c.WebServices().Ambiente();
  d.ide.tpEmis = c.Geral().FormaEmissao();
  if (const TZUReCTeDACTEClass* dacte = Componente().DACTE()) d.ide.tpImp = dacte->TipoDACTE();
}

Conhecimento::~Conhecimento() = default;

TZUReCTe& Conhecimento::Componente() const { return FCollection.ZUReCTe(); }
TConfiguracoesCTe& Conhecimento::Configuracoes() const { return FCollection.Configuracoes(); }

void Conhecimento::Falhar(const std::string& AMensagem) const { throw EZUReCTeException(AMensagem); }

std::string Conhecimento::ExtrairDocumento(const std::string& texto) const {
  return ExtrairElementoComNameSpace(texto, RaizDoModelo(ModeloDoDocumento(*FCTe)), NAMESPACE_CTE);
}

bool Conhecimento::AssinaturaConfere(const std::string& texto, std::string& Mensagem) const {
  const std::string raiz = RaizDoModelo(ModeloDoDocumento(*FCTe));
  const std::string documento = ExtrairElementoComNameSpace(texto, raiz, NAMESPACE_CTE);
  if (documento.empty()) {
    Mensagem = raiz + " não encontrada no XML";
    return false;
  }
  if (!XmlEstaAssinado(documento)) {
    Mensagem = "Assinatura não encontrada no XML";
    return false;
  }
  try {
    return Componente().SSL().VerificarAssinatura(documento, Mensagem, "infCte");
  } catch (const std::exception& e) {
    Mensagem = e.what();
    return false;
  }
}

void Conhecimento::GuardarTexto(std::string&& AValue, bool AAssinado) {
  FArvoreDoTexto = false;
  FXMLOriginal = XmlDeclaraUTF8(AValue) ? std::move(AValue) : ConverterXmlParaUTF8(AValue);
  if (AAssinado)
    FXMLAssinado = FXMLOriginal;
  else
    FXMLAssinado.clear();
}

void Conhecimento::SetXMLOriginal(const std::string& AValue) {
  std::string texto = ConverterXmlParaUTF8(AValue);
  // The word alone is no signature: a text whose signature does not verify (altered after
  // signing, or a bare template) must be signed again before it is sent.
  std::string mensagem;
  const bool assinado = XmlEstaAssinado(texto) && AssinaturaConfere(texto, mensagem);
  GuardarTexto(std::move(texto), assinado);
}

bool Conhecimento::Confirmado() const { return TZUReCTe::cStatConfirmado(FCTe->procCTe.cStat); }
bool Conhecimento::Processado() const { return TZUReCTe::cStatProcessado(FCTe->procCTe.cStat); }
bool Conhecimento::Cancelado() const { return TZUReCTe::cStatCancelado(FCTe->procCTe.cStat); }
int Conhecimento::cStat() const { return FCTe->procCTe.cStat; }
std::string Conhecimento::Msg() const { return FCTe->procCTe.xMotivo; }

std::string Conhecimento::NumID() const { return NumIDDoId(FCTe->infCTe.Id, "CTe"); }

bool Conhecimento::LerXML(const std::string& AXML) {
  GuardarTexto(ConverterXmlParaUTF8(AXML), false);
  FCTeR->SetArquivo(FXMLOriginal);
  FCTeR->LerXml();
  FCTeR->SetArquivo(std::string());
  FLido = true;
  // The model is known only now: the signature is checked against its own root.
  std::string mensagem;
  if (XmlEstaAssinado(FXMLOriginal) && AssinaturaConfere(FXMLOriginal, mensagem)) FXMLAssinado = FXMLOriginal;
  return true;
}

std::string Conhecimento::GerarXML() {
  Gerar(false, EscritaDeEmissao(false));
  return FXMLOriginal;
}

void Conhecimento::Gerar(bool ManterArvore, bool AEmissao) {
  const std::string idAnterior = FCTe->infCTe.Id;
  const TConfiguracoesCTe& c = Configuracoes();

  PrepararEscritor(*FCTeW, c, c.Arquivos());
  FCTeW->Opcoes().Emissao = AEmissao;

  FCTeW->GerarXml();
  std::string texto = FCTeW->Document().Xml();
  if (!ManterArvore) FCTeW->Document().Clear();
  // A text written from a signed model carries the signature the model holds; it is the
  // signed text only while that signature still covers what was written.
  std::string mensagem;
  const bool assinado = XmlEstaAssinado(texto) && AssinaturaConfere(texto, mensagem);
  GuardarTexto(std::move(texto), assinado);

  SeguirChave(idAnterior, FCTe->infCTe.Id);
  GuardarAlertas(FCTeW->ListaDeAlertas);
}

void Conhecimento::Assinar() {
  TZUReCTe& dfe = Componente();
  // The issuer check stands whatever before-signing hook is set: a hook must not let a
  // document go out signed by another company's certificate. Signing for another company is
  // the setting's to allow, as for the NF-e.
  if (Configuracoes().Geral().ValidarEmitenteCertificado()) dfe.SSL().ValidarCNPJCertificado(FCTe->emit.CNPJ);

  // The document is written without its old signature, which the signer replaces, and without
  // its old QR code, which names the key this writing may change.
  FCTe->signature.Clear();
  FCTe->infCTeSupl.qrCodCTe.clear();
  Gerar(true, true);

  // The supplement lies outside infCte, between it and the signature, where the writer puts
  // it: it goes into the written tree and text before they are signed, and the signed tree is
  // then the document, kept for its validation.
  FCTe->infCTeSupl.qrCodCTe = dfe.GetURLQRCode(*FCTe);
  static constexpr std::string_view kFimInf = "</infCte>";
  const std::size_t fimInf = FXMLOriginal.find(kFimInf);
  const std::size_t lugar = fimInf == std::string::npos ? fimInf : fimInf + kFimInf.size();
  std::string supl;
  if (lugar != std::string::npos && FXMLOriginal.compare(lugar, 2, "</") == 0) supl = FCTeW->AnexarInfCTeSupl();
  std::string texto;
  if (supl.empty()) {
    texto = FXMLOriginal;
  } else {
    texto.reserve(FXMLOriginal.size() + supl.size());
    texto.append(FXMLOriginal, 0, lugar).append(supl).append(FXMLOriginal, lugar);
  }

  // Each document is signed under the root of its own model, whatever model the component is
  // set for. A failure leaves the document as written, unsigned and without its QR code.
  bool arvoreAssinada = false;
  std::string assinado;
  try {
    assinado = dfe.SSL().AssinarArvore(FCTeW->Document().XmlDoc(), texto, RaizDoModelo(ModeloDoDocumento(*FCTe)),
                                       "infCte", arvoreAssinada);
  } catch (...) {
    FCTe->infCTeSupl.qrCodCTe.clear();
    FCTeW->Document().Clear();
    throw;
  }
  if (!arvoreAssinada) FCTeW->Document().Clear();
  LerSignatureDoTexto(assinado, FCTe->signature);

  if (!supl.empty() && assinado.compare(lugar, supl.size(), supl) == 0 &&
      assinado.compare(lugar + supl.size(), 10, "<Signature") == 0) {
    // The signer drops the line break the writer ends its text with.
    const std::size_t fimEscrito = texto.find_last_of('>');
    const std::size_t fimAssinado = assinado.find_last_of('>');
    if (fimEscrito != std::string::npos && fimAssinado != std::string::npos)
      assinado.replace(fimAssinado + 1, std::string::npos, texto, fimEscrito + 1);
    GuardarTexto(std::move(assinado), true);
    FArvoreDoTexto = arvoreAssinada;
  } else {
    // A supplement with an alert, a text not laid out as the writer lays it, or one a
    // before-signing hook replaced: the text written again carries the supplement and keeps
    // the signature read back, which must still verify.
    GuardarTexto(std::move(assinado), true);
    Gerar(false, true);
    if (FXMLAssinado.empty())
      throw EZUReCTeException("A assinatura do documento " + NumID() + " não confere depois de gerado novamente.");
  }

  const TArquivosConfCTe& a = Configuracoes().Arquivos();
  if (a.Salvar() && !a.SalvarApenasCTeProcessados()) GravarAssinado();
}

void Conhecimento::Validar() {
  TZUReCTe& dfe = Componente();
  const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  const TCTe& d = *FCTe;
  const TModeloCTe modelo = ModeloDoDocumento(d);
  const std::string raiz = RaizDoModelo(modelo);
  // The package of the CT-e's own issue date, for the environment it goes to.
  const TLinhaCalendario& leiaute = dfe.LeiauteDoCTe(d);
  const std::string pacote = dfe.PastaDoPacote(leiaute, "conhecimento " + std::to_string(d.ide.nCT));

  const bool temModal = (d.ide.tpCTe == TcteTipoCTe::tcNormal || d.ide.tpCTe == TcteTipoCTe::tcSubstituto ||
                         d.ide.tpCTe == TcteTipoCTe::tcCTeSimp || d.ide.tpCTe == TcteTipoCTe::tcSubstCTeSimpl) &&
                        (d.ide.modelo == 57 || (d.ide.modelo == 67 && d.ide.modal == TModal::mdRodoviario &&
                                                d.ide.tpServ != TcteTipoServico::tsTranspValores));
  if (temModal) {
    const TSchemaCTe schemaModal = TZUReCTe::IdentificaSchemaModal(texto);
    const char* elemento = ElementoDoModal(schemaModal);
    std::string mensagens;
    bool valido = false;
    if (!elemento) {
      mensagens = "Modal não encontrado no XML";
    } else {
      const std::string modal =
          SemDeclaracaoNameSpace(Trim(RetornarConteudoEntre(texto, "<infModal", "</infModal>")), NAMESPACE_CTE);
      const std::string tag = elemento;
      const std::string conteudo = Trim(RetornarConteudoEntre(modal, "<" + tag + ">", "</" + tag + ">"));
      const std::string xmlModal = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><" + tag + " xmlns=\"" +
                                   NAMESPACE_CTE + "\">" + conteudo + "</" + tag + ">";
      valido = dfe.SSL().Validar(xmlModal, dfe.GerarNomeArqSchemaModal(texto, d.infCTe.versao, pacote), mensagens);
    }
    if (!valido)
      throw EZUReCTeException(FalhaValidacao("Falha na validação do Modal do Conhecimento: ", d.ide.nCT, mensagens));
  }

  std::string mensagens;
  bool valido = false;
  const std::string esquema = dfe.GerarNomeArqSchema(LayoutDoModelo(modelo), d.infCTe.versao, pacote);
  if (FArvoreDoTexto) {
    // The tree signed is this text's document: no second parse.
    valido = dfe.SSL().ValidarArvore(FCTeW->Document().XmlDoc(), FXMLAssinado, esquema, mensagens);
  } else {
    const std::string documento = ExtrairDocumento(texto);
    if (documento.empty())
      mensagens = raiz + " não encontrada no XML";
    else
      valido = dfe.SSL().Validar(documento, esquema, mensagens);
  }
  if (!valido)
    throw EZUReCTeException(FalhaValidacao("Falha na validação dos dados do Conhecimento: ", d.ide.nCT, mensagens));
}

bool Conhecimento::VerificarAssinatura() {
  std::string mensagem;
  const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  if (AssinaturaConfere(texto, mensagem)) return true;
  FErroValidacao =
      "Falha na validação da assinatura do Conhecimento: " + std::to_string(FCTe->ide.nCT) + kQuebra + mensagem;
  return false;
}

double Conhecimento::ValorTotalDoDFeEsperado(const TCTe& ACTe, const TRegrasLeiaute& ARegras) {
  return TCTeRegrasNegocio::ValorTotalDoDFeEsperado(ACTe, ARegras);
}

bool Conhecimento::ValidarRegrasdeNegocios() {
  const TConfiguracoesCTe& c = Configuracoes();
  const TCTe& d = *FCTe;
  std::string erros;
  auto regra = [&](bool quebrada, const char* mensagem) {
    if (quebrada) erros += std::string(mensagem) + kQuebra;
  };

  // The key's fields, positions 1–43 of the key (the check digit is the key reader's).
  const std::string chave = NumID();
  const std::string esperada = GerarChaveAcesso(d.ide.cUF, d.ide.dhEmi, d.emit.CNPJ, d.ide.serie, d.ide.nCT,
                                                std::stoi(TpEmisToStr(d.ide.tpEmis)), d.ide.cCT, d.ide.modelo);
  regra(chave.size() < 43 || esperada.size() < 43 || chave.compare(0, 43, esperada, 0, 43) != 0,
        "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes");
  regra(!ValidarCodigoDFe(d.ide.cCT, d.ide.nCT, 8), "897-Rejeição: Código numérico em formato inválido ");
  regra(c.WebServices().Ambiente() != d.ide.tpAmb,
        "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente do CT-e difere do "
        "ambiente do Web Service)");
  regra(d.ide.serie > 889, "503-Rejeição: Série utilizada fora da faixa permitida no Web Service (0-889)");
  regra(std::to_string(d.emit.enderEmit.cMun).substr(0, 2) != std::to_string(c.WebServices().UFCodigo()),
        "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");
  // The rules of the tax reform's notes, by the row of the CT-e's own issue date.
  try {
    const TRegrasLeiaute& r = Componente().LeiauteDoCTe(d).Regras;
    TCTeRegrasNegocio regras(d, ModeloDoDocumento(d), r);
    const TDateTime agora = DataHoraAtualTimeZone(c.WebServices().TimeZoneConf(), c.WebServices().UF());
    if (!regras.Validar(agora)) erros += regras.Erros() + kQuebra;
  } catch (const std::exception& e) {
    erros += std::string(e.what()) + kQuebra;
  }

  FErroRegrasdeNegocios.clear();
  if (erros.empty()) return true;
  FErroRegrasdeNegocios =
      "Erro(s) nas Regras de negócios do Conhecimento: " + std::to_string(d.ide.nCT) + kQuebra + erros;
  return false;
}

std::string Conhecimento::PastaDoDocumento() const {
  TArquivosConfCTe& a = Configuracoes().Arquivos();
  const TDateTime data = a.EmissaoPathCTe() ? FCTe->ide.dhEmi : Now();
  return a.GetPathCTe(data, FCTe->emit.CNPJ, FCTe->emit.IE, 0);
}

namespace {

TZUReCTeDACTEClass& DACTEObrigatorio(TZUReCTe& dfe) {
  if (!dfe.DACTE()) throw EZUReCTeException("Componente DACTE não associado.");
  return *dfe.DACTE();
}

}  // namespace

void Conhecimento::Imprimir() { DACTEObrigatorio(Componente()).ImprimirDACTe(FCTe.get()); }
void Conhecimento::ImprimirPDF() { DACTEObrigatorio(Componente()).ImprimirDACTePDF(FCTe.get()); }
bool Conhecimento::ImprimirPDF(std::string& AStream) {
  TZUReCTeDACTEClass& d = DACTEObrigatorio(Componente());
  AStream.clear();
  d.ImprimirDACTePDF(AStream, FCTe.get());
  return true;
}

std::string Conhecimento::GerarPDFEmail() {
  TZUReCTeDACTEClass* dacte = Componente().DACTE();
  if (!dacte) return {};
  dacte->ImprimirDACTePDF(FCTe.get());
  return dacte->ArquivoPDF();
}

// ---------------------------------------------------------------------------------------------
// TConhecimentos

TConhecimentos::TConhecimentos(TZUReDFe* AOwner) : TDocumentosDFe(AOwner, "TZUReCTe") {}

TConhecimentos::~TConhecimentos() = default;

TConfiguracoesCTe& TConhecimentos::Configuracoes() const { return FComponente->Configuracoes(); }

// Erros holds this call's messages only.
bool TConhecimentos::VerificarAssinatura(std::string& Erros) {
  Erros.clear();
  return VerificarAssinaturas(Erros, "Nenhum CTe carregado");
}

bool TConhecimentos::ValidarRegrasdeNegocios(std::string& Erros) {
  Erros.clear();
  return ValidarRegrasDosDocumentos(Erros, false);
}

bool TConhecimentos::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarCTe) {
  return CarregarDoArquivo(LerArquivo(CaminhoArquivo), CaminhoArquivo, AGerarCTe);
}

bool TConhecimentos::LoadFromString(const std::string& AXMLString, bool AGerarCTe) {
  std::string_view texto = AXMLString;
  if (texto.starts_with(kBOM)) texto.remove_prefix(kBOM.size());
  // Text of another code page is taken to UTF-8 once, for every document in it.
  const std::string utf8 = RemoverDeclaracaoXml(ConverterXmlParaUTF8(texto));

  struct TForma {
    const char* Fecha;
    const char* Documento;
    std::vector<std::string> Envelopes;
  };
  static const TForma kFormas[] = {
      {"</CTeOS>", "CTeOS", {"cteOSProc", "procCTeOS"}},
      {"</GTVe>", "GTVe", {"GTVeProc", "procGTVe"}},
      {"</CTeSimp>", "CTeSimp", {"cteSimpProc", "procCTeSimp"}},
      {"</CTe>", "CTe", {"cteProc", "procCTe"}},
  };
  const TForma* forma = &kFormas[3];
  for (const TForma& f : kFormas)
    if (utf8.find(f.Fecha) != std::string::npos) {
      forma = &f;
      break;
    }

  // The documents before one that fails to read stay; the one that failed is no document.
  CarregarDocumentos(SepararDocumentosXml(utf8, forma->Documento, forma->Envelopes), AGerarCTe, false);
  return Count() > 0;
}

bool TConhecimentos::GravarXML(const std::string& APathNomeArquivo) {
  const std::string pasta = APathNomeArquivo.empty() ? std::string() : fs::path(APathNomeArquivo).parent_path().string();
  // The documents are flushed together: at once, each folder once.
  TGravacoesJuntas gravacoes;
  const bool ok = GravarDocumentos("", pasta);
  for (const std::string& falha : gravacoes.Concluir())
    if (!falha.empty()) throw EZUReCTeException("Não foi possível gravar o arquivo: " + falha);
  return ok;
}

void TConhecimentos::Imprimir() { DACTEObrigatorio(*FComponente).ImprimirDACTe(nullptr); }
void TConhecimentos::ImprimirPDF() { DACTEObrigatorio(*FComponente).ImprimirDACTePDF(nullptr); }
void TConhecimentos::ImprimirPDF(std::string& AStream) { DACTEObrigatorio(*FComponente).ImprimirDACTePDF(AStream, nullptr); }

}  // namespace tarvo::cte
