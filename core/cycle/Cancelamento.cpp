#include "core/cycle/Cancelamento.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/CancelamentoCTe.h"
#include "core/cycle/EmailCCe.h"
#include "core/cycle/EnvioNotas.h"
#include "core/cycle/ManifestoMDFe.h"
#include "core/cycle/VinculacaoPagamento.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/documents/ImpressaoCCe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

namespace fs = std::filesystem;

ERecusaPedido::~ERecusaPedido() = default;

namespace {

// The layout's limits of a correction letter.
constexpr int kMaximoSequenciaCCe = 20;
constexpr std::size_t kMinimoTextoCCe = 15;
constexpr std::size_t kMaximoTextoCCe = 1000;
constexpr std::size_t kMinimoJustificativa = 15;

std::string PrimeiraLinha(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw EZUReException("Erro ao ler o arquivo: " + arquivo);
  std::string linha;
  std::getline(in, linha);
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  // The ERP writes in its code page; a line that is valid UTF-8 is taken as it is.
  return EnsureUtf8(StripUtf8Bom(linha));
}

void ApagarPedido(const std::string& arquivo) {
  std::error_code ec;
  if (!fs::remove(arquivo, ec) || ec) throw EZUReException("Erro ao apagar: " + arquivo);
}

// [Geral] HrVerao minutes added to an event time; a value that is not a whole number raises.
TDateTime ComHorarioDeVerao(TDateTime momento) {
  const std::string valor = Trim(Geral.HrVerao);
  if (valor.empty()) return momento;
  const auto minutos = TryStrToInt(valor);
  if (!minutos) throw EZUReException("'" + valor + "' is not a valid integer value");
  return *minutos == 0 ? momento : IncMinute(momento, *minutos);
}

// The event time: the authority's clock when it gave one, else the local time; then [Geral]
// HrVerao.
TDateTime MomentoDoEvento(TDateTime relogio) { return ComHorarioDeVerao(relogio > 0 ? relogio : Now()); }

std::string ComDeclaracaoUTF8(const std::string& xml) {
  if (xml.empty()) return kDeclaracaoUTF8;
  if (ContainsText(xml.substr(0, 50), "UTF-8")) return xml;
  if (StartsStr("<?xml", xml)) {
    const std::size_t fim = xml.find("?>");
    if (fim != std::string::npos) return kDeclaracaoUTF8 + xml.substr(fim + 2);
  }
  return kDeclaracaoUTF8 + xml;
}

struct TFechaNota {
  ~TFechaNota() {
    try {
      Nota_Close();
    } catch (...) {
    }
  }
};


// While an entry "TarvoLog" stands in the temporary folder, the answers of the letters that
// were not sent are kept, one a line, in "CartaCorreção.xml" beside it, for the support. The
// folder may be shared: the file is created for the user alone, never through a link, and
// written only when it is the user's own.
void DespejarRespostaCCe(const std::string& resposta) {
  std::error_code ec;
  const std::string pasta = PastaTemp();
  if (!fs::exists(pasta + "TarvoLog", ec)) return;
  const std::string arquivo = pasta + "CartaCorreção.xml";
  const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    std::string linha = resposta;
    for (char& ch : linha)
      if (ch == '\r' || ch == '\n') ch = ' ';
    linha += "\r\n";
    std::size_t feito = 0;
    while (feito < linha.size()) {
      const ssize_t n = ::write(fd, linha.data() + feito, linha.size() - feito);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      feito += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
}

}  // namespace

int SequenciaCCeVerificada(const std::string& sequencia, const std::string& chave, const std::string& texto) {
  if (!ChaveDeAcessoValida(chave)) throw ERecusaPedido("Chave de acesso inválida \r" + chave);
  const auto seq = TryStrToInt(Trim(sequencia));
  if (!seq || *seq < 1 || *seq > kMaximoSequenciaCCe)
    throw ERecusaPedido("Sequência da carta de correção inválida (1 a 20): " + sequencia + " \r" + chave);
  const std::size_t tamanho = Utf8Length(Trim(texto));
  if (tamanho < kMinimoTextoCCe || tamanho > kMaximoTextoCCe)
    throw ERecusaPedido("Texto da carta de correção deve ter de 15 a 1000 caracteres \r" + chave);
  return *seq;
}

TPedidoCancelamento LerPedidoCancelamento(const std::string& linha) {
  TPedidoCancelamento p;
  const std::size_t barra = linha.find('|');
  if (barra == std::string::npos || barra == 0) return p;
  p.Chave = linha.substr(0, barra);
  p.Justificativa = linha.substr(barra + 1);
  return p;
}

TPedidoCCe LerPedidoCCe(const std::string& linha) {
  TPedidoCCe p;
  const std::size_t b1 = linha.find('|');
  if (b1 == std::string::npos) return p;
  const std::size_t b2 = linha.find('|', b1 + 1);
  if (b2 == std::string::npos) return p;
  p.Sequencia = linha.substr(0, b1);
  p.Chave = linha.substr(b1 + 1, b2 - b1 - 1);
  // The writer escapes "&"; the event writer escapes again on output.
  p.Texto = StringReplace(linha.substr(b2 + 1), "&amp;", "&");
  return p;
}

bool ChaveDeAcessoValida(const std::string& chave) {
  return chave.size() == 44 && OnlyAlphaNum(chave) == chave && ValidarChave(chave);
}

std::string PastaEntradaPedidos() { return PastaEntradaERP(WebService.Ambiente == 1 ? 1 : 2); }

void ArquivarEventoNFe(const std::string& tipo, const std::string& chave, const std::string& sufixo, TDateTime data,
                       const std::string& xml) {
  if (!ChaveDeAcessoValida(chave)) return;
  std::string raiz = IncluirBarra(CaminhoLocal(Geral.PathAplicativo));
  if (raiz.empty()) raiz = PastaPrograma();
  const TDateTime dia = data > 0 ? data : Now();
  const std::string pasta = raiz + "nfe_saida/geral/" + tipo + "/" + FormatDateTime("yyyy", dia) + "/" +
                            FormatDateTime("mm", dia) + "/" + FormatDateTime("dd", dia) + "/";
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) throw EZUReException("Erro ao criar a pasta " + pasta + ": " + ec.message());
  GravarArquivoDuravel(pasta + chave + sufixo, "\xEF\xBB\xBF" + xml);
}

void AbrirNotaAutorizada(const std::string& chave) {
  if (!ChaveDeAcessoValida(chave)) throw ERecusaPedido("Chave de acesso inválida \r" + chave);
  if (!Nota_Open(chave)) throw ERecusaPedido("ERRO FATAL ! \r" + chave);
  TRowSet& nota = DmDao->cdsNota;
  if (Trim(nota.FieldByName("NPROT").AsString()).empty())
    throw ERecusaPedido("Nota não autorizada pela Sefaz \r" + chave);
  if (!Trim(nota.FieldByName("NPROTCAN").AsString()).empty())
    throw ERecusaPedido("Esta Nota já esta cancelada \r" + chave);
  if (IntInArray(nota.FieldByName("CSTAT").AsInteger(), {110, 301, 302}))
    throw ERecusaPedido("Esta Nota esta denegada \r" + chave);
}

nfe::TRetInfEvento EnviarEventoDaNotaAberta(const std::string& chave,
                                            const std::function<void(nfe::TInfEvento&)>& preencher) {
  if (!dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  notas.Clear();
  if (!notas.LoadFromString(DmDao->cdsNota.FieldByName("FILE_XML").AsString()) || notas.Count() == 0)
    throw EZUReException("Erro ao carregar a NF-e " + chave + " gravada no banco de dados");
  c.EventoNFe().Evento.Clear();
  c.EventoNFe().idLote = 1;

  TDateTime relogio = 0;
  std::string mensagem;
  FncStServicoSefaz(relogio, mensagem);

  nfe::TInfEvento& ev = c.EventoNFe().Evento.New()->InfEvento;
  ev.dhEvento = MomentoDoEvento(relogio);
  preencher(ev);
  c.EnviarEvento(1);

  nfe::TRetEventoNFe& retorno = c.WebServices().EnvEvento().EventoRetorno();
  if (retorno.retEvento.Count() == 0)
    throw EZUReException(std::to_string(c.WebServices().EnvEvento().cStat()) + " - " +
                         c.WebServices().EnvEvento().xMotivo());
  return retorno.retEvento.Items(0)->RetInfEvento;
}

// ----------------------------------------------------------------------- cancellation

namespace {

// The refusals of a cancellation, in this order, before any service is called; the note is
// left open.
void VerificarCancelamento(const std::string& chave, const std::string& justificativa) {
  AbrirNotaAutorizada(chave);
  if (Utf8Length(justificativa) < kMinimoJustificativa)
    throw ERecusaPedido("Motivo com menos de 15 caracteres \r" + chave);
}

// An accepted cancellation stored in the note in one transaction: NPROTCAN, CSTAT, FILE_CAN
// (the processed event), EMAIL_ENVIADO cleared (the note counts as not yet mailed) and, with
// registro, the history row 35 at that time; then the archive.
void GuardarCancelamento(const std::string& chave, const std::string& nProt, int cStat, const std::string& evento,
                         std::optional<TDateTime> registro) {
  TRowSet& nota = DmDao->cdsNota;
  bool entregaAgendada = false;
  {
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    nota.Edit();
    nota.FieldByName("NPROTCAN").SetAsString(nProt);
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    nota.FieldByName("FILE_CAN").SetAsString(ComDeclaracaoUTF8(evento));
    nota.FieldByName("EMAIL_ENVIADO").Clear();
    if (registro) entregaAgendada = Save_Log(35, "", *registro);
    nota.Post();
    transacao.Commit();
  }
  DmDao->ArquivarAposCommit(entregaAgendada);
}

// The print-out's PDF again, now with the cancelled mark; nothing goes to a printer. The
// cancellation is stored already: a print-out that fails is reported, not raised.
template <typename F>
void GerarPDFCancelado(const std::string& documento, F imprimir) {
  try {
    imprimir();
  } catch (const std::exception& e) {
    const std::string aviso = documento + " do cancelamento não gerado: " + e.what();
    GravarLog(2, aviso);
    AvisarNoCiclo(aviso);
  }
}

}  // namespace

void CancelarNFe(const std::string& chave, const std::string& justificativa) {
  if (!dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "CancelarNFe -> CHAVE: " + chave);
  TFechaNota fecha;
  VerificarCancelamento(chave, justificativa);
  const nfe::TRetInfEvento resultado = EnviarEventoDaNotaAberta(chave, [&](nfe::TInfEvento& ev) {
    ev.tpEvento = TZUReTipoEvento::teCancelamento;
    ev.detEvento.xJust = justificativa;
  });
  // A refused cancellation leaves the note as it was: the status handler has logged 31.
  if (!CancelamentoAceito(resultado.cStat))
    throw EZUReException(std::to_string(resultado.cStat) + " - " + resultado.xMotivo + " \r" + chave);

  // The status handler has logged 35 already.
  GuardarCancelamento(chave, resultado.nProt, resultado.cStat, resultado.XML, std::nullopt);
  GerarPDFCancelado("DANFE", [] { PrintDANFE(false, true, "", false); });
}

void CancelarCTe(const std::string& chave, const std::string& justificativa) {
  if (!DMCTe || !dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "CancelarCTe -> CHAVE: " + chave);
  TFechaNota fecha;
  VerificarCancelamento(chave, justificativa);
  TRowSet& nota = DmDao->cdsNota;
  try {
    DMCTe->CarregarCTe(nota.FieldByName("FILE_XML").AsString());
  } catch (const std::exception& e) {
    throw EZUReException("Erro ao carregar o CT-e " + chave + " gravado no banco de dados: " + e.what());
  }
  const std::string protocolo = Trim(nota.FieldByName("NPROT").AsString());

  const TDateTime momento = MomentoDoEvento(HoraServicoCTe());
  const TRespostaCancelamentoCTe r = CancelarCTeCarregado(chave, protocolo, justificativa, momento);
  const std::string motivo = std::to_string(r.cStat) + " - " + r.xMotivo;
  if (!r.Registrado) {
    // The CT-e component has no status handler for its events: the refusal is the history row
    // written here, and nothing else of the note changes.
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    // The history rows are details of the note: they are stored with its post.
    nota.Edit();
    Save_Log(31, motivo, 0);
    nota.Post();
    transacao.Commit();
    throw EZUReException(motivo + " \r" + chave);
  }

  GuardarCancelamento(chave, r.nProt, r.cStat, r.XML, r.dhRegEvento);
  GerarPDFCancelado("DACTE", [] { PrintDACTE(false, true, ""); });
}

// ----------------------------------------------------------------------- correction letter

std::string EnviarCCe(const std::string& sequencia, const std::string& chave, const std::string& texto,
                      TDateTime momento, bool visualizar) {
  if (!dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "EnviarCCe -> CHAVE: " + chave);
  const auto seq = SequenciaCCeVerificada(sequencia, chave, texto);

  TDateTime quando = momento > 0 ? momento : Now();
  try {
    quando = ComHorarioDeVerao(quando);
  } catch (const std::exception&) {
  }

  TFechaNota fecha;
  GravarLog(2, "Nota_Open(chNfe)");
  if (!Nota_Open(chave)) return "";
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& cartas = DmDao->cdsNotaCCE;
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  std::string protocolo;
  std::int64_t notaId = 0;
  std::string textoCarta;
  try {
    c.NotasFiscais().Clear();
    nfe::TEventoNFe& lote = c.CartaCorrecao().CCe();
    lote.Evento.Clear();
    lote.idLote = 1;
    GravarLog(2, "CartaCorrecao.CCe.Evento.Add");
    nfe::TInfEvento& ev = lote.Evento.New()->InfEvento;
    ev.chNFe = chave;
    ev.SetcOrgao(StrToIntDef(chave.substr(0, 2), 0));
    ev.CNPJ = LerValorIni("Emitente", "CNPJ");
    ev.dhEvento = quando;
    ev.tpEvento = TZUReTipoEvento::teCCe;
    ev.nSeqEvento = seq;
    ev.versaoEvento = "1.00";
    ev.detEvento.xCorrecao = texto;
    ev.detEvento.SetxCondUso("");

    {
      TTransacaoGlobal transacao;
      Save_Log(62, "Sequencia " + IntToStrZero(seq, 2), 0);
      if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
      transacao.Commit();
    }
    notaId = nota.FieldByName("ID").AsInt64();
    GravarLog(2, "cdsNotaCCE.Locate");
    const bool registrada = cartas.Active() && cartas.Locate("CCE_SEQUENCIA", seq);
    if (registrada) textoCarta = cartas.FieldByName("CCE_TEXTO").AsString();
    Nota_Close();
    GravarLog(3, "Nota_Close");
    GravarLog(1, "EnviarCartaCorrecao");
    if (!c.EnviarCartaCorrecao(1)) {
      GravarLog(2, "Não Enviou da Carta de Correcao");
      DespejarRespostaCCe(c.WebServices().EnvEvento().RetornoWS());
    }

    const nfe::TRetEventoNFe& retorno = c.WebServices().EnvEvento().EventoRetorno();
    const nfe::TRetInfEvento* r = retorno.retEvento.Count() > 0 ? &retorno.retEvento.Items(0)->RetInfEvento : nullptr;
    if (registrada && Nota_Open(chave) && cartas.Locate("CCE_SEQUENCIA", seq)) {
      const bool semProtocolo = Trim(cartas.FieldByName("CCE_PROTOCOLO").AsString()).empty();
      const bool semXml = Trim(cartas.FieldByName("CCE_XML").AsString()).empty();
      const bool registradaNaSefaz = r && (r->cStat == 135 || r->cStat == 136);
      if (registradaNaSefaz && (semProtocolo || semXml)) {
        TTransacaoGlobal transacao;
        GravarLog(1, "Editando carta de correcao");
        cartas.Edit();
        if (semProtocolo && !Trim(r->nProt).empty()) cartas.FieldByName("CCE_PROTOCOLO").SetAsString(r->nProt);
        if (semXml && !Trim(r->XML).empty()) {
          cartas.FieldByName("CCE_XML").SetAsString(r->XML);
          ArquivarEventoNFe("cce", chave, "cce.xml", r->dhRegEvento, r->XML);
        }
        GravarLog(2, "Salvando carta de correcao");
        cartas.Post();
        GravarLog(3, "Salvando NOta Fiscal");
        if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
        transacao.Commit();
      }
      protocolo = cartas.FieldByName("CCE_PROTOCOLO").AsString();
    }
  } catch (const ERecusaPedido&) {
    throw;
  } catch (const std::exception& e) {
    if (nota.Active()) nota.CancelUpdates();
    RollbackSilencioso();
    if (dynamic_cast<const EZUReDFeExceptionDispositivo*>(&e)) throw;
    throw EZUReException(e.what());
  }
  Nota_Close();
  if (Trim(protocolo).empty()) return protocolo;
  // The cycle is unattended: only a person who asked for the letter sees its preview.
  if (visualizar) ImprimirCCe(static_cast<int>(notaId), seq, "", momento, true);
  TEmailCCe email;
  email.AStrSeq = std::to_string(seq);
  email.AStrNota_ID = std::to_string(notaId);
  email.BlnSilentMode = true;
  // The letter's text is stored with "&" written "&amp;"; the mail is plain text.
  email.PrcEnviaEmailCCe(StringReplace(textoCarta, "&amp;", "&"), "", 0, Compacta.EmailContador, AssuntoCCe());
  return protocolo;
}

// ----------------------------------------------------------------------- request files

namespace {

// A refused request leaves the entry folder for its errors folder with its reason; a request
// that was handed on is deleted, whatever came of it. One the certificate's token kept from
// being signed (failed, taken out) was handed to no one: it stays for the next cycle.
template <typename F>
void ProcessarPedido(const std::string& arquivo, F processar) {
  std::error_code ec;
  if (!fs::exists(arquivo, ec)) return;
  try {
    processar();
  } catch (const ERecusaPedido& e) {
    MoverParaErrosEntrada(arquivo, e.what());
    if (fs::exists(arquivo, ec)) ApagarPedido(arquivo);
    return;
  } catch (const EZUReDFeExceptionDispositivo&) {
    throw;
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    if (fs::exists(arquivo, ec)) ApagarPedido(arquivo);
    throw EZUReException(erro);
  }
  if (fs::exists(arquivo, ec)) ApagarPedido(arquivo);
}

void PercorrerPedidos(const std::string& mascara, void (*processar)(const std::string&)) {
  const std::string pasta = PastaEntradaPedidos();
  std::vector<std::string> arquivos;
  ListarArquivos(pasta, mascara, arquivos);
  for (const std::string& nome : arquivos) {
    std::error_code ec;
    if (fs::is_directory(pasta + nome, ec)) continue;
    processar(pasta + nome);
  }
}

}  // namespace

std::string PrimeiraLinhaPedido(const std::string& arquivo) { return PrimeiraLinha(arquivo); }

std::string MotivoXmlMalFormado(const std::string& arquivo) {
  try {
    TZUReXmlDocument documento;
    documento.LoadFromFile(arquivo);
  } catch (const EZUReXmlException& e) {
    std::string motivo = "Arquivo não é um XML bem formado";
    if (e.Line() > 0) motivo += " (linha " + std::to_string(e.Line()) + ", coluna " + std::to_string(e.Column()) + ")";
    return motivo + ": " + Trim(e.what());
  } catch (const std::exception&) {
  }
  return {};
}

std::string LerDocumentoDoERP(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw EZUReException("Erro ao ler o arquivo: " + arquivo);
  std::ostringstream texto;
  texto << in.rdbuf();
  const std::string motivo = MotivoXmlMalFormado(arquivo);
  if (!motivo.empty()) throw ERecusaPedido(motivo);
  return texto.str();
}

void ProcessarPedidoERP(const std::string& arquivo, const std::function<void()>& processar) {
  ProcessarPedido(arquivo, processar);
}

void PercorrerPedidosERP(const std::string& mascara, void (*processar)(const std::string&)) {
  PercorrerPedidos(mascara, processar);
}

void ProcessarArquivoCAN(const std::string& arquivo) {
  ProcessarPedido(arquivo, [&] {
    const TPedidoCancelamento p = LerPedidoCancelamento(PrimeiraLinha(arquivo));
    if (p.Chave.empty()) return;
    // The CT-e OS and the GTV-e are cancelled by the CT-e services as the CT-e is; the event's
    // key names the model, and the component takes the model's service addresses from it.
    const std::string modelo = ExtrairModeloChaveAcesso(p.Chave);
    if (modelo == "57" || modelo == "64" || modelo == "67")
      CancelarCTe(p.Chave, p.Justificativa);
    else if (modelo == "58")
      CancelarMDFe(p.Chave, p.Justificativa);
    else
      CancelarNFe(p.Chave, p.Justificativa);
  });
}

void ProcessarArquivoCCe(const std::string& arquivo) {
  std::error_code ec;
  if (!fs::exists(arquivo, ec)) return;
  const TPedidoCCe p = LerPedidoCCe(PrimeiraLinha(arquivo));
  if (!p.Chave.empty()) {
    try {
      SequenciaCCeVerificada(p.Sequencia, p.Chave, p.Texto);
    } catch (const ERecusaPedido& e) {
      MoverParaErrosEntrada(arquivo, e.what());
      return;
    }
  }
  // The event time comes from the authority's clock; a failed status call leaves the file for
  // the next cycle.
  TDateTime momento = 0;
  if (!p.Chave.empty()) {
    std::string mensagem;
    FncStServicoSefaz(momento, mensagem);
  }
  ProcessarPedido(arquivo, [&] {
    if (p.Chave.empty()) return;
    EnviarCCe(p.Sequencia, p.Chave, p.Texto, momento);
  });
}

void LoadCanDir() { PercorrerPedidos("*.CAN", &ProcessarArquivoCAN); }

void LoadCCeDir() {
  PercorrerPedidos("*.cce", &ProcessarArquivoCCe);
  // The payment linkages are events of an authorised note, as the letters are.
  LoadVPGDir();
}

}  // namespace tarvo
