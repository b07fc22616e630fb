/*
 * Plays keys into the question editor and checks both the screen and the questionnaire it leaves
 * behind. Most tests fill the slots in a setup callback, run the editor until its closing Esc, and
 * look at the screen before that last key, because leaving paints the desktop over the window.
 * Every slot is filled with texts carrying its own number, so after an insert, delete or clear the
 * contents tell which slot they came from. An empty exhausted string is asserted before a run's
 * results are read, as a script that ran out of keys would leave nothing meaningful to compare.
 */
#include "screens/question_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/editor_test_support.h"
#include "questionnaire/questionnaire.h"

namespace {

// Screen positions: the inside of the frame starts at column 4, row 7.
constexpr int kCounterRow = 8;
constexpr int kValueCol = 21;
// Fields are numbered 1 to 3 like currentField, so entry 0 is only a placeholder: kFieldRows[2] is
// 12, the output label's row.
constexpr int kFieldRows[] = {0, 10, 12, 14};

// "Q12" for ('Q', 12).
std::string Numbered(char letter, int n) {
  std::string text(1, letter);
  text += std::to_string(n);
  return text;
}

// Slot i holds "Q<i>", "L<i>", "<i>"; 0 marks an empty slot in expectations.
void FillAllSlots(Run& run) {
  for (int i = 1; i <= kQuestionSlots; ++i) {
    Question& q = run.questionnaire.Slot(i);
    q.questionText.Assign(Numbered('Q', i));
    q.outputLabel.Assign(Numbered('L', i));
    q.answerLength.Assign(std::to_string(i));
  }
}

// The editor on every slot filled, with the question limit, the keys and
// then Esc; questions past 20 hold "Q21" on.
void RunFullEditor(HeadlessRun& run, const std::string& keys, int limit, int past20 = 0) {
  RunEditorScreen(run, keys + "<Esc>", QuestionEditor, [&] {
    FillAllSlots(run);
    run.questionnaire.questionLimit = static_cast<std::uint8_t>(limit);
    // A limit of 19 goes together with asking before saving, as answer 20 then holds the caller's
    // Y or N; the two settings are changed as a pair so that the cases describe a consistent
    // questionnaire.
    run.settings.askBeforeSaving = limit == 19 ? 1 : 0;
    // With past20 at 2, n runs over 21 and 22, which become moreQuestions[0] and [1]. Only their
    // text is set.
    for (int n = kQuestionSlots + 1; n <= kQuestionSlots + past20; ++n) {
      run.extension.moreQuestions.emplace_back();
      run.extension.moreQuestions.back().questionText.Assign(Numbered('Q', n));
    }
  });
}

// Which original slot each slot now holds (0 when empty); -1 when a slot
// holds something that is neither.
int SlotOrigin(const Run& run, int slot) {
  const Question& q = run.questionnaire.Slot(slot);
  if (q == Question{}) return 0;
  const std::string text = q.questionText.Str();
  if (text.size() < 2 || text[0] != 'Q') return -1;
  const int n = std::stoi(text.substr(1));
  // All three fields must carry the same number. A shift that moved the text but not the label,
  // say Q5 beside L4, gives -1 and not 5.
  return q.outputLabel.Str() == Numbered('L', n) && q.answerLength.Str() == std::to_string(n) ? n : -1;
}

TEST(QuestionEditorTest, DrawsFrameHelpLinesAndTheFirstSlot) {
  HeadlessRun run;
  RunEditorScreen(run, "<Esc>", QuestionEditor, FillAllSlots);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  const TextScreen& s = BeforeLastKey(run);
  EXPECT_NE(Row(s, 6, 3, 78).find(" Questionnaire Entry Mode "), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(CharAt(s, 3, 6), 213);
  EXPECT_EQ(CharAt(s, 78, 16), 190);
  const std::string help1 = " PgDn/PgUp = Next/Previous ; ^X = Clear ; ESC = Menu ";
  const std::string help2 = " F1 = Insert Question ; F2 = Delete Question ";
  const std::size_t at1 = Row(s, 18).find(help1), at2 = Row(s, 19).find(help2);
  ASSERT_NE(at1, std::string::npos);
  ASSERT_NE(at2, std::string::npos);
  // find counts from 0 and columns from 1, hence the + 1. The npos checks come first because at1
  // is used as a position here.
  EXPECT_EQ(AttrAt(s, static_cast<int>(at1) + 1, 18), Attr(run.palette.fieldBack, 7));
  EXPECT_EQ(Row(s, 10, 5, 19), "Question text :");
  EXPECT_EQ(Row(s, 12, 5, 19), "Output label  :");
  EXPECT_EQ(Row(s, 14, 5, 19), "Answer length :");
  EXPECT_EQ(Row(s, 10, kValueCol, kValueCol + 2), "Q1 ");
  EXPECT_EQ(AttrAt(s, kValueCol, 10), Attr(run.palette.itemFore, run.palette.windowBack));
  EXPECT_EQ(AttrAt(s, 5, 10), Attr(run.palette.selectFore, run.palette.selectBack));
  EXPECT_EQ(AttrAt(s, 5, 12), Attr(run.palette.valueFore, run.palette.windowBack));

  // Leaving repaints the window and both help lines with the desktop.
  const TextScreen& after = run.Last();
  for (int row = 6; row <= 19; ++row) EXPECT_EQ(Row(after, row, 3, 78), std::string(76, '\xB0')) << row;
  EXPECT_EQ(run.screen.windowBottom, 24);
}

struct MoveCase {
  const char* name;
  int limit;
  std::string keys;  // the Esc is added
  int question;
  int field;
  std::string counter;  // screen row 8 from column 5
  int beeps;
  int past20 = 0;  // questions past 20
};

TEST(QuestionEditorTest, MovesBetweenSlotsAndFieldsWithWrapping) {
  // Eighteen PgDn presses lead from question 1 to 19.
  std::string toNineteen;
  for (int i = 1; i < 19; ++i) toNineteen += "<PgDn>";
  // The jump case goes 20, 19, 1, 2. With questions past 20 at limit 19, the order skips 20 but
  // the numbering doesn't: two extra questions are 21 and 22, the total reads 22, and CtrlPgDn,
  // PgUp, PgUp goes 22, 21, 19.
  const std::vector<MoveCase> cases = {
      {"PgDn steps forward", 20, "<PgDn><PgDn>", 3, 1, "Question  3 of 20", 0},
      {"PgUp on 1 wraps to 20", 20, "<PgUp>", 20, 1, "Question 20 of 20", 0},
      {"PgDn on 20 wraps to 1", 20, "<CtrlPgDn><PgDn>", 1, 1, "Question  1 of 20", 0},
      {"PgUp on 1 wraps to 19", 19, "<PgUp>", 19, 1, "Question 19 of 19", 0},
      {"PgDn on 19 wraps to 1", 19, "<CtrlPgDn><PgDn>", 1, 1, "Question  1 of 19", 0},
      {"Ctrl-PgDn and Ctrl-PgUp jump", 20, "<CtrlPgDn><PgUp><CtrlPgUp><PgDn>", 2, 1, "Question  2 of 20", 0},
      {"Up on the first field wraps", 20, "<Up>", 1, 3, "Question  1 of 20", 0},
      {"Down on the last field wraps", 20, "<End><Down><Down>", 1, 2, "Question  1 of 20", 0},
      {"Home and End", 20, "<End><Home>", 1, 1, "Question  1 of 20", 0},
      {"keys without a meaning only beep", 20, "<Left><Right><Tab>a<Ext:62><PgDn>", 2, 1, "Question  2 of 20", 5},
      // Asking before saving, answer 20 holds the caller's Y or N: the
      // questions past 20 follow 19.
      {"PgDn on 19 reaches 21", 19, toNineteen + "<PgDn>", 21, 1, "Question 21 of 22", 0, 2},
      {"PgUp on 21 reaches 19", 19, "<CtrlPgDn><PgUp><PgUp>", 19, 1, "Question 19 of 22", 0, 2},
      {"PgUp on 1 wraps to 22", 19, "<PgUp>", 22, 1, "Question 22 of 22", 0, 2},
      {"PgDn on 22 wraps to 1", 19, "<CtrlPgDn><PgDn>", 1, 1, "Question  1 of 22", 0, 2},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunFullEditor(run, c.keys, c.limit, c.past20);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(run.currentQuestion, c.question);
    EXPECT_EQ(run.currentField, c.field);
    if (c.limit == 19) {  // slot 20 is never shown
      // Looks at every recorded screen, not just the last, so that slot 20 appearing briefly on
      // the way is caught too.
      for (const TextScreen& shown : run.screens)
        EXPECT_NE(Row(shown, kFieldRows[1], kValueCol, kValueCol + 3), "Q20 ");
    }
    EXPECT_EQ(run.console.beeps, c.beeps);
    const TextScreen& s = BeforeLastKey(run);
    EXPECT_EQ(Row(s, kCounterRow, 5, 21), c.counter);
    // Four columns are compared, so the number is padded to that width: "Q3  " or "Q20 ". The
    // blanks also show that nothing of a longer text drawn before is left over.
    EXPECT_EQ(Row(s, kFieldRows[1], kValueCol, kValueCol + 3),
              Numbered('Q', c.question) + (c.question < 10 ? "  " : " "));
    // Comparing the two truth values checks that the current field's label is highlighted and that
    // the other two are not.
    for (int f = 1; f <= 3; ++f)
      EXPECT_EQ(AttrAt(s, 5, kFieldRows[f]) == Attr(run.palette.selectFore, run.palette.selectBack), f == c.field) << f;
    EXPECT_EQ(SlotOrigin(run, 20), 20);  // moving changes no slot
  }
}

struct SlotCase {
  const char* name;
  int limit;
  std::string keys;        // the Esc is added
  std::vector<int> slots;  // origin of slots 1 to 20 afterwards
  std::string shown;       // question text shown afterwards
};

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// Braces make a vector of exactly the listed elements: {0} is one empty slot and {1, 2} is slots 1
// and 2, not a size and a value. Range includes both ends, so Range(1, 4), {0} and Range(5, 19)
// join to 4 + 1 + 15 = 20 entries.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(QuestionEditorTest, InsertDeleteAndClearWorkOnUsableSlotsOnly) {
  // F1 on slot 5 moves 5 to 19 into 6 to 20, drops the old 20 and leaves 5 empty. F2 on slot 3
  // moves 4 to 20 into 3 to 19, so Q4 is shown there and 20 is empty. At limit 19 the shifting
  // ends at slot 19, and slot 20 keeps its contents.
  const std::vector<SlotCase> cases = {
      {"F1 on slot 5 shifts down and drops slot 20", 20, "<PgDn><PgDn><PgDn><PgDn><F1>",
       Join({Range(1, 4), {0}, Range(5, 19)}), ""},
      {"F2 on slot 3 shifts up and empties slot 20", 20, "<PgDn><PgDn><F2>", Join({{1, 2}, Range(4, 20), {0}}), "Q4"},
      {"Ctrl-X empties only its slot", 20, "<PgDn><CtrlX>", Join({{1, 0}, Range(3, 20)}), ""},
      {"F1 on the last slot empties it", 20, "<CtrlPgDn><F1>", Join({Range(1, 19), {0}}), ""},
      {"F2 on the last slot empties it", 20, "<CtrlPgDn><F2>", Join({Range(1, 19), {0}}), ""},
      {"F1 at limit 19 keeps slot 20", 19, "<F1>", Join({{0}, Range(1, 18), {20}}), ""},
      {"F2 at limit 19 keeps slot 20", 19, "<F2>", Join({Range(2, 19), {0, 20}}), "Q2"},
      {"F1 on slot 19 at limit 19", 19, "<CtrlPgDn><F1>", Join({Range(1, 18), {0, 20}}), ""},
      {"F2 on slot 19 at limit 19", 19, "<CtrlPgDn><F2>", Join({Range(1, 18), {0, 20}}), ""},
      {"Ctrl-X on slot 19 at limit 19", 19, "<CtrlPgDn><CtrlX>", Join({Range(1, 18), {0, 20}}), ""},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunFullEditor(run, c.keys, c.limit);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    ASSERT_EQ(c.slots.size(), 20u);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(SlotOrigin(run, i), c.slots[i - 1]) << "slot " << i;
    const TextScreen& s = BeforeLastKey(run);
    std::string shown = Row(s, kFieldRows[1], kValueCol, kValueCol + 3);
    // Cuts the trailing blanks. For an all-blank field find_last_not_of returns npos, npos + 1
    // wraps to 0, and the whole string goes, matching the "" of an emptied slot.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(QuestionEditorTest, SlotOperationsIgnoreSlotsBeyondTheLimit) {
  HeadlessRun run;
  FillAllSlots(run);
  run.questionnaire.questionLimit = 19;
  // Calls the operations directly, without the editor. Slots count from 1, so 0 is below the
  // range; 20 exists but lies past the limit of 19; 255 is the largest value the type holds.
  for (std::uint8_t slot : {std::uint8_t{0}, std::uint8_t{20}, std::uint8_t{255}}) {
    InsertQuestion(run, slot);
    DeleteQuestion(run, slot);
    ClearQuestion(run, slot);
  }
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(SlotOrigin(run, i), i);
}

struct EditCase {
  const char* name;
  std::string keys;                 // selects the field and edits it; the Esc is added
  std::string text, label, length;  // slot 1 afterwards
};

TEST(QuestionEditorTest, EditsFieldsWithTheirCharacterSets) {
  // Enter opens the field with its old value and typing goes on at the end; a second Enter stores
  // it, while Esc drops the edit and the added Esc then leaves the editor. An empty field is not
  // stored, but it may be empty on the way, as in the "ANSI" case with its eight backspaces.
  // "0599" stops at two digits and keeps its leading zero.
  const std::vector<EditCase> cases = {
      {"typed text is appended", "<Enter> more<Enter>", "Old text more", "Label", "12"},
      {"a field emptied with Backspace keeps its value", "<Down><Enter><BS><BS><BS><BS><BS><Enter>", "Old text",
       "Label", "12"},
      {"Esc keeps the value", "<Enter><BS><BS>xy<Esc>", "Old text", "Label", "12"},
      {"a double quote is refused in the question text",
       "<Enter><BS><BS><BS><BS><BS><BS><BS><BS>Do you use \"ANSI\"?<Enter>", "Do you use ANSI?", "Label", "12"},
      {"a double quote is refused in the label", "<Down><Enter> \"x\"<Enter>", "Old text", "Label x", "12"},
      {"other printable characters stay allowed", "<Down><Enter>'~|<Enter>", "Old text", "Label'~|", "12"},
      {"letters are refused in the answer length", "<End><Enter><BS><BS>a7b<Enter>", "Old text", "Label", "7"},
      {"at most two digits, kept as typed", "<End><Enter><BS><BS>0599<Enter>", "Old text", "Label", "05"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunEditorScreen(run, c.keys + "<Esc>", QuestionEditor, [&] {
      Question& q = run.questionnaire.Slot(1);
      // The three fields start out different and all are compared afterwards, so an edit that
      // lands in the wrong field shows up.
      q.questionText.Assign("Old text");
      q.outputLabel.Assign("Label");
      q.answerLength.Assign("12");
    });
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    const Question& q = run.questionnaire.Slot(1);
    EXPECT_EQ(q.questionText.Str(), c.text);
    EXPECT_EQ(q.outputLabel.Str(), c.label);
    EXPECT_EQ(q.answerLength.Str(), c.length);
  }
}

TEST(QuestionEditorTest, LoadedTextsKeepTheirQuotes) {
  HeadlessRun run;
  RunEditorScreen(run, "<Enter>!<Enter><Esc>", QuestionEditor,
                  [&] { run.questionnaire.Slot(1).questionText.Assign("Say \"hi\""); });
  // The quote filter applies to typed keys only: storing the field after adding "!" keeps the
  // quotes that were already in it.
  EXPECT_EQ(run.questionnaire.Slot(1).questionText.Str(), "Say \"hi\"!");
}

TEST(QuestionEditorTest, ReopeningKeepsTheFieldAndShowsTheFirstSlot) {
  HeadlessRun run;
  RunEditorScreen(run, "<Down><PgDn><PgDn><Esc>", QuestionEditor, FillAllSlots);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  EXPECT_EQ(run.currentQuestion, 3);
  // The same run again, recorded afresh.
  HeadlessRun& again = ReopenScreen(run, "<Esc>", QuestionEditor);
  ASSERT_TRUE(again.exhausted.empty()) << again.exhausted;
  // The question goes back to 1 on opening, while the field chosen with Down in the first run, 2,
  // is kept, both in the state and in the highlighted label.
  EXPECT_EQ(again.currentQuestion, 1);
  EXPECT_EQ(again.currentField, 2);
  const TextScreen& s = BeforeLastKey(again);
  EXPECT_EQ(Row(s, kCounterRow, 5, 21), "Question  1 of 20");
  EXPECT_EQ(AttrAt(s, 5, kFieldRows[2]), Attr(again.palette.selectFore, again.palette.selectBack));
}

}  // namespace
