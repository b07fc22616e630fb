// Any bytes as an answer file for the report, over free-text, choice and
// yes/no questions. Every form must come out whole whatever the file
// holds: valid UTF-8 with no control byte but the line ends; the page with
// no markup but its own (no text of the file opens a tag); the same report
// whether the bytes arrive at once or in pieces (the first input byte
// chooses the piece size); and the counts add up.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "questionnaire/answer_file.h"
#include "report/answer_tally.h"
#include "report/report_formats.h"
#include "report/report_input.h"

#include "support/report_question.h"

namespace {

// Aborting instead of returning an error lets libFuzzer treat the input as a crash and keep it.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_report: %s\n", what.c_str());
  std::abort();
}

// Questions are numbered from the list's size before each push, so the four get 1 to 4 in the
// order they are added here.
ReportInput Input() {
  ReportInput input;
  input.name = "FUZZ";
  const auto question = [&input](const char* label, ReportKind kind, std::vector<ReportOption> options) {
    input.questions.push_back(
        MakeReportQuestion(static_cast<int>(input.questions.size()) + 1, label, kind, std::move(options)));
  };
  question("Name", ReportKind::FreeText, {});
  question("Age", ReportKind::FreeText, {});
  // The label "<A>" looks like a tag on purpose: CheckMarkup has no such entry, so the page passes
  // only if the label is escaped.
  question("Pick", ReportKind::Choice, {{"1", "One"}, {"2", "Two"}, {"A", "<A>"}});
  question("News", ReportKind::YesNo, {});
  return input;
}

struct Forms {
  std::string text, ascii, html, json, reports;
  AnswerReport report;
};

// Runs one input through reader, tally and all four forms. The piece size must be at least 1, or
// the loop would not advance; one larger than the input gives a single Feed, and an empty input
// goes straight to Finish.
Forms Report(std::string_view input, std::size_t piece) {
  AnswerTally tally(Input());
  AnswerCsv reader(tally.Columns(), "F.ASW");
  // Must come before the first Feed: entries then go to the tally and the CSV rows stay empty,
  // which is checked after Finish.
  reader.SendEntriesTo(&tally);
  Forms forms;
  std::string rows;
  for (std::size_t at = 0; at < input.size(); at += piece) reader.Feed(input.substr(at, piece), rows, forms.reports);
  reader.Finish(rows, forms.reports);
  if (!rows.empty()) Fail("CSV rows beside the sink");
  // Read after Finish, which can still add to the reports.
  forms.report = tally.Report(reader.reportCount());
  // This number grows with the piece size, so the text forms of two runs may rightly differ; the
  // caller compares only the page, the JSON and the reports.
  forms.text = TextReport(forms.report, {40 + static_cast<int>(piece), true});
  forms.ascii = TextReport(forms.report, {40 + static_cast<int>(piece), false});
  forms.html = HtmlReport(forms.report);
  forms.json = JsonReport(forms.report);
  return forms;
}

void CheckText(std::string_view text, const char* what) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 32 && b != '\n') || b == 127) Fail(std::string(what) + ": a control byte");
    // The lead byte gives the sequence length: 0xE2 >> 4 is 14, so 3 bytes. A continuation byte
    // such as 0x82 in lead position matches no case and gives 0.
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Refusing 0 also keeps the loop from standing still, and the length test keeps the reads
    // below inside the text.
    if (n == 0 || i + n > text.size()) Fail(std::string(what) + ": not UTF-8");
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) Fail(std::string(what) + ": not UTF-8");
    i += n;
  }
}

// Every "<" of the page opens one of the page's own tags.
void CheckMarkup(std::string_view html) {
  // Entries are prefixes, matched with case. Those ending in a space are tags with attributes; "<p
  // " and "<p>" are separate so that "<pre>" doesn't pass.
  static constexpr std::string_view kTags[] = {"<!DOCTYPE html>",
                                               "<html",
                                               "</html>",
                                               "<head>",
                                               "</head>",
                                               "<meta ",
                                               "<title>",
                                               "</title>",
                                               "<style>",
                                               "</style>",
                                               "<body>",
                                               "</body>",
                                               "<header>",
                                               "</header>",
                                               "<h1>",
                                               "</h1>",
                                               "<h2>",
                                               "</h2>",
                                               "<p ",
                                               "<p>",
                                               "</p>",
                                               "<section ",
                                               "</section>",
                                               "<span ",
                                               "</span>",
                                               "<div ",
                                               "</div>",
                                               "<svg ",
                                               "</svg>",
                                               "<rect "};
  // The search resumes one byte further on, so a "<" inside a tag is checked too.
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    bool known = false;
    for (const std::string_view tag : kTags) known = known || html.substr(at).starts_with(tag);
    if (!known) Fail("markup the page doesn't write: " + std::string(html.substr(at, 20)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Gives 1 to 64, never 0: a first byte of 130 leaves 2 and gives pieces of 3 bytes.
  const std::size_t piece = data[0] % 64 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // One more than the size, so the step isn't 0 even when the input is empty.
  const Forms whole = Report(input, input.size() + 1);
  const Forms pieces = Report(input, piece);
  if (whole.json != pieces.json || whole.html != pieces.html || whole.reports != pieces.reports)
    Fail("pieces give another report");
  CheckText(whole.html, "page");
  CheckText(whole.json, "JSON");
  // The run in pieces is used here because its layout number stays within 41 to 104, while the
  // whole run's grows with the input.
  CheckText(pieces.text, "text");
  CheckText(pieces.ascii, "ASCII text");
  for (const char c : pieces.ascii)
    if (static_cast<unsigned char>(c) >= 0x80) Fail("ASCII text: a byte above 127");
  CheckMarkup(whole.html);
  for (const QuestionReport& q : whole.report.questions) {
    // Each caller must fall under exactly one of the three counts for every question.
    if (q.answered + q.empty + q.missing != whole.report.callers) Fail(q.question.heading + ": callers don't add up");
    // Starting from the answers outside the listed options makes the sum cover all: counts of 1, 2
    // and 0 with 1 other must equal 4 answered. Free text has no options and is exempt.
    std::uint64_t options = q.other;
    for (const OptionCount& o : q.options) options += o.count;
    if (q.question.kind != ReportKind::FreeText && options != q.answered) Fail(q.question.heading + ": options");
    if (q.numbers) {
      std::uint64_t binned = 0;
      for (const HistogramBin& b : q.numbers->histogram) binned += b.count;
      if (binned != q.answered) Fail(q.question.heading + ": the histogram misses answers");
      // Negating the whole condition makes a NaN fail as well, since comparisons with it are
      // false.
      if (!(q.numbers->min <= q.numbers->median && q.numbers->median <= q.numbers->max)) Fail("median outside");
    }
  }
  // Callers without a date belong to no period, so they start the sum.
  std::uint64_t dated = whole.report.time.undated;
  for (const PeriodCount& p : whole.report.time.periods) dated += p.callers;
  if (dated != whole.report.callers) Fail("periods don't add up");
  return 0;
}
