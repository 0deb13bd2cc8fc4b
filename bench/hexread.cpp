// hexread FILE: loads an Intel HEX file the way Write PIC, verify and
// --simulate=FILE load one (LoadHexImage: the open, the size cap, the check and
// the image in one pass) and prints the time, the throughput in MB/s of text
// and the peak memory. A file LoadHexImage refuses is an error: the figures
// are for files the product takes.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "pic/hex_check_english.h"
#include "pic/hex_image.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hexread FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    using Clock = std::chrono::steady_clock;

    const auto start = Clock::now();
    tavlo::HexImage image;
    const tavlo::HexCheckResult result = tavlo::LoadHexImage(path, image);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!result.Ok()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     tavlo::HexCheckMessageEnglish(result).c_str());
        return 1;
    }

    uint32_t sum = 0;
    for (uint16_t word : image.words) {
        sum += word;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("records=%zu words=%llu sum=%u\n", image.records.size(),
                static_cast<unsigned long long>(image.WordCount()), sum);
    std::printf("load_s=%.4f load_MBps=%.1f peak_kB=%ld\n", seconds, megabytes / seconds,
                usage.ru_maxrss);
    return 0;
}
