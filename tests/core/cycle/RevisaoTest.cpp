// The revision of received notes against the stand-in authority and a database made for the
// test: the selection window, the findings list and what each answer changes.
#include "core/support/NotasStandIn.h"

#include "core/cycle/Revisao.h"

#include <gtest/gtest.h>

#include <QVariant>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"

namespace tarvo {
namespace {

using tarvo::teste::ValorSQL;
using tarvo::teste::TextoSQL;
using tarvo::teste::ExecutarSQL;
using tarvo::nfe::NotaFiscal;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::TRAVuZEv;
using tarvo::nfe::teste::AdicionarNotaStandIn;
using tarvo::nfe::teste::NovoComponenteStandIn;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TTempFolder;
using tarvo::teste::kDestinatarioStandIn;

class RevisaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    banco = std::make_unique<::tarvo::teste::TBancoTeste>(
        "revisao", "[WebService]\nUF=SP\nAmbiente=2\n[Emitente]\nCNPJ=" + kDestinatarioStandIn + "\n");
    Emitente.CNPJCPF = kDestinatarioStandIn;
    Emitente.UF = "SP";
    WebService.Ambiente = 2;
    Geral.DiasVer = 0;
    ServidorNFe().ClearRequests();
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 30000);
    dmNfeRec = new TdmNfeRec();
    dmNfeRec->DataModuleCreate();
    ::tarvo::teste::ApontarParaStandIn(dmNfeRec->RAVuZEv(), pasta, ServidorNFe(), 30000);
    fornecedor = NovoComponenteStandIn(pasta, ServidorNFe());
  }
  void TearDown() override {
    // The module goes before the database it was created on, and the global pointer is cleared so
    // that the next test does not start with a dangling one.
    delete dmNfeRec;
    dmNfeRec = nullptr;
    banco.reset();
  }

  // Received notes stored authorised, entered that many days ago.
  std::vector<std::string> Recebidas(int quantidade, int diasAtras) {
    std::vector<std::string> chaves;
    for (int i = 0; i < quantidade; ++i) {
      // The component holds one note at a time, so Assinar signs just the new one. The pointer n
      // is good only until the next Clear, which is why the key is copied into chaves.
      fornecedor->NotasFiscais().Clear();
      // The counter belongs to the fixture and keeps growing between calls, so a second call to
      // Recebidas in the same test gives new numbers: after Recebidas(5, 3) the next note is
      // number 6.
      NotaFiscal* n = AdicionarNotaStandIn(*fornecedor, ++numero);
      fornecedor->NotasFiscais().Assinar();
      chaves.push_back(n->NumID());
      const std::string arq = pasta.Write("nota.xml", ::tarvo::teste::NFeProcAssinada(*n, "135250000000001"));
      ImportarXML(arq, false);
      // The entry date is moved back after the import, and only for this key, so groups of
      // different ages can stand side by side.
      ExecutarSQL("UPDATE NOTA SET DTENTRADA = CURRENT_DATE - " + std::to_string(diasAtras) + " WHERE CHNFE = '" +
               n->NumID() + "'");
    }
    fornecedor->NotasFiscais().Clear();
    return chaves;
  }
  std::string Nota(const std::string& chave, const std::string& coluna) {
    return TextoSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + chave + "'");
  }
  static TScriptedAnswer Resposta(const std::string& chave, int cStat, const std::string& extra = "") {
    return ::tarvo::teste::RespostaNFe("NFeConsultaProtocolo4", ::tarvo::teste::RetConsSitStandIn(chave, cStat, extra));
  }

  TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::unique_ptr<TRAVuZEv> fornecedor;
  int numero = 0;
};

TEST_F(RevisaoTest, EachAnswerIsListedAndBroughtIntoTheNote) {
  const auto ch = Recebidas(5, 3);
  // This note entered 34 days ago and falls outside the selection window, while those of 3 days
  // fall inside; the count of five requests below shows that it was not even queried.
  const auto fora = Recebidas(1, 3 + 31);
  const std::string cancelamento =
      ::tarvo::teste::ProcEventoStandIn(ch[0], "110111", 1, 135, "135250000000444",
                                        "<descEvento>Cancelamento</descEvento><xJust>Erro de digitacao</xJust>");
  ServidorNFe().SetAnswers({Resposta(ch[0], 101, cancelamento), Resposta(ch[1], 100), Resposta(ch[2], 110),
                            Resposta(ch[3], 217), Resposta(ch[4], 656)});
  const std::vector<TDivergencia> lista = RevisaSTATUS(0);
  EXPECT_EQ(ServidorNFe().RequestCount(), 5u);

  std::vector<std::string> achados;
  // Stored and received status stand side by side, as in "100/AUTORIZADA 101/CANCELADA". The
  // second note is missing from the expected list because 100 was stored and 100 was answered.
  for (const TDivergencia& d : lista)
    achados.push_back(std::to_string(d.ID) + " " + d.Titulo + " " + std::to_string(d.cStatDB) + "/" + d.SITUACAODB +
                      " " + std::to_string(d.cStatSZ) + "/" + d.SITUACAOSZ);
  auto id = [&](int i) { return Nota(ch[i], "ID"); };
  EXPECT_EQ(achados, (std::vector<std::string>{
                         id(0) + " Divergencia de Situação 100/AUTORIZADA 101/CANCELADA",
                         id(2) + " Divergencia de Situação 100/AUTORIZADA 110/DENEGADA",
                         id(3) + " Divergencia de Situação 100/AUTORIZADA 217/NÃO CONSTA",
                         id(3) + " Sefaz retornou uma situação não tratada 100/AUTORIZADA 217/NÃO CONSTA",
                         id(4) + " Erro ao consultar sefaz 100/AUTORIZADA 0/",
                     }));
  EXPECT_EQ(Nota(ch[0], "NPROTCAN"), "135250000000444");
  EXPECT_EQ(Nota(ch[0], "SITUACAO"), "CANCELADA");
  EXPECT_NE(Nota(ch[0], "FILE_CAN").find("<tpEvento>110111</tpEvento>"), std::string::npos);
  EXPECT_NE(::tarvo::teste::HistoriaNota(ch[0]).find("35(Cancelada pelo processo de revisão)"), std::string::npos);
  EXPECT_NE(::tarvo::teste::HistoriaNota(ch[2]).find("27(Denegada pelo processo de revisão)"), std::string::npos);
  // The whole history is compared here, so any entry beyond these two would fail the test; the two
  // checks above only look for one entry within the text.
  EXPECT_EQ(::tarvo::teste::HistoriaNota(ch[1]), "12(XML Importado) 25(Não consultado na sefaz!)");
  for (int i : {0, 1, 2, 3}) EXPECT_FALSE(Nota(ch[i], "DTREVISADO").empty()) << i;
  // Over-use says nothing of the note: it waits for a later revision, as does one outside the window.
  EXPECT_TRUE(Nota(ch[4], "DTREVISADO").empty());
  EXPECT_TRUE(Nota(fora[0], "DTREVISADO").empty());
}

TEST_F(RevisaoTest, APacketRevisesAtMostItsSizeAndThenNothingIsLeft) {
  // Twelve notes against packets of ten: the first call takes 10, the second the remaining 2, and
  // the third finds none. Ten days back is still inside the window.
  const auto ch = Recebidas(12, 10);
  // Only one answer is scripted, with the key of the first note. The test counts revised rows and
  // does not look at which answer reached which note.
  ServidorNFe().SetAnswers({Resposta(ch[0], 100)});
  // The stored and the answered status are both 100, so a full packet can be revised and still
  // return an empty list.
  EXPECT_TRUE(RevisaSTATUS(10).empty());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE DTREVISADO IS NOT NULL").toInt(), 10);
  RevisaSTATUS(10);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE DTREVISADO IS NOT NULL").toInt(), 12);
  try {
    RevisaSTATUS(10);
    // ADD_FAILURE records the failure and goes on. It is needed because a call that returned
    // normally would otherwise let the test pass without checking the message.
    ADD_FAILURE() << "sem erro";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Não exitem notas para revisar");
  }
}

}  // namespace
}  // namespace tarvo
