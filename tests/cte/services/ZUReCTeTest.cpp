/*
 * Checks how the CT-e component answers from its settings: status notices, the DACTE link, service
 * addresses, QR code links, schema names and the contingency data code. The fixture builds a
 * component over a temporary folder; a test then changes its configuration, asks for a value and
 * compares the answer with one reached another way. Addresses are checked against the embedded
 * service table read directly, signatures by openssl, and check digits by a written-out row of
 * weights. Several tests reconfigure the same component in a loop, so each round sets whatever its
 * answer depends on before asking.
 */
#include "cte/services/ZUReCTe.h"

#include <gtest/gtest.h>

#include <set>

#include "cte/model/CTe.h"
#include "cte/services/CTeServicesTestSupport.h"
#include "cte/services/ZUReCTeDACTEClass.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReRecursos.h"

namespace tarvo::cte::teste {
namespace {

using tarvo::teste::TTempFolder;

// Gives the tests their expected addresses by reading the embedded resource itself, so a changed
// address in the table needs no change here. A missing resource yields a table built from empty
// text instead of an error at this point.
TZUReIniFile TabelaEmbutida() {
  TZUReIniFile tabela;
  tabela.SetText(ObterRecurso("ZUReCTeServicos").value_or(""));
  return tabela;
}

class ZUReCTeTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so settings changed in one test do not
  // reach the next.
  void SetUp() override { FCTe = NovoComponente(FPasta); }
  TConfiguracoesCTe& Conf() { return FCTe->Configuracoes(); }

  // Declared before the component because members are destroyed in reverse order: the component
  // goes first, while its folder still stands.
  TTempFolder FPasta;
  std::unique_ptr<TZUReCTe> FCTe;
};

// ---------------------------------------------------------------------------------------------
// Status, protocol statuses and the DACTE link

TEST_F(ZUReCTeTest, CadaMudancaDeStatusAvisaUmaVez) {
  std::vector<TStatusZUReCTe> vistos;
  // The handler receives the base type; the downcast holds because the handler is installed only
  // on FCTe, which is a TZUReCTe.
  FCTe->SetOnStatusChange([&](TZUReDFe& d) { vistos.push_back(static_cast<TZUReCTe&>(d).Status()); });
  EXPECT_EQ(FCTe->Status(), TStatusZUReCTe::stCTeIdle);
  FCTe->SetStatus(TStatusZUReCTe::stCTeConsulta);
  // Setting the status it already has must stay silent, so three calls leave two entries in the
  // list.
  FCTe->SetStatus(TStatusZUReCTe::stCTeConsulta);
  FCTe->SetStatus(TStatusZUReCTe::stCTeIdle);
  EXPECT_EQ(vistos, (std::vector<TStatusZUReCTe>{TStatusZUReCTe::stCTeConsulta, TStatusZUReCTe::stCTeIdle}));
}

// The failure must not leave the component in the e-mail status: the handler sees stCTeEmail, then
// stCTeIdle, even though the call ends in an exception.
TEST_F(ZUReCTeTest, UmEmailSemClienteVoltaAoStatusOcioso) {
  std::vector<TStatusZUReCTe> vistos;
  FCTe->SetOnStatusChange([&](TZUReDFe& d) { vistos.push_back(static_cast<TZUReCTe&>(d).Status()); });
  EXPECT_THROW(FCTe->EnviarEmail("a@b.com", "assunto"), EZUReDFeException);
  EXPECT_EQ(vistos, (std::vector<TStatusZUReCTe>{TStatusZUReCTe::stCTeEmail, TStatusZUReCTe::stCTeIdle}));
}

TEST_F(ZUReCTeTest, StatusDeProtocolo) {
  for (int c : {100, 150}) {
    EXPECT_TRUE(TZUReCTe::cStatConfirmado(c));
    EXPECT_TRUE(TZUReCTe::cStatProcessado(c));
  }
  for (int c : {101, 151, 155}) EXPECT_TRUE(TZUReCTe::cStatCancelado(c));
  // These codes belong to neither group, so a code that is not a confirmation must not be taken
  // for a cancellation.
  for (int c : {0, 103, 135, 204}) {
    EXPECT_FALSE(TZUReCTe::cStatConfirmado(c));
    EXPECT_FALSE(TZUReCTe::cStatCancelado(c));
  }
}

TEST_F(ZUReCTeTest, OVinculoComODACTEValeNosDoisSentidos) {
  EXPECT_THROW(
      {
        try {
          // No DACTE is linked yet. The inner catch checks the text and throws the same exception
          // on, so that EXPECT_THROW can check its type as well.
          FCTe->ImprimirEvento();
        } catch (const EZUReCTeException& e) {
          EXPECT_STREQ(e.what(), "Componente DACTE não associado.");
          throw;
        }
      },
      EZUReCTeException);

  auto dacte = std::make_unique<TZUReCTeDACTEClass>();
  FCTe->SetDACTE(dacte.get());
  // Linking the same object again must leave the link whole; the check below still finds the
  // component from the DACTE side.
  FCTe->SetDACTE(dacte.get());
  EXPECT_EQ(dacte->ZUReCTE(), FCTe.get());
  // The base print-out names what it cannot do; the link itself worked.
  EXPECT_THROW(FCTe->ImprimirInutilizacaoPDF(), EZUReCTeException);

  // The folder is declared before the second component so that it outlives it, as in the fixture.
  TTempFolder outra;
  auto segundo = NovoComponente(outra);
  // Moving the link from the DACTE side must also clear the first component's pointer, otherwise
  // two components would claim one DACTE.
  dacte->SetZUReCTE(segundo.get());
  EXPECT_EQ(FCTe->DACTE(), nullptr);
  EXPECT_EQ(segundo->DACTE(), dacte.get());

  // The test owns the DACTE and the component holds only a pointer to it, so destroying the DACTE
  // has to clear that pointer or it would dangle.
  dacte.reset();
  EXPECT_EQ(segundo->DACTE(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Service addresses

const char* const kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                            "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// The section that serves a state: the states with an authority of their own, the three that
// São Paulo serves, and the virtual authority of Rio Grande do Sul for the others.
std::string SecaoFinal(const std::string& prefixo, const std::string& uf, char ambiente) {
  static const std::set<std::string> kProprias = {"MG", "MS", "MT", "PR", "SP"};
  static const std::set<std::string> kDeSP = {"AP", "PE", "RR"};
  // The public list gives the GTV-e of Mato Grosso in homologation addresses of its own.
  if (prefixo == "GTVe" && uf == "MT" && ambiente == 'H') return "GTVe_MT_H";
  // The state's own authority is tried first, then São Paulo, then SVRS. For production, MG gives
  // CTe_MG_P, PE gives CTe_SP_P and BA gives CTe_SVRS_P.
  std::string autoridade = kProprias.count(uf) ? uf : kDeSP.count(uf) ? "SP" : "SVRS";
  // The prefix is left out on purpose of the result: apart from the Mato Grosso case above, the
  // four models share the CTe_ sections.
  return "CTe_" + autoridade + "_" + ambiente;
}

// Covers 4 models, 27 states and 2 environments, 216 combinations in all, each set on the same
// component before it is asked.
TEST_F(ZUReCTeTest, CadaModeloEstadoEAmbienteChegaASecaoQueOAtende) {
  const TZUReIniFile tabela = TabelaEmbutida();
  static const struct {
    TModeloCTe modelo;
    const char* prefixo;
  } kModelos[] = {{TModeloCTe::moCTe, "CTe"},
                  {TModeloCTe::moCTeOS, "CTeOS"},
                  {TModeloCTe::moGTVe, "GTVe"},
                  {TModeloCTe::moCTeSimp, "CTeSimp"}};
  for (const auto& m : kModelos)
    for (const char* uf : kUFs)
      for (TZUReTipoAmbiente amb : {TZUReTipoAmbiente::taProducao, TZUReTipoAmbiente::taHomologacao}) {
        const char letra = amb == TZUReTipoAmbiente::taProducao ? 'P' : 'H';
        SCOPED_TRACE(std::string(m.prefixo) + "_" + uf + "_" + letra);
        Conf().Geral().SetModeloDF(m.modelo);
        Conf().WebServices().SetUF(uf);
        Conf().WebServices().SetAmbiente(amb);
        // Both are output arguments, declared anew in each round so that an answer left from the
        // previous combination cannot pass for this one.
        double versao = 0;
        std::string url;
        FCTe->LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url);
        const std::string esperada = tabela.ReadString(SecaoFinal(m.prefixo, uf, letra), "CTeStatusServico_4.00");
        // Without this check a section or key absent from the table could match an equally empty
        // answer. Being an ASSERT, it ends the whole test at the first such gap.
        ASSERT_FALSE(esperada.empty());
        EXPECT_EQ(url, esperada);
        EXPECT_EQ(versao, 4.0);
        EXPECT_EQ(FCTe->LerVersaoDeParams(TLayOutCTe::LayCTeStatusServico), "4.00");
      }
}

TEST_F(ZUReCTeTest, AContingenciaEscolheAAutoridadeVirtual) {
  // Under teDPEC the state decides: SP, PE, MS and MT go to SVC-RS, while MG, RS and AC go to
  // SVC-SP. The SVC emission types name their authority whatever the state, and teNormal and
  // teFSDA keep the state itself.
  static const struct {
    TZUReTipoEmissao emissao;
    const char* uf;
    const char* autoridade;
  } kCasos[] = {
      {TZUReTipoEmissao::teDPEC, "SP", "SVC-RS"}, {TZUReTipoEmissao::teDPEC, "PE", "SVC-RS"},
      {TZUReTipoEmissao::teDPEC, "MS", "SVC-RS"}, {TZUReTipoEmissao::teDPEC, "MT", "SVC-RS"},
      {TZUReTipoEmissao::teDPEC, "MG", "SVC-SP"}, {TZUReTipoEmissao::teDPEC, "RS", "SVC-SP"},
      {TZUReTipoEmissao::teDPEC, "AC", "SVC-SP"}, {TZUReTipoEmissao::teSVCSP, "SP", "SVC-SP"},
      {TZUReTipoEmissao::teSVCRS, "MG", "SVC-RS"}, {TZUReTipoEmissao::teSVCAN, "MG", "SVC-AN"},
      {TZUReTipoEmissao::teNormal, "MG", "MG"},   {TZUReTipoEmissao::teFSDA, "BA", "BA"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(std::string(c.uf) + " " + c.autoridade);
    // The state is set first because UFCodigo() is read from the same settings on the next line
    // and has to belong to this state.
    Conf().WebServices().SetUF(c.uf);
    EXPECT_EQ(TZUReCTe::AutoridadeServico(c.emissao, c.uf, Conf().WebServices().UFCodigo()), c.autoridade);
  }
  EXPECT_EQ(TZUReCTe::AutoridadeServico(TZUReTipoEmissao::teDPEC, "", 99), "");

  // In EPEC a São Paulo issuer is served through SVC-RS, a Minas one through SVC-SP.
  const TZUReIniFile tabela = TabelaEmbutida();
  Conf().Geral().SetFormaEmissao(TZUReTipoEmissao::teDPEC);
  Conf().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  // The authority's name and its section differ: SVC-RS is looked up under CTe_SVRS_P and SVC-SP
  // under CTe_SVSP_P.
  for (const auto& [uf, secao] : {std::pair{"SP", "CTe_SVRS_P"}, std::pair{"MG", "CTe_SVSP_P"}}) {
    SCOPED_TRACE(uf);
    Conf().WebServices().SetUF(uf);
    double versao = 0;
    std::string url;
    FCTe->LerServicoDeParams(TLayOutCTe::LayCTeRecepcaoSinc, versao, url);
    EXPECT_EQ(url, tabela.ReadString(secao, "CTeRecepcaoSinc_4.00"));
  }
  // AutoridadeServico does name an authority for this emission type, SVC-AN, but the address
  // lookup for it must fail with an exception. The state is still MG from the loop above.
  Conf().Geral().SetFormaEmissao(TZUReTipoEmissao::teSVCAN);
  double versao = 0;
  std::string url;
  EXPECT_THROW(FCTe->LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url), EZUReDFeException);
}

TEST_F(ZUReCTeTest, UmEnderecoQueATabelaNaoTemFalhaComAMensagemDaBase) {
  Conf().WebServices().SetUF("SP");
  Conf().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  double versao = 0;
  std::string url;
  try {
    // The message checked below quotes the service's name in the table and the section already
    // resolved from state and environment, which is what a user needs to find the gap.
    FCTe->LerServicoDeParams(TLayOutCTe::LayCTeEventoAN, versao, url);
    FAIL() << "sem exceção: " << url;
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(),
                 "URL para o serviço \"RecepcaoEventoAN\" não encontrada na sessão \"CTe_SP_P\" no arquivo "
                 "\"ZUReCTeServicos\"");
  }
  EXPECT_THROW(FCTe->GetURLConsulta(35, TZUReTipoAmbiente::taProducao), EZUReDFeException);
}

// ---------------------------------------------------------------------------------------------
// QR code

std::string DecodificarURL(const std::string& s) {
  // Turns each %XX into its byte and copies the rest, so "%2B" becomes "+". A "+" stays a plus and
  // is not read as a blank. A percent sign without two characters after it is copied as it stands;
  // two characters that do not start a hexadecimal number make std::stoi throw.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      // Skips the two hexadecimal digits; the loop's own increment steps past the percent sign.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

TEST_F(ZUReCTeTest, OQRCodeEmEmissaoNormalLevaChaveEAmbiente) {
  const TZUReIniFile tabela = TabelaEmbutida();
  const std::string base = tabela.ReadString("CTe_SP_H", "URL-QRCode");
  // The expected links below add the question mark themselves, which is right only while the base
  // address has none.
  ASSERT_EQ(base.find('?'), std::string::npos);
  Conf().Geral().SetModeloDF(TModeloCTe::moGTVe);  // every model reads the CT-e sections
  EXPECT_EQ(FCTe->GetURLQRCode(35, TZUReTipoAmbiente::taHomologacao, TZUReTipoEmissao::teNormal,
                               "CTe" + std::string(kChaveCertificado)),
            base + "?chCTe=" + kChaveCertificado + "&tpAmb=2");

  // This overload takes everything from the document: cUF 31 selects the MG section and taProducao
  // gives tpAmb=1. teContingencia adds no sign parameter, unlike the two emission types tested
  // further down, and no certificate is loaded here.
  TCTe cte;
  cte.infCTe.Id = "CTe" + std::string(kChaveCertificado);
  cte.ide.cUF = 31;
  cte.ide.tpAmb = TZUReTipoAmbiente::taProducao;
  cte.ide.tpEmis = TZUReTipoEmissao::teContingencia;
  EXPECT_EQ(FCTe->GetURLQRCode(cte),
            tabela.ReadString("CTe_MG_P", "URL-QRCode") + "?chCTe=" + kChaveCertificado + "&tpAmb=1");
}

TEST_F(ZUReCTeTest, UmEnderecoBaseComInterrogacaoNaoGanhaOutra) {
  // A table on disk takes the place of the embedded one, with a base address that already carries
  // a query and ends in "&". The parameters must follow directly, without another "?" or "&".
  const std::string arquivo = FPasta.Path("tabela.ini");
  tarvo::teste::WriteTestFile(arquivo, "[CTe_PR_P]\nURL-QRCode=https://qr.example/cte?p=1&\n");
  Conf().Arquivos().SetIniServicos(arquivo);
  // The key goes in without the "CTe" prefix here and with it in the test above; chCTe carries the
  // bare digits in both cases.
  EXPECT_EQ(FCTe->GetURLQRCode(41, TZUReTipoAmbiente::taProducao, TZUReTipoEmissao::teNormal, kChaveCertificado),
            std::string("https://qr.example/cte?p=1&chCTe=") + kChaveCertificado + "&tpAmb=1");
}

// The sign parameter is the key's digits signed with the certificate; it must survive the URL
// (a "+" of Base64 would be read as a blank) and verify with the certificate's public key.
TEST_F(ZUReCTeTest, OSignDoQRCodeEmContingenciaVerificaComACertidaoPublica) {
  CarregarCertificado(*FCTe);
  for (TZUReTipoEmissao emissao : {TZUReTipoEmissao::teDPEC, TZUReTipoEmissao::teFSDA}) {
    const std::string url =
        FCTe->GetURLQRCode(35, TZUReTipoAmbiente::taHomologacao, emissao, "CTe" + std::string(kChaveCertificado));
    const std::size_t p = url.find("&sign=");
    ASSERT_NE(p, std::string::npos) << url;
    // Cuts out what stands between "?" and "&sign=": the signature is appended last and the
    // ordinary parameters stay as in normal emission.
    EXPECT_EQ(url.substr(0, p).substr(url.find('?') + 1), std::string("chCTe=") + kChaveCertificado + "&tpAmb=2");
    // Six is the length of "&sign=", so the rest of the link is the encoded signature alone.
    const std::string sign = url.substr(p + 6);
    EXPECT_EQ(sign.find_first_of("+/= "), std::string::npos) << sign;

    // The signature covers the key's digits alone, so this file must hold neither the "CTe" prefix
    // nor a line break, or the verification would fail.
    tarvo::teste::WriteTestFile(FPasta.Path("dados.txt"), kChaveCertificado);
    tarvo::teste::WriteTestFile(FPasta.Path("sign.b64"), DecodificarURL(sign) + "\n");
    std::string saida;
    // The preparing commands are ASSERTs because the verification reads the files they write;
    // going on without them would only report a misleading second failure.
    ASSERT_EQ(Executar("openssl base64 -d -A -in '" + FPasta.Path("sign.b64") + "' -out '" + FPasta.Path("sign.bin") +
                       "'", &saida), 0) << saida;
    // Takes the certificate without its private key and extracts the public key, so the check uses
    // only what an outside verifier would have.
    ASSERT_EQ(Executar("openssl pkcs12 -in '" + tarvo::teste::SharedPath(kPfx) + "' -passin pass:" + kSenhaPfx +
                       " -nokeys -clcerts | openssl x509 -pubkey -noout > '" + FPasta.Path("pub.pem") + "'",
                       &saida), 0) << saida;
    EXPECT_EQ(Executar("openssl dgst -sha1 -verify '" + FPasta.Path("pub.pem") + "' -signature '" +
                       FPasta.Path("sign.bin") + "' '" + FPasta.Path("dados.txt") + "'", &saida), 0) << saida;
    EXPECT_NE(saida.find("Verified OK"), std::string::npos) << saida;
  }
}

// ---------------------------------------------------------------------------------------------
// Schemas

TEST_F(ZUReCTeTest, OSchemaDeUmaMensagemVemDoConteudo) {
  // With the same model, moCTe, the answer still changes with the content: a document, a voiding
  // request, an event or schErro. The fragments are left unclosed, so a whole document is not
  // required. The blanks around 110111 must not matter, and the event types 110190 and 310610 are
  // refused.
  static const struct {
    TModeloCTe modelo;
    const char* xml;
    TSchemaCTe schema;
  } kCasos[] = {
      {TModeloCTe::moCTe, "<CTe><infCte Id=\"x\">", TSchemaCTe::schCTe},
      {TModeloCTe::moCTeOS, "<CTeOS><infCte>", TSchemaCTe::schCTeOS},
      {TModeloCTe::moGTVe, "<GTVe><infCte>", TSchemaCTe::schGTVe},
      {TModeloCTe::moCTeSimp, "<CTeSimp><infCte>", TSchemaCTe::schCTeSimp},
      {TModeloCTe::moCTe, "<inutCTe><infInut>", TSchemaCTe::schInutCTe},
      {TModeloCTe::moCTe, "<eventoCTe><infEvento><tpEvento> 110111 </tpEvento>", TSchemaCTe::schEventoCTe},
      {TModeloCTe::moCTe, "<eventoCTe><infEvento><tpEvento>610111</tpEvento>", TSchemaCTe::schEventoCTe},
      {TModeloCTe::moCTe, "<eventoCTe><infEvento><tpEvento>110190</tpEvento>", TSchemaCTe::schErro},
      {TModeloCTe::moCTe, "<eventoCTe><infEvento><tpEvento>310610</tpEvento>", TSchemaCTe::schErro},
      {TModeloCTe::moCTe, "<consSitCTe/>", TSchemaCTe::schErro},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.xml);
    Conf().Geral().SetModeloDF(c.modelo);
    EXPECT_EQ(FCTe->IdentificaSchema(c.xml), c.schema);
  }
  // The same event type is accepted above inside eventoCTe by IdentificaSchema, yet this function
  // gives schErro for the bare group, so the two calls are not interchangeable.
  EXPECT_EQ(TZUReCTe::IdentificaSchemaEvento("<infEvento><tpEvento>110111</tpEvento>"), TSchemaCTe::schErro);
}

TEST_F(ZUReCTeTest, OSchemaDoModalVemDoGrupoInfModal) {
  static const struct {
    const char* grupo;
    TSchemaCTe schema;
  } kCasos[] = {
      {"<rodo>", TSchemaCTe::schcteModalRodoviario},     {"<rodoOS>", TSchemaCTe::schcteModalRodoviarioOS},
      {"<aereo>", TSchemaCTe::schcteModalAereo},         {"<aquav>", TSchemaCTe::schcteModalAquaviario},
      {"<duto>", TSchemaCTe::schcteModalDutoviario},     {"<ferrov>", TSchemaCTe::schcteModalFerroviario},
      {"<multimodal>", TSchemaCTe::schcteMultiModal},    {"<outro>", TSchemaCTe::schErro},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.grupo);
    // The closing tag deliberately fits no group: the opening tag alone must decide. It has to be
    // matched whole, since "rodo" is also the beginning of "rodoOS".
    const std::string xml = std::string("<CTe><infModal versaoModal=\"4.00\">") + c.grupo + "</x></infModal>";
    EXPECT_EQ(TZUReCTe::IdentificaSchemaModal(xml), c.schema);
  }
  // A modal group outside infModal does not count.
  EXPECT_EQ(TZUReCTe::IdentificaSchemaModal("<rodo></rodo><infModal></infModal>"), TSchemaCTe::schErro);
}

TEST_F(ZUReCTeTest, OsNomesDosArquivosDeSchema) {
  // The path ends in a slash because the expected file names are joined directly to it.
  const std::string pasta = tarvo::teste::SharedPath("schemas/cte/PL_CTe_400/");
  Conf().Arquivos().SetPathSchemas(pasta);
  EXPECT_EQ(FCTe->GerarNomeArqSchemaModal("<infModal versaoModal=\"4.00\"><rodo><RNTRC>1</RNTRC></rodo></infModal>", 4,
                                          pasta),
            pasta + "cteModalRodoviario_v4.00.xsd");
  EXPECT_EQ(FCTe->GerarNomeArqSchemaModal("<infModal><rodo></rodo></infModal>", 0, pasta), "");
  // Built without looking for the file.
  EXPECT_EQ(FCTe->GerarNomeArqSchemaEvento(TSchemaCTe::schevIECTe, 3, pasta), pasta + "evIECTe_v3.00.xsd");
  // The Simples Nacional's taxation events number their detail schemas apart from the layout.
  EXPECT_EQ(FCTe->GerarNomeArqSchemaEvento(TSchemaCTe::schevVincPgto, 4, pasta), pasta + "evVincPgto_v4.00.xsd");
  EXPECT_EQ(FCTe->GerarNomeArqSchemaEvento(TSchemaCTe::schevTributacaoSN, 4, pasta), pasta + "evTributacaoSN_v1.00.xsd");
  EXPECT_EQ(FCTe->GerarNomeArqSchemaEvento(TSchemaCTe::schevCancTributacaoSN, 4, pasta),
            pasta + "evCancTributacaoSN_v1.00.xsd");
  EXPECT_EQ(FCTe->GerarNomeArqSchema(TLayOutCTe::LayCTeConsulta, 4, pasta), pasta + "consSitCTe_v4.00.xsd");
  // The highest version not above the one asked.
  EXPECT_EQ(FCTe->GerarNomeArqSchema(TLayOutCTe::LayCTeRecepcaoOS, 4.5, pasta), pasta + "cteOS_v4.00.xsd");
  EXPECT_EQ(FCTe->GerarNomeArqSchema(TLayOutCTe::LayCTeURLQRCode, 4, pasta), "");
  // A message without a document of its own takes the package of the day, found beside the
  // package folder the setting names.
  const std::string hoje = FCTe->PastaDoPacote(FCTe->LeiauteDeHoje());
  // If the day's package were the configured folder, the checks below could not tell which of the
  // two had been used.
  EXPECT_NE(hoje, pasta);
  EXPECT_EQ(FCTe->PastaDosSchemas(), hoje);
  EXPECT_EQ(FCTe->GerarNomeArqSchema(TLayOutCTe::LayCTeConsulta, 4), hoje + "consSitCTe_v4.00.xsd");
  EXPECT_EQ(FCTe->GerarNomeArqSchemaEvento(TSchemaCTe::schevIECTe, 4), hoje + "evIECTe_v4.00.xsd");
  EXPECT_EQ(FCTe->NomeServicoToNomeSchema("CTeRecepcaoSinc"), "CTe");
  EXPECT_EQ(FCTe->NomeServicoToNomeSchema("URL-QRCode"), "");
}

// ---------------------------------------------------------------------------------------------
// Contingency data code

// The check digit as the layout defines it: the weights written out, position by position.
int DigitoEsperado(const std::string& codigo35) {
  // Read from the right, the weights run from 2 to 9 and start again, which leaves 4, 3, 2 for the
  // first three positions.
  static const std::string kPesos = "43298765432987654329876543298765432";
  int soma = 0;
  // Only the first 35 characters are read, so the full 36-character code may be passed; a shorter
  // text would be read past its end. For the unadjusted document below, the sum is 348, the
  // remainder 7 and the digit 4.
  for (std::size_t i = 0; i < 35; ++i) soma += (codigo35[i] - '0') * (kPesos[i] - '0');
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
  // Remainder 2 gives 9.
  return resto <= 1 ? 0 : 11 - resto;
}

TCTe CTeDeContingencia() {
  TCTe cte;
  cte.ide.modelo = 57;
  cte.ide.tpEmis = TZUReTipoEmissao::teFSDA;
  // Half an hour before midnight, so a shift to another time zone could move the date to the 8th;
  // the code must carry day 07.
  cte.ide.dhEmi = EncodeDateTime(2025, 9, 7, 23, 30, 0);
  cte.ide.toma03.Toma = TcteTomador::tmRemetente;
  cte.rem.CNPJCPF = "06157250000116";
  cte.rem.enderReme.cMun = 3550308;
  cte.rem.enderReme.UF = "SP";
  cte.vPrest.vTPrest = Currency::FromRaw(12345000);  // 1234.50
  return cte;
}

TEST_F(ZUReCTeTest, OCodigoDeContingenciaSegueOLeiauteEmQualquerFuso) {
  // Each case starts from a fresh document and changes only what its function sets. Positions 1-2
  // are the state, 3 the emission digit and 4-17 the taker's number. That digit is 5 for teFSDA, 2
  // for both teDPEC and teContingencia, and 0 for teNormal.
  struct TCaso {
    const char* nome;
    void (*ajustar)(TCTe&);
    const char* inicio;  // positions 1-17: state, emission, taker's CNPJ/CPF
    const char* icms;    // positions 32-33
  };
  static const TCaso kCasos[] = {
      {"remetente em SP, FS-DA", [](TCTe&) {}, "35506157250000116", "22"},
      {"tomador no exterior",
       [](TCTe& c) {
         // A taker abroad gets state 99 and fourteen zeros, although the document still holds the
         // sender's CNPJ.
         c.rem.enderReme.UF = "EX";
         c.rem.enderReme.cMun = 9999999;
       },
       "99500000000000000", "22"},
      {"CPF do destinatario, EPEC",
       [](TCTe& c) {
         // The eleven digits of a CPF are filled with three zeros on the left to the fourteen
         // positions; the state, 43, comes from the recipient's municipality code.
         c.ide.tpEmis = TZUReTipoEmissao::teDPEC;
         c.ide.toma03.Toma = TcteTomador::tmDestinatario;
         c.dest.CNPJCPF = "90483926086";
         c.dest.enderDest.cMun = 4314902;
       },
       "43200090483926086", "22"},
      {"ICMS de outra UF",
       [](TCTe& c) {
         // In the ICMS pair, 1 means an amount is present and 2 that it is not: the first digit
         // stands for the normal ICMS, the second for that of another state. Here only the second
         // is filled, hence 21.
         c.ide.tpEmis = TZUReTipoEmissao::teNormal;
         c.imp.ICMS.ICMSOutraUF.vICMSOutraUF = Currency::FromRaw(10000);
       },
       "35006157250000116", "21"},
      {"ICMS normal, tomador toma4",
       [](TCTe& c) {
         // toma03 still names the sender, but a filled toma4 takes precedence. Its number is used
         // without the surrounding blanks, and its municipality gives state 31.
         c.ide.tpEmis = TZUReTipoEmissao::teContingencia;
         c.imp.ICMS.ICMS00.vICMS = Currency::FromRaw(10000);
         c.ide.toma4.CNPJCPF = " 11222333000181 ";
         c.ide.toma4.enderToma.cMun = 3106200;
       },
       "31211222333000181", "12"},
      {"CT-e OS",
       [](TCTe& c) {
         // For model 67 the taker comes from the document's own toma group, not from the sender,
         // which is still filled in.
         c.ide.modelo = 67;
         c.toma.CNPJCPF = "11222333000181";
         c.toma.enderToma.cMun = 5300108;
       },
       "53511222333000181", "22"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    TCTe cte = CTeDeContingencia();
    c.ajustar(cte);
    const std::string codigo = FCTe->GerarChaveContingencia(cte);
    // Stops before the substr calls and the index 35 below, which need the full length.
    ASSERT_EQ(codigo.size(), 36u) << codigo;
    EXPECT_EQ(codigo.substr(0, 17), c.inicio);
    // The service total in cents, filled with zeros to fourteen digits: 1234.50 becomes 123450.
    EXPECT_EQ(codigo.substr(17, 14), "00000000123450");
    EXPECT_EQ(codigo.substr(31, 2), c.icms);
    EXPECT_EQ(codigo.substr(33, 2), "07");
    EXPECT_EQ(codigo[35] - '0', DigitoEsperado(codigo)) << codigo;
  }
}

// Values chosen so that the weighted sum leaves each remainder that the rule treats apart.
TEST_F(ZUReCTeTest, ODigitoDoCodigoDeContingenciaNosRestosLimite) {
  std::set<int> restos;
  TCTe cte = CTeDeContingencia();
  // Each step adds one cent, and the last digit of the amount has weight 6, so the remainder moves
  // until all eleven have been seen. From 1234.50, with remainder 7, it reaches 2 at 1234.51, 0 at
  // 1234.58 and 1 at 1234.67, where the loop stops.
  for (int centavos = 0; centavos < 40 && restos.size() < 11; ++centavos) {
    cte.vPrest.vTPrest = Currency::FromRaw(12345000 + centavos * 100);
    const std::string codigo = FCTe->GerarChaveContingencia(cte);
    ASSERT_EQ(codigo.size(), 36u);
    static const std::string kPesos = "43298765432987654329876543298765432";
    int soma = 0;
    for (std::size_t i = 0; i < 35; ++i) soma += (codigo[i] - '0') * (kPesos[i] - '0');
    restos.insert(soma % 11);
    EXPECT_EQ(codigo[35] - '0', DigitoEsperado(codigo)) << codigo;
    if (soma % 11 <= 1) {
      EXPECT_EQ(codigo[35], '0') << codigo;
    } else if (soma % 11 == 2) {
      EXPECT_EQ(codigo[35], '9') << codigo;
    }
  }
  // Makes sure the special remainders really occurred; otherwise the conditional checks in the
  // loop could pass without having run.
  EXPECT_TRUE(restos.count(0) && restos.count(1) && restos.count(2));
}

TEST_F(ZUReCTeTest, UmTomadorQueOCodigoNaoComportaERecusado) {
  // Each case spoils one field of a document that is otherwise accepted. The code has room for
  // digits only and needs a state, so these takers must raise an exception instead of being filled
  // with zeros like the one abroad.
  static const struct {
    const char* nome;
    void (*ajustar)(TCTe&);
  } kCasos[] = {
      {"outro tomador sem toma4", [](TCTe& c) { c.ide.toma03.Toma = TcteTomador::tmOutros; }},
      {"CNPJ com letras", [](TCTe& c) { c.rem.CNPJCPF = "12ABC34501DE35"; }},
      {"CNPJ vazio", [](TCTe& c) { c.rem.CNPJCPF = ""; }},
      {"sem municipio", [](TCTe& c) { c.rem.enderReme.cMun = 0; }},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    TCTe cte = CTeDeContingencia();
    c.ajustar(cte);
    EXPECT_THROW(FCTe->GerarChaveContingencia(cte), EZUReDFeException);
  }
}

}  // namespace
}  // namespace tarvo::cte::teste
