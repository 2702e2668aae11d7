/*
 * Gives each row set its select and the rules that run as its rows are inserted, posted and
 * deleted. Keys come from generators, and for the row sets hooked to AplicarOuErro a post or
 * delete goes straight on to the database, while cdsCadEmail waits for AplicarCadEmail. A note
 * posted outside a transaction is exported to the archive folders at once; inside one, the export
 * is left until after the commit. E-mail account passwords are protected under a name made from
 * the account's own key before they are stored.
 */
#include "core/persistence/DmDao.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/RotinasComuns.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

TDmDao* DmDao = nullptr;

namespace fs = std::filesystem;

TDmDao::TDmDao(TConexao& conexao)
    : cdsNota(conexao, "cdsNota", "NOTA", {"ID"}, "SELECT * FROM NOTA WHERE CHNFE = :chNFe"),
      cdsNotaLog(conexao, "cdsNotaLog", "NOTALOG", {"SEQ"}, "SELECT * FROM NOTALOG WHERE NOTA_ID = :ID ORDER BY SEQ"),
      cdsNotaCCE(conexao, "cdsNotaCCE", "NOTACCE", {"CCE_ID"},
                 "SELECT * FROM NOTACCE WHERE NOTA_ID = :ID ORDER BY CCE_SEQUENCIA"),
      cdsNotaGetChave(conexao, "cdsNotaGetChave", "NOTA", {"ID"},
                      "SELECT ID, CHNFE FROM NOTA WHERE TPAMB = :TPAMB AND NUMERO = :NUMERO AND "
                      "CNPJ_EMITENTE = :CNPJ_EMITENTE AND MODELO = :MODELO AND SERIE = :SERIE"),
      cdsLote(conexao, "cdsLote", "LOTE", {"ALOTE"}, "SELECT * FROM LOTE WHERE ALOTE = :ALOTE"),
      cdsNotaInu(conexao, "cdsNotaInu", "NOTAINU", {"ID"}, "SELECT * FROM NOTAINU WHERE ID = :ID"),
      cdsCadEmail(conexao, "cdsCadEmail", "CADEMAIL", {"CNPJ_EMITENTE", "CNPJ_DESTINATARIO", "EMAIL"},
                  "SELECT * FROM CADEMAIL WHERE CNPJ_EMITENTE = :CNPJ_EMITENTE ORDER BY CNPJ_DESTINATARIO, EMAIL"),
      cdsEmitenteEmail(conexao, "cdsEmitenteEmail", "EMITENTE_EMAIL", {"CNPJ", "SEQ"},
                       "SELECT * FROM EMITENTE_EMAIL WHERE CNPJ = :CNPJ AND "
                       "(DESATIVADO IS NULL OR DESATIVADO = '' OR DESATIVADO = 'N') ORDER BY SEQ"),
      cdsCCeField(conexao, "cdsCCeField", "CCEFIELD", {"CCF_ID"},
                  "SELECT CCF_ID, CCF_FIELD, CCF_LOCAL, CCF_LOCALDESC FROM CCEFIELD"),
      cdsNFCCeField(conexao, "cdsNFCCeField", "NOTACCEFIELD", {"NCF_ID"},
                    "SELECT * FROM NOTACCEFIELD WHERE NOTA_ID = :NOTA_ID ORDER BY NCF_ID"),
      cdsNotaManifesto(conexao, "cdsNotaManifesto", "NOTAMANIFESTO", {"MNF_ID"},
                       "SELECT * FROM NOTAMANIFESTO WHERE NOTA_ID = :NOTA_ID ORDER BY MNF_ID"),
      cdsRevisaStatus(conexao, "cdsRevisaStatus", "NOTA", {"ID"},
                      "SELECT ID, CHNFE, STSCOD, SITUACAO, SERIE, NUMERO, CNPJ_EMITENTE, RAZAO_EMITENTE, MODELO "
                      "FROM NOTA WHERE ENV_REC = 'R' AND TPAMB = :TPAMB AND DTREVISADO IS NULL AND "
                      "DTENTRADA BETWEEN :DTINICIAL AND :DTFINAL ORDER BY ID"),
      cdsNotaPendente(conexao, "cdsNotaPendente", "NOTA", {"ID"},
                      "SELECT ID, CHNFE FROM NOTA WHERE MODELO = 55 AND ENV_REC = 'E' AND TPAMB = :TPAMB AND "
                      "SITUACAO = 'PENDENTE'"),
      cdsIDChave(conexao, "cdsIDChave", "NOTA", {"ID"}, "SELECT ID, CHNFE FROM NOTA WHERE ID = :ID"),
      cdsCompacta(conexao, "cdsCompacta", "NOTA", {"ID"},
                  "SELECT ID, NUMERO, CHNFE, FILE_XML, FILE_CAN, MODELO FROM NOTA"),
      FConexao(conexao) {
  // Both details select by NOTA_ID = :ID, so the history and the correction letters follow the
  // note cdsNota stands on.
  cdsNota.AdicionarDetalhe(cdsNotaLog, "ID", "ID");
  cdsNota.AdicionarDetalhe(cdsNotaCCE, "ID", "ID");
  cdsCCeField.SetColunasSomenteLeitura({"CCF_LOCALDESC"});
  // The pause between export attempts is a replaceable function; when it is empty, the attempts
  // follow each other without a pause.
  Esperar = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  ConfigurarRegras();
}

TDmDao::~TDmDao() {
  // The two row sets not named here, cdsNotaLog and cdsNotaCCE, are the details of cdsNota.
  for (TRowSet* rs : {&cdsNota, &cdsNotaGetChave, &cdsLote, &cdsNotaInu, &cdsCadEmail, &cdsEmitenteEmail,
                      &cdsCCeField, &cdsNFCCeField, &cdsNotaManifesto, &cdsRevisaStatus, &cdsNotaPendente,
                      &cdsIDChave, &cdsCompacta})
    rs->Close();
  // The global is cleared only when it points at this object, so destroying another instance
  // leaves the registered one in place.
  if (DmDao == this) DmDao = nullptr;
}

namespace {

// Zero counts as a missing key just as null does; a key already set to another value is kept by
// the hooks that ask here.
bool ChaveVaziaOuZero(TRowSet& rs, const std::string& campo) {
  TCampo c = rs.FieldByName(campo);
  return c.IsNull() || c.AsInt64() == 0;
}

// A key becomes part of a file name only when it is made of letters and digits.
std::string ChaveComoNomeArquivo(const std::string& chave) {
  std::string c = Trim(chave);
  // Filtering must leave the text unchanged: "12/34" would lose its slash, differ and raise, so a
  // key cannot add a folder to the path. An empty key is refused too, since it would give
  // different notes the same name, "-nfe.xml".
  if (c.empty() || OnlyAlphaNum(c) != c)
    throw EZUReException("Chave de acesso inválida para nome de arquivo: \"" + c + "\"");
  return c;
}

}  // namespace

void TDmDao::ConfigurarRegras() {
  cdsNota.AfterInsert = [](TRowSet& rs) {
    if (ChaveVaziaOuZero(rs, "ID")) rs.FieldByName("ID").SetAsInteger(ProximoGenerator("GEN_NOTA_ID"));
  };
  // The archive follows what is committed: a post inside a transaction (a note save) leaves
  // the export to whoever commits it.
  cdsNota.AfterPost = [this](TRowSet& rs) {
    // The change is applied first, so a note the database refuses raises here and is never
    // exported.
    AplicarOuErro(rs);
    if (!FConexao.EmTransacao()) ExportarArquivosNota();
  };
  cdsNota.BeforeDelete = [this](TRowSet&) {
    // Removes the first row until none is left, so no position has to be kept while the set
    // shrinks. With the history closed nothing is removed here.
    while (cdsNotaLog.Active() && !cdsNotaLog.IsEmpty()) {
      cdsNotaLog.First();
      cdsNotaLog.Delete();
    }
  };
  cdsNota.AfterDelete = [](TRowSet& rs) { AplicarOuErro(rs); };
  // The history's key is drawn by the insert of its row: a note's statuses cost no statement of
  // their own for it.
  cdsNotaLog.SetGeradorDaColuna("SEQ", "GEN_NOTALOG_SEQ");
  // Deleting the note deletes its history first; the note's own delete applies both.
  cdsNotaLog.AfterDelete = [this](TRowSet& rs) {
    // A history row deleted by itself is applied at once; during the note's delete it waits, so
    // that history and note go together.
    if (!cdsNota.Apagando()) AplicarOuErro(rs);
  };
  // A batch record's number is drawn by its insert, and read back with it.
  cdsLote.SetGeradorDaColuna("ALOTE", "GEN_LOTE_ALOTE");
  cdsLote.AfterPost = [](TRowSet& rs) { AplicarOuErro(rs); };
  cdsLote.AfterDelete = [](TRowSet& rs) { AplicarOuErro(rs); };
  cdsNotaInu.BeforePost = [](TRowSet& rs) {
    // Only a null key draws a number here; unlike in NOTA and NOTACCEFIELD, a zero is kept.
    if (rs.FieldByName("ID").IsNull()) rs.FieldByName("ID").SetAsInteger(ProximoGenerator("GEN_NOTAINU_ID"));
  };
  cdsNotaInu.AfterPost = [](TRowSet& rs) { AplicarOuErro(rs); };
  cdsNotaInu.AfterDelete = [](TRowSet& rs) { AplicarOuErro(rs); };
  cdsNFCCeField.BeforePost = [](TRowSet& rs) {
    if (ChaveVaziaOuZero(rs, "NCF_ID"))
      rs.FieldByName("NCF_ID").SetAsInteger(ProximoGenerator("GEN_NOTACCEFIELD_ID"));
  };
  cdsNFCCeField.AfterPost = [](TRowSet& rs) { AplicarOuErro(rs); };
  cdsNFCCeField.AfterDelete = [](TRowSet& rs) { AplicarOuErro(rs); };
  cdsCCeField.AfterInsert = [](TRowSet& rs) { rs.FieldByName("CCF_ID").SetAsInteger(0); };
  cdsCadEmail.BeforePost = [](TRowSet& rs) {
    // Only a new row takes the current issuer; an edited one keeps the issuer it was stored with.
    if (rs.State() == TEstadoRowSet::dsInsert) rs.FieldByName("CNPJ_EMITENTE").SetAsString(Emitente.CNPJCPF);
    const std::string dest = Trim(rs.FieldByName("CNPJ_DESTINATARIO").AsString());
    if (dest.empty()) throw EZUReException("Informe o CNPJ");
    // The length picks the check: 11 characters are tested as a CPF and any other length as a
    // CNPJ, so a 12-digit entry fails with "CNPJ Inválido".
    if (dest.size() == 11) {
      if (!ValidaCPF(dest)) throw EZUReException("CPF Inválido");
    } else if (!ValidaCNPJ(dest)) {
      throw EZUReException("CNPJ Inválido");
    }
    const std::string email = Trim(rs.FieldByName("EMAIL").AsString());
    if (email.empty()) throw EZUReException("Informe o EMAIL");
    rs.FieldByName("EMAIL").SetAsString(LowerCase(email));
  };
  cdsEmitenteEmail.AfterInsert = [](TRowSet& rs) { rs.FieldByName("CNPJ").SetAsString(Emitente.CNPJCPF); };
  cdsEmitenteEmail.BeforePost = [](TRowSet& rs) {
    // These defaults and the CNPJ below must be filled before the password is handled, because SEQ
    // and CNPJ form the name it is bound to.
    for (const char* campo : {"SEQ", "MAXIMO", "ENVIDADOS"})
      if (rs.FieldByName(campo).IsNull()) rs.FieldByName(campo).SetAsInteger(0);
    for (const char* campo : {"EMUSO", "DESATIVADO"})
      if (Trim(rs.FieldByName(campo).AsString()).empty()) rs.FieldByName(campo).SetAsString("N");
    if (Trim(rs.FieldByName("CNPJ").AsString()).empty()) rs.FieldByName("CNPJ").SetAsString(Emitente.CNPJCPF);
    // The account's password is stored in the protected form only, bound to the account.
    const std::string senha = rs.FieldByName("SENHA").AsString();
    const std::string nome =
        NomeSenhaContaEmail(Trim(rs.FieldByName("CNPJ").AsString()), rs.FieldByName("SEQ").AsInteger());
    // An empty password stays empty. One already bound to this account comes back unchanged, so
    // posting the row again does not protect it twice.
    if (!senha.empty()) rs.FieldByName("SENHA").SetAsString(SenhaContaEmailVinculada(nome, senha));
    // A disabled account also loses its sent count and its in-use mark, so it starts from zero if
    // enabled again.
    if (rs.FieldByName("DESATIVADO").AsString() == "S") {
      rs.FieldByName("ENVIDADOS").SetAsInteger(0);
      rs.FieldByName("EMUSO").SetAsString("N");
    }
  };
  cdsEmitenteEmail.AfterPost = [](TRowSet& rs) { AplicarOuErro(rs); };
}

// For CNPJ "123" and Seq 2 the name is "EMITENTE_EMAIL/123/2/SENHA". Changing this format, or an
// account's CNPJ or SEQ, leaves passwords already stored bound to a name that is no longer asked
// for.
std::string NomeSenhaContaEmail(const std::string& Cnpj, int Seq) {
  return "EMITENTE_EMAIL/" + Cnpj + "/" + std::to_string(Seq) + "/SENHA";
}

// Returns the form to store and, when AClara is given, hands the clear text back through it. The
// value is opened under ANome first, then without a name; if that fails as well, the error reaches
// the caller and AClara is left untouched.
std::string SenhaContaEmailVinculada(const std::string& ANome, const std::string& AArmazenada, std::string* AClara) {
  if (AArmazenada.empty()) {
    if (AClara) AClara->clear();
    return {};
  }
  std::string clara;
  bool vinculada = true;
  try {
    clara = RevelarSegredoDe(ANome, AArmazenada);
  } catch (const ESegredoException&) {
    // Written before the binding, under no name; any other name's value fails here too.
    clara = RevelarSegredo(AArmazenada);
    vinculada = false;
  }
  if (AClara) *AClara = clara;
  // A value of the oldest form opens under any name: it is bound now, like a clear one.
  return vinculada && SegredoVinculado(AArmazenada) ? AArmazenada : ProtegerSegredoDe(ANome, clara);
}

void TDmDao::AplicarCadEmail() {
  try {
    cdsCadEmail.ApplyUpdates(0);
  } catch (const std::exception& e) {
    const std::string texto = UpperCase(e.what());
    // A duplicate is recognised by the constraint's name or by the engine's words, compared in
    // upper case. Any other error is rethrown as it came, with its type kept.
    if (texto.find("PK_CADEMAIL") != std::string::npos || texto.find("KEY VIOLATION") != std::string::npos)
      throw EZUReException("Email já cadastrado para este CNPJ");
    throw;
  }
}

void TDmDao::ExportarArquivosNota() { ExportarArquivosNota(cdsNota); }

void TDmDao::ArquivarAposCommit(bool entregaAgendada) {
  // With the delivery scheduled, nothing is exported here.
  if (entregaAgendada) return;
  try {
    ExportarArquivosNota();
  } catch (const std::exception& e) {
    // The note is already committed at this point, so a failed export is logged rather than
    // raised: an error could no longer undo the save.
    GravarLog(2, std::string("Erro ao exportar os arquivos da nota --> ") + e.what());
  }
}

// Accepts any row set standing on a note, provided its select brings FILE_XML, FILE_CAN,
// CNPJ_EMITENTE, EMISSAO and CHNFE. A closed or empty set, or a note with neither file, is passed
// over silently.
void TDmDao::ExportarArquivosNota(TRowSet& nota) {
  if (!nota.Active() || nota.IsEmpty()) return;
  const std::string xml = nota.FieldByName("FILE_XML").AsString();
  const std::string can = nota.FieldByName("FILE_CAN").AsString();
  if (xml.empty() && can.empty()) return;
  // A note whose issuer is not the current one counts as received and goes under nfe_entrada.
  const std::string direcao =
      nota.FieldByName("CNPJ_EMITENTE").AsString() != Emitente.CNPJCPF ? "nfe_entrada" : "nfe_saida";
  const TDateTime emissao = nota.FieldByName("EMISSAO").AsDateTime();
  const std::string data = FormatDateTime("yyyy", emissao) + "/" + FormatDateTime("mm", emissao) + "/" +
                           FormatDateTime("dd", emissao);
  // The key is checked before any folder is created, so an invalid one leaves nothing on disk.
  const std::string chave = ChaveComoNomeArquivo(nota.FieldByName("CHNFE").AsString());
  std::string raiz = IncluirBarra(CaminhoLocal(Geral.PathAplicativo));
  // The folder names are appended to raiz directly, so either source of it has to end in a
  // separator.
  if (raiz.empty()) raiz = PastaPrograma();

  // Tries up to three times, pausing 500 ms after the first and second failures, so at most one
  // second is spent in pauses. The third failure raises with the text of the last error. Creating
  // the folder is part of each attempt.
  auto exportar = [&](const std::string& pasta, const std::string& arquivo, const std::string& texto) {
    std::string ultimoErro;
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
      try {
        std::error_code ec;
        fs::create_directories(pasta, ec);
        if (ec) throw EZUReException("Erro ao criar a pasta " + pasta + ": " + ec.message());
        GravarArquivoDuravel(arquivo, texto);
        return;
      } catch (const std::exception& e) {
        ultimoErro = e.what();
        if (tentativa < 3 && Esperar) Esperar(500);
      }
    }
    throw EZUReException(ultimoErro);
  };

  // A note issued on 5 March 2024 by the current issuer goes to nfe_saida/xml/2024/03/05 under the
  // root. If this export raises, the cancellation file below is not attempted.
  if (!xml.empty()) {
    const std::string pasta = raiz + direcao + "/xml/" + data;
    exportar(pasta, pasta + "/" + chave + "-nfe.xml", xml);
  }
  if (!can.empty()) {
    const std::string pasta = raiz + direcao + "/geral/can/" + data;
    exportar(pasta, pasta + "/" + chave + "-nfe_CANCELADO.xml", can);
  }
}

}  // namespace tarvo
