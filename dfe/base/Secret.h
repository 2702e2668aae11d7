#pragma once

#include <string>
#include <string_view>

#include "dfe/base/Exceptions.h"

namespace tarvo {

// Protected form of the secrets the program stores (passwords, tokens, keys):
// "enc:v2:" + Base64(nonce | ciphertext | tag) under AES-256-GCM, with the key of the
// installation key file and the name of the setting that holds the value as authenticated
// data, so that a value copied to another setting does not open there. Values written before
// the name was bound ("enc:" + Base64(…), no "v2:") still open, under any name, and are
// written in the bound form at the next save. The key file is made on first protection (32
// random bytes, mode 0600, its folder 0700 when the folder is new), never by a reading; a key
// file whose folder other users can write is refused. It must never be copied beside the data
// it protects.

// A protected value that does not open under the installation key (another installation's
// key, a damaged value). The message never carries the value.
class ESegredoException : public EZUReException {
public:
  explicit ESegredoException(const std::string& msg) : EZUReException(msg) {}
  ~ESegredoException() override;
};

// The key file used by the overloads without one. Until set, the file "Tarvo.key" in the
// user's configuration folder ($XDG_CONFIG_HOME/Tarvo, else ~/.config/Tarvo); the program
// points it beside its configuration at start-up.
void DefinirArquivoChaveSegredos(const std::string& caminho);
std::string ArquivoChaveSegredos();

// True when the text has the protected form's prefix, in any letter case: such a text opens or
// is refused, it is never taken as a clear value.
bool SegredoProtegido(std::string_view valor);
// True when the value is protected in the form bound to a setting's name; false for a clear
// value and for one of the older form, which opens under any name until it is written again.
bool SegredoVinculado(std::string_view valor);

// An empty value stays empty; anything else is encrypted (a fresh nonce each time), bound to
// nome, the setting's name ("Secao/Chave"). Without a name the value is bound to the empty one.
std::string ProtegerSegredo(std::string_view valorClaro);
std::string ProtegerSegredo(std::string_view valorClaro, const std::string& arquivoChave);
std::string ProtegerSegredoDe(std::string_view nome, std::string_view valorClaro);
std::string ProtegerSegredoDe(std::string_view nome, std::string_view valorClaro, const std::string& arquivoChave);

// A protected value gives its clear text; a value found in clear (an older file, a hand
// edit) is given back as it is, so that it is stored protected at the next save. Throws
// ESegredoException when a protected value fails to open: damaged, written under another name
// or another installation's key, or with no key file.
std::string RevelarSegredo(std::string_view armazenado);
std::string RevelarSegredo(std::string_view armazenado, const std::string& arquivoChave);
std::string RevelarSegredoDe(std::string_view nome, std::string_view armazenado);
std::string RevelarSegredoDe(std::string_view nome, std::string_view armazenado, const std::string& arquivoChave);

}  // namespace tarvo
