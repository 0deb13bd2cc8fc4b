#include "ops/machine_ops.h"

#include <algorithm>
#include <cstdio>

#include "base/log_line.h"
#include "base/stopwatch.h"
#include "machine/machine_reports.h"
#include "ops/transfer.h"
#include "transport/transport.h"

namespace tavlo::ops {

namespace {

// The ready wait's ends other than ready, as the window logs them.
constexpr const char* kCycleStopped = "Interface non disponible : cycle de coupe interrompu";
constexpr const char* kCycleBusy = "Interface occupée : cycle de coupe interrompu";

// A request and its reply, when the board is attached.
Result TimedExchange(uint8_t command) {
    PackRequest(OutputReport, command);
    Transfer transfer;
    transfer.Timed(ExchangeIfAttached);
    return transfer.Finish();
}

// Polls the status until the board reports ready (0), pacing the polls by its
// value. A closed board can give no status; a board that stays busy would hold
// the caller (and the window with it) for good. Either ends the wait, the closed
// board first; the bound counts the pauses asked for, not a clock.
Outcome WaitUntilReady(Host& host) {
    uint64_t pausedMillis = 0;
    for (;;) {
        if (!deviceAttached) {
            host.Log(kCycleStopped);
            return Outcome::TransferFailed;
        }
        if (pausedMillis >= kReadyWaitLimitMillis) {
            host.Log(kCycleBusy);
            return Outcome::Busy;
        }
        SendReport(OutputReport);
        ReceiveReport(InputReport);
        const uint8_t status = StatusValue(InputReport);
        char line[8];
        std::snprintf(line, sizeof line, "%d", static_cast<int>(static_cast<int8_t>(status)));
        host.Log(line);
        const uint32_t pause = ReadyWaitPauseMillis(status);
        host.Pause(pause);
        if (status == 0) {
            return Outcome::Done;
        }
        pausedMillis += pause;
    }
}

}  // namespace

bool ReportsFitMachine() {
    constexpr unsigned kMachineReportBytes = kStatusByte + kStatusBytes;
    return hidCaps.InputReportByteLength >= kMachineReportBytes &&
           hidCaps.OutputReportByteLength >= kMachineReportBytes;
}

Result Status(StatusBytes& bytes) {
    const Result result = TimedExchange(kStatusCommand);
    std::copy_n(InputReport + kStatusByte, bytes.size(), bytes.begin());
    return result;
}

Result Version(std::string& text) {
    const Result result = TimedExchange(kVersionCommand);
    text = VersionText(InputReport, hidCaps.InputReportByteLength);
    return result;
}

Result Motors(bool on) {
    PackMotorsCommand(OutputReport, on);
    Transfer transfer;
    // With the board closed, the send fails on its own.
    transfer.Timed([] { SendReport(OutputReport); });
    return transfer.Finish();
}

Result CutCycle(const CutParams& params, Host& host) {
    // Timed apart: the duration runs from the last repetition's cut command.
    Transfer transfer;
    Stopwatch stopwatch;
    bool started = false;
    Outcome ended = Outcome::Done;
    for (uint32_t repetition = 0; repetition < params.repeat; ++repetition) {
        if (repetition > 0 && !host.Progress(repetition, params.repeat)) {
            ended = Outcome::Cancelled;
            break;
        }
        PackRequest(OutputReport, kStatusCommand);
        PresetBusyStatus(InputReport);
        ended = WaitUntilReady(host);
        if (ended != Outcome::Done) {
            break;
        }

        const uint8_t forwardByte = static_cast<uint8_t>(params.motors);
        const uint8_t motorByte = params.back ? ReverseMotorByte(forwardByte) : forwardByte;
        PackCutCommand(OutputReport, params.steps);
        // Started anew at each cut command: the duration is the last repetition's.
        stopwatch.Start();
        started = true;
        SendReport(OutputReport);

        const uint32_t length = hidCaps.OutputReportByteLength;
        PackStepData(OutputReport, length, params.tempo, motorByte);
        // The board counts its step data from the step count the cut command carried
        // (its low byte); sending more would make it read step data as commands.
        const uint32_t reports = StepDataReports(static_cast<uint8_t>(params.steps), length);
        for (uint32_t n = 0; n < reports; ++n) {
            SendReport(OutputReport);
        }
    }
    if (started) {
        stopwatch.Stop();
    }

    // Failed also when the last repetition lost the board.
    Result result = transfer.Finish();
    // A cycle that never sent a cut took no time.
    result.micros = started ? stopwatch.elapsedMicros : 0;
    host.Log(FormatMicros(result.micros));
    if (result.Ok()) {
        result.outcome = ended;
    }
    return result;
}

}  // namespace tavlo::ops
