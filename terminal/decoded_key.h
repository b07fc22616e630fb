#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// A key as the terminal backend hands it on: the PC's bytes for it, or what
// else the terminal reported.

#include <cstdint>

#include "terminal/console.h"

// The scan code given to keys that have no PC equivalent. No screen acts on
// it, so they beep, and it is never 0 (0, 0 would read as Ctrl-Break).
constexpr std::uint8_t kUnknownScan = 0xFF;

struct DecodedKey {
  enum class Kind {
    Key,     // key holds the bytes
    Break,   // Ctrl-C: acts as Ctrl-Break
    Ignore,  // nothing to deliver (a mouse report and the like)
  };
  Kind kind = Kind::Key;
  KeyPress key{};
  bool operator==(const DecodedKey&) const = default;
};
