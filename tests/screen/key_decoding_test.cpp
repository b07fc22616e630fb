/*
 * Checks how terminal input becomes PC keys, each a character byte and a scan code. Plain
 * characters go through DecodeCharacter and curses key codes through DecodeKeyCode, which also
 * takes a table of codes that are known only at run time. The last test checks the rules for the
 * list of taught escape sequences, whose scan codes reach DecodeKeyCode as offsets from
 * kPrivateKeyBase.
 */
#include "screen/key_decoding.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Kind = DecodedKey::Kind;

// An ordinary key has its character and scan 0; an extended key has character 0 and a scan code
// that tells it apart.
DecodedKey Key(std::uint8_t ch, std::uint8_t scan = 0) { return {Kind::Key, {ch, scan}}; }

TEST(KeyDecoding, CharactersBecomeTheirPcBytes) {
  struct Case {
    const char* name;
    char32_t in;
    DecodedKey out;
  };
  const Case cases[] = {
      {"Ctrl-C is Ctrl-Break", 3, {Kind::Break, {}}},
      {"Backspace as ^?", 127, Key(8)},
      {"Backspace as ^H", 8, Key(8)},
      {"Enter in raw mode", 13, Key(13)},
      {"Ctrl-J stays a line feed", 10, Key(10)},
      {"Esc", 27, Key(27)},
      {"Tab", 9, Key(9)},
      {"Ctrl-X", 24, Key(24)},
      {"Ctrl-S", 19, Key(19)},
      {"Ctrl-@ as the PC gives it, never 0,0", 0, Key(0, 3)},
      {"Space", 32, Key(32)},
      {"Tilde", 126, Key(126)},
      {"e acute", U'\u00E9', Key(130)},
      {"pound sign", U'\u00A3', Key(156)},
      {"light shade", U'\u2591', Key(176)},
      {"no code page 437 byte", U'\u20AC', Key(0, kUnknownScan)},
      {"C1 control", 0x85, Key(0, kUnknownScan)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeCharacter(c.in), c.out) << c.name;
}

TEST(KeyDecoding, KeyCodesBecomeExtendedKeys) {
  RuntimeKeyCodes runtime;
  runtime.Add(600, 132);  // kPRV5 as one terminal numbers it
  runtime.Add(601, 118);  // kNXT5
  runtime.Add(0, 50);     // a name the terminal lacks: ignored
  runtime.Add(-1, 51);
  struct Case {
    const char* name;
    int code;
    DecodedKey out;
  };
  // Curses numbers the function keys in blocks of twelve: F1 to F12 are 1 to 12, with Shift from
  // 13, Ctrl from 25, Ctrl-Shift from 37 and Alt from 49, so Alt-F12 is 48 + 12 = 60. The PC scan
  // codes are not one run: F10 is 68 but F11 is 133.
  const Case cases[] = {
      {"Shift-Tab", KEY_BTAB, Key(0, 15)},
      {"F1", KEY_F(1), Key(0, 59)},
      {"F2", KEY_F(2), Key(0, 60)},
      {"F10", KEY_F(10), Key(0, 68)},
      {"F11", KEY_F(11), Key(0, 133)},
      {"F12", KEY_F(12), Key(0, 134)},
      {"Shift-F1", KEY_F(13), Key(0, 84)},
      {"Ctrl-F1", KEY_F(25), Key(0, 94)},
      {"Alt-F12", KEY_F(60), Key(0, 140)},
      {"Ctrl-Shift-F1: no PC key", KEY_F(37), Key(0, kUnknownScan)},
      {"Home", KEY_HOME, Key(0, 71)},
      {"keypad Home", KEY_A1, Key(0, 71)},
      {"Up", KEY_UP, Key(0, 72)},
      {"PgUp", KEY_PPAGE, Key(0, 73)},
      {"Left", KEY_LEFT, Key(0, 75)},
      {"Shift-Left", KEY_SLEFT, Key(0, 75)},
      {"keypad 5", KEY_B2, Key(0, 76)},
      {"Right", KEY_RIGHT, Key(0, 77)},
      {"End", KEY_END, Key(0, 79)},
      {"keypad End", KEY_C1, Key(0, 79)},
      {"Down", KEY_DOWN, Key(0, 80)},
      {"PgDn", KEY_NPAGE, Key(0, 81)},
      {"Insert", KEY_IC, Key(0, 82)},
      {"Delete", KEY_DC, Key(0, 83)},
      {"Backspace key code", KEY_BACKSPACE, Key(8)},
      {"keypad Enter", KEY_ENTER, Key(13)},
      {"Ctrl-PgUp looked up at run time", 600, Key(0, 132)},
      {"Ctrl-PgDn looked up at run time", 601, Key(0, 118)},
      {"a taught sequence", kPrivateKeyBase + 71, Key(0, 71)},
      {"resize", KEY_RESIZE, {Kind::Resize, {}}},
      {"mouse", KEY_MOUSE, {Kind::Ignore, {}}},
      {"unknown code", KEY_SUSPEND, Key(0, kUnknownScan)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeKeyCode(c.code, runtime), c.out) << c.name;
}

TEST(KeyDecoding, ARuntimeTableKeepsItsCapacity) {
  RuntimeKeyCodes runtime;
  // A hundred additions must overfill the table, so this test needs a capacity below 100. Further
  // additions are then dropped, and the last code, 1099, decodes as unknown. Codes from 1000 up
  // lie above the range of curses' own key constants, so no fixed mapping can answer for them.
  for (int i = 0; i < 100; ++i) runtime.Add(1000 + i, 1);
  EXPECT_EQ(runtime.count, runtime.entries.size());
  EXPECT_EQ(DecodeKeyCode(1000 + 99, runtime), Key(0, kUnknownScan));
}

// The taught sequences must each be a single escape sequence, listed once,
// and lead to a scan code that the screens act on.
TEST(KeyDecoding, TaughtSequencesAreDistinctEscapeSequences) {
  // Kept by hand: a taught sequence that leads to a new scan code fails the test until that code
  // is added here.
  const std::set<int> scansUsed = {15, 59, 60, 71, 72, 73, 75, 77, 79, 80, 81, 118, 132};
  std::set<std::string> seen;
  for (const ExtraKeySequence& k : kExtraKeySequences) {
    const std::string seq = k.sequence;
    EXPECT_GE(seq.size(), 3u) << seq;
    EXPECT_EQ(seq[0], '\x1b') << seq;
    EXPECT_EQ(seq.find('\x1b', 1), std::string::npos) << seq;
    // The message leaves out the leading escape byte, so that printing it does not send the
    // terminal a live sequence.
    EXPECT_TRUE(seen.insert(seq).second) << "listed twice: " << seq.substr(1);
    EXPECT_TRUE(scansUsed.count(k.scan)) << seq.substr(1);
  }
}

}  // namespace
