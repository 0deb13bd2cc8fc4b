/*
 * Runs tables of Intel HEX text through the checker and compares the reason, line, words and
 * messages it gives. The checks climb in scope: one line by itself, then a whole file, where line
 * numbers, the end record and the byte-order mark come in, then words that clash between lines or
 * lie outside the PIC. The same text is also given to the loader where both must refuse alike, and
 * the French and English messages are compared as exact strings. Table rows carry their own name,
 * which labels the test and, for cases that go through a file, is passed on to the helper that
 * writes it.
 */
#include "pic/hex_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <string>
#include <vector>

#include "pic/hex_check_english.h"
#include "pic/hex_image.h"
#include "pic/hex_test_files.h"

namespace tavlo {
namespace {

using R = HexCheckReason;

struct LineCase {
    const char* name;
    // Held as a std::string because some cases contain NUL bytes, which would end a C string
    // early.
    std::string line;
    HexCheckReason reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failure would show the parameter as raw bytes instead of the case name.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckHexLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CheckHexLineTest, Verdict) {
    const LineCase& c = GetParam();
    // The length is passed along with the pointer and counts the line ending, so a NUL in the
    // middle does not shorten what is checked.
    EXPECT_EQ(CheckHexLine(c.line.data(), c.line.size()), c.reason);
}

// The good record reads: 04 bytes at byte address 0x0010, type 00, data 12 34 56 78. These bytes
// add up to 0x128, and 0x100 - 0x28 gives the checksum D8, so the rows ending in D9 are off by
// one. NulInAComment gives its length of 6 because the constructor would otherwise stop at the
// NUL. FullWidthColon is split into two literals because a \x escape takes in all the hexadecimal
// digits that follow it, and the record's own digits would join the \x9A.
const LineCase kLineCases[] = {
    {"Data", ":0400100012345678D8\r\n", R::None},
    {"EmptyData", ":0000000000\n", R::None},
    {"EndOfFile", ":00000001FF\n", R::None},
    {"NotARecord", "; :zz\n", R::None},
    {"ZeroExtendedLinear", ":020000040000FA\n", R::None},
    {"ZeroExtendedSegment", ":020000020000FC\n", R::None},
    {"StartSegment", ":0400000300001234B3\n", R::None},
    {"StartLinear", ":0400000500001234B1\n", R::None},
    {"BadDigit", ":04001000123X5678D8\n", R::BadDigit},
    {"TooShort", ":04001000123456\n", R::TooShort},
    {"ChecksumMissing", ":0400100012345678\n", R::TooShort},
    {"TrailingText", ":0400100012345678D8 x\n", R::TrailingText},
    {"BadChecksum", ":0400100012345678D9\n", R::BadChecksum},
    {"UnknownType", ":02000006AABB93\n", R::UnknownType},
    {"OddByteCount", ":03000000AABBCCCC\n", R::OddByteCount},
    {"ByteCountOne", ":01000200CC31\n", R::OddByteCount},
    {"OddAddress", ":02001100AABB88\n", R::OddAddress},
    {"NonzeroExtendedLinear", ":020000040001F9\n", R::ExtendedAddressOutOfRange},
    {"NonzeroExtendedSegment", ":020000021000EC\n", R::ExtendedAddressOutOfRange},
    {"EndWithData", ":01000001AA54\n", R::EndWithData},
    {"ExtendedAddressOfThreeBytes", ":03000004000000F9\n", R::BadLength},
    {"StartAddressOfTwoBytes", ":020000030000FB\n", R::BadLength},
    {"IndentedRecordIsChecked", " \t:0400100012345678D9\n", R::BadChecksum},
    {"TabAndCrInAComment", "\t; note\r\n", R::None},
    {"Utf8InAComment", "; programmé \xC3\xA9t\xC3\xA9\n", R::None},
    {"LineOfNuls", std::string(19, '\0') + "\n", R::ControlCharacter},
    {"NulInAComment", std::string("; a\0b\n", 6), R::ControlCharacter},
    {"EscapeAfterARecord", ":0400100012345678D8\x1B\n", R::ControlCharacter},
    {"DeleteInAComment", "; a\x7F\n", R::ControlCharacter},
    {"RecordThatLostItsColon", " 0400100012345678D8\r\n", R::MissingColon},
    {"EndRecordThatLostItsColon", "00000001FF\n", R::MissingColon},
    {"DigitsWithAWrongChecksum", "0400100012345678D9\n", R::HexDigitsOnly},
    {"DigitsTooShortForARecord", "1234\n", R::HexDigitsOnly},
    {"SemicolonForTheColon", ";0400100012345678D8\n", R::ColonReplaced},
    {"LetterForTheColonWrongChecksum", " X0400100012345678D9\r\n", R::ColonReplaced},
    {"FullWidthColon",
     "\xEF\xBC\x9A"
     "00000001FF\n",
     R::ColonReplaced},
    {"ByteOrderMarkInsideTheFile", "\xEF\xBB\xBF:0400100012345678D8\n", R::BehindByteOrderMark},
    {"BlanksAroundAByteOrderMark", " \xEF\xBB\xBF :00000001FF\n", R::BehindByteOrderMark},
    {"CommentWithDigitsIsText", "; 0400100012345678D8\n", R::None},
    {"WordThatIsNotARecordIsText", "#define X 1\n", R::None},
    {"BlankLine", " \t\r\n", R::None},
};

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique
// within the suite, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Lines, CheckHexLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FileCase {
    const char* name;
    std::string text;
    HexCheckReason reason;
    // Counted from 1; 0 when the verdict is about the file as a whole, as for a missing end
    // record, or when there is no fault.
    uint64_t line;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckHexFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(CheckHexFileTest, Verdict) {
    const FileCase& c = GetParam();
    // Goes through a real file, so opening and splitting into lines are tested along with the
    // rules for a single line.
    const HexCheckResult result = CheckHexFile(test::WriteHexTestFile(c.name, c.text));
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.line, c.line);
}

// Must stay above kFileCases: objects in one source file are initialised in order of definition,
// and the table copies this string while it is being built.
const std::string kLongComment(3000, ';');

const FileCase kFileCases[] = {
    {"Good",
     "; made by hand\n:020000040000FA\n:0400100012345678D8\n\n:02001400AABB85\n:00000001FF\n",
     R::None, 0},
    {"GoodWithCrLf", ":0400100012345678D8\r\n:00000001FF\r\n", R::None, 0},
    {"OnlyTheEnd", ":00000001FF", R::NoWords, 0},
    {"CommentsAndTheEnd", "; nothing here\n:00000001FF\n; still nothing\n", R::NoWords, 0},
    {"EmptyDataRecordsAndTheEnd", ":0000000000\n:00000001FF\n", R::NoWords, 0},
    {"ColonLostInTheMiddle", ":0400100012345678D8\n 02001400AABB85\n:00000001FF\n", R::MissingColon,
     2},
    {"RecordAfterTheEnd", ":0400100012345678D8\n:00000001FF\n:02001400AABB85\n", R::AfterEnd, 3},
    {"SecondEndRecord", ":0400100012345678D8\n:00000001FF\n:00000001FF\n", R::AfterEnd, 3},
    {"CommentsAfterTheEndPass", ":0400100012345678D8\n:00000001FF\n; the end\n\n", R::None, 0},
    {"LineNumberCountsEveryLine",
     "; comment\n\n:0400100012345678D8\n:0400100012345678D9\n:00000001FF\n", R::BadChecksum, 4},
    {"FirstFaultWins", ":0400100012345678D8\n:01000200CC31\n:0400100012345678D9\n", R::OddByteCount,
     2},
    {"RefusedEvenAfterTheEnd", ":00000001FF\n:02001100AABB88\n", R::OddAddress, 2},
    // A long line counts once; its pieces are checked as the reader takes them.
    {"LongLineCountsOnce", kLongComment + "\n:0400100012345678D9\n", R::BadChecksum, 2},
    // A line is read whole: a record at the end of a long comment is part of the comment.
    {"RecordHiddenInALongLine", std::string(1023, ';') + ":01000200CC31\n:00000001FF\n", R::NoWords,
     0},
    {"DamagedRecordAfterALongComment",
     std::string(5000, ';') + "\n:0400100012345678D8\n;00000001FF\n", R::ColonReplaced, 3},
    {"OverlongRecordLine", ":0400100012345678D8" + std::string(2000, '0') + "\n", R::TrailingText,
     1},
    {"Empty", "", R::NoRecord, 0},
    {"NotHex", "some text\n\nand more text\n", R::NoRecord, 0},
    {"Binary", "PK\x03\x04 some binary\n\nand text\n", R::ControlCharacter, 1},
    {"CutShort", ":0400100012345678D8\n:02001400AABB85\n", R::MissingEnd, 0},
    {"ByteOrderMarkBeforeAGoodFile", "\xEF\xBB\xBF:0400100012345678D8\n:00000001FF\n", R::None, 0},
    // The mark is passed over, not the record behind it.
    {"ByteOrderMarkBeforeABadRecord", "\xEF\xBB\xBF:0400100012345678D9\n:00000001FF\n",
     R::BadChecksum, 1},
    {"ByteOrderMarkThenBlanksBeforeARecord", "\xEF\xBB\xBF  :0400100012345678D8\n:00000001FF\n",
     R::None, 0},
    {"SecondByteOrderMarkAtTheStart", "\xEF\xBB\xBF\xEF\xBB\xBF:0400100012345678D8\n:00000001FF\n",
     R::BehindByteOrderMark, 1},
    {"ByteOrderMarkOfAJoinedFile",
     "\xEF\xBB\xBF:0400100012345678D8\n\xEF\xBB\xBF:02001400AABB85\n:00000001FF\n",
     R::BehindByteOrderMark, 2},
    {"EndRecordDamaged", ":0400100012345678D8\nX00000001FF\n", R::ColonReplaced, 2},
    {"IndentedRecordsOnly", "  :0400100012345678D8\n\t:00000001FF\n", R::None, 0},
    {"LineOverwrittenWithNuls", ":0400100012345678D8\n" + std::string(19, '\0') + "\n:00000001FF\n",
     R::ControlCharacter, 2},
    {"IdenticalDuplicatesAccepted",
     ":0400100012345678D8\n:0400100012345678D8\n:0200120056781E\n:00000001FF\n", R::None, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, CheckHexFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConflictCase {
    const char* name;
    std::string text;
    // The line that brings the second, different value; otherLine is the earlier one that set the
    // word.
    uint64_t line;
    uint64_t otherLine;
    // A word address, which is half the byte address written in the record.
    uint32_t word;
};

void PrintTo(const ConflictCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckHexConflictTest : public ::testing::TestWithParam<ConflictCase> {};

// Programmed in file order, the later value would silently replace the earlier.
// Checked with every word allowed (as the simulated PIC's file is), so that the
// table is seen to its top.
TEST_P(CheckHexConflictTest, NamesBothLinesAndTheWord) {
    const ConflictCase& c = GetParam();
    // Binary mode keeps the C library from translating line endings, so the checker sees the bytes
    // as written.
    std::FILE* file = std::fopen(test::WriteHexTestFile(c.name, c.text).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const HexCheckResult result = CheckHexStream(file, false);
    // The test opened the stream and closes it itself, before the comparisons.
    std::fclose(file);
    EXPECT_EQ(result.reason, R::ConflictingValue);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.otherLine, c.otherLine);
    EXPECT_EQ(result.word, c.word);
}

// In SameRecordAddress both records start at word 8 with 0x3412 and differ at word 9, 0x7856
// against 0x7956, so word 9 is named and not the address the record starts at. In
// TopOfTheByteRange byte address 0xFFFE is word 0x7FFF, where both lines agree on 0x2211; the next
// word, 0x8000, gets 0x4433 and then 0x6655. Two of the rows have no end record, and the conflict
// is still what is reported.
const ConflictCase kConflictCases[] = {
    {"SameRecordAddress",
     "; two builds pasted together\n:0400100012345678D8\n\n:0400100012345679D7\n:00000001FF\n", 4,
     2, 0x0009},
    // Word 0x0009 first comes from the longer record, starting lower.
    {"Overlap", ":0400100012345678D8\n:020010001234A8\n:02001200AABB87\n", 3, 1, 0x0009},
    {"FarApartInTheFile",
     ":020000000506F3\n:0400100012345678D8\n:02003000AABB69\n:02000000050AEF\n:00000001FF\n", 4, 1,
     0x0000},
    // The word beyond 0x7FFF that a record at the top of the byte range reaches.
    {"TopOfTheByteRange", ":04FFFE001122334455\n:04FFFE001122556611\n", 2, 1, 0x8000},
};

INSTANTIATE_TEST_SUITE_P(Files, CheckHexConflictTest, ::testing::ValuesIn(kConflictCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckHexFileErrors, UnopenableAndUnreadableFiles) {
    // The directories in this path are not there, so the open itself fails, and the result must
    // carry the path for the message.
    const std::string missing = ::testing::TempDir() + "no/such/file.hex";
    const HexCheckResult result = CheckHexFile(missing);
    EXPECT_EQ(result.reason, R::CannotOpen);
    EXPECT_EQ(result.path, missing);

    const test::UnreadableStream unreadable("write_only");
    ASSERT_NE(unreadable.get(), nullptr);
    // A read that fails must not pass for the end of the file, since a stream that simply ends
    // without a record gives NoRecord.
    EXPECT_EQ(CheckHexStream(unreadable.get()).reason, R::ReadError);
}

// A FIFO without a writer would block the open, /dev/zero never ends, a
// directory cannot be read (on Windows: the NUL device gives nothing and never
// fails, a folder): each is refused at once, naming the file, whichever way it
// is opened.
TEST(NotRegularFileTest, RefusedAtOnceByEveryWayIn) {
    const std::string dir = test::TempPath("not_regular");
#ifdef _WIN32
    ::_mkdir(dir.c_str());
    const std::vector<std::string> paths = {"NUL", dir};
#else
    // The FIFO and the link are removed first in case an earlier run left them behind, because
    // mkfifo and symlink fail on a name that exists. The result of mkdir is not looked at, as a
    // directory that is already there will do.
    const std::string fifo = dir + "/pipe.hex";
    const std::string zero = dir + "/zero.hex";
    ::mkdir(dir.c_str(), 0700);
    ::unlink(fifo.c_str());
    ::unlink(zero.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    // The path given to the checker is a link, so the refusal has to come from what the link leads
    // to.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0) << zero;
    const std::vector<std::string> paths = {fifo, zero, dir};
#endif

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // The message names the path and has no line number, since no line was read.
        const std::string refusal =
            "Fichier HEX refusé.\r\n\r\n" + path + " n'est pas un fichier ordinaire.";
        const HexCheckResult checked = CheckHexFile(path);
        EXPECT_EQ(checked.reason, R::NotRegularFile);
        EXPECT_EQ(HexCheckMessage(checked), refusal);

        // The loader has to refuse with the same words as the checker and leave no records behind.
        HexImage image;
        EXPECT_EQ(HexCheckMessage(LoadHexImage(path, image)), refusal);
        EXPECT_TRUE(image.records.empty());
    }
#ifndef _WIN32
    ::unlink(fifo.c_str());
    ::unlink(zero.c_str());
#endif
    ::rmdir(dir.c_str());
}

// A line of 0 leaves out the "Ligne" prefix, and a result without a fault gives an empty string.
// The word is written with at least four hexadecimal digits, so 0x10 appears as 0x0010.
TEST(HexCheckMessageTest, NamesTheLineAndTheReason) {
    EXPECT_EQ(HexCheckMessage({R::BadChecksum, 12}),
              "Fichier HEX refusé.\r\n\r\nLigne 12 : somme de contrôle incorrecte.");
    EXPECT_EQ(HexCheckMessage({R::CannotOpen, 0}),
              "Fichier HEX refusé.\r\n\r\nLe fichier ne peut pas être ouvert.");
    EXPECT_EQ(HexCheckMessage({}), "");

    HexCheckResult conflict{R::ConflictingValue, 12};
    conflict.word = 0x10;
    conflict.otherLine = 3;
    EXPECT_EQ(HexCheckMessage(conflict),
              "Fichier HEX refusé.\r\n\r\nLigne 12 : le mot 0x0010 reçoit "
              "une autre valeur qu'à la ligne 3.");

    HexCheckResult fifo{R::NotRegularFile};
    fifo.path = "/tmp/x.hex";
    EXPECT_EQ(HexCheckMessage(fifo),
              "Fichier HEX refusé.\r\n\r\n/tmp/x.hex n'est pas un fichier ordinaire.");
}

// Words the PIC does not have are refused before anything is sent, naming the
// line and the first such word; the boot loader would refuse them mid-run.
struct WordCase {
    const char* name;
    uint32_t first;
    uint32_t count;
    HexCheckReason reason;
    // Compared only for refused cases: it is the lowest address in the run that is not allowed,
    // which need not be the first. Words 0x2002 to 0x2005 begin with two good ID words, so 0x2004
    // is named.
    uint32_t word;  // the word named
};

void PrintTo(const WordCase& c, std::ostream* out) {
    *out << c.name;
}

class PicWordsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(PicWordsTest, OnlyWordsThePicHasPass) {
    const WordCase& c = GetParam();
    std::vector<HexWord> words;
    for (uint32_t i = 0; i < c.count; ++i) {
        // The value fits in the PIC's 14-bit words and is the same throughout, so the address
        // alone decides the verdict.
        words.push_back({c.first + i, 0x0123});
    }
    const std::string path =
        test::WriteHexTestFile(c.name, "; built for a test\n" + FormatHexWords(words));
    // Puts the checker's result and the loader's into one list, so both are held to the same
    // expectations. The lambda is called on the spot and gives the loader an image to fill, which
    // is then dropped.
    for (const HexCheckResult& result : {CheckHexFile(path), [&] {
                                             HexImage image;
                                             return LoadHexImage(path, image);
                                         }()}) {
        EXPECT_EQ(result.reason, c.reason);
        if (c.reason != R::None) {
            EXPECT_EQ(result.line, 2u);
            EXPECT_EQ(result.word, c.word);
        }
    }
    ::unlink(path.c_str());
}

// The runs sit on both sides of each border. 0x1FFC to 0x2003 passes because the ID words follow
// program memory directly, and 0x2007 passes alone while its neighbours 0x2006 and 0x2008 do not.
// Data EEPROM, 0x2100 to 0x21FF, has a reason of its own, so 0x2200 falls back to OutsideMemory.
INSTANTIATE_TEST_SUITE_P(
    Words, PicWordsTest,
    ::testing::Values(WordCase{"ProgramMemory", 0x0000, 8, R::None, 0},
                      WordCase{"AcrossProgramEndIntoIdWords", 0x1FFC, 8, R::None, 0},
                      WordCase{"ConfigurationWord", 0x2007, 1, R::None, 0},
                      WordCase{"IdWordsIntoReserved", 0x2002, 4, R::OutsideMemory, 0x2004},
                      WordCase{"DeviceIdWord", 0x2006, 1, R::OutsideMemory, 0x2006},
                      WordCase{"PastConfigurationWord", 0x2008, 1, R::OutsideMemory, 0x2008},
                      WordCase{"DataEepromFirst", 0x2100, 4, R::DataEeprom, 0x2100},
                      WordCase{"DataEepromLast", 0x21FF, 1, R::DataEeprom, 0x21FF},
                      WordCase{"PastDataEeprom", 0x2200, 1, R::OutsideMemory, 0x2200},
                      WordCase{"TopOfTheRange", 0x7FF8, 8, R::OutsideMemory, 0x7FF8}),
    [](const auto& info) { return std::string(info.param.name); });

// The two languages differ in more than wording: the French text writes its ranges in lower case,
// 0x1fff, and the English in upper case, 0x1FFF.
TEST(HexCheckMessageTest, WordsThePicLacksNameLineAndWordInBothLanguages) {
    HexCheckResult outside{R::OutsideMemory, 7};
    outside.word = 0x2008;
    EXPECT_EQ(HexCheckMessage(outside),
              "Fichier HEX refusé.\r\n\r\nLigne 7 : le mot 0x2008 n'existe pas dans le PIC "
              "(mémoire programme 0x0000-0x1fff, identifiants 0x2000-0x2003, configuration "
              "0x2007).");
    EXPECT_EQ(HexCheckMessageEnglish(outside),
              "line 7: word 0x2008 is not in the PIC (program memory 0x0000-0x1FFF, ID words "
              "0x2000-0x2003, configuration word 0x2007)");
    HexCheckResult eeprom{R::DataEeprom, 9};
    eeprom.word = 0x2100;
    EXPECT_EQ(HexCheckMessage(eeprom),
              "Fichier HEX refusé.\r\n\r\nLigne 9 : le mot 0x2100 est en EEPROM de données, "
              "que ce programme ne programme pas.");
    EXPECT_EQ(HexCheckMessageEnglish(eeprom),
              "line 9: word 0x2100 is data EEPROM, which is not programmed here");
}

// Every word of a file is kept: above the cap it is refused from its size alone,
// before a byte is read; at the cap it is taken.
TEST(HexFileSizeTest, AboveSixteenMebibytesIsRefusedAtOnce) {
    const std::string big = test::WriteHexTestFile("big", "");
    // Extends the empty file with NUL bytes to one byte over the cap. Had the content been looked
    // at first, the reason would have been ControlCharacter, so TooLarge shows that the size is
    // tested before it.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kHexMaxFileBytes + 1)), 0);
    HexImage image;
    EXPECT_EQ(LoadHexImage(big, image).reason, R::TooLarge);
    EXPECT_EQ(CheckHexFile(big).reason, R::TooLarge);
    EXPECT_EQ(HexCheckMessageEnglish(LoadHexImage(big, image)), "file too large (16 MiB at most)");
    EXPECT_EQ(HexCheckMessage(LoadHexImage(big, image)),
              "Fichier HEX refusé.\r\n\r\nFichier trop gros (16 Mio au plus).");
    ::unlink(big.c_str());

    // The records come first and the padding after the end record, where comments and blank lines
    // are still accepted.
    const std::string records = ":0400100012345678D8\n:00000001FF\n";
    std::string text = records;
    const std::string comment = "; " + std::string(1021, 'x') + "\n";
    // Stops before a comment would overshoot. The records take 32 bytes and a comment 1024, so
    // with a cap of 16 MiB 16383 comments fit and 992 bytes are left.
    while (text.size() + comment.size() <= kHexMaxFileBytes) {
        text += comment;
    }
    // Fills the rest with one blank line. The subtraction needs at least one byte left over for
    // the newline; with none left the unsigned value would wrap around to a huge length.
    text += std::string(kHexMaxFileBytes - text.size() - 1, ' ') + "\n";
    ASSERT_EQ(text.size(), kHexMaxFileBytes);
    const std::string largest = test::WriteHexTestFile("largest", text);
    EXPECT_TRUE(LoadHexImage(largest, image).Ok());
    // Just the two words of the data record: the padding adds none.
    EXPECT_EQ(image.WordCount(), 2u);
    ::unlink(largest.c_str());
}

TEST(HexCheckMessageTest, LinesThatLostTheirPlaceInBothLanguages) {
    EXPECT_EQ(HexCheckMessage({R::NoWords, 0}),
              "Fichier HEX refusé.\r\n\r\nLe fichier ne contient aucun mot pour le PIC.");
    EXPECT_EQ(HexCheckMessageEnglish({R::NoWords, 0}), "the file holds no words for the PIC");
    EXPECT_EQ(HexCheckMessage({R::MissingColon, 4}),
              "Fichier HEX refusé.\r\n\r\nLigne 4 : enregistrement sans le « : » qui doit le "
              "commencer.");
    EXPECT_EQ(HexCheckMessageEnglish({R::MissingColon, 4}),
              "line 4: a record without the ':' it must begin with");
    EXPECT_EQ(HexCheckMessage({R::AfterEnd, 9}),
              "Fichier HEX refusé.\r\n\r\nLigne 9 : enregistrement après l'enregistrement de fin "
              "de fichier.");
    EXPECT_EQ(HexCheckMessageEnglish({R::AfterEnd, 9}), "line 9: a record after the end record");
}

TEST(HexCheckMessageTest, DisguisedRecordsSayWhatTheyLookLikeInBothLanguages) {
    HexCheckResult semicolon{R::ColonReplaced, 7};
    // The message quotes this text, so a ColonReplaced result made by hand has to set it.
    semicolon.lookalike = ";";
    EXPECT_EQ(HexCheckMessageEnglish(semicolon), "line 7: a record with ';' in place of its ':'");
    EXPECT_EQ(
        HexCheckMessage(semicolon),
        "Fichier HEX refusé.\r\n\r\nLigne 7 : enregistrement dont le « : » est devenu « ; ».");
    HexCheckResult byte{R::ColonReplaced, 2};
    // This byte cannot occur in UTF-8, so the message gives its value in place of the character.
    byte.lookalike = "\xFF";
    EXPECT_EQ(HexCheckMessageEnglish(byte),
              "line 2: a record with the byte 0xFF in place of its ':'");
    EXPECT_EQ(HexCheckMessage(byte),
              "Fichier HEX refusé.\r\n\r\nLigne 2 : enregistrement dont le « : » est devenu "
              "l'octet 0xFF.");
    EXPECT_EQ(HexCheckMessageEnglish({R::HexDigitsOnly, 3}),
              "line 3: a line of hexadecimal digits only, without a record's ':'");
    EXPECT_EQ(HexCheckMessageEnglish({R::BehindByteOrderMark, 4}),
              "line 4: a record behind a byte-order mark that does not begin the file");
    // The check gives the character as the file has it.
    const HexCheckResult found = CheckHexText(
        ":0400100012345678D8\n\xEF\xBC\x9A"
        "00000001FF\n");
    EXPECT_EQ(found.reason, R::ColonReplaced);
    // All three bytes of the full-width colon are kept, not just the first, so the message can
    // show the character whole.
    EXPECT_EQ(found.lookalike, "\xEF\xBC\x9A");
}

TEST(HexPassedOverTest, CommentLinesAreCountedBlankLinesAreNot) {
    HexImage image;
    ASSERT_TRUE(LoadHexImageText("; made by hand\n\n:0400100012345678D8\n  \n# v2\n:00000001FF\n"
                                 "; end\n",
                                 image)
                    .Ok());
    EXPECT_EQ(image.passedOver, (std::vector<uint64_t>{1, 5, 7}));
}

// The simulated PIC's memory file is not meant for the PIC: an end record alone
// is an erased PIC there.
TEST(HexCheckNoWordsTest, OnlyFilesMeantForThePicNeedWords) {
    EXPECT_EQ(CheckHexText(":00000001FF\n").reason, R::NoWords);
    // With false as the second argument the need for at least one word is dropped.
    EXPECT_TRUE(CheckHexText(":00000001FF\n", false).Ok());
}

TEST(HexCheckMessageTest, EveryReasonHasAText) {
    // Walks the enum by number, so the reasons must have consecutive values between these two. One
    // added after BehindByteOrderMark is not covered until the upper bound is moved. None stays
    // out because it has no message.
    for (int r = static_cast<int>(R::CannotOpen); r <= static_cast<int>(R::BehindByteOrderMark);
         ++r) {
        const HexCheckReason reason = static_cast<HexCheckReason>(r);
        EXPECT_NE(std::string(HexCheckReasonText(reason)), "") << r;
        EXPECT_NE(std::string(HexCheckReasonTextEnglish(reason)), "") << r;
        // 24 is a count of bytes: the é takes two in UTF-8, and the two line breaks take four.
        EXPECT_EQ(HexCheckMessage({reason, 0}).substr(0, 24), "Fichier HEX refusé.\r\n\r\n");
    }
}

}  // namespace
}  // namespace tavlo
