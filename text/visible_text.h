#pragma once
// Core layer (text/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Texts from outside the program (TERM, a path, a name) made safe to print
// on a terminal: control bytes become visible escapes such as \x1b, so a
// message can never carry a sequence to the terminal.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Every byte below 32, 127, a byte that is not part of valid UTF-8 and the
// UTF-8 forms of U+0080 to U+009F as \xNN; a backslash stays as it is.
// With keepLineEnds, "\n" stays a line end.
std::string VisibleControls(std::string_view text, bool keepLineEnds = false);

// One UTF-8 character at the start of a text.
struct Utf8Char {
  enum class Kind { Valid, Invalid, Incomplete };
  Kind kind = Kind::Invalid;
  std::size_t length = 1;  // Valid: its bytes; Invalid: the bytes that can't
                           // be part of one (at least 1); Incomplete: all
  char32_t codePoint = 0;  // when Valid
};

// Decodes the character at the start of text (not empty). Overlong forms,
// surrogates and anything above U+10FFFF are Invalid; a text that ends
// inside a character valid so far is Incomplete. C1 controls are Valid.
Utf8Char DecodeUtf8(std::string_view text);

// A message cut into lines of at most width bytes (one screen cell each),
// each break at a blank, which is dropped; only a word longer than a line
// is cut inside. An empty text gives one empty line.
std::vector<std::string> WrapAtBlanks(std::string_view text, std::size_t width);
