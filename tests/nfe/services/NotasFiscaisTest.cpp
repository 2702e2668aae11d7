#include "nfe/services/NotasFiscais.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReMail.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RegrasNegocioNFe.h"
#include "nfe/services/ZUReDFeDANFeReport.h"
#include "support/StandInServer.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using tarvo::teste::TTempFolder;

namespace {

bool Contem(const std::string& s, const std::string& parte) { return s.find(parte) != std::string::npos; }

class TDANFEPdf : public TZUReDFeDANFeReport {
public:
  std::string Classe = "TZUReDFeDANFeReport";
  std::string Pasta;
  std::vector<int> Indices;
  std::string ClassName() const override { return Classe; }
  void ImprimirDANFEPDF(const TNFe* n) override {
    Indices.push_back(IndiceNota());
    SetArquivoPDF(Pasta + "/" + (n ? std::to_string(n->Ide.nNF) : std::string("todas")) + ".pdf");
    tarvo::teste::WriteTestFile(ArquivoPDF(), "%PDF-1.4");
  }
  void ImprimirDANFEPDF(std::string& s, const TNFe*) override { s = "%PDF-1.4 bytes"; }
};

class TMailRegistro : public TZUReMail {
public:
  std::vector<std::string> Arquivos, Anexos;
  void Clear() override {}
  void AddAddress(const std::string&, const std::string&) override {}
  void SetSubject(const std::string&) override {}
  void SetBody(const std::vector<std::string>&) override {}
  void SetAltBody(const std::vector<std::string>&) override {}
  void ClearAttachments() override {}
  void AddAttachment(const std::string& dados, const std::string& nome) override { Anexos.push_back(nome + ":" + dados); }
  void AddAttachmentFile(const std::string& c) override { Arquivos.push_back(c); }
  void AddCC(const std::string&, const std::string&) override {}
  void AddBCC(const std::string&, const std::string&) override {}
  void AddReplyTo(const std::string&, const std::string&) override {}
  void Send() override {}
};

class NotasFiscaisTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDFe = NovoComponente(FPasta);
    CarregarCertificado(*FDFe);
    auto& c = FDFe->Configuracoes();
    c.WebServices().SetUF("SP");
    c.WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
    c.Geral().SetIdCSC("1");
    c.Geral().SetCSC("CSC0123456789CSC0123456789ABCDEF");
  }

  NotaFiscal& NovaNota(int modelo = 55, int itens = 1) {
    NotaFiscal& n = *Notas().Add();
    PreencherNota(n.NFe(), modelo, itens);
    return n;
  }
  TNotasFiscais& Notas() { return FDFe->NotasFiscais(); }
  std::string NFeDe(const std::string& xml) {
    return ExtrairElementoComNameSpace(xml, "NFe", "http://www.portalfiscal.inf.br/nfe");
  }

  TTempFolder FPasta;
  std::unique_ptr<TRAVuZEv> FDFe;
};

TEST_F(NotasFiscaisTest, NovaNotaTomaOsPadroesDaConfiguracao) {
  auto& c = FDFe->Configuracoes();
  c.Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  c.Geral().SetVersaoDF(TdfeVersaoDF::ve310);
  c.Geral().SetFormaEmissao(TZUReTipoEmissao::teOffLine);
  c.WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  TDANFEPdf danfe;
  danfe.SetTipoDANFE(TZUReTipoImpressao::tiNFCe);
  FDFe->SetDANFE(&danfe);

  const TNFe& n = Notas().Add()->NFe();
  EXPECT_EQ(n.Ide.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(n.Ide.verProc, "RAVuZEv");
  EXPECT_EQ(n.Ide.modelo, 65);
  EXPECT_DOUBLE_EQ(n.infNFe.Versao, 3.1);
  EXPECT_EQ(n.Ide.tpAmb, TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(n.Ide.tpEmis, TZUReTipoEmissao::teOffLine);
  EXPECT_EQ(n.Ide.tpImp, TZUReTipoImpressao::tiNFCe);
  EXPECT_EQ(n.Emit.EnderEmit.nro, "SEM NUMERO");
  EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(n.Dest.EnderDest.xPais, "BRASIL");
  FDFe->SetDANFE(nullptr);

  TZUReDFe outro;
  try {
    TNotasFiscais notas(&outro);
    ADD_FAILURE();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "AOwner deve ser do tipo TRAVuZEv");
  }
}

TEST_F(NotasFiscaisTest, InsertPoeNaPosicao) {
  Notas().Add()->NFe().Ide.nNF = 1;
  Notas().Add()->NFe().Ide.nNF = 3;
  Notas().Insert(1)->NFe().Ide.nNF = 2;
  Notas().Insert(3)->NFe().Ide.nNF = 4;
  ASSERT_EQ(Notas().Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Notas().Items(i)->NFe().Ide.nNF, i + 1);
  EXPECT_THROW(Notas().Insert(9), EListError);
  EXPECT_EQ(Notas().GetNamePath(), "NotaFiscal");
}

// Signed with the test certificate: xmlsec1 verifies it, xmllint and the component validate
// the NFe element, and the note is saved in its dated folder.
TEST_F(NotasFiscaisTest, NFeAssinadaVerificaEValida) {
  NotaFiscal& n = NovaNota(55, 3);
  n.Assinar();
  const std::string xml = n.XMLAssinado();
  EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", xml));
  EXPECT_EQ(n.XMLOriginal(), xml);
  EXPECT_EQ(n.NumID().size(), 44u);
  EXPECT_EQ(n.NFe().signature.URI, "#NFe" + n.NumID());
  EXPECT_FALSE(n.NFe().signature.DigestValue.empty());
  EXPECT_FALSE(n.NFe().signature.X509Certificate.empty());

  std::string saida;
  EXPECT_EQ(VerificarComXmlsec(FPasta, xml, &saida), 0) << saida;
  EXPECT_EQ(ValidarComXmllint(FPasta, NFeDe(xml), "nfe_v4.00.xsd", &saida), 0) << saida;
  EXPECT_NO_THROW(n.Validar()) << n.ErroValidacaoCompleto();
  EXPECT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao();

  const std::string arquivo = n.CalcularNomeArquivoCompleto();
  EXPECT_TRUE(EndsStr("/" + n.NumID() + "-nfe.xml", arquivo)) << arquivo;
  EXPECT_EQ(tarvo::teste::ReadTestFile(arquivo), xml);
}

// The NFC-e gets its QR code and consultation address after the signature and still verifies.
TEST_F(NotasFiscaisTest, NFCeAssinadaLevaQRCodeEContinuaValida) {
  NotaFiscal& n = NovaNota(65, 2);
  const std::string xml = n.XMLAssinado();  // signs on the spot
  ASSERT_FALSE(n.NFe().infNFeSupl.qrCode.empty());
  EXPECT_TRUE(Contem(xml, "<qrCode>"));
  EXPECT_TRUE(Contem(xml, "<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica</urlChave>"));
  EXPECT_TRUE(Contem(n.NFe().infNFeSupl.qrCode, n.NumID() + "|2|2|1|"));
  std::string saida;
  EXPECT_EQ(VerificarComXmlsec(FPasta, xml, &saida), 0) << saida << xml;
  EXPECT_EQ(ValidarComXmllint(FPasta, NFeDe(xml), "nfe_v4.00.xsd", &saida), 0) << saida;
  EXPECT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao();
  EXPECT_NO_THROW(n.Validar()) << n.ErroValidacaoCompleto();

  // Layout 3.10 has no consultation address.
  NotaFiscal& antiga = NovaNota(65);
  antiga.NFe().infNFe.Versao = 3.1;
  antiga.Assinar();
  EXPECT_TRUE(Contem(antiga.XMLAssinado(), "<qrCode>"));
  EXPECT_FALSE(Contem(antiga.XMLAssinado(), "<urlChave>"));
  EXPECT_TRUE(Contem(antiga.NFe().infNFeSupl.qrCode, "?chNFe=" + antiga.NumID() + "&nVersao=100"));
  EXPECT_EQ(VerificarComXmlsec(FPasta, antiga.XMLAssinado(), &saida), 0) << saida;
}

TEST_F(NotasFiscaisTest, NFCeSemCSCNaoEAssinadaPelaMetade) {
  FDFe->Configuracoes().Geral().SetCSC("");
  NotaFiscal& n = NovaNota(65);
  EXPECT_THROW(n.Assinar(), ERAVuZEvException);
  EXPECT_TRUE(n.NFe().infNFeSupl.qrCode.empty());
}

// The NFC-e is issued normally or in its own off-line contingency; a note of any other mode
// (as the issuer's NF-e contingency in the settings would give it) is refused at its signing,
// with the modes it has, and nothing is signed. The NF-e keeps all of its modes.
TEST_F(NotasFiscaisTest, NFCeSoTemEmissaoNormalEContingenciaOffLine) {
  using enum TZUReTipoEmissao;
  const struct {
    int Modelo;
    TZUReTipoEmissao TpEmis;
    bool Assina;
  } casos[] = {
      {65, teNormal, true},        {65, teOffLine, true},      {65, teContingencia, false},
      {65, teSCAN, false},         {65, teDPEC, false},        {65, teFSDA, false},
      {65, teSVCAN, false},        {65, teSVCRS, false},       {65, teSVCSP, false},
      {55, teSVCRS, true},         {55, teSVCAN, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.Modelo) + " tpEmis " + TpEmisToStr(c.TpEmis));
    Notas().Clear();
    NotaFiscal& n = NovaNota(c.Modelo);
    n.NFe().Ide.tpEmis = c.TpEmis;
    if (c.Assina) {
      EXPECT_NO_THROW(n.Assinar());
      EXPECT_FALSE(n.NFe().signature.SignatureValue.empty());
      continue;
    }
    try {
      n.Assinar();
      ADD_FAILURE() << "assinada";
    } catch (const ERAVuZEvException& e) {
      EXPECT_EQ(std::string(e.what()),
                "NFC-e " + std::to_string(n.NFe().Ide.nNF) + " com tipo de emissão " + TpEmisToStr(c.TpEmis) +
                    ", que a NFC-e não tem: a NFC-e é emitida em emissão normal (1) ou em contingência off-line (9).");
    }
    EXPECT_TRUE(n.NFe().signature.SignatureValue.empty());
    EXPECT_TRUE(n.NFe().infNFeSupl.qrCode.empty());
    EXPECT_TRUE(n.XMLOriginal().empty() || !Contem(n.XMLOriginal(), "<Signature"));
  }
}

TEST_F(NotasFiscaisTest, EmitenteDeOutraEmpresaNaoEAssinado) {
  NotaFiscal& n = NovaNota();
  n.NFe().Emit.CNPJCPF = "58716523000119";
  try {
    n.Assinar();
    ADD_FAILURE();
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  }
  // A before-signing hook that changes nothing does not silence the check; the setting does.
  FDFe->SetOnAntesDeAssinar([](std::string& xml, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&) { xml += " "; });
  EXPECT_THROW(n.Assinar(), EZUReDFeException);
  EXPECT_TRUE(FDFe->Configuracoes().Geral().ValidarEmitenteCertificado());
  FDFe->Configuracoes().Geral().SetValidarEmitenteCertificado(false);
  EXPECT_NO_THROW(n.Assinar());
}

// A note whose signature holds but was made with another company's certificate (the test
// certificate of the support script, CNPJ 11222333000181) is refused with its reason.
TEST_F(NotasFiscaisTest, NotaAssinadaPorOutraEmpresaERecusada) {
  NotaFiscal& n = NovaNota();
  n.Assinar();
  ASSERT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao();

  const auto& certs = tarvo::teste::TTestCertificates::Get();
  auto& c = FDFe->Configuracoes();
  c.Certificados().SetArquivoPFX(certs.IcpPfx());
  c.Certificados().SetSenha(certs.PfxPassword);
  c.Geral().SetValidarEmitenteCertificado(false);
  n.Assinar();
  std::string saida;
  EXPECT_EQ(VerificarComXmlsec(FPasta, n.XMLAssinado(), &saida), 0) << saida;
  EXPECT_TRUE(n.VerificarAssinatura()) << "the setting off: the signature alone counts";

  c.Geral().SetValidarEmitenteCertificado(true);
  EXPECT_FALSE(n.VerificarAssinatura());
  EXPECT_TRUE(Contem(n.ErroValidacao(), "O certificado da assinatura é de outro titular (11222333000181) e não do "
                                        "emitente do documento (06157250000116)"))
      << n.ErroValidacao();
}

TEST_F(NotasFiscaisTest, AssinaturaAlteradaNaoVerifica) {
  NotaFiscal& n = NovaNota();
  n.Assinar();
  n.SetXMLAssinado(StringReplace(n.XMLAssinado(), "PRODUTO DE TESTE 1", "PRODUTO ALTERADO 1"));
  EXPECT_FALSE(n.VerificarAssinatura());
  EXPECT_TRUE(StartsStr("Falha na validação da assinatura da nota: 1234\r\n", n.ErroValidacao())) << n.ErroValidacao();

  n.SetXMLAssinado("<outro/>");
  EXPECT_FALSE(n.VerificarAssinatura());
  EXPECT_TRUE(Contem(n.ErroValidacao(), "NFe não encontrada no XML"));

  std::string erros;
  EXPECT_FALSE(Notas().VerificarAssinatura(erros));
  EXPECT_EQ(erros, n.ErroValidacao() + "\r\n");
  Notas().Clear();
  erros.clear();
  EXPECT_FALSE(Notas().VerificarAssinatura(erros));
  EXPECT_EQ(erros, "Nenhuma NFe carregada");
}

TEST_F(NotasFiscaisTest, ValidacaoMostraONumeroEOsAlertas) {
  NotaFiscal& n = NovaNota();
  n.NFe().Ide.natOp = "";
  n.GerarXML();
  ASSERT_FALSE(n.Alertas().empty());
  for (bool completo : {true, false}) {
    FDFe->Configuracoes().Geral().SetExibirErroSchema(completo);
    try {
      n.Validar();
      ADD_FAILURE();
    } catch (const ERAVuZEvException& e) {
      const std::string curto = "Falha na validação dos dados da nota: 1234\r\n" + n.Alertas();
      EXPECT_EQ(n.ErroValidacao(), curto);
      EXPECT_TRUE(StartsStr(curto + "\r\n", n.ErroValidacaoCompleto()));
      EXPECT_GT(n.ErroValidacaoCompleto().size(), curto.size() + 2);
      EXPECT_EQ(e.what(), completo ? n.ErroValidacaoCompleto() : curto);
    }
  }
  // The collection stops at the first failing note.
  NotaFiscal& boa = NovaNota();
  EXPECT_THROW(Notas().Validar(), ERAVuZEvException);
  EXPECT_TRUE(boa.XMLOriginal().empty());
}

TEST_F(NotasFiscaisTest, NomesDeArquivo) {
  NotaFiscal& n = NovaNota();
  EXPECT_THROW(
      {
        try {
          n.CalcularNomeArquivoCompleto();
        } catch (const ERAVuZEvException& e) {
          EXPECT_STREQ(e.what(), "ID Inválido. Impossível Salvar XML");
          throw;
        }
      },
      ERAVuZEvException);
  n.GerarXML();
  EXPECT_EQ(n.CalcularNomeArquivoCompleto("/outra/pasta/nota.xml", "/ignorada"), "/outra/pasta/nota.xml");
  EXPECT_EQ(n.CalcularNomeArquivoCompleto("nota.xml", " " + FPasta.Path("x") + " "), FPasta.Path("x/nota.xml"));

  auto& a = FDFe->Configuracoes().Arquivos();
  a.SetPathNFe(FPasta.Path("notas"));
  a.SetSepararPorMes(true);
  a.SetEmissaoPathNFe(true);
  n.NFe().Ide.dEmi = EncodeDateTime(2023, 7, 1, 8, 0, 0);
  EXPECT_EQ(n.CalcularNomeArquivoCompleto(), FPasta.Path("notas/202307/" + n.NumID() + "-nfe.xml"));

  // A note that takes a new key keeps its folder and takes the new default name.
  n.SetNomeArq(FPasta.Path("guardadas/velho.xml"));
  n.NFe().Ide.nNF = 99;
  n.GerarXML();
  EXPECT_EQ(n.NomeArq(), FPasta.Path("guardadas/" + n.NumID() + "-nfe.xml"));
}

TEST_F(NotasFiscaisTest, GravarArquivosEStream) {
  FDFe->Configuracoes().Arquivos().SetSalvar(false);
  NovaNota().NFe().Ide.nNF = 1;
  NovaNota().NFe().Ide.nNF = 2;
  EXPECT_TRUE(Notas().GravarXML(FPasta.Path("saida/") ));
  for (const auto& n : Notas()) {
    EXPECT_EQ(n->NomeArq(), FPasta.Path("saida/" + n->NumID() + "-nfe.xml"));
    EXPECT_EQ(tarvo::teste::ReadTestFile(n->NomeArq()), n->XMLOriginal());
  }
  std::string bytes;
  EXPECT_TRUE(Notas().Items(0)->GravarStream(bytes));
  EXPECT_EQ(bytes, Notas().Items(0)->XMLOriginal());

  EXPECT_TRUE(Notas().GravarTXT(FPasta.Path("lista.txt")));
  EXPECT_EQ(tarvo::teste::ReadTestFile(FPasta.Path("lista.txt")), "NOTA FISCAL|2\r\n");
  Notas().Clear();
  EXPECT_FALSE(Notas().GravarTXT(FPasta.Path("vazia.txt")));
}

// An authorised note loaded from outside is stored and mailed as it was signed, even when the
// load asks for the notes to be generated: written again it would no longer verify.
TEST_F(NotasFiscaisTest, NotaAutorizadaLidaEGravadaComoFoiAssinada) {
  FDFe->Configuracoes().Arquivos().SetSalvar(false);
  for (const char* arquivo : {"fixtures/outside/nfe400-hom-procNFe.xml", "fixtures/outside/nfe310-exterior-procNFe.xml"}) {
    SCOPED_TRACE(arquivo);
    Notas().Clear();
    const std::string original = tarvo::teste::ReadTestFile(SharedPath(arquivo));
    ASSERT_TRUE(Notas().LoadFromString(original, true));
    NotaFiscal& n = *Notas().Items(0);
    n.GerarXML();
    const std::string infNFe = original.substr(original.find("<infNFe"), original.find("</infNFe>") - original.find("<infNFe"));
    EXPECT_TRUE(Contem(n.XMLOriginal(), infNFe));
    EXPECT_TRUE(n.GravarXML("", FPasta.Path("guardadas")));
    const std::string gravado = tarvo::teste::ReadTestFile(n.NomeArq());
    EXPECT_EQ(gravado, n.XMLOriginal());
    std::string saida;
    EXPECT_EQ(VerificarComXmlsec(FPasta, gravado, &saida), 0) << saida;
    std::string enviado;
    n.GravarStream(enviado);
    EXPECT_EQ(enviado, gravado);
  }
}

TEST_F(NotasFiscaisTest, SalvarApenasProcessadasNaoGravaAoAssinar) {
  FDFe->Configuracoes().Arquivos().SetSalvarApenasNFeProcessadas(true);
  NotaFiscal& n = NovaNota();
  n.Assinar();
  EXPECT_FALSE(fs::exists(n.CalcularNomeArquivoCompleto()));
}

TEST_F(NotasFiscaisTest, RegrasDeNegocio) {
  // Issue times are the state's clock.
  const TDateTime agora = DataHoraAtualTimeZone(FDFe->Configuracoes().WebServices().TimeZoneConf(), "SP");
  NotaFiscal& n = NovaNota();
  n.NFe().Ide.dEmi = IncMinute(agora, -2);
  EXPECT_TRUE(n.ValidarRegrasdeNegocios()) << n.ErroRegrasdeNegocios();
  n.NFe().Ide.cUF = 43;
  n.NFe().Ide.dEmi = IncMinute(agora, 60);
  EXPECT_FALSE(n.ValidarRegrasdeNegocios());
  EXPECT_EQ(n.ErroRegrasdeNegocios(),
            "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora\r\n"
            "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
  NotaFiscal& velha = NovaNota();
  velha.NFe().Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  velha.NFe().Ide.dEmi = agora - 31;
  std::string erros;
  EXPECT_FALSE(Notas().ValidarRegrasdeNegocios(erros));
  EXPECT_TRUE(Contem(erros, "252-") && Contem(erros, "228-") && Contem(erros, "226-")) << erros;
}

TEST_F(NotasFiscaisTest, ImpressaoEEmail) {
  NotaFiscal& n = NovaNota();
  n.GerarXML();
  try {
    n.Imprimir();
    ADD_FAILURE();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "Componente DANFe não associado.");
  }
  EXPECT_THROW(Notas().Imprimir(), ERAVuZEvException);
  try {
    n.EnviarEmail("a@exemplo.com.br", "NF-e");
    ADD_FAILURE();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "Componente ZUReMail não associado");
  }

  TDANFEPdf danfe;
  danfe.Pasta = FPasta.Path("");
  FDFe->SetDANFE(&danfe);
  NovaNota();
  Notas().Items(1)->ImprimirPDF();
  danfe.Classe = "TRAVuZEvDANFEFR";
  Notas().Items(1)->ImprimirPDF();
  EXPECT_EQ(danfe.Indices, (std::vector<int>{1, 2}));
  std::string pdf = "antigo";
  EXPECT_TRUE(n.ImprimirPDF(pdf));
  EXPECT_EQ(pdf, "%PDF-1.4 bytes");

  auto mail = std::make_shared<TMailRegistro>();
  FDFe->SetMAIL(mail);
  n.EnviarEmail("a@exemplo.com.br", "NF-e", {"Segue a nota."}, true, {}, {}, {}, false);
  ASSERT_EQ(mail->Arquivos.size(), 1u);
  EXPECT_FALSE(fs::exists(mail->Arquivos[0]));  // not kept
  ASSERT_EQ(mail->Anexos.size(), 1u);
  EXPECT_EQ(mail->Anexos[0], n.NumID() + "-nfe.xml:" + n.XMLOriginal());
  n.EnviarEmail("a@exemplo.com.br", "NF-e", {}, true, {}, {}, {}, true);
  EXPECT_TRUE(fs::exists(mail->Arquivos.back()));
  FDFe->SetDANFE(nullptr);
}

// --- Loading ---------------------------------------------------------------------------------

std::string Fixture(const std::string& nome) { return tarvo::teste::ReadTestFile(SharedPath("fixtures/nfe/" + nome)); }

// The text without its XML declaration.
std::string SemDeclaracao(const std::string& xml) {
  std::size_t p = xml.find("?>");
  return xml.compare(0, 5, "<?xml") == 0 ? Trim(xml.substr(p + 2)) : xml;
}

TEST_F(NotasFiscaisTest, CarregaVariosDocumentosDeUmTexto) {
  const std::string a = SemDeclaracao(Fixture("nfe_layout4.xml"));
  const std::string b = SemDeclaracao(Fixture("nfce_com_qrcode.xml"));
  const std::string proc = SemDeclaracao(Fixture("nfe_layout4_com_prot.xml"));

  struct Caso {
    const char* Nome;
    std::string Texto;
    std::vector<std::string> Finais;
  } casos[] = {
      {"duas NFe", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + a + "\r\n" + b, {"</NFe>", "</NFe>"}},
      {"um nfeProc", proc, {"</nfeProc>"}},
      {"NFe seguida de nfeProc", a + "\n" + proc, {"</NFe>", "</nfeProc>"}},
      {"lote", "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote><indSinc>0</indSinc>" +
                   a + b + "</enviNFe>",
       {"</NFe>", "</NFe>"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Notas().Clear();
    ASSERT_TRUE(Notas().LoadFromString(c.Texto));
    ASSERT_EQ(Notas().Count(), static_cast<int>(c.Finais.size()));
    for (int i = 0; i < Notas().Count(); ++i) {
      const std::string& xml = Notas().Items(i)->XMLOriginal();
      EXPECT_TRUE(EndsStr(c.Finais[i], xml)) << xml.substr(xml.size() > 40 ? xml.size() - 40 : 0);
      EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><", xml)) << xml.substr(0, 80);
      EXPECT_EQ(Notas().Items(i)->NumID().size(), 44u);
    }
  }
  // The processed note carries its protocol; the bare ones none.
  EXPECT_FALSE(Notas().Items(0)->Confirmada());
  Notas().Clear();
  Notas().LoadFromString(proc);
  EXPECT_TRUE(Notas().Items(0)->Confirmada());
  EXPECT_EQ(Notas().Items(0)->cStat(), 100);
  EXPECT_EQ(Notas().Items(0)->NumID(), "43180906929383000163550010000000261000010301");
}

TEST_F(NotasFiscaisTest, SoDizQueCarregouQuandoAcrescentouNotas) {
  EXPECT_FALSE(Notas().LoadFromString(""));
  EXPECT_FALSE(Notas().LoadFromString("   \r\n"));
  EXPECT_FALSE(Notas().LoadFromString("<NFe><infNFe/>"));
  EXPECT_EQ(Notas().Count(), 0);
  ASSERT_TRUE(Notas().LoadFromString(Fixture("nfe_layout4.xml")));
  // Notes loaded before do not make a call that adds nothing succeed.
  EXPECT_FALSE(Notas().LoadFromString("<semNota/>"));
  std::istringstream vazio("");
  EXPECT_FALSE(Notas().LoadFromStream(vazio));
  EXPECT_EQ(Notas().Count(), 1);
}

TEST_F(NotasFiscaisTest, TextoQueNaoSeLeNaoDeixaNotaPelaMetade) {
  const std::string boa = SemDeclaracao(Fixture("nfe_layout4.xml"));
  const std::string quebrada = StringReplace(boa, "<nNF>26</nNF>", "<nNF>vinte</nNF><x>");
  EXPECT_ANY_THROW(Notas().LoadFromString(boa + "\n" + quebrada));
  EXPECT_EQ(Notas().Count(), 0);
}

// A text handed over and one copied are kept and read alike: converted to UTF-8 under its
// declaration when they are not so already. One that fails to read stays the note's text.
TEST_F(NotasFiscaisTest, TextoEntregueOuCopiadoFicaIgualNaNota) {
  const std::string corpo = SemDeclaracao(Fixture("nfe_layout4.xml"));
  const std::string latino = StringReplace(corpo, "Venda de producao", "Venda de produ\xE7\xE3o");
  const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Caso {
    const char* Nome;
    std::string Texto;
    std::string Esperado;
    bool Le;
  } casos[] = {
      {"com declaração UTF-8", declaracao + corpo, declaracao + corpo, true},
      {"sem declaração", corpo, declaracao + corpo, true},
      {"Windows-1252 declarado ISO", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latino,
       declaracao + StringReplace(corpo, "Venda de producao", "Venda de produção"), true},
      {"que não se lê", declaracao + StringReplace(corpo, "</infNFe>", ""), declaracao + StringReplace(corpo, "</infNFe>", ""),
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    for (bool entregue : {false, true}) {
      SCOPED_TRACE(entregue ? "entregue" : "copiado");
      NotaFiscal& n = *Notas().Add();
      std::string texto = c.Texto;
      const auto ler = [&] { return entregue ? n.LerXML(std::move(texto)) : n.LerXML(texto); };
      if (c.Le) {
        EXPECT_TRUE(ler());
        EXPECT_EQ(n.NFe().Ide.nNF, 26);
      } else {
        EXPECT_ANY_THROW(ler());
      }
      EXPECT_EQ(n.XMLOriginal(), c.Esperado);
    }
  }
}

TEST_F(NotasFiscaisTest, ArquivoComBOMSemDeclaracaoEUTF8) {
  std::string texto = SemDeclaracao(Fixture("nfe_layout4.xml"));
  texto = StringReplace(texto, "Venda de producao do estabelecimento", "Venda de produção do estabelecimento");
  const std::string arquivo = FPasta.Path("entrada.xml");
  tarvo::teste::WriteTestFile(arquivo, "\xEF\xBB\xBF" + texto);
  ASSERT_TRUE(Notas().LoadFromFile(arquivo));
  EXPECT_EQ(Notas().Items(0)->NFe().Ide.natOp, "Venda de produção do estabelecimento");
  EXPECT_EQ(Notas().Items(0)->NomeArq(), arquivo);
  EXPECT_THROW(Notas().LoadFromFile(FPasta.Path("nao-existe.xml")), ERAVuZEvException);

  // A stream is read from its start.
  std::istringstream s(texto);
  s.seekg(10);
  ASSERT_TRUE(Notas().LoadFromStream(s));
  EXPECT_EQ(Notas().Items(1)->NumID(), Notas().Items(0)->NumID());
  EXPECT_TRUE(Notas().Items(1)->NomeArq().empty());
}

TEST_F(NotasFiscaisTest, LerDeNovoNaoAcumulaItens) {
  ASSERT_TRUE(Notas().LoadFromString(Fixture("nfe_layout4.xml")));
  NotaFiscal& n = *Notas().Items(0);
  const int itens = n.NFe().Det.Count();
  n.SetXML(Fixture("nfe_layout4.xml"));
  EXPECT_EQ(n.NFe().Det.Count(), itens);
  EXPECT_EQ(n.NFe().pag.Count(), 1);
}

// The ERP's unsigned text: loaded, signed when its signed text is first read, valid and verified.
TEST_F(NotasFiscaisTest, NotaDoERPCarregadaAssinaNaHora) {
  NotaFiscal& origem = NovaNota(55, 10);
  const std::string erp = origem.GerarXML();
  Notas().Clear();
  ASSERT_TRUE(Notas().LoadFromString(erp, true));
  NotaFiscal& n = *Notas().Items(0);
  EXPECT_EQ(n.XMLOriginal(), erp);  // generated again from what was read: the same text
  EXPECT_TRUE(n.XMLAssinado() != erp);
  std::string saida;
  EXPECT_EQ(VerificarComXmlsec(FPasta, n.XMLAssinado(), &saida), 0) << saida;
  EXPECT_NO_THROW(n.Validar()) << n.ErroValidacaoCompleto();
  std::string erros;
  EXPECT_TRUE(Notas().VerificarAssinatura(erros)) << erros;
}

// A note read in homologation and written back says what it said: the homologation texts (the
// recipient's name, an NFC-e's first product) are the rules of its issue, applied when it is
// signed, not when it is only read or written again.
TEST_F(NotasFiscaisTest, NotaLidaEmHomologacaoGuardaSeusNomesAteSerAssinada) {
  const struct {
    int Modelo;
    const char* Homologacao;
    const char* Lido;
  } casos[] = {
      {55, "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>", "<xNome>CLIENTE REAL LTDA</xNome>"},
      {65, "<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>",
       "<xProd>PRODUTO REAL</xProd>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Modelo);
    NotaFiscal& origem = NovaNota(c.Modelo);
    ASSERT_EQ(origem.NFe().Ide.tpAmb, TZUReTipoAmbiente::taHomologacao);
    const std::string emitida = origem.GerarXML();
    ASSERT_TRUE(Contem(emitida, c.Homologacao)) << emitida;
    const std::string erp = StringReplace(emitida, c.Homologacao, c.Lido);
    Notas().Clear();
    ASSERT_TRUE(Notas().LoadFromString(erp));
    NotaFiscal& n = *Notas().Items(0);
    const std::string reescrita = n.GerarXML();
    EXPECT_TRUE(Contem(reescrita, c.Lido)) << reescrita;
    EXPECT_FALSE(Contem(reescrita, c.Homologacao));
    // Read again with the text generated at once, as the cycle loads the ERP's notes.
    Notas().Clear();
    ASSERT_TRUE(Notas().LoadFromString(erp, true));
    EXPECT_TRUE(Contem(Notas().Items(0)->XMLOriginal(), c.Lido));
    const std::string assinada = Notas().Items(0)->XMLAssinado();
    EXPECT_TRUE(Contem(assinada, c.Homologacao)) << assinada;
    std::string saida;
    EXPECT_EQ(VerificarComXmlsec(FPasta, assinada, &saida), 0) << saida;
    Notas().Clear();
  }
}

// The technical responsible's hash is a rule of the issue too: a note read with the hash of
// another code than the configured one keeps it while it is only read and written again, and
// takes the configured code's when it is signed.
TEST_F(NotasFiscaisTest, HashDoCSRTLidoFicaAteANotaSerAssinada) {
  auto& c = FDFe->Configuracoes();
  const std::string outroCodigo = "OUTROCODIGO0123456789OUTROCODIGO0123";
  const std::string codigo = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  NotaFiscal& origem = NovaNota();
  origem.NFe().infRespTec = {"11222333000181", "Fulano de Tal", "suporte@exemplo.com.br", "11999998888", 0, ""};
  c.RespTec().SetIdCSRT(1);
  c.RespTec().SetCSRT(outroCodigo);
  const std::string erp = origem.GerarXML();
  const std::string chave = origem.NFe().infNFe.ID.substr(3);
  const std::string lido = "<hashCSRT>" + CalcularHashCSRT(outroCodigo, chave) + "</hashCSRT>";
  const std::string emitido = "<hashCSRT>" + CalcularHashCSRT(codigo, chave) + "</hashCSRT>";
  ASSERT_TRUE(Contem(erp, lido)) << erp;

  c.RespTec().SetCSRT(codigo);
  Notas().Clear();
  ASSERT_TRUE(Notas().LoadFromString(erp));
  NotaFiscal& n = *Notas().Items(0);
  const std::string reescrita = n.GerarXML();
  EXPECT_TRUE(Contem(reescrita, lido)) << reescrita;
  n.Assinar();
  EXPECT_TRUE(Contem(n.XMLAssinado(), emitido)) << n.XMLAssinado();
  std::string saida;
  EXPECT_EQ(VerificarComXmlsec(FPasta, n.XMLAssinado(), &saida), 0) << saida;
  c.RespTec().SetIdCSRT(0);
  c.RespTec().SetCSRT("");
}

TEST_F(NotasFiscaisTest, NotaProcessadaDoArquivoValida) {
  ASSERT_TRUE(Notas().LoadFromString(Fixture("nfe_layout4_com_prot.xml")));
  NotaFiscal& n = *Notas().Items(0);
  EXPECT_TRUE(Contem(n.XMLAssinado(), "<Signature"));
  EXPECT_NO_THROW(n.Validar()) << n.ErroValidacaoCompleto();
}


// --- Signing the generated text ---------------------------------------------------------------

// A note whose text was generated (by GerarXML, or by a load that generates) signs that text
// when nothing changed since, and is written again from its model when something did. Each
// way a note changes between the two: the note generated first must sign what a note that
// was not generated first signs (which always writes itself from its model), and verify.
TEST_F(NotasFiscaisTest, AssinaOTextoGeradoSoQuandoNadaMudouDesde) {
  auto& geral = FDFe->Configuracoes().Geral();
  geral.SetRetirarAcentos(false);
  NotaFiscal& origem = NovaNota(55, 3);
  origem.NFe().Ide.natOp = "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS - SÃO PAULO";
  const std::string erp = origem.GerarXML();
  const std::string outraNota = [&] {
    NotaFiscal& n = NovaNota(55, 1);
    n.NFe().Ide.nNF = 99;
    return n.GerarXML();
  }();
  Notas().Clear();

  struct TCaso {
    const char* Mudanca;
    // The note, and its model as a caller holds it.
    std::function<void(NotaFiscal&, TNFe&)> Mudar;
    const char* NoTexto;  // what the signed text shows of the change
  };
  const TCaso casos[] = {
      {"nada", [](NotaFiscal&, TNFe&) {}, "<nNF>1234</nNF>"},
      {"um campo do modelo", [](NotaFiscal& n, TNFe&) { n.NFe().Ide.nNF = 4321; }, "<nNF>4321</nNF>"},
      {"um campo de um item",
       [](NotaFiscal&, TNFe& m) { m.Det.Items(2)->Prod.xProd = "PRODUTO TROCADO"; }, "PRODUTO TROCADO"},
      {"um item a mais",
       [](NotaFiscal&, TNFe& m) {
         TDetCollectionItem& novo = *m.Det.New();
         novo = *m.Det.Items(0);
         novo.Prod.nItem = 4;
       },
       "<det nItem=\"4\">"},
      {"o XMLOriginal posto pelo chamador", [&](NotaFiscal& n, TNFe&) { n.SetXMLOriginal(outraNota); },
       "<nNF>1234</nNF>"},
      {"uma opção do escritor", [&](NotaFiscal&, TNFe&) { geral.SetRetirarAcentos(true); }, "SAO PAULO</natOp>"},
      {"assinada duas vezes", [](NotaFiscal& n, TNFe&) { n.Assinar(); }, "<nNF>1234</nNF>"},
      {"assinada, mudada e assinada de novo",
       [](NotaFiscal& n, TNFe& m) {
         n.Assinar();
         m.Ide.nNF = 5678;
       },
       "<nNF>5678</nNF>"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Mudanca);
    std::string assinado[2];
    for (const bool gerarAntes : {false, true}) {
      geral.SetRetirarAcentos(false);
      Notas().Clear();
      ASSERT_TRUE(Notas().LoadFromString(erp, gerarAntes));
      NotaFiscal& n = *Notas().Items(0);
      if (gerarAntes) {
        ASSERT_EQ(n.XMLOriginal(), erp);
      }
      caso.Mudar(n, n.NFe());
      n.Assinar();
      assinado[gerarAntes] = n.XMLAssinado();
      EXPECT_EQ(n.XMLOriginal(), assinado[gerarAntes]);
    }
    EXPECT_EQ(assinado[true], assinado[false]);
    EXPECT_TRUE(Contem(assinado[true], caso.NoTexto)) << assinado[true];
    std::string saida;
    EXPECT_EQ(VerificarComXmlsec(FPasta, assinado[true], &saida), 0) << saida;
    EXPECT_NO_THROW(Notas().Items(0)->Validar()) << Notas().Items(0)->ErroValidacaoCompleto();
  }
}

// A text the ERP gave in the writer's form is signed as it stands, its tree the reader's, when
// it is the document the writer would make of what was read (the key, the homologation name and
// the CSRT hash in it or put in it); then the signed text is the one a note written again signs.
// Any other form, or a text that proves invalid once signed, is written again from its model.
// A value in a form of its own that the schema takes (an amount without its decimals) stays as
// the ERP wrote it: the text is the document. Every signed text verifies and validates, in every time zone.
TEST_F(NotasFiscaisTest, TextoLidoAssinadoComoEstaSoQuandoEOQueOEscritorFariaEmQualquerFuso) {
  auto& c = FDFe->Configuracoes();
  const std::string erp = NovaNota(55, 2).GerarXML();
  Notas().Clear();
  const std::string nome = "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>";
  const std::string inf = erp.substr(erp.find("<infNFe "), erp.find('>', erp.find("<infNFe ")) - erp.find("<infNFe ") + 1);
  const std::string id = inf.substr(inf.find("Id="), inf.find(' ', inf.find("Id=")) - inf.find("Id="));
  ASSERT_TRUE(Contem(erp, nome) && Contem(erp, "<cNF>00020240</cNF>") && Contem(erp, "<nro>2040</nro>") &&
              Contem(erp, "<ide><cUF>") && Contem(erp, "<natOp>VENDA DE MERCADORIA</natOp>") &&
              Contem(erp, "<vProd>25.00</vProd>") && inf == "<infNFe " + id + " versao=\"4.00\">")
      << erp;

  enum TDesfecho { ComoLido, IgualAoLido, Regenerado };
  struct TCaso {
    const char* Nome;
    std::string Texto;
    TDesfecho Desfecho;
    std::function<void()> Configurar = [] {};
  };
  const TCaso casos[] = {
      {"como o escritor o escreve", erp, ComoLido},
      {"nome de homologação posto no texto",
       StringReplace(erp, nome, "<xNome>CLIENTE REAL LTDA</xNome>"), ComoLido},
      {"chave que não é a dos campos", StringReplace(erp, "<cNF>00020240</cNF>", "<cNF>00020241</cNF>"), Regenerado},
      {"CSRT configurado sem o hash na nota", erp, Regenerado,
       [&c] {
         c.RespTec().SetIdCSRT(1);
         c.RespTec().SetCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
       }},
      {"brancos entre os elementos", StringReplace(erp, "<ide><cUF>", "<ide> <cUF>"), Regenerado},
      {"atributos em outra ordem", StringReplace(erp, inf, "<infNFe versao=\"4.00\" " + id + ">"), Regenerado},
      {"elemento opcional vazio", StringReplace(erp, "<nro>2040</nro>", "<nro>2040</nro><xCpl></xCpl>"), Regenerado},
      {"elemento opcional vazio fechado", StringReplace(erp, "<nro>2040</nro>", "<nro>2040</nro><xCpl/>"), Regenerado},
      {"comentário", StringReplace(erp, "<ide><cUF>", "<ide><!-- do ERP --><cUF>"), Regenerado},
      {"CDATA",
       StringReplace(erp, "<natOp>VENDA DE MERCADORIA</natOp>", "<natOp><![CDATA[VENDA DE MERCADORIA]]></natOp>"),
       Regenerado},
      {"brancos repetidos num texto",
       StringReplace(erp, "<natOp>VENDA DE MERCADORIA</natOp>", "<natOp>VENDA  DE MERCADORIA</natOp>"), Regenerado},
      {"acento que o escritor retira",
       StringReplace(erp, "<natOp>VENDA DE MERCADORIA</natOp>", "<natOp>VENDA DE MERCADORIA EM SÃO PAULO</natOp>"),
       Regenerado},
      {"elemento que o escritor não conhece, inválido depois de assinado",
       StringReplace(erp, "</natOp>", "</natOp><xObsERP>1</xObsERP>"), Regenerado},
      // The layout's decimals are those the writer writes or none: 25.0 is refused by the schema.
      {"decimal com casas que o leiaute recusa", StringReplace(erp, "<vProd>25.00</vProd>", "<vProd>25.0</vProd>"),
       Regenerado},
      {"decimal sem as casas, que o leiaute aceita", StringReplace(erp, "<vProd>25.00</vProd>", "<vProd>25</vProd>"),
       IgualAoLido},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    c.RespTec().SetIdCSRT(0);
    c.RespTec().SetCSRT("");
    caso.Configurar();
    auto assinar = [&](bool regenerar, bool& comoLido) {
      Notas().Clear();
      EXPECT_TRUE(Notas().LoadFromString(caso.Texto));
      NotaFiscal& n = *Notas().Items(0);
      // The same text set again is no longer the text read: the note is written from its model.
      if (regenerar) n.SetXMLOriginal(n.XMLOriginal());
      const TContagemAssinaturasNFe antes = ContagemAssinaturasNFe();
      n.Assinar();
      comoLido = ContagemAssinaturasNFe().ComoLidas == antes.ComoLidas + 1;
      EXPECT_NO_THROW(n.Validar()) << n.ErroValidacaoCompleto();
      std::string saida;
      EXPECT_EQ(VerificarComXmlsec(FPasta, n.XMLAssinado(), &saida), 0) << saida;
      return n.XMLAssinado();
    };
    bool comoLido = false, lidoNaRegeneracao = true;
    const std::string assinado = assinar(false, comoLido);
    const std::string regenerado = assinar(true, lidoNaRegeneracao);
    EXPECT_FALSE(lidoNaRegeneracao);
    EXPECT_EQ(comoLido, caso.Desfecho != Regenerado);
    if (caso.Desfecho == IgualAoLido) {
      // The ERP's text with its signature before the end tag, and nothing else of it changed.
      const std::string semAssinatura = assinado.substr(0, assinado.find("<Signature")) + "</NFe>";
      const std::string lido = caso.Texto.substr(0, caso.Texto.rfind('>') + 1);  // the line break after it goes
      EXPECT_EQ(SemDeclaracaoXml(semAssinatura), SemDeclaracaoXml(lido));
      EXPECT_NE(assinado, regenerado);
    } else {
      EXPECT_EQ(assinado, regenerado);
    }
  }
  c.RespTec().SetIdCSRT(0);
  c.RespTec().SetCSRT("");
}

// Every note of the fixtures, generated before it is signed, is signed into the same text with
// the same alerts as when it is signed straight from the load (or is refused the same way), in each
// time zone the tests run under.
TEST_F(NotasFiscaisTest, NotasGeradasAntesAssinamOMesmoTextoEmQualquerFuso) {
  FDFe->Configuracoes().Geral().SetValidarEmitenteCertificado(false);
  auto assinar = [&](const std::string& texto, bool gerarAntes) -> std::string {
    Notas().Clear();
    try {
      if (!Notas().LoadFromString(texto)) return "não carregou";
      NotaFiscal& n = *Notas().Items(0);
      if (gerarAntes) n.GerarXML();
      n.Assinar();
      return n.XMLAssinado() + "\nalertas:\n" + n.Alertas();
    } catch (const std::exception& e) {
      return std::string("erro: ") + e.what();
    }
  };
  for (const char* nome : {"NFe.xml", "2017nfe_antiga_v310.xml", "2017signed.xml", "2017protocoled.xml", "nfe_4.0.xml",
                           "nfe_layout4.xml", "nfe_layout4_com_prot.xml", "nfe_layout4_contingencia_sem_assinatura.xml",
                           "nfce.xml", "nfce_sem_qrcode.xml", "nfce_com_qrcode.xml", "signNFe_modelo_55.xml",
                           "signNFe_modelo_65.xml"}) {
    SCOPED_TRACE(nome);
    const std::string texto = Fixture(nome);
    const std::string direto = assinar(texto, false);
    EXPECT_EQ(assinar(texto, true), direto);
    // The NFC-e of that fixture says tpEmis 7 (SVC-RS), a mode the NFC-e does not have: refused alike.
    if (std::string(nome) == "nfce.xml")
      EXPECT_TRUE(Contem(direto, "com tipo de emissão 7, que a NFC-e não tem")) << direto.substr(0, 300);
    else
      EXPECT_TRUE(Contem(direto, "<SignatureValue>")) << direto.substr(0, 300);
  }
}


// A generation that fails leaves the note's text as it was, and that text is what validation
// reads and what signing does not take for the model's.
TEST_F(NotasFiscaisTest, GeracaoQueFalhaNaoDeixaArvoreParaValidarNemAssinar) {
  NotaFiscal& n = NovaNota(55, 2);
  const std::string texto = n.GerarXML();
  // Unsigned, the text lacks its signature and nothing else.
  auto validacao = [&n] {
    try {
      n.Validar();
      return std::string("válida");
    } catch (const ERAVuZEvException& e) {
      return std::string(e.what());
    }
  };
  const std::string antes = validacao();
  EXPECT_TRUE(Contem(antes, "Signature")) << antes;
  // A date the writer cannot write, met once the writer began its tree.
  n.NFe().Ide.dSaiEnt = 1e300;
  EXPECT_THROW(n.GerarXML(), std::exception);
  EXPECT_EQ(n.XMLOriginal(), texto);
  EXPECT_EQ(validacao(), antes);
  n.NFe().Ide.dSaiEnt = 0;
  n.Assinar();
  std::string saida;
  EXPECT_EQ(VerificarComXmlsec(FPasta, n.XMLAssinado(), &saida), 0) << saida;
  EXPECT_NO_THROW(n.Validar()) << n.ErroValidacaoCompleto();
}

}  // namespace
