#include "questionnaire/answer_file.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/cp437.h"

namespace {

constexpr std::string_view kHeadStart = "*** ";
constexpr std::string_view kHeadEnd = " ***";
constexpr std::string_view kCompleted = " completed questionnaire at ";
constexpr std::string_view kOn = " on ";
constexpr char kDosEnd = '\x1a';  // ^Z, the end-of-file mark of DOS text files

// UTF-8 of each cp437 byte: ASCII as it is, control bytes as a blank (a CSV
// that reaches a terminal must not carry them), 128 to 255 their glyphs.
struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> size{};

  constexpr Utf8Table() {
    for (int b = 0; b < 256; ++b) {
      if (b < 32 || b == 127) {
        bytes[b][0] = ' ';
        size[b] = 1;
      } else {
        const int n = EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(b)), bytes[b].data());
        size[b] = static_cast<unsigned char>(n);
      }
    }
  }
};

constexpr Utf8Table kUtf8Table{};

void AppendUtf8Text(std::string& out, std::string_view text) {
  const Utf8Table& table = kUtf8Table;
  std::size_t run = 0;  // start of the printable ASCII not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 32 && b < 127) continue;
    out.append(text.data() + run, i - run);
    out.append(table.bytes[b].data(), table.size[b]);
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// HH:MM, the hour also as one digit.
bool IsClockTime(std::string_view t) {
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || t.size() != colon + 3) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (i != colon && !IsDigit(t[i])) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A number of one to digits digits, all of text.
bool ReadNumber(std::string_view text, std::size_t digits, int& value) {
  if (text.empty() || text.size() > digits) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int MonthFromName(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() != 3) return 0;
  char lower[3];
  for (std::size_t i = 0; i < 3; ++i) lower[i] = static_cast<char>(name[i] | 0x20);
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (kMonths[m] == std::string_view(lower, 3)) return static_cast<int>(m) + 1;
  return 0;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// What a byte needs in a CSV field: kQuoted puts the field in quotes, kQuote
// is doubled inside them, kConverted goes through the table.
enum : unsigned char { kPlain = 0, kQuoted = 1, kQuote = 2, kConverted = 4 };

constexpr std::array<unsigned char, 256> kByteNeeds = [] {
  std::array<unsigned char, 256> needs{};
  for (int b = 0; b < 256; ++b) needs[b] = (b < 32 || b >= 127) ? kConverted : kPlain;
  needs[','] = kQuoted;
  needs['"'] = kQuoted | kQuote;
  return needs;
}();

// Sixteen bytes at a time, as memchr scans: the compiler's vector types
// (SSE2 on x86-64, NEON on ARM) test a whole block for bytes below 32 or
// above 126, commas and quotes at once. A field shorter than a block is
// padded with a plain byte; a longer one ends with the block of its last 16
// bytes, which may overlap the one before.
using Block = unsigned char __attribute__((vector_size(16)));
using BlockMask = signed char __attribute__((vector_size(16)));  // what comparing blocks gives

bool AnySet(BlockMask mask) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

unsigned char BlockNeeds(const Block& x) {
  const auto converted = (x < 32) | (x > 126);
  const auto quote = x == '"';
  const auto comma = x == ',';
  if (!AnySet(converted | quote | comma)) return kPlain;
  unsigned char needs = kPlain;
  if (AnySet(converted)) needs |= kConverted;
  if (AnySet(quote)) needs |= kQuoted | kQuote;
  if (AnySet(comma)) needs |= kQuoted;
  return needs;
}

// What the bytes of text need together.
unsigned char FieldNeeds(std::string_view text) {
  Block x;
  if (text.size() < sizeof x) {
    char padded[sizeof x];
    std::memset(padded, 'a', sizeof padded);
    text.copy(padded, text.size());
    std::memcpy(&x, padded, sizeof x);
    return BlockNeeds(x);
  }
  unsigned char needs = kPlain;
  for (std::size_t i = 0; i + sizeof x < text.size(); i += sizeof x) {
    std::memcpy(&x, text.data() + i, sizeof x);
    needs |= BlockNeeds(x);
  }
  std::memcpy(&x, text.data() + text.size() - sizeof x, sizeof x);
  return needs | BlockNeeds(x);
}

// The first bytes that make a spreadsheet read a cell as a formula.
bool StartsLikeAFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<CompletionParts> ParseCompletionLine(std::string_view line) {
  if (line.size() < kHeadStart.size() + kHeadEnd.size() || !line.starts_with(kHeadStart) || !line.ends_with(kHeadEnd))
    return std::nullopt;
  const std::string_view inner = line.substr(kHeadStart.size(), line.size() - kHeadStart.size() - kHeadEnd.size());
  // The last one: a user name may hold the words, the time and date can't.
  const std::size_t completed = inner.rfind(kCompleted);
  if (completed == std::string_view::npos || completed == 0) return std::nullopt;
  const std::string_view rest = inner.substr(completed + kCompleted.size());
  const std::size_t on = rest.find(kOn);
  if (on == std::string_view::npos) return std::nullopt;
  const CompletionParts parts{inner.substr(0, completed), rest.substr(0, on), rest.substr(on + kOn.size())};
  if (!IsClockTime(parts.time) || TrimBlanks(parts.date).empty()) return std::nullopt;
  return parts;
}

std::string IsoDate(std::string_view date) {
  date = TrimBlanks(date);
  const std::size_t first = date.find_first_of("-/.");
  if (first == std::string_view::npos) return {};
  const std::size_t second = date.find(date[first], first + 1);
  if (second == std::string_view::npos) return {};
  const std::string_view a = date.substr(0, first);
  const std::string_view b = date.substr(first + 1, second - first - 1);
  const std::string_view c = date.substr(second + 1);
  int month = 0, day = 0, year = 0;
  if (const int named = MonthFromName(b); named != 0) {  // DD-Mon-YY
    month = named;
    if (!ReadNumber(a, 2, day)) return {};
  } else if (!ReadNumber(a, 2, month) || !ReadNumber(b, 2, day)) {  // MM-DD-YY
    return {};
  }
  if (c.size() == 2 && ReadNumber(c, 2, year))
    year += year >= 80 ? 1900 : 2000;
  else if (c.size() != 4 || !ReadNumber(c, 4, year))
    return {};
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return {};
  char iso[40];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
  return iso;
}

namespace {

// AppendCsvField after the separator (none when it is 0). Most fields are
// short printable ASCII, at most with a comma: they are put together in a
// buffer on the stack and appended at once.
void AppendField(std::string& out, char separator, std::string_view text, CellGuard guard) {
  const bool mark = guard == CellGuard::Formulas && StartsLikeAFormula(text);
  const unsigned char needs = FieldNeeds(text);
  if ((needs & ~kQuoted) == 0 && text.size() <= 256) {
    char field[256 + 4];
    std::size_t n = 0;
    if (separator != 0) field[n++] = separator;
    if (needs == kQuoted) field[n++] = '"';
    if (mark) field[n++] = '\'';
    n += text.copy(field + n, text.size());
    if (needs == kQuoted) field[n++] = '"';
    out.append(field, n);
    return;
  }
  if (separator != 0) out.push_back(separator);
  if (needs & kQuoted) out.push_back('"');
  if (mark) out.push_back('\'');
  const Utf8Table& table = kUtf8Table;
  std::size_t run = 0;  // start of the plain bytes not yet copied
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    const unsigned char need = kByteNeeds[b];
    if ((need & (kQuote | kConverted)) == 0) continue;
    out.append(text.data() + run, k - run);
    if (need & kQuote)
      out += "\"\"";
    else
      out.append(table.bytes[b].data(), table.size[b]);
    run = k + 1;
  }
  out.append(text.data() + run, text.size() - run);
  if (needs & kQuoted) out.push_back('"');
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view text, CellGuard guard) { AppendField(out, 0, text, guard); }

AnswerCsv::AnswerCsv(std::vector<AnswerColumn> columns, std::string sourceName, AnswerCsvOptions options)
    : columns_(std::move(columns)),
      sourceName_(std::move(sourceName)),
      options_(options),
      bareLabels_(columns_.size()),
      cellStart_(columns_.size(), 0),
      cellSize_(columns_.size(), 0),
      filled_(columns_.size(), 0) {
  partial_.reserve(256);
  cellText_.reserve(1024);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    std::string_view bare = columns_[i].label;
    while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
    bareLabels_[i].assign(bare);
  }
}

void AnswerCsv::Header(std::string& out) const {
  out += "User,Time,Date";
  for (const AnswerColumn& column : columns_) AppendField(out, ',', column.heading, options_.guard);
  out += "\r\n";
}

void AnswerCsv::NextFile(std::string sourceName) {
  sourceName_ = std::move(sourceName);
  lineNumber_ = 0;
}

void AnswerCsv::Feed(std::string_view bytes, std::string& out, std::string& reports) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!overlong_) {
      if (partial_.size() + piece.size() > kMaxAnswerLine + 1) {  // + 1: the CR
        overlong_ = true;
        partial_.clear();
      } else if (end != std::string_view::npos && partial_.empty()) {
        // The whole line is in this piece: no copy.
        ++lineNumber_;
        Line(piece, out, reports);
        bytes.remove_prefix(end + 1);
        continue;
      } else {
        partial_.append(piece);
      }
    }
    if (end == std::string_view::npos) return;
    ++lineNumber_;
    if (overlong_) {
      Report("is longer than " + std::to_string(kMaxAnswerLine) + " bytes; skipped", {}, reports);
      overlong_ = false;
    } else {
      Line(partial_, out, reports);
    }
    partial_.clear();
    bytes.remove_prefix(end + 1);
  }
}

void AnswerCsv::Finish(std::string& out, std::string& reports) {
  if (overlong_ || !partial_.empty()) {
    ++lineNumber_;
    // A DOS tool ends a text file with ^Z, also right after the last
    // answer: the file ends there.
    std::string_view last = partial_;
    while (last.ends_with(kDosEnd)) last.remove_suffix(1);
    if (overlong_)
      Report("is longer than " + std::to_string(kMaxAnswerLine) + " bytes; skipped", {}, reports);
    else
      Line(last, out, reports);
    partial_.clear();
    overlong_ = false;
  }
  if (state_ == State::InEntry) EndEntry(out);
  state_ = State::BeforeFirstEntry;
}

void AnswerCsv::Line(std::string_view line, std::string& out, std::string& reports) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Blank lines carry nothing, nor does the ^Z that ends a DOS file; they
  // are passed over wherever they stand.
  if (line.empty()) return;
  if ((line.back() == ' ' || line.back() == kDosEnd) && line.find_first_not_of(" \x1a") == std::string_view::npos)
    return;
  if (line.starts_with("***")) {
    CompletionLine(line, out, reports);
    return;
  }
  switch (state_) {
    case State::BeforeFirstEntry:
      Report("stands before the first completion line: ", line, reports);
      break;
    case State::SkippingEntry:
      break;
    case State::InEntry:
      Answer(line, reports);
      break;
  }
}

void AnswerCsv::CompletionLine(std::string_view line, std::string& out, std::string& reports) {
  if (state_ == State::InEntry) EndEntry(out);
  // Blanks after the closing stars (an editor's, or another board's) don't
  // make the line unreadable.
  std::string_view head = line;
  while (head.ends_with(' ')) head.remove_suffix(1);
  const std::optional<CompletionParts> parts = ParseCompletionLine(head);
  if (!parts) {
    Report(
        "is not a completion line (\"*** NAME completed questionnaire at HH:MM on DATE ***\"); "
        "the entry's lines are skipped: ",
        line, reports);
    state_ = State::SkippingEntry;
    return;
  }
  user_.assign(parts->user);
  time_.assign(parts->time);
  date_.assign(parts->date);
  state_ = State::InEntry;
  if (!options_.isoDates) return;
  if (time_.size() == 4) time_.insert(0, 1, '0');
  if (std::string iso = IsoDate(parts->date); !iso.empty())
    date_ = std::move(iso);
  else
    Report("has a date that is neither MM-DD-YY nor DD-Mon-YY; it is kept as written: ", line, reports);
}

// The length of the label that the line starts with, or 0. A line that is
// only the label without its trailing blanks (an editor may strip them) is
// an empty answer.
std::size_t AnswerCsv::MatchLength(std::size_t column, std::string_view line) const {
  const std::string_view label = columns_[column].label;
  if (!label.empty() && line.starts_with(label)) return label.size();
  const std::string_view bare = bareLabels_[column];
  if (!bare.empty() && line == bare) return bare.size();
  return 0;
}

// The unfilled column among from..to-1 with the longest label that the line
// starts with (of equal ones the first), or columns_.size().
std::size_t AnswerCsv::LongestMatch(std::size_t from, std::size_t to, std::string_view line,
                                    std::size_t& length) const {
  std::size_t best = columns_.size();
  length = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (filled_[i]) continue;
    const std::size_t n = MatchLength(i, line);
    if (n > length) {
      best = i;
      length = n;
    }
  }
  return best;
}

void AnswerCsv::Answer(std::string_view line, std::string& reports) {
  // The board writes the lines of an entry in script order, so a line that
  // starts with the next column's label is that column's, even when a later
  // label is longer ("City " and "City of birth ").
  if (next_ < columns_.size() && !filled_[next_]) {
    if (const std::size_t n = MatchLength(next_, line); n != 0) {
      Fill(next_, line.substr(n));
      return;
    }
  }
  // A line before it is missing: the longest label still to come, then (a
  // file put together by hand) one that an earlier line skipped.
  std::size_t length = 0;
  std::size_t column = LongestMatch(next_, columns_.size(), line, length);
  if (column == columns_.size()) column = LongestMatch(0, next_, line, length);
  if (column != columns_.size()) {
    Fill(column, line.substr(length));
    return;
  }
  bool repeated = false;  // the line is a filled column's
  for (std::size_t i = 0; i < columns_.size() && !repeated; ++i) repeated = filled_[i] && MatchLength(i, line) != 0;
  if (!repeated) ++unmatched_;
  Report(repeated ? "repeats an answer this entry already has; the first is kept: "
                  : "matches no label of the questionnaire: ",
         line, reports);
}

void AnswerCsv::Fill(std::size_t column, std::string_view answer) {
  cellStart_[column] = static_cast<std::uint32_t>(cellText_.size());
  cellSize_[column] = static_cast<std::uint32_t>(answer.size());
  cellText_.append(answer);
  filled_[column] = 1;
  ++answers_;
  next_ = column + 1;
}

void AnswerCsv::EndEntry(std::string& out) {
  if (sink_ != nullptr) {
    const AnswerEntry entry{user_,          time_,          date_, cellText_, cellStart_.data(), cellSize_.data(),
                            filled_.data(), columns_.size()};
    sink_->Entry(entry);
    for (std::size_t i = 0; i < columns_.size(); ++i) filled_[i] = 0;
    cellText_.clear();
    next_ = 0;
    ++rows_;
    return;
  }
  AppendField(out, 0, user_, options_.guard);
  AppendField(out, ',', time_, options_.guard);
  AppendField(out, ',', date_, options_.guard);
  const std::string_view text = cellText_;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    AppendField(out, ',', filled_[i] ? text.substr(cellStart_[i], cellSize_[i]) : std::string_view(), options_.guard);
    filled_[i] = 0;
  }
  cellText_.clear();
  next_ = 0;
  out += "\r\n";
  ++rows_;
}

void AnswerCsv::Report(std::string_view message, std::string_view line, std::string& reports) {
  ++reportCount_;
  reports += sourceName_;
  reports.push_back(':');
  reports += std::to_string(lineNumber_);
  reports += ": line ";
  reports += message;
  if (!line.empty()) {
    constexpr std::size_t kShown = 60;
    reports.push_back('"');
    AppendUtf8Text(reports, line.substr(0, kShown));
    if (line.size() > kShown) reports += "...";
    reports.push_back('"');
  }
  reports.push_back('\n');
}
