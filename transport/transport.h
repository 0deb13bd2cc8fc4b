#pragma once
// The one connection to the board: process-wide report buffers, capabilities and
// handles, discovery, and the send/receive/close primitives. Failed platform
// steps are told to the operator by ShowLastError; a failed transfer closes the
// board for the rest of the run and clears deviceAttached.

#include <cstdint>
#include <string>
#include <vector>

#include "base/board_ids.h"
#include "base/message_box.h"
#include "transport/hid_platform.h"

namespace tavlo {

inline constexpr int kReadTimeoutMs = 6000;
// How long a board just opened is listened to for a reply meant for an earlier
// run, before anything is sent: a board on USB hands over what waited in its
// endpoint within a few milliseconds of the open.
inline constexpr int kOpenSettleMs = 30;
inline constexpr unsigned kReportBufferSize = 256;
// The shortest report the board can talk with: the report id and one byte.
inline constexpr unsigned kMinReportLength = 2;

struct HidCaps {
    uint16_t InputReportByteLength = 0;   // report id byte included
    uint16_t OutputReportByteLength = 0;  // report id byte included
};

extern uint8_t OutputReport[kReportBufferSize];
extern uint8_t InputReport[kReportBufferSize];
extern HidCaps hidCaps;
extern bool deviceAttached;

// Wiring. Both must be installed before any other call; neither is owned.
void InstallPlatform(hid::Platform* platform);
void InstallMessageBoxService(MessageBoxService* boxes);
hid::Platform* InstalledPlatform();

// Back to the start-of-run state: buffers and capabilities zero, no handle open,
// deviceAttached false. Closes whatever is open on the installed platform.
void ResetTransport();

// Restricts discovery to one board: its device path (or, where the platform
// knows it, its serial number). Empty: the first board found, as the window does.
void SelectDevice(const std::string& pathOrSerial);
// How a selection names a board, for the discovery above and tavlo-cli's board
// list alike: by its device path in any spelling the installed platform knows
// (CanonicalDevicePath), or by the serial number it announces.
class DeviceSelection {
public:
    explicit DeviceSelection(const std::string& pathOrSerial);
    bool Empty() const { return m_text.empty(); }
    bool NamesPath(const std::string& path) const;
    bool NamesSerialNumber(const std::string& serialNumber) const;

private:
    std::string m_text;
    std::string m_canonicalPath;
};
// The reply time-out of ReceiveReport (kReadTimeoutMs unless changed).
void SetReadTimeoutMillis(int millis);
int ReadTimeoutMillis();

// Finds the first board among the present HID interfaces and opens it. True when
// a board was found and both its write and read handles are open; what the
// board sends in the first kOpenSettleMs is dropped (DroppedReports). Returns false
// at once, doing nothing, when called while another call is still in progress
// (its boxes run a message loop in which the timer fires).
//
// A board whose capabilities cannot be read, or whose reports are shorter than
// kMinReportLength or longer than the buffers, is closed again and passed over
// (the search goes on to the next interface); the operator is told once per run
// for each of these reasons. When the board's node may not be opened for lack
// of rights, the operator is told once per run what to do (PermissionHint),
// after the open's own box. A board whose node cannot be opened (no rights,
// held by another program, an I/O error) is not attached either: each such
// refusal is told once per run (one box of its own when another program holds
// the board) and the search goes on.
bool LocateDevice();
// The last LocateDevice matched a board whose write or read open the system
// refused for lack of rights.
bool LastOpenRefusedForPermission();

// Why the last LocateDevice found a board and did not attach it.
enum class AttachRefusal {
    None,
    CannotOpen,  // the node's open refused (`code`)
    InUse,       // another program holds the board
    Unreadable,  // its report lengths cannot be had (`code` when the system gave one)
    TooShort,    // reports too short to carry a command (hidCaps holds them)
    TooLong,     // reports longer than the buffers (hidCaps holds them)
};
struct AttachFailure {
    AttachRefusal refusal = AttachRefusal::None;
    int code = 0;
    std::string path;
};
const AttachFailure& LastAttachFailure();
void QueryCapabilities();
void OpenReadChannel();

// Sends OutputReportByteLength bytes of buffer, byte 0 set to 0 first, once
// every input report already waiting is dropped (DroppedReports). A report
// found waiting there ends the run instead (BoardGone, kUnaskedReportError of
// unasked_report.h): the replies taken before it may belong to other requests.
// The outcome is deviceAttached: false afterwards means the board is closed,
// and LastTransfer tells why.
void SendReport(uint8_t* buffer);
// Waits up to kReadTimeoutMs for one report into buffer (byte 0 set to 0 first).
// On a time-out or failure the board is closed and bytes 1 onward are untouched.
void ReceiveReport(uint8_t* buffer);
// Ends a run of exchanges whose replies are kept: listens kOpenSettleMs for a
// report that no request asked for. A reader that runs ahead of the board takes
// an extra reply for the next request's and every later one a request late,
// with nothing waiting before any send; the last request's own reply is then
// the one still coming. False when one came: the board is closed and the run's
// transfer recorded as BoardGone, kUnaskedReportError, as SendReport does.
// True, doing nothing, when the board is not open.
bool ConfirmNoReplyLeft();

// How the board's exchanges went.
enum class TransferEnd {
    Written,    // every report went out and every reply came
    Refused,    // the system refused a write; `code` is its error
    TimedOut,   // no reply within the reply time-out
    BoardGone,  // a read failed (the board went away; `code` is the error), or
                // there was no open handle to write to
    Stopped,    // a stop was asked while a reply was awaited (wait_stop.h)
};
struct TransferRecord {
    TransferEnd end = TransferEnd::Written;
    int code = 0;  // the platform's error code (ErrorText); 0 when it gave none
    bool operator==(const TransferRecord&) const = default;
};
// The reports the board sent that no request was waiting for, dropped since
// the board was attached: right after the open (kOpenSettleMs) and before each
// send. 0 with a healthy board.
int DroppedReports();

// What happened in the exchanges since the board was attached: Written, or the
// first step that failed (it closed the board; what follows finds it gone).
// Written again once LocateDevice attaches a board.
TransferRecord LastTransfer();
void CloseDevice();
// One exchange of OutputReport and InputReport when the board is attached. The
// flag is tested once, before the pair: a send that fails is still followed by
// its receive.
void ExchangeIfAttached();
// Shows label + the system's text for the last error, when that is not 0.
void ShowLastError(const char* label);

// One board present, as `list` shows it.
struct BoardListing {
    std::string path;
    std::string serialNumber;  // empty when the board announces none
    std::string productName;
    hid::ReportLengths lengths;
};
// Every board present now, in the platform's order, learnt through query handles
// alone (nothing is written or read, no box is shown, the attached board and the
// selection are left as they are). A board whose ids cannot be had is not one.
std::vector<BoardListing> ListBoards();

// The board's device path while one was matched, empty otherwise (for tests and
// the simulated jumper).
const char* AttachedDevicePath();

}  // namespace tavlo
