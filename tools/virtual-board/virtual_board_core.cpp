/*
 * Turns the command line into Options, then plays the board those options describe. ParseOptions
 * fills and checks the options; a Core built from them owns the simulated board, passes it each
 * report and shapes its answers into a Step that says what to send, how late, and whether to
 * unplug afterwards. The count of reports received drives the faults that strike at a given
 * report, and it runs on across a replug. LoadMemory belongs before the first report, because it
 * fills the memory the board works on; SaveMemoryIfChanged compares the board's counts with those
 * of the last save.
 */
#include "tools/virtual-board/virtual_board_core.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "sim/demo_platform.h"
#include "sim/pic_image_file.h"

namespace tavlo::vboard {

namespace {

// ParseOptions hands this out as its message for --help. The defaults and sizes quoted here
// (normal, KT-0001, 64, 8, 3) are also set in Options and the constants of the header, so a change
// there has to be made here too.
const char kHelp[] =
    "Usage: virtual-board (--uhid | --gadget) [--simulate=FILE.hex]\n"
    "                     [--jumper=normal|programming] [--serial=S] [--trace] [FAULTS]\n"
    "\n"
    "Serves the simulated KOTAR board (firmware in normal position, boot loader in\n"
    "programming position: the model tavlo-cli --simulate answers with) on a real\n"
    "device node of this kernel, so that tavlo and tavlo-cli talk to it through\n"
    "hidraw, usbhid and udev. Linux only; run as root.\n"
    "\n"
    "  --uhid               through /dev/uhid (bus USB, 03eb:201d)\n"
    "  --gadget             as a USB device: a configfs HID function bound to\n"
    "                       dummy_hcd's UDC, answered on /dev/hidgN\n"
    "  --simulate=FILE      the PIC's memory, an Intel HEX file as tavlo-cli\n"
    "                       --simulate=FILE keeps it (missing: an erased PIC);\n"
    "                       written back at the end when the PIC was erased or\n"
    "                       programmed\n"
    "  --jumper=POSITION    normal (default) or programming\n"
    "  --serial=S           the serial number announced (default KT-0001)\n"
    "  --trace              each report received ('>') and sent ('<') on stderr,\n"
    "                       as tavlo-cli --trace writes them\n"
    "\n"
    "Faults:\n"
    "  --silent             never replies\n"
    "  --reply-delay=MS     each reply is sent MS ms late\n"
    "  --extra-reply-after=N  the reply to the Nth report (from 1) is sent twice\n"
    "  --short-replies      replies of 8 bytes where the descriptor announces 64\n"
    "  --unplug-after=N     gone once N reports were answered\n"
    "  --replug-after=MS    back MS ms after an unplug, with the jumper moved\n"
    "  --short-descriptor   a report descriptor announcing 3-byte reports\n"
    "\n"
    "Prints \"ready\" on standard output once the device exists, \"unplugged\" and\n"
    "\"replugged\" as the faults play; runs until SIGINT or SIGTERM, then removes\n"
    "the device and exits 0. Exits 1 with one line on standard error when the\n"
    "device cannot be made (no /dev/uhid, no configfs, no UDC), 2 on a wrong\n"
    "option.\n";

// A whole decimal number from `min` up; false when the text is anything else.
bool ParseCount(const std::string& text, int min, int& out) {
    // Nine digits at most keep the value within an int: 999999999 fits, while ten digits could
    // pass 2147483647 and atoi would have no defined result.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    out = std::atoi(text.c_str());
    return out >= min;
}

}  // namespace

// Reads the arguments in order, starting from default options, and stops at the first one it
// refuses or at --help. An option given twice keeps its last value. Rules that join two options
// are checked after the loop, so their order on the command line does not matter. On Refused,
// `options` may be partly filled.
Parsed ParseOptions(const std::vector<std::string>& arguments, Options& options,
                    std::string& message) {
    options = Options{};
    for (const std::string& argument : arguments) {
        // Without '=' the position is npos, and substr then takes the whole argument as the name.
        // Only the first '=' splits, so a file name may contain others.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? argument.substr(equals + 1) : std::string();
        const auto refuse = [&message](const std::string& why) {
            message = why;
            return Parsed::Refused;
        };
        // Stores the number as part of the test, which is why the branches that use it below have
        // empty bodies. A missing or bad value makes the test false, and the argument falls
        // through to the refusal at the end of the chain.
        const auto count = [&](int min, int& out) {
            return hasValue && ParseCount(value, min, out);
        };
        if (name == "--help" || name == "-h") {
            message = kHelp;
            return Parsed::Help;
        }
        const bool flag = !hasValue;
        if ((name == "--uhid" || name == "--gadget") && flag) {
            const Device device = name == "--uhid" ? Device::Uhid : Device::Gadget;
            // Repeating the same device is accepted; only naming both is refused.
            if (options.device != Device::None && options.device != device) {
                return refuse("--uhid and --gadget exclude each other");
            }
            options.device = device;
        } else if (name == "--simulate" && hasValue && !value.empty()) {
            options.memoryFile = value;
        } else if (name == "--jumper" && (value == "normal" || value == "programming")) {
            options.jumper = value == "normal" ? sim::Jumper::Normal : sim::Jumper::Programming;
        } else if (name == "--serial" && hasValue) {
            options.serial = value;
        } else if (name == "--trace" && flag) {
            options.trace = true;
        } else if (name == "--silent" && flag) {
            options.silent = true;
        } else if (name == "--short-replies" && flag) {
            options.shortReplies = true;
        } else if (name == "--short-descriptor" && flag) {
            options.shortDescriptor = true;
        } else if (name == "--reply-delay" && count(0, options.replyDelayMs)) {
        } else if (name == "--extra-reply-after" && count(1, options.extraReplyAfter)) {
        } else if (name == "--unplug-after" && count(1, options.unplugAfter)) {
        } else if (name == "--replug-after" && count(0, options.replugAfterMs)) {
        } else {
            return refuse("not an option, or not a value it takes: " + argument);
        }
    }
    if (options.device == Device::None) {
        message = "--uhid or --gadget is needed";
        return Parsed::Refused;
    }
    // The default of -1 means the option was not given, so --replug-after=0, an immediate return,
    // is also caught here when no unplug was asked for.
    if (options.replugAfterMs >= 0 && options.unplugAfter == 0) {
        message = "--replug-after needs --unplug-after";
        return Parsed::Refused;
    }
    return Parsed::Run;
}

// The input and the output report get the same length. Report Count is written with a single data
// byte, so `reportBytes` must not exceed 255: 64 becomes 0x40. Logical Maximum takes two data
// bytes because a lone 0xFF would be read as the signed value -1.
std::vector<uint8_t> ReportDescriptor(uint16_t reportBytes) {
    const uint8_t count = static_cast<uint8_t>(reportBytes);
    return {
        0x06, 0x00,  0xFF,  // Usage Page (Vendor Defined 0xFF00)
        0x09, 0x01,         // Usage (0x01)
        0xA1, 0x01,         // Collection (Application)
        0x09, 0x02,         //   Usage (0x02)
        0x15, 0x00,         //   Logical Minimum (0)
        0x26, 0xFF,  0x00,  //   Logical Maximum (255)
        0x75, 0x08,         //   Report Size (8)
        0x95, count,        //   Report Count
        0x81, 0x02,         //   Input (Data, Variable, Absolute)
        0x09, 0x03,         //   Usage (0x03)
        0x15, 0x00,         //   Logical Minimum (0)
        0x26, 0xFF,  0x00,  //   Logical Maximum (255)
        0x75, 0x08,         //   Report Size (8)
        0x95, count,        //   Report Count
        0x91, 0x02,         //   Output (Data, Variable, Absolute)
        0xC0,               // End Collection
    };
}

Core::Core(const Options& options)
    : m_options(options),
      m_reportBytes(options.shortDescriptor ? kShortReportBytes : kReportBytes),
      m_board(sim::MakeDemoBoard()) {
    // The board counts the report id in its lengths, the descriptor does not: 64 data bytes make
    // 65 here, and the 3 of the short descriptor make 4.
    m_board->SetReportLengths(m_reportBytes + 1, m_reportBytes + 1);
    m_board->jumper = options.jumper;
}

bool Core::LoadMemory(std::string& error) {
    if (m_options.memoryFile.empty()) {
        return true;
    }
    return sim::LoadSimulatedPic(m_options.memoryFile, m_board->memory, error);
}

// Erases and programmed records are added into one count and compared with the count at the last
// save. After one erase and three records the sum is 4 against 0, so the file is written; a second
// call finds 4 against 4 and leaves it alone.
bool Core::SaveMemoryIfChanged(std::string& error) {
    const uint32_t changes = m_board->erases + static_cast<uint32_t>(m_board->programmed.size());
    if (m_options.memoryFile.empty() || changes == m_changes) {
        return true;
    }
    if (!sim::SaveSimulatedPic(m_options.memoryFile, m_board->memory, error)) {
        return false;
    }
    // Noted only after a successful save, so that a failed one is tried again at the next call.
    m_changes = changes;
    return true;
}

Step Core::Receive(const uint8_t* report, size_t length) {
    Step step;
    // Counted before the comparisons below, so the first report is number 1 and an option left at
    // 0 does not match it.
    ++m_received;
    // The board gets the report even under --silent: only the reply is held back, and the count
    // towards the unplug goes on.
    const std::vector<uint8_t>* answer = m_board->Answer(report, length);
    if (answer && !m_options.silent && answer->size() > 1) {
        Reply reply;
        // Byte 0 of the answer is the report id, which does not go on the wire: 65 bytes become
        // 64, then 8 with --short-replies.
        reply.bytes.assign(answer->begin() + 1, answer->end());
        if (m_options.shortReplies && reply.bytes.size() > kShortReplyBytes) {
            reply.bytes.resize(kShortReplyBytes);
        }
        reply.delayMs = m_options.replyDelayMs;
        step.replies.push_back(reply);
        // The second copy carries the same delay as the first. If the chosen report brings no
        // answer, nothing is doubled.
        if (m_received == static_cast<uint32_t>(m_options.extraReplyAfter)) {
            step.replies.push_back(std::move(reply));
        }
    }
    step.unplug = m_received == static_cast<uint32_t>(m_options.unplugAfter);
    return step;
}

// Builds a new board and carries over what must survive. m_received is kept as well: with
// --unplug-after=2 and --extra-reply-after=3, the first report after the replug is the one
// answered twice.
void Core::Replugged() {
    // A board plugged in again runs from its reset: nothing half-received is
    // kept, only the PIC's memory and what was counted of it.
    auto board = sim::MakeDemoBoard();
    board->SetReportLengths(m_reportBytes + 1, m_reportBytes + 1);
    board->memory = m_board->memory;
    // Without the two counts, SaveMemoryIfChanged would miss an erase or programming done before
    // the unplug.
    board->erases = m_board->erases;
    board->programmed = std::move(m_board->programmed);
    // Switches from where the jumper stands on the old board, which therefore has to live until
    // this is read.
    board->jumper =
        m_board->jumper == sim::Jumper::Normal ? sim::Jumper::Programming : sim::Jumper::Normal;
    m_board = std::move(board);
    // A second unplug would only repeat the first.
    m_options.unplugAfter = 0;
}

// For 1500 microseconds, '>' and the bytes 00 3F the line is "      1500 > 00 3f" and a line
// break. The time is padded to ten places and simply takes more when it needs them.
std::string TraceLine(long long micros, char direction, const uint8_t* bytes, size_t length) {
    char head[32];
    // snprintf fills `head` while the arguments are evaluated, before the string's constructor
    // reads it. Its result is the length, at most 22 characters for the widest number, so 32 bytes
    // are enough.
    std::string line(head, static_cast<size_t>(
                               std::snprintf(head, sizeof head, "%10lld %c", micros, direction)));
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        line += ' ';
        line += kDigits[bytes[i] >> 4];
        line += kDigits[bytes[i] & 0x0F];
    }
    line += '\n';
    return line;
}

}  // namespace tavlo::vboard
