#pragma once
#include <cstdint>

// The small framed windows move their selection with the arrows: Down or
// Right to the next item, Up or Left to the previous one. Gives +1, -1, or
// 0 for any other scan code (which the window beeps at).
constexpr int ArrowStep(std::uint8_t scan) {
  switch (scan) {
    case 80:  // Down
    case 77:  // Right
      return 1;
    case 72:  // Up
    case 75:  // Left
      return -1;
    default:
      return 0;
  }
}
