// The memory window over a simulated board: what it shows after the read, the
// notice after the main window changed the PIC and the read again, the
// comparison with a file that differs in known words and what it says, the jump
// to an address, the copy of a selection, the colours in a dark palette, a save
// that tavlo-cli's verify accepts, and one checksum with tavlo-cli's.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/memory/memory_window_keeper.h"
#include "app/memory/pic_memory_window.h"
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
        PicMemoryWindow* window = OpenMemoryWindow(dialog.get());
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

// Placed by the size it is shown at, the window stays on the screen.
TEST_F(PicMemoryWindowTest, OpensOnTheScreen) {
    PicMemoryWindow& window = ShowMemory();
    const QRect room = dialog->screen()->availableGeometry();
    EXPECT_GE(window.x(), room.left());
    if (window.width() <= room.width()) {  // a window wider than the screen starts at its left
        EXPECT_LE(window.x() + window.width(), room.right() + 1);
    }
}

TEST_F(PicMemoryWindowTest, ShowsTheWholePicAfterTheGuardAndTheResetPrompt) {
    PicMemoryWindow& window = ShowMemory();
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{kToProgramming, kResetPrompt}));
    EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{"Mémoire du PIC"});
    EXPECT_EQ(Log().back(), "Lecture 0000-2007");
    EXPECT_EQ(window.windowTitle(), "Mémoire du PIC");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());
    // A window of its own beside the main window, not held above it.
    EXPECT_EQ(window.parentWidget(), nullptr);
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.StaleNotice(), "");
    EXPECT_FALSE(window.CanStepDifferences());

    const PicMemoryModel& model = window.Model();
    EXPECT_EQ(model.rowCount(), 1026);
    EXPECT_EQ(model.columnCount(), 8);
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
    // 8189 blank words and the eight written; the checksum leaves the ID words out.
    EXPECT_EQ(window.SummaryText(),
              "Somme de contrôle : 0x88DF    Mots vierges : 8189    Mots non vierges : 8");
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
              "autre.hex — 3 des 9 mots du fichier diffèrent ; les autres mots du PIC sont vierges "
              "(1 mot du fichier hors de la mémoire affichée, non comparé)");
    EXPECT_TRUE(window.CanStepDifferences());
    EXPECT_TRUE(Styled(window, 0x0001, Qt::BackgroundRole));
    EXPECT_TRUE(Styled(window, 0x2007, Qt::BackgroundRole));
    EXPECT_FALSE(Styled(window, 0x0000, Qt::BackgroundRole));
    EXPECT_FALSE(Styled(window, 0x0002, Qt::BackgroundRole));
    EXPECT_EQ(Cell(window, 0x2007, Qt::ToolTipRole), "Adresse 0x2007 : 3F72\nFichier : 3F7A");
    EXPECT_EQ(Cell(window, 0x0800, Qt::ToolTipRole), "Adresse 0x0800 : 3FFF\nFichier : 1111");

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

TEST_F(PicMemoryWindowTest, IdenticalFileNamesTheOtherWordsAndARefusedFileKeepsTheLast) {
    // The two first words only: the six other words the PIC holds are named.
    const std::string same = PathOf("same.hex");
    std::ofstream(same) << FormatHexWords({kWritten[0], kWritten[1]});
    const std::string bad = PathOf("bad.hex");
    std::ofstream(bad) << ":0Z\n";

    PicMemoryWindow& window = ShowMemory();
    ui.files = {same, bad};
    window.OnCompare();
    const QString identical =
        "same.hex — Les 2 mots du fichier sont identiques ; 6 autres mots du PIC ne sont pas "
        "vierges";
    EXPECT_EQ(window.ComparisonText(), identical);
    EXPECT_TRUE(window.Model().Differences().empty());
    EXPECT_FALSE(window.CanStepDifferences());

    const size_t boxes = ui.boxes.size();
    window.OnCompare();
    ASSERT_EQ(ui.boxes.size(), boxes + 1);
    EXPECT_EQ(ui.boxes.back().caption, "Mémoire du PIC");
    EXPECT_EQ(window.ComparisonText(), identical);  // the last one stays
}

struct DescribeCase {
    const char* name;
    size_t fileWords, differing, otherNonBlank, outside;
    const char* text;
};

class PicMemoryDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(PicMemoryDescribeTest, SaysWhatWasCompared) {
    const DescribeCase& c = GetParam();
    EXPECT_EQ(DescribeComparison(c.fileWords, c.differing, c.otherNonBlank, c.outside), c.text);
}

const DescribeCase kDescribeCases[] = {
    {"AllIdenticalOthersNotBlank", 16, 0, 529, 0,
     "Les 16 mots du fichier sont identiques ; 529 autres mots du PIC ne sont pas vierges"},
    {"OneWordIdenticalOthersBlank", 1, 0, 0, 0,
     "Le mot du fichier est identique ; les autres mots du PIC sont vierges"},
    {"OneWordDiffersOneOtherNotBlank", 1, 1, 1, 0,
     "Le mot du fichier diffère ; 1 autre mot du PIC n'est pas vierge"},
    {"OneOfManyDiffers", 16, 1, 0, 0,
     "1 des 16 mots du fichier diffère ; les autres mots du PIC sont vierges"},
    {"SomeDiffer", 16, 5, 2, 0,
     "5 des 16 mots du fichier diffèrent ; 2 autres mots du PIC ne sont pas vierges"},
    {"AllDiffer", 16, 16, 0, 0,
     "Les 16 mots du fichier diffèrent ; les autres mots du PIC sont vierges"},
    {"WholeMemoryNamedLeavesNoOthers", 8197, 0, 0, 0, "Les 8197 mots du fichier sont identiques"},
    {"OneWordBeyondTheMemory", 4, 0, 0, 1,
     "Les 4 mots du fichier sont identiques ; les autres mots du PIC sont vierges (1 mot du "
     "fichier "
     "hors de la mémoire affichée, non comparé)"},
    {"NoWordInTheMemory", 0, 0, 3, 2,
     "Aucun mot du fichier n'est dans la mémoire affichée ; 3 autres mots du PIC ne sont pas "
     "vierges "
     "(2 mots du fichier hors de la mémoire affichée, non comparés)"},
};

INSTANTIATE_TEST_SUITE_P(Counts, PicMemoryDescribeTest, ::testing::ValuesIn(kDescribeCases),
                         [](const ::testing::TestParamInfo<DescribeCase>& info) {
                             return std::string(info.param.name);
                         });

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

TEST_F(PicMemoryWindowTest, EveryRowLabelTypedBackGoesToItsRow) {
    PicMemoryWindow& window = ShowMemory();
    const PicMemoryModel& model = window.Model();
    for (int row = model.rowCount() - 1; row >= 0; --row) {
        // The address, after the name of the ID and configuration rows.
        const QString label = model.headerData(row, Qt::Vertical).toString().split(' ').last();
        window.AddressField().clear();
        QTest::keyClicks(&window.AddressField(), label);
        window.OnGoToAddress();
        ASSERT_EQ(window.Grid().currentIndex().row(), row) << label.toStdString();
        ASSERT_EQ(window.Grid().currentIndex().column(), 0) << label.toStdString();
    }
    EXPECT_EQ(model.headerData(256, Qt::Vertical), "0x0800");
    EXPECT_EQ(model.headerData(1024, Qt::Vertical), "ID 0x2000");
    EXPECT_EQ(model.headerData(1025, Qt::Vertical), "Config 0x2007");
}

struct CopyCase {
    const char* name;
    std::vector<uint32_t> selected;
    const char* copied;
};

class PicMemoryCopyTest : public PicMemoryWindowTest,
                          public ::testing::WithParamInterface<CopyCase> {};

// A line for each run of adjacent selected words in a row, at its first word's
// address: each word's address is its line's plus its place.
TEST_P(PicMemoryCopyTest, CopiesEachWordUnderItsOwnAddress) {
    PicMemoryWindow& window = ShowMemory();
    QItemSelectionModel& selection = *window.Grid().selectionModel();
    selection.clearSelection();
    for (uint32_t address : GetParam().selected) {
        selection.select(window.Model().IndexOf(address), QItemSelectionModel::Select);
    }
    window.OnCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), GetParam().copied);
}

const CopyCase kCopyCases[] = {
    {"TwoApartInOneRow", {0x0000, 0x0002}, "0x0000 : 2805\n0x0002 : 3FFF\n"},
    {"AdjacentInOneRow", {0x0000, 0x0001, 0x0002}, "0x0000 : 2805 0123 3FFF\n"},
    {"RunOverTwoRows",
     {0x0006, 0x0007, 0x0008, 0x0009},
     "0x0006 : 3FFF 3FFF\n0x0008 : 3FFF 3FFF\n"},
    {"IdWordsAndConfigurationWord",
     {0x2007, 0x2000, 0x2001, 0x2002, 0x2003},
     "0x2000 : 0001 0002 0003 0004\n0x2007 : 3F72\n"},
    {"LastProgramWordAndAGap", {0x1FFF, 0x1FFD}, "0x1FFD : 3FFF\n0x1FFF : 0042\n"},
};

INSTANTIATE_TEST_SUITE_P(Selections, PicMemoryCopyTest, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PicMemoryWindowTest, CtrlClickSelectsTwoWordsAndTabLeavesTheGrid) {
    PicMemoryWindow& window = ShowMemory();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QTableView& grid = window.Grid();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(window.Model().IndexOf(0x0000)).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid.visualRect(window.Model().IndexOf(0x0002)).center());
    window.OnCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "0x0000 : 2805\n0x0002 : 3FFF\n");

    grid.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &grid);
    EXPECT_EQ(window.CurrentAddress(), 0x0002u);  // the grid's cell did not move
}

// Relative luminance contrast of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

struct PaletteCase {
    const char* name;
    QColor text, base;
};

class PicMemoryPaletteTest : public PicMemoryWindowTest,
                             public ::testing::WithParamInterface<PaletteCase> {
protected:
    void TearDown() override {
        QApplication::setPalette(saved);
        PicMemoryWindowTest::TearDown();
    }
    QPalette saved = QApplication::palette();
};

// A differing word reads well on its own colours, a blank one stays readable
// though dimmed, in a light and in a dark palette.
TEST_P(PicMemoryPaletteTest, WordsStayReadable) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, GetParam().text);
    palette.setColor(QPalette::Base, GetParam().base);
    QApplication::setPalette(palette);
    const std::string path = PathOf("differs.hex");
    std::ofstream(path) << FormatHexWords({{0x0000, 0x1234}, {0x0002, 0x0000}});
    PicMemoryWindow& window = ShowMemory();
    ui.files.push_back(path);
    window.OnCompare();

    auto colour = [&](uint32_t address, int role) {
        return window.Model().data(window.Model().IndexOf(address), role).value<QBrush>().color();
    };
    for (uint32_t differing : {0x0000u, 0x0002u}) {  // a written word and a blank one
        EXPECT_GE(
            Contrast(colour(differing, Qt::ForegroundRole), colour(differing, Qt::BackgroundRole)),
            7.0)
            << std::hex << differing;
    }
    const QColor dimmed = colour(0x0003, Qt::ForegroundRole);
    EXPECT_GE(Contrast(dimmed, GetParam().base), 3.0);
    EXPECT_LT(Contrast(dimmed, GetParam().base), Contrast(GetParam().text, GetParam().base));
}

const PaletteCase kPaletteCases[] = {
    {"Light", QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)},
    {"Dark", QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x1E, 0x1E)},
};

INSTANTIATE_TEST_SUITE_P(Palettes, PicMemoryPaletteTest, ::testing::ValuesIn(kPaletteCases),
                         [](const ::testing::TestParamInfo<PaletteCase>& info) {
                             return std::string(info.param.name);
                         });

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

enum class MainAction { Erase, EraseCancelled, Write, Save, Verify, ReadPic };

struct StaleCase {
    const char* name;
    MainAction action;
    bool picChangedElsewhere;  // a word changed on the board behind the window's back
    const char* notice;        // empty: the window still shows the PIC
};

class PicMemoryStaleTest : public PicMemoryWindowTest,
                           public ::testing::WithParamInterface<StaleCase> {};

// After the main window changed the PIC, or read words other than those shown,
// the window says so until F5 reads again, after the RESET prompt as the first
// read; an action that leaves the shown words true says nothing.
TEST_P(PicMemoryStaleTest, NoticeUntilReadAgain) {
    const StaleCase& c = GetParam();
    const std::string firmware = PathOf("firmware.hex");
    std::ofstream(firmware) << FormatHexWords(kWritten);
    PicMemoryWindow& window = ShowMemory();
    if (c.picChangedElsewhere) {
        board->memory.Write(0x0001, 0x0999);
    }
    switch (c.action) {
        case MainAction::Erase:
            dialog->OnErasePic();
            break;
        case MainAction::EraseCancelled:
            ui.answers.push_back(BoxAnswer::Cancel);
            dialog->OnErasePic();
            break;
        case MainAction::Write:
            ui.files.push_back(PathOf("firmware.hex"));
            dialog->OnWritePic();
            break;
        case MainAction::Save:
            ui.saveFiles.push_back(PathOf("copie.hex"));
            dialog->OnSavePic();
            break;
        case MainAction::Verify:
            ui.files.push_back(firmware);
            dialog->OnVerifyPic();
            break;
        case MainAction::ReadPic:
            dialog->m_addressEdit->SetValue(0);
            dialog->OnReadPic();
            break;
    }
    EXPECT_EQ(window.StaleNotice(), c.notice);

    const size_t boxes = ui.boxes.size();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_EQ(ui.boxes.size(), boxes + 1);
    EXPECT_EQ(ui.boxes.back().text, kResetPrompt);
    EXPECT_EQ(Log().back(), "Lecture 0000-2007");
    EXPECT_EQ(window.StaleNotice(), "");
    const uint16_t now = board->memory.Read(0x0001);
    EXPECT_EQ(Cell(window, 0x0001),
              QStringLiteral("%1").arg(now, 4, 16, QLatin1Char('0')).toUpper());
}

const StaleCase kStaleCases[] = {
    {"ErasePic", MainAction::Erase, false,
     "Contenu lu avant l'effacement du PIC : relire pour le mettre à jour"},
    {"ErasePicCancelled", MainAction::EraseCancelled, false, ""},
    {"WritePic", MainAction::Write, false,
     "Contenu lu avant la programmation du PIC : relire pour le mettre à jour"},
    {"SaveReadsTheSame", MainAction::Save, false, ""},
    {"SaveReadsOtherWords", MainAction::Save, true,
     "Contenu lu avant la sauvegarde du PIC, qui a lu d'autres mots : relire pour le mettre à "
     "jour"},
    {"VerifyReadsTheSame", MainAction::Verify, false, ""},
    {"VerifyReadsOtherWords", MainAction::Verify, true,
     "Contenu lu avant la vérification du PIC, qui a lu d'autres mots : relire pour le mettre à "
     "jour"},
    {"ReadPicReadsOtherWords", MainAction::ReadPic, true,
     "Contenu lu avant la lecture du PIC, qui a lu d'autres mots : relire pour le mettre à jour"},
};

INSTANTIATE_TEST_SUITE_P(MainWindowActions, PicMemoryStaleTest, ::testing::ValuesIn(kStaleCases),
                         [](const ::testing::TestParamInfo<StaleCase>& info) {
                             return std::string(info.param.name);
                         });

// The menu entry with the window open reads again into it, and the comparison
// runs again over the new words; the window goes with the main window.
TEST_F(PicMemoryWindowTest, MenuEntryReadsAgainIntoTheOpenWindow) {
    const std::string file = PathOf("file.hex");
    std::ofstream(file) << FormatHexWords({kWritten[0], kWritten[1]});
    PicMemoryWindow& window = ShowMemory();
    ui.files.push_back(file);
    window.OnCompare();
    EXPECT_FALSE(window.CanStepDifferences());

    board->memory.Write(0x0001, 0x0999);
    QPointer<PicMemoryWindow> same = &ShowMemory();
    EXPECT_EQ(same.data(), &window);
    EXPECT_EQ(Cell(window, 0x0001), "0999");
    EXPECT_EQ(
        window.ComparisonText(),
        "file.hex — 1 des 2 mots du fichier diffère ; 6 autres mots du PIC ne sont pas vierges");
    EXPECT_TRUE(window.CanStepDifferences());

    dialog.reset();
    EXPECT_TRUE(same.isNull());
}

// While the main window runs (modally, as the program runs it), the memory
// window takes the operator's clicks: it is not shut out by the main window.
TEST_F(PicMemoryWindowTest, TakesClicksWhileTheMainWindowRuns) {
    std::optional<uint32_t> clicked;
    QTimer::singleShot(0, [&] {
        PicMemoryWindow& window = ShowMemory();
        QTableView& grid = window.Grid();
        // Through the window system, where a window shut out by a modal one loses its clicks.
        const QPoint cell = grid.visualRect(window.Model().IndexOf(0x0003)).center();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          grid.viewport()->mapTo(&window, cell));
        clicked = window.CurrentAddress();
        dialog->done(0);
    });
    dialog->DoModal();
    EXPECT_EQ(clicked, 0x0003u);
}

// One image, one figure: tavlo-cli's write (which erases first), check, read -o
// and verify on the simulated board, and the memory window over the same PIC.
TEST_F(PicMemoryWindowTest, OneChecksumForTheFileThePicAndTavloCli) {
    const std::string firmware = TAVLO_SOURCE_DIR "/samples/demo.hex";
    const std::string store = PathOf("board.hex");
    std::string error;
    ASSERT_TRUE(sim::SaveSimulatedPic(store, board->memory, error)) << error;  // the old firmware

    const QRegularExpression checksum(QStringLiteral("checksum:? (0x[0-9A-F]{4})"));
    auto printed = [&](const QStringList& command) {
        QProcess cli;
        cli.start(QStringLiteral(TAVLO_CLI_PATH),
                  QStringList{QStringLiteral("--simulate=") + QString::fromStdString(store),
                              QStringLiteral("--yes")} +
                      command);
        EXPECT_TRUE(cli.waitForFinished(60000));
        const QString output =
            QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 0) << output.toStdString();
        const QRegularExpressionMatch match = checksum.match(output);
        EXPECT_TRUE(match.hasMatch()) << output.toStdString();
        return match.captured(1);
    };
    const QString hex = QString::fromStdString(firmware);
    const QString written = printed({QStringLiteral("write"), hex});
    EXPECT_EQ(printed({QStringLiteral("check"), hex}), written);
    EXPECT_EQ(printed({QStringLiteral("read"), QStringLiteral("-o"),
                       QString::fromStdString(PathOf("back.hex"))}),
              written);
    EXPECT_EQ(printed({QStringLiteral("verify"), hex}), written);

    ASSERT_TRUE(sim::LoadSimulatedPic(store, board->memory, error)) << error;
    PicMemoryWindow& window = ShowMemory();
    EXPECT_TRUE(window.SummaryText().startsWith(QStringLiteral("Somme de contrôle : ") + written))
        << window.SummaryText().toStdString() << " / " << written.toStdString();
}

// Under the notice the window claims nothing about the PIC it did not check: the
// comparison waits for the next read (also one asked for meanwhile), an erase
// stays named whatever reads follow, and a save says what it writes, before
// (Annuler the default) and after.
TEST_F(PicMemoryWindowTest, UnderTheNoticeNothingIsOverstated) {
    const std::string firmware = PathOf("firmware.hex");
    std::ofstream(firmware) << FormatHexWords(kWritten);
    PicMemoryWindow& window = ShowMemory();
    ui.files.push_back(firmware);
    window.OnCompare();
    ASSERT_EQ(window.ComparisonText(),
              "firmware.hex — Les 8 mots du fichier sont identiques ; les autres mots du PIC sont "
              "vierges");

    dialog->OnErasePic();
    const QString held = "firmware.hex — comparaison après la relecture du PIC (Relire, F5)";
    EXPECT_EQ(window.ComparisonText(), held);
    EXPECT_FALSE(window.CanStepDifferences());
    ui.files.push_back(firmware);
    window.OnCompare();
    EXPECT_EQ(window.ComparisonText(), held);
    EXPECT_TRUE(window.Model().Differences().empty());

    // A read after the erase finds other words: the erase stays the reason.
    dialog->m_addressEdit->SetValue(0);
    dialog->OnReadPic();
    const QString erased = "Contenu lu avant l'effacement du PIC : relire pour le mettre à jour";
    EXPECT_EQ(window.StaleNotice(), erased);

    const std::string question =
        "Le contenu affiché a été lu avant l'effacement du PIC. L'enregistrer quand même ?";
    ui.answers.push_back(BoxAnswer::Cancel);
    window.OnSave();
    EXPECT_EQ(ui.boxes.back().text, question);
    EXPECT_EQ(ui.boxes.back().buttons, BoxButtons::OkCancel);
    EXPECT_EQ(ui.boxes.back().defaultButton, BoxAnswer::Cancel);
    EXPECT_TRUE(ui.saveRequests.empty());
    EXPECT_EQ(Log().back(), "Sauvegarde annulée : aucun fichier écrit");

    ui.saveFiles.push_back(PathOf("avant.hex"));
    window.OnSave();
    EXPECT_TRUE(std::filesystem::exists(PathOf("avant.hex")));
    EXPECT_EQ(Log().back(), "Contenu lu avant l'effacement du PIC enregistré dans avant.hex");

    // Read again: the notice goes and the file is compared with the erased PIC.
    window.OnReread();
    EXPECT_EQ(window.StaleNotice(), "");
    EXPECT_EQ(window.ComparisonText(),
              "firmware.hex — Les 8 mots du fichier diffèrent ; les autres mots du PIC sont "
              "vierges");
}

struct PlaceCase {
    const char* name;
    QRect main;
    QPoint expected;
};

class PicMemoryPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// A 400 x 500 window on a 1280 x 1024 screen, beside a 500-wide main window.
TEST_P(PicMemoryPlaceTest, BesideTheMainWindowNotOverIt) {
    const QRect room(0, 0, 1280, 1024);
    EXPECT_EQ(PlaceBeside(GetParam().main, QSize(400, 500), room), GetParam().expected);
}

const PlaceCase kPlaceCases[] = {
    {"RightHasRoom", QRect(100, 50, 500, 460), QPoint(608, 50)},
    {"OnlyLeftHasRoom", QRect(700, 50, 500, 460), QPoint(292, 50)},
    {"NeitherAgainstTheWiderSide", QRect(300, 50, 700, 460), QPoint(0, 50)},
    {"LowMainKeptOnTheScreen", QRect(100, 900, 500, 100), QPoint(608, 524)},
};

INSTANTIATE_TEST_SUITE_P(Screens, PicMemoryPlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                             return std::string(info.param.name);
                         });

// Tab goes from "Adr :" to its own button; F1 opens the About box here too.
TEST_F(PicMemoryWindowTest, AddressFieldTabsToItsButtonAndF1OpensAbout) {
    PicMemoryWindow& window = ShowMemory();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    window.AddressField().setFocus();
    QTest::keyClick(&window.AddressField(), Qt::Key_Tab);
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Aller à l'adresse");

    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* about = QApplication::activeModalWidget()) {
            title = about->windowTitle();
            about->close();
        }
    });
    QTest::keyClick(&window.Grid(), Qt::Key_F1);
    EXPECT_EQ(title, "About");
}

// The difference F3 lands on is the current, selected cell: it keeps the
// difference's colour in a style that paints the selection over a cell's own.
TEST_F(PicMemoryWindowTest, CurrentDifferenceStaysMarkedUnderTheWindowsStyle) {
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    const std::string path = PathOf("differs.hex");
    std::ofstream(path) << FormatHexWords({{0x0009, 0x1234}});
    PicMemoryWindow& window = ShowMemory();
    window.Grid().setStyle(windows.get());
    ui.files.push_back(path);
    window.OnCompare();
    ASSERT_EQ(window.CurrentAddress(), 0x0009u);
    window.Grid().selectionModel()->select(window.Grid().currentIndex(),
                                           QItemSelectionModel::ClearAndSelect);

    const QRect cell = window.Grid().visualRect(window.Grid().currentIndex());
    const QImage image = window.Grid().viewport()->grab().toImage();
    const QColor inside = image.pixelColor(cell.left() + 4, cell.center().y());
    EXPECT_EQ(inside, QColor(0xFF, 0xC8, 0x8C)) << inside.name().toStdString();
    window.Grid().setStyle(nullptr);
}

}  // namespace
}  // namespace tavlo::test
