#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// The key bytes the screens act on. A plain key arrives as its character
// code; an extended key as a 0 byte followed by its scan code.

#include <cstdint>

namespace Key {

// Character codes.
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t CtrlX = 24;
constexpr std::uint8_t Esc = 27;
constexpr std::uint8_t Space = 32;

// Scan codes of extended keys (after the 0 byte).
constexpr std::uint8_t ShiftTab = 15;
constexpr std::uint8_t F1 = 59;
constexpr std::uint8_t F2 = 60;
constexpr std::uint8_t F3 = 61;
constexpr std::uint8_t F4 = 62;
constexpr std::uint8_t F7 = 65;
constexpr std::uint8_t F8 = 66;
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t PgUp = 73;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t End = 79;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t PgDn = 81;
constexpr std::uint8_t Delete = 83;
constexpr std::uint8_t CtrlPgDn = 118;
constexpr std::uint8_t CtrlPgUp = 132;

}  // namespace Key
