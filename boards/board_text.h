#pragma once
// Core layer (boards/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Texts as the script hands them to the board. A .SVY written elsewhere may
// hold bytes that the fields refuse; the definition file keeps them, and the
// script gets these mended forms, so that every line it holds is read by the
// board as the preview shows it. For anything the program's own fields
// accept, the mended text is the text itself. Pure: no screen, no globals.

#include <string>
#include <string_view>

#include "boards/board_model.h"

// A question text, output label or header as a quoted script text holds it:
// a double quote becomes "'" (the board would end the text there and read
// the rest of the line as more arguments), and each control byte (0 to 31)
// and DEL (127) a blank (it would end the line or the file, or draw a
// glyph the caller's terminal doesn't have).
std::string BoardText(std::string_view text);

// The answer length as a number, read as the program reads it everywhere:
// blanks in front skipped, an optional sign, then decimal digits up to the
// end; any other text gives 0.
int AnswerLengthNumber(std::string_view lengthText);

// The field length the caller gets for the answer length: the number above,
// 0 for a negative one. With at most two characters it is 0 to 99.
int BoardAnswerLength(std::string_view lengthText);

// The answer length as the Ask line writes it: one or two digits, after any
// blanks in front, are written as stored, blanks and all ("05" stays "05",
// " 5" stays " 5", so the line reads "Ask  5 1"; the board skips blanks
// between its words); any other text as the decimal BoardAnswerLength ("-3"
// and TAB "5" give "0", "+5" gives "5").
std::string BoardAnswerLengthText(std::string_view lengthText);

// The same texts for one board (boards/board_model.h). What the
// board would drop it is not given (a backslash on EleBBS, byte 255 on
// ProBoard), and a backtick it would read as the start of a code becomes
// "'" (on EleBBS one before a code letter or at the text's end; EleBBS
// has no spelling that shows it there). For RemoteAccess each is
// BoardText itself.
// A Display text as the script writes it (the whole text of the line: a
// backtick's reading depends on what follows it).
std::string BoardScriptText(Board board, std::string_view text);
// The Display text as the board shows it on the caller's screen; the same
// bytes, with each "|" to be read as a line end.
std::string BoardShownText(Board board, std::string_view text);
// An OutputAnswer label as the script writes it, which is also the label
// the board writes to the answer file.
std::string BoardLabelText(Board board, std::string_view text);

// The Ask length for the board: BoardAnswerLength, cut to the longest
// answer the board reads safely (79 on ProBoard).
int BoardAskLength(Board board, std::string_view lengthText);
// As the Ask line writes it: BoardAnswerLengthText, or the cut length.
std::string BoardAskLengthText(Board board, std::string_view lengthText);
