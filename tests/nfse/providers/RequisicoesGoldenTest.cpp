// The request every provider of the registry writes for every operation of the component, for one
// fixed note, clock, issuer and certificate, byte for byte against a file of golden/ (one folder a
// row of the registry, one file an operation). Each row is written for a city of the program's
// table that it serves, in production (whose addresses the table gives for more cities), or, where
// no city serves it, for a city of the test's own with an address for every operation. Nothing
// leaves the process: an HTTP back-end of the test's own records each request and answers an empty
// SOAP body, so what follows the first exchange of an operation is the provider's reading of that
// answer, recorded too. The certificate is a fixed PKCS#12 of the shared fixtures (RSA PKCS#1 v1.5
// signatures with one key are the same on every run). Run with TARVO_REGRAVAR_GOLDEN set to write
// the files anew, and read the diff before committing it.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/http/DFeSSLHttpClass.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/CabecalhosAbrasf2.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/CidadesDasLinhas.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"
#include "support/TestFiles.h"

// A namespace of its own: the unity build puts this file beside the other provider tests.
namespace tarvo::nfse::teste::golden {
namespace {

using linhas::CidadeDaLinha;
using linhas::kCidadeDoTeste;
using linhas::NomeProvedor;
using linhas::SecaoDaCidadeDoTeste;
using linhas::TextoVersao;

// -- What is fixed ------------------------------------------------------------------------------

TDateTime Agora() { return EncodeDateTime(2026, 3, 10, 14, 5, 9, 123); }
std::uint32_t Nonce() { return 12345678; }

constexpr const char* kCnpj = "06157250000116";  // the fixed certificate's company
constexpr const char* kSenhaPfx = "minhasenha";
constexpr const char* kRespostaVazia =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>";

// The RPS number with a dot, which the layouts that take any text send as it stands.
TNFSe NotaFixa() {
  TNFSe n = NotaCompletaAbrasf2();
  n.IdentificacaoRps.Numero = "1.234";
  n.DataEmissaoRps = n.DataEmissao;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = kCnpj;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  n.Prestador.RazaoSocial = "Empresa de Teste Ltda";
  return n;
}

// -- The requests, recorded -----------------------------------------------------------------------

struct TPedidoGravado {
  std::string Metodo, URL, SoapAction, TipoConteudo, Cabecalhos, Corpo;
};

struct TGravador {
  std::mutex M;
  std::vector<TPedidoGravado> Pedidos;
};

class THttpGravador : public TDFeSSLHttpClass {
public:
  THttpGravador(TDFeSSL& ssl, std::shared_ptr<TGravador> g) : TDFeSSLHttpClass(ssl), G(std::move(g)) {}
  std::string ClassName() const override { return "THttpGravador"; }
  std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TDFeSSL& ssl) const override {
    return std::make_unique<THttpGravador>(ssl, G);
  }
  std::string GetLastErrorDesc() override { return {}; }
  void Execute() override {
    {
      std::lock_guard<std::mutex> trava(G->M);
      G->Pedidos.push_back({FMethod, FURL, FSoapAction, FMimeType, FHeaderReq.Text(), FDataReq});
    }
    FpHTTPResultCode = 200;
    FDataResp = kRespostaVazia;
  }
  void Abortar() override {}

private:
  std::shared_ptr<TGravador> G;
};

// -- The operations -------------------------------------------------------------------------------

struct TOperacao {
  const char* Arquivo;
  std::function<void(TZUReNFSeX&)> Executar;
};

std::vector<TOperacao> Operacoes() {
  // The national layout takes the DPS number and series as digits alone, and the 2.x family the
  // RPS number: their writers refuse "1.234" (and the national one "A1"), so their providers send
  // the same number without the dot (and the national one series 1).
  auto comNota = [](TZUReNFSeX& c) {
    TNFSe& n = c.NotasFiscais().New()->NFSe();
    n = NotaFixa();
    if (c.Configuracoes().Geral().Provedor() == TnfseProvedor::proPadraoNacional) {
      n.IdentificacaoRps.Numero = "1234";
      n.IdentificacaoRps.Serie = "1";
    } else if (dynamic_cast<TZUReNFSeProviderABRASFv2*>(c.Provider())) {
      n.IdentificacaoRps.Numero = "1234";
    }
  };
  auto cancelamento = [] {
    TInfCancelamento i;
    i.NumeroNFSe = "55";
    i.SerieNFSe = "A1";
    i.ChaveNFSe = "35503082206157250000116000000000005526031234567890";
    i.DataEmissaoNFSe = EncodeDateTime(2026, 3, 10, 14, 5, 9);
    i.CodCancelamento = "1";
    i.MotCancelamento = "Erro na emissao";
    i.NumeroLote = "2";
    i.NumeroRps = 1234;
    i.SerieRps = "A1";
    i.ValorNFSe = 1000;
    i.CodVerificacao = "ABC123";
    i.email = "fulano@example.com";
    i.NumeroNFSeSubst = "56";
    i.SerieNFSeSubst = "A1";
    i.CodServ = "1701";
    i.CodMunicipio = 0;
    i.CNPJCPFTomador = "12345678909";
    return i;
  };
  const TDateTime inicio = EncodeDate(2026, 3, 1), fim = EncodeDate(2026, 3, 31);
  return {
      {"emitir-lote-assincrono", [=](TZUReNFSeX& c) { comNota(c); c.Emitir("1", TmodoEnvio::meLoteAssincrono); }},
      {"emitir-lote-sincrono", [=](TZUReNFSeX& c) { comNota(c); c.Emitir("1", TmodoEnvio::meLoteSincrono); }},
      {"emitir-unitario", [=](TZUReNFSeX& c) { comNota(c); c.Emitir("1", TmodoEnvio::meUnitario); }},
      {"emitir-teste", [=](TZUReNFSeX& c) { comNota(c); c.Emitir("1", TmodoEnvio::meTeste); }},
      {"consultar-situacao", [](TZUReNFSeX& c) { c.ConsultarSituacao("PROT-1", "1"); }},
      {"consultar-lote", [](TZUReNFSeX& c) { c.ConsultarLoteRps("PROT-1", "1"); }},
      {"consultar-nfse-por-rps", [](TZUReNFSeX& c) { c.ConsultarNFSePorRps("1234", "A1", "1"); }},
      {"consultar-nfse-por-numero", [](TZUReNFSeX& c) { c.ConsultarNFSePorNumero("55"); }},
      {"consultar-nfse-por-faixa", [](TZUReNFSeX& c) { c.ConsultarNFSePorFaixa("50", "60"); }},
      {"consultar-nfse-por-periodo", [=](TZUReNFSeX& c) { c.ConsultarNFSePorPeriodo(inicio, fim); }},
      {"consultar-nfse-por-chave",
       [](TZUReNFSeX& c) { c.ConsultarNFSePorChave("35503082206157250000116000000000005526031234567890"); }},
      {"consultar-nfse-prestado", [](TZUReNFSeX& c) { c.ConsultarNFSeServicoPrestadoPorNumero("55"); }},
      {"consultar-nfse-tomado", [](TZUReNFSeX& c) { c.ConsultarNFSeServicoTomadoPorNumero("55"); }},
      {"consultar-link",
       [](TZUReNFSeX& c) {
         TInfConsultaLinkNFSe i;
         i.Competencia = EncodeDate(2026, 3, 1);
         i.DtEmissao = EncodeDate(2026, 3, 10);
         i.NumeroNFSe = "55";
         i.SerieNFSe = "A1";
         i.NumeroRps = 1234;
         i.SerieRps = "A1";
         i.TipoRps = "1";
         i.CnpjCpfToma = "12345678909";
         c.ConsultarLinkNFSe(i);
       }},
      {"cancelar",
       [=](TZUReNFSeX& c) {
         TInfCancelamento i = cancelamento();
         c.CancelarNFSe(i);
       }},
      {"substituir",
       [=](TZUReNFSeX& c) {
         comNota(c);
         TInfCancelamento i = cancelamento();
         c.SubstituirNFSe(i);
       }},
      {"gerar-token", [](TZUReNFSeX& c) { c.GerarToken(); }},
      {"enviar-evento",
       [](TZUReNFSeX& c) {
         TInfEvento e;
         e.pedRegEvento.chNFSe = "35503082206157250000116000000000005526031234567890";
         e.pedRegEvento.nPedRegEvento = 1;
         e.pedRegEvento.tpEvento = TtpEvento::teCancelamento;
         e.pedRegEvento.cMotivo = 1;
         e.pedRegEvento.xMotivo = "Erro na emissao";
         c.EnviarEvento(e);
       }},
      {"consultar-evento",
       [](TZUReNFSeX& c) { c.ConsultarEvento("35503082206157250000116000000000005526031234567890"); }},
      {"consultar-dfe", [](TZUReNFSeX& c) { c.ConsultarDFe(1); }},
      {"consultar-parametros", [](TZUReNFSeX& c) { c.ConsultarParametros(TParamMunic::pmAliquota, "1701"); }},
      {"consultar-seq-rps", [](TZUReNFSeX& c) { c.ConsultarSeqRps(); }},
      {"obter-danfse", [](TZUReNFSeX& c) { c.ObterDANFSE("35503082206157250000116000000000005526031234567890"); }},
  };
}

// -- A provider per row ---------------------------------------------------------------------------

std::string PastaGolden(const TLinhaProvedorNFSe& l) {
  return tarvo::teste::SourceDir() + "/tests/nfse/providers/golden/" + NomeProvedor(l.Provedor) +
         (l.TodasAsVersoes ? "" : "-" + TextoVersao(l.Versao));
}

std::string Mensagens(const char* titulo, const TNFSeEventoCollection& l) {
  std::string r;
  for (int i = 0; i < l.Count(); ++i)
    r += std::string(titulo) + ": " + l.Items(i)->Codigo + " " + l.Items(i)->Descricao + "\n";
  return r;
}

// The answer of the component's web services that an operation fills.
const TNFSeWebserviceResponse& RespostaDe(const TZUReNFSeX& c, const std::string& arquivo) {
  const TWebServices& w = c.WebService();
  using TResposta = std::function<const TNFSeWebserviceResponse&(const TWebServices&)>;
  static const std::map<std::string, TResposta> respostas = {
      {"consultar-situacao", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultaSituacao; }},
      {"consultar-lote", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultaLoteRps; }},
      {"consultar-link", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultaLinkNFSe; }},
      {"cancelar", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.CancelaNFSe; }},
      {"substituir", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.SubstituiNFSe; }},
      {"gerar-token", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.GerarToken; }},
      {"enviar-evento", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.EnviarEvento; }},
      {"consultar-evento", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultarEvento; }},
      {"consultar-dfe", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultarDFe; }},
      {"consultar-parametros",
       [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultarParam; }},
      {"consultar-seq-rps", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ConsultarSeqRps; }},
      {"obter-danfse", [](const TWebServices& x) -> const TNFSeWebserviceResponse& { return x.ObterDANFSE; }},
  };
  if (arquivo.starts_with("emitir")) return w.Emite;
  if (arquivo.starts_with("consultar-nfse-por-rps")) return w.ConsultaNFSeporRps;
  if (arquivo.starts_with("consultar-nfse")) return w.ConsultaNFSe;
  return respostas.at(arquivo)(w);
}

// What one operation of a provider writes: each request as sent, then what the component made of
// the answers.
std::string Descrever(const std::vector<TPedidoGravado>& pedidos, const std::string& excecao,
                      const TNFSeWebserviceResponse& r, const std::string& pasta) {
  std::string t;
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    const TPedidoGravado& p = pedidos[i];
    t += "== pedido " + std::to_string(i + 1) + "\n" + p.Metodo + " " + p.URL + "\nSOAPAction: " + p.SoapAction +
         "\nContent-Type: " + p.TipoConteudo + "\n" + p.Cabecalhos + "\n" + p.Corpo + "\n";
  }
  if (pedidos.empty()) t += "== nenhum pedido\n";
  t += "== resultado\n";
  if (!excecao.empty()) t += "exceção: " + excecao + "\n";
  t += Mensagens("erro", r.Erros) + Mensagens("alerta", r.Alertas);
  // The multipart boundary is drawn anew for each request; the folder is the run's.
  t = std::regex_replace(t, std::regex("[0-9A-F]{8}_Synapse_boundary"), "{LIMITE}_Synapse_boundary");
  t = std::regex_replace(t, std::regex("----=_Part_3_[0-9A-F]{8}"), "----=_Part_3_{LIMITE}");
  std::string::size_type onde;
  while ((onde = t.find(pasta)) != std::string::npos) t.replace(onde, pasta.size(), "{PASTA}");
  return t;
}

// The name of a row as a test's name: its folder with the marks gtest refuses as "_".
std::string NomeDoTeste(const ::testing::TestParamInfo<TLinhaProvedorNFSe>& i) {
  std::string n = std::filesystem::path(PastaGolden(i.param)).filename().string();
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

class RequisicoesGolden : public ::testing::TestWithParam<TLinhaProvedorNFSe> {
protected:
  static void SetUpTestSuite() { Tabela.Carregar(); }
  static void TearDownTestSuite() { Tabela.Liberar(); }
  void SetUp() override {
    FRelogio = DefinirRelogio(&Agora);
    FFontes = DefinirFontesSegurancaNFSe({.Nonce = &Nonce, .Agora = &Agora});
  }
  void TearDown() override {
    DefinirRelogio(FRelogio);
    DefinirFontesSegurancaNFSe(FFontes);
  }

  // The program's table, parsed and as lines (given to each component, not read again by each).
  static inline linhas::TTabelaDasLinhas Tabela;

private:
  TRelogio FRelogio = nullptr;
  TFontesSegurancaNFSe FFontes;
};

// Every row of the registry, each operation of the component: production's addresses, which the
// city table gives for more cities than homologation's (nothing leaves the process).
TEST_P(RequisicoesGolden, CadaOperacaoEscreveOPedidoGuardado) {
  const TLinhaProvedorNFSe& l = GetParam();
  const bool regravar = std::getenv("TARVO_REGRAVAR_GOLDEN") != nullptr;
  const std::string pfx = tarvo::teste::SharedPath("fixtures/certs/cnpj-06157250000116.pfx");
  const std::string pastaGolden = PastaGolden(l);
  int cidade = 0;
  const auto linhas = Tabela.LinhasDaLinha(l, cidade);
  for (const TOperacao& op : Operacoes()) {
    SCOPED_TRACE(op.Arquivo);
    tarvo::teste::TTempFolder pasta;
    auto gravador = std::make_shared<TGravador>();
    auto c = TZUReDFe::Criar<TZUReNFSeX>();
    TConfiguracoesNFSe& cfg = c->Configuracoes();
    cfg.Arquivos().SetPathSalvar(pasta.Path("salvar"));
    cfg.Arquivos().SetPathSchemas(pasta.Path("schemas"));
    cfg.WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    cfg.WebServices().SetUF("SP");
    // Brasília's offset, whatever the machine's zone.
    cfg.WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    cfg.WebServices().TimeZoneConf().SetTimeZoneStr("-03:00");
    cfg.Geral().SetSSLLib(libOpenSSL);
    cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
    cfg.Certificados().SetArquivoPFX(pfx);
    cfg.Certificados().SetSenha(kSenhaPfx);
    c->SSL().SubstituirSSLHttpClass(std::make_unique<THttpGravador>(c->SSL(), gravador));
    TEmitenteConfNFSe& e = cfg.Geral().Emitente();
    e.CNPJ = kCnpj;
    e.InscMun = "12345";
    e.RazSocial = "Empresa de Teste Ltda";
    e.WSUser = "usuario";
    e.WSSenha = "senha";
    e.WSFraseSecr = "frase";
    e.WSChaveAcesso = "chave-acesso";
    e.WSChaveAutoriz = "chave-autorizacao";
    cfg.Geral().SetConsultaLoteAposEnvio(false);
    cfg.Geral().SetConsultaAposCancelar(false);
    c->SetAguardar([](unsigned) {});
    cfg.Geral().SetRotaNacionalParaEmissores(false);  // the municipal provider's requests, always
    cfg.WebServices().CompartilharParams(linhas);
    cfg.Geral().SetCodigoMunicipio(cidade);
    ASSERT_NE(c->Provider(), nullptr);
    ASSERT_EQ(cfg.Geral().Provedor(), l.Provedor);
    if (!l.TodasAsVersoes) {
      ASSERT_EQ(cfg.Geral().Versao(), l.Versao);
    }
    c->Provider()->ConfigSchemas().Validar = false;

    std::string excecao;
    try {
      op.Executar(*c);
    } catch (const std::exception& x) {
      excecao = x.what();
    }
    const std::string obtido = "provedor: " + NomeProvedor(l.Provedor) + " " + std::string(l.Classe.Nome()) +
                               "\ncidade: " + std::to_string(cidade) + "\n" +
                               Descrever(gravador->Pedidos, excecao, RespostaDe(*c, op.Arquivo), pasta.Path(""));
    const std::string arquivo = pastaGolden + "/" + op.Arquivo + ".txt";
    if (regravar) {
      std::filesystem::create_directories(pastaGolden);
      tarvo::teste::WriteTestFile(arquivo, obtido);
    }
    EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(arquivo));
  }
}

INSTANTIATE_TEST_SUITE_P(Registro, RequisicoesGolden,
                         ::testing::ValuesIn(TZUReNFSeXProviderManager::Tabela().begin(),
                                             TZUReNFSeXProviderManager::Tabela().end()),
                         NomeDoTeste);

// Two rows never share a folder.
TEST(RequisicoesGoldenPastas, UmaPastaPorLinha) {
  std::set<std::string> pastas;
  for (const TLinhaProvedorNFSe& l : TZUReNFSeXProviderManager::Tabela())
    EXPECT_TRUE(pastas.insert(PastaGolden(l)).second) << PastaGolden(l);
}

}  // namespace
}  // namespace tarvo::nfse::teste::golden
