#pragma once
// Core layer (script/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// A questionnaire opened from a script keeps the script's lines (the
// extension's source, questionnaire/questionnaire_extension.h): Save for
// the board it was opened for writes them in their order, as written, but
// for the lines that hold a header, a question's text, label or answer
// length the sysop has changed since, which are written again with the new
// value and nothing else changed. A change the lines can't take in place (a
// question added or taken out, colours, kinds, conditions, steps, security,
// flags) is refused, as a script that runs otherwise than the questionnaire
// says is never written. Pure: values in, values out.

#include <cstdint>
#include <string>
#include <vector>

#include "boards/board_model.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"

// The longest line a source keeps; no board reads more than 299 bytes of one.
inline constexpr std::size_t kLongestKeptLine = 1024;

// The field a line of the given role holds now: the header as written, the
// question's text, label or answer length.
std::string SourceFieldValue(const Questionnaire& q, const QuestionnaireExtension& e, SourceRole role, int number);

// Fills in each bound line's value and the source's shape from the
// questionnaire as it stands (right after reading the script).
void SetSourceValues(const Questionnaire& q, QuestionnaireExtension& e);

// The questionnaire with the fields its source's lines hold blanked, the
// output name and the question limit aside, as a fingerprint: what a
// changed field changes, this doesn't; what the lines can't take in
// place, this does.
std::uint64_t ScriptShape(const Questionnaire& q, const QuestionnaireExtension& e);

// Why Save can't write the source for the board, or "" when it can.
std::string SourceRefusal(const Questionnaire& q, const QuestionnaireExtension& e, Board board);

// The script from the source: the lines (without their ends), the bytes as
// Save writes them (each line with its own end, then the tail), and the
// source as it stands once they are written.
struct WrittenSource {
  std::vector<std::string> lines;
  std::string bytes;
  ScriptSource source;
};
WrittenSource WriteSource(const Questionnaire& q, const QuestionnaireExtension& e, Board board);

// Editing the kept lines, as the editor's script window offers it: a
// locked line (SourceRole::Locked) moves one place up (by -1) or down (by
// 1), past any line, or is deleted; a line of any other role stays where it
// is. False when nothing changed.
bool MoveLockedLine(ScriptSource& source, std::size_t index, int by);
bool DeleteLockedLine(ScriptSource& source, std::size_t index);

// What a line is, for the script window: "locked", "held" (a line the
// questionnaire holds in a setting of its own: PostInfo, an If, a
// GetChoice ...), "header 1", "question 3 text", "question 3 markoff",
// "question 3 length", "question 3 label".
std::string SourceLineTag(const SourceLine& line);
