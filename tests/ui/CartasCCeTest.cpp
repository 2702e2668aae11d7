// The correction-letter windows on a database made from the program's schema, with the NF-e
// component pointed at the stand-in authority and the mail at the SMTP stand-in: a letter
// composed from standard corrections, recorded, sent, printed and mailed, and the commands
// refused without their right.
#include "core/support/NotasStandIn.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "UCTesteBase.h"
#include "core/base/Configuracao.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/CicloEnvio.h"
#include "core/datamodules/DMUC.h"
#include "core/documents/ImpressaoCCe.h"
#include "core/mail/Mime.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/support/BancoModelo.h"
#include "core/support/ModulosDeDados.h"
#include "dfe/base/StrUtils.h"
#include "support/SmtpStandIn.h"
#include "support/TestFiles.h"
#include "support/TextoPDF.h"
#include "ui/cartas/CaracteresNaoPermitidos.h"
#include "ui/cartas/ComposicaoCCe.h"
#include "ui/cartas/FrmCCeField.h"
#include "ui/cartas/FrmEmailCCe.h"
#include "ui/cartas/FrmGeraDescCCe.h"
#include "ui/cartas/FrmMenuCCe.h"
#include "ui/cartas/FrmNewCCe.h"
#include "ui/usercontrol/UCFuncoes.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;
using enum TZUReTipoEvento;

constexpr const char* kProtocoloCCe = "135250000000888";

// The user control of the test: every right but the refused ones; a refusal shows the user
// control's box.
class TControleCCe : public IUserControl {
public:
  bool ShowFormlogin() override { return true; }
  const TUsuarioAtivo* UsuarioAtivo() const override { return &Usuario; }
  // Every code asked for is noted, granted or not. With Negados empty everything is allowed. The
  // box appears only if the caller asks for it, and its text is what the refusal tests compare.
  bool Permite(int codigo, bool mostrar) override {
    Pedidos.push_back(codigo);
    if (!Negados.contains(codigo)) return true;
    if (mostrar)
      MostrarMensagem("Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: " +
                          std::to_string(codigo),
                      "ATENÇÃO", TMsgIcone::Aviso);
    return false;
  }
  void ShowCadPerfil() override {}
  void ShowCadUsuario() override {}
  // A test changes this between commands through the fixture's controle pointer.
  std::set<int> Negados;
  std::vector<int> Pedidos;
  // The login here is the one expected in CCE_USULOGIN and in the user column of the letters'
  // grid.
  TUsuarioAtivo Usuario{1, "operador", "Operador Fiscal", ""};
};

// Built at the first call and kept until the process ends, so all tests share it. Requests left by
// an earlier test have to be cleared before counting.
TStandInServer& Autoridade() {
  static TStandInServer ws;
  return ws;
}

// Shared in the same way; ConfigurarEmail clears it and puts back its default behaviour before a
// test mails anything.
TSmtpStandIn& Smtp() {
  static TSmtpStandIn s;
  return s;
}

// Gives the first column of the first row as text. No row and a NULL both come back as an empty
// string, so a test that must tell them apart needs another query. Counts are compared as text,
// for example "0".
std::string Texto(const std::string& sql) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, sql);
  return q.next() ? DeQString(q.value(0).toString()) : std::string();
}

// Works on the data modules' connection, so it can be used only between CriarModulosDeDados and
// LiberarModulosDeDados. The function of the same name in nfe::teste runs a shell command instead.
void Executar(const std::string& sql) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, sql);
}

// The window as the user sees it: not blank, drawn in more than a couple of colours; kept for
// a look beside the build.
void ConferirImagem(QWidget* w, const std::string& nome) {
  // A failed ASSERT here ends only this helper; the calling test goes on.
  const QImage img = w->grab().toImage();
  ASSERT_FALSE(img.isNull()) << nome;
  std::set<QRgb> cores;
  // Looks at every fourth pixel in both directions, one in sixteen, which is enough to tell a
  // drawn window from a blank one. At least four different colours are needed to pass.
  for (int y = 0; y < img.height(); y += 4)
    for (int x = 0; x < img.width(); x += 4) cores.insert(img.pixel(x, y));
  EXPECT_GT(cores.size(), 3u) << nome;
  const std::string pasta = tarvo::teste::BinaryDir() + "/tests/screenshots";
  fs::create_directories(pasta);
  // A second image under the same name replaces the first.
  img.save(ParaQString(pasta + "/" + nome + ".png"));
}

// Typed one character at a time, as the keyboard hands it over (QTest types only ASCII).
void Digitar(QWidget* w, const QString& texto) {
  // Only presses are sent, with the character carried as the event's text and no real key code.
  // sendEvent returns after the widget has handled the event, so the result can be checked at
  // once. A character outside the basic plane would arrive as two halves.
  for (QChar c : texto) {
    QKeyEvent pressionada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &pressionada);
  }
}

// Nothing of a letter's mail is left in the temporary folder.
std::vector<std::string> RestosDeCarta() {
  // Looks only at the top level of the folder and matches "CCe" with exact case. It returns the
  // paths rather than a flag, so a failure names what was left behind.
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(PastaTemp()))
    if (e.path().filename().string().find("CCe") != std::string::npos) r.push_back(e.path().string());
  return r;
}

class CartasCCeTest : public ::testing::Test {
protected:
  // The order matters: folders and database first, then the configuration that names the database,
  // then the data modules, and last the settings and datasets that need those modules.
  void SetUp() override {
    nfe::RegistrarConversoesNFe();
    // The stand-ins outlive the test, so they live outside its temporary folder.
    Autoridade();
    Smtp();
    // Kept for TearDown. An empty value stands for "was not set", and the variable is then removed
    // again.
    if (const char* t = std::getenv("TMPDIR")) tmpAnterior = t;
    fs::create_directories(pasta.Path("tmp"));
    ::setenv("TMPDIR", pasta.Path("tmp").c_str(), 1);
    fs::create_directories(pasta.Path("dados"));
    fs::create_directories(pasta.Path("entrada"));
    const std::string arquivo = pasta.Path("dados/TARVO.FDB");
    ::tarvo::teste::CriarBancoTeste(arquivo);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the data modules are created.
    std::ofstream(pasta.Path("Tarvo.ini"), std::ios::binary)
        << "[CONEXAO_BANCO]\nHostName=\nDataBase=" << arquivo
        << "\n[WebService]\nUF=SP\nAmbiente=2\n[Emitente]\nCNPJ=" << TTestCertificates::IcpCnpj
        << "\nRazaoSocial=Empresa Emissora Ltda\n";
    // Has to come before the modules are created, as the configuration written above lies in this
    // folder.
    DefinirPastaPrograma(pasta.Path());
    CriarModulosDeDados();
    auto uc = std::make_unique<TControleCCe>();
    // Ownership goes to the data module in the next line; this plain pointer stays so that a test
    // can refuse rights. It is valid as long as dmuc keeps the control.
    controle = uc.get();
    dmuc.UserControl = std::move(uc);
    DMUC = &dmuc;
    Emitente.CNPJCPF = TTestCertificates::IcpCnpj;
    // A recorded letter that is not sent at once must leave its request file in this folder.
    Emitente.HomologacaoEntrada = pasta.Path("entrada/");
    Emitente.HomologacaoRetorno = pasta.Path("retorno/");
    WebService.Ambiente = 2;
    Geral.HrVerao = "";
    Geral.Envio_por_usuario = false;
    Geral.PathAplicativo = pasta.Path("arqs");
    // Mail and accountant settings are globals, so they start blank here and are blanked again
    // afterwards.
    Email = TEmail();
    Compacta = TCompacta();
    // The server is shared, so requests from the test before would spoil the counts.
    Autoridade().ClearRequests();
    // Needs dmNfe, which exists only once the data modules have been created.
    ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, Autoridade(), 30000);
    RegistrarEnvioCCe();
    // The core's boxes are the windows' boxes, as in the program.
    tratadorAnterior = DefinirTratadorMensagem(
        [](const std::string& texto, const std::string& titulo, TIconeMensagem, TBotoesMensagem) {
          MostrarMensagem(texto, titulo, TMsgIcone::Informacao);
          return TRespostaMensagem::rmOK;
        });
    // The key of the authorised note on which every letter in these tests is written.
    chave = GravarNotaAutorizadaStandIn(1);
    // The stored query selects nothing because of its "WHERE 1 = 0". Swapping that for an ORDER BY
    // makes the dataset list all notes.
    DmView->cdsEnviadas.SetCommandText(
        StringReplace(DmView->cdsEnviadas.CommandText(), "WHERE 1 = 0", "ORDER BY N.ID"));
    DmView->cdsEnviadas.Open();
    // The windows take their note from the current row of this dataset, so it must stand on the
    // new one. A fatal failure in SetUp makes gtest skip the test body.
    ASSERT_TRUE(DmView->cdsEnviadas.Locate("CHNFE", ParaQString(chave)));
  }
  // Undoes the globals before the members go: the XML hook may hold references to a test's locals,
  // and DMUC points at a member of this fixture. The modules are released while the folder with
  // their database still exists.
  void TearDown() override {
    TFMenuCCe::VisualizarXML = nullptr;
    DefinirTratadorMensagem(tratadorAnterior);
    DefinirEnviarCCe(nullptr);
    DMUC = nullptr;
    LiberarModulosDeDados();
    Email = TEmail();
    Compacta = TCompacta();
    if (tmpAnterior.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", tmpAnterior.c_str(), 1);
  }

  std::string NotaId() { return Texto("SELECT ID FROM NOTA WHERE CHNFE = '" + chave + "'"); }
  // The column goes into the statement as it is, so it may be any expression. The note is not part
  // of the condition, which works because a test writes letters for a single note.
  std::string Carta(const std::string& coluna, int seq = 1) {
    return Texto("SELECT " + coluna + " FROM NOTACCE WHERE CCE_SEQUENCIA = " + std::to_string(seq));
  }
  // Registers standard fields directly, each as a pair of place and name: 0 for the note, 1 for an
  // item.
  void Campos(std::initializer_list<std::pair<int, const char*>> campos) {
    for (const auto& [local, nome] : campos)
      Executar("INSERT INTO CCEFIELD (CCF_ID, CCF_FIELD, CCF_LOCAL) VALUES (0, '" + std::string(nome) + "', " +
               std::to_string(local) + ")");
  }
  // A letter recorded through the new-letter window, without sending it.
  void CartaGravada(const std::string& texto) {
    // One answer is enough, as recording asks the authority only whether the service is running.
    // The letter itself is not sent here.
    Autoridade().SetAnswers({StatusEmOperacao()});
    TFNewCCe janela;
    // Sets the text directly instead of typing it, so characters the edit refuses from the
    // keyboard, such as "&", can get into a letter.
    janela.MmTexto->setPlainText(ParaQString(texto));
    ASSERT_TRUE(janela.Gerar()) << (respostas.Textos().empty() ? "" : respostas.Textos().back());
  }
  // The recorded letter sent again at once, answered as registered.
  void CartaRegistrada(TFMenuCCe& menu) {
    // The answers are used in order: the service status first, then the event's registration for
    // sequence 1.
    Autoridade().SetAnswers({StatusEmOperacao(), RespostaEvento({{chave, teCCe, 1, 135, kProtocoloCCe}})});
    // Takes care of the print preview a registered letter can bring up, which would otherwise wait
    // for a user.
    auto fecharPreview = AoAbrir<QPrintPreviewDialog>([](QPrintPreviewDialog*) {});
    menu.BtnReenviar->click();
    menu.Carregar();
  }
  void ConfigurarEmail() {
    Smtp().Limpar();
    Smtp().Configurar({});
    Email.Host = "127.0.0.1";
    Email.Port = std::to_string(Smtp().PortaSmtp());
    Email.User = "padrao@emissor.com.br";
    Email.ArquivoCA = TTestCertificates::Get().CA();
    Compacta.EmailContador = "contador@escritorio.com.br";
  }

  // The first member, and so the last destroyed: the folder outlasts the objects that may still
  // use files in it.
  TTempFolder pasta;
  std::string tmpAnterior;
  TDMUC dmuc;
  TControleCCe* controle = nullptr;
  TRespostas respostas;
  TTratadorMensagem tratadorAnterior;
  std::string chave;
};

// Needs neither database nor window. The note's corrections come first wherever they stand in the
// list, then the items in order of first appearance, not by number. Groups are parted by " / ",
// corrections within a group by "; ", and an empty list gives an empty text.
TEST(ComposicaoCCe, CorrectionsComposeTheLettersText) {
  // The values are the item number (0 for the note itself), the place, the field, a running number
  // and the correction.
  const TCorrecaoCCe natureza{0, "Nota", "Natureza", 1, "VENDA"};
  const TCorrecaoCCe frete{0, "Nota", "Frete", 2, "FOB"};
  const TCorrecaoCCe unidade1{1, "Item", "Unidade", 3, "CX"};
  const TCorrecaoCCe marca1{1, "Item", "Marca", 4, "NORTE"};
  const TCorrecaoCCe unidade2{2, "Item", "Unidade", 5, "PC"};
  struct TCaso {
    const char* nome;
    std::vector<TCorrecaoCCe> linhas;
    const char* texto;
  } casos[] = {
      {"exemplo", {natureza, unidade1, marca1, unidade2}, "Nota : Natureza = VENDA / Item1 : Unidade = CX; Marca = NORTE / Item2 : Unidade = PC"},
      {"so itens", {unidade2, unidade1}, "Item2 : Unidade = PC / Item1 : Unidade = CX"},
      {"uma da nota", {natureza}, "Nota : Natureza = VENDA"},
      {"notas depois dos itens", {unidade1, natureza, frete}, "Nota : Natureza = VENDA; Frete = FOB / Item1 : Unidade = CX"},
      {"nenhuma", {}, ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ComporTextoCCe(c.linhas), c.texto);
  }
}

// The same refusal must hold for each way text can get in: a key, an input method and the
// clipboard. The text grows only by the accepted "e", "E" and "-".
TEST_F(CartasCCeTest, TheLetterRefusesItsForbiddenCharactersTypedOrPastedAndStaysOneParagraph) {
  TFNewCCe janela;
  janela.show();
  janela.MmTexto->clear();
  janela.MmTexto->setFocus();
  struct TCaso {
    QString tecla;
    const char* recusa;  // nullptr: accepted
  } casos[] = {{QStringLiteral("é"), "Caracter é informado inválido"}, {QStringLiteral("&"), "Caracter & informado inválido"},
               {QStringLiteral("Ç"), "Caracter Ç informado inválido"}, {QStringLiteral("<"), "Caracter < informado inválido"},
               {QStringLiteral("e"), nullptr}, {QStringLiteral("E"), nullptr}, {QStringLiteral("-"), nullptr}};
  QString esperado;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.tecla.toStdString());
    respostas.Limpar();
    Digitar(janela.MmTexto, c.tecla);
    if (c.recusa) {
      ASSERT_EQ(respostas.Textos().size(), 1u);
      EXPECT_EQ(respostas.Textos()[0], c.recusa);
    } else {
      EXPECT_TRUE(respostas.Textos().empty());
      esperado += c.tecla;
    }
    // Checked after every key, so a character that was refused with a box but still inserted is
    // caught.
    EXPECT_EQ(janela.MmTexto->toPlainText(), esperado);
  }
  // Composed through a dead key.
  respostas.Limpar();
  QInputMethodEvent composta;
  // A committed string arrives in its own event and not as a key press, so a check made only on
  // key presses would let it through.
  composta.setCommitString(QStringLiteral("ã"));
  QApplication::sendEvent(janela.MmTexto, &composta);
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Caracter ã informado inválido"});
  EXPECT_EQ(janela.MmTexto->toPlainText(), esperado);
  QTest::keyClick(janela.MmTexto, Qt::Key_Return);
  EXPECT_EQ(janela.MmTexto->toPlainText(), esperado);
  // Return must not start a second paragraph.
  EXPECT_EQ(janela.MmTexto->blockCount(), 1);
  respostas.Limpar();
  QApplication::clipboard()->setText(QStringLiteral("peso & volume"));
  // One forbidden character refuses the whole paste: "peso " and " volume" are not kept either,
  // and there is a single box.
  janela.MmTexto->paste();
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Caracter & informado inválido"});
  EXPECT_EQ(janela.MmTexto->toPlainText(), esperado);
  // The size is fixed here on purpose, so a character added to or taken from the set shows up in
  // this test.
  EXPECT_EQ(TCaracteresNaoPermitidos::New()->GetCaracateresCartaDeCorrecao().size(), 31u);
}

// Follows one letter from the standard fields through the builder, recording, sending, printing
// and viewing to the start of the next letter. Each part needs what the one before it stored.
TEST_F(CartasCCeTest, ALetterComposedInTheBuilderIsRecordedSentPrintedAndShown) {
  // The register of standard fields: a name that an existing one begins with is ignored.
  {
    TFCCeField cadastro;
    cadastro.show();
    // Five attempts, three rows: "unidade" is ignored because "Unidade comercial" begins with it
    // when case is disregarded, and the blank name is ignored too.
    for (const auto& [tipo, nome] : {std::pair{0, "Natureza da Operacao"}, std::pair{1, "Unidade comercial"},
                                     std::pair{1, "Marca"}, std::pair{1, "unidade"}, std::pair{0, "  "}}) {
      cadastro.cbTipo->setCurrentIndex(tipo);
      cadastro.edDescricao->setText(QString::fromUtf8(nome));
      cadastro.btnAdicionar->click();
    }
    ConferirImagem(&cadastro, "FCCeField");
    EXPECT_EQ(cadastro.grdCampos->rowCount(), 3);
  }
  EXPECT_EQ(Texto("SELECT LIST(CCF_LOCALDESC || ':' || CCF_FIELD, '|') FROM (SELECT * FROM CCEFIELD ORDER BY CCF_ID)"),
            "NOTA:Natureza da Operacao|ITEM:Unidade comercial|ITEM:Marca");

  TFMenuCCe menu;
  menu.show();
  ConferirImagem(&menu, "FMenuCCe-vazio");
  EXPECT_EQ(menu.grdCCe->rowCount(), 0);
  Autoridade().SetAnswers({StatusEmOperacao()});
  // Copied out while the builder is open, because the recorded texts are cleared before the letter
  // is generated.
  std::vector<std::string> avisosDoConstrutor;
  bool gerada = false;
  // Watchers are nested: this one works inside the new-letter window and arms another for the
  // builder before clicking the button that opens it.
  auto novaCarta = AoAbrir<TFNewCCe>([&](TFNewCCe* nova) {
    EXPECT_EQ(nova->EdChave->text().toStdString(), chave);
    EXPECT_EQ(nova->EdCNPJEmit->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(nova->EdRazaoEmit->text(), QStringLiteral("EMPRESA EMISSORA LTDA"));
    EXPECT_EQ(nova->EdProt->text(), QStringLiteral("135250000000001"));
    auto construtor = AoAbrir<TFGeraDescCCe>([&](TFGeraDescCCe* g) {
      ConferirImagem(g, "FGeraDescCCe");
      // OK is off while no correction has been added, and the item edit is off while the type is
      // the note.
      EXPECT_FALSE(g->btnOK->isEnabled());
      EXPECT_FALSE(g->edItem->isEnabled());
      // Eight attempts, of which the first four are kept. The last four give the four warnings
      // compared after the window closes, in this order.
      struct TLinha {
        int tipo;
        const char* campo;
        const char* item;
        const char* correcao;
      } linhas[] = {{0, "Natureza da Operacao", "", "VENDA DE MERCADORIA"},
                    {1, "Unidade comercial", "1", "CX"},
                    {1, "Marca", "1", "NORTE"},
                    {1, "Unidade comercial", "2", "PC"},
                    {0, "Natureza da Operacao", "", "OUTRA"},   // the note's field once only
                    {1, "Unidade comercial", "2", "UN"},        // once per item
                    {1, "Marca", "", "SUL"},                    // an item needs its number
                    {1, "Marca", "3", "  "}};                   // and a correction
      for (const TLinha& l : linhas) {
        // The type goes first, because the list of fields offered depends on it.
        g->cbTipo->setCurrentIndex(l.tipo);
        g->cbCampo->setCurrentText(QString::fromUtf8(l.campo));
        g->edItem->clear();
        // The leading "a." must be dropped by the edit: "a.1" has to end up as item 1, and "a."
        // alone counts as no item.
        QTest::keyClicks(g->edItem, QStringLiteral("a.") + QString::fromUtf8(l.item));
        g->edCorrecao->setText(QString::fromUtf8(l.correcao));
        g->btnAdicionar->click();
      }
      avisosDoConstrutor = respostas.Textos();
      EXPECT_EQ(g->grdLinhas->rowCount(), 4);
      EXPECT_TRUE(g->btnOK->isEnabled());
      g->btnOK->click();
    });
    nova->BtnCorrecao->click();
    // A text composed in the builder can no longer be edited by hand, so it stays in step with the
    // stored corrections.
    EXPECT_TRUE(nova->MmTexto->isReadOnly());
    ConferirImagem(nova, "FNewCCe");
    // Leaves only the messages of the generation, which the check after the window prints on
    // failure.
    respostas.Limpar();
    nova->BtnGerar->click();
    // Read here, while the window still exists; the flag carries the result out of the lambda.
    gerada = nova->result() == QDialog::Accepted;
  });
  // There is no previous letter: the text starts empty and the builder's question about
  // clearing it is not asked.
  respostas.Limpar();
  menu.BtnNovo->click();
  ASSERT_TRUE(gerada) << (respostas.Textos().empty() ? "" : respostas.Textos().back());
  EXPECT_EQ(avisosDoConstrutor, (std::vector<std::string>{"Este registro ja esta na lista", "Este registro ja esta na lista",
                                                           "Informe o Item", "Informe a correção"}));

  const std::string texto =
      "Nota : Natureza da Operacao = VENDA DE MERCADORIA / Item1 : Unidade comercial = CX; Marca = NORTE / "
      "Item2 : Unidade comercial = PC";
  // The stored text is the one composed from the four rows kept: the note's first, then items 1
  // and 2.
  EXPECT_EQ(Carta("CCE_TEXTO"), texto);
  EXPECT_EQ(Carta("STSCOD"), "60");
  EXPECT_EQ(Carta("CCE_USULOGIN"), "operador");
  EXPECT_FALSE(Carta("CCE_DATA").empty());
  // One row for each correction, in the order they were added, as place:item:field=content. The
  // note's own correction has item 0.
  EXPECT_EQ(Texto("SELECT LIST(NCF_LOCAL || ':' || NCF_ITEM || ':' || NCF_FIELD || '=' || NCF_CONTEUDO, '|') FROM "
                  "(SELECT * FROM NOTACCEFIELD WHERE NOTA_ID = " + NotaId() + " ORDER BY NCF_ID)"),
            "0:0:Natureza da Operacao=VENDA DE MERCADORIA|1:1:Unidade comercial=CX|1:1:Marca=NORTE|"
            "1:2:Unidade comercial=PC");
  // Not sent at once: the request waits for the cycle.
  EXPECT_TRUE(fs::exists(pasta.Path("entrada/" + chave + "_01.cce")));
  ASSERT_EQ(menu.grdCCe->rowCount(), 1);
  // Column 0 is the sequence, 1 the date, 3 the user and 4 the protocol once there is one.
  EXPECT_EQ(menu.grdCCe->item(0, 0)->text(), QStringLiteral("1"));
  EXPECT_EQ(menu.grdCCe->item(0, 3)->text(), QStringLiteral("operador"));
  EXPECT_FALSE(menu.grdCCe->item(0, 1)->text().isEmpty());

  // Sent again at once: the authority registers it.
  Autoridade().ClearRequests();
  CartaRegistrada(menu);
  // Request 0 asks for the service status and request 1 carries the event, which is why the event
  // is read from index 1.
  ASSERT_EQ(Autoridade().RequestCount(), 2u);
  const std::string lote = nfe::teste::EnvEventoDoPedido(Autoridade().Request(1));
  EXPECT_EQ(nfe::teste::ValorDe(lote, "nSeqEvento"), "1");
  EXPECT_EQ(nfe::teste::ValorDe(lote, "xCorrecao"), texto);
  EXPECT_EQ(Carta("CCE_PROTOCOLO"), kProtocoloCCe);
  const std::string xml = Carta("CCE_XML");
  std::string saida;
  // The stored event's signature is checked with the outside xmlsec tool; 0 is success, and the
  // tool's output is shown on failure.
  EXPECT_EQ(VerificarEventoComXmlsec(pasta, xml, &saida), 0) << saida;
  ASSERT_EQ(menu.grdCCe->rowCount(), 1);
  EXPECT_EQ(menu.grdCCe->item(0, 4)->text().toStdString(), kProtocoloCCe);
  ConferirImagem(&menu, "FMenuCCe");

  // Registered: it is not sent again.
  respostas.Limpar();
  Autoridade().ClearRequests();
  menu.BtnReenviar->click();
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Esta carta já possui um protocolo de autorização \r\rProcesso Cancelado"});
  // The refusal comes before any contact with the authority, not even a status query.
  EXPECT_EQ(Autoridade().RequestCount(), 0u);

  // Its print-out in the preview, its processed event in the viewer.
  int previews = 0;
  {
    // The inner block ends this watcher before the next step begins.
    auto preview = AoAbrir<QPrintPreviewDialog>([&](QPrintPreviewDialog*) { ++previews; });
    menu.BtnImprimir->click();
  }
  EXPECT_EQ(previews, 1);
  std::string mostrado;
  // Replaces the viewer with a lambda that keeps the text. It refers to a local, so TearDown has
  // to remove it.
  TFMenuCCe::VisualizarXML = [&](QWidget*, const std::string& x) { mostrado = x; };
  menu.BtnXML->click();
  EXPECT_EQ(mostrado, xml);
  // Printing and viewing work from the stored event alone.
  EXPECT_EQ(Autoridade().RequestCount(), 0u);

  // The next letter starts from this one's text.
  auto segunda = AoAbrir<TFNewCCe>([&](TFNewCCe* nova) { EXPECT_EQ(DeQString(nova->MmTexto->toPlainText()), texto); });
  menu.BtnNovo->click();
}

// Mails one registered letter three times: with the print-out, without it, and to a server that
// drops the connection. In all three the window closes and the temporary files are gone.
TEST_F(CartasCCeTest, AMailedLetterCarriesItsStoredEventAndItsPrintOutAndLeavesNoTemporaryFile) {
  // The "&" is there on purpose: it must come through the event, the mail and the print-out
  // unharmed.
  CartaGravada("Correcao do endereco de entrega & do peso bruto");
  TFMenuCCe menu;
  CartaRegistrada(menu);
  ASSERT_EQ(Carta("CCE_PROTOCOLO"), kProtocoloCCe);
  ConfigurarEmail();
  struct TCaso {
    const char* nome;
    bool pdf;
    TConfiguracaoSmtp smtp;
    // nullptr stands for a failure whose text varies; the start of the message is then compared
    // instead.
    const char* caixa;
    int mensagens;
  } casos[] = {
      {"com PDF", true, {}, "E-mail enviado com sucesso", 1},
      {"sem PDF", false, {}, "E-mail enviado com sucesso", 1},
      {"servidor caído", true, TConfiguracaoSmtp::Derrubando("mail"), nullptr, 0},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Emptied for every case, so that message 0 is the one this case sent.
    Smtp().Limpar();
    Smtp().Configurar(c.smtp);
    respostas.Limpar();
    bool fechou = false;
    auto janela = AoAbrir<TFEmailCCe>([&](TFEmailCCe* e) {
      EXPECT_EQ(e->EdRemet->text(), QStringLiteral("padrao@emissor.com.br"));
      EXPECT_EQ(e->EdCC->text(), QStringLiteral("contador@escritorio.com.br"));
      EXPECT_EQ(e->EdAssunto->text(), QStringLiteral("Carta de Correção"));
      EXPECT_EQ(e->MmMSG->toPlainText(), QStringLiteral("Correcao do endereco de entrega & do peso bruto"));
      EXPECT_TRUE(e->EdPara->text().isEmpty());
      if (c.pdf) ConferirImagem(e, "FEmailCCe");
      e->EdPara->setText(QStringLiteral("compras@cliente.com.br"));
      e->ChkPDF->setChecked(c.pdf);
      e->BtnEnviar->click();
      // Closing does not depend on success: the case with the failing server expects it as well.
      fechou = !e->isVisible();
    });
    menu.BtnEmail->click();
    EXPECT_TRUE(fechou);
    ASSERT_FALSE(respostas.Textos().empty());
    const std::string caixa = respostas.Textos().back();
    if (c.caixa) EXPECT_EQ(caixa, c.caixa);
    else  // refused at the connection or at the send
      EXPECT_TRUE(caixa.starts_with("Erro ao distribuir email: ") || caixa.starts_with("Ocorreu algum erro no envio")) << caixa;
    // Holds after the failed send too, so the files are removed on both paths.
    EXPECT_EQ(RestosDeCarta(), std::vector<std::string>{});
    ASSERT_EQ(Smtp().Quantidade(), static_cast<std::size_t>(c.mensagens)) << Smtp().Eventos();
    if (c.mensagens == 0) continue;
    const TMensagemRecebida m = Smtp().Mensagem(0);
    // The copy address is a recipient of the delivery like the main one, not just a line in the
    // message.
    EXPECT_EQ(m.Para, (std::vector<std::string>{"compras@cliente.com.br", "contador@escritorio.com.br"}));
    const TMimeLido lido = LerMime(m.Dados);
    std::map<std::string, std::string> anexos;
    // Only parts marked as attachments are collected, by file name, so the message body is not
    // counted: two with the print-out, one without.
    for (const auto& p : lido.Partes)
      if (p.Anexo) anexos[p.NomeArquivo] = p.Dados;
    ASSERT_EQ(anexos.size(), c.pdf ? 2u : 1u);
    // The attachment is the stored event with the three bytes of the UTF-8 mark in front.
    EXPECT_EQ(anexos[chave + "CCe.xml"], "\xEF\xBB\xBF" + Carta("CCE_XML"));
    if (!c.pdf) continue;
    const std::string pdf = pasta.Write("carta.pdf", anexos[chave + "CCe.pdf"]);
    std::string texto;
    ASSERT_EQ(nfe::teste::Executar("pdftotext -layout '" + pdf + "' -", &texto), 0) << texto;
    EXPECT_NE(texto.find("Carta de Correção Eletrônica - CCe"), std::string::npos) << texto;
    EXPECT_NE(texto.find(kProtocoloCCe), std::string::npos) << texto;
    EXPECT_NE(texto.find("Correcao do endereco de entrega & do peso bruto"), std::string::npos) << texto;
    EXPECT_NE(texto.find("31/05/2024 - 14:05:10"), std::string::npos) << texto;
  }
  // The registration time printed is the authority's, whatever time the caller holds.
  const std::string pdf = pasta.Path("agora.pdf");
  // The caller passes 2 January 2030, a date that must not show up in the print-out.
  ImprimirCCe(std::stoi(NotaId()), 1, pdf, EncodeDateTime(2030, 1, 2, 3, 4, 5, 0), false);
  std::string texto;
  ASSERT_EQ(nfe::teste::Executar("pdftotext -layout '" + pdf + "' -", &texto), 0) << texto;
  EXPECT_NE(texto.find("31/05/2024 - 14:05:10"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("02/01/2030"), std::string::npos) << texto;
  // The note is issued the day the test runs, and its key holds that year and month: the golden
  // text names the key.
  const std::string golden = SourceDir() + "/tests/ui/fixtures/carta-correcao.txt";
  // The key changes with the month of the run, so it is swapped for a fixed name before the
  // comparison.
  const std::string comNome = StringReplace(texto, chave, "CHAVE-DA-NOTA");
  EXPECT_EQ(PalavrasPorLinha(comNome), PalavrasPorLinha(TextoGolden(golden, comNome))) << golden;
}

// Unlike a failing server, an error while preparing the attachments leaves the window open and
// ready for another try, with the button enabled and the waiting panel hidden.
TEST_F(CartasCCeTest, AFailureBeforeTheMailIsShownTheWindowStaysOpenAndTheTemporaryFolderIsGone) {
  // A letter the authority has not registered has no print-out to attach.
  CartaGravada("Correcao do endereco de entrega");
  ConfigurarEmail();
  TFMenuCCe menu;
  bool aberta = false;
  auto janela = AoAbrir<TFEmailCCe>([&](TFEmailCCe* e) {
    e->EdPara->setText(QStringLiteral("compras@cliente.com.br"));
    // Asking for the print-out is what brings the failure about, since the letter has no protocol.
    e->ChkPDF->setChecked(true);
    e->BtnEnviar->click();
    aberta = e->isVisible();
    EXPECT_TRUE(e->BtnEnviar->isEnabled());
    EXPECT_FALSE(e->PnlAguarde->isVisible());
  });
  menu.BtnEmail->click();
  EXPECT_TRUE(aberta);
  EXPECT_EQ(respostas.Textos(),
            std::vector<std::string>{"Erro ao enviar o e-mail\r\rEsta carta não possui protocolo de autorização"});
  // The error comes before anything is delivered.
  EXPECT_EQ(Smtp().Quantidade(), 0u);
  EXPECT_EQ(RestosDeCarta(), std::vector<std::string>{});
}

// Refuses one right at a time and expects one box and no other effect from the command that needs
// it.
TEST_F(CartasCCeTest, EveryCommandAsksItsRightAndARefusalDoesNothingElse) {
  CartaGravada("Correcao do endereco de entrega");
  // One letter exists beforehand, so the menu's commands have a row to work on and only the right
  // can stop them.
  const std::string antes = Texto("SELECT COUNT(*) FROM NOTACCE");
  struct TCaso {
    const char* nome;
    int direito;
    std::function<void(TFMenuCCe&)> comando;
  } casos[] = {
      {"Novo", UCFuncao::NovaCartaCorrecao, [](TFMenuCCe& m) { m.BtnNovo->click(); }},
      {"Reenviar", UCFuncao::NovaCartaCorrecao, [](TFMenuCCe& m) { m.BtnReenviar->click(); }},
      {"Imprimir", UCFuncao::CartaCorrecao, [](TFMenuCCe& m) { m.BtnImprimir->click(); }},
      {"XML", UCFuncao::CartaCorrecao, [](TFMenuCCe& m) { m.BtnXML->click(); }},
      {"Email", UCFuncao::EmailCartaCorrecao, [](TFMenuCCe& m) { m.BtnEmail->click(); }},
      {"Cadastro", UCFuncao::CadastroCamposCCe, [](TFMenuCCe&) { TFNewCCe n; n.BtnCadastro->click(); }},
      {"Gerar", UCFuncao::NovaCartaCorrecao,
       [](TFMenuCCe&) {
         TFNewCCe n;
         // Long enough to pass the length check, so the refusal can come only from the right.
         n.MmTexto->setPlainText(QStringLiteral("Correcao do endereco de entrega"));
         n.BtnGerar->click();
       }},
      {"Adicionar campo", UCFuncao::CadastroCamposCCe,
       [](TFMenuCCe&) {
         TFCCeField f;
         // A valid name, for the same reason.
         f.edDescricao->setText(QStringLiteral("Marca"));
         f.btnAdicionar->click();
       }},
  };
  TFMenuCCe menu;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Replaces the whole set, so the right refused in the case before is granted again.
    controle->Negados = {c.direito};
    respostas.Limpar();
    Autoridade().ClearRequests();
    int janelas = 0;
    // Watches for a dialog of any kind. The refusal itself is recorded in respostas and is not
    // expected to count here.
    auto qualquer = AoAbrir<QDialog>([&](QDialog*) { ++janelas; }, 2000);
    c.comando(menu);
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Acesso negado!\r\rFunção não permitida para este usuário.\r"
                                                           "Código da função: " + std::to_string(c.direito)});
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(Autoridade().RequestCount(), 0u);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTACCE"), antes);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CCEFIELD"), "0");
  }
}

// Each case spoils one thing about the note. The limit is tried on both sides: with 18 letters a
// new one may begin, with 19 it may not.
TEST_F(CartasCCeTest, ANewLetterIsRefusedForANoteThatCannotTakeOne) {
  struct TCaso {
    const char* nome;
    const char* alteracao;
    const char* recusa;  // nullptr: the new-letter window opens
  } casos[] = {
      {"cancelada", "NPROTCAN = '135250000000002'", "Nota Cancelada"},
      {"sem protocolo", "NPROT = NULL", "Nota sem protocolo"},
      {"denegada 110", "CSTAT = 110", "Nota Denegada"},
      {"denegada 301", "CSTAT = 301", "Nota Denegada"},
      {"denegada 302", "CSTAT = 302", "Nota Denegada"},
      {"dezenove cartas", "CCE_SEQUENCIA = 19", "Numero maximo de eventos atingidos, processo cancelado."},
      {"dezoito cartas", "CCE_SEQUENCIA = 18", nullptr},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Puts the note back in a state that accepts letters, so the cases do not add up. No condition
    // is needed, as the database holds one note.
    Executar("UPDATE NOTA SET NPROTCAN = NULL, NPROT = '135250000000001', CSTAT = 100, CCE_SEQUENCIA = NULL");
    Executar(std::string("UPDATE NOTA SET ") + c.alteracao);
    respostas.Limpar();
    // Built after the change, so each case starts with a new menu on the altered note.
    TFMenuCCe menu;
    bool aberta = false;
    auto nova = AoAbrir<TFNewCCe>([&](TFNewCCe*) { aberta = true; }, 3000);
    menu.BtnNovo->click();
    EXPECT_EQ(aberta, c.recusa == nullptr);
    // When the window opens, there must be no box at all.
    EXPECT_EQ(respostas.Textos(), c.recusa ? std::vector<std::string>{c.recusa} : std::vector<std::string>{});
  }
}

// The length is taken without the outer blanks: "  Correcao 00014  " has 18 characters but counts
// as 14 and is refused, while "Correcao de 015" has exactly 15 and passes.
TEST_F(CartasCCeTest, GerarAsksForFifteenCharactersAndAWorkingService) {
  struct TCaso {
    const char* nome;
    const char* texto;
    bool emOperacao;
    const char* recusa;
  } casos[] = {
      {"catorze", "  Correcao 00014  ", true, "Insira as informações de correção superior a 15 caracteres.\r   PorFavor tente novamente."},
      {"servico parado", "Correcao de 015", false, " Serviço da Sefaz Inoperante.\r Por Favor tente mais tarde.\rSefaz: Servico Paralisado"},
      {"quinze", "Correcao de 015", true, nullptr},
  };
  // The authority's answer for a stopped service. Its xMotivo is what the box repeats after
  // "Sefaz: ".
  const std::string paralisado =
      "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
      "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>108</cStat><xMotivo>Servico Paralisado</xMotivo><cUF>35</cUF>"
      "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto></retConsStatServ>";
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    Autoridade().SetAnswers({c.emOperacao ? StatusEmOperacao() : RespostaNFe("NFeStatusServico4", paralisado)});
    respostas.Limpar();
    TFNewCCe nova;
    nova.MmTexto->setPlainText(QString::fromUtf8(c.texto));
    EXPECT_EQ(nova.Gerar(), c.recusa == nullptr);
    EXPECT_EQ(respostas.Textos(), c.recusa ? std::vector<std::string>{c.recusa} : std::vector<std::string>{});
    // The accepted case has to stay last: the database is not emptied between cases, and the
    // refused ones expect no letter at all.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTACCE"), c.recusa ? "0" : "1");
  }
  EXPECT_EQ(Carta("CCE_TEXTO"), "Correcao de 015");
}

TEST_F(CartasCCeTest, OnlyTheNewestLetterIsProcessed) {
  CartaGravada("Primeira correcao do endereco");
  CartaGravada("Segunda correcao do endereco");
  TFMenuCCe menu;
  ASSERT_EQ(menu.grdCCe->rowCount(), 2);
  // The newest letter comes first, so row 1 is the older one, sequence 1.
  EXPECT_EQ(menu.grdCCe->item(0, 0)->text(), QStringLiteral("2"));
  for (QPushButton* b : {menu.BtnImprimir, menu.BtnXML, menu.BtnEmail, menu.BtnReenviar}) {
    SCOPED_TRACE(b->text().toStdString());
    // Selected again for every button, so each command is tried on the older letter.
    menu.grdCCe->setCurrentCell(1, 0);
    respostas.Limpar();
    Autoridade().ClearRequests();
    b->click();
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Para processar somente o ultimo registro \r\rProcesso Cancelado"});
    EXPECT_EQ(Autoridade().RequestCount(), 0u);
    // A refusal must not leave the button disabled.
    EXPECT_TRUE(b->isEnabled());
  }
}

TEST_F(CartasCCeTest, AReceivedNotesListOffersNeitherANewLetterNorAResend) {
  // The second argument opens the menu for received notes, for which printing, viewing and mailing
  // stay available.
  TFMenuCCe menu(nullptr, true);
  EXPECT_FALSE(menu.BtnNovo->isEnabled());
  EXPECT_FALSE(menu.BtnReenviar->isEnabled());
  EXPECT_TRUE(menu.BtnImprimir->isEnabled() && menu.BtnXML->isEnabled() && menu.BtnEmail->isEnabled());
}

TEST_F(CartasCCeTest, TheBuildersRowsCanAllBeDeletedAndTheStoredCorrectionsAreReplacedForTheNoteOnly) {
  // The builder offers only registered fields, so one is needed for the note and one for items.
  Campos({{0, "Natureza"}, {1, "Unidade"}});
  {
    TFGeraDescCCe g(nullptr, {{0, "Nota", "Natureza", 1, "VENDA"}, {2, "Item", "Unidade", 2, "PC"}});
    EXPECT_EQ(g.grdLinhas->rowCount(), 2);
    // The line below the grid shows the correction of the current row, here the first.
    EXPECT_EQ(g.edTextoLinha->text(), QStringLiteral("VENDA"));
    g.cbTipo->setCurrentIndex(1);
    EXPECT_TRUE(g.edItem->isEnabled());
    EXPECT_EQ(g.cbCampo->count(), 1);
    g.edCorrecao->setText(QString(150, QLatin1Char('x')));
    g.edItem->setText(QStringLiteral("3"));
    g.btnAdicionar->click();
    ASSERT_EQ(g.Linhas().size(), 3u);
    // The correction is cut to 100 characters; 150 were given.
    EXPECT_EQ(g.Linhas()[2].CCF_TEXTO, std::string(100, 'x'));
    while (g.grdLinhas->rowCount() > 0) g.btnExcluir->click();
    // Unlike a builder that was just opened empty, this one can be confirmed with no rows, so a
    // user can clear the corrections of a letter.
    EXPECT_TRUE(g.btnOK->isEnabled());
    EXPECT_TRUE(g.Linhas().empty());
  }
  const std::string id = NotaId();
  // One old row for this note, which has to go, and one for note 999, which has to stay.
  Executar("INSERT INTO NOTACCEFIELD (NCF_ID, NOTA_ID, NCF_FIELD) VALUES (0, " + id + ", 'antiga')");
  Executar("INSERT INTO NOTACCEFIELD (NCF_ID, NOTA_ID, NCF_FIELD) VALUES (0, 999, 'de outra nota')");
  SalvarHistoricoCCe(std::stoll(id), {{0, "Nota", "Natureza", 1, "VENDA"}, {1, "Item", "Unidade", 2, "CX"},
                                      {2, "Item", "Unidade", 3, "PC"}});
  // The old row is gone and the three new ones follow in list order; "Nota" is stored as place 0
  // and "Item" as place 1.
  EXPECT_EQ(Texto("SELECT LIST(NCF_FIELD || ':' || NCF_LOCAL || ':' || NCF_ITEM, '|') FROM (SELECT * FROM NOTACCEFIELD "
                  "WHERE NOTA_ID = " + id + " ORDER BY NCF_ID)"),
            "Natureza:0:0|Unidade:1:1|Unidade:1:2");
  EXPECT_EQ(Texto("SELECT NCF_FIELD FROM NOTACCEFIELD WHERE NOTA_ID = 999"), "de outra nota");
}

}  // namespace
}  // namespace tarvo::teste
