// hexread FILE [MAXWORDS]: reads an Intel HEX file the way Write PIC does — every
// line through the file check, then every record through the reader — and prints
// the time of each pass, the throughput in MB/s of text and the peak memory.
//
// A file of many megabytes needs extended address records, which Write PIC
// refuses (the boot loader takes 16-bit word addresses): the check pass therefore
// feeds every line to the file check and counts the lines it would refuse
// instead of stopping at the first, so that the whole file is checked (and the
// check's memory, its table of words included, is in the peak).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pic/hex_check.h"
#include "pic/hex_line_input.h"
#include "pic/hex_reader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hexread FILE [MAXWORDS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const uint32_t maxWords = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 32;
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    using Clock = std::chrono::steady_clock;

    const auto checkStart = Clock::now();
    uint64_t lines = 0;
    uint64_t refused = 0;
    {
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (!file) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        tavlo::HexLineInput input;
        tavlo::HexFileCheck check;
        static char line[tavlo::kHexLineCapacity];
        std::size_t length = 0;
        bool complete = false;
        while (input.ReadLine(file, line, sizeof line, length, complete)) {
            ++lines;
            if (!check.Piece(line, length, complete).Ok()) {
                ++refused;
            }
        }
        std::fclose(file);
    }
    const double checkSeconds = std::chrono::duration<double>(Clock::now() - checkStart).count();

    const auto readStart = Clock::now();
    tavlo::HexFileReader reader;
    if (!tavlo::OpenHexFile(reader, path)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    reader.maxWords = maxWords;
    uint64_t words = 0;
    uint32_t sum = 0;
    uint32_t address = 0;
    const uint16_t* data = nullptr;
    while (uint32_t count = tavlo::NextHexRecord(reader, address, data)) {
        words += count;
        for (uint32_t i = 0; i < count; ++i) {
            sum += data[i];
        }
    }
    const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("lines=%llu refused_lines=%llu words=%llu sum=%u\n",
                static_cast<unsigned long long>(lines), static_cast<unsigned long long>(refused),
                static_cast<unsigned long long>(words), sum);
    std::printf(
        "check_s=%.4f check_MBps=%.1f read_s=%.4f read_MBps=%.1f total_MBps=%.1f "
        "peak_kB=%ld\n",
        checkSeconds, megabytes / checkSeconds, readSeconds, megabytes / readSeconds,
        megabytes / (checkSeconds + readSeconds), usage.ru_maxrss);
    return 0;
}
