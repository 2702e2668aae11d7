/*
 * Takes service-invoice XML files (RPS) from an entry folder into the database and then emits the
 * stored ones that are still pending. ProcessaNFES drives both halves: each file goes through
 * ImportarRPS, which saves it by way of GravarNotaNFSe together with its original text, and
 * EnviaLoteNFSe later reloads that text, emits it and saves the confirmed result through the same
 * GravarNotaNFSe. All steps work on one shared component, its note list and the DMNFSe datasets,
 * so they must run one after another. Failures are gathered as text lines, so that one bad file
 * does not hold back the rest.
 */
#include "core/cycle/ProcessaNFSe.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/RotinasComuns.h"
#include "core/base/UserControl.h"
#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/DMNFSe.h"
#include "core/nfse/RotinasNFSe.h"
#include "core/persistence/DmView.h"
#include "dfe/base/Currency.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

nfse::TZUReNFSeX& ComponenteNFSe() { return DMNFSe->ZUReNFSeX(); }

// The break goes before a line only once there is text, so {"a", "b"} gives "a\nb" with nothing
// trailing; no lines give an empty string.
std::string Juntar(const std::vector<std::string>& linhas) {
  std::string t;
  for (const std::string& l : linhas) t += (t.empty() ? "" : "\n") + l;
  return t;
}

// The RPS number is the row's key: only an integer serves.
int NumeroRps(const std::string& texto) {
  const std::string t = Trim(texto);
  // Comparing with the digits alone refuses signs, letters and inner spaces: "12a" becomes "12"
  // and differs. Nine digits at most keep the value within int (999999999), so stoi cannot
  // overflow.
  if (t.empty() || OnlyNumbers(t) != t || t.size() > 9) throw EZUReException("'" + t + "' is not a valid integer value");
  return std::stoi(t);
}

// The file's bytes as text: UTF-8, or Windows-1252 when they are not UTF-8.
std::string TextoDoArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw EZUReException("Arquivo " + caminho + " não localizado!");
  return TextoDeArquivo(std::string(std::istreambuf_iterator<char>(f), {}));
}

// Unlike the number, the series is never refused: text that is no integer, an empty one included,
// counts as series 0.
int SerieRps(const std::string& texto) { return StrToIntDef(Trim(texto), 0); }

// Only snNao gives 2; whatever else the note says counts as 1. ProducaoDoAmbiente is the way back,
// so a note stamped by it in environment 1 or 2 gets the same number here.
int AmbienteDaNota(const nfse::TNFSe& n) { return n.Producao == nfse::TnfseSimNao::snNao ? 2 : 1; }

nfse::TnfseSimNao ProducaoDoAmbiente() {
  return AmbienteNFSe() == 1 ? nfse::TnfseSimNao::snSim : nfse::TnfseSimNao::snNao;
}

// The cut comes after the change of case, so the limit holds for the text as stored.
std::string Maiusculas(const std::string& texto, std::size_t tamanho) {
  return Utf8Substr(AnsiUpperCase(texto), 0, tamanho);
}

// A file of the entry folder that failed goes aside, under a name not used there yet, with its
// reason in the folder's list, the activity log and the cycle's notice.
void MoverParaErrosNFSe(const std::string& caminho, const std::string& motivo) {
  // ArquivarEmErros answers with the destination, which the notice quotes. The reason is put on
  // one line there because messages such as those of ImportarRPS carry line breaks.
  const std::string destino = ArquivarEmErros(caminho, PastaErrosNFSe(), motivo);
  AvisarNoCiclo("NFSe: arquivo movido para " + destino + ": " + UmaLinha(motivo));
}

struct TRpsPendente {
  int Rps = 0;
  int Serie = 0;
  std::string FileRec;
};

// Copies the pending rows of the configured environment and closes the dataset before returning,
// so the sending loop holds no open cursor while it saves rows. The list is fixed at this moment:
// an RPS refused during the run is not tried twice in it.
std::vector<TRpsPendente> RpsPendentes() {
  TRowSet& e = DMNFSe->cdsEnviar;
  e.Close();
  e.SetParametro("TPAMB", AmbienteNFSe());
  e.Open();
  std::vector<TRpsPendente> pendentes;
  for (e.First(); !e.Eof(); e.Next())
    pendentes.push_back({e.FieldByName("NFS_NUMERO_RPS").AsInteger(), e.FieldByName("SERIE").AsInteger(),
                         e.FieldByName("FILE_REC").AsString()});
  e.Close();
  return pendentes;
}

// The RPS as the configured issuer sends it today.
void PrepararNota(nfse::TNFSe& n) {
  n.Producao = ProducaoDoAmbiente();
  // These replace what the stored XML says, since it may have waited since an earlier run. The
  // second date is copied from the first so that both name the same instant.
  n.DataEmissao = Now();
  n.DataEmissaoRps = n.DataEmissao;
  PrestadorDoEmitente(n.Prestador);
  nfse::TDadosPrestador& p = n.Prestador;
  p.Endereco.CodigoPais = 1058;
  p.Endereco.xPais = "Brasil";
}

// Emits one pending RPS; the lines of its failures join those of the run.
void EnviarRps(const TRpsPendente& p, std::vector<std::string>& linhas) {
  nfse::TZUReNFSeX& c = ComponenteNFSe();
  const std::string rps = std::to_string(p.Rps);
  bool confirmada = false;
  try {
    // Kept in an optional so that a failed save can end the transaction early while the function
    // goes on.
    std::optional<TTransacaoGlobal> transacao(std::in_place);
    NotasNFSe().Clear();
    if (!NotasNFSe().LoadFromString(p.FileRec, true) || !PrimeiraNotaNFSe())
      throw EZUReException("RPS " + rps + ": o XML gravado não contém RPS");
    PrepararNota(PrimeiraNotaNFSe()->NFSe());
    NotasNFSe().NumeroLote = rps;
    try {
      c.Emitir(rps, nfse::TmodoEnvio::meAutomatico, false);
      if (Emitente.cMun == kMunicipioSantos) {
        DMNFSe->Aguardar(4000);
        int situacao = 0;
        // At most three consultations, ending as soon as the situation reaches 3. The note is
        // fetched anew after each call because a consultation may have replaced it, and no note
        // counts as situation 0. With the first wait, the worst case is 4000 + 3 × 2000 = 10000 of
        // waiting, besides the calls themselves.
        for (int i = 0; i < 3 && situacao < 3; ++i) {
          BuscarNumeroNFSePorRps(rps, p.Serie);
          c.ConsultarNFSePorNumero(NumeroNFSeAtual(), 1);
          situacao = PrimeiraNotaNFSe() ? PrimeiraNotaNFSe()->NFSe().Situacao : 0;
          DMNFSe->Aguardar(2000);
        }
      }
      // Read after the consultations, so it judges the note as they left it and not only the first
      // answer.
      confirmada = PrimeiraNotaNFSe() && PrimeiraNotaNFSe()->Confirmada();
      if (!confirmada) {
        // The city's refusal leaves the RPS pending for the next cycle; its reasons go to the log.
        const nfse::TNFSeEmiteResponse& r = c.WebService().Emite;
        for (int i = 0; i < r.Erros.Count(); ++i)
          GravarLog(2, "NFSe: RPS " + rps + " não emitida: " + r.Erros.Items(i)->Codigo + " - " +
                           UmaLinha(r.Erros.Items(i)->Descricao));
      }
    } catch (const std::exception& e) {
      confirmada = false;
      const std::string mensagem = e.what();
      linhas.push_back("[EnviaLoteNFSe-001] RPS " + rps + " -> " + mensagem);
      try {
        c.ConsultarLoteRps(rps, rps);
      } catch (const std::exception& e2) {
        linhas.push_back("[EnviaLoteNFSe-002] RPS " + (PrimeiraNotaNFSe() ? PrimeiraNotaNFSe()->XmlNfse() : std::string()) +
                         "\r\n" + e2.what());
      }
      if (ContainsText(mensagem, "Falha na validação dos dados do lote"))
        linhas.push_back("Entre em contato com o suporte técnico \r\n- Atualizar os arquivos abaixo no caminho onde "
                         "encontra-se o Tarvo: Cidades.ini e ISSDSF.ini\r\n..: EnviaLoteNFSe-003 :..");
      DMNFSe->AbrirNota(AmbienteNFSe(), p.Rps, p.Serie);
      DMNFSe->GravaLog(Juntar(linhas), 21, p.Rps);
    }
    if (confirmada) {
      try {
        // A consultation may have replaced the emitted note with the city's copy, which does
        // not say the environment: the row is the configured environment's.
        PrimeiraNotaNFSe()->NFSe().Producao = ProducaoDoAmbiente();
        GravarNotaNFSe(PrimeiraNotaNFSe()->NFSe());
      } catch (const std::exception& e) {
        // Ends the transaction without a commit, and the empty optional makes the commit below be
        // skipped.
        transacao.reset();
        linhas.push_back("[Erro] RPS  " + rps + " -> " + e.what());
      }
    }
    // Reached also when the RPS was refused or its emission failed; only a failed save has emptied
    // the optional by now.
    if (transacao) transacao->Commit();
  } catch (const std::exception& e) {
    // What the inner handlers did not take, such as stored XML without an RPS, leaves the function
    // and ends the loop of EnviaLoteNFSe.
    throw EZUReException(e.what());
  }
  if (!confirmada) return;
  // Runs after the transaction has ended, so a failure to consult, make the PDF or print adds a
  // line but does not undo the saved row.
  try {
    DMNFSe->Aguardar(2000);
    ConsultaNFSe(p.Rps, p.Serie);
    GerarPDFNFSe(p.Rps, p.Serie);
    // A machine without a printer has the PDF for its DANFSe, which is no error.
    if (DMNFSe->HaImpressora())
      ImprimirNFSe(p.Rps, p.Serie);
    else
      GravarLog(2, "NFSe: RPS " + rps + ": nenhuma impressora instalada, o DANFSe ficou só em PDF");
  } catch (const std::exception& e) {
    linhas.push_back("[Erro] RPS  " + rps + " -> " + e.what());
  }
}

}  // namespace

std::string PastaErrosNFSe() { return IncluirBarra(CaminhoLocal(Parametros_NFS.PathEntrada)) + "ERROS/"; }

// Inserts or updates the row identified by environment, RPS number and series. It opens no
// transaction itself; the callers here hold one around it. The row is left in edit mode on return.
void GravarNotaNFSe(const nfse::TNFSe& nota) {
  const std::string numero = Trim(nota.IdentificacaoRps.Numero);
  if (numero.empty()) throw EZUReException("Informe o número do RPS");
  const int rps = NumeroRps(numero);
  const int serie = SerieRps(nota.IdentificacaoRps.Serie);
  // Only the company's own notes are stored.
  if (UpperCase(OnlyAlphaNum(nota.Prestador.IdentificacaoPrestador.CpfCnpj)) != UpperCase(Emitente.CNPJCPF))
    throw EZUReException("A Nota Fiscal de Serviço " + ComponenteNFSe().WebService().Emite.Protocolo +
                         " não pertece à empresa");
  TRowSet& n = DMNFSe->cdsNota;
  // AbrirNota tells whether the row exists and leaves it open in cdsNota; the answer chooses
  // between Append and Edit.
  const bool nova = !DMNFSe->AbrirNota(AmbienteDaNota(nota), rps, serie);
  if (nova)
    n.Append();
  else
    n.Edit();
  n.FieldByName("NFS_NUMERO_RPS").SetAsInteger(rps);
  n.FieldByName("NUMERO").SetAsInteger(rps);
  n.FieldByName("TPAMB").SetAsInteger(AmbienteDaNota(nota));
  n.FieldByName("ENV_REC").SetAsString("E");
  if (!Trim(nota.refNF).empty()) n.FieldByName("CHNFE").SetAsString(Utf8Substr(Trim(nota.refNF), 0, 44));
  // Written after refNF so that a stored access key wins over it. With neither present, the column
  // keeps its value.
  if (const std::string chave = ChaveDeAcessoGuardada(nota); !chave.empty()) n.FieldByName("CHNFE").SetAsString(chave);
  n.FieldByName("SERIE").SetAsInteger(serie);
  n.FieldByName("EMISSAO").SetAsDateTime(nota.DataEmissao);
  n.FieldByName("CNPJ_DESTINATARIO")
      .SetAsString(Utf8Substr(OnlyAlphaNum(nota.Tomador.IdentificacaoTomador.CpfCnpj), 0, 14));
  n.FieldByName("RAZAO_DESTINATARIO").SetAsString(Maiusculas(nota.Tomador.RazaoSocial, 59));
  n.FieldByName("VLNOTA").SetAsCurrency(Currency::FromDouble(nota.Servico.Valores.ValorLiquidoNfse).Round(2));
  // This compares text, not numbers: "" and "0" leave the column untouched, while "15" passes
  // because '1' sorts after '0'.
  if (Trim(nota.Numero) > "0") n.FieldByName("NFS_NUMERO_NFSE").SetAsInteger(NumeroNFSeInteiro(nota.Numero));
  if (!Trim(nota.CodigoVerificacao).empty())
    n.FieldByName("NPROT").SetAsString(Utf8Substr(Trim(nota.CodigoVerificacao), 0, 25));
  // A status other than these two leaves CSTAT as the row had it.
  if (nota.SituacaoNfse == nfse::TStatusNFSe::snNormal) n.FieldByName("CSTAT").SetAsInteger(0);
  if (nota.SituacaoNfse == nfse::TStatusNFSe::snCancelado) n.FieldByName("CSTAT").SetAsInteger(1);
  n.FieldByName("RAZAO_EMITENTE").SetAsString(Maiusculas(Emitente.xNome, 59));
  n.FieldByName("CNPJ_EMITENTE").SetAsString(Emitente.CNPJCPF);
  n.FieldByName("MODELO").SetAsInteger(999);
  n.FieldByName("USULOGIN").SetAsString(LoginUsuarioAtivo());
  n.FieldByName("TPEMIS").SetAsInteger(1);
  const std::string email = Trim(nota.Tomador.Contato.Email);
  // Only a new row takes the address from the note, so saving again after emission does not
  // overwrite the one already stored.
  if (nova && !email.empty()) n.FieldByName("EMAIL").SetAsString(Utf8Substr(email, 0, 60));
  n.Post();
  // Back to edit mode so the caller can add columns: ImportarRPS sets FILE_REC on this same row
  // and posts it again.
  n.Edit();
}

// Stores one file as a new row and deletes it after the commit. An exception leaves the file in
// place for the caller to move; when the service is disabled, nothing is touched.
void ImportarRPS(const std::string& arquivo) {
  if (!Parametros_NFS.Habilitado) return;
  std::error_code ec;
  if (!fs::is_regular_file(arquivo, ec)) throw EZUReException("Arquivo " + arquivo + " não localizado!");
  nfse::TNotasFiscais& notas = NotasNFSe();
  notas.Clear();
  try {
    if (!notas.LoadFromFile(arquivo, true) || !PrimeiraNotaNFSe()) throw EZUReException("nenhum RPS no arquivo");
  } catch (const std::exception& e) {
    throw EZUReException("NFSe: erro ao carregar XML dentro do ZURE, arquivo " + arquivo + "\r\r" + e.what());
  }
  nfse::TNFSe& n = PrimeiraNotaNFSe()->NFSe();
  // A missing provider number is taken as the issuer's, so the check in GravarNotaNFSe passes; a
  // different company's number stays and is refused there.
  if (Trim(n.Prestador.IdentificacaoPrestador.CpfCnpj).empty()) n.Prestador.IdentificacaoPrestador.CpfCnpj = Emitente.CNPJCPF;
  n.DataEmissao = Now();
  n.DataEmissaoRps = n.DataEmissao;
  n.Producao = ProducaoDoAmbiente();
  const std::string numero = Trim(n.IdentificacaoRps.Numero);
  // This check must come before the save, because GravarNotaNFSe would update an existing row
  // instead of refusing it. A missing or invalid number also throws here, before a transaction is
  // opened.
  if (DMNFSe->AbrirNota(AmbienteNFSe(), NumeroRps(numero), SerieRps(n.IdentificacaoRps.Serie)))
    throw EZUReException("RPS Número " + numero + " já está na base de dados do Tarvo!");
  {
    // The row, its XML and the log entry are committed together or not at all.
    TTransacaoGlobal t;
    GravarNotaNFSe(n);
    TRowSet& nota = DMNFSe->cdsNota;
    // The file's own text is stored, without the changes made to n above; EnviarRps loads it again
    // and PrepararNota sets those values anew.
    nota.FieldByName("FILE_REC").SetAsString(TextoDoArquivo(arquivo));
    if (n.SituacaoNfse == nfse::TStatusNFSe::snNormal) nota.FieldByName("CSTAT").SetAsInteger(0);
    if (n.SituacaoNfse == nfse::TStatusNFSe::snCancelado) nota.FieldByName("CSTAT").SetAsInteger(1);
    TRowSet& log = DMNFSe->cdsNotaLog;
    log.Append();
    log.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
    log.FieldByName("LOG_DH").SetAsDateTime(AgoraNoEstado());
    log.FieldByName("STSCOD").SetAsInteger(12);
    log.FieldByName("COMPLEMENTO").SetAsString("XML Importado");
    log.Post();
    try {
      nota.Post();
      t.Commit();
    } catch (const std::exception& e) {
      throw EZUReException(std::string("ERRO AO SALVAR TABELA NOTA: ") + e.what());
    }
  }
  // Only a committed import lets the file go.
  fs::remove(arquivo, ec);
  // The import stands even so. If the file is still there at the next run, it is refused as
  // already stored and moved to the errors folder.
  if (ec) GravarLog(2, "NFSe: não foi possível apagar " + arquivo + ": " + ec.message());
}

void EnviaLoteNFSe() {
  std::vector<std::string> linhas;
  for (const TRpsPendente& p : RpsPendentes()) EnviarRps(p, linhas);
  // The cycle never waits on a box: the summary goes to the activity log and its notice.
  if (!linhas.empty()) AvisarNoCiclo("NFSe: \r" + Juntar(linhas));
}

void ProcessaNFES() {
  ConfigurarNFSe();
  const std::string pasta = IncluirBarra(CaminhoLocal(Parametros_NFS.PathEntrada));
  std::vector<std::string> arquivos;
  ListarArquivos(pasta, "*.XML", arquivos);
  std::vector<std::string> linhas;
  for (const std::string& nome : arquivos) {
    const std::string arquivo = pasta + nome;
    try {
      ImportarRPS(arquivo);
    } catch (const std::exception& e) {
      linhas.push_back(std::string("[Erro] ") + e.what());
      // A file that failed is not tried again at every cycle: it waits aside with its reason.
      MoverParaErrosNFSe(arquivo, e.what());
    }
  }
  // Runs even when imports failed, so RPS already stored are still sent; the import failures are
  // raised together only afterwards.
  EnviaLoteNFSe();
  if (!linhas.empty()) throw EZUReException(Juntar(linhas));
}

// Turns a failure into a notice, so that it does not interrupt the caller.
void ProcessaNFESNoCiclo() {
  try {
    ProcessaNFES();
  } catch (const std::exception& e) {
    AvisarNoCiclo(std::string("NFSe: ") + e.what());
  }
}

}  // namespace tarvo
