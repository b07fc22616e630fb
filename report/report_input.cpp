#include "report/report_input.h"

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

ReportInput ReportInputFrom(const Questionnaire& q, const ScriptSwitches& switches) {
  ReportInput input;
  input.name = Trimmed(q.outputName.View());
  for (const CountedText<61>& header : q.headers) {
    input.headline = Trimmed(header.View());
    if (!input.headline.empty()) break;
  }
  const int limit = q.questionLimit < kQuestionSlots ? q.questionLimit : kQuestionSlots;
  for (int slot = 1; slot <= limit; ++slot) {
    const Question& question = q.Slot(slot);
    if (!IsComplete(question)) continue;
    ReportQuestion r;
    r.slot = slot;
    r.text = Trimmed(question.questionText.View());
    r.label = ScriptLabel(question, switches);
    r.heading = Trimmed(r.label);
    input.questions.push_back(std::move(r));
  }
  return input;
}
