// Tecnos 2.01 against the municipal stand-in: its requests against golden texts (no schema of
// it is published), its numeric Ids, the company name of its queries escaped inside Prestador,
// the RPS in its own groups, and its answers: the synchronous lot's tcCompNfse, "A0000" as an
// alert, and the Simples Nacional flag of a returned NFS-e inverted.

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "nfse/providers/GoldenNFSe.h"
#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kNsServicoTecnos = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

// The answer escaped inside the operation's result.
tarvo::teste::TScriptedAnswer RespostaTecnos(const std::string& operacao, const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"" + kNsServicoTecnos + "\"><" +
                                                  operacao + "Result>" + EscaparValorXml(xml) + "</" + operacao +
                                                  "Result></" + operacao + "Response>");
}

std::string AnoCorrenteTecnos() { return FormatDateTime("yyyy", Now()); }

class Tecnos201 : public TTesteCredenciais {
protected:
  void SetUp() override {
    Usar(TClasseAbrasf2::TZUReNFSeProviderTecnos201);
    Emitente().RazSocial = "Çá & Cia º Ltda";
  }
  // The request against its golden text, the lot's year written "{ANO}".
  void ConferirGoldenTecnos(const tarvo::teste::TRecordedRequest& r, const std::string& arquivo) {
    const std::string obtido = StringReplace(DescricaoRequisicao(r), "Id=&quot;1" + AnoCorrenteTecnos(), "Id=&quot;1{ANO}");
    if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(Golden(arquivo, "abrasf2"), obtido);
    EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(Golden(arquivo, "abrasf2")));
  }
};

// The lot 12 with the RPS 57: the lot's Id "1" + the year + the CNPJ + the number in 16 digits,
// the declaration's "1" + the CNPJ + the RPS number in 16; a cancellation's the CNPJ and the
// first 9 digits of the NFS-e number; every RPS signed in its tcDeclaracaoPrestacaoServico.
TEST_F(Tecnos201, IdsEPedidosDoLoteEDoCancelamento) {
  Servidor->SetAnswers({RespostaTecnos("mEnvioLoteRPSSincronoComRetornoLista", "<EnviarLoteRpsSincronoResposta/>"),
                        RespostaTecnos("mCancelamentoNFSe", "<CancelarNfseResposta/>")});
  TNotaFiscal* n = Notas().New();
  n->NFSe() = NotaMinimaAbrasf2();
  n->NFSe().IdentificacaoRps.Numero = "57";
  TNFSeEmiteResponse& r = W().Emite;
  r.Clear();
  r.NumeroLote = "12";
  r.ModoEnvio = TmodoEnvio::meLoteSincrono;
  P().Emite();
  const std::string lote = r.ArquivoEnvio;
  EXPECT_NE(lote.find("<LoteRps Id=\"1" + AnoCorrenteTecnos() + "112223330001810000000000000012\" versao=\"20.01\">"),
            std::string::npos)
      << lote;
  EXPECT_NE(lote.find("<Rps><tcDeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico xmlns=\"" +
                      std::string(kNamespaceAbrasf2) + "\" Id=\"1112223330001810000000000000057\">"),
            std::string::npos)
      << lote;
  EXPECT_NE(lote.find("</InfDeclaracaoPrestacaoServico><Signature"), std::string::npos);
  int assinaturas = 0;
  EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
  EXPECT_EQ(assinaturas, 1);
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirGoldenTecnos(Servidor->Request(0), "tecnos201-lote-sincrono.txt");

  TNFSeCancelaNFSeResponse& c = W().CancelaNFSe;
  c.Clear();
  c.InfCancelamento.NumeroNFSe = "123456789012";
  c.InfCancelamento.CodCancelamento = "1";
  c.InfCancelamento.CodMunicipio = 3550308;
  c.InfCancelamento.MotCancelamento = "Erro";
  P().CancelaNFSe();
  EXPECT_NE(c.ArquivoEnvio.find("<InfPedidoCancelamento Id=\"11222333000181123456789\">"), std::string::npos)
      << c.ArquivoEnvio;
  EXPECT_NE(c.ArquivoEnvio.find("<CodigoMunicipio>" + std::to_string(C->Configuracoes().Geral().CodigoMunicipio()) +
                                "</CodigoMunicipio>"),
            std::string::npos);
  EXPECT_EQ(VerificarAssinaturaXmlsec(c.ArquivoEnvio, "InfPedidoCancelamento"), "");
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  ConferirGoldenTecnos(Servidor->Request(1), "tecnos201-cancelamento.txt");
  EXPECT_EQ(Servidor->Request(1).Header("SOAPAction").value_or(""), kNsServicoTecnos + "/mCancelamentoNFSe");

  // Without a reason nothing is built or sent; the unit generation is not offered.
  c.Clear();
  c.InfCancelamento.NumeroNFSe = "10";
  c.InfCancelamento.CodCancelamento = "1";
  P().CancelaNFSe();
  ASSERT_EQ(c.Erros.Count(), 1);
  EXPECT_EQ(c.Erros.Items(0)->Codigo, "X110");
  EXPECT_EQ(Servidor->RequestCount(), 2u);
  EXPECT_FALSE(P().ConfigGeral().ServicosDisponibilizados.EnviarUnitario);
  EXPECT_FALSE(P().ConfigGeral().ServicosDisponibilizados.SubstituirNfse);
}

// The two queries carry the company name, its accents gone and escaped, right after the
// issuer's document, with or without a municipal registration.
TEST_F(Tecnos201, RazaoSocialNasConsultas) {
  const std::string razao = "<RazaoSocial>Ca &amp; Cia   Ltda</RazaoSocial>";
  Servidor->SetAnswers({RespostaTecnos("mConsultaLoteRPS", "<ConsultarLoteRpsResposta/>"),
                        RespostaTecnos("mConsultaNFSePorRPS", "<ConsultarNfseRpsResposta/>")});
  const std::string lote = ConsultarLote().ArquivoEnvio;
  EXPECT_NE(lote.find("<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>" + razao +
                      "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>"),
            std::string::npos)
      << lote;
  EXPECT_EQ(ErrosDeForma(lote), "");
  ConferirGoldenTecnos(Servidor->Request(0), "tecnos201-consulta-lote.txt");
  ConsultarRps();
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  ConferirGoldenTecnos(Servidor->Request(1), "tecnos201-consulta-rps.txt");

  Usar(TClasseAbrasf2::TZUReNFSeProviderTecnos201);
  Emitente().RazSocial = "Çá & Cia º Ltda";
  Emitente().InscMun = "";
  Servidor->SetAnswers({RespostaTecnos("mConsultaLoteRPS", "<ConsultarLoteRpsResposta/>")});
  const std::string semInscricao = ConsultarLote().ArquivoEnvio;
  EXPECT_NE(semInscricao.find("<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>" + razao + "</Prestador>"),
            std::string::npos)
      << semInscricao;
}

// The RPS: the service's data in tcDadosServico, the taker's address only with an address, its
// complement and country always, the special regime in Tecnos' code, rates with two decimals.
TEST_F(Tecnos201, RpsNosGruposDoSistema) {
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    std::vector<std::string> Contem;
    std::vector<std::string> NaoContem;
  } casos[] = {
      {"mínima",
       [](TNFSe& n) { n.Servico.Valores.Aliquota = 2.5; },
       {"<Servico><tcDadosServico><Valores><BaseCalculoCRS>0.00</BaseCalculoCRS>", "<ValorServicos>100.00</ValorServicos>", "<Aliquota>2.50</Aliquota>",
        "<ItemListaServico>1.01</ItemListaServico>", "<NumeroProcesso></NumeroProcesso>",
        "<RegimeEspecialTributacao>0</RegimeEspecialTributacao>", "<DataEmissao>2026-01-02T00:00:00</DataEmissao>",
        "</tcDadosServico></Servico>"},
       {"CodigoTributacaoMunicipio", "MunicipioIncidencia"}},
      {"tomador só com complemento",
       [](TNFSe& n) {
         n.Tomador.RazaoSocial = "Tomador";
         n.Tomador.Endereco.Complemento = "Sala 2";
       },
       {"<RazaoSocial>Tomador</RazaoSocial>"},
       {"Sala 2"}},
      {"tomador com logradouro",
       [](TNFSe& n) {
         n.Tomador.RazaoSocial = "Tomador";
         n.Tomador.Endereco.Endereco = "Rua A";
         n.Tomador.Endereco.CodigoPais = 1058;
         n.Servico.CodigoTributacaoMunicipio = "0101";
         n.Servico.MunicipioIncidencia = 3550308;
       },
       {"<Endereco><Endereco>Rua A</Endereco><Complemento></Complemento><CodigoPais>1058</CodigoPais></Endereco>",
        "<CodigoTributacaoMunicipio>0101</CodigoTributacaoMunicipio>",
        "<MunicipioIncidencia>3550308</MunicipioIncidencia>"},
       {"TipoLogradouro", "<Logradouro>"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TNFSe n = NotaMinimaAbrasf2();
    caso.Ajustar(n);
    std::string xml, alertas;
    ASSERT_TRUE(P().GerarXml(n, xml, alertas));
    for (const std::string& t : caso.Contem) EXPECT_NE(xml.find(t), std::string::npos) << t << "\n" << xml;
    for (const std::string& t : caso.NaoContem) EXPECT_EQ(xml.find(t), std::string::npos) << t << "\n" << xml;
  }
}

// The synchronous answer under either root: each CompNfse through its tcCompNfse, one without it
// reported while the others are stored; "A0000" an alert, an empty message dropped, any other
// code an error; the Simples Nacional option of the NFS-e read inverted.
TEST_F(Tecnos201, RespostaSincronaEMensagens) {
  auto comp = [](const std::string& numero, const std::string& rps, const std::string& optante) {
    return "<CompNfse><tcCompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><CodigoVerificacao>CV" + numero +
           "</CodigoVerificacao><DataEmissao>2026-01-03T10:00:00</DataEmissao><DeclaracaoPrestacaoServico>"
           "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + rps + "</Numero><Serie>U</Serie>"
           "<Tipo>1</Tipo></IdentificacaoRps></Rps><OptanteSimplesNacional>" + optante + "</OptanteSimplesNacional>"
           "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></tcCompNfse></CompNfse>";
  };
  const std::string resposta =
      "<EnviarLoteRpsSincronoResposta xmlns=\"" + std::string(kNamespaceAbrasf2) +
      "\"><NumeroLote>15</NumeroLote><Protocolo>P8</Protocolo><ListaMensagemRetorno>"
      "<MensagemRetorno><Codigo>A0000</Codigo><Mensagem>Processado com ressalva</Mensagem></MensagemRetorno>"
      "<MensagemRetorno><Codigo>A0000</Codigo><Mensagem></Mensagem></MensagemRetorno>"
      "<MensagemRetorno><Codigo>L000</Codigo><Mensagem>Aviso do lote</Mensagem></MensagemRetorno>"
      "</ListaMensagemRetorno><ListaNfse>" +
      comp("900", "1", "1") + "<CompNfse><Nfse/></CompNfse>" + comp("901", "2", "2") +
      "</ListaNfse></EnviarLoteRpsSincronoResposta>";
  Servidor->SetAnswers({RespostaTecnos("mEnvioLoteRPSSincronoComRetornoLista", resposta)});
  const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono, 2);
  EXPECT_EQ(r.Protocolo, "P8");
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_EQ(r.Alertas.Items(0)->Descricao, "Processado com ressalva");
  ASSERT_EQ(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "L000");
  EXPECT_EQ(r.Erros.Items(1)->Codigo, "X203");
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "900");
  EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "901");
  const TNFSe& primeira = Notas().FindByRps("1")->NFSe();
  EXPECT_EQ(primeira.Numero, "900");
  EXPECT_EQ(primeira.OptanteSimplesNacional, TnfseSimNao::snNao);
  EXPECT_EQ(Notas().FindByRps("2")->NFSe().OptanteSimplesNacional, TnfseSimNao::snSim);
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), kNsServicoTecnos + "/mEnvioLoteRPSSincronoComRetornoLista");
}

}  // namespace
}  // namespace tarvo::nfse::teste
