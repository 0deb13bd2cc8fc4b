// The Qt UI services: the progress window's texts, size and modality, the
// operator's "Annuler" reaching the caller, and the windows that own the
// choosers and the boxes that follow them.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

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

// The window manager draws the title in the window's width: a short progress
// line must not cut the title ("Cycle … coupe").
TEST(QtProgressWindowTest, WideEnoughForItsWholeTitle) {
    QtUiServices ui;
    ui.BeginProgress("Cycle de coupe", 5);
    ui.UpdateProgress(0, "Répétition 1 / 5");
    QProgressDialog* progress = OpenProgressWindow();
    ASSERT_NE(progress, nullptr);
    progress->show();
    const int title = QFontMetrics(progress->font()).horizontalAdvance("Cycle de coupe");
    EXPECT_GE(progress->width(), title + 3 * 40);
    ui.EndProgress();
}

// Runs `act` on the modal window once it is open (a chooser or a box runs its
// own loop), then closes that window.
void WhenModalOpens(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
            static_cast<QDialog*>(modal)->reject();
        }
    });
    timer->start();
}

// A box right after a chooser, when no window is active yet, comes up over the
// window that opened the chooser rather than in the middle of the screen.
TEST(QtChooserTest, TitledAndTheBoxAfterItOwnedByTheSameWindow) {
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QtUiServices ui;

    QString title;
    QWidget* chooserOwner = nullptr;
    WhenModalOpens([&](QWidget* chooser) {
        title = chooser->windowTitle();
        chooserOwner = chooser->parentWidget();
    });
    EXPECT_EQ(ui.ChooseOpenFile("Fichier hex", "*.hex", "Comparer avec un fichier HEX"),
              std::nullopt);
    EXPECT_EQ(title, "Comparer avec un fichier HEX");
    EXPECT_EQ(chooserOwner, &window);

    QApplication::setActiveWindow(nullptr);  // as the chooser leaves it
    QWidget* boxOwner = nullptr;
    WhenModalOpens([&](QWidget* box) { boxOwner = box->parentWidget(); });
    ui.ShowBox(
        {"Fichier HEX refusé.", "Vérification du PIC", BoxIcon::Exclamation, BoxButtons::Ok});
    EXPECT_EQ(boxOwner, &window);
}

}  // namespace
}  // namespace tavlo::test
