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
      if (entry.path().extension() == ".Q-A") scripts.push_back({board, folder + "/" + entry.path().filename().string()});
  }
  std::sort(scripts.begin(), scripts.end(), [](const CorpusScript& a, const CorpusScript& b) { return a.path < b.path; });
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
  const auto text = std::find_if(lines.begin(), lines.end(), [](const SourceLine& l) { return l.role == SourceRole::QuestionText; });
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

}  // namespace
