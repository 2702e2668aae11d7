#include "nfse/providers/ProvedoresProprio.h"

#include "nfse/providers/agili/ZUReNFSeProviderAgili.h"
#include "nfse/providers/conam/ZUReNFSeProviderConam.h"
#include "nfse/providers/cta/ZUReNFSeProviderCTA200.h"
#include "nfse/providers/ctaconsult/ZUReNFSeProviderCTAConsult.h"
#include "nfse/providers/dadosnota/ZUReNFSeProviderDadosNota.h"
#include "nfse/providers/egoverneiss/ZUReNFSeProvidereGoverneISS.h"
#include "nfse/providers/equiplano/ZUReNFSeProviderEquiplano.h"
#include "nfse/providers/geisweb/ZUReNFSeProviderGeisWeb.h"
#include "nfse/providers/governa/ZUReNFSeProviderGoverna.h"
#include "nfse/providers/infisc/ZUReNFSeProviderInfisc.h"
#include "nfse/providers/isscambe/ZUReNFSeProviderISSCambe.h"
#include "nfse/providers/isslencois/ZUReNFSeProviderISSLencois.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/prescon/ZUReNFSeProviderPrescon.h"
#include "nfse/providers/assessorpublico/ZUReNFSeProviderAssessorPublico.h"
#include "nfse/providers/el/ZUReNFSeProviderEL.h"
#include "nfse/providers/giap/ZUReNFSeProviderGiap.h"
#include "nfse/providers/ipm/ZUReNFSeProviderIPM.h"
#include "nfse/providers/issbarueri/ZUReNFSeProviderISSBarueri.h"
#include "nfse/providers/isscampinas/ZUReNFSeProviderISSCampinas.h"
#include "nfse/providers/comum/ZUReNFSeProviderISSDSF.h"
#include "nfse/providers/issmap/ZUReNFSeProviderISSMap.h"
#include "nfse/providers/isssaopaulo/ZUReNFSeProviderISSSaoPaulo.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"
#include "nfse/providers/rlz/ZUReNFSeProviderRLZ.h"
#include "nfse/providers/siat/ZUReNFSeProviderSiat.h"
#include "nfse/providers/siappa/ZUReNFSeProviderSiappa.h"
#include "nfse/providers/sigiss/ZUReNFSeProviderSigISS.h"
#include "nfse/providers/sigissweb/ZUReNFSeProviderSigISSWeb.h"
#include "nfse/providers/simple/ZUReNFSeProviderSimple.h"
#include "nfse/providers/smarapd/ZUReNFSeProviderSmarAPD.h"
#include "nfse/providers/softplan/ZUReNFSeProviderSoftPlan.h"
#include "nfse/providers/webfisco/ZUReNFSeProviderWebFisco.h"

namespace tarvo::nfse {

namespace {

// The factory of the rows served by class P.
template <class P>
std::unique_ptr<TZUReNFSeXProvider> NovoProprio(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<P>(AOwner);
}

const TProvedorNFSeInfo kProvedoresProprio[] = {
    {.Classe = TClasseProprio::TZUReNFSeProviderPadraoNacional, .Fabrica = &NovoProprio<TZUReNFSeProviderPadraoNacional>},
    // The DSF layout: signed RPS texts, a lot with its totals, RPC-style operations.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSDSF,
     .Fabrica = &TZUReNFSeProviderISSDSF::New,
     .Servico = &ServicoISSDSF()},
    {.Classe = TClasseProprio::TZUReNFSeProviderISSCampinas,
     .Fabrica = &TZUReNFSeProviderISSCampinas::New,
     .Servico = &ServicoISSDSF()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSiat, .Fabrica = &TZUReNFSeProviderSiat::New, .Servico = &ServicoSiat()},
    // São Paulo: signed RPS strings and signed requests, the answers escaped in RetornoXML.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSSaoPaulo,
     .Fabrica = &TZUReNFSeProviderISSSaoPaulo::New,
     .Servico = &ServicoISSSaoPaulo(),
     .Cabecalho = TCabecalhoNFSe::Provedor},
    // Barueri: the fixed-width remessa file in Base64 over SOAP 1.2, the return file read back.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSBarueri,
     .Fabrica = &TZUReNFSeProviderISSBarueri::New,
     .Servico = &ServicoISSBarueri()},
    // The upper-case NOTA layouts: one SOAP operation, its code, the user and the password's MD5.
    {.Classe = TClasseProprio::TZUReNFSeProviderAssessorPublico,
     .Fabrica = &TZUReNFSeProviderAssessorPublico::New,
     .Servico = &ServicoAssessorPublico()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSmart4,
     .Fabrica = &TZUReNFSeProviderSmart4::New,
     .Servico = &ServicoSmart4()},
    // ISSMap: plain HTTP routes by the city's number, every value AES-encrypted.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSMap,
     .Fabrica = &TZUReNFSeProviderISSMap::New,
     .Servico = &ServicoISSMap()},
    // Governa: tc/ts documents escaped in pArquivoXML, headed by the registration and access key.
    {.Classe = TClasseProprio::TZUReNFSeProviderGoverna,
     .Fabrica = &NovoProprio<TZUReNFSeProviderGoverna>,
     .Servico = &ServicoGoverna()},
    // eGoverneISS: data-contract markup in tem:request, the batch's code carried to its query.
    {.Classe = TClasseProprio::TZUReNFSeProvidereGoverneISS,
     .Fabrica = &NovoProprio<TZUReNFSeProvidereGoverneISS>,
     .Servico = &ServicoeGoverneISS()},
    // ISSCambe: one RPS per call and the range or period query, under its authentication header.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSCambe,
     .Fabrica = &NovoProprio<TZUReNFSeProviderISSCambe>,
     .Servico = &ServicoISSCambe()},
    // ISSLencois: Nota documents over SOAP 1.2, validated against its two schemas.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSLencois,
     .Fabrica = &NovoProprio<TZUReNFSeProviderISSLencois>,
     .Servico = &ServicoISSLencois()},
    // Prescon: SOAP-RPC with a JSON invoice, a configured token and the next number asked for.
    {.Classe = TClasseProprio::TZUReNFSeProviderPrescon,
     .Fabrica = &NovoProprio<TZUReNFSeProviderPrescon>,
     .Servico = &ServicoPrescon()},
    // The DadosNota REST systems: JSON notes over plain HTTP routes, no certificate.
    // Bauhaus: the authorization key as the header, the packed XML of a queried NFS-e saved.
    {.Classe = TClasseProprio::TZUReNFSeProviderBauhaus,
     .Fabrica = &NovoProprio<TZUReNFSeProviderBauhaus>,
     .Servico = &ServicoBauhaus()},
    // XTRTecnologia: the snake_case note, the key as the header and the access key inside.
    {.Classe = TClasseProprio::TZUReNFSeProviderXTRTecnologia,
     .Fabrica = &NovoProprio<TZUReNFSeProviderXTRTecnologia>,
     .Servico = &ServicoXTRTecnologia()},
    // Aspec: one emission call, its token inside the note.
    {.Classe = TClasseProprio::TZUReNFSeProviderAspec,
     .Fabrica = &NovoProprio<TZUReNFSeProviderAspec>,
     .Servico = &ServicoAspec()},
    // eISS: a bearer token from its token call, the batch in Base64.
    {.Classe = TClasseProprio::TZUReNFSeProvidereISS,
     .Fabrica = &NovoProprio<TZUReNFSeProvidereISS>,
     .Servico = &ServicoeISS()},
    {.Classe = TClasseProprio::TZUReNFSeProviderEL, .Fabrica = &NovoProprio<TZUReNFSeProviderEL>},
    {.Classe = TClasseProprio::TZUReNFSeProviderIPM, .Fabrica = &NovoProprio<TZUReNFSeProviderIPM>},
    {.Classe = TClasseProprio::TZUReNFSeProviderIPM101, .Fabrica = &NovoProprio<TZUReNFSeProviderIPM101>},
    // CTAConsult: one note per "executar", its namespaces the city's.
    {.Classe = TClasseProprio::TZUReNFSeProviderCTAConsult,
     .Fabrica = &TZUReNFSeProviderCTAConsult::New,
     .Servico = &ServicoCTAConsult(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente},
    // GeisWeb: a batch of signed RPS answered at once, RPC calls on the city's alias, the
    // messages in the city's namespace.
    {.Classe = TClasseProprio::TZUReNFSeProviderGeisWeb,
     .Fabrica = &TZUReNFSeProviderGeisWeb::New,
     .Servico = &ServicoGeisWeb(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente},
    // CTA 2.00: the batch and the cancellation as the one file of a form, each with its key.
    {.Classe = TClasseProprio::TZUReNFSeProviderCTA200,
     .Fabrica = &TZUReNFSeProviderCTA200::New,
     .Servico = &ServicoCTA200()},
    // SoftPlan: REST with an OAuth2 token, its signed documents and JSON answers.
    {.Classe = TClasseProprio::TZUReNFSeProviderSoftPlan,
     .Fabrica = &TZUReNFSeProviderSoftPlan::New,
     .Servico = &ServicoSoftPlan()},
    // SigISS: one RPS per RPC call of "urn:sigiss_ws", by version.
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS, .Fabrica = &TZUReNFSeProviderSigISS::New, .Servico = &ServicoSigISS()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS101,
     .Fabrica = &TZUReNFSeProviderSigISS101::New,
     .Servico = &ServicoSigISS()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS103,
     .Fabrica = &TZUReNFSeProviderSigISS103::New,
     .Servico = &ServicoSigISS103()},
    // SigISSWeb: a login for a bearer token, one "notafiscal" per POST, the query and the
    // cancellation as GET routes.
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISSWeb,
     .Fabrica = &NovoProprio<TZUReNFSeProviderSigISSWeb>,
     .Servico = &ServicoSigISSWeb()},
    // Siappa: procedures over SOAP 1.1 with the registration, password and configured token in
    // every request, one request per note.
    {.Classe = TClasseProprio::TZUReNFSeProviderSiappa,
     .Fabrica = &NovoProprio<TZUReNFSeProviderSiappa>,
     .Servico = &ServicoSiappa()},
    // Simple: the type-prefixed Nota documents, the issuer's login beside every message.
    {.Classe = TClasseProprio::TZUReNFSeProviderSimple,
     .Fabrica = &TZUReNFSeProviderSimple::New,
     .Servico = &ServicoSimple()},
    // SmarAPD 1.00: the "nfd" batches and the user's CPF and password digest in every call, in
    // the system's namespace of the city's table.
    {.Classe = TClasseProprio::TZUReNFSeProviderSmarAPD,
     .Fabrica = &TZUReNFSeProviderSmarAPD::New,
     .Servico = &ServicoSmarAPD(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente},
    // Equiplano: its "es" messages signed and checked against their schemas, escaped in ser:xml.
    {.Classe = TClasseProprio::TZUReNFSeProviderEquiplano,
     .Fabrica = &TZUReNFSeProviderEquiplano::New,
     .Servico = &ServicoEquiplano()},
    // The WebFisco family: one RPS per call in the flat parameters of EnvNfe; the five systems
    // differ only in the action base of their cities' table.
    {.Classe = TClasseProprio::TZUReNFSeProviderWebFisco,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Servico = &ServicoWebFisco()},
    {.Classe = TClasseProprio::TZUReNFSeProviderFacundo,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Servico = &ServicoWebFisco()},
    {.Classe = TClasseProprio::TZUReNFSeProviderFGMaiss,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Servico = &ServicoWebFisco()},
    {.Classe = TClasseProprio::TZUReNFSeProviderPriMax,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Servico = &ServicoWebFisco()},
    {.Classe = TClasseProprio::TZUReNFSeProviderSam,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Servico = &ServicoWebFisco()},
    // Conam: Reg20 records in a batch with its Reg90 trailer, the login in every request.
    {.Classe = TClasseProprio::TZUReNFSeProviderConam,
     .Fabrica = &TZUReNFSeProviderConam::New,
     .Servico = &ServicoConam()},
    // RLZ's own layout: one bare nota per call and the month's listing.
    {.Classe = TClasseProprio::TZUReNFSeProviderRLZ, .Fabrica = &TZUReNFSeProviderRLZ::New, .Servico = &ServicoRLZ()},
    // Agili: plain XML posts named by the city's CNPJ and the issuer's key, codes as negative numbers.
    {.Classe = TClasseProprio::TZUReNFSeProviderAgili, .Fabrica = &TZUReNFSeProviderAgili::New, .Servico = &ServicoAgili()},
    // Giap and its twin Intertec: plain XML posts named by the registration and the key.
    {.Classe = TClasseProprio::TZUReNFSeProviderGiap, .Fabrica = &TZUReNFSeProviderGiap::New, .Servico = &ServicoGiap()},
    {.Classe = TClasseProprio::TZUReNFSeProviderIntertec,
     .Fabrica = &TZUReNFSeProviderIntertec::New,
     .Servico = &ServicoGiap()},
    // Infisc's own layouts: the asynchronous lot and its status, the queries by range and key,
    // the cancellation; 1.1 signs every request.
    {.Classe = TClasseProprio::TZUReNFSeProviderInfisc,
     .Fabrica = &TZUReNFSeProviderInfisc::New,
     .Servico = &ServicoInfisc()},
    {.Classe = TClasseProprio::TZUReNFSeProviderInfisc101,
     .Fabrica = &TZUReNFSeProviderInfisc101::New,
     .Servico = &ServicoInfisc()},
};

// The family has no generic class: a row without a factory makes nothing.
std::unique_ptr<TZUReNFSeXProvider> SemClasseDaFamilia(TZUReNFSeX*, const TProvedorNFSeInfo&) { return nullptr; }

}  // namespace

std::span<const TProvedorNFSeInfo> ProvedoresProprio() { return kProvedoresProprio; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse) {
  const TProvedorNFSeInfo* l = LinhaDaClasse(kProvedoresProprio, AClasse);
  return l ? CriarProvedorProprio(AOwner, *l) : nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorProprio(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  std::unique_ptr<TZUReNFSeXProvider> p = CriarProvedorDaLinha(AOwner, ALinha, &SemClasseDaFamilia);
  if (p) AplicarLinhaNFSe(*p, ALinha);
  return p;
}

}  // namespace tarvo::nfse
