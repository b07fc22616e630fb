#pragma once
// Core layer (questionnaire/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The board's answer file as a table; includes only the standard library.
//
// The board appends one entry per caller who completes the questionnaire:
// the completion line
//   *** <user name> completed questionnaire at HH:MM on <date> ***
// then one line per OutputAnswer of the script, in script order, the label
// text exactly as the script wrote it (justified or not, trailing blank
// included) followed by the answer. Lines end in CR LF; the text is code
// page 437; a DOS tool may end the file with ^Z.
//
// AnswerCsv turns those lines into CSV (RFC 4180, UTF-8, CR LF): a header
// row, then one row per entry with the user, the time, the date and one cell
// per column. It is fed the bytes of one or more files in pieces of any
// size and keeps only the current line and the current entry, so memory
// stays flat however long the files are.

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Callers choose their names and answers, and a spreadsheet runs a cell
// that starts with "=", "+", "-" or "@" (or TAB, CR) as a formula. Guarded,
// such a cell gets a leading "'", so it is shown as text; Raw writes it as
// the caller typed it.
enum class CellGuard { Formulas, Raw };

struct AnswerCsvOptions {
  CellGuard guard = CellGuard::Formulas;
  // Dates as YYYY-MM-DD and times as HH:MM. The board's dates are read as
  // MM-DD-YY (or DD-Mon-YY), two-digit years as 1980 to 2079; a date that
  // reads as neither is kept as written and reported.
  bool isoDates = false;
};

// One caller's entry as read, for a reader that wants the entries rather
// than CSV rows: the completion line's parts and, per column, whether its
// line was there and the answer it held (the bytes after the label).
struct AnswerEntry {
  std::string_view user, time, date;
  std::string_view text;                 // the answers, one after another
  const std::uint32_t* start = nullptr;  // column i's answer: start[i], size[i] in text
  const std::uint32_t* size = nullptr;
  const unsigned char* filled = nullptr;  // column i's line was there
  std::size_t columns = 0;

  bool Has(std::size_t column) const { return filled[column] != 0; }
  std::string_view Answer(std::size_t column) const {
    return filled[column] ? text.substr(start[column], size[column]) : std::string_view();
  }
};

class AnswerEntrySink {
 public:
  virtual ~AnswerEntrySink() = default;
  virtual void Entry(const AnswerEntry& entry) = 0;
};

class AnswerCsv {
 public:
  // sourceName starts each report: "NAME.ASW:12: ...".
  AnswerCsv(std::vector<AnswerColumn> columns, std::string sourceName, AnswerCsvOptions options = {});

  // The header row: User, Time, Date, then each column's heading.
  void Header(std::string& out) const;
  // The next bytes of the file. Rows of finished entries are appended to
  // out, one report line per problem to reports.
  void Feed(std::string_view bytes, std::string& out, std::string& reports);
  // The end of the file: the last line (also without a line end) and the
  // last entry's row.
  void Finish(std::string& out, std::string& reports);
  // After Finish: the next file goes into the same table; its reports carry
  // its name and its lines count from 1.
  void NextFile(std::string sourceName);
  // Entries go to sink, which outlives the table, instead of becoming
  // rows; the line rules and the reports stay the same.
  void SendEntriesTo(AnswerEntrySink* sink) { sink_ = sink; }

  std::size_t rows() const { return rows_; }
  // Answer lines that went into a cell.
  std::size_t answers() const { return answers_; }
  // Lines inside entries that matched no label.
  std::size_t unmatched() const { return unmatched_; }
  std::size_t reportCount() const { return reportCount_; }

 private:
  enum class State { BeforeFirstEntry, InEntry, SkippingEntry };

  void Line(std::string_view line, std::string& out, std::string& reports);
  void CompletionLine(std::string_view line, std::string& out, std::string& reports);
  void Answer(std::string_view line, std::string& reports);
  std::size_t MatchLength(std::size_t column, std::string_view line) const;
  std::size_t LongestMatch(std::size_t from, std::size_t to, std::string_view line, std::size_t& length) const;
  void Fill(std::size_t column, std::string_view answer);
  void EndEntry(std::string& out);
  void Report(std::string_view message, std::string_view line, std::string& reports);

  std::vector<AnswerColumn> columns_;
  std::string sourceName_;
  AnswerCsvOptions options_;
  std::vector<std::string> bareLabels_;  // each label without its trailing blanks
  std::size_t next_ = 0;                 // the column after the last one filled
  State state_ = State::BeforeFirstEntry;
  std::size_t lineNumber_ = 0;
  std::string partial_;    // the line read so far
  bool overlong_ = false;  // the current line passed kMaxAnswerLine
  std::string user_, time_, date_;
  // The answers of the current entry, one after another in cellText_; a
  // column's cell is cellStart_/cellSize_ in it when filled_.
  std::string cellText_;
  std::vector<std::uint32_t> cellStart_, cellSize_;
  std::vector<unsigned char> filled_;
  std::size_t rows_ = 0;
  std::size_t answers_ = 0;
  std::size_t unmatched_ = 0;
  std::size_t reportCount_ = 0;
  AnswerEntrySink* sink_ = nullptr;
};

// A completion line's parts, views into the line.
struct CompletionParts {
  std::string_view user, time, date;
};
// Parses a completion line; nothing when the line isn't one.
std::optional<CompletionParts> ParseCompletionLine(std::string_view line);

// The board's date as YYYY-MM-DD: MM-DD-YY, MM-DD-YYYY or DD-Mon-YY ("-",
// "/" or "." between), two-digit years 1980 to 2079. Empty when it is none
// of them or no calendar date.
std::string IsoDate(std::string_view date);

// Appends text (cp437) to out as one CSV field in UTF-8, quoted when it holds
// a comma or a double quote. Control bytes become blanks. Guarded, a field
// that a spreadsheet would run as a formula gets a leading "'".
void AppendCsvField(std::string& out, std::string_view text, CellGuard guard = CellGuard::Formulas);
