// The answer file as CSV: entries, labels, reports and the stream.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "questionnaire/answer_file.h"
#include "support/golden.h"

namespace {

// Checks how answer files become CSV by comparing the exact text of the table and of the reports.
// Convert takes one input through AnswerCsv in the order it needs: Header, then Feed for each
// piece, then Finish for a last line that has no end. Both strings grow as it goes. The golden
// files, the piece sizes and the table of small inputs go through Convert, while the tests of
// options, file changes and counters drive AnswerCsv themselves. AppendCsvField and
// ParseCompletionLine are also tested on their own.
struct Converted {
  std::string csv;
  std::string reports;
};

// The whole input fed in pieces of the given size (0: all at once).
Converted Convert(const std::vector<AnswerColumn>& columns, std::string_view input, std::size_t piece = 0) {
  // The name serves as the prefix of the reports, as in "T.ASW:7:"; the input itself comes from
  // memory.
  AnswerCsv table(columns, "T.ASW");
  Converted result;
  table.Header(result.csv);
  // A piece of 0 would never move the loop on, so it becomes one more than the input's size. An
  // input of 40 bytes then gives one Feed with a step of 41, and an empty input gives none, which
  // leaves Header and Finish to produce the table.
  if (piece == 0) piece = input.size() + 1;
  for (std::size_t at = 0; at < input.size(); at += piece)
    table.Feed(input.substr(at, piece), result.csv, result.reports);
  // Must follow the last Feed. A line such as "City Rome" at the end of the input, with no line
  // end, isn't known to be complete before this call.
  table.Finish(result.csv, result.reports);
  return result;
}

// The first string is the label as it stands in the answer file, the second is the CSV heading.
// Justified labels are filled on the left to 20 characters and followed by one blank: 11 blanks,
// the 9 characters of "Full name" and the blank make 21.
const std::vector<AnswerColumn> kJustified = {{"           Full name ", "Full name"},
                                              {"                City ", "City"}};
// The headings equal those of kJustified, so both forms of the worked example can be held to one
// golden table.
const std::vector<AnswerColumn> kPlain = {{"Full name ", "Full name"}, {"City ", "City"}};

// Three callers: one complete with a code page 437 byte, one without the
// City line, one with a line of another questionnaire and commas and quotes
// that the CSV must quote.
struct FixtureCase {
  const char* name;
  const char* file;
  const std::vector<AnswerColumn>* columns;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class AnswerFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(AnswerFixtureTest, GivesOneRowPerCallerAndReportsTheForeignLine) {
  const Converted got = Convert(*GetParam().columns, Golden(GetParam().file));
  // Both parameters are compared with the same file: how the labels were justified must leave no
  // trace in the CSV.
  EXPECT_EQ(got.csv, Golden("worked_example.csv"));
  // Comparing the whole string also proves that no other line was reported. The quoted line keeps
  // its leading blanks.
  EXPECT_EQ(got.reports, "T.ASW:7: line matches no label of the questionnaire: \"      Favourite colour Blue\"\n");
}

INSTANTIATE_TEST_SUITE_P(Labels, AnswerFixtureTest,
                         testing::Values(FixtureCase{"Justified", "worked_example.ASW", &kJustified},
                                         FixtureCase{"NotJustified", "worked_example_unjustified.ASW", &kPlain}),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

// A line end can fall anywhere in what one read returns.
TEST(AnswerCsvTest, PiecesOfAnySizeGiveTheSameTable) {
  const std::string input = Golden("worked_example.ASW");
  const Converted whole = Convert(kJustified, input);
  // Pieces of 1 part each CR from its LF and each label from its answer. The other sizes put the
  // cuts at changing places in the lines, so a state lost between two Feed calls shows as a
  // difference from the whole.
  for (std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    const Converted got = Convert(kJustified, input, piece);
    EXPECT_EQ(got.csv, whole.csv) << "pieces of " << piece;
    EXPECT_EQ(got.reports, whole.reports) << "pieces of " << piece;
  }
}

// Justified labels read with the plain ones in force match nothing; each
// line is reported and the callers still get their rows.
TEST(AnswerCsvTest, LabelsOfTheOtherJustificationAreReportedLineByLine) {
  const Converted got = Convert(kPlain, Golden("worked_example.ASW"));
  // The completion lines don't depend on the labels, so the three rows appear with their user,
  // time and date, and both answer cells stay empty.
  EXPECT_EQ(got.csv,
            "User,Time,Date,Full name,City\r\n"
            "Joe Sysop,09:05,12-20-26,,\r\n"
            "Anna Caller,14:30,12-20-26,,\r\n"
            "\"Bob, \"\"the\"\" Builder\",23:59,12-21-26,,\r\n");
  for (int line : {2, 3, 5, 7, 8, 9})
    EXPECT_NE(got.reports.find("T.ASW:" + std::to_string(line) + ": line matches no label"), std::string::npos)
        << line << "\n"
        << got.reports;
}

struct LinesCase {
  const char* name;
  std::vector<AnswerColumn> columns;
  std::string input;
  std::string rows;     // the CSV after the header row
  std::string reports;  // every report, in order
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class AnswerLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(AnswerLinesTest, GivesTheRowsAndReports) {
  const LinesCase& c = GetParam();
  const Converted got = Convert(c.columns, c.input);
  std::string header;
  AnswerCsv(c.columns, "T.ASW").Header(header);
  // Has to be an ASSERT: substr below throws if the CSV is shorter than the header.
  ASSERT_TRUE(got.csv.starts_with(header));
  EXPECT_EQ(got.csv.substr(header.size()), c.rows);
  // An empty string in the case means that no report may appear.
  EXPECT_EQ(got.reports, c.reports);
}

const std::string kHead = "*** Ann completed questionnaire at 10:00 on 01-02-27 ***\r\n";

// The order of the steps shows in the expected cells. A label takes one blank with it, so "Full
// name  Ann  " leaves " Ann  ". With the labels "City " and "City of birth ", the first line goes
// to City, which comes next in the script, and leaves "of birth Oslo"; City is then filled, so the
// second line gives "Bergen" to the longer label. In the formula case the TAB before "-2, +3"
// becomes a blank, the cell still gets its apostrophe, and the comma puts it in quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, AnswerLinesTest,
    testing::Values(
        LinesCase{"EmptyFileHasOnlyTheHeader", kPlain, "", "", ""},
        LinesCase{"EntryWithoutAnswersHasEmptyCells", kPlain, kHead, "Ann,10:00,01-02-27,,\r\n", ""},
        LinesCase{"BlanksAfterTheCompletionLine", kPlain,
                  "*** Ann completed questionnaire at 10:00 on 01-02-27 ***  \r\nCity Rome\r\n",
                  "Ann,10:00,01-02-27,,Rome\r\n", ""},
        LinesCase{"LineFeedOnlyAndNoEndOnTheLastLine", kPlain,
                  "*** Ann completed questionnaire at 10:00 on 01-02-27 ***\nFull name Ann\nCity Rome",
                  "Ann,10:00,01-02-27,Ann,Rome\r\n", ""},
        LinesCase{"AnswersOutOfOrderGoToTheirColumns", kPlain, kHead + "City Rome\r\nFull name Ann\r\n",
                  "Ann,10:00,01-02-27,Ann,Rome\r\n", ""},
        LinesCase{"EmptyAnswer", kPlain, kHead + "Full name \r\n", "Ann,10:00,01-02-27,,\r\n", ""},
        // An editor that strips trailing blanks leaves the bare label.
        LinesCase{"LabelWithoutItsTrailingBlankIsAnEmptyAnswer", kPlain, kHead + "Full name\r\nCity Rome\r\n",
                  "Ann,10:00,01-02-27,,Rome\r\n", ""},
        LinesCase{"AnswerKeepsItsBlanks", kPlain, kHead + "Full name  Ann  \r\n", "Ann,10:00,01-02-27, Ann  ,\r\n", ""},
        LinesCase{"BlankLinesArePassedOver", kPlain, "\r\n" + kHead + "   \r\nCity Rome\r\n\r\n",
                  "Ann,10:00,01-02-27,,Rome\r\n", ""},
        // "City " is a prefix of "City of birth ". The board writes the lines
        // in script order, so the first line is City's.
        LinesCase{"ScriptOrderBeforeTheLongerLabel",
                  {{"City ", "City"}, {"City of birth ", "City of birth"}},
                  kHead + "City of birth Oslo\r\nCity of birth Bergen\r\n",
                  "Ann,10:00,01-02-27,of birth Oslo,Bergen\r\n",
                  ""},
        // With the next label's line missing, the longest label still to come
        // is the line's.
        LinesCase{"LongestLabelStillToCome",
                  {{"Name ", "Name"}, {"City ", "City"}, {"City of birth ", "City of birth"}},
                  kHead + "City of birth Oslo\r\n",
                  "Ann,10:00,01-02-27,,,Oslo\r\n",
                  ""},
        // A DOS tool's ^Z ends the file, after the last line end or on the
        // last line.
        LinesCase{"DosEndOfFileAfterTheLastLine", kPlain, kHead + "City Rome\r\n\x1a", "Ann,10:00,01-02-27,,Rome\r\n",
                  ""},
        LinesCase{"DosEndOfFileOnTheLastLine", kPlain, kHead + "City Rome\x1a\x1a", "Ann,10:00,01-02-27,,Rome\r\n", ""},
        // A spreadsheet runs =, +, -, @ (and TAB, CR) at a cell's start.
        LinesCase{"FormulaCellsGetAQuote", kPlain,
                  "*** =cmd|' completed questionnaire at 10:00 on 01-02-27 ***\r\nFull name @SUM(1)\r\n"
                  "City \t-2, +3\r\n",
                  "'=cmd|',10:00,01-02-27,'@SUM(1),\"' -2, +3\"\r\n", ""},
        LinesCase{"InnerFormulaSignsStay", kPlain, kHead + "Full name A=B\r\nCity x-1\r\n",
                  "Ann,10:00,01-02-27,A=B,x-1\r\n", ""},
        LinesCase{"EqualLabelsFillInSlotOrder",
                  {{"Answer ", "Answer"}, {"Answer ", "Answer"}},
                  kHead + "Answer one\r\nAnswer two\r\n",
                  "Ann,10:00,01-02-27,one,two\r\n",
                  ""},
        LinesCase{"RepeatedLineKeepsTheFirst", kPlain, kHead + "City Rome\r\nCity Oslo\r\n",
                  "Ann,10:00,01-02-27,,Rome\r\n",
                  "T.ASW:3: line repeats an answer this entry already has; the first is kept: \"City Oslo\"\n"},
        LinesCase{"LinesBeforeTheFirstEntry", kPlain, "City Rome\r\n" + kHead, "Ann,10:00,01-02-27,,\r\n",
                  "T.ASW:1: line stands before the first completion line: \"City Rome\"\n"},
        // The lines of an entry whose first line can't be read are skipped
        // with it; the next entry is read again.
        LinesCase{"UnreadableEntryIsSkippedWhole", kPlain,
                  "*** Ann completed questionnaire at noon on 01-02-27 ***\r\nCity Rome\r\n" + kHead + "City Oslo\r\n",
                  "Ann,10:00,01-02-27,,Oslo\r\n",
                  "T.ASW:1: line is not a completion line (\"*** NAME completed questionnaire at HH:MM on DATE "
                  "***\"); the entry's lines are skipped: \"*** Ann completed questionnaire at noon on "
                  "01-02-27 ***\"\n"},
        LinesCase{"ControlBytesBecomeBlanks", kPlain, kHead + "City R\x1b[2Jome\x01\r\n",
                  "Ann,10:00,01-02-27,,R [2Jome \r\n", ""},
        LinesCase{"CodePage437ToUtf8", kPlain, kHead + "City \xB0\xDB\xE1\x9B\r\n",
                  "Ann,10:00,01-02-27,,\xE2\x96\x91\xE2\x96\x88\xC3\x9F\xC2\xA2\r\n", ""},
        LinesCase{"QuotesAndCommasAreQuoted", kPlain, kHead + "City \"Big\" Apple, NY\r\n",
                  "Ann,10:00,01-02-27,,\"\"\"Big\"\" Apple, NY\"\r\n", ""},
        LinesCase{"ReportShowsAControlByteAsABlank", kPlain, kHead + "Colour \x1b]0;x\x07\r\n",
                  "Ann,10:00,01-02-27,,\r\n",
                  "T.ASW:2: line matches no label of the questionnaire: \"Colour  ]0;x \"\n"}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// Fields are scanned eight bytes at a time: each byte that needs care is
// found at every position of a long field, and bytes next to the limits
// (31/32, 126/127) are told apart.
TEST(AppendCsvFieldTest, FindsTheByteThatNeedsCareAtEveryPosition) {
  struct Special {
    char byte;
    std::string quotedAs;  // the field in the CSV with the byte between two dots
  };
  // A comma puts the field in quotes, and a quote is doubled as well. 0x1F and 0x7F become blanks,
  // 0x80 and 0xFF become the two UTF-8 bytes of their code page 437 characters. The blank and the
  // tilde are the first and last printable ASCII bytes and must pass unchanged.
  const std::vector<Special> specials = {
      {',', "\".,.\""},       {'"', "\".\"\".\""},    {'\x1f', ". ."}, {'\x7f', ". ."},
      {'\x80', ".\xC3\x87."}, {'\xFF', ".\xC2\xA0."}, {' ', ". ."},    {'~', ".~."},
  };
  for (const Special& special : specials) {
    // The field is 19 bytes long at each step: at, then 3, then 16 - at. The special byte sits at
    // index at + 1, so it moves from 1 to 17, through each place of an eight-byte group and into
    // the three bytes left over after two groups.
    for (std::size_t at = 0; at < 17; ++at) {
      const std::string field = std::string(at, 'a') + "." + special.byte + "." + std::string(16 - at, 'b');
      std::string got;
      AppendCsvField(got, field);
      std::string inner = special.quotedAs;
      const bool quoted = inner.front() == '"';
      // The quotes belong around the whole field, not around the three bytes in the middle, so
      // they come off here and go back on after the filling. For the comma at 1, the result is a
      // quote, "a.,." with 15 letters b, and a quote.
      if (quoted) inner = inner.substr(1, inner.size() - 2);
      std::string want = std::string(at, 'a') + inner + std::string(16 - at, 'b');
      if (quoted) want = "\"" + want + "\"";
      // The cast through unsigned char prints 0x80 as 128 also where char is signed.
      EXPECT_EQ(got, want) << "byte " << int(static_cast<unsigned char>(special.byte)) << " at " << at;
    }
  }
}

TEST(AnswerCsvTest, RawCellsAreWrittenAsTyped) {
  // Raw leaves out the apostrophe that the Formulas guard puts before = and +. The second option
  // is the one for ISO dates; with false the date stays 01-02-27. Header isn't called, so the
  // output holds the row alone.
  AnswerCsv table(kPlain, "T.ASW", {CellGuard::Raw, false});
  std::string out, reports;
  table.Feed(kHead + "Full name =1+1\r\nCity +SUM(A1:A9)\r\n", out, reports);
  table.Finish(out, reports);
  EXPECT_EQ(out, "Ann,10:00,01-02-27,=1+1,+SUM(A1:A9)\r\n");
}

// Two files into one table: each report names its file and counts its
// lines from 1; an entry doesn't run on into the next file.
TEST(AnswerCsvTest, NextFileStartsItsOwnLines) {
  AnswerCsv table(kPlain, "A.ASW");
  std::string out, reports;
  table.Feed(kHead + "City Rome", out, reports);
  // Ends the last line of A.ASW, which has no line end. It has to come before NextFile, so that
  // "City Rome" is still read as part of Ann's entry in the first file.
  table.Finish(out, reports);
  // Starts the line count again and closes the entry: "City Oslo" is now a line before the first
  // completion line, not a second city for Ann.
  table.NextFile("B.ASW");
  table.Feed("City Oslo\r\n" + kHead + "Colour Red\r\n", out, reports);
  table.Finish(out, reports);
  EXPECT_EQ(out, "Ann,10:00,01-02-27,,Rome\r\nAnn,10:00,01-02-27,,\r\n");
  EXPECT_EQ(reports,
            "B.ASW:1: line stands before the first completion line: \"City Oslo\"\n"
            "B.ASW:3: line matches no label of the questionnaire: \"Colour Red\"\n");
  EXPECT_EQ(table.rows(), 2u);
  // Counts the lines that match no label. The line before the first entry is reported too but
  // isn't counted here, hence 1 with two reports.
  EXPECT_EQ(table.unmatched(), 1u);
}

TEST(AnswerCsvTest, IsoDatesAndTimes) {
  struct Case {
    std::string time, date, row, reports;
  };
  // Two-digit years turn at 80: 80 gives 1980 and 79 gives 2079. A one-digit hour gets its zero.
  // 02-29-23 fails because 2023 has no such day, and 20-12-26 because there is no month 20; such a
  // date goes into the cell unchanged and is reported.
  const std::vector<Case> cases = {
      {"9:05", "12-20-26", "Ann,09:05,2026-12-20,,\r\n", ""},
      {"23:59", "01-02-80", "Ann,23:59,1980-01-02,,\r\n", ""},
      {"00:00", "12-31-79", "Ann,00:00,2079-12-31,,\r\n", ""},
      {"10:00", "07-Jan-96", "Ann,10:00,1996-01-07,,\r\n", ""},
      {"10:00", "02/29/2024", "Ann,10:00,2024-02-29,,\r\n", ""},
      {"10:00", "02-29-23", "Ann,10:00,02-29-23,,\r\n",
       "T.ASW:1: line has a date that is neither MM-DD-YY nor DD-Mon-YY; it is kept as written: "},
      {"10:00", "20-12-26", "Ann,10:00,20-12-26,,\r\n",
       "T.ASW:1: line has a date that is neither MM-DD-YY nor DD-Mon-YY; it is kept as written: "},
  };
  for (const Case& c : cases) {
    AnswerCsv table(kPlain, "T.ASW", {CellGuard::Formulas, true});
    std::string out, reports;
    table.Feed("*** Ann completed questionnaire at " + c.time + " on " + c.date + " ***\r\n", out, reports);
    table.Finish(out, reports);
    EXPECT_EQ(out, c.row) << c.date;
    // The case holds just the start of the report. As each string starts with an empty one, the
    // second condition is needed to catch a report where none is expected.
    EXPECT_TRUE(reports.starts_with(c.reports) && (c.reports.empty() == reports.empty())) << c.date << reports;
  }
}

TEST(AnswerCsvTest, HeadingsAreQuotedLikeCells) {
  std::string header;
  // The quote in the second heading is doubled inside the outer quotes, so the two characters Q
  // and quote take five in the CSV.
  AnswerCsv({{"A, b ", "A, b"}, {"Q\" ", "Q\""}}, "T.ASW").Header(header);
  EXPECT_EQ(header, "User,Time,Date,\"A, b\",\"Q\"\"\"\r\n");
}

// A file without line ends (or a huge line) is reported and skipped
// instead of being held in memory; the lines after it are read.
TEST(AnswerCsvTest, OverlongLineIsSkippedAndTheNextLineRead) {
  const std::string input = kHead + "City " + std::string(kMaxAnswerLine, 'x') + "\r\nFull name Ann\r\n";
  for (std::size_t piece : {0u, 100u}) {
    const Converted got = Convert(kPlain, input, piece);
    // The City cell is empty: nothing of the long line is kept, not even its first part, and the
    // entry stays open for the name on the next line.
    EXPECT_TRUE(got.csv.ends_with("Ann,10:00,01-02-27,Ann,\r\n")) << got.csv.substr(0, 200);
    EXPECT_EQ(got.reports, "T.ASW:2: line is longer than 4096 bytes; skipped\n");
  }
  // Here no line end ever comes. The report must still appear, and once only, though the line goes
  // past the limit in one piece and ends in Finish.
  const Converted unended = Convert(kPlain, kHead + std::string(kMaxAnswerLine + 10, 'x'), 1000);
  EXPECT_EQ(unended.reports, "T.ASW:2: line is longer than 4096 bytes; skipped\n");
}

TEST(AnswerCsvTest, CountsRowsAndReports) {
  AnswerCsv table(kJustified, "T.ASW");
  std::string out, reports;
  table.Feed(Golden("worked_example.ASW"), out, reports);
  table.Finish(out, reports);
  EXPECT_EQ(table.rows(), 3u);
  EXPECT_EQ(table.reportCount(), 1u);
  // Joe and Bob have two answers each and Anna has one. The foreign line counts as a report, not
  // as an answer.
  EXPECT_EQ(table.answers(), 5u);
}

struct CompletionCase {
  const char* name;
  std::string line;
  bool ok;
  // The defaults let a case that must fail stop after ok.
  std::string user = {}, time = {}, date = {};
};
void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class CompletionLineTest : public testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionLineTest, SplitsUserTimeAndDate) {
  const CompletionCase& c = GetParam();
  const std::optional<CompletionParts> parts = ParseCompletionLine(c.line);
  // Stops the test on a mismatch, so the optional is read below only when it holds a value.
  ASSERT_EQ(parts.has_value(), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(parts->user, c.user);
  EXPECT_EQ(parts->time, c.time);
  EXPECT_EQ(parts->date, c.date);
}

// "NameHoldsTheWords" shows that the last "completed questionnaire at" divides the line, as a user
// name may contain the same words. The parts come back as written: "9:05" gets no zero at this
// stage. A missing user, date or closing stars makes the whole line fail.
INSTANTIATE_TEST_SUITE_P(
    Forms, CompletionLineTest,
    testing::Values(
        CompletionCase{"Plain", "*** Joe Sysop completed questionnaire at 09:05 on 12-20-26 ***", true, "Joe Sysop",
                       "09:05", "12-20-26"},
        CompletionCase{"OneDigitHour", "*** Joe completed questionnaire at 9:05 on 12-20-26 ***", true, "Joe", "9:05",
                       "12-20-26"},
        CompletionCase{"NameHoldsTheWords",
                       "*** Al completed questionnaire at Home completed questionnaire at 09:05 on 12-20-26 ***", true,
                       "Al completed questionnaire at Home", "09:05", "12-20-26"},
        CompletionCase{"NoUser", "*** completed questionnaire at 09:05 on 12-20-26 ***", false},
        CompletionCase{"NoDate", "*** Joe completed questionnaire at 09:05 on  ***", false},
        CompletionCase{"TimeNotHHMM", "*** Joe completed questionnaire at 9.05 on 12-20-26 ***", false},
        CompletionCase{"TimeTooLong", "*** Joe completed questionnaire at 109:05 on 12-20-26 ***", false},
        CompletionCase{"NoClosingStars", "*** Joe completed questionnaire at 09:05 on 12-20-26", false},
        CompletionCase{"OtherWording", "*** Joe finished questionnaire at 09:05 on 12-20-26 ***", false},
        CompletionCase{"OnlyStars", "*** ***", false}),
    [](const testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

}  // namespace
