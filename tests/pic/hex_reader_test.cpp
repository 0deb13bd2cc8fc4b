/*
 * Runs the HEX reader over small files written to the temporary directory and compares what it
 * delivers, piece by piece, with tables of word addresses and words. ReadAll opens the file, calls
 * NextHexRecord until it returns 0 and checks the rules common to the calls, while the rows of
 * kReadCases carry the particular inputs. The reader holds the state between calls: the stream,
 * the current piece and the flags that tell a refused opening or a failed read from a plain end.
 * Two further tests take the reader through the file chooser, closing and a failing stream.
 */
#include "pic/hex_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pic/hex_test_files.h"
#include "pic/hex_writer.h"
#include "support/recording_ui.h"

namespace tavlo {
namespace {

// The reader takes a path; a front end asks the operator for it first. This is
// the window's way, kept here to show the reader opens whatever the chooser gives
// and tells a cancelled choice from a file that cannot be opened.
bool OpenHexFile(HexFileReader& reader, UiServices& ui) {
    // Cleared before asking, so that a cancelled choice does not leave the refusal of an earlier
    // attempt standing.
    reader.refusal = {};
    const auto chosen = ui.ChooseOpenFile("Fichier hex", "*.hex");
    // No choice ends here with refusal still empty. The string argument selects the overload that
    // takes a path, so this is not a recursion.
    return chosen && OpenHexFile(reader, *chosen);
}

// What one call of NextHexRecord delivers: a word address, which is half the byte address in the
// file, and the words from there on.
struct Piece {
    uint32_t address;
    std::vector<uint16_t> words;
    bool operator==(const Piece&) const = default;
};

// gtest finds this by the argument's type and uses it in failure messages, which then show
// addresses and words in hex.
void PrintTo(const Piece& piece, std::ostream* out) {
    *out << std::hex << "{0x" << piece.address << ":";
    for (uint16_t word : piece.words) {
        *out << " " << word;
    }
    *out << "}";
}

// Everything the reader delivers from `text`, checking on the way what holds for
// every call: a piece never exceeds maxWords nor the buffer, the out-parameters
// agree with the reader's fields, and the end stays the end.
std::vector<Piece> ReadAll(const std::string& name, const std::string& text, uint32_t maxWords) {
    HexFileReader reader;
    reader.maxWords = maxWords;
    EXPECT_TRUE(OpenHexFile(reader, test::WriteHexTestFile(name, text)));
    std::vector<Piece> pieces;
    // The lower bound is 1 because a maxWords of 0 is taken as 1; a maxWords of 3 stays 3, and
    // larger values stop at kHexMaxWords.
    const uint32_t limit = std::clamp<uint32_t>(maxWords, 1, kHexMaxWords);
    // Bounded so that a reader that never reports the end fails the comparison instead of hanging
    // the test.
    for (int calls = 0; calls < 10000; ++calls) {
        // A starting value that no row expects as an address, so an out-parameter left unwritten
        // is noticed.
        uint32_t address = 0xDEAD;
        const uint16_t* words = nullptr;
        const uint32_t n = NextHexRecord(reader, address, words);
        // The pointer must lead into the reader's own buffer, at the end of the data too.
        EXPECT_EQ(words, reader.words.data());
        EXPECT_EQ(n, reader.wordCount);
        if (n == 0) {
            EXPECT_EQ(NextHexRecord(reader, address, words), 0u) << "the end is final";
            break;
        }
        EXPECT_LE(n, limit);
        EXPECT_EQ(address, reader.address);
        // The words are copied because each piece arrives in the same buffer, and the next one may
        // overwrite it.
        pieces.push_back({address, std::vector<uint16_t>(words, words + n)});
    }
    // A return of 0 stands for both the end and a failed read; only this flag tells them apart.
    EXPECT_FALSE(reader.readError);
    return pieces;
}

// One file and the pieces it must give. The name also becomes the file name and the test name, so
// it must be unique and made of letters, digits or underscores. maxWords comes last so that rows
// can leave it out.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<Piece> expected;
    uint32_t maxWords = kHexMaxWords;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class NextHexRecordTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NextHexRecordTest, DeliversPieces) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ReadAll(c.name, c.text, c.maxWords), c.expected);
}

// A 255-byte record of a counting run at file address 0x0100: 127 words at word
// address 0x80 (the odd last byte is dropped), word i made of bytes 2i and 2i+1.
std::string LongestRecord() {
    uint8_t data[kHexMaxDataBytes];
    for (unsigned i = 0; i < kHexMaxDataBytes; ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    return FormatHexRecord(kHexData, 0x0100, data, sizeof data);
}

// The words first to first + count - 1 of LongestRecord. Word 32, for example, is made of bytes 64
// and 65 and reads 0x4140.
std::vector<uint16_t> LongestRecordWords(uint32_t first, uint32_t count) {
    std::vector<uint16_t> words;
    for (uint32_t i = first; i < first + count; ++i) {
        words.push_back(static_cast<uint16_t>((2 * i) | (2 * i + 1) << 8));
    }
    return words;
}

// Sixteen bytes at byte address 0x20 make eight words at word address 0x10. Both constants must
// stand above the table, which copies them while it is initialised in file order.
const std::string kSixteenAt20 = ":10002000101112131415161718191A1B1C1D1E1F58\n";
const std::vector<uint16_t> kSixteenWords = {0x1110, 0x1312, 0x1514, 0x1716,
                                             0x1918, 0x1B1A, 0x1D1C, 0x1F1E};

// Byte address 0x0010 becomes word address 8, and so does 0x0011, whose low bit is lost. A
// one-byte data record holds no whole word and ends the delivery, so the record after it is not
// seen, whereas an end-of-file record ends nothing. Records longer than maxWords are split, the
// address moving on by the words delivered: eight words at 0x10 in threes start at 0x10, 0x13 and
// 0x16. The 127 words of the longest record come as 32, 32, 32 and 31, or with a limit of 30 as
// four times 30 and then 7.
const ReadCase kReadCases[] = {
    {"LowByteFirst", ":0400100012345678D8\n", {{8, {0x3412, 0x7856}}}},
    {"EndOfFileOnly", ":00000001FF\n", {}},
    {"SixteenBytes", kSixteenAt20, {{0x10, kSixteenWords}}},
    {"OddAddressLosesLowBit", ":02001100AABB88\n", {{8, {0xBBAA}}}},
    {"OddByteCountDropsLastByte", ":03000000AABBCCCC\n", {{0, {0xBBAA}}}},
    {"ByteCountOneEndsTheData",
     ":02000000AABB99\n:01000200CC31\n:02000400DDEE2F\n:00000001FF\n",
     {{0, {0xBBAA}}}},
    {"LinesWithoutColonPassedOver",
     "\n; comment :02000000AABB99\n   \nrandom text\n:0400100012345678D8\n\n"
     ":02000000AABB99\n:00000001FF\n",
     {{8, {0x3412, 0x7856}}, {0, {0xBBAA}}}},
    // Neither a byte-order mark nor an indentation may hide a record.
    {"ByteOrderMarkAndIndentedRecords",
     "\xEF\xBB\xBF:0400100012345678D8\n  :02000000AABB99\n\t:02002000abcd66\n",
     {{8, {0x3412, 0x7856}}, {0, {0xBBAA}}, {0x10, {0xCDAB}}}},
    {"ByteOrderMarkBeforeAComment",
     "\xEF\xBB\xBF; made by hand\n:02002000abcd66\n",
     {{0x10, {0xCDAB}}}},
    {"WrongChecksumStillDelivered", ":0400100012345678D9\n", {{8, {0x3412, 0x7856}}}},
    {"FileOrderNotSorted",
     ":020040000102BB\n:020020000304D7\n:020000000506F3\n:020040000102BB\n:00000001FF\n",
     {{0x20, {0x0201}}, {0x10, {0x0403}}, {0, {0x0605}}, {0x20, {0x0201}}}},
    {"DataGoOnAfterEndOfFile", ":00000001FF\n:02000000AABB99\n", {{0, {0xBBAA}}}},
    {"CrLfAndLowerCase",
     ":0400100012345678d8\r\n:02002000abcd66\r\n:00000001ff\r\n",
     {{8, {0x3412, 0x7856}}, {0x10, {0xCDAB}}}},
    {"NoFinalNewline", ":02002000abcd66", {{0x10, {0xCDAB}}}},
    {"StartAddressesPassedOver",
     ":0400000300001234B3\n:0400000500001234B1\n:020000000506F3\n",
     {{0, {0x0605}}}},
    {"ZeroExtendedAddressesPassedOver",
     ":020000040000FA\n:020000020000FC\n:020008001122C3\n",
     {{4, {0x2211}}}},
    // Data placed beyond 16-bit word addresses are not sent to the low ones.
    {"NonzeroExtendedAddressHidesDataUntilZero",
     ":020000040001F9\n:02000000AABB99\n:020000040000FA\n:020008001122C3\n"
     ":020000021000EC\n:02000000AABB99\n:020000020000FC\n:020000000506F3\n",
     {{4, {0x2211}}, {0, {0x0605}}}},
    {"OtherTypesAreNotData", ":02000006AABB93\n:01000001AA54\n:020000000506F3\n", {{0, {0x0605}}}},
    {"UnscannableDataPassedOver",
     ":04001000123X5678D8\n:04001000123456\n:020000000506F3\n",
     {{0, {0x0605}}}},
    {"PiecesOfMaxWords",
     kSixteenAt20,
     {{0x10, {0x1110, 0x1312, 0x1514}}, {0x13, {0x1716, 0x1918, 0x1B1A}}, {0x16, {0x1D1C, 0x1F1E}}},
     3},
    {"ZeroMaxWordsTakenAsOne", ":0400100012345678D8\n", {{8, {0x3412}}, {9, {0x7856}}}, 0},
    {"LongestRecordInBufferSizedPieces",
     LongestRecord() + ":020000000506F3\n",
     {{0x80, LongestRecordWords(0, 32)},
      {0xA0, LongestRecordWords(32, 32)},
      {0xC0, LongestRecordWords(64, 32)},
      {0xE0, LongestRecordWords(96, 31)},
      {0, {0x0605}}}},
    {"LongestRecordInReportSizedPieces",
     LongestRecord(),
     {{0x80, LongestRecordWords(0, 30)},
      {0x9E, LongestRecordWords(30, 30)},
      {0xBC, LongestRecordWords(60, 30)},
      {0xDA, LongestRecordWords(90, 30)},
      {0xF8, LongestRecordWords(120, 7)}},
     30},
};

INSTANTIATE_TEST_SUITE_P(Files, NextHexRecordTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenHexFileTest, AsksForHexFilesAndOpensTheChoice) {
    test::RecordingUi ui;
    const std::string path = test::WriteHexTestFile("open", ":0400100012345678D8\n");
    // The chooser's answers in the order they are used up: cancelled, a path never written, then
    // the real file.
    ui.files = {std::nullopt, path + ".missing", path};

    HexFileReader reader;
    EXPECT_FALSE(OpenHexFile(reader, ui));  // cancelled
    EXPECT_EQ(reader.file, nullptr);
    EXPECT_TRUE(reader.refusal.Ok());
    EXPECT_FALSE(OpenHexFile(reader, ui));  // cannot be opened
    EXPECT_EQ(reader.file, nullptr);
    EXPECT_EQ(reader.refusal.reason, HexCheckReason::CannotOpen);
    EXPECT_EQ(reader.refusal.path, path + ".missing");
    ASSERT_TRUE(OpenHexFile(reader, ui));
    EXPECT_NE(reader.file, nullptr);
    EXPECT_EQ(reader.path, path);
    // The refusal of the attempt before must not outlast a successful opening.
    EXPECT_TRUE(reader.refusal.Ok());

    // The cancelled request counts as well, hence three.
    ASSERT_EQ(ui.fileRequests.size(), 3u);
    for (const auto& request : ui.fileRequests) {
        EXPECT_EQ(request.filterName, "Fichier hex");
        EXPECT_EQ(request.pattern, "*.hex");
    }
    // A refusal is only recorded in the reader; no message box is shown.
    EXPECT_TRUE(ui.boxes.empty());

    uint32_t address = 0;
    const uint16_t* words = nullptr;
    EXPECT_EQ(NextHexRecord(reader, address, words), 2u);
    CloseHexFile(reader);
    EXPECT_EQ(reader.file, nullptr);
    CloseHexFile(reader);  // a second close does nothing
    // A closed reader answers like one at its end, without touching a stream.
    EXPECT_EQ(NextHexRecord(reader, address, words), 0u);
}

TEST(NextHexRecordErrors, ReadErrorEndsWithTheFlagSet) {
    test::UnreadableStream unreadable("write_only");
    HexFileReader reader;
    // Release takes the stream away from the helper, whose destructor would otherwise close it as
    // well. OpenHexFile is passed by because the stream must be one that fails on reading.
    reader.file = unreadable.Release();
    ASSERT_NE(reader.file, nullptr);
    uint32_t address = 0;
    const uint16_t* words = nullptr;
    EXPECT_EQ(NextHexRecord(reader, address, words), 0u);
    EXPECT_TRUE(reader.readError);
}

}  // namespace
}  // namespace tavlo
