// CIGA and ISSIntel against the municipal stand-in: CIGA's layout operations under nfse with
// the actions under the service namespace, ISSIntel's message as markup in the city's namespace;
// an HTML page, with or without CIGA's error block, read as one error; a valid answer whatever
// words it holds read as it is; a message in either spelling of its children reported once.

#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsCurto = "http://www.abrasf.org.br/nfse.xsd";

class CIGAISSIntelTest : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {}
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  void NovoNaLinha(TClasseAbrasf1 classe) {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), classe);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(
        fs::path(tarvo::teste::SharedPath("schemas/nfse/bhiss-1.00/nfse.xsd")).parent_path().string());
  }

  // ISSIntel's answer: the answer root right inside the operation's answer element.
  static TScriptedAnswer RespostaISSIntel(const std::string& operacao, const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<urn:" + operacao + "Response xmlns:urn=\"http://nfse.teste/ws\">" + mensagem +
                                      "</urn:" + operacao + "Response>");
  }
};

TEST_F(CIGAISSIntelTest, PedidosDeCadaSistema) {
  const struct {
    TClasseAbrasf1 Classe;
    const char* Golden;
  } casos[] = {
      {TClasseAbrasf1::TZUReNFSeProviderCIGA, "ciga-consultar-lote.txt"},
      {TClasseAbrasf1::TZUReNFSeProviderISSIntel, "issintel-consultar-lote.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Golden);
    NovoNaLinha(caso.Classe);
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    ConsultarLote();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    ConferirGolden(Servidor->Request(0), caso.Golden);
  }
}

// The query by RPS is CIGA's ConsultarNfseRpsRequest under the action ConsultarNfsePorRps;
// ISSIntel's action is the city's root and the operation, its element the city's namespace.
TEST_F(CIGAISSIntelTest, ConsultaPorRpsDeCadaSistema) {
  const struct {
    TClasseAbrasf1 Classe;
    const char* Elemento;
    const char* Acao;
  } casos[] = {
      {TClasseAbrasf1::TZUReNFSeProviderCIGA, "<nfse:ConsultarNfseRpsRequest><nfseCabecMsg><![CDATA[<cabecalho",
       "http://nfse.teste/ws/ConsultarNfsePorRps"},
      {TClasseAbrasf1::TZUReNFSeProviderISSIntel, "<urn:ConsultarNfsePorRps><ConsultarNfseRpsEnvio xmlns=\"" ,
       "http://nfse.teste/acao/ConsultarNfsePorRps"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Acao);
    NovoNaLinha(caso.Classe);
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    ConsultarRps("15");
    const auto req = Servidor->Request(0);
    EXPECT_NE(req.Body.find(caso.Elemento), std::string::npos) << req.Body;
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), caso.Acao);
  }
}

// Whatever the system and the HTTP status, an HTML page is one error with its text; an XML
// answer is read as XML even when its text names the page's words.
TEST_F(CIGAISSIntelTest, PaginaHtmlUmErroComSeuTexto) {
  const std::string paginaCiga =
      "<!DOCTYPE html><html><head><title>Erro</title></head><body><center><h1>Falha</h1></center>"
      "<div class=\"error\">Campo inv&aacute;lido</div></body></html>";
  const std::string paginaSemBloco =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<HTML><HEAD><TITLE>503</TITLE></HEAD><BODY><CENTER>"
      "<H1>Servi\xC3\xA7o <b>indispon\xC3\xADvel</b></H1></CENTER></BODY></HTML>";
  const std::string respostaComCenter =
      "<ConsultarSituacaoLoteRpsResposta xmlns=\"" + kNsCurto + "\"><ListaMensagemRetorno>" +
      Mensagem("E10", "Lote em fila no data center", "Aguarde") + "</ListaMensagemRetorno></ConsultarSituacaoLoteRpsResposta>";
  const struct {
    const char* Nome;
    TClasseAbrasf1 Classe;
    TScriptedAnswer Resposta;
    std::string Esperado;  // code and text of each error
  } casos[] = {
      {"CIGA, bloco de erro, HTTP 500", TClasseAbrasf1::TZUReNFSeProviderCIGA,
       TScriptedAnswer::Text(paginaCiga, "text/html; charset=utf-8", 500), " Campo inválido\n"},
      {"CIGA, sem bloco", TClasseAbrasf1::TZUReNFSeProviderCIGA,
       TScriptedAnswer::Text(paginaSemBloco, "text/html", 200), " Serviço indisponível\n"},
      {"ISSIntel, sem bloco", TClasseAbrasf1::TZUReNFSeProviderISSIntel,
       TScriptedAnswer::Text(paginaSemBloco, "text/html", 503), " Serviço indisponível\n"},
      {"ISSIntel, XML com center", TClasseAbrasf1::TZUReNFSeProviderISSIntel,
       RespostaISSIntel("ConsultarSituacaoLoteRps", respostaComCenter), "E10 Lote em fila no data center\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(caso.Classe);
    Responder({caso.Resposta});
    auto& r = ConsultarSituacao();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Erros(r), caso.Esperado);
  }
}

// A message whose children come in capitals, in lower case or both is one error.
TEST_F(CIGAISSIntelTest, MensagemEmQualquerGrafiaUmaVez) {
  const struct {
    const char* Nome;
    std::string Item;
  } casos[] = {
      {"maiusculas", Mensagem("E1", "Erro X", "Corrija")},
      {"minusculas", "<MensagemRetorno><codigo>E1</codigo><mensagem>Erro X</mensagem><correcao>Corrija</correcao>"
                     "</MensagemRetorno>"},
      {"ambas", "<MensagemRetorno><Codigo>E1</Codigo><Mensagem>Erro X</Mensagem><Correcao>Corrija</Correcao>"
                "<codigo>E1</codigo><mensagem>Erro X</mensagem><correcao>Corrija</correcao></MensagemRetorno>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderISSIntel);
    Responder({RespostaISSIntel("ConsultarSituacaoLoteRps",
                                "<ConsultarSituacaoLoteRpsResposta xmlns=\"" + kNsCurto + "\"><ListaMensagemRetorno>" +
                                    caso.Item + "</ListaMensagemRetorno></ConsultarSituacaoLoteRpsResposta>")});
    auto& r = ConsultarSituacao();
    ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E1");
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "Erro X");
    EXPECT_EQ(r.Erros.Items(0)->Correcao, "Corrija");
  }
}

// The lot of either system is valid under the short namespace's schema; ISSIntel's is signed,
// CIGA's not.
TEST_F(CIGAISSIntelTest, LoteAssinadoComoCadaSistemaDiz) {
  const struct {
    TClasseAbrasf1 Classe;
    bool Assinado;
  } casos[] = {
      {TClasseAbrasf1::TZUReNFSeProviderCIGA, false},
      {TClasseAbrasf1::TZUReNFSeProviderISSIntel, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Assinado);
    NovoNaLinha(caso.Classe);
    NovaNota(Notas(), "1");
    Notas().Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    auto& r = Emitir("7");
    ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
    const std::string& lote = r.ArquivoEnvio;
    EXPECT_NE(lote.find("<LoteRps Id=\"Lote_7\" versao=\"1.00\">"), std::string::npos) << lote;
    EXPECT_EQ(lote.find("<Signature") != std::string::npos, caso.Assinado) << lote;
    TTempFolder pasta;
    std::string saida;
    EXPECT_EQ(tarvo::teste::ExecutarComando("xmllint --noout --nonet --schema '" +
                                                tarvo::teste::SharedPath("schemas/nfse/bhiss-1.00/nfse.xsd") + "' '" +
                                                pasta.Write("lote.xml", lote) + "' 2>&1",
                                            &saida),
              0)
        << saida;
    if (caso.Assinado) {
      EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']", "Id", {kNsCurto + ":LoteRps"}), "");
    }
  }
}

// CIGA's cancellation answer: the request and the moment at the level of Cancelamento (or of
// RetCancelamento, or of its NfseCancelamento), the confirmation's outcome where there is one.
TEST_F(CIGAISSIntelTest, CancelamentoDaCIGA) {
  const std::string pedido =
      "<Pedido><InfPedidoCancelamento Id=\"C45\"><IdentificacaoNfse><Numero>45</Numero><Cnpj>11222333000181</Cnpj>"
      "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse>"
      "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>";
  const struct {
    const char* Nome;
    std::string Corpo;
    std::string Erros;
    const char* Sucesso;
    const char* DataHora;
    const char* Numero;
  } casos[] = {
      {"RetCancelamento com NfseCancelamento, sem confirmação",
       "<RetCancelamento><NfseCancelamento>" + pedido +
           "<DataHoraCancelamento>2026-03-11T10:00:00</DataHoraCancelamento></NfseCancelamento></RetCancelamento>",
       "", "", "2026-03-11 10:00", "45"},
      {"Cancelamento com confirmação",
       "<Cancelamento>" + pedido +
           "<InfConfirmacaoCancelamento><Sucesso>true</Sucesso><DataHora>2026-03-12T09:30:00</DataHora>"
           "</InfConfirmacaoCancelamento></Cancelamento>",
       "", "true", "2026-03-12 09:30", "45"},
      {"sem Cancelamento nem RetCancelamento", "<Outro/>", "X209\n", "", "", ""},
      {"rejeição", "<ListaMensagemRetorno>" + Mensagem("E79", "Nota já cancelada") + "</ListaMensagemRetorno>",
       "E79\nX209\n", "", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderCIGA);
    Responder({Resposta("CancelarNfse", "<CancelarNfseResposta xmlns=\"" + kNsCurto + "\">" + caso.Corpo +
                                            "</CancelarNfseResposta>")});
    auto& r = Cancelar("45", "1");
    EXPECT_EQ(Codigos(r.Erros), caso.Erros) << Erros(r);
    EXPECT_EQ(r.Sucesso, caso.Erros.empty());
    const TRetCancelamento& ret = r.RetCancelamento;
    EXPECT_EQ(ret.Sucesso, caso.Sucesso);
    EXPECT_EQ(ret.DataHora > 0 ? FormatDateTime("yyyy-mm-dd hh:nn", ret.DataHora) : "", caso.DataHora);
    EXPECT_EQ(ret.Pedido.IdentificacaoNfse.Numero, caso.Numero);
    EXPECT_EQ(ret.Pedido.InfID.ID, *caso.Numero ? "C45" : "");
    EXPECT_EQ(ret.Situacao, "");
  }
}

// ISSIntel: a note of operation nature 4 or of an issuer in the Simples Nacional always states
// its rate; another only when it has one.
TEST_F(CIGAISSIntelTest, AliquotaDaISSIntel) {
  const struct {
    TnfseNaturezaOperacao Natureza;
    TnfseSimNao Simples;
    bool Aliquota;
  } casos[] = {
      {TnfseNaturezaOperacao::no4, TnfseSimNao::snNao, true},
      {TnfseNaturezaOperacao::no1, TnfseSimNao::snSim, true},
      {TnfseNaturezaOperacao::no1, TnfseSimNao::snNao, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.Natureza));
    NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderISSIntel);
    NovaNota(Notas(), "1");
    TNFSe& n = Notas().Items(0)->NFSe();
    n.NaturezaOperacao = caso.Natureza;
    n.OptanteSimplesNacional = caso.Simples;
    std::string xml, alertas;
    ASSERT_TRUE(C->P().GerarXml(n, xml, alertas));
    EXPECT_EQ(xml.find("<Aliquota>") != std::string::npos, caso.Aliquota) << xml;
  }
}

// ISSIntel's answer escaped once inside its element is read; an "&" that starts no reference
// stands for itself.
TEST_F(CIGAISSIntelTest, RespostaEscapadaDaISSIntel) {
  NovoNaLinha(TClasseAbrasf1::TZUReNFSeProviderISSIntel);
  const std::string resposta = "<ConsultarSituacaoLoteRpsResposta xmlns=\"" + kNsCurto +
                               "\">\n  <NumeroLote>7</NumeroLote>\n  <ListaMensagemRetorno><MensagemRetorno><Codigo>E3"
                               "</Codigo><Mensagem>CNPJ &amp; inscrição</Mensagem></MensagemRetorno>"
                               "</ListaMensagemRetorno></ConsultarSituacaoLoteRpsResposta>";
  const struct {
    const char* Nome;
    std::string Corpo;
  } casos[] = {
      {"escapada", EscaparValorXml(resposta)},
      {"com & solto", StringReplace(resposta, "&amp;", "&")},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Responder({RespostaISSIntel("ConsultarSituacaoLoteRps", caso.Corpo)});
    auto& r = ConsultarSituacao();
    EXPECT_EQ(Erros(r), "E3 CNPJ & inscrição\n");
    EXPECT_EQ(r.NumeroLote, "7");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
