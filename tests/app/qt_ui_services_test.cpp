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
#include <vector>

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

// The progress window that follows a prompt, when no window is active yet, goes
// over the window the prompt came over (away from its buttons), not in the middle
// of the screen where its Annuler could sit over a button.
TEST(QtBoxTest, TheProgressAfterABoxOwnedByTheSameWindow) {
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QtUiServices ui;
    WhenModalOpens([](QWidget*) {});
    ui.ShowBox({"Jumper", "Jump QL3080", BoxIcon::Exclamation, BoxButtons::Ok});

    QApplication::setActiveWindow(nullptr);  // as the box leaves it
    ui.BeginProgress("Cycle de coupe", 10);
    const auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->parentWidget(), &window);
    ui.EndProgress();
}

// A box's caption is not cut by a short text: the box is as wide as its title.
TEST(QtBoxTest, WideEnoughForItsWholeCaption) {
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QtUiServices ui;
    int width = 0;
    int title = 0;
    WhenModalOpens([&](QWidget* box) {
        width = box->width();
        title = WidthForTitle(box->windowTitle(), box->font());
    });
    ui.ShowBox({"OK", "Vérification du PIC", BoxIcon::None, BoxButtons::Ok});
    EXPECT_GE(width, title);
}

// Enter presses the default button: OK unless the box asks for Annuler.
TEST(QtBoxTest, DefaultButtonAsAsked) {
    struct Case {
        const char* name;
        BoxButtons buttons;
        BoxAnswer asked;
        QMessageBox::StandardButton expected;
    };
    const Case cases[] = {
        {"OkBox", BoxButtons::Ok, BoxAnswer::Ok, QMessageBox::Ok},
        {"OkCancelBox", BoxButtons::OkCancel, BoxAnswer::Ok, QMessageBox::Ok},
        {"CancelAsked", BoxButtons::OkCancel, BoxAnswer::Cancel, QMessageBox::Cancel},
        {"CancelAskedWithoutCancel", BoxButtons::Ok, BoxAnswer::Cancel, QMessageBox::Ok},
    };
    QtUiServices ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox::StandardButton shown = QMessageBox::NoButton;
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown = box->standardButton(box->defaultButton());
        });
        ui.ShowBox({"Question", "Sauvegarde", BoxIcon::None, c.buttons, JumperMove::None, c.asked});
        EXPECT_EQ(shown, c.expected);
    }
}

struct PlaceCase {
    const char* name;
    std::vector<QRect> buttons;
    QPoint expected;
};

class ProgressPlaceTest : public testing::TestWithParam<PlaceCase> {};

// A 200 x 100 window over a 500 x 460 owner at (100, 100).
TEST_P(ProgressPlaceTest, OverItsOwnerButOverNoButton) {
    EXPECT_EQ(PlaceOverOwner(QRect(100, 100, 500, 460), QSize(200, 100), GetParam().buttons),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, ProgressPlaceTest,
    testing::Values(
        PlaceCase{"NoButtonCentred", {}, QPoint(249, 279)},
        PlaceCase{"ButtonInTheMiddleMovesItDown", {QRect(300, 300, 80, 24)}, QPoint(249, 335)},
        PlaceCase{"ButtonsEverywhereGoesBelow", {QRect(100, 100, 500, 460)}, QPoint(249, 568)}),
    [](const auto& info) { return std::string(info.param.name); });

// Under the main window's long work, "Annuler" sits over none of its buttons
// (centred, it was exactly over Write PIC).
TEST(QtProgressWindowTest, CoversNoButtonOfItsOwner) {
    QWidget window;
    window.resize(500, 460);
    auto* writePic = new QPushButton(QStringLiteral("Write PIC"), &window);
    writePic->setGeometry(300, 220, 90, 24);
    window.show();
    QApplication::setActiveWindow(&window);
    QtUiServices ui;
    ui.BeginProgress("Cycle de coupe", 5);
    QProgressDialog* progress = OpenProgressWindow();
    ASSERT_NE(progress, nullptr);
    const QRect button(writePic->mapToGlobal(QPoint(0, 0)), writePic->size());
    EXPECT_FALSE(progress->frameGeometry().intersects(button));
    EXPECT_FALSE(QRect(progress->pos(), progress->sizeHint()).intersects(button));
    ui.EndProgress();
}

}  // namespace
}  // namespace tavlo::test
