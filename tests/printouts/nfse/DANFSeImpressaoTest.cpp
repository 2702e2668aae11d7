// The DANFSe on paper and as PDF: municipal and national notes laid out by the program's
// templates and read back with pdftotext, pdffonts and zbarimg; the PDF files per note, their
// names and folders; the stub and the margins.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "printouts/nfse/DANFSeTestSupport.h"
#include "printouts/VerificadoresPDF.h"

namespace tarvo::nfse::teste {

namespace {

using tarvo::teste::EmOrdem;
using tarvo::teste::Texto;

// The zone the test was started under, given back with MudarFuso(nullptr).
const char* const kFusoOriginal = std::getenv("TZ") ? strdup(std::getenv("TZ")) : nullptr;

void MudarFuso(const char* tz) {
  if (!tz) tz = kFusoOriginal;
  if (tz) setenv("TZ", tz, 1);
  else unsetenv("TZ");
  tzset();
}

class DANFSeImpressaoTest : public ::testing::Test, public TDANFSeTeste {
protected:
  std::string Pdf(const std::string& nome) { return Pasta.Path("pdf") + "/" + nome; }
  TNFSe Abrasf() { return LerAbrasf2(FixtureNFSe("abrasf2/fixtures/CompNfse-v204-cancelada.xml")); }
  TNFSe Autorizada() {
    TNFSe n = Abrasf();
    n.SituacaoNfse = TStatusNFSe::snNormal;
    n.NfseCancelamento = TConfirmacaoCancelamento();
    n.Tomador.Contato.Telefone = "2122223333";
    n.Intermediario.RazaoSocial = "Intermediaria Servicos Ltda";
    auto* it = n.Servico.ItemServico.New();
    it->Descricao = "Horas de consultoria";
    it->Quantidade = 10;
    it->ValorUnitario = 100;
    it->ValorTotal = 1000;
    it->Aliquota = 5;
    return n;
  }
  std::string Simbolos(const std::string& pdf) { return tarvo::teste::Simbolos(Pasta, pdf); }
};

TEST_F(DANFSeImpressaoTest, MunicipalNoteShowsEveryBoxAndTheQrCodeOfItsLinkUnderEveryTimeZoneFuso) {
  TNFSe n = Autorizada();
  D.Prefeitura = "Prefeitura do município de São Paulo";
  D.ImprimeCanhoto = true;
  std::string primeiro;
  for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    MudarFuso(tz);
    D.ImprimirDANFSePDF(&n);
    EXPECT_EQ(D.ArquivoPDF(), Pdf("123-nfse.pdf"));
    std::string t = Texto(D.ArquivoPDF());
    ASSERT_FALSE(t.empty());
    if (primeiro.empty()) primeiro = t;
    EXPECT_EQ(t, primeiro);
    EmOrdem(t, {"RECEBI(EMOS) DE Acme & Filhos Ltda", "DATA DE RECEBIMENTO", "Nº 0000.00000000123", "NÚMERO DA NFS-e",
                "0000.00000000123", "Prefeitura do município de São Paulo", "DATA E HORA DE EMISSÃO",
                "10/03/2026 14:05:09", "NOTA FISCAL DE SERVIÇOS ELETRÔNICA - NFS-e", "CÓDIGO DE VERIFICAÇÃO", "AB12CD34",
                "COMPETÊNCIA", "03/2026", "NÚMERO DO RPS", "0000.00000001234", "PRESTADOR DE SERVIÇOS",
                "11.222.333/0001-81", "12345", "(11)3333-4444", "Acme & Filhos Ltda", "fiscal@acme.example",
                "Av. Paulista, 1000 10 andar - Bela Vista", "01310-100", "TOMADOR DE SERVIÇOS", "123.456.789-09",
                "(21)2222-3333", "Fulano de Tal", "fulano@example.com", "Rua A, 10", "20010-000",
                "INTERMEDIÁRIO DE SERVIÇOS", "Intermediaria Servicos Ltda", "DISCRIMINAÇÃO DOS SERVIÇOS",
                "Consultoria", "Suporte", "DESCRIÇÃO DO ITEM", "Horas de consultoria", "10", "100,00", "1.000,00",
                "CÓDIGO DO SERVIÇO", "17.01", "170101", "6201500", "115061000", "RETENÇÕES DOS TRIBUTOS FEDERAIS",
                "6,50", "30,00", "15,00", "2,00", "VALOR TOTAL DO SERVIÇO = R$ 1.000,00", "TOTAL RETENÇÕES (R$)",
                "10,00", "3,00", "990,00", "5,00", "49,50", "1", "49,50", "912,00", "OUTRAS INFORMAÇÕES",
                "Consulte em", "Obrigado"});
    EXPECT_EQ(t.find("NFSe CANCELADA"), std::string::npos);
  }
  MudarFuso(nullptr);
  EXPECT_NE(Simbolos(D.ArquivoPDF()).find("QR-Code:" + n.Link + "\n"), std::string::npos) << Simbolos(D.ArquivoPDF());
  std::string fontes = tarvo::teste::FontesPDF(D.ArquivoPDF());
  EXPECT_NE(fontes.find("DejaVu"), std::string::npos) << fontes;
  EXPECT_TRUE(tarvo::teste::FontesEmbutidas(fontes)) << fontes;
  tarvo::teste::CompararComImagem(Pasta, D.ArquivoPDF(), "danfse-municipal.png");
  tarvo::teste::CompararComTexto(D.ArquivoPDF(), "danfse-municipal.txt");
}

TEST_F(DANFSeImpressaoTest, CancelledNoteCarriesTheMarkAndTheHomologationNote) {
  TNFSe n = Abrasf();
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  D.ImprimirDANFSePDF(&n);
  EmOrdem(Texto(D.ArquivoPDF()), {"NFSe CANCELADA", "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"});
}

TEST_F(DANFSeImpressaoTest, MinimalRpsWithoutNumberOrLinkPrintsWithoutQrCode) {
  TNFSe n;
  n.IdentificacaoRps.Numero = "77";
  n.IdentificacaoRps.Serie = "B";
  n.DataEmissaoRps = EncodeDate(2026, 2, 3);
  n.DataEmissao = EncodeDateTime(2026, 2, 3, 9, 15, 0);
  n.Prestador.RazaoSocial = "Prestador Minimo";
  n.Servico.Discriminacao = "Servico avulso";
  n.Servico.Valores.ValorServicos = 50;
  D.ImprimirDANFSePDF(&n);
  EXPECT_EQ(D.ArquivoPDF(), Pdf("77B-nfse.pdf"));
  const std::string t = Texto(D.ArquivoPDF());
  EmOrdem(t, {"NÚMERO DA NFS-e", "0000.00000000000", "Data do RPS", "03/02/2026", "NÚMERO DO RPS", "0000.00000000077",
              "Prestador Minimo", "Servico avulso", "VALOR TOTAL DO SERVIÇO = R$ 50,00"});
  // The stub is off, and nothing is drawn for a link the note does not have.
  EXPECT_EQ(t.find("RECEBI(EMOS)"), std::string::npos);
  EXPECT_EQ(t.find("09:15"), std::string::npos);
  EXPECT_EQ(Simbolos(D.ArquivoPDF()).find("QR-Code"), std::string::npos);
}

TEST_F(DANFSeImpressaoTest, NationalNoteFollowsTheNationalLayoutFuso) {
  C->Configuracoes().Geral().SetProvedor(TnfseProvedor::proPadraoNacional);
  TNFSe n = LerNacional(FixtureNFSe("nacional/fixtures/nfse_v1.01.xml"));
  n.Link = "https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=" + n.infNFSe.ID;
  D.FastFile = Modelo(printouts::ModeloDANFSe(TnfseProvedor::proPadraoNacional));
  std::string primeiro;
  for (const char* tz : {"UTC", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    MudarFuso(tz);
    D.ImprimirDANFSePDF(&n);
    // The national note is named by the digits of its identifier.
    EXPECT_EQ(D.ArquivoPDF(), Pdf("35503082211222333000181000000000000126030000012349-nfse.pdf"));
    std::string t = Texto(D.ArquivoPDF());
    if (primeiro.empty()) primeiro = t;
    EXPECT_EQ(t, primeiro);
    EmOrdem(t, {"DANFSe v1.0", "Documento Auxiliar da NFS-e", "Chave de Acesso da NFS-e", "Número da NFS-e",
                "35503082211222333000181000000000000126030000012349", "0000.00000000012", "Competência da NFS-e",
                "Número da DPS", "Série da DPS", "Data e Hora da emissão da DPS", "03/2026", "0000.00000000123",
                "10/03/2026 14:05:09", "EMITENTE DA NFS-e", "Prestador do Serviço", "11.222.333/0001-81",
                "(11)3333-4444", "contato@prestadora.com.br", "Prestadora de Serviços Ltda", "Avenida Paulista, 1000",
                "01310-100", "TOMADOR DO SERVIÇO", "INTERMEDIÁRIO DO SERVIÇO", "SERVIÇO PRESTADO",
                "Código de Tributação Nacional", "Descrição do Serviço", "TRIBUTAÇÃO MUNICIPAL", "Tributação do ISSQN",
                "BC ISSQN", "Alíquota Aplicada", "ISSQN Apurado", "1.000,00", "2,00%", "20,00", "TRIBUTAÇÃO FEDERAL",
                "IRRF", "VALOR TOTAL DA NFS-E", "Valor Líquido da NFS-e", "975,00", "TOTAIS APROXIMADOS DOS TRIBUTOS",
                "INFORMAÇÕES COMPLEMENTARES", "Documento emitido pelo emissor nacional"});
  }
  MudarFuso(nullptr);
  EXPECT_NE(Simbolos(D.ArquivoPDF()).find("QR-Code:" + n.Link + "\n"), std::string::npos) << Simbolos(D.ArquivoPDF());
  EXPECT_TRUE(tarvo::teste::FontesEmbutidas(tarvo::teste::FontesPDF(D.ArquivoPDF())));
  tarvo::teste::CompararComImagem(Pasta, D.ArquivoPDF(), "danfse-nacional.png");
  tarvo::teste::CompararComTexto(D.ArquivoPDF(), "danfse-nacional.txt");
}

TEST_F(DANFSeImpressaoTest, ListGivesOnePdfPerNoteNamedByItsKeyInTheNotesOwnFolder) {
  TNFSe a = Autorizada(), b = Autorizada(), c = Autorizada();
  b.Numero = "124";
  b.DataEmissao = EncodeDateTime(2026, 4, 2, 8, 0, 0);
  c.Numero = "125";
  c.SeriePrestacao = "9";
  D.NotasFiscais = {&a, &b, &c};
  D.SetNomeDocumento("todas.pdf");
  D.SetUsaSeparadorPathPDF(true);
  C->Configuracoes().Arquivos().SetEmissaoPathNFSe(true);
  C->Configuracoes().Arquivos().SetSepararPorMes(true);
  D.ImprimirDANFSePDF();
  // A given name would make the notes overwrite each other: each note keeps its own key.
  EXPECT_TRUE(std::filesystem::is_regular_file(Pdf("202603/123-nfse.pdf")));
  EXPECT_TRUE(std::filesystem::is_regular_file(Pdf("202604/124-nfse.pdf")));
  EXPECT_EQ(D.ArquivoPDF(), Pdf("202603/1259-nfse.pdf"));
  EXPECT_FALSE(std::filesystem::exists(Pdf("todas.pdf")));
  EXPECT_EQ(tarvo::teste::Paginas(D.ArquivoPDF()), 1);
  EmOrdem(Texto(Pdf("202604/124-nfse.pdf")), {"0000.00000000124"});
  EXPECT_EQ(D.FIndexImpressaoIndividual, 3);

  // One note given: one file, under the given name.
  D.ImprimirDANFSePDF(&b);
  EXPECT_EQ(D.ArquivoPDF(), Pdf("202604/todas.pdf"));

  // The whole list in one stream, the notes in list order.
  D.FIndexImpressaoIndividual = -1;
  std::string pdf;
  D.ImprimirDANFSePDF(pdf);
  const std::string arquivo = Pasta.Write("lista.pdf", pdf);
  EXPECT_EQ(tarvo::teste::Paginas(arquivo), 3);
  EmOrdem(Texto(arquivo), {"0000.00000000123", "0000.00000000124", "0000.00000000125"});
}

// The component and the print-out know each other: the component's notes print through it
// and read back the PDF it wrote; unlinking either side leaves both without the link.
TEST_F(DANFSeImpressaoTest, ComponentNotesPrintThroughTheLinkedPrintOut) {
  ASSERT_EQ(C->DANFSE(), &D);
  nfse::TNotaFiscal* nota = C->NotasFiscais().New();
  nota->NFSe() = Autorizada();
  nota->ImprimirPDF();
  EXPECT_EQ(D.ArquivoPDF(), Pdf("123-nfse.pdf"));
  EXPECT_EQ(C->DANFSE()->ArquivoPDF(), D.ArquivoPDF());
  EmOrdem(Texto(D.ArquivoPDF()), {"0000.00000000123"});
  // A print call without a note takes the component's list.
  std::filesystem::remove(D.ArquivoPDF());
  C->NotasFiscais().ImprimirPDF();
  EXPECT_TRUE(std::filesystem::is_regular_file(Pdf("123-nfse.pdf")));
  D.SetZUReNFSe(nullptr);
  EXPECT_EQ(C->DANFSE(), nullptr);
  EXPECT_THROW(nota->ImprimirPDF(), nfse::EZUReNFSeException);
}

TEST_F(DANFSeImpressaoTest, EmptyListWritesNothingAndAKeyThatIsNoFileNameIsRefused) {
  D.ImprimirDANFSePDF();
  EXPECT_EQ(D.ArquivoPDF(), "");
  EXPECT_EQ(D.PreparedReport(), nullptr);
  TNFSe n = Autorizada();
  n.Numero = "../123";
  EXPECT_THROW(D.ImprimirDANFSePDF(&n), printouts::EZUReNFSeXDANFSeFR);
  EXPECT_FALSE(std::filesystem::exists(Pasta.Path("123-nfse.pdf")));
}

TEST_F(DANFSeImpressaoTest, StubShowsOnlyWhenAskedUnlessTheProviderDrawsItsOwn) {
  TNFSe n = Autorizada();
  const struct {
    TnfseProvedor Provedor;
    bool Canhoto;
    bool Mostra;
  } casos[] = {{TnfseProvedor::proNenhum, false, false},
               {TnfseProvedor::proNenhum, true, true},
               {TnfseProvedor::proEL, false, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.Provedor) * 10 + c.Canhoto);
    C->Configuracoes().Geral().SetProvedor(c.Provedor);
    D.ImprimeCanhoto = c.Canhoto;
    std::string pdf;
    D.ImprimirDANFSePDF(pdf, &n);
    const std::string t = Texto(Pasta.Write("canhoto.pdf", pdf));
    EXPECT_EQ(t.find("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR") != std::string::npos, c.Mostra);
    EXPECT_EQ(D.Provedor, c.Provedor);
  }
}

TEST_F(DANFSeImpressaoTest, MarginsOtherThanTheDefaultsReplaceTheTemplates) {
  TNFSe n = Autorizada();
  D.NotasFiscais = {&n};
  ASSERT_NE(D.PreparedReport(), nullptr);
  EXPECT_DOUBLE_EQ(D.Relatorio().Modelo().Paginas[0].MargemDireita, 5.1);
  D.SetMargemDireita(10);
  D.SetMargemSuperior(8);
  ASSERT_NE(D.PreparedReport(), nullptr);
  EXPECT_DOUBLE_EQ(D.Relatorio().Modelo().Paginas[0].MargemDireita, 10);
  EXPECT_DOUBLE_EQ(D.Relatorio().Modelo().Paginas[0].MargemSuperior, 8);
}

}  // namespace

}  // namespace tarvo::nfse::teste
