/*
 * Describes the service, the RPS writer and the provider that adapt the ABRASF family to
 * VersaTecnologia. Configuracao works out two namespaces from the city's settings: one the layout
 * is validated in and one the messages are made and sent in. ValidarSchema depends on both, so
 * Configuracao has to run before any message is checked. During a check the message and the XML
 * namespace are switched to the layout's and then put back, which keeps the signed text intact.
 * The 2.01 writer borrows a field of the note in the same way, changing it only while the values
 * are written.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderVersaTecnologia200.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"

namespace tarvo::nfse {

namespace {

// The vendor's host of the environment and the version's path: "{URLBase}" of the row's texts.
TServicoWSNFSe ServicoVersa(const std::string& caminho) {
  // The action and the namespace keep the "{URLBase}" mark here, because the host depends on the
  // city and the environment and isn't known when this description is built.
  TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "ns1",
                                     .Sufixo = "Request",
                                     .Acao = "http://{URLBase}/servicos#",
                                     .Resposta = "outputXML",
                                     .Dados = TDadosMsgNFSe::dmTexto},
                                    OperacoesAbrasf2(),
                                    {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                     &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                     &TextoComoMensagemNFSe});
  r.NameSpaces = {"xmlns:ns1=\"http://{URLBase}/nfse.wsdl\""};
  // The mark's production text comes first and the homologation text second. With the path
  // "/webservice", each becomes the host parameter of its environment followed by "/webservice".
  r.NomesPorAmbiente = {
      {"{URLBase}", "{Param:URLProducao}" + caminho, "{Param:URLHomologacao}" + caminho}};
  return r;
}

// An intermediary and "none" have no row here.
constexpr TCodigoDescritoNFSe<TnfseResponsavelRetencao> kResponsaveisVersa[] = {
    {TnfseResponsavelRetencao::rtTomador, "1", "1 - Tomador"},
    {TnfseResponsavelRetencao::rtPrestador, "2", "2 - Prestador"},
};

// The declarations of the namespace in the text, written for another.
std::string TrocarNameSpace(const std::string& texto, const std::string& de, const std::string& para) {
  // Only whole xmlns declarations are replaced, so the same address inside another value stays as
  // it is. With no old namespace there is nothing to look for, and the text returns unchanged.
  if (de.empty() || de == para) return texto;
  return StringReplace(texto, AtributoXml("xmlns", de), AtributoXml("xmlns", para));
}

}  // namespace

const TServicoWSNFSe& ServicoVersaTecnologia202() {
  static const TServicoWSNFSe s = ServicoVersa("/webservices/2.02");
  return s;
}

const TServicoWSNFSe& ServicoVersaTecnologia201() {
  static const TServicoWSNFSe s = ServicoVersa("/webservice");
  return s;
}

TNFSeW_VersaTecnologia201::~TNFSeW_VersaTecnologia201() = default;

TNFSeWClass::TNoXml TNFSeW_VersaTecnologia201::GerarValores() {
  // This is a reference into the note itself, since the family's writer reads its values from
  // there; hence the restoring below.
  TValores& v = NFSe->Servico.Valores;
  const double iss = v.ValorIss;
  // With ValorIss 0 and ValorIssRetido 50, 50 is written as the ISS and the note goes back to 0
  // afterwards. A ValorIss of 30 is written as it is.
  if (iss == 0 && v.ValorIssRetido > 0) v.ValorIss = v.ValorIssRetido;
  // The destructor runs after the return value is built, and also if the family's writer throws,
  // so the note gets its own ISS back either way.
  struct TRestaurar {
    TValores& V;
    double Iss;
    ~TRestaurar() { V.ValorIss = Iss; }
  } restaurar{v, iss};
  return TNFSeW_ABRASFv2::GerarValores();
}

TZUReNFSeProviderVersaTecnologia200::~TZUReNFSeProviderVersaTecnologia200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderVersaTecnologia200::New(TZUReNFSeX* AOwner,
                                                                            const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderVersaTecnologia200>(AOwner, Linha);
}

void TZUReNFSeProviderVersaTecnologia200::Configuracao() {
  // The family's configuration comes first; the namespaces and the header set below are
  // adjustments on top of it.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  TConfigWebServices& w = ConfigWebServices();
  const bool versao200 = w.VersaoDados == "2.00";
  // 2.00 is made in the family's namespace; the later layouts in the city's.
  FNameSpaceLeiaute = versao200 || w.Producao().XMLNameSpace.empty() ? ConfigMsgDados().XmlRps.xmlns
                                                                       : w.Producao().XMLNameSpace;
  const bool producao = FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 1;
  FNameSpaceEnvio = producao ? w.Producao().NameSpace : w.Homologacao().NameSpace;
  if (w.VersaoDados == "2.01")
    if (const std::size_t p = FNameSpaceEnvio.find("/webservice"); p != std::string::npos)
      FNameSpaceEnvio.erase(p, std::string("/webservice").size());
  // The city that names no service namespace is sent its layout's.
  if (Trim(FNameSpaceEnvio).empty()) FNameSpaceEnvio = FNameSpaceLeiaute;
  // What is signed is what goes out: every message is made in the namespace it is sent in.
  SetXmlNameSpace(FNameSpaceEnvio);
  // The header carries the sending namespace, so it is built only once that has its final value.
  // 2.00 keeps the header it already has.
  if (!versao200) ConfigMsgDados().DadosCabecalho = GetCabecalho(FNameSpaceEnvio);
  if (w.VersaoDados == "2.01") FpCancelamentoNaCidadeConfigurada = true;
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderVersaTecnologia200::CriarGeradorXml(TNFSe&) {
  if (ConfigWebServices().VersaoDados == "2.01") return EscritorDaLinha<TNFSeW_VersaTecnologia201>();
  return EscritorDaLinha<TNFSeW_ABRASFv2>();
}

void TZUReNFSeProviderVersaTecnologia200::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // With validation off, or with a single namespace for both uses, there is nothing to switch and
  // the family's check runs directly.
  if (!ConfigSchemas().Validar || FNameSpaceEnvio == FNameSpaceLeiaute) {
    TZUReNFSeProviderAbrasf2Linha::ValidarSchema(R, AMetodo);
    return;
  }
  // The signed text is kept whole and put back later. Replacing the namespaces in reverse instead
  // could also alter declarations that were in the layout's namespace from the start.
  const std::string enviado = R.ArquivoEnvio;
  R.ArquivoEnvio = TrocarNameSpace(enviado, FNameSpaceEnvio, FNameSpaceLeiaute);
  SetXmlNameSpace(FNameSpaceLeiaute);
  // Restores the message and the provider's namespace on return or exception. Whatever the
  // family's check writes into ArquivoEnvio on this path is therefore discarded. The saved text is
  // declared before this object because the destructor still reads it.
  struct TRestaurar {
    TZUReNFSeProviderVersaTecnologia200& P;
    TNFSeWebserviceResponse& R;
    const std::string& Enviado;
    ~TRestaurar() {
      R.ArquivoEnvio = Enviado;
      P.SetXmlNameSpace(P.NameSpaceEnvio());
    }
  } restaurar{*this, R, enviado};
  TZUReNFSeProviderAbrasf2Linha::ValidarSchema(R, AMetodo);
}

std::string TZUReNFSeProviderVersaTecnologia200::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) {
  return CodigoDaTabelaNFSe<TnfseResponsavelRetencao>(t, kResponsaveisVersa);
}

TnfseResponsavelRetencao TZUReNFSeProviderVersaTecnologia200::StrToResponsavelRetencao(bool& ok,
                                                                                      const std::string& s) {
  ok = true;
  // An empty code is a valid answer meaning no withholding party, so ok stays true. Any other text
  // goes to the table trimmed: " 1 " gives rtTomador.
  if (Trim(s).empty()) return TnfseResponsavelRetencao::rtNenhum;
  return ValorDaTabelaNFSe<TnfseResponsavelRetencao>(ok, Trim(s), kResponsaveisVersa);
}

std::string TZUReNFSeProviderVersaTecnologia200::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) {
  return DescricaoDaTabelaNFSe<TnfseResponsavelRetencao>(t, kResponsaveisVersa);
}

}  // namespace tarvo::nfse
