#pragma once
// The shape of a saved script, as the boards read it: lines ended by CR LF,
// no NUL and no other control byte, and every line one of the commands the
// script writer emits. Used by the .SVY fuzzer and the reliability tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "script/script_writer.h"

namespace script_shape {

inline bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Takes a decimal number without leading zeros ("-" allowed when negative)
// from the front of s; false when there is none or it is out of range.
inline bool TakeNumber(std::string_view& s, long low, long high) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  const std::size_t first = i;
  long value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - first < 6) value = value * 10 + (s[i++] - '0');
  if (i == first || (s[first] == '0' && i - first > 1) || (negative && value == 0)) return false;
  if (negative) value = -value;
  s.remove_prefix(i);
  return value >= low && value <= high;
}

inline bool TakeLiteral(std::string_view& s, std::string_view literal) {
  if (!StartsWith(s, literal)) return false;
  s.remove_prefix(literal.size());
  return true;
}

// A quoted text from the questionnaire; it may hold quotes itself, so the
// closing quote is the last one before the expected tail.
inline bool QuotedThen(std::string_view s, std::string_view tail) {
  return s.size() >= 2 + tail.size() && s.front() == '"' && s.substr(s.size() - tail.size()) == tail &&
         s[s.size() - tail.size() - 1] == '"';
}

inline bool IsCommandLine(std::string_view line) {
  static const std::string notice = "; Created using Askwrite v2.0" + std::string(kScriptNotice);
  for (std::string_view fixed : {"PostInfo", "ClearScreen", "Quit", ";", "GetChoice YN 20", "If 20 = \"Y\"", "EndIf"})
    if (line == fixed) return true;
  if (line == notice) return true;
  std::string_view rest = line;
  if (TakeLiteral(rest, "ChangeColor ")) return TakeNumber(rest, 0, 255) && rest == " 0";
  if (TakeLiteral(rest, "Display ")) return QuotedThen(rest, "");
  if (TakeLiteral(rest, "ListAnswer ")) return TakeNumber(rest, 1, 20) && rest.empty();
  if (TakeLiteral(rest, "SetSecurity ")) return TakeNumber(rest, 1, 32767) && rest.empty();
  if (TakeLiteral(rest, "SetFlag ")) {
    if (rest.size() < 2 || rest[0] < 'A' || rest[0] > 'D' || rest[1] < '1' || rest[1] > '8') return false;
    rest.remove_prefix(2);
    return rest == " ON" || rest == " OFF";
  }
  if (TakeLiteral(rest, "OutputAnswer ")) {
    const std::size_t blank = rest.rfind(' ');
    if (blank == std::string_view::npos || !QuotedThen(rest.substr(0, blank), "")) return false;
    std::string_view slot = rest.substr(blank + 1);
    return TakeNumber(slot, 1, 20) && slot.empty();
  }
  if (TakeLiteral(rest, "Ask ")) {
    // The answer length text as stored (one or two bytes), then the slot.
    const std::size_t blank = rest.rfind(' ');
    if (blank == std::string_view::npos || blank < 1 || blank > 2) return false;
    std::string_view slot = rest.substr(blank + 1);
    return TakeNumber(slot, 1, 20) && slot.empty();
  }
  return false;
}

// Empty when the script is well formed; otherwise what is wrong, with the
// line number.
inline std::string Fault(std::string_view script) {
  if (script.empty()) return "empty script";
  if (script.size() < 2 || script.substr(script.size() - 2) != "\r\n") return "last line has no CR LF";
  int number = 0;
  for (std::size_t start = 0; start < script.size();) {
    const std::size_t end = script.find("\r\n", start);
    const std::string_view line = script.substr(start, end - start);
    ++number;
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32) return "line " + std::to_string(number) + " holds control byte " + std::to_string(byte);
    }
    if (!IsCommandLine(line)) return "line " + std::to_string(number) + " is no command: " + std::string(line);
    start = end + 2;
  }
  return {};
}

}  // namespace script_shape
