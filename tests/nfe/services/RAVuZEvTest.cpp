/*
 * Tests the component itself, apart from any web service reply: which schema a message belongs to,
 * which address and version a service gets, how the status changes, and how the component works
 * with its mailer and its print-out. Two doubles stand in for the outside: a print-out that
 * records the calls reaching it and a mailer that can fail on demand. The fixture gives each test
 * a fresh component over a temporary folder, so settings changed in one test do not reach another.
 * Component and print-out point at each other without owning each other, so a good part of the
 * checks is about keeping both ends of that link in step.
 */
#include "nfe/services/RAVuZEv.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "dfe/component/ZUReMail.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "nfe/services/ZUReDFeDANFeReport.h"

using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using tarvo::teste::TTempFolder;

namespace {

// Records which entry point was reached and whether a note came with it. The PDF of events and the
// green receipt are left to the base class on purpose, so that its "não implementado" errors can
// be seen.
class TDANFETeste : public TZUReDFeDANFeReport {
public:
  std::vector<std::string> Chamadas;
  void ImprimirEVENTO(const TNFe* n) override { Chamadas.push_back(n ? "EVENTO nota" : "EVENTO"); }
  void ImprimirINUTILIZACAOPDF(const TNFe* n) override { Chamadas.push_back(n ? "INUTPDF nota" : "INUTPDF"); }
  void ImprimirDANFE(const TNFe* n) override { Chamadas.push_back(n ? "DANFE nota" : "DANFE"); }
};

// Accepts a whole message without keeping any of it. Send is the one step that matters: it calls
// the observer and then fails if told to.
class TMailControlado : public TZUReMail {
public:
  bool Falhar = false;
  std::function<void()> AoEnviar;
  void Clear() override {}
  void AddAddress(const std::string&, const std::string&) override {}
  void SetSubject(const std::string&) override {}
  void SetBody(const std::vector<std::string>&) override {}
  void SetAltBody(const std::vector<std::string>&) override {}
  void ClearAttachments() override {}
  void AddAttachment(const std::string&, const std::string&) override {}
  void AddAttachmentFile(const std::string&) override {}
  void AddCC(const std::string&, const std::string&) override {}
  void AddBCC(const std::string&, const std::string&) override {}
  void AddReplyTo(const std::string&, const std::string&) override {}
  void Send() override {
    // The observer runs before the failure, so the status during a failing send is recorded as
    // well.
    if (AoEnviar) AoEnviar();
    if (Falhar) throw std::runtime_error("servidor recusou");
  }
};

class RAVuZEvTest : public ::testing::Test {
protected:
  void SetUp() override { FDFe = NovoComponente(FPasta); }
  // Declared before FDFe, so it outlives the component that uses it.
  TTempFolder FPasta;
  std::unique_ptr<TRAVuZEv> FDFe;
};

// The samples are fragments with unclosed tags, so recognition has to work on the text and not on
// a parsed document. Spaces around tpEvento are ignored (" 110111 " is still a cancellation), an
// event without a type counts as a correction letter, and a message of no listed kind, such as
// consStatServ, falls back to schNfe.
TEST_F(RAVuZEvTest, IdentificaSchema) {
  struct Caso {
    const char* XML;
    TSchemaNFe Schema;
  } casos[] = {
      {"<NFe><infNFe Id=\"x\">", TSchemaNFe::schNfe},
      {"<cancNFe><infCanc>", TSchemaNFe::schcancNFe},
      {"<inutNFe><infInut>", TSchemaNFe::schInutNFe},
      {"<consStatServ/>", TSchemaNFe::schNfe},
      {"<evento><infEvento><tpEvento> 110111 </tpEvento>", TSchemaNFe::schEnvEventoCancNFe},
      {"<evento><infEvento><tpEvento>210220</tpEvento>", TSchemaNFe::schEnvConfRecebto},
      {"<evento><infEvento><tpEvento>110140</tpEvento>", TSchemaNFe::schEnvEPEC},
      {"<evento><infEvento><tpEvento>110110</tpEvento>", TSchemaNFe::schEnvCCe},
      {"<evento><infEvento>", TSchemaNFe::schEnvCCe},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.XML);
    EXPECT_EQ(TRAVuZEv::IdentificaSchema(c.XML), c.Schema);
  }
}

// The answer depends on version, model and state together: for the NFC-e in 3.10, state 13 gives
// false and 35 true, while in 4.00 state 13 gives true. Versions 2.00 and 3.00 give false for the
// NF-e even in state 35.
TEST_F(RAVuZEvTest, EhAutorizacaoEStatusDoProtocolo) {
  EXPECT_FALSE(TRAVuZEv::EhAutorizacao(TdfeVersaoDF::ve310, TdfeModeloDF::moNFCe, 13));
  EXPECT_TRUE(TRAVuZEv::EhAutorizacao(TdfeVersaoDF::ve310, TdfeModeloDF::moNFCe, 35));
  EXPECT_FALSE(TRAVuZEv::EhAutorizacao(TdfeVersaoDF::ve300, TdfeModeloDF::moNFe, 35));
  EXPECT_TRUE(TRAVuZEv::EhAutorizacao(TdfeVersaoDF::ve400, TdfeModeloDF::moNFCe, 13));
  EXPECT_FALSE(TRAVuZEv::EhAutorizacao(TdfeVersaoDF::ve200, TdfeModeloDF::moNFe, 35));
  for (int c : {100, 150}) EXPECT_TRUE(TRAVuZEv::CstatConfirmada(c) && TRAVuZEv::CstatProcessado(c));
  for (int c : {101, 135, 151, 155}) EXPECT_TRUE(TRAVuZEv::CstatCancelada(c));
  // Codes that belong to neither group, 0 among them, the value of a note without an answer: a
  // status that is not confirmed must not be taken for cancelled.
  for (int c : {0, 110, 204, 302}) EXPECT_FALSE(TRAVuZEv::CstatConfirmada(c) || TRAVuZEv::CstatCancelada(c));
}

TEST_F(RAVuZEvTest, NomesDeSchemaEArquivos) {
  EXPECT_EQ(FDFe->GetNameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
  EXPECT_EQ(FDFe->NomeServicoToNomeSchema("NfeStatusServico"), "consStatServ");
  // An unknown service gives an empty name, not an exception, so a caller has to test for it.
  EXPECT_EQ(FDFe->NomeServicoToNomeSchema("ServicoQueNaoExiste"), "");
  // In a package folder given, and, for a message without a note, in the package of the day,
  // found beside the package folder the setting names.
  const std::string pasta = SharedPath("schemas/nfe/PL_010_V1.30/");
  // The version becomes part of the file name with two decimals: 4.0 gives _v4.00.
  EXPECT_EQ(FDFe->GerarNomeArqSchema(TLayOut::LayNfeStatusServico, 4.0, pasta), pasta + "consStatServ_v4.00.xsd");
  EXPECT_EQ(FDFe->GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.0, pasta), pasta + "nfe_v4.00.xsd");
  // The QR code address has no schema of its own, so the name is empty even with a folder given.
  EXPECT_EQ(FDFe->GerarNomeArqSchema(TLayOut::LayNFeURLQRCode, 4.0, pasta), "");
  const std::string hoje = FDFe->PastaDoPacote(FDFe->LeiauteDeHoje());
  EXPECT_EQ(FDFe->PastaDosSchemas(), hoje);
  EXPECT_EQ(FDFe->GerarNomeArqSchema(TLayOut::LayNfeStatusServico, 4.0), hoje + "consStatServ_v4.00.xsd");

  // Version 0 gives no file name at all, instead of one ending in _v0.00.
  EXPECT_EQ(FDFe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEventoCancNFe, 0), "");
  EXPECT_EQ(FDFe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0, pasta), pasta + "e110140NFe_v1.00.xsd");
  EXPECT_EQ(FDFe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0), hoje + "e110140NFe_v1.00.xsd");
  // Changed last because the model stays set on the component: the names expected above are those
  // of the NF-e, and from here the same event gives e110140NFCe.
  FDFe->Configuracoes().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  EXPECT_EQ(FDFe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0, pasta), pasta + "e110140NFCe_v1.00.xsd");
}

TEST_F(RAVuZEvTest, ServicosPelaEmissaoEEstado) {
  auto& c = FDFe->Configuracoes();
  c.WebServices().SetUF("MG");
  double versao = 0;
  std::string url, servico, acao;
  // The last four arguments are filled by the call. The same variables serve all three readings,
  // so each check on url sees the latest one.
  FDFe->LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url, servico, acao);
  EXPECT_NE(url.find("fazenda.mg.gov.br"), std::string::npos) << url;
  EXPECT_DOUBLE_EQ(versao, 4.0);
  // The same version as text, with two decimals, where the call above gives the number 4.0.
  EXPECT_EQ(FDFe->LerVersaoDeParams(TLayOut::LayNfeStatusServico), "4.00");

  // In SVC-RS contingency the state's own section is not read.
  c.Geral().SetFormaEmissao(TZUReTipoEmissao::teSVCRS);
  // The state is still MG; the form of emission alone moves the address to the contingency server.
  FDFe->LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url, servico, acao);
  EXPECT_NE(url.find("svrs.rs.gov.br"), std::string::npos) << url;
  c.Geral().SetFormaEmissao(TZUReTipoEmissao::teSVCAN);
  FDFe->LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url, servico, acao);
  EXPECT_NE(url.find("hom.sefazvirtual.fazenda.gov.br"), std::string::npos) << url;
}

TEST_F(RAVuZEvTest, StatusAvisaSoQuandoMuda) {
  std::vector<TStatusRAVuZEv> vistos;
  // The callback receives the base type; the cast holds because the sender is the TRAVuZEv of the
  // fixture. Reading Status() here also shows that the new value is stored before the notice goes
  // out.
  FDFe->SetOnStatusChange([&](TZUReDFe& s) { vistos.push_back(static_cast<TRAVuZEv&>(s).Status()); });
  EXPECT_EQ(FDFe->Status(), TStatusRAVuZEv::stIdle);
  FDFe->SetStatus(TStatusRAVuZEv::stNFeConsulta);
  FDFe->SetStatus(TStatusRAVuZEv::stNFeConsulta);
  FDFe->SetStatus(TStatusRAVuZEv::stIdle);
  // Three calls, two notices: the repeated stNFeConsulta is silent, and so is the initial stIdle,
  // which is no change.
  EXPECT_EQ(vistos, (std::vector<TStatusRAVuZEv>{TStatusRAVuZEv::stNFeConsulta, TStatusRAVuZEv::stIdle}));
}

TEST_F(RAVuZEvTest, EmailVoltaAoOciosoTambemQuandoFalha) {
  auto mail = std::make_shared<TMailControlado>();
  FDFe->SetMAIL(mail);
  std::vector<TStatusRAVuZEv> durante;
  // The status can be seen as stNFeEmail only while Send is running, so it is recorded from inside
  // it.
  mail->AoEnviar = [&] { durante.push_back(FDFe->Status()); };
  FDFe->EnviarEmail("a@exemplo.com.br", "Assunto");
  mail->Falhar = true;
  // The mailer's error has to reach the caller, and still the status must return to idle, or the
  // component would look busy after a failed e-mail.
  EXPECT_ANY_THROW(FDFe->EnviarEmail("a@exemplo.com.br", "Assunto"));
  EXPECT_EQ(durante, (std::vector<TStatusRAVuZEv>{TStatusRAVuZEv::stNFeEmail, TStatusRAVuZEv::stNFeEmail}));
  EXPECT_EQ(FDFe->Status(), TStatusRAVuZEv::stIdle);
}

TEST_F(RAVuZEvTest, LigacaoComODANFENosDoisSentidos) {
  auto danfe = std::make_unique<TDANFETeste>();
  // A plain pointer is handed over: the print-out stays owned by the test, which destroys it
  // further down to see the link cleared.
  FDFe->SetDANFE(danfe.get());
  EXPECT_EQ(danfe->RAVuZEv(), FDFe.get());

  // Linking the print-out to another component moves it.
  auto outro = NovoComponente(FPasta);
  // Set from the print-out's side this time. All three ends have to agree afterwards: the old
  // component loses its link, the new one gains it.
  danfe->SetRAVuZEv(outro.get());
  EXPECT_EQ(FDFe->DANFE(), nullptr);
  EXPECT_EQ(outro->DANFE(), danfe.get());

  // A component of another family is refused.
  TZUReDFe generico;
  // The setter takes the base type, so the wrong family cannot be caught when compiling and has to
  // be refused at run time.
  try {
    danfe->SetRAVuZEv(&generico);
    ADD_FAILURE();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "ZUReDANFE.NFE deve ser do tipo TRAVuZEv");
  }
  // The refusal comes before the link is touched: the earlier component is still the one linked.
  EXPECT_EQ(danfe->RAVuZEv(), outro.get());

  // Whichever is destroyed first clears the other's link.
  outro.reset();
  EXPECT_EQ(danfe->RAVuZEv(), nullptr);
  FDFe->SetDANFE(danfe.get());
  danfe.reset();
  EXPECT_EQ(FDFe->DANFE(), nullptr);
}

TEST_F(RAVuZEvTest, ImpressaoDeEventosEInutilizacoes) {
  std::vector<std::string> log;
  bool tratar = false;
  // The second argument is the handler's answer: true marks the error as handled and the call
  // returns quietly, false lets the exception through. tratar is captured by reference, so
  // changing it below takes effect without registering again.
  FDFe->SetOnGerarLog([&](const std::string& l, bool& t) {
    log.push_back(l);
    t = tratar;
  });
  try {
    FDFe->ImprimirEvento();
    ADD_FAILURE();
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente DANFE não associado.");
  }
  tratar = true;
  EXPECT_NO_THROW(FDFe->ImprimirInutilizacaoPDF());
  // Both errors were logged, the one that was thrown and the one that was handled.
  EXPECT_EQ(log.size(), 2u);

  TDANFETeste danfe;
  FDFe->SetDANFE(&danfe);
  FDFe->ImprimirEvento();
  FDFe->ImprimirInutilizacaoPDF();
  // Neither entry says "nota": these calls pass a null note to the print-out.
  EXPECT_EQ(danfe.Chamadas, (std::vector<std::string>{"EVENTO", "INUTPDF"}));
  try {
    // tratar is still true, and yet this error comes out: it is raised by the print-out's base
    // class and is not silenced by the log handler as the missing print-out was.
    FDFe->ImprimirEventoPDF();
    ADD_FAILURE();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "ImprimirEVENTOPDF não implementado em: TZUReDFeDANFeReport");
  }
  // A cancelled note prints through the plain print entry point; the receipt is not built here.
  danfe.Chamadas.clear();
  danfe.ImprimirDANFECancelado();
  EXPECT_EQ(danfe.Chamadas, (std::vector<std::string>{"DANFE"}));
  try {
    danfe.ImprimirCupomVerde("qr", "rodapé");
    ADD_FAILURE();
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "ImprimirCupomVerde não implementado em: TZUReDFeDANFeReport");
  }
  // The local print-out ends before the fixture's component, so it is unlinked first.
  FDFe->SetDANFE(nullptr);
}

}  // namespace
