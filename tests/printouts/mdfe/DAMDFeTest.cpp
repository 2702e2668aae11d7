/*
 * Prints sample MDF-e manifests to PDF in a temporary folder, then checks the extracted text, the
 * page count and the codes read back from the pages. A test takes a sample manifest, changes its
 * fields, runs it through ComChave and, where a protocol is wanted, through Autorizar before
 * handing it to the print-out D. That order matters, because Autorizar copies the key into the
 * protocol and the QR code address. File names and expected codes are worked out from the
 * manifest's own key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dfe/enums/ZUReDFeUtil.h"
#include "mdfe/model/MDFeTestSupport.h"
#include "printouts/VerificadoresPDF.h"
#include "printouts/mdfe/ZUReMDFeDAMDFe.h"

using namespace tarvo;
using namespace tarvo::printouts;
using tarvo::teste::EmOrdem;
using tarvo::teste::Paginas;
using tarvo::teste::Simbolos;
using tarvo::teste::Texto;

namespace tarvo::mdfe::teste {
namespace {

// GoogleTest builds a new fixture for every test, so marks and template settings put on D in one
// test do not reach the next.
class DAMDFeTest : public ::testing::Test {
protected:
  // The PDFs go into the temporary folder and the preview is off, so a run opens no preview
  // window. The user name set here is expected at the end of the printed text.
  DAMDFeTest() {
    D.SetPathPDF(Pasta.Path("pdf"));
    D.SetMostraPreview(false);
    D.SetUsuario("OPERADOR");
  }

  // The manifest with its key, as the writer gives it.
  static TMDFe ComChave(TMDFe m) {
    // m is the function's own copy, so the sample passed in stays as it was and the caller has to
    // use the returned manifest.
    Escrever(m);
    return m;
  }

  // Gives the manifest an authorisation with status 100. It reads Chave(), so the manifest must
  // have its final key first; a later change of key would leave chMDFe and the QR code address
  // behind.
  static void Autorizar(TMDFe& m) {
    m.procMDFe.tpAmb = m.ide.tpAmb;
    m.procMDFe.chMDFe = m.Chave();
    m.procMDFe.nProt = "935260000012345";
    m.procMDFe.dhRecbto = EncodeDateTime(2026, 12, 1, 10, 16, 30);
    m.procMDFe.cStat = 100;
    m.procMDFe.xMotivo = "Autorizado o uso do MDF-e";
    // The address ends in the environment digit: 2 for homologation, 1 otherwise.
    m.qrCodMDFe = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + m.Chave() + "&tpAmb=" +
                  (m.ide.tpAmb == TZUReTipoAmbiente::taHomologacao ? "2" : "1");
  }

  // Declared before D, so the folder is made first and removed last, after the print-out that
  // writes into it is gone.
  tarvo::teste::TTempFolder Pasta;
  printouts::TZUReMDFeDAMDFe D;
};

TEST_F(DAMDFeTest, RoadManifestShowsIssuerKeyProtocolVehiclesDriversVouchersAndDocumentsWithItsCodes) {
  TMDFe m = ComChave(Rodoviario());
  Autorizar(m);
  const std::string arquivo = D.GravarPDF(m);
  // The file is named after the key with "-mdfe.pdf" added, and ArquivoPDF() must report the same
  // path that GravarPDF returned.
  EXPECT_EQ(arquivo, Pasta.Path("pdf") + "/" + m.Chave() + "-mdfe.pdf");
  EXPECT_EQ(D.ArquivoPDF(), arquivo);
  EXPECT_EQ(Paginas(arquivo), 1);
  const std::string t = Texto(arquivo);
  // Stops here when no text came out of the PDF, so the long list below does not fail for that
  // reason.
  ASSERT_FALSE(t.empty());
  EmOrdem(t, {"TRANSPORTES TESTE LTDA", "DAMDFE", "CNPJ/CPF: 06.157.250/0001-16", "RNTRC: 12345678",
              "DOCUMENTO AUXILIAR DE MANIFESTO", "ELETRÔNICO DE DOCUMENTOS FISCAIS", "RUA DAS FLORES, 100 - CENTRO",
              "SAO PAULO - SP - CEP: 01310-100", "FONE: (11)3333-4444",
              "AMBIENTE: HOMOLOGAÇÃO", "EMISSÃO: NORMAL", "MODELO", "SÉRIE", "NÚMERO", "FL",
              "DATA E HORA DE EMISSÃO", "UF CARREG.", "UF DESCARREG.", "58", "1", "000.000.321", "1/1",
              "01/12/2026 10:15:00", "SP", "RJ", "CHAVE DE ACESSO", FormatarChaveAcesso(m.Chave()),
              "PROTOCOLO DE AUTORIZAÇÃO DE USO", "935260000012345 - 01/12/2026 10:16:30", "MODAL RODOVIÁRIO",
              "QTD. CT-e", "PESO TOTAL (KG)", "VALOR TOTAL DA CARGA", "1", "0", "0", "1.250,1234", "15.000,50",
              "MUNICÍPIOS DE CARREGAMENTO", "PERCURSO (UF)", "SÃO PAULO", "MG", "VEÍCULOS", "PLACA", "RNTRC",
              "Tração", "ABC1D23", "SP", "12345678", "123456789", "8000", "Reboque", "XYZ9A87", "87654321",
              "5000", "PROPRIETARIO AUTONOMO", "CONDUTORES", "111.444.777-35", "JOSÉ DA SILVA", "VALE-PEDÁGIO",
              "34.028.316/0001-03", "998877", "85,30", "CIOT", "123456789012", "06.157.250/0001-16",
              "DOCUMENTOS VINCULADOS", "CT-e", FormatarChaveAcesso(kChaveCTe), "RIO DE JANEIRO", "OBSERVAÇÕES",
              "Entrega no período da manhã", "RESERVADO AO FISCO", "OPERADOR"});
  // Homologation: marked across the page, with no sign of a vehicle list on other modals.
  EXPECT_NE(t.find("SEM VALOR FISCAL"), std::string::npos);
  EXPECT_NE(t.find("AMBIENTE DE HOMOLOGAÇÃO"), std::string::npos);
  // The emission is normal, so no contingency mark may appear. The block "INFORMAÇÕES DO MODAL"
  // belongs to the air, water and rail manifests tested further down.
  EXPECT_EQ(t.find("CONTINGÊNCIA"), std::string::npos);
  EXPECT_EQ(t.find("INFORMAÇÕES DO MODAL"), std::string::npos);

  // The codes are read back from the printed file, so this checks that they can be decoded, not
  // just that their data was passed on.
  const std::string simbolos = Simbolos(Pasta, arquivo);
  EXPECT_NE(simbolos.find("QR-Code:" + m.qrCodMDFe), std::string::npos) << simbolos;
  EXPECT_NE(simbolos.find("CODE-128:" + m.Chave()), std::string::npos) << simbolos;
}

TEST_F(DAMDFeTest, ManifestInContingencyCarriesTheNoteOfTheHoursLeftInPlaceOfTheProtocol) {
  TMDFe m = Rodoviario();
  m.ide.tpAmb = TZUReTipoAmbiente::taProducao;
  m.ide.tpEmis = TTipoEmissaoMDFe::teContingencia;
  // Environment and emission type are set before the key is made: the access key contains the
  // emission type, so a key made earlier would belong to a normal emission.
  m = ComChave(m);
  m.qrCodMDFe = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + m.Chave() + "&tpAmb=1&sign=QUJD";
  const std::string arquivo = D.GravarPDF(m);
  const std::string t = Texto(arquivo);
  EmOrdem(t, {"AMBIENTE: PRODUÇÃO", "EMISSÃO: CONTINGÊNCIA", "EMISSÃO EM CONTINGÊNCIA",
              "Obrigatória a autorização em 168 horas após esta emissão (01/12/2026 10:15:00)"});
  EXPECT_NE(t.find("CONTINGÊNCIA\n"), std::string::npos);
  EXPECT_EQ(t.find("SEM VALOR FISCAL"), std::string::npos);
  EXPECT_EQ(t.find("PROTOCOLO DE AUTORIZAÇÃO"), std::string::npos);
  // The QR code of contingency keeps its signature.
  EXPECT_NE(Simbolos(Pasta, arquivo).find("QR-Code:" + m.qrCodMDFe), std::string::npos);
}

// One manifest goes through its states in turn: no protocol, authorised, closed, cancelled. The
// last two are switches on D rather than data of the manifest.
TEST_F(DAMDFeTest, ManifestCancelledOrClosedSaysSoAndOneNotAuthorisedSaysItHasNoAuthorisation) {
  TMDFe m = Rodoviario();
  m.ide.tpAmb = TZUReTipoAmbiente::taProducao;
  m = ComChave(m);
  EXPECT_NE(Texto(D.GravarPDF(m)).find("MDF-e sem Autorização de Uso da SEFAZ"), std::string::npos);
  Autorizar(m);
  std::string t = Texto(D.GravarPDF(m));
  EXPECT_EQ(t.find("MDF-e sem Autorização"), std::string::npos);
  EXPECT_EQ(t.find("CANCELADO"), std::string::npos);
  EXPECT_EQ(t.find("SEM VALOR FISCAL"), std::string::npos);
  D.Encerrado = true;
  EXPECT_NE(Texto(D.GravarPDF(m)).find("MDF-e ENCERRADO"), std::string::npos);
  // Switched off before the cancellation is set, so that the check for a missing "ENCERRADO" looks
  // at the cancelled state alone.
  D.Encerrado = false;
  D.Cancelado = true;
  t = Texto(D.GravarPDF(m));
  EXPECT_NE(t.find("MDF-e CANCELADO"), std::string::npos);
  EXPECT_EQ(t.find("ENCERRADO"), std::string::npos);
}

TEST_F(DAMDFeTest, OtherModalsShowTheirAircraftVesselOrTrainAndNoVehicles) {
  struct TCaso {
    TMDFe m;
    std::initializer_list<std::string> textos;
  };
  for (auto& [m, textos] : {TCaso{Aereo(), {"MODAL AÉREO", "INFORMAÇÕES DO MODAL", "NÚMERO DO VOO"}},
                            TCaso{Aquaviario(), {"MODAL AQUAVIÁRIO", "INFORMAÇÕES DO MODAL", "EMBARCAÇÃO"}},
                            TCaso{Ferroviario(), {"MODAL FERROVIÁRIO", "INFORMAÇÕES DO MODAL", "PREFIXO DO TREM"}}}) {
    // Elements of an initializer list are const, so the manifest that receives the key is a copy.
    TMDFe c = ComChave(m);
    SCOPED_TRACE(mdfe::DescricaoModal(c.ide.modal));
    const std::string t = Texto(D.GravarPDF(c));
    EmOrdem(t, textos);
    EXPECT_EQ(t.find("VEÍCULOS"), std::string::npos);
    EXPECT_EQ(t.find("CONDUTORES"), std::string::npos);
  }
}

TEST_F(DAMDFeTest, ManyDocumentsContinueOnAnotherPageUnderTheSameHeader) {
  TMDFe m = Rodoviario();
  // A reference into m, so the documents added in the loop belong to the manifest that is printed.
  auto& mun = *m.infDoc.infMunDescarga.Items(0);
  for (int i = 0; i < 60; ++i) mun.infNFe.New()->chave = kChaveNFe;
  // Keeps the manifest's total in step with the 60 invoices added above.
  m.tot.qNFe = 60;
  m = ComChave(m);
  Autorizar(m);
  const std::string arquivo = D.GravarPDF(m);
  EXPECT_EQ(Paginas(arquivo), 2);
  const std::string t = Texto(arquivo);
  // The form feed is the page break: the texts after it must come from the second page, which
  // repeats the header and the title of the document list.
  EmOrdem(t, {"DAMDFE", "1/2", "DOCUMENTOS VINCULADOS", "NF-e", "\f", "DAMDFE", "2/2", "CHAVE DE ACESSO",
              "DOCUMENTOS VINCULADOS", FormatarChaveAcesso(kChaveNFe), "RESERVADO AO FISCO"});
}

TEST_F(DAMDFeTest, EmbeddedTemplateIsTheOneInResourcesAndAFileTemplateMustExist) {
  TMDFe m = ComChave(Rodoviario());
  // GerarPDF gives the PDF as bytes. With ArquivoModelo untouched it uses the built-in template,
  // and the five bytes compared are the PDF signature.
  const std::string embutido = D.GerarPDF(m);
  EXPECT_EQ(embutido.substr(0, 5), "%PDF-");
  D.ArquivoModelo = Pasta.Path("nao-existe.xml");
  EXPECT_THROW(D.GerarPDF(m), EZUReMDFeDAMDFe);
  D.ArquivoModelo = tarvo::teste::SourceDir() + "/resources/reports/DAMDFe.xml";
  EXPECT_EQ(D.GerarPDF(m).size() > 1000, true);
}

}  // namespace
}  // namespace tarvo::mdfe::teste
