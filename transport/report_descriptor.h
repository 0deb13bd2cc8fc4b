#pragma once
// Reading a HID report descriptor (the bytes a device describes its reports
// with) far enough to know how long its reports are. Pure: takes a buffer.

#include <cstddef>
#include <cstdint>

#include "transport/hid_platform.h"

namespace tavlo::hid {

struct DescriptorSummary {
    // Largest input / output report in bytes (bits rounded up), + 1 for the report
    // id byte; 0 for a kind the device has no report of. Feature reports do not count.
    ReportLengths lengths;
    bool usesReportIds = false;  // the device numbers its reports (a Report ID item is present)
};

// Walks short and long items, global items with push and pop, report ids, the
// Input and Output main items and collections; local items and long items are
// skipped. Returns false (out untouched) when the descriptor is malformed: an
// item running past the end, a pop without a push, unbalanced collections, a
// report id of 0 or above 255, a report length (id byte included) above 65535.
bool ParseReportDescriptor(const uint8_t* data, size_t size, DescriptorSummary& out);

}  // namespace tavlo::hid
