/*
 * Checks the conversion between UTF-8 and UTF-16 from tables: well-formed text has to survive in
 * both directions, and malformed input has to turn into U+FFFD without losing its neighbours.
 */
#include "base/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlo {
namespace {

struct RoundTripCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// EmbeddedNul passes its length of 3 to both strings; built from the literal alone they would end
// at the NUL and hold just the a.
const RoundTripCase kRoundTrips[] = {
    {"Empty", "", u""},
    {"Accented", "d\xC3\xA9mo.hex", u"d\u00e9mo.hex"},
    {"ThreeBytes", "KT-\xE2\x82\xAC", u"KT-\u20ac"},
    {"SurrogatePair", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
    {"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

class Utf16RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Utf16RoundTrip, BothWays) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf16RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Each broken sequence becomes one U+FFFD and the text after it survives.
const MalformedCase kMalformed[] = {
    {"LoneContinuation", "a\x80z", u"a\ufffdz"},
    {"CutShort", "a\xE2\x82z", u"a\ufffdz"},
    {"CutAtTheEnd", "a\xC3", u"a\ufffd"},
    {"Overlong", "a\xC0\xAFz", u"a\ufffdz"},
    {"EncodedSurrogate", "a\xED\xA0\x80z", u"a\ufffdz"},
    {"BeyondUnicode", "a\xF4\x90\x80\x80z", u"a\ufffdz"},
    {"InvalidLead", "a\xFFz", u"a\ufffdz"},
};

class Utf8Malformed : public ::testing::TestWithParam<MalformedCase> {};

// Tested in one direction only, since a replacement character no longer tells which bytes it
// stands for.
TEST_P(Utf8Malformed, BecomesReplacementCharacter) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Malformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, HalfAPairBecomesReplacementCharacter) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD834) + u"z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xDD1E)), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavlo
