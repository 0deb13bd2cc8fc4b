// Machine commands (jumper in normal position): status, version, motors and the
// cut cycle. Every exchange is timed and logged.
#include <cstdio>

#include "base/log_line.h"
#include "base/stopwatch.h"
#include "app/tavlo_dlg.h"
#include "machine/machine_reports.h"
#include "transport/transport.h"

namespace tavlo {

namespace {
// Logged when the ready wait can get no status because the board is closed.
constexpr const char* kCycleStopped = "Interface non disponible : cycle de coupe interrompu";

// A request and its reply, when the board is attached; the duration in microseconds.
int64_t TimedExchange() {
    Stopwatch stopwatch;
    stopwatch.Start();
    ExchangeIfAttached();
    stopwatch.Stop();
    return stopwatch.elapsedMicros;
}
}  // namespace

void CtavloDlg::OnStatus() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    OutputReport[1] = kStatusCommand;
    const int64_t micros = TimedExchange();
    AppendLog(FormatStatusBytes(InputReport + 1));
    AppendLog(FormatMicros(micros));
}

void CtavloDlg::OnVersion() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    OutputReport[1] = kVersionCommand;
    const int64_t micros = TimedExchange();
    AppendLog(VersionText(InputReport, hidCaps.InputReportByteLength));
    AppendLog(FormatMicros(micros));
}

namespace {
void SendMotors(CtavloDlg& dialog, uint8_t state) {
    OutputReport[1] = kMotorsCommand;
    OutputReport[2] = state;
    Stopwatch stopwatch;
    stopwatch.Start();
    SendReport(OutputReport);  // with the board closed, the send fails on its own
    stopwatch.Stop();
    dialog.AppendLog(FormatMicros(stopwatch.elapsedMicros));
}
}  // namespace

void CtavloDlg::OnMotorOn() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    UpdateData(true);  // the motor command goes out whatever the fields hold
    SendMotors(*this, 1);
}

void CtavloDlg::OnMotorOff() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    UpdateData(true);
    SendMotors(*this, 0);
}

void CtavloDlg::OnCutForward() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    UpdateData(true);  // the cycle runs with whatever the transfer left
    RunCutCycle(CutDirection::Forward);
}

void CtavloDlg::OnCutBack() {
    UpdateData(true);
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    RunCutCycle(CutDirection::Back);
}

void CtavloDlg::RunCutCycle(CutDirection direction) {
    Stopwatch stopwatch;
    bool started = false;
    bool stopped = false;
    for (uint32_t repetition = 0; repetition < m_cutRepeat && !stopped; ++repetition) {
        OutputReport[1] = kStatusCommand;
        InputReport[1] = 1;
        // Wait until the board reports ready (status 0), pacing the polls by its value.
        for (;;) {
            if (!deviceAttached) {
                // The board is closed: no status can come, and waiting would freeze the window.
                AppendLog(kCycleStopped);
                stopped = true;
                break;
            }
            SendReport(OutputReport);
            ReceiveReport(InputReport);
            const uint8_t status = InputReport[1];
            char line[8];
            std::snprintf(line, sizeof line, "%d", static_cast<int>(static_cast<int8_t>(status)));
            AppendLog(line);
            m_ui.SleepMillis(ReadyWaitPauseMillis(status));
            if (status == 0) {
                break;
            }
        }
        if (stopped) {
            break;
        }

        const uint8_t forwardByte = static_cast<uint8_t>(m_motors);
        const uint8_t motorByte =
            direction == CutDirection::Forward ? forwardByte : ReverseMotorByte(forwardByte);
        OutputReport[1] = kCutCommand;
        OutputReport[2] = static_cast<uint8_t>(m_steps);
        stopwatch.Start();
        started = true;
        SendReport(OutputReport);

        const uint32_t length = hidCaps.OutputReportByteLength;
        for (uint32_t i = 1; i < length; ++i) {
            OutputReport[i] = (i % 2) ? static_cast<uint8_t>(m_tempo) : motorByte;
        }
        // The board counts its step data from the step count the cut command carried
        // (its low byte); sending more would make it read step data as commands.
        const uint32_t reports = StepDataReports(static_cast<uint8_t>(m_steps), length);
        for (uint32_t n = 0; n < reports; ++n) {
            SendReport(OutputReport);
        }
    }
    if (started) {
        stopwatch.Stop();
    }
    // A cycle that never sent a cut took no time.
    AppendLog(FormatMicros(started ? stopwatch.elapsedMicros : 0));
}

}  // namespace tavlo
