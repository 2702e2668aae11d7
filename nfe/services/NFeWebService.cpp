/*
 * Holds what the NF-e calls share: configuration access, status announcements, address and
 * operation choice, and the way protocols get into notes. Initialisation saves the SSL type and
 * header element, and finalisation restores them, so the two belong together. The address step has
 * to come before the operation step, because it clears the texts and sets the layout that the
 * latter tests. Batch variants take version, model and state from the first note instead of the
 * configuration. For a processed note the callers check the digest, build the nfeProc, write the
 * protocol and then save.
 */
#include "nfe/services/NFeWebService.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/ConferenciaDigest.h"
#include "dfe/messages/ProcDFe.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/Gerador.h"
#include "nfe/model/NFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

// Statuses of a denied note. Callers treat it as final, keeping its protocol and file, but do not
// count it as authorised.
bool CstatDenegada(int AValue) { return AValue == 110 || AValue == 301 || AValue == 302 || AValue == 303; }

TNFeWebService::TNFeWebService(TRAVuZEv* AOwner, TNotasFiscais* ANotasFiscais)
    : TDFeWebService(AOwner), FPRAVuZEv(AOwner), FPNotasFiscais(ANotasFiscais) {
  // A starting value; services with another layout set theirs in their own Clear.
  FPLayout = TLayOut::LayNfeStatusServico;
}

TNFeWebService::~TNFeWebService() = default;

TRAVuZEv& TNFeWebService::RAVuZEv() const {
  if (!FPRAVuZEv) Configuracoes();  // raises the base's "component not given" error
  return *FPRAVuZEv;
}

TConfiguracoesNFe& TNFeWebService::ConfiguracoesNFe() const { return RAVuZEv().Configuracoes(); }

TdfeVersaoDF TNFeWebService::VersaoDFConfigurada() const { return ConfiguracoesNFe().Geral().VersaoDF(); }

void TNFeWebService::AnunciarStatus() const { RAVuZEv().SetStatus(FPStatus); }

void TNFeWebService::AnunciarOcioso() const { RAVuZEv().SetStatus(TStatusRAVuZEv::stIdle); }

void TNFeWebService::Clear() {
  TDFeWebService::Clear();
  // Derived services set their own status after calling this; set before, it would be lost.
  FPStatus = TStatusRAVuZEv::stIdle;
  // The component may be absent here, so it is tested directly instead of going through RAVuZEv(),
  // which raises.
  if (FPRAVuZEv) FPRAVuZEv->SSL().SetUseCertificateHTTP(true);
}

TdfeModeloDF TNFeWebService::ObterModeloDF(const std::string& AChave) const {
  const std::string chave = Trim(AChave);
  if (!chave.empty()) {
    bool ok = false;
    // The model written in the key wins: a key of model 65 gives NFC-e even if the component is
    // set to NF-e. An empty key or an unknown model falls back to the configuration.
    TdfeModeloDF modelo = StrToModeloDF(ok, ExtrairModeloChaveAcesso(chave));
    if (ok) return modelo;
  }
  return ConfiguracoesNFe().Geral().ModeloDF();
}

void TNFeWebService::InicializarServico() {
  TDFeWebService::InicializarServico();
  FOldSSLType = RAVuZEv().SSL().SSLType();
  // Saved before the header element may be cleared below; otherwise there would be nothing left to
  // restore.
  FOldHeaderElement = FPHeaderElement;
  // Layout 4.00 calls carry no SOAP header.
  if (VersaoDFConfigurada() == TdfeVersaoDF::ve400) FPHeaderElement.clear();
  AnunciarStatus();
}

void TNFeWebService::DefinirURL() {
  // Emptied first so that no text of an earlier call survives. The operation step takes an empty
  // service or action as a request for the default name.
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  double versao = 0;
  RAVuZEv().LerServicoDeParams(FPLayout, versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
  // Normally set by the address step; the lookup serves only a call where it is still empty.
  if (FPVersaoServico.empty()) FPVersaoServico = RAVuZEv().LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

void TNFeWebService::DefinirDadosIntegrador() {
  TDFeWebService::DefinirDadosIntegrador();
  if (auto integrador = RAVuZEv().Integrador())
    integrador->SetNomeComponente(UpperCase(ModeloDFToPrefixo(ConfiguracoesNFe().Geral().ModeloDF())));
}

void TNFeWebService::DefinirDadosIntegradorMetodo(const std::string& Metodo) {
  // The qualified name matters: a derived override calls this method, so a virtual call would come
  // back to that override and never end.
  TNFeWebService::DefinirDadosIntegrador();
  if (auto integrador = RAVuZEv().Integrador()) {
    integrador->SetParametro("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF()));
    integrador->SetMetodo(Metodo, ConfiguracoesNFe().WebServices().AmbienteCodigo() == 2);
  }
}

void TNFeWebService::EnviarDados() {
  // For NF-e the integrator is taken out of the component while the data is sent, so the base
  // sends without it. This local shared_ptr keeps it alive meanwhile. Other models send with it in
  // place.
  std::shared_ptr<TZUReIntegrador> integrador = RAVuZEv().Integrador();
  if (!integrador || ConfiguracoesNFe().Geral().ModeloDF() != TdfeModeloDF::moNFe) {
    TDFeWebService::EnviarDados();
    return;
  }
  RAVuZEv().SetIntegrador(nullptr);
  try {
    TDFeWebService::EnviarDados();
  } catch (...) {
    // Put back on the failure path too; otherwise one failed send would leave the component
    // without its integrator.
    RAVuZEv().SetIntegrador(integrador);
    throw;
  }
  RAVuZEv().SetIntegrador(integrador);
}

void TNFeWebService::FinalizarServico() {
  TDFeWebService::FinalizarServico();
  // Without a component there is no SSL state or status to restore.
  if (!FPRAVuZEv) return;
  FPRAVuZEv->SSL().SetSSLType(FOldSSLType);
  FPHeaderElement = FOldHeaderElement;
  FPRAVuZEv->SetStatus(TStatusRAVuZEv::stIdle);
}

void TNFeWebService::DefinirServicoEActionPadrao(const std::string& Operacao4, const std::string& Acao4,
                                                 const std::string& OperacaoAnterior) {
  if (VersaoDFConfigurada() == TdfeVersaoDF::ve400) {
    // With nothing found, "NFeStatusServico4" and "nfeStatusServicoNF" give a service ending in
    // the first and an action ending in "NFeStatusServico4/nfeStatusServicoNF".
    if (FPServico.empty()) FPServico = GetUrlWsd() + Operacao4;
    if (FPSoapAction.empty()) FPSoapAction = FPServico + "/" + Acao4;
  } else {
    // Older layouts ignore what the lookup found, and their action equals the service.
    FPServico = GetUrlWsd() + OperacaoAnterior;
    FPSoapAction = FPServico;
  }
}

TdfeVersaoDF TNFeWebService::VersaoDFDasNotas() const {
  if (!FPNotasFiscais || FPNotasFiscais->Count() == 0) return VersaoDFConfigurada();
  bool ok = false;
  // The first note speaks for the whole batch, so its notes have to share one version.
  return DblToVersaoDF(ok, FPNotasFiscais->Items(0)->NFe().infNFe.Versao);
}

void TNFeWebService::DefinirURLDoLote(TdfeVersaoDF AVersaoDF, TLayOut ALayAutorizacao, TLayOut ALayRecepcao,
                                      TZUReTipoAmbiente& TpAmb) {
  TConfiguracoesNFe& c = ConfiguracoesNFe();
  TdfeModeloDF modelo = c.Geral().ModeloDF();
  int cUF = c.WebServices().UFCodigo();
  if (FPNotasFiscais && FPNotasFiscais->Count() > 0) {
    // Model and state come from the note as well, so a batch goes to its issuer's authority even
    // if the component is configured for another state.
    const TNFe& nfe = FPNotasFiscais->Items(0)->NFe();
    bool ok = false;
    modelo = StrToModeloDF(ok, std::to_string(nfe.Ide.modelo));
    cUF = nfe.Ide.cUF;
    if (nfe.Ide.tpAmb != c.WebServices().Ambiente())
      throw ERAVuZEvException(
          "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
  }
  // Returned through the caller's reference, so the answer record holds the environment used even
  // before an answer is read.
  TpAmb = c.WebServices().Ambiente();
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();

  // DefinirServicoEActionDoLote compares this choice with the reception layout, so it has to be
  // made first.
  FPLayout = TRAVuZEv::EhAutorizacao(AVersaoDF, modelo, cUF) ? ALayAutorizacao : ALayRecepcao;
  double versao = VersaoDFToDbl(AVersaoDF);
  // The qualified call takes model and authority as arguments, where the component's own lookup
  // gets only the layout.
  RAVuZEv().TZUReDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), ChaveAutorizador(cUF), TpAmb,
                                         LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

std::string TNFeWebService::ChaveAutorizador(int cUF) const {
  // The emission form takes part in the choice, so a note issued in contingency can be sent to an
  // authority other than its state's.
  return TRAVuZEv::AutoridadeServico(ConfiguracoesNFe().Geral().FormaEmissao(), CodigoParaUF(cUF));
}

void TNFeWebService::InicializarServicoDoLote(TdfeVersaoDF& AVersaoDF) {
  AVersaoDF = VersaoDFDasNotas();
  TNFeWebService::InicializarServico();
  // The base chose the header by the configured version; here the notes' version decides. With
  // 4.00 configured and notes in 3.10, the header just cleared comes back from the saved copy.
  if (AVersaoDF < TdfeVersaoDF::ve400) FPHeaderElement = FOldHeaderElement;
  else FPHeaderElement.clear();
}

void TNFeWebService::DefinirServicoEActionDoLote(TdfeVersaoDF AVersaoDF, TLayOut ALayRecepcao,
                                                 const std::string& OperacaoRecepcao,
                                                 const std::string& OperacaoAutorizacao, const std::string& Operacao4,
                                                 const std::string& Acao4) {
  // Three cases: the older reception, authorisation before 4.00, and 4.00. Only the last respects
  // names found with the address.
  if (FPLayout == ALayRecepcao) {
    FPServico = GetUrlWsd() + OperacaoRecepcao;
    FPSoapAction = FPServico;
  } else if (AVersaoDF < TdfeVersaoDF::ve400) {
    FPServico = GetUrlWsd() + OperacaoAutorizacao;
    FPSoapAction = FPServico;
  } else {
    if (FPServico.empty()) FPServico = GetUrlWsd() + Operacao4;
    if (FPSoapAction.empty()) FPSoapAction = FPServico + "/" + Acao4;
  }
}

void TNFeWebService::ExtrairRetWS(const std::vector<std::string>& Elementos, std::vector<std::string> ARaizes) {
  ExtrairResultado(Elementos, {std::move(ARaizes), NAMESPACE_NFE});
}

// ---------------------------------------------------------------------------------------------
// Protocols into the notes

NotaFiscal* TNFeWebService::LocalizarNota(const std::string& AChave) const {
  // Gives null both for a service without notes and for a key that is not found, so callers have
  // to test the result.
  return FPNotasFiscais ? FPNotasFiscais->Localizar(AChave) : nullptr;
}

void TNFeWebService::ConferirDigest(const NotaFiscal& ANota, const std::string& digVal) const {
  // The comparison is made only when the configuration asks for it; a mismatch raises before the
  // caller has changed the note.
  if (ConfiguracoesNFe().Geral().ValidarDigest() && !DigestDoProtocoloConfere(ANota.NFe().signature.DigestValue, digVal))
    throw ERAVuZEvException(TextoDigestNaoConfere(ANota.NumID()));
}

void TNFeWebService::CopiarProtocolo(TProcNFe& p, const TProcDFe& AProt, const std::string& AVersao) {
  p.Protocolo() = AProt.Protocolo();
  // Fields are copied one by one into the note's existing TProcNFe, as the source is of the more
  // general type.
  p.chNFe = AProt.chDFe;
  // A protocol set by hand carries its offset only in its text.
  if (p.dhRecbtoFuso.empty())
    p.dhRecbtoFuso = FusoDoTexto(RetornarConteudoEntre(AProt.XML_prot, "<dhRecbto>", "</dhRecbto>"));
  p.Versao = AVersao;
  p.XML_prot = AProt.XML_prot;
}

void TNFeWebService::GravarProtocoloNaNota(NotaFiscal& ANota, const TProcDFe& AProt,
                                           const std::string& AVersao) const {
  CopiarProtocolo(ANota.NFe().procNFe, AProt, AVersao);
}

void TNFeWebService::GerarNFeProcDaNota(NotaFiscal& ANota, const std::string& AXMLProt,
                                        const std::string& AVersao) const {
  TProcNFe proc;
  AjustarOpcoes(proc.Gerador().Opcoes());
  // The signed text will stand inside nfeProc, where a second XML declaration would make the
  // document malformed.
  proc.XML_NFe = RemoverDeclaracaoXml(ANota.XMLAssinado());
  proc.XML_prot = AXMLProt;
  proc.Versao = AVersao;
  if (!proc.GerarXML())
    throw ERAVuZEvException(
        ComAlertas("Não foi possível montar o nfeProc do documento " + ANota.NumID() + ".", proc.Gerador().ListaDeAlertas));
  // Replaced only after the generation succeeded, so a failure leaves the note's earlier XML
  // intact.
  ANota.SetXMLOriginal(proc.Gerador().ArquivoFormatoXML);
}

// Expects the protocol to be in the note already, because the filter for processed notes reads the
// note's status.
void TNFeWebService::SalvarNotaProcessada(NotaFiscal& ANota) const {
  TConfiguracoesNFe& c = ConfiguracoesNFe();
  if (!c.Arquivos().Salvar()) return;
  // A denied note is as final as an authorised one: it is kept with its protocol.
  if (c.Arquivos().SalvarApenasNFeProcessadas() && !ANota.Processada() && !CstatDenegada(ANota.cStat())) return;
  SalvarDocumentoProcessado(ANota);
}

}  // namespace tarvo::nfe
