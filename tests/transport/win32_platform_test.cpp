// The Win32 HID backend's logic against a fake of the Windows calls: what it
// asks of the system, and what it makes of the answers.

#include "transport/win32/win32_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/utf16.h"
#include "cli/cli_text.h"
#include "support/recording_ui.h"
#include "transport/transport.h"

namespace tavlo::hid::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Open handles store an index into the fake's device list, so a test may edit an entry in place
// but must not reorder or remove entries while handles are open.
struct FakeDevice {
    std::u16string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // Input length first, then output, both counting the report id byte: the board's {65, 33} is
    // listed as input 65 and output 33.
    HidCapsLengths caps{65, 65};
    std::u16string serial;  // empty: the device has none (the call fails)
    std::u16string product;
    uint32_t writeOpenError = 0;  // refuses an open for writing with this code
};

// How the next read or write goes.
// Stopped: a stop is asked while the read is awaited; a write waits on.
enum class Io { Done, CompletesLater, NeverCompletes, Refused, WaitFails, Stopped };
// A plan is not used up: it governs each later read or write until the test assigns another. The
// constructor is not explicit, so tests can assign a bare brace list such as {Io::Done, {}, 10}.
struct Plan {
    Plan(Io how = Io::Done, std::vector<uint8_t> bytes = {}, uint32_t written = ~0u,
         uint32_t code = 0)
        : io(how), data(std::move(bytes)), count(written), error(code) {}

    Io io;
    std::vector<uint8_t> data;  // what a read delivers
    // Read by StartWrite alone. A read's size comes from data, so the 0 given in some read cases
    // has no effect.
    uint32_t count;             // what a write reports written (~0: all)
    uint32_t error;             // of a refusal or a failed wait
};

// Imitates overlapped I/O with one operation per handle. StartRead or StartWrite stores the plan
// through Start. If it is left pending, WaitForIo marks it completed or CancelIo marks it
// cancelled, and FinishIo clears the pending flag and hands over the bytes. As with GetLastError,
// m_error is overwritten by nearly every call, so the backend must save a code before it makes the
// next one.
class FakeHidApi : public HidApi {
public:
    std::vector<FakeDevice> devices;
    Plan read;
    Plan write;
    // Reads deliver `read` only as replies to the writes (else every read does).
    bool answersWrites = false;
    // Number of writes already matched with a reply. It is compared with written.size(), so
    // clearing one without resetting the other would upset the pairing.
    size_t answered = 0;
    // What was asked.
    std::vector<uint32_t> readLengths;
    // Bytes are copied when the write starts, so refused, partial and cancelled writes are
    // recorded too.
    std::vector<std::vector<uint8_t>> written;
    std::vector<OpenKind> opens;
    int cancels = 0;
    size_t* closed = nullptr;  // counts CloseHandle calls; outlives the fake

    // Looks at open handles only: closing one erases its entry, and a pending operation on it
    // would no longer be seen here.
    bool AnyPending() const {
        return std::any_of(m_handles.begin(), m_handles.end(),
                           [](const auto& entry) { return entry.second.pending; });
    }
    size_t OpenCount() const { return m_handles.size(); }

    bool EnumerateHidInterfaces(std::vector<std::u16string>& paths) override {
        paths.clear();
        for (const FakeDevice& device : devices) {
            paths.push_back(device.path);
        }
        return Ok();
    }
    NativeHandle OpenDevice(const std::u16string& path, OpenKind kind) override {
        // Recorded before the outcome is known, so refused opens count as well.
        opens.push_back(kind);
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].path != path) {
                continue;
            }
            if (kind == OpenKind::Write && devices[i].writeOpenError != 0) {
                m_error = devices[i].writeOpenError;
                return kInvalidNative;
            }
            // Numbers rise and are not reused, so a stale handle cannot match a device opened
            // later.
            const NativeHandle native = m_next++;
            m_handles[native].device = i;
            m_error = 0;
            return native;
        }
        m_error = kErrorFileNotFound;
        return kInvalidNative;
    }
    bool CloseHandle(NativeHandle native) override {
        // Counted before the handle is checked, so a second close reaching this call would show in
        // the total. The pointer must be set before the first close.
        ++*closed;
        return m_handles.erase(native) == 1 ? Ok() : Fail(kErrorInvalidHandle);
    }
    bool GetAttributes(NativeHandle native, uint16_t& vendorId, uint16_t& productId) override {
        // Device looks the handle up with at(), so a query on a closed or unknown handle throws
        // instead of returning an error.
        const FakeDevice& device = Device(native);
        vendorId = device.vendorId;
        productId = device.productId;
        return Ok();
    }
    LengthsResult GetCaps(NativeHandle native, HidCapsLengths& caps) override {
        caps = Device(native).caps;
        Ok();
        return LengthsResult::Read;
    }
    bool GetSerialNumberString(NativeHandle native, std::u16string& text) override {
        text = Device(native).serial;
        return text.empty() ? Fail(kErrorInvalidParameter) : Ok();
    }
    bool GetProductString(NativeHandle native, std::u16string& text) override {
        text = Device(native).product;
        return Ok();
    }
    IoStart StartRead(NativeHandle native, uint8_t* buffer, uint32_t length,
                      uint32_t& transferred) override {
        readLengths.push_back(length);
        // With no write yet, answered and written.size() are both 0 and the read stays unanswered.
        // After one write, 0 differs from 1, so the next read gets the planned reply and answered
        // becomes 1. A further read waits in vain again.
        if (answersWrites) {
            // A report only for each write not answered yet, as a board replies.
            if (answered == written.size()) {
                return Start(native, Plan{Io::NeverCompletes}, buffer, length, transferred);
            }
            ++answered;
        }
        return Start(native, read, buffer, length, transferred);
    }
    IoStart StartWrite(NativeHandle native, const uint8_t* data, uint32_t length,
                       uint32_t& transferred) override {
        written.emplace_back(data, data + length);
        Plan plan = write;
        // For a write, data stands for the bytes reported as taken: a count of 10 on a 33-byte
        // report leaves 10 bytes here, and 10 is what the backend is told. A count other than ~0
        // must not exceed length, since the range is cut from the caller's buffer.
        plan.data.assign(data, data + (write.count == ~0u ? length : write.count));
        return Start(native, plan, nullptr, 0, transferred);
    }
    // The time limit is ignored and the outcome comes at once, so tests can pass 6000 without
    // waiting.
    WaitOutcome WaitForIo(NativeHandle native, uint32_t, bool stoppable) override {
        Pending& op = m_handles.at(native);
        // A wait that is not stoppable falls through to normal completion. This is how the write
        // case shows that the backend does not let a stop interrupt a write.
        if (op.plan.io == Io::Stopped && stoppable) {
            m_error = kErrorOperationAborted;
            return WaitOutcome::Stopped;
        }
        if (op.plan.io == Io::WaitFails) {
            m_error = op.plan.error;
            return WaitOutcome::Failed;
        }
        if (op.plan.io == Io::NeverCompletes) {
            m_error = kErrorTimeout;
            return WaitOutcome::Timeout;
        }
        // Only marks completion. The bytes reach the caller's buffer in FinishIo, so a backend
        // that skips that call gets no data.
        op.completed = true;
        m_error = 0;
        return WaitOutcome::Signalled;
    }
    bool CancelIo(NativeHandle native) override {
        ++cancels;
        // Cancelling is only a request, as on Windows: the operation stays pending until FinishIo
        // collects it, and the buffer must stay valid until then.
        m_handles.at(native).cancelled = true;
        return Ok();
    }
    bool FinishIo(NativeHandle native, uint32_t& transferred) override {
        Pending& op = m_handles.at(native);
        op.pending = false;
        if (!op.completed) {
            // Finishing without a completed wait fails, with one code after a cancel and another
            // if no cancel was asked. This and CancelIo both replace m_error, so a test that
            // expects kErrorTimeout also checks that the backend kept the code of the wait.
            return Fail(op.cancelled ? kErrorOperationAborted : kErrorGenFailure);
        }
        transferred = Deliver(op.plan, op.buffer, op.length);
        return Ok();
    }
    uint32_t LastError() const override { return m_error; }
    // The texts end in a line break, as Windows messages do, so callers that trim it can be told
    // from those that keep it. Codes not listed give an empty text.
    std::u16string SystemMessage(uint32_t code) const override {
        if (code == kErrorAccessDenied) {
            return u"Accès refusé.\r\n";
        }
        if (code == kErrorInvalidFunction) {
            return u"Fonction incorrecte.\r\n";
        }
        if (code == kErrorSharingViolation) {
            return u"Le processus ne peut pas accéder au fichier car ce fichier est utilisé par "
                   u"un autre processus.\r\n";
        }
        return code == kErrorGenFailure ? u"A device attached to the system is not functioning.\r\n"
                                        : u"";
    }

private:
    // Lives as long as the handle is open. The device index is fixed at opening, and the other
    // fields belong to the latest operation.
    struct Pending {
        size_t device = 0;
        bool pending = false;
        bool completed = false;
        bool cancelled = false;
        Plan plan;
        uint8_t* buffer = nullptr;
        uint32_t length = 0;
    };

    const FakeDevice& Device(NativeHandle native) { return devices[m_handles.at(native).device]; }
    bool Ok() {
        m_error = 0;
        return true;
    }
    bool Fail(uint32_t code) {
        m_error = code;
        return false;
    }
    // A read copies at most length bytes and reports that number, so a 4-byte plan against a
    // 65-byte request gives 4. A write passes no buffer, so nothing is copied and the size of data
    // is the number taken.
    static uint32_t Deliver(const Plan& plan, uint8_t* buffer, uint32_t length) {
        const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(plan.data.size()), length);
        if (buffer != nullptr && count > 0) {
            std::memcpy(buffer, plan.data.data(), count);
        }
        return buffer != nullptr ? count : static_cast<uint32_t>(plan.data.size());
    }
    IoStart Start(NativeHandle native, const Plan& plan, uint8_t* buffer, uint32_t length,
                  uint32_t& transferred) {
        Pending& op = m_handles.at(native);
        // Starting from a fresh record drops the completed and cancelled flags of the handle's
        // previous operation. Only the device index is carried over, or the handle would point at
        // the first device.
        Pending fresh;
        fresh.device = op.device;
        fresh.plan = plan;
        fresh.buffer = buffer;
        fresh.length = length;
        op = fresh;
        // A refused start leaves nothing pending, so the backend has nothing to wait for, cancel
        // or finish.
        if (plan.io == Io::Refused) {
            m_error = plan.error;
            return IoStart::Failed;
        }
        if (plan.io == Io::Done) {
            transferred = Deliver(plan, buffer, length);
            m_error = 0;
            return IoStart::Done;
        }
        // op refers to the map entry, so the flag is set on the stored record. The transferred
        // count is left alone until FinishIo.
        op.pending = true;
        m_error = 997;  // ERROR_IO_PENDING
        return IoStart::Pending;
    }

    std::map<NativeHandle, Pending> m_handles;
    NativeHandle m_next = 0x100;
    uint32_t m_error = 0;
};

const std::u16string kBoardPath =
    u"\\\\?\\hid#vid_03eb&pid_201d#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

class Win32PlatformTest : public ::testing::Test {
protected:
    Win32PlatformTest() {
        auto owned = std::make_unique<FakeHidApi>();
        // The platform takes ownership of the fake, so this pointer is kept for the tests to reach
        // it and dangles once the platform is destroyed.
        api = owned.get();
        api->closed = &closed;
        // The second device shares the board's vendor id and differs in its product id, so
        // matching on the vendor alone would list two boards. Tests reach the board as devices[2],
        // so its position matters.
        api->devices = {
            {u"\\\\?\\hid#vid_046d&pid_c077#mouse", 0x046D, 0xC077, {5, 0}, u"", u"Mouse"},
            {u"\\\\?\\hid#vid_03eb&pid_2042#other", 0x03EB, 0x2042, {65, 65}, u"X1", u"Other"},
            {kBoardPath, 0x03EB, 0x201D, {65, 33}, u"KT-\u00e9\u20ac", u"KOTAR interface"},
        };
        platform = std::make_unique<Win32Platform>(std::move(owned));
    }

    Handle OpenBoard(Access access) { return platform->Open(kBoardUtf8, access); }

    // The platform takes UTF-8 paths while the fake compares UTF-16, so every open through this
    // string also exercises the conversion back.
    const std::string kBoardUtf8 = tavlo::Utf16ToUtf8(kBoardPath);

    // Declared before platform and so destroyed after it: handles closed by the platform's
    // destructor still have a counter to increment.
    size_t closed = 0;
    FakeHidApi* api = nullptr;
    std::unique_ptr<Win32Platform> platform;
};

// Through the transport: only the board is listed, with the lengths of its
// capabilities and its strings turned into UTF-8, from query handles alone, all
// closed again.
TEST_F(Win32PlatformTest, ListingFindsTheBoardByItsIdsAlone) {
    tavlo::InstallPlatform(platform.get());
    const std::vector<tavlo::BoardListing> boards = tavlo::ListBoards();
    // Uninstalled before the assertions, because a failing ASSERT leaves the test at once and
    // would keep a pointer to a destroyed platform installed.
    tavlo::InstallPlatform(nullptr);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].path, kBoardUtf8);
    // U+00E9 becomes the two bytes C3 A9 and U+20AC the three bytes E2 82 AC.
    EXPECT_EQ(boards[0].serialNumber, "KT-\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(boards[0].productName, "KOTAR interface");
    EXPECT_EQ(boards[0].lengths.input, 65);
    EXPECT_EQ(boards[0].lengths.output, 33);
    EXPECT_THAT(api->opens, ElementsAre(OpenKind::Query, OpenKind::Query, OpenKind::Query));
    EXPECT_EQ(api->OpenCount(), 0u);
}

TEST_F(Win32PlatformTest, TransportExchangesWholeReportsWithTheBoard) {
    tavlo::test::RecordingUi ui;
    tavlo::InstallPlatform(platform.get());
    tavlo::InstallMessageBoxService(&ui);
    tavlo::ResetTransport();
    ASSERT_TRUE(tavlo::LocateDevice());
    EXPECT_EQ(tavlo::hidCaps.OutputReportByteLength, 33);
    // Marks in the first byte after the id and in the last byte show that the reply arrives whole
    // and unshifted.
    std::vector<uint8_t> reply(65, 0);
    reply[1] = 0x5A;
    reply[64] = 0xA5;
    api->read = {Io::CompletesLater, reply};
    // Without this, the look for a stale report would already receive the reply, before the write
    // was sent.
    api->answersWrites = true;
    // Drops anything recorded while the device was being located, so that only the exchange's own
    // reads are compared.
    api->readLengths.clear();
    tavlo::OutputReport[0] = 0x99;  // replaced by the report id
    tavlo::OutputReport[1] = 's';
    tavlo::ExchangeIfAttached();
    EXPECT_TRUE(tavlo::deviceAttached);
    ASSERT_EQ(api->written.size(), 1u);
    EXPECT_EQ(api->written[0].size(), 33u);
    EXPECT_EQ(api->written[0][0], 0);
    EXPECT_EQ(api->written[0][1], 's');
    // The look for a stale report before the write, then the reply.
    EXPECT_THAT(api->readLengths, ElementsAre(65u, 65u));
    EXPECT_EQ(tavlo::DroppedReports(), 0);
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), tavlo::InputReport));
    EXPECT_TRUE(ui.boxes.empty());
    // The transport is reset while the platform is still installed. The count below then checks
    // that no handle was left open.
    tavlo::ResetTransport();
    tavlo::InstallMessageBoxService(nullptr);
    tavlo::InstallPlatform(nullptr);
    EXPECT_EQ(api->OpenCount(), 0u);
}

struct ReadCase {
    const char* name;
    Plan plan;
    size_t length;  // the caller's
    WaitResult result;
    uint32_t error;
    int cancels;
    std::vector<uint8_t> report;  // the caller's buffer afterwards
};

// Pads with zeros or cuts to size. The same head at 65 and at 9 gives a device report and the part
// of it a 9-byte caller receives.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> head, size_t size) {
    std::vector<uint8_t> bytes(head);
    bytes.resize(size, 0);
    return bytes;
}

// The filler differs from zero and from the bytes in the plans, so any write into the caller's
// buffer shows. It must stay defined above the case table, which copies it during static
// initialisation.
const std::vector<uint8_t> kUntouched(9, 0xEE);

// The caller's buffer holds 9 bytes against a 65-byte device report, so each case also covers a
// caller that wants less than the device sends. For the short and empty completions the fake
// reports success, so the expected error has to come from the backend itself.
const ReadCase kReadCases[] = {
    {"CompletesAtOnce",
     {Io::Done, Bytes({0, 1, 2}, 65)},
     9,
     WaitResult::Report,
     0,
     0,
     Bytes({0, 1, 2}, 9)},
    {"CompletesWhileWaited",
     {Io::CompletesLater, Bytes({0, 7}, 65)},
     9,
     WaitResult::Report,
     0,
     0,
     Bytes({0, 7}, 9)},
    // Never completed with zeros or an older report's bytes.
    {"ShortReportIsRefused",
     {Io::Done, {0, 1, 2, 3}},
     9,
     WaitResult::Failed,
     static_cast<uint32_t>(tavlo::hid::kShortReportError),
     0,
     kUntouched},
    {"TimesOutAndIsCancelled",
     {Io::NeverCompletes},
     9,
     WaitResult::Timeout,
     kErrorTimeout,
     1,
     kUntouched},
    {"FailedWaitIsCancelledToo",
     {Io::WaitFails, {}, 0, kErrorInvalidHandle},
     9,
     WaitResult::Failed,
     kErrorInvalidHandle,
     1,
     kUntouched},
    // The operator's stop ends the wait; the read is cancelled and nothing is
    // left pending.
    {"StopEndsTheWait",
     {Io::Stopped},
     9,
     WaitResult::Stopped,
     kErrorOperationAborted,
     1,
     kUntouched},
    {"BoardGoneMidRun",
     {Io::Refused, {}, 0, kErrorDeviceNotConnected},
     9,
     WaitResult::Failed,
     kErrorDeviceNotConnected,
     0,
     kUntouched},
    {"EmptyCompletionIsNoReport",
     {Io::Done, {}},
     9,
     WaitResult::Failed,
     kErrorDeviceNotConnected,
     0,
     kUntouched},
};

class Win32Read : public Win32PlatformTest, public ::testing::WithParamInterface<ReadCase> {};

// However a read ends, nothing is left pending, and the driver is always asked
// for the device's whole input report.
TEST_P(Win32Read, EndsWithNothingPending) {
    const ReadCase& c = GetParam();
    const Handle handle = OpenBoard(Access::Read);
    ASSERT_NE(handle, kNoHandle);
    api->read = c.plan;
    std::vector<uint8_t> report = kUntouched;
    report.resize(c.length, 0xEE);
    EXPECT_EQ(platform->Read(handle, report.data(), report.size(), 6000), c.result);
    EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), c.error);
    EXPECT_THAT(report, ElementsAreArray(c.report));
    // The caller offered 9 bytes and the driver is still asked for 65, so the request cannot go
    // straight into the caller's buffer.
    EXPECT_THAT(api->readLengths, ElementsAre(65u));
    EXPECT_EQ(api->cancels, c.cancels);
    EXPECT_FALSE(api->AnyPending());
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, Win32Read, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    Plan plan;
    bool sent;
    uint32_t error;
    int cancels;
};

// In the partial case the fake takes 10 of 33 bytes and reports success, so the write fault is the
// backend's own verdict.
const WriteCase kWriteCases[] = {
    {"TakenAtOnce", {Io::Done}, true, 0, 0},
    {"TakenWhileWaited", {Io::CompletesLater}, true, 0, 0},
    {"Refused", {Io::Refused, {}, ~0u, kErrorGenFailure}, false, kErrorGenFailure, 0},
    {"TakenInPart", {Io::Done, {}, 10}, false, kErrorWriteFault, 0},
    {"NeverTakenIsCancelled", {Io::NeverCompletes}, false, kErrorTimeout, 1},
    // A report goes out whole or not at all: a stop waits for the write.
    {"StopWaitsForTheWrite", {Io::Stopped}, true, 0, 0},
};

class Win32Write : public Win32PlatformTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Win32Write, SendsTheWholeReportOrFails) {
    const WriteCase& c = GetParam();
    const Handle handle = OpenBoard(Access::Write);
    ASSERT_NE(handle, kNoHandle);
    api->write = c.plan;
    const std::vector<uint8_t> report = Bytes({0, 'v'}, 33);
    EXPECT_EQ(platform->Write(handle, report.data(), report.size()), c.sent);
    EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), c.error);
    // Exactly one write reaches the system even when it fails: the backend does not retry.
    ASSERT_EQ(api->written.size(), 1u);
    EXPECT_EQ(api->written[0], report);
    EXPECT_EQ(api->cancels, c.cancels);
    EXPECT_FALSE(api->AnyPending());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Win32Write, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32PlatformTest, RefusedWriteCarriesTheSystemTextInUtf8) {
    api->write = {Io::Refused, {}, ~0u, kErrorGenFailure};
    const Handle handle = OpenBoard(Access::Write);
    const uint8_t report[33] = {};
    EXPECT_FALSE(platform->Write(handle, report, sizeof report));
    EXPECT_EQ(platform->ErrorText(platform->LastError()),
              "A device attached to the system is not functioning.\r\n");
    // The line break is kept here, and è (U+00E8) becomes C3 A8.
    EXPECT_EQ(platform->ErrorText(kErrorAccessDenied), "Acc\xC3\xA8s refus\xC3\xA9.\r\n");
}

// The share mode is the lock: a board another program holds for writing cannot
// be opened for writing (and the other way round), while listing still works.
TEST_F(Win32PlatformTest, BoardHeldElsewhereIsRefusedWithTheSystemCode) {
    for (const uint32_t code : {kErrorSharingViolation, kErrorAccessDenied}) {
        SCOPED_TRACE(code);
        api->devices[2].writeOpenError = code;
        EXPECT_EQ(OpenBoard(Access::Write), kNoHandle);
        EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), code);
        // The refusal applies to write opens only, so the same board still opens for a query while
        // the code is set.
        const Handle query = OpenBoard(Access::Query);
        EXPECT_NE(query, kNoHandle);
        platform->Close(query);
    }
    EXPECT_EQ(platform->Open("\\\\?\\hid#absent", Access::Query), kNoHandle);
    EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), kErrorFileNotFound);
}

// What a refused open of the board tells: the window's boxes and the command
// line's line, from the Windows codes alone. Function 1 once passed for the
// POSIX EPERM; it is a fault like any other now.
TEST_F(Win32PlatformTest, ARefusedOpenIsToldAsWindowsMeansIt) {
    const std::string inUseBox =
        "L'interface KOTAR est utilisée par un autre programme : elle sera prise dès que cet "
        "autre programme l'aura rendue.";
    // Taken from the platform so that the expected box follows its wording. The command line's
    // line is checked separately, by a phrase it must contain.
    const std::string advice = platform->NoRightsAdvice(Language::French);
    struct Case {
        const char* name;
        uint32_t code;
        tavlo::AttachRefusal refusal;
        std::vector<std::string> boxes;
        bool advised;  // the command line's line carries the advice
    };
    const Case cases[] = {
        {"SharingViolation",
         kErrorSharingViolation,
         tavlo::AttachRefusal::InUse,
         {inUseBox},
         false},
        {"AccessDenied",
         kErrorAccessDenied,
         tavlo::AttachRefusal::CannotOpen,
         {"CreateFile: Accès refusé.", advice},
         true},
        {"InvalidFunction",
         kErrorInvalidFunction,
         tavlo::AttachRefusal::CannotOpen,
         {"CreateFile: Fonction incorrecte."},
         false},
    };
    tavlo::test::RecordingUi ui;
    tavlo::InstallPlatform(platform.get());
    tavlo::InstallMessageBoxService(&ui);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a reset transport and an empty box list, so what one code
        // produced cannot satisfy the check for the next.
        tavlo::ResetTransport();
        ui.boxes.clear();
        api->devices[2].writeOpenError = c.code;

        EXPECT_FALSE(tavlo::LocateDevice());
        EXPECT_EQ(ui.BoxTexts(), c.boxes);
        EXPECT_EQ(tavlo::LastAttachFailure().refusal, c.refusal);
        EXPECT_EQ(tavlo::LastOpenRefusedForPermission(), c.advised);
        const std::string line =
            tavlo::cli::CannotOpenText(*platform, "the board", tavlo::LastAttachFailure().code);
        // The phrase must be present exactly when advice is due: a missing hint and a needless one
        // both fail.
        EXPECT_EQ(line.find("Device Manager") != std::string::npos, c.advised) << line;
        // udev belongs to Linux, so its name here would mean the advice of another system was
        // shown.
        EXPECT_EQ(line.find("udev"), std::string::npos) << line;
    }
    // Zero is no error code and must not be taken for a board in use or for missing rights.
    EXPECT_EQ(platform->ClassifyOpenError(0), OpenRefusal::Other);
    tavlo::ResetTransport();
    tavlo::InstallMessageBoxService(nullptr);
    tavlo::InstallPlatform(nullptr);
    EXPECT_EQ(api->OpenCount(), 0u);
}

TEST_F(Win32PlatformTest, HandlesAreCheckedAndClosedOnce) {
    const Handle read = OpenBoard(Access::Read);
    const Handle write = OpenBoard(Access::Write);
    uint8_t report[9] = {};
    EXPECT_FALSE(platform->Write(read, report, sizeof report));  // not a write handle
    EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), kErrorInvalidHandle);
    EXPECT_EQ(platform->Read(write, report, sizeof report, 0), WaitResult::Failed);
    EXPECT_EQ(platform->Read(read, report, 0, 0), WaitResult::Failed);  // no room for the id
    EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), kErrorInvalidParameter);
    // A missing handle has to be refused before any waiting, whatever the time limit.
    EXPECT_EQ(platform->Read(kNoHandle, report, sizeof report, 60'000), WaitResult::Failed);
    platform->Close(read);
    // A successful close clears the last error, so the code checked after the second close comes
    // from that call.
    EXPECT_EQ(platform->LastError(), 0);
    platform->Close(read);
    EXPECT_EQ(static_cast<uint32_t>(platform->LastError()), kErrorInvalidHandle);
    // The second close was refused without reaching the system: the fake counts failed calls too,
    // and it saw one.
    EXPECT_EQ(closed, 1u);
    // This destroys the fake as well, so api must not be used afterwards. The count is read from
    // the fixture instead.
    platform.reset();  // the write handle is still open: the backend closes it
    EXPECT_EQ(closed, 2u);
}

}  // namespace
}  // namespace tavlo::hid::win32
