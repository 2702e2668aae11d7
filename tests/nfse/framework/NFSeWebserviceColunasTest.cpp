// The columns of a service row, each through a real call against the municipal stand-in: the
// route and method, the headers from the issuer, the SOAP header of each call (masked in the
// saved files), RPC-encoded parameters, parameter elements, names by environment and the
// answer's clean-up steps in their order.

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/Base64.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TRecordedRequest;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;
using FonteWS = TFonteValorNFSe;

const std::string kRespostaColunas = "<ws:R xmlns:ws=\"http://nfse.teste/ws\"><outputXML>ok</outputXML></ws:R>";

// The production addresses of the city, beside the homologation ones of the support.
void CarregarEnderecosProducao(TZUReNFSeXProvider& p, const std::string& url) {
  TZUReIniFile ini;
  ini.SetText("[9999999]\nProRecepcionar=" + url + "\nProSoapAction=http://nfse.prod/acao/\nProNameSpace=http://nfse.prod/ws\n");
  p.ConfigWebServices().LoadUrlProducao(ini, "9999999");
  p.ConfigWebServices().LoadSoapActionProducao(ini, "9999999");
  p.ConfigWebServices().LoadNameSpaceProducao(ini, "9999999");
}

// A row whose only operation is the batch sending.
TServicoWSNFSe LinhaDoEnvio(TEnvelopeNFSe envelope, TOperacaoWSNFSe op) {
  TServicoWSNFSe s;
  s.Envelope = envelope;
  op.Metodo = TMetodo::tmRecepcionar;
  s.Operacoes = {std::move(op)};
  return s;
}

class NFSeWebserviceColunasTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }

  // A component on the row, in the environment given, with one answer scripted.
  TComponenteTeste& Componente(TServicoWSNFSe servico, TScriptedAnswer resposta = TRespostaMunicipal::Soap11(kRespostaColunas),
                               TZUReTipoAmbiente ambiente = TZUReTipoAmbiente::taHomologacao) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({resposta});
    Servico = std::move(servico);
    Pasta = std::make_unique<TTempFolder>();
    C = NovoComponenteMunicipal(*Pasta, Servidor->URL("/nfse"), &Servico);
    CarregarEnderecosProducao(*C->Provedor(), Servidor->URL("/nfse"));
    C->Configuracoes().WebServices().SetAmbiente(ambiente);
    auto& e = C->Configuracoes().Geral().Emitente();
    e.CNPJ = "12.345.678/0001-99";
    e.WSUser = "usuario1";
    e.WSSenha = "S3nh@<9";
    e.WSChaveAcesso = "chave-acesso-77";
    e.WSChaveAutoriz = "autoriz-55";
    e.WSFraseSecr = "frase secreta";
    return *C;
  }
  // The city's code for the values that name it. Its selection installs a new provider of the
  // tests, which is given the row and the stand-in's addresses again.
  void SelecionarCidade(int codigo) {
    C->Configuracoes().Geral().SetCodigoMunicipio(codigo);
    TProvedorTeste& p = *C->Provedor();
    p.ConfigGeral().UseCertificateHTTP = true;
    p.SetServicoWS(&Servico);
    CarregarEnderecos(p, Servidor->URL("/nfse"));
    CarregarEnderecosProducao(p, Servidor->URL("/nfse"));
  }
  TNFSeEmiteResponse& Enviar() {
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = "1";
    r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
    C->Provedor()->Emite();
    return r;
  }
  // The one request of the call, after a call that must succeed.
  TRecordedRequest Requisicao() {
    TNFSeEmiteResponse& r = Enviar();
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
    EXPECT_EQ(Servidor->RequestCount(), 1u);
    return Servidor->RequestCount() ? Servidor->Request(0) : TRecordedRequest{};
  }
  std::string Salvo(const std::string& nome) const {
    return tarvo::teste::ReadTestFile(Pasta->Path("salvar") + "/" + nome);
  }

  static TStandInServer* Servidor;
  std::unique_ptr<TTempFolder> Pasta;
  TServicoWSNFSe Servico;
  std::unique_ptr<TComponenteTeste> C;
};
TStandInServer* NFSeWebserviceColunasTest::Servidor = nullptr;

// The route goes after the operation's address: texts as written, values of the settings and the
// city percent-encoded, so a value cannot add a path segment or a query of its own.
TEST_F(NFSeWebserviceColunasTest, RotaEMetodoDaOperacao) {
  const struct {
    const char* Nome;
    TZUReTipoAmbiente Ambiente;
    std::string MetodoHttp;
    std::vector<TValorNFSe> Rota;
    std::string Usuario;
    std::string Caminho;
  } casos[] = {
      {"usuário e CNPJ no caminho", TZUReTipoAmbiente::taHomologacao, "",
       {ValorTextoNFSe("/"), ValorDeNFSe(FonteWS::fvWSUser), ValorTextoNFSe("/api/Rps/Xml/"), ValorDeNFSe(FonteWS::fvCNPJ)},
       "joão silva/../x?y", "/nfse/jo%C3%A3o%20silva%2F..%2Fx%3Fy/api/Rps/Xml/12.345.678%2F0001-99"},
      {"parâmetro da cidade na consulta, GET", TZUReTipoAmbiente::taHomologacao, "get",
       {ValorTextoNFSe("?cidade="), ValorParametroNFSe("CodigoCidade"), ValorTextoNFSe("&cnpj="),
        ValorDeNFSe(FonteWS::fvCNPJNumeros)},
       "u", "/nfse?cidade=18&cnpj=12345678000199"},
      {"rota por ambiente, homologação", TZUReTipoAmbiente::taHomologacao, "POST",
       {ValorTextoNFSe("{Rota}"), ValorParametroNFSe("CodigoCidade")}, "u", "/nfse/teste/enviar/18"},
      {"rota por ambiente, produção", TZUReTipoAmbiente::taProducao, "POST",
       {ValorTextoNFSe("{Rota}"), ValorParametroNFSe("CodigoCidade")}, "u", "/nfse/novo/enviar/18"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TOperacaoWSNFSe op;
    op.MetodoHttp = caso.MetodoHttp;
    op.Rota = caso.Rota;
    op.NomesPorAmbiente = {{"{Rota}", "/novo/enviar/", "/teste/enviar/"}};
    Componente(LinhaDoEnvio(TEnvelopeNFSe::enRest, op), TRespostaMunicipal::Json("{}"), caso.Ambiente);
    C->Configuracoes().Geral().Emitente().WSUser = caso.Usuario;
    C->Provedor()->ConfigGeral().Params().SetAsString("CodigoCidade:18");
    const TRecordedRequest req = Requisicao();
    EXPECT_EQ(req.Path, caso.Caminho);
    const std::string metodo = caso.MetodoHttp.empty() ? "POST" : UpperCase(caso.MetodoHttp);
    EXPECT_EQ(req.Method, metodo);
    EXPECT_EQ(req.Body.empty(), metodo == "GET");
  }
}

// Each header of the row carries its source's value; an operation's header replaces the
// service's of the same name; a value cannot add header lines of its own.
TEST_F(NFSeWebserviceColunasTest, CabecalhosHttpComValoresDoEmitente) {
  const struct {
    const char* Nome;
    std::vector<TValorNFSe> Valor;
    const char* Esperado;
  } linhas[] = {
      {"Authorization", {ValorTextoNFSe("Bearer "), ValorDeNFSe(FonteWS::fvWSChaveAcesso)}, "Bearer chave-acesso-77"},
      {"codigoCidade", {ValorDeNFSe(FonteWS::fvWSSenha)}, "S3nh@<9"},
      {"numeroAEDF", {ValorDeNFSe(FonteWS::fvWSChaveAutoriz)}, "autoriz-55"},
      {"segredo", {ValorDeNFSe(FonteWS::fvWSFraseSecr)}, "frase secreta"},
      {"usuario", {ValorDeNFSe(FonteWS::fvWSUser)}, "anaX-Injetado: 1"},
      {"inscricao", {ValorDeNFSe(FonteWS::fvInscMun)}, "4455"},
      {"municipio", {ValorDeNFSe(FonteWS::fvCodigoMunicipio)}, "3550308"},
  };
  TOperacaoWSNFSe op;
  op.CabecalhosHttp = {{"producao", {ValorTextoNFSe("true")}}};
  TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enRest, op);
  for (const auto& l : linhas) s.CabecalhosHttp.push_back({l.Nome, l.Valor});
  s.CabecalhosHttp.push_back({"producao", {ValorTextoNFSe("false")}});
  Componente(s, TRespostaMunicipal::Json("{}"));
  C->Configuracoes().Geral().Emitente().WSUser = "ana\r\nX-Injetado: 1";
  C->Configuracoes().Geral().Emitente().InscMun = "4455";
  SelecionarCidade(3550308);
  const TRecordedRequest req = Requisicao();
  for (const auto& l : linhas) EXPECT_EQ(req.Header(l.Nome).value_or("(ausente)"), l.Esperado) << l.Nome;
  EXPECT_EQ(req.Header("producao").value_or("(ausente)"), "true");
  EXPECT_EQ(req.HeaderCount("producao"), 1u);
  EXPECT_FALSE(req.Header("X-Injetado").has_value());
}

// The SOAP header is made at each call: the template's settings escaped, then the generator's
// text. The server reads the password as configured; the saved request masks it.
std::string CabecalhoDaChamada(const TConfiguracoesNFSe& c) {
  static int chamadas = 0;
  return "<t:Chamada xmlns:t=\"urn:t\" n=\"" + std::to_string(++chamadas) + "\">" +
         std::to_string(c.WebServices().AmbienteCodigo()) + "</t:Chamada>";
}

TEST_F(NFSeWebserviceColunasTest, CabecalhoSoapFeitoACadaChamadaEMascaradoNoArquivo) {
  for (TEnvelopeNFSe envelope : {TEnvelopeNFSe::enSoap11, TEnvelopeNFSe::enSoap12}) {
    SCOPED_TRACE(static_cast<int>(envelope));
    TOperacaoWSNFSe op;
    op.Elemento = "ws:Enviar";
    op.ElementoDados = "xml";
    op.Dados = TDadosMsgNFSe::dmCDATA;
    TServicoWSNFSe s = LinhaDoEnvio(envelope, op);
    s.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    s.ModeloCabecalhoSoap = {
        ValorTextoNFSe("<wsse:Security xmlns:wsse=\"urn:sec\"><wsse:UsernameToken><wsse:Username>"),
        ValorDeNFSe(FonteWS::fvWSUser), ValorTextoNFSe("</wsse:Username><wsse:Password>"), ValorDeNFSe(FonteWS::fvWSSenha),
        ValorTextoNFSe("</wsse:Password></wsse:UsernameToken></wsse:Security>")};
    s.GeradorCabecalhoSoap = &CabecalhoDaChamada;
    std::vector<std::string> geradas;
    for (int chamada = 0; chamada < 2; ++chamada) {
      Componente(s, envelope == TEnvelopeNFSe::enSoap11 ? TRespostaMunicipal::Soap11(kRespostaColunas)
                                                         : TRespostaMunicipal::Soap12(kRespostaColunas));
      C->Configuracoes().Geral().Emitente().WSUser = "ana & bia";
      const TRecordedRequest req = Requisicao();
      TZUReXmlDocument doc;
      doc.LoadFromXml(req.Body);  // settings escaped: the request stays well-formed
      const TZUReXmlNode* header = doc.Root()->Childrens().FindAnyNs("Header");
      ASSERT_NE(header, nullptr);
      const TZUReXmlNode* token = header->Childrens().FindAnyNs("Security")->Childrens().FindAnyNs("UsernameToken");
      EXPECT_EQ(token->Childrens().FindAnyNs("Username")->Content(), "ana & bia");
      EXPECT_EQ(token->Childrens().FindAnyNs("Password")->Content(), "S3nh@<9");
      const TZUReXmlNode* gerado = header->Childrens().FindAnyNs("Chamada");
      ASSERT_NE(gerado, nullptr);
      EXPECT_EQ(gerado->Content(), "2");
      geradas.push_back(gerado->OuterXml());

      const std::string salvo = Salvo("1-env-lot-soap.xml");
      EXPECT_NE(salvo.find("ana &amp; bia"), std::string::npos) << salvo;
      for (const std::string& forma : {std::string("S3nh@<9"), std::string("S3nh@&lt;9")})
        EXPECT_EQ(salvo.find(forma), std::string::npos) << salvo;
    }
    EXPECT_NE(geradas[0], geradas[1]);
  }
}

// SOAP-RPC: the encoding style of the envelope's version on the request element and xsi:type
// on the parameters that name one; without the column neither appears.
TEST_F(NFSeWebserviceColunasTest, ParametrosCodificadosRpc) {
  const std::string parametros =
      "<xml xsi:type=\"xsd:string\"><![CDATA[<Lote/>]]></xml><protocolo>7</protocolo>"
      "<codMunicipio xsi:type=\"xsd:string\">3550308</codMunicipio>"
      "<hashValidador xsi:type=\"xsd:string\">chave-acesso-77</hashValidador>";
  const struct {
    const char* Nome;
    TEnvelopeNFSe Envelope;
    bool Rpc;
    std::string Esperado;
  } casos[] = {
      {"SOAP 1.1", TEnvelopeNFSe::enSoap11, true,
       "<urn:importar soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" + parametros +
           "</urn:importar>"},
      {"SOAP 1.2", TEnvelopeNFSe::enSoap12, true,
       "<urn:importar soapenv:encodingStyle=\"http://www.w3.org/2003/05/soap-encoding\">" + parametros +
           "</urn:importar>"},
      {"sem RPC", TEnvelopeNFSe::enSoap11, false,
       "<urn:importar><xml><![CDATA[<Lote/>]]></xml><protocolo>7</protocolo><codMunicipio>3550308</codMunicipio>"
       "<hashValidador>chave-acesso-77</hashValidador></urn:importar>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TOperacaoWSNFSe op;
    op.Elemento = "urn:importar";
    op.CodificacaoRpc = caso.Rpc;
    op.Parametros = {ParametroMensagemNFSe("xml", TDadosMsgNFSe::dmCDATA),
                     {"protocolo", ValorTextoNFSe("7"), TDadosMsgNFSe::dmTexto, {}},
                     {"codMunicipio", ValorDeNFSe(FonteWS::fvCodigoMunicipio), TDadosMsgNFSe::dmTexto, "xsd:string"},
                     {"hashValidador", ValorDeNFSe(FonteWS::fvWSChaveAcesso), TDadosMsgNFSe::dmTexto, "xsd:string"}};
    op.Parametros[0].TipoXsi = "xsd:string";
    TServicoWSNFSe s = LinhaDoEnvio(caso.Envelope, op);
    s.NameSpaces = NameSpacesRpcNFSe();
    s.NameSpaces.push_back("xmlns:urn=\"urn:servico\"");
    Componente(s, caso.Envelope == TEnvelopeNFSe::enSoap11 ? TRespostaMunicipal::Soap11(kRespostaColunas)
                                                            : TRespostaMunicipal::Soap12(kRespostaColunas));
    SelecionarCidade(3550308);
    C->Provedor()->Mensagem = "<Lote/>";
    const TRecordedRequest req = Requisicao();
    EXPECT_NE(req.Body.find("<soapenv:Body>" + caso.Esperado + "</soapenv:Body>"), std::string::npos) << req.Body;
    TZUReXmlDocument doc;
    doc.LoadFromXml(req.Body);  // the prefixes the attributes use are declared
  }
}

// The request element's children as the row lists them: a value of the settings is escaped
// even where the message goes as markup, and a header carrying a secret (in an element whose
// name does not say so) goes escaped twice into the request and masked into the saved file.
TEST_F(NFSeWebserviceColunasTest, ElementosDeParametroComSuasFontes) {
  const struct {
    const char* Nome;
    std::vector<TParametroWSNFSe> Parametros;
    std::string Esperado;  // the request element's content
    std::string Interno = {};
  } casos[] = {
      {"arg0 e arg1", ServicoSoapArg0Arg1("ws", {{TMetodo::tmRecepcionar, "Op", "R"}}).Operacoes[0].Parametros,
       "<arg0>&lt;cab&gt;&lt;codigo&gt;S3nh@&amp;lt;9&lt;/codigo&gt;&lt;/cab&gt;</arg0><arg1>&lt;Lote/&gt;</arg1>"},
      {"usuário e senha ao lado da mensagem",
       {{"usuario", ValorDeNFSe(FonteWS::fvWSUser), TDadosMsgNFSe::dmXml, {}},
        {"senha", ValorDeNFSe(FonteWS::fvWSSenha), TDadosMsgNFSe::dmXml, {}},
        ParametroMensagemNFSe("mensagemXML", TDadosMsgNFSe::dmXml)},
       "<usuario>usuario1</usuario><senha>S3nh@&lt;9</senha><mensagemXML><Lote/></mensagemXML>"},
      {"código da cidade e a mensagem sem elemento",
       {{"cidade attr=\"1\"", ValorParametroNFSe("CodigoCidade"), TDadosMsgNFSe::dmTexto, {}},
        ParametroMensagemNFSe("", TDadosMsgNFSe::dmXml)},
       "<cidade attr=\"1\">18</cidade><Lote/>"},
      {"dentro de um elemento interno, o cabeçalho e a mensagem",
       {{"nfseCabecMsg", ValorDeNFSe(FonteWS::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
        ParametroMensagemNFSe("nfseDadosMsg")},
       "<OpRequest><nfseCabecMsg>&lt;cab&gt;&lt;codigo&gt;S3nh@&amp;lt;9&lt;/codigo&gt;&lt;/cab&gt;</nfseCabecMsg>"
       "<nfseDadosMsg>&lt;Lote/&gt;</nfseDadosMsg></OpRequest>",
       "OpRequest"},
      {"uma declaração e a mensagem num CDATA cada, dentro do elemento interno",
       {{"", ValorTextoNFSe("<?xml version=\"1.0\"?>"), TDadosMsgNFSe::dmCDATA, {}},
        ParametroMensagemNFSe("", TDadosMsgNFSe::dmCDATA)},
       "<XML><![CDATA[<?xml version=\"1.0\"?>]]><![CDATA[<Lote/>]]></XML>", "XML"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TOperacaoWSNFSe op;
    op.Elemento = "ws:Op";
    op.Parametros = caso.Parametros;
    op.ElementoInterno = caso.Interno;
    TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enSoap11, op);
    s.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    Componente(s);
    C->Provedor()->Mensagem = "<Lote/>";
    C->Provedor()->ConfigMsgDados().DadosCabecalho = "<cab><codigo>S3nh@&lt;9</codigo></cab>";
    C->Provedor()->ConfigGeral().Params().SetAsString("CodigoCidade:18");
    const TRecordedRequest req = Requisicao();
    EXPECT_NE(req.Body.find("<ws:Op>" + caso.Esperado + "</ws:Op>"), std::string::npos) << req.Body;
    const std::string salvo = Salvo("1-env-lot-soap.xml");
    for (const std::string& forma : {std::string("S3nh@<9"), std::string("S3nh@&lt;9"), std::string("S3nh@&amp;lt;9")})
      EXPECT_EQ(salvo.find(forma), std::string::npos) << salvo;
  }
}

// A name by environment: the operation's keys first, then the service's, then the city's
// addresses of that environment.
TEST_F(NFSeWebserviceColunasTest, NomesPorAmbiente) {
  const struct {
    TZUReTipoAmbiente Ambiente;
    const char* Acao;
    const char* Declaracao;
    const char* Elemento;
  } casos[] = {
      {TZUReTipoAmbiente::taHomologacao, "http://nfse.teste/acao/GerarNfseHomologacao", "xmlns:ns1=\"urn:hom\"",
       "<ns1:EnviarTeste>"},
      {TZUReTipoAmbiente::taProducao, "http://nfse.prod/acao/GerarNfse", "xmlns:ns1=\"urn:prod\"",
       "<ns1:Enviar>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Acao);
    TOperacaoWSNFSe op;
    op.SoapAction = "{SoapAction}{Acao}";
    op.Elemento = "ns1:{Elemento}";
    op.NomesPorAmbiente = {{"{Acao}", "GerarNfse", "GerarNfseHomologacao"}};
    op.TagsRetorno = {"{Resposta}"};
    TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enSoap11, op);
    s.NameSpaces = {"xmlns:ns1=\"{Ns}\""};
    s.NomesPorAmbiente = {{"{Ns}", "urn:prod", "urn:hom"},
                          {"{Elemento}", "Enviar", "EnviarTeste"},
                          {"{Acao}", "nunca", "nunca"},
                          {"{Resposta}", "RetProd", "RetHom"}};
    Componente(s,
               TRespostaMunicipal::Soap11("<r><RetHom>hom</RetHom><RetProd>prod</RetProd></r>"), caso.Ambiente);
    TNFSeEmiteResponse& r = Enviar();
    ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0)->Descricao;
    const TRecordedRequest req = Servidor->Request(0);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), caso.Acao);
    EXPECT_NE(req.Body.find(caso.Declaracao), std::string::npos) << req.Body;
    EXPECT_NE(req.Body.find(caso.Elemento), std::string::npos) << req.Body;
    EXPECT_EQ(r.ArquivoRetorno, caso.Ambiente == TZUReTipoAmbiente::taHomologacao ? "<RetHom>hom</RetHom>"
                                                                                  : "<RetProd>prod</RetProd>");
  }
}

// A parameter whose name is empty in one environment is not an element there: its value, empty
// too, adds nothing, and the message's content follows the request element's start at once.
TEST_F(NFSeWebserviceColunasTest, ParametroDeUmSoAmbiente) {
  for (TZUReTipoAmbiente ambiente : {TZUReTipoAmbiente::taHomologacao, TZUReTipoAmbiente::taProducao}) {
    const bool homologacao = ambiente == TZUReTipoAmbiente::taHomologacao;
    SCOPED_TRACE(homologacao);
    TOperacaoWSNFSe op;
    op.Elemento = "net:Lote";
    op.Parametros = {{"{Teste}", ValorTextoNFSe("{Valor}"), TDadosMsgNFSe::dmTexto, {}},
                     ParametroMensagemNFSe("", TDadosMsgNFSe::dmConteudo)};
    op.NomesPorAmbiente = {{"{Teste}", "", "EnvioTeste"}, {"{Valor}", "", "1"}};
    TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enSoap11, op);
    s.NameSpaces = {"xmlns:net=\"urn:net\""};
    Componente(s, TRespostaMunicipal::Soap11(kRespostaColunas), ambiente);
    const TRecordedRequest req = Requisicao();
    EXPECT_NE(req.Body.find(std::string("<net:Lote>") + (homologacao ? "<EnvioTeste>1</EnvioTeste>" : "") +
                            "<Numero>1</Numero></net:Lote>"),
              std::string::npos)
        << req.Body;
  }
}

// An operation's own declarations go on the envelope after the service's, with the names of the
// environment in place.
TEST_F(NFSeWebserviceColunasTest, NameSpacesDaOperacaoNoEnvelope) {
  TOperacaoWSNFSe op;
  op.Elemento = "ns1:Enviar";
  op.NameSpaces = {"xmlns:ns1=\"{Ns}\""};
  TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enSoap11, op);
  s.NameSpaces = {"xmlns:ws=\"urn:servico\""};
  s.NomesPorAmbiente = {{"{Ns}", "urn:prod", "urn:hom"}};
  Componente(s);
  Enviar();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const std::string corpo = Servidor->Request(0).Body;
  const std::size_t envelope = corpo.find(":Envelope");
  ASSERT_NE(envelope, std::string::npos) << corpo;
  const std::string inicio = corpo.substr(envelope, corpo.find('>', envelope) - envelope);
  const std::size_t ws = inicio.find(" xmlns:ws=\"urn:servico\"");
  const std::size_t ns1 = inicio.find(" xmlns:ns1=\"urn:hom\"");
  ASSERT_NE(ws, std::string::npos) << inicio;
  ASSERT_NE(ns1, std::string::npos) << inicio;
  EXPECT_LT(ws, ns1);
  EXPECT_NE(corpo.find("<ns1:Enviar>"), std::string::npos) << corpo;
}

// The clean-up runs its steps in the row's order: the same steps in another order give another
// text, the Body step is one of them and only the SOAP variants apply it, and any function of a
// text is a step.
std::string TrocarEComercial(const std::string& s) { return StringReplace(s, "&amp;", "e"); }

TEST_F(NFSeWebserviceColunasTest, TratamentoDoRetornoNaOrdemDaLinha) {
  const std::string escapado =
      "<ns1:R>&lt;ns2:Lista&gt;&lt;ns2:Item&gt;A &amp;amp; B&lt;/ns2:Item&gt;&lt;/ns2:Lista&gt;</ns1:R>";
  const struct {
    const char* Nome;
    TEnvelopeNFSe Envelope;
    std::vector<TPassoRetornoNFSe> Passos;
    std::string Resposta;
    std::string Esperado;
  } casos[] = {
      {"decodificar, depois tirar os prefixos", TEnvelopeNFSe::enSoap11,
       {&ExtrairBodyNFSe, &StrToXml, &RemoverPrefixosDesnecessarios}, escapado,
       "<R><Lista><Item>A &amp; B</Item></Lista></R>"},
      {"tirar os prefixos, depois decodificar", TEnvelopeNFSe::enSoap11,
       {&ExtrairBodyNFSe, &RemoverPrefixosDesnecessarios, &StrToXml}, escapado,
       "<R><ns2:Lista><ns2:Item>A &amp; B</ns2:Item></ns2:Lista></R>"},
      {"um passo da linha antes da decodificação", TEnvelopeNFSe::enSoap11,
       {&ExtrairBodyNFSe, &TrocarEComercial, &StrToXml}, escapado,
       "<ns1:R><ns2:Lista><ns2:Item>A eamp; B</ns2:Item></ns2:Lista></ns1:R>"},
      {"o mesmo passo depois dela", TEnvelopeNFSe::enSoap11, {&ExtrairBodyNFSe, &StrToXml, &TrocarEComercial},
       escapado, "<ns1:R><ns2:Lista><ns2:Item>A e B</ns2:Item></ns2:Lista></ns1:R>"},
      {"sem o passo do Body", TEnvelopeNFSe::enSoap11, {&RemoverPrefixosDesnecessarios}, "<x>1</x>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><x>1</x>"
       "</soap:Body></soap:Envelope>"},
      {"REST: o passo do Body não corta uma página", TEnvelopeNFSe::enRest, {&ExtrairBodyNFSe, &RemoverIdentacao},
       "<html>\n<body>erro</body>\n</html>", "<html><body>erro</body></html>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TOperacaoWSNFSe op;
    op.Elemento = caso.Envelope == TEnvelopeNFSe::enRest ? "" : "ws:Op";
    TServicoWSNFSe s = LinhaDoEnvio(caso.Envelope, op);
    s.TratamentoRetorno = caso.Passos;
    Componente(s, caso.Envelope == TEnvelopeNFSe::enRest ? TScriptedAnswer::Text(caso.Resposta, "text/html", 200)
                                                          : TRespostaMunicipal::Soap11(caso.Resposta));
    TNFSeEmiteResponse& r = Enviar();
    ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0)->Descricao;
    EXPECT_EQ(r.ArquivoRetorno, caso.Esperado);
  }
}

// The text of an operation's secret elements (a session's hash) reaches the server whole, but
// no saved file holds it: neither the request that carries it nor the answer that gave it, as
// markup or escaped inside another element.
TEST_F(NFSeWebserviceColunasTest, ElementosSecretosMascaradosNosArquivos) {
  const struct {
    const char* Nome;
    std::string Resposta;
  } casos[] = {
      {"como marcação", "<ws:R xmlns:ws=\"http://nfse.teste/ws\"><return>resposta-h4sh-77</return></ws:R>"},
      {"escapado", "<ws:R xmlns:ws=\"http://nfse.teste/ws\">&lt;return&gt;resposta-h4sh-77&lt;/return&gt;</ws:R>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TOperacaoWSNFSe op;
    op.ElementosSecretos = {"hashIdentificador", "return"};
    Componente(LinhaDoEnvio(TEnvelopeNFSe::enSoap11, op), TRespostaMunicipal::Soap11(caso.Resposta));
    C->Provedor()->Mensagem = "<el:Lote xmlns:el=\"urn:el\"><hashIdentificador>pedido-h4sh-55</hashIdentificador>"
                              "<numero>1</numero></el:Lote>";
    const TRecordedRequest req = Requisicao();
    EXPECT_NE(req.Body.find("pedido-h4sh-55"), std::string::npos);
    int arquivos = 0;
    for (const auto& e : fs::directory_iterator(Pasta->Path("salvar"))) {
      const std::string salvo = tarvo::teste::ReadTestFile(e.path().string());
      SCOPED_TRACE(e.path().filename().string());
      ++arquivos;
      EXPECT_EQ(salvo.find("pedido-h4sh-55"), std::string::npos) << salvo;
      EXPECT_EQ(salvo.find("resposta-h4sh-77"), std::string::npos) << salvo;
    }
    EXPECT_EQ(arquivos, 4);
    EXPECT_NE(Salvo("1-env-lot.xml").find("<numero>1</numero>"), std::string::npos);
  }
}

// The Basic authorisation is the user and the password of the settings, in the code page the
// servers decode it in.
TEST_F(NFSeWebserviceColunasTest, AutenticacaoBasicaDoEmitente) {
  TOperacaoWSNFSe op;
  TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enMulti2, op);
  s.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(FonteWS::fvAutenticacaoBasica)}}};
  s.CredenciaisSomenteHttps = true;
  Componente(s, TScriptedAnswer::Text("<retorno/>", "text/xml"));
  C->Configuracoes().Geral().Emitente().WSUser = "joão";
  const TRecordedRequest req = Requisicao();
  EXPECT_EQ(req.Header("Authorization").value_or("(ausente)"), "Basic " + EncodeBase64("jo\xE3o:S3nh@<9"));
}

// A row whose calls carry the credentials refuses an address that is not https before anything
// goes out; a row without the column calls it.
TEST_F(NFSeWebserviceColunasTest, CredenciaisSomenteParaHttps) {
  TStandInServer http({TScriptedAnswer::Text("<retorno/>", "text/xml")}, tarvo::teste::TStandInOptions::Plain());
  for (bool somenteHttps : {true, false}) {
    SCOPED_TRACE(somenteHttps);
    TOperacaoWSNFSe op;
    TServicoWSNFSe s = LinhaDoEnvio(TEnvelopeNFSe::enMulti1, op);
    s.CredenciaisSomenteHttps = somenteHttps;
    Componente(s, TScriptedAnswer::Text("<retorno/>", "text/xml"));
    CarregarEnderecos(*C->Provedor(), http.URL("/ipm"));
    http.ClearRequests();
    TNFSeEmiteResponse& r = Enviar();
    if (somenteHttps) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("deve ser https"), std::string::npos) << r.Erros.Items(0)->Descricao;
      EXPECT_EQ(http.RequestCount(), 0u);
    } else {
      EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
      EXPECT_EQ(http.RequestCount(), 1u);
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
