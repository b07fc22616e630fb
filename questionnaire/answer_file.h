#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// The board's answer file as a table. The board appends one entry per
// caller who completes the questionnaire: the completion line
//   *** <user name> completed questionnaire at HH:MM on <date> ***
// then one line per OutputAnswer of the script, the label text exactly as the
// script wrote it (justified or not, trailing blank included) followed by the
// answer. Lines end in CR LF; the text is code page 437.
//
// AnswerCsv turns those lines into CSV (RFC 4180, UTF-8, CR LF): a header
// row, then one row per entry with the user, the time, the date and one cell
// per column. It is fed the file's bytes in pieces of any size and keeps
// only the current line and the current entry, so memory stays flat however
// long the file is.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct AnswerColumn {
  std::string label;    // what an answer line for the slot starts with (cp437)
  std::string heading;  // the column's heading (cp437)
};

// A line longer than this can't be one that the board wrote; it is reported
// and skipped, so a file without line ends can't make memory grow.
inline constexpr std::size_t kMaxAnswerLine = 4096;

class AnswerCsv {
 public:
  // sourceName starts each report: "NAME.ASW:12: ...".
  AnswerCsv(std::vector<AnswerColumn> columns, std::string sourceName);

  // The header row: User, Time, Date, then each column's heading.
  void Header(std::string& out) const;
  // The next bytes of the file. Rows of finished entries are appended to
  // out, one report line per problem to reports.
  void Feed(std::string_view bytes, std::string& out, std::string& reports);
  // The end of the file: the last line (also without a line end) and the
  // last entry's row.
  void Finish(std::string& out, std::string& reports);

  std::size_t rows() const { return rows_; }
  // Answer lines that went into a cell.
  std::size_t answers() const { return answers_; }
  std::size_t reportCount() const { return reportCount_; }

 private:
  enum class State { BeforeFirstEntry, InEntry, SkippingEntry };

  void Line(std::string_view line, std::string& out, std::string& reports);
  void Answer(std::string_view line, std::string& reports);
  void Fill(std::size_t column, std::string_view answer);
  void EndEntry(std::string& out);
  void Report(std::string_view message, std::string_view line, std::string& reports);

  std::vector<AnswerColumn> columns_;
  std::string sourceName_;
  std::vector<std::string> bareLabels_;  // each label without its trailing blanks
  // True when another column's label starts with this one's (or equals
  // it), so a line that starts with it may still be the other's.
  std::vector<bool> hasRival_;
  std::size_t next_ = 0;  // the column after the last one filled
  State state_ = State::BeforeFirstEntry;
  std::size_t lineNumber_ = 0;
  std::string partial_;     // the line read so far
  bool overlong_ = false;   // the current line passed kMaxAnswerLine
  std::string user_, time_, date_;
  std::vector<std::string> cells_;
  std::vector<bool> filled_;
  std::size_t rows_ = 0;
  std::size_t answers_ = 0;
  std::size_t reportCount_ = 0;
};

// Parses a completion line. False when the line isn't one.
bool ParseCompletionLine(std::string_view line, std::string_view& user, std::string_view& time,
                         std::string_view& date);

// Empty when code page 437 converts; otherwise why not (the C library's
// converter is missing, and bytes above 127 would come out as U+FFFD).
const std::string& AnswerCsvConversionError();

// Appends text (cp437) to out as one CSV field in UTF-8, quoted when it holds
// a comma or a double quote. Control bytes become blanks.
void AppendCsvField(std::string& out, std::string_view text);
