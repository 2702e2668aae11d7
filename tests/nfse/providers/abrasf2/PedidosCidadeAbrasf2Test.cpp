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
#include <vector>

#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

using A = TZUReTipoAmbiente;
using tarvo::teste::TRespostaMunicipal;

// A key of the city's section in both environments: "ProNameSpace=…", "HomNameSpace=…".
std::vector<std::string> Chave(const std::string& chave, const std::string& producao, const std::string& homologacao) {
  return {"Pro" + chave + "=" + producao, "Hom" + chave + "=" + homologacao};
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const TOperacaoPedido kLoteAssincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); };
const TOperacaoPedido kLoteSincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); };
const TOperacaoPedido kUnitario = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meUnitario); };
const TOperacaoPedido kLote = [](PedidosAbrasf2& t) { return t.ConsultarLote(); };
const TOperacaoPedido kFaixa = [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); };
const TOperacaoPedido kRps = [](PedidosAbrasf2& t) { return t.ConsultarRps(); };
const TOperacaoPedido kCancelar = [](PedidosAbrasf2& t) { return t.Cancelar(); };
const TOperacaoPedido kSubstituir = [](PedidosAbrasf2& t) { return t.Substituir(); };

// DeISS's city gives its namespace and action base per environment.
const std::vector<std::string> kCidadeDeISS =
    Chave("NameSpace", "http://pro.deiss.example/ws", "http://hom.deiss.example/ws") +
    Chave("SoapAction", "http://pro.deiss.example/ws/", "http://hom.deiss.example/ws/");

// Actcon's city gives every namespace and action per environment: its production messages in the
// ABRASF namespace, its homologation ones in a namespace of its own.
const std::string kNsActconHom = "http://hom.actcon.example/nfse.xsd";
const std::vector<std::string> kCidadeActcon =
    Chave("XMLNameSpace", kNamespaceAbrasf2, kNsActconHom) +
    Chave("NameSpace", "http://pro.actcon.example/ws", "http://hom.actcon.example/ws") +
    Chave("SoapAction", "http://pro.actcon.example/ws/", "http://hom.actcon.example/ws/");

// The header of a provider that writes the versions apart.
std::string Cabecalho(const std::string& versao, const std::string& ns, const std::string& versaoDados) {
  return "<cabecalho versao=\"" + versao + "\" xmlns=\"" + ns + "\"><versaoDados>" + versaoDados +
         "</versaoDados></cabecalho>";
}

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
  // published, the text is checked as it stands.
  std::string Schema = "";
};

TEST_F(PedidosAbrasf2, PedidosPorCidadeEAmbiente) {
  const std::string ns = kNsPedidos;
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
  };
  for (const TCasoPedido& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCidade(caso.Classe, caso.Provedor, caso.Versao, caso.Ambiente, caso.Cidade);
    if (!caso.Schema.empty() && caso.Schema != "***") P().SetNomeXSD(caso.Schema);
    P().ConfigSchemas().Validar = caso.Schema != "***";
    Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
    const std::string envio = caso.Executar(*this);
    EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
    if (caso.Schema != "***") {
      EXPECT_EQ(ErrosDeSchema(envio, C->Configuracoes().Arquivos().PathSchemas() + "/" + P().ConfigSchemas().Recepcionar),
                "");
    }
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio), "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), caso.Acao);
    std::size_t pos = 0;
    for (const std::string& trecho : caso.Corpo) {
      const std::size_t achado = pedido.Body.find(trecho, pos);
      EXPECT_NE(achado, std::string::npos) << trecho << "\n" << pedido.Body;
      if (achado != std::string::npos) pos = achado + trecho.size();
    }
  }
}

// What a city's table must give a provider that takes it from there: without it, nothing is
// built or sent, and the error names what is missing and the environment.
TEST_F(PedidosAbrasf2, CidadeSemOQueOProvedorTomaDaTabela) {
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
       {"ProNameSpace=http://p.example/ws", "ProSoapAction=http://p.example/ws/"}, "XMLNameSpace de Produção"},
      {"Actcon sem a base da ação", CP::TZUReNFSeProviderActcon201, "Actcon", "2.01", A::taHomologacao,
       {"HomNameSpace=http://h.example/ws", "HomXMLNameSpace=http://h.example/nfse.xsd"}, "SoapAction de Homologação"},
      {"DeISS em produção com a homologação só", CP::TZUReNFSeProviderDeISS203, "DeISS", "2.03", A::taProducao,
       {"HomNameSpace=http://h.example/ws", "HomSoapAction=http://h.example/ws/"}, "NameSpace de Produção"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarCidade(caso.Classe, caso.Provedor, caso.Versao, caso.Ambiente, caso.Cidade);
    Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(std::string("Não informado o ") + caso.Falta), std::string::npos)
        << r.Erros.Items(0)->Descricao;
    EXPECT_TRUE(r.ArquivoEnvio.empty()) << r.ArquivoEnvio;
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// What each provider writes by the note: Coplan the withholding party only of a withheld ISS;
// DeISS the ISS value of a withheld ISS or one due elsewhere, the city codes compared as numbers.
TEST_F(PedidosAbrasf2, RpsConformeANotaPorCidade) {
  using ST = TnfseSituacaoTributaria;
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
    UsarCidade(caso.Classe, caso.Provedor, "2.03", A::taHomologacao, kCidadeDeISS);
    Notas().New()->NFSe() = NotaCompletaAbrasf2();
    TNFSe& n = Notas().Items(0)->NFSe();
    n.Servico.Valores.IssRetido = caso.IssRetido;
    n.Servico.ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
    n.Prestador.Endereco.CodigoMunicipio = caso.CidadePrestador;
    n.Servico.MunicipioIncidencia = caso.Incidencia;
    const std::string xml = Notas().Items(0)->GerarXML();
    EXPECT_EQ(xml.find(caso.Elemento) != std::string::npos, caso.Escrito) << xml;
  }
  // What each always writes.
  const struct {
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
    AdicionarNota();
    const std::string xml = Notas().Items(0)->GerarXML();
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
  }
}

// Actcon: dates by version and city, the taker's tag by version, the 2.02 rate as a fraction.
TEST_F(PedidosAbrasf2, ActconRpsPorVersaoECidade) {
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
    if (*caso.Params) cidade.push_back(caso.Params);
    UsarCidade(caso.Classe, "Actcon", "2.02", A::taHomologacao, cidade);
    Notas().New()->NFSe() = NotaCompletaAbrasf2();
    const std::string xml = Notas().Items(0)->GerarXML();
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
    EXPECT_EQ(P().ConfigMsgDados().XmlRps.xmlns, kNsActconHom);
  }
}

// Where the schemas are read: a folder per environment under the provider's and version's, the
// file the version's; a file missing there stops the operation with X800 naming it, and nothing
// is sent.
TEST_F(PedidosAbrasf2, ActconSchemasPorAmbiente) {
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
    UsarCidade(caso.Classe, "Actcon", "2.02", caso.Ambiente, kCidadeActcon);
    // The row's schema, in the folder the program builds.
    P().SetNomeXSD(caso.Arquivo);
    C->Configuracoes().Arquivos().SetPathSchemas(Pasta.Path("schemas"));
    C->Configuracoes().Geral().SetMontarPathSchema(true);
    EXPECT_EQ(P().GetSchemaPath(), Pasta.Path("schemas") + "/" + caso.Pasta);
    EXPECT_EQ(P().ConfigSchemas().Recepcionar, caso.Arquivo);
    Servidor->SetAnswers({TRespostaMunicipal::Soap11("<R/>")});
    Emitir(TmodoEnvio::meLoteAssincrono);
    const TNFSeEmiteResponse& r = W().Emite;
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Pasta + std::string(caso.Arquivo)), std::string::npos)
        << r.Erros.Items(0)->Descricao;
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
