// The DANFSe on paper and as PDF: municipal and national notes laid out by the program's
// templates and read back with pdftotext, pdffonts and zbarimg; the PDF files per note, their
// names and folders; the stub and the margins.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "printouts/nfse/DANFSeTestSupport.h"
#include "printouts/VerificadoresPDF.h"
#include "support/Comando.h"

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

// The national note in the DANFSe v2.0 (NT 008 v1.02): the thirteen blocks in the order of its
// Anexo I, the sentences that stand for an absent recipient and intermediary, the QR code of
// the public query of its key no smaller than 15.2 mm, the same text in every zone.
TEST_F(DANFSeImpressaoTest, NationalNoteFollowsTheDanfseV2LayoutFuso) {
  C->Configuracoes().Geral().SetProvedor(TnfseProvedor::proPadraoNacional);
  TNFSe n = LerNacional(FixtureNFSe("nacional/fixtures/nfse_v1.01.xml"));
  D.FastFile = Modelo(printouts::ModeloDANFSe(TnfseProvedor::proPadraoNacional));
  const std::string chave = "35503082211222333000181000000000000126030000012349";
  std::string primeiro;
  for (const char* tz : {"UTC", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    MudarFuso(tz);
    D.ImprimirDANFSePDF(&n);
    EXPECT_EQ(D.ArquivoPDF(), Pdf(chave + "-nfse.pdf"));
    std::string t = Texto(D.ArquivoPDF());
    if (primeiro.empty()) primeiro = t;
    EXPECT_EQ(t, primeiro);
    EmOrdem(t, {"DANFSe v2.0", "Documento Auxiliar da NFS-e", "Ambiente Gerador:", "Tipo de Ambiente:",
                "A autenticidade desta NFS-e", "DADOS DA NFS-e", "CHAVE DE ACESSO DA NFS-e", chave, "Número da NFS-e",
                "Competência da NFS-e", "10/03/2026", "Situação da NFS-e", "Finalidade", "NFS-e Gerada",
                "NFS-e regular", "EMITENTE DA NFS-e", "11.222.333/0001-81", "PRESTADOR / FORNECEDOR",
                "Simples Nacional na Data de Competência", "TOMADOR / ADQUIRENTE",
                "O DESTINATÁRIO É O PRÓPRIO TOMADOR/ADQUIRENTE DA OPERAÇÃO", "INTERMEDIÁRIO DA OPERAÇÃO",
                "SERVIÇO PRESTADO", "Código de Tributação Nacional", "Descrição do Serviço",
                "TRIBUTAÇÃO MUNICIPAL (ISSQN)", "BC ISSQN", "ISSQN Apurado", "1.000,00", "2,00%", "20,00",
                "TRIBUTAÇÃO FEDERAL (EXCETO CBS)", "IRRF", "TRIBUTAÇÃO IBS / CBS", "Valor Total Apurado",
                "VALOR TOTAL DA NFS-e", "VALOR LÍQUIDO DA NFS-e", "VALOR LÍQUIDO DA NFS-e + IBS/CBS", "975,00",
                "INFORMAÇÕES COMPLEMENTARES"});
    // The note is of Produção Restrita; in force, it carries no mark.
    EXPECT_NE(t.find("NFS-e SEM VALIDADE JURÍDICA"), std::string::npos);
    EXPECT_EQ(t.find("CANCELADA"), std::string::npos);
  }
  MudarFuso(nullptr);
  EXPECT_NE(Simbolos(D.ArquivoPDF()).find("QR-Code:https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=" + chave + "\n"),
            std::string::npos)
      << Simbolos(D.ArquivoPDF());
  const printouts::TObjetoModelo* qr = D.Relatorio().Objeto("imgQrCode");
  ASSERT_NE(qr, nullptr);
  EXPECT_GE(std::min(qr->Largura, qr->Altura), 15.2);
  EXPECT_TRUE(tarvo::teste::FontesEmbutidas(tarvo::teste::FontesPDF(D.ArquivoPDF())));
  tarvo::teste::CompararComImagem(Pasta, D.ArquivoPDF(), "danfse-nacional.png");
  tarvo::teste::CompararComTexto(D.ArquivoPDF(), "danfse-nacional.txt");
}

// A note of 2027 with IBS/CBS, a recipient of its own and a Simples Nacional issuer of release
// 4, cancelled, in homologation: the IBS/CBS block and "Valor líquido + IBS/CBS" (vTotNF =
// vLiq + vCBS + vIBSTot), the regime of the Simples, the marks CANCELADA and "NFS-e SEM
// VALIDADE JURÍDICA"; a replaced note is marked SUBSTITUÍDA.
TEST_F(DANFSeImpressaoTest, NationalNoteWithIbsCbsCancelledInHomologation) {
  C->Configuracoes().Geral().SetProvedor(TnfseProvedor::proPadraoNacional);
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  TNFSe n = LerNacional(FixtureNFSe("nacional/fixtures/nfse_v1.01.xml"));
  n.DPSLida.Elementos["tpAmb"] = "2";
  n.DataEmissao = EncodeDateTime(2027, 1, 12, 10, 0, 0);
  n.Competencia = EncodeDate(2027, 1, 12);
  n.OptanteSN = TOptanteSN::osnOptanteMEEPP;
  n.RegimeApuracaoIBSCBSSN = 2;
  n.IBSCBS.indDest = TindDest::idTomadorAdquirenteIguais;
  n.IBSCBS.dest.CNPJCPF = "12345678000195";
  n.IBSCBS.dest.xNome = "Destinataria da Operacao Ltda";
  n.IBSCBS.cIndOp = "030101";
  n.IBSCBS.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
  n.IBSCBS.valores.trib.gIBSCBS.cClassTrib = "000001";
  TIBSCBSNfse& ibs = n.infNFSe.IBSCBS;
  ibs.cLocalidadeIncid = 3550308;
  ibs.xLocalidadeIncid = "São Paulo";
  ibs.valores.vBC = 1000;
  ibs.valores.uf.pIBSUF = 0.05;
  ibs.valores.uf.pAliqEfetUF = 0.05;
  ibs.valores.mun.pIBSMun = 0.05;
  ibs.valores.mun.pAliqEfetMun = 0.05;
  ibs.valores.fed.pCBS = 0.9;
  ibs.valores.fed.pAliqEfetCBS = 0.9;
  ibs.totCIBS.gIBS.gIBSUFTot.vIBSUF = 0.5;
  ibs.totCIBS.gIBS.gIBSMunTot.vIBSMun = 0.5;
  ibs.totCIBS.gIBS.vIBSTot = 1;
  ibs.totCIBS.gCBS.vCBS = 9;
  // A total the note does not state is the rule of its date: vLiq + vCBS + vIBSTot.
  ibs.totCIBS.vTotNF = 0;
  ibs.totCIBS.gTribSN.pCBSSN = 0.9;
  ibs.totCIBS.gTribSN.vCBSSN = 9;
  n.infNFSe.verCalcIBSCBS = "1.2.0";
  n.SituacaoNfse = TStatusNFSe::snCancelado;
  D.FastFile = Modelo(printouts::ModeloDANFSe(TnfseProvedor::proPadraoNacional));
  D.ImprimirDANFSePDF(&n);
  const std::string t = Texto(D.ArquivoPDF());
  EmOrdem(t, {"DANFSe v2.0", "Tipo de Ambiente: Homologação", "NFS-e SEM VALIDADE JURÍDICA", "NFS-e Cancelada",
              "Optante - Microempresa ou Empresa de Pequeno Porte (ME/EPP)",
              "CBS apurada pelo Simples Nacional e IBS pelo regime regular", "DESTINATÁRIO DA OPERAÇÃO",
              "12.345.678/0001-95", "Destinataria da Operacao Ltda", "TRIBUTAÇÃO IBS / CBS", "000 / 000001", "030101",
              "3550308 - São Paulo", "1.2.0", "1.000,00", "0,05%", "0,90%", "0,50", "9,00", "10,00",
              "0,90% - R$ 9,00", "VALOR LÍQUIDO DA NFS-e + IBS/CBS", "985,00"});
  EXPECT_NE(t.find("CANCELADA"), std::string::npos);
  EXPECT_EQ(t.find("O DESTINATÁRIO É O PRÓPRIO TOMADOR"), std::string::npos);
  // PIS and COFINS end with 2026.
  EXPECT_NE(Simbolos(D.ArquivoPDF()).find("chave=35503082211222333000181000000000000126030000012349"), std::string::npos);
  // The page as a person sees it, kept beside the test's folder.
  std::string png = Pasta.Path("danfse-ibscbs");
  ASSERT_EQ(tarvo::teste::ExecutarComando("pdftoppm -r 60 -f 1 -l 1 -singlefile -png '" + D.ArquivoPDF() + "' '" + png +
                                              "'",
                                          nullptr),
            0);
  if (const char* guardar = std::getenv("TARVO_GUARDAR_PAGINA"))
    std::filesystem::copy_file(png + ".png", guardar, std::filesystem::copy_options::overwrite_existing);

  n.SituacaoNfse = TStatusNFSe::snSubstituido;
  D.ImprimirDANFSePDF(&n);
  const std::string s = Texto(D.ArquivoPDF());
  EXPECT_NE(s.find("SUBSTITUÍDA"), std::string::npos);
  EXPECT_NE(s.find("NFS-e Substituída"), std::string::npos);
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
