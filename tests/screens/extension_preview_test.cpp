// The preview runs question kinds, conditions, steps and conditional
// changes as the board runs the script: a choice takes only its keys, a
// condition that fails skips its questions, and the SysOp lines list the
// changes that applied for the answers given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/example_preview.h"
#include "support/extension_fixture.h"
#include "support/headless_run.h"

namespace {

using namespace fixture;

struct PreviewCase {
  const char* what;
  Board board;
  const char* keys;
  std::vector<std::string> answers;  // questions 1 to 6, and 30
  std::vector<std::string> shown;    // SysOp lines there
  std::vector<std::string> notShown;
};

// Every row of every screen the run showed.
bool Showed(const HeadlessRun& run, const std::string& text) {
  for (const TextScreen& screen : run.screens)
    for (int row = 1; row <= 25; ++row)
      if (Row(screen, row).find(text) != std::string::npos) return true;
  return false;
}

TEST(ExtensionPreview, RunsKindsConditionsAndChangesAsTheBoard) {
  const PreviewCase cases[] = {
      {"a friend, yes",
       Board::ProBoard,
       // name (capitalised), x refused then 1, y, the friend, the pause, B, the last question, two pauses
       "john SMITH<Enter>x1y"
       "Bob<Enter>"
       "<Enter>"
       "qb"
       "fine<Enter>"
       " <Wait> ",
       {"John Smith", "1", "Y", "Bob", "", "B", "fine"},
       {"Security level altered to 20", "Security level altered to 50", "Flag B3 set OFF", "Flag A1 set ON",
        "\xFE DisplayFile NEWS.ANS"},
       {"Which list?"}},
      {"a list, no",
       Board::ProBoard,
       "Ann<Enter>2nthe list<Enter><Enter>a-<Enter> <Wait> ",
       {"Ann", "2", "N", "", "the list", "A", "-"},
       {"Security level altered to 20", "Flag B3 set OFF", "Which list?"},
       {"Flag A1 set ON", "Security level altered to 50", "Which friend?"}},
      {"else and nesting",
       Board::EleBBS,
       "Ann<Enter>1yBob<Enter><Enter>z9600<Enter>x<Enter> <Wait> ",
       {"Ann", "1", "Y", "Bob", "", "Z"},
       // Not a No to the newsletter: the Else of the changes after the answers.
       {"Your modem speed?", "Security level altered to 5"},
       {"Why not?", "Flag D8 set OFF"}},
      {"else taken",
       Board::EleBBS,
       "Ann<Enter>3n<Enter>zno time<Enter>x<Enter> <Wait> ",
       {"Ann", "3", "N", "", "", "Z"},
       {"Why not?", "Flag D8 set OFF"},
       {"Your modem speed?", "Security level altered to 5"}},
  };
  for (const PreviewCase& c : cases) {
    HeadlessRun run;
    run.board = c.board;
    run.settings.useMarkoffs = 0;
    const Extended x = EverythingFor(c.board);
    run.questionnaire = x.q;
    run.extension = x.e;
    RunScreenHeadless(run, c.keys, ExamplePreview);
    EXPECT_TRUE(run.exhausted.empty()) << c.what << ": " << run.exhausted;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      const int q = i < 6 ? static_cast<int>(i) + 1 : DescriptionOf(c.board).mostQuestions;
      EXPECT_EQ(run.previewAnswers[static_cast<std::size_t>(q - 1)].View(), c.answers[i]) << c.what << ": answer " << q;
    }
    for (const std::string& text : c.shown) EXPECT_TRUE(Showed(run, text)) << c.what << ": " << text;
    for (const std::string& text : c.notShown) EXPECT_FALSE(Showed(run, text)) << c.what << ": " << text;
  }
}

}  // namespace
