// Report descriptors come from devices nobody here wrote: any bytes must parse or
// be refused, never read past the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "transport/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hid::DescriptorSummary summary;
    if (hid::ParseReportDescriptor(data, size, summary)) {
        // Lengths are whole reports plus the id byte, so never 1 byte of nothing.
        if (summary.lengths.input == 1 || summary.lengths.output == 1) {
            std::abort();
        }
    }
    return 0;
}
