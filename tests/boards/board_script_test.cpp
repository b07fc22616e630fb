// The script Save writes for each board: the same questionnaire in, each
// board's script out, clean under the check for that board, and read back
// by the importer for that board into the same script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_check.h"
#include "script/script_import.h"
#include "script/script_writer.h"

namespace {

// One question asking 99 characters, a backtick, byte 255 and a
// backslash; the review before saving is on.
Questionnaire Sample() {
  Questionnaire q;
  q.questionColor = 14;  // yellow
  q.questionLimit = QuestionLimitFor(true);
  q.headers[0].Assign("`Hi\xFF");
  q.Slot(1).questionText.Assign("Dir C:\\?");
  q.Slot(1).outputLabel.Assign("Dir");
  q.Slot(1).answerLength.Assign("99");
  return q;
}

const ScriptSwitches kReview{false, true, false};

std::vector<std::string> Body(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end() - 3};  // without the closing comment lines
}

TEST(BoardScriptTest, EachBoardGetsTheScriptItReadsAsMeant) {
  struct Case {
    Board board;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // As it has always been written.
      {Board::RemoteAccess,
       {"PostInfo", "ClearScreen", "ChangeColor 14 0", "Display \"`Hi\xFF|\"", "Display \"|\"", "ChangeColor 14 0",
        "Display \"Dir C:\\? \"", "Ask 99 1", "Display \"|\"", "ClearScreen", "Display \"Dir \"", "ListAnswer 1",
        "ChangeColor 14 0", "Display \"|Save these answers (Y/N)? \"", "GetChoice YN 20", "If 20 = \"Y\"",
        "OutputAnswer \"Dir \" 1", "EndIf", "Quit"}},
      // A backtick before a code letter is "'" (EleBBS would read a code
      // from there); no backslash; the colour again after ClearScreen.
      {Board::EleBBS,
       {"PostInfo",
        "ClearScreen",
        "ChangeColor 14 0",
        "Display \"'Hi\xFF|\"",
        "Display \"|\"",
        "ChangeColor 14 0",
        "Display \"Dir C:? \"",
        "Ask 99 1",
        "Display \"|\"",
        "ClearScreen",
        "ChangeColor 14 0",
        "Display \"Dir \"",
        "ListAnswer 1",
        "ChangeColor 14 0",
        "Display \"|Save these answers (Y/N)? \"",
        "GetChoice YN 20",
        "If 20 = \"Y\"",
        "OutputAnswer \"Dir \" 1",
        "EndIf",
        "Quit"}},
      // Yellow is its 3; no byte 255; Ask cut to 79; the colour again after
      // ClearScreen, where it shows bright white.
      {Board::ProBoard,
       {"PostInfo",
        "ClearScreen",
        "ChangeColor 3 0",
        "Display \"`Hi|\"",
        "Display \"|\"",
        "ChangeColor 3 0",
        "Display \"Dir C:\\? \"",
        "Ask 79 1",
        "Display \"|\"",
        "ClearScreen",
        "ChangeColor 3 0",
        "Display \"Dir \"",
        "ListAnswer 1",
        "ChangeColor 3 0",
        "Display \"|Save these answers (Y/N)? \"",
        "GetChoice YN 20",
        "If 20 = \"Y\"",
        "OutputAnswer \"Dir \" 1",
        "EndIf",
        "Quit"}},
  };
  const Questionnaire q = Sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(DescriptionOf(c.board).key);
    EXPECT_EQ(Body(ScriptLines(q, kReview, c.board)), c.lines);
    const std::string script = ScriptBytes(q, kReview, c.board);
    for (const ScriptFinding& f : CheckScript(script, {c.board}))
      EXPECT_NE(f.severity, FindingSeverity::Error) << FormatFinding("SAMPLE.Q-A", f);
    // The importer reads it as written for the board, and Save for the
    // board writes the same bytes again.
    const ScriptImport back = ImportScript(script, ScriptSwitches{}, c.board);
    ASSERT_TRUE(back.ok) << back.refusal;
    EXPECT_TRUE(back.notKept.empty()) << back.notKept.front().what;
    EXPECT_EQ(ScriptBytes(back.questionnaire, back.switches, c.board), script);
  }
  EXPECT_EQ(CutAnswerLengths(q, Board::ProBoard), std::vector<int>{1});
  EXPECT_TRUE(CutAnswerLengths(q, Board::RemoteAccess).empty());
  EXPECT_TRUE(CutAnswerLengths(q, Board::EleBBS).empty());
}

// EleBBS blinks through the background: colour 20 (red, blinking) is
// written as red on 8 and read back as 20; a hand-written 20 on black
// shows steady red there and is read as 4.
TEST(BoardScriptTest, EleBBSColoursAbove15GoThroughTheBackground) {
  Questionnaire q = Sample();
  q.questionColor = 20;
  const std::string script = ScriptBytes(q, kReview, Board::EleBBS);
  EXPECT_NE(script.find("\r\nChangeColor 4 8\r\n"), std::string::npos) << script;
  const ScriptImport back = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
  ASSERT_TRUE(back.ok) << back.refusal;
  EXPECT_EQ(back.questionnaire.questionColor, 20);
  EXPECT_EQ(ScriptBytes(back.questionnaire, back.switches, Board::EleBBS), script);
  const ScriptImport steady =
      ImportScript("ChangeColor 20 0\r\nDisplay \"Hi|\"\r\nQuit\r\n", ScriptSwitches{}, Board::EleBBS);
  ASSERT_TRUE(steady.ok) << steady.refusal;
  EXPECT_EQ(steady.questionnaire.questionColor, 4);
}

// What a board can't show at all is named when a script for another board
// is checked for it.
TEST(BoardScriptTest, TheCheckForABoardNamesWhatItCantShow) {
  const std::string script = ScriptBytes(Sample(), kReview, Board::RemoteAccess);
  const auto errors = [&script](Board board) {
    std::string found;
    for (const ScriptFinding& f : CheckScript(script, {board}))
      if (f.severity == FindingSeverity::Error) found += f.message + "\n";
    return found;
  };
  EXPECT_NE(errors(Board::EleBBS).find("a backslash in the quoted text"), std::string::npos) << errors(Board::EleBBS);
  EXPECT_NE(errors(Board::ProBoard).find("byte 255"), std::string::npos) << errors(Board::ProBoard);
  EXPECT_NE(errors(Board::ProBoard).find("a length over 79"), std::string::npos) << errors(Board::ProBoard);
}

}  // namespace
