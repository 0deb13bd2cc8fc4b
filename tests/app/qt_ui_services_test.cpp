// The progress window of the Qt UI services: its texts, its modality, and the
// operator's "Annuler" reaching the caller.
#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include "app/qt_ui_services.h"

namespace tavlo::test {
namespace {

QProgressDialog* OpenProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
            return progress;
        }
    }
    return nullptr;
}

TEST(QtProgressWindowTest, ModalWithAnnulerAndCancelReachesTheCaller) {
    QtUiServices ui;
    ui.BeginProgress("Sauvegarde du PIC", 8200);
    QProgressDialog* progress = OpenProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Sauvegarde du PIC");
    EXPECT_EQ(progress->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(progress->minimumDuration(), 1000);  // short work shows nothing
    EXPECT_EQ(progress->maximum(), 8200);
    const auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Annuler");

    ui.UpdateProgress(4, "Lecture du PIC : 4 / 8200 mots");
    EXPECT_EQ(progress->labelText(), "Lecture du PIC : 4 / 8200 mots");
    EXPECT_EQ(progress->value(), 4);
    EXPECT_FALSE(ui.ProgressCancelled());
    progress->cancel();
    EXPECT_TRUE(ui.ProgressCancelled());

    ui.EndProgress();
    EXPECT_EQ(OpenProgressWindow(), nullptr);
    EXPECT_FALSE(ui.ProgressCancelled());
}

}  // namespace
}  // namespace tavlo::test
