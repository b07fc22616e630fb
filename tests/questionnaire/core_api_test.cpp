// The core as any caller uses it, with no screen and no run: the script as
// a function of a questionnaire value and the switches, and the two records
// from bytes and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/config_file.h"
#include "config/settings.h"
#include "questionnaire/definition_file.h"
#include "script/script_writer.h"
#include "support/golden.h"

namespace {

// The worked example as a value, built without the run's questionnaire.
Questionnaire WorkedExample() {
  Questionnaire qn;
  qn.headers[0].Assign("Welcome to the new user survey");
  qn.centerHeaders.Assign("Y");
  qn.security = 20;
  // The first index is the group and the second the flag within it, both from 0, so these two are
  // A1 and B3.
  qn.flagActions[0][0] = 1;
  qn.flagActions[1][2] = 2;
  // Slot counts from 1. The answer length is stored as text, not as a number.
  const auto set = [&qn](int q, const char* text, const char* label, const char* length) {
    qn.Slot(q).questionText.Assign(text);
    qn.Slot(q).outputLabel.Assign(label);
    qn.Slot(q).answerLength.Assign(length);
  };
  set(1, "What is your full name?", "Full name", "30");
  set(2, "Which city do you call from?", "City", "25");
  set(3, "Any comments?", "", "40");
  return qn;
}

// The script comes from its arguments alone.
TEST(ScriptBytesTest, GivesTheGoldenScriptsFromItsArgumentsAlone) {
  struct Case {
    const char* name;
    Questionnaire questionnaire;
    ScriptSwitches switches;
    const char* golden;
  };
  Questionnaire uncentred = WorkedExample();
  uncentred.centerHeaders.Assign("N");
  // The limit is part of the questionnaire value, not of the switches, so a caller has to set it
  // itself.
  uncentred.questionLimit = 19;
  // The switches stand in the order markoffs, ask before saving, justify labels. The last two
  // cases differ only in the second one, so their golden files show what asking adds to an empty
  // questionnaire.
  const Case cases[] = {
      {"worked example", WorkedExample(), {true, false, true}, "worked_example.Q-A"},
      {"other switches", uncentred, {false, true, false}, "worked_example_switches.Q-A"},
      {"empty, all off", Questionnaire{}, {false, false, false}, "empty_all_off.Q-A"},
      {"empty, asking", Questionnaire{}, {false, true, false}, "empty_ask.Q-A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ScriptBytes(c.questionnaire, c.switches);
    EXPECT_EQ(bytes, Golden(c.golden));
    std::string joined;
    for (const std::string& line : ScriptLines(c.questionnaire, c.switches)) {
      // A line end inside a line would make one entry of the list two lines of the script. With CR
      // LF added after each entry, the last one included, the list must give the same bytes as
      // ScriptBytes.
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
      joined += line + "\r\n";
    }
    EXPECT_EQ(joined, bytes);
  }
}

TEST(ScriptBytesTest, ScriptSwitchesOfReadsTheSettings) {
  WorkingSettings settings;
  EXPECT_EQ(ScriptSwitchesOf(settings), (ScriptSwitches{true, false, true}));  // the defaults
  settings.useMarkoffs = 0;
  settings.askBeforeSaving = 2;  // any value but 0 is on
  settings.justifyLabels = 0;
  EXPECT_EQ(ScriptSwitchesOf(settings), (ScriptSwitches{false, true, false}));
}

TEST(ScriptLabelTest, IsTheLabelAsOutputAnswerWritesIt) {
  struct Case {
    const char* label;
    bool justify;
    std::string written;
  };
  // Justifying fills the label to 20 characters, and one blank always follows. "Full name" has 9
  // characters and gets 11 blanks in front; the label of 20 letters gets none.
  const Case cases[] = {
      {"Full name", true, std::string(11, ' ') + "Full name "},
      {"Full name", false, "Full name "},
      {"ABCDEFGHIJKLMNOPQRST", true, "ABCDEFGHIJKLMNOPQRST "},
      {"A\rB", false, "A B "},  // a control byte from a loaded file is a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Question question;
    question.questionText.Assign("Q?");
    question.outputLabel.Assign(c.label);
    question.answerLength.Assign("5");
    EXPECT_EQ(ScriptLabel(question, {true, false, c.justify}), c.written);
    Questionnaire qn;
    qn.Slot(1) = question;
    const auto lines = ScriptLines(qn, {true, false, c.justify});
    // Checks that the whole script uses the very text ScriptLabel returns. The 1 after it is the
    // slot the question was put in.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OutputAnswer \"" + c.written + "\" 1"), lines.end());
  }
}

TEST(RecordParseTest, TakesTheFirstRecordAndNamesTheSizeOtherwise) {
  struct Case {
    std::size_t size;
    bool parses;
    const char* definitionError;
    const char* configError;
  };
  // The sizes lie on both sides of the two limits, 86 and 1839. An empty error text stands for a
  // record that parses.
  const Case cases[] = {
      {0, false, "is 0 bytes, a definition file has 1839", "is 0 bytes, a configuration file has 86"},
      {85, false, "is 85 bytes, a definition file has 1839", "is 85 bytes, a configuration file has 86"},
      {86, false, "is 86 bytes, a definition file has 1839", ""},
      {1838, false, "is 1838 bytes, a definition file has 1839", ""},
      {1839, true, "", ""},
      {1900, true, "", ""},
  };
  // The 61 bytes of filler after the 1839 of the record make up the largest case, 1900 bytes.
  std::string bytes = BuildDefinitionRecord(WorkedExample()).Bytes() + std::string(61, '\xEE');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string given = bytes.substr(0, c.size);
    const Result<DefinitionRecord> definition = DefinitionRecord::Parse(given);
    EXPECT_EQ(definition.ok(), c.parses);
    EXPECT_EQ(definition ? "" : definition.error().text, c.definitionError);
    if (definition) {
      // The filler must be gone: what follows the first record isn't kept.
      EXPECT_EQ(definition->Bytes(), bytes.substr(0, kDefinitionRecordSize));
      EXPECT_EQ(QuestionnaireFromRecord(*definition), WorkedExample());
    }
    const Result<ConfigRecord> config = ConfigRecord::Parse(given);
    // Only the size decides here. The bytes are the start of a definition record, and 86 of them
    // still parse as a configuration.
    EXPECT_EQ(config.ok(), c.size >= 86);
    EXPECT_EQ(config ? "" : config.error().text, c.configError);
    if (config) {
      EXPECT_EQ(config->Bytes(), given.substr(0, 86));
    }
  }
}

TEST(RecordParseTest, DefaultConfigurationIsTheGoldenFile) {
  EXPECT_EQ(ConfigRecord::Defaults().Bytes(), Golden("config/default.cfg"));
  EXPECT_TRUE(SettingsFromRecord(ConfigRecord::Defaults()) == WorkingSettings{});
  // Together with the line above, this checks the defaults in both directions, so neither
  // conversion can change a value unnoticed.
  EXPECT_EQ(RecordFromSettings(WorkingSettings{}), ConfigRecord::Defaults());
}

}  // namespace
