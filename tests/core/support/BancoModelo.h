#pragma once

// The tests' databases. Each is a copy of one database made from the program's schema: the first
// test program of a build makes it, under a lock, in the build folder and named by the schema's
// digest, and every test after it copies the file, which takes a few milliseconds where applying
// the schema takes a second. The model has forced writes off: a test database needs no flush to
// disk at every commit. The tests of durability and crash order ask for them and get a copy with
// forced writes on again, as the program's own databases have.
//
// The core and the window tests both use it (tests/CMakeLists.txt gives BancoModelo.cpp to both).

#include <string>

namespace tarvo::teste {

enum class TGravacoes { Rapidas, Forcadas };

// A new database file for a test: a copy of the model, the folder made when missing; a file
// that already exists is refused.
void CriarBancoTeste(const std::string& arquivo, TGravacoes gravacoes = TGravacoes::Rapidas);

// Sets the database's forced writes, as "gfix -write sync|async" does.
void DefinirGravacoesForcadas(const std::string& arquivo, bool forcadas);

// The model of this build's schema, made when missing.
std::string BancoModelo();

// The embedded engine's lock folder for the whole test program (FIREBIRD_LOCK, which isql-fb and
// the children inherit). The engine and every process on a database must agree on it, so the
// first call sets it and later ones keep it: the window tests bring both the core tests'
// environment and their own, and each asks for one.
void DefinirPastaDeTravas(const std::string& pasta);

}  // namespace tarvo::teste
