#pragma once
// A question of the answer report as the tests and the fuzz target make
// them: "LABEL?" asked, "LABEL " written in front of its answers, LABEL its
// short name. Header only, on the core's report input.

#include <string>
#include <utility>
#include <vector>

#include "report/report_input.h"

inline ReportQuestion MakeReportQuestion(int slot, const std::string& label, ReportKind kind,
                                         std::vector<ReportOption> options = {}) {
  ReportQuestion q;
  q.slot = slot;
  q.text = label + "?";
  q.label = label + " ";
  q.heading = label;
  q.kind = kind;
  q.options = std::move(options);
  return q;
}
