#include "files/commit_journal.h"

#include <charconv>

namespace {

constexpr std::string_view kHeader = "askwrite journal 1";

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
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

bool Number(std::string_view word, std::size_t& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

bool ParseLine(std::string_view line, Journal& journal) {
  const std::vector<std::string_view> w = Words(line);
  std::size_t number = 0;
  if (w.size() == 3 && w[0] == "directory" && Number(w[1], number) && number == journal.directories.size()) {
    std::string path;
    if (!DecodeField(w[2], path)) return false;
    journal.directories.push_back(path);
    return true;
  }
  if (w.size() == 5 && w[0] == "file" && Number(w[1], number) && number < journal.directories.size()) {
    JournalFile file;
    file.directory = number;
    if (!DecodeField(w[2], file.target) || !DecodeField(w[3], file.temp)) return false;
    if (w[4] != "-" && !DecodeField(w[4], file.kept)) return false;
    journal.files.push_back(std::move(file));
    return true;
  }
  return false;
}

}  // namespace

std::string JournalBytes(const Journal& journal) {
  std::string out(kHeader);
  out += '\n';
  for (std::size_t i = 0; i < journal.directories.size(); ++i) {
    out += "directory " + std::to_string(i);
    AppendField(out, journal.directories[i]);
    out += '\n';
  }
  for (const JournalFile& file : journal.files) {
    out += "file " + std::to_string(file.directory);
    AppendField(out, file.target);
    AppendField(out, file.temp);
    if (file.kept.empty()) out += " -";
    else AppendField(out, file.kept);
    out += '\n';
  }
  out += "end " + std::to_string(journal.files.size()) + "\n";
  return out;
}

std::optional<Journal> ParseJournal(std::string_view bytes) {
  Journal journal;
  std::size_t start = 0;
  bool first = true;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // cut off
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
      continue;
    }
    if (line.starts_with("end ")) {
      std::size_t count = 0;
      if (!Number(line.substr(4), count) || count != journal.files.size() || journal.files.empty() ||
          start != bytes.size())
        return std::nullopt;
      return journal;
    }
    if (!ParseLine(line, journal)) return std::nullopt;
  }
  return std::nullopt;
}
