/*
 * Ties each line of an opened script to the questionnaire field it holds, and writes back the
 * lines whose field has changed. SetSourceValues records the baseline: the value behind each bound
 * line, and the shape, a hash of what the lines can't take in place. On saving, SourceRefusal
 * compares the present shape with that baseline, and WriteSource compares the values and has
 * Rewritten change the lines that differ. WriteSource doesn't ask SourceRefusal itself, so that
 * check comes first; the source it returns is the baseline for the next save. MoveLockedLine and
 * DeleteLockedLine change the order and number of the lines without touching the questionnaire.
 */
#include "script/script_source.h"

#include <algorithm>

#include "boards/board_text.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/sidecar_file.h"
#include "script/script_writer.h"

namespace {

// Header lines number headers and the other bound lines number questions, so ValidNumber needs the
// two told apart.
bool HoldsQuestion(SourceRole role) { return HoldsField(role) && role != SourceRole::Header; }

// The quoted part of a line: from its first double quote to its last.
struct Quoted {
  std::size_t open = std::string::npos, close = std::string::npos;
  // A line with a single quote has open equal to close and counts as unquoted; "" is found, with
  // empty text between.
  bool Found() const { return open != std::string::npos && close != open; }
};
Quoted QuotedOf(const std::string& bytes) { return {bytes.find('"'), bytes.rfind('"')}; }

// Needs at.Found(). Both quotes and what stands outside them survive, so in OutputAnswer "Name " 3
// the command and the slot stay as they are.
std::string WithQuoted(const std::string& bytes, const Quoted& at, const std::string& text) {
  return bytes.substr(0, at.open + 1) + text + bytes.substr(at.close);
}

// The line written again for the field's new value; only the part that
// holds the value changes.
std::string Rewritten(const SourceLine& line, const std::string& value, Board board) {
  const Quoted at = QuotedOf(line.bytes);
  const std::string old = at.Found() ? line.bytes.substr(at.open + 1, at.close - at.open - 1) : std::string();
  switch (line.role) {
    case SourceRole::Header:
      // HeaderAsWritten gives the value without a bar, so the one that ends the header's line is
      // put back here.
      return at.Found() ? WithQuoted(line.bytes, at, BoardScriptText(board, value) + "|") : line.bytes;
    case SourceRole::QuestionText: {
      // The blank or bar the question's text ended with stays.
      const std::string end = !old.empty() && (old.back() == ' ' || old.back() == '|') ? old.substr(old.size() - 1)
                                                                                       : "";
      return at.Found() ? WithQuoted(line.bytes, at, BoardScriptText(board, value) + end) : line.bytes;
    }
    // The value here is the question's text, not the markoff: a text that shows as 12 characters
    // gives 12 blanks and the bracket, which then stands above the blank after the question.
    case SourceRole::Markoff:
      return at.Found() ? WithQuoted(line.bytes, at, std::string(BoardShownText(board, value).size(), ' ') + "[")
                        : line.bytes;
    // The value is the answer length, drawn as that many dashes as far as the board allows.
    case SourceRole::Dashes:
      return at.Found()
                 ? WithQuoted(line.bytes, at, std::string(static_cast<std::size_t>(BoardAskLength(board, value)), '-'))
                 : line.bytes;
    case SourceRole::Label: {
      if (!at.Found()) return line.bytes;
      // The blank between label and answer isn't one of the label's 20 characters, so it is set
      // aside before measuring and put back at the end.
      const bool blank = old.ends_with(' ');
      const std::string plain = blank ? old.substr(0, old.size() - 1) : old;
      // Right-aligned labels stay right-aligned.
      const std::string written = BoardLabelText(board, value);
      // An old label of 16 blanks and "Name" counts as aligned, so "Town" gets 16 blanks as well.
      // A full 20-character label with no blank in front doesn't count. The test for less than 20
      // also keeps the unsigned subtraction below from wrapping.
      const bool aligned = plain.size() == 20 && plain.front() == ' ' && written.size() < 20;
      return WithQuoted(line.bytes, at,
                        (aligned ? std::string(20 - written.size(), ' ') : "") + written + (blank ? " " : ""));
    }
    case SourceRole::AskLength: {
      // "Ask 30 1": the length is the first word after the command.
      const std::size_t command = line.bytes.find_first_not_of(' ');
      // On a blank line command is npos, and a search from there finds nothing either, so the test
      // below catches both cases before substr is reached.
      const std::size_t afterCommand = line.bytes.find(' ', command);
      if (command == std::string::npos || afterCommand == std::string::npos) return line.bytes;
      const std::size_t word = line.bytes.find_first_not_of(' ', afterCommand);
      if (word == std::string::npos) return line.bytes;
      // With nothing after the length, find gives npos; taking the line's size instead makes the
      // substr below empty rather than throwing.
      const std::size_t wordEnd = std::min(line.bytes.find(' ', word), line.bytes.size());
      // In "Ask 30 1" afterCommand is 3 and wordEnd is 6, so "Ask" and " 1" are kept around the
      // new length. Several blanks before the old length become one.
      return line.bytes.substr(0, afterCommand) + " " + BoardAskLengthText(board, value) + line.bytes.substr(wordEnd);
    }
    case SourceRole::Kept:
    case SourceRole::Locked:
      break;
  }
  return line.bytes;
}

// Guards the header index and QuestionAt, which are used with the line's number unchecked. Kept
// and locked lines name no field and pass.
bool ValidNumber(const Questionnaire& q, const QuestionnaireExtension& e, const SourceLine& line) {
  if (line.role == SourceRole::Header) return line.number >= 1 && line.number <= 3;
  if (HoldsQuestion(line.role)) return line.number >= 1 && line.number <= e.QuestionCount();
  (void)q;
  return true;
}

}  // namespace

// The number must have passed ValidNumber for the role. Markoff shares the question's text and
// Dashes the answer length, so changing one field rewrites both the line that asks and the row
// drawn above it.
std::string SourceFieldValue(const Questionnaire& q, const QuestionnaireExtension& e, SourceRole role, int number) {
  switch (role) {
    case SourceRole::Header:
      return HeaderAsWritten(q, number);
    case SourceRole::QuestionText:
    case SourceRole::Markoff:
      return QuestionAt(q, e, number).questionText.Str();
    case SourceRole::Dashes:
    case SourceRole::AskLength:
      return QuestionAt(q, e, number).answerLength.Str();
    case SourceRole::Label:
      return QuestionAt(q, e, number).outputLabel.Str();
    case SourceRole::Kept:
    case SourceRole::Locked:
      break;
  }
  return {};
}

// A line whose number doesn't fit keeps its old value; SourceRefusal reports it later.
void SetSourceValues(const Questionnaire& q, QuestionnaireExtension& e) {
  for (SourceLine& line : e.source.lines)
    if (HoldsField(line.role) && ValidNumber(q, e, line)) line.value = SourceFieldValue(q, e, line.role, line.number);
  e.source.shape = ScriptShape(q, e);
}

std::uint64_t ScriptShape(const Questionnaire& q, const QuestionnaireExtension& e) {
  Questionnaire shape = q;
  QuestionnaireExtension rest = e;
  // The lines' own bytes are left out of the hash, since WriteSource changes them without changing
  // the shape. The loop below therefore reads the lines from e, not from rest.
  rest.source = {};
  shape.outputName.Assign("FILENAME");
  shape.questionLimit = 20;
  // Centring alters only how a header is written, and a Header line takes that up through
  // HeaderAsWritten.
  shape.centerHeaders.Assign("N");
  // A field the lines hold counts only as there or not, for a question (its
  // being complete decides whether it is asked); a header the lines hold
  // not at all.
  const auto blank = [](auto& field) {
    // "Name?" changed to "Full name?" is "x" both times and hashes alike; a text that was emptied
    // stays empty, so the shape differs and the change is refused.
    if (!field.Empty()) field.Assign("x");
  };
  for (const SourceLine& line : e.source.lines) {
    if (!HoldsField(line.role) || !ValidNumber(q, e, line)) continue;
    if (line.role == SourceRole::Header) {
      shape.headers[static_cast<std::size_t>(line.number - 1)].Assign("");
      continue;
    }
    Question& question = QuestionAt(shape, rest, line.number);
    if (line.role == SourceRole::QuestionText || line.role == SourceRole::Markoff) blank(question.questionText);
    if (line.role == SourceRole::Dashes || line.role == SourceRole::AskLength) blank(question.answerLength);
    if (line.role == SourceRole::Label) blank(question.outputLabel);
  }
  const DefinitionRecord record = BuildDefinitionRecord(shape);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : record.Bytes() + SidecarBytes(rest, record)) {
    // Without the cast, a byte above 127 could be sign-extended and disturb the high bits of the
    // hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string SourceRefusal(const Questionnaire& q, const QuestionnaireExtension& e, Board board) {
  const ScriptSource& source = e.source;
  if (!source.present) return "";
  const std::string name(DescriptionOf(source.board).name);
  if (board != source.board)
    return "the questionnaire was opened from a script for " + name + ", whose lines are kept as written for " + name +
           ": Save writes it for " + name + " only";
  // ScriptShape passes over lines with a bad number without a word, so they are looked for here
  // first.
  for (const SourceLine& line : source.lines)
    if (!ValidNumber(q, e, line)) return "a kept line of the script names a question the questionnaire doesn't have";
  if (ScriptShape(q, e) != source.shape)
    return "the questionnaire was opened from a script whose lines are kept as written: a header, a question's text, "
           "label or answer length can be changed in them, but not what this change touches (the questions there are, "
           "colours, kinds, options, conditions, steps, security or flags)";
  return "";
}

WrittenSource WriteSource(const Questionnaire& q, const QuestionnaireExtension& e, Board board) {
  WrittenSource out;
  out.source = e.source;
  std::vector<SourceLine> lines;
  for (SourceLine line : e.source.lines) {
    // An unchanged value leaves the line's bytes alone, even where the program would have written
    // them in another way.
    if (HoldsField(line.role) && ValidNumber(q, e, line)) {
      const std::string value = SourceFieldValue(q, e, line.role, line.number);
      // If no other line holds a header whose line is dropped here, typing that header again later
      // changes the shape and is refused.
      if (value != line.value) {
        // A header taken out takes its line with it.
        if (line.role == SourceRole::Header && value.empty()) continue;
        line.bytes = Rewritten(line, value, board);
        line.value = value;
      }
    }
    out.lines.push_back(line.bytes);
    // Each line brings its own end, so a script that mixes CR LF and LF stays mixed.
    out.bytes += line.bytes + line.end;
    lines.push_back(std::move(line));
  }
  out.bytes += e.source.tail;
  out.source.lines = std::move(lines);
  QuestionnaireExtension written = e;
  // The shape depends on which fields the lines hold, so it is taken with the new lines in place,
  // after any header line has gone.
  written.source = out.source;
  out.source.shape = ScriptShape(q, written);
  return out;
}

bool MoveLockedLine(ScriptSource& source, std::size_t index, int by) {
  if (index >= source.lines.size() || source.lines[index].role != SourceRole::Locked || (by != -1 && by != 1))
    return false;
  if ((by < 0 && index == 0) || (by > 0 && index + 1 >= source.lines.size())) return false;
  const std::size_t other = by < 0 ? index - 1 : index + 1;
  // The ends travel with their lines. When the last line has none and moves up, the swap below
  // gives it its neighbour's end; otherwise the two would run together as one line.
  std::swap(source.lines[index], source.lines[other]);
  // A line without an end stays the last.
  if (source.lines[index].end.empty() || source.lines[other].end.empty())
    std::swap(source.lines[index].end, source.lines[other].end);
  return true;
}

bool DeleteLockedLine(ScriptSource& source, std::size_t index) {
  if (index >= source.lines.size() || source.lines[index].role != SourceRole::Locked) return false;
  // The last line, when it has no end, gives its want of one to the line before.
  if (index + 1 == source.lines.size() && index > 0 && source.lines[index].end.empty())
    source.lines[index - 1].end.clear();
  source.lines.erase(source.lines.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::string SourceLineTag(const SourceLine& line) {
  const std::string question = "question " + std::to_string(line.number);
  switch (line.role) {
    case SourceRole::Kept:
      return "held";
    case SourceRole::Locked:
      return "locked";
    case SourceRole::Header:
      return "header " + std::to_string(line.number);
    case SourceRole::QuestionText:
      return question + " text";
    // The blanks with the bracket and the dashes belong to the same row, so they share a tag.
    case SourceRole::Markoff:
    case SourceRole::Dashes:
      return question + " markoff";
    case SourceRole::AskLength:
      return question + " length";
    case SourceRole::Label:
      return question + " label";
  }
  return "held";
}
