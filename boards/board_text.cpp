#include "boards/board_text.h"

#include "boards/board_model.h"
#include <charconv>
#include <climits>
#include <system_error>

namespace {

constexpr unsigned kMaxLength = INT_MAX;

}  // namespace

std::string BoardText(std::string_view text) {
  std::string mended(text);
  for (char& c : mended) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127)
      c = ' ';
    else if (c == '"')
      c = '\'';
  }
  return mended;
}

int AnswerLengthNumber(std::string_view lengthText) {
  std::size_t i = 0;
  while (i < lengthText.size() && lengthText[i] == ' ') ++i;
  // A sign in front is part of a decimal number; only a loaded file can
  // bring one.
  int sign = 1;
  if (i < lengthText.size() && (lengthText[i] == '-' || lengthText[i] == '+')) sign = lengthText[i++] == '-' ? -1 : 1;
  // Only digits may follow; a number past an int's range counts as the
  // largest, so that no text of digits wraps round to a small length.
  const char* first = lengthText.data() + i;
  const char* last = lengthText.data() + lengthText.size();
  unsigned value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last || error == std::errc::invalid_argument) return 0;
  if (error == std::errc::result_out_of_range || value > kMaxLength) value = kMaxLength;
  return sign * static_cast<int>(value);
}

int BoardAnswerLength(std::string_view lengthText) {
  const int value = AnswerLengthNumber(lengthText);
  return value > 0 ? value : 0;
}

std::string BoardAnswerLengthText(std::string_view lengthText) {
  const std::size_t start = lengthText.find_first_not_of(' ');
  const std::string_view digits = start == std::string_view::npos ? std::string_view() : lengthText.substr(start);
  const bool plain = (digits.size() == 1 || digits.size() == 2) &&
                     digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (plain) return std::string(lengthText);
  return std::to_string(BoardAnswerLength(lengthText));
}

namespace {

// BoardText without the bytes the board drops from a quoted text; in a
// Display text, each backtick the board would read as the start of a code
// becomes "'": EleBBS has no spelling that shows it there ("``" shows one
// and reads the second again as a code's start), and one before any other
// character shows as itself.
std::string ReadableText(Board board, std::string_view text, bool display) {
  const BoardDescription& d = DescriptionOf(board);
  std::string out;
  for (const char c : BoardText(text)) {
    if (c == '\\' && d.backslash == TextReading::Removed) continue;
    if (display && c == '\xFF' && d.byte255 == TextReading::Removed) continue;
    out += c;
  }
  if (display)
    for (std::size_t i = out.find('`'); i != std::string::npos; i = out.find('`', i + 1))
      if (BacktickStartsCode(board, std::string_view(out).substr(i))) out[i] = '\'';
  return out;
}

}  // namespace

std::string BoardScriptText(Board board, std::string_view text) { return ReadableText(board, text, true); }

std::string BoardShownText(Board board, std::string_view text) { return ReadableText(board, text, true); }

std::string BoardLabelText(Board board, std::string_view text) { return ReadableText(board, text, false); }

int BoardAskLength(Board board, std::string_view lengthText) {
  const int length = BoardAnswerLength(lengthText);
  const int longest = DescriptionOf(board).longestAsk;
  return length > longest ? longest : length;
}

std::string BoardAskLengthText(Board board, std::string_view lengthText) {
  if (BoardAnswerLength(lengthText) > DescriptionOf(board).longestAsk)
    return std::to_string(BoardAskLength(board, lengthText));
  return BoardAnswerLengthText(lengthText);
}
