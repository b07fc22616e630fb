#pragma once
// Save: writes the .SVY definition file and the .Q-A script for the boards,
// echoing the script in a small window, and ends the program through the
// exit screen.
//
// Both files are first written to temporary files in their target
// directories and flushed to disk; they replace the targets only when both
// are complete. Any failure removes the temporary files, leaves the old
// files untouched, reports the path and the reason, and returns with the
// questionnaire unchanged so the sysop can mend the cause and save again.

#include <cstdint>
#include <string_view>

// Does not return when the files were saved. Returns only when nothing was
// saved, after the sysop has read why; the screen then needs redrawing.
void SaveQuestionnaire();

// The script file being written and the echo window. Precondition: Save has
// opened the script file; these are called only while it runs.
void WriteScriptText(std::string_view text);  // no line end
void WriteScriptLine(std::string_view text);  // then CR LF; the echo scrolls
void WriteScriptNumber(std::int16_t number);  // decimal, "-" when negative
// One question's lines for the slot (1 to 20), complete slots only.
void WriteQuestionBlock(int slot);

// Clears the screen, shows "Error writing to file - " with the path and the
// reason in light red, and waits for a key.
void ShowWriteError(std::string_view path, std::string_view reason);

// True when the name can be used as the base of a file in the configured
// directories: not "." or "..", and no "/", "\", ":" (a drive), NUL or other
// control byte. A name loaded from a .SVY file is outside input.
bool IsPlainFileName(std::string_view name);
