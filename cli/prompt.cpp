#include "cli/prompt.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/file_io.h"
#include "cli/interrupt.h"

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace tavlo::cli {
namespace {

enum class LineRead { Line, EndOfInput, HungUp, Signal };

#ifndef _WIN32
// One line from the terminal, read from its descriptor a byte at a time so
// that nothing is kept in a buffer for the next prompt. A stop signal ends the
// wait at once (the handler does not restart the read).
LineRead ReadTerminalLine(std::string& line) {
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            if (c == '\n') {
                return LineRead::Line;
            }
            line += c;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            if (StopSignal() != 0) {
                return LineRead::Signal;
            }
            continue;
        }
        if (StopSignal() != 0) {
            return LineRead::Signal;
        }
        // A terminal that hung up reads as an error (EIO), or as an end of
        // input on a descriptor that is no longer a terminal.
        struct termios modes {};
        if (got < 0 || ::tcgetattr(STDIN_FILENO, &modes) != 0) {
            return LineRead::HungUp;
        }
        return LineRead::EndOfInput;
    }
}
#endif

LineRead ReadLine(std::string& line) {
#ifndef _WIN32
    if (IsTerminal(stdin)) {
        return ReadTerminalLine(line);
    }
#endif
    if (!std::getline(std::cin, line)) {
        return StopSignal() != 0 ? LineRead::Signal : LineRead::EndOfInput;
    }
    return LineRead::Line;
}

// Where the question is seen: stderr, and the terminal too when stderr is
// not it (2> log).
void Show(const std::string& text, std::FILE* terminal) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (terminal != nullptr) {
        std::fputs(text.c_str(), terminal);
        std::fflush(terminal);
    }
}

}  // namespace

AnswerWord ReadAnswer(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    size_t begin = 0;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    text.erase(0, begin);
    if (text.empty()) {
        return AnswerWord::GoOn;
    }
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text == "n" || text == "no" || text == "non" ? AnswerWord::Stop : AnswerWord::Other;
}

PromptAnswer AskOperator(const std::string& question) {
    std::FILE* terminal = nullptr;
#ifndef _WIN32
    if (!IsTerminal(stderr)) {
        terminal = std::fopen("/dev/tty", "we");
    }
    // What was typed ahead answers nothing: the question is not shown yet.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
#endif
    std::string text = question + ", then press Enter: ";
    PromptAnswer answer = PromptAnswer::GoOn;
    for (bool asked = false; !asked;) {
        Show(text, terminal);
        std::string line;
        switch (ReadLine(line)) {
            case LineRead::Line:
                switch (ReadAnswer(line)) {
                    case AnswerWord::GoOn:
                        answer = PromptAnswer::GoOn;
                        asked = true;
                        break;
                    case AnswerWord::Stop:
                        answer = PromptAnswer::Stop;
                        asked = true;
                        break;
                    case AnswerWord::Other:
                        text = "Press Enter alone to go on, or type n and Enter to stop: ";
                        break;
                }
                break;
            case LineRead::EndOfInput:
                answer = PromptAnswer::EndOfInput;
                asked = true;
                break;
            case LineRead::HungUp:
                answer = PromptAnswer::HungUp;
                asked = true;
                break;
            case LineRead::Signal:
                answer = PromptAnswer::Signal;
                asked = true;
                break;
        }
        if (answer != PromptAnswer::GoOn && answer != PromptAnswer::Stop && asked) {
            Show("\n", terminal);
        }
    }
    if (terminal != nullptr) {
        std::fclose(terminal);
    }
    return answer;
}

}  // namespace tavlo::cli
