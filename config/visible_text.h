#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// Texts from outside the program (TERM, a path, a name) made safe to print
// on a terminal: control bytes become visible escapes such as \x1b, so a
// message can never carry a sequence to the terminal.

#include <string>
#include <string_view>

// Every byte below 32, 127, a byte that is not part of valid UTF-8 and the
// UTF-8 forms of U+0080 to U+009F as \xNN; a backslash stays as it is.
// With keepLineEnds, "\n" stays a line end.
std::string VisibleControls(std::string_view text, bool keepLineEnds = false);
