/*
 * Writes the report as JSON by appending text in order, with no document tree, so brackets and
 * commas are balanced by hand and an added member must bring its own separator. Texts go through
 * Str, measured values through Number and fractions through Share, while counts are integers and
 * are written directly. Estimated figures are written with an exact flag or an error bound beside
 * them, so a reader can tell how far to rely on them.
 */
#include <cmath>
#include <cstdio>

#include "report/report_formats.h"
#include "text/cp437.h"

namespace {

// A JSON string of cp437 text: glyphs in UTF-8, control bytes as \u00XX
// (the byte itself, for a program that wants it), quote and backslash
// escaped.
void AppendString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (b < 32 || b == 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", b);
      out += escape;
    } else if (b < 127) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  out.push_back('"');
}

// The result includes its quotes, so call sites must not add their own.
std::string Str(std::string_view text) {
  std::string out;
  AppendString(out, text);
  return out;
}

// JSON has no infinity or NaN, hence null. Whole values below 1e15 are written without point or
// exponent; others get 17 significant digits, enough to read back the same double, though 0.1 then
// shows as 0.10000000000000001.
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A fraction with four decimals, not a percentage: 1 of 3 gives 0.3333. A whole of zero gives 0,
// since an empty string would leave the member without a value.
std::string Share(std::uint64_t count, std::uint64_t whole) {
  if (whole == 0) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(count) / static_cast<double>(whole));
  return text;
}

// Programs read these words, so they are kept apart from the wording ReportKindName gives people;
// changing one changes the format.
const char* KindName(ReportKind kind) {
  switch (kind) {
    case ReportKind::FreeText:
      return "text";
    case ReportKind::Choice:
      return "choice";
    case ReportKind::YesNo:
      return "yesno";
  }
  return "";
}

const char* UnitName(PeriodUnit unit) {
  switch (unit) {
    case PeriodUnit::Day:
      return "day";
    case PeriodUnit::Week:
      return "week";
    case PeriodUnit::Month:
      return "month";
    case PeriodUnit::Year:
      return "year";
  }
  return "";
}

}  // namespace

std::string JsonReport(const AnswerReport& report) {
  std::string out = "{\n  \"format\": \"askwrite-report\",\n  \"version\": 1,\n";
  out += "  \"questionnaire\": " + Str(report.name) + ",\n";
  out += "  \"headline\": " + Str(report.headline) + ",\n";
  out += "  \"callers\": " + std::to_string(report.callers) + ",\n";
  out += "  \"reportedLines\": " + std::to_string(report.reportedLines) + ",\n";
  out += "  \"exactAnswers\": " + std::to_string(report.exactAnswers) + ",\n";
  const TimeReport& t = report.time;
  // A missing date becomes null rather than an empty string. The period object and its callers
  // array stay open here and are closed after the loop.
  out += "  \"period\": {\"first\": " + (t.first.empty() ? std::string("null") : Str(t.first)) +
         ", \"last\": " + (t.last.empty() ? std::string("null") : Str(t.last)) +
         ", \"undated\": " + std::to_string(t.undated) + ", \"unit\": " + Str(UnitName(t.unit)) + ", \"callers\": [";
  for (std::size_t i = 0; i < t.periods.size(); ++i) {
    // The comma goes before each entry but the first, so none is left trailing, which JSON
    // forbids.
    out += i == 0 ? "\n    " : ",\n    ";
    out += "{\"start\": " + Str(t.periods[i].start) + ", \"label\": " + Str(t.periods[i].label) +
           ", \"callers\": " + std::to_string(t.periods[i].callers) + "}";
  }
  out += t.periods.empty() ? "]},\n" : "\n  ]},\n";
  out += "  \"questions\": [";
  for (std::size_t i = 0; i < report.questions.size(); ++i) {
    const QuestionReport& q = report.questions[i];
    out += i == 0 ? "\n    {" : ",\n    {";
    out += "\"slot\": " + std::to_string(q.question.slot) + ", \"label\": " + Str(q.question.heading) +
           ", \"text\": " + Str(q.question.text) + ", \"kind\": " + Str(KindName(q.question.kind)) +
           ",\n     \"answered\": " + std::to_string(q.answered) + ", \"empty\": " + std::to_string(q.empty) +
           ", \"missing\": " + std::to_string(q.missing);
    // The members depend on kind: choice and yesno have options and other, text has distinct,
    // exact, top and numbers.
    if (q.question.kind != ReportKind::FreeText) {
      out += ",\n     \"options\": [";
      for (std::size_t o = 0; o < q.options.size(); ++o) {
        out += o == 0 ? "" : ", ";
        out += "{\"key\": " + Str(q.options[o].key) + ", \"text\": " + Str(q.options[o].text) +
               ", \"count\": " + std::to_string(q.options[o].count) +
               ", \"share\": " + Share(q.options[o].count, q.answered) + "}";
      }
      out += "], \"other\": " + std::to_string(q.other);
    } else {
      out += ",\n     \"distinct\": " + std::to_string(q.distinct) +
             ", \"exact\": " + (q.countsExact ? "true" : "false") + ", \"top\": [";
      for (std::size_t k = 0; k < q.top.size(); ++k) {
        out += k == 0 ? "" : ", ";
        // An estimated count makes share an estimate too. With 200 answered, a count of 50 and an
        // overcount of 10, share is 0.2500 while the true one may be as low as 0.2000.
        out += "{\"answer\": " + Str(q.top[k].text) + ", \"count\": " + std::to_string(q.top[k].count) +
               ", \"share\": " + Share(q.top[k].count, q.answered) +
               ", \"overcount\": " + std::to_string(q.top[k].overcount) + "}";
      }
      out += "]";
      if (q.numbers) {
        const NumberSummary& n = *q.numbers;
        out += ",\n     \"numbers\": {\"min\": " + Number(n.min) + ", \"median\": " + Number(n.median) +
               ", \"max\": " + Number(n.max) + ", \"exact\": " + (n.exact ? "true" : "false") +
               ", \"medianError\": " + Number(n.medianError) + ", \"histogram\": [";
        for (std::size_t b = 0; b < n.histogram.size(); ++b) {
          out += b == 0 ? "" : ", ";
          out += "{\"from\": " + Number(n.histogram[b].from) + ", \"to\": " + Number(n.histogram[b].to) +
                 ", \"label\": " + Str(n.histogram[b].label) + ", \"count\": " + std::to_string(n.histogram[b].count) +
                 "}";
        }
        out += "]}";
      } else {
        // Written as null rather than left out, so every text question has the same members.
        out += ",\n     \"numbers\": null";
      }
    }
    out += "}";
  }
  out += report.questions.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}
