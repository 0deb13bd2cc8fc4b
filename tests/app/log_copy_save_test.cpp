// The log handed on: Ctrl+C copies the selected lines in order, and the save
// writes every line as plain UTF-8 text, asking before it replaces a file.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/dialog_fixture.h"

namespace tavlo::test {
namespace {

class LogCopySaveTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        for (const char* line :
             {"1 2 3 4 5 6 7 8", "Vérification annulée", "0100 : 3FFF 3FFF", "µs 4711"}) {
            dialog->AppendLog(line);
        }
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tavlo_log_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        DialogFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    void SelectRow(int row, QItemSelectionModel::SelectionFlags how) {
        dialog->m_logList->selectionModel()->select(dialog->m_logList->model()->index(row, 0), how);
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path dir;
};

TEST_F(LogCopySaveTest, CtrlCCopiesTheSelectedLinesInOrder) {
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    SelectRow(3, QItemSelectionModel::ClearAndSelect);
    SelectRow(1, QItemSelectionModel::Select);
    QTest::keyClick(dialog->m_logList, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Vérification annulée\nµs 4711\n"));

    // Nothing selected: the clipboard keeps what it had.
    dialog->ClearLogSelection();
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    QTest::keyClick(dialog->m_logList, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("avant"));
}

TEST_F(LogCopySaveTest, SaveWritesEveryLineAsUtf8AndAsksBeforeReplacing) {
    ui.saveFiles.push_back((dir / "journal").string());
    dialog->OnSaveLog();
#ifdef _WIN32
    const char* eol = "\r\n";  // a text file for a person on Windows
#else
    const char* eol = "\n";
#endif
    EXPECT_EQ(ReadFile(dir / "journal.txt"), std::string("1 2 3 4 5 6 7 8") + eol +
                                                 "Vérification annulée" + eol + "0100 : 3FFF 3FFF" +
                                                 eol + "µs 4711" + eol);
    EXPECT_EQ(Log().back(), "Journal enregistré dans journal.txt");
    EXPECT_TRUE(ui.boxes.empty());

    // The same name again: the question, and Cancel leaves the file as it was.
    ui.saveFiles.push_back((dir / "journal.txt").string());
    ui.answers.push_back(BoxAnswer::Cancel);
    dialog->OnSaveLog();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Enregistrer le journal");
    EXPECT_EQ(ReadFile(dir / "journal.txt"), std::string("1 2 3 4 5 6 7 8") + eol +
                                                 "Vérification annulée" + eol + "0100 : 3FFF 3FFF" +
                                                 eol + "µs 4711" + eol);

    // A folder that does not exist: the reason in a box, no file.
    ui.saveFiles.push_back((dir / "absent" / "journal.txt").string());
    dialog->OnSaveLog();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text.rfind("Impossible d'écrire le fichier ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
}

}  // namespace
}  // namespace tavlo::test
