// Machine commands (jumper in normal position): status, version, motors and the
// cut cycle. The handlers gather the dialog's values, run the board operation
// and log what it gives back; the bytes on the wire are the operation's.
#include "app/progress_host.h"
#include "app/tavlo_dlg.h"
#include "base/log_line.h"
#include "machine/machine_reports.h"
#include "ops/machine_ops.h"

namespace tavlo {

// With the board closed the operations exchange nothing, and the lines show what
// the reply buffer still holds: the operator sees the command did not get through.
void CtavloDlg::OnStatus() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    ops::StatusBytes bytes{};
    const ops::Result result = ops::Status(bytes);
    AppendLog(FormatStatusBytes(bytes.data()));
    AppendLog(FormatMicros(result.micros));
}

void CtavloDlg::OnVersion() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    std::string text;
    const ops::Result result = ops::Version(text);
    AppendLog(text);
    AppendLog(FormatMicros(result.micros));
}

// Motor On and Motor Off use none of the fields, but save them as every command
// of the group does, so that a wrong field is told. They always go out: a stop
// held back until the operator corrects a field it does not use would leave the
// motors running. Motor Off writes its report before any field box; Motor On
// tells the field first, and starts the motors once the box is closed.
void CtavloDlg::OnMotorOn() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    UpdateData(true);
    AppendLog(FormatMicros(ops::Motors(true).micros));
}

void CtavloDlg::OnMotorOff() {
    if (!m_connected) {
        return;
    }
    EnsureNormalMode();
    AppendLog(FormatMicros(ops::Motors(false).micros));
    UpdateData(true);
}

// The cut buttons use the fields: one refused there ends the click after its
// box. The machine must not move once the operator has been told the input is
// wrong (a cut would run with a step count out of range, or a repeat count the
// operator never saw), and the jumper is not asked for either. The refused
// field keeps the focus, its text selected, for the correction.
void CtavloDlg::OnCutForward() {
    if (!m_connected || !UpdateData(true)) {
        return;
    }
    EnsureNormalMode();
    RunCutCycle(CutDirection::Forward);
}

// Cut Back saves the fields before it looks at the connection: a bad field shows
// its box even before the board was ever found.
void CtavloDlg::OnCutBack() {
    if (!UpdateData(true) || !m_connected) {
        return;
    }
    EnsureNormalMode();
    RunCutCycle(CutDirection::Back);
}

// The cycle logs its own lines (one per status poll, the end of a wait that
// cannot finish, the duration), so the outcome adds nothing for the window.
void CtavloDlg::RunCutCycle(CutDirection direction) {
    ops::CutParams params;
    params.steps = m_steps;
    params.tempo = m_tempo;
    params.motors = m_motors;
    params.repeat = m_cutRepeat;
    params.back = direction == CutDirection::Back;
    if (params.repeat > 1) {
        // Many repetitions can take minutes: show where the cycle is, and let the
        // operator stop it between two repetitions.
        ProgressHost host(
            *this, m_ui, "Cycle de coupe", params.repeat, [](uint64_t done, uint64_t total) {
                return "Répétition " + std::to_string(done + 1) + " / " + std::to_string(total);
            });
        host.cancelLine = "Cycle de coupe annulé";
        ops::CutCycle(params, host);
        return;
    }
    DialogHost host(*this);
    ops::CutCycle(params, host);
}

}  // namespace tavlo
