#pragma once
// The operator's prompt: a question on the terminal, answered with Enter alone
// to go on or with n to stop. Nothing typed before the question counts.

#include <string>

namespace tavlo::cli {

enum class PromptAnswer {
    GoOn,        // Enter on an empty line
    Stop,        // n, no or non
    EndOfInput,  // Ctrl-D, or standard input ended
    HungUp,      // the terminal is gone
    Signal,      // a stop signal came while waiting
};

// Asks `question` ("Press the board's RESET button now") with ", then press
// Enter" after it, as long as the answer is neither going on nor stopping.
// The question goes to stderr and, when stderr is not the terminal (a log
// file), to the terminal as well, so that it is seen where it is answered.
PromptAnswer AskOperator(const std::string& question);

// The line typed, as AskOperator takes it: empty (blanks aside) goes on; n,
// no and non, in any case, stop; anything else is asked again.
enum class AnswerWord { GoOn, Stop, Other };
AnswerWord ReadAnswer(std::string text);

}  // namespace tavlo::cli
