#pragma once
// The device a virtual board is served on: made, plugged and unplugged, and
// the reports carried to and from the kernel. No decision is taken here; the
// core (virtual_board_core.h) answers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/virtual-board/virtual_board_core.h"

namespace tavlo::vboard {

class DeviceShell {
public:
    virtual ~DeviceShell() = default;

    // Makes the device and plugs it in; false with one line in `error`.
    virtual bool Plug(std::string& error) = 0;
    // Unplugs it; the device can be plugged in again.
    virtual void Unplug() = 0;
    // Unplugs it and removes whatever Plug made.
    virtual void Remove() = 0;

    // The descriptor to wait on for received reports; -1 while unplugged.
    virtual int Fd() const = 0;
    // Takes what the kernel has for the board. True with `report` (report id
    // first) when it was an output report; false for anything else (an event
    // the shell answered itself, or nothing). `failed` when the device broke.
    virtual bool Receive(std::vector<uint8_t>& report, bool& failed) = 0;
    // Sends one input report's data bytes. False while the host is not taking
    // reports (try again when Fd() is writable: WantsWritable), or on failure
    // (`failed`).
    virtual bool Send(const std::vector<uint8_t>& bytes, bool& failed) = 0;
    // Whether a refused Send waits for Fd() to be writable.
    virtual bool WaitsForWritable() const { return false; }
    // Where the board can be found (a device path or sysfs folder), for the log.
    virtual std::string Where() const = 0;
};

std::unique_ptr<DeviceShell> MakeUhidShell(const Options& options, const Core& core);
std::unique_ptr<DeviceShell> MakeGadgetShell(const Options& options, const Core& core);

}  // namespace tavlo::vboard
