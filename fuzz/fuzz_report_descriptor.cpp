// Report descriptors come from devices nobody here wrote: any bytes must parse or
// be refused, never read past the buffer (the sanitizers watch that).
#include <cstddef>
#include <cstdint>

#include "transport/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavlo::hid::DescriptorSummary summary;
    tavlo::hid::ParseReportDescriptor(data, size, summary);
    return 0;
}
