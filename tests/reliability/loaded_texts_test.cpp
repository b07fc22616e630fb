// Texts that come from a loaded .SVY file are outside input: whatever bytes
// they hold, the saved script keeps its line structure and holds only the
// commands the writer emits.

#include <gtest/gtest.h>

#include <functional>

#include "questionnaire/definition_file.h"
#include "screens/save_fixture.h"
#include "reliability/script_shape.h"

namespace fs = std::filesystem;

namespace {

// A text with the bytes that would end a line or the file, or smuggle a
// command line into the script, if written as they are.
constexpr char kInjectionBytes[] =
    "A\r\nSetSecurity 32000\r\nB\0C\x1A"
    "D\x1B[2J\x07";
const std::string kInjection(kInjectionBytes, sizeof kInjectionBytes - 1);
const std::string kInjectionShown = std::string("A  SetSecurity 32000  B C D [2J ");

struct FieldCase {
  const char* name;
  std::function<void(Run&, const std::string&)> set;
  std::string expectedLine;  // with the control bytes shown as blanks
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

struct LoadedControlBytesTest : SaveFixture, ::testing::WithParamInterface<FieldCase> {};

TEST_P(LoadedControlBytesTest, ControlBytesInLoadedTextsInjectedScriptLines) {
  SetSlot(run, 1, "Name?", "Name", "30");
  GetParam().set(run, kInjection);
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  const std::string script = Script();
  EXPECT_EQ(script_shape::Fault(script), "");
  EXPECT_NE(script.find("\r\n" + GetParam().expectedLine + "\r\n"), std::string::npos) << script;
  // The definition file keeps the text as loaded: only the script is mended.
  const std::string record = ReadBytes(dir.path() / "FILENAME.SVY");
  EXPECT_NE(record.find("\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Fields, LoadedControlBytesTest,
                         ::testing::Values(FieldCase{"Header",
                                                     [](::Run& run, const std::string& t) {
                                                       run.questionnaire.headers[0].Assign(t);
                                                     },
                                                     "Display \"" + kInjectionShown + "|\""},
                                           FieldCase{"QuestionText",
                                                     [](::Run& run, const std::string& t) {
                                                       run.questionnaire.Slot(1).questionText.Assign(t);
                                                     },
                                                     "Display \"" + kInjectionShown + " \""},
                                           FieldCase{"OutputLabel",
                                                     [](::Run& run, const std::string& t) {
                                                       run.questionnaire.Slot(1).outputLabel.Assign(t.substr(0, 20));
                                                     },
                                                     "OutputAnswer \"" + kInjectionShown.substr(0, 20) + " \" 1"},
                                           FieldCase{"AnswerLength",
                                                     [](::Run& run, const std::string& t) {
                                                       run.questionnaire.Slot(1).answerLength.Assign(t.substr(1, 2));
                                                     },
                                                     "Ask 0 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The checker the fuzzer relies on must refuse what a broken writer makes.
struct ShapeCase {
  const char* name;
  std::string script;
  bool wellFormed;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
struct ScriptShapeTest : ::testing::TestWithParam<ShapeCase> {};

TEST_P(ScriptShapeTest, TellsWellFormedScriptsFromBrokenOnes) {
  EXPECT_EQ(script_shape::Fault(GetParam().script).empty(), GetParam().wellFormed)
      << script_shape::Fault(GetParam().script);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScriptShapeTest,
                         ::testing::Values(ShapeCase{"WorkedExample", Golden("worked_example.Q-A"), true},
                                           ShapeCase{"OtherSwitches", Golden("worked_example_switches.Q-A"), true},
                                           ShapeCase{"NoFinalLineEnd", "PostInfo\r\nQuit", false},
                                           ShapeCase{"BareLineFeed", "PostInfo\nQuit\r\n", false},
                                           ShapeCase{"Nul", std::string("Display \"a\0b\"\r\n", 15), false},
                                           ShapeCase{"UnknownCommand", "PostInfo\r\nFormat C:\r\n", false},
                                           ShapeCase{"SlotOutOfRange", "Ask 30 21\r\n", false},
                                           ShapeCase{"LeadingZeroColour", "ChangeColor 011 0\r\n", false},
                                           ShapeCase{"UnquotedDisplay", "Display hello\r\n", false},
                                           ShapeCase{"FlagOutOfRange", "SetFlag E1 ON\r\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A killed Save leaves NAME.Q-A.askwrite-XXXXXX and NAME.SVY.askwrite-XXXXXX
// behind; the next Save that succeeds removes them, and those of a killed
// save of another name, and nothing else: not a sysop's file whose extra
// extension happens to have six letters, nor one of another kind with the
// program's mark.
TEST_F(SaveFixture, StaleTempsOfAKilledSaveWereNeverRemoved) {
  const std::vector<std::string> stale = {"FILENAME.Q-A.askwrite-a1B2c3", "FILENAME.SVY.askwrite-ZZ9yy8",
                                          "OTHER.Q-A.askwrite-a1B2c3", "other.svy.askwrite-a1B2c3",
                                          "OTHER.SVX.askwrite-a1B2c3"};
  const std::vector<std::string> kept = {"FILENAME.Q-A.backup",
                                         "FILENAME.Q-A.a1B2c3",
                                         "FILENAME.Q-A.old",
                                         "FILENAME.Q-A.askwrite-a-B2c3",
                                         "NOTES.TXT.askwrite-abcdef",
                                         "notes.txt.askwrite-backup",
                                         "FILENAME.Q-A.askwrite-old-a1B2c3"};
  for (const auto& name : stale) WriteBytes(dir.path() / name, "half a script");
  for (const auto& name : kept) WriteBytes(dir.path() / name, "the sysop's");
  fs::create_directories(dir.path() / "FILENAME.SVY.askwrite-dir123");  // not a file: stays
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(ReadBytes(dir.path() / name), "the sysop's") << name;
  EXPECT_TRUE(fs::is_directory(dir.path() / "FILENAME.SVY.askwrite-dir123"));
}

}  // namespace
