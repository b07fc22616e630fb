// The answer report's tallies: the worked example in its three forms,
// choice and yes/no questions, folded free text and its estimates past the
// exact bound, numbers, the periods, and hostile answers in every form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "questionnaire/answer_file.h"
#include "questionnaire/definition_file.h"
#include "report/answer_tally.h"
#include "report/report_formats.h"
#include "report/report_input.h"
#include "support/golden.h"
#include "support/report_question.h"

namespace {

struct Tallied {
  AnswerReport report;
  std::string reports;  // the reader's, one line each
};

// The answer file's bytes through the reader into a tally of the input, in
// pieces of the given size (0: at once).
Tallied Tally(ReportInput input, std::string_view bytes, std::size_t piece = 0) {
  AnswerTally tally(std::move(input));
  AnswerCsv reader(tally.Columns(), "T.ASW");
  reader.SendEntriesTo(&tally);
  Tallied t;
  std::string rows;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece), rows, t.reports);
  reader.Finish(rows, t.reports);
  EXPECT_EQ(rows, "");  // entries go to the tally, not into CSV
  t.report = tally.Report(reader.reportCount());
  return t;
}

ReportInput WorkedExample(bool justified) {
  const Result<DefinitionRecord> record = DefinitionRecord::Parse(Golden("worked_example.SVY"));
  EXPECT_TRUE(record) << (record ? "" : record.error().text);
  ScriptSwitches switches;
  switches.justifyLabels = justified;
  return ReportInputFrom(QuestionnaireFromRecord(*record), switches);
}

// One entry per answers' row: "*** C<n> completed ... on DATE ***" then a
// "<label> <answer>" line per question (a null answer leaves it out).
std::string Entries(const std::vector<std::string>& labels, const std::vector<std::vector<const char*>>& rows,
                    const char* date = "01-02-27") {
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "*** C" + std::to_string(r) + " completed questionnaire at 10:00 on " + date + " ***\r\n";
    for (std::size_t q = 0; q < labels.size(); ++q)
      if (rows[r][q] != nullptr) out += labels[q] + " " + rows[r][q] + "\r\n";
  }
  return out;
}

ReportInput Input(std::vector<ReportQuestion> questions) {
  ReportInput input;
  input.name = "TEST";
  input.questions = std::move(questions);
  return input;
}

// The worked example's fixtures, labels justified and not, in pieces of
// any size: the same tallies, and in each form the same bytes.
TEST(AnswerTallyTest, WorkedExampleIsExactInEveryForm) {
  struct Case {
    const char* file;
    bool justified;
  };
  for (const Case& c : {Case{"worked_example.ASW", true}, Case{"worked_example_unjustified.ASW", false}}) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const Tallied t = Tally(WorkedExample(c.justified), Golden(c.file), piece);
      SCOPED_TRACE(std::string(c.file) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(t.reports, "T.ASW:7: line matches no label of the questionnaire: \"      Favourite colour Blue\"\n");
      const AnswerReport& r = t.report;
      EXPECT_EQ(r.callers, 3u);
      EXPECT_EQ(r.reportedLines, 1u);
      ASSERT_EQ(r.questions.size(), 2u);
      const QuestionReport& name = r.questions[0];
      EXPECT_EQ(name.question.heading, "Full name");
      EXPECT_EQ(std::tuple(name.answered, name.empty, name.missing, name.distinct), std::tuple(3u, 0u, 0u, 3u));
      ASSERT_EQ(name.top.size(), 3u);
      EXPECT_EQ(name.top[2].text, "Joe Sysop");
      const QuestionReport& city = r.questions[1];
      EXPECT_EQ(std::tuple(city.answered, city.empty, city.missing, city.distinct), std::tuple(2u, 0u, 1u, 2u));
      ASSERT_EQ(city.top.size(), 2u);
      EXPECT_EQ(city.top[0].text, "M\x81nchen");
      EXPECT_TRUE(city.countsExact);
      EXPECT_FALSE(city.numbers);
      EXPECT_EQ(std::tuple(r.time.first, r.time.last, r.time.unit),
                std::tuple("2026-12-20", "2026-12-21", PeriodUnit::Day));
      ASSERT_EQ(r.time.periods.size(), 2u);
      EXPECT_EQ(r.time.periods[0].callers, 2u);
      EXPECT_EQ(r.time.periods[1].callers, 1u);
      EXPECT_EQ(JsonReport(r), Golden("worked_example_report.json"));
      EXPECT_EQ(TextReport(r, {80, true}), Golden("worked_example_report.txt"));
      EXPECT_EQ(HtmlReport(r), Golden("worked_example_report.html"));
    }
  }
}

// A choice counts each option by its key (either case, blanks around it),
// names it by its text, and keeps apart what is no option, an empty answer
// and a line that isn't there.
TEST(AnswerTallyTest, ChoiceAndYesNoCountTheirOptionsByKey) {
  ReportInput input = Input(
      {MakeReportQuestion(1, "Found", ReportKind::Choice, {{"1", "A friend"}, {"2", "A BBS list"}, {"A", "An advert"}}),
       MakeReportQuestion(2, "News", ReportKind::YesNo)});
  const Tallied t =
      Tally(input,
            Entries({"Found", "News"},
                    {{"1", "Y"}, {"a", "y"}, {" A ", "N"}, {"A", "maybe"}, {"7", ""}, {"", nullptr}, {nullptr, "n"}}));
  const QuestionReport& found = t.report.questions[0];
  EXPECT_EQ(std::tuple(found.answered, found.empty, found.missing, found.other), std::tuple(5u, 1u, 1u, 1u));
  ASSERT_EQ(found.options.size(), 3u);
  EXPECT_EQ(std::tuple(found.options[0].text, found.options[0].count), std::tuple("A friend", 1u));
  EXPECT_EQ(found.options[1].count, 0u);
  EXPECT_EQ(std::tuple(found.options[2].text, found.options[2].count), std::tuple("An advert", 3u));
  const QuestionReport& news = t.report.questions[1];
  EXPECT_EQ(std::tuple(news.answered, news.empty, news.missing, news.other), std::tuple(5u, 1u, 1u, 1u));
  ASSERT_EQ(news.options.size(), 2u);
  EXPECT_EQ(std::tuple(news.options[0].text, news.options[0].count), std::tuple("Yes", 2u));
  EXPECT_EQ(std::tuple(news.options[1].text, news.options[1].count), std::tuple("No", 2u));
  // Shares are of the answered: 3 of 5 for the advert.
  const std::string json = JsonReport(t.report);
  EXPECT_NE(json.find("{\"key\": \"A\", \"text\": \"An advert\", \"count\": 3, \"share\": 0.6000}"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"other\": 1"), std::string::npos);
  const std::string text = TextReport(t.report, {80, true});
  EXPECT_NE(text.find("A An advert"), std::string::npos) << text;
  EXPECT_NE(text.find(" 3  60.0%\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(no option)"), std::string::npos) << text;
}

// Case and surrounding blanks are folded; the first spelling met is shown.
TEST(AnswerTallyTest, FreeTextFoldsCaseAndBlanks) {
  const Tallied t =
      Tally(Input({MakeReportQuestion(1, "City", ReportKind::FreeText)}),
            Entries({"City"},
                    {{"  Springfield"}, {"SPRINGFIELD  "}, {"springfield"}, {"Shelbyville"}, {"Spring field"}}));
  const QuestionReport& q = t.report.questions[0];
  EXPECT_EQ(q.distinct, 3u);
  ASSERT_EQ(q.top.size(), 3u);
  EXPECT_EQ(std::tuple(q.top[0].text, q.top[0].count), std::tuple("Springfield", 3u));
  EXPECT_EQ(q.top[1].count, 1u);
}

// Up to the bound every count is exact; one more distinct answer and they
// are Space-Saving estimates. Answers more frequent than the callers over
// the counters are all there, once each, each count at least the true one
// and at most its overcount above; the distinct count is near the truth.
TEST(AnswerTallyTest, FreeTextPastTheBoundGivesStatedEstimates) {
  constexpr std::size_t kHot = 8;
  for (const std::size_t distinct : {kExactAnswers - kHot, kExactAnswers - kHot + 1, 5 * kExactAnswers}) {
    std::string bytes;
    std::vector<std::uint64_t> hot(kHot, 0);
    const std::string head = "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\n";
    for (std::size_t i = 0; i < distinct; ++i) {
      bytes += head + "Name caller " + std::to_string(i) + "\r\n";
      // The frequent ones start halfway, where the counters are taken.
      if (i % 2 == 0 && i >= distinct / 2) {
        const std::size_t h = (i / 2) % kHot;
        bytes += head + "Name Hot " + std::to_string(h) + "\r\n";
        ++hot[h];
      }
    }
    const AnswerReport report = Tally(Input({MakeReportQuestion(1, "Name", ReportKind::FreeText)}), bytes).report;
    const QuestionReport& q = report.questions[0];
    SCOPED_TRACE(distinct);
    const bool exact = distinct + kHot <= kExactAnswers;
    EXPECT_EQ(q.countsExact, exact);
    ASSERT_GE(q.top.size(), kHot);
    std::vector<bool> seen(kHot, false);
    for (std::size_t k = 0; k < kHot; ++k) {
      ASSERT_TRUE(q.top[k].text.starts_with("Hot ")) << k << " " << q.top[k].text;
      const std::size_t h = std::stoul(q.top[k].text.substr(4));
      EXPECT_FALSE(seen[h]) << q.top[k].text << " twice";
      seen[h] = true;
      EXPECT_GE(q.top[k].count, hot[h]);
      EXPECT_LE(q.top[k].count - q.top[k].overcount, hot[h]);
      if (exact) {
        EXPECT_EQ(q.top[k].overcount, 0u);
      }
    }
    // Every other answer came once: its guaranteed part is at most 1.
    for (std::size_t k = kHot; k < q.top.size(); ++k) EXPECT_LE(q.top[k].count - q.top[k].overcount, 1u) << k;
    if (exact) {
      EXPECT_EQ(q.distinct, distinct + kHot);
    } else {
      EXPECT_NEAR(static_cast<double>(q.distinct), static_cast<double>(distinct + kHot),
                  0.05 * static_cast<double>(distinct + kHot));
    }
    EXPECT_EQ(TextReport(report, {80, true}).find("Space-Saving estimates") != std::string::npos, !exact);
  }
}

TEST(AnswerTallyTest, ReadsNumbersAsCallersTypeThem) {
  const std::vector<std::pair<const char*, std::optional<double>>> cases = {{"42", 42},
                                                                            {" 42 ", 42},
                                                                            {"-3", -3},
                                                                            {"+7", 7},
                                                                            {"1.5", 1.5},
                                                                            {"0.25", 0.25},
                                                                            {"", std::nullopt},
                                                                            {"1.", std::nullopt},
                                                                            {".5", std::nullopt},
                                                                            {"1e3", std::nullopt},
                                                                            {"12a", std::nullopt},
                                                                            {"1,5", std::nullopt},
                                                                            {"-", std::nullopt},
                                                                            {"nan", std::nullopt},
                                                                            {"inf", std::nullopt},
                                                                            {"0x10", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadAnswerNumber(text), value) << text;
}

// All-number answers: exact minimum, median (the middle two's mean for an
// even count) and maximum, one bar per whole number over a short range;
// one answer that is no number ends it.
TEST(AnswerTallyTest, NumbersGiveMedianAndHistogram) {
  struct Case {
    std::vector<const char*> answers;
    std::optional<std::tuple<double, double, double>> summary;
    std::size_t bins;
  };
  const std::vector<Case> cases = {
      {{"3", "1", "2"}, std::tuple(1.0, 2.0, 3.0), 3},
      {{"4", "1", "2", "10"}, std::tuple(1.0, 3.0, 10.0), 10},
      {{"18", "25", "33", "47", "62", "71"}, std::tuple(18.0, 40.0, 71.0), 7},
      {{"1.5", "2.5"}, std::tuple(1.5, 2.0, 2.5), 11},
      {{"3", "three"}, std::nullopt, 0},
      // Whole numbers past a double's unit step: one bar, no endless loop.
      {{"100000000000000000", "100000000000000001"}, std::tuple(1e17, 1e17, 1e17), 1},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<const char*>> rows;
    for (const char* a : c.answers) rows.push_back({a});
    const QuestionReport q =
        Tally(Input({MakeReportQuestion(1, "Age", ReportKind::FreeText)}), Entries({"Age"}, rows)).report.questions[0];
    SCOPED_TRACE(c.answers.front());
    ASSERT_EQ(q.numbers.has_value(), c.summary.has_value());
    if (!q.numbers) continue;
    EXPECT_EQ(std::tuple(q.numbers->min, q.numbers->median, q.numbers->max), *c.summary);
    EXPECT_TRUE(q.numbers->exact);
    EXPECT_EQ(q.numbers->histogram.size(), c.bins);
    std::uint64_t total = 0;
    for (const HistogramBin& b : q.numbers->histogram) total += b.count;
    EXPECT_EQ(total, c.answers.size());
  }
}

// Past the bound of distinct values the median is within the stated error
// of the true one, and the minimum and maximum stay exact.
TEST(AnswerTallyTest, ManyDistinctNumbersGiveAMedianWithinItsError) {
  std::string bytes;
  const int n = 3 * static_cast<int>(kExactNumbers) + 1;
  for (int i = 0; i < n; ++i) {
    // A spread-out order, values 0.5 to n - 0.5 in steps of one.
    const int v = static_cast<int>((static_cast<long long>(i) * 7919) % n);
    bytes += "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\nX " + std::to_string(v) + ".5\r\n";
  }
  const QuestionReport q = Tally(Input({MakeReportQuestion(1, "X", ReportKind::FreeText)}), bytes).report.questions[0];
  ASSERT_TRUE(q.numbers);
  EXPECT_FALSE(q.numbers->exact);
  EXPECT_EQ(q.numbers->min, 0.5);
  EXPECT_EQ(q.numbers->max, n - 0.5);
  EXPECT_GT(q.numbers->medianError, 0);
  EXPECT_LE(std::fabs(q.numbers->median - ((n - 1) / 2.0 + 0.5)), q.numbers->medianError);  // the middle one of n

  // Far from 0, and one value far from the others once binned: the bins
  // widen, the extremes stay exact.
  std::string far, largest;
  for (int i = 0; i < n; ++i) {
    largest = std::to_string(1000000 + i) + std::string(24, '0');
    far += "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\nX " + largest + "\r\n";
  }
  const std::string smallest = "-9" + std::string(38, '9');
  far += "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\nX " + smallest + "\r\n";
  const QuestionReport f = Tally(Input({MakeReportQuestion(1, "X", ReportKind::FreeText)}), far).report.questions[0];
  ASSERT_TRUE(f.numbers);
  EXPECT_FALSE(f.numbers->exact);
  EXPECT_EQ(f.numbers->max, *ReadAnswerNumber(largest));
  EXPECT_EQ(f.numbers->min, *ReadAnswerNumber(smallest));
  EXPECT_LE(f.numbers->min, f.numbers->median);
  EXPECT_LE(f.numbers->median, f.numbers->max);
  EXPECT_EQ(f.answered, static_cast<std::uint64_t>(n) + 1);
}

// Many free-text questions share the counters: each counts fewer answers
// exactly, never under the floor, and the report says how many.
TEST(AnswerTallyTest, ManyQuestionsShareTheExactBound) {
  EXPECT_EQ(ExactAnswersFor(1), kExactAnswers);
  EXPECT_EQ(ExactAnswersFor(20), kExactAnswers);
  EXPECT_EQ(ExactAnswersFor(50), kAnswerCounters / 50);
  EXPECT_EQ(ExactAnswersFor(100), kFewestExactAnswers);
  std::vector<ReportQuestion> questions;
  for (int i = 1; i <= 50; ++i)
    questions.push_back(MakeReportQuestion(i, std::string("Q") + std::to_string(i), ReportKind::FreeText));
  std::string bytes;
  for (std::size_t c = 0; c <= kAnswerCounters / 50; ++c)
    bytes += "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\nQ7 " + std::to_string(c) + "x\r\n";
  const AnswerReport r = Tally(Input(questions), bytes).report;
  EXPECT_EQ(r.exactAnswers, kAnswerCounters / 50);
  EXPECT_FALSE(r.questions[6].countsExact);
  EXPECT_TRUE(r.questions[5].countsExact);
  EXPECT_NE(JsonReport(r).find("\"exactAnswers\": 800,"), std::string::npos);
  EXPECT_NE(TextReport(r, {80, true}).find("(over 800); counts are Space-Saving estimates"), std::string::npos);
}

// The unit fits the span, periods run from the first to the last with the
// empty ones in between, weeks from Monday; bad dates are counted apart.
TEST(AnswerTallyTest, CallersPerPeriod) {
  struct Case {
    std::vector<const char*> dates;
    PeriodUnit unit;
    std::vector<std::pair<std::string, std::uint64_t>> periods;
  };
  const std::vector<Case> cases = {
      {{"12-30-26", "01-01-27", "01-01-27"},
       PeriodUnit::Day,
       {{"2026-12-30", 1}, {"2026-12-31", 0}, {"2027-01-01", 2}}},
      {{"01-01-27", "01-04-27", "02-14-27"},
       PeriodUnit::Week,
       {{"week of 2026-12-28", 1},
        {"week of 2027-01-04", 1},
        {"week of 2027-01-11", 0},
        {"week of 2027-01-18", 0},
        {"week of 2027-01-25", 0},
        {"week of 2027-02-01", 0},
        {"week of 2027-02-08", 1}}},
      {{"11-30-26", "14-Feb-27", "07-01-27"},
       PeriodUnit::Month,
       {{"2026-11", 1},
        {"2026-12", 0},
        {"2027-01", 0},
        {"2027-02", 1},
        {"2027-03", 0},
        {"2027-04", 0},
        {"2027-05", 0},
        {"2027-06", 0},
        {"2027-07", 1}}},
      {{"06-01-95", "01-01-05"}, PeriodUnit::Year, {}},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (const char* d : c.dates) bytes += std::string("*** C completed questionnaire at 10:00 on ") + d + " ***\r\n";
    bytes += "*** D completed questionnaire at 10:00 on someday ***\r\n";
    const TimeReport time = Tally(Input({}), bytes).report.time;
    SCOPED_TRACE(c.dates.front());
    EXPECT_EQ(time.unit, c.unit);
    EXPECT_EQ(time.undated, 1u);
    if (c.unit == PeriodUnit::Year) {
      EXPECT_EQ(time.periods.size(), 11u);
      EXPECT_EQ(time.periods.front().label, "1995");
      continue;
    }
    std::vector<std::pair<std::string, std::uint64_t>> got;
    for (const PeriodCount& p : time.periods) got.emplace_back(p.label, p.callers);
    EXPECT_EQ(got, c.periods);
  }
}

// Callers' answers can hold anything: markup, quotes, control bytes, bytes
// that aren't UTF-8, and lines as long as the reader takes (longer ones are
// reported and skipped). The page shows them as text, the JSON as strings,
// the terminal without a control byte.
TEST(AnswerTallyTest, HostileAnswersAreInertInEveryForm) {
  const std::string longAnswer(4000, 'x');
  const std::vector<std::string> hostile = {"<script>alert(1)</script>",
                                            "\"><svg onload=alert(1)>",
                                            "'; </style><b>",
                                            std::string("bell\x07"
                                                        "esc\x1b[2Jnul") +
                                                '\0' + "cr\rend",
                                            "\xC3\x28 \xFF\xFE invalid",
                                            longAnswer,
                                            "&amp; &lt;"};
  std::string bytes;
  for (const std::string& a : hostile)
    bytes += "*** C<i> completed questionnaire at 10:00 on 01-02-27 ***\r\nName " + a + "\r\n";
  bytes += "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\nName " + std::string(5000, 'y') + "\r\n";
  ReportInput input = Input({MakeReportQuestion(1, "Name", ReportKind::FreeText),
                             MakeReportQuestion(2, "Pick", ReportKind::Choice, {{"1", "<i>one</i>"}})});
  input.name = "<b>NAME";
  const Tallied t = Tally(input, bytes);
  EXPECT_NE(t.reports.find("is longer than 4096 bytes; skipped"), std::string::npos) << t.reports;
  EXPECT_EQ(t.report.questions[0].answered, hostile.size());

  const std::string html = HtmlReport(t.report);
  for (const char* markup : {"<script", "<svg onload", "</style><b>", "<i>", "<b>"})
    EXPECT_EQ(html.find(markup), std::string::npos) << markup;
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&quot;&gt;&lt;svg onload=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("&amp;amp; &amp;lt;"), std::string::npos);
  // Shown by as much as is compared.
  EXPECT_NE(html.find(longAnswer.substr(0, kComparedBytes) + "<"), std::string::npos);
  EXPECT_NE(html.find("script-src 'none'"), std::string::npos);
  // Byte for byte: valid UTF-8 and no control byte but the line ends.
  const auto validUtf8WithoutControls = [](const std::string& s, bool lineEnds) {
    for (std::size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b < 0x80) {
        if ((b < 32 && !(lineEnds && b == '\n')) || b == 127) return false;
        ++i;
        continue;
      }
      const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
      if (n == 0 || i + n > s.size()) return false;
      for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
      i += n;
    }
    return true;
  };
  EXPECT_TRUE(validUtf8WithoutControls(html, true));
  const std::string json = JsonReport(t.report);
  EXPECT_TRUE(validUtf8WithoutControls(json, true));
  EXPECT_NE(json.find("\\\"><svg onload=alert(1)>"), std::string::npos);
  EXPECT_NE(json.find("bell\\u0007esc\\u001b[2Jnul\\u0000cr\\u000dend"), std::string::npos) << json;
  for (const bool utf8 : {true, false}) {
    const std::string text = TextReport(t.report, {80, utf8});
    EXPECT_TRUE(validUtf8WithoutControls(text, true)) << utf8;
    if (!utf8) {
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }));
    }
  }
}

// Each line of the text report fits the width it is given, in code points
// (each is one column); ASCII bars are '#'.
TEST(AnswerTallyTest, TextReportFitsTheWidth) {
  const std::string longCity(200, 'c');
  std::string many;  // past the exact bound: the counts carry their overcount
  for (std::size_t i = 0; i <= kExactAnswers + 100; ++i)
    many += "*** C completed questionnaire at 10:00 on 01-02-27 ***\r\n                City " +
            std::to_string(i % (kExactAnswers + 50)) + " town\r\n";
  const Tallied t = Tally(WorkedExample(true), Golden("worked_example.ASW") + "*** " + std::string(90, 'u') +
                                                   " completed questionnaire at 10:00 on 01-02-27 ***\r\n"
                                                   "           Full name " +
                                                   longCity + "\r\n" + many);
  ASSERT_FALSE(t.report.questions[1].countsExact);
  for (const int width : {20, 40, 80, 132}) {
    for (const bool utf8 : {true, false}) {
      const std::string text = TextReport(t.report, {width, utf8});
      std::size_t column = 0, widest = 0;
      for (const char c : text) {
        if (c == '\n')
          column = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
          widest = std::max(widest, ++column);
      }
      EXPECT_LE(widest, static_cast<std::size_t>(std::max(width, 40))) << width << utf8 << "\n" << text;
      EXPECT_EQ(text.find('#') != std::string::npos, !utf8) << width;
    }
  }
}

}  // namespace
