/*
 * Turns a questionnaire into the lines of a script for one board. ScriptLines walks the asking
 * sequence, and Item, QuestionBlock and ChoiceBlock append to a shared Script, which remembers the
 * last colour and whether the board has dropped it. With "ask before saving" on, the answers are
 * written only after a review, inside an If on answer 20 that also encloses the security, flag and
 * later steps. A questionnaire that carries a script's own lines skips all this and gets them from
 * WriteSource. ScriptRefusals tells what the board can't read; the writing functions don't consult
 * it, so it has to be asked beforehand.
 */
#include "script/script_writer.h"

#include <algorithm>
#include <cstdint>

#include "config/settings.h"
#include "boards/board_text.h"
#include "script/script_source.h"

namespace {

// n = (80 - length) div 2 blanks in front when centring is on, cut to 61.
CountedText<61> HeaderOutput(const Questionnaire& q, const CountedText<61>& header) {
  // A header of 20 characters gets 30 blanks. One of 43 gets 18 and just fills the 61; one of 44
  // also gets 18, makes 62 and loses its last character.
  if (q.centerHeaders.View() != "Y" || header.Empty()) return header;
  const std::string centred = std::string((80 - header.Size()) / 2, ' ') + header.Str();
  return CountedText<61>(centred);
}

// Right-aligned to 20 characters when justifying; an empty label stays empty.
// The blanks in front count the label as the board writes it (a character
// the board drops leaves no gap).
std::string LabelBlanks(const Question& question, const ScriptSwitches& switches, Board board) {
  const CountedText<20>& label = question.outputLabel;
  if (!switches.justifyLabels || label.Empty()) return "";
  // "Name" gets 16 blanks. The board's form of the label must not exceed 20 characters, as the
  // subtraction is unsigned.
  return std::string(20 - BoardLabelText(board, label.View()).size(), ' ');
}

std::string LabelOutput(const Question& question, const ScriptSwitches& switches, Board board) {
  return LabelBlanks(question, switches, board) + BoardLabelText(board, question.outputLabel.View());
}

// The label for the review's Display line, before the board's reading.
std::string JustifiedLabel(const Question& question, const ScriptSwitches& switches, Board board) {
  // The label stays unconverted because Script::Display puts its text through BoardScriptText;
  // converting it here as well would do it twice. LabelOutput is for lines that don't pass through
  // Display.
  return LabelBlanks(question, switches, board) + std::string(question.outputLabel.View());
}

// Writes the lines for one board. Where the board shows text in a colour
// of its own after ClearScreen or Ask, the last ChangeColor is written
// again before the next text that shows.
class Script {
 public:
  // Keeps a reference to the caller's vector, which must outlive the Script.
  Script(std::vector<std::string>& lines, Board board) : lines_(lines), board_(DescriptionOf(board)) {}
  void Line(std::string text) { lines_.push_back(std::move(text)); }
  // Writes the line even when the colour is the one already set, and keeps its text so that
  // Display can repeat it.
  void Color(int colour) {
    const ColourArguments args = BoardColourArguments(board_.board, colour);
    lastColour_ = "ChangeColor " + std::to_string(args.foreground) + " " + std::to_string(args.background);
    colourLost_ = false;
    Line(lastColour_);
  }
  void Display(std::string_view text) {
    const std::string written = BoardScriptText(board_.board, text);
    // A text of bars alone shows nothing, so the colour isn't spent on it: after an Ask, the
    // closing "|" adds no line, and the next Color makes the repeat needless. A blank does count
    // as text. Before the first Color there is nothing to repeat.
    if (colourLost_ && !lastColour_.empty() && written.find_first_not_of('|') != std::string::npos) {
      colourLost_ = false;
      Line(lastColour_);
    }
    Line("Display \"" + written + "\"");
  }
  void ClearScreen() {
    Line("ClearScreen");
    // A negative value means the board has no colour of its own after clearing, so the last one
    // still holds.
    if (board_.colourAfterClearScreen >= 0) colourLost_ = true;
  }
  void Ask(std::string_view lengthText, int slot) {
    Line("Ask " + BoardAskLengthText(board_.board, lengthText) + " " + std::to_string(slot));
    if (board_.askDropsColour) colourLost_ = true;
  }
  void Slot(std::string_view before, int slot) { Line(std::string(before) + std::to_string(slot)); }
  Board board() const { return board_.board; }

 private:
  std::vector<std::string>& lines_;
  const BoardDescription& board_;
  std::string lastColour_;
  bool colourLost_ = false;
};

// The lines that show a choice's options and the question, and read the
// key: the board takes only those keys, and echoes the key and a line end.
void ChoiceBlock(Script& out, const Questionnaire& qn, const Question& question, const QuestionForm& form, int number) {
  out.Color(qn.questionColor);
  std::string keys;
  for (const ChoiceOption& option : form.options) {
    out.Display(std::string(1, option.key) + ") " + std::string(option.text.View()) + "|");
    // The keys go into GetChoice in the order the options are shown: options 1, 2 and 3 of
    // question 4 end in "GetChoice 123 4".
    keys += option.key;
  }
  out.Display(std::string(question.questionText.View()) + " ");
  // A yes/no question reads Y or N whatever options the form holds.
  out.Line("GetChoice " + (form.kind == QuestionKind::YesNo ? std::string("YN") : keys) + " " + std::to_string(number));
}

void QuestionBlock(Script& out, const Questionnaire& qn, const QuestionnaireExtension& ext, int number,
                   const ScriptSwitches& switches) {
  const Question& question = QuestionAt(qn, ext, number);
  const QuestionForm& form = ext.Form(number);
  if (form.kind != QuestionKind::FreeText) {
    ChoiceBlock(out, qn, question, form, number);
  } else {
    // The row above the question: for "Name:" and a length of 30 it is 5 blanks, the bracket, 30
    // dashes and the closing bracket. The question with its blank takes 6 columns, so the answer
    // starts under the first dash.
    if (switches.useMarkoffs) {
      // The dashes follow the length the board will really ask for, so the row never promises more
      // room than the caller gets.
      const int dashes = BoardAskLength(out.board(), question.answerLength.View());
      out.Color(qn.borderColor);
      // The bracket stands above the blank after the question as it shows.
      out.Display(std::string(BoardShownText(out.board(), question.questionText.View()).size(), ' ') + "[");
      out.Color(qn.markoffColor);
      out.Display(std::string(static_cast<std::size_t>(dashes), '-'));
      out.Color(qn.borderColor);
      out.Display("]|");
    }
    out.Color(qn.questionColor);
    out.Display(std::string(question.questionText.View()) + " ");
    if (form.capitalise) out.Line("Capitalise ON");
    out.Ask(question.answerLength.View(), number);
    // Switched off straight after the Ask, or it would go on for the questions that follow.
    if (form.capitalise) out.Line("Capitalise OFF");
  }
  // When the caller is asked before saving, nothing may be written yet; ScriptLines writes these
  // lines after the review instead.
  if (!switches.askBeforeSaving)
    out.Slot("OutputAnswer \"" + ScriptLabel(question, switches, out.board()) + "\" ", number);
  out.Display("|");
}

void Item(Script& out, const Questionnaire& qn, const QuestionnaireExtension& ext, const SequenceItem& item,
          const ScriptSwitches& switches) {
  switch (item.kind) {
    case ItemKind::Question:
      // The sequence may name a question that isn't asked; it is passed over, while the steps
      // around it are still written.
      if (IsAsked(qn, ext, item.number)) QuestionBlock(out, qn, ext, item.number, switches);
      return;
    case ItemKind::If:
      return out.Line("If " + std::to_string(item.number) + " = \"" + item.text + "\"");
    case ItemKind::Else:
      return out.Line("Else");
    case ItemKind::EndIf:
      return out.Line("EndIf");
    case ItemKind::WaitEnter:
      out.Line("WaitEnter");
      // Keeps the next text from starting on the prompt's line on boards that leave the cursor
      // there.
      if (!DescriptionOf(out.board()).waitEnterEndsLine) out.Display("|");
      return;
    case ItemKind::DisplayFile:
      return out.Line("DisplayFile " + item.text);
    case ItemKind::SetSecurity:
      return out.Line("SetSecurity " + std::to_string(item.number));
    case ItemKind::SetFlag:
      return out.Line("SetFlag " + FlagName(item.number) + (item.on ? " ON" : " OFF"));
  }
}

// The deepest If of a sequence, and whether it has an Else.
struct Blocks {
  int deepest = 0;
  bool hasElse = false;
};
Blocks BlocksOf(const std::vector<SequenceItem>& items) {
  Blocks blocks;
  int depth = 0;
  for (const SequenceItem& item : items) {
    // Depth goes up before it is compared: If, If, EndIf, EndIf gives 2, while two separate blocks
    // give 1. Counts on each EndIf having its If.
    if (item.kind == ItemKind::If) blocks.deepest = std::max(blocks.deepest, ++depth);
    if (item.kind == ItemKind::EndIf) --depth;
    if (item.kind == ItemKind::Else) blocks.hasElse = true;
  }
  return blocks;
}

}  // namespace

ScriptSwitches ScriptSwitchesOf(const WorkingSettings& settings) {
  // The values are given by position, so their order must follow that of ScriptSwitches.
  return {settings.useMarkoffs != 0, settings.askBeforeSaving != 0, settings.justifyLabels != 0};
}

std::string HeaderAsWritten(const Questionnaire& q, int header) {
  // header counts from 1, and the caller keeps it in range.
  return HeaderOutput(q, q.headers[static_cast<std::size_t>(header - 1)]).Str();
}

std::string ScriptLabel(const Question& question, const ScriptSwitches& switches, Board board) {
  // The blank parts the label from the answer; an empty label still gives that one blank.
  return LabelOutput(question, switches, board) + " ";
}

std::vector<std::string> ScriptLines(const Questionnaire& qn, const ScriptSwitches& switches, Board board) {
  return ScriptLines(qn, QuestionnaireExtension{}, switches, board);
}

std::vector<std::string> ScriptLines(const Questionnaire& qn, const QuestionnaireExtension& ext,
                                     const ScriptSwitches& switches, Board board) {
  // The kept lines stand as the script had them, so the switches play no part here.
  if (ext.source.present) return WriteSource(qn, ext, board).lines;
  std::vector<std::string> lines;
  Script out(lines, board);
  const bool ask = switches.askBeforeSaving;
  const std::vector<int> asked = AskedQuestions(qn, ext);
  out.Line("PostInfo");
  out.ClearScreen();
  out.Color(qn.questionColor);
  for (const CountedText<61>& header : qn.headers) {
    // An empty header is left out altogether, not shown as an empty line.
    const CountedText<61> output = HeaderOutput(qn, header);
    if (!output.Empty()) out.Display(std::string(output.View()) + "|");
  }
  out.Display("|");
  for (const SequenceItem& item : ext.AskingSequence()) Item(out, qn, ext, item, switches);
  if (ask) {
    // No ChangeColor follows here: where clearing loses the colour, Display repeats the last one
    // before the first label.
    out.ClearScreen();
    for (int q : asked) {
      out.Display(JustifiedLabel(QuestionAt(qn, ext, q), switches, board) + " ");
      out.Slot("ListAnswer ", q);
    }
    out.Color(qn.questionColor);
    out.Display("|Save these answers (Y/N)? ");
    // The reply goes into answer 20, so a question 20 can't be asked as well; SlotTwentyNote tells
    // the sysop.
    out.Line("GetChoice YN 20");
    // This If stays open until the EndIf near the end, so a caller who answers N gets no answers
    // written and no security, flag or later step either.
    out.Line("If 20 = \"Y\"");
    for (int q : asked) out.Slot("OutputAnswer \"" + ScriptLabel(QuestionAt(qn, ext, q), switches, board) + "\" ", q);
  }
  // 0 means the caller's security is left as it is.
  if (qn.security > 0) out.Line("SetSecurity " + std::to_string(qn.security));
  for (int letter = 1; letter <= 4; ++letter) {
    for (int number = 1; number <= 8; ++number) {
      // Values other than 1 and 2 can come only from a loaded file; they
      // leave the flag alone.
      const std::uint8_t action = qn.flagActions[letter - 1][number - 1];
      if (action != 1 && action != 2) continue;
      // Letters run A to D and numbers 1 to 8: letter 3, number 5 with action 2 gives "SetFlag C5
      // OFF".
      out.Line("SetFlag " + std::string(1, static_cast<char>('A' + letter - 1)) + std::to_string(number) +
               (action == 1 ? " ON" : " OFF"));
    }
  }
  for (const SequenceItem& item : ext.afterAnswers) Item(out, qn, ext, item, switches);
  if (ask) out.Line("EndIf");
  // Stands after the EndIf, so the script ends the same way whether the caller saved or not.
  out.Line("Quit");
  out.Line(";");
  out.Line("; Created using Askwrite v2.0" + std::string(kScriptNotice));
  out.Line(";");
  return lines;
}

// Gathers each problem it finds rather than stopping at the first, so the sysop sees them
// together. A questionnaire with an empty extension uses nothing that is checked here.
std::vector<std::string> ScriptRefusals(const Questionnaire& qn, const QuestionnaireExtension& ext,
                                        const ScriptSwitches& switches, Board board) {
  std::vector<std::string> refusals;
  if (ext.Empty()) return refusals;
  // A script opened for the board is written as it was: what it runs is
  // what the sysop wrote.
  if (ext.source.present) {
    if (std::string refusal = SourceRefusal(qn, ext, board); !refusal.empty()) refusals.push_back(std::move(refusal));
    return refusals;
  }
  const BoardDescription& d = DescriptionOf(board);
  const std::string name(d.name);
  if (std::string problem = ExtensionProblem(qn, ext); !problem.empty()) refusals.push_back(problem);
  for (int q : AskedQuestions(qn, ext)) {
    const std::string at = "question " + std::to_string(q) + ": ";
    if (q > d.mostQuestions)
      refusals.push_back(at + name + " reads answers 1 to " + std::to_string(d.mostQuestions) + " only");
    const QuestionForm& form = ext.Form(q);
    if (form.kind != QuestionKind::Choice) continue;
    const bool digits = std::all_of(form.options.begin(), form.options.end(),
                                    [](const ChoiceOption& o) { return o.key >= '1' && o.key <= '9'; });
    // A board with at most 5 choice keys refuses six options for their number, and three options
    // on A, B and C for their letters.
    if (static_cast<int>(form.options.size()) > d.mostChoiceKeys || (d.mostChoiceKeys <= 9 && !digits))
      refusals.push_back(at + name + " reads a choice on the keys 1 to " + std::to_string(d.mostChoiceKeys) + " only");
  }
  const Blocks asking = BlocksOf(ext.asking), after = BlocksOf(ext.afterAnswers);
  if (!d.writesElse && (asking.hasElse || after.hasElse)) refusals.push_back(name + " reads no Else");
  if (!d.writesNestedIf && asking.deepest > 1)
    refusals.push_back("a condition inside a condition: " + name + " reads no If inside an If");
  // With asking before saving on, these steps already stand inside the If on answer 20, so a
  // single condition among them makes a depth of 2.
  if (!d.writesNestedIf && after.deepest + (switches.askBeforeSaving ? 1 : 0) > 1)
    refusals.push_back(std::string(switches.askBeforeSaving ? "a conditional change with \"Ask user before saving\" on"
                                                            : "a condition inside a condition") +
                       ": " + name + " reads no If inside an If");
  return refusals;
}

std::string ScriptBytes(const Questionnaire& q, const ScriptSwitches& switches, Board board) {
  return ScriptBytes(ScriptLines(q, switches, board));
}

std::string ScriptBytes(const Questionnaire& q, const QuestionnaireExtension& ext, const ScriptSwitches& switches,
                        Board board) {
  // Taken as bytes, not through ScriptLines: the lines come without their ends, and both the
  // script's own line ends and its tail would be lost.
  if (ext.source.present) return WriteSource(q, ext, board).bytes;
  return ScriptBytes(ScriptLines(q, ext, switches, board));
}

std::string ScriptBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line gets its CR LF too; no lines give no bytes.
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

std::vector<int> CutAnswerLengths(const Questionnaire& q, Board board) {
  return CutAnswerLengths(q, QuestionnaireExtension{}, board);
}

std::vector<int> CutAnswerLengths(const Questionnaire& q, const QuestionnaireExtension& ext, Board board) {
  std::vector<int> cut;
  for (int number : AskedQuestions(q, ext)) {
    // Lists the questions where the board would ask for fewer characters than the answer length
    // calls for. Choices are passed over, as they are read with GetChoice and have no length in
    // the script.
    const Question& question = QuestionAt(q, ext, number);
    if (ext.Form(number).kind == QuestionKind::FreeText &&
        BoardAskLength(board, question.answerLength.View()) < BoardAnswerLength(question.answerLength.View()))
      cut.push_back(number);
  }
  return cut;
}

std::string SlotTwentyNote(const Questionnaire& q, const ScriptSwitches& switches) {
  // An incomplete question 20 wouldn't be asked in any case, so there is nothing to tell.
  if (!switches.askBeforeSaving || !IsComplete(q.Slot(kQuestionSlots))) return "";
  return "question 20 is left out of the script: with \"Ask user before saving\" on, answer 20 holds the "
         "caller's Y or N";
}
