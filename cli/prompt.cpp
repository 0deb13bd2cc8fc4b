#include "cli/prompt.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/file_io.h"
#include "cli/interrupt.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#else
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

#ifdef _WIN32
// A line read from standard input's handle by a thread of its own, while the
// prompt waits for it or for a stop, whichever comes first: Windows ends a
// console read on Ctrl-C, Wine keeps waiting for Enter, and neither lets the
// stop's handler cancel it. A stop leaves the thread in its read; the run is
// ending, and nothing reads after it. The handle is read a byte at a time, past
// the C library, so that no buffer keeps input for the next prompt and no
// stream lock is held by a read that never ends while the run exits.
LineRead ReadLine(std::string& line) {
    struct Read {
        std::mutex mutex;
        std::condition_variable done;
        bool ended = false;
        bool gotLine = false;
        std::string text;
    };
    auto read = std::make_shared<Read>();
    std::thread([read] {
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        std::string text;
        bool gotLine = false;
        for (;;) {
            char c = 0;
            DWORD got = 0;
            if (!::ReadFile(input, &c, 1, &got, nullptr) || got == 0) {
                break;
            }
            if (c == '\n') {
                gotLine = true;
                break;
            }
            text += c;
        }
        // A last line without its line end is a line, as getline takes it.
        gotLine = gotLine || !text.empty();
        const std::lock_guard<std::mutex> lock(read->mutex);
        read->text = std::move(text);
        read->gotLine = gotLine;
        read->ended = true;
        read->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(read->mutex);
    // The stop's handler runs on a thread of its own and only sets a flag: it
    // is looked at every 50 ms.
    while (!read->ended) {
        if (StopSignal() != 0) {
            return LineRead::Signal;
        }
        read->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (StopSignal() != 0) {
        return LineRead::Signal;
    }
    line = std::move(read->text);
    return read->gotLine ? LineRead::Line : LineRead::EndOfInput;
}
#else
LineRead ReadLine(std::string& line) {
    if (IsTerminal(stdin)) {
        return ReadTerminalLine(line);
    }
    if (!std::getline(std::cin, line)) {
        return StopSignal() != 0 ? LineRead::Signal : LineRead::EndOfInput;
    }
    return LineRead::Line;
}
#endif

// Where the question is seen: stderr, and the terminal too when stderr is
// not it (2> log).
void Show(const std::string& text, std::FILE* terminal) {
    WriteText(stderr, text.c_str());
    std::fflush(stderr);
    if (terminal != nullptr) {
        WriteText(terminal, text.c_str());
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
