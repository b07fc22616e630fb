#include "questionnaire/answer_file.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::string_view kHeadStart = "*** ";
constexpr std::string_view kHeadEnd = " ***";
constexpr std::string_view kCompleted = " completed questionnaire at ";
constexpr std::string_view kOn = " on ";

// UTF-8 of each cp437 byte: ASCII as it is, control bytes as a blank (a CSV
// that reaches a terminal must not carry them), 128 to 255 from the C
// library's converter.
struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> size{};
  std::string error;

  Utf8Table() {
    for (int b = 0; b < 128; ++b) {
      bytes[b][0] = static_cast<char>(b < 32 || b == 127 ? ' ' : b);
      size[b] = 1;
    }
    iconv_t cd = iconv_open("UTF-8", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      error = std::string("no CP437 converter in the C library: ") + std::strerror(errno);
      for (int b = 128; b < 256; ++b) {
        bytes[b] = {'\xEF', '\xBF', '\xBD'};  // U+FFFD
        size[b] = 3;
      }
      return;
    }
    for (int b = 128; b < 256; ++b) {
      char in = static_cast<char>(b);
      char* inPtr = &in;
      std::size_t inLeft = 1;
      char* outPtr = bytes[b].data();
      std::size_t outLeft = bytes[b].size();
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        bytes[b] = {'\xEF', '\xBF', '\xBD'};
        size[b] = 3;
        error = "the C library's CP437 converter has no glyph for every byte";
      } else {
        size[b] = static_cast<unsigned char>(bytes[b].size() - outLeft);
      }
    }
    iconv_close(cd);
  }
};

const Utf8Table& Table() {
  static const Utf8Table table;
  return table;
}

void AppendUtf8Text(std::string& out, std::string_view text) {
  const Utf8Table& table = Table();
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

}  // namespace

bool ParseCompletionLine(std::string_view line, std::string_view& user, std::string_view& time,
                         std::string_view& date) {
  if (line.size() < kHeadStart.size() + kHeadEnd.size() || !line.starts_with(kHeadStart) ||
      !line.ends_with(kHeadEnd))
    return false;
  const std::string_view inner = line.substr(kHeadStart.size(), line.size() - kHeadStart.size() - kHeadEnd.size());
  // The last one: a user name may hold the words, the time and date can't.
  const std::size_t completed = inner.rfind(kCompleted);
  if (completed == std::string_view::npos || completed == 0) return false;
  const std::string_view rest = inner.substr(completed + kCompleted.size());
  const std::size_t on = rest.find(kOn);
  if (on == std::string_view::npos) return false;
  user = inner.substr(0, completed);
  time = rest.substr(0, on);
  date = rest.substr(on + kOn.size());
  return IsClockTime(time) && !TrimBlanks(date).empty();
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

// What the bytes of text need together. Eight bytes at a time are tested
// for any byte below 32, above 126, a comma or a quote; only words that
// hold one go through the table.
unsigned char FieldNeeds(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  unsigned char needs = kPlain;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    const std::uint64_t below32 = (x - kOnes * 32) & ~x & kHighs;
    const std::uint64_t above126 = ((x + kOnes * (127 - 126)) | x) & kHighs;
    if ((below32 | above126 | hasZero(x ^ (kOnes * ',')) | hasZero(x ^ (kOnes * '"'))) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) needs |= kByteNeeds[static_cast<unsigned char>(text[k])];
  }
  for (; i < text.size(); ++i) needs |= kByteNeeds[static_cast<unsigned char>(text[i])];
  return needs;
}

void AppendCsvField(std::string& out, std::string_view text) {
  // Most fields are printable ASCII without a comma or a quote: one scan,
  // one copy.
  const unsigned char needs = FieldNeeds(text);
  if (needs == kPlain) {
    out.append(text);
    return;
  }
  if (needs == kQuoted) {  // a comma, nothing to double or convert
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return;
  }
  if (needs & kQuoted) out.push_back('"');
  const Utf8Table& table = Table();
  std::size_t run = 0;  // start of the plain bytes not yet copied
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    const unsigned char need = kByteNeeds[b];
    if ((need & (kQuote | kConverted)) == 0) continue;
    out.append(text.data() + run, k - run);
    if (need & kQuote) out += "\"\"";
    else out.append(table.bytes[b].data(), table.size[b]);
    run = k + 1;
  }
  out.append(text.data() + run, text.size() - run);
  if (needs & kQuoted) out.push_back('"');
}

AnswerCsv::AnswerCsv(std::vector<AnswerColumn> columns, std::string sourceName)
    : columns_(std::move(columns)),
      sourceName_(std::move(sourceName)),
      bareLabels_(columns_.size()),
      hasRival_(columns_.size(), false),
      cells_(columns_.size()),
      filled_(columns_.size(), false) {
  partial_.reserve(256);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    std::string_view bare = columns_[i].label;
    while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
    bareLabels_[i].assign(bare);
    for (std::size_t j = 0; j < columns_.size(); ++j)
      if (j != i && std::string_view(columns_[j].label).starts_with(columns_[i].label)) hasRival_[i] = true;
  }
}

void AnswerCsv::Header(std::string& out) const {
  out += "User,Time,Date";
  for (const AnswerColumn& column : columns_) {
    out.push_back(',');
    AppendCsvField(out, column.heading);
  }
  out += "\r\n";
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
    if (overlong_) Report("is longer than " + std::to_string(kMaxAnswerLine) + " bytes; skipped", {}, reports);
    else Line(partial_, out, reports);
    partial_.clear();
    overlong_ = false;
  }
  if (state_ == State::InEntry) EndEntry(out);
  state_ = State::BeforeFirstEntry;
}

void AnswerCsv::Line(std::string_view line, std::string& out, std::string& reports) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Blank lines carry nothing; they are passed over wherever they stand.
  if (line.empty() || (line.back() == ' ' && line.find_first_not_of(' ') == std::string_view::npos)) return;
  if (line.starts_with("***")) {
    if (state_ == State::InEntry) EndEntry(out);
    std::string_view user, time, date;
    // Blanks after the closing stars (an editor's, or another board's) don't
    // make the line unreadable.
    std::string_view head = line;
    while (head.ends_with(' ')) head.remove_suffix(1);
    if (ParseCompletionLine(head, user, time, date)) {
      user_.assign(user);
      time_.assign(time);
      date_.assign(date);
      state_ = State::InEntry;
    } else {
      Report("is not a completion line (\"*** NAME completed questionnaire at HH:MM on DATE ***\"); "
             "the entry's lines are skipped: ", line, reports);
      state_ = State::SkippingEntry;
    }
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

void AnswerCsv::Answer(std::string_view line, std::string& reports) {
  // The board writes each slot's line once, in slot order: most lines are
  // the next column's, and when no other label starts with that column's
  // label (or equals it), nothing else can claim the line.
  if (next_ < columns_.size() && !hasRival_[next_] && !filled_[next_]) {
    const std::string_view label = columns_[next_].label;
    if (!label.empty() && line.starts_with(label)) {
      Fill(next_, line.substr(label.size()));
      return;
    }
  }
  // Otherwise the longest label the line starts with, among the columns
  // this entry hasn't filled; of two equal labels the first unfilled one is
  // the line's. A line that is only the label without its trailing blanks
  // (an editor may strip them) is an empty answer.
  std::size_t best = columns_.size();
  std::size_t bestLength = 0;
  bool repeated = false;  // the line is a filled column's
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const std::string_view label = columns_[i].label;
    std::size_t length = 0;
    if (!label.empty() && line.starts_with(label)) {
      length = label.size();
    } else if (!bareLabels_[i].empty() && line == bareLabels_[i]) {
      length = bareLabels_[i].size();
    } else {
      continue;
    }
    if (filled_[i]) {
      repeated = true;
      continue;
    }
    if (best == columns_.size() || length > bestLength) {
      best = i;
      bestLength = length;
    }
  }
  if (best == columns_.size()) {
    Report(repeated ? "repeats an answer this entry already has; the first is kept: "
                    : "matches no label of the questionnaire: ",
           line, reports);
    return;
  }
  Fill(best, line.substr(bestLength));
}

void AnswerCsv::Fill(std::size_t column, std::string_view answer) {
  cells_[column].assign(answer);
  filled_[column] = true;
  ++answers_;
  next_ = column + 1;
}

void AnswerCsv::EndEntry(std::string& out) {
  AppendCsvField(out, user_);
  out.push_back(',');
  AppendCsvField(out, time_);
  out.push_back(',');
  AppendCsvField(out, date_);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    out.push_back(',');
    if (filled_[i]) AppendCsvField(out, cells_[i]);
    cells_[i].clear();
    filled_[i] = false;
  }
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

const std::string& AnswerCsvConversionError() { return Table().error; }
