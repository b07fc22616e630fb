// Any bytes as a .Q-A script for the checker: it must return, every finding
// must name a line of the file (or line 1 of an empty one), and every
// formatted finding must be valid UTF-8 without control bytes, whatever the
// script holds, since the findings go to a terminal.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script_check.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_qa: %s\n", what.c_str());
  std::abort();
}

// Empty when the text is valid UTF-8 with no C0 or C1 control and no DEL.
std::string Fault(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
      return "invalid UTF-8 at " + std::to_string(i);
    char32_t cp = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return "invalid UTF-8 at " + std::to_string(i);
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp >= 0x80 && cp <= 0x9F) return "C1 control at " + std::to_string(i);
    i += static_cast<std::size_t>(length);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  if (lines == 0) lines = 1;
  int previous = 0;
  for (const ScriptFinding& finding : CheckScript(bytes)) {
    if (finding.line < 1 || static_cast<std::size_t>(finding.line) > lines)
      Fail("finding at line " + std::to_string(finding.line) + " of " + std::to_string(lines));
    if (finding.line < previous) Fail("findings out of line order");
    previous = finding.line;
    const std::string shown = FormatFinding("F.Q-A", finding);
    if (const std::string fault = Fault(shown); !fault.empty()) Fail(fault + " in: " + shown);
  }
  return 0;
}
