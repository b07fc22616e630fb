// Every script Save writes passes the checker without an error, whatever a
// loaded .SVY holds: the .SVY fuzzer's corpus and hostile questionnaires,
// under each of the eight combinations of the three switches, for each board
// checked for that board.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "questionnaire/definition_file.h"
#include "script/script_check.h"
#include "script/script_writer.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

std::string Errors(const std::string& script, Board board) {
  std::string errors;
  for (const ScriptFinding& f : CheckScript(script, {board}))
    if (f.severity == FindingSeverity::Error) errors += FormatFinding("SAVED.Q-A", f) + "\n";
  return errors;
}

void ExpectCleanUnderEverySwitch(Questionnaire q, const std::string& what) {
  for (int bits = 0; bits < 8; ++bits) {
    const ScriptSwitches switches{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    q.questionLimit = QuestionLimitFor(switches.askBeforeSaving);
    // A script written for a board is clean when checked for that board.
    for (Board board : kBoards) {
      const std::string script = ScriptBytes(q, switches, board);
      EXPECT_EQ(Errors(script, board), "")
          << what << ", switches " << bits << ", board " << DescriptionOf(board).key << "\n"
          << script;
    }
  }
}

TEST(SavedScriptCheck, TheSvyFuzzCorpusGivesCleanScripts) {
  const fs::path corpus = fs::path(ASKWRITE_TEST_DATA) / ".." / "fuzz" / "corpus" / "svy";
  int records = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const std::string bytes = ReadBytes(entry.path());
    if (bytes.size() < kDefinitionRecordSize) continue;
    const Result<DefinitionRecord> record = DefinitionRecord::Parse(bytes);
    ASSERT_TRUE(record) << entry.path() << ": " << record.error().text;
    ExpectCleanUnderEverySwitch(QuestionnaireFromRecord(*record), entry.path().filename().string());
    ++records;
  }
  EXPECT_GE(records, 4);
}

// Every byte value, 55 at a time, in the texts of every slot; lengths and
// other fields at the edges of what a record can hold.
Questionnaire Hostile(int variant) {
  Questionnaire q;
  const std::string lengths[] = {"-3",       "\t5", "+5", " 5", "ab", "99", "5 ", "-", "\r\n", "00",
                                 "\x7f\x31",  // DEL and 1, the 1 as \x31: a hex digit would join the escape
                                 "\"1"};
  for (int s = 1; s <= kQuestionSlots; ++s) {
    std::string text, label;
    for (int i = 0; i < 55; ++i) text += static_cast<char>((s * 55 + i + variant * 7) % 256);
    for (int i = 0; i < 20; ++i) label += static_cast<char>((s * 20 + i * 13 + variant) % 256);
    if (s % 4 == 0) text = std::string(55, '"');
    if (s % 5 == 0) label = "\"|\\`\" 1 \" 3";
    q.Slot(s).questionText.Assign(text);
    q.Slot(s).outputLabel.Assign(label);
    q.Slot(s).answerLength.Assign(lengths[static_cast<std::size_t>(s + variant) % std::size(lengths)]);
  }
  q.headers[0].Assign(std::string(61, '"'));
  q.headers[1].Assign("The \"best\" BBS\r\nQuit\r\n|\x1a\x7f");
  q.headers[2].Assign(std::string(61, '\x7f'));
  q.centerHeaders.Assign(variant % 2 == 0 ? "Y" : "y");
  q.questionColor = 255;
  q.markoffColor = 0;
  q.borderColor = 128;
  q.security = variant % 2 == 0 ? 32767 : -32768;
  for (int letter = 0; letter < 4; ++letter)
    for (int number = 0; number < 8; ++number)
      q.flagActions[letter][number] = static_cast<std::uint8_t>((letter * 8 + number) * 8 + variant);
  return q;
}

TEST(SavedScriptCheck, HostileQuestionnairesGiveCleanScripts) {
  for (int variant = 0; variant < 8; ++variant) {
    // Through the record and back, as a loaded file brings them.
    const Questionnaire q = QuestionnaireFromRecord(BuildDefinitionRecord(Hostile(variant)));
    ExpectCleanUnderEverySwitch(q, "variant " + std::to_string(variant));
  }
}

}  // namespace
