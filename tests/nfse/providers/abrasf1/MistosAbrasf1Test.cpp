// The 1.00 sets of SimplISS, Tiplan, SilTecnologia and DSF against the municipal stand-in: each
// batch as its system's operation carries it, valid under the schema it is checked against and
// signed as it leaves; SimplISS's login escaped and its root refused when it is not the
// operation's; DSF's namespace written as the system spells it before anything is signed; the
// answers read under each system's elements, an HTML page as one error with its text.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderDSF.h"
#include "nfse/providers/comum/ZUReNFSeProviderSimplISS.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;
const std::string kNsSimplISS = TZUReNFSeProviderSimplISS::NameSpace;
const std::string kNsDSF = TZUReNFSeProviderDSF::NameSpace;

// The batch's answer with its protocol, as each system wraps it.
std::string RespostaLote(const std::string& ns) {
  return "<EnviarLoteRpsResposta xmlns=\"" + ns +
         "\"><NumeroLote>7</NumeroLote><DataRecebimento>2026-03-10T14:05:09</DataRecebimento>"
         "<Protocolo>PR778899</Protocolo></EnviarLoteRpsResposta>";
}

struct TCasoLote {
  const char* Nome;
  TClasseProvedorNFSe Classe;
  const char* Schema;       // under schemas/nfse
  const char* SoapAction;
  std::vector<std::string> Trechos;  // of the body, in order
  TScriptedAnswer Resposta;
  // The signed element (namespace ":" name), empty when nothing is signed; its Id attribute.
  std::string Assinado;
  const char* AtributoId;
};

std::vector<TCasoLote> CasosLote() {
  return {
      {"SimplISS",
       C1::TZUReNFSeProviderSimplISS,
       "simpliss-3/nfse_3.xsd",
       "http://nfse.teste/ws/INfseService/RecepcionarLoteRps",
       {"xmlns:sis=\"http://nfse.teste/ws\"", "xmlns:sis1=\"http://nfse.teste/ws.Cn\"",
        "xmlns:nfse=\"" + kNsSimplISS + "\"",
        "<soapenv:Body><sis:RecepcionarLoteRps><sis:EnviarLoteRpsEnvio><nfse:LoteRps id=\"Lote_7\"",
        "<nfse:ItensServico><nfse:Descricao>Suporte</nfse:Descricao><nfse:Quantidade>2.00</nfse:Quantidade>"
        "<nfse:ValorUnitario>50.00</nfse:ValorUnitario></nfse:ItensServico>",
        "</sis:EnviarLoteRpsEnvio><sis:pParam><sis1:P1>us&amp;u&lt;ario</sis1:P1><sis1:P2>s&amp;nh&lt;a&quot;</sis1:P2>"
        "</sis:pParam></sis:RecepcionarLoteRps></soapenv:Body>"},
       RespostaNoElemento("RecepcionarLoteRps", "RecepcionarLoteRpsResult",
                  "<NumeroLote>7</NumeroLote><DataRecebimento>2026-03-10T14:05:09</DataRecebimento>"
                  "<Protocolo>PR778899</Protocolo>",
                  false),
       "",
       ""},
      {"Tiplan",
       C1::TZUReNFSeProviderTiplan,
       "abrasf-1.00/nfse.xsd",
       "http://nfse.teste/acao/RecepcionarLoteRps",
       {"<soapenv:Header/>", "<RecepcionarLoteRpsRequest xmlns=\"http://nfse.teste/ws\"><inputXML>&lt;EnviarLoteRpsEnvio",
        "&lt;ItemListaServico&gt;0101&lt;", "&lt;/EnviarLoteRpsEnvio&gt;</inputXML></RecepcionarLoteRpsRequest>"},
       RespostaNoElemento("RecepcionarLoteRps", "outputXML", RespostaLote(kNsAbrasf1)),
       kNsAbrasf1 + ":LoteRps",
       "id"},
      {"SilTecnologia",
       C1::TZUReNFSeProviderSilTecnologia,
       "abrasf-1.00/nfse.xsd",
       "",
       {"xmlns:ns2=\"http://nfse.teste/ws\"", "<ns2:recepcionarLoteRps><xml><![CDATA[<EnviarLoteRpsEnvio",
        "</EnviarLoteRpsEnvio>]]></xml></ns2:recepcionarLoteRps>"},
       RespostaNoElemento("recepcionarLoteRps", "return", RespostaLote(kNsAbrasf1)),
       kNsAbrasf1 + ":LoteRps",
       "id"},
      {"DSF",
       C1::TZUReNFSeProviderDSF,
       "abrasf-1.00/nfse.xsd",
       "",
       {"xmlns:nfse=\"http://nfse.teste/ws\"",
        "<nfse:RecepcionarLoteRpsV3><arg0><![CDATA[<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + kNsDSF +
            "\"><versaoDados>3</versaoDados></ns2:cabecalho>]]></arg0><arg1><![CDATA[<EnviarLoteRpsEnvio xmlns=\"" +
            kNsDSF + "\"><LoteRps id=\"Lote_7\" versao=\"1.00\">",
        "<ValorPis>0.00</ValorPis>", "<Aliquota>5.0000</Aliquota>",
        "</EnviarLoteRpsEnvio>]]></arg1></nfse:RecepcionarLoteRpsV3>"},
       RespostaNoElemento("RecepcionarLoteRpsV3", "return", RespostaLote(kNsDSF)),
       kNsDSF + ":LoteRps",
       "id"},
  };
}

class MistosAbrasf1Test : public ProvedorAbrasf1Test {
protected:
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // The schema a system's messages are checked against: the shared one, or for DSF a copy of
  // the layout's that takes the batch's versao attribute the system asks for.
  std::string CaminhoSchema(TClasseProvedorNFSe c, const std::string& schema) {
    const std::string compartilhado = tarvo::teste::SharedPath("schemas/nfse/" + schema);
    if (c != TClasseProvedorNFSe(C1::TZUReNFSeProviderDSF)) return compartilhado;
    const fs::path origem = fs::path(compartilhado).parent_path();
    const std::string destino = Pasta.Path("schemas-dsf");
    fs::create_directories(destino);
    for (const auto& e : fs::directory_iterator(origem))
      fs::copy_file(e.path(), fs::path(destino) / e.path().filename(), fs::copy_options::overwrite_existing);
    const std::string arquivo = (fs::path(destino) / fs::path(compartilhado).filename()).string();
    const std::string xsd = tarvo::teste::ReadTestFile(arquivo);
    const std::string lote = "<xsd:complexType name=\"tcLoteRps\">";
    const std::size_t p = xsd.find("<xsd:attribute name=\"id\"", xsd.find(lote));
    EXPECT_NE(p, std::string::npos);
    tarvo::teste::WriteTestFile(arquivo, xsd.substr(0, p) + "<xsd:attribute name=\"versao\" type=\"xsd:string\"/>" +
                                             xsd.substr(p));
    return arquivo;
  }

  void NovoDaClasse(TClasseProvedorNFSe c, const std::string& schema = "abrasf-1.00/nfse.xsd") {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), c);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
    FSchema = CaminhoSchema(c, schema);
    C->Configuracoes().Arquivos().SetPathSchemas(fs::path(FSchema).parent_path().string());
    // The systems that take no client certificate are reached by the stand-in, which asks one.
    const bool semCertificado = c == TClasseProvedorNFSe(C1::TZUReNFSeProviderSimplISS) ||
                                c == TClasseProvedorNFSe(C1::TZUReNFSeProviderSilTecnologia);
    EXPECT_EQ(C->P().ConfigGeral().UseCertificateHTTP, !semCertificado);
    C->P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().Emitente().WSUser = "us&u<ario";
    C->Configuracoes().Geral().Emitente().WSSenha = "s&nh<a\"";
  }

  void NovaNotaComItem() {
    NovaNota(Notas(), "1");
    TNFSe& n = Notas().Items(0)->NFSe();
    // SimplISS's schema knows the six natures of the layout, the general one the older codes.
    if (TComponenteAbrasf1::Linha->Classe == TClasseProvedorNFSe(C1::TZUReNFSeProviderSimplISS))
      n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
    n.Servico.Valores.Aliquota = 5;
    TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
    i.Descricao = "Suporte";
    i.Quantidade = 2;
    i.ValorUnitario = 50;
  }

  std::string Xmllint(const std::string& xml) const {
    TTempFolder pasta;
    std::string saida;
    const int rc = tarvo::teste::ExecutarComando(
        "xmllint --noout --nonet --schema '" + FSchema + "' '" + pasta.Write("msg.xml", xml) + "' 2>&1", &saida);
    return rc == 0 ? std::string() : saida;
  }

  std::string FSchema;
};

// Each batch as its system's operation carries it; the message checked and signed as sent; the
// answer read under the system's elements.
TEST_F(MistosAbrasf1Test, LoteDeCadaSistema) {
  for (TCasoLote& caso : CasosLote()) {
    SCOPED_TRACE(caso.Nome);
    NovoDaClasse(caso.Classe, caso.Schema);
    NovaNotaComItem();
    Responder({caso.Resposta});
    auto& r = Emitir("7", TmodoEnvio::meLoteAssincrono);
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    EXPECT_EQ(r.Erros.Count(), 0) << Erros(r);
    EXPECT_EQ(r.Protocolo, "PR778899");
    const auto req = Servidor->Request(0);
    ConferirGolden(req, LowerCase(caso.Nome) + "-enviar-lote.txt");
    EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), caso.SoapAction);
    std::size_t p = 0;
    for (const std::string& t : caso.Trechos) {
      const std::size_t q = req.Body.find(t, p);
      EXPECT_NE(q, std::string::npos) << t << "\n" << req.Body;
      if (q != std::string::npos) p = q + t.size();
    }
    // What was checked against the schema is what left, the root and namespace apart where the
    // system takes another spelling than its schema.
    std::string conferido = r.ArquivoEnvio;
    if (caso.Classe == TClasseProvedorNFSe(C1::TZUReNFSeProviderSimplISS))
      conferido = StringReplace(StringReplace(conferido, "<sis:EnviarLoteRpsEnvio>",
                                              "<nfse:EnviarLoteRpsEnvio xmlns:nfse=\"" + kNsSimplISS + "\">"),
                                "</sis:EnviarLoteRpsEnvio>", "</nfse:EnviarLoteRpsEnvio>");
    if (caso.Classe == TClasseProvedorNFSe(C1::TZUReNFSeProviderDSF))
      conferido = StringReplace(conferido, kNsDSF, kNsAbrasf1);
    EXPECT_EQ(Xmllint(conferido), "");
    if (!caso.Assinado.empty()) {
      EXPECT_EQ(VerificarAssinatura(r.ArquivoEnvio, "/*/*[local-name()='Signature']", caso.AtributoId, {caso.Assinado}),
                "");
    }
  }
}

// Every other operation of each 1.00 set under its system's element and action.
TEST_F(MistosAbrasf1Test, OperacoesDeCadaSistema) {
  const char* const operacoes[] = {"situação", "lote", "período", "cancelamento"};
  const struct {
    TClasseProvedorNFSe Classe;
    std::vector<std::string> Nomes;  // in the order above
    std::string (*Elemento)(const std::string&);
    std::string (*Acao)(const std::string&);
  } sistemas[] = {
      {C1::TZUReNFSeProviderSimplISS,
       {"ConsultarSituacaoLoteRps", "ConsultarLoteRps", "ConsultarNfse", "CancelarNfse"},
       [](const std::string& n) { return "<sis:" + n + "><sis:"; },
       [](const std::string& n) { return "http://nfse.teste/ws/INfseService/" + n; }},
      {C1::TZUReNFSeProviderTiplan,
       {"ConsultarSituacaoLoteRps", "ConsultarLoteRps", "ConsultarNfse", "CancelarNfse"},
       [](const std::string& n) { return "<" + n + "Request xmlns=\"http://nfse.teste/ws\"><inputXML>&lt;" + n; },
       [](const std::string& n) { return "http://nfse.teste/acao/" + n; }},
      {C1::TZUReNFSeProviderSilTecnologia,
       {"consultarSituacaoLoteRPS", "consultarLoteRps", "consultarNfse", "cancelarNfse"},
       [](const std::string& n) { return "<ns2:" + n + "><xml><![CDATA[<"; },
       [](const std::string&) { return std::string(); }},
      {C1::TZUReNFSeProviderDSF,
       {"ConsultarSituacaoLoteRps", "ConsultarLoteRps", "ConsultarNfse", "CancelarNfse"},
       [](const std::string& n) { return "<nfse:" + n + "V3><arg0><![CDATA[<ns2:cabecalho"; },
       [](const std::string&) { return std::string(); }},
  };
  for (const auto& s : sistemas) {
    for (std::size_t i = 0; i < std::size(operacoes); ++i) {
      SCOPED_TRACE(std::string(s.Classe.Nome()) + " " + operacoes[i]);
      NovoDaClasse(s.Classe);
      C->P().ConfigSchemas().Validar = false;
      Responder({TRespostaMunicipal::Soap11("<r/>")});
      switch (i) {
        case 0: ConsultarSituacao(); break;
        case 1: ConsultarLote(); break;
        case 2:
          ConsultarNFSe([](TInfConsultaNFSe& inf) {
            inf.DataInicial = EncodeDate(2026, 1, 1);
            inf.DataFinal = EncodeDate(2026, 1, 31);
          });
          break;
        default: Cancelar("123", "1"); break;
      }
      ASSERT_EQ(Servidor->RequestCount(), 1u);
      const auto req = Servidor->Request(0);
      EXPECT_NE(req.Body.find(s.Elemento(s.Nomes[i])), std::string::npos) << req.Body;
      EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), s.Acao(s.Nomes[i]));
    }
  }
}

// DSF 1.00 signs its cancellation in the namespace it sends it in, so the signature holds over
// what leaves. (The general 1.00 schema has no place for the Pedido's signature: the system's
// own schema checks it.)
TEST_F(MistosAbrasf1Test, DSFCancelamentoAssinadoComoSai) {
  NovoDaClasse(C1::TZUReNFSeProviderDSF);
  C->P().ConfigSchemas().Validar = false;
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Cancelar("123", "1");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  EXPECT_NE(Servidor->Request(0).Body.find("<arg1><![CDATA[<CancelarNfseEnvio xmlns=\"" + kNsDSF + "\">"),
            std::string::npos)
      << Servidor->Request(0).Body;
  EXPECT_EQ(VerificarAssinatura(r.ArquivoEnvio, "//*[local-name()='Signature']", "id",
                                {kNsDSF + ":InfPedidoCancelamento"}),
            "");
}

// The operations of the consultations under each system's names, the answer followed through
// each system's elements.
TEST_F(MistosAbrasf1Test, ConsultaPorRpsDeCadaSistema) {
  const struct {
    TClasseProvedorNFSe Classe;
    const char* Elemento;
    const char* SoapAction;
    std::string Resposta;
    TScriptedAnswer (*Responder)(const std::string&);
  } casos[] = {
      {C1::TZUReNFSeProviderSimplISS, "<sis:ConsultarNfsePorRps><sis:ConsultarNfseRpsEnvio>",
       "http://nfse.teste/ws/INfseService/ConsultarNfsePorRps", "",
       [](const std::string& m) { return RespostaNoElemento("ConsultarNfsePorRps", "ConsultarNfsePorRpsResult", m, false); }},
      {C1::TZUReNFSeProviderTiplan, "<ConsultarNfsePorRpsRequest xmlns=\"http://nfse.teste/ws\"><inputXML>",
       "http://nfse.teste/acao/ConsultarNfsePorRps", "ConsultarNfseRpsResposta",
       [](const std::string& m) { return RespostaNoElemento("ConsultarNfsePorRps", "outputXML", m); }},
      {C1::TZUReNFSeProviderSilTecnologia, "<ns2:consultarNFSePorRPS><xml><![CDATA[", "", "ConsultarNfseRpsResposta",
       [](const std::string& m) { return RespostaNoElemento("consultarNFSePorRPS", "return", m); }},
      {C1::TZUReNFSeProviderDSF, "<nfse:ConsultarNfsePorRpsV3><arg0>", "", "ConsultarNfseRpsResposta",
       [](const std::string& m) { return RespostaNoElemento("ConsultarNfsePorRpsV3", "return", m); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Classe.Nome());
    NovoDaClasse(caso.Classe);
    C->P().ConfigSchemas().Validar = false;
    const std::string lista = "<ListaMensagemRetorno>" + Mensagem("E4", "RPS não encontrado") + "</ListaMensagemRetorno>";
    Responder({caso.Responder(caso.Resposta.empty() ? lista : Mensagens(caso.Resposta, lista))});
    auto& r = ConsultarRps("15");
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const auto req = Servidor->Request(0);
    EXPECT_NE(req.Body.find(caso.Elemento), std::string::npos) << req.Body;
    EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), caso.SoapAction);
    ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E4");
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "RPS não encontrado");
  }
}

// An HTML page in place of the answer is one error with the page's text; an escaped answer
// decoded once keeps the "&" it escaped.
TEST_F(MistosAbrasf1Test, RespostasRuins) {
  const std::string html =
      "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>";
  const std::string escapado = Mensagens("ConsultarSituacaoLoteRpsResposta",
                                         "<ListaMensagemRetorno>" + Mensagem("E10", "Lote P&amp;D em fila") +
                                             "</ListaMensagemRetorno>");
  const struct {
    TClasseProvedorNFSe Classe;
    const char* Elemento;
  } sistemas[] = {{C1::TZUReNFSeProviderTiplan, "outputXML"},
                  {C1::TZUReNFSeProviderSilTecnologia, "return"},
                  {C1::TZUReNFSeProviderDSF, "return"}};
  for (const auto& s : sistemas) {
    SCOPED_TRACE(s.Classe.Nome());
    NovoDaClasse(s.Classe);
    Responder({TScriptedAnswer::Text(html, "text/html", 502),
               RespostaNoElemento("ConsultarSituacaoLoteRps", s.Elemento, escapado)});
    auto& pagina = ConsultarSituacao();
    ASSERT_EQ(pagina.Erros.Count(), 1) << Erros(pagina);
    EXPECT_NE(pagina.Erros.Items(0)->Descricao.find("502 Bad Gateway"), std::string::npos) << Erros(pagina);
    auto& r = ConsultarSituacao();
    ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "Lote P&D em fila");
  }
}

// A returned CompNfse without its Nfse is one error; the notes beside it are kept.
TEST_F(MistosAbrasf1Test, CompNfseSemNfse) {
  NovoDaClasse(C1::TZUReNFSeProviderTiplan);
  Responder({RespostaNoElemento("ConsultarLoteRps", "outputXML",
                                Mensagens("ConsultarLoteRpsResposta", "<Situacao>4</Situacao><ListaNfse>" +
                                                                          CompNfseAbrasf1("901", "1") +
                                                                          "<CompNfse><NfseCancelamento/></CompNfse>" +
                                                                          CompNfseAbrasf1("903", "3") + "</ListaNfse>"))});
  auto& r = ConsultarLote();
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X203");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "903");
}

// SilTecnologia 1.00 answers a cancellation under return alone: its messages are read there.
TEST_F(MistosAbrasf1Test, SilTecnologiaCancelamentoSobReturn) {
  NovoDaClasse(C1::TZUReNFSeProviderSilTecnologia);
  C->P().ConfigSchemas().Validar = false;
  Responder({RespostaNoElemento("cancelarNfse", "return",
                                Mensagens("CancelarNfseResposta", "<ListaMensagemRetorno>" +
                                                                     Mensagem("E79", "Nota já cancelada") +
                                                                     "</ListaMensagemRetorno>"))});
  auto& r = Cancelar("123", "1");
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  EXPECT_NE(Servidor->Request(0).Body.find("<ns2:cancelarNfse><xml><![CDATA[<CancelarNfseEnvio"), std::string::npos);
  // The family adds that no cancellation came back (X209); the system's message comes first.
  ASSERT_GE(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E79");
}

// WebISS 1.00: a message whose schema is "***" (the unit generation, which the system does not
// offer) is refused with X001 and never sent.
TEST_F(MistosAbrasf1Test, WebISSMensagemSemSchemaRecusada) {
  NovoDaClasse(C1::TZUReNFSeProviderWebISS);
  EXPECT_EQ(C->P().ConfigSchemas().ConsultarNFSePorFaixa, "***");
  EXPECT_EQ(C->P().ConfigSchemas().SubstituirNFSe, "***");
  NovaNota(Notas(), "1");
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = Emitir("7", TmodoEnvio::meUnitario);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  ASSERT_GE(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X001");
}

// SimplISS: a message whose root is not the one its operation takes is refused before it is
// sent, never sent as an empty operation.
TEST_F(MistosAbrasf1Test, SimplISSRecusaRaizQueNaoConfere) {
  NovoDaClasse(C1::TZUReNFSeProviderSimplISS, "simpliss-3/nfse_3.xsd");
  C->P().ConfigSchemas().Validar = false;
  C->P().ConfigMsgDados().ConsultarSituacao.xmlns = "http://outro.teste/nfse";
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = ConsultarSituacao();
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("nfse:ConsultarSituacaoLoteRpsEnvio"), std::string::npos);
}

// SimplISS: the login travels in every call, and the request and answer files saved beside the
// documents never hold the password, in any of its forms.
TEST_F(MistosAbrasf1Test, SimplISSSenhaForaDosArquivosSalvos) {
  NovoDaClasse(C1::TZUReNFSeProviderSimplISS, "simpliss-3/nfse_3.xsd");
  C->Configuracoes().WebServices().SetSalvar(true);
  C->Configuracoes().Geral().Emitente().WSSenha = "Segr&do<42";
  Responder({RespostaNoElemento("ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResult",
                                "<NumeroLote>7</NumeroLote><Situacao>2</Situacao>", false)});
  auto& r = ConsultarSituacao();
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
  EXPECT_NE(Servidor->Request(0).Body.find("<sis1:P2>Segr&amp;do&lt;42</sis1:P2>"), std::string::npos);
  int arquivos = 0;
  for (const auto& e : fs::recursive_directory_iterator(Pasta.Path("salvar"))) {
    if (!e.is_regular_file()) continue;
    ++arquivos;
    const std::string conteudo = tarvo::teste::ReadTestFile(e.path().string());
    for (const char* forma : {"Segr&do<42", "Segr&amp;do&lt;42", "Segr&amp;amp;do"})
      EXPECT_EQ(conteudo.find(forma), std::string::npos) << e.path() << ": " << forma;
  }
  EXPECT_GT(arquivos, 0);
}

// SimplISS: its login travels in every call, so a user or password left empty (or blank) stops
// the operation before anything is built or sent, the user named first.
TEST_F(MistosAbrasf1Test, SimplISSRecusaCredenciaisVazias) {
  const struct {
    const char* Nome;
    const char* Usuario;
    const char* Senha;
    const char* Erro;
  } casos[] = {
      {"sem usuário", "", "senha", "X119"},
      {"usuário em branco", "  ", "senha", "X119"},
      {"sem senha", "usuario", "", "X120"},
      {"senha em branco", "usuario", " ", "X120"},
      {"nenhum", "", "", "X119"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    for (const bool lote : {true, false}) {
      SCOPED_TRACE(lote ? "lote" : "situação");
      NovoDaClasse(C1::TZUReNFSeProviderSimplISS, "simpliss-3/nfse_3.xsd");
      TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
      e.WSUser = caso.Usuario;
      e.WSSenha = caso.Senha;
      Responder({TRespostaMunicipal::Soap11("<r/>")});
      if (lote) NovaNota(Notas(), "1");
      TNFSeWebserviceResponse& r = lote ? static_cast<TNFSeWebserviceResponse&>(Emitir())
                                        : static_cast<TNFSeWebserviceResponse&>(ConsultarSituacao());
      ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      EXPECT_FALSE(r.Sucesso);
      EXPECT_TRUE(r.ArquivoEnvio.empty()) << r.ArquivoEnvio;
      EXPECT_EQ(Servidor->RequestCount(), 0u);
    }
  }
}

// SimplISS: its own codes of the special tax regimes, and its service items: more than 999 all
// written, with one alert.
TEST_F(MistosAbrasf1Test, SimplISSRegimesEItens) {
  NovoDaClasse(C1::TZUReNFSeProviderSimplISS, "simpliss-3/nfse_3.xsd");
  using RE = TnfseRegimeEspecialTributacao;
  TZUReNFSeXProvider& p = C->P();
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(RE::retTribFaturamentoVariavel), "7");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(RE::retExigibSuspensaAdm), "12");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(RE::retLucroReal), "");
  bool ok = false;
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "7"), RE::retTribFaturamentoVariavel);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "13"), RE::retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(RE::retFixo), "8 - Fixo");

  NovaNota(Notas(), "1");
  TNFSe& n = Notas().Items(0)->NFSe();
  for (int i = 0; i < 1000; ++i) {
    TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
    item.Descricao = "Item";
    item.Quantidade = 1;
    item.ValorUnitario = 1;
  }
  const std::string xml = Notas().Items(0)->GerarXML();
  std::size_t grupos = 0;
  for (std::size_t q = xml.find("<nfse:ItensServico>"); q != std::string::npos; q = xml.find("<nfse:ItensServico>", q + 1))
    ++grupos;
  EXPECT_EQ(grupos, 1000u);
  EXPECT_NE(Notas().Items(0)->Alertas().find("Máximo 999"), std::string::npos) << Notas().Items(0)->Alertas();
}

}  // namespace
}  // namespace tarvo::nfse::teste
