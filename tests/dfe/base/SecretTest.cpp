/*
 * Checks how settings values are sealed under a key kept in a file, and when a sealed value is
 * refused. ProtegerSegredo makes the key file if it is missing and returns "enc:v2:" followed by
 * Base64; RevelarSegredo needs that same file to turn the text back, and the pair ending in De
 * also needs the setting name used for sealing. The tests share a fixture with a key path in a
 * temporary folder, and between the two calls they damage the value, the key file or the folder's
 * mode and expect an ESegredoException.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Secret.h"

using namespace tarvo;
namespace fs = std::filesystem;

namespace {

// The folder "sub" is not made here, so unless a test creates it first, ProtegerSegredo has to
// make both the folder and the key file.
class SecretTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tarvo-secret-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    keyFile = dir + "/sub/Tarvo.key";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir, keyFile;
};

// compare cuts the length to what s holds, so an s shorter than p gives false and does not throw.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string ReadTestKey(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The mask drops the file type bits. If stat fails, the expectation records it and the zeroed
// struct yields mode 0.
mode_t ModeOf(const std::string& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST_F(SecretTest, RoundTripCreatesKeyFileOnceWithMode0600) {
  std::string p1 = ProtegerSegredo("minhasenha", keyFile);
  ASSERT_TRUE(SegredoProtegido(p1));
  EXPECT_EQ(p1.find("minhasenha"), std::string::npos);
  EXPECT_EQ(ModeOf(keyFile), 0600u);
  EXPECT_EQ(ModeOf(dir + "/sub"), 0700u);
  EXPECT_EQ(fs::file_size(keyFile), 32u);

  // "enc:v2:" and nonce | ciphertext | tag: 12 + 10 + 16 bytes.
  ASSERT_TRUE(StartsWith(p1, "enc:v2:"));
  // The 7 characters cut off are the prefix. GCM adds no padding, so the ciphertext is as long as
  // the 10-byte password.
  EXPECT_EQ(DecodeBase64(p1.substr(7)).size(), 38u);
  std::string p2 = ProtegerSegredo("minhasenha", keyFile);
  EXPECT_NE(p1, p2);  // a fresh nonce each time
  EXPECT_EQ(RevelarSegredo(p1, keyFile), "minhasenha");
  EXPECT_EQ(RevelarSegredo(p2, keyFile), "minhasenha");
  std::string utf8 = "senha com ç e \xe2\x82\xac";
  EXPECT_EQ(RevelarSegredo(ProtegerSegredo(utf8, keyFile), keyFile), utf8);
}

TEST_F(SecretTest, EmptyAndClearValues) {
  EXPECT_EQ(ProtegerSegredo("", keyFile), "");
  EXPECT_FALSE(fs::exists(keyFile));  // nothing to protect, no key made
  EXPECT_EQ(RevelarSegredo("", keyFile), "");
  // A value without the prefix counts as clear text and comes back as it is.
  EXPECT_EQ(RevelarSegredo("senha-antiga", keyFile), "senha-antiga");
  // Looks like the protected form but is not Base64 of a sealed value: refused, never taken as
  // the password itself.
  ProtegerSegredo("x", keyFile);
  // The key file exists by now, so a missing key cannot be what raises the exception.
  EXPECT_THROW(RevelarSegredo("enc:abc", keyFile), ESegredoException);
}

// Anything with the prefix, in any letter case, opens or is refused with the one message.
TEST_F(SecretTest, DamagedProtectedValuesAreRefused) {
  const std::string p = ProtegerSegredoDe("DFe/Senha", "senha-do-certificado", keyFile);
  ASSERT_TRUE(StartsWith(p, "enc:v2:"));
  // Cuts "enc:" but keeps "v2:" and the Base64, so that other spellings of the prefix can be put
  // in front.
  const std::string corpo = p.substr(4);
  // With a 20-byte password the sealed bytes are 12 + 20 + 16 = 48, which Base64 writes as 64
  // characters without padding. Cutting one to three of them leaves the last group of four
  // incomplete, and an added "==" is padding that does not belong there.
  const struct {
    const char* Nome;
    std::string Valor;
  } casos[] = {
      {"one short", p.substr(0, p.size() - 1)},
      {"two short", p.substr(0, p.size() - 2)},
      {"three short", p.substr(0, p.size() - 3)},
      {"garbage appended", p + "xyz"},
      {"padding appended", p + "=="},
      {"prefix only", "enc:"},
      {"prefix and form only", "enc:v2:"},
      {"not Base64", "enc:v2:!!!!####"},
      {"upper-case prefix, damaged", "ENC:" + corpo.substr(0, corpo.size() - 2)},
      {"mixed-case prefix, not Base64", "Enc:senha"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // SegredoProtegido is true even for a bare "enc:", so a true result does not mean that the
    // value will open.
    EXPECT_TRUE(SegredoProtegido(c.Valor));
    try {
      RevelarSegredoDe("DFe/Senha", c.Valor, keyFile);
      ADD_FAILURE() << "opened";
    } catch (const ESegredoException& e) {
      EXPECT_STREQ(e.what(),
                   "Não foi possível abrir um valor protegido: a chave da instalação não confere ou o valor "
                   "está danificado");
    }
  }
  EXPECT_EQ(RevelarSegredoDe("DFe/Senha", "ENC:" + corpo, keyFile), "senha-do-certificado");
  EXPECT_EQ(RevelarSegredoDe("DFe/Senha", "eNc:" + corpo, keyFile), "senha-do-certificado");
}

// A value opens only under the name of the setting it was written for.
TEST_F(SecretTest, ValueIsBoundToItsSetting) {
  const std::string csc = ProtegerSegredoDe("NFe/CSC", "CSC0123", keyFile);
  EXPECT_EQ(RevelarSegredoDe("NFe/CSC", csc, keyFile), "CSC0123");
  EXPECT_THROW(RevelarSegredoDe("DFe/Senha", csc, keyFile), ESegredoException);
  // The calls without a setting name do not mix with the named ones, in either direction.
  EXPECT_THROW(RevelarSegredo(csc, keyFile), ESegredoException);
  EXPECT_THROW(RevelarSegredoDe("NFe/CSC", ProtegerSegredo("CSC0123", keyFile), keyFile), ESegredoException);

  // A value of the older form (no name bound) still opens, wherever it stands.
  std::string chave = ReadTestKey(keyFile);
  // The older form is built by hand with the file's bytes as the AES-256 key. OpenSSL's default
  // nonce length for GCM is 12 bytes, so no length has to be set.
  unsigned char nonce[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::string claro = "senha-antiga";
  std::string cifra(claro.size(), '\0'), tag(16, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0, fim = 0;
  ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                               reinterpret_cast<const unsigned char*>(chave.data()), nonce), 1);
  ASSERT_EQ(EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cifra.data()), &n,
                              reinterpret_cast<const unsigned char*>(claro.data()), static_cast<int>(claro.size())),
            1);
  ASSERT_EQ(EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cifra.data()) + n, &fim), 1);
  // The tag can be read only after EVP_EncryptFinal_ex has finished the encryption.
  ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data()), 1);
  EVP_CIPHER_CTX_free(ctx);
  const std::string antigo = "enc:" + EncodeBase64(std::string(reinterpret_cast<char*>(nonce), 12) + cifra + tag);
  EXPECT_EQ(RevelarSegredoDe("NFe/CSC", antigo, keyFile), claro);
  EXPECT_EQ(RevelarSegredo(antigo, keyFile), claro);
  // Only the bound form counts as bound: the older one is to be written again.
  EXPECT_FALSE(SegredoVinculado(antigo));
  EXPECT_TRUE(SegredoVinculado(csc));
  EXPECT_FALSE(SegredoVinculado(claro));
  // The bare prefix is protected by SegredoProtegido's rule but not bound by this one.
  EXPECT_FALSE(SegredoVinculado("enc:"));
}

// Reading never makes a key; a folder others can write is refused for reading and writing.
TEST_F(SecretTest, KeyFileIsNeverMadeByReadingNorTakenFromAnOpenFolder) {
  const std::string semChave = dir + "/sem/Tarvo.key";
  const std::string outro = ProtegerSegredo("x", keyFile);
  try {
    RevelarSegredo(outro, semChave);
    ADD_FAILURE();
  } catch (const ESegredoException& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo de chave da instalação não encontrado: " + semChave);
  }
  EXPECT_FALSE(fs::exists(semChave));
  // Clear text needs no key, so the missing file does not matter here.
  EXPECT_EQ(RevelarSegredo("valor-claro", semChave), "valor-claro");

  // Group write, write for others, or both: 0770 has the first, 0702 the second, 0777 both. The
  // owner keeps full access, so the refusal comes from the check and not from the system.
  for (mode_t modo : {0777, 0770, 0702}) {
    SCOPED_TRACE(modo);
    ::chmod((dir + "/sub").c_str(), modo);
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one list.
    for (auto operacao : {+[](const std::string& v, const std::string& k) { return RevelarSegredo(v, k); },
                          +[](const std::string& v, const std::string& k) { return ProtegerSegredo(v, k); }}) {
      try {
        operacao(outro, keyFile);
        ADD_FAILURE();
      } catch (const ESegredoException& e) {
        EXPECT_NE(std::string(e.what()).find("pode ser alterada por outros usuários: " + dir + "/sub"),
                  std::string::npos)
            << e.what();
      }
    }
  }
  ::chmod((dir + "/sub").c_str(), 0700);
  // With the folder closed again the old value opens, so the refused calls left the key as it was.
  EXPECT_EQ(RevelarSegredo(outro, keyFile), "x");
}

TEST_F(SecretTest, TamperedValueOrOtherKeyIsRefusedWithoutLeakingIt) {
  std::string p = ProtegerSegredo("segredo-xyz", keyFile);
  std::string raw = DecodeBase64(p.substr(7));
  // Bytes 0 to 11 are the nonce, so index 14 is the third byte of the ciphertext. One changed bit
  // there makes the tag check fail.
  raw[14] ^= 1;
  std::string tampered = "enc:v2:" + EncodeBase64(raw);
  try {
    RevelarSegredo(tampered, keyFile);
    FAIL() << "tampered value opened";
  } catch (const ESegredoException& e) {
    EXPECT_EQ(std::string(e.what()).find("segredo-xyz"), std::string::npos);
  }
  EXPECT_THROW(RevelarSegredo(p, dir + "/other.key"), ESegredoException);
}

TEST_F(SecretTest, DamagedKeyFileAndLoosePermissions) {
  fs::create_directories(dir + "/sub");
  { std::ofstream(keyFile) << "short"; }
  // The file holds 5 bytes where a key has 32, and sealing refuses to work with it.
  EXPECT_THROW(ProtegerSegredo("x", keyFile), ESegredoException);
  fs::remove(keyFile);

  std::string p = ProtegerSegredo("x", keyFile);
  ::chmod(keyFile.c_str(), 0644);
  // A key file that others can read is still used, but its mode is set back to 0600. A folder that
  // others can write is refused instead.
  EXPECT_EQ(RevelarSegredo(p, keyFile), "x");
  EXPECT_EQ(ModeOf(keyFile), 0600u);
}

TEST_F(SecretTest, ConcurrentFirstUseAgreesOnOneKey) {
  std::vector<std::string> out(8);
  std::vector<std::thread> ts;
  // The vector already has its 8 elements and each thread writes its own, so no lock is needed. i
  // is captured by value because the loop goes on changing it.
  for (int i = 0; i < 8; ++i) ts.emplace_back([&, i] { out[i] = ProtegerSegredo("v", keyFile); });
  for (auto& t : ts) t.join();
  // Had two threads sealed with different keys, the values under the key that was not kept would
  // fail to open here.
  for (const auto& p : out) EXPECT_EQ(RevelarSegredo(p, keyFile), "v");
}

TEST_F(SecretTest, DefaultKeyFileCanBeSet) {
  std::string before = ArquivoChaveSegredos();
  DefinirArquivoChaveSegredos(dir + "/default.key");
  EXPECT_EQ(RevelarSegredo(ProtegerSegredo("abc")), "abc");
  EXPECT_TRUE(fs::exists(dir + "/default.key"));
  // The path set above outlives this test while its folder is removed, so it is taken back before
  // later tests use the default.
  DefinirArquivoChaveSegredos("");
  EXPECT_NE(ArquivoChaveSegredos(), dir + "/default.key");
  (void)before;
}

}  // namespace
