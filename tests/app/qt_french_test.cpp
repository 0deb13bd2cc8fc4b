// The toolkit's own parts in French once its translation is installed, as the
// window does at start: the buttons of the dialog's questions and the file
// chooser's controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <string>
#include <vector>

#include "app/qt_ui_services.h"
#include "app/start/qt_french.h"
#include "app/tavlo_dlg.h"
#include "base/stopwatch.h"
#include "resources/control_ids.h"
#include "sim/simulated_platform.h"
#include "transport/transport.h"

namespace tavlo::test {
namespace {

// The translator goes on the application object, which outlives a test, so each test installs it
// and takes it out again. Left in place, it would keep changing the standard texts for whatever
// runs next.
class QtFrenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        translator = InstallQtFrenchTranslation(*qApp);
        // A fatal failure here skips the test body, yet TearDown still runs: with a null
        // translator, removeTranslator just returns false and delete does nothing.
        ASSERT_NE(translator, nullptr) << "qtbase_fr.qm not found";
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QTranslator* translator = nullptr;
};

// A real box as the operator sees it.
struct SeenBox {
    std::string text;
    std::vector<std::string> buttons;
};

TEST_F(QtFrenchTest, EraseConfirmationAsksWithOkAndAnnuler) {
    sim::SimulatedPlatform sim;
    InstallPlatform(&sim);
    ResetTransport();
    ResetStopwatchFrequency();
    sim.AddBoard("/dev/hidraw-board", 65, 65);
    QtUiServices ui;
    InstallMessageBoxService(&ui);
    {
        // The inner block destroys the dialog while the box service, the transport and the
        // platform are still installed; these are reset only after it.
        CtavloDlg dialog(ui);
        dialog.OnInitDialog();

        // The operator answers each box as it opens: OK to the jumper prompt,
        // the cancel button to the erase confirmation.
        std::vector<SeenBox> seen;
        // Each box runs its own event loop inside click(), which returns only once the boxes are
        // answered. The timer fires in that loop, so it can press a button while the test itself
        // is waiting.
        QTimer operatorHand;
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            SeenBox s{box->text().toStdString(), {}};
            for (QAbstractButton* button : box->buttons()) {
                s.buttons.push_back(button->text().toStdString());
            }
            seen.push_back(s);
            // button() gives null for a button the box lacks, so the jumper prompt, with OK alone,
            // falls through to OK.
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            (cancel ? cancel : box->button(QMessageBox::Ok))->click();
        });
        operatorHand.start(5);
        sim.ClearTrace();
        static_cast<QPushButton*>(dialog.Control(res::kIdErasePic))->click();
        operatorHand.stop();

        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].text, "Mettez le cavalier en position programmation");
        EXPECT_EQ(seen[0].buttons, std::vector<std::string>{"OK"});
        // rfind from position 0 can match only at the start, so this checks the opening words and
        // leaves the rest of the text free.
        EXPECT_EQ(seen[1].text.rfind("ATTENTION, le PIC va être effacé", 0), 0u);
        EXPECT_EQ(seen[1].buttons, (std::vector<std::string>{"OK", "Annuler"}));
        // Other reports may go out, so only the erase command in byte 1 is ruled out.
        for (const auto& report : sim.Written()) {
            EXPECT_NE(report.at(1), 0x77) << "erase sent after Annuler";
        }
    }
    InstallMessageBoxService(nullptr);
    ResetTransport();
    InstallPlatform(nullptr);
}

TEST_F(QtFrenchTest, FileChooserSpeaksFrench) {
    QFileDialog chooser(nullptr, QString(), QString(), QStringLiteral("Fichier hex (*.hex)"));
    // A native chooser has no Qt labels or buttons to look up; with this option Qt builds its own
    // widgets, readable without showing the window.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    std::vector<std::string> labels;
    for (const QLabel* label : chooser.findChildren<QLabel*>()) {
        labels.push_back(label->text().toStdString());
    }
    std::vector<std::string> buttons;
    for (const QAbstractButton* button : chooser.findChild<QDialogButtonBox*>()->buttons()) {
        buttons.push_back(button->text().toStdString());
    }
    // The chooser may hold further labels, but its buttons must be exactly these two, in either
    // order. The & marks the shortcut letter and is part of the text.
    EXPECT_THAT(labels, ::testing::IsSupersetOf(
                            {"Voir dans :", "&Nom de fichier :", "Fichiers de type :"}));
    EXPECT_THAT(buttons, ::testing::UnorderedElementsAre("&Enregistrer", "Annuler"));
}

}  // namespace
}  // namespace tavlo::test
