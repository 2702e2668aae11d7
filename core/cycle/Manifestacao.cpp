/*
 * Sends a recipient's manifestation for a received NF-e as an event and stores the answer. One
 * table ties each event kind to its status and text, and both the sending and the storing read it.
 * ManifestoNFe opens the note, builds a single event on the shared component, sends it and passes
 * the first result to GravarManifestacao. That routine works on whatever row is open on
 * DmDao->cdsNota, so the note has to be opened first. It commits the history before it raises a
 * refusal.
 */
#include "core/cycle/Manifestacao.h"

#include <filesystem>
#include <random>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/UserControl.h"
#include "core/cycle/Cancelamento.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// Tipo is compared with the number of the event kind, Status goes to STSCOD and to the history,
// and Texto goes to MNF_TEXTO.
struct TManifestacao {
  int Tipo;
  int Status;
  const char* Texto;
};

// There is no status 73.
constexpr TManifestacao Manifestacoes[] = {
    {static_cast<int>(TZUReTipoEvento::teManifDestConfirmacao), 70, "Confirmacao da Operacao"},
    {static_cast<int>(TZUReTipoEvento::teManifDestCiencia), 71, "Ciencia da Operacao"},
    {static_cast<int>(TZUReTipoEvento::teManifDestDesconhecimento), 72, "Desconhecimento da Operacao"},
    {static_cast<int>(TZUReTipoEvento::teManifDestOperNaoRealizada), 74, "Operacao nao Realizada"},
};

// The pointer goes into the constant table and stays valid for the whole run. Null means the kind
// is not a manifestation, which ManifestoNFe turns into a refused request.
const TManifestacao* Manifestacao(int tipo) {
  for (const TManifestacao& m : Manifestacoes)
    if (m.Tipo == tipo) return &m;
  return nullptr;
}

// Both codes mean the event was registered. The archive, the NOTAMANIFESTO row and the final raise
// all depend on this one test, so a change here moves all three together.
bool Registrada(int cStat) { return cStat == 135 || cStat == 136; }

// The accepted event in the archive, dated by its registration.
void ArquivarManifestacao(const std::string& chave, const nfe::TRetInfEvento& r) {
  // The key becomes part of a file name, so a malformed one is stopped before any folder is
  // created.
  if (!ChaveDeAcessoValida(chave)) throw EZUReException("Chave de acesso inválida para nome de arquivo: \"" + chave + "\"");
  std::string raiz = IncluirBarra(CaminhoLocal(Geral.PathAplicativo));
  if (raiz.empty()) raiz = PastaPrograma();
  // An answer without a registration time is filed under the current day, as a zero date would
  // pick a meaningless folder.
  const TDateTime dia = r.dhRegEvento > 0 ? r.dhRegEvento : Now();
  const std::string pasta = raiz + "nfe_entrada/mnf/" + FormatDateTime("yyyy", dia) + "/" + FormatDateTime("mm", dia) +
                            "/" + FormatDateTime("dd", dia) + "/";
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) throw EZUReException("Erro ao criar a pasta " + pasta + ": " + ec.message());
  // The name joins key and event type, so different manifestations of one note get separate files.
  // The three bytes in front are the UTF-8 byte order mark.
  GravarArquivoDuravel(pasta + chave + "_" + TpEventoToStr(r.tpEvento) + ".xml", "\xEF\xBB\xBF" + r.XML);
}

}  // namespace

int StatusManifestacao(int tipo) {
  const TManifestacao* m = Manifestacao(tipo);
  return m ? m->Status : 0;
}

std::string TextoManifestacao(int tipo) {
  const TManifestacao* m = Manifestacao(tipo);
  return m ? m->Texto : "";
}

void ManifestoNFe(const std::string& chave, int tipo, const std::string& justificativa) {
  if (!dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "ManifestoNFe -> CHAVE: " + chave);
  if (!ChaveDeAcessoValida(chave)) throw ERecusaPedido("Chave de acesso inválida \r" + chave);
  if (!Manifestacao(tipo)) throw ERecusaPedido("Tipo de manifestação inválido: " + std::to_string(tipo));
  TDateTime momento = Now();
  const std::string verao = Trim(Geral.HrVerao);
  // HrVerao is an offset in minutes: with "60", an event made at 10:00 is dated 11:00. Blank,
  // non-numeric or zero text leaves the clock time as it is.
  if (const auto minutos = TryStrToInt(verao); minutos && *minutos != 0) momento = IncMinute(momento, *minutos);
  GravarLog(2, "Nota_Open(chNfe)");
  // Besides checking that the note exists, this leaves its row open on cdsNota, where
  // GravarManifestacao expects it after the sending.
  if (!Nota_Open(chave)) return;

  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  // The event goes out without a loaded note: its author is the company, not the issuer.
  c.NotasFiscais().Clear();
  c.EventoNFe().Evento.Clear();
  nfe::TInfEvento& ev = c.EventoNFe().Evento.New()->InfEvento;
  ev.chNFe = chave;
  ev.SetcOrgao(91);
  ev.CNPJ = LerValorIni("Emitente", "CNPJ");
  ev.dhEvento = momento;
  ev.tpEvento = static_cast<TZUReTipoEvento>(tipo);
  ev.nSeqEvento = 1;
  ev.versaoEvento = "1.00";
  ev.detEvento.xJust = justificativa;
  // Being static, the generator is seeded once per process and later calls continue its sequence.
  // The number drawn lies between 1 and 9998, both included.
  static std::mt19937 sorteio{std::random_device{}()};
  c.EnviarEvento(std::uniform_int_distribution<int>(1, 9998)(sorteio));
  const nfe::TRetEventoNFe& retorno = c.WebServices().EnvEvento().EventoRetorno();
  // With no event result there is nothing to store, so the code and reason of the service call
  // itself are raised.
  if (retorno.retEvento.Count() == 0)
    throw EZUReException(std::to_string(c.WebServices().EnvEvento().cStat()) + " - " +
                         c.WebServices().EnvEvento().xMotivo());
  GravarManifestacao(retorno.retEvento.Items(0)->RetInfEvento);
}

void GravarManifestacao(const nfe::TRetInfEvento& r) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  TRowSet& nota = DmDao->cdsNota;
  if (!nota.Active() || nota.IsEmpty()) throw EZUReException("Nota não encontrada: " + r.chNFe);
  const int tipo = static_cast<int>(r.tpEvento);
  const int status = StatusManifestacao(tipo);
  const std::string chave = nota.FieldByName("CHNFE").AsString();
  if (Registrada(r.cStat)) {
    // A failure to write the archive is only logged: the authority has already registered the
    // event, and the database must still record it.
    try {
      ArquivarManifestacao(chave, r);
    } catch (const std::exception& e) {
      GravarLog(2, std::string("Erro ao salvar arquivo na pata mnf -> ") + e.what());
    }
  }
  TRowSet& manifestos = DmDao->cdsNotaManifesto;
  try {
    TTransacaoGlobal transacao;
    Save_Log(status, r.xMotivo, 0);
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    if (Registrada(r.cStat)) {
      manifestos.Close();
      manifestos.SetParametro("NOTA_ID", QVariant::fromValue<qlonglong>(nota.FieldByName("ID").AsInt64()));
      manifestos.Open();
      // If the same manifestation is answered again, the row with its status is found and no
      // second one is added.
      if (!manifestos.Locate("STSCOD", status)) {
        manifestos.Append();
        manifestos.FieldByName("MNF_ID").SetAsInteger(0);
        manifestos.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
        manifestos.FieldByName("MNF_DATA").SetAsDateTime(DateOf(r.dhRegEvento));
        manifestos.FieldByName("MNF_HORA").SetAsDateTime(r.dhRegEvento);
        manifestos.FieldByName("MNF_TEXTO").SetAsString(TextoManifestacao(tipo));
        manifestos.FieldByName("STSCOD").SetAsInteger(status);
        manifestos.FieldByName("MNF_PROTOCOLO").SetAsString(r.nProt);
        manifestos.FieldByName("MNF_USULOGIN").SetAsString(LoginUsuarioAtivo());
        manifestos.FieldByName("MNF_XML").SetAsString(r.XML);
        manifestos.Post();
        manifestos.ApplyUpdates(0);
      }
      manifestos.Close();
    }
    transacao.Commit();
  } catch (const std::exception& e) {
    // The transaction object has already left its scope when this handler runs. What remains is to
    // drop the unsaved edits of both row sets before the error goes on.
    const std::string erro = e.what();
    if (manifestos.Active()) {
      manifestos.CancelUpdates();
      manifestos.Close();
    }
    if (nota.Active()) nota.CancelUpdates();
    throw EZUReException(erro);
  }
  // Raised after the commit, so the history row of the refusal stays in the database.
  if (!Registrada(r.cStat)) throw EZUReException(r.xMotivo);
}

}  // namespace tarvo
