#pragma once
// Core layer (report/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/, report/).
// The answer report's tallies, kept while the answer files stream by, and
// the report they give at the end.
//
// Memory stays flat however many callers there are:
// - choice and yes/no questions count each option exactly;
// - free text counts each distinct answer (case of ASCII letters and
//   surrounding blanks folded) exactly up to ExactAnswersFor distinct
//   answers per question (kExactAnswers while there are at most 20 free-text
//   questions, fewer beyond, so that all of them together keep at most
//   kAnswerCounters); past that the counts are Space-Saving estimates
//   (Metwally, Agrawal and El Abbadi) over as many counters, each with its
//   largest possible overcount, and the number of distinct answers is a
//   HyperLogLog estimate (16384 registers, about 0.8% standard error;
//   linear counting over the same registers while that gives under five
//   times their number);
// - answers that are all numbers keep a count per distinct value up to
//   kExactNumbers values, so the minimum, median and maximum are exact; past
//   that the values fall into bins of a width that doubles as needed, and
//   the median is given to within half a bin (the minimum and maximum stay
//   exact);
// - callers are counted per day of their completion line.
// Answers are compared, and shown, by their first kComparedBytes bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/answer_file.h"
#include "report/report_input.h"

inline constexpr std::size_t kExactAnswers = 2000;
inline constexpr std::size_t kAnswerCounters = 40000;  // over all free-text questions
inline constexpr std::size_t kFewestExactAnswers = 500;
inline constexpr std::size_t kExactNumbers = 4096;
inline constexpr std::size_t kComparedBytes = 255;  // the longest answer a board asks for
inline constexpr std::size_t kTopAnswers = 10;

struct OptionCount {
  std::string key, text;
  std::uint64_t count = 0;
};

struct TopAnswer {
  std::string text;  // the first spelling met, blanks around it removed (cp437)
  std::uint64_t count = 0;
  std::uint64_t overcount = 0;  // how much count may exceed the true one (0: exact)
};

struct HistogramBin {
  double from = 0, to = 0;  // [from, to); the last bin holds to as well
  std::uint64_t count = 0;
  std::string label;  // "18", or "10-19"
};

struct NumberSummary {
  double min = 0, median = 0, max = 0;
  bool exact = true;       // false: the median and the bins are from binned values
  double medianError = 0;  // the median is within this of the true one
  std::vector<HistogramBin> histogram;
  bool binsExact = true;  // each bin's count is exact
};

struct QuestionReport {
  ReportQuestion question;
  std::uint64_t answered = 0;  // a non-blank answer
  std::uint64_t empty = 0;     // the line was there, the answer blank
  std::uint64_t missing = 0;   // no line: the condition wasn't met, or it was left out
  // Choice and yes/no.
  std::vector<OptionCount> options;
  std::uint64_t other = 0;  // answers that are no option's key
  // Free text.
  std::vector<TopAnswer> top;  // most frequent first, at most kTopAnswers
  std::uint64_t distinct = 0;
  bool countsExact = true;               // false: top's counts are estimates, distinct too
  std::optional<NumberSummary> numbers;  // every answer was a number
};

enum class PeriodUnit { Day, Week, Month, Year };

struct PeriodCount {
  std::string start;  // YYYY-MM-DD of the period's first day
  std::string label;  // "2026-12-20", "week of 2026-12-14", "2026-12", "2026"
  std::uint64_t callers = 0;
};

struct TimeReport {
  std::string first, last;  // YYYY-MM-DD; empty when no date could be read
  PeriodUnit unit = PeriodUnit::Day;
  std::vector<PeriodCount> periods;
  std::uint64_t undated = 0;  // entries whose date reads as no date
};

struct AnswerReport {
  std::string name, headline;
  std::size_t exactAnswers = kExactAnswers;  // free text is counted exactly up to this many answers
  std::uint64_t callers = 0;
  std::uint64_t reportedLines = 0;  // bad lines, reported and skipped
  std::vector<QuestionReport> questions;
  TimeReport time;
};

// A number as a caller types one: an optional sign, digits, and a decimal
// point with digits; blanks around it allowed.
std::optional<double> ReadAnswerNumber(std::string_view answer);

// How many distinct answers each of that many free-text questions counts
// exactly: kExactAnswers, or an even share of kAnswerCounters, but at least
// kFewestExactAnswers.
std::size_t ExactAnswersFor(std::size_t freeTextQuestions);

// The period unit that fits a span of days: days up to a month, weeks up to
// half a year, months up to eight years, years beyond.
PeriodUnit UnitForSpan(std::int64_t days);

class AnswerTally : public AnswerEntrySink {
 public:
  explicit AnswerTally(ReportInput input);
  ~AnswerTally() override;

  // The columns for the answer-file reader, one per question, in order.
  std::vector<AnswerColumn> Columns() const;

  void Entry(const AnswerEntry& entry) override;

  AnswerReport Report(std::uint64_t reportedLines) const;

  class FreeText;
  class Numbers;

 private:
  struct Question;
  ReportInput input_;
  std::vector<std::unique_ptr<Question>> questions_;
  std::uint64_t callers_ = 0;
  std::map<std::int64_t, std::uint64_t> days_;  // callers per day number
  std::uint64_t undated_ = 0;
  std::size_t exactAnswers_ = kExactAnswers;
  std::string lastDate_;
  std::optional<std::int64_t> lastDay_;
};

// A number as the reports write it: whole numbers without a point, others
// with up to six significant digits.
std::string FormatReportNumber(double value);
