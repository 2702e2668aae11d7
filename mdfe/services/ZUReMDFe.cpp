/*
 * Runs the services of the transport manifest from one object. An operation fills the fields of a
 * service object held by FWebServices, calls its Executar and, in most cases, turns a false result
 * into GerarException; the `return false` after it is reached when that call comes back instead of
 * throwing. The service objects outlive the call, so answers are read from them afterwards.
 * Inicializar has to run first, because the collections and the services don't exist before it.
 */
#include "mdfe/services/ZUReMDFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "mdfe/model/EventoMDFe.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/services/Manifestos.h"
#include "mdfe/services/WebServicesMDFe.h"

namespace tarvo::mdfe {

EZUReMDFeException::~EZUReMDFeException() = default;

// The component's facade speaks HTTP through the program's back-ends.
TZUReMDFe::TZUReMDFe() { UsarBackendsHttp(SSL()); }
// Defined here, where the classes held by the unique_ptr members are complete; the header just
// declares them, and deleting an incomplete type would not compile there.
TZUReMDFe::~TZUReMDFe() = default;

void TZUReMDFe::Inicializar() {
  TZUReDFe::Inicializar();
  // The manifests must exist before the services, which are given a reference to them. The members
  // are declared in the same order, so on destruction the services go first.
  FManifestos = std::make_unique<TManifestos>(this);
  FEventos = std::make_unique<TEventosMDFe>();
  FWebServices = std::make_unique<TWebServicesMDFe>(this, *FManifestos);
}

std::string TZUReMDFe::GetNomeModeloDFe() const { return "MDFe"; }
std::string TZUReMDFe::GetNameSpaceURI() const { return NAMESPACE_MDFE; }

bool TZUReMDFe::cStatAutorizado(int AValue) { return AValue == 100; }
bool TZUReMDFe::cStatEventoRegistrado(int AValue) { return AValue == 134 || AValue == 135 || AValue == 136; }

void TZUReMDFe::LerServico(const std::string& AServico, const std::string& AUF, TZUReTipoAmbiente AAmbiente,
                           double& AVersao, std::string& AURL) {
  LerServicoDeParams("MDFe", AUF, AAmbiente, AServico, AVersao, AURL);
}

// The address may already carry a query: without a "?" the key is added as "?chMDFe=", with one as
// "&chMDFe=". The version comes back from LerServico as well but plays no part in the text.
std::string TZUReMDFe::GetURLQRCode(const TMDFe& AMDFe) {
  double versao = 0;
  std::string url;
  LerServico("URL-QRCode", CodigoParaUF(AMDFe.ide.cUF), AMDFe.ide.tpAmb, versao, url);
  const std::string chave = AMDFe.Chave();
  std::string qr = url + (url.find('?') == std::string::npos ? "?" : "&") + "chMDFe=" + chave +
                   "&tpAmb=" + TpAmbToStr(AMDFe.ide.tpAmb);
  // Only a manifest issued in contingency carries the signed key; in normal issue the authority
  // refuses it (488).
  if (AMDFe.ide.tpEmis == TTipoEmissaoMDFe::teContingencia) {
    SSL().CarregarCertificadoSeNecessario();
    // Base64 can contain "+", "/" and "=", which have their own meaning in a query, hence the
    // escaping.
    qr += "&sign=" + EscaparParametroURL(SSL().CalcHash(chave, dgstSHA1, outBase64, true));
  }
  return qr;
}

// The manifest's own issue date and environment choose the layout, not today's date or the
// settings.
const TLinhaCalendario& TZUReMDFe::LeiauteDoMDFe(const TMDFe& AMDFe) const {
  return LeiauteEmVigor(documento::MDFe, AMDFe.ide.tpAmb, AMDFe.ide.dhEmi,
                        "manifesto " + std::to_string(AMDFe.ide.nMDF) + " série " + std::to_string(AMDFe.ide.serie));
}

const TLinhaCalendario& TZUReMDFe::LeiauteDoEvento(const TEventoMDFe& AEvento) const {
  return LeiauteEmVigor(documento::MDFe, AEvento.tpAmb, AEvento.dhEvento, "evento " + AEvento.Id());
}

const TLinhaCalendario& TZUReMDFe::LeiauteDeHoje() const {
  const TConfiguracoesMDFe& c = Configuracoes();
  return LeiauteEmVigor(documento::MDFe, c.WebServices().Ambiente(),
                        DataHoraAtualTimeZone(c.WebServices().TimeZoneConf(), c.WebServices().UF()));
}

std::string TZUReMDFe::PastaDosSchemas() { return PastaDoPacote(LeiauteDeHoje()); }

std::string TZUReMDFe::ArquivoSchema(const std::string& APasta, const std::string& ANome) {
  return IncluirSeparador(APasta) + ANome + "_v3.00.xsd";
}

// ---------------------------------------------------------------------------------------------

bool TZUReMDFe::Enviar() {
  if (FManifestos->Count() == 0) throw EZUReMDFeException("Nenhum MDF-e adicionado");
  if (FManifestos->Count() > 1)
    throw EZUReMDFeException("O MDF-e é autorizado um por vez: " + std::to_string(FManifestos->Count()) +
                             " carregados.");
  // The two checks above leave exactly one manifest here. It is signed first, so that the
  // validation sees the signed document.
  Manifesto& m = *FManifestos->Items(0);
  m.Assinar();
  m.Validar();
  TMDFeRecepcaoSinc& env = FWebServices->Enviar();
  if (env.Executar()) return true;
  // The protocol speaks of the manifest itself, the return of the call. With a protocol cStat of 0
  // and a return cStat of 999, the message shows 999.
  const int cStat = env.Protocolo.cStat != 0 ? env.Protocolo.cStat : env.Retorno.cStat;
  GerarException("MDF-e " + m.NumID() + " não autorizado: " + std::to_string(cStat) + " - " + env.Msg());
  return false;
}

bool TZUReMDFe::Consultar(const std::string& AChave) {
  TMDFeConsulta& c = FWebServices->Consulta();
  std::string chave = AChave;
  if (chave.empty()) {
    if (FManifestos->Count() == 0) throw EZUReMDFeException("Nenhum MDF-e carregado");
    // With several manifests loaded and no key given, the first one is asked about.
    chave = FManifestos->Items(0)->NumID();
  }
  c.Chave = OnlyAlphaNum(chave);
  c.Executar();
  return true;
}

bool TZUReMDFe::ConsultarNaoEncerrados(const std::string& ACNPJCPF) {
  TMDFeConsNaoEnc& c = FWebServices->ConsNaoEnc();
  c.CNPJCPF = ACNPJCPF;
  if (c.Executar()) return true;
  GerarException(c.Msg());
  return false;
}

bool TZUReMDFe::EnviarEvento() {
  if (FEventos->Count() == 0) throw EZUReMDFeException("Nenhum evento adicionado");
  const TConfiguracoesMDFe& cfg = Configuracoes();
  for (const auto& e : *FEventos) {
    if (e->nSeqEvento == 0) e->nSeqEvento = 1;
    // The environment is overwritten on every sending, while the other fields are filled just
    // where they are zero or empty, so values set by the caller stay.
    e->tpAmb = cfg.WebServices().Ambiente();
    if (e->cOrgao == 0) e->cOrgao = ExtrairUFChaveAcesso(e->chMDFe);
    if (e->dhEvento == 0) e->dhEvento = DataHoraAtualTimeZone(cfg.WebServices().TimeZoneConf(), cfg.WebServices().UF());
    if (const Manifesto* m = FManifestos->Localizar(e->chMDFe)) {
      if (e->CNPJCPF.empty()) e->CNPJCPF = m->MDFe().emit.CNPJCPF;
      if (e->detEvento.nProt.empty()) e->detEvento.nProt = m->MDFe().procMDFe.nProt;
    }
    // Comes after the lookup above, so the loaded manifest's issuer wins over the one read from
    // the key.
    if (e->CNPJCPF.empty()) e->CNPJCPF = ExtrairCNPJCPFChaveAcesso(e->chMDFe);
    TMDFeEnvEvento& env = FWebServices->EnvEvento();
    // A plain pointer into FEventos, which stays the owner; the same service object is used for
    // each event in turn.
    env.Evento = e.get();
    if (!env.Executar()) {
      GerarException("Evento " + e->CodigoEvento() + " do MDF-e " + e->chMDFe + " não registrado: " +
                     std::to_string(e->RetInfEvento.cStat) + " - " + env.Msg());
      return false;
    }
  }
  return true;
}

bool TZUReMDFe::DistribuicaoDFe(const std::string& AultNSU) {
  TMDFeDistribuicao& d = FWebServices->Distribuicao();
  d.ultNSU = AultNSU;
  if (d.Executar()) return true;
  GerarException(d.Msg());
  return false;
}

}  // namespace tarvo::mdfe
