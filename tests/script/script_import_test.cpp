// Reading a questionnaire back from a script: the program's own scripts
// come back to the same script and the same questionnaire (as far as the
// script carries it) under all 16 settings of the three switches and
// centred headers; the worked examples give their .SVY fixtures; a
// hand-written script keeps what fits and lists the rest.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "boards/board_text.h"
#include "questionnaire/definition_file.h"
#include "script/script_import.h"
#include "script/script_writer.h"
#include "screens/save_fixture.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// What the script says of a questionnaire: the written headers, the
// complete slots as written, colours where written, security and flags.
struct Carried {
  std::vector<std::string> lines;  // the script itself says it best, line by line, bar the switches
  std::uint8_t questionColor;
  std::vector<std::string> questions;  // "slot|text|length|label" of each complete slot
  std::int16_t security;
  std::array<std::array<std::uint8_t, 8>, 4> flags;
  bool operator==(const Carried&) const = default;
};

Carried CarriedBy(const Questionnaire& q, const ScriptSwitches& switches) {
  Carried c{ScriptLines(q, switches), q.questionColor, {}, q.security > 0 ? q.security : std::int16_t{0}, {}};
  for (int s = 1; s <= std::min<int>(q.questionLimit, kQuestionSlots); ++s) {
    const Question& question = q.Slot(s);
    if (!IsComplete(question)) continue;
    c.questions.push_back(std::to_string(s) + "|" + BoardText(question.questionText.View()) + "|" +
                          BoardAnswerLengthText(question.answerLength.View()) + "|" + ScriptLabel(question, switches));
  }
  for (int l = 0; l < 4; ++l)
    for (int n = 0; n < 8; ++n) {
      const std::uint8_t a = q.flagActions[l][n];
      c.flags[l][n] = a == 1 || a == 2 ? a : 0;
    }
  return c;
}

void ExpectRoundTrip(Questionnaire q, const std::string& what) {
  for (int bits = 0; bits < 16; ++bits) {
    const ScriptSwitches switches{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    q.centerHeaders.Assign((bits & 8) != 0 ? "Y" : "N");
    q.questionLimit = switches.askBeforeSaving ? 19 : 20;
    const std::string script = ScriptBytes(q, switches);
    // The fallback is the opposite of every switch: what the script shows
    // must win, and what it doesn't show must not matter.
    const ScriptSwitches opposite{!switches.useMarkoffs, !switches.askBeforeSaving, !switches.justifyLabels};
    const ScriptImport import = ImportScript(script, opposite);
    ASSERT_TRUE(import.ok) << what << " " << bits << ": " << import.refusal;
    EXPECT_TRUE(import.notKept.empty()) << what << " " << bits << ": " << FormatNotKept("S", import.notKept.front());
    EXPECT_EQ(ScriptBytes(import.questionnaire, import.switches), script) << what << ", settings " << bits;
    EXPECT_EQ(CarriedBy(import.questionnaire, import.switches), CarriedBy(q, switches))
        << what << ", settings " << bits;
    EXPECT_EQ(import.switches.askBeforeSaving, switches.askBeforeSaving) << what << ", settings " << bits;
  }
}

Questionnaire FromSvy(const fs::path& path) {
  const std::string bytes = ReadBytes(path);
  const Result<DefinitionRecord> record = DefinitionRecord::Parse(bytes);
  return record ? QuestionnaireFromRecord(*record) : Questionnaire{};
}

TEST(ScriptImport, TheSvyFuzzCorpusComesBackUnderEverySetting) {
  int records = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(ASKWRITE_TEST_DATA) / ".." / "fuzz" / "corpus" / "svy")) {
    if (fs::file_size(entry.path()) < kDefinitionRecordSize) continue;
    ExpectRoundTrip(FromSvy(entry.path()), entry.path().filename().string());
    ++records;
  }
  EXPECT_GE(records, 4);
}

// Generated questionnaires: slots filled and left out in turn, texts with
// the bytes the script mends, labels of every length, blanks in front.
TEST(ScriptImport, GeneratedQuestionnairesComeBackUnderEverySetting) {
  for (int variant = 0; variant < 24; ++variant) {
    Questionnaire q;
    for (int s = 1; s <= kQuestionSlots; ++s) {
      if ((s + variant) % 3 == 0) continue;
      std::string text(static_cast<std::size_t>(1 + (s * 7 + variant) % 55), static_cast<char>('a' + s % 26));
      if (s % 4 == 0) text[0] = '"';
      if (s % 5 == 0) text += "|\x01";
      q.Slot(s).questionText.Assign(text);
      q.Slot(s).outputLabel.Assign(std::string(static_cast<std::size_t>(1 + (s + variant) % 20), 'L'));
      if (variant % 5 == 0) q.Slot(s).outputLabel.Assign(" x");
      const std::string lengths[] = {"5", "05", "99", " 7", "-3", "ab", "0"};
      q.Slot(s).answerLength.Assign(lengths[static_cast<std::size_t>(s + variant) % 7]);
    }
    const std::string headers[] = {"", "Welcome", std::string(61, 'H'), "  Indented", "|"};
    for (int h = 0; h < 3; ++h)
      q.headers[static_cast<std::size_t>(h)].Assign(headers[static_cast<std::size_t>(h + variant) % 5]);
    q.questionColor = static_cast<std::uint8_t>(variant * 11);
    q.markoffColor = static_cast<std::uint8_t>(variant * 3);
    q.borderColor = static_cast<std::uint8_t>(255 - variant);
    q.security = static_cast<std::int16_t>(variant * 1000 - 3000);
    q.flagActions[variant % 4][variant % 8] = static_cast<std::uint8_t>(1 + variant % 3);
    ExpectRoundTrip(q, "variant " + std::to_string(variant));
  }
}

TEST(ScriptImport, WorkedExamplesGiveTheirSvyQuestionnaires) {
  const Questionnaire fixture = FromSvy(fs::path(ASKWRITE_TEST_DATA) / "worked_example.SVY");
  for (const char* name : {"worked_example.Q-A", "worked_example_switches.Q-A"}) {
    const ScriptImport import = ImportScript(Golden(name), ScriptSwitches{});
    ASSERT_TRUE(import.ok) << name;
    EXPECT_TRUE(import.notKept.empty()) << name;
    Questionnaire expected = fixture;
    expected.outputName = import.questionnaire.outputName;
    expected.questionLimit = import.questionnaire.questionLimit;
    // A slot that isn't complete is never written (slot 3 has no label).
    for (Question& question : expected.questions)
      if (!IsComplete(question)) question = Question{};
    if (std::string(name) == "worked_example_switches.Q-A") {
      // Written from the fixture with centring off, markoffs off, asking
      // before saving and labels not justified; without markoffs the
      // script never sets their colours.
      expected.centerHeaders.Assign("N");
      expected.markoffColor = Questionnaire{}.markoffColor;
      expected.borderColor = Questionnaire{}.borderColor;
      EXPECT_EQ(import.switches, (ScriptSwitches{false, true, false}));
    } else {
      EXPECT_EQ(import.switches, (ScriptSwitches{true, false, true}));
    }
    EXPECT_EQ(import.questionnaire, expected) << name;
  }
}

TEST(ScriptImport, HandWrittenScriptKeepsWhatFitsAndListsTheRest) {
  const std::string script =
      "; my survey\r\n"
      "PostInfo\r\n"
      "ClearScreen\r\n"
      ":START\r\n"
      "Display \"Hello there|\"\r\n"
      "Display \"|\"\r\n"
      "DisplayFile NEWS\r\n"
      "Display \"Your age? \"\r\n"
      "Ask 3 1\r\n"
      "OutputAnswer \"Age: \" 1\r\n"
      "Assign 2 \"x\"\r\n"
      "Goto START\r\n"
      "Quit\r\n";
  const ScriptImport import = ImportScript(script, ScriptSwitches{});
  ASSERT_TRUE(import.ok);
  EXPECT_EQ(import.questionnaire.headers[0].Str(), "Hello there");
  EXPECT_EQ(import.questionnaire.Slot(1).questionText.Str(), "Your age?");
  EXPECT_EQ(import.questionnaire.Slot(1).outputLabel.Str(), "Age:");
  EXPECT_EQ(import.questionnaire.Slot(1).answerLength.Str(), "3");
  std::vector<std::string> kept;
  for (const LineNotKept& l : import.keptAsWritten) kept.push_back(FormatKept("MY.Q-A", l));
  EXPECT_EQ(kept,
            (std::vector<std::string>{"MY.Q-A:4: kept as written: :START (a questionnaire has no :)",
                                      "MY.Q-A:11: kept as written: Assign 2 \"x\" (a questionnaire has no Assign)",
                                      "MY.Q-A:12: kept as written: Goto START (a questionnaire has no Goto)"}));
  EXPECT_TRUE(import.notKept.empty());
  // The file shown before the first question is a step of the asking sequence.
  ASSERT_FALSE(import.extension.asking.empty());
  EXPECT_EQ(import.extension.asking[0], (SequenceItem{ItemKind::DisplayFile, 0, false, "NEWS"}));
  EXPECT_FALSE(import.seen.useMarkoffs == false && import.switches.useMarkoffs)
      << "one plain question says no markoffs";
  EXPECT_TRUE(import.seen.useMarkoffs);
  EXPECT_FALSE(import.switches.useMarkoffs);
  EXPECT_EQ(SwitchDifferences(import, ScriptSwitches{}), "markoffs off, justified labels off");
}

TEST(ScriptImport, AScriptWithNothingOfAQuestionnaireIsRefused) {
  for (const char* script : {"", "hello world\r\n", "hello\r\nGoto X\r\n:X\r\nQuit\r\n", "\x1a"}) {
    const ScriptImport import = ImportScript(script, ScriptSwitches{});
    EXPECT_FALSE(import.ok) << script;
    EXPECT_NE(import.refusal.find("holds no questionnaire"), std::string::npos);
  }
}

// A script of commands a questionnaire doesn't hold opens all the same,
// every line kept as written, and saves back as it was.
TEST(ScriptImport, AScriptOfNothingButKeptLinesOpens) {
  const std::string script = "Goto X\r\n:X\r\nQuit\r\n";
  const ScriptImport import = ImportScript(script, ScriptSwitches{});
  ASSERT_TRUE(import.ok) << import.refusal;
  EXPECT_EQ(import.keptAsWritten.size(), 2u);
  EXPECT_EQ(ScriptBytes(import.questionnaire, import.extension, ScriptSwitches{}, Board::RemoteAccess), script);
}

TEST(ScriptImport, OutputNamesFollowTheFilenameScreen) {
  EXPECT_EQ(OutputNameFromFileName("/tmp/newuser.q-a"), "NEWUSER");
  EXPECT_EQ(OutputNameFromFileName("my survey 2026.Q-A"), "MYSURVEY");
  EXPECT_EQ(OutputNameFromFileName("a_b-c.Q-A"), "A_B-C");
  EXPECT_EQ(OutputNameFromFileName("1234.Q-A"), "FILENAME");
  EXPECT_EQ(OutputNameFromFileName("WORKED_EXAMPLE.Q-A"), "WORKED_E");
}

}  // namespace

namespace {

// What reads as a script where a definition file belongs: CR LF text lines
// whose first command line starts with a command word, also when cut off
// inside a line; a definition record and other files never do.
TEST(LooksLikeScriptTest, TellsAScriptFromARecordAndOtherBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool script;
  };
  const Case cases[] = {
      {"a script", "PostInfo\r\nClearScreen\r\nQuit\r\n", true},
      {"cut off in a line", "PostInfo\r\nDisplay \"Wel", true},
      {"comment and blank lines first", ";\r\n\r\n  ; made by hand\r\npostinfo\r\n", true},
      {"an unknown line after the first command", "Display \"x\"\r\nhello\r\n", true},
      {"line feeds only", "PostInfo\nQuit\n", false},
      {"no whole line", "PostInfo", false},
      {"an unknown first word", "Hello\r\nQuit\r\n", false},
      {"a control byte", "PostInfo\r\nDisplay \"\x01\"\r\n", false},
      {"only comments", ";\r\n;\r\n", false},
      {"a definition record", BuildDefinitionRecord(Questionnaire{}).Bytes(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeScript(c.bytes), c.script) << c.name;
  // The record's parser refuses a script, longer than a record or shorter
  // (as most are), and says why.
  for (const std::string& script :
       {"PostInfo\r\n" + std::string(1900, ';') + "\r\n", std::string("PostInfo\r\nDisplay \"Hi\"\r\nQuit\r\n")}) {
    const Result<DefinitionRecord> parsed = DefinitionRecord::Parse(script);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().text, "is a questionnaire script (.Q-A), not a definition file (.SVY)") << script.size();
  }
}

}  // namespace
