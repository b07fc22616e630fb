// A first run as a new user makes it, on the real program: an empty folder,
// no ASKWRITE_* variable, a home of its own. The title, the first-start box
// and the configuration screen come and go, one question is typed, and
// Save writes both files on the default drive C:, the user's data
// directory, where the first-start lines say it is. Run by ctest on the
// build's program and by the package's test on the packaged one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_main.h"
#include "support/file_bytes.h"
#include "terminal_session.h"

namespace fs = std::filesystem;

namespace {

bool Shows(const TerminalSession& s, const std::string& text) { return s.Dump().find(text) != std::string::npos; }

TEST(FirstSaveTest, AFirstSaveWithNoVariablesWritesBothFilesOnTheDefaultDrive) {
  OwnDir home("askwrite-first-home");
  SessionOptions options;
  options.writeConfig = false;
  // The session starts from an empty environment; only HOME is the user's.
  options.env.push_back({"HOME", home.path.string()});
  TerminalSession s(askwriteBinary, options);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("press any key to continue") != std::string::npos; }, 10000))
      << s.Dump();
  s.Send(" ");
  // The box, then the configuration screen with the lines below it.
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Askwrite v2.0 Configuration"); }, 10000)) << s.Dump();
  const fs::path drive = home.path / ".local" / "share" / "askwrite" / "C";
  EXPECT_TRUE(Shows(s, "First start here, and nothing is wrong")) << s.Dump();
  EXPECT_TRUE(Shows(s, "Drive C: is " + drive.string())) << s.Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
  s.Send("E\r");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
  // The question editor: one question with its label and answer length.
  s.Send("E\r");
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Question"); })) << s.Dump();
  s.Send("\rWhat is your name?\r\x1b[B\rName\r\x1b[B\r30\r\x1b");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
  s.Send("S\r");
  EXPECT_EQ(s.WaitExit(10000), 0) << s.Dump();

  const std::string script = ReadBytes(drive / "RA" / "FILENAME.Q-A");
  EXPECT_NE(script.find("Display \"What is your name? \"\r\nAsk 30 1\r\n"), std::string::npos) << script;
  EXPECT_EQ(fs::file_size(drive / "RA" / "ASKWRITE" / "FILENAME.SVY"), 1839u);
  EXPECT_TRUE(Shows(s, "askwrite: wrote C:\\RA\\FILENAME.Q-A")) << s.Dump();
  // The folder holds only the configuration.
  for (const auto& entry : fs::directory_iterator(s.dir())) EXPECT_EQ(entry.path().filename(), "ASKWRITE.CFG");
}

}  // namespace
