// The import of a received CT-e with its consultation through DMCTe's component, against the
// stand-in authority and a database made for the test.
#include "core/support/CTeStandIn.h"
#include "nfe/services/RAVuZEv.h"

#include "core/cycle/ImportacaoXML.h"

#include <gtest/gtest.h>

#include "core/datamodules/DmNfeRec.h"

namespace tarvo::teste {
namespace {

// Each test starts with a new database and one signed CT-e already written to a file. The import
// works through the globals DMCTe and dmNfeRec, so both must be ready before ImportarXML is
// called.
class ImportacaoCTeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorCTe().ClearRequests();
    banco = std::make_unique<TBancoCTe>("importacao-cte", ServidorCTe());
    WebService.Ambiente = 2;
    dmNfeRec = new TdmNfeRec();
    dmNfeRec->DataModuleCreate();
    recebido = AssinarCTe(1300);
    // Emptied so that the import reads its file into a component that holds no other CT-e.
    DMCTe->ZUReCTe().Conhecimentos().Clear();
    arquivo = pasta.Write("cte.xml", recebido.Xml);
  }
  void TearDown() override {
    // The data module goes before the database it works on, and the global is set to null so that
    // it does not point to a deleted object.
    delete dmNfeRec;
    dmNfeRec = nullptr;
    banco.reset();
  }
  // "<null>" keeps a column never written apart from one that holds an empty text.
  std::string Nota(const std::string& coluna) {
    const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + recebido.Chave + "'");
    return v.isNull() ? "<null>" : v.toString().toStdString();
  }

  std::unique_ptr<TBancoCTe> banco;
  TTempFolder pasta;
  TCTeAssinado recebido;
  std::string arquivo;
};

TEST_F(ImportacaoCTeTest, TheConsultationOfTheImportIsStoredInTheCTe) {
  // "CHAVE" is a placeholder, replaced in the loop by the key of the signed CT-e.
  const std::string evento = ProcEventoCancelamentoCTe("CHAVE", "135240000000777");
  struct TCaso {
    const char* Nome;
    int cStat;  // -1: an answer that is not the authority's
    bool Evento;
    const char* Historia;
    const char* NPROTCAN;
  };
  // 100 and 101 add the consultation (13) and its outcome (25 or 35) to the history. Over-use and
  // an unreadable answer say nothing of the CT-e, so only the import line is left.
  const TCaso casos[] = {
      {"authorised", 100, false, "12(XML Importado) 13(Consulta Sefaz) 25", "<null>"},
      {"cancelled", 101, true, "12(XML Importado) 13(Consulta Sefaz) 35", "135240000000777"},
      {"over-use", 656, false, "12(XML Importado)", "<null>"},
      {"not XML", -1, false, "12(XML Importado)", "<null>"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The history goes first: it is found through the note's row, and once that is deleted the
    // sub-select would match nothing.
    ExecutarSQL("DELETE FROM NOTALOG WHERE NOTA_ID IN (SELECT ID FROM NOTA WHERE CHNFE = '" + recebido.Chave + "')");
    ExecutarSQL("DELETE FROM NOTA WHERE CHNFE = '" + recebido.Chave + "'");
    ServidorCTe().ClearRequests();
    std::string ev = evento;
    // Ends because the key put in is made of digits and cannot contain the placeholder again.
    for (std::size_t p; (p = ev.find("CHAVE")) != std::string::npos;) ev.replace(p, 5, recebido.Chave);
    ServidorCTe().SetAnswers({TScriptedAnswer::Soap(
        c.cStat < 0 ? "<html>erro interno</html>"
                    : RetConsSitCTe(recebido.Chave, recebido.Digest, c.cStat, c.Evento ? ev : ""))});
    // True asks for the consultation, hence the single request expected below.
    ImportarXML(arquivo, true);

    ASSERT_EQ(ServidorCTe().RequestCount(), 1u);
    EXPECT_EQ(ServidorCTe().Request(0).Path, cte::teste::CaminhoCTeStandIn("CTeConsultaProtocolo"));
    // The received file is stored unchanged whatever the authority answers, even when the answer
    // cannot be read.
    EXPECT_EQ(Nota("FILE_XML"), recebido.Xml);
    EXPECT_EQ(HistoriaNota(recebido.Chave), c.Historia)
        << HistoriaNota(recebido.Chave);
    EXPECT_EQ(Nota("NPROTCAN"), c.NPROTCAN);
    // The cancellation kept is its processed event.
    EXPECT_EQ(Nota("FILE_CAN"), c.Evento ? ev : "<null>");
    // The review date is set by a cancellation only.
    EXPECT_EQ(Nota("DTREVISADO") != "<null>", c.Evento);
  }
}

// A CT-e OS or a GTV-e in the entry folder is read, verified and stored as the CT-e it is, with
// its own model, not taken for an NF-e.
TEST_F(ImportacaoCTeTest, ACTeOSOrAGTVeIsImportedAsACTe) {
  struct TCaso {
    const char* Fixture;
    cte::TModeloCTe Modelo;
    const char* Codigo;
  };
  const TCaso casos[] = {
      {"cteos_v400.xml", cte::TModeloCTe::moCTeOS, "67"},
      {"gtve_v400.xml", cte::TModeloCTe::moGTVe, "64"},
  };
  cte::TZUReCTe& componente = DMCTe->ZUReCTe();
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Fixture);
    // The component is set to the fixture's model for signing and put back to moCTe before the
    // import, so the import has to find the model in the file itself.
    componente.Configuracoes().Geral().SetModeloDF(c.Modelo);
    const TCTeAssinado doc = AssinarFixtureCTe(c.Fixture);
    const std::string& chave = doc.Chave;
    const std::string& xml = doc.Xml;
    // The model follows the state (2 digits), year and month (4) and CNPJ (14), so it starts at
    // position 20 counted from 0.
    ASSERT_EQ(chave.substr(20, 2), c.Codigo);
    componente.Conhecimentos().Clear();
    componente.Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTe);
    const std::string caminho = pasta.Write(std::string("modelo-") + c.Codigo + ".xml", xml);

    ImportarXML(caminho, false);

    // Nota() looks up the key of the CT-e made in SetUp; this one reads the row of the document of
    // the case.
    const auto coluna = [&](const std::string& nome) {
      const QVariant v = ValorSQL("SELECT " + nome + " FROM NOTA WHERE CHNFE = '" + chave + "'");
      return v.isNull() ? std::string("<null>") : v.toString().toStdString();
    };
    EXPECT_EQ(coluna("MODELO"), c.Codigo);
    EXPECT_EQ(coluna("FILE_XML"), xml);
    EXPECT_EQ(HistoriaNota(chave), "12(XML Importado)") << HistoriaNota(chave);
    EXPECT_EQ(ServidorCTe().RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace tarvo::teste
