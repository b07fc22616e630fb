// Save writes NAME.SVX with the pair, in the one commit; a load takes it
// back with the .SVY, and a sidecar that can't be used is shown on the load
// screen while the record's part loads and the file stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "questionnaire/definition_file.h"
#include "questionnaire/sidecar_file.h"
#include "screens/definition_load.h"
#include "script/script_import.h"
#include "script/script_writer.h"
#include "support/golden.h"
#include "support/extension_fixture.h"
#include "screens/save_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Drives saves and loads through the same screens a sysop uses, then compares the files in the
// scratch directory byte for byte. A test fills a run's questionnaire and extension, which belong
// together, saves from the entry menu, and reads the files back or loads them into a fresh
// HeadlessRun, so that what it compares came from disk. The path settings are cleared on such runs
// so that the bare name FILENAME is enough. Expected bytes come from the writer functions or a
// golden script, under the same switches and board as the save.
struct SidecarSaveTest : SaveFixture {
  void Use(const Extended& x) {
    run.questionnaire = x.q;
    run.extension = x.e;
  }
};

TEST_F(SidecarSaveTest, SavedWithThePairAndLoadedBackWithTheSvy) {
  // The boards share one directory, so from the second board on the save also has to replace the
  // files of the board before.
  for (Board board : kBoards) {
    HeadlessRun saving;
    // These three switches must agree with the ScriptSwitches{true, false, true} of the expected
    // script below, or the bytes differ.
    SetSwitches(saving, 1, 0, 1);
    saving.settings.qaPath.Clear();
    saving.settings.svyPath.Clear();
    saving.board = board;
    const Extended x = EverythingFor(board);
    saving.questionnaire = x.q;
    saving.extension = x.e;
    RunScreenHeadless(saving, "S<Enter>", EntryMenu);
    ASSERT_TRUE(saving.ended) << saving.exhausted << Row(saving.Last(), 1);
    const std::string svy = ReadBytes(dir.path() / "FILENAME.SVY");
    ASSERT_EQ(svy.size(), kDefinitionRecordSize);
    EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.Q-A"), ScriptBytes(x.q, x.e, ScriptSwitches{true, false, true}, board));
    // The sidecar is built against the record that includes the extension, because it carries a
    // mark of the .SVY it belongs to; one built against another record would be refused at load.
    EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.SVX"), SidecarBytes(x.e, BuildDefinitionRecordWith(x.q, x.e)));

    HeadlessRun loading;
    loading.settings.svyPath.Clear();
    RunScreenHeadless(loading, "", [&] { LoadDefinition(loading, "FILENAME"); });
    EXPECT_TRUE(loading.questionnaire == x.q) << DescriptionOf(board).key;
    EXPECT_TRUE(loading.extension == x.e) << DescriptionOf(board).key;
  }
}

TEST_F(SidecarSaveTest, AQuestionnaireWithoutItWritesNoSidecarAndTheSeedRecord) {
  SetUpWorkedExample(run);
  Save();
  ASSERT_TRUE(run.ended);
  EXPECT_FALSE(fs::exists(dir.path() / "FILENAME.SVX"));
  // The plain record builder, without the extension, gives the expected bytes: a questionnaire
  // that needs no sidecar must not change the .SVY.
  EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.SVY"), BuildDefinitionRecord(run.questionnaire).Bytes());
}

TEST_F(SidecarSaveTest, AnOldSidecarIsReplacedByAnEmptyOneWhenNothingIsLeftToKeep) {
  // No load comes before this save, unlike in the test of a sidecar that couldn't be used, so
  // these bytes are replaced rather than kept.
  WriteBytes(dir.path() / "FILENAME.SVX", "stale\n");
  SetUpWorkedExample(run);
  Save();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.SVY"), BuildDefinitionRecord(run.questionnaire).Bytes());
  HeadlessRun loading;
  loading.settings.svyPath.Clear();
  // One extra question is planted before the load, so that an empty extension afterwards shows the
  // load cleared it and did not merely leave it alone.
  loading.extension.moreQuestions.resize(1);
  RunScreenHeadless(loading, "", [&] { LoadDefinition(loading, "FILENAME"); });
  // The load gets no keys at all, so a notice waiting for one would leave its mark in exhausted.
  EXPECT_TRUE(loading.exhausted.empty()) << "no notice: " << loading.exhausted;
  EXPECT_TRUE(loading.extension.Empty());
}

TEST_F(SidecarSaveTest, SaveRefusesWhatTheBoardCantRunAndWritesNothing) {
  run.board = Board::ProBoard;
  Extended x = EverythingFor(Board::EleBBS);  // an Else, an If inside an If
  x.e.moreQuestions.clear();
  // The size is unsigned: the fixture must supply at least 30 asking entries, or the subtraction
  // wraps to a huge count.
  x.e.asking.resize(x.e.asking.size() - 30);
  Use(x);
  // Space answers the refusal. Without the Wait, Esc would count as typed ahead and be dropped
  // with it, and would not reach the screen that follows.
  Save("<Space><Wait><Esc>");
  EXPECT_FALSE(run.ended);
  const TextScreen& shown = run.Before(2);  // as the Space after S and Enter is read
  EXPECT_NE(Row(shown, 1).find("Cannot save for ProBoard"), std::string::npos) << Row(shown, 1);
  EXPECT_NE(Row(shown, 2).find("ProBoard reads no Else"), std::string::npos) << Row(shown, 2);
  // The directory starts empty and must stay so: the refusal has to come before the first file is
  // created, a temporary one included.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(SidecarSaveTest, AFailedCommitKeepsTheOldSvyAndSidecar) {
  const Extended x = EverythingFor(Board::RemoteAccess);
  WriteBytes(dir.path() / "FILENAME.SVY", "old svy");
  WriteBytes(dir.path() / "FILENAME.SVX", "old svx");
  Use(x);
  // The script is the last of the three to be renamed into place.
  run.commitFault = [](CommitStep step, std::size_t file) { return step == CommitStep::Rename && file == 2 ? 5 : 0; };
  Save("<Space><Wait><Esc>");
  EXPECT_FALSE(run.ended);
  // File 2 counts from zero, so the fault strikes when the other two are already in place. Finding
  // the old bytes here means the commit put them back.
  EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.SVY"), "old svy");
  EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.SVX"), "old svx");
  // There was no script before the save, so undoing it must leave none.
  EXPECT_FALSE(fs::exists(dir.path() / "FILENAME.Q-A"));
}

TEST_F(SidecarSaveTest, ASidecarTheLoadCouldntUseOutlivesASaveWithoutExtension) {
  SetUpWorkedExample(run);
  const std::string newer = "askwrite sidecar 3\nwhatever comes\n";
  // The .SVY is a valid one, so the notice that the load shows can come from the sidecar alone.
  WriteBytes(dir.path() / "FILENAME.SVY", BuildDefinitionRecord(run.questionnaire).Bytes());
  WriteBytes(dir.path() / "FILENAME.SVX", newer);
  // The load and the save below must use the same run. The blank answers the notice, and the empty
  // exhausted confirms that one key was enough.
  RunScreenHeadless(run, " ", [&] { LoadDefinition(run, "FILENAME"); });
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  Save();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.SVX"), newer);
}

// One way to spoil a sidecar. make is a plain function pointer, so the lambdas can't capture; they
// get the path and the good bytes as arguments.
struct LoadCase {
  const char* what;
  void (*make)(const fs::path& svx, const std::string& good);
  const char* message;  // a part of row 16
};

TEST_F(SidecarSaveTest, ASidecarThatCantBeUsedIsShownAndTheRecordStillLoads) {
  const Extended x = EverythingFor(Board::ProBoard);
  const DefinitionRecord record = BuildDefinitionRecordWith(x.q, x.e);
  const std::string good = SidecarBytes(x.e, record);
  const LoadCase cases[] = {
      {"missing", [](const fs::path&, const std::string&) {}, "FILENAME.SVX is missing"},
      {"a directory", [](const fs::path& svx, const std::string&) { fs::create_directory(svx); }, "FILENAME.SVX: "},
      {"newer",
       [](const fs::path& svx, const std::string& g) {
         // Just the first line is exchanged and the rest stays valid, so the refusal must rest on
         // the version number.
         WriteBytes(svx, "askwrite sidecar 7\n" + g.substr(g.find('\n') + 1));
       },
       "is of version 7"},
      {"truncated", [](const fs::path& svx, const std::string& g) { WriteBytes(svx, g.substr(0, g.size() / 2)); },
       "cut off"},
      {"another .SVY's",
       [](const fs::path& svx, const std::string& g) {
         std::string other = g;
         // "definition " is 11 characters long, so this is the first character of the value after
         // it. Flipping its lowest bit turns a '4' into a '5', say, and keeps the file's length
         // and layout.
         other[other.find("definition ") + 11] ^= 1;
         WriteBytes(svx, other);
       },
       "written with another version of the .SVY"},
      {"huge", [](const fs::path& svx, const std::string& g) { WriteBytes(svx, g + std::string(1 << 20, 'x')); },
       "over 64 KB"},
  };
  for (const LoadCase& c : cases) {
    // A new directory for each case keeps one case's sidecar from being found by the next, which
    // matters most for the missing one.
    ScratchDir scratch;
    WriteBytes(scratch.path() / "FILENAME.SVY", record.Bytes());
    c.make(scratch.path() / "FILENAME.SVX", good);
    // False for both the missing file and the directory, which have no bytes to compare after the
    // load.
    const bool isFile = fs::is_regular_file(scratch.path() / "FILENAME.SVX");
    const std::string before = isFile ? ReadBytes(scratch.path() / "FILENAME.SVX") : "";
    HeadlessRun loading;
    loading.settings.svyPath.Clear();
    RunScreenHeadless(loading, " ", [&] { LoadDefinition(loading, "FILENAME"); });
    ASSERT_TRUE(loading.exhausted.empty()) << c.what << ": " << loading.exhausted;
    // Screens are counted by the key read on them, from 0, so this is the notice as it waits for
    // the blank.
    const TextScreen& notice = loading.Before(0);
    EXPECT_NE(Row(notice, 16).find(c.message), std::string::npos) << c.what << ": " << Row(notice, 16);
    EXPECT_NE(Row(notice, 17).find("The rest loaded"), std::string::npos) << c.what;
    Questionnaire seed = x.q;
    EXPECT_TRUE(loading.questionnaire == seed) << c.what;
    // Even the truncated sidecar, whose first half is good, must leave nothing behind: the
    // extension is taken whole or not at all.
    EXPECT_TRUE(loading.extension.Empty()) << c.what;
    if (isFile) {
      EXPECT_EQ(ReadBytes(scratch.path() / "FILENAME.SVX"), before) << c.what << ": a load changed it";
    }
  }
}

// The note after Save names every question whose Ask the board's length
// cut, past 20 too, and no choice (its GetChoice reads one key).
TEST_F(SidecarSaveTest, TheNoteOnCutLengthsNamesQuestionsPast20) {
  Extended x = EverythingFor(Board::ProBoard);
  x.q.Slot(5).answerLength.Assign("99");
  x.q.Slot(2).answerLength.Assign("99");  // the choice
  // Extra questions start at 21, so index 1 is question 22. It becomes a copy of the last one,
  // question 30, which is asked with an Ask, so its length is cut too.
  x.e.moreQuestions[1] = x.e.moreQuestions.back();
  // 80 is one more than the 79 that ProBoard is given, the smallest length that must be cut.
  x.e.moreQuestions[1].answerLength.Assign("80");
  x.e.moreQuestions.back().answerLength.Assign("99");
  Use(x);
  run.board = Board::ProBoard;
  Save();
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.ended->message.find("askwrite: for ProBoard, the answer lengths of questions 5, 22 and 30 were written "
                                    "as 79, the longest it reads safely"),
            std::string::npos)
      << run.ended->message;
  // In an Ask line the length comes first and the question second: question 30's 99 is written as
  // 79.
  EXPECT_NE(ReadBytes(dir.path() / "FILENAME.Q-A").find("\r\nAsk 79 30\r\n"), std::string::npos);
}

// A double quote in an option text stays in NAME.SVX (as %22) through a
// load, an edit in the options window and a Save; only the script shows it
// as an apostrophe, where the board would end its text.
TEST_F(SidecarSaveTest, AQuoteInAnOptionTextComesBackFromTheSidecar) {
  Extended x = EverythingFor(Board::RemoteAccess);
  // Index 1 is the second option of question 2, hence "option 2 2" in the sidecar and "2)" in the
  // script.
  x.e.Form(2).options[1].text.Assign("A \"BBS\" list");
  Use(x);
  Save();
  ASSERT_TRUE(run.ended);
  const std::string svx = ReadBytes(dir.path() / "FILENAME.SVX");
  EXPECT_NE(svx.find("option 2 2 \"A %22BBS%22 list\"\n"), std::string::npos) << svx;
  EXPECT_NE(Script().find("\r\nDisplay \"2) A 'BBS' list|\"\r\n"), std::string::npos) << Script();

  // Loaded, the option edited (an ! added), saved again, loaded again.
  HeadlessRun editing;
  SetSwitches(editing, 0, 0, 0);
  editing.settings.qaPath.Clear();
  editing.settings.svyPath.Clear();
  RunScreenHeadless(editing, "", [&] { LoadDefinition(editing, "FILENAME"); });
  // Checked before the edit, so that a quote lost in loading isn't blamed on the options window.
  ASSERT_EQ(editing.extension.Form(2).options[1].text.Str(), "A \"BBS\" list");
  // PgDn goes on to question 2 and F3 opens its options. The ! lands at the end of the text
  // already there; the Escs lead back to the entry menu, where S saves.
  RunScreenHeadless(editing, "E<Enter><PgDn><F3><Down><Down><Enter><Down><Enter>!<Enter><Esc><Esc><Esc>S<Enter>",
                    EntryMenu);
  ASSERT_TRUE(editing.ended) << editing.exhausted;
  EXPECT_NE(ReadBytes(dir.path() / "FILENAME.SVX").find("option 2 2 \"A %22BBS%22 list!\"\n"), std::string::npos);
  HeadlessRun loading;
  loading.settings.svyPath.Clear();
  RunScreenHeadless(loading, "", [&] { LoadDefinition(loading, "FILENAME"); });
  EXPECT_EQ(loading.extension.Form(2).options[1].text.Str(), "A \"BBS\" list!");
}

}  // namespace

namespace {

// A script opened, one question's text changed and saved twice from the
// full-screen program: the script differs from the original in that line
// alone, the sidecar keeps the lines as saved, and a load of the pair saves
// the same script again; saved for another board, it is refused and nothing
// is written.
TEST_F(SidecarSaveTest, AnOpenedScriptSavesItsOwnLinesWithTheEditInPlace) {
  const std::string script = Golden("scripts/elebbs/ODDBYTES.Q-A");
  ScriptImport in = ImportScript(script, ScriptSwitches{}, Board::EleBBS);
  ASSERT_TRUE(in.ok);
  run.board = Board::EleBBS;
  run.questionnaire = in.questionnaire;
  run.extension = in.extension;
  // The result is used without a check against end(), so the golden script must hold a question
  // text line. The reference points into the run's own lines, which must not grow or shrink while
  // it is in use.
  SourceLine& text = *std::find_if(run.extension.source.lines.begin(), run.extension.source.lines.end(),
                                   [](const SourceLine& l) { return l.role == SourceRole::QuestionText; });
  const std::string before = text.bytes;
  // Just the question's field is changed and the source line keeps its old bytes, so the save
  // itself must carry the edit into the line.
  QuestionAt(run.questionnaire, run.extension, text.number).questionText.Assign("How old are you, really?");
  for (int save = 0; save < 2; ++save) {
    HeadlessRun saving;
    SetSwitches(saving, 1, 0, 1);
    saving.settings.qaPath.Clear();
    saving.settings.svyPath.Clear();
    saving.board = Board::EleBBS;
    saving.questionnaire = run.questionnaire;
    // The first pass saves what is in memory. The second leaves the extension as the new run has
    // it, for the load below to fill from the files of the first.
    saving.extension = save == 0 ? run.extension : saving.extension;
    if (save == 1) {
      RunScreenHeadless(saving, "", [&] { LoadDefinition(saving, "FILENAME"); });
      // Without the source lines the second save would no longer test that they survive the
      // sidecar.
      ASSERT_TRUE(saving.extension.source.present);
    }
    RunScreenHeadless(saving, "S<Enter>", EntryMenu);
    ASSERT_TRUE(saving.ended) << saving.exhausted;
    std::string expected = script;
    const std::size_t at = expected.find(before);
    ASSERT_NE(at, std::string::npos);
    std::string after = before;
    // Replaces what stands between the first and the last quote: in Display "Age? " the quotes are
    // at 8 and 14, so 5 characters from 9 on. The new text ends in a blank that the question's
    // field lacks; the save has to supply it.
    after.replace(after.find('"') + 1, after.rfind('"') - after.find('"') - 1, "How old are you, really? ");
    expected.replace(at, before.size(), after);
    EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.Q-A"), expected) << "save " << save;
    EXPECT_TRUE(ReadBytes(dir.path() / "FILENAME.SVX").starts_with("askwrite sidecar 2\n"));
  }
  // Taken before the refused save, to show afterwards that the existing script was left untouched.
  const std::string saved = ReadBytes(dir.path() / "FILENAME.Q-A");
  HeadlessRun other;
  SetSwitches(other, 1, 0, 1);
  other.settings.qaPath.Clear();
  other.settings.svyPath.Clear();
  other.board = Board::ProBoard;
  other.questionnaire = run.questionnaire;
  other.extension = run.extension;
  RunScreenHeadless(other, "S<Enter><Wait><Esc><Wait><Esc><Esc>", EntryMenu);
  bool refused = false;
  // Every row of every screen is searched, so the test doesn't depend on where or after which key
  // the refusal appears.
  for (const TextScreen& shown : other.screens)
    for (int row = 1; row <= 24; ++row)
      refused = refused || Row(shown, row).find("for EleBBS only") != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadBytes(dir.path() / "FILENAME.Q-A"), saved);
}

}  // namespace
