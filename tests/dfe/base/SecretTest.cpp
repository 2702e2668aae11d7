#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Secret.h"

using namespace tarvo;
namespace fs = std::filesystem;

namespace {

class SecretTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarvo-secret-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    keyFile = dir + "/sub/Tarvo.key";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir, keyFile;
};

mode_t ModeOf(const std::string& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

}  // namespace

TEST_F(SecretTest, RoundTripCreatesKeyFileOnceWithMode0600) {
  std::string p1 = ProtegerSegredo("minhasenha", keyFile);
  ASSERT_TRUE(SegredoProtegido(p1));
  EXPECT_EQ(p1.find("minhasenha"), std::string::npos);
  EXPECT_EQ(ModeOf(keyFile), 0600u);
  EXPECT_EQ(ModeOf(dir + "/sub"), 0700u);
  EXPECT_EQ(fs::file_size(keyFile), 32u);

  // nonce | ciphertext | tag: 12 + 10 + 16 bytes.
  EXPECT_EQ(DecodeBase64(p1.substr(4)).size(), 38u);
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
  EXPECT_EQ(RevelarSegredo("senha-antiga", keyFile), "senha-antiga");
  // Looks like the protected form but is not Base64 of a sealed value: a clear value.
  EXPECT_EQ(RevelarSegredo("enc:abc", keyFile), "enc:abc");
}

TEST_F(SecretTest, TamperedValueOrOtherKeyIsRefusedWithoutLeakingIt) {
  std::string p = ProtegerSegredo("segredo-xyz", keyFile);
  std::string raw = DecodeBase64(p.substr(4));
  raw[14] ^= 1;
  std::string tampered = "enc:" + EncodeBase64(raw);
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
  EXPECT_THROW(ProtegerSegredo("x", keyFile), ESegredoException);
  fs::remove(keyFile);

  std::string p = ProtegerSegredo("x", keyFile);
  ::chmod(keyFile.c_str(), 0644);
  EXPECT_EQ(RevelarSegredo(p, keyFile), "x");
  EXPECT_EQ(ModeOf(keyFile), 0600u);
}

TEST_F(SecretTest, ConcurrentFirstUseAgreesOnOneKey) {
  std::vector<std::string> out(8);
  std::vector<std::thread> ts;
  for (int i = 0; i < 8; ++i) ts.emplace_back([&, i] { out[i] = ProtegerSegredo("v", keyFile); });
  for (auto& t : ts) t.join();
  for (const auto& p : out) EXPECT_EQ(RevelarSegredo(p, keyFile), "v");
}

TEST_F(SecretTest, DefaultKeyFileCanBeSet) {
  std::string before = ArquivoChaveSegredos();
  DefinirArquivoChaveSegredos(dir + "/default.key");
  EXPECT_EQ(RevelarSegredo(ProtegerSegredo("abc")), "abc");
  EXPECT_TRUE(fs::exists(dir + "/default.key"));
  DefinirArquivoChaveSegredos("");
  EXPECT_NE(ArquivoChaveSegredos(), dir + "/default.key");
  (void)before;
}
