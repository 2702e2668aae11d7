/*
 * Checks Base64 both ways against known vectors, then what the decoder skips and what it refuses.
 */
#include <gtest/gtest.h>

#include "dfe/base/Base64.h"
#include "dfe/base/Exceptions.h"

using namespace tarvo;

TEST(Base64Test, Rfc4648VectorsBothWays) {
  static const struct { const char* clear; const char* b64; } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clear);
    EXPECT_EQ(EncodeBase64(c.clear), c.b64);
    EXPECT_EQ(DecodeBase64(c.b64), c.clear);
  }
  // The explicit length 4 keeps the leading zero byte, which would otherwise end the string at
  // once.
  std::string bin("\x00\xff\x10\x80", 4);
  EXPECT_EQ(DecodeBase64(EncodeBase64(bin)), bin);
}

TEST(Base64Test, SkipsLineBreaksAndRefusesGarbage) {
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy\n"), "foobar");
  EXPECT_EQ(DecodeBase64(" Zm8= "), "fo");
  // In turn: a group cut short, a foreign character, too much padding, data after padding, padding
  // first.
  for (const char* bad : {"Zm9", "Zm9v!", "Z===", "Zg==Zg==", "=Zm9"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TryDecodeBase64(bad).has_value());
  }
  EXPECT_THROW(DecodeBase64("@@@@"), EConvertError);
}
