// The requests of the family's providers whose namespaces, actions and schema folders come from
// the city's section of the city table or from the environment: a city of the test's own table,
// in production and in homologation, against the municipal stand-in. One table of each
// provider's operations with the action, the envelope's declarations and the request's shape,
// each message valid against the schema of its system; what each provider changes in its RPS;
// and a city whose table leaves out what the provider takes from it, refused before anything is
// sent.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "support/Comando.h"
#include "support/TestFiles.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderCitta203.h"

namespace tarvo::nfse::teste {
namespace {

using A = TZUReTipoAmbiente;
using tarvo::teste::TRespostaMunicipal;

// A key of the city's section in both environments: "ProNameSpace=…", "HomNameSpace=…".
std::vector<std::string> Chave(const std::string& chave, const std::string& producao, const std::string& homologacao) {
  // The environment is only a prefix of the key, so one call gives a pair that differs in its
  // first three letters: Chave("NameSpace", p, h) yields "ProNameSpace=p" and then
  // "HomNameSpace=h". Giving both values a different host lets a test notice a provider that reads
  // the key of the wrong environment, because the expected text would then hold the other host.
  return {"Pro" + chave + "=" + producao, "Hom" + chave + "=" + homologacao};
}
// Joins the key lists of a city into one section. The left list is taken by value and returned, so
// a chain such as Chave + Chave + Chave keeps adding to its own copy and changes no constant. The
// order is kept, left before right, and a repeated key is not removed: two Chave calls with
// different names give four lines.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each of these constants wraps one call on the fixture in a lambda that captures nothing and
// receives the fixture as its argument. That lets a table row hold the operation as plain data and
// run it later with *this, once the row's city is in place. What it returns is the message text
// that the loop then checks as envio.
const TOperacaoPedido kLoteAssincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); };
const TOperacaoPedido kLoteSincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); };
const TOperacaoPedido kUnitario = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meUnitario); };
// The query of a batch, run through the fixture like the emissions above. Providers name the same
// operation differently in their actions and elements, such as ConsultarLoteRps, consultarLoteRps
// or ACONSULTARLOTERPS.Execute, so the rows share this constant and spell out the expected name
// themselves.
const TOperacaoPedido kLote = [](PedidosAbrasf2& t) { return t.ConsultarLote(); };
const TOperacaoPedido kFaixa = [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); };
const TOperacaoPedido kRps = [](PedidosAbrasf2& t) { return t.ConsultarRps(); };
const TOperacaoPedido kCancelar = [](PedidosAbrasf2& t) { return t.Cancelar(); };
const TOperacaoPedido kSubstituir = [](PedidosAbrasf2& t) { return t.Substituir(); };
// A cancellation with its reason filled in. It calls the provider's CancelaNFSe itself because the
// fixture's Cancelar leaves the reason out: for ModernizacaoPublica and Sudoeste that ends in
// error X110 with nothing sent, as the test of their RPS further down shows. A row of either
// provider that used kCancelar would therefore fail at the count of requests.
const TOperacaoPedido kCancelarComMotivo = [](PedidosAbrasf2& t) {
  TNFSeCancelaNFSeResponse& r = t.W().CancelaNFSe;
  // The response is held by the component and reached by reference, so it may still carry what an
  // earlier operation left. Clear must come before the three fields are filled, since after them
  // it would wipe what the request is built from.
  r.Clear();
  r.InfCancelamento.NumeroNFSe = "10";
  r.InfCancelamento.CodCancelamento = "1";
  r.InfCancelamento.MotCancelamento = "Erro na emissao";
  t.P().CancelaNFSe();
  // CancelaNFSe leaves the message it built in the same response object that carried the input.
  // The lambda returns that text so that the loop can treat this operation like the ones that go
  // through the fixture.
  return r.ArquivoEnvio;
};

// DeISS's city gives its namespace and action base per environment.
const std::vector<std::string> kCidadeDeISS =
    Chave("NameSpace", "http://pro.deiss.example/ws", "http://hom.deiss.example/ws") +
    Chave("SoapAction", "http://pro.deiss.example/ws/", "http://hom.deiss.example/ws/");

// Actcon's city gives every namespace and action per environment: its production messages in the
// ABRASF namespace, its homologation ones in a namespace of its own.
const std::string kNsActconHom = "http://hom.actcon.example/nfse.xsd";
// Two namespaces are kept apart here: XMLNameSpace is the one the messages and the header declare,
// NameSpace the one of the request element around them. SoapAction already ends in "/", so the
// action is the base with the operation's name joined on, for instance the base ending in "ws/"
// plus RecepcionarLoteRps.
const std::vector<std::string> kCidadeActcon =
    Chave("XMLNameSpace", kNamespaceAbrasf2, kNsActconHom) +
    Chave("NameSpace", "http://pro.actcon.example/ws", "http://hom.actcon.example/ws") +
    Chave("SoapAction", "http://pro.actcon.example/ws/", "http://hom.actcon.example/ws/");

// Libre's and NotaInteligente's cities give the envelope's namespace per environment.
const std::vector<std::string> kCidadeLibre =
    Chave("NameSpace", "https://pro.libre.example/webservice/index/producao",
          "https://hom.libre.example/webservice/index/producao");
// No SoapAction is given because this provider's expected action is the operation's name alone,
// such as RecepcionarLoteRps. The namespace shows up in the envelope as the default one, without a
// prefix.
const std::vector<std::string> kCidadeNotaInteligente =
    Chave("NameSpace", "http://pro.ni.example/ws", "http://hom.ni.example/ws");
// Libre's messages are expected in this namespace although their layout is the 2.04 one. That is
// why the rows of Libre carry "***" as their schema and why the test of its answers turns the
// validation off.
const std::string kNsAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// Fisco's and eReceita's cities give their service's namespace (and eReceita its action base)
// per environment.
const std::vector<std::string> kCidadeFisco =
    Chave("NameSpace", "https://pro.fisco.example/wsnfseabrasf/ServicosNFSEAbrasf.asmx",
          "https://hom.fisco.example/wsnfseabrasf/ServicosNFSEAbrasfHomologacao.asmx");
// The action base ends in "#" and not in "/", and the operation is joined on directly: the
// homologation base plus RecepcionarLoteRpsSincrono gives an action ending in
// "NfseWebService#RecepcionarLoteRpsSincrono". Dropping the "#" from the key would make the
// expected actions wrong, as no separator is added between the two.
const std::vector<std::string> kCidadeeReceita =
    Chave("NameSpace", "http://pro.ereceita.example/soap/NfseWebService",
          "http://hom.ereceita.example/soap/NfseWebService") +
    Chave("SoapAction", "http://pro.ereceita.example/soap/NfseWebService#",
          "http://hom.ereceita.example/soap/NfseWebService#");

// Etherium 2.04's city gives its namespace per environment.
const std::vector<std::string> kCidadeEtherium =
    Chave("NameSpace", "http://pro.etherium.example/ws", "http://hom.etherium.example/ws");

// SiapSistemas's city names its alias.
const std::vector<std::string> kCidadeSiapSistemas = {"Params=AliasCidade:Santarem"};
const std::string kCabecalhoSiapSistemas = "<nfse:Cabecalho xmlns=\"" + std::string(kNamespaceAbrasf2) +
                                           "\"><Versao>1.0</Versao><versaoDados>2.03</versaoDados></nfse:Cabecalho>";

// ISSJoinville's city gives its messages' namespace, its service's and its action base per
// environment; its production messages in the ABRASF namespace.
const std::vector<std::string> kCidadeISSJoinville =
    Chave("XMLNameSpace", kNamespaceAbrasf2, "http://hom.joinville.example/nfse") +
    Chave("NameSpace", "https://pro.joinville.example/ws", "https://hom.joinville.example/ws") +
    Chave("SoapAction", "https://pro.joinville.example/ws", "https://hom.joinville.example/ws/");
// The namespace of XML Signature. Isaneto's asynchronous batch is expected to declare it twice, as
// xd on the envelope and as ns2 on the request element, so both fragments are built from this one
// constant.
const std::string kAssinaturaXml = "http://www.w3.org/2000/09/xmldsig#";

// fintelISS 2.02's city gives its messages' namespace for production only, which serves both
// environments.
const std::vector<std::string> kCidadefintelISS = {"ProXMLNameSpace=" + std::string(kNamespaceAbrasf2)};

// The header of a provider that writes the versions apart.
std::string Cabecalho(const std::string& versao, const std::string& ns, const std::string& versaoDados) {
  // The text is compared character by character inside the request, so the order of the attributes
  // matters: versao first, then xmlns. Cabecalho("1.00", ns, "2.01") gives a cabecalho element
  // with versao 1.00 whose versaoDados is 2.01; callers mostly pass the same version twice, and
  // Actcon is the one that separates them. Escaping is left to the caller.
  return "<cabecalho versao=\"" + versao + "\" xmlns=\"" + ns + "\"><versaoDados>" + versaoDados +
         "</versaoDados></cabecalho>";
}

// One request to build and check. The rows fill it by position, so a new field belongs at the end
// with a default, as Schema has; otherwise the existing rows would shift. The fields up to Cidade
// set up the provider, Executar runs it, and the remaining ones describe what has to come out.
// Acao tells two cases apart: an empty string is a SOAPAction header sent empty, "ausente" is no
// header at all.
struct TCasoPedido {
  const char* Nome;
  TClasseProvedorNFSe Classe;
  const char* Provedor;
  const char* Versao;  // the city's; the schema's folder too
  A Ambiente;
  std::vector<std::string> Cidade;  // the city's keys
  TOperacaoPedido Executar;
  std::string Acao;                   // the SOAPAction header ("ausente": none)
  std::vector<std::string> Corpo;     // in the request's body, in this order
  std::string Inicio;                 // the message's start
  // The schema the message is valid against; empty: the ABRASF one of Versao; "***": none is
  // published, the text is checked as it stands; "+": the provider checks it against the ABRASF
  // one of Versao before it changes it into the system's form.
  std::string Schema = "";
};

TEST_F(PedidosAbrasf2, PedidosPorCidadeEAmbiente) {
  const std::string ns = kNsPedidos;
  // Reading a row: for DeISS's synchronous batch in homologation, the city gives the base ending
  // in "ws/", so the action is that base plus RecepcionarLoteRpsSincrono, and the envelope
  // declares the homologation namespace as tns. EscaparValorXml is applied to fragments that
  // travel as escaped text; fragments inside CDATA or sent as markup are written as they are.
  // Versao is the city's version and may differ from the one written: Digifred is set up as 2.01
  // and its batch says 2.00.
  const TCasoPedido casos[] = {
      // Coplan: each operation a procedure holding its request element, the header and the
      // message in CDATA; the procedures' namespace by environment.
      {"Coplan lote, homologação", CP::TZUReNFSeProviderCoplan201, "Coplan", "2.01", A::taHomologacao, {},
       kLoteAssincrono, "Tributarioaction/ANFSE_WEB_SERVICE.RECEPCIONARLOTERPS",
       {"xmlns:trib=\"Tributario\"", "xmlns:trib1=\"TributarioGx16New\"",
        "<trib:nfse_web_service.RECEPCIONARLOTERPS><trib:Recepcionarloterpsrequest><trib1:nfseCabecMsg><![CDATA["
        "<cabecalho versao=\"2.01\"",
        "]]></trib1:nfseCabecMsg><trib1:nfseDadosMsg><![CDATA[<EnviarLoteRpsEnvio",
        "]]></trib1:nfseDadosMsg></trib:Recepcionarloterpsrequest></trib:nfse_web_service.RECEPCIONARLOTERPS>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.01\">"},
      {"Coplan faixa, produção", CP::TZUReNFSeProviderCoplan201, "Coplan", "2.01", A::taProducao, {}, kFaixa,
       "Tributarioaction/ANFSE_WEB_SERVICE.CONSULTARNFSEFAIXA",
       {"xmlns:trib1=\"Tributario_PRODUCAO_FULL\"",
        "<trib:nfse_web_service.CONSULTARNFSEFAIXA><trib:Consultarnfseporfaixarequest><trib1:nfseCabecMsg>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>"},
      {"Coplan substituição", CP::TZUReNFSeProviderCoplan201, "Coplan", "2.01", A::taHomologacao, {}, kSubstituir,
       "Tributarioaction/ANFSE_WEB_SERVICE.SUBSTITUIRNFSE",
       {"<trib:nfse_web_service.SUBSTITUIRNFSE><trib:Substituirnfserequest>"},
       "<SubstituirNfseEnvio xmlns=\"" + ns + "\"><SubstituicaoNfse"},
      // DeISS: the city's namespace and action of the environment.
      {"DeISS lote síncrono, homologação", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taHomologacao,
       kCidadeDeISS, kLoteSincrono, "http://hom.deiss.example/ws/RecepcionarLoteRpsSincrono",
       {"xmlns:tns=\"http://hom.deiss.example/ws\"",
        "<tns:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>" + EscaparValorXml("<cabecalho versao=\"2.03\""),
        "<nfseDadosMsg>" + EscaparValorXml("<EnviarLoteRpsSincronoEnvio")},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.03\">"},
      {"DeISS cancelamento, produção", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taProducao, kCidadeDeISS,
       kCancelar, "http://pro.deiss.example/ws/CancelarNfse",
       {"xmlns:tns=\"http://pro.deiss.example/ws\"", "<tns:CancelarNfseRequest><nfseCabecMsg>"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento"},
      {"DeISS RPS, produção", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taProducao, kCidadeDeISS, kRps,
       "http://pro.deiss.example/ws/ConsultarNfsePorRps", {"<tns:ConsultarNfsePorRpsRequest><nfseCabecMsg>"},
       "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">"},
      // Digifred: the ABRASF service namespace under ns2, whatever the environment. It writes
      // 2.00, which has no published schema, with dates and times where 2.01 has dates: the texts
      // are checked as they stand.
      {"Digifred lote, produção", CP::TZUReNFSeProviderDigifred200, "Digifred", "2.01", A::taProducao, {},
       kLoteAssincrono, kNsServicoPedidos + "/RecepcionarLoteRps",
       {"xmlns:ns2=\"" + kNsServicoPedidos + "\"", "<ns2:RecepcionarLoteRpsRequest><nfseCabecMsg>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\"><NumeroLote>15</NumeroLote>"
       "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>1"
       "</QuantidadeRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1U\"><Rps><IdentificacaoRps>"
       "<Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2026-01-02T00:00:00"
       "</DataEmissao>",
       "***"},
      {"Digifred faixa, homologação", CP::TZUReNFSeProviderDigifred200, "Digifred", "2.01", A::taHomologacao, {},
       kFaixa, kNsServicoPedidos + "/ConsultarNfsePorFaixa", {"<ns2:ConsultarNfsePorFaixaRequest><nfseCabecMsg>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>"
           "<Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       "***"},
      // Actcon: the city's messages' namespace, its request element's namespace and its action
      // base, each of the environment; the header at 1.00 with the data version apart. Its own
      // schemas are not published: the ABRASF ones take the messages in its namespace, but for
      // the 2.02 RPS, whose emission carries its time.
      {"Actcon 2.01 lote, produção", CP::TZUReNFSeProviderActcon201, "Actcon", "2.01", A::taProducao, kCidadeActcon,
       kLoteAssincrono, "http://pro.actcon.example/ws/RecepcionarLoteRps",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">",
        "<nfse:RecepcionarLoteRpsRequest xmlns:nfse=\"http://pro.actcon.example/ws\"><nfseCabecMsg>" +
            EscaparValorXml(Cabecalho("1.00", ns, "2.01")) + "</nfseCabecMsg><nfseDadosMsg>" +
            EscaparValorXml("<EnviarLoteRpsEnvio xmlns=\"" + ns + "\">")},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.01\">"},
      {"Actcon 2.01 faixa, homologação", CP::TZUReNFSeProviderActcon201, "Actcon", "2.01", A::taHomologacao,
       kCidadeActcon, kFaixa, "http://hom.actcon.example/ws/ConsultarNfsePorFaixa",
       {"<nfse:ConsultarNfsePorFaixaRequest xmlns:nfse=\"http://hom.actcon.example/ws\"><nfseCabecMsg>" +
        EscaparValorXml(Cabecalho("1.00", kNsActconHom, "2.01"))},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsActconHom + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       "***"},
      {"Actcon 2.02 lote síncrono, homologação", CP::TZUReNFSeProviderActcon202, "Actcon", "2.02", A::taHomologacao,
       kCidadeActcon, kLoteSincrono, "http://hom.actcon.example/ws/RecepcionarLoteRpsSincrono",
       {"<nfse:RecepcionarLoteRpsSincronoRequest xmlns:nfse=\"http://hom.actcon.example/ws\"><nfseCabecMsg>" +
        EscaparValorXml(Cabecalho("1.00", kNsActconHom, "2.02"))},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsActconHom + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">",
       "***"},
      {"Actcon 2.02 cancelamento, produção", CP::TZUReNFSeProviderActcon202, "Actcon", "2.02", A::taProducao,
       kCidadeActcon, kCancelar, "http://pro.actcon.example/ws/CancelarNfse",
       {"<nfse:CancelarNfseRequest xmlns:nfse=\"http://pro.actcon.example/ws\"><nfseCabecMsg>" +
        EscaparValorXml(Cabecalho("1.00", ns, "2.02"))},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento"},
      {"Actcon 2.02 substituição, produção", CP::TZUReNFSeProviderActcon202, "Actcon", "2.02", A::taProducao,
       kCidadeActcon, kSubstituir, "http://pro.actcon.example/ws/SubstituirNfse",
       {"<nfse:SubstituirNfseRequest xmlns:nfse=\"http://pro.actcon.example/ws\"><nfseCabecMsg>"},
       "<SubstituirNfseEnvio xmlns=\"" + ns + "\"><SubstituicaoNfse", "***"},
      // ModernizacaoPublica and Sudoeste: the operation under "def", its header and message in
      // Nfsecabecmsg and Nfsedadosmsg, no action; the cancellation with its reason, which the
      // ABRASF 2.02 schema does not have (their own schemas are not published).
      {"ModernizacaoPublica lote síncrono", CP::TZUReNFSeProviderModernizacaoPublica202, "ModernizacaoPublica",
       "2.02", A::taProducao, {}, kLoteSincrono, "",
       {"xmlns:def=\"" + kNsServicoPedidos + "\"",
        "<def:RecepcionarLoteRpsSincrono><Nfsecabecmsg>" + EscaparValorXml(Cabecalho("2.02", ns, "2.02")) +
            "</Nfsecabecmsg><Nfsedadosmsg>" + EscaparValorXml("<EnviarLoteRpsSincronoEnvio")},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">"},
      {"ModernizacaoPublica cancelamento", CP::TZUReNFSeProviderModernizacaoPublica202, "ModernizacaoPublica",
       "2.02", A::taHomologacao, {}, kCancelarComMotivo, "", {"<def:CancelarNfse><Nfsecabecmsg>"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento", "***"},
      {"Sudoeste faixa", CP::TZUReNFSeProviderSudoeste202, "Sudoeste", "2.02", A::taProducao, {}, kFaixa, "",
       {"<def:ConsultarNfsePorFaixa><Nfsecabecmsg>" + EscaparValorXml(Cabecalho("2.02", ns, "2.02"))},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>"},
      {"Sudoeste cancelamento", CP::TZUReNFSeProviderSudoeste202, "Sudoeste", "2.02", A::taProducao, {},
       kCancelarComMotivo, "", {"<def:CancelarNfse><Nfsecabecmsg>"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento", "***"},
      {"Sudoeste lote", CP::TZUReNFSeProviderSudoeste202, "Sudoeste", "2.02", A::taProducao, {}, kLoteAssincrono, "",
       {"<def:RecepcionarLoteRps><Nfsecabecmsg>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">"},
      // Citta: the message itself as the body, its root renamed after the operation under the
      // envelope's nfse prefix, without the ABRASF namespace.
      {"Citta lote", CP::TZUReNFSeProviderCitta203, "Citta", "2.03", A::taProducao, {}, kLoteAssincrono,
       kNsServicoPedidos + "/RecepcionarLoteRps",
       {"xmlns:nfse=\"" + kNsServicoPedidos + "\"", "<soapenv:Body><nfse:RecepcionarLoteRpsEnvio><LoteRps"},
       "<nfse:RecepcionarLoteRpsEnvio><LoteRps Id=\"Lote_15\" versao=\"2.03\"><NumeroLote>15</NumeroLote>", "+"},
      {"Citta faixa", CP::TZUReNFSeProviderCitta203, "Citta", "2.03", A::taHomologacao, {}, kFaixa,
       kNsServicoPedidos + "/ConsultarNfsePorFaixa", {"<soapenv:Body><nfse:ConsultarNfsePorFaixaEnvio><Prestador>"},
       "<nfse:ConsultarNfsePorFaixaEnvio>" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial></Faixa><Pagina>1</Pagina></nfse:ConsultarNfsePorFaixaEnvio>",
       "+"},
      {"Citta cancelamento", CP::TZUReNFSeProviderCitta203, "Citta", "2.03", A::taProducao, {}, kCancelar,
       kNsServicoPedidos + "/CancelarNfse", {"<soapenv:Body><nfse:CancelarNfseEnvio><Pedido>"},
       "<nfse:CancelarNfseEnvio><Pedido><InfPedidoCancelamento", "+"},
      // Libre: the message alone, escaped in xml, in the city's namespace of the environment;
      // no action, no Id, no version on the batch, its messages in the ABRASF 1.x namespace
      // (with the 2.04 layout no schema takes).
      {"Libre lote, homologação", CP::TZUReNFSeProviderLibre204, "Libre", "2.04", A::taHomologacao, kCidadeLibre,
       kLoteAssincrono, "",
       {"xmlns:nfse=\"https://hom.libre.example/webservice/index/producao\"",
        "<nfse:RecepcionarLoteRps><xml>" + EscaparValorXml("<EnviarLoteRpsEnvio xmlns=\"" + kNsAbrasf1 + "\">"),
        "</xml></nfse:RecepcionarLoteRps>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + kNsAbrasf1 + "\"><LoteRps><NumeroLote>15</NumeroLote><Prestador><CpfCnpj>"
       "<Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>"
       "<QuantidadeRps>1</QuantidadeRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico><Rps>",
       "***"},
      {"Libre faixa, produção", CP::TZUReNFSeProviderLibre204, "Libre", "2.04", A::taProducao, kCidadeLibre, kFaixa,
       "",
       {"xmlns:nfse=\"https://pro.libre.example/webservice/index/producao\"", "<nfse:ConsultarNfsePorFaixa><xml>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsAbrasf1 + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>",
       "***"},
      {"Libre cancelamento, produção", CP::TZUReNFSeProviderLibre204, "Libre", "2.04", A::taProducao, kCidadeLibre,
       kCancelar, "", {"<nfse:CancelarNfse><xml>"},
       "<CancelarNfseEnvio xmlns=\"" + kNsAbrasf1 + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + kNsAbrasf1 +
           "\"><IdentificacaoNfse>",
       "***"},
      // NotaInteligente: the city's namespace the envelope's default, the operation's element
      // with the message escaped in Body, the action its name.
      {"NotaInteligente lote, homologação", CP::TZUReNFSeProviderNotaInteligente200, "NotaInteligente", "2.01",
       A::taHomologacao, kCidadeNotaInteligente, kLoteAssincrono, "RecepcionarLoteRps",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns=\"http://hom.ni.example/ws\">",
        "<soapenv:Body><RecepcionarLoteRps><Body>" + EscaparValorXml("<EnviarLoteRpsEnvio"),
        "</Body></RecepcionarLoteRps></soapenv:Body>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">"},
      {"NotaInteligente unitário, produção", CP::TZUReNFSeProviderNotaInteligente200, "NotaInteligente", "2.01",
       A::taProducao, kCidadeNotaInteligente, kUnitario, "GerarNfse",
       {"xmlns=\"http://pro.ni.example/ws\"", "<GerarNfse><Body>"}, "<GerarNfseEnvio xmlns=\"" + ns + "\">"},
      {"NotaInteligente cancelamento", CP::TZUReNFSeProviderNotaInteligente200, "NotaInteligente", "2.01",
       A::taProducao, kCidadeNotaInteligente, kCancelar, "CancelarNfse", {"<CancelarNfse><Body>"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\">"},
      {"NotaInteligente consulta de lote", CP::TZUReNFSeProviderNotaInteligente200, "NotaInteligente", "2.01",
       A::taProducao, kCidadeNotaInteligente, kLote, "ConsultarLoteRps", {"<ConsultarLoteRps><Body>"},
       "<ConsultarLoteRpsEnvio xmlns=\"" + ns + "\">"},
      // Mitra: the ABRASF request wrapper under ns2, declared on the envelope beside the SOAP one
      // alone, no action. Its own schema is not published, nor its namespace: the family's is
      // its messages' and the ABRASF schema takes them.
      {"Mitra lote síncrono", CP::TZUReNFSeProviderMitra200, "Mitra", "2.01", A::taProducao, {}, kLoteSincrono, "",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns2=\"" + ns + "\">",
        "<ns2:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>" + EscaparValorXml(Cabecalho("2.00", ns, "2.00")) +
            "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml("<EnviarLoteRpsSincronoEnvio")},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">"},
      {"Mitra cancelamento", CP::TZUReNFSeProviderMitra200, "Mitra", "2.01", A::taHomologacao, {}, kCancelar, "",
       {"<ns2:CancelarNfseRequest><nfseCabecMsg>"}, "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      // Link3: the message alone, escaped, right inside the operation's element, whose name is
      // the action; every RPS signed under the Id of its declaration.
      {"Link3 lote", CP::TZUReNFSeProviderLink3200, "Link3", "2.01", A::taProducao, {}, kLoteAssincrono,
       "recepcionarLoteRps",
       {"xmlns:tns=\"" + kNsServicoPedidos + "\"",
        "<soapenv:Body><tns:recepcionarLoteRps>" + EscaparValorXml("<EnviarLoteRpsEnvio xmlns=\"" + ns + "\">"),
        "</tns:recepcionarLoteRps></soapenv:Body>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">"},
      {"Link3 cancelamento", CP::TZUReNFSeProviderLink3200, "Link3", "2.01", A::taHomologacao, {}, kCancelar,
       "cancelarNfse", {"<tns:cancelarNfse>" + EscaparValorXml("<CancelarNfseEnvio")},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      {"Link3 faixa", CP::TZUReNFSeProviderLink3200, "Link3", "2.01", A::taHomologacao, {}, kFaixa,
       "consultarNfsePorFaixa", {"<tns:consultarNfsePorFaixa>"}, "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">"},
      // NEAInformatica: the message in CDATA inside an element named like an ABRASF root, inside
      // the operation's element; no action.
      {"NEAInformatica lote", CP::TZUReNFSeProviderNEAInformatica200, "NEAInformatica", "2.01", A::taProducao, {},
       kLoteAssincrono, "",
       {"xmlns:nfse=\"" + kNsServicoPedidos + "\"",
        "<nfse:RecepcionarLoteRps><EnviarLoteRpsEnvio><![CDATA[<EnviarLoteRpsEnvio xmlns=\"" + ns + "\">",
        "]]></EnviarLoteRpsEnvio></nfse:RecepcionarLoteRps>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">"},
      {"NEAInformatica RPS", CP::TZUReNFSeProviderNEAInformatica200, "NEAInformatica", "2.01", A::taHomologacao, {},
       kRps, "", {"<nfse:ConsultarNfsePorRps><ConsultarNfsePorRpsEnvio><![CDATA[<ConsultarNfseRpsEnvio"},
       "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">"},
      {"NEAInformatica cancelamento", CP::TZUReNFSeProviderNEAInformatica200, "NEAInformatica", "2.01",
       A::taProducao, {}, kCancelar, "", {"<nfse:CancelarNfse><CancelarNfseEnvio><![CDATA[<CancelarNfseEnvio"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      // Fisco: SOAP 1.2 (the action in the content type), the message in CDATA without the
      // ABRASF namespace it was validated with.
      {"Fisco lote, homologação", CP::TZUReNFSeProviderFisco203, "Fisco", "2.03", A::taHomologacao, kCidadeFisco,
       kLoteAssincrono, "ausente",
       {"<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:nfse=\""
        "https://hom.fisco.example/wsnfseabrasf/ServicosNFSEAbrasfHomologacao.asmx\">",
        "<soapenv:Body><nfse:recepcionarLoteRps><nfse:xml><![CDATA[<EnviarLoteRpsEnvio><LoteRps Id=\"Lote_15\"",
        "]]></nfse:xml></nfse:recepcionarLoteRps></soapenv:Body>"},
       "<EnviarLoteRpsEnvio><LoteRps Id=\"Lote_15\" versao=\"2.03\"><NumeroLote>15</NumeroLote>", "+"},
      {"Fisco faixa, produção", CP::TZUReNFSeProviderFisco203, "Fisco", "2.03", A::taProducao, kCidadeFisco, kFaixa,
       "ausente",
       {"xmlns:nfse=\"https://pro.fisco.example/wsnfseabrasf/ServicosNFSEAbrasf.asmx\"",
        "<nfse:consultarNfsePorFaixa><nfse:xml><![CDATA[<ConsultarNfseFaixaEnvio><Prestador>"},
       "<ConsultarNfseFaixaEnvio>" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>",
       "+"},
      {"Fisco cancelamento, produção", CP::TZUReNFSeProviderFisco203, "Fisco", "2.03", A::taProducao, kCidadeFisco,
       kCancelar, "ausente", {"<nfse:cancelarNfse><nfse:xml><![CDATA[<CancelarNfseEnvio><Pedido><InfPedidoCancelamento"},
       "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento", "+"},
      // eReceita: the ABRASF wrapper under nfs, the city's namespace and action base.
      {"eReceita lote síncrono, homologação", CP::TZUReNFSeProvidereReceita202, "eReceita", "2.02", A::taHomologacao,
       kCidadeeReceita, kLoteSincrono, "http://hom.ereceita.example/soap/NfseWebService#RecepcionarLoteRpsSincrono",
       {"xmlns:nfs=\"http://hom.ereceita.example/soap/NfseWebService\"",
        "<nfs:RecepcionarLoteRpsSincronoRequest><nfs:nfseCabecMsg>" + EscaparValorXml(Cabecalho("2.02", ns, "2.02")) +
            "</nfs:nfseCabecMsg><nfs:nfseDadosMsg>" + EscaparValorXml("<EnviarLoteRpsSincronoEnvio"),
        "</nfs:nfseDadosMsg></nfs:RecepcionarLoteRpsSincronoRequest>"},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">"},
      {"eReceita faixa, produção", CP::TZUReNFSeProvidereReceita202, "eReceita", "2.02", A::taProducao,
       kCidadeeReceita, kFaixa, "http://pro.ereceita.example/soap/NfseWebService#ConsultarNfseFaixa",
       {"xmlns:nfs=\"http://pro.ereceita.example/soap/NfseWebService\"", "<nfs:ConsultarNfseFaixaRequest>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">"},
      {"eReceita cancelamento, produção", CP::TZUReNFSeProvidereReceita202, "eReceita", "2.02", A::taProducao,
       kCidadeeReceita, kCancelar, "http://pro.ereceita.example/soap/NfseWebService#CancelarNfse",
       {"<nfs:CancelarNfseRequest><nfs:nfseCabecMsg>"}, "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      // Etherium 2.03: the operation's element unprefixed in its service's namespace, the
      // envelope's default, which is the header's and, with a "/", the actions' base.
      {"Etherium 2.03 lote", CP::TZUReNFSeProviderEtherium203, "Etherium", "2.03", A::taProducao, {},
       kLoteAssincrono, kNsServicoPedidos + "/RecepcionarLoteRps",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns=\"" + kNsServicoPedidos + "\">",
        "<soapenv:Body><RecepcionarLoteRps><nfseCabecMsg>" + EscaparValorXml(Cabecalho("2.03", kNsServicoPedidos, "2.03")) +
            "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml("<EnviarLoteRpsEnvio")},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.03\">"},
      {"Etherium 2.03 faixa", CP::TZUReNFSeProviderEtherium203, "Etherium", "2.03", A::taHomologacao, {}, kFaixa,
       kNsServicoPedidos + "/ConsultarNfsePorFaixa", {"<ConsultarNfsePorFaixa><nfseCabecMsg>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">"},
      // Etherium 2.04: the message alone in xml, the city's namespace of the environment and the
      // action that namespace, "#" and the operation.
      {"Etherium 2.04 lote síncrono, homologação", CP::TZUReNFSeProviderEtherium204, "Etherium", "2.04",
       A::taHomologacao, kCidadeEtherium, kLoteSincrono, "http://hom.etherium.example/ws#RecepcionarLoteRpsSincrono",
       {"xmlns:ws=\"http://hom.etherium.example/ws\"",
        "<ws:RecepcionarLoteRpsSincrono><xml>" + EscaparValorXml("<EnviarLoteRpsSincronoEnvio"),
        "</xml></ws:RecepcionarLoteRpsSincrono>"},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15"
       "</NumeroLote><Prestador>"},
      {"Etherium 2.04 faixa, produção", CP::TZUReNFSeProviderEtherium204, "Etherium", "2.04", A::taProducao,
       kCidadeEtherium, kFaixa, "http://pro.etherium.example/ws#ConsultarNfseFaixa",
       {"xmlns:ws=\"http://pro.etherium.example/ws\"", "<ws:ConsultarNfseFaixa><xml>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>"},
      {"Etherium 2.04 substituição, produção", CP::TZUReNFSeProviderEtherium204, "Etherium", "2.04", A::taProducao,
       kCidadeEtherium, kSubstituir, "http://pro.etherium.example/ws#SubstituirNfse", {"<ws:SubstituirNfse><xml>"},
       "<SubstituirNfseEnvio xmlns=\"" + ns + "\"><SubstituicaoNfse"},
      // Sistemas4R: a procedure per operation, named by environment, the message alone in
      // Entrada. Its RPS signature covers the inner Rps group, where no published schema has one.
      {"Sistemas4R lote síncrono, homologação", CP::TZUReNFSeProvider4R200, "Sistemas4R", "2.01", A::taHomologacao,
       {}, kLoteSincrono, "Abrasf2action/AHRECEPCIONARLOTERPSSINCRONO.Execute",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">",
        "<soapenv:Body><hRecepcionarLoteRpsSincrono.Execute xmlns=\"Abrasf2\"><Entrada>" +
            EscaparValorXml("<EnviarLoteRpsSincronoEnvio"),
        "</Entrada></hRecepcionarLoteRpsSincrono.Execute></soapenv:Body>"},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.00\">", "***"},
      {"Sistemas4R consulta de lote, produção", CP::TZUReNFSeProvider4R200, "Sistemas4R", "2.01", A::taProducao, {},
       kLote, "AbrasfNFSeactionACONSULTARLOTERPS.Execute", {"<ConsultarLoteRps.Execute xmlns=\"AbrasfNFSe\"><Entrada>"},
       "<ConsultarLoteRpsEnvio xmlns=\"" + ns + "\">"},
      {"Sistemas4R consulta de lote, homologação", CP::TZUReNFSeProvider4R200, "Sistemas4R", "2.01", A::taHomologacao,
       {}, kLote, "AbrasfNFSeactionAHCONSULTARLOTERPS.Execute", {"<hConsultarLoteRps.Execute xmlns=\"AbrasfNFSe\">"},
       "<ConsultarLoteRpsEnvio xmlns=\"" + ns + "\">"},
      {"Sistemas4R RPS, produção", CP::TZUReNFSeProvider4R200, "Sistemas4R", "2.01", A::taProducao, {}, kRps,
       "Abrasf2action/ACONSULTARNFSEPORRPS.Execute", {"<ConsultarNfsePorRps.Execute xmlns=\"Abrasf2\"><Entrada>"},
       "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">"},
      {"Sistemas4R cancelamento, homologação", CP::TZUReNFSeProvider4R200, "Sistemas4R", "2.01", A::taHomologacao, {},
       kCancelar, "Abrasf2action/AHCANCELARNFSE.Execute", {"<hCancelarNfse.Execute xmlns=\"Abrasf2\"><Entrada>"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      // SiapSistemas: a procedure per operation in the alias's namespace, its own header and the
      // message as markup side by side; the batch in its own layout, nothing validated.
      {"SiapSistemas lote síncrono, homologação", CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03",
       A::taHomologacao, kCidadeSiapSistemas, kLoteSincrono, "SantaremRPSaction/ARECEPCIONARLOTERPSSINCRONO.Execute",
       {"xmlns:nfse=\"SantaremRPS\"",
        "<soapenv:Body><nfse:RecepcionarLoteRpsSincrono.Execute>" + kCabecalhoSiapSistemas +
            "<nfse:Enviarloterpssincronoenvio xmlns=\"" + ns + "\"><LoteRps><NumeroLote>15</NumeroLote>",
        "</nfse:Enviarloterpssincronoenvio></nfse:RecepcionarLoteRpsSincrono.Execute></soapenv:Body>"},
       "<nfse:Enviarloterpssincronoenvio xmlns=\"" + ns + "\"><LoteRps><NumeroLote>15</NumeroLote>"
       "<Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>1</QuantidadeRps>"
       "<ListaRps><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1U\"><Id>Dec_1U</Id><Rps>",
       "***"},
      {"SiapSistemas lote, produção", CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03", A::taProducao,
       kCidadeSiapSistemas, kLoteAssincrono, "SantaremRPSaction/ARECEPCIONARLOTERPS.Execute",
       {"<nfse:RecepcionarLoteRps.Execute>" + kCabecalhoSiapSistemas + "<nfse:Enviarloterpsenvio"},
       "<nfse:Enviarloterpsenvio xmlns=\"" + ns + "\"><LoteRps><NumeroLote>15</NumeroLote>", "***"},
      {"SiapSistemas unitário", CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03", A::taProducao,
       kCidadeSiapSistemas, kUnitario, "SantaremRPSaction/AGERARNFSE.Execute",
       {"<nfse:GerarNfse.Execute>" + kCabecalhoSiapSistemas + "<nfse:Gerarnfseenvio xmlns=\"" + ns + "\"><Rps>"},
       "<nfse:Gerarnfseenvio xmlns=\"" + ns + "\"><Rps><InfDeclaracaoPrestacaoServico", "***"},
      {"SiapSistemas consulta de lote", CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03",
       A::taHomologacao, kCidadeSiapSistemas, kLote, "SantaremRPSaction/ACONSULTARLOTERPS.Execute",
       {"<nfse:ConsultarLoteRps.Execute>" + kCabecalhoSiapSistemas + "<nfse:Consultarloterpsenvio"},
       "<nfse:Consultarloterpsenvio xmlns=\"" + ns + "\">", "***"},
      {"SiapSistemas cancelamento", CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03", A::taProducao,
       kCidadeSiapSistemas, kCancelar, "SantaremRPSaction/ACANCELARNFSE.Execute",
       {"<nfse:CancelarNfse.Execute>" + kCabecalhoSiapSistemas + "<CancelarNfseEnvio"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>", "***"},
      // Isaneto: the request element in the root's place, holding what the root holds as
      // markup; no header, an empty action.
      {"Isaneto lote síncrono", CP::TZUReNFSeProviderIsaneto203, "Isaneto", "2.03", A::taProducao, {}, kLoteSincrono,
       "",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:nfse=\"" +
            kNsServicoPedidos + "\" xmlns=\"" + ns + "\">",
        "<soapenv:Body><nfse:RecepcionarLoteRpsSincronoRequest><LoteRps Id=\"Lote_15\" versao=\"2.03\">",
        "</LoteRps><Signature ", "</Signature></nfse:RecepcionarLoteRpsSincronoRequest></soapenv:Body>"},
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.03\">"},
      {"Isaneto lote", CP::TZUReNFSeProviderIsaneto203, "Isaneto", "2.03", A::taHomologacao, {}, kLoteAssincrono, "",
       {"xmlns:nfse=\"" + kNsServicoPedidos + "\" xmlns:nfse1=\"" + ns + "\" xmlns:xd=\"" + kAssinaturaXml + "\">",
        "<nfse:RecepcionarLoteRpsRequest xmlns=\"" + ns + "\" xmlns:ns2=\"" + kAssinaturaXml + "\"><LoteRps"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.03\">"},
      {"Isaneto faixa", CP::TZUReNFSeProviderIsaneto203, "Isaneto", "2.03", A::taProducao, {}, kFaixa, "",
       {"<nfse:ConsultarNfsePorFaixaRequest><Prestador>"}, "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">"},
      {"Isaneto cancelamento", CP::TZUReNFSeProviderIsaneto203, "Isaneto", "2.03", A::taProducao, {}, kCancelar, "",
       {"<nfse:CancelarNfseRequest><Pedido><InfPedidoCancelamento"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      // ISSJoinville: the message itself as the body, in the city's namespaces of the
      // environment, its action the city's base, "/" and the message's root. Its service item
      // without the leading zero is no code of the 2.04 schema's list: its RPS are checked as
      // they stand.
      {"ISSJoinville lote, produção", CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04", A::taProducao,
       kCidadeISSJoinville, kLoteAssincrono, "https://pro.joinville.example/ws/EnviarLoteRpsEnvio",
       {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns=\"https://pro.joinville.example/ws\">",
        "<soapenv:Body><EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\">"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15</NumeroLote>"
       "<Prestador>",
       "***"},
      {"ISSJoinville consulta de lote, homologação", CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04",
       A::taHomologacao, kCidadeISSJoinville, kLote, "https://hom.joinville.example/ws/ConsultarLoteRpsEnvio",
       {"xmlns=\"https://hom.joinville.example/ws\"",
        "<soapenv:Body><ConsultarLoteRpsEnvio xmlns=\"http://hom.joinville.example/nfse\">"},
       "<ConsultarLoteRpsEnvio xmlns=\"http://hom.joinville.example/nfse\">", "***"},
      {"ISSJoinville RPS, produção", CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04", A::taProducao,
       kCidadeISSJoinville, kRps, "https://pro.joinville.example/ws/ConsultarNfseRpsEnvio",
       {"<soapenv:Body><ConsultarNfseRpsEnvio"}, "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">"},
      {"ISSJoinville cancelamento, homologação", CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04",
       A::taHomologacao, kCidadeISSJoinville, kCancelar, "https://hom.joinville.example/ws/CancelarNfseEnvio",
       {"<soapenv:Body><CancelarNfseEnvio xmlns=\"http://hom.joinville.example/nfse\">"},
       "<CancelarNfseEnvio xmlns=\"http://hom.joinville.example/nfse\">", "***"},
      // fintelISS: 2.00 and 2.02 under "web" with cabecalho and xml, 2.04 the ABRASF elements
      // without "Request"; the 2.02 RPS in its own layout, which no published schema takes.
      {"fintelISS 2.00 lote", CP::TZUReNFSeProviderfintelISS200, "fintelISS", "2.02", A::taProducao, {},
       kLoteAssincrono, kNsServicoPedidos + "/RecepcionarLoteRps",
       {"xmlns:web=\"" + kNsServicoPedidos + "\"",
        "<web:RecepcionarLoteRps><web:cabecalho>" + EscaparValorXml(Cabecalho("2.02", ns, "2.02")) +
            "</web:cabecalho><web:xml>" + EscaparValorXml("<EnviarLoteRpsEnvio"),
        "</web:xml></web:RecepcionarLoteRps>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.02\">"},
      {"fintelISS 2.00 faixa", CP::TZUReNFSeProviderfintelISS200, "fintelISS", "2.02", A::taHomologacao, {}, kFaixa,
       kNsServicoPedidos + "/ConsultarNfseFaixa", {"<web:ConsultarNfseFaixa><web:cabecalho>"},
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\">"},
      {"fintelISS 2.02 lote, homologação", CP::TZUReNFSeProviderfintelISS202, "fintelISS", "2.02", A::taHomologacao,
       kCidadefintelISS, kLoteAssincrono, kNsServicoPedidos + "/RecepcionarLoteRps",
       {"<web:RecepcionarLoteRps><web:cabecalho>" + EscaparValorXml(Cabecalho("2.02", ns, "2.02"))},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\"><NumeroLote>15</NumeroLote>", "***"},
      {"fintelISS 2.02 cancelamento", CP::TZUReNFSeProviderfintelISS202, "fintelISS", "2.02", A::taProducao,
       kCidadefintelISS, kCancelar, kNsServicoPedidos + "/CancelarNfse", {"<web:CancelarNfse><web:cabecalho>"},
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido>"},
      {"fintelISS 2.04 lote", CP::TZUReNFSeProviderfintelISS204, "fintelISS", "2.04", A::taProducao, {},
       kLoteAssincrono, kNsServicoPedidos + "/RecepcionarLoteRps",
       {"xmlns:nfse=\"" + kNsServicoPedidos + "\"",
        "<nfse:RecepcionarLoteRps><nfseCabecMsg>" + EscaparValorXml(Cabecalho("2.04", ns, "2.04")) + "</nfseCabecMsg>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15"
       "</NumeroLote><Prestador>"},
      {"fintelISS 2.04 RPS", CP::TZUReNFSeProviderfintelISS204, "fintelISS", "2.04", A::taHomologacao, {}, kRps,
       kNsServicoPedidos + "/ConsultarNfsePorRps", {"<nfse:ConsultarNfsePorRps><nfseCabecMsg>"},
       "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">"},
      // Desenvolve: the message alone, escaped in xml, no action. It writes the CNAE always,
      // which the note here has not and the 2.03 schema does not take empty, and signs its
      // queries, which that schema does not sign: its messages are checked as they stand.
      {"Desenvolve lote", CP::TZUReNFSeProviderDesenvolve203, "Desenvolve", "2.03", A::taProducao, {},
       kLoteAssincrono, "",
       {"xmlns:tns=\"" + kNsServicoPedidos + "\"",
        "<soapenv:Body><tns:enviarLoteRpsEnvio><xml>" + EscaparValorXml("<EnviarLoteRpsEnvio xmlns=\"" + ns + "\">"),
        "</xml></tns:enviarLoteRpsEnvio></soapenv:Body>"},
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_15\" versao=\"2.03\">", "***"},
      {"Desenvolve consulta de lote", CP::TZUReNFSeProviderDesenvolve203, "Desenvolve", "2.03", A::taHomologacao, {},
       kLote, "", {"<tns:consultarLoteRpsEnvio><xml>"}, "<ConsultarLoteRpsEnvio xmlns=\"" + ns + "\">", "***"},
      {"Desenvolve RPS", CP::TZUReNFSeProviderDesenvolve203, "Desenvolve", "2.03", A::taProducao, {}, kRps, "",
       {"<tns:consultarNfseRpsEnvio><xml>"}, "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\">", "***"},
      {"Desenvolve unitário", CP::TZUReNFSeProviderDesenvolve203, "Desenvolve", "2.03", A::taProducao, {}, kUnitario,
       "", {"<tns:gerarNfseEnvio><xml>"}, "<GerarNfseEnvio xmlns=\"" + ns + "\">", "***"},
  };
  // Each turn configures the provider afresh before it runs, so the rows do not lean on one
  // another and may be put in another order. The ASSERT on the number of requests is the
  // exception: when it fails it ends the whole test, and the rows after it are not run.
  for (const TCasoPedido& caso : casos) {
    // Puts the row's name into the failure messages of this turn. The checks below are shared by
    // all rows, so without it a failure would give only the common line and not the provider or
    // operation concerned.
    SCOPED_TRACE(caso.Nome);
    // This has to come before the settings below, which act on the provider that P() returns for
    // the city just configured. The city's keys are passed as lines of its section, so an empty
    // list stands for a provider that takes nothing from the table.
    UsarCidade(caso.Classe, caso.Provedor, caso.Versao, caso.Ambiente, caso.Cidade);
    // Only a real file name may reach SetNomeXSD. The empty string means the schema that the
    // city's version leads to, while "***" and "+" are marks read by this test, and would be
    // looked for as files if they were passed on.
    if (!caso.Schema.empty() && caso.Schema != "***" && caso.Schema != "+") P().SetNomeXSD(caso.Schema);
    // With "***" the program's own validation is switched off, because it would stop the operation
    // before the request is sent. With "+" it stays on: the provider validates the ABRASF form
    // first and changes it afterwards, so the validation is part of what the row exercises.
    P().ConfigSchemas().Validar = caso.Schema != "***";
    // The stand-in asks every client for a certificate, those of the systems that take none too.
    P().ConfigGeral().UseCertificateHTTP = true;
    // The answer is queued before the operation runs, since the operation sends its request and
    // reads the reply in the same call. Its body is an empty element on purpose: this test looks
    // at what is sent, and how the component judges such an answer is not checked here.
    Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
    // Runs the row's operation on this fixture and keeps the message it produced. For providers
    // that alter the message after validating it, this is the altered text: Citta's rows expect it
    // to start with the nfse prefix, and Fisco's without the ABRASF namespace.
    const std::string envio = caso.Executar(*this);
    // Only the start is compared, because what follows, signatures included, is too long to spell
    // out in a row. Inicio reaches as far as the detail that matters for the provider, such as the
    // Id and version of the batch or the exact form of the issuer's data.
    EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
    // A second validation, made by the test itself and apart from the one inside the provider. It
    // is left out for "+" as well, since the final text no longer has the namespace or root that
    // the ABRASF schema describes.
    if (caso.Schema != "***" && caso.Schema != "+") {
      // The schema's path is put together from the configured folder and the file name that the
      // provider holds for sending batches. ErrosDeSchema gives its findings as text, so comparing
      // with the empty string makes a failure print what the schema rejected.
      EXPECT_EQ(ErrosDeSchema(envio, C->Configuracoes().Arquivos().PathSchemas() + "/" + P().ConfigSchemas().Recepcionar),
                "");
    }
    // Runs for the rows marked "***" and "+" too. A signature covers the exact content it refers
    // to, so a provider that changed signed content after signing would be caught here even where
    // no schema can be applied. The empty string means that nothing was found wrong.
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio), "");
    // Exactly one request: zero would mean the operation was stopped on the way, two that it made
    // an extra call. It is an ASSERT because the next line takes request 0, which exists only if
    // this holds.
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    // value_or keeps a header that is present but empty apart from one that was not sent.
    // ModernizacaoPublica's rows expect "", a header with nothing in it, while Fisco's rows expect
    // "ausente", because their action travels in the content type.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), caso.Acao);
    // The fragments have to appear in the order of the row, not merely somewhere. The search
    // starts at 0 and moves past each hit: a fragment of 30 characters found at 200 makes the next
    // search start at 230. This is how a row can show that the header comes before the message, or
    // that a closing tag follows its content.
    std::size_t pos = 0;
    for (const std::string& trecho : caso.Corpo) {
      const std::size_t achado = pedido.Body.find(trecho, pos);
      EXPECT_NE(achado, std::string::npos) << trecho << "\n" << pedido.Body;
      // When a fragment is not found the position stays where it was, so the following fragments
      // are still searched from the last hit. One failure then does not drag the rest along, and
      // npos never enters the sum.
      if (achado != std::string::npos) pos = achado + trecho.size();
    }
  }
}

// What a city's table must give a provider that takes it from there: without it, nothing is
// built or sent, and the error names what is missing and the environment.
TEST_F(PedidosAbrasf2, CidadeSemOQueOProvedorTomaDaTabela) {
  // Each row gives a city with one or more keys left out, and Falta is the end of the expected
  // error text. The order of the provider's checks shows in DeISS: with no key at all the
  // complaint is about NameSpace, and with HomNameSpace present it moves on to SoapAction. Keys of
  // the other environment do not help, as the rows that give only the Pro or only the Hom keys
  // show.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Provedor;
    const char* Versao;
    A Ambiente;
    std::vector<std::string> Cidade;
    const char* Falta;
  } casos[] = {
      {"DeISS sem nada", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taHomologacao, {},
       "NameSpace de Homologação"},
      {"DeISS com a produção só", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taHomologacao,
       {"ProNameSpace=http://p.example/ws", "ProSoapAction=http://p.example/ws/", "HomNameSpace=http://h.example/ws"},
       "SoapAction de Homologação"},
      {"Actcon sem o namespace das mensagens", CP::TZUReNFSeProviderActcon202, "Actcon", "2.02", A::taProducao,
       {"ProNameSpace=http://p.example/ws", "ProSoapAction=http://p.example/ws/"}, "XMLNameSpace na tabela"},
      {"Actcon sem a base da ação", CP::TZUReNFSeProviderActcon201, "Actcon", "2.01", A::taHomologacao,
       {"HomNameSpace=http://h.example/ws", "HomXMLNameSpace=http://h.example/nfse.xsd"}, "SoapAction de Homologação"},
      {"Libre sem namespace", CP::TZUReNFSeProviderLibre204, "Libre", "2.04", A::taProducao,
       {"HomNameSpace=http://h.example/ws"}, "NameSpace de Produção"},
      {"NotaInteligente sem namespace", CP::TZUReNFSeProviderNotaInteligente200, "NotaInteligente", "2.00",
       A::taHomologacao, {}, "NameSpace de Homologação"},
      {"Fisco sem o endereço do serviço", CP::TZUReNFSeProviderFisco203, "Fisco", "2.03", A::taHomologacao,
       {"ProNameSpace=https://p.example/ws.asmx"}, "NameSpace de Homologação"},
      {"eReceita sem a base da ação", CP::TZUReNFSeProvidereReceita202, "eReceita", "2.02", A::taProducao,
       {"ProNameSpace=http://p.example/ws"}, "SoapAction de Produção"},
      {"Etherium 2.04 sem namespace", CP::TZUReNFSeProviderEtherium204, "Etherium", "2.04", A::taHomologacao,
       {"ProNameSpace=http://p.example/ws"}, "NameSpace de Homologação"},
      {"SiapSistemas sem o apelido da cidade", CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03",
       A::taProducao, {}, "parâmetro AliasCidade"},
      {"ISSJoinville sem o namespace das mensagens", CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04",
       A::taProducao, {"ProNameSpace=https://p.example/ws", "ProSoapAction=https://p.example/ws/"},
       "XMLNameSpace na tabela"},
      {"fintelISS 2.02 sem o namespace das mensagens", CP::TZUReNFSeProviderfintelISS202, "fintelISS", "2.02",
       A::taHomologacao, {"HomXMLNameSpace=http://h.example/nfse.xsd"}, "XMLNameSpace na tabela"},
      {"DeISS em produção com a homologação só", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taProducao,
       {"HomNameSpace=http://h.example/ws", "HomSoapAction=http://h.example/ws/"}, "NameSpace de Produção"},
  };
  // The operation is the same for each provider here, an asynchronous batch, because the lack of a
  // key has to stop the work before the shape of the message plays a part.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCidade(caso.Classe, caso.Provedor, caso.Versao, caso.Ambiente, caso.Cidade);
    Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
    // The returned text is ignored; the outcome is read from the response object below, which also
    // holds the errors. Emitir is expected to return normally in these cases: the refusal arrives
    // as an entry in the list of errors and not as an exception.
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    EXPECT_FALSE(r.Sucesso);
    // At least one error, and not exactly one, since only the first is looked at. It is an ASSERT
    // because Items(0) on the next lines needs an entry to exist.
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    // The row's text is put behind a fixed opening, so "SoapAction de Homologação" is searched as
    // "Não informado o SoapAction de Homologação". It is a search inside the description, which
    // leaves the program free to add words before or after it.
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(std::string("Não informado o ") + caso.Falta), std::string::npos)
        << r.Erros.Items(0)->Descricao;
    // The message must not even have been built. Together with the count of zero below, this fixes
    // the order of work: the city's keys are checked first, and the message and the sending come
    // after.
    EXPECT_TRUE(r.ArquivoEnvio.empty()) << r.ArquivoEnvio;
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// What each provider writes by the note: Coplan the withholding party only of a withheld ISS;
// DeISS the ISS value of a withheld ISS or one due elsewhere, the city codes compared as numbers.
TEST_F(PedidosAbrasf2, RpsConformeANotaPorCidade) {
  using ST = TnfseSituacaoTributaria;
  // The rows pair the city of the provider, kept as text, with the city where the tax is due, kept
  // as a number. For DeISS "03520509" and 3520509 count as the same city, so ValorIss is left out;
  // a comparison of texts would see two cities and write it. An empty code equals no city, and the
  // value is written.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Provedor;
    ST IssRetido;
    const char* CidadePrestador;
    int Incidencia;
    const char* Elemento;
    bool Escrito;
  } casos[] = {
      {"Coplan, ISS normal", CP::TZUReNFSeProviderCoplan201, "Coplan", ST::stNormal, "3550308", 3550308,
       "<ResponsavelRetencao>", false},
      {"Coplan, ISS retido", CP::TZUReNFSeProviderCoplan201, "Coplan", ST::stRetencao, "3550308", 3550308,
       "<ResponsavelRetencao>", true},
      {"DeISS, devido no município do prestador", CP::TZUReNFSeProviderDeISS203, "DeISS", ST::stNormal, "3520509",
       3520509, "<ValorIss>", false},
      {"DeISS, o código com zero à esquerda", CP::TZUReNFSeProviderDeISS203, "DeISS", ST::stNormal, "03520509",
       3520509, "<ValorIss>", false},
      {"DeISS, devido em outro município", CP::TZUReNFSeProviderDeISS203, "DeISS", ST::stNormal, "3520509", 3550308,
       "<ValorIss>", true},
      {"DeISS, retido", CP::TZUReNFSeProviderDeISS203, "DeISS", ST::stRetencao, "3520509", 3520509, "<ValorIss>",
       true},
      {"DeISS, prestador sem código", CP::TZUReNFSeProviderDeISS203, "DeISS", ST::stNormal, "", 3520509,
       "<ValorIss>", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // DeISS's keys are used for both providers. Coplan takes nothing from the city's table, as its
    // rows in the first test run with an empty list, so the extra keys do not change its RPS. The
    // version 2.03 is shared in the same way although Coplan's class is the 2.01 one.
    UsarCidade(caso.Classe, caso.Provedor, "2.03", A::taHomologacao, kCidadeDeISS);
    // Starts from the complete note and then sets only what the row varies. A sparse note could
    // lack the element for some other reason, and the rows that expect it to be absent would pass
    // without having tested the rule.
    Notas().New()->NFSe() = NotaCompletaAbrasf2();
    TNFSe& n = Notas().Items(0)->NFSe();
    n.Servico.Valores.IssRetido = caso.IssRetido;
    // The responsible party is set in each row, also where the ISS is not withheld. Coplan's first
    // row can thus show that the element depends on IssRetido: the value is there, and still it
    // must not be written.
    n.Servico.ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
    n.Prestador.Endereco.CodigoMunicipio = caso.CidadePrestador;
    n.Servico.MunicipioIncidencia = caso.Incidencia;
    // The XML is generated after the four fields are set, since it is built from the note as it
    // stands at this moment. Setting them later would leave the values of the complete note in the
    // text.
    const std::string xml = Notas().Items(0)->GerarXML();
    // One comparison serves both outcomes: found and expected, or not found and expected to be
    // absent. Searching for the opening tag with its closing bracket avoids a hit on a longer
    // element name that merely begins the same way.
    EXPECT_EQ(xml.find(caso.Elemento) != std::string::npos, caso.Escrito) << xml;
  }
  // What each always writes.
  const struct {
    // Com lists the fragments that must be in the RPS, Sem those that must not. Some fragments
    // stop in the middle, as "0.00" without its closing tag, because only the value's beginning is
    // of interest.
    TClasseProvedorNFSe Classe;
    const char* Provedor;
    std::vector<std::string> Com;
    std::vector<std::string> Sem;
  } sempre[] = {
      {CP::TZUReNFSeProviderCoplan201, "Coplan", {"<ValorPis>", "<ValorIss>", "<DescontoCondicionado>", "<ItemListaServico>0101<"}, {}},
      {CP::TZUReNFSeProviderDeISS203, "DeISS", {"<ValorDeducoes>0.00", "<OutrasRetencoes>0.00", "<ValTotTributos>0.00"}, {}},
      {CP::TZUReNFSeProviderDigifred200, "Digifred", {"<DataEmissao>2026-01-02T00:00:00</DataEmissao>", "<Competencia>2026-01-02T00:00:00</Competencia>"}, {}},
  };
  for (const auto& caso : sempre) {
    SCOPED_TRACE(caso.Provedor);
    UsarCidade(caso.Classe, caso.Provedor, "2.03", A::taHomologacao, kCidadeDeISS);
    // The plain test note is used here and not the complete one, since the point is what is
    // written even when the note gives no value for it: DeISS's deductions and other withholdings
    // come out as 0.00 instead of being left out.
    AdicionarNota();
    const std::string xml = Notas().Items(0)->GerarXML();
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
  }
}

// Actcon: dates by version and city, the taker's tag by version, the 2.02 rate as a fraction.
TEST_F(PedidosAbrasf2, ActconRpsPorVersaoECidade) {
  // The rows compare the two classes on the same note, issued on 10 March 2026 at 14:05:09 with a
  // rate of 5 percent. The 2.01 class writes the date alone and 5.0000, the 2.02 class the date
  // with its time and 5 / 100 = 0.0500. Of the values for the DataEmissao parameter only Date
  // removes the time; DateTime leaves the default. NaoDividir100 works by being present, with
  // nothing after the colon.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Params;
    std::vector<std::string> Com;
    std::vector<std::string> Sem;
  } casos[] = {
      {"2.01", CP::TZUReNFSeProviderActcon201, "",
       {"<DataEmissao>2026-03-10</DataEmissao>", "<Competencia>2026-03-01</Competencia>", "<TomadorServico>",
        "<Aliquota>5.0000</Aliquota>"},
       {"<Tomador>"}},
      {"2.02", CP::TZUReNFSeProviderActcon202, "",
       {"<DataEmissao>2026-03-10T14:05:09</DataEmissao>", "<Competencia>2026-03-01</Competencia>", "<Tomador>",
        "<Aliquota>0.0500</Aliquota>"},
       {"<TomadorServico>"}},
      {"2.02 com DataEmissao:Date", CP::TZUReNFSeProviderActcon202, "Params=DataEmissao:Date",
       {"<DataEmissao>2026-03-10</DataEmissao>"}, {}},
      {"2.02 com DataEmissao de outro valor", CP::TZUReNFSeProviderActcon202, "Params=DataEmissao:DateTime",
       {"<DataEmissao>2026-03-10T14:05:09</DataEmissao>"}, {}},
      {"2.02 com NaoDividir100", CP::TZUReNFSeProviderActcon202, "Params=NaoDividir100:", {"<Aliquota>5.0000</Aliquota>"},
       {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    std::vector<std::string> cidade = kCidadeActcon;
    // An empty parameter adds no line, so those rows run with a city that has no Params key at
    // all. That differs from a key with an empty value, and it is the usual state of a city.
    if (*caso.Params) cidade.push_back(caso.Params);
    // The version is 2.02 for both classes, the 2.01 one included. The differences that the rows
    // expect therefore come from the class and the parameters, and not from the version written in
    // the city's section.
    UsarCidade(caso.Classe, "Actcon", "2.02", A::taHomologacao, cidade);
    Notas().New()->NFSe() = NotaCompletaAbrasf2();
    const std::string xml = Notas().Items(0)->GerarXML();
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
    // The city is set to homologation, so the namespace of the RPS must be the city's own one and
    // not ABRASF's. It is read from the provider's settings after the XML was generated.
    EXPECT_EQ(P().ConfigMsgDados().XmlRps.xmlns, kNsActconHom);
  }
}

// Where the schemas are read: a folder per environment under the provider's and version's, the
// file the version's; a file missing there stops the operation with X800 naming it, and nothing
// is sent.
TEST_F(PedidosAbrasf2, ActconSchemasPorAmbiente) {
  // The folder and the file follow different things. The last row shows it: the 2.01 class asks
  // for nfse_v201.xsd, but the folder is still Actcon/2.02/Producao/, because the folder takes the
  // version of the city, which is 2.02 in each row.
  const struct {
    A Ambiente;
    TClasseProvedorNFSe Classe;
    const char* Pasta;
    const char* Arquivo;
  } casos[] = {
      {A::taHomologacao, CP::TZUReNFSeProviderActcon202, "Actcon/2.02/Homologacao/", "nfse_v202.xsd"},
      {A::taProducao, CP::TZUReNFSeProviderActcon202, "Actcon/2.02/Producao/", "nfse_v202.xsd"},
      {A::taProducao, CP::TZUReNFSeProviderActcon201, "Actcon/2.02/Producao/", "nfse_v201.xsd"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Pasta);
    // Has to come first: the schema name, the path and the switch set below all change the
    // configuration that this call has just prepared for the row.
    UsarCidade(caso.Classe, "Actcon", "2.02", caso.Ambiente, kCidadeActcon);
    // The row's schema, in the folder the program builds.
    P().SetNomeXSD(caso.Arquivo);
    // Points the schemas at a place inside the test's own temporary folder, where this test puts
    // no schema file. The file is thus sure to be absent, and that is what the X800 further down
    // relies on.
    C->Configuracoes().Arquivos().SetPathSchemas(Pasta.Path("schemas"));
    // With this switch on, the program adds the provider, the version and the environment to the
    // base folder by itself. The base set above plus "Actcon/2.02/Homologacao/" is what
    // GetSchemaPath must give in the first row, with its final slash, since the file name is
    // joined directly behind it.
    C->Configuracoes().Geral().SetMontarPathSchema(true);
    EXPECT_EQ(P().GetSchemaPath(), Pasta.Path("schemas") + "/" + caso.Pasta);
    EXPECT_EQ(P().ConfigSchemas().Recepcionar, caso.Arquivo);
    Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    // Exactly one error: the operation must stop at the schema that cannot be read, without adding
    // a second complaint about an answer it never received.
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
    // The text must name the folder and the file joined together, for example
    // Actcon/2.02/Producao/nfse_v201.xsd. Whoever installs the schemas can then see which of the
    // per-environment folders was searched.
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Pasta + std::string(caso.Arquivo)), std::string::npos)
        << r.Erros.Items(0)->Descricao;
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The answers of the systems that list their errors as Erro elements: every Erro of the list or
// of the root, by either set of names, and the ABRASF messages beside them; an answer without
// its "…Return" wrapper read from its root.
TEST_F(PedidosAbrasf2, ListasDeErroEMensagensRetorno) {
  // The answers are built in the same namespace as the requests, which is how an ABRASF system
  // returns them. The reader must find the error elements in spite of that default namespace.
  const std::string ns = kNsPedidos;
  // Builds the reply of the service in two forms. With a wrapper name, the message is escaped and
  // placed as text inside that element, under the operation's Response; with an empty name, the
  // message itself is the SOAP body. The content is the same in both, so the last row tests only
  // the way to the message.
  auto resposta = [&](const std::string& wrapper, const std::string& corpo) {
    const std::string msg = "<EnviarLoteRpsSincronoResposta xmlns=\"" + ns + "\">" + corpo + "</EnviarLoteRpsSincronoResposta>";
    if (wrapper.empty()) return TRespostaMunicipal::Soap11(msg);
    return TRespostaMunicipal::Soap11("<ns1:RecepcionarLoteRpsSincronoResponse xmlns:ns1=\"" + kNsServicoPedidos + "\"><" +
                                      wrapper + ">" + EscaparValorXml(msg) + "</" + wrapper +
                                      "></ns1:RecepcionarLoteRpsSincronoResponse>");
  };
  using E = std::vector<std::vector<std::string>>;  // code, text, correction of each error, in order
  // The name of the element that carries the escaped message. Both providers of this test read it,
  // so it is kept in one place for the table and for the separate Sudoeste answer at the end.
  const std::string ret = "RecepcionarLoteRpsSincronoReturn";
  // Each expected error is a triple of code, text and correction, with an empty string for what
  // the answer leaves out. When both sets of names are present the ABRASF ones win: Codigo E4
  // beside ErroID X gives E4. An Erro holding nothing but its correction still counts as an error.
  const struct {
    const char* Nome;
    std::string Wrapper;
    std::string Corpo;
    E Erros;
  } casos[] = {
      {"dois Erro na lista", ret,
       "<ListaMensagemRetorno><Erro><ErroID>E1</ErroID><ErroMensagem>Primeiro</ErroMensagem><ErroSolucao>Corrija"
       "</ErroSolucao></Erro><Erro><ErroID>E2</ErroID><ErroMensagem>Segundo</ErroMensagem></Erro>"
       "</ListaMensagemRetorno>",
       {{"E1", "Primeiro", "Corrija"}, {"E2", "Segundo", ""}}},
      {"Erro sob a raiz", ret, "<Erro><ErroID>E3</ErroID><ErroMensagem>Na raiz</ErroMensagem></Erro>",
       {{"E3", "Na raiz", ""}}},
      {"Erro com os nomes da ABRASF, que vencem", ret,
       "<ListaMensagemRetorno><Erro><Codigo>E4</Codigo><ErroID>X</ErroID><Mensagem>Nomes</Mensagem><Correcao>C"
       "</Correcao></Erro></ListaMensagemRetorno>",
       {{"E4", "Nomes", "C"}}},
      {"Erro só com a correção", ret, "<ListaMensagemRetorno><Erro><ErroSolucao>Só isto</ErroSolucao></Erro></ListaMensagemRetorno>",
       {{"", "", "Só isto"}}},
      {"MensagemRetorno da ABRASF", ret,
       "<ListaMensagemRetorno><MensagemRetorno><Codigo>E5</Codigo><Mensagem>Padrão</Mensagem></MensagemRetorno>"
       "</ListaMensagemRetorno>",
       {{"E5", "Padrão", ""}}},
      {"sem o invólucro Return", "",
       "<ListaMensagemRetorno><Erro><ErroID>E6</ErroID><ErroMensagem>Sem invólucro</ErroMensagem></Erro>"
       "</ListaMensagemRetorno>",
       {{"E6", "Sem invólucro", ""}}},
  };
  // Both providers go through the same answers, which gives a run for each pair of provider and
  // case. Their reading of the error lists has to stay alike, and a change made for one of them
  // shows here for the other.
  for (TClasseProvedorNFSe classe : {TClasseProvedorNFSe(CP::TZUReNFSeProviderModernizacaoPublica202),
                                     TClasseProvedorNFSe(CP::TZUReNFSeProviderSudoeste202)}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(classe.Nome()) + ", " + caso.Nome);
      Usar(classe, "2.02");
      P().ConfigGeral().UseCertificateHTTP = true;
      Servidor->SetAnswers({resposta(caso.Wrapper, caso.Corpo)});
      Emitir(TmodoEnvio::meLoteSincrono);
      const TNFSeEmiteResponse& r = W().Emite;
      EXPECT_FALSE(r.Sucesso);
      // The errors are collected into the same shape as the expected ones. One comparison then
      // covers their number, their order and their three texts, and a failure prints both lists.
      E lidos;
      // Entries with the code X202 are left out of the comparison. They are not among the codes
      // that the answers of this test contain, so they come from the component, and the expected
      // lists name only what the service reported.
      for (int i = 0; i < r.Erros.Count(); ++i)
        if (r.Erros.Items(i)->Codigo != "X202")
          lidos.push_back({r.Erros.Items(i)->Codigo, r.Erros.Items(i)->Descricao, r.Erros.Items(i)->Correcao});
      EXPECT_EQ(lidos, caso.Erros);
      // What the service reports as an error must not also appear as an alert. Without this line
      // an entry filed in both lists would go unnoticed.
      EXPECT_EQ(r.Alertas.Count(), 0);
    }
  }
  // Sudoeste's answer between its markers and blank lines reads as without them.
  Usar(CP::TZUReNFSeProviderSudoeste202, "2.02");
  // The message is the same kind of error list as in the cases above, so that the only new thing
  // in this answer is the text put around it.
  const std::string msg = "<EnviarLoteRpsSincronoResposta xmlns=\"" + ns +
                          "\"><ListaMensagemRetorno><Erro><ErroID>E7</ErroID><ErroMensagem>Marcado</ErroMensagem>"
                          "</Erro></ListaMensagemRetorno></EnviarLoteRpsSincronoResposta>";
  // The escaped text begins with the marker and two line breaks and ends with a line break, the
  // marker and another one. Markup with text before its root cannot be parsed as XML, so the
  // markers and blank lines have to be removed before the message is read. The outer element is
  // simply called R here, which shows that the message is found by its Return element.
  Servidor->SetAnswers({TRespostaMunicipal::Soap11("<ns1:R xmlns:ns1=\"" + kNsServicoPedidos + "\"><" + ret + ">" +
                                                   EscaparValorXml("@@RETORNO\n\n" + msg + "\n@@RETORNO\n") + "</" +
                                                   ret + "></ns1:R>")});
  // No certificate setting is needed before this call, as it was in the loop above: Sudoeste keeps
  // the certificate on by default.
  Emitir(TmodoEnvio::meLoteSincrono);
  ASSERT_GE(W().Emite.Erros.Count(), 1);
  EXPECT_EQ(W().Emite.Erros.Items(0)->Codigo, "E7");
  EXPECT_EQ(W().Emite.Erros.Items(0)->Descricao, "Marcado");
}

// ModernizacaoPublica's and Sudoeste's RPS: their Rps Ids, Sudoeste's rate as a fraction of the
// percentage, divided once; the cancellation without its reason refused before it is sent.
TEST_F(PedidosAbrasf2, ModernizacaoPublicaESudoesteRps) {
  // The number is given as 00123 to show that its leading zeros survive in the Id and in Numero.
  // The rates cover values below and above 1: 0.5 becomes 0.0050 and 2.5 becomes 0.0250, so a
  // small rate is not taken for one that was already divided. With NaoDividir100 the percentage
  // stays and has two decimals, 5.00 and not 5.0000.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Params;
    double Aliquota;
    std::string Trecho;
  } casos[] = {
      {"ModernizacaoPublica, o Id do Rps", CP::TZUReNFSeProviderModernizacaoPublica202, "", 5,
       "<Rps Id=\"rps00123A1\"><IdentificacaoRps><Numero>00123</Numero>"},
      {"Sudoeste, o Id do Rps", CP::TZUReNFSeProviderSudoeste202, "", 5,
       "<Rps Id=\"Rps_00123A\"><IdentificacaoRps><Numero>00123</Numero>"},
      {"Sudoeste, 5 %", CP::TZUReNFSeProviderSudoeste202, "", 5, "<Aliquota>0.0500</Aliquota>"},
      {"Sudoeste, 0,5 %", CP::TZUReNFSeProviderSudoeste202, "", 0.5, "<Aliquota>0.0050</Aliquota>"},
      {"Sudoeste, 2,5 %", CP::TZUReNFSeProviderSudoeste202, "", 2.5, "<Aliquota>0.0250</Aliquota>"},
      {"Sudoeste com NaoDividir100, 5 %", CP::TZUReNFSeProviderSudoeste202, "NaoDividir100:", 5,
       "<Aliquota>5.00</Aliquota>"},
      {"Sudoeste com NaoDividir100, 0,5 %", CP::TZUReNFSeProviderSudoeste202, "NaoDividir100:", 0.5,
       "<Aliquota>0.50</Aliquota>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(caso.Classe, "2.02");
    // The parameter is set on the provider directly and not through a city's section, as Usar
    // takes only the class and the version. It must be in place before the XML is generated,
    // because the rate is formatted then. An empty string leaves the provider without parameters.
    P().ConfigGeral().Params().SetAsString(caso.Params);
    AdicionarNota();
    TNFSe& n = Notas().Items(0)->NFSe();
    // The number and the series are set before the XML is generated because the Id of the Rps is
    // made from them. With 00123 and A, ModernizacaoPublica writes rps00123A1 and Sudoeste
    // Rps_00123A.
    n.IdentificacaoRps.Numero = "00123";
    n.IdentificacaoRps.Serie = "A";
    n.Servico.Valores.Aliquota = caso.Aliquota;
    const std::string xml = Notas().Items(0)->GerarXML();
    EXPECT_NE(xml.find(caso.Trecho), std::string::npos) << xml;
  }
  // The second half covers the cancellation of both providers. Only an operation that needs a
  // reason can show the refusal, and the first half sends nothing.
  for (TClasseProvedorNFSe classe : {TClasseProvedorNFSe(CP::TZUReNFSeProviderModernizacaoPublica202),
                                     TClasseProvedorNFSe(CP::TZUReNFSeProviderSudoeste202)}) {
    SCOPED_TRACE(classe.Nome());
    Usar(classe, "2.02");
    // ModernizacaoPublica presents no client certificate.
    EXPECT_EQ(P().ConfigGeral().UseCertificateHTTP, classe != CP::TZUReNFSeProviderModernizacaoPublica202);
    // The fixture's cancellation gives no reason, which is what this part needs;
    // kCancelarComMotivo is its counterpart for the case that goes through.
    Cancelar();
    const TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    // One error and no more: the check of the reason ends the operation, so neither the message
    // nor the sending can add another one. The count of requests below confirms that the service
    // was not called.
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X110");
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// Citta's form of a message: only the root's tags renamed and only the ABRASF declarations of the
// tags dropped, whatever the texts of the message say; in a batch each RPS's outer element
// "rps", its inner one kept.
TEST(Citta203, MensagemDoServicoRenomeiaSoARaiz) {
  const std::string ns = kNsPedidos;
  // The text holds each thing the conversion looks for: the root's name, that name as an escaped
  // tag, and a namespace declaration. All of it is content here and has to come out unchanged,
  // which rules out a plain replacement over the whole string.
  const std::string texto = "Ver CancelarNfseEnvio e &lt;CancelarNfseEnvio&gt; xmlns=\"" + ns + "\"";
  // In the batch, the Rps directly under ListaRps becomes rps, also where it carries its own
  // namespace declaration, while the Rps with an Id inside the declaration keeps its name. The
  // last row has a child named like the root plus an X: a search for the beginning of the name
  // would rename it as well, so the whole name has to match.
  const struct {
    const char* Nome;
    TMetodo Metodo;
    std::string Mensagem;
    std::string Esperada;
  } casos[] = {
      {"cancelamento com o nome no texto", TMetodo::tmCancelarNFSe,
       "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><Motivo>" + texto + "</Motivo></Pedido></CancelarNfseEnvio>",
       "<nfse:CancelarNfseEnvio><Pedido><Motivo>" + texto + "</Motivo></Pedido></nfse:CancelarNfseEnvio>"},
      {"faixa com o nome da ABRASF", TMetodo::tmConsultarNFSePorFaixa,
       "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\"><Faixa/></ConsultarNfseFaixaEnvio>",
       "<nfse:ConsultarNfsePorFaixaEnvio><Faixa/></nfse:ConsultarNfsePorFaixaEnvio>"},
      {"lote de dois RPS", TMetodo::tmRecepcionar,
       "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico Id=\"D1\">"
       "<Rps Id=\"R1\"/></InfDeclaracaoPrestacaoServico></Rps><Rps xmlns=\"" + ns +
           "\"><InfDeclaracaoPrestacaoServico Id=\"D2\"><Rps Id=\"R2\"/></InfDeclaracaoPrestacaoServico></Rps>"
           "</ListaRps></LoteRps></EnviarLoteRpsEnvio>",
       "<nfse:RecepcionarLoteRpsEnvio><LoteRps><ListaRps><rps><InfDeclaracaoPrestacaoServico Id=\"D1\"><Rps Id=\"R1\"/>"
       "</InfDeclaracaoPrestacaoServico></rps><rps><InfDeclaracaoPrestacaoServico Id=\"D2\"><Rps Id=\"R2\"/>"
       "</InfDeclaracaoPrestacaoServico></rps></ListaRps></LoteRps></nfse:RecepcionarLoteRpsEnvio>"},
      {"lote síncrono, raiz que começa como outra", TMetodo::tmRecepcionarSincrono,
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><EnviarLoteRpsSincronoEnvioX/></EnviarLoteRpsSincronoEnvio>",
       "<nfse:RecepcionarLoteRpsSincronoEnvio><EnviarLoteRpsSincronoEnvioX/></nfse:RecepcionarLoteRpsSincronoEnvio>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The complete result is compared and not a fragment, because the point is also what must stay
    // as it was. An additional change anywhere in the message fails the test.
    EXPECT_EQ(TZUReNFSeProviderCitta203::MensagemDoServico(caso.Mensagem, caso.Metodo, ns), caso.Esperada);
  }
}

TEST_F(PedidosAbrasf2, CittaSituacaoTributariaEDesenvolveOperacoes) {
  using ST = TnfseSituacaoTributaria;
  Usar(CP::TZUReNFSeProviderCitta203, "2.03");
  // The empty text is a valid answer and gives stNenhum, whereas an unknown one, "3" or "x", gives
  // stRetencao with the flag false. The value alone cannot tell "1" from "3", so a caller has to
  // look at the flag before it uses the result.
  const struct {
    const char* Texto;
    ST Situacao;
    bool Ok;
  } casos[] = {{"1", ST::stRetencao, true}, {"0", ST::stNormal, true},   {"2", ST::stSubstituicao, true},
               {"", ST::stNenhum, true},     {"3", ST::stRetencao, false}, {"x", ST::stRetencao, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Texto);
    // The flag starts as the opposite of what is expected. If the function forgot to set it on
    // some path, the value left over from here would make the comparison fail instead of passing
    // by chance.
    bool ok = !caso.Ok;
    EXPECT_EQ(P().StrToSituacaoTributaria(ok, caso.Texto), caso.Situacao);
    EXPECT_EQ(ok, caso.Ok);
  }
  // Desenvolve offers no range, services or substitution: refused, nothing sent.
  for (const TOperacaoPedido& operacao : {kFaixa, kSubstituir}) {
    // The provider is set up again for each operation, so the second one does not start from what
    // the first one left behind.
    Usar(CP::TZUReNFSeProviderDesenvolve203, "2.03");
    EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
    // The refusal arrives here as an exception from the operation itself, and not as an entry in
    // the errors of a response as with the city's missing keys. The count of requests is checked
    // after the block, so it applies whichever way the operation ends.
    try {
      operacao(*this);
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("não implementado para este provedor"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  // Its RPS: the rate to two decimals and the CNAE always.
  Usar(CP::TZUReNFSeProviderDesenvolve203, "2.03");
  // The plain note has no rate and no CNAE. A rate of zero is still written, as 0.00 with two
  // decimals, and the CNAE as an empty element, where the usual treatment of an optional field
  // would be to leave it out.
  AdicionarNota();
  const std::string xml = Notas().Items(0)->GerarXML();
  EXPECT_NE(xml.find("<Aliquota>0.00</Aliquota>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CodigoCnae></CodigoCnae>"), std::string::npos) << xml;
}

// Libre's answers: an error under its own root, or as a CodigoErro beside an empty list, is the
// one error it is; a returned NFS-e names the provider in Prestador.
TEST_F(PedidosAbrasf2, LibreRespostas) {
  // Libre's answers carry the escaped message in an element named return, inside the Response of
  // the batch. The messages of this test have no namespace, unlike the requests, so they are built
  // without one.
  auto resposta = [](const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<ns1:RecepcionarLoteRpsResponse xmlns:ns1=\"urn:libre\"><return>" +
                                      EscaparValorXml(mensagem) + "</return></ns1:RecepcionarLoteRpsResponse>");
  };
  // The two rows are the ways an error can arrive outside the usual place. In the second, the list
  // of messages is there but empty, and the error lies beside it in CodigoErro and MensagemErro;
  // stopping at the list would lose it. Its ampersand is written as an entity in the message and
  // escaped again on the way, and the description must show a single plain character.
  const struct {
    const char* Nome;
    std::string Mensagem;
    const char* Codigo;
    const char* Descricao;
  } casos[] = {
      {"ErroWebServiceResposta",
       "<ErroWebServiceResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo><Mensagem>Recusado"
       "</Mensagem></MensagemRetorno></ListaMensagemRetorno></ErroWebServiceResposta>",
       "E10", "Recusado"},
      {"CodigoErro ao lado da lista vazia",
       "<EnviarLoteRpsResposta><ListaMensagemRetorno></ListaMensagemRetorno><CodigoErro>E11</CodigoErro>"
       "<MensagemErro>Lote &amp; prestador inválidos</MensagemErro></EnviarLoteRpsResposta>",
       "E11", "Lote & prestador inválidos"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCidade(CP::TZUReNFSeProviderLibre204, "Libre", "2.04", A::taProducao, kCidadeLibre);
    // The requests of this provider use a layout that no schema takes in their namespace. With the
    // validation on, the operation would stop before sending, and the answer that this test is
    // about would never be read.
    P().ConfigSchemas().Validar = false;
    Servidor->SetAnswers({resposta(caso.Mensagem)});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    EXPECT_FALSE(r.Sucesso);
    // Exactly one, as the same error must not be reported both from the list and from the fields
    // beside it, and no general error of the component may be added to it.
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_EQ(r.Erros.Items(0)->Descricao, caso.Descricao);
  }
  // The provider of a returned note: the name and address of PrestadorServico, the identification
  // of Prestador, its Cnpj before its Cpf.
  const struct {
    // When both documents are given the Cnpj is taken. An element that is present but empty does
    // not count: in the second row the empty Cnpj gives way to the Cpf 12345678909.
    const char* Documento;
    const char* Esperado;
  } prestadores[] = {
      {"<Cnpj>11222333000181</Cnpj><Cpf>12345678909</Cpf>", "11222333000181"},
      {"<Cnpj></Cnpj><Cpf>12345678909</Cpf>", "12345678909"},
  };
  for (const auto& caso : prestadores) {
    SCOPED_TRACE(caso.Esperado);
    UsarCidade(CP::TZUReNFSeProviderLibre204, "Libre", "2.04", A::taProducao, kCidadeLibre);
    // The data of the issuer is split over two elements of the note. PrestadorServico gives the
    // company name and the address, Prestador the document and the municipal registration, and
    // both have to end up in the same record. The name is escaped twice in the XML, and it must be
    // read as "A & B" with nothing left of the entities.
    const std::string nfse =
        "<CompNfse><Nfse><InfNfse><Numero>9</Numero><CodigoVerificacao>AB</CodigoVerificacao>"
        "<DataEmissao>2026-01-02T10:00:00</DataEmissao><PrestadorServico><RazaoSocial>A &amp;amp; B</RazaoSocial>"
        "<Endereco><Endereco>Rua X</Endereco></Endereco></PrestadorServico><Prestador><CpfCnpj>" +
        std::string(caso.Documento) +
        "</CpfCnpj><InscricaoMunicipal>777</InscricaoMunicipal></Prestador></InfNfse></Nfse></CompNfse>";
    TNotaFiscal* nota = Notas().New();
    // An ASSERT because the checks after it read the note's fields, which say nothing if the XML
    // was not accepted.
    ASSERT_TRUE(nota->LerXML(nfse));
    const TDadosPrestador& p = nota->NFSe().Prestador;
    EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, caso.Esperado);
    EXPECT_EQ(p.IdentificacaoPrestador.InscricaoMunicipal, "777");
    EXPECT_EQ(p.RazaoSocial, "A & B");
    EXPECT_EQ(p.Endereco.Endereco, "Rua X");
  }
}

// What Mitra, Link3 and NEAInformatica change in their RPS and settings; NEAInformatica's
// answer found without its wrappers too.
TEST_F(PedidosAbrasf2, MitraLink3NEAInformatica) {
  Usar(CP::TZUReNFSeProviderMitra200, "2.01");
  EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
  // Looks up the provider's entry in the family's table by its class. The pointer is null when the
  // class has no entry, hence the ASSERT before it is used.
  const TProvedorNFSeInfo* mitra = LinhaDaClasse(ProvedoresAbrasf2(), CP::TZUReNFSeProviderMitra200);
  ASSERT_NE(mitra, nullptr);
  // The entry carries a schema file of its own in place of a name derived from the version.
  // value_or turns an entry without a name into an empty string, so the comparison fails cleanly
  // instead of reading a value that is not there.
  EXPECT_EQ(mitra->NomeXSD.value_or(""), "rps_importacao_manual.xsd");

  Usar(CP::TZUReNFSeProviderLink3200, "2.01");
  // The plain note again, without tax values. Link3 writes the ISS value and the rate even at
  // zero, with two decimals for the one and four for the other. The Id on the declaration is built
  // from the number 1 and the series U, and its signature refers to that Id.
  AdicionarNota();
  std::string xml = Notas().Items(0)->GerarXML();
  for (const char* e : {"<ValorIss>0.00</ValorIss>", "<Aliquota>0.0000</Aliquota>", "<InfDeclaracaoPrestacaoServico Id=\"Dec_1U\">"})
    EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;

  Usar(CP::TZUReNFSeProviderNEAInformatica200, "2.01");
  AdicionarNota();
  // A line break of two characters, carriage return and line feed, has to become a single bar.
  // Replacing each character by itself would give two bars between the lines.
  Notas().Items(0)->NFSe().Servico.Discriminacao = "Linha 1\r\nLinha 2";
  xml = Notas().Items(0)->GerarXML();
  for (const char* e : {"<ValorPis>0.00</ValorPis>", "<ValorIss>0.00</ValorIss>", "<Discriminacao>Linha 1|Linha 2<"})
    EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;

  // The answer in the Response and outputXML the service names, or as the body itself.
  const std::string mensagem = "<EnviarLoteRpsResposta xmlns=\"" + kNsPedidos +
                               "\"><ListaMensagemRetorno><MensagemRetorno><Codigo>E20</Codigo><Mensagem>Recusado"
                               "</Mensagem></MensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsResposta>";
  // The same message comes once escaped inside outputXML and once as the SOAP body itself. Both
  // turns expect the same single error, so the reader must not depend on the wrapper being there.
  // The list of texts lives as long as the loop, which makes it fine to hold each one by
  // reference.
  for (const std::string& corpo :
       {"<ns1:RecepcionarLoteRpsResponse xmlns:ns1=\"urn:nea\"><outputXML>" + EscaparValorXml(mensagem) +
            "</outputXML></ns1:RecepcionarLoteRpsResponse>",
        mensagem}) {
    // The whole body serves as the trace, since these cases have no name. It tells at once whether
    // the wrapped or the bare answer failed.
    SCOPED_TRACE(corpo);
    Usar(CP::TZUReNFSeProviderNEAInformatica200, "2.01");
    Servidor->SetAnswers({TRespostaMunicipal::Soap11(corpo)});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E20");
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "Recusado");
  }
}

// Fisco's SOAP 1.2: the content type carries the action; no SOAPAction header.
TEST_F(PedidosAbrasf2, FiscoSoap12ComAcaoNoTipo) {
  // Both environments are run because the action is built from the service's address, which is
  // different in each. Reading the wrong key of the city would show up in the content type.
  for (A ambiente : {A::taHomologacao, A::taProducao}) {
    UsarCidade(CP::TZUReNFSeProviderFisco203, "Fisco", "2.03", ambiente, kCidadeFisco);
    // The reply is a SOAP 1.2 envelope, matching the version of the request. The first test gives
    // the same provider a SOAP 1.1 reply, but it checks only the request.
    Servidor->SetAnswers({TRespostaMunicipal::Soap12("<R/>")});
    ConsultarLote();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const std::string base = ambiente == A::taProducao
                                 ? "https://pro.fisco.example/wsnfseabrasf/ServicosNFSEAbrasf.asmx"
                                 : "https://hom.fisco.example/wsnfseabrasf/ServicosNFSEAbrasfHomologacao.asmx";
    // The whole header is compared, quotes and charset included, because SOAP 1.2 has no header of
    // its own for the action: it is a parameter of the content type. The action is the service's
    // address, a slash and the operation with a small first letter.
    EXPECT_EQ(Servidor->Request(0).Header("Content-Type").value_or(""),
              "application/soap+xml;action=\"" + base + "/consultarLoteRps\"; charset=utf-8");
    EXPECT_FALSE(Servidor->Request(0).Header("SOAPAction").has_value());
  }
}

// The answers' dates in each provider's order; one in the other order is an error naming its
// element (of the answer) or an alert of the note (of a returned note), what else the answer
// holds read all the same.
TEST_F(PedidosAbrasf2, DatasNaOrdemDeCadaProvedor) {
  // The dates are chosen so that the order shows. 05/03/2024 could be read either way and must be
  // 5 March for Fisco. 03/25/2024 has no valid month when read day first, and 25/03/2024 none when
  // read month first, so the provider that expects the other order reports an error and the date
  // stays 0. It must not swap the two parts to make the date fit.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Data;
    TDateTime Esperada;
    const char* Erro;  // in the one error; empty: none
  } casos[] = {
      {"Fisco, dia/mês/ano", CP::TZUReNFSeProviderFisco203, "05/03/2024", EncodeDate(2024, 3, 5), ""},
      {"Fisco, dia/mês/ano com hora", CP::TZUReNFSeProviderFisco203, "05/03/2024 10:20:30",
       EncodeDateTime(2024, 3, 5, 10, 20, 30), ""},
      {"Fisco, mês/dia/ano", CP::TZUReNFSeProviderFisco203, "03/25/2024", 0,
       "DataRecebimento: \"03/25/2024\" (esperada dia/mês/ano)"},
      {"Etherium 2.03, mês/dia/ano", CP::TZUReNFSeProviderEtherium203, "03/25/2024", EncodeDate(2024, 3, 25), ""},
      {"Etherium 2.03, dia/mês/ano", CP::TZUReNFSeProviderEtherium203, "25/03/2024", 0,
       "DataRecebimento: \"25/03/2024\" (esperada mês/dia/ano)"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The two providers differ in more than the order of the date: this flag also chooses the name
    // given to the city, the spelling of the operation and the version of the SOAP envelope. A row
    // for a third provider would need more than a new line in the table.
    const bool fisco = caso.Classe == CP::TZUReNFSeProviderFisco203;
    // Fisco's keys are passed for both. Etherium 2.03 takes no key from the city, as its rows in
    // the first test have an empty list, so they have no effect on it.
    UsarCidade(caso.Classe, fisco ? "Fisco" : "Etherium", "2.03", A::taHomologacao, kCidadeFisco);
    const std::string operacao = fisco ? "recepcionarLoteRps" : "RecepcionarLoteRps";
    const std::string corpo =
        "<" + operacao + "Response xmlns=\"urn:ws\"><" + operacao + "Result>" +
        EscaparValorXml("<EnviarLoteRpsResposta><NumeroLote>15</NumeroLote><DataRecebimento>" + std::string(caso.Data) +
                        "</DataRecebimento><Protocolo>P-77</Protocolo></EnviarLoteRpsResposta>") +
        "</" + operacao + "Result></" + operacao + "Response>";
    Servidor->SetAnswers({fisco ? TRespostaMunicipal::Soap12(corpo) : TRespostaMunicipal::Soap11(corpo)});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    // The protocol is checked in each row, also where the date is wrong. It stands after the date
    // in the answer, so this shows that the bad date does not end the reading.
    EXPECT_EQ(r.Protocolo, "P-77");
    EXPECT_DOUBLE_EQ(r.Data, caso.Esperada);
    // An empty text marks the rows without an error. In the others there has to be exactly one,
    // and its text names the element, the value received and the order that was expected.
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Erro), std::string::npos) << r.Erros.Items(0)->Descricao;
    } else {
      EXPECT_EQ(r.Erros.Count(), 0);
    }
  }
  // A returned note of Fisco: its dates day/month/year; one the other way round an alert of the
  // note, its number and its other dates kept.
  for (const auto& [emissao, esperada, alerta] :
       {std::tuple<const char*, TDateTime, bool>{"05/03/2024", EncodeDate(2024, 3, 5), false},
        std::tuple<const char*, TDateTime, bool>{"03/25/2024", 0, true}}) {
    SCOPED_TRACE(emissao);
    UsarCidade(CP::TZUReNFSeProviderFisco203, "Fisco", "2.03", A::taHomologacao, kCidadeFisco);
    TNotaFiscal* nota = Notas().New();
    // The reading must succeed in both turns, including the one with the date in the wrong order.
    // Returning false there would throw away a note whose number and other data are good.
    ASSERT_TRUE(nota->LerXML("<CompNfse><Nfse><InfNfse><Numero>9</Numero><DataEmissao>" + std::string(emissao) +
                             "</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Competencia>"
                             "01/03/2024</Competencia></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico>"
                             "</InfNfse></Nfse></CompNfse>"));
    EXPECT_EQ(nota->NFSe().Numero, "9");
    EXPECT_DOUBLE_EQ(nota->NFSe().DataEmissao, esperada);
    EXPECT_DOUBLE_EQ(nota->NFSe().Competencia, EncodeDate(2024, 3, 1));
    // Compares whether the alert is there with whether it is expected, so the good date is also
    // checked for not raising one.
    EXPECT_EQ(nota->Alertas().find("DataEmissao") != std::string::npos, alerta) << nota->Alertas();
  }
}

// Etherium 2.03 answers a synchronous batch with the batch's root inside its result: read by its
// rename; the batch's root in any other answer keeps its name.
TEST_F(PedidosAbrasf2, EtheriumRespostaDoLoteSincrono) {
  // The same error list is put into both answers, so that the two cases differ only in the
  // operation's wrappers and in what happens to the root.
  const std::string erro = "<ListaMensagemRetorno><MensagemRetorno><Codigo>E30</Codigo><Mensagem>Recusado</Mensagem>"
                           "</MensagemRetorno></ListaMensagemRetorno>";
  // In both rows the service returns the root of the asynchronous batch. For the synchronous
  // operation that is not the root its reader looks for, so it is renamed; for the asynchronous
  // one it is the right root and must stay. A rename made without regard to the operation would
  // break the second row.
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    std::string Corpo;
  } casos[] = {
      {"síncrono", TmodoEnvio::meLoteSincrono,
       "<RecepcionarLoteRpsSincronoResponse><RecepcionarLoteRpsSincronoResult>" +
           EscaparValorXml("<EnviarLoteRpsResposta>" + erro + "</EnviarLoteRpsResposta>") +
           "</RecepcionarLoteRpsSincronoResult></RecepcionarLoteRpsSincronoResponse>"},
      {"assíncrono", TmodoEnvio::meLoteAssincrono,
       "<RecepcionarLoteRpsResponse><RecepcionarLoteRpsResult>" +
           EscaparValorXml("<EnviarLoteRpsResposta>" + erro + "</EnviarLoteRpsResposta>") +
           "</RecepcionarLoteRpsResult></RecepcionarLoteRpsResponse>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderEtherium203, "2.03");
    Servidor->SetAnswers({TRespostaMunicipal::Soap11(caso.Corpo)});
    Emitir(caso.Modo);
    const TNFSeEmiteResponse& r = W().Emite;
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E30");
    // Comparing the position with 0 means that the stored answer must begin with this text, not
    // just contain it. It shows the rename directly, where the error code above would only show
    // that the answer was understood.
    EXPECT_EQ(r.ArquivoRetorno.find(caso.Modo == TmodoEnvio::meLoteSincrono ? "<RecepcionarLoteRpsSincrono"
                                                                           : "<EnviarLoteRpsResposta"),
              0u)
        << r.ArquivoRetorno;
  }
  // Not offered: the queries of services.
  Usar(CP::TZUReNFSeProviderEtherium203, "2.03");
  // The operations on offer are kept as a set in the provider's settings. These two are checked
  // there and not by calling them, so no request is attempted.
  EXPECT_FALSE(P().ConfigGeral().Oferecidas.Contem(TMetodo::tmConsultarNFSeServicoPrestado));
  EXPECT_FALSE(P().ConfigGeral().Oferecidas.Contem(TMetodo::tmConsultarNFSeServicoTomado));
}

// Sistemas4R: no header goes; its RPS signed over the inner Rps group, which carries the Id; a
// change of environment changes the names at the next call; its answer decoded once and any
// "&" left escaped once, so that an entity of a text reads as its character.
TEST_F(PedidosAbrasf2, Sistemas4RAssinaturaAmbienteERespostas) {
  UsarCidade(CP::TZUReNFSeProvider4R200, "Sistemas4R", "2.00", A::taHomologacao, {});
  // The signature of this provider sits on the inner Rps, where the published schema has none.
  // With the validation on, the batch would be refused before it was sent.
  P().ConfigSchemas().Validar = false;
  // The message holds one named entity and one numeric one and is escaped once more for the
  // transport. Decoding it once gives the message back, with both entities still in place, and
  // reading that as XML gives the characters. A second decoding would leave a bare ampersand,
  // which is not valid XML.
  const std::string resposta =
      "<Resposta>" +
      EscaparValorXml("<EnviarLoteRpsSincronoResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E40</Codigo>"
                      "<Mensagem>A &amp; B &#233; C</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                      "</EnviarLoteRpsSincronoResposta>") +
      "</Resposta>";
  Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R xmlns=\"Abrasf2\">" + resposta + "</R>")});
  const std::string envio = Emitir(TmodoEnvio::meLoteSincrono);
  // The Id has to be on the Rps, and the declaration around it must have none. The fragment covers
  // both, since it starts with the declaration's tag already closed. The next check ties the
  // signature to that same Id.
  EXPECT_NE(envio.find("<InfDeclaracaoPrestacaoServico><Rps Id=\"Rps_1U\">"), std::string::npos) << envio;
  EXPECT_NE(envio.find("<Reference URI=\"#Rps_1U\">"), std::string::npos) << envio;
  {
    // The signature is verified with the xmlsec1 command line, which needs a file. The folder
    // lives only in this block, so the file must be written and the command run before the block
    // ends.
    tarvo::teste::TTempFolder t;
    const std::string arq = t.Write("lote.xml", envio);
    std::string saida;
    // xmlsec1 does not know which attributes are identifiers unless it is told, so Id is declared
    // for Rps and for LoteRps; without that the reference to Rps_1U could not be resolved. The
    // XPath takes the first Signature of the document, the one of the RPS, which comes before the
    // signature of the batch. An exit code of 0 means that it verified.
    const int rc = tarvo::teste::ExecutarComando(
        "xmlsec1 --verify --insecure --id-attr:Id Rps --id-attr:Id LoteRps"
        " --node-xpath \"(//*[local-name()='Signature'])[1]\" '" + arq + "'",
        &saida);
    EXPECT_EQ(rc, 0) << saida;
  }
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  // The header is searched under both of its usual names, the element itself and the wrapper that
  // other providers put around it. Either one would mean that a header was sent.
  EXPECT_EQ(Servidor->Request(0).Body.find("cabecalho"), std::string::npos);
  EXPECT_EQ(Servidor->Request(0).Body.find("nfseCabecMsg"), std::string::npos);
  const TNFSeEmiteResponse& r = W().Emite;
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E40");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "A & B é C");

  // The environment changed: the production names, with the same provider.
  const TZUReNFSeXProvider* antes = C->Provider();
  // Only the environment is changed, with no new setup of the city. The procedure names depend on
  // it, so a provider that fixed them when it was created would go on calling the homologation
  // ones.
  C->Configuracoes().WebServices().SetAmbiente(A::taProducao);
  // Empties the list of received requests, so that request 0 below is the query made after the
  // change and the count starts again from zero.
  Servidor->ClearRequests();
  Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
  ConsultarLote();
  // The same object before and after. The new names therefore come from the provider reading the
  // environment at the time of the call, and not from a provider created anew.
  EXPECT_EQ(C->Provider(), antes);
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  // In production the "h" before the procedure and the "H" in the action disappear:
  // AHCONSULTARLOTERPS becomes ACONSULTARLOTERPS. The namespace also belongs to the operation,
  // since the query of a batch uses AbrasfNFSe while the other calls of this provider use Abrasf2.
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "AbrasfNFSeactionACONSULTARLOTERPS.Execute");
  EXPECT_NE(Servidor->Request(0).Body.find("<ConsultarLoteRps.Execute xmlns=\"AbrasfNFSe\">"), std::string::npos);

  // A line break of a text goes as "<br>", escaped once.
  AdicionarNota();
  // The single line feed becomes a br tag, and that tag is content of the element, so its brackets
  // have to be escaped exactly once. Left unescaped it would be markup inside the description;
  // escaped twice, the reader would see the entities as text.
  Notas().Items(0)->NFSe().Servico.Discriminacao = "Linha 1\nLinha 2";
  const std::string xml = Notas().Items(0)->GerarXML();
  EXPECT_NE(xml.find("<Discriminacao>Linha 1&lt;br&gt;Linha 2</Discriminacao>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<DataEmissao>2026-01-02T00:00:00</DataEmissao>"), std::string::npos) << xml;
}

// SiapSistemas's batch: one element for the issuer's document, the count, the Id and the
// version after the list; a test batch built the same way.
TEST_F(PedidosAbrasf2, SiapSistemasLote) {
  // The documents are given with their punctuation and must be written as digits only. Their
  // length decides the element: 14 digits go to Cnpj, 11 to Cpf. The test batch has to come out
  // with the root of the asynchronous one, Enviarloterpsenvio.
  const struct {
    const char* Nome;
    const char* Documento;
    TmodoEnvio Modo;
    std::string Trecho;
  } casos[] = {
      {"CNPJ", "11.222.333/0001-81", TmodoEnvio::meLoteSincrono,
       "<LoteRps><NumeroLote>15</NumeroLote><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
       "<QuantidadeRps>2</QuantidadeRps><ListaRps>"},
      {"CPF", "123.456.789-09", TmodoEnvio::meLoteSincrono,
       "<LoteRps><NumeroLote>15</NumeroLote><Cpf>12345678909</Cpf><InscricaoMunicipal>12345</InscricaoMunicipal>"},
      {"lote de teste", "11.222.333/0001-81", TmodoEnvio::meTeste,
       "<nfse:Enviarloterpsenvio xmlns=\"" + std::string(kNamespaceAbrasf2) + "\"><LoteRps><NumeroLote>15</NumeroLote>"
       "<Cnpj>11222333000181</Cnpj>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCidade(CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03", A::taProducao, kCidadeSiapSistemas);
    // The field is called CNPJ but also takes the Cpf of an issuer who is a person, and the second
    // row relies on that. It is set after the city's setup, which prepares the configuration, and
    // before the batch is built.
    C->Configuracoes().Geral().Emitente().CNPJ = caso.Documento;
    // Two notes are added so that the count in the batch can be seen to follow the list:
    // QuantidadeRps must be 2. The second one gets its own number below, as both start out with
    // the same one.
    AdicionarNota();
    AdicionarNota();
    Notas().Items(1)->NFSe().IdentificacaoRps.Numero = "2";
    // The batch is built through the response for generating and not the one for sending, so
    // nothing goes to the service. The number and the mode are inputs here, although they are kept
    // in the same object as the result.
    TNFSeEmiteResponse& r = W().Gerar;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = caso.Modo;
    // Only builds the batch and leaves it in ArquivoEnvio. The reference r was taken before the
    // call and still points at the same response, which now holds the message and any errors.
    P().GeraLote();
    EXPECT_EQ(r.Erros.Count(), 0);
    const std::string& lote = r.ArquivoEnvio;
    EXPECT_NE(lote.find(caso.Trecho), std::string::npos) << lote;
    // The issuer's document must be one element. The usual layout nests it inside a group, and a
    // provider that only renamed that group would produce the Cnpj twice, one within the other.
    EXPECT_EQ(lote.find("<Cnpj><Cnpj>"), std::string::npos) << lote;
    // The Id and the version are elements at the end of the batch, in this order after the list.
    // The version is 2.00 although the city's is 2.03, so it is a value of this layout and does
    // not follow the setup.
    EXPECT_NE(lote.find("</ListaRps><Id>Lote_15</Id><Versao>2.00</Versao></LoteRps>"), std::string::npos) << lote;
    // What other providers of the family write as attributes of the batch must not appear: the
    // space after LoteRps in the second fragment would give away an attribute on it.
    for (const char* ausente : {"<RegimeEspecialTributacao>", "<LoteRps ", "versao="})
      EXPECT_EQ(lote.find(ausente), std::string::npos) << ausente << "\n" << lote;
  }
  // Each RPS begins with its Id and names the taker TomadorServico.
  UsarCidade(CP::TZUReNFSeProviderSiapSistemas203, "SiapSistemas", "2.03", A::taProducao, kCidadeSiapSistemas);
  // The complete note is needed here because the plain one would not show the taker's data, and
  // the last two checks look at the taker.
  Notas().New()->NFSe() = NotaCompletaAbrasf2();
  const std::string xml = Notas().Items(0)->GerarXML();
  EXPECT_NE(xml.find("<InfDeclaracaoPrestacaoServico Id=\"Dec_1234A1\"><Id>Dec_1234A1</Id><Rps>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<TomadorServico>"), std::string::npos) << xml;
  // Compares the first CodigoPais of the whole text with the first one after the taker's tag. If
  // they are at the same place, none comes before the taker. The comparison also holds when the
  // element does not occur at all, as both searches then give npos.
  EXPECT_EQ(xml.find("<CodigoPais>"), xml.find("<CodigoPais>", xml.find("<TomadorServico>"))) << xml;
}

// Isaneto's answers keep their accents; ISSJoinville's batch query stores each note by the RPS
// its InfNfse names, and gives the batch's messages and situation without a list.
TEST_F(PedidosAbrasf2, IsanetoEISSJoinvilleRespostas) {
  Usar(CP::TZUReNFSeProviderIsaneto203, "2.03");
  // The answer is the SOAP body itself, without the operation's wrapper or escaping. Its accented
  // letters have to reach the description unchanged, so the text must not be converted or stripped
  // on the way.
  Servidor->SetAnswers({TRespostaMunicipal::Soap11(
      "<EnviarLoteRpsSincronoResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E50</Codigo><Mensagem>Alíquota "
      "inválida para o município</Mensagem></MensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsSincronoResposta>")});
  Emitir(TmodoEnvio::meLoteSincrono);
  ASSERT_GE(W().Emite.Erros.Count(), 1);
  EXPECT_EQ(W().Emite.Erros.Items(0)->Descricao, "Alíquota inválida para o município");

  // Builds one returned note with the number of its RPS directly in InfNfse, where this system
  // puts it. The first argument is the RPS and the second the number of the note, so comp("1",
  // "501") is the note 501 issued for RPS 1.
  auto comp = [](const std::string& rps, const std::string& nota) {
    return "<CompNfse><Nfse><InfNfse><Numero>" + nota + "</Numero><NumeroRps>" + rps +
           "</NumeroRps><CodigoVerificacao>CV</CodigoVerificacao><DataEmissao>2026-01-02T10:00:00</DataEmissao>"
           "</InfNfse></Nfse></CompNfse>";
  };
  // The second row has messages of the batch and no list of notes: the service's own E60 comes
  // first, followed by the component's X202, and the situation 3 is read all the same. The third
  // has an entry without a note in it, which gives X803 and an empty situation, since the answer
  // brings none.
  const struct {
    const char* Nome;
    std::string Resposta;
    const char* Situacao;
    std::vector<std::string> Erros;  // the codes
    int Notas;
  } casos[] = {
      {"duas notas",
       "<ConsultarLoteRpsResposta><Situacao>4</Situacao><ListaNfse>" + comp("1", "501") + comp("2", "502") +
           "</ListaNfse></ConsultarLoteRpsResposta>",
       "4", {}, 2},
      {"mensagens do lote e nenhuma lista",
       "<ConsultarLoteRpsResposta><Situacao>3</Situacao><ListaMensagemRetornoLote><MensagemRetornoLote><Codigo>E60"
       "</Codigo><Mensagem>Lote com erro</Mensagem></MensagemRetornoLote></ListaMensagemRetornoLote>"
       "</ConsultarLoteRpsResposta>",
       "3", {"E60", "X202"}, 0},
      {"CompNfse sem Nfse",
       "<ConsultarLoteRpsResposta><ListaNfse><CompNfse/></ListaNfse></ConsultarLoteRpsResposta>", "", {"X803"}, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCidade(CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04", A::taProducao, kCidadeISSJoinville);
    // Two RPS are loaded before the query, numbered 1 and 2, so that the returned notes have
    // something to be matched with. With equal numbers it could not be seen which of them received
    // which note.
    AdicionarNota();
    AdicionarNota();
    Notas().Items(1)->NFSe().IdentificacaoRps.Numero = "2";
    Servidor->SetAnswers({TRespostaMunicipal::Soap11(caso.Resposta)});
    ConsultarLote();
    const TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
    EXPECT_EQ(r.Situacao, caso.Situacao);
    // Only the codes are compared, but in order and number. Unlike in the test of the error lists,
    // X202 is kept here, because its presence is part of what the second row expects.
    std::vector<std::string> erros;
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i)->Codigo);
    EXPECT_EQ(erros, caso.Erros);
    int notas = 0;
    // Counts the notes that received a number. Each comparison gives true or false, which is added
    // as 1 or 0. In the cases without a usable note both loaded RPS must stay without one, so the
    // expected count is 0.
    for (int i = 0; i < Notas().Count(); ++i) notas += !Notas().Items(i)->NFSe().Numero.empty();
    EXPECT_EQ(notas, caso.Notas);
    if (caso.Notas == 2) {
      // The first RPS must have 501 and the second 502. The count alone would also be satisfied if
      // both notes had been stored the wrong way round.
      EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "501");
      EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "502");
    }
  }
  // Its schemas from a folder per environment.
  UsarCidade(CP::TZUReNFSeProviderISSJoinville204, "ISSJoinville", "2.04", A::taHomologacao, kCidadeISSJoinville);
  // Only the end of the path is checked, since the part before it depends on where the schemas of
  // the test are kept. The city is in homologation here, and the namespace on the next line has to
  // be that of the same environment.
  EXPECT_TRUE(P().GetSchemaPath().ends_with("/Homologacao/")) << P().GetSchemaPath();
  EXPECT_EQ(P().ConfigMsgDados().XmlRps.xmlns, "http://hom.joinville.example/nfse");
}

// fintelISS 2.02's RPS: one Servico per item in ListaServicos, the totals closing the
// declaration, the Rps Id of the number as it stands; schemas in a folder per city for 2.00 and
// 2.02; answers read without their nil markers.
TEST_F(PedidosAbrasf2, fintelISSServicosPastasERespostas) {
  UsarCidade(CP::TZUReNFSeProviderfintelISS202, "fintelISS", "2.02", A::taProducao, kCidadefintelISS);
  AdicionarNota();
  TNFSe& n = Notas().Items(0)->NFSe();
  // The leading zeros are there on purpose: the Id must be rps00012A, with the number taken as
  // text. Turning it into a number first would give 12.
  n.IdentificacaoRps.Numero = "00012";
  n.IdentificacaoRps.Serie = "A";
  n.Servico.Valores.ValorLiquidoNfse = 100;
  // Two services of 60 and 40, which together make the 100 of the note's totals. Each one carries
  // 5 percent of its own value as ISS, 3.00 for the first and 2.00 for the second.
  for (const auto& [descricao, valor] : {std::pair<const char*, double>{"Consultoria", 60}, {"Suporte", 40}}) {
    // New adds an item to the note's list and gives access to it, so what is set through the
    // pointer goes straight into the note. The list keeps the order, and Consultoria has to be
    // written before Suporte.
    auto* item = n.Servico.ItemServico.New();
    item->Descricao = descricao;
    item->ValorTotal = valor;
    item->BaseCalculo = valor;
    item->Aliquota = 5;
    item->ValorISS = valor * 0.05;
  }
  std::string xml = Notas().Items(0)->GerarXML();
  // The fragments follow the declaration from its start to its totals. The ISS in the closing
  // totals is 0.00 although the items carry 3.00 and 2.00: it is not added up from them. The item
  // of the service list is written as 101, without its leading zero.
  for (const char* trecho :
       {"<InfDeclaracaoPrestacaoServico><Rps Id=\"rps00012A\">",
        "</Rps><ListaServicos><Servico><Valores><ValorServicos>60.00</ValorServicos><ValorDeducoes>0.00</ValorDeducoes>"
        "<ValorIss>3.00</ValorIss><Aliquota>5.0000</Aliquota><BaseCalculo>60.00</BaseCalculo></Valores><IssRetido>2"
        "</IssRetido><ItemListaServico>101</ItemListaServico>",
        "<Discriminacao>Consultoria</Discriminacao><CodigoMunicipio>3550308</CodigoMunicipio>",
        "<Discriminacao>Suporte</Discriminacao>", "</Servico></ListaServicos><Competencia>",
        "<ValoresServico><ValorPis>0.00</ValorPis><ValorCofins>0.00</ValorCofins><ValorInss>0.00</ValorInss><ValorIr>"
        "0.00</ValorIr><ValorCsll>0.00</ValorCsll><ValorIss>0.00</ValorIss><ValorLiquidoNfse>100.00</ValorLiquidoNfse>"
        "<ValorServicos>100.00</ValorServicos></ValoresServico>"})
    EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;
  // After the list there must be no further Servico element. The standard layout has one with the
  // values of the whole note, and leaving it in would declare the services a second time.
  EXPECT_EQ(xml.find("<Servico>", xml.find("</ListaServicos>")), std::string::npos) << xml;
  // Without items: an empty list, no Servico at all.
  n.Servico.ItemServico.Clear();
  // The note is the same one and only its items were removed, so the text is generated again from
  // its present state. The list element stays, empty, because the layout expects it even without
  // items.
  xml = Notas().Items(0)->GerarXML();
  EXPECT_NE(xml.find("<ListaServicos></ListaServicos>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<Servico>"), std::string::npos) << xml;

  // The schema folders.
  for (TClasseProvedorNFSe classe : {TClasseProvedorNFSe(CP::TZUReNFSeProviderfintelISS200),
                                     TClasseProvedorNFSe(CP::TZUReNFSeProviderfintelISS202),
                                     TClasseProvedorNFSe(CP::TZUReNFSeProviderfintelISS204)}) {
    // Three classes, two rules: 2.00 and 2.02 keep their schemas in a folder named after the
    // city's code, 2.04 does not. The version has to match the class for the path to be the usual
    // one, which is why 2.04 is set apart in the call below.
    SCOPED_TRACE(classe.Nome());
    UsarCidade(classe, "fintelISS", classe == CP::TZUReNFSeProviderfintelISS204 ? "2.04" : "2.02", A::taProducao,
               kCidadefintelISS);
    const bool porCidade = classe != CP::TZUReNFSeProviderfintelISS204;
    // One comparison for both rules: the path ends with the city's code exactly when the class is
    // not the 2.04 one. A folder per city appearing for 2.04 would fail just like a missing one
    // for the other two.
    EXPECT_EQ(P().GetSchemaPath().ends_with("/" + std::to_string(kCidadeTeste) + "/"), porCidade) << P().GetSchemaPath();
  }

  // An answer with nil markers.
  Usar(CP::TZUReNFSeProviderfintelISS204, "2.04");
  // The date of receipt is sent as an empty element marked nil. Read as it stands it would be an
  // empty date; the protocol before it must be read whatever becomes of the date.
  Servidor->SetAnswers({TRespostaMunicipal::Soap11(
      "<nfse:RecepcionarLoteRpsResponse xmlns:nfse=\"" + kNsServicoPedidos + "\"><outputXML>" +
      EscaparValorXml("<RecepcionarLoteRpsResposta xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                      "<Protocolo>P-9</Protocolo><DataRecebimento xsi:nil=\"true\"/></RecepcionarLoteRpsResposta>") +
      "</outputXML></nfse:RecepcionarLoteRpsResponse>")});
  Emitir(TmodoEnvio::meLoteAssincrono);
  // The first error's text is added to the failure message if there is one, since a missing
  // protocol alone would not say why. The count is checked before Items(0) is used, as the list
  // may be empty.
  EXPECT_EQ(W().Emite.Protocolo, "P-9") << (W().Emite.Erros.Count() ? W().Emite.Erros.Items(0)->Descricao : "");
  // The markers are removed from the stored answer itself, not only passed over by the reader, so
  // whatever uses ArquivoRetorno later does not meet them either.
  EXPECT_EQ(W().Emite.ArquivoRetorno.find("xsi:nil"), std::string::npos) << W().Emite.ArquivoRetorno;
}

}  // namespace
}  // namespace tarvo::nfse::teste
