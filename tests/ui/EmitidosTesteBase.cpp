/*
 * Sets up, for tests over stored NF-e notes, a program folder with its own database, ini file and
 * data modules, and replaces user control, DANFE printing, typed prompts and waits with recording
 * or instant doubles. A test puts notes in through the note component, signed and saved, or
 * straight into the tables, and reads the outcome back through SQL or a separate isql run. The
 * doubles keep what they were asked in vectors the test inspects. Much of the state is global
 * (Emitente, Geral, WebService, the module pointers), so the fixture sets it afresh before a test
 * and takes its hooks out afterwards.
 */
#include "EmitidosTesteBase.h"

#include <QFile>
#include <QPixmap>
#include <QSqlQuery>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "UCTesteBase.h"
#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/base/UserControl.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/support/BancoModelo.h"
#include "core/support/ModulosDeDados.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "support/TestFiles.h"
#include "ui/emitidos/FrmEnviados.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo::teste {

namespace fs = std::filesystem;

// User control that grants what is not listed in Recusados. With 12 in that set, Permite(12,
// false) returns false silently, and Permite(12, true) shows the refusal box first.
class TUserControlTeste : public IUserControl {
public:
  bool ShowFormlogin() override { return true; }
  const TUsuarioAtivo* UsuarioAtivo() const override { return &Ativo; }
  bool Permite(int codigo, bool mostrarMensagem) override {
    // Recorded before the decision, so Verificados holds refused codes too, in the order asked.
    Verificados.push_back(codigo);
    const bool ok = !Recusados.count(codigo);
    if (!ok && mostrarMensagem)
      MostrarMensagem(
          TMensagem{"Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: " +
                        std::to_string(codigo),
                    "ATENÇÃO", TMsgIcone::Aviso, TMsgBotoes::Ok, true});
    return ok;
  }
  void ShowCadPerfil() override {}
  void ShowCadUsuario() override {}
  TUsuarioAtivo Ativo{1, "FISCAL", "Fiscal", ""};
  std::set<int> Recusados;
  std::vector<int> Verificados;
};

// Reads the notes loaded in dmNfe at the moment of the call, so the counts show what a printer
// would have received. No PDF is written and PDFs stays as it was.
void TImpressaoTeste::Imprimir(const TConfiguracaoDANFE& c, const std::string& impressora) {
  Impressas.push_back(impressora);
  Canceladas.push_back(c.NFeCancelada);
  nfe::TNotasFiscais& notas = dmNfe->RAVuZEv().NotasFiscais();
  // With no note loaded a 0 is still added, which keeps the entries of one print job at matching
  // positions.
  Duplicatas.push_back(notas.Count() ? static_cast<std::size_t>(notas.Items(0)->NFe().Cobr.Dup.Count()) : 0u);
}

// Leaves a minimal file named after the loaded note's key, or "nota-nfe.pdf" when the list is
// empty. Canceladas and Duplicatas are shared with Imprimir, so after a mix of both calls their
// indexes follow the overall call order, not the positions in PDFs or Impressas.
std::string TImpressaoTeste::ImprimirPDF(const TConfiguracaoDANFE& c) {
  fs::create_directories(c.PathPDF);
  nfe::TNotasFiscais& notas = dmNfe->RAVuZEv().NotasFiscais();
  const std::string chave = notas.Count() ? notas.Items(0)->NumID() : "nota";
  const std::string arquivo = c.PathPDF + "/" + chave + "-nfe.pdf";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before its path is returned.
  std::ofstream(arquivo, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
  PDFs.push_back(arquivo);
  Canceladas.push_back(c.NFeCancelada);
  Duplicatas.push_back(notas.Count() ? static_cast<std::size_t>(notas.Items(0)->NFe().Cobr.Dup.Count()) : 0u);
  return arquivo;
}

// Answers prompts from the front of Entradas. With two answers queued, a third prompt is still
// recorded in Pedidos but gets nullopt. The responder holds this object's address, so the object
// must not move while installed.
TEntradasRespondidas::TEntradasRespondidas() {
  FAnterior = DefinirRespondedorEntrada([this](const QString&, const QString& prompt) -> std::optional<QString> {
    Pedidos.push_back(prompt.toStdString());
    if (Entradas.empty()) return std::nullopt;
    auto r = Entradas.front();
    Entradas.erase(Entradas.begin());
    return r;
  });
}

// Putting the earlier responder back also drops the one that refers to this object.
TEntradasRespondidas::~TEntradasRespondidas() { DefinirRespondedorEntrada(std::move(FAnterior)); }

// One server for the whole process, started at first use and shared by the tests, which is why
// SetUp empties its requests and answers.
TStandInServer& EmitidosTeste::Servidor() {
  static TStandInServer ws;
  return ws;
}

std::set<int>& EmitidosTeste::Recusados() { return uc->Recusados; }
std::vector<int>& EmitidosTeste::Verificados() { return uc->Verificados; }

void EmitidosTeste::SetUp() {
  nfe::RegistrarConversoesNFe();
  PastaPrograma = pasta.Path("programa");
  fs::create_directories(PastaPrograma + "/dados");
  const std::string banco = PastaPrograma + "/dados/TARVO.FDB";
  ::tarvo::teste::CriarBancoTeste(banco);
  std::ofstream(PastaPrograma + "/Tarvo.ini", std::ios::binary)
      << "[CONEXAO_BANCO]\nHostName=\nDataBase=" << banco << "\n[WebService]\nUF=SP\nAmbiente=1\n";
  DefinirPastaPrograma(PastaPrograma);
  CriarModulosDeDados();
  DMUC = new TDMUC();
  auto controle = std::make_unique<TUserControlTeste>();
  // Plain pointer kept before ownership passes to DMUC; it is valid until TearDown deletes DMUC.
  uc = controle.get();
  DMUC->UserControl = std::move(controle);
  // The core's boxes are the windows' boxes, as in the program.
  FTratadorAnterior = DefinirTratadorMensagem(
      [](const std::string& texto, const std::string& titulo, TIconeMensagem, TBotoesMensagem botoes) {
        TMensagem m{texto, titulo, TMsgIcone::Nenhum,
                    botoes == TBotoesMensagem::bmSimNao ? TMsgBotoes::SimNao : TMsgBotoes::Ok, true};
        // Any answer other than Sim goes back as rmOK, so the caller can tell a yes from the rest
        // and nothing more.
        return MostrarMensagem(m) == TMsgResposta::Sim ? TRespostaMensagem::rmSim : TRespostaMensagem::rmOK;
      });
  Emitente.CNPJCPF = TTestCertificates::IcpCnpj;
  Emitente.HomologacaoRetorno = PastaPrograma + "/retorno/";
  Emitente.HomologacaoEntrada = PastaPrograma + "/entrada/";
  fs::create_directories(Emitente.HomologacaoEntrada);
  // The ini file says Ambiente=1; the global is set to 2 here, after the modules have been
  // created.
  WebService.Ambiente = 2;
  Geral.PathAplicativo = PastaPrograma + "/arqs_homologacao";
  Geral.Envio_por_usuario = false;
  Geral.HrVerao = "";
  Geral.INIBE_DUPL_IMPR = false;
  Servidor().ClearRequests();
  Servidor().SetAnswers({});
  ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, Servidor(), 30000);
  // Shared with the program, so the test can read the recorded jobs through the same object.
  impressao = std::make_shared<TImpressaoTeste>();
  DefinirImpressaoDANFE(impressao);
  TfEnviados::Esperar = [](int) {};
}

void EmitidosTeste::TearDown() {
  DefinirImpressaoDANFE(nullptr);
  DefinirTratadorMensagem(std::move(FTratadorAnterior));
  delete DMUC;
  DMUC = nullptr;
  // Runs a second time when the test called NumerosIsql, which has already released the modules.
  LiberarModulosDeDados();
  Geral.INIBE_DUPL_IMPR = false;
}

namespace {

// Saves the note through the program's own functions, then, if proc is given, writes the
// authorised XML, protocol and CSTAT 100 with a direct update. The checks are EXPECT, so the key
// is returned even after a failure.
std::string GravarNota(nfe::NotaFiscal& n, int status, const std::string& proc) {
  const std::string ch = n.NumID();
  Nota_Open(ch);
  EXPECT_TRUE(Nota_Gravar(DocumentoDaNFe(n), status, "", n.NFe().Ide.modelo, 0));
  Nota_Close();
  if (!proc.empty()) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare("UPDATE NOTA SET FILE_XML = :XML, NPROT = '135250000000001', CSTAT = 100 WHERE CHNFE = :CHAVE");
    q.bindValue(":XML", ParaQString(proc));
    q.bindValue(":CHAVE", ParaQString(ch));
    EXPECT_TRUE(q.exec());
  }
  return ch;
}

}  // namespace

namespace {

// A note of the stand-in issuer, signed, stored authorised (its nfeProc) or as the ERP left it.
std::string NotaStandIn(int numero, int modelo, int serie, bool autorizada) {
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  // Generating and signing go over the whole list, so it is emptied to leave the new note alone in
  // it.
  c.NotasFiscais().Clear();
  nfe::NotaFiscal* n = nfe::teste::AdicionarNotaStandIn(c, numero, modelo);
  // Set before GerarNFe, because the generated XML and its signature must already carry the
  // series.
  n->NFe().Ide.serie = serie;
  c.NotasFiscais().GerarNFe();
  c.NotasFiscais().Assinar();
  // The note belongs to the component's list, so it is stored and its key copied before the list
  // is cleared.
  const std::string ch = GravarNota(*n, autorizada ? 25 : 10, autorizada ? NFeProcAssinada(*n, "135250000000001") : "");
  c.NotasFiscais().Clear();
  return ch;
}

}  // namespace

std::string EmitidosTeste::NotaAutorizada(int numero, int modelo, int serie) {
  return NotaStandIn(numero, modelo, serie, true);
}

std::string EmitidosTeste::NotaPendente(int numero, int modelo, int serie) {
  return NotaStandIn(numero, modelo, serie, false);
}

// Inserts the rows without any XML or signature, for tests that need just a listed note. The key
// is made from the id, so id 7 gets "CHAVE7", which is unique but no real access key.
int EmitidosTeste::NotaDireta(int numero, int modelo, const std::string& situacao, int status,
                              const std::string& envRec, int tpAmb, int serie) {
  const int id = static_cast<int>(ProximoGenerator("GEN_NOTA_ID"));
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.prepare("INSERT INTO NOTA (ID, TPAMB, CNPJ_EMITENTE, ENV_REC, SERIE, NUMERO, EMISSAO, TPEMIS, MODELO, CHNFE, "
            "SITUACAO) VALUES (:ID, :TPAMB, :CNPJ, :ENVREC, :SERIE, :NUMERO, CURRENT_DATE, 1, :MODELO, :CHAVE, "
            ":SITUACAO)");
  q.bindValue(":ID", id);
  q.bindValue(":TPAMB", tpAmb);
  q.bindValue(":CNPJ", ParaQString(Emitente.CNPJCPF));
  q.bindValue(":ENVREC", ParaQString(envRec));
  q.bindValue(":SERIE", serie);
  q.bindValue(":NUMERO", numero);
  q.bindValue(":MODELO", modelo);
  q.bindValue(":CHAVE", QStringLiteral("CHAVE%1").arg(id));
  q.bindValue(":SITUACAO", ParaQString(situacao));
  ExecutarOuErro(q);
  Executar("INSERT INTO NOTALOG (NOTA_ID, SEQ, STSCOD) VALUES (" + std::to_string(id) + ", 0, " +
           std::to_string(status) + ")");
  // Written again after the log row, so the note ends with the requested value whatever that
  // insert did to it. The text goes between quotes, so situacao must not contain an apostrophe.
  Executar("UPDATE NOTA SET SITUACAO = '" + situacao + "' WHERE ID = " + std::to_string(id));
  return id;
}

// First column of the first row; no row gives an invalid QVariant, which toInt() turns into 0.
QVariant EmitidosTeste::Valor(const std::string& sql) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, sql);
  return q.next() ? q.value(0) : QVariant();
}

void EmitidosTeste::Executar(const std::string& sql) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, sql);
}

// Status codes in SEQ order joined by spaces, such as "10 25"; an unknown key gives an empty
// string.
std::string EmitidosTeste::Historia(const std::string& chave) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.prepare("SELECT L.STSCOD FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID WHERE N.CHNFE = :CHAVE ORDER BY L.SEQ");
  q.bindValue(":CHAVE", ParaQString(chave));
  ExecutarOuErro(q);
  std::string h;
  while (q.next()) h += (h.empty() ? "" : " ") + q.value(0).toString().toStdString();
  return h;
}

void EmitidosTeste::Retrato(QWidget& janela, const std::string& nome) {
  janela.show();
  // Kept beside the build, for a look.
  const std::string pastaImagens = tarvo::teste::BinaryDir() + "/tests/screenshots";
  fs::create_directories(pastaImagens);
  const std::string arquivo = pastaImagens + "/" + nome + ".png";
  // A failed ASSERT leaves this function only: the window stays shown and the calling test goes
  // on.
  ASSERT_TRUE(janela.grab().save(QString::fromStdString(arquivo)));
  EXPECT_GT(fs::file_size(arquivo), 1000u) << arquivo;
  janela.hide();
}

// Returns one string of note numbers per condition, in the same order, and an empty one where
// nothing matches. The data modules are gone afterwards, so Valor, Executar and the other database
// helpers can't be used after it.
std::vector<std::string> EmitidosTeste::NumerosIsql(const std::vector<std::string>& condicoes) {
  LiberarModulosDeDados();
  // isql-fb reads a copy: the engine of this process keeps the file locked for itself.
  const std::string copia = pasta.Path("independente.fdb");
  // Throws if the copy already exists, so a test folder allows one call.
  std::filesystem::copy_file(PastaPrograma + "/dados/TARVO.FDB", copia);
  const QString banco = ParaQString(copia);
  // One run for every query, each followed by a mark.
  std::string script = "SET HEADING OFF;\n";
  for (const std::string& c : condicoes)
    script += "SELECT N.NUMERO FROM NOTA N JOIN STATUS S ON S.STSCOD = N.STSCOD WHERE " + c +
              " ORDER BY N.ID;\nSELECT '#' FROM RDB$DATABASE;\n";
  std::istringstream in(RodarIsql(banco, script));
  // Output "5 7 # 9 #" builds "5 7", "9" and an empty entry, since a mark opens the next result;
  // the surplus last one is removed below. Reading by words makes isql's padding and blank lines
  // harmless.
  std::vector<std::string> resultado(1);
  for (std::string p; in >> p;) {
    if (p == "#") resultado.emplace_back();
    else resultado.back() += (resultado.back().empty() ? "" : " ") + p;
  }
  resultado.pop_back();
  return resultado;
}

}  // namespace tarvo::teste
