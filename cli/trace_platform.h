#pragma once
// --trace: every report written and every report received, one line each on
// stderr as it happens: the microseconds since the run began, '>' for a report
// to the board or '<' for one from it, and its bytes in hex (report id first),
// what whoever maintains the board's firmware asks for.

#include <chrono>
#include <cstdio>
#include <string>

#include "transport/forwarding_platform.h"

namespace tavlo::cli {

class TracePlatform : public hid::ForwardingPlatform {
public:
    TracePlatform(hid::Platform& inner, std::chrono::steady_clock::time_point start)
        : ForwardingPlatform(inner), m_start(start) {}

    bool Write(hid::Handle handle, const uint8_t* report, size_t length) override {
        Trace('>', report, length);
        return m_inner.Write(handle, report, length);
    }
    hid::WaitResult Read(hid::Handle handle, uint8_t* report, size_t length,
                         int timeoutMs) override {
        const hid::WaitResult result = m_inner.Read(handle, report, length, timeoutMs);
        if (result == hid::WaitResult::Report) {
            Trace('<', report, length);
        }
        return result;
    }

private:
    void Trace(char direction, const uint8_t* report, size_t length) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - m_start)
                                .count();
        m_line.clear();
        char head[32];
        m_line.append(
            head, static_cast<size_t>(std::snprintf(head, sizeof head, "%10lld %c",
                                                    static_cast<long long>(micros), direction)));
        static const char kDigits[] = "0123456789abcdef";
        for (size_t i = 0; i < length; ++i) {
            m_line += ' ';
            m_line += kDigits[report[i] >> 4];
            m_line += kDigits[report[i] & 0x0F];
        }
        m_line += '\n';
        std::fwrite(m_line.data(), 1, m_line.size(), stderr);
    }

    std::chrono::steady_clock::time_point m_start;
    std::string m_line;
};

}  // namespace tavlo::cli
