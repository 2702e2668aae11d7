#include "nfe/services/NotasFiscais.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DadosCertificado.h"
#include "dfe/xml/DocumentosXml.h"
#include "dfe/xml/FormaDoEscritor.h"
#include "dfe/xml/Leitor.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeXmlReader.h"
#include "nfe/model/NFeXmlWriter.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RegrasNegocioNFe.h"
#include "nfe/services/ZUReDFeDANFeReport.h"

namespace fs = std::filesystem;

namespace tarvo::nfe {

namespace {

constexpr const char* kQuebra = "\r\n";
constexpr std::string_view kBOM = "\xEF\xBB\xBF";

TdfeModeloDF ModeloDaNota(const TNFe& n) { return n.Ide.modelo == 65 ? TdfeModeloDF::moNFCe : TdfeModeloDF::moNFe; }

std::atomic<std::uint64_t> gAssinadasComoLidas{0};
std::atomic<std::uint64_t> gAssinadasComoGeradas{0};
std::atomic<std::uint64_t> gAssinadasRegeneradas{0};

// The elements of an unsigned note that the writer gives more than one attribute, in its order.
constexpr std::string_view kAtributosDaNota = "infNFe Id versao";

bool EmBranco(std::string_view s) {
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

}  // namespace

TContagemAssinaturasNFe ContagemAssinaturasNFe() {
  return {gAssinadasComoLidas.load(), gAssinadasComoGeradas.load(), gAssinadasRegeneradas.load()};
}

// ---------------------------------------------------------------------------------------------
// NotaFiscal

// What a generated text was written from: the model as the writer left it (with the key and
// the substitutions it wrote back) and the writer's settings. The writer makes the same text
// again from the same model under the same settings, so while both hold the text is the note's.
struct NotaFiscal::TTextoGerado {
  TNFe Modelo;
  TNFeXmlWriterOptions Opcoes;
  int IdCSRT = 0;
  std::string CSRT;
  TTimeZoneConf Fuso;
};

// What a text in the writer's form was read into: the model as the reader left it, and whether
// the text is plain ASCII (what a writer that replaces accented letters leaves as it is).
struct NotaFiscal::TTextoLido {
  TNFe Modelo;
  bool SoAscii = false;
};

NotaFiscal::NotaFiscal(TNotasFiscais& Collection)
    : TDocumentoDFe(Collection.RAVuZEv(), "-nfe.xml"), FCollection(Collection), FNFe(std::make_unique<TNFe>()) {
  FNFeW = std::make_unique<TNFeXmlWriter>(*FNFe);
  FNFeR = std::make_unique<TNFeXmlReader>(FNFe.get());

  const TConfiguracoesNFe& c = Configuracoes();
  TNFe& n = *FNFe;
  n.Ide.tpNF = TTipoNFe::tnSaida;
  n.Ide.indPag = TdfeIndicadorPagamento::ipVista;
  n.Ide.verProc = "RAVuZEv";
  n.Emit.EnderEmit.xPais = "BRASIL";
  n.Emit.EnderEmit.cPais = 1058;
  n.Emit.EnderEmit.nro = "SEM NUMERO";
  n.Dest.EnderDest.xPais = "BRASIL";
  n.Dest.EnderDest.cPais = 1058;
  n.Ide.modelo = c.Geral().ModeloDFCodigo();
  n.infNFe.Versao = VersaoDFToDbl(c.Geral().VersaoDF());
  n.Ide.tpAmb = c.WebServices().Ambiente();
  n.Ide.tpEmis = c.Geral().FormaEmissao();
  if (const TZUReDFeDANFeReport* danfe = Componente().DANFE()) n.Ide.tpImp = danfe->TipoDANFE();
}

NotaFiscal::~NotaFiscal() = default;

TRAVuZEv& NotaFiscal::Componente() const { return FCollection.RAVuZEv(); }
TConfiguracoesNFe& NotaFiscal::Configuracoes() const { return FCollection.Configuracoes(); }

void NotaFiscal::Falhar(const std::string& AMensagem) const { throw ERAVuZEvException(AMensagem); }

void NotaFiscal::SetXMLOriginal(const std::string& AValue) {
  // The converted text declares UTF-8, and is kept as it is.
  GuardarXMLOriginal(ConverterXmlParaUTF8(AValue));
  FTextoAssinadoLido = !FXMLAssinado.empty();
}

void NotaFiscal::GuardarXMLOriginal(std::string&& AValue) {
  FArvoreDoTexto = false;
  FArvoreDoLeitor = false;
  FTextoGerado.reset();
  FTextoLido.reset();
  FEsquemaValidado.clear();
  FTextoValidado.clear();
  if (!XmlDeclaraUTF8(AValue)) {
    SetXMLOriginal(AValue);
    return;
  }
  FXMLOriginal = std::move(AValue);  // what ConverterXmlParaUTF8 would give: the text as it is
  if (XmlEstaAssinado(FXMLOriginal))
    FXMLAssinado = FXMLOriginal;
  else
    FXMLAssinado.clear();
}

void NotaFiscal::SetXMLAssinado(const std::string& AValue) {
  FXMLAssinado = AValue;
  FEsquemaValidado.clear();
  FTextoValidado.clear();
}

void NotaFiscal::Assumir(NotaFiscal& outra) {
  if (&outra == this) return;
  // The writer and the reader hold the model they were made for: the three go together.
  std::swap(FNFe, outra.FNFe);
  std::swap(FNFeW, outra.FNFeW);
  std::swap(FNFeR, outra.FNFeR);
  std::swap(FTextoAssinadoLido, outra.FTextoAssinadoLido);
  std::swap(FNomeArq, outra.FNomeArq);
  std::swap(FXMLOriginal, outra.FXMLOriginal);
  std::swap(FXMLAssinado, outra.FXMLAssinado);
  std::swap(FAlertas, outra.FAlertas);
  std::swap(FErroValidacao, outra.FErroValidacao);
  std::swap(FErroValidacaoCompleto, outra.FErroValidacaoCompleto);
  std::swap(FErroRegrasdeNegocios, outra.FErroRegrasdeNegocios);
  std::swap(FArvoreDoTexto, outra.FArvoreDoTexto);
  std::swap(FLido, outra.FLido);
  std::swap(FTextoGerado, outra.FTextoGerado);
  std::swap(FTextoLido, outra.FTextoLido);
  std::swap(FArvoreDoLeitor, outra.FArvoreDoLeitor);
  std::swap(FEsquemaValidado, outra.FEsquemaValidado);
  std::swap(FTextoValidado, outra.FTextoValidado);
}

bool NotaFiscal::Confirmada() const { return TRAVuZEv::CstatConfirmada(FNFe->procNFe.cStat); }
bool NotaFiscal::Processada() const { return TRAVuZEv::CstatProcessado(FNFe->procNFe.cStat); }
bool NotaFiscal::Cancelada() const { return TRAVuZEv::CstatCancelada(FNFe->procNFe.cStat); }
int NotaFiscal::cStat() const { return FNFe->procNFe.cStat; }
std::string NotaFiscal::Msg() const { return FNFe->procNFe.xMotivo; }

std::string NotaFiscal::NumID() const { return NumIDDoId(FNFe->infNFe.ID, "NFe"); }

std::string NotaFiscal::GerarXML() {
  // A note read signed (received, or stored authorised) is its own text: written again it
  // would not be what its signature covers (numbers come back with the layout's decimals).
  if (!FTextoAssinadoLido) Gerar(true, EscritaDeEmissao(false));
  return FXMLOriginal;
}

void NotaFiscal::ConfigurarEscritor(bool AEmissao) {
  const TConfiguracoesNFe& c = Configuracoes();
  PrepararEscritor(*FNFeW, c, c.Arquivos());
  TNFeXmlWriterOptions& o = FNFeW->Opcoes();
  o.Emissao = AEmissao;
  o.CamposFatObrigatorios = c.Geral().CamposFatObrigatorios();
  o.ForcarGerarTagRejeicao938 = c.Geral().ForcarGerarTagRejeicao938();
  o.ForcarGerarTagRejeicao906 = c.Geral().ForcarGerarTagRejeicao906();
}

void NotaFiscal::Gerar(bool AGuardarModelo, bool AEmissao) {
  const std::string idAnterior = FNFe->infNFe.ID;
  ConfigurarEscritor(AEmissao);
  // The writer empties its tree first: should it fail, the tree is no longer the text's.
  FArvoreDoTexto = false;
  FTextoGerado.reset();
  // The reader's tree, kept for a text signed as read, is no longer the text's.
  if (FArvoreDoLeitor || FTextoLido) FNFeR->Document()->Clear();
  FArvoreDoLeitor = false;
  FTextoLido.reset();
  FNFeW->GerarXml();
  GuardarXMLOriginal(FNFeW->Document().Xml());
  // The writer's tree stays with the note: signing and validation take it instead of reading
  // the text again.
  FArvoreDoTexto = true;
  if (AGuardarModelo)
    FTextoGerado.reset(new TTextoGerado{*FNFe, FNFeW->Opcoes(), FNFeW->IdCSRT, FNFeW->CSRT, TimeZoneConf()});

  SeguirChave(idAnterior, FNFe->infNFe.ID);
  GuardarAlertas(FNFeW->ListaDeAlertas);
}

bool NotaFiscal::TextoGeradoAtual() {
  // A signed text (the model held a signature) is written again, and its signature replaced.
  if (!FTextoGerado || !FArvoreDoTexto || !FXMLAssinado.empty()) return false;
  ConfigurarEscritor(true);
  const TTextoGerado& g = *FTextoGerado;
  return FNFeW->Opcoes() == g.Opcoes && FNFeW->IdCSRT == g.IdCSRT && FNFeW->CSRT == g.CSRT &&
         TimeZoneConf() == g.Fuso && *FNFe == g.Modelo;
}

bool NotaFiscal::LerXML(const std::string& AXML) {
  SetXMLOriginal(AXML);
  return LerXMLOriginal();
}

bool NotaFiscal::LerXML(std::string&& AXML) {
  GuardarXMLOriginal(std::move(AXML));
  FTextoAssinadoLido = !FXMLAssinado.empty();
  return LerXMLOriginal();
}

bool NotaFiscal::LerXMLOriginal() {
  // The reader fills the model without emptying it: a note read again must not keep the items
  // and groups of the previous text.
  *FNFe = TNFe();
  // The reader parses the note's own text, lent to it for the read.
  FNFeR->SetArquivo(std::move(FXMLOriginal));
  try {
    FNFeR->LerXml();
  } catch (...) {
    FXMLOriginal = FNFeR->TomarArquivo();
    throw;
  }
  FXMLOriginal = FNFeR->TomarArquivo();
  FLido = true;
  FNFeW->Document().Clear();
  // The reader's tree is kept only for an unsigned text of the writer's form, which signing may
  // take as it stands; the model is kept beside it to tell whether anything changed it since.
  bool soAscii = false;
  if (FXMLAssinado.empty() &&
      DocumentoNaFormaDoEscritor(FNFeR->Document()->XmlDoc(), "NFe", NAMESPACE_NFE, kAtributosDaNota, soAscii))
    FTextoLido.reset(new TTextoLido{*FNFe, soAscii});
  else
    FNFeR->Document()->Clear();
  return true;
}

_xmlDoc* NotaFiscal::ArvoreDoTexto() const {
  return FArvoreDoLeitor ? FNFeR->Document()->XmlDoc() : FNFeW->Document().XmlDoc();
}

bool NotaFiscal::TextoLidoServe() {
  if (!FTextoLido || !FXMLAssinado.empty()) return false;
  TNFe& n = *FNFe;
  // Only the NF-e of the current layout: an NFC-e is written again for its supplement after
  // signing, and an older layout's writer writes back what the text did not say.
  if (n.Ide.modelo != 55 || n.infNFe.Versao < 4 - 1e-6 || !n.infNFeSupl.qrCode.empty() ||
      !n.signature.SignatureValue.empty())
    return false;
  if (!(n == FTextoLido->Modelo)) return false;
  ConfigurarEscritor(true);
  const TNFeXmlWriterOptions& o = FNFeW->Opcoes();
  if (o.SomenteValidar || o.ForcarGerarTagRejeicao938 != TForcarGeracaoTag::fgtNunca ||
      o.ForcarGerarTagRejeicao906 != TForcarGeracaoTag::fgtNunca)
    return false;
  if (o.RetirarAcentos && !FTextoLido->SoAscii) return false;
  // The key and its check digit, as the writer computes them.
  const std::string documento = Trim(n.Avulsa.CNPJ).empty() ? n.Emit.CNPJCPF : n.Avulsa.CNPJ;
  const std::string chave =
      GerarChaveAcesso(n.Ide.cUF, n.Ide.dEmi, documento, n.Ide.serie, n.Ide.nNF,
                       StrToIntDef(TpEmisToStr(n.Ide.tpEmis), 0), n.Ide.cNF, n.Ide.modelo);
  if (n.Ide.cNF <= 0 || n.infNFe.ID != "NFe" + chave || n.Ide.cDV != ExtrairDigitoChaveAcesso(n.infNFe.ID) ||
      n.Ide.cNF != ExtrairCodigoChaveAcesso(n.infNFe.ID))
    return false;
  // The CSRT of the configuration: its hash of this key must be the note's already.
  if (FNFeW->IdCSRT != 0 && !FNFeW->CSRT.empty() &&
      (n.infRespTec.idCSRT != FNFeW->IdCSRT || n.infRespTec.hashCSRT != CalcularHashCSRT(FNFeW->CSRT, chave)))
    return false;
  // An address abroad is written with the writer's municipality and state of the exterior.
  for (int cPais : {n.Emit.EnderEmit.cPais, n.Dest.EnderDest.cPais, n.Retirada.cPais, n.Entrega.cPais})
    if (cPais != 0 && cPais != kCodigoPaisBrasil) return false;
  // In homologation the recipient's name is the homologation one: put in the text where it is not.
  if (n.Ide.tpAmb == TZUReTipoAmbiente::taHomologacao && n.Dest.xNome != kNFeDestinatarioHomologacao) {
    if (!SubstituirTextoDoElemento(FNFeR->Document()->XmlDoc(), FXMLOriginal, "dest", "xNome",
                                   kNFeDestinatarioHomologacao))
      return false;
    n.Dest.xNome = kNFeDestinatarioHomologacao;
  }
  return true;
}

void NotaFiscal::LerAssinatura(const std::string& assinado) { LerSignatureDoTexto(assinado, FNFe->signature); }

void NotaFiscal::Assinar() {
  TRAVuZEv& dfe = Componente();
  // A before-signing hook does not stand for the check: only the setting turns it off.
  if (Configuracoes().Geral().ValidarEmitenteCertificado()) dfe.SSL().ValidarCNPJCertificado(FNFe->Emit.CNPJCPF);
  // The NFC-e has two modes of issue: the normal one and its own off-line contingency. Any
  // other (the NF-e's virtual contingencies, EPEC, FS-DA) is refused by the authority, so it is
  // refused here, before a key of that mode is signed.
  const TZUReTipoEmissao tpEmis = FNFe->Ide.tpEmis;
  if (FNFe->Ide.modelo == 65 && tpEmis != TZUReTipoEmissao::teNormal && tpEmis != TZUReTipoEmissao::teOffLine)
    Falhar("NFC-e " + std::to_string(FNFe->Ide.nNF) + " com tipo de emissão " + TpEmisToStr(tpEmis) +
           ", que a NFC-e não tem: a NFC-e é emitida em emissão normal (1) ou em contingência off-line (9).");

  // The generated text is UTF-8 with its declaration already (SetXMLOriginal). Signing again
  // is asked for: the note is written from its model, unless its text is what the writer
  // made of that model already (GerarXML, or a load that generates, just before).
  // A text read in the writer's form is signed as it stands (its tree the reader's) when it is
  // what the writer would make of the model now; it is kept only if it proves valid against its
  // schema, else the note is written again and that is signed, as any other.
  FTextoAssinadoLido = false;
  bool comoLido = false;
  if (TextoGeradoAtual()) {
    ++gAssinadasComoGeradas;
  } else if (TextoLidoServe()) {
    comoLido = true;
  } else {
    TMedirEtapa medida(TEtapaMedida::emGeracao);
    Gerar(false, true);
    ++gAssinadasRegeneradas;
  }
  const auto assinar = [&](bool leitor) {
    bool arvoreAssinada = false;
    std::string assinado = dfe.SSL().AssinarArvore(leitor ? FNFeR->Document()->XmlDoc() : FNFeW->Document().XmlDoc(),
                                                   FXMLOriginal, "NFe", "infNFe", arvoreAssinada);
    // Both texts become the signed one, which holds its signature: it is not searched for it.
    if (XmlDeclaraUTF8(assinado)) {
      FXMLOriginal = std::move(assinado);
      FEsquemaValidado.clear();
      FTextoValidado.clear();
    } else {
      GuardarXMLOriginal(std::move(assinado));
    }
    FTextoGerado.reset();
    FTextoLido.reset();
    FArvoreDoTexto = arvoreAssinada;
    FArvoreDoLeitor = leitor && arvoreAssinada;
    FXMLAssinado = FXMLOriginal;
  };
  assinar(comoLido);
  if (comoLido) {
    std::string esquema, mensagens;
    bool valido = false;
    try {
      TMedirEtapa medida(TEtapaMedida::emValidacao);
      esquema = EsquemaDaNota();
      valido = !TextoEhElementoComNameSpace(FXMLAssinado, "NFe")
                   ? false
                   : FArvoreDoLeitor ? dfe.SSL().ValidarArvore(ArvoreDoTexto(), FXMLAssinado, esquema, mensagens)
                               : dfe.SSL().Validar(FXMLAssinado, esquema, mensagens);
    } catch (const std::exception&) {
      // A layout out of the calendar: Validar says so, whichever text it is given.
      valido = true;
      esquema.clear();
    }
    if (valido) {
      ++gAssinadasComoLidas;
      FEsquemaValidado = esquema;
      if (!esquema.empty()) FTextoValidado = FXMLAssinado;
    } else {
      {
        TMedirEtapa medida(TEtapaMedida::emGeracao);
        Gerar(false, true);
      }
      ++gAssinadasRegeneradas;
      assinar(false);
    }
  }
  LerAssinatura(FXMLAssinado);

  if (FNFe->Ide.modelo == 65) {
    FNFe->infNFeSupl.qrCode = dfe.GetURLQRCode(*FNFe);
    if (FNFe->infNFe.Versao >= 4)
      FNFe->infNFeSupl.urlChave = dfe.GetURLConsultaNFCe(FNFe->Ide.cUF, FNFe->Ide.tpAmb, FNFe->infNFe.Versao);
    // The supplement lies outside infNFe: the regenerated note keeps the signature read back.
    Gerar(false, true);
    FXMLAssinado = FXMLOriginal;
  }

  const TArquivosConfNFe& a = Configuracoes().Arquivos();
  if (a.Salvar() && !a.SalvarApenasNFeProcessadas()) GravarAssinado();
}

std::string NotaFiscal::ExtrairNFe(const std::string& texto) const {
  return ExtrairElementoComNameSpace(texto, "NFe", Componente().GetNameSpaceURI());
}

std::string NotaFiscal::EsquemaDaNota() {
  bool ok = false;
  const TdfeVersaoDF versao = DblToVersaoDF(ok, FNFe->infNFe.Versao);
  const TLayOut layout = TRAVuZEv::EhAutorizacao(versao, ModeloDaNota(*FNFe), FNFe->Ide.cUF)
                             ? TLayOut::LayNfeAutorizacao
                             : TLayOut::LayNfeRecepcao;

  // The package of the note's own issue date, for the environment it goes to: a note issued
  // before a change of layout and sent after it is still the layout of its day.
  const TLinhaCalendario& leiaute = Componente().LeiauteDaNota(*FNFe);
  const std::string descricao = "nota " + std::to_string(FNFe->Ide.nNF);
  if (const std::string versao = leiaute.Versao("Documento");
      !versao.empty() && versao != FormatFloatFixed(FNFe->infNFe.Versao, 2))
    throw ERAVuZEvException("Falha na validação dos dados da nota: " + std::to_string(FNFe->Ide.nNF) + kQuebra +
                            "Leiaute " + FormatFloatFixed(FNFe->infNFe.Versao, 2) + " fora do calendário: em " +
                            FormatDateTime("dd/mm/yyyy", FNFe->Ide.dEmi) + " vale o leiaute " + versao + " (" +
                            leiaute.NomeDocumento() + ", desde " + leiaute.InicioTexto() + ")");
  const std::string pacote = Componente().PastaDoPacote(leiaute, descricao);
  return Componente().GerarNomeArqSchema(layout, FNFe->infNFe.Versao, pacote);
}

void NotaFiscal::Validar() {
  const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  const std::string esquema = EsquemaDaNota();
  // A text signed as read was validated against this schema as it was signed.
  if (!FEsquemaValidado.empty() && FEsquemaValidado == esquema && texto == FTextoValidado) return;

  std::string mensagens;
  bool valido = false;
  // A note whose text is its NFe (as signed, as a rule) is validated as it stands, not copied.
  const bool inteira = TextoEhElementoComNameSpace(texto, "NFe");
  const std::string extraida = inteira ? std::string() : ExtrairNFe(texto);
  const std::string& nfe = inteira ? texto : extraida;
  if (nfe.empty())
    mensagens = "NFe não encontrada no XML";
  else if (FArvoreDoTexto && texto == FXMLOriginal)
    valido = Componente().SSL().ValidarArvore(ArvoreDoTexto(), nfe, esquema, mensagens);
  else
    valido = Componente().SSL().Validar(nfe, esquema, mensagens);

  if (!valido)
    throw ERAVuZEvException(FalhaValidacao("Falha na validação dos dados da nota: ", FNFe->Ide.nNF, mensagens));
}

bool NotaFiscal::VerificarAssinatura() {
  const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  std::string mensagens;
  bool ok = false;
  std::string nfe = ExtrairNFe(texto);
  if (nfe.empty()) {
    mensagens = "NFe não encontrada no XML";
  } else {
    try {
      TDFeSSL& ssl = Componente().SSL();
      ok = ssl.VerificarAssinatura(nfe, mensagens, "infNFe");
      // The signature must cover the note that was read, and come from its issuer.
      if (ok && ssl.IdVerificado() != FNFe->infNFe.ID) {
        ok = false;
        mensagens = "A assinatura não cobre a nota lida (" + ssl.IdVerificado() + ")";
      }
      if (ok && Configuracoes().Geral().ValidarEmitenteCertificado()) {
        mensagens = MotivoCertificadoDeOutroTitular(ssl.CertificadoVerificado(), FNFe->Emit.CNPJCPF);
        ok = mensagens.empty();
      }
    } catch (const std::exception& e) {
      ok = false;
      mensagens = e.what();
    }
  }
  if (!ok)
    FErroValidacao = "Falha na validação da assinatura da nota: " + std::to_string(FNFe->Ide.nNF) + kQuebra + mensagens;
  return ok;
}

bool NotaFiscal::ValidarRegrasdeNegocios() {
  const TConfiguracoesNFe& c = Configuracoes();
  const TLinhaCalendario* leiaute = nullptr;
  try {
    leiaute = &Componente().LeiauteDaNota(*FNFe);
  } catch (const EZUReDFeException& e) {
    FErroRegrasdeNegocios = e.what();
    return false;
  }
  TNFeRegrasNegocio regras(*FNFe, leiaute->Regras, c.WebServices().Ambiente(), c.Geral().FormaEmissaoCodigo(),
                           c.WebServices().UFCodigo());
  bool ok = regras.Validar(DataHoraAtualTimeZone(Componente()));
  FErroRegrasdeNegocios = regras.Erros();
  return ok;
}

std::string NotaFiscal::PastaDoDocumento() const {
  TArquivosConfNFe& a = Configuracoes().Arquivos();
  const TDateTime data = a.EmissaoPathNFe() ? FNFe->Ide.dEmi : Now();
  return a.GetPathNFe(data, FNFe->Emit.CNPJCPF, FNFe->Emit.IE, FNFe->Ide.modelo);
}

std::string NotaFiscal::GerarTXT() const { return {}; }

bool NotaFiscal::GravarTXT(const std::string& NomeArquivo, const std::string& PathArquivo) {
  FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  fs::path destino = fs::path(FNomeArq).replace_extension(".txt");
  std::error_code ec;
  fs::create_directories(destino.parent_path(), ec);
  try {
    GravarArquivoDuravel(destino.string(), GerarTXT());
  } catch (const EGravacaoArquivo& e) {
    throw ERAVuZEvException("Não foi possível gravar o arquivo: " + destino.string() + " (" + std::strerror(e.Erro()) + ")");
  }
  return true;
}

void NotaFiscal::Imprimir() {
  TZUReDFeDANFeReport* danfe = Componente().DANFE();
  if (!danfe) throw ERAVuZEvException("Componente DA" + Componente().GetNomeModeloDFe() + " não associado.");
  danfe->ImprimirDANFE(FNFe.get());
}

void NotaFiscal::ImprimirPDF() {
  TZUReDFeDANFeReport* danfe = Componente().DANFE();
  if (!danfe) throw ERAVuZEvException("Componente DA" + Componente().GetNomeModeloDFe() + " não associado.");
  int posicao = FCollection.IndexOf(this);
  const std::string classe = danfe->ClassName();
  if (classe == "TRAVuZEvDANFEFR" || classe == "TRAVuZEvDANFCEFR") ++posicao;
  danfe->SetIndiceNota(posicao);
  danfe->ImprimirDANFEPDF(FNFe.get());
}

bool NotaFiscal::ImprimirPDF(std::string& AStream) {
  TZUReDFeDANFeReport* danfe = Componente().DANFE();
  if (!danfe) throw ERAVuZEvException("Componente DA" + Componente().GetNomeModeloDFe() + " não associado.");
  AStream.clear();
  danfe->ImprimirDANFEPDF(AStream, FNFe.get());
  return true;
}

std::string NotaFiscal::GerarPDFEmail() {
  TZUReDFeDANFeReport* danfe = Componente().DANFE();
  if (!danfe) return {};
  danfe->ImprimirDANFEPDF(FNFe.get());
  return danfe->ArquivoPDF();
}

// ---------------------------------------------------------------------------------------------
// TNotasFiscais

TNotasFiscais::TNotasFiscais(TZUReDFe* AOwner) : TDocumentosDFe(AOwner, "TRAVuZEv") {}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const { return FComponente->Configuracoes(); }

// The messages add to what Erros held.
bool TNotasFiscais::VerificarAssinatura(std::string& Erros) {
  return VerificarAssinaturas(Erros, "Nenhuma " + FComponente->GetNomeModeloDFe() + " carregada");
}

// A message that several notes share is given once.
bool TNotasFiscais::ValidarRegrasdeNegocios(std::string& Erros) { return ValidarRegrasDosDocumentos(Erros, true); }

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe) {
  std::string texto = LerArquivo(CaminhoArquivo);
  if (texto.compare(0, kBOM.size(), kBOM) == 0) texto.erase(0, kBOM.size());
  // An undeclared file is taken as UTF-8.
  if (TrimLeft(texto).compare(0, 5, "<?xml") != 0) texto = std::string(kDeclaracaoUTF8) + texto;
  return CarregarDoArquivo(texto, CaminhoArquivo, AGerarNFe);
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFe) {
  // The text is walked as a view: only each document found is copied.
  std::string_view resto = AXMLString;
  if (!EmBranco(resto) && resto.starts_with(kBOM)) resto.remove_prefix(kBOM.size());
  if (XmlDeclaraUTF8(resto)) resto = SemDeclaracaoXml(resto);

  // The document that holds each closed NFe: a processed note (nfeProc, or the older procNFe)
  // when that NFe lies inside one, else the bare NFe. A text that fails to read loads nothing:
  // no half-read note is left for signing.
  std::vector<std::string> documentos;
  for (std::string_view d : SepararDocumentosXmlVistas(resto, "NFe", {"nfeProc", "procNFe"}))
    documentos.push_back(ConverterXmlParaUTF8(d));
  return CarregarDocumentos(std::move(documentos), AGerarNFe, true);
}

bool TNotasFiscais::GravarXML(const std::string& APathNomeArquivo) {
  fs::path caminho(APathNomeArquivo);
  const std::string nome = APathNomeArquivo.empty() ? std::string() : caminho.filename().string();
  const std::string pasta = caminho.parent_path().string();
  // The notes are flushed together: at once, each folder once.
  TGravacoesJuntas gravacoes;
  const bool ok = GravarDocumentos(nome, pasta);
  for (const std::string& falha : gravacoes.Concluir())
    if (!falha.empty()) throw ERAVuZEvException("Não foi possível gravar o arquivo: " + falha);
  return ok;
}

bool TNotasFiscais::GravarTXT(const std::string& APathNomeArquivo) {
  if (Count() == 0) return false;
  std::string texto = "NOTA FISCAL|" + std::to_string(Count()) + kQuebra;
  for (const auto& n : *this) {
    std::string linha = n->GerarTXT();
    if (!linha.empty()) texto += linha + kQuebra;
  }
  std::string destino = APathNomeArquivo.empty()
                            ? IncluirSeparador(Configuracoes().Arquivos().PathSalvar()) + "NFe.TXT"
                            : APathNomeArquivo;
  std::error_code ec;
  fs::create_directories(fs::path(destino).parent_path(), ec);
  try {
    GravarArquivoDuravel(destino, texto);
  } catch (const EGravacaoArquivo& e) {
    throw ERAVuZEvException("Não foi possível gravar o arquivo: " + destino + " (" + std::strerror(e.Erro()) + ")");
  }
  return true;
}

namespace {

TZUReDFeDANFeReport& DANFEDaColecao(TRAVuZEv& dfe) {
  if (!dfe.DANFE()) throw ERAVuZEvException("Componente DANFE não associado.");
  return *dfe.DANFE();
}

}  // namespace

void TNotasFiscais::Imprimir() { DANFEDaColecao(*FComponente).ImprimirDANFE(nullptr); }
void TNotasFiscais::ImprimirCancelado() { DANFEDaColecao(*FComponente).ImprimirDANFECancelado(nullptr); }
void TNotasFiscais::ImprimirResumido() { DANFEDaColecao(*FComponente).ImprimirDANFEResumido(nullptr); }
void TNotasFiscais::ImprimirPDF() { DANFEDaColecao(*FComponente).ImprimirDANFEPDF(nullptr); }
void TNotasFiscais::ImprimirPDF(std::string& AStream) {
  TZUReDFeDANFeReport& d = DANFEDaColecao(*FComponente);
  AStream.clear();
  d.ImprimirDANFEPDF(AStream, nullptr);
}
void TNotasFiscais::ImprimirResumidoPDF() { DANFEDaColecao(*FComponente).ImprimirDANFEResumidoPDF(nullptr); }
void TNotasFiscais::ImprimirResumidoPDF(std::string& AStream) {
  TZUReDFeDANFeReport& d = DANFEDaColecao(*FComponente);
  AStream.clear();
  d.ImprimirDANFEResumidoPDF(AStream, nullptr);
}

}  // namespace tarvo::nfe
