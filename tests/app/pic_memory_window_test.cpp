// The memory window over a simulated board: what it shows after the read, the
// comparison with a file that differs in known words, the jump to an address,
// the copy of a selection, and a save that tavlo-cli's verify accepts.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/pic_memory_window.h"
#include "hexedit/hex_edit.h"
#include "pic/hex_image.h"
#include "sim/pic_image_file.h"
#include "support/dialog_fixture.h"

namespace tavlo::test {
namespace {

constexpr const char* kToProgramming = "Mettez le cavalier en position programmation";
constexpr const char* kResetPrompt = "Appuyer maintenant sur le bouton RESET";

// The PIC holds eight words that are not blank: two at the start, the last
// program word, the four ID words and the configuration word.
const std::vector<HexWord> kWritten = {{0x0000, 0x2805}, {0x0001, 0x0123}, {0x1FFF, 0x0042},
                                       {0x2000, 0x0001}, {0x2001, 0x0002}, {0x2002, 0x0003},
                                       {0x2003, 0x0004}, {0x2007, 0x3F72}};

class PicMemoryWindowTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        board->jumper = sim::Jumper::Programming;
        for (const HexWord& word : kWritten) {
            board->memory.Write(word.address, word.value);
        }
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tavlo_memory_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        OpenDialog();
    }
    void TearDown() override {
        DialogFixture::TearDown();
        std::filesystem::remove_all(dir);
    }

    PicMemoryWindow& ShowMemory() {
        dialog->OnShowPicMemory();
        auto* window = dialog->findChild<PicMemoryWindow*>();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    QString Cell(PicMemoryWindow& window, uint32_t address, int role = Qt::DisplayRole) {
        return window.Model().data(window.Model().IndexOf(address), role).toString();
    }
    bool Styled(PicMemoryWindow& window, uint32_t address, int role) {
        return window.Model().data(window.Model().IndexOf(address), role).isValid();
    }

    std::filesystem::path dir;
};

TEST_F(PicMemoryWindowTest, ShowsTheWholePicAfterTheGuardAndTheResetPrompt) {
    PicMemoryWindow& window = ShowMemory();
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{kToProgramming, kResetPrompt}));
    EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{"Mémoire du PIC"});
    EXPECT_EQ(Log().back(), "Lecture 0000-2007");
    EXPECT_EQ(window.windowTitle(), "Mémoire du PIC");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());

    const CPicMemoryModel& model = window.Model();
    EXPECT_EQ(model.rowCount(), 1026);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(0, Qt::Vertical), "0000");
    EXPECT_EQ(model.headerData(1023, Qt::Vertical), "1FF8");
    EXPECT_EQ(model.headerData(1024, Qt::Vertical), "ID 2000");
    EXPECT_EQ(model.headerData(1025, Qt::Vertical), "Config 2007");
    for (const HexWord& word : kWritten) {
        EXPECT_EQ(Cell(window, word.address),
                  QStringLiteral("%1").arg(word.value, 4, 16, QLatin1Char('0')).toUpper())
            << std::hex << word.address;
        EXPECT_FALSE(Styled(window, word.address, Qt::ForegroundRole)) << std::hex << word.address;
    }
    EXPECT_EQ(Cell(window, 0x0002), "3FFF");
    EXPECT_TRUE(Styled(window, 0x0002, Qt::ForegroundRole));  // blank: dimmed
    // The words between the ID words and the configuration word are not shown.
    EXPECT_FALSE(model.IndexOf(0x2004).isValid());
    EXPECT_FALSE(model.data(model.index(1024, 4)).isValid());
    EXPECT_EQ(model.flags(model.index(1025, 1)), Qt::NoItemFlags);
    // 8189 blank words and the eight written, summed as the PIC holds them.
    EXPECT_EQ(window.SummaryText(),
              "Somme de contrôle : 88E9    Mots vierges : 8189    Mots non vierges : 8");
}

TEST_F(PicMemoryWindowTest, ComparisonMarksEveryDifferingWordAndStepsThroughThem) {
    // The file agrees except at 0x0001, 0x0800 and 0x2007; its 0x0000 differs
    // only in the two bits a PIC word lacks, and 0x2100 is beyond the grid.
    std::vector<HexWord> file = kWritten;
    file[0].value = 0xE805;
    file[1].value = 0x0124;
    file[7].value = 0x3F7A;
    file.push_back({0x0800, 0x1111});
    file.push_back({0x2100, 0x0055});
    const std::string path = PathOf("autre.hex");
    std::ofstream(path) << FormatHexWords(file);

    PicMemoryWindow& window = ShowMemory();
    ui.files.push_back(path);
    window.OnCompare();
    EXPECT_EQ(window.Model().Differences(), (std::vector<uint32_t>{0x0001, 0x0800, 0x2007}));
    EXPECT_EQ(window.ComparisonText(),
              "autre.hex : 3 mots diffèrent (1 hors de la mémoire affichée, non comparé)");
    EXPECT_TRUE(Styled(window, 0x0001, Qt::BackgroundRole));
    EXPECT_TRUE(Styled(window, 0x2007, Qt::BackgroundRole));
    EXPECT_FALSE(Styled(window, 0x0000, Qt::BackgroundRole));
    EXPECT_FALSE(Styled(window, 0x0002, Qt::BackgroundRole));
    EXPECT_EQ(Cell(window, 0x2007, Qt::ToolTipRole), "Adresse 2007 : 3F72\nFichier : 3F7A");
    EXPECT_EQ(Cell(window, 0x0800, Qt::ToolTipRole), "Adresse 0800 : 3FFF\nFichier : 1111");

    // The comparison starts at the first difference; F3 goes on, round to the
    // first again, and Shift+F3 goes back.
    EXPECT_EQ(window.CurrentAddress(), 0x0001u);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    std::vector<uint32_t> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window.Grid(), Qt::Key_F3);
        visited.push_back(window.CurrentAddress().value_or(0xFFFF));
    }
    QTest::keyClick(&window.Grid(), Qt::Key_F3, Qt::ShiftModifier);
    visited.push_back(window.CurrentAddress().value_or(0xFFFF));
    EXPECT_EQ(visited, (std::vector<uint32_t>{0x0800, 0x2007, 0x0001, 0x2007}));
}

TEST_F(PicMemoryWindowTest, IdenticalFileAndRefusedFile) {
    const std::string same = PathOf("same.hex");
    std::ofstream(same) << FormatHexWords(kWritten);
    const std::string bad = PathOf("bad.hex");
    std::ofstream(bad) << ":0Z\n";

    PicMemoryWindow& window = ShowMemory();
    ui.files = {same, bad};
    window.OnCompare();
    EXPECT_EQ(window.ComparisonText(), "same.hex : identique au PIC");
    EXPECT_TRUE(window.Model().Differences().empty());

    const size_t boxes = ui.boxes.size();
    window.OnCompare();
    ASSERT_EQ(ui.boxes.size(), boxes + 1);
    EXPECT_EQ(ui.boxes.back().caption, "Mémoire du PIC");
    EXPECT_EQ(window.ComparisonText(), "same.hex : identique au PIC");  // the last one stays
}

struct GoToCase {
    const char* name;
    const char* typed;
    uint32_t current;  // where the grid's current cell is afterwards
};

class PicMemoryGoToTest : public PicMemoryWindowTest,
                          public ::testing::WithParamInterface<GoToCase> {};

TEST_P(PicMemoryGoToTest, GoesWhereTheFieldSays) {
    PicMemoryWindow& window = ShowMemory();
    window.AddressField().clear();
    QTest::keyClicks(&window.AddressField(), GetParam().typed);
    window.OnGoToAddress();
    EXPECT_EQ(window.CurrentAddress(), GetParam().current);
    const QModelIndex current = window.Grid().currentIndex();
    EXPECT_TRUE(window.Grid().viewport()->rect().intersects(window.Grid().visualRect(current)));
}

const GoToCase kGoToCases[] = {
    {"Hexadecimal", "0x1abc", 0x1ABC},        {"Decimal", "4096", 0x1000},
    {"LastProgramWord", "0x1fff", 0x1FFF},    {"IdWord", "0x2002", 0x2002},
    {"ConfigurationWord", "8199", 0x2007},    {"BetweenIdAndConfigurationStays", "0x2005", 0x0000},
    {"BeyondTheGridStays", "0x3000", 0x0000},
};

INSTANTIATE_TEST_SUITE_P(Addresses, PicMemoryGoToTest, ::testing::ValuesIn(kGoToCases),
                         [](const ::testing::TestParamInfo<GoToCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PicMemoryWindowTest, CopiesTheSelectionAsTextRowByRow) {
    PicMemoryWindow& window = ShowMemory();
    QItemSelectionModel& selection = *window.Grid().selectionModel();
    const CPicMemoryModel& model = window.Model();
    selection.clearSelection();
    for (uint32_t address : {0x0000u, 0x0001u, 0x0002u, 0x0009u, 0x2007u}) {
        selection.select(model.IndexOf(address), QItemSelectionModel::Select);
    }
    window.OnCopy();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "0000 : 2805 0123 3FFF\n0009 : 3FFF\n2007 : 3F72\n");
}

TEST_F(PicMemoryWindowTest, SaveWritesWhatWasReadAndTavloCliVerifiesIt) {
    PicMemoryWindow& window = ShowMemory();
    const size_t sent = sim.trace.size();
    ui.saveFiles.push_back(PathOf("copie"));
    window.OnSave();
    EXPECT_EQ(sim.trace.size(), sent);  // nothing read again
    const std::string saved = PathOf("copie.hex");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(Log().back(), "PIC sauvegardé dans copie.hex");

    // The board's memory as its own file, and tavlo-cli's verify of the saved
    // file against it.
    std::string error;
    const std::string store = PathOf("board.hex");
    ASSERT_TRUE(sim::SaveSimulatedPic(store, board->memory, error)) << error;
    QProcess cli;
    cli.start(QStringLiteral(TAVLO_CLI_PATH),
              {QStringLiteral("--simulate=") + QString::fromStdString(store),
               QStringLiteral("--yes"), QStringLiteral("verify"), QString::fromStdString(saved)});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    // A second save over the same name asks first; Cancel keeps the file.
    std::ofstream(saved) << "garder";
    ui.saveFiles.push_back(saved);
    ui.answers.push_back(BoxAnswer::Cancel);
    window.OnSave();
    EXPECT_EQ(ui.boxes.back().caption, "Sauvegarde du PIC");
    std::ifstream in(saved);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "garder");
}

}  // namespace
}  // namespace tavlo::test
