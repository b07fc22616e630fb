/*
 * Builds a questionnaire's board script in memory, without touching a file or the screen.
 * ScriptLines lays out the commands in order: headers, question blocks, an optional confirmation,
 * security and flags, then Quit. ScriptBytes joins them into the file's bytes. ScriptSwitches
 * carries the three settings that change the layout. Text from the questionnaire passes through
 * BoardText before it goes between quotes. IsPlainFileName stands apart and checks a file name.
 */
#include "questionnaire/script_writer.h"

#include <cstdint>

#include "config/settings.h"
#include "questionnaire/board_text.h"

namespace {

// n = (80 - length) div 2 blanks in front when centring is on, cut to 61.
CountedText<61> HeaderOutput(const Questionnaire& q, const CountedText<61>& header) {
  if (q.centerHeaders.View() != "Y" || header.Empty()) return header;
  const std::string centred = std::string((80 - header.Size()) / 2, ' ') + header.Str();
  return CountedText<61>(centred);
}

// Right-aligned to 20 characters when justifying; an empty label stays empty.
std::string LabelOutput(const Question& question, const ScriptSwitches& switches) {
  // Padding counts the label's characters before BoardText: "Name" gets 16 blanks in front. An
  // empty label returns early, so it isn't turned into 20 blanks.
  const CountedText<20>& label = question.outputLabel;
  if (!switches.justifyLabels || label.Empty()) return BoardText(label.View());
  return std::string(20 - label.Size(), ' ') + BoardText(label.View());
}

// Appends to the caller's vector by reference, so that vector must outlive it.
class Script {
 public:
  explicit Script(std::vector<std::string>& lines) : lines_(lines) {}
  void Line(std::string text) { lines_.push_back(std::move(text)); }
  void Color(int colour) { Line("ChangeColor " + std::to_string(colour) + " 0"); }
  // The number follows at once, so the text before it must end with its own blank.
  void Slot(std::string_view before, int slot) { Line(std::string(before) + std::to_string(slot)); }

 private:
  std::vector<std::string>& lines_;
};

// The mark-off line comes first and lines up with the question below it: for a 10-character text,
// "[" stands in column 11, above the blank after the text, and the dashes start in column 12,
// where the answer begins.
void QuestionBlock(Script& out, const Questionnaire& qn, int slot, const ScriptSwitches& switches) {
  const Question& question = qn.Slot(slot);
  if (switches.useMarkoffs) {
    const int dashes = BoardAnswerLength(question.answerLength.View());
    out.Color(qn.borderColor);
    out.Line("Display \"" + std::string(question.questionText.Size(), ' ') + "[\"");
    out.Color(qn.markoffColor);
    out.Line("Display \"" + std::string(static_cast<std::size_t>(dashes), '-') + "\"");
    out.Color(qn.borderColor);
    out.Line("Display \"]|\"");
  }
  out.Color(qn.questionColor);
  out.Line("Display \"" + BoardText(question.questionText.View()) + " \"");
  out.Slot("Ask " + BoardAnswerLengthText(question.answerLength.View()) + " ", slot);
  // With askBeforeSaving, ScriptLines writes these lines inside its If instead, so no answer is
  // output before the caller agrees.
  if (!switches.askBeforeSaving) out.Slot("OutputAnswer \"" + ScriptLabel(question, switches) + "\" ", slot);
  out.Line("Display \"|\"");
}

}  // namespace

ScriptSwitches ScriptSwitchesOf(const WorkingSettings& settings) {
  return {settings.useMarkoffs != 0, settings.askBeforeSaving != 0, settings.justifyLabels != 0};
}

std::string ScriptLabel(const Question& question, const ScriptSwitches& switches) {
  return LabelOutput(question, switches) + " ";
}

std::vector<std::string> ScriptLines(const Questionnaire& qn, const ScriptSwitches& switches) {
  std::vector<std::string> lines;
  Script out(lines);
  const bool ask = switches.askBeforeSaving;
  // Slots are numbered from 1; the cap keeps a larger questionLimit from reaching past them.
  const int limit = qn.questionLimit < kQuestionSlots ? qn.questionLimit : kQuestionSlots;
  const auto complete = [&qn](int q) { return IsComplete(qn.Slot(q)); };
  out.Line("PostInfo");
  out.Line("ClearScreen");
  out.Color(qn.questionColor);
  for (const CountedText<61>& header : qn.headers) {
    const CountedText<61> output = HeaderOutput(qn, header);
    if (!output.Empty()) out.Line("Display \"" + BoardText(output.View()) + "|\"");
  }
  out.Line("Display \"|\"");
  for (int q = 1; q <= limit; ++q)
    if (complete(q)) QuestionBlock(out, qn, q, switches);
  if (ask) {
    out.Line("ClearScreen");
    for (int q = 1; q <= limit; ++q) {
      // A skipped slot leaves a gap: the others keep their own numbers, so ListAnswer matches the
      // earlier Ask.
      if (!complete(q)) continue;
      out.Line("Display \"" + ScriptLabel(qn.Slot(q), switches) + "\"");
      out.Slot("ListAnswer ", q);
    }
    out.Color(qn.questionColor);
    out.Line("Display \"|Save these answers (Y/N)? \"");
    out.Line("GetChoice YN 20");
    // What follows up to EndIf, SetSecurity and SetFlag included, depends on a "Y".
    out.Line("If 20 = \"Y\"");
    for (int q = 1; q <= limit; ++q)
      if (complete(q)) out.Slot("OutputAnswer \"" + ScriptLabel(qn.Slot(q), switches) + "\" ", q);
  }
  if (qn.security > 0) out.Line("SetSecurity " + std::to_string(qn.security));
  for (int letter = 1; letter <= 4; ++letter) {
    for (int number = 1; number <= 8; ++number) {
      // Values other than 1 and 2 can come only from a loaded file; they
      // leave the flag alone.
      const std::uint8_t action = qn.flagActions[letter - 1][number - 1];
      if (action != 1 && action != 2) continue;
      // Letter 2 and number 3 give B3.
      out.Line("SetFlag " + std::string(1, static_cast<char>('A' + letter - 1)) + std::to_string(number) +
               (action == 1 ? " ON" : " OFF"));
    }
  }
  if (ask) out.Line("EndIf");
  out.Line("Quit");
  out.Line(";");
  out.Line("; Created using Askwrite v2.0" + std::string(kScriptNotice));
  out.Line(";");
  return lines;
}

std::string ScriptBytes(const Questionnaire& q, const ScriptSwitches& switches) {
  std::string bytes;
  for (const std::string& line : ScriptLines(q, switches)) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Unsigned, so bytes from 128 up aren't taken for negative values below 32; such names pass.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}
