// The dialog menu's PIC entries on the real dialog over a simulated board: the
// PIC saved to a HEX file, programmed back with Write PIC and verified; a changed
// word found and named; cancel; the jumper guard and Read PIC's RESET prompt; the
// state they leave for the next Read PIC.
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/pic_file_texts.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"
#include "resources/control_ids.h"
#include "support/dialog_fixture.h"
#include "support/temp_files.h"
#ifndef _WIN32
#include "support/write_targets.h"
#endif

namespace tavlo::test {
namespace {

constexpr int kReadPic = res::kIdReadPic;
constexpr int kWritePic = res::kIdWritePic;
constexpr int kAddress = res::kIdAddressEdit;

constexpr const char* kJumperBox = "box Jump QL3080";
constexpr const char* kReadResetBox = "box Lecture du PIC";
constexpr const char* kSaveCaption = "Sauvegarde du PIC";
constexpr const char* kVerifyCaption = "Vérification du PIC";
// A whole backup: program memory, the four ID words and the configuration word.
constexpr const char* kIdentical = "pic.hex — Les 8197 mots du fichier sont identiques";

// A word of the pattern the PIC is filled with: different at every address.
uint16_t PatternWord(uint32_t address) {
    return static_cast<uint16_t>((address * 7 + 0x155) & 0x3FFF);
}
constexpr uint32_t kKeptConfig[] = {0x2000, 0x2001, 0x2002, 0x2003, 0x2007};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PicFileCommandsTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ui.clock.step = 250;
        ui.onBox = [this](const BoxRequest& box) {
            boxMarks.emplace_back(sim.trace.size(), box.caption);
        };
        board->jumper = sim::Jumper::Programming;
        for (uint32_t address = 0; address < 0x2000; ++address) {
            board->memory.Write(address, PatternWord(address));
        }
        for (uint32_t address : kKeptConfig) {
            board->memory.Write(address, PatternWord(address));
        }
        // A parameterised test's name holds a '/': the folder is one level all the same.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = test::TempPath(name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        OpenDialog();
    }
    void TearDown() override {
        DialogFixture::TearDown();
        std::filesystem::remove_all(dir);
    }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    void Save(const std::string& chosen) {
        ui.saveFiles.push_back(chosen);
        dialog->OnSavePic();
    }
    void Verify(const std::string& path) {
        ui.files.push_back(path);
        dialog->OnVerifyPic();
    }
    void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    void Mark() {
        sim.ClearTrace();
        boxMarks.clear();
        ui.boxes.clear();
    }
    // Boxes and reads since the last Mark, in order: "box <caption>", "read <address>".
    std::vector<std::string> Timeline() const {
        std::vector<std::string> events;
        size_t box = 0;
        for (size_t i = 0; i <= sim.trace.size(); ++i) {
            while (box < boxMarks.size() && boxMarks[box].first == i) {
                events.push_back("box " + boxMarks[box++].second);
            }
            if (i < sim.trace.size() && sim.trace[i].direction == sim::WireEvent::Out) {
                const std::vector<uint8_t>& r = sim.trace[i].bytes;
                char text[16];
                std::snprintf(text, sizeof text, "read %04X", r[2] | r[3] << 8);
                events.push_back(r[1] == 0x72 ? text : "other");
            }
        }
        return events;
    }
    std::vector<std::string> Opening(size_t n) const {
        std::vector<std::string> events = Timeline();
        events.resize(std::min(n, events.size()));
        return events;
    }
    size_t Reads() const {
        size_t reads = 0;
        for (const auto& report : Written()) {
            reads += report[1] == 0x72;
        }
        return reads;
    }

    std::filesystem::path dir;
    std::vector<std::pair<size_t, std::string>> boxMarks;
};

// A backup is complete: it names every word a PIC can be programmed with, with
// the PIC's values, Write PIC takes it back unchanged onto an erased PIC, and a
// verify then finds the PIC identical.
TEST_F(PicFileCommandsTest, SaveThenWriteThenVerifyIsIdentical) {
    const std::string path = PathOf("pic.hex");
    Save(PathOf("pic"));  // the extension is added

    ASSERT_EQ(FilesInDir(), std::vector<std::string>{"pic.hex"});
    HexImage image;
    ASSERT_TRUE(LoadHexImage(path, image).Ok());
    const std::vector<HexWord> words = HexImageWords(image);
    ASSERT_EQ(words.size(), 0x2000u + 5);
    for (const HexWord& word : words) {
        ASSERT_EQ(word.value, PatternWord(word.address)) << word.address;
    }
    EXPECT_EQ(words[0x2000].address, 0x2000u);
    EXPECT_EQ(words.back().address, 0x2007u);
    EXPECT_EQ(Reads(), 3u + 0x2008 / 4);  // preamble, then the whole range once

    // One line per 256 words, then the file and the duration.
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 33u + 1);
    EXPECT_EQ(log[0], "Lecture 0000-00FF");
    EXPECT_EQ(log[31], "Lecture 1F00-1FFF");
    EXPECT_EQ(log[32], "Lecture 2000-2007");
    EXPECT_EQ(log[33].rfind("PIC sauvegardé dans pic.hex en ", 0), 0u) << log[33];
    EXPECT_EQ(log[33].substr(log[33].size() - 3), "µs");
    EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{kSaveCaption});
    EXPECT_EQ(ui.progressDone.back(), 0x2008u);
    EXPECT_EQ(ui.progressTexts.back(), "Lecture du PIC : 8200 / 8200 mots");
    EXPECT_FALSE(ui.progressOpen);

    board->memory.Erase();
    ui.files.push_back(path);
    Click(kWritePic);
    ASSERT_EQ(ui.boxes.back().text, "Programmation terminée avec succès");
    for (const HexWord& word : words) {
        ASSERT_EQ(board->memory.Read(word.address), word.value) << word.address;
    }

    Mark();
    Verify(path);
    ASSERT_EQ(ui.boxes.size(), 2u);  // the RESET prompt, then the result
    EXPECT_EQ(ui.boxes[1].text, kIdentical);
    EXPECT_EQ(ui.boxes[1].caption, kVerifyCaption);
    EXPECT_EQ(Log()[Log().size() - 2], kIdentical);  // then the duration
}

TEST_F(PicFileCommandsTest, VerifyCountsAndNamesTheChangedWords) {
    const std::string path = PathOf("pic.hex");
    Save(path);
    ASSERT_EQ(FilesInDir(), std::vector<std::string>{"pic.hex"});
    for (uint32_t address : {0x0005u, 0x0100u, 0x1FFFu, 0x2007u}) {
        board->memory.Write(address, 0x0ABC);
    }
    // Words that do not exist in the PIC are not in the file, so they cannot differ.
    board->memory.Write(0x2005, 0x1234);
    const size_t logBefore = Log().size();
    ui.boxes.clear();

    Verify(path);

    const std::string expected =
        "pic.hex — 4 des 8197 mots du fichier diffèrent\r\n\r\n"
        "Adresse 0x0005 : fichier 0178, PIC 0ABC\r\n"
        "Adresse 0x0100 : fichier 0855, PIC 0ABC\r\n"
        "Adresse 0x1FFF : fichier 214E, PIC 0ABC\r\n"
        "et 1 autre mot différent";
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, expected);
    EXPECT_EQ(ui.boxes[1].icon, BoxIcon::Exclamation);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), logBefore + 6);  // verdict, three words, one more, duration
    EXPECT_EQ(log[logBefore], "pic.hex — 4 des 8197 mots du fichier diffèrent");
    EXPECT_EQ(log[logBefore + 3].rfind("Adresse 0x1FFF : fichier ", 0), 0u);
}

// Cancel stops the read after the exchange in progress, says so in the log and
// leaves no file, also none half written, and an existing file as it was.
struct CancelCase {
    const char* name;
    bool fileBefore;
};
void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveCancelTest : public PicFileCommandsTest,
                       public ::testing::WithParamInterface<CancelCase> {};

TEST_P(SaveCancelTest, LeavesNoFile) {
    const std::string path = PathOf("pic.hex");
    if (GetParam().fileBefore) {
        WriteFile(path, "earlier");
    }
    ui.cancelAtUpdate = 100;
    Save(path);

    EXPECT_EQ(Reads(), 3u + 100);
    EXPECT_EQ(Log().back(), "Sauvegarde annulée : aucun fichier écrit");
    EXPECT_FALSE(ui.progressOpen);
    if (GetParam().fileBefore) {
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"pic.hex"});
        EXPECT_EQ(ReadText(path), "earlier");
    } else {
        EXPECT_TRUE(FilesInDir().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SaveCancelTest,
                         ::testing::Values(CancelCase{"NewFile", false},
                                           CancelCase{"ReplacedFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of that name is replaced only once the operator agreed; refusing sends nothing.
TEST_F(PicFileCommandsTest, AsksBeforeReplacingAFile) {
    const std::string path = PathOf("old.HEX");
    WriteFile(path, "earlier");
    dialog->EnsureProgrammingMode();
    Mark();
    ui.answers = {BoxAnswer::Cancel};
    Save(path);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Le fichier old.HEX existe déjà.\r\n\r\nVoulez-vous le remplacer ?");
    EXPECT_EQ(ui.boxes[0].caption, kSaveCaption);
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::OkCancel);
    EXPECT_TRUE(sim.trace.empty());
    EXPECT_EQ(ReadText(path), "earlier");

    Save(path);  // OK this time
    HexImage image;
    EXPECT_TRUE(LoadHexImage(path, image).Ok());
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"old.HEX"});
}

// The guard and Read PIC's RESET prompt come first, as for Read PIC at address
// 0; afterwards Read PIC finds the boot loader where the reads left it.
struct PromptCase {
    const char* name;
    bool verify;
    std::optional<QString> readFirst;    // a Read PIC at this address before
    const char* verifyFile;              // for verify: the file's words (none: a whole backup)
    std::vector<std::string> opening;    // the first boxes and reads
    std::vector<std::string> readAfter;  // a Read PIC at 0x0100 afterwards
};
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::string> kFresh = {kJumperBox,  "read 0000",   "read 0000",
                                         "read 0000", kReadResetBox, "read 0000"};
const std::vector<std::string> kAfterConfigRead = {kReadResetBox, "read 0000", "read 0000"};
const std::vector<std::string> kPromptAfterConfig = {kReadResetBox, "read 0000", "read 0100"};
const std::vector<std::string> kNoPrompt = {"read 0100"};

// Words 0-3 and nothing above program memory.
constexpr const char* kProgramOnly = ":0800000055015C0163016A0176\n:00000001FF\n";

class PicFilePromptTest : public PicFileCommandsTest,
                          public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PicFilePromptTest, AsReadPicAtAddressZero) {
    const PromptCase& c = GetParam();
    const std::string backup = PathOf("backup.hex");
    if (c.verify && !c.verifyFile) {
        Save(backup);
    }
    const std::string file = c.verifyFile ? PathOf("words.hex") : backup;
    if (c.verifyFile) {
        WriteFile(file, c.verifyFile);
    }
    if (c.verify || c.readFirst) {
        // Start again from a fresh dialog, in normal position.
        dialog.reset();
        ResetTransport();
        board->jumper = sim::Jumper::Programming;
        OpenDialog();
    }
    if (c.readFirst) {
        dialog->EnsureProgrammingMode();  // its reset of the field comes before the typing
        SetField(kAddress, *c.readFirst);
        Click(kReadPic);
    }
    Mark();
    if (c.verify) {
        Verify(file);
        const std::string verdict = ui.boxes.back().text;
        EXPECT_NE(verdict.find(" mots du fichier sont identiques"), std::string::npos) << verdict;
    } else {
        Save(PathOf("pic.hex"));
    }
    EXPECT_EQ(Opening(c.opening.size()), c.opening);
    EXPECT_FALSE(dialog->m_resetPromptPending);

    Mark();
    SetField(kAddress, "0x0100");
    Click(kReadPic);
    EXPECT_EQ(Timeline(), c.readAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PicFilePromptTest,
    ::testing::Values(
        PromptCase{"SaveFresh", false, std::nullopt, nullptr, kFresh, kPromptAfterConfig},
        PromptCase{"SaveAfterConfigRead", false, "0x2000", nullptr, kAfterConfigRead,
                   kPromptAfterConfig},
        PromptCase{"SaveAfterProgramRead",
                   false,
                   "0x0040",
                   nullptr,
                   {"read 0000", "read 0000", "read 0000", kReadResetBox, "read 0000"},
                   kPromptAfterConfig},
        PromptCase{"VerifyFresh", true, std::nullopt, nullptr, kFresh, kPromptAfterConfig},
        PromptCase{"VerifyAfterConfigRead", true, "0x2000", nullptr, kAfterConfigRead,
                   kPromptAfterConfig},
        PromptCase{"VerifyProgramWordsOnly", true, std::nullopt, kProgramOnly, kFresh, kNoPrompt}),
    [](const auto& info) { return std::string(info.param.name); });

// A file Write PIC would refuse is refused with the same reason, before anything
// is sent.
TEST_F(PicFileCommandsTest, VerifyRefusesAFileWritePicRefuses) {
    const struct {
        const char* name;
        const char* text;
        const char* box;
    } files[] = {
        {"WrongChecksum", ":0400000001020304F0\n:00000001FF\n",
         "Fichier HEX refusé.\r\n\r\nLigne 1 : somme de contrôle incorrecte."},
        // Nothing to compare: "verified" would say nothing of the PIC.
        {"NoWords", "; empty\n:00000001FF\n",
         "Fichier HEX refusé.\r\n\r\nLe fichier ne contient aucun mot pour le PIC."},
    };
    dialog->EnsureProgrammingMode();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = PathOf(std::string(file.name) + ".hex");
        WriteFile(path, file.text);
        ui.boxes.clear();
        Mark();
        const size_t logBefore = Log().size();
        Verify(path);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, file.box);
        EXPECT_EQ(ui.boxes[0].caption, kVerifyCaption);
        EXPECT_TRUE(sim.trace.empty());
        ASSERT_EQ(Log().size(), logBefore + 1);
        const std::string box = file.box;
        EXPECT_EQ(Log().back(), "Fichier HEX refusé : " + std::string(file.name) + ".hex — " +
                                    box.substr(box.find("\r\n\r\n") + 4));
    }
}

// A board that stops answering: no file, and the operator is told; nothing
// reported as a success.
TEST_F(PicFileCommandsTest, ReadFailureWritesNoFileAndSaysSo) {
    sim.Find("/dev/hidraw-board")->faults.silent = true;
    Save(PathOf("pic.hex"));
    EXPECT_TRUE(FilesInDir().empty());
    EXPECT_EQ(Log().back(), "Lecture du PIC interrompue : aucun fichier écrit");
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "La lecture du PIC a échoué : le fichier n'a pas été écrit.");

    const std::string path = PathOf("words.hex");
    WriteFile(path, kProgramOnly);
    Verify(path);
    EXPECT_EQ(ui.boxes.back().text, "La lecture du PIC a échoué : le PIC n'a pas pu être vérifié.");
    EXPECT_EQ(Log().back(), "Lecture du PIC interrompue : vérification impossible");
}

// A file that cannot be written under the chosen name: a box, and no file.
TEST_F(PicFileCommandsTest, UnwritableFolderWritesNothing) {
    Save(PathOf("missing/pic.hex"));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text.rfind(
                  "Impossible d'écrire le fichier " + PathOf("missing/pic.hex"), 0),
              0u);
    EXPECT_EQ(Log().back(), "Échec de l'écriture : aucun fichier écrit");
    EXPECT_TRUE(FilesInDir().empty());
}

#ifndef _WIN32  // the table is POSIX's targets: FIFOs, devices, links, modes
// The save writes through the same writer as tavlo-cli read -o, with the same
// rule for every kind of path.
class WindowSaveTarget : public PicFileCommandsTest,
                         public ::testing::WithParamInterface<WriteTarget> {};

TEST_P(WindowSaveTarget, KeepsWhatThePathNames) {
    const WriteTarget& target = GetParam();
    const std::string path = target.make(dir.string());
    if (WithHexExtension(path) != path) {
        GTEST_SKIP() << "the save would name another file: " << path;
    }
    const std::set<std::string> before = FolderEntries(dir.string());
    std::vector<uint16_t> words;
    for (uint32_t address = 0; address <= kPicConfigWordAddress; ++address) {
        words.push_back(board->memory.Read(address));
    }
    const std::string text = FormatHexWords(BackupWords(0, words));

    std::unique_ptr<FifoReader> reader;
    if (IsFifo(path)) {
        reader = std::make_unique<FifoReader>(path);
    }
    Save(path);
    const std::string fifoText = reader ? reader->Finish() : "";
    const bool saved = Log().back().rfind("PIC sauvegardé dans ", 0) == 0;
    CheckTargetFate(target, dir.string(), path, before, saved, text, fifoText);
    if (!saved) {
        EXPECT_EQ(Log().back(), "Échec de l'écriture : aucun fichier écrit");
        EXPECT_EQ(ui.boxes.back().caption, kSaveCaption);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, WindowSaveTarget, ::testing::ValuesIn(kWriteTargets),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tavlo::test
