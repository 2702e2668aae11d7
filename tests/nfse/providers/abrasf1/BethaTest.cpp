// Betha 1.00 against the municipal stand-in: each message in the form of the city's SubVersao
// (the default namespace with 1, the ns3 root with any other value, the cancellation's Pedido
// signed bare and sent inside its root), sent as the SOAP body itself, checked against the
// system's schemas and signed as sent; the payment condition and its instalments written and
// read back; an escaped "&" of an answer stored as "&". And the registry: 1.00 and 2.02 reach
// their classes, every other version none, and every Betha city of the table its row.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsBetha = TZUReNFSeProviderBetha::NameSpace;

std::string XsdBetha(const std::string& arquivo) { return tarvo::teste::SharedPath("schemas/nfse/betha-1.0/" + arquivo); }

// The answer as the SOAP body, escaped inside return when the system wraps it.
TScriptedAnswer RespostaBetha(const std::string& mensagem, bool emReturn) {
  return TRespostaMunicipal::Soap11(emReturn ? "<ns2:Resposta xmlns:ns2=\"" + kNsBetha + "\"><return>" +
                                                   EscaparValorXml(mensagem) + "</return></ns2:Resposta>"
                                             : mensagem);
}

// The message the stand-in received: the content of the SOAP Body.
std::string CorpoSoap(const tarvo::teste::TRecordedRequest& r) {
  return ExtrairBodyNFSe(r.Body);
}

class BethaTest : public ProvedorAbrasf1Test {
protected:
  void SetUp() override {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProviderBetha);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/betha-1.0"));
  }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }
  void SubVersao(const std::string& valor) {
    if (!valor.empty()) C->P().ConfigGeral().Params().SetAsString("SubVersao:" + valor);
  }
  // An RPS of the system's schema (a nature code of 1 to 7, a taker) paid in two instalments.
  void NovaNotaAPrazo(const std::string& numero) {
    NovaNota(Notas(), numero);
    TNFSe& n = Notas().Items(Notas().Count() - 1)->NFSe();
    n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
    n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
    n.Tomador.RazaoSocial = "Tomador & Filhos";
    TCondicaoPagamento& c = n.CondicaoPagamento;
    c.Condicao = TnfseCondicaoPagamento::cpAPrazo;
    c.QtdParcela = 2;
    for (int i = 1; i <= 2; ++i) {
      TParcelasCollectionItem& p = *c.Parcelas.New();
      p.Parcela = std::to_string(i);
      p.DataVencimento = EncodeDate(2026, 3 + i, 10);
      p.Valor = 50;
    }
  }
};

// Every message in the two forms; a SubVersao that is neither 0 nor 1 takes the form of 0 all
// the way, its cancellation included.
TEST_F(BethaTest, PedidosNasDuasFormas) {
  const struct {
    const char* Operacao;
    std::function<TNFSeWebserviceResponse&()> Executar;
    const char* RaizFamilia;
    const char* RaizPadrao;
    const char* Schema;
  } operacoes[] = {
      {"lote",
       [this]() -> TNFSeWebserviceResponse& {
         NovaNotaAPrazo("1");
         return Emitir("7");
       },
       "EnviarLoteRpsEnvio", "EnviarLoteRpsEnvio", "servico_enviar_lote_rps_envio_v01.xsd"},
      {"situação", [this]() -> TNFSeWebserviceResponse& { return ConsultarSituacao(); },
       "ConsultarSituacaoLoteRpsEnvio", "ConsultarSituacaoLoteRpsEnvio",
       "servico_consultar_situacao_lote_rps_envio_v01.xsd"},
      {"lote consultado", [this]() -> TNFSeWebserviceResponse& { return ConsultarLote(); },
       "ConsultarLoteRpsEnvio", "ConsultarLoteRpsEnvio", "servico_consultar_lote_rps_envio_v01.xsd"},
      {"rps", [this]() -> TNFSeWebserviceResponse& { return ConsultarRps(); }, "ConsultarNfsePorRpsEnvio",
       "ConsultarNfseRpsEnvio", "servico_consultar_nfse_rps_envio_v01.xsd"},
      {"nfse",
       [this]() -> TNFSeWebserviceResponse& {
         return ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "55"; });
       },
       "ConsultarNfseEnvio", "ConsultarNfseEnvio", "servico_consultar_nfse_envio_v01.xsd"},
      {"cancelamento", [this]() -> TNFSeWebserviceResponse& { return Cancelar("123", "1"); },
       "CancelarNfseEnvio", "CancelarNfseEnvio", "servico_cancelar_nfse_envio_v01.xsd"},
  };
  for (const char* subVersao : {"", "1", "2"}) {
    for (const auto& o : operacoes) {
      SCOPED_TRACE(std::string(o.Operacao) + ", SubVersao '" + subVersao + "'");
      Novo();
      C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/betha-1.0"));
      SubVersao(subVersao);
      const bool padrao = std::string(subVersao) == "1";
      // That form's one schema is not published: nothing to check it against.
      C->P().ConfigSchemas().Validar = !padrao;
      Responder({RespostaBetha("<Resposta/>", padrao)});
      TNFSeWebserviceResponse& r = o.Executar();
      const std::string envio = r.ArquivoEnvio;
      ASSERT_FALSE(envio.empty()) << Erros(r);
      ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
      const auto& pedido = Servidor->Request(0);
      // The message is the body, with no SOAP action.
      EXPECT_EQ(CorpoSoap(pedido), envio);
      EXPECT_EQ(pedido.Header("SOAPAction").value_or("(ausente)"), "");
      if (padrao) {
        EXPECT_TRUE(envio.starts_with("<" + std::string(o.RaizPadrao) + " xmlns=\"" + kNsBetha + "\">")) << envio;
        continue;
      }
      EXPECT_TRUE(envio.starts_with("<ns3:" + std::string(o.RaizFamilia) + " xmlns:ns3=\"" + kNsBetha + "\">"))
          << envio;
      EXPECT_EQ(ErrosDeSchema(envio, XsdBetha(o.Schema)), "");
    }
  }
}

// Every signature holds over what is sent, in both forms: the RPS signed under the namespace
// its batch's root gives it, the cancellation's Pedido inside its root.
TEST_F(BethaTest, AssinaturasDoQueVai) {
  // The signed elements in no namespace (the ns3 form) and in the system's.
  const std::vector<std::string> ids = {"LoteRps", "InfRps", "InfPedidoCancelamento", kNsBetha + ":LoteRps",
                                        kNsBetha + ":InfRps", kNsBetha + ":InfPedidoCancelamento"};
  for (const char* subVersao : {"", "1", "3"}) {
    SCOPED_TRACE(std::string("SubVersao '") + subVersao + "'");
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/betha-1.0"));
    SubVersao(subVersao);
    const bool padrao = std::string(subVersao) == "1";
    C->P().ConfigSchemas().Validar = !padrao;
    NovaNotaAPrazo("1");
    Responder({RespostaBetha("<EnviarLoteRpsResposta><Protocolo>P9</Protocolo></EnviarLoteRpsResposta>", padrao),
               RespostaBetha("<CancelarNfseResposta/>", padrao)});
    auto& e = Emitir("7");
    EXPECT_EQ(e.Protocolo, "P9") << Erros(e);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const std::string lote = CorpoSoap(Servidor->Request(0));
    EXPECT_EQ(VerificarAssinatura(lote, "/*/*[local-name()='Signature']", "Id", ids), "");
    EXPECT_EQ(VerificarAssinatura(lote, "//*[local-name()='Rps']/*[local-name()='Signature']", "Id", ids), "");
    Cancelar("123", "1");
    ASSERT_EQ(Servidor->RequestCount(), 2u);
    const std::string cancelamento = CorpoSoap(Servidor->Request(1));
    EXPECT_EQ(VerificarAssinatura(cancelamento, "/*/*/*[local-name()='Signature']", "Id", ids), "");
    if (!padrao) {
      EXPECT_TRUE(cancelamento.starts_with("<ns3:CancelarNfseEnvio xmlns:ns3=\"" + kNsBetha + "\"><Pedido>"))
          << cancelamento;
      EXPECT_EQ(ErrosDeSchema(cancelamento, XsdBetha("servico_cancelar_nfse_envio_v01.xsd")), "");
    }
  }
}

TEST_F(BethaTest, CondicaoDePagamento) {
  using CP = TnfseCondicaoPagamento;
  const struct {
    const char* Nome;
    CP Condicao;
    int Qtd;
    int Parcelas;
    std::string Esperado;  // the group as written, the instalments counted apart
    int Alertas;
  } casos[] = {
      {"cartão em três vezes", CP::cpCartaoCredito, 3, 3, "<CondicaoPagamento><Condicao>A_VISTA</Condicao></CondicaoPagamento>", 0},
      {"a prazo sem parcelas", CP::cpAPrazo, 0, 0, "<CondicaoPagamento><Condicao>A_VISTA</Condicao></CondicaoPagamento>", 0},
      {"a prazo em duas", CP::cpAPrazo, 2, 2,
       "<CondicaoPagamento><Condicao>A_PRAZO</Condicao><QtdParcela>2</QtdParcela><Parcelas><Parcela>1</Parcela>"
       "<DataVencimento>11/04/2026</DataVencimento><Valor>10.00</Valor></Parcelas><Parcelas><Parcela>2</Parcela>"
       "<DataVencimento>12/04/2026</DataVencimento><Valor>20.00</Valor></Parcelas></CondicaoPagamento>",
       0},
      {"onze parcelas", CP::cpAPrazo, 11, 11, "", 1},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNota(Notas(), "1");
    TNotaFiscal* nota = Notas().Items(0);
    TCondicaoPagamento& c = nota->NFSe().CondicaoPagamento;
    c.Condicao = caso.Condicao;
    c.QtdParcela = caso.Qtd;
    for (int i = 1; i <= caso.Parcelas; ++i) {
      TParcelasCollectionItem& p = *c.Parcelas.New();
      p.Parcela = std::to_string(i);
      p.DataVencimento = EncodeDate(2026, 4, 10 + i);
      p.Valor = 10.0 * i;
    }
    const std::string xml = nota->GerarXML();
    if (!caso.Esperado.empty()) {
      EXPECT_NE(xml.find(caso.Esperado), std::string::npos) << xml;
    }
    const bool emParcelas = caso.Condicao == CP::cpAPrazo && caso.Qtd > 0;
    int escritas = 0;
    for (std::size_t p = xml.find("<Parcelas>"); p != std::string::npos; p = xml.find("<Parcelas>", p + 1)) ++escritas;
    EXPECT_EQ(escritas, emParcelas ? caso.Parcelas : 0);
    const std::string alerta = "Número de ocorrências maior que o máximo permitido - Máximo 10";
    EXPECT_EQ(nota->Alertas().find(alerta) != std::string::npos, caso.Alertas > 0) << nota->Alertas();

    // Read back as written.
    TNotasFiscais& lidas = Notas();
    lidas.Clear();
    ASSERT_TRUE(lidas.LoadFromString(xml));
    const TCondicaoPagamento& l = lidas.Items(0)->NFSe().CondicaoPagamento;
    EXPECT_EQ(l.Condicao, emParcelas ? CP::cpAPrazo : CP::cpAVista);
    EXPECT_EQ(l.Parcelas.Count(), emParcelas ? caso.Parcelas : 0);
    if (emParcelas) {
      EXPECT_EQ(l.QtdParcela, caso.Qtd);
      EXPECT_EQ(l.Parcelas.Items(1)->Parcela, "2");
      EXPECT_EQ(l.Parcelas.Items(1)->DataVencimento, EncodeDate(2026, 4, 12));
      EXPECT_DOUBLE_EQ(l.Parcelas.Items(1)->Valor, 20.0);
    }
  }
}

// The INI form carries the payment condition and its instalments beside the family's sections,
// and reads them back; a note paid at once has only its condition.
TEST_F(BethaTest, CondicaoDePagamentoNoIniReescrita) {
  NovaNotaAPrazo("1");
  TNFSe& n = Notas().Items(0)->NFSe();
  n.CondicaoPagamento.Parcelas.Items(1)->Valor = 49.95;
  const std::string ini = C->P().GerarIni(n);
  for (const char* trecho : {"[IdentificacaoRps]\r\nNumero=1\r\n", "[CondicaoPagamento]\r\nCondicao=cpAPrazo\r\n"
                             "QtdParcela=2\r\n", "[Parcelas001]\r\nParcela=1\r\nDataVencimento=2026-04-10T00:00:00\r\n"
                             "Valor=50\r\n", "[Parcelas002]\r\nParcela=2\r\nDataVencimento=2026-05-10T00:00:00\r\n"
                             "Valor=49.95\r\n"})
    EXPECT_NE(ini.find(trecho), std::string::npos) << trecho << "\n" << ini;
  EXPECT_EQ(ini.find("[Parcelas003]"), std::string::npos) << ini;

  TNFSe lida;
  ASSERT_TRUE(C->P().LerIni(ini, lida));
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
  const TCondicaoPagamento& c = lida.CondicaoPagamento;
  EXPECT_EQ(c.Condicao, TnfseCondicaoPagamento::cpAPrazo);
  EXPECT_EQ(c.QtdParcela, 2);
  ASSERT_EQ(c.Parcelas.Count(), 2);
  EXPECT_EQ(c.Parcelas.Items(0)->Parcela, "1");
  EXPECT_EQ(c.Parcelas.Items(0)->DataVencimento, EncodeDate(2026, 4, 10));
  EXPECT_DOUBLE_EQ(c.Parcelas.Items(0)->Valor, 50);
  EXPECT_EQ(c.Parcelas.Items(1)->DataVencimento, EncodeDate(2026, 5, 10));
  EXPECT_DOUBLE_EQ(c.Parcelas.Items(1)->Valor, 49.95);

  // Paid at once: the condition alone, read back with no instalment.
  TNFSe aVista = n;
  aVista.CondicaoPagamento = TCondicaoPagamento();
  const std::string iniAVista = C->P().GerarIni(aVista);
  EXPECT_NE(iniAVista.find("[CondicaoPagamento]\r\nCondicao=cpAVista\r\n"), std::string::npos) << iniAVista;
  EXPECT_EQ(iniAVista.find("QtdParcela"), std::string::npos) << iniAVista;
  EXPECT_EQ(iniAVista.find("[Parcelas"), std::string::npos) << iniAVista;
  TNFSe lidaAVista;
  ASSERT_TRUE(C->P().LerIni(iniAVista, lidaAVista));
  EXPECT_EQ(lidaAVista.CondicaoPagamento.Condicao, TnfseCondicaoPagamento::cpAVista);
  EXPECT_EQ(lidaAVista.CondicaoPagamento.Parcelas.Count(), 0);

  // The condition by its member's name, in any letter case; a name of none is refused.
  const struct {
    const char* Condicao;
    bool Aceita;
  } casos[] = {{"cpcartaocredito", true}, {"CARTAO_CREDITO", false}, {"", false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Condicao);
    TNFSe t;
    const std::string texto = std::string("[CondicaoPagamento]\r\nCondicao=") + caso.Condicao + "\r\n";
    if (caso.Aceita) {
      ASSERT_TRUE(C->P().LerIni(texto, t));
      EXPECT_EQ(t.CondicaoPagamento.Condicao, TnfseCondicaoPagamento::cpCartaoCredito);
    } else {
      EXPECT_THROW(C->P().LerIni(texto, t), EZUReException);
    }
  }
}

TEST_F(BethaTest, TextosDaCondicao) {
  using CP = TnfseCondicaoPagamento;
  TZUReNFSeXProvider& p = C->P();
  const std::pair<CP, const char*> casos[] = {
      {CP::cpAVista, "A_VISTA"},           {CP::cpNaApresentacao, "NA_APRESENTACAO"}, {CP::cpAPrazo, "A_PRAZO"},
      {CP::cpCartaoDebito, "CARTAO_DEBITO"}, {CP::cpCartaoCredito, "CARTAO_CREDITO"}, {CP::cpDeposito, ""},
      {CP::cpCheque, ""},                  {CP::cpPIX, ""},
  };
  bool ok = false;
  for (const auto& [condicao, texto] : casos) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(p.CondicaoPagToStr(condicao), texto);
    if (*texto) {
      EXPECT_EQ(p.StrToCondicaoPag(ok, texto), condicao);
    }
  }
  EXPECT_EQ(p.StrToCondicaoPag(ok, "cartao_debito"), CP::cpCartaoDebito);
  EXPECT_EQ(p.StrToCondicaoPag(ok, "BOLETO"), CP::cpAVista);
}

// An "&" the system escapes is stored as "&", whether the answer came escaped in return or as
// markup; the misspelt root of the cancellation answer is read as the right one.
TEST_F(BethaTest, EComercialDoRetornoGuardado) {
  const std::string resposta =
      "<ConsultarLoteRpsResposta><ListaNfse>" +
      StringReplace(CompNfseAbrasf1("901", "1"), "</Numero>", "</Numero><Discriminacao>A &amp; B</Discriminacao>") +
      "</ListaNfse></ConsultarLoteRpsResposta>";
  for (bool emReturn : {true, false}) {
    SCOPED_TRACE(emReturn);
    Novo();
    SubVersao(emReturn ? "1" : "");
    C->P().ConfigSchemas().Validar = false;
    NovaNota(Notas(), "1");
    Responder({RespostaBetha(resposta, emReturn)});
    auto& r = ConsultarLote();
    EXPECT_EQ(Erros(r), "");
    const std::string armazenado = Notas().Items(0)->XmlNfseArmazenado();
    EXPECT_NE(armazenado.find("A &amp; B"), std::string::npos) << armazenado;
    EXPECT_EQ(armazenado.find("\\s\\n"), std::string::npos) << armazenado;
  }
  Novo();
  C->P().ConfigSchemas().Validar = false;
  Responder({RespostaBetha("<CancelarNfseReposta><ListaMensagemRetorno>" + Mensagem("E79", "Nota já cancelada") +
                               "</ListaMensagemRetorno></CancelarNfseReposta>",
                           false)});
  auto& c = Cancelar("123", "1");
  EXPECT_NE(Codigos(c.Erros).find("E79"), std::string::npos) << Erros(c);
}

TEST(ProvedoresBetha, CadaVersaoASuaClasse) {
  for (std::string_view v : NomesMembros(TVersaoNFSe{})) {
    bool ok = false;
    const std::string texto = std::string(v.substr(2, 1)) + "." + std::string(v.substr(3));
    const TVersaoNFSe versao = StrToVersaoNFSe(ok, texto);
    SCOPED_TRACE(texto);
    const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(TnfseProvedor::proBetha, versao);
    if (versao == TVersaoNFSe::ve100) {
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->Classe, TClasseProvedorNFSe(TClasseAbrasf1::TZUReNFSeProviderBetha));
      EXPECT_NE(LinhaDaClasse(ProvedoresAbrasf1(), l->Classe), nullptr);
    } else if (versao == TVersaoNFSe::ve202) {
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->Classe, TClasseProvedorNFSe(TClasseAbrasf2::TZUReNFSeProviderBetha202));
      EXPECT_NE(LinhaDaClasse(ProvedoresAbrasf2(), l->Classe), nullptr);
    } else {
      EXPECT_EQ(l, nullptr);
    }
  }
}

TEST(ProvedoresBetha, AsCidadesDaTabelaChegamASuaLinha) {
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->LerCidades();
  TZUReIniFile ini;
  ini.SetStrings(c->Configuracoes().WebServices().Params());
  int cidades = 0;
  for (const std::string& secao : ini.ReadSections()) {
    if (ini.ReadString(secao, "Provedor", "") != "Betha") continue;
    SCOPED_TRACE(secao);
    ++cidades;
    bool ok = false;
    const TVersaoNFSe v = StrToVersaoNFSe(ok, ini.ReadString(secao, "Versao", "1.00"));
    ASSERT_TRUE(ok);
    const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(TnfseProvedor::proBetha, v);
    ASSERT_NE(l, nullptr);
    const auto tabela = l->Classe.Familia() == TFamiliaProvedorNFSe::Abrasf1 ? ProvedoresAbrasf1() : ProvedoresAbrasf2();
    EXPECT_NE(LinhaDaClasse(tabela, l->Classe), nullptr);
  }
  EXPECT_EQ(cidades, 352);
}

}  // namespace
}  // namespace tarvo::nfse::teste
