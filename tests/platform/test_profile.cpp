#include "platform/profilefile.h"

#include <gtest/gtest.h>

using korvane::platform::ProfileFile;

TEST(ProfileText, EveryByteValueRoundTrips) {
    std::string all;
    for (int b = 1; b <= 255; ++b) all += static_cast<char>(b);
    ProfileFile p;
    ASSERT_TRUE(p.Set("Korvex", "ident", all));
    ProfileFile back = ProfileFile::Parse(p.Serialize());
    EXPECT_EQ(back.Get("Korvex", "ident"), all);
}
