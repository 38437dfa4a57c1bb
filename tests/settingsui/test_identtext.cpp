// The Archivers page's reading of an ident typed as hexadecimal digits, and the settings file's
// form of the bytes it gives, which must bring every byte back.
#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "settingsui/pages.h"

namespace {

struct IdentCase {
  const char* typed;
  std::string bytes;
};

class IdentText : public ::testing::TestWithParam<IdentCase> {};

TEST_P(IdentText, GivesItsBytes) {
  CHAR ident[10];
  ParseIdent(GetParam().typed, ident, sizeof ident);
  EXPECT_EQ(std::string(ident), GetParam().bytes);
  // Whatever the page stores, the settings file brings back.
  CHAR back[10];
  DecodeIdent(EncodeIdent(ident), back, sizeof back);
  EXPECT_EQ(std::string(back), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdentText,
    ::testing::Values(IdentCase{"504b0304", "PK\x03\x04"}, IdentCase{"504B0304", "PK\x03\x04"},
                      IdentCase{"60ea", "`\xEA"}, IdentCase{"5G", "\xFF"},
                      IdentCase{"504", "P\xFF"}, IdentCase{"", ""}, IdentCase{"5000ab", "P"},
                      IdentCase{"00", ""},
                      IdentCase{"zz41",
                                "\xFF"
                                "A"},
                      IdentCase{"5c7834315c", "\\x41\\"},
                      IdentCase{"010203040506070809", "\x01\x02\x03\x04\x05\x06\x07\x08\x09"},
                      IdentCase{"01020304050607080910", "\x01\x02\x03\x04\x05\x06\x07\x08\x09"}));

}  // namespace
