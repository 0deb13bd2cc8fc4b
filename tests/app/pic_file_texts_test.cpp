// Names and texts of the dialog menu's PIC entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pic_file_texts.h"

namespace tavlo::test {
namespace {

struct ExtensionCase {
    const char* name;
    const char* chosen;
    const char* saved;
};

class HexExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(HexExtensionTest, AddedUnlessTheNameEndsWithIt) {
    EXPECT_EQ(WithHexExtension(GetParam().chosen), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HexExtensionTest,
    ::testing::Values(ExtensionCase{"Bare", "/tmp/pic", "/tmp/pic.hex"},
                      ExtensionCase{"Present", "/tmp/pic.hex", "/tmp/pic.hex"},
                      ExtensionCase{"UpperCase", "/tmp/PIC.HEX", "/tmp/PIC.HEX"},
                      ExtensionCase{"OtherExtension", "/tmp/pic.bin", "/tmp/pic.bin.hex"},
                      ExtensionCase{"OnlyTheFolderHasIt", "/tmp/a.hex/pic", "/tmp/a.hex/pic.hex"},
                      ExtensionCase{"NameIsTheExtension", "/tmp/.hex", "/tmp/.hex.hex"}),
    [](const auto& info) { return std::string(info.param.name); });

// The verify names its file and says what it checked, as the memory window says
// it: the file's words, not the whole PIC; the first three differences at
// addresses written as the address field writes them, then how many more.
TEST(VerifyResultLinesTest, NamesTheFileAndWhatWasChecked) {
    EXPECT_EQ(VerifyResultLines("demo.hex", 16, {}),
              std::vector<std::string>{"demo.hex — Les 16 mots du fichier sont identiques"});
    EXPECT_EQ(VerifyResultLines("demo.hex", 16, {{0x2007, 0x3F72, 0x3FFF}}),
              (std::vector<std::string>{"demo.hex — 1 des 16 mots du fichier diffère",
                                        "Adresse 0x2007 : fichier 3F72, PIC 3FFF"}));
    const std::vector<ops::WordDifference> five = {
        {0x0000, 1, 2}, {0x0001, 3, 4}, {0x1FFF, 0x3FFF, 0}, {0x2000, 5, 6}, {0x2001, 7, 8}};
    EXPECT_EQ(
        VerifyResultLines("demo.hex", 5, five),
        (std::vector<std::string>{
            "demo.hex — Les 5 mots du fichier diffèrent", "Adresse 0x0000 : fichier 0001, PIC 0002",
            "Adresse 0x0001 : fichier 0003, PIC 0004", "Adresse 0x1FFF : fichier 3FFF, PIC 0000",
            "et 2 autres mots différents"}));
}

}  // namespace
}  // namespace tavlo::test
