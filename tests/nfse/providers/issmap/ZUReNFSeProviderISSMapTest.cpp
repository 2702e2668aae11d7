// ISSMap against the municipal stand-in: every value of the RPS and of the cancellation
// decrypted by openssl with keys of 16, 24 and 32 bytes and its last block's fill seen, the
// routes and methods of the four operations by the city's number, the answer codes, and the
// inputs refused.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <regex>

#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/issmap/NFSeW_ISSMap.h"
#include "nfse/providers/issmap/ZUReNFSeProviderISSMap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tarvo::nfse::teste {
namespace {

// openssl's plain bytes of a Base64 value (without removing any fill), in hexadecimal.
std::string Decifrar(const std::string& base64, const std::string& chave, int bits) {
  TTempFolder pasta;
  pasta.Write("v.b64", base64 + "\n");
  std::string k;
  static const char* hexa = "0123456789abcdef";
  std::string bytes = chave;
  bytes.resize(static_cast<std::size_t>(bits / 8), '\0');
  for (unsigned char c : bytes) k += std::string{hexa[c >> 4], hexa[c & 15]};
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando(
      "openssl base64 -d -A -in '" + pasta.Path("v.b64") + "' | openssl enc -d -aes-" + std::to_string(bits) +
          "-ecb -K " + k + " -nopad | od -An -v -tx1 | tr -d ' \\n'",
      &saida);
  return rc == 0 ? saida : "(falhou) " + saida;
}
std::string Hexa(const std::string& t) {
  static const char* hexa = "0123456789abcdef";
  std::string r;
  for (unsigned char c : t) r += std::string{hexa[c >> 4], hexa[c & 15]};
  return r;
}

void NovaNotaISSMap(TNotasFiscais& notas) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = "15";
  n.NumeroLote = "1";
  n.DataEmissaoRps = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.RazaoSocial = "Prestadora";
  n.Prestador.Endereco.UF = "SP";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "98765432000110";
  n.Tomador.RazaoSocial = "Tomador";
  n.Servico.Discriminacao = "Desenvolvimento de sistemas";
  n.Servico.Valores.Aliquota = 0;
  n.Servico.Valores.BaseCalculo = 1234.5;
  n.Servico.Valores.ValorLiquidoNfse = 0.5;
}

std::string ElementoISSMap(const std::string& xml, const std::string& nome) {
  std::smatch m;
  if (std::regex_search(xml, m, std::regex("<" + nome + ">([^<]*)</" + nome + ">"))) return m[1];
  if (xml.find("<" + nome + "/>") != std::string::npos) return "";
  return "(ausente)";
}

class ISSMapTest : public ProvedorDSFTest {
public:
  static void SetUpTestSuite() {
    Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate());
  }
  void SetUp() override {
    Novo(TClasseProprio::TZUReNFSeProviderISSMap, 3509502, "");
    auto& e = C->Configuracoes().Geral().Emitente();
    e.CNPJ = "11222333000181";
    e.WSUser = "usuario";
    e.WSSenha = "senha";
    e.WSChaveAcesso = "CHAVE-ACESSO-1";
    e.WSChaveAutoriz = "0123456789abcdef";
    TZUReIniFile ini;
    ini.SetText("[9999999]\nParams=CodigoCidade:18\n");
    C->P().ConfigGeral().LoadParams(ini, "9999999");
    CarregarEnderecos(C->P(), Servidor->URL("/issmap/"));
  }
  std::string Rps(TNFSe& n, std::string* alertas = nullptr) {
    std::string xml, a;
    C->P().GerarXml(n, xml, a);
    if (alertas) *alertas = a;
    return xml;
  }
  TScriptedAnswer Codigo(const std::string& codigo) {
    return TScriptedAnswer::Text("<?xml version=\"1.0\"?><retorno><codigo>" + codigo + "</codigo></retorno>",
                                 "application/xml");
  }
};

TEST_F(ISSMapTest, ValoresCifrados) {
  NovaNotaISSMap(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  std::string alertas;
  const std::string xml = Rps(n, &alertas);
  const std::string chave = "0123456789abcdef";
  // "normal" in one block, filled with ten bytes of 10 (PKCS #7).
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "status"), chave, 128), Hexa("normal") + "0a0a0a0a0a0a0a0a0a0a");
  // 27 bytes: two blocks, no byte dropped.
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "descServico"), chave, 128),
            Hexa("Desenvolvimento de sistemas") + "0505050505");
  EXPECT_EQ(ElementoISSMap(xml, "estadoPrestador").size(), 24u);
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "valorBaseCalculo"), chave, 128).substr(0, 14), Hexa("1234.50"));
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "valorNota"), chave, 128).substr(0, 6), Hexa(".50"));
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "valorDeducoes"), chave, 128).substr(0, 6), Hexa(".00"));
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "retidoNaFonte"), chave, 128).substr(0, 2), Hexa("N"));
  EXPECT_EQ(Decifrar(ElementoISSMap(xml, "dataHoraEmissaoRPS"), chave, 128).substr(0, 38),
            Hexa("2024-03-05T10:30:00"));
  EXPECT_EQ(ElementoISSMap(xml, "Key"), "CHAVE-ACESSO-1");
  EXPECT_EQ(ElementoISSMap(xml, "aliquota"), "");
  EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos);
  EXPECT_EQ(ElementoISSMap(xml, "emailPrestador"), "(ausente)");
  EXPECT_EQ(ElementoISSMap(xml, "imTomador"), "(ausente)");

  for (const auto& [texto, bits] : {std::pair{std::string("0123456789abcdefghij"), 192},
                                    std::pair{std::string("0123456789abcdefghijklmnopqrstuv"), 256}}) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(Decifrar(TNFSeW_ISSMap::CifrarValor("SP", texto), texto, bits), Hexa("SP") + "0e0e0e0e0e0e0e0e0e0e0e0e0e0e");
  }
  EXPECT_THROW(TNFSeW_ISSMap::CifrarValor("SP", ""), std::exception);
}

// Under Brazilian regional settings (a comma for decimals, a dot for thousands) the amounts
// still go with a dot: the service reads one, whatever the machine's settings. The locale is
// compiled into a folder of the test's own, so the test needs no locale of the system.
TEST_F(ISSMapTest, ValoresSobLocaleBrasileiro) {
  TTempFolder pasta;
  std::string saida;
  ASSERT_EQ(tarvo::teste::ExecutarComando("localedef -i pt_BR -f UTF-8 '" + pasta.Path("pt_BR.UTF-8") + "'", &saida), 0)
      << saida;
  const char* anterior = std::getenv("LOCPATH");
  const std::string locpath = anterior ? anterior : "";
  ::setenv("LOCPATH", pasta.Path().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
  // glibc keeps the list of LOCPATH's folders for the life of the process once a locale is
  // loaded from it: the leak scan at exit is not to count that one allocation as ours.
  __lsan_disable();
#endif
  const char* carregado = std::setlocale(LC_ALL, "pt_BR.UTF-8");
  const std::locale brasileiro = carregado ? std::locale("pt_BR.UTF-8") : std::locale::classic();
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  ASSERT_NE(carregado, nullptr);
  const std::locale global = std::locale::global(brasileiro);
  char virgula[16];
  std::snprintf(virgula, sizeof virgula, "%.2f", 1.5);
  EXPECT_STREQ(virgula, "1,50");  // the locale is in force

  const struct {
    double Valor;
    const char* Texto;
  } casos[] = {{1234.5, "1234.50"}, {0.5, ".50"}, {0, ".00"}, {-0.25, "-.25"}, {1000000, "1000000.00"}};
  for (const auto& c : casos) EXPECT_EQ(TNFSeW_ISSMap::ValorISSMap(c.Valor), c.Texto) << c.Valor;
  NovaNotaISSMap(Notas());
  const std::string xml = Rps(Notas().Items(0)->NFSe());
  const std::string base = Decifrar(ElementoISSMap(xml, "valorBaseCalculo"), "0123456789abcdef", 128);

  std::locale::global(global);
  std::setlocale(LC_ALL, "C");
  if (anterior)
    ::setenv("LOCPATH", locpath.c_str(), 1);
  else
    ::unsetenv("LOCPATH");
  EXPECT_EQ(base.substr(0, 14), Hexa("1234.50"));
}

TEST_F(ISSMapTest, Rotas) {
  NovaNotaISSMap(Notas());
  Responder({Codigo("100"), Codigo("205"), Codigo("100"), Codigo("")});
  TNFSeEmiteResponse& e = Emitir("1");
  ASSERT_TRUE(e.Sucesso) << Lista(e.Erros);
  EXPECT_EQ(Pedido().Method, "POST");
  EXPECT_EQ(Pedido().Path, "/issmap/teste/enviar/18");
  EXPECT_EQ(Pedido().Body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rps>", 0), 0u) << Pedido().Body;

  auto& r = C->WebService().ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = "15";
  r.CNPJCPFTomador = "98.765.432/0001-10";
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Lista(r.Erros), "205|Senha Incorreta ou Inválida|\n");
  EXPECT_EQ(Pedido().Method, "GET");
  EXPECT_EQ(Pedido().Path, "/issmap/consulta/18/11222333000181/98.765.432%2F0001-10/15");

  auto& l = C->WebService().ConsultaLinkNFSe;
  l.Clear();
  l.InfConsultaLinkNFSe.NumeroRps = 15;
  C->P().ConsultaLinkNFSe();
  EXPECT_TRUE(l.Sucesso) << Lista(l.Erros);
  EXPECT_EQ(Pedido().Path, "/issmap/QRCode/18/11222333000181/15");

  auto& c = C->WebService().CancelaNFSe;
  c.Clear();
  c.InfCancelamento.NumeroRps = 15;
  c.InfCancelamento.CNPJCPFTomador = "98765432000110";
  c.InfCancelamento.MotCancelamento = "Erro";
  C->P().CancelaNFSe();
  EXPECT_EQ(Lista(c.Erros), "|Código de erro não catalogado|\n");
  EXPECT_EQ(Pedido().Method, "POST");
  EXPECT_EQ(Pedido().Path, "/issmap/cancela/18");
  const std::string carta = Pedido().Body;
  EXPECT_EQ(ElementoISSMap(carta, "Key"), "CHAVE-ACESSO-1");
  EXPECT_EQ(Decifrar(ElementoISSMap(carta, "pass"), "0123456789abcdef", 128).substr(0, 10), Hexa("senha"));
  EXPECT_EQ(carta.find("senha"), std::string::npos);

  // Refused before anything is sent.
  Servidor->ClearRequests();
  c.Clear();
  c.InfCancelamento.NumeroRps = 15;
  c.InfCancelamento.MotCancelamento = "Erro";
  C->P().CancelaNFSe();
  EXPECT_EQ(Lista(c.Erros), "X127|CNPJ do Tomador não informado.|\n");
  r.Clear();
  r.CNPJCPFTomador = "1";
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Lista(r.Erros), "X102|Número do RPS não informado.|\n");
  NovaNotaISSMap(Notas());
  TNFSeEmiteResponse& dois = Emitir("1");
  EXPECT_EQ(Lista(dois.Erros), "X003|Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2|\n");
  C->Configuracoes().Geral().Emitente().WSChaveAutoriz.clear();
  Notas().Delete(1);
  EXPECT_EQ(Emitir("1").Erros.Items(0)->Codigo, "X125");
  EXPECT_EQ(Servidor->RequestCount(), 0);
}

TEST_F(ISSMapTest, CodigosDeResposta) {
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(221), "Erro na validação do campo Número da RPS");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(234), "Erro na validação do campo Valor do ISS");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(245), "Erro na validação do campo de Inscrição Municipal do Prestador");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(255), "Erro na validação do campo Inscrição Municipal do Tomador");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(259), "Erro na validação do campo Email do Tomador");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(276), "Erro de validação na porcentagem do campo porcentagemOutros");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(281), "Erro de validação no valor do campo valorPIS");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(211), "Código de erro não catalogado");
  EXPECT_EQ(TZUReNFSeProviderISSMap::DescricaoCodigo(0), "Código de erro não catalogado");
}

// ISSMap returns its NFS-e in the flat NOTA element: the date and the time are joined, a date
// without its time is that day, and a text without NOTA is an RPS.
TEST_F(ISSMapTest, LeitorDaNota) {
  TNFSe n;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML("<NOTA><COD>900</COD><SITCOD>1</SITCOD><DATA>05/03/2024</DATA><HORA>10:31:00</HORA>"
                            "<MOTIVOCANCEL/></NOTA>",
                            n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "900");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-05 10:31:00");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);

  TNFSe semHora;
  ASSERT_TRUE(C->P().LerXML("<NOTA><COD>901</COD><DATA>05/03/2024</DATA><HORA> </HORA></NOTA>", semHora, tipo, tratado));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", semHora.DataEmissao), "2024-03-05 00:00:00");

  // The reader takes the system's NOTA answers and the provider's own rps; a document of
  // neither is of another layout, refused rather than read as an empty note.
  TNFSe rps;
  for (const char* outro : {"<RPS><SEQUENCIA>15</SEQUENCIA></RPS>", "<Rps><InfRps><Numero>15</Numero></InfRps></Rps>"}) {
    SCOPED_TRACE(outro);
    try {
      C->P().LerXML(outro, rps, tipo, tratado);
      ADD_FAILURE() << "lido sem erro";
    } catch (const EZUReNFSeException& e) {
      EXPECT_NE(std::string(e.what()).find(": esperado <NOTA> ou <rps>, recebido <"), std::string::npos) << e.what();
    }
  }
}

// The rps the writer encrypted is read back decrypted under the same authorization key; under
// another key its values do not decrypt, and the reading says so.
TEST_F(ISSMapTest, LeitorDoRpsCifrado) {
  NovaNotaISSMap(Notas());
  const std::string xml = Rps(Notas().Items(0)->NFSe());
  TNFSe n;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.Servico.Discriminacao, "Desenvolvimento de sistemas");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.BaseCalculo, 1234.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 0.5);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissaoRps), "2024-03-05 10:30:00");

  C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "fedcba9876543210";
  TNFSe outra;
  EXPECT_THROW(C->P().LerXML(xml, outra, tipo, tratado), EZUReNFSeException);
}

}  // namespace
}  // namespace tarvo::nfse::teste
