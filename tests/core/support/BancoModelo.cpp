/*
 * Makes test databases by copying one model file instead of applying the schema for each.
 * BancoModelo builds that file when it is missing and returns its path; CriarBancoTeste copies it
 * and, when forced writes are asked for, has DefinirGravacoesForcadas switch them on in the copy
 * alone.
 */
#include "core/support/BancoModelo.h"

#include <ibase.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/persistence/FirebirdEmbutido.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

// The attachment of the database's owner carries the setting, and the engine writes it into the
// header page.
void DefinirGravacoesForcadas(const std::string& arquivo, bool forcadas) {
  PrepararFirebirdEmbutido();
  const std::string usuario = "SYSDBA";
  // The parameter block is a version byte followed by items of tag, one-byte length and value: the
  // user name goes in with length 6, the forced writes with length 1 and value 0 or 1.
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  dpb += static_cast<char>(isc_dpb_user_name);
  dpb += static_cast<char>(usuario.size());
  dpb += usuario;
  dpb += static_cast<char>(isc_dpb_force_write);
  dpb += static_cast<char>(1);
  dpb += static_cast<char>(forcadas ? 1 : 0);
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  if (isc_attach_database(status, 0, arquivo.c_str(), &db, static_cast<short>(dpb.size()), dpb.data())) {
    char texto[512] = {};
    // fb_interpret advances the pointer it is given, so it gets a separate one; one call yields
    // the first message of the vector.
    const ISC_STATUS* vetor = status;
    fb_interpret(texto, sizeof texto, &vetor);
    throw std::runtime_error("cannot set the forced writes of " + arquivo + ": " + texto);
  }
  isc_detach_database(status, &db);
}

std::string BancoModelo() {
  namespace fs = std::filesystem;
  // Runs once per process; if it throws, the next call tries again.
  static const std::string modelo = [] {
    // A changed schema gives another digest and so another file name, and an old model is never
    // reused for it.
    const QByteArray digesto = QCryptographicHash::hash(QByteArray::fromStdString(ScriptBancoDeDados()),
                                                        QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16);
    const fs::path pasta = fs::path(BinaryDir()) / "tests" / "banco-modelo";
    fs::create_directories(pasta);
    const fs::path arquivo = pasta / ("TARVO-" + digesto.toStdString() + ".FDB");
    // Test programs run side by side: one makes the model while the others wait for it.
    const TTravaArquivo trava((pasta / "modelo.lock").string());
    if (!fs::exists(arquivo)) {
      // Built under a name of its own and renamed when finished, so a process killed midway leaves
      // no partial model under the final name.
      const fs::path novo = pasta / ("novo-" + std::to_string(::getpid()) + ".FDB");
      fs::remove(novo);
      CriarBancoDeDados(novo.string(), "SYSDBA", "plumbvane");
      // Done before the rename, so that each copy inherits the setting from the header page.
      DefinirGravacoesForcadas(novo.string(), false);
      fs::rename(novo, arquivo);
    }
    return arquivo.string();
  }();
  return modelo;
}

void CriarBancoTeste(const std::string& arquivo, TGravacoes gravacoes) {
  namespace fs = std::filesystem;
  const fs::path destino(arquivo);
  if (destino.has_parent_path()) fs::create_directories(destino.parent_path());
  // Throws when destino exists, as no overwrite option is given.
  fs::copy_file(BancoModelo(), destino);
  // copy_file carries the model's permissions over; these let the test write its copy whatever the
  // model's are.
  fs::permissions(destino, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  if (gravacoes == TGravacoes::Forcadas) DefinirGravacoesForcadas(arquivo, true);
}

void DefinirPastaDeTravas(const std::string& pasta) {
  static bool definida = false;
  if (definida) return;
  ::setenv("FIREBIRD_LOCK", pasta.c_str(), 1);
  definida = true;
}

}  // namespace tarvo::teste
