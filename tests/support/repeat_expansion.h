#pragma once
// What a terminal that repeats every glyph right (xterm) makes of the bytes
// a program sends it: each REP (ESC [ n b) becomes the glyph before it, n
// more times, a glyph of several UTF-8 bytes as much as one of one byte.
// libvterm 0.1.4, which the replays and the benchmark read the output with,
// gets REP wrong, so they expand it first. Header only.

#include <string>
#include <string_view>

class RepeatExpander {
 public:
  // The bytes as the terminal would take them, REP written out. An escape
  // sequence or a UTF-8 character cut off at the end is held back for the
  // next call.
  std::string Feed(std::string_view more) {
    pending_.append(more);
    const std::string& bytes = pending_;
    std::string out;
    std::size_t i = 0;
    const auto at = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
      const unsigned char b = at(i);
      if (b == 0x1b) {
        if (i + 1 >= bytes.size()) break;
        if (bytes[i + 1] == '[') {
          std::size_t end = i + 2;
          while (end < bytes.size() && (at(end) < 0x40 || at(end) > 0x7e)) ++end;
          if (end >= bytes.size()) break;
          if (bytes[end] == 'b') {
            const std::string digits = bytes.substr(i + 2, end - i - 2);
            const int count = digits.empty() ? 1 : std::stoi(digits);
            for (int k = 0; k < count; ++k) out += lastGlyph_;
          } else {
            out.append(bytes, i, end + 1 - i);
          }
          i = end + 1;
          continue;
        }
        // ESC ( B and ESC ) 0 take a third byte; ESC = and the like two.
        const std::size_t length = bytes[i + 1] == '(' || bytes[i + 1] == ')' ? 3 : 2;
        if (i + length > bytes.size()) break;
        out.append(bytes, i, length);
        i += length;
      } else if (b >= 0xc0) {
        const std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
        if (i + length > bytes.size()) break;
        lastGlyph_ = bytes.substr(i, length);
        out += lastGlyph_;
        i += length;
      } else {
        if (b >= 0x20 && b != 0x7f) lastGlyph_ = std::string(1, static_cast<char>(b));
        out += static_cast<char>(b);
        ++i;
      }
    }
    pending_.erase(0, i);
    return out;
  }

 private:
  std::string lastGlyph_;
  std::string pending_;
};
