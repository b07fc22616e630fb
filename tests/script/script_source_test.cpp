// A script opened for its board comes back as written: the hand-written
// corpus of tests/data/scripts byte for byte (straight and through the
// sidecar), each with one question's text changed in that line alone, a
// field's edit written into its own line, and random scripts of the
// language's lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "questionnaire/sidecar_file.h"
#include "script/script_import.h"
#include "script/script_source.h"
#include "script/script_writer.h"
#include "support/golden.h"

namespace fs = std::filesystem;

namespace {

struct CorpusScript {
  Board board;
  std::string path;  // under tests/data
};

void PrintTo(const CorpusScript& c, std::ostream* os) { *os << c.path; }

std::vector<CorpusScript> Corpus() {
  std::vector<CorpusScript> scripts;
  for (Board board : kBoards) {
    const std::string folder = "scripts/" + std::string(DescriptionOf(board).key);
    for (const auto& entry : fs::directory_iterator(fs::path(ASKWRITE_TEST_DATA) / folder))
      if (entry.path().extension() == ".Q-A")
        scripts.push_back({board, folder + "/" + entry.path().filename().string()});
  }
  std::sort(scripts.begin(), scripts.end(),
            [](const CorpusScript& a, const CorpusScript& b) { return a.path < b.path; });
  return scripts;
}

std::string TestName(const testing::TestParamInfo<CorpusScript>& info) {
  std::string name = info.param.path.substr(std::string("scripts/").size());
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The lines of a script's bytes, each with its end.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// What Save writes for the board, after a load of the pair it wrote: the
// sidecar read back against the record.
std::string SavedThroughSidecar(const Questionnaire& q, const QuestionnaireExtension& e, Board board) {
  const DefinitionRecord record = BuildDefinitionRecordWith(q, e);
  const std::string sidecar = SidecarBytes(e, record);
  const Result<ParsedSidecar> back = ParseSidecar(sidecar, q);
  if (!back) return "sidecar refused: " + back.error().text + "\n" + sidecar;
  if (back->extension != e) return "sidecar read back otherwise\n" + sidecar;
  return ScriptBytes(q, back->extension, ScriptSwitches{}, board);
}

class CorpusRoundTrip : public testing::TestWithParam<CorpusScript> {};

TEST_P(CorpusRoundTrip, OpenedAndSavedForItsBoardItIsByteIdentical) {
  const CorpusScript& c = GetParam();
  const std::string script = Golden(c.path);
  const ScriptImport in = ImportScript(script, ScriptSwitches{}, c.board);
  ASSERT_TRUE(in.ok) << in.refusal;
  for (const LineNotKept& l : in.notKept) ADD_FAILURE() << FormatNotKept(c.path, l);
  EXPECT_EQ(ScriptRefusals(in.questionnaire, in.extension, ScriptSwitches{}, c.board), std::vector<std::string>{});
  EXPECT_EQ(ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, c.board), script);
  EXPECT_EQ(SavedThroughSidecar(in.questionnaire, in.extension, c.board), script);
}

// One question's text changed: only the line that shows it differs.
TEST_P(CorpusRoundTrip, AQuestionsTextChangedChangesThatLineAlone) {
  const CorpusScript& c = GetParam();
  const std::string script = Golden(c.path);
  ScriptImport in = ImportScript(script, ScriptSwitches{}, c.board);
  ASSERT_TRUE(in.ok) << in.refusal;
  const std::vector<SourceLine>& lines = in.extension.source.lines;
  const auto text =
      std::find_if(lines.begin(), lines.end(), [](const SourceLine& l) { return l.role == SourceRole::QuestionText; });
  ASSERT_NE(text, lines.end()) << "no question's text the editor can change";
  const auto changed = static_cast<std::size_t>(text - lines.begin());
  QuestionAt(in.questionnaire, in.extension, text->number).questionText.Assign("A new question?");
  EXPECT_EQ(ScriptRefusals(in.questionnaire, in.extension, ScriptSwitches{}, c.board), std::vector<std::string>{});
  const std::vector<std::string> before = LinesOf(script);
  const std::string saved = ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, c.board);
  const std::vector<std::string> after = LinesOf(saved);
  ASSERT_EQ(after.size(), before.size()) << saved;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i == changed) {
      EXPECT_NE(after[i].find("A new question?"), std::string::npos) << after[i];
      EXPECT_NE(after[i], before[i]);
    } else {
      EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    }
  }
  // Saved, the pair loads back to the same, and saves the same again.
  EXPECT_EQ(SavedThroughSidecar(in.questionnaire, in.extension, c.board), saved);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CorpusRoundTrip, testing::ValuesIn(Corpus()), TestName);

// The program's own script (markoffs, justified labels, a centred header)
// with a line of the sysop's after it: each field edited is written into
// its own lines exactly as Save would write them from the questionnaire,
// and the sysop's line stays.
Questionnaire Fixture() {
  Questionnaire q;
  q.headers[0].Assign("Welcome to the board");
  q.headers[1].Assign("Second header");
  q.centerHeaders.Assign("Y");
  q.Slot(1).questionText.Assign("Your name?");
  q.Slot(1).outputLabel.Assign("Name:");
  q.Slot(1).answerLength.Assign("30");
  q.Slot(2).questionText.Assign("Your city?");
  q.Slot(2).outputLabel.Assign("City:");
  q.Slot(2).answerLength.Assign("20");
  return q;
}

struct FieldEdit {
  const char* name;
  void (*edit)(Questionnaire&);
};

TEST(ScriptSource, AnEditedFieldIsWrittenIntoItsOwnLines) {
  const FieldEdit edits[] = {
      {"a longer question text", [](Questionnaire& q) { q.Slot(1).questionText.Assign("What is your full name?"); }},
      {"a shorter answer length", [](Questionnaire& q) { q.Slot(2).answerLength.Assign("5"); }},
      {"a label", [](Questionnaire& q) { q.Slot(2).outputLabel.Assign("Town:"); }},
      {"a header", [](Questionnaire& q) { q.headers[0].Assign("Hello"); }},
      {"a header taken out", [](Questionnaire& q) { q.headers[1].Assign(""); }},
      {"centring off", [](Questionnaire& q) { q.centerHeaders.Assign("N"); }},
  };
  const ScriptSwitches switches{true, false, true};
  const std::string kept = "; the sysop's own line\r\nExec DOOR.BAT\r\n";
  for (Board board : kBoards)
    for (const FieldEdit& e : edits) {
      SCOPED_TRACE(std::string(DescriptionOf(board).key) + ": " + e.name);
      const std::string script = ScriptBytes(Fixture(), switches, board) + kept;
      ScriptImport in = ImportScript(script, ScriptSwitches{}, board);
      ASSERT_TRUE(in.ok);
      ASSERT_TRUE(in.extension.source.present);
      e.edit(in.questionnaire);
      Questionnaire edited = Fixture();
      e.edit(edited);
      EXPECT_EQ(ScriptRefusals(in.questionnaire, in.extension, ScriptSwitches{}, board), std::vector<std::string>{});
      const std::string saved = ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, board);
      EXPECT_EQ(saved, ScriptBytes(edited, switches, board) + kept);
      EXPECT_EQ(SavedThroughSidecar(in.questionnaire, in.extension, board), saved);
    }
}

// What the kept lines can't take in place is refused, with the reason;
// nothing is written that runs otherwise than the questionnaire says.
TEST(ScriptSource, AChangeTheKeptLinesCantTakeIsRefused) {
  const FieldEdit edits[] = {
      {"security", [](Questionnaire& q) { q.security = 50; }},
      {"a flag", [](Questionnaire& q) { q.flagActions[0][0] = 1; }},
      {"a question added",
       [](Questionnaire& q) {
         q.Slot(3).questionText.Assign("Age?");
         q.Slot(3).outputLabel.Assign("Age:");
         q.Slot(3).answerLength.Assign("3");
       }},
      {"a question taken out", [](Questionnaire& q) { q.Slot(2) = Question{}; }},
      {"the question colour", [](Questionnaire& q) { q.questionColor = 14; }},
  };
  const std::string script = ScriptBytes(Fixture(), ScriptSwitches{}) + "Goto X\r\n";
  for (const FieldEdit& e : edits) {
    SCOPED_TRACE(e.name);
    ScriptImport in = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
    ASSERT_TRUE(in.ok);
    e.edit(in.questionnaire);
    const std::vector<std::string> refusals =
        ScriptRefusals(in.questionnaire, in.extension, ScriptSwitches{}, Board::EleBBS);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("kept as written"), std::string::npos) << refusals[0];
  }
  ScriptImport in = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
  in.extension.Form(1).capitalise = true;
  EXPECT_EQ(ScriptRefusals(in.questionnaire, in.extension, ScriptSwitches{}, Board::EleBBS).size(), 1u) << "a setting";
  const ScriptImport unchanged = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
  const std::vector<std::string> other =
      ScriptRefusals(unchanged.questionnaire, unchanged.extension, ScriptSwitches{}, Board::ProBoard);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_NE(other[0].find("for EleBBS only"), std::string::npos) << other[0];
}

// Random scripts of the language's lines, in any spacing and case, with
// comments, blank and odd lines, either line end, a missing last line end
// and an end-of-file mark: opened for each board and saved, each comes
// back byte-identical, straight and through the sidecar.
std::string RandomScript(std::mt19937& random) {
  static const std::vector<std::string> kLines = {
      "Display \"Welcome|\"",
      "Display \"|\"",
      "Display \"Your name? \"",
      "Display \"Age: \" 1",
      "Display \"1) Yes|\"",
      "Display \"2) No|\"",
      "Display \"C:\\RA `` \\\" odd\"",
      "Display Hello",
      "Ask 30 1",
      "Ask 3 2",
      "Ask  5 3",
      "Ask 70 4 YES",
      "Ask 120 5",
      "Ask x 6",
      "GetChoice YN 2",
      "GetChoice 12 3",
      "GetChoice YN| 4 NO",
      "OutputAnswer \"Name: \" 1",
      "OutputAnswer 2",
      "OutputAnswer \"               Age:\" 2",
      "OutputAnswer Name: 3",
      "If 2 = \"Y\"",
      "If 1~ < 5",
      "If 3 <> \"N\"",
      "Else",
      "EndIf",
      "Goto Start",
      ":Start",
      ":  start",
      "Assign 2 \"x\"",
      "Assign 3 #1",
      "DisplayFile NEWS",
      "DisplayFile NEWS.ANS extra",
      "MenuCmnd 9 Questionnaire",
      "MenuCmnd 31 /F=1 /Q",
      "Exec DOOR.BAT *N",
      "WaitEnter",
      "PostInfo",
      "ClearScreen",
      "ChangeColor 14 0",
      "ChangeColor 14 1",
      "ChangeColor 3",
      "SetSecurity 50",
      "SetSecurity #2",
      "SetFlag A1 ON",
      "SetFlag D8 off",
      "SetFlag A1 ON B2 OFF",
      "Capitalise ON",
      "Capitalise OFF",
      "ListAnswer 1",
      "Commit",
      "DefineOutput X.ASW",
      "Quit",
      "; a comment",
      "   ; an indented comment",
      "",
      "   ",
      "\tDisplay \"tabbed\"",
      "Beep",
      "hello there",
      "Display \"\x01\xfe\xff\"",
      "Display \"unclosed",
      "display \"lower\"",
  };
  std::uniform_int_distribution<std::size_t> pick(0, kLines.size() - 1);
  std::uniform_int_distribution<int> count(1, 40), coin(0, 9);
  std::string script = "PostInfo\r\n";  // a script starts with a command
  const int lines = count(random);
  for (int i = 0; i < lines; ++i) {
    std::string line = kLines[pick(random)];
    if (coin(random) == 0) line = std::string(static_cast<std::size_t>(coin(random) % 4), ' ') + line;
    if (coin(random) == 0)
      for (char& c : line) c = static_cast<char>(coin(random) < 5 ? std::toupper(c) : std::tolower(c));
    if (coin(random) == 0) {
      const std::size_t blank = line.find(' ');
      if (blank != std::string::npos) line.insert(blank, "  ");
    }
    if (coin(random) == 0) line += "  ";
    script += line + (i + 1 == lines && coin(random) == 0 ? "" : coin(random) == 0 ? "\n" : "\r\n");
  }
  if (coin(random) == 0) script += "\x1a";
  return script;
}

TEST(ScriptSource, RandomScriptsComeBackByteIdentical) {
  std::mt19937 random(20270102);
  for (int n = 0; n < 400; ++n) {
    const std::string script = RandomScript(random);
    for (Board board : kBoards) {
      const ScriptImport in = ImportScript(script, ScriptSwitches{}, board);
      ASSERT_TRUE(in.ok) << script;
      ASSERT_TRUE(in.notKept.empty()) << script;
      ASSERT_EQ(ScriptRefusals(in.questionnaire, in.extension, ScriptSwitches{}, board), std::vector<std::string>{})
          << script;
      ASSERT_EQ(ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, board), script) << n;
      ASSERT_EQ(SavedThroughSidecar(in.questionnaire, in.extension, board), script) << n;
    }
  }
}

// What can't stand in a line is listed as not kept; the rest stays.
TEST(ScriptSource, ALineTooLongToKeepIsListedAndTheRestStays) {
  const std::string script = "PostInfo\r\nDisplay \"" + std::string(2000, 'x') + "\"\r\nQuit\r\n";
  const ScriptImport in = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
  ASSERT_TRUE(in.ok);
  ASSERT_EQ(in.notKept.size(), 1u);
  EXPECT_EQ(in.notKept[0].line, 2);
  EXPECT_EQ(ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, Board::EleBBS), "PostInfo\r\nQuit\r\n");
}

}  // namespace

namespace {

// A locked line moved or deleted: the others keep their order, a line that
// holds a field or a setting doesn't move, and the script still ends as it
// did (here without a last line end).
TEST(ScriptSource, ALockedLineMovesAndGoesButNoOtherLine) {
  const std::string script = "PostInfo\r\nDisplay \"Name? \"\r\nAsk 9 1\r\nOutputAnswer \"N: \" 1\r\nGoto X\r\n:X";
  struct Case {
    const char* name;
    bool (*change)(ScriptSource&);
    bool changed;
    std::string after;
  };
  const Case cases[] = {
      {"the last line up", [](ScriptSource& s) { return MoveLockedLine(s, 5, -1); }, true,
       "PostInfo\r\nDisplay \"Name? \"\r\nAsk 9 1\r\nOutputAnswer \"N: \" 1\r\n:X\r\nGoto X"},
      {"a line down past the end", [](ScriptSource& s) { return MoveLockedLine(s, 5, 1); }, false, script},
      {"a question's line", [](ScriptSource& s) { return MoveLockedLine(s, 2, 1); }, false, script},
      {"PostInfo", [](ScriptSource& s) { return DeleteLockedLine(s, 0); }, false, script},
      {"the last line deleted", [](ScriptSource& s) { return DeleteLockedLine(s, 5); }, true,
       "PostInfo\r\nDisplay \"Name? \"\r\nAsk 9 1\r\nOutputAnswer \"N: \" 1\r\nGoto X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptImport in = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
    ASSERT_TRUE(in.ok);
    EXPECT_EQ(c.change(in.extension.source), c.changed);
    EXPECT_EQ(ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, Board::EleBBS), c.after);
  }
}

}  // namespace
