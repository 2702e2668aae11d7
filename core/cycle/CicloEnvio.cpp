#include "core/cycle/CicloEnvio.h"

#include <atomic>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/cycle/Cancelamento.h"
#include "core/cycle/DistribuirXML.h"
#include "core/cycle/EmissaoCTe.h"
#include "core/cycle/EnvioNotas.h"
#include "core/cycle/ManifestoMDFe.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMMDFe.h"
#include "core/cycle/GuardaDocumento.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/cycle/ProcessaNFSe.h"
#include "core/cycle/ResumoCiclo.h"
#include "core/cycle/Revisao.h"
#include "core/datamodules/DmNfe.h"
#include "core/mail/EmailDocumentos.h"
#include "core/base/UserControl.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/ParametrosConexao.h"
#include "core/persistence/TravaCiclo.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {

namespace {

// A pass that keeps reporting more files without the folder shrinking (a file that cannot be
// removed) must not hold the window for ever.
constexpr int kMaximoPassagens = 1000;

// While a cycle runs no box waits for a user: what a step would show goes to the log and to
// the window's status text.
class TCaixasDoCiclo {
public:
  explicit TCaixasDoCiclo(std::function<void(const std::string&)> aviso) {
    FAnterior = DefinirTratadorMensagem(
        [aviso](const std::string& texto, const std::string& titulo, TIconeMensagem, TBotoesMensagem botoes) {
          aviso(titulo.empty() ? texto : titulo + ": " + texto);
          // The safe answer: the question's "no", the box's "OK".
          return botoes == TBotoesMensagem::bmSimNao      ? TRespostaMensagem::rmNao
                 : botoes == TBotoesMensagem::bmOKCancelar ? TRespostaMensagem::rmCancelar
                                                           : TRespostaMensagem::rmOK;
        });
    DefinirAvisoDoCiclo(aviso);
  }
  ~TCaixasDoCiclo() {
    DefinirAvisoDoCiclo(nullptr);
    DefinirTratadorMensagem(std::move(FAnterior));
  }
  TCaixasDoCiclo(const TCaixasDoCiclo&) = delete;
  TCaixasDoCiclo& operator=(const TCaixasDoCiclo&) = delete;

private:
  TTratadorMensagem FAnterior;
};

// An error of a database that cannot be reached, said so for the person who reads the window.
std::string TextoErroDoCiclo(const std::string& erro) {
  if (FalhaDeConexao(erro) != TFalhaConexao::fcPerdida || erro.starts_with("A conexão com o banco de dados")) return erro;
  return MensagemFalhaConexao(DmConnect ? DmConnect->dbxConexao.DataBase : std::string("?"), "", erro);
}

// What the window shows of a step under way.
std::string DescricaoDoPasso(const std::string& nome) {
  static const struct {
    const char* Nome;
    const char* Descricao;
  } passos[] = {
      {"LoadCanDir", "Lendo os pedidos de cancelamento"},
      {"LoadCCeDir", "Lendo as cartas de correção e as vinculações de pagamento"},
      {"LoadMDFeDir", "Enviando os MDF-e e seus pedidos"},
      {"LoadCTeDir", "Enviando os CT-e"},
      {"LoadDSTDir", "Lendo os pedidos de redistribuição"},
      {"LoadXMLEntrada", "Importando os XML recebidos"},
      {"LoadXMLCCeEntrada", "Importando as cartas de correção recebidas"},
      {"LoadNFeXML", "Importando os eventos recebidos"},
      {"ProcessaNFES", "Enviando as NFS-e"},
      {"EnviarEmailsPendentesNFSe", "Enviando os e-mails das NFS-e"},
      {"RevisaSTATUS", "Revisando as notas de entrada"},
      {"ThreadGuardaDocumento", "Enviando à guarda de documentos"},
  };
  for (const auto& p : passos)
    if (nome == p.Nome) return p.Descricao;
  return nome;
}

bool ErroDeConexao(const std::string& erro) {
  const TFalhaConexao f = FalhaDeConexao(erro);
  return f == TFalhaConexao::fcPerdida || f == TFalhaConexao::fcServidor;
}

}  // namespace

TCicloEnvio::TCicloEnvio() : FTrava(std::make_unique<TTravaCiclo>()) {
  try {
    FMinhaConexao = TMinhaConexao::New();
  } catch (const std::exception& e) {
    GravarLog(2, std::string("Conexão de parâmetros não disponível: ") + e.what());
  }
  // The certificate's expiry for the ERP's side; a failure here is of no consequence to the
  // cycle, and is logged.
  try {
    const TDateTime vencimento = dmNfe && dmNfe->CertDataVenc ? dmNfe->CertDataVenc() : 0;
    if (vencimento > 0 && FMinhaConexao) {
      FMinhaConexao->IniciaTransacao();
      try {
        QSqlQuery& q = FMinhaConexao->Query();
        // A statement the database refused to prepare is given no value.
        if (!q.prepare("UPDATE PARAMETRO SET VALOR = :VALOR WHERE ID = 13"))
          throw EZUReException(DeQString(q.lastError().text()));
        q.bindValue(":VALOR", ParaQString(FormatDateTime("dd/mm/yyyy", vencimento)));
        if (!q.exec()) throw EZUReException(DeQString(q.lastError().text()));
        FMinhaConexao->CommitTransacao();
      } catch (...) {
        FMinhaConexao->RollbackTransacao();
        throw;
      }
    }
  } catch (const std::exception& e) {
    GravarLog(2, std::string("Vencimento do certificado não gravado em PARAMETRO: ") + e.what());
  } catch (...) {
  }
}

TCicloEnvio::~TCicloEnvio() = default;

void TCicloEnvio::Avisar(const std::string& texto) {
  ProblemaNoCiclo(texto);
  if (OnAviso) OnAviso(UmaLinha(texto));
}

bool TCicloEnvio::TomarTrava() {
  FOcupado.clear();
  if (!DmConnect || FSemTabelaTrava) return true;
  const std::string usuario = LoginUsuarioAtivo();
  const std::string chave = ChaveCicloEnvio(AmbienteNFe(), Geral.Envio_por_usuario ? usuario : "");
  try {
    if (FTrava->Tomar(DmConnect->dbxConexao, chave, EstacaoAtual(usuario))) return true;
  } catch (const EDatabaseError& e) {
    if (std::string(e.what()).find("CICLOENVIO") == std::string::npos) throw;
    // A database its user could not bring up to date: the cycle runs, unguarded, as before.
    FSemTabelaTrava = true;
    Avisar("Sem a tabela CICLOENVIO no banco de dados o ciclo de envio não se protege de outra estação: " +
           std::string(e.what()));
    return true;
  }
  DizerOcupado();
  return false;
}

bool TCicloEnvio::ManterTrava() {
  if (!FTrava->Tomada() || FTrava->Idade() < RenovacaoDaTrava || FTrava->Renovar()) return true;
  GravarLog(1, "Ciclo de envio interrompido entre duas passagens: a trava da pasta de entrada não foi renovada");
  if (!FTrava->Ocupante().empty()) {
    DizerOcupado();
  } else {
    // Its connection is gone, and the engine let go of the row: the next cycle takes it again.
    Avisar("A trava da pasta de entrada se perdeu: o ciclo de envio para aqui, e o próximo a toma de novo");
  }
  return false;
}

void TCicloEnvio::DizerOcupado() {
  FOcupado = "O ciclo de envio está em execução em outra estação" +
             (FTrava->Ocupante().empty() ? std::string() : " (" + FTrava->Ocupante() + ")") +
             ": esta estação não processa a pasta de entrada enquanto isso";
  GravarLog(1, FOcupado);
  Avisar(FOcupado);
}

namespace {
std::atomic<bool> FEncerramento{false};
}  // namespace

void TCicloEnvio::PedirEncerramento(bool pedido) { FEncerramento = pedido; }
bool TCicloEnvio::EncerramentoPedido() { return FEncerramento; }

void TCicloEnvio::Executar() {
  if (FEmCiclo || FEncerramento) return;
  FEmCiclo = true;
  GravarLog(1, "Botão Enviar Sefaz *****");
  FUltimoErro.clear();
  struct TObservacao {
    explicit TObservacao(TCicloEnvio& ciclo) {
      DefinirObservadorResumo([&ciclo](const TResumoCiclo& r, const std::string& etapa) {
        if (ciclo.OnResumo) ciclo.OnResumo(r, etapa);
      });
      IniciarResumoDoCiclo();
    }
    ~TObservacao() { DefinirObservadorResumo(nullptr); }
  } observacao(*this);
  auto contagens = [] {
    const TResumoCiclo& r = ResumoDoCiclo();
    return r.Contagens() + (r.Problemas.empty() ? std::string() : "; " + std::to_string(r.Problemas.size()) +
                                                                      (r.Problemas.size() == 1 ? " problema" : " problemas"));
  };
  try {
    TCaixasDoCiclo caixas([this](const std::string& t) { Avisar(t); });
    if (TomarTrava()) Ciclo();
    FTrava->Soltar();
    if (OnConcluido) OnConcluido();
    QCoreApplication::processEvents();
    GravarLog(3, "Processo Concluído...");
    GravarLog(3, "Ciclo concluído: " + contagens());
  } catch (const std::exception& e) {
    FTrava->Soltar();
    FUltimoErro = TextoErroDoCiclo(e.what());
    GravarLog(1, "Ciclo interrompido: " + FUltimoErro);
    Avisar("ERRO: " + FUltimoErro);
    GravarLog(3, "Ciclo interrompido após: " + contagens());
    // Any other error waits for the button, the timer off; a database out of reach is no
    // fault of the data, and the next cycle tries it again.
    if (ErroDeConexao(FUltimoErro) && OnConcluido) OnConcluido();
  }
  const std::string suspensao = TextoSuspensao();
  if (!suspensao.empty() && FUltimoErro.empty()) Avisar(suspensao);
  FEmCiclo = false;
}

void TCicloEnvio::Ciclo() {
  RenovarConexaoNaProximaPassagem();
  // Return files owed since a failed write.
  EntregarRetornosPendentes();
  bool maisArquivos = false;
  int passagens = 0;
  // The entry folder's lock was lost between two passes or steps (another workstation took it,
  // or its connection was cut).
  bool perdida = false;
  {
    // The return lines and archive copies each commit of the passes owes are flushed and put in
    // place beside the work of the next one, and all of them before the passes end.
    const TEntregasAoLado aoLado;
    TPassagensDoCiclo passagensDoCiclo;
    do {
      GravarLog(2, "Chamando LoadTxtDir");
      if (Geral.MontarLote == 0) LoadTxtDir(maisArquivos, false);
      LoadTxtDir(maisArquivos, true);
      if (FEncerramento) {
        GravarLog(2, "Ciclo encerrado: o programa está terminando");
        return;
      }
      if (++passagens >= kMaximoPassagens) {
        GravarLog(2, "LoadTxtDir: limite de passagens do ciclo atingido");
        break;
      }
      if (maisArquivos && !ManterTrava()) perdida = true;
    } while (maisArquivos && !perdida);
    passagensDoCiclo.Concluir();
  }
  if (perdida) return;
  // Request files, imports and revision need the authority: they wait while the notes go out
  // in contingency.
  if (!dmNfe || dmNfe->RAVuZEv().Configuracoes().Geral().FormaEmissao() != TZUReTipoEmissao::teNormal) return;
  auto passo = [this, &perdida](const char* nome, bool ligado, const std::function<void()>& executar) {
    if (!ligado || perdida) return;
    if (!ManterTrava()) {
      perdida = true;
      return;
    }
    GravarLog(2, std::string("Chamando ") + nome);
    EtapaDoCiclo(DescricaoDoPasso(nome));
    QCoreApplication::processEvents();
    if (FEncerramento) return;
    executar();
  };
  const TListaDeErrosDoCiclo listaDeErros;
  passo("LoadCanDir", ExecutaAoEnviar.LoadCanDir, [] { LoadCanDir(); });
  passo("LoadCCeDir", ExecutaAoEnviar.LoadCCeDir, [] { LoadCCeDir(); });
  passo("LoadMDFeDir", DMMDFe != nullptr, [] { LoadMDFeDir(); });
  passo("LoadCTeDir", DMCTe != nullptr, [] { LoadCTeDir(); });
  passo("LoadDSTDir", ExecutaAoEnviar.LoadDSTDir, [] { LoadDSTDir(); });
  passo("LoadXMLEntrada", ExecutaAoEnviar.LoadXMLEntrada, [] { LoadXMLEntrada(); });
  passo("LoadXMLCCeEntrada", ExecutaAoEnviar.LoadXMLCCeEntrada, [] { LoadXMLCCeEntrada(); });
  passo("LoadNFeXML", ExecutaAoEnviar.LoadNFeXMLEvento, [] { LoadNFeXML(); });
  passo("ProcessaNFES", Parametros_NFS.Habilitado, [] { ProcessaNFESNoCiclo(); });
  passo("EnviarEmailsPendentesNFSe", Parametros_NFS.Habilitado, [] { EnviarEmailsPendentesNFSe(); });
  passo("RevisaSTATUS", ExecutaAoEnviar.RevisaSTATUS, [] {
    try {
      RevisaSTATUS(10);
    } catch (const std::exception& e) {
      if (std::string(e.what()).find("Não exitem notas para revisar") == std::string::npos) throw;
    }
  });
  passo("ThreadGuardaDocumento", ExecutaAoEnviar.GuardaDocumento, [] {
    if (!ThreadGuardaDocumento::Create()) GravarLog(2, "ThreadGuardaDocumento: a passagem anterior ainda está em curso");
  });
}

void RegistrarEnvioCCe() {
  DefinirEnviarCCe([](const std::string& sequencia, const std::string& chave, const std::string& texto, TDateTime momento) {
    EnviarCCe(sequencia, chave, StringReplace(texto, "&amp;", "&"), momento, true);
  });
}

}  // namespace tarvo
