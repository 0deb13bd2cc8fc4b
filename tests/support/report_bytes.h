#pragma once
// Reports as they go on the wire, for the tests that compare them byte for byte.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tavlo::test {

using Bytes = std::vector<uint8_t>;

// `length` bytes that start with as much of `head` as fits, zeros after it.
inline Bytes Report(size_t length, std::initializer_list<uint8_t> head) {
    Bytes bytes(head);
    bytes.resize(length, 0);
    return bytes;
}

// A step data report: tempo in the odd bytes, the motor byte in the even ones.
inline Bytes StepData(size_t length, uint8_t tempo, uint8_t motor) {
    Bytes bytes(length, 0);
    for (size_t i = 1; i < length; ++i) {
        bytes[i] = (i % 2) ? tempo : motor;
    }
    return bytes;
}

}  // namespace tavlo::test
