#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "screens/example_preview.h"
#include "questionnaire/definition_file.h"
#include "script/script_check.h"
#include "script/script_writer.h"
#include "questionnaire/questionnaire.h"
#include "textscreen/drawing.h"
#include "support/headless_run.h"

namespace {

// A row of the 80-column screen holding the text, padded with blanks.
std::string Line(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kSysOp = "\xFE SysOp Only: User Doesn't See This";
const std::string kPause = "\xFE Pause: Press any key to continue...";
const std::string kExample = "\xFE Example Output File";
const std::string kCompletion = "*** Miscellaneous User completed questionnaire at 12:15 on 01-Sep-82 ***";

void SetSlot(Run& run, int q, std::string_view text, std::string_view label, std::string_view length) {
  run.questionnaire.Slot(q).questionText.Assign(text);
  run.questionnaire.Slot(q).outputLabel.Assign(label);
  run.questionnaire.Slot(q).answerLength.Assign(length);
}

// Two complete slots and one without a label, a centred header, a security
// level and two flags; markoffs and justified labels, no review.
void SetWorkedExample(Run& run) {
  run.questionnaire.headers[0].Assign("Welcome to the new user survey");
  run.questionnaire.centerHeaders.Assign("Y");
  run.questionnaire.security = 20;
  run.questionnaire.flagActions[0][0] = 1;  // A1 ON
  run.questionnaire.flagActions[1][2] = 2;  // B3 OFF
  SetSlot(run, 1, "What is your full name?", "Full name", "30");
  SetSlot(run, 2, "Which city do you call from?", "City", "25");
  SetSlot(run, 3, "Any comments?", "", "40");
  run.settings.useMarkoffs = 1;
  run.settings.askBeforeSaving = 0;
  run.settings.justifyLabels = 1;
}

struct ExamplePreviewTest : ::testing::Test {
  ScratchDir dir;
  HeadlessRun run;

  ExamplePreviewTest() {
    for (auto& answer : run.previewAnswers) answer.Clear();
  }

  // Runs one preview with the keys; it must use them all, leave the
  // questionnaire as it was and write nothing to disk.
  void Preview(HeadlessRun& r, std::string_view keys) {
    const Questionnaire before = run.questionnaire;
    RunScreenHeadless(r, keys, ExamplePreview);
    ASSERT_TRUE(r.exhausted.empty()) << r.exhausted;
    ASSERT_FALSE(r.ended);
    EXPECT_EQ(r.console.KeysLeft(), 0u);
    EXPECT_EQ(run.questionnaire, before);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  void Preview(std::string_view keys) { Preview(run, keys); }

  // The two pauses are the last two key reads.
  const TextScreen& FirstPause() const { return run.screens.at(run.screens.size() - 3); }
  const TextScreen& SecondPause() const { return run.screens.at(run.screens.size() - 2); }

  // Window rows 1 to 21 are screen rows 3 to 23; rows not listed are blank.
  static void ExpectWindow(const TextScreen& s, const std::vector<std::string>& rows) {
    for (int r = 3; r <= 23; ++r) {
      const std::size_t i = static_cast<std::size_t>(r - 3);
      EXPECT_EQ(Row(s, r), Line(i < rows.size() ? rows[i] : "")) << "screen row " << r << "\n" << ScreenDump(s);
    }
  }
};

TEST_F(ExamplePreviewTest, DefaultsShowOnlyTheSysopPartAndTheCompletionLine) {
  // Marks outside the preview's window, which it must not touch.
  SetWindow(run.screen, 1, 1, 80, 25);
  FillWindow(run.screen, '#', 7);
  Preview("a<Wait><Up>");

  ExpectWindow(FirstPause(), {"", "", kSysOp, "No security change", kPause});
  ExpectWindow(SecondPause(), {"", "", kSysOp, "No security change", kPause, "", kExample, kCompletion, kPause});
  for (const TextScreen* s : {&FirstPause(), &SecondPause()}) {
    EXPECT_EQ(AttrAt(*s, 1, 5), 2);  // green
    EXPECT_EQ(AttrAt(*s, 1, 6), 7);
    EXPECT_EQ(AttrAt(*s, 1, 7), 2);
  }
  EXPECT_EQ(AttrAt(SecondPause(), 1, 9), 2);
  EXPECT_EQ(AttrAt(SecondPause(), 1, 10), 7);

  const TextScreen& end = run.Last();
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(Row(end, r), std::string(80, '\xB0')) << r;
  EXPECT_EQ(AttrAt(end, 1, 3), 7);
  EXPECT_EQ(AttrAt(end, 80, 23), 7);
  for (int r : {1, 2, 24, 25}) EXPECT_EQ(Row(end, r), std::string(80, '#')) << r;
  EXPECT_EQ(end.windowLeft, 1);
  EXPECT_EQ(end.windowTop, 1);
  EXPECT_EQ(end.windowRight, 80);
  EXPECT_EQ(end.windowBottom, 24);
}

TEST_F(ExamplePreviewTest, WorkedExampleShowsMarkoffsChangesAndJustifiedAnswers) {
  SetWorkedExample(run);
  // Esc ends an answer just as Enter does, keeping what was typed.
  Preview("John Smith<Enter>Springfield<Esc>x<Wait>x");

  const std::vector<std::string> firstPage = {
      Blanks(25) + "Welcome to the new user survey",
      "",
      Blanks(23) + "[" + std::string(30, '-') + "]",
      "What is your full name? John Smith",
      "",
      Blanks(28) + "[" + std::string(25, '-') + "]",
      "Which city do you call from? Springfield",
      "",
      "",
      kSysOp,
      "Security level altered to 20",
      "Flag A1 set ON",
      "Flag B3 set OFF",
      kPause,
  };
  ExpectWindow(FirstPause(), firstPage);
  std::vector<std::string> secondPage = firstPage;
  secondPage.insert(secondPage.end(), {"", kExample, kCompletion, Blanks(11) + "Full name John Smith",
                                       Blanks(16) + "City Springfield", kPause});
  ExpectWindow(SecondPause(), secondPage);

  const TextScreen& s = FirstPause();
  EXPECT_EQ(AttrAt(s, 1, 3), 11);  // header in the question colour
  EXPECT_EQ(AttrAt(s, 24, 5), 4);  // "[" in the border colour
  EXPECT_EQ(AttrAt(s, 25, 5), 7);  // dashes in the markoff colour
  EXPECT_EQ(AttrAt(s, 54, 5), 7);
  EXPECT_EQ(AttrAt(s, 55, 5), 4);   // "]"
  EXPECT_EQ(AttrAt(s, 1, 6), 11);   // question text
  EXPECT_EQ(AttrAt(s, 25, 6), 11);  // the answer, typed in the question colour

  // While slot 1 is answered the field starts under the first dash.
  const TextScreen& typing = run.Before(0);
  EXPECT_EQ(typing.cursorCol, 25);
  EXPECT_EQ(typing.cursorRow, 6);
  EXPECT_EQ(typing.cursorShape, kEditCursorColour);
  EXPECT_EQ(run.previewAnswers[0].View(), "John Smith");
  EXPECT_EQ(run.previewAnswers[1].View(), "Springfield");
}

TEST_F(ExamplePreviewTest, ReviewChoiceDecidesChangesAndAnswerFile) {
  struct Case {
    const char* name;
    std::string choiceKeys;
    std::vector<std::string> firstPage;
    std::vector<std::string> secondPage;
  };
  const std::vector<Case> cases = {
      {"N",
       "N",
       {kSysOp, "No security change", kPause},
       {kSysOp, "No security change", kPause, "", kExample, kCompletion, kPause}},
      {"lower-case y after ignored keys",
       // Other keys, and an extended key whose scan code is the byte of
       // "N", are not a choice.
       "x<Enter>1<Ext:78><Down>y",
       {kSysOp, "Security level altered to 20", "Flag A1 set ON", "Flag B3 set OFF", kPause},
       {kSysOp, "Security level altered to 20", "Flag A1 set ON", "Flag B3 set OFF", kPause, "", kExample, kCompletion,
        "Full name John Smith", "City Springfield", kPause}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun r;
    SetWorkedExample(r);
    r.settings.useMarkoffs = 0;
    r.settings.justifyLabels = 0;
    r.settings.askBeforeSaving = 1;
    r.questionnaire.centerHeaders.Assign("N");
    r.questionnaire.questionLimit = 19;
    Preview(r, "John Smith<Enter>Springfield<Enter>" + c.choiceKeys + "x<Wait>x");

    const TextScreen& review = r.Before(23);
    ExpectWindow(review, {"Full name John Smith", "City Springfield", "", "Save these answers (Y/N)?"});
    EXPECT_EQ(review.cursorCol, 26);
    EXPECT_EQ(review.cursorShape, kEditCursorColour);
    ExpectWindow(r.screens.at(r.screens.size() - 3), c.firstPage);
    ExpectWindow(r.screens.at(r.screens.size() - 2), c.secondPage);
    EXPECT_EQ(r.console.beeps, 0);
  }
}

TEST_F(ExamplePreviewTest, AnswerLengthSetsMarkoffAndFieldCapacity) {
  struct Case {
    const char* length;
    const char* typed;
    std::string markoff;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"0", "abc", "    []", ""},
      {"00", "abc", "    []", ""},
      {"05", "abcdefg", "    [-----]", "abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    HeadlessRun r;
    SetSlot(r, 1, "Age?", "Age", c.length);
    r.settings.useMarkoffs = 1;
    r.settings.justifyLabels = 0;
    Preview(r, std::string(c.typed) + "<Enter>x<Wait>x");
    ExpectWindow(r.screens.at(r.screens.size() - 2),
                 {"", c.markoff, "Age? " + c.answer, "", "", kSysOp, "No security change", kPause, "", kExample,
                  kCompletion, "Age " + c.answer, kPause});
  }
}

TEST_F(ExamplePreviewTest, AnswersAreEmptiedAtTheNextPreviewButNotBeyondTheLimit) {
  SetSlot(run, 1, "Age?", "Age", "3");
  SetSlot(run, 20, "Never asked?", "Twenty", "5");
  run.settings.useMarkoffs = 0;
  run.settings.askBeforeSaving = 0;
  run.settings.justifyLabels = 0;
  run.questionnaire.questionLimit = 19;
  run.previewAnswers[19].Assign("kept");

  Preview("42<Enter>x<Wait>x");
  EXPECT_EQ(run.previewAnswers[0].View(), "42");
  for (const TextScreen& s : run.screens)
    for (int r = 1; r <= 25; ++r) ASSERT_EQ(Row(s, r).find("Never"), std::string::npos);

  // The same run again, recorded afresh.
  run.screens.clear();
  HeadlessRun& again = run;
  Preview(again, "<Enter>x<Wait>x");
  EXPECT_EQ(Row(again.Before(0), 4), Line("Age? "));
  ExpectWindow(again.screens.at(again.screens.size() - 2),
               {"", "Age? ", "", "", kSysOp, "No security change", kPause, "", kExample, kCompletion, "Age ", kPause});
  EXPECT_EQ(again.previewAnswers[0].View(), "");
  EXPECT_EQ(again.previewAnswers[19].View(), "kept");
}

TEST_F(ExamplePreviewTest, HeaderCopiesAreCutAndCentred) {
  const std::string h30(30, 'a');
  const std::string h40(40, 'b');
  std::string h61;
  for (int i = 0; i < 61; ++i) h61 += static_cast<char>('0' + i % 10);
  struct Case {
    std::string header;
    const char* center;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {h30, "Y", Blanks(25) + h30},
      {h30, "y", h30},
      {h40, "Y", Blanks(20) + h40},
      // A 61-character header, which only a loaded file brings, is shown
      // whole, and centred is cut to 61 as the script cuts it.
      {h61, "N", h61},
      {h61, "Y", Blanks(9) + h61.substr(0, 52)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    HeadlessRun r;
    r.questionnaire.headers[1].Assign(c.header);
    r.questionnaire.centerHeaders.Assign(c.center);
    Preview(r, "x<Wait>x");
    ExpectWindow(r.screens.at(r.screens.size() - 3), {c.shown, "", "", kSysOp, "No security change", kPause});
  }
}

TEST_F(ExamplePreviewTest, LongQuestionnaireScrollsInsideTheWindow) {
  for (int q = 1; q <= 12; ++q)
    SetSlot(run, q, std::string("Question ").append(std::to_string(q)).append("?"),
            std::string("L").append(std::to_string(q)), "1");
  run.settings.useMarkoffs = 0;
  run.settings.justifyLabels = 0;
  SetWindow(run.screen, 1, 1, 80, 25);
  FillWindow(run.screen, '#', 7);
  // Question q is answered with the q-th letter.
  std::string keys;
  for (int q = 1; q <= 12; ++q) keys += std::string(1, static_cast<char>('a' + q - 1)) + "<Enter>";
  keys += "x<Wait>x";
  Preview(keys);

  // Question 12 is answered on the window's bottom row.
  const TextScreen& last = run.Before(22);
  EXPECT_EQ(Row(last, 23), Line("Question 12? "));
  EXPECT_EQ(last.cursorRow, 23);
  EXPECT_EQ(last.cursorCol, 14);

  // Questions 1 to 4 have scrolled away.
  std::vector<std::string> page;
  for (int q = 5; q <= 12; ++q) {
    page.push_back("");
    page.push_back("Question " + std::to_string(q) + "? " + static_cast<char>('a' + q - 1));
  }
  page.insert(page.end(), {"", "", kSysOp, "No security change", kPause});
  ExpectWindow(FirstPause(), page);

  const TextScreen& second = SecondPause();
  EXPECT_EQ(Row(second, 23), Line(kPause));
  EXPECT_EQ(Row(second, 22), Line("L12 l"));
  EXPECT_EQ(Row(second, 11), Line("L1 a"));
  EXPECT_EQ(Row(second, 10), Line(kCompletion));
  for (const TextScreen* s : {&last, &FirstPause(), &second})
    for (int r : {1, 2, 24, 25}) EXPECT_EQ(Row(*s, r), std::string(80, '#')) << r;
}

TEST_F(ExamplePreviewTest, AnswerFieldLongerThanTheRowRunsOnAsOnTheBoard) {
  // A 55-character question leaves columns 57 to 79 for the field, so an
  // answer of 23 is shown whole on the row. A longer markoff has all its
  // dashes and runs on into the next row, as the board's Display does, and
  // so does the field: the answer fills its cells in order.
  const std::string text = std::string(54, 'q') + "?";
  std::string typed100;
  for (int i = 0; i < 100; ++i) typed100 += static_cast<char>('A' + i % 26);
  std::string backspaces10;
  for (int i = 0; i < 10; ++i) backspaces10 += "<BS>";
  struct Case {
    const char* length;
    std::string keys;
    std::vector<std::string> rows;  // screen rows 4 on, up to the answer's last row
    int cursorRow, cursorCol;
    std::string answer;
  };
  const std::string q = text + " ";
  const std::vector<Case> cases = {
      {"22",
       typed100.substr(0, 30),
       {Blanks(55) + "[" + std::string(22, '-') + "]", q + typed100.substr(0, 22)},
       5,
       79,
       typed100.substr(0, 22)},
      {"23",
       typed100.substr(0, 30),
       {Blanks(55) + "[" + std::string(23, '-') + "]", "", q + typed100.substr(0, 23)},
       6,
       80,
       typed100.substr(0, 23)},
      {"24",
       typed100.substr(0, 30),
       {Blanks(55) + "[" + std::string(24, '-'), "]", q + typed100.substr(0, 24), ""},
       7,
       1,
       typed100.substr(0, 24)},
      {"99",
       typed100,
       {Blanks(55) + "[" + std::string(24, '-'), std::string(75, '-') + "]", q + typed100.substr(0, 24),
        typed100.substr(24, 75)},
       7,
       76,
       typed100.substr(0, 99)},
      {"99",
       typed100.substr(0, 30) + backspaces10,
       {Blanks(55) + "[" + std::string(24, '-'), std::string(75, '-') + "]", q + typed100.substr(0, 20), ""},
       6,
       77,
       typed100.substr(0, 20)},
      {"99",
       "ab<Left><F1>",
       {Blanks(55) + "[" + std::string(24, '-'), std::string(75, '-') + "]", q + "ab", ""},
       6,
       59,
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " " + c.keys);
    HeadlessRun r;
    SetSlot(r, 1, text, "Long", c.length);
    r.settings.useMarkoffs = 1;
    Preview(r, c.keys + "<Enter>x<Wait>x");
    const TextScreen& before = r.screens.at(r.screens.size() - 4);  // just before Enter
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(Row(before, 4 + static_cast<int>(i)), Line(c.rows[i])) << "row " << 4 + i << "\n" << ScreenDump(before);
    EXPECT_EQ(before.cursorRow, c.cursorRow);
    EXPECT_EQ(before.cursorCol, c.cursorCol);
    EXPECT_EQ(r.previewAnswers[0].View(), c.answer);
  }
}

// Texts a .SVY written elsewhere may hold, as the board shows what the
// script makes of them: the preview shows the same rows.
struct BoardCase {
  const char* name;
  std::function<void(Run&)> load;              // the questionnaire as such a file leaves it
  std::string keys;                            // the answers, before the two pause keys
  std::vector<std::string> questions;          // window rows from the top to the last question's empty row
  std::vector<std::string> answerFile;         // the example answer file's rows after the completion line
  std::vector<std::string> script;             // lines the script must hold for the same rows on the board
  Board board = Board::RemoteAccess;           // the run's board: the script is written for it
  std::vector<std::array<int, 3>> cells = {};  // column, screen row and attribute at the first pause
};
void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

struct PreviewFollowsTheBoardTest : ExamplePreviewTest, ::testing::WithParamInterface<BoardCase> {};

TEST_P(PreviewFollowsTheBoardTest, ShowsTheRowsTheBoardShows) {
  const BoardCase& c = GetParam();
  run.settings.useMarkoffs = 1;
  run.settings.askBeforeSaving = 0;
  run.settings.justifyLabels = 1;
  c.load(run);
  // Through a definition record, as a .SVY brings it.
  const std::uint8_t limit = run.questionnaire.questionLimit;
  run.questionnaire = QuestionnaireFromRecord(BuildDefinitionRecord(run.questionnaire));
  run.questionnaire.questionLimit = limit;

  run.board = c.board;
  const std::vector<std::string> lines = ScriptLines(run.questionnaire, ScriptSwitchesOf(run.settings), c.board);
  for (const std::string& line : c.script)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "no line: " << line;
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  for (const ScriptFinding& finding : CheckScript(script, {c.board}))
    EXPECT_NE(finding.severity, FindingSeverity::Error) << FormatFinding("LOADED.Q-A", finding);

  Preview(c.keys + "x<Wait>x");
  std::vector<std::string> first = c.questions;
  first.insert(first.end(), {"", kSysOp, "No security change", kPause});
  ExpectWindow(FirstPause(), first);
  for (const auto& [col, row, attr] : c.cells)
    EXPECT_EQ(FirstPause().At(col, row).attr, attr) << "column " << col << ", row " << row;
  // The board is named at the right end of row 2, above the window; for
  // RemoteAccess nothing is.
  const std::string named =
      c.board == Board::RemoteAccess ? "" : " Board: " + std::string(DescriptionOf(c.board).name) + " ";
  EXPECT_EQ(Row(FirstPause(), 2), std::string(80 - 2 - named.size(), ' ') + named + "  ");
  std::vector<std::string> second = first;
  second.insert(second.end(), {"", kExample, kCompletion});
  second.insert(second.end(), c.answerFile.begin(), c.answerFile.end());
  second.push_back(kPause);
  ExpectWindow(SecondPause(), second);
}

const std::string kFull55 = std::string(54, 'q') + "?";
const std::string kTyped23 = "ABCDEFGHIJKLMNOPQRSTUVW";
const std::string kX80(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Loaded, PreviewFollowsTheBoardTest,
    ::testing::Values(
        BoardCase{"BarEndsTheQuestionLine",
                  [](::Run& run) { SetSlot(run, 1, "Your C:\\DOOR path | handle?", "Path", "30"); },
                  "C:\\RA<Enter>",
                  {"", Blanks(27) + "[" + std::string(30, '-') + "]", "Your C:\\DOOR path ", " handle? C:\\RA", ""},
                  {Blanks(16) + "Path C:\\RA"},
                  {"Display \"Your C:\\DOOR path | handle? \"", "Ask 30 1"}},
        BoardCase{"BarEndsTheHeaderLine",
                  [](::Run& run) { run.questionnaire.headers[0].Assign("Line one|Line two"); },
                  "",
                  {"Line one", "Line two", ""},
                  {},
                  {"Display \"Line one|Line two|\""}},
        BoardCase{"InnerQuotesShowAsApostrophes",
                  [](::Run& run) {
                    run.questionnaire.headers[0].Assign("The \"best\" BBS in town");
                    SetSlot(run, 1, "Rate us \"1 to 5\"?", "Age\" 1", "1");
                  },
                  "4<Enter>",
                  {"The 'best' BBS in town", "", Blanks(17) + "[-]", "Rate us '1 to 5'? 4", ""},
                  {Blanks(14) + "Age' 1 4"},
                  {"Display \"The 'best' BBS in town|\"", "Display \"Rate us '1 to 5'? \"",
                   "OutputAnswer \"" + Blanks(14) + "Age' 1 \" 1"}},
        BoardCase{"NegativeLengthTakesNothing",
                  [](::Run& run) { SetSlot(run, 11, "Your age?", "Age", "-3"); },
                  "12<Enter>",
                  {"", Blanks(9) + "[]", "Your age? ", ""},
                  {Blanks(17) + "Age "},
                  {"Display \"\"", "Ask 0 11"}},
        BoardCase{"TabInTheLengthTakesNothing",
                  [](::Run& run) { SetSlot(run, 1, "Your age?", "Age", "\t5"); },
                  "12<Enter>",
                  {"", Blanks(9) + "[]", "Your age? ", ""},
                  {Blanks(17) + "Age "},
                  {"Display \"\"", "Ask 0 1"}},
        BoardCase{"ControlBytesAndDelShowAsBlanks",
                  [](::Run& run) {
                    run.questionnaire.headers[0].Assign("Head\rline\x1a end");
                    SetSlot(run, 1, "Del\x7Fhere?", "Tab\tbed", "2");
                  },
                  "ab<Enter>",
                  {"Head line  end", "", Blanks(9) + "[--]", "Del here? ab", ""},
                  {Blanks(13) + "Tab bed ab"},
                  {"Display \"Head line  end|\"", "Display \"Del here? \"",
                   "OutputAnswer \"" + Blanks(13) + "Tab bed \" 1"}},
        // The bracket lands in column 80 and wraps the row; the line end
        // after it leaves an empty row, as "]|" does on the board.
        BoardCase{"FieldEndingInColumn79IsShownWhole",
                  [](::Run& run) { SetSlot(run, 1, kFull55, "Long", "23"); },
                  kTyped23 + "X<Enter>",
                  {"", Blanks(55) + "[" + std::string(23, '-') + "]", "", kFull55 + " " + kTyped23, ""},
                  {Blanks(16) + "Long " + kTyped23},
                  {"Display \"" + Blanks(55) + "[\"", "Display \"" + std::string(23, '-') + "\"", "Ask 23 1"}},
        // Each board's differences: the script it reads as the sysop meant,
        // and the rows it shows.
        BoardCase{"ProBoardColoursInItsNumbering",
                  [](::Run& run) {
                    run.questionnaire.headers[0].Assign("Hi");
                    run.questionnaire.questionColor = 6;  // brown: ProBoard's nearest is yellow
                    SetSlot(run, 1, "Name?", "Name", "5");
                  },
                  "abc<Enter>",
                  {"Hi", "", Blanks(5) + "[-----]", "Name? abc", ""},
                  {Blanks(16) + "Name abc"},
                  {"ChangeColor 3 0", "ChangeColor 1 0", "ChangeColor 7 0", "Ask 5 1"},
                  Board::ProBoard,
                  {{{1, 3, 14}, {6, 5, 12}, {7, 5, 15}, {1, 6, 14}}}},
        // Cut to 79; the field doesn't fit after the prompt, so the answer
        // starts in column 1 of the next row (see below).
        BoardCase{"ProBoardCutsAnswerLengthsAt79",
                  [](::Run& run) { SetSlot(run, 1, "Why?", "Why", "99"); },
                  kX80 + "<Enter>",
                  {"", Blanks(4) + "[" + std::string(75, '-'), "----]", "Why? ", kX80.substr(0, 79), ""},
                  {Blanks(17) + "Why " + kX80.substr(0, 59), kX80.substr(0, 20)},
                  {"Ask 79 1", "Display \"" + std::string(79, '-') + "\""},
                  Board::ProBoard},
        // ProBoard's drawfield (IO.CPP 846-858) sends the field's blanks,
        // which run on into the next row, then ESC[30D, which stops at that
        // row's column 1: the answer is typed there, not after the prompt.
        BoardCase{"ProBoardLongFieldStartsTheNextRow",
                  [](::Run& run) { SetSlot(run, 1, kFull55, "Long", "30"); },
                  kX80.substr(0, 31) + "<Enter>",
                  {"", Blanks(55) + "[" + std::string(24, '-'), std::string(6, '-') + "]", kFull55 + " ",
                   kX80.substr(0, 30), ""},
                  {Blanks(16) + "Long " + kX80.substr(0, 30)},
                  {"Ask 30 1"},
                  Board::ProBoard},
        BoardCase{"ProBoardNeverSendsByte255",
                  [](::Run& run) { SetSlot(run, 1, "Hi\xFFthere?", "Greet", "2"); },
                  "ab<Enter>",
                  {"", Blanks(8) + "[--]", "Hithere? ab", ""},
                  {Blanks(15) + "Greet ab"},
                  {"Display \"Hithere? \"", "Display \"" + Blanks(8) + "[\""},
                  Board::ProBoard,
                  {{{70, 3, 15}}}},  // and ProBoard's bright white
        // EleBBS reads a code from a backtick before a code letter (H) and
        // has no spelling that shows it there: it is written and shown as
        // "'"; one before another character shows as itself.
        BoardCase{"EleBBSBacktickBeforeACodeLetterIsAnApostrophe",
                  [](::Run& run) { SetSlot(run, 1, "Say `hi` or `1?", "Say", "2"); },
                  "ab<Enter>",
                  {"", Blanks(15) + "[--]", "Say 'hi` or `1? ab", ""},
                  {Blanks(17) + "Say ab"},
                  {"Display \"Say 'hi` or `1? \"", "Display \"" + Blanks(15) + "[\""},
                  Board::EleBBS,
                  {{{70, 3, 3}}}},  // the script's ClearScreen leaves EleBBS's screen cyan
        // EleBBS's field shows at most 79 minus its column cells (here 22,
        // from column 57) and scrolls sideways (lineed.pas LineEdit): past
        // them the view moves on by all but 4 characters, and Backspace
        // before the view moves it back by all but 5.
        BoardCase{"EleBBSLongFieldScrollsSideways",
                  [](::Run& run) { SetSlot(run, 1, kFull55, "Long", "30"); },
                  kX80.substr(0, 19) + "ABCDEFGHIJKLM<Enter>",
                  {"", Blanks(55) + "[" + std::string(24, '-'), std::string(6, '-') + "]", kFull55 + " ABCDEFGHIJK", ""},
                  {Blanks(16) + "Long " + kX80.substr(0, 19) + "ABCDEFGHIJK"},
                  {"Ask 30 1"},
                  Board::EleBBS},
        BoardCase{"EleBBSLongFieldScrollsBackOnBackspace",
                  [](::Run& run) { SetSlot(run, 1, kFull55, "Long", "30"); },
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234" + std::string("<BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS>") + "<Enter>",
                  {"", Blanks(55) + "[" + std::string(24, '-'), std::string(6, '-') + "]", kFull55 + " CDEFGHIJKLMNOPQR", ""},
                  {Blanks(16) + "Long ABCDEFGHIJKLMNOPQR"},
                  {"Ask 30 1"},
                  Board::EleBBS},
        BoardCase{"EleBBSShowsNoBackslash",
                  [](::Run& run) { SetSlot(run, 1, "Your C:\\DOOR path?", "C:\\Path", "2"); },
                  "ab<Enter>",
                  {"", Blanks(17) + "[--]", "Your C:DOOR path? ab", ""},
                  {Blanks(14) + "C:Path ab"},
                  {"Display \"Your C:DOOR path? \"", "OutputAnswer \"" + Blanks(14) + "C:Path \" 1"},
                  Board::EleBBS},
        // EleBBS takes the foreground modulo 16 and blinks through a
        // background over 7: colour 20 is written as red on 8.
        BoardCase{"EleBBSBlinksColoursAbove15",
                  [](::Run& run) {
                    run.questionnaire.questionColor = 20;
                    SetSlot(run, 1, "Age?", "Age", "2");
                  },
                  "ab<Enter>",
                  {"", Blanks(4) + "[--]", "Age? ab", ""},
                  {Blanks(17) + "Age ab"},
                  {"ChangeColor 4 8"},
                  Board::EleBBS,
                  {{{1, 5, 0x84}}}},
        BoardCase{"RemoteAccessBlinksColoursAbove15",
                  [](::Run& run) {
                    run.questionnaire.questionColor = 20;
                    SetSlot(run, 1, "Age?", "Age", "2");
                  },
                  "ab<Enter>",
                  {"", Blanks(4) + "[--]", "Age? ab", ""},
                  {Blanks(17) + "Age ab"},
                  {"ChangeColor 20 0"},
                  Board::RemoteAccess,
                  {{{1, 5, 0x84}, {70, 3, 7}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExamplePreviewTest, BarInALabelEndsTheReviewLineButStaysInTheAnswerFile) {
  SetSlot(run, 1, "Where?", "In|Out", "5");
  run.settings.useMarkoffs = 0;
  run.settings.askBeforeSaving = 1;
  run.settings.justifyLabels = 1;
  run.questionnaire.questionLimit = 19;
  Preview("home<Enter>yx<Wait>x");
  ExpectWindow(run.Before(5), {Blanks(14) + "In", "Out home", "", "Save these answers (Y/N)?"});
  ExpectWindow(SecondPause(),
               {kSysOp, "No security change", kPause, "", kExample, kCompletion, Blanks(14) + "In|Out home", kPause});
}

// The review follows a ClearScreen: the board clears in its own colour
// (EleBBS cyan, inout_u.pas 152-166; ProBoard bright white, IO.CPP
// 1025-1028), and the labels show in the question colour written again.
TEST_F(ExamplePreviewTest, TheReviewIsClearedInTheBoardsColour) {
  for (const auto& [board, cleared] : {std::pair{Board::RemoteAccess, 14}, {Board::EleBBS, 3}, {Board::ProBoard, 15}}) {
    SCOPED_TRACE(DescriptionOf(board).key);
    HeadlessRun r;
    SetSlot(r, 1, "Where?", "In", "5");
    r.settings.useMarkoffs = 0;
    r.settings.askBeforeSaving = 1;
    r.settings.justifyLabels = 0;
    r.questionnaire.questionLimit = 19;
    r.questionnaire.questionColor = 14;  // yellow; ProBoard is written its 3
    r.board = board;
    Preview(r, "home<Enter>yx<Wait>x");
    const TextScreen& review = r.Before(5);
    ASSERT_EQ(Row(review, 3), Line("In home")) << ScreenDump(review);
    EXPECT_EQ(review.At(1, 3).attr, 14);
    EXPECT_EQ(review.At(40, 3).attr, cleared);
    EXPECT_EQ(review.At(40, 10).attr, cleared);
  }
}

TEST(ExamplePreviewFromMenu, OutputRunsThePreviewAndTheMenuCarriesOn) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  HeadlessRun run;
  // Title key, Entry on the main menu, Output on the question-entry menu,
  // the two pauses.
  RunProgramHeadless(run, " <Wait>e<Enter>o<Enter>x<Wait>x");
  ASSERT_FALSE(run.ended);
  ASSERT_EQ(run.console.KeysRead(), 7u);
  const TextScreen& opened = run.Before(3);  // the question-entry menu before Output
  EXPECT_EQ(Row(run.Before(5), 5), Line("\xFE SysOp Only: User Doesn't See This"));
  const TextScreen& back = run.Last();  // the menu waiting for its next key
  for (int r : {1, 2, 24, 25}) EXPECT_EQ(Row(back, r), Row(opened, r)) << r;
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(Row(back, r), std::string(80, '\xB0')) << r;
}

}  // namespace
