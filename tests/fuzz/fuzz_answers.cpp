// Any bytes as a board's answer file. The table must stay well-formed CSV
// whatever the file holds: every row has the same number of fields, no
// control byte but the CR LF that ends a row, valid UTF-8; the reports are
// one line each and carry no control byte; and the bytes give the same
// table whether they arrive at once or in pieces (the first input byte
// chooses the piece size).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/answer_file.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_answers: %s\n", what.c_str());
  std::abort();
}

// Labels as the script writes them: justified, a prefix of another, and two
// equal ones, so every way of matching is reached.
const std::vector<AnswerColumn> kColumns = {
    {"           Full name ", "Full name"},
    {"                City ", "City"},
    {"Name ", "Name"},
    {"Name of city ", "Name of city"},
    {"Answer ", "Answer"},
    {"Answer ", "Answer"},
};

struct Table {
  std::string csv, reports;
  std::size_t rows = 0;
};

Table Convert(std::string_view input, std::size_t piece) {
  AnswerCsv csv(kColumns, "F.ASW");
  Table table;
  csv.Header(table.csv);
  for (std::size_t at = 0; at < input.size(); at += piece) csv.Feed(input.substr(at, piece), table.csv, table.reports);
  csv.Finish(table.csv, table.reports);
  table.rows = csv.rows();
  return table;
}

void CheckUtf8(std::string_view text, const char* what) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) Fail(std::string(what) + ": not UTF-8");
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) Fail(std::string(what) + ": not UTF-8");
    i += n;
  }
}

// Counts the fields of each row as RFC 4180 reads them.
std::vector<std::size_t> FieldsPerRow(std::string_view csv) {
  std::vector<std::size_t> rows;
  std::size_t fields = 1;
  bool quoted = false, atFieldStart = true;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < csv.size() && csv[i + 1] == '"')
          ++i;
        else
          quoted = false;
      }
      continue;
    }
    if (c == '"') {
      if (!atFieldStart) Fail("a quote inside an unquoted field");
      quoted = true;
      atFieldStart = false;
    } else if (c == ',') {
      ++fields;
      atFieldStart = true;
    } else if (c == '\r') {
      if (i + 1 >= csv.size() || csv[i + 1] != '\n') Fail("CR without LF");
      ++i;
      rows.push_back(fields);
      fields = 1;
      atFieldStart = true;
    } else {
      if (static_cast<unsigned char>(c) < 32 || c == 127) Fail("a control byte in the table");
      atFieldStart = false;
    }
  }
  if (quoted) Fail("a quoted field left open");
  if (!atFieldStart || fields != 1) Fail("the table doesn't end with CR LF");
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 64 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Table whole = Convert(input, input.size() + 1);
  const Table pieces = Convert(input, piece);
  if (whole.csv != pieces.csv || whole.reports != pieces.reports) Fail("pieces give another table");

  CheckUtf8(whole.csv, "table");
  const std::vector<std::size_t> rows = FieldsPerRow(whole.csv);
  if (rows.size() != whole.rows + 1) Fail("rows() doesn't count the rows");
  for (const std::size_t fields : rows)
    if (fields != 3 + kColumns.size()) Fail("a row with " + std::to_string(fields) + " fields");

  CheckUtf8(whole.reports, "reports");
  if (!whole.reports.empty() && whole.reports.back() != '\n') Fail("a report without its line end");
  for (const char c : whole.reports)
    if ((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127) Fail("a control byte in a report");
  return 0;
}
