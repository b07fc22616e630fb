#pragma once
// Core layer (report/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/, report/).
// The answer report in its three forms: text for the terminal, one
// self-contained HTML page, and JSON for other programs. Each takes the
// report and returns the bytes to write; callers' texts are code page 437
// and come out as UTF-8 (or ASCII), with control bytes made harmless.

#include <string>

#include "report/answer_tally.h"

struct TextReportOptions {
  int width = 80;    // the terminal's columns; the report fits them (40 at least)
  bool utf8 = true;  // false: ASCII only, bars of '#'
};

std::string TextReport(const AnswerReport& report, const TextReportOptions& options);

// One page with inline CSS and inline SVG bars, no script, no outside
// resource: its Content-Security-Policy allows none.
std::string HtmlReport(const AnswerReport& report);

// The shape is described in the README ("The report as JSON").
std::string JsonReport(const AnswerReport& report);

// "2026-12-20 to 2026-12-21", one date when they are the same, "no dates"
// when there are none.
std::string PeriodText(const TimeReport& time);

// "Callers per day" and the like.
std::string PeriodHeading(PeriodUnit unit);

// "free text", "choice" or "yes/no".
const char* ReportKindName(ReportKind kind);
