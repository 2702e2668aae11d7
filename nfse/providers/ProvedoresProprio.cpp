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
#include "nfse/providers/agili/NFSeR_Agili.h"
#include "nfse/providers/agili/NFSeW_Agili.h"
#include "nfse/providers/comum/NFSeW_IPM.h"
#include "nfse/providers/conam/NFSeR_Conam.h"
#include "nfse/providers/conam/NFSeW_Conam.h"
#include "nfse/providers/cta/NFSeR_CTA200.h"
#include "nfse/providers/cta/NFSeW_CTA200.h"
#include "nfse/providers/ctaconsult/NFSeR_CTAConsult.h"
#include "nfse/providers/ctaconsult/NFSeW_CTAConsult.h"
#include "nfse/providers/dadosnota/NFSeR_DadosNota.h"
#include "nfse/providers/dadosnota/NFSeW_DadosNota.h"
#include "nfse/providers/egoverneiss/NFSeR_eGoverneISS.h"
#include "nfse/providers/egoverneiss/NFSeW_eGoverneISS.h"
#include "nfse/providers/equiplano/NFSeR_Equiplano.h"
#include "nfse/providers/equiplano/NFSeW_Equiplano.h"
#include "nfse/providers/geisweb/NFSeR_GeisWeb.h"
#include "nfse/providers/geisweb/NFSeW_GeisWeb.h"
#include "nfse/providers/governa/NFSeR_Governa.h"
#include "nfse/providers/governa/NFSeW_Governa.h"
#include "nfse/providers/infisc/NFSeR_Infisc.h"
#include "nfse/providers/infisc/NFSeW_Infisc.h"
#include "nfse/providers/isscambe/NFSeR_ISSCambe.h"
#include "nfse/providers/isscambe/NFSeW_ISSCambe.h"
#include "nfse/providers/isslencois/NFSeR_ISSLencois.h"
#include "nfse/providers/isslencois/NFSeW_ISSLencois.h"
#include "nfse/providers/prescon/NFSeR_Prescon.h"
#include "nfse/providers/prescon/NFSeW_Prescon.h"
#include "nfse/providers/comum/NFSeR_AssessorPublico.h"
#include "nfse/providers/el/NFSeR_EL.h"
#include "nfse/providers/giap/NFSeR_Giap.h"
#include "nfse/providers/ipm/NFSeR_IPM.h"
#include "nfse/providers/issbarueri/NFSeR_ISSBarueri.h"
#include "nfse/providers/comum/NFSeR_ISSDSF.h"
#include "nfse/providers/isssaopaulo/NFSeR_ISSSaoPaulo.h"
#include "nfse/providers/rlz/NFSeR_RLZ.h"
#include "nfse/providers/assessorpublico/NFSeW_AssessorPublico.h"
#include "nfse/providers/el/NFSeW_EL.h"
#include "nfse/providers/giap/NFSeW_Giap.h"
#include "nfse/providers/issbarueri/NFSeW_ISSBarueri.h"
#include "nfse/providers/comum/NFSeW_ISSDSF.h"
#include "nfse/providers/issmap/NFSeR_ISSMap.h"
#include "nfse/providers/issmap/NFSeW_ISSMap.h"
#include "nfse/providers/isssaopaulo/NFSeW_ISSSaoPaulo.h"
#include "nfse/providers/rlz/NFSeW_RLZ.h"
#include "nfse/providers/siappa/NFSeR_Siappa.h"
#include "nfse/providers/siappa/NFSeW_Siappa.h"
#include "nfse/providers/sigiss/NFSeR_SigISS.h"
#include "nfse/providers/sigiss/NFSeW_SigISS.h"
#include "nfse/providers/sigissweb/NFSeR_SigISSWeb.h"
#include "nfse/providers/sigissweb/NFSeW_SigISSWeb.h"
#include "nfse/providers/simple/NFSeR_Simple.h"
#include "nfse/providers/simple/NFSeW_Simple.h"
#include "nfse/providers/smarapd/NFSeR_SmarAPD.h"
#include "nfse/providers/smarapd/NFSeW_SmarAPD.h"
#include "nfse/providers/softplan/NFSeR_SoftPlan.h"
#include "nfse/providers/webfisco/NFSeR_WebFisco.h"
#include "nfse/providers/webfisco/NFSeW_WebFisco.h"

namespace tarvo::nfse {

namespace {

// The factory of the rows served by class P.
template <class P>
std::unique_ptr<TZUReNFSeXProvider> NovoProprio(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<P>(AOwner);
}

// The documents each own layout's reader takes: its RPS and its NFS-e, as they come alone or
// inside an answer.
constexpr std::string_view kLidosDSF[] = {"RPS", "Nota"};
constexpr std::string_view kLidosSaoPaulo[] = {"RPS", "NFe"};
// Barueri's answers in XML; its fixed-width return file has record types, no element.
constexpr std::string_view kLidosBarueri[] = {"InfNfeServPrestado", "InfNFe"};
constexpr std::string_view kLidosNota[] = {"NOTA"};
// ISSMap's NFS-e, and its own rps, every value encrypted.
constexpr std::string_view kLidosISSMap[] = {"NOTA", "rps"};
constexpr std::string_view kLidosGoverna[] = {"tcRps", "Nfse"};
constexpr std::string_view kLidoseGoverneISS[] = {"NotaFiscal", "NotaFiscalGerada"};
constexpr std::string_view kLidosCambe[] = {"declaracaoPrestacaoServico", "DadosNFSe"};
constexpr std::string_view kLidosLencois[] = {"Nota"};
constexpr std::string_view kLidosEL[] = {"Rps", "Nfse"};
constexpr std::string_view kLidosIPM[] = {"nfse"};
constexpr std::string_view kLidosGeisWeb[] = {"Rps", "Nfse"};
constexpr std::string_view kLidosCTAConsult[] = {"nfse"};
// Prescon's NFS-e; its invoice goes out as JSON, whose reader checks its own form.
constexpr std::string_view kLidosPrescon[] = {"nfe"};
// The JSON layouts: the members that name the note in each system's object.
constexpr std::string_view kLidosBauhaus[] = {"DadosNota", "DadosNfse"};
constexpr std::string_view kLidosXTRTecnologia[] = {"DadosNota", "DadosNfse", "nrrps"};
constexpr std::string_view kLidosAspec[] = {"DadosNota", "DadosNfse", "rpsNumero"};
constexpr std::string_view kLidoseISS[] = {"DadosNota", "DadosNfse", "NotaFiscal"};

const TProvedorNFSeInfo kProvedoresProprio[] = {
    {.Classe = TClasseProprio::TZUReNFSeProviderPadraoNacional, .Fabrica = &NovoProprio<TZUReNFSeProviderPadraoNacional>},
    // The DSF layout: signed RPS texts, a lot with its totals, RPC-style operations.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSDSF,
     .Fabrica = &TZUReNFSeProviderISSDSF::New,
     .Escritor = &EscritorNFSe<TNFSeW_ISSDSF>, .Leitor = &LeitorNFSe<TNFSeR_ISSDSF>,
     .Servico = &ServicoISSDSF(),
     .ElementosLidos = kLidosDSF},
    {.Classe = TClasseProprio::TZUReNFSeProviderISSCampinas,
     .Fabrica = &TZUReNFSeProviderISSCampinas::New,
     .Escritor = &EscritorNFSe<TNFSeW_ISSDSF>, .Leitor = &LeitorNFSe<TNFSeR_ISSDSF>,
     .Servico = &ServicoISSDSF(),
     .ElementosLidos = kLidosDSF},
    {.Classe = TClasseProprio::TZUReNFSeProviderSiat, .Fabrica = &TZUReNFSeProviderSiat::New,
     .Escritor = &EscritorNFSe<TNFSeW_ISSDSF>, .Leitor = &LeitorNFSe<TNFSeR_ISSDSF>,
     .Servico = &ServicoSiat(),
     .ElementosLidos = kLidosDSF},
    // São Paulo: signed RPS strings and signed requests, the answers escaped in RetornoXML.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSSaoPaulo,
     .Fabrica = &TZUReNFSeProviderISSSaoPaulo::New,
     .Escritor = &EscritorNFSe<TNFSeW_ISSSaoPaulo>, .Leitor = &LeitorNFSe<TNFSeR_ISSSaoPaulo>,
     .Servico = &ServicoISSSaoPaulo(),
     .Cabecalho = TCabecalhoNFSe::Provedor,
     .ElementosLidos = kLidosSaoPaulo, .NameSpaceLido = "http://www.prefeitura.sp.gov.br/nfe",
     .SemNameSpaceLido = true},
    // Barueri: the fixed-width remessa file in Base64 over SOAP 1.2, the return file read back.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSBarueri,
     .Fabrica = &TZUReNFSeProviderISSBarueri::New,
     .Escritor = &EscritorNFSe<TNFSeW_ISSBarueri>, .Leitor = &LeitorNFSe<TNFSeR_ISSBarueri>,
     .Servico = &ServicoISSBarueri(),
     .ElementosLidos = kLidosBarueri},
    // The upper-case NOTA layouts: one SOAP operation, its code, the user and the password's MD5.
    {.Classe = TClasseProprio::TZUReNFSeProviderAssessorPublico,
     .Fabrica = &TZUReNFSeProviderAssessorPublico::New,
     .Escritor = &EscritorNFSe<TNFSeW_AssessorPublico>, .Leitor = &LeitorNFSe<TNFSeR_AssessorPublico>,
     .Servico = &ServicoAssessorPublico(),
     .ElementosLidos = kLidosNota},
    {.Classe = TClasseProprio::TZUReNFSeProviderSmart4,
     .Fabrica = &TZUReNFSeProviderSmart4::New,
     .Escritor = &EscritorNFSe<TNFSeW_Smart4>, .Leitor = &LeitorNFSe<TNFSeR_Smart4>,
     .Servico = &ServicoSmart4(),
     .ElementosLidos = kLidosNota},
    // ISSMap: plain HTTP routes by the city's number, every value AES-encrypted.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSMap,
     .Fabrica = &TZUReNFSeProviderISSMap::New,
     .Escritor = &EscritorNFSe<TNFSeW_ISSMap>, .Leitor = &LeitorNFSe<TNFSeR_ISSMap>,
     .Servico = &ServicoISSMap(),
     .ElementosLidos = kLidosISSMap},
    // Governa: tc/ts documents escaped in pArquivoXML, headed by the registration and access key.
    {.Classe = TClasseProprio::TZUReNFSeProviderGoverna,
     .Fabrica = &NovoProprio<TZUReNFSeProviderGoverna>,
     .Escritor = &EscritorNFSe<TNFSeW_Governa>, .Leitor = &LeitorNFSe<TNFSeR_Governa>,
     .Servico = &ServicoGoverna(),
     .ElementosLidos = kLidosGoverna},
    // eGoverneISS: data-contract markup in tem:request, the batch's code carried to its query.
    {.Classe = TClasseProprio::TZUReNFSeProvidereGoverneISS,
     .Fabrica = &NovoProprio<TZUReNFSeProvidereGoverneISS>,
     .Escritor = &EscritorNFSe<TNFSeW_eGoverneISS>, .Leitor = &LeitorNFSe<TNFSeR_eGoverneISS>,
     .Servico = &ServicoeGoverneISS(),
     .ElementosLidos = kLidoseGoverneISS},
    // ISSCambe: one RPS per call and the range or period query, under its authentication header.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSCambe,
     .Fabrica = &NovoProprio<TZUReNFSeProviderISSCambe>,
     .Escritor = &EscritorNFSe<TNFSeW_ISSCambe>, .Leitor = &LeitorNFSe<TNFSeR_ISSCambe>,
     .Servico = &ServicoISSCambe(),
     .ElementosLidos = kLidosCambe},
    // ISSLencois: Nota documents over SOAP 1.2, validated against its two schemas.
    {.Classe = TClasseProprio::TZUReNFSeProviderISSLencois,
     .Fabrica = &NovoProprio<TZUReNFSeProviderISSLencois>,
     .Escritor = &EscritorNFSe<TNFSeW_ISSLencois>, .Leitor = &LeitorNFSe<TNFSeR_ISSLencois>,
     .Servico = &ServicoISSLencois(),
     .ElementosLidos = kLidosLencois, .NameSpaceLido = "NotaFiscal-Geracao.xsd", .SemNameSpaceLido = true},
    // Prescon: SOAP-RPC with a JSON invoice, a configured token and the next number asked for.
    {.Classe = TClasseProprio::TZUReNFSeProviderPrescon,
     .Fabrica = &NovoProprio<TZUReNFSeProviderPrescon>,
     .Escritor = &EscritorNFSe<TNFSeW_Prescon>, .Leitor = &LeitorNFSe<TNFSeR_Prescon>,
     .Servico = &ServicoPrescon(),
     .ElementosLidos = kLidosPrescon},
    // The DadosNota REST systems: JSON notes over plain HTTP routes, no certificate.
    // Bauhaus: the authorization key as the header, the packed XML of a queried NFS-e saved.
    {.Classe = TClasseProprio::TZUReNFSeProviderBauhaus,
     .Fabrica = &NovoProprio<TZUReNFSeProviderBauhaus>,
     .Escritor = &EscritorNFSe<TNFSeW_Bauhaus>, .Leitor = &LeitorNFSe<TNFSeR_Bauhaus>,
     .Servico = &ServicoBauhaus(),
     .ElementosLidos = kLidosBauhaus},
    // XTRTecnologia: the snake_case note, the key as the header and the access key inside.
    {.Classe = TClasseProprio::TZUReNFSeProviderXTRTecnologia,
     .Fabrica = &NovoProprio<TZUReNFSeProviderXTRTecnologia>,
     .Escritor = &EscritorNFSe<TNFSeW_XTRTecnologia>, .Leitor = &LeitorNFSe<TNFSeR_XTRTecnologia>,
     .Servico = &ServicoXTRTecnologia(),
     .ElementosLidos = kLidosXTRTecnologia},
    // Aspec: one emission call, its token inside the note.
    {.Classe = TClasseProprio::TZUReNFSeProviderAspec,
     .Fabrica = &NovoProprio<TZUReNFSeProviderAspec>,
     .Escritor = &EscritorNFSe<TNFSeW_Aspec>, .Leitor = &LeitorNFSe<TNFSeR_Aspec>,
     .Servico = &ServicoAspec(),
     .ElementosLidos = kLidosAspec},
    // eISS: a bearer token from its token call, the batch in Base64.
    {.Classe = TClasseProprio::TZUReNFSeProvidereISS,
     .Fabrica = &NovoProprio<TZUReNFSeProvidereISS>,
     .Escritor = &EscritorNFSe<TNFSeW_eISS>, .Leitor = &LeitorNFSe<TNFSeR_eISS>,
     .Servico = &ServicoeISS(),
     .ElementosLidos = kLidoseISS},
    {.Classe = TClasseProprio::TZUReNFSeProviderEL, .Fabrica = &NovoProprio<TZUReNFSeProviderEL>,
     .Escritor = &EscritorNFSe<TNFSeW_EL>, .Leitor = &LeitorNFSe<TNFSeR_EL>,
     .ElementosLidos = kLidosEL, .NameSpaceLido = TZUReNFSeProviderEL::NameSpaceLeiaute, .SemNameSpaceLido = true},
    {.Classe = TClasseProprio::TZUReNFSeProviderIPM, .Fabrica = &NovoProprio<TZUReNFSeProviderIPM>,
     .Escritor = &EscritorNFSe<TNFSeW_IPM>, .Leitor = &LeitorNFSe<TNFSeR_IPM>,
     .ElementosLidos = kLidosIPM},
    {.Classe = TClasseProprio::TZUReNFSeProviderIPM101, .Fabrica = &NovoProprio<TZUReNFSeProviderIPM101>,
     .Escritor = &EscritorNFSe<TNFSeW_IPM101>, .Leitor = &LeitorNFSe<TNFSeR_IPM101>,
     .ElementosLidos = kLidosIPM},
    // CTAConsult: one note per "executar", its namespaces the city's.
    {.Classe = TClasseProprio::TZUReNFSeProviderCTAConsult,
     .Fabrica = &TZUReNFSeProviderCTAConsult::New,
     .Escritor = &EscritorNFSe<TNFSeW_CTAConsult>, .Leitor = &LeitorNFSe<TNFSeR_CTAConsult>,
     .Servico = &ServicoCTAConsult(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente,
     .ElementosLidos = kLidosCTAConsult},
    // GeisWeb: a batch of signed RPS answered at once, RPC calls on the city's alias, the
    // messages in the city's namespace.
    {.Classe = TClasseProprio::TZUReNFSeProviderGeisWeb,
     .Fabrica = &TZUReNFSeProviderGeisWeb::New,
     .Escritor = &EscritorNFSe<TNFSeW_GeisWeb>, .Leitor = &LeitorNFSe<TNFSeR_GeisWeb>,
     .Servico = &ServicoGeisWeb(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente,
     .ElementosLidos = kLidosGeisWeb, .SemNameSpaceLido = true, .NameSpaceLidoDoRps = true},
    // CTA 2.00: the batch and the cancellation as the one file of a form, each with its key.
    {.Classe = TClasseProprio::TZUReNFSeProviderCTA200,
     .Fabrica = &TZUReNFSeProviderCTA200::New,
     .Escritor = &EscritorNFSe<TNFSeW_CTA200>, .Leitor = &LeitorNFSe<TNFSeR_CTA200>,
     .Servico = &ServicoCTA200(),
     .ElementosLidos = TZUReNFSeProviderCTA200::kElementosLidos},
    // SoftPlan: REST with an OAuth2 token, its signed documents and JSON answers.
    {.Classe = TClasseProprio::TZUReNFSeProviderSoftPlan,
     .Fabrica = &TZUReNFSeProviderSoftPlan::New, .Leitor = &LeitorNFSe<TNFSeR_SoftPlan>,
     .Servico = &ServicoSoftPlan(),
     .ElementosLidos = TZUReNFSeProviderSoftPlan::kElementosLidos},
    // SigISS: one RPS per RPC call of "urn:sigiss_ws", by version.
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS, .Fabrica = &TZUReNFSeProviderSigISS::New,
     .Escritor = &EscritorNFSe<TNFSeW_SigISS>, .Leitor = &LeitorNFSe<TNFSeR_SigISS>,
     .Servico = &ServicoSigISS(),
     .ElementosLidos = TZUReNFSeProviderSigISS::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS101,
     .Fabrica = &TZUReNFSeProviderSigISS101::New,
     .Escritor = &EscritorNFSe<TNFSeW_SigISS101>, .Leitor = &LeitorNFSe<TNFSeR_SigISS101>,
     .Servico = &ServicoSigISS(),
     .ElementosLidos = TZUReNFSeProviderSigISS::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISS103,
     .Fabrica = &TZUReNFSeProviderSigISS103::New,
     .Escritor = &EscritorNFSe<TNFSeW_SigISS103>, .Leitor = &LeitorNFSe<TNFSeR_SigISS103>,
     .Servico = &ServicoSigISS103(),
     .ElementosLidos = TZUReNFSeProviderSigISS::kElementosLidos},
    // SigISSWeb: a login for a bearer token, one "notafiscal" per POST, the query and the
    // cancellation as GET routes.
    {.Classe = TClasseProprio::TZUReNFSeProviderSigISSWeb,
     .Fabrica = &NovoProprio<TZUReNFSeProviderSigISSWeb>,
     .Escritor = &EscritorNFSe<TNFSeW_SigISSWeb>, .Leitor = &LeitorNFSe<TNFSeR_SigISSWeb>,
     .Servico = &ServicoSigISSWeb(),
     .ElementosLidos = TZUReNFSeProviderSigISSWeb::kElementosLidos},
    // Siappa: procedures over SOAP 1.1 with the registration, password and configured token in
    // every request, one request per note.
    {.Classe = TClasseProprio::TZUReNFSeProviderSiappa,
     .Fabrica = &NovoProprio<TZUReNFSeProviderSiappa>,
     .Escritor = &EscritorNFSe<TNFSeW_Siappa>, .Leitor = &LeitorNFSe<TNFSeR_Siappa>,
     .Servico = &ServicoSiappa(),
     .ElementosLidos = TZUReNFSeProviderSiappa::kElementosLidos},
    // Simple: the type-prefixed Nota documents, the issuer's login beside every message.
    {.Classe = TClasseProprio::TZUReNFSeProviderSimple,
     .Fabrica = &TZUReNFSeProviderSimple::New,
     .Escritor = &EscritorNFSe<TNFSeW_Simple>, .Leitor = &LeitorNFSe<TNFSeR_Simple>,
     .Servico = &ServicoSimple(),
     .ElementosLidos = TZUReNFSeProviderSimple::kElementosLidos},
    // SmarAPD 1.00: the "nfd" batches and the user's CPF and password digest in every call, in
    // the system's namespace of the city's table.
    {.Classe = TClasseProprio::TZUReNFSeProviderSmarAPD,
     .Fabrica = &TZUReNFSeProviderSmarAPD::New,
     .Escritor = &EscritorNFSe<TNFSeW_SmarAPD>, .Leitor = &LeitorNFSe<TNFSeR_SmarAPD>,
     .Servico = &ServicoSmarAPD(),
     .NameSpaceDaCidade = TNameSpaceCidadeNFSe::Ambiente,
     .ElementosLidos = TZUReNFSeProviderSmarAPD::kElementosLidos},
    // Equiplano: its "es" messages signed and checked against their schemas, escaped in ser:xml.
    {.Classe = TClasseProprio::TZUReNFSeProviderEquiplano,
     .Fabrica = &TZUReNFSeProviderEquiplano::New,
     .Escritor = &EscritorNFSe<TNFSeW_Equiplano>, .Leitor = &LeitorNFSe<TNFSeR_Equiplano>,
     .Servico = &ServicoEquiplano(),
     .ElementosLidos = TZUReNFSeProviderEquiplano::kElementosLidos},
    // The WebFisco family: one RPS per call in the flat parameters of EnvNfe; the five systems
    // differ only in the action base of their cities' table.
    {.Classe = TClasseProprio::TZUReNFSeProviderWebFisco,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Escritor = &EscritorNFSe<TNFSeW_WebFisco>, .Leitor = &LeitorNFSe<TNFSeR_WebFisco>,
     .Servico = &ServicoWebFisco(),
     .ElementosLidos = TZUReNFSeProviderWebFisco::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderFacundo,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Escritor = &EscritorNFSe<TNFSeW_WebFisco>, .Leitor = &LeitorNFSe<TNFSeR_WebFisco>,
     .Servico = &ServicoWebFisco(),
     .ElementosLidos = TZUReNFSeProviderWebFisco::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderFGMaiss,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Escritor = &EscritorNFSe<TNFSeW_WebFisco>, .Leitor = &LeitorNFSe<TNFSeR_WebFisco>,
     .Servico = &ServicoWebFisco(),
     .ElementosLidos = TZUReNFSeProviderWebFisco::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderPriMax,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Escritor = &EscritorNFSe<TNFSeW_WebFisco>, .Leitor = &LeitorNFSe<TNFSeR_WebFisco>,
     .Servico = &ServicoWebFisco(),
     .ElementosLidos = TZUReNFSeProviderWebFisco::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderSam,
     .Fabrica = &TZUReNFSeProviderWebFisco::New,
     .Escritor = &EscritorNFSe<TNFSeW_WebFisco>, .Leitor = &LeitorNFSe<TNFSeR_WebFisco>,
     .Servico = &ServicoWebFisco(),
     .ElementosLidos = TZUReNFSeProviderWebFisco::kElementosLidos},
    // Conam: Reg20 records in a batch with its Reg90 trailer, the login in every request.
    {.Classe = TClasseProprio::TZUReNFSeProviderConam,
     .Fabrica = &TZUReNFSeProviderConam::New,
     .Escritor = &EscritorNFSe<TNFSeW_Conam>, .Leitor = &LeitorNFSe<TNFSeR_Conam>,
     .Servico = &ServicoConam(),
     .ElementosLidos = TZUReNFSeProviderConam::kElementosLidos},
    // RLZ's own layout: one bare nota per call and the month's listing.
    {.Classe = TClasseProprio::TZUReNFSeProviderRLZ, .Fabrica = &TZUReNFSeProviderRLZ::New,
     .Escritor = &EscritorNFSe<TNFSeW_RLZ>, .Leitor = &LeitorNFSe<TNFSeR_RLZ>,
     .Servico = &ServicoRLZ(),
     .ElementosLidos = TZUReNFSeProviderRLZ::kElementosLidos},
    // Agili: plain XML posts named by the city's CNPJ and the issuer's key, codes as negative numbers.
    {.Classe = TClasseProprio::TZUReNFSeProviderAgili, .Fabrica = &TZUReNFSeProviderAgili::New,
     .Escritor = &EscritorNFSe<TNFSeW_Agili>, .Leitor = &LeitorNFSe<TNFSeR_Agili>,
     .Servico = &ServicoAgili(),
     .ElementosLidos = TZUReNFSeProviderAgili::kElementosLidos},
    // Giap and its twin Intertec: plain XML posts named by the registration and the key.
    {.Classe = TClasseProprio::TZUReNFSeProviderGiap, .Fabrica = &TZUReNFSeProviderGiap::New,
     .Escritor = &EscritorNFSe<TNFSeW_Giap>, .Leitor = &LeitorNFSe<TNFSeR_Giap>,
     .Servico = &ServicoGiap(),
     .ElementosLidos = TZUReNFSeProviderGiap::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderIntertec,
     .Fabrica = &TZUReNFSeProviderIntertec::New,
     .Escritor = &EscritorNFSe<TNFSeW_Intertec>, .Leitor = &LeitorNFSe<TNFSeR_Intertec>,
     .Servico = &ServicoGiap(),
     .ElementosLidos = TZUReNFSeProviderGiap::kElementosLidos},
    // Infisc's own layouts: the asynchronous lot and its status, the queries by range and key,
    // the cancellation; 1.1 signs every request.
    {.Classe = TClasseProprio::TZUReNFSeProviderInfisc,
     .Fabrica = &TZUReNFSeProviderInfisc::New,
     .Escritor = &EscritorNFSe<TNFSeW_Infisc>, .Leitor = &LeitorNFSe<TNFSeR_Infisc>,
     .Servico = &ServicoInfisc(),
     .ElementosLidos = TZUReNFSeProviderInfisc::kElementosLidos},
    {.Classe = TClasseProprio::TZUReNFSeProviderInfisc101,
     .Fabrica = &TZUReNFSeProviderInfisc101::New,
     .Escritor = &EscritorNFSe<TNFSeW_Infisc101>, .Leitor = &LeitorNFSe<TNFSeR_Infisc>,
     .Servico = &ServicoInfisc(),
     .ElementosLidos = TZUReNFSeProviderInfisc::kElementosLidos},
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
