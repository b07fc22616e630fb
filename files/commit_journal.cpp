/*
 * Turns a commit journal into text and back. The text is a header line, numbered directory lines,
 * file lines that refer to those numbers, and an end line with the count of files. Names are
 * escaped so that single spaces can separate the words of a line. ParseJournal tells a journal
 * that stops early, returned with cutOff set, from text that breaks the format, returned as an
 * error.
 */
#include "files/commit_journal.h"

#include <charconv>

namespace {

constexpr std::string_view kHeader = "askwrite journal 2";
constexpr std::string_view kAnyHeader = "askwrite journal ";
constexpr std::size_t kSuffixLength = 6;
// NAME_MAX less ".askwrite-old-XXXXXX".
constexpr std::size_t kLongestTarget = 255 - 20;

// Writes the separating space, then the field with control bytes, spaces, percent signs and byte
// 127 as % and two hex digits. "MY FILE" becomes "MY%20FILE", so a name can't split a word or a
// line. Bytes from 128 up pass unchanged.
void AppendField(std::string& out, std::string_view field) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += ' ';
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == '%' || byte == 127) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
}

// Takes capital letters only, as AppendField writes them; -1 marks any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeField(std::string_view field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Both digits must be there: in "A%4" the % is at 1 and index 3 is past the end, so the field
    // is refused. "%20" gives 2 * 16 + 0 = 32, a space.
    if (i + 2 >= field.size()) return false;
    const int high = HexValue(field[i + 1]), low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return !out.empty();
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // The test includes the end of the line, so a trailing or doubled space yields an empty word.
  // That changes the word count, and ParseLine then refuses the line.
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The whole word must be a number that fits the type: "12x", an empty word and an overflowing
// value all fail.
template <typename Number>
bool ParseNumber(std::string_view word, Number& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return !word.empty() && error == std::errc{} && end == word.data() + word.size();
}

// One line after the header, added to the journal; the reason when it is
// no line of a journal.
Result<> ParseLine(std::string_view line, Journal& journal) {
  const std::vector<std::string_view> w = Words(line);
  std::size_t number = 0;
  if (w.size() == 5 && w[0] == "directory") {
    JournalDirectory d;
    // A directory's number must equal the count read so far, 0 for the first, so that the index in
    // a file line finds the right entry.
    if (!ParseNumber(w[1], number) || number != journal.directories.size() || !ParseNumber(w[2], d.dev) ||
        !ParseNumber(w[3], d.ino) || !DecodeField(w[4], d.shown) || d.shown.find('\0') != std::string::npos)
      return Error{0, "a directory line is not one a journal holds"};
    journal.directories.push_back(std::move(d));
    return {};
  }
  if (w.size() == 8 && w[0] == "file") {
    JournalFile f;
    // JournalFileLine writes two dashes when there is no old file. A single dash doesn't count as
    // that and fails as a number below.
    const bool noOld = w[6] == "-" && w[7] == "-";
    if (!ParseNumber(w[1], f.directory) || f.directory >= journal.directories.size() || !DecodeField(w[2], f.target) ||
        !ParseNumber(w[4], f.newIno) || f.newIno == 0 || !ParseNumber(w[5], f.newTime) ||
        (!noOld && (!ParseNumber(w[6], f.oldIno) || f.oldIno == 0 || !ParseNumber(w[7], f.oldTime))))
      return Error{0, "a file line is not one a journal holds"};
    // Checked after decoding, since an escaped name could still contain a slash or be "..". A file
    // line can thus name nothing but an entry directly in its directory.
    if (!IsPlainTarget(f.target) || !IsNameSuffix(w[3]))
      return Error{0, "it names a file that is not this program's own, \"" + f.target + "\""};
    f.suffix = std::string(w[3]);
    journal.files.push_back(std::move(f));
    return {};
  }
  return Error{0, "a line is not one a journal holds"};
}

}  // namespace

std::string JournalName(std::string_view suffix) { return kJournalPrefix + std::string(suffix); }

bool IsNameSuffix(std::string_view suffix) {
  if (suffix.size() != kSuffixLength) return false;
  for (const char c : suffix)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool IsJournalName(std::string_view name) {
  const std::string_view prefix = kJournalPrefix;
  return name.starts_with(prefix) && IsNameSuffix(name.substr(prefix.size()));
}

bool IsPlainTarget(std::string_view name) {
  return !name.empty() && name.size() <= kLongestTarget && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string JournalHead(const std::vector<JournalDirectory>& directories) {
  std::string out(kHeader);
  out += '\n';
  for (std::size_t i = 0; i < directories.size(); ++i) {
    out += "directory " + std::to_string(i) + " " + std::to_string(directories[i].dev) + " " +
           std::to_string(directories[i].ino);
    // An empty directory text is written as "./", because DecodeField refuses an empty field.
    AppendField(out, directories[i].shown.empty() ? "./" : directories[i].shown);
    out += '\n';
  }
  return out;
}

// Gives the eight words ParseLine expects, such as "file 0 TEST.SVY aB3xYz 812 1700 - -" for a
// file with no old one. The suffix goes in unescaped, so it must already satisfy IsNameSuffix.
std::string JournalFileLine(const JournalFile& file) {
  std::string out = "file " + std::to_string(file.directory);
  AppendField(out, file.target);
  out += ' ' + file.suffix + ' ' + std::to_string(file.newIno) + ' ' + std::to_string(file.newTime) + ' ';
  out += file.oldIno == 0 ? "- -" : std::to_string(file.oldIno) + ' ' + std::to_string(file.oldTime);
  out += '\n';
  return out;
}

std::string JournalEnd(std::size_t files) { return "end " + std::to_string(files) + "\n"; }

// A cut-off journal still carries the complete lines read before the cut, and empty input counts
// as cut off. For text without a line end, "askwrite jour" is a header cut short, while "hello" is
// an error.
Result<ParsedJournal> ParseJournal(std::string_view bytes) {
  ParsedJournal parsed;
  Journal& journal = parsed.journal;
  std::size_t start = 0;
  bool first = true;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      // A last line without its line end: cut off, if it starts as a line would.
      if (first && !kHeader.starts_with(bytes.substr(start))) break;
      parsed.cutOff = true;
      return parsed;
    }
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kHeader) break;
      first = false;
      continue;
    }
    if (line.starts_with("end ")) {
      std::size_t count = 0;
      // The end line must give the exact count of file lines, at least one, and be the last thing
      // in the text; after "end 2" even one more byte is an error.
      if (ParseNumber(line.substr(4), count) && count == journal.files.size() && !journal.files.empty() &&
          start == bytes.size())
        return parsed;
      return Error{0, "its end line does not match its file lines"};
    }
    if (Result<> added = ParseLine(line, journal); !added) return added.error();
  }
  if (first && !bytes.empty())
    return Error{0, bytes.starts_with(kAnyHeader) ? "it was written by another version of this program"
                                                  : "it is not a journal of this program's"};
  // Every line was whole and valid but no end line came, so the journal is incomplete.
  parsed.cutOff = true;
  return parsed;
}
