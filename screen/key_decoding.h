#pragma once
// Turning what the terminal library reads into the PC's key bytes: a
// character code, or 0 and a scan code for an extended key. Pure tables, no
// terminal state; the terminal backend feeds them the library's key codes
// and the codes it looked up in terminfo at run time.

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/console.h"
#include "screen/decoded_key.h"

// Key codes that the backend hands to the terminal library for sequences
// terminfo lacks: kPrivateKeyBase + scan code. Well above the library's own
// codes and above the codes it numbers its extended key names with.
constexpr int kPrivateKeyBase = 0x800;

// A character the library read as text (not a key code).
DecodedKey DecodeCharacter(char32_t ch);

// Key codes that differ from terminal to terminal (Ctrl-PgUp and the like),
// looked up by terminfo name when the terminal is opened.
struct TerminfoKeyName {
  const char* name;
  std::uint8_t scan;
};
extern const std::array<TerminfoKeyName, 19> kTerminfoKeyNames;

struct RuntimeKeyCode {
  int code = 0;
  std::uint8_t scan = 0;
};
struct RuntimeKeyCodes {
  std::array<RuntimeKeyCode, 32> entries{};
  std::size_t count = 0;
  // Ignores codes <= 0 (a name the terminal does not have) and a full table.
  void Add(int code, std::uint8_t scan);
};

// A key code from the library (KEY_UP and so on, or one of the codes above).
DecodedKey DecodeKeyCode(int code, const RuntimeKeyCodes& runtime);

// Escape sequences that terminals send for keys the screens use but that
// terminfo often lacks when TERM does not match the terminal (Home and End
// inside tmux, for example). The backend teaches the ones the library does
// not already know as kPrivateKeyBase + scan.
struct ExtraKeySequence {
  const char* sequence;
  std::uint8_t scan;
};
extern const std::array<ExtraKeySequence, 29> kExtraKeySequences;
