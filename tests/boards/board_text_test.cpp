// The mends a loaded text gets on its way into the script: what the board
// would misread is replaced, and what the program's own fields accept is
// left exactly as it is.

#include <gtest/gtest.h>

#include <string>

#include "boards/board_text.h"

namespace {

struct TextCase {
  const char* name;
  std::string text;
  std::string script;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
struct BoardTextTest : ::testing::TestWithParam<TextCase> {};

TEST_P(BoardTextTest, MendsWhatTheBoardWouldMisread) { EXPECT_EQ(BoardText(GetParam().text), GetParam().script); }

INSTANTIATE_TEST_SUITE_P(
    Texts, BoardTextTest,
    ::testing::Values(TextCase{"Plain", "What is your full name?", "What is your full name?"},
                      TextCase{"EveryTypedCharacterKept",
                               [] {
                                 std::string s;
                                 for (int c = 32; c < 127; ++c)
                                   if (c != '"') s += static_cast<char>(c);
                                 return s;
                               }(),
                               [] {
                                 std::string s;
                                 for (int c = 32; c < 127; ++c)
                                   if (c != '"') s += static_cast<char>(c);
                                 return s;
                               }()},
                      TextCase{"Cp437GlyphsKept", "\xB0\xB1\xFE\xAE\xAF\x80\xFF", "\xB0\xB1\xFE\xAE\xAF\x80\xFF"},
                      TextCase{"BarAndBackslashKept", "Your C:\\DOOR path | handle?", "Your C:\\DOOR path | handle?"},
                      TextCase{"InnerQuotes", "Rate us \"1 to 5\"?", "Rate us '1 to 5'?"},
                      TextCase{"QuoteBeforeNumber", "Age\" 1", "Age' 1"}, TextCase{"Del", "Head\x7Fline", "Head line"},
                      TextCase{"ControlBytes", std::string("Head\rline\x1a end\t\n\0x", 18), "Head line  end   x"},
                      TextCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
  const char* name;
  std::string stored;
  int number;          // the field length the caller gets
  std::string script;  // as the Ask line writes it
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
struct BoardAnswerLengthTest : ::testing::TestWithParam<LengthCase> {};

TEST_P(BoardAnswerLengthTest, WritesTheLengthThePreviewUses) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(BoardAnswerLength(c.stored), c.number);
  EXPECT_EQ(BoardAnswerLengthText(c.stored), c.script);
  // What the Ask line says is what the caller gets.
  EXPECT_EQ(std::stoi(BoardAnswerLengthText(c.stored)), BoardAnswerLength(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Lengths, BoardAnswerLengthTest,
                         ::testing::Values(LengthCase{"OneDigit", "5", 5, "5"}, LengthCase{"TwoDigits", "30", 30, "30"},
                                           LengthCase{"LeadingZeroKept", "05", 5, "05"},
                                           LengthCase{"Zero", "0", 0, "0"}, LengthCase{"DoubleZero", "00", 0, "00"},
                                           LengthCase{"Largest", "99", 99, "99"},
                                           // Written as stored: the board skips the blank, as between any words.
                                           LengthCase{"BlankInFront", " 5", 5, " 5"},
                                           LengthCase{"Negative", "-3", 0, "0"}, LengthCase{"Plus", "+5", 5, "5"},
                                           LengthCase{"TabInFront", "\t5", 0, "0"},
                                           LengthCase{"BlankBehind", "5 ", 0, "0"}, LengthCase{"Letters", "ab", 0, "0"},
                                           LengthCase{"CrLf", "\r\n", 0, "0"}, LengthCase{"OnlyBlanks", "  ", 0, "0"},
                                           LengthCase{"Empty", "", 0, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// EleBBS reads a code from a backtick before a code letter (either case)
// or at the text's end, and there is no spelling that shows one there: it
// becomes "'". Before any other character, another backtick among them,
// it shows as itself. ProBoard shows every backtick.
TEST(BoardScriptText, ABacktickEleBBSWouldReadAsACodeIsAnApostrophe) {
  const std::pair<const char*, const char*> cases[] = {
      {"`hi", "'hi"}, {"`Hi", "'Hi"}, {"``hi", "`'hi"}, {"`1", "`1"}, {"``1", "``1"},
      {"a`", "a'"},   {"`|", "`|"},   {"`:", "`:"},     {"`z", "`z"}, {"`y`x", "'y'x"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(BoardScriptText(Board::EleBBS, text), written) << text;
    EXPECT_EQ(BoardShownText(Board::EleBBS, text), written) << text;
    EXPECT_EQ(BoardScriptText(Board::ProBoard, text), text) << text;
  }
}

TEST(AnswerLengthNumber, KeepsTheSignForCallersThatTellNegativeFromZero) {
  EXPECT_EQ(AnswerLengthNumber("-3"), -3);
  EXPECT_EQ(AnswerLengthNumber(" 7"), 7);
  EXPECT_EQ(AnswerLengthNumber("-"), 0);
}

}  // namespace
