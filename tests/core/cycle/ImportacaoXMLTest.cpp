// The import of received documents and events against the stand-in authority and a database
// made for the test: the folder passes, the stored rows and history, the archive, the
// duplicates and errors folders, and the files refused.
#include "core/support/NotasStandIn.h"

#include "core/cycle/ImportacaoXML.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <filesystem>
#include <fstream>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/Revisao.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::ValorSQL;
using tarvo::teste::TextoSQL;
using tarvo::teste::ExecutarSQL;
using tarvo::nfe::NotaFiscal;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::TRAVuZEv;
using tarvo::nfe::teste::AdicionarNotaStandIn;
using tarvo::nfe::teste::NovoComponenteStandIn;
using tarvo::teste::ServidorNFe;
using tarvo::teste::TTempFolder;
using tarvo::teste::kDestinatarioStandIn;
using tarvo::teste::TTestCertificates;
using enum TZUReTipoEvento;

// The company receives; the certificate's company is the supplier that signs.

std::size_t ArquivosEm(const std::string& pasta) {
  // The error_code form makes a missing folder count as 0 instead of throwing, so a test can ask
  // about a folder that was never created. Files in subfolders count too, folders do not.
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) return 0;
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file()) ++n;
  return n;
}

// Each test leaves files in the entry folder, runs a pass and checks where the files went, what
// was stored and what was reported. The settings are globals, so SetUp fills them and TearDown
// undoes those that point to this test's folder and data module.
class ImportacaoXMLTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    // Made first: the entry folder lies inside banco->Pasta. The company in the ini is the same
    // one put into Emitente below, so the notes are addressed to it.
    banco = std::make_unique<::tarvo::teste::TBancoTeste>(
        "importacao", "[WebService]\nUF=SP\nAmbiente=2\n[Emitente]\nCNPJ=" + kDestinatarioStandIn + "\n");
    Emitente.CNPJCPF = kDestinatarioStandIn;
    Emitente.UF = "SP";
    WebService.Ambiente = 2;
    Geral.DiasVer = 0;
    entrada = banco->Pasta + "/xml";
    Geral.PathEntradaXML = entrada;
    fs::create_directories(entrada);
    ServidorNFe().ClearRequests();
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, ServidorNFe(), 30000);
    dmNfeRec = new TdmNfeRec();
    dmNfeRec->DataModuleCreate();
    ::tarvo::teste::ApontarParaStandIn(dmNfeRec->RAVuZEv(), pasta, ServidorNFe(), 30000);
    fornecedor = NovoComponenteStandIn(pasta, ServidorNFe());
  }
  void TearDown() override {
    // Deleted while the database still exists, and set to null because the pointer is global.
    delete dmNfeRec;
    dmNfeRec = nullptr;
    Geral.PathEntradaXML.clear();
    banco.reset();
  }

  // A supplier's authorised note, as it arrives.
  std::string NotaRecebida(int numero, std::string& chave, int cStat = 100) {
    // Emptied so that the component holds and signs just this note. The same number gives the same
    // key again, which the event tests rely on.
    fornecedor->NotasFiscais().Clear();
    NotaFiscal* n = AdicionarNotaStandIn(*fornecedor, numero);
    fornecedor->NotasFiscais().Assinar();
    chave = n->NumID();
    // The protocol is nine fixed digits and the number padded to six: 4 gives 135250000000004. The
    // number may have six digits at most, since the padding is 6 minus its length.
    return ::tarvo::teste::NFeProcAssinada(*n, "135250000" + std::string(6 - std::to_string(numero).size(), '0') +
                                                   std::to_string(numero), cStat);
  }
  std::string Deixar(const std::string& nome, const std::string& conteudo) {
    ::tarvo::teste::WriteTestFile(entrada + "/" + nome, conteudo);
    return entrada + "/" + nome;
  }
  // The supplier's cancellation as the authority registers it: its processed event, signed.
  std::string CancelamentoRecebido(int numero, std::string& chave) { return EventoRecebido(numero, chave, teCancelamento); }
  // The same for a correction letter (sequence 1).
  std::string EventoRecebido(int numero, std::string& chave, TZUReTipoEvento tipo) {
    // The event needs the note it refers to, so the note is made here too; chave returns its key,
    // but the note itself is neither left in the folder nor stored.
    const std::string nfe = NotaRecebida(numero, chave);
    return ::tarvo::teste::EventoRecebidoStandIn(*fornecedor, ServidorNFe(), nfe, chave, tipo);
  }
  std::string Nota(const std::string& chave, const std::string& coluna) {
    return TextoSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + chave + "'");
  }
  // The list is written in the system code page.
  std::string Lista() { return Win1252ToUtf8(::tarvo::teste::ReadFile(entrada + "/ERROS/ListaDeXML.txt")); }

  TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::unique_ptr<TRAVuZEv> fornecedor;
  // The folder the passes read; ERROS and ArqDuplic are created inside it.
  std::string entrada;
  ::tarvo::teste::TCaixasGravadas caixas;
};

TEST_F(ImportacaoXMLTest, TwentyReceivedNotesAreImportedOverTwoPassesAndADuplicateSetAside) {
  // Over-use says nothing of the notes: they are stored from their own protocols.
  ServidorNFe().SetAnswers({::tarvo::teste::RespostaNFe("NFeConsultaProtocolo4",
                                                        ::tarvo::teste::RetConsSitStandIn("", 656))});
  std::vector<std::string> chaves(20);
  // Kept to compare with the stored XML byte for byte and to send the same note again later.
  std::string primeira;
  for (int i = 0; i < 20; ++i) {
    const std::string xml = NotaRecebida(i + 1, chaves[i]);
    if (i == 0) primeira = xml;
    Deixar("nota" + std::to_string(100 + i) + ".xml", xml);
  }
  LoadXMLEntrada();
  // One pass takes eleven files: 20 leave 9 for the second.
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 11);
  EXPECT_EQ(ArquivosEm(entrada), 9u);
  LoadXMLEntrada();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 20);
  EXPECT_EQ(ArquivosEm(entrada), 0u);
  // Imported files are moved to the archive under the current year, so none is lost and the entry
  // folder ends empty.
  EXPECT_EQ(ArquivosEm(Geral.PathAplicativo + "/nfe_entrada/xml/" + FormatDateTime("yyyy", Now())), 20u);

  // chaves[3] belongs to note number 4, hence the protocol ending in 4 below.
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chaves[3]), "12(XML Importado) 25(Não consultado na sefaz!)");
  EXPECT_EQ(Nota(chaves[3], "ENV_REC"), "R");
  EXPECT_EQ(Nota(chaves[3], "CNPJ_DESTINATARIO"), kDestinatarioStandIn);
  EXPECT_EQ(Nota(chaves[3], "NPROT"), "135250000000004");
  EXPECT_EQ(Nota(chaves[3], "SITUACAO"), "AUTORIZADA");
  // Byte for byte as received.
  EXPECT_EQ(Nota(chaves[0], "FILE_XML"), primeira);
  // A consultation that learned nothing must not be recorded as one: no history line says that the
  // authority was asked.
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG WHERE STSCOD IN (13, 21)").toInt(), 0);
  // The refusal is not lost, though: the user sees it among the messages of the import.
  ASSERT_FALSE(dmNfeRec->cdsMenssagens.empty());
  EXPECT_EQ(dmNfeRec->cdsMenssagens.front().Mensagem, "656 - Rejeicao: Consumo Indevido");

  const std::string duplicada = Deixar("de-novo.xml", primeira);
  LoadXMLEntrada();
  EXPECT_FALSE(fs::exists(duplicada));
  EXPECT_TRUE(fs::exists(entrada + "/ArqDuplic/" + FormatDateTime("ddmmyyyy", Now()) + "/de-novo.xml"));
  // Twenty notes with two history lines each make 40, so the duplicate added none.
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTALOG").toInt(), 40);
  // A duplicate is set aside in its own folder and is not an error, so the list stays empty.
  EXPECT_EQ(Lista(), "");
}

TEST_F(ImportacaoXMLTest, ANoteTheSupplierCancelledGetsItsCancellationFromTheConsultation) {
  std::string chave;
  const std::string xml = NotaRecebida(7, chave);
  // The cancellation has its own protocol, ending in 444; the note's, ending in 007, appears
  // inside it and must not be taken for it.
  const std::string evento =
      ::tarvo::teste::ProcEventoStandIn(chave, "110111", 1, 135, "135250000000444",
                                        "<descEvento>Cancelamento</descEvento><nProt>135250000000007</nProt>"
                                        "<xJust>Cancelamento por erro de digitacao</xJust>");
  // The note's own file says it is authorised (100). The later answer, 101 with the event, has to
  // prevail.
  ServidorNFe().SetAnswers({::tarvo::teste::RespostaNFe("NFeConsultaProtocolo4",
                                                        ::tarvo::teste::RetConsSitStandIn(chave, 101, evento))});
  Deixar("cancelada.xml", xml);
  LoadXMLEntrada();
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chave), "12(XML Importado) 13(Consulta Sefaz) 35");
  EXPECT_EQ(Nota(chave, "NPROTCAN"), "135250000000444");
  EXPECT_EQ(Nota(chave, "CSTAT"), "101");
  EXPECT_NE(Nota(chave, "FILE_CAN").find("<tpEvento>110111</tpEvento>"), std::string::npos);
  EXPECT_FALSE(Nota(chave, "DTREVISADO").empty());
  bool avisada = false;
  // rfind from position 0 tests the beginning of the message only, as what follows the fixed words
  // is not checked.
  for (const TMensagemImportacao& m : dmNfeRec->cdsMenssagens)
    avisada |= m.Mensagem.rfind("NOTA CANCELADA NA SEFAZ, VERIFIQUE JUNTO AO FORNECEDOR ", 0) == 0;
  EXPECT_TRUE(avisada);
}

TEST_F(ImportacaoXMLTest, BadFilesAreSetAsideWithTheirReasonAndNothingStored) {
  ServidorNFe().SetAnswers({::tarvo::teste::RespostaNFe("NFeConsultaProtocolo4",
                                                        ::tarvo::teste::RetConsSitStandIn("", 656))});
  std::string chave;
  std::string forjada = NotaRecebida(31, chave);
  // One byte of the signed note changed: the quantity of its item.
  const std::size_t p = forjada.find("<vProd>");
  ASSERT_NE(p, std::string::npos);
  // "<vProd>" has seven characters, so p + 7 is the first digit of the value. A 9 becomes 8 and
  // anything else 9, so the byte differs in every case and the signature no longer matches.
  forjada[p + 7] = forjada[p + 7] == '9' ? '8' : '9';
  std::string caminho = NotaRecebida(32, chave);
  // Only the key in the protocol is changed, not the signed note, so the refusal expected is that
  // of the key and not of the signature. A key with "../" must never become part of a path.
  caminho = StringReplace(caminho, "<chNFe>" + chave + "</chNFe>", "<chNFe>../../../../etc/passwd</chNFe>");
  struct TCaso {
    const char* Nome;
    std::string Arquivo;
    std::string Destino;  // where the file goes
    std::string Motivo;   // in the error list or in the box
  };
  // Two places for refused files: what cannot be read as a document goes to the archive's Erros,
  // while a document that fails its checks goes to ERROS in the entry folder.
  const std::string erros = Geral.PathAplicativo + "/nfe_entrada/xml/Erros/";
  // Building the table also writes the files, because Deixar returns the path of what it has
  // written; all three are in place before the pass.
  const TCaso casos[] = {
      {"nao e xml", Deixar("texto.xml", "isto nao e um documento"), erros + "texto.xml", "<PrcVerificXML>"},
      {"assinatura forjada", Deixar("forjada.xml", forjada), entrada + "/ERROS/forjada.xml", "Assinatura digital"},
      {"chave com caminho", Deixar("caminho.xml", caminho), entrada + "/ERROS/caminho.xml", "Chave de acesso inválida"},
  };
  // A 50 MB file, refused before it is read.
  const std::string grande = entrada + "/grande.xml";
  { std::ofstream(grande) << "<nfeProc>"; }
  // Growing the file afterwards gives it its size without writing 50 MB. The stream is closed by
  // then, as its block has ended.
  fs::resize_file(grande, 50u * 1024 * 1024);

  LoadXMLEntrada();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 0);
  const std::string lista = Lista();
  std::string caixa;
  // The reason may be in the error list or in a message box, depending on the step that refused
  // the file, so both texts are searched.
  for (const std::string& t : caixas.Textos) caixa += t + "\n";
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_FALSE(fs::exists(c.Arquivo));
    EXPECT_TRUE(fs::exists(c.Destino));
    EXPECT_TRUE(lista.find(c.Motivo) != std::string::npos || caixa.find(c.Motivo) != std::string::npos)
        << lista << caixa;
  }
  EXPECT_FALSE(fs::exists(grande));
  EXPECT_TRUE(fs::exists(erros + "grande.xml"));
  EXPECT_NE(caixa.find("Arquivo maior que o limite de 5 MB"), std::string::npos) << caixa;
  // ERROS lies inside the entry folder and is counted; texto.xml and grande.xml have left it for
  // the archive.
  EXPECT_EQ(ArquivosEm(entrada), 2u + 1u);  // the two in ERROS and the error list
}

TEST_F(ImportacaoXMLTest, ClassificationReadsKindIssuerAndRecipientFromTheElements) {
  std::string chave;
  const std::string nfe = NotaRecebida(41, chave);
  // The same note with only its recipient changed, so that a different result can come from
  // nothing else.
  const std::string outros = StringReplace(nfe, "<CNPJ>" + kDestinatarioStandIn + "</CNPJ>", "<CNPJ>11444777000161</CNPJ>");
  const std::string cpf = StringReplace(nfe, "<CNPJ>" + kDestinatarioStandIn + "</CNPJ>", "<CPF>12345678909</CPF>");
  struct TCaso {
    const char* Nome;
    std::string Xml;
    std::string Tipos;
  };
  // The kind comes from the elements and the event code: 110111 is a cancellation and 110110 a
  // correction letter, while 210200 is no kind to import and gives an empty list.
  const TCaso casos[] = {
      {"para a empresa", nfe, "NFe"},
      {"de outros para outros", outros, ""},
      {"para um CPF", cpf, "NFe"},
      {"cancelamento", ::tarvo::teste::ProcEventoStandIn(chave, "110111", 1, 135, "1", "<xJust>x</xJust>"), "Canc"},
      {"carta", ::tarvo::teste::ProcEventoStandIn(chave, "110110", 1, 135, "1", "<xCorrecao>x</xCorrecao>"), "CCe"},
      {"manifestacao", ::tarvo::teste::ProcEventoStandIn(chave, "210200", 1, 135, "1", "<descEvento>x</descEvento>"), ""},
      // The words in a text are not the document's kind.
      {"texto", "<obs>infNFe nfeProc infCTe</obs>", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The kinds are added to the list and the key is written to k, so each case starts with both
    // empty.
    std::vector<std::string> tipos;
    std::string k;
    PrcVerificXML(tipos, "", c.Xml, k, "", "CHNFe");
    EXPECT_EQ(Join(tipos, ","), c.Tipos);
  }
  std::vector<std::string> tipos;
  std::string k;
  PrcVerificXML(tipos, "", nfe, k, "", "CHNFe");
  EXPECT_EQ(k, chave);
  // Leaving a document unclassified raises no message box. The front() is evaluated only when the
  // check fails, and then the list has an entry.
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

TEST_F(ImportacaoXMLTest, CancellationEventFilesAreImportedAndOtherKindsSetAside) {
  std::string ch1, ch2, chNota;
  const std::string ev1 = CancelamentoRecebido(51, ch1);
  const std::string ev2 = CancelamentoRecebido(52, ch2);
  // Both notes were imported before, without consultation; the first arrives again.
  std::string guardada;
  // The cancellations need their notes in the database. Each file is removed after its import so
  // that LoadNFeXML finds only the files left from here on.
  for (int num : {51, 52}) {
    std::string k;
    const std::string xml = NotaRecebida(num, k);
    const std::string arq = Deixar("n" + std::to_string(num) + ".xml", xml);
    ImportarXML(arq, false);
    fs::remove(arq);
    if (num == 51) guardada = xml;
  }
  const std::string repetida = Deixar("repetida.xml", guardada);
  const std::string nota = Deixar("nota.xml", NotaRecebida(53, chNota));
  Deixar("cancelamento1.xml", ev1);
  Deixar("cancelamento2.xml", ev2);
  std::string forjado = ev2;
  // One letter of the justification changes case. The event stays well formed and just as long, so
  // only the signature check can refuse it.
  forjado.replace(forjado.find("Cancelamento por erro"), 1, "c");
  Deixar("forjado.xml", forjado);
  // This pass stores events, not notes: it only sorts the notes it meets.
  LoadNFeXML();
  for (const std::string* ch : {&ch1, &ch2}) {
    SCOPED_TRACE(*ch);
    EXPECT_EQ(Nota(*ch, "NPROTCAN"), "135250000000555");
    EXPECT_EQ(Nota(*ch, "SITUACAO"), "CANCELADA");
    // The space before 35 makes it match a history entry and not digits inside another number.
    EXPECT_NE(::tarvo::teste::HistoriaNota(*ch).find(" 35"), std::string::npos) << ::tarvo::teste::HistoriaNota(*ch);
  }
  // A stored note is set aside; a new one waits for the import.
  EXPECT_FALSE(fs::exists(repetida));
  EXPECT_TRUE(fs::exists(entrada + "/ArqDuplic/" + FormatDateTime("ddmmyyyy", Now()) + "/repetida.xml"));
  // Still in the entry folder and without a row, so a later LoadXMLEntrada can take it.
  EXPECT_TRUE(fs::exists(nota));
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + chNota + "'").toInt(), 0);
  EXPECT_TRUE(fs::exists(entrada + "/ERROS/forjado.xml"));
  EXPECT_NE(Lista().find("Assinatura digital do evento"), std::string::npos) << Lista();
}

TEST_F(ImportacaoXMLTest, CorrectionLettersOfAConsultationAreAddedOnce) {
  std::string chave;
  const std::string arq = Deixar("n.xml", NotaRecebida(61, chave));
  ImportarXML(arq, false);
  // A letter's protocol ends in its sequence: 2 gives 135250000000902, so each stored row can be
  // traced to its event.
  auto cartaDe = [&](int seq) {
    return ::tarvo::teste::ProcEventoStandIn(chave, "110110", seq, 135, "13525000000090" + std::to_string(seq),
                                             "<descEvento>Carta de Correcao</descEvento><xCorrecao>Correcao numero " +
                                                 std::to_string(seq) + " do endereco</xCorrecao>");
  };
  // Letter 1 is stored beforehand with a text of its own. If the consultation wrote over it, "ja
  // gravada" would be gone; if it did not recognise it, there would be three rows.
  ExecutarSQL("INSERT INTO NOTACCE (CCE_ID, NOTA_ID, CCE_SEQUENCIA, CCE_TEXTO, STSCOD) SELECT 0, ID, 1, 'ja gravada', 65 "
           "FROM NOTA");
  ServidorNFe().SetAnswers({::tarvo::teste::RespostaNFe(
      "NFeConsultaProtocolo4", ::tarvo::teste::RetConsSitStandIn(chave, 100, cartaDe(1) + cartaDe(2)))});
  // The key has to be set before Executar, and PrcConsultaEventoCartaCorrecao then reads the
  // events from the answer the component holds.
  dmNfeRec->RAVuZEv().WebServices().Consulta().SetNFeChave(chave);
  dmNfeRec->RAVuZEv().WebServices().Consulta().Executar();
  PrcConsultaEventoCartaCorrecao(dmNfeRec->RAVuZEv());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTACCE").toInt(), 2);
  EXPECT_EQ(TextoSQL("SELECT CCE_TEXTO FROM NOTACCE WHERE CCE_SEQUENCIA = 1"), "ja gravada");
  EXPECT_EQ(TextoSQL("SELECT CCE_TEXTO FROM NOTACCE WHERE CCE_SEQUENCIA = 2"), "Correcao numero 2 do endereco");
  EXPECT_EQ(TextoSQL("SELECT CCE_PROTOCOLO FROM NOTACCE WHERE CCE_SEQUENCIA = 2"), "135250000000902");
  const std::string xml = TextoSQL("SELECT CCE_XML FROM NOTACCE WHERE CCE_SEQUENCIA = 2");
  // The answer carries both letters, but the row must keep only its own event: sequence 2 is there
  // and sequence 1 is not.
  EXPECT_NE(xml.find("<nSeqEvento>2</nSeqEvento>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<nSeqEvento>1</nSeqEvento>"), std::string::npos) << xml;
  EXPECT_NE(::tarvo::teste::HistoriaNota(chave).find("65(135250000000902)"), std::string::npos)
      << ::tarvo::teste::HistoriaNota(chave);
}

TEST_F(ImportacaoXMLTest, AReceivedCorrectionLetterFileIsStoredOnceForItsNote) {
  std::string chave;
  const std::string carta = EventoRecebido(62, chave, teCCe);
  // Making number 62 a second time gives the key the letter refers to, so the letter finds this
  // note.
  const std::string arq = Deixar("n.xml", NotaRecebida(62, chave));
  ImportarXML(arq, false);
  const std::string arquivo = Deixar("carta.xml", carta);
  ImportarXMLEvento(arquivo);
  // The second import of the same file must change nothing: one row in NOTACCE and a single 65 in
  // the history.
  ImportarXMLEvento(arquivo);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTACCE").toInt(), 1);
  EXPECT_EQ(TextoSQL("SELECT CCE_TEXTO FROM NOTACCE"), "Correcao do endereco do destinatario");
  EXPECT_EQ(TextoSQL("SELECT CCE_PROTOCOLO FROM NOTACCE"), "135250000000555");
  // The event is stored exactly as it arrived, which keeps its signature verifiable.
  EXPECT_EQ(TextoSQL("SELECT CCE_XML FROM NOTACCE"), carta);
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chave), "12(XML Importado) 25(Não consultado na sefaz!) 65(135250000000555)");
  // A letter is no cancellation.
  EXPECT_EQ(Nota(chave, "SITUACAO"), "AUTORIZADA");
  EXPECT_EQ(Nota(chave, "NPROTCAN"), "");
}

// A carrier's authorised CT-e, signed by its issuer, addressed to the company.
TEST_F(ImportacaoXMLTest, AReceivedCTeIsStoredFromItsOwnProtocolAndAForgedOneRefused) {
  const std::string cte = ::tarvo::teste::ReadTestFile(::tarvo::teste::SharedPath("fixtures/outside/cte200-procCTe.xml"));
  // The key can be read against the columns checked below: model 57 at position 20, counted from
  // 0, and 000000052 as the number.
  const std::string chave = "41150302618946000141570010000000521000000497";
  ::tarvo::teste::EscreverIni(banco->Pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + banco->Arquivo +
                                                "\n[Emitente]\nCNPJ=17155342000345\n");
  std::string forjado = cte;
  const std::size_t p = forjado.find("<nCT>52</nCT>");
  ASSERT_NE(p, std::string::npos);
  // The pattern has 13 characters and the new text as many. The number is part of what the issuer
  // signed, so the signature fails.
  forjado.replace(p, 13, "<nCT>53</nCT>");
  Deixar("forjado.xml", forjado);
  // The forged one goes through alone. The single row counted after the good one shows that it
  // stored nothing and did not block the real CT-e of the same key.
  LoadXMLEntrada();
  EXPECT_TRUE(fs::exists(entrada + "/ERROS/forjado.xml"));
  EXPECT_NE(Lista().find("Assinatura digital do CT-e"), std::string::npos) << Lista();
  Deixar("cte.xml", cte);
  LoadXMLEntrada();
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA").toInt(), 1);
  EXPECT_EQ(Nota(chave, "MODELO"), "57");
  EXPECT_EQ(Nota(chave, "NUMERO"), "52");
  EXPECT_EQ(Nota(chave, "ENV_REC"), "R");
  // The recipient is the company written to the ini above, not the one the other tests use.
  EXPECT_EQ(Nota(chave, "CNPJ_DESTINATARIO"), "17155342000345");
  EXPECT_EQ(Nota(chave, "FILE_XML"), cte);
  EXPECT_EQ(::tarvo::teste::HistoriaNota(chave), "12(XML Importado) 25(Não consultado na sefaz!)");
  // Without the CT-e component the query fails: the CT-e is stored from its own protocol, no NF-e service called.
  EXPECT_EQ(ServidorNFe().RequestCount(), 0u);
}

TEST_F(ImportacaoXMLTest, TheErrorListOfACycleKeepsTheEntriesOfEveryStep) {
  std::string chave;
  std::string nfe = NotaRecebida(71, chave);
  // Both files are altered after signing, so each of the two steps below has an error of its own
  // to report.
  nfe.replace(nfe.find("<vProd>") + 7, 1, "7");
  std::string evento = CancelamentoRecebido(72, chave);
  evento.replace(evento.find("Cancelamento por erro"), 1, "c");
  Deixar("a-nota.xml", nfe);
  Deixar("b-evento.xml", evento);
  fs::create_directories(entrada + "/ERROS");
  ::tarvo::teste::WriteTestFile(entrada + "/ERROS/ListaDeXML.txt", "do ciclo anterior\r\n");
  {
    // The guard covers both steps: the list starts afresh for the cycle and then collects. If each
    // step started its own list, the entry of the first would be lost.
    const TListaDeErrosDoCiclo ciclo;
    LoadXMLEntrada();
    LoadNFeXML();
  }
  const std::string lista = Lista();
  // The list left from the cycle before was dropped, so the user does not see old errors as new
  // ones.
  EXPECT_EQ(lista.find("do ciclo anterior"), std::string::npos) << lista;
  EXPECT_NE(lista.find("a-nota.xml"), std::string::npos) << lista;
  EXPECT_NE(lista.find("b-evento.xml"), std::string::npos) << lista;
}

TEST_F(ImportacaoXMLTest, FilingASecondFileOfTheSameNameKeepsBoth) {
  const std::string arquivo = entrada + "/mesmo.xml";
  ::tarvo::teste::WriteTestFile(arquivo, "<a/>");
  // Files the first file under the day's folder; the second call meets the same name already
  // there.
  MoverXMLImportado(arquivo, true);
  ::tarvo::teste::WriteTestFile(arquivo, "<b/>");
  MoverXMLImportado(arquivo, true);
  EXPECT_FALSE(fs::exists(arquivo));
  const std::string pastaDia = PastaXML("nfe_entrada", Now());
  // The plain name goes to the file that came last. pastaDia already ends in a separator, since
  // the name is joined to it directly.
  EXPECT_EQ(::tarvo::teste::ReadFile(pastaDia + "mesmo.xml"), "<b/>");
  std::vector<std::string> guardados;
  // The first file is still there under the same stem, with a time stamp in place of the xml
  // extension.
  for (const auto& e : fs::directory_iterator(pastaDia))
    if (e.path().stem() == "mesmo" && e.path().extension() != ".xml") guardados.push_back(e.path().extension().string());
  ASSERT_EQ(guardados.size(), 1u);
  // The dot and 14 digits: 8 for the date and 6 for the time.
  EXPECT_EQ(guardados[0].size(), 15u);  // "." and DDMMYYYYHHMMSS
}

}  // namespace
}  // namespace tarvo
