/*
 * Lays out outgoing reports in the caller's buffers and decodes replies into values and log text.
 * The packers leave byte 0 alone and check no buffer size, so the caller must provide room for
 * every byte written. Nothing is kept between calls.
 */
#include "machine/machine_reports.h"

#include <cstdio>

#include "base/log_line.h"

namespace tavlo {

void PackRequest(uint8_t* report, uint8_t command) {
    report[1] = command;
}

void PackMotorsCommand(uint8_t* report, bool on) {
    report[1] = kMotorsCommand;
    report[2] = on ? 1 : 0;
}

void PackCutCommand(uint8_t* report, uint32_t steps) {
    report[1] = kCutCommand;
    report[2] = static_cast<uint8_t>(steps);
}

void PackStepData(uint8_t* report, uint32_t reportLength, uint32_t tempo, uint8_t motorByte) {
    for (uint32_t i = 1; i < reportLength; ++i) {
        report[i] = (i % 2) ? static_cast<uint8_t>(tempo) : motorByte;
    }
}

uint8_t StatusValue(const uint8_t* reply) {
    return reply[kStatusByte];
}

void PresetBusyStatus(uint8_t* reply) {
    reply[kStatusByte] = 1;
}

std::string FormatStatusBytes(const uint8_t* bytes) {
    std::string line;
    char number[16];
    for (int i = 0; i < 8; ++i) {
        const auto widened = static_cast<unsigned>(static_cast<int>(static_cast<int8_t>(bytes[i])));
        std::snprintf(number, sizeof number, i ? " %x" : "%x", widened);
        line += number;
    }
    return line;
}

std::string VersionText(const uint8_t* report, unsigned reportLength) {
    std::string text;
    for (unsigned i = 1; i < reportLength && report[i] != 0; ++i) {
        text += static_cast<char>(report[i]);
    }
    return Cp1252ToUtf8(text);
}

uint8_t ReverseMotorByte(uint8_t m) {
    // The shift brings each field's upper bit onto its lower one, so 10 and 11 swap while 01 and
    // 00 both give 00: 0xB4 becomes 0xE0.
    return static_cast<uint8_t>((m & 0xAA) | ((m >> 1) & ~m & 0x55));
}

uint32_t StepDataReports(uint32_t steps, uint32_t reportLength) {
    // A length of 1 would divide by zero below.
    if (reportLength < 2) {
        return 0;
    }
    // Rounds two bytes per step up to whole payloads: at length 65, 32 steps take 1 report, 33
    // take 2 and 0 take none.
    return (reportLength + 2 * steps - 2) / (reportLength - 1);
}

uint32_t ReadyWaitPauseMillis(uint8_t status) {
    return 2u * status;
}

}  // namespace tavlo
