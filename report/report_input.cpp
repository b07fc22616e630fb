/*
 * Copies what the report needs from a questionnaire into a ReportInput that owns its strings.
 * AskedQuestions gives the slots and their order; texts come from the question, kind and options
 * from the extension's form. The overload without an extension passes a default one, so both take
 * the same path.
 */
#include "report/report_input.h"

namespace {

// Strips blanks only, so tabs stay. All-blank text must return early, as substr would throw on
// npos.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

ReportKind ReportKindOf(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::FreeText:
      return ReportKind::FreeText;
    case QuestionKind::Choice:
      return ReportKind::Choice;
    case QuestionKind::YesNo:
      return ReportKind::YesNo;
  }
  return ReportKind::FreeText;
}

}  // namespace

ReportInput ReportInputFrom(const Questionnaire& q, const ScriptSwitches& switches) {
  return ReportInputFrom(q, QuestionnaireExtension{}, switches);
}

ReportInput ReportInputFrom(const Questionnaire& q, const QuestionnaireExtension& e, const ScriptSwitches& switches) {
  ReportInput input;
  input.name = Trimmed(q.outputName.View());
  // If every header is blank, the last pass leaves headline empty.
  for (const CountedText<61>& header : q.headers) {
    input.headline = Trimmed(header.View());
    if (!input.headline.empty()) break;
  }
  for (const int slot : AskedQuestions(q, e)) {
    const Question& question = QuestionAt(q, e, slot);
    ReportQuestion r;
    r.slot = slot;
    r.text = Trimmed(question.questionText.View());
    r.label = ScriptLabel(question, switches);
    r.heading = Trimmed(r.label);
    r.kind = ReportKindOf(e.Form(slot).kind);
    for (const ChoiceOption& option : e.Form(slot).options)
      r.options.push_back({std::string(1, option.key), option.text.Str()});
    input.questions.push_back(std::move(r));
  }
  return input;
}
