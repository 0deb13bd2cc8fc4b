/*
 * Feeds hand-made output reports straight into a simulated board and checks the replies, the
 * recorded cuts and the PIC memory. Byte 0 of a report is zero and byte 1 selects the command,
 * unless a transfer is under way and the report is taken as its data. An empty result means that
 * the board stayed silent, and the jumper decides which set of commands is answered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/board.h"

namespace tavlo::sim {
namespace {

using ::testing::ElementsAre;

std::vector<uint8_t> Report(std::initializer_list<uint8_t> head, size_t length = 9) {
    std::vector<uint8_t> report(head);
    report.resize(length, 0);
    return report;
}

std::optional<std::vector<uint8_t>> Send(Board& board, const std::vector<uint8_t>& report) {
    return board.HandleOutput(report.data(), report.size());
}

TEST(Board, EachProgramAnswersOnlyItsOwnCommands) {
    Board board(9, 9);
    EXPECT_TRUE(Send(board, Report({0, 0x73})));
    EXPECT_FALSE(Send(board, Report({0, 0x72})));  // a read means nothing to the firmware
    board.jumper = Jumper::Programming;
    EXPECT_TRUE(Send(board, Report({0, 0x72})));
    EXPECT_FALSE(Send(board, Report({0, 0x73})));
    EXPECT_FALSE(Send(board, Report({0, 0x76})));
}

TEST(Board, CutTakesItsStepDataAndCountsTheReports) {
    Board board(9, 9);  // 8 payload bytes: four pairs a report
    Send(board, Report({0, 0x63, 6}));
    EXPECT_TRUE(board.InTransfer());
    // Six pairs at four a report need two reports, so the last two pairs of the second one are
    // padding and must not be kept.
    Send(board, Report({0, 20, 0xFF, 20, 0xFF, 20, 0xFF, 20, 0xFF}));
    Send(board, Report({0, 20, 0xAA, 20, 0xAA, 20, 0xAA, 20, 0xAA}));
    EXPECT_FALSE(board.InTransfer());
    ASSERT_EQ(board.cuts.size(), 1u);
    EXPECT_TRUE(board.cuts[0].Complete());
    EXPECT_EQ(board.cuts[0].reportsExpected, 2u);
    EXPECT_EQ(board.cuts[0].pairs.size(), 6u);
    EXPECT_EQ(board.cuts[0].pairs[5], std::make_pair(uint8_t{20}, uint8_t{0xAA}));
    // The next report is a command again.
    EXPECT_TRUE(Send(board, Report({0, 0x73})));
}

TEST(Board, BootLoaderProgramsReadsBackAndRefusesProtectedWords) {
    Board board(9, 9);
    board.jumper = Jumper::Programming;
    board.memory.Protect(0x100, 0x1FF);

    EXPECT_FALSE(Send(board, Report({0, 0x52, 3, 1})));
    // Address and words travel low byte first: address 0x0010, then 0x1234 and 0x5678. The 3 in
    // the header covers the address word and these two.
    auto reply = Send(board, Report({0, 0x10, 0x00, 0x34, 0x12, 0x78, 0x56}));
    ASSERT_TRUE(reply);
    EXPECT_THAT(*reply, ElementsAre(0, 0, 0, 0x10, 0, 2, 0, 0, 0));
    EXPECT_TRUE(board.programmed[0].typeA);

    reply = Send(board, Report({0, 0x72, 0x10, 0x00}));
    // A PIC word keeps 14 bits, so 0x5678 comes back as 0x5678 & 0x3FFF = 0x1678. The two words
    // after it are still erased.
    EXPECT_THAT(*reply, ElementsAre(0, 0x34, 0x12, 0x78, 0x16, 0xFF, 0x3F, 0xFF, 0x3F));

    Send(board, Report({0, 0x52, 2, 0}));
    reply = Send(board, Report({0, 0x00, 0x01, 0x01, 0x00}));
    EXPECT_EQ((*reply)[1], 1);  // refused
    EXPECT_EQ(board.memory.Read(0x100), kErasedWord);

    Send(board, Report({0, 0x77}));
    EXPECT_EQ(board.memory.Read(0x10), kErasedWord);
    Send(board, Report({0, 0x52, 0}));
    EXPECT_EQ(board.endHeaders, 1u);
}

TEST(Board, StatusRepliesFollowTheScriptThenIdle) {
    Board board(9, 9);
    board.statusScript = {3, 1};
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        seen.push_back((*Send(board, Report({0, 0x73})))[1]);
    }
    EXPECT_THAT(seen, ElementsAre(3, 1, 0));
}

}  // namespace
}  // namespace tavlo::sim
