#pragma once
// The real main dialog on the offscreen platform, over a fresh simulated platform,
// box recorder and fake clock. SetUp adds one board (65/65) unless a test clears
// `addBoard` in its constructor; OpenDialog runs the start-up.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "app/log_view.h"
#include "app/tavlo_dlg.h"
#include "base/stopwatch.h"
#include "hexedit/hex_edit.h"
#include "sim/simulated_platform.h"
#include "support/recording_ui.h"
#include "transport/transport.h"

namespace tavlo::test {

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatform(&sim);
        InstallMessageBoxService(&ui);
        ResetTransport();
        ResetStopwatchFrequency();
        if (addBoard) {
            board = sim.AddBoard("/dev/hidraw-board", inputLength, outputLength).board.get();
        }
    }
    void TearDown() override {
        dialog.reset();
        ResetTransport();
        InstallStopwatchClock(nullptr);
        InstallMessageBoxService(nullptr);
        InstallPlatform(nullptr);
    }

    // Makes the dialog and runs its start-up (the board is searched for there).
    CtavloDlg& OpenDialog() {
        dialog = std::make_unique<CtavloDlg>(ui);
        dialog->OnInitDialog();
        return *dialog;
    }

    void Click(int id) { static_cast<QPushButton*>(dialog->Control(id))->click(); }
    void SetField(int id, const QString& text) {
        static_cast<QLineEdit*>(dialog->Control(id))->setText(text);
    }
    QString Field(int id) const { return static_cast<QLineEdit*>(dialog->Control(id))->text(); }

    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        for (int i = 0; i < dialog->m_logList->count(); ++i) {
            lines.push_back(dialog->m_logList->Line(i).toStdString());
        }
        return lines;
    }
    // Reports written to the board since the last ClearTrace.
    std::vector<std::vector<uint8_t>> Written() const { return sim.Written(); }

    // Set in a derived constructor to change the board before SetUp.
    bool addBoard = true;
    uint16_t inputLength = 65;
    uint16_t outputLength = 65;

    sim::SimulatedPlatform sim;
    sim::Board* board = nullptr;
    RecordingUi ui;
    std::unique_ptr<CtavloDlg> dialog;
};

}  // namespace tavlo::test
