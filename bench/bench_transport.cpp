// The transport's own cost next to the link it drives, and the cost of looking
// for the board while it is absent.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "bench_support.h"
#include "sim/simulated_platform.h"
#include "transport/hidraw/hidraw_platform.h"
#include "transport/transport.h"

namespace tavlo::bench {
namespace {

SilentBoxes g_boxes;

void UsePlatform(hid::Platform* platform) {
    InstallPlatform(platform);
    InstallMessageBoxService(&g_boxes);
    ResetTransport();
}

// One status request and its reply through SendReport/ReceiveReport, over the
// in-process simulated board.
void BM_SimExchange(benchmark::State& state) {
    sim::SimulatedPlatform sim;
    sim.recordTrace = false;
    sim.AddBoard();
    UsePlatform(&sim);
    if (!LocateDevice()) {
        state.SkipWithError("no board");
        return;
    }
    OutputReport[1] = 0x73;
    const size_t before = Allocations();
    for (auto _ : state) {
        SendReport(OutputReport);
        ReceiveReport(InputReport);
    }
    state.counters["allocs/exchange"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
    ResetTransport();
}
BENCHMARK(BM_SimExchange);

// The same exchange straight on the simulated platform: what the board itself costs.
void BM_SimBoardAlone(benchmark::State& state) {
    sim::SimulatedPlatform sim;
    sim.recordTrace = false;
    sim.AddBoard("/dev/board");
    const hid::Handle write = sim.Open("/dev/board", hid::Access::Write);
    const hid::Handle read = sim.Open("/dev/board", hid::Access::Read);
    uint8_t out[256] = {0, 0x73};
    uint8_t in[256] = {};
    for (auto _ : state) {
        sim.Write(write, out, 65);
        sim.Read(read, in, 65, kReadTimeoutMs);
        benchmark::DoNotOptimize(in);
    }
}
BENCHMARK(BM_SimBoardAlone);

// Through the hidraw backend to a pseudo-terminal with the board on the far end.
void BM_HidrawExchange(benchmark::State& state) {
    TempTree tree;
    tree.AddInterface(0, kBoardVendorId, kBoardProductId);
    PtyBoard board(tree.Dev() + "/hidraw0", 65, 65);
    hid::HidrawPlatform platform(tree.Sysfs(), tree.Dev());
    UsePlatform(&platform);
    if (!LocateDevice()) {
        state.SkipWithError("no board");
        return;
    }
    OutputReport[1] = 0x73;
    SendReport(OutputReport);  // the first read sizes the backend's scratch buffer
    ReceiveReport(InputReport);
    const size_t before = Allocations();
    for (auto _ : state) {
        SendReport(OutputReport);
        ReceiveReport(InputReport);
    }
    if (!deviceAttached) {
        state.SkipWithError("the exchange failed");
    }
    state.counters["allocs/exchange"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
    ResetTransport();
    InstallPlatform(nullptr);
}
BENCHMARK(BM_HidrawExchange)->UseRealTime();

// The floor for the line above: write, poll and read by hand on the same kind of
// descriptor, with the same board answering.
void BM_BareRoundTrip(benchmark::State& state) {
    TempTree tree;
    PtyBoard board(tree.Dev() + "/hidraw0", 65, 65);
    const int out = board.OpenSlave(O_WRONLY);
    const int in = board.OpenSlave(O_RDONLY | O_NONBLOCK);
    uint8_t report[65] = {0, 0x73};
    uint8_t reply[65] = {};
    for (auto _ : state) {
        if (::write(out, report, sizeof report) != sizeof report) {
            state.SkipWithError("write");
            break;
        }
        pollfd watch{in, POLLIN, 0};
        ::poll(&watch, 1, kReadTimeoutMs);
        if (::read(in, reply + 1, sizeof reply - 1) <= 0) {
            state.SkipWithError("read");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    ::close(out);
    ::close(in);
}
BENCHMARK(BM_BareRoundTrip)->UseRealTime();

// One search over 20 HID interfaces, none of them the board: what every 500 ms
// tick costs while the operator has not plugged it in yet.
void BM_LocateDeviceAbsent(benchmark::State& state) {
    TempTree tree;
    for (int n = 0; n < 20; ++n) {
        tree.AddInterface(n, static_cast<uint16_t>(0x1000 + n), 0x0001);
    }
    hid::HidrawPlatform platform(tree.Sysfs(), tree.Dev());
    UsePlatform(&platform);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocateDevice());
    }
    state.counters["core share per 500 ms tick"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 0.5,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ResetTransport();
    InstallPlatform(nullptr);
}
BENCHMARK(BM_LocateDeviceAbsent);

}  // namespace
}  // namespace tavlo::bench
