// The floor that the utility's start-up is set against: the smallest Qt Widgets
// program with a dialog (a label and a button), built and deployed as the
// utility is. It prints when the dialog is on screen, as startup_probe does,
// then quits.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "bench/shown_report.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("minimal"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Qt Widgets"), &dialog));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    QTimer::singleShot(0, &dialog, [&] {
        tavlo::bench::PrintShown(true);
        dialog.done(0);
    });
    dialog.exec();
    return 0;
}
