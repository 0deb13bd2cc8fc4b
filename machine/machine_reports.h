#pragma once
// The machine firmware's report layouts and the texts its replies are logged as.

#include <cstdint>
#include <string>

namespace tavlo {

inline constexpr uint8_t kStatusCommand = 0x73;   // 's'
inline constexpr uint8_t kVersionCommand = 0x76;  // 'v'
inline constexpr uint8_t kMotorsCommand = 0x6F;   // 'o'
inline constexpr uint8_t kCutCommand = 0x63;      // 'c'

// A request of one command byte (status, version): byte 1 the command; the
// bytes after it keep what the buffer held.
void PackRequest(uint8_t* report, uint8_t command);
// Motors: byte 1 'o', byte 2 1 for on, 0 for off.
void PackMotorsCommand(uint8_t* report, bool on);
// Cut command: byte 1 'c', byte 2 the step count's low byte.
void PackCutCommand(uint8_t* report, uint32_t steps);
// A step data report of `reportLength` bytes: from byte 1 on, (tempo, motor
// byte) pairs, the tempo's low byte first.
void PackStepData(uint8_t* report, uint32_t reportLength, uint32_t tempo, uint8_t motorByte);

// Reply bytes: the status value at byte 1, and the eight bytes a status reply is
// logged as, bytes 1 to 8.
inline constexpr unsigned kStatusByte = 1;
inline constexpr unsigned kStatusBytes = 8;
uint8_t StatusValue(const uint8_t* reply);
// Sets the reply's status to busy (1) before a poll, so a reply that never comes
// does not read as ready.
void PresetBusyStatus(uint8_t* reply);

// "%x %x %x %x %x %x %x %x" of eight reply bytes, each widened as a signed byte
// (0x80 shows as ffffff80).
std::string FormatStatusBytes(const uint8_t* bytes);

// The version text from a reply: bytes 1 on, to the first zero byte or the end
// of the report, as UTF-8.
std::string VersionText(const uint8_t* report, unsigned reportLength);

// Cut Back's motor byte: each two-bit field keeps its upper bit and takes
// (upper AND NOT lower) as its lower bit.
uint8_t ReverseMotorByte(uint8_t motors);

// How many step data reports carry `steps` (tempo, motor byte) pairs when an
// output report of `reportLength` bytes (report id included) holds
// reportLength − 1 payload bytes. 0 when a report has no payload byte.
uint32_t StepDataReports(uint32_t steps, uint32_t reportLength);

// The pause after a status reply, in milliseconds: twice the status value. The
// value is a byte; 128 to 255 (logged as −128 to −1) pause 256 to 510 ms.
uint32_t ReadyWaitPauseMillis(uint8_t status);

}  // namespace tavlo
