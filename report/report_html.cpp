/*
 * Turns a finished AnswerReport into one string holding a whole web page. HtmlReport appends the
 * head, the callers-per-period chart and a section per question to one buffer in page order.
 * Periods, options, histogram bins and top answers are first reduced to a list of Bar, so
 * AppendChart alone draws them all. Report texts stay in code page 437 until AppendEscaped writes
 * them, and must pass through it exactly once: without it markup and raw bytes get into the page,
 * and a second pass would escape the references themselves.
 */
#include <algorithm>
#include <cstdio>

#include "report/report_formats.h"
#include "text/cp437.h"

namespace {

// Text from the file as HTML text or attribute value: cp437 glyphs in
// UTF-8, a control byte as a blank, and the five characters that HTML
// reads as markup as references. Every byte maps to one glyph, so bytes
// that aren't UTF-8 can't make the page's UTF-8 invalid.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char ch : text) {
    // char may be signed, which would make bytes from 128 up negative and send them into the
    // control-byte branch below.
    const auto b = static_cast<unsigned char>(ch);
    // A markup character uses continue to go on to the next byte. With break it would leave only
    // the switch, and the code below would write the raw character as well.
    switch (ch) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&#39;";
        continue;
      default:
        break;
    }
    if (b < 32 || b == 127)
      out.push_back(' ');
    else if (b < 127)
      out.push_back(ch);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

// A percentage with one decimal: 1 of 3 gives 33.3%. A whole of zero gives an empty string instead
// of a division by zero.
std::string Share(std::uint64_t count, std::uint64_t whole) {
  if (whole == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(count) / static_cast<double>(whole));
  return text;
}

// One chart row before drawing. Label and note are held unescaped, since AppendChart escapes both.
struct Bar {
  std::string label;  // cp437
  std::uint64_t count = 0;
  std::string note;  // plain ASCII
};

// A chart: one row per bar, the label, the bar as an inline SVG scaled to
// the largest count, and the value with its share of whole.
void AppendChart(std::string& out, const std::vector<Bar>& bars, std::uint64_t whole, std::string_view title) {
  if (bars.empty()) return;
  std::uint64_t most = 0;
  for (const Bar& b : bars) most = std::max(most, b.count);
  out += "<div class=\"chart\" role=\"table\" aria-label=\"";
  AppendEscaped(out, title);
  out += "\">\n";
  for (const Bar& b : bars) {
    // The largest count gets 100 units, the width of the viewBox below, and the rest are in
    // proportion: 40 and 10 give 100 and 25. If all counts are zero, the test avoids dividing by
    // zero.
    const double length = most == 0 ? 0 : 100.0 * static_cast<double>(b.count) / static_cast<double>(most);
    char rect[160];
    // With preserveAspectRatio none, the 100 units stretch over the track whatever its width on
    // screen. A count above zero gets at least 0.5 units, so 1 beside 1000, which works out at
    // 0.1, can still be seen. The width never passes 100.00, so the text fits in rect.
    std::snprintf(rect, sizeof rect,
                  "<svg viewBox=\"0 0 100 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\">"
                  "<rect x=\"0\" y=\"0\" width=\"%.2f\" height=\"10\"/></svg>",
                  b.count > 0 ? std::max(length, 0.5) : 0.0);
    out += "<div class=\"bar\" role=\"row\"><span class=\"label\" role=\"cell\">";
    AppendEscaped(out, b.label);
    out += "</span><span class=\"track\">";
    out += rect;
    out += "</span><span class=\"value\" role=\"cell\">";
    out += std::to_string(b.count);
    if (whole != 0) out += " <span class=\"share\">" + Share(b.count, whole) + "</span>";
    if (!b.note.empty()) out += " <span class=\"note\">" + Escaped(b.note) + "</span>";
    out += "</span></div>\n";
  }
  out += "</div>\n";
}

// The selectors depend on the class names written by AppendChart and HtmlReport. Because .bar has
// display: contents, the cells of all rows sit directly in the chart's grid and line up in its
// three columns; on a narrow screen the label takes a line of its own. The SVG sets no colour, so
// the bars' fill comes from here.
constexpr const char* kStyle = R"(
:root { color-scheme: light; --bar: #2b6cb0; --ink: #1a202c; --soft: #4a5568; --line: #e2e8f0; }
* { box-sizing: border-box; }
body { font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
       color: var(--ink); margin: 0 auto; padding: 1rem; max-width: 52rem; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; }
h2 { font-size: 1.15rem; margin: 0 0 .25rem; }
p { margin: .2rem 0; }
header p, .counts, .summary { color: var(--soft); }
section { border-top: 1px solid var(--line); padding: .9rem 0; break-inside: avoid; }
.kind { font-weight: normal; color: var(--soft); font-size: .9rem; }
.chart { display: grid; grid-template-columns: minmax(6rem, max-content) minmax(5rem, 1fr) max-content;
         gap: .3rem .6rem; align-items: center; margin-top: .5rem; }
.bar { display: contents; }
.label { overflow-wrap: anywhere; max-width: 20rem; }
.track svg { display: block; width: 100%; height: 1.1rem; }
.track rect { fill: var(--bar); }
.value { font-variant-numeric: tabular-nums; white-space: nowrap; }
.share, .note { color: var(--soft); }
.estimate { font-style: italic; }
@media (max-width: 32rem) {
  body { padding: .6rem; font-size: 15px; }
  .chart { grid-template-columns: 1fr max-content; }
  .label { grid-column: 1 / -1; max-width: none; margin-top: .3rem; }
}
@media print {
  body { max-width: none; font-size: 11pt; }
  .track rect { fill: #333; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

}  // namespace

std::string HtmlReport(const AnswerReport& report) {
  std::string out;
  out.reserve(16384);
  const std::string title = report.name + ": callers' answers, " + PeriodText(report.time);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing but the inline style runs or loads: no script, no image, no
  // font, no frame, no form target.
  out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
      "style-src 'unsafe-inline'; img-src 'none'; base-uri 'none'; form-action 'none'\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + Escaped(title) + "</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>" + Escaped(title) + "</h1>\n";
  if (!report.headline.empty()) out += "<p class=\"headline\">" + Escaped(report.headline) + "</p>\n";
  out += "<p class=\"callers\">" + std::to_string(report.callers) + (report.callers == 1 ? " caller" : " callers");
  if (report.time.undated != 0) out += "; " + std::to_string(report.time.undated) + " with a date that reads as none";
  if (report.reportedLines != 0)
    out += "; " + std::to_string(report.reportedLines) +
           (report.reportedLines == 1 ? " bad line reported and skipped" : " bad lines reported and skipped");
  out += "</p>\n</header>\n";
  if (!report.time.periods.empty()) {
    out += "<section class=\"time\" id=\"time\">\n<h2>" + PeriodHeading(report.time.unit) + "</h2>\n";
    std::vector<Bar> bars;
    for (const PeriodCount& p : report.time.periods) bars.push_back({p.label, p.callers, {}});
    // A whole of 0 leaves the percentages out of this chart.
    AppendChart(out, bars, 0, PeriodHeading(report.time.unit));
    out += "</section>\n";
  }
  for (std::size_t i = 0; i < report.questions.size(); ++i) {
    const QuestionReport& q = report.questions[i];
    // The id comes from the slot, the visible number from the position in the report. Slots 1, 3
    // and 4 are numbered 1, 2 and 3 but keep the ids q1, q3 and q4.
    out += "<section class=\"question\" id=\"q" + std::to_string(q.question.slot) + "\">\n<h2>" +
           std::to_string(i + 1) + ". " + Escaped(q.question.heading) + " <span class=\"kind\">(" +
           ReportKindName(q.question.kind) + ")</span></h2>\n";
    out += "<p class=\"text\">" + Escaped(q.question.text) + "</p>\n";
    out += "<p class=\"counts\">answered " + std::to_string(q.answered) + ", empty " + std::to_string(q.empty) +
           ", not asked or left out " + std::to_string(q.missing) + "</p>\n";
    std::vector<Bar> bars;
    if (q.question.kind != ReportKind::FreeText) {
      for (const OptionCount& o : q.options) bars.push_back({o.text, o.count, {}});
      if (q.other != 0) bars.push_back({"(no option)", q.other, {}});
    } else if (q.numbers) {
      const NumberSummary& n = *q.numbers;
      out += "<p class=\"summary\">min " + FormatReportNumber(n.min) + ", median " + (n.exact ? "" : "about ") +
             FormatReportNumber(n.median) + ", max " + FormatReportNumber(n.max);
      if (!n.exact) out += " (median within " + FormatReportNumber(n.medianError) + "; bin counts estimated)";
      out += "</p>\n";
      for (const HistogramBin& b : n.histogram) bars.push_back({b.label, b.count, {}});
    } else if (q.answered != 0) {
      // The class attribute is left open here. The next line closes it, adding the estimate class
      // first when the counts are not exact.
      out += "<p class=\"summary";
      out += q.countsExact ? "\">" : " estimate\">about ";
      out += std::to_string(q.distinct) + (q.distinct == 1 ? " distinct answer" : " distinct answers");
      if (!q.countsExact)
        out += " (over " + std::to_string(report.exactAnswers) +
               "); the counts are Space-Saving estimates, each at most the amount shown over";
      out += "; the most frequent:</p>\n";
      // An exact count has an overcount of zero and so gets no note. A count of 120 with the note
      // "at most 20 over" means a true count from 100 to 120.
      for (const TopAnswer& t : q.top)
        bars.push_back({t.text, t.count, t.overcount ? "at most " + std::to_string(t.overcount) + " over" : ""});
    }
    // Shares are of the non-blank answers: 5 of 10 is 50.0% however many callers left the question
    // empty or never got it.
    AppendChart(out, bars, q.answered, q.question.heading);
    out += "</section>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}
