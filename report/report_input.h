#pragma once
// Core layer (report/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/, report/).
// What the answer report needs to know of a questionnaire: per question its
// text, the label its answer lines start with, its kind and, for a choice,
// the options' keys and texts. The report is built from this alone, so a
// richer questionnaire model only needs another adapter.

#include <string>
#include <vector>

#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"
#include "script/script_writer.h"

// The report's own names for the kinds of question, so that it depends on
// no editing model: an adapter maps a model's kinds onto these.
enum class ReportKind { FreeText, Choice, YesNo };

struct ReportOption {
  std::string key;   // what the board writes for it: the key the caller pressed
  std::string text;  // the option's text from the definition (cp437)
};

struct ReportQuestion {
  int slot = 0;
  std::string text;     // the question (cp437)
  std::string label;    // what its answer line starts with, as the script writes it
  std::string heading;  // the label without surrounding blanks, the question's short name
  ReportKind kind = ReportKind::FreeText;
  // A choice's options; a yes/no question without any gets Y "Yes" and
  // N "No".
  std::vector<ReportOption> options;
};

struct ReportInput {
  std::string name;      // the questionnaire's output name
  std::string headline;  // its first non-empty header, trimmed, or empty
  std::vector<ReportQuestion> questions;
};

// The questionnaire's complete questions in script order, each free text,
// with the labels the script writes under these switches.
ReportInput ReportInputFrom(const Questionnaire& q, const ScriptSwitches& switches);
// The same with the questionnaire's extension (NAME.SVX): the questions
// past 20 too, each with its kind and a choice's options.
ReportInput ReportInputFrom(const Questionnaire& q, const QuestionnaireExtension& e, const ScriptSwitches& switches);
