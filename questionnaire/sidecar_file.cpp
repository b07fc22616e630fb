/*
 * Reads and writes the text sidecar that holds what the .SVY record has no room for: further
 * questions, question forms, the two sequences and a kept script. SidecarBytes writes it line by
 * line. ParseSidecar goes the other way: it cuts the bytes at each LF, Split makes words of a
 * line, and Reader takes them through its sections into an extension, which Finish checks as a
 * whole. A fingerprint of the record ties the two files together, and a mark in the record tells
 * LoadSidecarBeside that a sidecar belongs there. A change to the written form needs the same
 * change in Reader.
 */
#include "questionnaire/sidecar_file.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "files/regular_file.h"
#include "boards/board_model.h"
#include "text/ascii_case.h"

namespace {

// The version number follows the closing blank directly, with nothing after it on the line.
constexpr std::string_view kFirstLine = "askwrite sidecar ";
// Both line limits count the bytes without the LF.
constexpr std::size_t kLongestLine = 512;
// A line of the script section holds a kept line of up to 1024 bytes, each
// perhaps written %XX, and a field's value.
constexpr std::size_t kLongestScriptLine = 4096;
// 1,048,576 lines, counted without the tail.
constexpr std::size_t kMostScriptLines = 1 << 20;

struct RoleName {
  SourceRole role;
  std::string_view name;
};
// These names are the file format: the writer and Reader share this table, so renaming one makes
// existing sidecars unreadable.
constexpr RoleName kRoleNames[] = {
    {SourceRole::Kept, "kept"},         {SourceRole::Locked, "locked"},   {SourceRole::Header, "header"},
    {SourceRole::QuestionText, "text"}, {SourceRole::Markoff, "markoff"}, {SourceRole::Dashes, "dashes"},
    {SourceRole::AskLength, "length"},  {SourceRole::Label, "label"},
};
std::string_view NameOf(SourceRole role) {
  for (const RoleName& r : kRoleNames)
    if (r.role == role) return r.name;
  return "kept";
}
std::optional<SourceRole> RoleNamed(std::string_view name) {
  for (const RoleName& r : kRoleNames)
    if (r.name == name) return r.role;
  return std::nullopt;
}
// Applies to the asking and the after sequence separately.
constexpr std::size_t kMostItems = 4096;
// The mark goes in the last character byte of the output name.
constexpr std::size_t kMarkByte = 13;
constexpr std::uint8_t kMark = 'X';

const char* KindName(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Choice:
      return "choice";
    case QuestionKind::YesNo:
      return "yesno";
    default:
      return "text";
  }
}

// Encodes control bytes, the quote, the percent sign and bytes from 127 up as %XX: a quote becomes
// %22 and byte 129 becomes %81. The result holds no LF or inner quote, so a text can't break its
// line or end early. Split undoes it.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == '"' || b == '%' || b >= 127) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// One line's words: bare words split at blanks, and quoted texts decoded.
struct Words {
  std::vector<std::string> words;
  // Runs parallel to words, entry for entry. It keeps a quoted "end", which is data, apart from
  // the bare keyword end.
  std::vector<bool> quoted;
};

// Takes upper-case digits only, the form Quoted writes; -1 means no digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends to out without clearing it, so each line needs a fresh Words. On false, reason is set
// and out may hold the words before the fault.
bool Split(std::string_view line, Words& out, std::string& reason) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    if (line[i] != '"') {
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '"') ++i;
      // A bare word also ends at a quote, so a"b" gives the bare word a and the quoted word b. A
      // CR before the LF stays in the word, and "end" with a CR is no longer the keyword.
      out.words.emplace_back(line.substr(start, i - start));
      out.quoted.push_back(false);
      continue;
    }
    std::string text;
    // Starts after the opening quote and stops on the closing one. Running out of line first is a
    // refusal.
    for (++i;; ++i) {
      if (i >= line.size()) return reason = "a quoted text without its closing quote", false;
      const char c = line[i];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
        return reason = "a raw control or non-ASCII byte in a quoted text", false;
      if (c != '%') {
        text += c;
        continue;
      }
      // The bounds are tested before each digit is read, so a % among the last two characters of
      // the line is refused, not read past the end.
      const int high = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
      const int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
      if (high < 0 || low < 0) return reason = "a % not followed by two upper-case hex digits", false;
      text += static_cast<char>(high * 16 + low);
      // Skips the two digits; the loop's own step then passes the % sign's place.
      i += 2;
    }
    ++i;
    // A closing quote must be followed by a blank or the line's end, so "a""b" is refused.
    if (i < line.size() && line[i] != ' ') return reason = "a quoted text followed by no blank", false;
    out.words.push_back(std::move(text));
    out.quoted.push_back(true);
  }
  return true;
}

// Accepts one spelling per number: "7" passes, "07" and "+7" don't. Six characters at most keep
// the value well inside int. Both limits are inclusive.
std::optional<int> Number(std::string_view word, int low, int high) {
  if (word.empty() || word.size() > 6 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) return std::nullopt;
  return value;
}

// Maps A1 to D8 onto 1 to 32, eight to a letter: B3 is 1 * 8 + 3 = 11.
std::optional<int> Flag(std::string_view word) {
  if (word.size() != 2 || word[0] < 'A' || word[0] > 'D' || word[1] < '1' || word[1] > '8') return std::nullopt;
  return (word[0] - 'A') * 8 + (word[1] - '0');
}

// Takes the lines in order and fills the caller's extension as it goes. Use it as SetVersion, Line
// for each line after the first, then Finish. After a false return the extension may be half
// filled and must be dropped. Both constructor arguments are kept by reference and must outlive
// the reader.
class Reader {
 public:
  Reader(const Questionnaire& q, QuestionnaireExtension& e) : q_(q), e_(e) {}

  // The line's meaning; false with the reason.
  bool Line(const Words& l, std::string& reason) {
    const auto& w = l.words;
    // Both helpers are false for an index past the last word, so a form can be tested without a
    // separate length check.
    const auto bare = [&l](std::size_t i) { return i < l.words.size() && !l.quoted[i]; };
    const auto text = [&l](std::size_t i) { return i < l.words.size() && l.quoted[i]; };
    if (w.empty()) return reason = "an empty line", false;
    if (!bare(0)) return reason = "a line starting with a quoted text", false;
    const std::string& key = w[0];
    if (state_ == State::Header && key == "definition") {
      if (w.size() != 2 || !bare(1) || w[1].size() != 16)
        return reason = "the form is definition HASH (16 hex digits)", false;
      std::uint64_t value = 0;
      const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + 16, value, 16);
      if (ec != std::errc() || end != w[1].data() + 16)
        return reason = "the definition's fingerprint is not 16 hex digits", false;
      // Only stored here. LoadSidecarBeside compares it with the record, so ParseSidecar alone
      // accepts a sidecar of another definition.
      fingerprint_ = value;
      state_ = State::Questions;
      return true;
    }
    if (state_ == State::Header) return reason = "the second line must be definition HASH", false;
    // Stands before the section tests because each section may be the last one, even an empty
    // question section.
    if (key == "end") {
      if (w.size() != 1) return reason = "the form is end", false;
      state_ = State::Ended;
      return true;
    }
    if (key == "script") {
      // May follow any of the earlier sections, as all of them are optional.
      if (version_ < 2 || state_ == State::Script)
        return reason = "a script section in a version 1 sidecar, or a second one", false;
      std::optional<Board> board;
      for (Board b : kBoards)
        if (bare(1) && w[1] == DescriptionOf(b).key) board = b;
      std::uint64_t shape = 0;
      // The word count is tested first, which makes the later uses of w[2] valid. Sixteen hex
      // digits always fit in 64 bits, so reaching the last one is proof enough that the number is
      // good.
      if (w.size() != 3 || !board || !bare(2) || w[2].size() != 16 ||
          std::from_chars(w[2].data(), w[2].data() + 16, shape, 16).ptr != w[2].data() + 16)
        return reason = "the form is script BOARD SHAPE (16 hex digits)", false;
      e_.source.present = true;
      e_.source.board = *board;
      e_.source.shape = shape;
      state_ = State::Script;
      return true;
    }
    // Has to come before the question and sequence branches, since the script section has its own
    // keywords.
    if (state_ == State::Script) {
      if (key == "tail") {
        if (w.size() != 2 || !text(1) || w[1].size() > 1024)
          return reason = "the form is tail \"BYTES\" (up to 1024)", false;
        e_.source.tail = w[1];
        return true;
      }
      const std::optional<SourceRole> role = RoleNamed(key);
      if (!role) return reason = "an unknown line in the script section", false;
      if (e_.source.lines.size() == kMostScriptLines) return reason = "more than a million script lines", false;
      SourceLine line;
      line.role = *role;
      std::size_t i = 1;
      // Roles that hold a field carry its number and value before the bytes: text 3 "Name" "BYTES"
      // against kept "BYTES". From here on, i is the index of the bytes.
      if (HoldsField(*role)) {
        const std::optional<int> n = bare(1) ? Number(w[1], 1, kMostQuestions) : std::nullopt;
        if (!n || !text(2) || w[2].size() > 64) return reason = "the form is ROLE N \"VALUE\" \"BYTES\"", false;
        line.number = *n;
        line.value = w[2];
        i = 3;
      }
      if (!text(i) || w[i].size() > 1024) return reason = "a script line is a quoted text of up to 1024 bytes", false;
      line.bytes = w[i];
      // The last word names the line end. Without it the line keeps the default end of SourceLine,
      // which the format reads as CR LF.
      if (w.size() == i + 2 && bare(i + 1) && (w[i + 1] == "lf" || w[i + 1] == "none"))
        line.end = w[i + 1] == "lf" ? "\n" : "";
      else if (w.size() != i + 1)
        return reason = "a script line ends in lf, none or nothing (CR LF)", false;
      e_.source.lines.push_back(std::move(line));
      return true;
    }
    if (key == "asking" || key == "after") {
      const State next = key == "asking" ? State::Asking : State::After;
      // Relies on the order of State: a section is refused once it or a later one has begun.
      // Skipping asking and starting with after is allowed.
      if (w.size() != 1 || state_ >= next) return reason = "the sections go asking, then after, each once", false;
      if (next == State::Asking) askingSeen_ = true;
      state_ = next;
      return true;
    }
    if (state_ == State::Questions) {
      if (key == "question") {
        // The wide range up to 1000 lets the two checks below give their own reasons for a number
        // out of order or too high.
        const std::optional<int> n = bare(1) ? Number(w[1], 1, 1000) : std::nullopt;
        if (w.size() != 5 || !n || !text(2) || !text(3) || !text(4))
          return reason = "the form is question N \"TEXT\" \"LABEL\" \"LENGTH\"", false;
        // Numbers must run on without gaps from the questions already counted, because a
        // question's place in moreQuestions is its only stored number.
        if (*n != e_.QuestionCount() + 1) return reason = "question " + std::to_string(*n) + " out of order", false;
        if (*n > kMostQuestions) return reason = "more than " + std::to_string(kMostQuestions) + " questions", false;
        // Lengths are those of the decoded texts, so %81 counts as one character. They are checked
        // before Assign so that an overlong text is refused and not shortened.
        if (w[2].size() > 55 || w[3].size() > 20 || w[4].size() > 2)
          return reason = "a question text over 55, label over 20 or length over 2 characters", false;
        Question question;
        question.questionText.Assign(w[2]);
        question.outputLabel.Assign(w[3]);
        question.answerLength.Assign(w[4]);
        e_.moreQuestions.push_back(question);
        return true;
      }
      if (key == "form") {
        const std::optional<int> n = bare(1) ? Number(w[1], 1, kMostQuestions) : std::nullopt;
        if (!n || w.size() < 3 || w.size() > 4 || !bare(2)) return reason = "the form is form N KIND", false;
        // A second form is refused because it would mix with the kind and options of the first.
        if (formSeen_[static_cast<std::size_t>(*n)])
          return reason = "a second form for question " + std::to_string(*n), false;
        formSeen_[static_cast<std::size_t>(*n)] = true;
        QuestionForm& form = e_.Form(*n);
        if (w[2] == "text")
          form.kind = QuestionKind::FreeText;
        else if (w[2] == "choice")
          form.kind = QuestionKind::Choice;
        else if (w[2] == "yesno")
          form.kind = QuestionKind::YesNo;
        else
          return reason = "a kind of question other than text, choice and yesno", false;
        // The optional fourth word; the kind is already set above, so it can be tested here.
        if (w.size() == 4) {
          if (w[3] != "capitalise" || form.kind != QuestionKind::FreeText)
            return reason = "only a text question takes capitalise", false;
          form.capitalise = true;
        }
        return true;
      }
      if (key == "option") {
        const std::optional<int> n = bare(1) ? Number(w[1], 1, kMostQuestions) : std::nullopt;
        if (w.size() != 4 || !n || !bare(2) || w[2].size() != 1 || !text(3) || w[3].size() > 55)
          return reason = "the form is option N KEY \"TEXT\" (up to 55 characters)", false;
        QuestionForm& form = e_.Form(*n);
        // A choice's form line must come before its options. The kind alone wouldn't do, as Line
        // also needs to know that the form was really given.
        if (!formSeen_[static_cast<std::size_t>(*n)] || form.kind != QuestionKind::Choice)
          return reason = "an option for question " + std::to_string(*n) + ", which is no choice", false;
        // Keys are unique within a question, and lower-case letters are refused, so "a" can't
        // stand beside "A".
        if (FindOption(form, w[2][0]) != nullptr || (w[2][0] >= 'a' && w[2][0] <= 'z'))
          return reason = "option key " + w[2] + " is repeated or not upper case", false;
        if (form.options.size() == static_cast<std::size_t>(kMostOptions))
          return reason = "more than " + std::to_string(kMostOptions) + " options", false;
        ChoiceOption option;
        option.key = w[2][0];
        option.text.Assign(w[3]);
        form.options.push_back(option);
        return true;
      }
      return reason = "an unknown line before the sequences", false;
    }
    if (state_ != State::Asking && state_ != State::After) return reason = "a line after end", false;
    // From here on one parser serves both sequences; the current section only picks the list that
    // grows.
    std::vector<SequenceItem>& items = state_ == State::Asking ? e_.asking : e_.afterAnswers;
    if (items.size() == kMostItems)
      return reason = "more than " + std::to_string(kMostItems) + " items in a sequence", false;
    SequenceItem item;
    // Each test checks the whole form of its item, so a known word with a wrong argument ends in
    // the last branch with the general reason. Number is called again for its value, which the
    // test has shown to be there.
    if (key == "ask" && w.size() == 2 && bare(1) && Number(w[1], 1, kMostQuestions)) {
      item = {ItemKind::Question, *Number(w[1], 1, kMostQuestions), false, {}};
    } else if (key == "if" && w.size() == 3 && bare(1) && Number(w[1], 1, kMostQuestions) && text(2)) {
      item = {ItemKind::If, *Number(w[1], 1, kMostQuestions), false, w[2]};
    } else if ((key == "else" || key == "endif" || key == "pause") && w.size() == 1) {
      item.kind = key == "else" ? ItemKind::Else : key == "endif" ? ItemKind::EndIf : ItemKind::WaitEnter;
    } else if (key == "file" && w.size() == 2 && text(1)) {
      item = {ItemKind::DisplayFile, 0, false, w[1]};
    } else if (key == "security" && w.size() == 2 && bare(1) && Number(w[1], 1, 32000)) {
      // Zero is refused, so an item that sets the security level carries 1 to 32000.
      item = {ItemKind::SetSecurity, *Number(w[1], 1, 32000), false, {}};
    } else if (key == "flag" && w.size() == 3 && bare(1) && Flag(w[1]) && (w[2] == "on" || w[2] == "off")) {
      item = {ItemKind::SetFlag, *Flag(w[1]), w[2] == "on", {}};
    } else {
      return reason = "an unknown or malformed item", false;
    }
    items.push_back(std::move(item));
    return true;
  }

  // Call once after the last line, for the rules that a single line can't show. ExtensionProblem
  // judges the finished extension against the questionnaire; an empty reason means no objection.
  bool Finish(std::string& reason) {
    // A file cut exactly between two lines has only whole lines left, so the missing end line is
    // what gives it away.
    if (state_ != State::Ended) return reason = "cut off: no end line", false;
    // An asking line without items is no way to say "no sequence"; the writer leaves the section
    // out then.
    if (askingSeen_ && e_.asking.empty()) return reason = "an empty asking sequence", false;
    reason = ExtensionProblem(q_, e_);
    if (!reason.empty()) return false;
    // Headers are numbered 1 to 3, and the other roles with a field name a question, which must
    // exist in the record or among the added ones.
    for (const SourceLine& line : e_.source.lines)
      if ((line.role == SourceRole::Header && line.number > 3) ||
          (HoldsField(line.role) && line.role != SourceRole::Header && line.number > e_.QuestionCount()))
        return reason = "a script line for header or question " + std::to_string(line.number) + ", which is not there",
               false;
    return true;
  }

  // Must run before the first script line, which version 1 refuses.
  void SetVersion(int version) { version_ = version; }

  std::uint64_t fingerprint() const { return fingerprint_; }

 private:
  // The order of the values counts: Line compares them with >= to keep the sections in sequence.
  enum class State { Header, Questions, Asking, After, Script, Ended };
  int version_ = 1;
  const Questionnaire& q_;
  QuestionnaireExtension& e_;
  State state_ = State::Header;
  bool askingSeen_ = false;
  // Indexed by question number; entry 0 is unused.
  std::array<bool, kMostQuestions + 1> formSeen_{};
  std::uint64_t fingerprint_ = 0;
};

// Writes the items in their stored order, each in the exact form that the sequence branch of
// Reader::Line takes.
void WriteItems(std::string& out, const std::vector<SequenceItem>& items) {
  for (const SequenceItem& item : items) {
    switch (item.kind) {
      case ItemKind::Question:
        out += "ask " + std::to_string(item.number) + "\n";
        break;
      case ItemKind::If:
        out += "if " + std::to_string(item.number) + " " + Quoted(item.text) + "\n";
        break;
      case ItemKind::Else:
        out += "else\n";
        break;
      case ItemKind::EndIf:
        out += "endif\n";
        break;
      case ItemKind::WaitEnter:
        out += "pause\n";
        break;
      case ItemKind::DisplayFile:
        out += "file " + Quoted(item.text) + "\n";
        break;
      case ItemKind::SetSecurity:
        out += "security " + std::to_string(item.number) + "\n";
        break;
      case ItemKind::SetFlag:
        out += "flag " + FlagName(item.number) + (item.on ? " on\n" : " off\n");
        break;
    }
  }
}

}  // namespace

// The 64-bit FNV-1a hash over all bytes of the record, in order. It notices a changed record, the
// sidecar mark included, so it must be taken from the record as it goes to disk.
std::uint64_t DefinitionFingerprint(const DefinitionRecord& record) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : record.Bytes()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Sets the mark only when the extension holds something and the name is under 13 characters. At 13
// that byte belongs to the name and stays as it is.
DefinitionRecord BuildDefinitionRecordWith(const Questionnaire& q, const QuestionnaireExtension& e) {
  DefinitionRecord record = BuildDefinitionRecord(q);
  if (!e.Empty() && q.outputName.Size() < kMarkByte) record.outputName[kMarkByte] = kMark;
  return record;
}

// Byte 0 is the name's length. Testing it keeps a 13-character name that ends in X from passing
// for a mark.
bool RecordMarksSidecar(const DefinitionRecord& record) {
  return record.outputName[0] < kMarkByte && record.outputName[kMarkByte] == kMark;
}

// The record must be the one written beside the sidecar, from BuildDefinitionRecordWith; with any
// other, the fingerprint won't match on loading.
std::string SidecarBytes(const QuestionnaireExtension& e, const DefinitionRecord& record) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hash(16, '0');
  std::uint64_t fingerprint = DefinitionFingerprint(record);
  // Fills the digits from the right, four bits at a time. Leading zeros stay, so there are 16
  // digits, as Reader demands.
  for (int i = 15; i >= 0; --i, fingerprint >>= 4) hash[static_cast<std::size_t>(i)] = kHex[fingerprint & 15];
  // Version 2 only for what version 1 can't say: the script's lines.
  std::string out = std::string(kFirstLine) + (e.source.present ? "2" : "1") + "\n";
  out += "definition " + hash + "\n";
  for (std::size_t i = 0; i < e.moreQuestions.size(); ++i) {
    const Question& q = e.moreQuestions[i];
    // The first added question takes the number after the last slot, which is the one Reader
    // expects next.
    out += "question " + std::to_string(kQuestionSlots + 1 + static_cast<int>(i)) + " " +
           Quoted(q.questionText.View()) + " " + Quoted(q.outputLabel.View()) + " " + Quoted(q.answerLength.View()) +
           "\n";
  }
  for (int n = 1; n <= kMostQuestions; ++n) {
    const QuestionForm& form = e.Form(n);
    // Default forms are left out; a question without a form line reads back as the default.
    if (form.IsDefault()) continue;
    out += "form " + std::to_string(n) + " " + KindName(form.kind) + (form.capitalise ? " capitalise\n" : "\n");
    for (const ChoiceOption& option : form.options)
      out += "option " + std::to_string(n) + " " + std::string(1, option.key) + " " + Quoted(option.text.View()) + "\n";
  }
  if (!e.asking.empty()) {
    out += "asking\n";
    WriteItems(out, e.asking);
  }
  if (!e.afterAnswers.empty()) {
    out += "after\n";
    WriteItems(out, e.afterAnswers);
  }
  if (e.source.present) {
    std::string shape(16, '0');
    std::uint64_t value = e.source.shape;
    for (int i = 15; i >= 0; --i, value >>= 4) shape[static_cast<std::size_t>(i)] = kHex[value & 15];
    out += "script " + std::string(DescriptionOf(e.source.board).key) + " " + shape + "\n";
    for (const SourceLine& line : e.source.lines) {
      out += NameOf(line.role);
      if (HoldsField(line.role)) out += " " + std::to_string(line.number) + " " + Quoted(line.value);
      // The line end is written as lf or none, and left out for CR LF, the common case in a
      // script.
      out += " " + Quoted(line.bytes) + (line.end == "\n" ? " lf" : line.end.empty() ? " none" : "") + "\n";
    }
    if (!e.source.tail.empty()) out += "tail " + Quoted(e.source.tail) + "\n";
  }
  return out + "end\n";
}

// Returns the whole extension or an error, never a part of one. The error's number is 0 because
// the fault lies in the content, not in a system call.
Result<ParsedSidecar> ParseSidecar(std::string_view bytes, const Questionnaire& q) {
  std::string reason;
  const auto refused = [&reason] { return Error{0, reason}; };
  // A sidecar that keeps a script's lines may be as large as the script
  // written out; any other is a few kilobytes.
  const bool withScript = bytes.starts_with(std::string(kFirstLine) + "2\n");
  // The first line alone decides the size limit, before anything is parsed. The larger one is for
  // sidecars that open with version 2 exactly.
  if (bytes.size() > (withScript ? kLargestScriptSidecar : kLargestSidecar)) {
    reason = withScript ? "is over 16 MB" : "is over 64 KB; a sidecar is a few kilobytes";
    return refused();
  }
  QuestionnaireExtension e;
  Reader reader(q, e);
  int number = 0;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    // The last line needs its LF too; without one the file counts as cut off.
    if (lf == std::string_view::npos) {
      reason = "line " + std::to_string(number + 1) + ": cut off: no line end";
      return refused();
    }
    const std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf + 1);
    ++number;
    const std::string at = "line " + std::to_string(number) + ": ";
    // The first line keeps the short limit even in a sidecar with a script.
    if (line.size() > (withScript && number > 1 ? kLongestScriptLine : kLongestLine)) {
      reason = at + "over " + std::to_string(kLongestLine) + " bytes";
      return refused();
    }
    if (number == 1) {
      if (!line.starts_with(kFirstLine)) {
        reason = "line 1: not an askwrite sidecar";
        return refused();
      }
      const std::string_view version = line.substr(kFirstLine.size());
      const std::optional<int> v = Number(version, 1, 999999);
      if (!v) {
        reason = "line 1: the version is not a number";
        return refused();
      }
      // A newer version is refused at once, before its lines could be misread under the rules of
      // this one.
      if (*v > kSidecarVersion) {
        reason =
            "is of version " + std::to_string(*v) + "; this program reads version " + std::to_string(kSidecarVersion);
        return refused();
      }
      reader.SetVersion(*v);
      continue;
    }
    Words words;
    std::string why;
    // Reader sees a line only when Split took all of it; either one leaves its reason in why.
    if (!Split(line, words, why) || !reader.Line(words, why)) {
      reason = at + why;
      return refused();
    }
  }
  // Without this test, empty input would skip the loop and be reported as cut off.
  if (number == 0) {
    reason = "is empty";
    return refused();
  }
  if (!reader.Finish(reason)) return refused();
  return ParsedSidecar{std::move(e), reader.fingerprint()};
}

// Any failure but "no such file" counts as existing, so a sidecar that is there but can't be read
// isn't taken for absent.
bool SidecarExists(const std::string& hostPath) {
  const Result<std::string> read = ReadRegularFile(hostPath, 0);
  return read || read.error().number != ENOENT;
}

// Changes just the last letter and keeps its case: a.svy gives a.svx and A.SVY gives A.SVX. Any
// other path gets .SVX added, so notes becomes notes.SVX.
std::string SidecarPathFor(std::string_view path) {
  std::string out(path);
  if (out.size() >= 4 && EqualsIgnoringCase(std::string_view(out).substr(out.size() - 4), ".SVY")) {
    out.back() = out.back() == 'y' ? 'x' : 'X';
    return out;
  }
  return out + ".SVX";
}

// Has three outcomes: a loaded extension, a problem text, or neither when there is no sidecar and
// the record has no mark.
SidecarLoad LoadSidecarBeside(const std::string& definitionHostPath, const DefinitionRecord& record,
                              const Questionnaire& q) {
  const std::string path = SidecarPathFor(definitionHostPath);
  // The bare name, for messages. Without a "/" the search gives npos, and adding 1 wraps to 0,
  // which takes the whole path.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const Result<std::string> read = ReadRegularFile(path, kLargestScriptSidecar + 1);
  if (!read) {
    // A missing file is a problem only if the record is marked; any other read error is reported
    // at once.
    if (read.error().number != ENOENT) return {{}, false, name + ": " + read.error().text};
    if (RecordMarksSidecar(record)) return {{}, false, name + " is missing"};
    return {};
  }
  Result<ParsedSidecar> parsed = ParseSidecar(*read, q);
  if (!parsed) return {{}, false, name + ": " + parsed.error().text};
  // A well-formed sidecar is still refused when the record has changed since, as its question
  // numbers may no longer fit the definition.
  if (parsed->fingerprint != DefinitionFingerprint(record))
    return {{}, false, name + " was written with another version of the .SVY"};
  return {std::move(parsed->extension), true, ""};
}
