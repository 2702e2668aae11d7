// BHISS against the municipal stand-in: the generation of up to three RPS in a signed LoteRps,
// whose two levels verify, checked against the system's schema before it leaves and answered
// with the notes; the notes queried by range only; the layout's SOAP actions.

#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsBHISS = "http://www.abrasf.org.br/nfse.xsd";

std::string XsdBHISS() { return tarvo::teste::SharedPath("schemas/nfse/bhiss-1.00/nfse.xsd"); }

std::string MensagensBHISS(const std::string& raiz, const std::string& itens) {
  return "<" + raiz + " xmlns=\"" + kNsBHISS + "\">" + itens + "</" + raiz + ">";
}

// An RPS of the family's tests with a nature code the system knows (1 to 6).
void NovaNotaBHISS(TNotasFiscais& notas, int numero) {
  // NovaNota leaves nature code 51, outside the accepted range, so the note just appended, at
  // Count() - 1, is changed to code 1.
  NovaNota(notas, std::to_string(numero));
  notas.Items(notas.Count() - 1)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
}

class BHISSTest : public ProvedorAbrasf1Test {
protected:
  // The row must be set before Novo, whose SetProvider builds the provider from it. The schema
  // folder must come after, because Novo points it at the general 1.00 schemas.
  void SetUp() override {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), TClasseAbrasf1::TZUReNFSeProviderBHISS);
    Novo();
    C->Configuracoes().Arquivos().SetPathSchemas(fs::path(XsdBHISS()).parent_path().string());
  }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }
};

TEST_F(BHISSTest, GeracaoDeAteTresRps) {
  ASSERT_TRUE(C->P().ConfigSchemas().Validar);
  for (int i = 1; i <= 3; ++i) NovaNotaBHISS(Notas(), i);
  // Only RPS 2 comes back, as NFS-e 901, so the stored XML is looked for in Items(1), the second
  // of the three notes counted from zero.
  Responder({Resposta("GerarNfse", MensagensBHISS("GerarNfseResposta", "<ListaNfse>" + CompNfseAbrasf1("901", "2") +
                                                                           "</ListaNfse>"))});
  auto& r = Emitir("7", TmodoEnvio::meUnitario);
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_FALSE(Notas().Items(1)->XmlNfseArmazenado().empty());
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirGolden(Servidor->Request(0), "bhiss-gerar-nfse.txt");
  const std::string envio = DadosDaRequisicao(Servidor->Request(0));
  EXPECT_EQ(ErrosDeSchema(envio, XsdBHISS()), "");
  // VerificarAssinatura's defaults use "id" and the family's other namespace; here the signed
  // elements carry "Id" under kNsBHISS.
  const std::vector<std::string> ids = {kNsBHISS + ":LoteRps", kNsBHISS + ":InfRps"};
  EXPECT_EQ(VerificarAssinatura(envio, "/*/*[local-name()='Signature']", "Id", ids), "");
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    // The parentheses make the index count Rps elements over the whole document, not within each
    // parent.
    EXPECT_EQ(VerificarAssinatura(envio, "(//*[local-name()='Rps'])[" + std::to_string(i) + "]/*[local-name()='Signature']",
                                  "Id", ids),
              "");
  }

  const struct {
    const char* Nome;
    int Notas;
    TScriptedAnswer Resposta;
    std::string Erros;
  } casos[] = {
      {"quatro RPS", 4, Resposta("GerarNfse", ""),
       "X003 Conjunto de RPS transmitidos (máximo de 3 RPS) excedido. Quantidade atual: 4\n"},
      {"resposta vazia", 1,
       TRespostaMunicipal::Soap11("<ws:GerarNfseResponse xmlns:ws=\"http://nfse.teste/ws\"><outputXML></outputXML>"
                                  "</ws:GerarNfseResponse>"),
       "X201 WebService retornou um XML vazio.\n"},
      {"sem ListaNfse", 1, Resposta("GerarNfse", MensagensBHISS("GerarNfseResposta", "<Protocolo>1</Protocolo>")),
       "X202 Lista de NFSe não encontrada! (ListaNfse)\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The component is shared by all cases: without clearing, the three notes sent above would add
    // to the first case's four and its message would count 7.
    Notas().Clear();
    for (int i = 1; i <= caso.Notas; ++i) NovaNotaBHISS(Notas(), i);
    Responder({caso.Resposta});
    EXPECT_EQ(Erros(Emitir("8", TmodoEnvio::meUnitario)), caso.Erros);
  }
}

// Every query of notes is a range query; a period has none to go to.
TEST_F(BHISSTest, ConsultaDeNotasPorFaixa) {
  Responder({Resposta("ConsultarNfsePorFaixa",
                      MensagensBHISS("ConsultarNfseFaixaResposta", "<ListaNfse>" + CompNfseAbrasf1("12", "") + "</ListaNfse>"))});
  auto& r = ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.NumeroIniNFSe = "00012";
    i.Pagina = 1;
  });
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.NumeroNota, "12");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirGolden(Servidor->Request(0), "bhiss-consultar-faixa.txt");
  EXPECT_EQ(ErrosDeSchema(DadosDaRequisicao(Servidor->Request(0)), XsdBHISS()), "");

  // Drops the range query's request, so a count of 0 proves the period query sent nothing. The
  // next call also clears and refills the response r refers to, so r is checked before it.
  Servidor->ClearRequests();
  auto& p = ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorPeriodo;
    i.DataInicial = EncodeDateTime(2026, 3, 1, 0, 0, 0);
    i.DataFinal = EncodeDateTime(2026, 3, 2, 0, 0, 0);
  });
  EXPECT_EQ(Erros(p), "X001 Serviço não implementado pelo Provedor.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
