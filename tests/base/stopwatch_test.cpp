/*
 * Checks the time arithmetic first by itself, on tables of start and stop readings and of counter
 * values with their frequency, and then through Stopwatch objects that read a fake clock. The
 * installed clock and the frequency, once asked, are state of the whole process, so the fixture
 * resets both around each test. The fallback tests reuse that fixture with clocks that offer no
 * usable counter.
 */
#include "base/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/recording_ui.h"

namespace tavlo {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct ElapsedCase {
    int64_t start, stop, elapsed;
};

class ElapsedMicrosTest : public testing::TestWithParam<ElapsedCase> {};

// Two rules meet here: a stop before the start has the largest int64 added to the difference, and
// the subtraction itself wraps. From the smallest to the largest value the difference is 2^64 - 1,
// which reads as -1.
TEST_P(ElapsedMicrosTest, StopMinusStartWrappingWhenTheClockWentBack) {
    const ElapsedCase& c = GetParam();
    EXPECT_EQ(ElapsedMicros(c.start, c.stop), c.elapsed);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ElapsedMicrosTest,
    testing::Values(ElapsedCase{5'000'000, 5'001'984, 1984}, ElapsedCase{5'000'000, 5'000'000, 0},
                    // 10 µs backwards: −10 + (2^63 − 1).
                    ElapsedCase{10, 0, 9'223'372'036'854'775'797}, ElapsedCase{-5, 5, 10},
                    // The whole range forwards wraps modulo 2^64 instead of trapping.
                    ElapsedCase{std::numeric_limits<int64_t>::min(), kMax, -1}));

struct CounterCase {
    int64_t counter, frequency, micros;
};

class CounterToMicrosTest : public testing::TestWithParam<CounterCase> {};

TEST_P(CounterToMicrosTest, TruncatesTowardZeroWithoutOverflow) {
    const CounterCase& c = GetParam();
    EXPECT_EQ(CounterToMicros(c.counter, c.frequency), c.micros);
}

// One count at 3,579,545 Hz is 0.279 µs and gives 0. The negative case tells truncation from
// rounding down: -1,000,000 / 3 gives -333,333, not -333,334.
INSTANTIATE_TEST_SUITE_P(
    Counters, CounterToMicrosTest,
    testing::Values(CounterCase{3'579'545, 3'579'545, 1'000'000}, CounterCase{1, 3'579'545, 0},
                    CounterCase{0, 3'579'545, 0},
                    // counter × 10^6 is far beyond 64 bits for these.
                    CounterCase{10'000'000'000'000, 3'579'545, 2'793'651'148'400},
                    CounterCase{kMax, 1'000'000'000, 9'223'372'036'854'775},
                    CounterCase{kMax, 1'000'000, kMax},
                    // A quotient that does not fit saturates rather than wrapping.
                    CounterCase{kMax, 1, kMax}, CounterCase{-1, 3, -333'333}));

// The clock member is built before the constructor's body installs its address, and the
// destructor's body takes the address out before the member is destroyed, so the installed pointer
// stays valid throughout.
class StopwatchTest : public testing::Test {
protected:
    StopwatchTest() {
        ResetStopwatchFrequency();
        InstallStopwatchClock(&clock);
    }
    ~StopwatchTest() override {
        InstallStopwatchClock(nullptr);
        ResetStopwatchFrequency();
    }
    test::FakeClock clock;
};

TEST_F(StopwatchTest, PerformanceCounterReadingsBecomeMicroseconds) {
    clock.frequency = 3'579'545;
    clock.counter = 3'579'545;
    // Integer division makes the step 1,789,772. The second reading, 5,369,317, is 1,499,999.86 µs
    // and is cut to 1,499,999, hence an elapsed time one short of half a second.
    clock.step = 3'579'545 / 2;
    Stopwatch stopwatch;
    EXPECT_FALSE(stopwatch.running);
    EXPECT_EQ(stopwatch.elapsedMicros, 0);
    stopwatch.Start();
    EXPECT_TRUE(stopwatch.running);
    EXPECT_EQ(stopwatch.startMicros, 1'000'000);
    stopwatch.Stop();
    EXPECT_EQ(stopwatch.counterReading, 3'579'545 + 3'579'545 / 2);
    EXPECT_EQ(stopwatch.stopMicros, 1'499'999);
    EXPECT_EQ(stopwatch.elapsedMicros, 499'999);
}

TEST_F(StopwatchTest, HugeCounterValuesGiveExactDurations) {
    clock.frequency = 10'000'000;  // 100 ns counts
    // Multiplying this by 10^6 first would overflow 64 bits. The step of 19,840 counts at 100 ns
    // each is 1984 µs.
    clock.counter = 9'000'000'000'000'000'000;
    clock.step = 19'840;
    Stopwatch stopwatch;
    stopwatch.Start();
    stopwatch.Stop();
    EXPECT_EQ(stopwatch.startMicros, 900'000'000'000'000'000);
    EXPECT_EQ(stopwatch.elapsedMicros, 1984);
}

TEST_F(StopwatchTest, FrequencyIsAskedOnceForTheWholeProcess) {
    clock.frequency = 1'000'000;
    // Never started: constructing it is enough to fix the frequency. With the later 1,000 Hz the
    // second watch would start at 5,000,000 µs.
    Stopwatch first;
    // A later change of what the system would say is never seen.
    clock.frequency = 1'000;
    clock.counter = 5'000;
    Stopwatch second;
    second.Start();
    EXPECT_EQ(second.startMicros, 5'000);
}

// Either the clock has no counter at all, or it reports a frequency that is zero or negative and
// cannot be divided by.
struct FallbackCase {
    const char* name;
    bool hasCounter;
    int64_t frequency;
};

class StopwatchFallbackTest : public StopwatchTest,
                              public testing::WithParamInterface<FallbackCase> {};

TEST_P(StopwatchFallbackTest, MillisecondTicksGiveMultiplesOfAThousand) {
    clock.hasCounter = GetParam().hasCounter;
    clock.frequency = GetParam().frequency;
    clock.counter = 123'456'789;   // must not be read
    // Taken as a signed 32-bit number this would be -294,967,296, and the start time would come
    // out negative.
    clock.ticks = 4'000'000'000u;  // above 2^31: widened as unsigned
    Stopwatch stopwatch;
    stopwatch.Start();
    EXPECT_EQ(stopwatch.startMicros, 4'000'000'000'000);
    clock.ticks += 7;
    stopwatch.Stop();
    EXPECT_EQ(stopwatch.elapsedMicros, 7'000);
    EXPECT_EQ(stopwatch.counterReading, 0);
}

INSTANTIATE_TEST_SUITE_P(NoCounter, StopwatchFallbackTest,
                         testing::Values(FallbackCase{"NoCounter", false, 1'000'000},
                                         FallbackCase{"ZeroFrequency", true, 0},
                                         FallbackCase{"NegativeFrequency", true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
