#pragma once
// Core layer (text/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The colours of a DOS text attribute and ANSI's. DOS numbers them 0 black,
// 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey (8 and up
// the bright ones, in the same order); ANSI 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white. The two orders swap blue
// with red and cyan with brown, so one table turns either into the other.

#include <array>

inline constexpr std::array<int, 8> kDosAnsiSwap = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI number of a DOS colour's hue (its low three bits).
constexpr int AnsiFromDos(int dosColour) { return kDosAnsiSwap[dosColour & 7]; }
// The DOS number of an ANSI colour's hue (its low three bits).
constexpr int DosFromAnsi(int ansiColour) { return kDosAnsiSwap[ansiColour & 7]; }
