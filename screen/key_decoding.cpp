#include "screen/key_decoding.h"

#include <curses.h>

#include "screen/cp437.h"

namespace {

constexpr DecodedKey Char(std::uint8_t ch) { return {DecodedKey::Kind::Key, {ch, 0}}; }
constexpr DecodedKey Ext(std::uint8_t scan) { return {DecodedKey::Kind::Key, {0, scan}}; }

// Function keys as xterm numbers them: F13-F24 are Shift-F1..F12, F25-F36
// Ctrl-F1..F12, F49-F60 Alt-F1..F12. The PC's scan codes for each group.
constexpr std::array<std::uint8_t, 12> kPlainF = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::array<std::uint8_t, 12> kShiftF = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::array<std::uint8_t, 12> kCtrlF = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr std::array<std::uint8_t, 12> kAltF = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};

DecodedKey DecodeFunctionKey(int n) {
  if (n >= 1 && n <= 12) return Ext(kPlainF[n - 1]);
  if (n >= 13 && n <= 24) return Ext(kShiftF[n - 13]);
  if (n >= 25 && n <= 36) return Ext(kCtrlF[n - 25]);
  if (n >= 49 && n <= 60) return Ext(kAltF[n - 49]);
  return Ext(kUnknownScan);
}

}  // namespace

const std::array<TerminfoKeyName, 19> kTerminfoKeyNames = {{
    {"kPRV5", 132},  // Ctrl-PgUp
    {"kNXT5", 118},  // Ctrl-PgDn
    {"kHOM5", 119},  // Ctrl-Home
    {"kEND5", 117},  // Ctrl-End
    {"kLFT5", 115},  // Ctrl-Left
    {"kRIT5", 116},  // Ctrl-Right
    {"kUP5", 141},   // Ctrl-Up
    {"kDN5", 145},   // Ctrl-Down
    {"kIC5", 146},   // Ctrl-Insert
    {"kDC5", 147},   // Ctrl-Delete
    {"kPRV3", 153},  // Alt-PgUp
    {"kNXT3", 161},  // Alt-PgDn
    {"kHOM3", 151},  // Alt-Home
    {"kEND3", 159},  // Alt-End
    {"kLFT3", 155},  // Alt-Left
    {"kRIT3", 157},  // Alt-Right
    {"kUP3", 152},   // Alt-Up
    {"kDN3", 160},   // Alt-Down
    {"kDC3", 163},   // Alt-Delete
}};

const std::array<ExtraKeySequence, 29> kExtraKeySequences = {{
    {"\x1b[1~", 71},  {"\x1b[7~", 71},  {"\x1b[H", 71},  {"\x1bOH", 71},    // Home
    {"\x1b[4~", 79},  {"\x1b[8~", 79},  {"\x1b[F", 79},  {"\x1bOF", 79},    // End
    {"\x1b[Z", 15},                                                         // Shift-Tab
    {"\x1b[5;5~", 132}, {"\x1b[5^", 132},                                   // Ctrl-PgUp
    {"\x1b[6;5~", 118}, {"\x1b[6^", 118},                                   // Ctrl-PgDn
    {"\x1b[11~", 59}, {"\x1b[[A", 59},  {"\x1bOP", 59},                     // F1
    {"\x1b[12~", 60}, {"\x1b[[B", 60},  {"\x1bOQ", 60},                     // F2
    {"\x1b[5~", 73},  {"\x1b[6~", 81},                                      // PgUp, PgDn
    // The arrows in both cursor-key modes: terminfo knows only one of them.
    {"\x1b[A", 72},   {"\x1b[B", 80},  {"\x1b[C", 77},  {"\x1b[D", 75},
    {"\x1bOA", 72},   {"\x1bOB", 80},  {"\x1bOC", 77},  {"\x1bOD", 75},
}};

void RuntimeKeyCodes::Add(int code, std::uint8_t scan) {
  if (code <= 0 || count == entries.size()) return;
  entries[count++] = {code, scan};
}

DecodedKey DecodeCharacter(char32_t ch) {
  if (ch == 3) return {DecodedKey::Kind::Break, {}};
  if (ch == 127) return Char(8);  // Backspace as ^?
  if (ch == 0) return Ext(3);     // Ctrl-@, as the PC reports it (0, 3)
  if (ch < 127) return Char(static_cast<std::uint8_t>(ch));
  // A character typed in the locale's own set: its code page 437 byte when
  // there is one.
  for (int byte = 128; byte < 256; ++byte)
    if (Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == ch) return Char(static_cast<std::uint8_t>(byte));
  return Ext(kUnknownScan);
}

DecodedKey DecodeKeyCode(int code, const RuntimeKeyCodes& runtime) {
  if (code >= kPrivateKeyBase && code < kPrivateKeyBase + 256)
    return Ext(static_cast<std::uint8_t>(code - kPrivateKeyBase));
  for (std::size_t i = 0; i < runtime.count; ++i)
    if (runtime.entries[i].code == code) return Ext(runtime.entries[i].scan);
  if (code >= KEY_F0 && code <= KEY_F(63)) return DecodeFunctionKey(code - KEY_F0);
  switch (code) {
    case KEY_RESIZE:
      return {DecodedKey::Kind::Resize, {}};
    case KEY_MOUSE:
      return {DecodedKey::Kind::Ignore, {}};
    case KEY_BACKSPACE:
      return Char(8);
    case KEY_ENTER:
      return Char(13);
    case KEY_BTAB:
      return Ext(15);
    case KEY_UP:
    case KEY_SR:  // Shift-Up; the PC reports shifted grey arrows as plain ones
      return Ext(72);
    case KEY_DOWN:
    case KEY_SF:
      return Ext(80);
    case KEY_LEFT:
    case KEY_SLEFT:
      return Ext(75);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return Ext(77);
    case KEY_HOME:
    case KEY_A1:
    case KEY_SHOME:
      return Ext(71);
    case KEY_END:
    case KEY_C1:
    case KEY_SEND:
      return Ext(79);
    case KEY_PPAGE:
    case KEY_A3:
    case KEY_SPREVIOUS:
      return Ext(73);
    case KEY_NPAGE:
    case KEY_C3:
    case KEY_SNEXT:
      return Ext(81);
    case KEY_B2:
      return Ext(76);
    case KEY_IC:
    case KEY_SIC:
      return Ext(82);
    case KEY_DC:
    case KEY_SDC:
      return Ext(83);
    default:
      return Ext(kUnknownScan);
  }
}
