// ASKWRITE.RCV: a run that ends without Save after the questionnaire
// changed keeps it there, whatever the way out; one that changed nothing
// writes nothing; a Save of the kept questionnaire removes the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/start_up.h"
#include "files/file_commit.h"
#include "screens/recovery_file.h"
#include "questionnaire/definition_file.h"
#include "screens/save_fixture.h"
#include "support/headless_run.h"
#include "config/config_test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeptLine =
    "askwrite: unsaved questionnaire kept in ASKWRITE.RCV (askwrite ASKWRITE.RCV opens it)";

// From the title screen into question-entry mode, the output name becomes
// CHANGED.
const std::string kRename = " <Wait>E<Enter><Enter><BS><BS><BS><BS><BS><BS><BS><BS>CHANGED<Enter>";

// Settings whose directories are the current one, so Save needs no drive.
void WriteLocalConfig() { config_test::WriteBytes("ASKWRITE.CFG", config_test::RecordBytes("", "", 1, 0, 1, 0)); }

// Runs the program (loading `load` when not empty); atLastKey runs as the
// last key of the script is about to be read, for an end that arrives from
// outside (a signal) at that moment.
void RunWith(HeadlessRun& run, const std::string& keys, const std::function<void(HeadlessConsole&)>& atLastKey = {},
             const std::string& load = {}) {
  run.console.AddKeys(keys);
  run.console.onKeyRead = [&run, atLastKey](const TextScreen& screen) {
    run.screens.push_back(screen);
    if (atLastKey && run.console.KeysLeft() == 1) atLastKey(run.console);
  };
  try {
    if (load.empty()) RunAskwrite(run);
    RunAskwriteLoading(run, load);
  } catch (const ProgramEnded& end) {
    run.ended = end;
  } catch (const ScriptExhausted& e) {
    run.exhausted = e.what();
  }
}

std::string KeptOutputName() {
  const Result<DefinitionRecord> record = DefinitionRecord::Parse(ReadBytes(kRecoveryFileName));
  if (!record) return "<" + record.error().text + ">";
  return std::string(QuestionnaireFromRecord(*record).outputName.View());
}

struct WayOut {
  const char* name;
  std::string keys;
  std::function<void(HeadlessConsole&)> atLastKey;
  int exitCode;
  EndKind kind;
  bool kept;  // ASKWRITE.RCV holds the changed questionnaire afterwards
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class WayOutTest : public testing::TestWithParam<WayOut> {};

TEST_P(WayOutTest, KeepsAChangedQuestionnaireOnlyWithoutSave) {
  const WayOut& w = GetParam();
  ScratchDir dir;
  WriteLocalConfig();
  HeadlessRun run;
  RunWith(run, w.keys, w.atLastKey);
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, w.exitCode);
  EXPECT_EQ(run.ended->kind, w.kind);
  const bool saysKept = run.ended->message.find(kKeptLine) != std::string::npos;
  EXPECT_EQ(saysKept, w.kept) << run.ended->message;
  ASSERT_EQ(fs::exists(kRecoveryFileName), w.kept);
  if (w.kept) {
    EXPECT_EQ(fs::file_size(kRecoveryFileName), kDefinitionRecordSize);
    EXPECT_EQ(KeptOutputName(), "CHANGED");
    // Only the kept file: no temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ASKWRITE.CFG", "ASKWRITE.RCV"}));
  }
}

void Hangup(HeadlessConsole& c) { c.endRequested = 129; }
void Terminated(HeadlessConsole& c) { c.endRequested = 143; }
void Interrupted(HeadlessConsole& c) { c.breakRequested = true; }

INSTANTIATE_TEST_SUITE_P(
    Ends, WayOutTest,
    testing::Values(WayOut{"QuitUnchanged", " <Wait><Esc><Esc>", {}, 0, EndKind::Normal, false},
                    WayOut{"HangUpUnchanged", " <Wait>E<Enter>x", Hangup, 129, EndKind::InputEnded, false},
                    // Esc leaves question-entry mode, two more quit.
                    WayOut{"Quit", kRename + "<Esc><Esc><Esc>", {}, 0, EndKind::Normal, true},
                    WayOut{"CtrlBreak", kRename + "<Break>", {}, 255, EndKind::Break, true},
                    WayOut{"SigintAtAKeyRead", kRename + "x", Interrupted, 255, EndKind::Break, true},
                    WayOut{"HangUp", kRename + "x", Hangup, 129, EndKind::InputEnded, true},
                    WayOut{"Sigterm", kRename + "x", Terminated, 143, EndKind::InputEnded, true},
                    WayOut{"Save", kRename + "S<Enter>", {}, 0, EndKind::Normal, false}));

// Ctrl-Break while Save's script scrolls by: neither file is saved, and the
// questionnaire is kept, once the commit has let go of the directory it
// shares with ASKWRITE.RCV.
HeadlessConsole* breakingConsole = nullptr;
TEST(RecoveryFileTest, CtrlBreakDuringSavesEchoSavesNothingAndKeepsTheQuestionnaire) {
  ScratchDir dir;
  WriteLocalConfig();
  HeadlessRun run;
  breakingConsole = &run.console;
  // The last step before the echo: the script's temporary file is closed.
  run.commitFault = [](CommitStep step, std::size_t file) {
    if (step == CommitStep::Close && file == 1) breakingConsole->breakRequested = true;
    return 0;
  };
  RunWith(run, kRename + "S<Enter>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->kind, EndKind::Break);
  EXPECT_EQ(run.ended->exitCode, 255);
  EXPECT_FALSE(fs::exists("CHANGED.SVY"));
  EXPECT_FALSE(fs::exists("CHANGED.Q-A"));
  EXPECT_EQ(KeptOutputName(), "CHANGED");
  EXPECT_NE(run.ended->message.find(kKeptLine), std::string::npos) << run.ended->message;
}

// `askwrite ASKWRITE.RCV` opens the kept questionnaire; leaving it unchanged
// keeps the file as it was, and a Save of it removes the file.
TEST(RecoveryFileTest, TheKeptQuestionnaireOpensAndASaveOfItRemovesTheFile) {
  ScratchDir dir;
  WriteLocalConfig();
  {
    HeadlessRun first;
    RunWith(first, kRename + "<Esc><Esc><Esc>");
    ASSERT_TRUE(first.ended) << first.exhausted;
  }
  const std::string kept = ReadBytes(kRecoveryFileName);
  ASSERT_EQ(kept.size(), kDefinitionRecordSize);
  {
    HeadlessRun unchanged;
    RunWith(unchanged, " <Wait><Esc><Esc>", {}, kRecoveryFileName);
    ASSERT_TRUE(unchanged.ended) << unchanged.exhausted;
    EXPECT_EQ(unchanged.questionnaire.outputName.View(), "CHANGED");
    EXPECT_EQ(unchanged.ended->message, "");
    EXPECT_EQ(ReadBytes(kRecoveryFileName), kept);
  }
  {
    HeadlessRun saving;
    RunWith(saving, " <Wait>E<Enter>S<Enter>", {}, kRecoveryFileName);
    ASSERT_TRUE(saving.ended) << saving.exhausted;
    EXPECT_EQ(saving.ended->exitCode, 0);
    EXPECT_EQ(ReadBytes("CHANGED.SVY"), kept);
    EXPECT_FALSE(fs::exists(kRecoveryFileName));
  }
}

// A questionnaire opened from a definition file or a script and left as it
// was writes nothing.
TEST(RecoveryFileTest, AnOpenedQuestionnaireLeftUnchangedWritesNothing) {
  for (const char* name : {"worked_example.SVY", "worked_example.Q-A"}) {
    ScratchDir dir;
    WriteLocalConfig();
    WriteBytes(name, Golden(name));
    HeadlessRun run;
    RunWith(run, " <Wait><Esc><Esc>", {}, name);
    ASSERT_TRUE(run.ended) << name << run.exhausted;
    EXPECT_EQ(run.ended->message, "") << name;
    EXPECT_FALSE(fs::exists(kRecoveryFileName)) << name;
  }
}

// A Save of another questionnaire leaves the kept one alone.
TEST(RecoveryFileTest, ASaveOfAnotherQuestionnaireLeavesTheFile) {
  ScratchDir dir;
  WriteLocalConfig();
  WriteBytes(kRecoveryFileName, Golden("worked_example.SVY"));
  HeadlessRun run;
  RunWith(run, kRename + "S<Enter>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_TRUE(fs::exists("CHANGED.SVY"));
  EXPECT_EQ(ReadBytes(kRecoveryFileName), Golden("worked_example.SVY"));
}

}  // namespace
