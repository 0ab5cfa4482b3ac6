// Questions asked on the controlling terminal, for programs that may have
// been started from one.
#pragma once

#include <string>

#include "platform/process.h"

namespace platform {

enum class TerminalAnswer {
    kLine,        // line holds the answer, without its line end
    kNoTerminal,  // the process has no controlling terminal
    kEnd,         // the terminal closed or reported end of input
    kQuit,        // a quit request came while waiting (see QuitWatch::Requested)
};

// Writes question to the controlling terminal and reads one line from it.
// Characters other than printable ones are left out of the answer.
TerminalAnswer AskOnTerminal(const std::string& question, std::string& line, QuitWatch& watch);

// True when standard input and standard output are both terminals (consoles):
// a person is there to answer what the program asks on them.
bool StandardStreamsAreTerminals();

// The same question on standard output, the answer from standard input, for a
// program that found StandardStreamsAreTerminals true. Output buffered in
// stdout goes first. kEnd at the end of input.
TerminalAnswer AskOnStandardStreams(const std::string& question, std::string& line,
                                    QuitWatch& watch);

}  // namespace platform
