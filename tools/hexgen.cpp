// hexgen: writes an Intel HEX file of generated words, for the sample file and
// the benchmarks. samples/demo.hex was made with
//
//   hexgen -n 256 -a 0 -r 16 -s 1 -o samples/demo.hex

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pic/hex_writer.h"

namespace {

void PrintUsage() {
    std::fputs(
        "usage: hexgen [-n WORDS] [-a WORD_ADDRESS] [-r RECORD_BYTES] [-s SEED] [-e] [-o FILE]\n"
        "  -n WORDS         words to write (default 256)\n"
        "  -a WORD_ADDRESS  first word address, decimal or 0x... (default 0)\n"
        "  -r RECORD_BYTES  data bytes per record, even, 2 to 254 (default 16)\n"
        "  -s SEED          0: each word holds its own word address;\n"
        "                   otherwise pseudo-random words from the seed (default 1)\n"
        "  -e               begin with an extended linear address record\n"
        "  -o FILE          output file (default: standard output)\n"
        "Extended linear address records are written wherever the byte address\n"
        "crosses a 64 KiB boundary; the file ends with an end-of-file record.\n",
        stderr);
}

// Leaves `value` alone unless the whole text is a number that fits in 32 bits. Base 0 lets
// strtoull choose: "16" and "0x10" both give 16, while "010" is octal and gives 8. A leading minus
// is refused here because strtoull would accept it and wrap the value round.
bool ParseNumber(const char* text, uint32_t& value) {
    if (text == nullptr || *text == '\0' || *text == '-') {
        return false;
    }
    // strtoull sets errno on overflow but does not clear it, so an old error would look like a new
    // one.
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tavlo::HexWordsOptions options;
    const char* outputPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "-e") {
            options.extendedAtStart = true;
            continue;
        }
        // Stays null for -o and for unknown options; the `ok` test below tells those two apart. A
        // number option given last has a null value, which ParseNumber refuses.
        uint32_t* number = option == "-n"   ? &options.words
                           : option == "-a" ? &options.wordAddress
                           : option == "-r" ? &options.recordBytes
                           : option == "-s" ? &options.seed
                                            : nullptr;
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const bool ok =
            number != nullptr ? ParseNumber(value, *number) : option == "-o" && value != nullptr;
        if (!ok) {
            std::fprintf(stderr, "hexgen: bad argument: %s\n", argv[i]);
            PrintUsage();
            return 2;
        }
        if (option == "-o") {
            outputPath = value;
        }
        ++i;
    }

    // Checked before the output is opened, since opening with "wb" empties an existing file.
    if (const char* error = tavlo::HexWordsOptionsError(options)) {
        std::fprintf(stderr, "hexgen: %s\n", error);
        PrintUsage();
        return 2;
    }

    std::FILE* out = stdout;
    if (outputPath != nullptr) {
        out = std::fopen(outputPath, "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "hexgen: cannot create %s: %s\n", outputPath,
                         std::strerror(errno));
            return 1;
        }
    }
    // Static because stdout is still flushed after main returns, when a local array would be gone;
    // setvbuf has to come before the first write.
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    bool written = tavlo::WriteHexWords(out, options);
    if (out != stdout) {
        // fclose stands first so that the file is closed even after a failed write; its own result
        // matters too, because the last buffered bytes go out there.
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        std::fprintf(stderr, "hexgen: write failed: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
