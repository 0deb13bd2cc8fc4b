#pragma once
// A fresh transport over a fresh simulated platform and box recorder per test.

#include <gtest/gtest.h>

#include "sim/simulated_platform.h"
#include "support/recording_ui.h"
#include "transport/transport.h"

namespace tavlo::test {

class TransportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatform(&sim);
        InstallMessageBoxService(&ui);
        ResetTransport();
    }
    void TearDown() override {
        ResetTransport();
        InstallMessageBoxService(nullptr);
        InstallPlatform(nullptr);
    }

    sim::SimulatedPlatform sim;
    RecordingUi ui;
};

}  // namespace tavlo::test
