/*
 * Feeds byte strings to a KeyParser and checks which PC keys come out, in what order, and which
 * bytes stay held back. The usual path is from a terminfo-like map through TableFor to a key
 * table, from there into a fresh parser, then Feed, and then Next until it gives nothing.
 * Next(true) stands for the Esc delay having run out, so a test that leaves it out proves that a
 * key is complete without waiting. Expected and actual key lists are mostly turned into text by
 * Show before they are compared, which makes a failure readable. The last test builds its tables
 * from the terminfo database of the system instead of the maps written here.
 */
#include "terminal/key_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "terminal/keys.h"

// The terminfo database itself, for the test against the real entries; only
// the terminfo layer of ncurses, no curses windows.
#include <curses.h>
#include <term.h>

namespace {

using Kind = DecodedKey::Kind;
using Keys = std::vector<DecodedKey>;

// A plain character has its code in ch and 0 in scan; Ext below is the reverse, with ch 0 marking
// that the scan code counts. Ch(3) and Ext(3) are therefore different keys.
DecodedKey Ch(std::uint8_t ch) { return {Kind::Key, {ch, 0}}; }
DecodedKey Ext(std::uint8_t scan) { return {Kind::Key, {0, scan}}; }
// Expected wherever a sequence is recognised as one unit but has no PC key. It is a real key in
// the list, unlike a mouse report, which leaves no entry.
const DecodedKey kUnknown = Ext(kUnknownScan);
// Break is a kind of its own and not a character: byte 3 gives this, while byte 0 gives Ext(3),
// where the 3 is a scan code.
const DecodedKey kBreak = {Kind::Break, {}};
const DecodedKey kEscKey = Ch(Key::Esc);

// Makes input bytes readable in failure messages: "\x1b[5~" becomes ESC[5~ and byte 0xC3 becomes
// <C3>. The loop variable is unsigned so that bytes from 0x80 up compare as large values and print
// as two hex digits.
std::string Show(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Writes each key as ch,scan in decimal, so 'a' followed by F12 gives [97,0 0,134] and no keys at
// all give []. The tests compare these texts, so two lists match when they have the same keys in
// the same order.
std::string Show(const Keys& keys) {
  std::string out;
  for (const DecodedKey& k : keys) {
    if (!out.empty()) out += ' ';
    if (k.kind == Kind::Break) {
      out += "Break";
    } else if (k.kind != Kind::Key) {
      // A kind that is neither Key nor Break gets a mark that no expected list contains, so it
      // fails the comparison instead of passing for a key.
      out += "?";
    } else {
      // to_string takes the byte as an integer, so control characters and codes above 127 show up
      // as numbers.
      out += std::to_string(k.key.ch) + "," + std::to_string(k.key.scan);
    }
  }
  return "[" + out + "]";
}

// clang-format off
// Terminfo entries as the real ones have them (the key capabilities only),
// so that the table and the parser meet the same conflicts: rxvt's and
// vt220's kfnd and kslt on the strings tmux sends for Home and End, the
// linux console's Shift-Tab, xterm's application cursor keys.
using Entry = std::map<std::string, std::string>;

// The arrows are listed in their ESC O form, while the cases also send ESC [ A. The modified keys
// carry a number after the semicolon, as in ESC [ 1 ; 2 P for Shift-F1, and kmous is the beginning
// of a mouse report and not a key.
const Entry kXterm256 = {
    {"kcuu1", "\x1bOA"},     {"kcud1", "\x1bOB"},      {"kcub1", "\x1bOD"},     {"kcuf1", "\x1bOC"},
    {"khome", "\x1bOH"},     {"kend", "\x1bOF"},       {"kpp", "\x1b[5~"},      {"knp", "\x1b[6~"},
    {"kcbt", "\x1b[Z"},      {"kich1", "\x1b[2~"},     {"kdch1", "\x1b[3~"},    {"kbs", "\x7f"},
    {"kent", "\x1bOM"},      {"kf1", "\x1bOP"},        {"kf2", "\x1bOQ"},       {"kf12", "\x1b[24~"},
    {"kf13", "\x1b[1;2P"},   {"kf37", "\x1b[1;6P"},    {"kri", "\x1b[1;2A"},    {"kind", "\x1b[1;2B"},
    {"kHOM", "\x1b[1;2H"},   {"kEND", "\x1b[1;2F"},    {"kPRV5", "\x1b[5;5~"},  {"kNXT5", "\x1b[6;5~"},
    {"kUP5", "\x1b[1;5A"},   {"kPRV6", "\x1b[5;6~"},   {"kbeg", "\x1bOE"},      {"kmous", "\x1b[<"},
    {"kb2", "\x1bOu"},
};
// ESC O A is listed here as kUP6, yet the cases expect plain Up for it. ESC [ 8 ^ has the name kel
// alone, so it comes out as unknown, in contrast to the next entry.
const Entry kRxvt = {
    {"kcuu1", "\x1b[A"},  {"kcud1", "\x1b[B"}, {"kcub1", "\x1b[D"},  {"kcuf1", "\x1b[C"},  {"khome", "\x1b[7~"},
    {"kend", "\x1b[8~"},  {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},   {"kcbt", "\x1b[Z"},   {"kdch1", "\x1b[3~"},
    {"kbs", "\x7f"},      {"kf1", "\x1b[11~"}, {"kf2", "\x1b[12~"},  {"kfnd", "\x1b[1~"},  {"kslt", "\x1b[4~"},
    {"kDC", "\x1b[3$"},   {"kLFT", "\x1b[d"},  {"kel", "\x1b[8^"},   {"kUP5", "\x1bOa"},   {"kUP6", "\x1bOA"},
    {"kmous", "\x1b[M"},
};
// kel and kEND5 share the string ESC [ 8 ^. The cases expect Ext(117), so the name that has a PC
// key must win over the one that has none, whichever of the two is looked up first.
const Entry kRxvtUnicode = {
    {"kcuu1", "\x1b[A"},  {"khome", "\x1b[7~"},  {"kend", "\x1b[8~"},   {"kfnd", "\x1b[1~"},
    {"kslt", "\x1b[4~"},  {"kFND", "\x1b[1$"},   {"kIC", "\x1b[2$"},    {"kel", "\x1b[8^"},
    {"kPRV5", "\x1b[5^"}, {"kNXT5", "\x1b[6^"},  {"kEND5", "\x1b[8^"},  {"kmous", "\x1b[M"},
};
// Has no khome or kend: ESC [ 1 ~ and ESC [ 4 ~ appear under kfnd and kslt, and must still come
// out as Home and End. Its kbs is ^H, but ^? has to give Backspace too.
const Entry kVt220 = {
    {"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kbs", "\b"},        {"kf1", "\x1bOP"},   {"kf2", "\x1bOQ"},
    {"kfnd", "\x1b[1~"}, {"kslt", "\x1b[4~"}, {"khlp", "\x1b[28~"}, {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},
};
// F1 to F3 have a second bracket, which by the general CSI grammar would already be a final byte;
// stopping there would leave the A of ESC [ [ A to be typed. kspd is the single byte 26, which has
// to stay the character Ctrl-Z.
const Entry kLinux = {
    {"kcuu1", "\x1b[A"}, {"kcbt", "\x1b\t"}, {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"}, {"kf1", "\x1b[[A"},
    {"kf2", "\x1b[[B"},  {"kf3", "\x1b[[C"}, {"kb2", "\x1b[G"},    {"kbs", "\x7f"},     {"kspd", "\x1a"},
    {"kmous", "\x1b[M"},
};
// Gives khome and kend the very strings that rxvt and vt220 list as kfnd and kslt, so one reading
// of them has to serve all three terminals.
const Entry kTmux256 = {
    {"kcuu1", "\x1bOA"},   {"kcud1", "\x1bOB"},  {"khome", "\x1b[1~"},   {"kend", "\x1b[4~"},
    {"kpp", "\x1b[5~"},    {"knp", "\x1b[6~"},   {"kcbt", "\x1b[Z"},     {"kf1", "\x1bOP"},
    {"kPRV5", "\x1b[5;5~"}, {"kNXT5", "\x1b[6;5~"}, {"kmous", "\x1b[M"}, {"kbs", "\x7f"},
};

// Keys as ESC and one letter, not shaped like a CSI or SS3 sequence: only
// the terminfo entry tells the parser that ESC J is one key, not Esc and J.
const Entry kHpterm = {
    {"kcuu1", "\x1b" "A"}, {"khome", "\x1bh"}, {"kf1", "\x1bp"}, {"kclr", "\x1bJ"},
    {"kel", "\x1bK"},      {"kbs", "\b"},
};

// Plays the part of terminfo for BuildKeyTable: a name the map lacks gives a null pointer, the
// same answer the lookup over the real database gives. The returned pointers lead into the map's
// strings, so the entry must not change while the table is being built.
std::vector<KeyString> TableFor(const Entry& entry) {
  return BuildKeyTable([&entry](const char* name) -> const char* {
    const auto it = entry.find(name);
    return it == entry.end() ? nullptr : it->second.c_str();
  });
}

// Every key the parser gives for the bytes, then what the Esc delay still
// resolves.
Keys Drain(KeyParser& parser, bool expire = true) {
  Keys keys;
  while (auto k = parser.Next()) keys.push_back(*k);
  // With expire false, an unfinished sequence stays in the parser and is missing from the list, so
  // the caller can tell a complete key from one that the delay had to resolve.
  if (expire)
    while (auto k = parser.Next(true)) keys.push_back(*k);
  return keys;
}

// Uses a new parser for each call, so no held bytes or mouse state can pass from one case to the
// next. The delay is run out at the end, so a trailing lone ESC counts as Esc here.
Keys ParseAll(const Entry& entry, std::string_view bytes, bool utf8 = true) {
  KeyParser parser(TableFor(entry), utf8);
  parser.Feed(bytes);
  return Drain(parser);
}

// Unlike Show, writes bytes as C escapes, so ESC O A becomes \x1bOA and a zero byte becomes \x00.
// The longest piece is four characters and its terminator, which fits the buffer.
std::string ShownBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c < 32 || c >= 127 ? "\\x%02x" : "%c", c);
    out += hex;
  }
  return out;
}

// Every form the parser knows without terminfo, one row each, with no
// terminfo string at all: a form read as the wrong key fails its own row.
TEST(KeyParser, EachBuiltInFormGivesItsKey) {
  struct Form {
    const char* bytes;
    DecodedKey key;
  };
  const Form forms[] = {
      {"\x1b[1~", Ext(Key::Home)},        {"\x1b[7~", Ext(Key::Home)},      {"\x1b[H", Ext(Key::Home)},
      {"\x1bOH", Ext(Key::Home)},         {"\x1b[4~", Ext(Key::End)},       {"\x1b[8~", Ext(Key::End)},
      {"\x1b[F", Ext(Key::End)},          {"\x1bOF", Ext(Key::End)},        {"\x1b[Z", Ext(Key::ShiftTab)},
      {"\x1b[5;5~", Ext(Key::CtrlPgUp)},  {"\x1b[5^", Ext(Key::CtrlPgUp)},  {"\x1b[6;5~", Ext(Key::CtrlPgDn)},
      {"\x1b[6^", Ext(Key::CtrlPgDn)},    {"\x1b[11~", Ext(Key::F1)},       {"\x1b[[A", Ext(Key::F1)},
      {"\x1bOP", Ext(Key::F1)},           {"\x1b[12~", Ext(Key::F2)},       {"\x1b[[B", Ext(Key::F2)},
      {"\x1bOQ", Ext(Key::F2)},           {"\x1b[5~", Ext(Key::PgUp)},      {"\x1b[6~", Ext(Key::PgDn)},
      {"\x1b[A", Ext(Key::Up)},           {"\x1b[B", Ext(Key::Down)},       {"\x1b[C", Ext(Key::Right)},
      {"\x1b[D", Ext(Key::Left)},         {"\x1bOA", Ext(Key::Up)},         {"\x1bOB", Ext(Key::Down)},
      {"\x1bOC", Ext(Key::Right)},        {"\x1bOD", Ext(Key::Left)},
      // Single bytes.
      {"\x03", kBreak},                   {"\x7f", Ch(Key::Backspace)},     {"\x08", Ch(Key::Backspace)},
      {"", Ext(3)},  // byte 0, Ctrl-@, as the PC reports it
      {"\x1b", kEscKey},                  {"\t", Ch(Key::Tab)},             {"\r", Ch(Key::Enter)},
      {"\xc3\xa9", Ch(130)},              // é in UTF-8: its code page 437 byte
  };
  const std::vector<KeyString> table = BuildKeyTable([](const char*) -> const char* { return nullptr; });
  for (const Form& f : forms) {
    // A C string cannot carry byte 0, since its text ends there. A row whose text ends at once is
    // therefore fed as a string of one zero byte; without this the parser would get no input and
    // the row would test nothing.
    const std::string bytes = *f.bytes == '\0' ? std::string(1, '\0') : std::string(f.bytes);
    KeyParser parser(table, true);
    parser.Feed(bytes);
    // The expected list has exactly one key, so a form that is cut too short fails as well: its
    // leftover bytes would come out as further keys. The lone ESC row needs the delay that Drain
    // runs out.
    EXPECT_EQ(Drain(parser), Keys{f.key}) << ShownBytes(bytes);
  }
}

// The key table comes from entry alone; term is there to name the terminal in a failure message.
// As bytes is a C string, no row here can hold a zero byte.
struct TermCase {
  const char* term;
  const Entry* entry;
  const char* bytes;
  Keys out;
};

TEST(KeyParser, KeysOfEachTerminalBecomePcKeys) {
  // The same bytes may mean different keys under different entries, which is why each row names
  // its own. ESC [ 2 $ is unknown for rxvt, whose map lacks it, but Ext(82) for rxvt-unicode,
  // which lists it as kIC. Under hpterm ESC J is one listed key, while the unlisted ESC x falls
  // apart into Esc and x.
  const TermCase cases[] = {
      {"xterm-256color", &kXterm256, "\x1bOA", {Ext(Key::Up)}},
      {"xterm-256color", &kXterm256, "\x1b[A", {Ext(Key::Up)}},  // normal cursor mode as well
      {"xterm-256color", &kXterm256, "\x1bOH", {Ext(Key::Home)}},
      {"xterm-256color", &kXterm256, "\x1b[H", {Ext(Key::Home)}},
      {"xterm-256color", &kXterm256, "\x1b[1~", {Ext(Key::Home)}},
      {"xterm-256color", &kXterm256, "\x1b[4~", {Ext(Key::End)}},
      {"xterm-256color", &kXterm256, "\x1b[5~", {Ext(Key::PgUp)}},
      {"xterm-256color", &kXterm256, "\x1b[6~", {Ext(Key::PgDn)}},
      {"xterm-256color", &kXterm256, "\x1b[5;5~", {Ext(Key::CtrlPgUp)}},
      {"xterm-256color", &kXterm256, "\x1b[6;5~", {Ext(Key::CtrlPgDn)}},
      {"xterm-256color", &kXterm256, "\x1b[Z", {Ext(Key::ShiftTab)}},
      {"xterm-256color", &kXterm256, "\x1bOP", {Ext(Key::F1)}},
      {"xterm-256color", &kXterm256, "\x1bOQ", {Ext(Key::F2)}},
      {"xterm-256color", &kXterm256, "\x1b[24~", {Ext(134)}},  // F12
      {"xterm-256color", &kXterm256, "\x1b[1;2P", {Ext(84)}},  // Shift-F1
      {"xterm-256color", &kXterm256, "\x1b[1;6P", {kUnknown}},  // Ctrl-Shift-F1: no PC key
      {"xterm-256color", &kXterm256, "\x1b[1;2A", {Ext(Key::Up)}},  // Shift-Up as the PC gives it
      {"xterm-256color", &kXterm256, "\x1b[1;2H", {Ext(Key::Home)}},
      {"xterm-256color", &kXterm256, "\x1b[1;5A", {Ext(141)}},  // Ctrl-Up
      {"xterm-256color", &kXterm256, "\x1b[5;6~", {kUnknown}},  // Ctrl-Shift-PgUp
      {"xterm-256color", &kXterm256, "\x1b[2~", {Ext(82)}},
      {"xterm-256color", &kXterm256, "\x1b[3~", {Ext(83)}},
      {"xterm-256color", &kXterm256, "\x1bOu", {Ext(76)}},  // keypad 5
      {"xterm-256color", &kXterm256, "\x1bOE", {kUnknown}},  // kbeg
      {"xterm-256color", &kXterm256, "\x1bOM", {Ch(Key::Enter)}},
      {"xterm-256color", &kXterm256, "\x7f", {Ch(Key::Backspace)}},
      {"xterm-256color", &kXterm256, "\b", {Ch(Key::Backspace)}},
      {"rxvt", &kRxvt, "\x1b[1~", {Ext(Key::Home)}},  // as tmux sends it, not rxvt's Find
      {"rxvt", &kRxvt, "\x1b[4~", {Ext(Key::End)}},   // not rxvt's Select
      {"rxvt", &kRxvt, "\x1b[7~", {Ext(Key::Home)}},
      {"rxvt", &kRxvt, "\x1b[8~", {Ext(Key::End)}},
      {"rxvt", &kRxvt, "\x1b[11~", {Ext(Key::F1)}},
      {"rxvt", &kRxvt, "\x1b[12~", {Ext(Key::F2)}},
      {"rxvt", &kRxvt, "\x1b[5^", {Ext(Key::CtrlPgUp)}},
      {"rxvt", &kRxvt, "\x1b[6^", {Ext(Key::CtrlPgDn)}},
      {"rxvt", &kRxvt, "\x1b[3$", {Ext(83)}},  // Shift-Delete
      {"rxvt", &kRxvt, "\x1b[d", {Ext(Key::Left)}},  // Shift-Left
      {"rxvt", &kRxvt, "\x1b[8^", {kUnknown}},  // kel
      {"rxvt", &kRxvt, "\x1bOA", {Ext(Key::Up)}},  // terminfo's Ctrl-Shift-Up is the other cursor mode
      {"rxvt", &kRxvt, "\x1b[Z", {Ext(Key::ShiftTab)}},
      {"rxvt", &kRxvt, "\x1b[2$", {kUnknown}},  // an rxvt key the entry lacks, taken whole
      {"rxvt-unicode", &kRxvtUnicode, "\x1b[1~", {Ext(Key::Home)}},
      {"rxvt-unicode", &kRxvtUnicode, "\x1b[4~", {Ext(Key::End)}},
      {"rxvt-unicode", &kRxvtUnicode, "\x1b[2$", {Ext(82)}},
      {"rxvt-unicode", &kRxvtUnicode, "\x1b[1$", {kUnknown}},
      {"rxvt-unicode", &kRxvtUnicode, "\x1b[8^", {Ext(117)}},  // Ctrl-End before kel
      {"rxvt-unicode", &kRxvtUnicode, "\x1b[5^", {Ext(Key::CtrlPgUp)}},
      {"vt220", &kVt220, "\x1b[1~", {Ext(Key::Home)}},
      {"vt220", &kVt220, "\x1b[4~", {Ext(Key::End)}},
      {"vt220", &kVt220, "\x1b[28~", {kUnknown}},  // Help
      {"vt220", &kVt220, "\b", {Ch(Key::Backspace)}},
      {"vt220", &kVt220, "\x7f", {Ch(Key::Backspace)}},
      {"vt220", &kVt220, "\x1bOP", {Ext(Key::F1)}},
      {"linux", &kLinux, "\x1b[Z", {Ext(Key::ShiftTab)}},
      {"linux", &kLinux, "\x1b\t", {Ext(Key::ShiftTab)}},
      {"linux", &kLinux, "\x1b[1~", {Ext(Key::Home)}},
      {"linux", &kLinux, "\x1b[4~", {Ext(Key::End)}},
      {"linux", &kLinux, "\x1b[[A", {Ext(Key::F1)}},
      {"linux", &kLinux, "\x1b[[B", {Ext(Key::F2)}},
      {"linux", &kLinux, "\x1b[[C", {Ext(61)}},
      {"linux", &kLinux, "\x1b[G", {Ext(76)}},
      {"linux", &kLinux, "\x1a", {Ch(26)}},  // Ctrl-Z stays a character, not kspd
      {"hpterm", &kHpterm, "\x1b" "A", {Ext(Key::Up)}},
      {"hpterm", &kHpterm, "\x1bh", {Ext(Key::Home)}},
      {"hpterm", &kHpterm, "\x1bp", {Ext(Key::F1)}},
      {"hpterm", &kHpterm, "\x1bJ", {kUnknown}},  // Clear: one key, not Esc and J
      {"hpterm", &kHpterm, "\x1bK", {kUnknown}},
      {"hpterm", &kHpterm, "\x1bx", {kEscKey, Ch('x')}},
      {"tmux-256color", &kTmux256, "\x1b[1~", {Ext(Key::Home)}},
      {"tmux-256color", &kTmux256, "\x1b[4~", {Ext(Key::End)}},
      {"tmux-256color", &kTmux256, "\x1bOH", {Ext(Key::Home)}},
      {"tmux-256color", &kTmux256, "\x1b[5;5~", {Ext(Key::CtrlPgUp)}},
      {"tmux-256color", &kTmux256, "\x1b[6;5~", {Ext(Key::CtrlPgDn)}},
      {"tmux-256color", &kTmux256, "\x1b[Z", {Ext(Key::ShiftTab)}},
  };
  for (const TermCase& c : cases)
    EXPECT_EQ(Show(ParseAll(*c.entry, c.bytes)), Show(c.out)) << c.term << " " << Show(c.bytes);
}

// bytes is a std::string and not a C string, so that a row can hold a zero byte or a long run
// built by a constructor.
struct BytesCase {
  const char* name;
  std::string bytes;
  Keys out;
};

TEST(KeyParser, CharactersBecomeTheirPcBytes) {
  // A well-formed character without a code page 437 byte gives one unknown key, however long it
  // is: F0 9F 98 80 gives one. Ill-formed input gives one per byte: after F4 the second byte may
  // be at most 8F, so F4 90 80 80 gives four. Some literals are split in two because a hex escape
  // takes in every hex digit after it, and "\x80a" would be a single escape.
  const BytesCase cases[] = {
      {"Ctrl-C is Ctrl-Break", "\x03", {kBreak}},
      {"Backspace as ^?", "\x7f", {Ch(8)}},
      {"Backspace as ^H", "\b", {Ch(8)}},
      {"Enter in raw mode", "\r", {Ch(13)}},
      {"Ctrl-J stays a line feed", "\n", {Ch(10)}},
      {"Tab", "\t", {Ch(9)}},
      {"Ctrl-X", "\x18", {Ch(24)}},
      {"Ctrl-@ as the PC gives it, never 0,0", std::string(1, '\0'), {Ext(3)}},
      {"printable", " ~Az", {Ch(' '), Ch('~'), Ch('A'), Ch('z')}},
      {"e acute", "\xc3\xa9", {Ch(130)}},
      {"pound sign", "\xc2\xa3", {Ch(156)}},
      {"light shade", "\xe2\x96\x91", {Ch(176)}},
      {"no code page 437 byte", "\xe2\x82\xac", {kUnknown}},
      {"four-byte character", "\xf0\x9f\x98\x80", {kUnknown}},
      {"C1 control U+0085", "\xc2\x85", {kUnknown}},
      {"stray continuation byte, then text", "\x80" "a", {kUnknown, Ch('a')}},
      {"lead byte broken off by text", "\xc3" "a", {kUnknown, Ch('a')}},
      {"overlong slash", "\xc0\xaf", {kUnknown, kUnknown}},
      {"overlong three-byte form", "\xe0\x80\xaf", {kUnknown, kUnknown, kUnknown}},
      {"surrogate", "\xed\xa0\x80", {kUnknown, kUnknown, kUnknown}},
      {"above U+10FFFF", "\xf4\x90\x80\x80", {kUnknown, kUnknown, kUnknown, kUnknown}},
  };
  for (const BytesCase& c : cases) EXPECT_EQ(Show(ParseAll(kXterm256, c.bytes)), Show(c.out)) << c.name;
}

TEST(KeyParser, WithoutUtf8HighBytesAreLatin1Characters) {
  // With utf8 false, a high byte is the code point of the same value: E9 is U+00E9 and gives
  // character 130, the key that C3 A9 gives in UTF-8.
  const BytesCase cases[] = {
      {"e acute", "\xe9", {Ch(130)}},
      {"pound sign", "\xa3", {Ch(156)}},
      {"C1 control", "\x85", {kUnknown}},
      {"UTF-8 bytes are taken one by one", "\xc3\xa9", {kUnknown, kUnknown}},  // Ã and © have no cp437 byte
      {"keys still work", "\x1bOA\x03", {Ext(Key::Up), kBreak}},
  };
  for (const BytesCase& c : cases)
    EXPECT_EQ(Show(ParseAll(kXterm256, c.bytes, false)), Show(c.out)) << c.name;
}

TEST(KeyParser, UnknownSequencesAndMouseReports) {
  // The plain 'a' after many sequences shows where the parser stops: taking too much would swallow
  // it, and taking too little would type the rest of the sequence before it. An X10 report has
  // three bytes after ESC [ M whatever their values, so ESC O A in that place must not become Up.
  // When ESC or a control breaks off a sequence, the broken part is one unknown key and the
  // breaking byte starts afresh.
  const BytesCase cases[] = {
      {"unknown CSI is one key", "\x1b[99~" "a", {kUnknown, Ch('a')}},
      {"private CSI reply is one key", "\x1b[?1;2c" "a", {kUnknown, Ch('a')}},
      {"CSI with an intermediate", "\x1b[1 q" "a", {kUnknown, Ch('a')}},
      {"unknown SS3 is one key", "\x1bOz" "a", {kUnknown, Ch('a')}},
      {"SS3 with a modifier", "\x1bO5P" "a", {kUnknown, Ch('a')}},
      {"bracketed paste markers", "\x1b[200~x\x1b[201~", {kUnknown, Ch('x'), kUnknown}},
      {"SGR mouse press and release dropped", "\x1b[<0;10;5M\x1b[<0;10;5m" "a", {Ch('a')}},
      {"X10 mouse report dropped", "\x1b[M !!" "a", {Ch('a')}},
      {"X10 report with bytes that look like a key", "\x1b[M\x1bOA" "b", {Ch('b')}},
      {"CSI broken off by another sequence", "\x1b[1\x1bOA", {kUnknown, Ext(Key::Up)}},
      {"CSI broken off by a control", "\x1b[1\r", {kUnknown, Ch(13)}},
      {"ESC and a letter is Esc, then the letter", "\x1bx", {kEscKey, Ch('x')}},
      {"ESC ESC sequence: Esc, then the key", "\x1b\x1bOA", {kEscKey, Ext(Key::Up)}},
      {"ESC and Ctrl-C", "\x1b\x03", {kEscKey, kBreak}},
      {"longer than any key, still one key", "\x1b[" + std::string(40, '1') + "~a", {kUnknown, Ch('a')}},
  };
  for (const BytesCase& c : cases) EXPECT_EQ(Show(ParseAll(kXterm256, c.bytes)), Show(c.out)) << c.name;
  // clang-format on
}

// Keys typed ahead arrive in one read; each comes out in turn, nothing
// waits for the delay.
TEST(KeyParser, SeveralKeysInOneRead) {
  KeyParser parser(TableFor(kXterm256), true);
  // The literal is divided after \x03 because the following c is a hex digit and would become part
  // of the escape.
  parser.Feed(
      "ab\x1bOA\r\xc3\xa9\x1b[5;5~\x1b[<0;1;1M\x03"
      "c\x1bOP");
  // The delay is not run out here, so each of the nine keys must be complete from its bytes alone.
  // The mouse report between Ctrl-PgUp and Break leaves no trace.
  EXPECT_EQ(Show(Drain(parser, false)),
            Show({Ch('a'), Ch('b'), Ext(Key::Up), Ch(13), Ch(130), Ext(Key::CtrlPgUp), kBreak, Ch('c'), Ext(Key::F1)}));
  EXPECT_FALSE(parser.WaitingForMore());
  EXPECT_TRUE(parser.Empty());
}

// However the reads cut the stream, the keys are the same as from one read.
TEST(KeyParser, AnyReadSizeGivesTheSameKeys) {
  // Mixes text, listed and unknown sequences, UTF-8, both kinds of mouse report and a version
  // answer, so that the cuts below fall inside each of them.
  const std::string stream =
      "Question 1?\r\x1bOB\x1b[5;5~\xc3\xa9\xe2\x96\x91\x1b[<0;12;3M\x1b[99~\x1b[1~\x1b[4~\x7f\x03"
      "\x1bx\x1b[M !!\x1b[1;2P\x1bOP\x1bP>|XTerm(390)\x1b\\\x1b[Z";
  KeyParser whole(TableFor(kXterm256), true);
  whole.Feed(stream);
  const Keys expected = Drain(whole, false);
  // The question and its Enter give 12 keys, the next seven sequences, characters and single bytes
  // that are keys up to Backspace and Break bring 21, ESC x adds two, and Shift-F1, F1 and
  // Shift-Tab make 26. Stopping here on a wrong count matters, because the loop below would accept
  // a wrong list as long as every read size gave the same one.
  ASSERT_EQ(expected.size(), 26u);  // the two mouse reports and the version answer give none
  for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
    KeyParser parser(TableFor(kXterm256), true);
    Keys got;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      // Next is called without the delay after each read, so an ESC that happens to end a chunk
      // must be held and not given as Esc. The last chunk may be shorter, since substr stops at
      // the end of the stream.
      parser.Feed(std::string_view(stream).substr(at, chunk));
      while (auto k = parser.Next()) got.push_back(*k);
    }
    EXPECT_EQ(Show(got), Show(expected)) << "reads of " << chunk << " bytes";
    EXPECT_TRUE(parser.Empty()) << "reads of " << chunk << " bytes";
  }
}

// The terminal's answer to the version query is no key: it is taken out of
// the stream whole, wherever it stands, and kept for the backend once.
// ESC P otherwise is Alt-P; an answer cut off by the Esc delay, or too
// long, is dropped, never typed.
TEST(KeyParser, TheVersionAnswerIsTakenOutOfTheKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    Keys out;
    std::optional<std::string> report;
  };
  // The answer starts with ESC P > | and ends with ESC \, and the report is the text between them,
  // here XTerm(390).
  const std::string answer = "\x1bP>|XTerm(390)\x1b\\";
  // The > and | decide the matter: ESC P 1 $ r lacks them and is typed as Esc and four characters.
  // In the row with 300 characters the report is lost, but its end must still be found, or the 'a'
  // after it would be lost too.
  const Case cases[] = {
      {"alone", answer, {}, "XTerm(390)"},
      {"between keys", "a" + answer + "b", {Ch('a'), Ch('b')}, "XTerm(390)"},
      {"before a key sequence", answer + "\x1bOA", {Ext(Key::Up)}, "XTerm(390)"},
      {"Alt-P is Esc, then P", "\x1bPx", {kEscKey, Ch('P'), Ch('x')}, std::nullopt},
      {"another DCS is Esc, then its bytes", "\x1bP1$r", {kEscKey, Ch('P'), Ch('1'), Ch('$'), Ch('r')}, std::nullopt},
      {"cut off by the delay", "\x1bP>|XTer", {}, std::nullopt},
      {"too long", "\x1bP>|" + std::string(300, 'x') + "\x1b\\" + "a", {Ch('a')}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyParser parser(TableFor(kXterm256), true);
    parser.Feed(c.bytes);
    EXPECT_EQ(Show(Drain(parser)), Show(c.out));
    EXPECT_EQ(parser.TakeVersionReport(), c.report);
    EXPECT_EQ(parser.TakeVersionReport(), std::nullopt);  // taken once
    EXPECT_TRUE(parser.Empty());
  }
  // Split anywhere, it waits for its end and never gives a key.
  for (std::size_t cut = 1; cut < answer.size(); ++cut) {
    KeyParser parser(TableFor(kXterm256), true);
    // A cut of 1 leaves a lone ESC and a cut of 2 leaves ESC P, both of which could still be typed
    // keys, so the parser may not decide yet. The largest cut, 15 of 16 bytes, falls inside the
    // closing ESC \.
    parser.Feed(answer.substr(0, cut));
    EXPECT_EQ(parser.Next(), std::nullopt) << cut;
    EXPECT_TRUE(parser.WaitingForMore()) << cut;
    // The z arrives in the same read as the end of the answer, which shows that the parser goes
    // straight back to reading keys and drops nothing beyond the end.
    parser.Feed(answer.substr(cut) + "z");
    EXPECT_EQ(Show(Drain(parser, false)), Show({Ch('z')})) << cut;
    EXPECT_EQ(parser.TakeVersionReport(), "XTerm(390)") << cut;
  }
}

// A key whose bytes come in several reads, split at every point: nothing
// before the last byte, WaitingForMore in between, the key at the end.
TEST(KeyParser, AKeySplitAcrossReadsWaitsForItsLastByte) {
  struct Case {
    const Entry* entry;
    std::string bytes;
    DecodedKey out;
  };
  // The rxvt row is a special one: in the general CSI grammar $ is an intermediate byte with a
  // final byte still to come, but here it ends the key, and the parser must know that without the
  // delay. ESC [ [ A likewise has to wait after its second bracket.
  const Case cases[] = {
      {&kXterm256, "\x1bOA", Ext(Key::Up)},
      {&kXterm256, "\x1b[5;5~", Ext(Key::CtrlPgUp)},
      {&kXterm256, "\x1b[1;2P", Ext(84)},
      {&kXterm256, "\x1b[24~", Ext(134)},
      {&kXterm256, "\x1b[1;7Q", kUnknown},  // unknown, still taken whole
      {&kRxvt, "\x1b[2$", kUnknown},
      {&kLinux, "\x1b[[A", Ext(Key::F1)},
      {&kXterm256, "\xc3\xa9", Ch(130)},
      {&kXterm256, "\xe2\x96\x91", Ch(176)},
      {&kXterm256, "\xf0\x9f\x98\x80", kUnknown},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyParser parser(TableFor(*c.entry), true);
      parser.Feed(std::string_view(c.bytes).substr(0, cut));
      // An early call must give nothing and also keep the bytes, since the rest of the key is fed
      // to the same parser. For ESC [ 5 ; 5 ~ the cuts run from 1 to 5, beginning with a lone ESC.
      EXPECT_EQ(parser.Next(), std::nullopt) << Show(c.bytes) << " cut at " << cut;
      EXPECT_TRUE(parser.WaitingForMore()) << Show(c.bytes) << " cut at " << cut;
      parser.Feed(std::string_view(c.bytes).substr(cut));
      // Asked before Next is called, so the answer has to come from the bytes held and not from
      // the result of an earlier call.
      EXPECT_FALSE(parser.WaitingForMore()) << Show(c.bytes) << " cut at " << cut;
      EXPECT_EQ(Show(Drain(parser, false)), Show({c.out})) << Show(c.bytes) << " cut at " << cut;
    }
    // Byte by byte.
    KeyParser parser(TableFor(*c.entry), true);
    Keys got;
    for (char b : c.bytes) {
      parser.Feed(std::string_view(&b, 1));
      while (auto k = parser.Next()) got.push_back(*k);
    }
    EXPECT_EQ(Show(got), Show({c.out})) << Show(c.bytes) << " byte by byte";
  }
}

// What the bytes so far resolve to when the Esc delay runs out with no more
// coming, and what bytes arriving after that then give.
TEST(KeyParser, TheEscDelayResolvesWhatIsUnfinished) {
  struct Case {
    const char* name;
    std::string before;  // then the delay runs out
    Keys atExpiry;
    std::string after;
    Keys then;
  };
  // After the delay nothing of the old sequence may linger. ESC [ 1 ; resolves to one unknown key,
  // so a late 5A is two typed characters and not the end of Ctrl-Up. An unfinished mouse report
  // gives no key even then.
  const Case cases[] = {
      {"lone ESC is the Esc key", "\x1b", {kEscKey}, "", {}},
      {"Esc, then a key after the delay", "\x1b", {kEscKey}, "\x1bOA", {Ext(Key::Up)}},
      {"Esc twice", "\x1b", {kEscKey}, "\x1b", {}},
      {"text, then a lone ESC", "ab\x1b", {Ch('a'), Ch('b'), kEscKey}, "", {}},
      {"ESC [ cut off: one unknown key, not Esc and text", "\x1b[", {kUnknown}, "A", {Ch('A')}},
      {"ESC O cut off", "\x1bO", {kUnknown}, "", {}},
      {"modifier sequence cut off mid-way", "\x1b[1;", {kUnknown}, "5A", {Ch('5'), Ch('A')}},
      {"prefix of a listed key cut off", "\x1b[5;5", {kUnknown}, "~", {Ch('~')}},
      {"mouse report cut off is still dropped", "\x1b[<0;1", {}, "x", {Ch('x')}},
      {"UTF-8 cut off", "\xe2\x96", {kUnknown}, "a", {Ch('a')}},
  };
  for (const Case& c : cases) {
    KeyParser parser(TableFor(kXterm256), true);
    parser.Feed(c.before);
    Keys got;
    while (auto k = parser.Next()) got.push_back(*k);
    // The complete keys have been taken out by now, so this asks about the unfinished tail. In the
    // row with ab before the ESC, the answer would be no while a was still the next key.
    EXPECT_TRUE(parser.WaitingForMore()) << c.name;
    while (auto k = parser.Next(true)) got.push_back(*k);
    EXPECT_EQ(Show(got), Show(c.atExpiry)) << c.name;
    parser.Feed(c.after);
    // Cleared so that the second comparison sees just the keys from the later bytes.
    got.clear();
    while (auto k = parser.Next()) got.push_back(*k);
    EXPECT_EQ(Show(got), Show(c.then)) << c.name;
    // A lone ESC left over waits again, for its own delay.
    EXPECT_EQ(parser.WaitingForMore(), c.after == "\x1b") << c.name;
  }
}

// Nothing to wait for: no bytes, complete keys only, a complete mouse
// report; with a report before an unfinished key, the wait is for the key.
TEST(KeyParser, WaitingForMoreOnlyForAnUnfinishedKey) {
  struct Case {
    const char* name;
    std::string bytes;
    bool waiting;
  };
  // The answer concerns the next key in line and not the last bytes. ESC [ 1 ; 2 may still become
  // Shift-F1 with a P, so it waits, whereas a run of 40 digits is past the length of any key and
  // must not hold up the input for the delay.
  const Case cases[] = {
      {"nothing", "", false},
      {"a character", "a", false},
      {"a key and an ESC after it", "a\x1b", false},  // the key comes first
      {"a whole mouse report", "\x1b[<0;1;1M", false},
      {"a mouse report, then an ESC", "\x1b[<0;1;1M\x1b", true},
      {"a listed key complete but for a longer one", "\x1b[1;2", true},
      {"a sequence longer than any key", "\x1b[" + std::string(40, '1'), false},
  };
  for (const Case& c : cases) {
    KeyParser parser(TableFor(kXterm256), true);
    parser.Feed(c.bytes);
    EXPECT_EQ(parser.WaitingForMore(), c.waiting) << c.name;
  }
}

TEST(KeyParser, TableTakesEachTerminfoStringOnceAndLeavesSingleBytesToTheParser) {
  const std::vector<KeyString> table = TableFor(kRxvt);
  std::map<std::string, int> count;
  for (const KeyString& k : table) {
    EXPECT_FALSE(k.bytes.empty());
    // Single ASCII bytes such as the ^? of kbs are read by the parser itself, so they may not
    // appear in the table. The cast keeps a byte from 0x80 up from being negative, and so below
    // 0x80, where char is signed.
    EXPECT_FALSE(k.bytes.size() == 1 && static_cast<unsigned char>(k.bytes[0]) < 0x80) << Show(k.bytes);
    ++count[k.bytes];
  }
  // ESC [ A, for example, is both kcuu1 of this entry and a built-in form, yet it may stand in the
  // table once, so that a string has a single meaning.
  for (const auto& [bytes, n] : count) EXPECT_EQ(n, 1) << Show(bytes);
  // As a key, this string would match the start of an X10 mouse report, and the three bytes after
  // it would come out as typed characters.
  EXPECT_EQ(count.count("\x1b[M"), 0u) << "kmous is no key";
  // A terminal without terminfo key strings still has the common forms.
  KeyParser bare(BuildKeyTable([](const char*) -> const char* { return nullptr; }), true);
  bare.Feed("\x1b[A\x1bOB\x1b[1~\x1b[4~\x1b[Z\x1bOP\x1b[12~\x1b[5^\x1b[6;5~");
  EXPECT_EQ(Show(Drain(bare)), Show({Ext(Key::Up), Ext(Key::Down), Ext(Key::Home), Ext(Key::End), Ext(Key::ShiftTab),
                                     Ext(Key::F1), Ext(Key::F2), Ext(Key::CtrlPgUp), Ext(Key::CtrlPgDn)}));
}

// The same against the system's terminfo database: the terminal's own key
// strings and the forms tmux sends under each TERM.
TEST(KeyParser, RealTerminfoEntries) {
  const char* terms[] = {"xterm-256color", "xterm", "rxvt",          "rxvt-unicode",
                         "vt220",          "linux", "tmux-256color", "screen"};
  int checked = 0;
  for (const char* term : terms) {
    int err = 0;
    // With a place for the error code given, setupterm returns on an unknown terminal; with a null
    // pointer it would print a message and end the whole test program.
    if (setupterm(term, STDOUT_FILENO, &err) != OK) {
      ADD_FAILURE() << "TERM=" << term << " not in the terminfo database (ncurses-term installs it)";
      continue;
    }
    // tigetstr has two ways to say no: null for a capability the terminal lacks, and -1 as a
    // pointer for a name that is not a string capability. Both become null, since reading through
    // the second would crash.
    auto lookup = [](const char* name) -> const char* {
      char* s = tigetstr(name);
      return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
    };
    struct Want {
      const char* cap;
      DecodedKey key;
    };
    // These must work under every terminal in the list, whatever its entry says. The loop below
    // adds the entry's own strings, and a repeat such as ESC [ 5 ~ is merely checked twice.
    std::vector<std::pair<std::string, DecodedKey>> wants = {
        {"\x1b[1~", Ext(Key::Home)}, {"\x1b[4~", Ext(Key::End)},   {"\x1b[Z", Ext(Key::ShiftTab)},
        {"\x1b[A", Ext(Key::Up)},    {"\x1bOA", Ext(Key::Up)},     {"\x1b[5~", Ext(Key::PgUp)},
        {"\x1b[6~", Ext(Key::PgDn)}, {"\x7f", Ch(Key::Backspace)}, {"\b", Ch(Key::Backspace)},
    };
    // A capability that the terminal lacks is passed over, so each terminal is held to the strings
    // it does list. Each string is copied into wants.
    for (const Want& w : {Want{"kcuu1", Ext(Key::Up)}, Want{"kcud1", Ext(Key::Down)}, Want{"kcub1", Ext(Key::Left)},
                          Want{"kcuf1", Ext(Key::Right)}, Want{"khome", Ext(Key::Home)}, Want{"kend", Ext(Key::End)},
                          Want{"kpp", Ext(Key::PgUp)}, Want{"knp", Ext(Key::PgDn)}, Want{"kcbt", Ext(Key::ShiftTab)},
                          Want{"kf1", Ext(Key::F1)}, Want{"kf2", Ext(Key::F2)}, Want{"kPRV5", Ext(Key::CtrlPgUp)},
                          Want{"kNXT5", Ext(Key::CtrlPgDn)}})
      if (const char* s = lookup(w.cap)) wants.emplace_back(s, w.key);
    const std::vector<KeyString> table = BuildKeyTable(lookup);
    for (const auto& [bytes, key] : wants) {
      KeyParser parser(table, true);
      parser.Feed(bytes);
      EXPECT_EQ(Show(Drain(parser)), Show({key})) << "TERM=" << term << " " << Show(bytes);
    }
    // The lookup reads from the current terminal, so it is freed after the table is built and the
    // strings are copied, and before the next round sets up another.
    del_curterm(cur_term);
    ++checked;
  }
  // Guards against a run in which no entry could be loaded and so no key was checked.
  EXPECT_GT(checked, 0);
}

}  // namespace
