// The real askwrite binary on a pseudo-terminal: every way out leaves the
// terminal as it was found, and texts loaded from a hostile .SVY file reach
// the terminal only as glyphs, never as control bytes or escape sequences.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "support/output_text.h"
#include "e2e_main.h"
#include "terminal_session.h"

namespace fs = std::filesystem;

namespace {

// The modes a fresh pty starts with: what the program finds before start.
termios FreshPtyModes() {
  int master = -1, slave = -1;
  termios modes{};
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &modes);
    ::close(slave);
    ::close(master);
  }
  return modes;
}

std::string Describe(const termios& t) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o ispeed %u ospeed %u", t.c_iflag, t.c_oflag,
                t.c_cflag, t.c_lflag, static_cast<unsigned>(cfgetispeed(&t)), static_cast<unsigned>(cfgetospeed(&t)));
  return text;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

termios ModesOf(const TerminalSession& s) {
  termios modes{};
  EXPECT_EQ(::tcgetattr(s.masterFd(), &modes), 0) << std::strerror(errno);
  return modes;
}

const char* kPressAnyKey = "press any key to continue";

void StartAtMainMenu(TerminalSession& s) {
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find(kPressAnyKey) != std::string::npos; })) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
}

// Drive C with the directories of the default prefixes, C:\RA\ and
// C:\RA\ASKWRITE\.
SessionOptions WithDriveC(const fs::path& drive) {
  fs::create_directories(drive / "RA" / "ASKWRITE");
  SessionOptions options;
  options.env.push_back({"ASKWRITE_DRIVE_C", drive.string()});
  return options;
}

// A program that makes ASKWRITE.CFG a directory in its working directory
// and then becomes askwrite, so the configuration can't be created.
std::string ConfigIsADirectoryWrapper(const fs::path& dir) {
  const fs::path script = dir / "config-is-a-directory.sh";
  std::ofstream(script) << "#!/bin/sh\nmkdir ASKWRITE.CFG || exit 99\nexec '" << askwriteBinary << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

// Each way out: the modes of the pty equal those before the start, the
// cursor is visible, the alternate screen is left, and the exit code is the
// one the README gives.
TEST(TerminalRestoreTest, EveryWayOutLeavesTheTerminalAsItWasFound) {
  struct Case {
    const char* name;
    bool toMainMenu;  // false: the run ends during start-up by itself
    std::function<void(TerminalSession&)> leave;
    int exitCode;
    const char* shown;  // on the normal screen afterwards, or empty
  };
  const Case cases[] = {
      {"Quit", true, [](TerminalSession& s) { s.Send("Q\r"); }, 0, "Thank you for using Askwrite!"},
      {"Save", true,
       [](TerminalSession& s) {
         s.Send("E\r");
         ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
         s.Send("S\r");
       },
       0, "Thank you for using Askwrite!"},
      {"Ctrl-C", true, [](TerminalSession& s) { s.Send("\x03"); }, 255, "^C"},
      {"SIGINT", true, [](TerminalSession& s) { ::kill(s.pid(), SIGINT); }, 255, "^C"},
      {"SIGTERM", true, [](TerminalSession& s) { ::kill(s.pid(), SIGTERM); }, 128 + SIGTERM, ""},
      {"SIGHUP", true, [](TerminalSession& s) { ::kill(s.pid(), SIGHUP); }, 128 + SIGHUP, ""},
      {"ConfigCannotBeCreated", false, [](TerminalSession&) {}, EISDIR, "ASKWRITE.CFG"},
  };
  const termios before = FreshPtyModes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnDir drive("askwrite-rel");
    SessionOptions options = WithDriveC(drive.path);
    std::string program = askwriteBinary;
    if (!c.toMainMenu) {
      options.writeConfig = false;
      program = ConfigIsADirectoryWrapper(drive.path);
    }
    TerminalSession s(program, options);
    if (c.toMainMenu) {
      StartAtMainMenu(s);
      // The program has the terminal in its own modes while it runs.
      EXPECT_FALSE(SameModes(ModesOf(s), before)) << Describe(ModesOf(s));
      c.leave(s);
    }
    EXPECT_EQ(s.WaitExit(), c.exitCode) << s.Dump();
    const termios after = ModesOf(s);
    EXPECT_TRUE(SameModes(after, before)) << "before: " << Describe(before) << "\nafter:  " << Describe(after);
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursorVisible());
    if (*c.shown) {
      EXPECT_NE(s.Dump().find(c.shown), std::string::npos) << s.Dump();
    }
    if (std::string_view(c.name) == "Save") {
      EXPECT_TRUE(fs::exists(drive.path / "RA" / "FILENAME.Q-A"));
      EXPECT_EQ(fs::file_size(drive.path / "RA" / "ASKWRITE" / "FILENAME.SVY"), 1839u);
    }
  }
}

// --- escape-safety ------------------------------------------------------

// Texts of the hostile file. Each control byte is followed by what would
// make it a working sequence on the terminal: a title change, status
// queries whose answers would come back as keys, a full reset, a clear.
const std::string kHeader(
    "H\x1b[2J\x9b"
    "2J\0\x1b"
    "cH",
    12);
const std::string kQuestion(
    "Q\x1b]0;PWNED\x07\x1b[5n\x9b"
    "6nZ\0E",
    21);
const std::string kLabel(
    "L\x1b[6n\x9b"
    "5n",
    8);
// What each shows as, code page 437 glyphs in UTF-8 (NUL is a blank).
const char* kHeaderShown = "H←[2J¢2J ←cH";
const char* kQuestionShown = "Q←]0;PWNED•←[5n¢6nZ E";
const char* kLabelShown = "L←[6n¢5n";
// The preview shows them as the script gets them: each control byte a blank.
const char* kHeaderPreviewed = "H [2J¢2J  cH";
const char* kQuestionPreviewed = "Q ]0;PWNED  [5n¢6nZ E";
const char* kLabelPreviewed = "L [6n¢5n";

// Every other byte value in question texts: 128 to 255, and the control
// bytes 1 to 31 and 127 except backspace, line feed and carriage return,
// which the screens' own writing takes as cursor moves, as on the PC.
std::string HighBytes(int first, int last) {
  std::string text;
  for (int b = first; b <= last; ++b) text += static_cast<char>(b);
  return text;
}
std::string LowBytes() {
  std::string text;
  for (int b = 1; b <= 31; ++b)
    if (b != 8 && b != 10 && b != 13) text += static_cast<char>(b);
  return text + '\x7f';
}

void PutText(std::string& record, std::size_t offset, std::size_t capacity, const std::string& text) {
  const std::size_t n = text.size() < capacity ? text.size() : capacity;
  record[offset] = static_cast<char>(n);
  record.replace(offset + 1, n, text.substr(0, n));
}

// The 1839-byte definition record: name at 0, colours 14-16, headers at 17
// (62 bytes each), question texts at 203 (56), labels at 1323 (21), answer
// lengths at 1743 (3), security 1803, flags 1805, centring 1837.
std::string HostileRecord() {
  std::string record(1839, '\0');
  PutText(record, 0, 13, "HOSTILE");
  record[14] = 11;
  record[15] = 7;
  record[16] = 4;
  PutText(record, 17, 61, kHeader);
  PutText(record, 17 + 62, 61, LowBytes());
  PutText(record, 1837, 1, "N");
  const std::string texts[] = {kQuestion, HighBytes(128, 182), HighBytes(183, 237), HighBytes(238, 255) + LowBytes()};
  for (int q = 0; q < 4; ++q) {
    PutText(record, 203 + 56 * q, 55, texts[q]);
    PutText(record, 1323 + 21 * q, 20, q == 0 ? kLabel : std::string("X\x1b[6n", 5));
    PutText(record, 1743 + 3 * q, 2, "5");
  }
  return record;
}

// Decodes the bytes as UTF-8; returns what in them is not a glyph or a
// terminal sequence the program itself writes: an invalid byte, a C1
// control (U+0080 to U+009F, among them U+009B, the 8-bit CSI), NUL, or a
// BEL other than the one that ends an operating system command (the
// library resets the palette with ESC ] 104 BEL).
std::string ForeignBytes(const std::string& out) {
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0) return "NUL at " + std::to_string(i);
    if (b == 7) return "BEL at " + std::to_string(i);
    if (b == 0x1b && i + 1 < out.size() && out[i + 1] == ']') {
      const std::size_t end = out.find('\x07', i);
      if (end == std::string::npos) return "unended OSC at " + std::to_string(i);
      i = end + 1;
      continue;
    }
    if (std::string wrong = StepOverCharacter(out, i); !wrong.empty()) return wrong;
  }
  return {};
}

bool ShowsSomewhere(const TerminalSession& s, const std::string& utf8) {
  return s.Dump().find(utf8) != std::string::npos;
}

// Both the UTF-8 glyphs and, without a UTF-8 locale, the ASCII and
// line-drawing look-alikes. The screens are followed by plain fragments of
// the texts; the glyphs are checked where the locale gives them.
struct EscapeSafetyTest : ::testing::TestWithParam<const char*> {};

TEST_P(EscapeSafetyTest, HostileTextsReachTheTerminalOnlyAsGlyphs) {
  const bool utf8 = std::string_view(GetParam()) == "C.UTF-8";
  OwnDir drive("askwrite-rel");
  SessionOptions options = WithDriveC(drive.path);
  options.lang = GetParam();
  std::ofstream(drive.path / "RA" / "ASKWRITE" / "HOSTILE.SVY", std::ios::binary) << HostileRecord();
  TerminalSession s(askwriteBinary, options);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find(kPressAnyKey) != std::string::npos; })) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
  const auto question = [&] { return ShowsSomewhere(s, "]0;PWNED") && (!utf8 || ShowsSomewhere(s, kQuestionShown)); };
  const auto label = [&] { return ShowsSomewhere(s, "L") && (!utf8 || ShowsSomewhere(s, kLabelShown)); };
  const auto header = [&] { return ShowsSomewhere(s, "[2J") && (!utf8 || ShowsSomewhere(s, kHeaderShown)); };
  // The blanks show in any locale, the glyphs where the locale gives them.
  const auto previewed = [&](const char* plain, const char* text) {
    return ShowsSomewhere(s, plain) && (!utf8 || ShowsSomewhere(s, text));
  };

  // Filename, then "Load .SVY file as input:" with the name.
  s.Send("F\r");
  ASSERT_TRUE(s.WaitFor([&] { return ShowsSomewhere(s, "Load .SVY file as input:"); })) << s.Dump();
  s.Send("\x1b[B\r");
  s.Send("HOSTILE\r");
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(12).find("Load .SVY") == std::string::npos; })) << s.Dump();

  // Question-entry mode, with the loaded name on row 1.
  s.Send("E\r");
  ASSERT_TRUE(s.WaitForText(1, 2, "HOSTILE")) << s.Dump();

  // The question editor on slot 1: its text and its label.
  s.Send("E\r");
  EXPECT_TRUE(s.WaitFor([&] { return question() && label(); })) << s.Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor([&] { return !ShowsSomewhere(s, "]0;PWNED"); })) << s.Dump();

  // The extended options: the headers.
  s.Send("M\r");
  EXPECT_TRUE(s.WaitFor(header)) << s.Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor([&] { return !ShowsSomewhere(s, "[2J"); })) << s.Dump();

  // The preview: header and first question, then an answer for each of the
  // four slots, the completion notes and the example answer file with the
  // labels.
  s.Send("O\r");
  EXPECT_TRUE(s.WaitFor([&] {
    return previewed("H [2J", kHeaderPreviewed) && previewed("Q ]0;PWNED  [5n", kQuestionPreviewed);
  })) << s.Dump();
  for (int q = 0; q < 4; ++q) s.Send("a\r");
  ASSERT_TRUE(s.WaitFor([&] { return ShowsSomewhere(s, "Pause: Press any key"); })) << s.Dump();
  s.Send(" ");
  EXPECT_TRUE(s.WaitFor([&] {
    return ShowsSomewhere(s, "Example Output File") && previewed("L [6n", kLabelPreviewed);
  })) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();

  ::kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.WaitExit(), 128 + SIGTERM);

  const std::string& out = s.output();
  EXPECT_EQ(ForeignBytes(out), "");
  for (const char* sequence : {"\x1b]0;PWNED", "PWNED\x07", "\x1b[5n", "\x1b[6n",
                               "\x1b\x63H",  // ESC c H, the c as \x63: "\x1bc" would read it as a hex digit
                               "\x1b\x1c", "\x1b[2J\xc2"})
    EXPECT_EQ(out.find(sequence), std::string::npos) << "reached the terminal: " << sequence + 1;
}

INSTANTIATE_TEST_SUITE_P(Locales, EscapeSafetyTest, ::testing::Values("C.UTF-8", "C"), [](const auto& info) {
  return std::string(std::string_view(info.param) == "C" ? "C" : "Utf8");
});

}  // namespace
