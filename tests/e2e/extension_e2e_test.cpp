// The real askwrite binary on a pseudo-terminal: a choice question, a
// yes/no question, a question asked only for one choice, and a flag and a
// security change only for a Yes, all made with keys in the question
// editor's settings window (F3); then the preview as the board runs it,
// Save for the board, the checker on the script, and a reload that saves
// the same three files again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_main.h"
#include "terminal_session.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Wrapper(const fs::path& dir, const std::string& name, const std::string& arguments) {
  const fs::path script = dir / name;
  std::ofstream(script) << "#!/bin/sh\nexec '" << askwriteBinary << "' " << arguments << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

// The keys of xterm-256color.
constexpr const char* kDown = "\x1bOB";
constexpr const char* kHome = "\x1bOH";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kCtrlPgUp = "\x1b[5;5~";
constexpr const char* kF3 = "\x1bOR";

std::string Downs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += kDown;
  return keys;
}

bool Shows(const TerminalSession& s, const std::string& text) { return s.Dump().find(text) != std::string::npos; }

// A bare Esc, then the screen it leads to.
void Esc(TerminalSession& s, int row, const std::string& text) {
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(row).find(text) != std::string::npos; })) << text << "\n" << s.Dump();
}

void ToEntryMode(TerminalSession& s) {
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("press any key to continue") != std::string::npos; }, 10000))
      << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
  s.Send("E\r");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
}

void Question(TerminalSession& s, const std::string& text, const std::string& label, const std::string& length) {
  s.Send(std::string(kHome) + "\r" + text + "\r" + kDown + "\r" + label + "\r" + kDown + "\r" + length + "\r" + kPgDn);
}

class ExtensionE2eTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExtensionE2eTest, MadeWithKeysPreviewedSavedForTheBoardAndReloadedUnchanged) {
  const std::string board = GetParam();
  OwnDir drive("askwrite-extension");
  fs::create_directories(drive.path / "RA" / "ASKWRITE");
  SessionOptions options;
  options.env.push_back({"ASKWRITE_DRIVE_C", drive.path.string()});
  const fs::path ra = drive.path / "RA";
  {
    TerminalSession s(Wrapper(drive.path, "make.sh", "--board " + board), options);
    ToEntryMode(s);
    s.Send("E\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "F3 = Settings"); })) << s.Dump();
    Question(s, "Found us how?", "Found", "1");
    Question(s, "Newsletter?", "News", "1");
    Question(s, "Which friend?", "Friend", "20");
    // Question 1: a choice of two.
    s.Send(std::string(kCtrlPgUp) + kF3 + "\r" + Downs(2) + "\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, " Choice Options "); })) << s.Dump();
    s.Send(std::string("\rA friend\r") + kDown + "\rA list\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "A list"); })) << s.Dump();
    Esc(s, 3, " Question Settings ");
    Esc(s, 6, " Questionnaire Entry Mode ");
    // Question 2: yes/no, and for its Yes security 50 and flag A1 on.
    s.Send(std::string(kPgDn) + kF3 + "\r\r" + Downs(5) + "\ry\r" + kDown + "\r50\r" + kDown + "\ra1 on\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "A1 ON"); })) << s.Dump();
    Esc(s, 6, " Questionnaire Entry Mode ");
    // Question 3: asked only when answer 1 is 1.
    s.Send(std::string(kPgDn) + kF3 + Downs(3) + "\r1\r1\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "answer 1 is \"1\""); })) << s.Dump();
    EXPECT_FALSE(Shows(s, "Save would refuse")) << s.Dump();
    Esc(s, 6, " Questionnaire Entry Mode ");
    s.Send("\x1b");  // the editor closes: its key line goes
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("F3 = Settings") == std::string::npos; })) << s.Dump();

    // The preview: x is no key of the choice, 1 is; the friend is asked;
    // the SysOp lines name the changes for the Yes.
    s.Send("O\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Found us how?"); })) << s.Dump();
    s.Send("x");
    s.Send("1y");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Which friend?"); })) << s.Dump();
    s.Send("Bob\r");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Pause: Press any key"); })) << s.Dump();
    EXPECT_TRUE(Shows(s, "Flag A1 set ON")) << s.Dump();
    EXPECT_TRUE(Shows(s, "Security level altered to 50")) << s.Dump();
    EXPECT_FALSE(Shows(s, "x1")) << "the choice took x";
    s.Send(" ");
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Example Output File"); })) << s.Dump();
    EXPECT_TRUE(Shows(s, "Friend Bob")) << s.Dump();
    s.Send(" ");  // the preview ends: a key sent sooner would go with the pause's key
    ASSERT_TRUE(s.WaitFor([&] { return !Shows(s, "Example Output File"); })) << s.Dump();
    s.Send("S\r");
    ASSERT_EQ(s.WaitExit(10000), 0) << s.Dump();
  }
  const std::string script = ReadAll(ra / "FILENAME.Q-A");
  const std::string svy = ReadAll(ra / "ASKWRITE" / "FILENAME.SVY");
  const std::string svx = ReadAll(ra / "ASKWRITE" / "FILENAME.SVX");
  EXPECT_EQ(svy.size(), 1839u);
  EXPECT_NE(script.find("GetChoice 12 1\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("GetChoice YN 2\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("If 1 = \"1\"\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("If 2 = \"Y\"\r\nSetSecurity 50\r\nSetFlag A1 ON\r\nEndIf\r\n"), std::string::npos) << script;
  EXPECT_EQ(std::system(("'" + askwriteBinary + "' --check --board " + board + " '" + (ra / "FILENAME.Q-A").string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);

  // Opened again and saved at once: the same three files.
  {
    TerminalSession s(Wrapper(drive.path, "again.sh",
                              "--board " + board + " '" + (ra / "ASKWRITE" / "FILENAME.SVY").string() + "'"),
                      options);
    ToEntryMode(s);
    s.Send("S\r");
    ASSERT_EQ(s.WaitExit(10000), 0) << s.Dump();
  }
  EXPECT_EQ(ReadAll(ra / "FILENAME.Q-A"), script);
  EXPECT_EQ(ReadAll(ra / "ASKWRITE" / "FILENAME.SVY"), svy);
  EXPECT_EQ(ReadAll(ra / "ASKWRITE" / "FILENAME.SVX"), svx);
}

INSTANTIATE_TEST_SUITE_P(Boards, ExtensionE2eTest, ::testing::Values("ra", "elebbs", "proboard"));

}  // namespace
