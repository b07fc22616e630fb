// The built program's command line without a terminal: --script against the
// golden scripts, --answers against the golden table, the exit statuses and
// what a failure leaves on disk.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "config/config_file.h"
#include "files/file_commit.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire_extension.h"
#include "questionnaire/sidecar_file.h"
#include "script/script_writer.h"
#include "questionnaire/questionnaire.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/writing_calls.h"
#include "support/scoped_env.h"

// These tests start the built program as a child process and judge it by its exit status, its two
// output streams and the files it leaves. A test creates a ScratchDir, writes its input by
// relative name, and calls Askwrite or AskwriteFromPipe; both build an argument list for Run,
// which spawns the process, waits and returns a ProgramRun. Expected bytes come mostly from golden
// files under ASKWRITE_TEST_DATA, and variants are made by changing bytes at fixed offsets. The
// script directory tests also run the program under strace, which sends a signal at a chosen
// system call, and then classify what is in the output directory.
extern char** environ;

namespace {

namespace fs = std::filesystem;

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A status of -1 means the process never started; otherwise it is the exit code, or 128 plus the
// signal number.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The program with the arguments (argv[0] included), in the current
// directory, with standard input from stdinPath.
ProgramRun Run(std::vector<std::string> all, const std::string& stdinPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ProgramRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "can't start " << all[0];
    return run;
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = ReadBytes("run.out");
  run.err = ReadBytes("run.err");
  fs::remove("run.out");
  fs::remove("run.err");
  return run;
}

// The built askwrite with the arguments, in the current directory, with
// standard input from stdinPath (default /dev/null); wrapper, when given,
// runs it (strace and its options, the program named by its path).
ProgramRun Askwrite(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null",
                    const std::vector<std::string>& wrapper = {}) {
  // The wrapper goes first, so its first word becomes argv[0] and is what gets spawned; the
  // program and its arguments follow as the wrapper's own arguments.
  std::vector<std::string> all = wrapper;
  all.push_back(ASKWRITE_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return Run(std::move(all), stdinPath);
}

// The same with standard input a pipe that cat fills from path: not a
// regular file, as in "cat x | askwrite ...".
ProgramRun AskwriteFromPipe(const std::vector<std::string>& args, const std::string& path) {
  // After -c the words are $0, $1 and so on: "sh" is $0 and path is $1. The shift drops path, so
  // "$@" is the program with its arguments, each still one word even with spaces. The pipeline's
  // status is that of its last command, the program, so cat's own status isn't seen.
  std::vector<std::string> all = {"/bin/sh", "-c", "f=$1; shift; cat -- \"$f\" | \"$@\"", "sh", path, ASKWRITE_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  // This is the standard input of the shell; the program reads from the pipe instead.
  return Run(std::move(all), "/dev/null");
}

// The values are stored as given, in this order: {1, 0, 1} is markoffs on, asking off, justified
// labels on. They are ints rather than bools so that a case can store a byte such as 7.
struct Switches {
  int markoffs, ask, justify;
};

// Starts from the default record and overwrites three bytes, so the other settings keep their
// defaults. The file lands in the current directory, where the program started by Run looks for
// it.
void WriteConfig(Switches s) {
  ConfigRecord record = ConfigRecord::Defaults();
  record.useMarkoffs = static_cast<std::uint8_t>(s.markoffs);
  record.askBeforeSaving = static_cast<std::uint8_t>(s.ask);
  record.justifyLabels = static_cast<std::uint8_t>(s.justify);
  WriteAll(kConfigFileName, record.Bytes());
}

// The worked example's definition with headers not centred: the second
// golden script is made of it.
std::string WorkedExampleNotCentred() {
  std::string svy = Golden("worked_example.SVY");
  // Offset 1838 holds the centring flag. The index is unchecked, so the golden file must be longer
  // than 1838 bytes; ShortDefinition cuts the same file to exactly 1838, just before this byte.
  svy[1838] = 'N';
  return svy;
}

// A plain function without parameters, so that its name can stand in the definition field of a
// ScriptCase.
std::string EmptyDefinition() { return BuildDefinitionRecord(Questionnaire{}).Bytes(); }

// Slots 1, 19 and 20 filled: with "Ask user before saving" on, slot 19 is
// the last one asked, reviewed and saved, and slot 20 (the choice's
// variable then) is left out.
std::string LastSlotsDefinition() {
  Questionnaire q;
  const auto set = [&q](int slot, const char* text, const char* label, const char* length) {
    q.Slot(slot).questionText.Assign(text);
    q.Slot(slot).outputLabel.Assign(label);
    q.Slot(slot).answerLength.Assign(length);
  };
  set(1, "What is your name?", "Name", "30");
  set(19, "The nineteenth question?", "Nineteenth", "12");
  set(20, "The twentieth question?", "Twentieth", "5");
  return BuildDefinitionRecord(q).Bytes();
}

// The output name is a counted text at the start of the record: a length byte, then the
// characters. "NEWUSER" sets byte 0 to 7 and bytes 1 to 7 to the letters. Equal lengths are
// swapped, so the record keeps its size and later fields their offsets; the name must fit its
// field.
std::string WithOutputName(std::string svy, const std::string& name) {
  svy[0] = static_cast<char>(name.size());
  svy.replace(1, name.size(), name);
  return svy;
}

// Files in the directory other than the run's own.
std::vector<std::string> Listing(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to make two listings comparable.
  // Subdirectories appear by name only, without their contents.
  std::sort(names.begin(), names.end());
  return names;
}

struct ScriptCase {
  const char* name;
  std::string (*definition)();
  std::optional<Switches> config;  // none: no ASKWRITE.CFG
  const char* golden;
  // What standard error says: slot 20 left out is said, never silent.
  const char* err = "";
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class ScriptGoldenTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptGoldenTest, StandardOutputIsTheGoldenScript) {
  const ScriptCase& c = GetParam();
  ScratchDir dir;
  WriteAll("IN.SVY", c.definition());
  if (c.config) WriteConfig(*c.config);
  const ProgramRun run = Askwrite({"--script", "IN.SVY"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, Golden(c.golden));
  // Only read: a missing ASKWRITE.CFG is not created.
  EXPECT_EQ(fs::exists(kConfigFileName), c.config.has_value());
}

TEST_P(ScriptGoldenTest, OutputFileHoldsTheSameBytes) {
  const ScriptCase& c = GetParam();
  ScratchDir dir;
  WriteAll("IN.SVY", c.definition());
  if (c.config) WriteConfig(*c.config);
  WriteAll("OUT.Q-A", "an older script\r\n");
  const ProgramRun run = Askwrite({"--script", "-o", "OUT.Q-A", "IN.SVY"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadBytes("OUT.Q-A"), Golden(c.golden));
}

INSTANTIATE_TEST_SUITE_P(
    Goldens, ScriptGoldenTest,
    testing::Values(
        ScriptCase{"WorkedExampleWithoutConfig", [] { return Golden("worked_example.SVY"); }, std::nullopt,
                   "worked_example.Q-A"},
        ScriptCase{"WorkedExampleDefaultConfig", [] { return Golden("worked_example.SVY"); }, Switches{1, 0, 1},
                   "worked_example.Q-A"},
        ScriptCase{"WorkedExampleOtherSwitches", WorkedExampleNotCentred, Switches{0, 1, 0},
                   "worked_example_switches.Q-A"},
        ScriptCase{"EmptyAllOff", EmptyDefinition, Switches{0, 0, 0}, "empty_all_off.Q-A"},
        ScriptCase{"EmptyAskBeforeSaving", EmptyDefinition, Switches{1, 1, 1}, "empty_ask.Q-A"},
        ScriptCase{"SlotNineteenAskBeforeSaving", LastSlotsDefinition, Switches{1, 1, 1}, "slot19_ask.Q-A",
                   "askwrite: IN.SVY: question 20 is left out of the script: with \"Ask user before saving\" on, "
                   "answer 20 holds the caller's Y or N\n"}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

// Switches stored as other non-zero values count as on, as everywhere.
TEST(ScriptCommandTest, AnyNonZeroSwitchByteIsOn) {
  ScratchDir dir;
  WriteAll("IN.SVY", WorkedExampleNotCentred());
  // The golden file is the one made with the switches 0, 1, 0, so a program that compared the byte
  // with 1 would fail here.
  WriteConfig({0, 7, 0});
  EXPECT_EQ(Askwrite({"--script", "IN.SVY"}).out, Golden("worked_example_switches.Q-A"));
}

// A configuration that is there but can't be used is said, not hidden.
TEST(ScriptCommandTest, ShortConfigFileGivesTheDefaultsWithAWarning) {
  ScratchDir dir;
  WriteAll("IN.SVY", Golden("worked_example.SVY"));
  WriteAll(kConfigFileName, std::string(50, '\0'));
  const ProgramRun run = Askwrite({"--script", "IN.SVY"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Golden("worked_example.Q-A"));
  EXPECT_NE(run.err.find("askwrite: ASKWRITE.CFG: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("default switches"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(kConfigFileName), std::string(50, '\0'));
}

// Two files of one stored name: the second's missing sidecar is said once,
// as it was read, and not again when the refusal names the two.
TEST(ScriptCommandTest, TwoFilesOfOneNameSayTheirSidecarsStateOnce) {
  ScratchDir dir;
  fs::create_directory("out");
  Questionnaire q = QuestionnaireFromRecord(*DefinitionRecord::Parse(Golden("worked_example.SVY")));
  QuestionnaireExtension e;
  e.Form(1).capitalise = true;
  WriteAll("A.SVY", Golden("worked_example.SVY"));
  WriteAll("B.SVY", BuildDefinitionRecordWith(q, e).Bytes());  // marked for a B.SVX it lacks
  const ProgramRun run = Askwrite({"--script", "-d", "out", "A.SVY", "B.SVY"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "askwrite: B.SVX is missing; the script is written without the questions' kinds, conditions and steps\n"
            "askwrite: A.SVY and B.SVY both hold the output name \"FILENAME\"; nothing was written\n");
}

TEST(ScriptCommandTest, DirectoryGetsEachScriptUnderItsStoredName) {
  ScratchDir dir;
  fs::create_directory("out");
  WriteAll("A.SVY", Golden("worked_example.SVY"));
  WriteAll("B.SVY", WithOutputName(EmptyDefinition(), "NEWUSER"));
  WriteConfig({1, 0, 1});
  const ProgramRun run = Askwrite({"--script", "-d", "out", "A.SVY", "B.SVY"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"FILENAME.Q-A", "NEWUSER.Q-A"}));
  EXPECT_EQ(ReadBytes("out/FILENAME.Q-A"), Golden("worked_example.Q-A"));
  // The report goes to standard error: standard output is for what a
  // pipeline reads.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "askwrite: wrote out/FILENAME.Q-A\naskwrite: wrote out/NEWUSER.Q-A\n");
  // A directory given with its slash gets no second one.
  EXPECT_EQ(Askwrite({"--script", "-d", "out/", "B.SVY"}).err, "askwrite: wrote out/NEWUSER.Q-A\n");
}

// Each failure names the file and the reason, exits 1, and leaves nothing
// written: no script, no temporary file.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  // Only the start is compared, since in several cases what follows is the reason, worded
  // elsewhere.
  std::string errStart;  // the first line of standard error starts so
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ScriptFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ScriptFailureTest, ExitsOneAndWritesNothing) {
  const FailureCase& c = GetParam();
  ScratchDir dir;
  fs::create_directory("out");
  WriteAll("A.SVY", Golden("worked_example.SVY"));
  WriteAll("SAME.SVY", Golden("worked_example.SVY"));
  WriteAll("SHORT.SVY", Golden("worked_example.SVY").substr(0, 1838));
  WriteAll("SLASH.SVY", WithOutputName(EmptyDefinition(), "../UP"));
  WriteAll("ESC.SVY", WithOutputName(EmptyDefinition(), "\x1b[2J"));
  // A script where a definition file belongs (longer than a record), a
  // short one, a definition file under a script's name, and a second name
  // of A.SVY.
  const std::string script = Golden("worked_example.Q-A");
  WriteAll("NEWUSER.Q-A", script + script + script);
  WriteAll("SMALL.Q-A", script);
  WriteAll("FILENAME.Q-A", Golden("worked_example.SVY"));
  fs::create_hard_link("A.SVY", "LINK.Q-A");
  const std::vector<std::string> before = Listing();
  std::vector<std::string> contents;
  for (const std::string& name : before)
    if (fs::is_regular_file(name)) contents.push_back(ReadBytes(name));
  const ProgramRun run = Askwrite(c.args);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(Listing(), before);
  std::vector<std::string> after;
  for (const std::string& name : before)
    if (fs::is_regular_file(name)) after.push_back(ReadBytes(name));
  EXPECT_TRUE(after == contents) << "a file was changed";
  EXPECT_TRUE(fs::is_empty("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ScriptFailureTest,
    testing::Values(
        FailureCase{"MissingDefinition", {"--script", "NONE.SVY"}, "askwrite: NONE.SVY: "},
        FailureCase{"FileNameShownEscaped", {"--script", "\x1b]0;x\x07.SVY"}, "askwrite: \\x1b]0;x\\x07.SVY: "},
        FailureCase{"ShortDefinition", {"--script", "SHORT.SVY"}, "askwrite: SHORT.SVY: "},
        FailureCase{"DirectoryAsDefinition", {"--script", "out"}, "askwrite: out: "},
        FailureCase{"OneBadFileOfSeveral", {"--script", "-d", "out", "A.SVY", "SHORT.SVY"}, "askwrite: SHORT.SVY: "},
        FailureCase{"OutputDirectoryMissing", {"--script", "-o", "nodir/X.Q-A", "A.SVY"}, "askwrite: "},
        FailureCase{"OutputIsADirectory", {"--script", "-o", "out", "A.SVY"}, "askwrite: "},
        FailureCase{"DirectoryMissing", {"--script", "-d", "nodir", "A.SVY"}, "askwrite: "},
        FailureCase{"SameStoredName",
                    {"--script", "-d", "out", "A.SVY", "SAME.SVY"},
                    "askwrite: A.SVY and SAME.SVY both hold the output name \"FILENAME\""},
        FailureCase{"StoredNameClimbs",
                    {"--script", "-d", "out", "SLASH.SVY"},
                    "askwrite: SLASH.SVY: the output name \"../UP\" it holds can't name a file"},
        FailureCase{"StoredNameShownEscaped",
                    {"--script", "-d", "out", "ESC.SVY"},
                    "askwrite: ESC.SVY: the output name \"\\x1b[2J\" it holds can't name a file"},
        // What would overwrite a file the run reads, or make garbage of a
        // script, is refused before anything is written.
        FailureCase{"ScriptGivenAsDefinition",
                    {"--script", "-o", "NEWUSER.Q-A", "NEWUSER.Q-A"},
                    "askwrite: NEWUSER.Q-A: is a questionnaire script (.Q-A), not a definition file (.SVY)"},
        FailureCase{"OutputIsTheInput", {"--script", "-o", "A.SVY", "A.SVY"}, "askwrite: A.SVY: is the input A.SVY"},
        FailureCase{"OutputIsAnotherNameOfTheInput",
                    {"--script", "-o", "LINK.Q-A", "A.SVY"},
                    "askwrite: LINK.Q-A: is the input A.SVY"},
        FailureCase{"DirectoryTargetIsTheInput",
                    {"--script", "-d", ".", "FILENAME.Q-A"},
                    "askwrite: ./FILENAME.Q-A: is the input FILENAME.Q-A"},
        FailureCase{"ImportOutputIsTheInput",
                    {"--import", "-o", "SMALL.Q-A", "SMALL.Q-A"},
                    "askwrite: SMALL.Q-A: is the input SMALL.Q-A"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// With "Ask user before saving" on, answer 20 holds the caller's Y or N:
// --script says on standard error that question 20 is left out; with it
// off, nothing is said. A script opened with --import that asks question 20
// is kept as written, so nothing is left out of it; its lines go to the
// sidecar.
TEST(ScriptCommandTest, SaysWhenQuestionTwentyIsLeftOut) {
  Questionnaire q;
  for (int slot = 1; slot <= 20; ++slot) {
    q.Slot(slot).questionText.Assign(std::string("Question ") + std::to_string(slot) + "?");
    q.Slot(slot).outputLabel.Assign(std::string("Q") + std::to_string(slot));
    q.Slot(slot).answerLength.Assign("10");
  }
  const std::string note =
      "question 20 is left out of the script: with \"Ask user before saving\" on, answer 20 holds the caller's Y or N";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int ask;
    std::string err;
  };
  const Case cases[] = {
      {"script", {"--script", "T.SVY"}, 1, "askwrite: T.SVY: " + note + "\n"},
      {"script, switch off", {"--script", "T.SVY"}, 0, ""},
      {"import", {"--import", "-o", "OUT.SVY", "T.Q-A"}, 1, "askwrite: wrote OUT.SVY\naskwrite: wrote OUT.SVX\n"},
      {"import, switch off", {"--import", "-o", "OUT.SVY", "T.Q-A"}, 0, "askwrite: wrote OUT.SVY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteConfig({1, c.ask, 1});
    WriteAll("T.SVY", BuildDefinitionRecord(q).Bytes());
    WriteAll("T.Q-A", ScriptBytes(q, ScriptSwitches{true, c.ask == 1, true}));
    const ProgramRun run = Askwrite(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string err = run.err.substr(0, run.err.find("askwrite: T.Q-A: written with"));
    EXPECT_EQ(err, c.err);
  }
}

TEST(ScriptCommandTest, FailedOutputLeavesTheOldFileAsItWas) {
  ScratchDir dir;
  WriteAll("OUT.Q-A", "an older script\r\n");
  const ProgramRun run = Askwrite({"--script", "-o", "OUT.Q-A", "MISSING.SVY"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadBytes("OUT.Q-A"), "an older script\r\n");
}

struct AnswersCase {
  const char* name;
  std::optional<Switches> config;
  // The name of a golden answer file; its labels must be written the way the config switches say,
  // or no line would match.
  const char* answers;
};
void PrintTo(const AnswersCase& c, std::ostream* os) { *os << c.name; }

class AnswersGoldenTest : public testing::TestWithParam<AnswersCase> {};

TEST_P(AnswersGoldenTest, GivesTheGoldenTableAndReportsTheForeignLine) {
  const AnswersCase& c = GetParam();
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("SURVEY.ASW", Golden(c.answers));
  if (c.config) WriteConfig(*c.config);
  const ProgramRun run = Askwrite({"--answers", "SURVEY.SVY", "SURVEY.ASW"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Golden("worked_example.csv"));
  // In the one form of every message the program writes on standard error.
  EXPECT_EQ(run.err,
            "askwrite: SURVEY.ASW:7: line matches no label of the questionnaire: \"      Favourite colour Blue\"\n");
}

INSTANTIATE_TEST_SUITE_P(Goldens, AnswersGoldenTest,
                         testing::Values(AnswersCase{"JustifiedWithoutConfig", std::nullopt, "worked_example.ASW"},
                                         AnswersCase{"NotJustified", Switches{1, 0, 0},
                                                     "worked_example_unjustified.ASW"}),
                         [](const testing::TestParamInfo<AnswersCase>& info) { return std::string(info.param.name); });

// Labels written justified, read while the switch says not: every line is
// reported, and one closing line says what is most likely wrong.
TEST(AnswersCommandTest, NoMatchingLineAtAllEndsWithAHint) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("SURVEY.ASW", Golden("worked_example.ASW"));
  WriteConfig({1, 0, 0});
  const ProgramRun run = Askwrite({"--answers", "SURVEY.SVY", "SURVEY.ASW"});
  // A pipeline must notice a table of empty cells.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 7) << run.err;
  EXPECT_TRUE(
      run.err.ends_with("askwrite: no line of SURVEY.ASW matched a label of SURVEY.SVY with labels not "
                        "justified (as ASKWRITE.CFG says): is it this questionnaire's answer file, "
                        "written with the same switch?\n"))
      << run.err;
}

TEST(AnswersCommandTest, DashReadsStandardInput) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("SURVEY.ASW", Golden("worked_example.ASW"));
  const ProgramRun run = Askwrite({"--answers", "SURVEY.SVY", "-"}, "SURVEY.ASW");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Golden("worked_example.csv"));
  EXPECT_TRUE(run.err.starts_with("askwrite: standard input:7: ")) << run.err;
}

// With the caller asked before saving, answer 20 is the Y/N choice, so slot
// 20 is no column even when complete.
TEST(AnswersCommandTest, SlotTwentyIsNoColumnWhileAskingBeforeSaving) {
  ScratchDir dir;
  Questionnaire q;
  // The second text is the one that becomes the column heading: the table below says Name, not
  // "Name?".
  q.Slot(1) = Question{CountedText<55>("Name?"), CountedText<20>("Name"), CountedText<2>("20")};
  q.Slot(20) = Question{CountedText<55>("Last?"), CountedText<20>("Last"), CountedText<2>("20")};
  WriteAll("Q.SVY", BuildDefinitionRecord(q).Bytes());
  // With no answers the table is its heading row alone, so the comparisons below test only the
  // choice of columns.
  WriteAll("Q.ASW", "");
  WriteConfig({1, 1, 0});
  EXPECT_EQ(Askwrite({"--answers", "Q.SVY", "Q.ASW"}).out, "User,Time,Date,Name\r\n");
  WriteConfig({1, 0, 0});
  EXPECT_EQ(Askwrite({"--answers", "Q.SVY", "Q.ASW"}).out, "User,Time,Date,Name,Last\r\n");
}

// Callers pick their names and answers; a spreadsheet must not run them.
TEST(AnswersCommandTest, CellsThatLookLikeFormulasAreInertUnlessRaw) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("SURVEY.ASW",
           "*** =cmd|'/C calc'!A0 completed questionnaire at 10:00 on 01-02-27 ***\r\n"
           "           Full name =1+1\r\n"
           "                City +SUM(A1:A9)\r\n"
           "*** @SUM(1) completed questionnaire at 10:01 on 01-02-27 ***\r\n"
           "           Full name -2+3\r\n"
           "                City =HYPERLINK(\"http://x\",\"y\")\r\n");
  const std::string header = "User,Time,Date,Full name,City\r\n";
  const ProgramRun guarded = Askwrite({"--answers", "SURVEY.SVY", "SURVEY.ASW"});
  EXPECT_EQ(guarded.status, 0) << guarded.err;
  // A cell that starts with =, +, - or @ gets an apostrophe in front. That comes before the CSV
  // quoting: the HYPERLINK cell holds commas and quotes, so it is wrapped and its quotes doubled
  // with the apostrophe inside. A date such as 01-02-27 starts with a digit and stays as it is.
  EXPECT_EQ(guarded.out, header +
                             "'=cmd|'/C calc'!A0,10:00,01-02-27,'=1+1,'+SUM(A1:A9)\r\n"
                             "'@SUM(1),10:01,01-02-27,'-2+3,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r\n");
  const ProgramRun raw = Askwrite({"--answers", "--raw-cells", "SURVEY.SVY", "SURVEY.ASW"});
  EXPECT_EQ(raw.status, 0) << raw.err;
  // --raw-cells drops only the apostrophes. The CSV quoting stays, since without it the commas in
  // the last cell would split it into several.
  EXPECT_EQ(raw.out, header +
                         "=cmd|'/C calc'!A0,10:00,01-02-27,=1+1,+SUM(A1:A9)\r\n"
                         "@SUM(1),10:01,01-02-27,-2+3,\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r\n");
}

// A board appends to one file for years; old files and new read as one
// table, each report naming its file, with ISO dates when asked.
TEST(AnswersCommandTest, SeveralFilesMakeOneTable) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("OLD.ASW",
           "*** Ann completed questionnaire at 9:05 on 12-31-99 ***\r\n"
           "           Full name Ann\r\n"
           "              Colour Red\r\n\x1a");
  WriteAll("NEW.ASW", Golden("worked_example.ASW"));
  const ProgramRun run = Askwrite({"--answers", "--iso-dates", "SURVEY.SVY", "OLD.ASW", "-"}, "NEW.ASW");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "User,Time,Date,Full name,City\r\n"
            "Ann,09:05,1999-12-31,Ann,\r\n"
            "Joe Sysop,09:05,2026-12-20,Joe Sysop,M\xC3\xBCnchen\r\n"
            "Anna Caller,14:30,2026-12-20,Anna Caller,\r\n"
            "\"Bob, \"\"the\"\" Builder\",23:59,2026-12-21,Bob Builder,\"Springfield, IL\"\r\n");
  EXPECT_EQ(
      run.err,
      "askwrite: OLD.ASW:3: line matches no label of the questionnaire: \"              Colour Red\"\n"
      "askwrite: standard input:7: line matches no label of the questionnaire: \"      Favourite colour Blue\"\n");
}

// "-" and pipes as coreutils read them: standard input for every file, a
// pipe's /dev/stdin read like a file, "-o -" standard output.
TEST(StreamsTest, DashAndPipesAreReadAndDashOutputIsStandardOutput) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("GOOD.Q-A", Golden("worked_example.Q-A"));
  WriteAll("BAD.Q-A", "Quit2\r\n");
  const std::string script = Golden("worked_example.Q-A");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--script", "-"}, {"--script", "-o", "-", "-"}, {"--script", "/dev/stdin"}}) {
    for (const bool piped : {false, true}) {
      const ProgramRun run = piped ? AskwriteFromPipe(args, "SURVEY.SVY") : Askwrite(args, "SURVEY.SVY");
      EXPECT_EQ(run.status, 0) << args.back() << piped << run.err;
      EXPECT_EQ(run.out, script) << args.back() << piped;
    }
  }
  EXPECT_FALSE(fs::exists("-"));
  for (const char* name : {"-", "/dev/stdin"}) {
    const ProgramRun good = AskwriteFromPipe({"--check", name}, "GOOD.Q-A");
    EXPECT_EQ(good.status, 0) << name << good.err;
    EXPECT_EQ(good.out, "") << name;
    const ProgramRun bad = AskwriteFromPipe({"--check", name}, "BAD.Q-A");
    EXPECT_EQ(bad.status, 1) << name;
    const std::string shown = std::string(name) == "-" ? "standard input" : name;
    EXPECT_EQ(bad.out, shown + ":1: error: unknown command \"Quit2\" (ra)\n" + shown +
                           ":1: error: the script doesn't end with Quit (ra)\n");
  }
  const ProgramRun answers = AskwriteFromPipe({"--answers", "SURVEY.SVY", "/dev/stdin"},
                                              std::string(ASKWRITE_TEST_DATA) + "/worked_example.ASW");
  EXPECT_EQ(answers.out, Golden("worked_example.csv"));
  // A named FIFO that no program writes to would hang a reader: refused.
  ASSERT_EQ(::mkfifo("FIFO.Q-A", 0600), 0);
  const ProgramRun fifo = Askwrite({"--check", "FIFO.Q-A"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.err, "askwrite: FIFO.Q-A: a FIFO that no program writes to\n");
}

TEST(StreamsTest, DashDashEndsTheOptions) {
  ScratchDir dir;
  // The leading dash would make this an option if "--" didn't come before it.
  WriteAll("-x.Q-A", Golden("worked_example.Q-A"));
  const ProgramRun run = Askwrite({"--check", "--", "-x.Q-A"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(AnswersCommandTest, UnreadableFilesExitOneWithTheirNameAndNoTable) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  fs::create_directory("adir");
  for (const auto& [args, errStart] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--answers", "NONE.SVY", "X.ASW"}, "askwrite: NONE.SVY: "},
           {{"--answers", "SURVEY.SVY", "NONE.ASW"}, "askwrite: NONE.ASW: No such file or directory"},
           {{"--answers", "SURVEY.SVY", "adir"}, "askwrite: adir: Is a directory"}}) {
    const ProgramRun run = Askwrite(args);
    EXPECT_EQ(run.status, 1) << args[2];
    // Not even the heading row may appear. In the second and third cases the definition is fine,
    // so the columns are known before the answer file fails.
    EXPECT_EQ(run.out, "") << args[2];
    EXPECT_TRUE(run.err.starts_with(errStart)) << run.err;
  }
}

TEST(CheckCommandTest, GoldenScriptsAndWhatScriptWritesAreClean) {
  ScratchDir dir;
  WriteAll("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteAll("EMPTY.SVY", WithOutputName(EmptyDefinition(), "EMPTY"));
  ASSERT_EQ(Askwrite({"--script", "-d", ".", "SURVEY.SVY", "EMPTY.SVY"}).status, 0);
  std::vector<std::string> args = {"--check", "FILENAME.Q-A", "EMPTY.Q-A"};
  for (const char* golden :
       {"worked_example.Q-A", "worked_example_switches.Q-A", "empty_all_off.Q-A", "empty_ask.Q-A", "slot19_ask.Q-A"}) {
    WriteAll(golden, Golden(golden));
    args.push_back(golden);
  }
  const ProgramRun run = Askwrite(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(CheckCommandTest, ListsFindingsOnStandardOutputAndUnreadableFilesOnStandardError) {
  ScratchDir dir;
  WriteAll("GOOD.Q-A", Golden("worked_example.Q-A"));
  // Columns count from 1 at the start of the line, command included. In the first line the opening
  // quote is column 9, so the backslash after "Your C:" is column 17 and the bar column 28.
  WriteAll("PATH.Q-A", "Display \"Your C:\\DOOR path | handle? \"\r\nQuit\r\n");
  // The length -3 is out of range, and the quote before best is column 14. The bar that closes the
  // text gets no note, unlike the one in PATH.Q-A with text after it. The last line isn't Quit, so
  // that finding carries its number, 3.
  WriteAll("BAD.Q-A", "PostInfo\r\nAsk -3 11\r\nDisplay \"The \"best\" BBS|\"\r\n");
  struct Case {
    std::vector<std::string> files;
    int status;
    std::string out;
    std::string err;
  };
  // Notes alone leave the status at 0 and an error makes it 1. Findings are results and go to
  // standard output; a file that can't be read is a failure, goes to standard error and also makes
  // the status 1. GOOD.Q-A adds no output either way.
  const std::vector<Case> cases = {
      {{"PATH.Q-A"},
       0,
       "PATH.Q-A:1: note: a backslash in the quoted text at column 17: EleBBS drops it (and reads \\\" as a "
       "quote) (elebbs)\n"
       "PATH.Q-A:1: note: the \"|\" at column 28 ends the line: the text after it shows on the next row\n",
       ""},
      {{"GOOD.Q-A", "BAD.Q-A"},
       1,
       "BAD.Q-A:2: error: Ask length -3 is outside 0 to 255 (ra)\n"
       "BAD.Q-A:3: error: a double quote inside the quoted text at column 14: the boards end the text there and "
       "read the rest of the line otherwise (ra)\n"
       "BAD.Q-A:3: error: the script doesn't end with Quit (ra)\n",
       ""},
      {{"NONE.Q-A", "GOOD.Q-A"}, 1, "", "askwrite: NONE.Q-A: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProgramRun run = Askwrite(args);
    EXPECT_EQ(run.status, c.status) << c.files[0];
    EXPECT_EQ(run.out, c.out) << c.files[0];
    EXPECT_EQ(run.err, c.err) << c.files[0];
  }
}

TEST(CommandLineBinaryTest, HelpAndVersionGoToStandardOutput) {
  ScratchDir dir;
  const ProgramRun help = Askwrite({"--help"});
  EXPECT_EQ(help.status, 0);
  // UsageText is called here in the test process, so changing the help text needs no change to
  // this test.
  EXPECT_EQ(help.out, UsageText());
  EXPECT_EQ(help.err, "");
  const ProgramRun version = Askwrite({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, VersionText());
  EXPECT_TRUE(Listing().empty());
}

// As GNU programs do: the one line, then where the usage is, not the usage.
TEST(CommandLineBinaryTest, UsageErrorIsOneLineAndAPointerToHelpOnStandardErrorWithExitTwo) {
  ScratchDir dir;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               {"--script"},
                                               {"--answers", "A.SVY"},
                                               {"--script", "-o"},
                                               {"--check"},
                                               {"--help", "--bogus"},
                                               {"--version", "-x"}}) {
    const ProgramRun run = Askwrite(args);
    EXPECT_EQ(run.status, kUsageExit) << args[0];
    EXPECT_EQ(run.out, "");
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(run.err, "askwrite: " + line.error + "\nTry 'askwrite --help' for more information.\n");
  }
}

// --- --script -d: all the scripts or none.

// The program under strace with the options. The leak check of a
// sanitized build can't run under ptrace, so it is off there.
std::vector<std::string> Strace(const std::string& log, const std::string& inject = {}) {
  // /usr/bin/env is named by its path because Run doesn't search PATH; env then finds strace and
  // sets the variable. With -o the trace goes to the log, so standard error holds only the
  // program's own lines.
  std::vector<std::string> wrapper = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", log};
  // The text has the form call:signal=NAME:when=N. For instance, renameat:signal=INT:when=2 sends
  // SIGINT at the second renameat. Without it strace only records the calls.
  if (!inject.empty()) wrapper.insert(wrapper.end(), {"-e", "inject=" + inject});
  return wrapper;
}

// count definitions D0.SVY ... with the output names N0 ...; returns their names.
std::vector<std::string> Definitions(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(std::string("D") + std::to_string(i) + ".SVY");
    WriteAll(names.back(), WithOutputName(EmptyDefinition(), std::string("N") + std::to_string(i)));
  }
  return names;
}

// out holds exactly N0.Q-A ... N(count-1).Q-A, each old or new: "old",
// "new", "mixed", or "stray NAME" when anything else is there.
std::string ScriptsInOut(int count, const std::string& newScript) {
  int olds = 0, news = 0;
  for (const std::string& name : Listing("out")) {
    const std::string bytes = ReadBytes("out/" + name);
    const bool target = name.size() > 4 && name.starts_with("N") && name.ends_with(".Q-A");
    if (!target) return "stray " + name;
    olds += bytes == "old\r\n";
    news += bytes == newScript;
  }
  if (olds == count) return "old";
  if (news == count) return "new";
  return "mixed";
}

void OldScripts(int count) {
  // Clearing the whole directory also removes what an earlier killed run left, so the runs that
  // follow start from the same state.
  fs::remove_all("out");
  fs::create_directory("out");
  for (int i = 0; i < count; ++i) WriteAll("out/N" + std::to_string(i) + ".Q-A", "old\r\n");
}

// Definitions must have written D0.SVY first. The script goes to standard output, so asking for it
// doesn't touch out.
std::string NewScript() {
  const ProgramRun run = Askwrite({"--script", "D0.SVY"});
  return run.out;
}

// Forty files over forty old ones: no limit of the program's own, and
// nothing but the scripts is left.
TEST(ScriptDirectoryTest, ManyFilesOverOldOnesAreAllWrittenAndNothingElseIsLeft) {
  ScratchDir dir;
  std::vector<std::string> args = {"--script", "-d", "out"};
  for (const std::string& name : Definitions(40)) args.push_back(name);
  OldScripts(40);
  const ProgramRun run = Askwrite(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ScriptsInOut(40, NewScript()), "new");
  // One "wrote" line for each of the forty scripts.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 40) << run.err;
}

// sigabbrev_np gives names without the SIG prefix, which is the form handed to strace. It returns
// null for numbers that have no such name, hence the check before comparing.
int SignalNumber(const std::string& name) {
  for (int sig = 1; sig < NSIG; ++sig)
    if (const char* abbrev = sigabbrev_np(sig); abbrev != nullptr && name == abbrev) return sig;
  return -1;
}

// A signal while the scripts are replaced (at the second rename) ends the
// run with the old set whole and no temporary file or journal.
TEST(ScriptDirectoryTest, ASignalDuringTheRenamesLeavesTheOldSet) {
  ScratchDir dir;
  std::vector<std::string> args = {"--script", "-d", "out"};
  for (const std::string& name : Definitions(3)) args.push_back(name);
  for (const char* sig : {"INT", "TERM", "HUP", "USR1", "ALRM", "XCPU", "PWR"}) {
    SCOPED_TRACE(sig);
    OldScripts(3);
    const ProgramRun run =
        Askwrite(args, "/dev/null", Strace("/dev/null", std::string("renameat:signal=") + sig + ":when=2"));
    // For INT, signal 2, this is 130. An exit code of 0 or 1 would mean that the program had
    // swallowed the signal.
    EXPECT_EQ(run.status, 128 + SignalNumber(sig)) << run.err;
    EXPECT_EQ(ScriptsInOut(3, NewScript()), "old");
  }
}

// SIGKILL at every system call of --script -d with three files, each
// followed by the next run (which looks for the journal first): the set is
// all old or all new, with nothing beside it.
TEST(ScriptDirectoryTest, AKillAtEverySystemCallLeavesTheNextRunAWholeSet) {
  // Many runs, each with its flushes: a memory file system keeps them cheap.
  ScopedEnv tmpdir("TMPDIR", ::access("/dev/shm", W_OK) == 0 ? std::optional<std::string>("/dev/shm") : std::nullopt);
  ScratchDir dir;
  std::vector<std::string> args = {"--script", "-d", "out"};
  for (const std::string& name : Definitions(3)) args.push_back(name);
  const std::string newScript = NewScript();
  // Every system call of one whole run, by name and count.
  OldScripts(3);
  ASSERT_EQ(Askwrite(args, "/dev/null", Strace("calls.log")).status, 0);
  std::map<std::string, int> calls;
  {
    std::ifstream log("calls.log");
    for (std::string line; std::getline(log, line);)
      if (const std::size_t paren = line.find('('); paren != std::string::npos && !line.starts_with("+++"))
        ++calls[line.substr(0, paren)];
  }
  fs::remove("calls.log");
  ASSERT_GT(calls["renameat"], 2);
  int points = 0, mixed = 0, stray = 0, olds = 0, news = 0;
  for (const auto& [call, count] : calls) {
    if (call == "execve" || call == "exit_group") continue;
    for (int n = 1; n <= count; ++n) {
      OldScripts(3);
      const ProgramRun run =
          Askwrite(args, "/dev/null", Strace("/dev/null", call + ":signal=KILL:when=" + std::to_string(n)));
      ++points;
      std::vector<std::string> targets;
      for (int i = 0; i < 3; ++i) targets.push_back("out/N" + std::to_string(i) + ".Q-A");
      RecoverCommits(targets);
      const std::string onDisk = ScriptsInOut(3, newScript);
      EXPECT_TRUE(onDisk == "old" || onDisk == "new")
          << call << " #" << n << ": " << onDisk << "; status " << run.status;
      mixed += onDisk == "mixed";
      stray += onDisk.starts_with("stray");
      olds += onDisk == "old";
      news += onDisk == "new";
    }
  }
  std::cout << "--script -d kill sweep: " << points << " system calls, " << olds << " old, " << news << " new, "
            << mixed << " mixed, " << stray << " stray\n";
  EXPECT_EQ(mixed + stray, 0);
}

// Names from outside never reach the terminal as sequences: a script name
// for --check, the directory in the "wrote" lines, the answer file's name in
// the --answers reports.
TEST(ScriptDirectoryTest, NamesFromOutsideAreShownEscaped) {
  ScratchDir dir;
  const std::string hostile = "x\x1b]0;PWNED\x07";
  WriteAll(hostile + ".q-a", "PostInfo\r\nFormat C:\r\n");
  const ProgramRun check = Askwrite({"--check", hostile + ".q-a", hostile + "missing.q-a"});
  fs::create_directory(hostile);
  Definitions(1);
  const ProgramRun wrote = Askwrite({"--script", "-d", hostile, "D0.SVY"});
  WriteAll(hostile + ".ASW",
           "\xc2\x9b"
           "2J nonsense\r\n");
  const ProgramRun answers = Askwrite({"--answers", "D0.SVY", hostile + ".ASW"});
  for (const ProgramRun* run : {&check, &wrote, &answers}) {
    const std::string all = run->out + run->err;
    EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
    EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
    EXPECT_EQ(all.find("\xc2\x9b"), std::string::npos) << all;
  }
  EXPECT_NE(check.out.find("x\\x1b]0;PWNED\\x07.q-a:2: error"), std::string::npos) << check.out;
  EXPECT_NE(check.err.find("x\\x1b]0;PWNED\\x07missing.q-a: "), std::string::npos) << check.err;
  EXPECT_EQ(wrote.err, "askwrite: wrote x\\x1b]0;PWNED\\x07/N0.Q-A\n");
}

// --import writes the definition file of a script's questionnaire: the
// worked example gives the bytes of its .SVY (but for the slot the script
// never held); a hand-written script lists the lines it keeps as written.
TEST(ImportCommandTest, WritesTheDefinitionAndListsWhatIsNotKept) {
  ScratchDir dir;
  WriteConfig({1, 0, 1});
  WriteAll("NEWUSER.Q-A", Golden("worked_example.Q-A"));
  fs::create_directory("out");
  const ProgramRun run = Askwrite({"--import", "NEWUSER.Q-A", "-d", "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "askwrite: wrote out/NEWUSER.SVY\n");
  EXPECT_EQ(run.out, "");
  // Its script is the one imported.
  EXPECT_EQ(Askwrite({"--script", "out/NEWUSER.SVY"}).out, Golden("worked_example.Q-A"));

  WriteAll("MINE.Q-A", "PostInfo\r\nDisplay \"Age? \"\r\nAsk 3 1\r\nOutputAnswer \"Age: \" 1\r\nGoto X\r\nQuit\r\n");
  const ProgramRun mine = Askwrite({"--import", "MINE.Q-A", "-o", "MINE.SVY"});
  EXPECT_EQ(mine.status, 0);
  EXPECT_EQ(mine.err,
            "askwrite: MINE.Q-A:5: kept as written: Goto X (a questionnaire has no Goto)\n"
            "askwrite: MINE.Q-A: written with markoffs off, justified labels off; ASKWRITE.CFG's switches differ\n"
            "askwrite: wrote MINE.SVY\n"
            "askwrite: wrote MINE.SVX\n");
  EXPECT_TRUE(fs::exists("MINE.SVY"));

  // Without ASKWRITE.CFG the switches compared are the defaults, and the
  // message says so rather than name a file that isn't there.
  fs::remove(kConfigFileName);
  EXPECT_EQ(Askwrite({"--import", "MINE.Q-A", "-o", "MINE.SVY"}).err,
            "askwrite: MINE.Q-A:5: kept as written: Goto X (a questionnaire has no Goto)\n"
            "askwrite: MINE.Q-A: written with markoffs off, justified labels off; the default switches (no "
            "ASKWRITE.CFG here) differ\n"
            "askwrite: wrote MINE.SVY\n"
            "askwrite: wrote MINE.SVX\n");

  WriteAll("NOTES.Q-A", "hello\r\n");
  const ProgramRun notes = Askwrite({"--import", "NOTES.Q-A"});
  EXPECT_EQ(notes.status, 1);
  EXPECT_NE(notes.err.find("NOTES.Q-A: holds no questionnaire"), std::string::npos) << notes.err;
  EXPECT_FALSE(fs::exists("NOTES.SVY"));
}

// --check --board: errors for the boards named, notes for the others.
TEST(CheckCommandTest, BoardsNamedGetErrorsTheOthersNotes) {
  ScratchDir dir;
  // Answer 31 is beyond the limits of both boards, 20 and 30, so one line gives two findings whose
  // kind depends on the boards chosen.
  WriteAll("P.Q-A", "PostInfo\r\nAsk 10 31\r\nQuit\r\n");
  const ProgramRun ra = Askwrite({"--check", "P.Q-A"});
  EXPECT_EQ(ra.status, 1);
  EXPECT_EQ(ra.out,
            "P.Q-A:2: error: RemoteAccess 1.10 reads answers 1 to 20 only (ra)\n"
            "P.Q-A:2: note: ProBoard reads answers 1 to 30 only; 31 overwrites its memory (proboard)\n");
  // Naming elebbs turns the ra finding from an error into a note. The same two findings are
  // listed, but without an error the status is 0.
  const ProgramRun ele = Askwrite({"--check", "--board", "elebbs", "P.Q-A"});
  EXPECT_EQ(ele.status, 0);
  EXPECT_EQ(ele.out,
            "P.Q-A:2: note: RemoteAccess 1.10 reads answers 1 to 20 only (ra)\n"
            "P.Q-A:2: note: ProBoard reads answers 1 to 30 only; 31 overwrites its memory (proboard)\n");
  // With all boards chosen the findings are errors again. This run also uses the spelling with an
  // equals sign, where the one above gives the board as a separate argument.
  EXPECT_EQ(Askwrite({"--check", "--board=all", "P.Q-A"}).status, 1);
}

// --- What is not the program's own: journals it can't trust, files it
// didn't write, directories it only reads.

std::string DevIno(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

// A file's identity as a journal records it: its inode and modification
// time in nanoseconds.
std::string Identity(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return std::to_string(st.st_ino) + " " +
         std::to_string(static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u + st.st_mtim.tv_nsec);
}

// Every file under the directory, with its bytes (a link as "-> target").
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_symlink())
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      files[name] = ReadBytes(entry.path());
  }
  return files;
}

// A journal of this version that, acted on, would remove out/KEEP.Q-A: it
// says KEEP.Q-A is the new file of a commit cut off before its last
// rename, with no old file to put back.
std::string RemovingJournal(const fs::path& journalDir, const std::string& keepIdentity) {
  return "askwrite journal 2\ndirectory 0 " + DevIno(journalDir) + " out/\nfile 0 KEEP.Q-A Ab12Cd " + keepIdentity +
         " - -\nfile 0 LAST.Q-A Xy34Zw 999999999 1 - -\nend 2\n";
}

constexpr char kPlanted[] = "out/.askwrite-journal-AAAAAA";

// Journals of this version that are not the user's own, or not in their
// own directory, or that name what is not the program's, are reported and
// left alone; the one that is the program's own is acted on. Each would
// remove the sysop's KEEP.Q-A if obeyed.
TEST(PlantedJournalTest, OnlyTheProgramsOwnJournalIsActedOn) {
  struct Case {
    const char* name;
    std::function<void()> plant;  // out/ holds KEEP.Q-A, elsewhere/ is another directory
    const char* reason;           // nullptr: acted on
    const char* planted = kPlanted;
  };
  const auto write = [](const fs::path& path, const std::string& bytes, fs::perms perms) {
    WriteAll(path, bytes);
    fs::permissions(path, perms);
  };
  const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
  const auto removing = [] { return RemovingJournal("out", Identity("out/KEEP.Q-A")); };
  const auto naming = [&](const std::string& target) {
    return [=, &write] {
      write(kPlanted,
            "askwrite journal 2\ndirectory 0 " + DevIno("out") + " out/\nfile 0 " + target + " Ab12Cd " +
                Identity("out/KEEP.Q-A") + " - -\nfile 0 LAST.Q-A Xy34Zw 999999999 1 - -\nend 2\n",
            own);
    };
  };
  const Case cases[] = {
      {"the program's own", [&] { write(kPlanted, removing(), own); }, nullptr},
      {"writable by the group", [&] { write(kPlanted, removing(), own | fs::perms::group_write); },
       "group or others may write it"},
      {"writable by others", [&] { write(kPlanted, removing(), own | fs::perms::others_write); },
       "group or others may write it"},
      {"a symbolic link",
       [&] {
         write("elsewhere/journal", removing(), own);
         fs::create_symlink("../elsewhere/journal", kPlanted);
       },
       "it is a symbolic link"},
      {"a second name of another file",
       [&] {
         write("elsewhere/journal", removing(), own);
         fs::create_hard_link("elsewhere/journal", kPlanted);
       },
       "it has more than one name"},
      {"written in another directory",
       [&] { write(kPlanted, RemovingJournal("elsewhere", Identity("out/KEEP.Q-A")), own); },
       "it was written in another directory (it was moved or copied here)"},
      {"naming a file in the parent directory", naming("%2E%2E%2Fvictim%2FFILE"),
       "it names a file that is not this program's own, \"../victim/FILE\""},
      {"naming a path", naming("victim%2FFILE"), "it names a file that is not this program's own, \"victim/FILE\""},
      {"naming ..", naming(".."), "it names a file that is not this program's own, \"..\""},
      {"naming a NUL", naming("KEEP%00.Q-A"), "it names a file that is not this program's own"},
      {"huge",
       [&] {
         write(kPlanted, removing(), own);
         fs::resize_file(kPlanted, 300u << 20);  // sparse: no disk used
       },
       "it is 314572800 bytes, more than a journal of this program's holds"},
      {"huge, the earlier versions' name",
       [&] {
         write("out/.askwrite-journal", "", own);
         fs::resize_file("out/.askwrite-journal", 300u << 20);
       },
       "it is 314572800 bytes, more than a journal of this program's holds", "out/.askwrite-journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const char* d : {"out", "elsewhere", "victim"}) fs::create_directory(d);
    WriteAll("out/KEEP.Q-A", "the sysop's script\r\n");
    WriteAll("victim/FILE", "precious");
    Definitions(1);
    c.plant();
    const auto elsewhere = Tree("elsewhere");
    const ProgramRun run = Askwrite({"--script", "-d", "out", "D0.SVY"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes("out/N0.Q-A"), NewScript());
    EXPECT_EQ(ReadBytes("victim/FILE"), "precious");
    EXPECT_EQ(Tree("elsewhere"), elsewhere);
    if (c.reason == nullptr) {
      EXPECT_FALSE(fs::exists("out/KEEP.Q-A"));
      EXPECT_FALSE(fs::exists(kPlanted));
      EXPECT_NE(run.err.find(
                    "out/: a save that was cut off was rolled back; the old files are in place (KEEP.Q-A, LAST.Q-A)"),
                std::string::npos)
          << run.err;
      continue;
    }
    EXPECT_EQ(ReadBytes("out/KEEP.Q-A"), "the sysop's script\r\n");
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.planted))) << "the journal stays";
    EXPECT_NE(run.err.find(std::string("askwrite: ") + c.planted + ": not acted on: " + c.reason), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("remove it to clear it"), std::string::npos) << run.err;
  }
}

// The journals of earlier versions named directories by their paths and
// files by any name: planted where the sysop reads or writes, none is
// obeyed. Each, obeyed, would remove victim/FILE as the kept old file of a
// commit that was finished, or (one that names a directory that is gone)
// block every save in out/.
TEST(PlantedJournalTest, AnEarlierVersionsJournalIsNeverObeyed) {
  struct Case {
    const char* name;
    std::string (*journal)(const fs::path& scratch);
  };
  const Case cases[] = {
      {"an absolute path",
       [](const fs::path& d) {
         return "askwrite journal 1\ndirectory 0 " + (d / "victim").string() +
                "\nfile 0 X X.askwrite-gone00 FILE\nend 1\n";
       }},
      {"a name with ..",
       [](const fs::path& d) {
         return "askwrite journal 1\ndirectory 0 " + (d / "out").string() +
                "\nfile 0 X X.askwrite-gone00 ../victim/FILE\nend 1\n";
       }},
      {"%2F in a name",
       [](const fs::path& d) {
         return "askwrite journal 1\ndirectory 0 " + (d / "out").string() +
                "\nfile 0 X X.askwrite-gone00 ..%2Fvictim%2FFILE\nend 1\n";
       }},
      {"a directory through a symbolic link",
       [](const fs::path& d) {
         fs::create_directory_symlink(d / "victim", d / "link");
         return "askwrite journal 1\ndirectory 0 " + (d / "link").string() +
                "\nfile 0 X X.askwrite-gone00 FILE\nend 1\n";
       }},
      {"a directory that is gone",
       [](const fs::path& d) {
         return "askwrite journal 1\ndirectory 0 " + (d / "out").string() + "\ndirectory 1 " + (d / "gone").string() +
                "\nfile 0 N0.Q-A N0.Q-A.askwrite-gone00 -\nfile 1 X X.askwrite-gone00 -\nend 2\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* planted : {"shared", "out"}) {
      SCOPED_TRACE(planted);
      ScratchDir dir;
      for (const char* d : {"out", "shared", "victim"}) fs::create_directory(d);
      WriteAll("victim/FILE", "precious");
      WriteAll("shared/S.SVY", WithOutputName(EmptyDefinition(), "N0"));
      WriteAll(fs::path(planted) / ".askwrite-journal", c.journal(dir.path()));
      const auto before = Tree(planted);
      // Read from shared/: nothing there is looked at.
      const ProgramRun read = Askwrite({"--script", "shared/S.SVY"});
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_EQ(read.err, "");
      // Written into out/: reported, and the save goes ahead.
      const ProgramRun written = Askwrite({"--script", "-d", "out", "shared/S.SVY"});
      EXPECT_EQ(written.status, 0) << written.err;
      EXPECT_EQ(ReadBytes("out/N0.Q-A"), read.out);
      EXPECT_EQ(ReadBytes("victim/FILE"), "precious");
      EXPECT_TRUE(fs::exists(fs::path(planted) / ".askwrite-journal"));
      if (std::string(planted) == "out") {
        EXPECT_NE(written.err.find("askwrite: out/.askwrite-journal: not acted on: it is an earlier version's journal, "
                                   "which this one doesn't act on; remove it to clear it"),
                  std::string::npos)
            << written.err;
      } else {
        EXPECT_EQ(Tree("shared"), before);
      }
    }
  }
}

// A journal that another user planted in a directory everyone may write
// (as a BBS's shared upload directory may be) is reported and left alone.
TEST(PlantedJournalTest, AnotherUsersJournalIsLeftAlone) {
  if (::geteuid() != 0 || std::system("setpriv --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "planting a journal as another user needs root and setpriv";
  ScratchDir dir;
  for (const char* d : {"out", "victim"}) fs::create_directory(d);
  fs::permissions("out", fs::perms::all | fs::perms::sticky_bit);
  WriteAll("out/KEEP.Q-A", "the sysop's script\r\n");
  WriteAll("victim/FILE", "precious");
  Definitions(1);
  WriteAll("removing", RemovingJournal("out", Identity("out/KEEP.Q-A")));
  WriteAll("earlier", "askwrite journal 1\ndirectory 0 " + (dir.path() / "victim").string() +
                          "\nfile 0 X X.askwrite-gone00 FILE\nend 1\n");
  ASSERT_EQ(std::system(
                "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c "
                "'umask 077; cat removing > out/.askwrite-journal-AAAAAA && cat earlier > out/.askwrite-journal'"),
            0);
  const ProgramRun run = Askwrite({"--script", "-d", "out", "D0.SVY"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes("out/KEEP.Q-A"), "the sysop's script\r\n");
  EXPECT_EQ(ReadBytes("victim/FILE"), "precious");
  for (const char* planted : {"out/.askwrite-journal-AAAAAA", "out/.askwrite-journal"}) {
    EXPECT_TRUE(fs::exists(planted));
    EXPECT_NE(run.err.find(std::string(planted) +
                           ": not acted on: it belongs to another user (uid 65534); remove it to clear it"),
              std::string::npos)
        << run.err;
  }
}

// A journal of the program's own that names a directory this run doesn't
// hold (one that was moved away, or another machine's) blocks only the
// targets it names, and says how to clear it.
TEST(PlantedJournalTest, AJournalNamingAMissingDirectoryBlocksOnlyItsOwnTargets) {
  ScratchDir dir;
  for (const char* d : {"out", "gone"}) fs::create_directory(d);
  Definitions(2);
  WriteAll("out/N0.Q-A", "old\r\n");
  const std::string gone = DevIno("gone");
  fs::remove("gone");
  WriteAll(kPlanted, "askwrite journal 2\ndirectory 0 " + DevIno("out") + " out/\ndirectory 1 " + gone +
                         " gone/\nfile 0 N0.Q-A Ab12Cd " + Identity("out/N0.Q-A") +
                         " - -\nfile 1 X.Q-A Xy34Zw 5 5 - -\nend 2\n");
  fs::permissions(kPlanted, fs::perms::owner_read | fs::perms::owner_write);
  const std::string said =
      "askwrite: out/.askwrite-journal-AAAAAA: not acted on: it names another directory too, gone/, which this run "
      "does not write in (or which no longer exists); a save into both directories finishes or rolls it back, or "
      "remove it to leave the files as they are\n";

  const ProgramRun other = Askwrite({"--script", "-d", "out", "D1.SVY"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.err, said + "askwrite: wrote out/N1.Q-A\n");
  const ProgramRun named = Askwrite({"--script", "-d", "out", "D0.SVY"});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err,
            said + "askwrite: out/N0.Q-A: a journal that was not acted on (above) names it; nothing was replaced\n");
  EXPECT_EQ(ReadBytes("out/N0.Q-A"), "old\r\n");
  EXPECT_TRUE(fs::exists(kPlanted));
  fs::remove(kPlanted);
  EXPECT_EQ(Askwrite({"--script", "-d", "out", "D0.SVY"}).status, 0);
  EXPECT_EQ(ReadBytes("out/N0.Q-A"), NewScript());
}

// Files with the program's mark that are not its own kinds stay whatever
// command runs, also one that writes a file of their name.
TEST(OwnNamesTest, TheSysopsFilesWithTheProgramsMarkSurviveEveryCommand) {
  ScratchDir dir;
  for (const char* d : {"out", "shared"}) fs::create_directory(d);
  WriteAll("shared/S.SVY", Golden("worked_example.SVY"));
  WriteAll("shared/S.Q-A", Golden("worked_example.Q-A"));
  WriteAll("shared/S.ASW", Golden("worked_example.ASW"));
  const std::vector<std::string> decoys = {"notes.txt.askwrite-backup", "NOTES.TXT.askwrite-abcdef",
                                           "letter.doc.askwrite-draft1", "S.SVY.askwrite-old-Ab12Cd"};
  for (const char* d : {".", "out", "shared"})
    for (const std::string& decoy : decoys) WriteAll(fs::path(d) / decoy, "the sysop's");
  const std::vector<std::vector<std::string>> commands = {
      {"--script", "shared/S.SVY"},
      {"--script", "-o", "out/S.Q-A", "shared/S.SVY"},
      {"--script", "-o", "NOTES.TXT", "shared/S.SVY"},
      {"--script", "-d", "out", "shared/S.SVY"},
      {"--check", "shared/S.Q-A"},
      {"--answers", "shared/S.SVY", "shared/S.ASW"},
      {"--import", "shared/S.Q-A", "-d", "out"},
      {"--import", "shared/S.Q-A", "-o", "out/NOTES.TXT"},
      {"--import", "shared/S.Q-A"},
  };
  for (const std::vector<std::string>& command : commands) {
    const ProgramRun run = Askwrite(command);
    EXPECT_EQ(run.status, 0) << command[0] << " " << command[1] << ": " << run.err;
    for (const char* d : {".", "out", "shared"})
      for (const std::string& decoy : decoys)
        EXPECT_EQ(ReadBytes(fs::path(d) / decoy), "the sysop's")
            << command[0] << " " << command[1] << ": " << d << "/" << decoy;
  }
}

// The commands that only read change nothing on disk, held at the system
// calls: also where a killed save left its temporary files and a journal
// beside what they read.
TEST(ReadOnlyCommandsTest, MakeNoCallThatCreatesRenamesRemovesOrWritesAFile) {
  ScratchDir dir;
  fs::create_directory("shared");
  WriteConfig({1, 0, 1});
  WriteAll("shared/S.SVY", Golden("worked_example.SVY"));
  WriteAll("shared/S.Q-A", Golden("worked_example.Q-A"));
  WriteAll("shared/S.ASW", Golden("worked_example.ASW"));
  for (const char* stale :
       {"shared/S.SVY.askwrite-Ab12Cd", "shared/S.Q-A.askwrite-Ab12Cd", "ASKWRITE.CFG.askwrite-Ab12Cd"})
    WriteAll(stale, "left by a killed save");
  WriteAll("shared/.askwrite-journal-AAAAAA", "askwrite journal 2\n");  // cut off: removed where a run writes
  fs::permissions("shared/.askwrite-journal-AAAAAA", fs::perms::owner_read | fs::perms::owner_write);
  WriteAll("shared/.askwrite-journal", "askwrite journal 1\n");
  const auto before = Tree(".");
  const std::vector<std::vector<std::string>> commands = {
      {"--script", "shared/S.SVY"},
      {"--script", "-o", "-", "shared/S.SVY"},
      {"--check", "shared/S.Q-A"},
      {"--answers", "shared/S.SVY", "shared/S.ASW"},
      {"--import", "shared/S.Q-A", "-o", "-"},
      {"--report", "shared/S.SVY", "shared/S.ASW"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const ProgramRun run = Askwrite(command, "/dev/null",
                                    {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-y", "-qq", "-o",
                                     "../calls.log", "-e", "trace=%file,%desc"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& call : WritingCalls("../calls.log")) ADD_FAILURE() << call;
    EXPECT_EQ(Tree("."), before);
  }
  fs::remove("../calls.log");
}

// A signal that ends the program while any command's temporary file is on
// disk removes it and leaves the old file: one clean-up for every command
// that writes.
TEST(WritingCommandsTest, AnEndingSignalLeavesTheOldFileAndNoTemporaryFile) {
  ScratchDir dir;
  fs::create_directory("out");
  WriteAll("S.SVY", WithOutputName(Golden("worked_example.SVY"), "NEWUSER"));
  WriteAll("S.Q-A", Golden("worked_example.Q-A"));
  const std::vector<std::vector<std::string>> commands = {
      {"--script", "-o", "out/NEWUSER.Q-A", "S.SVY"},
      {"--script", "-d", "out", "S.SVY"},
      {"--import", "S.Q-A", "-o", "out/NEWUSER.SVY"},
      {"--import", "S.Q-A", "-d", "out"},
  };
  for (const std::vector<std::string>& command : commands) {
    for (const char* sig : {"TERM", "HUP", "INT"}) {
      SCOPED_TRACE(command[0] + " " + command[1] + " " + sig);
      fs::remove_all("out");
      fs::create_directory("out");
      WriteAll("out/NEWUSER.Q-A", "old script\r\n");
      WriteAll("out/NEWUSER.SVY", "old record");
      const auto before = Tree("out");
      // The temporary file's fchmod: it is on disk and not yet written.
      const ProgramRun run = Askwrite(command, "/dev/null", Strace("/dev/null", std::string("fchmod:signal=") + sig));
      EXPECT_EQ(run.status, 128 + SignalNumber(sig)) << run.err;
      EXPECT_EQ(Tree("out"), before);
    }
  }
}

// Failures after the last rename: the new files are in place, and the run
// says so and exits 1. The calls to fail are found in a run that succeeds.
TEST(WritingCommandsTest, AFailureAfterTheLastRenameSaysTheNewFilesAreInPlace) {
  ScratchDir dir;
  std::vector<std::string> args = {"--script", "-d", "out"};
  for (const std::string& name : Definitions(2)) args.push_back(name);
  const std::string newScript = NewScript();
  OldScripts(2);
  ASSERT_EQ(Askwrite(args, "/dev/null",
                     {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-y", "-qq", "-o", "calls.log", "-e",
                      "trace=unlinkat,fsync"})
                .status,
            0);
  int unlinks = 0, fsyncs = 0, keptRemoval = 0, journalRemoval = 0;
  {
    std::ifstream log("calls.log");
    for (std::string line; std::getline(log, line);) {
      if (line.starts_with("fsync(")) ++fsyncs;
      if (!line.starts_with("unlinkat(")) continue;
      ++unlinks;
      if (line.find(".askwrite-old-") != std::string::npos) keptRemoval = unlinks;
      if (line.find(".askwrite-journal-") != std::string::npos) journalRemoval = unlinks;
    }
  }
  fs::remove("calls.log");
  ASSERT_GT(keptRemoval, 0);
  ASSERT_GT(journalRemoval, 0);
  struct Case {
    const char* name;
    std::string inject;
    const char* said;
  };
  const Case cases[] = {
      {"removing the kept old file", "unlinkat:error=EACCES:when=" + std::to_string(keptRemoval),
       "the new files are in place, but the old file kept as out/N0.Q-A.askwrite-old-"},
      {"removing the journal", "unlinkat:error=EACCES:when=" + std::to_string(journalRemoval),
       "the new files are in place, but the journal out/.askwrite-journal-"},
      {"flushing the directory", "fsync:error=EIO:when=" + std::to_string(fsyncs),
       "the new files are in place, but their directory could not be flushed to the disk: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldScripts(2);
    const ProgramRun run = Askwrite(args, "/dev/null", Strace("/dev/null", c.inject));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes("out/N0.Q-A"), newScript);
    EXPECT_EQ(ReadBytes("out/N1.Q-A"), newScript);
  }
}

// A run killed before its journal exists leaves its temporary file; the
// next run that writes in the directory removes it, whatever it writes.
TEST(ScriptDirectoryTest, TheNextRunRemovesTheTemporaryFileOfAKilledOneWhateverItWrites) {
  ScratchDir dir;
  fs::create_directory("out");
  WriteAll("A.SVY", WithOutputName(EmptyDefinition(), "A"));
  WriteAll("D.SVY", WithOutputName(EmptyDefinition(), "D"));
  WriteAll("out/NOTES.TXT.askwrite-abcdef", "the sysop's");
  // Killed at the flush of its temporary file.
  const ProgramRun killed =
      Askwrite({"--script", "-d", "out", "A.SVY"}, "/dev/null", Strace("/dev/null", "fsync:signal=KILL:when=1"));
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  const std::vector<std::string> left = Listing("out");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[0].starts_with("A.Q-A.askwrite-")) << left[0];
  const ProgramRun next = Askwrite({"--script", "-d", "out", "D.SVY"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"D.Q-A", "NOTES.TXT.askwrite-abcdef"}));
}

// Without /proc (a chroot, a minimal container) every command that writes
// saves: nothing is read from there.
TEST(WritingCommandsTest, SavesWithoutProc) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reads /proc itself";
#endif
  if (::geteuid() != 0 || std::system("unshare --mount true 2>/dev/null") != 0)
    GTEST_SKIP() << "hiding /proc needs root and unshare";
  ScratchDir dir;
  fs::create_directory("out");
  Definitions(2);
  WriteAll("S.Q-A", Golden("worked_example.Q-A"));
  const std::string noProc = "mount -t tmpfs none /proc && test ! -e /proc/self && exec \"$0\" \"$@\"";
  const std::vector<std::string> hidden = {"/usr/bin/env", "unshare", "--mount", "--propagation",
                                           "private",      "sh",      "-c",      noProc};
  const std::vector<std::vector<std::string>> commands = {
      {"--script", "-d", "out", "D0.SVY", "D1.SVY"},
      {"--script", "-o", "out/X.Q-A", "D0.SVY"},
      {"--import", "S.Q-A", "-d", "out"},
  };
  for (const std::vector<std::string>& command : commands) {
    const ProgramRun run = Askwrite(command, "/dev/null", hidden);
    EXPECT_EQ(run.status, 0) << command[1] << ": " << run.err;
  }
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"N0.Q-A", "N1.Q-A", "S.SVY", "X.Q-A"}));
}

// A staged file is closed once flushed: --script -d writes many more files
// than the process may have open.
TEST(ScriptDirectoryTest, WritesMoreFilesThanTheProcessMayHaveOpen) {
  ScratchDir dir;
  std::vector<std::string> args = {"--script", "-d", "out"};
  for (const std::string& name : Definitions(100)) args.push_back(name);
  OldScripts(100);
  const ProgramRun run = Askwrite(args, "/dev/null", {"/usr/bin/env", "prlimit", "--nofile=24", "--"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ScriptsInOut(100, NewScript()), "new");
}

}  // namespace
