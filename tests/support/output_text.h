#pragma once
// Steps through a terminal's output one character at a time, for the tests
// that look for bytes the program should never send.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/visible_text.h"

// Steps over the character at i of the output: a byte below 128 or a valid
// UTF-8 character. Returns what is wrong with it: invalid UTF-8, or a C1
// control (U+0080 to U+009F, among them U+009B, the 8-bit CSI); "" when
// nothing is.
inline std::string StepOverCharacter(std::string_view out, std::size_t& i) {
  if (static_cast<unsigned char>(out[i]) < 0x80) {
    ++i;
    return {};
  }
  const Utf8Char c = DecodeUtf8(out.substr(i));
  if (c.kind != Utf8Char::Kind::Valid) return "invalid UTF-8 at " + std::to_string(i);
  if (c.codePoint >= 0x80 && c.codePoint <= 0x9F) return "C1 control at " + std::to_string(i);
  i += c.length;
  return {};
}
