// ISSSJP and Kalana against the municipal stand-in. ISSSJP: the v03 set in each message's
// default namespace with its types under tipos, valid under the shared v03 schemas and signed as
// xmlsec1 verifies, the header and the message as arg0 and arg1 (in CDATA for the batch and the
// NFS-e query), the Id of the batch query the protocol itself. Kalana: the access key beside
// the content of the family's messages inside wsn elements of their roots' names, wsn declared
// wherever it is used, no certificate and no signature.

#include "nfse/providers/abrasf1/V03TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;

const std::string kCabecalhoV03 =
    "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"http://www.ginfes.com.br/cabecalho_v03.xsd\"><versaoDados>3</versaoDados>"
    "</ns2:cabecalho>";

// The text of an argument of the recorded request, escaped or in CDATA, and how it came.
std::string ArgumentoCDATA(const tarvo::teste::TRecordedRequest& r, const std::string& nome) {
  const std::string inicio = "<" + nome + "><![CDATA[";
  const std::size_t a = r.Body.find(inicio);
  const std::size_t b = r.Body.find("]]></" + nome + ">");
  if (a == std::string::npos || b == std::string::npos) return {};
  return r.Body.substr(a + inicio.size(), b - a - inicio.size());
}

// An RPS the v03 types take: a nature code of 1 to 6 and a taker.
void NovaNotaV03(TNotasFiscais& notas) {
  NovaNota(notas, "1");
  TNFSe& n = notas.Items(notas.Count() - 1)->NFSe();
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.Tomador.RazaoSocial = "Cliente";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
}

class ISSSJPKalanaTest : public LinhaAbrasf1Test {};

TEST_F(ISSSJPKalanaTest, ConfiguracaoDeISSSJP) {
  NovoNaLinha(C1::TZUReNFSeProviderISSSJP, "ginfes-v03");
  const TConfigMsgDados& m = C->P().ConfigMsgDados();
  EXPECT_EQ(m.Prefixo, "");
  EXPECT_EQ(m.PrefixoTS, "tipos");
  EXPECT_EQ(m.XmlRps.xmlns, kNsGinfes + "tipos_v03.xsd");
  EXPECT_EQ(m.ConsultarNFSePorFaixa.xmlns, kNsGinfes + "servico_consultar_nfse_envio_v03.xsd");
  EXPECT_EQ(m.DadosCabecalho, kCabecalhoV03);
  const TConfigAssinar& a = C->P().ConfigAssinar();
  EXPECT_TRUE(a.LoteRps && a.ConsultarSituacao && a.ConsultarLote && a.ConsultarNFSeRps && a.ConsultarNFSe &&
              a.ConsultarNFSePorFaixa);
  EXPECT_FALSE(a.Rps || a.CancelarNFSe);
  EXPECT_TRUE(C->P().ConfigSchemas().Validar);
  EXPECT_EQ(C->P().ConfigSchemas().GerarNFSe, "***");
}

// Each ISSSJP operation as it leaves: the arguments in CDATA or escaped, each message checked
// against its v03 schema before it leaves (and here by xmllint), the signed ones verifying.
TEST_F(ISSSJPKalanaTest, OperacoesDeISSSJP) {
  const struct {
    const char* Nome;
    std::function<void()> Operacao;
    bool CDATA;
    const char* Esquema;  // "" where the v03 schema has no place for the Id the system wants
    const char* Assinado;  // the signed element, "" for none
    const char* Golden;
  } casos[] = {
      {"lote",
       [&] {
         NovaNotaV03(Notas());
         Emitir("7");
       },
       true, "servico_enviar_lote_rps_envio_v03.xsd", "servico_enviar_lote_rps_envio_v03.xsd:LoteRps",
       "isssjp-enviar-lote.txt"},
      {"situação", [&] { ConsultarSituacao(); }, false, "servico_consultar_situacao_lote_rps_envio_v03.xsd",
       "servico_consultar_situacao_lote_rps_envio_v03.xsd:ConsultarSituacaoLoteRpsEnvio", "isssjp-consultar-situacao.txt"},
      {"lote consultado", [&] { ConsultarLote(); }, false, "",
       "servico_consultar_lote_rps_envio_v03.xsd:ConsultarLoteRpsEnvio", "isssjp-consultar-lote.txt"},
      {"RPS", [&] { ConsultarRps("15"); }, false, "servico_consultar_nfse_rps_envio_v03.xsd",
       "servico_consultar_nfse_rps_envio_v03.xsd:ConsultarNfseRpsEnvio", "isssjp-consultar-nfse-rps.txt"},
      {"NFS-e", [&] { ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; }); }, true, "",
       "servico_consultar_nfse_envio_v03.xsd:ConsultarNfseEnvio", "isssjp-consultar-nfse.txt"},
      {"cancelamento", [&] { Cancelar("123", "2"); }, false, "servico_cancelar_nfse_envio_v03.xsd", "",
       "isssjp-cancelar.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(C1::TZUReNFSeProviderISSSJP, "ginfes-v03");
    if (!*caso.Esquema) C->P().ConfigSchemas().Validar = false;
    Responder({RespostaGinfes("x", "<r/>")});
    caso.Operacao();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    ConferirGolden(req, caso.Golden);
    const std::string cabecalho = caso.CDATA ? ArgumentoCDATA(req, "arg0") : ArgumentoDoPedido(req, "arg0");
    const std::string mensagem = caso.CDATA ? ArgumentoCDATA(req, "arg1") : ArgumentoDoPedido(req, "arg1");
    EXPECT_EQ(cabecalho, kCabecalhoV03) << req.Body;
    ASSERT_FALSE(mensagem.empty()) << req.Body;
    if (*caso.Esquema) {
      EXPECT_EQ(ErrosDeSchema(mensagem, XsdGinfes(caso.Esquema)), "");
    }
    if (*caso.Assinado) {
      EXPECT_EQ(VerificarAssinatura(mensagem, "/*/*[local-name()='Signature']", "Id", {kNsGinfes + caso.Assinado}), "");
    } else {
      EXPECT_EQ(mensagem.find("Signature"), std::string::npos);
    }
  }
}

// The batch query's Id is the protocol, the NFS-e query's the issuer's CNPJ digits.
TEST_F(ISSSJPKalanaTest, IdsDasConsultasDeISSSJP) {
  NovoNaLinha(C1::TZUReNFSeProviderISSSJP, "ginfes-v03");
  C->P().ConfigSchemas().Validar = false;
  Responder({RespostaGinfes("x", "<r/>"), RespostaGinfes("x", "<r/>")});
  ConsultarLote();
  ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; });
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  EXPECT_EQ(ArgumentoDoPedido(Servidor->Request(0), "arg1")
                .rfind("<ConsultarLoteRpsEnvio Id=\"778899\" xmlns=\"" + kNsGinfes +
                           "servico_consultar_lote_rps_envio_v03.xsd\" xmlns:tipos=\"" + kNsGinfes + "tipos_v03.xsd\">",
                       0),
            0u);
  EXPECT_EQ(ArgumentoCDATA(Servidor->Request(1), "arg1").rfind("<ConsultarNfseEnvio Id=\"11222333000181\" xmlns=", 0), 0u);
}

// ISSSJP's escaped answers are read once.
TEST_F(ISSSJPKalanaTest, RespostaDeISSSJP) {
  NovoNaLinha(C1::TZUReNFSeProviderISSSJP, "ginfes-v03");
  Responder({RespostaGinfes("RecepcionarLoteRpsV3",
                            RespostaV03("EnviarLoteRpsResposta", "servico_enviar_lote_rps_resposta_v03.xsd",
                                        "<ns3:NumeroLote>7</ns3:NumeroLote><ns3:DataRecebimento>2026-03-10T14:06:00"
                                        "</ns3:DataRecebimento><ns3:Protocolo>778899</ns3:Protocolo>"))});
  NovaNotaV03(Notas());
  auto& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Protocolo, "778899");
}

// Kalana's requests: the key beside the content of the family's message root, inside a wsn
// element of the root's name (the key last in the situation query); the NFS-e query and the
// cancellation in the layout's wrapper; wsn declared on every envelope; no SOAP action.
TEST_F(ISSSJPKalanaTest, PedidosDeKalana) {
  const std::string prestador = "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";
  const std::string chave = "<Chave>CHAVE-123</Chave>";
  const struct {
    const char* Nome;
    std::function<void()> Operacao;
    std::string Corpo;  // what the body holds
    const char* Golden;
  } casos[] = {
      {"lote",
       [&] {
         NovaNota(Notas(), "1");
         Emitir("7");
       },
       "<wsn:EnviarLoteRpsEnvio>" + chave + "<LoteRps Id=\"Lote_7\"><NumeroLote>7</NumeroLote>", "kalana-enviar-lote.txt"},
      {"lote consultado", [&] { ConsultarLote(); },
       "<wsn:ConsultarLoteRpsEnvio>" + chave + prestador + "<Protocolo>778899</Protocolo></wsn:ConsultarLoteRpsEnvio>",
       "kalana-consultar-lote.txt"},
      {"situação", [&] { ConsultarSituacao(); },
       "<wsn:ConsultarSituacaoLoteRpsEnvio>" + prestador + "<Protocolo>778899</Protocolo>" + chave +
           "</wsn:ConsultarSituacaoLoteRpsEnvio>",
       "kalana-consultar-situacao.txt"},
      {"RPS", [&] { ConsultarRps("15"); },
       "<wsn:ConsultarNfsePorRpsEnvio>" + chave + "<IdentificacaoRps><Numero>15</Numero>", "kalana-consultar-nfse-rps.txt"},
      {"NFS-e", [&] { ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "12"; }); },
       "<wsn:ConsultarNfseRequest><nfseCabecMsg>&lt;cabecalho", "kalana-consultar-nfse.txt"},
      {"cancelamento", [&] { Cancelar("123", "1"); }, "<wsn:CancelarNfseRequest><nfseCabecMsg>&lt;cabecalho",
       "kalana-cancelar.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoNaLinha(C1::TZUReNFSeProviderKalana);
    // No schema of the system is published; the general one names the Ids "id". Only the
    // request matters here: the empty answer is reported as such.
    C->P().ConfigSchemas().Validar = false;
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    caso.Operacao();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    EXPECT_NE(req.Body.find(caso.Corpo), std::string::npos) << req.Body;
    EXPECT_NE(req.Body.find("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:wsn=\"http://nfse.teste/ws\">"),
              std::string::npos)
        << req.Body;
    EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), "");
    EXPECT_EQ(req.Body.find("Signature"), std::string::npos);
    // The family's root stays out: only its content follows the key.
    EXPECT_EQ(req.Body.find("<EnviarLoteRpsEnvio"), std::string::npos);
    EXPECT_EQ(req.Body.find("<ConsultarLoteRpsEnvio"), std::string::npos);
    ConferirGolden(req, caso.Golden);
  }
}

// The access key travels in the body, never into the request and answer files saved beside the
// documents.
TEST_F(ISSSJPKalanaTest, ChaveDeKalanaNaoVaiParaOsArquivos) {
  NovoNaLinha(C1::TZUReNFSeProviderKalana);
  C->Configuracoes().WebServices().SetSalvar(true);
  Responder({TRespostaMunicipal::Soap11("<ConsultarSituacaoLoteRpsResposta><Situacao>2</Situacao>"
                                        "</ConsultarSituacaoLoteRpsResposta>")});
  auto& r = ConsultarSituacao();
  ASSERT_TRUE(r.Sucesso) << Erros(r);
  ASSERT_NE(Servidor->Request(0).Body.find("<Chave>CHAVE-123</Chave>"), std::string::npos);
  int arquivos = 0;
  for (const auto& f : fs::recursive_directory_iterator(Pasta.Path())) {
    if (!f.is_regular_file()) continue;
    ++arquivos;
    EXPECT_EQ(tarvo::teste::ReadTestFile(f.path().string()).find("CHAVE-123"), std::string::npos) << f.path();
  }
  EXPECT_GT(arquivos, 0);
}

// Kalana asks for the issuer's access key, not a certificate; without the key nothing leaves.
TEST_F(ISSSJPKalanaTest, KalanaSemChave) {
  NovoNaLinha(C1::TZUReNFSeProviderKalana);
  const TZUReNFSeXAutenticacao& a = C->P().ConfigGeral().Autenticacao;
  EXPECT_TRUE(a.RequerChaveAcesso);
  EXPECT_FALSE(a.RequerCertificado);
  EXPECT_FALSE(C->P().ConfigGeral().UseCertificateHTTP);
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = " ";
  Responder({TRespostaMunicipal::Soap11("<r/>")});
  auto& r = ConsultarSituacao();
  EXPECT_EQ(Erros(r), "X124 Emitente.WSChaveAcesso não informada.\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
