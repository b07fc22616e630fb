#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/report_formats.h"
#include "text/cp437.h"

namespace {

// One row of a chart: a label, a count and, when the chart has a whole,
// the share of it.
struct Row {
  std::string label;  // cp437
  std::uint64_t count = 0;
  std::string note;  // after the count, e.g. "(at most 3 over)"
};

class TextWriter {
 public:
  explicit TextWriter(const TextReportOptions& options) : width_(std::max(options.width, 40)), utf8_(options.utf8) {}

  // Text from the file, shown in the output's character set: cp437 glyphs
  // in UTF-8 (or "?" in ASCII), a control byte as a blank.
  std::string Shown(std::string_view text) const {
    std::string out;
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 32 || b == 127)
        out.push_back(' ');
      else if (b < 127)
        out.push_back(ch);
      else if (utf8_)
        AppendUtf8(out, Cp437ToUnicode(b));
      else
        out.push_back('?');
    }
    return out;
  }

  // Shown text in at most cells columns (each cp437 byte is one), padded
  // with blanks when pad is set.
  std::string Fitted(std::string_view text, std::size_t cells, bool pad) const {
    std::string out;
    if (text.size() > cells) {
      const std::size_t keep = cells >= 1 ? cells - 1 : 0;
      out = Shown(text.substr(0, keep)) + (utf8_ ? "\u2026" : ".");
    } else {
      out = Shown(text);
      if (pad) out.append(cells - text.size(), ' ');
    }
    return out;
  }

  // Words of text wrapped to the width after indent blanks.
  void Paragraph(std::string_view text, std::size_t indent = 0) {
    const std::size_t room = static_cast<std::size_t>(width_) - indent;
    while (!text.empty()) {
      std::size_t cut = text.size();
      if (cut > room) {
        cut = text.rfind(' ', room);
        if (cut == std::string_view::npos || cut == 0) cut = room;
      }
      out_.append(indent, ' ');
      out_ += Shown(text.substr(0, cut));
      out_ += '\n';
      text.remove_prefix(cut);
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
  }

  void Blank() { out_ += '\n'; }

  // A chart: one bar per row, scaled to the largest count; the share is of
  // whole when it isn't 0.
  void Chart(const std::vector<Row>& rows, std::uint64_t whole) {
    if (rows.empty()) return;
    std::uint64_t most = 0;
    std::size_t labelWidth = 1, countWidth = 1, noteWidth = 0;
    for (const Row& r : rows) {
      most = std::max(most, r.count);
      labelWidth = std::max(labelWidth, r.label.size());
      countWidth = std::max(countWidth, std::to_string(r.count).size());
      noteWidth = std::max(noteWidth, r.note.size());
    }
    const std::size_t shareWidth = whole != 0 ? 7 : 0;  // " 100.0%"
    const auto w = static_cast<std::size_t>(width_);
    // The notes (an estimate's overcount) go where there is room for them
    // beside a label and a bar of 8 columns each.
    const bool notes = noteWidth != 0 && w >= 4 + 2 + countWidth + shareWidth + noteWidth + 1 + 16;
    if (!notes) noteWidth = 0;
    const std::size_t fixed = 4 + 2 + countWidth + shareWidth + (noteWidth ? noteWidth + 1 : 0);
    // The bar gets at least a quarter of the width, the label what is left.
    const std::size_t minBar = std::max<std::size_t>(8, w / 4);
    labelWidth = std::min(labelWidth, w > fixed + minBar ? w - fixed - minBar : 8);
    labelWidth = std::max<std::size_t>(labelWidth, 4);
    const std::size_t barWidth = w > fixed + labelWidth ? w - fixed - labelWidth : 4;
    for (const Row& r : rows) {
      out_ += "  ";
      out_ += Fitted(r.label, labelWidth, true);
      out_ += "  ";
      out_ += Bar(r.count, most, barWidth);
      char number[64];
      std::snprintf(number, sizeof number, " %*llu", static_cast<int>(countWidth),
                    static_cast<unsigned long long>(r.count));
      out_ += number;
      if (whole != 0) {
        std::snprintf(number, sizeof number, " %5.1f%%",
                      100.0 * static_cast<double>(r.count) / static_cast<double>(whole));
        out_ += number;
      }
      if (notes && !r.note.empty()) out_ += " " + r.note;
      out_ += '\n';
    }
  }

  std::string& out() { return out_; }

 private:
  // count of most in cells columns, padded to all of them: whole blocks
  // and an eighth block for the rest in UTF-8, '#' in ASCII. A count above
  // 0 always shows something.
  std::string Bar(std::uint64_t count, std::uint64_t most, std::size_t cells) const {
    static constexpr const char* kEighths[] = {"",       "\u258F", "\u258E", "\u258D",
                                               "\u258C", "\u258B", "\u258A", "\u2589"};
    const std::size_t steps = utf8_ ? 8 : 1;
    std::size_t units =
        most == 0 ? 0
                  : static_cast<std::size_t>(std::llround(
                        static_cast<double>(count) * static_cast<double>(cells * steps) / static_cast<double>(most)));
    if (count > 0 && units == 0) units = 1;
    std::string bar;
    const std::size_t whole = units / steps;
    for (std::size_t i = 0; i < whole; ++i) bar += utf8_ ? "\u2588" : "#";
    std::size_t used = whole;
    if (utf8_ && units % steps != 0) {
      bar += kEighths[units % steps];
      ++used;
    }
    bar.append(cells - std::min(cells, used), ' ');
    return bar;
  }

  int width_;
  bool utf8_;
  std::string out_;
};

std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const char* ReportKindName(ReportKind kind) {
  switch (kind) {
    case ReportKind::FreeText:
      return "free text";
    case ReportKind::Choice:
      return "choice";
    case ReportKind::YesNo:
      return "yes/no";
  }
  return "";
}

std::string PeriodText(const TimeReport& time) {
  if (time.first.empty()) return "no dates";
  if (time.first == time.last) return time.first;
  return time.first + " to " + time.last;
}

std::string PeriodHeading(PeriodUnit unit) {
  switch (unit) {
    case PeriodUnit::Day:
      return "Callers per day";
    case PeriodUnit::Week:
      return "Callers per week";
    case PeriodUnit::Month:
      return "Callers per month";
    case PeriodUnit::Year:
      return "Callers per year";
  }
  return {};
}

std::string TextReport(const AnswerReport& report, const TextReportOptions& options) {
  TextWriter w(options);
  w.Paragraph(report.name + ": " + Count(report.callers, "caller", "callers") + ", " + PeriodText(report.time));
  if (!report.headline.empty()) w.Paragraph(report.headline);
  if (report.time.undated != 0)
    w.Paragraph(Count(report.time.undated, "entry has", "entries have") + " a date that reads as none.");
  if (report.reportedLines != 0)
    w.Paragraph(Count(report.reportedLines, "line was", "lines were") + " reported and skipped.");
  if (!report.time.periods.empty()) {
    w.Blank();
    w.Paragraph(PeriodHeading(report.time.unit));
    std::vector<Row> rows;
    for (const PeriodCount& p : report.time.periods) rows.push_back({p.label, p.callers, {}});
    w.Chart(rows, 0);
  }
  for (std::size_t i = 0; i < report.questions.size(); ++i) {
    const QuestionReport& q = report.questions[i];
    w.Blank();
    w.Paragraph(std::to_string(i + 1) + ". " + q.question.heading + " (" + ReportKindName(q.question.kind) +
                "): " + q.question.text);
    w.Paragraph("answered " + std::to_string(q.answered) + ", empty " + std::to_string(q.empty) +
                    ", not asked or left out " + std::to_string(q.missing),
                2);
    if (q.question.kind != ReportKind::FreeText) {
      std::vector<Row> rows;
      for (const OptionCount& o : q.options) rows.push_back({o.key + " " + o.text, o.count, {}});
      if (q.other != 0) rows.push_back({"(no option)", q.other, {}});
      w.Chart(rows, q.answered);
      continue;
    }
    if (q.answered == 0) continue;
    if (q.numbers) {
      const NumberSummary& n = *q.numbers;
      std::string line = "numbers: min " + FormatReportNumber(n.min) + ", median " + (n.exact ? "" : "about ") +
                         FormatReportNumber(n.median) + ", max " + FormatReportNumber(n.max);
      if (!n.exact) line += " (median within " + FormatReportNumber(n.medianError) + ", bin counts estimated)";
      w.Paragraph(line, 2);
      std::vector<Row> rows;
      for (const HistogramBin& b : n.histogram) rows.push_back({b.label, b.count, {}});
      w.Chart(rows, q.answered);
      continue;
    }
    w.Paragraph(std::string(q.countsExact ? "" : "about ") + Count(q.distinct, "distinct answer", "distinct answers") +
                    (q.countsExact ? ""
                                   : " (over " + std::to_string(report.exactAnswers) +
                                         "); counts are Space-Saving estimates, each at most the amount shown over") +
                    "; the most frequent:",
                2);
    std::vector<Row> rows;
    for (const TopAnswer& t : q.top)
      rows.push_back({t.text, t.count, t.overcount ? "(at most " + std::to_string(t.overcount) + " over)" : ""});
    w.Chart(rows, q.answered);
  }
  return std::move(w.out());
}
