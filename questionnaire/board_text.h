#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// Texts as the script hands them to the board. A .SVY written elsewhere may
// hold bytes that the fields refuse; the definition file keeps them, and the
// script gets these mended forms, so that every line it holds is read by the
// board as the preview shows it. For anything the program's own fields
// accept, the mended text is the text itself. Pure: no screen, no globals.

#include <string>
#include <string_view>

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
// blanks in front, are written as those digits ("05" stays "05", " 5" gives
// "5"); any other text as the decimal BoardAnswerLength ("-3" and TAB "5"
// give "0", "+5" gives "5").
std::string BoardAnswerLengthText(std::string_view lengthText);
