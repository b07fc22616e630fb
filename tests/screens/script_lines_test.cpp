// The question editor's script window (F4) for a questionnaire opened from
// a script: every line in its order, a locked line shown with its text,
// moved and deleted with keys but never edited; a line that holds a field
// or a setting stays where it is. Save then writes the lines as they stand.

#include <gtest/gtest.h>

#include <string>

#include "screens/editor_test_support.h"
#include "screens/question_editor.h"
#include "script/script_import.h"
#include "script/script_writer.h"

namespace {

constexpr const char* kScript =
    "; my own survey\r\n"
    "PostInfo\r\n"
    "Display \"Your name? \"\r\n"
    "Ask 30 1\r\n"
    "OutputAnswer \"Name: \" 1\r\n"
    "Goto Done\r\n"
    ":Done\r\n"
    "Quit\r\n";

void Opened(Run& run) {
  const ScriptImport in = ImportScript(kScript, ScriptSwitches{}, Board::EleBBS);
  run.board = Board::EleBBS;
  run.questionnaire = in.questionnaire;
  run.extension = in.extension;
}

TEST(ScriptLinesTest, ALockedLineIsShownMovedAndDeletedButNotEdited) {
  HeadlessRun run;
  // F4; line 6 (Goto) down past the label; Enter on it; the comment
  // (line 1) deleted; an attempt to move PostInfo; Esc twice.
  RunEditorScreen(run, "<Ext:62><Down><Down><Down><Down><Down><Ext:66><Enter><Home><Ext:83>y<Down><Ext:65><Esc><Esc>",
                  QuestionEditor, Opened);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  EXPECT_EQ(ScriptBytes(run.questionnaire, run.extension, ScriptSwitches{}, Board::EleBBS),
            "PostInfo\r\n"
            "Display \"Your name? \"\r\n"
            "Ask 30 1\r\n"
            "OutputAnswer \"Name: \" 1\r\n"
            ":Done\r\n"
            "Goto Done\r\n"
            "Quit\r\n");
  // The window showed each line with what it is, the locked ones' text.
  bool sawWindow = false, sawExplained = false, sawRefused = false;
  for (const TextScreen& s : run.screens) {
    const std::string all = [&] {
      std::string rows;
      for (int row = 1; row <= 24; ++row) rows += Row(s, row) + "\n";
      return rows;
    }();
    if (all.find(" Script Lines ") != std::string::npos && all.find("question 1 text") != std::string::npos &&
        all.find("locked") != std::string::npos && all.find("Goto Done") != std::string::npos)
      sawWindow = true;
    if (all.find("Kept as written: moved with F7 and F8, deleted with Del, never edited") != std::string::npos)
      sawExplained = true;
    if (all.find("Only a locked line moves") != std::string::npos) sawRefused = true;
  }
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(sawExplained);
  EXPECT_TRUE(sawRefused);
  // The editor's key line names F4 for an opened script.
  EXPECT_NE(Row(BeforeLastKey(run), 19).find("F4 = Script Lines"), std::string::npos) << Row(BeforeLastKey(run), 19);
}

// Without a script the editor's screens are as they were: F4 only beeps.
TEST(ScriptLinesTest, WithoutAScriptF4DoesNothing) {
  HeadlessRun run;
  RunEditorScreen(run, "<Ext:62><Esc>", QuestionEditor);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  EXPECT_EQ(Row(BeforeLastKey(run), 19).find("F4"), std::string::npos);
  EXPECT_EQ(run.extension, QuestionnaireExtension{});
}

}  // namespace
