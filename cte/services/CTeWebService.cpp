/*
 * Carries what the CT-e services share around a SOAP call and around the documents its answer
 * touches. A call announces the service's status, finds address and version, and puts the
 * component back to idle at its end. Lot services take model and state from the list's first
 * document when there is one. For a protocol, separate helpers find the document by key, compare
 * digests, build the envelope and save it, and the calling service has to keep that order. The
 * component and the list are held by plain pointers, not owned, and may be null.
 */
#include "cte/services/CTeWebService.h"

#include "cte/model/CTe.h"
#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/ConferenciaDigest.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/Gerador.h"

namespace tarvo::cte {

TCTeWebService::TCTeWebService(TZUReCTe* AOwner, TConhecimentos* AConhecimentos)
    : TDFeWebService(AOwner), FPConhecimentos(AConhecimentos), FPZUReCTe(AOwner) {
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  FPHeaderElement = "cteCabecMsg";
  FPBodyElement = "cteDadosMsg";
}

TCTeWebService::~TCTeWebService() = default;

TZUReCTe& TCTeWebService::ZUReCTe() const {
  if (!FPZUReCTe) Configuracoes();  // raises the base's "component not given" error
  return *FPZUReCTe;
}

TConfiguracoesCTe& TCTeWebService::ConfiguracoesCTe() const { return ZUReCTe().Configuracoes(); }

void TCTeWebService::AnunciarStatus() const { ZUReCTe().SetStatus(FPStatus); }

void TCTeWebService::AnunciarOcioso() const { ZUReCTe().SetStatus(TStatusZUReCTe::stCTeIdle); }

void TCTeWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeIdle;
  if (FPZUReCTe) FPZUReCTe->SSL().SetUseCertificateHTTP(true);
}

void TCTeWebService::InicializarServico() {
  TDFeWebService::InicializarServico();
  AnunciarStatus();
}

void TCTeWebService::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = 0;
  // Fills versao and FPURL by reference; a version of 4 then becomes the text "4.00" for
  // versaoDados.
  ZUReCTe().LerServicoDeParams(FPLayout, versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

std::string TCTeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) FPVersaoServico = ZUReCTe().LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

void TCTeWebService::FinalizarServico() {
  TDFeWebService::FinalizarServico();
  // Tests the pointer directly because AnunciarOcioso goes through ZUReCTe(), which raises when
  // there is no component.
  if (FPZUReCTe) FPZUReCTe->SetStatus(TStatusZUReCTe::stCTeIdle);
}

std::string TCTeWebService::AutoridadeDoDocumento(int cUF) const {
  // The contingency comes from the configuration, not from the document: with cUF 35 the result is
  // "SVC-RS" under teSVCRS and "SP" under a normal emission.
  switch (ConfiguracoesCTe().Geral().FormaEmissao()) {
    case TZUReTipoEmissao::teSVCRS: return "SVC-RS";
    case TZUReTipoEmissao::teSVCSP: return "SVC-SP";
    default: return CodigoParaUF(cUF);
  }
}

void TCTeWebService::DefinirURLDosConhecimentos(TLayOutCTe ALayout, TVersaoCTe AVersaoDF, TZUReTipoAmbiente& ATpAmb) {
  TConfiguracoesCTe& c = ConfiguracoesCTe();
  TModeloCTe modelo = c.Geral().ModeloDF();
  int cUF = c.WebServices().UFCodigo();
  // The first document stands for the whole lot. The others are not looked at here, so the list
  // must share one model, state and environment.
  if (FPConhecimentos && FPConhecimentos->Count() > 0) {
    const TCTe& d = FPConhecimentos->Items(0)->CTe();
    modelo = ModeloDoDocumento(d);
    cUF = d.ide.cUF;
    if (d.ide.tpAmb != c.WebServices().Ambiente())
      throw EZUReCTeException(
          "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
  }
  // Set only after the environment check, so a refused document leaves ATpAmb, the address and the
  // version as they were.
  ATpAmb = c.WebServices().Ambiente();
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = VersaoCTeToDbl(AVersaoDF);
  // The qualified call takes model and authority as arguments, so those of the lot are used.
  // Unlike in DefinirURL, versao goes in holding the wanted layout version, not 0, and is
  // formatted from whatever it holds afterwards.
  ZUReCTe().TZUReDFe::LerServicoDeParams(ModeloCTeToPrefixo(modelo), AutoridadeDoDocumento(cUF), ATpAmb,
                                         LayOutCTeToServico(ALayout), versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

TVersaoCTe TCTeWebService::VersaoDosConhecimentos() const {
  if (!FPConhecimentos || FPConhecimentos->Count() == 0) return ConfiguracoesCTe().Geral().VersaoDF();
  bool ok = false;
  return DblToVersaoCTe(ok, FPConhecimentos->Items(0)->CTe().infCTe.versao);
}

Conhecimento* TCTeWebService::LocalizarConhecimento(const std::string& AChave) const {
  return FPConhecimentos ? FPConhecimentos->Localizar(AChave) : nullptr;
}

void TCTeWebService::ConferirDigest(const Conhecimento& ACTe, const std::string& digVal) const {
  if (ConfiguracoesCTe().Geral().ValidarDigest() && !DigestDoProtocoloConfere(ACTe.CTe().signature.DigestValue, digVal))
    throw EZUReCTeException(TextoDigestNaoConfere(ACTe.NumID()));
}

void TCTeWebService::GerarCTeProc(Conhecimento& ACTe, const std::string& AXMLProt, const std::string& AVersao) const {
  TProcCTe proc;
  AjustarOpcoes(proc.Gerador().Opcoes());
  // An XML declaration may stand only at the very start of a text, so the document loses its own
  // before it goes inside the envelope.
  proc.XML_CTe = RemoverDeclaracaoXml(ACTe.XMLOriginal());
  proc.XML_prot = AXMLProt;
  proc.Versao = AVersao;
  if (!proc.GerarXML())
    throw EZUReCTeException(ComAlertas("Não foi possível montar o envelope processado do documento " + ACTe.NumID() + ".",
                                       proc.Gerador().ListaDeAlertas));
  // Reached only when the envelope was built, so a failure leaves the document's text unchanged.
  // The setter checks the signature again inside the envelope, and the text counts as signed only
  // if it still verifies.
  ACTe.SetXMLOriginal(proc.Gerador().ArquivoFormatoXML);
}

void TCTeWebService::SalvarCTeProcessado(Conhecimento& ACTe) const {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  if (!c.Arquivos().Salvar()) return;
  // Processado() reads the cStat held in the document's procCTe, so the protocol must be in the
  // document before this is called.
  if (c.Arquivos().SalvarApenasCTeProcessados() && !ACTe.Processado()) return;
  SalvarDocumentoProcessado(ACTe);
}

}  // namespace tarvo::cte
