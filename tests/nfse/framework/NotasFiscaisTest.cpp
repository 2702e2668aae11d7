// The NFS-e note list: reading through the provider, the searches and their order, loading
// files and texts of several notes, the RPS and NFS-e files, printing and e-mail.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXDANFSeClass.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"
#include "support/MailTeste.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TTempFolder;

// Builds one complete note. Its own Numero stands ahead of the one in IdentificacaoRps, and that
// order counts: the reader below asks for Numero in the whole InfNfse and must meet the note's
// number first.
std::string Nfse(const std::string& numero, const std::string& rps, const std::string& serie = "1",
                 const std::string& cnpj = "11222333000181") {
  return "<CompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><IdentificacaoRps><Numero>" + rps +
         "</Numero><Serie>" + serie + "</Serie></IdentificacaoRps><Cnpj>" + cnpj +
         "</Cnpj></InfNfse></Nfse></CompNfse>";
}

// An RPS text without InfNfse, which is how the reader below tells it from an NFS-e. The writer
// returns this same shape, so a test can compare generated text with a call to this function.
std::string Rps(const std::string& rps, const std::string& serie = "1") {
  return "<Rps><InfRps><IdentificacaoRps><Numero>" + rps + "</Numero><Serie>" + serie +
         "</Serie></IdentificacaoRps></InfRps></Rps>";
}

// A provider whose reader takes the numbers out of the text and whose writer writes them back;
// "<Falha/>" makes the reader answer false and "<Erro/>" makes it raise.
class TProvedorNotas : public TZUReNFSeXProvider {
public:
  using TZUReNFSeXProvider::TZUReNFSeXProvider;

  // Fills the model before it answers, so even a text answered with false leaves its numbers in
  // the note. An RPS read into a note that already has an NFS-e number keeps that number, because
  // Numero is written only when InfNfse has content.
  bool LerXML(const std::string& AXml, TNFSe& ANFSe, TtpXML& ATipo, std::string& AXmlTratado,
              std::string& AAlertas) override {
    // Raised before the model is touched, which leaves the note as it was.
    if (AXml.find("<Erro/>") != std::string::npos) throw EZUReDFeException("leitor falhou");
    const std::string inf = ObterConteudoTag(AXml, "InfNfse", false, false);
    // The RPS number is looked up inside its own element; a search over the whole text would
    // return the NFS-e number that comes earlier.
    const std::string idRps = ObterConteudoTag(AXml, "IdentificacaoRps", false, false);
    ANFSe.IdentificacaoRps.Numero = ObterConteudoTag(idRps, "Numero", false, false);
    ANFSe.IdentificacaoRps.Serie = ObterConteudoTag(idRps, "Serie", false, false);
    ANFSe.Prestador.IdentificacaoPrestador.CpfCnpj = ObterConteudoTag(AXml, "Cnpj", false, false);
    if (!inf.empty()) ANFSe.Numero = ObterConteudoTag(inf, "Numero", false, false);
    // The Espelho mark is tested first, since such a text has no InfNfse and would otherwise pass
    // for an RPS.
    ATipo = AXml.find("<Espelho") != std::string::npos ? TtpXML::txmlEspelho
            : inf.empty()                             ? TtpXML::txmlRPS
                                                      : TtpXML::txmlNFSe;
    // The brackets mark text that came through the reader. Expectations with "[...]" therefore
    // prove that the treated text was stored, and those without prove that the given or generated
    // text was.
    AXmlTratado = "[" + AXml + "]";
    AAlertas = AXml.find("<Alerta/>") != std::string::npos ? "lido com alerta\r\n" : "";
    return AXml.find("<Falha/>") == std::string::npos;
  }
  // Returns the text without brackets, so a regenerated RPS can be told from one that was read.
  // Its fixed alert shows whether the alerts of a writing reach the note.
  bool GerarXml(TNFSe& ANFSe, std::string& AXml, std::string& AAlertas) override {
    AXml = Rps(ANFSe.IdentificacaoRps.Numero, ANFSe.IdentificacaoRps.Serie);
    AAlertas = "alerta\r\n";
    return true;
  }
};

class TComponenteNotas : public TZUReNFSeX {
protected:
  // Hook through which the component gets its provider; overriding it puts the test reader and
  // writer behind the normal loading and saving code.
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return std::make_unique<TProvedorNotas>(this); }
};

// Records what it is asked to print.
class TDANFSeGravado : public TZUReNFSeXDANFSeClass {
public:
  // Calls in the order they came, as "kind number"; a null note, which stands for the whole list,
  // is recorded as "todas".
  std::vector<std::string> Chamadas;
  std::string Pasta;
  void ImprimirDANFSe(const TNFSe* n) override { Chamadas.push_back("imprimir " + (n ? n->Numero : "todas")); }
  // Writes a real file and reports its path through SetArquivoPDF, since the mail test later
  // checks on disk whether that file was kept or removed.
  void ImprimirDANFSePDF(const TNFSe* n) override {
    Chamadas.push_back("pdf " + (n ? n->Numero : "todas"));
    const std::string arquivo = Pasta + "/" + (n ? n->Numero : "todas") + ".pdf";
    tarvo::teste::WriteTestFile(arquivo, "%PDF-1.4");
    SetArquivoPDF(arquivo);
  }
  // Appends instead of assigning, so old content would survive unless the caller empties the text
  // first; the printing test relies on this.
  void ImprimirDANFSePDF(std::string& AStream, const TNFSe* n) override {
    Chamadas.push_back("stream " + (n ? n->Numero : "todas"));
    AStream += "%PDF-1.4";
  }
};

// Gives each test its own component, provider and temporary folder, so neither the note list nor
// the files carry over between tests.
class NotasFiscaisNFSeTest : public ::testing::Test {
protected:
  void SetUp() override {
    C->Configuracoes().Arquivos().SetPathSalvar(Pasta.Path("salvar"));
    C->Configuracoes().Arquivos().SetPathRPS(Pasta.Path("rps"));
    // Gives the component its provider; loading a note without one raises, as the test on the
    // missing provider shows.
    C->SetProvider();
  }
  TNotasFiscais& Notas() { return C->NotasFiscais(); }
  // Loads a text and returns the note it added at the end of the list. Tests go on using this
  // pointer while the list grows and is sorted, so they depend on notes keeping their address.
  TNotaFiscal* Nota(const std::string& xml) {
    Notas().LoadFromString(xml);
    return Notas().Items(Notas().Count() - 1);
  }
  // Reads the list in its present order without searching, which makes the sorting done by a
  // search visible.
  std::vector<std::string> NumerosRps() {
    std::vector<std::string> r;
    for (int i = 0; i < Notas().Count(); ++i) r.push_back(Notas().Items(i)->NFSe().IdentificacaoRps.Numero);
    return r;
  }

  // Declared before the component, so it is destroyed after it and the folder outlives whatever
  // the component still does with its files.
  TTempFolder Pasta;
  std::unique_ptr<TComponenteNotas> C = TZUReDFe::Criar<TComponenteNotas>();
};

TEST(NotasFiscaisNFSeDono, TheOwnerMustBeTheNFSeComponent) {
  // A component of the base class: valid in itself, but not the kind of owner a note or a note
  // list accepts.
  auto outro = TZUReDFe::Criar<TZUReDFe>();
  // The unary plus turns each captureless lambda into a plain function pointer; without it the two
  // have different types and cannot share one braced list.
  for (auto criar : {+[](TZUReDFe* d) { TNotaFiscal n(d); }, +[](TZUReDFe* d) { TNotasFiscais l(d); }}) {
    try {
      criar(outro.get());
      ADD_FAILURE() << "no exception";
    } catch (const EZUReNFSeException& e) {
      EXPECT_STREQ(e.what(), "AOwner deve ser do tipo TZUReNFSeX");
    }
  }
}

TEST(NotasFiscaisNFSeDono, ReadingAndWritingNeedAProvider) {
  // The plain component with no provider set. New still works there, as adding a note needs no
  // provider; reading and writing do.
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  TNotaFiscal* n = c->NotasFiscais().New();
  for (auto passo : {+[](TNotaFiscal* x) { x->LerXML("<a/>"); }, +[](TNotaFiscal* x) { x->GerarXML(); }}) {
    try {
      passo(n);
      ADD_FAILURE() << "no exception";
    } catch (const EZUReNFSeException& e) {
      EXPECT_STREQ(e.what(), "Nenhum provedor selecionado");
    }
  }
}

TEST_F(NotasFiscaisNFSeTest, TheReadTextGoesToTheSlotOfItsKind) {
  // The model takes "5" from the note and "3" from its RPS, and the brackets show that the slot
  // holds the reader's treated text.
  TNotaFiscal* nfse = Nota(Nfse("5", "3"));
  EXPECT_EQ(nfse->XmlNfseArmazenado(), "[" + Nfse("5", "3") + "]");
  EXPECT_TRUE(nfse->XmlRps().empty());
  TNotaFiscal* rps = Nota(Rps("3"));
  EXPECT_EQ(rps->XmlRps(), "[" + Rps("3") + "]");
  EXPECT_TRUE(rps->XmlNfseArmazenado().empty());
  TNotaFiscal* espelho = Nota("<Espelho/>");
  EXPECT_EQ(espelho->XmlEspelho(), "[<Espelho/>]");

  // Writing the NFS-e XML reads it and keeps the text as given.
  rps->SetXmlNfse(Nfse("9", "3"));
  // The note was loaded as an RPS and had no NFS-e number until this text was read into it.
  EXPECT_EQ(rps->NFSe().Numero, "9");
  // No brackets: the setter runs the reader for the model but stores the text it was handed.
  EXPECT_EQ(rps->XmlNfseArmazenado(), Nfse("9", "3"));

  // Written from the model, whose RPS number is still 3 after the NFS-e was read, and returned as
  // the writer gave it.
  EXPECT_EQ(rps->GerarXML(), Rps("3"));
  EXPECT_EQ(rps->Alertas(), "alerta\r\n");
  // The alerts are those of the last reading or writing of the note.
  rps->LerXML("<Alerta/>");
  EXPECT_EQ(rps->Alertas(), "lido com alerta\r\n");
  rps->LerXML(Rps("3"));
  // A reading without alerts clears the earlier one; alerts do not pile up.
  EXPECT_EQ(rps->Alertas(), "");
}

// The declaration is made when the text is read out, not when it is stored. Empty text stays
// empty, a missing declaration is added, and an ISO-8859-1 label is replaced while the bytes of
// "ç" stay the same, as the stored text is already UTF-8. A declaration that says utf-8 in small
// letters is left as it stands.
TEST_F(NotasFiscaisNFSeTest, ReadingTheNFSeXmlGivesOneUtf8Declaration) {
  const struct {
    const char* Armazenado;
    const char* Lido;
  } casos[] = {
      {"", ""},
      {"<a>ç</a>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>ç</a>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ç</a>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>ç</a>"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
  };
  // One note serves all the cases; each setting replaces the text before it.
  TNotaFiscal* n = Notas().New();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Armazenado);
    n->SetXmlNfse(caso.Armazenado);
    EXPECT_EQ(n->XmlNfse(), caso.Lido);
  }
}

TEST_F(NotasFiscaisNFSeTest, LoadingIsTrueOnlyWhenTheReaderReadANote) {
  EXPECT_TRUE(Notas().LoadFromString(Rps("1")));
  // The false answer reports the reading, not the list: the note was added beforehand and stays,
  // which gives the count of 2.
  EXPECT_FALSE(Notas().LoadFromString("<Falha/>"));
  EXPECT_EQ(Notas().Count(), 2);
  EXPECT_THROW(Notas().LoadFromString("<Erro/>"), EZUReDFeException);
  EXPECT_EQ(Notas().Count(), 3);  // the note of the failed text stays

  // The second argument asks for the RPS to be generated again after loading. Three notes are
  // already in the list, so this one has index 3, and its text has no brackets because the writer
  // produced it.
  Notas().LoadFromString(Rps("4"), true);
  EXPECT_EQ(Notas().Items(3)->XmlRps(), Rps("4"));  // regenerated from the model

  std::istringstream fluxo(Rps("8"));
  // Takes the opening "<" so that the stream is no longer at its start when the loading begins.
  fluxo.get();
  EXPECT_TRUE(Notas().LoadFromStream(fluxo));  // from the stream's start
  EXPECT_EQ(Notas().Items(4)->NFSe().IdentificacaoRps.Numero, "8");
}

// The kind the reader found decides which name is filled: an RPS file sets NomeArqRps and an NFS-e
// file sets NomeArq, the other staying empty. A missing file raises instead of answering false.
TEST_F(NotasFiscaisNFSeTest, AFileNamesTheNoteItHolds) {
  const std::string rps = Pasta.Write("1-rps.xml", Rps("1"));
  const std::string nfse = Pasta.Write("1-nfse.xml", Nfse("7", "1"));
  ASSERT_TRUE(Notas().LoadFromFile(rps));
  EXPECT_EQ(Notas().Items(0)->NomeArqRps(), rps);
  EXPECT_TRUE(Notas().Items(0)->NomeArq().empty());
  ASSERT_TRUE(Notas().LoadFromFile(nfse));
  EXPECT_EQ(Notas().Items(1)->NomeArq(), nfse);
  EXPECT_TRUE(Notas().Items(1)->NomeArqRps().empty());
  EXPECT_THROW(Notas().LoadFromFile(Pasta.Path("nada.xml")), EZUReNFSeException);
}

TEST_F(NotasFiscaisNFSeTest, SearchesSortTheListByTheirKey) {
  EXPECT_EQ(Notas().FindByRps("1"), nullptr);  // empty list
  // The notes go in with RPS numbers 10, 2, 7 and "abc", an order that matches neither a numeric
  // nor an alphabetic sort.
  Nota(Nfse("300", "10"));
  Nota(Nfse("100", "2"));
  Nota(Nfse("200", "7", "2"));
  Nota(Rps("abc"));

  TNotaFiscal* n = Notas().FindByRps("7");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->NFSe().Numero, "200");
  // The search left the list sorted by number: as text, "10" would come before "2". The unreadable
  // "abc" sorts ahead of the numbers.
  EXPECT_EQ(NumerosRps(), (std::vector<std::string>{"abc", "2", "7", "10"}));
  // Compared by value, so leading zeros do not matter; the series in the next check is matched the
  // same way.
  EXPECT_EQ(Notas().FindByRps("007"), n);
  EXPECT_EQ(Notas().FindByRps("7", "00002"), n);
  EXPECT_EQ(Notas().FindByRps("7", "1"), nullptr);  // another series
  // A number that is no number names no RPS: neither the text nor a note's unreadable number.
  EXPECT_EQ(Notas().FindByRps("x"), nullptr);
  EXPECT_EQ(Notas().FindByRps("0"), nullptr);
  EXPECT_EQ(Notas().FindByRps(""), nullptr);

  // Sorted again by NFS-e number.
  ASSERT_NE(Notas().FindByNFSe("300"), nullptr);
  EXPECT_EQ(Notas().FindByNFSe("300")->NFSe().IdentificacaoRps.Numero, "10");
  // The notes' NFS-e numbers are now none, 100, 200 and 300, which happens to give the same
  // sequence of RPS numbers as the sort before.
  EXPECT_EQ(NumerosRps(), (std::vector<std::string>{"abc", "2", "7", "10"}));
  EXPECT_EQ(Notas().FindByNFSe("400"), nullptr);
  // One note has no NFS-e number, yet an empty search text does not match it.
  EXPECT_EQ(Notas().FindByNFSe(""), nullptr);

  // A new note forgets the order: the next search sorts again.
  Nota(Nfse("50", "1"));
  EXPECT_EQ(Notas().FindByRps("1")->NFSe().Numero, "50");
  // RPS 1 was added at the end and now stands second, behind "abc".
  EXPECT_EQ(NumerosRps(), (std::vector<std::string>{"abc", "1", "2", "7", "10"}));
}

// The three parts form one key, with each part filled up with zeros on both sides of the
// comparison. The notes share RPS 15, so issuer and series have to tell them apart. The stored CPF
// 12345678909 becomes 00012345678909 and is found in either form, and series "001" is found by "1"
// and by "00001". A number that cannot be read finds nothing.
TEST_F(NotasFiscaisNFSeTest, SearchByIssuerSeriesAndRpsPadsEachPart) {
  Nota(Nfse("1", "15", "001", "11222333000181"));
  Nota(Nfse("2", "15", "001", "12345678909"));
  Nota(Nfse("3", "15", "2", "11222333000181"));
  const struct {
    const char* Cnpj;
    const char* Serie;
    const char* Rps;
    const char* Numero;  // of the note found; empty for none
  } casos[] = {
      {"11222333000181", "1", "15", "1"},
      {"11222333000181", "00001", "000015", "1"},
      {"00012345678909", "1", "15", "2"},  // a CPF counts padded to 14
      {"12345678909", "001", "15", "2"},
      {"11222333000181", "2", "15", "3"},
      {"11222333000181", "3", "15", ""},
      {"11222333000181", "1", "x", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Cnpj) + "/" + caso.Serie + "/" + caso.Rps);
    TNotaFiscal* n = Notas().FindByCnpjCpfSerieRps(caso.Cnpj, caso.Serie, caso.Rps);
    // A null result is compared as empty text, so the rows that expect no note need no branch of
    // their own.
    EXPECT_EQ(n ? n->NFSe().Numero : "", caso.Numero);
  }
}

// Blanks, tabs and line breaks between the notes are skipped, as is the declaration in front of
// the wrapper. A closing tag written "</Nfse >" is not recognised, so that text gives no note and
// the answer is false. In the last case both the CompNfse and the bare Nfse after it are loaded,
// in their order in the text.
TEST_F(NotasFiscaisNFSeTest, LoadingSeveralNFSeCutsByTheFirstElementNameFound) {
  const struct {
    const char* Nome;
    std::string Texto;
    bool Resultado;
    std::vector<std::string> Numeros;
  } casos[] = {
      {"three CompNfse in a wrapper",
       "<?xml version=\"1.0\"?><Lista xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n" + Nfse("1", "1") +
           "\n " + Nfse("2", "2") + "\t" + Nfse("3", "3") + "</Lista>",
       true,
       {"1", "2", "3"}},
      {"an Nfse that closes with a blank", "<Lista><Nfse><InfNfse><Numero>4</Numero></InfNfse></Nfse ></Lista>", false,
       {}},
      {"CompNfse before Nfse", "<Lista>" + Nfse("5", "5") + "<Nfse><InfNfse><Numero>6</Numero></InfNfse></Nfse></Lista>",
       true,
       {"5", "6"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Loading adds to the list, so it is emptied for the numbers to be those of this case alone.
    Notas().Clear();
    EXPECT_EQ(Notas().LoadFromLoteNfse(caso.Texto), caso.Resultado);
    std::vector<std::string> numeros;
    for (int i = 0; i < Notas().Count(); ++i) numeros.push_back(Notas().Items(i)->NFSe().Numero);
    EXPECT_EQ(numeros, caso.Numeros);
  }
  // The first case's notes each hold one CompNfse and are named by their key.
  Notas().Clear();
  Notas().LoadFromLoteNfse("<L>" + Nfse("1", "1") + Nfse("2", "2") + "</L>");
  ASSERT_EQ(Notas().Count(), 2);
  // The reader got the second CompNfse with its own tags, and nothing of the wrapper or of the
  // first note.
  EXPECT_EQ(Notas().Items(1)->XmlNfseArmazenado(), "[" + Nfse("2", "2") + "]");
  EXPECT_EQ(Notas().Items(0)->NomeArq(), "1-nfse.xml");
  EXPECT_EQ(Notas().Items(1)->NomeArq(), "2-nfse.xml");

  // From a file: the notes take its name.
  Notas().Clear();
  const std::string arquivo = Pasta.Write("lote.xml", "<L>" + Nfse("8", "8") + Nfse("9", "9") + "</L>");
  // The same method takes a path or the text itself; given a path, the notes are named after the
  // file and not by their key, which here would be "9-nfse.xml".
  EXPECT_TRUE(Notas().LoadFromLoteNfse(arquivo));
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(1)->NomeArq(), arquivo);
}

// With no name and no folder given, the name is number plus series, "12" and "A" making
// "12A-rps.xml", in the RPS folder. Both kinds in the loop end in the same place, so the second
// round writes the same file again.
TEST_F(NotasFiscaisNFSeTest, SavesTheRpsUnderItsDefaultName) {
  for (TtpXML tipo : {TtpXML::txmlRPS, TtpXML::txmlEspelho}) {
    SCOPED_TRACE(static_cast<int>(tipo));
    TNotaFiscal* n = Nota(Rps("12", "A"));
    EXPECT_TRUE(n->GravarXML("", "", tipo));
    EXPECT_EQ(n->NomeArqRps(), Pasta.Path("rps") + "/12A-rps.xml");
    // Searched for instead of compared whole, as the file may hold a declaration ahead of the
    // note's text.
    EXPECT_NE(tarvo::teste::ReadTestFile(n->NomeArqRps()).find(n->XmlRps()), std::string::npos);
  }
  TNotaFiscal* semChave = Notas().New();
  // The text itself is not empty, so the error comes from the missing key and not from having
  // nothing to save.
  semChave->SetXmlRps(Rps(""));
  try {
    semChave->GravarXML("", "", TtpXML::txmlRPS);
    ADD_FAILURE() << "no exception";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "ID Inválido. Impossível Salvar XML");
  }
}

TEST_F(NotasFiscaisNFSeTest, SavesEachNFSeUnderItsOwnName) {
  TNotaFiscal* a = Nota(Nfse("21", "1"));
  TNotaFiscal* b = Nota(Nfse("22", "2"));
  const std::string pasta = Pasta.Path("notas");
  EXPECT_TRUE(a->GravarXML("nota", pasta));
  // The extension is added to the name, and NomeArq keeps the file name without its folder, unlike
  // NomeArqRps, which holds the whole path.
  EXPECT_EQ(a->NomeArq(), "nota.xml");
  EXPECT_TRUE(fs::exists(pasta + "/nota.xml"));

  // A file name serves one note: the second note of the list keeps its own name.
  EXPECT_TRUE(Notas().GravarXML(pasta + "/unica.xml"));
  EXPECT_NE(tarvo::teste::ReadTestFile(pasta + "/unica.xml").find("<Numero>21</Numero>"), std::string::npos);
  EXPECT_NE(tarvo::teste::ReadTestFile(pasta + "/22-nfse.xml").find("<Numero>22</Numero>"), std::string::npos);
  // The closing slash marks the path as a folder, so both notes use their own names.
  EXPECT_TRUE(Notas().GravarXML(pasta + "/"));
  EXPECT_TRUE(fs::exists(pasta + "/21-nfse.xml"));
  EXPECT_EQ(b->NomeArq(), "22-nfse.xml");

  // A note holding only its RPS has no NFS-e to save: an error, and no file under that name.
  TNotaFiscal* rps = Nota(Rps("30"));
  // RPS 30 of series 1 has the key "301", hence the file name that must not appear.
  EXPECT_THROW(rps->GravarXML("", pasta), EZUReDFeException);
  EXPECT_FALSE(fs::exists(pasta + "/301-nfse.xml"));
  bool tratado = false;
  // The handler sets the flag it gets by reference, which tells the component that the error was
  // dealt with, and notes that it was called. Saving the list then answers false, where saving the
  // single note raised.
  C->SetOnGerarLog([&](const std::string&, bool& t) { t = tratado = true; });
  EXPECT_FALSE(Notas().GravarXML(pasta + "/"));
  EXPECT_TRUE(tratado);
}

TEST_F(NotasFiscaisNFSeTest, PrintsThroughTheLinkedPrintOut) {
  TNotaFiscal* n = Nota(Nfse("40", "4"));
  std::string fluxo;
  // The note and the list, each printed directly, to a PDF file and to a stream; without a linked
  // print-out all six must raise the same error.
  const std::vector<std::function<void()>> impressoes = {
      [&] { n->Imprimir(); },      [&] { n->ImprimirPDF(); },      [&] { n->ImprimirPDF(fluxo); },
      [&] { Notas().Imprimir(); }, [&] { Notas().ImprimirPDF(); }, [&] { Notas().ImprimirPDF(fluxo); }};
  for (const auto& imprimir : impressoes) {
    try {
      imprimir();
      ADD_FAILURE() << "no exception";
    } catch (const EZUReNFSeException& e) {
      EXPECT_STREQ(e.what(), "Componente DANFSE não associado.");
    }
  }

  // Both settings are made before linking, to show below that printing carries them into the
  // print-out.
  C->Configuracoes().Geral().SetProvedor(TnfseProvedor::proGinfes);
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  {
    // Lives in its own block so that it is destroyed while still linked, and the component must
    // then have let go of it.
    TDANFSeGravado d;
    d.Pasta = Pasta.Path("");
    C->SetDANFSE(&d);
    EXPECT_EQ(d.ZUReNFSe(), C.get());
    n->Imprimir();
    EXPECT_EQ(d.Provedor, TnfseProvedor::proGinfes);
    EXPECT_EQ(d.Producao, TnfseSimNao::snNao);
    // Set by hand against the configured environment, so that any change made by the stream
    // printing would show.
    d.Producao = TnfseSimNao::snSim;
    fluxo = "antigo";
    n->ImprimirPDF(fluxo);
    // The recorder appends, so the missing "antigo" proves that the text was emptied before
    // printing.
    EXPECT_EQ(fluxo, "%PDF-1.4");
    EXPECT_EQ(d.Producao, TnfseSimNao::snSim);  // the stream leaves the environment alone
    Notas().Imprimir();
    Notas().ImprimirPDF();
    // Note 40 is handed over as itself, the list as a null pointer, recorded as "todas".
    EXPECT_EQ(d.Chamadas, (std::vector<std::string>{"imprimir 40", "stream 40", "imprimir todas", "pdf todas"}));
  }
  EXPECT_EQ(C->DANFSE(), nullptr);  // a destroyed print-out is no longer linked
}

TEST_F(NotasFiscaisNFSeTest, MailsTheNoteWithItsPdf) {
  TNotaFiscal* n = Nota(Nfse("50", "5"));
  try {
    n->EnviarEmail("a@exemplo.com.br", "NFS-e");
    ADD_FAILURE() << "no exception";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Componente ZUReMail não associado");
  }

  // The recorder keeps what would have been sent, split into attachments held as text and
  // attachments given as file paths.
  auto mail = std::make_shared<tarvo::teste::TMailGravado>();
  C->SetMAIL(mail);
  TDANFSeGravado d;
  d.Pasta = Pasta.Path("");
  C->SetDANFSE(&d);
  std::vector<TStatusZUReNFSe> estados;
  // The handler reads the status at each change, so the vector holds the sequence and not just the
  // last state.
  C->SetOnStatusChange([&](TZUReDFe&) { estados.push_back(C->Status()); });

  // The last argument says whether the PDF file is kept after sending. With false it has to be
  // gone by the next lines; the second sending passes true and finds it on disk.
  n->EnviarEmail("a@exemplo.com.br", "NFS-e", {"Segue a nota."}, true, {}, {}, {}, false);
  EXPECT_EQ(mail->Envios, 1);
  ASSERT_EQ(mail->Anexos.size(), 1u);
  // The XML travels as stored text under the note's default name, while the PDF is attached from
  // its file.
  EXPECT_EQ(mail->Anexos[0].first, "50-nfse.xml");
  EXPECT_EQ(mail->Anexos[0].second, n->XmlNfseArmazenado());
  ASSERT_EQ(mail->Arquivos.size(), 1u);
  EXPECT_FALSE(fs::exists(mail->Arquivos[0]));  // not kept
  EXPECT_EQ(estados, (std::vector<TStatusZUReNFSe>{TStatusZUReNFSe::stNFSeEmail, TStatusZUReNFSe::stNFSeIdle}));

  n->EnviarEmail("a@exemplo.com.br", "NFS-e", {}, true, {}, {}, {}, true);
  // The last recorded path is the one of this second sending.
  EXPECT_TRUE(fs::exists(mail->Arquivos.back()));
  C->SetDANFSE(nullptr);
  // Unlinking clears the print-out's pointer back to the component as well, so neither side refers
  // to the other.
  EXPECT_EQ(d.ZUReNFSe(), nullptr);
}

}  // namespace
}  // namespace tarvo::nfse::teste
